/*
 * Keeps the state of a sprite and animation view and works out where each layer lies. A list is
 * set first, then setIndex() selects a sprite or an animation, and in animation mode setFrame()
 * selects the frame and looks up its sprite. Both lead to updateImg(), which prepares the picture
 * and colour table, and updateBounds(), which places the layers around m_crossPos at the current
 * zoom. Many setters just store values, so a change shows after a later update() or updatePos().
 */
#include "sprrender.h"

#include "mugen/spr.h"

#include <QWidget>

#include <algorithm>

// The same index means different factors in the two tables: index 3 is 1x in the first and 2x in
// the second.
const float QSprRender::zoomTables[2][zoomCount] = {
    { 0.25f, 0.5f, 0.75f, 1, 1.5f, 2, 2.25f, 2.5f, 2.75f, 3, 3.5f, 4 },
    { 0.25f, 0.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 },
};

QSprRender::QSprRender()
{
    // The base constructor has already registered the built-in images this loads.
    setCrossHair(0);
    setCLSNColor(Qt::red, Qt::magenta, Qt::blue, Qt::darkBlue, 100);
}

QSprRender::~QSprRender() = default;

// Emptied even for the same pointer: a list read again in place (a backup
// reload) has deleted the frames and sprites it held.
void QSprRender::setSprites(QSprites* sprites)
{
    // Without this, deleting the former list later would clear the view of the new one.
    disconnect(m_spritesGone);
    m_spritesGone = QMetaObject::Connection();
    if (sprites)
        m_spritesGone = connect(sprites, &QObject::destroyed, this, [this] {
            // The list is being destroyed, so the pointer is dropped along with everything taken
            // from it.
            m_sprites = nullptr;
            reset();
        });
    m_sprites = sprites;
    reset();
}

// Follows two events of the list: its destruction, which drops the list itself, and the departure
// of single elements, which clears the selection if the shown animation or frame is among them.
// The old connections go first, so a former list can no longer reset this view.
void QSprRender::setAnimations(QAnimations* animations)
{
    disconnect(m_animationsGone);
    disconnect(m_animationsLeaving);
    m_animationsGone = QMetaObject::Connection();
    m_animationsLeaving = QMetaObject::Connection();
    if (animations) {
        m_animationsGone = connect(animations, &QObject::destroyed, this, [this] {
            m_animations = nullptr;
            reset();
        });
        // Compared by address only: the objects may be back in their pools.
        m_animationsLeaving = connect(animations, &QAnimations::elementsLeaving, this,
            [this](const QList<QTextElement*>& elements) {
                if ((m_animation && elements.contains(m_animation))
                    || (m_frame && elements.contains(m_frame)))
                    reset();
            });
    }
    m_animations = animations;
    reset();
}

// The selection is cleared because setIndex() reads its index as an animation or a sprite
// depending on the mode; select again afterwards.
void QSprRender::setRenderMode(QRenderMode mode)
{
    m_renderMode = mode;
    reset();
}

// Clears what was selected and everything derived from it, but keeps the lists, mode, zoom, main
// axis and onion skin. The layer rectangles stay as they were until updateBounds() runs.
void QSprRender::reset()
{
    m_sprite = nullptr;
    m_animation = nullptr;
    m_frame = nullptr;
    m_imageInfo = QImageInfo();
    m_clsns.clear();
    m_hoveredClsn = -1;
    m_clsnSelected = false;
    m_image = QImage();
    m_colorTable.clear();
}

// An index out of range leaves the selection empty. In animation mode no sprite is chosen yet:
// setFrame() must follow.
void QSprRender::setIndex(uint index)
{
    reset();
    if (m_renderMode == QRenderAnimation) {
        if (m_animations && index < m_animations->count())
            m_animation = m_animations->at(index);
        updateBounds();
        return;
    }
    if (m_sprites && index < uint(m_sprites->count())) {
        m_sprite = m_sprites->at(index);
        m_imageInfo = m_sprite->imageInfo();
        validateZoom();
    }
    updateImg();
    updateBounds();
}

void QSprRender::setFrame(uint index)
{
    if (!m_animation || index >= m_animation->frameCount()) {
        m_frame = nullptr;
        m_sprite = nullptr;
        return;
    }
    // The order matters: updateImg() needs the frame's flips and the sprite, and updateBounds()
    // needs the image size and the final zoom.
    m_frame = m_animation->frameAt(index);
    frameAngle = truncatedAngle(m_frame->angle());
    blendDst = m_frame->blendTarget().dst();
    blendSrc = m_frame->blendTarget().src();
    frameScaleX = m_frame->scaleX();
    frameScaleY = m_frame->scaleY();
    const int pos
        = m_sprites ? m_sprites->find(0, m_frame->spriteGroup(), m_frame->spriteIndex()) : -1;
    // A frame whose sprite is not found stays selected: the picture and its rectangle become
    // empty, while the animation cross-hair still marks the frame's offset.
    m_sprite = pos >= 0 ? m_sprites->at(uint(pos)) : nullptr;
    m_imageInfo = m_sprite ? m_sprite->imageInfo() : QImageInfo();
    updateImg();
    updateCLSNs();
    validateZoom();
    updateBounds();
}

