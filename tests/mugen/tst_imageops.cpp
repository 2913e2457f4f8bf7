/*
 * Checks cropping, rotating, palette mapping, sprite sheet splitting and power-of-two padding on
 * small images whose results can be worked out by hand. The _data slots fill tables, and Qt Test
 * runs the slot of the same name once for each row. Indexed pictures are mostly written as strings
 * of digits, one digit per pixel, and turned back into strings for comparison. The tests share no
 * state, so their order does not matter.
 */
#include "imagerows.h"
#include "mugen/image_ops.h"

#include <QTest>

#include <cmath>

namespace {

QImage indexed(int w, int h, uchar fill = 0)
{
    // A new QImage has undefined pixels, so the fill is needed even for index 0. No colour table
    // is set; tests that need colours add their own.
    QImage img(w, h, QImage::Format_Indexed8);
    img.fill(fill);
    return img;
}

} // namespace

class TestImageOps : public QObject
{
    Q_OBJECT
private slots:
    void cropRect_data();
    void cropRect();
    void cropRejectsWhatItCannotCut_data();
    void cropRejectsWhatItCannotCut();
    void rotateQuarterTurnMovesPixels();
    void rotateFillsUncoveredPixels();
    void rotateKeepsSizeAtZero();
    void rotatedSizeAhead_data();
    void rotatedSizeAhead();
    void compRounding_data();
    void compRounding();
    void adaptOpaqueBlackAvoidsTransparentEntry();
    void adaptMapsToNearestEntries();
    void spriteSheet_data();
    void spriteSheet();
    void spriteSheetOnlyIndexed();
    void nextPowerOfTwo_data();
    void nextPowerOfTwo();
    void potPadding();
};

void TestImageOps::cropRect_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRect>("rect");

    // The block's values run from 1 to 7 and so never equal the background 0: at (10, 20) the
    // value is 1 + 30 % 7 = 3.
    QImage content = indexed(100, 100);
    for (int y = 20; y < 40; ++y)
        for (int x = 10; x < 30; ++x)
            content.scanLine(y)[x] = uchar(1 + (x + y) % 7);
    QTest::newRow("indexed block") << content << QRect(10, 20, 20, 20);

    QImage dot = indexed(8, 8);
    dot.scanLine(5)[3] = 9;
    QTest::newRow("indexed dot") << dot << QRect(3, 5, 1, 1);

    // 32-bit: the background is whatever (0, 0) holds, all 32 bits of it.
    QImage argb(50, 40, QImage::Format_ARGB32);
    argb.fill(0x80FF00FFu);
    // This pixel differs from the background only by one step of alpha, yet it has to set the left
    // and bottom edges. The pixel at (44, 2) sets the other two.
    argb.setPixel(7, 30, 0x81FF00FFu);
    argb.setPixel(44, 2, 0xFF000000u);
    QTest::newRow("argb by pixel (0,0)") << argb << QRect(QPoint(7, 2), QPoint(44, 30));

    // Premultiplying turns the background into 0x80800080 and the pixel at (7, 30) into
    // 0x81810081, so the two stay distinct and the rectangle is unchanged.
    QImage premul = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("premultiplied") << premul << QRect(QPoint(7, 2), QPoint(44, 30));

    // Without content the bounds come back inverted, with left 100000 and right 0. Such a QRect is
    // not valid, so cropRect() does not go on to cut with it.
    QTest::newRow("background only")
        << indexed(5, 5) << QRect(QPoint(100000, 100000), QPoint(0, 0));
    QTest::newRow("null image") << QImage() << QRect();
    QTest::newRow("rgb888 unsupported") << QImage(4, 4, QImage::Format_RGB888) << QRect();
}

void TestImageOps::cropRect()
{
    QFETCH(QImage, image);
    QFETCH(QRect, rect);
    QCOMPARE(cropImageRect(image), rect);

    // No row expects a rectangle starting at (-7, -7), so the offset can match only if cropImage
    // writes it.
    QPoint offset(-7, -7);
    QImage img = image;
    if (rect.isValid()) {
        QVERIFY(cropImage(img, offset));
        QCOMPARE(offset, rect.topLeft());
        QCOMPARE(img.size(), rect.size());
        QVERIFY(samePixels(img, image.copy(rect)));
    }
}

