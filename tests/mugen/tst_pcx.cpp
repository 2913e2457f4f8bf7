/*
 * Tests the PCX codec (loadPCX, savePCX, infoFromPCX) and the file functions loadImage and
 * saveImage on top of it. Decoder tests describe a header with fields8, let pcxFile turn it into
 * bytes in front of hand-written run data, and compare the decoded pixels and colours with values
 * worked out by hand. Encoder tests save into a QBuffer and check the bytes or load them again,
 * while the file tests work in a temporary folder of their own. The slots share the byte builders
 * but no state, so none depends on another having run before it.
 */
#include "codectestutil.h"
#include "corpus.h"
#include "filesizelimit.h"
#include "mugen/image.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Lets a QImage::Format travel through the QVariant behind addColumn and QFETCH in roundTrips;
// without it that column does not compile.
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// Header values before they are turned into bytes. The defaults describe an 8-bit, single-plane
// file of one pixel, and a test changes just the fields it is about. Plain ints leave room for
// values that a good header would not hold.
struct PcxFields {
    int manufacturer = 10;
    int version = 5;
    int bitsPerPixel = 8;
    // The corners are inclusive: the width is xMax - xMin + 1, so four zeros mean 1x1 and not an
    // empty image.
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int planes = 1;
    // Zero is refused by loadPCX, so a header meant to decode has to set this; fields8 takes it as
    // an argument.
    int bytesPerLine = 0;
};

// Writes the low byte first, so 320 becomes 40 01. Bits above the sixteenth are dropped, and b
// must already reach past offset + 1.
void put16(QByteArray& b, int offset, int v)
{
    b[offset] = char(v & 0xFF);
    b[offset + 1] = char((v >> 8) & 0xFF);
}

// A 128-byte header written at the offsets of the format, then the data.
QByteArray pcxFile(const PcxFields& f, const QByteArray& data)
{
    // Starts from zeros, so header bytes that are not set below have a known value;
    // paletteOnlyFromExistingBytes and encodeExactBytes compare header bytes directly.
    QByteArray b(128, 0);
    b[0] = char(f.manufacturer);
    b[1] = char(f.version);
    b[2] = 1;
    b[3] = char(f.bitsPerPixel);
    put16(b, 4, f.xMin);
    put16(b, 6, f.yMin);
    put16(b, 8, f.xMax);
    put16(b, 10, f.yMax);
    b[65] = char(f.planes);
    put16(b, 66, f.bytesPerLine);
    put16(b, 68, 1);
    return b + data;
}

// Header of an 8-bit image with its top left corner at 0,0. bytesPerLine is not derived from the
// width, so that callers can ask for padding (3 wide, 4 per line) or for a line that is too short.
PcxFields fields8(int width, int height, int bytesPerLine)
{
    PcxFields f;
    f.xMax = width - 1;
    f.yMax = height - 1;
    f.bytesPerLine = bytesPerLine;
    return f;
}

// Marker 12 and 256 colours (i, 2i, 255-i).
QByteArray rampPalette()
{
    // The result is 769 bytes, the marker and 256 triples. The cast to char keeps the low eight
    // bits of 2i: entry 200 is (200, 144, 55), as 400 - 256 = 144, and entry 255 is (255, 254, 0).
    QByteArray pal(1, 12);
    for (int i = 0; i < 256; ++i) {
        pal.append(char(i));
        pal.append(char(2 * i));
        pal.append(char(255 - i));
    }
    return pal;
}

} // namespace

class TestPcx : public QObject
{
    Q_OBJECT
private slots:
    void decodeHandMadeFile();
    void decodeRuns_data();
    void decodeRuns();
    void decodeTrueColourPlanes();
    void paletteOnlyFromExistingBytes();
    void refusedHeaders_data();
    void refusedHeaders();
    void truncationAndMutationNeverHang();
    void infoFromHeaderAlone();

    void encodeExactBytes();
    void encodeRuns_data();
    void encodeRuns();
    void roundTrips_data();
    void roundTrips();

    void imageFilesChooseCodecBySuffix();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void loadImageNormalisesFormats();
    void loadImageGivesABarePcxAGreyTable_data();
    void loadImageGivesABarePcxAGreyTable();
    void corpusFilesDecodeAndRoundTrip();
};

