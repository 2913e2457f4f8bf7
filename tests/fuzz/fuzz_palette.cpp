// The palette file readers. The first byte picks one (or the choice by
// content that opening a palette file makes), the rest is the file.

#include "fuzzsupport.h"

#include "foundation/pal.h"
#include "foundation/palfile.h"

#include <QBuffer>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::startApplication();
    const QByteArray file(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QRGBA pal[256];
    std::memset(static_cast<void*>(pal), 0, sizeof pal);

    QACTPalette act;
    QACOPalette aco;
    QRIFFPalette riff;
    QASEPalette ase;
    QPainterPalette painter;
    QJascPalette jasc;
    QAbstractPalette* readers[] = { &act, &aco, &riff, &ase, &painter, &jasc };
    const int which = data[0] % 8;
    if (which < 6) {
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        readers[which]->fromFile(&buffer, &pal);
    } else {
        QRGBPalette palette(&pal);
        const QString path = fuzz::writeTemp(which == 6 ? "in.pal" : "in.aco", file);
        fuzz::require(palette.fromFile(path), "a palette file that exists does not open");
        fuzz::require(pal[0].a == 0, "entry 0 is not transparent");
        // The strict reading takes the same colours, or none at all.
        QRGBA strict[256];
        std::memset(static_cast<void*>(strict), 7, sizeof strict);
        if (readPaletteFile(path, strict))
            fuzz::require(std::memcmp(strict, pal, sizeof pal) == 0,
                "a palette read strictly differs from the same file read");
        else
            for (const QRGBA& c : strict)
                fuzz::require(c == QRGBA(7, 7, 7, 7), "a refused palette file changed colours");
    }
    return 0;
}
