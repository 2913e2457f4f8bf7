/*
 * Times how long QProject takes to open and close one generated character under several cache
 * setups. The character is written to a temporary directory once, before the first case, and every
 * case then opens the same definition file. Each case keeps its fastest open of three runs, and
 * those with compression on must also stay within a limit.
 */
#include "bigchar.h"
#include "projfixture.h"

#include "foundation/txtutils.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/startup.h"
#include "text/syntaxeditor.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace projfixture;
using namespace bigchar;

// Opening a large character: an SFF v1 of 3,000 sprites (about 30 MB), a
// 1 MB AIR, a 20 MB SND and 1 MB of CNS. Run in a Release build; it prints
// the time of each run.
class BenchProject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { releaseDocuments(); }
    void open_data();
    void open();

private:
    QTemporaryDir dir;
    // Filled by initTestCase and read by open(); if it is empty, initTestCase fails and QtTest
    // skips the timed cases.
    QString def;
};

void BenchProject::initTestCase()
{
    QVERIFY(dir.isValid());
    initCodecs();
    initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    const QString d = dir.path();
    def = writeBigCharacter(d);
    QVERIFY(!def.isEmpty());
    for (const char* f : { "big.sff", "big.air", "big.snd", "big.cns" })
        qInfo("%s: %.1f MB", f, double(QFileInfo(d + "/" + f).size()) / 1e6);
}

void BenchProject::open_data()
{
    QTest::addColumn<int>("cacheType");
    QTest::addColumn<bool>("compress");
    QTest::newRow("memory, compressed") << int(QStreamCacheMemory) << true;
    QTest::newRow("memory") << int(QStreamCacheMemory) << false;
    QTest::newRow("temporary file, compressed") << int(QStreamCacheFile) << true;
}

void BenchProject::open()
{
    QFETCH(int, cacheType);
    QFETCH(bool, compress);
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        // A new project for each run, made before the clock starts, so the figure covers the open
        // call alone.
        auto* proj = new QProject(QStreamCacheType(cacheType), compress);
        QElapsedTimer t;
        t.start();
        QVERIFY(proj->open(def, 0, false, false));
        // Read before the counts are checked, which keeps the checks out of the time.
        const qint64 ns = t.nsecsElapsed();
        QCOMPARE(proj->sprites()->count(), 3000);
        QCOMPARE(proj->sounds()->count(), 800u);
        QCOMPARE(proj->animations()->count(), 2200u);
        QCOMPARE(proj->statesCount(), 1);
        t.restart();
        delete proj;
        qInfo("run %d: open %.0f ms, close %.0f ms", run + 1, double(ns) / 1e6,
            double(t.nsecsElapsed()) / 1e6);
        // The -1 means no run yet: opens of 900, 850 and 870 ms leave 850 ms.
        best = best < 0 ? ns : qMin(best, ns);
    }
    qInfo("open (%s): %.0f ms (best of 3)", QTest::currentDataTag(), double(best) / 1e6);
    // The goal: six seconds with compression on.
    if (compress)
        QVERIFY2(best <= 6000000000LL, "opening took longer than 6 s");
}

QTEST_MAIN(BenchProject)
#include "bench_project.moc"
