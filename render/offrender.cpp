/*
 * Composes the sprite frames of several slots over a gradient and a background picture, and lets
 * the mouse drag and zoom them. setFrame finds a frame's sprite and prepares its picture,
 * updateBounds turns positions, scales and zoom into view rectangles, and both painting and hit
 * testing use the results. Positions are kept in unzoomed pixels: slot 0 stands at the cross,
 * another slot at m_offset from it. setOffset, setCrossPos, setLocalCoordScale and setZoom only
 * store values, so updatePos has to follow them before the rectangles agree.
 */
#include "offrender.h"

#include "mugen/anim.h"
#include "mugen/spr.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

// Ascending order matters: addZoom and subZoom step through the indices, and validateZoom takes
// the larger index for the larger zoom. m_zoom is an index, not a factor, so 2 means 1x.
const float QSprOffRender::zoomTable[zoomCount] = { 0.25f, 0.5f, 1, 2, 3, 4, 5, 6, 7, 8 };

QSprOffRender::QSprOffRender()
{
    setCrossHair(0, QString(), QString());
}

void QSprOffRender::setSprites(uchar slot, QSprites* sprites)
{
    if (slot < slotCount)
        m_slots[slot].sprites = sprites;
}

void QSprOffRender::setAnimations(uchar slot, QAnimations* animations)
{
    if (slot < slotCount)
        m_slots[slot].animations = animations;
}

// Selects the animation only. The slot's frame and sprite still come from the earlier choice until
// setFrame runs.
void QSprOffRender::setAnim(uchar slot, uint index)
{
    if (slot >= slotCount)
        return;
    SlotState& s = m_slots[slot];
    if (s.animations && index < s.animations->count()) {
        s.animation = s.animations->at(index);
    } else {
        s.animation = nullptr;
        m_idx[slot].image = QImage();
    }
}

QAnimation* QSprOffRender::getAnim(uchar slot) const
{
    return slot < slotCount ? m_slots[slot].animation : nullptr;
}

QAnimationFrame* QSprOffRender::getFrame(uchar slot) const
{
    return slot < slotCount ? m_slots[slot].frame : nullptr;
}

QSprite* QSprOffRender::getSprite(uchar slot) const
{
    return slot < slotCount ? m_slots[slot].sprite : nullptr;
}

void QSprOffRender::setFrame(uchar slot, uint index)
{
    if (slot >= slotCount)
        return;
    SlotState& s = m_slots[slot];
    QSprOffIdx& d = m_idx[slot];
    // Without an animation, or with an index past its end, the slot loses its frame, which makes
    // drawSlot skip it.
    if (!s.animation || index >= s.animation->frameCount()) {
        s.frame = nullptr;
        d.image = QImage();
        return;
    }

    s.frame = s.animation->frameAt(index);
    // A frame names its sprite by group and index; -1 stands for no match as well as for a slot
    // without sprites.
    const int found = s.frame && s.sprites
        ? s.sprites->find(0, s.frame->spriteGroup(), s.frame->spriteIndex())
        : -1;
    QSprite* sprite = found >= 0 ? s.sprites->at(uint(found)) : nullptr;
    if (sprite) {
        s.sprite = sprite;
        const QImageInfo info = sprite->imageInfo();
        s.width = info.width;
        s.height = info.height;
        s.format = info.format;
        d.image = sprite->image(Remapped);
        // Kept apart from the image because additive drawing swaps the image's own table for a
        // grey one and then needs these colours back. It is empty for an image that is not
        // indexed.
        d.colorTable = d.image.colorTable();
        d.flip = s.frame->flipFlags();
        // The pixels themselves are mirrored, so the painter needs no negative scale; updateBounds
        // mirrors the axis to match.
        if (d.flip)
            d.image = d.image.mirrored((d.flip & QFlipH) != 0, (d.flip & QFlipV) != 0);
    } else {
        s.sprite = nullptr;
        s.width = 0;
        s.height = 0;
        s.format = QImage::Format_Invalid;
        d.image = QImage();
    }
    // The new sprite size may raise the lowest zoom allowed, so this comes before the rectangles
    // that depend on the zoom.
    validateZoom();
    updateBounds();
}

