// Writing sprites as image and palette files with a list that describes
// them: the engine's sprite-maker list (suffix "def") or the program's own
// sprite definition list, which the import reads back.

#include "foundation/pal.h"
#include "mugen/image.h"
#include "mugen/listwriter_p.h"
#include "mugen/spr.h"

#include <QHash>
#include <QSet>

namespace {

// File names already written by this export. Two records whose first users
// have the same numbers would otherwise overwrite one file.
class NameTable
{
public:
    // The first user of a pair gets the plain name and later ones a counter from 2: 9000-0.png,
    // then 9000-0_2.png, then 9000-0_3.png. The suffix is part of the compared name, so 1-1.act
    // and 1-1.png do not collide. Lower case is used for comparing, so names that differ only in
    // case count as taken.
    QString take(int group, int index, const char* suffix)
    {
        const QString base = QStringLiteral("%1-%2").arg(group).arg(index);
        QString name = base + QLatin1String(suffix);
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n) + QLatin1String(suffix);
        used.insert(name.toLower());
        return name;
    }

private:
    // Knows the names handed out by this table alone; files already in the folder are not looked
    // at.
    QSet<QString> used;
};

} // namespace

// Gathers the palettes through the sprites that use them, in order of first use, so a palette
// comes along even when its own group number differs from the one asked for.
QStringList QSprites::exportGroup(int group, const QString& path)
{
    QList<QSprite*> chosen;
    QList<QSpritePalette*> palettes;
    for (QSprite* s : std::as_const(sprites)) {
        if (s->m_group != group || !s->m_data)
            continue;
        chosen.append(s);
        QSpritePalette* p = s->m_palette;
        // Palettes without colours must stay out because exportSprites reads m_colors unasked. The
        // contains test compares pointers: two palettes that share one colour record are both
        // listed.
        if (s->m_data->info.format == QImage::Format_Indexed8 && p && p->m_colors
            && !palettes.contains(p))
            palettes.append(p);
    }
    return exportSprites(chosen, palettes, path);
}

// Takes the palettes from the palette list instead of from the sprites, so unused ones are
// exported too, in list order.
QStringList QSprites::exportAll(const QString& path)
{
    QList<QSprite*> chosen;
    QList<QSpritePalette*> palettes;
    for (QSprite* s : std::as_const(sprites)) {
        if (s->m_data)
            chosen.append(s);
    }
    for (QSpritePalette* p : std::as_const(paletteList.palettes)) {
        if (p->m_colors)
            palettes.append(p);
    }
    return exportSprites(chosen, palettes, path);
}

