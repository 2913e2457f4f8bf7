/*
 * Keeps the sprites and palettes of an archive as two list models and makes their edits undoable.
 * A setter first pushes a command with the old values, unless busy says that a replay or a larger
 * edit is under way, then writes the fields, tells the views if the row text changed and marks the
 * archive modified. Pixel and colour data sit in counted records that several sprites or palettes
 * may share; an image record also links the sprites that hold it. Commands name sprites and
 * palettes by position, so list changes and commands must stay in step.
 */
#include "mugen/spr.h"

#include "foundation/configman.h"
#include "mugen/proj.h"
#include "mugen/spr_undo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Position of the first item after pos whose group differs from group; 0
// when there is none.
template<typename T> uint nextGroupIn(const QList<T*>& list, int pos, int group)
{
    // Groups 0 0 5 5 give 2 from position 0; from position 2 nothing differs further on and the
    // answer is 0, the start of the list.
    for (int i = pos + 1; i < list.size(); ++i) {
        if (list.at(i)->itemGroup() != group)
            return uint(i);
    }
    return 0;
}

// Position of the first item of the group before the items of group that end
// at pos; 0 when there is none.
template<typename T> uint previousGroupIn(const QList<T*>& list, int pos, int group)
{
    int k = pos - 1;
    if (k < 1)
        return 0;
    while (k >= 0 && list.at(k)->itemGroup() == group)
        --k;
    if (k < 0)
        return 0;
    // k now stands on the last item of the earlier group; a second walk finds its first. Groups 0
    // 0 5 5 7 from position 4: k is 3, the walk stops at 1, and the result is 2.
    const int g = list.at(k)->itemGroup();
    while (k >= 0 && list.at(k)->itemGroup() == g)
        --k;
    return uint(k + 1);
}

// Insertion sort by moves: each item goes before the first earlier one that
// compares greater.
template<typename T, typename Compare, typename Move>
void organizeByMoves(const QList<T*>& list, Compare compare, Move moveItem)
{
    // list is the live list that moveItem changes, and the items before i are sorted at the start
    // of each pass. For 3 1 2, the first pass moves 1 to the front (1 3 2) and the second moves 2
    // before 3 (1 2 3). Equal items keep their order, since an item goes only before a strictly
    // greater one.
    for (int i = 1; i < list.size(); ++i) {
        for (int j = 0; j < i; ++j) {
            if (compare(list.at(i), list.at(j)) < 0) {
                moveItem(uint(i), uint(j));
                // After the move another item stands at i, so going on would compare the wrong
                // one.
                break;
            }
        }
    }
}

} // namespace

// -- shared records -----------------------------------------------------------

QByteArray QSpriteImageData::bytes() const
{
    return (cache && item) ? cache->itemData(item) : QByteArray();
}

void QSpriteImageData::release()
{
    if (--refCount > 0)
        return;
    if (item && cache)
        cache->deleteItem(item);
    delete this;
}

void QSpriteImageData::releaseKeepItem()
{
    if (--refCount > 0)
        return;
    delete this;
}

QSpritePaletteData::QSpritePaletteData(const QRGBA* src)
{
    if (src)
        std::copy(src, src + 256, colors);
}

void QSpritePaletteData::release()
{
    if (--refCount > 0)
        return;
    delete this;
}

// -- QSprite -----------------------------------------------------------------

QSprite::QSprite(QSprites* owner)
    : m_owner(owner)
{
}

QSprite::~QSprite()
{
    // The record's chain of holders must not keep a pointer to a dead sprite.
    dropData();
}

QSpriteProperties QSprite::properties() const
{
    QSpriteProperties p;
    p.palette = m_palette;
    p.group = m_group;
    p.index = m_index;
    p.x = m_x;
    p.y = m_y;
    p.flags = m_flags;
    return p;
}

uint QSprite::index() const
{
    const QList<QSprite*>& list = m_owner->sprites;
    // The remembered position counts only if this sprite still stands there; the size test comes
    // first because the list may have shrunk.
    if (m_position < uint(list.size()) && list.at(int(m_position)) == this)
        return m_position;
    // The list changed since: one pass notes where every sprite stands now,
    // so that the lookups of the others that follow are answered at once.
    uint found = uint(-1);
    for (int i = 0; i < list.size(); ++i) {
        QSprite* s = list.at(i);
        s->m_position = uint(i);
        if (s == this)
            found = uint(i);
    }
    return found;
}

