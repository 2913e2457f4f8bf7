#include "foundation/cache.h"
#include "foundation/crc64.h"
#include "waits.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// A payload whose bytes depend on a seed and their position, so that moved or
// mixed-up bytes show.
QByteArray payload(int size, int seed)
{
    QByteArray d(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        d[i] = char((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return d;
}

// Decodes by reversing the bytes and appending the parameter's byte; counts
// its calls so tests can see when the cache decodes.
struct ReverseFilter : QStreamCacheFilter {
    static int calls;
    QByteArray process(const QByteArray& data, void* param) override
    {
        ++calls;
        QByteArray out = data;
        std::reverse(out.begin(), out.end());
        if (param)
            out.append(*static_cast<char*>(param));
        return out;
    }
};
int ReverseFilter::calls = 0;

QByteArray reversed(QByteArray d)
{
    std::reverse(d.begin(), d.end());
    return d;
}

} // namespace

class TestCache : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void storesAndReturnsPayloads_data();
    void storesAndReturnsPayloads();
    void deleteMovesLaterItemsDown_data();
    void deleteMovesLaterItemsDown();
    void deleteMovesLargeTailInChunks();
    void offsetsBeyondFourGiB();
    void setItemDataReplacesInPlace();
    void heldCompactionCutsOnceAtTheRelease_data();
    void heldCompactionCutsOnceAtTheRelease();
    void lazyCompactionCutsOnceHalfIsFreed();
    void shortReadGivesOnlyArrivedBytes();
    void keyIsCrcOfDecodedPayload();
    void isEqualComparesContent();
    void findMatchesDecodedPayload();
    void findFollowsReplacementsAndDeletions();
    void deletedItemIsReused();
    void clearEmptiesCacheAndFile();
    void temporaryFileLivesWithCache();
    void nullAndForeignItemsAreHarmless();
    void releaseLeavesLiveCachesDestroyable();
    void memoryCacheCompressesAfterTheStore();
    void itemsChangedBeforeTheirCompression_data();
    void itemsChangedBeforeTheirCompression();
    void eventLoopTakesTheCompressedBytes();
    void heldCompressionStartsAtTheRelease();
    void heapKeepsFreedBlocksOnceACacheExists();

private:
    QTemporaryDir tmp;
    QByteArray oldTmpDir;
};

void TestCache::initTestCase()
{
    QVERIFY(tmp.isValid());
    oldTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    QCOMPARE(QDir::tempPath(), QDir(tmp.path()).canonicalPath());
    QStreamCache::registerFilter(QStreamCacheFilterPCX, new ReverseFilter);
}

void TestCache::cleanupTestCase()
{
    QStreamCache::release();
    qputenv("TMPDIR", oldTmpDir);
}

void TestCache::init()
{
    ReverseFilter::calls = 0;
}

void TestCache::storesAndReturnsPayloads_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("compress");
    QTest::newRow("memory") << int(QStreamCacheMemory) << false;
    QTest::newRow("memory, compressed") << int(QStreamCacheMemory) << true;
    QTest::newRow("file") << int(QStreamCacheFile) << false;
    QTest::newRow("file, compressed") << int(QStreamCacheFile) << true;
}

void TestCache::storesAndReturnsPayloads()
{
    QFETCH(int, type);
    QFETCH(bool, compress);
    QStreamCache cache(QStreamCacheType(type), "store", compress, -1);
    const QByteArray d = QByteArray(2000, 'x') + payload(100, 1);
    const QByteArray empty;
    QStreamCacheItem* a = cache.addItem(d, QStreamCacheFilterNone, nullptr);
    QStreamCacheItem* e = cache.addItem(empty, QStreamCacheFilterNone, nullptr);
    char tail = '!';
    QStreamCacheItem* f = cache.addItem("abc", QStreamCacheFilterPCX, &tail);

    QCOMPARE(cache.items, QList<QStreamCacheItem*>({ a, e, f }));
    QCOMPARE(cache.itemData(a), d);
    QCOMPARE(a->dataSize, quint32(d.size()));
    QVERIFY(cache.itemData(e).isEmpty());
    QCOMPARE(e->dataSize, 0u);
    if (compress) {
        QCOMPARE(cache.itemRawData(a), qCompress(d, -1));
        QVERIFY(a->size < a->dataSize);
    } else {
        QCOMPARE(cache.itemRawData(a), d);
        QCOMPARE(a->size, a->dataSize);
    }
    // An encoded payload is kept as given and decoded on every read.
    QCOMPARE(cache.itemRawData(f), QByteArray("abc"));
    QCOMPARE(f->size, 3u);
    QCOMPARE(cache.itemFilter(f), QStreamCacheFilterPCX);
    QCOMPARE(cache.itemData(f), QByteArray("cba!"));

    if (type == QStreamCacheMemory) {
        QCOMPARE(a->offset, quint64(0));
        QCOMPARE(f->offset, quint64(0));
    } else {
        QVERIFY(a->data.isEmpty()); // file mode keeps no bytes in memory
        QCOMPARE(a->offset, quint64(0));
        QCOMPARE(e->offset, quint64(a->size));
        QCOMPARE(f->offset, quint64(a->size + e->size));
        QCOMPARE(cache.file.size(), qint64(a->size + e->size + f->size));
    }
}

