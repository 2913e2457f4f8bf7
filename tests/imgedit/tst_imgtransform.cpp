/*
 * Checks whole-canvas operations on QImageCanvas: re-framing, cropping, rotating, scaling,
 * flipping, changing the pixel format and merging layers, plus a palette change on a single layer.
 * The tests share a palette and a canvas that init() rebuilds before each test function or data
 * row, and cleanup() then checks that no layer outlives the canvas. A typical test fills layers
 * with recognisable pixels, empties the undo stack, runs one operation and compares raw pixels,
 * sizes, signal counts and the text of the recorded command. Many go on to undo the operation and
 * expect the earlier pixels and size back.
 */
#include "imgedit/imgundo.h"
#include "imgfixture.h"
#include "promptrecorder.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// A 10 x 10 layer whose pixel (x, y) is 10 * y + x + 1 (indexed) or that
// value in every channel (RGBA), so every position is recognisable.
QImage numbered(QImageCanvasFormat format, int w = 10, int h = 10)
{
    QImage image = format == QImageCanvasIndexed ? indexedImage(w, h) : argbImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The row stride is w, so the value is the pixel's reading-order number starting at 1.
            // That keeps 0 free for fill: a 10 x 20 image ends at 200, and the mask starts to wrap
            // numbers only from 256. In RGBA, number 42 becomes 0xFF2A2A2A.
            const uint v = uint(w * y + x + 1) & 0xFF;
            setRawPixel(
                image, x, y, format == QImageCanvasIndexed ? v : 0xFF000000u | v * 0x010101u);
        }
    return image;
}

// A layer with a block of index 1 over the inclusive rectangle.
QImage block(QSize size, QRect r)
{
    QImage image = indexedImage(size.width(), size.height());
    // QRect::right() and bottom() name the last column and row inside the rectangle, hence <= in
    // both loops. A null rectangle has right() and bottom() at -1 and would paint nothing.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            setRawPixel(image, x, y, 1);
    return image;
}

} // namespace

// Qt Test calls init() and cleanup() around every test function, and around every row for those
// with a matching _data() function.
class TestImgTransform : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reframeCentred_data();
    void reframeCentred();
    void reframeAtOffset();
    void setSizeWithoutUndo();
    void setSizeGivesEmptyLayersTheirPixels_data();
    void setSizeGivesEmptyLayersTheirPixels();
    void setSizeUndone();
    void crop_data();
    void crop();
    void cropWithoutContent();
    void rotateQuarterTurn();
    void rotateByZero();
    void rotateFiltered();
    void refusedTransforms_data();
    void refusedTransforms();
    void scaleAndUndo();
    void flip();
    void formatRoundTrip();
    void toIndexedUsesAlpha();
    void mergeIndexed_data();
    void mergeIndexed();
    void mergeNames();
    void mergeRgba();
    void changePalette();

private:
    // Declared before the canvas because the canvas is built on a raw pointer to it: members are
    // destroyed in reverse order, so the palette outlives the canvas.
    std::unique_ptr<TestPalette> m_pal;
    std::unique_ptr<QImageCanvas> m_canvas;
    // Layer count taken before the canvas exists, so the leak check compares against a baseline
    // instead of assuming zero.
    int m_liveBefore = 0;
};

void TestImgTransform::init()
{
    m_liveBefore = QImageLayer::liveCount();
    m_pal = std::make_unique<TestPalette>();
    m_canvas = std::make_unique<QImageCanvas>(m_pal.get());
}

void TestImgTransform::cleanup()
{
    // The canvas must go before the count is compared, since it holds the layers the test made.
    // The tests keep plain layer pointers and delete none of them.
    m_canvas.reset();
    QCOMPARE(QImageLayer::liveCount(), m_liveBefore);
}

void TestImgTransform::reframeCentred_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("origin");
    // Half the size difference is rounded down, not towards zero: (7 - 10) / 2 = -1.5 gives -2,
    // while (13 - 10) / 2 = 1.5 gives 1. Truncation would give -1 for the shrinking rows.
    QTest::newRow("indexed, shrink by 3") << int(QImageCanvasIndexed) << 7 << QPoint(-2, -2);
    QTest::newRow("indexed, grow by 3") << int(QImageCanvasIndexed) << 13 << QPoint(1, 1);
    QTest::newRow("rgba, shrink by 3") << int(QImageCanvasRGBA) << 7 << QPoint(-2, -2);
    QTest::newRow("rgba, grow by 3") << int(QImageCanvasRGBA) << 13 << QPoint(1, 1);
    QTest::newRow("rgba, grow by 4") << int(QImageCanvasRGBA) << 14 << QPoint(2, 2);
}

