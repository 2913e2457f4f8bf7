// The state-controller templates and the snippet buttons of the text
// workspace in the main window, and the Issues window leading to the commands
// editor.

#include "../mugen/projfixture.h"
#include "app/intf.h"
#include "app/shellfactories.h"
#include "dialogrecorder.h"
#include "foundation/configman.h"
#include "foundation/msgs.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "managers/sctrlman.h"
#include "managers/snipman.h"
#include "mugen/cmd.h"
#include "mugen/proj.h"
#include "promptrecorder.h"
#include "shell/mainwin.h"
#include "text/syncolors.h"
#include "texteditors/errordlg.h"
#include "texteditors/sctrledit.h"
#include "texteditors/snipdlg.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtwork.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QListView>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Answers the next modal dialog of type D; polls until it is up, so it never
// blocks. `seen` counts the dialogs answered.
template<class D> void answerDialog(std::function<void(D*)> fill, int tries = 200)
{
    // The shot fires from inside the dialog's own event loop, so the call has to come before the
    // code that opens the dialog. Each miss passes on one try fewer: the default 200 gives 201
    // shots 10 ms apart, about two seconds, and then the polling ends without failing the test.
    QTimer::singleShot(10, [fill, tries]() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
                // The callback must close the dialog itself, or the code that opened it never
                // returns. The return that follows ends the polling, so one call answers one
                // dialog.
                fill(d);
                return;
            }
        if (tries > 0)
            answerDialog<D>(fill, tries - 1);
    });
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison
// with expected bytes fails there instead of stopping earlier.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed open marks the running test as failed but returns from this helper alone; the
    // caller goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The shipped data in a folder of its own, with three templates, so that
// writing templates and snippets touches no source file.
void copyData(const QString& to)
{
    // The macro has to be a string literal, because the compiler joins it with "/data".
    const QString from = QStringLiteral(TQ_SOURCE_DIR "/data");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Cutting off the length of the source folder leaves the leading slash:
        // ".../data/sctrls/a.sctrl" gives "/sctrls/a.sctrl", which can be appended to the target
        // folder as it is.
        const QString target = to + file.mid(from.size());
        // QFile::copy() makes no folders, so the target's folder has to stand before the copy.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
    // Three known templates replace the copied ones, which fixes the rows the tests click: 0 is
    // alpha, 1 is beta, 2 is gamma. Removing the folder's contents takes the folder as well, so it
    // is made again.
    QDir sctrls(to + QStringLiteral("/sctrls"));
    sctrls.removeRecursively();
    QDir().mkpath(sctrls.path());
    for (const char* name : { "alpha", "beta", "gamma" })
        writeAll(sctrls.filePath(QLatin1String(name) + QStringLiteral(".sctrl")),
            QByteArray("[State ]\ntype = ") + name);
}

// A main window on temporary folders with the fixture character open. The data must be copied and
// the factory set before the window is built, since the window is given the data folder at
// construction. It relies on the configMan that init() makes before each test and outlives no
// test, so cleanup() runs after it is gone.
struct Window {
    Window()
    {
        copyData(data.path());
        // issueLeadsToTheCommandsLine() casts the Issues window to ErrorDlg, so the factory has to
        // make that very class.
        shellFactories().errorDialog = [](QWidget* p) -> QWidget* { return new ErrorDlg(p); };
        window = std::make_unique<MainWindow>(nullptr, data.path(), user.path());
        defPath = projfixture::writeCharacter(files.path() + QStringLiteral("/c"));
        intf->openProject(defPath);
    }
    ~Window()
    {
        // The window goes first, while its folders and the factories still stand; the factories
        // then return to their defaults, so the next test does not inherit this one.
        window.reset();
        shellFactories() = QShellFactories();
    }

    QTextWorkspace* work() const
    {
        return qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText));
    }
    QString sctrls() const { return data.path() + QStringLiteral("/sctrls"); }
    // Reads the names from the model in row order, not from the disk, so a test can check the list
    // and the folder separately.
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < sctrlsMan->rowCount(); ++i)
            names << sctrlsMan->index(i).data().toString();
        return names;
    }
    // The slot is called by name through the meta-object, so it need not be accessible as a
    // member. A wrong name still compiles: it gives a warning at run time and nothing is called.
    void click(int row)
    {
        QMetaObject::invokeMethod(work(), "selectSCtrl", Q_ARG(QModelIndex, sctrlsMan->index(row)));
    }
    void call(const char* slot) { QMetaObject::invokeMethod(work(), slot); }
    void showCommands(const QString& text)
    {
        // The commands editor is made current first, so the text set next is the one the shared
        // editor widget shows.
        intf->switchEditor(QEditorCommands);
        intf->project(-1)->commands()->fromString(text);
    }

    QTemporaryDir data;
    QTemporaryDir user;
    QTemporaryDir files;
    QString defPath;
    std::unique_ptr<MainWindow> window;
};

