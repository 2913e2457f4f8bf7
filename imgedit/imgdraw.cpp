/*
 * Edits the pixels of one canvas image and decides which of them may change. A pen write passes
 * the selection's clip test, the image's bounds and the remap table before it reaches setPixel,
 * which tests nothing itself. Lines are rows of pen stamps and so go through the same tests. Flood
 * fills share one column-scan algorithm, run through an accessor that either calls the painter's
 * virtual methods or works on the raw rows. The painters own neither image, palette nor selection,
 * so all three must outlive their use.
 */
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

// An empty size gives a null mask with nothing to fill, and clipQuery then refuses every point
// because width and height are 0.
void QImageSelection::setSize(const QSize& size)
{
    m_mask = QImage(size, QImage::Format_Indexed8);
    m_mask.setColorTable(maskColors);
    if (!m_mask.isNull())
        m_mask.fill(1);
}

// Replaces the old selection instead of adding to it: each row is cleared, then the clipped span
// is set. On a 10 x 10 mask, a 5 x 5 rectangle at (8, 8) is cut to columns and rows 8 to 9, so two
// rows get two selected bytes each.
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
    // Equal sizes are what let the loops below index the mask with the image's own x and y.
    if (image.size() != m_mask.size() || image.isNull())
        return image;
    // The pixels are shared until the first scanLine call detaches them, so the caller's image is
    // not altered.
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
            // The pixels that get past this test have mask 0 when inside is true, or a nonzero
            // mask when it is false.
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

// The square grows right and down from p: width 3 at (4, 4) covers 4 to 6 on both axes, and a
// width of 0 draws nothing. Pixels that fail a test are skipped one by one, so a pen half off the
// image still draws its other half.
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
    // Stamped before the loops, so that a line of zero length still draws one point.
    point(a);
    // The longer axis advances on every step, the shorter one only when the error reaches the
    // longer length. From (0, 0) to (4, 2) err starts at 2, and the stamps land on (0, 0), (1, 1),
    // (2, 1), (3, 2) and (4, 2).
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

