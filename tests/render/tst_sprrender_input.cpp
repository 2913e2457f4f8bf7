#include "sprrenderfixture.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace sprrenderfixture;

namespace {

// Input goes straight to the renderer, as the hosts forward it.
void press(QSprRender& r, QPoint p, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(p), button, button, modifiers);
    r.mousePressed(&e);
}

void move(QSprRender& r, QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::NoButton, modifiers);
    r.mouseMoved(&e);
}

void release(QSprRender& r, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(
        QEvent::MouseButtonRelease, QPointF(p), QPointF(p), button, Qt::NoButton, Qt::NoModifier);
    r.mouseReleased(&e);
}

// Returns whether the renderer accepted the event.
bool wheel(QSprRender& r, int delta)
{
    QWheelEvent e(QPointF(60, 60), QPointF(60, 60), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    e.ignore();
    r.mouseWheel(&e);
    return e.isAccepted();
}

bool key(QSprRender& r, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
    QEvent::Type type = QEvent::KeyPress)
{
    QKeyEvent e(type, k, modifiers);
    e.ignore();
    if (type == QEvent::KeyPress)
        r.keyPressed(&e);
    else
        r.keyReleased(&e);
    return e.isAccepted();
}

// The boxes of the fixture's frames cover the main axis; the tests that are
// not about boxes hide every box type so that boxes never take the pointer.
void hideBoxes(View& v)
{
    v.r.setVisibility(false, false, false, false, false);
}

Qt::CursorShape cursorOf(View& v)
{
    return v.host->cursor().shape();
}

} // namespace

class TestSprRenderInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        registerKinds();
    }
    void cleanupTestCase() { releaseKinds(); }

    void zoomSteps();
    void wheel_data();
    void wheel();
    void zoomKeepsCentre_data();
    void zoomKeepsCentre();
    void subZoomRules_data();
    void subZoomRules();
    void validateZoomRules_data();
    void validateZoomRules();
    void hitTestOrder_data();
    void hitTestOrder();
    void hitTestGuides_data();
    void hitTestGuides();
    void hitTestBoxPriority();
    void creationModeHitsNothing();
    void spriteDragWritesAxisOnRelease();
    void frameDragWritesOffsetOnce();
    void dragSteps_data();
    void dragSteps();
    void crossDrags();
    void guideDrags();
    void pans();
    void lockedPans();
    void otherButtons();
    void otherReleaseFinishesDrag_data();
    void otherReleaseFinishesDrag();
    void otherReleaseFinishesBoxDrag();
    void colourCapture();
    void cursors_data();
    void cursors();
    void pointerCursorAndPosition();
    void keys();
    void arrowKeysMoveBoxes();
};

// zoomActual finds 1.0 in either table; addZoom goes on past the wheel's
// limit to 11 and stays there.
void TestSprRenderInput::zoomSteps()
{
    View v;
    v.r.setZoomTable(0);
    v.r.setZoom(7);
    v.r.zoomActual();
    QCOMPARE(int(v.r.zoomIndex()), 3);
    QCOMPARE(v.r.zoomFactor(), 1.0f);
    v.r.setZoomTable(1);
    v.r.setZoom(7);
    v.r.zoomActual();
    QCOMPARE(int(v.r.zoomIndex()), 2);

    v.showSprite(Tall);
    v.r.setZoom(9);
    v.r.addZoom();
    QCOMPARE(int(v.r.zoomIndex()), 10);
    // The layout follows: 40 x 60 at zoom 9.
    QCOMPARE(v.r.layerRect(QLayerSprite).size(), QSize(360, 540));
    v.r.addZoom();
    v.r.addZoom();
    QCOMPARE(int(v.r.zoomIndex()), 11);
    QCOMPARE(v.r.layerRect(QLayerSprite).size(), QSize(400, 600));
    // Zoom mode 0 keeps the main axis where it was.
    QCOMPARE(v.r.crossPos(), QPoint(50, 50));
}

void TestSprRenderInput::wheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");
    QTest::newRow("one notch") << 2 << 120 << 3;
    QTest::newRow("half a notch") << 2 << 60 << 2;
    QTest::newRow("almost two notches") << 2 << 239 << 3;
    QTest::newRow("two down") << 5 << -240 << 3;
    QTest::newRow("half down") << 5 << -119 << 5;
    QTest::newRow("up from 9 stays") << 9 << 120 << 9;
    QTest::newRow("far up stops at 9") << 2 << 1200 << 9;
    QTest::newRow("down from 0 stays") << 0 << -120 << 0;
    QTest::newRow("far down stops at 0") << 4 << -1200 << 0;
    // Above the wheel's range (reached by addZoom) any turn lands inside it,
    // at 9 at most.
    QTest::newRow("up from 11") << 11 << 120 << 9;
    QTest::newRow("down from 11") << 11 << -120 << 9;
    QTest::newRow("two down from 11") << 11 << -240 << 9;
    QTest::newRow("three down from 11") << 11 << -360 << 8;
}

void TestSprRenderInput::wheel()
{
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, expected);
    View v;
    v.showSprite(Tall);
    v.r.setZoom(uchar(start));
    QVERIFY(::wheel(v.r, delta));
    QCOMPARE(int(v.r.zoomIndex()), expected);
    // Laid out again for the new factor; the axis stays in zoom mode 0.
    const float z = v.r.zoomFactor();
    QCOMPARE(v.r.layerRect(QLayerSprite).size(), QSize(int(40 * z), int(60 * z)));
    QCOMPARE(v.r.crossPos(), QPoint(50, 50));
}

void TestSprRenderInput::zoomKeepsCentre_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("wheel") << QStringLiteral("wheel");
    QTest::newRow("addZoom") << QStringLiteral("add");
}

