/*
 * Tests the pixel painters, the selection and the two-colour palette, on indexed and on 32-bit
 * images. A painter is built on a palette and a selection, then given an image and a colour before
 * it draws; the selection has to be sized to the image first, since it sets the bounds. Results
 * are mostly judged by listing the pixels that differ between a saved image and the drawn one, row
 * by row, so expected lists must be in that order. Flood fills on random images are also compared
 * with a simple independent search.
 */
#include "imgedit/imgdraw.h"
#include "imgfixture.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <random>

using PointList = QList<QPoint>;

namespace {

// Records the pen positions a line visits, off the image included.
class RecordingPainter : public QIndexPainter
{
public:
    using QIndexPainter::QIndexPainter;
    // line calls the virtual point for each position, so overriding it captures them in drawing
    // order. Nothing is painted, which means no image has to be set.
    PointList points;
    void point(const QPoint& p) override { points << p; }
};

// Fills through the painter's pixel and setPixel, as painters of other kinds
// than the two built in do.
class GenericFillPainter : public QIndexPainter
{
public:
    using QIndexPainter::QIndexPainter;
    // Names the base class explicitly, which bypasses the fill of QIndexPainter and runs the
    // general one.
    void floodFill(const QPoint& p) override { QImagePainter::floodFill(p); }
};

// Every pixel whose value differs between the images.
PointList changed(const QImage& before, const QImage& after)
{
    // Raw values are compared, so a pixel painted with the value it already had does not appear.
    // Both images must have the same size.
    PointList out;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (rawPixel(before, x, y) != rawPixel(after, x, y))
                out << QPoint(x, y);
    return out;
}

PointList square(int x0, int y0, int side)
{
    // Listed row by row to match the order that changed produces. A side of 0 or less gives an
    // empty list.
    PointList out;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x)
            out << QPoint(x, y);
    return out;
}

// What a 4-connected fill of one raw value from p must reach: the reference
// the column-scan fill is checked against.
PointList reachable(const QImage& image, const QImageSelection& sel, QPoint p)
{
    // The selection must have the image's size: clipQuery is the only bounds check here before
    // pixels are read and the seen list is indexed.
    PointList out;
    if (!sel.clipQuery(p.x(), p.y()))
        return out;
    const uint target = rawPixel(image, p.x(), p.y());
    QList<bool> seen(image.width() * image.height(), false);
    PointList todo { p };
    // Positions are marked when they are queued, not when they are taken, so none enters the list
    // twice.
    seen[p.y() * image.width() + p.x()] = true;
    while (!todo.isEmpty()) {
        const QPoint q = todo.takeLast();
        out << q;
        for (QPoint d : { QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1) }) {
            const QPoint n = q + d;
            // The clip test has to come first, because it stops the evaluation before an outside
            // position is used as an index into seen or as a pixel.
            if (!sel.clipQuery(n.x(), n.y()) || seen[n.y() * image.width() + n.x()]
                || rawPixel(image, n.x(), n.y()) != target)
                continue;
            seen[n.y() * image.width() + n.x()] = true;
            todo << n;
        }
    }
    // Taking from the end visits the region in no useful order, so the result is sorted by row and
    // then column, as changed lists it.
    std::sort(out.begin(), out.end(),
        [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    return out;
}

} // namespace

class TestImgDraw : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void lineVisits_data();
    void lineVisits();
    void lineDrawsOnImage();
    void penSquare_data();
    void penSquare();
    void fill_data();
    void fill();
    void fillMatchesReference_data();
    void fillMatchesReference();
    void fillOutsideReadsNothing_data();
    void fillOutsideReadsNothing();
    void emptySelectionDrawsNothing();
    void clipQueryBounds();
    void remapStroke_data();
    void remapStroke();
    void rgbaLooksUpOpaqueColour();
    void readsOffTheImage();
    void selectionMask();
    void selectionFilter_data();
    void selectionFilter();
    void monoPalette();

private:
    TestPalette m_pal;
    // Painters in the tests keep a pointer to this selection, and init replaces its content before
    // each run.
    QImageSelection m_sel;
};

