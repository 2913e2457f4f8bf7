#pragma once

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

// Pixel codecs of sprite payloads and image files. Every function here is
// stateless and reports failure only through a null image, an empty byte
// array or false. Multi-byte values are little endian.
//
// Decoded images are Indexed8 (the colours come from the sprite's palette),
// RGB32 or ARGB32, rows padded to a multiple of 4 bytes. The padding is part
// of the bytes that are hashed and compared for sharing, so every decoder
// hands back images whose padding (and any pixel the payload did not reach)
// is zero.

// Width, height and format of a sprite's pixels. The sprite archive's image
// data record starts with one of these; the decode filters read it through
// their parameter pointer.
struct QImageInfo {
    ushort width = 0;
    ushort height = 0;
    QImage::Format format = QImage::Format_Invalid;
};

// One token of the LZ5 encoder, also the result of its match search.
struct QPack {
    uchar copy = 0; // 1 copy, 0 run
    uchar isShort = 0; // 1 short form, 0 long form
    quint16 value = 0; // run: colour index; copy: distance back to the source
    qint16 length = 0; // in pixels
};

// Colour depth of the archive formats <-> image format.
// 5 and 8 -> Indexed8, 24 -> RGB32, 32 -> ARGB32, anything else -> Invalid.
QImage::Format depthToFormat(uchar depth);
// Indexed8 -> 8, RGB32 -> 24, ARGB32 -> 32, anything else -> 0.
uchar formatToDepth(QImage::Format format);

// Decoders of the archive's payload kinds. They refuse (null image) a width
// or height of 0 and any size the image allocation limit refuses, read at
// most the given bytes and write at most width x height pixels.
QImage loadRAW(ushort width, ushort height, QImage::Format format, const QByteArray& data);
QImage loadRLE8(ushort width, ushort height, QImage::Format format, const QByteArray& data);
QImage loadRLE5(ushort width, ushort height, const QByteArray& data);
QImage loadLZ5(ushort width, ushort height, const QByteArray& data);
QImage loadPNG(const QByteArray& data);

// Encoders. saveLZ5 takes an 8-bit image (empty result otherwise) and keeps
// the low five bits of each pixel.
QByteArray saveRLE8(const QImage& image);
QByteArray saveLZ5(const QImage& image, bool useCopies);
QByteArray savePNG(const QImage& image);

// Best LZ5 copy source for the pixel at `current`, which is pixel `pos` of a
// buffer of `count` pixels. Not found: copy 0, length 1.
QPack lzFind(const uchar* current, uint pos, uint count);

class QIODevice;
class QString;

// The 128-byte header of a PCX file, in file order.
struct QPCXHeader {
    struct RGB {
        uchar r = 0, g = 0, b = 0;
    };
    uchar manufacturer = 10;
    uchar version = 5;
    uchar encoding = 1;
    uchar bitsPerPixel = 8;
    quint16 xMin = 0;
    quint16 yMin = 0;
    quint16 xMax = 0;
    quint16 yMax = 0;
    quint16 hRes = 0;
    quint16 vRes = 0;
    RGB colorMap[16];
    uchar reserved = 0;
    uchar planes = 1;
    quint16 bytesPerLine = 0;
    quint16 paletteInfo = 1;
    uchar filler[58] = {};

    static constexpr int Size = 128;
    // False when fewer than 128 bytes are given.
    bool read(const QByteArray& data);
    QByteArray write() const;
};

// PCX codec: 8-bit (one plane), 24-bit (three planes) and 32-bit (four
// planes) files. A refused header gives a null image.
QImage loadPCX(const QByteArray& data);
// Writes Indexed8, RGB32 or ARGB32 (other formats are converted first).
// True when every byte was written.
bool savePCX(QImage image, QIODevice* device);
// Size and format from the header alone; all zero for fewer than 128 bytes.
QImageInfo infoFromPCX(const QByteArray& data);

// Image files: the exact suffix "pcx" uses the codec above, any other goes
// to the toolkit's readers and writers. Loaded images come as Indexed8,
// RGB32 or ARGB32; an Indexed8 image always has a colour table, the grey of
// each index when the file holds none. A save writes the whole file or
// nothing: a failure (a full disk) returns false and keeps the previous file.
QImage loadImage(const QString& path);
bool saveImage(const QString& path, const QImage& image);
