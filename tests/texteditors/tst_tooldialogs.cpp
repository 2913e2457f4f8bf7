/*
 * Tests the tool windows of the editor: the list of issues, the clipboard window and the
 * controller that holds them. The windows are driven from outside, through child widgets found by
 * object name, and judged by their signals and models. For the clipboard window a recorder answers
 * the naming prompts and a fake editor serves its requests, both sides meeting on the system
 * clipboard. The last test changes the global configuration and factory table, which it puts back
 * in a fixed order.
 */
#include "app/intf.h"
#include "app/shellfactories.h"
#include "foundation/configman.h"
#include "texteditors/calculator.h"
#include "texteditors/clipdlg.h"
#include "texteditors/errordlg.h"

#include "dialogrecorder.h"
#include "foundation/msgs.h"
#include "managers/clipman.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QImage>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

// QSignalSpy keeps signal arguments as QVariant, which can hold these enums only as declared
// metatypes.
Q_DECLARE_METATYPE(QProjectFileType)
Q_DECLARE_METATYPE(QClipboardAction)

namespace {

// Stands for the current editor: answers the clipboard window's requests on
// the system clipboard, as an editor with `selection` selected would.
struct FakeEditor {
    // When empty, and with no picture set, a cut or copy leaves the clipboard untouched.
    QString selection;
    // A selected picture goes before any text.
    QImage picture;
    // What each paste would have inserted, in order; a picture is noted as "<image>".
    QStringList pasted;

    // Cut and copy are served alike: the selection itself is not removed.
    void act(QClipboardAction action)
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (action == QClipboardPaste) {
            const QMimeData* data = clipboard->mimeData();
            pasted << (data && data->hasImage() ? QStringLiteral("<image>") : clipboard->text());
        } else if (!picture.isNull()) {
            clipboard->setImage(picture);
        } else if (!selection.isEmpty()) {
            clipboard->setText(selection);
        }
    }
};

// A clipboard window over a fake editor, with every request it made.
struct Clip {
    // The tests unpack this struct with a structured binding, which goes by order of declaration,
    // so a member moved or added here must be matched there.
    DialogRecorder dialogs;
    ClipDlg dlg;
    FakeEditor editor;
    QList<QClipboardAction> asked;
    Clip()
    {
        // The connection is direct, so the editor has acted on the clipboard by the time the
        // window's emit returns. The lambda holds this object's address, so a Clip must stay where
        // it was built.
        QObject::connect(&dlg, &ClipDlg::execAction, &dlg, [this](QClipboardAction a) {
            asked << a;
            editor.act(a);
        });
    }
};

// Returns null if the window has no button of that object name, so renaming a widget breaks the
// tests here.
QAbstractButton* button(QDialog& dlg, const char* name)
{
    return dlg.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// Makes the given rows the whole selection: the old one is cleared first, since Select only adds.
void select(ClipDlg& dlg, const QList<int>& rows)
{
    auto* view = dlg.findChild<QListView*>(QStringLiteral("list"));
    view->selectionModel()->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
}

QStringList titles(const ClipDlg& dlg)
{
    QStringList out;
    const QClipboardManager* m = dlg.entries();
    for (int row = 0; row < m->rowCount(); ++row)
        out << m->data(m->index(row, 0)).toString();
    return out;
}

} // namespace

class TestToolDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qRegisterMetaType<QProjectFileType>();
        qRegisterMetaType<QClipboardAction>();
    }
    void issuesFollowTheList();
    void doubleClickNamesThePlace_data();
    void doubleClickNamesThePlace();
    void cutAndCopyNameTheirEntries();
    void nothingTakenAsksNothing();
    void pasteAndRemoveTakeTheFirstSelected();
    void imagesComeBack();
    void controllerHoldsTheRealWindows();
};

// The window shows a list it does not own, so it must outlive that list and accept none at all.
void TestToolDialogs::issuesFollowTheList()
{
    ErrorDlg dlg;
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.minimumSize(), QSize(400, 300));
    auto* view = dlg.findChild<QListView*>(QStringLiteral("listView"));
    QCOMPARE(view->model(), nullptr);
    QSignalSpy spy(&dlg, &ErrorDlg::navigateTo);
    {
        // Declared before the messages that refer to it, so it is destroyed after them.
        QMessageList list;
        QMessages cmd(QProjectFileCmd, &list);
        cmd.add(QMsgError, QStringLiteral("bad"), 2, 5);
        dlg.setMessages(&list);
        QCOMPARE(view->model()->rowCount(), 1);
    }
    // The project went, and its list with it: nothing to show or to reach.
    QCOMPARE(view->model() ? view->model()->rowCount() : 0, 0);
    // An invalid index names no message and must not send anybody anywhere.
    dlg.dblClick(QModelIndex());
    QCOMPARE(spy.count(), 0);
    dlg.setMessages(nullptr);
    QCOMPARE(view->model(), nullptr);
}