void TestImgDraw::init()
{
    // Any warning (such as the toolkit's out-of-range pixel read) is a fault.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    m_sel = QImageSelection();
}

void TestImgDraw::lineVisits_data()
{
    QTest::addColumn<QPoint>("a");
    QTest::addColumn<QPoint>("b");
    QTest::addColumn<PointList>("visits");

    // The y values are 0, 0.5, 1, 1.5 and 2, visited as 0, 1, 1, 2, 2: a position halfway between
    // two pixels goes to the one nearer the end of the line.
    QTest::newRow("x major") << QPoint(0, 0) << QPoint(4, 2)
                             << PointList { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 } };
    // One row over three columns gives y values 0, 1/3, 2/3 and 1, which round to 0, 0, 1, 1.
    QTest::newRow("x major, leftwards")
        << QPoint(3, 0) << QPoint(0, 1) << PointList { { 3, 0 }, { 2, 0 }, { 1, 1 }, { 0, 1 } };
    QTest::newRow("single point") << QPoint(0, 0) << QPoint(0, 0) << PointList { { 0, 0 } };
    QTest::newRow("tie is x major")
        << QPoint(0, 0) << QPoint(2, 2) << PointList { { 0, 0 }, { 1, 1 }, { 2, 2 } };
    // Positions outside the image are still visited; clipping is left to point.
    QTest::newRow("off the image")
        << QPoint(0, 0) << QPoint(-3, 1) << PointList { { 0, 0 }, { -1, 0 }, { -2, 1 }, { -3, 1 } };
    QTest::newRow("y major") << QPoint(0, 0) << QPoint(1, 3)
                             << PointList { { 0, 0 }, { 0, 1 }, { 1, 2 }, { 1, 3 } };
    // Going up, x passes 2, 1.5, 1, 0.5 and 0, visited as 2, 1, 1, 0, 0. Halves again go towards
    // the end, here downwards in value.
    QTest::newRow("y major, upwards") << QPoint(
        2, 4) << QPoint(0, 0) << PointList { { 2, 4 }, { 1, 3 }, { 1, 2 }, { 0, 1 }, { 0, 0 } };
    QTest::newRow("vertical") << QPoint(5, 2) << QPoint(5, -1)
                              << PointList { { 5, 2 }, { 5, 1 }, { 5, 0 }, { 5, -1 } };
}

void TestImgDraw::lineVisits()
{
    QFETCH(QPoint, a);
    QFETCH(QPoint, b);
    QFETCH(PointList, visits);
    RecordingPainter painter(&m_pal, &m_sel);
    painter.line(a, b);
    QCOMPARE(painter.points, visits);
    const QPoint d = b - a;
    // One position per step along the longer axis plus the start, with no gap or repeat: from (5,
    // 2) to (5, -1) that is 3 + 1 = 4.
    QCOMPARE(painter.points.size(), qMax(qAbs(d.x()), qAbs(d.y())) + 1);
}

void TestImgDraw::lineDrawsOnImage()
{
    m_sel.setSize(QSize(6, 4));
    QImage image = indexedImage(6, 4);
    // The copy shares its pixels with the image until the painter writes, when QImage separates
    // the two.
    const QImage before = image;
    QIndexPainter painter(&m_pal, &m_sel);
    painter.setImage(&image);
    painter.setColor(9);
    // No width has been set, so the single pixels expected below also fix the default pen width at
    // 1.
    painter.line(QPoint(0, 0), QPoint(4, 2));
    QCOMPARE(
        changed(before, image), (PointList { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 } }));
    QCOMPARE(image.pixelIndex(2, 1), 9);
}

