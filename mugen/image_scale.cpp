/*
 * Scales images to an exact size, either straight from the source by nearest or bilinear sampling,
 * or by first enlarging by a whole factor (EPX or HQx) and then fitting the rest. resizeImage
 * dispatches on the filter, and the two enlarging scalers call it again with their second filter
 * when their whole factor missed the requested size. Arguments are checked first, then the size,
 * and only then is memory taken; failures come back as a null image. Nearest and EPX copy pixel
 * values as they are, while bilinear and HQx compute new colours and must search the palette again
 * for indexed images.
 */
#include "foundation/prompt.h"
#include "hqx/hq2x.h"
#include "hqx/hq3x.h"
#include "hqx/hq4x.h"
#include "mugen/image_ops.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Bytes per pixel of the formats scaling handles; 0 for the others.
int pixelBytes(const QImage& image)
{
    // The choice rests on depth alone, not on the exact format; a null image has depth 0 and lands
    // in the default branch.
    switch (image.depth()) {
    case 8:
        return 1;
    case 32:
        return 4;
    default:
        return 0;
    }
}

// False, after telling the user, when an image of w x h pixels would be too
// large to build. Checked before anything is allocated.
bool scaledSizeAllowed(qint64 w, qint64 h)
{
    // The sides are tested before the product, so w * h is at most 2^30 when it is computed. 8192
    // x 8192 is exactly 2^26 pixels and still passes; 32768 x 2049 passes both side tests but
    // fails on the product.
    if (w <= maxScaledImageSide && h <= maxScaledImageSide && w * h <= maxScaledImagePixels)
        return true;
    QPrompt::warning(nullptr, QCoreApplication::translate("QImageResize", "Image scaling"),
        QCoreApplication::translate("QImageResize",
            "The image cannot be scaled to %1 x %2 pixels: "
            "the result would be too large.")
            .arg(w)
            .arg(h));
    return false;
}

// Null source, empty size or unsupported format: nothing to scale.
bool validScaleArgs(const QImage& image, QSize size)
{
    // Callers run this before scaledSizeAllowed, so an empty request fails silently instead of
    // raising a message. It also keeps zero out of the later divisions by the source and result
    // sides.
    return !image.isNull() && size.width() > 0 && size.height() > 0 && pixelBytes(image) != 0;
}

// The larger of the two side ratios: 10 x 10 to 25 x 40 gives 4.0, not 2.5. The image must not be
// null, since its sides are divisors.
double magnification(const QImage& image, QSize size)
{
    return qMax(double(size.height()) / image.height(), double(size.width()) / image.width());
}

// The palette entry nearest to a colour, remembered for the colours seen
// last: an interpolated picture repeats its colours, and each search goes
// over the 256 entries (four seconds for a two-layer 1024 x 1024 rotation).
class NearestEntries
{
public:
    // Keeps a reference, so the palette object must outlive this one and must not change while
    // slots are filled.
    explicit NearestEntries(const QRGBPalette& palette)
        : m_palette(palette)
    {
    }

    // Each colour has exactly one slot. A different colour that hashes there overwrites it, which
    // costs a new search later but never changes the answer, because the full key is compared.
    uchar index(const QRGBA& c)
    {
        // The four channels fill separate bytes, so equal keys mean equal colours, alpha included.
        // Widening before the shift keeps a high alpha out of the sign bit of an int.
        const quint32 key = quint32(c.r) | quint32(c.g) << 8 | quint32(c.b) << 16
            | quint32(c.a) << 24;
        // The product wraps at 32 bits and its top 12 bits select the slot, so the result is
        // within 0..4095. Key 1, for example, goes to slot 2531.
        Slot& slot = m_slots[(key * 2654435761u) >> (32 - Bits)];
        // An unused slot has key 0, which is also the key of a colour with four zero channels.
        // Without the index test that colour would count as found and return -1 cast to a byte.
        if (slot.index < 0 || slot.key != key) {
            slot.key = key;
            slot.index = m_palette.index(c);
        }
        return uchar(slot.index);
    }

private:
    static constexpr int Bits = 12;
    struct Slot {
        quint32 key = 0;
        int index = -1;
    };
    const QRGBPalette& m_palette;
    std::vector<Slot> m_slots = std::vector<Slot>(size_t(1) << Bits);
};

} // namespace

