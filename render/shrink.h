#pragma once

#include <QImage>

class QPainter;
class QRect;

// `image` shrunk to `size` (no larger on either axis), each pixel taking the
// most opaque pixel of its block. A plain scaled draw samples one pixel in
// every few, and the one-pixel lines of the resolution guides fall between
// the samples and vanish.
QImage shrinkKeepingLines(const QImage& image, QSize size);

// Draws a picture into a rectangle: scaled as usual at its size or larger,
// through a cached shrinkKeepingLines copy when smaller.
class QLineKeepingDraw
{
public:
    void draw(QPainter* painter, const QRect& area, const QImage& image);

private:
    QImage m_shrunk;
    qint64 m_from = 0;
};
