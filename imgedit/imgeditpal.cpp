/*
 * Keeps the foreground and background choice on top of a palette grid and paints the two swatches.
 * A click on the grid arrives in colorClicked(), may be taken by the current tool, and otherwise
 * sets one of the indices. Colours are read from the grid at each request, while a swatch holds
 * its own copy that setForeground() or setBackground() refreshes.
 */
#include "imgeditpal.h"

#include "imgtool.h"
#include "render/palwidget.h"

#include <QPainter>

#include <cstring>

ImgEditColor::ImgEditColor()
{
    setFixedHeight(16);
}

void ImgEditColor::setColor(const uint& argb)
{
    m_color = QColor::fromRgba(argb);
    update();
}

void ImgEditColor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    p.setPen(Qt::NoPen);
    if (m_color.alpha() < 255) {
        p.fillRect(rect(), Qt::white);
        p.setBrush(QBrush(Qt::gray));
        // Cells are 4 pixels square: a height of 16 gives 4 rows, and odd rows start one cell in,
        // at x = 4.
        for (int r = 0; r < h / 4; ++r)
            for (int c = r % 2; c <= w / 4; c += 2)
                p.drawRect(4 * c, 4 * r, 4, 4);
    }
    p.fillRect(rect(), QBrush(m_color));
    // The grey lines stop one pixel short, leaving the corners to the white ones.
    p.setPen(QColor(128, 128, 128, 255));
    p.drawLine(0, 0, w - 2, 0);
    p.drawLine(0, 0, 0, h - 2);
    p.setPen(QColor(255, 255, 255, 255));
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
}

ImgEditPalette::ImgEditPalette(QPaletteWidget* grid)
    : m_grid(grid)
{
    connect(grid, &QPaletteWidget::colorClick, this, &ImgEditPalette::colorClicked);
    connect(grid, &QPaletteWidget::changed, this, &ImgEditPalette::paletteChanged);
    m_fgWidget = new ImgEditColor;
    m_fgWidget->setToolTip(tr("Foreground color"));
    m_bgWidget = new ImgEditColor;
    m_bgWidget->setToolTip(tr("Background color"));
}

ImgEditPalette::~ImgEditPalette()
{
    // The pointers turn null if a tool bar has already deleted the swatches, and deleting null
    // does nothing.
    delete m_fgWidget.data();
    delete m_bgWidget.data();
}

uint ImgEditPalette::color(uchar index) const
{
    const QRGBA c = m_grid->palette()->at(index);
    // Widening comes before the shift because an alpha of 128 or more, moved up 24 bits, overflows
    // a signed int.
    return uint(c.a) << 24 | uint(c.r) << 16 | uint(c.g) << 8 | uint(c.b);
}

uchar ImgEditPalette::index(QColor c) const
{
    return m_grid->palette()->index(QRGBA(c));
}

void ImgEditPalette::setForeground(uchar index)
{
    m_foreground = index;
    if (m_fgWidget)
        m_fgWidget->setColor(color(index));
    // The grid marks the foreground entry alone.
    std::memset(*m_grid->selection(), 0, sizeof(QRGBPalMask));
    (*m_grid->selection())[index] = true;
    m_grid->update();
}

void ImgEditPalette::setBackground(uchar index)
{
    m_background = index;
    if (m_bgWidget)
        m_bgWidget->setColor(color(index));
}

QRGBPal* ImgEditPalette::palette() const
{
    return m_grid->palette()->palette();
}

void ImgEditPalette::toRGBPal(QRGBA (&pal)[256]) const
{
    m_grid->palette()->toPalette(pal);
}

void ImgEditPalette::colorClicked(ushort color, Qt::MouseButton button)
{
    const bool right = button == Qt::RightButton;
    // The low byte is the entry, so the index stays within 0 to 255.
    const auto index = uchar(color & 0xff);
    // The tool sees the click first; the remap pen takes it for its rows.
    if (m_tool && m_tool->colorClicked(right, index))
        return;
    // Buttons other than the right one all choose the foreground.
    if (right)
        setBackground(index);
    else
        setForeground(index);
}
