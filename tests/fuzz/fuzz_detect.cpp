// Encoding detection and decoding of text files, with a fallback encoding
// picked by the first byte.

#include "fuzzsupport.h"

#include "foundation/txtutils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::startApplication();
    static const bool codecsReady = (initCodecs(), true);
    (void)codecsReady;

    const int fallback = data[0] % codecCount();
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    fuzz::require(getCodec(bytes, unsigned(fallback)) != nullptr, "no codec for a text");
    int index = -1;
    const QString text = stringFromData(bytes, fallback, &index);
    fuzz::require(index >= 0 && index < codecCount(), "the codec used has no index");
    (void)stringToData(text, index);
    return 0;
}