void TestImgDraw::penSquare_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("width");
    QTest::addColumn<PointList>("drawn");

    // The given position is the top-left corner of the pen square, not its centre: width 3 at (5,
    // 5) covers 5 to 7 both ways.
    QTest::newRow("width 3 from its top-left") << QPoint(5, 5) << 3 << square(5, 5, 3);
    QTest::newRow("width 1") << QPoint(5, 5) << 1 << PointList { { 5, 5 } };
    // A width of 0 or less is accepted and draws nothing.
    QTest::newRow("width 0") << QPoint(5, 5) << 0 << PointList();
    QTest::newRow("negative width") << QPoint(5, 5) << -2 << PointList();
    QTest::newRow("clipped at the far corner") << QPoint(9, 9) << 3 << PointList { { 9, 9 } };
    // The pen covers -1 to 0 both ways, and only (0, 0) of that lies on the image.
    QTest::newRow("clipped at the near corner") << QPoint(-1, -1) << 2 << PointList { { 0, 0 } };
}

void TestImgDraw::penSquare()
{
    QFETCH(QPoint, at);
    QFETCH(int, width);
    QFETCH(PointList, drawn);
    m_sel.setSize(QSize(10, 10));
    // The same positions must change on both kinds of image; only the stored value differs.
    for (const bool rgba : { false, true }) {
        QImage image = rgba ? argbImage(10, 10) : indexedImage(10, 10);
        const QImage before = image;
        QIndexPainter ip(&m_pal, &m_sel);
        QRGBAPainter rp(&m_pal, &m_sel);
        QImagePainter& painter = rgba ? static_cast<QImagePainter&>(rp) : ip;
        painter.setImage(&image);
        painter.setColor(4);
        painter.setWidth(width);
        painter.point(at);
        QCOMPARE(changed(before, image), drawn);
        // An indexed pixel holds the colour number 4 itself, an RGBA pixel the palette's colour
        // for it. With nothing drawn there is no first pixel to look at.
        if (!drawn.isEmpty())
            QCOMPARE(uint(painter.pixel(drawn[0].x(), drawn[0].y())), rgba ? m_pal.color(4) : 4u);
    }
}

void TestImgDraw::fill_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<PointList>("filled");

    // Same RGB, another alpha: a different value, so the fill stops there.
    QImage alphas = argbImage(4, 3, 0xFF0E6282u);
    // The right half keeps the colour but has alpha 80 instead of FF, so only columns 0 and 1
    // match the start pixel.
    for (int y = 0; y < 3; ++y)
        for (int x = 2; x < 4; ++x)
            setRawPixel(alphas, x, y, 0x800E6282u);
    PointList left;
    for (int y = 0; y < 3; ++y)
        left << QPoint(0, y) << QPoint(1, y);
    std::sort(left.begin(), left.end(),
        [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    QTest::newRow("another alpha") << alphas << QRect() << QPoint(0, 0) << left;

    // Two blocks of 3 that touch only at a corner.
    QImage diagonal = indexedImage(4, 4, 5);
    // The squares meet at (1, 1) and (2, 2) only. A fill that also went diagonally would reach the
    // second one.
    for (QPoint p : square(0, 0, 2) + square(2, 2, 2))
        setRawPixel(diagonal, p.x(), p.y(), 3);
    QTest::newRow("no diagonal leak") << diagonal << QRect() << QPoint(0, 0) << square(0, 0, 2);

    // The whole image has one value, so only the selection can stop the fill: columns 1 to 3, rows
    // 1 and 2.
    QTest::newRow("rectangular selection")
        << indexedImage(6, 5, 2) << QRect(1, 1, 3, 2) << QPoint(2, 2)
        << PointList { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 1, 2 }, { 2, 2 }, { 3, 2 } };
    QTest::newRow("start outside the selection")
        << indexedImage(6, 5, 2) << QRect(1, 1, 3, 2) << QPoint(5, 4) << PointList();
    // The fill colour is 7 as well. The fill must end without a change instead of finding its own
    // output fillable again.
    QTest::newRow("already the colour")
        << indexedImage(4, 4, 7) << QRect() << QPoint(1, 1) << PointList();
}

