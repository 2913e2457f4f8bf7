#pragma once

#include "foundation/proj_types.h"
#include "foundation/trunit.h"

#include <QMap>
#include <QObject>
#include <QString>

class QMenu;
class QProject;
class QWidget;

// The editors of the main area. An editor's value is its registration
// position: the index of its selection action and of its left-panel page.
// 8 is never an editor: it is the action scope of the controller's own
// actions, whose keys work in every editor.
enum QInterfaceEditors : int {
    QEditorDefinitions = 0,
    QEditorSprites = 1,
    QEditorAnimations = 2,
    QEditorCommands = 3,
    QEditorStates = 4,
    QEditorSounds = 5,
    QEditorGlobal = 8,
    QEditorNone = 9,
};

// The side-panel editors of the right panel, by registration position.
enum QInterfaceExtraEditors : int {
    QExtraOrganizer = 0,
    QExtraPalettes = 1,
    QExtraThumbnails = 2,
    QExtraNone = 5,
};

// The central workspaces, by their page in the workspace stack.
enum QInterfaceWorkspaces : int {
    QWorkspaceText = 0,
    QWorkspaceAnimSprite = 1,
    QWorkspaceNone = 4,
};

// Keys of the option map every find and replace carries.
enum QQuickFindOption : int {
    QFindRegExp = 0,
    QFindCaseSensitive = 1,
    QFindBackward = 2,
    QFindCircular = 3,
};

// What the clipboard list asks of the current editor.
enum QClipboardAction : int {
    QClipboardCut = 0,
    QClipboardCopy = 1,
    QClipboardPaste = 2,
};

// What the bits of QInterfaceEditor::areas() turn on while the editor is
// current.
enum QInterfaceArea : unsigned int {
    QAreaExtraToolBar = 1, // the "extra" items and the workspace's items
    QAreaLeftPanel = 2, // when "Left panel" is checked
    QAreaRightPanel = 4, // when an extra editor is current and "Right panel" is checked
    QAreaTemplates = 8, // the text workspace's template list
};

// An editor of the main area. The controller drives it only through these
// operations; it keeps no document of its own and is pointed at the current
// project by setProject. Overrides of activate and deactivate must call the
// base so that `active` stays right.
class QInterfaceEditor : public QObject
{
    Q_OBJECT
public:
    explicit QInterfaceEditor(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    virtual QInterfaceEditors id() = 0;
    // Static texts: the selection action's name (its icon key), and the key
    // of the editor's toolbar list, left-panel page and panel metric.
    virtual const char* iconName() = 0;
    virtual const char* name() = 0;
    virtual bool isModified() = 0;
    virtual QMenu* menuItem() = 0;
    virtual unsigned int areas() = 0;
    // May change while the editor lives.
    virtual QInterfaceWorkspaces workspace() = 0;
    virtual QProjectFileType file() = 0;
    // Once, at the end of registration.
    virtual void initialized() { }
    // With false: refresh for a new project without becoming current.
    virtual void activate(bool current)
    {
        if (current)
            active = true;
    }
    virtual void deactivate() { active = false; }
    virtual void reconfig() = 0;
    // QProjectType bits for which the editor is offered; 255 for all.
    virtual unsigned int projectTypes() = 0;
    virtual void setProject(QProject* project) = 0;
    virtual QTranslationID translationID() = 0;
    virtual void retranslate(QTranslationUnit* unit) = 0;
    virtual void navigateTo(int fileIndex, int index, int line)
    {
        Q_UNUSED(fileIndex);
        Q_UNUSED(index);
        Q_UNUSED(line);
    }
    virtual void projectTypeChanged() { }

    // Makes this editor current unless it already is.
    void switchToThisEditor();

    bool active = false;

public slots:
    // The controller and the find bars connect to these by name.
    virtual void clear() = 0;
    virtual void open() = 0;
    virtual void save() = 0;
    virtual void saveAs() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void find(const QString& text, const QMap<QQuickFindOption, bool>& options) = 0;
    virtual void replace(const QString& source, const QString& dest,
        const QMap<QQuickFindOption, bool>& options, bool all)
        = 0;
};

// An editor of the right panel.
class QInterfaceExtraEditor : public QObject
{
    Q_OBJECT
public:
    explicit QInterfaceExtraEditor(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    virtual QInterfaceExtraEditors id() = 0;
    // Static text: the key of the right-panel page and of the panel metric.
    virtual const char* name() = 0;
    virtual bool isModified() = 0;
    virtual void activate(bool current)
    {
        if (current)
            active = true;
    }
    virtual void deactivate() { active = false; }
    virtual void reconfig() = 0;
    virtual void setProject(QProject* project) = 0;
    virtual QTranslationID translationID() = 0;
    virtual void retranslate(QTranslationUnit* unit) = 0;

    bool active = false;
};

// A central view that editors draw in.
class QInterfaceWorkspace : public QObject
{
    Q_OBJECT
public:
    explicit QInterfaceWorkspace(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    virtual QInterfaceWorkspaces id() = 0;
    // Static text: the key of the workspace's toolbar list.
    virtual const char* name() = 0;
    // Placed in the controller's workspace stack at registration.
    virtual QWidget* widget() = 0;
    virtual void activate() { active = true; }
    virtual void deactivate() { active = false; }
    virtual void reconfig() = 0;
    virtual void setProject(QProject* project) = 0;
    virtual void retranslate(QTranslationUnit* unit) = 0;

    bool active = false;

public slots:
    // A click on status field 2 while the workspace is current.
    virtual void statusClicked() { }
    virtual void zoomActual() = 0;
    virtual void zoomIn() = 0;
    virtual void zoomOut() = 0;
};
