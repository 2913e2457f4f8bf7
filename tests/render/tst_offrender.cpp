#include "foundation/txtutils.h"
#include "mugen/spr.h"
#include "render/offrender.h"
#include "tests/mugen/animfixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <climits>
#include <memory>

using namespace animfixture;

namespace {

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
    Qt::MouseButtons held = Qt::NoButton)
{
    Qt::MouseButtons buttons = held;
    if (type == QEvent::MouseButtonPress)
        buttons |= button;
    QMouseEvent event(
        type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void sendWheel(QWidget* w, int delta)
{
    QWheelEvent event(QPointF(10, 10), QPointF(w->mapToGlobal(QPoint(10, 10))), QPoint(),
        QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// An indexed w x h image of colour index 1, with a column of index 2 at the
// left edge and a row of index 3 at the top so that mirroring shows, and a
// transparent pixel (index 0) at the right end of the second row.
QImage marked(int w, int h)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable(QVector<QRgb>(256, 0));
    img.fill(1);
    for (int y = 0; y < h; ++y)
        img.setPixel(0, y, 2);
    for (int x = 0; x < w; ++x)
        img.setPixel(x, 0, 3);
    if (h > 1)
        img.setPixel(w - 1, 1, 0);
    return img;
}

const QRgb spriteColour = qRgb(50, 80, 60);
const QRgb backColour = qRgb(200, 60, 60);

// Sprites of the scene:
//   (0,0) 10x20, axis (5,20)     (1,0) 1x1, axis (0,0)
//   (2,0) 40x40, axis (20,40)    (3,0) 4x4, axis (0,0)
// all on one palette: 1 spriteColour, 2 white, 3 grey 40, 0 transparent.
// Animation 0 holds one frame per AIR line given; animation 1 is (2,0).
struct Scene {
    QSprites sprites { nullptr, QStreamCacheMemory, false, -1 };
    std::unique_ptr<Air> air;
    QSprOffRender r;
    QWidget top;
    QRenderWidget* host = nullptr;

    explicit Scene(const QStringList& frames = { QStringLiteral("0,0, 0,0, 1") })
    {
        QRGBA colours[256];
        colours[0] = QRGBA(0, 0, 0, 0);
        colours[1] = QRGBA(spriteColour);
        colours[2] = QRGBA(255, 255, 255);
        colours[3] = QRGBA(40, 40, 40);
        QSpritePalette* pal = sprites.addPalette(colours, 0, 1, 1);
        const struct {
            int group, w, h, ax, ay;
        } defs[]
            = { { 0, 10, 20, 5, 20 }, { 1, 1, 1, 0, 0 }, { 2, 40, 40, 20, 40 }, { 3, 4, 4, 0, 0 } };
        for (const auto& d : defs) {
            QSprite* sp = sprites.add();
            sp->setImage(marked(d.w, d.h), Share, false, Ignore, QSubItem());
            sp->setProperties(QSubItem(d.group, 0), QPoint(d.ax, d.ay), pal, 0);
        }

        QString text = QStringLiteral("[Begin Action 0]\n");
        for (const QString& f : frames)
            text += f + QLatin1Char('\n');
        text += QStringLiteral("[Begin Action 1]\n2,0, 0,0, 1\n");
        air = std::make_unique<Air>(text);

        host = new QRenderWidget(&r, &top);
        top.resize(700, 500);
        host->resize(640, 480);
        top.show();

        r.setResolution(320, 240);
        r.setBackground(QColor(backColour), QColor(backColour), 5, QStringLiteral("/nonexistent"));
        for (uchar slot = 0; slot < 2; ++slot) {
            r.setSprites(slot, &sprites);
            r.setAnimations(slot, &air->model);
            r.setLocalCoordScale(slot, QPoint(320, 240), 1, 1, false);
        }
    }

    // Both slots show a frame of an animation.
    void show(uint anim0, uint frame0, uint anim1, uint frame1)
    {
        r.setAnim(0, anim0);
        r.setFrame(0, frame0);
        r.setAnim(1, anim1);
        r.setFrame(1, frame1);
        r.updatePos();
    }

    QImage shot() const { return host->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2
        && qAbs(qBlue(a) - qBlue(b)) <= 2;
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace

class TestOffRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void freshView();
    void crossRects_data();
    void crossRects();
    void localScale_data();
    void localScale();
    void layout_data();
    void layout();
    void missingPictures();
    void zoomRules_data();
    void zoomRules();
    void wheel_data();
    void wheel();
    void flip();
    void dragging_data();
    void dragging();
    void cursors();
    void drawing_data();
    void drawing();
    void crossHairs();
    void background();
    void guideSurvivesShrinking_data();
    void guideSurvivesShrinking();
    void badSlotsAndNoHost();
    void valuesAtTheIntLimits_data();
    void valuesAtTheIntLimits();
};

void TestOffRender::initTestCase()
{
    initCodecs();
    registerKinds();
}

void TestOffRender::cleanupTestCase()
{
    releaseKinds();
}

// Without animations only the two cross-hairs are drawn, centred on the
// cross position; before the first layout nothing but the background is.
void TestOffRender::freshView()
{
    Scene s;
    QCOMPARE(s.r.crossPos(), QPoint(250, 250));
    QCOMPARE(int(s.r.zoom()), 2);
    QVERIFY(s.r.drawRecord(0).crossRect.isNull());
    QVERIFY(s.r.drawRecord(1).crossRect.isNull());
    const QImage before = s.shot();
    for (int y = 0; y < before.height(); y += 7)
        for (int x = 0; x < before.width(); x += 7)
            QCOMPARE(before.pixel(x, y), backColour);

    s.r.updatePos();
    const QImage air(QStringLiteral(":/imgs/Imgs/air.png"));
    const QImage extra(QStringLiteral(":/imgs/Imgs/extra.png"));
    QVERIFY(!air.isNull() && !extra.isNull());
    QCOMPARE(s.r.drawRecord(0).cross, air);
    QCOMPARE(s.r.drawRecord(1).cross, extra);
    QCOMPARE(s.r.drawRecord(0).crossRect,
        QRect(250 - air.width() / 2, 250 - air.height() / 2, air.width(), air.height()));
    QCOMPARE(s.r.drawRecord(1).crossRect,
        QRect(250 - extra.width() / 2, 250 - extra.height() / 2, extra.width(), extra.height()));
    QCOMPARE(s.r.hitTest(QPoint(250, 250)), int(QOffCross0));
    QCOMPARE(s.r.hitTest(QPoint(10, 10)), int(QOffNothing));

    const QImage after = s.shot();
    QVERIFY(after.copy(s.r.drawRecord(0).crossRect) != before.copy(s.r.drawRecord(0).crossRect));
    QCOMPARE(after.pixel(10, 10), backColour);
}

void TestOffRender::crossRects_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("half");

    QTest::newRow("0.25x") << 0 << 1 << 0;
    QTest::newRow("1x") << 2 << 1 << 0;
    QTest::newRow("2x") << 3 << 2 << 1;
    QTest::newRow("3x") << 4 << 3 << 1;
    QTest::newRow("8x") << 9 << 8 << 4;
}

// Cross-hairs grow in whole steps around the zoomed anchor, shifted by half
// a step.
void TestOffRender::crossRects()
{
    QFETCH(int, zoom);
    QFETCH(int, scale);
    QFETCH(int, half);
    Scene s;
    s.r.setCrossPos(101, 60);
    s.r.setOffset(10, -3.3f);
    s.r.setZoom(uchar(zoom));
    s.r.updatePos();

    const float z = s.r.zoomFactor();
    // Local scale 1 here: slot 1 stands at (111, 57).
    const QPoint anchors[2]
        = { QPoint(qRound(101 * z), qRound(60 * z)), QPoint(qRound(111 * z), qRound(57 * z)) };
    for (uchar slot = 0; slot < 2; ++slot) {
        const QImage& cross = s.r.drawRecord(slot).cross;
        const int w = cross.width() * scale;
        const int h = cross.height() * scale;
        QCOMPARE(s.r.drawRecord(slot).crossRect,
            QRect(anchors[slot].x() + half - w / 2, anchors[slot].y() + half - h / 2, w, h));
    }
}

void TestOffRender::localScale_data()
{
    QTest::addColumn<QSize>("resolution");
    QTest::addColumn<QPoint>("localcoord");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<float>("expected");

    QTest::newRow("640x480, 320x240") << QSize(640, 480) << QPoint(320, 240) << false << 2.0f;
    QTest::newRow("wide 640x480, 320x240") << QSize(640, 480) << QPoint(320, 240) << true << 1.5f;
    QTest::newRow("1280x720, 1280x720") << QSize(1280, 720) << QPoint(1280, 720) << false << 1.0f;
    QTest::newRow("wide 1280x960, 427x240") << QSize(1280, 960) << QPoint(427, 240) << true << 3.0f;
    // Unusable local coordinates draw the character unscaled.
    QTest::newRow("localcoord y 0") << QSize(640, 480) << QPoint(320, 0) << false << 1.0f;
    QTest::newRow("localcoord y negative") << QSize(640, 480) << QPoint(320, -240) << true << 1.0f;
}

void TestOffRender::localScale()
{
    QFETCH(QSize, resolution);
    QFETCH(QPoint, localcoord);
    QFETCH(bool, wide);
    QFETCH(float, expected);
    QSprOffRender r;
    r.setResolution(resolution.width(), resolution.height());
    r.setLocalCoordScale(1, localcoord, 0.5f, 3, wide);
    QCOMPARE(r.localScale(), expected);
    QCOMPARE(r.drawRecord(1).scaleX, 0.5f * expected);
    QCOMPARE(r.drawRecord(1).scaleY, 3 * expected);
    QVERIFY(std::isfinite(r.drawRecord(1).scaleX) && std::isfinite(r.drawRecord(1).scaleY));
    // The other slot keeps its own scale; the renderer's local scale is the
    // last call's.
    QCOMPARE(r.drawRecord(0).scaleX, 1.0f);
    r.setLocalCoordScale(0, QPoint(320, 240), 1, 1, false);
    QCOMPARE(r.localScale(), float(resolution.height()) / 240);
    QCOMPARE(r.drawRecord(1).scaleX, 0.5f * expected);
}

void TestOffRender::layout_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QPoint>("axis");
    QTest::addColumn<QRect>("slot0");
    QTest::addColumn<QRect>("slot1");

    // Sprite (0,0): 10x20, axis (5,20); local scale 2; frame offset (3,-4);
    // cross (250,250).
    QTest::newRow("plain 1x") << "0,0, 3,-4, 1" << 2 << QPointF(10, 0.3) << QPoint(4, 48)
                              << QRect(246, 202, 20, 40) << QRect(266, 203, 20, 40);
    // Mirrored axes: x 10-5-1 = 4, y 20-20-1 = -1.
    QTest::newRow("flip H") << "0,0, 3,-4, 1, H" << 2 << QPointF(0, 0) << QPoint(2, 48)
                            << QRect(248, 202, 20, 40) << QRect(248, 202, 20, 40);
    QTest::newRow("flip V") << "0,0, 3,-4, 1, V" << 2 << QPointF(0, 0) << QPoint(4, 6)
                            << QRect(246, 244, 20, 40) << QRect(246, 244, 20, 40);
    QTest::newRow("flip HV") << "0,0, 3,-4, 1, HV" << 2 << QPointF(0, 0) << QPoint(2, 6)
                             << QRect(248, 244, 20, 40) << QRect(248, 244, 20, 40);
    // Anchors (500,500) and (round(2*-2.5)+250)*2 = (490, 500).
    QTest::newRow("2x") << "0,0, 3,-4, 1" << 3 << QPointF(-2.5, 0) << QPoint(4, 48)
                        << QRect(492, 404, 40, 80) << QRect(482, 404, 40, 80);
    // Halves round up, below zero too: 2*-1.25 = -2.5 gives -2, 2*0.75 = 1.5 gives 2.
    QTest::newRow("halves up") << "0,0, 3,-4, 1" << 2 << QPointF(-1.25, 0.75) << QPoint(4, 48)
                               << QRect(246, 202, 20, 40) << QRect(244, 204, 20, 40);
    // 0.25x: 62.5 rounds to 63; the rectangle to truncate(63 - 4/4).
    QTest::newRow("0.25x") << "0,0, 3,-4, 1" << 0 << QPointF(0, 0) << QPoint(4, 48)
                           << QRect(62, 51, 5, 10) << QRect(62, 51, 5, 10);
}

void TestOffRender::layout()
{
    QFETCH(QString, frame);
    QFETCH(int, zoom);
    QFETCH(QPointF, offset);
    QFETCH(QPoint, axis);
    QFETCH(QRect, slot0);
    QFETCH(QRect, slot1);

    Scene s({ frame });
    s.r.setResolution(640, 480);
    s.r.setLocalCoordScale(0, QPoint(320, 240), 1, 1, false);
    s.r.setLocalCoordScale(1, QPoint(320, 240), 1, 1, false);
    s.r.setOffset(float(offset.x()), float(offset.y()));
    s.show(0, 0, 0, 0);
    // After the frames: validateZoom() raises low zooms while a slot is
    // still empty.
    s.r.setZoom(uchar(zoom));
    s.r.updatePos();

    QCOMPARE(s.r.drawRecord(0).axis, axis);
    QCOMPARE(s.r.drawRecord(0).imageRect, slot0);
    QCOMPARE(s.r.drawRecord(1).imageRect, slot1);
    QCOMPARE(s.r.hitTest(slot0.topLeft()), int(QOffImage0));
    QCOMPARE(s.r.hitTest(slot0.topLeft() - QPoint(1, 1)), int(QOffNothing));
    if (slot1 != slot0)
        QCOMPARE(s.r.hitTest(slot1.topLeft()), int(QOffImage1));
}

// A frame without its sprite and an animation or frame past the end leave
// the slot without a picture; the cross-hairs are still drawn.
void TestOffRender::missingPictures()
{
    Scene s({ "0,0, 0,0, 1", "7,7, 0,0, 1" });
    s.show(0, 0, 1, 0);
    QVERIFY(!s.r.drawRecord(0).image.isNull());
    QVERIFY(!s.r.drawRecord(1).image.isNull());
    const QRect rect1 = s.r.drawRecord(1).imageRect;
    QCOMPARE(rect1.size(), QSize(40, 40));

    // An animation index equal to the count empties the slot.
    s.r.setAnim(1, 2);
    QCOMPARE(s.r.getAnim(1), nullptr);
    QVERIFY(s.r.drawRecord(1).image.isNull());
    // A frame index past the last frame clears the picture but leaves the
    // rectangles as they were.
    s.r.setAnim(0, 0);
    s.r.setFrame(0, 2);
    QCOMPARE(s.r.getFrame(0), nullptr);
    QVERIFY(s.r.drawRecord(0).image.isNull());
    QCOMPARE(s.r.drawRecord(1).imageRect, rect1);

    // A frame naming a missing sprite: no sprite, no size, no picture.
    s.r.setFrame(0, 1);
    QVERIFY(s.r.getFrame(0));
    QCOMPARE(s.r.getSprite(0), nullptr);
    QVERIFY(s.r.drawRecord(0).image.isNull());
    QCOMPARE(s.r.drawRecord(0).imageRect.size(), QSize(0, 0));
    s.r.setFrame(1, 0);
    s.r.updatePos();
    const QImage shot = s.shot();
    const QRect cross = s.r.drawRecord(0).crossRect;
    bool crossDrawn = false;
    for (int y = cross.top(); y <= cross.bottom(); ++y)
        for (int x = cross.left(); x <= cross.right(); ++x)
            crossDrawn |= shot.pixel(x, y) != backColour;
    QVERIFY(crossDrawn);
    // Nothing of a sprite above the cross.
    QCOMPARE(shot.pixel(250, 240), backColour);
}

void TestOffRender::zoomRules_data()
{
    QTest::addColumn<QString>("frame0");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // Slot 1 always shows the 40x40 sprite; slot 0 the sprite named.
    const QString one = QStringLiteral("1,0, 0,0, 1");
    const QString four = QStringLiteral("3,0, 0,0, 1");
    const QString ten = QStringLiteral("0,0, 0,0, 1");
    QTest::newRow("sub: 1 px at 1x refused") << one << "sub" << 2 << 2;
    QTest::newRow("sub: 1 px at 2x") << one << "sub" << 3 << 2;
    QTest::newRow("sub: 4 px at 1x") << four << "sub" << 2 << 1;
    QTest::newRow("sub: 4 px at 0.5x") << four << "sub" << 1 << 0;
    QTest::newRow("sub: 10 px at 0.25x") << ten << "sub" << 0 << 0;
    QTest::newRow("add: 8x stays") << ten << "add" << 9 << 9;
    QTest::newRow("add: 1x") << ten << "add" << 2 << 3;
    QTest::newRow("validate: 1 px at 0.25x") << one << "validate" << 0 << 2;
    QTest::newRow("validate: 1 px at 0.5x") << one << "validate" << 1 << 2;
    QTest::newRow("validate: 4 px at 0.25x") << four << "validate" << 0 << 0;
    QTest::newRow("validate: 1 px at 2x") << one << "validate" << 3 << 3;
    QTest::newRow("setZoom clamps") << ten << "set" << 200 << 9;
}

void TestOffRender::zoomRules()
{
    QFETCH(QString, frame0);
    QFETCH(QString, op);
    QFETCH(int, from);
    QFETCH(int, to);
    Scene s({ frame0 });
    s.show(0, 0, 1, 0);
    s.r.setZoom(uchar(from));
    if (op == QLatin1String("sub"))
        s.r.subZoom();
    else if (op == QLatin1String("add"))
        s.r.addZoom();
    else if (op == QLatin1String("validate"))
        s.r.validateZoom();
    QCOMPARE(int(s.r.zoom()), to);
}

void TestOffRender::wheel_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("to");

    QTest::newRow("60 does nothing") << 5 << 60 << 5;
    QTest::newRow("-240") << 5 << -240 << 3;
    QTest::newRow("-240 stops at 0") << 1 << -240 << 0;
    // The size rules do not apply: slot 0 shows a 1-pixel sprite.
    QTest::newRow("-480 to 0.25x") << 2 << -480 << 0;
    QTest::newRow("-239 toward zero") << 5 << -239 << 4;
    QTest::newRow("clamped high") << 8 << 600 << 9;
}

void TestOffRender::wheel()
{
    QFETCH(int, from);
    QFETCH(int, delta);
    QFETCH(int, to);
    Scene s({ "1,0, 0,0, 1" });
    s.show(0, 0, 1, 0);
    s.r.setZoom(uchar(from));
    s.r.updatePos();
    sendWheel(s.host, delta);
    QCOMPARE(int(s.r.zoom()), to);
    // Laid out for the new zoom at once.
    const float z = s.r.zoomFactor();
    QCOMPARE(s.r.drawRecord(1).imageRect.width(), int(40 * z));
}

// setFlip mirrors slot 1 relative to its frame's own flip, never
// cumulatively; slot 0 is never touched.
void TestOffRender::flip()
{
    Scene s({ "0,0, 0,0, 1", "0,0, 0,0, 1, H" });
    QImage original = s.sprites.at(0)->image(Remapped);
    s.show(0, 0, 0, 0);
    QCOMPARE(s.r.drawRecord(1).image, original);

    s.r.setFlip(true, false);
    QCOMPARE(s.r.drawRecord(1).flip, uint(QFlipH));
    QCOMPARE(s.r.drawRecord(1).image, original.mirrored(true, false));
    // x = 10 - 5 - 1 = 4 with the flip.
    QCOMPARE(s.r.drawRecord(1).axis, QPoint(4, 20));
    s.r.setFlip(true, false);
    QCOMPARE(s.r.drawRecord(1).flip, uint(QFlipH));
    QCOMPARE(s.r.drawRecord(1).image, original.mirrored(true, false));

    s.r.setFlip(true, true);
    QCOMPARE(s.r.drawRecord(1).flip, uint(QFlipH | QFlipV));
    QCOMPARE(s.r.drawRecord(1).image, original.mirrored(true, true));
    s.r.setFlip(false, false);
    QCOMPARE(s.r.drawRecord(1).flip, 0u);
    QCOMPARE(s.r.drawRecord(1).image, original);
    QCOMPARE(s.r.drawRecord(0).flip, 0u);

    // A frame mirrored in the AIR is turned back by a horizontal flip.
    s.r.setFrame(1, 1);
    QCOMPARE(s.r.drawRecord(1).image, original.mirrored(true, false));
    s.r.setFlip(true, false);
    QCOMPARE(s.r.drawRecord(1).flip, 0u);
    QCOMPARE(s.r.drawRecord(1).image, original);

    // Without a frame in slot 1 nothing happens.
    s.r.setAnim(1, 5);
    s.r.setFrame(1, 0);
    s.r.setFlip(true, true);
    QVERIFY(s.r.drawRecord(1).image.isNull());
}

void TestOffRender::dragging_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("resolution");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QPoint>("crossMove");
    QTest::addColumn<QPointF>("offsetMove");

    // 320x240 at localcoord 320x240: local scale 1; 640x480: 2.
    const QSize one(320, 240), two(640, 480);
    QTest::newRow("slot 0 at 1x, local 2")
        << int(QOffImage0) << 2 << two << QPoint(10, 0) << QPoint(10, 0) << QPointF(-5, 0);
    QTest::newRow("slot 0 cross at 1x")
        << int(QOffCross0) << 2 << one << QPoint(-3, 7) << QPoint(-3, 7) << QPointF(3, -7);
    // Whole unzoomed pixels, floored.
    QTest::newRow("slot 0 at 4x") << int(QOffImage0) << 5 << two << QPoint(7, -5) << QPoint(1, -2)
                                  << QPointF(-0.5, 1);
    QTest::newRow("slot 0 at 0.5x")
        << int(QOffImage0) << 1 << two << QPoint(3, 0) << QPoint(6, 0) << QPointF(-3, 0);
    QTest::newRow("slot 1 at 4x, local 2")
        << int(QOffImage1) << 5 << two << QPoint(8, 0) << QPoint(0, 0) << QPointF(1, 0);
    // Fractions stay for slot 1.
    QTest::newRow("slot 1 at 4x, 7 px")
        << int(QOffImage1) << 5 << one << QPoint(7, -2) << QPoint(0, 0) << QPointF(1.75, -0.5);
    QTest::newRow("slot 1 cross at 0.5x")
        << int(QOffCross1) << 1 << two << QPoint(3, 1) << QPoint(0, 0) << QPointF(3, 1);
    // A resolution of 0 gives a local scale of 0 (and images of no size):
    // there is no distance to turn into local units.
    QTest::newRow("slot 0 cross, local scale 0")
        << int(QOffCross0) << 2 << QSize(0, 0) << QPoint(8, 3) << QPoint(8, 3) << QPointF(0, 0);
}

