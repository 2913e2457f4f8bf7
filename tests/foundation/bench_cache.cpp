#include "foundation/cache.h"

#include <QElapsedTimer>
#include <QTest>

// Deleting the first item of a file cache moves the whole rest of the
// temporary file down: the worst case of a sprite deletion in a large archive.
class BenchCache : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { QStreamCache::release(); }
    void deleteFirstOf1000In100MB();
};

void BenchCache::deleteFirstOf1000In100MB()
{
    constexpr int Items = 1000;
    constexpr int ItemSize = 100 * 1000; // 1000 items of 100 kB: 100 MB
    QStreamCache cache(QStreamCacheFile, "benchcache", false, -1);
    QByteArray data(ItemSize, Qt::Uninitialized);
    for (int i = 0; i < Items; ++i) {
        data[0] = char(i);
        data[1] = char(i >> 8);
        cache.addItem(data, QStreamCacheFilterNone, nullptr, quint64(i + 1));
    }
    QCOMPARE(cache.file.size(), qint64(Items) * ItemSize);

    // Each round deletes the first item and appends a new one at the end, so
    // every measured deletion meets a 100 MB file of 1000 items.
    constexpr int Rounds = 10;
    qint64 total = 0;
    for (int r = 0; r < Rounds; ++r) {
        QStreamCacheItem* first = cache.items.first();
        QElapsedTimer timer;
        timer.start();
        cache.deleteItem(first);
        total += timer.nsecsElapsed();
        cache.addItem(data, QStreamCacheFilterNone, nullptr, quint64(Items + r + 1));
    }
    QCOMPARE(cache.items.first()->offset, quint64(0));
    const double ms = double(total) / Rounds / 1e6;
    qInfo("deleteItem of the first of %d items in a %d MB file cache: %.1f ms", Items,
        Items * ItemSize / 1000000, ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_GUILESS_MAIN(BenchCache)
#include "bench_cache.moc"
