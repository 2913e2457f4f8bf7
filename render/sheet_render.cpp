/*
 * Draws a sprite sheet with blue outlines round its sprite rectangles and turns mouse input into
 * panning, zooming and cursor shapes. An image position becomes a view position by multiplying it
 * by the zoom and adding m_offset, in hitTest() as in render(). A press stores the element
 * hitTest() finds, and moves act on that element until the release. Zooming changes the table
 * index alone, so the image's top-left corner stays where it is in the view.
 */
#include "sheet_render.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

// From index 2 on the factor is whole and equals the index minus one; the two entries before it
// shrink.
const float QSprSheetRender::zoomTable[zoomCount] = { 0.25f, 0.5f, 1, 2, 3, 4, 5, 6, 7, 8 };

QSprSheetRender::QSprSheetRender() = default;

void QSprSheetRender::setImage(const QImage& image)
{
    m_image = image;
    updateHost();
}

void QSprSheetRender::setZoom(uchar index)
{
    m_zoom = std::min<uchar>(index, zoomCount - 1);
}

void QSprSheetRender::addZoom()
{
    if (m_zoom < zoomCount - 1)
        ++m_zoom;
    updateHost();
}

void QSprSheetRender::subZoom()
{
    // A null image has side 0 and is treated like a 1-pixel one, so index 2 is its lowest. For a 3
    // by 40 image the limit is index 1, and a call at index 1 returns without a repaint.
    const int side = std::min(m_image.width(), m_image.height());
    if (m_zoom > 0) {
        if (m_zoom - 1 < smallestZoomIndex(side))
            return;
        --m_zoom;
    }
    updateHost();
}

// Call it after setImage(), which keeps the old index even if the new image is too small for it.
// It requests no repaint.
void QSprSheetRender::validateZoom()
{
    const int side = std::min(m_image.width(), m_image.height());
    m_zoom = uchar(std::max(int(m_zoom), smallestZoomIndex(side)));
}

// Handles are tested before rectangles, so a handle wins where both lie under the pointer. A hit
// on a rectangle also updates m_hovered; a miss leaves the former value there.
int QSprSheetRender::hitTest(QPoint position)
{
    // The hit scale is whole: below 2x the rectangles are tested at 1x even
    // though they are drawn smaller.
    const int s = m_zoom <= 2 ? 1 : int(zoomFactor());
    if (m_creationMode)
        return QSheetNothing;
    if (m_selected >= 0) {
        for (int i = 0; i < 8; ++i) {
            // The 8 by 8 square reaches from 4 pixels before the handle's point to 3 after it, at
            // any zoom.
            const QRect handle(m_sizers[i].x() * s + m_offset.x() - 4,
                m_sizers[i].y() * s + m_offset.y() - 4, 8, 8);
            if (handle.contains(position))
                return QSheetSizerFirst + i;
        }
    }
    // Where rectangles overlap, the first in the list wins.
    for (int i = 0; i < rects.size(); ++i) {
        const QRect& r = rects.at(i);
        const QRect hit(
            r.left() * s + m_offset.x(), r.top() * s + m_offset.y(), r.width() * s, r.height() * s);
        if (hit.contains(position)) {
            m_hovered = i;
            return QSheetRectangle;
        }
    }
    return QSheetNothing;
}

