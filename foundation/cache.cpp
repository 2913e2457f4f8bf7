#include "cache.h"

#include "crc64.h"
#include "heap.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QVarLengthArray>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>

namespace {

constexpr int FilterCount = 6;

// Indexed by QStreamCacheFilterType; entry 0 stays empty. Plain pointers in
// static storage: nothing runs at exit, release() empties the table.
QStreamCacheFilter** filterTable()
{
    static QStreamCacheFilter* table[FilterCount] = {};
    return table;
}

// Tail moves of the temporary file go through a buffer of this size, so
// cutting an item out of a large file never loads the rest of it.
constexpr qint64 MoveChunk = 1 << 20;

// Every cache alive, so that release() can empty them before it frees their
// items: a cache destroyed later (the undo caches, at exit) then gives back
// nothing. Never destroyed, like the pool.
QSet<QStreamCache*>& liveCaches()
{
    static auto* caches = new QSet<QStreamCache*>();
    return *caches;
}

} // namespace

// What a memory cache shares with its compressions: they may outlive it, and
// leave their results here until it takes them. A few runners on the thread
// pool work through the queue.
struct QStreamCache::Packer {
    QMutex mutex;
    QWaitCondition idle;
    QList<QPair<quint64, QByteArray>> queue; // stamp and payload, not started
    qsizetype next = 0; // first entry of the queue not taken yet
    int pending = 0; // queued or being compressed
    int runners = 0;
    int level = -1;
    QList<QPair<quint64, QByteArray>> done; // stamp and compressed bytes
    // Read and cleared only on the cache's thread.
    QStreamCache* owner = nullptr;
    bool postToOwner = false;
    std::atomic<bool> cancelled { false };

    // Compresses queued payloads until none is left.
    static void run(const std::shared_ptr<Packer>& p)
    {
        QMutexLocker lock(&p->mutex);
        while (p->next < p->queue.size()) {
            const auto [stamp, data] = p->queue.at(p->next);
            p->queue[p->next++].second = QByteArray();
            if (p->next == p->queue.size()) {
                p->queue.clear();
                p->next = 0;
            }
            lock.unlock();
            const QByteArray bytes = p->cancelled ? QByteArray() : qCompress(data, p->level);
            lock.relock();
            if (!p->cancelled)
                p->done.append({ stamp, bytes });
            --p->pending;
        }
        --p->runners;
        p->idle.wakeAll();
        if (p->runners == 0 && p->postToOwner && !p->cancelled) {
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app,
                    [p] {
                        if (p->owner)
                            p->owner->adopt();
                    },
                    Qt::QueuedConnection);
        }
    }
};

QRecycleAllocator<QStreamCacheItem>& cacheAlloc()
{
    static auto* pool = new QRecycleAllocator<QStreamCacheItem>();
    return *pool;
}

QStreamCache::QStreamCache(QStreamCacheType type, const QString& name, bool compress, int level)
    : type(type)
    , compress(compress)
    , level(level)
{
    // Payloads come and go by the thousand, each compression takes and gives
    // back zlib's tables, and every archive has a cache: the first one keeps
    // the heap from being handed back and faulted in again between them.
    steadyHeap();
    file.setFileTemplate(QDir::tempPath() + "/" + name);
    if (type == QStreamCacheFile)
        file.open();
    liveCaches().insert(this);
}

QStreamCache::~QStreamCache()
{
    if (packer) {
        packer->owner = nullptr;
        packer->cancelled = true;
    }
    liveCaches().remove(this);
    file.close();
    for (QStreamCacheItem* item : std::as_const(items))
        recycle(item);
    items.clear();
}

void QStreamCache::recycle(QStreamCacheItem* item)
{
    forget(item);
    item->data.clear();
    cacheAlloc().freeObjects.append(item);
}

QStreamCacheItem* QStreamCache::addItem(
    const QByteArray& data, QStreamCacheFilterType filter, void* param, quint64 key)
{
    QStreamCacheItem* item = cacheAlloc().alloc();
    adopt();
    store(item, data, filter, param, key);
    item->serial = ++lastSerial;
    items.append(item);
    return item;
}

void QStreamCache::setItemData(QStreamCacheItem* item, const QByteArray& data,
    QStreamCacheFilterType filter, void* param, quint64 key)
{
    if (!item)
        return;
    adopt();
    forget(item);
    if (type == QStreamCacheFile)
        removeData(item);
    unlistKey(item);
    store(item, data, filter, param, key);
}

