// The script editor: its views and actions, runs by category with their
// outputs and boxes, loading and saving scripts byte for byte, and the
// translation source it writes for a script.

#include "editormain.h"
#include "../app/shellfixture.h"
#include "dialogrecorder.h"
#include "filesizelimit.h"
#include "foundation/msgs.h"
#include "managers/actionman.h"
#include "managers/scriptman.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "scriptfolder.h"
#include "scripting/luabind_tq.h"
#include "scripting/script.h"
#include "scripting/scripted.h"
#include "text/doclayout.h"
#include "text/mugenhier.h"
#include "text/syncolors.h"
#include "text/syntaxeditor.h"
#include "texteditors/txteditor.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QStyleOptionViewItem>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QXmlStreamReader>

#include <luabind/luabind.hpp>
#include <memory>

namespace {

// A file that can't be opened reads as empty, the same as an empty file. Tests that need a file to
// be absent ask QFile::exists() instead.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files in the folder the trial project's cache goes to.
int tempFiles()
{
    // Hidden files are counted too, so a leftover whose name starts with a dot is noticed.
    // Sub-folders are not counted.
    return int(QDir(QDir::tempPath()).entryList(QDir::Files | QDir::Hidden).size());
}

// The project a template was handed, watched past the run.
QPointer<QObject> watched;
// The pointer above turns null when the project is deleted, which looks the same as never having
// had one. This flag tells the two apart.
bool handed = false;

void watch(QProject* project)
{
    watched = project;
    handed = project != nullptr;
}

// The template under test can hand its project to the test to watch.
void bindTestProject(lua_State* L)
{
    luabind::module(L)[luabind::def("watch", &watch)];
}

QAction* action(ScriptEd& dlg, const char* name)
{
    return dlg.findChild<QActionManager*>()->fromName(QString::fromLatin1(name));
}

QTextEditor* editorOf(ScriptEd& dlg)
{
    return dlg.findChild<QTextEditor*>(QStringLiteral("editor"));
}

QString scriptText(ScriptEd& dlg)
{
    return editorOf(dlg)->document()->toPlainText();
}

// Replaces the whole text and drops its undo history. The tests count on the document being
// modified afterwards, as a typed change would leave it.
void setScriptText(ScriptEd& dlg, const QString& text)
{
    editorOf(dlg)->document()->setPlainText(text);
}

QComboBox* categoriesOf(ScriptEd& dlg)
{
    return dlg.findChild<QComboBox*>(QStringLiteral("categories"));
}

// Reads the names from the model rather than from the drawn rows. The cast is unchecked and needs
// the view to keep a QStringListModel.
QStringList listed(ScriptEd& dlg)
{
    auto* view = dlg.findChild<QListView*>(QStringLiteral("scripts"));
    return static_cast<QStringListModel*>(view->model())->stringList();
}

// Making the row current is what loads the script into the editor. The name is the one listed,
// with its sub-folder, such as Sub/B. A name that is missing fails the test, but returns from this
// helper only.
void select(ScriptEd& dlg, const QString& name)
{
    auto* view = dlg.findChild<QListView*>(QStringLiteral("scripts"));
    const QModelIndexList found = view->model()->match(
        view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    view->setCurrentIndex(found.first());
}

} // namespace

class TestScriptEd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptFolder> dir;
    QByteArray savedTmp;

    QString scriptPath(const QString& name) const { return dir->scriptPath(name); }
    void rescan() { dir->rescan(); }

private slots:
    void initTestCase()
    {
        // The syntax data and the colours are shared by the editors of all the tests, so they are
        // set up once, before the first dialog is built, and released after the last.
        QSyntaxTextEditor::initProperties(QStringLiteral(TQ_SOURCE_DIR "/data"));
        synColors = new QSyntaxColors;
        savedTmp = qgetenv("TMPDIR");
    }
    void cleanupTestCase()
    {
        QSyntaxTextEditor::releaseProperties();
        QMugenSyntaxHierarchy::release();
        delete synColors;
        synColors = nullptr;
    }
    void init()
    {
        dir = std::make_unique<ScriptFolder>();
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        // templateRunsOnATrialProject() points the variable at a folder that is deleted when the
        // test returns, so it must not stay set for the next one.
        qputenv("TMPDIR", savedTmp);
        dir.reset();
        QScript::extraBindings = nullptr;
        QInterface::runDialog = nullptr;
    }

    void opensOnTools();
    void outputGoesWithTheDialog();

