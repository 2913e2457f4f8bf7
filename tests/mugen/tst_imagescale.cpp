/*
 * Checks image scaling in two layers. The nearest, bilinear and EPX steps are first compared with
 * results written out by hand; then resizeImage is compared with the same steps chained by the
 * test, so a fault in a single step is best looked for in the first group. Filters 0 and 1 are
 * nearest and bilinear, 2 and 3 run EPX before them, and 4 and 5 run hq2x, hq3x or hq4x before
 * them. The last tests cover refusals: bad arguments give a null image silently, oversize requests
 * give one with a warning.
 */
#include "hqx/hq2x.h"
#include "hqx/hq3x.h"
#include "hqx/hq4x.h"
#include "imagerows.h"
#include "mugen/image_ops.h"
#include "promptrecorder.h"

#include <QRandomGenerator>
#include <QTest>
#include <QVector>

namespace {

// Blotches of a few indexes, so that neighbours are often equal.
QImage blotchy(int w, int h, quint32 seed, QImage::Format format = QImage::Format_Indexed8)
{
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_Indexed8);
    // Blocks of 3 x 2 pixels share a base value and the generator adds 0 or 1, which keeps indexes
    // within 0 to 3: (5, 3) gives 1 + 1 plus 0 or 1, so 2 or 3.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uchar((x / 3 + y / 2 + rng.bounded(2)) % 4);
    if (format == QImage::Format_Indexed8)
        return img;
    // The table has to be set before the conversion, which looks the indexes up in it. Entry 2 is
    // half transparent so that alpha takes part in the comparisons.
    img.setColorTable({ 0xFF000000u, 0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu });
    return img.convertToFormat(format);
}

void greyPalette(QRGBA (&pal)[256])
{
    // Index and grey level are equal, so a mix of indexes 1 and 3 gives grey 2 and maps back to
    // index 2.
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i), uchar(i), uchar(i), 255);
}

// The hq filter's own n-times enlargement of an ARGB32 image.
QImage hqEnlarged(const QImage& argb, int n)
{
    const int w = argb.width(), h = argb.height();
    // The filter takes a writable input pointer, so it is given a tightly packed copy and the
    // const image stays untouched.
    QVector<quint32> src(w * h);
    for (int y = 0; y < h; ++y)
        memcpy(src.data() + y * w, argb.constScanLine(y), size_t(w) * 4);
    QImage out(n * w, n * h, QImage::Format_ARGB32);
    auto* in = reinterpret_cast<unsigned char*>(src.data());
    auto filter = n == 2 ? HQ2X_Filter : n == 3 ? HQ3X_Filter : HQ4X_Filter;
    // The output line length is passed in bytes, here n * w * 4. Any n other than 2 or 3 selects
    // hq4x.
    filter(in, out.bits(), unsigned(w), unsigned(h), unsigned(out.bytesPerLine()));
    return out;
}

} // namespace

class TestImageScale : public QObject
{
    Q_OBJECT
private slots:
    void nearest_data();
    void nearest();
    void nearestLargeEnlargementStaysInside();
    void bilinearTrueColour();
    void bilinearIndexedUsesPaletteArgument();
    void scale2x_data();
    void scale2x();
    void scale3xDiagonal();
    void epxTrueColourComparesWholeWords();
    void filterStages_data();
    void filterStages();
    void hqxStages_data();
    void hqxStages();
    void hqxIndexedMapsOntoPalette();
    void invalidArguments_data();
    void invalidArguments();
    void oversizeRefusedWithMessage_data();
    void oversizeRefusedWithMessage();
};

void TestImageScale::nearest_data()
{
    QTest::addColumn<QStringList>("src");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("expected");

    // xStep = 3 * 65536 / 2 + 1: columns 0 and 1.
    QTest::newRow("3 to 2") << QStringList({ "123" }) << QSize(2, 1) << QStringList({ "12" });
    QTest::newRow("4x4 to 2x2") << QStringList({ "1234", "5678", "9012", "3456" }) << QSize(2, 2)
                                << QStringList({ "13", "91" });
    // The step is 2 * 65536 / 5 + 1 = 26215 in 16.16 fixed point. Column 2 gives 52430 >> 16 = 0
    // and column 3 gives 78645 >> 16 = 1, hence three 4s and two 7s.
    QTest::newRow("2x1 to 5x2") << QStringList({ "47" }) << QSize(5, 2)
                                << QStringList({ "44477", "44477" });
    QTest::newRow("same size") << QStringList({ "12", "34" }) << QSize(2, 2)
                               << QStringList({ "12", "34" });
}