// Zoom mode 1 on a 400 x 300 host: from 1 to 2 the cross moves from
// (250, 250) to (300, 350), and the layout follows at once.
void TestSprRenderInput::zoomKeepsCentre()
{
    QFETCH(QString, step);
    View v;
    v.host->resize(400, 300);
    v.r.setCrossPos(250, 250);
    v.r.setZoomMode(QZoomKeepCentre);
    v.showSprite(Tall);
    if (step == QLatin1String("wheel"))
        ::wheel(v.r, 120);
    else
        v.r.addZoom();
    QCOMPARE(v.r.zoomFactor(), 2.0f);
    QCOMPARE(v.r.crossPos(), QPoint(300, 350));
    QCOMPARE(v.r.layerRect(QLayerSprite), QRect(260, 240, 80, 120));

    // And back down by the opposite step.
    if (step == QLatin1String("wheel"))
        ::wheel(v.r, -120);
    else
        v.r.subZoom();
    QCOMPARE(v.r.crossPos(), QPoint(250, 250));
}

void TestSprRenderInput::subZoomRules_data()
{
    QTest::addColumn<int>("sprite");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    QTest::newRow("3x10 refuses 1 to 0") << int(Narrow) << 1 << 1;
    QTest::newRow("3x10 goes 2 to 1") << int(Narrow) << 2 << 1;
    QTest::newRow("1x1 refuses 2 to 1") << int(Dot) << 2 << 2;
    QTest::newRow("1x1 goes 3 to 2") << int(Dot) << 3 << 2;
    QTest::newRow("4x4 goes 1 to 0") << int(Small) << 1 << 0;
    QTest::newRow("4x4 stays at 0") << int(Small) << 0 << 0;
    QTest::newRow("no sprite goes 1 to 0") << 99 << 1 << 0;
}

void TestSprRenderInput::subZoomRules()
{
    QFETCH(int, sprite);
    QFETCH(int, start);
    QFETCH(int, expected);
    View v;
    v.host->resize(400, 300);
    v.showSprite(uint(sprite));
    v.r.setZoom(uchar(start));
    // Zoom mode 1 moves the cross on every step taken, so a refused step
    // shows as a cross that stays put.
    v.r.setCrossPos(251, 251);
    v.r.setZoomMode(QZoomKeepCentre);
    v.r.subZoom();
    QCOMPARE(int(v.r.zoomIndex()), expected);
    if (expected == start && start > 0)
        QCOMPARE(v.r.crossPos(), QPoint(251, 251));
}

void TestSprRenderInput::validateZoomRules_data()
{
    QTest::addColumn<int>("sprite");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    QTest::newRow("1x1 at 0") << int(Dot) << 0 << 2;
    QTest::newRow("1x1 at 1") << int(Dot) << 1 << 2;
    QTest::newRow("1x1 at 3") << int(Dot) << 3 << 3;
    QTest::newRow("3x10 at 0") << int(Narrow) << 0 << 1;
    QTest::newRow("3x10 at 1") << int(Narrow) << 1 << 1;
    QTest::newRow("4x4 at 0") << int(Small) << 0 << 0;
}

// Showing a tiny sprite raises the index; the cross stays even in zoom mode 1.
void TestSprRenderInput::validateZoomRules()
{
    QFETCH(int, sprite);
    QFETCH(int, start);
    QFETCH(int, expected);
    View v;
    v.host->resize(400, 300);
    v.r.setZoom(uchar(start));
    v.r.setZoomMode(QZoomKeepCentre);
    v.r.setCrossPos(251, 251);
    v.showSprite(uint(sprite));
    QCOMPARE(int(v.r.zoomIndex()), expected);
    QCOMPARE(v.r.crossPos(), QPoint(251, 251));
}

void TestSprRenderInput::hitTestOrder_data()
{
    QTest::addColumn<bool>("extra");
    QTest::addColumn<bool>("animCross");
    QTest::addColumn<bool>("spriteCross");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("expected");
    // Small's frame at zoom 1 covers (48, 47)-(51, 50); all three crosses,
    // 11 x 11, are centred on the main axis at (50, 50).
    const QPoint axis(50, 50);
    QTest::newRow("extra cross first") << true << true << true << false << axis << 3;
    QTest::newRow("then the animation cross") << false << true << true << false << axis << 2;
    QTest::newRow("the main cross pans") << false << false << true << false << axis << 0;
    QTest::newRow("the sprite") << false << false << false << false << axis << 1;
    QTest::newRow("cross edge included") << false << true << false << false << QPoint(55, 55) << 2;
    QTest::newRow("past the cross") << false << true << false << false << QPoint(56, 55) << 0;
    QTest::newRow("sprite edge included") << false << false << false << false << QPoint(51, 47)
                                          << 1;
    QTest::newRow("locked") << true << true << true << true << axis << 0;
}

void TestSprRenderInput::hitTestOrder()
{
    QFETCH(bool, extra);
    QFETCH(bool, animCross);
    QFETCH(bool, spriteCross);
    QFETCH(bool, locked);
    QFETCH(QPoint, point);
    QFETCH(int, expected);
    View v;
    hideBoxes(v);
    v.showFrame(0, FramePlain);
    v.r.extraAxis = QPoint(0, 0);
    v.r.setExtraVisibility(extra);
    v.r.setCrossVisibility(spriteCross, animCross);
    v.r.lock(locked);
    v.r.updatePos();
    QCOMPARE(int(v.r.hitTest(point)), expected);

    // The animation cross belongs to the animation view only.
    if (!extra && animCross && !spriteCross && expected == 2) {
        v.showSprite(Small);
        QCOMPARE(int(v.r.hitTest(point)), point == QPoint(50, 50) ? 1 : 0);
    }
}

