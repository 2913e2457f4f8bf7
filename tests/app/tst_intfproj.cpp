// The controller's projects in tabs, saving and project status, over the
// fake editors of the shell fixture and a small character on disk.

#include "../mugen/projfixture.h"
#include "corpus.h"
#include "dialogrecorder.h"
#include "filesizelimit.h"
#include "foundation/cache.h"
#include "foundation/msgs.h"
#include "foundation/txtutils.h"
#include "managers/histman.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "render/clklabel.h"
#include "shellfixture.h"
#include "text/syntaxeditor.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Joins the tab texts in tab order, so one comparison checks their number, order and names
// together, as in "Project 1|Project 2".
QString tabTexts(QTabBar* tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out.join(QLatin1Char('|'));
}

// Sets every file of `dir` an hour back, so a rewrite shows in its time.
void ageFiles(const QString& dir)
{
    // One hour is well beyond the ten minutes that rewritten() looks back, so a slow run or a
    // coarse file clock does not blur the two.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files)) {
        QFile f(info.filePath());
        // Setting a time needs an open file. ReadWrite leaves the content alone, where WriteOnly
        // would empty it.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(old, QFileDevice::FileModificationTime);
    }
}

// Names the files changed within the last ten minutes, sorted by name. It means something only
// after ageFiles has run on the same folder, and like it does not look into subfolders.
QStringList rewritten(const QString& dir)
{
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-600);
    QStringList out;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files, QDir::Name))
        if (info.lastModified() > limit)
            out << info.fileName();
    return out;
}

} // namespace

// Most tests follow one pattern: write a character to disk, start a controller with recorders in
// place of prompts and dialogs, queue the answers, act through the controller, then check
// projects, tabs, history and files.
class TestIntfProj : public QObject
{
    Q_OBJECT

private:
    // Shared by the whole run and removed with the test object; the tests keep apart by using
    // numbered folders inside it.
    QTemporaryDir tmp;
    // Also numbers the folders for versions and for Save as, so two tests cannot write to the same
    // place.
    int fixtureNo = 0;

    // A fresh copy of the character for every use.
    QString fixture()
    {
        const QString dir = tmp.path() + QStringLiteral("/c%1").arg(++fixtureNo);
        // Catches prompts raised while the files are written. They end up as a warning in the test
        // log, since the callers count prompts of their own.
        PromptRecorder quiet;
        const QString def = projfixture::writeCharacter(dir);
        if (quiet.count() > 0)
            qWarning() << "fixture:" << quiet.last().text;
        return def;
    }

    // A started controller: one empty project current.
    static void start(Shell& shell)
    {
        shell.controller->run();
        // A compare that fails here returns from this helper alone: the calling test is marked as
        // failed but runs on.
        QCOMPARE(shell.controller->projectCount(), 1);
    }

private slots:
    // Runs once before all tests. What is loaded here is shared and is given back in
    // cleanupTestCase.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    // Runs before every test and every data row, so settings changed in one row and calls logged
    // by it do not reach the next.
    void init()
    {
        configMan = new QConfigManager;
        configMan->loadDefaults();
        callLog().clear();
        // A controller frees the stream cache's filters when it goes, as at
        // exit; every test starts with them.
        QStreamCache::release();
        // Must come after the release. Taken together, the two give the same starting state
        // whether or not an earlier test created and destroyed a controller.
        QSprites::init();
    }
    void cleanup()
    {
        // A test's shell is a local object and is gone by the time this runs, so the controller
        // still had its configuration while it was being destroyed.
        delete configMan;
        configMan = nullptr;
    }

    void newProjectsAreNumberedOnce()
    {
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        // The counter is static and goes on across the tests, so expected names are worked out
        // from its present value and not from 1.
        const int n = QInterface::projectCounter();
        QCOMPARE(tabTexts(c->projectTabs()), QStringLiteral("Project %1").arg(n));
        c->newProject(true);
        QCOMPARE(c->projectCount(), 2);
        QCOMPARE(c->projectTabs()->currentIndex(), 1);
        // An index of -1 stands for the current project, which is how the later tests reach it.
        QCOMPARE(c->project(-1), c->project(1));
        // A rejected template chooser uses no number.
        QInterface::chooseTemplate = [](QWidget*, QString&) { return false; };
        c->newProject(true);
        // Accepts and hands back a script name, so that control gets as far as runTemplate, which
        // then refuses.
        QInterface::chooseTemplate = [](QWidget*, QString& script) {
            script = QStringLiteral("x.lua");
            return true;
        };
        // Nor does a template that refuses the project.
        QInterface::runTemplate = [](QWidget*, const QString&, QProject*) { return false; };
        c->newProject(true);
        // The hooks are static and would outlive this test's shell; left set, they would refuse
        // projects in later tests.
        QInterface::chooseTemplate = nullptr;
        QInterface::runTemplate = nullptr;
        c->newProject(false);
        // Four more projects were asked for and two refused. With n = 5 the tabs read 5, 6 and 7;
        // a number wasted on a refusal would leave a gap.
        QCOMPARE(tabTexts(c->projectTabs()),
            QStringLiteral("Project %1|Project %2|Project %3").arg(n).arg(n + 1).arg(n + 2));
        // Every editor was pointed at the new current project, not made current.
        QVERIFY(callLog().contains(QStringLiteral("ed3:setProject")));
        QCOMPARE(c->currentEditor(), QEditorDefinitions);
    }

