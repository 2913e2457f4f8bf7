/*
 * Drives the image editor's renderer offscreen and checks what it lays out, composes and paints. A
 * fixture builds palette, renderer, host widget and options widget, then passes mouse and wheel
 * events straight to the renderer's handlers and paints the view into an image whose pixels can be
 * compared. Layout checks read the pane rectangles, composition checks read the composite after a
 * change has been announced or a change bracket closed, and tool checks look at the layer's
 * pixels, the undo count and the host's cursor.
 */
#include "imgedit/imgrender.h"
#include "imgfixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// A view hosted as the editor window hosts it, offscreen: the options layout
// on a widget of its own, the nine tools, the zoomed pane alone.
struct View {
    TestPalette palette;
    std::unique_ptr<QImageRender> render;
    std::unique_ptr<QRenderWidget> host;
    std::unique_ptr<QWidget> options;

    // sizeChanged() is called last, once the visible panes, the tool and the host size are
    // settled, so the renderer works out its geometry from the final state. The default 600 x 200
    // host gives two panes of 300 when a test shows both.
    explicit View(QSize hostSize = QSize(600, 200))
    {
        render = std::make_unique<QImageRender>(&palette);
        host = std::make_unique<QRenderWidget>(render.get());
        options = std::make_unique<QWidget>();
        options->setLayout(render->toolsLayout());
        render->initTools();
        render->setVisibility(false, true);
        render->setCurrentTool(CanvasMove);
        host->resize(hostSize);
        host->show();
        render->sizeChanged();
    }
    ~View()
    {
        // The options widget goes first, as the window's tool bar does.
        options.reset();
        host.reset();
        render.reset();
    }

    QImageCanvas* canvas() { return render->canvas(); }

    // The fill means two things: a palette entry, cut to 8 bits, on an indexed canvas, and a whole
    // ARGB value otherwise. A fill of 5 is entry 5 in the first case but a fully transparent pixel
    // in the second, so RGBA callers must spell out the alpha byte.
    QImageLayer* addLayer(QImageCanvasFormat format, QSize size, uint fill = 0)
    {
        setUpCanvas(*canvas(), format, size);
        QImage image = format == QImageCanvasIndexed
            ? indexedImage(size.width(), size.height(), uchar(fill))
            : argbImage(size.width(), size.height(), fill);
        QImageLayer* layer = canvas()->newRasterLayer(&image);
        render->setActiveLayer(layer);
        return layer;
    }

    // Paints through render() directly, without waiting for a paint event. The magenta ground
    // makes a pixel that render() leaves out stand out, and RGB32 means pixel() reports alpha
    // 0xFF, which is why expected values are written as 0xFF000000u and the like.
    QImage grab()
    {
        QImage out(host->size(), QImage::Format_RGB32);
        out.fill(Qt::magenta);
        QPainter p(&out);
        QPaintEvent e(QRect(QPoint(0, 0), host->size()));
        render->render(&p, &e);
        return out;
    }

    void press(
        QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // A press names its button twice, as the cause and in the set of held buttons; the release
        // further down passes an empty held set, because the button is up by then.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(p), b, b, m);
        render->mousePressed(&e);
    }
    void move(
        QPoint p, Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // A move has no causing button, only held ones. Passing Qt::NoButton for the held set
        // turns it into a plain hover, which still updates the cursor position.
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, held, m);
        render->mouseMoved(&e);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QMouseEvent e(
            QEvent::MouseButtonRelease, QPointF(p), QPointF(p), b, Qt::NoButton, Qt::NoModifier);
        render->mouseReleased(&e);
    }
    void wheel(QPoint delta)
    {
        // The pixel delta stays null and the angle delta carries the value; 120 units are one
        // notch of a common wheel.
        QWheelEvent e(QPointF(60, 60), QPointF(60, 60), QPoint(), delta, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        render->mouseWheel(&e);
    }
};

} // namespace

