#include "foundation/crc64.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <limits>

// Throughput of crc64 over a payload the size of a large sprite sheet; every
// sprite and sound payload passes through it on load.
class BenchCrc64 : public QObject
{
    Q_OBJECT
private slots:
    void throughput_data();
    void throughput();
};

void BenchCrc64::throughput_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("repeats");
    QTest::newRow("4 KiB") << 4 * 1024 << 50000;
    QTest::newRow("64 MiB") << 64 * 1024 * 1024 << 8;
}

void BenchCrc64::throughput()
{
    QFETCH(int, size);
    QFETCH(int, repeats);
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator rng(7);
    rng.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);

    // Best of five runs, each `repeats` passes over the payload.
    quint64 sink = 0;
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < repeats; ++i)
            sink ^= crc64(data);
        best = std::min(best, timer.nsecsElapsed());
    }
    const double bytes = double(size) * repeats;
    qInfo("crc64 over %s: %.2f GB/s", QTest::currentDataTag(), bytes / double(best));
    QTest::setBenchmarkResult(double(best) / 1e6 / repeats, QTest::WalltimeMilliseconds);
    QVERIFY(sink != 1); // keeps the work from being optimised away
}

QTEST_GUILESS_MAIN(BenchCrc64)
#include "bench_crc64.moc"
