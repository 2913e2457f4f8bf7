/*
 * Checks the strip beside the text that holds line numbers and fold markers: its width, its
 * painting, and what presses, drags and hovering on it do to the selection, the scroll position
 * and the folding. Apart from the fold box widths, every test builds its own document and editor
 * and shows the editor first, because row positions need a finished layout. Mouse events are then
 * sent to the strip at rows computed from the block geometry, and the outcome is read from the
 * editor's cursor, the block visibility or a grabbed image.
 */
#include "editorfixture.h"
#include "waits.h"

#include <QScrollBar>
#include <QStyleHints>

namespace {

// Numbers from 0, so the text of a line equals its block number. There is no break after the last
// line, which keeps the block count equal to count.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// The darkest grey level drawn in the number column on a line's row.
int darkest(const QImage& img, int numberWidth, QRect row)
{
    // Starts at white, so a row without any drawn number gives the level of its background.
    int dark = 255;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = 0; x < numberWidth; ++x)
            dark = qMin(dark, qGray(img.pixel(x, y)));
    return dark;
}

} // namespace

// Reaches the protected geometry helpers of the base class.
class SideAreaEditor : public QTextEditor
{
public:
    using QTextEditor::blockBoundingGeometry;
    using QTextEditor::contentOffset;
};

// Takes a block number counted from 0. The content offset changes with scrolling, so a rectangle
// is good only until the view scrolls or the layout changes; the tests ask for it anew for each
// event.
static QRect rowOf(const SideAreaEditor& editor, int line)
{
    const QTextBlock b = editor.document()->findBlockByNumber(line);
    return editor.blockBoundingGeometry(b).translated(editor.contentOffset()).toRect();
}

class EditorSideAreaTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void foldBoxWidth_data();
    void foldBoxWidth();
    void areaWidth_data();
    void areaWidth();
    void markerAtLeastNinePixels();

    void pressSelectsWholeLine();
    void dragSelectsWholeLines_data();
    void dragSelectsWholeLines();
    void dragBelowScrolls();
    void numbersOfSelectedLines();

    void foldColumnFoldsAndUnfolds();
    void hoverOutlinesBlockAndLeaveEndsIt();
};

void EditorSideAreaTest::initTestCase()
{
    // A flash time of 0 turns cursor blinking off, so no blink timer runs while tests wait or grab
    // images.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void EditorSideAreaTest::foldBoxWidth_data()
{
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("width");
    // An even spacing gains one pixel and an odd one two, so the width comes out odd: 14 gives 15,
    // and 15 gives 17. An odd width has a middle pixel column.
    QTest::newRow("14") << 14 << 15;
    QTest::newRow("15") << 15 << 17;
    QTest::newRow("9") << 9 << 11;
    QTest::newRow("16") << 16 << 17;
}

void EditorSideAreaTest::foldBoxWidth()
{
    QFETCH(int, spacing);
    QFETCH(int, width);
    QCOMPARE(QTextEditor::foldBoxWidth(spacing), width);
}

void EditorSideAreaTest::areaWidth_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<bool>("markers");
    // Room is kept for at least two digits, so a document of one line is as wide as one of 99.
    // Hidden numbers count as none.
    QTest::addColumn<int>("digits");
    QTest::newRow("1 line") << 1 << true << true << 2;
    QTest::newRow("99 lines") << 99 << true << true << 2;
    QTest::newRow("100 lines") << 100 << true << true << 3;
    QTest::newRow("999 lines") << 999 << true << true << 3;
    QTest::newRow("1000 lines") << 1000 << true << true << 4;
    QTest::newRow("no numbers") << 100 << false << true << 0;
    QTest::newRow("no markers") << 100 << true << false << 3;
}