// An index out of range, such as -1, takes the current sprite's own palette. The choice replaces
// m_colorTable alone, and updateImg() overwrites that table, so call this after setIndex() or
// setFrame().
void QSprRender::setPalette(int index)
{
    if (!m_sprites)
        return;
    QSpritePalette* palette = nullptr;
    if (index < 0 || index >= m_sprites->paletteCount()) {
        if (!m_sprite)
            return;
        palette = m_sprite->palette();
    } else {
        palette = m_sprites->paletteAt(uint(index));
    }
    if (!palette)
        return;
    QSubItem destination;
    // A remapped palette gives way to its destination; if the destination is not in the list, the
    // palette itself is used.
    if (m_sprites->remapModel()->find(palette->subItem(), destination)) {
        const int pos = m_sprites->findPalette(0, destination.group, destination.index);
        if (pos >= 0 && m_sprites->paletteAt(uint(pos)))
            palette = m_sprites->paletteAt(uint(pos));
    }
    m_colorTable = palette->colorTable();
}

// Call it before setOnionIndex(), which works the effect into the onion image's colours. Opacity
// is a percentage: 50 is stored as 0.5.
void QSprRender::setOnionSkin(bool on, QSpriteEffect effect, int opacity)
{
    m_onionOn = on;
    m_onionEffect = effect;
    m_onionOpacity = float(opacity) / 100.0f;
}

void QSprRender::setOnionIndex(uint index)
{
    if (!m_sprites || index >= uint(m_sprites->count())) {
        m_onionImage = QImage();
        return;
    }
    const QSprite* onion = m_sprites->at(index);
    m_onionAxis = onion->offset();
    m_onionImage = onion->image(Default);
    QVector<QRgb> table;
    applyPaletteEffect(m_onionEffect, m_onionImage.colorTable(), table);
    // An image without a colour table yields an empty result here and keeps its colours unchanged.
    if (!table.isEmpty())
        m_onionImage.setColorTable(table);
    updateBounds();
}

// Computes the image point that lies on the main axis. A flip mirrors the sprite's axis within the
// image: with width 50 and axis 20 it becomes 50 - 20 - 1 = 29, and a frame offset of 5 then gives
// 24. Without a frame and a sprite the former value stays.
void QSprRender::setAxis(QPoint offset)
{
    if (!m_frame || !m_sprite)
        return;
    // In 64 bits: a frame's offset may be anywhere an int reaches. Beyond
    // it the axis keeps the nearest int, far off the view at any zoom.
    const QPoint axis = m_sprite->offset();
    const unsigned int flip = m_frame->flipFlags();
    const qint64 x = (flip & QFlipH) ? qint64(m_imageInfo.width) - axis.x() - 1 : axis.x();
    const qint64 y = (flip & QFlipV) ? qint64(m_imageInfo.height) - axis.y() - 1 : axis.y();
    m_imageAxis = QPoint(saturatedInt(x - offset.x()), saturatedInt(y - offset.y()));
}

// Types 1 to 4 load built-in guides and 5 loads the given file; other types, or a file that cannot
// be read, leave a null image. The position and image size reach the layer's rectangle at the next
// updateBounds().
void QSprRender::setBackground(
    QColor top, QColor bottom, uchar type, int x, int y, const QString& file)
{
    m_bgTop = top;
    m_bgBottom = bottom;
    rebuildBackgroundBrush();
    m_bgPos = QPoint(x, y);
    switch (type) {
    case 1:
        m_bgImage = QImage(QStringLiteral(":/imgs/Imgs/240p.png"));
        break;
    case 2:
        m_bgImage = QImage(QStringLiteral(":/imgs/Imgs/480p.png"));
        break;
    case 3:
        m_bgImage = QImage(QStringLiteral(":/imgs/Imgs/720p.png"));
        break;
    case 4:
        m_bgImage = QImage(QStringLiteral(":/imgs/Imgs/1080p.png"));
        break;
    case 5:
        m_bgImage = QImage(file);
        break;
    default:
        m_bgImage = QImage();
        break;
    }
}

void QSprRender::rebuildBackgroundBrush()
{
    // Without a host there is no height to span; the host's first resize
    // builds the gradient through sizeChanged().
    QWidget* host = hostWidget();
    if (!host)
        return;
    m_bgBrush = verticalGradient(m_bgTop, m_bgBottom, host->height());
}

