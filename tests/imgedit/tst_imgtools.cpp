/*
 * Exercises the editing tools one by one, without a renderer or a window. A small bench holds a
 * palette, a canvas with one active layer and a cursor, and plays presses, moves and releases into
 * a tool by hand. The results are read from the layer's pixels, the selection mask, the palette's
 * foreground and background and the number of undo steps. Cursor drawing is checked by letting a
 * tool paint on a black picture and measuring the white pixels.
 */
#include "imgedit/imgtool.h"
#include "imgfixture.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The editor palette announces colour changes; the remap pen listens.
class SignallingPalette : public TestPalette
{
    Q_OBJECT

signals:
    void paletteChanged();
};

// An event carries two positions. Selection move and canvas pan work from pos, in view pixels, and
// the other tools from canvasPos, in canvas pixels; a test fills in the one its tool reads and
// leaves the other at zero.
QImageToolMouseEvent ev(QPoint canvasPos, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint pos = QPoint())
{
    return QImageToolMouseEvent(modifiers, button, pos, canvasPos);
}

// A tool on a canvas with one active layer.
struct Bench {
    // The canvas keeps a pointer to the palette, so the palette is declared first and thereby
    // destroyed last.
    SignallingPalette palette;
    QImageCanvas canvas { &palette };
    QImageLayer* layer = nullptr;
    QCursor cursor;

    Bench(QImageCanvasFormat format, QSize size, uint fill = 0)
    {
        setUpCanvas(canvas, format, size);
        QImage image = format == QImageCanvasIndexed
            ? indexedImage(size.width(), size.height(), uchar(fill))
            : argbImage(size.width(), size.height(), fill);
        layer = canvas.newRasterLayer(&image);
        canvas.setActiveLayer(layer);
        // Creating the layer may leave steps behind; clearing them lets steps() count from zero.
        canvas.undoStack()->clear();
    }
    int steps() { return canvas.undoStack()->count(); }

    void stroke(QImageTool& tool, const QList<QPoint>& points, Qt::MouseButton b = Qt::LeftButton,
        Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        tool.mousePressed(ev(points.first(), b, m), cursor);
        // Moves carry no button, so a tool has to remember from the press which one started the
        // stroke. A single point gives a press and a release with no move between them.
        for (int i = 1; i < points.size(); ++i)
            tool.mouseMoved(ev(points.at(i), Qt::NoButton, m), cursor);
        tool.mouseReleased(ev(points.last(), b, m), cursor);
    }
};

// The pixels of value v as a rectangle list: enough for a footprint.
QRect bounds(const QImage& image, uint v)
{
    // Starts as a null rectangle, which the first match replaces. Without a match it stays null,
    // and the callers compare that with QRect().
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (rawPixel(image, x, y) == v)
                r |= QRect(x, y, 1, 1);
    return r;
}

int countOf(const QImage& image, uint v)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += rawPixel(image, x, y) == v;
    return n;
}

} // namespace

class TestImgTools : public QObject
{
    Q_OBJECT

private slots:
    void penPressAndDrag();
    void penShiftClick();
    void penKeys();
    void eraserOtherButton();
    void remapPen();
    void remapPaletteClick();
    void hiddenLayer_data();
    void hiddenLayer();
    void penCursor();
    void crossCursors_data();
    void crossCursors();
    void rectSelection_data();
    void rectSelection();
    void freeSelection();
    void freeSelectionAfterResize();
    void picker_data();
    void picker();
    void bucket();
    void selMoveArrows();
    void selMoveBackgroundAlpha();
    void selMoveIndexedMix();
    void selMoveAfterUndoneFormatChange();
    void canvasPan();
};