    void runs_data();
    void runs();
    void secondRunStartsEmpty();
    void longMessageShownShortCopiedWhole();
    void templateRunsOnATrialProject_data();
    void templateRunsOnATrialProject();
    void runTellsTheArchiveOnce_data();
    void runTellsTheArchiveOnce();

    void selectingLoadsAndDropsUnsavedText();
    void saveAsksOnlyWithoutAFile();
    void bytesSurviveASave_data();
    void bytesSurviveASave();
    void openAsks();
    void failedWritesKeepTheFiles();

    void translationSource();
    void translationNames();
    void translationNeedsASavedScript();

    void toolsMenuFollowsTheEditor();
};

void TestScriptEd::opensOnTools()
{
    QVERIFY(dir->write(QStringLiteral("tool/b"), ""));
    QVERIFY(dir->write(QStringLiteral("tool/Sub/a"), ""));
    QVERIFY(dir->write(QStringLiteral("project/Char/Basic"), ""));
    rescan();
    ScriptEd dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("ScriptEd"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Script Editor"));
    // The categories are chosen by index throughout these tests: 0 Common, 1 Project, 2 Code
    // snippet, 3 Tool. Tests that don't set one work on 3.
    QCOMPARE(categoriesOf(dlg)->currentIndex(), 3);
    QStringList texts;
    for (int i = 0; i < categoriesOf(dlg)->count(); ++i)
        texts << categoriesOf(dlg)->itemText(i);
    QCOMPARE(texts,
        QStringList({ QStringLiteral("Common"), QStringLiteral("Project"),
            QStringLiteral("Code snippet"), QStringLiteral("Tool") }));
    // The first comparison ties the view to the manager's own list, the second pins the order: the
    // script in the sub-folder comes before the one beside it, and its name keeps the folder.
    QCOMPARE(listed(dlg), scriptMan->scriptList(QStringLiteral("tool")));
    QCOMPARE(listed(dlg), QStringList({ QStringLiteral("Sub/a"), QStringLiteral("b") }));

    // The six actions in order, in the script editor's scope alone.
    const QList<QAction*> bar = dlg.findChild<QToolBar*>()->actions();
    const char* const names[] = { "script_new", "script_open", "script_save", "script_saveas",
        "script_run", "script_translate" };
    const char* const labels[] = { "New", "Open", "Save", "Save as...", "Run", "" };
    QCOMPARE(bar.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(bar.at(i), action(dlg, names[i]));
        QCOMPARE(bar.at(i)->text(), QString::fromLatin1(labels[i]));
        const QActionInfo* info = QActionInfo::of(bar.at(i));
        // Of all the scope flags only the one at index 8 may be set. A second one would make the
        // action active in another scope too.
        for (int e = 0; e < QActionInfo::ScopeCount; ++e)
            QCOMPARE(info->scope[e], e == 8);
    }

    QTextEditor* editor = editorOf(dlg);
    QVERIFY(editor->minimumWidth() >= 550 && editor->minimumHeight() >= 300);
    QCOMPARE(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(qobject_cast<QTextDocLayout*>(editor->document()->documentLayout()));
    QCOMPARE(editor->document()->defaultFont(), synColors->font);
    auto* out = dlg.findChild<QPlainTextEdit*>(QStringLiteral("output"));
    QVERIFY(out->isReadOnly());
    QCOMPARE(out->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The view shows the static document itself, so text sent through the static debugOutput()
    // appears in the dialog without a pointer to it.
    QCOMPARE(out->document(), ScriptEd::outDoc);
    QVERIFY(qobject_cast<QTextDocLayout*>(out->document()->documentLayout()));
    QCOMPARE(out->toolTip(), QStringLiteral("Text output (debug)"));
    auto* messages = dlg.findChild<QListView*>(QStringLiteral("messages"));
    QCOMPARE(messages->model(), &QScriptManager::scriptMsgs);

    categoriesOf(dlg)->setCurrentIndex(1);
    QCOMPARE(listed(dlg), QStringList({ QStringLiteral("Char/Basic") }));
    // No snippet was written, so the category has nothing to list. The view must become empty and
    // not keep the names of the category before.
    categoriesOf(dlg)->setCurrentIndex(2);
    QCOMPARE(listed(dlg), QStringList());
}

void TestScriptEd::outputGoesWithTheDialog()
{
    auto dlg = std::make_unique<ScriptEd>();
    QVERIFY(ScriptEd::outDoc);
    ScriptEd::debugOutput(QStringLiteral("kept"));
    QCOMPARE(ScriptEd::outDoc->toPlainText(), QStringLiteral("kept"));
    dlg.reset();
    // The document belongs to the dialog's lifetime, and the static pointer has to be cleared with
    // it. Otherwise the late call below would write to a deleted document.
    QCOMPARE(ScriptEd::outDoc, nullptr);
    // A state that outlives the dialog writes nowhere.
    QScript script;
    ScriptEd::registerLib(&script);
    // There is no result to compare. The test passes when the call returns without harm.
    script.fromString(QStringLiteral("debugOutput('late')"));
}

// The category decides what is called once the text itself has run: nothing for 0, template() with
// a project for 1, codeSnippet() for 2 and main() for 3. The rows take each of these and the ways
// they fail.
void TestScriptEd::runs_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("box"); // empty: none; else the box's text ends with it

    QTest::newRow("common") << 0 << QStringLiteral("debugOutput(\"a\") debugOutput(\"b\")") << QStringLiteral("ab") << QString();
    QTest::newRow("common calls nothing") << 0 << QStringLiteral("function main() debugOutput('m') end") << QStringLiteral("")
                                          << QString();
    // Output comes from two places here. The text writes its character while it is loaded, then
    // the string returned by codeSnippet() is added, which gives the two in that order.
    QTest::newRow("snippet text") << 2
                                  << QStringLiteral("debugOutput('<') function codeSnippet() return 'x' end")
                                  << QStringLiteral("<x") << QString();
    // Lua would turn a number into a string by itself, but the result of a snippet is taken only
    // when it is a string. A number and no result at all end in the same box.
    QTest::newRow("snippet number") << 2 << QStringLiteral("function codeSnippet() return 5 end") << QStringLiteral("")
                                    << QStringLiteral("unable to make cast - ");
    QTest::newRow("snippet nothing") << 2 << QStringLiteral("function codeSnippet() end") << QStringLiteral("")
                                     << QStringLiteral("unable to make cast - ");
    QTest::newRow("tool") << 3 << QStringLiteral("function main() debugOutput('m') end") << QStringLiteral("m") << QString();
    QTest::newRow("tool without main") << 3 << QStringLiteral("x = 1") << QStringLiteral("")
                                       << QStringLiteral("lua runtime error - attempt to call a nil value");
    // What was written before the error stays in the output, and the box is shown as well.
    QTest::newRow("error keeps the output")
        << 0 << QStringLiteral("debugOutput(\"a\") error(\"x\")") << QStringLiteral("a") << QStringLiteral(":1: x");
    QTest::newRow("syntax error") << 3 << QStringLiteral("function main(") << QStringLiteral("") << QStringLiteral("near '<eof>'");
    // The false returned by the template raises no box. The output shows that the template was
    // given a project.
    QTest::newRow("project template ignored")
        << 1 << QStringLiteral("function template(p) debugOutput(tostring(p ~= nil)) return false end")
        << QStringLiteral("true") << QString();
}

void TestScriptEd::runs()
{
    QFETCH(int, category);
    QFETCH(QString, code);
    QFETCH(QString, output);
    QFETCH(QString, box);
    QScript::extraBindings = bindTestProject;
    PromptRecorder prompts;
    ScriptEd dlg;
    categoriesOf(dlg)->setCurrentIndex(category);
    setScriptText(dlg, code);
    action(dlg, "script_run")->trigger();
    QCOMPARE(ScriptEd::outDoc->toPlainText(), output);
    // Checked before the boxes, so it holds for each row: __pL must be null again after a run that
    // failed as well as after one that went through.
    QCOMPARE(__pL, nullptr);
    if (box.isEmpty()) {
        QCOMPARE(prompts.count(), 0);
    } else {
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Critical);
        QCOMPARE(prompts.last().title, QStringLiteral("Script error"));
        // Only the end is compared, since the rows give just the tail of the message. For
        // error("x") on the first line that is the line number and the text.
        QVERIFY2(prompts.last().text.endsWith(box), qPrintable(prompts.last().text));
    }
}

void TestScriptEd::secondRunStartsEmpty()
{
    ScriptEd dlg;
    // Put in before any run, so that the empty list at the end proves that a run clears old
    // messages as well as old output. Without the clearing the output would read aa.
    QScriptManager::scriptMsgs.add(QMsgError, QStringLiteral("old"), 0, 0);
    categoriesOf(dlg)->setCurrentIndex(0);
    setScriptText(dlg, QStringLiteral("debugOutput('a')"));
    action(dlg, "script_run")->trigger();
    action(dlg, "script_run")->trigger();
    QCOMPARE(ScriptEd::outDoc->toPlainText(), QStringLiteral("a"));
    QCOMPARE(QScriptManager::scriptMsgs.rowCount(), 0);
}

// A print of megabytes would lay out all its text in one row of the list;
// the row shows its start, and Copy takes the selected messages whole.
void TestScriptEd::longMessageShownShortCopiedWhole()
{
    ScriptEd dlg;
    setScriptText(dlg,
        QStringLiteral("function main() print('short') print(string.rep('x', 200000) .. 'end') end"));
    action(dlg, "script_run")->trigger();
    // Each print makes one row, however long its text is. The second one has 200003 characters,
    // 200000 of x and the closing word.
    QCOMPARE(QScriptManager::scriptMsgs.rowCount(), 2);
    const QString whole = QString(200000, QLatin1Char('x')) + QStringLiteral("end");
    auto* messages = dlg.findChild<QListView*>(QStringLiteral("messages"));
    QAbstractItemModel* model = messages->model();
    QStyleOptionViewItem option;
    // Gives the delegate the font and the other settings of the real view, so that the measured
    // sizes are those of the rows on screen.
    option.initFrom(messages);
    const QSize shortHint = messages->itemDelegate()->sizeHint(option, model->index(0, 0));
    const QSize longHint = messages->itemDelegate()->sizeHint(option, model->index(1, 0));
    // A few thousand characters' width, not 200000.
    QVERIFY2(longHint.width() < 50000, qPrintable(QString::number(longHint.width())));
    // The long row must not grow in height either, so its text is cut and not wrapped.
    QCOMPARE(longHint.height(), shortHint.height());

    auto* copy = messages->findChild<QAction*>(QStringLiteral("copy_messages"));
    QVERIFY(copy);
    QVERIFY(messages->actions().contains(copy));
    QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
    // Selected from the bottom up on purpose. The copied text must still follow the order of the
    // list, with a line break between the messages.
    messages->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select);
    messages->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select);
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("short\n") + whole);
}

