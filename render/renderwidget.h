#pragma once

#include <QObject>
#include <QOpenGLWidget>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

class QBrush;
class QColor;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QRect;
class QSize;
class QWheelEvent;

// Rounds to the nearest integer with halves upward (2.5 gives 3, -2.5 gives
// -2), the rounding every view's positions, drags and boxes are laid out
// with. Qt 6's qRound rounds halves away from zero, which moves anything
// left of or above an axis by one pixel.
// Beyond the int range (a value of a file times a zoom) it gives the nearest
// int, and 0 for a value that is not a number.
inline int roundHalfUp(double v)
{
    const double r = std::floor(v + 0.5);
    if (!(r == r))
        return 0;
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(r);
}

// How far from the host's origin a layout places anything, in view pixels:
// far beyond any screen, yet small enough that the sum or difference of two
// such positions, their handles and outlines, and the painter's own
// fixed-point arithmetic all stay in range. Offsets, axes and box corners of
// a file reach the whole int range; times a zoom and moved by the view's
// position they are computed in double and clamped to this, so that what
// lies beyond is drawn clipped, as the off-screen part it is.
constexpr int viewLimit = 1 << 22;

// A view coordinate computed in double, truncated toward zero and clamped
// to the view's range; 0 for a value that is not a number.
inline int viewPixel(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -double(viewLimit), double(viewLimit)));
}

