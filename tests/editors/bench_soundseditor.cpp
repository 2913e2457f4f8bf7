// What the sounds editor costs the user: one step through a large archive
// (the position, numbers and format text refreshed and painted), and adding
// many WAV files at once as one undo step, with the organizer showing the
// archive.

#include "app/intf.h"
#include "dialogrecorder.h"
#include "editors/intf_org.h"
#include "editors/intf_snd.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "managers/intfcontrol.h"
#include "mugen/proj.h"
#include "mugen/snd.h"

#include <QAction>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Times two user actions on a real sounds editor and prints the figures; the checks prove that the
// work was done but set no time limit. Each Editor joins a window, a docked organizer list, a
// controller and an empty project, and the slots then drive it through the controller's named
// actions. The global configuration is made before each slot and deleted after it, so an Editor is
// built and destroyed inside one slot.
constexpr int Runs = 5;

// 0.2 s of 22050 Hz 16-bit mono PCM.
QByteArray wav(int seed)
{
    // 22050 / 5 is 4410 samples, at 2 bytes each 8820 bytes. The size is even, so the data chunk
    // needs no pad byte.
    const int dataSize = 22050 / 5 * 2;
    QByteArray b;
    // RIFF numbers are little-endian, so bytes go out lowest first whatever the host's order:
    // 22050 (0x5622) becomes 22 56 00 00.
    auto u32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&b](quint32 v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    };
    b.append("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, so 8856 with the samples.
    u32(quint32(36 + dataSize));
    b.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    // Bytes per second, which must agree with the fields around it: 22050 samples of one channel
    // at 2 bytes each.
    u32(44100);
    u16(2);
    u16(16);
    b.append("data");
    u32(quint32(dataSize));
    // The seed shifts every byte, and the cast keeps the low 8 bits, so seeds 256 apart give equal
    // content. The 200 files all differ, while the 2000 sounds repeat after 256.
    for (int i = 0; i < dataSize; ++i)
        b.append(char(i * 7 + seed));
    return b;
}

// Takes a copy because it sorts. The list must not be empty; with five runs, index 2 is the true
// median, and an even count would give the upper of the two middle values.
QString summary(std::vector<double> ms, const char* unit = "ms")
{
    std::sort(ms.begin(), ms.end());
    // Each arg replaces every occurrence of the lowest marker left, so the last one puts the unit
    // in all three places.
    return QStringLiteral("min %1 %4, median %2 %4, max %3 %4")
        .arg(ms.front(), 0, 'f', 3)
        .arg(ms[ms.size() / 2], 0, 'f', 3)
        .arg(ms.back(), 0, 'f', 3)
        .arg(QLatin1String(unit));
}

struct Editor {
    Editor()
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        auto* dock = new QDockWidget(window.get());
        auto* list = new QListView(dock);
        dock->setWidget(list);
        controller = std::make_unique<QInterface>(window.get(), dock, list, dir.path());
        auto* work = new QAnimSpriteWorkspace(controller.get());
        controller->registerWorkspace(work);
        ed = new QSoundsEditor(controller.get());
        controller->registerEditor(ed);
        controller->registerExtraEditor(new QOrganizerEditor(controller.get()));
        project = std::make_unique<QProject>();
        controller->setProjectsForTest({ project.get() }, project.get());
        work->setProject(project.get());
        ed->setProject(project.get());
    }
    // The order matters: the controller lets go of the project, then is destroyed while the window
    // and dock it was given still exist. Left to the members' reverse order, the project would go
    // first, with the controller still holding it.
    ~Editor()
    {
        controller->setProjectsForTest({}, nullptr);
        controller.reset();
        window.reset();
    }
    QAction* action(const char* name) const
    {
        return controller->actionManager()->fromName(QLatin1String(name));
    }

    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<QInterface> controller;
    QSoundsEditor* ed = nullptr;
    std::unique_ptr<QProject> project;
};

} // namespace

class BenchSoundsEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initCodecs(); }
    void init()
    {
        configMan = new QConfigManager;
        configMan->settings[QStringLiteral("show_organizer")] = true;
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void steppingThrough2000Sounds()
    {
        constexpr int Count = 2000;
        Editor e;
        QSounds* sounds = e.project->sounds();
        for (int i = 0; i < Count; ++i) {
            sounds->add();
            sounds->setSampleData(uint(i), wav(i));
            // Ten sounds to a group, so no pair occurs twice: sound 1234 becomes group 123, number
            // 4.
            sounds->setInfo(uint(i), QSoundInfo { i / 10, i % 10 });
        }
        e.controller->switchEditor(QEditorSounds);
        // The controls placed on a shown panel, so that each step repaints.
        QWidget panel;
        int y = 0;
        for (const char* name : { "snd_sel", "snd_sel_lb", "snd_grp", "snd_num", "snd_info_lb",
                 "snd_prev", "snd_next", "org_list" }) {
            QInterfaceControl* control = e.controller->controls().value(QLatin1String(name));
            QVERIFY(control);
            // The list gets 300 pixels and the other seven controls 60 each; with gaps of 4, the
            // panel ends up 752 high.
            const int height = qstrcmp(name, "org_list") == 0 ? 300 : 60;
            control->setup(&panel, QLatin1String(name), QPoint(0, y), QSize(220, height), nullptr);
            y += height + 4;
        }
        panel.resize(240, y);
        panel.show();
        // A widget that is not visible ignores repaint, so timing waits until the panel is really
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QAction* next = e.action("snd_next");
        QAction* prev = e.action("snd_prev");
        std::vector<double> perStep;
        QElapsedTimer timer;
        for (int run = 0; run < Runs; ++run) {
            // Even runs walk from 0 to 1999 and odd ones back, so each run starts where the last
            // one stopped and needs no untimed rewind.
            QAction* step = run % 2 == 0 ? next : prev;
            timer.start();
            for (int i = 0; i < Count - 1; ++i) {
                step->trigger();
                // Paints at once, inside the timed span; update would only queue the paint for the
                // event loop.
                panel.repaint();
            }
            // Nanoseconds to milliseconds, shared over 1999 steps. The summary therefore compares
            // averages of whole runs, not single steps.
            perStep.push_back(timer.nsecsElapsed() / 1e6 / (Count - 1));
            QCOMPARE(sounds->current, run % 2 == 0 ? Count - 1 : 0);
        }
        qInfo().noquote() << "one step through 2000 sounds:" << summary(perStep);
    }

    void adding200Files()
    {
        constexpr int Count = 200;
        QTemporaryDir files;
        QStringList names;
        for (int i = 0; i < Count; ++i) {
            const QString name = files.path() + QStringLiteral("/voice%1.wav").arg(i);
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(wav(i));
            names << name;
        }
        configMan->settings[QStringLiteral("show_addsound_dialog")] = false;
        configMan->settings[QStringLiteral("sort_file_names")] = true;
        std::vector<double> times;
        QElapsedTimer timer;
        for (int run = 0; run < Runs; ++run) {
            // A new editor and project for each run, built before the timer starts, so that the
            // counts checked below begin from zero.
            Editor e;
            e.controller->switchEditor(QEditorSounds);
            DialogRecorder dialogs;
            dialogs.answerFiles(names);
            timer.start();
            e.action("snd_add")->trigger();
            times.push_back(timer.nsecsElapsed() / 1e6);
            QCOMPARE(e.project->sounds()->count(), uint(Count));
            QCOMPARE(e.project->sounds()->undoStack()->count(), 1);
        }
        qInfo().noquote() << "adding 200 WAV files:" << summary(times);
    }
};

QTEST_MAIN(BenchSoundsEditor)
#include "bench_soundseditor.moc"