// origin: where the old pixel (0, 0) lands in the new frame.
void TestImgTransform::reframeCentred()
{
    QFETCH(int, format);
    QFETCH(int, side);
    QFETCH(QPoint, origin);
    const QImageCanvasFormat f = QImageCanvasFormat(format);
    QImageCanvas& canvas = *m_canvas;
    m_pal->bg = 5;
    // This background entry has four different channels, so a swapped channel or a dropped alpha
    // would show up in the RGBA fill.
    m_pal->pal[5] = QRGBA(10, 20, 30, 40);
    setUpCanvas(canvas, f, QSize(10, 10));
    QImage source = numbered(f);
    QImageLayer* layer = canvas.newRasterLayer(&source);
    QSignalSpy sized(&canvas, &QImageCanvas::sizeChanged);
    // An x offset of -65536 asks for centring instead of a literal shift. It governs both axes: y
    // is passed as 0, yet the expected origin moves vertically too.
    QVERIFY(canvas.setSize(QSize(side, side), QPoint(-65536, 0), true));
    QCOMPARE(sized.count(), 1);
    QCOMPARE(canvas.size(), QSize(side, side));
    const QImage& image = layer->image();
    QCOMPARE(image.size(), QSize(side, side));
    // Indexed layers are filled with the background index itself, RGBA layers with its colour as
    // ARGB: alpha 40, red 10, green 20 and blue 30 are 0x28, 0x0A, 0x14 and 0x1E.
    const uint fill = f == QImageCanvasIndexed ? 5u : 0x280A141Eu;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Works back from new to old positions. With side 7 and origin -2, new (0, 0) is old
            // (2, 2), number 23, and new (6, 6) is old (8, 8), number 89. With side 13 and origin
            // 1, new columns 1 to 10 hold old pixels, while 0, 11 and 12 are fill.
            const QPoint old = QPoint(x, y) - origin;
            const bool inside = QRect(0, 0, 10, 10).contains(old);
            QCOMPARE(rawPixel(image, x, y), inside ? rawPixel(source, old.x(), old.y()) : fill);
        }
}

// A literal offset is the place where old pixel (0, 0) lands in the new frame. Offset (5, 0)
// therefore starts the content at column 5, beyond the last column, 2, of a frame 3 wide.
void TestImgTransform::reframeAtOffset()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(4, 3));
    QImage source = numbered(QImageCanvasIndexed, 4, 3);
    QImageLayer* layer = canvas.newRasterLayer(&source);
    // Entirely outside the new frame: only fill is left.
    QVERIFY(canvas.setSize(QSize(3, 3), QPoint(5, 0), true));
    COMPARE_IMAGES(layer->image(), indexedImage(3, 3, 0));
    // Brings back the 4 x 3 pixels, as the second re-framing must start from the source and not
    // from an image of pure fill.
    canvas.undoStack()->undo();
    COMPARE_IMAGES(layer->image(), source);
    // Partly outside on the left and top.
    QVERIFY(canvas.setSize(QSize(5, 4), QPoint(-1, -1), true));
    // With offset (-1, -1), new (0, 0) is old (1, 1), number 6, and new (2, 1) is old (3, 2),
    // number 12. New (3, 0) would be old (4, 1), past the right edge, and new (0, 2) would be old
    // (1, 3), past the bottom, so both are fill.
    QCOMPARE(rawPixel(layer->image(), 0, 0), rawPixel(source, 1, 1));
    QCOMPARE(rawPixel(layer->image(), 2, 1), rawPixel(source, 3, 2));
    QCOMPARE(rawPixel(layer->image(), 3, 0), 0u);
    QCOMPARE(rawPixel(layer->image(), 0, 2), 0u);
}

// With the last argument false, the canvas size and the selection mask change but the layer keeps
// its 4 x 4 pixels and no command is recorded. A caller that wants the layers to follow has to
// pass true.
void TestImgTransform::setSizeWithoutUndo()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(4, 4));
    QImageLayer* layer = canvas.newRasterLayer(nullptr);
    // Empties the stack so that the count below reflects setSize() alone.
    canvas.undoStack()->clear();
    QVERIFY(canvas.setSize(QSize(6, 2), QPoint(0, 0), false));
    QCOMPARE(canvas.size(), QSize(6, 2));
    QCOMPARE(canvas.selection()->mask().size(), QSize(6, 2));
    QCOMPARE(layer->image().size(), QSize(4, 4));
    QCOMPARE(canvas.undoStack()->count(), 0);
}

