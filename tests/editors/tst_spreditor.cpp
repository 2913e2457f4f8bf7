// The sprites editor over a real controller: selecting sprites, the controls
// that mirror the current sprite, the edits typed into them (one undo step
// each), axis moves, alignment with the guides and the onion skin.

#include "../app/shellfixture.h"
#include "dialogrecorder.h"
#include "spreditfixture.h"
#include "corpus.h"
#include "dialogs/spralign.h"
#include "editors/intf_org.h"
#include "editors/intf_spr.h"
#include "editors/work_animspr.h"
#include "foundation/cache.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "mugen/anim.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "modalanswer.h"
#include "promptrecorder.h"
#include "render/clklabel.h"
#include "render/panwidget.h"
#include "render/sprrender.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Three groups of four sprites (0,x), (10,x), (200,x); sprite 0 is 61 x 41
// with axis (10,-4); (10,0) and (10,1) share one image; two palettes, the
// second used by group 200.
void fillArchive(QSprites* s)
{
    // The guard lives until the function returns, so it also covers the reset of the modified flag
    // and the undo stack at the end, not just the additions between beginChange and endChange.
    QSprites::BusyGuard busy(s);
    s->beginChange();
    QRGBA colors[256];
    // Both palettes are ramps over the index: entry k is (k, 0, 0) in the first and (0, k, 0) in
    // the second. One entry is then enough to tell which palette is in use;
    // switchToTheSpritePalette looks at entry 7 and expects green 7 or red 7.
    for (int k = 0; k < 256; ++k)
        colors[k] = QRGBA(uchar(k), 0, 0);
    QSpritePalette* first = s->addPalette(colors, 0, 1, 1);
    for (int k = 0; k < 256; ++k)
        colors[k] = QRGBA(0, uchar(k), 0);
    QSpritePalette* second = s->addPalette(colors, 0, 2, 1);
    const int groups[3] = { 0, 10, 200 };
    int made = 0;
    for (int g : groups) {
        // made runs on across the groups and equals the sprite's position in the archive, 0 to 11,
        // while i restarts at 0 for each group. Position 6 is therefore (10,2) and position 8 is
        // (200,0). The tests select by position and check group and number, so they depend on this
        // order.
        for (int i = 0; i < 4; ++i, ++made) {
            QImage img(made == 0 ? 61 : 8 + made, made == 0 ? 41 : 6, QImage::Format_Indexed8);
            // Width and axis follow from the position: made 3 gives an image 8 + 3 = 11 wide and 6
            // high, with axis (3,-3). Sprite 0 has odd sides, so halving them drops a remainder,
            // which the alignment rows need.
            img.setColorCount(256);
            // Position 5 is filled with 4, the value position 4 has, but it is still 13 wide here.
            // Only the setImage call after the loops gives it the 12 pixel wide image of position
            // 4.
            img.fill(uint(made == 5 ? 4 : made));
            QSprite* sp = s->add();
            sp->setImage(img, Share, false, Ignore, QSubItem());
            sp->setProperties(QSubItem(g, i), made == 0 ? QPoint(10, -4) : QPoint(made, -made),
                g == 200 ? second : first, 0);
        }
    }
    // (10,1) takes the image of (10,0).
    s->at(5)->setImage(s->at(4)->image(), Share, false, Ignore, QSubItem());
    s->endChange();
    // Adding the sprites must not count as an edit: the tests expect an unmodified archive and
    // compare the undo count with fixed numbers that start from zero.
    s->setModified(false);
    s->undoStack()->clear();
}

// The controller with the real workspace, sprites editor and organizer; the
// other editors and panels are the shell's fakes.
struct Editor {
    // Filled and Empty both create and show a project and differ only in whether sprites are
    // added. NoProject leaves the controller without one, for the tests that load a character from
    // disk through openProject.
    enum Start { Filled, Empty, NoProject };
    explicit Editor(Start start = Filled)
        : shell(false)
    {
        QInterface* c = shell.controller;
        c->registerWorkspace(new FakeWorkspace(QWorkspaceText, "text"));
        work = new QAnimSpriteWorkspace(c);
        c->registerWorkspace(work);
        // The real sprites editor is registered second, between the fake for entry 0 of
        // editorTraits and the fakes for entries 2 to 5, so it stands where entry 1 would be.
        c->registerEditor(new FakeEditor(editorTraits[0]));
        ed = new QSpritesEditor(c);
        c->registerEditor(ed);
        for (int i = 2; i < 6; ++i)
            c->registerEditor(new FakeEditor(editorTraits[i]));
        org = new QOrganizerEditor(c);
        c->registerExtraEditor(org);
        c->registerExtraEditor(new FakeExtra(QExtraPalettes, "palettes", 116));
        c->registerExtraEditor(new FakeExtra(QExtraThumbnails, "thumbnails", 305));
        // Returning here leaves project null, and the destructor reads that as a sign that it has
        // nothing to take back from the controller.
        if (start == NoProject)
            return;
        project = std::make_unique<QProject>();
        if (start == Filled)
            fillArchive(project->sprites());
        show(project.get());
    }
    // The test's projects are not the controller's to delete.
    ~Editor()
    {
        // Members are destroyed in reverse order, so project goes before shell. Without this call
        // the controller would still hold a pointer to a deleted project when its own destructor
        // runs. A project the controller opened itself, under NoProject, is left with it.
        if (project)
            shell.controller->setProjectsForTest({}, nullptr);
    }

