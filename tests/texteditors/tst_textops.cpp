/*
 * Tests the editor's text operations on small strings and documents: searching, replacing all
 * matches, toggling ';' line comments and jumping between messages. A slot ending in _data fills a
 * table, and Qt Test runs the slot of the same name once per row, which fetches its columns by
 * name. Each run builds its own text, so nothing carries over from one row to the next. Positions
 * in the tables are character offsets into the whole text, where a line break counts as one
 * character.
 */
#include "text/doclayout.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtops.h"

#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextDocument>

#include <vector>

using Options = QMap<QQuickFindOption, bool>;
// The alias hides the comma between the template arguments, which the macro would take for a
// separator of its own. The declaration lets the map travel as a test column.
Q_DECLARE_METATYPE(Options)

class TestTextOps : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void findStepSelectsInEditor();
    void replaceAll_data();
    void replaceAll();
    void replaceAllWithoutMatchChangesNothing();
    void replaceAllKeepsLinesAndUndo_data();
    void replaceAllKeepsLinesAndUndo();
    void comment_data();
    void comment();
    void messageNavigation_data();
    void messageNavigation();
};

// selStart is the anchor and selEnd the cursor position; equal values mean a bare cursor. Where
// found is -1, the length is not looked at.
void TestTextOps::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<Options>("options");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<int>("found"); // -1: none
    QTest::addColumn<int>("length");

    // A missing key reads as false, so the empty map asks for a fixed string, case ignored,
    // searched forward.
    const Options none;
    const Options cs { { QFindCaseSensitive, true } };
    const Options re { { QFindRegExp, true } };
    const Options back { { QFindBackward, true } };
    QTest::newRow("case ignored") << "xx ABC"
                                  << "abc" << none << 0 << 0 << 3 << 3;
    QTest::newRow("case sensitive") << "xx ABC"
                                    << "abc" << cs << 0 << 0 << -1 << 0;
    // The fixed string fits offset 0 alone, which lies before the start at 1. Finding nothing
    // shows both that the dot does not match the 'b' of "abc" and that the search does not wrap
    // round.
    QTest::newRow("fixed string keeps dots") << "a.c abc"
                                             << "a.c" << none << 1 << 1 << -1 << 0;
    QTest::newRow("regexp dot") << "a.c abc"
                                << "a.c" << re << 1 << 1 << 4 << 3;
    // The search starts at the selection's end, 2, so the match already selected at 0 is not found
    // again.
    QTest::newRow("forward skips the selection") << "ab ab"
                                                 << "ab" << none << 0 << 2 << 3 << 2;
    // Matches stand at 0, 3 and 6. The selected one is passed over and the nearest before it wins,
    // not the first in the text.
    QTest::newRow("backward before the selection") << "ab ab ab"
                                                   << "ab" << back << 6 << 8 << 3 << 2;
    // Nothing precedes 0, so 0 itself is tried, and a match beginning there counts although it
    // ends after the cursor.
    QTest::newRow("backward from 0 sees only 0") << "ab ab"
                                                 << "ab" << back << 0 << 0 << 0 << 2;
    QTest::newRow("backward from 0 misses later") << "x ab"
                                                  << "ab" << back << 0 << 0 << -1 << 0;
    // The match at 2 takes 'b', the line break and 'c', so its length of 3 crosses a block
    // boundary.
    QTest::newRow("spans lines") << "a\nb\nc"
                                 << "b\nc" << none << 0 << 0 << 2 << 3;
    // An empty text matches at once where the search starts, with nothing
    // selected, so no "not found" box comes.
    QTest::newRow("empty at selection end") << "abc"
                                            << "" << none << 0 << 2 << 2 << 0;
    // Backward, the search starts one character before the selection's start: 2 - 1 = 1.
    QTest::newRow("empty backward") << "abc"
                                    << "" << back << 2 << 3 << 1 << 0;
    QTest::newRow("empty regexp") << "abc"
                                  << "" << re << 1 << 1 << 1 << 0;
}

void TestTextOps::find()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(Options, options);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(int, found);
    QFETCH(int, length);

    QTextDocument doc(text);
    QTextCursor c(&doc);
    c.setPosition(selStart);
    // KeepAnchor leaves the anchor at selStart and moves only the position, which makes the
    // selection.
    c.setPosition(selEnd, QTextCursor::KeepAnchor);
    const QTextCursor m
        = findMatch(&doc, c, findPattern(pattern, options), options.value(QFindBackward));
    // A null cursor means no match. A missing selection could not tell that, since an empty match
    // has none either.
    if (found < 0) {
        QVERIFY(m.isNull());
        return;
    }
    QVERIFY(!m.isNull());
    QCOMPARE(m.selectionStart(), found);
    QCOMPARE(m.selectionEnd() - m.selectionStart(), length);
}

