/*
 * Checks the LZ5, RLE5, RLE8, raw and PNG image codecs. The decoders are first run on payloads
 * small enough to decode by hand, then on bad sizes and damaged data, so that their reading of the
 * formats is settled without help from the encoders. The encoder tests compare exact bytes where
 * the output is short and otherwise feed the output back through the matching decoder. Indexed
 * pictures are compared as rows of indices without padding, and the padding is checked apart from
 * them. Each test builds its own pictures, so no state passes from one to the next.
 */
#include "codectestutil.h"
#include "corpus.h"
#include "mugen/image.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

// QTest columns carry their values through Qt's meta-type system, so the enum is declared here, at
// global scope and ahead of the first column that holds it.
Q_DECLARE_METATYPE(QImage::Format)

class TestCodecs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: the one ending in _data fills a table, and its partner then
    // runs once for each row. Renaming one of a pair without the other breaks the link, and QFETCH
    // then finds no data.
    void depthAndFormatTables_data();
    void depthAndFormatTables();

    void decodeFixtures_data();
    void decodeFixtures();
    void rawRowsOfEachFormat_data();
    void rawRowsOfEachFormat();
    void lz5ShortCopyDistanceFromPackedBits();
    void rle5ReadsSevenBitDataCount();
    void lz5CopyBeforeFirstPixelIsIgnored();
    void decodersRefuseBadSizes_data();
    void decodersRefuseBadSizes();
    void decodersSurviveTruncationAndMutation();

    void rle8Encoding_data();
    void rle8Encoding();
    void lzFindRules_data();
    void lzFindRules();
    void saveLZ5OfUniformImage();
    void saveLZ5WithoutCopiesWritesRunsOnly();
    void roundTrips_data();
    void roundTrips();
    void pngOfRealSpritesNearStrongest();

    void pngIndexedCarriesIndicesOnly();
    void pngLoadNormalisesFormats_data();
    void pngLoadNormalisesFormats();
};

void TestCodecs::depthAndFormatTables_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("reverse"); // formatToDepth(format) == depth
    // Depth 5 shares Format_Indexed8 with depth 8. The way back can give just one of them, and it
    // gives 8, so this row is checked in one direction.
    QTest::newRow("5") << 5 << QImage::Format_Indexed8 << false;
    QTest::newRow("8") << 8 << QImage::Format_Indexed8 << true;
    QTest::newRow("24") << 24 << QImage::Format_RGB32 << true;
    QTest::newRow("32") << 32 << QImage::Format_ARGB32 << true;
    // An unsupported depth maps to Format_Invalid, which maps back to 0 and not to 16. The next
    // row covers that 0.
    QTest::newRow("16") << 16 << QImage::Format_Invalid << false;
    QTest::newRow("0") << 0 << QImage::Format_Invalid << true;
}

void TestCodecs::depthAndFormatTables()
{
    QFETCH(int, depth);
    QFETCH(QImage::Format, format);
    QFETCH(bool, reverse);
    QCOMPARE(depthToFormat(uchar(depth)), format);
    if (reverse)
        QCOMPARE(int(formatToDepth(format)), depth);
    // Formats outside the table have depth 0. Premultiplied ARGB is among them although its pixels
    // also take 32 bits, so the depth cannot be read as bits per pixel of whatever format is
    // given.
    QCOMPARE(int(formatToDepth(QImage::Format_Mono)), 0);
    QCOMPARE(int(formatToDepth(QImage::Format_ARGB32_Premultiplied)), 0);
}

