// Start-up cost of the main window (the splash's second aside) under the
// shipped Classic preset, and what the controller adds to opening the
// sample character over the project's own open.

#include "app/intf.h"
#include "corpus.h"
#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "managers/presetman.h"
#include "mugen/proj.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "shell/mainwin.h"
#include "benchstats.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// An odd number of runs, so the sorted times have a middle sample.
constexpr int Runs = 7;

} // namespace

class BenchMainWin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir user;

private slots:
    void initTestCase()
    {
        QVERIFY(user.isValid());
        initCodecs();
    }
    // Runs before each test function, with cleanup() after it, so no test sees settings another
    // one changed. The preset is set here, before the test constructs its window.
    void init()
    {
        configMan = new QConfigManager;
        configMan->settings[QStringLiteral("preset")] = QStringLiteral("Classic");
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void startToWindowShown()
    {
        // The global points at this local object for the length of the test and is cleared once
        // the last window is gone, so it doesn't outlive what it points to.
        QPresetManager presets(QStringLiteral(TQ_SOURCE_DIR "/data"));
        presets.update();
        presetMan = &presets;
        std::vector<qint64> times;
        QElapsedTimer timer;
        for (int i = 0; i < Runs; ++i) {
            // The clock covers the constructor, show(), the wait for exposure and the events still
            // pending after that. The sample is taken inside the block, so the window's
            // destruction is not counted.
            timer.start();
            {
                MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                QCoreApplication::processEvents();
                times.push_back(timer.nsecsElapsed());
            }
        }
        presetMan = nullptr;
        qInfo().noquote() << "main window built and shown:" << minMedianMax(times);
    }

    void openingThroughTheController()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        const QString def = corpusPath(QStringLiteral("mugen11a/chars/kfm/kfm.def"));
        PromptRecorder prompts;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        std::vector<qint64> plain;
        std::vector<qint64> controller;
        QElapsedTimer timer;
        for (int i = 0; i < Runs; ++i) {
            timer.start();
            {
                QProject project(QStreamCacheMemory, true);
                QVERIFY(project.open(def, 0, false, false));
            }
            // Read after the block closes, so this figure includes destroying the project as well
            // as opening it.
            plain.push_back(timer.nsecsElapsed());

            timer.start();
            intf->openProject(def);
            controller.push_back(timer.nsecsElapsed());
            // Still one project: the character took the place of the empty one instead of adding a
            // tab. Each round relies on starting from that single empty project.
            QCOMPARE(intf->projectCount(), 1);
            // Back to the empty start: a new project, then the opened one goes.
            intf->newProject(false);
            // Index 0 is the opened character, since the new project was added behind it. Adding
            // before closing keeps the count from reaching zero between rounds.
            intf->projTabsClosed(0);
        }
        qInfo().noquote() << "QProject::open:" << minMedianMax(plain);
        qInfo().noquote() << "through the controller:" << minMedianMax(controller);
    }
};

QTEST_MAIN(BenchMainWin)
#include "bench_mainwin.moc"
