/*
 * Lets a test drive the real controller and observe what reaches its parts. Shell first puts its
 * own makers into shellFactories(), then builds the window and the controller, and last registers
 * the fakes. Tests act through the controller or the emit helpers, then read callLog(), the
 * counters or the stored pointers. The factories and the log are shared by the whole process, and
 * each Shell replaces the first on construction and resets them on destruction, so Shells should
 * live one after another, not side by side.
 */
#pragma once

// A controller over a bare main window with fake editors, side-panel editors
// and workspaces that log every call the controller makes, and fake tool
// windows whose signals a test can emit.

#include "app/intf.h"
#include "app/shellfactories.h"
#include "app/standins.h"
#include "foundation/configman.h"
#include "foundation/msgs.h"
#include "managers/presetman.h"
#include "mugen/spr.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

using FindOptions = QMap<QQuickFindOption, bool>;

// The stand-ins the executable uses, with a way to emit their signals.
class FakeQuickFind : public QQuickFindStandIn
{
    Q_OBJECT
public:
    using QQuickFindStandIn::QQuickFindStandIn;
    void emitFind() { emit doFind(QStringLiteral("x"), FindOptions()); }
    void emitReplace()
    {
        // The last flag is true here and false in FakeFindDialog, so the two sources together send
        // both values.
        emit doReplace(QStringLiteral("x"), QStringLiteral("y"), FindOptions(), true);
    }
    int activations = 0;
public slots:
    // Found by name before the stand-in's.
    void activate() { ++activations; }
};

class FakeFindDialog : public QFindDialogStandIn
{
public:
    using QFindDialogStandIn::QFindDialogStandIn;
    void emitFind() { emit find(QStringLiteral("x"), FindOptions()); }
    void emitReplace()
    {
        emit replace(QStringLiteral("x"), QStringLiteral("y"), FindOptions(), false);
    }
};

class FakeClipDialog : public QClipDialogStandIn
{
public:
    using QClipDialogStandIn::QClipDialogStandIn;
    // Takes an int so that a test can loop over plain numbers; the value is cast without a range
    // check.
    void emitAction(int a) { emit execAction(QClipboardAction(a)); }
};

class FakeErrorDialog : public QErrorDialogStandIn
{
    Q_OBJECT
public:
    using QErrorDialogStandIn::QErrorDialogStandIn;
    void emitNavigate(QProjectFileType f, int a, int b, int c) { emit navigateTo(f, a, b, c); }
    // The list last handed to setMessages(), null before the first call; it is not owned here.
    QMessageList* messages = nullptr;
public slots:
    // Found by name before the stand-in's.
    void setMessages(QMessageList* list) { messages = list; }
};

// The action of a tool script in a menu or its sub-menus, by its data.
inline QAction* findScript(QMenu* menu, const QString& data)
{
    // Searches depth first in menu order and returns the first match. An action that opens a
    // sub-menu is only entered, its own data is never compared. `menu` must not be null.
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* inner = findScript(a->menu(), data))
                return inner;
        } else if (a->data().toString() == data) {
            return a;
        }
    }
    // Reached for an empty menu too; in a recursive call it sends the caller on to its next
    // action.
    return nullptr;
}

// What every fake writes to: "<object>:<call>".
inline QStringList& callLog()
{
    // A static inside an inline function is one object for the whole program, so every source file
    // that includes this header sees the same list. It also outlives each Shell.
    static QStringList log;
    return log;
}

// Has no field for project types, because FakeEditor gives one fixed answer for all editors.
struct EditorTraits {
    QInterfaceEditors id;
    const char* iconName;
    const char* name;
    unsigned int areas;
    QInterfaceWorkspaces workspace;
    QProjectFileType file;
    QTranslationID text;
};

class FakeEditor : public QInterfaceEditor
{
    Q_OBJECT
public:
    // The tag carries the numeric id, so an editor with id 4 logs as "ed4:reconfig". Side-panel
    // editors use "x" and workspaces "ws", which keeps equal ids of different kinds apart in the
    // log.
    explicit FakeEditor(const EditorTraits& traits)
        : traits(traits)
        , tag(QStringLiteral("ed%1").arg(int(traits.id)))
    {
    }

