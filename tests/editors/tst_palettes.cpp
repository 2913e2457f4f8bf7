// The palettes panel: selecting palettes, writing colour edits back as undo
// steps of the archive, the palette list operations, palette files and the
// advanced palette editor, over a small hand-built archive.

#include "../mugen/sprfixture.h"

#include "app/intf.h"
#include "dialogs/editdlgs.h"
#include "dialogs/paldlgs.h"
#include "editors/intf_org.h"
#include "editors/intf_pal.h"
#include "editors/work_animspr.h"
#include "corpus.h"
#include "dialogrecorder.h"
#include "filebytes.h"
#include "foundation/configman.h"
#include "foundation/msgs.h"
#include "managers/actionman.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "render/palwidget.h"
#include "render/sprrender.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <memory>

namespace {

using Pal = QVector<QRgb>;

// An editor of the main area that inserts its menu before Tools, like the
// real ones, and logs what the panel asks of the sprites editor.
class FakeEditor : public QInterfaceEditor
{
    Q_OBJECT
public:
    // Registers nothing itself; Panel does that. An empty title leaves the editor without a menu,
    // and menuItem() then returns null.
    FakeEditor(QInterface* intf, QInterfaceEditors id, const QString& menuTitle)
        : intf(intf)
        , m_id(id)
    {
        QMenuBar* bar = intf->mainWindow()->menuBar();
        if (!menuTitle.isEmpty()) {
            menu = new QMenu(menuTitle, bar);
            const QList<QAction*> menus = bar->actions();
            // The second entry from the end is Tools as long as Tools and Help close the bar. Each
            // new menu therefore lands directly before Tools, behind those of the earlier editors,
            // which keeps the editors in order of creation. The bar needs at least two entries.
            bar->insertMenu(menus.at(menus.size() - 2), menu);
        }
    }
    QInterfaceEditors id() override { return m_id; }
    const char* iconName() override { return names[m_id]; }
    const char* name() override { return names[m_id]; }
    bool isModified() override { return false; }
    QMenu* menuItem() override { return menu; }
    unsigned int areas() override { return QAreaRightPanel; }
    // The sprites and animations editors share the workspace that holds the sprite view; the other
    // four have none.
    QInterfaceWorkspaces workspace() override
    {
        return m_id == QEditorSprites || m_id == QEditorAnimations ? QWorkspaceAnimSprite
                                                                   : QWorkspaceNone;
    }
    QProjectFileType file() override { return QProjectFileType(0); }
    // Making the sprites editor current also brings up the palettes panel. This is how Panel gets
    // the panel active by calling switchEditor() alone.
    void activate(bool current) override
    {
        QInterfaceEditor::activate(current);
        ++activations;
        if (current && m_id == QEditorSprites)
            intf->switchExtraEditor(QExtraPalettes);
    }
    void reconfig() override { }
    unsigned int projectTypes() override { return 255; }
    void setProject(QProject*) override { }
    QTranslationID translationID() override { return 1; }
    void retranslate(QTranslationUnit*) override { }

    // Positions received through definePos(), in order of arrival. The tests use them to see that
    // the sprites editor was told to refresh, and how often.
    QList<int> defined;
    int images = 0;
    // Counts calls with either value of the flag, so tests compare it with a value taken just
    // before the action.
    int activations = 0;

public slots:
    void definePos(int pos) { defined << pos; }
    void setSprite(QImage&) { ++images; }
    void clear() override { }
    void open() override { }
    void save() override { }
    void saveAs() override { }
    void undo() override { }
    void redo() override { }
    void cut() override { }
    void copy() override { }
    void paste() override { }
    void find(const QString&, const QMap<QQuickFindOption, bool>&) override { }
    void replace(const QString&, const QString&, const QMap<QQuickFindOption, bool>&, bool) override
    {
    }

private:
    // Indexed by the editor id, so the order has to match the ids 0 to 5 that Panel hands out.
    static constexpr const char* names[6]
        = { "definitions", "sprites", "animations", "commands", "states", "sounds" };
    QInterface* intf;
    QInterfaceEditors m_id;
    QMenu* menu = nullptr;
};

// Scripted answers of the editors' small dialogs; rejected unless set.
class ScriptedDialogs : public QEditDialogs
{
public:
    // Installing returns the handler that was active, and the destructor puts it back. Objects of
    // this class must therefore end in the reverse order of their creation, which local variables
    // do by themselves.
    ScriptedDialogs() { previous = install(this); }
    ~ScriptedDialogs() override { install(previous); }

    // Notes which options the caller offers and returns the stored answer. The answer is not used
    // up: it serves later calls too until a test replaces it.
    std::optional<AddPalInfo> addPal(QWidget*, bool steps, bool reversed) override
    {
        addPalAsked << QPair<bool, bool>(steps, reversed);
        return addPalAnswer;
    }
    std::optional<SaveItemInfo> saveItem(QWidget*, int group) override
    {
        saveItemAsked << group;
        return saveItemAnswer;
    }
    std::optional<QList<int>> appPal(QWidget*, QSprites*) override { return appPalAnswer; }

    // An empty optional stands for a dialog the user rejected, which is the state a new object
    // starts in.
    std::optional<AddPalInfo> addPalAnswer;
    std::optional<SaveItemInfo> saveItemAnswer;
    std::optional<QList<int>> appPalAnswer;
    QList<QPair<bool, bool>> addPalAsked;
    QList<int> saveItemAsked;

private:
    QEditDialogs* previous;
};

// 256 distinct opaque colours from a seed, entry 0 transparent.
void seeded(QRGBA (&c)[256], int seed)
{
    // The red value alone keeps the entries distinct, since k + seed runs through all 256 byte
    // values. Blue is the same for the whole palette: 70 for seed 10, 140 for seed 20.
    for (int k = 0; k < 256; ++k)
        c[k] = QRGBA(uchar(k + seed), uchar(3 * k + seed), uchar(seed * 7), k == 0 ? 0 : 255);
}

Pal colours(const QSpritePalette* p)
{
    return p->colorTable();
}

// Reads all 256 entries from the widget whatever colour count it shows, so that the result can be
// compared directly with colours().
Pal viewColours(QPaletteWidget* view)
{
    Pal out;
    for (int i = 0; i < 256; ++i)
        out << view->palette()->at(uchar(i)).toQRgb();
    return out;
}

// An ACT file of the colours: entry 255 first, r g b each.
QByteArray actBytes(const QRGBA (&c)[256])
{
    QByteArray bytes;
    // Three bytes for each of 256 entries make 768; alpha is not written. Colour 0 ends up in the
    // last three bytes.
    for (int i = 255; i >= 0; --i)
        bytes.append(char(c[i].r)).append(char(c[i].g)).append(char(c[i].b));
    return bytes;
}

// The colours a palette has after an ACT file of `c` was read into it.
Pal readBack(const QRGBA (&c)[256])
{
    Pal out;
    // The file carries no alpha, so it is set by position: entry 0 transparent and the rest
    // opaque, whatever alpha the source had.
    for (int i = 0; i < 256; ++i)
        out << QRGBA(c[i].r, c[i].g, c[i].b, i == 0 ? 0 : 255).toQRgb();
    return out;
}

// A main window with the five menus and, between View and Tools, the menus
// of the fake editors; the sprite view, the organizer and the panel over a
// project with the fixture archive:
//   palette 0: 1,0 (A)   palette 1: 2,1 (B)   palette 2: 2,7 (C)
//   palette 3: 3,0 sharing B's colour data
//   sprites: 0,0 with A, 5,0 and 5,1 with C, 6,0 without palette.
struct Panel {
    // All six editors are registered in any case; the argument only decides which of them bring a
    // menu. The later steps depend on each other: first the archive content, then the project
    // handed to workspace and panel, then the switch to the sprites editor.
    explicit Panel(const QStringList& editorMenus
        = { "Definitions", "Sprites", "Animations", "Commands", "States", "Sounds" })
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
        const QStringList titles
            = { "Definitions", "Sprites", "Animations", "Commands", "States", "Sounds" };
        // The loop number serves as editor id, as index into the titles and as position in the
        // editors list, so the three orders have to agree.
        for (int id = 0; id < 6; ++id) {
            auto* e = new FakeEditor(controller.get(), QInterfaceEditors(id),
                editorMenus.contains(titles[id]) ? titles[id] : QString());
            editors << e;
            controller->registerEditor(e);
        }
        controller->registerExtraEditor(new QOrganizerEditor(controller.get()));
        panel = new QPalettesEditor(controller.get());
        controller->registerExtraEditor(panel);

