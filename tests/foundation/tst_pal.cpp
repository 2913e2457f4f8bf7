/*
 * Checks the colour value types, the free functions that convert palettes and tables, and the
 * palette wrapper. A wrapper edits the 256-entry array whose address it was given, so a test keeps
 * that array as a local, calls the wrapper and then reads the array directly. Masked edits take a
 * pointer to a mask, where null stands for all 256 entries. Where untouched entries matter, the
 * array is copied beforehand and compared afterwards. Edits are expected to emit changing before
 * the first write and changed after the last.
 */
#include "foundation/pal.h"

#include <QTest>

#include <cstring>
#include <functional>

// Table columns travel through QVariant, so a type used in addColumn and QFETCH must be known to
// the metatype system first.
Q_DECLARE_METATYPE(QRGB)
Q_DECLARE_METATYPE(QRGBA)
using PaletteOp = std::function<void(QRGBPalette&)>;
// Lets a table row carry a callable, so that a single test body can run many wrapper methods.
Q_DECLARE_METATYPE(PaletteOp)

namespace {

// A palette whose every entry is distinct and opaque (entry i holds i, 255-i,
// i/2), so that edits show exactly which entries they touched.
void fillDistinct(QRGBPal& pal)
{
    // Red alone makes the entries distinct; green and blue make a wrong index easier to spot.
    // Entry 2 is (2, 253, 1, 255) and entry 200 is (200, 55, 100, 255).
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i), uchar(255 - i), uchar(i / 2), 255);
}

// Records the order of the change signals of a palette wrapper.
struct SignalLog {
    // Holds the signal names in the order of emission, so a comparison with a list checks order
    // and number at once.
    QStringList events;
    // The lambdas capture this and the connections have no context object, so they last as long as
    // the palette. The log must therefore stay at its address, and the palette must emit nothing
    // once the log is gone.
    explicit SignalLog(QRGBPalette& p)
    {
        QObject::connect(&p, &QRGBPalette::changing, [this] { events << "changing"; });
        QObject::connect(&p, &QRGBPalette::changed, [this] { events << "changed"; });
    }
};

} // namespace

// Qt Test calls the private slots in declaration order. A slot whose name ends in _data is not a
// test itself: it supplies the rows with which the slot of the same base name is run.
class TestPal : public QObject
{
    Q_OBJECT
private slots:
    void colourValues();
    void clampingOperators_data();
    void clampingOperators();
    void paletteColorCount_data();
    void paletteColorCount();
    void tableConversions();
    void index_data();
    void index();
    void gradientBetweenIndices_data();
    void gradientBetweenIndices();
    void gradientOverSelection();
    void clearDuplicatedKeepsLastCopy();
    void addColorsFillsFromTop();
    void applyEffect_data();
    void applyEffect();
    void switchColors_data();
    void switchColors();
    void sortByTones();
    void addHueSaturation();
    void addRGBClampsAndKeepsAlpha();
    void editsSignalAroundChange_data();
    void editsSignalAroundChange();
    void unboundWrapperIsHarmless();
};

void TestPal::colourValues()
{
    // A default colour is opaque black, not all zero. Later tests compare against QRGBA() and
    // depend on this.
    QCOMPARE(QRGBA(), QRGBA(0, 0, 0, 255));
    QCOMPARE(QRGB(), QRGB(0, 0, 0));

    // Memory order r, g, b, a whatever the packed order is.
    const QRGBA c(0x80112233u);
    // The packed value 0x80112233 has alpha in its top byte, then red, green and blue, so alpha
    // moves from first to last in memory.
    const uchar bytes[4] = { 0x11, 0x22, 0x33, 0x80 };
    // Comparing raw memory instead of fields makes a changed member order fail here. Other tests
    // compare whole palettes with memcmp and need the same layout.
    QVERIFY(std::memcmp(&c, bytes, 4) == 0);
    QCOMPARE(c.toQRgb(), 0x80112233u);
    QVERIFY(c == 0x80112233u);
    QVERIFY(c != 0xFF112233u);

    // Against three channels alpha does not count.
    QVERIFY(QRGBA(1, 2, 3, 0) == QRGB(1, 2, 3));
    // Between two four-channel colours alpha does count, unlike in the mixed comparison above.
    QVERIFY(QRGBA(1, 2, 3, 0) != QRGBA(1, 2, 3, 255));
    QVERIFY(QRGBA(1, 2, 4, 0) != QRGB(1, 2, 3));

    // Alpha starts at 0 to show that fromRGB overwrites it with 255 and does not keep it.
    QRGBA fromRgb(9, 9, 9, 0);
    fromRgb.fromRGB(QRGB(4, 5, 6));
    QCOMPARE(fromRgb, QRGBA(4, 5, 6, 255));
    QCOMPARE(QRGBA(QColor(10, 20, 30, 40)), QRGBA(10, 20, 30, 40));
    QCOMPARE(QRGBA(10, 20, 30, 40).toColor(), QColor(10, 20, 30, 40));
    // A three-channel colour drops the alpha of 40, so the way back to QColor yields 255.
    QCOMPARE(QRGB(QColor(10, 20, 30, 40)).toColor(), QColor(10, 20, 30, 255));
}

