#pragma once

#include "mugen/anim.h"
#include "mugen/image.h"
#include "renderwidget.h"
#include "shrink.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cmath>

class QSprite;
class QSprites;

// A frame's angle in whole degrees, truncated toward zero, for the painter's
// rotation. An angle beyond the int range (a file may hold 1e300) gives the
// same rotation modulo a full turn; one that is not a number gives 0.
inline int truncatedAngle(double angle)
{
    if (!(angle == angle))
        return 0;
    const double whole = std::trunc(angle);
    if (whole >= -2147483648.0 && whole <= 2147483647.0)
        return int(whole);
    return std::isfinite(whole) ? int(std::fmod(whole, 360.0)) : 0;
}

// What the shared view shows.
enum QRenderMode : int {
    QRenderSprite = 0, // one sprite with its axis (sprite and sound editors)
    QRenderAnimation = 1, // one animation frame with its boxes (animation editor)
};

// What zooming keeps in place: 1 the point at the centre of the view, any
// other value the main axis.
enum QZoomMode : int {
    QZoomKeepAxis = 0,
    QZoomKeepCentre = 1,
};

// Colour-table effects of the onion skin.
enum QSpriteEffect : int {
    QEffectNone = 0,
    QEffectGrey = 1,
    QEffectLighter = 2,
    QEffectDarker = 3,
};

// What lies under a view position.
enum QRenderElement : int {
    QElementView = 0, // background: a drag pans
    QElementSprite = 1,
    QElementAnimCross = 2,
    QElementExtraCross = 3,
    QElementHGuide = 4,
    QElementVGuide = 5,
    QElementBox = 6,
    // The resize handles of the box selection, in handle order.
    QElementSizerTopLeft = 7,
    QElementSizerTop = 8,
    QElementSizerTopRight = 9,
    QElementSizerRight = 10,
    QElementSizerLeft = 11,
    QElementSizerBottomLeft = 12,
    QElementSizerBottom = 13,
    QElementSizerBottomRight = 14,
};

// The view-pixel rectangles the layout keeps between paints.
enum QRenderLayer : int {
    QLayerSprite = 0,
    QLayerSpriteCross = 1,
    QLayerAnimCross = 2,
    QLayerExtraCross = 3,
    QLayerBackground = 4,
    QLayerOnion = 5,
    QLayerCount = 6,
};

// One collision box shown for the current frame.
struct QClsnEntry {
    // The model's box; null only for a box being created. Not owned.
    QCollisionBox* box = nullptr;
    // Where the box lies in view pixels; shifted while dragging.
    QRect rect;
    // The screen rectangle when a resize started.
    QRect start;
    bool selected = false;
};

// The renderer of the sprite and animation view shared by the sprite,
// animation and sound editors. The sprite view shows one sprite of the
// archive with its axis; the animation view one frame of an animation with
// offset, flip, scale, angle, blending and collision boxes. Around it: a
// gradient, a resolution guide or user picture, an onion skin, up to three
// cross-hairs, two guide lines and rulers.
//
// Points are either view pixels (the host's) or sprite pixels relative to the
// main axis, whose view position is crossPos(): sprite point p is drawn at
// crossPos() + p * zoomFactor().
//
// No setter repaints or recomputes the layout by itself (setViewTransColor
// excepted): callers follow a change with update() or updatePos(). The model
// is written only when a drag or edit ends. Playback is timed by the
// animation editor, which calls setFrame/setAxis and may overwrite the frame
// fields below between ticks.
class QSprRender : public QRenderer
{
    Q_OBJECT

public:
    static constexpr int zoomCount = 12;
    static const float zoomTables[2][zoomCount];

    QSprRender();
    ~QSprRender() override;