void TestImageScale::nearest()
{
    QFETCH(QStringList, src);
    QFETCH(QSize, size);
    QFETCH(QStringList, expected);
    QImage img = fromRows(src);
    // All ten entries are the same colour, so a resize that went through colours instead of
    // copying indexes could not tell the digits apart.
    img.setColorTable(QList<QRgb>(10, 0xFF123456u));
    const QImage out = resizeImageNearest(img, size);
    QCOMPARE(out.format(), QImage::Format_Indexed8);
    QVERIFY(out.colorTable().isEmpty());
    QCOMPARE(toRows(out), expected);

    // The same pixels as 32-bit words.
    QList<QRgb> table;
    // Here each digit has a colour and an alpha of its own, so the expected digit strings serve
    // for the 32-bit result too.
    for (int i = 0; i < 10; ++i)
        table << qRgba(i * 20, 255 - i, i, 100 + i);
    img.setColorTable(table);
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    const QImage out32 = resizeImageNearest(argb, size);
    QCOMPARE(out32.format(), QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(out32.pixel(x, y), table.at(expected.at(y).at(x).digitValue()));
}

void TestImageScale::nearestLargeEnlargementStaysInside()
{
    // With the +1 in the step, x * step reaches past the last source column
    // when a narrow image is enlarged a lot (2 to 1000: 999 * 132 >> 16 = 2).
    QImage argb(2, 2, QImage::Format_ARGB32);
    argb.setPixel(0, 0, 0xFF0000FFu);
    argb.setPixel(1, 0, 0xFF00FF00u);
    argb.setPixel(0, 1, 0xFFFF0000u);
    argb.setPixel(1, 1, 0xFFFFFFFFu);
    const QImage out = resizeImageNearest(argb, QSize(1000, 1000));
    QCOMPARE(out.size(), QSize(1000, 1000));
    // Column 999 computes source column 2, but the source has only 0 and 1, so the last column
    // must be used.
    QCOMPARE(out.pixel(999, 0), 0xFF00FF00u);
    QCOMPARE(out.pixel(0, 999), 0xFFFF0000u);
    QCOMPARE(out.pixel(999, 999), 0xFFFFFFFFu);
    // 400 * 132 = 52800 is still below 65536, so this pixel comes from source column and row 0.
    QCOMPARE(out.pixel(400, 400), 0xFF0000FFu);
}

void TestImageScale::bilinearTrueColour()
{
    QImage img(2, 1, QImage::Format_ARGB32);
    // A true colour image does not use the palette, so it is left unfilled.
    QRGBA unused[256];
    img.setPixel(0, 0, qRgba(0, 10, 200, 0));
    img.setPixel(1, 0, qRgba(200, 10, 0, 255));
    const QImage out = resizeImageBilinear(img, QSize(4, 2), unused);
    QCOMPARE(out.format(), QImage::Format_ARGB32);
    // Output column 1 lies halfway between the two source pixels, and alpha 127.5 is cut to 127.
    // Colours are not weighted by alpha: the fully transparent left pixel still gives half its
    // blue. Column 3 would need a pixel past the edge, so the last one repeats.
    const QList<QRgb> row = { qRgba(0, 10, 200, 0), qRgba(100, 10, 100, 127),
        qRgba(200, 10, 0, 255), qRgba(200, 10, 0, 255) };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(out.pixel(x, y), row.at(x));
}

void TestImageScale::bilinearIndexedUsesPaletteArgument()
{
    QRGBA pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(255, 255, 0, 255);
    // The mix of entries 1 and 2 is (100, 0, 0), which is exactly entry 7. The other entries are
    // yellow and far off, so "1722" can only come from blending palette colours, not index
    // numbers.
    pal[1] = QRGBA(0, 0, 0);
    pal[2] = QRGBA(200, 0, 0);
    pal[7] = QRGBA(100, 0, 0);
    QImage img = fromRows({ "12" });
    // The image's own table says something else entirely.
    img.setColorTable({ 0xFFFFFFFFu, 0xFF00FF00u, 0xFF00FF00u });
    const QImage out = resizeImageBilinear(img, QSize(4, 1), pal);
    QCOMPARE(out.format(), QImage::Format_Indexed8);
    QVERIFY(out.colorTable().isEmpty());
    QCOMPARE(toRows(out), QStringList({ "1722" }));
}

void TestImageScale::scale2x_data()
{
    QTest::addColumn<QStringList>("src");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("single pixel") << QStringList({ "5" }) << QStringList({ "55", "55" });
    QTest::newRow("vertical line stays square")
        << QStringList({ "010", "010", "010" })
        << QStringList({ "001100", "001100", "001100", "001100", "001100", "001100" });
    // The 0 at (1, 0) has a 1 both to its left and below, so its lower left quarter, output (2,
    // 1), becomes 1. The other pixels change in the same way at the corner facing the centre.
    QTest::newRow("diagonal is smoothed")
        << QStringList({ "10", "01" }) << QStringList({ "1100", "1010", "0101", "0011" });
}

void TestImageScale::scale2x()
{
    QFETCH(QStringList, src);
    QFETCH(QStringList, expected);
    const QImage out = resizeImageEPX2<uchar>(fromRows(src));
    QCOMPARE(out.format(), QImage::Format_Indexed8);
    QCOMPARE(toRows(out), expected);
}

void TestImageScale::scale3xDiagonal()
{
    // In each 3 x 3 block only the corner facing the centre changes: the 1 at (0, 0) becomes 111,
    // 111, 110.
    QCOMPARE(toRows(resizeImageEPX3<uchar>(fromRows({ "10", "01" }))),
        QStringList({ "111000", "111000", "110100", "001011", "000111", "000111" }));
    QCOMPARE(
        toRows(resizeImageEPX3<uchar>(fromRows({ "3" }))), QStringList({ "333", "333", "333" }));
}

void TestImageScale::epxTrueColourComparesWholeWords()
{
    // Pixels equal in colour but not in alpha count as different.
    QImage img(2, 2, QImage::Format_ARGB32);
    // The four pixels share the colour 112233 and differ in alpha only, so a comparison that
    // ignored alpha would see one flat area.
    img.setPixel(0, 0, 0xFF112233u);
    img.setPixel(1, 1, 0xFF112233u);
    img.setPixel(1, 0, 0x00112233u);
    img.setPixel(0, 1, 0x80112233u);
    const QImage out = resizeImageEPX2<uint>(img);
    QCOMPARE(out.size(), QSize(4, 4));
    // (1, 0): C = 0xFF.., D = 0xFF.. equal, so E2 takes C.
    QCOMPARE(out.pixel(2, 1), 0xFF112233u);
    QCOMPARE(out.pixel(3, 0), 0x00112233u);
    // The uchar pixel type refuses 32-bit images.
    QVERIFY(resizeImageEPX2<uchar>(img).isNull());
}

void TestImageScale::filterStages_data()
{
    QTest::addColumn<QImage>("src");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage>("expected");

    QRGBA pal[256];
    // filterStages() builds the same palette; the indexed bilinear rows match only while both use
    // the same one.
    greyPalette(pal);
    const QImage ten = blotchy(10, 10, 7);
    const QImage epx2 = resizeImageEPX2<uchar>(ten);
    const QImage epx3 = resizeImageEPX3<uchar>(ten);
    QTest::newRow("nearest") << ten << 0 << QSize(25, 20) << resizeImageNearest(ten, QSize(25, 20));
    QTest::newRow("bilinear") << ten << 1 << QSize(7, 13)
                              << resizeImageBilinear(ten, QSize(7, 13), pal);
    // The larger of the two ratios sets the EPX factor. 20 x 20 is reached at 2x and needs no
    // second step, while 25 x 20 has ratios 2.5 and 2, so it goes to 30 x 30 and is then reduced.
    QTest::newRow("epx exact 2x") << ten << 2 << QSize(20, 20) << epx2;
    QTest::newRow("epx 3x then nearest")
        << ten << 2 << QSize(25, 20) << resizeImageNearest(epx3, QSize(25, 20));
    QTest::newRow("epx 3x then bilinear")
        << ten << 3 << QSize(25, 20) << resizeImageBilinear(epx3, QSize(25, 20), pal);
    // The ratio 1.5 still needs the 2x pass; the 20 x 20 result is then shrunk on both sides, the
    // height to below that of the source.
    QTest::newRow("epx 2x then nearest down")
        << ten << 2 << QSize(15, 5) << resizeImageNearest(epx2, QSize(15, 5));
    // A ratio of 3.5 needs 4x, which is made by running the 2x pass twice.
    QTest::newRow("epx 4x") << ten << 2 << QSize(35, 31)
                            << resizeImageNearest(resizeImageEPX2<uchar>(epx2), QSize(35, 31));
    const QImage argb = blotchy(10, 10, 9, QImage::Format_ARGB32);
    // The larger ratio is exactly 3, so the width already fits after the 3x pass and only the
    // height is cut from 30 to 21.
    QTest::newRow("epx argb 3x") << argb << 2 << QSize(30, 21)
                                 << resizeImageNearest(resizeImageEPX3<uint>(argb), QSize(30, 21));
}

void TestImageScale::filterStages()
{
    QFETCH(QImage, src);
    QFETCH(int, filter);
    QFETCH(QSize, size);
    QFETCH(QImage, expected);
    QRGBA pal[256];
    greyPalette(pal);
    const QImage out = resizeImage(src, size, pal, QImageResizeFilter(filter));
    QCOMPARE(out.size(), size);
    QVERIFY(samePixels(out, expected));
}

void TestImageScale::hqxStages_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("n");
    // f = the larger ratio: 1.5 gives hq2x, 2.5 hq3x, 3.5 hq4x.
    QTest::newRow("hq2x then nearest") << 4 << QSize(150, 75) << 2;
    QTest::newRow("hq2x then bilinear") << 5 << QSize(150, 75) << 2;
    QTest::newRow("hq2x exact") << 4 << QSize(200, 100) << 2;
    QTest::newRow("hq3x then nearest") << 4 << QSize(250, 60) << 3;
    QTest::newRow("hq3x exact") << 5 << QSize(300, 150) << 3;
    QTest::newRow("hq4x then bilinear") << 5 << QSize(100, 175) << 4;
    // The ratios are 0.5 and 3.5. The larger one decides, so the image grows to 400 x 200 before
    // its width is cut to 50.
    QTest::newRow("hq4x shrink width") << 4 << QSize(50, 175) << 4;
}

