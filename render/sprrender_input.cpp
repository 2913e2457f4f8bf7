#include "sprrender.h"

#include "mugen/spr.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The wheel stops short of the largest factors; addZoom reaches them.
constexpr int wheelMaxIndex = 9;
constexpr int bandSize = 30;

bool isHandle(QRenderElement e)
{
    return e >= QElementSizerTopLeft && e <= QElementSizerBottomRight;
}

// The zoomed size of a sprite-pixel movement, for shifting view rectangles.
QPoint zoomed(QPoint d, float z)
{
    return QPoint(
        viewPixel(roundHalfUp(double(d.x()) * z)), viewPixel(roundHalfUp(double(d.y()) * z)));
}

} // namespace

void QSprRender::zoomActual()
{
    setZoom(m_zoomTable == 0 ? 3 : 2);
    updatePos();
}

void QSprRender::addZoom()
{
    setZoom(uchar(m_zoomIndex + 1));
    updatePos();
}

void QSprRender::subZoom()
{
    // Tiny sprites would shrink to nothing at the smallest factors.
    const int side = std::min<int>(m_imageInfo.width, m_imageInfo.height);
    if (m_sprite && m_zoomIndex > 0 && m_zoomIndex - 1 < smallestZoomIndex(side))
        return;
    // From index 0 this passes 255, which setZoom keeps at 0.
    setZoom(uchar(m_zoomIndex - 1));
    updatePos();
}

void QSprRender::validateZoom()
{
    if (!m_sprite)
        return;
    const int side = std::min<int>(m_imageInfo.width, m_imageInfo.height);
    m_zoomIndex = uchar(std::max(int(m_zoomIndex), smallestZoomIndex(side)));
}

QRenderElement QSprRender::hitTest(QPoint position)
{
    if (m_locked)
        return QElementView;
    // The ruler bands always pan, whether the rulers are shown or not.
    if ((position.x() >= 0 && position.x() < bandSize)
        || (position.y() >= 0 && position.y() < bandSize))
        return QElementView;

    const float z = zoomFactor();
    const int t = m_zoomIndex > 2 ? int(z) : 1;
    const int gx = viewPixel(double(roundHalfUp(double(z) * m_guidePos.x())) + m_crossPos.x() - 1);
    const int gy = viewPixel(double(roundHalfUp(double(z) * m_guidePos.y())) + m_crossPos.y() - 1);
    auto guideAt = [&](QRenderElement& element) {
        if (!m_guidesVisible)
            return false;
        if (position.x() >= gx && position.x() <= gx + t + 1) {
            element = QElementVGuide;
            return true;
        }
        if (position.y() >= gy && position.y() <= gy + t + 1) {
            element = QElementHGuide;
            return true;
        }
        return false;
    };

    QRenderElement element = QElementView;
    if (!m_spriteOverGuides && guideAt(element))
        return element;
    if (m_renderMode == QRenderAnimation && m_clsnCreation)
        return QElementView;
    if (m_boxesOverCrosses && hitTestCLSN(position, element))
        return element;
    if (m_extraCrossVisible && m_rects[QLayerExtraCross].contains(position))
        return QElementExtraCross;
    if (m_animCrossVisible && m_renderMode == QRenderAnimation
        && m_rects[QLayerAnimCross].contains(position))
        return QElementAnimCross;
    // The main cross belongs to the view: a press there pans.
    if (m_spriteCrossVisible && m_rects[QLayerSpriteCross].contains(position))
        return QElementView;
    if (!m_boxesOverCrosses && hitTestCLSN(position, element))
        return element;
    if (m_rects[QLayerSprite].contains(position))
        return QElementSprite;
    if (m_spriteOverGuides && guideAt(element))
        return element;
    return QElementView;
}

void QSprRender::setupCursor(QRenderElement element)
{
    QWidget* host = hostWidget();
    if (!host)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (element) {
    case QElementView:
        if (m_clsnCreation)
            shape = Qt::CrossCursor;
        else
            shape = m_pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
        break;
    case QElementSprite:
        shape = m_colorCapture ? Qt::CrossCursor : Qt::SizeAllCursor;
        break;
    case QElementAnimCross:
    case QElementExtraCross:
    case QElementBox:
        shape = Qt::SizeAllCursor;
        break;
    case QElementHGuide:
    case QElementSizerTop:
    case QElementSizerBottom:
        shape = Qt::SizeVerCursor;
        break;
    case QElementVGuide:
    case QElementSizerRight:
    case QElementSizerLeft:
        shape = Qt::SizeHorCursor;
        break;
    case QElementSizerTopLeft:
    case QElementSizerBottomRight:
        shape = Qt::SizeFDiagCursor;
        break;
    case QElementSizerTopRight:
    case QElementSizerBottomLeft:
        shape = Qt::SizeBDiagCursor;
        break;
    }
    host->setCursor(shape);
}