// The row counts messages over all files in the order they were added; the other columns are the
// arguments expected of navigateTo.
void TestToolDialogs::doubleClickNamesThePlace_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("line");
    QTest::newRow("command file") << 0 << int(QProjectFileCmd) << 0 << 7 << 5;
    // The row is 2 but the file's number is 3, so a window that confused the two would fail.
    QTest::newRow("second state file") << 2 << int(QProjectFileSt) << 3 << 1 << 40;
}

void TestToolDialogs::doubleClickNamesThePlace()
{
    QFETCH(int, row);
    QFETCH(int, file);
    QFETCH(int, number);
    QFETCH(int, index);
    QFETCH(int, line);
    QMessageList list;
    QMessages cmd(QProjectFileCmd, &list);
    QMessages st0(QProjectFileSt, &list);
    QMessages st3(QProjectFileSt, &list);
    st0.setNumber(0);
    st3.setNumber(3);
    // The last two arguments are the index and the line, which come back as the third and fourth
    // arguments of the signal.
    cmd.add(QMsgError, QStringLiteral("unknown trigger"), 7, 5);
    st0.add(QMsgWarning, QStringLiteral("unused"), 0, 2);
    st3.add(QMsgError, QStringLiteral("missing type"), 1, 40);
    list.update();

    ErrorDlg dlg;
    dlg.setMessages(&list);
    QSignalSpy spy(&dlg, &ErrorDlg::navigateTo);
    auto* view = dlg.findChild<QListView*>(QStringLiteral("listView"));
    QCOMPARE(view->model()->rowCount(), 3);
    // Emitted on the view rather than calling the window's slot, so the connection between them is
    // tested too.
    emit view->doubleClicked(view->model()->index(row, 0));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(int(spy.at(0).at(0).value<QProjectFileType>()), file);
    QCOMPARE(spy.at(0).at(1).toInt(), number);
    QCOMPARE(spy.at(0).at(2).toInt(), index);
    QCOMPARE(spy.at(0).at(3).toInt(), line);
}

void TestToolDialogs::cutAndCopyNameTheirEntries()
{
    Clip clip;
    auto& [dialogs, dlg, editor, asked] = clip;

    editor.selection = QStringLiteral("[State 0]");
    // The answer is prepared before the click, because the prompt comes up while the click is
    // being handled.
    dialogs.answerText(QStringLiteral("first"));
    button(dlg, "bCut")->click();
    editor.selection = QStringLiteral("type = Null");
    dialogs.answerText(QStringLiteral("second"));
    button(dlg, "bCopy")->click();
    QCOMPARE(asked, QList<QClipboardAction>({ QClipboardCut, QClipboardCopy }));
    QCOMPARE(titles(dlg), QStringList({ "first", "second" }));
    QCOMPARE(dialogs.count(), 2);
    for (const QStdDialogs::Request& r : dialogs.requests()) {
        QCOMPARE(r.kind, QStdDialogs::Text);
        // Both prompts carry this caption, the one for the copy included.
        QCOMPARE(r.caption, QStringLiteral("Cut"));
        QCOMPARE(r.label, QStringLiteral("Item name:"));
        QCOMPARE(r.text, QString());
    }

    // Cancelled or empty: no entry, the editor's copy stays on the clipboard.
    dialogs.answerCancel();
    button(dlg, "bCopy")->click();
    dialogs.answerText(QString());
    button(dlg, "bCopy")->click();
    QCOMPARE(titles(dlg).size(), 2);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("type = Null"));
}

// The clipboard is emptied before the request, so an editor that takes
// nothing leaves nothing to name, whatever was there before.
void TestToolDialogs::nothingTakenAsksNothing()
{
    Clip clip;
    auto& [dialogs, dlg, editor, asked] = clip;
    // Old text that the window must not mistake for something the editor has just taken.
    QGuiApplication::clipboard()->setText(QStringLiteral("from before"));
    button(dlg, "bCut")->click();
    QCOMPARE(dialogs.count(), 0);
    QCOMPARE(titles(dlg).size(), 0);
}