// Call before the fields are written: the command takes the present values as the old ones. The
// palette goes along as a position too, -1 for none.
void QSprite::recordInfo()
{
    if (m_owner->busy != 0)
        return;
    m_owner->pushCommand(
        new SpriteChangeInfo(index(), m_owner, properties(), m_owner->palettePosition(m_palette)));
}

// rowChanged is for group and index, the two numbers data() shows; axis, palette and flags leave
// the row text as it was.
void QSprite::changed(bool rowChanged)
{
    if (rowChanged)
        m_owner->sprChanged(this);
    m_owner->setModified(true);
}

void QSprite::setItem(QSubItem item)
{
    recordInfo();
    m_group = item.group;
    m_index = item.index;
    changed(true);
}

void QSprite::setItemGroup(int group)
{
    recordInfo();
    m_group = group;
    changed(true);
}

void QSprite::setItemIndex(int index)
{
    recordInfo();
    m_index = index;
    changed(true);
}

void QSprite::setOffset(QPoint axis)
{
    recordInfo();
    // Clamped to the signed 16 bits of the file: 40000 becomes 32767.
    m_x = sffAxis(axis.x());
    m_y = sffAxis(axis.y());
    changed(false);
}

void QSprite::setOffsetX(int x)
{
    recordInfo();
    m_x = sffAxis(x);
    changed(false);
}

void QSprite::setOffsetY(int y)
{
    recordInfo();
    m_y = sffAxis(y);
    changed(false);
}

void QSprite::setPalette(QSpritePalette* palette)
{
    recordInfo();
    m_palette = palette;
    changed(false);
}

void QSprite::setFlags(ushort flags)
{
    recordInfo();
    m_flags = flags;
    changed(false);
}

void QSprite::setFlag(QSpriteFlag f, bool on)
{
    recordInfo();
    m_flags = ushort(m_flags & ~ushort(f));
    if (on)
        m_flags = ushort(m_flags | ushort(f));
    changed(false);
}

void QSprite::setProperties(QSubItem item, QPoint axis, QSpritePalette* palette, ushort flags)
{
    recordInfo();
    m_group = item.group;
    m_index = item.index;
    m_x = sffAxis(axis.x());
    m_y = sffAxis(axis.y());
    m_palette = palette;
    m_flags = flags;
    // Group and index may have changed: the row text with them.
    changed(true);
}

void QSprite::setProperties(const QSpriteProperties& p)
{
    m_palette = p.palette;
    m_group = p.group;
    m_index = p.index;
    m_x = p.x;
    m_y = p.y;
    m_flags = p.flags;
    // Undo and redo come through here: views must see the restored numbers.
    changed(true);
}

uint QSprite::nextGroup() const
{
    return nextGroupIn(m_owner->sprites, int(index()), m_group);
}

uint QSprite::previousGroup() const
{
    return previousGroupIn(m_owner->sprites, int(index()), m_group);
}

void QSprite::duplicate()
{
    const uint pos = index();
    QSprite* copy;
    {
        // Keeps insert() from recording an empty sprite. The guard ends with this block: if it
        // lived on, busy would not be zero at the test below and the copy would go unrecorded.
        QSprites::BusyGuard guard(m_owner);
        copy = m_owner->insert(pos + 1);
    }
    copy->m_palette = m_palette;
    copy->m_group = m_group;
    copy->m_index = m_index;
    copy->m_x = m_x;
    copy->m_y = m_y;
    copy->m_flags = m_flags;
    copy->setData(m_data);
    m_owner->sprChanged(copy);
    if (m_owner->busy == 0)
        m_owner->pushCommand(new SpriteInsert(m_owner, pos + 1, properties(),
            m_owner->palettePosition(m_palette), image(QSpriteImagePalette(0))));
    m_owner->setModified(true);
}