void TestScriptEd::templateRunsOnATrialProject_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("fails");

    QTest::newRow("kept") << QStringLiteral("function template(p) watch(p) return true end")
                          << false;
    QTest::newRow("raises") << QStringLiteral("function template(p) watch(p) error('bad') end")
                            << true;
    // The global keeps a sprite of the project alive in Lua when the error comes. The trial
    // project must be deleted all the same.
    QTest::newRow("keeps a child")
        << QStringLiteral("function template(p) watch(p) kept = p.sprites:add() error('bad') end")
        << true;
}

void TestScriptEd::templateRunsOnATrialProject()
{
    QFETCH(QString, code);
    QFETCH(bool, fails);
    // init() does not reset these two, so a project seen in the row before would otherwise count
    // for this one.
    watched = nullptr;
    handed = false;
    // Declared before the dialog, so the folder still exists while the dialog is being destroyed.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // Qt takes the temporary folder from this variable on Unix. Pointed at an empty folder before
    // the run, it makes any file counted afterwards a leftover of the trial project.
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    QScript::extraBindings = bindTestProject;
    PromptRecorder prompts;
    ScriptEd dlg;
    categoriesOf(dlg)->setCurrentIndex(1);
    setScriptText(dlg, code);
    action(dlg, "script_run")->trigger();
    QCOMPARE(prompts.count(), fails ? 1 : 0);
    // The template had a project, which is gone with its cache file.
    QVERIFY(handed);
    // Checked while the dialog is still open: the project has to go with the run, not with the
    // editor.
    QVERIFY(watched.isNull());
    QCOMPARE(tempFiles(), 0);
    QCOMPARE(__pL, nullptr);
}