// Writes the list and its files in one go: header, palettes, then sprites. The caller must pass
// sprites that have image data and palettes that have colours, as neither is tested here. Returns
// the paths that could not be written. An empty result does not prove a full export, since a
// cancelled one returns the same way.
QStringList QSprites::exportSprites(
    const QList<QSprite*>& chosen, const QList<QSpritePalette*>& palettes, const QString& path)
{
    ListWriter out(path);
    // Without a list nothing else is written, and the list's own path is the one failure returned.
    if (!out.open())
        return { path };
    const QString folder = out.folder();
    const bool makerList = out.makerList();
    const uint total = uint(palettes.size() + chosen.size());
    uint done = 0;
    // What could not be written, told whether the export ends or is cancelled.
    QStringList unwritten;
    // Each return after a successful open goes through here, so the list is closed on cancel as
    // well. A failed close puts the list's path ahead of the files.
    auto finish = [&]() {
        if (!out.close())
            unwritten.prepend(path);
        return unwritten;
    };
    if (!reportProgress(0, total))
        return finish();
    // The total went out with the opening call; these calls pass 0 in its place and advance by one
    // per palette or sprite, even when no new file was needed.
    auto step = [&]() { return reportProgress(++done, 0); };

    if (makerList) {
        out.write(QStringLiteral("[Output]\r\n;filename = "));
        out.write(out.baseName());
        out.write(QStringLiteral(".sff\r\n\r\n[Option]\r\nsprite.compress.5 = lz5\r\n"
                                 "sprite.compress.8 = png8\r\nsprite.compress.24 = png24\r\n"
                                 "sprite.compress.32 = png32\r\nsprite.decompressonload = 0\r\n"
                                 "pal.reversepng = 0\r\n\r\n"));
    } else {
        out.write(QStringLiteral(";0 always import the palette, 1 import only if all colors "
                                 "doesn't match to any existing palette\nnoDuplicatePal = 0\n"));
    }

    NameTable names;
    // Keyed by the colour record, not the palette, so palettes sharing their colours also share
    // one file, named after the first of them.
    QHash<QSpritePaletteData*, QString> paletteFiles;
    if (makerList && !palettes.isEmpty())
        out.write(QStringLiteral("[Pal]\r\n"));
    for (QSpritePalette* p : palettes) {
        QString name = paletteFiles.value(p->m_colors);
        if (name.isEmpty()) {
            name = names.take(p->m_group, p->m_index, ".act");
            // A failed file is noted, but its name is still remembered and listed, so other
            // palettes with the same colours neither try again nor report it twice.
            if (!QRGBPalette(&p->m_colors->colors).toFile(folder + name))
                unwritten << folder + name;
            paletteFiles.insert(p->m_colors, name);
        }
        // The maker list's last number is the highest colour position, not the count: 256 colours
        // give 255.
        if (makerList)
            out.write(QStringLiteral("%1,%2, %3, 0,%4\r\n")
                          .arg(p->m_group)
                          .arg(p->m_index)
                          .arg(name)
                          .arg(int(p->m_count) - 1));
        else
            out.write(QStringLiteral("\n[PaletteDef]\ngroup = %1\nnumber = %2\nfile = %3\n")
                          .arg(p->m_group)
                          .arg(p->m_index)
                          .arg(name));
        // Asked after the entry is complete, so cancelling never leaves half an entry in the list.
        if (!step())
            return finish();
    }

    QHash<QSpriteImageData*, QString> imageFiles;
    if (makerList && !chosen.isEmpty())
        out.write(QStringLiteral("\r\n[Sprite]\r\n"));
    // The sprite-maker keeps an option until the list changes it, so options
    // set for one sprite are set back before the next sprite that lacks them.
    bool decompressOn = false;
    // Both flags mirror what the list has last set. They start false to match the header, which
    // turns decompression off and sets no colour removal.
    bool removeColorsOn = false;
    for (QSprite* s : chosen) {
        const bool indexed = s->m_data->info.format == QImage::Format_Indexed8;
        // A palette left on a sprite that is not indexed is ignored, for the options as well as
        // for the reference written below.
        const bool hasPalette = indexed && s->m_palette;
        if (makerList) {
            const bool decompress = s->flag(DecompressOnLoad);
            const bool removeColors = hasPalette && s->m_palette->m_count < 256;
            // A block is written while an option is on and once more when it goes off. For
            // decompression on, on, off, off, the first two sprites write 1, the third writes 0
            // and the fourth writes nothing.
            if (decompress || removeColors || decompress != decompressOn
                || removeColors != removeColorsOn) {
                out.write(QStringLiteral("\r\n[Option]\r\n"));
                if (decompress)
                    out.write(QStringLiteral("sprite.decompressonload = 1\r\n"));
                else if (decompressOn)
                    out.write(QStringLiteral("sprite.decompressonload = 0\r\n"));
                if (removeColors)
                    out.write(QStringLiteral("sprite.removecolors = 32,255\r\n"));
                else if (removeColorsOn)
                    out.write(QStringLiteral("sprite.removecolors = -1\r\n"));
                // The option block ended the sprite section, so it has to be opened again before
                // the entry.
                out.write(QStringLiteral("\r\n[Sprite]\r\n"));
                // Updated last, because the lines above compare against the state left by the
                // previous sprite.
                decompressOn = decompress;
                removeColorsOn = removeColors;
            }
        }
        // Sprites sharing an image record refer to one file, named after and drawn from the first
        // of them. Numbers, axes and palette reference are still written for each sprite.
        QString name = imageFiles.value(s->m_data);
        if (name.isEmpty()) {
            name = names.take(s->m_group, s->m_index, ".png");
            if (!saveImage(folder + name, s->image(Remapped)))
                unwritten << folder + name;
            imageFiles.insert(s->m_data, name);
        }
        if (makerList) {
            // Left without a line end, since the palette reference may follow on the same line;
            // both branches below supply it.
            out.write(QStringLiteral("%1,%2, %3, %4,%5")
                          .arg(s->m_group)
                          .arg(s->m_index)
                          .arg(name)
                          .arg(s->m_x)
                          .arg(s->m_y));
            if (hasPalette)
                out.write(QStringLiteral(" ? usepal = %1,%2\r\n")
                              .arg(s->m_palette->m_group)
                              .arg(s->m_palette->m_index));
            else
                out.write(QStringLiteral("\r\n"));
        } else {
            // The program's own list carries the flags whole, where the maker list turns just the
            // decompression flag into an option. The sprite's index goes under the key image.
            out.write(QStringLiteral("\n[SpriteDef]\ngroup = %1\nimage = %2\nxaxis = %3\nyaxis = "
                                     "%4\nflags = %5\n")
                          .arg(s->m_group)
                          .arg(s->m_index)
                          .arg(s->m_x)
                          .arg(s->m_y)
                          .arg(uint(s->m_flags)));
            // The line is left out when there is no palette, so a reader of the list cannot count
            // on finding it.
            if (hasPalette)
                out.write(QStringLiteral("palette = %1,%2\n")
                              .arg(s->m_palette->m_group)
                              .arg(s->m_palette->m_index));
            out.write(QStringLiteral("file = %1\n").arg(name));
        }
        if (!step())
            return finish();
    }
    return finish();
}