void QSprite::setData(QSpriteImageData* data)
{
    if (data == m_data)
        return;
    // takeData() does not count, so the sprite's own reference is added here.
    if (data)
        ++data->refCount;
    takeData(data);
}

void QSprite::takeData(QSpriteImageData* rec)
{
    QSpriteImageData* old = m_data;
    // Must run while m_data is still the old record, whose holders pointer may have to move on.
    unlinkHolder();
    m_data = rec;
    if (rec) {
        // The sprite becomes the head of the chain: when A and B hold the record, C joins as C, A,
        // B.
        m_nextHolder = rec->holders;
        if (m_nextHolder)
            m_nextHolder->m_prevHolder = this;
        rec->holders = this;
    }
    // The record goes last: its release may delete its cache item.
    if (old)
        old->release();
}

void QSprite::dropData(bool keepItem)
{
    QSpriteImageData* old = m_data;
    if (!old)
        return;
    unlinkHolder();
    m_data = nullptr;
    if (keepItem)
        old->releaseKeepItem();
    else
        old->release();
}

void QSprite::unlinkHolder()
{
    // The first holder has no predecessor, so the record's own pointer moves instead. From A, B,
    // C, taking out B links A and C; taking out A makes B the head. Without a record these
    // pointers are null and nothing happens.
    if (m_prevHolder)
        m_prevHolder->m_nextHolder = m_nextHolder;
    else if (m_data)
        m_data->holders = m_nextHolder;
    if (m_nextHolder)
        m_nextHolder->m_prevHolder = m_prevHolder;
    m_prevHolder = nullptr;
    m_nextHolder = nullptr;
}

QImageInfo QSprite::imageInfo() const
{
    return m_data ? m_data->info : QImageInfo();
}

bool QSprite::imageIsShared() const
{
    // Counts references, not sprites, so a loader's table that holds the record makes this true as
    // well.
    return m_data && m_data->refCount > 1;
}

// -- QSpritePalette ------------------------------------------------------------

namespace {
// One counter for the palettes of all archives. It only grows, so a palette made later has a
// higher serial and the order does not hang on addresses.
quint64 paletteSerial = 0;
}

QSpritePalette::QSpritePalette(QSprites* owner)
    : m_owner(owner)
    , m_serial(++paletteSerial)
{
}

QSpritePalette::~QSpritePalette()
{
    if (m_colors)
        m_colors->release();
}

void QSpritePalette::setColorData(QSpritePaletteData* data)
{
    if (data == m_colors)
        return;
    if (data)
        ++data->refCount;
    if (m_colors)
        m_colors->release();
    m_colors = data;
}

uint QSpritePalette::index() const
{
    return uint(m_owner->paletteList.palettes.indexOf(const_cast<QSpritePalette*>(this)));
}

void QSpritePalette::recordInfo()
{
    if (m_owner->busy != 0)
        return;
    m_owner->pushCommand(new PaletteChangeInfo(index(), m_owner, m_group, m_index, m_count));
}

void QSpritePalette::setSubItem(QSubItem item)
{
    recordInfo();
    m_group = item.group;
    m_index = item.index;
    m_owner->paletteList.palChanged(this);
    m_owner->setModified(true);
}

void QSpritePalette::setItemGroup(int group)
{
    recordInfo();
    m_group = group;
    m_owner->paletteList.palChanged(this);
    m_owner->setModified(true);
}

void QSpritePalette::setItemIndex(int index)
{
    recordInfo();
    m_index = index;
    m_owner->paletteList.palChanged(this);
    m_owner->setModified(true);
}

void QSpritePalette::setColorCount(ushort count)
{
    recordInfo();
    // A colour record has 256 entries, so 300 becomes 256. The row text does not show the count,
    // hence no palChanged().
    m_count = qMin<ushort>(count, 256);
    m_owner->setModified(true);
}

uint QSpritePalette::nextGroup() const
{
    return nextGroupIn(m_owner->paletteList.palettes, int(index()), m_group);
}

uint QSpritePalette::previousGroup() const
{
    return previousGroupIn(m_owner->paletteList.palettes, int(index()), m_group);
}

// -- QPaletteObject ------------------------------------------------------------

QPaletteObject::QPaletteObject(QSprites* owner)
    : m_owner(owner)
{
}

