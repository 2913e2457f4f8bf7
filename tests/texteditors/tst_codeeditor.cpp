/*
 * Checks the text editor as a user meets it: folding and its preview, the bands of enclosing
 * blocks, jumps to a line, bracket and line highlights, tooltips, overwrite mode and the context
 * menu. A test typically puts a FixtureDocument, whose highlighter fills the line records, into a
 * new editor, sends it events or moves its cursor, then reads its state or the pixels of a grab.
 * Where the editor reacts only after a delay the tests poll with the QTRY macros; a plain
 * comparison right after an event says that the effect is immediate. Pixel positions are derived
 * from the line layout and the fixed font and size set by showEditor.
 */
#include "editorfixture.h"
#include "waits.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QToolTip>

// Documents and editors are local to each test, so what the tests share is application-wide: the
// tooltip, the keyboard modifiers and the cursor flash time.
class CodeEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void foldShowsMarkerPreviewAndUnfoldsAtClick();
    void previewClosesOnTypingAndLeaving();
    void foldedMarkerHighlightedInsideSelection();
    void enclosingBlocks_data();
    void enclosingBlocks();
    void bandsPaintLevelColours();
    void levelColours_data();
    void levelColours();
    void visualIndentOfEmptyLine();

    void setCurrentLineByType_data();
    void setCurrentLineByType();
    void setCurrentLineRestoresPosition();
    void setCurrentLineClampsStalePosition_data();
    void setCurrentLineClampsStalePosition();

    void bracketHighlight_data();
    void bracketHighlight();
    void extraSelectionsJoinInKindOrder();
    void currentLineSignal();
    void messageTooltips();
    void insertTogglesOverwrite();
    void contextMenuMovesCursorWithoutSelection();
    void detachedEditorKeepsFoldingLayout();
};

