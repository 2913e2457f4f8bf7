#pragma once

#include "foundation/pal.h"

#include <QImage>

class QIODevice;
class QString;

// Palette file readers. Each reads colours into a palette that the caller
// has zeroed, so entries the file does not supply stay (0, 0, 0, 0), and
// returns false on a bad header (having written what it read so far).
// QRGBPalette::fromFile picks the reader and ignores its result.
class QAbstractPalette
{
public:
    virtual bool fromFile(QIODevice* device, QRGBA (*pal)[256]) = 0;

protected:
    ~QAbstractPalette() = default;
};

// 768 bytes of r, g, b; the first colour is entry 255.
class QACTPalette : public QAbstractPalette
{
public:
    bool fromFile(QIODevice* device, QRGBA (*pal)[256]) override;
};

// Photoshop swatches, version 1, big endian.
class QACOPalette : public QAbstractPalette
{
public:
    bool fromFile(QIODevice* device, QRGBA (*pal)[256]) override;
};

// Microsoft RIFF "PAL " palette; the first colour is entry 255.
class QRIFFPalette : public QAbstractPalette
{
public:
    bool fromFile(QIODevice* device, QRGBA (*pal)[256]) override;
};

// Adobe swatch exchange ("ASEF"), big endian.
class QASEPalette : public QAbstractPalette
{
public:
    bool fromFile(QIODevice* device, QRGBA (*pal)[256]) override;
};

// Painter swatches: a "ROWS" file of "R: r, G: g, B: b[ A: a]" lines.
class QPainterPalette : public QAbstractPalette
{
public:
    bool fromFile(QIODevice* device, QRGBA (*pal)[256]) override;
};

// JASC-PAL text palette, lines ended by CR LF.
class QJascPalette : public QAbstractPalette
{
public:
    bool fromFile(QIODevice* device, QRGBA (*pal)[256]) override;
};

// Reads a palette file like QRGBPalette::fromFile, but only a file that its
// reader accepts (or an indexed image) counts: otherwise `pal` is left as it
// was and the result is false.
bool readPaletteFile(const QString& fileName, QRGBA (&pal)[256]);

// Palettes are also taken from the colour table of indexed PNG, PCX and BMP
// images. The image loader lives with the sprite codecs, above this library,
// so it is handed in: the sprite layer sets it at start-up (tests set their
// own). Without one, the toolkit's readers are used, which have no PCX.
typedef QImage (*QPaletteImageLoader)(const QString& path);
void setPaletteImageLoader(QPaletteImageLoader loader);
QPaletteImageLoader paletteImageLoader();
