#pragma once

#include "app/intf_class.h"
#include "foundation/pal.h"
#include "managers/presetman.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QString>

class QAction;
class QActionGroup;
class QActionManager;
class QClickableLabel;
class QDialog;
class QEventLoop;
class QDockWidget;
class QHistoryManager;
class QInterfaceControl;
class QListView;
class QMainWindow;
class QMenu;
class QPanelWidget;
class QProject;
class QStackedLayout;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolBarItems;
class QToolBarManager;
class QVBoxLayout;
class QWidget;

// The interface controller: the content of the main window (project tabs,
// toolbars, side panels, workspace stack, quick-find bar, status bar), its
// menus and named actions, the registries of editors, side-panel editors,
// workspaces, named controls and toolbar lists, and the routing of the
// user's commands to the current editor.
//
// The controller must be destroyed before its window: its action manager,
// actions and editor group are children of the window.
class QInterface : public QObject, public QPresetHost
{
    Q_OBJECT
public:
    // The window's menu bar must hold its first five menus (project, Edit,
    // View, Tools, Help); missing ones are added. `dataFolder` holds
    // history.xml and shortcuts.xml and the folders scripts/tool, layouts
    // and docs; empty means the program's folder.
    QInterface(QMainWindow* window, QDockWidget* actionDock, QListView* actionList,
        const QString& dataFolder = QString());
    ~QInterface() override;

    // QPresetHost
    QMap<QString, QToolBarItems*>& toolBarItems() override { return itemLists; }
    QMap<QString, QInterfaceControl*>& controls() override { return controlMap; }
    QPanelWidget* leftPanel() override { return m_leftPanel; }
    QPanelWidget* rightPanel() override { return m_rightPanel; }
    QMap<QString, QWidget*>& editorPages() override { return leftPages; }
    QMap<QString, QWidget*>& extraPages() override { return rightPages; }
    QActionManager* actionManager() override { return actions; }

    // Registration, in identifier order: workspaces, editors, extra editors.
    // The controller owns what it registers.
    void registerWorkspace(QInterfaceWorkspace* workspace);
    void registerEditor(QInterfaceEditor* editor);
    void registerExtraEditor(QInterfaceExtraEditor* editor);

    void switchEditor(QInterfaceEditors id);
    // Called by editors from their activate(true).
    void switchExtraEditor(QInterfaceExtraEditors id);
    // Selects the checked editor again as if it were new (after the preset
    // or the project type changed).
    void updateCurrEd();

    // Takes ownership; a control registered earlier under the name stays
    // alive (editors may hold its widgets) until the controller goes.
    void addControl(const QString& name, QInterfaceControl* control);
    // widget(index) of the control of that name; null for an unknown name.
    QWidget* control(const QString& name, unsigned int index);

    // Fields 0 to 3; other indexes are ignored.
    void setStatusText(unsigned int index, const QString& text);
    // The current project for a negative index or one past the last tab.
    QProject* project(int index);
    int projectCount() const { return int(projects.size()); }
    // Tests stand projects in the list without tabs or files; the controller
    // does not own them.
    void setProjectsForTest(const QList<QProject*>& list, QProject* current)
    {
        projects = list;
        currProject = current;
    }

    // Once, after the registrations.
    void run();
    // Every text of the controller, its editors and its tool windows.
    void retranslate();

    QInterfaceEditors currentEditor() const { return currEditor; }
    QInterfaceExtraEditors currentExtraEditor() const { return currExtra; }
    QInterfaceWorkspaces currentWorkspace() const { return currWorkspace; }
    QInterfaceEditor* editor(QInterfaceEditors id) const { return editors.value(id); }
    QInterfaceExtraEditor* extraEditor(QInterfaceExtraEditors id) const
    {
        return extraEditors.value(id);
    }
    QInterfaceWorkspace* workspace(QInterfaceWorkspaces id) const { return workspaces.value(id); }
    QAction* editorAction(unsigned int id) const { return editorActions.value(id); }
    QActionGroup* editorGroup() const { return group; }
    QToolBarManager* mainToolBar() const { return mainBar; }
    QToolBarManager* extraToolBar() const { return extraBar; }
    QToolBarManager* editorToolBar() const { return editorBar; }
    QStackedLayout* leftPageStack() const { return leftStack; }
    QStackedLayout* rightPageStack() const { return rightStack; }
    QStackedLayout* workspaceStack() const { return workStack; }
    QClickableLabel* statusField(unsigned int index) const
    {
        return index < 4 ? status[index] : nullptr;
    }
    QClickableLabel* issuesIndicator() const { return issues; }
    QTabBar* projectTabs() const { return tabs; }
    QMenu* recentMenu() const { return recent; }
    QMenu* zoomMenu() const { return zoom; }
    QWidget* quickFindBar() const { return quickFind; }
    QWidget* findDialog() const { return findDlg; }
    QWidget* calculatorWindow() const { return calculator; }
    QWidget* clipboardDialog() const { return clipDlg; }
    QWidget* issuesWindow() const { return errorDlg; }
    QMainWindow* mainWindow() const { return window; }
    QHistoryManager* history() const { return historyMan; }
    // The view toggles "Left panel", "Right panel", "Action list", "Organizer".
    QAction* viewLeftPanelAction() const { return leftPanelAct; }
    QAction* viewRightPanelAction() const { return rightPanelAct; }
    QAction* viewActionsAction() const { return actionsAct; }
    QAction* viewOrganizerAction() const { return organizerAct; }

signals:
    // The Edit menu's commands, connected to the current editor.
    void editUndo();
    void editRedo();
    void editCut();
    void editCopy();
    void editPaste();

public slots:
    void updateEditorName();
    void updateExtraEditorName();
    void editorSwitch(QAction* action);
    void navigateTo(QProjectFileType file, int fileIndex, int index, int line);
    void applyConfig();