        project = new QProject;
        sprites = project->sprites();
        // Group and index of the four sprites by position. They are applied further down, once the
        // palettes they refer to exist.
        const int spr[4][2] = { { 0, 0 }, { 5, 0 }, { 5, 1 }, { 6, 0 } };
        for (int i = 0; i < 4; ++i)
            sprites->add()->setImage(indexedImage(4, 3, i * 5));
        // Only the palettes below, whatever the images brought.
        sprites->clearPalettes();
        QRGBA c[256];
        seeded(c, 10);
        sprites->addPalette(c, 0, 1, 0);
        seeded(c, 20);
        sprites->addPalette(c, 0, 2, 1);
        seeded(c, 30);
        sprites->addPalette(c, 0, 2, 7);
        seeded(c, 40);
        // Added with colours of its own first. The setColors() call with Share then gives it the
        // colours of seed 20, and palettes 1 and 3 end up using the same data.
        QSpritePalette* d = sprites->addPalette(c, 0, 3, 0);
        seeded(c, 20);
        d->setColors(c, Share);
        // Palette 2 serves two sprites and palettes 1 and 3 serve none, which is what the tests
        // for unused palettes count on.
        QSpritePalette* pals[4] = { pal(0), pal(2), pal(2), nullptr };
        for (int i = 0; i < 4; ++i)
            sprites->at(uint(i))->setProperties(
                QSubItem(spr[i][0], spr[i][1]), QPoint(), pals[i], 0);
        // Building the archive must not count as editing: steps() starts at zero in each test and
        // the archive is unmodified.
        sprites->undoStack()->clear();
        sprites->setModified(false);

        controller->setProjectsForTest({ project }, project);
        work->setProject(project);
        panel->setProject(project);
        work->render->setRenderMode(QRenderSprite);
        // The archive and the renderer each keep a sprite position, so both are set to 1, the
        // sprite 5,0.
        sprites->setIndex(1);
        work->render->setIndex(1);
        // Comes last because it activates the palettes panel, which by then needs its project, its
        // palettes and a current sprite.
        controller->switchEditor(QEditorSprites);
    }
    // The project is taken from panel, workspace and controller before the controller goes, and
    // deleted only afterwards, so none of them is left with a pointer to a deleted project. The
    // window outlives the controller built on it.
    ~Panel()
    {
        panel->setProject(nullptr);
        work->setProject(nullptr);
        controller->setProjectsForTest({}, nullptr);
        controller.reset();
        delete project;
        window.reset();
    }

    // Looks the palette up by its position at the time of the call. After an insertion or deletion
    // the same number can mean another palette, so tests keep the pointer when they need the
    // identity.
    QSpritePalette* pal(int i) const { return sprites->paletteAt(uint(i)); }
    QAction* action(const char* name) const
    {
        return controller->actionManager()->fromName(QLatin1String(name));
    }
    // Gives null when the control has another type than T; callers use the result unchecked.
    template<class T> T* control(const char* name) const
    {
        return qobject_cast<T*>(controller->control(QLatin1String(name), 0));
    }
    QScrollBar* bar() const { return control<QScrollBar>("pal_sel"); }
    QString posText() const { return control<QLabel>("pal_sel_lb")->text(); }
    QPaletteWidget* view() const { return panel->view(); }
    // Counts undone steps that can still be redone as well, so undoing does not lower it.
    int steps() const { return sprites->undoStack()->count(); }
    FakeEditor* spritesEditor() const { return editors.at(QEditorSprites); }
    // Goes through the scroll bar as a user would. QScrollBar reports only real changes, so
    // selecting the position it already has triggers nothing.
    void select(int pos) { bar()->setValue(pos); }

    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<QInterface> controller;
    QAnimSpriteWorkspace* work = nullptr;
    QList<FakeEditor*> editors;
    QPalettesEditor* panel = nullptr;
    QProject* project = nullptr;
    // Belongs to the project. corpusArchives() points it at another archive so that pal(),
    // select() and steps() work on that one.
    QSprites* sprites = nullptr;
};

// Expects every entry of the bar to be a menu, since it reads the title without checking for one.
QStringList menuTitles(QMainWindow* window)
{
    QStringList out;
    for (QAction* a : window->menuBar()->actions())
        out << a->menu()->title();
    return out;
}

} // namespace

