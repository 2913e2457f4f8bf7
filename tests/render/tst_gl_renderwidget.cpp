/*
 * Checks that QRenderWidget and QOGLRenderWidget serve a QRenderer alike: input, resizes and
 * paints reach it, keys it does not accept go on to the parent widget, and a new host initializes
 * it. The data-driven tests take a host kind from hostKinds(), build the host with makeHost() and
 * read the calls back from a LogRenderer. Events are sent synchronously, so the log can be checked
 * straight after sending. The last test instead compares a sprite sheet drawn by both hosts pixel
 * by pixel.
 */
#include "render/renderwidget.h"
#include "render/sheet_render.h"
#include "waits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// Logs every call the host makes.
class LogRenderer : public QRenderer
{
public:
    QStringList log;
    // Decides whether keyPressed() accepts its event, and with that whether the parent widget gets
    // to see the key.
    bool acceptKeys = false;
    int initialized = 0;

    void keyPressed(QKeyEvent* e) override
    {
        log << "keyPress";
        if (acceptKeys)
            e->accept();
    }
    void keyReleased(QKeyEvent*) override { log << "keyRelease"; }
    void mousePressed(QMouseEvent* e) override
    {
        // Logs the buttons held, not the one that caused the event. Qt::LeftButton is 1, so a left
        // press reads "press 1" and a move with nothing held "move 0".
        log << QStringLiteral("press %1").arg(int(e->buttons()));
    }
    void mouseReleased(QMouseEvent*) override { log << "release"; }
    void mouseMoved(QMouseEvent* e) override
    {
        log << QStringLiteral("move %1").arg(int(e->buttons()));
    }
    void mouseWheel(QWheelEvent* e) override
    {
        log << QStringLiteral("wheel %1").arg(e->angleDelta().y());
    }
    void sizeChanged() override
    {
        // The size is read from the host during the call, so a notification sent before the
        // geometry changed would log the old size.
        log << QStringLiteral("size %1x%2").arg(hostWidget()->width()).arg(hostWidget()->height());
        laidOut = hostWidget()->size();
    }
    // Paints what sizeChanged() laid out, as real renderers do.
    void render(QPainter* p, QPaintEvent*) override
    {
        p->fillRect(QRect(QPoint(0, 0), laidOut), Qt::darkCyan);
        lastPaint = laidOut;
        ++paints;
    }

    // Invalid (-1 x -1) until the first sizeChanged(). render() uses it in place of the host's
    // current size, so a paint that precedes the layout shows up as a wrong lastPaint.
    QSize laidOut;
    // The layout the latest render() used; a test can wait on it to know that a repaint followed a
    // resize.
    QSize lastPaint;
    int paints = 0;
    void initialize() override { ++initialized; }
};

// Parent for a host under test: collects the text of the key presses that Qt passes up because the
// host left them unaccepted.
class KeyParent : public QWidget
{
public:
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys << e->text(); }
};

enum HostKind { Plain, OpenGL };

// The parent owns the host; with a null parent the caller does, as in eachHostInitializes().
QWidget* makeHost(int kind, QRenderer* r, QWidget* parent)
{
    if (kind == OpenGL)
        return new QOGLRenderWidget(r, parent);
    return new QRenderWidget(r, parent);
}

