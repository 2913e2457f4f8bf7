// The RIFF/WAVE headers, walked chunk by chunk as a sound reader does: the
// format chunk read, every other chunk skipped by its stated size.

#include "fuzzsupport.h"

#include "foundation/wav.h"

#include <QDataStream>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QDataStream s(bytes);
    s.setByteOrder(QDataStream::LittleEndian);
    QWaveRIFFHeader riff;
    s >> riff;
    if (s.status() != QDataStream::Ok || std::memcmp(riff.id, "RIFF", 4) != 0)
        return 0;
    while (s.status() == QDataStream::Ok && !s.atEnd()) {
        const qint64 at = s.device()->pos();
        QWaveDataHeader chunk;
        s >> chunk;
        if (s.status() != QDataStream::Ok || chunk.size < 0)
            break;
        qint64 next = s.device()->pos() + chunk.size + (chunk.size & 1);
        if (std::memcmp(chunk.id, "fmt ", 4) == 0 && chunk.size >= 16) {
            s.device()->seek(at);
            QWaveFormatHeader format;
            QWaveFormatPCM pcm;
            s >> format >> pcm;
            fuzz::require(format.size == chunk.size, "the format header reads another size");
        }
        fuzz::require(next > at, "a chunk does not move the reader on");
        if (!s.device()->seek(next))
            break;
    }
    return 0;
}