// Adds a flip to the one slot 1's frame already has. Calling setFrame first rebuilds the picture
// from the frame, so repeated calls do not pile up. On a frame that is itself flipped
// horizontally, a horizontal flip clears the flag and the second mirroring brings back the
// original pixels.
void QSprOffRender::setFlip(bool horizontal, bool vertical)
{
    QAnimationFrame* frame = m_slots[1].frame;
    if (!frame)
        return;
    setFrame(1, frame->index());
    QSprOffIdx& d = m_idx[1];
    if (horizontal)
        d.flip ^= QFlipH;
    if (vertical)
        d.flip ^= QFlipV;
    if (horizontal || vertical) {
        d.image = d.image.mirrored(horizontal, vertical);
        updateBounds();
    }
}

void QSprOffRender::setOffset(float x, float y)
{
    m_offset = QPointF(x, y);
}

void QSprOffRender::setCrossPos(int x, int y)
{
    m_cross = clampedView(QPoint(x, y));
}

void QSprOffRender::setResolution(int width, int height)
{
    m_resWidth = width;
    m_resHeight = height;
}

// Uses the resolution stored by setResolution, so that has to be set first. A resolution height of
// 480 and a local height of 240 give 2; with wide, the height is derived from the width as 9/16,
// so 640 gives 360 and a scale of 1.5. m_localScale is shared by the slots, and anchor() uses the
// value of the latest call.
void QSprOffRender::setLocalCoordScale(
    uchar slot, QPoint localcoord, float xscale, float yscale, bool wide)
{
    if (slot >= slotCount)
        return;
    // A character without usable local coordinates is drawn unscaled rather
    // than at an infinite or negative scale.
    if (localcoord.y() > 0) {
        const float base = wide ? m_resWidth * 9 * 0.0625f : float(m_resHeight);
        m_localScale = base / localcoord.y();
    } else {
        m_localScale = 1;
    }
    m_idx[slot].scaleX = xscale * m_localScale;
    m_idx[slot].scaleY = yscale * m_localScale;
}

// The gradient spans the widget's height, so a resize needs a new brush.
void QSprOffRender::buildBrush()
{
    const int height = hostWidget() ? hostWidget()->height() : 0;
    m_bgBrush = verticalGradient(m_top, m_bottom, height);
}

void QSprOffRender::setBackground(QColor top, QColor bottom, uchar type, const QString& file)
{
    m_top = top;
    m_bottom = bottom;
    buildBrush();
    // A file that cannot be loaded leaves a null image, which renderScene skips.
    m_bgImage = QImage(type == 5 ? file : QStringLiteral(":/imgs/Imgs/480p.png"));
}

void QSprOffRender::setCrossHair(uchar type, const QString& file0, const QString& file1)
{
    // An unknown type keeps the cross-hairs already loaded.
    if (type > 2)
        return;
    // Slot 0 wears the animation's cross-hair, slot 1 the extra one.
    m_idx[0].cross = QImage(crossHairFile(type, 1, file0));
    m_idx[1].cross = QImage(crossHairFile(type, 2, file1));
}

void QSprOffRender::setZoom(uchar index)
{
    // An index past the table selects the largest zoom.
    m_zoom = std::min<uchar>(index, zoomCount - 1);
}

void QSprOffRender::addZoom()
{
    if (m_zoom < zoomCount - 1)
        ++m_zoom;
    updatePos();
}

int QSprOffRender::smallestSide() const
{
    // An empty slot counts as 0.
    int smallest = INT_MAX;
    for (const SlotState& s : m_slots)
        smallest = std::min({ smallest, int(s.width), int(s.height) });
    return smallest;
}

void QSprOffRender::subZoom()
{
    if (m_zoom > 0) {
        if (m_zoom - 1 < smallestZoomIndex(smallestSide()))
            return;
        --m_zoom;
    }
    updatePos();
}