// Each step starts from the cursor the step before left in the editor, so the order of these calls
// matters: forward to a match, forward with none left, then backward.
void TestTextOps::findStepSelectsInEditor()
{
    QTextEditor editor;
    QTextDocument doc;
    // QPlainTextEdit demands this layout of a document, so it is set before the editor gets the
    // document. The document owns it.
    doc.setDocumentLayout(new QPlainTextDocumentLayout(&doc));
    QString text;
    // Line i reads "line i", so the number in a match is also its block number.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    doc.setPlainText(text);
    editor.setDocument(&doc);
    editor.resize(300, 200);
    QVERIFY(findStep(&editor, findPattern(QStringLiteral("line 150"), {}), false));
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("line 150"));
    QCOMPARE(editor.textCursor().block().blockNumber(), 150);
    // The search goes on after the selected match and finds no other. It reports failure and
    // leaves the selection where it was.
    QVERIFY(!findStep(&editor, findPattern(QStringLiteral("line 150"), {}), false));
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("line 150"));
    QVERIFY(findStep(&editor, findPattern(QStringLiteral("line 15"), {}), true));
    QCOMPARE(editor.textCursor().block().blockNumber(), 15);
    // Locals go in reverse order, so the document dies before the editor; it is detached first so
    // that the editor is not left holding it.
    editor.setDocument(nullptr);
}

void TestTextOps::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("result");

    // In C++ source "\\2\\1" is the text \2\1, which swaps the two captures of each match.
    QTest::newRow("back references") << "ab xab"
                                     << "(a)(b)" << true << "\\2\\1"
                                     << "ba xba";
    QTest::newRow("fixed keeps backslashes") << "ab"
                                             << "ab" << false << "\\2\\1"
                                             << "\\2\\1";
    QTest::newRow("no match") << "abc"
                              << "z" << false << "y"
                              << "abc";
    QTest::newRow("case ignored") << "Ab aB"
                                  << "ab" << false << "x"
                                  << "x x";
    // The empty pattern matches before 'a', before 'b' and at the end: three replacements for two
    // characters.
    QTest::newRow("empty pattern regexp") << "ab"
                                          << "" << true << "-"
                                          << "-a-b-";
    // Four matches: empty at 0, "aa" at 1, empty at 3 right after it, and empty at the end. The
    // empty match that touches the end of "aa" is replaced too, hence the two dashes together.
    QTest::newRow("star matches empty") << "baab"
                                        << "a*" << true << "-"
                                        << "-b--b-";
    // The pattern has one group, so \3 refers to nothing and stays in the result as written.
    QTest::newRow("unknown group kept") << "ab"
                                        << "(a)" << true << "\\3"
                                        << "\\3b";
    // The caret fits the start of the whole text only: neither the second 'a', once the first is
    // replaced, nor the start of the second line.
    QTest::newRow("caret only at start") << "aa\naa"
                                         << "^a" << true << "x"
                                         << "xa\naa";
    QTest::newRow("across lines") << "a\nb"
                                  << "\n"
                                  << false << " "
                                  << "a b";
}

void TestTextOps::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, regexp);
    QFETCH(QString, dest);
    QFETCH(QString, result);
    // No case option is passed, so every row here ignores case.
    const QRegExp rx = findPattern(pattern, { { QFindRegExp, regexp } });
    QCOMPARE(replaceAllMatches(text, rx, dest), result);
}

// A replace-all that finds nothing leaves the text alone: written back, its
// no-break spaces would become spaces and its line separators line breaks.
// One that finds something is one undo step.
void TestTextOps::replaceAllWithoutMatchChangesNothing()
{
    // U+2028 breaks the line within a block while '\n' starts a new one, so this text makes two
    // blocks.
    const QString text = QStringLiteral("one\u00a0two\u2028three\none");
    QTextDocument doc(text);
    doc.setModified(false);
    // The count is compared rather than assumed to be zero, so the test does not depend on what
    // filling the document records.
    const int steps = doc.availableUndoSteps();
    replaceAllInDocument(QTextCursor(&doc), findPattern(QStringLiteral("zzz"), {}), "x");
    QVERIFY(!doc.isModified());
    QCOMPARE(doc.blockCount(), 2);
    QCOMPARE(doc.firstBlock().text(), QStringLiteral("one\u00a0two\u2028three"));
    QCOMPARE(doc.availableUndoSteps(), steps);

    replaceAllInDocument(QTextCursor(&doc), findPattern(QStringLiteral("one"), {}), "1");
    QCOMPARE(doc.firstBlock().text(), QStringLiteral("1\u00a0two\u2028three"));
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("1"));
    QVERIFY(doc.isModified());
    // Both blocks were changed, and a single undo must bring both back.
    doc.undo();
    QCOMPARE(doc.firstBlock().text(), QStringLiteral("one\u00a0two\u2028three"));
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("one"));
    QCOMPARE(doc.availableUndoSteps(), steps);
}