    QInterfaceEditors id() override { return traits.id; }
    const char* iconName() override { return traits.iconName; }
    const char* name() override { return traits.name; }
    // Tests set the field directly to imitate unsaved changes.
    bool isModified() override { return modified; }
    QMenu* menuItem() override { return nullptr; }
    unsigned int areas() override { return traits.areas; }
    QInterfaceWorkspaces workspace() override { return traits.workspace; }
    QProjectFileType file() override { return traits.file; }
    void initialized() override { log(QStringLiteral("initialized")); }
    // The log entry is written before the side-panel switch, so this editor's "activate(true)"
    // comes ahead of whatever the switch makes the side-panel editors log. With `current` false no
    // switch is made, even when `extra` is set.
    void activate(bool current) override
    {
        QInterfaceEditor::activate(current);
        log(current ? QStringLiteral("activate(true)") : QStringLiteral("activate(false)"));
        if (current && extra != QExtraNone && intf)
            intf->switchExtraEditor(extra);
    }
    // The base version still runs, so that the fake observes the call without replacing its
    // effect.
    void deactivate() override
    {
        QInterfaceEditor::deactivate();
        log(QStringLiteral("deactivate"));
    }
    void reconfig() override { log(QStringLiteral("reconfig")); }
    unsigned int projectTypes() override { return 255; }
    // Records that the call came, not which project it carried; a null project logs the same text.
    void setProject(QProject*) override { log(QStringLiteral("setProject")); }
    QTranslationID translationID() override { return traits.text; }
    void retranslate(QTranslationUnit*) override { log(QStringLiteral("retranslate")); }
    // The arguments are logged in call order: navigateTo(0, 12, 3) on editor 4 gives
    // "ed4:navigateTo(0,12,3)".
    void navigateTo(int fileIndex, int index, int line) override
    {
        log(QStringLiteral("navigateTo(%1,%2,%3)").arg(fileIndex).arg(index).arg(line));
    }

    void log(const QString& call) { callLog().append(tag + QLatin1Char(':') + call); }

    EditorTraits traits;
    QString tag;
    bool modified = false;
    // The side-panel editor this one chooses when it becomes current.
    QInterfaceExtraEditors extra = QExtraNone;
    // Calls of the command slots, by name.
    QMap<QString, int> commands;

public slots:
    // The command slots count in `commands` and leave callLog() alone, so a sequence check on the
    // log is not disturbed by them. The first call inserts 0 and raises it to 1; a command that
    // was never called has no entry, and value() gives 0 for it.
    void clear() override { ++commands[QStringLiteral("clear")]; }
    void open() override { ++commands[QStringLiteral("open")]; }
    void save() override { ++commands[QStringLiteral("save")]; }
    void saveAs() override { ++commands[QStringLiteral("saveAs")]; }
    void undo() override { ++commands[QStringLiteral("undo")]; }
    void redo() override { ++commands[QStringLiteral("redo")]; }
    void cut() override { ++commands[QStringLiteral("cut")]; }
    void copy() override { ++commands[QStringLiteral("copy")]; }
    void paste() override { ++commands[QStringLiteral("paste")]; }
    // The text and the options are dropped, so a test can see that a search arrived but not what
    // was searched for.
    void find(const QString&, const QMap<QQuickFindOption, bool>&) override
    {
        ++commands[QStringLiteral("find")];
    }
    void replace(const QString&, const QString&, const QMap<QQuickFindOption, bool>&, bool) override
    {
        ++commands[QStringLiteral("replace")];
    }
};