void TestImgTools::penPressAndDrag()
{
    Bench b(QImageCanvasIndexed, QSize(32, 32));
    QPenTool pen(&b.canvas);
    pen.slider()->setValue(3);
    QSignalSpy changed(&pen, &QImageTool::layerChanged);
    pen.mousePressed(ev(QPoint(5, 5)), b.cursor);
    // The pointer marks the top left pixel of the footprint, not its middle: size 3 at (5, 5)
    // covers 5 to 7 on both axes.
    QCOMPARE(bounds(b.layer->image(), 1), QRect(5, 5, 3, 3));
    QCOMPARE(countOf(b.layer->image(), 1), 9);
    pen.mouseMoved(ev(QPoint(20, 5), Qt::NoButton), b.cursor);
    QCOMPARE(b.cursor.shape(), Qt::BlankCursor);
    pen.mouseReleased(ev(QPoint(20, 5)), b.cursor);
    // A fast drag leaves no gap.
    QCOMPARE(bounds(b.layer->image(), 1), QRect(5, 5, 18, 3));
    // The footprint's left edge runs from 5 to 20 and the last one reaches 22, so 18 columns by 3
    // rows are covered.
    QCOMPARE(countOf(b.layer->image(), 1), 18 * 3);
    QCOMPARE(b.steps(), 1);
    // One signal for the press and one for the move; the release changes no pixels and sends none.
    QCOMPARE(changed.count(), 2);
    // A move without a button draws nothing.
    pen.mouseMoved(ev(QPoint(25, 25), Qt::NoButton), b.cursor);
    QCOMPARE(countOf(b.layer->image(), 1), 18 * 3);
    b.canvas.undoStack()->undo();
    QCOMPARE(countOf(b.layer->image(), 1), 0);
    // The right button paints the background.
    b.palette.bg = 4;
    b.stroke(pen, { QPoint(1, 1) }, Qt::RightButton);
    QCOMPARE(countOf(b.layer->image(), 4), 9);
}

void TestImgTools::penShiftClick()
{
    Bench b(QImageCanvasIndexed, QSize(16, 16));
    QPenTool pen(&b.canvas);
    // On a fresh pen the line starts at (0,0).
    b.stroke(pen, { QPoint(4, 4) }, Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 0; i <= 4; ++i)
        QCOMPARE(rawPixel(b.layer->image(), i, i), 1u);
    // Then from the end of the previous stroke.
    b.stroke(pen, { QPoint(4, 10) }, Qt::LeftButton, Qt::ShiftModifier);
    // The line starts at (4, 4), which the first stroke already painted, so of its 7 pixels only 6
    // are new: 5 + 6 = 11 in all.
    for (int y = 4; y <= 10; ++y)
        QCOMPARE(rawPixel(b.layer->image(), 4, y), 1u);
    QCOMPARE(countOf(b.layer->image(), 1), 5 + 6);
    QCOMPARE(b.steps(), 2);
}

void TestImgTools::penKeys()
{
    Bench b(QImageCanvasIndexed, QSize(8, 8));
    QReplaceTool tool(&b.canvas);
    // The return value tells whether the key had an effect. The size starts at 1 and ends at 24,
    // and a key that would leave this range is refused.
    QVERIFY(!tool.keyPressed(Qt::NoModifier, Qt::Key_Minus));
    QVERIFY(tool.keyPressed(Qt::NoModifier, Qt::Key_Plus));
    QCOMPARE(tool.penSize(), 2);
    tool.slider()->setValue(24);
    QVERIFY(!tool.keyPressed(Qt::NoModifier, Qt::Key_Plus));
    QVERIFY(tool.keyPressed(Qt::NoModifier, Qt::Key_Minus));
    QCOMPARE(tool.penSize(), 23);
    // Rows: not past the first or the last.
    QVERIFY(!tool.keyPressed(Qt::NoModifier, Qt::Key_Up));
    for (int i = 0; i < 4; ++i)
        QVERIFY(tool.keyPressed(Qt::NoModifier, Qt::Key_Down));
    // Four steps down from row 0 reach row 4, the last one.
    QCOMPARE(int(tool.remapView()->currentRow()), 4);
    QVERIFY(!tool.keyPressed(Qt::NoModifier, Qt::Key_Down));
    QVERIFY(!tool.keyPressed(Qt::NoModifier, Qt::Key_A));
}

void TestImgTools::eraserOtherButton()
{
    Bench b(QImageCanvasIndexed, QSize(8, 8), 3);
    b.palette.fg = 9;
    b.palette.bg = 2;
    QImage image = b.layer->image();
    setRawPixel(image, 1, 1, 9);
    setRawPixel(image, 6, 1, 9);
    b.layer->setImage(image);
    QEraserTool eraser(&b.canvas);
    // At size 1 this stroke stays in row 0, where no pixel holds the foreground entry 9, so it
    // changes nothing.
    b.stroke(eraser, { QPoint(0, 0), QPoint(7, 0) }, Qt::MiddleButton);
    eraser.slider()->setValue(2);
    // Size 2 also covers row 1 and meets both pixels of entry 9, at (1, 1) and (6, 1). They become
    // entry 2, and the other 62 pixels keep entry 3.
    b.stroke(eraser, { QPoint(0, 0), QPoint(6, 0) }, Qt::MiddleButton);
    // Only the foreground pixels turned into the background.
    QCOMPARE(countOf(b.layer->image(), 9), 0);
    QCOMPARE(countOf(b.layer->image(), 2), 2);
    QCOMPARE(countOf(b.layer->image(), 3), 62);
    // The eraser works through the painter's remap table in this mode and must empty it
    // afterwards, or later strokes of other tools would be remapped too.
    QVERIFY(b.canvas.painter()->remap().isEmpty());
}