void TestImgTransform::setSizeGivesEmptyLayersTheirPixels_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<uint>("fill");
    // The same background entry in both forms: its index for indexed layers, its ARGB value for
    // RGBA layers.
    QTest::newRow("indexed") << int(QImageCanvasIndexed) << 5u;
    QTest::newRow("rgba") << int(QImageCanvasRGBA) << 0x280A141Eu;
}

// A layer made while the canvas had no size has no pixels; a size with undo
// gives it pixels of the background rather than being refused.
void TestImgTransform::setSizeGivesEmptyLayersTheirPixels()
{
    QFETCH(int, format);
    QFETCH(uint, fill);
    QImageCanvas& canvas = *m_canvas;
    m_pal->bg = 5;
    m_pal->pal[5] = QRGBA(10, 20, 30, 40);
    setUpCanvas(canvas, QImageCanvasFormat(format), QSize(0, 0));
    QImageLayer* layer = canvas.newRasterLayer(nullptr);
    QVERIFY(layer->image().isNull());
    QVERIFY(canvas.setSize(QSize(4, 3), QPoint(-65536, 0), true));
    const QImage expected
        = format == QImageCanvasIndexed ? indexedImage(4, 3, uchar(fill)) : argbImage(4, 3, fill);
    COMPARE_IMAGES(layer->image(), expected);
    // Undo must take the pixels away again, leaving a null image and not a blank 4 x 3 one.
    canvas.undoStack()->undo();
    QVERIFY(layer->image().isNull());
    QCOMPARE(canvas.size(), QSize(0, 0));
}

void TestImgTransform::setSizeUndone()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(10, 10));
    QImage a = numbered(QImageCanvasRGBA);
    QImageLayer* la = canvas.newRasterLayer(&a);
    QImageLayer* lb = canvas.newRasterLayer(nullptr);
    canvas.undoStack()->clear();
    canvas.selection()->fromRect(QRect(2, 2, 3, 3));
    QVERIFY(canvas.setSize(QSize(20, 20), QPoint(3, 4), true));
    QCOMPARE(canvas.undoStack()->count(), 1);
    // Two layers give three unnamed children, one more than there are layers. All of them sit
    // under one command, so a single undo reverts the whole re-framing.
    QCOMPARE(describe(canvas.undoStack()->command(0)), QStringLiteral("setSize[-,-,-]"));
    // The 3 x 3 selection made before the call no longer restricts anything: the far corner of the
    // new frame passes.
    QVERIFY(canvas.selection()->clipQuery(19, 19));

    // Narrows the selection again, so that the (9, 9) check after undo shows that undo resets the
    // selection as well. Without this line the earlier reset could account for the result.
    canvas.selection()->fromRect(QRect(0, 0, 1, 1));
    canvas.undoStack()->undo();
    QCOMPARE(canvas.size(), QSize(10, 10));
    COMPARE_IMAGES(la->image(), a);
    COMPARE_IMAGES(lb->image(), argbImage(10, 10));
    QCOMPARE(canvas.selection()->mask().size(), QSize(10, 10));
    QVERIFY(canvas.selection()->clipQuery(9, 9));
    canvas.undoStack()->redo();
    QCOMPARE(la->image().size(), QSize(20, 20));
    QCOMPARE(rawPixel(la->image(), 3, 4), rawPixel(a, 0, 0));
}

void TestImgTransform::crop_data()
{
    QTest::addColumn<QList<QRect>>("contents");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("offset");

    // Columns 3-5 and 4-9, rows 2-2 and 6-7 of 20 x 10.
    const QList<QRect> two { QRect(QPoint(3, 2), QPoint(5, 2)), QRect(QPoint(4, 6), QPoint(9, 7)) };
    // The crop is the union of the layers' content: columns 3 to 9 are 7 wide and rows 2 to 7 are
    // 6 high. The offset is minus the union's top left corner.
    QTest::newRow("two layers") << two << QSize(7, 6) << QPoint(-3, -2);
    // A null rectangle stands for a layer without content. It must not widen the union, yet the
    // layer is still cut to the common size.
    QTest::newRow("an empty third layer")
        << two + QList<QRect> { QRect() } << QSize(7, 6) << QPoint(-3, -2);
    QTest::newRow("one pixel") << QList<QRect> { QRect(19, 9, 1, 1) } << QSize(1, 1)
                               << QPoint(-19, -9);
    // Content that already fills the canvas leaves size and offset unchanged, but crop() still has
    // to record its one command, as for the other rows.
    QTest::newRow("full") << QList<QRect> { QRect(0, 0, 20, 10) } << QSize(20, 10) << QPoint(0, 0);
}

