#pragma once

#include "foundation/pal.h"

#include <QPoint>
#include <QWidget>

// A 256-colour palette as a grid of 12-pixel cells, smaller ones when the
// widget is too small to show every colour at that size: selection, dragging
// a colour to another place, and a history of whole-palette snapshots.
//
// The owner edits the colours through palette(), which always wraps the
// current snapshot, so every edit, the owner's or the widget's, passes through
// the history. The usual start is lock(), load through palette(), unlock(),
// flatten(): the loaded colours become the single base snapshot.
class QPaletteWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int historySize = 12;
    // The size of a cell when the widget holds every colour at it.
    static constexpr int cellSize = 12;
    // The smallest cell the grid shrinks to.
    static constexpr int minCellSize = 6;

    explicit QPaletteWidget(QWidget* parent = nullptr);
    ~QPaletteWidget() override;

    QRGBPalette* palette() const { return m_palette; }
    // One flag per palette index, in the form the palette's masked edits take.
    QRGBPalMask* selection() { return &m_selected; }

    uchar historyIndex() const { return m_historyIndex; }
    uchar historyCount() const { return m_historyCount; }

    void setMultiSelect(bool on) { m_multiSelect = on; }
    void setSelect(bool on) { m_select = on; }
    bool isSelected(uchar index) const { return m_selected[index]; }
    // The lowest selected index, 0 when nothing is selected.
    uchar firstSelection() const;
    // Without repaint or signal.
    void clearSel();
    void clearSelection();

    ushort colorCount() const { return m_colorCount; }
    int columns() const { return m_columns; }
    // The side of a cell: cellSize, or less when the widget is too small.
    int cellSide() const { return m_cell; }
    // The cell under a position, -1 left of or above the grid. Not limited to
    // the columns or to the colour count.
    int getColorIndex(QPoint position) const;

    // While locked, edits change the current snapshot in place and the
    // history operations do nothing.
    void lock() { m_locked = true; }
    void unlock() { m_locked = false; }
    bool isLocked() const { return m_locked; }
    // Empties the base snapshot (transparent black) and restarts the history.
    void reset();
    // Makes the current snapshot the only one.
    void flatten();
    void undo();
    void redo();

public slots:
    // At most 256 cells; clears the selection.
    void setColorCount(ushort count);
    // Before every change of the palette's colours: takes a snapshot.
    void internalPalChanging();
    void internalPalChanged();

signals:
    void changed();
    void selectionChanged();
    void colorClick(ushort color, Qt::MouseButton button);
    void colorDblClick(ushort color);
    void multiColorClick();
    void colorMoved(ushort src, ushort dst);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clickSelect(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // Cells of cellSize pixels, as many columns as the width takes; when
    // those cannot all lie inside the widget, the largest smaller cells that
    // can, so that no colour is out of sight, in whole rows of 16 where 16
    // fit in a line.
    void layoutCells();
    void moveColor(int from, int to);

    QRGBPalMask m_selected;
    QRGBA m_history[historySize][256];
    QRGBPalette* m_palette;
    uchar m_historyIndex = 0;
    uchar m_historyCount = 0;
    bool m_locked = false;
    bool m_multiSelect = true;
    bool m_select = true;
    bool m_dragging = false;
    QPoint m_pressOffset;
    QPoint m_dragPos;
    int m_pressedIndex = -1;
    ushort m_colorCount = 256;
    int m_cell = cellSize;
    // Never 0: the layout divides by it.
    int m_columns = 1;
};

// Draws one colour cell of the given side (12 pixels unless said) at (x, y):
// a checkerboard under translucent colours, then the colour with a sunken
// border, or filled and framed in a contrasting colour when selected.
void paintPaletteCell(QPainter* painter, int x, int y, const QRGBA& colour, bool selected,
    int size = QPaletteWidget::cellSize);
// Draws a selected-looking cell framed in dark grey, as the remap rows do.
void paintPaletteCellCurrent(QPainter* painter, int x, int y, const QRGBA& colour);
