/*
 * Checks a sprite sheet renderer through widget events and screenshots: zoom limits, drawing,
 * outlines, hit areas, panning, cursors and life without a host. Every test but the last builds a
 * fresh Sheet, so no view state carries over between tests or data rows. A test sets rectangles
 * and zoom, may send mouse or wheel events straight to the host, then reads the renderer's state
 * or searches a grabbed image for one colour. Zoom values are indexes, not factors: 0 to 5 mean
 * 0.25x, 0.5x, 1x, 2x, 3x and 4x.
 */
#include "render/sheet_render.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace {

// Delivers the event synchronously, so its effects can be checked on the next line without running
// the event loop.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButtons held = Qt::NoButton)
{
    // Follows Qt's convention: the button state of a press includes the button going down, that of
    // a release no longer includes the one going up. A move has no button of its own and reports a
    // drag only through held.
    Qt::MouseButtons buttons = held;
    if (type == QEvent::MouseButtonPress)
        buttons |= button;
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

void sendWheel(QWidget* w, int delta)
{
    // The pixel delta stays null, so the angle delta alone carries the movement; 120 units are one
    // notch of a common wheel.
    QWheelEvent event(QPointF(10, 10), QPointF(w->mapToGlobal(QPoint(10, 10))), QPoint(),
        QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

QImage solid(int w, int h, QColor colour = Qt::white)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels until it is filled.
    img.fill(colour);
    return img;
}

// A renderer hosted in a plain widget inside a shown window. The renderer is
// declared first so that it outlives its host.
struct Sheet {
    QSprSheetRender r;
    QWidget top;
    // Owned by top as its child, so it is deleted with the window and needs no delete here.
    QRenderWidget* host;

    explicit Sheet(const QImage& image = solid(40, 40))
        : host(new QRenderWidget(&r, &top))
    {
        top.resize(300, 300);
        host->resize(200, 200);
        // The host became a child before this call, so it is shown along with the window; a child
        // added later would stay hidden.
        top.show();
        r.setImage(image);
    }

    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendMouse(host, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        // One move covers the whole distance, so a panning drag shifts the view by exactly to
        // minus from.
        sendMouse(host, QEvent::MouseMove, to, Qt::NoButton, modifiers, Qt::LeftButton);
        sendMouse(host, QEvent::MouseButtonRelease, to, Qt::LeftButton, modifiers);
    }

    // Pans by d from a point over no rectangle.
    void pan(QPoint d) { drag(QPoint(190, 190), QPoint(190, 190) + d); }

    // Pixel positions match widget coordinates only at a device pixel ratio of 1, which the
    // expected rectangles rely on.
    QImage shot() const { return host->grab().toImage(); }
};

// The bounding rectangle and number of the pixels of one colour.
QRect findColour(const QImage& img, QRgb colour, int* count)
{
    // Starts null, and uniting with a null rectangle gives the other one. Without a match it stays
    // null, which equals the QRect() of the rows expecting no outline.
    QRect box;
    *count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                box |= QRect(x, y, 1, 1);
                ++*count;
            }
    return box;
}

} // namespace

class TestSheetRender : public QObject
{
    Q_OBJECT
private slots:
    void subZoom_data();
    void subZoom();
    void validateZoom_data();
    void validateZoom();
    void wheelZoom_data();
    void wheelZoom();
    void outlines_data();
    void outlines();
    void drawing();
    void hitTest_data();
    void hitTest();
    void dragging();
    void cursors();
    void newRectanglesTakeEffectAtOnce();
    void unhostedRendererIsSafe();
};

// A step down is refused when the image's smaller side would fall below one pixel: 3 pixels at
// 0.25x give 0.75, refused, while 4 give exactly 1, allowed.
void TestSheetRender::subZoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    QTest::newRow("2 px wide at 0.5x: refused") << QSize(2, 50) << 1 << 1;
    QTest::newRow("2 px wide at 1x") << QSize(2, 50) << 2 << 1;
    QTest::newRow("3 px high at 0.5x: refused") << QSize(50, 3) << 1 << 1;
    QTest::newRow("4 px at 0.5x") << QSize(4, 4) << 1 << 0;
    QTest::newRow("1 px at 1x: refused") << QSize(1, 9) << 2 << 2;
    QTest::newRow("1 px at 2x") << QSize(1, 1) << 3 << 2;
    QTest::newRow("lowest") << QSize(50, 50) << 0 << 0;
}

