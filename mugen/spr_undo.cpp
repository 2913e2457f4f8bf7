/*
 * Replays and reverts edits to an archive's sprites and palettes. Each command refers to sprites
 * and palettes by position and looks them up again when it runs, so no pointer has to survive
 * other commands. Insertions, removals and moves have a separate body for each direction, while
 * the change commands swap their recorded state with the current one, so the same body serves both
 * ways. Pixels wait in one shared cache through UndoImage. Palette commands carry a stamp and do
 * nothing once it is outdated.
 */
#include "mugen/spr_undo.h"

#include "mugen/image_p.h"

#include <cstring>

QStreamCache& spriteUndoCache()
{
    // The cache hands its items back to the item pool when it dies at exit:
    // the pool is made first, so that it is never younger than the cache.
    cacheAlloc();
    static QStreamCache cache(QStreamCacheFile, QStringLiteral("sprUndo"), true, -1);
    // The initialiser of a static runs once, so the option is set on the first call and not again
    // at every use.
    static const bool lazy = [] {
        cache.setLazyCompaction(true);
        return true;
    }();
    Q_UNUSED(lazy);
    return cache;
}

// The edit is made outside the command, so the redo that comes with pushing it must change
// nothing. QSpritePalette::fromFile, for example, pushes the old colours and then loads the new
// ones; running doRedo at that point would swap too early.
void SpriteUndoCommand::redo()
{
    if (first) {
        first = false;
        return;
    }
    doRedo();
}

// -- kept images ------------------------------------------------------------

UndoImage::~UndoImage()
{
    if (item)
        spriteUndoCache().deleteItem(item);
}

// Replaces what is kept. A null image frees the cache item and clears the geometry; otherwise an
// existing item is overwritten instead of adding a second one.
void UndoImage::store(const QImage& img)
{
    QStreamCache& cache = spriteUndoCache();
    if (img.isNull()) {
        if (item)
            cache.deleteItem(item);
        item = nullptr;
        info = QImageInfo();
        return;
    }
    const QByteArray bytes = imagecodec::imageBytes(img);
    if (item)
        cache.setItemData(item, bytes, QStreamCacheFilterNone, nullptr);
    else
        item = cache.addItem(bytes, QStreamCacheFilterNone, nullptr);
    // The stored bytes are decoded from this geometry, so it has to change together with the item.
    info.width = ushort(img.width());
    info.height = ushort(img.height());
    info.format = img.format();
}

QImage UndoImage::restore() const
{
    if (!item || info.width == 0 || info.height == 0)
        return QImage();
    return imagecodec::imageFromBytes(info, spriteUndoCache().itemData(item));
}

namespace {

// Inverse of positionOf: -1 stands for no palette in both directions.
QSpritePalette* paletteAtPosition(QSprites* owner, int pos)
{
    return pos < 0 ? nullptr : owner->paletteAt(uint(pos));
}

int positionOf(QSpritePalette* p)
{
    return p ? int(p->index()) : -1;
}

// Positions of the other palettes that use the same colour record, compared by pointer and not by
// colour. If palettes 0, 2 and 5 share one, asking for 2 gives 0 and 5. A palette without colours
// has no sharers.
QList<uint> colorSharers(QSprites* owner, uint pos)
{
    QList<uint> out;
    const QSpritePalette* p = owner->paletteAt(pos);
    if (!p || !p->colorData())
        return out;
    for (int i = 0; i < owner->paletteCount(); ++i) {
        if (uint(i) != pos && owner->paletteAt(uint(i))->colorData() == p->colorData())
            out.append(uint(i));
    }
    return out;
}

} // namespace

// -- sprite insertion and removal --------------------------------------------

SpriteInsert::SpriteInsert(
    QSprites* o, uint pos, const QSpriteProperties& props, int pal, const QImage& img)
    : owner(o)
    , position(pos)
    , image(img)
    , properties(props)
    , palette(pal)
{
    // The palette is named by position; a pointer could go stale.
    properties.palette = nullptr;
}