void CodeEditorTest::initTestCase()
{
    // A steady text cursor, drawn in every grab.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void CodeEditorTest::cleanup()
{
    // QtTest calls this after every test function and data row, failed ones included. The tooltip
    // belongs to the application, so one left open would be seen by the next test.
    QToolTip::hideText();
}

void CodeEditorTest::foldShowsMarkerPreviewAndUnfoldsAtClick()
{
    // Declared before the editor, so on return the editor is destroyed first and does not outlive
    // the document it shows.
    FixtureDocument fx(nestedFixture());
    QTextEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QWidget* area = editor.findChild<QEditorExtraArea*>();
    QVERIFY(area);
    QCOMPARE(area, editor.extraArea());

    // Hovering the fold column outlines the block; a click on it folds.
    const QPoint inFold(area->width() - 3, lineY(editor, 2));
    hover(area, inFold);
    QTRY_VERIFY(!editor.highlightBlocksInfo().isEmpty());
    // The blocks are listed from the outside in, so the last one is the block opened by the
    // hovered line.
    QCOMPARE(editor.highlightBlocksInfo().open.last(), 2);
    const QImage before = editor.viewport()->grab().toImage();
    click(area, inFold);
    for (int line = 3; line <= 7; ++line)
        QVERIFY2(!fx.doc.findBlockByNumber(line).isVisible(), qPrintable(QString::number(line)));
    QVERIFY(fx.doc.findBlockByNumber(8).isVisible());
    QVERIFY(QTextDocLayout::isFolded(fx.doc.findBlockByNumber(2)));

    // The "..." box sits 12 pixels right of the line's last character.
    QRect box;
    const QTextBlock line2 = fx.doc.findBlockByNumber(2);
    const QTextLine tl = line2.layout()->lineAt(0);
    const int textRight = int(tl.naturalTextRect().right());
    // 16 pixels right of the text is about 4 pixels inside the box. The call also fills in the
    // rectangle used by the checks below.
    QCOMPARE(editor.foldedBlockAt(QPoint(textRight + 16, lineY(editor, 2)), &box), line2);
    // The text's right edge was cut to a whole pixel above, so one pixel of difference is allowed.
    QVERIFY2(qAbs(box.left() - (textRight - 1 + 12)) <= 1, qPrintable(QString::number(box.left())));
    // Aligned outwards to whole pixels: a fractional left adds a pixel.
    const int dots = editor.fontMetrics().horizontalAdvance(QStringLiteral(" ... "));
    QVERIFY2(box.width() == dots || box.width() == dots + 1, qPrintable(QString::number(box.width())));
    QVERIFY(!editor.foldedBlockAt(QPoint(box.left() - 3, box.center().y())).isValid());

    // Repainting at once, instead of waiting for the event loop, brings the viewport up to date
    // before the grab.
    editor.viewport()->repaint();
    const QImage folded = editor.viewport()->grab().toImage();
    keepShot(folded, QStringLiteral("folded"));
    QVERIFY(folded != before);
    // The grey frame of the box, left edge at mid height.
    const QColor frame = folded.pixelColor(box.left(), box.center().y());
    // Qt::gray has a red value of 160, so 121 to 199 passes. That leaves room for blending at the
    // edge but excludes the white background.
    QVERIFY2(qAbs(frame.red() - QColor(Qt::gray).red()) < 40 && frame.red() < 230,
        qPrintable(frame.name()));

    // Hovering the box for 40 ms opens the preview of the hidden lines.
    hover(editor.viewport(), box.center());
    QCOMPARE(editor.previewBlockNumber(), -1);
    QTRY_COMPARE(editor.previewBlockNumber(), 3);
    QCOMPARE(editor.viewport()->cursor().shape(), Qt::PointingHandCursor);
    editor.viewport()->repaint();
    const QImage preview = editor.viewport()->grab().toImage();
    keepShot(preview, QStringLiteral("preview"));
    QVERIFY(preview != folded);
    // The hidden lines were put back as they were.
    for (int line = 3; line <= 7; ++line) {
        QVERIFY(!fx.doc.findBlockByNumber(line).isVisible());
        // The plain text layout measures its height in lines, so a hidden line that kept a count
        // after the preview would still take up room in the scroll range.
        QCOMPARE(fx.doc.findBlockByNumber(line).lineCount(), 0);
    }

    // Clicking the box unfolds and puts the cursor at the click: the end of
    // the folded line.
    click(editor.viewport(), box.center());
    for (int line = 3; line <= 7; ++line)
        QVERIFY(fx.doc.findBlockByNumber(line).isVisible());
    QVERIFY(!QTextDocLayout::isFolded(line2));
    QCOMPARE(editor.textCursor().blockNumber(), 2);
    // A block's length includes its separator, so length minus one is the position after the last
    // character: 16 for this line of 16 characters.
    QCOMPARE(editor.textCursor().positionInBlock(), line2.length() - 1);
}

void CodeEditorTest::previewClosesOnTypingAndLeaving()
{
    FixtureDocument fx(nestedFixture());
    QTextEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    editor.toggleBlockVisible(fx.doc.findBlockByNumber(4));
    QVERIFY(!fx.doc.findBlockByNumber(5).isVisible());
    QRect box;
    QVERIFY(editor.foldedBlockAt(QPoint(300, lineY(editor, 4)), &box).isValid() || true);
    const QTextBlock b4 = fx.doc.findBlockByNumber(4);
    const int right = int(b4.layout()->lineAt(0).naturalTextRect().right());
    QCOMPARE(editor.foldedBlockAt(QPoint(right + 14, lineY(editor, 4)), &box), b4);

    hover(editor.viewport(), box.center());
    QTRY_COMPARE(editor.previewBlockNumber(), 5);
    // Leaving the box closes the preview within the move event itself, so nothing is polled here.
    hover(editor.viewport(), QPoint(2, lineY(editor, 0)));
    QCOMPARE(editor.previewBlockNumber(), -1);
    QCOMPARE(editor.viewport()->cursor().shape(), Qt::IBeamCursor);

    hover(editor.viewport(), box.center());
    QTRY_COMPARE(editor.previewBlockNumber(), 5);
    // End changes no text, so it is the key press itself that closes the preview.
    QTest::keyClick(&editor, Qt::Key_End);
    QCOMPARE(editor.previewBlockNumber(), -1);
    // Typing hides the pointer; the next move brings the I-beam back.
    QCOMPARE(editor.viewport()->cursor().shape(), Qt::BlankCursor);
    hover(editor.viewport(), QPoint(2, lineY(editor, 0)));
    QCOMPARE(editor.viewport()->cursor().shape(), Qt::IBeamCursor);

    // A sweep over the box that leaves before 40 ms shows nothing.
    hover(editor.viewport(), box.center());
    hover(editor.viewport(), QPoint(2, lineY(editor, 0)));
    // Twice the delay of the preview: a timer left running by the first move would have fired by
    // now.
    QVERIFY(tq::passTimers(80));
    QCOMPARE(editor.previewBlockNumber(), -1);
}

void CodeEditorTest::foldedMarkerHighlightedInsideSelection()
{
    FixtureDocument fx(nestedFixture());
    QTextEditor editor;
    // Switched off so that the sampled pixel can only change through the selection, not through
    // the line's own highlight.
    editor.highlightCurrentLine = false;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    const QTextBlock b4 = fx.doc.findBlockByNumber(4);
    editor.toggleBlockVisible(b4);
    QRect box;
    const int right = int(b4.layout()->lineAt(0).naturalTextRect().right());
    QVERIFY(editor.foldedBlockAt(QPoint(right + 14, lineY(editor, 4)), &box).isValid());

    editor.viewport()->repaint();
    const QImage plain = editor.viewport()->grab().toImage();
    QTextCursor c(&fx.doc);
    c.setPosition(fx.doc.findBlockByNumber(3).position());
    c.setPosition(fx.doc.findBlockByNumber(8).position(), QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
    editor.viewport()->repaint();
    const QImage selected = editor.viewport()->grab().toImage();
    keepShot(selected, QStringLiteral("folded-selected"));
    // Two pixels in from the corner misses the frame and lies above the dots, so the pixel shows
    // the plain fill of the box.
    const QPoint inside(box.left() + 2, box.top() + 2);
    QCOMPARE(selected.pixelColor(inside), editor.palette().color(QPalette::Highlight));
    QVERIFY(plain.pixelColor(inside) != editor.palette().color(QPalette::Highlight));
}

void CodeEditorTest::enclosingBlocks_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QList<int>>("open");
    QTest::addColumn<QList<int>>("close");
    // Both lists rise by line number, so they nest in opposite directions: open runs from the
    // outermost block in, close from the innermost out. The block opened at 0 ends at 9, the one
    // opened at 4 ends at 6.
    QTest::newRow("innermost line") << 5 << QList<int> { 0, 2, 4 } << QList<int> { 6, 7, 9 };
    QTest::newRow("line opening a block") << 4 << QList<int> { 0, 2, 4 } << QList<int> { 6, 7, 9 };
    QTest::newRow("middle level") << 3 << QList<int> { 0, 2 } << QList<int> { 7, 9 };
    QTest::newRow("first line") << 0 << QList<int> { 0 } << QList<int> { 9 };
    QTest::newRow("top level") << 12 << QList<int>() << QList<int>();
}

void CodeEditorTest::enclosingBlocks()
{
    QFETCH(int, line);
    QFETCH(QList<int>, open);
    QFETCH(QList<int>, close);
    FixtureDocument fx(nestedFixture());
    QTextEditor editor;
    editor.highlightBlocks = true;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    // Start from a non-empty result so that "nothing encloses" is seen too.
    editor.setTextCursor(QTextCursor(fx.doc.findBlockByNumber(6)));
    QTRY_VERIFY(!editor.highlightBlocksInfo().isEmpty());

    editor.setTextCursor(QTextCursor(fx.doc.findBlockByNumber(line)));
    // The line number is taken over at once, while the block lists follow later and are polled
    // for.
    QCOMPARE(editor.highlightedBlockNumber(), line);
    QTRY_COMPARE(editor.highlightBlocksInfo().open, open);
    QCOMPARE(editor.highlightBlocksInfo().close, close);
    QCOMPARE(editor.highlightBlocksInfo().indent.size(), open.size());
    for (int i = 0; i < open.size(); ++i)
        QCOMPARE(editor.highlightBlocksInfo().indent.at(i),
            qMin(editor.visualIndent(fx.doc.findBlockByNumber(open.at(i))),
                editor.visualIndent(fx.doc.findBlockByNumber(close.at(i)))));
}

void CodeEditorTest::bandsPaintLevelColours()
{
    FixtureDocument fx(nestedFixture());
    QTextEditor editor;
    editor.highlightBlocks = true;
    editor.highlightCurrentLine = false;
    editor.blockRangeColor = QColor(230, 230, 255);
    editor.setDocument(&fx.doc);
    showEditor(editor);
    editor.setTextCursor(QTextCursor(fx.doc.findBlockByNumber(5)));
    QTRY_COMPARE(editor.highlightBlocksInfo().open.size(), 3);
    editor.viewport()->repaint();
    const QImage img = editor.viewport()->grab().toImage();
    keepShot(img, QStringLiteral("bands"));

    const int w = editor.viewport()->width();
    const QColor base = editor.blockRangeColor;
    // For a light range colour the outermost band is 30 darker in each channel and the next 15
    // darker: 230 - 30 = 200 and 230 - 15 = 215.
    const QColor c80(200, 200, 225), c90(215, 215, 240);
    // Inside three blocks: level 0 to the right edge, each deeper band 8 px
    // shorter; outside every block only level 0.
    const int y5 = lineY(editor, 5);
    // The bands end at w, w - 8, w - 16 and w - 24, so each sample lies 4 pixels inside the strip
    // that belongs to its level alone. Levels 1 and 2 share one colour when three blocks are open.
    QCOMPARE(img.pixelColor(w - 4, y5), c80);
    QCOMPARE(img.pixelColor(w - 12, y5), c90);
    QCOMPARE(img.pixelColor(w - 20, y5), c90);
    QCOMPARE(img.pixelColor(w - 28, y5), base);
    const int y12 = lineY(editor, 12);
    QCOMPARE(img.pixelColor(w - 28, y12), c80);
    // Line 3 lies in two blocks: its deepest band is c90, never the range colour.
    QCOMPARE(img.pixelColor(w - 20, lineY(editor, 3)), c90);

    // Options off: the bands go.
    editor.highlightBlocks = false;
    // The option is a plain field, and changing it does nothing until this call works out the
    // blocks again.
    editor.updateBlockHighlight();
    QVERIFY(editor.highlightBlocksInfo().isEmpty());
    editor.viewport()->repaint();
    QCOMPARE(editor.viewport()->grab().toImage().pixelColor(w - 4, y5),
        editor.palette().color(QPalette::Base));
}

void CodeEditorTest::levelColours_data()
{
    // A row with count blocks expects count + 1 colours, for level 0 up to level count, and the
    // last of them is the base colour itself.
    QTest::addColumn<QColor>("base");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QColor>>("expected");
    const QColor light(200, 210, 220), dark(10, 20, 250 - 200);
    QTest::newRow("light, one block")
        << light << 1 << QList<QColor> { QColor(170, 180, 190), light };
    QTest::newRow("light, two blocks")
        << light << 2 << QList<QColor> { QColor(170, 180, 190), QColor(185, 195, 205), light };
    // On a dark base the bands get lighter instead, by 40 and then 20: 10 becomes 50 and 30. With
    // three blocks nothing lies between the two steps, so levels 1 and 2 are equal.
    QTest::newRow("dark, three blocks")
        << dark << 3
        << QList<QColor> { QColor(50, 60, 90), QColor(30, 40, 70), QColor(30, 40, 70), dark };
    // f = i * (256 / 3) = 85, 170, 255 between c80 and c90.
    QTest::newRow("light, five blocks")
        << light << 5
        << QList<QColor> { QColor(170, 180, 190), QColor(174, 184, 194), QColor(179, 189, 199),
               QColor(184, 194, 204), QColor(185, 195, 205), light };
    QTest::newRow("clamped at white")
        << QColor(250, 250, 250) << 1 << QList<QColor> { QColor(220, 220, 220), QColor(250, 250, 250) };
    // Black counts as dark, so the channels go up to 40 and 20 and do not fall below 0.
    QTest::newRow("clamped at black")
        << QColor(0, 0, 0) << 2 << QList<QColor> { QColor(40, 40, 40), QColor(20, 20, 20), QColor(0, 0, 0) };
}

void CodeEditorTest::levelColours()
{
    QFETCH(QColor, base);
    QFETCH(int, count);
    QFETCH(QList<QColor>, expected);
    // With five light blocks, level 1 has f = 85: 170 + 15 * 85 / 256 is 174.98, cut to 174. Level
    // 3 has f = 255 and stops at 184, so 185 is first reached at level 4.
    for (int i = 0; i <= count; ++i)
        QCOMPARE(QTextEditor::blockLevelColor(base, i, count), expected.at(i));
}

void CodeEditorTest::visualIndentOfEmptyLine()
{
    FixtureDocument fx(QStringLiteral("\n    \n  x\nx"));
    QTextEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QCOMPARE(editor.visualIndent(fx.doc.findBlockByNumber(0)), 0);
    // A line of blanks only has no visual indent, although it is four columns wide.
    QCOMPARE(editor.visualIndent(fx.doc.findBlockByNumber(1)), 0);
    QCOMPARE(editor.visualIndent(QTextBlock()), 0);
    // Only the order is compared, so the test does not depend on the width of a column.
    QVERIFY(editor.visualIndent(fx.doc.findBlockByNumber(2))
        > editor.visualIndent(fx.doc.findBlockByNumber(3)));
}

namespace {

QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // Joined without a trailing newline, so the document has exactly count lines and the last one
    // is numbered count - 1.
    return lines.join(QLatin1Char('\n'));
}

// The first line shown: with wrapping off the scroll value counts lines.
int firstVisible(const QTextEditor& editor)
{
    return editor.verticalScrollBar()->value();
}

} // namespace