QPaletteObject::~QPaletteObject()
{
    qDeleteAll(palettes);
}

int QPaletteObject::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(palettes.size());
}

QVariant QPaletteObject::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0
        || index.row() >= palettes.size())
        return QVariant();
    const QSpritePalette* p = palettes.at(index.row());
    return QStringLiteral("%1, %2").arg(p->itemGroup()).arg(p->itemIndex());
}

void QPaletteObject::beginChange()
{
    // Palettes and sprites share one undo stack, so the archive's bracket serves both.
    m_owner->beginChange();
}

void QPaletteObject::endChange()
{
    m_owner->endChange();
}

void QPaletteObject::remove(uint pos)
{
    m_owner->removePalette(pos);
}

void QPaletteObject::move(uint from, uint to)
{
    const uint n = uint(palettes.size());
    if (from == to || from >= n || to >= n)
        return;
    // Qt counts the target as the row the item goes before, in the list as it was, while
    // QList::move() takes the final position. Moving 1 to 3 therefore announces 4, and moving 3 to
    // 1 announces 1. Equal positions were turned away above, as Qt refuses such a move.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to > from ? to + 1 : to));
    palettes.move(int(from), int(to));
    endMoveRows();
    if (m_owner->busy == 0)
        m_owner->pushCommand(new PaletteMove(m_owner, from, to));
    m_owner->setModified(true);
}

int QPaletteObject::orgCompare(QSpritePalette* a, QSpritePalette* b)
{
    if (a->itemGroup() != b->itemGroup())
        return a->itemGroup() < b->itemGroup() ? -1 : 1;
    if (a->itemIndex() != b->itemIndex())
        return a->itemIndex() < b->itemIndex() ? -1 : 1;
    return 0;
}

void QPaletteObject::autoOrganize()
{
    // One undo step for all the moves, opened at the first one: an archive
    // already in order records nothing.
    std::optional<QSprites::ChangeBracket> bracket;
    organizeByMoves(palettes, orgCompare, [&](uint from, uint to) {
        if (!bracket)
            bracket.emplace(m_owner, QStringLiteral("autoOrganize"));
        move(from, to);
    });
}

void QPaletteObject::palChanged(QSpritePalette* palette)
{
    const int row = int(palettes.indexOf(palette));
    if (row < 0)
        return;
    const QModelIndex idx = createIndex(row, 0);
    emit dataChanged(idx, idx);
}

// -- QSprites ----------------------------------------------------------------

namespace {

int undoLimit()
{
    if (!configMan)
        return 64;
    const QVariant v = configMan->settings.value(QStringLiteral("undo_limit"));
    // Negative settings become 0, and text that is no number reads as 0 too; QUndoStack takes 0 as
    // no limit.
    return v.isValid() ? qMax(0, v.toInt()) : 64;
}

} // namespace

QSprites::QSprites(QProject* project, QStreamCacheType type, bool compress, int level)
    : QOrganizableObject(nullptr)
    , QProjectFile(project, QProjectFileSff)
    , cache(type, QStringLiteral("mugenspr"), compress, level)
    , paletteList(this)
{
    // The limit can only be set while the stack is empty.
    m_undoStack.setUndoLimit(undoLimit());
    checkErrors();
}

QStreamCache& QSprites::undoCache()
{
    return spriteUndoCache();
}

void QSprites::pushCommand(QUndoCommand* cmd)
{
    // push() takes ownership, calls redo() on the command and may delete others: the undone ones
    // above it and, past the limit, the oldest. The hold lasts through all of that.
    DropHold hold;
    m_undoStack.push(cmd);
}

void QSprites::undo()
{
    // Put back when the step ends, however it ends, so that the user's next own change warns
    // again.
    const QScopedValueRollback<ImageWarning> once(imageWarning, ImageWarning::FirstOfStep);
    QUndoChangeNest::undo();
}

void QSprites::redo()
{
    const QScopedValueRollback<ImageWarning> once(imageWarning, ImageWarning::FirstOfStep);
    QUndoChangeNest::redo();
}

QSprites::~QSprites()
{
    // A dying document notifies nobody.
    changing = true;
    // Sprites go first, since they hold plain pointers to the palettes.
    clear();
    clearPalettes();
    QStreamCache::flush();
}

