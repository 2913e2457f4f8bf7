/*
 * Builds the main window's contents and routes work between projects, editors, workspaces and tool
 * windows. The constructor makes actions, menus, bars and panels; editors and workspaces are
 * registered from outside, and run() then loads the settings, adds an empty project and applies
 * the configuration. `projects` and the tabs share their indexes, and currProject follows the
 * current tab. A change of tab, project type or editor ends in switchEditor(), which moves the
 * signal connections from the old editor and workspace to the new. A ProjectJob keeps a project
 * from being closed while a save or a question runs.
 */
#include "intf.h"

#include "app/intf_ctrl.h"
#include "app/options.h"
#include "app/shellfactories.h"
#include "foundation/cache.h"
#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "managers/actionman.h"
#include "managers/histman.h"
#include "managers/langman.h"
#include "managers/toolbarman.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/fnt.h"
#include "mugen/proj.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "render/clklabel.h"
#include "render/panwidget.h"
#include "text/mugenhier.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// Set by the first controller constructed and cleared by the destructor of that same one; a second
// controller leaves it alone. It may be null, as switchToThisEditor() expects.
QInterface* intf = nullptr;
// Must be set before run(): while it is false, run() neither reads nor watches the hand-off file.
bool QInterface::firstInstance = false;
// Grows with each new project shown and is not lowered on closing, so "Project 2" is not given out
// twice in one run of the program.
int QInterface::projCounter = 0;
// The three hooks may stay null. Without chooseTemplate or runTemplate, newProject() leaves that
// step out; without chooseSpritesVersion, spritesVersionToSave() decides by itself.
bool (*QInterface::chooseTemplate)(QWidget*, QString&) = nullptr;
bool (*QInterface::runTemplate)(QWidget*, const QString&, QProject*) = nullptr;
quint32 (*QInterface::chooseSpritesVersion)(QWidget*, quint32) = nullptr;

namespace {

// The scope of the controller's own actions: every editor.
const int globalScope[] = { QEditorGlobal, -1 };

// The panels' width until applyMetric() finds a preset metric with a width other than 0.
constexpr int PanelWidth = 220;
constexpr int ToolBarIconSize = 16;

// Without a configuration manager the result is an invalid variant, which converts to 0, false or
// an empty text; callers take these as "nothing stored".
QVariant setting(const char* key)
{
    return configMan ? configMan->settings.value(QString::fromLatin1(key)) : QVariant();
}

// Changes the map in memory and writes no file. Without a configuration manager the value is
// dropped.
void setSetting(const char* key, const QVariant& value)
{
    if (configMan)
        configMan->settings[QString::fromLatin1(key)] = value;
}

// A stored tool bar area; 0 (and anything that is not one area) is the top.
Qt::ToolBarArea toolBarArea(const QVariant& value)
{
    // The numbers are Qt's area flags: a stored 2 gives the right side and 8 the bottom, while 3,
    // two flags at once, matches no case and gives the top.
    switch (value.toInt()) {
    case Qt::LeftToolBarArea:
        return Qt::LeftToolBarArea;
    case Qt::RightToolBarArea:
        return Qt::RightToolBarArea;
    case Qt::BottomToolBarArea:
        return Qt::BottomToolBarArea;
    default:
        return Qt::TopToolBarArea;
    }
}

// The caller owns the result; here it goes into itemLists, which the destructor empties.
QToolBarItems* newItems()
{
    auto* items = new QToolBarItems;
    items->iconSize = ToolBarIconSize;
    return items;
}

QWidget* make(QShellFactories::Make maker, QShellFactories::Make standIn, QWidget* parent)
{
    return (maker ? maker : standIn)(parent);
}

// Calls a slot by name, because the tool windows are known here as plain widgets. A misspelt name
// passes the compiler and shows up as a warning of Qt at run time.
void invoke(QObject* target, const char* member)
{
    if (target)
        QMetaObject::invokeMethod(target, member);
}

} // namespace

// The status icons live in this static library: registered on first use.
static void initResources()
{
    Q_INIT_RESOURCE(app);
}

