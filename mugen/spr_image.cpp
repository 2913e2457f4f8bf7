// Images and colours entering and leaving an archive: sprite images with their
// sharing rules, palette colours with theirs, and the palette list operations.

#include "foundation/prompt.h"
#include "mugen/image_ops.h"
#include "mugen/image_p.h"
#include "mugen/spr.h"
#include "mugen/spr_undo.h"

#include <cstring>
#include <optional>

namespace {

// Compares all 256 entries byte for byte, so tables that differ in one entry count as different
// even when no pixel uses it.
bool sameColors(const QRGBA* a, const QRGBA* b)
{
    return std::memcmp(a, b, 256 * sizeof(QRGBA)) == 0;
}

using imagecodec::imageBytes;
using imagecodec::imageFromBytes;

} // namespace

// -- sprite images -------------------------------------------------------------

QImage QSprite::image(QSpriteImagePalette mode) const
{
    // A sprite without a record gives a null image, which callers such as saveAligned test for.
    if (!m_data)
        return QImage();
    QImage img = imageFromBytes(m_data->info, m_data->bytes());
    // Only indexed pictures need a palette; a true-colour one is returned as decoded, whatever the
    // mode.
    if (img.isNull() || img.format() != QImage::Format_Indexed8)
        return img;
    QSpritePalette* pal = nullptr;
    if (mode == Default) {
        pal = m_palette;
    } else if (mode == Remapped && m_palette) {
        pal = m_palette;
        QSubItem dst;
        // The remap table leads from the palette's number pair to another pair. When the archive
        // holds no palette under that pair, the sprite's own palette stays in use.
        if (m_owner->remap.find(m_palette->subItem(), dst)) {
            const int q = m_owner->findPalette(0, dst.group, dst.index);
            if (q >= 0)
                pal = m_owner->paletteAt(uint(q));
        }
    } else if (mode != Remapped) {
        return img;
    }
    QVector<QRgb> table = pal ? pal->colorTable() : QVector<QRgb>();
    // Without a palette, or with one that has no colours, every pixel value still gets an entry:
    // 256 zeros, which is transparent black.
    if (table.isEmpty())
        table = QVector<QRgb>(256, 0);
    img.setColorTable(table);
    return img;
}

// Fills the given record in place, so every sprite holding it shows the new picture, or makes a
// new record when given null. The caller must attach a new record to the sprite itself, as
// setImage does with takeData.
QSpriteImageData* QSprite::writeData(
    QSpriteImageData* rec, const QImage& work, const QByteArray& bytes)
{
    if (!rec)
        rec = new QSpriteImageData(&m_owner->cache);
    rec->info.width = ushort(work.width());
    rec->info.height = ushort(work.height());
    rec->info.format = work.format();
    // A record that already has a cache item keeps that item and only has its bytes replaced.
    if (rec->item)
        rec->cache->setItemData(rec->item, bytes, QStreamCacheFilterNone, nullptr);
    else
        rec->item = rec->cache->addItem(bytes, QStreamCacheFilterNone, nullptr);
    return rec;
}

