// The snippet editor: the exact bytes of a written snippet, reading one back,
// the field list, and what Save does with a file it did not read.

#include "dialogrecorder.h"
#include "managers/snipman.h"
#include "promptrecorder.h"
#include "texteditors/snipdlg.h"
#include "texteditors/txteditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// TQ_SOURCE_DIR is a string literal set by the build, joined to the rest at compile time.
const QString goldenPath = QStringLiteral(TQ_SOURCE_DIR "/tests/texteditors/snippets/items.xml");

// A file that can't be opened gives the same empty result as an empty file, so the golden test
// checks for content before comparing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY here marks the test as failed but returns only from this helper; the calling
// test runs on. The bytes reach the disk when f is destroyed on return.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The golden snippet built through the editor's own controls.
void buildGolden(SnipDlg& dlg)
{
    // Type index 1 gives an int field and 3 a list field, whose values and titles are typed one
    // per line.
    SnipFieldDlg number;
    number.name->setText(QStringLiteral("v"));
    number.title->setText(QStringLiteral("Value"));
    number.type->setCurrentIndex(1);
    dlg.fields()->add(number.getField());
    SnipFieldDlg items;
    items.name->setText(QStringLiteral("n"));
    items.title->setText(QStringLiteral("Pick \"one\""));
    items.type->setCurrentIndex(3);
    items.values->setPlainText(QStringLiteral("1\n2\n"));
    items.titles->setPlainText(QStringLiteral("a\nb\n"));
    dlg.fields()->add(items.getField());
    // The text mixes an empty line, an indented line and a line of spaces, because writing and
    // reading treat them differently. The empty line is dropped on writing, while the line of
    // spaces is written and comes back as an empty line.
    dlg.snipEdit->setPlainText(QStringLiteral("[State ]\ntype = VarSet\n\n"
                                              "trigger1 = var(0) < @v && 1\n  value = @n\n   \n"));
}

// Reads what the list shows, in row order, through the model's display role.
QStringList titles(const SnipDlg& dlg)
{
    QStringList list;
    for (int i = 0; i < dlg.fields()->rowCount(); ++i)
        list << dlg.fields()->index(i).data().toString();
    return list;
}

// ClearAndSelect drops an earlier selection, so exactly this row is selected afterwards.
void selectRow(SnipDlg& dlg, int row)
{
    dlg.snipFields->selectionModel()->select(
        dlg.fields()->index(row), QItemSelectionModel::ClearAndSelect);
}

} // namespace

// The tests work the dialogs through their real controls. DialogRecorder supplies the answers to
// file dialogs and PromptRecorder counts message boxes, so both must exist before the click or the
// constructor that may raise one.
class TestSnippets : public QObject
{
    Q_OBJECT

private slots:
    void writesTheGoldenBytesAndReadsThemBack();
    void expansionFillsTheFields();
    void emptySnippetLayout();
    void fieldListOrder_data();
    void fieldListOrder();
    void moveNotificationNamesTheRowAfterWhenMovingDown();
    void insertSelectedPutsThePlaceholder();
    void textNamingAFileStaysText();
    void unreadableFileIsNotSavedOver_data();
    void unreadableFileIsNotSavedOver();
    void failedSaveWarnsAndKeepsTheFile();
    void itemsInputsShowOnlyForItems();
    void translationSourceAndPreview();
    void shippedSnippetsReadAndWriteAgain();
};