// The window, the dock and the list are borrowed and not deleted here; dock and list may be null,
// and the code that uses them tests for it. An empty data folder stands for the program's own.
QInterface::QInterface(
    QMainWindow* window, QDockWidget* actionDock, QListView* actionList, const QString& dataFolder)
    : folder(dataFolder.isEmpty() ? QCoreApplication::applicationDirPath() : dataFolder)
    , actions(new QActionManager(window))
    , actionDock(actionDock)
    , actionList(actionList)
    , window(window)
    , group(new QActionGroup(window))
{
    initResources();
    if (!intf)
        intf = this;
    // One editor action is checked at a time, so updateCurrEd() can ask the group for the chosen
    // editor.
    group->setExclusive(true);

    if (!window->centralWidget())
        window->setCentralWidget(new QWidget);
    // A widget takes one layout: a central widget the window already has must come without its
    // own.
    auto* layout = new QVBoxLayout(window->centralWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QShellFactories& f = shellFactories();
    const QShellFactories standIn = standInFactories();
    quickFind = make(f.quickFind, standIn.quickFind, window);
    // Hidden as long as it has no place in a layout, else it would lie over the window's corner.
    // initWorkspace() places it, and loadConfig() decides whether it shows.
    quickFind->hide();
    findDlg = make(f.findDialog, standIn.findDialog, window);
    calculator = make(f.calculator, standIn.calculator, window);
    clipDlg = make(f.clipboardDialog, standIn.clipboardDialog, window);
    errorDlg = make(f.errorDialog, standIn.errorDialog, window);

    // The order of these calls matters. initMenus() connects actions to the tool windows made
    // above, initControls() looks up actions made by initMenus(), and initWorkspace() places the
    // panels of initPanels() and puts the tabs above the bar added by initToolBars().
    initStatus();
    initMenus();
    initControls();
    initToolBars(layout);
    initPanels();
    initWorkspace(layout);

    // `triggered` comes from a click or trigger() and not from setChecked(): code that checks an
    // editor's action has to call the switch as well.
    connect(group, &QActionGroup::triggered, this, &QInterface::editorSwitch);
    connect(issues, &QClickableLabel::clicked, this, &QInterface::fileCheck);
    // The tool windows live above this layer: reached by name.
    connect(
        clipDlg, SIGNAL(execAction(QClipboardAction)), this, SLOT(execAction(QClipboardAction)));
    connect(errorDlg, SIGNAL(navigateTo(QProjectFileType, int, int, int)), this,
        SLOT(navigateTo(QProjectFileType, int, int, int)));

    if (actionList) {
        actionList->setModel(actions->actionList());
        connect(actionList, &QListView::clicked, this, &QInterface::actionChanged);
    }
    if (presetMan)
        presetMan->setHost(this);
    // Last, once the history, the menus and the controls it gives text to exist.
    retranslate();
}

QInterface::~QInterface()
{
    // The preset manager may live longer than this object and must not keep a pointer to it.
    if (presetMan)
        presetMan->setHost(nullptr);
    // Whatever shows a project's documents goes before the documents: the
    // editors, workspaces, controls and tool windows (a text view losing its
    // focus as it goes still reads its document, an editor still hears its
    // document's signals). The projects go last.
    qDeleteAll(extraEditors);
    extraEditors.clear();
    qDeleteAll(editors);
    editors.clear();
    qDeleteAll(workspaces);
    workspaces.clear();
    qDeleteAll(itemLists);
    itemLists.clear();
    qDeleteAll(controlMap);
    controlMap.clear();
    // Controls that addControl() replaced were kept for this moment.
    qDeleteAll(replacedControls);
    replacedControls.clear();

    // Before the deletions below: it still asks the quick search, the tool windows and the two
    // bars for their state.
    saveConfig();

    delete quickFind;
    delete findDlg;
    delete calculator;
    delete clipDlg;
    delete errorDlg;
    delete mainBar;
    delete extraBar;
    delete editorBar;
    delete historyMan;

    // Nothing of the controller hears a project that goes.
    currProject = nullptr;
    while (!projects.isEmpty()) {
        QProject* p = projects.takeFirst();
        disconnect(p, nullptr, this, nullptr);
        disconnect(p->definitions(), nullptr, this, nullptr);
        disconnect(p->sprites(), nullptr, this, nullptr);
        disconnect(p->messages(), nullptr, this, nullptr);
        delete p;
    }

    QMugenSyntaxHierarchy::flush();
    QStreamCache::release();

    delete group;
    delete actions;
    if (intf == this)
        intf = nullptr;
}

// --- Construction

void QInterface::initStatus()
{
    statusBar = new QStatusBar;
    // Four text fields. A click on the third, status[2], goes to the current workspace through
    // connectWork(), and updateProjStatus() writes into the last, status[3].
    for (QClickableLabel*& field : status) {
        field = new QClickableLabel;
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        statusBar->addWidget(field, 1);
    }
    issues = new QClickableLabel;
    issues->setFixedSize(16, 16);
    // The pictures are scaled to the fixed 16 by 16 field, whatever their own size.
    issues->setScaledContents(true);
    statusBar->addWidget(issues);
    window->setStatusBar(statusBar);
}

void QInterface::initMenus()
{
    // Uses menus the window's bar already has, in their order, as project, edit, view, tools and
    // help, and appends what is missing. A bar with two menus keeps them as project and edit and
    // gets three more.
    QMenuBar* bar = window->menuBar();
    QMenu* menus[5] = {};
    const QList<QAction*> barActions = bar->actions();
    // `m` counts menus and not bar entries, so a plain action on the bar takes none of the five
    // places.
    for (int i = 0, m = 0; i < barActions.size() && m < 5; ++i)
        if (QMenu* menu = barActions.at(i)->menu())
            menus[m++] = menu;
    for (QMenu*& menu : menus)
        if (!menu)
            menu = bar->addMenu(QString());
    QMenu* projectMenu = menus[0];
    QMenu* editMenu = menus[1];
    QMenu* viewMenu = menus[2];
    QMenu* toolsMenu = menus[3];
    QMenu* helpMenu = menus[4];

    // The name serves twice, as the key for fromName() and as the object name. The number is the
    // id of the action's text, and a null receiver leaves the action to be connected later.
    auto add = [this](QMenu* menu, const char* name, QTranslationID id, bool checkable,
                   QObject* receiver, const char* slot) {
        QAction* action
            = actions->add(globalScope, QString::fromLatin1(name), id, checkable, receiver, slot);
        action->setObjectName(QString::fromLatin1(name));
        menu->addAction(action);
        return action;
    };

    add(projectMenu, "file_new", 0, false, this, SLOT(fileNew()));
    add(projectMenu, "file_open", 1, false, this, SLOT(fileOpen()));
    recent = new QMenu(window);
    projectMenu->addMenu(recent);
    add(projectMenu, "file_close", 2, false, this, SLOT(fileClose()));
    add(projectMenu, "file_close_all", 3, false, this, SLOT(fileCloseAll()));
    add(projectMenu, "file_close_others", 4, false, this, SLOT(fileCloseAllCurr()));
    add(projectMenu, "file_save", 5, false, this, SLOT(fileSave()));
    add(projectMenu, "file_saveas", 6, false, this, SLOT(fileSaveAs()));
    projectMenu->addSeparator();
    add(projectMenu, "file_backup", 7, false, this, SLOT(fileBackup()));
    add(projectMenu, "file_load_backup", 8, false, this, SLOT(fileLoadBackup()));
    projectMenu->addSeparator();
    add(projectMenu, "file_check_errors", 9, false, this, SLOT(fileCheck()));
    add(projectMenu, "file_run_mugen", 10, false, this, SLOT(fileRunMugen()));
    projectMenu->addSeparator();
    // Goes through the window's close(), so that its close event is handled as for the window's
    // own button.
    add(projectMenu, "file_exit", 11, false, window, SLOT(close()));

    // A signal tied to a signal: the action makes the controller emit editUndo(), and
    // connectEditor() has linked that to the current editor. With no editor connected the command
    // does nothing. The four commands below work the same way.
    add(editMenu, "edit_undo", 12, false, this, SIGNAL(editUndo()));
    add(editMenu, "edit_redo", 13, false, this, SIGNAL(editRedo()));
    editMenu->addSeparator();
    add(editMenu, "edit_cut", 14, false, this, SIGNAL(editCut()));
    add(editMenu, "edit_copy", 15, false, this, SIGNAL(editCopy()));
    add(editMenu, "edit_paste", 16, false, this, SIGNAL(editPaste()));
    editMenu->addSeparator();
    add(editMenu, "edit_find_replace", 17, false, this, SLOT(editFind()));
    add(editMenu, "edit_find_replace_multi", 18, false, findDlg, SLOT(show()));

    // The four toggles are kept in members because their checked state is the stored setting:
    // loadConfig() sets it, and the panels' visibility is worked out from it.
    leftPanelAct = add(viewMenu, "view_left_panel", 19, true, this, SLOT(viewLeftPanel(bool)));
    rightPanelAct = add(viewMenu, "view_right_panel", 20, true, this, SLOT(viewRightPanel(bool)));
    organizerAct = add(viewMenu, "view_organizer", 21, true, this, SLOT(viewOrganizer(bool)));
    actionsAct = add(viewMenu, "view_actions", 22, true, this, SLOT(viewActions(bool)));
    add(viewMenu, "view_calculator", 23, false, calculator, SLOT(show()));
    add(viewMenu, "view_clipboard", 24, false, clipDlg, SLOT(show()));
    zoom = new QMenu(window);
    // The workspace that is current receives these (connectWork).
    zoomActualAct = add(zoom, "view_zoomreset", 54, false, nullptr, nullptr);
    zoomOutAct = add(zoom, "view_zoomout", 55, false, nullptr, nullptr);
    zoomInAct = add(zoom, "view_zoomin", 56, false, nullptr, nullptr);
    viewMenu->addMenu(zoom);

    add(toolsMenu, "tools_options", 37, false, this, SLOT(toolsOptions()));
    add(toolsMenu, "tools_export_html", 38, false, this, SLOT(toolsExpHtml()));
    add(toolsMenu, "tools_script_editor", 39, false, this, SLOT(toolsScript()));

    add(helpMenu, "ref_docs", 40, false, this, SLOT(helpRefDocs()));
    add(helpMenu, "help_about", 41, false, this, SLOT(helpAbout()));

    // Needs the `recent` menu created above. Choosing an entry leads to openProject(), the same
    // route as the file dialog.
    historyMan = new QHistoryManager(recent, folder + QStringLiteral("/history.xml"));
    connect(historyMan, &QHistoryManager::entryTriggered, this, &QInterface::openProject);
    historyMan->load();
}

// Offers actions under a name for the toolbars; control() later makes the widgets from what is
// stored here.
void QInterface::initControls()
{
    // The editor-file commands exist only as controls: a preset places them.
    auto fileAction = [this](const char* name, QTranslationID id, const char* slot) {
        QAction* action
            = actions->add(globalScope, QString::fromLatin1(name), id, false, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        addControl(QString::fromLatin1(name), new QInterfaceControlAction(action));
    };
    fileAction("editor_new", 49, SLOT(editorNew()));
    fileAction("editor_open", 50, SLOT(editorOpen()));
    fileAction("editor_save", 51, SLOT(editorSave()));
    fileAction("editor_saveas", 52, SLOT(editorSaveAs()));

    // These wrap the menu's own actions, so a button and its menu entry share the checked and
    // enabled state. The names must equal those given in initMenus(), which therefore has to run
    // first.
    for (const char* name : { "edit_undo", "edit_redo", "edit_cut", "edit_copy", "edit_paste",
             "edit_find_replace", "edit_find_replace_multi", "view_left_panel", "view_right_panel",
             "view_organizer", "view_actions", "view_calculator", "view_clipboard" }) {
        const QString key = QString::fromLatin1(name);
        addControl(key, new QInterfaceControlAction(actions->fromName(key)));
    }
}

void QInterface::initToolBars(QVBoxLayout* layout)
{
    auto* main = new QToolBar(tr("Main"), window);
    main->setObjectName(QStringLiteral("mainToolBar"));
    main->setFloatable(false);
    auto* extra = new QToolBar(tr("Extra"), window);
    extra->setObjectName(QStringLiteral("extraToolBar"));
    extra->setFloatable(false);
    mainBar = new QToolBarManager(main);
    extraBar = new QToolBarManager(extra);
    // Keyed by name in the same map as the lists of editors and workspaces. One registered as
    // "main" or "extra" would delete and replace these.
    itemLists.insert(QStringLiteral("main"), newItems());
    itemLists.insert(QStringLiteral("extra"), newItems());

    const Qt::ToolBarArea mainArea = toolBarArea(setting("main_toolbar"));
    const Qt::ToolBarArea extraArea = toolBarArea(setting("extra_toolbar"));
    // Bars of one area stand in the order they are added, so the stored order decides which goes
    // first. With nothing stored, all values are 0 or false: both bars go to the top, the extra
    // bar first, with no break between them.
    const bool mainFirst = setting("toolbar_first").toBool();
    QToolBar* firstBar = mainFirst ? main : extra;
    QToolBar* secondBar = mainFirst ? extra : main;
    const Qt::ToolBarArea firstArea = mainFirst ? mainArea : extraArea;
    const Qt::ToolBarArea secondArea = mainFirst ? extraArea : mainArea;
    window->addToolBar(firstArea, firstBar);
    // A break has a meaning just between two bars of the same area; it belongs to the second bar,
    // which is how saveConfig() reads it back.
    if (firstArea == secondArea && setting("toolbar_break").toBool())
        window->addToolBarBreak(secondArea);
    window->addToolBar(secondArea, secondBar);

    // This bar is a child of the central widget and not in one of the window's tool bar areas, so
    // it has no stored place.
    auto* editor = new QToolBar(window->centralWidget());
    editor->setObjectName(QStringLiteral("editorToolBar"));
    editor->setFloatable(false);
    editorBar = new QToolBarManager(editor);
    layout->addWidget(editor);
}

void QInterface::initPanels()
{
    for (QPanelWidget** panel : { &m_leftPanel, &m_rightPanel }) {
        *panel = new QPanelWidget(window->centralWidget());
        (*panel)->setMinimumSize(PanelWidth, 0);
        (*panel)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    m_leftPanel->setObjectName(QStringLiteral("leftPanel"));
    m_rightPanel->setObjectName(QStringLiteral("rightPanel"));
    // The stacks start empty; registerEditor() and registerExtraEditor() add a page each.
    leftStack = new QStackedLayout(m_leftPanel);
    rightStack = new QStackedLayout(m_rightPanel);
}

void QInterface::initWorkspace(QVBoxLayout* layout)
{
    tabs = new QTabBar(window->centralWidget());
    tabs->setExpanding(false);
    tabs->setMovable(true);
    tabs->setTabsClosable(true);
    tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The three signals keep `projects` and currProject in step with the tabs. They are connected
    // while the bar is still empty, so that the first tab is reported too.
    connect(tabs, &QTabBar::currentChanged, this, &QInterface::projTabsChanged);
    connect(tabs, &QTabBar::tabMoved, this, &QInterface::projTabsMoved);
    connect(tabs, &QTabBar::tabCloseRequested, this, &QInterface::projTabsClosed);
    // At position 0 because the editor's bar already lies in this layout: the tabs come above it.
    layout->insertWidget(0, tabs);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->addWidget(m_leftPanel);
    row->addLayout(column, 1);
    row->addWidget(m_rightPanel);
    layout->addLayout(row, 1);
    workStack = new QStackedLayout;
    column->addLayout(workStack, 1);
    column->addWidget(quickFind);
}

// --- Registration and switching

void QInterface::registerWorkspace(QInterfaceWorkspace* w)
{
    const QInterfaceWorkspaces id = w->id();
    workspaces.insert(id, w);
    if (QWidget* widget = w->widget())
        workStack->addWidget(widget);
    const QString name = QString::fromLatin1(w->name());
    // A name registered again frees its earlier list; for a new name this deletes a null pointer,
    // which is harmless.
    delete itemLists.value(name);
    itemLists.insert(name, newItems());
}

// Takes ownership, and must be called in the order of the ids, counted from 0: switchEditor() and
// projTypeChanged() use the id as an index into the group's actions, and switchEditor() uses it
// for the pages of leftStack.
void QInterface::registerEditor(QInterfaceEditor* e)
{
    const QInterfaceEditors id = e->id();
    const QString name = QString::fromLatin1(e->name());
    editors.insert(id, e);
    QAction* action
        = actions->add(globalScope, QString::fromLatin1(e->iconName()), e->translationID(), true);
    group->addAction(action);
    // The id travels in the object name: the action of editor 3 is called "3", and editorSwitch()
    // and run() turn that back into a number.
    action->setObjectName(QString::number(int(id)));
    actions->trAction(action);
    editorActions.insert(unsigned(id), action);
    delete itemLists.value(name);
    itemLists.insert(name, newItems());
    auto* page = new QWidget(m_leftPanel);
    page->setObjectName(name);
    leftPages.insert(name, page);
    leftStack->addWidget(page);
    // Called when the action, the item list and the panel page are in place, so the editor can use
    // them here.
    e->initialized();
}

// The counterpart for the right panel, with the same rule: switchExtraEditor() takes the id as the
// page index of rightStack. Extra editors get no action and no item list.
void QInterface::registerExtraEditor(QInterfaceExtraEditor* x)
{
    extraEditors.insert(x->id(), x);
    const QString name = QString::fromLatin1(x->name());
    auto* page = new QWidget(m_rightPanel);
    page->setObjectName(name);
    rightPages.insert(name, page);
    rightStack->addWidget(page);
}

// Ties the edit commands, the quick search and the search window to one editor. A connection added
// here needs its counterpart in disconnectEditor(), or an editor left behind would go on answering
// beside the current one.
void QInterface::connectEditor(QInterfaceEditor* e)
{
    connectUnique(this, SIGNAL(editUndo()), e, SLOT(undo()));
    connectUnique(this, SIGNAL(editRedo()), e, SLOT(redo()));
    connectUnique(this, SIGNAL(editCut()), e, SLOT(cut()));
    connectUnique(this, SIGNAL(editCopy()), e, SLOT(copy()));
    connectUnique(this, SIGNAL(editPaste()), e, SLOT(paste()));
    connectUnique(quickFind, SIGNAL(doFind(QString, QMap<QQuickFindOption, bool>)), e,
        SLOT(find(QString, QMap<QQuickFindOption, bool>)));
    connectUnique(quickFind,
        SIGNAL(doReplace(QString, QString, QMap<QQuickFindOption, bool>, bool)), e,
        SLOT(replace(QString, QString, QMap<QQuickFindOption, bool>, bool)));
    connectUnique(findDlg, SIGNAL(find(QString, QMap<QQuickFindOption, bool>)), e,
        SLOT(find(QString, QMap<QQuickFindOption, bool>)));
    connectUnique(findDlg, SIGNAL(replace(QString, QString, QMap<QQuickFindOption, bool>, bool)), e,
        SLOT(replace(QString, QString, QMap<QQuickFindOption, bool>, bool)));
}

// The signatures are compared as text and must match those in connectEditor(). Cutting a
// connection that does not exist does no harm, so callers need not know whether the editor was
// connected.
void QInterface::disconnectEditor(QInterfaceEditor* e)
{
    disconnect(this, SIGNAL(editUndo()), e, SLOT(undo()));
    disconnect(this, SIGNAL(editRedo()), e, SLOT(redo()));
    disconnect(this, SIGNAL(editCut()), e, SLOT(cut()));
    disconnect(this, SIGNAL(editCopy()), e, SLOT(copy()));
    disconnect(this, SIGNAL(editPaste()), e, SLOT(paste()));
    disconnect(quickFind, SIGNAL(doFind(QString, QMap<QQuickFindOption, bool>)), e,
        SLOT(find(QString, QMap<QQuickFindOption, bool>)));
    disconnect(quickFind, SIGNAL(doReplace(QString, QString, QMap<QQuickFindOption, bool>, bool)),
        e, SLOT(replace(QString, QString, QMap<QQuickFindOption, bool>, bool)));
    disconnect(findDlg, SIGNAL(find(QString, QMap<QQuickFindOption, bool>)), e,
        SLOT(find(QString, QMap<QQuickFindOption, bool>)));
    disconnect(findDlg, SIGNAL(replace(QString, QString, QMap<QQuickFindOption, bool>, bool)), e,
        SLOT(replace(QString, QString, QMap<QQuickFindOption, bool>, bool)));
}

// The zoom actions have no receiver of their own; the current workspace gets them here, with the
// clicks on status[2]. disconnectWork() must mirror this list.
void QInterface::connectWork(QInterfaceWorkspace* w)
{
    connectUnique(status[2], SIGNAL(clicked()), w, SLOT(statusClicked()));
    connectUnique(zoomActualAct, SIGNAL(triggered()), w, SLOT(zoomActual()));
    connectUnique(zoomInAct, SIGNAL(triggered()), w, SLOT(zoomIn()));
    connectUnique(zoomOutAct, SIGNAL(triggered()), w, SLOT(zoomOut()));
}

void QInterface::disconnectWork(QInterfaceWorkspace* w)
{
    disconnect(status[2], SIGNAL(clicked()), w, SLOT(statusClicked()));
    disconnect(zoomActualAct, SIGNAL(triggered()), w, SLOT(zoomActual()));
    disconnect(zoomInAct, SIGNAL(triggered()), w, SLOT(zoomIn()));
    disconnect(zoomOutAct, SIGNAL(triggered()), w, SLOT(zoomOut()));
}

void QInterface::applyMetric(QPanelWidget* panel, const QString& name, const QString& fallback)
{
    QMetric metric;
    if (presetMan) {
        const auto it = presetMan->metrics.constFind(name);
        // The editor's own metric wins; the fallback, "editor" or "extra" here, applies when the
        // preset has none under that name.
        metric = it != presetMan->metrics.cend() ? *it : presetMan->metrics.value(fallback);
    }
    // A width of 0 leaves the panel as it was, its title included.
    if (metric.width == 0)
        return;
    // Both parts are compared first, so switching between editors of equal metrics leaves the
    // panel untouched.
    if (panel->minimumSize() != QSize(metric.width, 0))
        panel->setMinimumSize(metric.width, 0);
    if (panel->titleTop() != metric.titleTop || panel->titleHeight() != metric.titleHeight)
        panel->setTitleMetric(metric.titleTop, metric.titleHeight);
}

void QInterface::editorSwitch(QAction* action)
{
    if (!action)
        return;
    bool ok = false;
    // An object name that is no number is ignored instead of being taken for editor 0.
    const int id = action->objectName().toInt(&ok);
    if (ok)
        switchEditor(QInterfaceEditors(id));
}

// The central switch: it sets the current editor, its workspace, the bars and the panels. Called
// with the id already current it works as a refresh: the editor is deactivated and activated again
// and its connections stay, which is what viewOrganizer() relies on. An id with no editor behind
// it, such as QEditorNone, clears the bars and hides both panels.
void QInterface::switchEditor(QInterfaceEditors id)
{
    QInterfaceEditor* old = editors.value(currEditor);
    if (old) {
        if (id != currEditor)
            disconnectEditor(old);
        old->deactivate();
    }
    QInterfaceEditor* e = old;
    if (id != currEditor) {
        e = editors.value(id);
        if (e)
            connectEditor(e);
        currEditor = id;
        updateEditorName();
        // Checks the action when the switch came from code and not from a click. As setChecked()
        // raises no `triggered`, this does not lead back into editorSwitch().
        const QList<QAction*> list = group->actions();
        if (id >= 0 && id < list.size())
            list.at(id)->setChecked(true);
    }

    // Nothing to show: the workspace and the extra editor are let go, and both ids are reset, so
    // the next switch treats its workspace as a new one.
    if (!e) {
        if (QInterfaceWorkspace* w = workspaces.value(currWorkspace)) {
            disconnectWork(w);
            w->deactivate();
        }
        currWorkspace = QWorkspaceNone;
        if (QInterfaceExtraEditor* x = extraEditors.value(currExtra))
            x->deactivate();
        currExtra = QExtraNone;
        extraBar->setItems(nullptr, false);
        editorBar->setItems(nullptr, false);
        m_leftPanel->hide();
        m_rightPanel->hide();
    } else {
        const QInterfaceWorkspaces ws = e->workspace();
        // Editors may share a workspace. Its page and connections change just when the new editor
        // uses another one, but activate() below runs on each switch.
        if (ws != currWorkspace) {
            if (QInterfaceWorkspace* w = workspaces.value(currWorkspace)) {
                disconnectWork(w);
                w->deactivate();
            }
            if (ws >= 0 && ws < workStack->count())
                workStack->setCurrentIndex(ws);
            if (QInterfaceWorkspace* w = workspaces.value(ws))
                connectWork(w);
            currWorkspace = ws;
        }
        if (QInterfaceWorkspace* w = workspaces.value(currWorkspace))
            w->activate();

        const unsigned int areas = e->areas();
        const QString name = QString::fromLatin1(e->name());
        editorBar->setItems(itemLists.value(name), false);
        // The extra bar is given two lists: the common one first, then that of the current
        // workspace.
        if (areas & QAreaExtraToolBar) {
            extraBar->setItems(itemLists.value(QStringLiteral("extra")), false);
            if (QInterfaceWorkspace* w = workspaces.value(currWorkspace))
                extraBar->setItems(itemLists.value(QString::fromLatin1(w->name())), true);
        } else {
            extraBar->setItems(nullptr, false);
        }
        // A panel shows when the user's toggle is on and the editor asks for that area: an editor
        // without QAreaLeftPanel hides the left panel though the toggle stays checked. The right
        // panel needs a chosen extra editor as well.
        m_leftPanel->setVisible(leftPanelAct->isChecked() && (areas & QAreaLeftPanel));
        m_rightPanel->setVisible(
            currExtra < QExtraNone && rightPanelAct->isChecked() && (areas & QAreaRightPanel));
        if (e->id() >= 0 && e->id() < leftStack->count())
            leftStack->setCurrentIndex(e->id());
        applyMetric(m_leftPanel, name, QStringLiteral("editor"));
        e->activate(true);
    }

    if (actionDock) {
        actions->actionList()->setFilter(currEditor);
        actionDock->setVisible(actionsAct->isChecked());
    }
    actions->editorSwitched(currEditor);
}

void QInterface::switchExtraEditor(QInterfaceExtraEditors id)
{
    QInterfaceExtraEditor* old = extraEditors.value(currExtra);
    // Choosing the current one again just activates it; page, title and metric are left as they
    // are.
    if (id == currExtra) {
        if (old)
            old->activate(true);
        return;
    }
    if (old)
        old->deactivate();
    m_rightPanel->setVisible(id < QExtraNone);
    if (id >= 0 && id < rightStack->count())
        rightStack->setCurrentIndex(id);
    QInterfaceExtraEditor* x = extraEditors.value(id);
    // The id becomes current even without an editor behind it, so that the next call finds no old
    // editor to deactivate.
    if (!x) {
        currExtra = id;
        updateExtraEditorName();
        return;
    }
    applyMetric(m_rightPanel, QString::fromLatin1(x->name()), QStringLiteral("extra"));
    x->activate(true);
    // Set after activate(): while the extra editor is being activated, currExtra still holds the
    // previous id.
    currExtra = id;
    updateExtraEditorName();
}

// Adds "*" to the translated name when the editor reports changes, so it has to run again whenever
// that state or the language changes.
void QInterface::updateEditorName()
{
    if (currEditor > QEditorGlobal)
        return;
    if (QInterfaceEditor* e = editors.value(currEditor))
        m_leftPanel->setTitle(QTranslationUnit::trText(e->translationID())
            + (e->isModified() ? QStringLiteral("*") : QString()));
}

void QInterface::updateExtraEditorName()
{
    if (currExtra > 4)
        return;
    if (QInterfaceExtraEditor* x = extraEditors.value(currExtra))
        m_rightPanel->setTitle(QTranslationUnit::trText(x->translationID())
            + (x->isModified() ? QStringLiteral("*") : QString()));
}

void QInterface::updateCurrEd()
{
    // The switch below must treat the chosen editor as new; the one current
    // until now is let go first, or it would stay active and connected
    // beside the chosen one.
    if (QInterfaceEditor* old = editors.value(currEditor)) {
        disconnectEditor(old);
        old->deactivate();
    }
    // With no current editor, switchEditor() takes the full path even for the id that was current
    // before: it connects the editor again and sets its workspace and bars anew.
    currEditor = QEditorNone;
    // The editor stays chosen while its switch is offered on a toolbar: the
    // shipped preset places the switches on the extra toolbar, others may on
    // the main one. Checking the main one alone sent the user to the
    // definitions editor after every tool script and every change of the
    // settings.
    QAction* checked = group->checkedAction();
    const auto offered = [this, checked](const char* name) {
        QToolBarItems* items = itemLists.value(QString::fromLatin1(name));
        return items && items->contains(checked);
    };
    if (checked && checked->isVisible() && (offered("main") || offered("extra"))) {
        editorSwitch(checked);
        return;
    }
    // The chosen editor is hidden or not offered on a bar: fall back to the first checkable action
    // of the group.
    const QList<QAction*> list = group->actions();
    for (QAction* action : list)
        if (action->isCheckable()) {
            action->setChecked(true);
            break;
        }
    // setChecked() above raised no `triggered`, so the switch is made by hand. With no editor
    // registered the action is null and nothing happens.
    editorSwitch(group->checkedAction());
}

// Takes the first editor that handles this kind of file and whose action is visible for the
// project's type. The switch comes before the jump, so the editor is already current when it
// receives the position. With no match the call does nothing.
void QInterface::navigateTo(QProjectFileType file, int fileIndex, int index, int line)
{
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        QAction* action = editorActions.value(unsigned(it.key()));
        if (it.value()->file() != file || !action || !action->isVisible())
            continue;
        switchEditor(it.key());
        it.value()->navigateTo(fileIndex, index, line);
        return;
    }
}

// --- Controls, status, projects

void QInterface::addControl(const QString& name, QInterfaceControl* c)
{
    QInterfaceControl* earlier = controlMap.value(name);
    // The earlier control is set aside and not deleted, since a bar may still show a widget it
    // made. Registering the same object twice must not put it there: the destructor would then
    // delete it twice.
    if (earlier && earlier != c)
        replacedControls.append(earlier);
    controlMap.insert(name, c);
}

// An unknown name gives null, which the caller has to expect.
QWidget* QInterface::control(const QString& name, unsigned int index)
{
    const auto it = controlMap.constFind(name);
    return it != controlMap.cend() && *it ? (*it)->widget(index) : nullptr;
}

void QInterface::setStatusText(unsigned int index, const QString& text)
{
    if (index < 4)
        status[index]->setText(text);
}

QProject* QInterface::project(int index)
{
    // An index out of range, such as -1, stands for the current project, which may be null.
    if (index < 0 || index >= projects.size())
        return currProject;
    return projects.at(index);
}

// --- View toggles and routing

void QInterface::viewLeftPanel(bool checked)
{
    // Stored by saveConfig() and not here, unlike the organizer and the action list.
    m_leftPanel->setVisible(checked && !editors.isEmpty());
}

void QInterface::viewRightPanel(bool checked)
{
    m_rightPanel->setVisible(checked && !editors.isEmpty());
}

void QInterface::viewOrganizer(bool checked)
{
    setSetting("show_organizer", checked);
    // The setting is stored first. Switching to the current editor deactivates and activates it
    // again, so it can take up the new value.
    switchEditor(currEditor);
}

void QInterface::viewActions(bool checked)
{
    setSetting("show_action_list", checked);
    if (actionDock)
        actionDock->setVisible(checked);
}

void QInterface::editFind()
{
    quickFind->show();
    invoke(quickFind, "activate");
}

void QInterface::execAction(QClipboardAction action)
{
    // Calls the editor directly instead of emitting editCut() and its like. What is neither cut
    // nor copy is a paste.
    QInterfaceEditor* e = currEditor <= QEditorGlobal ? editors.value(currEditor) : nullptr;
    if (!e)
        return;
    if (action == QClipboardCut)
        e->cut();
    else if (action == QClipboardCopy)
        e->copy();
    else
        e->paste();
}

void QInterface::actionChanged(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    QAction* action = actions->actionList()->at(unsigned(index.row()));
    if (action && action->isEnabled())
        action->trigger();
}

void QInterface::editorNew()
{
    // The four editor-file commands work on the current editor and do nothing when there is none.
    if (QInterfaceEditor* e = currEditor <= QEditorGlobal ? editors.value(currEditor) : nullptr)
        e->clear();
}

void QInterface::editorOpen()
{
    if (QInterfaceEditor* e = currEditor <= QEditorGlobal ? editors.value(currEditor) : nullptr)
        e->open();
}

void QInterface::editorSave()
{
    if (QInterfaceEditor* e = currEditor <= QEditorGlobal ? editors.value(currEditor) : nullptr)
        e->save();
}

void QInterface::editorSaveAs()
{
    if (QInterfaceEditor* e = currEditor <= QEditorGlobal ? editors.value(currEditor) : nullptr)
        e->saveAs();
}

// --- Language, configuration, start

void QInterface::retranslate()
{
    // as_const keeps the loop from detaching the container, that is from copying it when its data
    // is shared. The loops below do the same.
    for (QInterfaceControl* c : std::as_const(controlMap))
        c->retranslate(actions->translationUnit());
    for (QInterfaceExtraEditor* x : std::as_const(extraEditors))
        x->retranslate(actions->translationUnit());
    for (QInterfaceEditor* e : std::as_const(editors))
        e->retranslate(actions->translationUnit());
    for (QInterfaceWorkspace* w : std::as_const(workspaces))
        w->retranslate(actions->translationUnit());
    QTranslationUnit::trMenu(zoom, 53);
    QTranslationUnit::trMenu(recent, 42);
    historyMan->update();
    actions->retranslate();
    invoke(quickFind, "retranslate");
    invoke(findDlg, "retranslate");
    invoke(calculator, "retranslate");
    invoke(clipDlg, "retranslate");
}

// Runs at the start and whenever the options are applied. The language comes first, then the
// preset, then the parts that read either of them. updateCurrEd() has to be last: it decides by
// what the item lists hold by then, and its switch fills the extra bar and the editor's bar.
void QInterface::applyConfig()
{
    if (langMan)
        langMan->setActive(setting("language").toString());
    if (presetMan)
        presetMan->apply(setting("preset").toString(), setting("iconset").toString(),
            setting("stylesheet").toString(), setting("colorset").toString());
    mainBar->setItems(itemLists.value(QStringLiteral("main")), false);
    invoke(quickFind, "iconsChanged");
    for (QInterfaceExtraEditor* x : std::as_const(extraEditors))
        x->reconfig();
    for (QInterfaceEditor* e : std::as_const(editors))
        e->reconfig();
    for (QInterfaceWorkspace* w : std::as_const(workspaces))
        w->reconfig();
    updateCurrEd();
}

// To be called after the editors and workspaces are registered: the first action of the group
// decides the starting editor.
void QInterface::run()
{
    loadConfig();
    const QList<QAction*> list = group->actions();
    if (!list.isEmpty()) {
        // The switch itself waits for the first project to become current.
        list.first()->setChecked(true);
        currEditor = QInterfaceEditors(list.first()->objectName().toInt());
    } else {
        switchEditor(QEditorNone);
    }
    // Before applyConfig(), so that the editors have a project when they are told of the new
    // configuration.
    newProject(false);
    applyConfig();
    updateToolsMenu();
    if (firstInstance) {
        // The watcher has no path yet; openPendingFiles() adds it and at once reads what was
        // handed over before this moment.
        connect(&handOff, &QFileSystemWatcher::fileChanged, this, &QInterface::fileChanged,
            Qt::UniqueConnection);
        openPendingFiles();
    }
}

// The counterpart of saveConfig(). The shortcuts come from their own file, the rest from the
// settings in memory.
void QInterface::loadConfig()
{
    actions->shortcutsFromFile(folder + QStringLiteral("/shortcuts.xml"));
    const int width = setting("window_width").toInt();
    const int height = setting("window_height").toInt();
    // Nothing stored reads as 0 by 0: the window then keeps the geometry it has.
    if (width >= 1 && height >= 1)
        window->setGeometry(
            setting("window_left").toInt(), setting("window_top").toInt(), width, height);
    // After the geometry, so that a maximised window has its normal place and size set before it
    // is maximised.
    window->setWindowState(Qt::WindowStates(setting("window_state").toInt()));
    // A change runs the toggle's slot, as a click would.
    actionsAct->setChecked(setting("show_action_list").toBool());
    leftPanelAct->setChecked(setting("show_left_panel").toBool());
    rightPanelAct->setChecked(setting("show_right_panel").toBool());
    organizerAct->setChecked(setting("show_organizer").toBool());
    quickFind->setVisible(setting("show_quicksearch").toBool());
    restoreDialogsStates();
    if (actionDock) {
        // The dock's fixed width limits still apply.
        actionDock->resize(setting("action_list_width").toInt(), 100);
        // The side for a stored 0 or an unknown number. 1, 4 and 8 are the left, top and bottom
        // flags of Qt.
        Qt::DockWidgetArea area = Qt::RightDockWidgetArea;
        switch (setting("action_list_area").toInt()) {
        case Qt::LeftDockWidgetArea:
            area = Qt::LeftDockWidgetArea;
            break;
        case Qt::TopDockWidgetArea:
            area = Qt::TopDockWidgetArea;
            break;
        case Qt::BottomDockWidgetArea:
            area = Qt::BottomDockWidgetArea;
            break;
        default:
            break;
        }
        window->addDockWidget(area, actionDock);
    }
}

QList<QPair<QString, QWidget*>> QInterface::toolWindows() const
{
    // The names are parts of the keys: "calculator" gives "show_calculator", "calculator_x" and
    // "calculator_y". Renaming one loses the place users have stored. The error window is not in
    // the list, so it is not reopened at the start.
    return { { QStringLiteral("find_multi"), findDlg }, { QStringLiteral("clipboard"), clipDlg },
        { QStringLiteral("calculator"), calculator } };
}

void QInterface::restoreDialogsStates()
{
    for (const auto& [name, w] : toolWindows()) {
        // The text behind qPrintable() lives until the end of the full expression: it may be
        // passed on like this, but not kept in a variable.
        if (!w || !setting(qPrintable(QStringLiteral("show_") + name)).toBool())
            continue;
        const QPoint pos(setting(qPrintable(name + QStringLiteral("_x"))).toInt(),
            setting(qPrintable(name + QStringLiteral("_y"))).toInt());
        // The position is what was stored; the size is the window's own hint.
        w->setGeometry(QRect(pos, w->sizeHint()));
        w->show();
    }
}

void QInterface::saveDialogsState()
{
    for (const auto& [name, w] : toolWindows()) {
        if (!w)
            continue;
        const bool visible = w->isVisible();
        setSetting(qPrintable(QStringLiteral("show_") + name), visible);
        // A hidden window keeps the position stored last.
        if (!visible)
            continue;
        setSetting(qPrintable(name + QStringLiteral("_x")), w->geometry().x());
        setSetting(qPrintable(name + QStringLiteral("_y")), w->geometry().y());
        // Hidden once its place is stored, so calling this a second time would store the window as
        // closed.
        w->hide();
    }
}

// Reads the state from live widgets, so it has to run while the quick search, the bars and the
// tool windows exist. The organizer and the action list are missing here because their slots store
// them at once.
void QInterface::saveConfig()
{
    historyMan->save();
    actions->shortcutsToFile(folder + QStringLiteral("/shortcuts.xml"));
    setSetting("show_quicksearch", quickFind->isVisible());
    setSetting("show_left_panel", leftPanelAct->isChecked());
    setSetting("show_right_panel", rightPanelAct->isChecked());
    const QRect g = window->geometry();
    setSetting("window_left", g.x());
    setSetting("window_top", g.y());
    setSetting("window_width", g.width());
    setSetting("window_height", g.height());
    setSetting("window_state", int(window->windowState()));
    QToolBar* main = mainBar->widget();
    QToolBar* extra = extraBar->widget();
    setSetting("main_toolbar", int(window->toolBarArea(main)));
    setSetting("extra_toolbar", int(window->toolBarArea(extra)));
    // Reading order of the two bars' places: top to bottom, then left to right.
    const QPoint m = main->pos();
    const QPoint x = extra->pos();
    // Main at (0, 0) and extra at (0, 30) gives main first. With both at height 0, main at 200 and
    // extra at 0, the extra bar is first.
    const bool mainFirst = m.y() < x.y() || (m.y() == x.y() && m.x() < x.x());
    setSetting("toolbar_first", mainFirst);
    // Asked of the second bar, as initToolBars() puts the break in front of that one.
    setSetting("toolbar_break", window->toolBarBreak(mainFirst ? extra : main));
    saveDialogsState();
}

// --- The options dialog

void QInterface::toolsOptions()
{
    // Built anew for every opening, so it always shows the configuration in
    // force. Presets are read from the folder the preset manager lists, the
    // program's folder at run time.
    const QString dataFolder = presetMan ? QFileInfo(presetMan->folder).path()
                                         : QCoreApplication::applicationDirPath();
    Options dialog(dataFolder, window);
    connect(&dialog, &Options::applied, this, &QInterface::applyConfig);
    dialog.show();
}

// --- The framework's one non-virtual operation

void QInterfaceEditor::switchToThisEditor()
{
    // Does nothing when the editor is active already or no controller exists.
    if (!active && intf)
        intf->switchEditor(id());
}

// --- Projects

namespace {

// The caller owns the result until it stands in `projects`. When reading or a template fails
// before that, it goes to dropProject().
QProject* makeProject()
{
    return new QProject(
        QStreamCacheType(setting("cache_type").toInt()), setting("cache_compression").toBool());
}

} // namespace

// A cancelled choice makes no project, and a failed script discards the one just made. The script
// runs before setupProject(), so the project's signals do not reach the controller while it is
// being filled.
void QInterface::newProject(bool fromTemplate)
{
    QString script;
    if (fromTemplate && chooseTemplate && !chooseTemplate(window, script))
        return;
    QProject* p = makeProject();
    if (!script.isEmpty() && runTemplate && !runTemplate(window, script, p)) {
        dropProject(p);
        return;
    }
    setupProject(p);
    showNewProject(p);
}

void QInterface::showNewProject(QProject* p)
{
    ++projCounter;
    p->definitions()->setName(tr("Project %1").arg(projCounter));
    // Appended before the tab: the first tab added is reported current at once.
    projects.append(p);
    tabs->addTab(p->definitions()->name());
    // The first tab becomes current when it is added; later ones become current here. Either way
    // projTabsChanged() makes p the current project.
    tabs->setCurrentIndex(tabs->count() - 1);
}

void QInterface::fileNew()
{
    newProject(true);
}

namespace {

// What every route that opens a file the user named says when it cannot be
// read, as the editors' own Open says it.
void warnUnread(QWidget* window, const QString& file)
{
    QPrompt::warning(window, QTranslationUnit::trText(1),
        QInterface::tr("The file \"%1\" could not be read.")
            .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));
}

} // namespace

void QInterface::openProject(const QString& fileName)
{
    // The loaders read what they can and tell nothing of a file they cannot
    // open at all (a folder, one gone or not the user's to read).
    if (QFile probe(fileName); !probe.open(QIODevice::ReadOnly)) {
        warnUnread(window, fileName);
        return;
    }
    QProject* p = makeProject();
    // Requests raised while loading (palette, names) reach the controller.
    setupProject(p);
    // The ending alone decides between the font loader and the project loader.
    const bool font = fileName.endsWith(QLatin1String(".fnt"), Qt::CaseInsensitive);
    bool ok;
    if (font) {
        ok = loadFont(fileName, p->definitions(), p->sprites());
    } else {
        // The progress window lives in this block, so it is gone before a tab appears or the
        // failed project is dropped.
        QProgress progress(window, true, tr("Loading project..."));
        connect(p, &QProject::progress, &progress, &QProgress::onProgress);
        ok = p->open(fileName, setting("default_codepage").toUInt(),
            setting("backup_onload").toBool(), false);
    }
    // A failed or cancelled opening ends as a closed project does.
    if (!ok) {
        dropProject(p);
        return;
    }
    // Into the list before the tab is added, for the reason given in showNewProject().
    projects.append(p);
    tabs->addTab(p->definitions()->name());
    tabs->setCurrentIndex(tabs->count() - 1);
    // Fonts stay out of the list of recent projects.
    if (!font)
        historyMan->addEntry(fileName, p->definitions()->name());
    // The folder in which saving under a new name, the HTML export and the search for a palette
    // start.
    p->folders.setPath(QStringLiteral("proj_path"), QFileInfo(fileName).absolutePath());
    // A file opened beside the untouched start-up project replaces it.
    if (projects.size() == 2 && projects.first()->isEmpty())
        projTabsClosed(0);
}

void QInterface::fileOpen()
{
    const QString name = QStdDialogs::getOpenFileName(window, tr("Open project"),
        setting("proj_path").toString(), QStringLiteral("Definitions or Font (*.def *.fnt)"));
    if (!name.isEmpty())
        openProject(name);
}

void QInterface::fileClose()
{
    projTabsClosed(tabs->currentIndex());
}

void QInterface::fileCloseAll()
{
    // From the last tab to the first, so a removal does not shift the tabs still to come. With
    // three tabs the calls are 2, 1, 0; a project the user keeps is left, and the loop goes on.
    for (int i = tabs->count() - 1; i >= 0; --i)
        projTabsClosed(i);
}

void QInterface::fileCloseAllCurr()
{
    // The current index is read anew in each round. With four tabs and tab 1 current, 3 and 2 go
    // without moving it, 1 is passed over, and then 0 goes.
    for (int i = tabs->count() - 1; i >= 0; --i)
        if (i != tabs->currentIndex())
            projTabsClosed(i);
}

void QInterface::projTabsClosed(int index)
{
    // Any tab may close; only the last project, when empty, stays.
    if (index < 0 || index >= projects.size())
        return;
    QProject* p = projects.at(index);
    if (projects.size() == 1 && p->isEmpty())
        return;
    // A job still working on it holds it until the job returns.
    if (projectJobs.value(p) > 0)
        return;
    {
        // The questions run the event loop: the project is held while they
        // are up (asking to close it again is refused), and its tab may have
        // moved or other tabs closed when they are answered.
        const ProjectJob asking(this, p);
        if (!p->canDiscard())
            return;
    }
    // Looked up again because the questions above ran the event loop; a project no longer listed
    // needs nothing more.
    index = int(projects.indexOf(p));
    if (index < 0)
        return;
    // The replacement is added before the last project goes, so the tab bar is not empty in
    // between. It goes to the end of the list, and `index` stays right.
    if (projects.size() == 1)
        newProject(false);
    // The list first, then the tab: removing a tab can report a new current index at once, and
    // projTabsChanged() looks it up in the list. In the other order it could find the project
    // being closed.
    projects.removeAt(index);
    tabs->removeTab(index);
    dropProject(p);
}

// Ends a project that is not, or no longer, in `projects`: closed, failed to load or given up. The
// object goes first, then the caches are flushed.
void QInterface::dropProject(QProject* p)
{
    if (currProject == p) {
        // The tab bar reported nothing (no tab left): let nothing point at it.
        currProject = nullptr;
        projTabsChanged(tabs->currentIndex());
    }
    delete p;
    QMugenSyntaxHierarchy::flush();
    QStreamCache::flush();
}

QInterface::ProjectJob::ProjectJob(QInterface* owner, QProject* project)
    : owner(owner)
    , project(project)
{
    // A count and not a flag, since jobs on one project may overlap. The object does not own the
    // project; it protects it because projTabsClosed() refuses while the count is above 0.
    ++owner->projectJobs[project];
}

QInterface::ProjectJob::~ProjectJob()
{
    // The entry goes with its last job: openPendingFiles() takes an empty map as "no job runs", so
    // a zero left behind would hold back handed-over files for good.
    if (--owner->projectJobs[project] <= 0)
        owner->projectJobs.remove(project);
}

void QInterface::projTabsChanged(int index)
{
    if (index >= 0 && index < projects.size()) {
        QProject* p = projects.at(index);
        // Moving or removing other tabs can report a new index for the project that is current
        // anyway; nothing has to be set up again then.
        if (p == currProject)
            return;
        // The status icon follows the current project's messages, so those of the previous one are
        // let go.
        if (currProject)
            disconnect(currProject->messages(), &QMessageList::updated, this,
                &QInterface::updateErrorStatus);
        // Before updateCurrentProject(), which hands this pointer to the editors and workspaces.
        currProject = p;
        updateCurrentProject();
        connect(p->messages(), &QMessageList::updated, this, &QInterface::updateErrorStatus,
            Qt::UniqueConnection);
        QMetaObject::invokeMethod(errorDlg, "setMessages", Q_ARG(QMessageList*, p->messages()));
        updateErrorStatus();
    } else {
        // No tab is current: the error window gets a null list, so it does not keep the messages
        // of a project about to be deleted.
        if (currProject)
            disconnect(currProject->messages(), &QMessageList::updated, this,
                &QInterface::updateErrorStatus);
        currProject = nullptr;
        QMetaObject::invokeMethod(errorDlg, "setMessages", Q_ARG(QMessageList*, nullptr));
    }
}

void QInterface::projTabsMoved(int from, int to)
{
    // Repeats the tab's move in the list. Without it a tab index would lead to another project.
    if (from >= 0 && from < projects.size() && to >= 0 && to < projects.size())
        projects.move(from, to);
}

void QInterface::changeTabName(QProject* project, const QString& name)
{
    const int i = projects.indexOf(project);
    // A project may report its name while it is still loading and has no tab. That is ignored, as
    // addTab() takes the name later.
    if (i < 0)
        return;
    historyMan->updateEntry(project->definitions()->fileName(), name);
    tabs->setTabText(i, name);
}

// Called once per project, and for an opened file before it is read, since questions can come up
// during loading.
void QInterface::setupProject(QProject* p)
{
    // Direct: two of these return a value to the project.
    p->folders.setParentWidget(window);
    connect(p, &QProject::saveFileName, this, &QInterface::saveFileName, Qt::DirectConnection);
    connect(p, &QProject::spritesVersionToSave, this, &QInterface::spritesVersionToSave,
        Qt::DirectConnection);
    QDefinitions* d = p->definitions();
    connect(d, &QDefinitions::nameChanged, this, &QInterface::changeTabName, Qt::DirectConnection);
    connect(
        d, &QDefinitions::typeChanged, this, &QInterface::projTypeChanged, Qt::DirectConnection);
    connect(
        d, &QDefinitions::versionChanged, this, &QInterface::projVerChanged, Qt::DirectConnection);
    connect(
        p->sprites(), &QSprites::charPalette, this, &QInterface::charPalette, Qt::DirectConnection);
}

// Hands currProject, which may be null, to workspaces, editors and extra editors. The current
// editor and workspace are disconnected meanwhile, so no edit or zoom command reaches them between
// two projects. fileChanged() calls it as well, to show data added to the same project.
void QInterface::updateCurrentProject()
{
    QInterfaceWorkspace* cw = workspaces.value(currWorkspace);
    if (cw)
        disconnectWork(cw);
    for (QInterfaceWorkspace* w : std::as_const(workspaces)) {
        w->deactivate();
        w->setProject(currProject);
    }
    if (cw)
        connectWork(cw);
    QInterfaceEditor* ce = editors.value(currEditor);
    if (ce)
        disconnectEditor(ce);
    // The passes run over hidden editors too, so that all of them follow the project. They get
    // activate(false); the editor that is shown gets activate(true) later, from switchEditor().
    for (QInterfaceEditor* e : std::as_const(editors)) {
        e->deactivate();
        e->setProject(currProject);
        e->activate(false);
    }
    for (QInterfaceExtraEditor* x : std::as_const(extraEditors)) {
        x->deactivate();
        x->setProject(currProject);
        x->activate(false);
    }
    if (ce)
        connectEditor(ce);
    // Last: it shows and hides the editors by the new project's type and ends in updateCurrEd(),
    // whose switch activates the workspace deactivated above.
    projTypeChanged(currProject);
}

void QInterface::projTypeChanged(QProject* project)
{
    // Changes in a background project are passed over; they are taken into account when it becomes
    // current.
    if (!project || project != currProject)
        return;
    const unsigned int type = project->definitions()->type();
    for (QInterfaceEditor* e : std::as_const(editors)) {
        e->projectTypeChanged();
        // The type is one bit and projectTypes() a mask of them. Type 2 against a mask of 10 (2
        // and 8) gives 2 and shows the editor; type 16 against it gives 0 and hides it.
        const bool visible = (type & e->projectTypes()) != 0;
        if (QMenu* menu = e->menuItem())
            menu->menuAction()->setVisible(visible);
        const QList<QAction*> list = group->actions();
        if (e->id() >= 0 && e->id() < list.size())
            list.at(e->id())->setVisible(visible);
    }
    // After the loop, because the chosen editor may just have been hidden and another must take
    // its place.
    updateCurrEd();
    updateProjStatus();
}

void QInterface::projVerChanged(QProject* project)
{
    if (project && project == currProject)
        updateProjStatus();
}

// Connected directly, so the sprites wait inside this call until the user has chosen a file or
// cancelled.
void QInterface::charPalette(QRGBPal* palette)
{
    QPrompt::warning(window, tr("Palette warning!"),
        tr("Tarvaloom not found the character palette. To view all sprites properly you must "
           "select an external palette file."));
    const QString start
        = currProject ? currProject->folders.value(QStringLiteral("proj_path")) : QString();
    const QString name = QStdDialogs::getOpenFileName(window, QTranslationUnit::trText(350), start,
        QTranslationUnit::trText(429)
            + QStringLiteral(" (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;"
                             "Adobe Color Table (*.act);;Personal Computer eXchange (*.pcx);;"
                             "Portable Network Graphic (*.png);;Bitmap (*.bmp);;"
                             "RIFF / Jasc Palette (*.pal);;Adobe Color Swatch (*.aco);;"
                             "Adobe Swatch Exchange (*.ase);;Corel Painter Swatches (*.txt)"));
    // A cancelled choice leaves the palette as it was.
    if (name.isEmpty() || !palette)
        return;
    QRGBPalette pal(reinterpret_cast<QRGBA(*)[256]>(palette));
    pal.fromFile(name);
}

// --- Saving

namespace {

// Whether saving offers to write the character's palettes of group 1: only
// an SFF 1 archive keeps them outside the sprites' own palettes.
bool offersPalettes(QProject* p)
{
    return p->definitions()->type() == QProjectCharacter && p->sprites()->getVersion() == 0x01000100
        && setting("ask_save_palettes").toBool();
}

QString palettesQuestion()
{
    return QInterface::tr("Do you want to save the palettes of the group 1 based on the "
                          "definitions (palette 1,x = palx in DEF)?\nChoose No to ignore "
                          "palettes.");
}

} // namespace

// Asks for the name of one file, with the caption and filter of its kind. Projects reach it
// through a direct signal and get the path back as its result; a kind not listed gives an empty
// path.
QString QInterface::saveFileName(QProjectFileType file, const QString& path)
{
    QString caption;
    const char* filter = nullptr;
    switch (file) {
    case QProjectFileDef:
        caption = tr("Save project");
        filter = defSaveExt;
        break;
    case QProjectFileSff:
        caption = QTranslationUnit::trText(72);
        filter = sffSaveExt;
        break;
    case QProjectFileAir:
        caption = QTranslationUnit::trText(143);
        filter = airSaveExt;
        break;
    case QProjectFileCmd:
        caption = QTranslationUnit::trText(206);
        filter = cmdSaveExt;
        break;
    case QProjectFileSt:
        caption = QTranslationUnit::trText(211);
        filter = stSaveExt;
        break;
    case QProjectFileSnd:
        caption = QTranslationUnit::trText(224);
        filter = sndSaveExt;
        break;
    default:
        return QString();
    }
    return getSaveFileNameWithExtension(window, caption, path, QString::fromLatin1(filter));
}

bool QInterface::saveAsUnicode()
{
    // No is the preset answer, and anything but Yes keeps the source encoding.
    return QPrompt::question(window, tr("Save as UTF-8"),
               tr("You want to save the file as UTF-8? This ensures that all characters are "
                  "saved in the same form in which they are viewed in the program. Otherwise, "
                  "the source encoding detected when the file was opened will be used."),
               QPrompt::Yes | QPrompt::No, QPrompt::No)
        == QPrompt::Yes;
}

quint32 QInterface::spritesVersionToSave(quint32 currentVersion)
{
    if (chooseSpritesVersion)
        return chooseSpritesVersion(window, currentVersion);
    // Without the format dialog: accepted with its preset, the archive's own
    // version when it is one the dialog offers, else the newest.
    if (currentVersion == 0x01000100 || currentVersion == 0x02000000)
        return currentVersion;
    return 0x02000100;
}

void QInterface::reportUnwritten(QProject* p)
{
    QStringList names;
    for (const QString& f : p->unwrittenFiles())
        names << QDir::toNativeSeparators(f);
    // When everything was written, no message appears.
    if (!names.isEmpty())
        QPrompt::warning(window, tr("Save"),
            tr("These files could not be written; the previous files are left as they were:\n%1")
                .arg(names.join(QLatin1Char('\n'))));
}

void QInterface::fileSave()
{
    // Kept in a local: the progress window and the questions run the event loop, and another tab
    // may become current meanwhile. The job below keeps this project from being closed until the
    // function returns.
    QProject* p = currProject;
    if (!p)
        return;
    ProjectJob job(this, p);
    {
        // In a block of its own, so that the progress window is closed before the messages and
        // questions that follow.
        QProgress progress(window, false, tr("Loading project..."));
        connect(p, &QProject::progress, &progress, &QProgress::onProgress);
        p->save();
    }
    reportUnwritten(p);
    if (!offersPalettes(p))
        return;
    if (QPrompt::question(window, QTranslationUnit::trText(123), palettesQuestion(),
            QPrompt::Yes | QPrompt::No, QPrompt::No)
        != QPrompt::Yes)
        return;
    const QProjectFiles files = p->definitions()->files();
    const QString folder = QFileInfo(p->definitions()->fileName()).absolutePath();
    QSprites* sprites = p->sprites();
    QStringList unwritten;
    for (int x = 1; x <= 12; ++x) {
        // Palette 1,x belongs to the DEF's entry x: for x = 3 the name is palettes[2] and the
        // colours are those of 1,3. An entry without a name or without such a palette is skipped.
        const QString& name = files.palettes[x - 1];
        if (name.isEmpty())
            continue;
        // A name read from the file must not lead out of the project's folder.
        const QString path = pathInside(folder, name);
        if (path.isEmpty())
            continue;
        const int pos = sprites->findPalette(0, 1, x);
        if (pos < 0)
            continue;
        if (!QFileInfo::exists(path))
            forcePath(path);
        if (!sprites->paletteAt(uint(pos))->toFile(path))
            unwritten << path;
    }
    QPrompt::unwritten(window, QTranslationUnit::trText(123), unwritten);
}

void QInterface::fileSaveAs()
{
    QProject* p = currProject;
    if (!p)
        return;
    const QString path
        = saveFileName(QProjectFileDef, p->folders.value(QStringLiteral("proj_path")));
    if (path.isEmpty())
        return;
    ProjectJob job(this, p);
    const bool unicode = saveAsUnicode();
    {
        QProgress progress(window, false, tr("Loading project..."));
        connect(p, &QProject::progress, &progress, &QProgress::onProgress);
        p->saveAs(path, unicode);
    }
    reportUnwritten(p);
    if (!offersPalettes(p))
        return;
    if (QPrompt::question(window, QTranslationUnit::trText(116), palettesQuestion(),
            QPrompt::Yes | QPrompt::No, QPrompt::No)
        != QPrompt::Yes)
        return;
    QSprites* sprites = p->sprites();
    const QString start = p->folders.value(QStringLiteral("proj_path"));
    QStringList unwritten;
    // Unlike fileSave(), this asks for a file for each palette of group 1 and does not use the
    // DEF's names. Cancelling one question skips that palette and goes on with the next.
    for (int i = 0; i < sprites->palettes()->count(); ++i) {
        QSpritePalette* pal = sprites->palettes()->at(uint(i));
        if (!pal || pal->itemGroup() != 1)
            continue;
        const QString name = getSaveFileNameWithExtension(window,
            QTranslationUnit::trText(123) + QStringLiteral(" 1, %1").arg(pal->itemIndex()), start,
            QStringLiteral("Adobe Color Table (*.act)"));
        if (!name.isEmpty() && !pal->toFile(name))
            unwritten << name;
    }
    QPrompt::unwritten(window, QTranslationUnit::trText(116), unwritten);
}

// --- Project status

void QInterface::updateProjStatus()
{
    if (!currProject)
        return;
    QString type;
    // The numbers are the same single bits that projTypeChanged() tests. A type not listed leaves
    // its place in the text empty.
    switch (currProject->definitions()->type()) {
    case 2:
        type = tr("Character");
        break;
    case 4:
        type = tr("Storyboard");
        break;
    case 8:
        type = tr("Stage");
        break;
    case 16:
        type = tr("Font");
        break;
    case 32:
        type = tr("System screens");
        break;
    case 64:
        type = tr("Fight HUD & effects");
        break;
    default:
        break;
    }
    const unsigned int v = currProject->definitions()->version();
    // The top byte is the first part and the next byte the second: 0x01010000 gives 1 and 1, shown
    // as "1.1". The lower 16 bits are not shown.
    const QString version = v == 0 ? QStringLiteral("Beta")
                                   : QStringLiteral("%1.%2").arg(v >> 24).arg((v >> 16) & 255);
    status[3]->setText(tr("Project: %1, Version: M.U.G.E.N. %2").arg(type, version));
}

void QInterface::updateErrorStatus()
{
    if (!currProject)
        return;
    const int errors = currProject->messages()->errors();
    const int warnings = currProject->messages()->warnings();
    QString icon;
    QString tip;
    // Errors come before warnings: two errors and five warnings give the error icon, and the tip
    // counts the two errors. %n is replaced by the count, and a translation can choose its plural
    // form by it.
    if (errors > 0) {
        icon = QStringLiteral(":/imgs/Imgs/error.png");
        tip = tr("%n error(s) found!", "", errors);
    } else if (warnings > 0) {
        icon = QStringLiteral(":/imgs/Imgs/warn.png");
        tip = tr("%n warnings found!", "", warnings);
    } else {
        icon = QStringLiteral(":/imgs/Imgs/ok.png");
        tip = tr("No issues found!");
    }
    issues->setPixmap(QPixmap(icon));
    issues->setToolTip(tip);
}

void QInterface::fileCheck()
{
    errorDlg->setVisible(true);
}

// --- Files handed over by later instances

QString QInterface::handOffFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString QInterface::handOffPath()
{
    // No runtime folder of the user's own (one owned by somebody else is
    // refused): no hand-off, rather than a file where others could reach it.
    const QString folder = handOffFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/open.tq3");
}

namespace {

// The kinds a handed-over file may add to a project, and whether the
// project already holds one.
bool holds(QProject* p, const QString& suffix)
{
    // An archive with palettes but no sprites counts as present too.
    if (suffix == QLatin1String("sff"))
        return p->sprites()->count() > 0 || p->sprites()->paletteCount() > 0;
    if (suffix == QLatin1String("air"))
        return p->animations()->count() > 0;
    if (suffix == QLatin1String("cmd"))
        return !p->commands()->isEmpty();
    if (suffix == QLatin1String("cns"))
        return p->statesCount() > 0;
    // What is left is taken for sound, so the suffix must be one of the five that openGivenFile()
    // lets through, in lower case.
    return p->sounds()->count() > 0;
}

} // namespace

// Returns false when reading was put off and true otherwise, also when there is no hand-off folder
// or nothing was waiting. fileChanged() updates the window just for true.
bool QInterface::openPendingFiles()
{
    const QString path = handOffPath();
    if (path.isEmpty())
        return true;
    // A job's progress window runs the event loop inside the job (and a
    // project held by a job is in the middle of something), and so does a
    // script's dialog inside its run: a file opened now could go into the
    // project the job works on or the script is changing. It stays in the
    // hand-off file until no job and no script runs.
    if (QProgress::jobRunning() || !projectJobs.isEmpty() || QScriptRunning::any()) {
        // One single-shot timer, made on first need and started again by each call that has to
        // wait. It runs fileChanged() and not this method, so the editors are updated too once the
        // files are opened.
        if (!handOffWait) {
            handOffWait = new QTimer(this);
            handOffWait->setSingleShot(true);
            handOffWait->setInterval(100);
            connect(handOffWait, &QTimer::timeout, this, [this] { fileChanged(QString()); });
        }
        handOffWait->start();
        return false;
    }
    // Taken out of the way first: a line appended while this one reads goes
    // into a new file and is read on the next round, never lost.
    QByteArray text;
    for (;;) {
        if (QFileInfo(path).size() > 0) {
            // The process id and this object's address make the name differ from that of another
            // process or controller.
            const QString taken = path
                + QStringLiteral(".%1.%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(quintptr(this), 0, 16);
            // rename() refuses a target that exists, so a leftover of that name has to go first.
            QFile::remove(taken);
            if (QFile::rename(path, taken)) {
                QFile file(taken);
                if (file.open(QIODevice::ReadOnly))
                    text += file.readAll();
                file.close();
                QFile::remove(taken);
            }
        }
        // A renamed file drops out of the watcher: watch a new, empty one.
        QFile fresh(path);
        // Append mode creates the file when it is missing and keeps a line that another instance
        // has written since the rename.
        if (fresh.open(QIODevice::WriteOnly | QIODevice::Append)) {
            fresh.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            fresh.close();
        }
        handOff.removePath(path);
        handOff.addPath(path);
        // Written between the rename and the new watch: read it now.
        if (QFileInfo(path).size() == 0)
            break;
    }

    // One path a line. "a.def", a line break, "b.sff" and a line break split into three parts; the
    // last is empty and is skipped.
    const QStringList lines = QString::fromLocal8Bit(text).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.isEmpty())
            openGivenFile(line);
    }
    return true;
}

