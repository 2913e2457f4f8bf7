/*
 * Trims, rotates, recolours and splits pictures, and uploads them as OpenGL textures. No state is
 * kept between calls, and a null picture gives an empty result, false or no action. The trimming
 * path measures the used area first and then copies it out; the rotating path shares one bounding
 * box between the size query and the pixel loop, and the two point helpers apply the same rotation
 * to single coordinates. What counts as background differs: trimming uses index 0 for indexed
 * pictures and the first pixel for 32-bit ones, while sheet splitting uses the index of the
 * top-left pixel.
 */
#include "mugen/image_ops.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QVector>

#include <cmath>
#include <cstring>

QRect cropImageRect(QImage image)
{
    if (image.isNull())
        return QRect();
    const QImage::Format fmt = image.format();
    const bool indexed = fmt == QImage::Format_Indexed8;
    if (!indexed && fmt != QImage::Format_RGB32 && fmt != QImage::Format_ARGB32
        && fmt != QImage::Format_ARGB32_Premultiplied)
        return QRect();

    // With nothing but background the loops leave these values alone, so right (0) stays below
    // left (100000). cropImage relies on that inverted rectangle to recognise a blank picture.
    int minX = 100000, minY = 100000, maxX = 0, maxY = 0;
    const int w = image.width(), h = image.height();
    if (indexed) {
        for (int y = 0; y < h; ++y) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                if (row[x] == 0)
                    continue;
                minX = qMin(minX, x);
                minY = qMin(minY, y);
                maxX = qMax(maxX, x);
                maxY = qMax(maxY, y);
            }
        }
    } else {
        // All 32 bits are compared, so a pixel of the same colour but another alpha counts as
        // content.
        const uint bg = reinterpret_cast<const uint*>(image.constScanLine(0))[0];
        for (int y = 0; y < h; ++y) {
            const uint* row = reinterpret_cast<const uint*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                if (row[x] == bg)
                    continue;
                minX = qMin(minX, x);
                minY = qMin(minY, y);
                maxX = qMax(maxX, x);
                maxY = qMax(maxY, y);
            }
        }
    }
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

// True only when the picture really shrank; on false both `image` and `offset` are untouched.
// `offset` is where the kept area began in the old picture.
bool cropImage(QImage& image, QPoint& offset)
{
    const QRect r = cropImageRect(image);
    if (r.isNull() || r.right() < r.left() || r.bottom() < r.top())
        return false;
    if (r.left() <= 0 && r.top() <= 0 && r.right() >= image.width() - 1
        && r.bottom() >= image.height() - 1)
        return false;
    offset = r.topLeft();
    image = image.copy(r);
    return true;
}

namespace {

// The rotated corners' bounds, with the origin at the image's top-left corner.
QRect rotatedBox(QSize size, float angle)
{
    const float s = std::sin(angle), c = std::cos(angle);
    const int w = size.width(), h = size.height();
    // The fourth corner, (0, 0), does not move and is covered by the zeros the bounds start from.
    // A 4 by 2 picture given a quarter turn has corners at (-2, 0), (-2, 4) and (0, 4), so its box
    // starts at x = -2 and is 2 wide and 4 high.
    const int cx[3] = { 0, w, w }, cy[3] = { h, h, 0 };
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 3; ++i) {
        const int x = int(float(cx[i]) * c - float(cy[i]) * s);
        const int y = int(float(cx[i]) * s + float(cy[i]) * c);
        minX = qMin(minX, x);
        maxX = qMax(maxX, x);
        minY = qMin(minY, y);
        maxY = qMax(maxY, y);
    }
    return QRect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

QSize rotatedImageSize(QSize size, float angle)
{
    return rotatedBox(size, angle).size();
}

// Walks the result's pixels and turns each one back to its source, truncating to whole pixels
// without blending, so indices stay valid and no holes appear. `angle` is in radians. `fill` is an
// index (low byte) for indexed pictures and a whole pixel value for the others.
QImage rotateImage(QImage image, float angle, uint fill)
{
    const QImage::Format fmt = image.format();
    if (image.isNull()
        || (fmt != QImage::Format_Indexed8 && fmt != QImage::Format_RGB32
            && fmt != QImage::Format_ARGB32))
        return QImage();
    const float s = std::sin(angle), c = std::cos(angle);
    const int w = image.width(), h = image.height();
    const QRect box = rotatedBox(image.size(), angle);
    const int minX = box.left(), minY = box.top();
    QImage result(box.size(), fmt);
    if (result.isNull())
        return result;
    const bool indexed = fmt == QImage::Format_Indexed8;
    // The loop below writes only the indexed pixels that have a source, so the rest must hold the
    // fill beforehand.
    if (indexed)
        result.fill(uint(fill & 0xFF));
    for (int y = 0; y < result.height(); ++y) {
        uchar* dst = result.scanLine(y);
        const float Y = float(y + minY);
        for (int x = 0; x < result.width(); ++x) {
            const float X = float(x + minX);
            // The inverse of the rotation in rotatedBox; minX and minY were added back first
            // because the result's pixel (0, 0) is the box's corner, not the rotation's origin.
            const int sx = int(X * c + Y * s);
            const int sy = int(Y * c - X * s);
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            if (indexed) {
                if (inside)
                    dst[x] = image.constScanLine(sy)[sx];
            } else {
                reinterpret_cast<uint*>(dst)[x]
                    = inside ? reinterpret_cast<const uint*>(image.constScanLine(sy))[sx] : fill;
            }
        }
    }
    return result;
}

// Same rotation as rotatedBox about (0, 0), but rounded to the nearest integer rather than
// truncated.
int xComp(QPoint p, float angle)
{
    const double a = angle;
    return qRound(p.x() * std::cos(a) - p.y() * std::sin(a));
}

int yComp(QPoint p, float angle)
{
    const double a = angle;
    return qRound(p.x() * std::sin(a) + p.y() * std::cos(a));
}

QImage adaptToPalette(QImage image, QRGBA (&palette)[256])
{
    if (image.isNull())
        return QImage();
    // Must be settled before the conversion to ARGB32 below, which hides the original format and
    // colour table.
    bool opaque = image.format() != QImage::Format_ARGB32;
    if (opaque && image.format() == QImage::Format_Indexed8) {
        for (QRgb c : image.colorTable()) {
            if (qAlpha(c) != 255) {
                opaque = false;
                break;
            }
        }
    }
    // An opaque picture keeps the palette's alpha in the table, so that its
    // black pixels find an opaque black rather than the transparent entry 0.
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        const QRGBA& e = palette[i];
        table[i] = qRgba(e.r, e.g, e.b, opaque ? e.a : 255);
    }
    // Indexed pictures are expanded to real colours first; otherwise the last conversion would
    // find the format already right and not match colours against the new table.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return image.convertToFormat(QImage::Format_Indexed8, table);
}

