/*
 * Checks the three enlarging filters from two sides: the words they write and the rule tables they
 * are built from. Single words and blocks are compared with values worked out by hand, table rows
 * with rules written as text, and whole random images with a slow interpreter of the same tables.
 * Further tests count and classify the 256 neighbour patterns, turn and mirror images, and look
 * for writes outside the destination. Everything is chosen by the factor n through one lookup that
 * pairs a filter with its table, and random images come from fixed seeds so that a failure can be
 * repeated.
 */
#include "hqx/hq2x.h"
#include "hqx/hq2x_table.h"
#include "hqx/hq3x.h"
#include "hqx/hq3x_table.h"
#include "hqx/hq4x.h"
#include "hqx/hq4x_table.h"
#include "hqxtestkit.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <map>

using namespace hqxtest;

using Probe = std::function<Words()>;
// QTest keeps column values in QVariant, which needs these types declared as metatypes. The macro
// has to stand outside any namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(hqxtest::Words)
Q_DECLARE_METATYPE(hqxtest::Turn)

namespace {

// Ties a filter to its factor and its table, so a test can be written once for all factors. The
// function in rules returns the first of n * n rules for a pattern, sub-pixels row by row.
struct FilterInfo {
    unsigned n;
    Filter filter;
    const hqx::Rule* (*rules)(unsigned pattern);
};

FilterInfo filterFor(unsigned n)
{
    switch (n) {
    case 2:
        // The lambdas capture nothing and so convert to plain function pointers, and data() hides
        // that a row has 4, 9 or 16 rules depending on the factor.
        return { 2, HQ2X_Filter, [](unsigned p) { return hqx::hq2x::kRules[p].data(); } };
    case 3:
        return { 3, HQ3X_Filter, [](unsigned p) { return hqx::hq3x::kRules[p].data(); } };
    case 4:
        return { 4, HQ4X_Filter, [](unsigned p) { return hqx::hq4x::kRules[p].data(); } };
    }
    // Any other factor gives null pointers, which the helpers below call without a check, so n
    // must be 2, 3 or 4.
    return { 0, nullptr, nullptr };
}

const unsigned kFactors[] = { 2, 3, 4 };

constexpr quint32 B = 0xFF000000; // opaque black
// The filters clear the low three bits of red and blue and the low two of green, so even a plain
// copy of 0xFFFFFFFF comes out as this word.
constexpr quint32 W = 0xFFF8FCF8; // opaque white after masking

Words filtered(unsigned n, Image src)
{
    return run(filterFor(n).filter, n, std::move(src)).px;
}

// Block of source pixel (bx, by) out of an image filtered by n.
Words blockOf(unsigned n, const Image& src, unsigned bx, unsigned by)
{
    // The whole image is filtered, not just one pixel, because the block depends on all eight
    // neighbours. For n = 3, block (1, 1) is then columns 3 to 5 of rows 3 to 5.
    const Image out = run(filterFor(n).filter, n, src);
    Words block;
    for (unsigned y = 0; y < n; ++y)
        for (unsigned x = 0; x < n; ++x)
            block.push_back(out.at(n * bx + x, n * by + y));
    return block;
}

// Copies the row into a vector so that two patterns can be compared with a single ==, whatever the
// factor.
std::vector<hqx::Rule> rulesOf(unsigned n, unsigned pattern)
{
    const hqx::Rule* r = filterFor(n).rules(pattern);
    return std::vector<hqx::Rule>(r, r + n * n);
}

} // namespace

// QTest runs each slot as a test of its own. A slot ending in _data is called first and fills the
// table of rows; the slot of the same name then runs once per row and reads its values with
// QFETCH.
class TestHqx : public QObject
{
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void hq2xGrid();
    void hq3xClasses();
    void hq4xCornerRules();
    void tellingRules_data();
    void tellingRules();
    void onlyEdgeTests_data();
    void onlyEdgeTests();
    void matchesReference_data();
    void matchesReference();
    void symmetry_data();
    void symmetry();
    void coverage_data();
    void coverage();
};