void TestImgTools::remapPen()
{
    Bench b(QImageCanvasIndexed, QSize(8, 8), 3);
    QReplaceTool tool(&b.canvas);
    // Size 8 at (0, 0) covers the whole 8 x 8 canvas, so one click is enough to remap everything.
    tool.slider()->setValue(8);
    // All rows at (0,0): nothing changes.
    b.stroke(tool, { QPoint(0, 0) });
    QCOMPARE(countOf(b.layer->image(), 3), 64);
    tool.remapView()->setRow(0, 3, 5);
    // Two rows name the same source, and the later one wins: entry 3 becomes 7, not 5.
    tool.remapView()->setRow(1, 3, 7);
    b.stroke(tool, { QPoint(0, 0) });
    QCOMPARE(countOf(b.layer->image(), 7), 64);
    // The stroke that changed no pixel was recorded as well, which makes two steps.
    QCOMPARE(b.steps(), 2);
    // The other button maps targets back to sources.
    b.stroke(tool, { QPoint(0, 0) }, Qt::RightButton);
    QCOMPARE(countOf(b.layer->image(), 3), 64);
    // A Shift stroke picks into the current row and records nothing.
    const int steps = b.steps();
    tool.remapView()->setCurrentRow(2);
    b.stroke(tool, { QPoint(2, 2) }, Qt::LeftButton, Qt::ShiftModifier);
    b.stroke(tool, { QPoint(2, 2) }, Qt::RightButton, Qt::ShiftModifier);
    QCOMPARE(b.steps(), steps);
    // A left click with Shift fills the source of the current row, a right click its target. Both
    // read entry 3 from the layer.
    QCOMPARE(tool.remapView()->source(2), 3);
    QCOMPARE(tool.remapView()->target(2), 3);
    // Off the canvas there is nothing to pick.
    tool.colorClicked(false, 11);
    b.stroke(tool, { QPoint(-4, 2) }, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(tool.remapView()->source(2), 11);
}

void TestImgTools::remapPaletteClick()
{
    Bench b(QImageCanvasIndexed, QSize(8, 8));
    QReplaceTool tool(&b.canvas);
    tool.remapView()->setCurrentRow(1);
    // Returning true means the tool used the click itself: the first argument chooses source or
    // target, and the palette's foreground 1 and background 0 stay as they were.
    QVERIFY(tool.colorClicked(false, 12));
    QVERIFY(tool.colorClicked(true, 40));
    QCOMPARE(tool.remapView()->source(1), 12);
    QCOMPARE(tool.remapView()->target(1), 40);
    QCOMPARE(int(b.palette.fg), 1);
    QCOMPARE(int(b.palette.bg), 0);
    // The view follows the palette's colours.
    QCOMPARE(tool.remapView()->palette, reinterpret_cast<QRGBA*>(b.palette.palette()));
    // Cleared by hand, so that only the palette's signal can put the pointer back.
    tool.remapView()->palette = nullptr;
    emit b.palette.paletteChanged();
    QCOMPARE(tool.remapView()->palette, reinterpret_cast<QRGBA*>(b.palette.palette()));
    // Other tools leave palette clicks alone.
    QPenTool pen(&b.canvas);
    QVERIFY(!pen.colorClicked(false, 3));
}

void TestImgTools::hiddenLayer_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("pen") << int(Pen);
    QTest::newRow("eraser") << int(Eraser);
    QTest::newRow("remap") << int(Replace);
    QTest::newRow("free selection") << int(PenSel);
    QTest::newRow("bucket") << int(FloodFill);
    QTest::newRow("selection move") << int(SelMove);
}

