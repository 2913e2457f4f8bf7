#pragma once

#include "foundation/cache.h"

#include <QImage>

struct QImageInfo;

// Decode filters of the stream cache: sprite payloads stay encoded in the
// cache and are decoded whenever their pixels are read. Each returns the
// decoded image's bytes, bytesPerLine x height with rows padded to 4 bytes
// (padding zero), or an empty array when the payload does not decode.
//
// The parameter is the one given when the item was added: a pointer to the
// sprite's image data record, which starts with its QImageInfo (width,
// height, format). The record's info must be filled in before the item is
// added, because adding runs the filter once to key the payload.

// The base of the five: process() hands out the bytes of decode()'s image.
// Loading keys payloads straight from the image, without that copy.
class QSpriteCacheFilter : public QStreamCacheFilter
{
public:
    QByteArray process(const QByteArray& data, void* param) override;
    // The decoded image, null when the payload does not decode.
    virtual QImage decode(const QByteArray& data, void* param) = 0;
};

// A whole PCX file; no parameter.
class QPCXCacheFilter : public QSpriteCacheFilter
{
public:
    QImage decode(const QByteArray& data, void* param) override;
};

// RLE8 pixels; width, height and format from the parameter.
class QRLE8CacheFilter : public QSpriteCacheFilter
{
public:
    QImage decode(const QByteArray& data, void* param) override;
};

// RLE5 pixels; width and height from the parameter.
class QRLE5CacheFilter : public QSpriteCacheFilter
{
public:
    QImage decode(const QByteArray& data, void* param) override;
};

// LZ5 pixels; width and height from the parameter.
class QLZ5CacheFilter : public QSpriteCacheFilter
{
public:
    QImage decode(const QByteArray& data, void* param) override;
};

// A PNG file. With a parameter the result has exactly the bytes of an image
// of the record's size and format (converted when the PNG holds another
// format); a PNG of another size gives an empty array. Without one, the
// decoded image's bytes as they are.
class QPNGCacheFilter : public QSpriteCacheFilter
{
public:
    QImage decode(const QByteArray& data, void* param) override;
};

// Whether a payload could decode, through that filter, to every pixel of an
// image of `info`'s size and format: false when even the densest encoding
// the codec has would run out first. Files whose nodes state far more
// pixels than their bytes can hold are refused with this before anything is
// allocated or decoded for them. QStreamCacheFilterNone stands for raw
// pixels; PCX and PNG payloads state their own size, which is used instead
// (true when their header is unreadable: their decoder refuses them at
// once).
bool payloadCanFill(
    QStreamCacheFilterType filter, const QByteArray& payload, const QImageInfo& info);
// The most decoded bytes any payload of this program can give per byte: a
// 1-bit PNG (deflate's 1032 to 1) read into an 8-bit image.
constexpr qint64 MostDecodedBytesPerByte = 1032 * 8;

// Registers the five filters with the stream cache under ids 1 to 5 (the
// cache owns them from then on) and lets palette files read indexed images
// through loadImage. Called once at start-up, before any archive is loaded;
// the sprite archive's init calls it.
void registerSpriteFilters();