QImage resizeImage(QImage image, QSize size, QRGBA (&palette)[256], QImageResizeFilter filter)
{
    switch (filter) {
    case QImageResizeNearest:
        return resizeImageNearest(image, size);
    case QImageResizeBilinear:
        return resizeImageBilinear(image, size, palette);
    case QImageResizeEPXNearest:
        return resizeImageEPX(image, size, palette, QImageResizeNearest);
    case QImageResizeEPXBilinear:
        return resizeImageEPX(image, size, palette, QImageResizeBilinear);
    case QImageResizeHQxNearest:
        return resizeImageHQxX(image, size, palette, QImageResizeNearest);
    case QImageResizeHQxBilinear:
        return resizeImageHQxX(image, size, palette, QImageResizeBilinear);
    // A value outside the enum gives a null image.
    default:
        return QImage();
    }
}

QImage resizeImageNearest(QImage image, QSize size)
{
    if (!validScaleArgs(image, size) || !scaledSizeAllowed(size.width(), size.height()))
        return QImage();
    const int bpp = pixelBytes(image);
    const int sw = image.width(), sh = image.height();
    const int dw = size.width(), dh = size.height();
    QImage result(dw, dh, image.format());
    if (result.isNull())
        return result;
    // 16.16 fixed point. The +1 lets the last result pixel reach the last
    // source pixel when reducing; when enlarging a lot it can overshoot by
    // one, so the source index is clamped.
    const qint64 xStep = (qint64(sw) << 16) / dw + 1;
    // Six rows enlarged to nine show the need for the +1: 393216 / 9 is cut to 43690, and three
    // steps give 131070, still source row 1. With 43691 they give 131073, which is row 2 as it
    // should be.
    const qint64 yStep = (qint64(sh) << 16) / dh + 1;
    qint64 yAcc = 0;
    for (int y = 0; y < dh; ++y, yAcc += yStep) {
        // One source row stretched to 32768 has a step of 3, so the last position is 98301, or row
        // 1 after the shift. The clamp brings it back to row 0.
        const int sy = int(qMin<qint64>(yAcc >> 16, sh - 1));
        const uchar* src = image.constScanLine(sy);
        uchar* dst = result.scanLine(y);
        qint64 xAcc = 0;
        if (bpp == 1) {
            for (int x = 0; x < dw; ++x, xAcc += xStep)
                dst[x] = src[qMin<qint64>(xAcc >> 16, sw - 1)];
        } else {
            const uint* s = reinterpret_cast<const uint*>(src);
            uint* d = reinterpret_cast<uint*>(dst);
            for (int x = 0; x < dw; ++x, xAcc += xStep)
                d[x] = s[qMin<qint64>(xAcc >> 16, sw - 1)];
        }
    }
    return result;
}

