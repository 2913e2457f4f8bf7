/*
 * Helpers that create QImages, move pixel rows between images and byte arrays, and reduce images
 * to a few pixel formats. QImage rows can end in padding, so the code keeps apart tight rows,
 * which hold pixel data only, and whole buffers, which include the padding. Padding and fresh
 * memory are zeroed where equal pictures must give equal bytes. Failure is reported as a null
 * image or an empty array.
 */
#include "mugen/image.h"
#include "mugen/image_p.h"

#include <QImageIOHandler>

#include <climits>
#include <cstring>

namespace imagecodec {

QImage newImage(int width, int height, QImage::Format format)
{
    QImage image;
    if (width <= 0 || height <= 0 || format == QImage::Format_Invalid)
        return image;
    // Applies QImageReader::allocationLimit(), so a corrupt header cannot ask
    // for gigabytes.
    if (!QImageIOHandler::allocateImage(QSize(width, height), format, &image))
        return QImage();
    return image;
}

QImage newZeroedImage(int width, int height, QImage::Format format)
{
    QImage image = newImage(width, height, format);
    // QImage leaves its memory uninitialised; decoded bytes are hashed and
    // compared whole, so nothing of it may stay random.
    if (!image.isNull())
        std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    return image;
}

// Works in whole bytes: a 3-pixel row at 8 bits uses 3 bytes of a 4-byte stride, so one byte is
// cleared. Below 8 bits per pixel, the spare bits inside the last used byte stay as they are.
void zeroRowPadding(QImage& image)
{
    if (image.isNull())
        return;
    const qsizetype used = (qsizetype(image.width()) * image.depth() + 7) / 8;
    const qsizetype stride = image.bytesPerLine();
    if (used >= stride)
        return;
    for (int y = 0; y < image.height(); ++y)
        std::memset(image.scanLine(y) + used, 0, size_t(stride - used));
}

// When the source runs out, the last row is filled only in part and the rows after it keep what
// they held, so the image should be initialised beforehand.
void copyTightRows(QImage& image, const uchar* src, qsizetype srcSize, qsizetype rowBytes)
{
    if (rowBytes <= 0)
        return;
    rowBytes = qMin(rowBytes, qsizetype(image.bytesPerLine()));
    for (int y = 0; y < image.height() && srcSize > 0; ++y) {
        const qsizetype n = qMin(rowBytes, srcSize);
        std::memcpy(image.scanLine(y), src, size_t(n));
        src += n;
        srcSize -= n;
    }
}

QByteArray tightRows(const QImage& image, qsizetype rowBytes)
{
    const qsizetype stride = image.bytesPerLine();
    const int height = image.height();
    if (image.isNull() || rowBytes <= 0)
        return QByteArray();
    if (rowBytes > stride)
        rowBytes = stride;
    const uchar* bits = image.constBits();
    // With no padding to drop, the result only points at the image's pixels: it must not be used
    // after they are freed or changed. The other path returns an independent copy.
    if (rowBytes == stride)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(bits), stride * height);
    QByteArray out(rowBytes * height, Qt::Uninitialized);
    char* dst = out.data();
    for (int y = 0; y < height; ++y, dst += rowBytes)
        std::memcpy(dst, image.constScanLine(y), size_t(rowBytes));
    return out;
}

// A deep copy, padding included, in the layout imageFromBytes() expects. The colour table is not
// part of it.
QByteArray imageBytes(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

QImage imageFromBytes(const QImageInfo& info, const QByteArray& bytes)
{
    if (info.width == 0 || info.height == 0 || info.format == QImage::Format_Invalid)
        return QImage();
    // The bytes are counted before the image is made: a record whose decoder
    // refused its payload has none, and its stated size may be gigabytes.
    const int depth = QImage::toPixelFormat(info.format).bitsPerPixel();
    // Rows are rounded up to 32 bits, as QImage does: 5 pixels at 8 bits give (40 + 31) / 32 * 4 =
    // 8 bytes.
    const qsizetype bytesPerLine = (qsizetype(info.width) * depth + 31) / 32 * 4;
    if (depth == 0 || bytes.size() < bytesPerLine * info.height)
        return QImage();
    QImage image(info.width, info.height, info.format);
    if (image.isNull() || bytes.size() < image.sizeInBytes())
        return QImage();
    std::memcpy(image.bits(), bytes.constData(), size_t(image.sizeInBytes()));
    return image;
}

// Compares squared RGB distance and ignores alpha; `last` is inclusive and is clamped to the
// table. `fallback` comes back only when the range is empty, since the largest distance, 3 * 255 *
// 255 = 195075, is below INT_MAX.
int nearestColor(QRgb c, const QVector<QRgb>& table, int first, int last, int fallback)
{
    last = qMin(last, int(table.size()) - 1);
    int best = fallback;
    int bestDist = INT_MAX;
    for (int k = first; k <= last; ++k) {
        const QRgb e = table.at(k);
        const int dr = qRed(c) - qRed(e);
        const int dg = qGreen(c) - qGreen(e);
        const int db = qBlue(c) - qBlue(e);
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less, so the lowest index wins among equally near colours.
        if (d < bestDist) {
            bestDist = d;
            best = k;
        }
    }
    return best;
}

QImage normalizeFormat(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage out;
    switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // Shares the caller's pixels; the scanLine() call in zeroRowPadding() detaches before
        // writing, so the caller's image stays unchanged.
        out = image;
        break;
    case QImage::Format_Grayscale8: {
        // The toolkit once read grey images as Indexed8 with a grey table;
        // palette files and indexed sprites rely on that.
        QList<QRgb> ramp(256);
        for (int i = 0; i < 256; ++i)
            ramp[i] = qRgb(i, i, i);
        out = newZeroedImage(image.width(), image.height(), QImage::Format_Indexed8);
        if (out.isNull())
            return out;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(out.scanLine(y), image.constScanLine(y), size_t(image.width()));
        out.setColorTable(ramp);
        break;
    }
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        // Two-colour images (1-bit PNG sprites) hold indexes like 8-bit
        // ones: a trip through RGB32 would remap them by colour.
        out = newZeroedImage(image.width(), image.height(), QImage::Format_Indexed8);
        if (out.isNull())
            return out;
        const bool lsbFirst = image.format() == QImage::Format_MonoLSB;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* src = image.constScanLine(y);
            uchar* dst = out.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                // For x = 10 the pixel is in byte 1: Mono shifts by 5, MonoLSB by 2.
                const int shift = lsbFirst ? (x & 7) : 7 - (x & 7);
                dst[x] = uchar((src[x >> 3] >> shift) & 1);
            }
        }
        out.setColorTable(image.colorTable());
        break;
    }
    default:
        out = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        break;
    }
    // The 32-bit formats fill their rows exactly and need no clearing.
    if (out.format() == QImage::Format_Indexed8)
        zeroRowPadding(out);
    return out;
}

} // namespace imagecodec