// Hand-decoded payloads: kind, size, bytes -> the pixel rows without padding.
void TestCodecs::decodeFixtures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("pixels");

    // flags 04: run 5x1, run 6x2, short copy of 3 at distance 3, run of 7 (0 -> 0+8).
    QTest::newRow("lz5 runs and overlapping copy")
        << "lz5" << 7 << 2 << hexBytes("04 25 46 02 02 07 00")
        << hexBytes("05 06 06 05 06 06 07  07 07 07 07 07 07 07");
    // long copy: H=0, low 01 -> distance 2, length 01+3 = 4, overlapping.
    QTest::newRow("lz5 long copy")
        << "lz5" << 6 << 1 << hexBytes("04 21 22 00 01 01") << hexBytes("01 02 01 02 01 02");
    // A payload that ends early leaves zero pixels.
    QTest::newRow("lz5 short payload")
        << "lz5" << 5 << 1 << hexBytes("00 43") << hexBytes("03 03 00 00 00");
    // 02 is a run of 2 + 1 = 3, and 82 says that a colour byte follows (05) and then two data
    // bytes. In 27 the top three bits are 1, giving 1 + 1 = 2 pixels of colour 7; 03 gives 0 + 1 =
    // 1 pixel of colour 3.
    QTest::newRow("rle5 packet with colour and data")
        << "rle5" << 3 << 2 << hexBytes("02 82 05 27 03") << hexBytes("05 05 05 07 07 03");
    // Without bit 7 the run colour is 0.
    QTest::newRow("rle5 packet without colour")
        << "rle5" << 4 << 1 << hexBytes("01 01 44") << hexBytes("00 00 04 04");
    // 40 17 is a run head with length 0, and its colour byte 17 must still be consumed or it would
    // turn up as a literal. 05 is a literal, and 43 09 asks for three pixels where two remain.
    QTest::newRow("rle8 run of zero writes nothing")
        << "rle8" << 3 << 1 << hexBytes("40 17 05 43 09") << hexBytes("05 09 09");
    // 44 07 gives four pixels: three fill the first row and the fourth opens the second. Runs
    // count pixels, not bytes of the image, so the padding byte between the rows takes no part.
    QTest::newRow("rle8 crosses rows, literals outside 40-7F")
        << "rle8" << 3 << 2 << hexBytes("44 07 80 FF") << hexBytes("07 07 07 07 80 FF");
    // 7F asks for 63 pixels and the picture has two. The decoder stops at the last pixel, so the
    // trailing 02 is not used either.
    QTest::newRow("rle8 surplus run is cut")
        << "rle8" << 2 << 1 << hexBytes("7F 01 02") << hexBytes("01 01");
    // Raw rows are packed without padding: the second row starts at payload byte 3, while in the
    // image it starts at byte 4. The seventh byte is surplus and is ignored.
    QTest::newRow("raw") << "raw" << 3 << 2 << hexBytes("01 02 03 04 05 06 07")
                         << hexBytes("01 02 03 04 05 06");
    QTest::newRow("raw short") << "raw" << 3 << 2 << hexBytes("01 02 03 04")
                               << hexBytes("01 02 03 04 00 00");
}

void TestCodecs::decodeFixtures()
{
    QFETCH(QString, kind);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, pixels);
    const ushort w = ushort(width), h = ushort(height);
    QImage image;
    if (kind == "lz5")
        image = loadLZ5(w, h, payload);
    else if (kind == "rle5")
        image = loadRLE5(w, h, payload);
    else if (kind == "rle8")
        image = loadRLE8(w, h, QImage::Format_Indexed8, payload);
    else
        image = loadRAW(w, h, QImage::Format_Indexed8, payload);
    QCOMPARE(image.size(), QSize(width, height));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    // Rows are rounded up to a multiple of four bytes: width 3 takes 4 and width 5 takes 8. The
    // last check of this test wants the extra bytes to be zero.
    QCOMPARE(image.bytesPerLine(), (width + 3) / 4 * 4);
    // Comparing hex text instead of raw bytes makes a failure message show the pixels in readable
    // form.
    QCOMPARE(pixelRows(image).toHex(' '), pixels.toHex(' '));
    QVERIFY(paddingIsZero(image));
}