void TestCache::deleteMovesLaterItemsDown_data()
{
    QTest::addColumn<int>("victim");
    QTest::addColumn<QList<quint64>>("offsets"); // of the items left, in order
    QTest::addColumn<qint64>("fileSize");
    // Items of 1000, 300 and 50 bytes.
    QTest::newRow("first") << 0 << QList<quint64> { 0, 300 } << qint64(350);
    QTest::newRow("middle") << 1 << QList<quint64> { 0, 1000 } << qint64(1050);
    QTest::newRow("last only truncates") << 2 << QList<quint64> { 0, 1000 } << qint64(1300);
}

void TestCache::deleteMovesLaterItemsDown()
{
    QFETCH(int, victim);
    QFETCH(QList<quint64>, offsets);
    QFETCH(qint64, fileSize);
    QStreamCache cache(QStreamCacheFile, "mugenspr", false, -1);
    const QList<QByteArray> data { payload(1000, 1), payload(300, 2), payload(50, 3) };
    QList<QStreamCacheItem*> items;
    for (const QByteArray& d : data)
        items << cache.addItem(d, QStreamCacheFilterNone, nullptr);
    QCOMPARE(cache.file.size(), qint64(1350));

    QStreamCacheItem* gone = items.takeAt(victim);
    const quint64 goneOffset = gone->offset;
    QList<QByteArray> left = data;
    left.removeAt(victim);
    cache.deleteItem(gone);

    QCOMPARE(cache.items, items);
    QCOMPARE(cache.file.size(), fileSize);
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->offset, offsets[i]);
        QCOMPARE(cache.itemData(items[i]), left[i]);
    }
    QCOMPARE(gone->offset, goneOffset); // the removed item's fields stay
}

void TestCache::deleteMovesLargeTailInChunks()
{
    // A tail several times the move buffer, with a length that is not a
    // multiple of it.
    QStreamCache cache(QStreamCacheFile, "large", false, -1);
    QList<QByteArray> data;
    QList<QStreamCacheItem*> items;
    for (int i = 0; i < 5; ++i) {
        data << payload(700 * 1024 + 13 * i, 10 + i);
        items << cache.addItem(data.last(), QStreamCacheFilterNone, nullptr);
    }
    cache.deleteItem(items.takeFirst());
    data.removeFirst();
    quint64 expected = 0;
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->offset, expected);
        QCOMPARE(cache.itemData(items[i]), data[i]);
        expected += quint64(data[i].size());
    }
    QCOMPARE(cache.file.size(), qint64(expected));
}

void TestCache::offsetsBeyondFourGiB()
{
    // A sparse file: the cache of a long session can pass 4 GiB, and offsets
    // must neither wrap at 32 bits nor lose the items past that mark.
    QStreamCache cache(QStreamCacheFile, "huge", false, -1);
    const qint64 hole = (qint64(1) << 32) + 4096;
    if (!cache.file.resize(hole))
        QSKIP("the temporary folder cannot hold a sparse file of 4 GiB");
    QStreamCacheItem* a = cache.addItem(payload(100, 1), QStreamCacheFilterNone, nullptr);
    QStreamCacheItem* b = cache.addItem(payload(60, 2), QStreamCacheFilterNone, nullptr);
    QCOMPARE(a->offset, quint64(hole));
    QCOMPARE(b->offset, quint64(hole) + 100);
    QCOMPARE(cache.itemData(b), payload(60, 2));

    cache.deleteItem(a);
    QCOMPARE(b->offset, quint64(hole));
    QCOMPARE(cache.itemData(b), payload(60, 2));
    QCOMPARE(cache.file.size(), hole + 60);
    cache.clear();
}

