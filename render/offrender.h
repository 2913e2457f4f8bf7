#pragma once

#include "renderwidget.h"
#include "shrink.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QVector>

class QAnimation;
class QAnimationFrame;
class QAnimations;
class QSprite;
class QSprites;

// What lies under a view position of the offset view; the slot's cross-hair
// is tested before its image, slot 0 before slot 1.
enum QOffElement : int {
    QOffNothing = 0, // the background: a drag pans
    QOffCross0 = 1,
    QOffImage0 = 2,
    QOffCross1 = 3,
    QOffImage1 = 4,
};

// The two-slot view of the offset viewer and the throw creator: one frame of
// an animation in each slot, slot 0 at the cross position, slot 1 at that
// position plus an offset in the character's local units. Dragging a slot
// changes the offset (reported through offsetChanged), dragging the
// background pans, the wheel zooms.
//
// The owner sets everything up through the setters and calls updatePos()
// after each change; the setters themselves neither lay out nor repaint.
class QSprOffRender : public QRenderer
{
    Q_OBJECT

public:
    static constexpr int slotCount = 2;
    static constexpr int zoomCount = 10;
    static constexpr int defaultZoom = 2;
    static const float zoomTable[zoomCount];

    // What is drawn for one slot and where.
    struct QSprOffIdx {
        // The frame's sprite with the remapped palette, mirrored by `flip`.
        QImage image;
        // Draw offset of the image: the mirrored sprite axis moved by the
        // frame offset, in slot-scaled pixels.
        QPoint axis;
        // Hit rectangles in view pixels.
        QRect imageRect;
        QRect crossRect;
        QImage cross;
        // The image's own colour table, which the additive blend replaces
        // for its multiply pass; empty for true-colour images.
        QVector<QRgb> colorTable;
        float scaleX = 1;
        float scaleY = 1;
        // Bit 0 vertical, bit 1 horizontal.
        uint flip = 0;
    };

    QSprOffRender();

    // Slots other than 0 and 1 are ignored.
    void setSprites(uchar slot, QSprites* sprites);
    void setAnimations(uchar slot, QAnimations* animations);
    // An index past the list empties the slot; nothing is laid out.
    void setAnim(uchar slot, uint index);
    QAnimation* getAnim(uchar slot) const;
    QAnimationFrame* getFrame(uchar slot) const;
    QSprite* getSprite(uchar slot) const;
    // Takes the frame's sprite, mirrored by the frame's flip flags, and lays
    // out again unless the index is past the animation (then the picture is
    // only cleared). Does not repaint: callers follow with updatePos().
    void setFrame(uchar slot, uint index);
    // Mirrors slot 1 relative to its frame's own flip flags, so repeating a
    // call changes nothing.
    void setFlip(bool horizontal, bool vertical);

    QPointF offset() const { return m_offset; }
    void setOffset(float x, float y);
    QPoint crossPos() const { return m_cross; }
    void setCrossPos(int x, int y);
    QPoint backgroundPos() const { return m_bgPos; }
    QRect backgroundRect() const { return m_bgRect; }
    void setResolution(int width, int height);
    // Local scale = picture height / localcoord.y, the picture height being
    // that of a 16:9 picture of the resolution's width when `wide` is set.
    // A localcoord.y of 0 or less leaves a local scale of 1.
    void setLocalCoordScale(uchar slot, QPoint localcoord, float xscale, float yscale, bool wide);
    float localScale() const { return m_localScale; }
    // Type 5 loads `file`, every other type the 480p guide.
    void setBackground(QColor top, QColor bottom, uchar type, const QString& file);
    const QImage& backgroundImage() const { return m_bgImage; }
    // 0 standard cross-hairs, 1 the alternative ones, 2 the given files
    // (each falls back to the standard one when it does not exist).
    void setCrossHair(uchar type, const QString& file0, const QString& file1);

    uchar zoom() const { return m_zoom; }
    float zoomFactor() const { return zoomTable[m_zoom]; }
    // Clamped to the table; nothing else.
    void setZoom(uchar index);
    void addZoom();
    // Refuses to shrink tiny sprites below a visible size.
    void subZoom();
    // Raises the zoom to the smallest index subZoom() would allow.
    void validateZoom();

    const QSprOffIdx& drawRecord(uchar slot) const { return m_idx[slot < slotCount ? slot : 0]; }

    void updateBounds();
    void updatePos();
    // A QOffElement for a view position.
    int hitTest(QPoint position) const;

    void keyPressed(QKeyEvent*) override { }
    void keyReleased(QKeyEvent*) override { }
    void mousePressed(QMouseEvent* event) override;
    void mouseReleased(QMouseEvent* event) override;
    void mouseMoved(QMouseEvent* event) override;
    void mouseWheel(QWheelEvent* event) override;
    void sizeChanged() override;
    void render(QPainter* painter, QPaintEvent* event) override;

signals:
    void offsetChanged(QPointF offset);

private:
    struct SlotState {
        QSprites* sprites = nullptr;
        QAnimations* animations = nullptr;
        QSprite* sprite = nullptr;
        ushort width = 0;
        ushort height = 0;
        QImage::Format format = QImage::Format_Invalid;
        QAnimation* animation = nullptr;
        QAnimationFrame* frame = nullptr;
    };

    void buildBrush();
    // The smallest side of both slots' sprites, which limits the zoom.
    int smallestSide() const;
    // Where a slot's axis stands before zoom.
    QPoint anchor(int slot) const;
    void drawSlot(QPainter* painter, int slot);
    void renderScene(QPainter* painter, const QRect& area);

    SlotState m_slots[slotCount];
    QColor m_top;
    QColor m_bottom;
    QBrush m_bgBrush;
    QPoint m_cross { 250, 250 };
    QPoint m_bgPos;
    QPointF m_offset;
    QImage m_bgImage;
    // Draws the guide, shrunk keeping its lines below zoom 1.
    QLineKeepingDraw m_bgDraw;
    uchar m_zoom = defaultZoom;
    QSprOffIdx m_idx[slotCount];
    float m_localScale = 1;
    int m_resWidth = 640;
    int m_resHeight = 480;
    QRect m_bgRect;
    bool m_pressed = false;
    QPoint m_pressPos;
    QPointF m_pressOffset;
    QPoint m_pressBgPos;
    QPoint m_pressCross;
    int m_pressedElement = QOffNothing;
};