// Replaces the sprite's picture in steps: keep the old state for undo, normalise the format,
// settle the palette, then store the bytes. Storing either overwrites the current record, joins a
// record with the same picture or makes a new one. Each way out calls finish(), which must stay
// so: otherwise the undo command is never pushed and the archive is not marked as changed.
void QSprite::setImage(QImage img, QSpriteShareMode share, bool invert,
    QSpritePaletteMode paletteMode, QSubItem palette)
{
    QSprites* o = m_owner;
    const uint pos = index();

    // 1. Archives below 2.01 store indexed sprites only; say so, then go on.
    // An undo or redo step says so at its first such picture only: one modal
    // box per picture would hold the user for as many clicks as the step is
    // large.
    if (!img.isNull() && img.format() != QImage::Format_Indexed8 && paletteMode != AdaptImage
        && o->version < SFFVersion201 && o->imageWarning != QSprites::ImageWarning::ShownInStep) {
        if (o->imageWarning == QSprites::ImageWarning::FirstOfStep)
            o->imageWarning = QSprites::ImageWarning::ShownInStep;
        QPrompt::warning(nullptr, tr("Warning!"),
            tr("The image to be set to the sprite %1, %2 (#%3) isn't color "
               "indexed.\nFor the current SFF version, the image will be converted "
               "to indexed with an optimized palette when you save the file.")
                .arg(m_group)
                .arg(m_index)
                .arg(pos + 1),
            QPrompt::Ok);
    }

    // 2. The command keeps the image before the change. It is pushed at the
    // end, after any palette the palette step adds, and both form one step.
    SpriteChangeImage* cmd = nullptr;
    // Stays empty unless the palette step is about to insert a palette; it is declared out here so
    // that finish() can close it.
    std::optional<QSprites::ChangeBracket> bracket;
    // Taken before anything changes, because it stores the old picture and the old palette
    // position. While busy is not 0 an undo step or a guarded caller is at work, and nothing is
    // recorded.
    if (o->busy == 0)
        cmd = new SpriteChangeImage(
            pos, o, image(QSpriteImagePalette(0)), o->palettePosition(m_palette));
    auto finish = [&]() {
        if (cmd)
            o->pushCommand(cmd);
        o->setModified(true);
        // Closed only after the push, so that the image command still falls inside the bracket.
        bracket.reset();
    };

    // 3. A null image removes the sprite's image.
    if (img.isNull()) {
        setData(nullptr);
        finish();
        return;
    }

    // 4. Working image. Formats with alpha keep it.
    QImage work = img;
    // Three formats are stored as they are. Anything else becomes 32-bit, so a 1-bit picture ends
    // up as true colour, not as indexed.
    if (work.format() != QImage::Format_Indexed8 && work.format() != QImage::Format_RGB32
        && work.format() != QImage::Format_ARGB32) {
        work = work.convertToFormat(
            work.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }

    // 5. Inversion keeps the picture: pixel p becomes 255 - p and the colour
    // table is reversed. A short table is first padded to 256 opaque black
    // entries, so every inverted pixel has a colour.
    if (invert && work.format() == QImage::Format_Indexed8) {
        QVector<QRgb> table = work.colorTable();
        // With a table of 16 colours, entries 16 to 255 are filled with black; pixel 3 then
        // becomes 252, and the reversal moves colour 3 to entry 252.
        while (table.size() < 256)
            table.append(0xff000000u);
        table.resize(256);
        std::reverse(table.begin(), table.end());
        for (int y = 0; y < work.height(); ++y) {
            uchar* line = work.scanLine(y);
            for (int x = 0; x < work.width(); ++x)
                line[x] = uchar(255 - line[x]);
        }
        work.setColorTable(table);
    }

    // 6. Palette step, skipped while an undo command applies itself.
    if (o->busy == 0) {
        // Both modes move the sprite to the palette with the given numbers. AdaptImage also
        // rewrites the pixels to suit its colours, while SwapPalette leaves the pixel values
        // alone. If no palette has the numbers, the sprite keeps the one it had.
        if (paletteMode == AdaptImage || paletteMode == SwapPalette) {
            const int q = o->findPalette(0, palette.group, palette.index);
            if (q >= 0) {
                QSpritePalette* p = o->paletteAt(uint(q));
                if (paletteMode == AdaptImage && p->m_colors)
                    work = adaptToPalette(work, p->m_colors->colors);
                m_palette = p;
            }
        }
        // An indexed picture brings its own colours in when asked to, and also when the sprite
        // would otherwise be left without a palette.
        if (work.format() == QImage::Format_Indexed8 && (paletteMode == OwnPalette || !m_palette)) {
            QVector<QRgb> table = work.colorTable();
            QRGBA colors[256];
            getRGBPal(table, colors);
            // The same search that addPalette makes in mode 1: a hit means that the existing
            // palette is reused and nothing is inserted, so the image command alone is enough.
            if (!o->findPalette(colors, uint(o->paletteCount()))) {
                // A new palette records its own insertion: one undo step
                // must take back both it and the image.
                bracket.emplace(o, QString());
            }
            // Mode 1 reuses a palette with equal colours; otherwise a new one goes into group 0,
            // and index -1 asks for the number after the group's highest.
            m_palette = o->addPalette(colors, 1, 0, -1);
        }
    }

    // 7. Data.
    const QByteArray bytes = imageBytes(work);
    QImageInfo info;
    info.width = ushort(work.width());
    info.height = ushort(work.height());
    info.format = work.format();

    // Writes into the record in place, so all sprites on it change together. A sprite without a
    // record goes on to the search below.
    if (share == OverwriteShared && m_data) {
        writeData(m_data, work, bytes);
        finish();
        return;
    }

    if (share != NoShare) {
        // Identical bytes alone do not make identical images (a blank 1x1 and
        // a blank 4x1 indexed image store the same four bytes): the geometry
        // and format must match too.
        QStreamCacheItem* own = m_data ? m_data->item : nullptr;
        QSpriteImageData* match = nullptr;
        if (QStreamCacheItem* found = o->cache.find(bytes, own)) {
            // The cache only knows bytes, so the sprites are searched for one that holds the found
            // item with the same size and format.
            for (QSprite* s : std::as_const(o->sprites)) {
                if (s != this && s->m_data && s->m_data->item == found && s->m_data->info == info) {
                    match = s->m_data;
                    break;
                }
            }
            if (!match) {
                // The first identical payload belongs to an image of another
                // shape; look for one of the same shape the slow way.
                for (QSprite* s : std::as_const(o->sprites)) {
                    // The cheap tests come first, so that bytes are fetched only from records of
                    // the right shape. The sprite's own record is no match.
                    QSpriteImageData* d = s->m_data;
                    if (s != this && d && d != m_data && d->item && d->info == info
                        && d->bytes() == bytes) {
                        match = d;
                        break;
                    }
                }
            }
        }
        if (match) {
            // The sprite joins the existing record, and the bytes are not stored a second time.
            setData(match);
            finish();
            return;
        }
    }

    QList<QSprite*> followers;
    if (!m_data) {
        // The first picture of this sprite: a new record.
        takeData(writeData(nullptr, work, bytes));
    } else if (m_data->refCount < 2 || share == Share) {
        // Written in place, either because no other sprite holds the record or because Share lets
        // the others change too.
        writeData(m_data, work, bytes);
    } else {
        // The record has other holders that must not change unasked. With NoShare this sprite
        // alone moves to a new record; with AskToShare the sprites chosen in doDataSharing move
        // with it.
        QSpriteImageData* old = m_data;
        if (share == AskToShare) {
            QList<uint> positions = o->imageSharers(this);
            o->doDataSharing(positions);
            // Only sprites that really shared the old record may follow.
            for (uint p : std::as_const(positions)) {
                QSprite* s = o->at(p);
                if (s && s != this && s->m_data == old && !followers.contains(s))
                    followers.append(s);
            }
        }
        takeData(writeData(nullptr, work, bytes));
    }
    // Followers can switch only now, since the new record did not exist while they were being
    // collected.
    for (QSprite* s : std::as_const(followers))
        s->setData(m_data);

    // 8.
    finish();
}

// -- palette colours -----------------------------------------------------------

QVector<QRgb> QSpritePalette::colorTable() const
{
    // Stays empty for a palette without colours; QSprite::image then falls back to its table of
    // zeros.
    QVector<QRgb> table;
    if (m_colors)
        getRgbPal(&m_colors->colors, table);
    return table;
}

// Records the old colours, then looks for another palette with the same colours whose record can
// be joined, and only then writes. A null pointer changes nothing.
void QSpritePalette::setColors(QRGBA* colors, QSpriteShareMode share)
{
    QSprites* o = m_owner;
    if (!colors)
        return;
    // The new colours may live in this palette's own record: keep a copy.
    QRGBA fresh[256];
    std::memcpy(static_cast<void*>(fresh), colors, sizeof(fresh));

    // Must come before any change, as colorTable() reads the colours that undo has to bring back.
    if (o->busy == 0)
        o->pushCommand(new PaletteChangeColors(index(), o, colorTable()));

    // Joining a palette with equal colours keeps one record for both; NoShare skips this search.
    if (share != NoShare) {
        for (QSpritePalette* p : std::as_const(o->paletteList.palettes)) {
            if (p != this && p->m_colors && sameColors(p->m_colors->colors, fresh)) {
                setColorData(p->m_colors);
                o->setModified(true);
                return;
            }
        }
    }

    if (!m_colors) {
        m_colors = new QSpritePaletteData(fresh);
    } else if (m_colors->refCount > 1) {
        // Share and OverwriteShared change the colours of all palettes on this record. NoShare
        // gives this palette a record of its own, and AskToShare lets the user decide.
        bool overwrite = share == Share || share == OverwriteShared;
        if (share == AskToShare) {
            overwrite = QPrompt::question(nullptr, tr("Palette changes"),
                            tr("Do you want to use this colors in all other "
                               "instances of this palette?"),
                            QPrompt::Yes | QPrompt::No, QPrompt::Yes)
                == QPrompt::Yes;
        }
        if (overwrite) {
            std::memcpy(static_cast<void*>(m_colors->colors), fresh, sizeof(fresh));
        } else {
            // The other palettes still hold the old record and keep their colours.
            m_colors->release();
            m_colors = new QSpritePaletteData(fresh);
        }
    } else {
        std::memcpy(static_cast<void*>(m_colors->colors), fresh, sizeof(fresh));
    }
    o->setModified(true);
}

void QSpritePalette::setColorTable(QVector<QRgb> table, QSpriteShareMode share)
{
    QRGBA colors[256];
    getRGBPal(table, colors);
    setColors(colors, share);
}

// -- palette list --------------------------------------------------------------

QSpritePalette* QSprites::findPalette(const QRGBA* colors, uint count) const
{
    // Looks at the first count palettes only, which lets removeDuplicatePalettes search just those
    // before a given one. A larger count is cut to the list's size, and palettes without colours
    // are passed over.
    const QList<QSpritePalette*>& list = paletteList.palettes;
    const int n = int(qMin<qsizetype>(count, list.size()));
    for (int i = 0; i < n; ++i) {
        QSpritePalette* p = list.at(i);
        if (p->m_colors && sameColors(p->m_colors->colors, colors))
            return p;
    }
    return nullptr;
}

// Mode 1 returns the first palette with equal colours, mode 2 does so unless that palette is in
// group 1, and other modes always make a new one. When an existing palette is returned, pos, group
// and index go unused and nothing is recorded.
QSpritePalette* QSprites::makePalette(
    int pos, QRGBA* colors, QSpritePaletteShareMode mode, int group, int index)
{
    QList<QSpritePalette*>& list = paletteList.palettes;
    if (mode == 1 || mode == 2) {
        QSpritePalette* p = findPalette(colors, uint(list.size()));
        if (p && (mode == 1 || p->itemGroup() != 1))
            return p;
    }

    QSpritePalette* p = new QSpritePalette(this);
    p->m_group = group;
    if (index >= 0) {
        p->m_index = index;
    } else {
        // The highest index of the group, as the 16-bit value it is saved as.
        qint16 highest = -1;
        // Indexes 0, 1 and 5 in the group give 6, and an empty group gives 0. A stored 65535 reads
        // as -1 here and so does not raise the result.
        for (const QSpritePalette* q : std::as_const(list)) {
            if (q->m_group == group && qint16(q->m_index) > highest)
                highest = qint16(q->m_index);
        }
        p->m_index = qint16(highest + 1);
    }
    const uchar used = getPaletteColorCount(colors);
    {
        // The palette is not in the list yet, so setColors must not record a change at its
        // position; the PaletteInsert below carries the colours instead.
        BusyGuard guard(this);
        p->setColors(colors, Share);
        // The count is one of two sizes: 20 used colours give 32, 40 give 256.
        p->setColorCount(used < 32 ? 32 : 256);
    }

    const int at = pos < 0 ? int(list.size()) : pos;
    if (busy == 0)
        pushCommand(
            new PaletteInsert(this, uint(at), p->colors(), p->m_group, p->m_index, p->m_count));
    // Qt's model rules require the list to change between these two calls, or attached views lose
    // track of their rows.
    paletteList.beginInsertRows(QModelIndex(), at, at);
    list.insert(at, p);
    paletteList.endInsertRows();
    setModified(true);
    return p;
}

QSpritePalette* QSprites::addPalette(
    QRGBA* colors, QSpritePaletteShareMode mode, int group, int index)
{
    return makePalette(-1, colors, mode, group, index);
}

QSpritePalette* QSprites::addPalette(
    QVector<QRgb> table, QSpritePaletteShareMode mode, int group, int index)
{
    QRGBA colors[256];
    getRGBPal(table, colors);
    return makePalette(-1, colors, mode, group, index);
}

QSpritePalette* QSprites::insertPalette(
    uint pos, QRGBA* colors, QSpritePaletteShareMode mode, int group, int index)
{
    // A position at or past the end appends.
    if (pos >= uint(paletteList.palettes.size()))
        return addPalette(colors, mode, group, index);
    return makePalette(int(pos), colors, mode, group, index);
}

QSpritePalette* QSprites::insertPalette(
    uint pos, QVector<QRgb> table, QSpritePaletteShareMode mode, int group, int index)
{
    QRGBA colors[256];
    getRGBPal(table, colors);
    return insertPalette(pos, colors, mode, group, index);
}

// Deletes the palette without recording anything. Callers must first have moved every sprite off
// it and pushed their command, since the pointer is dead afterwards.
void QSprites::takePalette(int pos)
{
    paletteList.beginRemoveRows(QModelIndex(), pos, pos);
    delete paletteList.palettes.takeAt(pos);
    paletteList.endRemoveRows();
}

namespace {

// The colours a removal command keeps: opaque black for a palette without.
void keptColors(const QSpritePalette* p, QRGBA (&colors)[256])
{
    if (p->colors())
        std::memcpy(static_cast<void*>(colors), p->colors(), sizeof(colors));
    else
        std::fill(colors, colors + 256, QRGBA());
}

} // namespace

// Moves the palette's sprites to the first remaining palette, records the removal and then
// deletes. A position past the end does nothing.
void QSprites::removePalette(uint pos)
{
    QList<QSpritePalette*>& list = paletteList.palettes;
    if (pos >= uint(list.size()))
        return;
    QSpritePalette* p = list.at(int(pos));
    const bool record = busy == 0;
    std::optional<ChangeBracket> bracket;
    if (record)
        bracket.emplace(this, QStringLiteral("removePalette"));
    else
        bracket.emplace(this);
    // Removing palette 0 hands its sprites to palette 1; removing any other hands them to palette
    // 0. If it was the only one, they are left with none.
    QSpritePalette* other = nullptr;
    for (QSpritePalette* q : std::as_const(list)) {
        if (q != p) {
            other = q;
            break;
        }
    }
    for (QSprite* s : std::as_const(sprites)) {
        if (s->m_palette == p)
            s->setPalette(other);
    }
    if (record) {
        // Copied out now, because takePalette destroys the palette.
        QRGBA colors[256];
        keptColors(p, colors);
        pushCommand(new PaletteRemove(this, pos, colors, p->m_group, p->m_index, p->m_count));
    }
    takePalette(int(pos));
    setModified(true);
}

// Walks from the end, so the earliest of several equal palettes survives and a removal does not
// shift the positions still to visit. For colours A, B, A, B, position 3 gives way to 1 and
// position 2 to 0.
void QSprites::removeDuplicatePalettes()
{
    QList<QSpritePalette*>& list = paletteList.palettes;
    std::optional<ChangeBracket> bracket;
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        QSpritePalette* p = list.at(i);
        if (!p->m_colors)
            continue;
        QSpritePalette* q = nullptr;
        for (int j = 0; j < i; ++j) {
            // Palettes that share one record are equal without comparing colours; only when none
            // does are the bytes compared.
            if (list.at(j)->m_colors == p->m_colors) {
                q = list.at(j);
                break;
            }
        }
        if (!q)
            q = findPalette(p->m_colors->colors, uint(i));
        if (!q)
            continue;
        // Opened at the first removal, so a run that finds nothing leaves no undo step and no
        // modified mark.
        if (!bracket)
            bracket.emplace(this, QStringLiteral("removeDuplicatePalettes"));
        // Sprites must leave the palette before takePalette deletes it.
        for (QSprite* s : std::as_const(sprites)) {
            if (s->m_palette == p)
                s->setPalette(q);
        }
        if (busy == 0)
            pushCommand(new PaletteRemove(
                this, uint(i), p->m_colors->colors, p->m_group, p->m_index, p->m_count));
        takePalette(i);
    }
    if (bracket)
        setModified(true);
}

