#pragma once

// Helpers shared by the hqx tests: images as word vectors, the eight turns and
// mirrors of an image, a parser for rules written as "Blend31(5,1) if
// Diff(4,2), else Blend611(5,2,4)", and a slow reference filter that reads a
// rule table and computes every channel on its own, independently of the
// packed arithmetic of the filters.

#include "hqx/hqx_common.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <vector>

namespace hqxtest {

using Words = std::vector<quint32>;
using Filter = void (*)(unsigned char*, unsigned char*, unsigned int, unsigned int, unsigned int);

struct Image {
    unsigned w = 0, h = 0;
    Words px;
    quint32 at(unsigned x, unsigned y) const { return px[std::size_t(y) * w + x]; }
    bool operator==(const Image& o) const { return w == o.w && h == o.h && px == o.px; }
};

inline Image run(Filter f, unsigned n, Image src)
{
    Image out { n * src.w, n * src.h, Words(std::size_t(n) * src.w * n * src.h, 0) };
    f(reinterpret_cast<unsigned char*>(src.px.data()),
        reinterpret_cast<unsigned char*>(out.px.data()), src.w, src.h, n * src.w * 4);
    return out;
}

// The eight symmetries of the square, applied to a whole image.
enum class Turn {
    Quarter,
    Half,
    ThreeQuarters,
    MirrorLeftRight,
    MirrorTopBottom,
    Transpose,
    AntiTranspose
};

inline Image turned(const Image& img, Turn t)
{
    const bool swap = t == Turn::Quarter || t == Turn::ThreeQuarters || t == Turn::Transpose
        || t == Turn::AntiTranspose;
    Image out { swap ? img.h : img.w, swap ? img.w : img.h, Words(img.px.size()) };
    for (unsigned y = 0; y < img.h; ++y) {
        for (unsigned x = 0; x < img.w; ++x) {
            unsigned nx = x, ny = y;
            switch (t) {
            case Turn::Quarter: // clockwise
                nx = img.h - 1 - y;
                ny = x;
                break;
            case Turn::Half:
                nx = img.w - 1 - x;
                ny = img.h - 1 - y;
                break;
            case Turn::ThreeQuarters:
                nx = y;
                ny = img.w - 1 - x;
                break;
            case Turn::MirrorLeftRight:
                nx = img.w - 1 - x;
                break;
            case Turn::MirrorTopBottom:
                ny = img.h - 1 - y;
                break;
            case Turn::Transpose:
                nx = y;
                ny = x;
                break;
            case Turn::AntiTranspose:
                nx = img.h - 1 - y;
                ny = img.w - 1 - x;
                break;
            }
            out.px[std::size_t(ny) * out.w + nx] = img.at(x, y);
        }
    }
    return out;
}

// A random image made of runs of equal words, drawn from a small set of
// colours that contains near neighbours (alike under the colour test though
// unequal), colours that differ only in blue or alpha, and clearly different
// ones, so that every kind of pattern and test outcome turns up.
inline Image randomImage(QRandomGenerator& rng, unsigned w, unsigned h)
{
    static const quint32 colours[] = {
        0xFF000000,
        0xFF181818,
        0xFF1C1C00,
        0xFF0000FF,
        0x00000000,
        0x80000000,
        0xFFFFFFFF,
        0x00FFFFFF,
        0xFFF0F4F0,
        0xFFFF0000,
        0xFF00FF00,
        0xFF808080,
        0xC0806040,
        0xFF8C8080,
        0xFF7F8A80,
        0x40204060,
    };
    Image img { w, h, Words(std::size_t(w) * h) };
    std::size_t i = 0;
    while (i < img.px.size()) {
        const quint32 c = colours[rng.bounded(int(std::size(colours)))];
        const std::size_t run = 1 + rng.bounded(6);
        for (std::size_t k = 0; k < run && i < img.px.size(); ++k)
            img.px[i++] = c;
        // Sometimes copy the row above, so that runs also go down.
        if (i >= w && rng.bounded(4) == 0) {
            const std::size_t len = std::min<std::size_t>(1 + rng.bounded(5), img.px.size() - i);
            for (std::size_t k = 0; k < len; ++k, ++i)
                img.px[i] = img.px[i - w];
        }
    }
    return img;
}

// ---------------------------------------------------------------------------
// Rules in written form

inline int kernelByName(const QString& name)
{
    static const char* const names[hqx::KernelCount] = { "Copy", "Blend31", "Blend211", "Blend11",
        "Blend521", "Blend611", "Blend233", "Blend1411", "Blend277", "Interp3", "Interp8" };
    for (int k = 0; k < hqx::KernelCount; ++k)
        if (name == QLatin1String(names[k]))
            return k;
    return -1;
}

inline bool parseOp(const QString& text, hqx::Op& op)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\w+)\\(([1-9])(?:,([1-9]))?(?:,([1-9]))?\\)$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const int k = kernelByName(m.captured(1));
    if (k < 0)
        return false;
    op = hqx::K(
        hqx::Kernel(k), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    int given = 1 + !m.captured(3).isEmpty() + !m.captured(4).isEmpty();
    return given == hqx::arity(hqx::Kernel(k));
}