void TestSnippets::writesTheGoldenBytesAndReadsThemBack()
{
    const QByteArray golden = readAll(goldenPath);
    QVERIFY(!golden.isEmpty());
    SnipDlg dlg(nullptr, QString(), SnipDlg::FromText);
    buildGolden(dlg);
    // Compared as bytes, so line endings and indentation count too.
    QCOMPARE(dlg.toString().toUtf8(), golden);

    // Save of an editor opened on text asks for the name, with the filter's
    // extension, and does not remember it.
    QTemporaryDir dir;
    DialogRecorder dialogs;
    dialogs.answerFile(
        dir.filePath(QStringLiteral("mine")), QStringLiteral("Extensible Markup Language (*.xml)"));
    dlg.saveBut->click();
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().caption, QStringLiteral("Save code snippet"));
    QCOMPARE(dialogs.last().filter, QStringLiteral("Extensible Markup Language (*.xml)"));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("mine.xml"))), golden);
    QVERIFY(dlg.path().isEmpty());

    // Read back: fields as written, code trimmed line by line.
    SnipDlg back(nullptr, dir.filePath(QStringLiteral("mine.xml")), SnipDlg::OpenFile);
    QCOMPARE(back.path(), dir.filePath(QStringLiteral("mine.xml")));
    QCOMPARE(back.snippetName(), QStringLiteral("mine"));
    QCOMPARE(
        titles(back), QStringList({ QStringLiteral("Value"), QStringLiteral("Pick \"one\"") }));
    QCOMPARE(back.fields()->at(0)->type(), QStringLiteral("int"));
    auto* combo = dynamic_cast<QComboSnipField*>(back.fields()->at(1));
    QVERIFY(combo);
    // Each line break typed in the field dialog became a comma, the last one included: "1\n2\n" is
    // stored as "1,2,".
    QCOMPARE(combo->values, QStringLiteral("1,2,"));
    QCOMPARE(combo->titles, QStringLiteral("a,b,"));
    QCOMPARE(back.snipEdit->toPlainText(),
        QStringLiteral("[State ]\ntype = VarSet\ntrigger1 = var(0) < @v && 1\nvalue = @n\n\n"));
    // Saved again over its own file without asking: the blank line is not
    // written, the indentation is gone.
    back.saveBut->click();
    // Still the one dialog from the first save: an editor that has a path saves without asking.
    QCOMPARE(dialogs.count(), 1);
    QByteArray again = golden;
    // The second save differs from the golden bytes in two places: "value" loses its two spaces,
    // and the line of three spaces, now empty, is left out.
    again.replace("\t\t  value", "\t\tvalue").replace("\t\t   \r\n", "");
    QCOMPARE(readAll(dir.filePath(QStringLiteral("mine.xml"))), again);
}

void TestSnippets::expansionFillsTheFields()
{
    QTemporaryDir dir;
    QSnippetManager manager(nullptr, dir.path());
    // snippet() blocks in a modal dialog, so the answer is queued first and runs inside that
    // dialog's event loop. The input widgets are found by field name, "v" and "n".
    QTimer::singleShot(0, this, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QSpinBox*>(QStringLiteral("v"))->setValue(7);
        auto* items = dialog->findChild<QComboBox*>(QStringLiteral("n"));
        // The trailing comma gives an empty third entry on both lists.
        QCOMPARE(items->count(), 3);
        items->setCurrentIndex(1);
        dialog->accept();
    });
    const QString code
        = manager.snippet(QString::fromUtf8(readAll(goldenPath)), QStringLiteral("items"));
    // @v becomes the 7 that was set. @n becomes "2", the value at index 1, not the title "b" shown
    // for it.
    QCOMPARE(code,
        QStringLiteral("[State ]\ntype = VarSet\ntrigger1 = var(0) < 7 && 1\n"
                       "value = 2\n\n"));
}

void TestSnippets::emptySnippetLayout()
{
    SnipDlg dlg(nullptr, QString(), SnipDlg::FromText);
    // The XML declaration ends in a bare LF, all later lines in CRLF.
    QCOMPARE(dlg.toString(),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<snippet>\r\n\r\n\r\n\t<code>\r\n\t</code>\r\n"
                       "\r\n</snippet>"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("empty.xml"));
    writeAll(file, dlg.toString().toUtf8());
    SnipDlg back(nullptr, file, SnipDlg::OpenFile);
    QCOMPARE(back.snipEdit->toPlainText(), QString());
    QCOMPARE(back.fields()->rowCount(), 0);
}

// The action is also the object name of the button to click. Row -1 means nothing is selected.
// With the list a, b, c, "up" on row 1 puts b before a, giving "bac".
void TestSnippets::fieldListOrder_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("order");
    QTest::newRow("up") << "up" << 1 << "bac";
    QTest::newRow("up at top") << "up" << 0 << "abc";
    QTest::newRow("down") << "down" << 1 << "acb";
    QTest::newRow("down at bottom") << "down" << 2 << "abc";
    QTest::newRow("remove") << "del" << 1 << "ac";
    QTest::newRow("nothing selected") << "del" << -1 << "abc";
}