void TestPal::clampingOperators_data()
{
    QTest::addColumn<QRGBA>("start");
    // The sign picks the operator: zero or more runs +=, a negative value runs -= with its
    // magnitude.
    QTest::addColumn<int>("delta");
    QTest::addColumn<QRGBA>("expected");
    QTest::newRow("up, clamped at 255") << QRGBA(10, 200, 240, 7) << 32 << QRGBA(42, 232, 255, 7);
    QTest::newRow("down, clamped at 0") << QRGBA(10, 200, 40, 7) << -32 << QRGBA(0, 168, 8, 7);
    // 127 + 128 is exactly 255 and needs no clamping, while 128 + 128 = 256 does. A step of 128 no
    // longer fits a signed byte, so this row also fails if the step is treated as signed.
    QTest::newRow("up 128") << QRGBA(127, 128, 0, 0) << 128 << QRGBA(255, 255, 128, 0);
}

void TestPal::clampingOperators()
{
    QFETCH(QRGBA, start);
    QFETCH(int, delta);
    QFETCH(QRGBA, expected);
    QRGBA c = start;
    QRGB rgb = start.toRGB();
    if (delta >= 0) {
        c += uchar(delta);
        rgb += uchar(delta);
    } else {
        // The operators take an unsigned step, so the sign has to be removed before the cast;
        // uchar(-32) would be 224.
        c -= uchar(-delta);
        rgb -= uchar(-delta);
    }
    QCOMPARE(c, expected); // alpha is part of the comparison: it must stay
    QCOMPARE(rgb, expected.toRGB());
}

void TestPal::paletteColorCount_data()
{
    // Index of the entry made different from the rest, or -1 to leave the palette uniform.
    QTest::addColumn<int>("differentEntry");
    QTest::addColumn<int>("expected");
    QTest::newRow("1..254 equal 255") << -1 << 0;
    QTest::newRow("only entry 0 differs") << 0 << 0;
    // The expected value is the index of the last differing entry, not the number of different
    // colours. Here entries 1 and 31 both differ from the rest and the result is 31, not 2.
    QTest::newRow("entry 31 differs") << 31 << 31;
    QTest::newRow("entry 254 differs") << 254 << 254;
}

void TestPal::paletteColorCount()
{
    QFETCH(int, differentEntry);
    QFETCH(int, expected);
    QRGBPal pal;
    for (QRGBA& c : pal)
        c = QRGBA(5, 6, 7, 255);
    // The entry is given the same red, green and blue as the rest, so the comparison inside the
    // function has to include alpha.
    if (differentEntry >= 0)
        pal[differentEntry] = QRGBA(5, 6, 7, 0); // differs in alpha only
    if (differentEntry > 1)
        pal[1] = QRGBA(1, 1, 1, 255); // an earlier difference must not matter
    QCOMPARE(int(getPaletteColorCount(pal)), expected);
}

