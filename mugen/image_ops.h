#pragma once

#include "foundation/pal.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

typedef unsigned int GLuint;

// ---------------------------------------------------------------------------
// Crop, rotation, palette adaptation, sprite sheets and texture upload.

// Bounding rectangle of the pixels that differ from the background (index 0
// for Indexed8, the pixel at (0, 0) for 32-bit images). An image of background
// only gives (100000, 100000)-(0, 0); a null image or another format gives the
// null rectangle.
QRect cropImageRect(QImage image);
// Cuts the image to cropImageRect; offset receives its top-left corner. False,
// with image and offset untouched, when there is nothing to cut away.
bool cropImage(QImage& image, QPoint& offset);
// Rotates by angle radians (clockwise on screen for a positive angle). The
// result has no colour table; uncovered pixels take fill (its low byte for
// Indexed8). Only Indexed8, RGB32 and ARGB32 are rotated; other formats give
// a null image.
QImage rotateImage(QImage image, float angle, uint fill);
// The size rotateImage gives an image of this size, without building it: a
// caller can refuse a result that would be too large, or empty, beforehand.
QSize rotatedImageSize(QSize size, float angle);
int xComp(QPoint p, float angle);
int yComp(QPoint p, float angle);
// Maps the image onto the palette: an Indexed8 image whose colour table is the
// palette. Opaque images never land on the palette's transparent entries.
QImage adaptToPalette(QImage image, QRGBA (&palette)[256]);
// Rectangles of the separate sprites (8-connected blobs) of an Indexed8 sheet,
// in the order the row scan meets them; single pixels are dropped.
QList<QRect> extractSpriteSheet(QImage image);
// Smallest power of two not below v; 0 for 0.
int nextPOT(int v);
// The image as ARGB32 in the top-left corner of a zero-filled image whose
// sides are the next powers of two, for GL contexts without NPOT textures.
QImage padImageToPOT(const QImage& image);
// Uploads the image as a GL_RGBA8 texture of the current OpenGL context,
// rows flipped (the first row of the texture is the image's last). Makes a
// texture name when texture is 0. width and height, when not null, receive
// the uploaded size. Nothing happens for a null image or without a context.
void textureFromImage(QImage image, GLuint& texture, uint* width, uint* height);

// ---------------------------------------------------------------------------
// Scaling. Images are Indexed8 (pixels index the palette argument) or 32-bit
// (RGB32, ARGB32). Results have the source's format; indexed results carry no
// colour table. A null source, a width or height of 0, or an unsupported
// format gives a null image; a result beyond maxScaledImagePixels is refused
// with a message box.

enum QImageResizeFilter {
    QImageResizeNearest = 0,
    QImageResizeBilinear = 1,
    QImageResizeEPXNearest = 2,
    QImageResizeEPXBilinear = 3,
    QImageResizeHQxNearest = 4,
    QImageResizeHQxBilinear = 5,
};

// The largest image (in pixels, and per side) that scaling will build.
constexpr qint64 maxScaledImagePixels = qint64(1) << 26;
constexpr int maxScaledImageSide = 32768;

QImage resizeImage(QImage image, QSize size, QRGBA (&palette)[256], QImageResizeFilter filter);
QImage resizeImageNearest(QImage image, QSize size);
QImage resizeImageBilinear(QImage image, QSize size, QRGBA (&palette)[256]);
// Scale2x/Scale3x by the larger of the two ratios, then the second filter
// (nearest or bilinear) when the size still differs.
QImage resizeImageEPX(QImage image, QSize size, QRGBA (&palette)[256], QImageResizeFilter second);
// hq2x/hq3x/hq4x by the larger of the two ratios, then the second filter when
// the size still differs. Indexed results are mapped back onto the palette.
QImage resizeImageHQxX(QImage image, QSize size, QRGBA (&palette)[256], QImageResizeFilter second);
// Pixel type: uchar for 8-bit images, uint for 32-bit images.
template<typename T> QImage resizeImageEPX2(QImage image);
template<typename T> QImage resizeImageEPX3(QImage image);
extern template QImage resizeImageEPX2<uchar>(QImage);
extern template QImage resizeImageEPX2<uint>(QImage);
extern template QImage resizeImageEPX3<uchar>(QImage);
extern template QImage resizeImageEPX3<uint>(QImage);
