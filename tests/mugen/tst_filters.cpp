/*
 * Checks that the sprite filters, once registered with the stream cache, turn encoded PCX, RLE8,
 * RLE5, LZ5 and PNG payloads into raw pixel rows. The tests take the filters from the cache's
 * registry, which is filled once before them and released after them, so they depend on that
 * setup. A filter gets the payload and a pointer to a record with width, height and format, and
 * gives rows padded to 4 bytes. A payload that cannot be read or does not fit the record gives an
 * empty array. The last test follows the image loader that registration also installs for palette
 * files.
 */
#include "codectestutil.h"
#include "foundation/palfile.h"
#include "mugen/filters.h"
#include "mugen/image.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

// Stands in for the sprite archive's image data record, which starts with
// its QImageInfo.
struct ImageRecord {
    // Has to stay the first member: the filters are given the address of the whole record and find
    // the size and format at its start.
    QImageInfo info;
    int references = 1;
};

class TestFilters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void registeredUnderTheirIds();
    void decodedBytesThroughTheCache_data();
    void decodedBytesThroughTheCache();
    void runLengthFiltersAlwaysGiveWholeRows();
    void refusedPayloadsGiveEmptyArrays();
    void pngFilterMatchesTheRecord();
    void oneBitPngKeepsIndexes_data();
    void oneBitPngKeepsIndexes();
    void paletteFilesReadIndexedImages();
};

void TestFilters::initTestCase()
{
    // The registry is shared by the whole process, so one call here serves the tests below.
    registerSpriteFilters();
}

void TestFilters::cleanupTestCase()
{
    QStreamCache::release();
    // The loader is a setting of the palette files, apart from the cache, so it is reset on its
    // own.
    setPaletteImageLoader(nullptr);
}

void TestFilters::registeredUnderTheirIds()
{
    // dynamic_cast gives null for a missing filter as well as for one of another class, so each
    // check covers both presence and type.
    QVERIFY(dynamic_cast<QPCXCacheFilter*>(QStreamCache::registeredFilter(QStreamCacheFilterPCX)));
    QVERIFY(
        dynamic_cast<QRLE8CacheFilter*>(QStreamCache::registeredFilter(QStreamCacheFilterRLE8)));
    QVERIFY(
        dynamic_cast<QRLE5CacheFilter*>(QStreamCache::registeredFilter(QStreamCacheFilterRLE5)));
    QVERIFY(dynamic_cast<QLZ5CacheFilter*>(QStreamCache::registeredFilter(QStreamCacheFilterLZ5)));
    QVERIFY(dynamic_cast<QPNGCacheFilter*>(QStreamCache::registeredFilter(QStreamCacheFilterPNG)));
    QVERIFY(paletteImageLoader() == &loadImage);
}

void TestFilters::decodedBytesThroughTheCache_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("format");
    QTest::newRow("pcx 8-bit") << int(QStreamCacheFilterPCX) << int(QImage::Format_Indexed8);
    QTest::newRow("pcx 32-bit") << int(QStreamCacheFilterPCX) << int(QImage::Format_ARGB32);
    QTest::newRow("rle8") << int(QStreamCacheFilterRLE8) << int(QImage::Format_Indexed8);
    QTest::newRow("lz5") << int(QStreamCacheFilterLZ5) << int(QImage::Format_Indexed8);
    QTest::newRow("png 8-bit") << int(QStreamCacheFilterPNG) << int(QImage::Format_Indexed8);
    QTest::newRow("png 32-bit") << int(QStreamCacheFilterPNG) << int(QImage::Format_ARGB32);
}

