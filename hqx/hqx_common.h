#pragma once

// Shared machinery of the hq2x, hq3x and hq4x filters: the colour test, the
// blending kernels, the rule records the three tables are made of, and the
// walk over the source that hands every pixel's neighbourhood to the block
// writer of its pattern.
//
// The rule tables are built at compile time from compact data (see the
// hqN_table.h headers). Every one of the 256 patterns gets its own block
// writer, instantiated from the table so that it is straight-line code that
// makes only the colour tests its rules need.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace hqx {

using u32 = std::uint32_t;

// Colour bits that take part in blending: red and blue keep their upper five
// bits, green its upper six. With these bits cleared, a weighted sum of whole
// words with a divisor of 2 or 4 never carries from one channel into the next.
constexpr u32 kColourMask = 0xF8FCF8;

// ---------------------------------------------------------------------------
// Colour test

struct Yuv {
    int y, u, v;
};

// Only red and green take part. U rounds towards minus infinity; the offset
// of 256 keeps the shifted value non-negative so the shift is a plain floor.
constexpr Yuv toYuv(u32 w)
{
    const int r = int((w >> 16) & 0xFF);
    const int g = int((w >> 8) & 0xFF);
    return { (r + 2 * g) >> 2, 64 + ((r - g + 256) >> 2), 128 + ((r + g) >> 3) };
}

constexpr int absDiff(int a, int b)
{
    return a > b ? a - b : b - a;
}

constexpr bool differ(const Yuv& p, const Yuv& q)
{
    return absDiff(p.y, q.y) > 48 || absDiff(p.u, q.u) > 7 || absDiff(p.v, q.v) > 6;
}

// True when the two words differ visibly. Blue and alpha take no part.
constexpr bool Diff(u32 p, u32 q)
{
    return differ(toYuv(p), toYuv(q));
}

// Pattern bit of neighbour k (1..9, 5 being the centre, which has none).
constexpr unsigned bitOf(int k)
{
    constexpr unsigned bits[10] = { 0, 1, 2, 4, 8, 0, 16, 32, 64, 128 };
    return bits[k];
}

// ---------------------------------------------------------------------------
// Kernels

enum Kernel : std::uint8_t {
    Copy,
    Blend31,
    Blend211,
    Blend11,
    Blend521,
    Blend611,
    Blend233,
    Blend1411,
    Blend277,
    Interp3K,
    Interp8K,
    KernelCount
};

// Weights in argument order and the divisor as a shift.
struct KernelShape {
    std::uint8_t w[3];
    std::uint8_t shift;
};

inline constexpr KernelShape kKernelShapes[KernelCount] = {
    { { 1, 0, 0 }, 0 }, // Copy
    { { 3, 1, 0 }, 2 }, // Blend31
    { { 2, 1, 1 }, 2 }, // Blend211
    { { 1, 1, 0 }, 1 }, // Blend11
    { { 5, 2, 1 }, 3 }, // Blend521
    { { 6, 1, 1 }, 3 }, // Blend611
    { { 2, 3, 3 }, 3 }, // Blend233
    { { 14, 1, 1 }, 4 }, // Blend1411
    { { 2, 7, 7 }, 4 }, // Blend277
    { { 7, 1, 0 }, 3 }, // Interp3
    { { 5, 3, 0 }, 3 }, // Interp8
};

constexpr int arity(Kernel k)
{
    const KernelShape& s = kKernelShapes[k];
    return s.w[2] ? 3 : s.w[1] ? 2 : 1;
}

