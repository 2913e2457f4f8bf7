#pragma once

// Marks that code holds for its lifetime to say that something is under way:
// a script running, a call into Lua, the toolkit working on a window. Marks
// nest (code marked again inside an event loop that marked code runs), so
// each kind counts its marks, in all or per key, and is over only when the
// last one ends. `Kind` is the class that stands for the kind: every kind
// has its own count.

#include <QHash>

#include <type_traits>

template<class Kind> class QScopedMark;

// A mark is no kind: a kind named by a mark's alias would count apart from
// the marks of that alias.
template<class T> struct QIsScopedMark : std::false_type {
};
template<class K> struct QIsScopedMark<QScopedMark<K>> : std::true_type {
};

// A count of marks of one kind.
template<class Kind> class QScopedMark
{
    static_assert(!QIsScopedMark<Kind>::value, "use the mark's alias itself, not as a kind");

public:
    QScopedMark() { ++s_count; }
    ~QScopedMark() { release(); }
    QScopedMark(const QScopedMark&) = delete;
    QScopedMark& operator=(const QScopedMark&) = delete;

    // Ends the mark before its scope does (once); true when it was the
    // kind's last.
    bool release()
    {
        if (m_released)
            return false;
        m_released = true;
        return --s_count == 0;
    }

    static bool any() { return s_count > 0; }

private:
    static inline int s_count = 0;
    bool m_released = false;
};

// Marks of one kind on keys: a key is marked while any of its marks lives.
// A null key marks nothing.
template<class Kind, class Key> class QScopedKeyMark
{
public:
    explicit QScopedKeyMark(Key key)
        : m_key(key)
    {
        if (m_key)
            ++counts()[m_key];
    }
    ~QScopedKeyMark() { release(); }
    QScopedKeyMark(const QScopedKeyMark&) = delete;
    QScopedKeyMark& operator=(const QScopedKeyMark&) = delete;

    // Ends the mark before its scope does (once); true when it was its
    // key's last.
    bool release()
    {
        if (!m_key)
            return false;
        const Key key = m_key;
        m_key = Key();
        const auto it = counts().find(key);
        if (it == counts().end() || --it.value() > 0)
            return false;
        counts().erase(it);
        return true;
    }

    Key key() const { return m_key; }
    static bool marked(Key key) { return key && counts().contains(key); }
    static bool any() { return !counts().isEmpty(); }
    // The keys marked now, each once.
    static QList<Key> keys() { return counts().keys(); }

private:
    static QHash<Key, int>& counts()
    {
        static QHash<Key, int> map;
        return map;
    }
    Key m_key;
};
