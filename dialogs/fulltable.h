#pragma once

#include <QImage>
#include <QVector>

// The toolkit reads past the colour table when it draws an 8-bit pixel
// beyond it, and an 8-bit PCX without its palette loads with no table at
// all. The missing entries are filled with the grey of their index, so that
// every index draws and the indices stay as they were.
inline QImage withFullColorTable(QImage image)
{
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() >= 256)
        return image;
    QVector<QRgb> table = image.colorTable();
    for (int i = int(table.size()); i < 256; ++i)
        table.append(qRgb(i, i, i));
    image.setColorTable(table);
    return image;
}
