/*
 * Writes a GIF89a animation to a data stream: the header, an optional shared palette, then the
 * control data and LZW-compressed pixels of each frame. For each frame save() calls
 * compressInit(), compressByte() per pixel and compressTerm(), in that order, since they share the
 * string table and bit buffer. Codes pass through output(), which packs them into bytes, and
 * CHAR_OUT(), which gathers the bytes into packets for flushPacket().
 */
#include "foundation/gif.h"

#include <QDataStream>

#include <cstring>

namespace {

void putByte(QDataStream& ds, quint8 v)
{
    ds << v;
}

// Written byte by byte so that the file is right whatever the stream's order.
void putWord(QDataStream& ds, quint16 v)
{
    ds << quint8(v & 0xFF) << quint8(v >> 8);
}

} // namespace

void QGIFColorMap::fromPalette(QRGBA* pal)
{
    for (int i = 0; i < 256; ++i)
        append(pal[i].toRGB());
}

void QGIFColorMap::save(QDataStream& ds) const
{
    if (isEmpty())
        return;
    int n = 0;
    for (const QRGB& c : *this) {
        if (n == 256)
            break;
        ds << quint8(c.r) << quint8(c.g) << quint8(c.b);
        ++n;
    }
    // Padded with black because the flags written by QGIFImage::save() announce 256 entries, so a
    // reader takes 768 bytes whatever the list holds.
    for (; n < 256; ++n)
        ds << quint8(0) << quint8(0) << quint8(0);
}

QGIFImage::QGIFImage(unsigned short w, unsigned short h)
    : width(w)
    , height(h)
{
    std::memset(codeTable, 0, sizeof(codeTable));
    std::memset(hashTable, 0xFF, sizeof(hashTable));
    std::memset(packet, 0, sizeof(packet));
}

QGIFImage::~QGIFImage()
{
    qDeleteAll(frames);
}

void QGIFImage::save(QDataStream& ds)
{
    // flushPacket() writes through this pointer and does nothing while it is null.
    stream = &ds;
    ds.writeRawData("GIF89a", 6);
    putWord(ds, width);
    putWord(ds, height);
    // The top bit announces a palette, and the low three bits, 7, give its size as 2^(7+1) = 256.
    putByte(ds, colorMap.isEmpty() ? 0x77 : 0xF7);
    putByte(ds, 0); // background colour
    putByte(ds, 0); // pixel aspect ratio
    colorMap.save(ds);

    for (QGIFSubImage* frame : std::as_const(frames)) {
        if (!frame)
            continue;
        if (frame->loop) {
            putByte(ds, 0x21);
            putByte(ds, 0xFF);
            putByte(ds, 11);
            ds.writeRawData("NETSCAPE2.0", 11);
            putByte(ds, 3);
            putByte(ds, 1);
            putWord(ds, 0); // repeat forever
            putByte(ds, 0);
        }
        // Graphic control: restore to background, index 0 transparent.
        putByte(ds, 0x21);
        putByte(ds, 0xF9);
        putByte(ds, 4);
        // Disposal method 2 shifted left by two, plus the transparency bit: 2 * 4 + 1 = 9.
        putByte(ds, 9);
        putWord(ds, frame->delay);
        putByte(ds, 0);
        putByte(ds, 0);

        QImage img = frame->image;
        if (!img.isNull() && img.depth() != 8)
            img = img.convertToFormat(QImage::Format_Indexed8);
        putByte(ds, 0x2C);
        putWord(ds, frame->left);
        putWord(ds, frame->top);
        putWord(ds, quint16(img.width()));
        putWord(ds, quint16(img.height()));
        putByte(ds, frame->colorMap.isEmpty() ? 0 : 0x87);
        frame->colorMap.save(ds);

        putByte(ds, 8); // minimum code size
        // One bit wider than the pixels, to make room for the control codes: clear is 256, end is
        // 257 and the first free code is 258.
        compressInit(9);
        for (int y = 0; y < img.height(); ++y) {
            const uchar* row = img.constScanLine(y);
            for (int x = 0; x < img.width(); ++x)
                compressByte(row[x]);
        }
        compressTerm();
        putByte(ds, 0); // block terminator
    }
    putByte(ds, 0x3B);
    stream = nullptr;
}

