#include "mugen/image.h"
#include "mugen/image_p.h"

#include "foundation/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace imagecodec;

namespace {

quint16 le16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

void putLe16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

} // namespace

bool QPCXHeader::read(const QByteArray& data)
{
    if (data.size() < Size)
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(data.constData());
    manufacturer = p[0];
    version = p[1];
    encoding = p[2];
    bitsPerPixel = p[3];
    xMin = le16(p + 4);
    yMin = le16(p + 6);
    xMax = le16(p + 8);
    yMax = le16(p + 10);
    hRes = le16(p + 12);
    vRes = le16(p + 14);
    for (int i = 0; i < 16; ++i) {
        colorMap[i].r = p[16 + 3 * i];
        colorMap[i].g = p[17 + 3 * i];
        colorMap[i].b = p[18 + 3 * i];
    }
    reserved = p[64];
    planes = p[65];
    bytesPerLine = le16(p + 66);
    paletteInfo = le16(p + 68);
    std::memcpy(filler, p + 70, sizeof filler);
    return true;
}

QByteArray QPCXHeader::write() const
{
    QByteArray out;
    out.reserve(Size);
    out.append(char(manufacturer));
    out.append(char(version));
    out.append(char(encoding));
    out.append(char(bitsPerPixel));
    for (quint16 v : { xMin, yMin, xMax, yMax, hRes, vRes })
        putLe16(out, v);
    for (const RGB& c : colorMap) {
        out.append(char(c.r));
        out.append(char(c.g));
        out.append(char(c.b));
    }
    out.append(char(reserved));
    out.append(char(planes));
    putLe16(out, bytesPerLine);
    putLe16(out, paletteInfo);
    out.append(reinterpret_cast<const char*>(filler), sizeof filler);
    return out;
}

QImageInfo infoFromPCX(const QByteArray& data)
{
    QImageInfo info;
    QPCXHeader header;
    if (!header.read(data))
        return info;
    info.width = ushort(header.xMax + 1 - header.xMin);
    info.height = ushort(header.yMax + 1 - header.yMin);
    info.format = depthToFormat(uchar(header.planes * header.bitsPerPixel));
    return info;
}

QImage loadPCX(const QByteArray& data)
{
    QPCXHeader header;
    if (!header.read(data) || header.manufacturer != 10 || header.version != 5)
        return QImage();
    const QImage::Format format = depthToFormat(uchar(header.planes * header.bitsPerPixel));
    if (format == QImage::Format_Invalid)
        return QImage();
    // Each plane fills one byte of a pixel; more planes than bytes (say
    // eight 1-bit planes, which also make depth 8) would write past a row.
    const int pixelBytes = format == QImage::Format_Indexed8 ? 1 : 4;
    const int planes = header.planes;
    if (planes == 0 || planes > pixelBytes)
        return QImage();
    if (header.xMin > header.xMax || header.yMin > header.yMax)
        return QImage();
    const int width = header.xMax + 1 - header.xMin;
    const int height = header.yMax + 1 - header.yMin;
    // Sprite records and image infos hold sides of at most 65535 pixels.
    if (width > 0xFFFF || height > 0xFFFF)
        return QImage();
    // A line shorter than the image is not a PCX; a line of 0 bytes would
    // never end.
    const int lineBytes = header.bytesPerLine;
    if (lineBytes == 0 || lineBytes < width)
        return QImage();
    // A single plane of bytes is written pixel by pixel below, so only what
    // the decoder leaves (row padding, data that ends early) is cleared after
    // it: a font's picture takes megabytes, and a pass of zeros before the
    // decoding cost as much as the decoding itself. Pixels of several planes
    // leave bytes between them and start cleared.
    const bool clearAfter = planes == 1 && pixelBytes == 1;
    QImage image = clearAfter ? newImage(width, height, format)
                              : newZeroedImage(width, height, format);
    if (image.isNull())
        return image;

    const int step = planes == 3 ? 4 : planes;
    const uchar* p = reinterpret_cast<const uchar*>(data.constData()) + QPCXHeader::Size;
    const uchar* end = reinterpret_cast<const uchar*>(data.constData()) + data.size();
    int row = 0;
    int plane = 0;
    int column = 0;
    uchar* rowStart = image.scanLine(0);
    uchar* out = rowStart;
    // Data that ends early leaves the rest of the image zero.
    while (row < height && p < end) {
        const uchar b = *p++;
        int count = 1;
        uchar value = b;
        if (b > 191) {
            count = b & 0x3F;
            if (p >= end)
                break;
            value = *p++;
        }
        // Runs continue across line, plane and row ends.
        for (int i = 0; i < count; ++i) {
            if (column < width) {
                *out = value;
                out += step;
            }
            if (++column == lineBytes) {
                column = 0;
                if (++plane == planes) {
                    plane = 0;
                    if (++row == height)
                        break;
                    rowStart = image.scanLine(row);
                }
                out = rowStart + plane;
            }
        }
    }

    if (clearAfter) {
        // Rows before `row` are whole; `row` got its first `column` bytes.
        zeroRowPadding(image);
        if (row < height) {
            uchar* from = image.scanLine(row) + std::min(column, width);
            uchar* last = image.bits() + image.sizeInBytes();
            std::memset(from, 0, size_t(last - from));
        }
    }

    if (format == QImage::Format_Indexed8) {
        if (p < end) {
            // The colours are the last 768 bytes; the marker before them is
            // not checked. Read only bytes that exist.
            const qsizetype size = data.size();
            const qsizetype start = qMax(qsizetype(0), size - 768);
            const uchar* pal = reinterpret_cast<const uchar*>(data.constData()) + start;
            const qsizetype triples = qMin(qsizetype(256), (size - start) / 3);
            QList<QRgb> table(256, qRgb(0, 0, 0));
            for (qsizetype i = 0; i < triples; ++i)
                table[i] = qRgb(pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]);
            image.setColorTable(table);
        }
    } else {
        // Planes came in as red, green, blue(, alpha): swap to the toolkit's
        // blue, green, red, alpha byte order.
        for (int y = 0; y < height; ++y) {
            uchar* px = image.scanLine(y);
            for (int x = 0; x < width; ++x, px += 4)
                std::swap(px[0], px[2]);
        }
    }
    return image;
}

