#pragma once

#include "imgcanvas.h"
#include "imgpalette.h"

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSlider>
#include <QWidget>

class QPainter;
#include "render/palremapwid.h"

// The tool ids; they index the view's tools, its options layout and the
// window's tool actions.
enum QImageToolType {
    CanvasMove = 0,
    SelMove = 1,
    RectSel = 2,
    PenSel = 3,
    Picker = 4,
    Pen = 5,
    Eraser = 6,
    Replace = 7,
    FloodFill = 8,
};

// One mouse event as the view hands it to a tool: canvasPos is the canvas
// pixel under the mouse, not clamped to the canvas.
struct QImageToolMouseEvent {
    QImageToolMouseEvent(
        Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint pos, QPoint canvasPos)
        : modifiers(modifiers)
        , button(button)
        , pos(pos)
        , canvasPos(canvasPos)
    {
    }

    Qt::KeyboardModifiers modifiers;
    Qt::MouseButton button;
    QPoint pos;
    QPoint canvasPos;
};

// A tool of the image editor: it receives events already mapped to canvas
// pixels, changes the active layer or the selection through the canvas, and
// draws its own cursor over the view.
class QImageTool : public QObject
{
    Q_OBJECT

public:
    explicit QImageTool(QImageCanvas* canvas);
    ~QImageTool() override;

    QWidget* widget() const { return m_widget; }
    bool isPressed() const { return m_pressed; }
    QPoint pressPos() const { return m_pressPos; }
    QPoint pressCanvasPos() const { return m_pressCanvasPos; }

    virtual void activated() { }
    virtual void deactivated() { }
    virtual void activeLayerChanged() { }
    virtual bool keyPressed(Qt::KeyboardModifiers modifiers, int key);
    virtual void mousePressed(const QImageToolMouseEvent& e, QCursor& cursor);
    virtual void mouseReleased(const QImageToolMouseEvent& e, QCursor& cursor);
    virtual void mouseMoved(const QImageToolMouseEvent& e, QCursor& cursor);
    // The tools change the composition mode and leave it: the caller saves
    // and restores the painter around the call.
    virtual void renderCursor(QPainter* painter, QPoint pos, double zoom);
    // A click on the editor palette; true when the tool used it.
    virtual bool colorClicked(bool right, uchar index);

    static void setColor(QPainter* painter, const QColor& color);
    static void drawPlainLine(QPainter* painter, const QPoint& pos, const QSize& size);
    // Touches every border pixel once: the cursors are drawn in the
    // Difference mode, where a pixel drawn twice comes back.
    static void drawPlainRect(QPainter* painter, const QRect& r);

signals:
    void layerChanged();

protected:
    // The active layer when there is one and it is shown.
    QImageLayer* visibleLayer() const;
    // The widget may already have gone with a window's tool bar, which the
    // view's stacked layout reparents it to.
    QPointer<QWidget> m_widget;
    QImageCanvas* m_canvas;
    bool m_pressed = false;
    QPoint m_pressPos;
    QPoint m_pressCanvasPos;
};

// The pens: a square footprint of the slider's size, lines between
// successive mouse positions, one undo step per stroke.
class QBasePenTool : public QImageTool
{
    Q_OBJECT

public:
    QBasePenTool(QImageCanvas* canvas, bool recordsUndo);

    QSlider* slider() const { return m_slider; }
    int penSize() const;