// A null text keeps what the editor opened with, whereas an empty but non-null string would clear
// it. pushButton_2 is OK, the other button rejects. Call it before the slot that opens the editor.
void acceptTemplate(const QString& text = QString(), bool accept = true)
{
    answerDialog<SCtrlEdit>([text, accept](SCtrlEdit* d) {
        if (!text.isNull())
            d->editor->setPlainText(text);
        accept ? d->pushButton_2->click() : d->pushButton->click();
    });
}

} // namespace

class TestTemplateSnippets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Codecs and colours serve the whole run, while configMan is replaced for each test.
        initCodecs();
        synColors = new QSyntaxColors;
        QMap<QString, QSyntaxColor> colours;
        synColors->fromMap(colours);
    }
    void cleanupTestCase()
    {
        delete synColors;
        synColors = nullptr;
    }
    // A fresh manager per test keeps a setting such as confirm_delete from reaching the next one.
    void init() { configMan = new QConfigManager; }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void newTemplate_data();
    void newTemplate();
    void templateDialogLayout();
    void editWritesInTheLocaleEncoding();
    void deleteAsksOnlyWhenConfigured_data();
    void deleteAsksOnlyWhenConfigured();
    void reReadForgetsTheSelection();
    void doubleClickInsertsAtTheCursor();
    void newSnippetTakesTheSelectionAsText();
    void editSnippetOpensTheChosenFile();
    void issueLeadsToTheCommandsLine();
};

// A new template's file takes the suffix once, whether it was typed or not.
void TestTemplateSnippets::newTemplate_data()
{
    QTest::addColumn<QString>("answer"); // relative to the templates' folder
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("plain name") << "myctrl"
                                << "myctrl.sctrl"
                                << QStringList { "alpha", "beta", "gamma", "myctrl" };
    // "b" is expected between "alpha" and "beta", so the new entry has to be sorted in, not
    // appended.
    QTest::newRow("suffix typed") << "b.sctrl"
                                  << "b.sctrl" << QStringList { "alpha", "b", "beta", "gamma" };
    // The file lands beside the templates' folder; it still gets the suffix, but the list stays at
    // three.
    QTest::newRow("outside the folder")
        << "../elsewhere"
        << "../elsewhere.sctrl" << QStringList { "alpha", "beta", "gamma" };
}

void TestTemplateSnippets::newTemplate()
{
    QFETCH(QString, answer);
    QFETCH(QString, file);
    QFETCH(QStringList, listed);
    Window w;
    DialogRecorder dialogs;
    // Answered as the real dialog answers: with the filter it reports.
    dialogs.answerFile(
        w.sctrls() + QLatin1Char('/') + answer, QStringLiteral("State controller (*.sctrl)"));
    // Queued ahead of the slot, which waits for its editor to close. The null text leaves the
    // editor untouched, so the file must hold the starting text exactly.
    acceptTemplate();
    w.call("sCtrlNew");
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().caption, QStringLiteral("Save"));
    QCOMPARE(dialogs.last().dir, w.sctrls());
    QCOMPARE(dialogs.last().filter, QStringLiteral("State controller (*.sctrl)"));
    const QByteArray bytes = fileBytes(w.sctrls() + QLatin1Char('/') + file);
    QCOMPARE(bytes, QByteArray("[State ]\ntype = "));
    // 8 bytes for "[State ]", 1 for the line feed and 7 for "type = ", so there is neither a
    // carriage return nor a final line end.
    QCOMPARE(bytes.size(), 16);
    QCOMPARE(w.listed(), listed);

    // A rejected editor or a cancelled name writes nothing.
    acceptTemplate(QString(), false);
    w.call("sCtrlNew");
    // Still one file dialog: the name is asked for after the editor is accepted, so a rejected
    // editor never gets that far.
    QCOMPARE(dialogs.count(), 1);
    dialogs.answerCancel();
    acceptTemplate();
    w.call("sCtrlNew");
    QCOMPARE(dialogs.count(), 2);
    // Counts the files on disk: 4 for the two rows saved inside the folder, 3 for the one saved
    // outside.
    QCOMPARE(QDir(w.sctrls()).entryList(QDir::Files).size(), listed.size());
}