// A replace-all in a document: every line's own characters (no-break
// spaces, line separators) kept, each line keeping its data (bookmarks,
// messages) unless a match takes its line break, and the whole in one undo
// step. An expression matching the empty text matches at every position, a
// line's end included, and each such match is replaced once.
void TestTextOps::replaceAllKeepsLinesAndUndo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QStringList>("lines");

    const QString mixed = QStringLiteral("ab\u00a0c\u2028d\nef\n\nx");
    // The first line has six characters and so seven positions. In the last line "x" itself is one
    // match and the empty text after it another, which gives "--".
    QTest::newRow("empty at every position")
        << mixed << "x*" << true << "-"
        << QStringList { QStringLiteral("-a-b-\u00a0-c-\u2028-d-"), "-e-f-", "-", "--" };
    // The anchors belong to the whole document, not to each line: '^' matches once at its start
    // and, in the next row, '$' once at its end.
    QTest::newRow("start of text") << mixed << "^" << true << "-"
                                   << QStringList { QStringLiteral("-ab\u00a0c\u2028d"), "ef", "",
                                          "x" };
    QTest::newRow("end of text") << mixed << "$" << true << "-"
                                 << QStringList { QStringLiteral("ab\u00a0c\u2028d"), "ef", "",
                                        "x-" };
    // A line break counts as a non-word character, so there is an edge after "cd" and another
    // before "ef".
    QTest::newRow("word edges") << QStringLiteral("ab cd\nef") << "\\b" << true << "|"
                                << QStringList { "|ab| |cd|", "|ef|" };
    QTest::newRow("close matches") << QStringLiteral("aaa a\u00a0a\u2028a\na") << "a" << false
                                   << "bc"
                                   << QStringList { QStringLiteral("bcbcbc bc\u00a0bc\u2028bc"),
                                          "bc" };
    QTest::newRow("captures") << QStringLiteral("ab\u00a0ab\u2028ab") << "(a)(b)" << true
                              << "\\2\\1" << QStringList { QStringLiteral("ba\u00a0ba\u2028ba") };
    QTest::newRow("far apart") << QStringLiteral("a%1a\na").arg(QString(200, QLatin1Char('.')))
                               << "a" << false << "b"
                               << QStringList { QStringLiteral("b%1b").arg(
                                                    QString(200, QLatin1Char('.'))),
                                      "b" };
    // Each match takes a line break and joins two lines, so four lines become one and the check of
    // the line data does not apply.
    QTest::newRow("line breaks") << QStringLiteral("a\nb\n\nc") << "\\n" << true << "+"
                                 << QStringList { "a+b++c" };
}

namespace {

// Carries nothing: a line is recognised by the address of its object.
struct LineData : QTextBlockUserData {
};

// Reads block by block, because toPlainText() would turn no-break spaces into spaces and line
// separators into line breaks.
QStringList blockTexts(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.firstBlock(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

} // namespace

void TestTextOps::replaceAllKeepsLinesAndUndo()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, regexp);
    QFETCH(QString, dest);
    QFETCH(QStringList, lines);
    QTextDocument doc;
    doc.setDocumentLayout(new QPlainTextDocumentLayout(&doc));
    doc.setPlainText(text);
    const QStringList before = blockTexts(doc);
    // For comparing addresses only. The blocks own the objects, and one whose line is joined to
    // another may be gone.
    std::vector<QTextBlockUserData*> data;
    for (QTextBlock b = doc.firstBlock(); b.isValid(); b = b.next()) {
        b.setUserData(new LineData);
        data.push_back(b.userData());
    }
    // setPlainText() leaves an empty undo history. That is what lets a single undo below prove
    // that the whole replacement was one step.
    QVERIFY(!doc.isUndoAvailable());

    replaceAllInDocument(
        QTextCursor(&doc), findPattern(pattern, { { QFindRegExp, regexp } }), dest);
    QCOMPARE(blockTexts(doc), lines);
    // Old and new lines can be paired by number only while their count is the same.
    if (lines.size() == before.size()) {
        int i = 0;
        for (QTextBlock b = doc.firstBlock(); b.isValid(); b = b.next(), ++i)
            QVERIFY2(b.userData() == data[size_t(i)], qPrintable(QString::number(i)));
    }
    doc.undo();
    QCOMPARE(blockTexts(doc), before);
    QVERIFY(!doc.isUndoAvailable());
    doc.redo();
    QCOMPARE(blockTexts(doc), lines);
}