void QSprOffRender::validateZoom()
{
    // Can only raise the zoom, never lower it.
    m_zoom = uchar(std::max(int(m_zoom), smallestZoomIndex(smallestSide())));
}

// The point a slot's axis stands on, in unzoomed pixels. With a local scale of 2, an offset of
// (10, -5) and the cross at (100, 80), slot 1 stands at (120, 70).
QPoint QSprOffRender::anchor(int slot) const
{
    if (slot == 0)
        return m_cross;
    return QPoint(viewPixel(double(roundHalfUp(double(m_localScale) * m_offset.x())) + m_cross.x()),
        viewPixel(double(roundHalfUp(double(m_localScale) * m_offset.y())) + m_cross.y()));
}

void QSprOffRender::updateBounds()
{
    const double z = zoomFactor();
    // In double, clamped to the view's range: offsets and axes of a file
    // reach the whole int range, and times a scale and the zoom beyond it.
    m_bgRect = QRect(viewPixel(m_bgPos.x() * z), viewPixel(m_bgPos.y() * z),
        viewPixel(m_bgImage.width() * z), viewPixel(m_bgImage.height() * z));

    for (int slot = 0; slot < slotCount; ++slot) {
        const SlotState& s = m_slots[slot];
        QSprOffIdx& d = m_idx[slot];
        const QPoint p = anchor(slot);
        const int cx = viewPixel(roundHalfUp(p.x() * z));
        const int cy = viewPixel(roundHalfUp(p.y() * z));

        if (!d.image.isNull() && s.sprite) {
            // Mirroring moves column x to width - 1 - x, and the axis has to follow: in a sprite
            // 40 wide, axis 10 becomes 29.
            const double ax = (d.flip & QFlipH) ? double(s.width) - s.sprite->offsetX() - 1
                                                : double(s.sprite->offsetX());
            const double ay = (d.flip & QFlipV) ? double(s.height) - s.sprite->offsetY() - 1
                                                : double(s.sprite->offsetY());
            const double fx = s.frame ? s.frame->offsetX() : 0;
            const double fy = s.frame ? s.frame->offsetY() : 0;
            // Distance from the picture's top-left corner to the anchor, scaled but not zoomed.
            // Axis 20, frame offset 5 and scale 2 give 30; at zoom 3 the left edge then lies 90
            // pixels left of cx. drawSlot shifts by the same value.
            d.axis = QPoint(truncatedInt((ax - fx) * double(d.scaleX)),
                truncatedInt((ay - fy) * double(d.scaleY)));
            d.imageRect.moveTo(viewPixel(cx - d.axis.x() * z), viewPixel(cy - d.axis.y() * z));
        }
        // A sprite that was not found has size 0, which leaves a rectangle that no pointer
        // position can hit.
        d.imageRect.setSize(QSize(
            viewPixel(s.width * z * double(d.scaleX)), viewPixel(s.height * z * double(d.scaleY))));

        d.crossRect = crossHairRect(d.cross.size(), cx, cy, float(z));
    }
}

void QSprOffRender::updatePos()
{
    updateBounds();
    updateHost();
}

// Tests in the reverse of the painting order, so the topmost thing wins: slot 0 before slot 1, and
// a slot's cross-hair before its picture.
int QSprOffRender::hitTest(QPoint position) const
{
    for (int slot = 0; slot < slotCount; ++slot) {
        if (m_idx[slot].crossRect.contains(position))
            return slot == 0 ? QOffCross0 : QOffCross1;
        if (m_idx[slot].imageRect.contains(position))
            return slot == 0 ? QOffImage0 : QOffImage1;
    }
    return QOffNothing;
}