void TestImgTransform::crop()
{
    QFETCH(QList<QRect>, contents);
    QFETCH(QSize, size);
    QFETCH(QPoint, offset);
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(20, 10));
    QList<QImageLayer*> layers;
    for (const QRect& r : contents) {
        QImage image = r.isNull() ? indexedImage(20, 10) : block(QSize(20, 10), r);
        layers << canvas.newRasterLayer(&image);
    }
    canvas.undoStack()->clear();
    QCOMPARE(canvas.crop(), offset);
    QCOMPARE(canvas.size(), size);
    QCOMPARE(canvas.undoStack()->count(), 1);
    // Only the start of the text is compared because the number of children depends on how many
    // layers the row has.
    QVERIFY(describe(canvas.undoStack()->command(0)).startsWith(QStringLiteral("crop[setSize[-")));
    for (int i = 0; i < contents.size(); ++i) {
        QCOMPARE(layers[i]->image().size(), size);
        // The content moves with the frame: in the first row, columns 4-9, rows 6-7 shifted by
        // (-3, -2) become columns 1-6, rows 4-5, inside 7 x 6.
        if (!contents[i].isNull())
            QCOMPARE(layers[i]->cropRect(), contents[i].translated(offset));
    }
    canvas.undoStack()->undo();
    QCOMPARE(canvas.size(), QSize(20, 10));
    for (int i = 0; i < contents.size(); ++i)
        QCOMPARE(layers[i]->image().size(), QSize(20, 10));
}

void TestImgTransform::cropWithoutContent()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(6, 4));
    QSignalSpy sized(&canvas, &QImageCanvas::sizeChanged);
    // Tried first with no layers at all, then with two empty ones. Both leave the size alone,
    // return a zero offset and emit no size change. The spy is created after the canvas is set up
    // so that the set-up is not counted.
    QCOMPARE(canvas.crop(), QPoint(0, 0));
    canvas.newRasterLayer(nullptr);
    canvas.newRasterLayer(nullptr);
    canvas.undoStack()->clear();
    QCOMPARE(canvas.crop(), QPoint(0, 0));
    QCOMPARE(canvas.size(), QSize(6, 4));
    QCOMPARE(canvas.undoStack()->count(), 0);
    QCOMPARE(sized.count(), 0);
}

void TestImgTransform::rotateQuarterTurn()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(10, 20));
    QImage source = numbered(QImageCanvasIndexed, 10, 20);
    QImageLayer* a = canvas.newRasterLayer(&source);
    QImageLayer* b = canvas.newRasterLayer(nullptr);
    canvas.undoStack()->clear();
    canvas.selection()->fromRect(QRect(0, 0, 2, 2));
    QSignalSpy sized(&canvas, &QImageCanvas::sizeChanged);
    QVERIFY(canvas.rotate(float(M_PI / 2), QImageResizeNearest));
    QCOMPARE(canvas.size(), QSize(20, 10));
    QCOMPARE(a->image().size(), QSize(20, 10));
    QCOMPARE(b->image().size(), QSize(20, 10));
    // The expected pixels come from rotateImage() with the same angle, so the direction of the
    // turn is whatever that function defines. The numbers 1 to 200 fit in a byte without
    // repeating, so a misplaced pixel would be noticed.
    COMPARE_IMAGES(a->image(), rotateImage(source, float(M_PI / 2), 0));
    QCOMPARE(sized.count(), 1);
    QCOMPARE(canvas.undoStack()->count(), 1);
    // The size change is nested inside the rotation, so one undo restores the pixels of both
    // layers and the 10 x 20 size together.
    QCOMPARE(describe(canvas.undoStack()->command(0)), QStringLiteral("rotate[-,-,setSize[-]]"));
    QVERIFY(canvas.selection()->clipQuery(19, 9));

    canvas.undoStack()->undo();
    QCOMPARE(canvas.size(), QSize(10, 20));
    COMPARE_IMAGES(a->image(), source);
    COMPARE_IMAGES(b->image(), indexedImage(10, 20));
    QVERIFY(canvas.selection()->clipQuery(9, 19));
}