void TestImgDraw::fill()
{
    QFETCH(QImage, image);
    QFETCH(QRect, selection);
    QFETCH(QPoint, start);
    QFETCH(PointList, filled);
    m_sel.setSize(image.size());
    // A null rectangle in the table means everything selected, which setSize has already done.
    // Passing it to fromRect would select nothing, as emptySelectionDrawsNothing shows.
    if (!selection.isNull())
        m_sel.fromRect(selection);
    const QImage before = image;
    QIndexPainter ip(&m_pal, &m_sel);
    QRGBAPainter rp(&m_pal, &m_sel);
    // The painter is chosen by depth: 32-bit pixels take colours, all others take indices.
    QImagePainter& painter
        = image.depth() == 32 ? static_cast<QImagePainter&>(rp) : static_cast<QImagePainter&>(ip);
    painter.setImage(&image);
    painter.setColor(7);
    // A fill ignores the pen width.
    painter.setWidth(3);
    painter.floodFill(start);
    QCOMPARE(changed(before, image), filled);
}

void TestImgDraw::fillMatchesReference_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("rgba");
    QTest::addColumn<bool>("generic");
    // Each seed gives three rows: the indexed fill, the RGBA fill and the general fill of the base
    // class, the last on an indexed image.
    for (int seed = 1; seed <= 6; ++seed) {
        QTest::addRow("indexed %d", seed) << seed << false << false;
        QTest::addRow("rgba %d", seed) << seed << true << false;
        QTest::addRow("through pixel and setPixel %d", seed) << seed << false << true;
    }
}

// Noise of two values (mostly one) makes winding regions with holes, the
// shapes where a column scan can miss or leak.
void TestImgDraw::fillMatchesReference()
{
    QFETCH(int, seed);
    QFETCH(bool, rgba);
    QFETCH(bool, generic);
    // The output of mt19937 is fixed by the C++ standard, so a seed gives the same picture
    // everywhere and a failing row can be repeated.
    std::mt19937 rng { uint(seed) };
    const int w = 37, h = 29;
    QImage image = rgba ? argbImage(w, h) : indexedImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool wall = rng() % 100 < 38;
            // Neither value of either kind is the fill colour 9 on the indexed images, so each
            // filled pixel shows up as changed.
            setRawPixel(image, x, y, rgba ? (wall ? 0xFF000000u : 0x40FFFFFFu) : (wall ? 1 : 2));
        }
    m_sel.setSize(image.size());
    // Even seeds add a selection over columns 3 to 32 and rows 2 to 25. The start at (18, 14) lies
    // inside it, so these runs also test the fill against a border that is not the image edge.
    if (seed % 2 == 0)
        m_sel.fromRect(QRect(3, 2, 30, 24));
    const QPoint start(w / 2, h / 2);
    // Has to be worked out before the fill, because the search reads the same image. If the start
    // falls on a wall, the walls connected to it are the region to fill.
    const PointList expected = reachable(image, m_sel, start);
    const QImage before = image;
    QIndexPainter ip(&m_pal, &m_sel);
    QRGBAPainter rp(&m_pal, &m_sel);
    GenericFillPainter gp(&m_pal, &m_sel);
    QImagePainter& painter = rgba ? static_cast<QImagePainter&>(rp)
        : generic                 ? static_cast<QImagePainter&>(gp)
                                  : ip;
    painter.setImage(&image);
    painter.setColor(9);
    painter.floodFill(start);
    QCOMPARE(changed(before, image), expected);
}

void TestImgDraw::fillOutsideReadsNothing_data()
{
    // The image is 5 x 4, so x = 5 and y = 4 are the first positions past its edges.
    QTest::addColumn<QPoint>("start");
    QTest::newRow("left") << QPoint(-1, 0);
    QTest::newRow("right") << QPoint(5, 0);
    QTest::newRow("below") << QPoint(0, 4);
    QTest::newRow("far") << QPoint(100000, -100000);
}

