#pragma once

// Old bitmap fonts built by hand: a 64-byte header, the PCX picture, the
// description text, in that order unless a test moves them.

#include "mugen/image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QVector>
#include <QtEndian>

namespace fntfixture {

// Entry i of the pictures' colour table: distinct in every channel pattern,
// so a palette built from the wrong entries shows.
inline QRgb tableEntry(int i)
{
    return qRgb(i, 255 - i, (i * 7) & 0xFF);
}

// An indexed picture of w x h; pixel (x, y) = value(x, y).
template<typename F> QImage picture(int w, int h, F value)
{
    QImage image(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << tableEntry(i);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = uchar(value(x, y));
    }
    return image;
}

// Pixels (x, y) = x + 16 y + 1 (mod 256): every column of a narrow picture
// differs from every other.
inline QImage gridPicture(int w, int h)
{
    return picture(w, h, [](int x, int y) { return (x + 16 * y + 1) & 0xFF; });
}

inline QByteArray pcxBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    savePCX(image, &buffer);
    return bytes;
}

struct Header {
    QByteArray signature = QByteArray("ElecbyteFnt", 12); // the closing zero too
    quint32 version = 0x00000100;
    quint32 pcxOffset = 64;
    quint32 pcxSize = 0;
    quint32 textOffset = 0;
    quint32 textSize = 0;

    QByteArray bytes() const
    {
        QByteArray out = signature.left(12).leftJustified(12, '\0');
        auto put = [&out](quint32 v) {
            char b[4];
            qToLittleEndian(v, b);
            out.append(b, 4);
        };
        put(version);
        put(pcxOffset);
        put(pcxSize);
        put(textOffset);
        put(textSize);
        out.append(QByteArray(32, '\0'));
        return out;
    }
};

// The header with its offsets and sizes filled in for the parts that follow.
inline Header headerFor(const QByteArray& pcx, const QByteArray& text)
{
    Header h;
    h.pcxSize = quint32(pcx.size());
    h.textOffset = quint32(64 + pcx.size());
    h.textSize = quint32(text.size());
    return h;
}

inline QByteArray fontBytes(const QByteArray& pcx, const QByteArray& text)
{
    return headerFor(pcx, text).bytes() + pcx + text;
}

inline QByteArray fontBytes(const QImage& image, const QByteArray& text)
{
    return fontBytes(pcxBytes(image), text);
}

} // namespace fntfixture