void TestCache::setItemDataReplacesInPlace()
{
    QStreamCache cache(QStreamCacheFile, "replace", false, -1);
    QStreamCacheItem* a = cache.addItem(payload(500, 1), QStreamCacheFilterNone, nullptr);
    QStreamCacheItem* b = cache.addItem(payload(200, 2), QStreamCacheFilterNone, nullptr);
    cache.setItemData(a, payload(80, 3), QStreamCacheFilterNone, nullptr);

    QCOMPARE(cache.items, QList<QStreamCacheItem*>({ a, b })); // same item, same place
    QCOMPARE(b->offset, quint64(0));
    QCOMPARE(a->offset, quint64(200)); // appended after the others
    QCOMPARE(cache.itemData(a), payload(80, 3));
    QCOMPARE(cache.itemData(b), payload(200, 2));
    QCOMPARE(a->key, crc64(payload(80, 3)));
    QCOMPARE(cache.file.size(), qint64(280));

    QStreamCache mem(QStreamCacheMemory, "replace", true, -1);
    QStreamCacheItem* m = mem.addItem(payload(300, 4), QStreamCacheFilterNone, nullptr);
    mem.setItemData(m, payload(30, 5), QStreamCacheFilterNone, nullptr, 42);
    QCOMPARE(mem.itemData(m), payload(30, 5));
    QCOMPARE(m->key, quint64(42));
    QCOMPARE(m->dataSize, 30u);
}

// While compaction is held, replaced and deleted payloads leave their bytes
// where they are and no other item moves; the outermost release cuts them
// all out in one pass. Items of 1000, 300, 50, 700 and 20 bytes.
void TestCache::heldCompactionCutsOnceAtTheRelease_data()
{
    QTest::addColumn<QList<int>>("replaced"); // get a payload of 40 + 10 * i bytes
    QTest::addColumn<QList<int>>("deleted");
    QTest::newRow("every item replaced") << QList<int> { 0, 1, 2, 3, 4 } << QList<int>();
    QTest::newRow("replaced from the end") << QList<int> { 4, 3, 1 } << QList<int>();
    QTest::newRow("neighbours deleted") << QList<int>() << QList<int> { 1, 2 };
    QTest::newRow("both, first and last") << QList<int> { 2, 0 } << QList<int> { 4, 1 };
    QTest::newRow("replaced twice") << QList<int> { 3, 3, 0 } << QList<int> { 3 };
    QTest::newRow("nothing") << QList<int>() << QList<int>();
    QTest::newRow("every item deleted, oldest first")
        << QList<int>() << QList<int> { 0, 1, 2, 3, 4 };
    QTest::newRow("every item deleted, newest first")
        << QList<int>() << QList<int> { 4, 3, 2, 1, 0 };
}

void TestCache::heldCompactionCutsOnceAtTheRelease()
{
    QFETCH(QList<int>, replaced);
    QFETCH(QList<int>, deleted);
    QStreamCache cache(QStreamCacheFile, "hold", false, -1);
    const int sizes[] = { 1000, 300, 50, 700, 20 };
    QList<QByteArray> data;
    QList<QStreamCacheItem*> items;
    for (int i = 0; i < 5; ++i) {
        data << payload(sizes[i], i + 1);
        items << cache.addItem(data.last(), QStreamCacheFilterNone, nullptr);
    }
    QHash<QStreamCacheItem*, quint64> offsets;
    for (QStreamCacheItem* item : std::as_const(items))
        offsets.insert(item, item->offset);

    cache.holdCompaction();
    cache.holdCompaction();
    QSet<int> changed;
    for (int i : std::as_const(replaced)) {
        data[i] = payload(40 + 10 * i, 20 + i + int(changed.size()));
        cache.setItemData(items[i], data[i], QStreamCacheFilterNone, nullptr);
        changed.insert(i);
    }
    QSet<int> gone;
    for (int i : std::as_const(deleted)) {
        cache.deleteItem(items[i]);
        gone.insert(i);
    }
    // Nothing has moved, however often the inner hold is released.
    cache.releaseCompaction();
    for (int i = 0; i < 5; ++i) {
        if (gone.contains(i))
            continue;
        if (!changed.contains(i))
            QCOMPARE(items[i]->offset, offsets.value(items[i]));
        QCOMPARE(cache.itemData(items[i]), data[i]);
    }

    cache.releaseCompaction();
    qint64 kept = 0;
    QList<QPair<quint64, QStreamCacheItem*>> order;
    for (int i = 0; i < 5; ++i) {
        if (gone.contains(i))
            continue;
        QCOMPARE(cache.itemData(items[i]), data[i]);
        kept += data[i].size();
        order.append({ items[i]->offset, items[i] });
    }
    QCOMPARE(cache.file.size(), kept);
    // The items left lie end to end, in the order they were stored.
    std::sort(order.begin(), order.end());
    quint64 next = 0;
    for (const auto& [offset, item] : std::as_const(order)) {
        QCOMPARE(offset, next);
        next += item->size;
    }
    // Outside a hold a deletion cuts at once again.
    if (!order.isEmpty()) {
        QStreamCacheItem* first = order.first().second;
        const qint64 before = cache.file.size();
        cache.deleteItem(first);
        QCOMPARE(cache.file.size(), before - qint64(first->size));
    }
}