void QSprOffRender::drawSlot(QPainter* painter, int slot)
{
    const SlotState& s = m_slots[slot];
    QSprOffIdx& d = m_idx[slot];
    if (!s.sprites || !s.frame)
        return;

    const double z = zoomFactor();
    const QPoint p = anchor(slot);
    const double fsx = drawnScale(s.frame->scaleX());
    const double fsy = drawnScale(s.frame->scaleY());

    painter->save();
    // The painter applies these steps to the picture from last to first: scale, shift by the axis,
    // zoom, rotate, move to the anchor. Rotation therefore turns about the anchor; another order
    // would move the pivot.
    painter->translate(roundHalfUp(p.x() * z), roundHalfUp(p.y() * z));
    // A full turn less changes nothing; a huge angle of a file keeps the
    // painter's transform precise, one that is not a number draws unrotated.
    const double angle = s.frame->angle();
    // QPainter turns clockwise for positive angles, so the minus sign makes a frame's positive
    // angle turn counter-clockwise.
    painter->rotate(std::isfinite(angle) ? -std::fmod(angle, 360.0) : 0.0);
    painter->scale(z, z);
    painter->translate(-double(d.axis.x()), -double(d.axis.y()));
    painter->scale(fsx * d.scaleX, fsy * d.scaleY);

    const bool indexed = !d.colorTable.isEmpty();
    switch (s.frame->blend()) {
    case QBlendNone:
        if (indexed)
            d.image.setColorTable(d.colorTable);
        painter->drawImage(0, 0, d.image);
        break;
    case QBlendAdd: {
        const QBlendTarget target = s.frame->blendTarget();
        // From 256 up the background keeps its full strength, so there is nothing to darken.
        if (target.dst() < 256) {
            // Darken what lies behind by dst/256 first: a grey silhouette of
            // the sprite, multiplied in.
            if (indexed) {
                // Each entry keeps its alpha, so transparent pixels darken nothing. A dst of 128
                // roughly halves what lies behind.
                const int v = std::clamp(int(target.dst()), 0, 255);
                QVector<QRgb> grey(d.colorTable.size());
                for (int i = 0; i < grey.size(); ++i)
                    grey[i] = qRgba(v, v, v, qAlpha(d.colorTable.at(i)));
                d.image.setColorTable(grey);
            }
            painter->setCompositionMode(QPainter::CompositionMode_Multiply);
            painter->drawImage(0, 0, d.image);
        }
        if (indexed)
            d.image.setColorTable(d.colorTable);
        painter->setCompositionMode(QPainter::CompositionMode_Plus);
        // The factor is 1/256: a src of 256 adds the sprite at full strength, 128 at half.
        painter->setOpacity(target.src() * 0.00390625);
        painter->drawImage(0, 0, d.image);
        break;
    }
    case QBlendSub:
        if (indexed)
            d.image.setColorTable(d.colorTable);
        // max(back, sprite) - sprite: the background minus the sprite,
        // clamped at 0.
        painter->setCompositionMode(QPainter::CompositionMode_Lighten);
        // For an opaque pixel with 200 behind and 50 in the sprite, this leaves 200 and the next
        // pass 150; with 30 behind, it leaves 50 and then 0.
        painter->drawImage(0, 0, d.image);
        painter->setCompositionMode(QPainter::CompositionMode_Difference);
        painter->drawImage(0, 0, d.image);
        break;
    default:
        break;
    }
    // Also resets the composition mode and opacity, which would otherwise spoil the cross-hair
    // painted next.
    painter->restore();
}

void QSprOffRender::render(QPainter* painter, QPaintEvent* event)
{
    // Not every paint engine offers the Lighten and Difference modes that drawSlot relies on.
    renderOnRaster(painter, event->rect(),
        [this](QPainter* p, const QRect& area) { renderScene(p, area); });
}

void QSprOffRender::renderScene(QPainter* painter, const QRect& area)
{
    painter->fillRect(area, m_bgBrush);
    if (!m_bgImage.isNull())
        m_bgDraw.draw(painter, m_bgRect, m_bgImage);
    // Slot 0 on top.
    for (int slot = slotCount - 1; slot >= 0; --slot) {
        // The cross-hair is painted after its slot's picture, and also when drawSlot skips the
        // slot.
        drawSlot(painter, slot);
        painter->drawImage(m_idx[slot].crossRect, m_idx[slot].cross);
    }
}