// Worked examples: each row computes words and compares them with the values
// worked out by hand from the kernel weights and the colour test.
void TestHqx::examples_data()
{
    // A probe is a function rather than a finished result, so the filter runs inside examples(),
    // under the name of its row, and not while the table is being built.
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<Words>("expected");

    for (unsigned n : kFactors) {
        // Every neighbour is clamped to the pixel itself, so only the mask shows: 0x12 becomes
        // 0x10, 0x34 stays, 0x56 becomes 0x50. Alpha 0x80 is not masked.
        QTest::addRow("hq%ux 1x1 keeps the pixel, colour masked", n) << Probe([n] {
            return filtered(n, { 1, 1, { 0x80123456 } });
        }) << Words(n * n, 0x80103450);
        // The weights of a kernel add up to its divisor, so blending equal pixels must give back
        // the masked colour without drift. Blue 87 is 0x57 and loses its low three bits, giving
        // 80.
        QTest::addRow("hq%ux uniform (18,52,87) becomes (16,52,80)", n) << Probe([n] {
            return filtered(n, { 4, 3, Words(12, 0xFF123457) });
        }) << Words(std::size_t(n) * n * 12, 0xFF103450);
    }

    // Weights 2, 1, 1 over 4: alpha is (2 * 255 + 255 + 0) / 4 = 191, or 0xBF, red and blue are
    // 248 / 2 = 124, green is 252 / 2 = 126.
    QTest::newRow("Blend211 of white, black, transparent black")
        << Probe([] { return Words { hqx::blend<hqx::Blend211>(0xF8FCF8, 0, 0, 255, 255, 0) }; })
        << Words { 0xBF7C7E7C };
    // Weights 7:1 and 5:3 over 8. Alpha gives 255 * 7 / 8 = 223 and 255 * 5 / 8 = 159, rounded
    // down. Red gives 217 and 155, which shows that the colour is masked to 248 first; unmasked
    // 255 would give the same numbers as alpha.
    QTest::newRow("Interp3 and Interp8 of white over transparent black") << Probe([] {
        quint32 i3 = 0, i8 = 0;
        hqx::Interp3(&i3, 0xFFFFFF, 0, 255, 0);
        hqx::Interp8(&i8, 0xFFFFFF, 0, 255, 0);
        return Words { i3, i8 };
    }) << Words { 0xDFD9DCD9, 0x9F9B9D9B };
    // Three words per colour, in the order y, u, v. Green is the telling one for U: -255 / 4 must
    // round down to -64, giving 64, while truncation towards zero would give 65.
    QTest::newRow("YUV of black, white, red, green") << Probe([] {
        Words out;
        for (quint32 w : { 0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u }) {
            const hqx::Yuv c = hqx::toYuv(w);
            out.insert(out.end(), { quint32(c.y), quint32(c.u), quint32(c.v) });
        }
        return out;
    }) << Words { 0, 128, 128, 191, 128, 191, 63, 191, 159, 127, 64, 159 };
    // Two colours differ when Y is more than 48 apart, U more than 7 or V more than 6, so a V
    // distance of exactly 6 is still alike. In the fifth pair V alone decides, since Y is only 36
    // apart.
    QTest::newRow("Diff pairs, both argument orders") << Probe([] {
        const quint32 pairs[][2] = {
            { 0xFF000000, 0xFF181818 }, // V 128 and 134: alike
            { 0xFF000000, 0xFF1C1C00 }, // V 128 and 135: different
            { 0xFF0000FF, 0xFF000000 }, // blue takes no part
            { 0x00FFFFFF, 0xFFFFFFFF }, // alpha takes no part
            { 0xFF000000, 0xFF313131 }, // V 128 and 140
            { 0xFF808080, 0xFF8C8080 }, // U 128 and 131, V 160 and 161: alike
            { 0xFF800000, 0xFF00A000 }, // U far apart
        };
        // Each pair adds two words, one per argument order. They must be equal, because the test
        // is symmetric.
        Words out;
        for (const auto& p : pairs)
            out.insert(
                out.end(), { quint32(hqx::Diff(p[0], p[1])), quint32(hqx::Diff(p[1], p[0])) });
        return out;
    }) << Words { 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1 };

    {
        // The result is 6 x 6 words, and the block of the centre pixel covers columns 2 and 3 of
        // rows 2 and 3, hence these indices. The centre differs from all neighbours while they are
        // alike, so it keeps 14/16 of its white: 248 * 14 / 16 = 217, or 0xD9.
        Words expected(36, B);
        for (unsigned i : { 14, 15, 20, 21 })
            expected[i] = 0xFFD9DCD9;
        QTest::newRow("hq2x lone white pixel in black") << Probe([] {
            return filtered(2, { 3, 3, { B, B, B, B, 0xFFFFFFFF, B, B, B, B } });
        }) << expected;
    }
    {
        // D is black with a quarter of white (248 / 4 = 62) and E is white with a quarter of black
        // (186). They appear only where the four blocks meet; the outer sub-pixels see clamped
        // copies of their own pixel and stay plain.
        const quint32 D = 0xFF3E3F3E, E = 0xFFBABDBA;
        QTest::newRow("hq2x checkerboard") << Probe([] {
            return filtered(2, { 2, 2, { B, 0xFFFFFFFF, 0xFFFFFFFF, B } });
        }) << Words { B, B, W, W, B, D, E, W, W, E, D, B, W, W, B, B };
    }
    {
        // Centre has pattern 10: w2 and w4 transparent black, alike each other.
        const quint32 T = 0x00000000, O = 0xFFFFFFFF;
        const Image img { 3, 3, { O, T, O, T, O, O, O, O, O } };
        // The corner sub-pixel is Blend277 and keeps 2/16 of the centre: 255, 252 and 248 all come
        // to 31 after rounding down, hence 0x1F four times. The two sub-pixels beside it are
        // Interp3 and keep 7/8, and the other six copy the centre.
        QTest::newRow("hq3x case 10, alike edge pair, clear edge neighbours")
            << Probe([img] { return blockOf(3, img, 1, 1); })
            << Words { 0x1F1F1F1F, 0xDFD9DCD9, W, 0xDFD9DCD9, W, W, W, W, W };
    }
    {
        const Image img { 3, 3, { B, B, B, B, 0xFFFFFFFF, B, B, B, B } };
        // The same image as for hq2x, but here a corner sub-pixel uses Blend211 and drops to half
        // white, 248 / 2 = 124, while the edge sub-pixels and the middle copy the centre.
        const quint32 H = 0xFF7C7E7C; // half white, half black
        QTest::newRow("hq3x lone white pixel in black") << Probe(
            [img] { return blockOf(3, img, 1, 1); }) << Words { H, W, H, W, W, W, H, W, H };
        // For this black pixel only w8 is flagged. Nine plain black words show that none of its
        // rules lets the flagged white in.
        QTest::newRow("hq3x black above a lone white pixel")
            << Probe([img] { return blockOf(3, img, 1, 0); }) << Words(9, B);
    }
    {
        // Pattern 0 around a transparent centre: colours alike, words not.
        const quint32 O = 0xFFFFFFFF, T = 0x00FFFFFF;
        const Image img { 3, 3, { O, O, O, O, T, O, O, O, O } };
        // All colours are white, so only alpha moves, by the share of the neighbours. Blend211
        // takes 2/4 of 255, which is 127, Blend521 takes 3/8, which is 95, and Blend611 takes 2/8,
        // which is 63.
        const quint32 a127 = 0x7FF8FCF8, a95 = 0x5FF8FCF8, a63 = 0x3FF8FCF8;
        QTest::newRow("hq4x transparent centre among opaque neighbours")
            << Probe([img] { return blockOf(4, img, 1, 1); })
            << Words { a127, a95, a95, a127, a95, a63, a63, a95, a95, a63, a63, a95, a127, a95, a95,
                   a127 };
    }
    {
        // Pattern 255 with every edge pair different: the block copies the centre.
        // Making w4 alike w2 changes sub-pixel 00 alone, to Blend211(5,2,4).
        const quint32 O = 0xFFFFFFFF, R = 0xFFFF0000, G = 0xFF00FF00, K = 0xFF000000;
        const Image allDifferent { 3, 3, { K, R, K, G, O, G, K, R, K } };
        // 0xF80000 and 0xFF0000 are alike under the colour test. The bottom neighbour is black
        // here instead of red, because red would also be alike w4 and change sub-pixel 30 as well.
        const Image leftAlikeTop { 3, 3, { K, R, K, 0xFFF80000, O, G, K, K, K } };
        QTest::newRow("hq4x 255, all edge pairs different")
            << Probe([allDifferent] { return blockOf(4, allDifferent, 1, 1); }) << Words(16, W);
        Words one(16, W);
        // Half white, a quarter of each red: red stays 248, green is 252 / 2 = 126 and blue 248 /
        // 2 = 124.
        one[0] = 0xFFF87E7C;
        QTest::newRow("hq4x 255, only w4 and w2 alike")
            << Probe([leftAlikeTop] { return blockOf(4, leftAlikeTop, 1, 1); }) << one;
    }
    {
        // Pattern 10 with w4 and w2 alike: 00 takes nothing of the centre, 11 copies it.
        const quint32 T = 0x00000000, O = 0xFFFFFFFF;
        const Image img { 3, 3, { O, T, O, T, O, O, O, O, O } };
        QTest::newRow("hq4x case 10, alike edge pair") << Probe([img] {
            // Index 5 is row 1, column 1 of the 4 x 4 block.
            const Words b = blockOf(4, img, 1, 1);
            return Words { b[0], b[5] };
        }) << Words { 0x00000000, W };
    }
}