void TestTemplateSnippets::templateDialogLayout()
{
    SCtrlEdit dlg(nullptr, QStringLiteral("[State ]\ntype = "));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("State controller"));
    // Equal minimum and maximum sizes make the dialog's size fixed, which the absolute child
    // positions below depend on.
    QCOMPARE(dlg.minimumSize(), QSize(393, 342));
    QCOMPARE(dlg.maximumSize(), QSize(393, 342));
    QCOMPARE(dlg.editor->geometry(), QRect(10, 10, 371, 291));
    QCOMPARE(dlg.pushButton_2->geometry(), QRect(230, 310, 75, 23));
    QCOMPARE(dlg.pushButton->geometry(), QRect(310, 310, 75, 23));
    QCOMPARE(dlg.pushButton_2->text(), QStringLiteral("OK"));
    QCOMPARE(dlg.text(), QStringLiteral("[State ]\ntype = "));
}

void TestTemplateSnippets::editWritesInTheLocaleEncoding()
{
    Window w;
    // Nothing selected: nothing opens.
    w.call("sCtrlEdit");
    // Row 1 is beta. Before this click no answer was queued, so an editor opened by the first call
    // would have blocked the test.
    w.click(1);
    QString shown;
    // The accented letter lies outside ASCII, so its bytes show which encoding was used: two in
    // UTF-8, one in Latin-1.
    const QString text = QStringLiteral("[State 0, caf\u00e9]\ntype = Null");
    answerDialog<SCtrlEdit>([&shown, text](SCtrlEdit* d) {
        shown = d->text();
        d->editor->setPlainText(text);
        d->pushButton_2->click();
    });
    w.call("sCtrlEdit");
    QCOMPARE(shown, QStringLiteral("[State ]\ntype = beta"));
    // The expected bytes come from the same system encoding, so the test holds whatever the locale
    // is.
    QStringEncoder locale(QStringConverter::System);
    QCOMPARE(
        fileBytes(w.sctrls() + QStringLiteral("/beta.sctrl")), QByteArray(locale.encode(text)));
}

void TestTemplateSnippets::deleteAsksOnlyWhenConfigured_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("kept");
    // The queued No must go unused here: with the setting off nothing is asked and the file is
    // deleted.
    QTest::newRow("no confirmation") << false << int(QPrompt::No) << false;
    QTest::newRow("answered no") << true << int(QPrompt::No) << true;
    QTest::newRow("answered yes") << true << int(QPrompt::Yes) << false;
}

void TestTemplateSnippets::deleteAsksOnlyWhenConfigured()
{
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(bool, kept);
    Window w;
    // Set after the window is built, so the setting has to be read when the delete happens.
    configMan->settings[QStringLiteral("confirm_delete")] = confirm;
    PromptRecorder prompts;
    prompts.answer(QPrompt::Button(answer));
    w.click(0);
    w.call("sCtrlDel");
    QCOMPARE(prompts.count(), confirm ? 1 : 0);
    if (confirm) {
        QCOMPARE(prompts.last().title, QStringLiteral("Delete"));
        QCOMPARE(prompts.last().text,
            QStringLiteral("Do you really want to delete the state controller?"));
        QCOMPARE(prompts.last().defaultButton, QPrompt::Yes);
    }
    QCOMPARE(QFile::exists(w.sctrls() + QStringLiteral("/alpha.sctrl")), kept);
    QCOMPARE(w.listed().contains(QStringLiteral("alpha")), kept);
}

void TestTemplateSnippets::reReadForgetsTheSelection()
{
    Window w;
    configMan->settings[QStringLiteral("confirm_delete")] = false;
    PromptRecorder prompts;
    w.click(0);
    // Reading the folder again drops the clicked row, so the delete that follows must leave all
    // three templates.
    sctrlsMan->update();
    w.call("sCtrlDel");
    QCOMPARE(w.listed(), QStringList({ "alpha", "beta", "gamma" }));
    // After a delete the row now holding another template is not taken
    // either: Delete waits for the next click.
    w.click(1);
    // The first delete removes beta and gamma moves up to row 1. The second must not take gamma,
    // though the row number is the same.
    w.call("sCtrlDel");
    w.call("sCtrlDel");
    QCOMPARE(w.listed(), QStringList({ "alpha", "gamma" }));
    QCOMPARE(prompts.count(), 0);
}

