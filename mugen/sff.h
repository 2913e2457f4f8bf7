#pragma once

#include "foundation/cache.h"

#include <QDataStream>
#include <QString>
#include <QtGlobal>

// Records of the MUGEN sprite archive (SFF) in its versions 1.01, 2.00 and
// 2.01. Every record is read and written field by field, in file order, on a
// little-endian stream; blank and unused areas are moved as raw bytes. The
// readers leave the stream's status to tell whether the record was complete.

// Version values as read from offsets 12-15 (one little-endian u32).
enum QSFFVersion : quint32 {
    SFFVersion101 = 0x01000100, // bytes 00 01 00 01
    SFFVersion200 = 0x02000000, // bytes 00 00 00 02
    SFFVersion201 = 0x02000100, // bytes 00 01 00 02
};

// Payload codes of a version 2 sprite node.
enum QSFFCompression : uchar {
    SFFRaw = 0,
    SFFLinked = 1, // no data: the node shares an earlier sprite's image
    SFFRLE8 = 2,
    SFFRLE5 = 3,
    SFFLZ5 = 4,
    SFFPNG8 = 10,
    SFFPNG24 = 11,
    SFFPNG32 = 12,
};

// Sizes of the records on disk.
enum : int {
    SFFHeaderSize = 16,
    SFFFirstRecord = 512, // end of either version's header
    SFFv1SubHeaderSize = 32,
    SFFv2SpriteSize = 28,
    SFFv2PaletteSize = 16,
    SFFv1CommentOffset = 36,
    SFFv2CommentOffset = 76,
};

// The colour depth (5, 8, 24 or 32) that a payload code implies, 0 for raw,
// linked, RLE5 and unknown codes.
uchar compressionToDepth(uint code);
// The stream cache's decode filter for a payload code: 2 RLE8, 3 RLE5,
// 4 LZ5, 5 PNG, 0 (none) for raw, linked and unknown codes.
QStreamCacheFilterType compressionToFilter(uint code);

// "1.0.1.0" for 1.01: the four bytes of the value from the most significant.
QString sffVersionText(quint32 version);

// The informational text written at the start of the comment area.
extern const char sffCommentText[];

// File header, offsets 0-15.
struct QSFFHeader {
    char signature[12] = {};
    quint32 version = 0;

    QSFFHeader() = default;
    // A header with the archive signature and that version.
    explicit QSFFHeader(quint32 version);
    // All twelve bytes are compared, the closing zero included.
    bool hasSignature() const;
};

// Version 1 header, offsets 16-511.
struct QSFFv1Header {
    quint32 groupCount = 0;
    quint32 imageCount = 0;
    quint32 firstSubfile = SFFFirstRecord;
    quint32 subheaderSize = SFFv1SubHeaderSize;
    quint8 paletteType = 0;
    char blank[479] = {}; // 3 blank bytes, then the comment area from offset 36

    void setComment(const char* text);
};

// Version 1 subfile header (32 bytes), followed by the sprite's PCX.
struct QSFFv1SubHeader {
    quint32 next = 0; // file offset of the next subfile header
    quint32 length = 0; // payload bytes; 0 for a linked sprite
    qint16 x = 0;
    qint16 y = 0;
    quint16 group = 0;
    quint16 index = 0;
    quint16 link = 0; // position of an earlier sprite, when length is 0
    quint8 samePalette = 0; // 1: the previous sprite's palette
    char blank[13] = {};
};

// Version 2 header, offsets 16-511.
struct QSFFv2Header {
    quint32 reserved1 = 0;
    quint32 reserved2 = 0;
    quint32 compatibleVersion = 0;
    quint32 reserved3 = 0;
    quint32 reserved4 = 0;
    quint32 spriteOffset = 0;
    quint32 spriteCount = 0;
    quint32 paletteOffset = 0;
    quint32 paletteCount = 0;
    quint32 ldataOffset = 0;
    quint32 ldataLength = 0;
    quint32 tdataOffset = 0;
    quint32 tdataLength = 0;
    quint32 reserved5 = 0;
    quint32 reserved6 = 0;
    char unused[436] = {}; // the comment area from offset 76

    void setComment(const char* text);
};

// Version 2 sprite node (28 bytes).
struct QSFFv2Sprite {
    quint16 group = 0;
    quint16 index = 0;
    quint16 width = 0;
    quint16 height = 0;
    qint16 x = 0;
    qint16 y = 0;
    quint16 link = 0; // position of an earlier sprite, when length is 0
    quint8 compression = 0; // QSFFCompression
    quint8 depth = 0; // 5, 8, 24 or 32
    quint32 offset = 0; // from the start of ldata, or tdata with flag bit 0
    quint32 length = 0; // with the 4-byte size prefix of codes 2 and up; 0 when linked
    quint16 palette = 0; // position among the palette nodes
    quint16 flags = 0; // bit 0: data in tdata (decompressed on load)
};

// Version 2 palette node (16 bytes).
struct QSFFv2Palette {
    quint16 group = 0;
    quint16 index = 0;
    quint16 colors = 0; // 256, or 32 for a five-bit palette
    quint16 link = 0; // position of an earlier palette, when length is 0
    quint32 offset = 0; // from the start of ldata
    quint32 length = 0; // colours x 4; 0 when linked
};

QDataStream& operator>>(QDataStream& s, QSFFHeader& h);
QDataStream& operator<<(QDataStream& s, const QSFFHeader& h);
QDataStream& operator>>(QDataStream& s, QSFFv1Header& h);
QDataStream& operator<<(QDataStream& s, const QSFFv1Header& h);
QDataStream& operator>>(QDataStream& s, QSFFv1SubHeader& h);
QDataStream& operator<<(QDataStream& s, const QSFFv1SubHeader& h);
QDataStream& operator>>(QDataStream& s, QSFFv2Header& h);
QDataStream& operator<<(QDataStream& s, const QSFFv2Header& h);
QDataStream& operator>>(QDataStream& s, QSFFv2Sprite& n);
QDataStream& operator<<(QDataStream& s, const QSFFv2Sprite& n);
QDataStream& operator>>(QDataStream& s, QSFFv2Palette& n);
QDataStream& operator<<(QDataStream& s, const QSFFv2Palette& n);