QImage grabHost(QWidget* host)
{
    if (auto* gl = qobject_cast<QOpenGLWidget*>(host))
        return gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    return host->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// sendEvent() returns after delivery. As in real Qt events, buttons is the state after the event:
// a left release passes Qt::NoButton there while button is still Qt::LeftButton.
void sendMouse(
    QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(
        type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

class TestGlRenderWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void forwardsInput_data();
    void forwardsInput();
    void unacceptedKeysReachParent_data();
    void unacceptedKeysReachParent();
    void paintsThroughRenderer_data();
    void paintsThroughRenderer();
    void eachHostInitializes();
    void openGLMatchesPlain();

private:
    void hostKinds();
    bool haveGL = false;
};

void TestGlRenderWidget::initTestCase()
{
    QOpenGLContext context;
    haveGL = context.create();
}

// Shared by the _data() slots so that their tests run once per host. The kind travels as an int
// because HostKind is not declared as a meta type.
void TestGlRenderWidget::hostKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("plain") << int(Plain);
    QTest::newRow("opengl") << int(OpenGL);
}

// Has to be a macro: QSKIP returns from the function it is expanded in, so inside a helper it
// would leave the test itself running. The do/while makes it a single statement.
#define REQUIRE_HOST_KIND(kind)                                                                    \
    do {                                                                                           \
        if ((kind) == OpenGL && !haveGL)                                                           \
            QSKIP("no OpenGL context available");                                                  \
    } while (false)

void TestGlRenderWidget::forwardsInput_data()
{
    hostKinds();
}

void TestGlRenderWidget::forwardsInput()
{
    QFETCH(int, kind);
    REQUIRE_HOST_KIND(kind);

    // Declared before the window so that it outlives the host, which the window deletes.
    LogRenderer r;
    QWidget top;
    QWidget* host = makeHost(kind, &r, &top);
    top.resize(300, 200);
    host->resize(100, 80);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top, tq::hangMs));
    // Without tracking Qt drops moves made with no button held, such as the "move 0" below.
    QVERIFY(host->hasMouseTracking());
    QVERIFY(!host->autoFillBackground());
    QCOMPARE(host->focusPolicy(), Qt::NoFocus);

    // Showing and resizing may already have logged calls, which would spoil the exact comparison.
    r.log.clear();
    sendMouse(host, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    QCOMPARE(r.log, QStringList { "move 0" });

    // A double click arrives as a second press.
    r.log.clear();
    const QPoint p(10, 10);
    sendMouse(host, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    sendMouse(host, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    sendMouse(host, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    sendMouse(host, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(r.log, (QStringList { "press 1", "release", "press 1", "release" }));

    r.log.clear();
    // The angle delta counts eighths of a degree, usually 120 per notch, so -240 is two notches
    // towards the user.
    QWheelEvent wheel(QPointF(5, 5), QPointF(host->mapToGlobal(QPoint(5, 5))), QPoint(),
        QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(host, &wheel);
    QCOMPARE(r.log, QStringList { "wheel -240" });

    // The new size is in effect when the renderer hears of it.
    r.log.clear();
    host->resize(60, 50);
    QCOMPARE(r.log, QStringList { "size 60x50" });
    // And the frame shown afterwards is drawn from the new layout.
    TQ_TRY_COMPARE(r.lastPaint, QSize(60, 50));
}

void TestGlRenderWidget::unacceptedKeysReachParent_data()
{
    hostKinds();
}

void TestGlRenderWidget::unacceptedKeysReachParent()
{
    QFETCH(int, kind);
    REQUIRE_HOST_KIND(kind);

    LogRenderer r;
    KeyParent top;
    QWidget* host = makeHost(kind, &r, &top);
    top.resize(100, 100);
    top.show();
    r.log.clear();

    // QApplication offers a key event to the parent widget when the receiver leaves it unaccepted,
    // so the host has to pass the renderer's decision on unchanged.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(host, &a);
    QCOMPARE(top.keys, QStringList { "a" });

    r.acceptKeys = true;
    QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(host, &b);
    // The accepted "b" stopped at the host: the parent still has only "a", while the renderer
    // logged both presses.
    QCOMPARE(top.keys, QStringList { "a" });
    QCOMPARE(r.log, (QStringList { "keyPress", "keyPress" }));

    QKeyEvent c(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(host, &c);
    QCOMPARE(r.log.last(), QStringLiteral("keyRelease"));
}

void TestGlRenderWidget::paintsThroughRenderer_data()
{
    hostKinds();
}

void TestGlRenderWidget::paintsThroughRenderer()
{
    QFETCH(int, kind);
    REQUIRE_HOST_KIND(kind);

    LogRenderer r;
    QWidget top;
    QWidget* host = makeHost(kind, &r, &top);
    top.resize(100, 100);
    host->resize(40, 30);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top, tq::hangMs));
    const QImage shot = grabHost(host);
    QCOMPARE(shot.size(), QSize(40, 30));
    QCOMPARE(shot.pixel(0, 0), QColor(Qt::darkCyan).rgb());
    // The corner opposite (0, 0) in a 40 x 30 picture, so the fill must have used the full size.
    QCOMPARE(shot.pixel(39, 29), QColor(Qt::darkCyan).rgb());
}

void TestGlRenderWidget::eachHostInitializes()
{
    LogRenderer r;
    QCOMPARE(r.initialized, 0);
    QVERIFY(!r.hostWidget());

    // The owner replaces the host around the same renderer.
    auto first = std::make_unique<QRenderWidget>(&r);
    // Initialization happens during construction; the host has not been shown and no event loop
    // has run.
    QCOMPARE(r.initialized, 1);
    QCOMPARE(r.hostWidget(), first.get());
    // The old host goes before the new one is built, so the renderer is not attached to two at
    // once.
    first.reset();

    // Falls back to a second plain host instead of skipping, since the replacement rule can be
    // tested without OpenGL.
    std::unique_ptr<QWidget> second(makeHost(haveGL ? OpenGL : Plain, &r, nullptr));
    QCOMPARE(r.initialized, 2);
    QCOMPARE(r.hostWidget(), second.get());
}

// The same renderer state looks the same on both paint engines.
void TestGlRenderWidget::openGLMatchesPlain()
{
    if (!haveGL)
        QSKIP("no OpenGL context available");
    QImage sheet(30, 20, QImage::Format_ARGB32);
    // Gives each pixel its own colour so that a shifted source pixel is noticed: neighbours differ
    // by 8 in red along x and by 12 in green along y, above the tolerance of 2. The channels stay
    // in range: x 29 gives red 232 and blue 55, y 19 gives green 228.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            sheet.setPixel(x, y, qRgba(x * 8, y * 12, 200 - x * 5, 255));

    QSprSheetRender plainView, glView;
    for (QSprSheetRender* view : { &plainView, &glView }) {
        view->setImage(sheet);
        view->setZoom(3);
        view->rects = { QRect(2, 3, 5, 4), QRect(20, 10, 6, 8) };
    }
    QWidget top;
    auto* plain = new QRenderWidget(&plainView, &top);
    auto* gl = new QOGLRenderWidget(&glView, &top);
    top.resize(300, 120);
    plain->setGeometry(0, 0, 90, 60);
    gl->setGeometry(100, 0, 90, 60);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top, tq::hangMs));

    const QImage a = grabHost(plain);
    const QImage b = grabHost(gl);
    QCOMPARE(b.size(), a.size());
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2
                || qAbs(qBlue(p) - qBlue(q)) > 2) {
                // QFAIL returns from the test, so only the first mismatch is reported, with its
                // colours in hexadecimal.
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): plain %3, OpenGL %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(p, 8, 16)
                                     .arg(q, 8, 16)));
            }
        }
    }
}

QTEST_MAIN(TestGlRenderWidget)
#include "tst_gl_renderwidget.moc"