void TestScriptEd::runTellsTheArchiveOnce_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("code");
    // Adds 1 to the vertical offset of every sprite, one assignment at a time. The loop of Lua
    // includes its upper bound, so it ends at count - 1.
    const QString shift = QStringLiteral("function shift() local s = project().sprites "
                                         "for i = 0, s.count - 1 do local x = s:at(i) "
                                         "x.offsetY = x.offsetY + 1 end end ");
    QTest::newRow("common") << 0 << shift + QStringLiteral("shift()");
    QTest::newRow("tool") << 3 << shift + QStringLiteral("function main() shift() end");
    QTest::newRow("tool failing after its edits")
        << 3 << shift + QStringLiteral("function main() shift() error('late') end");
}

// A check pass goes over every sprite: one per sprite moved made a run over a
// large character quadratic.
void TestScriptEd::runTellsTheArchiveOnce()
{
    QFETCH(int, category);
    QFETCH(QString, code);
    constexpr int count = 40;
    QProject project;
    {
        // Both guards end with this block, before the spies below exist, so the signals of filling
        // the project are not counted.
        QSprites* s = project.sprites();
        QSprites::BusyGuard busy(s);
        QSprites::ChangeBracket once(s);
        // Sprite i starts at the vertical offset i and must end at i + 1, so the last of the 40
        // goes from 39 to 40. Different start values show that each sprite was moved exactly once.
        for (int i = 0; i < count; ++i)
            s->add()->setProperties(QSubItem(1, i), QPoint(0, i), nullptr, 0);
    }
    PromptRecorder prompts;
    Shell shell;
    // Makes the project the current one of the controller, so that project() in the script finds
    // it.
    shell.controller->setProjectsForTest({ &project }, &project);
    // The test's project is not the controller's to delete, on any path.
    struct Handback {
        // Declared after the shell, so its destructor runs first and takes the project off the
        // controller while the controller still exists. It also runs when a failed comparison
        // returns early.
        QInterface* controller;
        ~Handback() { controller->setProjectsForTest({}, nullptr); }
    } handback { shell.controller };
    QSignalSpy changed(project.sprites(), &QSprites::changed);
    QSignalSpy checks(project.messages(), &QMessageList::updated);
    {
        // The dialog is closed before anything is counted, so signals sent while it goes away
        // would show up in the counts as well.
        ScriptEd dlg;
        categoriesOf(dlg)->setCurrentIndex(category);
        setScriptText(dlg, code);
        action(dlg, "script_run")->trigger();
    }
    for (int i = 0; i < count; ++i)
        QCOMPARE(project.sprites()->at(uint(i))->offsetY(), i + 1);
    // Every edit keeps its own undo step, 40 in all, although the change is announced and checked
    // only once. The failing row expects the same, so edits made before an error stay.
    QCOMPARE(project.sprites()->undoStack()->count(), count);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(checks.count(), 1);
}

