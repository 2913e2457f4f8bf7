/*
 * Starts and ends the program. It creates the application and the global managers, plugs the real
 * windows and script functions into the controller's hooks and settles whether this is the first
 * instance. Then it opens the main window, runs the palette editor alone, or ends after handing
 * its file over. All these ways meet in the same clean-up at the end.
 */
#include "app/intf.h"
#include "foundation/configman.h"
#include "foundation/deliveries.h"
#include "foundation/iconman.h"
#include "foundation/txtutils.h"
#include "managers/colorman.h"
#include "managers/langman.h"
#include "managers/presetman.h"
#include "managers/styleman.h"
#include "scripting/projdlg.h"
#include "scripting/script.h"
#include "shell/factories.h"
#include "shell/instance.h"
#include "shell/mainwin.h"
#include "shell/startup.h"
#include "text/syncolors.h"
#include "texteditors/pasteguard.h"

#include <QApplication>
#include <QFileInfo>
#include <QSplashScreen>
#include <QThread>

#include <memory>

int main(int argc, char* argv[])
{
    auto* application = new QDeliveringApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvaloom"));
    Q_INIT_RESOURCE(app);
    const QString folder = QCoreApplication::applicationDirPath();
    QCoreApplication::addLibraryPath(folder);
    // Before any window: no text field may paste a clipboard without formats.
    QPasteGuard::install();

    presetMan = new QPresetManager(folder);
    iconMan = new QIconManager(folder + QStringLiteral("/iconsets"));
    styleMan = new QStylesheetManager(folder + QStringLiteral("/styles"));
    langMan = new QLanguageManager(application, folder + QStringLiteral("/languages"));
    colorMan = new QColorsetManager(folder + QStringLiteral("/colorsets"));
    synColors = new QSyntaxColors;
    configMan = new QConfigManager;
    configMan->fromFile(folder + QStringLiteral("/config.xml"));
    // Documents store their encoding as an index into this list.
    initCodecs();

    shellFactories() = programFactories();
    QInterface::chooseSpritesVersion = askSpritesVersion;
    // New-project templates run in the script host, like every script.
    QInterface::runTemplate = runTemplateScript;
    QInterface::chooseTemplate = chooseProjectTemplate;

    auto token = std::make_unique<QInstanceToken>();
    QInterface::firstInstance = token->isFirst();
    // Only the first instance may do this, as a later one would wipe paths not yet read. It has to
    // come before the arguments are handled, because this start may add its own file.
    if (token->isFirst())
        clearHandOff();

    int result = 0;
    bool start = true;
    // The file this start opens itself, when no hand-off took it.
    QString ownFile;
    const QStringList args = QCoreApplication::arguments();
    // The program itself is entry 0, so this means exactly one argument; with more, the window
    // opens as if there were none.
    if (args.size() == 2) {
        const QString arg = args.at(1);
        if (QFileInfo(arg).isFile()) {
            const QFileStart next = handOverFile(arg, token->isFirst());
            start = next != QFileStart::End;
            if (next == QFileStart::StartAndOpen)
                ownFile = arg;
        } else if (arg == QLatin1String("-ape")) {
            result = runPaletteEditorAlone();
            start = false;
        }
    }

    if (start) {
        QSplashScreen splash(QPixmap(QStringLiteral(":/imgs/Imgs/Splash.png")));
        splash.show();
        // The event loop does not run yet, so the splash screen is painted here before the thread
        // sleeps for a second.
        QCoreApplication::processEvents();
        QThread::msleep(1000);
        auto* window = new MainWindow;
        // The controller exists only since the window's constructor ran.
        if (!ownFile.isEmpty())
            intf->openGivenFile(ownFile);
        window->show();
        splash.finish(window);
        result = QApplication::exec();
        // Goes before the managers, since its destructor still writes the configuration through
        // configMan.
        delete window;
    }

    delete presetMan;
    presetMan = nullptr;
    delete configMan;
    configMan = nullptr;
    delete synColors;
    synColors = nullptr;
    delete colorMan;
    colorMan = nullptr;
    delete styleMan;
    styleMan = nullptr;
    delete iconMan;
    iconMan = nullptr;
    delete langMan;
    langMan = nullptr;
    delete application;
    // Released last: until then this process stays attached to the segment, and another start is
    // not the first instance.
    token.reset();
    return result;
}