void TestSnippets::fieldListOrder()
{
    QFETCH(QString, action);
    QFETCH(int, row);
    QFETCH(QString, order);
    SnipDlg dlg(nullptr, QString(), SnipDlg::FromText);
    for (const char* t : { "a", "b", "c" }) {
        auto* f = new QRegularSnipField(QStringLiteral("string"));
        f->title = QLatin1String(t);
        dlg.fields()->add(f);
    }
    if (row >= 0)
        selectRow(dlg, row);
    dlg.findChild<QPushButton*>(action)->click();
    QCOMPARE(titles(dlg).join(QString()), order);
}

void TestSnippets::moveNotificationNamesTheRowAfterWhenMovingDown()
{
    QSnipFieldsModel model;
    for (int i = 0; i < 3; ++i)
        model.add(new QRegularSnipField(QStringLiteral("int")));
    QSignalSpy moved(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    // Qt names the destination of a move as the row to insert before, counted before the row is
    // taken out. Moving row 0 to 1 must therefore announce 2, while moving row 2 up to 1 announces
    // 1. A wrong number here would make attached views lose track of their rows.
    model.move(0, 1);
    model.move(2, 1);
    // Neither row exists, so the model must ignore both calls: no third move is announced and
    // three rows remain.
    model.move(0, 5);
    model.remove(7);
    QCOMPARE(moved.size(), 2);
    QCOMPARE(moved.at(0).at(4).toInt(), 2);
    QCOMPARE(moved.at(1).at(4).toInt(), 1);
    QCOMPARE(model.rowCount(), 3);
    QVERIFY(!model.at(3));
}

void TestSnippets::insertSelectedPutsThePlaceholder()
{
    SnipDlg dlg(nullptr, QStringLiteral("value = X"), SnipDlg::FromText);
    auto* f = new QRegularSnipField(QStringLiteral("int"));
    f->name = QStringLiteral("amount");
    dlg.fields()->add(f);
    QTextCursor c = dlg.snipEdit->textCursor();
    // Positions 8 to 9 cover the "X". The cursor is a copy and takes effect only through
    // setTextCursor().
    c.setPosition(8);
    c.setPosition(9, QTextCursor::KeepAnchor);
    dlg.snipEdit->setTextCursor(c);
    // With no field selected the button leaves the text alone, even though text is marked.
    dlg.insertBut->click();
    QCOMPARE(dlg.snipEdit->toPlainText(), QStringLiteral("value = X"));
    selectRow(dlg, 0);
    dlg.insertBut->click();
    QCOMPARE(dlg.snipEdit->toPlainText(), QStringLiteral("value = @amount"));
}

void TestSnippets::textNamingAFileStaysText()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("existing.xml"));
    const QByteArray original = readAll(goldenPath);
    writeAll(file, original);

    // FromText takes the string as snippet code even when it is the path of an existing file. The
    // editor then has no path of its own, so Save asks and that file stays as it was.
    SnipDlg dlg(nullptr, file, SnipDlg::FromText);
    QCOMPARE(dlg.snipEdit->toPlainText(), file);
    QCOMPARE(dlg.fields()->rowCount(), 0);
    DialogRecorder dialogs;
    dialogs.answerFile(dir.filePath(QStringLiteral("other.xml")));
    dlg.saveBut->click();
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(readAll(file), original);
    QVERIFY(readAll(dir.filePath(QStringLiteral("other.xml"))).contains(file.toUtf8()));
}

// The second column is the number of message boxes expected on opening. Only the snippet that
// breaks off inside its code raises one; a foreign root element and plain text are turned down
// silently.
void TestSnippets::unreadableFileIsNotSavedOver_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("boxes");
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><other/>") << 0;
    QTest::newRow("broken") << QByteArray("<snippet><field name=\"a\" title=\"A\"/><code>x") << 1;
    QTest::newRow("not xml") << QByteArray("[Statedef 200]\ntype = S\n") << 0;
}

void TestSnippets::unreadableFileIsNotSavedOver()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, boxes);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odd.xml"));
    writeAll(file, bytes);
    PromptRecorder prompts;
    SnipDlg dlg(nullptr, file, SnipDlg::OpenFile);
    QCOMPARE(prompts.count(), boxes);
    // The empty path makes Save ask for a name instead of writing over the file. Cancelling must
    // then leave its bytes unchanged.
    QVERIFY(dlg.path().isEmpty());
    DialogRecorder dialogs;
    dialogs.answerCancel();
    dlg.saveBut->click();
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(readAll(file), bytes);
}