void TestSprRenderInput::hitTestGuides_data()
{
    QTest::addColumn<int>("zoomIndex");
    QTest::addColumn<bool>("spriteOverGuides");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("expected");
    // Guides at (0, 0): at zoom 1 the tolerance is 1, so x 49 to 51 hits.
    QTest::newRow("vertical") << 2 << false << QPoint(50, 70) << 5;
    QTest::newRow("vertical left edge") << 2 << false << QPoint(49, 70) << 5;
    QTest::newRow("vertical right edge") << 2 << false << QPoint(51, 70) << 5;
    QTest::newRow("beside the vertical") << 2 << false << QPoint(52, 70) << 0;
    QTest::newRow("horizontal") << 2 << false << QPoint(70, 51) << 4;
    QTest::newRow("horizontal at the axis") << 2 << false << QPoint(80, 50) << 4;
    QTest::newRow("both at once") << 2 << false << QPoint(50, 50) << 5;
    // Zoom 3: tolerance trunc(3), so x 49 to 53.
    QTest::newRow("zoom 3 edge") << 4 << false << QPoint(53, 70) << 5;
    QTest::newRow("zoom 3 past") << 4 << false << QPoint(54, 70) << 0;
    // Zoom 0.5 and below keep tolerance 1.
    QTest::newRow("zoom 0.5 past") << 1 << false << QPoint(52, 70) << 0;
    // The bands pan even without rulers, guides or not.
    QTest::newRow("top band") << 2 << false << QPoint(50, 29) << 0;
    QTest::newRow("left band") << 2 << false << QPoint(29, 50) << 0;
    QTest::newRow("below the top band") << 2 << false << QPoint(50, 30) << 5;
    // Guides over the sprite, or under it.
    QTest::newRow("guide over sprite") << 2 << false << QPoint(50, 48) << 5;
    QTest::newRow("sprite over guide") << 2 << true << QPoint(50, 48) << 1;
    QTest::newRow("guide under sprite, outside it") << 2 << true << QPoint(50, 70) << 5;
}

void TestSprRenderInput::hitTestGuides()
{
    QFETCH(int, zoomIndex);
    QFETCH(bool, spriteOverGuides);
    QFETCH(QPoint, point);
    QFETCH(int, expected);
    View v;
    v.showSprite(Small);
    v.r.setZoom(uchar(zoomIndex));
    v.r.setGuideLines(true);
    v.r.setPriority(true, spriteOverGuides);
    v.r.updatePos();
    QCOMPARE(int(v.r.hitTest(point)), expected);
    // Hidden guides are never hit.
    v.r.setGuideLines(false);
    if (expected == 4 || expected == 5)
        QVERIFY(int(v.r.hitTest(point)) < 4);
}

// Boxes are hit before the crosses when they are drawn over them, and after
// them (but still before the sprite) otherwise.
void TestSprRenderInput::hitTestBoxPriority()
{
    View v;
    v.showFrame(0, FramePlain);
    if (v.r.clsnCount() == 0)
        QSKIP("the box table is built by the box-editing code");
    // Clsn2Default (-15,-90,15,0) covers (35,-40)-(65,50), the axis included.
    v.r.extraAxis = QPoint(0, 0);
    v.r.setExtraVisibility(true);
    v.r.updatePos();
    QCOMPARE(int(v.r.hitTest(QPoint(50, 50))), int(QElementBox));
    v.r.setPriority(false, false);
    QCOMPARE(int(v.r.hitTest(QPoint(50, 50))), int(QElementExtraCross));
    v.r.setExtraVisibility(false);
    // Still before the sprite under it.
    QCOMPARE(int(v.r.hitTest(QPoint(50, 48))), int(QElementBox));
}

// In box creation mode everything but a guide tested first is the view, shown
// with the cross cursor; every right release leaves the mode.
void TestSprRenderInput::creationModeHitsNothing()
{
    View v;
    v.showFrame(0, FramePlain);
    QSignalSpy exits(&v.r, &QSprRender::clsnModeExit);
    // Outside creation mode too.
    release(v.r, QPoint(60, 60), Qt::RightButton);
    QCOMPARE(exits.count(), 1);

    v.r.clsnCreationMode(true, QClsn1);
    if (!v.r.isCLSNCreationMode())
        QSKIP("box creation mode is set by the box-editing code");
    v.r.setGuideLines(true);
    QCOMPARE(int(v.r.hitTest(QPoint(50, 48))), int(QElementVGuide));
    v.r.setGuideLines(false);
    QCOMPARE(int(v.r.hitTest(QPoint(50, 48))), int(QElementView));
    move(v.r, QPoint(50, 48));
    QCOMPARE(cursorOf(v), Qt::CrossCursor);
    // The sprite view knows no creation mode.
    v.r.setRenderMode(QRenderSprite);
    v.r.setIndex(Small);
    QCOMPARE(int(v.r.hitTest(QPoint(50, 48))), int(QElementSprite));

    release(v.r, QPoint(60, 60), Qt::RightButton);
    QVERIFY(!v.r.isCLSNCreationMode());
    QCOMPARE(exits.count(), 2);
}

