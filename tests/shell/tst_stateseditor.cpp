// The states editor in the main window: its tabs over the project's state
// files, the States menu's file commands, the outline modes and the tools
// that write state code at the cursor.

#include "../mugen/projfixture.h"
#include "../app/bakanswer.h"
#include "app/intf.h"
#include "app/shellfactories.h"
#include "corpus.h"
#include "dialogs/statetools.h"
#include "dialogrecorder.h"
#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "managers/scriptman.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "modalanswer.h"
#include "promptrecorder.h"
#include "scripting/script.h"
#include "shell/mainwin.h"
#include "text/syncolors.h"
#include "text/synproc.h"
#include "texteditors/intf_st.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtwork.h"
#include "texteditors/vardlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <stdexcept>

using FindOptions = QMap<QQuickFindOption, bool>;

// Makes the type known to QVariant so that palFXBlock_data can use it as a column and QFETCH can
// read it back. The macro has to stand at global scope, ahead of the anonymous namespace and of
// the first use.
Q_DECLARE_METATYPE(QPalFXValues)

namespace {

// Answers the next variable-log options dialog: `fill` sets its controls,
// then it is accepted (or rejected). Polls so it never blocks.
void answerVarDlg(std::function<void(VarDlg*)> fill, bool accept = true, int tries = 200)
{
    // Call this before the action that opens the dialog: trigger() does not return while the
    // dialog is up, so the timer fires inside the dialog's own event loop. The captures are copies
    // because this call has long returned by then.
    QTimer::singleShot(10, [fill, accept, tries]() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<VarDlg*>(w); d && d->isVisible()) {
                // The controls are set before the dialog ends, so the code that opened it reads
                // the filled values.
                fill(d);
                accept ? d->accept() : d->reject();
                return;
            }
        // With 200 tries there are up to 201 looks about 10 ms apart, roughly two seconds. After
        // the last one the polling ends quietly; the test notices only through its own
        // comparisons.
        if (tries > 0)
            answerVarDlg(fill, accept, tries - 1);
    });
}

// Gives null when there is no child of that name and type. The callers use the result unchecked,
// so the names must match the dialog's object names exactly.
template<class T> T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

// The main window with the fixture character open (two state files).
struct StatesWindow {
    StatesWindow()
    {
        // The window gets a temporary folder of its own for user data, so a test neither reads nor
        // changes the settings of the person running it. The tests use intf only once a main
        // window stands.
        window = std::make_unique<MainWindow>(
            nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        // The path of the definitions file is kept because openProject takes that file, not the
        // folder.
        defPath = projfixture::writeCharacter(files.path() + QStringLiteral("/c"));
        intf->openProject(defPath);
    }
    // The window goes first, while both temporary folders still exist. Stating it here keeps that
    // order independent of how the members are arranged.
    ~StatesWindow() { window.reset(); }

    // The tab bar and the text widget belong to the workspace that the text editors share. They
    // are therefore the same objects while the definitions editor is in front, which the tests on
    // hiding and read-only state depend on.
    QTextWorkspace* work() const
    {
        return qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText));
    }
    QTabBar* tabs() const { return work()->tabBar; }
    QTextEditor* editor() const { return work()->editor; }
    QAction* action(const char* name) const
    {
        return intf->actionManager()->fromName(QLatin1String(name));
    }
    // The index -1 follows the project in front: after newProject it gives the new one, after
    // projTabsChanged(0) the fixture again. Do not hold on to the pointer across such a switch.
    QProject* project() const { return intf->project(-1); }
    QStatesEditor* states() const
    {
        return qobject_cast<QStatesEditor*>(intf->editor(QEditorStates));
    }
    // The texts as the bar shows them, with a trailing * on modified files. Compared with
    // titles(), which asks the project, they show whether bar and project hold the same files in
    // the same order.
    QStringList tabTexts() const
    {
        QStringList list;
        for (int i = 0; i < tabs()->count(); ++i)
            list << tabs()->tabText(i);
        return list;
    }
    QStringList titles() const
    {
        QStringList list;
        for (int i = 0; i < project()->statesCount(); ++i)
            list << project()->states(i)->title();
        return list;
    }
    QString shownText() const { return editor()->document()->toPlainText(); }
    // The state file `index` with `text`, its outline rebuilt now.
    void setStates(int index, const QString& text)
    {
        QSyntaxTextEditor* doc = project()->states(index);
        // Replacing the text alone is not enough for tests that read the outline straight
        // afterwards, hence the explicit rebuild that follows.
        doc->fromString(text);
        doc->updateHierarchy();
    }

    QTemporaryDir user;
    QTemporaryDir files;
    QString defPath;
    std::unique_ptr<MainWindow> window;
};

// The tool fakes see what they are given here.
std::optional<QPalFXValues> palFXAnswer;
// This and throwScriptPath are not reset by init(), so they may still hold an earlier test's
// values. Read them only once throwRuns shows that a run took place.
ThrowInfo lastThrow;
int throwRuns = 0;
// An empty value stands for a cancelled dialog, a set one for a throw the user confirmed.
std::optional<ThrowInfo> throwAnswer;
QString throwScriptPath;
bool throwFails = false;

// Stands in for the script host and records its input in the variables above. They are outside the
// class because the editor gets its host from a factory and the tests hold no pointer to it.
class FakeThrowHost : public QThrowScriptHost
{
public:
    void fromFile(const QString& path) override { throwScriptPath = path; }
    QString makeThrow(const ThrowInfo& info) override
    {
        // Recorded before the possible throw, so a failing run is counted as well.
        lastThrow = info;
        ++throwRuns;
        if (throwFails)
            throw std::runtime_error("makeThrow failed");
        return QStringLiteral("[State 0, Throw]\n");
    }
    // The editor appends this to the exception's text, which is how throwCreator arrives at
    // "makeThrow failed - attempt to call a nil value".
    QString errorMessage() const override { return QStringLiteral("attempt to call a nil value"); }
};

// Both headers end with an empty line, so in the expected logs the first variable line is appended
// without a further break.
const char* const integerHeader
    = ";---------------------- Integer variable list ----------------------\n\n";