void TestCodecs::rawRowsOfEachFormat_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("pixels");
    // Three bytes a pixel (blue, green, red) become opaque four-byte pixels.
    QTest::newRow("24-bit") << QImage::Format_RGB32 << 2 << 2
                            << hexBytes("01 02 03 04 05 06  07 08 09 0A 0B 0C  0D")
                            << hexBytes("01 02 03 FF 04 05 06 FF  07 08 09 FF 0A 0B 0C FF");
    // A pixel the payload ends inside stays zero, as do the pixels after it.
    QTest::newRow("24-bit short") << QImage::Format_RGB32 << 2 << 2
                                  << hexBytes("01 02 03 04 05 06  07 08")
                                  << hexBytes("01 02 03 FF 04 05 06 FF  00 00 00 00 00 00 00 00");
    // Four-byte pixels are taken over as they stand, so the fourth byte (04, 08) survives, where
    // the 24-bit rows get FF. The ninth payload byte is surplus.
    QTest::newRow("32-bit") << QImage::Format_ARGB32 << 1 << 2
                            << hexBytes("01 02 03 04  05 06 07 08 09")
                            << hexBytes("01 02 03 04  05 06 07 08");
}

void TestCodecs::rawRowsOfEachFormat()
{
    QFETCH(QImage::Format, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, pixels);
    const QImage image = loadRAW(ushort(width), ushort(height), format, payload);
    QCOMPARE(image.size(), QSize(width, height));
    QCOMPARE(image.format(), format);
    QCOMPARE(pixelRows(image).toHex(' '), pixels.toHex(' '));
}

// Guards the short copies that have no distance byte: each short copy leaves two bits behind, and
// the fourth one takes its distance from the four pairs gathered so far. The pixels checked at the
// end of the row depend on all four pairs arriving in the right order.
void TestCodecs::lz5ShortCopyDistanceFromPackedBits()
{
    // 130 x colour 3, then 4, 5 and four short copies of 2. The first three
    // carry distance bytes (2, 2, 2) and H bits 10/00/01; the fourth has none:
    // its distance - 1 is 10 00 01 00 = 132, so it copies pixels 5 and 6 (3 3).
    const QImage image = loadLZ5(14, 10, hexBytes("78 03 7A 24 25 81 01 01 01 41 01 01"));
    QCOMPARE(image.size(), QSize(14, 10));
    const QByteArray px = pixelRows(image);
    // The flag byte 78 has bits 3 to 6 set, so tokens 0 to 2 are runs and the next four are
    // copies. Token 03 7A is a long run of 0x7A + 8 = 130 pixels; the single pixels 24 and 25
    // follow it.
    QCOMPARE(px.left(130), QByteArray(130, 3));
    QCOMPARE(px.mid(130, 10).toHex(' '), hexBytes("04 05 04 05 04 05 04 05 03 03").toHex(' '));
    QCOMPARE(px.size(), 140);
}

// Guards the width of the data count. The lengths are picked so that a count cut to five bits
// would be 2 in both cases and leave most of the row zero.
void TestCodecs::rle5ReadsSevenBitDataCount()
{
    // Data-length byte A2: colour byte follows, 34 data bytes (bits 0-6),
    // not 2 as five bits would give.
    QByteArray payload = hexBytes("00 A2 01");
    for (int i = 0; i < 34; ++i)
        payload.append(char(0x02)); // colour 2, once
    // One run pixel and 34 data pixels fill the width of 35 exactly, so a count that is too small
    // shows up as zeros at the end.
    QImage image = loadRLE5(35, 1, payload);
    QByteArray expected(1, 1);
    expected.append(QByteArray(34, 2));
    QCOMPARE(pixelRows(image), expected);

    // E2: bit 7 -> colour byte, 0x62 = 98 data bytes.
    payload = hexBytes("01 E2 03");
    for (int i = 0; i < 98; ++i)
        payload.append(char(0x04));
    image = loadRLE5(100, 1, payload);
    expected = QByteArray(2, 3) + QByteArray(98, 4);
    QCOMPARE(pixelRows(image), expected);
}

// A copy that reaches back past the first pixel must neither read there nor move the write
// position. In the payload, flag byte 02 marks the second token as the copy, 02 04 means three
// pixels at distance 5, and only two pixels exist by then.
void TestCodecs::lz5CopyBeforeFirstPixelIsIgnored()
{
    // Run of 2 x colour 1, then a short copy at distance 5 (before pixel 0):
    // ignored; the run of colour 2 that follows still lands at pixel 2.
    const QImage image = loadLZ5(5, 1, hexBytes("02 41 02 04 22"));
    QCOMPARE(pixelRows(image).toHex(' '), hexBytes("01 01 02 00 00").toHex(' '));
}