// Compares word by word instead of as whole vectors, so that a failure names the index and prints
// both words in hex. The sizes are compared first because the loop indexes both vectors.
void TestHqx::examples()
{
    QFETCH(Probe, probe);
    QFETCH(Words, expected);
    const Words actual = probe();
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        QVERIFY2(actual[i] == expected[i],
            qPrintable(QStringLiteral("word %1: %2, expected %3")
                           .arg(i)
                           .arg(actual[i], 8, 16, QLatin1Char('0'))
                           .arg(expected[i], 8, 16, QLatin1Char('0'))));
}

// The grid of the top-left sub-pixel and what the turned copies make of it.
void TestHqx::hq2xGrid()
{
    // Counts how many of the 256 patterns use each code letter. As a whole map is compared, a
    // letter that is not expected fails the test just like a wrong count.
    std::map<char, int> counts;
    for (unsigned p = 0; p < 256; ++p)
        ++counts[hqx::hq2x::kGrid[p]];
    // The counts add up to 256, so moving one pattern to another letter always changes two of
    // them.
    const std::map<char, int> expected { { 'A', 64 }, { 'B', 32 }, { 'C', 32 }, { 'D', 27 },
        { 'E', 27 }, { 'F', 10 }, { 'G', 2 }, { 'H', 20 }, { 'I', 14 }, { 'J', 4 }, { 'K', 6 },
        { 'L', 8 }, { 'M', 5 }, { 'N', 5 } };
    QCOMPARE(counts, expected);

    // Collects each different row of four rules once, by linear search, since this needs only
    // equality of rules and no ordering.
    std::vector<std::vector<hqx::Rule>> distinct;
    for (unsigned p = 0; p < 256; ++p) {
        const auto rules = rulesOf(2, p);
        if (std::find(distinct.begin(), distinct.end(), rules) == distinct.end())
            distinct.push_back(rules);
    }
    // The same number is expected of hq3x and hq4x below.
    QCOMPARE(int(distinct.size()), 157);
}