// Deleted and replaced bytes stay until they make up half the file; then one
// pass cuts them all, and every item reads back right throughout.
void TestCache::lazyCompactionCutsOnceHalfIsFreed()
{
    QStreamCache cache(QStreamCacheFile, "lazy", false, -1);
    cache.setLazyCompaction(true);
    QList<QStreamCacheItem*> items;
    QHash<QStreamCacheItem*, QByteArray> data;
    for (int i = 0; i < 10; ++i) {
        items << cache.addItem(payload(100, i), QStreamCacheFilterNone, nullptr);
        data.insert(items.last(), payload(100, i));
    }
    // A replacement frees its old bytes before it appends the new ones: the
    // sixth step finds 600 of 1,200 bytes freed and cuts them.
    const QList<qint64> sizes { 1000, 1100, 1100, 1200, 1200, 700, 700, 800 };
    for (int k = 0; k < sizes.size(); ++k) {
        // Every other item deleted, every other one replaced by one as long.
        QStreamCacheItem* item = items.takeFirst();
        if (k % 2 == 0) {
            cache.deleteItem(item);
            data.remove(item);
        } else {
            data[item] = payload(100, 50 + k);
            cache.setItemData(item, data[item], QStreamCacheFilterNone, nullptr);
            items.append(item);
        }
        QCOMPARE(cache.file.size(), sizes.at(k));
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            QCOMPARE(cache.itemData(it.key()), it.value());
    }
}

void TestCache::shortReadGivesOnlyArrivedBytes()
{
    QStreamCache cache(QStreamCacheFile, "short", false, -1);
    QStreamCacheItem* a = cache.addItem(payload(100, 1), QStreamCacheFilterNone, nullptr);
    QStreamCacheItem* b = cache.addItem(payload(100, 2), QStreamCacheFilterNone, nullptr);
    // The file loses its end behind the cache's back.
    QVERIFY(cache.file.resize(140));
    QCOMPARE(cache.itemRawData(b), payload(100, 2).left(40));
    QVERIFY(cache.file.resize(90));
    QVERIFY(cache.itemRawData(b).isEmpty());
    QCOMPARE(cache.itemData(a), payload(100, 1).left(90));

    // Cutting an item whose bytes are gone leaves the file as it is.
    cache.deleteItem(b);
    QCOMPARE(cache.file.size(), qint64(90));
}

void TestCache::keyIsCrcOfDecodedPayload()
{
    QStreamCache cache(QStreamCacheMemory, "keys", true, -1);
    char bang = '!';
    QStreamCacheItem* f = cache.addItem("xyz", QStreamCacheFilterPCX, &bang);
    QCOMPARE(ReverseFilter::calls, 1); // the filter runs once when stored
    QCOMPARE(f->key, crc64(QByteArray("zyx!")));
    QCOMPARE(cache.itemRawData(f), QByteArray("xyz")); // encoded payloads are not compressed

    QStreamCacheItem* p = cache.addItem("plain", QStreamCacheFilterNone, nullptr);
    QCOMPARE(p->key, crc64(QByteArray("plain")));

    // A given key is kept even when it is not the payload's checksum.
    QStreamCacheItem* k = cache.addItem("plain", QStreamCacheFilterPCX, nullptr, 7);
    QCOMPARE(k->key, quint64(7));
    QCOMPARE(ReverseFilter::calls, 1);

    // A filter nobody registered decodes to nothing instead of crashing.
    QStreamCacheItem* u = cache.addItem("abc", QStreamCacheFilterLZ5, nullptr);
    QCOMPARE(u->key, crc64(QByteArray()));
    QVERIFY(cache.itemData(u).isEmpty());
}