void TestScriptEd::selectingLoadsAndDropsUnsavedText()
{
    QVERIFY(dir->write(QStringLiteral("tool/A"), "a = 1\n"));
    QVERIFY(dir->write(QStringLiteral("tool/Sub/B"), "b = 2\n"));
    rescan();
    PromptRecorder prompts;
    ScriptEd dlg;
    select(dlg, QStringLiteral("A"));
    QCOMPARE(scriptText(dlg), QStringLiteral("a = 1\n"));
    QVERIFY(!editorOf(dlg)->document()->isModified());
    setScriptText(dlg, QStringLiteral("changed"));
    QVERIFY(editorOf(dlg)->document()->isModified());
    // Selecting another script throws the changed text away without asking. The recorder created
    // above must still be empty after this and after New.
    select(dlg, QStringLiteral("Sub/B"));
    QCOMPARE(scriptText(dlg), QStringLiteral("b = 2\n"));
    QVERIFY(!editorOf(dlg)->document()->isModified());
    action(dlg, "script_new")->trigger();
    QCOMPARE(scriptText(dlg), QString());
    QVERIFY(!editorOf(dlg)->document()->isModified());
    QCOMPARE(prompts.count(), 0);
    // New forgot the file: a save asks for a name.
    DialogRecorder dialogs;
    // No answer was given to the recorder, so the dialog counts as cancelled. The script that was
    // open before must not have been written with the empty text.
    action(dlg, "script_save")->trigger();
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(bytesOf(scriptPath(QStringLiteral("tool/Sub/B"))), QByteArray("b = 2\n"));
}

