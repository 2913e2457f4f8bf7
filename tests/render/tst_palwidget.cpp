/*
 * Drives the palette grid and the remap table with synthetic mouse events and checks colours,
 * selection, undo history, signals and painted pixels. Most tests build a Grid, which shows a
 * palette widget with 256 known colours and attaches signal spies once that setup is done, so the
 * counts cover the test's own actions. Input goes through sendMouse, which delivers at once, so
 * results can be read on the next line. Painting is checked by grabbing the widget into an image
 * and reading single pixels. Tests with a _data slot run once per table row.
 */
#include "render/palremapwid.h"
#include "render/palwidget.h"
#include "waits.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <set>

using Cells = std::set<int>;
// Data columns travel through QVariant, so a column type must be known to Qt's meta type system.
// The macro specialises a Qt template and therefore has to stand outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(Cells)
Q_DECLARE_METATYPE(QRGBA)

namespace {

// Side in pixels of a full-size cell. Some tests below fetch a data column, or declare a
// rectangle, with the same name; inside those the local one hides this constant.
constexpr int cell = 12;

// Entry i holds (i, 255 - i, i / 2): every colour distinct, so a move shows
// exactly which entries went where.
QRGBA distinct(int i)
{
    // Red alone gives the entry number back. Red and green can never be equal, as i = 255 - i has
    // no whole solution, so no entry can be mistaken for the grey, white or black of edges and
    // frames.
    return QRGBA(uchar(i), uchar(255 - i), uchar(i / 2), 255);
}

// Sends one mouse event straight to the widget, without the event queue and without hit testing.
// The handlers have finished when it returns, and a position outside the widget, such as (-3, 5),
// still reaches it.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButtons held = Qt::NoButton)
{
    // Qt's convention for the button state: a press or double click includes the button that
    // caused it, a release no longer does. Other buttons that are still down come in through held,
    // so a drag's move must pass LeftButton there.
    Qt::MouseButtons buttons = held;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        buttons |= button;
    // sendEvent does not take ownership, so the event can live on the stack.
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

// A 16 x 16 grid loaded with the distinct palette as its single base snapshot.
// A child of a shown window, so that resizing it takes effect at once.
struct Grid {
    // Has to be declared before w, whose initialiser passes it as the parent. As the parent it
    // also deletes the widget, after the spies declared below have been destroyed.
    QWidget top;
    QPaletteWidget& w;
    std::unique_ptr<QSignalSpy> changed, selection, clicks, multi, moved, dblClick;

    // Leaves the widget shown, with 16 columns of 12 pixels (192 x 192), history index 0 and a
    // history count of 1.
    Grid()
        : w(*new QPaletteWidget(&top))
    {
        top.resize(800, 400);
        w.resize(16 * cell, 16 * cell);
        top.show();
        // While locked, the 256 edits write in place instead of each adding a snapshot. flatten()
        // has no effect under the lock, so unlock() must come before it.
        w.lock();
        for (int i = 0; i < 256; ++i)
            w.palette()->setColor(uchar(i), distinct(i));
        w.unlock();
        w.flatten();
        // The spies are attached last, so nothing emitted while the palette was loaded is counted.
        changed = std::make_unique<QSignalSpy>(&w, &QPaletteWidget::changed);
        selection = std::make_unique<QSignalSpy>(&w, &QPaletteWidget::selectionChanged);
        clicks = std::make_unique<QSignalSpy>(&w, &QPaletteWidget::colorClick);
        multi = std::make_unique<QSignalSpy>(&w, &QPaletteWidget::multiColorClick);
        moved = std::make_unique<QSignalSpy>(&w, &QPaletteWidget::colorMoved);
        dblClick = std::make_unique<QSignalSpy>(&w, &QPaletteWidget::colorDblClick);
    }

    // Middle of cell k in rows of 16. For k = 21 the column is 5 and the row 1, which gives (66,
    // 18). It holds only while the grid has 16 columns of 12 pixels.
    static QPoint centre(int k) { return QPoint((k % 16) * cell + 6, (k / 16) * cell + 6); }

    // Press and release on the same cell. The widget reports this as a click and not as a move.
    void click(int k, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendMouse(&w, QEvent::MouseButtonPress, centre(k), button, modifiers);
        sendMouse(&w, QEvent::MouseButtonRelease, centre(k), button, modifiers);
    }

    // Press, move with the left button held, then release on the target. From and to are cell
    // numbers, and may lie beyond the colour count to test drops outside the grid.
    void drag(int from, int to)
    {
        sendMouse(&w, QEvent::MouseButtonPress, centre(from), Qt::LeftButton);
        sendMouse(&w, QEvent::MouseMove, centre(to), Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
        sendMouse(&w, QEvent::MouseButtonRelease, centre(to), Qt::LeftButton);
    }

    // Rebuilds the selection as a set by asking the widget about each of the 256 entries, so a
    // test can compare the whole selection and not just the cells it touched.
    Cells selected() const
    {
        Cells cells;
        for (int i = 0; i < 256; ++i)
            if (w.isSelected(uchar(i)))
                cells.insert(i);
        return cells;
    }

    // Sets the selection directly through the widget's own flags, replacing what was there. No
    // selectionChanged comes from this, so a test can prepare a selection and still count just the
    // signals of its clicks.
    void select(const Cells& cells)
    {
        w.clearSel();
        for (int k : cells)
            (*w.selection())[k] = true;
    }

    // The cast to uchar wraps, so i must stay within 0 to 255: 256 would read entry 0.
    QRGBA at(int i) const { return w.palette()->at(uchar(i)); }
};

// Both ends are included: range(3, 9) holds seven cells. If from is above to, the set is empty.
Cells range(int from, int to)
{
    Cells cells;
    for (int i = from; i <= to; ++i)
        cells.insert(i);
    return cells;
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared. A slot named like a test with
// _data added is not a test itself but fills that test's table.
class TestPalWidget : public QObject
{
    Q_OBJECT
private slots:
    void historyStartsInPlace();
    void historyKeepsTwelveSnapshots();
    void editAfterUndoDropsRedo();
    void lockSuspendsHistory();
    void resetEmptiesBase();
    void dragMovesColour_data();
    void dragMovesColour();
    void otherButtonsDuringDrag_data();
    void otherButtonsDuringDrag();
    void clickSelection_data();
    void clickSelection();
    void clickSequence();
    void selectionOffOnlyReportsClicks();
    void colourCountLimitsCells();
    void doubleClick();
    void columnsNeverZero();
    void everyColourShown_data();
    void everyColourShown();
    void cellPainting_data();
    void cellPainting();
    void tooltipShowsColour();

    void remapCurrentRow();
    void remapClicks();
    void remapPainting();
};

// A new widget has no snapshot at all. The first edit therefore fills place 0 and leaves the index
// there, and only the second edit moves it to 1.
void TestPalWidget::historyStartsInPlace()
{
    QPaletteWidget w;
    QCOMPARE(w.historyCount(), uchar(0));

    w.palette()->setColor(3, QRGBA(1, 2, 3));
    QCOMPARE(w.historyIndex(), uchar(0));
    QCOMPARE(w.historyCount(), uchar(1));

    w.palette()->setColor(3, QRGBA(4, 5, 6));
    QCOMPARE(w.historyIndex(), uchar(1));
    QCOMPARE(w.historyCount(), uchar(2));

    // Created after the edits, so it counts the undo alone.
    QSignalSpy changed(&w, &QPaletteWidget::changed);
    w.undo();
    QCOMPARE(w.palette()->at(3), QRGBA(1, 2, 3));
    QCOMPARE(changed.count(), 1);
    w.redo();
    QCOMPARE(w.palette()->at(3), QRGBA(4, 5, 6));
    QCOMPARE(w.historyIndex(), uchar(1));
}

// The base and 13 edits make 14 states, two more than the history holds. The two oldest are
// dropped, which leaves edits 2 to 13 at indexes 0 to 11.
void TestPalWidget::historyKeepsTwelveSnapshots()
{
    Grid g;
    for (int k = 1; k <= 13; ++k)
        g.w.palette()->setColor(1, QRGBA(uchar(k), 0, 0));
    QCOMPARE(g.w.historyIndex(), uchar(11));
    QCOMPARE(g.w.historyCount(), uchar(12));

    for (int k = 0; k < 11; ++k)
        g.w.undo();
    QCOMPARE(g.w.historyIndex(), uchar(0));
    // The base and the first edit fell out: the oldest state left is edit 2.
    QCOMPARE(g.at(1), QRGBA(2, 0, 0));
    // Entry 2 was never edited, so it shows that a snapshot holds the whole palette even after the
    // base has been dropped.
    QCOMPARE(g.at(2), distinct(2));

    // Undo at the oldest snapshot must do nothing, and must not emit changed either. The spy is
    // cleared first because the undos above were counted too.
    g.changed->clear();
    g.w.undo();
    QCOMPARE(g.w.historyIndex(), uchar(0));
    QCOMPARE(g.changed->count(), 0);

    for (int k = 0; k < 11; ++k)
        g.w.redo();
    QCOMPARE(g.at(1), QRGBA(13, 0, 0));
    // Redo at the newest snapshot likewise leaves the index at 11.
    g.w.redo();
    QCOMPARE(g.w.historyIndex(), uchar(11));
}

// Base and three edits occupy indexes 0 to 3, and two undos step back to 1. The new edit takes
// index 2 and cuts off what followed, so the count falls from 4 to 3 and redo finds nothing.
void TestPalWidget::editAfterUndoDropsRedo()
{
    Grid g;
    for (int k = 1; k <= 3; ++k)
        g.w.palette()->setColor(1, QRGBA(uchar(k), 0, 0));
    g.w.undo();
    g.w.undo();
    QCOMPARE(g.at(1), QRGBA(1, 0, 0));

    g.w.palette()->setColor(2, QRGBA(9, 9, 9));
    QCOMPARE(g.w.historyIndex(), uchar(2));
    QCOMPARE(g.w.historyCount(), uchar(3));
    g.w.redo();
    QCOMPARE(g.w.historyIndex(), uchar(2));
    QCOMPARE(g.at(1), QRGBA(1, 0, 0));
    QCOMPARE(g.at(2), QRGBA(9, 9, 9));
}

// Under the lock an edit overwrites the current snapshot, and undo, redo, flatten and reset are
// ignored. The test stands at index 1 of three snapshots, so that each of these calls would show
// if it took effect.
void TestPalWidget::lockSuspendsHistory()
{
    Grid g;
    g.w.palette()->setColor(1, QRGBA(1, 0, 0));
    g.w.palette()->setColor(1, QRGBA(2, 0, 0));
    g.w.undo();
    QCOMPARE(g.w.historyIndex(), uchar(1));

    g.w.lock();
    g.w.palette()->setColor(1, QRGBA(7, 0, 0));
    QCOMPARE(g.w.historyIndex(), uchar(1));
    QCOMPARE(g.w.historyCount(), uchar(3));
    g.w.undo();
    g.w.redo();
    g.w.flatten();
    g.w.reset();
    QCOMPARE(g.w.historyIndex(), uchar(1));
    QCOMPARE(g.w.historyCount(), uchar(3));
    QCOMPARE(g.at(1), QRGBA(7, 0, 0));

    // Undo reaches the untouched base and redo returns the 7 written under the lock, which proves
    // that the edit went into snapshot 1 itself and not into a copy beside it.
    g.w.unlock();
    g.w.undo();
    QCOMPARE(g.at(1), distinct(1));
    g.w.redo();
    QCOMPARE(g.at(1), QRGBA(7, 0, 0));

    // flatten() keeps the current colours as the only snapshot.
    g.w.flatten();
    QCOMPARE(g.w.historyIndex(), uchar(0));
    QCOMPARE(g.w.historyCount(), uchar(1));
    QCOMPARE(g.at(1), QRGBA(7, 0, 0));
}

// Reset leaves no snapshot, unlike flatten, which keeps one. All entries read as transparent
// black, and the next edit starts again in place 0, as in a new widget.
void TestPalWidget::resetEmptiesBase()
{
    Grid g;
    g.w.palette()->setColor(1, QRGBA(1, 0, 0));
    g.w.reset();
    QCOMPARE(g.w.historyIndex(), uchar(0));
    QCOMPARE(g.w.historyCount(), uchar(0));
    QCOMPARE(g.at(0), QRGBA(0, 0, 0, 0));
    QCOMPARE(g.at(255), QRGBA(0, 0, 0, 0));
    // One changed signal for the edit and the reset together.
    QCOMPARE(g.changed->count(), 1);

    g.w.palette()->setColor(4, QRGBA(4, 4, 4));
    QCOMPARE(g.w.historyCount(), uchar(1));
    QCOMPARE(g.w.historyIndex(), uchar(0));
}

void TestPalWidget::dragMovesColour_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The old numbers of the colours that should stand in cells 2 to 5 after the move.
    QTest::addColumn<QList<int>>("cells2to5");

    // The dragged colour is inserted at the target and those between shift by one towards the gap;
    // it is not a swap. Dragging 5 onto 2 moves 2, 3 and 4 up, dragging 2 onto 5 moves 3, 4 and 5
    // down.
    QTest::newRow("5 onto 2") << 5 << 2 << QList<int> { 5, 2, 3, 4 };
    QTest::newRow("2 onto 5") << 2 << 5 << QList<int> { 3, 4, 5, 2 };
}

void TestPalWidget::dragMovesColour()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, cells2to5);

    Grid g;
    // Cell 9 lies outside the moved range, so it shows that a drag neither selects the dragged
    // colour nor clears the selection.
    g.select({ 9 });
    g.drag(from, to);

    for (int i = 0; i < 4; ++i)
        QCOMPARE(g.at(2 + i), distinct(cells2to5[i]));
    // The neighbours on both sides of the range must stay where they are.
    QCOMPARE(g.at(1), distinct(1));
    QCOMPARE(g.at(6), distinct(6));
    QCOMPARE(g.moved->count(), 1);
    QCOMPARE(g.moved->at(0).at(0).value<ushort>(), ushort(from));
    QCOMPARE(g.moved->at(0).at(1).value<ushort>(), ushort(to));
    QCOMPARE(g.changed->count(), 1);
    QCOMPARE(g.clicks->count(), 0);
    QCOMPARE(g.selected(), Cells { 9 });

    // The move is one snapshot.
    g.w.undo();
    for (int i = 2; i <= 5; ++i)
        QCOMPARE(g.at(i), distinct(i));
}

void TestPalWidget::otherButtonsDuringDrag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("right click") << int(Qt::RightButton) << false;
    QTest::newRow("middle click") << int(Qt::MiddleButton) << false;
    QTest::newRow("right double click") << int(Qt::RightButton) << true;
}

