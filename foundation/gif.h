#pragma once

#include "foundation/pal.h"

#include <QImage>
#include <QList>

class QDataStream;

// A GIF colour table; empty means the table is left out of the file.
class QGIFColorMap : public QList<QRGB>
{
public:
    // Appends the 256 entries of a palette (alpha dropped).
    void fromPalette(QRGBA* pal);
    // Writes every colour as r, g, b and pads with black up to 256 colours;
    // an empty map writes nothing.
    void save(QDataStream& ds) const;
};

// One frame: an 8-bit indexed image placed on the logical screen.
struct QGIFSubImage {
    QGIFColorMap colorMap; // local colour table, usually empty
    QImage image; // one colour index per byte
    unsigned short left = 0;
    unsigned short top = 0;
    unsigned short delay = 0; // hundredths of a second
    bool loop = false; // write the looping block before this frame
};

// Writes animated GIF89a files with its own LZW compressor. Colour index 0 is
// always the transparent colour.
class QGIFImage
{
public:
    QGIFImage(unsigned short width, unsigned short height);
    ~QGIFImage();
    Q_DISABLE_COPY(QGIFImage)

    // Writes the whole file; 16-bit values are always little endian.
    void save(QDataStream& ds);

    QList<QGIFSubImage*> frames; // owned, written in list order
    QGIFColorMap colorMap; // global colour table
    unsigned short width;
    unsigned short height;

private:
    static constexpr int hashSize = 5003; // a prime above the 4096 codes
    static constexpr int maxBits = 12;
    static constexpr int maxMaxCode = 1 << maxBits;

    void compressInit(int initBits);
    void compressByte(int byte);
    void compressTerm();
    void output(short code);
    void clearBlock();
    void clearHash();
    void CHAR_OUT(char c);
    void flushPacket();

    QDataStream* stream = nullptr;

    int codeBits = 0; // current code width
    int maxCode = 0; // largest code of that width
    int initBits = 0;
    quint32 accum = 0;
    int accumBits = 0;
    int prefix = 0;
    bool firstByte = true;
    int clearCode = 0;
    int endCode = 0;
    int freeCode = 0;
    quint16 codeTable[hashSize];
    qint32 hashTable[hashSize];
    uchar packet[255];
    int packetCount = 0;
};