// A DEF opens as a project of its own. The other kinds go into the last project, unless it already
// holds that kind. Handing over an SFF, an AIR and a second SFF on an empty project puts the first
// two together and gives the second SFF a new project.
void QInterface::openGivenFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString file = info.absoluteFilePath();
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("def")) {
        openProject(file);
        return;
    }
    static const QStringList kinds { QStringLiteral("sff"), QStringLiteral("air"),
        QStringLiteral("cmd"), QStringLiteral("cns"), QStringLiteral("snd") };
    // Other endings are ignored without a message.
    if (!kinds.contains(suffix))
        return;
    const auto unread = [this, &file] { warnUnread(window, file); };
    // The text readers empty their document before they open the file: one
    // that cannot be opened must not reach them.
    if (QFile probe(file); !probe.open(QIODevice::ReadOnly)) {
        unread();
        return;
    }
    // The project a file needs is shown only once the file is read: a file
    // that cannot be read leaves no empty project behind.
    const bool fresh = projects.isEmpty() || holds(projects.last(), suffix);
    QProject* p = fresh ? makeProject() : projects.last();
    // Before reading, as in openProject(), so that a request for a palette reaches the controller.
    if (fresh)
        setupProject(p);
    const unsigned int codepage = setting("default_codepage").toUInt();
    bool read;
    if (suffix == QLatin1String("sff")) {
        read = p->sprites()->fromFile(file, true);
    } else if (suffix == QLatin1String("air")) {
        read = p->animations()->fromFile(file, codepage, false);
    } else if (suffix == QLatin1String("cmd")) {
        read = p->commands()->fromFile(file, codepage, false);
    } else if (suffix == QLatin1String("cns")) {
        // The states document has to exist before it can read. When the reading fails it is the
        // last one, so count - 1 is the entry to remove again.
        QSyntaxTextEditor* states = p->addStates(QString());
        states->setObjectName(file);
        read = states->fromFile(file, codepage, false);
        if (!read)
            p->removeStates(p->statesCount() - 1);
    } else {
        read = p->sounds()->fromFile(file, false);
    }
    if (read) {
        if (fresh)
            showNewProject(p);
        return;
    }
    // A project made for this file goes with the failure; one that was there before stays.
    if (fresh)
        dropProject(p);
    unread();
}

// Reached from the watcher and from the waiting timer. The path is not used, as one file is
// watched.
void QInterface::fileChanged(const QString&)
{
    if (!openPendingFiles())
        return;
    // A file read into the project already current brings no change of tab, so the editors are
    // given the project again here.
    updateCurrentProject();
    window->activateWindow();
}