// Applies kernel K to masked colours c0..c2 and alphas a0..a2 (arguments past
// the kernel's arity are ignored). Each channel is the floor of its weighted
// mean; the packed forms below are exact because the colours are masked.
template<int K> inline u32 blend(u32 c0, u32 c1, u32 c2, u32 a0, u32 a1, u32 a2)
{
    constexpr KernelShape s = kKernelShapes[K];
    constexpr u32 w0 = s.w[0], w1 = s.w[1], w2 = s.w[2];
    if constexpr (s.shift == 0) {
        (void)c1, (void)c2, (void)a1, (void)a2;
        return (a0 << 24) | c0;
    } else {
        u32 asum = w0 * a0;
        if constexpr (w1 != 0)
            asum += w1 * a1;
        if constexpr (w2 != 0)
            asum += w2 * a2;
        if constexpr (s.shift <= 2) {
            u32 csum = w0 * c0;
            if constexpr (w1 != 0)
                csum += w1 * c1;
            if constexpr (w2 != 0)
                csum += w2 * c2;
            return ((asum >> s.shift) << 24) | (csum >> s.shift);
        } else {
            constexpr u32 rbMask = s.shift == 3 ? 0x07F807F8u : 0x0FF00FF0u;
            constexpr u32 gMask = s.shift == 3 ? 0x0007F800u : 0x000FF000u;
            u32 rb = w0 * (c0 & 0xFF00FF);
            u32 g = w0 * (c0 & 0x00FF00);
            if constexpr (w1 != 0) {
                rb += w1 * (c1 & 0xFF00FF);
                g += w1 * (c1 & 0x00FF00);
            }
            if constexpr (w2 != 0) {
                rb += w2 * (c2 & 0xFF00FF);
                g += w2 * (c2 & 0x00FF00);
            }
            return ((asum & rbMask) << (24 - s.shift)) | (((rb & rbMask) + (g & gMask)) >> s.shift);
        }
    }
}

// The 7:1 and 5:3 kernels as stand-alone calls.
inline void Interp3(u32* out, u32 c1, u32 c2, u32 a1, u32 a2)
{
    *out = blend<Interp3K>(c1 & kColourMask, c2 & kColourMask, 0, a1, a2, 0);
}

inline void Interp8(u32* out, u32 c1, u32 c2, u32 a1, u32 a2)
{
    *out = blend<Interp8K>(c1 & kColourMask, c2 & kColourMask, 0, a1, a2, 0);
}

// ---------------------------------------------------------------------------
// Rule records

// A kernel on neighbours 1..9 in weight order; 0 marks an unused argument.
struct Op {
    std::uint8_t kernel = Copy;
    std::uint8_t n[3] = { 5, 0, 0 };
};

constexpr bool operator==(const Op& x, const Op& y)
{
    return x.kernel == y.kernel && x.n[0] == y.n[0] && x.n[1] == y.n[1] && x.n[2] == y.n[2];
}
constexpr bool operator!=(const Op& x, const Op& y)
{
    return !(x == y);
}

constexpr Op K(Kernel k, int a, int b = 0, int c = 0)
{
    Op o;
    o.kernel = k;
    o.n[0] = std::uint8_t(a);
    o.n[1] = std::uint8_t(b);
    o.n[2] = std::uint8_t(c);
    return o;
}

// One sub-pixel's rule: `yes` alone when test is 0, otherwise `yes` when
// Diff(c[t1], c[t2]) reports different and `no` when it reports alike.
struct Rule {
    Op yes;
    Op no;
    std::uint8_t t1 = 0, t2 = 0;

    constexpr Rule() = default;
    constexpr Rule(const Op& o)
        : yes(o)
    {
    } // NOLINT: a plain kernel is a rule
    constexpr Rule(int i, int j, const Op& a, const Op& b)
        : yes(a)
        , no(b)
        , t1(std::uint8_t(i))
        , t2(std::uint8_t(j))
    {
    }
    constexpr bool conditional() const { return t1 != 0; }
};

constexpr bool operator==(const Rule& x, const Rule& y)
{
    return x.yes == y.yes && x.no == y.no && x.t1 == y.t1 && x.t2 == y.t2;
}
constexpr bool operator!=(const Rule& x, const Rule& y)
{
    return !(x == y);
}

// A conditional rule written with the two-digit test code 42, 26, 68 or 84.
constexpr Rule If(int test, const Op& a, const Op& b)
{
    return Rule(test / 10, test % 10, a, b);
}

// The four colour tests, each between two edge neighbours adjacent around the
// centre, numbered 1..4; 0 for a pair that is not one of them.
constexpr int testIndex(int i, int j)
{
    const auto is = [&](int p, int q) { return (i == p && j == q) || (i == q && j == p); };
    return is(4, 2) ? 1 : is(2, 6) ? 2 : is(6, 8) ? 3 : is(8, 4) ? 4 : 0;
}

constexpr int testIndex(const Rule& r)
{
    return r.conditional() ? testIndex(r.t1, r.t2) : 0;
}