// The smallest complete file: C2 07 is a run of two sevens, 09 stands for itself, and the palette
// follows directly after the pixels. Entry 7 of the ramp is (7, 14, 255 - 7 = 248).
void TestPcx::decodeHandMadeFile()
{
    const QImage image = loadPCX(pcxFile(fields8(3, 1, 3), hexBytes("C2 07 09") + rampPalette()));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.size(), QSize(3, 1));
    QCOMPARE(pixelRows(image).toHex(' '), QByteArray("07 07 09"));
    QVERIFY(paddingIsZero(image));
    QCOMPARE(image.colorCount(), 256);
    QCOMPARE(image.color(7), qRgba(7, 14, 248, 255));
    QCOMPARE(image.color(255), qRgba(255, 254, 0, 255));
}

// A data byte with both top bits set is a count in its low six bits and the next byte is the
// value; other bytes are single pixels. The rows cover the places where runs, line padding and the
// end of the data meet.
void TestPcx::decodeRuns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bytesPerLine");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("pixels");
    // C0 is a count of zero. Its value byte 05 must still be consumed, or it would turn up as the
    // first pixel.
    QTest::newRow("C0 writes nothing")
        << 2 << 1 << 2 << hexBytes("C0 05 03 04") << hexBytes("03 04");
    // With 4 bytes per line and 3 pixels, each 55 is the fourth byte of its line and has to be
    // dropped before the next row starts.
    QTest::newRow("line padding decoded, not stored")
        << 3 << 2 << 4 << hexBytes("07 08 09 55 01 02 03 55") << hexBytes("07 08 09 01 02 03");
    // C8 06 gives eight bytes, exactly two lines of four. The run has to carry on over the padding
    // byte and into the second row.
    QTest::newRow("run across padding and rows")
        << 3 << 2 << 4 << hexBytes("C8 06") << hexBytes("06 06 06 06 06 06");
    // Four of the six pixels are given; the other two must be zero and not whatever the image
    // memory held.
    QTest::newRow("short data leaves zeros")
        << 3 << 2 << 3 << hexBytes("C4 02") << hexBytes("02 02 02 02 00 00");
    // C1 announces one byte but the data stops there, so the second pixel stays zero and nothing
    // past the end is read.
    QTest::newRow("run value missing") << 2 << 1 << 2 << hexBytes("01 C1") << hexBytes("01 00");
    QTest::newRow("data ends at a row's end")
        << 3 << 3 << 3 << hexBytes("C3 05") << hexBytes("05 05 05 00 00 00 00 00 00");
    // The data stops at the fourth of five bytes in the first line, after its three pixels; the
    // second row is left zero.
    QTest::newRow("data ends in a line's padding")
        << 3 << 2 << 5 << hexBytes("01 02 03 04") << hexBytes("01 02 03 00 00 00");
    // FF is the longest run, 63. Five of them make 315 and C5 adds the last 5 of the 320 columns.
    QTest::newRow("320 wide, no padding")
        << 320 << 2 << 320
        << hexBytes("FF 01 FF 01 FF 01 FF 01 FF 01 C5 01 FF 02 FF 02 FF 02 FF 02 FF 02 C5 02")
        << (QByteArray(320, 1) + QByteArray(320, 2));
}

// The pixels are compared as hex text so that a failure shows readable bytes.
void TestPcx::decodeRuns()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bytesPerLine);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, pixels);
    const QImage image = loadPCX(pcxFile(fields8(width, height, bytesPerLine), data));
    QCOMPARE(image.size(), QSize(width, height));
    QCOMPARE(pixelRows(image).toHex(' '), pixels.toHex(' '));
    QVERIFY(paddingIsZero(image));
    // No byte after the pixel data: no colour table.
    QCOMPARE(image.colorCount(), 0);
}

