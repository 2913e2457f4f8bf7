#pragma once

#include "texteditors/txtdoced.h"

#include <QModelIndex>

class QCommands;
class QDefinitions;
class QMenu;
class QOrganizableObject;
class QProject;

// The editor of the project's definitions (DEF): a File-like menu, the
// outline in the left panel, and the document bound to the text workspace
// while it is current.
class QDefinitionsEditor : public QTextDocumentEditor
{
    Q_OBJECT
public:
    explicit QDefinitionsEditor(QInterface* intf);

    QInterfaceEditors id() override { return QEditorDefinitions; }
    const char* iconName() override { return "editor_def"; }
    const char* name() override { return "definitions"; }
    QMenu* menuItem() override { return menu; }
    QProjectFileType file() override { return QProjectFileDef; }
    void reconfig() override { }
    unsigned int projectTypes() override { return 255; }
    void setProject(QProject* project) override;
    QTranslationID translationID() override { return 64; }
    void retranslate(QTranslationUnit* unit) override;
    void activate(bool current) override;
    QSyntaxTextEditor* textEditor() override;

public slots:
    void clear() override;
    void open() override;
    void save() override;
    void saveAs() override;

protected slots:
    void cursorChanged(QPoint pos) override;

private slots:
    void viewSelItem(QModelIndex index);

private:
    QMenu* menu;
    QProject* project = nullptr;
    QDefinitions* doc = nullptr;
};

// The editor of the project's commands (CMD); like the definitions editor,
// and it also serves the organizer with the list of commands while current.
class QCommandsEditor : public QTextDocumentEditor
{
    Q_OBJECT
public:
    explicit QCommandsEditor(QInterface* intf);

    QInterfaceEditors id() override { return QEditorCommands; }
    const char* iconName() override { return "editor_cmd"; }
    const char* name() override { return "commands"; }
    QMenu* menuItem() override { return menu; }
    unsigned int areas() override { return 15; }
    QProjectFileType file() override { return QProjectFileCmd; }
    void reconfig() override { }
    unsigned int projectTypes() override { return 2; }
    void setProject(QProject* project) override;
    QTranslationID translationID() override { return 203; }
    void retranslate(QTranslationUnit* unit) override;
    void activate(bool current) override;
    void deactivate() override;
    QSyntaxTextEditor* textEditor() override;

public slots:
    void clear() override;
    void open() override;
    void save() override;
    void saveAs() override;

protected slots:
    void cursorChanged(QPoint pos) override;

private slots:
    QOrganizableObject* orgObject(bool secondary);
    void updated(bool countChanged);
    void definePos(int index);
    void viewSelItem(QModelIndex index);

private:
    // The organizer when it is the real one (a stand-in has none of its
    // signals).
    QObject* organizer() const;

    QMenu* menu;
    QProject* project = nullptr;
    QCommands* doc = nullptr;
};
