/*
 * Connects a renderer to the widget that shows it, either a plain QWidget or a QOpenGLWidget, and
 * supplies drawing helpers. Both host constructors end in adopt(), which ties the two together;
 * from then on the host forwards paints and resizes, and the renderer asks for redraws through
 * updateHost() or repaintHost().
 */
#include "renderwidget.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <algorithm>

// Outside any namespace: the macro declares the resource's init function.
static void registerRenderResources()
{
    Q_INIT_RESOURCE(render);
}

void initRenderResources()
{
    // The static's initializer runs once, so each renderer constructed later passes through
    // without registering again.
    static const bool registered = (registerRenderResources(), true);
    Q_UNUSED(registered);
}

int wheelZoomIndex(int index, const QWheelEvent* event, int maxIndex)
{
    // A wheel notch is a delta of 120: from index 3, 240 gives 5, and the clamp stops at either
    // end.
    return std::clamp(index + event->angleDelta().y() / 120, 0, maxIndex);
}

QBrush verticalGradient(const QColor& top, const QColor& bottom, int height)
{
    // Runs in the painter's coordinates from y = 0, not from the top of the filled shape.
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return QBrush(gradient);
}

QRect crossHairRect(QSize size, double x, double y, float z)
{
    // Scales by whole factors and never below 1. For a 15-pixel image at x = 100 and z = 2.5,
    // scale is 2, w is 30 and the left edge 100 + 1 - 15 = 86, so the magnified centre pixel
    // starts exactly at 100.
    const int scale = z > 1 ? int(z) : 1;
    const int half = z > 1 ? scale / 2 : 0;
    const int w = size.width() * scale;
    const int h = size.height() * scale;
    return QRect(viewPixel(x + double(half - w / 2)), viewPixel(y + double(half - h / 2)), w, h);
}

// The role indexes the tables unchecked and must be 0 to 2; an unknown type gives a null string.
QString crossHairFile(uchar type, int role, const QString& file)
{
    static const char* const standard[3]
        = { ":/imgs/Imgs/sff.png", ":/imgs/Imgs/air.png", ":/imgs/Imgs/extra.png" };
    static const char* const alternative[3]
        = { ":/imgs/Imgs/cruz.png", ":/imgs/Imgs/cruz2.png", ":/imgs/Imgs/cruz3.png" };
    switch (type) {
    case 0:
        return QString::fromLatin1(standard[role]);
    case 1:
        return QString::fromLatin1(alternative[role]);
    case 2:
        return QFile::exists(file) ? file : QString::fromLatin1(standard[role]);
    default:
        return QString();
    }
}

QRenderer::QRenderer()
    : QObject(nullptr)
{
    initRenderResources();
}

void QRenderer::updateHost()
{
    if (host)
        host->update();
}

void QRenderer::repaintHost()
{
    // Paints before returning, whereas update() only queues a paint.
    if (host)
        host->repaint();
}

namespace {

// Common set-up of both hosts; the renderer is told last, once the host is
// ready to be drawn on and asked for its size.
template<class Host> void adopt(Host* host, QRenderer* renderer)
{
    // The renderer paints every pixel itself.
    host->setAutoFillBackground(false);
    host->setMouseTracking(true);
    renderer->setHostWidget(host);
    renderer->initialize();
}

} // namespace

// ---------------------------------------------------------------------------

QRenderWidget::QRenderWidget(QRenderer* renderer, QWidget* parent)
    : QRenderHost(renderer, parent)
{
    adopt(this, renderer);
}

void QRenderWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    m_renderer->render(&painter, event);
}

void QRenderWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_renderer->sizeChanged();
}

// ---------------------------------------------------------------------------

QOGLRenderWidget::QOGLRenderWidget(QRenderer* renderer, QWidget* parent)
    : QRenderHost(renderer, parent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // Turns multisampling off; the format must be set before the widget's context is created.
    format.setSamples(0);
    setFormat(format);
    adopt(this, renderer);
}

void QOGLRenderWidget::paintGL()
{
    // The renderer expects a paint event; the whole surface is redrawn.
    QPaintEvent event(rect());
    QPainter painter(this);
    m_renderer->render(&painter, &event);
}

void QOGLRenderWidget::resizeEvent(QResizeEvent* event)
{
    // The base resizes the framebuffer and repaints at once, before the
    // renderer has laid out for the new size: draw that frame again.
    QOpenGLWidget::resizeEvent(event);
    m_renderer->sizeChanged();
    update();
}

void renderOnRaster(QPainter* painter, const QRect& area,
    const std::function<void(QPainter*, const QRect&)>& scene)
{
    QPaintDevice* device = painter->device();
    if (painter->paintEngine()->type() == QPaintEngine::Raster || !device) {
        scene(painter, area);
        return;
    }
    const qreal ratio = device->devicePixelRatioF();
    // Sized in device pixels: 800 x 600 at ratio 1.5 becomes 1200 x 900, while the scene keeps
    // drawing in logical coordinates.
    QImage frame(
        QSize(device->width(), device->height()) * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialized pixels.
    frame.fill(Qt::transparent);
    {
        // The scope ends this painter before the image is drawn.
        QPainter raster(&frame);
        scene(&raster, area);
    }
    painter->drawImage(QPoint(0, 0), frame);
}
