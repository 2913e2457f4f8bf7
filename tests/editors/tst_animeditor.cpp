// The animations editor over a real controller: the controls that mirror the
// current animation and frame, the edits typed into them (one undo step of
// the AIR text each), frame and box operations, playback by ticks and the
// operations on whole animations.

#include "animeditfixture.h"
#include "corpus.h"
#include "dialogrecorder.h"
#include "dialogs/animalign.h"
#include "dialogs/animedittxt.h"
#include "dialogs/editdlgs.h"
#include "dialogs/projimport.h"
#include "editors/intf_air.h"
#include "editors/intf_org.h"
#include "editors/intf_thumb.h"
#include "editors/work_animspr.h"
#include "foundation/cache.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "modalanswer.h"
#include "mugen/anim.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "render/sprrender.h"
#include "text/syntaxeditor.h"
#include "texteditors/gotodlg.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtwork.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace {

using namespace animedit;

// The alignment tools answered by a change of the animations, then the
// editor's redraw, as the tools do.
class AlignAnswer : public QEditDialogs
{
public:
    // Installs itself as the dialog service and keeps the one it displaced, so the editor's next
    // call for the alignment tools lands in alignAnimations() below without opening a window. The
    // instance must outlive the triggers it is meant to answer.
    explicit AlignAnswer(std::function<void(QAnimations*)> change)
        : change(std::move(change))
    {
        previous = install(this);
    }
    // Puts the earlier service back, so objects of this kind have to be destroyed in the reverse
    // order of their creation. Locals on the stack do that by themselves.
    ~AlignAnswer() override { install(previous); }
    // Runs inside the editor's own call. The order matters: the change goes in first and the
    // redraw second, because update() is what brings the controls in line with the moved frames.
    void alignAnimations(
        QWidget* p, QAnimations* a, const std::function<void()>& update) override
    {
        ++calls;
        parent = p;
        animations = a;
        change(a);
        update();
    }

    // Supplied by the test and run once per call, with the same animations the editor handed over.
    // It brackets its own edits with beginChange() and endChange().
    std::function<void(QAnimations*)> change;
    int calls = 0;
    QWidget* parent = nullptr;
    QAnimations* animations = nullptr;
    // Only remembered to be reinstalled; this class never deletes it.
    QEditDialogs* previous = nullptr;
};

} // namespace

