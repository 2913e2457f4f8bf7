// One instance per user: a later start hands its file to the running first
// instance (this test process) and ends; a first instance that died leaves
// nothing that stops the next start. The program runs with a runtime folder
// of its own, so it meets neither a running editor nor a parallel test.

#include "../mugen/projfixture.h"
#include "app/intf.h"
#include "foundation/configman.h"
#include "foundation/progress.h"
#include "foundation/txtutils.h"
#include "managers/scriptman.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/proj.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "scripting/script.h"
#include "shell/instance.h"
#include "shell/mainwin.h"
#include "text/syntaxeditor.h"
#include "waits.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

QTemporaryDir* runtimeDir = nullptr;

// What runs the event loop while a file is handed over.
enum Holder { ProgressWindow, JobOnProject, ToolScript, TemplateScript };

// What stands where the hand-off file would be written.
enum HandOff { Writable, FolderRefused, FileUnwritable };

// A runtime folder the toolkit refuses, in this process while it lives: no
// runtime folder named, and the one it then makes in the temporary folder is
// in the way (a plain file here; owned by somebody else, or open to others,
// on a user's machine).
class RefusedRuntime
{
public:
    explicit RefusedRuntime(const QString& temp)
        : runtime(qgetenv("XDG_RUNTIME_DIR"))
        , tmp(qgetenv("TMPDIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QByteArray());
        qputenv("TMPDIR", temp.toLocal8Bit());
    }
    ~RefusedRuntime()
    {
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", tmp);
    }

private:
    QByteArray runtime;
    QByteArray tmp;
};

} // namespace

class TestInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir user;
    QTemporaryDir files;
    // The temporary folder of starts whose runtime folder is refused.
    QTemporaryDir refusedTemp;

    // `temp`, when given, is the program's temporary folder.
    static QProcess* program(const QString& runtime, const QStringList& args,
        const QString& workDir = QString(), const QString& temp = QString())
    {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (!temp.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), temp);
        p->setProcessEnvironment(env);
        if (!workDir.isEmpty())
            p->setWorkingDirectory(workDir);
        p->start(QStringLiteral(TQ_EXE), args);
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(user.isValid() && files.isValid() && refusedTemp.isValid());
        QCOMPARE(QInterface::handOffFolder(), runtimeDir->path());
        {
            RefusedRuntime refused(refusedTemp.path());
            // The folder the toolkit makes, made a plain file.
            const QString made = QInterface::handOffFolder();
            QVERIFY(made.startsWith(refusedTemp.path()));
            QVERIFY(QDir(made).removeRecursively());
            QFile plain(made);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            QVERIFY(QInterface::handOffPath().isEmpty());
        }
        initCodecs();
    }
    void init() { configMan = new QConfigManager; }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void laterStartsHandTheirFileOver()
    {
        PromptRecorder prompts;
        QInstanceToken token;
        QVERIFY(token.isFirst());
        // A live first instance keeps the token, whoever asks.
        QVERIFY(!QInstanceToken().isFirst());
        clearHandOff();
        QInterface::firstInstance = true;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        QCOMPARE(intf->projectCount(), 1);

        const QString def = projfixture::writeCharacter(files.path() + QStringLiteral("/a"));
        const QString dir = QFileInfo(def).absolutePath();
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QProcess> b(
            program(runtimeDir->path(), { dir + QStringLiteral("/f.sff") }));
        QVERIFY(b->waitForFinished(tq::hangMs));
        QCOMPARE(b->exitStatus(), QProcess::NormalExit);
        QCOMPARE(b->exitCode(), 0);
        qInfo() << "a later start ended after" << clock.elapsed() << "ms";
        // The empty start-up project takes the archive.
        TQ_TRY_VERIFY(intf->project(0)->sprites()->count() > 0);
        QCOMPARE(intf->projectCount(), 1);

        // A relative name is the later start's, not this process's.
        std::unique_ptr<QProcess> c(program(runtimeDir->path(), { QStringLiteral("f.sff") }, dir));
        QVERIFY(c->waitForFinished(tq::hangMs));
        QCOMPARE(c->exitCode(), 0);
        // That project has its archive: a new one takes this one.
        TQ_TRY_COMPARE(intf->projectCount(), 2);
        QVERIFY(intf->project(1)->sprites()->count() > 0);

        // A definitions file, its suffix in capitals, opens as a project.
        QFile::copy(def, dir + QStringLiteral("/UP.DEF"));
        std::unique_ptr<QProcess> d(
            program(runtimeDir->path(), { dir + QStringLiteral("/UP.DEF") }));
        QVERIFY(d->waitForFinished(tq::hangMs));
        TQ_TRY_COMPARE(intf->projectCount(), 3);
        QCOMPARE(intf->projectTabs()->tabText(2), QStringLiteral("Fixture"));
        QCOMPARE(QFileInfo(QInterface::handOffPath()).size(), 0);
        QVERIFY(prompts.boxes().isEmpty());
    }

    // Two arguments, or a name of no file, hand nothing over: that start
    // runs a window of its own beside the first instance. So does a later
    // start whose runtime folder is refused: it has no hand-off file to write.
    void nothingToHandOver_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("refused");
        QTest::newRow("two files")
            << QStringList { TQ_SOURCE_DIR "/README.md", TQ_SOURCE_DIR "/run.sh" } << false;
        QTest::newRow("no such file") << QStringList { TQ_SOURCE_DIR "/none.sff" } << false;
        QTest::newRow("runtime folder refused")
            << QStringList { TQ_SOURCE_DIR "/README.md" } << true;
    }
    void nothingToHandOver()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, refused);
        QInstanceToken token;
        QVERIFY(token.isFirst());
        // The token of starts with a refused runtime folder, held here: the
        // start below is a later one.
        std::optional<QInstanceToken> refusedToken;
        if (refused) {
            RefusedRuntime folder(refusedTemp.path());
            refusedToken.emplace();
        }
        // How long a start that hands its file over takes to end, on this
        // machine under its present load: a start that wrongly handed over
        // would end as soon.
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QProcess> handing(
            program(runtimeDir->path(), { QStringLiteral(TQ_SOURCE_DIR "/README.md") }));
        QVERIFY(handing->waitForFinished(tq::hangMs));
        QCOMPARE(handing->exitCode(), 0);
        const int handingMs = int(qMax<qint64>(3000, 2 * clock.elapsed()));
        clearHandOff();
        std::unique_ptr<QProcess> b(refused
                ? program(QString(), args, QString(), refusedTemp.path())
                : program(runtimeDir->path(), args));
        QVERIFY(b->waitForStarted(tq::hangMs));
        QVERIFY2(!b->waitForFinished(handingMs), "the start ended as if it had handed a file over");
        QCOMPARE(QFileInfo(QInterface::handOffPath()).size(), 0);
        b->kill();
        QVERIFY(b->waitForFinished(tq::hangMs));
    }

    // A start given a file ends only once the first instance has the file;
    // a file the hand-off did not take opens in the start's own window.
    // Nothing writes a file without a name.
    void aStartGivenAFile_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<int>("handOff");
        QTest::addColumn<int>("start");
        QTest::newRow("later start, hand-off written")
            << false << int(Writable) << int(QFileStart::End);
        QTest::newRow("later start, runtime folder refused")
            << false << int(FolderRefused) << int(QFileStart::StartAndOpen);
        QTest::newRow("later start, hand-off file unwritable")
            << false << int(FileUnwritable) << int(QFileStart::StartAndOpen);
        QTest::newRow("first instance") << true << int(Writable) << int(QFileStart::Start);
        QTest::newRow("first instance, runtime folder refused")
            << true << int(FolderRefused) << int(QFileStart::StartAndOpen);
    }
    void aStartGivenAFile()
    {
        QFETCH(bool, first);
        QFETCH(int, handOff);
        QFETCH(int, start);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("No file name specified")));
        const QString path = QInterface::handOffPath();
        const auto restore = qScopeGuard([&] {
            QDir().rmdir(path);
            clearHandOff();
        });
        clearHandOff();
        std::optional<RefusedRuntime> folder;
        if (handOff == FolderRefused)
            folder.emplace(refusedTemp.path());
        else if (handOff == FileUnwritable)
            QVERIFY(QFile::remove(path) && QDir().mkdir(path));
        // As the start-up does.
        if (first)
            clearHandOff();
        const QString file = QStringLiteral(TQ_SOURCE_DIR "/README.md");
        QCOMPARE(int(handOverFile(file, first)), start);
        folder.reset();
        QFile written(path);
        QByteArray text;
        if (written.open(QIODevice::ReadOnly))
            text = written.readAll();
        QCOMPARE(text, handOff == Writable ? file.toLocal8Bit() + '\n' : QByteArray());
    }

    // A start that kept its file opens it in a window of its own, as the
    // first instance opens a handed-over one. A first instance whose
    // runtime folder is refused neither writes nor watches a hand-off file.
    void aStartOpensTheFileItKept_data()
    {
        QTest::addColumn<bool>("first");
        QTest::newRow("later start") << false;
        QTest::newRow("first instance, runtime folder refused") << true;
    }
    void aStartOpensTheFileItKept()
    {
        QFETCH(bool, first);
        QTest::failOnWarning(
            QRegularExpression(QStringLiteral("No file name specified|path is empty")));
        // The window of the test before took the sprites' filters with it.
        QSprites::init();
        PromptRecorder prompts;
        const QString def = projfixture::writeCharacter(files.path() + QStringLiteral("/o"));
        const QString dir = QFileInfo(def).absolutePath();
        clearHandOff();
        {
            std::optional<RefusedRuntime> folder;
            if (first)
                folder.emplace(refusedTemp.path());
            QInterface::firstInstance = first;
            MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
            intf->openGivenFile(dir + QStringLiteral("/f.sff"));
            QCOMPARE(intf->projectCount(), 1);
            QVERIFY(intf->project(0)->sprites()->count() > 0);
            intf->openGivenFile(def);
            QCOMPARE(intf->projectCount(), 2);
            QCOMPARE(intf->projectTabs()->tabText(1), QStringLiteral("Fixture"));
        }
        QVERIFY(prompts.boxes().isEmpty());
        QCOMPARE(QFileInfo(QInterface::handOffPath()).size(), 0);
    }

    // What the first instance makes of each handed-over line.
    void handedOverKinds()
    {
        PromptRecorder prompts;
        QInstanceToken token;
        QVERIFY(token.isFirst());
        clearHandOff();
        QInterface::firstInstance = true;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        const QString def = projfixture::writeCharacter(files.path() + QStringLiteral("/k"));
        const QString dir = QFileInfo(def).absolutePath();
        QFile::copy(dir + QStringLiteral("/f.cns"), dir + QStringLiteral("/x.st"));
        for (const char* name : { "f.air", "f.cmd", "f.cns", "f.snd", "x.st", "none.fnt" })
            QVERIFY(handOver(dir + QLatin1Char('/') + QLatin1String(name)));
        QVERIFY(handOver(dir + QStringLiteral("/f2.cns")));
        intf->fileChanged(QString());
        // The kinds the start project lacked went into it; the second
        // states file needed a project of its own; .st and .fnt are ignored.
        QCOMPARE(intf->projectCount(), 2);
        QProject* first = intf->project(0);
        QVERIFY(first->animations()->count() > 0);
        QVERIFY(!first->commands()->isEmpty());
        QVERIFY(first->sounds()->count() > 0);
        QCOMPARE(first->statesCount(), 1);
        QCOMPARE(first->states(0)->objectName(), dir + QStringLiteral("/f.cns"));
        QCOMPARE(intf->project(1)->statesCount(), 1);
        QCOMPARE(QFileInfo(QInterface::handOffPath()).size(), 0);
        // Nothing is read twice.
        intf->fileChanged(QString());
        QCOMPARE(intf->projectCount(), 2);
        QVERIFY(prompts.boxes().isEmpty());
    }

    void handedOverFileWaitsForTheRun_data()
    {
        QTest::addColumn<int>("holder");
        QTest::newRow("a job's progress window") << int(ProgressWindow);
        QTest::newRow("a job holding its project") << int(JobOnProject);
        QTest::newRow("a tool script's dialog") << int(ToolScript);
        QTest::newRow("a new project's template script's dialog") << int(TemplateScript);
    }
    // A file handed over while a job or a script (a tool, a new project's
    // template) runs waits until none runs: the job's window, or the script's
    // dialog, runs the event loop inside the run, and the file would go into
    // the project the job works on (sounds into the project whose sounds are
    // loading) or the script is changing.
    void handedOverFileWaitsForTheRun()
    {
        QFETCH(int, holder);
        PromptRecorder prompts;
        QInstanceToken token;
        QVERIFY(token.isFirst());
        clearHandOff();
        QInterface::firstInstance = true;
        MainWindow main(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        const QString def = projfixture::writeCharacter(files.path() + QStringLiteral("/j"));
        const QString dir = QFileInfo(def).absolutePath();
        QProject* first = intf->project(0);
        // What the hand-off does while the run is under way.
        int handedOver = 0;
        const auto handOverInside = [&] {
            ++handedOver;
            QVERIFY(handOver(dir + QStringLiteral("/f.snd")));
            // The watcher's report, as the run's event processing delivers it.
            intf->fileChanged(QString());
            QCOMPARE(first->sounds()->count(), 0u);
            QCOMPARE(intf->projectCount(), 1);
            QVERIFY(QFileInfo(QInterface::handOffPath()).size() > 0);
        };
        if (holder == ToolScript || holder == TemplateScript) {
            QTemporaryDir folder;
            QVERIFY(folder.isValid());
            const bool tool = holder == ToolScript;
            QFile script(folder.path()
                + (tool ? QStringLiteral("/scripts/tool/wait.lua")
                        : QStringLiteral("/scripts/project/wait.lua")));
            QVERIFY(QDir().mkpath(QFileInfo(script).path()));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(tool ? "function main() Dialog{ windowTitle = 'Asking' }:exec() end\n"
                              : "function template(p) Dialog{ windowTitle = 'Asking' }:exec()"
                                " return true end\n");
            script.close();
            QScriptManager scripts(&main, folder.path());
            QScriptManager* const programScripts = scriptMan;
            scriptMan = &scripts;
            const QShellFactories factories = shellFactories();
            shellFactories().toolScript = makeToolScriptHost;
            const auto restore = qScopeGuard([&] {
                scriptMan = programScripts;
                shellFactories() = factories;
                QInterface::chooseTemplate = nullptr;
                QInterface::runTemplate = nullptr;
            });
            // The script's dialog is answered once its event loop runs.
            QTimer::singleShot(0, &main, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                handOverInside();
                dialog->accept();
            });
            if (tool) {
                QAction entry(QStringLiteral("wait"));
                entry.setData(QStringLiteral("tool/wait"));
                connect(&entry, &QAction::triggered, intf, &QInterface::toolActivated);
                entry.trigger();
            } else {
                QInterface::chooseTemplate = [](QWidget*, QString& chosen) {
                    chosen = QStringLiteral("wait");
                    return true;
                };
                QInterface::runTemplate = runTemplateScript;
                intf->fileNew();
            }
        } else {
            std::unique_ptr<QProgress> progress;
            std::unique_ptr<QInterface::ProjectJob> job;
            bool allow = true;
            if (holder == ProgressWindow) {
                progress = std::make_unique<QProgress>(
                    intf->mainWindow(), true, QStringLiteral("Loading sounds..."));
                progress->onProgress(0, 3, allow);
            } else {
                job = std::make_unique<QInterface::ProjectJob>(intf, first);
            }
            handOverInside();
            if (progress)
                progress->onProgress(1, 0, allow);
        }
        QCOMPARE(handedOver, 1);
        QVERIFY(prompts.boxes().isEmpty());
        // The run returned: the file opens, where it would have without one
        // (into the template's new project, the last one now).
        const int projects = holder == TemplateScript ? 2 : 1;
        QCOMPARE(intf->projectCount(), projects);
        QProject* target = intf->project(projects - 1);
        TQ_TRY_VERIFY(target->sounds()->count() > 0);
        QCOMPARE(intf->projectCount(), projects);
        QCOMPARE(QFileInfo(QInterface::handOffPath()).size(), 0);
        QVERIFY(prompts.boxes().isEmpty());
    }

    void aDeadFirstInstanceStopsNobody()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QString handOff = runtime.path() + QStringLiteral("/open.tq3");
        // A killed instance's segment, and the semaphore that guards it,
        // would outlive this test, pass or fail. A semaphore opened in
        // Create mode is removed, with its key file, when it goes.
        const auto removeStale = qScopeGuard([&] {
            const QString key = QStringLiteral("Tarvaloom3:") + runtime.path();
            QSharedMemory stale(key);
            if (stale.attach())
                stale.detach();
            QSystemSemaphore lock(key, 1, QSystemSemaphore::Create);
        });
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QProcess> a(program(runtime.path(), {}));
        // The first instance empties the hand-off file once it holds the token.
        TQ_TRY_VERIFY(QFileInfo::exists(handOff));
        // A later start decides as early, and one that ended as a later
        // instance would end about then: give it twice that, on this machine
        // under its present load.
        const int decidedMs = int(qMax<qint64>(3000, 2 * clock.elapsed()));
        a->kill();
        QVERIFY(a->waitForFinished(tq::hangMs));

        // The window of the test before took the sprites' filters with it.
        QSprites::init();
        PromptRecorder prompts;
        const QString def = projfixture::writeCharacter(files.path() + QStringLiteral("/b"));
        QVERIFY(prompts.boxes().isEmpty());
        std::unique_ptr<QProcess> b(program(runtime.path(), { def }));
        // It runs as the first instance: it stays, and reads its own file.
        QVERIFY2(!b->waitForFinished(decidedMs), "the start after a crash ended as a later instance");
        TQ_TRY_VERIFY(QFileInfo::exists(handOff) && QFileInfo(handOff).size() == 0);
        b->kill();
        QVERIFY(b->waitForFinished(tq::hangMs));
    }
};

int main(int argc, char* argv[])
{
    // This process plays the first instance in a runtime folder of its own.
    QTemporaryDir runtime;
    runtimeDir = &runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    TestInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instance.moc"