// Returns the bounds of each group of touching pixels, diagonals included, in the order a row by
// row scan meets them. The fill erases what it visits, hence the private copy, and no pixel is
// counted twice.
QList<QRect> extractSpriteSheet(QImage image)
{
    QList<QRect> result;
    if (image.isNull() || image.format() != QImage::Format_Indexed8)
        return result;
    image.detach();
    const int w = image.width(), h = image.height();
    const uchar b = image.constScanLine(0)[0];
    auto px = [&](int x, int y) -> uchar& { return image.scanLine(y)[x]; };

    QVector<QPoint> stack;
    stack.reserve(1024);
    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            if (px(sx, sy) == b)
                continue;
            // A stray pixel at (5, 5) ends with all four bounds at 5 and is dropped by the test
            // after the fill.
            int left = 999999, top = 999999, right = 1, bottom = 1;
            stack.append(QPoint(sx, sy));
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                const int x = p.x();
                int y = p.y();
                // Climbs to the top of the vertical run, so any one point of a run is enough to
                // fill it all.
                while (y >= 0 && px(x, y) != b)
                    --y;
                ++y;
                // A run can be pushed more than once. If it was erased meanwhile, the climb does
                // not move and y ends one row below the point, perhaps past the last row.
                if (y >= h)
                    continue;
                // One flag per neighbour direction: set while the run of
                // sprite pixels beside the span has a point on the stack.
                bool fl = false, fr = false, ful = false, fur = false, fdl = false, fdr = false;
                auto visit = [&](int nx, int ny, bool& flag) {
                    if (nx < 0 || nx >= w || ny < 0 || ny >= h)
                        return;
                    const bool fg = px(nx, ny) != b;
                    if (!flag && fg) {
                        stack.append(QPoint(nx, ny));
                        flag = true;
                    } else if (flag && !fg) {
                        flag = false;
                    }
                };
                while (y < h && px(x, y) != b) {
                    px(x, y) = b;
                    visit(x - 1, y, fl);
                    visit(x + 1, y, fr);
                    visit(x - 1, y - 1, ful);
                    visit(x + 1, y - 1, fur);
                    visit(x - 1, y + 1, fdl);
                    visit(x + 1, y + 1, fdr);
                    left = qMin(left, x);
                    right = qMax(right, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                    ++y;
                }
            }
            // The bounds start at right = bottom = 1, which lies past the
            // edge of a sheet one pixel high or wide.
            if (left != right || top != bottom)
                result.append(QRect(QPoint(left, top), QPoint(right, bottom)) & image.rect());
        }
    }
    return result;
}

int nextPOT(int v)
{
    if (v <= 0)
        return 0;
    // Copies the highest set bit into every lower one, then adds 1. Subtracting 1 first keeps
    // exact powers: 300 gives 299, 511, 512, while 256 gives 255, 255, 256.
    unsigned int u = unsigned(v) - 1;
    u |= u >> 1;
    u |= u >> 2;
    u |= u >> 4;
    u |= u >> 8;
    u |= u >> 16;
    return int(u + 1);
}

QImage padImageToPOT(const QImage& image)
{
    if (image.isNull())
        return QImage();
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage pot(nextPOT(src.width()), nextPOT(src.height()), QImage::Format_ARGB32);
    if (pot.isNull())
        return pot;
    // New image memory is uninitialised; this makes the area right of and below the picture
    // transparent.
    pot.fill(0);
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(pot.scanLine(y), src.constScanLine(y), size_t(src.width()) * 4);
    return pot;
}

// Needs a current context; without one nothing is changed. A nonzero `texture` is reused and its
// contents replaced, and it stays bound afterwards. `width` and `height` may be null and receive
// the uploaded size, padding included.
void textureFromImage(QImage image, GLuint& texture, uint* width, uint* height)
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (image.isNull() || !ctx)
        return;
    QOpenGLFunctions* gl = ctx->functions();
    if (!gl->hasOpenGLFeature(QOpenGLFunctions::NPOTTextures))
        image = padImageToPOT(image);
    // GL takes the first row as the bottom one.
    const QImage tex = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
    if (tex.isNull())
        return;
    if (texture == 0)
        gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // No mipmaps are uploaded, and GL's default minifying filter would need them.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width(), tex.height(), 0, GL_RGBA,
        GL_UNSIGNED_BYTE, tex.constBits());
    if (width)
        *width = uint(tex.width());
    if (height)
        *height = uint(tex.height());
}