void TestImgTools::hiddenLayer()
{
    QFETCH(int, type);
    Bench b(QImageCanvasIndexed, QSize(8, 8), 3);
    b.palette.bg = 9;
    b.palette.fg = 9;
    b.canvas.selection()->fromRect(QRect(0, 0, 4, 4));
    // A deep copy, independent of the mask that the tools could paint on.
    const QImage mask = b.canvas.selection()->mask().copy();
    std::unique_ptr<QImageTool> tool;
    switch (type) {
    case Pen:
        tool = std::make_unique<QPenTool>(&b.canvas);
        break;
    case Eraser:
        tool = std::make_unique<QEraserTool>(&b.canvas);
        break;
    case PenSel:
        tool = std::make_unique<QPenSelTool>(&b.canvas);
        break;
    case FloodFill:
        tool = std::make_unique<QFloodFillTool>(&b.canvas);
        break;
    case SelMove:
        tool = std::make_unique<QSelMoveTool>(&b.canvas);
        break;
    default: {
        auto remap = std::make_unique<QReplaceTool>(&b.canvas);
        // Row 0 gets a mapping that would visibly change the layer; without it the remap pen would
        // leave entry 3 alone even on a visible layer.
        remap->remapView()->setRow(0, 3, 9);
        tool = std::move(remap);
    }
    }
    // The tool is activated while the layer is still visible and the layer hidden afterwards, so
    // the refusal cannot rest on a check made at activation alone.
    tool->activated();
    b.layer->setVisible(false);
    // From inside the selection to outside it, so a tool that ignored the hidden state would show
    // up in the layer or in the mask.
    b.stroke(*tool, { QPoint(1, 1), QPoint(6, 6) });
    QVERIFY(!tool->keyPressed(Qt::NoModifier, Qt::Key_Left));
    QCOMPARE(countOf(b.layer->image(), 3), 64);
    COMPARE_IMAGES(b.canvas.selection()->mask(), mask);
    QCOMPARE(b.steps(), 0);
}

void TestImgTools::penCursor()
{
    Bench b(QImageCanvasIndexed, QSize(8, 8));
    QPenTool pen(&b.canvas);
    pen.slider()->setValue(2);
    QImage view(40, 40, QImage::Format_RGB32);
    view.fill(Qt::black);
    QPainter p(&view);
    pen.renderCursor(&p, QPoint(10, 10), 3.0);
    p.end();
    // s = 2 * 3 + 2 = 8: an outline from (9,9) to (16,16), each pixel once.
    QCOMPARE(bounds(view, 0xFFFFFFFF), QRect(QPoint(9, 9), QPoint(16, 16)));
    // An outline of side 8 has 4 * 7 pixels, as each corner belongs to two sides but counts once.
    // A corner drawn double would not show here, only a gap or an extra pixel.
    QCOMPARE(countOf(view, 0xFFFFFFFF), 4 * 7);
}

void TestImgTools::crossCursors_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("pixels");
    // Four 5-pixel bars around the centre, which stays untouched.
    QTest::newRow("rectangle cross") << int(RectSel) << false << QRect(15, 15, 11, 11) << 20;
    // Zoom 3: the picker marks the middle of the zoomed pixel, one further.
    QTest::newRow("picker cross") << int(Picker) << false << QRect(16, 16, 11, 11) << 20;
    // Dragged by (-2, 1) canvas pixels: the band spans 2 x 3 back and 1 x 3 up.
    QTest::newRow("rubber band") << int(RectSel) << true << QRect(QPoint(20, 17), QPoint(26, 20))
                                 << 2 * 4 + 2 * 5;
}

void TestImgTools::crossCursors()
{
    QFETCH(int, type);
    QFETCH(bool, pressed);
    QFETCH(QRect, bounds);
    QFETCH(int, pixels);
    Bench b(QImageCanvasIndexed, QSize(8, 8));
    std::unique_ptr<QImageTool> tool;
    if (type == RectSel)
        tool = std::make_unique<QRectSelTool>(&b.canvas);
    else
        tool = std::make_unique<QPickerTool>(&b.canvas);
    // The press and move give the rectangle tool a running drag, so it draws a rubber band instead
    // of the cross.
    if (pressed) {
        tool->mousePressed(ev(QPoint(5, 5)), b.cursor);
        tool->mouseMoved(ev(QPoint(3, 6), Qt::NoButton), b.cursor);
    }
    QImage view(40, 40, QImage::Format_RGB32);
    view.fill(Qt::black);
    QPainter p(&view);
    // The pointer sits at (20, 20) with zoom 3. For the pressed row the drag started 2 pixels to
    // the right and 1 above, so the other corner is (20 + 6, 20 - 3) = (26, 17). That band is 7 x
    // 4, with an outline of two sides of 4 and two rests of 5, 18 pixels.
    tool->renderCursor(&p, QPoint(20, 20), 3.0);
    p.end();
    // The fetched variable hides the helper of the same name, so the helper is called with its
    // scope.
    QCOMPARE(::bounds(view, 0xFFFFFFFF), bounds);
    QCOMPARE(countOf(view, 0xFFFFFFFF), pixels);
}