// Tests share no state beyond the global configuration, which init() replaces each time; a Panel
// lives for one test or data row.
class TestPalettes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QSprites::init(); }
    void init()
    {
        // This runs before each test and each data row, so a setting changed by one, such as the
        // add dialog switched off, does not reach the next. The first call may delete a null
        // pointer, which does nothing.
        delete configMan;
        configMan = new QConfigManager;
        configMan->settings[QStringLiteral("confirm_delete")] = true;
        configMan->settings[QStringLiteral("sort_file_names")] = true;
        configMan->settings[QStringLiteral("show_addpalette_dialog")] = true;
    }
    void cleanupTestCase()
    {
        delete configMan;
        configMan = nullptr;
    }

    // The menu goes before the bar's sixth entry, counting the menus present.
    void menuPlacement_data()
    {
        QTest::addColumn<QStringList>("editorMenus");
        QTest::addColumn<QStringList>("bar");
        // The sixth entry before the insertion is Animations, so Palettes lands between Sprites
        // and Animations.
        QTest::newRow("all editor menus")
            << QStringList { "Definitions", "Sprites", "Animations", "Commands", "States",
                   "Sounds" }
            << QStringList { "Project", "Edit", "View", "Definitions", "Sprites", "Palettes",
                   "Animations", "Commands", "States", "Sounds", "Tools", "Help" };
        // One menu less moves the place along: the sixth entry is now Sounds, and Palettes follows
        // Animations.
        QTest::newRow("no definitions menu yet")
            << QStringList { "Sprites", "Animations", "Sounds" }
            << QStringList { "Project", "Edit", "View", "Sprites", "Animations", "Palettes",
                   "Sounds", "Tools", "Help" };
        // Five menus have no sixth entry, so the menu is appended behind Help.
        QTest::newRow("only the controller's menus")
            << QStringList {}
            << QStringList { "Project", "Edit", "View", "Tools", "Help", "Palettes" };
    }
    void menuPlacement()
    {
        QFETCH(QStringList, editorMenus);
        QFETCH(QStringList, bar);
        Panel p(editorMenus);
        // The expected bar holds translated titles, so they are set before the comparison.
        p.controller->retranslate();
        QCOMPARE(menuTitles(p.window.get()), bar);
    }

    void menuActionsAndScopes()
    {
        Panel p;
        QStringList entries;
        // Separators are written as "-", so that the grouping of the menu is compared along with
        // the order of its entries.
        for (QAction* a : p.panel->menu()->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : QActionInfo::of(a)->name);
        QCOMPARE(entries,
            (QStringList { "pal_clear", "pal_clear_unused", "pal_add", "pal_delete",
                "pal_delete_duplicates", "pal_open", "pal_save", "-", "pal_switch_count",
                "pal_remap", "-", "pal_undo", "pal_redo", "pal_switch_color", "pal_pick_color",
                "pal_set_color", "pal_apply_sprite", "pal_apply_group", "-", "pal_advanced" }));
        // Lists the numbers of the scopes switched on for an action, in ascending order.
        auto scope = [&](const char* name) {
            QList<int> on;
            const QActionInfo* info = QActionInfo::of(p.action(name));
            for (int i = 0; i < QActionInfo::ScopeCount; ++i)
                if (info->scope[i])
                    on << i;
            return on;
        };
        QCOMPARE(scope("pal_remap"), (QList<int> { 1, 2 }));
        QCOMPARE(scope("pal_advanced"), (QList<int> { 8 }));
        for (const char* name : { "pal_clear", "pal_add", "pal_save", "pal_prev", "pal_next_grp" })
            QCOMPARE(scope(name), (QList<int> { 1 }));
        QVERIFY(p.action("pal_remap")->isCheckable());
        QVERIFY(p.action("pal_pick_color")->isCheckable());
    }

    void emptyArchive()
    {
        Panel p;
        p.sprites->clearPalettes();
        // A marker in the last entry: showing no palette blackens entries 0 to 254 and leaves this
        // one alone, which is why the loop below stops before it.
        p.view()->palette()->setColor(255, QRGBA(9, 8, 7));
        p.panel->updateRange();
        QCOMPARE(p.posText(), QStringLiteral("0 / 0"));
        QCOMPARE(p.control<QSpinBox>("pal_grp")->value(), 0);
        QCOMPARE(p.control<QSpinBox>("pal_num")->value(), 0);
        QVERIFY(!p.control<QSpinBox>("pal_grp")->isEnabled());
        QVERIFY(!p.control<QSpinBox>("pal_num")->isEnabled());
        // The index is 0 even without palettes, so it does not prove that there is one;
        // currentPalette() does, by being null.
        QCOMPARE(p.sprites->paletteIndex(), 0);
        QVERIFY(!p.panel->currentPalette());
        for (int i = 0; i < 255; ++i)
            QCOMPARE(p.view()->palette()->at(uchar(i)), QRGBA(0, 0, 0, 255));
        QCOMPARE(p.view()->palette()->at(255), QRGBA(9, 8, 7));
        // These need a palette to work on. The three in the next loop stay usable, as they can
        // also start from nothing.
        for (const char* name : { "pal_delete", "pal_save", "pal_undo", "pal_next", "pal_remap" })
            QVERIFY2(!p.action(name)->isEnabled(), name);
        for (const char* name : { "pal_add", "pal_clear", "pal_advanced" })
            QVERIFY2(p.action(name)->isEnabled(), name);
        // Nothing to act on: these change nothing and do not crash.
        p.panel->nextPal();
        p.panel->nextGrp();
        p.panel->switchCount();
        p.panel->del();
        QCOMPARE(p.sprites->paletteCount(), 0);
    }

    void selectingShowsColoursAndCount()
    {
        Panel p;
        // Set before the selection, so that the widget has to take the count of 32 from the
        // palette.
        p.pal(2)->setColorCount(32);
        p.view()->palette()->setColor(4, QRGBA(1, 2, 3));
        // Read after the preparations above, which may record steps of their own, so the last
        // check covers the selection alone.
        const int steps = p.steps();
        p.select(2);
        QCOMPARE(p.sprites->paletteIndex(), 2);
        QCOMPARE(p.panel->currentPalette(), p.pal(2));
        QCOMPARE(p.posText(), QStringLiteral("3 / 4"));
        QCOMPARE(p.control<QSpinBox>("pal_grp")->value(), 2);
        QCOMPARE(p.control<QSpinBox>("pal_num")->value(), 7);
        QCOMPARE(viewColours(p.view()), colours(p.pal(2)));
        QCOMPARE(p.view()->colorCount(), ushort(32));
        // The renderer draws with it.
        QCOMPARE(p.work->render->colorTable().value(5), colours(p.pal(2)).value(5));
        // The view's history restarts at the selected colours.
        QCOMPARE(p.view()->historyCount(), uchar(1));
        // Showing the numbers and colours changed none of them.
        QCOMPARE(p.steps(), steps);
    }

    // An edit in the grid is one undo step; shared colour data asks first.
    void editWritesBack_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("sharerChanges");
        // Palette 0 shares its colours with no other, so the queued answer is not used. Palette 1
        // shares with palette 3 and asks: Yes changes both, No only the selected one.
        QTest::newRow("own colours") << 0 << int(QPrompt::Yes) << 0 << false;
        QTest::newRow("shared, all of them") << 1 << int(QPrompt::Yes) << 1 << true;
        QTest::newRow("shared, this one only") << 1 << int(QPrompt::No) << 1 << false;
    }
    void editWritesBack()
    {
        QFETCH(int, pos);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, sharerChanges);
        Panel p;
        p.select(pos);
        const Pal before = colours(p.pal(pos));
        const Pal sharer = colours(p.pal(3));
        PromptRecorder prompts;
        prompts.answer(QPrompt::Button(answer));
        p.view()->palette()->setColor(1, QRGBA(200, 100, 50));
        // One step covers the edit even where it changes two palettes.
        QCOMPARE(p.steps(), 1);
        QCOMPARE(prompts.count(), questions);
        QCOMPARE(colours(p.pal(pos)).value(1), QRGBA(200, 100, 50).toQRgb());
        // Compared with a flag so that one line covers both outcomes: palette 3 either follows the
        // edit or keeps its old colour.
        QCOMPARE(colours(p.pal(3)).value(1) == QRGBA(200, 100, 50).toQRgb(), sharerChanges);
        // A single undo has to restore both palettes, including the link's other side when the
        // edit reached it.
        p.sprites->undoStack()->undo();
        QCOMPARE(colours(p.pal(pos)), before);
        QCOMPARE(colours(p.pal(3)), sharer);
    }

    // A drag reports changed() and colorMoved(): the move is one step.
    void dragIsOneStep()
    {
        Panel p;
        p.select(1);
        PromptRecorder prompts;
        prompts.answer(QPrompt::Yes);
        QTest::mousePress(p.view(), Qt::LeftButton, {}, QPoint(18, 6));
        QTest::mouseMove(p.view(), QPoint(40, 6));
        QTest::mouseMove(p.view(), QPoint(42, 6));
        QTest::mouseRelease(p.view(), Qt::LeftButton, {}, QPoint(42, 6));
        QCOMPARE(p.steps(), 1);
        // Two signals must not lead to two questions about the shared colours either.
        QCOMPARE(prompts.count(), 1);
        // The archive has to hold the finished result of the drag, not a state from between the
        // two signals.
        QCOMPARE(colours(p.pal(1)), viewColours(p.view()));
        QVERIFY(colours(p.pal(1)) != colours(p.pal(2)));
    }

    void inactivePanelWritesNothing()
    {
        Panel p;
        p.select(0);
        // The widget still takes the colour after this, but the change is no longer written to the
        // archive.
        p.panel->deactivate();
        p.view()->palette()->setColor(1, QRGBA(1, 1, 1));
        QCOMPARE(p.steps(), 0);
    }

    void panelUndoRedo()
    {
        Panel p;
        p.select(0);
        const Pal before = colours(p.pal(0));
        p.view()->palette()->setColor(1, QRGBA(1, 1, 1));
        // Steps back in the widget's own history, not in the archive's undo stack. The restored
        // colours are then written back like any other edit, which is why the count goes up to 2.
        p.panel->undo();
        QCOMPARE(colours(p.pal(0)), before);
        // Each step of the view is a new change of the archive.
        QCOMPARE(p.steps(), 2);
        p.panel->redo();
        QCOMPARE(colours(p.pal(0)).value(1), QRGBA(1, 1, 1).toQRgb());
        // Selecting another palette forgets the view's history.
        p.select(2);
        p.panel->undo();
        // The edit, the undo and the redo made three steps. With the history emptied by the
        // selection, this undo adds no fourth one.
        QCOMPARE(p.steps(), 3);
    }

    void setColorAndSwitchColor()
    {
        Panel p;
        p.select(0);
        DialogRecorder dialogs;
        // Nothing selected: nothing changes.
        dialogs.answerColor(QColor(10, 20, 30, 40));
        // The colour dialog opens even without a selection; its result is then dropped.
        p.panel->setColor();
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().kind, QStdDialogs::Color);
        QVERIFY(dialogs.last().colorOptions & QColorDialog::ShowAlphaChannel);
        QCOMPARE(p.steps(), 0);

        (*p.view()->selection())[3] = true;
        (*p.view()->selection())[5] = true;
        const Pal before = colours(p.pal(0));
        dialogs.answerColor(QColor(10, 20, 30, 40));
        p.panel->setColor();
        // The dialog starts with the colour of the first selected entry, here 3 out of 3 and 5.
        QCOMPARE(dialogs.last().initial, QColor::fromRgba(before.value(3)));
        QCOMPARE(p.steps(), 1);
        QCOMPARE(colours(p.pal(0)).value(3), qRgba(10, 20, 30, 40));
        QCOMPARE(colours(p.pal(0)).value(5), qRgba(10, 20, 30, 40));
        // Entry 4 lies between the two selected ones and must stay as it was: the selection is a
        // set of entries, not a range.
        QCOMPARE(colours(p.pal(0)).value(4), before.value(4));

        (*p.view()->selection())[5] = false;
        (*p.view()->selection())[9] = true;
        // Exactly two entries are selected now, 3 and 9, and they trade colours including alpha,
        // in one step.
        p.panel->switchColor();
        QCOMPARE(p.steps(), 2);
        QCOMPARE(colours(p.pal(0)).value(3), before.value(9));
        QCOMPARE(colours(p.pal(0)).value(9), qRgba(10, 20, 30, 40));
    }

    void positionsClamp_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        // A negative position leads to the last palette, not to the first.
        QTest::newRow("negative") << -1 << 3;
        QTest::newRow("past the end") << 10 << 3;
        QTest::newRow("inside") << 2 << 2;
    }
    void positionsClamp()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        Panel p;
        p.sprites->setPaletteIndex(stored);
        // Corrects the position for everyone at once: afterwards the archive, the scroll bar and
        // the panel name the same palette.
        p.panel->updateRange();
        QCOMPARE(p.sprites->paletteIndex(), shown);
        QCOMPARE(p.bar()->value(), shown);
        QCOMPARE(p.bar()->maximum(), 3);
        QCOMPARE(p.panel->currentPalette(), p.pal(shown));
    }

    void navigation()
    {
        Panel p;
        p.select(3);
        // Stepping by palette stops at the ends, while stepping forward by group wraps around.
        p.panel->nextPal();
        QCOMPARE(p.sprites->paletteIndex(), 3);
        // The last group wraps to position 0.
        p.panel->nextGrp();
        QCOMPARE(p.sprites->paletteIndex(), 0);
        // From group 1 at position 0 this goes to the first palette of group 2, at position 1.
        p.panel->nextGrp();
        QCOMPARE(p.sprites->paletteIndex(), 1);
        p.panel->nextPal();
        QCOMPARE(p.sprites->paletteIndex(), 2);
        // Position 2 is the second palette of group 2. Going back a group skips position 1 as well
        // and reaches group 1 at position 0.
        p.panel->prevGrp();
        QCOMPARE(p.sprites->paletteIndex(), 0);
        p.panel->prevPal();
        QCOMPARE(p.sprites->paletteIndex(), 0);
    }

    void numbersAreUndoable()
    {
        Panel p;
        p.select(2);
        p.control<QSpinBox>("pal_grp")->setValue(9);
        p.control<QSpinBox>("pal_num")->setValue(4);
        QCOMPARE(p.pal(2)->subItem(), QSubItem(9, 4));
        // The two number fields are recorded separately, one step for each.
        QCOMPARE(p.steps(), 2);
    }

    void switchCountRoundTrip()
    {
        Panel p;
        p.select(1);
        const Pal before = colours(p.pal(1));
        QCOMPARE(p.pal(1)->colorCount(), ushort(256));
        // Narrowing to 32 keeps the colours beyond them in the palette; otherwise the way back to
        // 256 could not restore the table.
        p.panel->switchCount();
        QCOMPARE(p.pal(1)->colorCount(), ushort(32));
        QCOMPARE(p.view()->colorCount(), ushort(32));
        p.panel->switchCount();
        QCOMPARE(p.pal(1)->colorCount(), ushort(256));
        QCOMPARE(p.view()->colorCount(), ushort(256));
        QCOMPARE(colours(p.pal(1)), before);
        QCOMPARE(viewColours(p.view()), before);
    }

    void colourCaptureAddsToSelection()
    {
        Panel p;
        p.select(0);
        (*p.view()->selection())[2] = true;
        // Checking the action turns capture on in the renderer.
        p.action("pal_pick_color")->setChecked(true);
        QVERIFY(p.work->render->colorCapture());
        // Sends the renderer's signal directly in place of a click on the sprite. The captured
        // entry joins the selection and does not replace entry 2.
        emit p.work->render->colorCaptured(7);
        QVERIFY(p.view()->isSelected(2));
        QVERIFY(p.view()->isSelected(7));
        // Leaving unchecks the picker and turns capture off.
        p.panel->deactivate();
        QVERIFY(!p.action("pal_pick_color")->isChecked());
        QVERIFY(!p.work->render->colorCapture());
        emit p.work->render->colorCaptured(9);
        QVERIFY(!p.view()->isSelected(9));
    }

    // The panel's own connection to the remap table exists once per project,
    // and setting the project leaves every other listener connected.
    void remapConnection()
    {
        Panel p;
        QRemapModel* model = p.sprites->remapModel();
        // Stands for a listener unrelated to the panel. Setting the project again must renew the
        // panel's own connection without cutting this one.
        int others = 0;
        QObject::connect(model, &QRemapModel::dataChanged, [&] { ++others; });
        // The constructor of Panel has set this project already. A connection piling up with each
        // call would make the count below 3 instead of 1.
        p.panel->setProject(p.project);
        p.panel->setProject(p.project);
        QCOMPARE(p.panel->remapWindow()->findChild<QTableView*>()->model(), model);
        // A row 2,1 -> 2,7, as the remap window's editor writes it.
        model->add();
        // The row first maps 2,1 to itself. The test then changes the target index in column 3, so
        // that exactly one change is observed.
        model->edit(0, QSubItem(2, 1), QSubItem(2, 1));
        p.select(1);
        // The panel sends this signal when it refreshes the shown palette, so counting it counts
        // the refreshes.
        QSignalSpy shown(p.panel, &QPalettesEditor::setPosText);
        QVERIFY(model->setData(model->index(0, 3), 7));
        QCOMPARE(shown.count(), 1);
        QVERIFY(others >= 1);
        // Drawn through the remapping: palette 2,1 shows 2,7's colours.
        QCOMPARE(p.work->render->colorTable().value(9), colours(p.pal(2)).value(9));

        // In the animations editor the editor is switched to again.
        p.controller->switchEditor(QEditorAnimations);
        // Taken after the switch, which is itself an activation, so the difference comes from the
        // table change alone.
        const int before = p.editors.at(QEditorAnimations)->activations;
        QVERIFY(model->setData(model->index(0, 3), 0));
        QCOMPARE(p.editors.at(QEditorAnimations)->activations, before + 1);

        // Another project: the old table no longer reaches the panel.
        QProject other;
        p.panel->setProject(&other);
        // Back in the sprites editor a leftover connection would show up as a position text, which
        // is the signal watched next.
        p.controller->switchEditor(QEditorSprites);
        // Created after the switch so that a refresh caused by switching is not counted.
        QSignalSpy again(p.panel, &QPalettesEditor::setPosText);
        QVERIFY(model->setData(model->index(0, 3), 7));
        QCOMPARE(again.count(), 0);
        // The other project is a local declared after the panel and ends first, so the panel must
        // be moved off it before the function returns.
        p.panel->setProject(p.project);
    }

    // Deleting or clearing rows in the remap window redraws the sprite with
    // the palette that is now in effect.
    void remapWindowRowsRedraw_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("delete") << "pushButton_2";
        QTest::newRow("clear") << "pushButton_3";
    }
    void remapWindowRowsRedraw()
    {
        QFETCH(QString, button);
        Panel p;
        QRemapModel* model = p.sprites->remapModel();
        model->add();
        model->edit(0, QSubItem(2, 1), QSubItem(2, 1));
        p.select(1);
        QVERIFY(model->setData(model->index(0, 3), 7));
        // Makes sure the remapping is in effect first; without this the last check could pass with
        // nothing ever remapped.
        QCOMPARE(p.work->render->colorTable().value(9), colours(p.pal(2)).value(9));
        QDialog* window = p.panel->remapWindow();
        // Gives the delete button a row to act on.
        window->findChild<QTableView*>()->selectionModel()->select(
            model->index(0, 0), QItemSelectionModel::Select);
        QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(model->count(), 0);
        QCOMPARE(p.work->render->colorTable().value(9), colours(p.pal(1)).value(9));
    }

    void remapToggleShowsWindow()
    {
        Panel p;
        p.action("pal_remap")->setChecked(true);
        QVERIFY(p.panel->remapWindow()->isVisible());
        p.panel->remapWindow()->hide();
        // Unchecking shows the window as well: each toggle brings it up, whatever the new state
        // is.
        p.action("pal_remap")->setChecked(false);
        QVERIFY(p.panel->remapWindow()->isVisible());
        p.panel->remapWindow()->hide();
    }

    // Three ACT files through the add dialog, one file among them that is no
    // palette, listed out of order, with one notice of the archive.
    void addFromFiles()
    {
        Panel p;
        p.select(1);
        QRGBA c[3][256];
        const QStringList names = { "b.act", "C.act", "a.act" };
        // The colours follow the listing: b.act gets seed 100, C.act 110 and a.act 120. Later
        // checks recognise the files by them.
        for (int i = 0; i < 3; ++i) {
            seeded(c[i], 100 + 10 * i);
            QVERIFY(writeFile(p.dir.filePath(names[i]), actBytes(c[i])));
        }
        QVERIFY(writeFile(p.dir.filePath("bad.act"), "not a palette"));
        // The file dialog is expected to open in this folder of the project.
        p.project->folders.insert(QStringLiteral("proj_path"), p.dir.path());
        PromptRecorder prompts;
        prompts.answer(QPrompt::Yes);
        DialogRecorder dialogs;
        dialogs.answerFiles({ p.dir.filePath("b.act"), p.dir.filePath("bad.act"),
            p.dir.filePath("C.act"), p.dir.filePath("a.act") });
        ScriptedDialogs edit;
        // Group 5 starting at index 1. With the third value false the indexes rise by ten, giving
        // 1, 11 and 21; the test with the sample files sets it to true and gets consecutive ones.
        edit.addPalAnswer = AddPalInfo { 5, 1, false, false };
        // Both spies are created right before the action, since building the Panel changes the
        // archive too.
        QSignalSpy changed(p.sprites, &QSprites::changed);
        QSignalSpy checks(p.project->messages(), &QMessageList::updated);
        p.panel->add();
        // One notice and one check pass of the archive for all the files.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(checks.count(), 1);

        QCOMPARE(prompts.boxes().first().title, QStringLiteral("Add palette"));
        QCOMPARE(prompts.boxes().first().text,
            QStringLiteral("Do you want to load the palettes from files?"));
        QCOMPARE(dialogs.last().caption, QStringLiteral("Add palettes"));
        QCOMPARE(dialogs.last().dir, p.dir.path());
        QVERIFY(dialogs.last().filter.contains("Adobe Color Table (*.act)"));
        QCOMPARE(edit.addPalAsked, (QList<QPair<bool, bool>> { { true, true } }));
        QCOMPARE(p.sprites->paletteCount(), 7);
        // Plain string order: "C.act" before "a.act" before "b.act".
        QCOMPARE(p.pal(2)->subItem(), QSubItem(5, 1));
        QCOMPARE(p.pal(3)->subItem(), QSubItem(5, 11));
        QCOMPARE(p.pal(4)->subItem(), QSubItem(5, 21));
        QCOMPARE(colours(p.pal(2)), readBack(c[1]));
        QCOMPARE(colours(p.pal(3)), readBack(c[2]));
        QCOMPARE(colours(p.pal(4)), readBack(c[0]));
        // The files went in behind palette 1, at positions 2 to 4, and the last one added becomes
        // current.
        QCOMPARE(p.sprites->paletteIndex(), 4);
        QCOMPARE(p.posText(), QStringLiteral("5 / 7"));
        // One warning names the file that was skipped.
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QVERIFY(prompts.last().text.contains("bad.act"));
        // The name "bad.act" does not itself contain "a.act", so this really tells the two files
        // apart.
        QVERIFY(!prompts.last().text.contains("a.act"));

        // Although the archive sends one notice, each file read is an undo step of its own; the
        // refused file has none.
        QCOMPARE(p.steps(), 3);
        for (int i = 0; i < 3; ++i)
            p.sprites->undoStack()->undo();
        QCOMPARE(p.sprites->paletteCount(), 4);
    }

    void addReversedAndQuick()
    {
        Panel p;
        p.select(0);
        QRGBA c[256];
        seeded(c, 20); // palette 1's colours
        QVERIFY(writeFile(p.dir.filePath("same.act"), actBytes(c)));
        PromptRecorder prompts;
        DialogRecorder dialogs;
        ScriptedDialogs edit;

        // Reversed: entries in reverse order, entry 0's alpha kept at 0.
        prompts.answer(QPrompt::Yes);
        dialogs.answerFiles({ p.dir.filePath("same.act") });
        // Index 0 of group 8, with reversed order requested by the last value.
        edit.addPalAnswer = AddPalInfo { 8, 0, true, true };
        p.panel->add();
        const Pal read = readBack(c);
        const Pal added = colours(p.pal(1));
        // Entry k takes the colour of entry 255 - k, so entry 1 shows what the file gives for 254.
        QCOMPARE(added.value(1), read.value(254));
        QCOMPARE(qAlpha(added.value(0)), 0);
        // Alpha stays with the position and does not travel with the colour: the file's
        // transparent entry 0 arrives at 255 and is opaque there.
        QCOMPARE(qAlpha(added.value(255)), 255);

        // Quick mode reuses a palette with the same colours: nothing is
        // inserted and the current palette stays one that exists.
        configMan->settings[QStringLiteral("show_addpalette_dialog")] = false;
        p.select(0);
        prompts.answer(QPrompt::Yes);
        // The colours of this file are already in the archive under 2,1, and the dialog for the
        // numbers is switched off.
        dialogs.answerFiles({ p.dir.filePath("same.act") });
        p.panel->add();
        QCOMPARE(p.sprites->paletteCount(), 5);
        QCOMPARE(p.sprites->paletteIndex(), 0);
        QVERIFY(p.panel->currentPalette());
    }

    void addEmptyOrCancelled()
    {
        Panel p;
        p.select(1);
        PromptRecorder prompts;
        DialogRecorder dialogs;
        ScriptedDialogs edit;

        // Cancelled file dialog: nothing changes.
        prompts.answer(QPrompt::Yes);
        // The question is answered with Yes, but no file is chosen, which must leave both the list
        // and the current position alone.
        dialogs.answerCancel();
        p.panel->add();
        QCOMPARE(p.sprites->paletteCount(), 4);
        QCOMPARE(p.sprites->paletteIndex(), 1);

        // No: an all-zero palette after the current one, next free index of
        // group 0, 32 colours.
        prompts.answer(QPrompt::No);
        p.panel->add();
        QCOMPARE(p.sprites->paletteCount(), 5);
        // No palette of group 0 exists in the fixture, so the first free index is 0.
        QCOMPARE(p.pal(2)->subItem(), QSubItem(0, 0));
        QCOMPARE(p.pal(2)->colorCount(), ushort(32));
        // All entries are zero including alpha, so this palette is fully transparent.
        QCOMPARE(colours(p.pal(2)), Pal(256, 0));
        QCOMPARE(p.sprites->paletteIndex(), 2);

        // On an archive without palettes it goes to position 0.
        p.panel->clear();
        prompts.answer(QPrompt::No);
        p.panel->add();
        QCOMPARE(p.sprites->paletteCount(), 1);
        QCOMPARE(p.sprites->paletteIndex(), 0);
        QCOMPARE(p.posText(), QStringLiteral("1 / 1"));
    }

    void openFile()
    {
        Panel p;
        p.select(0);
        // A palette narrowed to 32 colours must be widened again when a file with 256 is read into
        // it.
        p.pal(0)->setColorCount(32);
        QRGBA c[256];
        seeded(c, 77);
        QVERIFY(writeFile(p.dir.filePath("p.act"), actBytes(c)));
        QVERIFY(writeFile(p.dir.filePath("bad.act"), "short"));
        DialogRecorder dialogs;
        PromptRecorder prompts;
        const Pal before = colours(p.pal(0));

        dialogs.answerFile(p.dir.filePath("bad.act"));
        // A file of the wrong size is refused with one warning before it touches the palette.
        p.panel->open();
        QCOMPARE(colours(p.pal(0)), before);
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().text.contains("bad.act"));

        dialogs.answerFile(p.dir.filePath("p.act"));
        p.panel->open();
        QCOMPARE(dialogs.last().caption, QStringLiteral("Open palette"));
        QCOMPARE(colours(p.pal(0)), readBack(c));
        QCOMPARE(p.pal(0)->colorCount(), ushort(256));
        QCOMPARE(viewColours(p.view()), readBack(c));
    }

    void saveFiles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("interval");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("files");
        // Group 2 holds the indexes 1 and 7; the interval 1 to 3 lets only the first one through.
        QTest::newRow("group 2, 1..3") << 2 << true << 2 << QStringList { "pal_2-1.act" };
        QTest::newRow("group 2, any index")
            << 2 << false << 2 << QStringList { "pal_2-1.act", "pal_2-7.act" };
        // When several palettes can be written, group and index are put between the chosen name
        // and its suffix. The mode for the current palette keeps the name as typed.
        QTest::newRow("all") << 1 << false << 0
                             << QStringList { "pal_1-0.act", "pal_2-1.act", "pal_2-7.act",
                                    "pal_3-0.act" };
        QTest::newRow("current") << 0 << false << 0 << QStringList { "pal.act" };
    }
    void saveFiles()
    {
        QFETCH(int, mode);
        QFETCH(bool, interval);
        QFETCH(int, group);
        QFETCH(QStringList, files);
        Panel p;
        p.select(1);
        QTemporaryDir out;
        DialogRecorder dialogs;
        dialogs.answerFile(out.filePath("pal.act"));
        ScriptedDialogs edit;
        edit.saveItemAnswer = SaveItemInfo { quint8(mode), interval, group, 3, 1 };
        p.panel->save();
        // The dialog is offered the group of the selected palette, 2,1.
        QCOMPARE(edit.saveItemAsked, QList<int> { 2 });
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save current palette"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Adobe Color Table (*.act)"));
        QDir folder(out.path());
        // Compares the whole folder, so a file written too much fails as well as a missing one.
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name), files);
        for (const QString& f : files) {
            const QByteArray bytes = readAll(folder.filePath(f));
            QCOMPARE(bytes.size(), 768);
            QSpritePalette* pal = f == "pal.act" ? p.pal(1) : nullptr;
            // Finds the palette by rebuilding the file name from its numbers. The loop does not
            // run for "pal.act", where the palette is known already.
            for (int i = 0; !pal && i < p.sprites->paletteCount(); ++i)
                if (f == QStringLiteral("pal_%1-%2.act")
                             .arg(p.pal(i)->itemGroup())
                             .arg(p.pal(i)->itemIndex()))
                    pal = p.pal(i);
            QVERIFY(pal);
            QRGBA c[256];
            // Copied into a real array because actBytes() takes one by reference. The cast to
            // void* marks the raw copy of a class type as intended.
            std::memcpy(static_cast<void*>(c), pal->colors(), sizeof c);
            QCOMPARE(bytes, actBytes(c));
        }
    }

    void saveRejectedWritesNothing()
    {
        Panel p;
        p.select(1);
        QTemporaryDir out;
        DialogRecorder dialogs;
        ScriptedDialogs edit;
        // No answer is set, so the choice of palettes is rejected, and the file dialog that would
        // follow must not open.
        p.panel->save();
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 0);
    }

    // A palette file that cannot be written is named in one warning.
    void saveReportsUnwritten()
    {
        Panel p;
        p.select(1);
        DialogRecorder dialogs;
        // The folder in this path does not exist, so neither of the two palettes of group 2 can be
        // written. Both names have to appear in the same warning.
        dialogs.answerFile(p.dir.filePath("missing/pal.act"));
        ScriptedDialogs edit;
        edit.saveItemAnswer = SaveItemInfo { 2, false, 2, 0, 0 };
        PromptRecorder prompts;
        p.panel->save();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QVERIFY(prompts.last().text.contains("pal_2-1.act"));
        QVERIFY(prompts.last().text.contains("pal_2-7.act"));
    }

    // Removing duplicates does what the archive does, in one step, and keeps
    // the sprite view on its sprite.
    void removeDuplicates()
    {
        Panel p;
        QRGBA c[256];
        seeded(c, 10);
        p.sprites->addPalette(c, 0, 4, 0); // a copy of palette 0, apart
        p.sprites->undoStack()->clear();
        // Selects the last palette, whose position may no longer exist once the list has become
        // shorter.
        p.select(4);
        // Gives the renderer a palette other than the selected one, so the comparison at the end
        // proves a redraw.
        p.work->render->setPalette(2);

        // The twin is a copy of the archive on which the archive's own operation is run; its
        // result is the reference for what the panel does.
        QProject twin;
        QSprites* t = twin.sprites();
        for (int i = 0; i < p.sprites->count(); ++i)
            t->add()->setImage(p.sprites->at(uint(i))->image(QSpriteImagePalette(0)));
        t->clearPalettes();
        for (int i = 0; i < p.sprites->paletteCount(); ++i)
            t->addPalette(p.pal(i)->colorTable(), 0, p.pal(i)->itemGroup(), p.pal(i)->itemIndex());
        // Adding the palettes one at a time does not carry the shared data over, so the link
        // between 1 and 3 is made again.
        t->paletteAt(3)->setColors(t->paletteAt(1)->colors(), Share);
        for (int i = 0; i < p.sprites->count(); ++i) {
            QSprite* o = p.sprites->at(uint(i));
            // The sprites of the twin must point to palettes of the twin, so each palette is
            // translated by its position.
            t->at(uint(i))->setProperties(o->subItem(), o->offset(),
                o->palette() ? t->paletteAt(o->palette()->index()) : nullptr, o->flags());
        }
        // Both start out equal, otherwise equal results later would say nothing.
        QCOMPARE(snapshot(*t), snapshot(*p.sprites));
        t->removeDuplicatePalettes();

        const int sprite = p.sprites->index();
        p.panel->delDupl();
        QCOMPARE(snapshot(*p.sprites), snapshot(*t));
        QCOMPARE(p.steps(), 1);
        QCOMPARE(p.sprites->index(), sprite);
        QCOMPARE(p.work->render->currentSprite(), p.sprites->at(uint(sprite)));
        // Redrawn with the palette now current.
        const int pos = p.sprites->paletteIndex();
        QVERIFY(pos < p.sprites->paletteCount());
        QCOMPARE(p.work->render->colorTable(), colours(p.pal(pos)));
        QCOMPARE(viewColours(p.view()), colours(p.pal(pos)));
    }

    void clearAndClearUnused()
    {
        Panel p;
        p.panel->clearUnused();
        // Group 1 stays, as do the palettes sprites use.
        QCOMPARE(p.sprites->paletteCount(), 2);
        QCOMPARE(p.steps(), 1);
        p.panel->clear();
        QCOMPARE(p.sprites->paletteCount(), 0);
        // Sprites must not keep pointers to the removed palettes.
        for (int i = 0; i < p.sprites->count(); ++i)
            QVERIFY(!p.sprites->at(uint(i))->palette());
        QCOMPARE(p.posText(), QStringLiteral("0 / 0"));
        QVERIFY(!p.panel->currentPalette());
        QVERIFY(!p.action("pal_delete")->isEnabled());
    }

    // Clear records no step: the palette steps taken before it name palettes
    // that are gone, and walking the whole history back and forth after it
    // brings none of them back.
    void clearLeavesEarlierPaletteStepsInert_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("colours of the first") << "colours";
        QTest::newRow("delete the first") << "delete";
        QTest::newRow("add to an empty list") << "add";
    }
    void clearLeavesEarlierPaletteStepsInert()
    {
        QFETCH(QString, edit);
        Panel p;
        PromptRecorder prompts;
        p.select(0);
        if (edit == QLatin1String("colours")) {
            p.view()->palette()->setColor(1, QRGBA(200, 100, 50));
        } else if (edit == QLatin1String("delete")) {
            prompts.answer(QPrompt::Yes);
            p.panel->del();
        } else {
            // The list is emptied first, so the recorded step is an insertion into an archive
            // without palettes, the third kind of step besides editing and deleting.
            p.panel->clear();
            prompts.answer(QPrompt::No);
            p.panel->add();
            QCOMPARE(p.sprites->paletteCount(), 1);
        }
        // Makes sure there is history to walk; with an empty stack both loops would pass without
        // checking anything.
        QVERIFY(p.steps() > 0);
        p.panel->clear();
        const QStringList cleared = snapshot(*p.sprites);
        QUndoStack* stack = p.sprites->undoStack();
        while (stack->canUndo()) {
            // Goes through the archive's own undo() rather than the stack's, and checks the list
            // after each single step, not just at the end.
            p.sprites->undo();
            QCOMPARE(p.sprites->paletteCount(), 0);
        }
        while (stack->canRedo()) {
            p.sprites->redo();
            QCOMPARE(p.sprites->paletteCount(), 0);
        }
        QCOMPARE(snapshot(*p.sprites), cleared);
    }

    void deleteKeepsAPaletteCurrent_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("after");
        // Deleting the last palette moves back to the one before it. Otherwise the position stays
        // and the following palette moves into it.
        QTest::newRow("last") << 3 << 2;
        QTest::newRow("middle") << 1 << 1;
    }
    void deleteKeepsAPaletteCurrent()
    {
        QFETCH(int, pos);
        QFETCH(int, after);
        Panel p;
        p.select(pos);
        // Kept as a pointer because the positions shift: for position 1 this is palette 2, which
        // stands at position 1 after the deletion.
        QSpritePalette* next = pos + 1 < 4 ? p.pal(pos + 1) : p.pal(pos - 1);
        PromptRecorder prompts;
        // The refusal comes first and the acceptance afterwards, so the single step at the end
        // also shows that the refused attempt recorded nothing.
        prompts.answer(QPrompt::No);
        p.panel->del();
        QCOMPARE(p.sprites->paletteCount(), 4);
        QCOMPARE(prompts.last().title, QStringLiteral("Delete palette"));
        QCOMPARE(prompts.last().text, QStringLiteral("Do you really want to delete the palette?"));
        prompts.answer(QPrompt::Yes);
        p.panel->del();
        QCOMPARE(p.sprites->paletteCount(), 3);
        QCOMPARE(p.sprites->paletteIndex(), after);
        QCOMPARE(p.panel->currentPalette(), next);
        QCOMPARE(p.steps(), 1);
    }

    void applyToSprites_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("interval");
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("taken");
        // The shown sprite is 5,0 (position 1).
        QTest::newRow("current") << 0 << false << 0 << QList<int> { 1 };
        QTest::newRow("all") << 1 << false << 0 << QList<int> { 0, 1, 2, 3 };
        QTest::newRow("group, any index") << 2 << false << 5 << QList<int> { 1, 2 };
        // The interval 1 to 1 leaves out 5,0 and takes 5,1, the sprite at position 2.
        QTest::newRow("group, interval") << 2 << true << 5 << QList<int> { 2 };
    }
    void applyToSprites()
    {
        QFETCH(int, mode);
        QFETCH(bool, interval);
        QFETCH(int, group);
        QFETCH(QList<int>, taken);
        Panel p;
        p.select(3);
        ScriptedDialogs edit;
        edit.saveItemAnswer = SaveItemInfo { quint8(mode), interval, group, 1, 1 };
        // The old palettes are remembered because sprites outside the choice must keep theirs,
        // including the null of sprite 6,0.
        QList<QSpritePalette*> before;
        for (int i = 0; i < p.sprites->count(); ++i)
            before << p.sprites->at(uint(i))->palette();
        p.panel->setSprPal();
        // The dialog is offered the group of the shown sprite 5,0, not that of the palette.
        QCOMPARE(edit.saveItemAsked, QList<int> { 5 });
        for (int i = 0; i < p.sprites->count(); ++i)
            QCOMPARE(p.sprites->at(uint(i))->palette(), taken.contains(i) ? p.pal(3) : before[i]);
        // One step even when all four sprites take the palette.
        QCOMPARE(p.steps(), 1);
        // The sprites editor is told exactly once to show its current position again.
        QCOMPARE(p.spritesEditor()->defined, QList<int> { p.sprites->index() });
    }

    void applyToGroups()
    {
        Panel p;
        p.select(1);
        ScriptedDialogs edit;
        // Without an answer the dialog counts as rejected, and no step is recorded.
        p.panel->setGrpPal();
        QCOMPARE(p.steps(), 0);
        // Groups 0 and 6 hold the sprites at positions 0 and 3. Those of group 5 in between keep
        // palette 2.
        edit.appPalAnswer = QList<int> { 0, 6 };
        p.panel->setGrpPal();
        QCOMPARE(p.sprites->at(0)->palette(), p.pal(1));
        QCOMPARE(p.sprites->at(1)->palette(), p.pal(2));
        QCOMPARE(p.sprites->at(3)->palette(), p.pal(1));
        QCOMPARE(p.steps(), 1);
        QCOMPARE(p.spritesEditor()->defined.size(), 1);
    }

    // The advanced editor's "Save as group/index" asks for the numbers and
    // stores the colours there.
    void advancedEditor_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("existing");
        QTest::newRow("current palette") << true << true;
        QTest::newRow("new numbers") << true << false;
        QTest::newRow("rejected") << false << true;
    }
    void advancedEditor()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, existing);
        Panel p;
        // Colours a new palette would count as 32: entries 20..255 alike.
        QRGBA few[256];
        seeded(few, 30);
        // Leaves entries 0 to 19 distinct and gives the rest a single colour.
        std::fill(few + 20, few + 256, few[255]);
        p.pal(2)->setColors(few, NoShare);
        // The stored palette starts at 32, so saving over it has to raise the count to 256, while
        // a rejected save leaves 32.
        p.pal(2)->setColorCount(32);
        p.select(2);
        p.sprites->undoStack()->clear();
        // Starts from another editor to see that opening the advanced editor switches to the
        // sprites editor.
        p.controller->switchEditor(QEditorDefinitions);
        ScriptedDialogs edit;
        if (accepted)
            edit.addPalAnswer = existing ? AddPalInfo { 2, 7, true, false }
                                         : AddPalInfo { 9, 9, true, false };
        const Pal before = colours(p.pal(2));
        QString shown;
        // advanced() runs a modal dialog and does not return until it is closed. The timer fires
        // inside the dialog's event loop and operates it from there.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            // Without a dialog the recorded class name stays empty and the check after advanced()
            // fails.
            if (!dialog)
                return;
            shown = QString::fromLatin1(dialog->metaObject()->className());
            auto* left = dialog->findChild<QPaletteWidget*>(QStringLiteral("pal1"));
            if (left)
                left->palette()->setColor(1, QRGBA(250, 1, 2));
            QMetaObject::invokeMethod(dialog, "saveGrpIdx");
            // Ends the modal loop; without it advanced() would not return.
            dialog->close();
        });
        p.panel->advanced();
        QCOMPARE(shown, QStringLiteral("PalEditor"));
        QCOMPARE(p.controller->currentEditor(), QEditorSprites);
        // Only the numbers are asked for: a single palette needs neither a step nor a reversed
        // order.
        QCOMPARE(edit.addPalAsked, (QList<QPair<bool, bool>> { { false, false } }));
        Pal expected = before;
        expected[1] = QRGBA(250, 1, 2).toQRgb();
        // Saving under the numbers 2,7 overwrites the palette that has them, and the list keeps
        // its length.
        if (accepted && existing) {
            QCOMPARE(p.sprites->paletteCount(), 4);
            QCOMPARE(colours(p.pal(2)), expected);
            QCOMPARE(p.pal(2)->colorCount(), ushort(256));
        } else {
            // Reached both by the rejected save and by the save under new numbers, where the
            // source palette has to stay as it was.
            QCOMPARE(colours(p.pal(2)), before);
            QCOMPARE(p.pal(2)->colorCount(), ushort(32));
        }
        if (accepted && !existing) {
            QCOMPARE(p.sprites->paletteCount(), 5);
            // Looks the new palette up by its numbers, so the test does not depend on where it was
            // inserted.
            const int pos = p.sprites->findPalette(0, 9, 9);
            QVERIFY(pos >= 0);
            QCOMPARE(colours(p.pal(pos)), expected);
            QCOMPARE(p.pal(pos)->colorCount(), ushort(256));
        }
        if (!accepted)
            QCOMPARE(p.steps(), 0);
        // The panel shows the palette it showed before.
        QCOMPARE(p.sprites->paletteIndex(), 2);
        QCOMPARE(viewColours(p.view()), colours(p.pal(2)));
    }

    // The sample ACT files are added, browsed and saved back byte for byte.
    void corpusActFiles()
    {
        TQ_REQUIRE_CORPUS("public2");
        const QStringList files = corpusFiles(QStringLiteral("public2"), { "*.act" });
        if (files.isEmpty())
            QSKIP("no ACT files among the sample content");
        Panel p;
        // The last palette is selected so that the new ones follow at position 4 and up, where the
        // loop below starts.
        p.select(3);
        PromptRecorder prompts;
        prompts.answer(QPrompt::Yes);
        DialogRecorder dialogs;
        dialogs.answerFiles(files);
        ScriptedDialogs edit;
        edit.addPalAnswer = AddPalInfo { 40, 0, true, false };
        p.panel->add();
        // The question about files is the only prompt; a second one would be the warning about a
        // refused file.
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(p.sprites->paletteCount(), 4 + files.size());
        for (int i = 4; i < p.sprites->paletteCount(); ++i) {
            p.panel->definePos(i);
            QCOMPARE(viewColours(p.view()), colours(p.pal(i)));
        }
        QTemporaryDir out;
        dialogs.answerFile(out.filePath("c.act"));
        // Writes the whole of group 40, which holds nothing but the files just added.
        edit.saveItemAnswer = SaveItemInfo { 2, false, 40, 0, 0 };
        p.panel->save();
        // Sorted plainly, so the n-th file read is palette 40,n.
        QStringList sorted = files;
        sorted.sort();
        // A sample file may go on after the colours. Only its first 768 bytes are compared, as
        // that is what gets written.
        for (int n = 0; n < sorted.size(); ++n)
            QCOMPARE(readAll(out.filePath(QStringLiteral("c_40-%1.act").arg(n))),
                readAll(sorted[n]).left(768));
    }

    // Sample archives: every palette can be shown, and removing duplicates
    // leaves what the archive itself leaves.
    void corpusArchives()
    {
        TQ_REQUIRE_CORPUS("public2");
        const QStringList files = corpusFiles(QStringLiteral("public2"), { "*.sff" });
        if (files.isEmpty())
            QSKIP("no sprite archives among the sample content");
        for (const QString& file : files) {
            if (QFileInfo(file).size() > 1200000)
                continue; // the larger ones add time, not cases
            Panel p;
            QProject loaded;
            // Comes before the panel is given the project, so an archive that cannot be read is
            // skipped with nothing to take back.
            if (!loaded.sprites()->fromFile(file))
                continue;
            p.work->setProject(&loaded);
            p.panel->setProject(&loaded);
            // From here on select() and pal() refer to the loaded archive.
            p.sprites = loaded.sprites();
            p.panel->updateRange();
            for (int i = 0; i < p.sprites->paletteCount(); ++i) {
                p.select(i);
                QCOMPARE(p.panel->currentPalette(), p.pal(i));
                // A palette of a loaded archive may have no colours; then there is nothing to
                // compare with the widget.
                if (p.pal(i)->colors())
                    QCOMPARE(viewColours(p.view()), colours(p.pal(i)));
            }
            // Loaded afresh from the same file, so the archive's own removal starts from the same
            // content as the panel's.
            QProject twin;
            QVERIFY(twin.sprites()->fromFile(file));
            twin.sprites()->removeDuplicatePalettes();
            p.panel->delDupl();
            QVERIFY2(snapshot(*p.sprites) == snapshot(*twin.sprites()), qPrintable(file));
            // The conversion turns a negative index into a huge number, so one comparison covers
            // both ends. The minimum of 1 admits index 0 for an archive without palettes.
            QVERIFY(uint(p.sprites->paletteIndex()) < uint(std::max(p.sprites->paletteCount(), 1)));
            // The loaded project ends with this round of the loop, before the panel does, so
            // workspace and panel go back to the fixture project first.
            p.work->setProject(p.project);
            p.panel->setProject(p.project);
        }
    }
};

// The moc output covers both the test class and FakeEditor, which carry Q_OBJECT in this source
// file.
QTEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
