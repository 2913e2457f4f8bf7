/*
 * Tests the Lua syntax support at three levels: the raw tokens of a line, the colours and block
 * states a document ends up with, and the name lists read from XML. LuaScanner exposes the scanner
 * for the first, and LuaDoc joins a document, its layout and a processor for the second. The name
 * lists are loaded once in initTestCase and shared through `props`, so tests that load other files
 * use a local object. The last test pins down that the outline model stays empty whatever text it
 * gets.
 */
#include "filebytes.h"
#include "mugenfixture.h"
#include "promptrecorder.h"
#include "text/doclayout.h"
#include "text/luasyntax.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace {

// Opens the scanner to the tests.
class LuaScanner : public QLuaSyntaxProcessor
{
public:
    // Token tests pass no properties, since splitting a line into tokens does not need the script
    // names.
    explicit LuaScanner(QTextDocument* doc, QLuaSyntaxProperties* props = nullptr)
        : QLuaSyntaxProcessor(doc, props)
    {
    }

    // "kind:start:end" of every token of one line, started in `state`.
    QStringList scan(const QString& line, int state = 0)
    {
        beginLine(line);
        QStringList out;
        for (;;) {
            // The state tells whether the line opens inside a long string or comment, so it
            // applies to the first token and is then reset to 0. The end token is listed too, as
            // some rows check where it begins.
            const Token t = nextToken(state);
            state = 0;
            out << QStringLiteral("%1:%2:%3").arg(t.kind).arg(t.start).arg(t.end);
            if (t.kind == QLuaTokEnd)
                return out;
        }
    }
};

// The raw string opens directly with the XML declaration because XML allows nothing before it. The
// nested function, the class without a name and the unknown element each cover a case checked in
// propertiesRead.
const char* fixtureNames = R"(<?xml version="1.0"?>
<syntax>
  <function name="print"/>
  <group><function name="Util"/></group>
  <class name="Widget"/>
  <class/>
  <other name="skip"/>
</syntax>
)";

} // namespace

