#pragma once

#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>

#include <cstring>

// "04 25 46" -> bytes.
inline QByteArray hexBytes(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// An Indexed8 image whose pixels (below `colours`) mix single noise, runs of
// one colour and repeats of earlier stretches, so that every token kind of
// the run-length and LZ codecs turns up.
inline QImage structuredIndexedImage(int width, int height, int colours, quint32 seed)
{
    QImage image(width, height, QImage::Format_Indexed8);
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, i / 2));
    image.setColorTable(table);
    QRandomGenerator rng(seed);
    std::vector<uchar> px(size_t(width) * size_t(height));
    size_t i = 0;
    while (i < px.size()) {
        const int kind = int(rng.bounded(10));
        size_t len = 1 + rng.bounded(kind < 3 ? 4 : 300);
        len = std::min(len, px.size() - i);
        if (kind < 4) {
            for (size_t k = 0; k < len; ++k)
                px[i + k] = uchar(rng.bounded(colours));
        } else if (kind < 7 || i < 2) {
            std::memset(&px[i], int(rng.bounded(colours)), len);
        } else {
            const size_t dist = 2 + rng.bounded(quint32(std::min<size_t>(i - 1, 1100)));
            const size_t from = i >= dist ? i - dist : 0;
            // A repeat may overlap what it writes, as in the LZ codecs:
            // copied in steps no longer than its distance, each step reads
            // only bytes already written. (A byte-wise loop gives the same
            // pixels, but GCC's vectoriser then warns of overflows it made up.)
            const size_t step = i - from;
            for (size_t k = 0; k < len; k += step)
                std::memcpy(&px[i + k], &px[from + k], std::min(step, len - k));
        }
        i += len;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), &px[size_t(y) * size_t(width)], size_t(width));
    return image;
}

// An Indexed8 image of uniformly random pixels below `colours`.
inline QImage noisyIndexedImage(int width, int height, int colours, quint32 seed)
{
    QImage image(width, height, QImage::Format_Indexed8);
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    image.setColorCount(256);
    QRandomGenerator rng(seed);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(rng.bounded(colours));
    }
    return image;
}

// The pixel bytes of each row without padding.
inline QByteArray pixelRows(const QImage& image)
{
    QByteArray out;
    const int rowBytes = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
    return out;
}

// True when every byte after the pixels of each row is zero.
inline bool paddingIsZero(const QImage& image)
{
    const int rowBytes = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = rowBytes; x < image.bytesPerLine(); ++x) {
            if (row[x] != 0)
                return false;
        }
    }
    return true;
}
