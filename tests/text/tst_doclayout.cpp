/*
 * Tests the data that the layout code attaches to text lines: folding levels and flags, messages
 * and brackets. Two helpers build documents whose lines already carry brackets or folding levels,
 * so no highlighter is needed. The fold tests compare the document with a string of one character
 * per line, and the bracket tests run each search from a given cursor and compare where its anchor
 * and position end up. Several cases also check that a call which finds nothing to do leaves the
 * line or the cursor as it was.
 */
#include "text/doclayout.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

// A document whose lines carry the brackets written in them, as a highlighter
// would record them.
std::unique_ptr<QTextDocument> bracketDocument(const QString& text)
{
    auto doc = std::make_unique<QTextDocument>();
    // The layout goes in before the text, so that the lines are laid out by it from the start; the
    // document takes ownership of it.
    doc->setDocumentLayout(new QTextDocLayout(doc.get()));
    doc->setPlainText(text);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QVector<QParenthesis> list;
        const QString line = b.text();
        for (int i = 0; i < line.size(); ++i) {
            // indexOf gives -1 for a character that is not in the list, so at most one of the two
            // is 0 or more.
            const int open = QStringLiteral("([{").indexOf(line[i]);
            const int close = QStringLiteral(")]}").indexOf(line[i]);
            if (open >= 0 || close >= 0)
                list.append({ open >= 0 ? QParenthesis::Open : QParenthesis::Close, line[i], i });
        }
        // Called for lines without brackets too; an empty list creates no record there.
        QTextDocLayout::setParentheses(b, list);
    }
    return doc;
}

// Lines with folding levels set by hand, one number per line.
std::unique_ptr<QTextDocument> foldDocument(const QList<int>& levels)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentLayout(new QTextDocLayout(doc.get()));
    QStringList lines;
    for (int i = 0; i < levels.size(); ++i)
        lines << QStringLiteral("line %1").arg(i);
    doc->setPlainText(lines.join(QLatin1Char('\n')));
    for (int i = 0; i < levels.size(); ++i) {
        QTextBlock b = doc->findBlockByNumber(i);
        // This call adds to the current level. The lines are new and count as level 0, so adding
        // levels[i] sets exactly that level.
        QTextDocLayout::changeFoldingIndent(b, levels[i]);
    }
    return doc;
}

QString visibility(const QTextDocument& doc)
{
    QString s;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // A hidden line must also take up no layout lines. If the two disagree, a sentence is
        // returned in place of the pattern, so the caller's comparison fails and prints the cause.
        if (b.isVisible() != (b.lineCount() > 0))
            return QStringLiteral("line %1: visible %2 with line count %3")
                .arg(b.blockNumber())
                .arg(b.isVisible())
                .arg(b.lineCount());
        s += b.isVisible() ? QLatin1Char('v') : QLatin1Char('-');
    }
    return s;
}

} // namespace

class TestDocLayout : public QObject
{
    Q_OBJECT
private slots:
    void changeFoldingIndent_data();
    void changeFoldingIndent();
    void settersCreateRecordsOnlyWhenNeeded();
    void foldKeepsInnerFoldsClosed();
    void foldWithoutFoldableLinesChangesNothing();
    void lastLineIsNeverHidden();
    void message_data();
    void message();
    void brackets_data();
    void brackets();
};

void TestDocLayout::changeFoldingIndent_data()
{
    QTest::addColumn<int>("initial"); // -1: no record
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("hasRecord");
    // The level becomes initial + delta, but never less than 0: 2 - 5 gives 0. A record appears
    // once the delta is not 0, even when the resulting level is 0.
    QTest::newRow("no record, no change") << -1 << 0 << 0 << false;
    QTest::newRow("no record, result 0") << -1 << 0 << 0 << false;
    QTest::newRow("no record, below 0 clamps and creates") << -1 << -1 << 0 << true;
    QTest::newRow("no record, raised") << -1 << 2 << 2 << true;
    QTest::newRow("level 2 lowered past 0") << 2 << -5 << 0 << true;
    QTest::newRow("level 2 lowered to 0") << 2 << -2 << 0 << true;
    QTest::newRow("level 1 raised") << 1 << 1 << 2 << true;
}