const char* const floatHeader
    = ";---------------------- Float variable list ----------------------\n\n";

} // namespace

// Qt Test calls the private slots in the order they are declared, each between init() and
// cleanup(), and once per row where a matching _data slot exists. The order matters for
// newCountsAcrossProjects, which has to come before every other test that creates a state file.
class TestStatesEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        // One colour object serves all tests of the run and is deleted in cleanupTestCase. The
        // tests compare text, tabs and outlines rather than colours, so it is filled from an empty
        // map.
        synColors = new QSyntaxColors;
        QMap<QString, QSyntaxColor> colours;
        synColors->fromMap(colours);
    }
    void cleanupTestCase()
    {
        delete synColors;
        synColors = nullptr;
    }
    void init()
    {
        // Each test gets a new configuration object, so options changed in one do not carry over
        // in memory. It is made before the test's window and deleted in cleanup(), after the
        // window, a local of the test, has gone.
        configMan = new QConfigManager;
        // The copy has to be taken before the fakes below overwrite the factories; cleanup() puts
        // it back.
        saved = shellFactories();
        palFXAnswer.reset();
        throwAnswer.reset();
        throwRuns = 0;
        throwFails = false;
        // The fakes read the answer when they are called, not when they are installed. A test can
        // thus cancel first and then set a value for the second trigger, as palFXBlock does.
        shellFactories().palFX = [](QWidget*, QSprites*, const QString&) { return palFXAnswer; };
        shellFactories().throwCreator = [](QWidget*, QProject*) { return throwAnswer; };
        // Each call hands out a new host as a raw pointer, so whoever receives it has to delete
        // it.
        shellFactories().throwScript = []() -> QThrowScriptHost* { return new FakeThrowHost; };
    }
    void cleanup()
    {
        shellFactories() = saved;
        delete configMan;
        configMan = nullptr;
    }

    // The first New of the process is "States 1"; the count goes on across
    // projects.
    void newCountsAcrossProjects()
    {
        // The counter behind these names lives as long as the process, so the exact numbers hold
        // only while this is the first test to use st_new. Later tests compare just the start of
        // such a title.
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        w.action("st_new")->trigger();
        w.action("st_new")->trigger();
        // The first two entries are the fixture's own files, so mid(2) leaves the new ones.
        QCOMPARE(w.tabTexts().mid(2), QStringList({ "States 1", "States 2" }));
        QCOMPARE(w.titles().mid(2), QStringList({ "States 1", "States 2" }));
        // Each new file is shown at once: two fixture files and two new ones put the last tab at
        // index 3.
        QCOMPARE(w.tabs()->currentIndex(), 3);
        QCOMPARE(w.states()->textEditor(), w.project()->states(3));

        intf->newProject(false);
        intf->switchEditor(QEditorStates);
        // The new project has no state file, so the earlier tabs must be gone. The next New then
        // brings the process's third number, not a fresh "States 1".
        QCOMPARE(w.tabs()->count(), 0);
        w.action("st_new")->trigger();
        QCOMPARE(w.tabTexts(), QStringList({ "States 3" }));
        // The tools need a state file; creating the project's first one switches them on.
        QVERIFY(w.action("st_var_log")->isEnabled());
    }

    void layoutMenuAndControls()
    {
        StatesWindow w;
        QStatesEditor* st = w.states();
        QVERIFY(st);
        QCOMPARE(QByteArray(st->iconName()), QByteArray("editor_st"));
        QCOMPARE(QByteArray(st->name()), QByteArray("states"));
        QCOMPARE(st->areas(), 11u);
        QCOMPARE(st->file(), QProjectFileSt);
        QCOMPARE(st->projectTypes(), 2u);
        QCOMPARE(st->translationID(), QTranslationID(208));
        QCOMPARE(st->menuItem()->title(), QStringLiteral("States"));

        // The order is that of the menu, and the empty name stands for the separator between the
        // file commands and the tools.
        const QStringList names = { "st_new", "st_open", "st_save", "st_saveas", "", "st_var_list",
            "st_var_log", "st_palfx", "st_offset", "st_throw" };
        const QList<QAction*> items = st->menuItem()->actions();
        // The sizes are compared first because the loop uses the same index for both lists.
        QCOMPARE(items.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).isEmpty()) {
                QVERIFY(items.at(i)->isSeparator());
                continue;
            }
            // The same pointer is expected: the menu shows the action manager's own actions, so a
            // change of enabled or checked state there is seen in the menu too.
            QCOMPARE(items.at(i), w.action(qPrintable(names.at(i))));
            QVERIFY2(intf->controls().contains(names.at(i)), qPrintable(names.at(i)));
            // Only the variable list is a mode that stays on; the other entries run once and are
            // not checkable.
            QCOMPARE(items.at(i)->isCheckable(), names.at(i) == QLatin1String("st_var_list"));
        }
        QVERIFY(intf->controls().contains(QStringLiteral("st_tree")));
        QCOMPARE(st->outlineTree(), intf->control(QStringLiteral("st_tree"), 0));
    }

    // Activation: one tab per state file, the remembered tab shown (also
    // tab 0, which raises no change) and one behind the list shows the last.
    void activationShowsRememberedTab_data()
    {
        QTest::addColumn<int>("remembered");
        QTest::addColumn<int>("shown");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("second") << 1 << 1;
        // With two files, index 5 does not exist, so the last one, 2 - 1 = 1, is expected.
        QTest::newRow("behind the list") << 5 << 1;
    }
    void activationShowsRememberedTab()
    {
        QFETCH(int, remembered);
        QFETCH(int, shown);
        StatesWindow w;
        QCOMPARE(w.project()->statesCount(), 2);
        // Set while the states editor has not been activated yet, because activation is the moment
        // this value is read. The data object is found as a child of the project, so each project
        // remembers its own tab.
        w.project()->findChild<QStatesEditorData*>()->currentTab = remembered;
        intf->switchEditor(QEditorStates);
        QVERIFY(!w.tabs()->isHidden());
        QCOMPARE(w.tabTexts(), QStringList({ "f.cns", "f2.cns" }));
        QCOMPARE(w.tabs()->currentIndex(), shown);
        QCOMPARE(w.states()->textEditor(), w.project()->states(shown));
        QCOMPARE(w.editor()->document(), w.project()->states(shown)->document());
        // The outline tree shows the document's own hierarchy model rather than a copy, so it has
        // to be exchanged whenever another tab comes to the front.
        QCOMPARE(w.states()->outlineTree()->model(),
            w.project()->states(shown)->syntaxProcessor()->hierarchy());
        QVERIFY(!w.editor()->isReadOnly());

        // Switching tabs is remembered for the next activation.
        w.tabs()->setCurrentIndex(1 - shown);
        // With two files, 1 - shown is the other one: 0 when 1 was shown. Leaving empties and
        // hides the shared bar, so on return the index can only come from the remembered value.
        intf->switchEditor(QEditorDefinitions);
        QVERIFY(w.tabs()->isHidden());
        QCOMPARE(w.tabs()->count(), 0);
        intf->switchEditor(QEditorStates);
        QCOMPARE(w.tabs()->currentIndex(), 1 - shown);
        QCOMPARE(w.editor()->document(), w.project()->states(1 - shown)->document());
    }

    // A project switch refreshes the states editor while another text
    // editor is current: the shared tab bar stays hidden there.
    void projectSwitchLeavesBarToCurrentEditor()
    {
        StatesWindow w;
        intf->switchEditor(QEditorDefinitions);
        // The empty project comes to the front first; calling projTabsChanged(0) then goes back to
        // the fixture, which is the switch under test.
        intf->newProject(false);
        intf->projTabsChanged(0);
        QCOMPARE(w.project()->statesCount(), 2);
        QVERIFY(w.tabs()->isHidden());
        // The tools follow the state files of the current project, so they are on although the
        // definitions editor is in front.
        QVERIFY(w.action("st_palfx")->isEnabled());
        intf->switchEditor(QEditorStates);
        QVERIFY(!w.tabs()->isHidden());
        // The bar is filled when the states editor is activated, with one tab for each of the
        // fixture's files.
        QCOMPARE(w.tabs()->count(), 2);
    }

    // Closing a tab before, at and after the current one shows the document
    // of the tab that is current afterwards.
    void closeTab_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("closed");
        QTest::addColumn<QString>("shown");
        // The bar holds f.cns, f2.cns and a new file. With tab 1 current, closing tab 0 moves
        // f2.cns to index 0, and it must stay the one shown although its index changed.
        QTest::newRow("before") << 1 << 0 << "f2.cns";
        // Closing the current middle tab brings its right neighbour to index 1, so the index stays
        // the same while the document behind it changes.
        QTest::newRow("at, middle") << 1 << 1 << "States";
        // There is no right neighbour here, so the choice falls back to the tab on the left,
        // f2.cns.
        QTest::newRow("at, last") << 2 << 2 << "f2.cns";
        QTest::newRow("after") << 0 << 2 << "f.cns";
        QTest::newRow("after, next") << 0 << 1 << "f.cns";
    }
    void closeTab()
    {
        QFETCH(int, current);
        QFETCH(int, closed);
        QFETCH(QString, shown);
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        w.action("st_new")->trigger();
        w.tabs()->setCurrentIndex(current);
        PromptRecorder prompts;
        // Sent by hand as the tab's close button would send it. The signal only asks; taking the
        // file out of the project and its tab out of the bar is the editor's part.
        emit w.tabs()->tabCloseRequested(closed);
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(w.project()->statesCount(), 2);
        QCOMPARE(w.tabs()->count(), 2);
        QSyntaxTextEditor* doc = w.states()->textEditor();
        QVERIFY(doc);
        // Only the start is compared, because the number in a new file's title depends on how many
        // were created earlier in the process.
        QVERIFY(doc->title().startsWith(shown));
        QCOMPARE(w.tabTexts(), w.titles());
        // The editor's own idea of the current document, the text widget and the outline have to
        // agree after the close; each is set separately and could lag behind.
        QCOMPARE(w.editor()->document(), doc->document());
        QCOMPARE(w.states()->outlineTree()->model(), doc->syntaxProcessor()->hierarchy());
    }

    // A backup read into the project holds the backup's state files only: a
    // file added since, shown in the editor, goes, and the editor goes on
    // with the restored ones.
    void loadingABackupDropsStateFilesItLacks()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        // The backup is taken while the project has two state files, so the third, created next,
        // is the one it lacks.
        intf->fileBackup();
        w.action("st_new")->trigger();
        QCOMPARE(w.tabs()->count(), 3);
        QCOMPARE(w.tabs()->currentIndex(), 2);
        // The dialog runner is shared by the whole class, so the earlier one is kept and put back
        // straight after the load. Otherwise later dialogs would be answered as if they were
        // backup lists.
        const auto previous = QInterface::runDialog;
        QInterface::runDialog = chooseFirstBackup;
        PromptRecorder prompts;
        intf->fileLoadBackup();
        QInterface::runDialog = previous;
        QCOMPARE(w.project()->statesCount(), 2);
        QCOMPARE(w.titles(), QStringList({ "f.cns", "f2.cns" }));
        // Objects released with deleteLater() live on until the event loop runs, and a test
        // function does not return to it. Sending the deletions now makes sure that the following
        // steps work without the dropped document.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Going away and back makes the editor let go of its document and take one up again, which
        // would touch a stale pointer if it had kept one.
        intf->switchEditor(QEditorCommands);
        intf->switchEditor(QEditorStates);
        // Restored files count as modified, since their text came from the backup and not from the
        // files on disk.
        QCOMPARE(w.tabTexts(), QStringList({ "f.cns*", "f2.cns*" }));
        for (int i = 1; i >= 0; --i) {
            w.tabs()->setCurrentIndex(i);
            QSyntaxTextEditor* doc = w.states()->textEditor();
            QVERIFY(doc);
            QCOMPARE(doc, w.project()->states(i));
            QCOMPARE(w.editor()->document(), doc->document());
        }
        QCOMPARE(prompts.count(), 0);
    }

    // Without a state file the tools are off, the editor read-only, the bar
    // hidden and the outline empty.
    void closingLastStateFile()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        const char* tools[] = { "st_var_list", "st_var_log", "st_palfx", "st_offset", "st_throw" };
        // Checked before closing as well, so that the later check proves a change and not tools
        // that were off all along.
        for (const char* t : tools)
            QVERIFY2(w.action(t)->isEnabled(), t);
        // Index 0 is closed twice: once the first file is gone, the second has moved to index 0.
        emit w.tabs()->tabCloseRequested(0);
        emit w.tabs()->tabCloseRequested(0);
        QCOMPARE(w.project()->statesCount(), 0);
        QVERIFY(!w.states()->textEditor());
        QVERIFY(!w.states()->outlineTree()->model());
        QVERIFY(w.tabs()->isHidden());
        QVERIFY(w.editor()->isReadOnly());
        for (const char* t : tools)
            QVERIFY2(!w.action(t)->isEnabled(), t);
        // The file commands stay on without a file; New and Open are the way to get one again.
        for (const char* t : { "st_new", "st_open", "st_save", "st_saveas" })
            QVERIFY2(w.action(t)->isEnabled(), t);

        // Another editor is writable again; back here still read-only.
        intf->switchEditor(QEditorDefinitions);
        // The text widget is shared, so the read-only state set for the missing file must not
        // remain when another editor uses it, and must come back on return.
        QVERIFY(!w.editor()->isReadOnly());
        intf->switchEditor(QEditorStates);
        QVERIFY(w.editor()->isReadOnly());
        w.action("st_new")->trigger();
        QVERIFY(!w.editor()->isReadOnly());
        QVERIFY(w.action("st_palfx")->isEnabled());
    }

    void dragReordersStateFiles()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        // The pointer identifies the document itself, so the check after the move does not rest on
        // titles alone.
        QSyntaxTextEditor* first = w.project()->states(0);
        // moveTab() raises the same tabMoved signal as a drag with the mouse, and the project's
        // list has to follow it.
        w.tabs()->moveTab(0, 1);
        QCOMPARE(w.project()->states(1), first);
        QCOMPARE(w.titles(), QStringList({ "f2.cns", "f.cns" }));
        QCOMPARE(w.tabTexts(), w.titles());
    }

    // A modified tab asks before it closes; No keeps it.
    void modifiedTabAsksBeforeClosing()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        // The cursor stands at the start of the text, which is why the later check looks for the
        // edit at the beginning.
        w.editor()->textCursor().insertText(QStringLiteral("; edit\n"));
        QCOMPARE(w.tabs()->tabText(0), QStringLiteral("f.cns*"));
        PromptRecorder prompts;
        // The answer is put in before the prompt appears, since the prompt is shown and answered
        // within the emit below.
        prompts.answer(QPrompt::No);
        emit w.tabs()->tabCloseRequested(0);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Discard changes"));
        QCOMPARE(w.project()->statesCount(), 2);
        QCOMPARE(w.tabs()->count(), 2);
        QVERIFY(w.shownText().startsWith(QStringLiteral("; edit")));
        prompts.answer(QPrompt::Yes);
        emit w.tabs()->tabCloseRequested(0);
        QCOMPARE(w.titles(), QStringList({ "f2.cns" }));
    }

    // Save As of a new document names the tab after the file; a replace over
    // the whole text marks it modified again.
    void saveAsThenReplaceAll()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        w.action("st_new")->trigger();
        w.editor()->textCursor().insertText(QStringLiteral("[Statedef 0]\ntype = S\n"));
        QVERIFY(w.tabs()->tabText(2).endsWith(QLatin1Char('*')));
        PromptRecorder prompts;
        DialogRecorder dialogs;
        // The name has no extension; the filter chosen in the dialog supplies it, so "new" with
        // "States (*.st)" is saved as new.st.
        const QString target = w.files.path() + QStringLiteral("/new");
        dialogs.answerFile(target, QStringLiteral("States (*.st)"));
        prompts.answer(QPrompt::No); // UTF-8
        // A document that has no file yet takes Save through the file dialog, just like Save As.
        w.action("st_save")->trigger();
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().kind, QStdDialogs::SaveFile);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save"));
        QCOMPARE(dialogs.last().filter,
            QStringLiteral("Constants (*.cns);;States (*.st);;Text (*.txt);;Lua script (*.lua)"));
        QCOMPARE(prompts.count(), 1); // the definitions name a version
        QCOMPARE(w.tabs()->tabText(2), QStringLiteral("new.st"));
        // The document keeps single line feeds, while the file on disk gets a carriage return and
        // line feed at each line end.
        QCOMPARE(projfixture::read(target + QStringLiteral(".st")),
            QByteArray("[Statedef 0]\r\ntype = S\r\n"));

        // The replace writes to the document directly rather than through typing, so this checks
        // that the tab gets its mark that way too.
        w.states()->replace(QStringLiteral("S"), QStringLiteral("A"), FindOptions(), true);
        QCOMPARE(w.tabs()->tabText(2), QStringLiteral("new.st*"));
    }

    // A Save As that cannot write says so; the document keeps its name and
    // stays modified.
    void saveAsFailureWarns()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        w.editor()->textCursor().insertText(QStringLiteral("; edit\n"));
        PromptRecorder prompts;
        DialogRecorder dialogs;
        // The folder does not exist, so the write is bound to fail while the dialog itself is
        // answered normally.
        dialogs.answerFile(w.files.path() + QStringLiteral("/no/such/folder/x.cns"));
        prompts.answer(QPrompt::No);
        w.action("st_saveas")->trigger();
        // The first prompt is the question about UTF-8, the second the warning about the failed
        // write.
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QVERIFY(prompts.last().text.contains(QStringLiteral("x.cns")));
        QCOMPARE(w.tabs()->tabText(0), QStringLiteral("f.cns*"));
        QCOMPARE(w.project()->states(0)->title(), QStringLiteral("f.cns"));
    }

    void openAddsTab()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        const QString path = w.files.path() + QStringLiteral("/extra.cns");
        QVERIFY(projfixture::write(path, QByteArray("[Statedef 5]\r\ntype = S\r\n")));
        // Kept to check two things: the dialog starts in the project's folder, and opening a file
        // from elsewhere does not change it. extra.cns lies beside "c", the folder given to the
        // fixture's writer, not inside it.
        const QString folder = w.project()->folders.value(QStringLiteral("proj_path"));
        DialogRecorder dialogs;
        dialogs.answerFile(path);
        w.action("st_open")->trigger();
        QCOMPARE(dialogs.last().caption, QStringLiteral("Open"));
        QCOMPARE(dialogs.last().dir, folder);
        QCOMPARE(dialogs.last().filter,
            QStringLiteral("All supported (*.cns *.st *.txt *.lua);;Constants (*.cns);;"
                           "States (*.st);;Text (*.txt);;Lua script (*.lua)"));
        QCOMPARE(w.tabTexts(), QStringList({ "f.cns", "f2.cns", "extra.cns" }));
        QCOMPARE(w.tabs()->currentIndex(), 2);
        // The file was written with carriage returns; the loaded text has plain line feeds only.
        QCOMPARE(w.shownText(), QStringLiteral("[Statedef 5]\ntype = S\n"));
        QCOMPARE(w.project()->folders.value(QStringLiteral("proj_path")), folder);
    }

    // A click in the outline and a message of the Issues list lead to the
    // line, the latter in the tab it names.
    void outlineAndNavigation()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        QTreeView* tree = w.states()->outlineTree();
        QAbstractItemModel* outline = tree->model();
        QVERIFY(outline);
        QModelIndex statedef;
        // Looks for a row that mentions 0 instead of a fixed row number, so sections above the
        // state do not matter. With several matches the last one wins.
        for (int row = 0; row < outline->rowCount(); ++row)
            if (outline->index(row, 0).data().toString().contains(QLatin1String("0")))
                statedef = outline->index(row, 0);
        QVERIFY(statedef.isValid());
        emit tree->clicked(statedef);
        // Block numbers count from 0, so 3 is the fourth line of the file.
        QCOMPARE(w.editor()->textCursor().blockNumber(), 3); // [Statedef 0]

        w.states()->navigateTo(1, 2, 4);
        QCOMPARE(w.tabs()->currentIndex(), 1);
        QCOMPARE(w.editor()->document(), w.project()->states(1)->document());
        QCOMPARE(w.editor()->textCursor().blockNumber(), 4);
        QCOMPARE(w.editor()->textCursor().positionInBlock(), 2);
    }

    // UTF-8 is asked only when the definitions name an engine version.
    void saveAsAsksUtf8OnlyWithVersion()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        // Without a version line the definitions report version 0, the case in which Save As asks
        // nothing. The fixture's own definitions do name a version, so other tests here see the
        // question.
        w.project()->definitions()->fromString(QStringLiteral("[Info]\nname = \"F\"\n"));
        QCOMPARE(w.project()->definitions()->version(), 0u);
        PromptRecorder prompts;
        DialogRecorder dialogs;
        dialogs.answerFile(w.files.path() + QStringLiteral("/plain.cns"));
        w.action("st_saveas")->trigger();
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(w.tabs()->tabText(0), QStringLiteral("plain.cns"));
        QVERIFY(QFileInfo::exists(w.files.path() + QStringLiteral("/plain.cns")));
    }

    void palFXBlock_data()
    {
        QTest::addColumn<QPalFXValues>("values");
        QTest::addColumn<QString>("lines");
        QTest::newRow("defaults") << QPalFXValues()
                                  << "add = 0,0,0\nmul = 256,256,256\nsinadd = 0,0,0,1\n"
                                     "invertall = 0\ncolor = 256\n";
        // The values changed land in different places: add[0] = -5 gives "add = -5,0,0", sinPeriod
        // = 10 is the fourth number of sinadd, mul[2] = 1 the third of mul, and invertAll is
        // written as 1. A mix-up of positions would show.
        QPalFXValues v;
        v.add[0] = -5;
        v.sinPeriod = 10;
        v.invertAll = true;
        v.colorLevel = 12;
        v.mul[2] = 1;
        QTest::newRow("two-digit markers")
            << v << "add = -5,0,0\nmul = 256,256,1\nsinadd = 0,0,0,10\ninvertall = 1\ncolor = 12\n";
    }
    void palFXBlock()
    {
        QFETCH(QPalFXValues, values);
        QFETCH(QString, lines);
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        const QString before = w.shownText();
        // init() left the answer empty, so this first run is a cancelled dialog.
        w.action("st_palfx")->trigger();
        QCOMPARE(w.shownText(), before); // cancelled
        palFXAnswer = values;
        w.action("st_palfx")->trigger();
        // The block comes before the old text because the cursor is still at the start. The
        // trigger and time lines are left empty after the equals sign, so their trailing spaces
        // belong to the expected text.
        QCOMPARE(w.shownText(),
            QStringLiteral("[State 0, PalFXWiz]\ntype = PalFX\ntrigger1 = \ntime = \n") + lines
                + before);
        // One undo has to take the whole block out, so it must be inserted as a single edit.
        w.editor()->undo();
        QCOMPARE(w.shownText(), before);
    }

    void throwCreator()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        const QString before = w.shownText();
        w.action("st_throw")->trigger(); // cancelled
        QCOMPARE(throwRuns, 0);

        ThrowInfo info;
        info.stateDef = 800;
        info.p2Anim = 820; // an animation without frames: no binds
        throwAnswer = info;
        PromptRecorder prompts;
        w.action("st_throw")->trigger();
        QCOMPARE(prompts.count(), 0);
        // The script is named relative to the scripts folder and without its extension.
        QCOMPARE(throwScriptPath, QStringLiteral("common/Throw"));
        QCOMPARE(lastThrow.stateDef, 800);
        QCOMPARE(lastThrow.p2Anim, 820);
        QVERIFY(lastThrow.binds.isEmpty());
        QCOMPARE(w.shownText(), QStringLiteral("[State 0, Throw]\n") + before);
        w.editor()->undo();
        QCOMPARE(w.shownText(), before);

        // From here the host's makeThrow throws. The editor has to turn the exception into a
        // critical box made of its text, " - " and the host's error message, and leave the
        // document alone.
        throwFails = true;
        w.action("st_throw")->trigger();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Critical);
        QCOMPARE(prompts.last().title, QStringLiteral("Throw script error"));
        QCOMPARE(
            prompts.last().text, QStringLiteral("makeThrow failed - attempt to call a nil value"));
        QCOMPARE(w.shownText(), before);
    }

    // The throw script of the scripts folder runs in the script host: its
    // text lands at the cursor; a failing run shows one box and inserts
    // nothing.
    void throwScriptHost()
    {
        // Declared before the window so that the folder outlives it.
        QTemporaryDir folder;
        StatesWindow w;
        // The manager is exchanged once the window is up and before the tool runs, so that
        // "common/Throw" leads to scripts/common/Throw.lua in this test's folder.
        delete scriptMan;
        scriptMan = new QScriptManager(nullptr, folder.path());
        const QString script = folder.path() + QStringLiteral("/scripts/common/Throw.lua");
        // The script receives the throw and the list of binds as tables. Lua counts from 1, so
        // b[1] is the first bind, and the returned text repeats the values to show that they
        // arrived.
        QVERIFY(projfixture::write(script,
            "function makeThrow(t, b)\n"
            "  return 'StateDef=' .. t.StateDef .. ' X=' .. b[1].X .. ' binds=' .. t.BindCount "
            ".. '\\n'\n"
            "end\n"));
        // Replaces the fake that init() installed with the host that really runs Lua; cleanup()
        // restores the factories.
        shellFactories().throwScript = makeThrowScriptHost;
        ThrowInfo info;
        info.stateDef = 800;
        // One bind at 75.5 gives "X=75.5" and "binds=1" in the inserted line. The fraction shows
        // that the position is not cut to a whole number.
        info.binds = { Bind { 75.5, 0.0, 1 } };
        throwAnswer = info;
        intf->switchEditor(QEditorStates);
        const QString before = w.shownText();
        PromptRecorder prompts;
        w.action("st_throw")->trigger();
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(w.shownText(), QStringLiteral("StateDef=800 X=75.5 binds=1\n") + before);
        w.editor()->undo();

        // The file is rewritten between two runs, so the editor has to load it anew each time. A
        // number is returned where text is expected; the script itself did not fail, so nothing
        // follows the dash.
        QVERIFY(projfixture::write(script, "function makeThrow(t, b) return 5 end"));
        w.action("st_throw")->trigger();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Critical);
        QCOMPARE(prompts.last().title, QStringLiteral("Throw script error"));
        QCOMPARE(prompts.last().text, QStringLiteral("unable to make cast - "));
        QCOMPARE(w.shownText(), before);

        // The script defines no makeThrow, and the metatable raises an error for any unknown
        // global. Level 0 keeps file and line out of the message, so both halves of the box read
        // exactly "no makeThrow".
        QVERIFY(projfixture::write(script,
            "setmetatable(_G, {__index = function(t, k) error('no ' .. k, 0) end})"));
        w.action("st_throw")->trigger();
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(prompts.last().text, QStringLiteral("no makeThrow - no makeThrow"));
        QCOMPARE(w.shownText(), before);
    }

    // The throw creator itself on the sample character: Insert hands the
    // script the whole throw and inserts its text, Close writes nothing, and
    // with the stand-in script host one box and nothing inserted.
    void throwCreatorDialog()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        // Only the dialog is the real one here; the script host is still the fake from init(), so
        // lastThrow shows what the dialog handed over.
        shellFactories().throwCreator = runThrowDlg;
        QTemporaryDir user;
        // Built directly because StatesWindow would open the fixture character. The user folder is
        // declared first and so outlives the window.
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        intf->openProject(corpusPath(QStringLiteral("mugen11a/chars/kfm/kfm.def")));
        intf->switchEditor(QEditorStates);
        QTextEditor* editor
            = qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText))->editor;
        QAction* tool = intf->actionManager()->fromName(QStringLiteral("st_throw"));
        const QString before = editor->document()->toPlainText();
        // Has to be called before the tool is triggered, since trigger() returns only after the
        // dialog has closed. It answers one dialog, so each trigger below needs its own call.
        const auto press = [](const char* button) {
            onModal([button](QWidget* w) {
                QVERIFY(w->inherits("ThrwDlg"));
                child<QPushButton>(w, button)->click();
            });
        };

        press("ins");
        tool->trigger();
        QCOMPARE(throwRuns, 1);
        QCOMPARE(lastThrow.p1AnimStart, 800);
        QCOMPARE(lastThrow.p1Anim, 810);
        QCOMPARE(lastThrow.p2Anim, 820);
        QCOMPARE(lastThrow.binds.size(), 13);
        // 13 binds were collected, so index 12 is the last one.
        QCOMPARE(lastThrow.binds.at(12).x, 75.0);
        QCOMPARE(editor->document()->toPlainText(), QStringLiteral("[State 0, Throw]\n") + before);
        editor->undo();
        QCOMPARE(editor->document()->toPlainText(), before);

        press("close");
        tool->trigger();
        // The count stays at 1 from the run before: Close must not reach the script at all.
        QCOMPARE(throwRuns, 1);
        QCOMPARE(editor->document()->toPlainText(), before);

        // Only the script host is exchanged; the real dialog stays, so Insert leads to the failing
        // host.
        shellFactories().throwScript = standInFactories().throwScript;
        PromptRecorder prompts;
        press("ins");
        tool->trigger();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Throw script error"));
        QCOMPARE(editor->document()->toPlainText(), before);
    }

    // Until its dialog is built, the throw creator says so and writes nothing;
    // its script host fails.
    void throwCreatorStandIn()
    {
        shellFactories() = standInFactories();
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        const QString before = w.shownText();
        PromptRecorder prompts;
        w.action("st_throw")->trigger();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Information);
        QCOMPARE(prompts.last().title, QStringLiteral("Throw creator"));
        QCOMPARE(prompts.last().text, QStringLiteral("This tool is not available."));
        QCOMPARE(w.shownText(), before);
        // Beyond the unchanged text, the document must not be marked as modified, or closing it
        // would ask for no reason.
        QVERIFY(!w.project()->states(0)->isModified());
        // The factory gives a raw pointer, so the test takes ownership to have the host deleted.
        std::unique_ptr<QThrowScriptHost> host(standInFactories().throwScript());
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, host->fromFile(QStringLiteral("common/Throw")));
    }

    void stringFormats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("singleLine");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("text");
        // One label with a name and one without. For the second, both the number and the name
        // format can only give "210".
        const QStringList two = { "200 - Stand", "210" };
        QTest::newRow("number") << 0 << true << two << "200, 210";
        QTest::newRow("name") << 1 << true << two << "Stand, 210";
        QTest::newRow("whole") << 2 << true << two << "200 - Stand, 210";
        // Further entries start on a new line with a semicolon and ten spaces, so the list stays a
        // comment in the state file.
        QTest::newRow("one per line") << 0 << false << two << "200\n;          210";
        // The minus sign belongs to the number, as the log needs for [Statedef -1].
        QTest::newRow("negative") << 0 << true << QStringList({ "-1 - cmd" }) << "-1";
        // Digits count as the number only when a space follows; here none does, so the label is
        // kept whole.
        QTest::newRow("number needs a space") << 0 << true << QStringList({ "210x" }) << "210x";
        QTest::newRow("name over two lines")
            << 1 << true << QStringList({ "200 - a\nb" }) << "a\nb";
        QTest::newRow("none") << 1 << true << QStringList() << "";
    }
    void stringFormats()
    {
        QFETCH(int, format);
        QFETCH(bool, singleLine);
        QFETCH(QStringList, labels);
        QFETCH(QString, text);
        // The function takes the format as an unsigned char, while the table column is an int so
        // that the rows can use plain numbers.
        QCOMPARE(stringFmt((unsigned char)format, singleLine, labels), text);
    }

    // The log over both state files and the commands' [Statedef -1].
    void variableLog_data()
    {
        QTest::addColumn<int>("format"); // radio button 0..2
        QTest::addColumn<bool>("onlyUsed");
        QTest::addColumn<bool>("onePerLine");
        QTest::addColumn<bool>("integers");
        QTest::addColumn<bool>("floats");
        QTest::addColumn<QString>("log");
        // var(3) is set in 200, in 210 and in the commands' -1, listed in that order: the state
        // files by tab, then the commands. Single digits get a space after the semicolon to line
        // up with var(12).
        QTest::newRow("defaults") << 0 << true << false << true << true
                                  << QString::fromLatin1(integerHeader)
                + "; var(3):= 200, 210, -1\n;var(12):= 200\n\n" + QString::fromLatin1(floatHeader)
                + "; fvar(1):= 210\n\n";
        // Format 1 takes the name from the comment above a StateDef, so 200 becomes "Stand"; 210
        // and -1 have none and keep their numbers. With floats off, the float header is left out
        // as well.
        QTest::newRow("names, one per line") << 1 << true << true << true << false
                                             << QString::fromLatin1(integerHeader)
                + "; var(3):= Stand\n;          210\n;          -1\n;var(12):= Stand\n\n";
        QTest::newRow("both off") << 0 << true << false << false << false << QString();
    }
    void variableLog()
    {
        QFETCH(int, format);
        QFETCH(bool, onlyUsed);
        QFETCH(bool, onePerLine);
        QFETCH(bool, integers);
        QFETCH(bool, floats);
        QFETCH(QString, log);
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        // The two controllers set their variables in the two notations: "v = 3" with a separate
        // value line, and "var(12) = 2". The log has to recognise both.
        w.setStates(0,
            QStringLiteral("; Stand\n[Statedef 200]\ntype = S\n\n[State 200, v]\ntype = VarSet\n"
                           "trigger1 = 1\nv = 3\nvalue = 1\n\n[State 200, w]\ntype = VarSet\n"
                           "trigger1 = 1\nvar(12) = 2\n"));
        w.setStates(1,
            QStringLiteral("[Statedef 210]\ntype = S\n\n[State 210, v]\ntype = VarSet\n"
                           "trigger1 = 1\nvar(3) = 1\n\n[State 210, f]\ntype = VarSet\n"
                           "trigger1 = 1\nfvar(1) = 0.5\n"));
        w.project()->commands()->fromString(QStringLiteral(
            "[Statedef -1]\n\n[State -1, v]\ntype = VarSet\ntrigger1 = 1\nvar(3) = 0\n"));
        w.project()->commands()->updateHierarchy();
        w.tabs()->setCurrentIndex(0);
        // The log goes in at the cursor, so it is put at the start to make the result simply the
        // log followed by the old text.
        QTextCursor c = w.editor()->textCursor();
        c.setPosition(0);
        w.editor()->setTextCursor(c);
        const QString before = w.shownText();

        answerVarDlg([=](VarDlg* d) {
            // The format column is an index into these object names, 0 for the number, 1 for the
            // name and 2 for the whole label.
            const char* radios[] = { "radioButton", "radioButton_2", "radioButton_3" };
            child<QRadioButton>(d, radios[format])->setChecked(true);
            child<QCheckBox>(d, "checkBox_3")->setChecked(onlyUsed);
            child<QCheckBox>(d, "checkBox_4")->setChecked(onePerLine);
            child<QCheckBox>(d, "checkBox")->setChecked(integers);
            child<QCheckBox>(d, "checkBox_2")->setChecked(floats);
        });
        w.action("st_var_log")->trigger();
        QCOMPARE(w.shownText(), log + before);
        // The cursor ends right behind the inserted log; with an empty log it stays at 0.
        QCOMPARE(w.editor()->textCursor().position(), int(log.size()));
        // An empty log inserts nothing, so there is no step of its own to undo.
        if (!log.isEmpty()) {
            w.editor()->undo();
            QCOMPARE(w.shownText(), before);
        }

        // A rejected dialog must leave the text as it was, whatever its controls say.
        answerVarDlg([](VarDlg*) {}, false);
        w.action("st_var_log")->trigger();
        QCOMPARE(w.shownText(), before);
    }

    // With onlyUsed off every variable has its line: 60 and 40 of them.
    void variableLogAllVariables()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        // All three sources of the log are emptied, so every line shown comes from onlyUsed being
        // off and not from a use. With an empty document, the whole text is the log.
        w.project()->commands()->fromString(QString());
        w.setStates(0, QString());
        w.setStates(1, QString());
        answerVarDlg([](VarDlg* d) { child<QCheckBox>(d, "checkBox_3")->setChecked(false); });
        w.action("st_var_log")->trigger();
        QString expected = QString::fromLatin1(integerHeader);
        // Numbers below 10 are padded, so 9 gives "; var(9):= " and 10 gives ";var(10):= ". The
        // space after the equals sign stays although no state follows.
        for (int n = 0; n < 60; ++n)
            expected += QStringLiteral(";%1var(%2):= \n").arg(n < 10 ? " " : "").arg(n);
        expected += QStringLiteral("\n") + QString::fromLatin1(floatHeader);
        for (int n = 0; n < 40; ++n)
            expected += QStringLiteral(";%1fvar(%2):= \n").arg(n < 10 ? " " : "").arg(n);
        expected += QStringLiteral("\n");
        QCOMPARE(w.shownText(), expected);
    }

    // The variable list holds for every tab shown until it is switched off.
    void variableListMode()
    {
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        // Reads the mode from the project's document by index, whichever tab is shown.
        auto mode
            = [&](int i) { return w.project()->states(i)->syntaxProcessor()->hierarchy()->mode(); };
        w.action("st_var_list")->setChecked(true);
        QCOMPARE(mode(0), QSyntaxHierarchyVariables);
        // The second document gets the mode when its tab is shown, since switching the mode on
        // happened while the first was in front.
        w.tabs()->setCurrentIndex(1);
        QCOMPARE(mode(1), QSyntaxHierarchyVariables);
        w.action("st_var_list")->setChecked(false);
        QCOMPARE(mode(1), QSyntaxHierarchySections);
        // The first document was last shown as a variable list. It is checked only after its tab
        // is shown again, because that is when the current mode is applied to it.
        w.tabs()->setCurrentIndex(0);
        QCOMPARE(mode(0), QSyntaxHierarchySections);
    }

    // Third-party state files (mixed encodings, odd case) open in tabs named
    // after them, and the log runs over all of them and the commands.
    void corpusStateFiles()
    {
        TQ_REQUIRE_CORPUS("public2");
        const QStringList paths
            = corpusFiles(QStringLiteral("public2"), { "*.cns", "*.st", "*.lua" });
        QVERIFY(!paths.isEmpty());
        StatesWindow w;
        intf->switchEditor(QEditorStates);
        DialogRecorder dialogs;
        // All answers are put in first; each st_open below then uses up one of them, in the same
        // order.
        for (const QString& path : paths)
            dialogs.answerFile(path);
        for (int i = 0; i < paths.size(); ++i)
            w.action("st_open")->trigger();
        QCOMPARE(w.tabs()->count(), 2 + paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            // The fixture's two files come first, so the file at position i of the list is in tab
            // 2 + i.
            QCOMPARE(w.tabs()->tabText(2 + i), QFileInfo(paths.at(i)).fileName());
            QVERIFY2(!w.project()->states(2 + i)->isEmpty(), qPrintable(paths.at(i)));
            // The log is built from the outlines, so they are brought up to date before it runs.
            w.project()->states(2 + i)->updateHierarchy();
        }
        // The log is written into the tab in front, here the first of the opened files, where the
        // cursor is still at the start.
        w.tabs()->setCurrentIndex(2);
        // Nothing is changed in the dialog, so this runs with its default options.
        answerVarDlg([](VarDlg*) {});
        w.action("st_var_log")->trigger();
        const QString text = w.shownText();
        QVERIFY(text.startsWith(QString::fromLatin1(integerHeader)));
        QVERIFY(text.contains(QString::fromLatin1(floatHeader)));
        QVERIFY(text.contains(QStringLiteral("var(")));
    }

    // The sample character as a project: the log names its StateDefs.
    void corpusCharacterLog()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        QTemporaryDir user;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        intf->openProject(corpusPath(QStringLiteral("mugen11a/chars/kfm/kfm.def")));
        QProject* p = intf->project(-1);
        QVERIFY(p->statesCount() >= 1);
        intf->switchEditor(QEditorStates);
        // The outlines of all state files and of the commands are rebuilt first, since the log
        // takes its StateDefs from them.
        for (int i = 0; i < p->statesCount(); ++i)
            p->states(i)->updateHierarchy();
        p->commands()->updateHierarchy();
        answerVarDlg([](VarDlg*) {});
        QTextEditor* editor
            = qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText))->editor;
        const QString before = editor->document()->toPlainText();
        intf->actionManager()->fromName(QStringLiteral("st_var_log"))->trigger();
        const QString text = editor->document()->toPlainText();
        QVERIFY(text.endsWith(before));
        // The old text follows the log unchanged, so cutting its length off the end leaves exactly
        // what was inserted.
        const QString log = text.left(text.size() - before.size());
        QVERIFY(log.startsWith(QString::fromLatin1(integerHeader)));
        // var(1) is set by the commands' [Statedef -1], var(2) by the throw.
        QCOMPARE(log,
            QString::fromLatin1(integerHeader) + "; var(1):= -1\n; var(2):= 810\n\n"
                + QString::fromLatin1(floatHeader) + "\n");
        editor->undo();
        QCOMPARE(editor->document()->toPlainText(), before);
    }

private:
    // The factories as they were before init() put in the fakes. They are kept for the length of
    // one test.
    QShellFactories saved;
};

// Provides main() with a QApplication, which the widgets need. The .moc include below is required
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestStatesEditor)
#include "tst_stateseditor.moc"