// The symmetry classes of hq3x, each listed with all its patterns, and the
// facts the expanded table obeys.
void TestHqx::hq3xClasses()
{
    // Each list is in ascending order and the lists are ordered by their smallest member. The loop
    // below compares by index, so the entries of kClasses must keep this order too.
    const std::vector<std::vector<unsigned>> classes = {
        { 0 },
        { 1, 4, 32, 128 },
        { 2, 8, 16, 64 },
        { 3, 6, 9, 20, 40, 96, 144, 192 },
        { 5, 33, 132, 160 },
        { 7, 41, 148, 224 },
        { 10, 18, 72, 80 },
        { 11, 22, 104, 208 },
        { 12, 17, 34, 48, 65, 68, 130, 136 },
        { 13, 21, 35, 97, 134, 168, 176, 196 },
        { 14, 19, 42, 73, 84, 112, 146, 200 },
        { 15, 23, 43, 105, 150, 212, 232, 240 },
        { 24, 66 },
        { 25, 28, 56, 67, 70, 98, 152, 194 },
        { 26, 74, 82, 88 },
        { 27, 30, 75, 86, 106, 120, 210, 216 },
        { 29, 99, 184, 198 },
        { 31, 107, 214, 248 },
        { 36, 129 },
        { 37, 133, 161, 164 },
        { 38, 44, 52, 100, 131, 137, 145, 193 },
        { 39, 45, 135, 149, 169, 180, 225, 228 },
        { 46, 116, 147, 201 },
        { 47, 151, 233, 244 },
        { 49, 69, 140, 162 },
        { 50, 76, 81, 138 },
        { 51, 77, 85, 113, 142, 170, 178, 204 },
        { 53, 101, 141, 163, 166, 172, 177, 197 },
        { 54, 108, 139, 209 },
        { 55, 109, 143, 171, 182, 213, 236, 241 },
        { 57, 71, 156, 226 },
        { 58, 78, 83, 89, 92, 114, 154, 202 },
        { 59, 79, 87, 121, 158, 220, 234, 242 },
        { 60, 102, 153, 195 },
        { 61, 103, 157, 185, 188, 199, 227, 230 },
        { 62, 110, 118, 124, 155, 203, 211, 217 },
        { 63, 111, 159, 215, 235, 246, 249, 252 },
        { 90 },
        { 91, 94, 122, 218 },
        { 93, 115, 186, 206 },
        { 95, 123, 222, 250 },
        { 117, 174, 179, 205 },
        { 119, 125, 187, 190, 207, 221, 238, 243 },
        { 126, 219 },
        { 127, 223, 251, 254 },
        { 165 },
        { 167, 173, 181, 229 },
        { 175, 183, 237, 245 },
        { 189, 231 },
        { 191, 239, 247, 253 },
        { 255 },
    };
    // The number follows from counting the patterns each symmetry leaves unchanged: 256 for the
    // identity, 4 for each quarter turn, 16 for the half turn and 32 for each of four mirrors, 408
    // in all, divided by 8.
    QCOMPARE(int(std::size(hqx::hq3x::kClasses)), 51);
    QCOMPARE(int(classes.size()), 51);
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const unsigned rep = hqx::hq3x::kClasses[i].pattern;
        // Pushes the representative through all eight symmetries. A symmetric pattern comes back
        // several times: 1 yields 1, 4, 32 and 128 twice each.
        std::vector<unsigned> orbit;
        for (int g = 0; g < 8; ++g)
            orbit.push_back(hqx::hq3x::pushed(rep, hqx::hq3x::symmetryMap(g).k));
        // Sorting puts equal patterns next to each other, which std::unique needs, and also gives
        // the order the lists above use.
        std::sort(orbit.begin(), orbit.end());
        orbit.erase(std::unique(orbit.begin(), orbit.end()), orbit.end());
        QCOMPARE(orbit, classes[i]);
    }

    std::vector<std::vector<hqx::Rule>> distinct;
    // Runs parallel to distinct: entry i is the first pattern that showed row i. Later patterns
    // with the same row are compared with it under the mask 0x5A, which is 2 + 8 + 16 + 64.
    std::vector<unsigned> firstOf;
    for (unsigned p = 0; p < 256; ++p) {
        const auto rules = rulesOf(3, p);
        // Index 4 is the middle of the 3 x 3 block, which must copy the centre for every pattern.
        QCOMPARE(describe(rules[4]), QStringLiteral("Copy(5)"));
        const auto it = std::find(distinct.begin(), distinct.end(), rules);
        if (it == distinct.end()) {
            distinct.push_back(rules);
            firstOf.push_back(p);
        } else {
            // Cases that share all nine rules agree in the flags of w2, w4, w6, w8.
            QCOMPARE(p & 0x5A, firstOf[std::size_t(it - distinct.begin())] & 0x5A);
        }
        // A test between wi and wj is named only when both are flagged.
        for (const hqx::Rule& r : rules)
            if (r.conditional())
                QVERIFY2((p & hqx::bitOf(r.t1)) && (p & hqx::bitOf(r.t2)),
                    qPrintable(QStringLiteral("pattern %1: %2").arg(p).arg(describe(r))));
    }
    QCOMPARE(int(distinct.size()), 157);
}

