#include "benchstats.h"
#include "corpus.h"
#include "mugen/snd.h"
#include "sndfixtures.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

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
    void corpusCompressionCost();
    void corpusLoadInFreshProcesses();
    void save();
    void checkErrorsScales();
    void checkOneNumberForAll();

private:
    QTemporaryDir dir;
    QString path;
};

void BenchSnd::initTestCase()
{
    QVERIFY(dir.isValid());
    // A process started to time one first load makes nothing beforehand.
    if (isBenchChild())
        return;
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

namespace {

QStringList corpusSounds()
{
    return corpusFiles(QString(), { QStringLiteral("*.snd") });
}

// Loads every file into its own archive, as a project each; with `settle`,
// waits until every payload is compressed as well. Returns the wall time in
// ms; `cpu` receives the CPU time of every thread over the same span.
double loadAll(const QStringList& files, bool compress, bool settle, double* cpu)
{
    std::vector<std::unique_ptr<QSounds>> archives;
    const double cpuStart = processCpuMs();
    QElapsedTimer t;
    t.start();
    for (const QString& file : files) {
        archives.push_back(std::make_unique<QSounds>(nullptr, QStreamCacheMemory, compress, -1));
        if (!archives.back()->fromFile(file))
            return -1;
    }
    if (settle) {
        for (const auto& a : archives)
            a->streamCache()->settle();
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (cpu)
        *cpu = processCpuMs() - cpuStart;
    return ms;
}

qint64 totalSize(const QStringList& files)
{
    qint64 bytes = 0;
    for (const QString& file : files)
        bytes += QFileInfo(file).size();
    return bytes;
}

} // namespace

// What the compressing memory cache (the default) costs in CPU on top of an
// uncompressed load of the same real files, counting every payload's
// compression on the thread pool to its end. The compression runs off the
// user's way, so the figure is reported, with no bound.
void BenchSnd::corpusCompressionCost()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.snd");
    const QStringList files = corpusSounds();
    double plainCpu = -1;
    double packedCpu = -1;
    double plainMs = -1;
    double packedMs = -1;
    for (int run = 0; run < 7; ++run) {
        double cpu = 0;
        const double plain = loadAll(files, false, false, &cpu);
        QVERIFY(plain >= 0);
        plainCpu = plainCpu < 0 ? cpu : qMin(plainCpu, cpu);
        plainMs = plainMs < 0 ? plain : qMin(plainMs, plain);
        const double packed = loadAll(files, true, true, &cpu);
        QVERIFY(packed >= 0);
        packedCpu = packedCpu < 0 ? cpu : qMin(packedCpu, cpu);
        packedMs = packedMs < 0 ? packed : qMin(packedMs, packed);
    }
    const double extra = packedCpu - plainCpu;
    qInfo("%d sample SND files (%.2f MB): uncompressed load %.1f ms wall, %.1f ms CPU; compressed "
          "to the last payload %.1f ms wall, %.1f ms CPU; the compression's extra CPU %.1f ms = "
          "%.2fx the uncompressed load (best of 7)",
        int(files.size()), double(totalSize(files)) / 1e6, plainMs, plainCpu, packedMs, packedCpu,
        extra, extra / plainCpu);
}

// Loads of the real files in fresh processes, the way a user opens them:
// how far apart the processes' times lie.
void BenchSnd::corpusLoadInFreshProcesses()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.snd");
    const QStringList files = corpusSounds();
    if (isBenchChild()) {
        // The first load, then the median of five more, each compressed to
        // its last payload.
        const double first = loadAll(files, true, false, nullptr);
        QVERIFY(first >= 0);
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> faults;
        for (int run = 0; run < 5; ++run) {
            double c = 0;
            const double f = minorFaults();
            wall.push_back(loadAll(files, true, true, &c));
            QVERIFY(wall.back() >= 0);
            faults.push_back(minorFaults() - f);
            cpu.push_back(c);
        }
        reportToParent({ first, medianOf(wall), medianOf(cpu), medianOf(faults) });
        return;
    }
    constexpr int Processes = 10;
    const auto all = runChildren(QTest::currentTestFunction(), Processes);
    QCOMPARE(int(all.size()), Processes);
    qInfo("%d sample SND files (%.2f MB), compressed memory cache, in %d fresh processes: first "
          "load %s ms; loads compressed to the last payload (median of 5 in each process) %s ms "
          "wall, %s ms CPU, %s page faults",
        int(files.size()), double(totalSize(files)) / 1e6, Processes, qPrintable(spread(all, 0)),
        qPrintable(spread(all, 1)), qPrintable(spread(all, 2)), qPrintable(spread(all, 3, 0)));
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

// The checks run after every change of an archive, so their time must grow
// with the number of sounds, not with its square: the time per sound of
// 20,000 sounds stays within four times that of 2,500 (a check comparing
// every pair of sounds takes eight times).
void BenchSnd::checkErrorsScales()
{
    const int sizes[] = { 2500, 5000, 10000, 20000 };
    const QByteArray bytes = wav(1, 8000, 8, 4);
    QList<double> perSound;
    for (int n : sizes) {
        QList<Sound> sounds;
        sounds.reserve(n);
        for (int i = 0; i < n; ++i)
            sounds.append({ i / 100, i % 100, bytes });
        const QString file = dir.filePath(QStringLiteral("keys%1.snd").arg(n));
        QVERIFY(writeFile(file, snd(sounds)));
        QSounds s(nullptr, QStreamCacheMemory, false, -1);
        QVERIFY(s.fromFile(file));
        QCOMPARE(s.count(), uint(n));
        qint64 best = -1;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            s.checkErrors();
            const qint64 ns = t.nsecsElapsed();
            best = best < 0 ? ns : qMin(best, ns);
        }
        QCOMPARE(s.messages()->size(), 0);
        perSound.append(double(best) / n);
        qInfo("checkErrors of %d sounds, every number once: %.3f ms, %.1f ns a sound (best of 5)",
            n, double(best) / 1e6, perSound.last());
    }
    QVERIFY2(perSound.last() <= 4 * perSound.first(),
        "the checks' time per sound grows with the number of sounds");
}

// An archive whose sounds all share one number (a bank imported under one
// number) costs the same per sound at 1,000, 2,000 and 4,000 sounds: one
// warning per later user, not one per pair of users.
void BenchSnd::checkOneNumberForAll()
{
    const QByteArray bytes = wav(1, 8000, 8, 4);
    double firstPerSound = 0;
    for (const int n : { 1000, 2000, 4000 }) {
        QSounds s(nullptr, QStreamCacheMemory, false, -1);
        s.beginChange();
        for (int i = 0; i < n; ++i) {
            s.add();
            s.setInfo(s.count() - 1, { 4, 2 });
            s.setSampleData(s.count() - 1, bytes);
        }
        s.endChange();
        const std::vector<qint64> ns = timeRuns(5, [&s] { s.checkErrors(); });
        const double perSound = double(*std::min_element(ns.begin(), ns.end())) / 1e3 / n;
        if (firstPerSound == 0)
            firstPerSound = perSound;
        qInfo("checkErrors of %d sounds numbered (4,2): %s, %.2f us per sound (%.1fx the "
              "1,000-sound figure), %d messages",
            n, qPrintable(minMedianMax(ns, 2)), perSound, perSound / firstPerSound,
            s.messages()->size());
    }
}

QTEST_MAIN(BenchSnd)
#include "bench_snd.moc"