void TestDocLayout::changeFoldingIndent()
{
    QFETCH(int, initial);
    QFETCH(int, delta);
    QFETCH(int, expected);
    QFETCH(bool, hasRecord);
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("x"));
    QTextBlock b = doc.begin();
    // The level is written directly into the record, so that the call under test is the only one
    // to use changeFoldingIndent.
    if (initial >= 0)
        QTextDocLayout::ensureRecord(b)->foldingIndent = initial;
    QTextDocLayout::changeFoldingIndent(b, delta);
    QCOMPARE(QTextDocLayout::foldingIndent(b), expected);
    // A missing record and a stored level 0 both read as 0, so the record itself has to be checked
    // as well.
    QCOMPARE(QTextDocLayout::record(b) != nullptr, hasRecord);
}

void TestDocLayout::settersCreateRecordsOnlyWhenNeeded()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("a\nb"));
    const QTextBlock a = doc.begin();
    const QTextBlock b = a.next();

    // Storing a default, an empty list or an unfolded state, must not create a record, and reading
    // from a line without one must give those same defaults.
    QTextDocLayout::setParentheses(a, {});
    QTextDocLayout::setFolded(a, false);
    QVERIFY(!QTextDocLayout::record(a));
    QVERIFY(!QTextDocLayout::hasParentheses(a));
    QVERIFY(QTextDocLayout::parentheses(a).isEmpty());

    QTextDocLayout::setParentheses(b, { { QParenthesis::Open, QLatin1Char('('), 0 } });
    QVERIFY(QTextDocLayout::hasParentheses(b));
    QTextDocLayout::setParentheses(b, {});
    QVERIFY(QTextDocLayout::record(b)); // emptied, not removed
    QVERIFY(!QTextDocLayout::hasParentheses(b));

    QTextDocLayout::setFolded(a, true);
    QVERIFY(QTextDocLayout::isFolded(a));
    QTextDocLayout::setFolded(a, false);
    QVERIFY(!QTextDocLayout::isFolded(a));
}

void TestDocLayout::foldKeepsInnerFoldsClosed()
{
    // A statedef (0), its type line (1), two controllers (1) with their lines
    // (2), then the next statedef.
    auto doc = foldDocument({ 0, 1, 1, 2, 2, 1, 2, 0, 1 });
    const QTextBlock statedef = doc->findBlockByNumber(0);
    const QTextBlock inner = doc->findBlockByNumber(2);

    QVERIFY(QTextDocLayout::canFold(inner));
    QTextDocLayout::doFoldOrUnfold(inner, false);
    QCOMPARE(visibility(*doc), QStringLiteral("vvv--vvvv"));
    QVERIFY(QTextDocLayout::isFolded(inner));

    QTextDocLayout::doFoldOrUnfold(statedef, false);
    QCOMPARE(visibility(*doc), QStringLiteral("v------vv"));
    QVERIFY(QTextDocLayout::isFolded(statedef));

    QTextDocLayout::doFoldOrUnfold(statedef, true);
    QCOMPARE(visibility(*doc), QStringLiteral("vvv--vvvv"));
    QVERIFY(!QTextDocLayout::isFolded(statedef));
    QVERIFY(QTextDocLayout::isFolded(inner));

    QTextDocLayout::doFoldOrUnfold(inner, true);
    QCOMPARE(visibility(*doc), QStringLiteral("vvvvvvvvv"));
}

