// The controller's File, Tools and Help commands beyond the projects: the
// engine test run, backups, the tools menu of scripts, the HTML export, the
// reference documentation and the About box.

#include "app/aboutdlg.h"
#include "app/bakdlg.h"
#include "app/exphtmldlg.h"
#include "app/intf.h"
#include "app/mugrundlg.h"
#include "app/shellfactories.h"
#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/trunit.h"
#include "managers/scriptman.h"
#include "mugen/def.h"
#include "mugen/proj.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <exception>
#include <memory>

int (*QInterface::runDialog)(QDialog*) = nullptr;

namespace {

QVariant setting(const char* key)
{
    return configMan ? configMan->settings.value(QString::fromLatin1(key)) : QVariant();
}

// A placeholder of the parameter line: "%" and one or two digits.
const QRegularExpression& placeholder()
{
    static const QRegularExpression re(QStringLiteral("%(\\d{1,2})"));
    return re;
}

} // namespace

int QInterface::execDialog(QDialog* dialog)
{
    return runDialog ? runDialog(dialog) : dialog->exec();
}

// --- Engine test run

void QInterface::fileRunMugen()
{
    const QString title = tr("Warning!");
    if (!runFlag) {
        QPrompt::warning(window, title,
            tr("Oops, you can run only one instance of M.U.G.E.N. at the same time."));
        return;
    }
    if (!configMan || configMan->mugenModel.mugens.isEmpty()) {
        QPrompt::warning(window, title,
            tr("Oops, you need to configure a M.U.G.E.N. first. Do it in the Tools / Options."));
        return;
    }

    QMugenModel* model = &configMan->mugenModel;
    QString exe;
    QString params;
    if (model->mugens.size() == 1) {
        exe = model->mugens.first().exe;
        params = model->mugens.first().params;
    } else {
        MugRunDlg chooser(window, model);
        if (execDialog(&chooser) != QDialog::Accepted)
            return;
        exe = chooser.getExe();
        params = chooser.getParams();
    }
    if (exe.isEmpty() || !QFile::exists(exe))
        return;

    // The distinct placeholder numbers, in the order they first appear.
    QList<int> numbers;
    for (auto it = placeholder().globalMatch(params); it.hasNext();) {
        const int n = it.next().captured(1).toInt();
        if (!numbers.contains(n))
            numbers << n;
    }
    if (numbers.isEmpty()) {
        QPrompt::warning(window, title,
            tr("Oops, wrong parameters on the M.U.G.E.N. configuration. Check it in the Tools / "
               "Options."));
        return;
    }

    const QString engineFolder = QFileInfo(exe).path();
    QStringList removals;
    QMap<int, QString> replacements;
    for (int i = 0; i < numbers.size(); ++i) {
        const int n = numbers.at(i);
        if (n > projects.size())
            continue;
        QProject* p = n == 0 ? currProject : projects.at(n - 1);
        if (!p)
            continue;
        const QString runName = QStringLiteral("tq3_%1").arg(i);
        QString folder;
        QString base = runName;
        QString replacement = runName;
        switch (p->type()) {
        case QProjectCharacter:
            folder = engineFolder + QStringLiteral("/chars/") + runName + QLatin1Char('/');
            removals << folder;
            break;
        case QProjectStage:
            folder = engineFolder + QStringLiteral("/stages/");
            break;
        case QProjectSystem:
            folder = engineFolder + QStringLiteral("/data/") + runName + QLatin1Char('/');
            base = QFileInfo(p->definitions()->fileName()).completeBaseName();
            replacement = runName + QLatin1Char('/') + base + QStringLiteral(".def");
            removals << folder;
            break;
        default:
            QPrompt::warning(
                window, title, tr("Oops, you can't run Storyboard, Font or Fight FX."));
            continue;
        }
        ProjectJob job(this, p);
        QProgress progress(window, false, tr("Saving project for testing..."));
        connect(p, &QProject::progress, &progress, &QProgress::onProgress);
        p->saveToRun(folder, base, removals);
        disconnect(p, &QProject::progress, &progress, &QProgress::onProgress);
        replacements.insert(n, replacement);
    }

    // Every placeholder is read whole in one pass, so "%1" never touches the
    // text of "%12" and a replacement is never scanned again.
    QString line;
    int from = 0;
    for (auto it = placeholder().globalMatch(params); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int n = m.captured(1).toInt();
        line += params.mid(from, m.capturedStart() - from);
        line += replacements.contains(n) ? replacements.value(n) : m.captured();
        from = int(m.capturedEnd());
    }
    line += params.mid(from);

    runFlag = false;
    QStringList arguments = line.split(QLatin1Char(' '));
    arguments.prepend(exe);

    // Started without a shell: the parameter line and the names are the
    // user's text and reach the engine as they are.
    std::unique_ptr<QProcess> process(new QProcess);
    QEventLoop loop;
    runLoop = &loop;
    connect(process.get(), &QProcess::finished, this,
        [this](int exitCode, QProcess::ExitStatus) { mugenFinished(exitCode); });
    // A process that cannot start never finishes: its start error ends the
    // run in the same way.
    bool failedToStart = false;
    QString startError;
    connect(process.get(), &QProcess::errorOccurred, this, [&, this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        failedToStart = true;
        startError = process->errorString();
        mugenFinished(-1);
    });
    process->setWorkingDirectory(engineFolder);
    process->start(QStringLiteral("wine"), arguments, QIODevice::ReadWrite);
    // The event loop sleeps until the process reports its end; the window
    // stays usable meanwhile.
    if (!runFlag)
        loop.exec();
    runLoop = nullptr;
    // The loop also ends when the application quits: an engine still
    // running is stopped before its copies go, and that end reports to no
    // one.
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(3000);
    }
    runFlag = true;

    for (const QString& path : std::as_const(removals)) {
        if (path.endsWith(QLatin1Char('/')))
            removeDir(path);
        else
            QFile::remove(path);
    }

    if (QInterfaceEditor* e = editors.value(currEditor)) {
        e->deactivate();
        e->activate(true);
    }
    // Nothing else would tell the user why no engine appeared.
    if (failedToStart)
        QPrompt::warning(window, title,
            tr("Oops, M.U.G.E.N. could not be started through wine: %1").arg(startError));
}

