/*
 * Moves sprite archive records between a QDataStream and plain structs, with small lookups for
 * payload codes, version text and the signature. A record's reader and writer list the same fields
 * in the same order, so a change to one needs the same change in the other. Numbers follow the
 * byte order set on the stream, and Qt's default is big-endian, so the caller has to select
 * little-endian first. QSFFHeader takes the first 16 bytes, and the version 1 or version 2 header
 * then runs to offset 512.
 */
#include "mugen/sff.h"

#include <cstring>

namespace {

const char signatureBytes[12] = { 'E', 'l', 'e', 'c', 'b', 'y', 't', 'e', 'S', 'p', 'r', '\0' };

// Writes the text and its closing zero at the start of the area; the rest of
// the area is cleared. Text that does not fit is cut, the zero kept.
void putComment(char* area, size_t areaSize, const char* text)
{
    // Clearing first supplies the closing zero and leaves no tail of a longer earlier text.
    std::memset(area, 0, areaSize);
    // The area must hold at least one byte, since 0 - 1 would wrap to a huge size.
    const size_t n = qMin(std::strlen(text), areaSize - 1);
    std::memcpy(area, text, n);
}

} // namespace

const char sffCommentText[] = "Made in Zembrook\nPowered by Tarvaloom 3\nhttps://tarvaloom.org/";

uchar compressionToDepth(uint code)
{
    switch (code) {
    case SFFRLE8:
    case SFFPNG8:
        return 8;
    case SFFLZ5:
        return 5;
    case SFFPNG24:
        return 24;
    case SFFPNG32:
        return 32;
    default:
        return 0;
    }
}

QStreamCacheFilterType compressionToFilter(uint code)
{
    switch (code) {
    case SFFRLE8:
        return QStreamCacheFilterRLE8;
    case SFFRLE5:
        return QStreamCacheFilterRLE5;
    case SFFLZ5:
        return QStreamCacheFilterLZ5;
    // One filter serves all three, as PNG data states its own colour depth.
    case SFFPNG8:
    case SFFPNG24:
    case SFFPNG32:
        return QStreamCacheFilterPNG;
    default:
        return QStreamCacheFilterNone;
    }
}

QString sffVersionText(quint32 version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version >> 24)
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}

QSFFHeader::QSFFHeader(quint32 v)
    : version(v)
{
    std::memcpy(signature, signatureBytes, sizeof(signature));
}

bool QSFFHeader::hasSignature() const
{
    // Compares raw bytes because a signature read from a file may lack the closing zero a string
    // comparison relies on.
    return std::memcmp(signature, signatureBytes, sizeof(signature)) == 0;
}

void QSFFv1Header::setComment(const char* text)
{
    // The comment starts at offset 36, three bytes into the blank area.
    std::memset(blank, 0, 3);
    // The fields before blank end at 16 + 17 = 33, so the text lands at 36 and has 476 bytes, zero
    // included.
    putComment(blank + 3, sizeof(blank) - 3, text);
}

void QSFFv2Header::setComment(const char* text)
{
    // Fifteen 4-byte fields follow the 16-byte file header: 16 + 60 = 76, and 76 + 436 = 512.
    putComment(unused, sizeof(unused), text);
}

QDataStream& operator>>(QDataStream& s, QSFFHeader& h)
{
    // Raw calls add no length prefix, which the stream's own string operators would.
    s.readRawData(h.signature, sizeof(h.signature));
    return s >> h.version;
}

QDataStream& operator<<(QDataStream& s, const QSFFHeader& h)
{
    s.writeRawData(h.signature, sizeof(h.signature));
    return s << h.version;
}

QDataStream& operator>>(QDataStream& s, QSFFv1Header& h)
{
    s >> h.groupCount >> h.imageCount >> h.firstSubfile >> h.subheaderSize >> h.paletteType;
    // Kept as read, so writing the header back preserves these bytes unless setComment replaces
    // them.
    s.readRawData(h.blank, sizeof(h.blank));
    return s;
}

QDataStream& operator<<(QDataStream& s, const QSFFv1Header& h)
{
    s << h.groupCount << h.imageCount << h.firstSubfile << h.subheaderSize << h.paletteType;
    s.writeRawData(h.blank, sizeof(h.blank));
    return s;
}

QDataStream& operator>>(QDataStream& s, QSFFv1SubHeader& h)
{
    // 8 bytes for next and length, 10 for the five 16-bit fields, 1 for samePalette and 13 blank
    // make 32.
    s >> h.next >> h.length >> h.x >> h.y >> h.group >> h.index >> h.link >> h.samePalette;
    s.readRawData(h.blank, sizeof(h.blank));
    return s;
}

QDataStream& operator<<(QDataStream& s, const QSFFv1SubHeader& h)
{
    s << h.next << h.length << h.x << h.y << h.group << h.index << h.link << h.samePalette;
    s.writeRawData(h.blank, sizeof(h.blank));
    return s;
}

QDataStream& operator>>(QDataStream& s, QSFFv2Header& h)
{
    s >> h.reserved1 >> h.reserved2 >> h.compatibleVersion >> h.reserved3 >> h.reserved4
        >> h.spriteOffset >> h.spriteCount >> h.paletteOffset >> h.paletteCount >> h.ldataOffset
        >> h.ldataLength >> h.tdataOffset >> h.tdataLength >> h.reserved5 >> h.reserved6;
    s.readRawData(h.unused, sizeof(h.unused));
    return s;
}

QDataStream& operator<<(QDataStream& s, const QSFFv2Header& h)
{
    s << h.reserved1 << h.reserved2 << h.compatibleVersion << h.reserved3 << h.reserved4
      << h.spriteOffset << h.spriteCount << h.paletteOffset << h.paletteCount << h.ldataOffset
      << h.ldataLength << h.tdataOffset << h.tdataLength << h.reserved5 << h.reserved6;
    s.writeRawData(h.unused, sizeof(h.unused));
    return s;
}

QDataStream& operator>>(QDataStream& s, QSFFv2Sprite& n)
{
    // Going field by field keeps struct padding out of the file: 14 + 2 + 8 + 4 = 28 bytes.
    return s >> n.group >> n.index >> n.width >> n.height >> n.x >> n.y >> n.link >> n.compression
        >> n.depth >> n.offset >> n.length >> n.palette >> n.flags;
}

QDataStream& operator<<(QDataStream& s, const QSFFv2Sprite& n)
{
    return s << n.group << n.index << n.width << n.height << n.x << n.y << n.link << n.compression
             << n.depth << n.offset << n.length << n.palette << n.flags;
}

QDataStream& operator>>(QDataStream& s, QSFFv2Palette& n)
{
    // Four 16-bit fields and two 32-bit ones: 8 + 8 = 16 bytes.
    return s >> n.group >> n.index >> n.colors >> n.link >> n.offset >> n.length;
}

QDataStream& operator<<(QDataStream& s, const QSFFv2Palette& n)
{
    return s << n.group << n.index << n.colors << n.link << n.offset << n.length;
}