void TestPal::tableConversions()
{
    QRGBPal pal;
    fillDistinct(pal);
    // A transparent entry 0 shows that alpha passes through the conversion in both directions and
    // is not forced to 255.
    pal[0].a = 0;

    QVector<QRgb> table;
    getRgbPal(&pal, table);
    QCOMPARE(table.size(), 256);
    QCOMPARE(table.at(0), qRgba(0, 255, 0, 0));
    QCOMPARE(table.at(200), qRgba(200, 55, 100, 255));
    getRgbPal(&pal, table); // appends
    QCOMPARE(table.size(), 512);
    QCOMPARE(table.at(256), table.at(0));

    // With a null palette the table is still brought to 256 entries. Its size of 3 shows that this
    // is a resize and not an append, which would give 259. The contents are left unchecked.
    QVector<QRgb> sized { 1, 2, 3 };
    getRgbPal(nullptr, sized);
    QCOMPARE(sized.size(), 256);

    // A short table overwrites only its own entries.
    QRGBPal back;
    fillDistinct(back);
    QVector<QRgb> shortTable { qRgba(1, 2, 3, 4), qRgba(5, 6, 7, 8) };
    getRGBPal(shortTable, back);
    QCOMPARE(back[0], QRGBA(1, 2, 3, 4));
    QCOMPARE(back[1], QRGBA(5, 6, 7, 8));
    QCOMPARE(back[2], QRGBA(2, 253, 1, 255));

    // Round trip, and a table longer than a palette stops at 256 entries.
    QRGBPal round;
    // The table holds 512 entries by now, two copies of the same palette. Reading must end at 256,
    // since anything further would write past the end of the array.
    getRGBPal(table, round);
    QVERIFY(std::memcmp(round, pal, sizeof(QRGBPal)) == 0);

    // Inverting reverses the order of the entries and leaves the colours themselves alone: entry i
    // swaps with entry 255 - i, so 100 meets 155.
    invertPalette(&round);
    QCOMPARE(round[0], pal[255]);
    QCOMPARE(round[255], pal[0]);
    QCOMPARE(round[100], pal[155]);
}

void TestPal::index_data()
{
    QTest::addColumn<QRGBA>("entry0");
    QTest::addColumn<int>("other");
    QTest::addColumn<QRGBA>("otherColour");
    QTest::addColumn<QRGBA>("sought");
    QTest::addColumn<int>("expected");
    const QRGBA transparentBlack(0, 0, 0, 0);
    const QRGBA opaqueBlack(0, 0, 0, 255);
    // Entries 1..255 other than `other` are far away white.
    QTest::newRow("opaque black prefers opaque entry over transparent 0")
        << transparentBlack << 5 << opaqueBlack << opaqueBlack << 5;
    // Entries 0 and 5 are both black, so the distance is 0 for each and alpha decides. The sought
    // colour is transparent, which favours entry 0.
    QTest::newRow("transparent black keeps entry 0")
        << transparentBlack << 5 << opaqueBlack << transparentBlack << 0;
    // Entry 0 is at squared distance 1 and entry 9 at 4. Alpha matters between equally near
    // colours, so the transparent entry wins although the sought colour is opaque.
    QTest::newRow("nearer colour beats alpha")
        << transparentBlack << 9 << QRGBA(3, 0, 0, 255) << QRGBA(1, 0, 0, 255) << 0;
    // Entry 7 is off by 10 in each channel, a squared distance of 300. Entry 0 is off by 100 in
    // each, which gives 30000, and the white entries are farther still.
    QTest::newRow("nearest by squared distance")
        << QRGBA(200, 0, 0, 0) << 7 << QRGBA(90, 90, 90, 255) << QRGBA(100, 100, 100, 255) << 7;
    // Entries 0, 5 and 6 all match exactly, alpha included, so the lowest index is returned.
    QTest::newRow("first of equal opaque entries")
        << QRGBA(0, 0, 0, 255) << 5 << opaqueBlack << opaqueBlack << 0;
}

void TestPal::index()
{
    QFETCH(QRGBA, entry0);
    QFETCH(int, other);
    QFETCH(QRGBA, otherColour);
    QFETCH(QRGBA, sought);
    QFETCH(int, expected);
    QRGBPal pal;
    for (QRGBA& c : pal)
        c = QRGBA(255, 255, 255, 255);
    pal[0] = entry0;
    // The next entry is written too, so a row may use at most 254 for other.
    pal[other] = otherColour;
    pal[other + 1] = otherColour; // a later equal entry never wins
    QRGBPalette p(&pal);
    QCOMPARE(int(p.index(sought)), expected);
}

