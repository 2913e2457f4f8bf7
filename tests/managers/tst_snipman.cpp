/*
 * Checks how snippet documents are listed, read and turned into code. An expansion takes the
 * fields of the XML, shows a dialog if there are any, and puts the answers in place of the @name
 * marks in the code. That dialog is modal and blocks the test, so a DialogFiller is created
 * beforehand and answers from inside its event loop. Further tests cover the translation source
 * made from a document, the shipped snippets, and translated titles.
 */
#include "filebytes.h"
#include "managers/snipman.h"
#include "promptrecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#ifndef TQ_TEST_QM_DIR
// Lets the file compile when the build passes no folder for the translations; the one test that
// uses it skips itself when nothing can be loaded.
#define TQ_TEST_QM_DIR ""
#endif

// Answers the field dialog of an expansion: fills the fields by name, notes
// where the grid put them, then accepts or cancels.
class DialogFiller : public QObject
{
public:
    // Must be created before the call that opens the dialog. The timer first fires in the dialog's
    // own event loop; if no dialog opens, the filler is destroyed and its timer with it. It fires
    // once, so every expansion needs a new filler.
    explicit DialogFiller(const QVariantMap& values, bool accept = true)
        : values(values), accept(accept)
    {
        QTimer::singleShot(0, this, [this] { fill(); });
    }

    bool shown = false;
    QString title;
    QMap<QString, QPoint> cells;   // field name -> (column, row) of its widget
    QMap<QString, QString> labels; // field name -> text of the label above it

private:
    void fill()
    {
        // With no dialog open, shown stays false, which is what the tests without fields expect.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        title = dialog->windowTitle();
        auto* grid = dialog->findChild<QGridLayout*>();
        for (int i = 0; grid && i < grid->count(); ++i) {
            QWidget* w = grid->itemAt(i)->widget();
            // Labels and items that are not widgets, such as spacers, are not fields.
            if (!w || qobject_cast<QLabel*>(w))
                continue;
            int row, column, rs, cs;
            grid->getItemPosition(i, &row, &column, &rs, &cs);
            // QPoint takes x first, so the column comes before the row, the reverse of
            // getItemPosition().
            cells.insert(w->objectName(), QPoint(column, row));
            // A field's label sits in the same column one row up: for a field in row 3 it is read
            // from row 2.
            if (auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row - 1, column)->widget()))
                labels.insert(w->objectName(), label->text());
        }
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // An empty name would match any child: the one unnamed field is a
            // spin box in these tests.
            QWidget* w = it.key().isEmpty() ? dialog->findChild<QSpinBox*>()
                                            : dialog->findChild<QWidget*>(it.key());
            // A name without a widget leaves w null; every cast then fails and the value is passed
            // over.
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setText(it.value().toString());
            else if (auto* spin = qobject_cast<QSpinBox*>(w))
                spin->setValue(it.value().toInt());
            else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
                dspin->setValue(it.value().toDouble());
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                combo->setCurrentIndex(it.value().toInt());
        }
        // Either call ends the dialog's event loop and lets the blocked snippet() call return.
        accept ? dialog->accept() : dialog->reject();
    }

    QVariantMap values;
    // False cancels the dialog after filling it.
    bool accept;
};

class TestSnipMan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { delete dir; }

    void expands_data();
    void expands();
    void fieldsGoToTheirColumns();
    void itemsAndRanges();
    void brokenDocumentKeepsWhatWasRead();

    void listsAndReadsFiles();
    void genTSWritesTheTexts();
    void genTSOfAForeignDocument();
    void theShippedSnippetsExpand();
    void textsAreTranslatedPerSnippet();

private:
    void write(const QString& name, const QByteArray& bytes);
    // A new folder for each test, made by init() and deleted by cleanup().
    QTemporaryDir* dir = nullptr;
};

void TestSnipMan::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
}

void TestSnipMan::write(const QString& name, const QByteArray& bytes)
{
    QVERIFY(writeFile(dir->filePath(name), bytes));
}