    void show(QProject* p)
    {
        // The project has to be current before the switch, so that the sprites editor is entered
        // with its archive in place. The method can be called again to swap projects within a
        // test, as onionSkin does; the list then holds just the new one.
        shell.controller->setProjectsForTest({ p }, p);
        shell.controller->updateCurrentProject();
        shell.controller->switchEditor(QEditorSprites);
    }
    QSprites* sprites() const { return ed->archive(); }
    QUndoStack* undo() const { return sprites()->undoStack(); }
    QWidget* control(const char* name, unsigned int i = 0) const
    {
        // One control name can stand for more than one widget; i picks which. The widgets of
        // spr_onion_sel at 0 and 1, for example, are two different scroll bars that show the same
        // value.
        return shell.controller->control(QLatin1String(name), i);
    }
    QSpinBox* spin(const char* name) const { return qobject_cast<QSpinBox*>(control(name)); }
    QString label(const char* name, unsigned int i = 0) const
    {
        auto* l = qobject_cast<QLabel*>(control(name, i));
        // A missing control, or one that is not a QLabel, gives a text no test expects, so the
        // comparison fails with a readable message. spin and bar return null in that case.
        return l ? l->text() : QStringLiteral("<none>");
    }
    QScrollBar* bar(const char* name, unsigned int i = 0) const
    {
        return qobject_cast<QScrollBar*>(control(name, i));
    }
    QAction* action(const char* name) const
    {
        return shell.controller->actionManager()->fromName(QLatin1String(name));
    }
    // Calls the slot by its name through the meta-object, without going through the menu action
    // that normally leads to it. The result is not looked at, so the name has to match a slot of
    // the editor exactly.
    void trigger(const char* name) const { QMetaObject::invokeMethod(ed, name); }
    QPoint axis(int pos) const { return sprites()->at(uint(pos))->offset(); }
    QString title() const { return shell.controller->leftPanel()->title(); }

    Shell shell;
    QAnimSpriteWorkspace* work = nullptr;
    QSpritesEditor* ed = nullptr;
    QOrganizerEditor* org = nullptr;
    std::unique_ptr<QProject> project;
};

} // namespace