// Canonical form: arguments of equal weight in ascending order, unused
// arguments 0, tests written in the order of their test number.
constexpr Op normalized(Op o)
{
    const KernelShape& s = kKernelShapes[o.kernel];
    const int n = arity(Kernel(o.kernel));
    for (int i = n; i < 3; ++i)
        o.n[i] = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (s.w[i] == s.w[i + 1] && o.n[i] > o.n[i + 1]) {
            const std::uint8_t t = o.n[i];
            o.n[i] = o.n[i + 1];
            o.n[i + 1] = t;
        }
    }
    return o;
}

constexpr Rule normalized(Rule r)
{
    constexpr std::uint8_t pairs[5][2] = { { 0, 0 }, { 4, 2 }, { 2, 6 }, { 6, 8 }, { 8, 4 } };
    r.yes = normalized(r.yes);
    if (!r.conditional()) {
        r.no = Op();
        return r;
    }
    r.no = normalized(r.no);
    const int t = testIndex(r.t1, r.t2);
    r.t1 = pairs[t][0];
    r.t2 = pairs[t][1];
    return r;
}

// Renumbers every neighbour of a rule through map (indexed 0..9, map[0] = 0).
constexpr Op renumbered(Op o, const std::uint8_t* map)
{
    for (auto& n : o.n)
        n = map[n];
    return o;
}

constexpr Rule renumbered(Rule r, const std::uint8_t* map)
{
    r.yes = renumbered(r.yes, map);
    r.no = renumbered(r.no, map);
    r.t1 = map[r.t1];
    r.t2 = map[r.t2];
    return normalized(r);
}

// The pattern in which neighbour k is flagged exactly when map[k] is flagged
// in p.
constexpr unsigned pulledBack(unsigned p, const std::uint8_t* map)
{
    unsigned q = 0;
    for (int k = 1; k <= 9; ++k)
        if (k != 5 && (p & bitOf(map[k])))
            q |= bitOf(k);
    return q;
}