void TestCodecs::decodersRefuseBadSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("zero width") << 0 << 5 << QImage::Format_Indexed8;
    QTest::newRow("zero height") << 5 << 0 << QImage::Format_Indexed8;
    // 65535 is the largest value a ushort holds. Its square, 4,294,836,225, does not fit a signed
    // 32-bit int, so this row also covers size arithmetic that would overflow.
    QTest::newRow("huge 8-bit") << 65535 << 65535 << QImage::Format_Indexed8;
    QTest::newRow("huge 32-bit") << 65535 << 65535 << QImage::Format_ARGB32;
}

void TestCodecs::decodersRefuseBadSizes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QImage::Format, format);
    const ushort w = ushort(width), h = ushort(height);
    const QByteArray payload = hexBytes("00 43 43 01");
    QVERIFY(loadRAW(w, h, format, payload).isNull());
    QVERIFY(loadRLE8(w, h, format, payload).isNull());
    // loadRLE5 and loadLZ5 take no format and give indexed images, so calling them for the 32-bit
    // row would only repeat the 8-bit one.
    if (format == QImage::Format_Indexed8) {
        QVERIFY(loadRLE5(w, h, payload).isNull());
        QVERIFY(loadLZ5(w, h, payload).isNull());
    }
}

void TestCodecs::decodersSurviveTruncationAndMutation()
{
    // Every prefix and many mutations of real payloads: each decoder must
    // return an image of the requested size (or null) without reading
    // outside the payload; ASan watches the reads.
    const QImage source = structuredIndexedImage(37, 23, 32, 7);
    const QByteArray lz5 = saveLZ5(source, true);
    const QByteArray rle8 = saveRLE8(source);
    QByteArray rle5;
    // Random bytes stand in for an encoded picture here. Each comes from a generator seeded with
    // its own index, so the payload is the same on every run and a failure can be repeated.
    for (int i = 0; i < 300; ++i)
        rle5.append(char(QRandomGenerator(i).bounded(256)));

    // Each payload goes through all the decoders, not just the one it was made for, so every
    // decoder also meets data of a foreign format. A null image has size 0 x 0 and would fail this
    // check: for 37 x 23, damaged data must still give a full-sized picture.
    auto check = [&](const QByteArray& data) {
        for (const QImage& img : { loadLZ5(37, 23, data), loadRLE5(37, 23, data),
                 loadRLE8(37, 23, QImage::Format_Indexed8, data),
                 loadRLE8(37, 23, QImage::Format_ARGB32, data),
                 loadRAW(37, 23, QImage::Format_RGB32, data) }) {
            if (img.size() != QSize(37, 23))
                return false;
        }
        return true;
    };
    for (const QByteArray* payload :
        std::initializer_list<const QByteArray*> { &lz5, &rle8, &rle5 }) {
        // The loop includes 0 and the full size, so the empty payload and the undamaged one are
        // both tried.
        for (int n = 0; n <= payload->size(); ++n) {
            // Copy the prefix so ASan sees its exact end.
            QVERIFY2(check(QByteArray(payload->constData(), n)), qPrintable(QString::number(n)));
        }
        // The generator is created anew with the same seed for each payload, so a change to one
        // payload's length leaves the mutations of the others alone.
        QRandomGenerator rng(99);
        for (int round = 0; round < 300; ++round) {
            QByteArray mutated = *payload;
            // The four positions may coincide, and a byte may get its old value again, so a round
            // changes at most four bytes. Bounding by the size keeps every index valid as long as
            // the payload is not empty.
            for (int k = 0; k < 4; ++k)
                mutated[int(rng.bounded(mutated.size()))] = char(rng.bounded(256));
            QVERIFY(check(mutated));
        }
    }
}

