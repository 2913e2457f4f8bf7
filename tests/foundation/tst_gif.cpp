/*
 * Checks the GIF writer against hand-assembled bytes, against a decoder written here and against
 * Qt's own GIF reader. The helpers turn index bytes into frames, and write() serializes the image
 * into a byte array. decodeFrames() then walks the blocks, joins the data of each frame and passes
 * it to decodeLzw(). Both accept just the layout expected of this writer, such as colour maps of
 * 256 entries and a minimum code size of 8, and a deviation gives an empty result. Index 0 is the
 * transparent one throughout.
 */
#include "foundation/gif.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>
#include <QVector>

namespace {

// The pixels must hold at least w * h bytes, row after row; nothing here checks that.
QImage indexedImage(int w, int h, const QByteArray& pixels)
{
    QImage img(w, h, QImage::Format_Indexed8);
    // Copied row by row because QImage pads scan lines to multiples of 4 bytes: a row of 257
    // pixels takes 260, so one single copy would shift every later row.
    for (int y = 0; y < h; ++y)
        memcpy(img.scanLine(y), pixels.constData() + y * w, size_t(w));
    return img;
}

QGIFSubImage* frame(const QImage& img, unsigned short left = 0, unsigned short top = 0)
{
    auto* f = new QGIFSubImage;
    f->image = img;
    f->left = left;
    f->top = top;
    return f;
}

QByteArray write(QGIFImage& gif)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QDataStream ds(&buf);
    // QDataStream starts out big-endian, while GIF stores 16-bit fields low byte first: a width of
    // 3 has to come out as 03 00.
    ds.setByteOrder(QDataStream::LittleEndian);
    gif.save(ds);
    return bytes;
}

// Distinct colours for all 256 indexes.
QRGB colourOf(int i)
{
    // Red equals the index, so no two entries are alike; index 7 gives (7, 248, 3), since 7 * 37 =
    // 259 wraps to 3.
    return QRGB(uchar(i), uchar(255 - i), uchar((i * 37) & 0xFF));
}

QGIFColorMap fullMap()
{
    QGIFColorMap map;
    for (int i = 0; i < 256; ++i)
        map.append(colourOf(i));
    return map;
}

// A strict reader of the image data of a GIF file, independent of the
// writer: follows the block structure and decodes every frame's LZW codes,
// failing on anything out of place. Returns one index string per frame.
struct DecodedFrame {
    QByteArray indices;
    // Includes the clear code that opens the stream, so an ordinary frame gives at least 1.
    int clearCodes = 0;
};

bool decodeLzw(const QByteArray& data, int minSize, DecodedFrame& out)
{
    const int clear = 1 << minSize, end = clear + 1;
    // With a minimum size of 8, clear is 256, end is 257, the first free code is 258 and reading
    // starts at 9 bits. A prev of -1 means that no code has followed the last clear.
    int width = minSize + 1, next = clear + 2, prev = -1;
    QVector<int> prefix(4096, -1);
    QVector<uchar> suffix(4096, 0);
    for (int i = 0; i < clear; ++i)
        suffix[i] = uchar(i);
    // Follows the prefix links back to a literal, putting each byte in front because the chain
    // runs from the last byte to the first.
    auto expand = [&](int code) {
        QByteArray s;
        while (code >= 0) {
            s.prepend(char(suffix[code]));
            code = code < clear ? -1 : prefix[code];
        }
        return s;
    };
    qint64 bit = 0;
    const qint64 bits = qint64(data.size()) * 8;
    while (true) {
        // Data that runs out before an end code is an error; the end code is the one way to
        // succeed.
        if (bit + width > bits)
            return false;
        int code = 0;
        // Codes are packed from the lowest bit up and may cross bytes. In 00 0B 04 04 of the
        // single pixel file, the first 9 bits give 256, the next 9 give 5 and the next 9 give 257.
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((uchar(data.at(int(bit / 8))) >> (bit % 8)) & 1) << i;
        if (code == clear) {
            width = minSize + 1;
            next = clear + 2;
            prev = -1;
            ++out.clearCodes;
            continue;
        }
        // In that same example the three codes use 27 of 32 bits. The 5 left over are accepted,
        // whereas a whole unused byte would fail.
        if (code == end)
            return bit + 8 > bits; // only padding bits may follow
        QByteArray s;
        // The first code after a clear has to be a literal, and it adds no table entry because
        // there is nothing before it to extend.
        if (prev < 0) {
            if (code >= clear)
                return false;
            s = expand(code);
        } else {
            // A code equal to next names the entry about to be added here: the previous string
            // plus its own first byte. Pixels 0 0 0 can be sent as 0 and then 258, which expands
            // to 0 0 although 258 is not yet stored.
            if (code < next && (code < clear || code > end))
                s = expand(code);
            else if (code == next)
                s = expand(prev) + expand(prev).left(1);
            else
                return false;
            // A full table stays as it is, at 12 bits per code, until a clear code resets it.
            if (next < 4096) {
                prefix[next] = prev;
                suffix[next] = uchar(s.at(0));
                ++next;
            }
            // Once entry 511 is stored, next is 512 and the following code is read with 10 bits.
            if (next == (1 << width) && width < 12)
                ++width;
        }
        out.indices += s;
        prev = code;
    }
}