void QGIFImage::compressInit(int bits)
{
    initBits = bits;
    codeBits = bits;
    maxCode = (1 << bits) - 1;
    clearCode = 1 << (bits - 1);
    endCode = clearCode + 1;
    freeCode = clearCode + 2;
    accum = 0;
    accumBits = 0;
    packetCount = 0;
    prefix = 0;
    firstByte = true;
    clearHash();
    output(short(clearCode));
}

void QGIFImage::compressByte(int byte)
{
    // Pixels 5, 5, 5: the first becomes the prefix; the second forms an unknown pair, so 5 is
    // output and the pair gets code 258; the third finds that pair and the prefix becomes 258,
    // which compressTerm() writes.
    const int c = byte & 0xFF;
    if (firstByte) {
        prefix = c;
        firstByte = false;
        return;
    }
    const qint32 key = (qint32(prefix) << 8) | c;
    int slot = ((c << 4) + prefix) % hashSize;
    const int step = slot == 0 ? 1 : hashSize - slot;
    // Codes stored in the table are never 0, so a 0 entry marks an empty slot.
    // It must be tested before the key: an empty slot never holds a pair.
    while (codeTable[slot] != 0) {
        if (hashTable[slot] == key) {
            prefix = codeTable[slot];
            return;
        }
        slot -= step;
        if (slot < 0)
            slot += hashSize;
    }
    output(short(prefix));
    if (freeCode < maxMaxCode) {
        codeTable[slot] = quint16(freeCode++);
        hashTable[slot] = key;
    } else {
        // No code is left for the new pair, so the table starts afresh.
        clearBlock();
    }
    prefix = c;
}

void QGIFImage::compressTerm()
{
    // An image without pixels has no prefix, and gets just the clear and end codes.
    if (!firstByte)
        output(short(prefix));
    output(short(endCode));
    if (accumBits > 0) {
        CHAR_OUT(char(accum & 0xFF));
        accum = 0;
        accumBits = 0;
    }
    flushPacket();
}

void QGIFImage::output(short code)
{
    // Codes are packed from the low bit up, with at most seven bits waiting between calls. At nine
    // bits, 256 then 5 give the bytes 0x00 and 0x0B.
    accum |= quint32(quint16(code)) << accumBits;
    accumBits += codeBits;
    while (accumBits >= 8) {
        CHAR_OUT(char(accum & 0xFF));
        accum >>= 8;
        accumBits -= 8;
    }
    // Checked after the code is written: once 511 is assigned, one more code goes out in nine bits
    // before the width becomes ten, as a decoder fills its table one step later.
    if (freeCode > maxCode) {
        ++codeBits;
        maxCode = codeBits >= maxBits ? maxMaxCode : (1 << codeBits) - 1;
        if (codeBits > maxBits)
            codeBits = maxBits;
    }
}

void QGIFImage::clearBlock()
{
    clearHash();
    freeCode = clearCode + 2;
    // Must go out at the old width, which the decoder still uses; the width is reset only
    // afterwards.
    output(short(clearCode));
    codeBits = initBits;
    maxCode = (1 << initBits) - 1;
}

void QGIFImage::clearHash()
{
    std::memset(hashTable, 0xFF, sizeof(hashTable));
    std::memset(codeTable, 0, sizeof(codeTable));
}

void QGIFImage::CHAR_OUT(char c)
{
    packet[packetCount++] = uchar(c);
    if (packetCount >= 255)
        flushPacket();
}

void QGIFImage::flushPacket()
{
    // An empty packet would write a zero length, which ends the image data.
    if (packetCount <= 0 || !stream)
        return;
    putByte(*stream, quint8(packetCount));
    stream->writeRawData(reinterpret_cast<const char*>(packet), packetCount);
    packetCount = 0;
}