void TestDocLayout::foldWithoutFoldableLinesChangesNothing()
{
    auto doc = foldDocument({ 0, 1, 1, 0 });
    const QTextBlock flat = doc->findBlockByNumber(1); // next line on the same level
    const QTextBlock last = doc->findBlockByNumber(3);
    QVERIFY(!QTextDocLayout::canFold(flat));
    QVERIFY(!QTextDocLayout::canFold(last));

    QTextDocLayout::doFoldOrUnfold(flat, false);
    QVERIFY(!QTextDocLayout::isFolded(flat));
    // The flag is set by hand on a line that cannot be folded, to show that the unfold request
    // returns without touching it.
    QTextDocLayout::setFolded(last, true);
    QTextDocLayout::doFoldOrUnfold(last, true);
    QVERIFY(QTextDocLayout::isFolded(last)); // not even the flag changes
    QCOMPARE(visibility(*doc), QStringLiteral("vvvv"));
}

void TestDocLayout::lastLineIsNeverHidden()
{
    auto doc = foldDocument({ 0, 1, 0, 1, 2, 1 });
    const QTextBlock last = doc->findBlockByNumber(2); // its section runs to the end
    QTextDocLayout::doFoldOrUnfold(last, false);
    QCOMPARE(visibility(*doc), QStringLiteral("vvv--v"));
    QVERIFY(QTextDocLayout::isFolded(last));
    QTextDocLayout::doFoldOrUnfold(last, true);
    QCOMPARE(visibility(*doc), QStringLiteral("vvvvvv"));
    QVERIFY(!QTextDocLayout::isFolded(last));
}

void TestDocLayout::message_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    // The spans are 3 to 7 and 5 to 10, with both ends included. Column 7 therefore lies in both
    // and gives the first one stored, 8 lies in the second alone, and 11 is past both.
    QTest::newRow("before the span") << 2 << QString();
    QTest::newRow("first column") << 3 << QStringLiteral("first");
    QTest::newRow("overlap: first stored wins") << 5 << QStringLiteral("first");
    QTest::newRow("end column still matches") << 7 << QStringLiteral("first");
    QTest::newRow("only the second covers") << 8 << QStringLiteral("second");
    QTest::newRow("after both") << 11 << QString();
}

void TestDocLayout::message()
{
    QFETCH(int, column);
    QFETCH(QString, expected);
    // Looking up a message needs just the line's data, so no document is built.
    QTextEditorBlockData d;
    d.messages = { { QSynMsgError, 3, 7, QStringLiteral("first") },
        { QSynMsgWarning, 5, 10, QStringLiteral("second") } };
    QCOMPARE(d.message(column), expected);
}