void TestImageScale::hqxStages()
{
    QFETCH(int, filter);
    QFETCH(QSize, size);
    QFETCH(int, n);
    const QImage src = blotchy(100, 50, 11, QImage::Format_ARGB32);
    QRGBA pal[256];
    greyPalette(pal);
    const QImage enlarged = hqEnlarged(src, n);
    // An exact fit skips the second step. Otherwise filter - 4 turns 4 into nearest and 5 into
    // bilinear for the rest of the way.
    const QImage expected = enlarged.size() == size
        ? enlarged
        : resizeImage(enlarged, size, pal, QImageResizeFilter(filter - 4));
    const QImage out = resizeImage(src, size, pal, QImageResizeFilter(filter));
    QCOMPARE(out.size(), size);
    QCOMPARE(out.format(), QImage::Format_ARGB32);
    QVERIFY(samePixels(out, expected));

    // An RGB32 source keeps its format.
    const QImage rgb = resizeImage(
        src.convertToFormat(QImage::Format_RGB32), size, pal, QImageResizeFilter(filter));
    QCOMPARE(rgb.format(), QImage::Format_RGB32);
    QCOMPARE(rgb.size(), size);
}

void TestImageScale::hqxIndexedMapsOntoPalette()
{
    // Indexed pixels take the palette argument's colours (not the image's
    // table) and the enlarged colours are mapped back onto that palette.
    QRGBA pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i), uchar(255 - i), uchar(i / 2), 255);
    pal[0] = QRGBA(0, 0, 0, 0);
    pal[2] = QRGBA(250, 20, 20, 255);
    QImage idx = blotchy(12, 9, 5);
    // With this table all four indexes would be the same green, so using it instead of the palette
    // argument would flatten the picture.
    idx.setColorTable(QList<QRgb>(4, 0xFF00FF00u));
    QList<QRgb> table;
    for (int i = 0; i < 4; ++i)
        table << pal[i].toQRgb();
    // The copy gets the palette's first four colours as its table, which covers the indexes
    // blotchy() makes. Changing it leaves idx as it was.
    QImage asArgb = idx;
    asArgb.setColorTable(table);
    asArgb = asArgb.convertToFormat(QImage::Format_ARGB32);

    // 24 x 18 is exactly twice 12 x 9, so the result can be compared with the plain hq2x output
    // without a second step.
    const QImage out = resizeImageHQxX(idx, QSize(24, 18), pal, QImageResizeNearest);
    QCOMPARE(out.format(), QImage::Format_Indexed8);
    QVERIFY(out.colorTable().isEmpty());
    const QImage colours = hqEnlarged(asArgb, 2);
    // Mapping the expected colours through the palette wrapper gives the index to compare for each
    // pixel, including those for blended colours that the palette does not hold.
    QRGBPalette wrapper(&pal);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x)
            QCOMPARE(out.constScanLine(y)[x], wrapper.index(QRGBA(uint(colours.pixel(x, y)))));
}