// Dragging the sprite 5 view pixels right in the sprite view moves its axis
// 5 to the left, written once on release as one undo step.
void TestSprRenderInput::spriteDragWritesAxisOnRelease()
{
    View v;
    v.showSprite(Tall); // (30, -5, 40, 60) at zoom 1
    QSprite* sprite = v.sprites.at(Tall);
    QSignalSpy axes(&v.r, &QSprRender::axisChanged);

    press(v.r, QPoint(60, 40));
    QCOMPARE(int(v.r.activeElement()), int(QElementSprite));
    move(v.r, QPoint(62, 40));
    move(v.r, QPoint(65, 40));
    QCOMPARE(axes.count(), 2);
    QCOMPARE(axes.last().at(0).toPoint(), QPoint(15, 55));
    QCOMPARE(v.r.dragValue(), QPoint(15, 55));
    QCOMPARE(v.r.layerRect(QLayerSprite).topLeft(), QPoint(35, -5));
    // Nothing is written while dragging.
    QCOMPARE(sprite->offset(), QPoint(20, 55));
    QCOMPARE(v.sprites.undoStack()->count(), 0);

    release(v.r, QPoint(65, 40));
    QCOMPARE(sprite->offset(), QPoint(15, 55));
    QCOMPARE(v.sprites.undoStack()->count(), 1);
    v.sprites.undoStack()->undo();
    QCOMPARE(sprite->offset(), QPoint(20, 55));

    // A press and release without movement writes nothing; so does a drag
    // that came back below one sprite pixel.
    v.r.setIndex(Tall);
    press(v.r, QPoint(60, 40));
    release(v.r, QPoint(60, 40));
    v.r.setZoom(3);
    v.r.updatePos();
    press(v.r, QPoint(60, 40));
    move(v.r, QPoint(61, 40));
    release(v.r, QPoint(61, 40));
    QCOMPARE(v.sprites.undoStack()->count(), 1);
    QCOMPARE(sprite->offset(), QPoint(20, 55));
}

// In the animation view the frame offset follows the drag and the AIR text is
// rewritten once, on release.
void TestSprRenderInput::frameDragWritesOffsetOnce()
{
    View v;
    hideBoxes(v);
    v.showFrame(0, FramePlain); // Small at (48, 47)
    QSignalSpy updates(&v.air.model, &QAnimations::updated);
    QSignalSpy axes(&v.r, &QSprRender::axisChanged);
    const QString before = v.air.text();

    press(v.r, QPoint(49, 48));
    QCOMPARE(int(v.r.activeElement()), int(QElementSprite));
    for (int x = 50; x <= 54; ++x)
        move(v.r, QPoint(x, 48));
    QCOMPARE(axes.count(), 5);
    QCOMPARE(axes.last().at(0).toPoint(), QPoint(5, 0));
    QCOMPARE(v.r.imageAxis(), QPoint(-3, 3));
    QCOMPARE(v.r.layerRect(QLayerSprite).topLeft(), QPoint(53, 47));
    QCOMPARE(updates.count(), 0);
    QCOMPARE(v.air.text(), before);

    release(v.r, QPoint(54, 48));
    QCOMPARE(updates.count(), 1);
    QCOMPARE(v.air.frame(0, FramePlain)->offsetX(), 5);
    QCOMPARE(v.air.frame(0, FramePlain)->offsetY(), 0);

    // Without movement nothing is written.
    v.showFrame(0, FramePlain);
    press(v.r, QPoint(54, 48));
    release(v.r, QPoint(54, 48));
    QCOMPARE(updates.count(), 1);

    // The drag is one step of the text's undo.
    v.air.doc.document()->undo();
    QCOMPARE(v.air.text(), before);
}

void TestSprRenderInput::dragSteps_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("moves"); // pointer x minus the press x
    QTest::addColumn<int>("axisX");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<int>("shift"); // of the sprite rectangle, in view pixels
    // Tall's axis x is 20; the pointer goes right, so the axis goes left.
    QTest::newRow("zoom 1") << 1 << 2 << QList<int> { 3 } << 17 << 1 << 3;
    // 3 px at zoom 2 is one sprite pixel with one view pixel carried over,
    // which the next pixel completes; a lone further pixel moves nothing.
    QTest::newRow("zoom 2 carries") << 1 << 3 << QList<int> { 3, 4, 5 } << 18 << 2 << 4;
    QTest::newRow("zoom 2 back") << 1 << 3 << QList<int> { 3, 1, 0 } << 20 << 2 << 0;
    // Each step shifts the picture by its own rounded size: 2 x round(2.5).
    QTest::newRow("zoom 2.5 carries") << 0 << 7 << QList<int> { 2, 3, 5 } << 18 << 2 << 6;
    // Below 1 the movement is rounded at once: 3 px at 0.5 is 6 pixels.
    QTest::newRow("zoom 0.5") << 1 << 1 << QList<int> { 3 } << 14 << 1 << 3;
    QTest::newRow("zoom 0.75") << 0 << 2 << QList<int> { 1, 3 } << 16 << 2 << 3;
}

void TestSprRenderInput::dragSteps()
{
    QFETCH(int, table);
    QFETCH(int, index);
    QFETCH(QList<int>, moves);
    QFETCH(int, axisX);
    QFETCH(int, emitted);
    QFETCH(int, shift);
    View v;
    v.r.setZoomTable(uchar(table));
    v.r.setZoom(uchar(index));
    v.showSprite(Tall);
    const QRect start = v.r.layerRect(QLayerSprite);
    const QPoint at(55, 40);
    QVERIFY(start.contains(at));
    QSignalSpy axes(&v.r, &QSprRender::axisChanged);
    press(v.r, at);
    QCOMPARE(int(v.r.activeElement()), int(QElementSprite));
    for (int dx : moves)
        move(v.r, at + QPoint(dx, 0));
    QCOMPARE(axes.count(), emitted);
    QCOMPARE(v.r.dragValue(), QPoint(axisX, 55));
    QCOMPARE(v.r.layerRect(QLayerSprite), start.translated(shift, 0));
    release(v.r, at + QPoint(moves.last(), 0));
    QCOMPARE(v.sprites.at(Tall)->offset(), QPoint(axisX, 55));
    // Moved once means written once, even when the drag came back.
    QCOMPARE(v.sprites.undoStack()->count(), 1);
}

