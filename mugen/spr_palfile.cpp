// Palette files of a sprite archive's palettes.

#include "mugen/spr.h"
#include "mugen/spr_undo.h"

bool QSpritePalette::fromFile(const QString& fileName)
{
    m_owner->setModified(true);
    if (!m_colors)
        m_colors = new QSpritePaletteData();
    if (m_owner->busy == 0)
        m_owner->pushCommand(new PaletteChangeColors(index(), m_owner, colorTable()));
    // Loaded in place: palettes sharing the record change too.
    QRGBPalette pal(&m_colors->colors);
    return pal.fromFile(fileName);
}

bool QSpritePalette::toFile(const QString& fileName)
{
    if (!m_colors)
        return false;
    QRGBPalette pal(&m_colors->colors);
    return pal.toFile(fileName);
}