    void openReplacesTheEmptyStartProject()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const QString def = fixture();
        // The start project is empty, so it gives up its place: one tab remains, named after the
        // definitions.
        c->openProject(def);
        QCOMPARE(tabTexts(c->projectTabs()), QStringLiteral("Fixture"));
        // Position 0 is the latest entry. Files and names are two lists that run in step.
        QCOMPARE(c->history()->fileList().value(0), def);
        QCOMPARE(c->history()->nameList().value(0), QStringLiteral("Fixture"));
        QCOMPARE(c->project(-1)->folders.value(QStringLiteral("proj_path")),
            QFileInfo(def).absolutePath());
        // Beside a non-empty project a second one adds a tab.
        c->openProject(def);
        QCOMPARE(c->projectCount(), 2);
        // A file that cannot be read changes nothing, and says so.
        c->openProject(tmp.path() + QStringLiteral("/missing.def"));
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(c->projectCount(), 2);
        // The same file opened twice takes one history entry, and the file that failed takes none.
        QCOMPARE(c->history()->fileList().size(), 1);
    }

    // A file given at start, or handed over by a later start, that cannot be
    // read says so as an editor's own Open does, and leaves behind no
    // project made for it: none beside a project that holds its kind, no
    // state document in the one it was to go into, and that one's text of
    // its kind as it was.
    void givenFileThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("beside");
        // A comment, no animation, in the start project's animations.
        QTest::addColumn<bool>("note");
        // Five suffixes times two places give ten rows, each with a folder standing where the file
        // should be. The rows after them add missing and damaged files, and a start project with a
        // note in its animations.
        for (const char* suffix : { "sff", "air", "cmd", "cns", "snd" })
            for (const bool beside : { false, true })
                QTest::addRow("%s, a folder, %s", suffix,
                    beside ? "beside one of its kind" : "into the start project")
                    << QString::fromLatin1(suffix) << QStringLiteral("folder") << beside << false;
        QTest::newRow("air, a folder, into animations holding a comment")
            << QStringLiteral("air") << QStringLiteral("folder") << false << true;
        QTest::newRow("air, gone, into animations holding a comment")
            << QStringLiteral("air") << QStringLiteral("gone") << false << true;
        QTest::newRow("air, gone") << QStringLiteral("air") << QStringLiteral("gone") << true << false;
        QTest::newRow("sff, damaged")
            << QStringLiteral("sff") << QStringLiteral("damaged") << true << false;
        QTest::newRow("snd, damaged")
            << QStringLiteral("snd") << QStringLiteral("damaged") << false << false;
    }
    void givenFileThatCannotBeRead()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, why);
        QFETCH(bool, beside);
        QFETCH(bool, note);
        const QString dir = QFileInfo(fixture()).absolutePath();
        // Set up after the fixture is written, so it counts only what the controller itself asks
        // or tells.
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const QString readable = dir + QStringLiteral("/f.") + suffix;
        // Fills the start project with the same kind first. The bad file would then need a project
        // of its own, which is the case where a new one could be left behind.
        if (beside) {
            c->openGivenFile(readable);
            QCOMPARE(c->projectCount(), 1);
            QVERIFY(!c->project(0)->isEmpty());
        }
        // Kept to show later that the very same project is still current, not an equal one made in
        // its place.
        QProject* target = c->project(0);
        QSyntaxTextEditor* animations = target->animations()->textEditor();
        if (note)
            animations->insText(QStringLiteral("; notes\n"));
        // Taken after the note goes in, so the later comparison covers the note as well.
        const QString animationText = animations->rawText();
        // A project made and then dropped would leave the project count right but use up a number,
        // so the counter is compared too.
        const int numbers = QInterface::projectCounter();
        const QString bad = dir + QStringLiteral("/bad.") + suffix;
        // With "gone" neither branch applies and nothing is created, so the path simply does not
        // exist.
        if (why == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(bad));
        else if (why == QLatin1String("damaged"))
            QVERIFY(projfixture::write(bad, "not an archive"));

        c->openGivenFile(bad);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QCOMPARE(prompts.last().title, QStringLiteral("Open"));
        QCOMPARE(prompts.last().text,
            QStringLiteral("The file \"%1\" could not be read.").arg(QDir::toNativeSeparators(bad)));
        QCOMPARE(c->projectCount(), 1);
        QCOMPARE(c->project(-1), target);
        // Holds for the rows with a note too: a comment in the animations does not stop a project
        // from counting as empty.
        QCOMPARE(target->isEmpty(), !beside);
        QCOMPARE(animations->rawText(), animationText);
        QCOMPARE(QInterface::projectCounter(), numbers);

        // The project it was to go into takes a file it can read as before.
        c->openGivenFile(readable);
        QCOMPARE(prompts.count(), 1);
        // The start project already holds this kind in the "beside" rows, so the readable file
        // opens a second project; otherwise it goes into the start project.
        QCOMPARE(c->projectCount(), beside ? 2 : 1);
        // Of the five kinds only cns brings a state document. Exactly one shows that the failed
        // attempt left none behind.
        QCOMPARE(c->project(-1)->statesCount(), suffix == QLatin1String("cns") ? 1 : 0);
    }

    // Definitions that cannot be read at all, given at start or asked for
    // through Open, say so as the other files do, and leave the start
    // project and the history as they were.
    void definitionsThatCannotBeRead_data()
    {
        // Two ways of asking times two ways of failing give four rows.
        QTest::addColumn<bool>("asked"); // through Open; else given at start
        QTest::addColumn<bool>("folder"); // a folder; else gone
        for (const bool asked : { false, true })
            for (const bool folder : { false, true })
                QTest::addRow("%s, %s", asked ? "asked" : "given", folder ? "a folder" : "gone")
                    << asked << folder;
    }
    void definitionsThatCannotBeRead()
    {
        QFETCH(bool, asked);
        QFETCH(bool, folder);
        const QString bad = QFileInfo(fixture()).absolutePath() + QStringLiteral("/bad.def");
        // A folder with the name of a definitions file exists but cannot be read as one, so a mere
        // test for existence would let it through.
        if (folder)
            QVERIFY(QDir().mkpath(bad));
        PromptRecorder prompts;
        DialogRecorder dialogs;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const int numbers = QInterface::projectCounter();
        if (asked) {
            // The answer has to be queued before fileOpen, which runs the dialog and reads the
            // file in one call.
            dialogs.answerFile(bad);
            c->fileOpen();
        } else {
            c->openGivenFile(bad);
        }
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QCOMPARE(prompts.last().text,
            QStringLiteral("The file \"%1\" could not be read.").arg(QDir::toNativeSeparators(bad)));
        QCOMPARE(c->projectCount(), 1);
        QVERIFY(c->project(0)->isEmpty());
        QCOMPARE(QInterface::projectCounter(), numbers);
        // A file that failed must not enter the history, or it would be offered again.
        QVERIFY(c->history()->fileList().isEmpty());
    }

    void openAskedAndRenamed()
    {
        DialogRecorder dialogs;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const QString def = fixture();
        // The dialog is to start in this folder, which is checked through the recorded request
        // below.
        configMan->settings[QStringLiteral("proj_path")] = QFileInfo(def).absolutePath();
        // A cancelled dialog must leave the start project as it is: still alone and still empty.
        dialogs.answerCancel();
        c->fileOpen();
        QCOMPARE(c->projectCount(), 1);
        QVERIFY(c->project(0)->isEmpty());
        QCOMPARE(dialogs.last().caption, QStringLiteral("Open project"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Definitions or Font (*.def *.fnt)"));
        QCOMPARE(dialogs.last().dir, QFileInfo(def).absolutePath());
        dialogs.answerFile(def);
        c->fileOpen();
        QCOMPARE(tabTexts(c->projectTabs()), QStringLiteral("Fixture"));

        // A new name in the definitions renames the tab and the history entry.
        QProject* p = c->project(0);
        // Emits the signal an edit of the name would cause, so the link from the definitions to
        // tab and history is tested without going through the editor.
        emit p->definitions()->nameChanged(p, QStringLiteral("Renamed"));
        QCOMPARE(tabTexts(c->projectTabs()), QStringLiteral("Renamed"));
        QCOMPARE(c->history()->nameList().value(0), QStringLiteral("Renamed"));
        // A project that is not open is nobody's tab.
        QProject stray;
        // This project has definitions of its own, but no tab stands for it. Falling back to the
        // current tab would rename the wrong project.
        emit stray.definitions()->nameChanged(&stray, QStringLiteral("Stray"));
        QCOMPARE(tabTexts(c->projectTabs()), QStringLiteral("Renamed"));
    }

    void fontImportGetsNoHistory()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        // Even a font that fails to import must not reach the history.
        c->openProject(tmp.path() + QStringLiteral("/none.FNT"));
        QCOMPARE(c->projectCount(), 1);
        QVERIFY(c->history()->fileList().isEmpty());
    }

    void closeOthersKeepsTheCurrent()
    {
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        // Three more beside the start project make four. The third is made current, so there are
        // projects to close on both sides of it.
        for (int i = 0; i < 3; ++i)
            c->newProject(false);
        c->projectTabs()->setCurrentIndex(2);
        QProject* third = c->project(2);
        c->fileCloseAllCurr();
        QCOMPARE(c->projectCount(), 1);
        QCOMPARE(c->project(-1), third);
        QCOMPARE(c->projectTabs()->count(), 1);
    }

    void closeAllKeepsARefusedProject()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const QString def = fixture();
        // The first open takes the place of the start project and the next two add tabs, which
        // gives three projects of the same file.
        c->openProject(def);
        c->openProject(def);
        c->openProject(def);
        QCOMPARE(c->projectCount(), 3);
        QProject* second = c->project(1);
        // Moving a sprite marks each project as modified; without that, closing would have nothing
        // to ask about.
        for (int i = 0; i < 3; ++i)
            c->project(i)->sprites()->at(0)->setOffset(QPoint(7, 7));
        // Closed from the last down: the third Yes, the second No, the first Yes.
        prompts.answer(QPrompt::Yes);
        prompts.answer(QPrompt::No);
        prompts.answer(QPrompt::Yes);
        c->fileCloseAll();
        QCOMPARE(prompts.count(), 3);
        QCOMPARE(prompts.last().title, QStringLiteral("Discard changes"));
        QCOMPARE(c->projectCount(), 1);
        // The project answered with No survives, and since one is left no empty project is made.
        QCOMPARE(c->project(-1), second);
    }

    void closingTheLastProjectLeavesANewEmptyOne()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        // The only, empty project never closes.
        QProject* empty = c->project(-1);
        // Closing is tried on the one empty project, and the same object is still there
        // afterwards: it is neither closed nor replaced by a fresh one.
        c->fileClose();
        QCOMPARE(c->project(-1), empty);

        c->openProject(fixture());
        // Read after the open, so whatever opening did to the counter is already in it; the
        // replacement project must take the very next number.
        const int n = QInterface::projectCounter();
        c->project(-1)->sprites()->at(0)->setOffset(QPoint(7, 7));
        prompts.answer(QPrompt::Yes);
        c->fileClose();
        QCOMPARE(tabTexts(c->projectTabs()), QStringLiteral("Project %1").arg(n + 1));
        QVERIFY(c->project(-1)->isEmpty());
        // Out-of-range indexes are ignored.
        c->projTabsClosed(-1);
        // One project is open, so index 3 lies past the end; -1 does not mean the current project
        // here as it does for project().
        c->projTabsClosed(3);
        QCOMPARE(c->projectCount(), 1);
    }

    void movedTabsCloseTheirOwnProject()
    {
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        c->newProject(false);
        c->newProject(false);
        QProject* first = c->project(0);
        // The project list must follow the tab bar. The first project goes from 0 to 2, and
        // closing tab 2 must then remove that one and not the project that used to be there.
        c->projectTabs()->moveTab(0, 2);
        QCOMPARE(c->project(2), first);
        c->projTabsClosed(2);
        QCOMPARE(c->projectCount(), 2);
        QVERIFY(!c->project(0) || c->project(0) != first);
        QVERIFY(c->project(1) != first);
    }

    void statusFollowsTheCurrentProject()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        // An empty project counts as a character and has no version line, which the status shows
        // as Beta.
        QCOMPARE(c->statusField(3)->text(),
            QStringLiteral("Project: Character, Version: M.U.G.E.N. Beta"));
        QCOMPARE(c->issuesIndicator()->toolTip(), QStringLiteral("No issues found!"));
        QVERIFY(!c->issuesIndicator()->pixmap().isNull());

        const QString def = fixture();
        c->openProject(def);
        QCOMPARE(c->statusField(3)->text(),
            QStringLiteral("Project: Character, Version: M.U.G.E.N. 1.0"));
        auto* dialog = shell.errorDialog();
        // The dialog shares the message list of the current project and keeps no copy, so it has
        // to be pointed elsewhere when the project changes.
        QCOMPARE(dialog->messages, c->project(-1)->messages());
        // Remembered as it is, so that the switch back can be checked without fixing the wording
        // for the fixture.
        const QString clean = c->issuesIndicator()->toolTip();

        // An error in the states turns the indicator to errors.
        QDir dir = QFileInfo(def).dir();
        // Overwrites a state file that the open project has already read. That project keeps its
        // messages, and just the second open meets the unknown controller type.
        projfixture::write(dir.filePath(QStringLiteral("f2.cns")),
            projfixture::crlf({ "[Statedef 200]", "type = S", "", "[State 200, bad]",
                "type = NoSuchController", "trigger1 = 1" }));
        c->openProject(def);
        const QString broken = c->issuesIndicator()->toolTip();
        const int errors = c->project(-1)->messages()->errors();
        QVERIFY(errors >= 1);
        // The number comes from the project's own messages, so the tooltip is checked against its
        // source and not against a fixed count.
        QCOMPARE(broken, QStringLiteral("%1 error(s) found!").arg(errors));

        // Switching back shows the other project's state at once.
        c->projectTabs()->setCurrentIndex(0);
        QCOMPARE(c->issuesIndicator()->toolTip(), clean);
        c->fileCheck();
        QVERIFY(dialog->isVisible());
    }

    // The version text goes into the definitions in place of the fixture's own line. An empty one
    // leaves no version, which gives the same "Beta" as an empty project.
    void versionText_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QByteArray() << "Beta";
        QTest::newRow("1.0") << QByteArray("mugenversion = 1.0") << "1.0";
        QTest::newRow("1.1") << QByteArray("mugenversion = 1.1") << "1.1";
    }
    void versionText()
    {
        QFETCH(QByteArray, version);
        QFETCH(QString, text);
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const QString dir = tmp.path() + QStringLiteral("/v%1").arg(++fixtureNo);
        QByteArray def = projfixture::defText();
        // Relies on the exact spelling of the line in the fixture: if that changes, nothing is
        // replaced and the rows stop differing.
        def.replace("mugenversion = 1.0", version);
        c->openProject(projfixture::writeCharacter(dir, def));
        QCOMPARE(c->projectCount(), 1);
        // Compares the end of the text alone, since the type of project in front of it is not the
        // subject here.
        QVERIFY2(c->statusField(3)->text().endsWith(QLatin1String("M.U.G.E.N. ") + text),
            qPrintable(c->statusField(3)->text()));
    }

    void saveRewritesOnlyWhatChanged()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const QString def = fixture();
        c->openProject(def);
        const QString dir = QFileInfo(def).absolutePath();
        // After the open and before the save, so a new file time can come from nothing but the
        // save.
        ageFiles(dir);
        c->fileSave();
        // Only the palettes question; answered No by default.
        QCOMPARE(prompts.count(), 1);
        // The compared opening words are exactly 32 characters long, which leaves the rest of the
        // question free to vary.
        QCOMPARE(prompts.last().text.left(32), QStringLiteral("Do you want to save the palettes"));
        // Nothing was edited, yet the definitions are written again. The other parts are
        // unmodified and keep the old time of their files.
        QCOMPARE(rewritten(dir), QStringList { "f.def" });
    }

    // A file that cannot be written is named in a warning; its part stays
    // modified, so nothing looks saved that is not.
    void saveReportsFilesNotWritten()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const QString def = fixture();
        c->openProject(def);
        QProject* p = c->project(-1);
        const QString cmd = QFileInfo(def).absolutePath() + QStringLiteral("/f.cmd");
        // Commands far longer than the DEF; the process may then write files
        // of the DEF's size but not of theirs (a limit that holds for root
        // too, unlike file rights).
        QString text;
        // Comes to about 14,700 characters, far more than the 4096 bytes that the limit below
        // allows beyond the size of the DEF.
        for (int i = 0; i < 400; ++i)
            text += QStringLiteral("[Command]\nname = \"c%1\"\ncommand = a\n\n").arg(i);
        p->commands()->document()->setPlainText(text);
        QVERIFY(p->commands()->isModified());
        const QByteArray cmdBefore = projfixture::read(cmd);
        {
            // The limit holds for the whole process, so the block confines it to the save and
            // lifts it before anything is read or reported.
            FileSizeLimit limit(QFileInfo(def).size() + 4096);
            c->fileSave();
        }
        // The old file must survive byte for byte: a failed save may not leave a shortened one in
        // its place.
        QCOMPARE(projfixture::read(cmd), cmdBefore);
        // The warning about the commands comes first and the palettes question after it, so one
        // failed file does not end the save.
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(int(prompts.boxes().at(0).kind), int(QPrompt::Warning));
        QVERIFY2(prompts.boxes().at(0).text.contains(QDir::toNativeSeparators(cmd)),
            qPrintable(prompts.boxes().at(0).text));
        QCOMPARE(prompts.last().text.left(32), QStringLiteral("Do you want to save the palettes"));
        QVERIFY(p->commands()->isModified());
    }

    // The character's palettes go where the definitions name them; one that
    // cannot be written (a folder stands there) is told, naming it, rather
    // than passed over as saved.
    void saveWritesTheDefinitionsPalettes_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("written") << false;
        QTest::newRow("folder in the way") << true;
    }
    void saveWritesTheDefinitionsPalettes()
    {
        QFETCH(bool, blocked);
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const QString def = fixture();
        const QString dir = QFileInfo(def).absolutePath();
        const QString act = dir + QStringLiteral("/pals/f3.act");
        // The file goes first because rmdir removes an empty folder and nothing else.
        QFile::remove(act);
        QDir(dir).rmdir(QStringLiteral("pals"));
        // The folder bears the name of the palette file and has a folder inside, so the file can
        // be neither created there nor put in its place by removing an empty folder.
        if (blocked)
            QVERIFY(QDir(dir).mkpath(QStringLiteral("pals/f3.act/x")));
        c->openProject(def);
        QSprites* sprites = c->project(-1)->sprites();
        QVector<QRgb> table(256, qRgb(1, 2, 3));
        // Makes sure that group 1 holds the items 1 to 3, so there is a third palette for f3.act
        // whatever the sprites brought along. A negative result means not found.
        for (int x = 1; x <= 3; ++x)
            if (sprites->findPalette(0, 1, x) < 0)
                sprites->addPalette(table, QSpritePaletteShareMode(0), 1, x);
        prompts.answer(QPrompt::Yes);
        c->fileSave();
        if (!blocked) {
            // An ACT table is 256 colours of 3 bytes each, which makes 768 bytes.
            QCOMPARE(QFileInfo(act).size(), 768);
            QCOMPARE(prompts.count(), 1);
            return;
        }
        // The palettes question comes first and the warning last, since the writing starts after
        // the answer.
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        QVERIFY2(prompts.last().text.contains(QDir::toNativeSeparators(act)),
            qPrintable(prompts.last().text));

        // Save as: the names chosen for the palettes, the project's own
        // documents left unsaved.
        const QString out = tmp.path() + QStringLiteral("/actas%1").arg(++fixtureNo);
        // The same obstacle as above, now at a name that will be chosen in a dialog.
        QDir().mkpath(out + QStringLiteral("/taken.act/x"));
        // Answers by caption instead of from a queue, so the test does not depend on how many
        // dialogs come or in which order.
        struct ByCaption : DialogRecorder {
            QString def, act;
            Answer ask(const Request& r) override
            {
                // The base class is called for its record of the request; its answer is dropped.
                DialogRecorder::ask(r);
                Answer a;
                // Accepts the dialog for the definitions and those for palettes of group 1, whose
                // captions hold " 1, ". All others are cancelled, so those documents stay unsaved.
                a.accepted
                    = r.caption == QLatin1String("Save project") || r.caption.contains(" 1, ");
                if (a.accepted)
                    a.files = QStringList(r.caption.contains(" 1, ") ? act : def);
                return a;
            }
        } dialogs;
        dialogs.def = out + QStringLiteral("/n.def");
        dialogs.act = out + QStringLiteral("/taken.act");
        // Forgets the boxes of the first half, so that the warnings counted at the end belong to
        // Save as.
        prompts.clear();
        prompts.answer(QPrompt::No); // UTF-8
        prompts.answer(QPrompt::Yes); // palettes
        c->fileSaveAs();
        QVERIFY(QFileInfo::exists(dialogs.def));
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        QVERIFY2(prompts.last().text.contains(QDir::toNativeSeparators(dialogs.act)),
            qPrintable(prompts.last().text));
        // Every palette dialog was given the same blocked path, so several palettes fail, yet the
        // user is told once.
        QCOMPARE(std::count_if(prompts.boxes().cbegin(), prompts.boxes().cend(),
                     [](const PromptRecorder::Box& b) { return b.kind == QPrompt::Warning; }),
            1);
    }

    void saveAsAsksOnePaletteDialogPerGroupOne()
    {
        PromptRecorder prompts;
        DialogRecorder dialogs;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        c->openProject(fixture());
        QSprites* sprites = c->project(-1)->sprites();
        // Taking the first palette away until none is left gives a known start, whatever the
        // fixture's sprites contain.
        while (sprites->paletteCount() > 0)
            sprites->palettes()->remove(0);
        QVector<QRgb> table(256, qRgb(1, 2, 3));
        // Two palettes in group 1 and one in group 2. Just the first two may ask for a file, which
        // is what the captions are counted for.
        sprites->addPalette(table, QSpritePaletteShareMode(0), 1, 1);
        sprites->addPalette(table, QSpritePaletteShareMode(0), 1, 2);
        sprites->addPalette(table, QSpritePaletteShareMode(0), 2, 1);

        const QString out = tmp.path() + QStringLiteral("/saveas%1").arg(++fixtureNo);
        QDir().mkpath(out);
        // The answers are used up in the order the dialogs appear: definitions, sprites,
        // animations, commands, two state files, sounds. A change in that order would send a name
        // to the wrong document.
        dialogs.answerFile(out + QStringLiteral("/n.def"));
        dialogs.answerFile(out + QStringLiteral("/n.sff"));
        dialogs.answerCancel(); // animations
        dialogs.answerFile(out + QStringLiteral("/n.cmd"));
        dialogs.answerFile(out + QStringLiteral("/n.cns"));
        dialogs.answerFile(out + QStringLiteral("/n2.cns"));
        dialogs.answerFile(out + QStringLiteral("/n.snd"));
        prompts.answer(QPrompt::No); // UTF-8
        prompts.answer(QPrompt::Yes); // palettes
        c->fileSaveAs();
        QStringList captions;
        for (const QStdDialogs::Request& r : dialogs.requests())
            captions << r.caption;
        QCOMPARE(captions.filter(QStringLiteral(" 1, ")).size(), 2);
        // The palettes come last and in order of their item number, so the final caption names
        // group 1, item 2.
        QVERIFY(captions.last().endsWith(QLatin1String(" 1, 2")));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Adobe Color Table (*.act)"));
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/n.def")));
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/n.sff")));
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/n.cmd")));
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/n.snd")));
        // The cancelled dialog skips the animations alone; the documents after it were still asked
        // for and written.
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/n.air")));
    }

    // An empty filter marks a kind outside 0 to 5, for which no dialog may open.
    void saveFileNameByKind_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("filter");
        QTest::newRow("def") << 0 << "Definitions (*.def)";
        QTest::newRow("sff") << 1 << "Sprites (*.sff)";
        QTest::newRow("air") << 2 << "Animations (*.air)";
        QTest::newRow("cmd") << 3 << "Commands (*.cmd)";
        // The one kind with a choice of filters, separated by ";;" as Qt's file dialogs expect.
        QTest::newRow("st") << 4
                            << "Constants (*.cns);;States (*.st);;Text (*.txt);;Lua script (*.lua)";
        QTest::newRow("snd") << 5 << "Sounds (*.snd)";
        QTest::newRow("outside") << 6 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void saveFileNameByKind()
    {
        QFETCH(int, file);
        QFETCH(QString, filter);
        DialogRecorder dialogs;
        Shell shell(false);
        // Answers with a name that has no extension and with the first filter of the list, such as
        // "Constants (*.cns)" for the states.
        dialogs.answerFile(QStringLiteral("/x/y"), filter.section(QLatin1String(";;"), 0, 0));
        const QString name
            = shell.controller->saveFileName(QProjectFileType(file), QStringLiteral("/start"));
        // The queued answer stays unused here: the bad kind is turned away before a dialog is
        // asked for.
        if (filter.isEmpty()) {
            QCOMPARE(dialogs.count(), 0);
            QVERIFY(name.isEmpty());
            return;
        }
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().filter, filter);
        QCOMPARE(dialogs.last().dir, QStringLiteral("/start"));
        // The dot after the given name shows that an extension was added to it.
        QVERIFY(name.startsWith(QLatin1String("/x/y.")));
    }

    // A version that is already set is kept, and 0, for none, becomes 0x02000100.
    void spritesVersionWithoutTheDialog_data()
    {
        QTest::addColumn<uint>("current");
        QTest::addColumn<uint>("chosen");
        QTest::newRow("v1 kept") << 0x01000100u << 0x01000100u;
        QTest::newRow("v2.0 kept") << 0x02000000u << 0x02000000u;
        QTest::newRow("v2.01") << 0x02000100u << 0x02000100u;
        QTest::newRow("none") << 0u << 0x02000100u;
    }
    void spritesVersionWithoutTheDialog()
    {
        QFETCH(uint, current);
        QFETCH(uint, chosen);
        Shell shell(false);
        QCOMPARE(uint(shell.controller->spritesVersionToSave(current)), chosen);
    }

    void charPaletteAsksForAFile()
    {
        PromptRecorder prompts;
        DialogRecorder dialogs;
        Shell shell;
        start(shell);
        // Filled with one known value, so that any entry touched by the cancelled call would stand
        // out.
        QRGBPal pal;
        for (QRGBA& c : pal)
            c = QRGBA(9, 9, 9, 255);
        // Cancelled: the palette stays as it was.
        dialogs.answerCancel();
        shell.controller->charPalette(&pal);
        QCOMPARE(prompts.last().title, QStringLiteral("Palette warning!"));
        QCOMPARE(dialogs.count(), 1);
        QVERIFY(dialogs.last().filter.contains(QLatin1String("(*.act *.pcx *.png")));
        QCOMPARE(int(pal[5].r), 9);
        // A chosen ACT file fills it.
        const QString act = tmp.path() + QStringLiteral("/p.act");
        QVERIFY(projfixture::write(act, projfixture::act(4)));
        dialogs.answerFile(act);
        shell.controller->charPalette(&pal);
        // The red of entry 5 goes from 9 to 40, the value in the file, so the caller's palette was
        // filled in place.
        QCOMPARE(int(pal[5].r), 40);
    }

    // Third-party content through the controller: every DEF opens or is
    // refused without a box the user cannot answer, names its tab, and
    // "Close all" ends at one empty project.
    void corpusDefinitions()
    {
        TQ_REQUIRE_CORPUS("public2");
        PromptRecorder prompts;
        DialogRecorder dialogs;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        QDirIterator it(corpusPath(QStringLiteral("public2")), { "*.def", "*.DEF", "*.Def" },
            QDir::Files, QDirIterator::Subdirectories);
        int opened = 0;
        int files = 0;
        while (it.hasNext()) {
            const QString def = it.next();
            ++files;
            // Kept for comparison by address. If the same project is current after the open, the
            // file was refused and is not counted.
            const QProject* was = c->project(-1);
            c->openProject(def);
            QProject* p = c->project(-1);
            if (p == was)
                continue;
            ++opened;
            // Third-party names can hold anything, so the tab is compared with the name the
            // project itself reports.
            QCOMPARE(c->projectTabs()->tabText(c->projectTabs()->currentIndex()),
                p->definitions()->name());
            QVERIFY(c->statusField(3)->text().startsWith(QLatin1String("Project: ")));
            QVERIFY(!c->issuesIndicator()->toolTip().isEmpty());
        }
        // Without this an empty folder would pass, since the loop would check nothing.
        QVERIFY(files > 0);
        qInfo() << opened << "of" << files << "definitions opened";
        // Some files may be refused, but not half of them: of 11 files at least 6 must open, as 11
        // / 2 is 5.
        QVERIFY(opened > files / 2);
        // Queues four Yes answers per file, more than the projects to be closed, so a run of
        // questions is not cut short by the default No.
        for (int i = 0; i < 4 * files; ++i)
            prompts.answer(QPrompt::Yes);
        c->fileCloseAll();
        QCOMPARE(c->projectCount(), 1);
        QVERIFY(c->project(0)->isEmpty());
    }

    void utf8Question()
    {
        PromptRecorder prompts;
        Shell shell(false);
        // No answer is queued, so the recorder's default No applies and the text is not saved as
        // Unicode.
        QVERIFY(!shell.controller->saveAsUnicode());
        QCOMPARE(prompts.last().title, QStringLiteral("Save as UTF-8"));
        QCOMPARE(prompts.last().defaultButton, QPrompt::No);
        prompts.answer(QPrompt::Yes);
        QVERIFY(shell.controller->saveAsUnicode());
    }
};

// The meta-object code of the shell fixture is included here too, because its classes are declared
// in a header and need it compiled into this program.
QTEST_MAIN(TestIntfProj)
#include "moc_shellfixture.cpp"
#include "tst_intfproj.moc"