void TestImgTools::rectSelection_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("selected");
    // A forward drag leaves out the column and row of the release: 5 to 10 selects 5 to 9, 25
    // pixels. The backward row expects 4 to 10 instead, 49 pixels, so the two directions are not
    // mirror images.
    QTest::newRow("5 to 10") << QPoint(5, 5) << QPoint(10, 10) << QRect(QPoint(5, 5), QPoint(9, 9));
    QTest::newRow("10 to 5") << QPoint(10, 10) << QPoint(5, 5)
                             << QRect(QPoint(4, 4), QPoint(10, 10));
    // A click without a drag selects the whole canvas, all 256 pixels.
    QTest::newRow("click") << QPoint(3, 3) << QPoint(3, 3) << QRect(0, 0, 16, 16);
    // A drag with height but no width is no click: it leaves the mask empty.
    QTest::newRow("same column") << QPoint(5, 2) << QPoint(5, 9) << QRect();
    QTest::newRow("past the canvas")
        << QPoint(12, 12) << QPoint(30, 40) << QRect(QPoint(12, 12), QPoint(15, 15));
}

void TestImgTools::rectSelection()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, selected);
    Bench b(QImageCanvasIndexed, QSize(16, 16));
    QRectSelTool tool(&b.canvas);
    b.stroke(tool, { from, to });
    QCOMPARE(bounds(b.canvas.selection()->mask(), 1), selected);
    // The count proves that the rectangle is filled, which its bounds alone would not. For an
    // empty QRect() width and height are 0, so the expected count is 0 as well.
    QCOMPARE(countOf(b.canvas.selection()->mask(), 1), selected.width() * selected.height());
    QCOMPARE(b.steps(), 0);
}

void TestImgTools::freeSelection()
{
    Bench b(QImageCanvasIndexed, QSize(16, 16));
    b.canvas.selection()->fromRect(QRect(0, 0, 4, 4));
    QPenSelTool tool(&b.canvas);
    tool.activated();
    // The left button adds outside the selection, step by step.
    tool.mousePressed(ev(QPoint(10, 10)), b.cursor);
    QCOMPARE(rawPixel(b.canvas.selection()->mask(), 10, 10), 1u);
    tool.mouseMoved(ev(QPoint(12, 10), Qt::NoButton), b.cursor);
    QCOMPARE(rawPixel(b.canvas.selection()->mask(), 12, 10), 1u);
    tool.mouseReleased(ev(QPoint(12, 10)), b.cursor);
    // The 4 x 4 block holds 16 pixels, and the stroke from 10 to 12 adds 3.
    QCOMPARE(countOf(b.canvas.selection()->mask(), 1), 16 + 3);
    // The right button removes.
    b.stroke(tool, { QPoint(0, 0), QPoint(3, 0) }, Qt::RightButton);
    // The right button clears the top row of the block, pixels 0 to 3, which leaves 15.
    QCOMPARE(countOf(b.canvas.selection()->mask(), 1), 16 + 3 - 4);
    // The queries are on after a right-button stroke but stay off after a left-button one, until
    // deactivated() restores them. Leaving the tool without that call would leave them off for
    // whichever tool comes next.
    QVERIFY(b.canvas.selection()->queries());
    b.stroke(tool, { QPoint(6, 6) });
    QVERIFY(!b.canvas.selection()->queries());
    tool.deactivated();
    QVERIFY(b.canvas.selection()->queries());
    QCOMPARE(b.steps(), 0);
    // The strokes go into the mask only: the layer keeps its pixels and no undo step is made.
    QCOMPARE(rawPixel(b.layer->image(), 10, 10), 0u);
}