// The corner rules of hq4x and what the four corner views make of them.
void TestHqx::hq4xCornerRules()
{
    // Every view pattern with positions 2 and 4 flagged is listed exactly once.
    int listed[256] = {};
    // Entry 0 of a list is skipped and a zero ends it early. Zero can serve as the end mark
    // because pattern 0 has neither position flagged and so never belongs in a list.
    for (const auto& list : hqx::hq4x::kBothEdgeRules)
        for (int i = 1; i < 21 && list[i] != 0; ++i)
            ++listed[list[i]];
    for (unsigned t = 0; t < 256; ++t) {
        // Bit 2 stands for position 2 and bit 8 for position 4. A quarter of the 256 views, 64,
        // have both and must be listed once; the others must not be listed at all.
        const bool bothEdges = (t & 2) && (t & 8);
        QVERIFY2(listed[t] == (bothEdges ? 1 : 0), qPrintable(QString::number(t)));
        QVERIFY(hqx::hq4x::cornerRule(t) >= 1 && hqx::hq4x::cornerRule(t) <= 16);
    }

    std::vector<std::vector<hqx::Rule>> distinct;
    for (unsigned p = 0; p < 256; ++p) {
        const auto rules = rulesOf(4, p);
        if (std::find(distinct.begin(), distinct.end(), rules) == distinct.end())
            distinct.push_back(rules);
    }
    QCOMPARE(int(distinct.size()), 157);

    // Flags of corner neighbours alone change nothing.
    for (unsigned p : { 1, 4, 5, 32, 33, 36, 37, 128, 129, 132, 133, 160, 161, 164, 165 })
        QVERIFY2(rulesOf(4, p) == rulesOf(4, 0), qPrintable(QString::number(p)));

    // 19 and 83 differ only in w8, yet their top-left quadrants differ: 19 leans
    // on the top-right corner's test, 83 makes none.
    const auto r19 = rulesOf(4, 19), r83 = rulesOf(4, 83);
    // These indices are the top-left 2 x 2 sub-pixels of the 4 x 4 block.
    for (int s : { 0, 1, 4, 5 })
        QVERIFY(!r83[std::size_t(s)].conditional());
    // Pattern 83 has fixed the branch that 19 takes only when w2 and w6 differ.
    QCOMPARE(describe(r83[0]), QStringLiteral("Interp8(5,4)"));
    QCOMPARE(describe(r19[0]), QStringLiteral("Interp8(5,4) if Diff(2,6), else Blend31(5,2)"));
}