void TestPal::gradientBetweenIndices_data()
{
    QTest::addColumn<int>("i1");
    QTest::addColumn<QRGB>("c1");
    QTest::addColumn<int>("i2");
    QTest::addColumn<QRGB>("c2");
    QTest::addColumn<QList<QRGBA>>("expected"); // entries i1 .. i2-1
    // Blue is equal in both colours, so it must stay 10 in all steps, while red rises and green
    // falls.
    const QRGB c1(0, 200, 10);
    const QRGB c2(100, 0, 10);
    // Empty and reversed ranges write no entry, yet the test body expects the pair of signals for
    // them as well.
    QTest::newRow("empty range") << 10 << c1 << 10 << c2 << QList<QRGBA>();
    QTest::newRow("reversed range") << 12 << c1 << 10 << c2 << QList<QRGBA>();
    QTest::newRow("one entry gets c1") << 10 << c1 << 11 << c2 << QList<QRGBA> { QRGBA(c1) };
    QTest::newRow("two entries get c1 and c2")
        << 10 << c1 << 12 << c2 << QList<QRGBA> { QRGBA(c1), QRGBA(c2) };
    // Steps of (c2 - c1) * k / (n - 1), truncated toward zero (200 - 66, not 133).
    QTest::newRow("four entries") << 20 << c1 << 24 << c2
                                  << QList<QRGBA> { QRGBA(0, 200, 10), QRGBA(33, 134, 10),
                                         QRGBA(66, 67, 10), QRGBA(100, 0, 10) };
    // Five entries make four steps, so red grows by 25 and green drops by 50 each time. The end
    // index is excluded, which leaves entry 255 as it was.
    QTest::newRow("up to entry 254")
        << 250 << c1 << 255 << c2
        << QList<QRGBA> { QRGBA(0, 200, 10), QRGBA(25, 150, 10), QRGBA(50, 100, 10),
               QRGBA(75, 50, 10), QRGBA(100, 0, 10) };
}

void TestPal::gradientBetweenIndices()
{
    QFETCH(int, i1);
    QFETCH(QRGB, c1);
    QFETCH(int, i2);
    QFETCH(QRGB, c2);
    QFETCH(QList<QRGBA>, expected);
    QRGBPal pal;
    fillDistinct(pal);
    for (QRGBA& c : pal)
        c.a = 0; // the gradient writes alpha 255
    QRGBPal before;
    std::memcpy(before, pal, sizeof(pal));
    QRGBPalette p(&pal);
    SignalLog log(p);
    p.gradient(uchar(i1), c1, uchar(i2), c2);
    QCOMPARE(log.events, QStringList({ "changing", "changed" }));
    for (int i = 0; i < 256; ++i) {
        // Position within the range. For empty and reversed rows the expected list is empty, so
        // the comparison with the old palette covers all 256 entries.
        const int k = i - i1;
        if (k >= 0 && k < expected.size())
            QCOMPARE(pal[i], expected.at(k));
        else
            QCOMPARE(pal[i], before[i]);
    }
}

void TestPal::gradientOverSelection()
{
    QRGBPal pal;
    fillDistinct(pal);
    QRGBPal before;
    std::memcpy(before, pal, sizeof(pal));
    QRGBPalette p(&pal);

    QRGBPalMask mask = {};
    // The steps count selected entries, not index distance. Entry 7 is the second of three and
    // gets exactly half of the way, (50, 25, 100), although it lies at four sixths of the span
    // from 3 to 9.
    mask[3] = mask[7] = mask[9] = true;
    p.gradient(&mask, QRGB(0, 0, 0), QRGB(100, 50, 200));
    QCOMPARE(pal[3], QRGBA(0, 0, 0, 255));
    QCOMPARE(pal[7], QRGBA(50, 25, 100, 255));
    QCOMPARE(pal[9], QRGBA(100, 50, 200, 255));
    for (int i : { 0, 4, 8, 10, 255 })
        QCOMPARE(pal[i], before[i]);

    // Null mask: all 256 entries, the last gets c2.
    p.gradient(nullptr, QRGB(0, 0, 0), QRGB(255, 0, 0));
    QCOMPARE(pal[0], QRGBA(0, 0, 0, 255));
    // With n = 256 the divisor is 255, so red becomes 255 * k / 255 = k. Entry 1 therefore holds 1
    // without any rounding.
    QCOMPARE(pal[1], QRGBA(1, 0, 0, 255));
    QCOMPARE(pal[255], QRGBA(255, 0, 0, 255));

    // A single selected entry gets c1, and an empty selection changes nothing.
    QRGBPalMask one = {};
    // With one entry the divisor n - 1 would be 0, so this case must not reach the division.
    one[40] = true;
    p.gradient(&one, QRGB(9, 8, 7), QRGB(1, 2, 3));
    QCOMPARE(pal[40], QRGBA(9, 8, 7, 255));
    QRGBPalMask none = {};
    // The earlier calls have changed the palette, so the reference copy has to be taken again.
    std::memcpy(before, pal, sizeof(pal));
    p.gradient(&none, QRGB(9, 8, 7), QRGB(1, 2, 3));
    QVERIFY(std::memcmp(before, pal, sizeof(pal)) == 0);
}

