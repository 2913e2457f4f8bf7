/*
 * Keeps two copies of an image: the given one, from which sizes and indices are read, and the
 * painted one, whose colour table setPalette may replace. Zooming resizes the widget and painting
 * stretches the picture over it, so pointer positions divided by the zoom give image pixels.
 */
#include "imgwidget.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

QImageWidget::QImageWidget(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
}

void QImageWidget::setImage(const QImage& image)
{
    m_image = image;
    m_shown = image;
    setZoom(m_zoom);
}

void QImageWidget::setZoom(float zoom)
{
    m_zoom = zoom;
    setGeometry(x(), y(), int(float(m_image.width()) * zoom), int(float(m_image.height()) * zoom));
}

void QImageWidget::setPalette(QRGBA (*palette)[256])
{
    if (m_image.isNull() || !palette)
        return;
    QVector<QRgb> table;
    getRgbPal(palette, table);
    m_shown.setColorTable(table);
    update();
}

void QImageWidget::setMovable(bool horizontal, bool vertical)
{
    m_movableX = horizontal;
    m_movableY = vertical;
}

void QImageWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(QRect(0, 0, width(), height()), m_shown);
}

void QImageWidget::reportIndex(const QPointF& pos)
{
    if (m_image.format() != QImage::Format_Indexed8 || !(m_zoom > 0.0f))
        return;
    // Rounded down rather than cast, so that -0.5 becomes -1 and is rejected instead of hitting
    // pixel 0. At zoom 2, x = 5 gives pixel 2.
    const double px = std::floor(pos.x() / double(m_zoom));
    const double py = std::floor(pos.y() / double(m_zoom));
    if (px < 0 || py < 0 || px >= m_image.width() || py >= m_image.height())
        return;
    emit colorClicked(uchar(m_image.pixelIndex(int(px), int(py))), m_button == Qt::LeftButton);
}

void QImageWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    event->accept();
    if (m_image.format() == QImage::Format_Indexed8) {
        // Remembered because button() of a move event is NoButton.
        m_button = int(event->button());
        reportIndex(event->position());
    }
    m_lastPos = event->position().toPoint();
}

void QImageWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    event->accept();
    reportIndex(event->position());
    const QPoint pos = event->position().toPoint();
    if ((m_movableX || m_movableY) && event->buttons() != Qt::NoButton) {
        // The pointer stays on the same image point: the widget follows it.
        const QPoint delta = pos - m_lastPos;
        // m_lastPos stays unchanged here: positions are relative to the widget, which has just
        // moved along with the pointer.
        move(x() + (m_movableX ? delta.x() : 0), y() + (m_movableY ? delta.y() : 0));
        return;
    }
    m_lastPos = pos;
}