// Another button pressed and released while a colour is dragged leaves the
// drag alone: the left release still moves that colour, and nothing is
// written outside the new snapshot.
void TestPalWidget::otherButtonsDuringDrag()
{
    QFETCH(int, button);
    QFETCH(bool, doubleClick);
    const auto other = Qt::MouseButton(button);

    Grid g;
    g.select({ 9 });
    const QPoint to = Grid::centre(2);
    sendMouse(&g.w, QEvent::MouseButtonPress, Grid::centre(5), Qt::LeftButton);
    sendMouse(&g.w, QEvent::MouseMove, to, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
    // The other button goes up over cell 2, just where the drag would be dropped, while held still
    // reports the left button. If any release ended the drag, the move would happen here, too
    // early.
    sendMouse(&g.w, QEvent::MouseButtonPress, to, other, Qt::NoModifier, Qt::LeftButton);
    sendMouse(&g.w, QEvent::MouseButtonRelease, to, other, Qt::NoModifier, Qt::LeftButton);
    if (doubleClick) {
        // Qt sends the second press of a double click as a double click event, followed by its own
        // release, so both are sent.
        sendMouse(&g.w, QEvent::MouseButtonDblClick, to, other, Qt::NoModifier, Qt::LeftButton);
        sendMouse(&g.w, QEvent::MouseButtonRelease, to, other, Qt::NoModifier, Qt::LeftButton);
    }
    sendMouse(&g.w, QEvent::MouseButtonRelease, to, Qt::LeftButton);

    QCOMPARE(g.moved->count(), 1);
    QCOMPARE(g.moved->at(0).at(0).value<ushort>(), ushort(5));
    QCOMPARE(g.moved->at(0).at(1).value<ushort>(), ushort(2));
    const QList<int> cells2to5 { 5, 2, 3, 4 };
    for (int i = 0; i < 4; ++i)
        QCOMPARE(g.at(2 + i), distinct(cells2to5[i]));
    QCOMPARE(g.selected(), Cells { 9 });
    // Index 1 means that the whole sequence added a single snapshot to the base.
    QCOMPARE(g.w.historyIndex(), uchar(1));
    // The snapshot before the move is whole.
    g.w.undo();
    for (int i = 0; i < 256; ++i)
        QCOMPARE(g.at(i), distinct(i));
}

void TestPalWidget::clickSelection_data()
{
    // Each row gives the selection before, the click, and the selection and signal counts expected
    // after it. The multi signal is expected only when a shift click covers more than one cell.
    QTest::addColumn<Cells>("before");
    QTest::addColumn<bool>("multiSelect");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("cell");
    QTest::addColumn<Cells>("after");
    QTest::addColumn<int>("selectionSignals");
    QTest::addColumn<int>("multiSignals");

    const int left = Qt::LeftButton, right = Qt::RightButton, middle = Qt::MiddleButton;
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;

    QTest::newRow("click replaces")
        << Cells { 2, 3 } << true << left << none << 7 << Cells { 7 } << 1 << 0;
    QTest::newRow("ctrl adds") << Cells { 7 } << true << left << ctrl << 9 << Cells { 7, 9 } << 1
                               << 0;
    QTest::newRow("ctrl never removes")
        << Cells { 7 } << true << left << ctrl << 7 << Cells { 7 } << 1 << 0;
    // The highest selected cell, 9, is the anchor. The range runs from there to the clicked 3 and
    // fills in cell 8, which was not selected before.
    QTest::newRow("shift down to the cell")
        << Cells { 7, 9 } << true << left << shift << 3 << range(3, 9) << 1 << 1;
    QTest::newRow("shift up to the cell")
        << Cells { 2 } << true << left << shift << 6 << range(2, 6) << 1 << 1;
    // The range replaces the selection: the anchor is 10, so 5 to 10 are selected and cell 2 is
    // dropped.
    QTest::newRow("shift anchors at the highest")
        << Cells { 2, 10 } << true << left << shift << 5 << range(5, 10) << 1 << 1;
    QTest::newRow("shift without anchor")
        << Cells {} << true << left << shift << 4 << Cells { 4 } << 1 << 0;
    // Anchor and click are both cell 4, so the range is one cell long: cell 2 is dropped, and no
    // multi signal is sent.
    QTest::newRow("shift on the anchor")
        << Cells { 2, 4 } << true << left << shift << 4 << Cells { 4 } << 1 << 0;
    QTest::newRow("ctrl+shift") << Cells { 7 } << true << left << (ctrl | shift) << 3 << Cells { 7 }
                                << 0 << 0;
    QTest::newRow("alt") << Cells { 7 } << true << left << int(Qt::AltModifier) << 3 << Cells { 7 }
                         << 0 << 0;
    // Without multiple selection a click with ctrl or shift changes nothing, it does not fall back
    // to a plain click.
    QTest::newRow("ctrl, single selection")
        << Cells { 7 } << false << left << ctrl << 9 << Cells { 7 } << 0 << 0;
    QTest::newRow("shift, single selection")
        << Cells { 7 } << false << left << shift << 3 << Cells { 7 } << 0 << 0;
    QTest::newRow("click, single selection")
        << Cells { 7 } << false << left << none << 3 << Cells { 3 } << 1 << 0;
    // The right button takes just the clicked cell out, whatever ctrl says, and never adds one.
    QTest::newRow("right removes")
        << range(3, 9) << true << right << none << 5 << Cells { 3, 4, 6, 7, 8, 9 } << 1 << 0;
    QTest::newRow("right with ctrl removes")
        << Cells { 5 } << true << right << ctrl << 5 << Cells {} << 1 << 0;
    QTest::newRow("middle") << Cells { 7 } << true << middle << none << 3 << Cells { 7 } << 0 << 0;
}

void TestPalWidget::clickSelection()
{
    QFETCH(Cells, before);
    QFETCH(bool, multiSelect);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(int, cell);
    QFETCH(Cells, after);
    QFETCH(int, selectionSignals);
    QFETCH(int, multiSignals);

    Grid g;
    g.w.setMultiSelect(multiSelect);
    g.select(before);
    g.click(cell, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(g.selected(), after);
    QCOMPARE(g.selection->count(), selectionSignals);
    QCOMPARE(g.multi->count(), multiSignals);
    // Every click is reported, after the selection signals.
    QCOMPARE(g.clicks->count(), 1);
    QCOMPARE(g.clicks->at(0).at(0).value<ushort>(), ushort(cell));
    QCOMPARE(g.clicks->at(0).at(1).value<Qt::MouseButton>(), Qt::MouseButton(button));
    QCOMPARE(g.moved->count(), 0);
    QCOMPARE(g.changed->count(), 0);
}

// Runs the clicks one after another on the same widget, so that each starts from the selection the
// last one left. After 7 and 9 the shift click on 3 anchors at 9, and the right click then cuts 5
// out of 3 to 9.
void TestPalWidget::clickSequence()
{
    Grid g;
    g.click(7);
    QCOMPARE(g.selected(), Cells { 7 });
    g.click(9, Qt::LeftButton, Qt::ControlModifier);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    QCOMPARE(g.selected(), (Cells { 7, 9 }));
    g.click(3, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(g.selected(), range(3, 9));
    g.click(5, Qt::RightButton);
    QCOMPARE(g.selected(), (Cells { 3, 4, 6, 7, 8, 9 }));
    QCOMPARE(g.w.firstSelection(), uchar(3));
    QCOMPARE(g.selection->count(), 4);
    QCOMPARE(g.multi->count(), 1);
    QCOMPARE(g.clicks->count(), 4);
}

void TestPalWidget::selectionOffOnlyReportsClicks()
{
    Grid g;
    g.w.setSelect(false);
    // Written straight into the flags, so it works although selecting by mouse is off. Cell 2 must
    // then survive both clicks.
    g.select({ 2 });
    g.click(7);
    g.click(8, Qt::RightButton);
    QCOMPARE(g.selected(), Cells { 2 });
    QCOMPARE(g.selection->count(), 0);
    QCOMPARE(g.clicks->count(), 2);

    // Dragging still moves colours.
    g.drag(7, 8);
    QCOMPARE(g.at(8), distinct(7));
    QCOMPARE(g.moved->count(), 1);
}

// Cells from the colour count upwards take no part in clicks, selection or drags, although the
// widget still has room for them. Changing the count also clears the selection.
void TestPalWidget::colourCountLimitsCells()
{
    Grid g;
    g.select({ 2 });
    g.w.setColorCount(16);
    QCOMPARE(g.selected(), Cells {});

    g.click(16);
    g.click(40, Qt::RightButton);
    QCOMPARE(g.clicks->count(), 0);
    QCOMPARE(g.selection->count(), 0);

    // Dropping past the last cell ends the drag and moves nothing.
    g.drag(3, 20);
    QCOMPARE(g.moved->count(), 0);
    QCOMPARE(g.at(3), distinct(3));
    QCOMPARE(g.w.historyCount(), uchar(1));
    // Nor can a drag start beyond the last cell.
    g.drag(20, 3);
    QCOMPARE(g.moved->count(), 0);
    QCOMPARE(g.clicks->count(), 1);
    QCOMPARE(g.selected(), Cells { 3 });

    // The grid never has more than 256 cells.
    g.w.setColorCount(1000);
    QCOMPARE(g.w.colorCount(), ushort(256));
    // Twice the width gives 32 columns, so 256 colours fill 8 rows. Colour 255 is in column 31 of
    // row 7 (7 * 32 + 31), and the free space from row 8 on must not act as cell 256.
    g.w.resize(32 * cell, 16 * cell);
    const QImage shot = g.w.grab().toImage();
    QCOMPARE(shot.pixelColor(31 * cell + 6, 7 * cell + 6), distinct(255).toColor());
    const QPoint cell256(6, 8 * cell + 6);
    sendMouse(&g.w, QEvent::MouseButtonPress, cell256, Qt::LeftButton);
    sendMouse(&g.w, QEvent::MouseButtonRelease, cell256, Qt::LeftButton);
    QCOMPARE(g.clicks->count(), 1);
}

void TestPalWidget::doubleClick()
{
    Grid g;
    const QPoint p4 = Grid::centre(4);
    sendMouse(&g.w, QEvent::MouseButtonPress, p4, Qt::LeftButton);
    sendMouse(&g.w, QEvent::MouseButtonRelease, p4, Qt::LeftButton);
    sendMouse(&g.w, QEvent::MouseButtonDblClick, p4, Qt::LeftButton);
    QCOMPARE(g.dblClick->count(), 1);
    QCOMPARE(g.dblClick->at(0).at(0).value<ushort>(), ushort(4));

    // No drag starts from a double click; its release is a click.
    sendMouse(
        &g.w, QEvent::MouseMove, Grid::centre(6), Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
    sendMouse(&g.w, QEvent::MouseButtonRelease, Grid::centre(6), Qt::LeftButton);
    QCOMPARE(g.moved->count(), 0);
    QCOMPARE(g.at(6), distinct(6));
    QCOMPARE(g.clicks->count(), 2);
    QCOMPARE(g.selected(), Cells { 6 });

    // Outside the grid the index is -1, which becomes 65535 in the signal's ushort argument.
    sendMouse(&g.w, QEvent::MouseButtonDblClick, QPoint(-3, 5), Qt::LeftButton);
    QCOMPARE(g.dblClick->at(1).at(0).value<ushort>(), ushort(65535));
}

// The column count is used to turn a position into an index, so it must be at least 1 even for a
// widget that has not been laid out or is narrower than a cell.
void TestPalWidget::columnsNeverZero()
{
    QWidget top;
    QPaletteWidget& w = *new QPaletteWidget(&top);
    QCOMPARE(w.columns(), 1);
    QCOMPARE(w.getColorIndex(QPoint(3, 13)), 1);
    // A negative x must give -1; with plain integer division it would be rounded to column 0.
    QCOMPARE(w.getColorIndex(QPoint(-1, 13)), -1);

    top.resize(4000, 100);
    w.resize(5, 40);
    // Qt holds back the resize event of a hidden widget until it is shown, so the width of 5 takes
    // effect here.
    top.show();
    QCOMPARE(w.columns(), 1);
    QCOMPARE(w.getColorIndex(QPoint(3, 25)), 2);
    (void)w.grab();

    // 256 columns and more do not wrap to 0.
    w.resize(256 * cell, 24);
    // 256 does not fit in a uchar and would become 0 there. The point (5, 13) is in column 0 of
    // row 1, so its index is 1 * 256 + 0.
    QCOMPARE(w.columns(), 256);
    QCOMPARE(w.getColorIndex(QPoint(5, 13)), 256);
    // The 11 pixels left over are too few for another column.
    w.resize(257 * cell + 11, 24);
    QCOMPARE(w.columns(), 257);
    // Past the last column the index runs on into the next row's numbers.
    QCOMPARE(w.getColorIndex(QPoint(258 * cell + 1, 1)), 258);
    (void)w.grab();
}

void TestPalWidget::everyColourShown_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("cell");
    // 192 x 192 is what the shipped preset asks for at 96 dpi; a screen of
    // fewer dots per inch scales it down. Smaller cells keep rows of 16, as
    // the palette editor shows the colours, wherever 16 fit in a line.
    QTest::newRow("192 x 192") << QSize(192, 192) << 256 << 16 << 12;
    QTest::newRow("190 x 190 (95 dpi)") << QSize(190, 190) << 256 << 16 << 11;
    QTest::newRow("182 x 190") << QSize(182, 190) << 256 << 16 << 11;
    QTest::newRow("180 x 180 (90 dpi)") << QSize(180, 180) << 256 << 16 << 11;
    QTest::newRow("144 x 144 (72 dpi)") << QSize(144, 144) << 256 << 16 << 9;
    // Full-size cells are enough here: 33 columns by 8 rows give 264 places.
    QTest::newRow("wide and low") << QSize(400, 100) << 256 << 33 << 12;
    // At 12 pixels 33 x 6 = 198 cells fit and at 11 pixels 36 x 7 = 252, both too few. At 10
    // pixels 40 x 8 fit, and the rows are then held to 32, as 32 x 8 is exactly 256.
    QTest::newRow("wide and lower: rows of 32") << QSize(400, 80) << 256 << 32 << 10;
    // Sixteen rows would leave 3 pixels each. At 6 pixels 31 x 9 = 279 cells fit, while 7 pixels
    // would give only 27 x 8 = 216.
    QTest::newRow("too low for rows of 16") << QSize(190, 56) << 256 << 31 << 6;
    // At 12 pixels 5 x 50 = 250 cells fall just short; at 11 there are 5 x 54 = 270.
    QTest::newRow("narrow and tall") << QSize(60, 600) << 256 << 5 << 11;
    // Cells do not grow beyond 12 pixels; the extra width goes into more columns.
    QTest::newRow("larger") << QSize(300, 300) << 256 << 25 << 12;
    // The smaller count decides the size: 5 x 5 cells of 12 pixels cannot hold 32 colours, 6 x 6
    // of 11 can.
    QTest::newRow("32 colours, small") << QSize(70, 70) << 32 << 6 << 11;
    QTest::newRow("32 colours, fewer cells") << QSize(48, 60) << 32 << 6 << 8;
}

// Whatever size the grid is given, each of its colours is drawn, in a cell
// whose click names that colour.
void TestPalWidget::everyColourShown()
{
    QFETCH(QSize, size);
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(int, cell);
    Grid g;
    g.top.resize(size + QSize(50, 50));
    g.w.resize(size);
    g.w.setColorCount(ushort(count));

    // Where each colour shows: the bounds of its pixels.
    const QImage shot = g.w.grab().toImage();
    QCOMPARE(shot.size(), size);
    // Each pixel enlarges the rectangle stored under its colour, starting from a null one. This
    // finds the cells without using the widget's own geometry, and relies on no two entries
    // sharing a colour.
    QHash<QRgb, QRect> found;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            found[shot.pixel(x, y)] |= QRect(x, y, 1, 1);
    for (int k = 0; k < count; ++k) {
        // A colour that was not painted yields a null rectangle, which the next line catches. The
        // image was taken before the clicks, so the selection frames they cause cannot disturb it.
        const QRect cell = found.value(distinct(k).toColor().rgb());
        QVERIFY2(!cell.isEmpty(), qPrintable(QStringLiteral("colour %1 not drawn").arg(k)));
        sendMouse(&g.w, QEvent::MouseButtonPress, cell.center(), Qt::LeftButton);
        sendMouse(&g.w, QEvent::MouseButtonRelease, cell.center(), Qt::LeftButton);
        QCOMPARE(g.clicks->size(), k + 1);
        QCOMPARE(g.clicks->last().at(0).value<ushort>(), ushort(k));
    }
    QCOMPARE(g.w.columns(), columns);
    QCOMPARE(g.w.cellSide(), cell);
}

void TestPalWidget::cellPainting_data()
{
    QTest::addColumn<QRGBA>("colour");
    QTest::addColumn<bool>("selected");
    // Offset within the 12 x 12 cell: 0 is its left or top edge, 11 its right or bottom edge.
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("expected");

    const QRGBA dark(10, 20, 30);
    const QRGBA light(200, 20, 30);
    QTest::newRow("unselected: colour") << dark << false << QPoint(6, 6) << dark.toColor();
    QTest::newRow("unselected: last colour pixel")
        << dark << false << QPoint(10, 10) << dark.toColor();
    QTest::newRow("unselected: top edge grey")
        << dark << false << QPoint(6, 0) << QColor(128, 128, 128);
    QTest::newRow("unselected: right edge white")
        << dark << false << QPoint(11, 6) << QColor(Qt::white);
    QTest::newRow("unselected: bottom edge white")
        << dark << false << QPoint(6, 11) << QColor(Qt::white);
    // The frame runs 2 pixels inside the cell. For a dark colour it is the colour with 128 added
    // to each channel: 10, 20, 30 becomes 138, 148, 158.
    QTest::newRow("selected dark: lifted frame")
        << dark << true << QPoint(2, 6) << QColor(138, 148, 158);
    QTest::newRow("selected dark: frame far side")
        << dark << true << QPoint(9, 9) << QColor(138, 148, 158);
    QTest::newRow("selected dark: inside") << dark << true << QPoint(6, 6) << dark.toColor();
    // A selected cell has no sunken edge, so its outermost pixels show the colour as well.
    QTest::newRow("selected dark: corner") << dark << true << QPoint(11, 11) << dark.toColor();
    QTest::newRow("selected light: black frame")
        << light << true << QPoint(2, 6) << QColor(Qt::black);
    // These two rows mark the limit: 127 + 128 = 255 still fits in a channel, while a single
    // channel of 128 is enough to make the frame black.
    QTest::newRow("selected 127 grey: lifted")
        << QRGBA(127, 127, 127) << true << QPoint(2, 2) << QColor(255, 255, 255);
    QTest::newRow("selected 128 channel: black")
        << QRGBA(0, 128, 0) << true << QPoint(2, 2) << QColor(Qt::black);
    // A fully transparent entry is shown as a chequered pattern in place of its stored colour.
    // Qt::gray is a lighter shade than the 128 grey of the edge.
    QTest::newRow("transparent: grey square")
        << QRGBA(50, 60, 70, 0) << false << QPoint(2, 2) << QColor(Qt::gray);
    QTest::newRow("transparent: white square")
        << QRGBA(50, 60, 70, 0) << false << QPoint(8, 2) << QColor(Qt::white);
    QTest::newRow("transparent: second grey square")
        << QRGBA(50, 60, 70, 0) << false << QPoint(8, 8) << QColor(Qt::gray);
}

void TestPalWidget::cellPainting()
{
    QFETCH(QRGBA, colour);
    QFETCH(bool, selected);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, expected);

    Grid g;
    const int k = 21; // column 5, row 1
    g.w.palette()->setColor(uchar(k), colour);
    if (selected)
        g.select({ k });
    const QImage shot = g.w.grab().toImage();
    // The cell's top left corner is (60, 12), since column and row are multiplied by 12.
    const QColor got = shot.pixelColor(QPoint(5 * cell, cell) + pixel);
    QCOMPARE(got.rgb(), expected.rgb());
}

void TestPalWidget::tooltipShowsColour()
{
    Grid g;
    sendMouse(&g.w, QEvent::MouseMove, Grid::centre(3), Qt::NoButton);
    // Entry 3 is 3, 255 - 3 = 252, 3 / 2 = 1 and alpha 255.
    TQ_TRY_COMPARE(QToolTip::text(), QStringLiteral("3, 252, 1, 255"));
    // The tooltip belongs to the application and not to this widget, so it would otherwise outlive
    // the test.
    QToolTip::hideText();
}

void TestPalWidget::remapCurrentRow()
{
    QPalRemapWidget w;
    QCOMPARE(w.currentRow(), uchar(0));
    w.setCurrentRow(3);
    QCOMPARE(w.currentRow(), uchar(3));
    // A row past the end is limited to the last one, 4, whereas setRow below ignores such rows and
    // source and target answer 0 for them.
    w.setCurrentRow(9);
    QCOMPARE(w.currentRow(), uchar(4));

    w.setRow(2, 17, 200);
    QCOMPARE(w.source(2), 17);
    QCOMPARE(w.target(2), 200);
    w.setRow(5, 1, 1);
    w.setRow(255, 1, 1);
    QCOMPARE(w.source(5), 0);
    QCOMPARE(w.target(-1), 0);
    // Catches a write for row 5 or 255 that landed in one of the valid rows.
    for (int r = 0; r < QPalRemapWidget::rowCount; ++r)
        QVERIFY(r == 2 || (w.source(r) == 0 && w.target(r) == 0));
}

void TestPalWidget::remapClicks()
{
    QPalRemapWidget w;
    QRGBPal pal;
    w.palette = pal;
    // Two columns of 12 pixels and five rows, with no space left over.
    w.setFixedSize(24, 60);
    w.show();

    auto click = [&](QPoint p, Qt::MouseButton b) {
        sendMouse(&w, QEvent::MouseButtonPress, p, b);
        sendMouse(&w, QEvent::MouseButtonRelease, p, b);
    };
    // In the right column, at y = 29, so row 29 / 12 = 2. Row 2 differs from the initial row 0,
    // which the next clicks depend on.
    click(QPoint(18, 2 * cell + 5), Qt::LeftButton);
    QCOMPARE(w.currentRow(), uchar(2));
    click(QPoint(5, 60), Qt::LeftButton);
    click(QPoint(5, 100), Qt::LeftButton);
    // In integer division -4 / 12 is 0, so a missing check for negative positions would select row
    // 0 and show up in the comparison below.
    click(QPoint(5, -4), Qt::LeftButton);
    QCOMPARE(w.currentRow(), uchar(2));
    click(QPoint(5, 4 * cell + 1), Qt::RightButton);
    QCOMPARE(w.currentRow(), uchar(2));
    w.setSelectable(false);
    click(QPoint(5, 4 * cell + 1), Qt::LeftButton);
    QCOMPARE(w.currentRow(), uchar(2));
}

void TestPalWidget::remapPainting()
{
    QPalRemapWidget w;
    w.setFixedSize(24, 60);
    (void)w.grab(); // no palette yet: nothing to draw, nothing read

    QRGBPal pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = distinct(i);
    w.palette = pal;
    // The first number is the entry painted on the left, the second the one on the right.
    w.setRow(0, 10, 20);
    w.setRow(3, 30, 40);
    w.setCurrentRow(3);
    const QImage shot = w.grab().toImage();

    QCOMPARE(shot.pixelColor(6, 6).rgb(), distinct(10).toColor().rgb());
    QCOMPARE(shot.pixelColor(18, 6).rgb(), distinct(20).toColor().rgb());
    // x = 12 is the first pixel column of the right cell.
    QCOMPARE(shot.pixelColor(12, 6).rgb(), QColor(128, 128, 128).rgb()); // sunken edge
    // The current row: filled cells framed in dark grey.
    QCOMPARE(shot.pixelColor(6, 3 * cell + 6).rgb(), distinct(30).toColor().rgb());
    QCOMPARE(shot.pixelColor(18, 3 * cell + 6).rgb(), distinct(40).toColor().rgb());
    QCOMPARE(shot.pixelColor(0, 3 * cell + 6).rgb(), QColor(Qt::darkGray).rgb());
    QCOMPARE(shot.pixelColor(12 + 11, 3 * cell + 6).rgb(), QColor(Qt::darkGray).rgb());
}

// Widgets need a QApplication, which this macro creates before running the tests. The moc output
// is included because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestPalWidget)
#include "tst_palwidget.moc"