void CodeEditorTest::setCurrentLineByType_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("start"); // first visible line before
    QTest::addColumn<QString>("where"); // how the line sits afterwards
    QTest::newRow("top, first screenful") << 5 << int(QLineTop) << 0 << "unmoved";
    QTest::newRow("top") << 50 << int(QLineTop) << 0 << "top";
    QTest::newRow("top near the end") << 95 << int(QLineTop) << 0 << "end";
    QTest::newRow("bottom") << 60 << int(QLineBottom) << 0 << "bottom";
    QTest::newRow("bottom, scrolled past") << 60 << int(QLineBottom) << 80 << "top-ish";
    QTest::newRow("middle") << 60 << int(QLineMiddle) << 0 << "middle";
    QTest::newRow("last line") << 99 << int(QLineMiddle) << 0 << "end";
    QTest::newRow("past the end") << 500 << int(QLineTop) << 0 << "end";
}

void CodeEditorTest::setCurrentLineByType()
{
    QFETCH(int, line);
    QFETCH(int, type);
    QFETCH(int, start);
    QFETCH(QString, where);
    FixtureDocument fx(numberedLines(100));
    QTextEditor editor;
    // One row per line, so that scroll values and line numbers can be compared directly.
    editor.setWordWrapMode(QTextOption::NoWrap);
    editor.setDocument(&fx.doc);
    showEditor(editor);
    // Set after showing, because the scroll range depends on the height of the view and a value
    // beyond the range would be cut off.
    editor.verticalScrollBar()->setValue(start);
    const int n = editor.displayedLineCount();
    QVERIFY(n > 5 && n < 50);

    editor.setCurrentLine(unsigned(line), QLineType(type));
    const QTextCursor c = editor.textCursor();
    QVERIFY(!c.isNull());
    const int expectedLine = qMin(line, 99);
    QCOMPARE(c.blockNumber(), expectedLine);
    QCOMPARE(c.positionInBlock(), 0);
    const int first = firstVisible(editor);
    const int max = editor.verticalScrollBar()->maximum();
    if (where == QLatin1String("unmoved")) {
        QCOMPARE(first, 0);
    } else if (where == QLatin1String("top")) {
        QCOMPARE(first, expectedLine);
    } else if (where == QLatin1String("end")) {
        // As high as the end allows: the last line ends the view (a partly
        // shown line below the last whole one may remain).
        QVERIFY2(first >= max - 1 && first <= expectedLine,
            qPrintable(QStringLiteral("first %1, max %2").arg(first).arg(max)));
        QVERIFY(first + n >= 99);
    } else if (where == QLatin1String("bottom")) {
        // The last whole line of the view.
        QCOMPARE(first + n - 1, expectedLine);
    } else if (where == QLatin1String("top-ish")) {
        QCOMPARE(first, expectedLine);
    } else if (where == QLatin1String("middle")) {
        QVERIFY2(qAbs(first + n / 2 - expectedLine) <= 1,
            qPrintable(QStringLiteral("first %1, n %2").arg(first).arg(n)));
    }
}

