#include "mugen/filters.h"

#include "foundation/palfile.h"
#include "mugen/image.h"
#include "mugen/image_p.h"

namespace {

const QImageInfo* infoOf(void* param)
{
    return static_cast<const QImageInfo*>(param);
}

// Most output bytes per payload byte of each run-length codec, from its
// longest token: RLE8 and PCX write 63 bytes for two, RLE5 256 pixels for a
// two-byte packet head, LZ5 263 pixels for a two-byte run.
constexpr double RLE8Ratio = 63.0 / 2;
constexpr double RLE5Ratio = 128;
constexpr double LZ5Ratio = 263.0 / 2;
// Deflate's limit: a 258-byte match coded in two bits.
constexpr double DeflateRatio = 1032;

quint32 be32(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// Width, height and bits per pixel from a PNG's IHDR; false when the data
// does not start with one.
bool pngHeader(const QByteArray& data, quint32& width, quint32& height, int& bits)
{
    if (data.size() < 26 || !data.startsWith("\x89PNG\r\n\x1a\n")
        || data.mid(12, 4) != QByteArrayLiteral("IHDR"))
        return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    width = be32(p + 16);
    height = be32(p + 20);
    int channels;
    switch (p[25]) {
    case 0: // grey
    case 3: // palette
        channels = 1;
        break;
    case 4: // grey and alpha
        channels = 2;
        break;
    case 2: // RGB
        channels = 3;
        break;
    case 6: // RGBA
        channels = 4;
        break;
    default:
        return false;
    }
    bits = p[24] * channels;
    return bits > 0;
}

} // namespace

QByteArray QSpriteCacheFilter::process(const QByteArray& data, void* param)
{
    return imagecodec::imageBytes(decode(data, param));
}

QImage QPCXCacheFilter::decode(const QByteArray& data, void*)
{
    return loadPCX(data);
}

QImage QRLE8CacheFilter::decode(const QByteArray& data, void* param)
{
    const QImageInfo* info = infoOf(param);
    if (!info)
        return QImage();
    return loadRLE8(info->width, info->height, info->format, data);
}

QImage QRLE5CacheFilter::decode(const QByteArray& data, void* param)
{
    const QImageInfo* info = infoOf(param);
    if (!info)
        return QImage();
    return loadRLE5(info->width, info->height, data);
}

QImage QLZ5CacheFilter::decode(const QByteArray& data, void* param)
{
    const QImageInfo* info = infoOf(param);
    if (!info)
        return QImage();
    return loadLZ5(info->width, info->height, data);
}

QImage QPNGCacheFilter::decode(const QByteArray& data, void* param)
{
    const QImageInfo* info = infoOf(param);
    quint32 width, height;
    int bits;
    // A PNG of another size is refused below; there is no need to decode it
    // first.
    if (info && pngHeader(data, width, height, bits)
        && (width != info->width || height != info->height))
        return QImage();
    QImage image = loadPNG(data);
    if (image.isNull() || !info)
        return image;
    // Readers of the cache lay an image of the record's size and format over
    // these bytes: anything else would be read out of bounds.
    if (image.width() != info->width || image.height() != info->height)
        return QImage();
    if (image.format() != info->format) {
        if (formatToDepth(info->format) == 0)
            return QImage();
        image = image.convertToFormat(info->format);
        if (image.isNull())
            return QImage();
        imagecodec::zeroRowPadding(image);
    }
    // Same size and format as the record, row padding zero: exactly the
    // record's bytesPerLine x height.
    return image;
}

bool payloadCanFill(
    QStreamCacheFilterType filter, const QByteArray& payload, const QImageInfo& info)
{
    const double have = double(payload.size());
    double need; // output bytes
    double most; // output bytes the payload can give at best
    switch (filter) {
    case QStreamCacheFilterPCX: {
        QPCXHeader h;
        if (!h.read(payload) || h.xMin > h.xMax || h.yMin > h.yMax)
            return true;
        // Every line of every plane is stored, bytesPerLine bytes each.
        need = double(h.bytesPerLine) * h.planes * (h.yMax + 1 - h.yMin);
        most = (have - QPCXHeader::Size + 1) * RLE8Ratio;
        break;
    }
    case QStreamCacheFilterPNG: {
        quint32 width, height;
        int bits;
        if (!pngHeader(payload, width, height, bits))
            return true;
        need = double(width) * height * bits / 8;
        most = have * DeflateRatio;
        break;
    }
    case QStreamCacheFilterRLE8:
        need = double(formatToDepth(info.format)) / 8 * info.width * info.height;
        most = (have + 1) * RLE8Ratio;
        break;
    case QStreamCacheFilterRLE5:
        need = double(info.width) * info.height;
        most = have * RLE5Ratio;
        break;
    case QStreamCacheFilterLZ5:
        need = double(info.width) * info.height;
        most = have * LZ5Ratio;
        break;
    case QStreamCacheFilterNone:
    default: {
        // 24-bit raw pixels are three bytes each, others as in the image.
        need = double(formatToDepth(info.format)) / 8 * info.width * info.height;
        most = have;
        break;
    }
    }
    return need <= most;
}

void registerSpriteFilters()
{
    QStreamCache::registerFilter(QStreamCacheFilterPCX, new QPCXCacheFilter);
    QStreamCache::registerFilter(QStreamCacheFilterRLE8, new QRLE8CacheFilter);
    QStreamCache::registerFilter(QStreamCacheFilterRLE5, new QRLE5CacheFilter);
    QStreamCache::registerFilter(QStreamCacheFilterLZ5, new QLZ5CacheFilter);
    QStreamCache::registerFilter(QStreamCacheFilterPNG, new QPNGCacheFilter);
    setPaletteImageLoader(&loadImage);
}