// Returns an empty list for any error, even if earlier frames were decoded, so callers need check
// just the number of frames.
QList<DecodedFrame> decodeFrames(const QByteArray& file)
{
    QList<DecodedFrame> frames;
    int pos = 13;
    if (!file.startsWith("GIF89a") || file.size() < pos)
        return {};
    // The header is 6 bytes of signature and 7 of screen description. Bit 0x80 announces a global
    // map, which is taken to be 256 triples whatever the size bits say.
    if (uchar(file.at(10)) & 0x80)
        pos += 768;
    // Gives -1 past the end. That matches no block type, length or code size, so a truncated file
    // ends in failure, not in reading outside the array.
    auto byteAt = [&](int i) { return i < file.size() ? int(uchar(file.at(i))) : -1; };
    // Reads length-prefixed pieces up to a zero length. A piece cut off by the end of the file
    // fails at the next length byte.
    auto subBlocks = [&](QByteArray* into) {
        while (true) {
            const int n = byteAt(pos++);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (into)
                *into += file.mid(pos, n);
            pos += n;
        }
    };
    while (true) {
        const int b = byteAt(pos++);
        if (b == 0x3B)
            return pos == file.size() ? frames : QList<DecodedFrame>();
        if (b == 0x21) {
            ++pos; // label
            if (!subBlocks(nullptr))
                return {};
        } else if (b == 0x2C) {
            // After the 2C, four 16-bit values for position and size fill 8 bytes, so the packed
            // byte is at offset 8 and the descriptor takes 9.
            const int packed = byteAt(pos + 8);
            pos += 9 + ((packed & 0x80) ? 768 : 0);
            const int minSize = byteAt(pos++);
            QByteArray data;
            DecodedFrame f;
            if (minSize != 8 || !subBlocks(&data) || !decodeLzw(data, minSize, f))
                return {};
            frames.append(f);
        } else {
            return {};
        }
    }
}

} // namespace

class TestGif : public QObject
{
    Q_OBJECT
private slots:
    void singlePixelFile();
    void mapsAndPackedBytes();
    void loopBlockOnlyOnMarkedFrames();
    void decodesExactly_data();
    void decodesExactly();
    void framesDecodeWithPositionsAndDelays();
};

void TestGif::singlePixelFile()
{
    QGIFImage gif(1, 1);
    gif.frames.append(frame(indexedImage(1, 1, QByteArray(1, 5))));
    // In the graphic control, 09 combines disposal 2, restore to background, with the transparency
    // flag; the delay, the transparent index 0 and the terminator follow.
    const QByteArray expected = QByteArray("GIF89a", 6)
        + QByteArray::fromHex("0100"
                              "0100"
                              "77"
                              "00"
                              "00") // screen, no global map
        + QByteArray::fromHex("21F904"
                              "09"
                              "0000"
                              "00"
                              "00") // graphic control
        + QByteArray::fromHex("2C"
                              "0000"
                              "0000"
                              "0100"
                              "0100"
                              "00") // descriptor
        // minimum code size, codes clear 256, 5, end 257 at 9 bits
        + QByteArray::fromHex("08"
                              "04"
                              "000B0404"
                              "00")
        + QByteArray::fromHex("3B");
    QCOMPARE(write(gif).toHex(), expected.toHex());
}