void TestScriptEd::saveAsksOnlyWithoutAFile()
{
    QVERIFY(dir->write(QStringLiteral("tool/A"), "a = 1\n"));
    rescan();
    ScriptEd dlg;
    DialogRecorder dialogs;

    // An empty name: asked in the category folder, written, listed.
    setScriptText(dlg, QStringLiteral("n = 1"));
    const QString fresh = scriptPath(QStringLiteral("tool/New"));
    // The answer lacks the four characters of .lua, while the file is expected with them: the
    // editor adds the extension of the filter.
    dialogs.answerFile(fresh.chopped(4), QStringLiteral("Lua Script (*.lua)"));
    action(dlg, "script_save")->trigger();
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().kind, QStdDialogs::SaveFile);
    QCOMPARE(dialogs.last().caption, QStringLiteral("Save script"));
    QCOMPARE(dialogs.last().dir, dir->path() + QStringLiteral("/scripts/tool"));
    QCOMPARE(dialogs.last().filter, QStringLiteral("Lua Script (*.lua)"));
    QCOMPARE(bytesOf(fresh), QByteArray("n = 1"));
    QVERIFY(!editorOf(dlg)->document()->isModified());
    // The new name is listed without a rescan by the test, so saving has to refresh the list
    // itself.
    QCOMPARE(listed(dlg), QStringList({ QStringLiteral("A"), QStringLiteral("New") }));

    // An existing file is written without a question.
    setScriptText(dlg, QStringLiteral("n = 2"));
    action(dlg, "script_save")->trigger();
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(bytesOf(fresh), QByteArray("n = 2"));

    // One deleted on disk is asked for again; a cancel writes nothing.
    QVERIFY(QFile::remove(fresh));
    // The one answer was used up by the first save, so this question ends as a cancel.
    action(dlg, "script_save")->trigger();
    QCOMPARE(dialogs.count(), 2);
    QVERIFY(!QFile::exists(fresh));
}

void TestScriptEd::bytesSurviveASave_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("output");

    // The byte e9 is not valid UTF-8 on its own, so the file has to be read as Latin-1 and written
    // back the same way.
    QTest::newRow("latin-1") << QByteArray("function main() debugOutput('\xe9') end\n")
                             << QString() << QByteArray("function main() debugOutput('\xe9') end\n")
                             << QStringLiteral("\u00e9");
    // The file keeps its two bytes for the one letter. The output has two characters, because the
    // script's string is shown byte by byte: c3 and a9 each become a character.
    QTest::newRow("utf-8") << QByteArray("function main() debugOutput('\xc3\xa9') end\n")
                           << QString()
                           << QByteArray("function main() debugOutput('\xc3\xa9') end\n")
                           << QStringLiteral("\u00c3\u00a9");
    // The euro sign does not exist in Latin-1, so the whole file changes to UTF-8. The letter
    // saved as e9 becomes c3 a9, the sign becomes e2 82 ac, and the output then matches that of
    // the UTF-8 row.
    QTest::newRow("latin-1 widened")
        << QByteArray("function main() debugOutput('\xe9') end\n") << QStringLiteral("-- \u20ac")
        << QByteArray("function main() debugOutput('\xc3\xa9') end\n-- \xe2\x82\xac")
        << QStringLiteral("\u00c3\u00a9");
}

void TestScriptEd::bytesSurviveASave()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, appended);
    QFETCH(QByteArray, saved);
    QFETCH(QString, output);
    QVERIFY(dir->write(QStringLiteral("tool/L"), bytes));
    rescan();
    DialogRecorder dialogs;
    ScriptEd dlg;
    select(dlg, QStringLiteral("L"));
    if (!appended.isEmpty()) {
        // Inserting at the end changes the loaded document instead of replacing it. The text ends
        // in a line break, so the addition gets a line of its own.
        QTextCursor cursor(editorOf(dlg)->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(appended);
    }
    action(dlg, "script_save")->trigger();
    QCOMPARE(dialogs.count(), 0);
    QCOMPARE(bytesOf(scriptPath(QStringLiteral("tool/L"))), saved);
    // The run sees the bytes of the file.
    action(dlg, "script_run")->trigger();
    QCOMPARE(ScriptEd::outDoc->toPlainText(), output);
}