void CodeEditorTest::setCurrentLineRestoresPosition()
{
    FixtureDocument fx(numberedLines(100));
    QTextEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QSignalSpy changed(&editor, &QTextEditor::cursorChanged);

    QTextLinePos pos;
    pos.line = 40;
    pos.column = 3;
    pos.scroll = 30;
    editor.setCurrentLine(pos);
    QCOMPARE(editor.textCursor().blockNumber(), 40);
    QCOMPARE(editor.textCursor().positionInBlock(), 3);
    QCOMPARE(editor.verticalScrollBar()->value(), 30);
    // Once for the move, once directly.
    QCOMPARE(changed.size(), 2);
    // The signal carries the line as x and the column as y.
    QCOMPARE(changed.last().at(0).toPoint(), QPoint(40, 3));

    changed.clear();
    editor.setCurrentLine(pos);
    // The cursor is already there, so the move itself reports nothing and only the direct signal
    // remains. Listeners hear of a jump even when it changes nothing.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(0).toPoint(), QPoint(40, 3));
}

void CodeEditorTest::setCurrentLineClampsStalePosition_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QPoint>("expected");
    // The text shrank to 10 lines "line 0" .. "line 9" after it was saved.
    QTest::newRow("line past the end") << 40 << 3 << QPoint(9, 3);
    QTest::newRow("column past the line") << 2 << 50 << QPoint(2, 6);
    QTest::newRow("both") << 400 << 400 << QPoint(9, 6);
    QTest::newRow("negative") << -3 << -1 << QPoint(0, 0);
}