// A true-colour row is stored as whole lines one after the other, red, green, blue and then alpha,
// each bytesPerLine long. The pixels are put together from the same column of each line.
void TestPcx::decodeTrueColourPlanes()
{
    // 2x1, three planes of bytes-per-line 3 (one padding byte each), one
    // run crossing from the green line into the blue one.
    PcxFields f = fields8(2, 1, 3);
    f.planes = 3;
    // Red is 10 20 with padding 55. Green starts with 30, and C4 40 supplies its second pixel, its
    // padding and both blue pixels; 60 is the blue padding.
    QImage rgb = loadPCX(pcxFile(f, hexBytes("10 20 55 30 C4 40 60")));
    QCOMPARE(rgb.format(), QImage::Format_RGB32);
    QCOMPARE(rgb.pixel(0, 0), qRgb(0x10, 0x30, 0x40));
    QCOMPARE(rgb.pixel(1, 0), qRgb(0x20, 0x40, 0x40));

    f.planes = 4;
    f.bytesPerLine = 2;
    // Without padding the lines are 10 20, 30 40, 50 60 and 80 FF. The last alpha has to be
    // written as C1 FF, because a bare FF would be read as a count.
    QImage argb = loadPCX(pcxFile(f, hexBytes("10 20 30 40 50 60 80 C1 FF")));
    QCOMPARE(argb.format(), QImage::Format_ARGB32);
    QCOMPARE(argb.pixel(0, 0), qRgba(0x10, 0x30, 0x50, 0x80));
    QCOMPARE(argb.pixel(1, 0), qRgba(0x20, 0x40, 0x60, 0xFF));
}

void TestPcx::paletteOnlyFromExistingBytes()
{
    // A file shorter than 768 bytes after its pixels: the colours are read
    // from the start of the file as far as bytes exist, the rest is black.
    const QByteArray file = pcxFile(fields8(1, 1, 1), hexBytes("05 0C AA BB CC"));
    const QImage image = loadPCX(file);
    QCOMPARE(image.colorCount(), 256);
    QCOMPARE(image.color(0), qRgb(10, 5, 1)); // header bytes 0..2
    // The file has 128 + 5 = 133 bytes, so 44 whole triples. Entry 43 comes from bytes 129 to 131
    // (0C AA BB); the single byte left over, CC, does not make a colour, so entry 44 is black.
    const int triples = int(file.size()) / 3;
    QCOMPARE(image.color(triples - 1),
        qRgb(uchar(file[3 * triples - 3]), uchar(file[3 * triples - 2]),
            uchar(file[3 * triples - 1])));
    QCOMPARE(image.color(triples), qRgb(0, 0, 0));
}

// Starts from a header that decodes and spoils one property per row. g is reset from f before each
// change, so that a row is refused for its own reason and not for one left over from the row
// above.
void TestPcx::refusedHeaders_data()
{
    QTest::addColumn<QByteArray>("file");
    // C4 01 fills the 2x2 image, so the data itself gives no cause for refusal.
    const QByteArray data = hexBytes("C4 01") + rampPalette();
    PcxFields f = fields8(2, 2, 2);
    QTest::newRow("fine (control)") << pcxFile(f, data);
    PcxFields g = f;
    g.manufacturer = 11;
    QTest::newRow("manufacturer") << pcxFile(g, data);
    g = f;
    g.version = 3;
    QTest::newRow("version") << pcxFile(g, data);
    g = f;
    g.bitsPerPixel = 1;
    QTest::newRow("1 bit") << pcxFile(g, data);
    g = f;
    g.bitsPerPixel = 1;
    g.planes = 4;
    QTest::newRow("4 bit planar") << pcxFile(g, data);
    g = f;
    g.bitsPerPixel = 1;
    // Eight planes of one bit, like the two planes of four bits below, also add up to 8 bits per
    // pixel. A check of the product alone would let both through.
    g.planes = 8;
    QTest::newRow("eight 1-bit planes") << pcxFile(g, data);
    g = f;
    g.bitsPerPixel = 4;
    g.planes = 2;
    QTest::newRow("two 4-bit planes") << pcxFile(g, data);
    g = f;
    g.xMin = 5;
    // Gives a width of 4 - 5 + 1 = 0, the nearest case to a valid one.
    g.xMax = 4;
    QTest::newRow("xmin above xmax") << pcxFile(g, data);
    g = f;
    g.yMin = 1;
    g.yMax = 0;
    QTest::newRow("ymin above ymax") << pcxFile(g, data);
    g = f;
    g.bytesPerLine = 0;
    QTest::newRow("bytes per line 0") << pcxFile(g, QByteArray(64, 0));
    g = f;
    g.bytesPerLine = 1;
    QTest::newRow("bytes per line below width") << pcxFile(g, data);
    // 65536 rows fit the header's corners but no sprite record or image
    // info, which hold sides of at most 65535. (65536 columns never pass the
    // 16-bit line length.)
    g = f;
    g.yMin = 0;
    g.yMax = 65535;
    QTest::newRow("65536 rows") << pcxFile(g, data);
    // One byte less than a whole header.
    QTest::newRow("short header") << pcxFile(f, QByteArray()).left(127);
    QTest::newRow("empty") << QByteArray();
}

