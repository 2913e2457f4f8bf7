#pragma once

#include "app/intf_class.h"

#include <QMap>
#include <QPointer>
#include <QString>

class QAction;
class QAnimSpriteWorkspace;
class QInterface;
class QMenu;
class QOrganizableObject;
class QProject;
class QScrollBar;
class QSounds;
class QWidget;

// The editor of the current project's sound archive. The user steps through
// the sounds by position, edits each one's group and number in place, sees
// its WAV format, plays it once or in a loop, and reaches the editing and
// file operations through the "Sounds" menu. The current sound is kept in
// the archive (QSounds::current), so every project remembers its own. While
// current, the sprite view shows the portrait (sprite 9000,1), locked.
class QSoundsEditor : public QInterfaceEditor
{
    Q_OBJECT
public:
    // Builds the menu (before the window's Tools menu), the actions and the
    // named controls and registers them with the controller.
    explicit QSoundsEditor(QInterface* intf);
    ~QSoundsEditor() override;

    QInterfaceEditors id() override { return QEditorSounds; }
    const char* iconName() override { return "editor_snd"; }
    const char* name() override { return "sounds"; }
    bool isModified() override;
    QMenu* menuItem() override { return menu; }
    unsigned int areas() override { return QAreaExtraToolBar | QAreaLeftPanel | QAreaRightPanel; }
    QInterfaceWorkspaces workspace() override { return QWorkspaceAnimSprite; }
    QProjectFileType file() override { return QProjectFileSnd; }
    void activate(bool current) override;
    void deactivate() override;
    void reconfig() override { }
    unsigned int projectTypes() override { return 2; }
    void setProject(QProject* project) override;
    QTranslationID translationID() override { return 221; }
    void retranslate(QTranslationUnit* unit) override;
    void navigateTo(int fileIndex, int index, int line) override;

    QSounds* archive() const { return sounds; }
    // The group and number of the current sound as last shown.
    int shownGroup() const { return group; }
    int shownNumber() const { return number; }

public slots:
    void clear() override;
    void open() override;
    void save() override;
    void saveAs() override;
    void undo() override;
    void redo() override;
    // Sounds have no clipboard form.
    void cut() override { }
    void copy() override { }
    void paste() override { }
    void find(const QString& text, const QMap<QQuickFindOption, bool>& options) override;
    void replace(const QString& source, const QString& dest,
        const QMap<QQuickFindOption, bool>& options, bool all) override;

    // Selects the sound at `pos`, refreshing the view also when the position
    // does not change.
    void definePos(int pos);

signals:
    void enabled(bool enabled);
    void setSelPos(int value);
    void setPosText(const QString& text);
    void setGroup(int value);
    void setNumber(int value);
    void setInfoText(const QString& text);

private slots:
    void orgChanged(bool secondary);
    QOrganizableObject* orgObject(bool secondary);
    void forceStop();
    void prevSnd();
    void nextSnd();
    void add();
    void del();
    void openWav();
    void saveWav();
    void duplicate();
    void delGroup();
    void renameGroup();
    void play(bool checked);
    void playLoop(bool checked);
    void stop(bool checked);
    void fileExport();
    void fileImport();
    void projImport();
    void selPosChanged(int value);
    void prevGrp();
    void grpChanged(int value);
    void nextGrp();
    void numChanged(int value);

private:
    void updateEnabled();
    void updateRange();
    QString sndPath() const;
    void rememberFolder(const QString& file);
    bool hasCurrent() const;
    // Where new sounds go: after the current one, 0 in an empty archive.
    int insertPosition() const;
    QWidget* parentWidget() const;
    QScrollBar* selector() const;
    void connectOrganizer(bool on);
    // After a dialog, which runs the event loop: the archive the operation
    // began on still lives and is still the one shown (its project did not
    // close, no other project became current).
    bool stillShown(const QPointer<QSounds>& archive) const;

    QInterface* intf;
    QMenu* menu = nullptr;
    QAnimSpriteWorkspace* work = nullptr;
    QProject* project = nullptr;
    QSounds* sounds = nullptr;
    QAction* playAct = nullptr;
    QAction* loopAct = nullptr;
    QAction* stopAct = nullptr;
    int group = 0;
    int number = 0;
    uchar channels = 0;
    quint32 sampleRate = 0;
    uchar bitsPerSample = 0;
    float duration = 0.0f;
    // Raised around the editor's own writes to its controls, so that their
    // change signals are not taken as the user's edits.
    int guard = 0;
};

// The position of the first sound after `from` (before it, with the backward
// option) whose "group,number" text matches `text`: equal to it, or with the
// regular-expression option containing a match; `from` itself is never
// examined. -1 when none matches.
int findSnd(
    QSounds* sounds, int from, const QString& text, const QMap<QQuickFindOption, bool>& options);
