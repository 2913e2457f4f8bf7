#include "mugen/image.h"
#include "mugen/image_p.h"

#include <QBuffer>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <vector>
#include <zlib.h>

using namespace imagecodec;

QImage::Format depthToFormat(uchar depth)
{
    switch (depth) {
    case 5: // five-bit palettes keep one pixel per byte
    case 8:
        return QImage::Format_Indexed8;
    case 24:
        return QImage::Format_RGB32;
    case 32:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_Invalid;
    }
}

uchar formatToDepth(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Indexed8:
        return 8;
    case QImage::Format_RGB32:
        return 24;
    case QImage::Format_ARGB32:
        return 32;
    default:
        return 0;
    }
}

namespace {

// Decoding target: the image's own bits when its rows carry no padding,
// otherwise a flat buffer copied into the rows at the end.
class FlatTarget
{
public:
    FlatTarget(QImage& image, qsizetype rowBytes)
        : m_image(image)
        , m_rowBytes(rowBytes)
    {
        m_size = rowBytes * image.height();
        if (rowBytes == image.bytesPerLine()) {
            m_out = image.bits();
        } else {
            m_buffer.assign(size_t(m_size), 0);
            m_out = m_buffer.data();
        }
    }
    ~FlatTarget()
    {
        if (!m_buffer.empty())
            copyTightRows(m_image, m_buffer.data(), m_size, m_rowBytes);
    }
    uchar* data() const { return m_out; }
    qsizetype size() const { return m_size; }

private:
    QImage& m_image;
    qsizetype m_rowBytes;
    qsizetype m_size = 0;
    uchar* m_out = nullptr;
    std::vector<uchar> m_buffer;
};

} // namespace

QImage loadRAW(ushort width, ushort height, QImage::Format format, const QByteArray& data)
{
    QImage image = newZeroedImage(width, height, format);
    if (image.isNull())
        return image;
    const qsizetype rowBytes = qsizetype(formatToDepth(format)) * width / 8;
    const uchar* src = reinterpret_cast<const uchar*>(data.constData());
    if (format != QImage::Format_RGB32) {
        copyTightRows(image, src, data.size(), rowBytes);
        return image;
    }
    // 24-bit rows hold three bytes a pixel in the order of the image's memory
    // (blue, green, red); each pixel receives an opaque fourth byte.
    qsizetype left = data.size();
    for (int y = 0; y < height && left > 0; ++y) {
        const qsizetype take = qMin(rowBytes, left);
        uchar* dst = image.scanLine(y);
        for (qsizetype x = 0; x + 3 <= take; x += 3, dst += 4) {
            dst[0] = src[x];
            dst[1] = src[x + 1];
            dst[2] = src[x + 2];
            dst[3] = 0xFF;
        }
        src += take;
        left -= take;
    }
    return image;
}

QImage loadRLE8(ushort width, ushort height, QImage::Format format, const QByteArray& data)
{
    QImage image = newZeroedImage(width, height, format);
    if (image.isNull())
        return image;
    const qsizetype rowBytes
        = qMin(qsizetype(formatToDepth(format)) * width / 8, qsizetype(image.bytesPerLine()));
    if (rowBytes <= 0)
        return image;
    FlatTarget target(image, rowBytes);
    uchar* out = target.data();
    const qsizetype total = target.size();
    const uchar* p = reinterpret_cast<const uchar*>(data.constData());
    const uchar* end = p + data.size();
    qsizetype o = 0;
    while (p < end && o < total) {
        const uchar b = *p++;
        if ((b & 0xC0) == 0x40) {
            if (p >= end)
                break;
            const uchar v = *p++;
            const qsizetype n = qMin(qsizetype(b & 0x3F), total - o);
            std::memset(out + o, v, size_t(n));
            o += n;
        } else {
            out[o++] = b;
        }
    }
    return image;
}