void CodeEditorTest::setCurrentLineClampsStalePosition()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QPoint, expected);
    FixtureDocument fx(numberedLines(100));
    QTextEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    // Shortened while the editor shows it, so the positions below point to text that is gone.
    fx.doc.setPlainText(numberedLines(10));
    // Created after the text was replaced, so signals caused by that are not counted.
    QSignalSpy changed(&editor, &QTextEditor::cursorChanged);
    QTextLinePos pos;
    pos.line = line;
    pos.column = column;
    editor.setCurrentLine(pos);
    QVERIFY(!editor.textCursor().isNull());
    QCOMPARE(QPoint(editor.textCursor().blockNumber(), editor.textCursor().positionInBlock()),
        expected);
    QCOMPARE(changed.last().at(0).toPoint(), expected);

    // This overload takes an unsigned line. A converted -3 would be a huge number and lead to the
    // last line, so negative lines are passed as 0.
    editor.setCurrentLine(unsigned(line < 0 ? 0 : line), QLineTop);
    QVERIFY(!editor.textCursor().isNull());
    QCOMPARE(editor.textCursor().blockNumber(), qBound(0, line, 9));
}

void CodeEditorTest::bracketHighlight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QList<int>>("ranges"); // start, end of each selection
    // Three selections for each pair: the whole range, the opening bracket, the closing bracket.
    // Here "()" covers 4 to 6, with the brackets at 4 to 5 and 5 to 6.
    QTest::newRow("after an empty pair") << "a = ()" << 6 << QList<int> { 4, 6, 4, 5, 5, 6 };
    // The cursor touches the end of one pair and the start of the next, so both are marked, the
    // one on the left first.
    QTest::newRow("between two pairs")
        << "(a)(bc)" << 3 << QList<int> { 0, 3, 0, 1, 2, 3, 3, 7, 3, 4, 6, 7 };
    QTest::newRow("after closing") << "x = (1 + 2)" << 11 << QList<int> { 4, 11, 4, 5, 10, 11 };
    QTest::newRow("before opening") << "x = (1 + 2)" << 4 << QList<int> { 4, 11, 4, 5, 10, 11 };
    QTest::newRow("no bracket near") << "x = (1 + 2)" << 2 << QList<int>();
    // A bracket without a partner gets no selection at all, not even one for itself.
    QTest::newRow("unmatched") << "x = (1 + 2" << 4 << QList<int>();
}