void TestImageScale::invalidArguments_data()
{
    QTest::addColumn<QImage>("src");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("size");
    const QImage img = blotchy(4, 4, 1);
    // Each of the six filters has to refuse the same four inputs: zero width, zero height, a null
    // source and an unsupported format.
    for (int f = 0; f < 6; ++f) {
        QTest::addRow("width 0, filter %d", f) << img << f << QSize(0, 4);
        QTest::addRow("height 0, filter %d", f) << img << f << QSize(4, 0);
        QTest::addRow("null source, filter %d", f) << QImage() << f << QSize(4, 4);
        QTest::addRow("rgb888 source, filter %d", f)
            << QImage(4, 4, QImage::Format_RGB888) << f << QSize(8, 8);
    }
    // 6 and -1 lie just outside the valid range on either side.
    QTest::newRow("filter 6") << img << 6 << QSize(8, 8);
    QTest::newRow("filter -1") << img << -1 << QSize(8, 8);
}

void TestImageScale::invalidArguments()
{
    QFETCH(QImage, src);
    QFETCH(int, filter);
    QFETCH(QSize, size);
    // The recorder has to exist before the call so that it can count the prompts the call raises.
    PromptRecorder prompts;
    QRGBA pal[256];
    QVERIFY(resizeImage(src, size, pal, QImageResizeFilter(filter)).isNull());
    QCOMPARE(prompts.count(), 0);
}

