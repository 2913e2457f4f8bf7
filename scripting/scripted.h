#pragma once

// The script editor: lists the scripts of one category, edits one with Lua
// highlighting, runs it with the entry function of its category, saves it
// and writes a translation source for it.

#include <QDialog>
#include <QString>

#include <memory>

class QActionManager;
class QComboBox;
class QListView;
class QLuaSyntaxProcessor;
class QModelIndex;
class QMugenSyntaxProcessor;
class QPlainTextEdit;
class QScript;
class QStringListModel;
class QTextDocument;
class QTextEditor;

namespace Ui {
class ScriptEd;
}

class ScriptEd : public QDialog
{
    Q_OBJECT
public:
    explicit ScriptEd(QWidget* parent = nullptr);
    ~ScriptEd() override;

    // Registers the global debugOutput(text) in the script's state.
    static void registerLib(QScript* script);
    // Appends `text` to the output document without a line break; nothing
    // while no editor is open.
    static void debugOutput(const QString& text);

    // The output document of the open editor; null while none is open.
    static QTextDocument* outDoc;

    // How many characters of a message the message list shows; a longer
    // one is shortened there, and its Copy command takes it whole.
    static constexpr int shownMessageLength = 1000;

public slots:
    void sNew();
    void sOpen();
    void sSave();
    void sSaveAs();
    void sRun();
    void sTrans();
    void categChanged(int categ);
    void currChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    // Reads a script into the editor; false when the file does not open.
    bool load(const QString& path);
    // Writes the editor's text to `path` whole or not at all.
    bool save(const QString& path);

    std::unique_ptr<Ui::ScriptEd> ui;
    QActionManager* actions;
    QTextEditor* editor;
    QTextDocument* scriptDoc;
    QLuaSyntaxProcessor* scriptSyntax;
    QMugenSyntaxProcessor* outSyntax;
    QStringListModel* listModel;
    QListView* list;
    QComboBox* categories;
    QPlainTextEdit* outView;
    QString folder;
    QString fileName;
    // How the script's bytes are read and written: scripts that are not
    // valid UTF-8 are kept in Latin-1, so each byte survives a save.
    bool latin1 = false;
};

// The program's script editor, for the controller's factory table.
QWidget* makeScriptEditor(QWidget* parent);
