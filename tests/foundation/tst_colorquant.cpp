#include "foundation/colorquant.h"

#include <QTest>

namespace {

struct Px {
    QRgb colour;
    int count;
};

// A one-row RGB32 image holding the given colours, each repeated `count`
// times, in the given order.
QImage rowImage(const QList<Px>& pixels)
{
    int width = 0;
    for (const Px& p : pixels)
        width += p.count;
    QImage image(width, 1, QImage::Format_RGB32);
    int x = 0;
    for (const Px& p : pixels)
        for (int k = 0; k < p.count; ++k)
            image.setPixel(x++, 0, p.colour);
    return image;
}

QList<QRGBA> tableOf(QColorQuantizer& q)
{
    QRGBA table[256];
    q.getColorTable(table);
    return QList<QRGBA>(table, table + 256);
}

} // namespace

Q_DECLARE_METATYPE(QList<Px>)

class TestColorQuant : public QObject
{
    Q_OBJECT
private slots:
    void colourTable_data();
    void colourTable();
    void leafCountStaysWithinLimit();
    void nothingAddedLeavesTableZero();
    void formatsAreConvertedFirst();
};

void TestColorQuant::colourTable_data()
{
    QTest::addColumn<int>("maxColors");
    QTest::addColumn<int>("colorBits");
    QTest::addColumn<QList<Px>>("pixels");
    QTest::addColumn<QList<QRGBA>>("expected");

    // Entries follow the octree paths (red's top bit weighs most), not the
    // order of the pixels, and entry 0 is an ordinary opaque colour.
    QTest::newRow("three colours in path order")
        << 256 << 8
        << QList<Px> { { qRgb(200, 10, 10), 1 }, { qRgb(10, 200, 10), 2 },
               { qRgb(10, 10, 200), 1 } }
        << QList<QRGBA> { { 10, 10, 200 }, { 10, 200, 10 }, { 200, 10, 10 } };
    // Everything merged into one colour: the pixel-weighted average, integer
    // division.
    QTest::newRow("weighted average")
        << 1 << 8 << QList<Px> { { qRgb(10, 20, 30), 3 }, { qRgb(50, 60, 70), 1 } }
        << QList<QRGBA> { { 20, 30, 40 } };
    // The node reduced first is the one created last on the deepest level:
    // the pair added last is merged, the older pair survives.
    QTest::newRow("newest node merged first")
        << 3 << 8
        << QList<Px> { { qRgb(0, 0, 0), 1 }, { qRgb(0, 0, 1), 1 }, { qRgb(255, 255, 254), 1 },
               { qRgb(255, 255, 255), 1 } }
        << QList<QRGBA> { { 0, 0, 0 }, { 0, 0, 1 }, { 255, 255, 254 } };
    // Three bits: colours that agree in the top three bits of each channel
    // are one leaf.
    QTest::newRow("three bits group colours")
        << 256 << 3
        << QList<Px> { { qRgb(0, 0, 0), 1 }, { qRgb(31, 31, 31), 1 }, { qRgb(32, 0, 0), 2 } }
        << QList<QRGBA> { { 15, 15, 15 }, { 32, 0, 0 } };
}

void TestColorQuant::colourTable()
{
    QFETCH(int, maxColors);
    QFETCH(int, colorBits);
    QFETCH(QList<Px>, pixels);
    QFETCH(QList<QRGBA>, expected);

    QColorQuantizer q(maxColors, colorBits);
    QVERIFY(q.processImage(rowImage(pixels)));
    const QList<QRGBA> table = tableOf(q);
    QCOMPARE(table.mid(0, expected.size()), expected);
    // Entries after the last colour are transparent black, not opaque.
    for (int i = int(expected.size()); i < 256; ++i)
        QCOMPARE(table[i], QRGBA(0, 0, 0, 0));
}

void TestColorQuant::leafCountStaysWithinLimit()
{
    // 300 distinct colours spread over the cube.
    QImage image(300, 1, QImage::Format_RGB32);
    for (int x = 0; x < 300; ++x)
        image.setPixel(x, 0, qRgb((x * 37) & 255, (x * 91) & 255, (x * 13 + x / 7) & 255));
    QColorQuantizer q(256, 8);
    q.processImage(image);
    QVERIFY(q.colorCount() <= 256);
    QVERIFY(q.colorCount() > 200);
    const QList<QRGBA> table = tableOf(q);
    for (int i = 0; i < q.colorCount(); ++i)
        QCOMPARE(table[i].a, uchar(255));
    for (int i = q.colorCount(); i < 256; ++i)
        QCOMPARE(table[i], QRGBA(0, 0, 0, 0));
}

void TestColorQuant::nothingAddedLeavesTableZero()
{
    QColorQuantizer q(256, 8);
    QVERIFY(q.processImage(QImage()));
    QRGBA table[256];
    std::fill(std::begin(table), std::end(table), QRGBA(9, 9, 9, 9));
    q.getColorTable(table);
    for (const QRGBA& c : table)
        QCOMPARE(c, QRGBA(0, 0, 0, 0));
}

void TestColorQuant::formatsAreConvertedFirst()
{
    // Alpha is dropped and indexed pixels read through their table.
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(100, 50, 25, 0));
    argb.setPixel(1, 0, qRgba(100, 50, 25, 255));
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgb(1, 2, 3), qRgb(100, 50, 25) });
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 1);
    for (const QImage& image : { argb, indexed }) {
        QColorQuantizer q(256, 8);
        q.processImage(image);
        QCOMPARE(q.colorCount(), 1);
        QCOMPARE(tableOf(q).first(), QRGBA(100, 50, 25));
    }
}

QTEST_GUILESS_MAIN(TestColorQuant)
#include "tst_colorquant.moc"