void TestImageScale::oversizeRefusedWithMessage_data()
{
    QTest::addColumn<QImage>("src");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("size");
    const QImage small = blotchy(8, 8, 3);
    QTest::newRow("nearest, too many pixels") << small << 0 << QSize(10000, 10000);
    // This is only 80000 pixels, so it is the length of one side that gets it refused, not the
    // area.
    QTest::newRow("bilinear, side too long") << small << 1 << QSize(40000, 2);
    QTest::newRow("epx, result too large") << small << 2 << QSize(9000, 9000);
    QTest::newRow("hqx, result too large") << small << 4 << QSize(9000, 9000);
    // The result would have just 60000 pixels, but the width ratio of 4 calls for a 12000 x 12000
    // intermediate, which is 144 million.
    QTest::newRow("hqx, intermediate too large") << blotchy(3000, 3000, 5) << 5 << QSize(12000, 5);
    // The requested size is fine, the 4x intermediate is not.
    QTest::newRow("epx, intermediate too large") << blotchy(3000, 3000, 4) << 2 << QSize(12000, 5);
}

void TestImageScale::oversizeRefusedWithMessage()
{
    QFETCH(QImage, src);
    QFETCH(int, filter);
    QFETCH(QSize, size);
    PromptRecorder prompts;
    QRGBA pal[256];
    greyPalette(pal);
    QVERIFY(resizeImage(src, size, pal, QImageResizeFilter(filter)).isNull());
    // QCOMPARE leaves the function on a mismatch, so last() is reached only when exactly one
    // prompt was recorded.
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Warning);
    QCOMPARE(prompts.last().title, QString("Image scaling"));
}

QTEST_GUILESS_MAIN(TestImageScale)
#include "tst_imagescale.moc"