void TestSheetRender::subZoom()
{
    QFETCH(QSize, size);
    QFETCH(int, from);
    QFETCH(int, to);
    Sheet s(solid(size.width(), size.height()));
    s.r.setZoom(uchar(from));
    s.r.subZoom();
    QCOMPARE(int(s.r.zoom()), to);
}

// Validation raises the zoom to the lowest index at which the smaller side still covers a pixel: 1
// pixel needs 1x, 3 pixels need 0.5x (1.5). A zoom that is already high enough stays.
void TestSheetRender::validateZoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    QTest::newRow("1 px at 0.25x") << QSize(1, 20) << 0 << 2;
    QTest::newRow("1 px at 0.5x") << QSize(20, 1) << 1 << 2;
    QTest::newRow("1 px at 2x") << QSize(1, 1) << 3 << 3;
    QTest::newRow("3 px at 0.25x") << QSize(3, 20) << 0 << 1;
    QTest::newRow("3 px at 0.5x") << QSize(3, 20) << 1 << 1;
    QTest::newRow("4 px at 0.25x") << QSize(4, 4) << 0 << 0;
}

void TestSheetRender::validateZoom()
{
    QFETCH(QSize, size);
    QFETCH(int, from);
    QFETCH(int, to);
    Sheet s(solid(size.width(), size.height()));
    s.r.setZoom(uchar(from));
    s.r.validateZoom();
    QCOMPARE(int(s.r.zoom()), to);
}

void TestSheetRender::wheelZoom_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("to");

    // The wheel ignores the tiny-image rule: the sheet here is 1 pixel.
    QTest::newRow("-360 from 1x") << 2 << -360 << 0;
    // Steps are delta / 120, truncated toward zero: -240 gives -2, so 5 becomes 3, while -239
    // gives only -1.
    QTest::newRow("-240 from 4x") << 5 << -240 << 3;
    QTest::newRow("below one step") << 5 << 119 << 5;
    QTest::newRow("-239 toward zero") << 5 << -239 << 4;
    QTest::newRow("clamped high") << 8 << 1200 << 9;
}

void TestSheetRender::wheelZoom()
{
    QFETCH(int, from);
    QFETCH(int, delta);
    QFETCH(int, to);
    Sheet s(solid(1, 1));
    s.r.setZoom(uchar(from));
    sendWheel(s.host, delta);
    QCOMPARE(int(s.r.zoom()), to);

    // An index past the end is clamped to the highest, 9, and stepping up from there stays put.
    s.r.setZoom(200);
    QCOMPARE(int(s.r.zoom()), 9);
    s.r.addZoom();
    QCOMPARE(int(s.r.zoom()), 9);
}

void TestSheetRender::outlines_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("thickness");

    // The pan applied by the test. It is added after scaling: at 3x the left edge is 10 * 3 + 5 =
    // 35.
    const QPoint o(5, 7);
    QTest::newRow("0.25x: none") << 0 << QRect() << 0;
    QTest::newRow("0.5x: none") << 1 << QRect() << 0;
    QTest::newRow("1x") << 2 << QRect(QPoint(10, 10) + o, QSize(4, 4)) << 1;
    QTest::newRow("2x") << 3 << QRect(QPoint(20, 20) + o, QSize(8, 8)) << 2;
    QTest::newRow("3x") << 4 << QRect(QPoint(30, 30) + o, QSize(12, 12)) << 3;
}

void TestSheetRender::outlines()
{
    QFETCH(int, zoom);
    QFETCH(QRect, box);
    QFETCH(int, thickness);

    Sheet s;
    s.r.rects = { QRect(10, 10, 4, 4) };
    s.pan(QPoint(5, 7));
    QCOMPARE(s.r.viewOffset(), QPoint(5, 7));
    s.r.setZoom(uchar(zoom));

    int count = 0;
    const QImage shot = s.shot();
    QCOMPARE(findColour(shot, qRgb(0, 0, 255), &count), box);
    // Four bars of the thickness inside the rectangle, the inside left clear.
    const int inner = box.width() - 2 * thickness;
    // The area minus its clear inside: at 3x 12 * 12 - 6 * 6 = 108 blue pixels. Without outlines
    // both terms are 0.
    QCOMPARE(count, box.width() * box.height() - inner * inner);
    if (!box.isNull())
        QCOMPARE(shot.pixel(box.center()), qRgb(255, 255, 255));
}

