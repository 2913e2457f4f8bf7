#pragma once

// Small Indexed8 images written as rows of characters, and a byte comparison
// of pixels: QImage's own comparison needs a colour table for indexed images
// (and crashes without one on Qt 6.4).

#include <QImage>
#include <QStringList>

#include <cstring>

// One character per pixel: digits, then letters for 10 and above (base 36).
inline QImage fromRows(const QStringList& rows)
{
    QImage img(int(rows.first().size()), int(rows.size()), QImage::Format_Indexed8);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows.at(y).size(); ++x)
            img.scanLine(y)[x] = uchar(QString(rows.at(y).at(x)).toInt(nullptr, 36));
    return img;
}

inline QStringList toRows(const QImage& img)
{
    QStringList rows;
    for (int y = 0; y < img.height(); ++y) {
        QString row;
        for (int x = 0; x < img.width(); ++x)
            row += QString::number(img.constScanLine(y)[x], 36);
        rows << row;
    }
    return rows;
}

// Same size, format and pixel bytes (row padding ignored); a null image
// equals nothing.
inline bool samePixels(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size() || a.format() != b.format())
        return false;
    const size_t row = size_t(a.width()) * size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), row) != 0)
            return false;
    return true;
}
