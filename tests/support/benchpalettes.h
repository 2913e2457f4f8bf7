#pragma once

// The palettes of the sprite archives the benchmarks build: twelve of the
// character's and four others, each a different ramp, colour 0 clear; and
// the archives' sprites.

#include "mugen/spr.h"

#include <QImage>
#include <QList>
#include <QPoint>

#include <functional>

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

// n sprites of 8 x 8 images, sprite i filled with colour i & 0xff, with the
// numbers, axis and palette that `place` gives it; the palettes above are
// added first. One notice and one check for all of them.
inline void addBenchSprites(QSprites& s, int n,
    const std::function<void(int i, QSubItem& item, QPoint& axis, int& palette)>& place)
{
    QSprites::BusyGuard guard(&s);
    QSprites::ChangeBracket once(&s);
    const QList<QSpritePalette*> pals = addBenchPalettes(s);
    QImage img(8, 8, QImage::Format_Indexed8);
    img.setColorCount(256);
    for (int i = 0; i < n; ++i) {
        QSprite* sp = s.add();
        img.fill(uint(i & 0xff));
        sp->setImage(img, NoShare, false, Ignore, QSubItem());
        QSubItem item;
        QPoint axis;
        int palette = 0;
        place(i, item, axis, palette);
        sp->setProperties(item, axis, pals.at(palette % pals.size()), 0);
    }
}
