/*
 * Shrinks pictures by keeping the most opaque source pixel for each target pixel, and caches the
 * result so that repeated draws at one size do not scan the image again.
 */
#include "shrink.h"

#include <QPainter>
#include <QVector>

QImage shrinkKeepingLines(const QImage& image, QSize size)
{
    if (size.isEmpty())
        return QImage();
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const int w = source.width();
    const int h = source.height();
    QVector<int> column(w);
    // Maps source to target columns, 64-bit to avoid overflow: from 1280 to 320 wide, column 5
    // goes to 1.
    for (int x = 0; x < w; ++x)
        column[x] = int(qint64(x) * size.width() / w);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(int(qint64(y) * size.height() / h)));
        for (int x = 0; x < w; ++x) {
            QRgb& target = row[column[x]];
            // On equal opacity the pixel met first stays.
            if (qAlpha(in[x]) > qAlpha(target))
                target = in[x];
        }
    }
    return out;
}


void QLineKeepingDraw::draw(QPainter* painter, const QRect& area, const QImage& image)
{
    if (area.width() >= image.width() && area.height() >= image.height()) {
        painter->drawImage(area, image);
        return;
    }
    // The cache key changes when the image's contents do, so an altered picture is shrunk anew.
    if (m_shrunk.size() != area.size() || m_from != image.cacheKey()) {
        m_shrunk = shrinkKeepingLines(image, area.size());
        m_from = image.cacheKey();
    }
    if (!m_shrunk.isNull())
        painter->drawImage(area.topLeft(), m_shrunk);
}