void TestScriptEd::openAsks()
{
    const QString path = dir->path() + QStringLiteral("/elsewhere/o.lua");
    QVERIFY(writeFile(path, "o = 1\n"));
    ScriptEd dlg;
    DialogRecorder dialogs;
    setScriptText(dlg, QStringLiteral("kept"));
    // Nothing was set as an answer, so this is a cancel, and the text must stay.
    action(dlg, "script_open")->trigger();
    QCOMPARE(dialogs.last().kind, QStdDialogs::OpenFile);
    QCOMPARE(dialogs.last().caption, QStringLiteral("Open script"));
    QCOMPARE(dialogs.last().dir, QString());
    QCOMPARE(dialogs.last().filter, QStringLiteral("Lua Script (*.lua)"));
    QCOMPARE(scriptText(dlg), QStringLiteral("kept"));
    // A chosen file that does not exist must leave the text in place too, rather than empty the
    // editor.
    dialogs.answerFile(dir->path() + QStringLiteral("/missing.lua"));
    action(dlg, "script_open")->trigger();
    QCOMPARE(scriptText(dlg), QStringLiteral("kept"));
    dialogs.answerFile(path);
    action(dlg, "script_open")->trigger();
    QCOMPARE(scriptText(dlg), QStringLiteral("o = 1\n"));
    // The opened file is the one saved.
    setScriptText(dlg, QStringLiteral("o = 2"));
    action(dlg, "script_save")->trigger();
    // Three questions, one for each time open was triggered. The save added none, because the
    // opened file exists and is known.
    QCOMPARE(dialogs.count(), 3);
    QCOMPARE(bytesOf(path), QByteArray("o = 2"));
}

void TestScriptEd::failedWritesKeepTheFiles()
{
    const QByteArray old = "old = 1\n";
    QVERIFY(dir->write(QStringLiteral("tool/A"), old));
    rescan();
    const QString ts = dir->path() + QStringLiteral("/A.ts");
    QVERIFY(writeFile(ts, old));
    ScriptEd dlg;
    select(dlg, QStringLiteral("A"));
    // The 4096 dashes go into the script and, as a text to translate, into the translation source.
    // Both files thereby exceed the 1024 bytes allowed below, so both writes fail partway.
    setScriptText(dlg,
        QStringLiteral("translate(\"") + QString(4096, QLatin1Char('-')) + QStringLiteral("\")"));
    DialogRecorder dialogs;
    dialogs.answerFile(ts);
    {
        FileSizeLimit limit(1024);
        action(dlg, "script_save")->trigger();
        action(dlg, "script_translate")->trigger();
    }
    QCOMPARE(bytesOf(scriptPath(QStringLiteral("tool/A"))), old);
    QCOMPARE(bytesOf(ts), old);
    // The text counts as unsaved after the failed write, so the editor does not claim that the
    // file holds it.
    QVERIFY(editorOf(dlg)->document()->isModified());
    // Only the translation asked for a file. The script was selected from the list and is saved to
    // its own path.
    QCOMPARE(dialogs.count(), 1);
}

void TestScriptEd::translationSource()
{
    // Two calls here must not be collected: the one in single quotes and the one with a space
    // before the bracket. The text used twice on the second line must appear once.
    QVERIFY(dir->write(QStringLiteral("tool/Sprites/Rename"),
        "translate(\"a & b\")\n"
        "x = translate(\"x\") .. translate(\"x\")\n"
        "translate('y')\n"
        "translate (\"z\")\n"));
    rescan();
    ScriptEd dlg;
    select(dlg, QStringLiteral("Sprites/Rename"));
    DialogRecorder dialogs;
    const QString target = dir->path() + QStringLiteral("/Rename.ts");
    dialogs.answerFile(target.chopped(3), QStringLiteral("Qt translation sources (*.ts)"));
    action(dlg, "script_translate")->trigger();
    QCOMPARE(dialogs.last().caption, QStringLiteral("Save for translation"));
    QCOMPARE(dialogs.last().dir, QString());
    QCOMPARE(dialogs.last().filter, QStringLiteral("Qt translation sources (*.ts)"));
    const QByteArray written = bytesOf(target);
    // The bytes are compared with a stored file first. The parsing after it shows that the result
    // is well-formed XML and that the ampersand reads back as written.
    QCOMPARE(written, bytesOf(QStringLiteral(TQ_SOURCE_DIR "/tests/scripting/golden/Rename.ts")));
    QXmlStreamReader reader(written);
    QStringList sources;
    // atEnd() is also true after a parse error, so broken XML ends the loop and is reported by the
    // check that follows.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement
            && reader.name() == QLatin1String("source"))
            sources << reader.readElementText();
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // The script's name and its sub-folder come first as messages of their own, followed by the
    // collected texts in the order they are used.
    QCOMPARE(sources,
        QStringList({ QStringLiteral("Rename"), QStringLiteral("Sprites"),
            QStringLiteral("a & b"), QStringLiteral("x") }));
}