// Each row is one run of expands(). The columns are fetched there by name and type, so both places
// must change together. The dialog column tells whether the form has to appear at all.
void TestSnipMan::expands_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("expected");

    // The indentation and the line breaks next to the tags go, and the result ends in a single
    // line feed.
    QTest::newRow("code only, no dialog")
        << "<snippet><code>\n    [State 200]\n    type = ChangeState\n</code></snippet>"
        << QVariantMap() << false << "[State 200]\ntype = ChangeState\n";
    // A carriage return written as a character reference reaches the program as such, whereas a
    // literal one is turned into a line feed by the XML parser. The blank line between a and b is
    // kept.
    QTest::newRow("carriage returns are trimmed")
        << "<snippet><code>&#13;\n  a&#13;\n\n  b &#13;\n</code></snippet>" << QVariantMap()
        << false << "a\n\nb\n";
    QTest::newRow("CR LF line ends")
        << "<snippet><code>\r\n    [State 200]\r\n    type = ChangeState\r\n</code></snippet>"
        << QVariantMap() << false << "[State 200]\ntype = ChangeState\n";
    // The second code element is found although it sits inside an unknown element, and each one
    // ends its own line.
    QTest::newRow("several code elements")
        << "<snippet><code>x</code><more><code>\ny\n</code></more></snippet>" << QVariantMap()
        << false << "x\ny\n";
    // Fields are replaced in document order: @a turns "@ab @a" into "1b 1", after which @ab no
    // longer occurs and the 2 is not used.
    QTest::newRow("a shorter name replaces first")
        << "<snippet><field name=\"a\" type=\"int\"/><field name=\"ab\" type=\"int\"/>"
           "<code>@ab @a</code></snippet>"
        << QVariantMap{{"a", 1}, {"ab", 2}} << true << "1b 1\n";
    // General format drops trailing zeros, so 2.0 becomes 2.
    QTest::newRow("float in general format")
        << "<snippet><field name=\"x\" type=\"float\"/><field name=\"y\" type=\"float\"/>"
           "<code>@x,@y</code></snippet>"
        << QVariantMap{{"x", 2.5}, {"y", 2.0}} << true << "2.5,2\n";
    QTest::newRow("string field, type left out")
        << "<snippet><field name=\"s\"/><code>value = @s</code></snippet>"
        << QVariantMap{{"s", "var(1)"}} << true << "value = var(1)\n";
    // Each replacement runs over the result of the one before: @a becomes @b, which then becomes
    // x.
    QTest::newRow("value holding a later placeholder")
        << "<snippet><field name=\"a\"/><field name=\"b\"/><code>@a</code></snippet>"
        << QVariantMap{{"a", "@b"}, {"b", "x"}} << true << "x\n";
    // With an empty name the mark is the bare @, so "@x" becomes "7x".
    QTest::newRow("field without a name replaces every @")
        << "<snippet><field type=\"int\"/><code>@ and @x</code></snippet>"
        << QVariantMap{{"", 7}} << true << "7 and 7x\n";
    // The ignored field was the only one, so no dialog opens and its mark stays in the code.
    QTest::newRow("unknown type is ignored")
        << "<snippet><field name=\"c\" type=\"colour\"/><code>@c</code></snippet>"
        << QVariantMap() << false << "@c\n";
    // Three values against two titles cannot be paired, so the whole field is dropped.
    QTest::newRow("items lists of different lengths are ignored")
        << "<snippet><field name=\"i\" type=\"items\" value=\"1,2,3\" value_title=\"One,Two\"/>"
           "<code>@i</code></snippet>"
        << QVariantMap() << false << "@i\n";
    // The filler sets the index of the combo box: index 1 shows Two and yields the value 2.
    QTest::newRow("items give the value, not the title")
        << "<snippet><field name=\"i\" type=\"items\" value=\"1,2,3\" value_title=\"One,Two,Three\"/>"
           "<code>@i</code></snippet>"
        << QVariantMap{{"i", 1}} << true << "2\n";
    // Well-formed XML with another root gives an empty result, and expands() also checks that no
    // message was raised.
    QTest::newRow("foreign root") << "<snip><code>x</code></snip>" << QVariantMap() << false
                                  << "";
}