bool QSprites::isEmpty() const
{
    return sprites.isEmpty() && paletteList.palettes.isEmpty();
}

void QSprites::beginChange()
{
    openChange(true, QString());
}

void QSprites::endChange()
{
    endOpenChange();
}

int QSprites::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(sprites.size());
}

QVariant QSprites::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0
        || index.row() >= sprites.size())
        return QVariant();
    const QSprite* s = sprites.at(index.row());
    return QStringLiteral("%1, %2").arg(s->itemGroup()).arg(s->itemIndex());
}

int QSprites::find(uint from, int group, int index) const
{
    // A start past the end is cut to the list size, so the loop does not run and the result is -1.
    // To go on after a hit, pass its position plus one.
    for (int i = int(qMin<qsizetype>(from, sprites.size())); i < sprites.size(); ++i) {
        const QSprite* s = sprites.at(i);
        if (s->m_group == group && s->m_index == index)
            return i;
    }
    return -1;
}

int QSprites::palettePosition(QSpritePalette* palette) const
{
    return palette ? int(paletteList.palettes.indexOf(palette)) : -1;
}

QSprite* QSprites::add()
{
    QSprite* s = new QSprite(this);
    const int n = int(sprites.size());
    s->m_position = uint(n);
    if (busy == 0)
        pushCommand(new SpriteInsert(this, uint(n)));
    beginInsertRows(QModelIndex(), n, n);
    sprites.append(s);
    endInsertRows();
    setModified(true);
    return s;
}

QSprite* QSprites::insert(uint pos)
{
    // Past the end means append, and add() records the real position: insert(9) on three sprites
    // lands at 3.
    if (pos >= uint(sprites.size()))
        return add();
    QSprite* s = new QSprite(this);
    s->m_position = pos;
    beginInsertRows(QModelIndex(), int(pos), int(pos));
    sprites.insert(int(pos), s);
    endInsertRows();
    if (busy == 0)
        pushCommand(new SpriteInsert(this, pos));
    setModified(true);
    return s;
}

void QSprites::remove(uint pos)
{
    if (pos >= uint(sprites.size()))
        return;
    QSprite* s = sprites.at(int(pos));
    // Made while the sprite still lives, because its numbers and its picture, taken here without a
    // colour table, cannot be read after the delete.
    if (busy == 0)
        pushCommand(new SpriteRemove(this, pos, s->properties(), palettePosition(s->m_palette),
            s->image(QSpriteImagePalette(0))));
    beginRemoveRows(QModelIndex(), int(pos), int(pos));
    sprites.removeAt(int(pos));
    delete s;
    endRemoveRows();
    setModified(true);
}

void QSprites::move(uint from, uint to)
{
    const uint n = uint(sprites.size());
    if (from == to || from >= n || to >= n)
        return;
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to > from ? to + 1 : to));
    // A B C D with move(0, 2) becomes B C A D, and move(2, 0) restores it, so swapped arguments
    // reverse a move.
    sprites.move(int(from), int(to));
    endMoveRows();
    if (busy == 0)
        pushCommand(new SpriteMove(this, from, to));
    setModified(true);
}

void QSprites::clear()
{
    // Views see the rows go before any sprite is deleted. Records release
    // their references without touching the cache item by item: the cache is
    // emptied in one step below, which in file mode is one truncate instead
    // of cutting every payload out of the temporary file.
    if (!sprites.isEmpty())
        beginRemoveRows(QModelIndex(), 0, int(sprites.size()) - 1);
    // A copy of the pointers, so that sprites is already empty while the objects are deleted and
    // an index() call meets no dead sprite.
    const QList<QSprite*> gone = sprites;
    sprites.clear();
    m_fileName = QString();
    for (int i = int(gone.size()) - 1; i >= 0; --i) {
        QSprite* s = gone.at(i);
        // With the record let go here, the destructor finds nothing left to release, and the cache
        // item stays for cache.clear().
        s->dropData(true);
        delete s;
    }
    // Tested on gone, since sprites is empty by now and the call must pair with the begin above.
    if (!gone.isEmpty())
        endRemoveRows();
    cache.clear();
    {
        DropHold hold;
        m_undoStack.clear();
    }
    setModified(false);
}

