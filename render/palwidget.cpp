#include "palwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

#include <algorithm>
#include <cstring>

namespace {

// Rectangles by inclusive corners; with a pen the outline adds one pixel to
// the right and bottom.
inline QRect corners(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// Translucent colours are painted over a grey and white checkerboard.
void paintChecker(QPainter* p, int x, int y, const QRGBA& colour, int s)
{
    if (colour.a == 255)
        return;
    const int h = s / 2;
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::gray);
    p->drawRect(corners(x, y, x + h - 2, y + h - 2));
    p->drawRect(corners(x + h, y + h, x + 2 * h - 2, y + 2 * h - 2));
    p->setBrush(Qt::white);
    p->drawRect(corners(x + h, y, x + 2 * h - 2, y + h - 2));
    p->drawRect(corners(x, y + h, x + h - 2, y + 2 * h - 2));
}

// The whole cell in the colour, as a selected cell shows it.
void paintFilled(QPainter* p, int x, int y, const QRGBA& colour, int s)
{
    paintChecker(p, x, y, colour, s);
    p->setPen(colour.toColor());
    p->setBrush(colour.toColor());
    p->drawRect(corners(x, y, x + s - 2, y + s - 2));
}

} // namespace

void paintPaletteCell(QPainter* p, int x, int y, const QRGBA& colour, bool selected, int s)
{
    if (selected) {
        paintFilled(p, x, y, colour, s);
        // Lift dark colours, frame the others in black.
        const QColor contrast = (colour.r < 128 && colour.g < 128 && colour.b < 128)
            ? QColor(colour.r + 128, colour.g + 128, colour.b + 128)
            : QColor(0, 0, 0);
        p->setPen(contrast);
        p->setBrush(Qt::NoBrush);
        p->drawRect(corners(x + 2, y + 2, x + s - 4, y + s - 4));
        return;
    }
    paintChecker(p, x, y, colour, s);
    // A sunken border around the colour.
    p->setPen(QColor(128, 128, 128));
    p->drawLine(x, y, x + s - 2, y);
    p->drawLine(x, y, x, y + s - 2);
    p->setPen(Qt::white);
    p->drawLine(x, y + s - 1, x + s - 1, y + s - 1);
    p->drawLine(x + s - 1, y, x + s - 1, y + s - 1);
    p->setPen(colour.toColor());
    p->setBrush(colour.toColor());
    p->drawRect(corners(x + 1, y + 1, x + s - 3, y + s - 3));
}

void paintPaletteCellCurrent(QPainter* p, int x, int y, const QRGBA& colour)
{
    const int s = QPaletteWidget::cellSize;
    paintFilled(p, x, y, colour, s);
    p->setPen(Qt::darkGray);
    p->setBrush(Qt::NoBrush);
    p->drawRect(corners(x, y, x + s - 2, y + s - 2));
}

// ---------------------------------------------------------------------------

QPaletteWidget::QPaletteWidget(QWidget* parent)
    : QWidget(parent)
    , m_palette(new QRGBPalette(&m_history[0]))
{
    connect(m_palette, &QRGBPalette::changed, this, &QPaletteWidget::internalPalChanged);
    connect(m_palette, &QRGBPalette::changing, this, &QPaletteWidget::internalPalChanging);
    clearSel();
    setMouseTracking(true);
}

QPaletteWidget::~QPaletteWidget()
{
    delete m_palette;
}

uchar QPaletteWidget::firstSelection() const
{
    for (int i = 0; i < 256; ++i)
        if (m_selected[i])
            return uchar(i);
    return 0;
}

void QPaletteWidget::clearSel()
{
    std::fill(std::begin(m_selected), std::end(m_selected), false);
}

void QPaletteWidget::clearSelection()
{
    clearSel();
    update();
}

void QPaletteWidget::setColorCount(ushort count)
{
    // The grid has 256 cells; more would read past the snapshots.
    m_colorCount = std::min<ushort>(count, 256);
    layoutCells();
    clearSel();
    update();
}

