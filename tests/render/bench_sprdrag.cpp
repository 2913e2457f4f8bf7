#include "benchsupport.h"
#include "sprrenderfixture.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <limits>

using benchsupport::bestOfFive;

namespace {

void mouse(QSprRender& r, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(p), QPointF(p), type == QEvent::MouseMove ? Qt::NoButton : button,
        held, modifiers);
    if (type == QEvent::MouseButtonPress)
        r.mousePressed(&e);
    else if (type == QEvent::MouseMove)
        r.mouseMoved(&e);
    else
        r.mouseReleased(&e);
}

constexpr int boxCount = 40;

// One frame of a 300 x 300 sprite with 40 Clsn1 boxes of 20 x 20 in a grid
// of 8 x 5, 30 pixels apart; boxes at zoom 1 in a 1280 x 720 view.
QString dragAir()
{
    QString text = QStringLiteral("[Begin Action 0]\nClsn1: %1\n").arg(boxCount);
    for (int i = 0; i < boxCount; ++i) {
        const int x = -120 + (i % 8) * 30;
        const int y = -400 + (i / 8) * 30;
        text += QStringLiteral(" Clsn1[%1] = %2,%3,%4,%5\n")
                    .arg(i)
                    .arg(x)
                    .arg(y)
                    .arg(x + 19)
                    .arg(y + 19);
    }
    text += QStringLiteral("7,0, 0,0, 1\n");
    return text;
}

struct DragView : benchsupport::BigScene {
    DragView()
        : BigScene(dragAir())
    {
        r.setBackground(QColor(40, 60, 90), QColor(10, 10, 20), 0, 0, 0);
        r.setVisibility(true, true, true, true, true);
        r.setCrossPos(640, 500);
        r.setZoomTable(1);
        r.setZoom(2);
        r.setRenderMode(QRenderAnimation);
        r.setIndex(0);
        r.setFrame(0);
    }
};

} // namespace

// Frame times of drags in the sprite view: every mouse move repaints at once,
// so one step must fit the paint budget (8 ms); the model is written once, at
// the release.
class BenchSprDrag : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initCodecs();
        sprrenderfixture::registerKinds();
    }
    void cleanupTestCase() { sprrenderfixture::releaseKinds(); }

    void spriteDrag();
    void boxDrag();
};

// Dragging the 300 x 300 frame: one move plus its repaint per step.
void BenchSprDrag::spriteDrag()
{
    DragView v;
    v.r.setVisibility(false, false, false, false, true);
    QSignalSpy updates(&v.air.model, &QAnimations::updated);
    QPoint at(640, 400); // inside the sprite, outside every box
    mouse(v.r, QEvent::MouseButtonPress, at);
    QCOMPARE(int(v.r.activeElement()), int(QElementSprite));
    const double ms = bestOfFive(20, [&] {
        ++at.rx();
        mouse(v.r, QEvent::MouseMove, at);
        v.paint();
    });
    QElapsedTimer timer;
    timer.start();
    mouse(v.r, QEvent::MouseButtonRelease, at);
    const double releaseMs = double(timer.nsecsElapsed()) / 1e6;
    QCOMPARE(updates.count(), 1);
    QCOMPARE(v.air.frame(0, 0)->offsetX(), at.x() - 640);
    qInfo("sprite drag step: %.2f ms; release: %.2f ms", ms, releaseMs);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

// 40 selected boxes dragged together: the steps move screen rectangles only,
// the release rewrites the AIR text once.
void BenchSprDrag::boxDrag()
{
    DragView v;
    if (v.r.clsnCount() != boxCount)
        QSKIP("the box table is built by the box-editing code");
    QSignalSpy updates(&v.air.model, &QAnimations::updated);
    for (int i = 0; i < boxCount; ++i) {
        const QPoint centre(640 - 120 + (i % 8) * 30 + 10, 500 - 400 + (i / 8) * 30 + 10);
        mouse(v.r, QEvent::MouseMove, centre);
        mouse(v.r, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::ShiftModifier);
        mouse(v.r, QEvent::MouseButtonRelease, centre);
    }
    int selected = 0;
    for (int i = 0; i < v.r.clsnCount(); ++i)
        selected += v.r.clsnAt(i).selected ? 1 : 0;
    QCOMPARE(selected, boxCount);
    QCOMPARE(updates.count(), 0);

    QPoint at(640 - 120 + 10, 500 - 400 + 10);
    mouse(v.r, QEvent::MouseMove, at);
    mouse(v.r, QEvent::MouseButtonPress, at);
    QCOMPARE(int(v.r.activeElement()), int(QElementBox));
    int steps = 0;
    const double ms = bestOfFive(20, [&] {
        at.rx() += (steps++ % 2) ? 1 : 2; // never back to the start
        mouse(v.r, QEvent::MouseMove, at);
        v.paint();
    });
    QElapsedTimer timer;
    timer.start();
    mouse(v.r, QEvent::MouseButtonRelease, at);
    const double releaseMs = double(timer.nsecsElapsed()) / 1e6;
    QCOMPARE(updates.count(), 1);
    const int moved = at.x() - (640 - 120 + 10);
    QCollisionBoxes* boxes = v.air.frame(0, 0)->collisionBoxes(QClsn1);
    QCOMPARE(boxes->at(0)->rect().left(), -120 + moved);
    QCOMPARE(boxes->at(boxCount - 1)->rect().left(), -120 + 7 * 30 + moved);
    qInfo("40-box drag step: %.2f ms; release (one text write): %.2f ms", ms, releaseMs);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchSprDrag)
#include "bench_sprdrag.moc"
