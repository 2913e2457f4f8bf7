#include "imgeditpal.h"

#include "render/palwidget.h"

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
    delete m_fgWidget.data();
    delete m_bgWidget.data();
}

uint ImgEditPalette::color(uchar index) const
{
    const QRGBA c = m_grid->palette()->at(index);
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

void ImgEditPalette::colorClicked(ushort, Qt::MouseButton)
{
}