// The gradient spans the host's height, so each resize needs a new brush.
void QSprRender::sizeChanged()
{
    rebuildBackgroundBrush();
}

// A type above 2 has no files, so the current images are kept. updateBounds() sizes the cross-hair
// rectangles from these images and has to run after a change.
void QSprRender::setCrossHair(
    uchar type, const QString& sprite, const QString& animation, const QString& extra)
{
    if (type > 2)
        return;
    m_spriteCross = QImage(crossHairFile(type, 0, sprite));
    m_animCross = QImage(crossHairFile(type, 1, animation));
    m_extraCross = QImage(crossHairFile(type, 2, extra));
}

const QImage& QSprRender::crossImage(QRenderLayer layer) const
{
    if (layer == QLayerAnimCross)
        return m_animCross;
    if (layer == QLayerExtraCross)
        return m_extraCross;
    // Any layer other than the two above gets the sprite's cross-hair.
    return m_spriteCross;
}

void QSprRender::setVisibility(
    bool clsn1, bool clsn2, bool clsn1Default, bool clsn2Default, bool rulers)
{
    m_clsnVisible[QClsn1] = clsn1;
    m_clsnVisible[QClsn2] = clsn2;
    m_clsnVisible[QClsn1Default] = clsn1Default;
    m_clsnVisible[QClsn2Default] = clsn2Default;
    m_rulersVisible = rulers;
}

void QSprRender::setCrossVisibility(bool sprite, bool animation)
{
    m_spriteCrossVisible = sprite;
    m_animCrossVisible = animation;
}

void QSprRender::setPriority(bool boxesOverCrosses, bool spriteOverGuides)
{
    m_boxesOverCrosses = boxesOverCrosses;
    m_spriteOverGuides = spriteOverGuides;
}

void QSprRender::setViewTransColor(bool show)
{
    m_showTransparent = show;
    updateHost();
}

// Repaints with the layer rectangles as they are; updatePos() recomputes them first.
void QSprRender::update()
{
    updateHost();
}

void QSprRender::updatePos()
{
    updateBounds();
    updateHost();
}

// Each box kind is followed by its default here, whereas setVisibility() takes both kinds first
// and then both defaults. Mind the order when passing values to both.
void QSprRender::setCLSNColor(
    QColor clsn1, QColor clsn1Default, QColor clsn2, QColor clsn2Default, int opacity)
{
    m_clsnColors[0] = clsn1;
    m_clsnColors[1] = clsn1Default;
    m_clsnColors[2] = clsn2;
    m_clsnColors[3] = clsn2Default;
    m_clsnOpacity = float(opacity) / 100.0f;
}

// Writes one output colour per input colour and keeps its alpha, so transparent entries stay
// transparent. The two vectors must be different objects, since the output is emptied before the
// input is read. Grey is the plain mean: (30, 60, 90) becomes 60 in all three channels.
void QSprRender::applyPaletteEffect(
    QSpriteEffect effect, const QVector<QRgb>& input, QVector<QRgb>& output)
{
    output.clear();
    output.reserve(input.size());
    for (QRgb c : input) {
        int r = qRed(c), g = qGreen(c), b = qBlue(c);
        switch (effect) {
        case QEffectGrey:
            r = g = b = (r + g + b) / 3;
            break;
        case QEffectLighter:
            // Clamped, as a channel above 255 would not fit its 8 bits: 240 becomes 255.
            r = std::min(r + 32, 255);
            g = std::min(g + 32, 255);
            b = std::min(b + 32, 255);
            break;
        case QEffectDarker:
            r = std::max(r - 32, 0);
            g = std::max(g - 32, 0);
            b = std::max(b - 32, 0);
            break;
        default:
            break;
        }
        output.append(qRgba(r, g, b, qAlpha(c)));
    }
}

// Returns the tick distance in image pixels as x and in view pixels as y, aiming at about 10 view
// pixels: 3x gives 3 and 9. At 10x, the largest factor in the tables, x is just 1; a larger factor
// would make it 0.
QPoint QSprRender::rulerStep(float z)
{
    const int u = int(10 / z);
    return QPoint(u, int(float(u) * z));
}

void QSprRender::updateImg()
{
    if (!m_sprite) {
        m_image = QImage();
        m_colorTable.clear();
        return;
    }
    m_image = m_sprite->image(Remapped);
    // The pixels themselves are mirrored here, which is why setAxis() has to mirror the axis to
    // match.
    if (m_frame && m_frame->flipFlags() != 0)
        m_image = m_image.mirrored(
            (m_frame->flipFlags() & QFlipH) != 0, (m_frame->flipFlags() & QFlipV) != 0);
    m_colorTable = m_image.colorTable();
}