void TestGif::mapsAndPackedBytes()
{
    // A 16-colour global map is padded to 256 triples; local maps mark the
    // descriptor with 0x87 and follow it.
    QGIFImage withGlobal(2, 1);
    for (int i = 0; i < 16; ++i)
        withGlobal.colorMap.append(QRGB(uchar(i), uchar(i + 1), uchar(i + 2)));
    withGlobal.frames.append(frame(indexedImage(2, 1, QByteArray(2, 1))));
    const QByteArray a = write(withGlobal);
    // F7 is the 77 of a file without a global map plus the bit 0x80 that announces one.
    QCOMPARE(uchar(a.at(10)), uchar(0xF7));
    QCOMPARE(a.mid(13, 6), QByteArray::fromHex("000102010203"));
    QCOMPARE(a.mid(13 + 48, 768 - 48), QByteArray(768 - 48, 0));
    // Header, global map and the 8 bytes of the graphic control come before the descriptor.
    const int descriptor = 13 + 768 + 8;
    QCOMPARE(uchar(a.at(descriptor)), uchar(0x2C));
    QCOMPARE(uchar(a.at(descriptor + 9)), uchar(0));
    QCOMPARE(uchar(a.at(descriptor + 10)), uchar(8)); // no local map

    QGIFImage withLocal(3, 4);
    QGIFSubImage* f = frame(indexedImage(1, 1, QByteArray(1, 2)), 2, 3);
    f->colorMap.append(QRGB(9, 8, 7));
    withLocal.frames.append(f);
    const QByteArray b = write(withLocal);
    QCOMPARE(b.mid(6, 5), QByteArray::fromHex("0300040077"));
    const int desc = 13 + 8;
    QCOMPARE(b.mid(desc, 10),
        QByteArray::fromHex("2C"
                            "0200"
                            "0300"
                            "0100"
                            "0100"
                            "87"));
    QCOMPARE(b.mid(desc + 10, 3), QByteArray::fromHex("090807"));
    QCOMPARE(b.mid(desc + 13, 765), QByteArray(765, 0));
    QCOMPARE(uchar(b.at(desc + 10 + 768)), uchar(8));
    QCOMPARE(uchar(b.back()), uchar(0x3B));

    QGIFColorMap fromPal;
    QRGBA pal[256];
    // The alpha of 0 must have no effect: the map entry is compared by its three colours alone.
    pal[7] = QRGBA(1, 2, 3, 0);
    fromPal.fromPalette(pal);
    QCOMPARE(fromPal.size(), 256);
    QVERIFY(fromPal.at(7) == QRGB(1, 2, 3));
}

void TestGif::loopBlockOnlyOnMarkedFrames()
{
    QGIFImage gif(1, 1);
    gif.colorMap = fullMap();
    for (int i = 0; i < 3; ++i) {
        QGIFSubImage* f = frame(indexedImage(1, 1, QByteArray(1, char(i + 1))));
        f->loop = i == 1;
        // The two bytes differ so that their order shows: the second frame has 0x0204, expected in
        // the file as 04 02.
        f->delay = quint16(0x0102 * (i + 1));
        gif.frames.append(f);
    }
    const QByteArray bytes = write(gif);
    const QByteArray loop
        = QByteArray::fromHex("21FF0B") + "NETSCAPE2.0" + QByteArray::fromHex("0301000000");
    QCOMPARE(bytes.count(loop), 1);
    const qsizetype at = bytes.indexOf(loop);
    // The block comes right before the second frame's graphic control.
    QCOMPARE(bytes.mid(at + loop.size(), 8),
        QByteArray::fromHex("21F904"
                            "09"
                            "0402"
                            "00"
                            "00"));
    QCOMPARE(bytes.count(QByteArray::fromHex("21F90409")), 3);
}