// The animation cross drags the frame offset with the picture; the extra
// cross drags the extra axis only.
void TestSprRenderInput::crossDrags()
{
    View v;
    hideBoxes(v);
    v.showFrame(0, FramePlain);
    v.r.setCrossVisibility(false, true);
    v.r.extraAxis = QPoint(20, 20);
    v.r.setExtraVisibility(true);
    v.r.updatePos();
    QCOMPARE(v.r.layerRect(QLayerExtraCross), QRect(65, 65, 11, 11));

    QSignalSpy axes(&v.r, &QSprRender::axisChanged);
    QSignalSpy extras(&v.r, &QSprRender::extraAxisChanged);
    press(v.r, QPoint(70, 70));
    QCOMPARE(int(v.r.activeElement()), int(QElementExtraCross));
    move(v.r, QPoint(73, 72));
    QCOMPARE(v.r.extraAxis, QPoint(23, 22));
    QCOMPARE(v.r.layerRect(QLayerExtraCross), QRect(68, 67, 11, 11));
    QCOMPARE(extras.count(), 1);
    release(v.r, QPoint(73, 72));
    QCOMPARE(axes.count(), 0);
    QCOMPARE(v.air.frame(0, FramePlain)->offsetX(), 0);

    // The animation cross at (45, 45)-(55, 55), outside Small's frame.
    press(v.r, QPoint(46, 46));
    QCOMPARE(int(v.r.activeElement()), int(QElementAnimCross));
    move(v.r, QPoint(49, 45));
    QCOMPARE(axes.count(), 1);
    QCOMPARE(axes.last().at(0).toPoint(), QPoint(3, -1));
    QCOMPARE(v.r.layerRect(QLayerAnimCross), QRect(48, 44, 11, 11));
    QCOMPARE(v.r.layerRect(QLayerSprite).topLeft(), QPoint(51, 46));
    release(v.r, QPoint(49, 45));
    QCOMPARE(v.air.frame(0, FramePlain)->offsetX(), 3);
    QCOMPARE(v.air.frame(0, FramePlain)->offsetY(), -1);
    QCOMPARE(extras.count(), 1);
}

// A guide moves along its own axis only, in whole sprite pixels.
void TestSprRenderInput::guideDrags()
{
    View v;
    v.showSprite(Small);
    v.r.setGuideLines(true);
    press(v.r, QPoint(50, 70));
    QCOMPARE(int(v.r.activeElement()), int(QElementVGuide));
    move(v.r, QPoint(54, 75));
    QCOMPARE(v.r.guidePos(), QPoint(4, 0));
    release(v.r, QPoint(54, 75));
    // Hit where it now lies: x 53 to 55.
    QCOMPARE(int(v.r.hitTest(QPoint(55, 70))), int(QElementVGuide));
    QCOMPARE(int(v.r.hitTest(QPoint(52, 70))), int(QElementView));

    // Zoom 3: the horizontal guide (y 49 to 53) in steps of 3 view pixels,
    // with no horizontal movement at all.
    v.r.setZoom(4);
    v.r.updatePos();
    press(v.r, QPoint(80, 50));
    QCOMPARE(int(v.r.activeElement()), int(QElementHGuide));
    move(v.r, QPoint(85, 57));
    QCOMPARE(v.r.guidePos(), QPoint(4, 2));
    move(v.r, QPoint(95, 58));
    QCOMPARE(v.r.guidePos(), QPoint(4, 2));
    move(v.r, QPoint(95, 59));
    QCOMPARE(v.r.guidePos(), QPoint(4, 3));
    release(v.r, QPoint(95, 59));
    QCOMPARE(v.r.crossPos(), QPoint(50, 50));
    QCOMPARE(v.sprites.undoStack()->count(), 0);
}

// The background, the ruler bands, the main cross and any Ctrl press pan the
// view in view pixels, whatever the zoom.
void TestSprRenderInput::pans()
{
    struct Case {
        const char* name;
        QPoint at;
        Qt::KeyboardModifiers modifiers;
        bool spriteCross;
    };
    const Case cases[] = {
        { "background", QPoint(80, 80), Qt::NoModifier, false },
        { "left band over nothing", QPoint(10, 80), Qt::NoModifier, false },
        { "main cross over the sprite", QPoint(49, 48), Qt::NoModifier, true },
        { "ctrl over the sprite", QPoint(49, 48), Qt::ControlModifier, false },
        { "ctrl and shift over the sprite", QPoint(49, 48),
            Qt::ControlModifier | Qt::ShiftModifier, false },
    };
    for (const Case& c : cases) {
        View v;
        v.showSprite(Small);
        v.r.setCrossVisibility(c.spriteCross, false);
        v.r.setZoom(3); // zoom 2: panning does not care
        v.r.updatePos();
        const QRect sprite = v.r.layerRect(QLayerSprite);
        press(v.r, c.at, Qt::LeftButton, c.modifiers);
        QVERIFY2(v.r.activeElement() == QElementView, c.name);
        move(v.r, c.at + QPoint(5, -3));
        move(v.r, c.at + QPoint(6, -3));
        QVERIFY2(v.r.crossPos() == QPoint(56, 47), c.name);
        QVERIFY2(v.r.layerRect(QLayerSprite) == sprite.translated(6, -3), c.name);
        release(v.r, c.at + QPoint(6, -3));
        QVERIFY2(v.sprites.at(Small)->offset() == QPoint(2, 3), c.name);
        QVERIFY2(v.sprites.undoStack()->count() == 0, c.name);
        QVERIFY2(v.host->cursor().shape() == Qt::OpenHandCursor, c.name);
    }
}