    void actionChanged(const QModelIndex& index);
    void execAction(QClipboardAction action);
    void editFind();
    void viewLeftPanel(bool checked);
    void viewRightPanel(bool checked);
    void viewOrganizer(bool checked);
    void viewActions(bool checked);
    void editorNew();
    void editorOpen();
    void editorSave();
    void editorSaveAs();

    // Projects in tabs: at least one is open from the end of start-up on;
    // closing the last one opens a new empty one first.
    void newProject(bool fromTemplate);
    void newProject() { newProject(true); }
    void openProject(const QString& fileName);
    // Opens a file as a handed-over one opens: a definitions file as a
    // project, a sprites, animations, commands, states or sounds file into
    // the last project (a new one when that already holds its kind); any
    // other kind is ignored. A start whose file no hand-off took opens it so.
    void openGivenFile(const QString& fileName);
    void projTabsChanged(int index);
    void projTabsMoved(int from, int to);
    void projTabsClosed(int index);
    void changeTabName(QProject* project, const QString& name);
    void setupProject(QProject* project);
    // Numbers a new project and shows it in a tab of its own, current.
    void showNewProject(QProject* project);
    void updateCurrentProject();
    void projTypeChanged(QProject* project);
    void projVerChanged(QProject* project);
    void charPalette(QRGBPal* palette);

    // Saving: the project's questions are answered here, through direct
    // connections (they return values).
    QString saveFileName(QProjectFileType file, const QString& path);
    bool saveAsUnicode();
    quint32 spritesVersionToSave(quint32 currentVersion);
    // One warning naming the files the project's last save could not write.
    void reportUnwritten(QProject* project);

    // The status bar's project line and issues indicator.
    void updateProjStatus();
    void updateErrorStatus();

    // The File, Tools and Help menus' commands.
    void fileNew();
    void fileOpen();
    void fileClose();
    void fileCloseAll();
    void fileCloseAllCurr();
    void fileSave();
    void fileSaveAs();
    void fileCheck();
    void fileRunMugen();
    void fileBackup();
    void fileLoadBackup();
    void fileChanged(const QString& path);
    void toolsOptions();
    void toolsExpHtml();
    void toolsScript();
    void helpRefDocs();
    void helpAbout();
    // The engine of a test run has ended (or could not start).
    void mugenFinished(int exitCode);
    // Runs the tool script named by the data of the sending action.
    void toolActivated();

public:
    // False while an engine started by a test run is running.
    bool runIdle() const { return runFlag; }
    // Runs the controller's own modal dialogs (engine chooser, backup chooser,
    // HTML export, About box) and returns their result; null runs exec(). A
    // test answers through it, setting the dialog's fields before returning.
    static int (*runDialog)(QDialog* dialog);

    // Whether this process is the first instance, which takes the paths other
    // instances hand over. Set by the start-up before run().
    static bool firstInstance;
    // The hand-off file: absolute paths, one a line in the locale's 8-bit
    // encoding, appended by later instances. It lies in the user's own
    // runtime folder, so no other user can plant it or read it.
    static QString handOffFolder();
    static QString handOffPath();

    // The dialogs of the layers above, filled by those layers; null answers
    // as an accepted dialog that changes nothing:
    //   chooseTemplate: the template chooser; false when rejected, `script`
    //                   the chosen template (empty for an empty project).
    //   runTemplate:    fills `project` from the template; false drops it.
    //   chooseSpritesVersion: the sprite-format dialog; 0 when cancelled.
    static bool (*chooseTemplate)(QWidget* parent, QString& script);
    static bool (*runTemplate)(QWidget* parent, const QString& script, QProject* project);
    static quint32 (*chooseSpritesVersion)(QWidget* parent, quint32 currentVersion);