// The control row must decode: it shows that the shared data is good and the other rows fail
// because of their header. It is picked out by its tag, so the text here and in the data function
// must stay the same.
void TestPcx::refusedHeaders()
{
    QFETCH(QByteArray, file);
    const QImage image = loadPCX(file);
    if (QByteArray(QTest::currentDataTag()) == "fine (control)")
        QCOMPARE(pixelRows(image), QByteArray(4, 1));
    else
        QVERIFY(image.isNull());
}

// Feeds the decoder every shorter version of two saved files, one indexed and one with four
// planes, then randomly damaged copies. From 128 bytes on, the header alone settles the size, so a
// cut file must still give an image of full size.
void TestPcx::truncationAndMutationNeverHang()
{
    QByteArray saved;
    {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(savePCX(structuredIndexedImage(23, 17, 250, 5), &buffer));
    }
    QByteArray rgbSaved;
    {
        QBuffer buffer(&rgbSaved);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(savePCX(
            structuredIndexedImage(9, 7, 250, 6).convertToFormat(QImage::Format_ARGB32), &buffer));
    }
    for (const QByteArray* file : std::initializer_list<const QByteArray*> { &saved, &rgbSaved }) {
        const QImage full = loadPCX(*file);
        for (int n = 0; n <= file->size(); ++n) {
            // Copies just the first n bytes, so the decoder gets a buffer that really ends there
            // instead of a view into the longer file.
            const QImage image = loadPCX(QByteArray(file->constData(), n));
            QVERIFY(n < 128 ? image.isNull() : image.size() == full.size());
        }
        // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
        QRandomGenerator rng(17);
        for (int round = 0; round < 500; ++round) {
            QByteArray mutated = *file;
            for (int k = 0; k < 3; ++k)
                mutated[int(rng.bounded(mutated.size()))] = char(rng.bounded(256));
            // The result is ignored: damage may hit the header, giving a null image, or only the
            // pixels.
            loadPCX(mutated); // must simply return
        }
    }
    // A narrow image with the longest lines and rows and little data ends
    // as soon as the data does.
    PcxFields f = fields8(1, 65535, 65535);
    // The header asks for 65535 lines of 65535 bytes, over four billion. The data holds 2000 runs
    // of 63, or 126000 bytes, which is less than two lines; a decoder that kept stepping through
    // the rest would take very long.
    const QImage tall = loadPCX(pcxFile(f, QByteArray(4000, char(0xFF))));
    QCOMPARE(tall.size(), QSize(1, 65535));
}

// infoFromPCX needs no pixel data and is less strict than loadPCX: a line of 2 bytes for 7 columns
// is accepted here but makes loadPCX refuse the file.
void TestPcx::infoFromHeaderAlone()
{
    PcxFields f = fields8(7, 3, 2); // bytes per line not checked
    // A left edge other than 0 shows that the width is a difference: 8 - 2 + 1 = 7.
    f.xMin = 2;
    f.xMax = 8;
    f.planes = 3;
    const QImageInfo info = infoFromPCX(pcxFile(f, QByteArray()));
    QCOMPARE(int(info.width), 7);
    QCOMPARE(int(info.height), 3);
    QCOMPARE(info.format, QImage::Format_RGB32);
    // One byte short of a header. Failure is reported as width 0 and an invalid format.
    const QImageInfo none = infoFromPCX(QByteArray(127, 10));
    QCOMPARE(int(none.width), 0);
    QCOMPARE(none.format, QImage::Format_Invalid);
}