QPoint QSprRender::dragStep(QPoint position)
{
    const QRenderElement e = m_activeElement;
    const QPoint delta = position - m_pressPos;
    // A pan follows the pointer in view pixels.
    if (e == QElementView) {
        m_pressPos = position;
        return delta;
    }
    // Handles measure from the press, so the reference point stays.
    const bool follows = e <= QElementBox;
    const float z = zoomFactor();
    if (z > 1) {
        // Whole sprite pixels; the remainder carries over to the next move.
        QPoint d;
        if (e != QElementHGuide && e != QElementSizerTop && e != QElementSizerBottom) {
            d.setX(int(float(delta.x()) / z));
            if (follows)
                m_pressPos.setX(int(float(m_pressPos.x()) + float(d.x()) * z));
        }
        if (e != QElementVGuide && e != QElementSizerRight && e != QElementSizerLeft) {
            d.setY(int(float(delta.y()) / z));
            if (follows)
                m_pressPos.setY(int(float(m_pressPos.y()) + float(d.y()) * z));
        }
        return d;
    }
    QPoint d = delta;
    if (z < 1)
        d = QPoint(roundHalfUp(float(delta.x()) / z), roundHalfUp(float(delta.y()) / z));
    if (follows)
        m_pressPos = position;
    return d;
}

void QSprRender::captureColor(QPoint position)
{
    if (m_image.format() != QImage::Format_Indexed8)
        return;
    const float z = zoomFactor();
    const QRect& sprite = m_rects[QLayerSprite];
    // The pixel under the pointer: a zoomed pixel covers its whole block.
    const int px = int(std::floor(float(position.x() - sprite.left()) / z));
    const int py = int(std::floor(float(position.y() - sprite.top()) / z));
    if (m_image.valid(px, py))
        emit colorCaptured(uchar(m_image.pixelIndex(px, py)));
}

void QSprRender::keyPressed(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control) {
        if (QWidget* host = hostWidget())
            host->setCursor(Qt::OpenHandCursor);
    }
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Delete:
            removeCLSNs();
            break;
        case Qt::Key_Left:
            moveCLSNs(QPoint(-1, 0));
            break;
        case Qt::Key_Up:
            moveCLSNs(QPoint(0, -1));
            break;
        case Qt::Key_Right:
            moveCLSNs(QPoint(1, 0));
            break;
        case Qt::Key_Down:
            moveCLSNs(QPoint(0, 1));
            break;
        default:
            break;
        }
    }
    // The editor's shortcuts above us see every key too.
    event->ignore();
}

void QSprRender::keyReleased(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Control)
        return;
    QWidget* host = hostWidget();
    if (!host)
        return;
    setupCursor(hitTest(host->mapFromGlobal(QCursor::pos())));
}

void QSprRender::mousePressed(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        // Only a left press drags; other buttons just note what they hit.
        if (!m_pressed)
            m_activeElement = hitTest(position);
        return;
    }

    if (QWidget* host = hostWidget())
        host->setFocus(Qt::OtherFocusReason);
    m_pressed = true;
    m_moved = false;
    m_pressPos = position;

    if (m_renderMode == QRenderAnimation && m_clsnCreation) {
        // The creation press makes the new box's corner the active handle;
        // when it creates nothing, the drag only pans.
        m_activeElement = QElementView;
        createCLSN(position);
        return;
    }

    if (event->modifiers() & Qt::ControlModifier) {
        m_activeElement = QElementView;
    } else {
        m_activeElement = hitTest(position);
        if (m_activeElement == QElementBox) {
            pressCLSN(event->modifiers());
            return;
        }
        if (isHandle(m_activeElement)) {
            pressCLSNSizer();
            return;
        }
    }

    unselectCLSN();

    if (m_activeElement == QElementSprite) {
        if (m_colorCapture)
            captureColor(position);
        if (m_frame)
            m_dragValue = QPoint(m_frame->offsetX(), m_frame->offsetY());
        else if (m_sprite)
            m_dragValue = m_sprite->offset();
    } else if (m_activeElement == QElementAnimCross) {
        if (m_frame)
            m_dragValue = QPoint(m_frame->offsetX(), m_frame->offsetY());
    }
}