// A locked view only pans: the sprite under the pointer stays where it is.
void TestSprRenderInput::lockedPans()
{
    View v;
    hideBoxes(v);
    v.showFrame(0, FramePlain);
    v.r.setCrossVisibility(false, true);
    v.r.lock(true);
    QSignalSpy updates(&v.air.model, &QAnimations::updated);
    press(v.r, QPoint(49, 48));
    QCOMPARE(int(v.r.activeElement()), int(QElementView));
    move(v.r, QPoint(54, 48));
    QCOMPARE(v.r.crossPos(), QPoint(55, 50));
    release(v.r, QPoint(54, 48));
    QCOMPARE(updates.count(), 0);
    QCOMPARE(v.air.frame(0, FramePlain)->offsetX(), 0);
    v.r.lock(false);
    v.r.setCrossVisibility(false, false);
    QCOMPARE(int(v.r.hitTest(QPoint(54, 48))), int(QElementSprite));
}

// Only the left button drags; any release ends the drag, and another
// button's release finishes it as the left release would.
void TestSprRenderInput::otherButtons()
{
    View v;
    v.showSprite(Tall);
    // A right press notes what lies under it and starts nothing.
    press(v.r, QPoint(60, 40), Qt::RightButton);
    QCOMPARE(int(v.r.activeElement()), int(QElementSprite));
    move(v.r, QPoint(70, 40));
    QCOMPARE(v.r.crossPos(), QPoint(50, 50));
    QCOMPARE(v.r.dragValue(), QPoint(0, 0));
    release(v.r, QPoint(70, 40), Qt::RightButton);
    QCOMPARE(v.sprites.undoStack()->count(), 0);

    // During a left drag a right press changes nothing; its release ends
    // the drag (a pan has nothing to write).
    press(v.r, QPoint(80, 80));
    press(v.r, QPoint(60, 40), Qt::RightButton);
    QCOMPARE(int(v.r.activeElement()), int(QElementView));
    move(v.r, QPoint(82, 80));
    QCOMPARE(v.r.crossPos(), QPoint(52, 50));
    release(v.r, QPoint(82, 80), Qt::RightButton);
    move(v.r, QPoint(90, 80));
    QCOMPARE(v.r.crossPos(), QPoint(52, 50));

    press(v.r, QPoint(62, 40));
    move(v.r, QPoint(65, 40));
    release(v.r, QPoint(65, 40), Qt::MiddleButton);
    move(v.r, QPoint(70, 40));
    release(v.r, QPoint(70, 40));
    QCOMPARE(v.r.dragValue(), QPoint(17, 55));
    QCOMPARE(v.sprites.at(Tall)->offset(), QPoint(17, 55));
    QCOMPARE(v.sprites.undoStack()->count(), 1);
}

// A drag that another button's release ends leaves the view and the model in
// agreement: what the drag showed is written, once, and laying the view out
// again from the model moves nothing.
void TestSprRenderInput::otherReleaseFinishesDrag_data()
{
    QTest::addColumn<bool>("frame");
    QTest::addColumn<int>("button");
    QTest::newRow("sprite view, right") << false << int(Qt::RightButton);
    QTest::newRow("sprite view, middle") << false << int(Qt::MiddleButton);
    QTest::newRow("animation view, right") << true << int(Qt::RightButton);
}

void TestSprRenderInput::otherReleaseFinishesDrag()
{
    QFETCH(bool, frame);
    QFETCH(int, button);
    View v;
    hideBoxes(v);
    if (frame)
        v.showFrame(0, FramePlain); // Small at (48, 47)
    else
        v.showSprite(Small);
    QSignalSpy updates(&v.air.model, &QAnimations::updated);
    QSignalSpy axes(&v.r, &QSprRender::axisChanged);

    press(v.r, QPoint(49, 48));
    QCOMPARE(int(v.r.activeElement()), int(QElementSprite));
    move(v.r, QPoint(52, 50));
    press(v.r, QPoint(52, 50), Qt::MouseButton(button));
    release(v.r, QPoint(52, 50), Qt::MouseButton(button));
    // The left button, still down, drags no more; its release writes nothing.
    move(v.r, QPoint(60, 60));
    release(v.r, QPoint(60, 60));

    QCOMPARE(axes.count(), 1);
    const QPoint shown = axes.last().at(0).toPoint();
    if (frame) {
        QCOMPARE(shown, QPoint(3, 2));
        QCOMPARE(v.air.frame(0, FramePlain)->offsetX(), 3);
        QCOMPARE(v.air.frame(0, FramePlain)->offsetY(), 2);
        QCOMPARE(updates.count(), 1);
    } else {
        QCOMPARE(shown, QPoint(-1, 1));
        QCOMPARE(v.sprites.at(Small)->offset(), QPoint(-1, 1));
        QCOMPARE(v.sprites.undoStack()->count(), 1);
    }
    const QRect dragged = v.r.layerRect(QLayerSprite);
    QCOMPARE(dragged.topLeft(), QPoint(51, 49));
    v.r.updatePos();
    QCOMPARE(v.r.layerRect(QLayerSprite), dragged);
}

