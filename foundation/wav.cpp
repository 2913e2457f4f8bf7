#include "wav.h"

#include <QDataStream>

#include <cstring>

namespace {

// Four raw bytes; what a short stream could not supply stays zero.
void readId(QDataStream& stream, char (&id)[4])
{
    std::memset(id, 0, sizeof id);
    stream.readRawData(id, sizeof id);
}

} // namespace

QDataStream& operator>>(QDataStream& stream, QWaveRIFFHeader& header)
{
    readId(stream, header.id);
    stream >> header.size;
    readId(stream, header.type);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, QWaveFormatHeader& header)
{
    readId(stream, header.id);
    stream >> header.size >> header.formatTag;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, QWaveDataHeader& header)
{
    readId(stream, header.id);
    stream >> header.size;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, QWaveFormatPCM& format)
{
    // Through locals: a packed member cannot bind to the stream's references.
    qint16 channels = 0, blockAlign = 0, bitsPerSample = 0;
    qint32 sampleRate = 0, byteRate = 0;
    stream >> channels >> sampleRate >> byteRate >> blockAlign >> bitsPerSample;
    format.channels = channels;
    format.sampleRate = sampleRate;
    format.byteRate = byteRate;
    format.blockAlign = blockAlign;
    format.bitsPerSample = bitsPerSample;
    return stream;
}
