#include "crc64.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

constexpr quint64 Poly = 0x95AC9329AC4BC9B5ULL; // reflected form

constexpr int Slices = 16;
using Table = std::array<std::array<quint64, 256>, Slices>;

// Slicing-by-16: table 0 is the classic byte table; table k advances a byte
// that still has k more bytes to pass through the register, so sixteen bytes
// are folded per step with independent look-ups (about a third faster than
// eight per step, for 32 KiB of tables).
constexpr Table makeTable()
{
    Table t {};
    for (unsigned n = 0; n < 256; ++n) {
        quint64 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ Poly : c >> 1;
        t[0][n] = c;
    }
    for (unsigned n = 0; n < 256; ++n) {
        for (int k = 1; k < Slices; ++k)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    }
    return t;
}

// Built at compile time: no first-use flag and nothing to destroy at exit.
constexpr Table table = makeTable();

} // namespace

quint64 crc64(const char* data, unsigned int length)
{
    quint64 c = ~quint64(0);
    if (length == 0)
        return c;
    const auto* p = reinterpret_cast<const uchar*>(data);
    while (length >= 16) {
        quint64 lo, hi;
        std::memcpy(&lo, p, 8);
        std::memcpy(&hi, p + 8, 8);
        c ^= qFromLittleEndian(lo);
        hi = qFromLittleEndian(hi);
        c = table[15][c & 0xFF] ^ table[14][(c >> 8) & 0xFF] ^ table[13][(c >> 16) & 0xFF]
            ^ table[12][(c >> 24) & 0xFF] ^ table[11][(c >> 32) & 0xFF]
            ^ table[10][(c >> 40) & 0xFF] ^ table[9][(c >> 48) & 0xFF] ^ table[8][c >> 56]
            ^ table[7][hi & 0xFF] ^ table[6][(hi >> 8) & 0xFF] ^ table[5][(hi >> 16) & 0xFF]
            ^ table[4][(hi >> 24) & 0xFF] ^ table[3][(hi >> 32) & 0xFF]
            ^ table[2][(hi >> 40) & 0xFF] ^ table[1][(hi >> 48) & 0xFF] ^ table[0][hi >> 56];
        p += 16;
        length -= 16;
    }
    while (length--)
        c = table[0][(*p++ ^ c) & 0xFF] ^ (c >> 8);
    return c;
}