class TestLuaSyntax : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installFixtureColors();
        // The directory must be usable before the names are written, and the names must be loaded
        // before any LuaDoc gets a pointer to props.
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath("names.xml"), fixtureNames));
        QVERIFY(props.fromFile(dir.filePath("names.xml")));
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("tokens");
        // Each token starts where the previous one ended, so x is 5 to 7 with its blank included.
        // In these rows kind 2 is a name, 3 a number, 4 a string and 0 the end.
        QTest::newRow("blanks belong to the next token")
            << "local x = 10" << QStringList { "28:0:5", "2:5:7", "38:7:9", "3:9:12", "0:12:12" };
        QTest::newRow("exponent is not part of a number")
            << "1e5" << QStringList { "3:0:1", "2:1:3", "0:3:3" };
        QTest::newRow("leading dot is its own token") << ".5" << QStringList { "50:0:1", "3:1:2", "0:2:2" };
        // A number takes one point with its digits: "1.5" is 0 to 3, then ".3" falls apart into a
        // point and another number, as ".5" does above.
        QTest::newRow("one fraction per number")
            << "1.5.3" << QStringList { "3:0:3", "50:3:4", "3:4:5", "0:5:5" };
        QTest::newRow("tilde and assignment alone") << "~ =" << QStringList { "1:0:1", "38:1:3", "0:3:3" };
        QTest::newRow("dots") << "a..b..." << QStringList { "2:0:1", "39:1:3", "2:3:4", "49:4:7", "0:7:7" };
        // Two-character operators win over single ones: "~===" is read as "~=" and "==", and "<>"
        // stays two tokens because it is no operator.
        QTest::newRow("comparisons")
            << "<=>=~===<>~=" << QStringList { "14:0:2", "15:2:4", "16:4:6", "11:6:8", "12:8:9", "13:9:10", "16:10:12", "0:12:12" };
        QTest::newRow("bracket with equals but no second bracket")
            << "[=a" << QStringList { "1:0:2", "2:2:3", "0:3:3" };
        QTest::newRow("escaped quote stays in the string")
            << "s = \"a\\\"b\" x" << QStringList { "2:0:1", "38:1:3", "4:3:10", "2:10:12", "0:12:12" };
        // Without a closing quote no string token is made; the end token covers 3 to 8, that is
        // the blank and the rest of the line.
        QTest::newRow("unclosed string ends the scan")
            << "x = 'abc" << QStringList { "2:0:1", "38:1:3", "0:3:8" };
        QTest::newRow("long string and concatenation")
            << "t = [[abc]] .. x" << QStringList { "2:0:1", "38:1:3", "4:3:11", "39:11:14", "2:14:16", "0:16:16" };
        // The string opens with one sign, so "]]" and "]==]" are plain content and "]=]" closes it
        // at 15.
        QTest::newRow("long string closed only by its own level")
            << "[=[a]]b]==]c]=]d" << QStringList { "4:0:15", "2:15:16", "0:16:16" };
        QTest::newRow("reserved words are case-sensitive")
            << "function End end" << QStringList { "25:0:8", "2:8:12", "22:12:16", "0:16:16" };
        QTest::newRow("letters of any script") << "\u00e9t\u00e9 = 1" << QStringList { "2:0:3", "38:3:5", "3:5:7", "0:7:7" };
        // The text is joined from parts because a C string literal would be cut at the zero
        // character. The scan stops there and never reaches b.
        QTest::newRow("nul ends the line") << QString("a") + QChar(0) + "b" << QStringList { "2:0:1", "0:1:2" };
    }

    void tokens()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, tokens);
        QTextDocument doc;
        // Declared after the document so that it is destroyed first; a document deletes the
        // processors it still owns.
        LuaScanner scanner(&doc);
        QCOMPARE(scanner.scan(line), tokens);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QList<int>>("colours");
        // These are the numbers colorAt() returns, with -1 for text that has no foreground colour.
        const int none = -1, comment = 0, number = 1, string = 2, keyword = 3, ctrl = 5, trig = 6;
        // Column 12 is the blank before the dashes. It belongs to the comment token, so it takes
        // the comment's colour.
        QTest::newRow("comment from the blank after the number")
            << "local x = 10 -- note" << 0 << QList<int> { 0, 6, 10, 12, 19 }
            << QList<int> { keyword, none, number, comment, comment };
        QTest::newRow("unclosed string is not coloured")
            << "x = 1 'abc" << 0 << QList<int> { 4, 6, 9 } << QList<int> { number, none, none };
        QTest::newRow("closed long comment, then code")
            << "--[[ a ]] b = 1" << 0 << QList<int> { 0, 8, 10, 14 } << QList<int> { comment, comment, none, number };
        // Function names from the XML get one colour and class names another. Print is not in the
        // lists, as the lookup minds case, and stays plain.
        QTest::newRow("script names keep their case")
            << "print(Print, Widget, Util)" << 0 << QList<int> { 0, 6, 13, 21 } << QList<int> { trig, none, ctrl, trig };
        QTest::newRow("long string over three lines")
            << "s = [[a\nmid\nb]] x" << 1 << QList<int> { 0, 2 } << QList<int> { string, string };
        QTest::newRow("long string ends on its third line")
            << "s = [[a\nmid\nb]] x" << 2 << QList<int> { 0, 2, 4 } << QList<int> { string, string, none };
        QTest::newRow("block comment over two lines, first")
            << "--[[ one\ntwo ]] x = 1" << 0 << QList<int> { 0, 7 } << QList<int> { comment, comment };
        QTest::newRow("block comment over two lines, second")
            << "--[[ one\ntwo ]] x = 1" << 1 << QList<int> { 0, 5, 8, 11 } << QList<int> { comment, comment, none, number };
        // "--[=x" lacks the second bracket, so it is an ordinary comment and the next line starts
        // as code.
        QTest::newRow("line comment that looks like a long one")
            << "--[=x\ny = 2" << 1 << QList<int> { 0, 4 } << QList<int> { none, number };
    }

    void colours()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, colours);
        LuaDoc d(&props);
        d.setText(text);
        // The message repeats the colour found, since a failed row would otherwise not say which
        // column was wrong or what it held.
        for (int i = 0; i < columns.size(); ++i)
            QVERIFY2(d.colorAt(line, columns[i]) == colours[i],
                qPrintable(QStringLiteral("column %1: %2").arg(columns[i]).arg(d.colorAt(line, columns[i]))));
    }

    // Where a line ends decides how the next one starts.
    void blockStates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("states");
        const int str = QLuaSyntaxProcessor::InString;
        const int com = int(QLuaSyntaxProcessor::InComment);
        QTest::newRow("long string, level 0") << "s = [[a\nmid\nb]] x" << QList<int> { str, str, 0 };
        // The level travels with the state so that the right bracket closes the text. For comments
        // the added number is the count of signs plus one: "--[[" gives 1 and "--[==[" gives 3.
        QTest::newRow("long string, two signs")
            << "s = [==[a\n]=] still\n]==] y" << QList<int> { str | 3, str | 3, 0 };
        QTest::newRow("empty line passes the state on") << "s = [[\n\n]]" << QList<int> { str, str, 0 };
        // Qt reports -1 for a block whose state was never set, so 0 shows that the processor
        // handles empty lines as well.
        QTest::newRow("empty first line") << "\nx" << QList<int> { 0, 0 };
        QTest::newRow("block comment") << "--[[ a\nb\n]] c" << QList<int> { com | 1, com | 1, 0 };
        QTest::newRow("block comment with signs")
            << "--[==[ a\n]] b\n]==]" << QList<int> { com | 3, com | 3, 0 };
        QTest::newRow("line comment") << "--[=x\ny" << QList<int> { 0, 0 };
        QTest::newRow("string quote does not continue") << "x = 'a\ny" << QList<int> { 0, 0 };
    }

    void blockStates()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, states);
        LuaDoc d(&props);
        d.setText(text);
        QList<int> got;
        for (QTextBlock b = d.doc.begin(); b.isValid(); b = b.next())
            got << b.userState();
        QCOMPARE(got, states);
    }

    void editReopensFollowingLines()
    {
        LuaDoc d(&props);
        d.setText("x = 1\ny = 2\nz = 3");
        QTextCursor c(&d.doc);
        // A new cursor stands at position 0, so only the first line is edited, yet the number on
        // the third line must already be a comment. Closing the comment at the end brings the last
        // state back to 0.
        c.insertText("--[[ ");
        QCOMPARE(d.colorAt(2, 4), int(QSyntaxColorComment));
        c.movePosition(QTextCursor::End);
        c.insertText(" ]]");
        QCOMPARE(d.doc.lastBlock().userState(), 0);
    }

    void bracketsPair()
    {
        LuaDoc d(&props);
        d.setText("a[1] = f({})");
        const QVector<QParenthesis> p = QTextDocLayout::parentheses(d.doc.begin());
        // The six are "[", "]", "(", "{", "}" and ")", recorded in the order of their columns.
        QCOMPARE(p.size(), 6);
        QCOMPARE(p[0].kind, int(QParenthesis::Open));
        QCOMPARE(p[0].bracket, QChar('['));
        QCOMPARE(p[0].column, 1);
        QCOMPARE(p[1].kind, int(QParenthesis::Close));
        QCOMPARE(p[1].column, 3);
        QTextCursor c(&d.doc);
        // Position 1 is just before "[". A successful match stretches the selection over the
        // closing bracket as well.
        c.setPosition(1);
        QVERIFY(QTextEditorBlockData::matchCursorForward(&c));
        QCOMPARE(c.selectedText(), QStringLiteral("[1]"));
        QVERIFY(d.data(0)->messages.isEmpty());
    }

    void propertiesRead()
    {
        // Functions are found at any depth, which is how Util gets in from inside its group. The
        // class without a name is kept as an empty string.
        QCOMPARE(props.functions, (QStringList { "print", "Util" }));
        QCOMPARE(props.classes, (QStringList { "Widget", "" }));
    }

    void propertiesRejected()
    {
        QLuaSyntaxProperties p;
        QVERIFY(!p.fromFile(dir.filePath("missing.xml")));
        // The wrong root holds a proper function element, so the final check proves that nothing
        // is taken from a rejected file.
        QVERIFY(writeFile(dir.filePath("root.xml"), "<other><function name=\"x\"/></other>"));
        QVERIFY(!p.fromFile(dir.filePath("root.xml")));
        QVERIFY(writeFile(dir.filePath("empty.xml"), ""));
        QVERIFY(!p.fromFile(dir.filePath("empty.xml")));
        QVERIFY(p.functions.isEmpty());
    }

    void malformedKeepsWhatWasRead()
    {
        // Stands before the read so that it is there to count the message raised during it.
        PromptRecorder prompts;
        QLuaSyntaxProperties p;
        // The second function is never closed, which breaks the XML at "</syntax>". Reading still
        // reports success, with one prompt, and keeps what came before the break.
        QVERIFY(writeFile(dir.filePath("bad.xml"), "<syntax><function name=\"a\"/><function name=\"b\"></syntax>"));
        QVERIFY(p.fromFile(dir.filePath("bad.xml")));
        QCOMPARE(prompts.count(), 1);
        QVERIFY(p.functions.contains("a"));
    }

    void shippedNames()
    {
        QLuaSyntaxProperties p;
        QVERIFY(p.fromFile(QStringLiteral(TQ_SOURCE_DIR "/data/syntax_lua.xml")));
        for (const char* name : { "print", "string", "gsub", "ipairs", "Util" })
            QVERIFY2(p.functions.contains(name), name);
        for (const char* name : { "Widget", "Painter", "IntEdit" })
            QVERIFY2(p.classes.contains(name), name);
    }

    void outlineHasNoRows()
    {
        QLuaSyntaxHierarchy h;
        QCOMPARE(h.rowCount(), 0);
        // Real Lua text goes in so that the empty outline is a property of the model and not of
        // empty input.
        h.fromText("function f()\n  return 1\nend\n");
        QCOMPARE(h.rowCount(), 0);
        QVERIFY(!h.indexInLine(1).isValid());
        QVERIFY(!h.sectionExists("f"));
        QVERIFY(h.findValue("a", "b").isEmpty());
        QVERIFY(!h.index(0, 0).isValid());
        QCOMPARE(h.columnCount(QModelIndex()), 1);
        h.fromText(QString());
        QCOMPARE(h.rowCount(), 0);
    }

