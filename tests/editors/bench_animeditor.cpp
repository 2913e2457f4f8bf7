// The animations editor on a real character (kfm of the sample content):
// - a playback frame change: the frame scroll bar moved the way playback
//   moves it (sync of the controls, setFrame), then a repaint of a 640 x 480
//   view, over every frame of every animation;
// - real playback with the sleep taken out, each tick timed;
// - a keystroke in text mode on the whole AIR: typed and taken back in the
//   code editor, with the events it posts, all over the file;
// - edits inside one long action of a generated AIR (2,000, 4,000 and 8,000
//   frames): each edit refreshes the editor once, and the refresh must not
//   cost the whole action (it did, copying it into the hidden text window);
// - replicating the current frame's boxes to every frame showing its image,
//   on 1,000, 4,000 and 16,000 frames whose sprites lie all over an archive
//   as large: the time per frame stays flat (it doubled at 16,000 frames
//   when each frame's sprite was searched for through the archive);
// - importing from another project an action of 1,000, 4,000 and 16,000
//   frames with the sprites they show, each frame its own sprite of a source
//   archive as large, in reverse order: the time per frame stays about flat
//   (it grew with the archive when each sprite was searched for through it).

#include "animeditfixture.h"
#include "benchstats.h"
#include "corpus.h"
#include "promptrecorder.h"
#include "foundation/cache.h"
#include "foundation/txtutils.h"
#include "mugen/startup.h"
#include "texteditors/txteditor.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// kfm in the animations editor, the main window shown.
struct Kfm : animedit::Editor {
    Kfm()
        : animedit::Editor(
            QString(), "1.1", corpusPath(QStringLiteral("mugen11a/chars/kfm/kfm.def")))
    {
        shell.window->resize(1100, 800);
        shell.window->show();
    }
};

// Three short actions, then one of `frames` frames, each with a box.
QString longAction(int frames)
{
    QString text = QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\n\n[Begin Action 1]\n0,0, 0,0, 5\n\n"
                                  "[Begin Action 2]\n0,0, 0,0, 5\n\n; long\n[Begin Action 77]\n");
    for (int f = 0; f < frames; ++f)
        text += QStringLiteral("Clsn2: 1\n  Clsn2[0] = -10,0, 10,-%1\n0,%2, 0,0, 5\n")
                    .arg(f + 1)
                    .arg(f % 2);
    return text;
}

// One action of `frames` frames, each with a box: odd frames show the
// fixture's shared image ((0,0) and (0,1) by turns), even ones a sprite of
// their own, numbered (100, frame) and placed after the fixture's sprites.
QString instancesAction(int frames)
{
    QString text = QStringLiteral("[Begin Action 0]\n");
    for (int f = 0; f < frames; ++f) {
        text += QStringLiteral("Clsn2: 1\n  Clsn2[0] = -10,0, 10,-%1\n").arg(f % 50 + 1);
        text += f % 2 ? QStringLiteral("0,%1, 0,0, 5\n").arg((f / 2) % 2)
                      : QStringLiteral("100,%1, 0,0, 5\n").arg(f);
    }
    return text;
}

void addOwnSprites(QSprites* s, int frames)
{
    QSprites::BusyGuard busy(s);
    s->beginChange();
    QImage img(8, 8, QImage::Format_Indexed8);
    img.setColorCount(256);
    for (int f = 0; f < frames; f += 2) {
        img.fill(uint(f & 0xff));
        QSprite* sp = s->add();
        sp->setImage(img, NoShare, false, Ignore, QSubItem());
        sp->setProperties(QSubItem(100, f), QPoint(), s->paletteAt(0), 0);
    }
    s->endChange();
    s->undoStack()->clear();
}

// `frames` sprites of their own, numbered (100, k), each 8 x 8 and told
// apart by its pixels, and one action whose frame f shows sprite
// (100, frames - 1 - f).
void fillReversedSource(QProject* source, int frames)
{
    QSprites* s = source->sprites();
    {
        QSprites::BusyGuard busy(s);
        QSprites::ChangeBracket once(s);
        QRGBA colors[256] = {};
        QSpritePalette* pal = s->addPalette(colors, 0, 1, 1);
        QImage img(8, 8, QImage::Format_Indexed8);
        img.setColorCount(256);
        img.fill(0);
        for (int k = 0; k < frames; ++k) {
            img.setPixel(k % 8, (k / 8) % 8, uint(1 + (k / 64) % 255));
            QSprite* sp = s->add();
            sp->setImage(img, NoShare, false, Ignore, QSubItem());
            sp->setProperties(QSubItem(100, k), QPoint(), pal, 0);
            img.setPixel(k % 8, (k / 8) % 8, 0);
        }
    }
    s->undoStack()->clear();
    QString text = QStringLiteral("[Begin Action 900]\n");
    for (int f = 0; f < frames; ++f)
        text += QStringLiteral("100,%1, 0,0, 5\n").arg(frames - 1 - f);
    source->animations()->textEditor()->fromString(text);
}

} // namespace

class BenchAnimationsEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    void init()
    {
        configMan = new QConfigManager;
        configMan->loadDefaults();
        configMan->settings[QStringLiteral("use_opengl")] = false;
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void playbackFrameChange()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        Kfm e;
        QVERIFY(e.opened);
        QWidget* view = e.work->viewWidget();
        QVERIFY(view && view->isVisible());
        view->setFixedSize(640, 480);
        QVERIFY(QTest::qWaitForWindowExposed(e.shell.window.get()));
        QCoreApplication::processEvents();
        QCOMPARE(view->size(), QSize(640, 480));
        auto* animSel = e.get<QScrollBar>("air_sel");
        auto* frameSel = e.get<QScrollBar>("air_frame_sel");
        QVERIFY(animSel && frameSel);

        PaintCounter counter;
        view->installEventFilter(&counter);
        std::vector<qint64> steps;
        QElapsedTimer t;
        for (uint a = 0; a < e.anims()->count(); ++a) {
            animSel->setValue(int(a));
            const uint frames = e.anims()->at(a)->frameCount();
            // Each frame entered from the one before it, the last one
            // followed by the first as a loop does.
            for (uint f = 1; f <= frames && frames > 1; ++f) {
                const int index = int(f % frames);
                t.start();
                frameSel->setValue(index);
                view->repaint();
                steps.push_back(t.nsecsElapsed());
                QCOMPARE(e.work->render->currentFrame(), e.anims()->at(a)->frameAt(uint(index)));
            }
        }
        view->removeEventFilter(&counter);
        QVERIFY(!steps.empty());
        QVERIFY(counter.paints >= int(steps.size()));
        qInfo("frame change (sync, setFrame, 640x480 repaint), %zu frames of %u animations: %s",
            steps.size(), e.anims()->count(), qPrintable(timingSummary(steps)));
    }

    // Playback of kfm's longest animation with the sleep taken out: every
    // tick, with or without a frame change, and the ticks that changed the
    // frame on their own.
    void playbackTicks()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        Kfm e;
        QVERIFY(e.opened);
        QWidget* view = e.work->viewWidget();
        view->setFixedSize(640, 480);
        QVERIFY(QTest::qWaitForWindowExposed(e.shell.window.get()));
        uint longest = 0;
        for (uint a = 1; a < e.anims()->count(); ++a)
            if (e.anims()->at(a)->frameCount() > e.anims()->at(longest)->frameCount())
                longest = a;
        e.get<QScrollBar>("air_sel")->setValue(int(longest));

        constexpr int Ticks = 3000;
        std::vector<qint64> ticks, changes;
        ticks.reserve(Ticks);
        QElapsedTimer t;
        int lastFrame = -1;
        int changeCount = 0;
        PaintCounter counter;
        view->installEventFilter(&counter);
        e.ed->tickHook = [&]() {
            QAnimation* a = e.work->render->currentAnimation();
            const int frame = a ? int(a->frameIndex()) : -1;
            if (t.isValid()) {
                const qint64 ns = t.nsecsElapsed();
                ticks.push_back(ns);
                if (frame != lastFrame) {
                    changes.push_back(ns);
                    ++changeCount;
                }
            }
            lastFrame = frame;
            if (int(ticks.size()) == Ticks)
                e.action("air_stop")->trigger();
            t.start();
        };
        e.action("air_play")->trigger();
        e.ed->tickHook = nullptr;
        view->removeEventFilter(&counter);
        QCOMPARE(int(ticks.size()), Ticks);
        QVERIFY(changeCount > 0);
        QVERIFY(counter.paints >= changeCount);
        qInfo("playback of action %d (%u frames), %d ticks: %s", e.anims()->at(longest)->number(),
            e.anims()->at(longest)->frameCount(), Ticks, qPrintable(timingSummary(ticks)));
        qInfo("ticks that changed the frame (%d): %s", changeCount, qPrintable(timingSummary(changes)));
    }

    void textModeKeystroke()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        Kfm e;
        QVERIFY(e.opened);
        e.action("air_text_mode")->setChecked(true);
        auto* textWork
            = qobject_cast<QTextWorkspace*>(e.shell.controller->workspace(QWorkspaceText));
        QVERIFY(textWork && textWork->editor);
        QWidget* widget = textWork->editor;
        QTextDocument* document = e.anims()->textEditor()->document();
        QCOMPARE(textWork->editor->document(), document);
        QVERIFY(QTest::qWaitForWindowExposed(e.shell.window.get()));
        widget->setFocus();
        QCoreApplication::processEvents();
        const QString before = document->toPlainText();
        const int lines = document->blockCount();

        // Keystrokes at the end of lines spread over the file: a digit added
        // to a frame, action or box line and taken back with Backspace.
        std::vector<qint64> strokes;
        QElapsedTimer t;
        constexpr int Places = 150;
        for (int p = 0; p < Places; ++p) {
            const QTextBlock block = document->findBlockByNumber(int(qint64(p) * lines / Places));
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock);
            textWork->editor->setTextCursor(cursor);
            QCoreApplication::processEvents();
            t.start();
            QTest::keyClick(widget, Qt::Key_1);
            QCoreApplication::processEvents();
            strokes.push_back(t.nsecsElapsed());
            t.start();
            QTest::keyClick(widget, Qt::Key_Backspace);
            QCoreApplication::processEvents();
            strokes.push_back(t.nsecsElapsed());
        }
        QCOMPARE(document->toPlainText(), before);
        qInfo("keystroke in text mode on kfm.air (%d lines, %u animations), %zu keys: %s", lines,
            e.anims()->count(), strokes.size(), qPrintable(timingSummary(strokes)));
    }

    // Frame deletions in the editor and digits typed into the AIR text, in
    // the middle of the long action, which stays the current one.
    void editsInALongAction()
    {
        configMan->settings[QStringLiteral("confirm_delete")] = false;
        double firstMs = 0;
        for (const int frames : { 2000, 4000, 8000 }) {
            animedit::Editor e(longAction(frames));
            e.select(3, frames / 2);
            QCOMPARE(e.anims()->at(3)->frameCount(), uint(frames));
            QSignalSpy refreshes(e.ed, &QAnimationsEditor::setPosText);
            constexpr int Edits = 20;
            std::vector<qint64> deletions, keys;
            QElapsedTimer t;
            for (int i = 0; i < Edits; ++i) {
                t.start();
                e.trigger("air_frame_delete");
                deletions.push_back(t.nsecsElapsed());
            }
            QTextDocument* doc = e.doc()->document();
            for (int i = 0; i < Edits; ++i) {
                QTextCursor c(doc->findBlockByNumber(doc->blockCount() / 2));
                c.movePosition(QTextCursor::EndOfBlock);
                t.start();
                c.insertText(QStringLiteral("0"));
                keys.push_back(t.nsecsElapsed());
            }
            QCOMPARE(e.anims()->at(3)->frameCount(), uint(frames - Edits));
            QCOMPARE(int(refreshes.count()), 2 * Edits);
            const double ms = double(*std::min_element(deletions.begin(), deletions.end())) / 1e6;
            if (firstMs == 0)
                firstMs = ms;
            qInfo("action of %d frames: frame deletion %s (%.1fx the 2,000-frame figure); "
                  "digit typed %s; one refresh per edit",
                frames, qPrintable(minMedianMax(deletions, 2)), ms / firstMs,
                qPrintable(minMedianMax(keys, 2)));
        }
    }

    void boxesToAllInstances()
    {
        double firstPerFrame = 0;
        for (const int frames : { 1000, 4000, 16000 }) {
            animedit::Editor e(instancesAction(frames));
            addOwnSprites(e.project->sprites(), frames);
            e.select(0, 1);
            QCOMPARE(e.anims()->at(0)->frameCount(), uint(frames));
            PromptRecorder prompts;
            for (int run = 0; run < 3; ++run)
                prompts.answer(QPrompt::Yes);
            const std::vector<qint64> ns = timeRuns(3, [&e] { e.call("clsnAllInst"); });
            QCOMPARE(prompts.boxes().size(), 3);
            const double perFrame = double(*std::min_element(ns.begin(), ns.end())) / 1e3 / frames;
            if (firstPerFrame == 0)
                firstPerFrame = perFrame;
            qInfo("boxes to all instances, %d frames: %s, %.1f us per frame (%.1fx the "
                  "1,000-frame figure)",
                frames, qPrintable(minMedianMax(ns, 1)), perFrame, perFrame / firstPerFrame);
        }
    }

    void importWithSprites()
    {
        double firstPerFrame = 0;
        for (const int frames : { 1000, 4000, 16000 }) {
            QProject source;
            fillReversedSource(&source, frames);
            animedit::Editor e;
            e.shell.controller->setProjectsForTest({ e.project.get(), &source }, e.project.get());
            e.select(2);
            const int before = e.project->sprites()->count();
            AnimImportInfo info = animedit::importInfo(&source);
            info.importSprites = true;
            animedit::ImportAnswer answer(info);
            PromptRecorder prompts;
            QElapsedTimer t;
            t.start();
            e.trigger("air_import_proj");
            const qint64 ns = t.nsecsElapsed();
            QCOMPARE(prompts.boxes().size(), 1);
            QCOMPARE(e.project->sprites()->count(), before + frames);
            const double perFrame = double(ns) / 1e3 / frames;
            if (firstPerFrame == 0)
                firstPerFrame = perFrame;
            qInfo("import of an action of %d frames with its sprites: %.1f ms, %.1f us per frame "
                  "(%.1fx the 1,000-frame figure)",
                frames, double(ns) / 1e6, perFrame, perFrame / firstPerFrame);
            e.shell.controller->setProjectsForTest({ e.project.get() }, e.project.get());
        }
    }
};

QTEST_MAIN(BenchAnimationsEditor)
#include "bench_animeditor.moc"
#include "tests/app/moc_shellfixture.cpp"
