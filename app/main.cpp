#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "mugen/startup.h"

#include <QApplication>
#include <QMainWindow>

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

    // The shell is not built yet: an empty main window, nothing more.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvaloom"));
    window.resize(580, 750);
    window.show();

    const int result = application.exec();
    releaseDocuments();
    configMan = nullptr;
    return result;
}
