/*
 * Converts, searches and edits 256-entry palettes in arrays that belong to the caller. QRGBPalette
 * wraps a pointer to such an array and changes it in place, with its edits bracketed by the two
 * signals so that listeners can act on the old and the new state. The helpers at the top supply
 * the shared arithmetic: mask test, squared distance, gradient steps and clamped shifts. Masked
 * edits go through the 256 entries in index order, except the reversal, which works inwards from
 * both ends.
 */
#include "pal.h"

#include <algorithm>
#include <cstring>

namespace {

inline bool selected(const QRGBPalMask* mask, int i)
{
    return !mask || (*mask)[i];
}

// Squared RGB distance, without alpha. The root is not needed because results are only compared
// with each other; the largest, 3 * 255 * 255 = 195075, fits an int.
inline int distance(const QRGBA& x, const QRGBA& y)
{
    const int dr = int(x.r) - int(y.r);
    const int dg = int(x.g) - int(y.g);
    const int db = int(x.b) - int(y.b);
    return dr * dr + dg * dg + db * db;
}

// Channel k of n in a gradient from a to b. The first step divides by n, the
// later ones by n - 1, so that the last entry receives b exactly; n == 1
// never divides by zero because only k == 0 exists then.
inline uchar gradientChannel(int a, int b, int k, int n)
{
    const int d = (k == 0) ? n : n - 1;
    // From 0 to 90 over n = 4 the steps are 0, 30, 60 and 90. The product comes before the
    // division, so truncation costs less than one unit per step and does not add up.
    return uchar(a + (b - a) * k / d);
}

inline QRGBA gradientColor(const QRGB& c1, const QRGB& c2, int k, int n)
{
    return QRGBA(gradientChannel(c1.r, c2.r, k, n), gradientChannel(c1.g, c2.g, k, n),
        gradientChannel(c1.b, c2.b, k, n), 255);
}

// Brightens (d > 0) or darkens r, g and b with clamping; alpha stays.
template<class Colour>
Colour& shiftChannels(Colour& c, int d)
{
    // The sum is an int, so 240 + 32 = 272 clamps to 255 instead of wrapping to 16.
    c.r = intToByte(c.r + d);
    c.g = intToByte(c.g + d);
    c.b = intToByte(c.b + d);
    return c;
}

} // namespace

void QRGB::fromColor(const QColor& c)
{
    r = uchar(c.red());
    g = uchar(c.green());
    b = uchar(c.blue());
}

QRGB& QRGB::operator+=(uchar v)
{
    return shiftChannels(*this, v);
}

QRGB& QRGB::operator-=(uchar v)
{
    return shiftChannels(*this, -int(v));
}

void QRGBA::fromColor(const QColor& c)
{
    r = uchar(c.red());
    g = uchar(c.green());
    b = uchar(c.blue());
    a = uchar(c.alpha());
}

QRGBA& QRGBA::operator+=(uchar v)
{
    return shiftChannels(*this, v);
}

QRGBA& QRGBA::operator-=(uchar v)
{
    return shiftChannels(*this, -int(v));
}

uchar intToByte(int v)
{
    return uchar(std::clamp(v, 0, 255));
}

uchar getPaletteColorCount(QRGBA* pal)
{
    // Walks down past the run of entries equal to entry 255, alpha included. If entries 32 to 255
    // are alike and entry 31 differs, the result is 31.
    for (int i = 254; i >= 1; --i) {
        if (pal[i] != pal[255])
            return uchar(i);
    }
    return 0;
}

void invertPalette(QRGBA (*pal)[256])
{
    std::reverse(*pal, *pal + 256);
}

void getRgbPal(QRGBA (*pal)[256], QVector<QRgb>& table)
{
    if (!pal) {
        table.resize(256);
        return;
    }
    table.reserve(table.size() + 256);
    for (const QRGBA& c : *pal)
        table.append(c.toQRgb());
}

void getRGBPal(QVector<QRgb>& table, QRGBA (&pal)[256])
{
    const int n = int(std::min<qsizetype>(table.size(), 256));
    for (int i = 0; i < n; ++i)
        pal[i] = QRGBA(table.at(i));
}

QRGBPalette::QRGBPalette(QRGBA (*p)[256])
    : QObject(nullptr)
    , pal(p)
{
}

void QRGBPalette::fromPalette(const QRGBA* src)
{
    if (!pal || !src)
        return;
    emit changing();
    // Copies 256 * 4 = 1024 bytes, so src must hold a full palette and must not partly overlap
    // this one.
    std::memcpy(*pal, src, sizeof(QRGBPal));
    emit changed();
}