void TestTemplateSnippets::doubleClickInsertsAtTheCursor()
{
    Window w;
    w.showCommands(QStringLiteral("; top\n"));
    QTextEditor* editor = w.work()->editor;
    QTextCursor c = editor->textCursor();
    c.movePosition(QTextCursor::End);
    // textCursor() hands out a copy, so the move counts only once it is set back.
    editor->setTextCursor(c);
    emit w.work()->sctrlList->doubleClicked(sctrlsMan->index(2));
    QCOMPARE(editor->toPlainText(), QStringLiteral("; top\n[State ]\ntype = gamma"));
    // The cursor ends behind the inserted text: 6 characters of "; top" with its line feed plus 21
    // of the template make 27.
    QCOMPARE(editor->textCursor().position(), editor->toPlainText().size());
    // An invalid index inserts nothing.
    emit w.work()->sctrlList->doubleClicked(QModelIndex());
    QCOMPARE(editor->toPlainText(), QStringLiteral("; top\n[State ]\ntype = gamma"));
}

void TestTemplateSnippets::newSnippetTakesTheSelectionAsText()
{
    Window w;
    const QString file = w.files.filePath(QStringLiteral("named.xml"));
    const QByteArray original("<?xml version=\"1.0\"?><snippet><code>x</code></snippet>");
    writeAll(file, original);
    // The selected text is the path of a real snippet file. The dialog must take the path itself
    // as the code and not load the file.
    w.showCommands(file);
    QTextEditor* editor = w.work()->editor;
    editor->selectAll();

    DialogRecorder dialogs;
    dialogs.answerFile(w.files.filePath(QStringLiteral("saved.xml")));
    QString shown;
    answerDialog<SnipDlg>([&shown](SnipDlg* d) {
        shown = d->snipEdit->toPlainText();
        // Save brings up the file dialog that the recorder answers; the reject then closes the
        // snippet dialog, which would otherwise keep the action waiting.
        d->saveBut->click();
        d->reject();
    });
    intf->actionManager()->fromName(QStringLiteral("code_snippet_new"))->trigger();
    QCOMPARE(shown, file);
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().caption, QStringLiteral("Save code snippet"));
    QCOMPARE(fileBytes(file), original);
    QVERIFY(fileBytes(w.files.filePath(QStringLiteral("saved.xml"))).contains(file.toUtf8()));
}

void TestTemplateSnippets::editSnippetOpensTheChosenFile()
{
    Window w;
    QComboBox* combo = w.work()->snippets;
    QVERIFY(combo->count() > 0);
    combo->setCurrentIndex(0);
    QString path;
    // Stays at -1 if no dialog is answered, which the last check catches.
    int fields = -1;
    answerDialog<SnipDlg>([&path, &fields](SnipDlg* d) {
        path = d->path();
        fields = d->fields()->rowCount();
        d->reject();
    });
    intf->actionManager()->fromName(QStringLiteral("code_snippet_edit"))->trigger();
    // Row 0 of the box and entry 0 of the manager must be the same snippet; the path also has to
    // lie in the copied data folder.
    QCOMPARE(path, snipMan->path() + QLatin1Char('/') + (*snipMan)[0] + QStringLiteral(".xml"));
    QVERIFY(path.startsWith(w.data.path()));
    QVERIFY(fields >= 0);
}

void TestTemplateSnippets::issueLeadsToTheCommandsLine()
{
    Window w;
    w.showCommands(QString::fromLatin1(projfixture::cmdText()).remove(QLatin1Char('\r')));
    // Leaves the commands editor, so the double click has to bring it back.
    intf->switchEditor(QEditorDefinitions);
    auto* issues = qobject_cast<ErrorDlg*>(intf->issuesWindow());
    QVERIFY(issues);
    QProject* project = intf->project(-1);
    QMessages* cmd = project->commands()->messages();
    // The column comes before the line, and both count from 0: the cursor is expected in block 4
    // at position 2.
    cmd->add(QMsgError, QStringLiteral("bad trigger"), 2, 4);
    project->messages()->update();
    auto* list = issues->findChild<QListView*>();
    QVERIFY(list && list->model());
    int row = -1;
    // The row is looked up by its text, since the list may hold other issues before it.
    for (int i = 0; i < list->model()->rowCount(); ++i)
        if (list->model()->index(i, 0).data().toString().contains(QStringLiteral("bad trigger")))
            row = i;
    QVERIFY(row >= 0);
    emit list->doubleClicked(list->model()->index(row, 0));
    QCOMPARE(intf->currentEditor(), QEditorCommands);
    const QTextCursor c = w.work()->editor->textCursor();
    QCOMPARE(c.blockNumber(), 4);
    QCOMPARE(c.positionInBlock(), 2);
}

QTEST_MAIN(TestTemplateSnippets)
#include "tst_templatesnippets.moc"