// Collects the palettes that sprites point to and removes the others from the end backwards, so
// positions still to visit stay valid.
void QSprites::clearUnusedPalettes()
{
    QSet<QSpritePalette*> used;
    for (const QSprite* s : std::as_const(sprites)) {
        if (s->m_palette)
            used.insert(s->m_palette);
    }
    QList<QSpritePalette*>& list = paletteList.palettes;
    std::optional<ChangeBracket> bracket;
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        QSpritePalette* p = list.at(i);
        // Palettes of group 1 are kept even when no sprite uses them.
        if (used.contains(p) || p->m_group == 1)
            continue;
        if (!bracket)
            bracket.emplace(this, QStringLiteral("removeUnusedPalettes"));
        if (busy == 0) {
            QRGBA colors[256];
            keptColors(p, colors);
            pushCommand(
                new PaletteRemove(this, uint(i), colors, p->m_group, p->m_index, p->m_count));
        }
        takePalette(i);
    }
    if (bracket)
        setModified(true);
}

// Drops all palettes at once and, unlike the removals above, pushes no command.
void QSprites::clearPalettes()
{
    QList<QSpritePalette*>& list = paletteList.palettes;
    // Cleared first, so that no sprite points to a palette deleted below.
    for (QSprite* s : std::as_const(sprites))
        s->m_palette = nullptr;
    if (!list.isEmpty()) {
        paletteList.beginResetModel();
        qDeleteAll(list);
        list.clear();
        paletteList.endResetModel();
        ++paletteGeneration;
    }
    setModified(true);
}

// Edits the picture in place and returns whether a pixel was changed; a picture that is not
// indexed is left alone.
bool QSprites::fixImage(QImage& image, uchar maxIndex, QVector<QRgb> table)
{
    if (image.format() != QImage::Format_Indexed8)
        return false;
    // A pixel past the palette's colours takes the nearest colour among the
    // entries the palette has (1..maxIndex; the transparent entry 0 only
    // when nothing else fits).
    const int last = qMin<int>(maxIndex, int(table.size()) - 1);
    // Worked out once per pixel value, not per pixel. With maxIndex 31 and 256 colours, value 40
    // takes the entry of 1 to 31 nearest to colour 40; with a table of only 20 colours, value 40
    // has no colour to compare and becomes 0.
    uchar remap[256];
    for (int p = 0; p < 256; ++p) {
        remap[p] = uchar(p);
        if (p <= maxIndex)
            continue;
        int best = 0;
        if (p < table.size())
            best = imagecodec::nearestColor(table.at(p), table, 1, last, 0);
        remap[p] = uchar(best);
    }
    bool changed = false;
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] > maxIndex) {
                line[x] = remap[line[x]];
                changed = true;
            }
        }
    }
    return changed;
}