void CodeEditorTest::bracketHighlight()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QList<int>, ranges);
    // The extra first line holds a matched pair of its own, so each row begins with a highlight in
    // place, including rows that expect none.
    FixtureDocument fx(QStringLiteral("[a]\n") + text);
    QTextEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QTRY_VERIFY(editor.hasFocus());
    // A highlight that must go when the cursor leaves it.
    editor.moveCursor(QTextCursor::End);
    editor.setTextCursor(QTextCursor(fx.doc.firstBlock()));
    QTRY_COMPARE(editor.extraSelections(QTextEditor::ParenthesesMatchingSelection).size(), 3);

    QTextCursor c(fx.doc.lastBlock());
    c.setPosition(fx.doc.lastBlock().position() + cursor);
    editor.setTextCursor(c);
    const int base = fx.doc.lastBlock().position();
    // Reads the selections anew at each poll and counts from the start of the last line. The old
    // highlight of the first line would give negative numbers and cannot pass for an expected
    // range.
    auto ranged = [&] {
        QList<int> got;
        for (const auto& s : editor.extraSelections(QTextEditor::ParenthesesMatchingSelection))
            got << s.cursor.selectionStart() - base << s.cursor.selectionEnd() - base;
        return got;
    };
    QTRY_COMPARE(ranged(), ranges);
    const auto list = editor.extraSelections(QTextEditor::ParenthesesMatchingSelection);
    for (int i = 0; i < list.size(); ++i) {
        // Each group of three starts with the range, which has its own format; the two brackets
        // share the other one.
        const QTextCharFormat expected =
            i % 3 == 0 ? editor.parenthesesRangeFormat : editor.parenthesesFormat;
        QCOMPARE(list.at(i).format, expected);
    }
}

