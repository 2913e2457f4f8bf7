#pragma once

#include "renderwidget.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

// What lies under a view position of the sheet view.
enum QSheetElement : int {
    QSheetNothing = 0, // the sheet or the background: a drag pans
    QSheetRectangle = 1, // a detected sprite rectangle
    // 2 to 9: the sizer handles of the selected rectangle, top-left, top,
    // top-right, left, right, bottom-left, bottom, bottom-right.
    QSheetSizerFirst = 2,
    QSheetSizerLast = 9,
};

// The view of the sprite-sheet importer: one sheet image at a chosen zoom,
// panned with the mouse, with the rectangles of the separate sprites outlined.
// The importer fills `rects` directly after detection and repaints the host.
class QSprSheetRender : public QRenderer
{
    Q_OBJECT

public:
    static constexpr int zoomCount = 10;
    static constexpr int defaultZoom = 2;
    static const float zoomTable[zoomCount];

    QSprSheetRender();

    // Sprite rectangles in image pixels.
    QList<QRect> rects;

    const QImage& image() const { return m_image; }
    // Keeps the zoom, the offset and the rectangles.
    void setImage(const QImage& image);

    uchar zoom() const { return m_zoom; }
    float zoomFactor() const { return zoomTable[m_zoom]; }
    // Clamped to the table; no repaint.
    void setZoom(uchar index);
    void addZoom();
    // Refuses to shrink a tiny image below a visible size: from index 1 only
    // images over 3 pixels, from index 2 only images over 1 pixel each way.
    void subZoom();
    // Moves the zoom up to the smallest index subZoom() would allow.
    void validateZoom();

    // Where the image's top-left corner lies in the view, in view pixels.
    QPoint viewOffset() const { return m_offset; }
    // The rectangle last found under the pointer, -1 before any.
    int hoveredRect() const { return m_hovered; }
    // Always -1: nothing selects a rectangle yet.
    int selectedRect() const { return m_selected; }

    // A QSheetElement for a view position.
    int hitTest(QPoint position);

    void keyPressed(QKeyEvent*) override { }
    void keyReleased(QKeyEvent*) override { }
    void mousePressed(QMouseEvent* event) override;
    void mouseReleased(QMouseEvent* event) override;
    void mouseMoved(QMouseEvent* event) override;
    void mouseWheel(QWheelEvent* event) override;
    void sizeChanged() override { }
    void render(QPainter* painter, QPaintEvent* event) override;

signals:
    // Reserved for a rectangle creation tool; not emitted.
    void creationModeExit();

private:
    QImage m_image;
    uchar m_zoom = defaultZoom;
    bool m_creationMode = false;
    int m_selected = -1;
    int m_hovered = -1;
    QPoint m_offset;
    QPoint m_sizers[8];
    bool m_pressed = false;
    QPoint m_pressPos;
    int m_pressedElement = QSheetNothing;
};
