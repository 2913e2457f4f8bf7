#pragma once

#include <QtGlobal>

class QDataStream;

// Headers of a RIFF/WAVE file. Multi-byte fields are read in the stream's
// byte order (WAV files are little endian: the caller sets that), as signed
// integers of the given width. The readers check nothing: the caller compares
// the identifiers, and a short stream shows in the stream's status (the
// fields it could not fill read as zero).

struct QWaveRIFFHeader {
    char id[4] = {}; // "RIFF"
    qint32 size = 0;
    char type[4] = {}; // "WAVE"
};

struct QWaveFormatHeader {
    char id[4] = {}; // "fmt "
    qint32 size = 0; // the chunk's size; the rest of the chunk follows
    qint16 formatTag = 0; // 1 is PCM
};

// The header of the data chunk, and of any chunk to be skipped.
struct QWaveDataHeader {
    char id[4] = {};
    qint32 size = 0;
};

// The PCM part of the format chunk, right after `formatTag`.
#pragma pack(push, 1)
struct QWaveFormatPCM {
    qint16 channels = 0;
    qint32 sampleRate = 0;
    qint32 byteRate = 0;
    qint16 blockAlign = 0;
    qint16 bitsPerSample = 0;
};
#pragma pack(pop)
static_assert(sizeof(QWaveFormatPCM) == 14, "the PCM block is packed");

QDataStream& operator>>(QDataStream& stream, QWaveRIFFHeader& header); // 12 bytes
QDataStream& operator>>(QDataStream& stream, QWaveFormatHeader& header); // 10 bytes
QDataStream& operator>>(QDataStream& stream, QWaveDataHeader& header); // 8 bytes
QDataStream& operator>>(QDataStream& stream, QWaveFormatPCM& format); // 14 bytes
