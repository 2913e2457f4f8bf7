#pragma once

#include "foundation/proj_types.h"
#include "text/syntaxeditor.h"

#include <QPoint>
#include <QStringList>
#include <QTimer>

class QProject;

// The one-per-document groups of a definitions file. 18, 20, 21 and 22 are
// known to the engine but have no line kind of their own.
enum : int {
    QSubInfo = 16,
    QSubFiles = 17,
    QSubArcade = 18,
    QSubBGDef = 19,
    QSubStageInfo = 20,
    QSubPlayerInfo = 21,
    QSubCamera = 22,
    QSubTitleBGDef = 23,
    QSubSelectBGDef = 24,
    QSubVersusBGDef = 25,
    QSubVictoryBGDef = 26,
    QSubOptionBGDef = 27,
    QSubSceneDef = 28,
    QSubDef = 29,
};

// Keys of the definitions' parameters (the low 16 bits of their ids); the
// high 16 bits hold the number of a numbered key.
enum : int {
    QDefKeyName = 1,
    QDefKeyLocalCoord = 2,
    QDefKeyMugenVersion = 3,
    QDefKeySprite = 4,
    QDefKeySpr = 5,
    QDefKeySff = 6,
    QDefKeyAnim = 7,
    QDefKeySound = 8,
    QDefKeyCmd = 9,
    QDefKeyStates = 10,
    QDefKeyPalette = 11,
    QDefKeyFile = 12,
};

// The files a definitions document names, with slashes for backslashes, each
// as found below the base directory (see diskName). The project reads each
// name relative to the base directory.
struct QProjectFiles {
    QStringList states; // each file once, in the order of the [Files] lines
    QString palettes[12]; // "pal<n>" in slot n-1; empty when not named
    QString baseDirectory;
    QString sprites;
    QString animations;
    QString sounds;
    QString commands;
};

// The DEF of a project: it follows the [Info] values while the user edits,
// detects the project's type from the sections present (and moves the
// animations to the matching text) and lists the files the project reads.
class QDefinitions : public QSyntaxTextEditor
{
    Q_OBJECT

public:
    explicit QDefinitions(QProject* project);
    ~QDefinitions() override;

    // Registers the line kinds of the DEF syntax; once at start-up, before
    // the animation and command kinds and before any document exists.
    static void init();

    QProjectType type() const { return m_type; }
    // Stores a type without detection, signal or change of the animations'
    // text (scripts and tests). The project's base learns it too.
    void setType(QProjectType type);
    QString name() const { return m_name; }
    // Replaces the stored name only: no text change, no signal.
    void setName(const QString& name) { m_name = name; }
    unsigned int version() const { return m_version; }
    QPoint localCoord() const { return m_localCoord; }
    QString baseDirectory() const { return m_baseDirectory; }
    // A backup read into the project is read from its own folder; then the
    // project's folder is the base again.
    void setBaseDirectory(const QString& dir) { m_baseDirectory = dir; }

    QProjectFiles files() const;

    bool fromFile(const QString& path, unsigned int codec, bool keepMeta) override;
    void clear() override;

signals:
    void typeChanged(QProject* project);
    void versionChanged(QProject* project);
    void nameChanged(QProject* project, const QString& name);

protected:
    void updateInternal(QList<QTextElementChange>& changes) override;
    void hierarchyUpdateEnd() override;

private slots:
    void verTimeOut();

private:
    void storeType(QProjectType type);

    QProject* m_owner;
    QProjectType m_type = QProjectCharacter;
    QString m_name;
    unsigned int m_version = 0;
    QPoint m_localCoord { 320, 240 };
    QString m_baseDirectory;
    QTimer m_versionTimer;
};