void TestCodecs::rle8Encoding_data()
{
    QTest::addColumn<QByteArray>("pixels"); // one row
    QTest::addColumn<QByteArray>("encoded");
    // Bytes 40 to 7F are run heads, so a pixel with such a value cannot be written as a literal.
    // It costs two bytes even when it stands alone.
    QTest::newRow("lone 41 becomes a run of one") << hexBytes("41") << hexBytes("41 41");
    QTest::newRow("literals") << hexBytes("00 3F 80 FF") << hexBytes("00 3F 80 FF");
    QTest::newRow("pair") << hexBytes("09 09") << hexBytes("42 09");
    // A run holds at most 63 pixels (7F - 40). The 64th is left over and becomes a literal 05, or
    // in the next row, where 41 is no valid literal, a run of one.
    QTest::newRow("64 equal bytes") << QByteArray(64, 5) << hexBytes("7F 05 05");
    QTest::newRow("64 x 41") << QByteArray(64, 0x41) << hexBytes("7F 41 41 41");
}

void TestCodecs::rle8Encoding()
{
    QFETCH(QByteArray, pixels);
    QFETCH(QByteArray, encoded);
    // Split over two rows when possible: the encoder ignores row ends.
    const int height = pixels.size() % 2 == 0 && pixels.size() > 1 ? 2 : 1;
    const int width = int(pixels.size()) / height;
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorCount(256);
    for (int y = 0; y < height; ++y) {
        memcpy(image.scanLine(y), pixels.constData() + y * width, size_t(width));
        // Padding is filled with AA, a value none of the rows contains, so an encoder that read
        // past the row width would put it in the output.
        memset(image.scanLine(y) + width, 0xAA, size_t(image.bytesPerLine() - width));
    }
    QCOMPARE(saveRLE8(image).toHex(' '), encoded.toHex(' '));
    QCOMPARE(pixelRows(loadRLE8(ushort(width), ushort(height), QImage::Format_Indexed8, encoded)),
        pixels);
}