void TestPal::clearDuplicatedKeepsLastCopy()
{
    QRGBPal pal;
    fillDistinct(pal);
    const QRGBA dup(1, 2, 3, 255);
    pal[0] = dup; // entry 0 is never compared nor changed
    // Of three equal entries the first two are replaced and the last stays. Entry 0 has the same
    // colour, but neither saves nor loses a copy.
    pal[3] = pal[7] = pal[9] = dup;
    pal[20] = pal[21] = QRGBA(9, 9, 9, 255);
    pal[30] = QRGBA(9, 9, 9, 0); // differs in alpha: not a duplicate
    QRGBPal before;
    std::memcpy(before, pal, sizeof(pal));

    QRGBPalette p(&pal);
    // The filler equals no colour in the palette, so a replaced entry cannot be mistaken for one
    // left alone. The call gives it alpha 255.
    p.clearDuplicated(QRGB(250, 251, 252));
    const QRGBA filler(250, 251, 252, 255);
    QCOMPARE(pal[0], dup);
    QCOMPARE(pal[3], filler);
    QCOMPARE(pal[7], filler);
    QCOMPARE(pal[9], dup);
    QCOMPARE(pal[20], filler);
    QCOMPARE(pal[21], before[21]);
    QCOMPARE(pal[30], before[30]);
    for (int i : { 1, 2, 4, 8, 10, 255 })
        QCOMPARE(pal[i], before[i]);
}

void TestPal::addColorsFillsFromTop()
{
    QRGBPal pal;
    for (QRGBA& c : pal)
        c = QRGBA(0, 0, 0, 255);
    pal[10] = QRGBA(10, 10, 10, 255);
    QRGBPal colors;
    for (QRGBA& c : colors)
        c = QRGBA(0, 0, 0, 255); // already present: never written
    // Only 0, 2 and 4 of these are new when their turn comes, and they land in entries 255, 254
    // and 253. The write position moves down on a write and not on a skipped colour, so no gap
    // appears.
    colors[0] = QRGBA(1, 1, 1, 255);
    colors[1] = QRGBA(10, 10, 10, 255); // present in the palette
    colors[2] = QRGBA(2, 2, 2, 255);
    colors[3] = QRGBA(1, 1, 1, 255); // written by this call already
    colors[4] = QRGBA(1, 1, 1, 0); // differs in alpha: new

    QRGBPalette p(&pal);
    p.addColors(colors);
    QCOMPARE(pal[255], QRGBA(1, 1, 1, 255));
    QCOMPARE(pal[254], QRGBA(2, 2, 2, 255));
    QCOMPARE(pal[253], QRGBA(1, 1, 1, 0));
    // Black is still present elsewhere in the palette after three writes, so the remaining black
    // colours are all skipped and entry 252 is not reached.
    QCOMPARE(pal[252], QRGBA(0, 0, 0, 255));
    QCOMPARE(pal[10], QRGBA(10, 10, 10, 255));

    // 256 new colours fill the whole palette, the first one at the top.
    QRGBPal fresh;
    // Alpha 0 together with 7 in green and blue keeps these colours different from all that the
    // palette holds now. The second call starts at entry 255 again and its last colour reaches
    // entry 0, which has no protection here.
    for (int i = 0; i < 256; ++i)
        fresh[i] = QRGBA(uchar(i), 7, 7, 0);
    p.addColors(fresh);
    QCOMPARE(pal[255], fresh[0]);
    QCOMPARE(pal[0], fresh[255]);
}

void TestPal::applyEffect_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<QRGBA>("expected");
    // Applied to (10, 100, 200, alpha 77): average 103.
    QTest::newRow("0 nothing") << 0 << QRGBA(10, 100, 200, 77);
    // The channel effects are swaps, not copies, so the two directions give the same result: 1 and
    // 6 exchange blue and red, 2 and 4 blue and green, 3 and 5 green and red.
    QTest::newRow("1 blue to red") << 1 << QRGBA(200, 100, 10, 77);
    QTest::newRow("2 blue to green") << 2 << QRGBA(10, 200, 100, 77);
    QTest::newRow("3 green to red") << 3 << QRGBA(100, 10, 200, 77);
    QTest::newRow("4 green to blue") << 4 << QRGBA(10, 200, 100, 77);
    QTest::newRow("5 red to green") << 5 << QRGBA(100, 10, 200, 77);
    QTest::newRow("6 red to blue") << 6 << QRGBA(200, 100, 10, 77);
    // Each channel rises by 32. The next row lowers each by 32, where 10 - 32 is clamped to 0.
    QTest::newRow("7 lighter") << 7 << QRGBA(42, 132, 232, 77);
    QTest::newRow("8 darker") << 8 << QRGBA(0, 68, 168, 77);
    // (10 + 100 + 200) / 3 is 103 after truncation, and all three channels take that value.
    QTest::newRow("9 monochrome") << 9 << QRGBA(103, 103, 103, 77);
    QTest::newRow("10 fire") << 10 << QRGBA(203, 51, 0, 77);
    QTest::newRow("11 sapphire") << 11 << QRGBA(85, 0, 111, 77);
    QTest::newRow("12 stone, dark") << 12 << QRGBA(153, 153, 153, 77);
    // A step of 128 instead of 32: 200 + 128 is clamped to 255 here, and in the next row 10 and
    // 100 both end at 0.
    QTest::newRow("13 much lighter") << 13 << QRGBA(138, 228, 255, 77);
    QTest::newRow("14 much darker") << 14 << QRGBA(0, 0, 72, 77);
    // Codes 15 and 99 change nothing, so a number without an effect must be ignored and not read
    // as some other one.
    QTest::newRow("15 nothing") << 15 << QRGBA(10, 100, 200, 77);
    QTest::newRow("99 nothing") << 99 << QRGBA(10, 100, 200, 77);
}