    // How many projects were created in this process; never reset.
    static int projectCounter() { return projCounter; }

    // Held by a job that works on a project (saving, a test-run copy, a
    // backup) for as long as it runs: its progress window runs the event loop
    // inside the job, and the project's tab must not close under it.
    class ProjectJob
    {
    public:
        ProjectJob(QInterface* owner, QProject* project);
        ~ProjectJob();
        Q_DISABLE_COPY(ProjectJob)

    private:
        QInterface* owner;
        QProject* project;
    };

private:
    void initStatus();
    void initMenus();
    void initControls();
    void initToolBars(QVBoxLayout* layout);
    void initPanels();
    void initWorkspace(QVBoxLayout* layout);

    void connectEditor(QInterfaceEditor* editor);
    void disconnectEditor(QInterfaceEditor* editor);
    void connectWork(QInterfaceWorkspace* workspace);
    void disconnectWork(QInterfaceWorkspace* workspace);
    // The preset's metric under `name`, else under `fallback`, on a panel;
    // a width of 0 changes nothing.
    void applyMetric(QPanelWidget* panel, const QString& name, const QString& fallback);

    // Run-time steps filled in by the window configuration, the start-up and
    // the tools menu.
    void loadConfig();
    void saveConfig();
    void updateToolsMenu();
    // Opens the files later starts handed over; false when they wait for a
    // job or a script to return (they open then).
    bool openPendingFiles();
    // Deletes a project that has no tab (any more), the one way every project
    // goes: nothing of the window shows it when it goes.
    void dropProject(QProject* p);
    // The tool windows whose place is kept, by the name of their keys.
    QList<QPair<QString, QWidget*>> toolWindows() const;
    void restoreDialogsStates();
    void saveDialogsState();

    QString folder;
    QFileSystemWatcher handOff;
    // Retries handed-over files that came while a job or a script ran.
    QTimer* handOffWait = nullptr;
    QActionManager* actions;
    QDockWidget* actionDock;
    QListView* actionList;
    QMainWindow* window;
    QWidget* quickFind = nullptr;
    QWidget* findDlg = nullptr;
    QWidget* calculator = nullptr;
    QWidget* clipDlg = nullptr;
    QWidget* errorDlg = nullptr;
    QToolBarManager* mainBar = nullptr;
    QToolBarManager* extraBar = nullptr;
    QToolBarManager* editorBar = nullptr;
    QMap<QString, QToolBarItems*> itemLists;
    QPanelWidget* m_leftPanel = nullptr;
    QPanelWidget* m_rightPanel = nullptr;
    QStackedLayout* leftStack = nullptr;
    QStackedLayout* rightStack = nullptr;
    QMap<QString, QWidget*> leftPages;
    QMap<QString, QWidget*> rightPages;
    QClickableLabel* status[4] = {};
    QClickableLabel* issues = nullptr;
    QStatusBar* statusBar = nullptr;
    QMenu* recent = nullptr;
    QMenu* zoom = nullptr;
    QAction* zoomActualAct = nullptr;
    QAction* zoomInAct = nullptr;
    QAction* zoomOutAct = nullptr;
    QAction* leftPanelAct = nullptr;
    QAction* rightPanelAct = nullptr;
    QAction* actionsAct = nullptr;
    QAction* organizerAct = nullptr;
    QActionGroup* group;
    QHistoryManager* historyMan = nullptr;
    QMap<QString, QInterfaceControl*> controlMap;
    // Controls replaced under their name, kept until the controller goes.
    QList<QInterfaceControl*> replacedControls;
    QTabBar* tabs = nullptr;
    QProject* currProject = nullptr;
    QList<QProject*> projects;
    // How many jobs run on each project (ProjectJob); such a project stays.
    QHash<QProject*, int> projectJobs;
    static int projCounter;
    QInterfaceEditors currEditor = QEditorNone;
    QMap<QInterfaceEditors, QInterfaceEditor*> editors;
    QMap<unsigned int, QAction*> editorActions;
    QInterfaceExtraEditors currExtra = QExtraNone;
    QMap<QInterfaceExtraEditors, QInterfaceExtraEditor*> extraEditors;
    QStackedLayout* workStack = nullptr;
    QInterfaceWorkspaces currWorkspace = QWorkspaceNone;
    QMap<QInterfaceWorkspaces, QInterfaceWorkspace*> workspaces;
    // True while no engine run is in progress; the wait of a run ends on its
    // loop.
    bool runFlag = true;
    QEventLoop* runLoop = nullptr;
    // Runs `dialog` through runDialog or exec().
    static int execDialog(QDialog* dialog);
};

// The one controller of the program.
extern QInterface* intf;
