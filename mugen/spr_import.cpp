// Reading a sprite definition list: the program's own text format that names
// image and palette files with the numbers, axes and flags of each sprite.

#include "foundation/pal.h"
#include "foundation/prompt.h"
#include "mugen/image.h"
#include "mugen/listreader_p.h"
#include "mugen/spr.h"
#include "mugen/spr_undo.h"

#include <QHash>

#include <optional>

namespace {

// The first sprite number of the list that the archive cannot hold (0 to
// 65535 in the file), walked as the import walks it; none when all fit.
std::optional<int> numberBeyondArchive(const QString& text)
{
    // A dry run with its own reader that changes nothing, so the import can refuse a list before
    // touching the archive.
    ListReader r(text);
    while (r.tok != tokEnd && !r.atLineStart())
        r.nextLine();
    while (r.atLineStart()) {
        // An identifier here is a setting outside any section; otherwise the next token is the
        // section's name.
        if (r.tok == tokIdentifier) {
            r.nextLine();
            continue;
        }
        r.tok = r.t.getToken();
        const bool sprite
            = r.tok == tokIdentifier && r.t.getTokenString() == QLatin1String("SpriteDef");
        r.nextLine();
        // Only SpriteDef sections are checked; the lines of others are passed over.
        if (!sprite) {
            while (r.tok != tokEnd && !r.atLineStart())
                r.nextLine();
            continue;
        }
        while (r.tok == tokIdentifier) {
            const QString key = r.t.getTokenString().toLower();
            int value;
            // The order matters: value is read only for these three keys and only tested once
            // readInt has set it.
            if ((key == QLatin1String("group") || key == QLatin1String("number")
                    || key == QLatin1String("image"))
                && r.readInt(value) && (value < 0 || value > sffNumberMax))
                return value;
            r.nextLine();
        }
    }
    return std::nullopt;
}

} // namespace

