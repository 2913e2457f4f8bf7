#pragma once

// The hq2x rule table: four rules per pattern, sub-pixels in the order
// 00, 01, 10, 11 (row, column).
//
// Held compactly as the rule code of the top-left sub-pixel for each pattern;
// the other three sub-pixels read the same grid through the neighbourhood
// turned by one, two and three quarter turns clockwise.

#include "hqx/hqx_common.h"

namespace hqx {
namespace hq2x {

// Rule code of sub-pixel 00 per pattern; each line covers the patterns
// 16·i .. 16·i + 15 (upper four bits w6..w9, lower four bits w1..w4).
inline constexpr char kGrid[] = "AABDAABDCEGHCEJK" // 0
                                "AABMAABMCEHHCEFH" // 16
                                "AABDAABDCEJKCEIL" // 32
                                "AABMAABMCEIHCEFL" // 48
                                "AABDAABDCNHHCNIH" // 64
                                "AABDAABDCEIHCEIH" // 80
                                "AABDAABDCNFHCNFL" // 96
                                "AABDAABMCEIHCNFL" // 112
                                "AABDAABDCEGHCEJK" // 128
                                "AABDAABDCEIHCEIH" // 144
                                "AABDAABDCEJKCEIL" // 160
                                "AABDAABDCEIKCEFL" // 176
                                "AABDAABDCEIHCEIK" // 192
                                "AABDAABDCEIHCEFH" // 208
                                "AABDAABDCEIHCEFL" // 224
                                "AABDAABDCEFHCEFL"; // 240

static_assert(sizeof kGrid == 257);

constexpr Rule codeRule(char code)
{
    switch (code) {
    case 'A':
        return K(Blend211, 5, 2, 4);
    case 'B':
        return K(Blend211, 5, 1, 4);
    case 'C':
        return K(Blend211, 5, 1, 2);
    case 'D':
        return K(Blend31, 5, 4);
    case 'E':
        return K(Blend31, 5, 2);
    case 'F':
        return K(Blend31, 5, 1);
    case 'G':
        return If(42, K(Blend31, 5, 1), K(Blend211, 5, 2, 4));
    case 'H':
        return If(42, K(Copy, 5), K(Blend211, 5, 2, 4));
    case 'I':
        return If(42, K(Blend31, 5, 1), K(Blend611, 5, 2, 4));
    case 'J':
        return If(42, K(Blend31, 5, 1), K(Blend233, 5, 2, 4));
    case 'K':
        return If(42, K(Copy, 5), K(Blend233, 5, 2, 4));
    case 'L':
        return If(42, K(Copy, 5), K(Blend1411, 5, 2, 4));
    case 'M':
        return If(26, K(Blend31, 5, 4), K(Blend521, 5, 2, 4));
    case 'N':
        return If(84, K(Blend31, 5, 2), K(Blend521, 5, 4, 2));
    default:
        return Rule(); // never reached: the grid holds A..N only
    }
}

constexpr RuleTable<4> build()
{
    // Sub-pixels 00, 01, 10, 11 and the turn that brings each to the top left.
    const std::uint8_t* turns[4] = { kIdentity, kTurnTopRight, kTurnBottomLeft, kTurnBottomRight };
    RuleTable<4> table {};
    for (unsigned p = 0; p < 256; ++p)
        for (int s = 0; s < 4; ++s)
            table[p][s] = renumbered(codeRule(kGrid[pulledBack(p, turns[s])]), turns[s]);
    return table;
}

inline constexpr RuleTable<4> kRules = build();

} // namespace hq2x
} // namespace hqx
