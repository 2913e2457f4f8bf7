/*
 * Each case builds a view with its host widget, presses the left button once, then times a run of
 * moves handed straight to the view's mouse handlers, without the event loop. The rounds are
 * therefore successive steps of one drag, and what one step leaves behind is there for the next.
 * Building the view, the press and the release stay outside the timing.
 */
#include "imgedit/imgrender.h"
#include "imgfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

// Speed of one step of the image editor's interactive tools, through the
// view as the host hands it the mouse: a pen drag step (draw, recompose,
// repaint) on four RGBA layers and a selection move step on an indexed
// layer, both 640 x 480. Run in a Release build; each case prints the best
// and the median of its rounds in milliseconds.
class BenchImgTools : public QObject
{
    Q_OBJECT
private slots:
    void penStep();
    void selMoveStep();

private:
    // run gets the round number, counted from 0, so each call can aim at another point.
    static void time(const char* what, int rounds, const std::function<void(int)>& run);
};

void BenchImgTools::time(const char* what, int rounds, const std::function<void(int)>& run)
{
    QList<double> ms;
    // The body runs once, so ms ends up with exactly `rounds` entries.
    QBENCHMARK_ONCE
    {
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer timer;
            timer.start();
            run(i);
            ms << double(timer.nsecsElapsed()) / 1e6;
        }
    }
    // Ascending order puts the best first; of 200 rounds the median is entry 100, the upper of the
    // two middle ones. With no rounds, first() would have nothing to return.
    std::sort(ms.begin(), ms.end());
    qInfo("%s: best %.2f ms, median %.2f ms (%d rounds)", what, ms.first(), ms.at(ms.size() / 2),
        rounds);
}

namespace {

// palette stands before render, which takes its address, and so also outlives it.
struct View {
    TestPalette palette;
    QImageRender render { &palette };
    QWidget options;
    std::unique_ptr<QRenderWidget> host;

    View(QImageCanvasFormat format, int layers)
    {
        host = std::make_unique<QRenderWidget>(&render);
        options.setLayout(render.toolsLayout());
        render.initTools();
        render.setVisibility(false, true);
        host->resize(800, 600);
        host->show();
        render.sizeChanged();
        setUpCanvas(*render.canvas(), format, QSize(640, 480));
        for (int i = 0; i < layers; ++i) {
            // Indexed layers get index i + 1, never 0; RGBA ones are half transparent and differ
            // in blue, 0x30 to 0x33 for four layers. The last one added stays active.
            QImage image = format == QImageCanvasIndexed
                ? indexedImage(640, 480, uchar(i + 1))
                : argbImage(640, 480, 0x80102030u + uint(i));
            render.setActiveLayer(render.canvas()->newRasterLayer(&image));
        }
    }
    ~View() { host.reset(); }

    void mouse(QEvent::Type type, QPoint p)
    {
        // Qt reports a move with no button of its own; the held one appears only in the buttons
        // state.
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), QPointF(p), b, Qt::LeftButton, Qt::NoModifier);
        if (type == QEvent::MouseButtonPress)
            render.mousePressed(&e);
        else if (type == QEvent::MouseMove)
            render.mouseMoved(&e);
        else
            render.mouseReleased(&e);
    }
};

} // namespace

void BenchImgTools::penStep()
{
    View v(QImageCanvasRGBA, 4);
    v.render.setCurrentTool(Pen);
    static_cast<QBasePenTool*>(v.render.tool(Pen))->slider()->setValue(4);
    v.mouse(QEvent::MouseButtonPress, QPoint(100, 100));
    time("pen drag step, 640 x 480, 4 RGBA layers", 200, [&](int i) {
        // x stays within 100 to 699 and y within 100 to 499. Round 85 is at x = 695 and round 86
        // wraps to 102, so a few steps are long jumps.
        v.mouse(QEvent::MouseMove, QPoint(100 + (i * 7) % 600, 100 + (i * 3) % 400));
    });
    v.mouse(QEvent::MouseButtonRelease, QPoint(100, 100));
}

void BenchImgTools::selMoveStep()
{
    View v(QImageCanvasIndexed, 1);
    v.render.canvas()->selection()->fromRect(QRect(100, 100, 300, 200));
    v.render.setCurrentTool(SelMove);
    v.mouse(QEvent::MouseButtonPress, QPoint(300, 300));
    // Round 0 repeats the press point; later offsets stay below 50 across and 30 down.
    time("selection move step, 640 x 480 indexed", 200,
        [&](int i) { v.mouse(QEvent::MouseMove, QPoint(300 + i % 50, 300 + i % 30)); });
    v.mouse(QEvent::MouseButtonRelease, QPoint(300, 300));
}

QTEST_MAIN(BenchImgTools)
#include "bench_imgtools.moc"