// "X" or "X if Diff(i,j), else Y"; returns the normalized rule, or a rule with
// kernel 255 when the text cannot be read.
inline hqx::Rule parseRule(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^(.+) if Diff\\(([1-9]),([1-9])\\), else (.+)$"));
    hqx::Rule bad;
    bad.yes.kernel = 255;
    const auto m = re.match(text);
    hqx::Op a, b;
    if (m.hasMatch()) {
        if (!parseOp(m.captured(1), a) || !parseOp(m.captured(4), b))
            return bad;
        return hqx::normalized(hqx::Rule(m.captured(2).toInt(), m.captured(3).toInt(), a, b));
    }
    if (!parseOp(text, a))
        return bad;
    return hqx::normalized(hqx::Rule(a));
}

inline QString describe(const hqx::Rule& r)
{
    static const char* const names[hqx::KernelCount] = { "Copy", "Blend31", "Blend211", "Blend11",
        "Blend521", "Blend611", "Blend233", "Blend1411", "Blend277", "Interp3", "Interp8" };
    const auto op = [](const hqx::Op& o) {
        if (o.kernel >= hqx::KernelCount)
            return QStringLiteral("?");
        QString s = QLatin1String(names[o.kernel]) + '(' + QString::number(o.n[0]);
        for (int i = 1; i < hqx::arity(hqx::Kernel(o.kernel)); ++i)
            s += ',' + QString::number(o.n[i]);
        return s + ')';
    };
    if (!r.conditional())
        return op(r.yes);
    return QStringLiteral("%1 if Diff(%2,%3), else %4")
        .arg(op(r.yes))
        .arg(r.t1)
        .arg(r.t2)
        .arg(op(r.no));
}

// ---------------------------------------------------------------------------
// Reference filter

// Colour test computed from the definition: Y, U, V from red and green, U
// with a true floor division.
inline bool refDiff(quint32 p, quint32 q)
{
    const auto yuv = [](quint32 w, int& y, int& u, int& v) {
        const int r = int((w >> 16) & 0xFF), g = int((w >> 8) & 0xFF);
        const int d = r - g;
        y = (r + 2 * g) / 4;
        u = 128 + (d >= 0 ? d / 4 : -((-d + 3) / 4));
        v = 128 + (r + g) / 8;
    };
    int y1, u1, v1, y2, u2, v2;
    yuv(p, y1, u1, v1);
    yuv(q, y2, u2, v2);
    return std::abs(y1 - y2) > 48 || std::abs(u1 - u2) > 7 || std::abs(v1 - v2) > 6;
}

// Kernel weights written out again, so that a wrong weight in the filters'
// own table shows.
inline quint32 refKernel(const hqx::Op& op, const quint32* c, const quint32* a)
{
    struct W {
        int w[3];
        int div;
    };
    static const W weights[hqx::KernelCount]
        = { { { 1, 0, 0 }, 1 }, { { 3, 1, 0 }, 4 }, { { 2, 1, 1 }, 4 }, { { 1, 1, 0 }, 2 },
              { { 5, 2, 1 }, 8 }, { { 6, 1, 1 }, 8 }, { { 2, 3, 3 }, 8 }, { { 14, 1, 1 }, 16 },
              { { 2, 7, 7 }, 16 }, { { 7, 1, 0 }, 8 }, { { 5, 3, 0 }, 8 } };
    const W& wt = weights[op.kernel];
    quint32 out = 0;
    for (int shift : { 24, 16, 8, 0 }) {
        int sum = 0;
        for (int i = 0; i < 3; ++i) {
            if (!wt.w[i])
                continue;
            const int k = op.n[i];
            const int v = shift == 24 ? int(a[k]) : int((c[k] >> shift) & 0xFF);
            sum += wt.w[i] * v;
        }
        out |= quint32(sum / wt.div) << shift;
    }
    return out;
}

// Filters by interpreting rows of a rule table: rules(p) gives the n·n rules
// of pattern p, sub-pixels row by row.
template<typename RulesOf> Image reference(const Image& src, unsigned n, RulesOf rules)
{
    Image out { n * src.w, n * src.h, Words(std::size_t(n) * src.w * n * src.h) };
    for (unsigned y = 0; y < src.h; ++y) {
        for (unsigned x = 0; x < src.w; ++x) {
            quint32 w[10], c[10], a[10];
            for (int k = 1; k <= 9; ++k) {
                const int dx = (k - 1) % 3 - 1, dy = (k - 1) / 3 - 1;
                const int sx = std::clamp(int(x) + dx, 0, int(src.w) - 1);
                const int sy = std::clamp(int(y) + dy, 0, int(src.h) - 1);
                w[k] = src.at(unsigned(sx), unsigned(sy));
                c[k] = w[k] & 0xF8FCF8;
                a[k] = w[k] >> 24;
            }
            unsigned p = 0;
            for (int k = 1; k <= 9; ++k)
                if (k != 5 && w[k] != w[5] && refDiff(w[5], w[k]))
                    p |= hqx::bitOf(k);
            const hqx::Rule* r = rules(p);
            for (unsigned s = 0; s < n * n; ++s) {
                const hqx::Rule& rule = r[s];
                const bool yes = !rule.conditional() || refDiff(c[rule.t1], c[rule.t2]);
                out.px[std::size_t(n * y + s / n) * out.w + n * x + s % n]
                    = refKernel(yes ? rule.yes : rule.no, c, a);
            }
        }
    }
    return out;
}

} // namespace hqxtest