// Each test builds its own Editor, and init and cleanup replace the global configMan around it, so
// neither sprites nor settings carry over. A setting that must hold while the editor is being
// built is written before the Editor is declared; one that is read later can be written afterwards
// and followed by definePos to refresh the controls.
class TestSpritesEditor : public QObject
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
        // Tests write their settings straight into this object. Building it anew from the defaults
        // before each test, and dropping the stream cache with it, keeps the result independent of
        // the order in which the tests run.
        configMan = new QConfigManager;
        configMan->loadDefaults();
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void menuAndControls()
    {
        Editor e;
        QMenu* menu = e.ed->menuItem();
        QVERIFY(menu);
        QStringList names;
        int separators = 0;
        for (QAction* a : menu->actions()) {
            // QMenu lists separators among its actions, so they are counted apart: the menu holds
            // 20 + 3 = 23 entries altogether.
            if (a->isSeparator())
                ++separators;
            else
                names << a->text();
        }
        QCOMPARE(names.size(), 20);
        QCOMPARE(separators, 3);
        QVERIFY(e.action("spr_frame_spr")->isCheckable());
        QVERIFY(menu->actions().contains(e.action("spr_frame_spr")));
        // The step action is registered with the action manager but has no menu entry, so a loop
        // over the menu does not reach it.
        QVERIFY(!menu->actions().contains(e.action("spr_next")));
        // Placed before the Tools menu.
        const QList<QAction*> bar = e.shell.window->menuBar()->actions();
        // The inner expression looks up the entry second from the end and so yields size - 2. The
        // editor's menu has to sit directly before that entry, at size - 3.
        QCOMPARE(bar.indexOf(menu->menuAction()) + 1,
            int(bar.indexOf(e.shell.window->menuBar()->actions().at(bar.size() - 2))));

        // The limits are those of 16 bit fields: group and number are unsigned, 0 to 65535, and
        // the axis is signed, -32768 to 32767.
        QCOMPARE(e.spin("spr_grp")->minimum(), 0);
        QCOMPARE(e.spin("spr_num")->maximum(), 65535);
        QCOMPARE(e.spin("spr_xaxis")->minimum(), -32768);
        QCOMPARE(e.spin("spr_yaxis")->maximum(), 32767);
        QCOMPARE(e.label("spr_grp_lb"), QStringLiteral("Group:"));
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("1 / 12"));
        QVERIFY(e.control("spr_onion_sel", 1) != e.control("spr_onion_sel", 0));
        // Scroll bars count positions from 0 and labels from 1, so twelve sprites mean a maximum
        // of 11 beside a label of "1 / 12".
        QCOMPARE(e.bar("spr_sel")->maximum(), 11);
        QCOMPARE(e.bar("spr_onion_sel", 1)->maximum(), 11);
    }

    // The shipped layout names only controls and actions that exist, and
    // the icon set has an icon for every action of the editor.
    void classicLayoutAndIcons()
    {
        Editor e;
        // Collects the name attribute of the elements called element whose name begins with
        // prefix. A file that cannot be opened gives an empty list rather than a failure, so a
        // loop over the result would pass without checking anything.
        auto names = [](const QString& path, const char* element, const char* prefix) {
            QFile f(path);
            QStringList out;
            if (!f.open(QIODevice::ReadOnly))
                return out;
            QXmlStreamReader xml(&f);
            // readNextStartElement returns false at each closing tag, not just at the end of the
            // document. Going on until atEnd lets the loop climb out of nested elements and reach
            // their siblings; the isStartElement test then skips the stops made at closing tags.
            while (xml.readNextStartElement() || !xml.atEnd()) {
                if (xml.isStartElement() && xml.name() == QLatin1String(element)) {
                    const QString n = xml.attributes().value(QStringLiteral("name")).toString();
                    if (n.startsWith(QLatin1String(prefix)))
                        out << n;
                }
                if (xml.hasError())
                    break;
            }
            return out;
        };
        const QString data = QStringLiteral(TQ_SOURCE_DIR "/data");
        const QStringList placed = names(data + "/presets/Classic.xml", "control", "spr_");
        // The fixed count also catches an unreadable or renamed layout file, for which names would
        // return nothing and the loop below would have no work to do.
        QCOMPARE(placed.size(), 34);
        for (const QString& n : placed)
            QVERIFY2(e.shell.controller->controls().contains(n), qPrintable(n));
        for (const QString& n : names(data + "/presets/Classic.xml", "button", "spr_"))
            QVERIFY2(e.action(qPrintable(n)), qPrintable(n));
        const QStringList icons = names(data + "/iconsets/Classic/Iconset.xml", "icon", "spr_");
        // Compares actions and not names: it is enough that one icon name resolves, through the
        // action manager, to the same QAction object that the menu holds.
        for (QAction* a : e.ed->menuItem()->actions())
            if (!a->isSeparator())
                QVERIFY(std::any_of(icons.begin(), icons.end(),
                    [&](const QString& n) { return e.action(qPrintable(n)) == a; }));
    }

    // Selecting through the scroll bar shows the sprite; a typed group is
    // one undo step and marks the panel title; echoes push nothing.
    void selectAndEdit()
    {
        Editor e;
        QCOMPARE(e.title(), QStringLiteral("Sprites"));
        // Setting the scroll bar stands for the user dragging it. Position 3 is (0,3), so the
        // label reads 4 and the axis is (3,-3).
        e.bar("spr_sel")->setValue(3);
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("4 / 12"));
        QCOMPARE(e.spin("spr_grp")->value(), 0);
        QCOMPARE(e.spin("spr_num")->value(), 3);
        QCOMPARE(e.spin("spr_xaxis")->value(), 3);
        QCOMPARE(e.spin("spr_yaxis")->value(), -3);
        QCOMPARE(e.label("spr_info_lb"), QStringLiteral("11 x 6 px (8 bit) - unique"));
        // Position 5 was built 13 wide but then took the image of position 4, hence 12 here and
        // "shared".
        e.bar("spr_sel")->setValue(5);
        QCOMPARE(e.label("spr_info_lb"), QStringLiteral("12 x 6 px (8 bit) - shared"));
        e.bar("spr_sel")->setValue(0);
        QCOMPARE(e.label("spr_info_lb"), QStringLiteral("61 x 41 px (8 bit) - unique"));
        // Selections and their echoes into the controls change nothing.
        QCOMPARE(e.undo()->count(), 0);
        QVERIFY(!e.sprites()->isModified());

        e.bar("spr_sel")->setValue(3);
        e.spin("spr_grp")->setValue(7);
        QCOMPARE(e.sprites()->at(3)->itemGroup(), 7);
        QCOMPARE(e.undo()->count(), 1);
        QCOMPARE(e.title(), QStringLiteral("Sprites*"));
        // The undone step is still on the stack with the index back at 0. Typing a number then
        // pushes a new step, which discards the undone one, so the index is 1 again and not 2.
        e.ed->undo();
        QCOMPARE(e.sprites()->at(3)->itemGroup(), 0);
        QCOMPARE(e.spin("spr_grp")->value(), 0);
        e.spin("spr_num")->setValue(9);
        QCOMPARE(e.sprites()->at(3)->itemIndex(), 9);
        QCOMPARE(e.undo()->index(), 1);

        // Stepping through the actions.
        e.action("spr_next")->trigger();
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("5 / 12"));
        e.action("spr_prev")->trigger();
        e.action("spr_prev")->trigger();
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("3 / 12"));
        e.action("spr_next_grp")->trigger();
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("5 / 12"));
        QCOMPARE(e.spin("spr_grp")->value(), 10);
        e.bar("spr_sel")->setValue(11);
        // At the last sprite the step stops; it does not wrap round to the first.
        e.action("spr_next")->trigger();
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("12 / 12"));
    }

    void definePosRefreshesAnUnchangedPosition()
    {
        Editor e;
        e.ed->definePos(2);
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("3 / 12"));
        // Text planted behind the editor's back. If definePos returned early because the position
        // is already 2, the label would stay stale.
        qobject_cast<QLabel*>(e.control("spr_sel_lb"))->setText(QStringLiteral("stale"));
        e.ed->definePos(2);
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("3 / 12"));
        // A position past the end is limited to the last sprite: 400 becomes 11, shown as 12.
        e.ed->definePos(400);
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("12 / 12"));
        // From the issues list: a sprite position.
        e.ed->navigateTo(0, 4, 0);
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("5 / 12"));
        // A palette goes to the palettes panel; an inert one takes nothing.
        e.ed->navigateTo(0, 1, 1);
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("5 / 12"));
    }

    void frameSprite_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        // The sprite (10,2) lies at position 6, so the label reads 7. The other two rows must stay
        // on position 1, where the test puts the editor before it leaves it.
        QTest::newRow("frame's sprite") << true << 10 << 2 << "7 / 12";
        QTest::newRow("sprite not in the archive") << true << 99 << 0 << "2 / 12";
        QTest::newRow("toggle off") << false << 10 << 2 << "2 / 12";
    }
    void frameSprite()
    {
        QFETCH(bool, checked);
        QFETCH(int, group);
        QFETCH(int, index);
        QFETCH(QString, shown);
        Editor e;
        QAnimation* anim = e.project->animations()->add(0);
        QVERIFY(anim);
        anim->addFrame()->setSprite(QSubItem(group, index));
        e.ed->definePos(1);
        e.action("spr_frame_spr")->setChecked(checked);
        // What the animation view leaves in the renderer.
        e.shell.controller->switchEditor(QEditorAnimations);
        QSprRender* r = e.work->render;
        r->setRenderMode(QRenderAnimation);
        r->setIndex(0);
        r->setFrame(0);
        QVERIFY(r->currentFrame());
        e.shell.controller->switchEditor(QEditorSprites);
        QCOMPARE(e.label("spr_sel_lb"), shown);
        QCOMPARE(r->renderMode(), QRenderSprite);
    }

    void frameToggleIsKeptBetweenRuns()
    {
        // Written before the editor exists, because initialized reads it to restore the toggle.
        configMan->settings[QStringLiteral("switch_frame_spr")] = true;
        {
            Editor e;
            e.ed->initialized();
            QVERIFY(e.action("spr_frame_spr")->isChecked());
            // Restoring the toggle does not switch editors.
            QCOMPARE(e.shell.controller->currentEditor(), QEditorSprites);
            e.action("spr_frame_spr")->setChecked(false);
        }
        // Read after the block has destroyed the editor and its shell, so the stored value has to
        // outlive them, as it would between two runs.
        QCOMPARE(configMan->settings.value(QStringLiteral("switch_frame_spr")), QVariant(false));
    }

    void emptyArchiveDisablesAndSurvivesEveryAction()
    {
        Editor e(Editor::Empty);
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("0 / 0"));
        QCOMPARE(e.label("spr_info_lb"), QStringLiteral("No image"));
        QCOMPARE(e.label("spr_onion_lb"), QStringLiteral("0 / 0"));
        QCOMPARE(e.spin("spr_xaxis")->value(), 0);
        QVERIFY(!e.spin("spr_grp")->isEnabled());
        QVERIFY(!e.action("spr_next")->isEnabled());
        QVERIFY(!e.action("spr_delete")->isEnabled());
        QVERIFY(e.action("spr_add")->isEnabled());
        QCOMPARE(e.bar("spr_sel")->maximum(), 0);
        PromptRecorder prompts;
        // Every file dialog and small dialog answers as cancelled.
        DialogRecorder dialogs;
        spredit::Answers answers;
        // Goes through the whole menu with no scripted answers, so an action that opens a dialog
        // sees it cancelled. The archive has to come out with no sprites and no undo step.
        for (QAction* a : e.ed->menuItem()->actions())
            if (!a->isSeparator())
                a->trigger();
        // Called by name, these slots run whatever the state of their actions. With no current
        // sprite, each has to cope with having nothing to work on.
        for (const char* slot : { "prevSpr", "nextSpr", "prevGrp", "nextGrp", "axisLeft", "axisUp",
                 "axisRight", "axisDown", "alignTopLeft", "alignBotRight", "alignCenterCenter",
                 "updateSel", "imgEditClosed" })
            e.trigger(slot);
        e.ed->definePos(5);
        // Being disabled stops a user's input but not setValue, so these calls do send the change
        // signals to the editor, which must not turn them into undo steps.
        e.spin("spr_grp")->setValue(3);
        e.spin("spr_xaxis")->setValue(3);
        qobject_cast<QAbstractButton*>(e.control("spr_onion_skin"))->setChecked(true);
        qobject_cast<QAbstractButton*>(e.control("spr_dec_load"))->setChecked(true);
        QCOMPARE(e.undo()->count(), 0);
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("0 / 0"));
        QCOMPARE(e.sprites()->count(), 0);
        // Only the refusals: an empty archive is not saved (Save goes the
        // Save As way, since it has no file), and a single project has no
        // other to import from.
        QStringList texts;
        for (const PromptRecorder::Box& box : prompts.boxes())
            texts << box.text;
        QCOMPARE(texts,
            QStringList({ "You can't save an empty SFF because M.U.G.E.N. will not open it.",
                "You can't save an empty SFF because M.U.G.E.N. will not open it.",
                "You can't import from the destination project!" }));
    }

    void reversedAxis()
    {
        Editor e;
        configMan->settings[QStringLiteral("reverse_spr_axis")] = true;
        // The setting was changed after the editor had filled its controls, so this call is needed
        // to show them again. The stored axis (10,-4) now reads (-10,4).
        e.ed->definePos(0);
        QCOMPARE(e.spin("spr_xaxis")->value(), -10);
        QCOMPARE(e.spin("spr_yaxis")->value(), 4);
        // Entries are negated on the way in as well: 3 is stored as -3, and y keeps its -4 because
        // it was not touched.
        e.spin("spr_xaxis")->setValue(3);
        QCOMPARE(e.axis(0), QPoint(-3, -4));
        // A move to the left raises the stored x; the control shows it negated.
        e.action("spr_pos_left")->trigger();
        QCOMPARE(e.axis(0), QPoint(-2, -4));
        QCOMPARE(e.spin("spr_xaxis")->value(), 2);
    }

    // The archive holds an axis in 16 bits: moves and entries stop at its
    // ends rather than wrap round when saved.
    void axisStaysWithinSixteenBits()
    {
        Editor e;
        e.sprites()->at(0)->setOffset(QPoint(32767, -32768));
        e.ed->definePos(0);
        // Left raises the stored x and down lowers the stored y, so from this corner both moves
        // would leave the range.
        e.action("spr_pos_left")->trigger();
        e.action("spr_pos_down")->trigger();
        QCOMPARE(e.axis(0), QPoint(32767, -32768));
        QCOMPARE(QPoint(e.spin("spr_xaxis")->value(), e.spin("spr_yaxis")->value()),
            QPoint(32767, -32768));
        // Here setOffset itself does the limiting, without the editor: 70000 becomes 32767 and
        // -70000 becomes -32768.
        e.sprites()->at(0)->setOffset(QPoint(70000, -70000));
        QCOMPARE(e.axis(0), QPoint(32767, -32768));

        // Shown negated, the lowest entry is one past the highest axis.
        configMan->settings[QStringLiteral("reverse_spr_axis")] = true;
        e.sprites()->at(0)->setOffset(QPoint(0, 0));
        e.ed->definePos(0);
        // Negating -32768 gives 32768, which does not fit in a signed 16 bit field, so 32767 is
        // stored. The axis was set to 0 beforehand so that both entries are real changes.
        e.spin("spr_xaxis")->setValue(-32768);
        e.spin("spr_yaxis")->setValue(-32768);
        QCOMPARE(e.axis(0), QPoint(32767, 32767));
    }

    void axisMoves_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QPoint>("axis");
        // The arrows name the way the picture moves, which is opposite to the change of the axis
        // inside it: moving left takes x from 10 to 11, and moving up takes y from -4 to -3.
        QTest::newRow("left") << "spr_pos_left" << QPoint(11, -4);
        QTest::newRow("right") << "spr_pos_right" << QPoint(9, -4);
        QTest::newRow("up") << "spr_pos_up" << QPoint(10, -3);
        QTest::newRow("down") << "spr_pos_down" << QPoint(10, -5);
    }
    void axisMoves()
    {
        QFETCH(QString, action);
        QFETCH(QPoint, axis);
        Editor e;
        e.action(qPrintable(action))->trigger();
        QCOMPARE(e.axis(0), axis);
        QCOMPARE(e.undo()->count(), 1);
        QCOMPARE(QPoint(e.spin("spr_xaxis")->value(), e.spin("spr_yaxis")->value()), axis);
        // The axis dragged in the view reaches the controls only.
        emit e.work->render->axisChanged(QPoint(1, 2));
        QCOMPARE(e.spin("spr_xaxis")->value(), 1);
        QCOMPARE(e.axis(0), axis);
        QCOMPARE(e.undo()->count(), 1);
    }

    void alignment_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QPoint>("axis");
        QTest::addColumn<int>("steps");
        // 61 x 41: halves drop the remainder; x 10 stays in place for left.
        QTest::newRow("center center") << "spr_align_centercenter" << QPoint(30, 20) << 2;
        QTest::newRow("top left") << "spr_align_topleft" << QPoint(0, 0) << 2;
        QTest::newRow("top center") << "spr_align_topcenter" << QPoint(30, 0) << 2;
        QTest::newRow("top right") << "spr_align_topright" << QPoint(61, 0) << 2;
        QTest::newRow("center left") << "spr_align_centerleft" << QPoint(0, 20) << 2;
        QTest::newRow("center right") << "spr_align_centerright" << QPoint(61, 20) << 2;
        QTest::newRow("bottom left") << "spr_align_bottomleft" << QPoint(0, 41) << 2;
        QTest::newRow("bottom center") << "spr_align_bottomcenter" << QPoint(30, 41) << 2;
        QTest::newRow("bottom right") << "spr_align_bottomright" << QPoint(61, 41) << 2;
    }
    void alignment()
    {
        QFETCH(QString, action);
        QFETCH(QPoint, axis);
        QFETCH(int, steps);
        Editor e;
        QCOMPARE(e.work->render->guidePos(), QPoint(0, 0));
        e.action(qPrintable(action))->trigger();
        QCOMPARE(e.axis(0), axis);
        QCOMPARE(e.undo()->count(), steps);
        // Already aligned: nothing changes, no step.
        e.action(qPrintable(action))->trigger();
        QCOMPARE(e.undo()->count(), steps);
    }

    // The alignment tools change the archive themselves; the editor hands
    // them its archive and shows the current sprite's new axis after them.
    void alignmentToolsRedrawTheSprite()
    {
        Editor e;
        e.bar("spr_sel")->setValue(3);
        const int x = e.spin("spr_xaxis")->value();
        const int y = e.spin("spr_yaxis")->value();
        spredit::Answers answers;
        // Plays the part of the tool and touches the archive alone: position 3 goes from (3,-3) to
        // (8,-1). The spin boxes can show this only if the editor reads the sprite again once the
        // tool has returned.
        answers.align = [](QSprites* s) {
            for (uint i = 0; i < uint(s->count()); ++i)
                s->at(i)->setOffset(s->at(i)->offset() + QPoint(5, 2));
        };
        e.action("spr_align")->trigger();
        QCOMPARE(answers.asked, QStringList { QStringLiteral("alignSprites") });
        QCOMPARE(answers.alignArchive, e.sprites());
        QCOMPARE(answers.alignParent, e.shell.controller->mainWindow());
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("4 / 12"));
        QCOMPARE(e.spin("spr_xaxis")->value(), x + 5);
        QCOMPARE(std::abs(e.spin("spr_yaxis")->value() - y), 2);
    }

    // The real tool: Apply moves the chosen sprites and redraws the current
    // one while the tool is still open.
    void alignmentToolItself()
    {
        Editor e;
        e.bar("spr_sel")->setValue(3);
        const int x = e.spin("spr_xaxis")->value();
        const int y = e.spin("spr_yaxis")->value();
        int shownWhileOpen = 0;
        // The tool runs its own event loop inside trigger, so this callback does its work while
        // the tool is open. It reads the spin box between the two button clicks; the value stays
        // 0, and the later comparison with x + 4 = 7 fails, if the callback never gets that far.
        onModal([&](QWidget* w) {
            auto* tool = qobject_cast<SprAlign*>(w);
            QVERIFY(tool);
            auto* list = tool->findChild<QListView*>("list");
            QCOMPARE(list->model(), e.sprites());
            // Row 3 of the tool's list is the sprite shown in the editor, since the list uses the
            // archive itself as its model.
            list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::Select);
            tool->findChild<QSpinBox*>("xVal")->setValue(4);
            tool->findChild<QSpinBox*>("yVal")->setValue(-1);
            tool->findChild<QPushButton*>("pushButton")->click();
            shownWhileOpen = e.spin("spr_xaxis")->value();
            tool->findChild<QPushButton*>("pushButton_2")->click();
        });
        e.action("spr_align")->trigger();
        QCOMPARE(shownWhileOpen, x + 4);
        QCOMPARE(e.spin("spr_yaxis")->value(), y - 1);
        QCOMPARE(e.undo()->count(), 1);
    }

    void onionSkin()
    {
        Editor e;
        e.ed->definePos(5);
        auto* box = qobject_cast<QAbstractButton*>(e.control("spr_onion_skin"));
        // Switching the onion skin on starts it at the current sprite, position 5, which is
        // (10,1). From then on its own scroll bar moves it, without changing the sprites or the
        // undo stack.
        box->setChecked(true);
        QVERIFY(e.ed->editorData()->onionSkin);
        QCOMPARE(e.ed->editorData()->onionIndex, 5u);
        QCOMPARE(e.label("spr_onion_lb"), QStringLiteral("6 / 12 (10, 1)"));
        QCOMPARE(e.bar("spr_onion_sel", 1)->value(), 5);
        e.bar("spr_onion_sel", 1)->setValue(8);
        QCOMPARE(e.label("spr_onion_lb"), QStringLiteral("9 / 12 (200, 0)"));
        QCOMPARE(e.undo()->count(), 0);

        // Each archive keeps its own onion skin.
        QProject other;
        // This second project is declared after e and so is destroyed before it. Showing e's own
        // project again further down takes it out of the controller in time.
        fillArchive(other.sprites());
        e.show(&other);
        QVERIFY(!box->isChecked());
        QCOMPARE(e.ed->editorData()->onionIndex, 0u);
        e.show(e.project.get());
        QVERIFY(box->isChecked());
        QCOMPARE(e.label("spr_onion_lb"), QStringLiteral("9 / 12 (200, 0)"));

        // Sprites removed past the onion index: it moves to the last one.
        {
            // Five of twelve sprites go, leaving positions 0 to 6, so the onion index 8 has to
            // drop to 6, which is (10,2). The block ends the guard before updateRange runs.
            QSprites::BusyGuard busy(e.sprites());
            for (int i = 0; i < 5; ++i)
                e.sprites()->remove(uint(e.sprites()->count() - 1));
        }
        e.ed->updateRange();
        QCOMPARE(e.ed->editorData()->onionIndex, 6u);
        QCOMPARE(e.label("spr_onion_lb"), QStringLiteral("7 / 7 (10, 2)"));
        QCOMPARE(e.bar("spr_onion_sel")->maximum(), 6);
    }

    void viewOptionsAreStored()
    {
        Editor e;
        auto* trans = qobject_cast<QAbstractButton*>(e.control("spr_trans_color"));
        // Flipped relative to its present state, so the test does not depend on which default the
        // settings have.
        trans->setChecked(!trans->isChecked());
        QCOMPARE(configMan->settings.value(QStringLiteral("show_trans_color")).toBool(),
            trans->isChecked());
        // The second widget mirrors the first.
        QCOMPARE(qobject_cast<QAbstractButton*>(e.control("spr_trans_color", 1))->isChecked(),
            trans->isChecked());
        auto* pal = qobject_cast<QAbstractButton*>(e.control("spr_switch_pal"));
        pal->setChecked(!pal->isChecked());
        QCOMPARE(configMan->settings.value(QStringLiteral("switch_to_imgpal")).toBool(),
            pal->isChecked());
        qobject_cast<QAbstractButton*>(e.control("spr_dec_load"))->setChecked(true);
        QVERIFY(e.sprites()->at(0)->flag(DecompressOnLoad));
        // Just the decompress flag belongs to the sprite and costs an undo step; the two view
        // options before it go to the settings and add none.
        QCOMPARE(e.undo()->count(), 1);
    }

    // With the sprite's own palette followed, group 200 draws with the
    // second palette even though the palettes panel takes no part.
    void switchToTheSpritePalette()
    {
        configMan->settings[QStringLiteral("switch_to_imgpal")] = true;
        Editor e;
        e.ed->definePos(8);
        // Position 8 is (200,0), the first sprite of the second palette. Entry 7 is a good probe
        // because a missing entry would come back as 0 and not as 7.
        QCOMPARE(e.sprites()->paletteIndex(), 1);
        QCOMPARE(qGreen(e.work->render->colorTable().value(7)), 7);
        configMan->settings[QStringLiteral("switch_to_imgpal")] = false;
        // With following switched off, position 9 is also in group 200 but must be drawn with the
        // first palette, chosen here by hand.
        e.sprites()->setPaletteIndex(0);
        e.ed->definePos(9);
        QCOMPARE(qRed(e.work->render->colorTable().value(7)), 7);
    }

    void statusTexts()
    {
        Editor e;
        emit e.work->render->cursorChanged(QPoint(3, -4));
        QCOMPARE(e.shell.controller->statusField(0)->text(), QStringLiteral("Position: 3, -4"));
        QCOMPARE(e.shell.controller->statusField(1)->text(),
            QStringLiteral("Horizontal guide: 0, Vertical guide: 0"));
        // The version is written as its four bytes from the highest down, so 0x02000100 reads
        // 2.0.1.0. The cursor signal is sent again before the field is read.
        e.sprites()->setVersion(0x02000100);
        emit e.work->render->cursorChanged(QPoint(0, 0));
        QCOMPARE(e.shell.controller->statusField(2)->text(), QStringLiteral("Version: 2.0.1.0"));
    }

    // The organizer removes the shown sprite: the editor must not read the
    // deleted sprite when the organizer reports the change.
    void organizerDeletesTheShownSprite()
    {
        configMan->settings[QStringLiteral("show_organizer")] = true;
        Editor e;
        QCOMPARE(e.shell.controller->currentExtraEditor(), QExtraOrganizer);
        e.ed->definePos(4);
        QListView* list = e.org->listView();
        QVERIFY(list && list->model() == e.sprites());
        // The organizer deletes what is selected in its list, and that is row 4, the same sprite
        // (10,0) the editor is showing.
        list->selectionModel()->select(list->model()->index(4, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        PromptRecorder prompts;
        prompts.answer(QPrompt::Yes);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(e.sprites()->count(), 11);
        // The position stays at 4 and now holds the next sprite, (10,1), which is why the number
        // reads 1.
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("5 / 11"));
        QCOMPARE(e.spin("spr_num")->value(), 1);
        // A move keeps the moved sprite selected.
        list->selectionModel()->select(list->model()->index(4, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Moving (10,1) to the top changes its position from 4 to 0. The editor follows the
        // sprite, so the group stays 10 while the label drops to 1. With the deletion this makes
        // two undo steps.
        e.action("org_top")->trigger();
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("1 / 11"));
        QCOMPARE(e.spin("spr_grp")->value(), 10);
        QCOMPARE(e.undo()->count(), 2);
    }

    void kfmStepsThroughEverySprite()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        QTemporaryDir tmp;
        const QDir source(corpusPath(QStringLiteral("mugen11a/chars/kfm")));
        for (const QString& name : source.entryList(QDir::Files))
            QVERIFY(copyCorpusFile(source.filePath(name), tmp.filePath(name)));
        Editor e(Editor::NoProject);
        // Set up before the project is opened, so a message box raised by the loading would count
        // as a failure too.
        PromptRecorder prompts;
        e.shell.controller->openProject(tmp.filePath(QStringLiteral("kfm.def")));
        e.shell.controller->switchEditor(QEditorSprites);
        QSprites* s = e.sprites();
        QVERIFY(s);
        QVERIFY(s->count() > 100);
        e.ed->definePos(0);
        for (int i = 1; i < s->count(); ++i) {
            e.action("spr_next")->trigger();
            QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("%1 / %2").arg(i + 1).arg(s->count()));
            QVERIFY(e.work->render->currentSprite());
        }
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(s->undoStack()->count(), 0);
    }

    // Third-party characters (odd names, mixed encodings, SFF v1 and v2):
    // every sprite shows its number and image without a message box.
    void publicCharactersStepThroughEverySprite_data()
    {
        QTest::addColumn<QString>("def");
        for (const QString& def :
            corpusFiles(QStringLiteral("public2"), { QStringLiteral("*.def") }))
            if (def.contains(QLatin1String("/chars/")))
                QTest::newRow(qPrintable(def.section(QLatin1Char('/'), -2))) << def;
    }
    void publicCharactersStepThroughEverySprite()
    {
        TQ_REQUIRE_CORPUS("public2");
        QFETCH(QString, def);
        // These characters are opened where they lie, not from a copy as in the kfm test, so the
        // backup on loading is switched off.
        configMan->settings[QStringLiteral("backup_onload")] = false;
        Editor e(Editor::NoProject);
        e.shell.controller->openProject(def);
        e.shell.controller->switchEditor(QEditorSprites);
        QSprites* s = e.sprites();
        if (!s || s->count() == 0)
            QSKIP("no sprites loaded");
        // Created after the loading, so the final count covers just the stepping.
        PromptRecorder prompts;
        e.ed->definePos(0);
        for (int i = 1; i < s->count(); ++i)
            e.action("spr_next")->trigger();
        // Both numbers come from one argument. Next stops at the last sprite but never skips ahead
        // here, so reaching the count after count - 1 steps means that no step was lost.
        QCOMPARE(e.label("spr_sel_lb"), QStringLiteral("%1 / %1").arg(s->count()));
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(s->undoStack()->count(), 0);
    }
};

QTEST_MAIN(TestSpritesEditor)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_spreditor.moc"
