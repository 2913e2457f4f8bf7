#pragma once

#include "foundation/cache.h"
#include "foundation/pal.h"
#include "foundation/proj_file.h"
#include "mugen/changenest.h"
#include "mugen/image.h"
#include "mugen/remap.h"
#include "mugen/sff.h"

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QUndoStack>
#include <QVector>

#include <algorithm>

class QProject;
class QSprite;
class QSpritePalette;
class QSprites;

// The archive stores a sprite's group and index in 16 bits unsigned and its
// axis in 16 bits signed. A larger number would wrap round when saved.
constexpr int sffNumberMax = 65535;
inline int sffAxis(int value)
{
    return std::clamp(value, -32768, 32767);
}

// The common base of every list-like document (sprites, palettes, animations,
// sounds, commands), through which the organizer reorders and removes items of
// whatever document the current editor shows. Callers bracket a series of
// remove/move calls with beginChange/endChange.
class QOrganizableObject : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit QOrganizableObject(QObject* parent = nullptr)
        : QAbstractListModel(parent)
    {
    }
    ~QOrganizableObject() override = default;

    // Opens a bracket of changes that form one undoable step; notification is
    // held back until the bracket closes.
    virtual void beginChange() = 0;
    // Closes the bracket and notifies once.
    virtual void endChange() = 0;
    virtual void remove(uint pos) = 0;
    virtual void move(uint from, uint to) = 0;
    // Sorts the items into the document's canonical order by calling move().
    virtual void autoOrganize() = 0;
};

enum QSpriteFlag {
    DecompressOnLoad = 1,
};

// How setImage and setColors treat data that is shared or equals other data.
enum QSpriteShareMode {
    Share = 0,
    NoShare = 1,
    AskToShare = 2,
};
// setImage also accepts this value: overwrite the sprite's data record in
// place, so that every sprite sharing it shows the new image.
constexpr QSpriteShareMode OverwriteShared = QSpriteShareMode(3);

// Palette handling of setImage.
enum QSpritePaletteMode {
    Ignore = 0,
    OwnPalette = 1,
    AdaptImage = 2,
    SwapPalette = 3,
};

// Colour table of QSprite::image: 0 none, the sprite's own palette, or the
// palette the remap table names for it.
enum QSpriteImagePalette {
    Default = 1,
    Remapped = 2,
};

// addPalette/insertPalette: 0 always makes a new palette; 1 returns an
// existing palette with identical colours; 2 the same unless that palette is
// in group 1 (the character palettes).
typedef int QSpritePaletteShareMode;

inline bool operator==(const QImageInfo& a, const QImageInfo& b)
{
    return a.width == b.width && a.height == b.height && a.format == b.format;
}
inline bool operator!=(const QImageInfo& a, const QImageInfo& b)
{
    return !(a == b);
}

// Pixel data of one or more sprites, reference counted. The bytes live in the
// archive's stream cache as the image's scan lines (rows padded to 4 bytes).
// The record starts with its QImageInfo: decode filters receive a pointer to
// the record as their parameter and read the geometry from there.
class QSpriteImageData
{
public:
    QImageInfo info;
    int refCount = 1;
    // Drawing caches of the renderers; released with the record.
    QPixmap pixmap;
    QPixmap thumbnail;
    QStreamCache* cache = nullptr;
    QStreamCacheItem* item = nullptr;
    // The first of the sprites holding the record, linked through
    // QSprite::m_nextHolder; other references (a loader's tables) are not
    // listed.
    QSprite* holders = nullptr;

    explicit QSpriteImageData(QStreamCache* c)
        : cache(c)
    {
    }
    Q_DISABLE_COPY(QSpriteImageData)

    // The decoded bytes; empty without an item.
    QByteArray bytes() const;
    // Drops one reference; the last one deletes the cache item and the record.
    void release();
    // As release(), but leaves the cache item to the caller (used when the
    // whole cache is emptied in one step).
    void releaseKeepItem();

private:
    ~QSpriteImageData() = default;
};

// Colours of one or more palettes, reference counted.
class QSpritePaletteData
{
public:
    QRGBA colors[256];
    int refCount = 1;

    QSpritePaletteData() = default;
    explicit QSpritePaletteData(const QRGBA* src);
    Q_DISABLE_COPY(QSpritePaletteData)

    void release();

private:
    ~QSpritePaletteData() = default;
};

// The fields of a sprite after its data pointer, as one record.
struct QSpriteProperties {
    QSpritePalette* palette = nullptr;
    int group = 0;
    int index = 0;
    int x = 0;
    int y = 0;
    ushort flags = 0;
};

