#include "sprrender.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

void QSprRender::zoomActual()
{
    // not yet
}

void QSprRender::addZoom()
{
    // not yet
}

void QSprRender::subZoom()
{
    // not yet
}

void QSprRender::validateZoom()
{
    // not yet
}

QRenderElement QSprRender::hitTest(QPoint)
{
    return QElementView; // not yet
}

void QSprRender::setupCursor(QRenderElement)
{
    // not yet
}

QPoint QSprRender::dragStep(QPoint)
{
    return QPoint(); // not yet
}

void QSprRender::captureColor(QPoint)
{
    // not yet
}

void QSprRender::keyPressed(QKeyEvent*)
{
    // not yet
}

void QSprRender::keyReleased(QKeyEvent*)
{
    // not yet
}

void QSprRender::mousePressed(QMouseEvent*)
{
    // not yet
}

void QSprRender::mouseReleased(QMouseEvent*)
{
    // not yet
}

void QSprRender::mouseMoved(QMouseEvent*)
{
    // not yet
}

void QSprRender::mouseWheel(QWheelEvent*)
{
    // not yet
}