QImage resizeImageBilinear(QImage image, QSize size, QRGBA (&palette)[256])
{
    if (!validScaleArgs(image, size) || !scaledSizeAllowed(size.width(), size.height()))
        return QImage();
    const bool indexed = pixelBytes(image) == 1;
    const int sw = image.width(), sh = image.height();
    const int dw = size.width(), dh = size.height();
    QImage result(dw, dh, image.format());
    if (result.isNull())
        return result;
    // Must be declared before the cache below, which refers to it and is valid for this palette
    // only.
    QRGBPalette pal(&palette);
    NearestEntries nearest(pal);
    // Source pixels per result pixel. From width 4 to 8 this is 0.5, so result column 3 falls at
    // 1.5 and takes half each of source columns 1 and 2.
    const float sx = float(sw) / float(dw);
    const float sy = float(sh) / float(dh);

    // Indexed pixels are turned into colours before mixing, because an average of two indexes says
    // nothing about the colours between them.
    auto at = [&](int x, int y) -> QRGBA {
        const uchar* row = image.constScanLine(y);
        if (indexed)
            return palette[row[x]];
        return QRGBA(reinterpret_cast<const uint*>(row)[x]);
    };
    // Intermediate rows keep their low 8 bits only.
    auto lerp = [](int c0, int c1, float d) { return int(float(c0) * (1 - d) + float(c1) * d); };
    // Mixes along x in the upper and lower row, then along y between the two. Corners 0, 100 above
    // and 200, 100 below with dx = dy = 0.5 give 50 and 150, then 100. Fractions are cut off, not
    // rounded.
    auto mix = [&](int c00, int c10, int c01, int c11, float dx, float dy) {
        const int top = lerp(c00, c10, dx) & 0xFF;
        const int bottom = lerp(c01, c11, dx) & 0xFF;
        return uchar(lerp(top, bottom, dy));
    };

    for (int y = 0; y < dh; ++y) {
        const float fy = float(y) * sy;
        const int y0 = int(std::floor(fy));
        // The last row has no neighbour below and is mixed with itself, which keeps the read
        // inside the image. Columns do the same with x1.
        const int y1 = y0 + 1 < sh ? y0 + 1 : y0;
        const float dy = fy - float(y0);
        uchar* dst = result.scanLine(y);
        for (int x = 0; x < dw; ++x) {
            const float fx = float(x) * sx;
            const int x0 = int(std::floor(fx));
            const int x1 = x0 + 1 < sw ? x0 + 1 : x0;
            const float dx = fx - float(x0);
            const QRGBA c00 = at(x0, y0), c10 = at(x1, y0), c01 = at(x0, y1), c11 = at(x1, y1);
            QRGBA c;
            c.r = mix(c00.r, c10.r, c01.r, c11.r, dx, dy);
            c.g = mix(c00.g, c10.g, c01.g, c11.g, dx, dy);
            c.b = mix(c00.b, c10.b, c01.b, c11.b, dx, dy);
            c.a = mix(c00.a, c10.a, c01.a, c11.a, dx, dy);
            // A mixed colour need not exist in the palette, so an indexed result stores the entry
            // found for it.
            if (indexed)
                dst[x] = nearest.index(c);
            else
                reinterpret_cast<uint*>(dst)[x] = c.toQRgb();
        }
    }
    return result;
}

// Turns each source pixel into a 2 x 2 block by comparing it with its four direct neighbours.
// Values are compared exactly, so two indexes with the same colour still count as different.
template<typename T> QImage resizeImageEPX2(QImage image)
{
    // T must match the pixel size, since the rows are read through T pointers; a mismatch gives a
    // null image.
    if (image.isNull() || pixelBytes(image) != int(sizeof(T))
        || !scaledSizeAllowed(qint64(image.width()) * 2, qint64(image.height()) * 2))
        return QImage();
    const int w = image.width(), h = image.height();
    QImage result(w * 2, h * 2, image.format());
    if (result.isNull())
        return result;
    for (int y = 0; y < h; ++y) {
        const T* row = reinterpret_cast<const T*>(image.constScanLine(y));
        const T* up = y > 0 ? reinterpret_cast<const T*>(image.constScanLine(y - 1)) : row;
        const T* down = y + 1 < h ? reinterpret_cast<const T*>(image.constScanLine(y + 1)) : row;
        T* d0 = reinterpret_cast<T*>(result.scanLine(2 * y));
        T* d1 = reinterpret_cast<T*>(result.scanLine(2 * y + 1));
        for (int x = 0; x < w; ++x) {
            const T P = row[x];
            const T A = up[x];
            const T D = down[x];
            const T C = x > 0 ? row[x - 1] : P;
            const T B = x + 1 < w ? row[x + 1] : P;
            T e0 = P, e1 = P, e2 = P, e3 = P;
            // A is above, D below, C left and B right. A corner takes a neighbour's value only
            // where the two neighbours touching it agree. With A = C = 5 and P = B = D = 1 the
            // block becomes 5 1 over 1 1. Equal opposite neighbours leave the whole block at P.
            if (A != D && C != B) {
                e0 = C == A ? A : P;
                e1 = A == B ? B : P;
                e2 = C == D ? C : P;
                e3 = B == D ? B : P;
            }
            d0[2 * x] = e0;
            d0[2 * x + 1] = e1;
            d1[2 * x] = e2;
            d1[2 * x + 1] = e3;
        }
    }
    return result;
}