void TestPal::applyEffect()
{
    QFETCH(int, effect);
    QFETCH(QRGBA, expected);
    QRGBPal pal;
    for (QRGBA& c : pal)
        c = QRGBA(10, 100, 200, 77);
    QRGBPalette p(&pal);

    QRGBPalMask mask = {};
    // A single selected entry between two unselected ones exposes a mask that is read one place
    // off.
    mask[4] = true;
    p.applyEffect(QRGBPaletteEffect(effect), &mask);
    QCOMPARE(pal[4], expected);
    QCOMPARE(pal[3], QRGBA(10, 100, 200, 77));
    QCOMPARE(pal[5], QRGBA(10, 100, 200, 77));

    // Entry 4 has now had the effect twice, so the check uses entries 0 and 255, which the first
    // call did not touch.
    p.applyEffect(QRGBPaletteEffect(effect), nullptr);
    QCOMPARE(pal[0], expected);
    QCOMPARE(pal[255], expected);
}

void TestPal::switchColors_data()
{
    QTest::addColumn<QList<int>>("selection"); // empty: null mask
    QTest::addColumn<bool>("keepAlpha");
    QTest::addColumn<QList<int>>("expectedSource"); // entry i now holds old entry [i]
    QList<int> reversed;
    for (int i = 255; i >= 0; --i)
        reversed << i;
    QList<int> identity;
    for (int i = 0; i < 256; ++i)
        identity << i;
    QTest::newRow("null mask reverses all") << QList<int>() << false << reversed;
    QTest::newRow("null mask keeping alpha") << QList<int>() << true << reversed;

    // Selected entries are paired from the outside in. For 2, 5 and 9 the ends swap and 5, being
    // its own partner, stays.
    QList<int> three = identity;
    three[2] = 9;
    three[9] = 2;
    QTest::newRow("odd selection keeps the middle") << QList<int> { 2, 5, 9 } << false << three;
    // With four selected entries there are two pairs, 2 with 11 and 5 with 9, whatever the
    // distance between them.
    QList<int> four = identity;
    four[2] = 11;
    four[11] = 2;
    four[5] = 9;
    four[9] = 5;
    QTest::newRow("even selection") << QList<int> { 2, 5, 9, 11 } << false << four;
    QList<int> edges = identity;
    edges[0] = 255;
    edges[255] = 0;
    QTest::newRow("entries 0 and 255") << QList<int> { 0, 255 } << false << edges;
    QTest::newRow("only 255 selected") << QList<int> { 255 } << false << identity;
}

void TestPal::switchColors()
{
    QFETCH(QList<int>, selection);
    QFETCH(bool, keepAlpha);
    QFETCH(QList<int>, expectedSource);
    QRGBPal pal;
    fillDistinct(pal);
    // Entry 0 gets an alpha unlike that of entry 255; otherwise keeping and swapping alpha would
    // look the same.
    pal[0].a = 0;
    QRGBPal before;
    std::memcpy(before, pal, sizeof(pal));

    QRGBPalMask mask = {};
    for (int i : selection)
        mask[i] = true;
    QRGBPalette p(&pal);
    p.switchColors(selection.isEmpty() ? nullptr : &mask, keepAlpha);

    for (int i = 0; i < 256; ++i) {
        // The expected colour comes from the copy, never from the array under test, where a
        // swapped entry no longer holds its old value.
        QRGBA expected = before[expectedSource.at(i)];
        if (keepAlpha && (i == 0 || i == 255))
            expected.a = before[i].a; // alpha of 0 and 255 swapped back
        QCOMPARE(pal[i], expected);
    }
    // Entry 0 now has the colour of old entry 255, (255, 0, 127), but must still be transparent.
    if (keepAlpha && selection.isEmpty())
        QCOMPARE(pal[0].a, uchar(0));
}

