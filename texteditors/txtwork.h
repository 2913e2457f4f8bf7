#pragma once

#include "app/intf_class.h"
#include "text/syncolors.h"

#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>

class QAction;
class QComboBox;
class QInterface;
class QListView;
class QMenu;
class QSyntaxTextEditor;
class QTabBar;
class QTextDocument;
class QTextEditor;
class QToolBar;

// The text workspace: the one code editor of the main window with the bars
// around it (the states' tab bar, the text bar with the snippet and message
// lists, the state-controller template list) and the Code menu. It owns no
// document: the text document editors bind theirs with setEditor while they
// are current.
class QTextWorkspace : public QInterfaceWorkspace
{
    Q_OBJECT
public:
    // `dataFolder` holds completer.xml and the snippets; empty means the
    // program's folder.
    explicit QTextWorkspace(QInterface* intf, const QString& dataFolder = QString());
    ~QTextWorkspace() override;

    QInterfaceWorkspaces id() override { return QWorkspaceText; }
    const char* name() override { return "text"; }
    QWidget* widget() override { return container; }
    void activate() override;
    void deactivate() override;
    void reconfig() override;
    void setProject(QProject*) override { }
    void retranslate(QTranslationUnit* unit) override;

    // Hands the document to the code editor and restores its saved cursor
    // and scroll position.
    void setEditor(QSyntaxTextEditor* doc);
    // Whether the code editor shows a document of a project (not its own
    // empty one) that may be edited: every text operation checks this.
    bool canEdit() const;
    // The file of the snippet chosen in the text bar, named by the entry's
    // own name (the list shows it translated); empty when none is chosen.
    QString currentSnippetFile() const;

    // What the editors reach directly.
    QWidget* container = nullptr;
    QTabBar* tabBar = nullptr;
    QToolBar* textBar = nullptr;
    QToolBar* sctrlBar = nullptr;
    QTextEditor* editor = nullptr;
    QListView* sctrlList = nullptr;
    QComboBox* snippets = nullptr;
    QComboBox* errors = nullptr;
    QMenu* codeMenu = nullptr;
    QAction* viewSctrlList = nullptr;
    QAction* viewTextBar = nullptr;
    QModelIndex selectedSctrl;

signals:
    void modified();

public slots:
    void statusClicked() override;
    void zoomActual() override { }
    void zoomOut() override { }
    void zoomIn() override { }

private slots:
    void modificationChanged(bool modified);
    void showContextMenu(QPoint pt);
    void showSctrlListTextBar(bool checked);
    void goToLine();
    void nextError();
    void prevError();
    void nextDepr();
    void prevDepr();
    void comment();
    void snipInsert();
    void snipNew();
    void snipEdit();
    void snipActivated(int index);
    void errorActivated(int index);
    void insertSCtrl(QModelIndex index);
    void selectSCtrl(QModelIndex index);
    void sCtrlNew();
    void sCtrlEdit();
    void sCtrlDel();

private:
    void navigate(int type, bool forward);

    QInterface* intf;
    QString dataDir;
};

// Applies the code-editor settings and colours of the configuration to an
// editor.
void setTextEditorOptions(QTextEditor* editor);
// Colour, bold and italic of a syntax colour into a character format.
void setFmtFromInfo(QTextCharFormat& fmt, const QSyntaxColor& info);
