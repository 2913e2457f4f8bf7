/*
 * Shows the canvas at actual size, zoomed, or both side by side, and passes input to the current
 * tool. Canvas, layer and tool signals lead to layerChanged(), which draws the layers and
 * selection into m_composite; render() then paints from that image. Position, size and zoom
 * signals update the two canvas rectangles, which mapToCanvas() uses in reverse for mouse
 * positions. initTools() has to run before setCurrentTool() can select a tool.
 */
#include "imgrender.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QWheelEvent>

#include <cmath>

QImageRender::QImageRender(QImagePalette* palette, QWidget*)
    : m_palette(palette)
    , m_canvas(palette)
    , m_toolsLayout(new QStackedLayout)
{
    connect(&m_canvas, &QImageCanvas::positionChanged, this, &QImageRender::canvasPosChanged);
    connect(&m_canvas, &QImageCanvas::sizeChanged, this, &QImageRender::canvasSizeChanged);
    connect(&m_canvas, &QImageCanvas::zoomChanged, this, &QImageRender::canvasZoomChanged);
    connect(&m_canvas, &QImageCanvas::layerChanged, this, &QImageRender::layerChanged);
    connect(&m_canvas, &QImageCanvas::formatChanged, this, &QImageRender::layerChanged);
    connect(m_canvas.layers(), &QImageLayers::changed, this, &QImageRender::layerChanged);
}

QImageRender::~QImageRender()
{
    // The canvas signals no more into a half-destroyed view.
    m_canvas.disconnect(this);
    m_canvas.layers()->disconnect(this);
    // The tools were given a pointer to m_canvas, so they are deleted here, while that member
    // still exists.
    for (QImageTool*& tool : m_tools) {
        delete tool;
        tool = nullptr;
    }
    // Once placed, the layout belongs to its parent; only an unplaced one is deleted here.
    if (m_toolsLayout && !m_toolsLayout->parent())
        delete m_toolsLayout.data();
}

void QImageRender::initTools()
{
    m_tools[CanvasMove] = new QCanvasMoveTool(&m_canvas);
    m_tools[SelMove] = new QSelMoveTool(&m_canvas);
    m_tools[RectSel] = new QRectSelTool(&m_canvas);
    m_tools[PenSel] = new QPenSelTool(&m_canvas);
    m_tools[Picker] = new QPickerTool(&m_canvas);
    m_tools[Pen] = new QPenTool(&m_canvas);
    m_tools[Eraser] = new QEraserTool(&m_canvas);
    m_tools[Replace] = new QReplaceTool(&m_canvas);
    m_tools[FloodFill] = new QFloodFillTool(&m_canvas);
    // Pages are added in array order, so a page's index equals its tool type, which
    // setCurrentTool() relies on.
    for (QImageTool* tool : m_tools) {
        if (m_toolsLayout)
            m_toolsLayout->addWidget(tool->widget());
        connect(tool, &QImageTool::layerChanged, this, &QImageRender::layerChanged);
    }
}

void QImageRender::setCurrentTool(QImageToolType type)
{
    // The old tool finishes before the new one starts; choosing the current tool again runs both
    // calls on it.
    if (m_current)
        m_current->deactivated();
    m_current = m_tools[type];
    if (m_current)
        m_current->activated();
    if (m_toolsLayout && type < m_toolsLayout->count())
        m_toolsLayout->setCurrentIndex(type);
    if (QWidget* host = hostWidget())
        host->setFocus(Qt::OtherFocusReason);
}

void QImageRender::setActiveLayer(QImageLayer* layer)
{
    // The canvas switches first, so the tool already finds the new layer when it is told.
    m_canvas.setActiveLayer(layer);
    if (m_current)
        m_current->activeLayerChanged();
}

void QImageRender::setPalette(QRGBA (&from)[256], QRGBA (&to)[256])
{
    for (int i = 0; i < m_canvas.layers()->count(); ++i)
        m_canvas.layers()->at(unsigned(i))->changePalette(from, to);
}

// Holds back composing during a group of edits: while the depth is above 0, layerChanged() just
// requests a repaint and paintPane() leaves the picture out. Pairs may nest, and the endChange()
// that brings the depth back to 0 composes once for all of them. A missing endChange() would keep
// the picture hidden.
void QImageRender::beginChange()
{
    ++m_changeDepth;
}

void QImageRender::endChange()
{
    --m_changeDepth;
    layerChanged();
}

void QImageRender::layerChanged()
{
    if (m_changeDepth != 0 || m_composite.isNull()) {
        repaintHost();
        return;
    }
    QPainter p(&m_composite);
    p.setPen(Qt::NoPen);
    p.fillRect(m_composite.rect(), Qt::white);
    p.setBrush(QBrush(Qt::lightGray));
    // The loops include the last partial cell: a width of 20 gives cols = 2, so cells start at x =
    // 0, 8 and 16.
    const int rows = m_composite.height() / 8;
    const int cols = m_composite.width() / 8;
    for (int r = 0; r <= rows; ++r)
        for (int c = r % 2; c <= cols; c += 2)
            p.drawRect(QRect(8 * c, 8 * r, 8, 8));
    if (m_canvas.format() == QImageCanvasRGBA) {
        // Runs from the last layer down to 0, so layer 0 ends up on top.
        for (int i = m_canvas.layers()->count() - 1; i >= 0; --i) {
            QImageLayer* layer = m_canvas.layers()->at(unsigned(i));
            if (layer->visible())
                layer->render(&p);
        }
    } else {
        p.drawImage(0, 0, m_canvas.mergeLayers(nullptr));
    }
    m_canvas.selection()->render(&p);
    // Painting on the composite ends before a repaint can read it.
    p.end();
    repaintHost();
}

