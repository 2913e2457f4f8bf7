#pragma once

// The palettes of the sprite archives the benchmarks build: twelve of the
// character's and four others, each a different ramp, colour 0 clear.

#include "mugen/spr.h"

#include <QList>

inline QList<QSpritePalette*> addBenchPalettes(QSprites& s)
{
    QList<QSpritePalette*> pals;
    for (int p = 0; p < 16; ++p) {
        QRGBA c[256];
        for (int k = 0; k < 256; ++k)
            c[k] = QRGBA(uchar(k), uchar(p), uchar(k ^ p), k == 0 ? 0 : 255);
        pals << s.addPalette(c, 0, p < 12 ? 1 : 2, p);
    }
    return pals;
}