void SpriteInsert::insertAndRestore()
{
    // A position equal to the count appends: with 3 sprites, 3 is accepted and 4 is not.
    if (position > uint(owner->count()))
        return;
    // Marks the archive busy during the replay; edits such as QSpritePalette::fromFile record a
    // command only while busy is 0.
    QSprites::BusyGuard guard(owner);
    QSprite* s = owner->insert(position);
    QSpriteProperties p = properties;
    p.palette = paletteAtPosition(owner, palette);
    s->setProperties(p);
    const QImage img = image.restore();
    // A sprite recorded without an image is put back without one.
    if (!img.isNull())
        s->setImage(img, Share, false, Ignore, QSubItem(0, 0));
}

void SpriteInsert::removeIt()
{
    QSprites::BusyGuard guard(owner);
    owner->remove(position);
}

void SpriteInsert::doRedo()
{
    insertAndRestore();
}

void SpriteInsert::undo()
{
    removeIt();
}

SpriteRemove::SpriteRemove(
    QSprites* o, uint pos, const QSpriteProperties& props, int pal, const QImage& img)
    : SpriteInsert(o, pos, props, pal, img)
{
}

// Same snapshot as an insertion, with the two directions exchanged.
void SpriteRemove::doRedo()
{
    removeIt();
}

void SpriteRemove::undo()
{
    insertAndRestore();
}

// -- moves -------------------------------------------------------------------

SpriteMove::SpriteMove(QSprites* o, uint f, uint t)
    : owner(o)
    , from(f)
    , to(t)
{
}

void SpriteMove::doRedo()
{
    QSprites::BusyGuard guard(owner);
    owner->move(from, to);
}

void SpriteMove::undo()
{
    QSprites::BusyGuard guard(owner);
    owner->move(to, from);
}

// The other commands name palettes by position: a move left out of the
// history would make their undo act on the wrong palette.
PaletteMove::PaletteMove(QSprites* o, uint f, uint t)
    : owner(o)
    , from(f)
    , to(t)
    , stamp(o)
{
}

void PaletteMove::doRedo()
{
    // The two positions are all that identifies the palette, so nothing is moved once the stamp is
    // outdated.
    if (stamp.outdated(owner))
        return;
    QSprites::BusyGuard guard(owner);
    owner->palettes()->move(from, to);
}

void PaletteMove::undo()
{
    if (stamp.outdated(owner))
        return;
    QSprites::BusyGuard guard(owner);
    owner->palettes()->move(to, from);
}

// -- sprite properties and image ----------------------------------------------

SpriteChangeInfo::SpriteChangeInfo(uint pos, QSprites* o, const QSpriteProperties& props, int pal)
    : position(pos)
    , owner(o)
    , properties(props)
    , palette(pal)
{
    properties.palette = nullptr;
}

// Swaps the recorded properties with the sprite's own, so a second run restores the first state.
void SpriteChangeInfo::doRedo()
{
    QSprite* s = owner->at(position);
    if (!s)
        return;
    QSprites::BusyGuard guard(owner);
    // Must be read before setProperties overwrites them.
    QSpriteProperties now = s->properties();
    const int nowPalette = positionOf(s->palette());
    QSpriteProperties p = properties;
    p.palette = paletteAtPosition(owner, palette);
    s->setProperties(p);
    // Only the position is kept, as in the constructor.
    now.palette = nullptr;
    properties = now;
    palette = nowPalette;
}

SpriteChangeImage::SpriteChangeImage(uint pos, QSprites* o, const QImage& img, int pal)
    : position(pos)
    , owner(o)
    , image(img)
    , palette(pal)
    , sharers(o->imageSharers(o->at(pos)))
{
}

// Swaps image, palette and sharing group with the recorded ones.
void SpriteChangeImage::doRedo()
{
    QSprite* s = owner->at(position);
    if (!s)
        return;
    QSprites::BusyGuard guard(owner);
    const QImage cur = s->image(QSpriteImagePalette(0));
    const int curPalette = positionOf(s->palette());
    // Has to be collected before setImage, which gives the sprite a record of its own and so ends
    // the sharing.
    const QList<uint> curSharers = owner->imageSharers(owner->at(position));
    // A record of its own, then the sprites that shared with it before.
    s->setImage(image.restore(), NoShare, false, Ignore, QSubItem(0, 0));
    for (uint pos : std::as_const(sharers)) {
        QSprite* q = owner->at(pos);
        if (q && q != s)
            q->setData(s->imageData());
    }
    s->setPalette(paletteAtPosition(owner, palette));
    // Comes after restore() above, because it overwrites the cache item that was read there.
    image.store(cur);
    palette = curPalette;
    sharers = curSharers;
}