// The same for the boxes: a moved box is written, and a box being drawn is
// made before the right release leaves the drawing mode.
void TestSprRenderInput::otherReleaseFinishesBoxDrag()
{
    View v;
    v.r.setCrossPos(50, 95);
    v.showFrame(0, FramePlain);
    if (v.r.clsnCount() == 0)
        QSKIP("the box table is built by the box-editing code");
    // Clsn1[1] (10,-50)-(20,-40) lies at (60, 45)-(70, 55).
    press(v.r, QPoint(68, 50));
    QCOMPARE(int(v.r.activeElement()), int(QElementBox));
    move(v.r, QPoint(71, 52));
    release(v.r, QPoint(71, 52), Qt::RightButton);
    move(v.r, QPoint(80, 60));
    release(v.r, QPoint(80, 60));
    QCollisionBoxes* clsn1 = v.air.frame(0, FramePlain)->collisionBoxes(QClsn1);
    QCOMPARE(clsn1->at(1)->rect(), QRect(QPoint(13, -48), QPoint(23, -38)));

    QSignalSpy exits(&v.r, &QSprRender::clsnModeExit);
    v.r.clsnCreationMode(true, QClsn2);
    press(v.r, QPoint(80, 60));
    move(v.r, QPoint(90, 70));
    release(v.r, QPoint(90, 70), Qt::RightButton);
    release(v.r, QPoint(90, 70));
    QVERIFY(!v.r.isCLSNCreationMode());
    QCOMPARE(exits.count(), 1);
    QCollisionBoxes* clsn2 = v.air.frame(0, FramePlain)->collisionBoxes(QClsn2);
    QVERIFY(clsn2);
    QCOMPARE(clsn2->count(), 1u);
    QCOMPARE(clsn2->at(0)->rect(), QRect(QPoint(30, -35), QPoint(40, -25)));
}

// Colour capture reports palette indices from the press on the sprite and
// from every move of that drag, and drags nothing.
void TestSprRenderInput::colourCapture()
{
    View v;
    v.showSprite(Small); // row 0 is 0 1 2 3, from (48, 47)
    v.r.setColorCapture(true);
    QSignalSpy colours(&v.r, &QSprRender::colorCaptured);
    press(v.r, QPoint(51, 47));
    move(v.r, QPoint(50, 47));
    move(v.r, QPoint(48, 47));
    move(v.r, QPoint(53, 47)); // outside the image
    move(v.r, QPoint(49, 49));
    release(v.r, QPoint(49, 49));
    QList<int> got;
    for (const QList<QVariant>& args : colours)
        got << args.at(0).toInt();
    QCOMPARE(got, (QList<int> { 3, 2, 0, 1 }));
    QCOMPARE(v.r.layerRect(QLayerSprite).topLeft(), QPoint(48, 47));
    QCOMPARE(v.sprites.undoStack()->count(), 0);

    // Moving without a press captures nothing; a drag on the background pans.
    colours.clear();
    move(v.r, QPoint(50, 47));
    press(v.r, QPoint(80, 80));
    move(v.r, QPoint(81, 80));
    release(v.r, QPoint(81, 80));
    QCOMPARE(colours.count(), 0);
    QCOMPARE(v.r.crossPos(), QPoint(51, 50));

    // At zoom 2 every view pixel of a sprite pixel reads that pixel.
    v.r.setCrossPos(50, 50);
    v.r.setZoom(3);
    v.r.updatePos();
    QCOMPARE(v.r.layerRect(QLayerSprite).topLeft(), QPoint(46, 44));
    press(v.r, QPoint(46, 44));
    for (const QPoint p : { QPoint(47, 45), QPoint(48, 44), QPoint(49, 45), QPoint(51, 45),
             QPoint(53, 44), QPoint(47, 46), QPoint(46, 43) })
        move(v.r, p);
    release(v.r, QPoint(46, 43));
    got.clear();
    for (const QList<QVariant>& args : colours)
        got << args.at(0).toInt();
    QCOMPARE(got, (QList<int> { 0, 0, 1, 1, 2, 3, 1 }));

    // A true-colour image has no palette indices.
    colours.clear();
    v.showSprite(TrueColour);
    const QPoint inside = v.r.layerRect(QLayerSprite).topLeft() + QPoint(1, 1);
    press(v.r, inside);
    QCOMPARE(int(v.r.activeElement()), int(QElementSprite));
    release(v.r, inside);
    QCOMPARE(colours.count(), 0);
}

void TestSprRenderInput::cursors_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<int>("shape");
    QTest::newRow("view") << 0 << false << int(Qt::OpenHandCursor);
    QTest::newRow("sprite") << 1 << false << int(Qt::SizeAllCursor);
    QTest::newRow("sprite, capturing") << 1 << true << int(Qt::CrossCursor);
    QTest::newRow("animation cross") << 2 << false << int(Qt::SizeAllCursor);
    QTest::newRow("extra cross") << 3 << false << int(Qt::SizeAllCursor);
    QTest::newRow("horizontal guide") << 4 << false << int(Qt::SizeVerCursor);
    QTest::newRow("vertical guide") << 5 << false << int(Qt::SizeHorCursor);
    QTest::newRow("box") << 6 << false << int(Qt::SizeAllCursor);
    QTest::newRow("top-left") << 7 << false << int(Qt::SizeFDiagCursor);
    QTest::newRow("top") << 8 << false << int(Qt::SizeVerCursor);
    QTest::newRow("top-right") << 9 << false << int(Qt::SizeBDiagCursor);
    QTest::newRow("right") << 10 << false << int(Qt::SizeHorCursor);
    QTest::newRow("left") << 11 << false << int(Qt::SizeHorCursor);
    QTest::newRow("bottom-left") << 12 << false << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom") << 13 << false << int(Qt::SizeVerCursor);
    QTest::newRow("bottom-right") << 14 << false << int(Qt::SizeFDiagCursor);
    QTest::newRow("unknown") << 15 << false << int(Qt::ArrowCursor);
}