    bool keyPressed(Qt::KeyboardModifiers modifiers, int key) override;
    void mousePressed(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void mouseMoved(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void renderCursor(QPainter* painter, QPoint pos, double zoom) override;

    virtual void draw(const QPoint& p);
    virtual void doDraw(const QPoint& p, QImagePainter* painter);

protected:
    // The footprint at p, or the line to it from the last drawn point.
    void stroke(const QPoint& p, QImagePainter* painter);

    QPointer<QSlider> m_slider;
    bool m_recordsUndo;
    bool m_left = true;
    bool m_shift = false;
};

class QPenTool : public QBasePenTool
{
    Q_OBJECT

public:
    explicit QPenTool(QImageCanvas* canvas);
    void doDraw(const QPoint& p, QImagePainter* painter) override;

private:
    // Where the latest stroke ended: a Shift-click draws a line from here.
    QPoint m_strokeEnd;
};

class QEraserTool : public QBasePenTool
{
    Q_OBJECT

public:
    explicit QEraserTool(QImageCanvas* canvas);
    void doDraw(const QPoint& p, QImagePainter* painter) override;
};

// Paints only pixels of the rows' source indices, turning them into the
// targets (the other way round with a non-left button).
class QReplaceTool : public QBasePenTool
{
    Q_OBJECT

public:
    explicit QReplaceTool(QImageCanvas* canvas);

    QPalRemapWidget* remapView() const { return m_remap; }

    bool keyPressed(Qt::KeyboardModifiers modifiers, int key) override;
    void mousePressed(const QImageToolMouseEvent& e, QCursor& cursor) override;
    bool colorClicked(bool right, uchar index) override;
    void doDraw(const QPoint& p, QImagePainter* painter) override;

private slots:
    void palChanged();

private:
    QPointer<QPalRemapWidget> m_remap;
};

// Paints the selection mask: the left button adds, the right one removes.
class QPenSelTool : public QBasePenTool
{
    Q_OBJECT

public:
    explicit QPenSelTool(QImageCanvas* canvas);
    ~QPenSelTool() override;

    void activated() override;
    void deactivated() override;
    void mousePressed(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void draw(const QPoint& p) override;

private:
    QImage m_mask;
    QMonoPalette m_mono;
    QImagePainter* m_maskPainter;
};

class QCanvasMoveTool : public QImageTool
{
    Q_OBJECT

public:
    using QImageTool::QImageTool;

    void mousePressed(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void mouseReleased(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void mouseMoved(const QImageToolMouseEvent& e, QCursor& cursor) override;

private:
    QPoint m_start;
};

// Lifts the selected pixels of the active layer and moves them over the
// rest, by drags and arrow keys.
class QSelMoveTool : public QImageTool
{
    Q_OBJECT

public:
    using QImageTool::QImageTool;

    QPoint offset() const { return m_offset; }

    void activated() override;
    void activeLayerChanged() override;
    bool keyPressed(Qt::KeyboardModifiers modifiers, int key) override;
    void mousePressed(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void mouseReleased(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void mouseMoved(const QImageToolMouseEvent& e, QCursor& cursor) override;
    // The layer becomes the base with the piece over it at off.
    void moved(QPoint off);

private:
    void lift();
    // Lifts again when the layer no longer matches the lifted images (an
    // undone size or format change), so the piece always fits the layer.
    void refreshLift();
    QPoint dragDelta(const QImageToolMouseEvent& e) const;

    QPoint m_offset;
    QImage m_base;
    QImage m_piece;
};

class QRectSelTool : public QImageTool
{
    Q_OBJECT

public:
    using QImageTool::QImageTool;

    void mouseReleased(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void mouseMoved(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void renderCursor(QPainter* painter, QPoint pos, double zoom) override;

    // The rectangle of canvas pixels from a to b - 1 the way the toolkit
    // normalised it before Qt 6: (10)..(4) spans 4..10, (5)..(4) stays empty.
    static QRect dragRect(QPoint a, QPoint b);

private:
    QPoint m_size;
};

class QPickerTool : public QImageTool
{
    Q_OBJECT

public:
    using QImageTool::QImageTool;

    void mouseReleased(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void mouseMoved(const QImageToolMouseEvent& e, QCursor& cursor) override;
    void renderCursor(QPainter* painter, QPoint pos, double zoom) override;
    virtual void pick(QImagePainter* painter);

protected:
    Qt::MouseButton m_button = Qt::NoButton;
};

class QFloodFillTool : public QPickerTool
{
    Q_OBJECT

public:
    using QPickerTool::QPickerTool;

    void pick(QImagePainter* painter) override;
};