void TestImgDraw::fillOutsideReadsNothing()
{
    QFETCH(QPoint, start);
    m_sel.setSize(QSize(5, 4));
    // With queries off the selected area no longer matters, so the canvas bounds alone must stop
    // the fill. An out-of-range pixel read would print a warning, and init makes that a failure.
    m_sel.enableQueries(false);
    for (const bool rgba : { false, true }) {
        QImage image = rgba ? argbImage(5, 4) : indexedImage(5, 4);
        const QImage before = image;
        QIndexPainter ip(&m_pal, &m_sel);
        QRGBAPainter rp(&m_pal, &m_sel);
        QImagePainter& painter = rgba ? static_cast<QImagePainter&>(rp) : ip;
        painter.setImage(&image);
        painter.setColor(3);
        painter.floodFill(start);
        COMPARE_IMAGES(image, before);
    }
}

void TestImgDraw::emptySelectionDrawsNothing()
{
    m_sel.setSize(QSize(8, 8));
    // An empty rectangle leaves nothing selected, whereas setSize alone selects everything.
    m_sel.fromRect(QRect());
    QImage image = indexedImage(8, 8);
    const QImage before = image;
    QIndexPainter painter(&m_pal, &m_sel);
    painter.setImage(&image);
    painter.setColor(6);
    // A pen of 8 at (0, 0) would cover the whole image, so one missed clip test would show.
    painter.setWidth(8);
    painter.point(QPoint(0, 0));
    painter.line(QPoint(0, 0), QPoint(7, 7));
    painter.floodFill(QPoint(3, 3));
    COMPARE_IMAGES(image, before);
}

void TestImgDraw::clipQueryBounds()
{
    m_sel.setSize(QSize(4, 3));
    m_sel.fromRect(QRect(1, 1, 1, 1));
    QVERIFY(m_sel.clipQuery(1, 1));
    QVERIFY(!m_sel.clipQuery(0, 0));
    m_sel.enableQueries(false);
    // Queries off: the selection no longer counts, the canvas bounds do.
    QVERIFY(m_sel.clipQuery(0, 0));
    // (3, 2) is the last pixel of a 4 x 3 canvas; the checks below try one step past each of the
    // four edges.
    QVERIFY(m_sel.clipQuery(3, 2));
    QVERIFY(!m_sel.clipQuery(-1, 0));
    QVERIFY(!m_sel.clipQuery(0, -1));
    QVERIFY(!m_sel.clipQuery(4, 0));
    QVERIFY(!m_sel.clipQuery(0, 3));
}

void TestImgDraw::remapStroke_data()
{
    QTest::addColumn<bool>("rgba");
    QTest::newRow("indexed") << false;
    QTest::newRow("rgba") << true;
}

// An eraser-style stroke: only pixels whose index is a key change, to the
// key's value; on RGBA the index is that of the colour made opaque.
void TestImgDraw::remapStroke()
{
    QFETCH(bool, rgba);
    m_sel.setSize(QSize(6, 1));
    const uchar indices[6] = { 3, 2, 3, 7, 0, 3 };
    QImage image = rgba ? argbImage(6, 1) : indexedImage(6, 1);
    for (int x = 0; x < 6; ++x) {
        // The last pixel gets alpha 30 with the RGB of entry 3. The lookup ignores the alpha, so
        // it still counts as index 3 and must be remapped.
        setRawPixel(image, x, 0,
            rgba ? m_pal.color(indices[x]) & (x == 5 ? 0x30FFFFFFu : 0xFFFFFFFFu) : indices[x]);
    }
    QIndexPainter ip(&m_pal, &m_sel);
    QRGBAPainter rp(&m_pal, &m_sel);
    QImagePainter& painter = rgba ? static_cast<QImagePainter&>(rp) : ip;
    painter.setImage(&image);
    painter.setColor(1);
    painter.setWidth(1);
    // While a remap is set, the pen colour 1 is not used: pixels of index 3 become 7 and the
    // others are left alone.
    painter.setRemap(3, 7);
    painter.line(QPoint(0, 0), QPoint(5, 0));
    for (int x = 0; x < 6; ++x) {
        const uchar expected = indices[x] == 3 ? 7 : indices[x];
        QCOMPARE(int(painter.color(QPoint(x, 0))), int(expected));
        // A remapped pixel takes the complete palette colour, so the reduced alpha of the last one
        // is replaced too.
        if (rgba && indices[x] == 3)
            QCOMPARE(image.pixel(x, 0), m_pal.color(7));
    }
    // Pixels that keep their index keep their value too (alpha included).
    if (rgba)
        QCOMPARE(image.pixel(1, 0), m_pal.color(2));
    painter.clearRemap();
    // Without the remap the pen colour counts again, and index 2 is overwritten by 1.
    painter.point(QPoint(1, 0));
    QCOMPARE(int(painter.color(QPoint(1, 0))), 1);
}

