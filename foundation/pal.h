#pragma once

#include <QColor>
#include <QObject>
#include <QRgb>
#include <QVector>

// A colour of three 8-bit channels. Default black.
struct QRGB {
    uchar r = 0;
    uchar g = 0;
    uchar b = 0;

    QRGB() = default;
    QRGB(uchar red, uchar green, uchar blue)
        : r(red)
        , g(green)
        , b(blue)
    {
    }
    explicit QRGB(const QColor& c) { fromColor(c); }

    void fromColor(const QColor& c);
    QColor toColor() const { return QColor(r, g, b); }

    bool operator==(const QRGB& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const QRGB& o) const { return !(*this == o); }

    // Brighten / darken every channel, clamping at 255 / 0.
    QRGB& operator+=(uchar v);
    QRGB& operator-=(uchar v);
};

// A colour of four 8-bit channels in memory order r, g, b, a (not the packed
// 0xAARRGGBB order of QRgb). Default opaque black; alpha 0 is transparent.
struct QRGBA {
    uchar r = 0;
    uchar g = 0;
    uchar b = 0;
    uchar a = 255;

    QRGBA() = default;
    // From a packed 0xAARRGGBB value.
    explicit QRGBA(const unsigned int& rgba)
        : r(uchar(rgba >> 16))
        , g(uchar(rgba >> 8))
        , b(uchar(rgba))
        , a(uchar(rgba >> 24))
    {
    }
    QRGBA(const QRGB& c)
        : r(c.r)
        , g(c.g)
        , b(c.b)
        , a(255)
    {
    }
    QRGBA(uchar red, uchar green, uchar blue, uchar alpha = 255)
        : r(red)
        , g(green)
        , b(blue)
        , a(alpha)
    {
    }
    explicit QRGBA(const QColor& c) { fromColor(c); }

    void fromRGB(const QRGB& c) { *this = QRGBA(c); }
    QRGB toRGB() const { return QRGB(r, g, b); }
    QRgb toQRgb() const { return QRgb(a) << 24 | QRgb(r) << 16 | QRgb(g) << 8 | QRgb(b); }
    void fromColor(const QColor& c);
    QColor toColor() const { return QColor(r, g, b, a); }

    bool operator==(const QRGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const QRGBA& o) const { return !(*this == o); }
    bool operator==(const QRgb& o) const { return toQRgb() == o; }
    bool operator!=(const QRgb& o) const { return toQRgb() != o; }
    // Against a three-channel colour only r, g and b count.
    bool operator==(const QRGB& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const QRGB& o) const { return !(*this == o); }

    // Change r, g and b with clamping; alpha stays.
    QRGBA& operator+=(uchar v);
    QRGBA& operator-=(uchar v);
};

static_assert(sizeof(QRGB) == 3, "QRGB must be three packed bytes");
static_assert(sizeof(QRGBA) == 4, "QRGBA must be four packed bytes");

// A 256-colour palette. Always passed by pointer or reference; the callee
// never owns it. Entry 0 is the transparent colour of indexed sprites.
typedef QRGBA QRGBPal[256];

// Selects palette entries for an edit: one flag per entry. Edits take a
// QRGBPalMask* (that is, bool (*)[256]); a null pointer selects all entries.
typedef bool QRGBPalMask[256];

uchar intToByte(int v);

// Index of the last entry in use: the highest index below 255 whose colour
// differs from entry 255; 0 when entries 1..254 all equal entry 255. Entry 0
// is never compared. Not a count: callers treat a result below 32 as a
// 32-colour palette.
uchar getPaletteColorCount(QRGBA* pal);

// Reverses the order of the 256 entries.
void invertPalette(QRGBA (*pal)[256]);

// Appends the 256 entries to table as packed 0xAARRGGBB values (the table is
// not cleared). With a null palette the table is resized to 256 entries.
void getRgbPal(QRGBA (*pal)[256], QVector<QRgb>& table);

// Copies the table's entries into the palette from entry 0 (at most 256);
// entries beyond the table's size keep their values.
void getRGBPal(QVector<QRgb>& table, QRGBA (&pal)[256]);

// Values of QRGBPalette::applyEffect. The palette editor passes the row of its
// effect list plus one; values outside 1..14 do nothing.
enum QRGBPaletteEffect : int {
    QRGBEffectNone = 0,
    QRGBEffectBlueToRed = 1,
    QRGBEffectBlueToGreen = 2,
    QRGBEffectGreenToRed = 3,
    QRGBEffectGreenToBlue = 4,
    QRGBEffectRedToGreen = 5,
    QRGBEffectRedToBlue = 6,
    QRGBEffectLighter = 7,
    QRGBEffectDarker = 8,
    QRGBEffectMonochrome = 9,
    QRGBEffectFire = 10,
    QRGBEffectSapphire = 11,
    QRGBEffectStone = 12,
    QRGBEffectMuchLighter = 13,
    QRGBEffectMuchDarker = 14,
};

// Edits a palette array that it does not own. Every edit emits changing()
// before it touches the array and changed() after it; the wrapper's setters
// and readers (setPalette, toPalette, empty, at...) emit nothing. A wrapper
// pointed at no array ignores edits and reads opaque black.
class QRGBPalette : public QObject
{
    Q_OBJECT

public:
    explicit QRGBPalette(QRGBA (*pal)[256] = nullptr);

    QRGBA (*palette() const)[256] { return pal; }
    void setPalette(QRGBA (*p)[256]) { pal = p; }

    void fromPalette(const QRGBA* src);
    void toPalette(QRGBA (&dst)[256]) const;
    void empty();

    QColor colorAt(uchar i) const { return at(i).toColor(); }
    QRGBA at(uchar i) const { return pal ? (*pal)[i] : QRGBA(); }
    QRGBA operator[](uchar i) const { return at(i); }

    // The entry nearest to c. At equal RGB distance the alpha tie-break
    // prefers the first entry whose alpha is nearest c's from below, so an
    // opaque colour maps to the first opaque match rather than to the
    // transparent entry 0.
    uchar index(const QRGBA& c) const;

    void setColor(uchar i, const QRGBA& c);
    void setColor(QRGBPalMask* mask, const QRGBA& c);

    // Fills entries i1 .. i2-1 from c1 to c2 (entry i2-1 gets exactly c2).
    void gradient(uchar i1, const QRGB& c1, uchar i2, const QRGB& c2);
    // Fills the selected entries, in index order, from c1 to c2.
    void gradient(QRGBPalMask* mask, const QRGB& c1, const QRGB& c2);

    // Replaces the earlier copy of every repeated colour by c; the last copy
    // survives. Entry 0 is never touched.
    void clearDuplicated(const QRGB& c);
    // Writes the colours the palette lacks from entry 255 downwards.
    void addColors(const QRGBA* colors);
    void applyEffect(QRGBPaletteEffect effect, QRGBPalMask* mask);
    // Reverses the order of the selected entries. keepAlpha then exchanges
    // the alpha of entries 0 and 255, so that a full reversal keeps entry 0
    // transparent.
    void switchColors(QRGBPalMask* mask, bool keepAlpha);
    void sortByTones();
    void addHueSaturation(QRGBPalMask* mask, short hue, short saturation);
    void addRGB(QRGBPalMask* mask, short r, short g, short b);

    // Palette files (ACT, RIFF and JASC PAL, ACO, ASE, Painter swatches); they
    // live with the palette file readers and writers.
    bool fromFile(const QString& fileName);
    bool toFile(const QString& fileName);

signals:
    void changing();
    void changed();

private:
    QRGBA (*pal)[256];
};