void TestImgTransform::rotateByZero()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(5, 3));
    QImage source = numbered(QImageCanvasRGBA, 5, 3);
    QImageLayer* layer = canvas.newRasterLayer(&source);
    canvas.undoStack()->clear();
    QSignalSpy sized(&canvas, &QImageCanvas::sizeChanged);
    QSignalSpy changed(&canvas, &QImageCanvas::layerChanged);
    QVERIFY(canvas.rotate(0, QImageResizeNearest));
    QCOMPARE(canvas.size(), QSize(5, 3));
    COMPARE_IMAGES(layer->image(), source);
    QCOMPARE(sized.count(), 0);
    // A zero angle still counts as a rotation: it emits one layerChanged and records a command. As
    // the size stays the same, no sizeChanged is emitted and no setSize is nested in the command.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(describe(canvas.undoStack()->command(0)), QStringLiteral("rotate[-]"));
}

void TestImgTransform::rotateFiltered()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(8, 6));
    QImage source = numbered(QImageCanvasRGBA, 8, 6);
    QImageLayer* layer = canvas.newRasterLayer(&source);
    QVERIFY(canvas.rotate(float(M_PI), QImageResizeBilinear));
    // Enlarged to 16 x 12, turned (a box of the same size), halved.
    const QSize turned = rotatedImageSize(QSize(16, 12), float(M_PI));
    const QSize expected(qRound(0.5 * turned.width()), qRound(0.5 * turned.height()));
    QCOMPARE(canvas.size(), expected);
    QCOMPARE(layer->image().size(), expected);
    QCOMPARE(layer->image().format(), QImage::Format_ARGB32);
}

// The warnings column separates two kinds of refusal: results that are too large show one message,
// while a target with a zero side and the turned single pixel are refused silently.
void TestImgTransform::refusedTransforms_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QSize>("canvasSize");
    QTest::addColumn<int>("warnings");
    QTest::newRow("rotate 1 x 1 by an eighth turn") << 0 << QSize(1, 1) << 0;
    QTest::newRow("scale to 10000 x 10000") << 1 << QSize(10, 10) << 1;
    QTest::newRow("re-frame to 65535 x 65535") << 2 << QSize(10, 10) << 1;
    QTest::newRow("re-frame to nothing") << 3 << QSize(10, 10) << 0;
    QTest::newRow("scale to nothing") << 4 << QSize(10, 10) << 0;
    QTest::newRow("filtered rotation of a huge canvas") << 5 << QSize(6000, 2) << 1;
}

// Nothing changes, nothing is recorded, at most one message: every layer's
// result is known before the first one changes.
void TestImgTransform::refusedTransforms()
{
    QFETCH(int, which);
    QFETCH(QSize, canvasSize);
    QFETCH(int, warnings);
    PromptRecorder prompt;
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, canvasSize);
    QImage source = argbImage(canvasSize.width(), canvasSize.height(), 0xFF445566u);
    // Two layers are needed to catch a partial change: if the first were altered before the second
    // was found impossible, the image comparisons would fail.
    QImageLayer* a = canvas.newRasterLayer(&source);
    QImageLayer* b = canvas.newRasterLayer(&source);
    canvas.undoStack()->clear();
    QSignalSpy sized(&canvas, &QImageCanvas::sizeChanged);
    QSignalSpy changed(&canvas, &QImageCanvas::layerChanged);
    // Starts as true so that a row whose number matches no case fails the check below instead of
    // passing unnoticed.
    bool done = true;
    switch (which) {
    case 0:
        done = canvas.rotate(float(M_PI / 4), QImageResizeNearest);
        break;
    case 1:
        done = canvas.resize(QSize(10000, 10000), QImageResizeNearest);
        break;
    case 2:
        done = canvas.setSize(QSize(65535, 65535), QPoint(-65536, 0), true);
        break;
    case 3:
        // One zero side is enough to make a size empty; the other side is left valid on purpose,
        // here and in the scaling case.
        done = canvas.setSize(QSize(0, 5), QPoint(0, 0), true);
        break;
    case 4:
        done = canvas.resize(QSize(4, 0), QImageResizeBilinear);
        break;
    case 5:
        done = canvas.rotate(float(M_PI / 4), QImageResizeHQxBilinear);
        break;
    }
    QVERIFY(!done);
    QCOMPARE(prompt.count(), warnings);
    QCOMPARE(canvas.size(), canvasSize);
    COMPARE_IMAGES(a->image(), source);
    COMPARE_IMAGES(b->image(), source);
    QCOMPARE(canvas.undoStack()->count(), 0);
    QCOMPARE(sized.count(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestImgTransform::scaleAndUndo()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(10, 10));
    QImage source = numbered(QImageCanvasIndexed);
    QImageLayer* layer = canvas.newRasterLayer(&source);
    canvas.undoStack()->clear();
    canvas.selection()->fromRect(QRect(1, 1, 1, 1));
    QVERIFY(canvas.resize(QSize(20, 20), QImageResizeNearest));
    QCOMPARE(canvas.size(), QSize(20, 20));
    QCOMPARE(layer->image().size(), QSize(20, 20));
    QCOMPARE(layer->image().format(), QImage::Format_Indexed8);
    // Doubling with nearest sampling maps the last pixel (19, 19) back to (9, 9), number 100.
    QCOMPARE(rawPixel(layer->image(), 19, 19), rawPixel(source, 9, 9));
    QCOMPARE(describe(canvas.undoStack()->command(0)), QStringLiteral("resize[-,-]"));
    canvas.undoStack()->undo();
    QCOMPARE(canvas.size(), QSize(10, 10));
    COMPARE_IMAGES(layer->image(), source);
    // Undo does not bring back the one-pixel selection at (1, 1) made before scaling. It leaves a
    // selection that lets all 100 pixels pass.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            QVERIFY(canvas.selection()->clipQuery(x, y));
}