namespace {

// The column-scan fill over any pixel access: Access tells whether a pixel
// may be drawn and holds the target value (same), and writes the colour
// (set). One algorithm serves the generic painter and the fast ones.
template<typename Access> void columnFill(Access& a, QPoint start, int w, int h)
{
    // An explicit stack of seeds replaces recursion, so the size of the area does not deepen the
    // call stack.
    QList<QPoint> stack;
    stack.reserve(1024);
    stack.append(start);
    while (!stack.isEmpty()) {
        const QPoint q = stack.takeLast();
        const int x = q.x();
        int y = q.y();
        // Climbs to the top of the run, so that one seed covers its whole column segment. A seed
        // that an earlier column has already filled stops at once, and the pass then starts one
        // row lower.
        while (y >= 0 && a.same(x, y))
            --y;
        ++y;
        if (y >= h)
            continue;
        bool leftOpen = false, rightOpen = false;
        while (y < h && a.same(x, y)) {
            a.set(x, y);
            if (x > 0) {
                const bool left = a.same(x - 1, y);
                // One seed per unbroken run of matching neighbours is enough, as the climb finds
                // the rest of the run. Neighbours that match, differ and match again over three
                // rows push two seeds.
                if (!leftOpen && left) {
                    stack.append(QPoint(x - 1, y));
                    leftOpen = true;
                } else if (leftOpen && !left) {
                    leftOpen = false;
                }
            }
            if (x < w - 1) {
                const bool right = a.same(x + 1, y);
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

// Through the painter's own operations, for painters of other kinds.
struct VirtualAccess {
    QImagePainter& painter;
    const QImageSelection& selection;
    const QImage& image;
    unsigned int target;

    bool same(int x, int y) const
    {
        // clipQuery already rejects negative coordinates and points off the mask, so only the
        // image's far edges are left to test.
        return selection.clipQuery(x, y) && x < image.width() && y < image.height()
            && painter.pixel(x, y) == target;
    }
    void set(int x, int y) { painter.setPixel(x, y); }
};

// Straight on the scan lines of the image and the mask: what the two
// painters' pixel and setPixel do with an empty remap table, without a call
// per pixel.
template<typename T> struct RawAccess {
    uchar* bits;
    qsizetype bpl;
    const uchar* mask;
    qsizetype maskBpl;
    bool queries;
    int w;
    int h;
    T target;
    T color;

    // The raw pointers hold only while neither image is replaced or detached during the fill. The
    // smaller of the two sizes bounds the scan, since the mask and the image may differ.
    RawAccess(QImage& image, const QImageSelection& sel, T target, T color)
        : bits(image.bits())
        , bpl(image.bytesPerLine())
        , mask(sel.mask().constBits())
        , maskBpl(sel.mask().bytesPerLine())
        , queries(sel.queries())
        , w(qMin(image.width(), sel.mask().width()))
        , h(qMin(image.height(), sel.mask().height()))
        , target(target)
        , color(color)
    {
    }
    // With queries off the mask bytes are not read, but the mask's size still limits the area, as
    // in clipQuery.
    bool same(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < w && y < h && (!queries || mask[y * maskBpl + x] > 0)
            && reinterpret_cast<const T*>(bits + y * bpl)[x] == target;
    }
    void set(int x, int y) { reinterpret_cast<T*>(bits + y * bpl)[x] = color; }
};

} // namespace

bool QImagePainter::fillStart(const QPoint& p, unsigned int& target)
{
    // The fill writes the plain colour: a remapping setPixel could write the
    // target value back and never finish.
    if (!hasImage() || !m_remap.isEmpty())
        return false;
    // The start is tested before its value is read: outside the image there
    // is nothing to read.
    if (!drawable(p.x(), p.y()))
        return false;
    target = pixel(p.x(), p.y());
    // Filling with the value already there would leave same() true after each write, and the
    // columns would seed each other without end.
    return target != m_color;
}

void QImagePainter::floodFill(const QPoint& p)
{
    unsigned int target = 0;
    if (!fillStart(p, target))
        return;
    VirtualAccess access { *this, *m_selection, *m_image, target };
    columnFill(access, p, m_image->width(), m_image->height());
}

// ---------------------------------------------------------------------------
// Indexed

uchar QIndexPainter::color(const QPoint& p)
{
    // The 0 returned off the image is also a valid index, so a caller that must tell the two apart
    // has to test the point itself.
    if (!hasImage() || !m_image->rect().contains(p))
        return 0;
    return m_image->constScanLine(p.y())[p.x()];
}

void QIndexPainter::floodFill(const QPoint& p)
{
    unsigned int target = 0;
    if (!fillStart(p, target))
        return;
    RawAccess<uchar> access(*m_image, *m_selection, uchar(target), uchar(m_color));
    columnFill(access, p, m_image->width(), m_image->height());
}

// Once the table has entries, only pixels whose present index is one of its keys pass: with 5
// mapped to 9, a 5 may be written and a 3 may not.
bool QIndexPainter::canDraw(int x, int y)
{
    return m_remap.isEmpty() || (onImage(x, y) && m_remap.contains(uchar(pixel(x, y))));
}

// QMap::value gives 0 for a missing key, so in remap mode canDraw must have accepted the pixel
// first.
void QIndexPainter::setPixel(int x, int y)
{
    uchar* px = m_image->scanLine(y) + x;
    *px = m_remap.isEmpty() ? uchar(m_color) : m_remap.value(*px);
}

// ---------------------------------------------------------------------------
// RGBA

uchar QRGBAPainter::opaqueIndex(uint argb) const
{
    // Alpha is dropped before the lookup, so 0x80FF0000 and 0xFFFF0000 give the same index.
    return m_palette ? m_palette->index(QColor(qRed(argb), qGreen(argb), qBlue(argb), 255)) : 0;
}

void QRGBAPainter::setColor(uchar index)
{
    // The colour is looked up once, here, so a later change of the palette entry reaches the pen
    // only through another setColor call.
    m_color = m_palette ? m_palette->color(index) : 0;
}

uchar QRGBAPainter::color(const QPoint& p)
{
    if (!hasImage() || !m_image->rect().contains(p))
        return 0;
    return opaqueIndex(pixel(p.x(), p.y()));
}

// Compares whole ARGB values, not palette indices: a fill started on 0xFFFF0000 stops at
// 0x80FF0000, although color() reports the same index for both.
void QRGBAPainter::floodFill(const QPoint& p)
{
    unsigned int target = 0;
    if (!fillStart(p, target))
        return;
    RawAccess<uint> access(*m_image, *m_selection, target, m_color);
    columnFill(access, p, m_image->width(), m_image->height());
}

bool QRGBAPainter::canDraw(int x, int y)
{
    return m_remap.isEmpty() || (onImage(x, y) && m_remap.contains(opaqueIndex(pixel(x, y))));
}

// In remap mode the pixel's value is turned into an index, mapped, and replaced by the palette's
// colour for the result, so its former alpha is not kept. Without a palette the pixel stays as it
// was.
void QRGBAPainter::setPixel(int x, int y)
{
    uint* px = reinterpret_cast<uint*>(m_image->scanLine(y)) + x;
    if (m_remap.isEmpty())
        *px = m_color;
    else if (m_palette)
        *px = m_palette->color(m_remap.value(opaqueIndex(*px)));
}