void TestImageOps::cropRejectsWhatItCannotCut_data()
{
    QTest::addColumn<QImage>("image");

    QImage corners = indexed(6, 4);
    // Whether index 0 or the index at (0, 0) counts as background, the content spans the full 6 x
    // 4 and there is nothing to cut off.
    corners.scanLine(0)[0] = 1;
    corners.scanLine(3)[5] = 1;
    QTest::newRow("content touches every border") << corners;
    QTest::newRow("background only") << indexed(6, 4);
    QTest::newRow("null") << QImage();
    QImage rgb(3, 3, QImage::Format_RGB32);
    rgb.fill(0xFF102030u);
    QTest::newRow("plain rgb32") << rgb;
}

void TestImageOps::cropRejectsWhatItCannotCut()
{
    QFETCH(QImage, image);
    QImage img = image;
    // A refused crop must leave the caller's offset alone as well as the image, so it starts at a
    // value that can be recognised.
    QPoint offset(4, 5);
    QVERIFY(!cropImage(img, offset));
    QCOMPARE(offset, QPoint(4, 5));
    // The image is left as it was.
    QCOMPARE(img.isNull(), image.isNull());
    QVERIFY(image.isNull() || samePixels(img, image));
}

void TestImageOps::rotateQuarterTurnMovesPixels()
{
    // A quarter turn clockwise on screen: the top row becomes the right
    // column. cos(pi/2) is not exactly 0 in single precision and coordinates
    // truncate, so the first source column lands half off the result; the
    // lower rows show the turn.
    const QImage src = fromRows({ "1234", "5678" });
    const QImage r = rotateImage(src, float(M_PI / 2), 0);
    QCOMPARE(r.format(), QImage::Format_Indexed8);
    QVERIFY(r.colorTable().isEmpty());
    QCOMPARE(r.size(), QSize(2, 4));
    // The full turn would read 51, 62, 73, 84 from top to bottom; mid(2) keeps the last two rows,
    // which truncation does not disturb.
    QCOMPARE(toRows(r).mid(2), QStringList({ "73", "84" }));

    QImage argb(4, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            argb.setPixel(x, y, 0xFF000000u | uint(y * 4 + x + 1));
    const QImage ra = rotateImage(argb, float(M_PI / 2), 0x12345678u);
    QCOMPARE(ra.size(), QSize(2, 4));
    QCOMPARE(ra.format(), QImage::Format_ARGB32);
    QCOMPARE(ra.pixel(1, 2), 0xFF000003u);
    QCOMPARE(ra.pixel(0, 3), 0xFF000008u);
}

void TestImageOps::rotateFillsUncoveredPixels()
{
    QImage rgb(20, 20, QImage::Format_RGB32);
    rgb.fill(0xFF00FF00u);
    // An eighth of a turn widens the 20 x 20 square to about 20 * 1.41 = 28 pixels a side. The
    // corners of the result lie outside the turned square and take the fill colour, while the
    // middle stays green.
    const QImage r = rotateImage(rgb, float(M_PI / 4), 0xFFABCDEFu);
    QVERIFY(r.width() > 20 && r.height() > 20);
    QCOMPARE(r.pixel(0, 0), 0xFFABCDEFu);
    QCOMPARE(r.pixel(r.width() - 1, r.height() - 1), 0xFFABCDEFu);
    QCOMPARE(r.pixel(r.width() / 2, r.height() / 2), 0xFF00FF00u);

    // For an indexed image only the low byte of the fill value is used, so 0x1234 fills with index
    // 0x34.
    const QImage ri = rotateImage(indexed(20, 20, 3), float(M_PI / 4), 0x1234u);
    QCOMPARE(ri.constScanLine(0)[0], uchar(0x34));
    QCOMPARE(ri.constScanLine(ri.height() / 2)[ri.width() / 2], uchar(3));

    QVERIFY(rotateImage(QImage(4, 4, QImage::Format_RGB888), 1.0f, 0).isNull());
}

void TestImageOps::rotateKeepsSizeAtZero()
{
    const QImage src = fromRows({ "123", "456" });
    QCOMPARE(toRows(rotateImage(src, 0.0f, 0)), toRows(src));
}

void TestImageOps::rotatedSizeAhead_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("angle");
    for (const QSize size : { QSize(1, 1), QSize(10, 20), QSize(7, 3) }) {
        for (const float angle : { 0.0f, 0.3f, float(M_PI / 4), float(M_PI / 2), 2.5f, -1.0f }) {
            // Three sizes by six angles give 18 rows, with names such as "10x20 by 0.3" that tell
            // which pair failed.
            QTest::addRow("%dx%d by %g", size.width(), size.height(), double(angle))
                << size << angle;
        }
    }
}