void QStreamCache::store(QStreamCacheItem* item, const QByteArray& data,
    QStreamCacheFilterType filter, void* param, quint64 key)
{
    item->filter = filter;
    item->param = param;
    if (key != 0) {
        item->key = key;
    } else if (filter == QStreamCacheFilterNone) {
        item->key = crc64(data);
    } else {
        QStreamCacheFilter* f = registeredFilter(filter);
        item->key = crc64(f ? f->process(data, param) : QByteArray());
    }
    byKey.insert(item->key, item);

    // Encoded payloads are never compressed again. A memory cache stores the
    // payload as it is and compresses it on the side: loading a file does not
    // wait for every payload to be compressed.
    item->stamp = ++lastStamp;
    item->packed = compress && filter == QStreamCacheFilterNone;
    if (item->packed && type == QStreamCacheMemory && !data.isEmpty()) {
        item->data = data;
        item->packed = false;
        startPacking(item, data);
    } else if (item->packed) {
        item->data = qCompress(data, level);
    } else {
        item->data = data;
    }
    item->size = quint32(item->data.size());
    item->dataSize = quint32(data.size());

    if (type == QStreamCacheFile) {
        item->offset = quint64(file.size());
        file.seek(qint64(item->offset));
        file.write(item->data);
        file.flush();
        item->data.clear();
    } else {
        item->offset = 0;
    }
}

void QStreamCache::startPacking(QStreamCacheItem* item, const QByteArray& data)
{
    if (!packer) {
        packer = std::make_shared<Packer>();
        packer->owner = this;
        packer->level = level;
        const QCoreApplication* app = QCoreApplication::instance();
        packer->postToOwner = app && QThread::currentThread() == app->thread();
    }
    unpacked.insert(item->stamp, item);
    {
        QMutexLocker lock(&packer->mutex);
        packer->queue.append({ item->stamp, data });
        ++packer->pending;
    }
    if (hold == 0)
        startRunners();
}

void QStreamCache::startRunners()
{
    if (!packer)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    QMutexLocker lock(&packer->mutex);
    const qsizetype waiting = packer->queue.size() - packer->next;
    const int wanted = int(qMin<qsizetype>(waiting, qMax(1, pool->maxThreadCount())));
    while (packer->runners < wanted) {
        ++packer->runners;
        // Below the default priority: a sprite archive read at the same time
        // keeps the threads it asks for.
        pool->start([p = packer] { Packer::run(p); }, -1);
    }
}

void QStreamCache::holdCompression()
{
    ++hold;
}

void QStreamCache::releaseCompression()
{
    if (hold > 0 && --hold == 0)
        startRunners();
}

void QStreamCache::adopt()
{
    if (!packer)
        return;
    QList<QPair<quint64, QByteArray>> done;
    {
        QMutexLocker lock(&packer->mutex);
        done.swap(packer->done);
    }
    for (const auto& [stamp, bytes] : std::as_const(done)) {
        QStreamCacheItem* item = unpacked.take(stamp);
        if (!item)
            continue; // replaced or deleted in the meantime
        item->data = bytes;
        item->packed = true;
        item->size = quint32(bytes.size());
    }
}

void QStreamCache::settle()
{
    if (!packer)
        return;
    startRunners();
    {
        QMutexLocker lock(&packer->mutex);
        while (packer->pending > 0)
            packer->idle.wait(&packer->mutex);
    }
    adopt();
}

void QStreamCache::forget(QStreamCacheItem* item)
{
    if (!unpacked.isEmpty() && item->stamp != 0)
        unpacked.remove(item->stamp);
}

QByteArray QStreamCache::itemRawData(QStreamCacheItem* item)
{
    if (!item)
        return QByteArray();
    if (!unpacked.isEmpty() && unpacked.value(item->stamp) == item)
        settle();
    if (type != QStreamCacheFile)
        return item->data;
    if (item->size == 0 || !file.seek(qint64(item->offset)))
        return QByteArray();
    // read() returns only what arrived: a short file gives a short payload.
    return file.read(qint64(item->size));
}

QByteArray QStreamCache::itemData(QStreamCacheItem* item)
{
    if (!item)
        return QByteArray();
    adopt();
    if (type != QStreamCacheFile && !item->packed && item->filter == QStreamCacheFilterNone)
        return item->data; // not compressed yet
    const QByteArray raw = itemRawData(item);
    if (item->filter != QStreamCacheFilterNone) {
        QStreamCacheFilter* f = registeredFilter(item->filter);
        return f ? f->process(raw, item->param) : QByteArray();
    }
    if (item->packed)
        return raw.isEmpty() ? QByteArray() : qUncompress(raw);
    return raw;
}

QStreamCacheFilterType QStreamCache::itemFilter(QStreamCacheItem* item) const
{
    return item ? item->filter : QStreamCacheFilterNone;
}