void TestImgTools::freeSelectionAfterResize()
{
    Bench b(QImageCanvasIndexed, QSize(32, 32));
    QPenSelTool tool(&b.canvas);
    tool.activated();
    // The tool was activated on the 32 x 32 canvas. The stroke below lies wholly outside that old
    // area, so it only works if the tool draws on the mask of the new size.
    QVERIFY(b.canvas.setSize(QSize(64, 64), QPoint(0, 0), true));
    b.canvas.selection()->fromRect(QRect(0, 0, 8, 8));
    b.stroke(tool, { QPoint(60, 60), QPoint(62, 62) });
    const QImage& mask = b.canvas.selection()->mask();
    QCOMPARE(mask.size(), QSize(64, 64));
    QCOMPARE(rawPixel(mask, 60, 60), 1u);
    QCOMPARE(rawPixel(mask, 62, 62), 1u);
    // 64 pixels from the 8 x 8 rectangle and 3 from the diagonal (60, 60) to (62, 62).
    QCOMPARE(countOf(mask, 1), 64 + 3);
    // Pens draw on the grown layer afterwards.
    QPenTool pen(&b.canvas);
    b.stroke(pen, { QPoint(60, 60) });
    QCOMPARE(rawPixel(b.layer->image(), 60, 60), 1u);
}

void TestImgTools::picker_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("fg");
    QTest::addColumn<int>("bg");
    // The pixel at (2,2) holds entry 42 (or its colour, a little off).
    QTest::newRow("left") << 0 << int(Qt::LeftButton) << QPoint(2, 2) << 42 << 0;
    // The foreground starts at 1 and the background at 0, so each row shows which of the two a
    // button writes. The middle button writes neither.
    QTest::newRow("right") << 0 << int(Qt::RightButton) << QPoint(2, 2) << 1 << 42;
    QTest::newRow("middle") << 0 << int(Qt::MiddleButton) << QPoint(2, 2) << 1 << 0;
    QTest::newRow("rgba nearest") << 1 << int(Qt::LeftButton) << QPoint(2, 2) << 42 << 0;
    QTest::newRow("outside") << 0 << int(Qt::LeftButton) << QPoint(9, 2) << 1 << 0;
    QTest::newRow("outside above") << 1 << int(Qt::RightButton) << QPoint(2, -1) << 1 << 0;
}

void TestImgTools::picker()
{
    QFETCH(int, format);
    QFETCH(int, button);
    QFETCH(QPoint, at);
    QFETCH(int, fg);
    QFETCH(int, bg);
    Bench b(QImageCanvasFormat(format), QSize(8, 8));
    QImage image = b.layer->image();
    QRGBA c = b.palette.pal[42];
    // For RGBA the pixel gets the colour of entry 42 with red raised by 1. No entry is claimed to
    // match exactly, so the picker has to find the nearest one.
    setRawPixel(image, 2, 2, format == 0 ? 42u : QRGBA(uchar(c.r + 1), c.g, c.b, 255).toQRgb());
    b.layer->setImage(image);
    QPickerTool tool(&b.canvas);
    // The pick is at the press point, read at the release.
    tool.mousePressed(ev(at, Qt::MouseButton(button)), b.cursor);
    tool.mouseMoved(ev(QPoint(5, 5), Qt::NoButton), b.cursor);
    tool.mouseReleased(ev(QPoint(5, 5), Qt::MouseButton(button)), b.cursor);
    QCOMPARE(int(b.palette.fg), fg);
    QCOMPARE(int(b.palette.bg), bg);
}

void TestImgTools::bucket()
{
    Bench b(QImageCanvasIndexed, QSize(8, 8), 3);
    QImage image = b.layer->image();
    // Column 4 becomes a wall of entry 9 between 4 columns on the left and 3 on the right.
    for (int y = 0; y < 8; ++y)
        setRawPixel(image, 4, y, 9);
    b.layer->setImage(image);
    b.palette.fg = 6;
    b.palette.bg = 7;
    QFloodFillTool tool(&b.canvas);
    b.stroke(tool, { QPoint(1, 1) }, Qt::RightButton);
    // Even the right button fills with the foreground 6, not the background 7. The fill stops at
    // the wall: 4 columns of 8 are 32 pixels.
    QCOMPARE(countOf(b.layer->image(), 6), 32);
    QCOMPARE(b.steps(), 1);
    b.stroke(tool, { QPoint(6, 1) });
    // The right side adds 3 columns of 8, which makes 32 + 24 = 56.
    QCOMPARE(countOf(b.layer->image(), 6), 56);
    QCOMPARE(b.steps(), 2);
    // Off the canvas nothing is filled or recorded.
    b.stroke(tool, { QPoint(-1, 1) });
    QCOMPARE(b.steps(), 2);
    b.canvas.undoStack()->undo();
    QCOMPARE(countOf(b.layer->image(), 6), 32);
}

