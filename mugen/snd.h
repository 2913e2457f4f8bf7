#pragma once

#include "foundation/cache.h"
#include "foundation/proj_file.h"
#include "mugen/changenest.h"
#include "mugen/spr.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryFile>
#include <QTimer>
#include <QUndoStack>

#include <memory>

class QSoundEffect;
class QUndoCommand;

// A sound's name in the engine: its group and its number within the group.
struct QSoundInfo {
    int group = 0;
    int number = 0;
};

// The basic facts of a sound's WAV bytes. All zero for an empty sound and for
// bytes whose format is not PCM.
struct QWAVInfo {
    uchar channels = 0;
    quint32 sampleRate = 0; // Hz
    uchar bitsPerSample = 0;
    float duration = 0.0f; // seconds
};

// One sound of an archive: its numbers and its bytes (a complete WAV file)
// in the archive's store.
struct QSample {
    QStreamCacheItem* item = nullptr; // null for an empty sound
    int group = 0;
    int number = 0;
    QWAVInfo wav;
};

// The record after the signature and version of an SND file.
struct QSNDv1Header {
    quint32 count = 0; // number of sounds
    quint32 firstOffset = 512; // offset of the first subfile
    char comment[488] = {}; // free text, NUL-terminated, zero-padded
};

// The head of each subfile; the sound's bytes follow it.
struct QSNDv1SubHeader {
    quint32 next = 0; // offset of the next subfile (the file's end after the last)
    quint32 length = 0; // byte count of the sound
    qint32 group = 0;
    qint32 number = 0;
};

enum : int {
    SNDHeaderSize = 512, // signature, version, header record and comment area
    SNDSubHeaderSize = 16,
};

// Facts of WAV bytes; a short or odd file gives zeros where its fields are
// missing, never a read past its end.
void getWAVInfoFromData(const QByteArray& bytes, QWAVInfo& info);

// The document of a project's sound archive (SND): an ordered list of sounds,
// each a group, a number and a WAV file's bytes, with its own undo history,
// checks and a preview player.
class QSounds : public QOrganizableObject, public QProjectFile, public QUndoChangeNest<QSounds>
{
    Q_OBJECT

public:
    QSounds(QProject* project, QStreamCacheType type, bool compress, int level);
    ~QSounds() override;

    // Organizable list.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void beginChange() override;
    void endChange() override;
    void remove(uint pos) override;
    void move(uint from, uint to) override;
    void autoOrganize() override;

    // Project file.
    bool isModified() const override { return modified; }
    void checkErrors() override;
    bool isEmpty() const override { return samples.isEmpty(); }
    bool canDiscard() const override;
    bool canSave(uint version) const override;
    // Where the undo steps of every archive keep their sounds.
    static QStreamCache& undoCache();

    // Holds undo recording off for its lifetime: file reading, undo commands
    // replaying an edit, and the internal steps of duplicate and import.
    uint count() const { return uint(samples.size()); }
    QSoundInfo info(uint pos) const;
    void setInfo(uint pos, QSoundInfo info);
    QWAVInfo wavInfo(uint pos) const;
    QByteArray sampleData(uint pos) const;
    // Empty bytes make the sound empty, as an empty subfile reads.
    void setSampleData(uint pos, const QByteArray& bytes);
    // Loads a WAV file into the sound; false for a missing or unreadable file.
    bool change(uint pos, const QString& path);
    bool saveSample(uint pos, const QString& path);
    int find(uint start, int group, int number) const;
    uint previousGroup(uint pos) const;
    uint nextGroup(uint pos) const;

    void add();
    void insert(uint pos);
    void duplicate(uint pos);
    void clear();
    void removeGroup(int group, bool all, int from, int to);
    void renameGroup(int group, int newGroup, bool all, int from, int to);
    static int orgCompare(const QSample* a, const QSample* b);

    QUndoStack* undoStack() { return &m_undoStack; }

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    QStreamCache* streamCache() { return &cache; }

    // SND files. A damaged file is refused with a message in messages().
    bool fromFile(const QString& path, bool keepName = false);
    // Nothing replaces the previous file unless the whole archive was
    // written; false on any write error. With `keepName` the file is a copy:
    // the archive keeps its name and its modified state.
    bool toFile(const QString& path, bool keepName = false);
    bool save();

    // Sound lists (sndlist.cpp): "def" lists in the engine's dialect, any
    // other suffix in the own one, which import() reads back.
    // Both return the files that could not be written, the list first.
    QStringList exportAll(const QString& path);
    QStringList exportGroup(int group, const QString& path);
    void import(const QString& path, int index = -1);

    // Preview. A preview that does not loop emits stopped() one second after
    // its sound's duration has passed.
    void play(uint pos, bool loop);
    void stop();
    // The temporary WAV file of the preview; empty before the first play.
    QString playFileName() const { return playFile.fileName(); }
    bool isTimerActive() const { return stopTimer.isActive(); }
    int timerInterval() const { return stopTimer.interval(); }

    // The sound the sound editor shows.
    int current = 0;

signals:
    void changed();
    void stopped();
    void progress(uint pos, uint max, bool& allow);

private:
    void pushCommand(QUndoCommand* cmd);
    bool reportProgress(uint pos, uint max);
    void storeBytes(QSample* s, const QByteArray& bytes);
    QStringList exportSounds(const QList<uint>& chosen, const QString& path);

    QList<QSample*> samples;
    QStreamCache cache;
    QString m_fileName;
    QUndoStack m_undoStack;
    QByteArray playBytes;
    QTimer stopTimer;
    QTemporaryFile playFile;
    std::unique_ptr<QSoundEffect> player;
};