void TestSheetRender::drawing()
{
    QImage img = solid(6, 4, Qt::red);
    // Marks the last source pixel, so a flipped, shifted or smoothed picture would be noticed. At
    // 3x it lands at 10 + 5 * 3 = 25 and 20 + 3 * 3 = 29.
    img.setPixel(5, 3, qRgb(0, 255, 0));
    Sheet s(img);
    s.pan(QPoint(10, 20));
    s.r.setZoom(4); // 3x
    const QImage shot = s.shot();

    int count = 0;
    QCOMPARE(findColour(shot, qRgb(255, 0, 0), &count), QRect(10, 20, 18, 12));
    QCOMPARE(findColour(shot, qRgb(0, 255, 0), &count), QRect(25, 29, 3, 3));
    // Gray everywhere else.
    QCOMPARE(shot.pixel(9, 20), QColor(Qt::gray).rgb());
    QCOMPARE(shot.pixel(199, 199), QColor(Qt::gray).rgb());

    // A new image keeps the zoom, the offset and the rectangles.
    s.r.rects = { QRect(0, 0, 2, 2) };
    s.r.setImage(solid(3, 3, Qt::red));
    QCOMPARE(int(s.r.zoom()), 4);
    QCOMPARE(s.r.viewOffset(), QPoint(10, 20));
    QCOMPARE(s.r.rects.size(), 1);
    // The outline, 3 thick on a 6 x 6 box, hides that corner completely; the red left to its right
    // and below still spans the full 9 x 9.
    QCOMPARE(findColour(s.shot(), qRgb(255, 0, 0), &count), QRect(10, 20, 9, 9));
}

// Element 1 is a rectangle, 0 the sheet around it. At 2x the rectangle covers 20 to 27, so 28 is
// the first miss. Below 1x the hit area stays at 10 to 13, although the outline's place would be
// scaled down.
void TestSheetRender::hitTest_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("element");

    // Tested at whole scales: 1 up to 1x, the zoom above it.
    QTest::newRow("2x: top-left") << 3 << QPoint(20, 20) << 1;
    QTest::newRow("2x: bottom-right") << 3 << QPoint(27, 27) << 1;
    QTest::newRow("2x: right of it") << 3 << QPoint(28, 20) << 0;
    QTest::newRow("4x: inside") << 5 << QPoint(55, 40) << 1;
    QTest::newRow("4x: below") << 5 << QPoint(40, 56) << 0;
    QTest::newRow("0.5x: at 1x place") << 1 << QPoint(13, 13) << 1;
    QTest::newRow("0.5x: where it is drawn") << 1 << QPoint(5, 5) << 0;
    QTest::newRow("0.25x: at 1x place") << 0 << QPoint(10, 10) << 1;
    QTest::newRow("1x") << 2 << QPoint(14, 10) << 0;
}

void TestSheetRender::hitTest()
{
    QFETCH(int, zoom);
    QFETCH(QPoint, position);
    QFETCH(int, element);

    Sheet s;
    s.r.rects = { QRect(10, 10, 4, 4) };
    s.r.setZoom(uchar(zoom));
    QCOMPARE(s.r.hitTest(position), element);
    // The view offset moves the hit areas along.
    s.pan(QPoint(3, 4));
    QCOMPARE(s.r.hitTest(position + QPoint(3, 4)), element);
    // Hit testing and panning from the empty sheet select nothing; -1 means no selection.
    QCOMPARE(s.r.selectedRect(), -1);
}