// Dragging a slot changes the offset and reports it on every move; slot 0
// takes the cross along, so slot 1 stays put on screen.
void TestOffRender::dragging()
{
    QFETCH(int, element);
    QFETCH(int, zoom);
    QFETCH(QSize, resolution);
    QFETCH(QPoint, drag);
    QFETCH(QPoint, crossMove);
    QFETCH(QPointF, offsetMove);

    Scene s({ "2,0, 0,0, 1" });
    s.r.setResolution(resolution.width(), resolution.height());
    for (uchar slot = 0; slot < 2; ++slot)
        s.r.setLocalCoordScale(slot, QPoint(320, 240), 1, 1, false);
    s.r.setCrossPos(60, 80);
    s.r.setOffset(40, 10);
    s.show(0, 0, 0, 0);
    // After the frames: validateZoom() raises low zooms while a slot is
    // still empty.
    s.r.setZoom(uchar(zoom));
    s.r.updatePos();
    QSignalSpy spy(&s.r, &QSprOffRender::offsetChanged);

    const bool cross = element == QOffCross0 || element == QOffCross1;
    const QRect target = s.r.drawRecord(element <= QOffImage0 ? 0 : 1)
        .*(cross ? &QSprOffRender::QSprOffIdx::crossRect : &QSprOffRender::QSprOffIdx::imageRect);
    // The image's upper part, clear of the cross-hair at its foot.
    const QPoint from = cross ? target.center() : target.topLeft() + QPoint(1, 1);
    QCOMPARE(s.r.hitTest(from), element);

    const QPointF offset = s.r.offset();
    const QPoint crossPos = s.r.crossPos();
    const QRect slot1 = s.r.drawRecord(1).imageRect;
    sendMouse(s.host, QEvent::MouseButtonPress, from, Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    sendMouse(s.host, QEvent::MouseMove, from + drag / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(s.host, QEvent::MouseMove, from + drag, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toPointF(), s.r.offset());
    QCOMPARE(s.r.crossPos() - crossPos, crossMove);
    const QPointF moved = s.r.offset() - offset;
    QVERIFY2(qAbs(moved.x() - offsetMove.x()) < 1e-4 && qAbs(moved.y() - offsetMove.y()) < 1e-4,
        qPrintable(QStringLiteral("offset moved by (%1, %2)").arg(moved.x()).arg(moved.y())));
    QVERIFY(std::isfinite(s.r.offset().x()) && std::isfinite(s.r.offset().y()));
    if (element == QOffImage0 && s.r.localScale() != 0 && s.r.zoomFactor() <= 1)
        QCOMPARE(s.r.drawRecord(1).imageRect, slot1);

    // A move back to the start undoes the drag; the release changes nothing.
    sendMouse(s.host, QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(s.r.offset(), offset);
    QCOMPARE(s.r.crossPos(), crossPos);
    sendMouse(s.host, QEvent::MouseButtonRelease, from, Qt::LeftButton);
    sendMouse(s.host, QEvent::MouseMove, from + drag, Qt::NoButton);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(s.r.offset(), offset);
}

void TestOffRender::cursors()
{
    Scene s({ "2,0, 0,0, 1" });
    s.r.setOffset(100, 0);
    s.show(0, 0, 0, 0);
    const QPoint back(600, 20);
    const QPoint slot0 = s.r.drawRecord(0).imageRect.topLeft() + QPoint(2, 2);
    const QPoint slot1 = s.r.drawRecord(1).imageRect.topLeft() + QPoint(2, 2);
    QCOMPARE(s.r.hitTest(back), int(QOffNothing));
    QCOMPARE(s.r.hitTest(slot1), int(QOffImage1));

    sendMouse(s.host, QEvent::MouseMove, back, Qt::NoButton);
    QCOMPARE(s.host->cursor().shape(), Qt::OpenHandCursor);
    sendMouse(s.host, QEvent::MouseMove, slot0, Qt::NoButton);
    QCOMPARE(s.host->cursor().shape(), Qt::SizeAllCursor);
    sendMouse(s.host, QEvent::MouseMove, s.r.drawRecord(1).crossRect.center(), Qt::NoButton);
    QCOMPARE(s.host->cursor().shape(), Qt::SizeAllCursor);

    // A pan keeps the closed hand over the slots, and moves the picture by
    // zoom x the pointer's distance without reporting an offset.
    QSignalSpy spy(&s.r, &QSprOffRender::offsetChanged);
    s.r.setZoom(3);
    s.r.updatePos();
    const QRect before = s.r.drawRecord(0).imageRect;
    const QPoint bg = s.r.backgroundPos();
    sendMouse(s.host, QEvent::MouseButtonPress, back, Qt::LeftButton);
    sendMouse(s.host, QEvent::MouseMove, back + QPoint(5, -2), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(s.host->cursor().shape(), Qt::ClosedHandCursor);
    sendMouse(s.host, QEvent::MouseMove, slot1, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(s.host->cursor().shape(), Qt::ClosedHandCursor);
    sendMouse(s.host, QEvent::MouseMove, back + QPoint(5, -2), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(s.r.drawRecord(0).imageRect, before.translated(10, -4));
    QCOMPARE(s.r.backgroundPos(), bg + QPoint(5, -2));
    QCOMPARE(s.r.crossPos(), QPoint(255, 248));
    sendMouse(s.host, QEvent::MouseButtonRelease, back + QPoint(5, -2), Qt::LeftButton);
    QCOMPARE(s.host->cursor().shape(), Qt::OpenHandCursor);
    QCOMPARE(spy.count(), 0);
}

void TestOffRender::drawing_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QRgb>("inside");

    const int r = qRed(backColour), g = qGreen(backColour), b = qBlue(backColour);
    const int sr = qRed(spriteColour), sg = qGreen(spriteColour), sb = qBlue(spriteColour);
    QTest::newRow("plain") << "0,0, 0,0, 1" << spriteColour;
    // The background minus the sprite, clamped at 0: (150, 0, 0).
    QTest::newRow("subtraction") << "0,0, 0,0, 1, , S" << qRgb(150, 0, 0);
    QTest::newRow("addition") << "0,0, 0,0, 1, , A"
                              << qRgb(qMin(255, r + sr), qMin(255, g + sg), qMin(255, b + sb));
    // No multiply pass at destination 256.
    QTest::newRow("addition at half source")
        << "0,0, 0,0, 1, , AS128D256" << qRgb(r + sr / 2, g + sg / 2, b + sb / 2);
    // Multiplied by 128/255 first, then the sprite added.
    QTest::newRow("addition with destination 128")
        << "0,0, 0,0, 1, , AS256D128"
        << qRgb(r * 128 / 255 + sr, g * 128 / 255 + sg, b * 128 / 255 + sb);
    QTest::newRow("destination 0 blacks out") << "0,0, 0,0, 1, , AS0D0" << qRgb(0, 0, 0);
}

// A blended frame over the background; the corner pixel of index 0 stays
// transparent in every mode.
void TestOffRender::drawing()
{
    QFETCH(QString, frame);
    QFETCH(QRgb, inside);

    Scene s({ frame });
    s.r.setCrossPos(100, 100);
    s.r.setOffset(200, 0);
    s.show(0, 0, 0, 0);
    // Sprite (0,0) covers (95, 80)-(104, 99); its cross-hair sits at its foot.
    QCOMPARE(s.r.drawRecord(0).imageRect, QRect(95, 80, 10, 20));
    const QImage shot = s.shot();
    const QRgb probe = shot.pixel(100, 85);
    QVERIFY2(near(probe, inside),
        qPrintable(QStringLiteral("got %1, want %2").arg(rgbText(probe), rgbText(inside))));
    QCOMPARE(shot.pixel(300, 85), probe);
    QCOMPARE(shot.pixel(104, 81), backColour);
    QCOMPARE(shot.pixel(94, 85), backColour);
    QCOMPARE(shot.pixel(105, 85), backColour);
}

void TestOffRender::crossHairs()
{
    QSprOffRender r;
    const QImage air(QStringLiteral(":/imgs/Imgs/air.png"));
    const QImage extra(QStringLiteral(":/imgs/Imgs/extra.png"));
    const QImage cruz2(QStringLiteral(":/imgs/Imgs/cruz2.png"));
    const QImage cruz3(QStringLiteral(":/imgs/Imgs/cruz3.png"));

    r.setCrossHair(1, QString(), QString());
    QCOMPARE(r.drawRecord(0).cross, cruz2);
    QCOMPARE(r.drawRecord(1).cross, cruz3);
    // Unknown types change nothing.
    r.setCrossHair(3, QString(), QString());
    QCOMPARE(r.drawRecord(0).cross, cruz2);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString own = dir.filePath(QStringLiteral("own.png"));
    QImage mine(7, 5, QImage::Format_ARGB32);
    mine.fill(Qt::magenta);
    QVERIFY(mine.save(own));
    r.setCrossHair(2, own, dir.filePath(QStringLiteral("missing.png")));
    QCOMPARE(r.drawRecord(0).cross.size(), QSize(7, 5));
    QCOMPARE(r.drawRecord(1).cross, extra);
    r.setCrossHair(2, QString(), own);
    QCOMPARE(r.drawRecord(0).cross, air);
    QCOMPARE(r.drawRecord(1).cross.size(), QSize(7, 5));
    r.setCrossHair(0, own, own);
    QCOMPARE(r.drawRecord(0).cross, air);
    QCOMPARE(r.drawRecord(1).cross, extra);
}

// The guide sits with its bottom-right corner at the view's after a resize,
// and scales about the view's origin.
void TestOffRender::background()
{
    Scene s;
    const QImage guide(QStringLiteral(":/imgs/Imgs/480p.png"));
    QVERIFY(!guide.isNull());
    s.r.setBackground(Qt::black, Qt::white, 0, QString());
    QCOMPARE(s.r.backgroundImage(), guide);
    s.host->resize(700, 520);
    s.r.updatePos();
    QCOMPARE(s.r.backgroundPos(), QPoint(700 - guide.width(), 520 - guide.height()));
    QCOMPARE(s.r.backgroundRect().bottomRight(), QPoint(699, 519));
    s.r.setZoom(3);
    s.r.updatePos();
    QCOMPARE(s.r.backgroundRect(),
        QRect((700 - guide.width()) * 2, (520 - guide.height()) * 2, guide.width() * 2,
            guide.height() * 2));

    // The gradient spans the new height: dark at the top, light at the foot.
    s.r.setBackground(Qt::black, Qt::white, 5, QStringLiteral("/nonexistent"));
    QVERIFY(s.r.backgroundImage().isNull());
    const QImage shot = s.shot();
    QVERIFY(qGray(shot.pixel(5, 2)) < 10);
    QVERIFY(qGray(shot.pixel(5, 517)) > 245);
    QVERIFY(qAbs(qGray(shot.pixel(5, 260)) - 128) < 6);

    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("back.png"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    QVERIFY(picture.save(own));
    s.r.setBackground(Qt::black, Qt::black, 5, own);
    QCOMPARE(s.r.backgroundImage().size(), QSize(30, 20));
}

void TestOffRender::guideSurvivesShrinking_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("0.25") << 0;
    QTest::newRow("0.5") << 1;
    QTest::newRow("1") << 2;
}

// The guide is drawn of one-pixel outlines: shrunk below zoom 1 its edges
// still show, and away from them the view stays clear.
void TestOffRender::guideSurvivesShrinking()
{
    QFETCH(int, zoom);
    Scene s;
    const QImage guide(QStringLiteral(":/imgs/Imgs/480p.png"));
    s.r.setBackground(QColor(backColour), QColor(backColour), 0, QString());
    s.top.resize(900, 520);
    s.host->resize(860, 490);
    s.r.setZoom(uchar(zoom));
    s.r.setAnim(0, 99);
    s.r.setAnim(1, 99);
    s.r.updatePos();
    const QRect r = s.r.backgroundRect();
    QCOMPARE(r.size(), guide.size() * s.r.zoomFactor());
    QVERIFY2(QRect(0, 0, 860, 490).contains(r), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    const QImage img = s.shot();
    const QRgb back = QRgb(backColour | 0xff000000u);
    auto shows = [&](QPoint p) { return img.pixel(p) != back; };
    const int midX = r.left() + r.width() / 3;
    const int midY = r.top() + r.height() / 3;
    QVERIFY2(shows(QPoint(midX, r.top())), "top edge");
    QVERIFY2(shows(QPoint(midX, r.bottom())), "bottom edge");
    QVERIFY2(shows(QPoint(r.left(), midY)), "left edge");
    QVERIFY2(shows(QPoint(r.right(), midY)), "right edge");
}

void TestOffRender::badSlotsAndNoHost()
{
    Scene s({ "0,0, 0,0, 1" });
    QSprOffRender r;
    r.setSprites(2, &s.sprites);
    r.setAnimations(7, &s.air->model);
    r.setAnim(2, 0);
    r.setFrame(2, 0);
    r.setLocalCoordScale(9, QPoint(320, 240), 2, 2, false);
    QCOMPARE(r.getAnim(2), nullptr);
    QCOMPARE(r.getFrame(2), nullptr);
    QCOMPARE(r.getSprite(2), nullptr);
    // Without a list or an archive a slot shows nothing.
    r.setAnim(0, 0);
    r.setFrame(0, 0);
    QCOMPARE(r.getAnim(0), nullptr);
    r.setAnimations(0, &s.air->model);
    r.setAnim(0, 0);
    r.setFrame(0, 0);
    QVERIFY(r.getFrame(0));
    QCOMPARE(r.getSprite(0), nullptr);
    // Nothing to repaint without a host.
    r.addZoom();
    r.subZoom();
    r.updatePos();
    r.setBackground(Qt::red, Qt::blue, 0, QString());
    QImage target(50, 50, QImage::Format_ARGB32_Premultiplied);
    QPaintEvent event(QRect(0, 0, 50, 50));
    QPainter p(&target);
    r.render(&p, &event);
}

// Offsets of a file at the ends of the int range, times the local scale and
// the zoom, and an offset between the slots beyond it: the axes keep the
// nearest int, the rectangles are clamped to the view's range, and the
// slots are drawn off the view without overflow.
void TestOffRender::valuesAtTheIntLimits_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("axis");
    QTest::addColumn<QRect>("slot0");
    const int L = viewLimit;
    // Sprite (0,0): 10 x 20, axis (5, 20); local scale 2; cross (250, 250).
    QTest::newRow("max, min; zoom 1") << "0,0, 2147483647,-2147483648, 1" << 2
                                      << QPoint(INT_MIN, INT_MAX) << QRect(L, -L, 20, 40);
    QTest::newRow("min, max; H; zoom 8") << "0,0, -2147483648,2147483647, 1, H" << 9
                                         << QPoint(INT_MAX, INT_MIN) << QRect(-L, L, 160, 320);
}

void TestOffRender::valuesAtTheIntLimits()
{
    QFETCH(QString, frame);
    QFETCH(int, zoom);
    QFETCH(QPoint, axis);
    QFETCH(QRect, slot0);
    Scene s({ frame });
    s.r.setResolution(640, 480);
    s.r.setLocalCoordScale(0, QPoint(320, 240), 1, 1, false);
    s.r.setLocalCoordScale(1, QPoint(320, 240), 1, 1, false);
    s.r.setOffset(3e9f, -3e9f);
    s.show(0, 0, 0, 0);
    s.r.setZoom(uchar(zoom));
    s.r.updatePos();
    QCOMPARE(s.r.drawRecord(0).axis, axis);
    QCOMPARE(s.r.drawRecord(0).imageRect, slot0);
    const QRect view(0, 0, 640, 480);
    QVERIFY(!view.intersects(s.r.drawRecord(1).crossRect));
    QVERIFY(!view.intersects(s.r.drawRecord(1).imageRect));
    const QImage img = s.shot();
    QCOMPARE(rgbText(img.pixel(600, 20)), rgbText(backColour));
}

QTEST_MAIN(TestOffRender)
#include "tst_offrender.moc"