void TestImgTools::selMoveArrows()
{
    Bench b(QImageCanvasIndexed, QSize(8, 8), 0);
    QImage image = b.layer->image();
    setRawPixel(image, 1, 1, 5);
    b.layer->setImage(image);
    b.canvas.selection()->fromRect(QRect(1, 1, 1, 1));
    QSelMoveTool tool(&b.canvas);
    tool.activated();
    for (int i = 0; i < 3; ++i)
        QVERIFY(tool.keyPressed(Qt::NoModifier, Qt::Key_Right));
    QCOMPARE(b.steps(), 3);
    // The offset adds up over the key presses, although each is an undo step of its own.
    QCOMPARE(tool.offset(), QPoint(3, 0));
    QCOMPARE(rawPixel(b.layer->image(), 4, 1), 5u);
    // Just one pixel of entry 5: every move starts again from the base and the lifted piece, so no
    // trail is left behind.
    QCOMPARE(countOf(b.layer->image(), 5), 1);
    // A drag: view pixels over the zoom, halves upward; one more step.
    b.canvas.setZoomLevel(4);
    // The position is in view pixels, so one canvas pixel of movement takes z of them.
    const double z = b.canvas.zoom();
    tool.mousePressed(ev(QPoint(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100)), b.cursor);
    tool.mouseMoved(
        ev(QPoint(), Qt::NoButton, Qt::NoModifier, QPoint(100, 100 + int(z))), b.cursor);
    QCOMPARE(b.cursor.shape(), Qt::SizeAllCursor);
    QCOMPARE(rawPixel(b.layer->image(), 4, 2), 5u);
    tool.mouseReleased(
        ev(QPoint(), Qt::LeftButton, Qt::NoModifier, QPoint(100 - int(2.5 * z), 100 + int(z))),
        b.cursor);
    // The drag of -2.5 pixels rounds up to -2 and is added to the earlier offset: 3 - 2 = 1 across
    // and 1 down.
    QCOMPARE(tool.offset(), QPoint(1, 1));
    // The whole drag, with the move in the middle, is a single step.
    QCOMPARE(b.steps(), 4);
    QVERIFY(!tool.keyPressed(Qt::NoModifier, Qt::Key_Space));
    // Entirely off the canvas only the base is left.
    tool.moved(QPoint(20, 0));
    QCOMPARE(countOf(b.layer->image(), 5), 0);
}

void TestImgTools::selMoveBackgroundAlpha()
{
    for (int alpha : { 0, 255 }) {
        Bench b(QImageCanvasRGBA, QSize(8, 8), 0xFF00FF00);
        // Entry 0 is the background here and fills the places without a selected pixel, so its
        // alpha decides whether the moved piece hides what lies below it.
        b.palette.pal[0].a = uchar(alpha);
        b.palette.pal[0].r = 10;
        QImage image = b.layer->image();
        setRawPixel(image, 2, 2, 0xFFFF0000);
        b.layer->setImage(image);
        b.canvas.selection()->fromRect(QRect(2, 2, 1, 1));
        QSelMoveTool tool(&b.canvas);
        tool.activated();
        // The lifted piece is as large as the canvas: the red pixel surrounded by background.
        // Shifted by one it leaves column 0 uncovered, and elsewhere it is blended over the base.
        tool.moved(QPoint(1, 0));
        const QImage& out = b.layer->image();
        const uint fill = b.palette.color(0);
        QCOMPARE(rawPixel(out, 3, 2), 0xFFFF0000u);
        // Where the pixel was lifted: the fill (a clear one blends to clear).
        QCOMPARE(rawPixel(out, 2, 2), alpha == 0 ? 0u : fill);
        // Alpha 0: the rest stays; 255: the whole piece covers the base.
        QCOMPARE(rawPixel(out, 6, 6), alpha == 0 ? 0xFF00FF00u : fill);
        // The strip the piece uncovers shows the base.
        QCOMPARE(rawPixel(out, 0, 6), 0xFF00FF00u);
    }
}

