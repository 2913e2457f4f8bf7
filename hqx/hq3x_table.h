#pragma once

// The hq3x rule table: nine rules per pattern, sub-pixels row by row
// (00, 01, 02, 10, 11, 12, 20, 21, 22).
//
// Held compactly as one row per class of patterns that the eight turns and
// mirrors of the square carry onto each other, for the smallest pattern of the
// class; the other patterns of the class take the row through the symmetry
// that maps the representative onto them.

#include "hqx/hqx_common.h"

namespace hqx {
namespace hq3x {

// Cell codes. In a corner column: C copies the centre, Diag31 is Blend31 of
// the centre and the neighbour given with it, X211, X277 and X11 blend the
// centre with the corner's two edge neighbours (X11 the two alone). In an edge
// column, with E its edge neighbour: E31 = Blend31(5,E), E13 = Blend31(E,5),
// EI3 = Interp3(5,E).
enum Code : std::uint8_t { C, X211, X277, X11, Diag31, E31, E13, EI3 };

struct Pick {
    Code code = C;
    std::uint8_t k = 0;
    constexpr Pick() = default;
    constexpr Pick(Code c)
        : code(c)
    {
    } // NOLINT: a bare code is a pick
    constexpr Pick(Code c, int n)
        : code(c)
        , k(std::uint8_t(n))
    {
    }
};

constexpr Pick D31(int k)
{
    return Pick(Diag31, k);
}

// A cell: `yes` alone, or `yes` if the test (42, 26, 68 or 84) reports
// different, else `no`.
struct Cell {
    Pick yes, no;
    std::uint8_t test = 0;
    constexpr Cell() = default;
    constexpr Cell(Pick p)
        : yes(p)
    {
    } // NOLINT: an unconditional cell
    constexpr Cell(Code c)
        : yes(c)
    {
    } // NOLINT: an unconditional cell
    constexpr Cell(int t, Pick a, Pick b)
        : yes(a)
        , no(b)
        , test(std::uint8_t(t))
    {
    }
};

constexpr Cell If(int test, Pick a, Pick b)
{
    return Cell(test, a, b);
}

struct ClassRow {
    std::uint8_t pattern;
    Cell cells[8]; // sub-pixels 00, 01, 02, 10, 12, 20, 21, 22; 11 always copies
};

// clang-format off
inline constexpr ClassRow kClasses[] = {
    {0, {X211, E31, X211, E31, E31, X211, E31, X211}},
    {1, {X211, E31, X211, E31, E31, X211, E31, X211}},
    {2, {D31(1), C, D31(3), E31, E31, X211, E31, X211}},
    {3, {D31(4), C, D31(3), E31, E31, X211, E31, X211}},
    {5, {X211, E31, X211, E31, E31, X211, E31, X211}},
    {7, {D31(4), C, D31(6), E31, E31, X211, E31, X211}},
    {10, {If(42, D31(1), X277), If(42, C, EI3), D31(3), If(42, C, EI3), E31, D31(7), E31, X211}},
    {11, {If(42, C, X277), If(42, C, EI3), D31(3), If(42, C, EI3), E31, D31(7), E31, X211}},
    {12, {D31(1), E31, X211, C, E31, D31(7), E31, X211}},
    {13, {D31(2), E31, X211, C, E31, D31(7), E31, X211}},
    {14, {If(42, D31(1), X11), If(42, C, E13), If(42, D31(6), X211), If(42, C, E31), E31, D31(7), E31, X211}},
    {15, {If(42, C, X11), If(42, C, E13), If(42, D31(6), X211), If(42, C, E31), E31, D31(7), E31, X211}},
    {24, {D31(1), E31, D31(3), C, C, D31(7), E31, D31(9)}},
    {25, {D31(2), E31, D31(3), C, C, D31(7), E31, D31(9)}},
    {26, {If(42, C, X277), C, If(26, C, X277), If(42, C, EI3), If(26, C, EI3), D31(7), E31, D31(9)}},
    {27, {If(42, C, X277), If(42, C, EI3), D31(3), If(42, C, EI3), C, D31(7), E31, D31(9)}},
    {29, {D31(2), E31, D31(2), C, C, D31(7), E31, D31(9)}},
    {31, {If(42, C, X277), C, If(26, C, X277), If(42, C, EI3), If(26, C, EI3), D31(7), E31, D31(9)}},
    {36, {X211, E31, X211, E31, E31, X211, E31, X211}},
    {37, {X211, E31, X211, E31, E31, X211, E31, X211}},
    {38, {D31(1), C, D31(6), E31, E31, X211, E31, X211}},
    {39, {D31(4), C, D31(6), E31, E31, X211, E31, X211}},
    {46, {If(42, D31(1), X211), C, D31(6), C, E31, D31(8), E31, X211}},
    {47, {If(42, C, X211), C, D31(6), C, E31, D31(8), E31, X211}},
    {49, {X211, E31, D31(3), E31, C, X211, E31, D31(9)}},
    {50, {D31(1), If(26, C, EI3), If(26, D31(3), X277), E31, If(26, C, EI3), X211, E31, D31(9)}},
    {51, {If(26, D31(4), X211), If(26, C, E13), If(26, D31(3), X11), E31, If(26, C, E31), X211, E31, D31(9)}},
    {53, {X211, E31, D31(2), E31, C, X211, E31, D31(9)}},
    {54, {D31(1), If(26, C, EI3), If(26, C, X277), E31, If(26, C, EI3), X211, E31, D31(9)}},
    {55, {If(26, D31(4), X211), If(26, C, E13), If(26, C, X11), E31, If(26, C, E31), X211, E31, D31(9)}},
    {57, {D31(2), E31, D31(3), C, C, D31(8), E31, D31(9)}},
    {58, {If(42, D31(1), X211), C, If(26, D31(3), X211), C, C, D31(8), E31, D31(9)}},
    {59, {If(42, C, X277), If(42, C, EI3), If(26, D31(3), X211), If(42, C, EI3), C, D31(8), E31, D31(9)}},
    {60, {D31(1), E31, D31(2), C, C, D31(8), E31, D31(9)}},
    {61, {D31(2), E31, D31(2), C, C, D31(8), E31, D31(9)}},
    {62, {D31(1), If(26, C, EI3), If(26, C, X277), C, If(26, C, EI3), D31(8), E31, D31(9)}},
    {63, {If(42, C, X211), C, If(26, C, X277), C, If(26, C, EI3), D31(8), E31, D31(9)}},
    {90, {If(42, D31(1), X211), C, If(26, D31(3), X211), C, C, If(84, D31(7), X211), C, If(68, D31(9), X211)}},
    {91, {If(42, C, X277), If(42, C, EI3), If(26, D31(3), X211), If(42, C, EI3), C, If(84, D31(7), X211), C, If(68, D31(9), X211)}},
    {93, {D31(2), E31, D31(2), C, C, If(84, D31(7), X211), C, If(68, D31(9), X211)}},
    {95, {If(42, C, X277), C, If(26, C, X277), If(42, C, EI3), If(26, C, EI3), D31(7), C, D31(9)}},
    {117, {X211, E31, D31(2), E31, C, D31(4), C, If(68, D31(9), X211)}},
    {119, {If(26, D31(4), X211), If(26, C, E13), If(26, C, X11), E31, If(26, C, E31), D31(4), C, D31(9)}},
    {126, {D31(1), If(26, C, EI3), If(26, C, X277), If(84, C, EI3), If(26, C, EI3), If(84, C, X277), If(84, C, EI3), D31(9)}},
    {127, {If(42, C, X211), If(42, C, EI3), If(26, C, X277), If(42, C, EI3), If(26, C, EI3), If(84, C, X277), If(84, C, EI3), D31(9)}},
    {165, {X211, E31, X211, E31, E31, X211, E31, X211}},
    {167, {D31(4), C, D31(6), E31, E31, X211, E31, X211}},
    {175, {If(42, C, X211), C, D31(6), C, E31, D31(8), E31, X211}},
    {189, {D31(2), E31, D31(2), C, C, D31(8), E31, D31(8)}},
    {191, {If(42, C, X211), C, If(26, C, X211), C, C, D31(8), E31, D31(8)}},
    {255, {If(42, C, X211), C, If(26, C, X211), C, C, If(84, C, X211), C, If(68, C, X211)}},
};
// clang-format on

// The eight symmetries of the 3 x 3 square as maps of (row, column), 0..2:
// identity, quarter turn clockwise, half turn, quarter turn anticlockwise,
// mirror left-right, mirror top-bottom, mirror in the diagonal through w1 and
// w9, mirror in the diagonal through w3 and w7.
constexpr int symmetric(int g, int r, int c, bool wantRow)
{
    int nr = r, nc = c;
    switch (g) {
    case 1:
        nr = c, nc = 2 - r;
        break;
    case 2:
        nr = 2 - r, nc = 2 - c;
        break;
    case 3:
        nr = 2 - c, nc = r;
        break;
    case 4:
        nc = 2 - c;
        break;
    case 5:
        nr = 2 - r;
        break;
    case 6:
        nr = c, nc = r;
        break;
    case 7:
        nr = 2 - c, nc = 2 - r;
        break;
    }
    return wantRow ? nr : nc;
}

// Neighbour numbers 1..9 under symmetry g (index 0 stays 0).
struct SymmetryMap {
    std::uint8_t k[10];
};

constexpr SymmetryMap symmetryMap(int g)
{
    SymmetryMap m {};
    for (int k = 1; k <= 9; ++k) {
        const int r = (k - 1) / 3, c = (k - 1) % 3;
        m.k[k] = std::uint8_t(3 * symmetric(g, r, c, true) + symmetric(g, r, c, false) + 1);
    }
    return m;
}

// The pattern in which neighbour map[k] is flagged exactly when k is flagged
// in p.
constexpr unsigned pushed(unsigned p, const std::uint8_t* map)
{
    unsigned q = 0;
    for (int k = 1; k <= 9; ++k)
        if (k != 5 && (p & bitOf(k)))
            q |= bitOf(map[k]);
    return q;
}

// Sub-pixel index (row · 3 + column) of each cell column.
inline constexpr int kCellSubPixel[8] = { 0, 1, 2, 3, 5, 6, 7, 8 };

constexpr Op resolve(const Pick& p, int subPixel)
{
    constexpr std::uint8_t pair[9][2] = { { 4, 2 }, { 0, 0 }, { 2, 6 }, { 0, 0 }, { 0, 0 },
        { 0, 0 }, { 8, 4 }, { 0, 0 }, { 6, 8 } };
    constexpr std::uint8_t edge[9] = { 0, 2, 0, 4, 0, 6, 0, 8, 0 };
    const int a = pair[subPixel][0], b = pair[subPixel][1], e = edge[subPixel];
    Op bad;
    bad.kernel = KernelCount;
    switch (p.code) {
    case C:
        return K(Copy, 5);
    case X211:
        return a ? K(Blend211, 5, a, b) : bad;
    case X277:
        return a ? K(Blend277, 5, a, b) : bad;
    case X11:
        return a ? K(Blend11, a, b) : bad;
    case Diag31:
        return a ? K(Blend31, 5, p.k) : bad;
    case E31:
        return e ? K(Blend31, 5, e) : bad;
    case E13:
        return e ? K(Blend31, e, 5) : bad;
    case EI3:
        return e ? K(Interp3K, 5, e) : bad;
    }
    return bad;
}

constexpr Rule resolve(const Cell& cell, int subPixel)
{
    if (cell.test == 0)
        return normalized(Rule(resolve(cell.yes, subPixel)));
    return normalized(Rule(
        cell.test / 10, cell.test % 10, resolve(cell.yes, subPixel), resolve(cell.no, subPixel)));
}

struct Built {
    RuleTable<9> rules {};
    bool valid = true; // every cell readable, symmetric images agree, all 256 covered
};

constexpr Built build()
{
    Built out;
    bool filled[256] = {};
    for (const ClassRow& row : kClasses) {
        Rule base[9];
        base[4] = Rule(K(Copy, 5));
        for (int i = 0; i < 8; ++i) {
            base[kCellSubPixel[i]] = resolve(row.cells[i], kCellSubPixel[i]);
            if (base[kCellSubPixel[i]].yes.kernel >= KernelCount
                || base[kCellSubPixel[i]].no.kernel >= KernelCount)
                out.valid = false;
        }
        for (int g = 0; g < 8; ++g) {
            const SymmetryMap m = symmetryMap(g);
            const unsigned p = pushed(row.pattern, m.k);
            for (int s = 0; s < 9; ++s) {
                const Rule r = renumbered(base[s], m.k);
                const int t = m.k[s + 1] - 1;
                if (filled[p] && out.rules[p][t] != r)
                    out.valid = false;
                out.rules[p][t] = r;
            }
            filled[p] = true;
        }
    }
    for (bool f : filled)
        if (!f)
            out.valid = false;
    return out;
}

inline constexpr Built kBuilt = build();
static_assert(kBuilt.valid, "hq3x classes must cover every pattern consistently");

inline constexpr RuleTable<9> kRules = kBuilt.rules;

} // namespace hq3x
} // namespace hqx