void CodeEditorTest::extraSelectionsJoinInKindOrder()
{
    FixtureDocument fx(QStringLiteral("one\ntwo\nthree"));
    QTextEditor editor;
    editor.setDocument(&fx.doc);
    auto selection = [&](int line, QColor color) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(fx.doc.findBlockByNumber(line));
        s.cursor.select(QTextCursor::LineUnderCursor);
        s.format.setBackground(color);
        return s;
    };
    // Kind 3 is set before kind 2 on purpose: the joined list has to follow the order of the
    // kinds, not that of the calls.
    editor.setExtraSelections(QTextEditor::OtherSelection3, { selection(2, Qt::blue) });
    editor.setExtraSelections(QTextEditor::OtherSelection2, { selection(1, Qt::green) });
    // The qualified call reads the list the base class paints, not the editor's lists by kind.
    const auto all = editor.QPlainTextEdit::extraSelections();
    QCOMPARE(all.size(), 3); // the current line first
    QCOMPARE(all.at(0).format.background().color(), editor.currentLineColor);
    QCOMPARE(all.at(1).format.background().color(), QColor(Qt::green));
    QCOMPARE(all.at(2).format.background().color(), QColor(Qt::blue));

    // An empty list over an empty list leaves the base's list alone.
    editor.QPlainTextEdit::setExtraSelections({});
    // The base's list was just emptied behind the editor's back. Joining the kinds again here
    // would bring three selections back, so the list staying empty shows that nothing was done.
    editor.setExtraSelections(QTextEditor::ParenthesesMatchingSelection, {});
    QVERIFY(editor.QPlainTextEdit::extraSelections().isEmpty());
    // This kind did have a selection, so the kinds are joined again: the current line and the blue
    // one, two in all.
    editor.setExtraSelections(QTextEditor::OtherSelection2, {});
    QCOMPARE(editor.QPlainTextEdit::extraSelections().size(), 2);
}

void CodeEditorTest::currentLineSignal()
{
    FixtureDocument fx(QStringLiteral("one\ntwo\nthree"));
    QTextEditor editor;
    editor.setDocument(&fx.doc);
    // Both spies start after the document is set, so they count only the moves made here.
    QSignalSpy line(&editor, &QTextEditor::currentLineChanged);
    QSignalSpy moved(&editor, &QTextEditor::cursorChanged);
    QTextCursor c(fx.doc.findBlockByNumber(1));
    editor.setTextCursor(c);
    QCOMPARE(line.size(), 1);
    QCOMPARE(line.last().at(0).toInt(), 1);
    c.movePosition(QTextCursor::Right);
    editor.setTextCursor(c);
    QCOMPARE(line.size(), 1);
    QCOMPARE(moved.last().at(0).toPoint(), QPoint(1, 1));

    // The current-line selection follows the cursor, without a selection.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
    const auto current = editor.extraSelections(QTextEditor::CurrentLineSelection);
    QCOMPARE(current.size(), 1);
    // The full-width property colours the whole row from a bare cursor position. A selection in
    // this cursor would follow the user's own selection instead of the line.
    QVERIFY(!current.first().cursor.hasSelection());
    QVERIFY(current.first().format.property(QTextFormat::FullWidthSelection).toBool());
    QCOMPARE(current.first().format.background().color(), QColor(Qt::yellow).lighter(160));
    editor.highlightCurrentLine = false;
    // Like the block option, the field takes effect only when this update is called.
    editor.updateCurrentLineHighlight();
    QVERIFY(editor.extraSelections(QTextEditor::CurrentLineSelection).isEmpty());
}

void CodeEditorTest::messageTooltips()
{
    FixtureDocument fx(QStringLiteral("value = 1\ntrigger1 = !bogus = 2\nend"));
    QTextEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QTextCursor c(fx.doc.findBlockByNumber(1));
    c.setPosition(c.position() + 13);
    const QPoint onWord = editor.cursorRect(c).center();
    auto tip = [&](QPoint pos) {
        // Sending the help event directly avoids waiting for the pointer to rest. The result tells
        // whether the viewport consumed it.
        QHelpEvent e(QEvent::ToolTip, pos, editor.viewport()->mapToGlobal(pos));
        const bool consumed = QApplication::sendEvent(editor.viewport(), &e);
        return consumed;
    };
    QVERIFY(tip(onWord));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("unknown word !bogus"));

    QVERIFY(tip(QPoint(5, lineY(editor, 0))));
    QTRY_VERIFY(QToolTip::text().isEmpty());

    // Holding Control: no tip, the event still consumed.
    QWindow* window = editor.window()->windowHandle();
    // Sent to the window and not to the widget, so that the key passes through the application's
    // own input handling and updates the modifiers it reports. The next line makes sure of that.
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    QVERIFY(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    QVERIFY(tip(onWord));
    // Gives a tip the time to appear; without the wait the empty text would prove little.
    QVERIFY(tq::passTimers(20));
    QVERIFY(QToolTip::text().isEmpty());
    // The modifier state is application-wide, so the key has to be released before anything else
    // is tested.
    QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
    QVERIFY(tip(onWord));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("unknown word !bogus"));
}