void TestToolDialogs::pasteAndRemoveTakeTheFirstSelected()
{
    Clip clip;
    auto& [dialogs, dlg, editor, asked] = clip;
    // Each entry is named after its own text, so titles and pasted texts can be compared with the
    // same words.
    for (const char* text : { "one", "two", "three" }) {
        editor.selection = QString::fromLatin1(text);
        dialogs.answerText(editor.selection);
        button(dlg, "bCopy")->click();
    }
    // Forgets the three copies, so that only requests made from here on are counted.
    asked.clear();

    // Nothing selected: nothing happens.
    button(dlg, "bPaste")->click();
    button(dlg, "bRemove")->click();
    QVERIFY(asked.isEmpty());
    QCOMPARE(titles(dlg).size(), 3);

    select(dlg, { 0 });
    button(dlg, "bPaste")->click();
    // The second paste shows that the first one removed neither the entry nor the selection.
    button(dlg, "bPaste")->click();
    QCOMPARE(asked, QList<QClipboardAction>({ QClipboardPaste, QClipboardPaste }));
    QCOMPARE(editor.pasted, QStringList({ "one", "one" }));

    // Two rows are selected but only the first of them goes: "two" is removed and "three" stays.
    select(dlg, { 1, 2 });
    button(dlg, "bRemove")->click();
    QCOMPARE(titles(dlg), QStringList({ "one", "three" }));
}

void TestToolDialogs::imagesComeBack()
{
    Clip clip;
    auto& [dialogs, dlg, editor, asked] = clip;
    QImage picture(4, 3, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before being compared.
    picture.fill(Qt::red);
    editor.picture = picture;
    dialogs.answerText(QStringLiteral("sprite"));
    button(dlg, "bCopy")->click();
    QCOMPARE(titles(dlg), QStringList({ "sprite" }));
    // Replaces the picture on the clipboard, so the paste can find it there only if the window
    // puts its own copy back.
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    select(dlg, { 0 });
    button(dlg, "bPaste")->click();
    QCOMPARE(editor.pasted, QStringList({ "<image>" }));
    // The clipboard may return another pixel format, and images of different formats do not
    // compare equal.
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32), picture);
}

namespace {
// At file level because a Qt message handler is a plain function and cannot capture a local.
QStringList warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        warnings << text;
}
} // namespace

// The controller holds the real windows through the factory table and
// reaches them by name: every connection and call must find its member.
void TestToolDialogs::controllerHoldsTheRealWindows()
{
    // Created before the controller and deleted after it, as the last step of the test.
    configMan = new QConfigManager;
    QShellFactories& f = shellFactories();
    f = standInFactories();
    f.calculator = [](QWidget* p) -> QWidget* { return new Calculator(p); };
    f.clipboardDialog = [](QWidget* p) -> QWidget* { return new ClipDlg(p); };
    f.errorDialog = [](QWidget* p) -> QWidget* { return new ErrorDlg(p); };
    QTemporaryDir dir;
    // Held by pointer so that it can be destroyed at a chosen moment, after the controller and
    // before the globals are put back.
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new QWidget);
    for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
        window->menuBar()->addMenu(QString::fromLatin1(title));
    auto* dock = new QDockWidget(window.get());
    auto* list = new QListView(dock);
    dock->setWidget(list);

    warnings.clear();
    // Qt reports a connection or call by name that finds no member with a warning at run time, not
    // an error when compiling. The handler is in place just while the controller is built and
    // retranslated.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    auto* controller = new QInterface(window.get(), dock, list, dir.path());
    controller->retranslate();
    // Put back before the checks, so that their own output is not swallowed.
    qInstallMessageHandler(previous);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QVERIFY(qobject_cast<Calculator*>(controller->calculatorWindow()));
    QVERIFY(qobject_cast<ClipDlg*>(controller->clipboardDialog()));
    auto* issues = qobject_cast<ErrorDlg*>(controller->issuesWindow());
    QVERIFY(issues);
    QCOMPARE(controller->calculatorWindow()->windowTitle(), QStringLiteral("Calculator"));

    // A message's place reaches the controller, which asks no editor while
    // none is registered.
    QMessageList messages;
    QMessages cmd(QProjectFileCmd, &messages);
    cmd.add(QMsgError, QStringLiteral("bad"), 0, 5);
    issues->setMessages(&messages);
    QSignalSpy spy(issues, &ErrorDlg::navigateTo);
    // The signal now has the controller's connection behind it as well as the spy, so this also
    // runs the path with no editor registered.
    issues->dblClick(messages.index(0, 0));
    QCOMPARE(spy.count(), 1);

    // The controller goes first, while the window, dock and list it was given still exist; the
    // factory table and the configuration follow.
    delete controller;
    window.reset();
    shellFactories() = QShellFactories();
    delete configMan;
    configMan = nullptr;
}

QTEST_MAIN(TestToolDialogs)
#include "tst_tooldialogs.moc"