bool savePCX(QImage image, QIODevice* device)
{
    if (image.isNull() || !device)
        return false;
    if (formatToDepth(image.format()) == 0)
        image = normalizeFormat(image);
    const int width = image.width();
    const int height = image.height();
    if (image.isNull() || width > 65535 || height > 65536)
        return false;
    const int planes = formatToDepth(image.format()) / 8;

    QPCXHeader header;
    header.manufacturer = 10;
    header.version = 5;
    header.encoding = 1;
    header.bitsPerPixel = 8;
    header.xMax = quint16(width - 1);
    header.yMax = quint16(height - 1);
    header.planes = uchar(planes);
    header.bytesPerLine = quint16(width);
    header.paletteInfo = 1;
    QByteArray out = header.write();
    out.reserve(out.size() + qsizetype(width) * height * planes / 2 + 1024);

    const int step = planes > 1 ? 4 : 1;
    std::vector<uchar> line(size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int plane = 0; plane < planes; ++plane) {
            // Multi-plane files store red, green, blue(, alpha); the image
            // holds blue, green, red, alpha in memory.
            const int byteIndex = planes > 1 && plane < 3 ? 2 - plane : plane;
            for (int x = 0; x < width; ++x)
                line[size_t(x)] = row[x * step + byteIndex];
            // Runs stay inside one line.
            for (int x = 0; x < width;) {
                const uchar v = line[size_t(x)];
                int run = 1;
                while (run < 63 && x + run < width && line[size_t(x + run)] == v)
                    ++run;
                if (run > 1 || v >= 192)
                    out.append(char(192 + run));
                out.append(char(v));
                x += run;
            }
        }
    }
    if (planes == 1) {
        out.append(char(12));
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < 256; ++i) {
            // A shorter colour table is completed with black.
            const QRgb c = i < table.size() ? table.at(i) : qRgb(0, 0, 0);
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    }
    return device->write(out) == out.size();
}

namespace {

bool isPcxPath(const QString& path)
{
    // Only the exact lower-case suffix: the toolkit handles everything else.
    return QFileInfo(path).suffix() == QLatin1String("pcx");
}

} // namespace

QImage loadImage(const QString& path)
{
    QImage image;
    if (isPcxPath(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QImage();
        image = loadPCX(file.readAll());
    } else {
        image = normalizeFormat(QImage(path));
    }
    // An 8-bit PCX may end without its palette (a sprite's pixels, whose
    // colours live elsewhere). The codec leaves the table empty for the
    // sprite archive to fill; a file on its own gets the grey of each index,
    // the colours the toolkit already gives such an image when converting
    // it. Without a table every pixel query fails, and drawing the image
    // zoomed crashes the toolkit.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() == 0) {
        QList<QRgb> ramp(256);
        for (int i = 0; i < 256; ++i)
            ramp[i] = qRgb(i, i, i);
        image.setColorTable(ramp);
    }
    return image;
}

bool saveImage(const QString& path, const QImage& image)
{
    if (image.isNull())
        return false;
    // The whole file or nothing: a failed write (a full disk) is told and
    // leaves the previous file as it was.
    if (isPcxPath(path))
        return writeWhole(path, [&](QIODevice& file) { return savePCX(image, &file); });
    return saveImageFile(path, image);
}
