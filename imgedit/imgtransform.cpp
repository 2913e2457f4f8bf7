// The operations that work on every layer at once (format, size, scaling,
// flip, crop, rotation, merge) and their per-layer side.

#include "imgcanvas.h"
#include "imgpalette.h"
#include "imgundo.h"

#include <QColor>
#include <QHash>
#include <QVarLengthArray>

#include <cstring>

namespace {

// The palette's colours, opaque black where there is no palette.
void paletteArray(const QImagePalette* palette, QRGBA (&pal)[256])
{
    // Filled before the palette is asked, so all 256 entries hold a defined value even when
    // palette is null.
    for (QRGBA& c : pal)
        c = QRGBA();
    if (palette)
        palette->toRGBPal(pal);
}

// Layer images are Indexed8 or ARGB32; anything else is made ARGB32 before
// its rows are copied byte for byte.
QImage oneOrFourBytes(const QImage& image)
{
    // The test looks at the depth, not the format, so other 32-bit formats pass through as they
    // are. A null image has depth 0 and comes back null from the conversion.
    if (image.depth() == 8 || image.depth() == 32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// ---------------------------------------------------------------------------
// Raster layer

QImageLayer* QRasterLayer::duplicate() const
{
    QRasterLayer* copy = new QRasterLayer(m_canvas);
    copy->setImage(m_image.format() == QImage::Format_Indexed8
            ? m_image
            : m_image.convertToFormat(QImage::Format_ARGB32));
    copy->m_blend = m_blend;
    copy->m_name = m_name;
    copy->m_visible = m_visible;
    copy->m_opacity = m_opacity;
    return copy;
}

void QRasterLayer::render(QPainter* painter)
{
    QImageLayer::render(painter);
    painter->drawImage(0, 0, m_image);
}

// Builds a 256-entry table from each old index to the index the new palette finds for the same
// colour, then sends the pixels through it. The palette is searched 256 times whatever the image
// size. It does not call changing() itself, unlike flip, rotate, resize and reformat.
void QRasterLayer::changePalette(QRGBA (&oldPal)[256], QRGBA (&newPal)[256])
{
    if (!m_canvas || m_canvas->format() != QImageCanvasIndexed
        || m_image.format() != QImage::Format_Indexed8)
        return;
    QRGBPalette target(&newPal);
    uchar map[256];
    for (int i = 0; i < 256; ++i)
        map[i] = target.index(oldPal[i]);
    for (int y = 0; y < m_image.height(); ++y) {
        uchar* row = m_image.scanLine(y);
        for (int x = 0; x < m_image.width(); ++x)
            row[x] = map[row[x]];
    }
}

void QRasterLayer::flip(bool horizontal, bool vertical)
{
    // Must come before setImage(): at this point the layer still holds the old pixels.
    if (m_canvas)
        m_canvas->changing(this);
    setImage(m_image.mirrored(horizontal, vertical));
}

// Builds the turned picture without touching the layer, so that rotate() and
// QImageCanvas::rotate() can drop a failed (null) result before anything has changed.
QImage QRasterLayer::rotatedImage(float angle, unsigned int fill, QImageResizeFilter filter) const
{
    QRGBA pal[256];
    paletteArray(m_canvas ? m_canvas->palette() : nullptr, pal);
    QImage image = m_image;
    // A filtered rotation smooths the edges: enlarged with the filter,
    // rotated, and reduced again pixel for pixel.
    if (filter != QImageResizeNearest) {
        image = resizeImage(
            image, QSize(qRound(2.0 * image.width()), qRound(2.0 * image.height())), pal, filter);
        if (image.isNull())
            return image;
    }
    image = rotateImage(image, angle, fill);
    if (filter != QImageResizeNearest && !image.isNull()) {
        // qRound() takes halves up, so a turned width of 151 becomes 76. QImageCanvas::rotate()
        // predicts the size with the same doubling and halving; the two must stay in step.
        image = resizeImage(image, QSize(qRound(0.5 * image.width()), qRound(0.5 * image.height())),
            pal, QImageResizeNearest);
    }
    return image;
}

void QRasterLayer::rotate(float angle, unsigned int fill, QImageResizeFilter filter)
{
    const QImage image = rotatedImage(angle, fill, filter);
    if (image.isNull())
        return;
    if (m_canvas)
        m_canvas->changing(this);
    setImage(image);
}

// Makes a new image filled with the background and copies in the part of the old one that still
// falls inside. offset is where the old top left corner lands in the new frame: negative values
// cut columns or rows off, positive ones add them. An x below -65535 asks for centring, and y is
// then ignored.
QImage QRasterLayer::reframedImage(const QSize& size, QPoint offset, unsigned int fill) const
{
    const QImage old = oneOrFourBytes(m_image);
    // Growing by 3 gives 3 >> 1 = 1 new column on the left and 2 on the right.
    if (offset.x() < -65535) {
        // Centred; an odd difference rounds towards minus infinity, so a
        // shrink by 3 drops 2 pixels on the left and top.
        offset = QPoint((size.width() - old.width()) >> 1, (size.height() - old.height()) >> 1);
    }
    // A layer without pixels (made while the canvas had no size) takes the
    // canvas's format.
    QImage::Format format = old.format();
    if (old.isNull()) {
        format = m_canvas && m_canvas->format() == QImageCanvasIndexed ? QImage::Format_Indexed8
                                                                       : QImage::Format_ARGB32;
    }
    QImage image(size, format);
    if (image.isNull())
        return image;
    if (image.depth() == 32) {
        image.fill(fill);
    } else if (image.depth() == 8) {
        // In an indexed image the fill is a palette index, so only its low byte counts.
        image.fill(fill & 0xFF);
    } else {
        image = image.convertToFormat(QImage::Format_ARGB32);
        image.fill(fill);
    }
    // The old image, moved by offset, cut to the new frame. A 10 wide image at x offset -3 in a 5
    // wide frame spans columns 0 to 4; the copy starts at source column 0 - (-3) = 3, so columns 3
    // to 7 survive. A null old image gives an empty span.
    const QRect span = QRect(offset, old.size()) & image.rect();
    if (span.isEmpty())
        return image;
    const int bytes = image.depth() / 8;
    // Both images have the same format whenever the span is not empty, so whole runs of bytes can
    // be copied. Rows go one by one because scan lines may be padded.
    for (int y = span.top(); y <= span.bottom(); ++y) {
        std::memcpy(image.scanLine(y) + span.left() * bytes,
            old.constScanLine(y - offset.y()) + (span.left() - offset.x()) * bytes,
            size_t(span.width() * bytes));
    }
    return image;
}

void QRasterLayer::resize(const QSize& size, QPoint offset, unsigned int fill)
{
    // Compares sizes only: with an equal size the offset is not applied.
    if (m_image.size() == size)
        return;
    const QImage image = reframedImage(size, offset, fill);
    if (image.isNull())
        return;
    if (m_canvas)
        m_canvas->changing(this);
    setImage(image);
}

QImage QRasterLayer::scaledImage(const QSize& size, QImageResizeFilter filter) const
{
    QRGBA pal[256];
    paletteArray(m_canvas ? m_canvas->palette() : nullptr, pal);
    return resizeImage(m_image, size, pal, filter);
}

void QRasterLayer::resize(const QSize& size, QImageResizeFilter filter)
{
    if (m_image.size() == size)
        return;
    const QImage image = scaledImage(size, filter);
    if (image.isNull())
        return;
    if (m_canvas)
        m_canvas->changing(this);
    setImage(image);
}

// Towards RGBA, a 256-entry table gives each index its colour; towards indexed, the palette picks
// an index for each colour. Without a palette, or when the format already fits, the layer stays as
// it is.
void QRasterLayer::reformat(QImageCanvasFormat format, QImagePalette* palette)
{
    const QImage::Format target
        = format == QImageCanvasRGBA ? QImage::Format_ARGB32 : QImage::Format_Indexed8;
    if (m_image.format() == target || !palette)
        return;
    if (m_canvas)
        m_canvas->changing(this);
    if (format == QImageCanvasRGBA && m_image.format() != QImage::Format_Indexed8) {
        setImage(m_image.convertToFormat(QImage::Format_ARGB32));
        return;
    }
    QImage image(m_image.size(), target);
    if (format == QImageCanvasRGBA) {
        // The palette's alpha becomes the pixel's.
        const QImage& src = m_image;
        uint colors[256];
        for (int i = 0; i < 256; ++i)
            colors[i] = palette->color(uchar(i));
        for (int y = 0; y < image.height(); ++y) {
            const uchar* s = src.constScanLine(y);
            uint* d = reinterpret_cast<uint*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                d[x] = colors[s[x]];
        }
    } else {
        // The palette's own choice for each colour, alpha included, asked
        // once per distinct colour (a lookup searches all 256 entries).
        const QImage src = m_image.convertToFormat(QImage::Format_ARGB32);
        QHash<uint, uchar> known;
        for (int y = 0; y < image.height(); ++y) {
            const uint* s = reinterpret_cast<const uint*>(src.constScanLine(y));
            uchar* d = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                // A 500 x 400 image with 30 colours makes 30 palette searches instead of 200,000.
                // insert() may move the table's contents, so the iterator it returns is used
                // afterwards.
                auto it = known.constFind(s[x]);
                if (it == known.constEnd())
                    it = known.insert(s[x], palette->index(QColor::fromRgba(s[x])));
                d[x] = *it;
            }
        }
    }
    setImage(image);
}

QRect QRasterLayer::cropRect() const
{
    return cropImageRect(m_image);
}

// ---------------------------------------------------------------------------
// Canvas

bool QImageCanvas::reframedImages(QSize size, QPoint offset, QList<QImage>& images) const
{
    // Prepares one entry per layer, in layer order, without changing a layer. A null entry means
    // that the layer already has the size and is left alone; applyImages() relies on both rules.
    // After false the list is incomplete and must not be applied.
    const unsigned int fill = backgroundFill();
    images.clear();
    for (QImageLayer* layer : m_layers.m_layers) {
        if (layer->image().size() == size) {
            images.append(QImage());
            continue;
        }
        images.append(layer->reframedImage(size, offset, fill));
        if (images.last().isNull())
            return false;
    }
    return true;
}

void QImageCanvas::applySize(QSize size, const QList<QImage>& images, const QString& macro)
{
    m_undo.beginMacro(macro);
    // Takes the old size, so it must precede the assignment. As the macro's first record it is
    // undone last, when the layers' pixels are back, so the sizeChanged sent by that undo finds
    // canvas and layers in agreement.
    m_undo.push(new ImageCanvasSize(this, m_size));
    m_size = size;
    m_selection.setSize(size);
    applyImages(images);
    m_undo.endMacro();
    emit sizeChanged();
}

void QImageCanvas::applyImages(const QList<QImage>& images)
{
    for (int i = 0; i < images.size() && i < m_layers.count(); ++i) {
        if (images.at(i).isNull())
            continue;
        QImageLayer* layer = m_layers.at(unsigned(i));
        changing(layer);
        layer->setImage(images.at(i));
    }
}

// With undo false it only stores the size, fits the selection and tells listeners, without checks;
// ImageCanvasSize::undo() uses this. With undo true it checks the size and builds all layer images
// first, so a refusal leaves the canvas unchanged.
bool QImageCanvas::setSize(QSize size, QPoint offset, bool undo)
{
    if (!undo) {
        m_size = size;
        m_selection.setSize(size);
        emit sizeChanged();
        return true;
    }
    QList<QImage> images;
    if (size.isEmpty() || !sizeAllowed(size) || !reframedImages(size, offset, images))
        return false;
    applySize(size, images);
    return true;
}

bool QImageCanvas::resize(QSize size, QImageResizeFilter filter)
{
    if (size.isEmpty() || !sizeAllowed(size))
        return false;
    QList<QImage> images;
    for (QImageLayer* layer : std::as_const(m_layers.m_layers)) {
        if (layer->image().size() == size) {
            images.append(QImage());
            continue;
        }
        images.append(layer->scaledImage(size, filter));
        if (images.last().isNull())
            return false;
    }
    applySize(size, images, QStringLiteral("resize"));
    return true;
}

void QImageCanvas::flip(bool horizontal, bool vertical)
{
    m_undo.beginMacro(QStringLiteral("flip"));
    for (QImageLayer* layer : std::as_const(m_layers.m_layers))
        layer->flip(horizontal, vertical);
    emit layerChanged();
    m_undo.endMacro();
}

QPoint QImageCanvas::crop()
{
    const int w = m_size.width(), h = m_size.height();
    // The margins around the content, each the smallest over all layers. On a 100 wide canvas,
    // content in columns 10 to 49 of one layer and 30 to 79 of another gives left 10 and right 20,
    // hence width 70 and x offset -10. The large start values lose to the first real margin.
    int left = 999999, top = 999999, right = 999999, bottom = 999999;
    for (const QImageLayer* layer : std::as_const(m_layers.m_layers)) {
        const QRect r = layer->cropRect();
        left = qMin(left, r.left());
        top = qMin(top, r.top());
        // QRect::right() and bottom() are the last column and row inside the rectangle, hence the
        // extra 1.
        right = qMin(right, w - 1 - r.right());
        bottom = qMin(bottom, h - 1 - r.bottom());
    }
    // Without content (or layers) the margins meet or cross: nothing to keep.
    const QSize size(w - left - right, h - top - bottom);
    const QPoint offset(-left, -top);
    QList<QImage> images;
    if (m_layers.count() == 0 || size.isEmpty() || !reframedImages(size, offset, images))
        return QPoint(0, 0);
    // applySize() opens a macro of its own, which nests in this one and leaves a single undo step.
    m_undo.beginMacro(QStringLiteral("crop"));
    applySize(size, images);
    m_undo.endMacro();
    return offset;
}

bool QImageCanvas::rotate(float angle, QImageResizeFilter filter)
{
    // Every layer has the canvas size, so the result's size is known before
    // anything is built: a result that would be empty or too large is
    // refused with one message at most.
    QSize result;
    if (filter != QImageResizeNearest) {
        // Goes through the same doubling, turning and halving as QRasterLayer::rotatedImage(). The
        // two enlarged sizes are checked as well, because images of those sizes are really built.
        const QSize big(qRound(2.0 * m_size.width()), qRound(2.0 * m_size.height()));
        if (!sizeAllowed(big))
            return false;
        const QSize turned = rotatedImageSize(big, angle);
        if (turned.isEmpty() || !sizeAllowed(turned))
            return false;
        result = QSize(qRound(0.5 * turned.width()), qRound(0.5 * turned.height()));
    } else {
        result = rotatedImageSize(m_size, angle);
        if (!result.isEmpty() && !sizeAllowed(result))
            return false;
    }
    if (result.isEmpty())
        return false;
    const unsigned int fill = backgroundFill();
    QList<QImage> images;
    for (const QImageLayer* layer : std::as_const(m_layers.m_layers)) {
        images.append(layer->rotatedImage(angle, fill, filter));
        if (images.last().isNull())
            return false;
    }

    m_undo.beginMacro(QStringLiteral("rotate"));
    int maxW = -1, maxH = -1;
    for (int i = 0; i < images.size(); ++i) {
        QImageLayer* layer = m_layers.at(unsigned(i));
        changing(layer);
        layer->setImage(images.at(i));
        maxW = qMax(maxW, images.at(i).width());
        maxH = qMax(maxH, images.at(i).height());
    }
    // The largest turned layer sets the canvas size; the x offset of -65536 has smaller layers
    // centred in it. Layers already that size get null entries, so for them applySize() changes
    // nothing. If the size stays the same or there are no layers, only layerChanged is sent.
    const QSize turned(maxW, maxH);
    QList<QImage> framed;
    if (maxW >= 1 && maxH >= 1 && turned != m_size
        && reframedImages(turned, QPoint(-65536, 0), framed))
        applySize(turned, framed);
    else
        emit layerChanged();
    m_undo.endMacro();
    return true;
}

// Layer 0 is the top one. An RGBA canvas is painted from the last layer up, while an indexed one
// is worked out pixel by pixel, since the result has to be palette indices.
QImage QImageCanvas::mergeLayers(QString* name)
{
    const QList<QImageLayer*>& layers = m_layers.m_layers;
    if (name) {
        for (int i = int(layers.size()) - 1; i >= 0; --i) {
            if (layers.at(i)->visible()) {
                *name = layers.at(i)->name();
                break;
            }
        }
    }
    const bool rgba = m_format == QImageCanvasRGBA;
    QImage result(m_size, rgba ? QImage::Format_ARGB32 : QImage::Format_Indexed8);
    if (result.isNull())
        return result;
    // Transparent in ARGB32, index 0 in an indexed image. Pixels that no visible layer covers keep
    // this value.
    result.fill(0);

    if (rgba) {
        QPainter painter(&result);
        for (int i = int(layers.size()) - 1; i >= 0; --i)
            if (layers.at(i)->visible())
                layers.at(i)->render(&painter);
        return result;
    }

    if (!m_palette)
        return result;
    result.setColorTable(m_palette->toRgbPal());
    uint colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = m_palette->color(uchar(i));
    // Top first; a layer that does not match the canvas has nothing to give.
    QList<const QImage*> visible;
    // The size test keeps the row reads below within each image. The pointers lead into the
    // layers' own images, so no layer may change its image while they are in use.
    for (const QImageLayer* layer : layers) {
        if (layer->visible() && layer->image().format() == QImage::Format_Indexed8
            && layer->image().size() == m_size)
            visible.append(&layer->image());
    }
    QVarLengthArray<uint, 16> collected;
    collected.reserve(visible.size());
    QVarLengthArray<const uchar*, 16> rows(visible.size());
    // The palette's answer for each blended colour, asked once per colour:
    // a lookup is a search of all 256 entries, and overlapping layers give
    // the same few blends again and again.
    QHash<uint, uchar> mixes;
    for (int y = 0; y < m_size.height(); ++y) {
        uchar* out = result.scanLine(y);
        for (qsizetype l = 0; l < visible.size(); ++l)
            rows[l] = visible.at(l)->constScanLine(y);
        for (int x = 0; x < m_size.width(); ++x) {
            collected.clear();
            bool done = false;
            // Goes from the top layer down, skips fully transparent pixels and stops at the first
            // opaque one, since nothing below it can show.
            for (const uchar* row : std::as_const(rows)) {
                const uchar index = row[x];
                const uint c = colors[index];
                const uint alpha = qAlpha(c);
                if (alpha == 0)
                    continue;
                if (collected.isEmpty() && alpha == 255) {
                    // An opaque top pixel keeps its very index, even where
                    // the palette holds its colour twice.
                    out[x] = index;
                    done = true;
                    break;
                }
                collected.append(c);
                if (alpha == 255)
                    break;
            }
            if (done || collected.isEmpty())
                continue;
            // From the lowest colour up, halfway towards each one above.
            int a[4] = { qRed(collected.last()), qGreen(collected.last()), qBlue(collected.last()),
                qAlpha(collected.last()) };
            // Alpha does not weight the colours; it is averaged like the other channels. A red of
            // 100 under one of 201 gives 100 + (101 >> 1) = 150. With three colours the top one
            // counts about half and the two below about a quarter each.
            for (qsizetype i = collected.size() - 2; i >= 0; --i) {
                const uint c = collected.at(i);
                const int b[4] = { qRed(c), qGreen(c), qBlue(c), qAlpha(c) };
                for (int k = 0; k < 4; ++k)
                    a[k] += (b[k] - a[k]) >> 1;
            }
            // A lone translucent colour comes this way unblended, so its index is the palette's
            // choice and not the layer's own.
            const uint mix = qRgba(a[0], a[1], a[2], a[3]);
            auto known = mixes.constFind(mix);
            if (known == mixes.constEnd())
                known = mixes.insert(mix, m_palette->index(QColor(a[0], a[1], a[2], a[3])));
            out[x] = *known;
        }
    }
    return result;
}
