/*
 * Fills the editor, side-panel editor and workspace interfaces with constant answers. An editor
 * copies its traits when constructed and its getters read that copy, while the other two classes
 * take their id and name straight from the constructor. The workspace alone owns something: the
 * plain widget it hands out for display. Names are held as bare pointers throughout, so the text
 * behind them must outlive the object, as a string literal does.
 */
#pragma once

#include "app/intf_class.h"

#include <QPointer>
#include <QWidget>

// Editors, side-panel editors and workspaces whose own classes are not built
// yet: each answers with its fixed traits, keeps no project and does nothing,
// so that the ids stay equal to the registration positions.

struct QStandInTraits {
    QInterfaceEditors id;
    const char* iconName;
    const char* name;
    unsigned int areas;
    QInterfaceWorkspaces workspace;
    QProjectFileType file;
    unsigned int projectTypes;
    QTranslationID text;
};

// The six editors in registration order.
extern const QStandInTraits standInEditorTraits[6];

// activate() and deactivate() are not overridden, so the base class's behaviour stays in force for
// them.
class QStandInEditor : public QInterfaceEditor
{
    Q_OBJECT
public:
    explicit QStandInEditor(const QStandInTraits& traits)
        : traits(traits)
    {
    }

    QInterfaceEditors id() override { return traits.id; }
    const char* iconName() override { return traits.iconName; }
    const char* name() override { return traits.name; }
    bool isModified() override { return false; }
    // Null means that this editor has no menu of its own, so the result must be tested before use.
    QMenu* menuItem() override { return nullptr; }
    unsigned int areas() override { return traits.areas; }
    QInterfaceWorkspaces workspace() override { return traits.workspace; }
    QProjectFileType file() override { return traits.file; }
    void reconfig() override { }
    unsigned int projectTypes() override { return traits.projectTypes; }
    void setProject(QProject*) override { }
    QTranslationID translationID() override { return traits.text; }
    void retranslate(QTranslationUnit*) override { }

public slots:
    void clear() override { }
    void open() override { }
    void save() override { }
    void saveAs() override { }
    void undo() override { }
    void redo() override { }
    void cut() override { }
    void copy() override { }
    void paste() override { }
    void find(const QString&, const QMap<QQuickFindOption, bool>&) override { }
    void replace(const QString&, const QString&, const QMap<QQuickFindOption, bool>&, bool) override
    {
    }

private:
    // A copy, so the row given to the constructor may be a temporary; the two names inside it
    // still point to the caller's text.
    QStandInTraits traits;
};

class QStandInExtraEditor : public QInterfaceExtraEditor
{
    Q_OBJECT
public:
    QStandInExtraEditor(QInterfaceExtraEditors id, const char* name, QTranslationID text)
        : m_id(id)
        , m_name(name)
        , m_text(text)
    {
    }

    QInterfaceExtraEditors id() override { return m_id; }
    const char* name() override { return m_name; }
    bool isModified() override { return false; }
    void reconfig() override { }
    void setProject(QProject*) override { }
    QTranslationID translationID() override { return m_text; }
    void retranslate(QTranslationUnit*) override { }

private:
    QInterfaceExtraEditors m_id;
    const char* m_name;
    QTranslationID m_text;
};

class QStandInWorkspace : public QInterfaceWorkspace
{
    Q_OBJECT
public:
    // The view starts without a parent, so the destructor is what frees it if nothing ever takes
    // it over.
    QStandInWorkspace(QInterfaceWorkspaces id, const char* name)
        : m_id(id)
        , m_name(name)
        , view(new QWidget)
    {
    }
    // The controller's stack owns the view once it is placed.
    ~QStandInWorkspace() override { delete view.data(); }

    QInterfaceWorkspaces id() override { return m_id; }
    const char* name() override { return m_name; }
    // Null once the view has been deleted by an owner that took it.
    QWidget* widget() override { return view; }
    void reconfig() override { }
    void setProject(QProject*) override { }
    void retranslate(QTranslationUnit*) override { }

public slots:
    void zoomActual() override { }
    void zoomIn() override { }
    void zoomOut() override { }

private:
    QInterfaceWorkspaces m_id;
    const char* m_name;
    // Becomes null by itself when another owner deletes the widget first, which turns the
    // destructor's delete into a no-op instead of a second deletion.
    QPointer<QWidget> view;
};