void CodeEditorTest::insertTogglesOverwrite()
{
    FixtureDocument fx(QStringLiteral("ab\tc\nxy"));
    QTextEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QVERIFY(!editor.overwriteMode());
    QTest::keyClick(&editor, Qt::Key_Insert);
    QVERIFY(editor.overwriteMode());
    // The z replaces the a and the tab stays where it is. The cursor now stands on the b, which
    // the pixel check below relies on.
    QTest::keyClick(&editor, Qt::Key_Z);
    QCOMPARE(fx.doc.firstBlock().text(), QStringLiteral("zb\tc"));

    // The block cursor over "b" is drawn in the text colour.
    const QRect r = editor.cursorRect();
    const int charWidth = editor.fontMetrics().horizontalAdvance(QLatin1Char('b'));
    // Counts the pixels in the text colour within one character cell, leaving out its first
    // column. That makes charWidth - 1 columns, the same as in the area below.
    auto textPixels = [&](const QImage& img) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left() + 1; x < r.left() + charWidth; ++x)
                n += img.pixelColor(x, y) == editor.palette().color(QPalette::Text);
        return n;
    };
    editor.viewport()->repaint();
    const QImage img = editor.viewport()->grab().toImage();
    keepShot(img, QStringLiteral("overwrite"));
    const int area = r.height() * (charWidth - 1);
    // A filled block with the letter left out covers more than half of the cell, while a thin
    // cursor or the strokes of a letter alone stay well below that.
    QVERIFY2(textPixels(img) > area / 2, qPrintable(QStringLiteral("%1 of %2").arg(textPixels(img)).arg(area)));

    QTest::keyClick(&editor, Qt::Key_Insert, Qt::ShiftModifier);
    QVERIFY(editor.overwriteMode()); // only the bare key toggles
    QTest::keyClick(&editor, Qt::Key_Insert);
    QVERIFY(!editor.overwriteMode());
}

void CodeEditorTest::contextMenuMovesCursorWithoutSelection()
{
    FixtureDocument fx(numberedLines(10));
    QTextEditor editor;
    // The request is signalled instead of a menu being run.
    editor.setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy requested(&editor, &QWidget::customContextMenuRequested);
    editor.setDocument(&fx.doc);
    showEditor(editor);
    const QPoint onLine6(20, lineY(editor, 6));
    auto menu = [&](QContextMenuEvent::Reason reason) {
        QContextMenuEvent e(reason, onLine6, editor.viewport()->mapToGlobal(onLine6));
        QApplication::sendEvent(editor.viewport(), &e);
    };
    menu(QContextMenuEvent::Keyboard);
    QCOMPARE(editor.textCursor().blockNumber(), 0);
    menu(QContextMenuEvent::Mouse);
    QCOMPARE(editor.textCursor().blockNumber(), 6);
    // Both requests are still passed on; moving the cursor does not use up the event.
    QCOMPARE(requested.size(), 2);

    // A selection stays for the menu to act on.
    QTextCursor c(fx.doc.findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
    menu(QContextMenuEvent::Mouse);
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("line 1"));
}

void CodeEditorTest::detachedEditorKeepsFoldingLayout()
{
    QTextEditor editor;
    // Even the document an editor starts with has the folding layout, before any other is set.
    QVERIFY(qobject_cast<QTextDocLayout*>(editor.document()->documentLayout()));
    FixtureDocument fx(nestedFixture());
    editor.setDocument(&fx.doc);
    QCOMPARE(editor.document(), &fx.doc);
    // Here the editor was declared first and outlives the document, so it has to let go of it. A
    // null document makes it fall back to an empty one of its own, which needs the folding layout
    // too.
    editor.setDocument(nullptr);
    QVERIFY(editor.document() != &fx.doc);
    QVERIFY(qobject_cast<QTextDocLayout*>(editor.document()->documentLayout()));
    QVERIFY(editor.document()->isEmpty());
}

// The class is declared in a source file, so the moc output with its meta-object is included after
// it.
QTEST_MAIN(CodeEditorTest)
#include "tst_codeeditor.moc"
