#pragma once

#include "texteditors/txtdoced.h"

#include <QModelIndex>
#include <QObject>
#include <QStringList>

class QMenu;
class QProject;

// What the states editor remembers of a project: the tab that was current
// when the user last switched tabs. A child of the project (found with
// findChild), so the project deletes it.
class QStatesEditorData : public QObject
{
    Q_OBJECT
public:
    explicit QStatesEditorData(QObject* project)
        : QObject(project)
    {
    }

    int currentTab = 0;
};

// The labels of the StateDefs that set one variable, joined into the text
// behind ":= " on its log line. `format` 0 keeps the leading number, 1 the
// name after " - " and 2 the whole label; a label the format does not fit is
// written whole. `singleLine` joins with ", ", otherwise every further label
// stands on a comment line of its own.
QString stringFmt(unsigned char format, bool singleLine, const QStringList& labels);

// The editor of a character's state files (CNS, ST, and text or Lua beside
// them): one tab of the text workspace per file, the States menu with the
// file commands and the state tools, and the outline of the current file.
class QStatesEditor : public QTextDocumentEditor
{
    Q_OBJECT
public:
    explicit QStatesEditor(QInterface* intf);

    QInterfaceEditors id() override { return QEditorStates; }
    const char* iconName() override { return "editor_st"; }
    const char* name() override { return "states"; }
    QMenu* menuItem() override { return menu; }
    unsigned int areas() override { return 11; }
    QProjectFileType file() override { return QProjectFileSt; }
    void activate(bool current) override;
    void deactivate() override;
    void reconfig() override { }
    unsigned int projectTypes() override { return 2; }
    void setProject(QProject* project) override;
    QTranslationID translationID() override { return 208; }
    void retranslate(QTranslationUnit* unit) override;
    void navigateTo(int fileIndex, int column, int line) override;
    QSyntaxTextEditor* textEditor() override { return currentDocument; }

    bool variableListShown() const { return varListMode; }

signals:
    void enabled(bool enabled);

public slots:
    void clear() override;
    void open() override;
    void save() override;
    void saveAs() override;
    void replace(const QString& source, const QString& dest,
        const QMap<QQuickFindOption, bool>& options, bool all) override;
    void textChanged();

protected slots:
    void cursorChanged(QPoint pos) override;

private slots:
    void viewSelItem(QModelIndex index);
    void tabChanged(int index);
    void tabMoved(int from, int to);
    void tabClosed(int index);
    void varList(bool checked);
    void varLog();
    void palFXEditor();
    void offsetViewer();
    void throwCreator();

private:
    void updateEnabled();
    int stateCount() const;
    // The tab text of a document: its title, "*" while modified.
    static QString tabText(QSyntaxTextEditor* doc);
    // Writes `text` at the code editor's cursor as one undo step.
    void insertAtCursor(const QString& text);
    // The five connections of an active editor.
    void connectTabs();
    void disconnectTabs();
    void removeTabs();

    QMenu* menu;
    QProject* project = nullptr;
    QSyntaxTextEditor* currentDocument = nullptr;
    QStatesEditorData* data = nullptr;
    bool varListMode = false;
};