void QInterface::mugenFinished(int exitCode)
{
    Q_UNUSED(exitCode);
    runFlag = true;
    if (runLoop)
        runLoop->quit();
}

// --- Backups

void QInterface::fileBackup()
{
    if (!currProject)
        return;
    ProjectJob job(this, currProject);
    {
        QProgress progress(window, true, tr("Creating backup..."));
        connect(currProject, &QProject::progress, &progress, &QProgress::onProgress);
        currProject->backup();
        disconnect(currProject, &QProject::progress, &progress, &QProgress::onProgress);
    }
    QPrompt::unwritten(window, tr("Backup"), currProject->unwrittenFiles());
}

void QInterface::fileLoadBackup()
{
    if (!currProject)
        return;
    QString path;
    {
        BakDlg dlg(window, currProject->definitions()->fileName());
        if (execDialog(&dlg) != QDialog::Accepted)
            return;
        path = dlg.getFileName();
    }
    if (path.isEmpty())
        return;
    ProjectJob job(this, currProject);
    QProgress progress(window, true, tr("Loading backup..."));
    connect(currProject, &QProject::progress, &progress, &QProgress::onProgress);
    currProject->open(path, setting("default_codepage").toUInt(), false, true);
    disconnect(currProject, &QProject::progress, &progress, &QProgress::onProgress);
    updateCurrentProject();
}

// --- Tools menu and scripts

void QInterface::updateToolsMenu()
{
    const QList<QAction*> bar = window->menuBar()->actions();
    if (bar.size() < 2)
        return;
    QMenu* menu = bar.at(bar.size() - 2)->menu();
    if (!menu)
        return;
    while (menu->actions().size() >= 4) {
        QAction* last = menu->actions().last();
        menu->removeAction(last);
        // A sub-menu's entry belongs to its menu, which goes with it.
        if (QMenu* sub = last->menu())
            delete sub;
        else
            delete last;
    }

    const QStringList scripts
        = scriptMan ? scriptMan->scriptList(QStringLiteral("tool")) : QStringList();
    if (scripts.isEmpty())
        return;
    menu->addSeparator();

    QMap<QString, QStringList> entries;
    for (const QString& name : scripts) {
        const int slash = name.indexOf(QLatin1Char('/'));
        if (slash < 0)
            entries[name].clear();
        else
            entries[name.left(slash)].append(name.mid(slash + 1));
    }

    const QString tool = QStringLiteral("tool");
    auto addScript = [this](QMenu* to, const QString& name, const QString& path) {
        QAction* action = to->addAction(QScriptManager::trText(name, path));
        action->setData(path);
        connect(action, &QAction::triggered, this, &QInterface::toolActivated);
    };
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.value().isEmpty()) {
            addScript(menu, it.key(), tool + QLatin1Char('/') + it.key());
            continue;
        }
        QMenu* sub = menu->addMenu(QScriptManager::trText(it.key(), tool));
        for (const QString& name : it.value())
            addScript(sub, name, tool + QLatin1Char('/') + it.key() + QLatin1Char('/') + name);
    }
}

void QInterface::toolActivated()
{
    QAction* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QShellFactories& f = shellFactories();
    std::unique_ptr<QToolScriptHost> host(
        f.toolScript ? f.toolScript() : standInFactories().toolScript());
    if (!host)
        return;
    QString failure;
    bool failed = false;
    try {
        host->run(action->data().toString());
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what()) + QStringLiteral(" - ") + host->errorMessage();
    } catch (...) {
        // Nothing may leave a slot: an exception of another kind is shown
        // with the interpreter's message alone.
        failed = true;
        failure = QStringLiteral(" - ") + host->errorMessage();
    }
    // A script that fails has still made the changes it made before: the
    // views show them too, behind the box, or a save would write what the
    // user never saw.
    updateCurrentProject();
    if (failed)
        QPrompt::critical(window, tr("Tool script error"), failure);
}

void QInterface::toolsScript()
{
    const QShellFactories& f = shellFactories();
    // Without the scripting host there is no editor to show.
    std::unique_ptr<QWidget> editor(f.scriptEditor ? f.scriptEditor(window) : nullptr);
    QDialog* dlg = qobject_cast<QDialog*>(editor.get());
    if (!dlg)
        return;
    execDialog(dlg);
    updateToolsMenu();
    updateCurrentProject();
}

// --- HTML export

void QInterface::toolsExpHtml()
{
    if (!currProject)
        return;
    if (currProject->type() != QProjectCharacter) {
        QPrompt::information(
            window, QTranslationUnit::trText(38), tr("You can export only characters as HTML!"));
        return;
    }
    ExpHtmlDlg dlg(window, currProject, folder + QStringLiteral("/layouts/"));
    execDialog(&dlg);
}

// --- Help

void QInterface::helpRefDocs()
{
    const QString language = setting("language").toString();
    QDesktopServices::openUrl(QUrl::fromLocalFile(
        folder + QStringLiteral("/docs/") + language + QStringLiteral("/index.html")));
}

void QInterface::helpAbout()
{
    AboutDlg dlg(window);
    execDialog(&dlg);
}