void QSprSheetRender::render(QPainter* painter, QPaintEvent*)
{
    QWidget* host = hostWidget();
    if (!host)
        return;
    painter->fillRect(QRect(0, 0, host->width(), host->height()), Qt::gray);

    const float z = zoomFactor();
    if (!m_image.isNull()) {
        painter->drawImage(QRect(m_offset.x(), m_offset.y(), roundHalfUp(m_image.width() * z),
                               roundHalfUp(m_image.height() * z)),
            m_image);
    }

    // Outlines one image pixel thick, drawn inside the rectangle; below 1x a
    // pixel is thinner than a view pixel and there is nothing to draw.
    const int t = int(z);
    // Factors 0.25 and 0.5 truncate to 0 here.
    if (t == 0)
        return;
    // Without a pen drawRect fills exactly the given rectangle; a pen would add an outline beyond
    // it.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::blue);
    for (const QRect& r : std::as_const(rects)) {
        const int x = roundHalfUp(r.left() * z) + m_offset.x();
        const int y = roundHalfUp(r.top() * z) + m_offset.y();
        const int right = x + roundHalfUp(r.width() * z) - 1;
        const int bottom = y + roundHalfUp(r.height() * z) - 1;
        // The bar ends on the last pixel: with z 3 and right 29 it starts at 27 and covers 27 to
        // 29.
        const int rightBar = int(right - z + 1);
        const int bottomBar = int(bottom - z + 1);
        painter->drawRect(QRect(QPoint(x, y), QPoint(x + t - 1, bottom)));
        painter->drawRect(QRect(QPoint(x, y), QPoint(right, y + t - 1)));
        painter->drawRect(QRect(QPoint(rightBar, y), QPoint(rightBar + t - 1, bottom)));
        painter->drawRect(QRect(QPoint(x, bottomBar), QPoint(right, bottomBar + t - 1)));
    }
}

void QSprSheetRender::mousePressed(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (QWidget* host = hostWidget())
            host->setFocus(Qt::OtherFocusReason);
        m_pressed = true;
        m_pressPos = pos;
        // Ctrl always pans, even over a rectangle.
        m_pressedElement
            = (event->modifiers() & Qt::ControlModifier) ? int(QSheetNothing) : hitTest(pos);
    } else if (!m_pressed) {
        // mouseReleased() reads this element to choose the cursor, so other buttons set it too,
        // unless a left drag is under way.
        m_pressedElement = hitTest(pos);
    }
}

void QSprSheetRender::mouseMoved(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // During a drag the pressed element stays in force, so crossing another rectangle does not
    // change what the drag does.
    const int element = m_pressed ? m_pressedElement : hitTest(pos);
    if (QWidget* host = hostWidget()) {
        Qt::CursorShape shape = Qt::ArrowCursor;
        switch (element) {
        // The cases are QSheetElement values; opposite handles share a cursor, such as 2
        // (top-left) and 9 (bottom-right).
        case 0:
            shape = m_pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
            break;
        case 1:
            shape = Qt::SizeAllCursor;
            break;
        case 2:
        case 9:
            shape = Qt::SizeFDiagCursor;
            break;
        case 3:
        case 8:
            shape = Qt::SizeVerCursor;
            break;
        case 4:
        case 7:
            shape = Qt::SizeBDiagCursor;
            break;
        case 5:
        case 6:
            shape = Qt::SizeHorCursor;
            break;
        }
        host->setCursor(shape);
    }
    if (!m_pressed)
        return;

    if (element == QSheetNothing) {
        // Panning follows the pointer in view pixels, whatever the zoom.
        const QPoint d = pos - m_pressPos;
        // Moving the reference point makes the next move add just the new distance.
        m_pressPos = pos;
        if (!d.isNull()) {
            m_offset += d;
            repaintHost();
        }
    } else if (element == QSheetRectangle) {
        // Steps of whole image pixels; the rectangles themselves stay put.
        const float z = zoomFactor();
        QPoint step;
        if (z > 1) {
            step = QPoint(int((pos.x() - m_pressPos.x()) / z), int((pos.y() - m_pressPos.y()) / z));
            // Advances by the view pixels used up, so the rest counts towards the next move: at 3x
            // a 7-pixel move gives a step of 2, uses 6 and leaves 1.
            m_pressPos += QPoint(int(step.x() * z), int(step.y() * z));
        } else {
            step = pos - m_pressPos;
            m_pressPos = pos;
        }
        if (!step.isNull())
            repaintHost();
    }
}

void QSprSheetRender::mouseReleased(QMouseEvent*)
{
    if (m_pressedElement == QSheetNothing) {
        if (QWidget* host = hostWidget())
            host->setCursor(Qt::OpenHandCursor);
    }
    m_pressed = false;
}

void QSprSheetRender::mouseWheel(QWheelEvent* event)
{
    m_zoom = uchar(wheelZoomIndex(m_zoom, event, zoomCount - 1));
    // Keeps the event from going on to the parent widget, which could scroll as well.
    event->accept();
    updateHost();
}