void TestImgDraw::rgbaLooksUpOpaqueColour()
{
    m_sel.setSize(QSize(2, 1));
    QImage image = argbImage(2, 1);
    // Keeps the RGB of entry 42 but gives it alpha 11, which no longer equals the palette entry as
    // a whole.
    image.setPixel(0, 0, (m_pal.color(42) & 0x00FFFFFFu) | 0x11000000u);
    QRGBAPainter painter(&m_pal, &m_sel);
    painter.setImage(&image);
    QCOMPARE(int(painter.color(QPoint(0, 0))), 42);
    painter.setColor(42);
    QCOMPARE(painter.colorValue(), m_pal.color(42));
    // color looks past the alpha to find the index, while pixel returns the stored value with its
    // alpha untouched.
    QCOMPARE(painter.pixel(0, 0), (m_pal.color(42) & 0x00FFFFFFu) | 0x11000000u);
}

// What a tool may ask about any point under the mouse: nothing is read
// outside the image, and nothing there may be drawn.
void TestImgDraw::readsOffTheImage()
{
    m_sel.setSize(QSize(3, 2));
    QImage indexed = indexedImage(3, 2, 4);
    QImage argb = argbImage(3, 2, m_pal.color(4));
    QIndexPainter ip(&m_pal, &m_sel);
    QRGBAPainter rp(&m_pal, &m_sel);
    ip.setImage(&indexed);
    rp.setImage(&argb);
    for (QImagePainter* painter :
        { static_cast<QImagePainter*>(&ip), static_cast<QImagePainter*>(&rp) }) {
        // The whole image has index 4, so the remap allows drawing on each of its pixels. A
        // refusal below can only come from the position being outside.
        painter->setRemap(4, 5);
        for (const QPoint p : { QPoint(-1, 0), QPoint(3, 0), QPoint(0, 2), QPoint(0, -7) }) {
            QCOMPARE(painter->pixel(p.x(), p.y()), 0u);
            QCOMPARE(int(painter->color(p)), 0);
            QVERIFY(!painter->canDraw(p.x(), p.y()));
        }
        QVERIFY(painter->canDraw(2, 1));
    }
    // Without an image at all.
    QIndexPainter none(&m_pal, &m_sel);
    // With no image set, reads give 0 and drawing calls return without effect.
    QCOMPARE(none.pixel(0, 0), 0u);
    none.point(QPoint(0, 0));
    none.floodFill(QPoint(0, 0));
}

void TestImgDraw::selectionMask()
{
    m_sel.setSize(QSize(3, 2));
    const QImage& mask = m_sel.mask();
    QCOMPARE(mask.format(), QImage::Format_Indexed8);
    // Mask value 0 marks unselected pixels and maps to translucent black; value 1 marks selected
    // ones and is fully transparent.
    QCOMPARE(mask.colorTable(), (QList<QRgb> { 0x64000000u, 0x00FFFFFFu }));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(mask.pixelIndex(x, y), 1);
    // The rectangle spans x -5 to 1 and y 1 to 9. Cut to the 3 x 2 mask, that leaves columns 0 and
    // 1 of row 1.
    m_sel.fromRect(QRect(-5, 1, 7, 9));
    QCOMPARE(m_sel.mask().pixelIndex(0, 1), 1);
    QCOMPARE(m_sel.mask().pixelIndex(1, 1), 1);
    QCOMPARE(m_sel.mask().pixelIndex(2, 1), 0);
    QCOMPARE(m_sel.mask().pixelIndex(0, 0), 0);
    // A new size selects everything again.
    m_sel.setSize(QSize(2, 2));
    QVERIFY(m_sel.clipQuery(1, 0));
}