void TestSnipMan::expands()
{
    QFETCH(QString, document);
    QFETCH(QVariantMap, values);
    QFETCH(bool, dialog);
    QFETCH(QString, expected);
    PromptRecorder prompts;
    QSnippetManager snippets(nullptr, dir->path());
    DialogFiller filler(values);
    QCOMPARE(snippets.snippet(document, "Test"), expected);
    QCOMPARE(filler.shown, dialog);
    if (dialog)
        QCOMPARE(filler.title, QString("Test"));
    QCOMPARE(prompts.count(), 0);
}

// Every field takes two rows of its column, the label and below it the widget. Columns fill
// independently, so b is in row 1 although it follows a.
void TestSnipMan::fieldsGoToTheirColumns()
{
    const QString document = "<snippet>"
                             "<field name=\"a\" title=\"First\" column=\"0\"/>"
                             "<field name=\"b\" title=\"Second\" column=\"1\"/>"
                             "<field name=\"c\" title=\"Third\" column=\"0\"/>"
                             "<field name=\"d\" title=\"Far\" column=\"12\"/>"
                             "<field name=\"e\" title=\"Negative\" column=\"-3\"/>"
                             "<field name=\"f\" title=\"Words\" column=\"two\"/>"
                             "<code>@a@b@c</code></snippet>";
    QSnippetManager snippets(nullptr, dir->path());
    DialogFiller filler({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    QCOMPARE(snippets.snippet(document, "Grid"), QString("ABC\n"));
    QCOMPARE(filler.cells.value("a"), QPoint(0, 1));
    QCOMPARE(filler.cells.value("b"), QPoint(1, 1));
    // The second field of column 0: a uses rows 0 and 1, so the label of c is in row 2 and its
    // widget in row 3.
    QCOMPARE(filler.cells.value("c"), QPoint(0, 3));
    QCOMPARE(filler.labels.value("a"), QString("First"));
    QCOMPARE(filler.labels.value("c"), QString("Third"));
    // Out of the ten columns: kept at the nearest edge.
    QCOMPARE(filler.cells.value("d"), QPoint(9, 1));
    // Column -3 becomes 0, where a and c already fill rows 0 to 3.
    QCOMPARE(filler.cells.value("e"), QPoint(0, 5));
    // A column that is not a number counts as 0, making this the fourth field there.
    QCOMPARE(filler.cells.value("f"), QPoint(0, 7));
}

void TestSnipMan::itemsAndRanges()
{
    // The brackets in the code keep the blank of " b" away from the start of the line, where it
    // would be trimmed.
    const QString document
        = "<snippet>"
          "<field name=\"i\" type=\"items\" value=\"a,, b\" value_title=\"A,Empty, B\"/>"
          "<field name=\"n\" type=\"int\"/><field name=\"f\" type=\"float\"/>"
          "<code>[@i][@n][@f]</code></snippet>";
    QSnippetManager snippets(nullptr, dir->path());
    {
        // Parts are kept as they are, blanks and empty ones too.
        DialogFiller filler({{"i", 2}, {"n", -123456789}, {"f", 1e9}});
        // Index 2 picks " b" with its blank. The integer is held at -99999999, and 1e9 is cut down
        // as well and printed with an exponent.
        QCOMPARE(snippets.snippet(document, "Ranges"), QString("[ b][-99999999][1e+08]\n"));
    }
    {
        DialogFiller filler({{"i", 1}}, false);
        // Cancelling gives an empty text. That the dialog was shown is checked too, as a document
        // that failed to load would also give nothing.
        QCOMPARE(snippets.snippet(document, "Ranges"), QString());
        QVERIFY(filler.shown);
    }
}

void TestSnipMan::brokenDocumentKeepsWhatWasRead()
{
    PromptRecorder prompts;
    QSnippetManager snippets(nullptr, dir->path());
    DialogFiller filler({{"x", "5"}});
    // The document ends inside its second code element. The field and the first code element were
    // complete, so they are still expanded, and the error is reported once.
    QCOMPARE(snippets.snippet("<snippet><field name=\"x\"/><code>v = @x</code><code>", "Broken"),
             QString("v = 5\n"));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QString("XML Error"));
}

void TestSnipMan::listsAndReadsFiles()
{
    const QByteArray body = "<snippet><code>\n; caf\xc3\xa9\n</code></snippet>\n";
    write("a.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
    // In ISO-8859-1 the é is the single byte e9, so the declared encoding has to be honoured for
    // this to equal the text of a.xml.
    write("b.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                   "<snippet><code>\n; caf\xe9\n</code></snippet>\n");
    write("c.txt", body);
    write("d.xml", body);
    // The length is given because the data holds a zero byte, where a plain C string would end: 38
    // bytes of document, the zero, and 8 more. Reading has to stop at the zero.
    write("e.xml", QByteArray("<snippet><code>\nkept\n</code></snippet>\0<ignored", 47));
    QSnippetManager snippets(nullptr, dir->path());
    // The .txt file is counted too, so the rows are a to e in name order.
    QCOMPARE(snippets.count(), 5);
    QCOMPARE(snippets.rowCount(), 5);
    QCOMPARE(snippets[2], QString("c"));
    QCOMPARE(snippets.data(snippets.index(3)).toString(), QString("d"));
    QVERIFY(!snippets.data(snippets.index(3), Qt::ToolTipRole).isValid());

    const QString cafe = QString::fromUtf8("; café\n");
    QCOMPARE(snippets.snippet(0u), cafe);
    QCOMPARE(snippets.snippet(1u), cafe);
    // Listed as c, but only c.xml is ever opened.
    QCOMPARE(snippets.snippet(2u), QString());
    // Without a declaration: XML's default, UTF-8.
    QCOMPARE(snippets.snippet(3u), cafe);
    QCOMPARE(snippets.snippet(4u), QString("kept\n"));
    // One past the last row gives an empty text.
    QCOMPARE(snippets.snippet(5u), QString());

    QVERIFY(QFile::remove(dir->filePath("a.xml")));
    // The deleted file leaves the list only through this call.
    snippets.update();
    QCOMPARE(snippets.count(), 4);
}

void TestSnipMan::genTSWritesTheTexts()
{
    const QString document
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<snippet>"
          "<field name=\"k\" type=\"items\" value=\"1,2\" value_title=\"Light &amp; fast,&lt;Heavy&gt;\" "
          "title=\"Kind\"/>"
          "<field name=\"n\" type=\"string\" title=\"Name\"/>"
          "<code>@k @n</code></snippet>";
    QSnippetManager snippets(nullptr, dir->path());
    // The snippet's own name comes first, then for each field its item titles followed by its
    // title. Item values are not texts to translate and do not appear. Every comment is the
    // snippet's name, which keeps equal titles of different snippets apart.
    const QString expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<!DOCTYPE TS>\n"
                             "<TS version=\"2.0\">\n"
                             "<context>\n"
                             "\t<name>QSnippetManager</name>\n"
                             "\t<message>\n"
                             "\t\t<source>Hit &amp; run</source>\n"
                             "\t\t<comment>Hit &amp; run</comment>\n"
                             "\t\t<translation type=\"unfinished\"></translation>\n"
                             "\t</message>\n"
                             "\t<message>\n"
                             "\t\t<source>Light &amp; fast</source>\n"
                             "\t\t<comment>Hit &amp; run</comment>\n"
                             "\t\t<translation type=\"unfinished\"></translation>\n"
                             "\t</message>\n"
                             "\t<message>\n"
                             "\t\t<source>&lt;Heavy&gt;</source>\n"
                             "\t\t<comment>Hit &amp; run</comment>\n"
                             "\t\t<translation type=\"unfinished\"></translation>\n"
                             "\t</message>\n"
                             "\t<message>\n"
                             "\t\t<source>Kind</source>\n"
                             "\t\t<comment>Hit &amp; run</comment>\n"
                             "\t\t<translation type=\"unfinished\"></translation>\n"
                             "\t</message>\n"
                             "\t<message>\n"
                             "\t\t<source>Name</source>\n"
                             "\t\t<comment>Hit &amp; run</comment>\n"
                             "\t\t<translation type=\"unfinished\"></translation>\n"
                             "\t</message>\n"
                             "</context>\n"
                             "</TS>";
    // The name is passed unescaped. The item titles are decoded by the XML parser and split at the
    // comma, and all texts are escaped again on writing.
    QCOMPARE(snippets.genTS(document, "Hit & run"), expected);
}

void TestSnipMan::genTSOfAForeignDocument()
{
    PromptRecorder prompts;
    QSnippetManager snippets(nullptr, dir->path());
    const QString ts = snippets.genTS("<other><field title=\"T\"/></other>", "N");
    // Only the snippet's name remains, since fields below a foreign root are not read. The closing
    // tags must still be written.
    QCOMPARE(ts.count("<message>"), 1);
    QVERIFY(ts.endsWith("</context>\n</TS>"));
    QCOMPARE(prompts.count(), 0);
}

void TestSnipMan::theShippedSnippetsExpand()
{
    PromptRecorder prompts;
    QSnippetManager snippets(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data/snippets"));
    QVERIFY(snippets.count() > 0);
    for (int i = 0; i < snippets.count(); ++i) {
        // Accepts the dialog with its default values. A new one is needed in each round, as a
        // filler answers only once.
        DialogFiller filler({});
        const QString code = snippets.snippet(unsigned(i));
        QVERIFY2(!code.isEmpty(), qPrintable(snippets[i]));
        // A remaining @ points to a mark whose name matches no field. It also means that shipped
        // snippets cannot use the character for anything else.
        QVERIFY2(!code.contains('@'), qPrintable(code));
    }
    QCOMPARE(prompts.count(), 0);
}

void TestSnipMan::textsAreTranslatedPerSnippet()
{
    QTranslator translator;
    if (!translator.load(QStringLiteral(TQ_TEST_QM_DIR "/snippets.qm")))
        QSKIP("the test translations were not built (lrelease not found)");
    QCoreApplication::installTranslator(&translator);
    write("Jump.xml", "<snippet><field name=\"h\" type=\"items\" title=\"Height\" value=\"1,2\" "
                      "value_title=\"Low,High\"/><code>@h</code></snippet>");
    QSnippetManager snippets(nullptr, dir->path());
    // The name shown in the list is translated, although the file is called Jump.
    QCOMPARE(snippets.data(snippets.index(0)).toString(), QString("Sprung"));
    QString label, items;
    // DialogFiller does not record the entries of a combo box, so this test reads the dialog
    // itself. As there, the timer has to be set before snippet() blocks.
    QTimer::singleShot(0, this, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // The first label found is the title of the field, as the document has just one field.
            label = dialog->findChild<QLabel*>()->text();
            auto* combo = dialog->findChild<QComboBox*>("h");
            items = combo->itemText(0) + '|' + combo->itemText(1);
            dialog->accept();
        }
    });
    // The first entry is preselected and yields its value 1; translated titles do not change the
    // code.
    QCOMPARE(snippets.snippet(0u), QString("1\n"));
    QCOMPARE(label, QString::fromUtf8("Höhe"));
    // The untranslated title stays as it is.
    QCOMPARE(items, QString("Niedrig|High"));
    QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(TestSnipMan)
#include "tst_snipman.moc"