// QtTest runs the private slots in order of declaration and pairs a slot with the one of the same
// name ending in _data, which supplies its rows. Renaming one of a pair without the other leaves
// the test without its data.
class TestImgRender : public QObject
{
    Q_OBJECT

private slots:
    void geometry();
    void mapping_data();
    void mapping();
    void splitPanes();
    void wheel_data();
    void wheel();
    void checkerboardAndLayers();
    void selectionDims();
    void nestedBracketsComposeOnce();
    void noLayersNoFrame();
    void frameAndZoomedPixels();
    void ctrlDragPans();
    void toolCursorPlacement();
    void sizeChangeRefreshesTool();
    void lifetimes_data();
    void lifetimes();
    void toolSwitchAndKeys();
};

void TestImgRender::geometry()
{
    View v;
    v.addLayer(QImageCanvasRGBA, QSize(30, 20));
    v.render->setVisibility(true, true);
    v.render->sizeChanged();
    // The canvas position is the centre of the image in its pane: 600 / 2 = 300 per pane, so the
    // centre is (150, 100), and the 30 x 20 image starts at (150 - 15, 100 - 10).
    QCOMPARE(v.render->paneWidth(), 300);
    QCOMPARE(v.canvas()->position(), QPoint(150, 100));
    QCOMPARE(v.render->actualRect(), QRect(135, 90, 30, 20));
    v.canvas()->setZoomLevel(3);
    // Zooming grows the image about the same centre: 90 x 60 starts at (150 - 45, 100 - 30). The
    // 1:1 rectangle does not depend on the zoom.
    QCOMPARE(v.render->zoomedRect(), QRect(105, 70, 90, 60));
    QCOMPARE(v.render->actualRect(), QRect(135, 90, 30, 20));
    // Showing both panes again does not move the canvas.
    v.canvas()->setPosition(QPoint(40, 50));
    v.render->setVisibility(true, true);
    QCOMPARE(v.canvas()->position(), QPoint(40, 50));
}

void TestImgRender::mapping_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("canvasX");
    // With the image's left edge at 100 and zoom 4, a view point maps to (x - 100) / 4 rounded to
    // the nearest pixel, halves upward: 98 gives -0.5 and so 0, 102 gives 0.5 and so 1, 97 gives
    // -0.75 and so -1. The result is not clamped to the canvas.
    QTest::newRow("97") << 97 << -1;
    QTest::newRow("98") << 98 << 0;
    QTest::newRow("101") << 101 << 0;
    QTest::newRow("102") << 102 << 1;
    QTest::newRow("105") << 105 << 1;
    QTest::newRow("106") << 106 << 2;
}

void TestImgRender::mapping()
{
    QFETCH(int, x);
    QFETCH(int, canvasX);
    View v(QSize(400, 200));
    v.addLayer(QImageCanvasRGBA, QSize(50, 50));
    v.canvas()->setZoomLevel(4);
    v.canvas()->setPosition(QPoint(200, 100));
    // 50 pixels at zoom 4 are 200 wide, centred on 200, which puts the left edge at 100 as the
    // rows assume.
    QCOMPARE(v.render->zoomedRect().left(), 100);
    QCOMPARE(v.render->mapToCanvas(QPoint(x, 100), true).x(), canvasX);
}

void TestImgRender::splitPanes()
{
    View v(QSize(401, 200));
    v.addLayer(QImageCanvasIndexed, QSize(10, 10));
    v.render->setVisibility(true, true);
    // An odd width rounds down, 401 / 2 = 200, so x = 199 is the last column of the 1:1 pane and x
    // = 200 the first of the zoomed one.
    QCOMPARE(v.render->paneWidth(), 200);
    // The tool events map through the pane of the press.
    v.render->setCurrentTool(Pen);
    v.canvas()->setPosition(QPoint(100, 100));
    v.move(QPoint(199, 100), Qt::NoButton);
    // In the 1:1 pane the canvas position is a plain subtraction. The 10 x 10 image starts at (95,
    // 95), so this hover reports (104, 5), which lies off the canvas and is reported all the same.
    QCOMPARE(v.render->cursorPos(), QPoint(199, 100) - v.render->actualRect().topLeft());
    v.move(QPoint(200, 100), Qt::NoButton);
    QCOMPARE(v.render->cursorPos(), v.render->mapToCanvas(QPoint(200, 100), true));
}