void TestSprRenderInput::cursors()
{
    QFETCH(int, element);
    QFETCH(bool, capture);
    QFETCH(int, shape);
    View v;
    v.r.setColorCapture(capture);
    v.r.setupCursor(QRenderElement(element));
    QCOMPARE(int(cursorOf(v)), shape);
    // No host, no cursor, no crash.
    QSprRender bare;
    bare.setupCursor(QRenderElement(element));
}

// Moves pick the cursor of what lies under the pointer (or of the dragged
// element) and report the pointer relative to the main axis in view pixels.
void TestSprRenderInput::pointerCursorAndPosition()
{
    View v;
    v.showSprite(Tall);
    v.r.setGuideLines(true);
    v.r.setZoom(3);
    v.r.updatePos(); // Tall covers (10, -60)-(89, 59)
    QSignalSpy positions(&v.r, &QSprRender::cursorChanged);
    move(v.r, QPoint(70, 40));
    QCOMPARE(positions.last().at(0).toPoint(), QPoint(20, -10));
    QCOMPARE(cursorOf(v), Qt::SizeAllCursor);
    move(v.r, QPoint(50, 40));
    QCOMPARE(cursorOf(v), Qt::SizeHorCursor);
    move(v.r, QPoint(70, 80));
    QCOMPARE(cursorOf(v), Qt::OpenHandCursor);
    move(v.r, QPoint(70, 40), Qt::ControlModifier);
    QCOMPARE(cursorOf(v), Qt::OpenHandCursor);
    move(v.r, QPoint(70, 40), Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(cursorOf(v), Qt::SizeAllCursor);

    // While pressed the dragged element keeps its cursor; a pan shows the
    // closed hand and ends with the open one.
    press(v.r, QPoint(70, 40));
    move(v.r, QPoint(70, 80));
    QCOMPARE(cursorOf(v), Qt::SizeAllCursor);
    release(v.r, QPoint(70, 80));
    // The sprite now covers (10, -20)-(89, 99).
    press(v.r, QPoint(95, 80));
    move(v.r, QPoint(97, 80));
    QCOMPARE(cursorOf(v), Qt::ClosedHandCursor);
    // Reported before the pan moves the cross.
    QCOMPARE(positions.last().at(0).toPoint(), QPoint(47, 30));
    QCOMPARE(v.r.crossPos(), QPoint(52, 50));
    release(v.r, QPoint(97, 80));
    QCOMPARE(cursorOf(v), Qt::OpenHandCursor);
    QCOMPARE(positions.count(), 7);
}

// Keys are never accepted, so the editor's shortcuts see them too; Ctrl
// shows the panning hand until it is released.
void TestSprRenderInput::keys()
{
    View v;
    v.showSprite(Tall);
    QVERIFY(!key(v.r, Qt::Key_Control, Qt::ControlModifier));
    QCOMPARE(cursorOf(v), Qt::OpenHandCursor);
    for (int k : { Qt::Key_Delete, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
             Qt::Key_A })
        QVERIFY(!key(v.r, k));
    QVERIFY(!key(v.r, Qt::Key_Left, Qt::ShiftModifier));
    QCOMPARE(v.sprites.at(Tall)->offset(), QPoint(20, 55));

    // Releasing Ctrl shows the cursor of what lies under the mouse.
    QCursor::setPos(v.host->mapToGlobal(QPoint(60, 40)));
    if (v.host->mapFromGlobal(QCursor::pos()) != QPoint(60, 40))
        QSKIP("the platform does not move the cursor");
    v.r.setupCursor(QElementView);
    QVERIFY(!key(v.r, Qt::Key_Control, Qt::NoModifier, QEvent::KeyRelease));
    QCOMPARE(cursorOf(v), Qt::SizeAllCursor);
    // Other keys leave the cursor alone.
    v.r.setupCursor(QElementView);
    key(v.r, Qt::Key_Shift, Qt::NoModifier, QEvent::KeyRelease);
    QCOMPARE(cursorOf(v), Qt::OpenHandCursor);
    // Without a host nothing happens.
    QSprRender bare;
    key(bare, Qt::Key_Control, Qt::ControlModifier);
    key(bare, Qt::Key_Control, Qt::NoModifier, QEvent::KeyRelease);
}

// Arrow keys move the selected boxes by one sprite pixel and Delete removes
// them, but only without modifiers.
void TestSprRenderInput::arrowKeysMoveBoxes()
{
    View v;
    v.host->resize(200, 200);
    v.r.setCrossPos(100, 150);
    v.r.setZoom(3); // zoom 2
    v.showFrame(0, FramePlain);
    if (v.r.clsnCount() == 0)
        QSKIP("the box table is built by the box-editing code");
    // Clsn1[1] (10,-50)-(20,-40) lies at (120, 50)-(141, 71).
    press(v.r, QPoint(130, 60));
    QCOMPARE(int(v.r.activeElement()), int(QElementBox));
    release(v.r, QPoint(130, 60));
    QCollisionBoxes* boxes = v.air.frame(0, FramePlain)->collisionBoxes(QClsn1);
    QCOMPARE(boxes->at(1)->rect(), QRect(QPoint(10, -50), QPoint(20, -40)));
    key(v.r, Qt::Key_Right);
    key(v.r, Qt::Key_Up);
    QCOMPARE(boxes->at(1)->rect(), QRect(QPoint(11, -51), QPoint(21, -41)));
    key(v.r, Qt::Key_Right, Qt::ShiftModifier);
    key(v.r, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(boxes->at(1)->rect(), QRect(QPoint(11, -51), QPoint(21, -41)));
    key(v.r, Qt::Key_Delete);
    QCOMPARE(v.air.frame(0, FramePlain)->collisionBoxes(QClsn1)->count(), 1u);
}

QTEST_MAIN(TestSprRenderInput)
#include "tst_sprrender_input.moc"
