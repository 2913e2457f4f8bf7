#include "sprrenderfixture.h"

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
    QTest::newRow("plain host") << false << int(FramePlain) << true;
    QTest::newRow("opengl host") << true << int(FramePlain) << true;
    QTest::newRow("opengl host, flipped") << true << int(FrameFlipV) << false;
}

void TestGlSprRender::hostsShowTheFrame()
{
    QFETCH(bool, openGL);
    QFETCH(int, frame);
    QFETCH(bool, showTransparent);
    if (openGL && !haveGL)
        QSKIP("no OpenGL context available");

    View v(openGL);
    v.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(v.host.get()));
    v.r.sizeChanged();
    v.showFrame(0, uint(frame));
    v.r.setViewTransColor(showTransparent);
    const QImage expected = v.paint().convertToFormat(QImage::Format_RGB32);
    QImage shown;
    if (auto* gl = qobject_cast<QOpenGLWidget*>(v.host.get()))
        shown = gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    else
        shown = v.host->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), expected.size());
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x)
            QVERIFY2(near(shown.pixel(x, y), expected.pixel(x, y)),
                qPrintable(QStringLiteral("%1,%2: %3 vs %4")
                               .arg(x)
                               .arg(y)
                               .arg(rgbText(shown.pixel(x, y)), rgbText(expected.pixel(x, y)))));
    // The sprite is really there: image pixel (1, 1) is colour 1 either way up.
    const QPoint inside = v.r.layerRect(QLayerSprite).topLeft() + QPoint(1, 1);
    QVERIFY(near(shown.pixel(inside), colour1));
}

QTEST_MAIN(TestGlSprRender)
#include "tst_gl_sprrender.moc"