void TestCache::isEqualComparesContent()
{
    QStreamCache cache(QStreamCacheMemory, "equal", false, -1);

    // Equal given keys, same filter, identical stored bytes: no decoding.
    QStreamCacheItem* a = cache.addItem("same", QStreamCacheFilterPCX, nullptr, 99);
    QStreamCacheItem* b = cache.addItem("same", QStreamCacheFilterPCX, nullptr, 99);
    QVERIFY(cache.isEqual(a, b));
    QCOMPARE(ReverseFilter::calls, 0);

    // Equal given keys but different bytes: not equal.
    QStreamCacheItem* c = cache.addItem("other", QStreamCacheFilterPCX, nullptr, 99);
    QVERIFY(!cache.isEqual(a, c));

    // Different keys: not equal without looking at the bytes.
    QStreamCacheItem* d = cache.addItem("same", QStreamCacheFilterPCX, nullptr, 98);
    QVERIFY(!cache.isEqual(a, d));

    // The same decoded payload stored raw and encoded, with the same key.
    const QByteArray decoded("emas");
    QStreamCacheItem* raw = cache.addItem(decoded, QStreamCacheFilterNone, nullptr);
    QStreamCacheItem* enc = cache.addItem("same", QStreamCacheFilterPCX, nullptr);
    QCOMPARE(raw->key, enc->key);
    QVERIFY(cache.isEqual(raw, enc));

    // Keys not known yet are computed from the decoded payload and kept.
    raw->key = 0;
    enc->key = 0;
    QVERIFY(cache.isEqual(enc, raw));
    QCOMPARE(raw->key, crc64(decoded));
    QCOMPARE(enc->key, crc64(decoded));

    // Two empty payloads with the same filter are equal (equal stored bytes);
    // an empty decoded payload never equals through decoding.
    QStreamCacheItem* e1 = cache.addItem(QByteArray(), QStreamCacheFilterNone, nullptr);
    QStreamCacheItem* e2 = cache.addItem(QByteArray(), QStreamCacheFilterNone, nullptr);
    QVERIFY(cache.isEqual(e1, e2));
    QStreamCacheItem* u1 = cache.addItem("x", QStreamCacheFilterLZ5, nullptr);
    QStreamCacheItem* u2 = cache.addItem(QByteArray(), QStreamCacheFilterNone, nullptr);
    QCOMPARE(u1->key, u2->key);
    QVERIFY(!cache.isEqual(u1, u2));
}

void TestCache::findMatchesDecodedPayload()
{
    QStreamCache cache(QStreamCacheFile, "find", true, -1);
    QStreamCacheItem* empty = cache.addItem(QByteArray(), QStreamCacheFilterNone, nullptr);
    QStreamCacheItem* a = cache.addItem(payload(64, 1), QStreamCacheFilterNone, nullptr);
    QStreamCacheItem* enc = cache.addItem(reversed(payload(64, 2)), QStreamCacheFilterPCX, nullptr);
    QStreamCacheItem* a2 = cache.addItem(payload(64, 1), QStreamCacheFilterNone, nullptr);
    // A given key that collides with a payload's checksum: the bytes decide.
    QStreamCacheItem* fake
        = cache.addItem(payload(64, 3), QStreamCacheFilterNone, nullptr, crc64(payload(64, 4)));

    QVERIFY(!cache.find(QByteArray()));
    QVERIFY(empty);
    QCOMPARE(cache.find(payload(64, 1)), a);
    QCOMPARE(cache.find(payload(64, 1), a), a2);
    QCOMPARE(cache.find(payload(64, 2)), enc);
    QVERIFY(!cache.find(payload(64, 4)));
    QVERIFY(fake);
    QVERIFY(!cache.find(payload(64, 5)));

    // Items whose key is not known yet get it on the way.
    a->key = 0;
    QCOMPARE(cache.find(payload(64, 1)), a);
    QCOMPARE(a->key, crc64(payload(64, 1)));
}

// find() looks only at the items listed under the payload's key; the list
// follows every store, replacement, deletion and emptying, and of several
// items holding the same bytes the first added still wins.
void TestCache::findFollowsReplacementsAndDeletions()
{
    QStreamCache cache(QStreamCacheFile, "find", false, -1);
    QStreamCache other(QStreamCacheMemory, "other", false, -1);
    QList<QStreamCacheItem*> items;
    for (int i = 0; i < 6; ++i)
        items << cache.addItem(payload(40, i % 3), QStreamCacheFilterNone, nullptr);
    QCOMPARE(cache.find(payload(40, 1)), items[1]);
    QCOMPARE(cache.find(payload(40, 1), items[1]), items[4]);

    // The first one now holds other bytes, then the second holds them too.
    cache.setItemData(items[1], payload(40, 7), QStreamCacheFilterNone, nullptr);
    QCOMPARE(cache.find(payload(40, 1)), items[4]);
    QCOMPARE(cache.find(payload(40, 7)), items[1]);
    cache.setItemData(items[4], payload(40, 7), QStreamCacheFilterNone, nullptr);
    QVERIFY(!cache.find(payload(40, 1)));
    QCOMPARE(cache.find(payload(40, 7)), items[1]);
    QCOMPARE(cache.find(payload(40, 7), items[1]), items[4]);

    // A deleted item is not found, here or once reused by another cache.
    cache.deleteItem(items[1]);
    QCOMPARE(cache.find(payload(40, 7)), items[4]);
    QStreamCacheItem* reused = other.addItem(payload(40, 7), QStreamCacheFilterNone, nullptr);
    QCOMPARE(reused, items[1]);
    QCOMPARE(cache.find(payload(40, 7)), items[4]);
    QCOMPARE(other.find(payload(40, 7)), reused);
    // An item added after a deletion comes after the older ones.
    QStreamCacheItem* late = cache.addItem(payload(40, 0), QStreamCacheFilterNone, nullptr);
    QCOMPARE(cache.find(payload(40, 0)), items[0]);
    cache.deleteItem(items[0]);
    QCOMPARE(cache.find(payload(40, 0)), items[3]);
    cache.deleteItem(items[3]);
    QCOMPARE(cache.find(payload(40, 0)), late);

    cache.clear();
    QVERIFY(!cache.find(payload(40, 0)));
    QVERIFY(!cache.find(payload(40, 2)));
    QStreamCacheItem* fresh = cache.addItem(payload(40, 2), QStreamCacheFilterNone, nullptr);
    QCOMPARE(cache.find(payload(40, 2)), fresh);
}

