// Speed of the palettes panel: showing a palette (copy, flatten, paint the
// grid) and removing the duplicates of a large palette list.

#include "app/intf.h"
#include "editors/intf_pal.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "mugen/proj.h"
#include "mugen/spr.h"

#include <QDockWidget>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A palettes panel and a sprite workspace on a bare main window, sharing one project that holds
// the given number of palettes.
struct Bench {
    explicit Bench(int palettes)
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        auto* dock = new QDockWidget(window.get());
        auto* list = new QListView(dock);
        dock->setWidget(list);
        controller = std::make_unique<QInterface>(window.get(), dock, list, dir.path());
        work = new QAnimSpriteWorkspace(controller.get());
        controller->registerWorkspace(work);
        panel = new QPalettesEditor(controller.get());
        controller->registerExtraEditor(panel);
        project = new QProject;
        QSprites* s = project->sprites();
        // Every other palette repeats the one before it.
        for (int i = 0; i < palettes; ++i) {
            QRGBA c[256];
            // Palettes 6 and 7 both get green 3, which makes them a pair. Green wraps at palette
            // 512, where 256 becomes 0, but blue then turns from 0 to 1, so pair 256 still differs
            // from pair 0.
            for (int k = 0; k < 256; ++k)
                c[k] = QRGBA(uchar(k), uchar(i / 2), uchar(i / 512), k == 0 ? 0 : 255);
            // The last two numbers differ for every palette, for example 2 and 50 for palette 250,
            // so only the colors repeat.
            s->addPalette(c, 0, i / 100, i % 100);
        }
        s->undoStack()->clear();
        work->setProject(project);
        panel->setProject(project);
        panel->view()->resize(192, 192);
        panel->updateRange();
    }
    ~Bench()
    {
        // The order matters: panel and workspace let go of the project while they still exist, the
        // controller goes before the project, and the window it was built on goes last.
        panel->setProject(nullptr);
        work->setProject(nullptr);
        controller.reset();
        delete project;
        window.reset();
    }

    // Declared first and so destroyed last, since the controller was given its path.
    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<QInterface> controller;
    QAnimSpriteWorkspace* work = nullptr;
    QPalettesEditor* panel = nullptr;
    QProject* project = nullptr;
};

} // namespace

// Each case builds its own Bench, so the palettes removed in one do not affect another.
class BenchPalettes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QSprites::init();
        configMan = new QConfigManager;
    }
    void cleanupTestCase()
    {
        delete configMan;
        configMan = nullptr;
    }

    // Goal: at most 5 ms for one palette shown and its grid painted.
    void showPalette()
    {
        Bench b(2);
        int pos = 0;
        // The position flips between 0 and 1, so each round asks for the palette that is not on
        // show. grab() paints the view although the window is never shown.
        QBENCHMARK {
            b.panel->definePos(pos);
            b.panel->view()->grab();
            pos ^= 1;
        }
    }

    // Goal: at most 1 s for 1,000 palettes, half of them duplicates.
    void removeDuplicates()
    {
        Bench b(1000);
        QCOMPARE(b.project->sprites()->paletteCount(), 1000);
        // Measured once only, because a second run would find no duplicates left to remove.
        QBENCHMARK_ONCE {
            b.panel->delDupl();
        }
        // One palette of each of the 500 pairs must remain.
        QCOMPARE(b.project->sprites()->paletteCount(), 500);
    }
};

QTEST_MAIN(BenchPalettes)
#include "bench_palettes.moc"
