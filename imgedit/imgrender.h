#pragma once

#include "imgcanvas.h"
#include "imgtool.h"
#include "render/renderwidget.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStackedLayout>

// The image editor's view: the visible layers composed over a checkerboard,
// shown 1:1 and zoomed side by side, with the host's input mapped to canvas
// pixels for the current tool. Owns the canvas and the nine tools.
class QImageRender : public QRenderer
{
    Q_OBJECT

public:
    QImageRender(QImagePalette* palette, QWidget* parent = nullptr);
    ~QImageRender() override;

    void initTools();
    QImageCanvas* canvas() { return &m_canvas; }
    QStackedLayout* toolsLayout() const { return m_toolsLayout; }
    QImageTool* tool(QImageToolType type) const { return m_tools[type]; }
    QImageTool* currentTool() const { return m_current; }
    const QImage& composite() const { return m_composite; }
    QRect actualRect() const { return m_actualRect; }
    QRect zoomedRect() const { return m_zoomedRect; }
    int paneWidth() const { return m_paneWidth; }
    QPoint cursorPos() const { return m_cursorPos; }
    int changeDepth() const { return m_changeDepth; }

    void setCurrentTool(QImageToolType type);
    void setActiveLayer(QImageLayer* layer);
    void setPalette(QRGBA (&from)[256], QRGBA (&to)[256]);
    void beginChange();
    void endChange();
    void setVisibility(bool actual, bool zoomed);
    void centralizeCanvas();
    void setBackground(QColor top, QColor bottom);
    QPoint mapToCanvas(QPoint pos, bool zoomed) const;

    void keyPressed(QKeyEvent* event) override;
    void keyReleased(QKeyEvent* event) override;
    void mousePressed(QMouseEvent* event) override;
    void mouseReleased(QMouseEvent* event) override;
    void mouseMoved(QMouseEvent* event) override;
    void mouseWheel(QWheelEvent* event) override;
    void sizeChanged() override;
    void render(QPainter* painter, QPaintEvent* event) override;

public slots:
    void layerChanged();

private slots:
    void canvasPosChanged();
    void canvasSizeChanged();
    void canvasZoomChanged();

private:
    void updateRect(bool zoomOnly);
    // Whether a widget position lies in the zoomed pane.
    bool zoomedPane(QPoint pos) const;
    QImageToolMouseEvent toolEvent(QMouseEvent* event) const;
    // The tool that gets the mouse: the pan tool while Ctrl lent it the drag.
    QImageTool* mouseTool() const;
    void paintPane(QPainter* p, bool zoomed);

    QColor m_top = Qt::lightGray;
    QColor m_bottom = Qt::gray;
    QBrush m_brush;
    QImage m_composite;
    bool m_showActual = true;
    bool m_showZoomed = true;
    bool m_split = true;
    bool m_pressZoomed = true;
    int m_changeDepth = 0;
    QImagePalette* m_palette;
    QImageCanvas m_canvas;
    QPoint m_cursorPos;
    QPoint m_centre;
    // Goes with the widget it is installed on; the view deletes it only when
    // it was never installed.
    QPointer<QStackedLayout> m_toolsLayout;
    QImageTool* m_current = nullptr;
    QImageTool* m_tools[9] = {};
    int m_paneWidth = 0;
    QRect m_actualRect;
    QRect m_zoomedRect;
    bool m_panOverride = false;
};