void TestSheetRender::dragging()
{
    Sheet s;
    s.r.rects = { QRect(10, 10, 4, 4) };
    // At 2x the rectangle covers 20 to 27 in the view, so the press at (21, 21) lands on it.
    s.r.setZoom(3);

    // A plain drag from a rectangle leaves the view where it is.
    s.drag(QPoint(21, 21), QPoint(61, 45));
    QCOMPARE(s.r.viewOffset(), QPoint(0, 0));
    // Keyboard focus can only be expected while the window is active, which the platform may not
    // grant.
    QVERIFY(s.host->hasFocus() || !s.top.isActiveWindow());

    // Ctrl pans even over a rectangle, by view pixels whatever the zoom.
    s.drag(QPoint(21, 21), QPoint(31, 16), Qt::ControlModifier);
    QCOMPARE(s.r.viewOffset(), QPoint(10, -5));

    // Over the sheet a drag pans, step by step.
    sendMouse(s.host, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    sendMouse(
        s.host, QEvent::MouseMove, QPoint(110, 100), Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
    sendMouse(
        s.host, QEvent::MouseMove, QPoint(110, 130), Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
    sendMouse(s.host, QEvent::MouseButtonRelease, QPoint(110, 130), Qt::LeftButton);
    // Each move adds its distance from the previous one to (10, -5). Adding the distance from the
    // press each time would count the first 10 twice and give x 30.
    QCOMPARE(s.r.viewOffset(), QPoint(20, 25));

    // Moving without a button never pans.
    sendMouse(s.host, QEvent::MouseMove, QPoint(150, 150), Qt::NoButton);
    QCOMPARE(s.r.viewOffset(), QPoint(20, 25));
}

void TestSheetRender::cursors()
{
    Sheet s;
    s.r.rects = { QRect(10, 10, 4, 4) };
    sendMouse(s.host, QEvent::MouseMove, QPoint(11, 11), Qt::NoButton);
    QCOMPARE(s.host->cursor().shape(), Qt::SizeAllCursor);
    sendMouse(s.host, QEvent::MouseMove, QPoint(100, 100), Qt::NoButton);
    QCOMPARE(s.host->cursor().shape(), Qt::OpenHandCursor);
    sendMouse(s.host, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    sendMouse(
        s.host, QEvent::MouseMove, QPoint(11, 11), Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
    // A running pan keeps its closed hand even at a point where the rectangle was before.
    QCOMPARE(s.host->cursor().shape(), Qt::ClosedHandCursor);
    sendMouse(s.host, QEvent::MouseButtonRelease, QPoint(11, 11), Qt::LeftButton);
    // The pan of (-89, -89) took the rectangle along to (-79, -79), so the pointer is over the
    // bare sheet again.
    QCOMPARE(s.host->cursor().shape(), Qt::OpenHandCursor);
}

void TestSheetRender::newRectanglesTakeEffectAtOnce()
{
    Sheet s;
    s.r.rects = { QRect(10, 10, 4, 4), QRect(30, 0, 2, 2) };
    // The result tells only that a rectangle was hit; which one is left in hoveredRect() as an
    // index into rects.
    QCOMPARE(s.r.hitTest(QPoint(31, 1)), 1);
    QCOMPARE(s.r.hoveredRect(), 1);

    s.r.rects = { QRect(0, 0, 3, 3) };
    // No paint or event comes between the assignment and this call, so hit areas kept from the old
    // list would still report a rectangle here.
    QCOMPARE(s.r.hitTest(QPoint(31, 1)), 0);
    QCOMPARE(s.r.hitTest(QPoint(2, 2)), 1);
    QCOMPARE(s.r.hoveredRect(), 0);
    int count = 0;
    QCOMPARE(findColour(s.shot(), qRgb(0, 0, 255), &count), QRect(0, 0, 3, 3));
}

void TestSheetRender::unhostedRendererIsSafe()
{
    QSprSheetRender r;
    QVERIFY(!r.hostWidget());
    r.setImage(solid(5, 5));
    r.addZoom();
    r.subZoom();
    // One step up and one down end at the initial index, 1x.
    QCOMPARE(int(r.zoom()), 2);

    // A deleted host is forgotten; a new one adopts the renderer.
    auto* first = new QRenderWidget(&r);
    QCOMPARE(r.hostWidget(), first);
    delete first;
    QVERIFY(!r.hostWidget());
    r.setImage(solid(6, 6));
    // Declared after the renderer, so it is destroyed first, as in Sheet.
    QRenderWidget second(&r);
    QCOMPARE(r.hostWidget(), &second);
}

// Generates main(), which creates the application object that widgets need before any test runs.
QTEST_MAIN(TestSheetRender)
#include "tst_sheetrender.moc"