void QSprOffRender::sizeChanged()
{
    QWidget* host = hostWidget();
    if (!host)
        return;
    // Until the owner chooses colours there is no gradient to resize.
    if (m_bgBrush.style() != Qt::NoBrush)
        buildBrush();
    // The guide's bottom-right corner at the view's at 1x.
    m_bgPos = QPoint(host->width() - m_bgImage.width(), host->height() - m_bgImage.height());
}

// Stores the state at the press. mouseMoved works out each position from these values and the
// whole distance, so rounding errors do not add up during a drag.
void QSprOffRender::mousePressed(QMouseEvent* event)
{
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    m_pressOffset = m_offset;
    m_pressBgPos = m_bgPos;
    m_pressCross = m_cross;
    m_pressedElement = hitTest(m_pressPos);
}

void QSprOffRender::mouseMoved(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // During a drag the element grabbed stays the same, even when the pointer leaves it or crosses
    // another.
    const int element = m_pressed ? m_pressedElement : hitTest(pos);
    if (QWidget* host = hostWidget()) {
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (element == QOffNothing)
            shape = m_pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
        else if (element >= QOffCross0 && element <= QOffImage1)
            shape = Qt::SizeAllCursor;
        host->setCursor(shape);
    }
    if (!m_pressed)
        return;

    const double z = zoomFactor();
    double dx = pos.x() - m_pressPos.x();
    double dy = pos.y() - m_pressPos.y();
    if (element != QOffNothing) {
        // Slot 0 moves the cross, which stands on whole unzoomed pixels.
        if (z > 1 && (element == QOffCross0 || element == QOffImage0)) {
            // At zoom 4, a move of 7 gives 1 and a move of -1 gives -1. With whole steps the cross
            // and the offset change by the same distance, so slot 1 does not jitter.
            dx = std::floor(dx / z);
            dy = std::floor(dy / z);
        } else {
            // Slot 1 may move by fractions: one pointer pixel at zoom 4 is 0.25.
            dx /= z;
            dy /= z;
        }
    }
    const QPoint step(roundHalfUp(dx), roundHalfUp(dy));
    // A local scale of 0 (a resolution of 0) leaves no distance to turn
    // into local units: the offset stays.
    const QPointF local
        = m_localScale != 0 ? QPointF(dx / m_localScale, dy / m_localScale) : QPointF();

    switch (element) {
    case QOffNothing:
        // Positions are in unzoomed pixels: at 2x the picture moves twice
        // as far as the pointer.
        m_bgPos = clampedView(saturatedAdd(m_pressBgPos, step));
        m_cross = clampedView(saturatedAdd(m_pressCross, step));
        updatePos();
        // The offset between the slots is unchanged here, so offsetChanged is not emitted.
        return;
    case QOffCross0:
    case QOffImage0:
        // Slot 0 follows the pointer, slot 1 stays where it was.
        m_offset = m_pressOffset - local;
        // With a local scale of 2, a step of 6 moves the cross by 6 and the offset by -3; the two
        // cancel out in anchor() for slot 1.
        m_cross = clampedView(saturatedAdd(m_pressCross, step));
        break;
    case QOffCross1:
    case QOffImage1:
        m_offset = m_pressOffset + local;
        break;
    default:
        return;
    }
    updateBounds();
    emit offsetChanged(m_offset);
    updateHost();
}

void QSprOffRender::mouseReleased(QMouseEvent*)
{
    if (m_pressedElement == QOffNothing) {
        if (QWidget* host = hostWidget())
            host->setCursor(Qt::OpenHandCursor);
    }
    m_pressed = false;
}

void QSprOffRender::mouseWheel(QWheelEvent* event)
{
    m_zoom = uchar(wheelZoomIndex(m_zoom, event, zoomCount - 1));
    // Keeps the wheel event from also scrolling a parent widget.
    event->accept();
    updatePos();
}
