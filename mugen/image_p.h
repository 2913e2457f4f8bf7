#pragma once

#include <QByteArray>
#include <QImage>

struct QImageInfo;

// Helpers shared by the codec files of this folder; not part of the API.
namespace imagecodec {

// A new image of that size and format with every byte (row padding
// included) zero. Null for a size of 0 or one the allocation limit refuses.
QImage newZeroedImage(int width, int height, QImage::Format format);
// The same without clearing: for decoders that write or clear every byte.
QImage newImage(int width, int height, QImage::Format format);

// Clears the bytes after the last pixel of every row.
void zeroRowPadding(QImage& image);

// Copies `rowBytes` bytes of each row of `src` (tightly packed, height rows)
// into the start of each row of `image`, stopping when `src` runs out.
void copyTightRows(QImage& image, const uchar* src, qsizetype srcSize, qsizetype rowBytes);

// The first `rowBytes` bytes of each row, rows one after another. Shares the
// image's memory when its rows have no padding beyond `rowBytes`.
QByteArray tightRows(const QImage& image, qsizetype rowBytes);

// Brings an image from the toolkit's readers to the three formats the rest
// of the program handles: Indexed8 stays (grey images become Indexed8 with a
// grey ramp, two-colour images Indexed8 with their indexes and colours),
// images with alpha become ARGB32, all others RGB32.
QImage normalizeFormat(const QImage& image);

// Every scan line of the image, row padding included (height × bytesPerLine
// bytes); empty for a null image.
QByteArray imageBytes(const QImage& image);
// An image of that geometry over its own copy of the first sizeInBytes() of
// `bytes`; null when the geometry is empty or the bytes cannot fill it.
QImage imageFromBytes(const QImageInfo& info, const QByteArray& bytes);

// The entry of table[first..last] (last cut to the table) nearest to c by
// squared RGB distance, the first of equals; `fallback` when the range is
// empty.
int nearestColor(QRgb c, const QVector<QRgb>& table, int first, int last, int fallback);

} // namespace imagecodec