// The canvas position is where its centre sits within a pane. With position (200, 150), size 100 x
// 60 and zoom 2, the actual rectangle starts at (150, 120) and the zoomed one at (100, 90),
// measuring 200 x 120. Zoom does not affect the actual rectangle, so zoomOnly skips it.
void QImageRender::updateRect(bool zoomOnly)
{
    const QPoint pos = m_canvas.position();
    const QSize size = m_canvas.size();
    if (!zoomOnly)
        m_actualRect = QRect(pos - m_centre, size);
    const double z = m_canvas.zoom();
    m_zoomedRect
        = QRect(roundHalfUp(pos.x() - z * m_centre.x()), roundHalfUp(pos.y() - z * m_centre.y()),
            roundHalfUp(z * size.width()), roundHalfUp(z * size.height()));
}

void QImageRender::canvasPosChanged()
{
    // Requests no repaint; centralizeCanvas() and the mouse handlers do that themselves.
    updateRect(false);
}

void QImageRender::canvasZoomChanged()
{
    updateRect(true);
    repaintHost();
}

void QImageRender::canvasSizeChanged()
{
    const QSize size = m_canvas.size();
    // The centre is set first because updateRect() reads it.
    m_centre = QPoint(size.width() / 2, size.height() / 2);
    updateRect(false);
    // A new QImage has undefined pixels, which layerChanged() paints over. An empty size gives a
    // null image, which it skips.
    m_composite = QImage(size, QImage::Format_RGB32);
    layerChanged();
    if (m_current)
        m_current->activeLayerChanged();
}

void QImageRender::sizeChanged()
{
    QWidget* host = hostWidget();
    if (!host)
        return;
    m_brush = verticalGradient(m_top, m_bottom, host->height());
    // The pane width must be known before the canvas is centred in it: a split host 801 wide gives
    // panes of 400 and a canvas x of 200. Resizing thus discards any panning.
    m_paneWidth = m_split ? host->width() / 2 : host->width();
    m_canvas.setPosition(QPoint(roundHalfUp(m_paneWidth * 0.5), roundHalfUp(host->height() * 0.5)));
}

void QImageRender::setVisibility(bool actual, bool zoomed)
{
    m_showActual = actual;
    m_showZoomed = zoomed;
    m_split = actual && zoomed;
    const int width = hostWidget() ? hostWidget()->width() : 0;
    m_paneWidth = m_split ? width / 2 : width;
    // The canvas keeps its position here; centralizeCanvas() moves it to the middle of the new
    // pane width.
    updateRect(false);
    repaintHost();
}

void QImageRender::centralizeCanvas()
{
    const int height = hostWidget() ? hostWidget()->height() : 0;
    m_canvas.setPosition(QPoint(roundHalfUp(m_paneWidth * 0.5), roundHalfUp(height * 0.5)));
    repaintHost();
}

void QImageRender::setBackground(QColor top, QColor bottom)
{
    m_top = top;
    m_bottom = bottom;
    // The gradient spans the host's height, so sizeChanged() has to rebuild it.
    m_brush = verticalGradient(m_top, m_bottom, hostWidget() ? hostWidget()->height() : 0);
}

QPoint QImageRender::mapToCanvas(QPoint pos, bool zoomed) const
{
    if (!zoomed)
        return pos - m_actualRect.topLeft();
    // The zoomed rectangle is relative to its own pane, so the pane offset comes off first. With
    // panes of 400, a left edge of 100 and zoom 2, x = 560 becomes 160, then 60 / 2 = 30. The
    // result is not clamped and may lie outside the canvas.
    const int x = m_split ? pos.x() - m_paneWidth : pos.x();
    const double z = m_canvas.zoom();
    return QPoint(roundHalfUp((x - m_zoomedRect.left()) / z),
        roundHalfUp((pos.y() - m_zoomedRect.top()) / z));
}

bool QImageRender::zoomedPane(QPoint pos) const
{
    if (!m_showZoomed)
        return false;
    if (m_showActual)
        return pos.x() >= m_paneWidth;
    return true;
}

QImageToolMouseEvent QImageRender::toolEvent(QMouseEvent* event) const
{
    const QPoint pos = event->position().toPoint();
    // Maps by the pane of the last press, so a drag that crosses into the other pane keeps its
    // scale.
    return QImageToolMouseEvent(
        event->modifiers(), event->button(), pos, mapToCanvas(pos, m_pressZoomed));
}

