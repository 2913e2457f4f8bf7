#pragma once

#include "foundation/pal.h"

#include <QWidget>

// Five colour pairs (source index, target index) of a palette as two columns
// of cells, one row current. The owner sets the palette before the widget is
// painted, gives the widget its fixed 24 x 60 size and reads the rows.
class QPalRemapWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowCount = 5;
    static constexpr int cellSize = 12;

    explicit QPalRemapWidget(QWidget* parent = nullptr);

    // The colours the cells show; not owned, may be null (nothing is drawn).
    QRGBA* palette = nullptr;

    uchar currentRow() const { return m_currentRow; }
    // Clamped to the last row, since owners index their rows with it.
    void setCurrentRow(uchar row);
    // A row outside the table is ignored. No repaint.
    void setRow(uchar row, uchar source, uchar target);
    // 0 for a row outside the table.
    int source(int row) const { return validRow(row) ? m_rows[row].source : 0; }
    int target(int row) const { return validRow(row) ? m_rows[row].target : 0; }
    void setSelectable(bool on) { m_selectable = on; }
    bool isSelectable() const { return m_selectable; }
    // The row under a position, -1 above the widget; may be past the rows.
    int getColorIndex(QPoint position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static bool validRow(int row) { return row >= 0 && row < rowCount; }

    struct Row {
        int source = 0;
        int target = 0;
    };
    Row m_rows[rowCount];
    uchar m_currentRow = 0;
    bool m_selectable = true;
};
