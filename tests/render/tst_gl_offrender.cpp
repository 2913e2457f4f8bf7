/*
 * Shows the same two animation slots through a QRenderWidget and a QOGLRenderWidget in one window
 * and compares the grabbed pictures pixel by pixel. The data function supplies AIR frame lines;
 * each row builds sprites and an Air model from one, sets up two QSprOffRender views identically
 * and fails if a colour channel differs by more than 2. Rows are skipped when initTestCase() could
 * not create an OpenGL context.
 */
#include "foundation/txtutils.h"
#include "mugen/spr.h"
#include "render/offrender.h"
#include "tests/mugen/animfixture.h"
#include "waits.h"

#include <QOpenGLContext>
#include <QTest>

using namespace animfixture;

namespace {

// Converting both results to RGB32 leaves alpha out of the comparison.
QImage grabHost(QWidget* host)
{
    if (auto* gl = qobject_cast<QOpenGLWidget*>(host))
        return gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    return host->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A 24 x 30 sprite of three bands (dark, mid, light) with a transparent
// column at its right edge, on a palette that keeps entry 0 transparent.
void buildSprites(QSprites& sprites)
{
    QRGBA colours[256];
    colours[0] = QRGBA(0, 0, 0, 0);
    colours[1] = QRGBA(30, 200, 90);
    colours[2] = QRGBA(120, 40, 160);
    colours[3] = QRGBA(240, 240, 10);
    QSpritePalette* pal = sprites.addPalette(colours, 0, 1, 1);
    QImage img(24, 30, QImage::Format_Indexed8);
    // setPixel() on an Indexed8 image rejects an index outside the colour table, so the table has
    // to exist before the loop.
    img.setColorTable(QVector<QRgb>(256, 0));
    // Integer division makes the bands: y 0-9 gives index 1, 10-19 gives 2 and 20-29 gives 3,
    // while x 23 gets 0.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, x == img.width() - 1 ? 0 : 1 + y / 10);
    QSprite* sp = sprites.add();
    sp->setImage(img, Share, false, Ignore, QSubItem());
    sp->setProperties(QSubItem(0, 0), QPoint(12, 30), pal, 0);
}

} // namespace

// The offset view looks the same on the OpenGL paint engine as on the
// raster one, blend modes included.
class TestGlOffRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void openGLMatchesPlain_data();
    void openGLMatchesPlain();

private:
    bool haveGL = false;
};

void TestGlOffRender::initTestCase()
{
    initCodecs();
    registerKinds();
    // A throwaway context that only tells whether one can be created; QOpenGLWidget makes its own.
    QOpenGLContext context;
    haveGL = context.create();
}

void TestGlOffRender::cleanupTestCase()
{
    releaseKinds();
}

void TestGlOffRender::openGLMatchesPlain_data()
{
    QTest::addColumn<QString>("frame");
    QTest::newRow("plain") << "0,0, 0,0, 1";
    QTest::newRow("addition") << "0,0, 0,0, 1, , A";
    QTest::newRow("addition with destination") << "0,0, 0,0, 1, , AS128D64";
    QTest::newRow("subtraction") << "0,0, 0,0, 1, , S";
    QTest::newRow("scaled and turned") << "0,0, 3,-2, 1, H, , 1.5, 0.5, 30";
}

void TestGlOffRender::openGLMatchesPlain()
{
    QFETCH(QString, frame);
    if (!haveGL)
        QSKIP("no OpenGL context available");

    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    buildSprites(sprites);
    Air air(QStringLiteral("[Begin Action 0]\n") + frame + QStringLiteral("\n"));

    // The views come after the sprites and the model they point to, and before the window, so the
    // child hosts are destroyed while their renderers still exist.
    QSprOffRender plainView, glView;
    QWidget top;
    auto* plain = new QRenderWidget(&plainView, &top);
    auto* gl = new QOGLRenderWidget(&glView, &top);
    top.resize(420, 160);
    plain->setGeometry(0, 0, 200, 150);
    gl->setGeometry(210, 0, 200, 150);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top, tq::hangMs));

    for (QSprOffRender* view : { &plainView, &glView }) {
        view->setResolution(320, 240);
        view->setCrossPos(50, 70);
        view->setBackground(QColor(20, 90, 200), QColor(250, 180, 40), 0, QString());
        for (uchar slot = 0; slot < 2; ++slot) {
            view->setSprites(slot, &sprites);
            view->setAnimations(slot, &air.model);
            view->setLocalCoordScale(slot, QPoint(320, 240), 1, 1, false);
        }
        view->setOffset(30, 12);
        for (uchar slot = 0; slot < 2; ++slot) {
            view->setAnim(slot, 0);
            view->setFrame(slot, 0);
        }
        // The flip applies to slot 1 relative to its frame's own flip and does nothing without a
        // frame, so it follows setFrame().
        view->setFlip(true, false);
        // A step index, not a factor: 3 shows the picture at 2x.
        view->setZoom(3);
        view->updatePos();
    }
    plain->update();
    gl->update();
    // update() only schedules a paint; the event loop has to run for it to happen.
    QTest::qWait(50);

    const QImage a = grabHost(plain);
    const QImage b = grabHost(gl);
    QCOMPARE(b.size(), a.size());
    int differing = 0;
    QString first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2
                || qAbs(qBlue(p) - qBlue(q)) > 2) {
                // Counting continues after the first mismatch so that the failure message tells
                // how widespread the difference is.
                if (differing++ == 0)
                    first = QStringLiteral("pixel (%1, %2): plain %3, OpenGL %4")
                                .arg(x)
                                .arg(y)
                                .arg(p, 8, 16)
                                .arg(q, 8, 16);
            }
        }
    }
    QVERIFY2(differing == 0,
        qPrintable(QStringLiteral("%1 pixels differ; %2").arg(differing).arg(first)));
}

QTEST_MAIN(TestGlOffRender)
#include "tst_gl_offrender.moc"
