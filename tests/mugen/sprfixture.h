#pragma once

// Small hand-built sprite archives and a full textual picture of an archive's
// state, so that tests can compare "exactly as before" in one QCOMPARE.

#include "mugen/spr.h"

#include <QHash>
#include <QStringList>

// An indexed image of w x h whose pixels are seed, seed+1, ... (mod 256), with
// a grey colour table of 256 entries (entry 0 transparent).
inline QImage indexedImage(int w, int h, int seed, int tableShift = 0)
{
    QImage img(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgba((i + tableShift) & 0xff, i, 255 - i, i == 0 ? 0 : 255));
    img.setColorTable(table);
    int v = seed;
    for (int y = 0; y < h; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = uchar(v++);
    }
    return img;
}

// Geometry, format and scan lines of an image. Indexed images without a
// colour table cannot go through QImage::operator==.
inline QByteArray pixelBytes(const QImage& img)
{
    return QByteArray::number(img.width()) + 'x' + QByteArray::number(img.height()) + 'f'
        + QByteArray::number(int(img.format())) + ':'
        + QByteArray(reinterpret_cast<const char*>(img.constBits()), qsizetype(img.sizeInBytes()))
              .toHex();
}

inline QImage rgbImage(int w, int h, QRgb fill)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// 256 colours: entry k = (k*mul, k, base) with entry 0 transparent.
inline void makeColors(QRGBA (&c)[256], int mul, int base)
{
    for (int k = 0; k < 256; ++k)
        c[k] = QRGBA(uchar(k * mul), uchar(k), uchar(base), k == 0 ? 0 : 255);
}

// The whole observable state of an archive, one line per sprite and palette:
// numbers, axes, flags, palette positions, image geometry, decoded pixels,
// and which sprites / palettes share a data record and how many refer to it.
inline QStringList snapshot(QSprites& s)
{
    QStringList out;
    QHash<const void*, int> dataClass;
    for (int i = 0; i < s.count(); ++i) {
        const QSprite* sp = s.at(uint(i));
        const QImageInfo info = sp->imageInfo();
        QString share = QStringLiteral("-");
        if (sp->imageData()) {
            if (!dataClass.contains(sp->imageData()))
                dataClass.insert(sp->imageData(), i);
            share = QStringLiteral("%1/%2")
                        .arg(dataClass.value(sp->imageData()))
                        .arg(sp->imageData()->refCount);
        }
        const QImage img = sp->image(QSpriteImagePalette(0));
        const QByteArray px(
            reinterpret_cast<const char*>(img.constBits()), qsizetype(img.sizeInBytes()));
        out << QStringLiteral(
            "spr %1: %2,%3 axis %4,%5 flags %6 pal %7 img %8x%9 f%10 share %11 px %12")
                   .arg(i)
                   .arg(sp->itemGroup())
                   .arg(sp->itemIndex())
                   .arg(sp->offsetX())
                   .arg(sp->offsetY())
                   .arg(sp->flags())
                   .arg(sp->palette() ? int(sp->palette()->index()) : -1)
                   .arg(info.width)
                   .arg(info.height)
                   .arg(int(info.format))
                   .arg(share)
                   .arg(QString::fromLatin1(px.toHex()));
    }
    QHash<const void*, int> colClass;
    for (int i = 0; i < s.paletteCount(); ++i) {
        const QSpritePalette* p = s.paletteAt(uint(i));
        QString share = QStringLiteral("-");
        QByteArray cols;
        if (p->colorData()) {
            if (!colClass.contains(p->colorData()))
                colClass.insert(p->colorData(), i);
            share = QStringLiteral("%1/%2")
                        .arg(colClass.value(p->colorData()))
                        .arg(p->colorData()->refCount);
            cols = QByteArray(reinterpret_cast<const char*>(p->colors()), 1024);
        }
        out << QStringLiteral("pal %1: %2,%3 count %4 share %5 crc %6")
                   .arg(i)
                   .arg(p->itemGroup())
                   .arg(p->itemIndex())
                   .arg(p->colorCount())
                   .arg(share)
                   .arg(qHash(cols));
    }
    return out;
}

