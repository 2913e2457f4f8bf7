#include "cache.h"

#include "crc64.h"

#include <QDir>

#include <algorithm>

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
    file.setFileTemplate(QDir::tempPath() + "/" + name);
    if (type == QStreamCacheFile)
        file.open();
    liveCaches().insert(this);
}

QStreamCache::~QStreamCache()
{
    liveCaches().remove(this);
    file.close();
    for (QStreamCacheItem* item : std::as_const(items))
        recycle(item);
    items.clear();
}

void QStreamCache::recycle(QStreamCacheItem* item)
{
    item->data.clear();
    cacheAlloc().freeObjects.append(item);
}

QStreamCacheItem* QStreamCache::addItem(
    const QByteArray& data, QStreamCacheFilterType filter, void* param, quint64 key)
{
    QStreamCacheItem* item = cacheAlloc().alloc();
    store(item, data, filter, param, key);
    items.append(item);
    return item;
}

void QStreamCache::setItemData(QStreamCacheItem* item, const QByteArray& data,
    QStreamCacheFilterType filter, void* param, quint64 key)
{
    if (!item)
        return;
    if (type == QStreamCacheFile)
        removeData(item);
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

    // Encoded payloads are never compressed again.
    if (compress && filter == QStreamCacheFilterNone)
        item->data = qCompress(data, level);
    else
        item->data = data;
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

QByteArray QStreamCache::itemRawData(QStreamCacheItem* item)
{
    if (!item)
        return QByteArray();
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
    const QByteArray raw = itemRawData(item);
    if (item->filter != QStreamCacheFilterNone) {
        QStreamCacheFilter* f = registeredFilter(item->filter);
        return f ? f->process(raw, item->param) : QByteArray();
    }
    if (compress)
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
    item->key = crc64(decoded);
}

QStreamCacheItem* QStreamCache::find(const QByteArray& data, QStreamCacheItem* except)
{
    const quint64 key = crc64(data);
    for (QStreamCacheItem* item : std::as_const(items)) {
        if (item == except)
            continue;
        QByteArray decoded;
        const bool known = item->key != 0;
        ensureKey(item, decoded);
        if (item->key != key)
            continue;
        if (known)
            decoded = itemData(item);
        if (decoded.isEmpty())
            continue;
        if (decoded == data)
            return item;
    }
    return nullptr;
}

void QStreamCache::deleteItem(QStreamCacheItem* item)
{
    const qsizetype at = item ? items.indexOf(item) : -1;
    if (at < 0)
        return; // not an item of this cache
    if (type == QStreamCacheFile)
        removeData(item);
    recycle(item);
    items.removeAt(at);
}

void QStreamCache::removeData(QStreamCacheItem* item)
{
    if (type != QStreamCacheFile || !item)
        return;
    const qint64 fileSize = file.size();
    const qint64 start = qint64(item->offset);
    if (start >= fileSize)
        return; // nothing of this item is in the file
    const qint64 tailFrom = std::min(fileSize, start + qint64(item->size));
    const qint64 tail = fileSize - tailFrom;

    // Move the rest of the file down over the item, one bounded chunk at a
    // time (the destination always lies before the source).
    qint64 moved = 0;
    if (tail > 0) {
        QByteArray buffer(int(std::min(tail, MoveChunk)), Qt::Uninitialized);
        while (moved < tail) {
            const qint64 want = std::min(qint64(buffer.size()), tail - moved);
            if (!file.seek(tailFrom + moved))
                break;
            const qint64 got = file.read(buffer.data(), want);
            if (got <= 0)
                break;
            if (!file.seek(start + moved) || file.write(buffer.constData(), got) != got)
                break;
            moved += got;
        }
    }
    file.flush();
    file.resize(start + moved);

    if (moved > 0) {
        for (QStreamCacheItem* other : std::as_const(items)) {
            if (other->offset > item->offset)
                other->offset -= item->size;
        }
    }
}

void QStreamCache::clear()
{
    for (QStreamCacheItem* item : std::as_const(items))
        recycle(item);
    items.clear();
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
