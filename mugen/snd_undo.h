#pragma once

#include "mugen/snd.h"

#include <QUndoCommand>

// The process-wide store of sound bytes kept by undo commands, shared by the
// archives of every open project: a compressed temporary file, so that a long
// undo history does not hold WAV data in memory. Made on first use and
// destroyed at exit after nothing uses it.
QStreamCache& soundUndoCache();

// Base of the sound archive's undo commands. The archive applies an edit
// first and pushes its command afterwards, so the first redo() -- the one the
// stack makes on push -- does nothing. While a command replays an edit the
// archive records nothing. Commands name sounds by position.
class SoundUndoCommand : public QUndoCommand
{
public:
    explicit SoundUndoCommand(QSounds* owner)
        : owner(owner)
    {
    }
    void redo() override;
    virtual void doRedo() = 0;

protected:
    bool first = true;
    QSounds* owner;
};

// Sound bytes of a command in the undo store; none for an empty sound.
class UndoSound
{
public:
    UndoSound() = default;
    explicit UndoSound(const QByteArray& bytes) { store(bytes); }
    ~UndoSound();
    Q_DISABLE_COPY(UndoSound)

    void store(const QByteArray& bytes);
    QByteArray bytes() const;
    int byteCount() const { return size; }

private:
    QStreamCacheItem* item = nullptr;
    int size = 0;
};

// A sound inserted at a position, with the numbers and bytes it got.
class SoundInsert : public SoundUndoCommand
{
public:
    SoundInsert(QSounds* owner, uint index, const QByteArray& bytes, QSoundInfo info);
    void undo() override;
    void doRedo() override;

private:
    uint index;
    UndoSound kept;
    QSoundInfo info;
};

// A sound removed from a position, kept whole so undo puts it back.
class SoundRemove : public SoundUndoCommand
{
public:
    SoundRemove(QSounds* owner, uint index, const QByteArray& bytes, QSoundInfo info);
    void undo() override;
    void doRedo() override;

private:
    UndoSound kept;
    uint index;
    QSoundInfo info;
};

class SoundMove : public SoundUndoCommand
{
public:
    SoundMove(QSounds* owner, uint from, uint to);
    void undo() override;
    void doRedo() override;

private:
    uint from;
    uint to;
};

// The numbers a sound had before a change; undo and redo swap them with the
// sound's present ones.
class SoundChangeInfo : public SoundUndoCommand
{
public:
    SoundChangeInfo(QSounds* owner, uint index, QSoundInfo info);
    void undo() override;
    void doRedo() override { undo(); }

private:
    uint index;
    QSoundInfo info;
};

// The bytes a sound had before a change; undo and redo swap them with the
// sound's present ones.
class SoundChangeSample : public SoundUndoCommand
{
public:
    SoundChangeSample(QSounds* owner, uint index, const QByteArray& bytes);
    void undo() override;
    void doRedo() override { undo(); }

private:
    UndoSound kept;
    uint index;
};