int QPaletteWidget::getColorIndex(QPoint position) const
{
    if (position.x() < 0 || position.y() < 0)
        return -1;
    return position.x() / m_cell + m_columns * (position.y() / m_cell);
}

void QPaletteWidget::layoutCells()
{
    const int w = width();
    const int h = height();
    // Smaller cells keep the palette's rows of 16 lined up as the palette
    // editor shows them: whole rows of 16 per line wherever 16 fit.
    auto columnsAt = [w](int side, bool rowsOf16) {
        const int columns = w / side;
        return rowsOf16 && columns >= 16 ? columns - columns % 16 : columns;
    };
    auto holdsAll
        = [&](int side, int columns) { return qint64(columns) * (h / side) >= m_colorCount; };
    m_cell = cellSize;
    m_columns = std::max(1, columnsAt(cellSize, false));
    if (holdsAll(cellSize, m_columns))
        return;
    // A grid too low for rows of 16 takes as many columns as fit; one too
    // small for every colour even in the smallest cells keeps the usual ones.
    for (const bool rowsOf16 : { true, false }) {
        for (int side = cellSize - 1; side >= minCellSize; --side) {
            if (holdsAll(side, columnsAt(side, rowsOf16))) {
                m_cell = side;
                m_columns = std::max(1, columnsAt(side, rowsOf16));
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// History

void QPaletteWidget::reset()
{
    if (m_locked)
        return;
    std::fill(std::begin(m_history[0]), std::end(m_history[0]), QRGBA(0, 0, 0, 0));
    m_historyIndex = 0;
    m_historyCount = 0;
    m_palette->setPalette(&m_history[0]);
    update();
}

void QPaletteWidget::flatten()
{
    if (m_locked)
        return;
    if (m_historyIndex != 0)
        std::memcpy(m_history[0], m_history[m_historyIndex], sizeof(m_history[0]));
    m_palette->setPalette(&m_history[0]);
    m_historyIndex = 0;
    m_historyCount = 1;
    update();
}

void QPaletteWidget::undo()
{
    if (m_locked || m_historyIndex == 0)
        return;
    --m_historyIndex;
    m_palette->setPalette(&m_history[m_historyIndex]);
    internalPalChanged();
}

void QPaletteWidget::redo()
{
    if (m_locked || m_historyIndex + 1 >= m_historyCount)
        return;
    ++m_historyIndex;
    m_palette->setPalette(&m_history[m_historyIndex]);
    internalPalChanged();
}

void QPaletteWidget::internalPalChanging()
{
    if (m_locked)
        return;
    if (m_historyCount == 0) {
        // The first change fills the base snapshot in place.
        m_historyCount = 1;
        return;
    }
    if (m_historyIndex + 1 < historySize) {
        // Redo states past the current one are forgotten.
        std::memcpy(m_history[m_historyIndex + 1], m_history[m_historyIndex], sizeof(m_history[0]));
        ++m_historyIndex;
        m_historyCount = uchar(m_historyIndex + 1);
    } else {
        // Full: drop the oldest snapshot.
        std::memmove(m_history[0], m_history[1], sizeof(m_history[0]) * (historySize - 1));
        std::memcpy(m_history[historySize - 1], m_history[historySize - 2], sizeof(m_history[0]));
        m_historyIndex = historySize - 1;
        m_historyCount = historySize;
    }
    m_palette->setPalette(&m_history[m_historyIndex]);
}

void QPaletteWidget::internalPalChanged()
{
    update();
    emit changed();
}

// ---------------------------------------------------------------------------
// Painting and input

void QPaletteWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRGBA* colours = m_history[m_historyIndex];
    const bool hideDragged = m_dragging && rect().contains(m_dragPos);
    for (int k = 0; k < m_colorCount; ++k) {
        if (hideDragged && k == m_pressedIndex)
            continue;
        paintPaletteCell(&painter, (k % m_columns) * m_cell, (k / m_columns) * m_cell, colours[k],
            m_selected[k], m_cell);
    }
    if (m_dragging && m_pressedIndex >= 0) {
        const QPoint at = m_dragPos - m_pressOffset;
        paintPaletteCell(&painter, at.x(), at.y(), colours[m_pressedIndex], false, m_cell);
    }
}

void QPaletteWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // A colour being dragged stays in hand until the left release.
        if (!m_dragging)
            m_pressedIndex = -1;
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_pressedIndex = getColorIndex(pos);
    if (m_pressedIndex < 0 || m_pressedIndex >= m_colorCount)
        return;
    m_pressOffset = QPoint(pos.x() % m_cell, pos.y() % m_cell);
}

void QPaletteWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    const int index = getColorIndex(pos);
    if (m_pressedIndex >= 0 && m_pressedIndex < m_colorCount && index != m_pressedIndex) {
        m_dragging = true;
        m_dragPos = pos;
        repaint();
    } else if (index >= 0 && index < 256) {
        const QRGBA& c = m_history[m_historyIndex][index];
        QToolTip::showText(event->globalPosition().toPoint(),
            QStringLiteral("%1, %2, %3, %4").arg(c.r).arg(c.g).arg(c.b).arg(c.a), this);
    }
}

void QPaletteWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Other buttons neither end nor drop a drag.
    if (m_dragging && event->button() != Qt::LeftButton)
        return;
    const int index = getColorIndex(event->position().toPoint());
    if (index >= 0 && index < m_colorCount) {
        if (m_dragging) {
            moveColor(m_pressedIndex, index);
            emit colorMoved(ushort(m_pressedIndex), ushort(index));
        } else if (!m_select) {
            emit colorClick(ushort(index), event->button());
        } else {
            clickSelect(index, event->button(), event->modifiers());
            emit colorClick(ushort(index), event->button());
        }
    }
    m_dragging = false;
    m_pressedIndex = -1;
    repaint();
}

void QPaletteWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Delivered as a press first, then no drag may start from it.
    QWidget::mouseDoubleClickEvent(event);
    event->accept();
    if (m_dragging)
        return;
    m_pressedIndex = -1;
    const int index = getColorIndex(event->position().toPoint());
    emit colorDblClick(index < 0 ? ushort(65535) : ushort(index));
}

void QPaletteWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCells();
}

// A move, not a swap: the colours between shift one place toward `from`.
void QPaletteWidget::moveColor(int from, int to)
{
    internalPalChanging();
    QRGBA* colours = m_history[m_historyIndex];
    if (from < to)
        std::rotate(colours + from, colours + from + 1, colours + to + 1);
    else if (to < from)
        std::rotate(colours + to, colours + from, colours + from + 1);
    internalPalChanged();
}

void QPaletteWidget::clickSelect(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (button == Qt::RightButton) {
        m_selected[index] = false;
        emit selectionChanged();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (modifiers == Qt::NoModifier) {
        clearSel();
        m_selected[index] = true;
        emit selectionChanged();
    } else if (modifiers == Qt::ControlModifier && m_multiSelect) {
        m_selected[index] = true;
        emit selectionChanged();
    } else if (modifiers == Qt::ShiftModifier && m_multiSelect) {
        // The range runs from the highest selected cell to this one. Without
        // such a cell, or when it is this one, the cell is selected alone.
        int anchor = -1;
        for (int i = m_colorCount - 1; i >= 0; --i) {
            if (m_selected[i]) {
                anchor = i;
                break;
            }
        }
        clearSel();
        if (anchor < 0 || anchor == index) {
            m_selected[index] = true;
            emit selectionChanged();
            return;
        }
        std::fill(
            m_selected + std::min(anchor, index), m_selected + std::max(anchor, index) + 1, true);
        emit selectionChanged();
        emit multiColorClick();
    }
}