    // ---- Model selection (sprrender.cpp) ----
    // A change of archive or animation list empties the view (reset()): the
    // sprite, animation, frame and boxes shown belonged to the old one, which
    // may be gone. The onion picture is a copy and stays. A list destroyed
    // while the view holds it empties the view too, and the view forgets it.
    // So does the animation or frame shown leaving its list, whichever editor
    // is current: the view never holds one that went back to its pool.
    void setSprites(QSprites* sprites);
    void setAnimations(QAnimations* animations);
    QSprites* sprites() const { return m_sprites; }
    QAnimations* animations() const { return m_animations; }
    // Stores the mode, then reset().
    void setRenderMode(QRenderMode mode);
    QRenderMode renderMode() const { return m_renderMode; }
    // Empties the view: no sprite, animation, frame, boxes or image.
    void reset();
    // A sprite (sprite view) or an animation (animation view) by position.
    void setIndex(uint index);
    // A frame of the current animation by position.
    void setFrame(uint index);
    // Draws the current image with a palette of the archive; outside the
    // palette list, with the current sprite's own palette. Remapped.
    void setPalette(int index);
    // opacity in percent. The effect applies from the next setOnionIndex.
    void setOnionSkin(bool on, QSpriteEffect effect, int opacity);
    void setOnionIndex(uint index);

    QSprite* currentSprite() const { return m_sprite; }
    QAnimation* currentAnimation() const { return m_animation; }
    QAnimationFrame* currentFrame() const { return m_frame; }

    // ---- View settings (sprrender.cpp) ----
    // Kept within the view's range (viewLimit): a stored position may be
    // anything, and every layout adds zoomed offsets to it.
    void setCrossPos(int x, int y) { m_crossPos = clampedView(QPoint(x, y)); }
    QPoint crossPos() const { return m_crossPos; }
    // The image pixel drawn at the main axis for a frame offset, with the
    // current frame's flips. Needs a current frame and sprite.
    void setAxis(QPoint offset);
    QPoint imageAxis() const { return m_imageAxis; }
    // type 1 to 4: the 240p/480p/720p/1080p guides, 5: `file`, other: none.
    void setBackground(
        QColor top, QColor bottom, uchar type, int x, int y, const QString& file = QString());
    // type 0 and 1: built-in sets; 2: the three files, each falling back to
    // set 0 when missing; other types change nothing.
    void setCrossHair(uchar type, const QString& sprite = QString(),
        const QString& animation = QString(), const QString& extra = QString());
    void setVisibility(bool clsn1, bool clsn2, bool clsn1Default, bool clsn2Default, bool rulers);
    void setCrossVisibility(bool sprite, bool animation);
    void setExtraVisibility(bool visible) { m_extraCrossVisible = visible; }
    void setGuideLines(bool visible) { m_guidesVisible = visible; }
    void setPriority(bool boxesOverCrosses, bool spriteOverGuides);
    // Repaints.
    void setViewTransColor(bool show);
    void lock(bool locked) { m_locked = locked; }
    bool isLocked() const { return m_locked; }
    void pause(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }
    void update();
    // Lays the view out again, then repaints.
    void updatePos();

    QPoint guidePos() const { return m_guidePos; }
    QRect layerRect(QRenderLayer layer) const { return m_rects[layer]; }
    const QImage& image() const { return m_image; }
    const QImage& onionImage() const { return m_onionImage; }
    const QVector<QRgb>& colorTable() const { return m_colorTable; }
    const QImage& backgroundImage() const { return m_bgImage; }
    const QImage& crossImage(QRenderLayer layer) const;
    QImageInfo imageInfo() const { return m_imageInfo; }

    // The output holds every input entry with the effect applied; alpha kept.
    static void applyPaletteEffect(
        QSpriteEffect effect, const QVector<QRgb>& input, QVector<QRgb>& output);
    // (sprite pixels, view pixels) per ruler tick at zoom factor z.
    static QPoint rulerStep(float z);

    // ---- Zoom (sprrender.cpp: the state the layout and drawing need) ----
    float zoomFactor() const { return zoomTables[m_zoomTable][m_zoomIndex]; }
    uchar zoomIndex() const { return m_zoomIndex; }
    uchar zoomTable() const { return m_zoomTable; }
    QZoomMode zoomMode() const { return m_zoomMode; }
    // Table 0 or 1; keeps the index in range; lays out (no repaint).
    void setZoomTable(uchar table);
    void setZoomMode(QZoomMode mode) { m_zoomMode = mode; }
    // 255 gives 0, above 11 gives 11. In zoom mode 1 the view centre stays on
    // the same sprite point. No layout, no repaint.
    void setZoom(uchar index);