void TestGif::decodesExactly_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QByteArray>("pixels");
    QTest::addColumn<int>("minClearCodes");

    // Pairs (0, 0) dominate sprite frames; an empty hash slot must never be
    // taken for that pair.
    QTest::newRow("64x64 zero") << 64 << 64 << QByteArray(64 * 64, 0) << 1;
    QByteArray noise(300 * 300, 0);
    // The fixed seed gives the same noise on every run. After a clear the table has room for 3838
    // new entries, and random bytes rarely form long matches, so 90000 pixels fill it well over 10
    // times.
    QRandomGenerator rng(1234);
    for (char& c : noise)
        c = char(rng.bounded(256));
    // Fills the 4096 codes many times over: clear codes and width resets.
    QTest::newRow("300x300 random") << 300 << 300 << noise << 10;
    // A width of 257 needs both bytes of the size field and leaves padding in the QImage rows,
    // which must not end up in the encoded data.
    QByteArray ramp(257 * 40, 0);
    for (int i = 0; i < ramp.size(); ++i)
        ramp[i] = char((i * 7 + i / 257) % 256);
    QTest::newRow("257x40 ramp") << 257 << 40 << ramp << 1;
    // Runs of 13 equal bytes with the values 0, 1, 2, 0, 4, 5, 0 and so on, crossing row ends, so
    // that codes are used right after they are defined.
    QByteArray runs(50 * 50, 0);
    for (int i = 0; i < runs.size(); ++i)
        runs[i] = char((i / 13) % 3 == 0 ? 0 : (i / 13) % 251);
    QTest::newRow("50x50 runs") << 50 << 50 << runs << 1;
}

void TestGif::decodesExactly()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QByteArray, pixels);
    QFETCH(int, minClearCodes);

    QGIFImage gif { quint16(w), quint16(h) };
    gif.colorMap = fullMap();
    gif.frames.append(frame(indexedImage(w, h, pixels)));
    QByteArray bytes = write(gif);

    const QList<DecodedFrame> frames = decodeFrames(bytes);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).indices.size(), pixels.size());
    QVERIFY(frames.at(0).indices == pixels);
    QVERIFY2(frames.at(0).clearCodes >= minClearCodes,
        qPrintable(QString::number(frames.at(0).clearCodes)));

    QBuffer buf(&bytes);
    QImageReader reader(&buf, "gif");
    QImage img = reader.read();
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), QSize(w, h));
    img = img.convertToFormat(QImage::Format_ARGB32);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int index = uchar(pixels.at(y * w + x));
            const QRgb got = img.pixel(x, y);
            const QRGB c = colourOf(index);
            // Index 0 is transparent, so its colour is not compared; other indexes must match
            // fully, including opacity.
            const bool ok = index == 0 ? qAlpha(got) == 0 : got == qRgb(c.r, c.g, c.b);
            // Every mismatch is counted, but no more than the first four are printed.
            if (!ok && ++wrong < 5)
                qWarning("pixel (%d, %d): index %d decoded as %08x", x, y, index, got);
        }
    }
    QCOMPARE(wrong, 0);
}

void TestGif::framesDecodeWithPositionsAndDelays()
{
    QGIFImage gif(6, 5);
    // This frame covers x and y from 1 to 2, so its last byte, index 4, is at (2, 2). The frame
    // below starts at (3, 4) and ends with index 7 at (5, 4).
    QGIFSubImage* a = frame(indexedImage(2, 2, QByteArray::fromHex("01020304")), 1, 1);
    a->delay = 10;
    a->loop = true;
    QGIFSubImage* b = frame(indexedImage(3, 1, QByteArray::fromHex("050607")), 3, 4);
    b->delay = 25;
    a->colorMap = fullMap();
    b->colorMap = fullMap();
    gif.frames << a << b;
    QByteArray bytes = write(gif);

    QBuffer buf(&bytes);
    QImageReader reader(&buf, "gif");
    QCOMPARE(reader.imageCount(), 2);
    QCOMPARE(reader.loopCount(), -1); // forever
    QImage first = reader.read().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(first.size(), QSize(6, 5));
    // GIF delays count hundredths of a second while Qt reports milliseconds, so 10 becomes 100.
    QCOMPARE(reader.nextImageDelay(), 100);
    QCOMPARE(first.pixel(2, 2), qRgb(colourOf(4).r, colourOf(4).g, colourOf(4).b));
    QCOMPARE(qAlpha(first.pixel(0, 0)), 0);
    QImage second = reader.read().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(reader.nextImageDelay(), 250);
    QCOMPARE(second.pixel(5, 4), qRgb(colourOf(7).r, colourOf(7).g, colourOf(7).b));
    // The first frame was restored to the background before the second.
    QCOMPARE(qAlpha(second.pixel(2, 2)), 0);
}

QTEST_GUILESS_MAIN(TestGif)
#include "tst_gif.moc"