// One sprite of an archive. The setters record an undo command and mark the
// archive modified; setProperties(QSpriteProperties) records nothing (undo
// commands use it).
class QSprite : public QObject
{
    Q_OBJECT

public:
    explicit QSprite(QSprites* owner);
    ~QSprite() override;

    QSprites* owner() const { return m_owner; }
    QSpriteImageData* imageData() const { return m_data; }
    int itemGroup() const { return m_group; }
    int itemIndex() const { return m_index; }
    QSubItem subItem() const { return QSubItem(m_group, m_index); }
    int offsetX() const { return m_x; }
    int offsetY() const { return m_y; }
    QPoint offset() const { return QPoint(m_x, m_y); }
    QSpritePalette* palette() const { return m_palette; }
    ushort flags() const { return m_flags; }
    bool flag(QSpriteFlag f) const { return (m_flags & f) != 0; }
    QSpriteProperties properties() const;

    void setItem(QSubItem item);
    void setItemGroup(int group);
    void setItemIndex(int index);
    void setOffset(QPoint axis);
    void setOffsetX(int x);
    void setOffsetY(int y);
    void setPalette(QSpritePalette* palette);
    void setFlags(ushort flags);
    void setFlag(QSpriteFlag f, bool on);
    void setProperties(QSubItem item, QPoint axis, QSpritePalette* palette, ushort flags);
    void setProperties(const QSpriteProperties& p);

    // Position in the owner's list; -1 (as uint) when not in it. Tries the
    // position found last first, so an edit of one sprite after another
    // (each records its position for undo) costs no search of the list.
    uint index() const;
    uint nextGroup() const;
    uint previousGroup() const;
    // Inserts after this sprite a copy that shares its image data.
    void duplicate();

    QImage image(QSpriteImagePalette mode = Default) const;
    void setImage(QImage image, QSpriteShareMode share = Share, bool invert = false,
        QSpritePaletteMode paletteMode = Ignore, QSubItem palette = QSubItem());
    QImageInfo imageInfo() const;
    bool imageIsShared() const;
    bool saveAligned(const QString& fileName, QPoint axis, QPoint extent);

    // Editing: the sprite's red channel stays, green and blue follow as new
    // sprites; crop cuts the empty border and keeps the picture in place.
    void splitRGB();
    void crop();

private:
    friend class QSprites;
    friend class SpriteChangeImage;
    friend class QSffLoader; // SFF reading and writing
    friend class QSffSaver;

    void recordInfo();
    void changed(bool rowChanged);
    void setData(QSpriteImageData* data);
    // Holds rec, whose reference the caller counted for this sprite, and
    // lets go of the record held before.
    void takeData(QSpriteImageData* rec);
    // Lets go of the record; keepItem leaves its cache item to the caller,
    // who empties the whole cache in one step.
    void dropData(bool keepItem = false);
    // Takes the sprite out of the list of m_data's holders.
    void unlinkHolder();
    // Writes the working image into a record (a new one when rec is null)
    // and returns it.
    QSpriteImageData* writeData(QSpriteImageData* rec, const QImage& work, const QByteArray& bytes);

    QSprites* m_owner;
    QSpriteImageData* m_data = nullptr;
    QSpritePalette* m_palette = nullptr;
    int m_group = 0;
    int m_index = 0;
    int m_x = 0;
    int m_y = 0;
    ushort m_flags = 0;
    // Where index() found the sprite last; only a guess once the list changed.
    mutable uint m_position = 0;
    // The other holders of m_data, so that the sprites sharing an image are
    // found without reading the whole archive at every change of an image.
    QSprite* m_prevHolder = nullptr;
    QSprite* m_nextHolder = nullptr;
};

// One palette of an archive.
class QSpritePalette : public QObject
{
    Q_OBJECT

public:
    explicit QSpritePalette(QSprites* owner);
    ~QSpritePalette() override;

    QSprites* owner() const { return m_owner; }
    QSpritePaletteData* colorData() const { return m_colors; }
    int itemGroup() const { return m_group; }
    int itemIndex() const { return m_index; }
    QSubItem subItem() const { return QSubItem(m_group, m_index); }
    ushort colorCount() const { return m_count; }
    // The 256 colours (shared with every palette that uses the same record);
    // null without colours. Writing through it records nothing.
    QRGBA* colors() const { return m_colors ? m_colors->colors : nullptr; }
    QVector<QRgb> colorTable() const;