void TestImgTransform::flip()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(4, 3));
    QImage source = numbered(QImageCanvasRGBA, 4, 3);
    QImageLayer* a = canvas.newRasterLayer(&source);
    QImageLayer* b = canvas.newRasterLayer(&source);
    canvas.undoStack()->clear();
    QSignalSpy changed(&canvas, &QImageCanvas::layerChanged);
    canvas.flip(true, false);
    // Both layers are flipped, but listeners get a single layerChanged for the whole operation.
    QCOMPARE(changed.count(), 1);
    // In a row of four, column 0 now holds old column 3, number 4. The vertical flip below works
    // on that result, so (0, 0) then holds old (3, 2), number 12.
    QCOMPARE(rawPixel(a->image(), 0, 0), rawPixel(source, 3, 0));
    QCOMPARE(rawPixel(b->image(), 3, 2), rawPixel(source, 0, 2));
    canvas.flip(false, true);
    QCOMPARE(rawPixel(a->image(), 0, 0), rawPixel(source, 3, 2));
    QCOMPARE(describe(canvas.undoStack()->command(0)), QStringLiteral("flip[-,-]"));
    // The two flips are separate commands, so two undo steps are needed to get back to the source.
    canvas.undoStack()->undo();
    canvas.undoStack()->undo();
    COMPARE_IMAGES(a->image(), source);
    COMPARE_IMAGES(b->image(), source);
}

void TestImgTransform::formatRoundTrip()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(16, 16));
    QImage source = indexedImage(16, 16);
    // Uses all 256 indices once; index 37, for instance, sits at column 5, row 2.
    for (int i = 0; i < 256; ++i)
        setRawPixel(source, i % 16, i / 16, uint(i));
    QImageLayer* layer = canvas.newRasterLayer(&source);
    canvas.undoStack()->clear();
    QSignalSpy formatChanged(&canvas, &QImageCanvas::formatChanged);

    canvas.setFormat(QImageCanvasRGBA, true);
    QCOMPARE(layer->image().format(), QImage::Format_ARGB32);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(rawPixel(layer->image(), i % 16, i / 16), m_pal->color(uchar(i)));
    canvas.setFormat(QImageCanvasIndexed, true);
    // Getting the same indices back requires the 256 palette entries to differ in colour or alpha.
    // If two were equal, the RGBA pixels could not tell which index they came from.
    COMPARE_IMAGES(layer->image(), source);
    QCOMPARE(formatChanged.count(), 2);
    QCOMPARE(describe(canvas.undoStack()->command(0)), QStringLiteral("setFormat[-,-]"));

    // Each conversion is its own undo step: the first undo returns to RGBA, the second to the
    // indexed pixels.
    canvas.undoStack()->undo();
    QCOMPARE(canvas.format(), QImageCanvasRGBA);
    QCOMPARE(layer->image().format(), QImage::Format_ARGB32);
    canvas.undoStack()->undo();
    QCOMPARE(canvas.format(), QImageCanvasIndexed);
    COMPARE_IMAGES(layer->image(), source);
}