// Rows of the tables written out in full, compared with the tables the
// filters are built from. Sub-pixels row by row.
void TestHqx::tellingRules_data()
{
    // A row holds the factor, the pattern and n * n rules as text, in the notation parseRule
    // reads. The pattern is the sum of 1, 2, 4, 8, 16, 32, 64 and 128 for the flagged neighbours
    // w1, w2, w3, w4, w6, w7, w8 and w9.
    QTest::addColumn<unsigned>("n");
    QTest::addColumn<unsigned>("pattern");
    QTest::addColumn<QStringList>("rules");

    QTest::newRow("hq2x 0") << 2u << 0u
                            << QStringList { "Blend211(5,2,4)", "Blend211(5,2,6)",
                                   "Blend211(5,4,8)", "Blend211(5,6,8)" };
    // With w2 flagged, the two upper sub-pixels replace it by the corner on their side, w1 or w3.
    // The lower two do not look at w2 and stay as for pattern 0.
    QTest::newRow("hq2x 2") << 2u << 2u
                            << QStringList { "Blend211(5,1,4)", "Blend211(5,3,6)",
                                   "Blend211(5,4,8)", "Blend211(5,6,8)" };
    // All four edges are flagged and no corner (2 + 8 + 16 + 64), so each sub-pixel depends on the
    // test between its own two edges and may still blend with its corner.
    QTest::newRow("hq2x 90") << 2u << 90u
                             << QStringList {
                                    "Blend31(5,1) if Diff(4,2), else Blend611(5,2,4)",
                                    "Blend31(5,3) if Diff(2,6), else Blend611(5,2,6)",
                                    "Blend31(5,7) if Diff(8,4), else Blend611(5,4,8)",
                                    "Blend31(5,9) if Diff(6,8), else Blend611(5,6,8)",
                                };
    QTest::newRow("hq2x 255") << 2u << 255u
                              << QStringList {
                                     "Copy(5) if Diff(4,2), else Blend1411(5,2,4)",
                                     "Copy(5) if Diff(2,6), else Blend1411(5,2,6)",
                                     "Copy(5) if Diff(8,4), else Blend1411(5,4,8)",
                                     "Copy(5) if Diff(6,8), else Blend1411(5,6,8)",
                                 };
    // Only w3 and w7 are unflagged. The sub-pixels on their side blend with them without a test,
    // while the other two have a flagged corner and decide by their edge pair.
    QTest::newRow("hq2x 219") << 2u << 219u
                              << QStringList {
                                     "Copy(5) if Diff(4,2), else Blend211(5,2,4)",
                                     "Blend31(5,3)",
                                     "Blend31(5,7)",
                                     "Copy(5) if Diff(6,8), else Blend211(5,6,8)",
                                 };
    // Codes M and N lean on the tests of the neighbouring sub-pixels.
    QTest::newRow("hq2x 19 (M at 00)")
        << 2u << 19u
        << QStringList { "Blend31(5,4) if Diff(2,6), else Blend521(5,2,4)",
               "Blend31(5,3) if Diff(2,6), else Blend233(5,2,6)", "Blend211(5,4,8)",
               "Blend211(5,8,9)" };

    QTest::newRow("hq3x 80 (half turn of 10)")
        << 3u << 80u
        << QStringList { "Blend211(5,4,2)", "Blend31(5,2)", "Blend31(5,3)", "Blend31(5,4)",
               "Copy(5)", "Copy(5) if Diff(6,8), else Interp3(5,6)", "Blend31(5,7)",
               "Copy(5) if Diff(6,8), else Interp3(5,8)",
               "Blend31(5,9) if Diff(6,8), else Blend277(5,6,8)" };
    QTest::newRow("hq3x 18 (mirror of 10)")
        << 3u << 18u
        << QStringList { "Blend31(5,1)", "Copy(5) if Diff(2,6), else Interp3(5,2)",
               "Blend31(5,3) if Diff(2,6), else Blend277(5,2,6)", "Blend31(5,4)", "Copy(5)",
               "Copy(5) if Diff(2,6), else Interp3(5,6)", "Blend211(5,8,4)", "Blend31(5,8)",
               "Blend31(5,9)" };
    QTest::newRow("hq3x 90") << 3u << 90u
                             << QStringList { "Blend31(5,1) if Diff(4,2), else Blend211(5,4,2)",
                                    "Copy(5)", "Blend31(5,3) if Diff(2,6), else Blend211(5,2,6)",
                                    "Copy(5)", "Copy(5)", "Copy(5)",
                                    "Blend31(5,7) if Diff(8,4), else Blend211(5,8,4)", "Copy(5)",
                                    "Blend31(5,9) if Diff(6,8), else Blend211(5,6,8)" };
    // Compared with 90 the corners are flagged as well, so where an edge pair differs the corner
    // sub-pixel copies the centre instead of blending with w1, w3, w7 or w9.
    QTest::newRow("hq3x 255") << 3u << 255u
                              << QStringList { "Copy(5) if Diff(4,2), else Blend211(5,4,2)",
                                     "Copy(5)", "Copy(5) if Diff(2,6), else Blend211(5,2,6)",
                                     "Copy(5)", "Copy(5)", "Copy(5)",
                                     "Copy(5) if Diff(8,4), else Blend211(5,8,4)", "Copy(5)",
                                     "Copy(5) if Diff(6,8), else Blend211(5,6,8)" };
    // Diagonal flags alone change nothing; a diagonal next to a flagged edge does.
    QTest::newRow("hq3x 165 like 0")
        << 3u << 165u
        << QStringList { "Blend211(5,4,2)", "Blend31(5,2)", "Blend211(5,2,6)", "Blend31(5,4)",
               "Copy(5)", "Blend31(5,6)", "Blend211(5,8,4)", "Blend31(5,8)", "Blend211(5,6,8)" };
    QTest::newRow("hq3x 3") << 3u << 3u
                            << QStringList { "Blend31(5,4)", "Copy(5)", "Blend31(5,3)",
                                   "Blend31(5,4)", "Copy(5)", "Blend31(5,6)", "Blend211(5,8,4)",
                                   "Blend31(5,8)", "Blend211(5,6,8)" };

    // Only w1, w2 and w6 are flagged, so Diff(2,6) is the one test that appears. It reaches across
    // the whole top row; in the alike case sub-pixel 03 is Blend11(2,6) and takes nothing from the
    // centre. The lower two rows make no test.
    QTest::newRow("hq4x 19") << 4u << 19u
                             << QStringList {
                                    "Interp8(5,4) if Diff(2,6), else Blend31(5,2)",
                                    "Interp3(5,4) if Diff(2,6), else Blend31(2,5)",
                                    "Blend31(5,3) if Diff(2,6), else Interp8(2,6)",
                                    "Interp8(5,3) if Diff(2,6), else Blend11(2,6)",
                                    "Interp8(5,4)",
                                    "Interp3(5,4)",
                                    "Interp3(5,3) if Diff(2,6), else Blend611(5,2,6)",
                                    "Blend31(5,3) if Diff(2,6), else Blend211(6,2,5)",
                                    "Blend521(5,4,8)",
                                    "Blend611(5,4,8)",
                                    "Interp3(5,9)",
                                    "Blend31(5,9)",
                                    "Blend211(5,4,8)",
                                    "Blend521(5,8,4)",
                                    "Blend521(5,8,9)",
                                    "Interp8(5,9)",
                                };
    // The share of the centre grows inwards: 2/4 in the corners, 5/8 along the sides and 6/8 in
    // the four inner sub-pixels.
    QTest::newRow("hq4x 0") << 4u << 0u
                            << QStringList {
                                   "Blend211(5,2,4)",
                                   "Blend521(5,2,4)",
                                   "Blend521(5,2,6)",
                                   "Blend211(5,2,6)",
                                   "Blend521(5,4,2)",
                                   "Blend611(5,2,4)",
                                   "Blend611(5,2,6)",
                                   "Blend521(5,6,2)",
                                   "Blend521(5,4,8)",
                                   "Blend611(5,4,8)",
                                   "Blend611(5,6,8)",
                                   "Blend521(5,6,8)",
                                   "Blend211(5,4,8)",
                                   "Blend521(5,8,4)",
                                   "Blend521(5,8,6)",
                                   "Blend211(5,6,8)",
                               };
    // Only the four corner sub-pixels make a test, each on its own edge pair; the other twelve
    // always copy.
    QTest::newRow("hq4x 255") << 4u << 255u
                              << QStringList {
                                     "Copy(5) if Diff(4,2), else Blend211(5,2,4)",
                                     "Copy(5)",
                                     "Copy(5)",
                                     "Copy(5) if Diff(2,6), else Blend211(5,2,6)",
                                     "Copy(5)",
                                     "Copy(5)",
                                     "Copy(5)",
                                     "Copy(5)",
                                     "Copy(5)",
                                     "Copy(5)",
                                     "Copy(5)",
                                     "Copy(5)",
                                     "Copy(5) if Diff(8,4), else Blend211(5,4,8)",
                                     "Copy(5)",
                                     "Copy(5)",
                                     "Copy(5) if Diff(6,8), else Blend211(5,6,8)",
                                 };
}