void TestCodecs::lzFindRules_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("copy");
    QTest::addColumn<int>("isShort");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("length");

    // Where no copy is found the result has length 1, meaning that the caller gets one pixel and
    // no match. The isShort and distance columns of such rows are not compared.
    QTest::newRow("too early") << hexBytes("01 02 01 02") << 1 << 0 << 0 << 0 << 1;
    QTest::newRow("one change, next differs")
        << hexBytes("01 02 01 02 05") << 2 << 1 << 1 << 2 << 2;
    QTest::newRow("one change, ends at buffer end")
        << hexBytes("01 02 01 02") << 2 << 1 << 1 << 2 << 2;
    // A change is a place inside the match where the colour differs from the pixel before. Here
    // the two matched pixels are followed by another 02, so copying them would cut a run of 02 in
    // two; the copy is refused.
    QTest::newRow("one change, next equal") << hexBytes("01 02 01 02 02") << 2 << 0 << 0 << 0 << 1;
    QTest::newRow("no change is a run") << hexBytes("07 07 07 07 07") << 2 << 0 << 0 << 0 << 1;
    QTest::newRow("equal length: nearest wins")
        << hexBytes("01 02 01 02 01 02 09") << 4 << 1 << 1 << 2 << 2;
    // Three pixels of different colour are two changes. With two changes the copy no longer
    // depends on what comes after it.
    QTest::newRow("two changes") << hexBytes("01 02 03 01 02 03") << 3 << 1 << 1 << 3 << 3;

    QByteArray repeat;
    for (int i = 0; i < 40; ++i)
        repeat.append(hexBytes("01 02"));
    // The buffer has 80 bytes and the search starts at 2, so 78 match. A short copy stores length
    // - 1 in six bits and ends at 64, which forces the long form even at distance 2.
    QTest::newRow("longer than 64: long copy") << repeat << 2 << 1 << 0 << 2 << 78;
    QByteArray capped;
    for (int i = 0; i < 200; ++i)
        capped.append(hexBytes("01 02"));
    // A long copy stores length - 3 in one byte, so 255 + 3 = 258 is the most it can hold,
    // although 398 pixels match here.
    QTest::newRow("length capped at 258") << capped << 2 << 1 << 0 << 2 << 258;

    // Puts the pattern at the start and fills up to 300 bytes, so that the tail begins at 300 and
    // can match only at distance 300. That is out of reach for a short copy, whose single distance
    // byte ends at 256.
    auto far = [](const QByteArray& pattern, const QByteArray& tail) {
        QByteArray b = pattern;
        b.append(QByteArray(300 - b.size(), 0x10));
        return b + tail;
    };
    // A long copy takes three bytes. Three changes mean four runs of at least one byte each, so
    // the copy saves something; with two changes, three short runs cost the same three bytes, and
    // the next row is refused.
    QTest::newRow("far, three changes")
        << far(hexBytes("01 02 03 04"), hexBytes("01 02 03 04 05")) << 300 << 1 << 0 << 300 << 4;
    QTest::newRow("far, two changes, no long run")
        << far(hexBytes("01 02 03"), hexBytes("01 02 03 09")) << 300 << 0 << 0 << 0 << 1;
    // A run of eight does not fit the three length bits of a one-byte run and needs two bytes. The
    // three runs then cost four bytes against three for the copy, so two changes are enough.
    QTest::newRow("far, two changes with a long run") << far(
        hexBytes("01 01 01 01 01 01 01 01 02 03"), hexBytes("01 01 01 01 01 01 01 01 02 03 09"))
                                                      << 300 << 1 << 0 << 300 << 10;
    QTest::newRow("far, one change")
        << far(hexBytes("01 02"), hexBytes("01 02 09")) << 300 << 0 << 0 << 0 << 1;
    // The pattern lies 1104 bytes back. Long copies have ten distance bits, two in the head byte
    // and eight in the next, which reach 1024 at most.
    QTest::newRow("beyond 1024 is not searched")
        << (hexBytes("01 02 03 04") + QByteArray(1100, 0x10) + hexBytes("01 02 03 04")) << 1104 << 0
        << 0 << 0 << 1;
}

void TestCodecs::lzFindRules()
{
    QFETCH(QByteArray, buffer);
    QFETCH(int, pos);
    const uchar* px = reinterpret_cast<const uchar*>(buffer.constData());
    // lzFind gets a pointer to the current pixel, the number of pixels before it and the size of
    // the whole buffer. The second value bounds the search backwards, the third the match
    // forwards.
    const QPack pack = lzFind(px + pos, uint(pos), uint(buffer.size()));
    QTEST(int(pack.copy), "copy");
    QTEST(int(pack.length), "length");
    if (pack.copy) {
        QTEST(int(pack.isShort), "isShort");
        QTEST(int(pack.value), "distance");
    }
}

void TestCodecs::saveLZ5OfUniformImage()
{
    QImage image(2, 2, QImage::Format_Indexed8);
    image.setColorCount(256);
    image.fill(3);
    // Four pixels of colour 3 make one run: 4 << 5 | 3 = 0x83, after a flag byte with no copy
    // bits. Allowing copies changes nothing, since a single colour is left to runs.
    QCOMPARE(saveLZ5(image, true).toHex(' '), QByteArray("00 83"));
    image.fill(0x23); // only the low five bits are stored
    QCOMPARE(saveLZ5(image, false).toHex(' '), QByteArray("00 83"));
    // Pictures that are not 8-bit indexed give an empty result, not a converted one.
    QVERIFY(saveLZ5(QImage(2, 2, QImage::Format_RGB32), true).isEmpty());
}