void TestScriptEd::translationNames()
{
    // A dotted name: the script's own message takes the part before the
    // first dot; no sub-folder message for a script in the category folder;
    // escapes stay as they stand.
    QVERIFY(dir->write(QStringLiteral("tool/a.b"), "translate(\"q\\\"r\") translate(\"<i>\")\n"));
    rescan();
    ScriptEd dlg;
    select(dlg, QStringLiteral("a.b"));
    DialogRecorder dialogs;
    const QString target = dir->path() + QStringLiteral("/a.ts");
    dialogs.answerFile(target);
    action(dlg, "script_translate")->trigger();
    const QString text = QString::fromUtf8(bytesOf(target));
    QVERIFY(text.contains(QStringLiteral(
        "\t\t<source>a</source>\n\t\t<translation type=\"unfinished\"></translation>\n"
        "\t\t<comment>tool/a.b</comment>")));
    // One message for the name and two for the texts. A message for the category folder would make
    // it four.
    QCOMPARE(text.count(QStringLiteral("<message>")), 3);
    QVERIFY(text.contains(QStringLiteral("<source>q\\\"r</source>")));
    QVERIFY(text.contains(QStringLiteral("<source>&lt;i&gt;</source>")));
    // Cancelled: nothing written, nothing said.
    QVERIFY(QFile::remove(target));
    PromptRecorder prompts;
    // The answer was used up by the first call, so this one is cancelled.
    action(dlg, "script_translate")->trigger();
    QVERIFY(!QFile::exists(target));
    QCOMPARE(prompts.count(), 0);
}

void TestScriptEd::translationNeedsASavedScript()
{
    ScriptEd dlg;
    setScriptText(dlg, QStringLiteral("translate(\"x\")"));
    PromptRecorder prompts;
    DialogRecorder dialogs;
    action(dlg, "script_translate")->trigger();
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Critical);
    QCOMPARE(prompts.last().title, QStringLiteral("Error!"));
    QCOMPARE(prompts.last().text, QStringLiteral("You must save the script before use this function."));
    // The error comes before any file dialog, so the user is not asked for a target that could not
    // be used.
    QCOMPARE(dialogs.count(), 0);
}

namespace {

// The path for saveATool() to save to. The hook receives only the dialog, so the test passes the
// path through this variable.
QString savedTool;

// Saves a new tool through the editor and closes it.
int saveATool(QDialog* dialog)
{
    // Any other dialog is cancelled untouched. For the script editor this stands in for the user:
    // the work is done on the dialog directly, without an event loop.
    auto* dlg = qobject_cast<ScriptEd*>(dialog);
    if (!dlg)
        return QDialog::Rejected;
    setScriptText(*dlg, QStringLiteral("function main() end"));
    DialogRecorder dialogs;
    dialogs.answerFile(savedTool);
    action(*dlg, "script_save")->trigger();
    return QDialog::Accepted;
}

} // namespace

void TestScriptEd::toolsMenuFollowsTheEditor()
{
    QVERIFY(dir->write(QStringLiteral("tool/Old"), "function main() end"));
    rescan();
    savedTool = scriptPath(QStringLiteral("tool/Fresh"));
    PromptRecorder prompts;
    Shell shell;
    shell.controller->run();
    // Lets the controller build the real script editor when toolsScript() asks for one.
    shellFactories().scriptEditor = makeScriptEditor;
    QInterface::runDialog = saveATool;
    const QList<QAction*> bar = shell.window->menuBar()->actions();
    // The tools menu is found by its place, the last but one in the menu bar, so a menu added
    // after it would break this line.
    QMenu* tools = bar.at(bar.size() - 2)->menu();
    QVERIFY(findScript(tools, QStringLiteral("tool/Old")));
    QVERIFY(!findScript(tools, QStringLiteral("tool/Fresh")));
    shell.controller->toolsScript();
    QInterface::runDialog = nullptr;
    QVERIFY(QFile::exists(savedTool));
    // Looked up through the same menu pointer as before the editor was opened, so the menu has to
    // be refilled in place and not replaced by a new one.
    QVERIFY(findScript(tools, QStringLiteral("tool/Fresh")));
    // The editor is already destroyed when toolsScript() returns, since its output document is
    // gone.
    QCOMPARE(ScriptEd::outDoc, nullptr);
    QCOMPARE(prompts.count(), 0);
}

TQ_EDITOR_TEST_MAIN(TestScriptEd)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_scripted.moc"
