#pragma once

// The hq4x rule table: sixteen rules per pattern, sub-pixels row by row
// (00, 01, 02, 03, 10, ... 33).
//
// Each 2 x 2 quadrant of the block is filled by one of sixteen corner rules,
// written for the top-left quadrant. The other quadrants see the neighbourhood
// turned so that their corner lies at the top left, pick their corner rule by
// the pattern as seen in that view, and renumber its neighbours back.

#include "hqx/hqx_common.h"

namespace hqx {
namespace hq4x {

// Corner rules 1..16 in view numbering, for view sub-pixels 00 (the corner),
// 01 (beside it in the top row), 10 (below it in the left column), 11 (inner).
// clang-format off
inline constexpr Rule kCornerRules[16][4] = {
    {K(Blend211, 5, 2, 4), K(Blend521, 5, 2, 4), K(Blend521, 5, 4, 2), K(Blend611, 5, 2, 4)}, // 1
    {K(Interp8K, 5, 1), K(Blend31, 5, 1), K(Blend521, 5, 4, 1), K(Interp3K, 5, 1)}, // 2
    {K(Interp8K, 5, 4), K(Interp3K, 5, 4), K(Interp8K, 5, 4), K(Interp3K, 5, 4)}, // 3
    {If(26, K(Interp8K, 5, 4), K(Blend31, 5, 2)), If(26, K(Interp3K, 5, 4), K(Blend31, 2, 5)), K(Interp8K, 5, 4), K(Interp3K, 5, 4)}, // 4
    {K(Interp8K, 5, 1), K(Blend521, 5, 2, 1), K(Blend31, 5, 1), K(Interp3K, 5, 1)}, // 5
    {K(Interp8K, 5, 2), K(Interp8K, 5, 2), K(Interp3K, 5, 2), K(Interp3K, 5, 2)}, // 6
    {If(84, K(Interp8K, 5, 2), K(Blend31, 5, 4)), K(Interp8K, 5, 2), If(84, K(Interp3K, 5, 2), K(Blend31, 4, 5)), K(Interp3K, 5, 2)}, // 7
    {If(42, K(Interp8K, 5, 1), K(Blend11, 2, 4)), If(42, K(Blend31, 5, 1), K(Blend11, 2, 5)), If(42, K(Blend31, 5, 1), K(Blend11, 4, 5)), If(42, K(Interp3K, 5, 1), K(Copy, 5))}, // 8
    {If(42, K(Copy, 5), K(Blend11, 2, 4)), If(42, K(Copy, 5), K(Blend11, 2, 5)), If(42, K(Copy, 5), K(Blend11, 4, 5)), K(Copy, 5)}, // 9
    {If(42, K(Interp8K, 5, 1), K(Blend11, 2, 4)), If(42, K(Blend31, 5, 1), K(Interp8K, 2, 4)), If(42, K(Blend31, 5, 1), K(Blend211, 4, 2, 5)), If(42, K(Interp3K, 5, 1), K(Blend611, 5, 2, 4))}, // 10
    {If(42, K(Copy, 5), K(Blend11, 2, 4)), If(42, K(Copy, 5), K(Interp8K, 2, 4)), If(42, K(Copy, 5), K(Blend211, 4, 2, 5)), If(42, K(Copy, 5), K(Blend611, 5, 2, 4))}, // 11
    {K(Interp8K, 5, 1), K(Blend31, 5, 1), K(Blend31, 5, 1), K(Interp3K, 5, 1)}, // 12
    {If(42, K(Interp8K, 5, 1), K(Blend11, 2, 4)), If(42, K(Blend31, 5, 1), K(Blend211, 2, 4, 5)), If(42, K(Blend31, 5, 1), K(Interp8K, 4, 2)), If(42, K(Interp3K, 5, 1), K(Blend611, 5, 2, 4))}, // 13
    {If(42, K(Copy, 5), K(Blend11, 2, 4)), If(42, K(Copy, 5), K(Blend211, 2, 4, 5)), If(42, K(Copy, 5), K(Interp8K, 4, 2)), If(42, K(Copy, 5), K(Blend611, 5, 2, 4))}, // 14
    {If(42, K(Interp8K, 5, 1), K(Blend211, 5, 2, 4)), If(42, K(Blend31, 5, 1), K(Blend31, 5, 2)), If(42, K(Blend31, 5, 1), K(Blend31, 5, 4)), If(42, K(Interp3K, 5, 1), K(Copy, 5))}, // 15
    {If(42, K(Copy, 5), K(Blend211, 5, 2, 4)), K(Copy, 5), K(Copy, 5), K(Copy, 5)}, // 16
};

// View patterns with positions 2 and 4 both flagged, by corner rule
// (first entry), zero-padded.
inline constexpr std::uint8_t kBothEdgeRules[9][21] = {
    { 8, 10, 138 },
    { 9, 11, 26, 27, 31, 59, 74, 75, 79, 91, 95, 107, 123, 139, 155, 159, 203, 219, 223, 235, 251 },
    { 10, 14, 142 },
    { 11, 15, 143, 207 },
    { 12, 30, 62, 106, 110, 126, 190, 222, 238, 250, 254 },
    { 13, 42, 170 },
    { 14, 43, 171, 187 },
    { 15, 46, 58, 78, 90, 94, 122, 154, 158, 174, 186, 202, 206, 218, 234 },
    { 16, 47, 63, 111, 127, 175, 191, 239, 255 },
};
// clang-format on

// Corner rule (1..16) for view pattern t; 0 if t is in none of the lists.
constexpr int cornerRule(unsigned t)
{
    constexpr unsigned rule4[] = { 19, 23, 51, 55, 119 };
    constexpr unsigned rule7[] = { 73, 77, 105, 109, 125 };
    const bool p1 = t & 1, p2 = t & 2, p4 = t & 8;
    if (!p2 && !p4)
        return 1;
    if (p2 && !p4) {
        if (!p1)
            return 2;
        for (unsigned v : rule4)
            if (t == v)
                return 4;
        return 3;
    }
    if (p4 && !p2) {
        if (!p1)
            return 5;
        for (unsigned v : rule7)
            if (t == v)
                return 7;
        return 6;
    }
    for (const auto& list : kBothEdgeRules)
        for (int i = 1; i < 21 && list[i] != 0; ++i)
            if (list[i] == t)
                return list[0];
    return 0;
}

// The four corners: the view that brings each to the top left, and the block
// sub-pixels (row · 4 + column) that the view's 00, 01, 10, 11 stand for.
struct Corner {
    const std::uint8_t* view;
    int subPixel[4];
};

inline constexpr Corner kCorners[4] = {
    { kIdentity, { 0, 1, 4, 5 } }, // top left: 00 01 10 11
    { kTurnTopRight, { 3, 7, 2, 6 } }, // top right: 03 13 02 12
    { kTurnBottomRight, { 15, 14, 11, 10 } }, // bottom right: 33 32 23 22
    { kTurnBottomLeft, { 12, 8, 13, 9 } }, // bottom left: 30 20 31 21
};

struct Built {
    RuleTable<16> rules {};
    bool valid = true; // every view pattern has a corner rule
};

constexpr Built build()
{
    Built out;
    for (unsigned p = 0; p < 256; ++p) {
        for (const Corner& corner : kCorners) {
            const int rule = cornerRule(pulledBack(p, corner.view));
            if (rule == 0) {
                out.valid = false;
                continue;
            }
            for (int v = 0; v < 4; ++v)
                out.rules[p][corner.subPixel[v]]
                    = renumbered(kCornerRules[rule - 1][v], corner.view);
        }
    }
    return out;
}

inline constexpr Built kBuilt = build();
static_assert(kBuilt.valid, "every view pattern needs a corner rule");

inline constexpr RuleTable<16> kRules = kBuilt.rules;

} // namespace hq4x
} // namespace hqx