// Pins the whole layout of a saved file: header, runs, marker, palette.
void TestPcx::encodeExactBytes()
{
    QImage image(3, 1, QImage::Format_Indexed8);
    image.setColorTable({ qRgb(1, 2, 3), qRgb(4, 5, 6) }); // completed with black
    // 200 is C8, which has both top bits set and so needs a count even when alone: C1 C8. The two
    // ones after it become C2 01. The index also lies outside the two-entry table and must be kept
    // all the same.
    image.scanLine(0)[0] = 200;
    image.scanLine(0)[1] = 1;
    image.scanLine(0)[2] = 1;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(savePCX(image, &buffer));

    QByteArray header(128, 0);
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    put16(header, 8, 2); // x max
    put16(header, 10, 0); // y max
    header[65] = 1;
    put16(header, 66, 3); // bytes per line = odd width, no even padding
    put16(header, 68, 1);
    QCOMPARE(out.left(128).toHex(' '), header.toHex(' '));
    QCOMPARE(out.mid(128, 4).toHex(' '), QByteArray("c1 c8 c2 01"));
    // Header, four data bytes, marker and 256 triples, 901 bytes in all. The marker therefore sits
    // at 128 + 4 = 132 and the palette starts at 133.
    QCOMPARE(out.size(), 128 + 4 + 1 + 768);
    QCOMPARE(out.at(132), char(12));
    QCOMPARE(out.mid(133, 9).toHex(' '), QByteArray("01 02 03 04 05 06 00 00 00"));
    QCOMPARE(out.right(3), QByteArray(3, 0));

    // A device that refuses the bytes makes it fail.
    QBuffer readOnly(&out);
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!savePCX(image, &readOnly));
    // This buffer is still open for writing, so the refusal is due to the null image and not to
    // the device.
    QVERIFY(!savePCX(QImage(), &buffer));
}

// Each row gives the pixels of two lines and the exact run data expected for them.
void TestPcx::encodeRuns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("pixels"); // two rows
    QTest::addColumn<QByteArray>("data");
    // The four equal pixels lie in two lines and are written as two runs of two. The decoder would
    // accept a single C4 05, but the encoder must not produce it.
    QTest::newRow("runs stop at line end")
        << 2 << hexBytes("05 05 05 05") << hexBytes("C2 05 C2 05");
    // A count holds at most 63, so one pixel is left over. 05 can follow as it is, while C8 needs
    // its own count C1.
    QTest::newRow("64 equal") << 64 << (QByteArray(64, 5) + QByteArray(64, char(0xC8)))
                              << hexBytes("FF 05 05 FF C8 C1 C8");
    // BF (191) is the highest value that can stand alone; C0 (192) already needs a count.
    QTest::newRow("literals below 192")
        << 2 << hexBytes("00 BF C0 01") << hexBytes("00 BF C1 C0 01");
}

void TestPcx::encodeRuns()
{
    QFETCH(int, width);
    QFETCH(QByteArray, pixels);
    QFETCH(QByteArray, data);
    QImage image(width, 2, QImage::Format_Indexed8);
    image.setColorCount(256);
    // Copies line by line because QImage pads scan lines to four bytes; at width 2 the second row
    // does not follow the first directly.
    for (int y = 0; y < 2; ++y)
        memcpy(image.scanLine(y), pixels.constData() + y * width, size_t(width));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(savePCX(image, &buffer));
    QCOMPARE(out.mid(128, data.size()).toHex(' '), data.toHex(' '));
    // The 769 bytes are marker and palette. Together with the comparison above this shows that no
    // further run data was written.
    QCOMPARE(out.size(), 128 + data.size() + 769);
}

// The second column is the format expected after loading, which differs from the saved one where
// PCX has no equivalent.
void TestPcx::roundTrips_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QImage::Format>("format");
    const QImage indexed = structuredIndexedImage(33, 21, 256, 8);
    QTest::newRow("indexed odd width") << indexed << QImage::Format_Indexed8;
    QTest::newRow("rgb32") << indexed.convertToFormat(QImage::Format_RGB32) << QImage::Format_RGB32;
    QImage argb = indexed.convertToFormat(QImage::Format_ARGB32);
    // Gives row 3 alphas from 0 to 128, so that a lost or constant alpha plane would be noticed.
    for (int x = 0; x < argb.width(); ++x)
        argb.setPixel(x, 3, qRgba(x, 2 * x, 3 * x, 4 * x));
    QTest::newRow("argb32") << argb << QImage::Format_ARGB32;
    QTest::newRow("rgb888 is converted")
        << indexed.convertToFormat(QImage::Format_RGB888) << QImage::Format_RGB32;
}

void TestPcx::roundTrips()
{
    QFETCH(QImage, image);
    QFETCH(QImage::Format, format);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    const QImage before = image;
    QVERIFY(savePCX(image, &buffer));
    QCOMPARE(image, before); // the caller's image is untouched
    const QImage back = loadPCX(out);
    QCOMPARE(back.format(), format);
    if (format == QImage::Format_Indexed8) {
        QCOMPARE(pixelRows(back), pixelRows(image));
        QCOMPARE(back.colorTable(), image.colorTable());
    } else {
        // QImage's comparison is false for different formats, so the RGB888 source is brought to
        // RGB32 first.
        QCOMPARE(back, image.convertToFormat(format));
    }
}

