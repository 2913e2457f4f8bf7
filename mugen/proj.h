#pragma once

#include "foundation/cache.h"
#include "foundation/paths.h"
#include "foundation/proj_base.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAnimations;
class QCommands;
class QDefinitions;
class QSounds;
class QSprites;
class QSyntaxTextEditor;

// The open project and its documents: the definitions, the sprites, the
// animation text with its model, the commands, the sounds and the state
// files. The joined messages and the project's kind come from the base, which
// the documents know; the kind is the one the definitions detect.
//
// Long operations (open, save, backup, the test-run copy) report through
// progress(pos, max, allow): position 0 starts and carries the total, later
// reports carry the position only; a receiver clears `allow` to cancel.
class QProject : public QProjectBase
{
    Q_OBJECT

public:
    explicit QProject(QStreamCacheType cacheType = QStreamCacheMemory, bool compress = false,
        QObject* parent = nullptr);
    ~QProject() override;

    // The cache settings the project hands to its archives' stream caches.
    QStreamCacheType cacheType() const { return m_cacheType; }
    bool cacheCompression() const { return m_compress; }

    // Stores a type in the definitions directly: no detection, no signal, the
    // animations keep their text (scripts, tests).
    void setType(QProjectType type);

    QDefinitions* definitions() const { return m_definitions; }
    QSprites* sprites() const { return m_sprites; }
    QSyntaxTextEditor* animationText() const { return m_animationText; }
    QAnimations* animations() const { return m_animations; }
    QCommands* commands() const { return m_commands; }
    QSounds* sounds() const { return m_sounds; }

    int statesCount() const { return int(m_states.size()); }
    // `index` must name an existing state document.
    QSyntaxTextEditor* states(int index) const { return m_states.at(index); }

    bool isEmpty() const;
    // Asks every state document, then the other documents until one refuses.
    bool canDiscard() const;

    QSyntaxTextEditor* addStates(const QString& title);
    void removeStates(int index);
    void moveStates(int from, int to);

    // Reads the DEF and every file it names; false when the DEF cannot be
    // read or the user cancelled. With `backupFirst` each file read is copied
    // into a new dated folder "backup" beside the DEF first.
    bool open(const QString& path, unsigned int codepage, bool backupFirst, bool keepNames);
    // Writes every document to its own file, asking for names where a
    // document has none; false when a file could not be written.
    bool save();
    // The DEF under `path`, then every other part under a name asked for.
    void saveAs(const QString& path, bool unicode);
    // One part under a name asked for; `index` picks the state document.
    void saveAs(QProjectFileType file, bool unicode, unsigned int index);
    // The files the last save(), saveAs(path, unicode) or backup() could not
    // write (the previous file, if any, is left as it was).
    const QStringList& unwrittenFiles() const { return m_unwritten; }

    // A copy of every document in a new dated folder "backup" beside the DEF;
    // false when the DEF has no folder, the user cancelled or a copy could
    // not be written (then no folder is left behind, and unwrittenFiles()
    // names what failed).
    bool backup();
    // A copy the engine can run, in `folder` (ending with "/"); `runName`
    // names the DEF (and a stage's sprites), whose paths a stage appends to
    // `written`. Always true.
    bool saveToRun(const QString& folder, const QString& runName, QStringList& written);

    // Named last-used folders; "proj_path" is the project's own.
    QPaths folders;

signals:
    // Answered through direct connections; no receiver means an empty name
    // (nothing written) and version 0 (the present version).
    QString saveFileName(QProjectFileType file, const QString& path);
    quint32 spritesVersionToSave(quint32 currentVersion);
    void progress(uint pos, uint max, bool& allow);

private:
    // Notes `path` as not written unless `written`.
    void noteWrite(bool written, const QString& path);
    // Reports a step; false when a receiver asked to stop.
    bool report(uint pos, uint max = 0);
    // `folder` + `name` as a clean path, or empty (with a message on the DEF)
    // when the name would lead out of `folder`.
    QString targetInside(const QString& folder, const QString& name);
    QSyntaxTextEditor* newStates();
    void renumberStates(int from);
    QSyntaxTextEditor* statesNamed(const QString& name) const;

    QStreamCacheType m_cacheType;
    QStringList m_unwritten;
    bool m_compress;
    QDefinitions* m_definitions = nullptr;
    QSprites* m_sprites = nullptr;
    QSyntaxTextEditor* m_animationText = nullptr;
    QAnimations* m_animations = nullptr;
    QCommands* m_commands = nullptr;
    QSounds* m_sounds = nullptr;
    QList<QSyntaxTextEditor*> m_states;
    // State documents a backup read left out: the views may still show them
    // until they are refreshed, so they are deleted later (or with the
    // project, whichever comes first).
    QList<QPointer<QSyntaxTextEditor>> m_droppedStates;
};

// Writes the animation at position `animation` of the project's list as an
// animated GIF; nothing is written (and nothing reported) when it fails.
void saveGIF(const QString& fileName, QProject* project, int animation);