void TestImgTools::selMoveIndexedMix()
{
    Bench b(QImageCanvasIndexed, QSize(4, 1), 2);
    b.palette.pal[2] = QRGBA(200, 100, 0, 255);
    b.palette.pal[3] = QRGBA(0, 0, 0, 255);
    b.palette.pal[4] = QRGBA(0, 200, 100, 128);
    b.palette.pal[5] = QRGBA(100, 150, 50, 191); // the half-way colour
    QImage image = b.layer->image();
    setRawPixel(image, 0, 0, 4);
    setRawPixel(image, 1, 0, 3);
    b.layer->setImage(image);
    b.canvas.selection()->fromRect(QRect(0, 0, 2, 1));
    b.palette.bg = 0; // transparent: the unselected part does not cover
    QSelMoveTool tool(&b.canvas);
    tool.activated();
    tool.moved(QPoint(2, 0));
    // Entry 4 with alpha 128 lands on the opaque entry 2. Half of each gives about (100, 150, 50)
    // with alpha 191, which is entry 5, so the mix is made in colours and then turned back into an
    // entry.
    QCOMPARE(rawPixel(b.layer->image(), 2, 0), 5u);
    // Entry 3 is opaque and replaces what it lands on. The two places the selection came from take
    // the background entry 0.
    QCOMPARE(rawPixel(b.layer->image(), 3, 0), 3u);
    QCOMPARE(rawPixel(b.layer->image(), 0, 0), 0u);
}

void TestImgTools::selMoveAfterUndoneFormatChange()
{
    Bench b(QImageCanvasRGBA, QSize(16, 16), 0xFF112233);
    QSelMoveTool tool(&b.canvas);
    tool.activated();
    // A properties change: format and size in one macro, undone.
    b.canvas.undoStack()->beginMacro(QStringLiteral("properties"));
    b.canvas.setFormat(QImageCanvasIndexed, true);
    b.canvas.setSize(QSize(8, 8), QPoint(0, 0), true);
    b.canvas.undoStack()->endMacro();
    // The tool is told about the indexed 8 x 8 layer but not about the undo that follows. Its lift
    // is therefore out of date at the next press, in format and in size.
    tool.activeLayerChanged();
    b.canvas.undoStack()->undo();
    QCOMPARE(b.layer->image().format(), QImage::Format_ARGB32);
    tool.mousePressed(ev(QPoint(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 0)), b.cursor);
    tool.mouseMoved(ev(QPoint(), Qt::NoButton, Qt::NoModifier, QPoint(2, 0)), b.cursor);
    tool.mouseReleased(ev(QPoint(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 0)), b.cursor);
    // A move written from the out-of-date lift would turn the layer back into an indexed 8 x 8
    // one; the format and size show that the lift was taken anew.
    QCOMPARE(b.layer->image().format(), QImage::Format_ARGB32);
    QCOMPARE(b.layer->image().size(), QSize(16, 16));
    QVERIFY(tool.keyPressed(Qt::NoModifier, Qt::Key_Down));
    QCOMPARE(b.layer->image().size(), QSize(16, 16));
    QPenTool pen(&b.canvas);
    pen.slider()->setValue(4);
    // A pen of size 4 at (15, 15) reaches to 18, past the last pixel 15, so the stroke also has to
    // be clipped at the restored size.
    b.stroke(pen, { QPoint(13, 13), QPoint(15, 15) });
    QCOMPARE(b.layer->image().format(), QImage::Format_ARGB32);
}

void TestImgTools::canvasPan()
{
    Bench b(QImageCanvasIndexed, QSize(8, 8));
    b.canvas.setPosition(QPoint(50, 60));
    b.canvas.setZoomLevel(5);
    QCanvasMoveTool tool(&b.canvas);
    // Without a press the move only sets the open hand; the canvas stays where it is.
    tool.mouseMoved(ev(QPoint(), Qt::NoButton, Qt::NoModifier, QPoint(1, 1)), b.cursor);
    QCOMPARE(b.cursor.shape(), Qt::OpenHandCursor);
    tool.mousePressed(ev(QPoint(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)), b.cursor);
    QCOMPARE(b.cursor.shape(), Qt::ClosedHandCursor);
    tool.mouseMoved(ev(QPoint(), Qt::NoButton, Qt::NoModifier, QPoint(13, 2)), b.cursor);
    // The pointer went by (3, -8) and the canvas follows by the same amount. The position is in
    // view pixels, so zoom 5 does not scale it.
    QCOMPARE(b.canvas.position(), QPoint(53, 52));
    tool.mouseReleased(ev(QPoint(), Qt::LeftButton, Qt::NoModifier, QPoint(13, 2)), b.cursor);
    QCOMPARE(b.cursor.shape(), Qt::OpenHandCursor);
    // Panning changes the view, not the picture, so there is nothing to undo.
    QCOMPARE(b.steps(), 0);
}

// Two classes here carry Q_OBJECT, the signalling palette and the test itself; the moc code
// included below serves both.
QTEST_MAIN(TestImgTools)
#include "tst_imgtools.moc"