void TestCache::deletedItemIsReused()
{
    QStreamCache first(QStreamCacheMemory, "one", false, -1);
    QStreamCache second(QStreamCacheFile, "two", true, -1);
    QStreamCacheItem* a = first.addItem("first", QStreamCacheFilterNone, nullptr);
    first.deleteItem(a);
    QVERIFY(a->data.isEmpty()); // the next user sees none of the old bytes
    QVERIFY(first.items.isEmpty());
    QCOMPARE(cacheAlloc().freeObjects.last(), a);

    QStreamCacheItem* b = second.addItem("second", QStreamCacheFilterNone, nullptr);
    QCOMPARE(b, a);
    QCOMPARE(second.itemData(b), QByteArray("second"));
    QCOMPARE(b->offset, quint64(0));

    // flush() frees the items nobody uses; those in use stay.
    second.deleteItem(b);
    QStreamCacheItem* kept = first.addItem("kept", QStreamCacheFilterNone, nullptr);
    QStreamCache::flush();
    QVERIFY(cacheAlloc().freeObjects.isEmpty());
    QVERIFY(cacheAlloc().objects.contains(kept));
    QCOMPARE(first.itemData(kept), QByteArray("kept"));
}

void TestCache::clearEmptiesCacheAndFile()
{
    QStreamCache cache(QStreamCacheFile, "clear", false, -1);
    QList<QStreamCacheItem*> items;
    for (int i = 0; i < 3; ++i)
        items << cache.addItem(payload(100, i), QStreamCacheFilterNone, nullptr);
    const qsizetype freeBefore = cacheAlloc().freeObjects.size();
    cache.clear();
    QVERIFY(cache.items.isEmpty());
    QCOMPARE(cache.file.size(), qint64(0));
    QCOMPARE(cacheAlloc().freeObjects.mid(freeBefore), items);

    // The cache works on after a clear, from the start of the file.
    QStreamCacheItem* again = cache.addItem(payload(10, 9), QStreamCacheFilterNone, nullptr);
    QCOMPARE(again->offset, quint64(0));
    QCOMPARE(cache.itemData(again), payload(10, 9));
}

void TestCache::temporaryFileLivesWithCache()
{
    const QDir dir(QDir::tempPath());
    const auto cacheFiles = [&] { return dir.entryList({ "mugensnd*" }, QDir::Files); };
    QString path;
    {
        QStreamCache memory(QStreamCacheMemory, "mugensnd", true, -1);
        memory.addItem("bytes", QStreamCacheFilterNone, nullptr);
        QVERIFY(cacheFiles().isEmpty()); // memory mode never opens its file

        QStreamCache cache(QStreamCacheFile, "mugensnd", true, -1);
        path = cache.fileName();
        QCOMPARE(QFileInfo(path).absolutePath(), QDir::tempPath());
        QVERIFY(QFileInfo(path).fileName().startsWith("mugensnd"));
        QVERIFY(QFileInfo::exists(path)); // opened at construction
        QCOMPARE(cacheFiles().size(), 1);
        cache.addItem("bytes", QStreamCacheFilterNone, nullptr);
    }
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(cacheFiles().isEmpty());
}