QImageTool* QImageRender::mouseTool() const
{
    return m_panOverride ? m_tools[CanvasMove] : m_current;
}

void QImageRender::mousePressed(QMouseEvent* event)
{
    QWidget* host = hostWidget();
    if (host)
        host->setFocus(Qt::OtherFocusReason);
    m_pressZoomed = zoomedPane(event->position().toPoint());
    if (!m_current)
        return;
    // Tools get a copy of the cursor to change, which is put back on the host afterwards.
    QCursor cursor = host ? host->cursor() : QCursor();
    const QImageToolMouseEvent e = toolEvent(event);
    if (event->modifiers().testFlag(Qt::ControlModifier) && m_tools[CanvasMove]) {
        // The override lasts until release, so letting go of Ctrl during the drag does not switch
        // tools.
        m_panOverride = true;
        m_tools[CanvasMove]->mousePressed(e, cursor);
    } else {
        m_current->mousePressed(e, cursor);
    }
    if (host)
        host->setCursor(cursor);
}

void QImageRender::mouseMoved(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The cursor mark follows the pane under the pointer, even during a drag.
    m_cursorPos = mapToCanvas(pos, zoomedPane(pos));
    QImageTool* tool = mouseTool();
    if (!m_current || !tool)
        return;
    QWidget* host = hostWidget();
    QCursor cursor = host ? host->cursor() : QCursor();
    tool->mouseMoved(toolEvent(event), cursor);
    if (host)
        host->setCursor(cursor);
    repaintHost();
}

void QImageRender::mouseReleased(QMouseEvent* event)
{
    if (!m_current)
        return;
    // The tool is looked up before the override is cleared, so the release reaches the one that
    // got the press.
    QImageTool* tool = mouseTool();
    m_panOverride = false;
    QWidget* host = hostWidget();
    QCursor cursor = host ? host->cursor() : QCursor();
    if (tool)
        tool->mouseReleased(toolEvent(event), cursor);
    if (host)
        host->setCursor(cursor);
    repaintHost();
}

void QImageRender::mouseWheel(QWheelEvent* event)
{
    // A tilted wheel or a touchpad may scroll sideways; the larger axis wins.
    const QPoint a = event->angleDelta();
    const int delta = std::abs(a.x()) > std::abs(a.y()) ? a.x() : a.y();
    const double steps = delta / 120.0;
    const double z = m_canvas.zoom();
    // One notch is 120 units. From zoom 1, a notch up asks for 2 and a notch down for 0.5, so
    // equal steps in opposite directions cancel out.
    m_canvas.setZoomLevel(steps >= 0 ? z * (1 + steps) : z / (1 - steps));
    repaintHost();
}

void QImageRender::keyPressed(QKeyEvent* event)
{
    // Repaints only if the tool reports that it used the key.
    if (m_current && m_current->keyPressed(event->modifiers(), event->key()))
        repaintHost();
}

void QImageRender::keyReleased(QKeyEvent*)
{
}

void QImageRender::paintPane(QPainter* p, bool zoomed)
{
    const QWidget* host = hostWidget();
    const int height = host ? host->height() : 0;
    const int offset = zoomed && m_split ? m_paneWidth : 0;
    const QRect pane(offset, 0, m_paneWidth, height);
    const QRect rect = zoomed ? m_zoomedRect.translated(offset, 0) : m_actualRect;
    const double z = zoomed ? m_canvas.zoom() : 1.0;
    p->save();
    // The clip is set before the transform, in host coordinates, and keeps a large canvas out of
    // the neighbouring pane.
    p->setClipRect(pane.intersected(rect));
    p->translate(rect.topLeft());
    if (zoomed)
        p->scale(z, z);
    if (m_changeDepth == 0)
        p->drawImage(0, 0, m_composite);
    // Without the scale, the frame stays one pixel wide at any zoom.
    p->resetTransform();
    p->setClipRect(pane);
    p->setPen(Qt::black);
    p->setBrush(Qt::NoBrush);
    // The frame lies just outside the picture: for columns 100 to 199 its sides are drawn at 99
    // and 200.
    p->drawRect(
        QRect(QPoint(rect.left() - 1, rect.top() - 1), QPoint(rect.right(), rect.bottom())));
    if (m_current) {
        // Both panes draw the mark from the same canvas position, so hovering over one shows the
        // matching spot in the other.
        const QPoint at = zoomed
            ? QPoint(offset + m_zoomedRect.left() + roundHalfUp(m_cursorPos.x() * z),
                m_zoomedRect.top() + roundHalfUp(m_cursorPos.y() * z))
            : QPoint(rect.left() + m_cursorPos.x(), rect.top() + m_cursorPos.y());
        m_current->renderCursor(p, at, z);
    }
    p->restore();
}

void QImageRender::render(QPainter* painter, QPaintEvent* event)
{
    painter->fillRect(event->rect(), m_brush);
    // With no layers, the background gradient alone is shown.
    if (m_canvas.layers()->count() == 0)
        return;
    if (m_showActual)
        paintPane(painter, false);
    if (m_showZoomed)
        paintPane(painter, true);
}