// -- palettes ----------------------------------------------------------------

PaletteInsert::PaletteInsert(QSprites* o, uint pos, const QRGBA* c, int g, int i, ushort n)
    : owner(o)
    , position(pos)
    , group(g)
    , index(i)
    , colorCount(n)
    , stamp(o)
{
    // Copies the whole array whatever n is, so c must point to a full table.
    if (c)
        std::memcpy(static_cast<void*>(colors), c, sizeof(colors));
}

void PaletteInsert::insertIt()
{
    if (stamp.outdated(owner) || position > uint(owner->paletteCount()))
        return;
    QSprites::BusyGuard guard(owner);
    QSpritePalette* p = owner->insertPalette(position, colors, 0, group, index);
    // A negative recorded index would make insertPalette pick a new one.
    p->setSubItem(QSubItem(group, index));
    p->setColorCount(colorCount);
}

void PaletteInsert::removeIt()
{
    if (stamp.outdated(owner))
        return;
    QSprites::BusyGuard guard(owner);
    owner->removePalette(position);
}

void PaletteInsert::doRedo()
{
    insertIt();
}

void PaletteInsert::undo()
{
    removeIt();
}

PaletteRemove::PaletteRemove(QSprites* o, uint pos, const QRGBA* c, int g, int i, ushort n)
    : PaletteInsert(o, pos, c, g, i, n)
{
}

void PaletteRemove::doRedo()
{
    removeIt();
}

void PaletteRemove::undo()
{
    insertIt();
}

PaletteChangeInfo::PaletteChangeInfo(uint pos, QSprites* o, int g, int i, ushort n)
    : position(pos)
    , owner(o)
    , group(g)
    , index(i)
    , colorCount(n)
    , stamp(o)
{
}

// Swaps group, index and colour count with the palette's current values.
void PaletteChangeInfo::doRedo()
{
    QSpritePalette* p = owner->paletteAt(position);
    if (!p || stamp.outdated(owner))
        return;
    QSprites::BusyGuard guard(owner);
    const int g = p->itemGroup();
    const int i = p->itemIndex();
    const ushort n = p->colorCount();
    p->setSubItem(QSubItem(group, index));
    p->setColorCount(colorCount);
    group = g;
    index = i;
    colorCount = n;
}

PaletteChangeColors::PaletteChangeColors(uint pos, QSprites* o, const QVector<QRgb>& t)
    : position(pos)
    , owner(o)
    , table(t)
    , sharers(colorSharers(o, pos))
    , stamp(o)
{
}

// Swaps the colours, and the set of palettes sharing them, with the recorded ones.
void PaletteChangeColors::doRedo()
{
    QSpritePalette* p = owner->paletteAt(position);
    if (!p || stamp.outdated(owner))
        return;
    QSprites::BusyGuard guard(owner);
    const QVector<QRgb> cur = p->colorTable();
    // Sharers are found by comparing record pointers, so they must be listed before the palette
    // gets another record.
    const QList<uint> curSharers = colorSharers(owner, position);
    // An empty table stands for a palette without colours; colorSharers lists nobody for one, so
    // there is nothing to relink.
    if (table.isEmpty()) {
        p->setColorData(nullptr);
    } else {
        // A record of its own, then the palettes that shared with it before.
        QVector<QRgb> t = table;
        QRGBA colors[256];
        getRGBPal(t, colors);
        QSpritePaletteData* rec = new QSpritePaletteData(colors);
        p->setColorData(rec);
        // Must follow setColorData: until the palette takes its reference, the creator's is the
        // only one.
        rec->release(); // the palette holds the only reference so far
        for (uint pos : std::as_const(sharers)) {
            QSpritePalette* q = owner->paletteAt(pos);
            if (q && q != p)
                q->setColorData(rec);
        }
    }
    owner->setModified(true);
    table = cur;
    sharers = curSharers;
}