void TestImgRender::wheel_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<double>("zoom");
    // From level 1, notches upward give 2 and 3, and notches downward give 1/2 and 1/3: below 1
    // the zoom runs through reciprocals instead of going to zero or below.
    QTest::newRow("up") << QPoint(0, 120) << 2.0;
    QTest::newRow("down") << QPoint(0, -120) << 0.5;
    QTest::newRow("two up") << QPoint(0, 240) << 3.0;
    QTest::newRow("two down") << QPoint(0, -240) << 1.0 / 3;
    // The axis with the larger movement counts, so 120 sideways wins over 10 vertically and zooms
    // in by one step.
    QTest::newRow("sideways, larger") << QPoint(120, 10) << 2.0;
}

void TestImgRender::wheel()
{
    QFETCH(QPoint, delta);
    QFETCH(double, zoom);
    View v(QSize(300, 300));
    v.addLayer(QImageCanvasRGBA, QSize(300, 300));
    v.canvas()->setZoomLevel(1);
    v.wheel(delta);
    // 1/3 has no exact binary form, hence the tolerance; the message prints the zoom that was
    // reached.
    QVERIFY2(
        qAbs(v.canvas()->zoom() - zoom) < 1e-9, qPrintable(QString::number(v.canvas()->zoom())));
}

void TestImgRender::checkerboardAndLayers()
{
    View v;
    // A fully transparent layer lets the checkerboard show through. Its cells are 8 pixels wide,
    // light grey where column and row cell numbers add up to an even number: (8, 8) is cell (1, 1)
    // and grey, (8, 0) is cell (1, 0) and white.
    QImageLayer* bottom = v.addLayer(QImageCanvasRGBA, QSize(16, 16), 0x00000000);
    const QImage& c = v.render->composite();
    QCOMPARE(c.pixel(0, 0), QColor(Qt::lightGray).rgb());
    QCOMPARE(c.pixel(8, 8), QColor(Qt::lightGray).rgb());
    QCOMPARE(c.pixel(8, 0), QColor(Qt::white).rgb());
    QCOMPARE(c.pixel(0, 8), QColor(Qt::white).rgb());
    QCOMPARE(c.pixel(15, 15), QColor(Qt::lightGray).rgb());

    // Later list entries lie below: the first layer ends on top.
    QImage red = argbImage(16, 16, 0xFFFF0000);
    QImageLayer* top = v.canvas()->newRasterLayer(&red);
    QImage blue = argbImage(16, 16, 0xFF0000FF);
    bottom->setImage(blue);
    // The layers were edited directly, so the change is announced before the composite is read.
    // Red covers blue here, and hiding the red layer must bring out the blue one.
    v.render->layerChanged();
    QCOMPARE(v.render->composite().pixel(3, 3), 0xFFFF0000u);
    top->setVisible(false);
    v.render->layerChanged();
    QCOMPARE(v.render->composite().pixel(3, 3), 0xFF0000FFu);
}

void TestImgRender::selectionDims()
{
    View v;
    v.addLayer(QImageCanvasRGBA, QSize(16, 16), 0xFFFFFFFF);
    v.canvas()->selection()->fromRect(QRect(0, 0, 8, 16));
    v.render->layerChanged();
    const QImage& c = v.render->composite();
    QCOMPARE(c.pixel(2, 2), 0xFFFFFFFFu);
    // Only a loss of brightness outside the selection is required, not an exact shade; inside,
    // white has to stay exactly white.
    QVERIFY(qGray(c.pixel(12, 2)) < 255);
}

void TestImgRender::nestedBracketsComposeOnce()
{
    View v;
    QImageLayer* layer = v.addLayer(QImageCanvasIndexed, QSize(16, 16), 5);
    const uint before = v.render->composite().pixel(1, 1);
    v.render->beginChange();
    v.render->beginChange();
    layer->setImage(indexedImage(16, 16, 9));
    v.render->endChange();
    // The inner endChange() only lowers the depth from 2 to 1, so the composite still shows entry
    // 5. Closing the outer bracket recomposes it with entry 9, and a depth of 0 shows that the
    // calls were balanced.
    QCOMPARE(v.render->composite().pixel(1, 1), before);
    v.render->endChange();
    QCOMPARE(v.render->composite().pixel(1, 1), v.palette.color(9) | 0xFF000000u);
    QCOMPARE(v.render->changeDepth(), 0);
}