void EditorSideAreaTest::areaWidth()
{
    QFETCH(int, lines);
    QFETCH(bool, numbers);
    QFETCH(bool, markers);
    QFETCH(int, digits);
    FixtureDocument fx(numberedLines(lines));
    SideAreaEditor editor;
    editor.lineNumbersVisible = numbers;
    editor.foldMarkersVisible = markers;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    const QFontMetrics fm = editor.extraArea()->fontMetrics();
    const int fold = markers ? QTextEditor::foldBoxWidth(fm) : 0;
    // The 2 and 4 pixels stay even when the numbers are hidden. With 100 lines and both columns
    // shown, the strip is three digits plus 6 plus the fold box; without numbers it is 6 plus the
    // fold box.
    const int expected = digits * fm.horizontalAdvance(QLatin1Char('9')) + 2 + 4 + fold;
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int marks = -1;
    QCOMPARE(editor.extraAreaWidth(&marks), expected);
    QCOMPARE(marks, 0);
    // The strip, the left edge of the viewport and the size hint must agree with the computed
    // width, or text and strip would overlap or leave a gap.
    QCOMPARE(editor.extraArea()->width(), expected);
    QCOMPARE(editor.viewport()->geometry().left(), expected);
    QCOMPARE(editor.extraArea()->sizeHint().width(), expected);

    // Growing past a power of ten widens the strip at once.
    if (lines == 99) {
        editor.moveCursor(QTextCursor::End);
        QTest::keyClick(&editor, Qt::Key_Return);
        QCOMPARE(editor.extraArea()->width(),
            expected + fm.horizontalAdvance(QLatin1Char('9')));
        QCOMPARE(editor.viewport()->geometry().left(), editor.extraArea()->width());
    }
}

void EditorSideAreaTest::markerAtLeastNinePixels()
{
    FixtureDocument fx(nestedFixture());
    SideAreaEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QFont small = editor.font();
    // A font this small makes the box narrower than nine pixels, the only case in which the
    // minimum shows.
    small.setPixelSize(6);
    editor.setFont(small);
    QWidget* area = editor.extraArea();
    // Read after the font change, since the fold width follows the strip's current font.
    const int fw = QTextEditor::foldBoxWidth(area->fontMetrics());
    // A quarter of the fold width is both the margin and half the box: a width of 11 gives s = 2
    // and a box of 5 pixels. The check that follows makes sure the box is really under nine.
    const int s = fw / 4;
    QVERIFY2(2 * s + 1 < 9, qPrintable(QString::number(fw)));
    area->repaint();
    const QImage img = area->grab().toImage();
    keepShot(img, QStringLiteral("small-markers"));
    const QRect row = rowOf(editor, 0);
    const int left = area->width() - fw + s;
    // The image's grey top border runs on past the 2s + 1 pixels of the box.
    for (int x = left; x < qMin(left + 9, area->width()); ++x)
        QCOMPARE(QColor(img.pixel(x, row.top() + s)), QColor(128, 128, 128));
    // Without this, the loop could have been cut off at the strip's edge before reaching a pixel
    // beyond the box.
    QVERIFY(area->width() - left > 2 * s + 1);
}

void EditorSideAreaTest::pressSelectsWholeLine()
{
    FixtureDocument fx(numberedLines(20));
    SideAreaEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QWidget* area = editor.extraArea();
    // Five pixels from the left is over the numbers, well away from the fold column at the right,
    // where a press would fold.
    const QPoint onNumber(5, rowOf(editor, 3).center().y());
    sendMouse(area, QEvent::MouseButtonPress, onNumber, Qt::LeftButton, Qt::LeftButton);
    sendMouse(area, QEvent::MouseButtonRelease, onNumber, Qt::LeftButton, Qt::NoButton);
    const QTextCursor c = editor.textCursor();
    QCOMPARE(c.selectionStart(), fx.doc.findBlockByNumber(3).position());
    // The selection ends at the start of the next line, so the line break is part of it.
    QCOMPARE(c.selectionEnd(), fx.doc.findBlockByNumber(4).position());

    // The last line has no break to take.
    const QPoint last(5, rowOf(editor, 19).center().y());
    // No release follows: the press alone must select the line.
    sendMouse(area, QEvent::MouseButtonPress, last, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("line 19"));
}

void EditorSideAreaTest::dragSelectsWholeLines_data()
{
    QTest::addColumn<int>("from"); // line numbers as shown, from 1
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("10 up to 7") << 10 << 7 << 7 << 10;
    QTest::newRow("3 down to 5") << 3 << 5 << 3 << 5;
    QTest::newRow("same line") << 4 << 4 << 4 << 4;
}