void TestPal::sortByTones()
{
    // Entry 0 black, entries 1..255 the grey levels 1..255 in scrambled order:
    // nearest-tone ordering from black restores the ramp.
    QRGBPal pal;
    pal[0] = QRGBA(0, 0, 0, 0);
    for (int i = 1; i < 256; ++i) {
        // 7 and 255 have no common factor, so i * 7 modulo 255 takes each value from 0 to 254
        // once, and adding 1 gives each grey from 1 to 255 once. Entry 1 starts as 8 and entry 255
        // as 1.
        const uchar v = uchar((i * 7) % 255 + 1);
        pal[i] = QRGBA(v, v, v, 255);
    }
    QRGBPalette p(&pal);
    p.sortByTones();
    // Entry 0 is the starting point of the ordering and keeps its place, colour and alpha.
    QCOMPARE(pal[0], QRGBA(0, 0, 0, 0));
    for (int i = 1; i < 256; ++i)
        QCOMPARE(pal[i], QRGBA(uchar(i), uchar(i), uchar(i), 255));

    // Ties go to the first candidate: two equally near colours keep their order.
    QRGBPal tie;
    for (QRGBA& c : tie)
        c = QRGBA(200, 200, 200, 255);
    tie[0] = QRGBA(100, 100, 100, 255);
    tie[3] = QRGBA(110, 100, 100, 255);
    tie[4] = QRGBA(90, 100, 100, 255);
    QRGBPalette t(&tie);
    t.sortByTones();
    // Red 110 and red 90 are both 10 away from the 100 in entry 0. Entry 3 comes before entry 4,
    // so 110 takes the first place.
    QCOMPARE(tie[1], QRGBA(110, 100, 100, 255));
    QCOMPARE(tie[2], QRGBA(90, 100, 100, 255));
}

void TestPal::addHueSaturation()
{
    QRGBPal pal;
    for (QRGBA& c : pal)
        c = QRGBA(255, 0, 0, 0);
    pal[1] = QRGBA(128, 128, 128, 0);
    pal[2] = QRGBA(255, 0, 0, 0);
    QRGBPalette p(&pal);

    QRGBPalMask mask = {};
    // Entry 1 is a grey, which has no hue to turn; entry 2 is the unselected control.
    mask[0] = mask[1] = true;
    p.addHueSaturation(&mask, 120, 0);
    // Red turned by 120 degrees is green; alpha is forced to 255.
    QVERIFY(qAbs(pal[0].r - 0) <= 1 && qAbs(pal[0].g - 255) <= 1 && qAbs(pal[0].b - 0) <= 1);
    QCOMPARE(pal[0].a, uchar(255));
    // A grey stays grey with no saturation added, but becomes opaque.
    QCOMPARE(pal[1], QRGBA(128, 128, 128, 255));
    // Unselected entries are untouched, alpha included.
    QCOMPARE(pal[2], QRGBA(255, 0, 0, 0));

    // The hue is clamped at 359, not wrapped: 300 + 100 stays magenta-red.
    QRGBPal wrap;
    for (QRGBA& c : wrap)
        c = QRGBA(QColor::fromHsl(300, 255, 128).toRgb());
    QRGBPalette w(&wrap);
    // 300 + 100 = 400 becomes 359, where wrapping would have given 40. One degree of tolerance
    // covers the rounding on the way through eight-bit channels.
    w.addHueSaturation(nullptr, 100, 0);
    const QColor got = wrap[17].toColor();
    QVERIFY2(qAbs(got.hslHue() - 359) <= 1, qPrintable(QString::number(got.hslHue())));

    // Saturation is clamped at 0: a full negative offset leaves a grey.
    w.addHueSaturation(nullptr, 0, -300);
    // Equal channels mean zero saturation. Comparing them with each other avoids fixing the
    // lightness of the grey.
    QCOMPARE(wrap[5].r, wrap[5].g);
    QCOMPARE(wrap[5].g, wrap[5].b);
}