class FakeExtra : public QInterfaceExtraEditor
{
    Q_OBJECT
public:
    // Inside the initialisers `id` is the parameter, which hides the method of that name.
    FakeExtra(QInterfaceExtraEditors id, const char* name, QTranslationID text)
        : m_id(id)
        , m_name(name)
        , text(text)
        , tag(QStringLiteral("x%1").arg(int(id)))
    {
    }
    QInterfaceExtraEditors id() override { return m_id; }
    const char* name() override { return m_name; }
    bool isModified() override { return false; }
    void activate(bool current) override
    {
        QInterfaceExtraEditor::activate(current);
        log(current ? QStringLiteral("activate(true)") : QStringLiteral("activate(false)"));
    }
    void deactivate() override
    {
        QInterfaceExtraEditor::deactivate();
        log(QStringLiteral("deactivate"));
    }
    void reconfig() override { log(QStringLiteral("reconfig")); }
    // Not logged, unlike in FakeEditor, so a change of project leaves entries from the editors
    // only.
    void setProject(QProject*) override { }
    QTranslationID translationID() override { return text; }
    void retranslate(QTranslationUnit*) override { log(QStringLiteral("retranslate")); }
    void log(const QString& call) { callLog().append(tag + QLatin1Char(':') + call); }

    QInterfaceExtraEditors m_id;
    const char* m_name;
    QTranslationID text;
    QString tag;

signals:
    // The organizer's signals, which the sprites, animations and sounds
    // editors connect by name to whatever side-panel editor stands first.
    void changed(bool secondary);
    // A signal with a result returns what the last directly connected slot returned, or null when
    // none is connected.
    QOrganizableObject* object(bool secondary);
    void itemClicked(int index);
};

class FakeWorkspace : public QInterfaceWorkspace
{
    Q_OBJECT
public:
    // The view has no parent at first; whoever places it in a layout or stack becomes its owner.
    FakeWorkspace(QInterfaceWorkspaces id, const char* name)
        : m_id(id)
        , m_name(name)
        , tag(QStringLiteral("ws%1").arg(int(id)))
        , view(new QWidget)
    {
    }
    // If an owner has already deleted the view, the QPointer is null and this delete does nothing.
    ~FakeWorkspace() override { delete view.data(); }
    QInterfaceWorkspaces id() override { return m_id; }
    const char* name() override { return m_name; }
    QWidget* widget() override { return view; }
    void activate() override
    {
        QInterfaceWorkspace::activate();
        log(QStringLiteral("activate"));
    }
    void deactivate() override
    {
        QInterfaceWorkspace::deactivate();
        log(QStringLiteral("deactivate"));
    }
    void reconfig() override { log(QStringLiteral("reconfig")); }
    void setProject(QProject*) override { }
    void retranslate(QTranslationUnit*) override { log(QStringLiteral("retranslate")); }
    void log(const QString& call) { callLog().append(tag + QLatin1Char(':') + call); }

    QInterfaceWorkspaces m_id;
    const char* m_name;
    QString tag;
    QPointer<QWidget> view;
    // One number tells the three zoom slots apart, as each adds to its own decimal place: 111 is
    // one call of each, 20 is two of zoomIn(). This holds for up to nine calls of a slot, since
    // ten of zoomOut() also read as 10, the same as one zoomIn().
    int zooms = 0;
    int statusClicks = 0;

public slots:
    void statusClicked() override { ++statusClicks; }
    void zoomActual() override { zooms += 100; }
    void zoomIn() override { zooms += 10; }
    void zoomOut() override { zooms += 1; }
};

// The six editors, three side-panel editors and two workspaces as the
// program registers them.
inline const EditorTraits editorTraits[] = {
    { QEditorDefinitions, "editor_def", "definitions", 3, QWorkspaceText, QProjectFileDef, 64 },
    { QEditorSprites, "editor_sff", "sprites", 7, QWorkspaceAnimSprite, QProjectFileSff, 69 },
    { QEditorAnimations, "editor_air", "animations", 7, QWorkspaceAnimSprite, QProjectFileAir,
        140 },
    { QEditorCommands, "editor_cmd", "commands", 15, QWorkspaceText, QProjectFileCmd, 203 },
    { QEditorStates, "editor_st", "states", 11, QWorkspaceText, QProjectFileSt, 208 },
    { QEditorSounds, "editor_snd", "sounds", 7, QWorkspaceAnimSprite, QProjectFileSnd, 221 },
};