void TestSnippets::failedSaveWarnsAndKeepsTheFile()
{
    QTemporaryDir dir;
    SnipDlg dlg(nullptr, QStringLiteral("x"), SnipDlg::FromText);
    DialogRecorder dialogs;
    // The folder "missing" is never created, so the file can't be opened for writing.
    dialogs.answerFile(dir.filePath(QStringLiteral("missing/new.xml")));
    PromptRecorder prompts;
    dlg.saveBut->click();
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Warning);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing/new.xml"))));
}

void TestSnippets::itemsInputsShowOnlyForItems()
{
    SnipFieldDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Add field"));
    // The dialog is never shown, so isVisible() would be false for every input; isHidden() tells
    // whether the input itself was hidden.
    QVERIFY(dlg.values->isHidden());
    dlg.type->setCurrentIndex(3);
    QVERIFY(!dlg.values->isHidden() && !dlg.titles->isHidden());
    dlg.type->setCurrentIndex(2);
    QVERIFY(dlg.titlesLb->isHidden());
    // getField() hands its result to the caller, who has to delete it or pass it on.
    std::unique_ptr<QSnipField> f(dlg.getField());
    QCOMPARE(f->type(), QStringLiteral("float"));
    QCOMPARE(f->attr(), QString());
}

void TestSnippets::translationSourceAndPreview()
{
    QTemporaryDir dir;
    QSnippetManager manager(nullptr, dir.path());
    // The global manager is set for the dialog's translation and preview buttons, and reset at the
    // end because this one lives on the stack.
    snipMan = &manager;
    SnipDlg dlg(nullptr, goldenPath, SnipDlg::OpenFile);
    DialogRecorder dialogs;
    dialogs.answerFile(
        dir.filePath(QStringLiteral("items")), QStringLiteral("Qt translation sources (*.ts)"));
    dlg.saveTSBut->click();
    QCOMPARE(dialogs.last().caption, QStringLiteral("Save for translation"));
    QCOMPARE(dialogs.last().filter, QStringLiteral("Qt translation sources (*.ts)"));
    const QString ts = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("items.ts"))));
    QCOMPARE(ts, manager.genTS(dlg.toString(), QStringLiteral("items")));
    // Either form is accepted, since a quote in XML text may be written escaped or plain.
    QVERIFY(ts.contains(QStringLiteral("<source>Pick &quot;one&quot;</source>"))
        || ts.contains(QStringLiteral("<source>Pick \"one\"</source>")));

    // Preview runs the field dialog titled with the snippet's name and keeps
    // nothing.
    QString title;
    // Queued before the click, which blocks until the preview closes; title is therefore still
    // alive when the lambda writes to it.
    QTimer::singleShot(0, this, [&title] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        title = dialog->windowTitle();
        dialog->reject();
    });
    const QString before = dlg.toString();
    dlg.previewBut->click();
    QCOMPARE(title, QStringLiteral("items"));
    QCOMPARE(dlg.toString(), before);
    snipMan = nullptr;
}

void TestSnippets::shippedSnippetsReadAndWriteAgain()
{
    const QDir shipped(QStringLiteral(TQ_SOURCE_DIR "/data/snippets"));
    const QStringList files = shipped.entryList({ QStringLiteral("*.xml") }, QDir::Files);
    QVERIFY(!files.isEmpty());
    QTemporaryDir dir;
    for (const QString& name : files) {
        // A new recorder for each file starts the count at zero.
        PromptRecorder prompts;
        SnipDlg dlg(nullptr, shipped.filePath(name), SnipDlg::OpenFile);
        QCOMPARE(prompts.count(), 0);
        // A kept path shows that the file was read as a snippet; a rejected file leaves it empty.
        QCOMPARE(dlg.path(), shipped.filePath(name));
        QVERIFY2(!dlg.snipEdit->toPlainText().isEmpty(), qPrintable(name));
        const QString copy = dir.filePath(name);
        writeAll(copy, dlg.toString().toUtf8());
        SnipDlg back(nullptr, copy, SnipDlg::OpenFile);
        // The copy is compared with the editor's own output and not with the shipped bytes,
        // because reading trims the code lines. What has to hold is that a further read and write
        // changes nothing.
        QCOMPARE(back.toString(), dlg.toString());
        QCOMPARE(back.fields()->rowCount(), dlg.fields()->rowCount());
    }
}

QTEST_MAIN(TestSnippets)
#include "tst_snippets.moc"
