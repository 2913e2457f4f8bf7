// The engine test run: what the editor spends while the engine runs (the
// wait must sleep in the event loop, not poll), and the time to copy the
// generated large character into the engine's folders and remove it again.
// The engine is a fake `wine` first in PATH. Run in a Release build.

#include "../mugen/bigchar.h"
#include "../mugen/projfixture.h"
#include "foundation/txtutils.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "shellfixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

namespace {

// User and system time of this process (not of its children), in ms.
double cpuMs()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

} // namespace

class BenchRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    QByteArray oldPath;
    QString exe;

    void setEngine(const QString& params)
    {
        configMan->mugenModel.clear();
        configMan->mugenModel.add(QStringLiteral("M"), exe, params, QString());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
        const QString bin = tmp.path() + QStringLiteral("/bin");
        QVERIFY(projfixture::write(bin + "/wine", "#!/bin/sh\nsleep \"${TQ_FAKE_SLEEP:-0}\"\n"));
        QFile(bin + "/wine").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath = qgetenv("PATH");
        qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
        exe = tmp.path() + QStringLiteral("/engine/mugen.exe");
        QVERIFY(projfixture::write(exe, "MZ"));
        configMan = new QConfigManager;
        configMan->loadDefaults();
    }
    void cleanupTestCase()
    {
        qputenv("PATH", oldPath);
        delete configMan;
        configMan = nullptr;
        releaseDocuments();
    }

    // The editor's share of one core while the engine sleeps 2 s; the
    // goal is at most 5 %.
    void idleWhileTheEngineRuns()
    {
        PromptRecorder prompts;
        Shell shell;
        shell.controller->run();
        shell.controller->openProject(projfixture::writeCharacter(tmp.path() + "/small"));
        setEngine(QStringLiteral("%0"));
        qputenv("TQ_FAKE_SLEEP", "2");
        double worst = 0;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer wall;
            wall.start();
            const double before = cpuMs();
            shell.controller->fileRunMugen();
            const double cpu = cpuMs() - before;
            const double share = 100.0 * cpu / double(wall.elapsed());
            qInfo("run %d: %.0f ms wall, %.1f ms CPU, %.2f %%", run + 1, double(wall.elapsed()),
                cpu, share);
            worst = qMax(worst, share);
        }
        qunsetenv("TQ_FAKE_SLEEP");
        qInfo("CPU while the engine runs: %.2f %% at worst", worst);
        QVERIFY2(worst <= 5.0, "the editor used more than 5 % of a core while waiting");
    }

    // Copy, run (the engine ends at once) and removal of the large
    // character; the goal for the whole run is at most 3 s.
    void largeCharacter()
    {
        PromptRecorder prompts;
        const QString def = bigchar::writeBigCharacter(tmp.path() + "/big");
        QVERIFY(!def.isEmpty());
        Shell shell;
        shell.controller->run();
        shell.controller->openProject(def);
        setEngine(QStringLiteral("%0"));
        qint64 best = -1;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            shell.controller->fileRunMugen();
            const qint64 ms = t.elapsed();
            qInfo("run %d: %lld ms", run + 1, ms);
            best = best < 0 ? ms : qMin(best, ms);
        }
        QVERIFY(!QFileInfo::exists(tmp.path() + "/engine/chars/tq3_0"));
        qInfo("large character run: %lld ms (best of 3)", best);
        QVERIFY2(best <= 3000, "the run of the large character took longer than 3 s");
    }
};

QTEST_MAIN(BenchRun)
#include "bench_run.moc"
#include "moc_shellfixture.cpp"