void QRGBPalette::toPalette(QRGBA (&dst)[256]) const
{
    if (pal)
        std::memcpy(dst, *pal, sizeof(QRGBPal));
}

void QRGBPalette::empty()
{
    // Alpha is given as 0 because a default QRGBA would be opaque black.
    if (pal)
        std::fill(*pal, *pal + 256, QRGBA(0, 0, 0, 0));
}

uchar QRGBPalette::index(const QRGBA& c) const
{
    if (!pal)
        return 0;
    int best = 0x7FFFFFFF;
    int bestIndex = 0;
    // Deliberately an unsigned byte compared with a signed difference: a
    // transparent entry 0 leaves a small kept value (256 - 255 = 1 for an
    // opaque colour), so an opaque entry at the same distance replaces it.
    uchar keptAlpha = 255;
    for (int i = 0; i < 256; ++i) {
        const QRGBA& e = (*pal)[i];
        const int d = distance(e, c);
        const int da = int(e.a) - int(c.a);
        // Take an opaque c and a transparent entry 0 of the same RGB: da is -255, kept as 1. The
        // first opaque match has da = 0, which is below 1, and wins; the next one has 0 against a
        // kept 0 and loses.
        if (d < best || (d == best && da < int(keptAlpha))) {
            best = d;
            bestIndex = i;
            keptAlpha = uchar(da & 0xFF);
        }
    }
    return uchar(bestIndex);
}

void QRGBPalette::setColor(uchar i, const QRGBA& c)
{
    if (!pal)
        return;
    emit changing();
    (*pal)[i] = c;
    emit changed();
}

void QRGBPalette::setColor(QRGBPalMask* mask, const QRGBA& c)
{
    if (!pal)
        return;
    emit changing();
    for (int i = 0; i < 256; ++i) {
        if (selected(mask, i))
            (*pal)[i] = c;
    }
    emit changed();
}

void QRGBPalette::gradient(uchar i1, const QRGB& c1, uchar i2, const QRGB& c2)
{
    if (!pal)
        return;
    emit changing();
    // An i2 at or below i1 gives n <= 0: no entry changes, but both signals still go out.
    const int n = int(i2) - int(i1);
    for (int k = 0; k < n; ++k)
        (*pal)[i1 + k] = gradientColor(c1, c2, k, n);
    emit changed();
}

void QRGBPalette::gradient(QRGBPalMask* mask, const QRGB& c1, const QRGB& c2)
{
    if (!pal)
        return;
    emit changing();
    // The selected entries are counted first because the step size depends on n. k advances on
    // selected entries only, so a mask of 3, 7 and 20 gets the start, middle and end colours.
    int n = 0;
    for (int i = 0; i < 256; ++i)
        n += selected(mask, i) ? 1 : 0;
    int k = 0;
    for (int i = 0; i < 256; ++i) {
        if (selected(mask, i))
            (*pal)[i] = gradientColor(c1, c2, k++, n);
    }
    emit changed();
}

void QRGBPalette::clearDuplicated(const QRGB& c)
{
    if (!pal)
        return;
    emit changing();
    QRGBA* p = *pal;
    // Each entry looks back for its nearest earlier copy and replaces that one. With a colour at
    // 3, 7 and 9, entry 7 clears 3 and entry 9 clears 7. One hit is enough, since older copies
    // went when the nearer one had its turn.
    for (int i = 2; i < 256; ++i) {
        for (int j = i - 1; j >= 1; --j) {
            if (p[j] == p[i]) {
                p[j] = QRGBA(c);
                break;
            }
        }
    }
    emit changed();
}

void QRGBPalette::addColors(const QRGBA* colors)
{
    if (!pal || !colors)
        return;
    emit changing();
    QRGBA* p = *pal;
    int pos = 255;
    for (int i = 0; i < 256 && pos >= 0; ++i) {
        // The search covers entries already written, so a colour that occurs twice in colors is
        // added once. Writing overwrites what stood at pos, and a colour lost that way can be
        // added again if it comes up later in colors.
        if (std::find(p, p + 256, colors[i]) == p + 256)
            p[pos--] = colors[i];
    }
    emit changed();
}