// The spelling of the suffix decides: .pcx in lower case goes to this codec, other names to Qt's
// own image reading and writing.
void TestPcx::imageFilesChooseCodecBySuffix()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QImage image = structuredIndexedImage(13, 5, 256, 12);

    const QString lower = dir.filePath("a.pcx");
    QVERIFY(saveImage(lower, image));
    QFile file(lower);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The first header byte shows that PCX was really written and not another format under that
    // name.
    QCOMPARE(bytes.at(0), char(10));
    QCOMPARE(pixelRows(loadImage(lower)), pixelRows(image));

    // Upper case goes to the toolkit, which has no PCX codec.
    const QString upper = dir.filePath("b.PCX");
    // The same valid bytes under the other name, so that a failed load can only come from the
    // choice of codec.
    QFile copy(upper);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();
    QVERIFY(loadImage(upper).isNull());
    QVERIFY(!saveImage(dir.filePath("c.PCX"), image));

    // A PNG behind a .PCX name is read by content.
    QVERIFY(image.save(upper, "PNG"));
    QCOMPARE(pixelRows(loadImage(upper)), pixelRows(image));

    QVERIFY(saveImage(dir.filePath("d.png"), image));
    QCOMPARE(pixelRows(loadImage(dir.filePath("d.png"))), pixelRows(image));
    QVERIFY(!saveImage(dir.filePath("e.png"), QImage()));
    QVERIFY(loadImage(dir.filePath("missing.pcx")).isNull());
    QVERIFY(loadImage(dir.filePath("missing.png")).isNull());
    QVERIFY(!saveImage(dir.filePath("no/such/folder/f.pcx"), image));
}

void TestPcx::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::newRow("png") << "a.png" << true;
    QTest::newRow("png, suffix in capitals") << "a.PNG" << true;
    QTest::newRow("bmp") << "a.bmp" << true;
    QTest::newRow("pcx") << "a.pcx" << true;
    QTest::newRow("png, no file before") << "a.png" << false;
    QTest::newRow("pcx, no file before") << "a.pcx" << false;
}

// A write that does not fit (a full disk; here a file size limit) is told,
// and leaves the previous file as it was, or no file at all: never an empty
// or cut one.
void TestPcx::fullDiskKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    // Returns an empty array for a missing file as well as for an empty one; the directory listing
    // below tells the two apart.
    auto read = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    if (existing)
        QVERIFY(saveImage(path, structuredIndexedImage(3, 2, 4, 5)));
    const QByteArray before = read();
    const QImage image = structuredIndexedImage(64, 48, 256, 9);
    {
        // Leaves 16 bytes more than the old file has, or just 16 when there was none, too few for
        // the larger image. The braces end the limit before the save that must succeed.
        FileSizeLimit limit(before.size() + 16);
        QVERIFY(!saveImage(path, image));
    }
    QCOMPARE(read(), before);
    // Hidden files are listed too, so a temporary file left behind by the failed save would also
    // be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        existing ? QStringList { name } : QStringList());
    // With room, the same save goes through.
    QVERIFY(saveImage(path, image));
    QCOMPARE(loadImage(path).size(), image.size());
}

// loadImage narrows what Qt delivers to few formats: grey becomes Indexed8 with a grey table, so
// that index 77 still shows as (77, 77, 77), and RGBA8888 comes back as ARGB32.
void TestPcx::loadImageNormalisesFormats()
{
    QTemporaryDir dir;
    QImage grey(4, 2, QImage::Format_Grayscale8);
    grey.fill(77);
    QVERIFY(grey.save(dir.filePath("g.png")));
    const QImage g = loadImage(dir.filePath("g.png"));
    QCOMPARE(g.format(), QImage::Format_Indexed8);
    QCOMPARE(g.pixelIndex(3, 1), 77);
    QCOMPARE(g.color(77), qRgb(77, 77, 77));

    QImage alpha(4, 2, QImage::Format_RGBA8888);
    alpha.fill(qRgba(1, 2, 3, 4));
    QVERIFY(alpha.save(dir.filePath("a.png")));
    QCOMPARE(loadImage(dir.filePath("a.png")).format(), QImage::Format_ARGB32);
    QVERIFY(alpha.save(dir.filePath("a.bmp")));
    const QImage bmp = loadImage(dir.filePath("a.bmp"));
    // Either 32-bit format will do for BMP; the test does not fix whether alpha survives there.
    QVERIFY(bmp.format() == QImage::Format_RGB32 || bmp.format() == QImage::Format_ARGB32);
}

