#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTemporaryFile>

#include <memory>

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

    // Deletes the free objects for which `owned(obj)` holds; the other free
    // objects stay for reuse. A pool shared by many owners is flushed this
    // way when one of them goes, so that what another owner gave back, and
    // may still name, is not freed under it. `owned` is asked of objects in
    // use as well and must not hold for them; it should read only the object
    // itself, since it runs once for each object the pool has made.
    template<class Pred> void flushIf(Pred owned)
    {
        QList<T*> gone;
        qsizetype kept = 0;
        for (qsizetype i = 0; i < freeObjects.size(); ++i) {
            T* obj = freeObjects.at(i);
            if (owned(obj))
                gone.append(obj);
            else
                freeObjects[kept++] = obj;
        }
        if (gone.isEmpty())
            return;
        freeObjects.resize(kept);
        objects.removeIf([&owned](T* obj) { return owned(obj); });
        for (T* obj : std::as_const(gone))
            delete obj;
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

// Where a stream cache keeps its bytes.
enum QStreamCacheType : int {
    QStreamCacheMemory = 0, // "Memory (maximum speed)"
    QStreamCacheFile = 1, // "Hard disk (low memory usage)": one temporary file
};

// Decode filters of encoded payloads; the sprite archive registers them.
enum QStreamCacheFilterType : int {
    QStreamCacheFilterNone = 0,
    QStreamCacheFilterPCX = 1,
    QStreamCacheFilterRLE8 = 2,
    QStreamCacheFilterRLE5 = 3,
    QStreamCacheFilterLZ5 = 4,
    QStreamCacheFilterPNG = 5,
};

// Decodes an encoded payload with the item's filter parameter.
class QStreamCacheFilter
{
public:
    // Virtual so that the filter table, which owns its filters, deletes the
    // concrete filter and its members.
    virtual ~QStreamCacheFilter() = default;
    virtual QByteArray process(const QByteArray& data, void* param) = 0;
};

// One stored payload. Items come from the process-wide pool cacheAlloc() and
// go back there when removed; a recycled item keeps its old field values
// until the cache stores into it again.
struct QStreamCacheItem {
    QByteArray data; // the stored bytes in memory mode; empty in file mode
    quint64 key = 0; // content key; 0 while not computed
    QStreamCacheFilterType filter = QStreamCacheFilterNone;
    void* param = nullptr; // filter parameter, not owned
    quint64 offset = 0; // position of the stored bytes in the temporary file
    quint32 size = 0; // number of stored bytes (after compression)
    quint32 dataSize = 0; // length of the payload as given (before compression)
    bool packed = false; // the stored bytes are compressed
    quint64 stamp = 0; // tells this store of the item from earlier ones
    quint64 serial = 0; // order of addition to its cache
};

// The pool every stream cache takes its items from. It is made on first use
// and never destroyed, so caches that live until exit (the undo caches) can
// still give their items back while static objects are being torn down; the
// controller frees the items with QStreamCache::release() at shutdown.
QRecycleAllocator<QStreamCacheItem>& cacheAlloc();

// Storage for encoded sprite and sound payloads, keyed by CRC-64 of the
// decoded payload so that identical payloads can be found and shared. Type 0
// keeps the bytes in memory, type 1 appends them to one temporary file named
// after the cache. Only plain payloads (filter 0) are compressed.
//
// A memory cache compresses on the thread pool, after the payload has been
// stored: it keeps the payload as given until its compressed bytes come back,
// which it takes on its next use (or, in the application's thread, as soon as
// the event loop runs). itemData() serves either form; itemRawData() waits
// for the compressed one, so that callers always see the bytes as stored.
// Such a cache is used from one thread.
class QStreamCache
{
public:
    QStreamCache(QStreamCacheType type, const QString& name, bool compress, int level = -1);
    ~QStreamCache();

    QStreamCache(const QStreamCache&) = delete;
    QStreamCache& operator=(const QStreamCache&) = delete;

    QStreamCacheItem* addItem(
        const QByteArray& data, QStreamCacheFilterType filter, void* param, quint64 key = 0);
    void setItemData(QStreamCacheItem* item, const QByteArray& data, QStreamCacheFilterType filter,
        void* param, quint64 key = 0);

    // The bytes as stored (compressed or encoded); empty for a null item. A
    // short read of the file yields only the bytes that arrived.
    QByteArray itemRawData(QStreamCacheItem* item);
    // The usable payload: decoded by the item's filter, else uncompressed
    // when the cache compresses, else the stored bytes.
    QByteArray itemData(QStreamCacheItem* item);
    QStreamCacheFilterType itemFilter(QStreamCacheItem* item) const;

    bool isEqual(QStreamCacheItem* a, QStreamCacheItem* b);
    // The first item other than `except` whose decoded payload equals data.
    QStreamCacheItem* find(const QByteArray& data, QStreamCacheItem* except = nullptr);

    void deleteItem(QStreamCacheItem* item);
    // Cuts the item's bytes out of the temporary file and moves later items
    // down; the item's own fields stay as they were. While compaction is
    // held the bytes are only marked as free, and cut out at the release; a
    // lazy cache cuts them once the freed bytes make up half the file.
    void removeData(QStreamCacheItem* item);
    void clear();

    QStreamCacheType cacheType() const { return type; }
    bool compressed() const { return compress; }
    int count() const { return int(items.size()); }
    QString fileName() const { return file.fileName(); }

    // Takes ownership of the filter (replacing one registered before).
    static void registerFilter(QStreamCacheFilterType id, QStreamCacheFilter* filter);
    static QStreamCacheFilter* registeredFilter(QStreamCacheFilterType id);
    // Waits for the compressions still running and stores their results.
    void settle();
    // Compressions asked for between the two calls start at the outermost
    // release: a file being read is not slowed down by its own payloads.
    void holdCompression();
    void releaseCompression();
    // Payloads still waiting for their compressed bytes.
    int pendingCount() const { return int(unpacked.size()); }
    // Bytes replaced or deleted between the two calls stay in the file until
    // the outermost release, which cuts them all out in one pass: replacing
    // every payload of a file cache (a save storing its new encodings) then
    // moves the file once, not once per payload.
    void holdCompaction();
    void releaseCompaction();
    // Outside a hold, bytes replaced or deleted then stay in the file until
    // they make up half of it, and go in one pass: a cache whose payloads are
    // replaced one by one in long runs (the undo caches, whose steps exchange
    // thousands of images when a batch is undone) moves its file a few times
    // in a run, not once per payload, for at most twice the disk space.
    void setLazyCompaction(bool on) { lazy = on; }

    // Frees the unused items of the pool (a project tab closed).
    static void flush();
    // Frees every item and filter; once, at shutdown. Caches still alive are
    // emptied first: they can be destroyed afterwards, or used again.
    static void release();

    QStreamCacheType type;
    QList<QStreamCacheItem*> items; // in order of addition; owned by the pool
    QTemporaryFile file;
    bool compress;
    int level;

private:
    struct Packer;
    // Stores the compressed bytes that have come back.
    void adopt();
    void startPacking(QStreamCacheItem* item, const QByteArray& data);
    void startRunners();
    // The item no longer waits for compressed bytes.
    void forget(QStreamCacheItem* item);

    std::shared_ptr<Packer> packer;
    QHash<quint64, QStreamCacheItem*> unpacked; // by stamp
    quint64 lastStamp = 0;
    int hold = 0;
    // Compaction held, and the file's spans freed meanwhile (offset, size).
    int compactionHold = 0;
    QList<QPair<quint64, quint64>> freed;
    quint64 freedBytes = 0;
    bool lazy = false;
    // Cuts the freed spans out of the file and moves the items down.
    void compact();

    // Computes the item's key from its decoded payload when it has none yet;
    // `decoded` receives that payload (left untouched when the key was known).
    void ensureKey(QStreamCacheItem* item, QByteArray& decoded);
    // The items by key, so that find() looks only at the items whose key
    // matches (an archive adding thousands of sprites asks once for each);
    // those whose key is not worked out yet are under 0.
    QMultiHash<quint64, QStreamCacheItem*> byKey;
    quint64 lastSerial = 0;
    void unlistKey(QStreamCacheItem* item);
    void store(QStreamCacheItem* item, const QByteArray& data, QStreamCacheFilterType filter,
        void* param, quint64 key);
    void recycle(QStreamCacheItem* item);
    // Where the item stands in `items`; -1 when it is not this cache's.
    qsizetype position(const QStreamCacheItem* item) const;
};

// Holds a cache's compression for as long as it lives: a reader that adds
// its payloads one by one starts the compression once, when it is done.
class QStreamCacheHold
{
public:
    explicit QStreamCacheHold(QStreamCache& cache)
        : m_cache(cache)
    {
        m_cache.holdCompression();
    }
    ~QStreamCacheHold() { m_cache.releaseCompression(); }
    Q_DISABLE_COPY(QStreamCacheHold)

private:
    QStreamCache& m_cache;
};

// Holds a cache's compaction for as long as it lives.
class QStreamCacheCompactionHold
{
public:
    explicit QStreamCacheCompactionHold(QStreamCache& cache)
        : m_cache(cache)
    {
        m_cache.holdCompaction();
    }
    ~QStreamCacheCompactionHold() { m_cache.releaseCompaction(); }
    Q_DISABLE_COPY(QStreamCacheCompactionHold)

private:
    QStreamCache& m_cache;
};
