/*
 * Builds the main window and, behind it, the controller with its editors and the managers. The
 * widgets come first, because the controller is given the action dock and its list; then the
 * documents are set up, the managers created, the workspaces and editors registered and the
 * controller started. The destructor takes this down again, beginning with the controller. A
 * language change renews the window's texts and is passed on, and closing asks the user before it
 * closes the projects.
 */
#include "shell/mainwin.h"

#include "app/intf.h"
#include "editors/intf_air.h"
#include "editors/intf_org.h"
#include "editors/intf_pal.h"
#include "editors/intf_snd.h"
#include "editors/intf_spr.h"
#include "editors/intf_thumb.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "foundation/filewatch.h"
#include "foundation/prompt.h"
#include "managers/langman.h"
#include "managers/sctrlman.h"
#include "managers/scriptman.h"
#include "managers/snipman.h"
#include "mugen/proj.h"
#include "mugen/startup.h"
#include "texteditors/intf_defcmd.h"
#include "texteditors/intf_st.h"
#include "texteditors/txtwork.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QListView>
#include <QMenuBar>

namespace {

// main() passes neither folder, so data and configuration are then looked for beside the program.
QString orProgramFolder(const QString& folder)
{
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

} // namespace

MainWindow::MainWindow(QWidget* parent, const QString& dataFolder, const QString& userFolder)
    : QMainWindow(parent)
    , dataDir(orProgramFolder(dataFolder))
    , userDir(orProgramFolder(userFolder))
{
    setupUi();
    // Syntax definitions and the documents' kinds, the common kinds last.
    initDocuments(dataDir);
    if (langMan)
        connect(langMan, &QLanguageManager::langChanged, this, &MainWindow::retranslate);
    sctrlsMan = new QSCtrlManager(dataDir + QStringLiteral("/sctrls"));
    scriptMan = new QScriptManager(this, dataDir);
    snipMan = new QSnippetManager(this, dataDir + QStringLiteral("/snippets"));
    watchMan = new QFileWatcherManager;

    intf = new QInterface(this, actions, actList, userDir);
    intf->registerWorkspace(new QTextWorkspace(intf, dataDir));

    intf->registerWorkspace(new QAnimSpriteWorkspace(intf));

    // One line per editor: the registration position is its id.
    intf->registerEditor(new QDefinitionsEditor(intf));
    // Swapping or inserting a line here shifts the ids of the editors after it, and code that
    // names an editor by its id has to change along.
    intf->registerEditor(new QSpritesEditor(intf));
    intf->registerEditor(new QAnimationsEditor(intf));
    intf->registerEditor(new QCommandsEditor(intf));
    intf->registerEditor(new QStatesEditor(intf));
    intf->registerEditor(new QSoundsEditor(intf));
    intf->registerExtraEditor(new QOrganizerEditor(intf));
    intf->registerExtraEditor(new QPalettesEditor(intf));
    intf->registerExtraEditor(new QThumbnailsEditor(intf));
    // Comes last, when all the workspaces and editors above are registered.
    intf->run();
}

MainWindow::~MainWindow()
{
    // The controller goes while the managers still live, and the null pointer makes the tests in
    // this class skip it from then on.
    delete intf;
    intf = nullptr;
    // Written after the controller is gone, so a setting changed while it shuts down is still
    // saved.
    if (configMan)
        configMan->toFile(userDir + QStringLiteral("/config.xml"));
    delete watchMan;
    watchMan = nullptr;
    delete scriptMan;
    scriptMan = nullptr;
    delete sctrlsMan;
    sctrlsMan = nullptr;
    delete snipMan;
    snipMan = nullptr;
    releaseDocuments();
}

void MainWindow::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(553, 391);
    setWindowTitle(QStringLiteral("Zembrook Tarvaloom"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    bar->setGeometry(0, 0, 552, 20);
    // The position in this list is the index by which setupUi() and retranslate() set the titles:
    // 0 is the project menu, 4 the help menu.
    const char* names[5] = { "menuFile", "menuEdit", "menuView", "menuTools", "menuHelp" };
    for (int i = 0; i < 5; ++i) {
        menus[i] = new QMenu(bar);
        menus[i]->setObjectName(QString::fromLatin1(names[i]));
    }
    setMenuBar(bar);

    actions = new QDockWidget(this);
    actions->setObjectName(QStringLiteral("actions"));
    QSizePolicy dockPolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    dockPolicy.setHeightForWidth(actions->sizePolicy().hasHeightForWidth());
    actions->setSizePolicy(dockPolicy);
    actions->setMinimumSize(160, 352);
    // Equal least and greatest widths pin the dock at 160 pixels, while its height may grow.
    actions->setMaximumSize(160, 524287);
    // Without the closable and floatable features the dock can only be moved, and only between the
    // left and right edges.
    actions->setFeatures(QDockWidget::DockWidgetMovable);
    actions->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto* layout = new QHBoxLayout(contents);
    layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    actList = new QListView(contents);
    actList->setObjectName(QStringLiteral("actList"));
    QSizePolicy listPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    listPolicy.setHeightForWidth(actList->sizePolicy().hasHeightForWidth());
    actList->setSizePolicy(listPolicy);
    actList->setMinimumSize(100, 330);
    actList->setMaximumSize(480, 65535);
    layout->addWidget(actList);
    actions->setWidget(contents);
    addDockWidget(Qt::RightDockWidgetArea, actions);

    // Being a child of the bar does not show a menu there; its action has to be added.
    for (QMenu* menu : menus)
        bar->addAction(menu->menuAction());
    // Texts without the controller: it does not exist yet.
    menus[0]->setTitle(tr("Project"));
    menus[1]->setTitle(tr("Edit"));
    menus[2]->setTitle(tr("View"));
    menus[3]->setTitle(tr("Tools"));
    menus[4]->setTitle(tr("Help"));
    actions->setWindowTitle(tr("Action list"));
}

// Reached from the language manager's signal and from Qt's LanguageChange event, so it may run
// more than once for one change.
void MainWindow::retranslate()
{
    menus[0]->setTitle(tr("Project"));
    menus[1]->setTitle(tr("Edit"));
    menus[2]->setTitle(tr("View"));
    menus[3]->setTitle(tr("Tools"));
    menus[4]->setTitle(tr("Help"));
    actions->setWindowTitle(tr("Action list"));
    // A change can arrive while the constructor has not created these objects yet, hence the tests
    // here and below.
    if (intf)
        intf->retranslate();
    if (snipMan)
        snipMan->update();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Without a configuration or a stored value the user is asked. No is the default button, so
    // pressing Enter keeps the window open.
    const bool confirm
        = !configMan || configMan->settings.value(QStringLiteral("confirm_close"), true).toBool();
    if (confirm
        && QPrompt::question(this, tr("Close"), tr("Do you really want to close Tarvaloom?"),
               QPrompt::Yes | QPrompt::No, QPrompt::No)
            != QPrompt::Yes) {
        event->ignore();
        return;
    }
    if (intf) {
        // Gives no result to test, so the projects left afterwards decide: two of them, or a
        // single one with content, keep the window open.
        intf->fileCloseAll();
        // Only the one empty project the controller always keeps may remain.
        if (intf->projectCount() > 1 || (intf->project(0) && !intf->project(0)->isEmpty())) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}