// Run this after any change to the zoom, main axis, images or frame. Each rectangle starts at
// m_crossPos plus a distance in image pixels times the zoom: with the axis at 200, an image axis
// of 24 and 2x, the sprite's left edge is at 200 - 48 = 152.
void QSprRender::updateBounds()
{
    // In double and clamped to the view's range: offsets and axes read from
    // files reach the whole int range, and times the zoom beyond it.
    const double z = zoomFactor();
    const double cx = m_crossPos.x();
    const double cy = m_crossPos.y();
    // A layer at sprite point `at` from the main axis, `w` by `h` image pixels.
    auto layer = [&](double x, double y, int w, int h) {
        return QRect(viewPixel(cx + x * z), viewPixel(cy + y * z), viewPixel(double(w) * z),
            viewPixel(double(h) * z));
    };

    m_rects[QLayerBackground]
        = layer(m_bgPos.x(), m_bgPos.y(), m_bgImage.width(), m_bgImage.height());

    QRect& sprite = m_rects[QLayerSprite];
    if (m_sprite) {
        QPoint topLeft = sprite.topLeft();
        if (m_frame) {
            // Refreshes m_imageAxis, which the next line reads, so an edited frame offset or flip
            // takes effect.
            setAxis(QPoint(m_frame->offsetX(), m_frame->offsetY()));
            topLeft = layer(-double(m_imageAxis.x()), -double(m_imageAxis.y()), 0, 0).topLeft();
        } else if (m_renderMode != QRenderAnimation) {
            const QPoint axis = m_sprite->offset();
            topLeft = layer(-double(axis.x()), -double(axis.y()), 0, 0).topLeft();
        }
        sprite = QRect(topLeft.x(), topLeft.y(), viewPixel(double(m_imageInfo.width) * z),
            viewPixel(double(m_imageInfo.height) * z));
    } else {
        sprite = QRect();
    }

    if (m_onionOn && !m_onionImage.isNull()) {
        const QPoint axis = m_onionAxis;
        m_rects[QLayerOnion] = layer(
            -double(axis.x()), -double(axis.y()), m_onionImage.width(), m_onionImage.height());
    } else {
        m_rects[QLayerOnion] = QRect();
    }

    m_rects[QLayerSpriteCross] = crossHairRect(m_spriteCross.size(), cx, cy, float(z));
    auto crossAt = [&](const QImage& img, QPoint at) {
        return crossHairRect(
            img.size(), cx + double(at.x()) * z, cy + double(at.y()) * z, float(z));
    };
    m_rects[QLayerAnimCross]
        = m_frame ? crossAt(m_animCross, QPoint(m_frame->offsetX(), m_frame->offsetY())) : QRect();
    m_rects[QLayerExtraCross] = crossAt(m_extraCross, extraAxis);

    // The box rectangles depend on the same zoom and main axis, so they are recomputed with the
    // layers.
    if (m_renderMode == QRenderAnimation)
        updateCLSNRects();
}

void QSprRender::setZoomTable(uchar table)
{
    // The index is kept, so the factor may jump: index 3 goes from 1x to 2x.
    m_zoomTable = table ? 1 : 0;
    m_zoomIndex = std::min<uchar>(m_zoomIndex, zoomCount - 1);
    updateBounds();
}

// Gives the distance from the view's centre to the main axis in image pixels, for keepCentre() to
// restore at another zoom. In a view 400 wide with the axis at 260 and 2x, it is 60 / 2 = 30.
QPoint QSprRender::centreDistance() const
{
    QWidget* host = hostWidget();
    if (!host)
        return QPoint();
    const float z = zoomFactor();
    return QPoint(roundHalfUp(float(m_crossPos.x() - host->width() / 2) / z),
        roundHalfUp(float(m_crossPos.y() - host->height() / 2) / z));
}

// Inverse of centreDistance() at the current zoom: a distance of 30 at 4x in a view 400 wide puts
// the axis at 120 + 200 = 320. Other zoom modes leave the axis where it is.
void QSprRender::keepCentre(QPoint distance)
{
    QWidget* host = hostWidget();
    if (!host || m_zoomMode != QZoomKeepCentre)
        return;
    const float z = zoomFactor();
    setCrossPos(viewPixel(roundHalfUp(double(distance.x()) * z) + double(host->width() / 2)),
        viewPixel(roundHalfUp(double(distance.y()) * z) + double(host->height() / 2)));
}

void QSprRender::setZoom(uchar index)
{
    // Must be measured before the index changes, because it divides by the old factor.
    const QPoint distance = centreDistance();
    // 255 is what a uchar of 0 becomes when decremented, so it counts as the lowest index instead
    // of being clamped to the highest.
    if (index == 255)
        m_zoomIndex = 0;
    else
        m_zoomIndex = std::min<uchar>(index, zoomCount - 1);
    keepCentre(distance);
}