    // ---- Zoom steps, hit testing and input (sprrender_input.cpp) ----
    void zoomActual();
    void addZoom();
    void subZoom();
    // Raises the index for tiny sprites; the cross does not move.
    void validateZoom();
    void setColorCapture(bool on) { m_colorCapture = on; }
    bool colorCapture() const { return m_colorCapture; }
    QRenderElement hitTest(QPoint position);
    void setupCursor(QRenderElement element);
    QPoint dragValue() const { return m_dragValue; }
    QRenderElement activeElement() const { return m_activeElement; }

    void keyPressed(QKeyEvent* event) override;
    void keyReleased(QKeyEvent* event) override;
    void mousePressed(QMouseEvent* event) override;
    void mouseReleased(QMouseEvent* event) override;
    void mouseMoved(QMouseEvent* event) override;
    void mouseWheel(QWheelEvent* event) override;
    // Rebuilds the gradient for the host's new height (sprrender.cpp).
    void sizeChanged() override;
    // Draws the view (sprrender_draw.cpp).
    void render(QPainter* painter, QPaintEvent* event) override;

    // ---- Collision boxes (sprrender_clsn.cpp) ----
    // opacity in percent. (Stored by sprrender.cpp: the constructor needs it.)
    void setCLSNColor(
        QColor clsn1, QColor clsn1Default, QColor clsn2, QColor clsn2Default, int opacity);
    void clsnCreationMode(bool on, QCollisionBoxType type);
    bool isCLSNCreationMode() const { return m_clsnCreation; }
    void unselectCLSN();
    // Rebuilds the box table for the current frame.
    void updateCLSNs();
    // By delta sprite pixels; writes the model at once.
    void moveCLSNs(QPoint delta);
    void removeCLSNs();
    void changeCLSNType(bool toDefault);
    // False (and nothing done) when nothing is selected / not box text, so
    // the editor falls back to whole animations.
    bool copyCLSNs();
    bool pasteCLSNs();
    // True while the renderer itself writes boxes into the model.
    bool isEditingCLSN() const { return m_clsnEditing; }

    int clsnCount() const { return int(m_clsns.size()); }
    const QClsnEntry& clsnAt(int i) const { return m_clsns.at(i); }
    int hoveredCLSN() const { return m_hoveredClsn; }
    bool hasCLSNSelection() const { return m_clsnSelected; }
    QPoint sizerPoint(int i) const { return m_sizers[i]; }

    // Steps of the input handlers and of render(), public for their tests.
    bool hitTestCLSN(QPoint position, QRenderElement& element);
    void updateCLSNSizers();
    void sizeMoveCLSN(bool resize, QRenderElement handle, QPoint delta);
    QRect adjustCLSN(QRect rect, float z) const;
    void renderCLSNs(QPainter* painter, uchar thickness);
    // The layout of the box table: screen rectangles from the model, then the
    // handles when something is selected.
    void updateCLSNRects();
    // A left press on the hovered box (element 6).
    void pressCLSN(Qt::KeyboardModifiers modifiers);
    // A left press on a resize handle (elements 7 to 14).
    void pressCLSNSizer();
    // A left press in box creation mode at a view position.
    void createCLSN(QPoint position);
    // The left release of a box drag (elements 6 to 14).
    void releaseCLSN();
    // The declared type of an entry; the creation type for a box being made.
    QCollisionBoxType clsnType(const QClsnEntry& entry) const;
    QColor clsnColor(QCollisionBoxType type) const;

    // ---- Fields the editors write directly ----
    // Extra cross position relative to the main axis, in sprite pixels.
    QPoint extraAxis = QPoint(100, -100);
    // Frame angle (degrees, truncated), scale (0 counts as 1) and blend
    // amounts: copied from the frame by setFrame, overwritten by playback.
    int frameAngle = 0;
    double frameScaleX = 0.0;
    double frameScaleY = 0.0;
    short blendSrc = 256;
    short blendDst = 256;

signals:
    // The new frame offset or, in the sprite view, the new sprite axis.
    void axisChanged(QPoint axis);
    void extraAxisChanged();
    void clsnModeExit();
    void colorCaptured(uchar index);
    // Pointer position minus the cross position, in view pixels.
    void cursorChanged(QPoint pos);

private:
    // Image and colour table from the current sprite and frame.
    void updateImg();
    // The layer rectangles (and box rectangles) from the current state.
    void updateBounds();
    void rebuildBackgroundBrush();
    // The axis's distance from the view centre in sprite pixels, and the
    // cross position that keeps it at the current zoom (zoom mode 1 only).
    QPoint centreDistance() const;
    void keepCentre(QPoint distance);

