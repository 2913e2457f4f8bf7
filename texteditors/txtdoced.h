#pragma once

#include "app/intf_class.h"

#include <QMap>
#include <QPoint>
#include <QString>

class QInterface;
class QSyntaxTextEditor;
class QTextWorkspace;
class QTreeView;

// The base of the editors that show a text document in the text workspace:
// undo and the clipboard on the code editor, find and replace, navigation to
// a message, the status-bar texts of the cursor and the outline tree kept in
// step with the cursor's line. Its connections to the code editor exist only
// while it is active.
class QTextDocumentEditor : public QInterfaceEditor
{
    Q_OBJECT
public:
    explicit QTextDocumentEditor(QInterface* intf);

    bool isModified() override;
    unsigned int areas() override { return 3; }
    QInterfaceWorkspaces workspace() override { return QWorkspaceText; }
    void activate(bool current) override;
    void deactivate() override;
    void navigateTo(int fileIndex, int column, int line) override;

    // The document shown, or null.
    virtual QSyntaxTextEditor* textEditor() = 0;

    QTextWorkspace* textWorkspace() const { return work; }
    QTreeView* outlineTree() const { return tree; }

public slots:
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void find(const QString& text, const QMap<QQuickFindOption, bool>& options) override;
    void replace(const QString& source, const QString& dest,
        const QMap<QQuickFindOption, bool>& options, bool all) override;

protected slots:
    virtual void cursorChanged(QPoint pos);
    virtual void currLineChanged(int line);

private slots:
    void updated();

protected:
    QInterface* intf;
    QTextWorkspace* work;
    QTreeView* tree = nullptr;
};