void EditorSideAreaTest::dragSelectsWholeLines()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, first);
    QFETCH(int, last);
    FixtureDocument fx(numberedLines(20));
    SideAreaEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QWidget* area = editor.extraArea();
    // The rows count lines from 1 and blocks count from 0, hence the minus one.
    const QPoint start(5, rowOf(editor, from - 1).center().y());
    const QPoint end(5, rowOf(editor, to - 1).center().y());
    sendMouse(area, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(area, QEvent::MouseMove, (start + end) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(area, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    sendMouse(area, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    const QTextCursor c = editor.textCursor();
    QCOMPARE(c.selectionStart(), fx.doc.findBlockByNumber(first - 1).position());
    // The break of the last line is included.
    QCOMPARE(c.selectionEnd(), fx.doc.findBlockByNumber(last).position());

    // After the release moves select nothing more.
    sendMouse(area, QEvent::MouseMove, QPoint(5, rowOf(editor, 15).center().y()), Qt::NoButton,
        Qt::NoButton);
    QCOMPARE(editor.textCursor().selectionEnd(), fx.doc.findBlockByNumber(last).position());
}

void EditorSideAreaTest::dragBelowScrolls()
{
    // Long enough to leave plenty to scroll below the visible part.
    FixtureDocument fx(numberedLines(200));
    SideAreaEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QWidget* area = editor.extraArea();
    const QPoint start(5, rowOf(editor, 2).center().y());
    sendMouse(area, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    const QPoint below(5, area->height() + 60);
    // A sent event doesn't move the real pointer, so it is placed separately. Where the platform
    // ignores that, the test is skipped instead of failing.
    QCursor::setPos(area->mapToGlobal(below));
    if (area->mapFromGlobal(QCursor::pos()) != below)
        QSKIP("this platform cannot place the pointer");
    sendMouse(area, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    // Both values are taken after the move was handled, so growth beyond them can't come from that
    // event.
    const int firstEnd = editor.textCursor().selectionEnd();
    const int firstScroll = editor.verticalScrollBar()->value();
    // The view scrolls on by itself and the selection follows the newly
    // shown lines.
    QTRY_VERIFY(editor.verticalScrollBar()->value() > firstScroll + 2);
    QTRY_VERIFY(editor.textCursor().selectionEnd() > firstEnd);
    // The fixed end stays at the pressed line although that line may have scrolled out of view.
    QCOMPARE(editor.textCursor().selectionStart(), fx.doc.findBlockByNumber(2).position());
    sendMouse(area, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
    const int stopped = editor.verticalScrollBar()->value();
    QVERIFY(tq::passTimers(250));
    // The release must end the scrolling too, so the value has to hold still through the wait.
    QCOMPARE(editor.verticalScrollBar()->value(), stopped);
}

void EditorSideAreaTest::numbersOfSelectedLines()
{
    FixtureDocument fx(numberedLines(10));
    SideAreaEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QWidget* area = editor.extraArea();
    // Leaves out the fold column, whose markers would otherwise count as dark pixels.
    const int numberWidth = area->width() - QTextEditor::foldBoxWidth(area->fontMetrics());

    // Lines 3 to 5 selected, the selection ending at the start of line 6.
    QTextCursor c(&fx.doc);
    c.setPosition(fx.doc.findBlockByNumber(2).position());
    // The cursor itself lands in block 5 without selecting anything of it, so that line's number
    // must stay faded.
    c.setPosition(fx.doc.findBlockByNumber(5).position(), QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
    area->repaint();
    QImage img = area->grab().toImage();
    keepShot(img, QStringLiteral("numbers-selected"));
    const int full = darkest(img, numberWidth, rowOf(editor, 2));
    const int faded = darkest(img, numberWidth, rowOf(editor, 0));
    // A lower grey level is darker, so the numbers of selected lines must be at least 61 levels
    // below the others.
    QVERIFY2(faded - full > 60, qPrintable(QStringLiteral("%1 %2").arg(full).arg(faded)));
    for (int line : { 2, 3, 4 })
        QCOMPARE(darkest(img, numberWidth, rowOf(editor, line)), full);
    for (int line : { 0, 1, 5, 6 })
        QCOMPARE(darkest(img, numberWidth, rowOf(editor, line)), faded);

    // Without a selection only the cursor's line, also at its start.
    for (int column : { 0, 3 }) {
        QTextCursor at(fx.doc.findBlockByNumber(7));
        at.setPosition(at.position() + column);
        editor.setTextCursor(at);
        area->repaint();
        img = area->grab().toImage();
        // Compared with the level from the first image: the cursor's line is drawn just as dark as
        // a selected one.
        QCOMPARE(darkest(img, numberWidth, rowOf(editor, 7)), full);
        QCOMPARE(darkest(img, numberWidth, rowOf(editor, 6)), faded);
    }
}

void EditorSideAreaTest::foldColumnFoldsAndUnfolds()
{
    FixtureDocument fx(nestedFixture());
    SideAreaEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QWidget* area = editor.extraArea();
    // The cursor inside the block that gets folded.
    editor.setTextCursor(QTextCursor(fx.doc.findBlockByNumber(6)));

    // A press on the fold column inside the outlined innermost block folds it.
    const QPoint onLine5(area->width() - 2, rowOf(editor, 5).center().y());
    hover(area, onLine5);
    // The open list runs from the outermost block inwards, so index 2 is the innermost of three.
    // The default of -1 keeps the wait going while fewer are listed.
    QTRY_COMPARE(editor.highlightBlocksInfo().open.value(2, -1), 4);
    area->repaint();
    keepShot(area->grab().toImage(), QStringLiteral("fold-outline"));
    QVERIFY(editor.foldBox().contains(onLine5));
    sendMouse(area, QEvent::MouseButtonPress, onLine5, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!fx.doc.findBlockByNumber(5).isVisible());
    QVERIFY(!fx.doc.findBlockByNumber(6).isVisible());
    QVERIFY(fx.doc.findBlockByNumber(7).isVisible());
    // The cursor left the folded part, one line up.
    QVERIFY(editor.textCursor().block().isVisible());
    QCOMPARE(editor.textCursor().blockNumber(), 4);

    // The marker of the folded line unfolds it.
    const QPoint onLine4(area->width() - 2, rowOf(editor, 4).center().y());
    sendMouse(area, QEvent::MouseButtonPress, onLine4, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(fx.doc.findBlockByNumber(5).isVisible());
    QVERIFY(fx.doc.findBlockByNumber(6).isVisible());

    // Off every block nothing folds.
    const QPoint onLine12(area->width() - 2, rowOf(editor, 12).center().y());
    hover(area, onLine12);
    // The old outline must be gone before the press, or it would still name a block to fold.
    QTRY_VERIFY(editor.highlightBlocksInfo().isEmpty());
    sendMouse(area, QEvent::MouseButtonPress, onLine12, Qt::LeftButton, Qt::LeftButton);
    for (QTextBlock b = fx.doc.begin(); b.isValid(); b = b.next())
        QVERIFY(b.isVisible());
}

void EditorSideAreaTest::hoverOutlinesBlockAndLeaveEndsIt()
{
    FixtureDocument fx(nestedFixture());
    SideAreaEditor editor;
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QWidget* area = editor.extraArea();
    QCOMPARE(editor.highlightedBlockNumber(), -1);

    // The first outline waits for the pointer to rest a moment.
    hover(area, QPoint(area->width() - 2, rowOf(editor, 3).center().y()));
    // The hovered line is recorded at once; only the outline built from it is delayed.
    QCOMPARE(editor.highlightedBlockNumber(), 3);
    QVERIFY(tq::passTimers(40));
    QVERIFY(editor.highlightBlocksInfo().isEmpty());
    QTRY_COMPARE(editor.highlightBlocksInfo().open, (QList<int> { 0, 2 }));

    // While one shows, the next follows at once.
    hover(area, QPoint(area->width() - 2, rowOf(editor, 5).center().y()));
    // Events are processed once, without a retrying check, so an outline that waited for its delay
    // again would fail here.
    QCoreApplication::processEvents();
    QCOMPARE(editor.highlightBlocksInfo().open, (QList<int> { 0, 2, 4 }));

    // Over the numbers, or leaving the strip, ends it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(area, &leave);
    // The line number resets immediately, whereas the outline may take a moment, hence the waiting
    // check after it.
    QCOMPARE(editor.highlightedBlockNumber(), -1);
    QTRY_VERIFY(editor.highlightBlocksInfo().isEmpty());
    QVERIFY(editor.foldBox().isNull());
}

QTEST_MAIN(EditorSideAreaTest)
#include "tst_editorsidearea.moc"
