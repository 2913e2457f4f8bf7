#include "foundation/crc64.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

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
    QTest::newRow("4 KiB") << 4 * 1024;
    QTest::newRow("64 MiB") << 64 * 1024 * 1024;
}

void BenchCrc64::throughput()
{
    QFETCH(int, size);
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator rng(7);
    rng.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);

    quint64 sink = 0;
    qint64 bytes = 0;
    QElapsedTimer timer;
    timer.start();
    QBENCHMARK
    {
        sink ^= crc64(data);
        bytes += size;
    }
    const qint64 ns = timer.nsecsElapsed();
    if (ns > 0)
        qInfo("crc64 %s: %.2f GB/s", QTest::currentDataTag(), double(bytes) / double(ns));
    QVERIFY(sink != 1); // keeps the work from being optimised away
}

QTEST_GUILESS_MAIN(BenchCrc64)
#include "bench_crc64.moc"
