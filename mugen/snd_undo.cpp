/*
 * Undo and redo for a list of sounds. The stack's redo() goes through the base class to doRedo(),
 * while undo() is called directly. Sample bytes sit in an UndoSound, which holds an item of the
 * shared cache and gives it back when its command dies. Replays hold a BusyGuard on the owner, and
 * since a position is all that names a sound, commands must run in stack order.
 */
#include "mugen/snd_undo.h"

QStreamCache& soundUndoCache()
{
    // The cache hands its items back to the item pool when it dies at exit:
    // the pool is made first, so that it is never younger than the cache.
    cacheAlloc();
    static QStreamCache cache(QStreamCacheFile, QStringLiteral("sndUndo"), true, -1);
    // A static filled by a lambda, so that the setting is made once, on the first call, after the
    // cache exists.
    static const bool lazy = [] {
        cache.setLazyCompaction(true);
        return true;
    }();
    Q_UNUSED(lazy);
    return cache;
}

void SoundUndoCommand::redo()
{
    if (first) {
        first = false;
        return;
    }
    doRedo();
}

// -- kept bytes ----------------------------------------------------------------

UndoSound::~UndoSound()
{
    if (item)
        soundUndoCache().deleteItem(item);
}

// Empty bytes give the item back, an item already held is overwritten, and otherwise a new one is
// added; size follows the data in each case.
void UndoSound::store(const QByteArray& data)
{
    QStreamCache& cache = soundUndoCache();
    size = int(data.size());
    if (data.isEmpty()) {
        if (item)
            cache.deleteItem(item);
        item = nullptr;
    } else if (item) {
        cache.setItemData(item, data, QStreamCacheFilterNone, nullptr);
    } else {
        item = cache.addItem(data, QStreamCacheFilterNone, nullptr);
    }
}

QByteArray UndoSound::bytes() const
{
    return item ? soundUndoCache().itemData(item) : QByteArray();
}

// -- commands ------------------------------------------------------------------

namespace {

// Puts a sound at a position with its numbers and bytes, recording nothing.
void restoreSound(QSounds* owner, uint index, QSoundInfo info, const QByteArray& bytes)
{
    owner->insert(index);
    owner->setInfo(index, info);
    // An empty sound kept no bytes, so there is nothing to hand over.
    if (!bytes.isEmpty())
        owner->setSampleData(index, bytes);
}

} // namespace

SoundInsert::SoundInsert(QSounds* owner, uint index, const QByteArray& bytes, QSoundInfo info)
    : SoundUndoCommand(owner)
    , index(index)
    , kept(bytes)
    , info(info)
{
}

void SoundInsert::undo()
{
    QSounds::BusyGuard guard(owner);
    owner->remove(index);
}

void SoundInsert::doRedo()
{
    QSounds::BusyGuard guard(owner);
    restoreSound(owner, index, info, kept.bytes());
}

SoundRemove::SoundRemove(QSounds* owner, uint index, const QByteArray& bytes, QSoundInfo info)
    : SoundUndoCommand(owner)
    , kept(bytes)
    , index(index)
    , info(info)
{
}

void SoundRemove::undo()
{
    QSounds::BusyGuard guard(owner);
    restoreSound(owner, index, info, kept.bytes());
}

void SoundRemove::doRedo()
{
    QSounds::BusyGuard guard(owner);
    owner->remove(index);
}

SoundMove::SoundMove(QSounds* owner, uint from, uint to)
    : SoundUndoCommand(owner)
    , from(from)
    , to(to)
{
}

void SoundMove::undo()
{
    QSounds::BusyGuard guard(owner);
    owner->move(to, from);
}

void SoundMove::doRedo()
{
    QSounds::BusyGuard guard(owner);
    owner->move(from, to);
}

SoundChangeInfo::SoundChangeInfo(QSounds* owner, uint index, QSoundInfo info)
    : SoundUndoCommand(owner)
    , index(index)
    , info(info)
{
}

void SoundChangeInfo::undo()
{
    QSounds::BusyGuard guard(owner);
    // Read first, because setInfo() overwrites these numbers and the opposite step needs them.
    // After a change from A to B, info holds A; undo sets A and keeps B, redo sets B and keeps A.
    const QSoundInfo present = owner->info(index);
    owner->setInfo(index, info);
    info = present;
}

SoundChangeSample::SoundChangeSample(QSounds* owner, uint index, const QByteArray& bytes)
    : SoundUndoCommand(owner)
    , kept(bytes)
    , index(index)
{
}

void SoundChangeSample::undo()
{
    QSounds::BusyGuard guard(owner);
    // The same swap for bytes: kept.bytes() must be read before kept.store() overwrites its cache
    // item.
    const QByteArray present = owner->sampleData(index);
    owner->setSampleData(index, kept.bytes());
    kept.store(present);
}
