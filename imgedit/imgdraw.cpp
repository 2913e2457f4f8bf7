#include "imgdraw.h"

#include "imgpalette.h"

#include <QColor>
#include <QList>
#include <QPainter>

#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// Selection

namespace {

// Unselected pixels dim what lies below them; selected ones leave it as it is.
const QList<QRgb> maskColors = { 0x64000000u, 0x00FFFFFFu };

} // namespace

void QImageSelection::setSize(const QSize& size)
{
    m_mask = QImage(size, QImage::Format_Indexed8);
    m_mask.setColorTable(maskColors);
    if (!m_mask.isNull())
        m_mask.fill(1);
}

void QImageSelection::fromRect(const QRect& rect)
{
    if (m_mask.isNull())
        return;
    const QRect sel = rect.isNull() ? QRect() : (rect & m_mask.rect());
    for (int y = 0; y < m_mask.height(); ++y) {
        uchar* row = m_mask.scanLine(y);
        std::memset(row, 0, size_t(m_mask.width()));
        if (!sel.isEmpty() && y >= sel.top() && y <= sel.bottom())
            std::memset(row + sel.left(), 1, size_t(sel.width()));
    }
}

QImage QImageSelection::filter(const QImage& image, bool inside, unsigned int value) const
{
    if (image.size() != m_mask.size() || image.isNull())
        return image;
    QImage result = image;
    // Only one- and four-byte pixels are written in place; anything else is
    // made ARGB first rather than written past its rows.
    if (result.depth() != 8 && result.depth() != 32)
        result = result.convertToFormat(QImage::Format_ARGB32);
    const bool bytes = result.depth() == 8;
    for (int y = 0; y < result.height(); ++y) {
        const uchar* m = m_mask.constScanLine(y);
        uchar* row = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            if ((m[x] == 0) != inside)
                continue;
            if (bytes)
                row[x] = uchar(value);
            else
                reinterpret_cast<uint*>(row)[x] = value;
        }
    }
    return result;
}

void QImageSelection::render(QPainter* painter) const
{
    painter->drawImage(0, 0, m_mask);
}

// ---------------------------------------------------------------------------
// Painter

QImagePainter::QImagePainter(QImagePalette* palette, QImageSelection* selection)
    : m_palette(palette)
    , m_selection(selection)
{
}

QImagePainter::~QImagePainter() = default;

void QImagePainter::point(const QPoint& p)
{
    if (!hasImage())
        return;
    for (int y = p.y(); y < p.y() + m_width; ++y)
        for (int x = p.x(); x < p.x() + m_width; ++x)
            if (drawable(x, y) && canDraw(x, y))
                setPixel(x, y);
}

void QImagePainter::line(const QPoint& a, const QPoint& b)
{
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    const int ax = std::abs(dx), ay = std::abs(dy);
    int x = a.x(), y = a.y();
    point(a);
    if (ax >= ay) {
        int err = ax / 2;
        for (int i = 0; i < ax; ++i) {
            err += ay;
            if (err >= ax) {
                y += sy;
                err -= ax;
            }
            x += sx;
            point(QPoint(x, y));
        }
    } else {
        int err = ay / 2;
        for (int i = 0; i < ay; ++i) {
            err += ax;
            if (err >= ay) {
                x += sx;
                err -= ay;
            }
            y += sy;
            point(QPoint(x, y));
        }
    }
}

void QImagePainter::floodFill(const QPoint& p)
{
    // The fill writes the plain colour: a remapping setPixel could write the
    // target value back and never finish.
    if (!hasImage() || !m_remap.isEmpty())
        return;
    // The start is tested before its value is read: outside the image there
    // is nothing to read.
    if (!drawable(p.x(), p.y()))
        return;
    const unsigned int target = pixel(p.x(), p.y());
    if (target == m_color)
        return;
    const int w = m_image->width(), h = m_image->height();
    auto same = [&](int x, int y) { return drawable(x, y) && pixel(x, y) == target; };

    QList<QPoint> stack;
    stack.reserve(1024);
    stack.append(p);
    while (!stack.isEmpty()) {
        const QPoint q = stack.takeLast();
        const int x = q.x();
        int y = q.y();
        while (y >= 0 && same(x, y))
            --y;
        ++y;
        if (y >= h)
            continue;
        bool leftOpen = false, rightOpen = false;
        while (y < h && same(x, y)) {
            setPixel(x, y);
            if (x > 0) {
                const bool left = same(x - 1, y);
                if (!leftOpen && left) {
                    stack.append(QPoint(x - 1, y));
                    leftOpen = true;
                } else if (leftOpen && !left) {
                    leftOpen = false;
                }
            }
            if (x < w - 1) {
                const bool right = same(x + 1, y);
                if (!rightOpen && right) {
                    stack.append(QPoint(x + 1, y));
                    rightOpen = true;
                } else if (rightOpen && !right) {
                    rightOpen = false;
                }
            }
            ++y;
        }
    }
}

// ---------------------------------------------------------------------------
// Indexed

uchar QIndexPainter::color(const QPoint& p)
{
    if (!hasImage() || !m_image->rect().contains(p))
        return 0;
    return m_image->constScanLine(p.y())[p.x()];
}

bool QIndexPainter::canDraw(int x, int y)
{
    return m_remap.isEmpty() || m_remap.contains(m_image->constScanLine(y)[x]);
}

void QIndexPainter::setPixel(int x, int y)
{
    uchar* px = m_image->scanLine(y) + x;
    *px = m_remap.isEmpty() ? uchar(m_color) : m_remap.value(*px);
}

// ---------------------------------------------------------------------------
// RGBA

uchar QRGBAPainter::opaqueIndex(uint argb) const
{
    return m_palette ? m_palette->index(QColor(qRed(argb), qGreen(argb), qBlue(argb), 255)) : 0;
}

void QRGBAPainter::setColor(uchar index)
{
    m_color = m_palette ? m_palette->color(index) : 0;
}

uchar QRGBAPainter::color(const QPoint& p)
{
    if (!hasImage() || !m_image->rect().contains(p))
        return 0;
    return opaqueIndex(pixel(p.x(), p.y()));
}

bool QRGBAPainter::canDraw(int x, int y)
{
    return m_remap.isEmpty() || m_remap.contains(opaqueIndex(pixel(x, y)));
}

void QRGBAPainter::setPixel(int x, int y)
{
    uint* px = reinterpret_cast<uint*>(m_image->scanLine(y)) + x;
    if (m_remap.isEmpty())
        *px = m_color;
    else if (m_palette)
        *px = m_palette->color(m_remap.value(opaqueIndex(*px)));
}
