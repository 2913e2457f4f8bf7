#include "sprrender.h"

#include <QPainter>

void QSprRender::clsnCreationMode(bool on, QCollisionBoxType type)
{
    // not yet
    Q_UNUSED(on);
    Q_UNUSED(type);
}

void QSprRender::unselectCLSN()
{
    // not yet
}

void QSprRender::updateCLSNs()
{
    // not yet
}

void QSprRender::moveCLSNs(QPoint)
{
    // not yet
}

void QSprRender::removeCLSNs()
{
    // not yet
}

void QSprRender::changeCLSNType(bool)
{
    // not yet
}

bool QSprRender::copyCLSNs()
{
    return false; // not yet
}

bool QSprRender::pasteCLSNs()
{
    return false; // not yet
}

bool QSprRender::hitTestCLSN(QPoint, QRenderElement&)
{
    return false; // not yet
}

void QSprRender::updateCLSNSizers()
{
    // not yet
}

void QSprRender::sizeMoveCLSN(bool, QRenderElement, QPoint)
{
    // not yet
}

QRect QSprRender::adjustCLSN(QRect, float) const
{
    return QRect(); // not yet
}

void QSprRender::renderCLSNs(QPainter*, uchar)
{
    // not yet
}

void QSprRender::updateCLSNRects()
{
    // not yet
}

void QSprRender::pressCLSN(Qt::KeyboardModifiers)
{
    // not yet
}

void QSprRender::pressCLSNSizer()
{
    // not yet
}

void QSprRender::createCLSN(QPoint)
{
    // not yet
}

void QSprRender::releaseCLSN()
{
    // not yet
}

QCollisionBoxType QSprRender::clsnType(const QClsnEntry& entry) const
{
    return entry.box && entry.box->parent() ? entry.box->parent()->clsnType() : m_clsnCreationType;
}

QColor QSprRender::clsnColor(QCollisionBoxType type) const
{
    // Colours are kept in the order Clsn1, Clsn1Default, Clsn2, Clsn2Default.
    static const int slot[4] = { 0, 2, 1, 3 };
    return m_clsnColors[slot[type & 3]];
}