// The second column is the table size expected from loadPCX. It also tells the test whether to
// expect the ramp's colours or greys.
void TestPcx::loadImageGivesABarePcxAGreyTable_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("colours");
    // 4 x 2 pixels 200 5 5 5 per row, and the file ends with the pixels:
    // no marker, no 768 palette bytes.
    const QByteArray rows = hexBytes("C1 C8 05 05 05 C1 C8 05 05 05");
    QTest::newRow("no palette") << rows << 0;
    // A single run covers both rows.
    QTest::newRow("no palette, one run") << hexBytes("C1 C8 C3 05 C1 C8 C3 05") << 0;
    QTest::newRow("with its palette (control)") << rows + rampPalette() << 256;
}

// Loads the same bytes twice: loadPCX must leave a missing table empty, while loadImage must fill
// it with greys.
void TestPcx::loadImageGivesABarePcxAGreyTable()
{
    QFETCH(QByteArray, data);
    QFETCH(int, colours);
    const QByteArray file = pcxFile(fields8(4, 2, 4), data);
    // A sprite payload without its palette takes the archive's colours:
    // the codec leaves the table empty for the archive to fill.
    QCOMPARE(loadPCX(file).colorCount(), colours);

    QTemporaryDir dir;
    const QString path = dir.filePath("bare.pcx");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(file), file.size());
    out.close();
    const QImage image = loadImage(path);
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(pixelRows(image).toHex(' '), QByteArray("c8 05 05 05 c8 05 05 05"));
    // Every index has a colour: the file's, or the grey of the index.
    QCOMPARE(image.colorCount(), 256);
    // Entry 200 of the ramp has green 400 - 256 = 144 and blue 255 - 200 = 55.
    const QRgb expected200 = colours ? qRgb(200, 144, 55) : qRgb(200, 200, 200);
    // From here on a warning fails the test. QImage::pixel() warns when an index lies beyond the
    // colour table, as 200 would in a table that was not filled.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QCOMPARE(image.pixel(0, 1), expected200);
    QCOMPARE(image.pixelColor(1, 0), QColor(colours ? qRgb(5, 10, 250) : qRgb(5, 5, 5)));
    QCOMPARE(image.color(255), colours ? qRgb(255, 254, 0) : qRgb(255, 255, 255));
    // Drawn or converted, the picture shows those colours.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(argb.pixel(0, 0), expected200);
}

// Runs real files through loadImage, infoFromPCX and a save and reload, which must keep pixels and
// colours.
void TestPcx::corpusFilesDecodeAndRoundTrip()
{
    TQ_REQUIRE_CORPUS("mugen11a/work");
    QDirIterator it(
        corpusPath("mugen11a/work"), { "*.pcx" }, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    int padded = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QImage image = loadImage(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.colorCount(), 256);
        QVERIFY(paddingIsZero(image));
        const QImageInfo info = infoFromPCX(bytes);
        QCOMPARE(QSize(info.width, info.height), image.size());
        // The colour table is the file's last 768 bytes.
        const uchar* pal = reinterpret_cast<const uchar*>(bytes.constData()) + bytes.size() - 768;
        // Entry 200 starts at 3 * 200 = 600 within the palette.
        QCOMPARE(image.color(200), qRgb(pal[600], pal[601], pal[602]));
        // Bytes 66 and 67 hold the line length, low byte first. The casts matter because char may
        // be signed, and a value above 127 would turn negative. A line longer than the width has
        // padding.
        if ((uchar(bytes[66]) | uchar(bytes[67]) << 8) > image.width())
            ++padded;

        QByteArray saved;
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(savePCX(image, &buffer));
        const QImage back = loadPCX(saved);
        QVERIFY2(pixelRows(back) == pixelRows(image), qPrintable(path));
        QCOMPARE(back.colorTable(), image.colorTable());
        ++count;
    }
    // Keeps the test from passing when the search found few files or none.
    QVERIFY(count > 100);
    QVERIFY(padded > 0); // files with line padding are among them
}

// QImage needs no window system, so the test runs without a GUI application. The moc include below
// supplies the code for Q_OBJECT, as the class is defined in a source file.
QTEST_GUILESS_MAIN(TestPcx)
#include "tst_pcx.moc"