void QSprites::removeGroup(int group, bool all, int from, int to)
{
    ChangeBracket bracket(this, QStringLiteral("removeGroup"));
    // Backwards, so that a removal shifts just the positions already visited. Both from and to are
    // included; all ignores them.
    for (int i = int(sprites.size()) - 1; i >= 0; --i) {
        const QSprite* s = sprites.at(i);
        if (s->m_group == group && (all || (s->m_index >= from && s->m_index <= to)))
            remove(uint(i));
    }
    setModified(true);
}

void QSprites::renameGroup(int group, int newGroup, bool all, int from, int to)
{
    ChangeBracket bracket(this, QStringLiteral("renameGroup"));
    for (int i = int(sprites.size()) - 1; i >= 0; --i) {
        QSprite* s = sprites.at(i);
        if (s->m_group == group && (all || (s->m_index >= from && s->m_index <= to))) {
            if (busy == 0)
                pushCommand(new SpriteChangeInfo(
                    uint(i), this, s->properties(), palettePosition(s->m_palette)));
            s->m_group = newGroup;
            // Unlike a plain field write, views get the new row text.
            sprChanged(s);
        }
    }
    setModified(true);
}

int QSprites::palOrgCompare(QSprite* a, QSprite* b) const
{
    // For SFFVersion101 the palettes take part in the order; other versions go straight to group
    // and index.
    if (version == SFFVersion101) {
        const bool a9 = a->m_group == 9000;
        const bool b9 = b->m_group == 9000;
        // Group 9000 comes first, by index alone: 9000, 0 stands before 0, 0 whatever the
        // palettes.
        if (a9 && b9)
            return a->m_index < b->m_index ? -1 : (a->m_index > b->m_index ? 1 : 0);
        if (a9)
            return -1;
        if (b9)
            return 1;
        if (!a->m_palette && b->m_palette)
            return 1;
        if (a->m_palette && !b->m_palette)
            return -1;
        if (a->m_palette && b->m_palette) {
            // Palettes of group 1 come next, and their sprites are not split by palette but fall
            // through to group and index. Sprites of other palettes stay together by serial: 5, 0
            // with serial 3 goes before 2, 0 with serial 8.
            const bool a1 = a->m_palette->itemGroup() == 1;
            const bool b1 = b->m_palette->itemGroup() == 1;
            if (a1 && !b1)
                return -1;
            if (!a1 && b1)
                return 1;
            if (!a1 && !b1 && a->m_palette != b->m_palette)
                return a->m_palette->serial() < b->m_palette->serial() ? -1 : 1;
        }
    }
    if (a->m_group != b->m_group)
        return a->m_group < b->m_group ? -1 : 1;
    if (a->m_index != b->m_index)
        return a->m_index < b->m_index ? -1 : 1;
    return 0;
}

void QSprites::autoOrganize()
{
    ChangeBracket bracket(this, QStringLiteral("autoOrganize"));
    // Sorting goes through move(), so that views and the undo stack see each change of position.
    organizeByMoves(
        sprites, [this](QSprite* a, QSprite* b) { return palOrgCompare(a, b); },
        [this](uint from, uint to) { move(from, to); });
}

int QSprites::groupCount() const
{
    // Counted in the 16 bits the file stores, so groups -1 and 65535 are one group.
    QSet<ushort> groups;
    for (const QSprite* s : sprites)
        groups.insert(ushort(s->m_group));
    return int(groups.size());
}

void QSprites::fullAxis(bool all, int group, int from, int to, QPoint& axis, QPoint& extent) const
{
    axis = QPoint(0, 0);
    extent = QPoint(0, 0);
    for (const QSprite* s : sprites) {
        if (!all && (s->m_group != group || s->m_index < from || s->m_index > to))
            continue;
        // The largest axis is the room needed left of and above the common origin, the largest
        // extent the room right of and below it. Widths 10 and 20 with axes 4 and 2 give axis 4
        // and extent 18, a frame 22 wide. Both start at 0, so a negative axis does not shrink
        // them.
        axis.setX(qMax(axis.x(), s->m_x));
        axis.setY(qMax(axis.y(), s->m_y));
        const QImageInfo info = s->imageInfo();
        const int ex = s->m_data ? int(info.width) - s->m_x : 0;
        const int ey = s->m_data ? int(info.height) - s->m_y : 0;
        extent.setX(qMax(extent.x(), ex));
        extent.setY(qMax(extent.y(), ey));
    }
}