void TestDocLayout::brackets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("anchor"); // where the cursor ends, anchor and position
    QTest::addColumn<int>("position");

    // The forward match starts at the bracket after the cursor and ends behind its partner: in
    // "([])" the inner pair is passed over and the closing bracket at 3 gives position 4.
    QTest::newRow("forward over nested pair") << "([])" << "forward" << 0 << true << 0 << 4;
    // Matching counts opening and closing brackets without comparing their shapes, so a square
    // bracket closes a round one.
    QTest::newRow("forward pairs ( with ]") << "(]" << "forward" << 0 << true << 0 << 2;
    // A line break counts as one position, so the closing bracket is at 5 and the cursor ends at
    // 6; the empty line between has no brackets and must not stop the search.
    QTest::newRow("forward across lines") << "(a\n\nb)" << "forward" << 0 << true << 0 << 6;
    // Two brackets open and one closes, so the search reaches the end of the text with one still
    // open and the cursor stays at 0.
    QTest::newRow("forward unclosed") << "((x)" << "forward" << 0 << false << 0 << 0;
    QTest::newRow("forward not before a bracket") << "a()" << "forward" << 0 << false << 0 << 0;
    QTest::newRow("forward before a closing bracket") << "()" << "forward" << 1 << false << 1 << 1;
    QTest::newRow("backward three lines up") << "(x\ny\nz\nw)" << "backward" << 9 << true << 9 << 0;
    QTest::newRow("backward over nested pair") << "(())" << "backward" << 4 << true << 4 << 0;
    QTest::newRow("backward after a plain character") << "(x)y" << "backward" << 4 << false << 4 << 4;
    // The backward match looks at the character before the cursor on the same line, so the bracket
    // that ends the previous line does not count.
    QTest::newRow("backward at line start") << "()\nx" << "backward" << 3 << false << 3 << 3;

    // The searches look for the pair enclosing the cursor.
    QTest::newRow("next: pair at the cursor") << "(a[b]c)" << "next" << 2 << true << 5 << 5;
    QTest::newRow("next: skips inner pair") << "(a[b]c)" << "next" << 1 << true << 7 << 7;
    QTest::newRow("next: keeps anchor") << "(a[b]c)" << "next+" << 1 << true << 1 << 7;
    QTest::newRow("next: none") << "(a)b" << "next" << 3 << false << 3 << 3;
    // The section search ignores round brackets: from 3 it passes the closing one at 5 and ends
    // behind the square one at 8, position 9.
    QTest::newRow("next section bracket") << "[a (b) c]" << "nextBlock" << 3 << true << 9 << 9;
    QTest::newRow("previous: skips inner pair") << "(a[b]c)" << "previous" << 6 << true << 0 << 0;
    // The bracket at 4, just before the cursor, is not counted as an inner pair to skip. If it
    // were, the search would go on to 0 instead of stopping at 2.
    QTest::newRow("previous: closing before cursor ignored")
        << "(a[b]c)" << "previous" << 5 << true << 2 << 2;
    QTest::newRow("previous: keeps anchor") << "x\n(a[b]c)" << "previous+" << 8 << true << 8 << 2;
    QTest::newRow("previous section bracket") << "[a (b) c]" << "previousBlock" << 5 << true << 0 << 0;
}

void TestDocLayout::brackets()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    QFETCH(int, cursor);
    QFETCH(bool, found);
    QFETCH(int, anchor);
    QFETCH(int, position);
    auto doc = bracketDocument(text);
    QTextCursor c(doc.get());
    c.setPosition(cursor);
    if (how == QLatin1String("forward") || how == QLatin1String("backward")) {
        // Matching starts by dropping any selection, found or not.
        c.setPosition(cursor == 0 ? int(text.size()) : 0);
        // Selects from the far end of the text, or from its start, up to the cursor. Rows that
        // find nothing expect anchor and position to be equal, which holds only if this selection
        // was dropped.
        c.setPosition(cursor, QTextCursor::KeepAnchor);
        QVERIFY(c.hasSelection());
    }

    bool result = false;
    // The order of the tests matters: "nextBlock" also begins with "next", and "previousBlock"
    // with "previous", so the longer names come first. A trailing plus sign asks the plain
    // searches to keep the anchor.
    if (how == QLatin1String("forward"))
        result = QTextEditorBlockData::matchCursorForward(&c);
    else if (how == QLatin1String("backward"))
        result = QTextEditorBlockData::matchCursorBackward(&c);
    else if (how.startsWith(QLatin1String("nextBlock")))
        result = QTextEditorBlockData::findNextBlockClosingParenthesis(&c);
    else if (how.startsWith(QLatin1String("next")))
        result = QTextEditorBlockData::findNextClosingParenthesis(&c, how.endsWith('+'));
    else if (how.startsWith(QLatin1String("previousBlock")))
        result = QTextEditorBlockData::findPreviousBlockOpenParenthesis(&c, true);
    else
        result = QTextEditorBlockData::findPreviousOpenParenthesis(&c, how.endsWith('+'));

    QCOMPARE(result, found);
    QCOMPARE(c.anchor(), anchor);
    QCOMPARE(c.position(), position);
}

QTEST_MAIN(TestDocLayout)
#include "tst_doclayout.moc"