void TestCache::nullAndForeignItemsAreHarmless()
{
    QStreamCache cache(QStreamCacheFile, "null", false, -1);
    QStreamCache other(QStreamCacheFile, "other", false, -1);
    QVERIFY(cache.itemData(nullptr).isEmpty());
    QVERIFY(cache.itemRawData(nullptr).isEmpty());
    QCOMPARE(cache.itemFilter(nullptr), QStreamCacheFilterNone);
    QVERIFY(!cache.isEqual(nullptr, nullptr));
    cache.deleteItem(nullptr);
    cache.setItemData(nullptr, "x", QStreamCacheFilterNone, nullptr);

    // Deleting an item of another cache must not cut bytes out of this one.
    QStreamCacheItem* mine = cache.addItem(payload(50, 1), QStreamCacheFilterNone, nullptr);
    QStreamCacheItem* theirs = other.addItem(payload(50, 2), QStreamCacheFilterNone, nullptr);
    cache.deleteItem(theirs);
    QCOMPARE(cache.items, QList<QStreamCacheItem*>({ mine }));
    QCOMPARE(other.itemData(theirs), payload(50, 2));
    QCOMPARE(cache.file.size(), qint64(50));
}

// At shutdown the items are freed while the caches that live until exit (the
// undo caches) still exist; they are destroyed after, and may even be used.
void TestCache::releaseLeavesLiveCachesDestroyable()
{
    auto* memory = new QStreamCache(QStreamCacheMemory, "live", true, -1);
    auto* file = new QStreamCache(QStreamCacheFile, "live", false, -1);
    static char tail = '!';
    memory->addItem(payload(30, 1), QStreamCacheFilterNone, nullptr);
    memory->addItem(payload(20, 2), QStreamCacheFilterPCX, &tail);
    file->addItem(payload(40, 3), QStreamCacheFilterNone, nullptr);
    file->deleteItem(file->addItem(payload(10, 4), QStreamCacheFilterNone, nullptr));

    QStreamCache::release();
    QVERIFY(cacheAlloc().objects.isEmpty());
    QVERIFY(cacheAlloc().freeObjects.isEmpty());
    QVERIFY(memory->items.isEmpty());
    QVERIFY(file->items.isEmpty());
    QCOMPARE(file->file.size(), qint64(0));

    QStreamCacheItem* again = file->addItem(payload(10, 5), QStreamCacheFilterNone, nullptr);
    QCOMPARE(again->offset, quint64(0));
    QCOMPARE(file->itemData(again), payload(10, 5));

    delete memory;
    delete file;
    QCOMPARE(cacheAlloc().freeObjects, QList<QStreamCacheItem*>({ again }));
    QStreamCache::registerFilter(QStreamCacheFilterPCX, new ReverseFilter);
}

// A compressing memory cache stores the payload as given and compresses it on
// the thread pool; reads serve either form, the raw bytes are the compressed
// ones.
void TestCache::memoryCacheCompressesAfterTheStore()
{
    QStreamCache cache(QStreamCacheMemory, "later", true, -1);
    QList<QStreamCacheItem*> items;
    for (int i = 0; i < 200; ++i)
        items << cache.addItem(QByteArray(4000, char(i)) + payload(500, i), QStreamCacheFilterNone,
            nullptr);
    for (int i = 0; i < 200; ++i) {
        const QByteArray d = QByteArray(4000, char(i)) + payload(500, i);
        QCOMPARE(cache.itemData(items[i]), d);
        QCOMPARE(items[i]->key, crc64(d));
        QCOMPARE(items[i]->dataSize, quint32(d.size()));
    }
    // Asking for the stored bytes waits for them.
    QCOMPARE(cache.itemRawData(items[7]), qCompress(QByteArray(4000, char(7)) + payload(500, 7)));
    cache.settle();
    QCOMPARE(cache.pendingCount(), 0);
    for (int i = 0; i < 200; ++i) {
        const QByteArray d = QByteArray(4000, char(i)) + payload(500, i);
        QVERIFY(items[i]->packed);
        QCOMPARE(items[i]->data, qCompress(d));
        QCOMPARE(items[i]->size, quint32(items[i]->data.size()));
        QCOMPARE(cache.itemData(items[i]), d);
    }
    // Identical payloads are still found, compressed or not.
    QStreamCacheItem* twin = cache.addItem(
        QByteArray(4000, char(3)) + payload(500, 3), QStreamCacheFilterNone, nullptr);
    QVERIFY(cache.isEqual(twin, items[3]));
    QCOMPARE(cache.find(QByteArray(4000, char(5)) + payload(500, 5)), items[5]);
}

void TestCache::itemsChangedBeforeTheirCompression_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("replaced") << 0;
    QTest::newRow("deleted") << 1;
    QTest::newRow("cache emptied") << 2;
    QTest::newRow("cache destroyed") << 3;
    QTest::newRow("items released") << 4;
}