void TestTextOps::comment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("undoSteps");

    // The first line decides: it has no ';', so every line gets one, even the line that already
    // has it. Three lines change, which makes three undo steps.
    QTest::newRow("comment three") << "a\n;b\nc\nd" << 0 << 6 << ";a\n;;b\n;c\nd" << 3;
    // The first line is commented, so one ';' is taken from each line that has it. "b" has none
    // and stays as it is, which leaves two steps for three lines.
    QTest::newRow("uncomment from first") << ";a\nb\n;c\nd" << 1 << 7 << "a\nb\nc\nd" << 2;
    // The selection ends at offset 2, the start of the second line, and takes none of its
    // characters, so that line is left out.
    QTest::newRow("selection ends at line start") << "a\nb" << 0 << 2 << ";a\nb" << 1;
    QTest::newRow("no selection mid line") << "ab\nc" << 1 << 1 << ";ab\nc" << 1;
    // Offset 3 is the start of "c". A bare cursor there changes nothing, unlike one in the middle
    // of a line.
    QTest::newRow("no selection at line start") << "ab\nc" << 3 << 3 << "ab\nc" << 0;
}

void TestTextOps::comment()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(QString, result);
    QFETCH(int, undoSteps);

    QTextDocument doc(text);
    QTextCursor c(&doc);
    c.setPosition(selStart);
    c.setPosition(selEnd, QTextCursor::KeepAnchor);
    const QTextCursor after = commentLines(c);
    QVERIFY(!after.hasSelection());
    QCOMPARE(doc.toPlainText(), result);
    // Each changed line is its own undo step: one step short of the count
    // leaves the first line changed.
    for (int i = 0; i < undoSteps - 1; ++i)
        doc.undo();
    // With no steps expected there is nothing to undo, and the text must still be the one given.
    if (undoSteps > 0) {
        QVERIFY(doc.toPlainText() != text);
        doc.undo();
    }
    QCOMPARE(doc.toPlainText(), text);
}

// Adds a message to a line; start and end are columns within that line. The first message creates
// the line's data, which the block then owns, and later ones join it.
static void addMsg(QTextDocument& doc, int line, int type, int start, int end)
{
    QTextBlock block = doc.findBlockByNumber(line);
    // The cast holds because this function is the only one here that attaches data to these
    // blocks.
    auto* data = static_cast<QTextEditorBlockData*>(block.userData());
    if (!data) {
        data = new QTextEditorBlockData;
        block.setUserData(data);
    }
    QSynMsg m;
    m.type = type;
    m.start = start;
    m.end = end;
    data->messages.append(m);
}

void TestTextOps::messageNavigation_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("landing");

    // Line 0 "0123456789" (0..9), line 1 (11..21), line 2 (22..32).
    // Errors: line 0 at 2..4 and 6..8, line 2 at 1..3; deprecation at line 1 col 5..7;
    // a warning on line 1 col 0 is passed over by both.
    QTest::newRow("next in line after cursor") << true << 0 << 2 << 6;
    QTest::newRow("next skips containing") << true << 0 << 7 << 23;
    QTest::newRow("next none keeps cursor") << true << 0 << 24 << 24;
    QTest::newRow("next deprecation") << true << 1 << 0 << 16;
    // The message at 6..8 ends at the cursor, not before it, so the jump goes on to the one at 2.
    QTest::newRow("prev ends before cursor") << false << 0 << 8 << 2;
    QTest::newRow("prev from later line") << false << 0 << 23 << 6;
    QTest::newRow("prev none keeps cursor") << false << 0 << 3 << 3;
    QTest::newRow("prev deprecation") << false << 1 << 30 << 16;
}

void TestTextOps::messageNavigation()
{
    QFETCH(bool, forward);
    QFETCH(int, type);
    QFETCH(int, from);
    QFETCH(int, landing);

    QTextDocument doc(QStringLiteral("0123456789\n0123456789\n0123456789"));
    addMsg(doc, 0, 0, 2, 4);
    addMsg(doc, 0, 0, 6, 8);
    addMsg(doc, 1, 2, 0, 2);
    addMsg(doc, 1, 1, 5, 7);
    addMsg(doc, 2, 0, 1, 3);
    QTextCursor c(&doc);
    c.setPosition(from);
    const QTextCursor r = forward ? nextMessage(c, type) : prevMessage(c, type);
    QCOMPARE(r.position(), landing);
    QVERIFY(!r.hasSelection());
}

// Widgets are used, so the tests need the application object this macro sets up. The moc output is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestTextOps)
#include "tst_textops.moc"