template<typename T> QImage resizeImageEPX3(QImage image)
{
    if (image.isNull() || pixelBytes(image) != int(sizeof(T))
        || !scaledSizeAllowed(qint64(image.width()) * 3, qint64(image.height()) * 3))
        return QImage();
    const int w = image.width(), h = image.height();
    QImage result(w * 3, h * 3, image.format());
    if (result.isNull())
        return result;
    for (int y = 0; y < h; ++y) {
        const T* row = reinterpret_cast<const T*>(image.constScanLine(y));
        const T* up = y > 0 ? reinterpret_cast<const T*>(image.constScanLine(y - 1)) : nullptr;
        // Null marks a row outside the image; the corner neighbours below need both this test and
        // the column test before they may be read.
        const T* down
            = y + 1 < h ? reinterpret_cast<const T*>(image.constScanLine(y + 1)) : nullptr;
        T* d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = reinterpret_cast<T*>(result.scanLine(3 * y + i));
        for (int x = 0; x < w; ++x) {
            const T E = row[x];
            const bool hasL = x > 0, hasR = x + 1 < w;
            // Neighbours outside the image take E's value.
            const T A = up && hasL ? up[x - 1] : E;
            const T B = up ? up[x] : E;
            const T C = up && hasR ? up[x + 1] : E;
            const T D = hasL ? row[x - 1] : E;
            const T F = hasR ? row[x + 1] : E;
            const T G = down && hasL ? down[x - 1] : E;
            const T H = down ? down[x] : E;
            const T I = down && hasR ? down[x + 1] : E;
            T e[9] = { E, E, E, E, E, E, E, E, E };
            if (B != H && D != F) {
                e[0] = D == B ? D : E;
                e[1] = ((D == B && E != C) || (B == F && E != A)) ? B : E;
                e[2] = B == F ? F : E;
                e[3] = ((D == B && E != G) || (D == H && E != A)) ? D : E;
                e[5] = ((B == F && E != I) || (H == F && E != C)) ? F : E;
                e[6] = D == H ? D : E;
                e[7] = ((D == H && E != I) || (H == F && E != G)) ? H : E;
                e[8] = H == F ? F : E;
            }
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    d[i][3 * x + j] = e[3 * i + j];
        }
    }
    return result;
}

// The header declares these four as extern templates, so other files rely on the copies generated
// here to link.
template QImage resizeImageEPX2<uchar>(QImage);
template QImage resizeImageEPX2<uint>(QImage);
template QImage resizeImageEPX3<uchar>(QImage);
template QImage resizeImageEPX3<uint>(QImage);

QImage resizeImageEPX(QImage image, QSize size, QRGBA (&palette)[256], QImageResizeFilter second)
{
    if (!validScaleArgs(image, size) || !scaledSizeAllowed(size.width(), size.height()))
        return QImage();
    const bool bytes = pixelBytes(image) == 1;
    const double f = magnification(image, size);
    QImage enlarged;
    // Above 3 the 2x step runs twice, making 4x; reductions also pass through 2x. A ratio of 2.5
    // goes to 3x and is then reduced, while a ratio of 8 stops at 4x and leaves the last doubling
    // to the second filter.
    if (f > 3.0) {
        enlarged = bytes ? resizeImageEPX2<uchar>(image) : resizeImageEPX2<uint>(image);
        enlarged = bytes ? resizeImageEPX2<uchar>(enlarged) : resizeImageEPX2<uint>(enlarged);
    } else if (f > 2.0) {
        enlarged = bytes ? resizeImageEPX3<uchar>(image) : resizeImageEPX3<uint>(image);
    } else {
        enlarged = bytes ? resizeImageEPX2<uchar>(image) : resizeImageEPX2<uint>(image);
    }
    // The whole-factor step checks its own size, so it can be refused although the requested size
    // was allowed. A null from either pass ends here.
    if (enlarged.isNull() || enlarged.size() == size)
        return enlarged;
    return resizeImage(enlarged, size, palette, second);
}