void QSprRender::mouseReleased(QMouseEvent* event)
{
    if (m_activeElement == QElementView) {
        if (QWidget* host = hostWidget())
            host->setCursor(Qt::OpenHandCursor);
    }
    // Another button released during a left drag ends that drag as the left
    // release would: the view already shows where it went (and axisChanged
    // said so), so the model follows rather than silently staying behind.
    const bool left = event->button() == Qt::LeftButton;
    const bool finish = left || m_pressed;
    m_pressed = false;

    if (finish) {
        switch (m_activeElement) {
        case QElementSprite:
        case QElementAnimCross:
            // The model learns of a drag once, when it ends.
            if (m_moved) {
                if (m_frame) {
                    // The bracket makes the rewritten line one step of the
                    // AIR text's undo and one updated() for the editors.
                    if (m_animations)
                        m_animations->beginChange();
                    m_frame->setOffset(m_dragValue);
                    if (m_animations)
                        m_animations->endChange();
                } else if (m_renderMode == QRenderSprite && m_sprite)
                    m_sprite->setOffset(m_dragValue);
            }
            break;
        case QElementBox:
        case QElementSizerTopLeft:
        case QElementSizerTop:
        case QElementSizerTopRight:
        case QElementSizerRight:
        case QElementSizerLeft:
        case QElementSizerBottomLeft:
        case QElementSizerBottom:
        case QElementSizerBottomRight:
            releaseCLSN();
            break;
        default:
            break;
        }
        // The left release that follows has nothing left to finish.
        if (!left)
            m_activeElement = QElementView;
    }
    if (event->button() == Qt::RightButton) {
        if (m_clsnCreation)
            clsnCreationMode(false, m_clsnCreationType);
        emit clsnModeExit();
    }

    m_moved = false;
}

void QSprRender::mouseMoved(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (event->modifiers() == Qt::ControlModifier) {
        if (QWidget* host = hostWidget())
            host->setCursor(Qt::OpenHandCursor);
    } else {
        setupCursor(m_pressed ? m_activeElement : hitTest(position));
    }
    emit cursorChanged(position - m_crossPos);

    if (!m_pressed)
        return;
    if (m_colorCapture && m_activeElement != QElementView) {
        // Picking colours: the pointer samples, it drags nothing.
        captureColor(position);
        return;
    }

    const QPoint d = dragStep(position);
    if (d.isNull())
        return;
    m_moved = true;

    const float z = zoomFactor();
    // The values dragged may be a file's, at the ends of the int range: they
    // stop there, and the view rectangles at the view's range.
    const QPoint minusD(-std::max(d.x(), -std::numeric_limits<int>::max()),
        -std::max(d.y(), -std::numeric_limits<int>::max()));
    auto shift = [&](QRect& r) {
        const QPoint s = zoomed(d, z);
        const QPoint from = r.topLeft();
        const QPoint to(viewPixel(double(from.x()) + s.x()), viewPixel(double(from.y()) + s.y()));
        r.translate(to - from);
    };
    switch (m_activeElement) {
    case QElementView: {
        const QPoint pos = saturatedAdd(m_crossPos, d);
        setCrossPos(pos.x(), pos.y());
        updateBounds();
        break;
    }
    case QElementSprite:
    case QElementAnimCross:
        // A frame offset moves with the picture; a sprite axis against it.
        if (m_activeElement == QElementSprite && !m_frame)
            m_dragValue = saturatedAdd(m_dragValue, minusD);
        else
            m_dragValue = saturatedAdd(m_dragValue, d);
        m_imageAxis = saturatedAdd(m_imageAxis, minusD);
        shift(m_rects[QLayerSprite]);
        shift(m_rects[QLayerAnimCross]);
        emit axisChanged(m_dragValue);
        break;
    case QElementExtraCross:
        extraAxis = saturatedAdd(extraAxis, d);
        shift(m_rects[QLayerExtraCross]);
        emit extraAxisChanged();
        break;
    case QElementHGuide:
        m_guidePos = saturatedAdd(m_guidePos, QPoint(0, d.y()));
        break;
    case QElementVGuide:
        m_guidePos = saturatedAdd(m_guidePos, QPoint(d.x(), 0));
        break;
    case QElementBox:
        sizeMoveCLSN(false, m_activeElement, zoomed(d, z));
        break;
    default:
        sizeMoveCLSN(true, m_activeElement, zoomed(d, z));
        break;
    }
    // Follow the pointer now rather than at the next event-loop turn.
    repaintHost();
}

void QSprRender::mouseWheel(QWheelEvent* event)
{
    const QPoint distance = centreDistance();
    m_zoomIndex = uchar(wheelZoomIndex(m_zoomIndex, event, wheelMaxIndex));
    keepCentre(distance);
    updateBounds();
    updateHost();
    event->accept();
}