QImage loadRLE5(ushort width, ushort height, const QByteArray& data)
{
    QImage image = newZeroedImage(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    FlatTarget target(image, width);
    uchar* out = target.data();
    const qsizetype total = target.size();
    const uchar* p = reinterpret_cast<const uchar*>(data.constData());
    const uchar* end = p + data.size();
    qsizetype o = 0;
    auto put = [&](uchar colour, qsizetype count) {
        const qsizetype n = qMin(count, total - o);
        std::memset(out + o, colour, size_t(n));
        o += n;
    };
    while (end - p >= 2 && o < total) {
        const uchar runLength = *p++;
        const uchar dataLength = *p++;
        uchar colour = 0;
        if (dataLength & 0x80) {
            if (p >= end)
                break;
            colour = *p++ & 0x1F;
        }
        put(colour, qsizetype(runLength) + 1);
        // Seven bits of data count: packets of 32 to 127 data bytes exist.
        for (int i = dataLength & 0x7F; i > 0 && p < end && o < total; --i) {
            const uchar e = *p++;
            put(e & 0x1F, qsizetype(e >> 5) + 1);
        }
    }
    return image;
}

QImage loadLZ5(ushort width, ushort height, const QByteArray& data)
{
    // The hottest decoder: every sprite of a version 2 archive goes through
    // it each time its pixels are read. The image is not zeroed up front;
    // whatever the payload does not reach is cleared at the end.
    QImage image = newImage(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    const qsizetype total = qsizetype(width) * height;
    const bool direct = image.bytesPerLine() == width;
    std::unique_ptr<uchar[]> buffer(direct ? nullptr : new uchar[size_t(total)]);
    uchar* const out = direct ? image.bits() : buffer.get();
    const uchar* p = reinterpret_cast<const uchar*>(data.constData());
    const uchar* const end = p + data.size();
    qsizetype o = 0;
    int shortCount = 0;
    uchar distanceBits = 0;
    while (p < end && o < total) {
        const uint flags = *p++;
        // Bits from the least significant up: 1 copy, 0 run.
        for (int bit = 0; bit < 8; ++bit) {
            if (p >= end || o >= total)
                goto done;
            const uchar b = *p++;
            if (!((flags >> bit) & 1)) {
                const uchar colour = b & 0x1F;
                qsizetype length = b >> 5;
                if (length == 0) {
                    if (p >= end)
                        goto done;
                    length = qsizetype(*p++) + 8;
                    if (length > total - o)
                        length = total - o;
                    std::memset(out + o, colour, size_t(length));
                } else if (total - o >= 8) {
                    // One 8-byte store covers every short run; the bytes past
                    // the run are written again by what follows (or cleared
                    // at the end).
                    std::memset(out + o, colour, 8);
                } else {
                    if (length > total - o)
                        length = total - o;
                    for (qsizetype i = 0; i < length; ++i)
                        out[o + i] = colour;
                }
                o += length;
                continue;
            }
            const uchar low = b & 0x3F;
            const uchar high = b >> 6;
            qsizetype length;
            qsizetype distance;
            if (low != 0) {
                length = qsizetype(low) + 1;
                if (shortCount == 3) {
                    distance = qsizetype(distanceBits | high) + 1;
                    shortCount = 0;
                    distanceBits = 0;
                } else {
                    if (p >= end)
                        goto done;
                    distance = qsizetype(*p++) + 1;
                    distanceBits |= uchar(high << (6 - 2 * shortCount));
                    ++shortCount;
                }
            } else {
                if (end - p < 2)
                    goto done;
                distance = (qsizetype(high) << 8 | p[0]) + 1;
                length = qsizetype(p[1]) + 3;
                p += 2;
            }
            // A copy reaching before the first pixel can only come from a
            // damaged payload: skip it.
            if (distance > o)
                continue;
            if (length > total - o)
                length = total - o;
            uchar* dst = out + o;
            const uchar* src = dst - distance;
            if (distance >= length) {
                std::memcpy(dst, src, size_t(length));
            } else {
                // Overlapping: each byte may be one this copy just wrote.
                for (qsizetype i = 0; i < length; ++i)
                    dst[i] = src[i];
            }
            o += length;
        }
    }
done:
    std::memset(out + o, 0, size_t(total - o));
    if (!direct) {
        copyTightRows(image, out, total, width);
        zeroRowPadding(image);
    }
    return image;
}

QByteArray saveRLE8(const QImage& image)
{
    const qsizetype rowBytes = qsizetype(formatToDepth(image.format())) * image.width() / 8;
    const QByteArray tight = tightRows(image, rowBytes);
    const uchar* p = reinterpret_cast<const uchar*>(tight.constData());
    const qsizetype n = tight.size();
    QByteArray out;
    out.reserve(n / 2 + 16);
    for (qsizetype i = 0; i < n;) {
        const uchar v = p[i];
        qsizetype run = 1;
        while (run < 63 && i + run < n && p[i + run] == v)
            ++run;
        // A lone value with the run marker bits must be written as a run of 1.
        if (run > 1 || (v & 0xC0) == 0x40)
            out.append(char(0x40 + run));
        out.append(char(v));
        i += run;
    }
    return out;
}

QPack lzFind(const uchar* current, uint pos, uint count)
{
    QPack best;
    best.length = 1;
    if (pos < 2 || pos >= count)
        return best;
    const uint maxDistance = qMin(pos, 1024u);
    const uint maxLength = qMin(258u, count - pos);
    // A match that does not reach past the run of one value at `current` is
    // a run, never a copy: only sources that also match the pixel ending that
    // run can win. When the run fills the whole window nothing can, and flat
    // areas are not searched at all.
    uint leadingRun = 1;
    while (leadingRun < maxLength && current[leadingRun] == current[0])
        ++leadingRun;
    if (leadingRun >= maxLength)
        return best;
    for (uint d = 2; d <= maxDistance; ++d) {
        const uchar* src = current - d;
        if (src[0] != current[0])
            continue;
        // Only a strictly longer match can replace the best one.
        const uint bestLength = uint(best.length);
        if (bestLength >= maxLength)
            break;
        if (src[bestLength] != current[bestLength] || src[leadingRun] != current[leadingRun])
            continue;
        uint length = 1;
        uint changes = 0;
        uint equalRun = 1;
        bool longRun = false;
        while (length < maxLength && src[length] == current[length]) {
            if (current[length] == current[length - 1]) {
                if (++equalRun >= 8)
                    longRun = true;
            } else {
                ++changes;
                equalRun = 0;
            }
            ++length;
        }
        if (changes == 0 || length <= bestLength)
            continue; // a match of one value is a run
        // Past the end of the buffer counts as a different pixel.
        const bool nextDiffers = pos + length >= count || current[length] != current[length - 1];
        if (length <= 64 && d <= 256 && (changes >= 2 || (changes == 1 && nextDiffers))) {
            best.copy = 1;
            best.isShort = 1;
        } else if ((length > 64 || d > 256)
            && ((changes == 2 && longRun) || (changes >= 3 && length > 3))) {
            best.copy = 1;
            best.isShort = 0;
        } else {
            continue;
        }
        best.value = quint16(d);
        best.length = qint16(length);
    }
    return best;
}

QByteArray saveLZ5(const QImage& image, bool useCopies)
{
    if (image.isNull() || image.depth() != 8)
        return QByteArray();
    const QByteArray tight = tightRows(image, image.width());
    const uchar* px = reinterpret_cast<const uchar*>(tight.constData());
    const uint n = uint(tight.size());

    // Pass 1: tokens.
    std::vector<QPack> packs;
    packs.reserve(n / 8 + 1);
    auto runPack = [](uchar colour, uint length) {
        QPack run;
        run.isShort = length <= 7 ? 1 : 0;
        run.value = colour;
        run.length = qint16(length);
        return run;
    };
    for (uint p = 0; p < n;) {
        if (useCopies && p >= 1) {
            const QPack copy = lzFind(px + p, p, n);
            if (copy.copy) {
                packs.push_back(copy);
                p += uint(copy.length);
                continue;
            }
        }
        const uchar v = px[p];
        uint run = 1;
        while (run < 7 && p + run < n && px[p + run] == v)
            ++run;
        if (useCopies && run == 7) {
            const QPack copy = lzFind(px + p + 7, p + 7, n);
            if (copy.copy) {
                packs.push_back(runPack(v, 7));
                packs.push_back(copy);
                p += 7 + uint(copy.length);
                continue;
            }
        }
        while (run < 263 && p + run < n && px[p + run] == v)
            ++run;
        packs.push_back(runPack(v, run));
        p += run;
    }

    // Pass 2: bytes. Short copies are counted through the whole payload in
    // groups of four; the fourth of a complete group carries its distance in
    // the top bits of the group's four length bytes.
    std::vector<size_t> shortCopies;
    for (size_t i = 0; i < packs.size(); ++i) {
        if (packs[i].copy && packs[i].isShort)
            shortCopies.push_back(i);
    }
    const size_t packedShorts = shortCopies.size() / 4 * 4;

    std::vector<uchar> out;
    out.reserve(packs.size() * 2 + packs.size() / 8 + 8);
    size_t shortIndex = 0;
    for (size_t i = 0; i < packs.size(); ++i) {
        if (i % 8 == 0) {
            uchar flags = 0;
            for (size_t k = 0; k < 8 && i + k < packs.size(); ++k) {
                if (packs[i + k].copy)
                    flags |= uchar(1u << k);
            }
            out.push_back(flags);
        }
        const QPack& t = packs[i];
        if (!t.copy) {
            if (t.isShort) {
                out.push_back(uchar(t.length * 32 + (t.value & 0x1F)));
            } else {
                out.push_back(uchar(t.value & 0x1F));
                out.push_back(uchar(t.length - 8));
            }
        } else if (!t.isShort) {
            const uint d = uint(t.value) - 1;
            out.push_back(uchar((d >> 2) & 0xC0));
            out.push_back(uchar(d & 0xFF));
            out.push_back(uchar(t.length - 3));
        } else {
            const uint d = uint(t.value) - 1;
            uchar lengthByte = uchar(t.length - 1);
            if (shortIndex < packedShorts) {
                const size_t k = shortIndex % 4;
                const QPack& fourth = packs[shortCopies[shortIndex - k + 3]];
                const uint fourthBits = uint(fourth.value) - 1;
                lengthByte |= uchar(((fourthBits >> (6 - 2 * k)) & 3) << 6);
                out.push_back(lengthByte);
                if (k < 3)
                    out.push_back(uchar(d & 0xFF));
            } else {
                out.push_back(lengthByte);
                out.push_back(uchar(d & 0xFF));
            }
            ++shortIndex;
        }
    }
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

QImage loadPNG(const QByteArray& data)
{
    QImage image;
    if (data.isEmpty() || !image.loadFromData(data, "PNG"))
        return QImage();
    return normalizeFormat(image);
}

namespace {

// One PNG chunk: length, type, data and the CRC of type and data.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    uchar word[4];
    qToBigEndian(quint32(data.size()), word);
    out.append(reinterpret_cast<const char*>(word), 4);
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0),
        reinterpret_cast<const Bytef*>(out.constData() + start), uInt(out.size() - start));
    qToBigEndian(quint32(crc), word);
    out.append(reinterpret_cast<const char*>(word), 4);
}

// An 8-bit palette PNG of the indices, with a palette of 256 black entries:
// the colours belong to the sprite's palette. Rows are unfiltered, which suits
// palette indices best. zlib level 7 searches chains a quarter as long as
// level 8 and gives up on lazy matches sooner: on real characters it saves in
// about half the time for files about one percent larger, and level 9 takes
// twice level 8's time for a third of a percent less.
QByteArray savePNGIndexed(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    QByteArray rows(qsizetype(w + 1) * h, Qt::Uninitialized);
    char* row = rows.data();
    for (int y = 0; y < h; ++y, row += w + 1) {
        row[0] = 0; // filter type None
        std::memcpy(row + 1, image.constScanLine(y), size_t(w));
    }
    z_stream zs {};
    if (deflateInit2(&zs, 7, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray idat(qsizetype(deflateBound(&zs, uLong(rows.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(rows.data());
    zs.avail_in = uInt(rows.size());
    zs.next_out = reinterpret_cast<Bytef*>(idat.data());
    zs.avail_out = uInt(idat.size());
    const int result = deflate(&zs, Z_FINISH);
    idat.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    if (result != Z_STREAM_END)
        return QByteArray();

    QByteArray header(13, '\0');
    qToBigEndian(quint32(w), header.data());
    qToBigEndian(quint32(h), header.data() + 4);
    header[8] = 8; // bits per index
    header[9] = 3; // palette colour
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out.reserve(8 + 25 + 780 + 12 + idat.size() + 12);
    appendChunk(out, "IHDR", header);
    appendChunk(out, "PLTE", QByteArray(256 * 3, '\0'));
    appendChunk(out, "IDAT", idat);
    appendChunk(out, "IEND", QByteArray());
    return out;
}

} // namespace

QByteArray savePNG(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    if (image.format() == QImage::Format_Indexed8)
        return savePNGIndexed(image);
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    // Quality 0 is the strongest compression (zlib level 9).
    if (!image.save(&buffer, "PNG", 0))
        return QByteArray();
    return out;
}
