#pragma once

#include "foundation/pal.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

// Shows one image at a zoom factor. For an 8-bit indexed image it reports the
// palette index under the pointer on a press and while a button is held.
// A palette set for display changes the colours shown only: the indices
// reported stay those of the image given.
class QImageWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QImageWidget(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    QImage shownImage() const { return m_shown; }
    float zoom() const { return m_zoom; }

    void setImage(const QImage& image);
    // Resizes the widget to the zoomed image, keeping its position.
    void setZoom(float zoom);
    // Replaces the colours shown; ignored without an image.
    void setPalette(QRGBA (*palette)[256]);
    // Lets the user drag the widget inside its parent along the axes given.
    // A drag still reports the indices passed over.
    void setMovable(bool horizontal, bool vertical);

signals:
    void colorClicked(uchar index, bool left);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void reportIndex(const QPointF& pos);

    QImage m_image;
    QImage m_shown;
    float m_zoom = 1.0f;
    bool m_movableX = false;
    bool m_movableY = false;
    QPoint m_lastPos;
    int m_button = Qt::NoButton;
};