// Sprites whose imageSharers() differ from the sprites found holding the
// same record by reading the whole archive, as "position: got / wanted";
// empty when every answer is right.
inline QStringList wrongSharers(const QSprites& s)
{
    QStringList out;
    for (int i = 0; i < s.count(); ++i) {
        const QSprite* sp = s.at(uint(i));
        QList<uint> wanted;
        for (int k = 0; sp->imageData() && k < s.count(); ++k) {
            if (k != i && s.at(uint(k))->imageData() == sp->imageData())
                wanted.append(uint(k));
        }
        const QList<uint> got = s.imageSharers(sp);
        if (got != wanted) {
            QStringList g, w;
            for (uint p : got)
                g << QString::number(p);
            for (uint p : wanted)
                w << QString::number(p);
            out << QStringLiteral("%1: %2 / %3").arg(i).arg(g.join(','), w.join(','));
        }
    }
    return out;
}

// A version 2.01 archive of ten sprites and four palettes, built without
// undo history:
//   palettes 0 (1,1) colours A; 1 (1,2) colours B, unused; 2 (2,0) colours A,
//   sharing palette 0's record; 3 (3,0) colours C, unused.
//   sprites  0 (0,0) 4x3 indexed pal 0 | 1 (3,1) 2x2 RGB32 | 2 (3,2) 5x1 pal 2
//            3 (3,3) 3x3 pal 0, same pixels as 7 | 4 (3,4) 1x1 pal 0
//            5 (3,5) 2x2 RGB32 same as 1 | 6 (5,0) 6x2 pal 2
//            7 (7,0) 3x3 pal 0 (shares with 3) | 8 (9000,0) 2x5 pal 0 flags 1
//            9 (9,9) no image, no palette
inline void buildArchive(QSprites& s)
{
    QRGBA a[256], b[256], c[256];
    makeColors(a, 1, 10);
    makeColors(b, 2, 20);
    makeColors(c, 3, 30);
    QSpritePalette* p0 = s.addPalette(a, 0, 1, 1);
    s.addPalette(b, 0, 1, 2);
    QSpritePalette* p2 = s.addPalette(a, 0, 2, 0);
    s.addPalette(c, 0, 3, 0);

    struct Def {
        int group, index, x, y;
        int kind; // 0 indexed, 1 rgb, 2 none
        int w, h;
        uint seed;
        QSpritePalette* pal;
        ushort flags;
    };
    const Def defs[] = {
        { 0, 0, 1, 2, 0, 4, 3, 1, p0, 0 },
        { 3, 1, 0, 0, 1, 2, 2, 0xff102030, nullptr, 0 },
        { 3, 2, -1, 5, 0, 5, 1, 40, p2, 0 },
        { 3, 3, 2, 2, 0, 3, 3, 77, p0, 0 },
        { 3, 4, 0, 1, 0, 1, 1, 9, p0, 0 },
        { 3, 5, 4, 4, 1, 2, 2, 0xff102030, nullptr, 0 },
        { 5, 0, 3, 1, 0, 6, 2, 100, p2, 0 },
        { 7, 0, 1, 1, 0, 3, 3, 77, p0, 0 },
        { 9000, 0, 2, 2, 0, 2, 5, 150, p0, 1 },
        { 9, 9, 0, 0, 2, 0, 0, 0, nullptr, 0 },
    };
    for (const Def& d : defs) {
        QSprite* sp = s.add();
        if (d.kind == 0)
            sp->setImage(indexedImage(d.w, d.h, int(d.seed)), Share, false, Ignore, QSubItem());
        else if (d.kind == 1)
            sp->setImage(rgbImage(d.w, d.h, QRgb(d.seed)), Share, false, Ignore, QSubItem());
        sp->setProperties(QSubItem(d.group, d.index), QPoint(d.x, d.y), d.pal, d.flags);
    }
    // Indexed images of sprites without palette got one made from their
    // table; the fixture wants exactly the four palettes above.
    while (s.paletteCount() > 4)
        s.removePalette(uint(s.paletteCount() - 1));
    s.undoStack()->clear();
    s.setModified(false);
}