bool QStreamCache::isEqual(QStreamCacheItem* a, QStreamCacheItem* b)
{
    if (!a || !b)
        return false;
    QByteArray da;
    QByteArray db;
    ensureKey(a, da);
    ensureKey(b, db);
    if (a->key != b->key)
        return false;

    // Keys match. With no decoded payload at hand the stored bytes decide,
    // which saves decoding when both items use the same filter.
    if (da.isEmpty() && db.isEmpty() && a->filter == b->filter)
        return itemRawData(a) == itemRawData(b);

    if (da.isEmpty())
        da = itemData(a);
    if (db.isEmpty())
        db = itemData(b);
    return !da.isEmpty() && da == db;
}

void QStreamCache::ensureKey(QStreamCacheItem* item, QByteArray& decoded)
{
    if (item->key != 0)
        return;
    decoded = itemData(item);
    const quint64 key = crc64(decoded);
    if (key == 0)
        return;
    unlistKey(item);
    item->key = key;
    byKey.insert(key, item);
}

void QStreamCache::unlistKey(QStreamCacheItem* item)
{
    if (byKey.remove(item->key, item) > 0)
        return;
    // Its key was changed from outside since it was listed.
    for (auto it = byKey.begin(); it != byKey.end();)
        it = *it == item ? byKey.erase(it) : std::next(it);
}

QStreamCacheItem* QStreamCache::find(const QByteArray& data, QStreamCacheItem* except)
{
    const quint64 key = crc64(data);
    // The items whose key is not known yet get it first: any may match.
    if (key != 0 && byKey.contains(0)) {
        const QList<QStreamCacheItem*> unknown = byKey.values(0);
        for (QStreamCacheItem* item : unknown) {
            QByteArray decoded;
            ensureKey(item, decoded);
        }
    }
    // The first added of the items that hold the same bytes.
    QVarLengthArray<QStreamCacheItem*, 4> candidates;
    for (auto it = byKey.constFind(key); it != byKey.cend() && it.key() == key; ++it)
        if (*it != except)
            candidates.append(*it);
    std::sort(candidates.begin(), candidates.end(),
        [](const QStreamCacheItem* a, const QStreamCacheItem* b) { return a->serial < b->serial; });
    for (QStreamCacheItem* item : candidates) {
        const QByteArray decoded = itemData(item);
        if (item->key != key) {
            // Its key was dropped since it was listed: worked out again.
            byKey.remove(key, item);
            item->key = crc64(decoded);
            byKey.insert(item->key, item);
        }
        if (!decoded.isEmpty() && decoded == data)
            return item;
    }
    return nullptr;
}

qsizetype QStreamCache::position(const QStreamCacheItem* item) const
{
    if (!item)
        return -1;
    // `items` is in order of addition, which the serials follow: a teardown
    // dropping thousands of items finds each without walking the others.
    const auto at = std::lower_bound(items.cbegin(), items.cend(), item->serial,
        [](const QStreamCacheItem* a, quint64 serial) { return a->serial < serial; });
    return at != items.cend() && *at == item ? at - items.cbegin() : -1;
}

void QStreamCache::deleteItem(QStreamCacheItem* item)
{
    const qsizetype at = position(item);
    if (at < 0)
        return; // not an item of this cache
    if (type == QStreamCacheFile)
        removeData(item);
    unlistKey(item);
    recycle(item);
    items.removeAt(at);
}

namespace {

// Moves `length` bytes of the file from `from` down to `to` (to < from), one
// bounded chunk at a time; returns how many arrived.
qint64 moveDown(QFile& file, qint64 from, qint64 to, qint64 length, QByteArray& buffer)
{
    qint64 moved = 0;
    if (length <= 0)
        return 0;
    if (buffer.size() < std::min(length, MoveChunk))
        buffer.resize(int(std::min(length, MoveChunk)));
    while (moved < length) {
        const qint64 want = std::min(qint64(buffer.size()), length - moved);
        if (!file.seek(from + moved))
            break;
        const qint64 got = file.read(buffer.data(), want);
        if (got <= 0)
            break;
        if (!file.seek(to + moved) || file.write(buffer.constData(), got) != got)
            break;
        moved += got;
    }
    return moved;
}

} // namespace

