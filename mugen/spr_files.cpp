// Writing a sprite as an image file aligned on a common axis. Kept apart from
// the model so that programs which never write images do not pull in the codecs.

#include "mugen/image.h"
#include "mugen/spr.h"

#include <cstring>

bool QSprite::saveAligned(const QString& fileName, QPoint axis, QPoint extent)
{
    const QImage img = image(Remapped);
    if (img.isNull())
        return false;
    const int w = axis.x() + extent.x();
    const int h = axis.y() + extent.y();
    QImage canvas(w, h, img.format());
    if (canvas.isNull())
        return false;
    canvas.setColorTable(img.colorTable());
    canvas.fill(0);
    const int bpp = img.depth() / 8;
    const int left = axis.x() - m_x;
    const int top = axis.y() - m_y;
    // Clip to the canvas: a set of extents that leaves the sprite out must
    // not write outside it.
    for (int y = 0; y < img.height(); ++y) {
        const int cy = top + y;
        if (cy < 0 || cy >= h)
            continue;
        const int x0 = qMax(0, -left);
        const int x1 = qMin(img.width(), w - left);
        if (x1 <= x0)
            continue;
        std::memcpy(canvas.scanLine(cy) + (left + x0) * bpp, img.constScanLine(y) + x0 * bpp,
            size_t((x1 - x0) * bpp));
    }
    return saveImage(fileName, canvas);
}
