#include "mugen/snd.h"
#include "sndfixtures.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace sndfixture;

// Speed of reading and writing sound archives. Run in a Release build: each
// case prints its times.
class BenchSnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void load_data();
    void load();
    void compressedLoad();
    void save();

private:
    QTemporaryDir dir;
    QString path;
};

void BenchSnd::initTestCase()
{
    QVERIFY(dir.isValid());
    // 2,000 sounds of 25 KB: 16-bit mono at 22,050 Hz, about 0.57 s each,
    // with sample values that vary like a real recording rather than repeat.
    QList<Sound> sounds;
    quint32 x = 12345;
    for (int i = 0; i < 2000; ++i) {
        QByteArray w = wav(1, 22050, 16, 25000, QByteArray(), 1, i);
        char* p = w.data() + 44;
        for (int k = 0; k < 25000; k += 2) {
            x = x * 1103515245u + 12345u;
            const int v = int(8000 * std::sin(double(k) * 0.01 * (1 + i % 7))) + int((x >> 16) % 512);
            p[k] = char(v & 0xff);
            p[k + 1] = char((v >> 8) & 0xff);
        }
        sounds.append({ i / 10, i % 10, w });
    }
    path = dir.filePath("big.snd");
    QVERIFY(writeFile(path, snd(sounds)));
    qInfo("archive: %.1f MB", double(QFileInfo(path).size()) / 1e6);
}

void BenchSnd::cleanupTestCase()
{
    QStreamCache::release();
}

void BenchSnd::load_data()
{
    QTest::addColumn<int>("cacheType");
    QTest::addColumn<bool>("compress");
    QTest::newRow("memory") << int(QStreamCacheMemory) << false;
    QTest::newRow("memory, compressed") << int(QStreamCacheMemory) << true;
    QTest::newRow("temporary file") << int(QStreamCacheFile) << false;
}

void BenchSnd::load()
{
    QFETCH(int, cacheType);
    QFETCH(bool, compress);
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        QSounds s(nullptr, QStreamCacheType(cacheType), compress, -1);
        QElapsedTimer t;
        t.start();
        QVERIFY(s.fromFile(path));
        const qint64 ns = t.nsecsElapsed();
        QCOMPARE(s.count(), 2000u);
        best = best < 0 ? ns : qMin(best, ns);
    }
    qInfo("load of 2000 sounds (%s): %.1f ms (best of 3)", QTest::currentDataTag(), double(best) / 1e6);
}

// With the cache compressing (the default), an archive opens in at most one
// and a half times what it takes without: the compression is not waited for.
void BenchSnd::compressedLoad()
{
    auto best = [this](bool compress, double* settleMs) {
        qint64 best = -1;
        qint64 settle = -1;
        for (int run = 0; run < 5; ++run) {
            QSounds s(nullptr, QStreamCacheMemory, compress, -1);
            QElapsedTimer t;
            t.start();
            if (!s.fromFile(path))
                return -1.0;
            const qint64 ns = t.nsecsElapsed();
            best = best < 0 ? ns : qMin(best, ns);
            // The next run starts with the thread pool idle.
            s.streamCache()->settle();
            const qint64 all = t.nsecsElapsed();
            settle = settle < 0 ? all : qMin(settle, all);
        }
        if (settleMs)
            *settleMs = double(settle) / 1e6;
        return double(best) / 1e6;
    };
    double settled = 0;
    const double plain = best(false, nullptr);
    const double packed = best(true, &settled);
    QVERIFY(plain > 0 && packed > 0);
    qInfo("load of 2000 sounds: %.1f ms uncompressed, %.1f ms compressed (%.2fx; every payload "
          "compressed %.1f ms after the start), best of 5",
        plain, packed, packed / plain, settled);
    QVERIFY2(packed <= 1.5 * plain, "a compressed load costs more than 1.5 uncompressed ones");
}

void BenchSnd::save()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(s.fromFile(path));
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        QVERIFY(s.toFile(dir.filePath("saved.snd"), true));
        const qint64 ns = t.nsecsElapsed();
        best = best < 0 ? ns : qMin(best, ns);
    }
    qInfo("save of 2000 sounds (memory cache): %.1f ms (best of 3)", double(best) / 1e6);
}

QTEST_MAIN(BenchSnd)
#include "bench_snd.moc"
