/*
 * Paints pairs of palette colours as two columns of cells and lets the mouse inspect or pick a
 * row. Painting and hit testing both step by cellSize, so a click lands on the row drawn there. A
 * left release changes the current row without a signal; the owner learns of it through
 * currentRow().
 */
#include "palremapwid.h"

#include "palwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

QPalRemapWidget::QPalRemapWidget(QWidget* parent)
    : QWidget(parent)
{
}

void QPalRemapWidget::setCurrentRow(uchar row)
{
    m_currentRow = std::min<uchar>(row, rowCount - 1);
    repaint();
}

void QPalRemapWidget::setRow(uchar row, uchar source, uchar target)
{
    if (row >= rowCount)
        return;
    m_rows[row].source = source;
    m_rows[row].target = target;
}

// Only y counts: 30 gives row 2, while 60 gives 5, one past the last row, which the mouse handlers
// reject.
int QPalRemapWidget::getColorIndex(QPoint position) const
{
    // Floor, not truncation: a few pixels above the widget are not row 0.
    return position.y() < 0 ? -1 : position.y() / cellSize;
}

void QPalRemapWidget::paintEvent(QPaintEvent*)
{
    if (!palette)
        return;
    QPainter painter(this);
    for (int r = 0; r < rowCount; ++r) {
        const QRGBA& src = palette[uchar(m_rows[r].source)];
        const QRGBA& dst = palette[uchar(m_rows[r].target)];
        if (r == m_currentRow) {
            paintPaletteCellCurrent(&painter, 0, r * cellSize, src);
            paintPaletteCellCurrent(&painter, cellSize, r * cellSize, dst);
        } else {
            paintPaletteCell(&painter, 0, r * cellSize, src, false);
            paintPaletteCell(&painter, cellSize, r * cellSize, dst, false);
        }
    }
}

// Mouse tracking is not turned on here, and by default Qt sends moves only while a button is held.
void QPalRemapWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const int row = getColorIndex(event->position().toPoint());
    if (row < 0 || row >= rowCount)
        return;
    QToolTip::showText(event->globalPosition().toPoint(),
        QStringLiteral("%1, %2").arg(m_rows[row].source).arg(m_rows[row].target), this);
}

void QPalRemapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const int row = getColorIndex(event->position().toPoint());
    if (row < 0 || row >= rowCount)
        return;
    if (m_selectable && event->button() == Qt::LeftButton)
        m_currentRow = uchar(row);
    repaint();
}
