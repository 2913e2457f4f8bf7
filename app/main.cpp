#include "app/intf.h"
#include "app/shellfactories.h"
#include "texteditors/calculator.h"
#include "texteditors/clipdlg.h"
#include "texteditors/errordlg.h"
#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "mugen/startup.h"

#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvaloom"));

    QConfigManager config;
    configMan = &config;
    // Documents store their encoding as an index into this list.
    initCodecs();
    // Syntax definitions and document kinds sit next to the executable.
    initDocuments(QCoreApplication::applicationDirPath());

    // The text editors' windows the controller holds; those not built yet
    // (the quick-find bar and the find dialog) are inert stand-ins.
    shellFactories() = standInFactories();
    shellFactories().calculator = [](QWidget* parent) -> QWidget* { return new Calculator(parent); };
    shellFactories().clipboardDialog = [](QWidget* parent) -> QWidget* { return new ClipDlg(parent); };
    shellFactories().errorDialog = [](QWidget* parent) -> QWidget* { return new ErrorDlg(parent); };
    QInterface::firstInstance = true;

    // The window's frame: five menus the controller fills, and the dock of
    // the action list.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvaloom"));
    window.resize(580, 750);
    window.setCentralWidget(new QWidget);
    for (const QString& title : { QMainWindow::tr("Project"), QMainWindow::tr("Edit"),
             QMainWindow::tr("View"), QMainWindow::tr("Tools"), QMainWindow::tr("Help") })
        window.menuBar()->addMenu(title);
    auto* dock = new QDockWidget(QMainWindow::tr("Action list"), &window);
    dock->setObjectName(QStringLiteral("actions"));
    dock->setFeatures(QDockWidget::DockWidgetMovable);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* contents = new QWidget;
    auto* layout = new QHBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* list = new QListView;
    layout->addWidget(list);
    dock->setWidget(contents);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);

    intf = new QInterface(&window, dock, list);
    intf->run();
    window.show();

    const int result = application.exec();
    delete intf;
    intf = nullptr;
    releaseDocuments();
    configMan = nullptr;
    return result;
}