void TestImgTransform::toIndexedUsesAlpha()
{
    QImageCanvas& canvas = *m_canvas;
    // Two entries of one colour, told apart by alpha alone.
    m_pal->pal[20] = QRGBA(1, 2, 3, 60);
    // Alpha 60 is 0x3C, so the pixel 0x3C010203 belongs to entry 20 and 0xFF010203 to entry 21.
    // Matching on red, green and blue alone would give both pixels the same index.
    m_pal->pal[21] = QRGBA(1, 2, 3, 255);
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 1));
    QImage source = argbImage(2, 1);
    setRawPixel(source, 0, 0, 0xFF010203u);
    setRawPixel(source, 1, 0, 0x3C010203u);
    QImageLayer* layer = canvas.newRasterLayer(&source);
    canvas.setFormat(QImageCanvasIndexed, true);
    QCOMPARE(rawPixel(layer->image(), 0, 0), 21u);
    QCOMPARE(rawPixel(layer->image(), 1, 0), 20u);
}

// Each stack is listed from the top layer down, and shown gives the visibility in the same order.
void TestImgTransform::mergeIndexed_data()
{
    QTest::addColumn<QList<uchar>>("stack");
    QTest::addColumn<QList<bool>>("shown");
    QTest::addColumn<uint>("merged");

    // Entries: 1 (255, 0, 0, 128), 2 (0, 0, 255, 255), 3 (127, 0, 127, 191),
    // 4 and 5 the same opaque colour, 6 (0, 255, 0, 0).
    QTest::newRow("half red over blue")
        << QList<uchar> { 1, 2 } << QList<bool> { true, true } << 3u;
    // Entries 4 and 5 share a colour, so a lookup by colour would return one index for both.
    // Expecting 5 here and 4 in the hidden-top row shows that the index is carried over as it is.
    QTest::newRow("opaque top keeps its index")
        << QList<uchar> { 5, 2 } << QList<bool> { true, true } << 5u;
    QTest::newRow("transparent top skipped")
        << QList<uchar> { 6, 2 } << QList<bool> { true, true } << 2u;
    QTest::newRow("transparent only") << QList<uchar> { 6, 0 } << QList<bool> { true, true } << 0u;
    QTest::newRow("hidden top skipped")
        << QList<uchar> { 1, 4 } << QList<bool> { false, true } << 4u;
    QTest::newRow("all hidden") << QList<uchar> { 1, 2 } << QList<bool> { false, false } << 0u;
    // With nothing beneath it, a half-transparent pixel also keeps its index.
    QTest::newRow("half red alone") << QList<uchar> { 1 } << QList<bool> { true } << 1u;
}

void TestImgTransform::mergeIndexed()
{
    QFETCH(QList<uchar>, stack);
    QFETCH(QList<bool>, shown);
    QFETCH(uint, merged);
    QImageCanvas& canvas = *m_canvas;
    m_pal->pal[1] = QRGBA(255, 0, 0, 128);
    m_pal->pal[2] = QRGBA(0, 0, 255, 255);
    m_pal->pal[3] = QRGBA(127, 0, 127, 191);
    m_pal->pal[4] = QRGBA(9, 99, 199, 255);
    m_pal->pal[5] = QRGBA(9, 99, 199, 255);
    m_pal->pal[6] = QRGBA(0, 255, 0, 0);
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(3, 2));
    // New layers go on top, so the stack is built from its last entry back to its first.
    for (int i = int(stack.size()) - 1; i >= 0; --i) {
        QImage image = indexedImage(3, 2, stack[i]);
        canvas.newRasterLayer(&image)->setVisible(shown[i]);
    }
    const QImage result = canvas.mergeLayers(nullptr);
    QCOMPARE(result.format(), QImage::Format_Indexed8);
    QCOMPARE(result.size(), QSize(3, 2));
    // The merged indices mean something only together with the palette, so the result has to carry
    // its colour table.
    QCOMPARE(result.colorTable(), m_pal->toRgbPal());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(rawPixel(result, x, y), merged);
}