    void setSubItem(QSubItem item);
    void setItemGroup(int group);
    void setItemIndex(int index);
    void setColorCount(ushort count);

    void setColors(QRGBA* colors, QSpriteShareMode share);
    void setColorTable(QVector<QRgb> table, QSpriteShareMode share);
    bool fromFile(const QString& fileName);
    bool toFile(const QString& fileName);

    uint index() const;
    uint nextGroup() const;
    uint previousGroup() const;

    // Creation order of palette objects: the fixed order in which sprite
    // ordering groups sprites that use different palettes.
    quint64 serial() const { return m_serial; }

private:
    friend class QSprites;
    friend class QSprite;
    friend class PaletteChangeColors;
    friend class QSffLoader; // SFF reading and writing
    friend class QSffSaver;

    void recordInfo();
    void setColorData(QSpritePaletteData* data);

    QSprites* m_owner;
    QSpritePaletteData* m_colors = nullptr;
    int m_group = 0;
    int m_index = 0;
    ushort m_count = 256;
    quint64 m_serial;
};

// The palettes of an archive as a list model.
class QPaletteObject : public QOrganizableObject
{
    Q_OBJECT

public:
    explicit QPaletteObject(QSprites* owner);
    ~QPaletteObject() override;

    QSprites* owner() const { return m_owner; }
    int count() const { return int(palettes.size()); }
    QSpritePalette* at(uint pos) const
    {
        return pos < uint(palettes.size()) ? palettes.at(int(pos)) : nullptr;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void beginChange() override;
    void endChange() override;
    void remove(uint pos) override;
    void move(uint from, uint to) override;
    void autoOrganize() override;
    static int orgCompare(QSpritePalette* a, QSpritePalette* b);
    void palChanged(QSpritePalette* palette);

private:
    friend class QSprites;
    friend class QSpritePalette;
    friend class QSffLoader; // SFF reading and writing
    friend class QSffSaver;

    QSprites* m_owner;
    QList<QSpritePalette*> palettes;
};

// The document of a project's sprite archive (SFF): sprites and palettes,
// their shared pixel and colour data, the remap table and the undo history.
class QSprites : public QOrganizableObject, public QProjectFile, public QUndoChangeNest<QSprites>
{
    Q_OBJECT

public:
    QSprites(QProject* project, QStreamCacheType type, bool compress, int level);
    ~QSprites() override;

    // Registers the decode filters of sprite payloads; once at start-up,
    // before any archive is read.
    static void init();

    using QOrganizableObject::index;

    // Organizable list.
    void beginChange() override;
    void endChange() override;
    void remove(uint pos) override;
    void move(uint from, uint to) override;
    void autoOrganize() override;

    // Project file.
    bool isModified() const override { return modified; }
    bool isEmpty() const override;
    bool canDiscard() const override;
    bool canSave(uint version) const override;
    void checkErrors() override;

