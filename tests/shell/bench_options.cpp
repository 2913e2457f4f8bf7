// The options dialog in the real main window: the time from Tools > Options
// to the dialog waiting for the user, and of "Apply" (the controller's
// reconfiguration of every editor and workspace) with three characters open.

#include "app/intf.h"
#include "corpus.h"
#include "foundation/configman.h"
#include "foundation/iconman.h"
#include "foundation/txtutils.h"
#include "managers/colorman.h"
#include "managers/langman.h"
#include "managers/presetman.h"
#include "managers/styleman.h"
#include "promptrecorder.h"
#include "shell/mainwin.h"
#include "text/syncolors.h"
#include "benchstats.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr int Runs = 7;

const QString data = QStringLiteral(TQ_SOURCE_DIR "/data");

} // namespace

class BenchOptions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir user;

private slots:
    // These globals are set up once and shared by the whole run. The window is local to the test
    // function, so it is destroyed before cleanupTestCase() deletes them.
    void initTestCase()
    {
        QVERIFY(user.isValid());
        initCodecs();
        presetMan = new QPresetManager(data);
        iconMan = new QIconManager(data + QStringLiteral("/iconsets"));
        styleMan = new QStylesheetManager(data + QStringLiteral("/styles"));
        langMan = new QLanguageManager(qobject_cast<QApplication*>(qApp), data + QStringLiteral("/languages"));
        colorMan = new QColorsetManager(data + QStringLiteral("/colorsets"));
        synColors = new QSyntaxColors;
        configMan = new QConfigManager;
    }
    void cleanupTestCase()
    {
        delete presetMan;
        delete configMan;
        delete synColors;
        delete colorMan;
        delete styleMan;
        delete iconMan;
        delete langMan;
    }

    void openAndApplyWithThreeProjects()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        PromptRecorder prompts;
        MainWindow window(nullptr, data, user.path());
        // Two characters give three projects, because kfm.def is opened twice.
        for (const char* def : {"mugen11a/chars/kfm/kfm.def", "mugen11a/chars/kfm720/kfm720.def",
                 "mugen11a/chars/kfm/kfm.def"})
            intf->openProject(corpusPath(QString::fromLatin1(def)));
        QVERIFY(intf->projectCount() >= 3);
        std::vector<qint64> opening;
        std::vector<qint64> applying;
        QElapsedTimer timer;
        for (int i = 0; i < Runs; ++i) {
            // Queued before the dialog exists, because toolsOptions() blocks in the dialog's modal
            // loop and the callback can only run from inside it. Capturing by reference is sound
            // for the same reason: the locals are still alive while that call waits.
            QTimer::singleShot(0, [&] {
                opening.push_back(timer.nsecsElapsed());
                auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                // A round without a dialog leaves an opening time but no applying time.
                if (!d)
                    return;
                auto* apply = d->findChild<QPushButton*>(QStringLiteral("pushButton_2"));
                // A clock of its own, since `timer` is still counting from the menu call. click()
                // runs directly connected slots before it returns, so their work falls within the
                // sample.
                QElapsedTimer t;
                t.start();
                apply->click();
                applying.push_back(t.nsecsElapsed());
                // Ends the modal loop, which lets toolsOptions() return and the next round start.
                d->reject();
            });
            // Started after the callback is queued and right before the call, so the first
            // statement of the callback reads the time taken to reach the modal loop.
            timer.start();
            intf->toolsOptions();
        }
        // Shows that each round found its dialog: a single miss would leave 6 samples against 7
        // runs.
        QCOMPARE(int(applying.size()), Runs);
        qInfo().noquote() << "Tools > Options to the modal loop:" << minMedianMax(opening);
        qInfo().noquote() << "Apply with three projects:" << minMedianMax(applying);
    }
};

QTEST_MAIN(BenchOptions)
#include "bench_options.moc"