// The neighbourhood turned so that the top-right, bottom-right or bottom-left
// corner comes to the top left: view position k holds actual neighbour map[k].
inline constexpr std::uint8_t kIdentity[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
inline constexpr std::uint8_t kTurnTopRight[10] = { 0, 3, 6, 9, 2, 5, 8, 1, 4, 7 };
inline constexpr std::uint8_t kTurnBottomRight[10] = { 0, 9, 8, 7, 6, 5, 4, 3, 2, 1 };
inline constexpr std::uint8_t kTurnBottomLeft[10] = { 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 };

template<std::size_t S> using RuleTable = std::array<std::array<Rule, S>, 256>;

// Bit t - 1 set for every test t that some rule of the case names.
template<std::size_t S> constexpr unsigned testsNamed(const std::array<Rule, S>& rules)
{
    unsigned mask = 0;
    for (const Rule& r : rules)
        if (r.conditional())
            mask |= 1u << (testIndex(r) - 1);
    return mask;
}

// ---------------------------------------------------------------------------
// Block writers

// Working values of one source pixel: masked colours and alphas of w1..w9.
struct Neighbourhood {
    u32 c[10];
    u32 a[10];
};

using BlockWriter = void (*)(const Neighbourhood&, unsigned char* dst, std::size_t stride);

inline void storeWord(unsigned char* p, u32 v)
{
    std::memcpy(p, &v, sizeof v);
}

inline u32 loadWord(const unsigned char* p)
{
    u32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template<std::uint8_t Kn, std::uint8_t A, std::uint8_t B, std::uint8_t C>
inline u32 applyOp(const Neighbourhood& nb)
{
    constexpr int n = arity(Kernel(Kn));
    constexpr std::uint8_t b = n >= 2 ? B : A;
    constexpr std::uint8_t c = n >= 3 ? C : A;
    return blend<Kn>(nb.c[A], nb.c[b], nb.c[c], nb.a[A], nb.a[b], nb.a[c]);
}

template<const auto& Table, std::size_t P, std::size_t S>
inline u32 applyRule(const Neighbourhood& nb, const bool* differs)
{
    constexpr Rule r = Table[P][S];
    constexpr Op y = r.yes;
    if constexpr (!r.conditional()) {
        (void)differs;
        return applyOp<y.kernel, y.n[0], y.n[1], y.n[2]>(nb);
    } else {
        constexpr Op o = r.no;
        return differs[testIndex(r)] ? applyOp<y.kernel, y.n[0], y.n[1], y.n[2]>(nb)
                                     : applyOp<o.kernel, o.n[0], o.n[1], o.n[2]>(nb);
    }
}

template<const auto& Table, std::size_t P, std::size_t... S>
inline void writeBlock(
    const Neighbourhood& nb, unsigned char* dst, std::size_t stride, std::index_sequence<S...>)
{
    constexpr std::size_t n = sizeof...(S) == 4 ? 2 : sizeof...(S) == 9 ? 3 : 4;
    static_assert(n * n == sizeof...(S));
    constexpr unsigned tests = testsNamed(Table[P]);
    bool differs[5] = {};
    if constexpr ((tests & 1) != 0)
        differs[1] = Diff(nb.c[4], nb.c[2]);
    if constexpr ((tests & 2) != 0)
        differs[2] = Diff(nb.c[2], nb.c[6]);
    if constexpr ((tests & 4) != 0)
        differs[3] = Diff(nb.c[6], nb.c[8]);
    if constexpr ((tests & 8) != 0)
        differs[4] = Diff(nb.c[8], nb.c[4]);
    (storeWord(dst + (S / n) * stride + (S % n) * 4, applyRule<Table, P, S>(nb, differs)), ...);
}

template<const auto& Table, std::size_t P>
void block(const Neighbourhood& nb, unsigned char* dst, std::size_t stride)
{
    constexpr std::size_t subPixels = std::tuple_size_v<std::decay_t<decltype(Table[0])>>;
    writeBlock<Table, P>(nb, dst, stride, std::make_index_sequence<subPixels>());
}

template<const auto& Table, std::size_t... P>
constexpr std::array<BlockWriter, 256> makeBlockWriters(std::index_sequence<P...>)
{
    return { { &block<Table, P>... } };
}

template<const auto& Table>
inline constexpr std::array<BlockWriter, 256> kBlockWriters
    = makeBlockWriters<Table>(std::make_index_sequence<256>());

// ---------------------------------------------------------------------------
// The walk

// Enlarges src (width x height words, tight rows) by n into dst (rows stride
// bytes apart). The border is repeated: rows first, then columns.
template<unsigned N, const auto& Table>
void magnify(const unsigned char* src, unsigned char* dst, unsigned width, unsigned height,
    std::size_t stride)
{
    if (width == 0 || height == 0)
        return;
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (unsigned y = 0; y < height; ++y) {
        const unsigned char* above = src + std::size_t(y > 0 ? y - 1 : y) * rowBytes;
        const unsigned char* here = src + std::size_t(y) * rowBytes;
        const unsigned char* below = src + std::size_t(y + 1 < height ? y + 1 : y) * rowBytes;
        unsigned char* out = dst + std::size_t(y) * N * stride;
        for (unsigned x = 0; x < width; ++x, out += N * 4) {
            const std::size_t l = std::size_t(x > 0 ? x - 1 : x) * 4;
            const std::size_t m = std::size_t(x) * 4;
            const std::size_t r = std::size_t(x + 1 < width ? x + 1 : x) * 4;
            u32 w[10];
            w[1] = loadWord(above + l);
            w[2] = loadWord(above + m);
            w[3] = loadWord(above + r);
            w[4] = loadWord(here + l);
            w[5] = loadWord(here + m);
            w[6] = loadWord(here + r);
            w[7] = loadWord(below + l);
            w[8] = loadWord(below + m);
            w[9] = loadWord(below + r);

            unsigned pattern = 0;
            bool centreKnown = false;
            Yuv centre {};
            for (int k = 1; k <= 9; ++k) {
                if (k == 5 || w[k] == w[5])
                    continue;
                if (!centreKnown) {
                    centre = toYuv(w[5]);
                    centreKnown = true;
                }
                if (differ(centre, toYuv(w[k])))
                    pattern |= bitOf(k);
            }

            Neighbourhood nb;
            for (int k = 1; k <= 9; ++k) {
                nb.c[k] = w[k] & kColourMask;
                nb.a[k] = w[k] >> 24;
            }
            kBlockWriters<Table>[pattern](nb, out, stride);
        }
    }
}

} // namespace hqx
