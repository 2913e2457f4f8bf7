#pragma once

#include "mugen/spr.h"

#include <QUndoCommand>

// The process-wide store of image bytes kept by undo commands: a compressed
// temporary file, so that a long history of image edits does not hold images
// in memory. Made on first use and destroyed at exit after nothing uses it.
QStreamCache& spriteUndoCache();

// Base of the sprite archive's undo commands. A command is pushed in the course
// of its operation, when the change is already made (or just about to be), so
// the first redo() -- the one the stack makes on push -- does nothing. Commands
// name sprites and palettes by position; a position that no longer names one
// makes the command do nothing. While a command applies itself the owner's
// undo-busy counter is raised, so the operations it calls record nothing.
class SpriteUndoCommand : public QUndoCommand
{
public:
    SpriteUndoCommand() = default;
    ~SpriteUndoCommand() override = default;
    void redo() override;
    virtual void doRedo() = 0;

protected:
    bool first = true;
};

// Image bytes of a command in the undo cache, with the image's geometry.
class UndoImage
{
public:
    UndoImage() = default;
    explicit UndoImage(const QImage& image) { store(image); }
    ~UndoImage();
    Q_DISABLE_COPY(UndoImage)

    // Replaces the kept bytes by those of image (nothing kept for a null one).
    void store(const QImage& image);
    // The image rebuilt from the kept bytes; null when nothing was kept or the
    // cache cannot return all of them.
    QImage restore() const;
    bool isNull() const { return item == nullptr; }

    QStreamCacheItem* item = nullptr;
    QImageInfo info;
};

// The palette list a palette step was recorded on. Clearing the list records
// no step, so after a clear the positions an earlier step names belong to
// palettes added since, or to none: such a step would bring a palette back
// into the cleared list or change one it never saw. It does nothing instead.
class PaletteListStamp
{
public:
    explicit PaletteListStamp(const QSprites* owner)
        : generation(owner->paletteListGeneration())
    {
    }
    bool outdated(const QSprites* owner) const
    {
        return owner->paletteListGeneration() != generation;
    }

private:
    uint generation;
};

class SpriteInsert : public SpriteUndoCommand
{
public:
    SpriteInsert(QSprites* owner, uint position, const QSpriteProperties& properties = {},
        int palette = -1, const QImage& image = QImage());
    void doRedo() override;
    void undo() override;

protected:
    void insertAndRestore();
    void removeIt();

    QSprites* owner;
    uint position;
    UndoImage image;
    QSpriteProperties properties;
    int palette;
};

class SpriteRemove : public SpriteInsert
{
public:
    SpriteRemove(QSprites* owner, uint position, const QSpriteProperties& properties, int palette,
        const QImage& image);
    void doRedo() override;
    void undo() override;
};

class SpriteMove : public SpriteUndoCommand
{
public:
    SpriteMove(QSprites* owner, uint from, uint to);
    void doRedo() override;
    void undo() override;

private:
    QSprites* owner;
    uint from;
    uint to;
};

class PaletteMove : public SpriteUndoCommand
{
public:
    PaletteMove(QSprites* owner, uint from, uint to);
    void doRedo() override;
    void undo() override;

private:
    QSprites* owner;
    uint from;
    uint to;
    PaletteListStamp stamp;
};

class SpriteChangeInfo : public SpriteUndoCommand
{
public:
    SpriteChangeInfo(
        uint position, QSprites* owner, const QSpriteProperties& properties, int palette);
    void doRedo() override;
    void undo() override { doRedo(); }

private:
    uint position;
    QSprites* owner;
    QSpriteProperties properties;
    int palette;
};

// Keeps, besides the image, the position of the sprite's palette and the
// positions of the sprites that shared its image data before the change:
// setImage may give the sprite another palette and split it from (or join it
// to) other sprites' data, and the exchange restores exactly that, without
// writing into data that other sprites hold.
class SpriteChangeImage : public SpriteUndoCommand
{
public:
    SpriteChangeImage(uint position, QSprites* owner, const QImage& image, int palette);
    void doRedo() override;
    void undo() override { doRedo(); }

private:
    uint position;
    QSprites* owner;
    UndoImage image;
    int palette;
    QList<uint> sharers;
};

class PaletteInsert : public SpriteUndoCommand
{
public:
    PaletteInsert(QSprites* owner, uint position, const QRGBA* colors, int group, int index,
        ushort colorCount);
    void doRedo() override;
    void undo() override;

protected:
    void insertIt();
    void removeIt();

    QSprites* owner;
    uint position;
    QRGBA colors[256];
    int group;
    int index;
    ushort colorCount;
    PaletteListStamp stamp;
};

class PaletteRemove : public PaletteInsert
{
public:
    PaletteRemove(QSprites* owner, uint position, const QRGBA* colors, int group, int index,
        ushort colorCount);
    void doRedo() override;
    void undo() override;
};

class PaletteChangeInfo : public SpriteUndoCommand
{
public:
    PaletteChangeInfo(uint position, QSprites* owner, int group, int index, ushort colorCount);
    void doRedo() override;
    void undo() override { doRedo(); }

private:
    uint position;
    QSprites* owner;
    int group;
    int index;
    ushort colorCount;
    PaletteListStamp stamp;
};

// An empty table stands for a palette without colours. The command also keeps
// the positions of the palettes that shared the colours before the change, so
// that the exchange gives exactly those palettes the old colours back and
// never writes into colours that other palettes hold.
class PaletteChangeColors : public SpriteUndoCommand
{
public:
    PaletteChangeColors(uint position, QSprites* owner, const QVector<QRgb>& table);
    void doRedo() override;
    void undo() override { doRedo(); }

private:
    uint position;
    QSprites* owner;
    QVector<QRgb> table;
    QList<uint> sharers;
    PaletteListStamp stamp;
};