// Reads the list twice: once to check the sprite numbers, then to build palettes and sprites in
// the order of the text. A SpriteDef can therefore use palettes already in the archive or defined
// above it, not those further down.
void QSprites::import(const QString& path, int position)
{
    QString text;
    QString folder;
    if (!readListFile(path, text, folder))
        return;
    // A number the file cannot hold would wrap round at the next save: such a
    // list is refused whole.
    if (const std::optional<int> beyond = numberBeyondArchive(text)) {
        QPrompt::warning(nullptr, tr("Import"),
            tr("The list gives a sprite the number %1; groups and indexes go from 0 to %2. "
               "Nothing was imported.")
                .arg(*beyond)
                .arg(sffNumberMax));
        return;
    }
    // A negative position appends. It moves on by one after each sprite, so the sprites keep the
    // order of the list.
    uint pos = position < 0 ? uint(sprites.size()) : uint(position);
    bool noDuplicates = false;
    // Opened only after the checks, so a refused list leaves no undo step; everything recorded
    // below forms one.
    ChangeBracket bracket(this, QStringLiteral("import"));

    // Image files loaded by this import and the record each gave; a failed
    // load gives none. The table holds a reference to every record.
    QHash<QString, QSpriteImageData*> loadedImages;
    QRGBA table[256];
    // Both numbers outlive a section: a PaletteDef that leaves one out takes the value of the
    // PaletteDef before it.
    qint16 palGroup = 0;
    qint16 palIndex = 0;

    ListReader r(text);
    while (r.tok != tokEnd && !r.atLineStart())
        r.nextLine();

    while (r.atLineStart()) {
        if (r.tok == tokIdentifier) {
            int value;
            // Takes effect for the PaletteDef sections that follow the setting, not for earlier
            // ones.
            if (r.t.getTokenString() == QLatin1String("noDuplicatePal") && r.readInt(value))
                noDuplicates = value > 0;
            r.nextLine();
            continue;
        }
        r.tok = r.t.getToken();
        const QString section = r.tok == tokIdentifier ? r.t.getTokenString() : QString();
        r.nextLine();

        if (section == QLatin1String("PaletteDef")) {
            // Reset for each section, so that one without a file does not inherit the colours of
            // the palette before it.
            std::fill(std::begin(table), std::end(table), QRGBA());
            while (r.tok == tokIdentifier) {
                const QString key = r.t.getTokenString().toLower();
                int value;
                QString name;
                if (key == QLatin1String("group")) {
                    if (r.readInt(value))
                        palGroup = qint16(value);
                } else if (key == QLatin1String("number")) {
                    if (r.readInt(value))
                        palIndex = qint16(value);
                } else if (key == QLatin1String("file")) {
                    if (r.readName(name)) {
                        QRGBPalette pal(&table);
                        pal.fromFile(folder + name);
                    }
                }
                r.nextLine();
            }
            addPalette(table, noDuplicates ? 1 : 0, palGroup, palIndex);
        } else if (section == QLatin1String("SpriteDef")) {
            QSprite* s;
            {
                // Inserted without recording, as the sprite is still empty; the SpriteInsert
                // pushed after its last line holds the finished state.
                BusyGuard guard(this);
                s = insert(pos);
            }
            while (r.tok == tokIdentifier) {
                const QString key = r.t.getTokenString().toLower();
                int value, second;
                QString name;
                if (key == QLatin1String("group")) {
                    // The fields are set directly, which records nothing; sprChanged reports the
                    // sprite once when all its lines are read.
                    if (r.readInt(value))
                        s->m_group = value;
                } else if (key == QLatin1String("number") || key == QLatin1String("image")) {
                    if (r.readInt(value))
                        s->m_index = value;
                } else if (key == QLatin1String("xaxis")) {
                    if (r.readInt(value))
                        s->m_x = sffAxis(value);
                } else if (key == QLatin1String("yaxis")) {
                    if (r.readInt(value))
                        s->m_y = sffAxis(value);
                } else if (key == QLatin1String("flags")) {
                    if (r.readInt(value))
                        s->m_flags = ushort(value);
                } else if (key == QLatin1String("palette")) {
                    if (r.readPair(value, second)) {
                        // The group is cut to 16 bits just as for PaletteDef, so equal numbers in
                        // the text meet again here. If nothing is found, the sprite's palette is
                        // left as it was.
                        const int found = findPalette(0, qint16(value), second);
                        if (found >= 0)
                            s->m_palette = paletteAt(uint(found));
                    }
                } else if (key == QLatin1String("file") || key == QLatin1String("pcxfile")) {
                    if (r.readName(name)) {
                        auto known = loadedImages.constFind(name);
                        if (known == loadedImages.cend()) {
                            const QImage image = loadImage(folder + name);
                            {
                                // While busy is raised, setImage neither pushes a command nor runs
                                // its palette step, so the palette line decides the palette
                                // whether it comes before or after the file line.
                                BusyGuard guard(this);
                                s->setImage(image, Share, false, Ignore, QSubItem());
                            }
                            // The table's own reference keeps the record alive even if a second
                            // file line in the same section gives the sprite another picture.
                            if (s->m_data)
                                ++s->m_data->refCount;
                            loadedImages.insert(name, s->m_data);
                        } else {
                            // A name whose first load failed has no record to
                            // share: the sprite stays without image.
                            s->setData(known.value());
                        }
                    }
                }
                r.nextLine();
            }
            sprChanged(s);
            // Pushed last, when numbers, axes, flags, palette and image are all known, so that
            // redo can bring back the complete sprite.
            if (busy == 0)
                pushCommand(new SpriteInsert(this, pos, s->properties(),
                    palettePosition(s->m_palette), s->image(QSpriteImagePalette(0))));
            ++pos;
        } else {
            // Lines of other sections are skipped one by one above.
            while (r.tok != tokEnd && !r.atLineStart())
                r.nextLine();
        }
    }

    // Gives back the table's references; the sprites keep their own. Failed loads left null
    // entries, which are skipped.
    for (QSpriteImageData* d : std::as_const(loadedImages)) {
        if (d)
            d->release();
    }
    setModified(true);
}