    uint getVersion() const { return version; }
    void setVersion(uint v) { version = v; }
    int index() const { return current; }
    void setIndex(uint pos) { current = int(pos); }
    // The palette the views draw with, chosen by the palettes panel; not
    // clamped here, so a negative or too large value names no palette.
    int paletteIndex() const { return currentPalette; }
    void setPaletteIndex(int pos) { currentPalette = pos; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    QUndoStack* undoStack() { return &m_undoStack; }
    QRemapModel* remapModel() { return &remap; }
    const QRemapModel* remapModel() const { return &remap; }
    QPaletteObject* palettes() { return &paletteList; }
    QStreamCache* streamCache() { return &cache; }
    // Where the undo steps of every archive keep their images.
    static QStreamCache& undoCache();

    // Takes one step back or forward. A step that puts back many pictures
    // the archive's version cannot store warns of them once, not once each.
    void undo();
    void redo();

    // Raises the undo-busy counter for its lifetime.
    // Sprite list.
    int count() const { return int(sprites.size()); }
    QSprite* at(uint pos) const
    {
        return pos < uint(sprites.size()) ? sprites.at(int(pos)) : nullptr;
    }
    // Positions of the other sprites that hold the image data of sprite;
    // none when it has no image.
    QList<uint> imageSharers(const QSprite* sprite) const;
    // Sprites imageSharers() has read so far: the sharers it was asked for,
    // not the archive, so that a batch of image changes stays linear.
    quint64 sharersRead() const { return m_sharersRead; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    int find(uint from, int group, int index) const;
    QSprite* add();
    QSprite* insert(uint pos);
    void clear();
    void removeGroup(int group, bool all, int from, int to);
    void renameGroup(int group, int newGroup, bool all, int from, int to);
    void copy();
    int groupCount() const;
    void fullAxis(bool all, int group, int from, int to, QPoint& axis, QPoint& extent) const;
    void sprChanged(QSprite* sprite);
    int palOrgCompare(QSprite* a, QSprite* b) const;

    // Palette list.
    int paletteCount() const { return paletteList.count(); }
    QSpritePalette* paletteAt(uint pos) const { return paletteList.at(pos); }
    int findPalette(uint from, int group, int index) const;
    QSpritePalette* findPalette(const QRGBA* colors, uint count) const;
    QSpritePalette* addPalette(QRGBA* colors, QSpritePaletteShareMode mode, int group, int index);
    QSpritePalette* addPalette(
        QVector<QRgb> table, QSpritePaletteShareMode mode, int group, int index);
    QSpritePalette* insertPalette(
        uint pos, QRGBA* colors, QSpritePaletteShareMode mode, int group, int index);
    QSpritePalette* insertPalette(
        uint pos, QVector<QRgb> table, QSpritePaletteShareMode mode, int group, int index);
    void removePalette(uint pos);
    void removeDuplicatePalettes();
    void clearUnusedPalettes();
    // Deletes every palette without recording a step.
    void clearPalettes();
    // Changes each time clearPalettes() empties the list: the palette steps
    // recorded before then name palettes that are gone.
    uint paletteListGeneration() const { return paletteGeneration; }

    // Shared-data lookups of the SFF writer.
    int findBaseSprite(QSpriteImageData* data, int last) const;
    int findBaseSprite(QSpriteImageData* data, QSpritePalette* palette, int last) const;
    int findBasePalette(QSpritePaletteData* data, int last) const;
    bool containsIndexed() const;
    bool fixImage(QImage& image, uchar maxIndex, QVector<QRgb> table);

    // SFF files, sprite-definition lists and sprite export (spr_load.cpp,
    // spr_save.cpp, spr_import.cpp, spr_export.cpp).
    bool fromFile(const QString& path, bool withoutName = false);
    // `asCopy`: the archive keeps its name, version, modified state and
    // cached payloads.
    bool toFile(const QString& path, uint version = 0, bool asCopy = false);
    bool fixVersion(bool character);
    void import(const QString& path, int position = -1);
    // Both return the files that could not be written, the list first.
    QStringList exportGroup(int group, const QString& path);
    QStringList exportAll(const QString& path);
    void doDataSharing(QList<uint>& items) { emit dataSharing(items); }

    // Editing: a sprite from the clipboard's image, and cropping of every
    // sprite or of one group's sprites, each as one undo step.
    bool paste();
    void crop(bool all, int group, bool allIndexes, int from, int to);

    // Emits progress and returns whether its receivers let the work go on;
    // for a long job an editor runs over the archive.
    bool reportProgress(uint pos, uint max);

signals:
    void changed();
    void progress(uint pos, uint max, bool& allow);
    void orderMustBeChanged(QList<uint> sprites);
    void dataSharing(QList<uint>& items);
    void charPalette(QRGBPal* palette);

private:
    friend class QSprite;
    friend class QSpritePalette;
    friend class QPaletteObject;
    friend class QSffLoader; // SFF reading and writing
    friend class QSffSaver;
    friend class QSpritesLoadGuard;

    QStringList exportSprites(
        const QList<QSprite*>& chosen, const QList<QSpritePalette*>& palettes, const QString& path);

    void pushCommand(QUndoCommand* cmd);
    QSpritePalette* makePalette(
        int pos, QRGBA* colors, QSpritePaletteShareMode mode, int group, int index);
    void takePalette(int pos);
    int palettePosition(QSpritePalette* palette) const;

    QRemapModel remap;
    QStreamCache cache;
    QString m_fileName;
    uint version = SFFVersion201;
    QUndoStack m_undoStack;
    int current = 0;
    int currentPalette = 0;
    uint paletteGeneration = 0;
    mutable quint64 m_sharersRead = 0;
    // How QSprite::setImage warns of a picture the version cannot store:
    // each time for the user's own changes; at the first picture of an undo
    // or redo step, which may put back thousands, and then no more.
    enum class ImageWarning { Each, FirstOfStep, ShownInStep };
    ImageWarning imageWarning = ImageWarning::Each;
    QList<QSprite*> sprites;
    QPaletteObject paletteList;
};
