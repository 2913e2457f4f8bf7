// Stepping through a large sprite archive with spr_next on the plain host:
// the decode of each sprite, the sync of the controls and the repaint.

#include "../app/shellfixture.h"
#include "editors/intf_org.h"
#include "editors/intf_spr.h"
#include "editors/work_animspr.h"
#include "foundation/cache.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "render/sprrender.h"
#include "benchstats.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Fills a project with 5000 sprites, shows it in the real workspace and sprites editor, and times
// each spr_next together with a forced repaint. The archive is built before the controller gets
// the project, and the position is set to 0 before the walk, so 4999 steps end on the last sprite.
// An event filter counts the paints, and the final image size and label confirm where the walk
// ended.
constexpr int SpriteCount = 5000;

// Character-like sprites: 60 groups, sizes from 40 x 60 to 160 x 140, each
// image distinct, one palette for all.
void fill(QSprites* s)
{
    QSprites::BusyGuard busy(s);
    s->beginChange();
    QRGBA colors[256];
    for (int k = 0; k < 256; ++k)
        colors[k] = QRGBA(uchar(k), uchar(255 - k), uchar(k / 2));
    QSpritePalette* palette = s->addPalette(colors, 0, 1, 1);
    for (int n = 0; n < SpriteCount; ++n) {
        // Widths repeat every 121 sprites and heights every 81, so a pair of sizes returns only
        // after 9801, more than the archive holds. Sprite 1 is 47 x 73.
        const int w = 40 + (n * 7) % 121;
        const int h = 60 + (n * 13) % 81;
        QImage img(w, h, QImage::Format_Indexed8);
        img.setColorCount(256);
        for (int y = 0; y < h; ++y) {
            // Rows of an indexed image are padded to 4 bytes, so each row's start is asked for
            // rather than counted on from the width.
            uchar* line = img.scanLine(y);
            // Blocks 4 wide and 3 high, using palette entries 0 to 47. Sprites 48 apart share the
            // pattern and differ in size alone.
            for (int x = 0; x < w; ++x)
                line[x] = uchar((x / 4 + y / 3 + n) % 48);
        }
        QSprite* sp = s->add();
        sp->setImage(img, NoShare, false, Ignore, QSubItem());
        // 80 sprites to a group, so the last, 4999, becomes 62,39. The axis sits at the middle of
        // the bottom edge.
        sp->setProperties(QSubItem(n / 80, n % 80), QPoint(w / 2, h), palette, 0);
    }
    s->endChange();
    s->setModified(false);
    // Comes after endChange, so that the step recorded for the filling is dropped as well.
    s->undoStack()->clear();
}

} // namespace

class BenchSpritesEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }

    void stepThroughTheArchive()
    {
        configMan = new QConfigManager;
        configMan->loadDefaults();
        configMan->settings[QStringLiteral("use_opengl")] = false;
        QStreamCache::release();
        QSprites::init();
        {
            Shell shell(false);
            QInterface* c = shell.controller;
            c->registerWorkspace(new FakeWorkspace(QWorkspaceText, "text"));
            auto* work = new QAnimSpriteWorkspace(c);
            c->registerWorkspace(work);
            // Fakes stand in for traits 0 and 2 to 5; the real sprites editor is registered
            // between them, in place 1.
            c->registerEditor(new FakeEditor(editorTraits[0]));
            auto* ed = new QSpritesEditor(c);
            c->registerEditor(ed);
            for (int i = 2; i < 6; ++i)
                c->registerEditor(new FakeEditor(editorTraits[i]));
            c->registerExtraEditor(new QOrganizerEditor(c));
            c->registerExtraEditor(new FakeExtra(QExtraPalettes, "palettes", 116));
            c->registerExtraEditor(new FakeExtra(QExtraThumbnails, "thumbnails", 305));
            work->reconfig();
            auto project = std::make_unique<QProject>();
            QElapsedTimer built;
            built.start();
            fill(project->sprites());
            qInfo("archive of %d sprites built in %lld ms", SpriteCount, built.elapsed());
            c->setProjectsForTest({ project.get() }, project.get());
            c->updateCurrentProject();
            c->switchEditor(QEditorSprites);
            shell.window->resize(1024, 768);
            shell.window->show();
            QWidget* view = work->viewWidget();
            QVERIFY(view && view->isVisible());
            QAction* next = c->actionManager()->fromName(QStringLiteral("spr_next"));
            ed->definePos(0);
            QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
            PaintCounter counter;
            // Installed once the window is exposed, so the paints of first showing it are not
            // counted. The loop never returns to the event loop itself, so updates queued by a
            // step merge into its repaint.
            view->installEventFilter(&counter);
            std::vector<qint64> steps;
            steps.reserve(SpriteCount);
            QElapsedTimer t;
            for (int i = 1; i < SpriteCount; ++i) {
                t.start();
                next->trigger();
                view->repaint();
                steps.push_back(t.nsecsElapsed());
            }
            view->removeEventFilter(&counter);
            // Every step decoded its sprite and painted the view.
            QCOMPARE(counter.paints, SpriteCount - 1);
            // The same formula as in fill, so the two must change together: sprite 4999 is 64 x
            // 85.
            QCOMPARE(work->render->image().size(),
                QSize(40 + ((SpriteCount - 1) * 7) % 121, 60 + ((SpriteCount - 1) * 13) % 81));
            auto* label = qobject_cast<QLabel*>(c->control(QStringLiteral("spr_sel_lb"), 0));
            // Both markers take the same number, since the label counts from 1 and the last sprite
            // reads 5000 / 5000.
            QCOMPARE(label->text(), QStringLiteral("%1 / %1").arg(SpriteCount));
            qInfo("spr_next + repaint, %d steps: %s", SpriteCount - 1, qPrintable(timingSummary(steps)));
            // The project is declared after the shell and so is destroyed before it; the
            // controller must let go of it first.
            c->setProjectsForTest({}, nullptr);
        }
        // The inner block has closed by now, so the shell and the project were destroyed while the
        // configuration still existed.
        delete configMan;
        configMan = nullptr;
    }
};

QTEST_MAIN(BenchSpritesEditor)
#include "bench_spreditor.moc"
#include "tests/app/moc_shellfixture.cpp"
