#include "mugen/filters.h"

#include "foundation/palfile.h"
#include "mugen/image.h"
#include "mugen/image_p.h"

namespace {

const QImageInfo* infoOf(void* param)
{
    return static_cast<const QImageInfo*>(param);
}

} // namespace

QByteArray QPCXCacheFilter::process(const QByteArray& data, void*)
{
    return imagecodec::imageBytes(loadPCX(data));
}

QByteArray QRLE8CacheFilter::process(const QByteArray& data, void* param)
{
    const QImageInfo* info = infoOf(param);
    if (!info)
        return QByteArray();
    return imagecodec::imageBytes(loadRLE8(info->width, info->height, info->format, data));
}

QByteArray QRLE5CacheFilter::process(const QByteArray& data, void* param)
{
    const QImageInfo* info = infoOf(param);
    if (!info)
        return QByteArray();
    return imagecodec::imageBytes(loadRLE5(info->width, info->height, data));
}

QByteArray QLZ5CacheFilter::process(const QByteArray& data, void* param)
{
    const QImageInfo* info = infoOf(param);
    if (!info)
        return QByteArray();
    return imagecodec::imageBytes(loadLZ5(info->width, info->height, data));
}

QByteArray QPNGCacheFilter::process(const QByteArray& data, void* param)
{
    QImage image = loadPNG(data);
    const QImageInfo* info = infoOf(param);
    if (image.isNull() || !info)
        return imagecodec::imageBytes(image);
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
    return imagecodec::imageBytes(image);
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
