#pragma once

// Hand-built WAV and SND bytes, laid out field by field without the archive's
// own writer, so that tests check the reader and writer against independent
// files.

#include "sfffixtures.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace sndfixture {

using sfffixture::Bytes;

// A PCM WAV file: RIFF head, a 16-byte "fmt " chunk, optional chunks before
// the data, then `dataSize` bytes of samples (a running byte pattern).
inline QByteArray wav(int channels, int rate, int bits, int dataSize,
    const QByteArray& between = QByteArray(), int formatTag = 1, int seed = 0)
{
    const int block = channels * bits / 8;
    Bytes b;
    b.raw("RIFF").u32(quint32(4 + 24 + between.size() + 8 + dataSize)).raw("WAVE");
    b.raw("fmt ").u32(16).u16(uint(formatTag)).u16(uint(channels)).u32(quint32(rate));
    b.u32(quint32(rate * block)).u16(uint(block)).u16(uint(bits));
    b.raw(between);
    b.raw("data").u32(quint32(dataSize));
    for (int i = 0; i < dataSize; ++i)
        b.u8(uint(i * 7 + seed));
    return b.data;
}

struct Sound {
    int group;
    int number;
    QByteArray bytes;
};

// The 512-byte header of an SND file with the given version bytes and
// comment text.
inline QByteArray sndHeader(quint32 count, const QByteArray& version = QByteArray::fromHex("01000100"),
    const QByteArray& comment = QByteArray())
{
    Bytes b;
    b.raw(QByteArray("ElecbyteSnd", 12)).raw(version).u32(count).u32(512).raw(comment);
    b.padTo(512);
    return b.data;
}

// A well-formed SND file of the sounds, subfiles chained by their offsets.
inline QByteArray snd(const QList<Sound>& sounds,
    const QByteArray& version = QByteArray::fromHex("01000100"),
    const QByteArray& comment = QByteArray())
{
    Bytes b;
    b.raw(sndHeader(quint32(sounds.size()), version, comment));
    for (const Sound& s : sounds) {
        const int next = b.size() + 16 + int(s.bytes.size());
        b.u32(quint32(next)).u32(quint32(s.bytes.size())).u32(quint32(s.group)).u32(quint32(s.number));
        b.raw(s.bytes);
    }
    return b.data;
}

// The three sounds of the reference archive: 2.5 s of 8 kHz 16-bit mono
// PCM as (1, 0); an empty sound (2, 0); a short sound repeating (1, 0).
inline QList<Sound> referenceSounds()
{
    return { { 1, 0, wav(1, 8000, 16, 40000) }, { 2, 0, QByteArray() },
        { 1, 0, wav(2, 11025, 8, 30, QByteArray(), 1, 3) } };
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace sndfixture