void TestImgDraw::selectionFilter_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QImage>("expected");

    // Selected: the middle column of 3 x 2.
    QImage idx = indexedImage(3, 2, 4);
    QImage keepMiddle = indexedImage(3, 2, 9);
    setRawPixel(keepMiddle, 1, 0, 4);
    setRawPixel(keepMiddle, 1, 1, 4);
    // With inside set, the pixels outside the selection get the new value. On an indexed image
    // only the low eight bits count, so 0x109 is stored as 9.
    QTest::newRow("indexed, keep selected") << idx << true << 0x109u << keepMiddle;
    QImage clearMiddle = indexedImage(3, 2, 4);
    setRawPixel(clearMiddle, 1, 0, 9);
    setRawPixel(clearMiddle, 1, 1, 9);
    // With inside off it is the other way round: the selected column is overwritten and the rest
    // stays.
    QTest::newRow("indexed, clear selected") << idx << false << 9u << clearMiddle;

    QImage argb = argbImage(3, 2, 0xFF123456u);
    QImage argbOut = argbImage(3, 2, 0x01ABCDEFu);
    argbOut.setPixel(1, 0, 0xFF123456u);
    argbOut.setPixel(1, 1, 0xFF123456u);
    QTest::newRow("argb, all 32 bits") << argb << true << 0x01ABCDEFu << argbOut;
    // An image 4 wide does not fit the 3 x 2 selection and comes back unchanged.
    QTest::newRow("size differs") << indexedImage(4, 2, 4) << true << 9u << indexedImage(4, 2, 4);
}

void TestImgDraw::selectionFilter()
{
    QFETCH(QImage, image);
    QFETCH(bool, inside);
    QFETCH(uint, value);
    QFETCH(QImage, expected);
    m_sel.setSize(QSize(3, 2));
    m_sel.fromRect(QRect(1, 0, 1, 2));
    const QImage copy = image;
    COMPARE_IMAGES(m_sel.filter(image, inside, value), expected);
    // The filter works on its own copy; the image passed in must keep its pixels.
    COMPARE_IMAGES(image, copy);
}

void TestImgDraw::monoPalette()
{
    QMonoPalette mono;
    QCOMPARE(int(mono.index(QColor(Qt::black))), 0);
    QCOMPARE(int(mono.index(QColor(0, 0, 0))), 0);
    // Only fully opaque black is entry 0. Alpha 254 is already enough to make it 1, like any other
    // colour.
    QCOMPARE(int(mono.index(QColor(0, 0, 0, 254))), 1);
    QCOMPARE(int(mono.index(QColor(Qt::white))), 1);
    QCOMPARE(int(mono.index(QColor(Qt::red))), 1);
    QCOMPARE(mono.color(0), 0xFF000000u);
    for (int i = 1; i < 256; ++i)
        QCOMPARE(mono.color(uchar(i)), 0xFFFFFFFFu);
    QCOMPARE(int(mono.background()), 0);
    QCOMPARE(int(mono.foreground()), 1);
    // Both setters are ignored: the foreground stays 1 and the background stays 0.
    mono.setForeground(9);
    mono.setBackground(9);
    QCOMPARE(int(mono.foreground()), 1);
    QCOMPARE(int(mono.background()), 0);
    QVERIFY(mono.palette() == nullptr);
    const QList<QRgb> table = mono.toRgbPal();
    QCOMPARE(table.size(), 256);
    QCOMPARE(table.first(), 0xFF000000u);
    QCOMPARE(table.last(), 0xFFFFFFFFu);
    QRGBA out[256];
    // A marker with a colour that is neither black nor white, to show that toRGBPal leaves the
    // caller's array untouched.
    out[5] = QRGBA(1, 2, 3, 4);
    mono.toRGBPal(out);
    QCOMPARE(out[5], QRGBA(1, 2, 3, 4));
}

IMGEDIT_TEST_MAIN(TestImgDraw)
#include "tst_imgdraw.moc"
