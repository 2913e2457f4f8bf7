// Palettes read from images, as choosing an image as a palette file does:
// the first byte picks the suffix (PCX, PNG, BMP, GIF), the rest is the file.
// A palette read is written as ACT and read back: the colours must agree.

#include "foundation/pal.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static fuzz::DocumentsHarness h; // registers the image readers of the palette files
    const char* const suffixes[] = { "in.pcx", "in.png", "in.bmp", "in.gif" };
    const QString path = fuzz::writeTemp(suffixes[data[0] % 4],
        QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));

    QRGBA colours[256];
    QRGBPalette pal(&colours);
    if (!pal.fromFile(path))
        return 0;
    const QString act = fuzz::tempDir().filePath(QStringLiteral("out.act"));
    fuzz::require(pal.toFile(act), "a palette read from an image cannot be written");
    QRGBA again[256];
    QRGBPalette other(&again);
    fuzz::require(other.fromFile(act), "a written palette does not read");
    for (int i = 0; i < 256; ++i)
        fuzz::require(
            again[i].toRGB() == colours[i].toRGB(), "a written palette reads other colours");
    return 0;
}
