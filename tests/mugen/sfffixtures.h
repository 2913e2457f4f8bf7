#pragma once

// Hand-made sprite archives, written byte by byte without the archive's own
// record writers, so that tests check the readers and writers against
// independently laid-out files.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstring>

namespace sfffixture {

// Appends little-endian values to a byte array.
class Bytes
{
public:
    QByteArray data;

    Bytes& u8(uint v)
    {
        data.append(char(v & 0xFF));
        return *this;
    }
    Bytes& u16(uint v) { return u8(v).u8(v >> 8); }
    Bytes& s16(int v) { return u16(uint(quint16(qint16(v)))); }
    Bytes& u32(quint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& raw(const QByteArray& b)
    {
        data.append(b);
        return *this;
    }
    Bytes& zeros(int n)
    {
        data.append(QByteArray(n, '\0'));
        return *this;
    }
    // Zero bytes up to that absolute size.
    Bytes& padTo(int size) { return zeros(size - int(data.size())); }
    int size() const { return int(data.size()); }
};

inline QByteArray fileHeader(quint32 version)
{
    Bytes b;
    b.raw(QByteArray("ElecbyteSpr", 12)); // the twelfth byte is the zero
    b.u32(version);
    return b.data;
}

// ---- Version 2 ----------------------------------------------------------

// Colour i of the 32-colour palette of the version 2 fixture. The stored
// fourth byte is 0 for colour 0, 128 for colour 5 and 255 elsewhere.
inline void v2PaletteColour(int i, uchar& r, uchar& g, uchar& b, uchar& a)
{
    r = uchar(i * 8);
    g = uchar(255 - i * 8);
    b = uchar(i);
    a = i == 0 ? 0 : (i == 5 ? 128 : 255);
}

// The LZ5 payload of sprite 0 (7 x 2): rows 05 06 06 05 06 06 07 / 07 x 7.
inline QByteArray v2Sprite0Payload()
{
    return QByteArray::fromHex("0E000000"
                               "04254602020700");
}
// The RLE8 payload of sprite 2 (3 x 2): rows 07 07 07 / 07 09 1F.
inline QByteArray v2Sprite2Payload()
{
    return QByteArray::fromHex("06000000"
                               "4407091F");
}

// Offsets of the version 2 fixture.
enum : int {
    V2PaletteNodes = 512,
    V2SpriteNodes = 512 + 16,
    V2Ldata = V2SpriteNodes + 3 * 28, // 612
    V2LdataLength = 128 + 11,
    V2Tdata = V2Ldata + V2LdataLength, // 751
    V2TdataLength = 8,
    V2FileSize = V2Tdata + V2TdataLength, // 759
};

// A version 2 archive (2.01 unless another version is given):
//  palette node 0: (1,1), 32 colours, 128 bytes at ldata 0;
//  sprite 0: (0,0), 7x2, axis (3,2), LZ5 (code 4), depth 5, ldata 128, 11 bytes;
//  sprite 1: (0,1), linked (code 1, length 0) to sprite 0;
//  sprite 2: (0,2), 3x2, axis (-1,-2), RLE8 (code 2), depth 8, flags 1, tdata 0.
inline QByteArray v2Archive(quint32 version = 0x02000100)
{
    Bytes b;
    b.raw(fileHeader(version));
    b.u32(0).u32(0).u32(version).u32(0).u32(0); // 16..35
    b.u32(V2SpriteNodes).u32(3); // 36, 40
    b.u32(V2PaletteNodes).u32(1); // 44, 48
    b.u32(V2Ldata).u32(V2LdataLength); // 52, 56
    b.u32(V2Tdata).u32(V2TdataLength); // 60, 64
    b.u32(0).u32(0); // 68, 72
    b.padTo(512);
    // palette node: group, index, colours, link, offset, length
    b.u16(1).u16(1).u16(32).u16(0).u32(0).u32(128);
    // sprite nodes: group, index, w, h, x, y, link, code, depth, offset,
    // length, palette, flags
    b.u16(0).u16(0).u16(7).u16(2).s16(3).s16(2).u16(0).u8(4).u8(5).u32(128).u32(11).u16(0).u16(0);
    b.u16(0).u16(1).u16(0).u16(0).s16(0).s16(0).u16(0).u8(1).u8(5).u32(0).u32(0).u16(0).u16(0);
    b.u16(0).u16(2).u16(3).u16(2).s16(-1).s16(-2).u16(0).u8(2).u8(8).u32(0).u32(8).u16(0).u16(1);
    Q_ASSERT(b.size() == V2Ldata);
    for (int i = 0; i < 32; ++i) {
        uchar r, g, bl, a;
        v2PaletteColour(i, r, g, bl, a);
        b.u8(r).u8(g).u8(bl).u8(a);
    }
    b.raw(v2Sprite0Payload());
    Q_ASSERT(b.size() == V2Tdata);
    b.raw(v2Sprite2Payload());
    Q_ASSERT(b.size() == V2FileSize);
    return b.data;
}

// ---- Version 1 ----------------------------------------------------------

// Colour i of the PCX palette of the version 1 fixture.
inline void v1PaletteColour(int i, uchar& r, uchar& g, uchar& b)
{
    r = uchar(i);
    g = uchar(i * 2);
    b = uchar(255 - i);
}

// An 8-bit, one-plane PCX of width x 1 whose run-length data is `rle`;
// with `palette` the marker 12 and 768 colour bytes follow, else the marker
// alone (the form of a sprite that takes the previous sprite's palette).
inline QByteArray pcx(int width, const QByteArray& rle, bool palette)
{
    Bytes b;
    b.u8(10).u8(5).u8(1).u8(8); // manufacturer, version, encoding, bits
    b.u16(0).u16(0).u16(width - 1).u16(0); // x min, y min, x max, y max
    b.u16(0).u16(0).zeros(48).u8(0); // resolutions, 16-colour map, reserved
    b.u8(1).u16(width).u16(1).zeros(58); // planes, bytes per line, palette info
    Q_ASSERT(b.size() == 128);
    b.raw(rle).u8(12);
    if (palette) {
        for (int i = 0; i < 256; ++i) {
            uchar r, g, bl;
            v1PaletteColour(i, r, g, bl);
            b.u8(r).u8(g).u8(bl);
        }
    }
    return b.data;
}

// Pixels 7 7 9: a run of two sevens, then a literal 9.
inline QByteArray v1Sprite0Pcx()
{
    return pcx(3, QByteArray::fromHex("C20709"), true);
}
// Pixels 1 200: a literal 1, then 200 as a run of one (200 is above 191).
inline QByteArray v1Sprite1Pcx()
{
    return pcx(2, QByteArray::fromHex("01C1C8"), false);
}

enum : int {
    V1Sub0 = 512,
    V1Sub1 = V1Sub0 + 32 + 900, // 1444
    V1Sub2 = V1Sub1 + 32 + 132, // 1608
    V1FileSize = V1Sub2 + 32, // 1640
};

// A version 1.01 archive of three images:
//  0: 9000,0, axis (1,-1), a 3x1 PCX with pixels 7 7 9 and its palette;
//  1: 0,0, axis (5,6), same-palette byte 1, a 2x1 PCX 1 200 that ends at
//     the marker 12;
//  2: 9000,1, axis (0,0), length 0, linked to image 0, same-palette byte 0.
inline QByteArray v1Archive()
{
    Bytes b;
    b.raw(fileHeader(0x01000100));
    b.u32(2).u32(3).u32(512).u32(32).u8(0); // groups, images, first, size, type
    b.padTo(512);
    const QByteArray p0 = v1Sprite0Pcx();
    const QByteArray p1 = v1Sprite1Pcx();
    Q_ASSERT(p0.size() == 900 && p1.size() == 132);
    // next, length, x, y, group, index, link, same palette, 13 blanks
    b.u32(V1Sub1).u32(900).s16(1).s16(-1).u16(9000).u16(0).u16(0).u8(0).zeros(13).raw(p0);
    b.u32(V1Sub2).u32(132).s16(5).s16(6).u16(0).u16(0).u16(0).u8(1).zeros(13).raw(p1);
    b.u32(V1FileSize).u32(0).s16(0).s16(0).u16(9000).u16(1).u16(0).u8(0).zeros(13);
    Q_ASSERT(b.size() == V1FileSize);
    return b.data;
}

} // namespace sfffixture