void QSprites::sprChanged(QSprite* sprite)
{
    // index() gives uint(-1) for a sprite outside the list, which becomes row -1; a sprite of
    // another archive gets -1 without a lookup.
    const int row = sprite->owner() == this ? int(sprite->index()) : -1;
    if (row < 0)
        return;
    const QModelIndex idx = createIndex(row, 0);
    emit dataChanged(idx, idx);
}

void QSprites::copy()
{
    QSprite* s = at(uint(current));
    if (!s || !qGuiApp)
        return;
    QImage img = s->image(Default);
    img.setText(QStringLiteral("group"), QString::number(s->m_group));
    img.setText(QStringLiteral("index"), QString::number(s->m_index));
    img.setText(QStringLiteral("xaxis"), QString::number(s->m_x));
    img.setText(QStringLiteral("yaxis"), QString::number(s->m_y));
    img.setText(QStringLiteral("flags"), QString::number(s->m_flags));
    QGuiApplication::clipboard()->setImage(img);
}

int QSprites::findPalette(uint from, int group, int index) const
{
    const QList<QSpritePalette*>& list = paletteList.palettes;
    for (int i = int(qMin<qsizetype>(from, list.size())); i < list.size(); ++i) {
        const QSpritePalette* p = list.at(i);
        if (p->itemGroup() == group && p->itemIndex() == index)
            return i;
    }
    return -1;
}

int QSprites::findBaseSprite(QSpriteImageData* data, int last) const
{
    // last is included and cut to the list: holders at 2 and 5 with last 5 give 2. A last of -1
    // finds nothing.
    const int end = qMin(last, int(sprites.size()) - 1);
    for (int i = 0; i <= end; ++i) {
        if (sprites.at(i)->m_data == data)
            return i;
    }
    return -1;
}

int QSprites::findBaseSprite(QSpriteImageData* data, QSpritePalette* palette, int last) const
{
    const int end = qMin(last, int(sprites.size()) - 1);
    for (int i = 0; i <= end; ++i) {
        if (sprites.at(i)->m_data == data && sprites.at(i)->m_palette == palette)
            return i;
    }
    return -1;
}

int QSprites::findBasePalette(QSpritePaletteData* data, int last) const
{
    const QList<QSpritePalette*>& list = paletteList.palettes;
    const int end = qMin(last, int(list.size()) - 1);
    for (int i = 0; i <= end; ++i) {
        // Compares records, not colours, so equal colours kept in two records do not match.
        if (list.at(i)->m_colors == data)
            return i;
    }
    return -1;
}

bool QSprites::containsIndexed() const
{
    for (const QSprite* s : sprites) {
        if (s->m_data && s->m_data->info.format == QImage::Format_Indexed8)
            return true;
    }
    return false;
}

bool QSprites::reportProgress(uint pos, uint max)
{
    // Receivers may clear this through the reference during the emit; with none connected the work
    // goes on.
    bool allow = true;
    emit progress(pos, max, allow);
    return allow;
}

QList<uint> QSprites::imageSharers(const QSprite* sprite) const
{
    QList<uint> out;
    if (!sprite || !sprite->m_data)
        return out;
    // The chain runs from the newest holder to the oldest, hence the sort below.
    for (const QSprite* s = sprite->m_data->holders; s; s = s->m_nextHolder) {
        ++m_sharersRead;
        // A holder outside the list (a sprite being read) is no sharer.
        const uint pos = s != sprite && s->m_owner == this ? s->index() : uint(-1);
        // uint(-1) fails this test, so the sprite itself, holders of another archive and ones
        // outside the list drop out together.
        if (pos < uint(sprites.size()))
            out.append(pos);
    }
    std::sort(out.begin(), out.end());
    return out;
}