private:
    // Declared below its users, which works because member function bodies are compiled once the
    // whole class is known.
    class LuaDoc
    {
    public:
        explicit LuaDoc(QLuaSyntaxProperties* props)
        {
            doc.setDocumentLayout(new QTextDocLayout(&doc));
            new QLuaSyntaxProcessor(&doc, props); // owned by the document
        }
        void setText(const QString& text) { doc.setPlainText(text); }
        QTextEditorBlockData* data(int line) const
        {
            return QTextDocLayout::record(doc.findBlockByNumber(line));
        }
        int colorAt(int line, int column) const
        {
            const QTextBlock b = doc.findBlockByNumber(line);
            QTextCharFormat f;
            // Where ranges overlap, the last one covering the column wins, because the loop does
            // not stop at the first hit.
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (column >= r.start && column < r.start + r.length)
                    f = r.format;
            if (!f.hasProperty(QTextFormat::ForegroundBrush))
                return -1;
            // The index is read back from the red channel, which the expected numbers take to be
            // index plus one: red 1 means 0, the comment colour.
            return f.foreground().color().red() - 1;
        }
        QTextDocument doc;
    };

    QTemporaryDir dir;
    // Lives as long as the test object, so it outlasts each local LuaDoc that points to it.
    QLuaSyntaxProperties props;
};

QTEST_MAIN(TestLuaSyntax)
#include "tst_luasyntax.moc"