// The size a caller checks before rotating is the size the rotation builds,
// an empty one included (a 1 x 1 image turned by an eighth).
void TestImageOps::rotatedSizeAhead()
{
    QFETCH(QSize, size);
    QFETCH(float, angle);
    const QImage turned = rotateImage(indexed(size.width(), size.height(), 1), angle, 0);
    const QSize ahead = rotatedImageSize(size, angle);
    // A null image reports 0 x 0, while an empty size may still have one side above zero, so
    // emptiness is compared first and the sizes only when there is an image.
    QCOMPARE(turned.isNull(), ahead.isEmpty());
    if (!turned.isNull())
        QCOMPARE(turned.size(), ahead);
}

void TestImageOps::compRounding_data()
{
    QTest::addColumn<QPoint>("p");
    QTest::addColumn<float>("angle");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("zero") << QPoint(3, -4) << 0.0f << 3 << -4;
    // With y pointing down, a positive angle turns clockwise on screen: (10, 0) goes to (0, 10).
    QTest::newRow("quarter") << QPoint(10, 0) << float(M_PI / 2) << 0 << 10;
    QTest::newRow("half") << QPoint(10, 3) << float(M_PI) << -10 << -3;
    // 1 * cos(60deg) = 0.5 rounds up, -0.5 rounds toward +inf too.
    QTest::newRow("halves") << QPoint(1, -1) << float(M_PI / 3) << 1 << 0;
}

void TestImageOps::compRounding()
{
    QFETCH(QPoint, p);
    QFETCH(float, angle);
    QFETCH(int, x);
    QFETCH(int, y);
    QCOMPARE(xComp(p, angle), x);
    QCOMPARE(yComp(p, angle), y);
}

void TestImageOps::adaptOpaqueBlackAvoidsTransparentEntry()
{
    QRGBA pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i), 200, 100, 255);
    // Entries 0 and 5 are both black and differ only in alpha, and the rest have green 200. An
    // opaque picture has to take 5, although the transparent entry has the same colour and comes
    // first.
    pal[0] = QRGBA(0, 0, 0, 0);
    pal[5] = QRGBA(0, 0, 0, 255);
    QImage rgb(3, 2, QImage::Format_RGB32);
    rgb.fill(0xFF000000u);
    const QImage out = adaptToPalette(rgb, pal);
    QCOMPARE(out.format(), QImage::Format_Indexed8);
    QCOMPARE(out.colorCount(), 256);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(out.constScanLine(y)[x], uchar(5));

    // An indexed picture whose table is opaque counts as opaque as well.
    QImage idx = indexed(2, 1);
    // Both pixels are index 0, which this table makes opaque black. The result is 5, so the index
    // is looked up as a colour and not copied.
    idx.setColorTable({ 0xFF000000u });
    QCOMPARE(adaptToPalette(idx, pal).constScanLine(0)[1], uchar(5));
}

void TestImageOps::adaptMapsToNearestEntries()
{
    QRGBA pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(0, 0, 0, 255);
    pal[0] = QRGBA(255, 0, 255, 0);
    // Each pixel below is within 15 per channel of one of these three entries and far from the
    // rest: (255, 5, 5) belongs to entry 10.
    pal[10] = QRGBA(250, 0, 0);
    pal[20] = QRGBA(0, 240, 0);
    pal[30] = QRGBA(10, 10, 250);
    QImage img(3, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 5, 5));
    img.setPixel(1, 0, qRgb(0, 255, 10));
    img.setPixel(2, 0, qRgb(0, 0, 255));
    const QImage out = adaptToPalette(img, pal);
    QCOMPARE(out.constScanLine(0)[0], uchar(10));
    QCOMPARE(out.constScanLine(0)[1], uchar(20));
    QCOMPARE(out.constScanLine(0)[2], uchar(30));
    // The three-argument QRGBA is opaque, and the result carries the palette as its colour table.
    QCOMPARE(out.color(10), qRgba(250, 0, 0, 255));
}