void TestImgTransform::mergeNames()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 2));
    QImageLayer* c = namedLayer(canvas, QStringLiteral("C"));
    namedLayer(canvas, QStringLiteral("B"));
    QImageLayer* a = namedLayer(canvas, QStringLiteral("A"));
    QString name = QStringLiteral("untouched");
    c->setVisible(false);
    canvas.mergeLayers(&name);
    // The name comes from the lowest visible layer: C is at the bottom but hidden, so B is
    // reported and not A.
    QCOMPARE(name, QStringLiteral("B"));
    for (int i = 0; i < 3; ++i)
        canvas.layers()->at(unsigned(i))->setVisible(false);
    // With all layers hidden the result is a blank image and the name is not written to, so a
    // caller must initialise the string.
    name = QStringLiteral("untouched");
    COMPARE_IMAGES(canvas.mergeLayers(&name), argbImage(2, 2));
    QCOMPARE(name, QStringLiteral("untouched"));
    a->setVisible(true);
    canvas.mergeLayers(&name);
    QCOMPARE(name, QStringLiteral("A"));
}

void TestImgTransform::mergeRgba()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 1));
    QImage bottom = argbImage(2, 1, 0xFF0000FFu);
    QImage top = argbImage(2, 1);
    setRawPixel(top, 0, 0, 0xFFFF0000u);
    canvas.newRasterLayer(&bottom);
    QImageLayer* t = canvas.newRasterLayer(&top);
    QImage merged = canvas.mergeLayers(nullptr);
    QCOMPARE(merged.format(), QImage::Format_ARGB32);
    QCOMPARE(rawPixel(merged, 0, 0), 0xFFFF0000u);
    QCOMPARE(rawPixel(merged, 1, 0), 0xFF0000FFu);
    // The layer's own blend mode and opacity apply.
    t->setOpacity(0.0, false);
    merged = canvas.mergeLayers(nullptr);
    QCOMPARE(rawPixel(merged, 0, 0), 0xFF0000FFu);
    // Opacity has to return to 1 before the blend mode is tested, or the top layer would
    // contribute nothing. Plus then adds the channels: opaque red and opaque blue give 0xFFFF00FF,
    // with alpha capped at 255.
    t->setOpacity(1.0, false);
    t->setBlendMode(QPainter::CompositionMode_Plus, false);
    merged = canvas.mergeLayers(nullptr);
    QCOMPARE(rawPixel(merged, 0, 0), 0xFFFF00FFu);
}

void TestImgTransform::changePalette()
{
    QImageCanvas& canvas = *m_canvas;
    QRGBA oldPal[256], newPal[256];
    m_pal->toRGBPal(oldPal);
    // The new palette holds the old entry 7 at 200 and the old 8 at 9.
    m_pal->toRGBPal(newPal);
    // Entries 7 and 8 get new colours, so their old colours are found only at 200 and 9. Pixels
    // must follow the colour, not the number: 7 becomes 200 and 8 becomes 9, while 30 stays, as
    // its entry is the same in both palettes.
    newPal[200] = oldPal[7];
    newPal[7] = QRGBA(250, 250, 250, 255);
    newPal[9] = oldPal[8];
    newPal[8] = QRGBA(251, 251, 251, 255);

    setUpCanvas(canvas, QImageCanvasRGBA, QSize(3, 1));
    QImage rgba = argbImage(3, 1, m_pal->color(7));
    QImageLayer* layer = canvas.newRasterLayer(&rgba);
    canvas.undoStack()->clear();
    layer->changePalette(oldPal, newPal);
    // RGBA pixels hold colours and not indices, so a palette change must leave them alone.
    COMPARE_IMAGES(layer->image(), rgba);
    // Removes the RGBA layer before the canvas is set up again as indexed; layer is reassigned
    // below before its next use.
    canvas.layers()->removeAll();

    setUpCanvas(canvas, QImageCanvasIndexed, QSize(3, 1));
    QImage indexed = indexedImage(3, 1, 7);
    setRawPixel(indexed, 1, 0, 8);
    setRawPixel(indexed, 2, 0, 30);
    layer = canvas.newRasterLayer(&indexed);
    canvas.undoStack()->clear();
    layer->changePalette(oldPal, newPal);
    QCOMPARE(rawPixel(layer->image(), 0, 0), 200u);
    QCOMPARE(rawPixel(layer->image(), 1, 0), 9u);
    QCOMPARE(rawPixel(layer->image(), 2, 0), 30u);
    // Remapping the indices leaves no undo step of its own.
    QCOMPARE(canvas.undoStack()->count(), 0);
}

// The moc output is included at the end because a Q_OBJECT class defined in a .cpp needs its
// generated code compiled after the class definition.
IMGEDIT_TEST_MAIN(TestImgTransform)
#include "tst_imgtransform.moc"
