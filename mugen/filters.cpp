#include "mugen/filters.h"

#include "foundation/palfile.h"
#include "mugen/image.h"
#include "mugen/image_p.h"

namespace {

const QImageInfo* infoOf(void* param)
{
    return static_cast<const QImageInfo*>(param);
}

QByteArray imageBytes(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

} // namespace

QByteArray QPCXCacheFilter::process(const QByteArray& data, void*)
{
    return imageBytes(loadPCX(data));
}

QByteArray QRLE8CacheFilter::process(const QByteArray& data, void* param)
{
    const QImageInfo* info = infoOf(param);
    if (!info)
        return QByteArray();
    return imageBytes(loadRLE8(info->width, info->height, info->format, data));
}

QByteArray QRLE5CacheFilter::process(const QByteArray& data, void* param)
{
    const QImageInfo* info = infoOf(param);
    if (!info)
        return QByteArray();
    return imageBytes(loadRLE5(info->width, info->height, data));
}

QByteArray QLZ5CacheFilter::process(const QByteArray& data, void* param)
{
    const QImageInfo* info = infoOf(param);
    if (!info)
        return QByteArray();
    return imageBytes(loadLZ5(info->width, info->height, data));
}

QByteArray QPNGCacheFilter::process(const QByteArray& data, void* param)
{
    QImage image = loadPNG(data);
    const QImageInfo* info = infoOf(param);
    if (image.isNull() || !info)
        return imageBytes(image);
    // Readers of the cache lay an image of the record's size and format over
    // these bytes: anything else would be read out of bounds.
    if (image.width() != info->width || image.height() != info->height)
        return QByteArray();
    if (image.format() != info->format) {
        if (formatToDepth(info->format) == 0)
            return QByteArray();
        image = image.convertToFormat(info->format);
        if (image.isNull())
            return QByteArray();
        imagecodec::zeroRowPadding(image);
    }
    // Same size and format as the record, row padding zero: exactly the
    // record's bytesPerLine x height.
    return imageBytes(image);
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