void TestImageOps::spriteSheet_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<QRect>>("rects");

    // The single 3 at (5, 4) yields no rectangle, because a blob of one pixel is dropped.
    QTest::newRow("two blobs and a lone pixel")
        << QStringList({ "000000000000", "011000000000", "011100000220", "000000000220",
               "000003000000", "000000000000" })
        << QList<QRect>({ QRect(QPoint(1, 1), QPoint(3, 2)), QRect(QPoint(9, 2), QPoint(10, 3)) });

    // (2, 2) and (3, 3) touch only diagonally, so the fill has to follow all eight neighbours.
    QTest::newRow("corner-touching blobs are one")
        << QStringList({ "00000000", "01100000", "01100000", "00011000", "00011000", "00000000" })
        << QList<QRect>({ QRect(QPoint(1, 1), QPoint(4, 4)) });

    // The fill has to climb back up the second column and round the bend.
    QTest::newRow("u-shape and spiral")
        << QStringList({ "0000000000000", "0100010011111", "0100010010001", "0100010010101",
               "0111110010111", "0000000010000", "0000000011111" })
        << QList<QRect>({ QRect(QPoint(1, 1), QPoint(5, 4)), QRect(QPoint(8, 1), QPoint(12, 6)) });

    // The background is the index at (0, 0), whatever it is.
    QTest::newRow("background 7") << QStringList({ "7777", "7017", "7777", "7787" })
                                  << QList<QRect>({ QRect(QPoint(1, 1), QPoint(2, 1)) });

    // Bounds start with right = bottom = 1, so a pixel in row 0 is kept.
    QTest::newRow("pixel in the first row") << QStringList({ "0003", "0000", "0000" })
                                            << QList<QRect>({ QRect(QPoint(3, 0), QPoint(3, 1)) });
    // On a sheet one pixel high or wide those starting bounds would reach
    // past its edge.
    QTest::newRow("one-row sheet") << QStringList({ "0030" })
                                   << QList<QRect>({ QRect(QPoint(2, 0), QPoint(2, 0)) });
    // A right bound starting at 1 would name a second column here, where column 0 is the only one.
    QTest::newRow("one-column sheet") << QStringList({ "0", "3", "3", "0" })
                                      << QList<QRect>({ QRect(QPoint(0, 1), QPoint(0, 2)) });
    QTest::newRow("empty sheet") << QStringList({ "000", "000" }) << QList<QRect>();
}

void TestImageOps::spriteSheet()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<QRect>, rects);
    const QImage sheet = fromRows(rows);
    // Comparing the lists checks the order of the rectangles as well as their bounds.
    QCOMPARE(extractSpriteSheet(sheet), rects);
    QCOMPARE(toRows(sheet), rows); // works on its own copy
}

void TestImageOps::spriteSheetOnlyIndexed()
{
    QImage argb(4, 4, QImage::Format_ARGB32);
    argb.fill(0);
    // The two pixels touch diagonally and would form one blob on an indexed sheet, so the empty
    // list comes from the format alone.
    argb.setPixel(1, 1, 0xFFFFFFFFu);
    argb.setPixel(2, 2, 0xFFFFFFFFu);
    QVERIFY(extractSpriteSheet(argb).isEmpty());
}

void TestImageOps::nextPowerOfTwo_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("pot");
    // The result is the smallest power of two that is not below v, with 0 staying 0. 1 << 30 is
    // the largest power an int can hold, so one doubling too many would overflow.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("5") << 5 << 8;
    QTest::newRow("64") << 64 << 64;
    QTest::newRow("65") << 65 << 128;
    QTest::newRow("1<<30") << (1 << 30) << (1 << 30);
}

void TestImageOps::nextPowerOfTwo()
{
    QFETCH(int, v);
    QFETCH(int, pot);
    QCOMPARE(nextPOT(v), pot);
}

void TestImageOps::potPadding()
{
    QImage img = indexed(5, 3, 2);
    // Index 2 is the only entry with a colour. The padding goes to the right and bottom, from 5 x
    // 3 to 8 x 4, and must be 0, that is fully transparent.
    img.setColorTable({ 0, 0, 0xFF112233u });
    const QImage pot = padImageToPOT(img);
    QCOMPARE(pot.size(), QSize(8, 4));
    QCOMPARE(pot.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(pot.pixel(x, y), (x < 5 && y < 3) ? 0xFF112233u : 0u);
    // Sides that are already powers of two are left as they are.
    QCOMPARE(padImageToPOT(QImage(4, 2, QImage::Format_RGB32)).size(), QSize(4, 2));
    QVERIFY(padImageToPOT(QImage()).isNull());
}

// QImage needs no GUI application, so a core application is enough.
QTEST_GUILESS_MAIN(TestImageOps)
#include "tst_imageops.moc"
