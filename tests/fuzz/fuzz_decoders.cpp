// The sprite payload decoders and the cache's decode filters, on a payload
// with a made-up size and format; decoded 8-bit images also go through the
// RLE8 and LZ5 encoders and back.
//
// Input: kind, width and height (two bytes each, little endian, taken modulo
// 1025), depth (the byte modulo 4 picks 5, 8, 24 or 32), then the payload.

#include "fuzzsupport.h"

#include "foundation/cache.h"
#include "mugen/filters.h"
#include "mugen/image.h"

#include <cstring>

namespace {

// Sizes up to this keep one input's cost low; the decoders' own limits are
// the archive loader's to meet.
constexpr int MaxSide = 1024;

void checkImage(const QImage& image, int width, int height, const char* what)
{
    if (image.isNull())
        return;
    if (width)
        fuzz::require(image.width() == width && image.height() == height, what);
    // The padding of each row is hashed and compared for sharing: it must be
    // zero whatever the payload held.
    const int used = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (qsizetype x = used; x < image.bytesPerLine(); ++x)
            fuzz::require(row[x] == 0, "row padding is not zero");
    }
}

// The low five bits of every pixel: what LZ5 keeps.
QImage fiveBits(QImage image)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            row[x] &= 0x1F;
    }
    return image;
}

bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width())) != 0)
            return false;
    return true;
}

// Small images only: the LZ5 encoder's search is slow on large flat areas,
// which would take most of the run.
void roundTrip(const QImage& image)
{
    if (image.isNull() || image.format() != QImage::Format_Indexed8
        || image.width() * image.height() > 64 * 64)
        return;
    fuzz::require(samePixels(loadRLE8(ushort(image.width()), ushort(image.height()),
                                 QImage::Format_Indexed8, saveRLE8(image)),
                      image),
        "RLE8 does not give back what it encoded");
    const QImage five = fiveBits(image);
    for (bool copies : { false, true })
        fuzz::require(samePixels(loadLZ5(ushort(image.width()), ushort(image.height()),
                                     saveLZ5(image, copies)),
                          five),
            "LZ5 does not give back what it encoded");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApplication();
    static const bool filters = (registerSpriteFilters(), true);
    (void)filters;

    constexpr size_t Head = 6;
    if (size < Head)
        return 0;
    const int kind = data[0] % 11;
    const int width = (data[1] | data[2] << 8) % (MaxSide + 1);
    const int height = (data[3] | data[4] << 8) % (MaxSide + 1);
    static const uchar depths[] = { 5, 8, 24, 32 };
    const QImage::Format format = depthToFormat(depths[data[5] % 4]);
    const QByteArray payload(reinterpret_cast<const char*>(data) + Head, qsizetype(size - Head));
    const ushort w = ushort(width), h = ushort(height);

    QImage image;
    switch (kind) {
    case 0:
        image = loadRAW(w, h, format, payload);
        break;
    case 1:
        image = loadRLE8(w, h, format, payload);
        break;
    case 2:
        image = loadRLE5(w, h, payload);
        break;
    case 3:
        image = loadLZ5(w, h, payload);
        break;
    case 4:
        checkImage(loadPNG(payload), 0, 0, "PNG");
        return 0;
    case 5: {
        const QImageInfo info = infoFromPCX(payload);
        image = loadPCX(payload);
        if (!image.isNull())
            fuzz::require(image.width() == info.width && image.height() == info.height,
                "a PCX image differs from its header's size");
        checkImage(image, 0, 0, "PCX");
        roundTrip(image);
        return 0;
    }
    default: {
        // The filters, as the stream cache runs them: kinds 6 to 10 are
        // filters 1 (PCX) to 5 (PNG).
        const auto id = QStreamCacheFilterType(kind - 5);
        QImageInfo info;
        info.width = w;
        info.height = h;
        info.format = format;
        QStreamCacheFilter* filter = QStreamCache::registeredFilter(id);
        fuzz::require(filter, "a filter is missing");
        const QByteArray bytes
            = filter->process(payload, id == QStreamCacheFilterPCX ? nullptr : &info);
        if (!bytes.isEmpty() && id != QStreamCacheFilterPCX && w && h) {
            const QImage::Format f = id == QStreamCacheFilterRLE5 || id == QStreamCacheFilterLZ5
                ? QImage::Format_Indexed8
                : format;
            const QImage shape(1, 1, f);
            const qsizetype line = ((qsizetype(w) * shape.depth() + 31) / 32) * 4;
            fuzz::require(bytes.size() == line * h, "a filter gives another size than asked");
        }
        return 0;
    }
    }
    if (width && height && kind != 4)
        checkImage(image, width, height, "a decoder gives another size than asked");
    roundTrip(image);
    return 0;
}