void TestPal::addRGBClampsAndKeepsAlpha()
{
    QRGBPal pal;
    for (QRGBA& c : pal)
        c = QRGBA(250, 5, 100, 0);
    QRGBPalette p(&pal);
    QRGBPalMask mask = {};
    mask[8] = true;
    // The offsets are plain integers and may exceed a byte: 250 + 10 stops at 255, 5 - 10 and 100
    // - 300 stop at 0.
    p.addRGB(&mask, 10, -10, -300);
    QCOMPARE(pal[8], QRGBA(255, 0, 0, 0));
    QCOMPARE(pal[9], QRGBA(250, 5, 100, 0));
    // Entry 200 was not selected before, so it still starts from (250, 5, 100): 250 - 250 = 0, 5 +
    // 250 = 255 and 100 + 1 = 101.
    p.addRGB(nullptr, -250, 250, 1);
    QCOMPARE(pal[200], QRGBA(0, 255, 101, 0));
}

void TestPal::editsSignalAroundChange_data()
{
    QTest::addColumn<PaletteOp>("op");
    QTest::addColumn<bool>("emits");
    using Op = PaletteOp;
    // Static, because the callables run after this function has returned; it also lets the lambdas
    // name the array without capturing it. All rows share it.
    static QRGBPal other;
    QTest::newRow("fromPalette") << Op([](QRGBPalette& p) { p.fromPalette(other); }) << true;
    QTest::newRow("setColor index") << Op([](QRGBPalette& p) { p.setColor(3, QRGBA()); }) << true;
    QTest::newRow("setColor mask")
        << Op([](QRGBPalette& p) { p.setColor(nullptr, QRGBA()); }) << true;
    QTest::newRow("clearDuplicated")
        << Op([](QRGBPalette& p) { p.clearDuplicated(QRGB()); }) << true;
    QTest::newRow("addColors") << Op([](QRGBPalette& p) { p.addColors(other); }) << true;
    // This effect changes no colour and must still emit both signals: they announce the call, not
    // a difference.
    QTest::newRow("applyEffect 0")
        << Op([](QRGBPalette& p) { p.applyEffect(QRGBEffectNone, nullptr); }) << true;
    QTest::newRow("switchColors") << Op([](QRGBPalette& p) { p.switchColors(nullptr, true); })
                                  << true;
    QTest::newRow("sortByTones") << Op([](QRGBPalette& p) { p.sortByTones(); }) << true;
    QTest::newRow("addHueSaturation")
        << Op([](QRGBPalette& p) { p.addHueSaturation(nullptr, 1, 1); }) << true;
    QTest::newRow("addRGB") << Op([](QRGBPalette& p) { p.addRGB(nullptr, 1, 1, 1); }) << true;
    // From here on the rows expect silence.
    QTest::newRow("empty") << Op([](QRGBPalette& p) { p.empty(); }) << false;
    QTest::newRow("toPalette") << Op([](QRGBPalette& p) { p.toPalette(other); }) << false;
    QTest::newRow("setPalette") << Op([](QRGBPalette& p) { p.setPalette(&other); }) << false;
}

void TestPal::editsSignalAroundChange()
{
    QFETCH(PaletteOp, op);
    QFETCH(bool, emits);
    QRGBPal pal;
    fillDistinct(pal);
    QRGBPalette p(&pal);
    // The receiver of changing() must still see the old colours.
    QRGBA seenBefore;
    // Reads the array at the moment of the signal. The variable starts as opaque black, which
    // differs from entry 3, (3, 252, 1, 255), so a signal that never came also fails the
    // comparison.
    connect(&p, &QRGBPalette::changing, [&] { seenBefore = pal[3]; });
    const QRGBA original = pal[3];
    SignalLog log(p);
    op(p);
    // The whole list is compared, so a method that emits a second pair, for instance through
    // another signalling method, fails too.
    QCOMPARE(log.events, emits ? QStringList({ "changing", "changed" }) : QStringList());
    if (emits)
        QCOMPARE(seenBefore, original);
}

void TestPal::unboundWrapperIsHarmless()
{
    // No array is attached. Edits must return without a signal, and queries must give fixed
    // answers: the default colour from at() and 0 from index().
    QRGBPalette p;
    SignalLog log(p);
    p.setColor(1, QRGBA(1, 2, 3));
    p.gradient(0, QRGB(), 255, QRGB());
    p.switchColors(nullptr, true);
    QCOMPARE(p.at(7), QRGBA());
    QCOMPARE(int(p.index(QRGBA())), 0);
    QVERIFY(log.events.isEmpty());
}

// Starts a core application without a GUI, which is enough because QColor needs none.
QTEST_GUILESS_MAIN(TestPal)
#include "tst_pal.moc"