// Qt Test runs each private slot without parameters as one test, and feeds it the rows of the slot
// of the same name ending in _data. init() and cleanup() surround every row, and each test builds
// its own Editor on the stack, so the editor is gone before cleanup() deletes the configuration.
// Selections, edits and actions go through the Editor fixture; message boxes and file dialogs are
// answered by recorders that live as long as the test needs them.
class TestAnimationsEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The document data is read from the source tree, so the
    // tests need that directory at run time and not just the built program.
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    // Runs before every test and every data row. A new configuration each time keeps a setting
    // changed by one test, such as confirm_delete in deleteFrameAsksWhenConfigured(), from
    // reaching the next.
    void init()
    {
        configMan = new QConfigManager;
        configMan->loadDefaults();
        // Has to follow loadDefaults(), which fills the settings. With the question off, tests
        // that delete something need no prepared answer; the one about the question turns it on
        // again.
        configMan->settings[QStringLiteral("confirm_delete")] = false;
        QStreamCache::release();
        QSprites::init();
    }
    // The pointer is a global, so it is cleared as well as deleted: nothing that runs between two
    // tests can then reach the old object.
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void identityMenuAndControls()
    {
        Editor e;
        QCOMPARE(int(e.ed->id()), 2);
        QCOMPARE(e.ed->translationID(), QTranslationID(140));
        // 239 is 255 - 16, so of the lowest eight bits all but the one worth 16 are set.
        QCOMPARE(e.ed->projectTypes(), 239u);
        QCOMPARE(int(e.ed->workspace()), int(QWorkspaceAnimSprite));
        int items = 0;
        int separators = 0;
        // Each action raises exactly one of the two counters, so the two numbers checked below add
        // up to the whole menu of 33 entries.
        for (QAction* a : e.ed->menuItem()->actions())
            a->isSeparator() ? ++separators : ++items;
        QCOMPARE(items, 28);
        QCOMPARE(separators, 5);
        QCOMPARE(e.ed->menuItem()->title(), QStringLiteral("Animations"));
        // action() still finds the nudge action by name; it merely has no menu entry.
        // classicLayoutAndIcons() therefore adds such actions to its list by hand.
        QVERIFY(!e.ed->menuItem()->actions().contains(e.action("air_pos_left")));
        QCOMPARE(e.get<QComboBox>("air_frame_flip")->count(), 4);
        QCOMPARE(e.get<QComboBox>("air_frame_trans")->itemText(1), QStringLiteral("Addition"));
        QCOMPARE(e.get<QSpinBox>("air_frame_grp")->minimum(), -1);
        QCOMPARE(e.get<QSpinBox>("air_frame_transsrc")->maximum(), 256);
        // Animation numbers may be negative down to the lowest int, so the spin box must not cut
        // the range short. The frame's group above stops at -1.
        QCOMPARE(e.get<QSpinBox>("air_number")->minimum(), std::numeric_limits<int>::min());
        // Text mode changes the workspace but not the editor: the current editor is still number 2
        // afterwards.
        e.action("air_text_mode")->setChecked(true);
        QCOMPARE(int(e.ed->workspace()), int(QWorkspaceText));
        QCOMPARE(int(e.shell.controller->currentEditor()), 2);
    }

    // The shipped layout places every widget control and names only
    // controls and actions that exist; every action has an icon.
    void classicLayoutAndIcons()
    {
        Editor e;
        // Collects the name attribute of each element of one kind, in file order and with
        // duplicates kept, so the caller can detect a control placed twice. Names without the air_
        // prefix belong to other editors and are dropped. A file that can't be opened gives an
        // empty list.
        auto names = [](const QString& path, const char* element) {
            QFile f(path);
            QStringList out;
            if (!f.open(QIODevice::ReadOnly))
                return out;
            QXmlStreamReader xml(&f);
            while (!xml.atEnd() && !xml.hasError())
                if (xml.readNext() == QXmlStreamReader::StartElement
                    && xml.name() == QLatin1String(element)) {
                    const QString n = xml.attributes().value(QStringLiteral("name")).toString();
                    if (n.startsWith(QLatin1String("air_")))
                        out << n;
                }
            return out;
        };
        const QString data = QStringLiteral(TQ_SOURCE_DIR "/data");
        const QStringList placed = names(data + "/presets/Classic.xml", "control");
        // The exact count also catches a layout file that could not be read: it would give 0
        // names, and the loop below would then have nothing to object to.
        QCOMPARE(placed.size(), 47);
        // A set drops repeated names, so equal sizes mean no control is placed twice.
        QCOMPARE(QSet<QString>(placed.begin(), placed.end()).size(), placed.size());
        for (const QString& n : placed)
            QVERIFY2(e.shell.controller->controls().contains(n), qPrintable(n));
        for (const QString& n : names(data + "/presets/Classic.xml", "button"))
            QVERIFY2(e.action(qPrintable(n)), qPrintable(n));
        const QStringList icons = names(data + "/iconsets/Classic/Iconset.xml", "icon");
        // Starts from the menu and adds the stepping and nudging actions by name, so the icon
        // check below covers them too.
        QList<QAction*> actions = e.ed->menuItem()->actions();
        for (const char* n : { "air_pos_left", "air_pos_up", "air_pos_right", "air_pos_down",
                 "air_prev_anim", "air_next_anim", "air_prev_frame", "air_next_frame" })
            actions << e.action(n);
        // Compares action pointers and not names: an icon counts for an action when looking up the
        // icon's name yields that very object. Separators carry no icon and are skipped.
        for (QAction* a : std::as_const(actions))
            if (!a->isSeparator())
                QVERIFY(std::any_of(icons.begin(), icons.end(),
                    [&](const QString& n) { return e.action(qPrintable(n)) == a; }));
    }

    // The tick figure in the frame label is the sum of the times up to and including the current
    // frame. Action 20 starts with times 4 and 8, so its first frame shows 4 and its second 4 + 8
    // = 12, while the time control shows the frame's own 8.
    void selectionShowsAnimationAndFrame()
    {
        Editor e;
        QCOMPARE(e.label("air_sel_lb"), QStringLiteral("1 / 3"));
        e.select(1);
        QCOMPARE(e.label("air_sel_lb"), QStringLiteral("2 / 3"));
        QCOMPARE(e.get<QSpinBox>("air_number")->value(), 20);
        QCOMPARE(e.get<QLineEdit>("air_name")->text(), QStringLiteral("walking"));
        QCOMPARE(e.label("air_frame_sel_lb"), QStringLiteral("1 / 5 - 4 ticks"));
        e.select(1, 1);
        QCOMPARE(e.label("air_frame_sel_lb"), QStringLiteral("2 / 5 - 12 ticks"));
        QCOMPARE(e.get<QSpinBox>("air_frame_num")->value(), 1);
        QCOMPARE(e.get<QSpinBox>("air_frame_time")->value(), 8);
        // Each animation remembers its frame.
        e.select(2);
        QCOMPARE(e.label("air_frame_sel_lb"), QStringLiteral("1 / 1 - 7 ticks"));
        // Comes back to action 20 without naming a frame, so the second frame shown here can only
        // come from what the animation kept.
        e.select(1);
        QCOMPARE(e.label("air_frame_sel_lb"), QStringLiteral("2 / 5 - 12 ticks"));
        QCOMPARE(e.render()->currentFrame(), e.frame(1, 1));
        // Nothing typed into the controls by the refresh.
        QVERIFY(!e.doc()->document()->isUndoAvailable());
        // Filling a spin box looks the same to its listeners as typing in it. The refresh must not
        // be taken for an edit, or merely selecting an animation would mark the document as
        // changed.
        QVERIFY(!e.ed->isModified());
        QVERIFY(e.action("air_frame_delete")->isEnabled());
        QVERIFY(e.get<QDoubleSpinBox>("air_frame_xscale")->isEnabled());
    }

    void negativeAndLargeTimesInFrameLabel_data()
    {
        QTest::addColumn<QString>("times");
        QTest::addColumn<QString>("label");
        // A time of -1 means the frame never ends, so there is no finite total after it: the label
        // shows -1 and not 4 - 1 + 3 = 6.
        QTest::newRow("negative before") << "4,-1,3"
                                         << "3 / 3 - -1 ticks";
        // 2147483647 + 2147483647 + 1 = 4294967295, which a signed 32-bit sum can't hold, so the
        // total has to be kept in a wider type.
        QTest::newRow("beyond 32 bits") << "2147483647,2147483647,1"
                                        << "3 / 3 - 4294967295 ticks";
    }
    void negativeAndLargeTimesInFrameLabel()
    {
        QFETCH(QString, times);
        QFETCH(QString, label);
        // Builds one action with a frame line per listed time. Image and offset are the same
        // throughout, so the label depends on the times alone.
        QString air = QStringLiteral("[Begin Action 1]\n");
        for (const QString& t : times.split(QLatin1Char(',')))
            air += QStringLiteral("0,0, 0,0, %1\n").arg(t);
        Editor e(air);
        // Picks the last of the three frames, so every time in the row takes part in the total.
        e.select(0, 2);
        QCOMPARE(e.label("air_frame_sel_lb"), label);
    }

    void emptyListDisablesFrameControls()
    {
        // The braces are needed: with parentheses this would declare a function named e that takes
        // a function returning QString, and no editor would be made.
        Editor e { QString() };
        QCOMPARE(e.label("air_sel_lb"), QStringLiteral("0 / 0"));
        QCOMPARE(e.label("air_frame_sel_lb"), QStringLiteral("0 / 0"));
        // These act on an existing animation or frame. With nothing selected they must be off, so
        // that none of their slots runs without a target.
        for (const char* name : { "air_delete", "air_duplicate", "air_play", "air_frame_add",
                 "air_frame_delete", "air_clsn_del", "air_next_frame" })
            QVERIFY2(!e.action(name)->isEnabled(), name);
        // These create, load or save a document, or switch the view, and so must work before there
        // is any animation.
        for (const char* name : { "air_add", "air_new", "air_open", "air_save", "air_saveas",
                 "air_text_mode", "air_import_proj" })
            QVERIFY2(e.action(name)->isEnabled(), name);
        QVERIFY(!e.control("air_frame_grp")->isEnabled());
        QVERIFY(!e.control("air_number")->isEnabled());
    }

    void version10KeepsNewControlsDisabled()
    {
        // The same three animations as in the other tests, opened in a project of version 1.0, so
        // the version alone accounts for the disabled controls.
        Editor e(QString::fromLatin1(threeActions), "1.0");
        QVERIFY(e.control("air_frame_grp")->isEnabled());
        for (const char* name : { "air_frame_xscale", "air_frame_angle", "air_frame_intp_offset",
                 "air_frame_intp_blend" })
            QVERIFY2(!e.control(name)->isEnabled(), name);
    }

    // Each control edit is one undo step of the text and lands in the line.
    void propertyEditsAreOneUndoStepEach()
    {
        // The edits build on each other: oneUndoGives() compares the text after one undo with the
        // one given and leaves the edit in place. That is why the line checked near the end holds
        // the offset -7, the time 9 and the H together.
        Editor e;
        e.select(1, 1);
        QString before = e.text();
        e.get<QSpinBox>("air_frame_xaxis")->setValue(-7);
        QCOMPARE(e.frame(1, 1)->offsetX(), -7);
        QVERIFY(e.oneUndoGives(before));
        // Taken again before every edit. Compared with the first text, a single undo would no
        // longer be enough from the second edit on.
        before = e.text();
        e.get<QSpinBox>("air_frame_time")->setValue(9);
        QVERIFY(e.oneUndoGives(before));
        before = e.text();
        // Index 2 of the list becomes flip flags 2 in the model and the letter H in the frame
        // line.
        e.get<QComboBox>("air_frame_flip")->setCurrentIndex(2);
        QCOMPARE(e.frame(1, 1)->flipFlags(), 2u);
        QVERIFY(e.oneUndoGives(before));
        before = e.text();
        // Changes the header line and not a frame line; it must be one undo step all the same.
        e.get<QSpinBox>("air_number")->setValue(21);
        QVERIFY(e.text().contains(QStringLiteral("[Begin Action 21]")));
        QVERIFY(e.oneUndoGives(before));
        QVERIFY(e.text().contains(QStringLiteral("0,1, -7,0, 9, H")));
        // The refresh after each edit kept the selection.
        QCOMPARE(e.label("air_frame_sel_lb"), QStringLiteral("2 / 5 - 13 ticks"));
        before = e.text();
        // Moves the frame by one unit, from -7 to -6. The spin box has to follow, since this edit
        // did not come from it.
        e.call("axisRight");
        QCOMPARE(e.frame(1, 1)->offsetX(), -6);
        QCOMPARE(e.get<QSpinBox>("air_frame_xaxis")->value(), -6);
        QVERIFY(e.oneUndoGives(before));
        // Undo works on the text, so this also shows that the frames are brought up to date from
        // the restored text and the offset is -7 again.
        e.ed->undo();
        QCOMPARE(e.frame(1, 1)->offsetX(), -7);
    }

    void transparencyEnablesSourceAndDestination()
    {
        Editor e;
        auto* combo = e.get<QComboBox>("air_frame_trans");
        // Entry 1 is Addition. Choosing it changes the blend mode of the frame in the model and
        // opens the source value for editing.
        combo->setCurrentIndex(1);
        QVERIFY(e.control("air_frame_transsrc")->isEnabled());
        QCOMPARE(int(e.frame(0, 0)->blend()), int(QBlendAdd));
        // Entry 2 takes the destination value away from the user again, so its control must go
        // dead at once and not at the next selection.
        combo->setCurrentIndex(2);
        QVERIFY(!e.control("air_frame_transdst")->isEnabled());
    }

    void copyToFollowingFramesInOneStep()
    {
        Editor e;
        e.select(1, 1);
        const QString before = e.text();
        // Copies the time of the current frame, 8, to frames 2, 3 and 4. Frame 0 lies before it
        // and keeps its 4.
        e.call("frameAllTime");
        for (uint i = 2; i < 5; ++i)
            QCOMPARE(e.frame(1, i)->time(), 8);
        QCOMPARE(e.frame(1, 0)->time(), 4);
        QVERIFY(e.oneUndoGives(before));
        const QString after = e.text();
        // The last frame has nothing after it, so the same command must leave the text exactly as
        // it is.
        e.select(1, 4);
        e.call("frameAllTime");
        QCOMPARE(e.text(), after);
    }

    void frameAddAndDelete()
    {
        Editor e;
        // Deleting the last of five frames moves the selection to the new last one, which ends at
        // 4 + 8 + 2 + 3 = 17 ticks.
        e.select(1, 4);
        e.call("frameDel");
        QCOMPARE(e.anims()->at(1)->frameCount(), 4u);
        QCOMPARE(e.label("air_frame_sel_lb"), QStringLiteral("4 / 4 - 17 ticks"));
        e.select(2);
        // Removes the only frame of the action. The animation stays, with a header and no frames,
        // the label falls back to 0 / 0 without ticks, and the frame controls are disabled.
        e.call("frameDel");
        QCOMPARE(e.anims()->at(2)->frameCount(), 0u);
        QCOMPARE(e.label("air_frame_sel_lb"), QStringLiteral("0 / 0"));
        QVERIFY(!e.control("air_frame_grp")->isEnabled());
        // Adding to an animation without frames has no current frame to start from: the new one
        // gets image -1,0, offset 0,0 and 10 ticks. The text check accepts the line either at the
        // very end of the text or right below its header.
        e.call("frameAdd");
        QCOMPARE(e.anims()->at(2)->frameCount(), 1u);
        QVERIFY(e.text().endsWith(QStringLiteral("-1,0, 0,0, 10\n"))
            || e.text().contains(QStringLiteral("[Begin Action 200]\n-1,0, 0,0, 10")));
        QVERIFY(e.control("air_frame_grp")->isEnabled());
    }

    void deleteFrameAsksWhenConfigured()
    {
        Editor e;
        // Set after the editor was built, so the deletion has to look the setting up when it
        // happens and not keep a copy from the start.
        configMan->settings[QStringLiteral("confirm_delete")] = true;
        PromptRecorder prompts;
        // The answer is prepared before the command, because the question is asked and answered
        // inside the call. Refusing must leave the frame where it is, even though Yes is the
        // default button.
        prompts.answer(QPrompt::No);
        e.call("frameDel");
        QCOMPARE(prompts.boxes().size(), 1);
        QCOMPARE(prompts.boxes().at(0).defaultButton, QPrompt::Yes);
        QCOMPARE(e.anims()->at(0)->frameCount(), 1u);
    }

    // Boxes of the current frame replace those of every frame showing the
    // same image, kept on the same image pixels.
    void replicateBoxesToInstances()
    {
        // Four frames, one for each case: the source with a Clsn2, the same image at offset 10
        // with a Clsn1 of its own, another image, and a different sprite number that shares the
        // first image but has another axis.
        const QString air = QStringLiteral("[Begin Action 0]\n"
                                           "Clsn2: 1\n"
                                           "  Clsn2[0] = -5, -20, 5, 0\n"
                                           "0,0, 0,0, 5\n"
                                           "Clsn1: 1\n"
                                           "  Clsn1[0] = 0, 0, 1, 1\n"
                                           "0,0, 10,0, 5\n"
                                           "1,0, 0,0, 5\n"
                                           "0,1, 0,0, 5\n");
        {
            // A first editor in its own block takes the refusal. The command overwrites boxes in
            // many frames at once, so No is the default button and the text must stay the same to
            // the letter.
            Editor e(air);
            PromptRecorder prompts;
            prompts.answer(QPrompt::No);
            e.call("clsnAllInst");
            QCOMPARE(prompts.boxes().at(0).defaultButton, QPrompt::No);
            QCOMPARE(e.text(), air);
        }
        // Starts over with a new editor and recorder, so the recorded boxes and the undo history
        // belong to the accepted run alone.
        Editor e(air);
        PromptRecorder prompts;
        prompts.answer(QPrompt::Yes);
        e.call("clsnAllInst");
        QVERIFY(e.oneUndoGives(air));
        // Same image, offset +10: moved 10; its own Clsn1 is gone.
        QAnimationFrame* moved = e.frame(0, 1);
        // collisionBoxes() gives null when a frame has no boxes of that kind. The source has no
        // Clsn1, and replacing means the target loses its own instead of keeping a mixture.
        QVERIFY(!moved->collisionBoxes(QClsn1));
        QVERIFY(moved->collisionBoxes(QClsn2));
        // The source box starts at -5 and the frame is drawn 10 further right: -5 + 10 = 5.
        QCOMPARE(moved->collisionBoxes(QClsn2)->at(0)->rect().left(), 5);
        // Another image: untouched.
        QVERIFY(!e.frame(0, 2)->collisionBoxes(QClsn2));
        // The linked sprite with axis (3,0): moved by -3.
        QCOMPARE(e.frame(0, 3)->collisionBoxes(QClsn2)->at(0)->rect().left(), -8);
        // Without a sprite it does nothing.
        Editor bare(QStringLiteral("[Begin Action 0]\nClsn2: 1\n  Clsn2[0] = 0,0,1,1\n9,9, 0,0, 5\n"
                                   "9,9, 0,0, 5\n"));
        // Both frames name 9,9, which the project does not have. Equal numbers are not enough:
        // without an image there is nothing to call an instance, so even the answer Yes changes
        // nothing.
        PromptRecorder again;
        again.answer(QPrompt::Yes);
        bare.call("clsnAllInst");
        QVERIFY(!bare.frame(0, 1)->collisionBoxes(QClsn2));
    }

    // A frame shows the first sprite under its numbers: a later sprite under
    // the same numbers showing the current image does not make it an
    // instance, and a later one showing another image does not hide it.
    void replicationFollowsTheFirstSpriteOfANumber()
    {
        Editor e(QStringLiteral("[Begin Action 0]\n"
                                "Clsn2: 1\n"
                                "  Clsn2[0] = -5, -20, 5, 0\n"
                                "0,0, 0,0, 5\n"
                                "1,0, 0,0, 5\n"
                                "0,1, 0,0, 5\n"));
        QSprites* sprites = e.project->sprites();
        {
            // The inner block ends the guard before the replication runs, which then finds the
            // sprites in their normal state.
            QSprites::BusyGuard busy(sprites);
            sprites->beginChange();
            // An indexed image whose 64 pixels all have the value 9. The colour count is set
            // first, so that 9 lies inside the colour table.
            QImage other(8, 8, QImage::Format_Indexed8);
            other.setColorCount(256);
            other.fill(9u);
            QSprite* shared = sprites->add();
            // Gives the new sprite the image of sprite 0 under the number (1,0), which an earlier
            // sprite already uses. Frame 1 names (1,0) and must go on showing the earlier one.
            shared->setImage(sprites->at(0)->image(), Share, false, Ignore, QSubItem());
            shared->setProperties(QSubItem(1, 0), QPoint(), sprites->paletteAt(0), 0);
            QSprite* own = sprites->add();
            // The opposite case: an image of its own under (0,1), where the earlier sprite already
            // shares the image of sprite 0. Frame 2 must still count as an instance.
            own->setImage(other, NoShare, false, Ignore, QSubItem());
            own->setProperties(QSubItem(0, 1), QPoint(), sprites->paletteAt(0), 0);
            sprites->endChange();
        }
        // Checks the setup and not the editor: the two added sprites are at 3 and 4, the first
        // sharing the image of sprite 0 and the second not. Otherwise the results below would say
        // nothing about which sprite was looked up.
        QCOMPARE(sprites->at(3)->imageData(), sprites->at(0)->imageData());
        QVERIFY(sprites->at(4)->imageData() != sprites->at(0)->imageData());
        PromptRecorder prompts;
        prompts.answer(QPrompt::Yes);
        e.call("clsnAllInst");
        QVERIFY(!e.frame(0, 1)->collisionBoxes(QClsn2));
        QVERIFY(e.frame(0, 2)->collisionBoxes(QClsn2));
        // Frame 2 was measured against the first sprite under (0,1), whose axis is 3 further on:
        // -5 - 3 = -8. The later sprite has the axis 0 and would have left the box at -5.
        QCOMPARE(e.frame(0, 2)->collisionBoxes(QClsn2)->at(0)->rect().left(), -8);
    }

    // The alignment tools get the project's animations; the frame they
    // moved is shown with its new offset afterwards.
    void alignmentToolsRedrawTheFrame()
    {
        Editor e;
        e.select(1, 2);
        // Changes the model directly, as a tool would, and not through the editor's controls.
        // Between beginChange() and endChange() the change is written to the text as well, which
        // the last check of this test relies on.
        AlignAnswer answer([](QAnimations* a) {
            a->beginChange();
            a->at(1)->frameAt(2)->setOffsetX(7);
            a->endChange();
        });
        e.trigger("air_frame_align");
        QCOMPARE(answer.calls, 1);
        QCOMPARE(answer.animations, e.anims());
        QCOMPARE(answer.parent, e.shell.controller->mainWindow());
        // The selection survives the tool: still the third frame, ending at 4 + 8 + 2 = 14 ticks.
        QCOMPARE(e.label("air_frame_sel_lb"), QStringLiteral("3 / 5 - 14 ticks"));
        QCOMPARE(e.get<QSpinBox>("air_frame_xaxis")->value(), 7);
        QCOMPARE(e.render()->currentFrame(), e.frame(1, 2));
        QVERIFY(e.text().contains(QStringLiteral("1,0, 7,0, 2")));
    }

    // The real tool: Apply shifts the chosen animation's frames and redraws
    // the current frame while the tool is still open.
    void alignmentToolItself()
    {
        Editor e;
        e.select(1, 2);
        int shownWhileOpen = 0;
        // Registered before the trigger, because the tool is modal and trigger() returns only
        // after it has closed. Everything done to the dialog has to happen in this callback.
        onModal([&](QWidget* w) {
            auto* tool = qobject_cast<AnimAlign*>(w);
            // Inside a lambda a failed QVERIFY leaves just the lambda, so the test itself goes on;
            // the comparison of shownWhileOpen after the trigger then fails as well, since it is
            // still 0.
            QVERIFY(tool);
            auto* list = tool->findChild<QListView*>("list");
            QCOMPARE(list->model(), e.anims());
            // Row 1 of the tool's list is action 20, the animation selected in the editor, so a
            // shift of its frames shows in the controls.
            list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
            tool->findChild<QSpinBox*>("xVal")->setValue(7);
            tool->findChild<QPushButton*>("pushButton")->click();
            // Read between the two clicks, while the dialog is still up. Read after trigger() it
            // could not tell a live redraw from one made on closing.
            shownWhileOpen = e.get<QSpinBox>("air_frame_xaxis")->value();
            // Closes the tool. Without it the modal loop would go on and trigger() would not
            // return.
            tool->findChild<QPushButton*>("pushButton_2")->click();
        });
        e.trigger("air_frame_align");
        QCOMPARE(shownWhileOpen, 7);
        QCOMPARE(e.render()->currentFrame(), e.frame(1, 2));
        QVERIFY(e.text().contains(QStringLiteral("1,0, 7,0, 2")));
    }

    void clsnPrevCopiesBoxes()
    {
        Editor e(QStringLiteral("[Begin Action 0]\nClsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n0,0, 0,0, 5\n"
                                "0,0, 0,0, 5\n0,0, 0,0, 5\n"));
        e.call("clsnPrev"); // first frame: nothing
        QVERIFY(!e.doc()->document()->isUndoAvailable());
        // Frame 1 has a frame before it, so this time the box is copied, with its corner at the
        // same (1, 2).
        e.select(0, 1);
        e.call("clsnPrev");
        QVERIFY(e.frame(0, 1)->collisionBoxes(QClsn2));
        QCOMPARE(e.frame(0, 1)->collisionBoxes(QClsn2)->at(0)->rect().topLeft(), QPoint(1, 2));
        // Clears the boxes of all frames of the animation although frame 1 is the current one:
        // frame 0 loses its original box too.
        e.call("clsnDelAllAnim");
        QVERIFY(!e.frame(0, 0)->collisionBoxes(QClsn2));
        QVERIFY(!e.frame(0, 1)->collisionBoxes(QClsn2));
    }

    void clsnModeActionsExcludeEachOther()
    {
        Editor e;
        e.action("air_clsn_add2")->setChecked(true);
        QVERIFY(e.render()->isCLSNCreationMode());
        // Switching straight from one kind of box to the other must not leave the creation mode;
        // only the kind changes.
        e.action("air_clsn_add1")->setChecked(true);
        QVERIFY(!e.action("air_clsn_add2")->isChecked());
        QVERIFY(e.render()->isCLSNCreationMode());
    }

    // ---- playback ----

    // Plays `ticks` ticks and records, per tick, the frame index and the
    // drawn x offset (sprite axes are 0, no flips).
    static QList<QPair<int, int>> play(Editor& e, int ticks)
    {
        QList<QPair<int, int>> seen;
        // Called once per tick. It captures locals of this function by reference, so it has to be
        // removed before returning. An animation that has gone is recorded as frame -1 instead of
        // being followed.
        e.ed->tickHook = [&]() {
            QAnimation* a = e.render()->currentAnimation();
            seen.append({ a ? int(a->frameIndex()) : -1, -e.render()->imageAxis().x() });
            // Stops playback from within, after exactly the number of ticks asked for. The number
            // must be at least 1: the list has one entry when first compared, so 0 would never
            // match and a looping animation would not end.
            if (seen.size() == ticks)
                e.action("air_stop")->trigger();
        };
        // Returns when playback has stopped, not when it has started, so the list is complete on
        // the next line.
        e.action("air_play")->trigger();
        e.ed->tickHook = nullptr;
        return seen;
    }
    // Keeps the frame indexes and drops the offsets, for tests about order and timing. Because
    // play() and this helper take parameters, Qt Test does not run them as tests.
    static QList<int> frames(const QList<QPair<int, int>>& seen)
    {
        QList<int> out;
        for (const auto& s : seen)
            out << s.first;
        return out;
    }

    void playbackByTicks()
    {
        Editor e(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\n0,0, 0,0, 5\n0,0, 0,0, 5\n"));
        // Three frames of 5 ticks make a round of 15; the 2 extra ticks show the return to frame
        // 0.
        const QList<int> f = frames(play(e, 17));
        const QList<int> expected { 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0, 0 };
        QCOMPARE(f, expected);
        QVERIFY(!e.ed->isPlaying());
        QVERIFY(e.action("air_stop")->isChecked());
        QVERIFY(!e.action("air_play")->isChecked());
    }

    void loopStartTakesEffectOnceEntered()
    {
        Editor e(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 2\n0,0, 0,0, 2\nLoopStart\n"
                                "0,0, 0,0, 2\n0,0, 0,0, 2\n"));
        // The first round runs through all four frames, 8 ticks in all. The next begins at frame
        // 2, the one after LoopStart, so frames 0 and 1 are not seen again.
        const QList<int> f = frames(play(e, 12));
        const QList<int> expected { 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3 };
        QCOMPARE(f, expected);
        // Played from frame 2: the loop start was not entered by the loop.
        Editor again(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 2\n0,0, 0,0, 2\nLoopStart\n"
                                    "0,0, 0,0, 2\n0,0, 0,0, 2\n"));
        again.select(0, 2);
        // Starts at frame 2, the current frame, and not at the beginning. After frame 3 the loop
        // returns to frame 0.
        const QList<int> g = frames(play(again, 6));
        const QList<int> expected2 { 2, 2, 3, 3, 0, 0 };
        QCOMPARE(g, expected2);
    }

    void interpolateOffset_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("xs");
        // The way of 10 over 4 ticks gives a step of 2.5, rounded to 3 before it is multiplied: 0,
        // 3, 6, 9. The fifth tick belongs to the next frame, which stands at its exact 10.
        QTest::newRow("right") << 10 << QList<int> { 0, 3, 6, 9, 10 };
        // The mirrored step of -2.5 is rounded up as well, to -2, and gives 0, -2, -4, -6. The
        // path is thus not the mirror image of the other row, and the last jump, to -10, is
        // larger.
        QTest::newRow("left, halves up") << -10 << QList<int> { 0, -2, -4, -6, -10 };
    }
    void interpolateOffset()
    {
        QFETCH(int, target);
        QFETCH(QList<int>, xs);
        // The target becomes the x offset of the second frame. The line between the two frames
        // asks for the offset to glide, which would otherwise stay at 0 for four ticks.
        Editor e(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 4\nInterpolate Offset\n0,0, %1,0, 4\n")
                     .arg(target));
        QList<int> seen;
        for (const auto& s : play(e, 5))
            seen << s.second;
        QCOMPARE(seen, xs);
    }

    void interpolationAfterTimelessFrames_data()
    {
        QTest::addColumn<int>("time");
        QTest::newRow("zero") << 0;
        QTest::newRow("minus one") << -1;
    }
    void interpolationAfterTimelessFrames()
    {
        QFETCH(int, time);
        // The frame without an end is followed by one that differs in offset, blending, scale and
        // angle, with all four interpolations requested. A time of 0 or -1 gives no length to
        // divide the way by.
        Editor e(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 3\n0,0, 0,0, %1\n"
                                "Interpolate Offset\nInterpolate Blend\nInterpolate Scale\n"
                                "Interpolate Angle\n0,0, 10,0, 4, 0, AS100D100, 2, 2, 90\n")
                     .arg(time));
        // Played from frame 0, frame 1 is entered and never left.
        const auto seen = play(e, 8);
        // Eight ticks are well past the 3 of frame 0, so the last one shows that frame 1 is held
        // and frame 2 is never reached.
        QCOMPARE(seen.last().first, 1);
        for (const auto& s : seen)
            QCOMPARE(s.second, 0);
        // 256 and 0 are the values of a frame drawn plainly. Any share of the next frame,
        // AS100D100 at 90 degrees, would show up here.
        QCOMPARE(e.render()->blendSrc, short(256));
        QCOMPARE(e.render()->frameAngle, 0);
    }

    // An animation file at the ends of what the reader accepts: boxes over
    // the whole int range and offsets at both of its ends, shown, played with
    // interpolated offsets, moved with the keys and its boxes replicated to
    // the instances of its image, without overflow. What would pass an end
    // stops there.
    void anAirAtTheIntLimits()
    {
        Editor e(QStringLiteral("[Begin Action 0]\n"
                                "Clsn2Default: 1\n"
                                "  Clsn2[0] = -2147483648, -2147483648, 2147483647, 2147483647\n"
                                "Clsn1: 1\n"
                                "  Clsn1[0] = -10, -2147483648, 2147483647, 5\n"
                                "0,0, 2147483647,-2147483648, 2\n"
                                "Interpolate Offset\n"
                                "0,0, -2147483648,2147483647, 2\n"
                                "0,1, 2147483647,2147483647, 2\n"));
        e.select(0, 0);
        QSprRender* r = e.render();
        QCOMPARE(r->currentFrame(), e.frame(0, 0));
        // One box is the default Clsn2 and the other the frame's own Clsn1. The default also
        // applies to the frames after it.
        QCOMPARE(r->clsnCount(), 2);
        // A rectangle equal to its normalized form has its left edge no further right than its
        // right edge and its top no lower than its bottom. An overflow while placing the box would
        // typically swap them.
        QCOMPARE(r->clsnAt(1).rect.normalized(), r->clsnAt(1).rect);
        // The box is nearly as wide as the int range, so its drawn edges have to be cut at
        // viewLimit before anything is computed with them.
        QVERIFY(qAbs(r->clsnAt(1).rect.left()) <= viewLimit);
        QVERIFY(qAbs(r->clsnAt(1).rect.right()) <= viewLimit);
        // Halfway from one end of the int range to the other, the drawn
        // offset passes the middle.
        const auto seen = play(e, 3);
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(1).first, 0);
        // Frame 0 lasts 2 ticks, so its second tick is half the way from 2147483647 to
        // -2147483648, which is about 0. The way itself is 4294967295 long and does not fit an
        // int. The value is widened before qAbs, since the lowest int has no positive counterpart.
        QVERIFY2(
            qAbs(qint64(seen.at(1).second)) < 10, qPrintable(QString::number(seen.at(1).second)));

        e.select(0, 2);
        // Kept across all three moves below. Each runs against an end of the range, so none may
        // change the text.
        const QString before = e.text();
        e.trigger("air_pos_right");
        e.trigger("air_pos_down");
        QCOMPARE(e.frame(0, 2)->offsetX(), INT_MAX);
        QCOMPARE(e.frame(0, 2)->offsetY(), INT_MAX);
        e.select(0, 1);
        e.trigger("air_pos_left");
        QCOMPARE(e.frame(0, 1)->offsetX(), INT_MIN);
        QCOMPARE(e.text(), before);

        // Frame 2 shows the same image as frame 0, 3 pixels further on its
        // axis and 2^32 - 1 lower: its boxes stop at the end of the range.
        e.select(0, 0);
        PromptRecorder prompts;
        prompts.answer(QPrompt::Yes);
        e.call("clsnAllInst");
        const QCollisionBoxes* copied = e.frame(0, 2)->collisionBoxes(QClsn1);
        QVERIFY(copied);
        QCOMPARE(copied->count(), 1u);
        // In x both offsets are equal and only the axis counts: -10 - 3 = -13 and INT_MAX - 3. In
        // y the boxes move by 2^32 - 1: the top goes from INT_MIN to exactly INT_MAX, and the
        // bottom, 5, would pass it and stops there. Built from two corners, the rectangle needs no
        // width or height, which would not fit an int.
        QCOMPARE(copied->at(0)->rect(), QRect(QPoint(-13, INT_MAX), QPoint(INT_MAX - 3, INT_MAX)));
        e.select(0, 2);
        QCOMPARE(r->currentFrame(), e.frame(0, 2));
        r->updatePos();
    }

    void selectingAnotherAnimationStops()
    {
        Editor e;
        int ticks = 0;
        // Selects another animation from within a tick, which is where a user's click arrives
        // during playback. The third tick must be the last one.
        e.ed->tickHook = [&]() {
            if (++ticks == 3)
                e.select(2);
            // A way out for the failing case: if the selection does not end playback, the test
            // stops it after 50 ticks and fails on the count instead of hanging.
            if (ticks > 50)
                e.action("air_stop")->trigger();
        };
        e.action("air_play")->trigger();
        e.ed->tickHook = nullptr;
        QCOMPARE(ticks, 3);
        QVERIFY(e.action("air_stop")->isChecked());
    }

    // ---- find and replace ----

    void findAnimations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("found");
        // Numbers 2, 20, 200, 120, 7 ("x20y"), 8 ("Two").
        QTest::newRow("fixed equals the number") << "20" << false << false << -1 << 1;
        // The search begins after the given row. 200 and 120 contain 20 but do not equal it, and a
        // fixed text must equal a number; in a name it may occur anywhere, so x20y in row 4 is
        // found.
        QTest::newRow("fixed: not 200, but a name") << "20" << false << false << 1 << 4;
        // Row 1 holds the number 20, which contains a 2 as well, but it is where the search starts
        // from and is therefore not reported again.
        QTest::newRow("regex occurs in 200") << "2" << true << false << 1 << 2;
        QTest::newRow("regex occurs in 120") << "2" << true << false << 2 << 3;
        // The name is Two. The options below pass the case flag as false in every row, and the
        // lower-case text still finds nothing.
        QTest::newRow("case-sensitive") << "two" << false << false << -1 << -1;
        QTest::newRow("backward") << "2" << true << true << 3 << 2;
        // As a pattern, 2. would find 20 in row 1. As fixed text the dot is a dot, and no number
        // or name has one there.
        QTest::newRow("fixed text is no pattern") << "2." << false << false << -1 << -1;
        // An unclosed bracket is no valid pattern. The search must answer -1, as for any text not
        // found.
        QTest::newRow("bad pattern finds nothing") << "(" << true << false << -1 << -1;
    }
    void findAnimations()
    {
        QFETCH(QString, text);
        QFETCH(bool, regex);
        QFETCH(bool, backward);
        QFETCH(int, from);
        QFETCH(int, found);
        // The comment right above a header is the name of that animation, which makes x20y belong
        // to 7 and Two to 8. None of the animations needs a frame to be found.
        Editor e(QStringLiteral("[Begin Action 2]\n[Begin Action 20]\n[Begin Action 200]\n"
                                "[Begin Action 120]\n; x20y\n[Begin Action 7]\n; Two\n"
                                "[Begin Action 8]\n"));
        FindOptions options { { QFindRegExp, regex }, { QFindBackward, backward },
            { QFindCaseSensitive, false } };
        QCOMPARE(findAnim(e.anims(), from, text, options), found);
    }

    void findSelectsCircularlyAndReports()
    {
        Editor e;
        e.select(2);
        PromptRecorder prompts;
        // Starts at the last animation, so the only one numbered 0 is reached by going around.
        // Fixed text has to equal the number, which keeps 20 and 200 out.
        e.ed->find(QStringLiteral("0"), FindOptions { { QFindCircular, true } });
        QCOMPARE(e.label("air_sel_lb"), QStringLiteral("1 / 3"));
        e.ed->find(QStringLiteral("55"), FindOptions { { QFindCircular, true } });
        QCOMPARE(prompts.boxes().size(), 1);
        QCOMPARE(prompts.boxes().at(0).text, QStringLiteral("No animation found!"));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("expected");
        // A number as replacement becomes the whole new number and does not replace just the
        // matched digit: 0, 20 and 200 all turn into 300.
        QTest::newRow("number") << "300"
                                << "300 300 300 ";
        // Anything that is not a number is used as the name instead. The animations are still
        // found by their numbers, which stay as they were.
        QTest::newRow("name") << "Hit"
                              << "0Hit 20Hit 200Hit ";
    }
    void replaceAll()
    {
        QFETCH(QString, dest);
        QFETCH(QString, expected);
        Editor e;
        const QString before = e.text();
        // Attached before the replacement, so it counts every notice sent during it. Three
        // separate changes would refresh the editor three times.
        QSignalSpy updated(e.anims(), &QAnimations::updated);
        e.ed->replace(QStringLiteral("0"), dest, FindOptions { { QFindRegExp, true } }, true);
        // One notice for the three renamed actions, and one step to undo.
        QCOMPARE(updated.count(), 1);
        QVERIFY(e.oneUndoGives(before));
        QString got;
        for (uint i = 0; i < e.anims()->count(); ++i) {
            QAnimation* a = e.anims()->at(i);
            got += dest == QLatin1String("Hit")
                ? QStringLiteral("%1%2 ").arg(a->number()).arg(a->nameText())
                : QStringLiteral("%1 ").arg(a->number());
        }
        QCOMPARE(got, expected);
    }

    // Third-party characters: every animation and frame shown through the
    // controls, the labels well formed and the text untouched.
    void corpusCharacters_data()
    {
        QTest::addColumn<QString>("def");
        for (const char* def : { "public2/nolphin363-mugen/chars/kamijo/Kamijo.def",
                 "public2/nolphin363-mugen/chars/kabuto/kabuto.def",
                 "public2/calebe94-woiemugen/chars/DC/Nightwing/Nightwing.def",
                 "public2/ashkusa-kof-h/chars/K9999/k9999.def",
                 "public2/parkjonghyo-ikemen-aru/chars/Seulbi/Seulbi.def",
                 "public2/parkjonghyo-ikemen-aru/chars/akfg/akfg.def",
                 "public2/godot-mugen-goro/data/chars/GORO/GORO.DEF" })
            QTest::newRow(def) << QString::fromLatin1(def);
    }
    void corpusCharacters()
    {
        QFETCH(QString, def);
        // The sample characters are not needed for a build. Where they are absent the row is
        // skipped, not failed.
        if (!QFileInfo::exists(corpusPath(def)))
            QSKIP("The sample content is not here.");
        Editor e(QString(), "1.1", corpusPath(def));
        QVERIFY(e.opened);
        QVERIFY(e.anims()->count() > 0);
        const QString before = e.text();
        // The total may be -1 for a character whose frames never end, hence the optional minus
        // sign.
        const QRegularExpression label(QStringLiteral("^\\d+ / \\d+ - -?\\d+ ticks$"));
        for (uint i = 0; i < e.anims()->count(); ++i) {
            e.select(int(i));
            QCOMPARE(e.label("air_sel_lb"),
                QStringLiteral("%1 / %2").arg(i + 1).arg(e.anims()->count()));
            const uint frames = e.anims()->at(i)->frameCount();
            // An animation without frames skips this loop. Its label is the short 0 / 0, which the
            // pattern would refuse.
            for (uint f = 0; f < frames; ++f) {
                e.select(int(i), int(f));
                QVERIFY2(label.match(e.label("air_frame_sel_lb")).hasMatch(),
                    qPrintable(e.label("air_frame_sel_lb")));
            }
        }
        // Guards against a refresh that writes back what it shows. Real files hold spacing and
        // spellings that such a write would change.
        QCOMPARE(e.text(), before);
        QVERIFY(!e.ed->isModified());
    }

    // ---- GIF ----

    void gifOfCorpusCharacter()
    {
        // Skips the test when the sample character is not installed.
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        Editor e(QString(), "1.1", corpusPath(QStringLiteral("mugen11a/chars/kfm/kfm.def")));
        QVERIFY(e.opened);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        e.select(0);
        QCOMPARE(e.anims()->at(0)->number(), 0);
        DialogRecorder dialogs;
        // The chosen name has no extension. The file is looked for as stand.gif below, so the
        // editor has to add it.
        dialogs.answerFile(dir.filePath(QStringLiteral("stand")),
            QStringLiteral("Graphics Interchange Format (*.gif)"));
        e.trigger("air_save_gif");
        QFile gif(dir.filePath(QStringLiteral("stand.gif")));
        QVERIFY(gif.open(QIODevice::ReadOnly));
        // GIF87a and GIF89a share these four characters, so either version is accepted.
        QVERIFY(gif.read(6).startsWith("GIF8"));
        e.trigger("air_save_gif");
        QCOMPARE(dialogs.count(), 2);
        // The second dialog must open in the folder used by the first. Compared as QDir, so that
        // two spellings of the same path count as equal.
        QCOMPARE(QDir(dialogs.last().dir), QDir(dir.path()));
    }

    void gifFailuresAreReported()
    {
        Editor e(QStringLiteral("[Begin Action 1]\n\n[Begin Action 2]\n0,0, 0,0, 3\n"));
        PromptRecorder prompts;
        DialogRecorder dialogs;
        // Animation 1 has a header and no frames. The refusal must come before the file dialog, so
        // no dialog is counted.
        e.trigger("air_save_gif");
        QCOMPARE(prompts.boxes().size(), 1);
        QCOMPARE(prompts.boxes().at(0).text,
            QStringLiteral("You can't save an empty animation as GIF."));
        QCOMPARE(dialogs.count(), 0);
        e.select(1);
        // The animation now has a frame and the dialog is answered, but the folder does not exist,
        // so it is the writing that fails.
        dialogs.answerFile(QStringLiteral("/nonexistent-folder/x.gif"));
        e.trigger("air_save_gif");
        QCOMPARE(prompts.boxes().size(), 2);
        QCOMPARE(int(prompts.boxes().at(1).kind), int(QPrompt::Warning));
    }

    // Failed reads and writes say so; a failed save keeps the name and the
    // modified mark.
    void fileFailuresAreReported()
    {
        Editor e;
        // Makes a change first, because the test needs a modified mark that a failed save could
        // wrongly remove.
        e.get<QSpinBox>("air_frame_time")->setValue(9);
        QVERIFY(e.ed->isModified());
        const QString name = e.doc()->fileName();
        PromptRecorder prompts;
        DialogRecorder dialogs;
        dialogs.answerFile(QStringLiteral("/nonexistent-folder/x.air"));
        e.trigger("air_saveas");
        // The UTF-8 question (version 1.1), then the warning.
        QCOMPARE(prompts.boxes().size(), 2);
        QCOMPARE(prompts.boxes().at(0).title, QStringLiteral("Save as UTF-8"));
        QCOMPARE(int(prompts.boxes().at(1).kind), int(QPrompt::Warning));
        QVERIFY(e.ed->isModified());
        QCOMPARE(e.doc()->fileName(), name);
        // Saved for real, then opened from a file that is not there.
        QTemporaryDir dir;
        // The same command with a folder that exists. The UTF-8 question comes again and no
        // warning follows, so the boxes go from two to three.
        dialogs.answerFile(dir.filePath(QStringLiteral("ok.air")));
        e.trigger("air_saveas");
        QCOMPARE(prompts.boxes().size(), 3);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("ok.air"))));
        QVERIFY(!e.ed->isModified());
        // Nothing in this test writes this file. Opening it must add exactly one box, the warning.
        dialogs.answerFile(dir.filePath(QStringLiteral("missing.air")));
        e.trigger("air_open");
        QCOMPARE(prompts.boxes().size(), 4);
        QCOMPARE(int(prompts.boxes().at(3).kind), int(QPrompt::Warning));
    }

    // ---- import ----

    void importRenumberedWithSprites()
    {
        Editor e;
        QProject source;
        fillArchive(source.sprites());
        // Renames the third sprite to (9,9), the image the animation to be imported shows. The
        // destination has no sprite of that number, so the import has to bring it along.
        source.sprites()->at(2)->setItem(QSubItem(9, 9));
        source.animations()->textEditor()->fromString(
            QStringLiteral("; kick\n[begin action 5]\n9,9, 1,2, 3\n\n[Begin Action 6]\n"));
        // The last argument makes the editor's project the current one, and so the destination;
        // the other is the only possible source.
        e.shell.controller->setProjectsForTest({ e.project.get(), &source }, e.project.get());
        e.select(1);
        const QString before = e.text();
        const int sprites = int(e.project->sprites()->count());
        AnimImportInfo info = importInfo(&source);
        info.renumber = true;
        info.add = true;
        // With add set, the value is added to the old number: 5 + 1000 = 1005. The group range
        // from 0 to 5 is applied to the old numbers, so 5 is taken and 6 is left out.
        info.addValue = 1000;
        info.groupRange = true;
        info.groupFrom = 0;
        info.groupTo = 5;
        info.importSprites = true;
        ImportAnswer answer(info);
        PromptRecorder prompts;
        e.trigger("air_import_proj");
        QCOMPARE(prompts.boxes().size(), 1);
        QCOMPARE(prompts.boxes().at(0).text, QStringLiteral("1 animation(s) were imported!"));
        QCOMPARE(e.anims()->count(), 4u);
        QCOMPARE(e.anims()->at(2)->number(), 1005);
        QCOMPARE(e.anims()->at(2)->nameText(), QStringLiteral("kick"));
        QCOMPARE(e.anims()->at(2)->frameAt(0)->offsetX(), 1);
        // The import went in after the selected animation, at index 2, and pushed 200 on to index
        // 3. The selection moved to the new one.
        QCOMPARE(e.anims()->at(3)->number(), 200);
        QVERIFY(e.text().contains(QStringLiteral("[Begin Action 1005]")));
        QCOMPARE(e.label("air_sel_lb"), QStringLiteral("3 / 4"));
        QCOMPARE(int(e.project->sprites()->count()), sprites + 1);
        QVERIFY(e.project->sprites()->find(0, 9, 9) >= 0);
        // Animations and sprites have separate undo histories. One undo of the text takes back the
        // animations, and one on the sprites' own stack, just below, takes back the image.
        QVERIFY(e.oneUndoGives(before));
        e.project->sprites()->undoStack()->undo();
        QCOMPARE(int(e.project->sprites()->count()), sprites);
    }

    // Each sprite the imported frames show is copied once, in the order first
    // shown, from the first sprite of the source under its numbers.
    void importCopiesFirstSpriteUnderNumbers()
    {
        Editor e;
        QProject source;
        fillArchive(source.sprites());
        // A second (0,1), with an image of its own and the axis (0,0).
        source.sprites()->at(2)->setItem(QSubItem(0, 1));
        // Four frames and three numbers: (0,1) first and again later, (0,0) in between, and (9,9),
        // which the source does not have. Two sprites are therefore to be copied, and (0,1) comes
        // first.
        source.animations()->textEditor()->fromString(QStringLiteral(
            "[Begin Action 5]\n0,1, 0,0, 1\n0,0, 0,0, 1\n0,1, 0,0, 1\n9,9, 0,0, 1\n"));
        e.shell.controller->setProjectsForTest({ e.project.get(), &source }, e.project.get());
        e.select(1);
        const int before = int(e.project->sprites()->count());
        AnimImportInfo info = importInfo(&source);
        info.importSprites = true;
        ImportAnswer answer(info);
        PromptRecorder prompts;
        e.trigger("air_import_proj");
        QCOMPARE(prompts.boxes().size(), 1);
        QSprites* target = e.project->sprites();
        QCOMPARE(int(target->count()), before + 2);
        const QSprite* first = target->at(uint(before));
        const QSprite* second = target->at(uint(before + 1));
        QCOMPARE(first->subItem(), QSubItem(0, 1));
        // The axis tells the two source sprites under (0,1) apart: the first has (3,0), the
        // renamed later one (0,0).
        QCOMPARE(first->offset(), QPoint(3, 0));
        QCOMPARE(first->image(QSpriteImagePalette(0)).pixelIndex(0, 0), 1);
        QCOMPARE(second->subItem(), QSubItem(0, 0));
        QCOMPARE(second->offset(), QPoint(0, 0));
    }

    // The header is read as the AIR reader reads it: any spelling of the
    // number, any spacing, any letter case, something after the bracket.
    void importRenumbersEveryHeaderSpelling_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("written");
        QTest::newRow("leading zero") << "[Begin Action 010]" << "[Begin Action 300]";
        QTest::newRow("two spaces") << "[Begin  Action 10]" << "[Begin Action 300]";
        // Tabs, upper case and inner spaces are all replaced by the standard spelling, while the
        // text after the closing bracket stays.
        QTest::newRow("tabs and spaces inside")
            << "[ begin\tACTION  10 ] ; kick" << "[Begin Action 300] ; kick";
        QTest::newRow("negative") << "[Begin Action -0010]" << "[Begin Action 300]";
    }
    void importRenumbersEveryHeaderSpelling()
    {
        QFETCH(QString, header);
        QFETCH(QString, written);
        Editor e;
        QProject source;
        source.animations()->textEditor()->fromString(header + QStringLiteral("\n0,0, 0,0, 1\n"));
        // Makes sure the reader accepts this spelling at all; otherwise the checks after the
        // import would fail for a reason that has nothing to do with renumbering.
        QCOMPARE(source.animations()->count(), 1u);
        e.shell.controller->setProjectsForTest({ e.project.get(), &source }, e.project.get());
        e.select(1);
        AnimImportInfo info = importInfo(&source);
        info.renumber = true;
        // Without add, the value is the new number itself: 10 becomes 300, not 310.
        info.addValue = 300;
        ImportAnswer answer(info);
        PromptRecorder prompts;
        e.trigger("air_import_proj");
        QCOMPARE(e.anims()->count(), 4u);
        QCOMPARE(e.anims()->at(2)->number(), 300);
        // The line break is part of the search, so nothing of the old header may be left behind on
        // the line.
        QVERIFY2(e.text().contains(written + QLatin1Char('\n')), qPrintable(e.text()));
        QVERIFY(!e.text().contains(header));
    }

    void importOnlyIndexes()
    {
        Editor e;
        QProject source;
        source.animations()->textEditor()->fromString(QStringLiteral(
            "[Begin Action 4]\n0,0, 0,0, 1\nClsn2: 1\n  Clsn2[0] = 1,2,3,4\n0,1, 0,0, 2\n"
            "0,2, 0,0, 3\n"));
        e.shell.controller->setProjectsForTest({ e.project.get(), &source }, e.project.get());
        // Selects the last animation, so the imported one is appended and becomes index 3.
        e.select(2);
        AnimImportInfo info = importInfo(&source);
        info.onlyIndexes = true;
        // Both ends count: frames 0 and 1 are taken and frame 2, with its 3 ticks, is left out.
        // The box lines stand above the frame they belong to and must come along with frame 1.
        info.indexFrom = 0;
        info.indexTo = 1;
        ImportAnswer answer(info);
        PromptRecorder prompts;
        e.trigger("air_import_proj");
        QCOMPARE(e.anims()->count(), 4u);
        QAnimation* made = e.anims()->at(3);
        QCOMPARE(made->number(), 4);
        QCOMPARE(made->frameCount(), 2u);
        QCOMPARE(made->frameAt(1)->time(), 2);
        QVERIFY(made->frameAt(1)->collisionBoxes(QClsn2));
    }

    void importRefusedOrEmpty()
    {
        Editor e;
        PromptRecorder prompts;
        // No other project has been set up yet, so the source and the destination would be the
        // same, which is refused with a message.
        e.trigger("air_import_proj");
        QCOMPARE(prompts.boxes().at(0).text,
            QStringLiteral("You can't import from the destination project!"));
        QProject other;
        e.shell.controller->setProjectsForTest({ e.project.get(), &other }, e.project.get());
        // The import dialog is answered without a source project. Another project is open now, so
        // the command gets past the refusal above and has to report that nothing was taken.
        ImportAnswer answer(importInfo(nullptr));
        const QString before = e.text();
        e.trigger("air_import_proj");
        QCOMPARE(prompts.boxes().at(1).text, QStringLiteral("No animation imported!"));
        QCOMPARE(e.text(), before);
    }

    // ---- whole animations ----

    void addOnEmptyList()
    {
        Editor e { QString() };
        // Scheduled before the trigger, because the number dialog blocks inside it. The timer
        // fires once the dialog's own event loop is running and finds it among the visible
        // windows.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<GtoToDlg*>(w); d && d->isVisible()) {
                    auto* spin = d->findChild<QSpinBox*>(QStringLiteral("spinBox"));
                    // With no animation to count on from, the dialog offers 1.
                    QCOMPARE(spin->value(), 1);
                    spin->setValue(5);
                    d->accept();
                }
        });
        e.trigger("air_add");
        QCOMPARE(e.anims()->count(), 1u);
        QVERIFY(e.text().contains(QStringLiteral("[Begin Action 5]")));
        QVERIFY(e.text().contains(QStringLiteral("-1,0, 0,0, 10")));
        // The header and its first frame are written together, so one undo leads back to the empty
        // text.
        QVERIFY(e.oneUndoGives(QString()));
        QCOMPARE(e.label("air_sel_lb"), QStringLiteral("1 / 1"));
    }

    void duplicateNoKeepsNumber()
    {
        Editor e;
        e.select(1);
        PromptRecorder prompts;
        // No declines a new number, not the copy: the duplicate is made, with 20 a second time,
        // right after the original, and is selected.
        prompts.answer(QPrompt::No);
        e.trigger("air_duplicate");
        QCOMPARE(e.anims()->count(), 4u);
        QCOMPARE(e.anims()->at(2)->number(), 20);
        QCOMPARE(e.label("air_sel_lb"), QStringLiteral("3 / 4"));
    }

    void deleteLastSelectsNewLast()
    {
        Editor e;
        e.select(2);
        // Nothing is left at index 2, so the selection moves back to the new last animation and
        // the controls show its number, 20.
        e.trigger("air_delete");
        QCOMPARE(e.anims()->count(), 2u);
        QCOMPARE(e.label("air_sel_lb"), QStringLiteral("2 / 2"));
        QCOMPARE(e.get<QSpinBox>("air_number")->value(), 20);
    }

    // Apply in the text window: a changed frame line keeps that frame, and
    // the window follows the edits made through the controls.
    void textWindowApply()
    {
        Editor e;
        e.select(1, 3);
        e.trigger("air_edit_text");
        AnimEditTxt* w = e.ed->textWindow();
        QVERIFY(w->isVisible());
        QString text = w->document()->document()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("[Begin Action 20]")));
        // Edits the line of frame 2 while frame 3 is the current one. Applying the text must not
        // reset the selection to the first frame.
        text.replace(QStringLiteral("1,0, 0,0, 2"), QStringLiteral("1,0, 5,0, 2"));
        w->setText(text);
        w->findChild<QPushButton*>(QStringLiteral("pushButton_2"))->click();
        QCOMPARE(e.frame(1, 2)->offsetX(), 5);
        QCOMPARE(e.anims()->at(1)->frameIndex(), 3u);
        QCOMPARE(e.label("air_frame_sel_lb"), QStringLiteral("4 / 5 - 17 ticks"));
        QCOMPARE(e.render()->currentFrame(), e.frame(1, 3));
        // The other direction: an edit made with a control while the window is open appears in the
        // window's text.
        e.get<QSpinBox>("air_frame_time")->setValue(6);
        QVERIFY(w->document()->document()->toPlainText().contains(QStringLiteral("0,0, 0,0, 6")));
        // An empty text changes nothing.
        const QString before = e.text();
        w->setText(QString());
        w->findChild<QPushButton*>(QStringLiteral("pushButton_2"))->click();
        QCOMPARE(e.text(), before);
        // The window belongs to the animations editor, so it must not stay on screen over another
        // one.
        e.shell.controller->switchEditor(QEditorSounds);
        QVERIFY(!w->isVisible());
    }

    // Each edit of the text refreshes the editor; a hidden text window must
    // not take a copy of the current action each time (an action of
    // thousands of frames made every deletion and every keystroke cost the
    // whole action). It is filled when shown, and follows while it is.
    void hiddenTextWindowIsNotRefilled_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("frame deleted") << "air_frame_delete";
        QTest::newRow("frame added") << "air_frame_add";
        QTest::newRow("text typed") << "typed";
    }
    void hiddenTextWindowIsNotRefilled()
    {
        QFETCH(QString, change);
        Editor e;
        e.select(1, 2);
        AnimEditTxt* w = e.ed->textWindow();
        QTextDocument* shown = w->document()->document();
        auto action = [&e] {
            // The action's text separates its lines with U+2029, as Qt's text cursors do, while
            // toPlainText() gives line breaks. Without the replacement the two would never compare
            // equal.
            return e.anims()->at(1)->text().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        };
        // Runs the row's change each time it is called. The typed one appends a 0 to the first
        // frame line of action 20, so its time grows from 4 to 40 and stays valid however often
        // this is repeated.
        auto edit = [&] {
            if (change == QLatin1String("typed")) {
                QTextCursor c(e.doc()->document()->findBlockByNumber(5));
                c.movePosition(QTextCursor::EndOfBlock);
                c.insertText(QStringLiteral("0"));
            } else {
                e.trigger(change.toLatin1().constData());
            }
        };
        QVERIFY(!w->isVisible());
        edit();
        QVERIFY2(shown->isEmpty(), qPrintable(shown->toPlainText()));
        // Going to another animation and back is the second way to refresh the window. While it is
        // hidden this must not fill it either.
        e.select(2);
        e.select(1);
        QVERIFY2(shown->isEmpty(), qPrintable(shown->toPlainText()));

        // Showing the window must fill it at once with the action as it is now, including the edit
        // made while it was hidden.
        e.trigger("air_edit_text");
        QVERIFY(w->isVisible());
        QCOMPARE(shown->toPlainText(), action());
        edit();
        QCOMPARE(shown->toPlainText(), action());
        w->hide();
        edit();
        // The window was filled while it was open, so after hiding it must have dropped that copy
        // as well as ignored the new edit.
        QVERIFY2(shown->isEmpty(), qPrintable(shown->toPlainText()));
    }

    // A message of the issues list opens text mode at its line.
    void navigateOpensTextMode()
    {
        Editor e;
        e.ed->navigateTo(0, 2, 5);
        QVERIFY(e.action("air_text_mode")->isChecked());
        QCOMPARE(int(e.ed->workspace()), int(QWorkspaceText));
        QCOMPARE(int(e.shell.controller->currentEditor()), 2);
        auto* work = qobject_cast<QTextWorkspace*>(e.shell.controller->workspace(QWorkspaceText));
        // The text view works on the document itself and not on a copy, which is why typing below
        // reaches the animations.
        QCOMPARE(work->editor->document(), e.doc()->document());
        QCOMPARE(work->editor->textCursor().blockNumber(), 5);
        // Typing there rebuilds the model and the controls follow.
        e.select(1);
        QTextCursor c(e.doc()->document()->findBlockByNumber(4));
        c.movePosition(QTextCursor::EndOfBlock);
        // Steps back over the closing bracket, so the 1 lands behind the digits: [Begin Action 20]
        // becomes [Begin Action 201].
        c.movePosition(QTextCursor::Left);
        c.insertText(QStringLiteral("1"));
        QCOMPARE(e.anims()->at(1)->number(), 201);
        QCOMPARE(e.get<QSpinBox>("air_number")->value(), 201);
    }

    void cutWithoutBoxesRemovesAnimation()
    {
        Editor e;
        e.select(1);
        // No box is selected, so the command takes the whole animation. With a box selected it
        // would concern the box.
        e.ed->cut();
        QCOMPARE(e.anims()->count(), 2u);
        const QString clip = QGuiApplication::clipboard()->text();
        // Both forms are accepted, with and without the name comment above the header.
        QVERIFY(clip.startsWith(QStringLiteral("; walking\n[Begin Action 20]\n0,0, 0,0, 4\n"))
            || clip.startsWith(QStringLiteral("[Begin Action 20]\n0,0, 0,0, 4\n")));
        // The clipboard text is meant for other programs too, so its lines must be divided by
        // ordinary line breaks and not by Qt's paragraph separator.
        QVERIFY(!clip.contains(QChar::ParagraphSeparator));
        e.ed->paste();
        QCOMPARE(e.anims()->count(), 3u);
    }
};

// Supplies main() with a QApplication, which the widgets in these tests need, and runs the slots
// of the class. The moc output is included below because a class with Q_OBJECT defined in a source
// file needs it in the same file.
QTEST_MAIN(TestAnimationsEditor)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_animeditor.moc"