void QRGBPalette::applyEffect(QRGBPaletteEffect effect, QRGBPalMask* mask)
{
    if (!pal)
        return;
    emit changing();
    for (int i = 0; i < 256; ++i) {
        if (!selected(mask, i))
            continue;
        QRGBA& e = (*pal)[i];
        // Taken before the switch changes any channel, so the tinting effects below work from the
        // original brightness.
        const int avg = (int(e.r) + int(e.g) + int(e.b)) / 3;
        switch (effect) {
        // Exchanging two channels is its own inverse, so both directions share a case.
        case QRGBEffectBlueToRed:
        case QRGBEffectRedToBlue:
            std::swap(e.r, e.b);
            break;
        case QRGBEffectBlueToGreen:
        case QRGBEffectGreenToBlue:
            std::swap(e.g, e.b);
            break;
        case QRGBEffectGreenToRed:
        case QRGBEffectRedToGreen:
            std::swap(e.r, e.g);
            break;
        case QRGBEffectLighter:
            e += 32;
            break;
        case QRGBEffectDarker:
            e -= 32;
            break;
        case QRGBEffectMonochrome:
            e.r = e.g = e.b = uchar(avg);
            break;
        case QRGBEffectFire:
            e.r = uchar(std::min(avg + 100, 255));
            e.g = uchar(avg / 2);
            e.b = 0;
            break;
        case QRGBEffectSapphire:
            // No clamp is needed: with avg at most 255, red reaches 63 + 60 = 123 and blue 127 +
            // 60 = 187.
            e.r = uchar(avg / 4 + 60);
            e.g = 0;
            e.b = uchar(avg / 2 + 60);
            break;
        case QRGBEffectStone:
            // Pulls greys towards the middle: 128..255 becomes 78..205 and 0..127 becomes 50..177,
            // both within a byte.
            e.r = e.g = e.b = uchar(avg >= 128 ? avg - 50 : avg + 50);
            break;
        case QRGBEffectMuchLighter:
            e += 128;
            break;
        case QRGBEffectMuchDarker:
            e -= 128;
            break;
        default:
            break;
        }
    }
    emit changed();
}

void QRGBPalette::switchColors(QRGBPalMask* mask, bool keepAlpha)
{
    if (!pal)
        return;
    emit changing();
    QRGBA* p = *pal;
    int lo = 0;
    int hi = 255;
    // lo and hi skip unselected entries and swap until they meet. With 2, 5 and 9 selected, 2 and
    // 9 change places, then both cursors stop at 5, which stays.
    for (;;) {
        while (lo < 255 && !selected(mask, lo))
            ++lo;
        if (lo >= 255)
            break;
        while (hi > 0 && !selected(mask, hi))
            --hi;
        if (hi == 0 || hi <= lo)
            break;
        std::swap(p[lo], p[hi]);
        ++lo;
        --hi;
    }
    if (keepAlpha)
        std::swap(p[0].a, p[255].a);
    emit changed();
}

// Builds a greedy chain: each position receives, from the entries not yet placed, the one nearest
// in RGB to its predecessor. Entry 0 stays put and starts the chain. The loop ends at 254 because
// a single entry is then left for 255. On equal distance the lower index wins.
void QRGBPalette::sortByTones()
{
    if (!pal)
        return;
    emit changing();
    QRGBA* p = *pal;
    for (int pos = 1; pos < 255; ++pos) {
        int best = pos;
        int bestDistance = distance(p[pos], p[pos - 1]);
        for (int j = pos + 1; j < 256; ++j) {
            const int d = distance(p[j], p[pos - 1]);
            if (d < bestDistance) {
                bestDistance = d;
                best = j;
            }
        }
        std::swap(p[pos], p[best]);
    }
    emit changed();
}

// Offsets are clamped, not wrapped: hue 350 plus 20 stops at 359 rather than going round to 10.
// Lightness is carried over unchanged.
void QRGBPalette::addHueSaturation(QRGBPalMask* mask, short hue, short saturation)
{
    if (!pal)
        return;
    emit changing();
    for (int i = 0; i < 256; ++i) {
        if (!selected(mask, i))
            continue;
        QRGBA& e = (*pal)[i];
        const QColor hsl = e.toColor().toHsl();
        // An achromatic colour has hue -1; the offset applies to that value.
        const int h = std::clamp(hsl.hslHue() + int(hue), 0, 359);
        const int s = std::clamp(hsl.hslSaturation() + int(saturation), 0, 255);
        // The fixed 255 makes each selected entry opaque, whatever its alpha was.
        e.fromColor(QColor::fromHsl(h, s, hsl.lightness(), 255).toRgb());
    }
    emit changed();
}

void QRGBPalette::addRGB(QRGBPalMask* mask, short r, short g, short b)
{
    if (!pal)
        return;
    emit changing();
    for (int i = 0; i < 256; ++i) {
        if (!selected(mask, i))
            continue;
        QRGBA& e = (*pal)[i];
        // Offsets may be negative: 10 + -30 = -20 becomes 0. Alpha is left as it is.
        e.r = intToByte(e.r + r);
        e.g = intToByte(e.g + g);
        e.b = intToByte(e.b + b);
    }
    emit changed();
}