// Walks the encoded bytes by hand instead of relying on the decoder, which would accept copies as
// well and so could not show that none were written.
void TestCodecs::saveLZ5WithoutCopiesWritesRunsOnly()
{
    const QImage image = structuredIndexedImage(64, 64, 32, 3);
    const QByteArray data = saveLZ5(image, false);
    const uchar* p = reinterpret_cast<const uchar*>(data.constData());
    const uchar* end = p + data.size();
    int tokens = 0;
    while (p < end) {
        QCOMPARE(int(*p++), 0); // every flag byte says "run"
        for (int k = 0; k < 8 && p < end; ++k, ++tokens) {
            // The top three bits hold lengths 1 to 7. Zero there announces a further byte, which
            // has to be skipped or it would be taken for the next token.
            if ((*p++ >> 5) == 0)
                ++p; // long run: length byte
        }
    }
    // Landing exactly on the end shows that the last long run has its length byte. More than eight
    // tokens show that a second flag byte was read.
    QCOMPARE(p, end);
    QVERIFY(tokens > 8);
    QCOMPARE(pixelRows(loadLZ5(64, 64, data)), pixelRows(image));
}

void TestCodecs::roundTrips_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("structured 640x480") << structuredIndexedImage(640, 480, 32, 1);
    // Odd sizes leave padding after each row (37 pixels take 40 bytes), which catches code that
    // treats the pixel data as one unbroken block.
    QTest::newRow("structured odd 37x23") << structuredIndexedImage(37, 23, 32, 2);
    QTest::newRow("noise 101x77") << noisyIndexedImage(101, 77, 32, 5);
    QTest::newRow("few colours 200x50") << structuredIndexedImage(200, 50, 3, 11);
    QTest::newRow("single pixel") << structuredIndexedImage(1, 1, 32, 4);
}

void TestCodecs::roundTrips()
{
    QFETCH(QImage, image);
    const ushort w = ushort(image.width()), h = ushort(image.height());
    const QByteArray rows = pixelRows(image);
    for (bool copies : { true, false }) {
        const QImage back = loadLZ5(w, h, saveLZ5(image, copies));
        QCOMPARE(back.format(), QImage::Format_Indexed8);
        QVERIFY2(pixelRows(back) == rows, copies ? "lz5 with copies" : "lz5 runs only");
        QVERIFY(paddingIsZero(back));
    }
    QCOMPARE(pixelRows(loadRLE8(w, h, QImage::Format_Indexed8, saveRLE8(image))), rows);

    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // QImage's comparison includes the format, so this also shows that an ARGB32 picture comes
    // back as ARGB32 and not as RGB32, even though its pixels are opaque.
    QCOMPARE(loadRLE8(w, h, QImage::Format_ARGB32, saveRLE8(argb)), argb);
    QCOMPARE(loadPNG(savePNG(argb)), argb);
    const QByteArray pngBytes = savePNG(image);
    const QImage png = loadPNG(pngBytes);
    QCOMPARE(png.format(), QImage::Format_Indexed8);
    QCOMPARE(pixelRows(png), rows);
    QVERIFY(paddingIsZero(png));
    // Near what the toolkit's writer makes at its strongest setting for the
    // same 8-bit indices: these made-up pictures are denser than sprites and
    // cost the quicker setting up to about three percent (real sprites are
    // held to 1.5 % below).
    QImage black = image;
    // savePNG leaves the colours out, so the reference gets an all-black table too. Otherwise its
    // palette would add to the size and loosen the limit.
    black.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
    QByteArray strongest;
    QBuffer buffer(&strongest);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(black.save(&buffer, "PNG", 0));
    // Quality 0 asks Qt's PNG writer for its strongest compression. Dividing by 25 allows 4 %
    // above that.
    QVERIFY2(pngBytes.size() <= strongest.size() + strongest.size() / 25,
        qPrintable(QStringLiteral("%1 > %2").arg(pngBytes.size()).arg(strongest.size())));
}