void TestImgRender::noLayersNoFrame()
{
    View v;
    setUpCanvas(*v.canvas(), QImageCanvasRGBA, QSize(16, 16));
    const QImage shot = v.grab();
    // Only the gradient: every row is one colour.
    for (int y : { 0, 100, 199 })
        for (int x = 1; x < shot.width(); ++x)
            QCOMPARE(shot.pixel(x, y), shot.pixel(0, y));
}

void TestImgRender::frameAndZoomedPixels()
{
    View v;
    v.addLayer(QImageCanvasRGBA, QSize(30, 30), 0xFF00FF00);
    v.canvas()->setZoomLevel(2);
    v.canvas()->setPosition(QPoint(100, 100));
    const QRect r = v.render->zoomedRect();
    // 30 pixels at zoom 2 are 60 wide, so the image covers 70 to 129 on both axes. The frame then
    // belongs at 69 and 130, and the pixels at 68 and 131 lie beyond it.
    QCOMPARE(r, QRect(70, 70, 60, 60));
    v.render->setCurrentTool(CanvasMove);
    const QImage shot = v.grab();
    // A one-pixel black frame just outside the image on every side.
    QCOMPARE(shot.pixel(69, 69), 0xFF000000u);
    QCOMPARE(shot.pixel(130, 130), 0xFF000000u);
    QCOMPARE(shot.pixel(69, 100), 0xFF000000u);
    QCOMPARE(shot.pixel(70, 70), 0xFF00FF00u);
    QCOMPARE(shot.pixel(129, 129), 0xFF00FF00u);
    QVERIFY(shot.pixel(131, 100) != 0xFF000000u);
    QVERIFY(shot.pixel(68, 100) != 0xFF000000u);
}

void TestImgRender::ctrlDragPans()
{
    View v;
    QImageLayer* layer = v.addLayer(QImageCanvasIndexed, QSize(32, 32), 0);
    v.canvas()->setZoomLevel(3);
    v.render->setCurrentTool(Pen);
    const QPoint start = v.canvas()->position();
    const QString pixels = imageText(layer->image());
    const int steps = v.canvas()->undoStack()->count();
    v.press(QPoint(300, 100), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(v.host->cursor().shape(), Qt::ClosedHandCursor);
    // Ctrl is held at the press only. The move comes without it and still pans, so the press
    // decides what the whole drag does until the release.
    v.move(QPoint(310, 93));
    v.release(QPoint(310, 93));
    QCOMPARE(v.canvas()->position(), start + QPoint(10, -7));
    QCOMPARE(imageText(layer->image()), pixels);
    QCOMPARE(v.canvas()->undoStack()->count(), steps);
    QCOMPARE(v.host->cursor().shape(), Qt::OpenHandCursor);
    // Without Ctrl the pen draws again.
    v.press(QPoint(v.render->zoomedRect().left() + 3, v.render->zoomedRect().top() + 3));
    v.release(QPoint(v.render->zoomedRect().left() + 3, v.render->zoomedRect().top() + 3));
    // Exactly one step more: the panning drag recorded none. At zoom 3 an offset of 3 view pixels
    // is canvas pixel 1, and the pen writes the foreground entry 1 there.
    QCOMPARE(v.canvas()->undoStack()->count(), steps + 1);
    QCOMPARE(rawPixel(layer->image(), 1, 1), 1u);
}

void TestImgRender::toolCursorPlacement()
{
    View v;
    v.addLayer(QImageCanvasRGBA, QSize(30, 20), 0xFF808080);
    v.render->setVisibility(true, true);
    v.render->sizeChanged();
    v.canvas()->setZoomLevel(3);
    // The reference is taken after the zoom is set and before the tool changes, so the two
    // pictures share their geometry and differ by the cursor alone.
    const QImage plain = v.grab();
    v.render->setCurrentTool(RectSel);
    // The canvas pixel (4, 5), pointed at in the zoomed pane.
    const QRect z = v.render->zoomedRect();
    // zoomedRect() is relative to its own pane, so the pane's start at 300 is added to get a host
    // position. At zoom 3, 12 / 3 and 15 / 3 give the canvas pixel (4, 5).
    v.move(QPoint(300 + z.left() + 12, z.top() + 15), Qt::NoButton);
    QCOMPARE(v.render->cursorPos(), QPoint(4, 5));
    const QImage shot = v.grab();
    // Where the cross changed the view: around (left + 4, top + 5) in the
    // 1:1 pane and around the zoomed pixel's corner in the zoomed one.
    QRect actual, zoomed;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != plain.pixel(x, y))
                (x < 300 ? actual : zoomed) |= QRect(x, y, 1, 1);
    // The cross reaches equally far on every side, so the centre of the changed area is the marked
    // pixel even though that pixel itself may be unchanged.
    const QRect a = v.render->actualRect();
    QCOMPARE(actual.center(), QPoint(a.left() + 4, a.top() + 5));
    QCOMPARE(zoomed.center(), QPoint(300 + z.left() + 12, z.top() + 15));
}

