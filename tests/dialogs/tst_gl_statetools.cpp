// With "use_opengl" on, the offset viewer, the throw creator and the sprite
// sheet importer host their renderers on an OpenGL surface that paints what the plain host
// paints.

#include "dialogrecorder.h"
#include "dialogs/offsetdlg.h"
#include "dialogs/sprsheet.h"
#include "dialogs/thrwdlg.h"
#include "foundation/configman.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "waits.h"

#include <QOpenGLContext>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// An OpenGL host is read from its framebuffer, another widget through grab(). Both end up as
// Format_RGB32, so the comparison sees the same pixel layout for either kind.
QImage grabHost(QWidget* host)
{
    if (auto* gl = qobject_cast<QOpenGLWidget*>(host))
        return gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    return host->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The share of pixels that differ by more than a rounding step.
double differing(const QImage& a, const QImage& b)
{
    // Images of different size count as wholly different, which also keeps pixel() inside both
    // images in the loop below.
    if (a.size() != b.size())
        return 1;
    int bad = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2
                || qAbs(qBlue(p) - qBlue(q)) > 2)
                ++bad;
        }
    // For a 300x200 view the limit of 0.01 used by the tests means fewer than 600 of 60000 pixels
    // may differ. Two empty images give 0/0, which is not a number, so the "less than" check fails
    // for them as well.
    return double(bad) / double(a.width() * a.height());
}

} // namespace

class TestGlStateTools : public QObject
{
    Q_OBJECT

private:
    // Set once by initTestCase from whether a context can be created; the tests skip when it is
    // false.
    bool haveGL = false;
    QConfigManager config;

    // Has to run before the dialog is built, since the kind of host is checked right after
    // construction. The global points at a member of this class until cleanup() clears it after
    // the test.
    void useOpenGL(bool on)
    {
        config.settings.insert(QStringLiteral("use_opengl"), on);
        configMan = &config;
    }
    template<typename Dialog, typename Settle>
    void compareHosts(QImage (&shots)[2], Settle settle);

private slots:
    void initTestCase()
    {
        QSprites::init();
        QOpenGLContext context;
        haveGL = context.create();
    }
    void cleanup() { configMan = nullptr; }

    void offsetViewer();
    void throwCreator();
    void sheetImporter();
};

// The dialog's preview drawn on a plain host and on an OpenGL one; `settle`
// runs on each shown dialog before the grab.
template<typename Dialog, typename Settle>
void TestGlStateTools::compareHosts(QImage (&shots)[2], Settle settle)
{
    QProject project;
    // shots[0] is the plain host and shots[1] the OpenGL one.
    for (int gl = 0; gl < 2; ++gl) {
        useOpenGL(gl == 1);
        Dialog d(nullptr, &project);
        QCOMPARE(qobject_cast<QOpenGLWidget*>(d.view()) != nullptr, gl == 1);
        QCOMPARE(d.renderer().hostWidget(), d.view());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d, tq::hangMs));
        settle(d);
        shots[gl] = grabHost(d.view());
    }
}

void TestGlStateTools::offsetViewer()
{
    if (!haveGL)
        QSKIP("no OpenGL context available");
    QImage shots[2];
    compareHosts<OffsetDlg>(shots, [](OffsetDlg& d) {
        // Both hosts get the same fixed size, without which differing() would report 1; the wait
        // lets the resized view paint before the grab.
        d.view()->setFixedSize(300, 200);
        QTest::qWait(50);
    });
    // A failed QVERIFY or QCOMPARE in compareHosts returns from that function alone, so the caller
    // must stop here itself before using the shots.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shots[1].size(), QSize(300, 200));
    QVERIFY(differing(shots[0], shots[1]) < 0.01);
}

void TestGlStateTools::throwCreator()
{
    if (!haveGL)
        QSKIP("no OpenGL context available");
    QImage shots[2];
    compareHosts<ThrwDlg>(shots, [](ThrwDlg&) {});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!shots[1].isNull());
    QVERIFY(differing(shots[0], shots[1]) < 0.01);
}

void TestGlStateTools::sheetImporter()
{
    if (!haveGL)
        QSKIP("no OpenGL context available");
    QTemporaryDir dir;
    QImage sheet(30, 20, QImage::Format_Indexed8);
    sheet.setColorTable({ qRgb(0, 0, 0), qRgb(250, 40, 40) });
    sheet.fill(0);
    // Paints one block of colour 1, 8 wide and 6 high, on a background of colour 0. That single
    // block is why one rectangle is expected after the click on autoDet.
    for (int y = 3; y < 9; ++y)
        for (int x = 4; x < 12; ++x)
            sheet.setPixel(x, y, 1);
    QVERIFY(sheet.save(dir.filePath("s.png")));

    QImage shots[2];
    // This dialog takes no project and has to load its sheet before it is shown, so the loop is
    // written out instead of using compareHosts.
    for (int gl = 0; gl < 2; ++gl) {
        useOpenGL(gl == 1);
        SprSheetDlg d(nullptr);
        QCOMPARE(qobject_cast<QOpenGLWidget*>(d.view()) != nullptr, gl == 1);
        DialogRecorder files;
        // The answer is queued before the click, because the click on "open" asks for the file at
        // once.
        files.answerFile(dir.filePath("s.png"));
        d.findChild<QPushButton*>("open")->click();
        d.findChild<QPushButton*>("autoDet")->click();
        d.findChild<QPushButton*>("zplus")->click();
        QCOMPARE(d.renderer().rects.size(), 1);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d, tq::hangMs));
        d.view()->setFixedSize(200, 120);
        QTest::qWait(50);
        shots[gl] = grabHost(d.view());
    }
    QCOMPARE(shots[1].size(), QSize(200, 120));
    QVERIFY(differing(shots[0], shots[1]) < 0.01);
}

QTEST_MAIN(TestGlStateTools)
#include "tst_gl_statetools.moc"