// Real sprites' PNG payloads stay within 1.5 % of what the toolkit's writer
// makes at its strongest setting: saving trades that much size for speed.
void TestCodecs::pngOfRealSpritesNearStrongest()
{
    TQ_REQUIRE_CORPUS("mugen11a/work/fightfx");
    qint64 ours = 0;
    qint64 strongest = 0;
    for (const QString& file : corpusFiles("mugen11a/work/fightfx", { QStringLiteral("*.pcx") })) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QImage image = loadPCX(f.readAll());
        // A picture that failed to load has an invalid format and is skipped here together with
        // those that are not indexed.
        if (image.format() != QImage::Format_Indexed8)
            continue;
        // savePNG runs before the table is blackened, so it is measured on the sprite as loaded.
        ours += savePNG(image).size();
        image.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(image.save(&buffer, "PNG", 0));
        strongest += bytes.size();
    }
    // With no indexed sprite both sums would be 0 and the comparison below would pass without
    // having tested anything.
    QVERIFY(strongest > 0);
    // The limit holds for the sum over all sprites, so a single one may exceed it. Working in
    // thousandths keeps the test in integers: 1015 / 1000 is 1.5 % more.
    QVERIFY2(ours * 1000 <= strongest * 1015,
        qPrintable(QStringLiteral("%1 > %2 + 1.5 %").arg(ours).arg(strongest)));
}

void TestCodecs::pngIndexedCarriesIndicesOnly()
{
    QImage image = structuredIndexedImage(9, 4, 200, 9);
    // Makes sure the source has a colour other than black; otherwise the all-black table expected
    // below could simply have been copied.
    QVERIFY(image.colorTable().at(5) != qRgb(0, 0, 0));
    const QByteArray png = savePNG(image);
    QVERIFY(png.startsWith("\x89PNG"));
    const QImage back = loadPNG(png);
    QCOMPARE(back.colorTable(), QList<QRgb>(256, qRgb(0, 0, 0)));
    QCOMPARE(pixelRows(back), pixelRows(image));
    QCOMPARE(image.colorTable().at(5), qRgb(5, 250, 2)); // the argument is untouched
    QVERIFY(loadPNG(QByteArray("not a png")).isNull());
    QVERIFY(savePNG(QImage()).isEmpty());
}

void TestCodecs::pngLoadNormalisesFormats_data()
{
    QTest::addColumn<QImage::Format>("written");
    QTest::addColumn<QImage::Format>("loaded");
    QTest::newRow("grey 8") << QImage::Format_Grayscale8 << QImage::Format_Indexed8;
    QTest::newRow("rgba 64") << QImage::Format_RGBA64 << QImage::Format_ARGB32;
    QTest::newRow("rgb 888") << QImage::Format_RGB888 << QImage::Format_RGB32;
    QTest::newRow("rgba 8888") << QImage::Format_RGBA8888 << QImage::Format_ARGB32;
    QTest::newRow("rgbx 64") << QImage::Format_RGBX64 << QImage::Format_RGB32;
}

void TestCodecs::pngLoadNormalisesFormats()
{
    QFETCH(QImage::Format, written);
    QFETCH(QImage::Format, loaded);
    QImage source(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y) {
        // At x = 4, y = 2 the colour reaches 200, 160, 162, so no channel overflows. Alpha depends
        // on the row alone: 255, 155 and 55.
        for (int x = 0; x < 5; ++x)
            source.setPixel(x, y, qRgba(x * 50, y * 80, 40 * x + y, 255 - y * 100));
    }
    QImage image = source.convertToFormat(written);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    const QImage back = loadPNG(png);
    QCOMPARE(back.format(), loaded);
    QCOMPARE(back.size(), QSize(5, 3));
    if (loaded == QImage::Format_Indexed8) {
        QCOMPARE(back.colorCount(), 256);
        QCOMPARE(back.color(200), qRgb(200, 200, 200));
        QVERIFY(paddingIsZero(back));
        // Grey pictures become indexed with a grey ramp as colour table, so index 200 is grey 200
        // and the index of a pixel equals its grey level.
        QCOMPARE(back.pixelIndex(4, 2), qGray(image.pixel(4, 2)));
    } else if (loaded == QImage::Format_ARGB32) {
        // Row 2 was written with alpha 255 - 2 * 100 = 55. Getting it back shows that alpha
        // survives the way through 16 bits a channel as well.
        QCOMPARE(qAlpha(back.pixel(1, 2)), 55);
    }
}

// QImage needs no GUI application, so a core one is enough. The moc file is included below because
// the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestCodecs)
#include "tst_codecs.moc"