// Compares a whole row of the table with its written form. parseRule normalizes what it reads, so
// a table entry matches only if it is in normalized form as well.
void TestHqx::tellingRules()
{
    QFETCH(unsigned, n);
    QFETCH(unsigned, pattern);
    QFETCH(QStringList, rules);
    // Checked first, as the loop indexes the list up to n * n.
    QCOMPARE(unsigned(rules.size()), n * n);
    const auto actual = rulesOf(n, pattern);
    for (unsigned s = 0; s < n * n; ++s) {
        const hqx::Rule want = parseRule(rules[int(s)]);
        // Text that cannot be read comes back with kernel 255. Reporting it here separates a
        // typing error in the test from a wrong table entry.
        QVERIFY2(want.yes.kernel < hqx::KernelCount, qPrintable("unreadable: " + rules[int(s)]));
        QVERIFY2(actual[s] == want,
            qPrintable(QStringLiteral("sub-pixel %1%2: %3, expected %4")
                           .arg(s / n)
                           .arg(s % n)
                           .arg(describe(actual[s]), rules[int(s)])));
    }
}

// Every conditional rule tests one of the four pairs of adjacent edge
// neighbours; the numbers of cases naming 0..4 distinct tests are fixed.
void TestHqx::onlyEdgeTests_data()
{
    // Index i of the list is the number of patterns whose rules name i different tests, so each
    // list adds up to 256.
    QTest::addColumn<unsigned>("n");
    QTest::addColumn<QList<int>>("casesByTestCount"); // empty: not checked
    QTest::newRow("hq2x") << 2u << QList<int>();
    QTest::newRow("hq3x") << 3u << QList<int> { 112, 88, 46, 4, 6 };
    QTest::newRow("hq4x") << 4u << QList<int> { 112, 88, 46, 4, 6 };
}

void TestHqx::onlyEdgeTests()
{
    QFETCH(unsigned, n);
    QFETCH(QList<int>, casesByTestCount);
    QList<int> counts(5, 0);
    for (unsigned p = 0; p < 256; ++p) {
        // One bit per test index, so a test named by several sub-pixels counts once: hq3x pattern
        // 80 names Diff(6,8) in three rules and still counts as one test.
        unsigned mask = 0;
        for (const hqx::Rule& r : rulesOf(n, p)) {
            if (!r.conditional())
                continue;
            // Index 0 marks a pair that is not one of the four edge pairs.
            QVERIFY2(hqx::testIndex(r.t1, r.t2) != 0,
                qPrintable(QStringLiteral("pattern %1: %2").arg(p).arg(describe(r))));
            mask |= 1u << hqx::testIndex(r);
        }
        // At most four bits can be set, which is why counts has five entries.
        ++counts[qPopulationCount(mask)];
    }
    if (!casesByTestCount.isEmpty())
        QCOMPARE(counts, casesByTestCount);
}

// The filters agree with a slow interpreter of the same tables that computes
// each channel separately: this checks the walk, the edges, the pattern, the
// colour tests and the packed kernels of every block writer together.
void TestHqx::matchesReference_data()
{
    QTest::addColumn<unsigned>("n");
    QTest::addColumn<unsigned>("w");
    QTest::addColumn<unsigned>("h");
    QTest::addColumn<int>("images");
    for (unsigned n : kFactors) {
        // The small sizes exercise clamping: in a 1x1 image every neighbour is the pixel itself,
        // and in a single row or column two opposite sides are clamped at every pixel. The 31x23
        // images supply the bulk of the patterns, 713 pixels each.
        QTest::addRow("hq%ux 1x1", n) << n << 1u << 1u << 20;
        QTest::addRow("hq%ux one row", n) << n << 9u << 1u << 20;
        QTest::addRow("hq%ux one column", n) << n << 1u << 9u << 20;
        QTest::addRow("hq%ux 2x3", n) << n << 2u << 3u << 40;
        QTest::addRow("hq%ux 31x23", n) << n << 31u << 23u << 40;
    }
}

// The reference reads the same table as the filter, so a wrong entry in the table would not show
// here; the tests of the tables above are there for that. What shows is a filter that does not do
// what its table says.
void TestHqx::matchesReference()
{
    QFETCH(unsigned, n);
    QFETCH(unsigned, w);
    QFETCH(unsigned, h);
    QFETCH(int, images);
    const FilterInfo f = filterFor(n);
    // The seed depends on the row's values alone, so a row gives the same images even when it is
    // run by itself.
    QRandomGenerator rng(1234 + n * 100 + w * 10 + h);
    for (int i = 0; i < images; ++i) {
        const Image src = randomImage(rng, w, h);
        const Image want = reference(src, n, f.rules);
        const Image got = run(f.filter, n, src);
        for (std::size_t k = 0; k < got.px.size(); ++k)
            QVERIFY2(got.px[k] == want.px[k],
                qPrintable(QStringLiteral("image %1, word %2 (x %3, y %4): %5, expected %6")
                               .arg(i)
                               .arg(k)
                               .arg(k % got.w)
                               .arg(k / got.w)
                               .arg(got.px[k], 8, 16, QLatin1Char('0'))
                               .arg(want.px[k], 8, 16, QLatin1Char('0'))));
    }
}