// A value computed in double, truncated toward zero and clamped to the int
// range; 0 for a value that is not a number.
inline int truncatedInt(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(
        v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// A frame's scale as the painter takes it: 0 counts as 1. A file may hold
// any double; one that is not a finite number draws unscaled, and the
// magnitude stays where the painter's transform keeps its precision.
inline double drawnScale(double scale)
{
    if (scale == 0 || !std::isfinite(scale))
        return 1.0;
    const double limit = 1e6;
    return std::copysign(std::clamp(std::fabs(scale), 1.0 / limit, limit), scale);
}

// A view point kept within the view's range.
inline QPoint clampedView(QPoint p)
{
    return QPoint(
        std::clamp(p.x(), -viewLimit, viewLimit), std::clamp(p.y(), -viewLimit, viewLimit));
}

// A model value (a frame's offset, a box corner) computed in 64 bits, clamped
// to what the model's int holds.
inline int saturatedInt(qint64 v)
{
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A point moved by `d` without leaving the int range.
inline QPoint saturatedAdd(QPoint p, QPoint d)
{
    return QPoint(saturatedInt(qint64(p.x()) + d.x()), saturatedInt(qint64(p.y()) + d.y()));
}

// The lowest zoom index a picture whose smaller side is `side` pixels may be
// shown at: every view's zoom table starts with the shrinking steps 1/4 and
// 1/2, which would reduce a picture of 1 pixel, or of up to 3 pixels, to
// nothing.
inline int smallestZoomIndex(int side)
{
    return side <= 1 ? 2 : side <= 3 ? 1 : 0;
}

// The zoom index the wheel moves `index` to: one step per 120 units, partial
// steps dropped (toward zero), kept within 0 to `maxIndex`. The tiny-picture
// rule of smallestZoomIndex() does not apply to the wheel.
int wheelZoomIndex(int index, const QWheelEvent* event, int maxIndex);

// Registers the built-in images under ":/imgs/Imgs/" (resolution guides and
// cross-hairs). They live in this static library, whose resource object the
// linker keeps only when something calls this. Safe to call repeatedly.
void initRenderResources();

// The background brush of the views: `top` at y 0 blending into `bottom` at
// y `height`.
QBrush verticalGradient(const QColor& top, const QColor& bottom, int height);

// Where a cross-hair image of `size` is drawn for the view point (x, y) at
// zoom `z`: it grows by whole factors only and stays centred on the point.
QRect crossHairRect(QSize size, double x, double y, float z);

// Paints `scene` on `painter` for `area`. On an engine other than the raster
// one (the OpenGL host) the scene is drawn on the raster engine and handed
// over whole: the OpenGL engine places one-pixel lines (ruler ticks, thin
// guides, handle outlines) one pixel left of where the raster engine puts
// them and blends in its own way, and both hosts must show the same pixels.
void renderOnRaster(QPainter* painter, const QRect& area,
    const std::function<void(QPainter*, const QRect&)>& scene);

// The file of a built-in or chosen cross-hair. `role` 0 marks the sprite's
// axis, 1 the animation frame's offset, 2 the extra point; `type` 0 takes the
// standard images, 1 the alternative ones, 2 `file` when it exists and the
// standard image otherwise. Empty for any other type.
QString crossHairFile(uchar type, int role, const QString& file);

// A drawing engine behind an interactive view: it keeps the view state, draws
// with the painter its host hands it and interprets the host's input. It never
// knows whether the host is the plain or the OpenGL widget, so one renderer
// runs on both paint engines.
//
// The renderer belongs to whoever created it and outlives its host; an owner
// may replace the host (a new host adopts the renderer and calls initialize()
// again). Constructing a renderer registers the built-in images.
class QRenderer : public QObject
{
    Q_OBJECT

public:
    QRenderer();

    // The widget that hosts the renderer, null until a host adopts it and
    // again once that host is deleted.
    QWidget* hostWidget() const { return host; }
    void setHostWidget(QWidget* widget) { host = widget; }

    virtual void keyPressed(QKeyEvent* event) = 0;
    virtual void keyReleased(QKeyEvent* event) = 0;
    // A double click arrives here as a second press.
    virtual void mousePressed(QMouseEvent* event) = 0;
    virtual void mouseReleased(QMouseEvent* event) = 0;
    // Also without a button held: the hosts track the mouse.
    virtual void mouseMoved(QMouseEvent* event) = 0;
    virtual void mouseWheel(QWheelEvent* event) = 0;
    // The host's new width and height are already in effect.
    virtual void sizeChanged() = 0;
    // The painter is already begun on the host.
    virtual void render(QPainter* painter, QPaintEvent* event) = 0;
    // Called at the end of every host's construction.
    virtual void initialize() { }
    // Not called by the hosts: a renderer cleans up in its destructor.
    virtual void finalize() { }

protected:
    // Repaint requests that do nothing while no host exists, so that an owner
    // may set state up before hosting the renderer.
    void updateHost();
    void repaintHost();

private:
    // Guarded: a replaced host is deleted before its successor adopts us.
    QPointer<QWidget> host;
};

// What both hosts forward: every input event goes first to the base handler
// (which leaves it unaccepted) and then to the renderer, so an event the
// renderer does not accept reaches the parent widget.
template<class Base> class QRenderHost : public Base
{
public:
    QRenderer* renderer() const { return m_renderer; }

protected:
    QRenderHost(QRenderer* renderer, QWidget* parent)
        : Base(parent)
        , m_renderer(renderer)
    {
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        Base::mousePressEvent(event);
        m_renderer->mousePressed(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        Base::mouseReleaseEvent(event);
        m_renderer->mouseReleased(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        Base::mouseMoveEvent(event);
        m_renderer->mouseMoved(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        Base::wheelEvent(event);
        m_renderer->mouseWheel(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        Base::keyPressEvent(event);
        m_renderer->keyPressed(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        Base::keyReleaseEvent(event);
        m_renderer->keyReleased(event);
    }

    QRenderer* m_renderer;
};

// Hosts a renderer in a plain widget. Owns nothing.
class QRenderWidget : public QRenderHost<QWidget>
{
    Q_OBJECT

public:
    QRenderWidget(QRenderer* renderer, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// Hosts a renderer in an OpenGL widget without multisampling. The renderer
// paints through the OpenGL paint engine; the host issues no GL calls itself.
class QOGLRenderWidget : public QRenderHost<QOpenGLWidget>
{
    Q_OBJECT

public:
    QOGLRenderWidget(QRenderer* renderer, QWidget* parent = nullptr);

protected:
    // QOpenGLWidget's own paintEvent binds the framebuffer and calls this.
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;
};