void TestImgRender::sizeChangeRefreshesTool()
{
    View v;
    QImageLayer* layer = v.addLayer(QImageCanvasIndexed, QSize(8, 8), 3);
    v.render->setCurrentTool(SelMove);
    // The canvas grows while the move tool is active and already holds its copy of the 8 x 8
    // layer.
    v.canvas()->setSize(QSize(16, 16), QPoint(0, 0), true);
    QCOMPARE(v.render->composite().size(), QSize(16, 16));
    // The lift was refreshed: a move keeps the new size.
    auto* tool = static_cast<QSelMoveTool*>(v.render->tool(SelMove));
    tool->moved(QPoint(1, 0));
    QCOMPARE(layer->image().size(), QSize(16, 16));
}

void TestImgRender::lifetimes_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("options widget first") << 0;
    QTest::newRow("renderer first") << 1;
    QTest::newRow("layout never installed") << 2;
}

void TestImgRender::lifetimes()
{
    QFETCH(int, order);
    // Each order must free every widget once (ASan and LSan watch).
    TestPalette palette;
    auto render = std::make_unique<QImageRender>(&palette);
    auto options = std::make_unique<QWidget>();
    // setLayout() gives the layout and the widgets in it to the options widget. In the third row
    // this never happens, and the renderer has to free them itself.
    if (order != 2)
        options->setLayout(render->toolsLayout());
    render->initTools();
    render->setCurrentTool(PenSel);
    QCOMPARE(render->toolsLayout()->count(), 9);
    // The index in the layout equals the tool's enum value, so the widgets must be added in the
    // order of the enum.
    QCOMPARE(render->toolsLayout()->currentIndex(), int(PenSel));
    QCOMPARE(render->toolsLayout()->currentWidget(), render->tool(PenSel)->widget());
    if (order == 0) {
        options.reset();
        // The options widget has deleted the layout and the tools' widgets with it. The pointers
        // must read as null from then on, and a key that would act on the pen's slider is refused
        // rather than reaching a deleted one.
        QVERIFY(!render->toolsLayout());
        QVERIFY(!render->tool(Pen)->widget());
        QVERIFY(!render->tool(Pen)->keyPressed(Qt::NoModifier, Qt::Key_Plus));
    }
    render.reset();
    options.reset();
}

void TestImgRender::toolSwitchAndKeys()
{
    View v;
    QImageLayer* layer = v.addLayer(QImageCanvasIndexed, QSize(16, 16), 0);
    v.canvas()->selection()->fromRect(QRect(0, 0, 4, 4));
    v.render->setCurrentTool(PenSel);
    // Leaving the free selection turns the queries back on.
    v.canvas()->selection()->enableQueries(false);
    v.render->setCurrentTool(SelMove);
    QVERIFY(v.canvas()->selection()->queries());
    QImage image = layer->image();
    setRawPixel(image, 1, 1, 7);
    layer->setImage(image);
    v.render->setActiveLayer(layer); // lifts the new pixels
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    v.render->keyPressed(&right);
    // The arrow shifts the lifted selection by one pixel: entry 7 goes from (1, 1) to (2, 1), and
    // the place it left takes the background entry 0.
    QCOMPARE(rawPixel(layer->image(), 2, 1), 7u);
    QCOMPARE(rawPixel(layer->image(), 1, 1), 0u);
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below it.
QTEST_MAIN(TestImgRender)
#include "tst_imgrender.moc"