class Shell
{
public:
    // With `registerAll` false the controller starts without any fakes, for tests that register
    // their own. The log is then not cleared and still holds what earlier code wrote.
    explicit Shell(bool registerAll = true)
    {
        // Set before the controller is constructed, so that the tool windows it makes through
        // these factories are the fakes; the casts in the accessors below depend on that.
        QShellFactories& f = shellFactories();
        f.quickFind = [](QWidget* p) -> QWidget* { return new FakeQuickFind(p); };
        f.findDialog = [](QWidget* p) -> QWidget* { return new FakeFindDialog(p); };
        f.clipboardDialog = [](QWidget* p) -> QWidget* { return new FakeClipDialog(p); };
        f.errorDialog = [](QWidget* p) -> QWidget* { return new FakeErrorDialog(p); };
        // Emptied explicitly, so that a maker set before this Shell is not left in place.
        f.calculator = nullptr;

        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        // The dock is a child of the window and the list a child of the dock, so deleting the
        // window frees both; the members only point to them.
        dock = new QDockWidget(window.get());
        list = new QListView(dock);
        dock->setWidget(list);
        window->addDockWidget(Qt::RightDockWidgetArea, dock);

        // The folder is a fresh temporary one for each Shell, so files written there by one test
        // are not met by the next.
        controller = new QInterface(window.get(), dock, list, dir.path());
        if (!registerAll)
            return;
        // Workspaces go first, so the one each editor names in its traits is already registered
        // when that editor arrives.
        controller->registerWorkspace(new FakeWorkspace(QWorkspaceText, "text"));
        controller->registerWorkspace(new FakeWorkspace(QWorkspaceAnimSprite, "animsprites"));
        for (const EditorTraits& traits : editorTraits)
            controller->registerEditor(new FakeEditor(traits));
        controller->registerExtraEditor(new FakeExtra(QExtraOrganizer, "organizer", 297));
        controller->registerExtraEditor(new FakeExtra(QExtraPalettes, "palettes", 116));
        controller->registerExtraEditor(new FakeExtra(QExtraThumbnails, "thumbnails", 305));
        // Drops what the fakes logged during registration, and anything left from an earlier
        // Shell, so that a test starts from an empty log.
        callLog().clear();
    }
    ~Shell()
    {
        // The controller goes first because it was given pointers to the window, the dock and the
        // list. `dir` is a member and is destroyed only after this body, so the folder still
        // exists while the controller is torn down.
        delete controller;
        window.reset();
        shellFactories() = QShellFactories();
    }

    FakeEditor* editor(int id) const
    {
        // The cast is unchecked and holds only for editors that are FakeEditor objects, as those
        // registered by the constructor are. A null result stays null.
        return static_cast<FakeEditor*>(controller->editor(QInterfaceEditors(id)));
    }
    FakeWorkspace* workspace(int id) const
    {
        return static_cast<FakeWorkspace*>(controller->workspace(QInterfaceWorkspaces(id)));
    }
    FakeQuickFind* quickFind() const
    {
        return static_cast<FakeQuickFind*>(controller->quickFindBar());
    }
    FakeFindDialog* findDialog() const
    {
        // A static cast is needed to reach the fake, since this class has no meta-object of its
        // own for qobject_cast to find.
        return static_cast<FakeFindDialog*>(controller->findDialog());
    }
    FakeClipDialog* clipDialog() const
    {
        return static_cast<FakeClipDialog*>(controller->clipboardDialog());
    }
    FakeErrorDialog* errorDialog() const
    {
        return static_cast<FakeErrorDialog*>(controller->issuesWindow());
    }

    // Removes its folder with everything in it when the Shell is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    QDockWidget* dock = nullptr;
    QListView* list = nullptr;
    QInterface* controller = nullptr;
};