// Filtering a turned or mirrored image gives the filtered image turned or
// mirrored the same way.
void TestHqx::symmetry_data()
{
    QTest::addColumn<unsigned>("n");
    QTest::addColumn<Turn>("turn");
    const std::pair<const char*, Turn> turns[] = {
        { "quarter turn", Turn::Quarter },
        { "half turn", Turn::Half },
        { "three quarter turns", Turn::ThreeQuarters },
        { "mirror left-right", Turn::MirrorLeftRight },
        { "mirror top-bottom", Turn::MirrorTopBottom },
        { "mirror main diagonal", Turn::Transpose },
        { "mirror other diagonal", Turn::AntiTranspose },
    };
    // Seven turns for three factors make 21 rows; the identity is left out because it would
    // compare a result with itself.
    for (unsigned n : kFactors)
        for (const auto& t : turns)
            QTest::addRow("hq%ux %s", n, t.first) << n << t.second;
}

void TestHqx::symmetry()
{
    QFETCH(unsigned, n);
    QFETCH(Turn, turn);
    const Filter f = filterFor(n).filter;
    QRandomGenerator rng(77 + n);
    for (int i = 0; i < 30; ++i) {
        // Widths run from 9 to 16 and heights from 5 to 12, so most images are not square and a
        // mix-up of width and height shows after a quarter turn.
        const Image src = randomImage(rng, 9 + rng.bounded(8), 5 + rng.bounded(8));
        // Turns before filtering on one side and after it on the other. Image equality includes
        // width and height: a 9 x 5 image turned by a quarter must give 5n x 9n on both sides.
        QVERIFY2(run(f, n, turned(src, turn)) == turned(run(f, n, src), turn),
            qPrintable(QStringLiteral("image %1").arg(i)));
    }
}

// Every destination word of the enlarged image is written, nothing outside it
// (guard bands before and after, row padding of a wider stride) is touched,
// and the source is left as it was.
void TestHqx::coverage_data()
{
    QTest::addColumn<unsigned>("n");
    QTest::addColumn<unsigned>("w");
    QTest::addColumn<unsigned>("h");
    // Must be a multiple of four, because coverage() counts the stride in whole words.
    QTest::addColumn<unsigned>("padding"); // bytes past n·w·4 in each row
    for (unsigned n : kFactors) {
        // The padding still gives each row a length, so there are words between the guards and all
        // of them must stay untouched.
        QTest::addRow("hq%ux width 0", n) << n << 0u << 5u << 16u;
        QTest::addRow("hq%ux height 0", n) << n << 5u << 0u << 0u;
        QTest::addRow("hq%ux 1x1", n) << n << 1u << 1u << 0u;
        QTest::addRow("hq%ux 7x1", n) << n << 7u << 1u << 0u;
        QTest::addRow("hq%ux 1x7", n) << n << 1u << 7u << 0u;
        QTest::addRow("hq%ux 13x9", n) << n << 13u << 9u << 0u;
        QTest::addRow("hq%ux 13x9 wider rows", n) << n << 13u << 9u << 12u;
    }
}

void TestHqx::coverage()
{
    QFETCH(unsigned, n);
    QFETCH(unsigned, w);
    QFETCH(unsigned, h);
    QFETCH(unsigned, padding);
    // Red 0xFF is beyond any masked or blended colour, so no output word can
    // equal the sentinel.
    constexpr quint32 sentinel = 0xA5FFFFFF;
    // Wide enough to catch a write that runs somewhat past either end while staying inside the
    // vector, where it can be seen.
    constexpr std::size_t guard = 64; // words on each side

    QRandomGenerator rng(5 + w * h);
    Image src = randomImage(rng, w, h);
    const Words original = src.px;
    // For hq2x at 13x9 with 12 bytes of padding a row is 2 * 13 * 4 + 12 = 116 bytes, or 29 words,
    // of which 26 belong to the image and 3 must keep the sentinel.
    const std::size_t strideBytes = std::size_t(n) * w * 4 + padding;
    const std::size_t strideWords = strideBytes / 4;
    Words dst(guard + strideWords * n * h + guard, sentinel);

    // The filter is handed the address behind the front guard and learns the row length only from
    // the stride in bytes.
    filterFor(n).filter(reinterpret_cast<unsigned char*>(src.px.data()),
        reinterpret_cast<unsigned char*>(dst.data() + guard), w, h, unsigned(strideBytes));

    QCOMPARE(src.px, original);
    for (std::size_t i = 0; i < dst.size(); ++i) {
        // The order of the conditions matters: i >= guard comes first so that the unsigned i -
        // guard cannot wrap, and the range check keeps the remainder from being taken when there
        // are no rows. With 29 words per row, offset 25 is inside, 26 is padding and 29 starts the
        // next row.
        const bool inside = i >= guard && i < guard + strideWords * n * h
            && (i - guard) % strideWords < std::size_t(n) * w;
        if (inside)
            QVERIFY2(dst[i] != sentinel, qPrintable(QStringLiteral("word %1 not written").arg(i)));
        else
            QVERIFY2(dst[i] == sentinel, qPrintable(QStringLiteral("word %1 overwritten").arg(i)));
    }
}

// Provides a main() with a QCoreApplication only, so the tests run without a display. The moc
// output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestHqx)
#include "tst_hqx.moc"
