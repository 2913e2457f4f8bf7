/*
 * Compares what a sprite-view host displays with the picture v.paint() makes of the same view.
 * Each row chooses the host type, frame, transparency setting, decorations and zoom; the test
 * applies them, lays the view out with updatePos(), paints the expected image and then grabs the
 * host. OpenGL rows are skipped when initTestCase() could not create a context.
 */
#include "sprrenderfixture.h"
#include "waits.h"

#include <QOpenGLContext>
#include <QTest>

using namespace sprrenderfixture;

// The sprite view painted by its hosts: the OpenGL paint engine shows what
// the raster engine shows.
class TestGlSprRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        registerKinds();
        QOpenGLContext context;
        haveGL = context.create();
    }
    void cleanupTestCase() { releaseKinds(); }

    void hostsShowTheFrame_data();
    void hostsShowTheFrame();

private:
    bool haveGL = false;
};

void TestGlSprRender::hostsShowTheFrame_data()
{
    QTest::addColumn<bool>("openGL");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("showTransparent");
    // Rulers, guides, cross-hairs and a selected box with its handles: the
    // one-pixel lines that each paint engine places its own way.
    QTest::addColumn<bool>("decorations");
    QTest::addColumn<int>("zoom"); // index in table 1
    QTest::newRow("plain host") << false << int(FramePlain) << true << false << 2;
    QTest::newRow("opengl host") << true << int(FramePlain) << true << false << 2;
    QTest::newRow("opengl host, flipped") << true << int(FrameFlipV) << false << false << 2;
    QTest::newRow("plain host, decorated") << false << int(FramePlain) << false << true << 2;
    QTest::newRow("opengl host, decorated") << true << int(FramePlain) << false << true << 2;
    // The last column is the index, not the factor: 1 stands for 0.5 here and 4 for 3 in the next
    // row.
    QTest::newRow("opengl host, decorated, zoom 0.5")
        << true << int(FramePlain) << false << true << 1;
    QTest::newRow("opengl host, decorated, zoom 3") << true << int(FrameAdd) << true << true << 4;
}

// The whole frame each host shows is the frame painted on the raster engine.
void TestGlSprRender::hostsShowTheFrame()
{
    QFETCH(bool, openGL);
    QFETCH(int, frame);
    QFETCH(bool, showTransparent);
    QFETCH(bool, decorations);
    QFETCH(int, zoom);
    if (openGL && !haveGL)
        QSKIP("no OpenGL context available");

    View v(openGL);
    v.host->resize(160, 160);
    v.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(v.host.get(), tq::hangMs));
    v.r.sizeChanged();
    v.r.setCrossPos(90, 110);
    v.r.setZoom(uchar(zoom));
    v.showFrame(0, uint(frame));
    v.r.setViewTransColor(showTransparent);
    if (decorations) {
        v.r.setVisibility(true, true, true, true, true);
        v.r.setCrossVisibility(true, true);
        v.r.setExtraVisibility(true);
        v.r.extraAxis = QPoint(-20, -30);
        v.r.setGuideLines(true);
        v.r.updatePos();
        QVERIFY(selectCLSN(v.r, 0));
    }
    // Has to stay outside the block above: rows without decorations get their only explicit layout
    // here, after the frame and zoom are set.
    v.r.updatePos();
    // Nothing changes the view between this and the grab, so both pictures show the same state.
    const QImage expected = v.paint().convertToFormat(QImage::Format_RGB32);
    QImage shown;
    if (auto* gl = qobject_cast<QOpenGLWidget*>(v.host.get()))
        shown = gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    else
        shown = v.host->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Checked first because the loops run over the shown picture and read the expected one at the
    // same coordinates.
    QCOMPARE(shown.size(), expected.size());
    QStringList differences;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!near(shown.pixel(x, y), expected.pixel(x, y)))
                differences << QStringLiteral("%1,%2: %3 vs %4")
                                   .arg(x)
                                   .arg(y)
                                   .arg(rgbText(shown.pixel(x, y)), rgbText(expected.pixel(x, y)));
    // Every mismatch is counted, but the message lists at most eight of them to stay readable.
    QVERIFY2(differences.isEmpty(),
        qPrintable(QStringLiteral("%1 pixels differ, first: %2")
                       .arg(differences.size())
                       .arg(differences.mid(0, 8).join(QStringLiteral("; ")))));
    // The sprite is really there: image pixel (1, 1) is colour 1 either way up.
    if (!decorations) {
        // Two equally blank pictures would pass the comparison above; this pixel rules that out.
        // Decorated rows are left out, as lines or boxes could cover it.
        const QPoint inside = v.r.layerRect(QLayerSprite).topLeft() + QPoint(1, 1);
        QVERIFY(near(shown.pixel(inside), colour1));
    }
}

QTEST_MAIN(TestGlSprRender)
#include "tst_gl_sprrender.moc"