void QStreamCache::removeData(QStreamCacheItem* item)
{
    if (type != QStreamCacheFile || !item)
        return;
    const qint64 fileSize = file.size();
    const qint64 start = qint64(item->offset);
    if (start >= fileSize)
        return; // nothing of this item is in the file
    const qint64 tailFrom = std::min(fileSize, start + qint64(item->size));
    if (compactionHold > 0 || lazy) {
        if (tailFrom > start) {
            freed.append({ quint64(start), quint64(tailFrom - start) });
            freedBytes += quint64(tailFrom - start);
        }
        if (compactionHold == 0 && freedBytes * 2 >= quint64(fileSize))
            compact();
        return;
    }

    // Move the rest of the file down over the item (the destination always
    // lies before the source).
    QByteArray buffer;
    const qint64 moved = moveDown(file, tailFrom, start, fileSize - tailFrom, buffer);
    file.flush();
    file.resize(start + moved);

    if (moved > 0) {
        for (QStreamCacheItem* other : std::as_const(items)) {
            if (other->offset > item->offset)
                other->offset -= item->size;
        }
    }
}

void QStreamCache::holdCompaction()
{
    ++compactionHold;
}

void QStreamCache::releaseCompaction()
{
    if (compactionHold > 0 && --compactionHold == 0)
        compact();
}

void QStreamCache::compact()
{
    freedBytes = 0;
    if (freed.isEmpty())
        return;
    // The spans in file order, overlapping or touching ones joined.
    std::sort(freed.begin(), freed.end());
    QList<QPair<quint64, quint64>> spans;
    for (const auto& [offset, size] : std::as_const(freed)) {
        if (!spans.isEmpty() && offset <= spans.last().first + spans.last().second) {
            auto& last = spans.last();
            last.second = std::max(last.first + last.second, offset + size) - last.first;
        } else {
            spans.append({ offset, size });
        }
    }
    freed.clear();

    // Each stretch of kept bytes moves down by what was freed before it.
    const qint64 fileSize = file.size();
    QByteArray buffer;
    qint64 cut = 0;
    qint64 end = fileSize;
    QList<qint64> cutBefore; // bytes freed up to the end of each span
    for (qsizetype k = 0; k < spans.size() && qint64(spans.at(k).first) < fileSize; ++k) {
        const qint64 from = qint64(spans.at(k).first);
        const qint64 spanEnd = std::min(fileSize, from + qint64(spans.at(k).second));
        cut += spanEnd - from;
        cutBefore.append(cut);
        const qint64 to
            = k + 1 < spans.size() ? std::min(qint64(spans.at(k + 1).first), fileSize) : fileSize;
        end = spanEnd - cut + moveDown(file, spanEnd, spanEnd - cut, to - spanEnd, buffer);
    }
    file.flush();
    file.resize(end);

    // An item's bytes lie after every span that starts before them.
    for (QStreamCacheItem* item : std::as_const(items)) {
        const auto first = spans.cbegin();
        const qsizetype n = std::lower_bound(first, first + cutBefore.size(), item->offset,
                                [](const QPair<quint64, quint64>& span, quint64 offset) {
                                    return span.first < offset;
                                })
            - first;
        if (n > 0)
            item->offset -= quint64(cutBefore.at(n - 1));
    }
}

void QStreamCache::clear()
{
    for (QStreamCacheItem* item : std::as_const(items))
        recycle(item);
    items.clear();
    unpacked.clear();
    freed.clear();
    freedBytes = 0;
    byKey.clear();
    if (type == QStreamCacheFile)
        file.resize(0);
}

void QStreamCache::registerFilter(QStreamCacheFilterType id, QStreamCacheFilter* filter)
{
    if (id <= QStreamCacheFilterNone || id >= FilterCount) {
        delete filter; // the table owns what it is given, even when refused
        return;
    }
    QStreamCacheFilter** table = filterTable();
    if (table[id] != filter)
        delete table[id];
    table[id] = filter;
}

QStreamCacheFilter* QStreamCache::registeredFilter(QStreamCacheFilterType id)
{
    if (id <= QStreamCacheFilterNone || id >= FilterCount)
        return nullptr;
    return filterTable()[id];
}

void QStreamCache::flush()
{
    cacheAlloc().flush();
}

void QStreamCache::release()
{
    // The items are about to be freed: the caches still alive forget theirs
    // (and the bytes in their files), so destroying or using them later
    // touches no freed item.
    for (QStreamCache* cache : std::as_const(liveCaches())) {
        cache->items.clear();
        cache->unpacked.clear();
        cache->freed.clear();
        cache->freedBytes = 0;
        cache->byKey.clear();
        if (cache->type == QStreamCacheFile)
            cache->file.resize(0);
    }
    flush();
    cacheAlloc().release();
    QStreamCacheFilter** table = filterTable();
    for (int i = 0; i < FilterCount; ++i) {
        delete table[i];
        table[i] = nullptr;
    }
}