QImage resizeImageHQxX(QImage image, QSize size, QRGBA (&palette)[256], QImageResizeFilter second)
{
    if (!validScaleArgs(image, size) || !scaledSizeAllowed(size.width(), size.height()))
        return QImage();
    const double f = magnification(image, size);
    const int n = f > 3.0 ? 4 : f > 2.0 ? 3 : 2;
    const int w = image.width(), h = image.height();
    // The n-fold picture can exceed the limit when the request does not: 5000 x 5000 to 6000 x
    // 6000 is 36 million pixels, but the 2x step needs 100 million. Testing here comes before the
    // buffers are allocated.
    if (!scaledSizeAllowed(qint64(w) * n, qint64(h) * n))
        return QImage();
    const bool indexed = pixelBytes(image) == 1;

    // Source as tightly packed 0xAARRGGBB rows; indexed pixels take the
    // palette's colours, alpha included.
    std::vector<quint32> src(size_t(w) * size_t(h));
    if (indexed) {
        for (int y = 0; y < h; ++y) {
            const uchar* row = image.constScanLine(y);
            quint32* out = src.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                out[x] = palette[row[x]].toQRgb();
        }
    } else {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        if (argb.isNull())
            return QImage();
        for (int y = 0; y < h; ++y)
            std::memcpy(src.data() + size_t(y) * size_t(w), argb.constScanLine(y), size_t(w) * 4);
    }

    const size_t dw = size_t(n) * size_t(w), dh = size_t(n) * size_t(h);
    std::vector<quint32> dst(dw * dh);
    auto* in = reinterpret_cast<unsigned char*>(src.data());
    auto* out = reinterpret_cast<unsigned char*>(dst.data());
    const unsigned int rowBytes = unsigned(dw * 4);
    if (n == 4)
        HQ4X_Filter(in, out, unsigned(w), unsigned(h), rowBytes);
    else if (n == 3)
        HQ3X_Filter(in, out, unsigned(w), unsigned(h), rowBytes);
    else
        HQ2X_Filter(in, out, unsigned(w), unsigned(h), rowBytes);
    // Assigning a new vector releases the memory, which clear() would not have to do, before the
    // next large image is built.
    src = std::vector<quint32>();

    QImage enlarged;
    if (indexed) {
        enlarged = QImage(int(dw), int(dh), image.format());
        if (enlarged.isNull())
            return enlarged;
        QRGBPalette pal(&palette);
        // Remembers each distinct colour of the enlarged picture for this call, so the palette is
        // searched once per colour and not once per pixel.
        QHash<quint32, uchar> nearest;
        for (size_t y = 0; y < dh; ++y) {
            uchar* row = enlarged.scanLine(int(y));
            const quint32* colours = dst.data() + y * dw;
            for (size_t x = 0; x < dw; ++x) {
                auto it = nearest.constFind(colours[x]);
                if (it == nearest.constEnd())
                    it = nearest.insert(colours[x], pal.index(QRGBA(colours[x])));
                row[x] = it.value();
            }
        }
    } else {
        QImage argb(int(dw), int(dh), QImage::Format_ARGB32);
        if (argb.isNull())
            return argb;
        for (size_t y = 0; y < dh; ++y)
            std::memcpy(argb.scanLine(int(y)), dst.data() + y * dw, dw * 4);
        // The filter's output is 32-bit with alpha, so other source formats are converted back to
        // keep the result in the source's format.
        enlarged
            = image.format() == QImage::Format_ARGB32 ? argb : argb.convertToFormat(image.format());
    }
    if (enlarged.isNull() || enlarged.size() == size)
        return enlarged;
    return resizeImage(enlarged, size, palette, second);
}