// Compressed bytes that come back for a payload no longer stored are dropped;
// none lands on an item that holds something else by then.
void TestCache::itemsChangedBeforeTheirCompression()
{
    QFETCH(int, change);
    auto cache = std::make_unique<QStreamCache>(QStreamCacheMemory, "changed", true, -1);
    QList<QStreamCacheItem*> items;
    for (int i = 0; i < 50; ++i)
        items << cache->addItem(payload(20000, i), QStreamCacheFilterNone, nullptr);
    switch (change) {
    case 0:
        for (int i = 0; i < 50; ++i)
            cache->setItemData(items[i], payload(300, 100 + i), QStreamCacheFilterNone, nullptr);
        cache->settle();
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(cache->itemData(items[i]), payload(300, 100 + i));
            QCOMPARE(items[i]->dataSize, 300u);
        }
        break;
    case 1: {
        for (int i = 0; i < 49; ++i)
            cache->deleteItem(items[i]);
        // The pool hands the deleted items out again at once.
        QList<QStreamCacheItem*> again;
        for (int i = 0; i < 49; ++i)
            again << cache->addItem(payload(100, 200 + i), QStreamCacheFilterNone, nullptr);
        cache->settle();
        for (int i = 0; i < 49; ++i)
            QCOMPARE(cache->itemData(again[i]), payload(100, 200 + i));
        QCOMPARE(cache->itemData(items[49]), payload(20000, 49));
        break;
    }
    case 2:
        cache->clear();
        cache->settle();
        QCOMPARE(cache->count(), 0);
        QCOMPARE(cache->pendingCount(), 0);
        break;
    case 3:
        cache.reset();
        QThreadPool::globalInstance()->waitForDone();
        break;
    case 4:
        QStreamCache::release();
        QStreamCache::registerFilter(QStreamCacheFilterPCX, new ReverseFilter);
        QCOMPARE(cache->pendingCount(), 0);
        cache->settle();
        QVERIFY(cache->addItem(payload(10, 1), QStreamCacheFilterNone, nullptr));
        break;
    }
}

// In the application's thread the compressed bytes are taken as soon as the
// event loop runs, without waiting for the next use of the cache.
void TestCache::eventLoopTakesTheCompressedBytes()
{
    QStreamCache cache(QStreamCacheMemory, "loop", true, -1);
    QStreamCacheItem* item = cache.addItem(payload(50000, 9), QStreamCacheFilterNone, nullptr);
    TQ_TRY_VERIFY(item->packed);
    QCOMPARE(cache.pendingCount(), 0);
    QVERIFY(item->size < item->dataSize);
}

// A file being read holds the compression back until its last payload is in.
void TestCache::heldCompressionStartsAtTheRelease()
{
    QStreamCache cache(QStreamCacheMemory, "held", true, -1);
    cache.holdCompression();
    cache.holdCompression();
    QList<QStreamCacheItem*> items;
    for (int i = 0; i < 20; ++i)
        items << cache.addItem(payload(5000, i), QStreamCacheFilterNone, nullptr);
    cache.releaseCompression();
    // Whatever that release started has run its course.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(tq::hangMs));
    QCOMPARE(cache.pendingCount(), 20);
    QCOMPARE(cache.itemData(items[3]), payload(5000, 3));
    cache.releaseCompression();
    TQ_TRY_COMPARE(cache.pendingCount(), 0);
    for (int i = 0; i < 20; ++i) {
        QVERIFY(items[i]->packed);
        QCOMPARE(cache.itemData(items[i]), payload(5000, i));
    }
}

// Once a cache exists, a block of a large payload's size comes from the heap
// and stays with the process when freed, whatever was freed before: the next
// payload reuses it instead of faulting fresh pages in.
void TestCache::heapKeepsFreedBlocksOnceACacheExists()
{
#if !defined(__GLIBC__)
    QSKIP("the heap thresholds belong to the GNU C library");
#elif defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer has its own allocator");
#else
    QStreamCache cache(QStreamCacheMemory, "heap", true, -1);
    constexpr size_t Size = 16 * 1024 * 1024;
    const size_t mapped = mallinfo2().hblks;
    void* block = std::malloc(Size);
    QVERIFY(block);
    std::memset(block, 1, Size);
    QCOMPARE(mallinfo2().hblks, mapped); // not a mapping of its own
    std::free(block);
    // The freed block lies at the top of the heap and is not handed back.
    QVERIFY(mallinfo2().keepcost >= Size);
#endif
}

QTEST_GUILESS_MAIN(TestCache)
#include "tst_cache.moc"