    // Drawing steps (sprrender_draw.cpp).
    // The whole scene on `painter`, whose engine render() has chosen.
    void renderScene(QPainter* painter, const QRect& area);
    void renderBackground(QPainter* painter);
    void renderSprite(QPainter* painter);
    void renderAxis(QPainter* painter);
    void renderGuides(QPainter* painter, float z, uchar t);
    void renderRulers(QPainter* painter);

    // Input steps (sprrender_input.cpp).
    // The movement of a drag since the reference point, converted for the
    // active element; moves the reference point as the conversion says.
    QPoint dragStep(QPoint position);
    // Emits colorCaptured for the sprite pixel under a view position.
    void captureColor(QPoint position);

    // Guarded: the archive deletes a removed sprite while the view may
    // still show it, until the editor points the view at another one.
    QPointer<QSprite> m_sprite;
    // The onion sprite's axis, copied like its image: the archive it came
    // from may be closed, or the sprite deleted, while the onion is shown.
    QPoint m_onionAxis;
    QImageInfo m_imageInfo;
    QAnimation* m_animation = nullptr;
    QAnimationFrame* m_frame = nullptr;
    QSprites* m_sprites = nullptr;
    QAnimations* m_animations = nullptr;
    // The ends of the two lists: a list destroyed while the view still holds
    // it takes with it what the view shows from it.
    QMetaObject::Connection m_spritesGone;
    QMetaObject::Connection m_animationsGone;
    // The animation or frame shown leaving its list: its object goes back to
    // the pool and may be handed out again, or deleted when its document goes.
    QMetaObject::Connection m_animationsLeaving;
    QColor m_bgTop;
    QColor m_bgBottom;
    QBrush m_bgBrush;
    QPoint m_crossPos = QPoint(250, 250);
    QPoint m_bgPos;
    QPoint m_guidePos;
    QPoint m_imageAxis;
    QImage m_spriteCross;
    QImage m_animCross;
    QImage m_extraCross;
    QImage m_bgImage;
    // Draws the background picture, shrunk keeping its lines below zoom 1.
    QLineKeepingDraw m_bgDraw;
    QImage m_onionImage;
    QImage m_image;
    QVector<QRgb> m_colorTable;
    QPoint m_dragValue;
    QZoomMode m_zoomMode = QZoomKeepAxis;
    uchar m_zoomTable = 1;
    uchar m_zoomIndex = 2;
    QRenderMode m_renderMode = QRenderSprite;
    bool m_locked = false;
    bool m_paused = false;
    QSpriteEffect m_onionEffect = QEffectGrey;
    float m_onionOpacity = 1.0f;

    // Collision boxes.
    QColor m_clsnColors[4]; // Clsn1, Clsn1Default, Clsn2, Clsn2Default
    bool m_clsnCreation = false;
    float m_clsnOpacity = 1.0f;
    QCollisionBoxType m_clsnCreationType = QClsn1;
    QVector<QClsnEntry> m_clsns; // grows as needed
    int m_hoveredClsn = -1; // -1: none
    bool m_clsnSelected = false;
    bool m_clsnEditing = false;
    QPoint m_sizers[8];
    // The selection's bounds when a resize starts (or the start square of a
    // box being created); only the four coordinates are meaningful.
    int m_dragLeft = 0;
    int m_dragTop = 0;
    int m_dragRight = 0;
    int m_dragBottom = 0;

    bool m_spriteCrossVisible = true;
    bool m_animCrossVisible = false;
    bool m_onionOn = false;
    bool m_showTransparent = false;
    bool m_colorCapture = false;
    bool m_rulersVisible = true;
    bool m_extraCrossVisible = false;
    bool m_guidesVisible = false;
    bool m_clsnVisible[4] = { true, true, true, true };
    bool m_boxesOverCrosses = true;
    bool m_spriteOverGuides = false;
    QRect m_rects[QLayerCount];
    bool m_pressed = false;
    bool m_moved = false;
    QPoint m_pressPos;
    QRenderElement m_activeElement = QElementView;
};
