#pragma once

#include <QList>
#include <QSet>

// A pool of reusable objects of one type. alloc() hands out the most recently
// given-back object as it is (not constructed again) or a new default one.
// Giving an object back is appending it to freeObjects, after resetting what
// the next user must not see. The pool owns every object in `objects`; its
// destructor frees nothing, so owners call flush() or release() first.
template<class T> class QRecycleAllocator
{
public:
    QList<T*> objects; // every object made and not yet deleted
    QList<T*> freeObjects; // given back, ready for reuse (each also in objects)

    T* alloc()
    {
        if (freeObjects.isEmpty()) {
            T* obj = new T();
            objects.append(obj);
            return obj;
        }
        return freeObjects.takeLast();
    }

    // Deletes the free objects; `objects` then holds exactly those in use.
    void flush()
    {
        if (freeObjects.isEmpty())
            return;
        const QSet<T*> gone(freeObjects.cbegin(), freeObjects.cend());
        objects.removeIf([&gone](T* obj) { return gone.contains(obj); });
        for (T* obj : gone)
            delete obj;
        freeObjects.clear();
    }

    // Deletes every object the pool has made. The lists are emptied too, so a
    // pool used again afterwards starts afresh instead of handing out freed
    // memory.
    void release()
    {
        for (T* obj : std::as_const(objects))
            delete obj;
        objects.clear();
        freeObjects.clear();
    }
};