void TestFilters::decodedBytesThroughTheCache()
{
    QFETCH(int, filter);
    QFETCH(int, format);
    // Width 3: an 8-bit sprite's rows are padded to 4 bytes.
    QImage image = structuredIndexedImage(3, 5, 32, 21);
    // At 32 bits, three pixels make rows of 12 bytes, which need no padding; at 8 bits, 3 bytes
    // are padded to 4.
    if (format != QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format(format));
    QByteArray payload;
    switch (filter) {
    case QStreamCacheFilterPCX: {
        QBuffer buffer(&payload);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(savePCX(image, &buffer));
        break;
    }
    case QStreamCacheFilterRLE8:
        payload = saveRLE8(image);
        break;
    case QStreamCacheFilterLZ5:
        payload = saveLZ5(image, true);
        break;
    // Only the two PNG rows of the data table get here.
    default:
        payload = savePNG(image);
    }
    ImageRecord record;
    record.info = { ushort(image.width()), ushort(image.height()), image.format() };

    QStreamCache cache(QStreamCacheMemory, "filtertest", false);
    QStreamCacheItem* item = cache.addItem(payload, QStreamCacheFilterType(filter), &record);
    const QByteArray decoded = cache.itemData(item);
    QCOMPARE(decoded.size(), image.bytesPerLine() * 5);
    if (format == QImage::Format_Indexed8) {
        QCOMPARE(image.bytesPerLine(), 4);
        // The padded rows are built by hand. Row y starts at y * 3 in the packed pixels, so row 2
        // is bytes 6 to 8, followed by one zero.
        QByteArray expected;
        for (int y = 0; y < 5; ++y)
            expected += pixelRows(image).mid(y * 3, 3) + QByteArray(1, 0);
        QCOMPARE(decoded, expected);
    } else {
        // Rows of 12 bytes have no padding, so the image's own memory can be compared whole. That
        // would not do for 8-bit rows, as QImage makes no promise about its padding bytes.
        QCOMPARE(decoded,
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    // The cache keyed the item by its decoded bytes, so they find it.
    QCOMPARE(cache.find(decoded), item);
    // The raw data is still the encoded payload, even after itemData has decoded the item.
    QCOMPARE(cache.itemRawData(item), payload);
}

void TestFilters::runLengthFiltersAlwaysGiveWholeRows()
{
    // 3 x 2 pixels at 8 bits take two rows of 4 bytes, so a full image is 8 bytes however short
    // the payload is.
    ImageRecord record;
    record.info = { 3, 2, QImage::Format_Indexed8 };
    for (QStreamCacheFilterType id :
        { QStreamCacheFilterRLE8, QStreamCacheFilterRLE5, QStreamCacheFilterLZ5 }) {
        QStreamCacheFilter* filter = QStreamCache::registeredFilter(id);
        // Pixels the payload does not supply are 0. Without a record there are no dimensions to
        // fill, so the result is empty instead.
        QCOMPARE(filter->process(QByteArray(), &record), QByteArray(8, 0));
        QCOMPARE(filter->process(hexBytes("00"), &record).size(), 8);
        QVERIFY(filter->process(hexBytes("00"), nullptr).isEmpty());
    }
    // 02 is a run of 2 + 1 pixels, and 82 says that a colour byte follows (top bit) and then 2
    // data bytes. The colour 05 gives three 5s. 27 has 1 in its top three bits and 7 in the low
    // five, so two 7s; 03 is a single 3. That makes six pixels, with a zero after each row of
    // three.
    QCOMPARE(QStreamCache::registeredFilter(QStreamCacheFilterRLE5)
                 ->process(hexBytes("02 82 05 27 03"), &record)
                 .toHex(' '),
        QByteArray("05 05 05 00 07 07 03 00"));
}

void TestFilters::refusedPayloadsGiveEmptyArrays()
{
    ImageRecord record;
    record.info = { 3, 2, QImage::Format_Indexed8 };
    // Longer than the 128 bytes of a PCX header, so the header is there in full.
    QByteArray pcx(200, 0);
    pcx[0] = 11; // not a PCX manufacturer byte
    QVERIFY(QStreamCache::registeredFilter(QStreamCacheFilterPCX)->process(pcx, nullptr).isEmpty());
    QVERIFY(QStreamCache::registeredFilter(QStreamCacheFilterPNG)
                ->process("not a png", &record)
                .isEmpty());
    ImageRecord empty;
    // A width of 0 leaves no row to fill, so even a run-length filter gives an empty array here.
    empty.info = { 0, 2, QImage::Format_Indexed8 };
    QVERIFY(QStreamCache::registeredFilter(QStreamCacheFilterLZ5)
                ->process(hexBytes("00 83"), &empty)
                .isEmpty());
}

void TestFilters::pngFilterMatchesTheRecord()
{
    QStreamCacheFilter* png = QStreamCache::registeredFilter(QStreamCacheFilterPNG);
    QImage indexed = structuredIndexedImage(5, 3, 32, 4);

    // An indexed PNG under a 32-bit record is converted to the record's format.
    ImageRecord argb;
    argb.info = { 5, 3, QImage::Format_ARGB32 };
    QImage argbImage = indexed.convertToFormat(QImage::Format_ARGB32);
    QByteArray out = png->process(savePNG(indexed), &argb);
    QCOMPARE(out.size(), 5 * 4 * 3);

    // A grey PNG under an 8-bit record: indices, rows padded with zeros.
    QImage grey(5, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y) {
        // The grey level names its place: row 1 runs from 10 to 14, which is 0a to 0e below.
        for (int x = 0; x < 5; ++x)
            grey.scanLine(y)[x] = uchar(x + 10 * y);
    }
    QByteArray greyPng;
    QBuffer buffer(&greyPng);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(grey.save(&buffer, "PNG"));
    ImageRecord eight;
    eight.info = { 5, 3, QImage::Format_Indexed8 };
    // The grey levels come out unchanged as indexes. Five pixels are padded to 8 bytes, hence
    // three zeros a row.
    QCOMPARE(png->process(greyPng, &eight).toHex(' '),
        hexBytes("00 01 02 03 04 00 00 00  0a 0b 0c 0d 0e 00 00 00  14 15 16 17 18 00 00 00")
            .toHex(' '));

    // A PNG of another size than the record is refused.
    ImageRecord wrong;
    // Widths 5 and 6 both pad to rows of 8 bytes, so the byte counts agree and only a comparison
    // of the dimensions tells them apart.
    wrong.info = { 6, 3, QImage::Format_Indexed8 };
    QVERIFY(png->process(savePNG(indexed), &wrong).isEmpty());
    // Without a record, the image's bytes as decoded.
    QCOMPARE(png->process(savePNG(argbImage), nullptr).size(), 60);
}

void TestFilters::oneBitPngKeepsIndexes_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QRgb>("colour0");
    QTest::addColumn<QRgb>("colour1");
    // Whatever the PNG's two colours, its pixels are indexes into the
    // sprite's own palette.
    QTest::newRow("black, white") << QImage::Format_Mono << qRgb(0, 0, 0) << qRgb(255, 255, 255);
    QTest::newRow("white, black") << QImage::Format_Mono << qRgb(255, 255, 255) << qRgb(0, 0, 0);
    QTest::newRow("red, blue") << QImage::Format_Mono << qRgb(255, 0, 0) << qRgb(0, 0, 255);
    // With equal colours the index cannot be worked out from the colour, so it has to come from
    // the stored bits.
    QTest::newRow("same colour twice") << QImage::Format_Mono << qRgb(9, 9, 9) << qRgb(9, 9, 9);
    // PNG packs the leftmost pixel into the highest bit, the reverse of this format, so a mix-up
    // of the bit order would show.
    QTest::newRow("least significant bit first")
        << QImage::Format_MonoLSB << qRgb(255, 255, 255) << qRgb(0, 0, 0);
}

void TestFilters::oneBitPngKeepsIndexes()
{
    QFETCH(QImage::Format, format);
    QFETCH(QRgb, colour0);
    QFETCH(QRgb, colour1);
    QImage mono(11, 3, format);
    mono.setColorTable({ colour0, colour1 });
    QByteArray indexes;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 11; ++x) {
            // Row 0 repeats 1 0 0 1 0 and row 1 repeats 0 1 0 0 1. A period of five does not line
            // up with bytes, so reversed bits or shifted rows change the result.
            const uint bit = (x * 7 + y * 3) % 5 < 2 ? 1 : 0;
            mono.setPixel(x, y, bit);
            indexes.append(char(bit));
        }
        indexes.append(QByteArray(1, '\0')); // rows of 12 bytes
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(mono.save(&buffer, "PNG"));

    ImageRecord eight;
    eight.info = { 11, 3, QImage::Format_Indexed8 };
    QStreamCacheFilter* filter = QStreamCache::registeredFilter(QStreamCacheFilterPNG);
    QCOMPARE(filter->process(png, &eight).toHex(' '), indexes.toHex(' '));
    // The direct loader has to agree with the filter and, unlike the filter's bare bytes, also
    // keeps the PNG's colour table.
    const QImage loaded = loadPNG(png);
    QCOMPARE(loaded.format(), QImage::Format_Indexed8);
    QCOMPARE(loaded.size(), QSize(11, 3));
    QVERIFY(paddingIsZero(loaded));
    QCOMPARE(loaded.color(1), colour1);
}

void TestFilters::paletteFilesReadIndexedImages()
{
    // Registration hands the image loader to the palette files: PCX and grey
    // PNG palettes load.
    QTemporaryDir dir;
    QImage image = structuredIndexedImage(4, 4, 32, 2);
    QVERIFY(saveImage(dir.filePath("p.pcx"), image));
    // The palette object works on this array, so what fromFile loads is read back from here.
    QRGBA colours[256];
    QRGBPalette pal(&colours);
    QVERIFY(pal.fromFile(dir.filePath("p.pcx")));
    QVERIFY(colours[7] == QRGBA(image.color(7)));
    // Entry 0 is the transparent one, whatever colour the file gives it.
    QCOMPARE(int(colours[0].a), 0);

    QImage grey(2, 2, QImage::Format_Grayscale8);
    // The picture holds only level 0, so finding grey 200 at entry 200 shows that the palette is
    // the full grey ramp and not the colours in use.
    grey.fill(0);
    QVERIFY(grey.save(dir.filePath("g.png")));
    QVERIFY(pal.fromFile(dir.filePath("g.png")));
    QVERIFY(colours[200] == QRGBA(200, 200, 200, 255));
}

QTEST_GUILESS_MAIN(TestFilters)
#include "tst_filters.moc"
