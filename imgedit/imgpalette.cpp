/*
 * Builds an image colour table by asking color() for each index.
 */
#include "imgpalette.h"

QList<QRgb> QImagePalette::toRgbPal() const
{
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = color(uchar(i));
    return table;
}
