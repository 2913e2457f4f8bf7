// The text workspace and the definitions and commands editors in the main
// window: what they show, the Code menu, find and replace, the file commands
// and the encoding field.

#include "../mugen/projfixture.h"
#include "corpus.h"
#include "app/intf.h"
#include "foundation/msgs.h"
#include "app/shellfactories.h"
#include "dialogrecorder.h"
#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "managers/colorman.h"
#include "managers/snipman.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "promptrecorder.h"
#include "render/clklabel.h"
#include "shell/mainwin.h"
#include "text/mugenhier.h"
#include "text/syncolors.h"
#include "text/synproc.h"
#include "texteditors/findmlt.h"
#include "texteditors/gotodlg.h"
#include "texteditors/quickfind.h"
#include "texteditors/intf_defcmd.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtwork.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCodec>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <memory>

using FindOptions = QMap<QQuickFindOption, bool>;

namespace {

// Answers the next modal dialog of type D: `fill` sets its controls and
// accepts or rejects it. Polls until the dialog is up, so it never blocks.
template <class D>
void answerDialog(std::function<void(D*)> fill, int tries = 200)
{
    // Queue it before triggering the action that opens the dialog, because that action waits for
    // the dialog to close. Polling gives up silently after 201 shots, so a dialog that never comes
    // shows up in the checks that follow, not here.
    QTimer::singleShot(10, [fill, tries]() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
                // The callback has to accept or reject the dialog; returning afterwards keeps one
                // call from answering a second one.
                fill(d);
                return;
            }
        if (tries > 0)
            answerDialog<D>(fill, tries - 1);
    });
}

void answerEncoding(int index)
{
    // The argument is a codec index and serves directly as the row of the code page box, so both
    // must keep the same order. encodingReload() depends on this when it compares codecId() with
    // the index it chose.
    answerDialog<EncDlg>([index](EncDlg* d) {
        d->findChild<QComboBox*>(QStringLiteral("codePage"))->setCurrentIndex(index);
        d->accept();
    });
}

// Turns fixture bytes into the form the editor returns: one character per byte through Latin-1,
// and a single line feed for each CRLF pair.
QString lf(const QByteArray& crlfBytes)
{
    return QString::fromLatin1(crlfBytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The main window with the fixture character open.
struct TextWindow {
    // The data folder is the one in the source tree, and just the user and project folders are
    // temporary. A test that needs its own snippets or templates has to bring a folder, as
    // snippetInsert() does. The definitions can be replaced, which saveAs() uses to leave out the
    // version line.
    explicit TextWindow(const QByteArray& def = projfixture::defText())
    {
        window = std::make_unique<MainWindow>(
            nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        defPath = projfixture::writeCharacter(files.path() + QStringLiteral("/c"), def);
        intf->openProject(defPath);
    }
    // The window has to go while its temporary folders still exist. Being the last member it would
    // go first anyway; the reset makes that order explicit.
    ~TextWindow() { window.reset(); }

    QTextWorkspace* work() const
    {
        return qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText));
    }
    QTextEditor* editor() const { return work()->editor; }
    QAction* action(const char* name) const
    {
        return intf->actionManager()->fromName(QLatin1String(name));
    }
    QProject* project() const { return intf->project(-1); }
    // Gives null for an editor that is not a text document editor, so pass the definitions or
    // commands id.
    QTextDocumentEditor* textEditor(QInterfaceEditors id) const
    {
        return qobject_cast<QTextDocumentEditor*>(intf->editor(id));
    }
    // Field 0 holds the cursor's line and column, field 1 the error and command counts, field 2
    // the encoding.
    QString status(int field) const { return intf->statusField(unsigned(field))->text(); }
    // Shows the text in the commands editor, with the cursor at `pos`.
    void showCommands(const QString& text, int pos = 0)
    {
        // The steps depend on their order. The editor must show the commands document before a
        // cursor is taken from it, the text must be set before a position in it is valid, and
        // clearing the undo stacks makes this text the earliest state an undo can reach.
        // commentAndUndo() counts on that last point.
        intf->switchEditor(QEditorCommands);
        project()->commands()->fromString(text);
        project()->commands()->document()->clearUndoRedoStacks();
        QTextCursor c = editor()->textCursor();
        c.setPosition(pos);
        editor()->setTextCursor(c);
    }

    QTemporaryDir user;
    QTemporaryDir files;
    QString defPath;
    std::unique_ptr<MainWindow> window;
};

} // namespace

class TestTextWorkspace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        // As the program makes them at start-up, with a colour set applied.
        synColors = new QSyntaxColors;
        QMap<QString, QSyntaxColor> colours;
        synColors->fromMap(colours);
    }
    void cleanupTestCase()
    {
        delete synColors;
        synColors = nullptr;
    }
    // Made before each test and kept until its windows are gone; togglesAreStored() needs it to
    // survive two windows in a row.
    void init() { configMan = new QConfigManager; }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void layoutMenusAndControls()
    {
        TextWindow w;
        QTextWorkspace* work = w.work();
        QCOMPARE(work->id(), QWorkspaceText);
        QCOMPARE(QByteArray(work->name()), QByteArray("text"));
        QVERIFY(!work->tabBar->expanding());
        QVERIFY(work->tabBar->isMovable());
        QVERIFY(work->tabBar->tabsClosable());
        // With definitions and commands the tab bar stays hidden, as barVisibility() also checks
        // for both editors.
        QVERIFY(work->tabBar->isHidden());
        QCOMPARE(work->editor->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(work->editor->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(work->sctrlList->minimumWidth(), 125);
        QCOMPARE(work->sctrlList->maximumWidth(), 125);
        QCOMPARE(work->snippets->minimumWidth(), 200);
        QCOMPARE(work->snippets->toolTip(), QStringLiteral("Code snippets"));
        QCOMPARE(work->codeMenu->title(), QStringLiteral("Code"));

        const QList<QAction*> menus = w.window->menuBar()->actions();
        const QList<QAction*> edit = menus.at(1)->menu()->actions();
        // The Code menu is the last entry of the second menu, with a separator right before it.
        QCOMPARE(edit.last()->menu(), work->codeMenu);
        QVERIFY(edit.at(edit.size() - 2)->isSeparator());
        const QList<QAction*> view = menus.at(2)->menu()->actions();
        // The list toggle opens a group: a separator stands before it and the text bar toggle
        // directly after it. The position must be above 0 or there would be no entry before it to
        // look at.
        const int at = int(view.indexOf(w.action("view_sctrl_list")));
        QVERIFY(at > 0);
        QVERIFY(view.at(at - 1)->isSeparator());
        QCOMPARE(view.at(at + 1), w.action("view_text_bar"));

        // The empty name stands for the separator, so the size check counts it as an entry: six
        // actions and one separator make seven.
        const QStringList code = { "txt_goto", "txt_prev_error", "txt_next_error",
            "txt_prev_deprecation", "txt_next_deprecation", "", "txt_comment" };
        const QList<QAction*> items = work->codeMenu->actions();
        QCOMPARE(items.size(), code.size());
        for (int i = 0; i < code.size(); ++i) {
            if (code.at(i).isEmpty())
                QVERIFY(items.at(i)->isSeparator());
            else
                QCOMPARE(items.at(i), w.action(qPrintable(code.at(i))));
        }
        // These names are how the rest of the program finds the controls, so renaming one in the
        // workspace or in an editor breaks this check first.
        for (const char* name : { "view_sctrl_list", "view_text_bar", "txt_goto", "txt_prev_error",
                 "txt_next_error", "txt_prev_deprecation", "txt_next_deprecation", "txt_comment",
                 "def_new", "def_open", "def_save", "def_saveas", "cmd_new", "cmd_open", "cmd_save",
                 "cmd_saveas", "def_tree", "cmd_tree" })
            QVERIFY2(intf->controls().contains(QLatin1String(name)), name);
        // Sets the texts again on a finished window; titles and tool tips must come out unchanged.
        intf->retranslate();
        QCOMPARE(work->codeMenu->title(), QStringLiteral("Code"));
        QCOMPARE(w.action("txt_goto")->text(), QStringLiteral("Go to line..."));
        QCOMPARE(w.action("txt_goto")->toolTip(), QStringLiteral("Go to the specifed line"));
        QCOMPARE(w.action("cmd_saveas")->toolTip(), QStringLiteral("Save commands as a new file"));
        for (const char* name : { "txt_goto", "txt_comment", "code_snippet_insert", "def_new" })
            QVERIFY(w.action(name)->shortcut().isEmpty());

        // The two editor menus stand before Tools, definitions first (the
        // other editors' menus may stand between them).
        const int tools = int(menus.size()) - 2;
        // -1 marks a menu that was not found. The first check below catches that for the
        // definitions; a missing commands menu fails the second one, since def is then greater
        // than cmd.
        int def = -1;
        int cmd = -1;
        for (int i = 0; i < menus.size(); ++i) {
            if (menus.at(i)->menu() == intf->editor(QEditorDefinitions)->menuItem())
                def = i;
            if (menus.at(i)->menu() == intf->editor(QEditorCommands)->menuItem())
                cmd = i;
        }
        QVERIFY(def >= 0);
        QVERIFY(def < cmd);
        QVERIFY(cmd < tools);
        QCOMPARE(menus.at(cmd)->text(), QStringLiteral("Commands"));
    }

    // Which bars show, by editor and view toggle; both toggles switch again.
    void barVisibility_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<bool>("sctrlChecked");
        QTest::addColumn<bool>("barChecked");
        QTest::addColumn<bool>("sctrlShown");
        // The template list needs both its toggle and the commands editor: with the definitions
        // current it stays hidden although it is checked. The text bar follows its own toggle in
        // either editor.
        QTest::newRow("def, list on") << int(QEditorDefinitions) << true << true << false;
        QTest::newRow("cmd, list on") << int(QEditorCommands) << true << false << true;
        QTest::newRow("cmd, list off") << int(QEditorCommands) << false << true << false;
    }
    void barVisibility()
    {
        QFETCH(int, editor);
        QFETCH(bool, sctrlChecked);
        QFETCH(bool, barChecked);
        QFETCH(bool, sctrlShown);
        TextWindow w;
        intf->switchEditor(QInterfaceEditors(editor));
        // Start from the opposite state, so the toggles must switch again.
        w.action("view_sctrl_list")->setChecked(!sctrlChecked);
        w.action("view_text_bar")->setChecked(!barChecked);
        // Ends in the wanted state after passing through its opposite, so the result cannot come
        // from the state the window started in.
        w.action("view_sctrl_list")->setChecked(sctrlChecked);
        w.action("view_text_bar")->setChecked(barChecked);
        QTextWorkspace* work = w.work();
        // isHidden() tells the widget's own state, while isVisible() would also need its parents
        // to be on screen. The list and its bar have to agree.
        QCOMPARE(!work->sctrlList->isHidden(), sctrlShown);
        QCOMPARE(!work->sctrlBar->isHidden(), sctrlShown);
        QCOMPARE(!work->textBar->isHidden(), barChecked);
        QVERIFY(work->tabBar->isHidden());
    }

    // The settings of the two toggles outlive the window.
    void togglesAreStored()
    {
        {
            // The inner scope destroys this window before the setting is read, so the value has to
            // be in configMan by then.
            TextWindow w;
            QVERIFY(!w.action("view_text_bar")->isChecked()); // no default: hidden
            w.action("view_text_bar")->setChecked(true);
        }
        QVERIFY(configMan->settings.value(QStringLiteral("show_text_bar")).toBool());
        // Written straight into the settings, so the second window proves that it reads the stored
        // value when it is built, for a toggle that no window has switched.
        configMan->settings[QStringLiteral("show_sctrl_list")] = false;
        TextWindow again;
        QVERIFY(again.action("view_text_bar")->isChecked());
        QVERIFY(!again.action("view_sctrl_list")->isChecked());
    }

    // The character's commands: highlighted text, the outline, the unique
    // command count, and a click on an outline entry.
    void commandsEditorShowsTheCommands()
    {
        TextWindow w;
        intf->switchEditor(QEditorCommands);
        QCOMPARE(w.editor()->toPlainText(), lf(projfixture::cmdText()));
        // Lets pending events run first, so highlighting left to the event loop is done before the
        // first block is looked at.
        QCoreApplication::processEvents();
        const QTextBlock head = w.editor()->document()->findBlockByNumber(0);
        // The block carries the syntax processor's data and its layout carries formats; the first
        // shows that the line was parsed, the second that it was coloured.
        QVERIFY(QSyntaxProcessor::blockData(head.userData()));
        QVERIFY(!head.layout()->formats().isEmpty());

        auto* tree = qobject_cast<QTreeView*>(intf->control(QStringLiteral("cmd_tree"), 0));
        QVERIFY(tree);
        QAbstractItemModel* outline = tree->model();
        // The tree has to show the document's own hierarchy object, not a copy, because line
        // numbers are asked from that object with the tree's indexes.
        QCOMPARE(outline, w.project()->commands()->syntaxProcessor()->hierarchy());
        // "Commands" with the two commands, then the statedef with its state.
        QStringList entries;
        // Walks two levels and indents the children by two spaces, so one flat list shows the
        // nesting as well as the order.
        for (int r = 0; r < outline->rowCount(); ++r) {
            const QModelIndex top = outline->index(r, 0);
            entries << top.data().toString();
            for (int k = 0; k < outline->rowCount(top); ++k)
                entries << QStringLiteral("  ") + outline->index(k, 0, top).data().toString();
        }
        QCOMPARE(entries, QStringList({ "Commands", "  a", "  hold", "-1", "  -1, a" }));
        QCOMPARE(w.status(1), QStringLiteral("Syntax error count: 0, Unique commands: 2"));
        QVERIFY(w.status(0).startsWith(QStringLiteral("Line: 1, Column: 1, Line count: ")));
        QVERIFY(w.status(2).startsWith(QStringLiteral("Encoding: ")));

        // The last entry of the outline: its line comes to the cursor.
        QModelIndex last = outline->index(outline->rowCount() - 1, 0);
        // Goes down the last child at each level until an entry has none; with the outline above
        // it stops at "-1, a".
        while (outline->rowCount(last) > 0)
            last = outline->index(outline->rowCount(last) - 1, 0, last);
        // lineNo() counts from 1 and block numbers from 0, hence the minus one in the check after
        // the click.
        const int line = w.project()->commands()->syntaxProcessor()->hierarchy()->lineNo(last);
        QVERIFY(line > 1);
        emit tree->clicked(last);
        QCOMPARE(w.editor()->textCursor().blockNumber(), line - 1);

        // Inactive, the tree does nothing.
        intf->switchEditor(QEditorDefinitions);
        intf->switchEditor(QEditorCommands);
        // Puts the cursor back on the first block, so a click that still worked would be seen to
        // move it.
        w.editor()->setTextCursor(QTextCursor(w.editor()->document()));
        intf->editor(QEditorCommands)->deactivate();
        emit tree->clicked(last);
        QCOMPARE(w.editor()->textCursor().blockNumber(), 0);
    }

    // The editor's position is kept per document while the other is shown.
    void positionsAreKeptPerDocument()
    {
        TextWindow w;
        intf->switchEditor(QEditorCommands);
        w.editor()->setCurrentLine(5, QLineTop);
        intf->switchEditor(QEditorDefinitions);
        QCOMPARE(w.editor()->document(), w.project()->definitions()->document());
        intf->switchEditor(QEditorCommands);
        QCOMPARE(w.editor()->document(), w.project()->commands()->document());
        QCOMPARE(w.editor()->textCursor().blockNumber(), 5);
    }

    void commentAndUndo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The first selected line decides for the whole selection. As "a" is plain, each selected
        // line gets one more semicolon, even ";b", so uncommenting later gives back ";b" and not
        // "b".
        QTest::newRow("first plain: all commented") << "a\n;b\nc\nd" << ";a\n;;b\n;c\nd";
        // Here ";a" comes first, so one semicolon is taken off where there is one; "b" has none
        // and stays. In both rows "d" lies outside the selection.
        QTest::newRow("first commented: uncommented") << ";a\nb\n;c\nd" << "a\nb\nc\nd";
    }
    void commentAndUndo()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TextWindow w;
        w.showCommands(text);
        QTextCursor c = w.editor()->textCursor();
        c.setPosition(0);
        // Ends the selection before the line feed ahead of "d". In the first row "d" is at 7, so
        // the end is 6, just behind "c", and the last line is not touched.
        c.setPosition(text.indexOf(QLatin1Char('d')) - 1, QTextCursor::KeepAnchor);
        w.editor()->setTextCursor(c);
        w.action("txt_comment")->trigger();
        QCOMPARE(w.editor()->toPlainText(), expected);
        QVERIFY(!w.editor()->textCursor().hasSelection());
        const bool uncomment = text.startsWith(QLatin1Char(';'));
        // Commenting changed three lines, which takes three undos. Uncommenting changed two; the
        // third undo finds nothing more, because showCommands() emptied the stacks.
        for (int i = 0; i < 3; ++i)
            w.action("edit_undo")->trigger();
        QCOMPARE(w.editor()->toPlainText(), text);
        // One step per line changed: one undo fewer leaves a change.
        if (!uncomment) {
            w.action("edit_redo")->trigger();
            QVERIFY(w.editor()->toPlainText() != text);
        }
    }

    // Next and previous syntax error land on the starts of the messages the
    // document lists, in order, and stop at either end.
    void errorNavigation()
    {
        TextWindow w;
        // A text with several errors on different lines, so that next and previous have somewhere
        // to go.
        w.showCommands(QStringLiteral("[Statedef 0]\ntype = Q\n\n[State 0, 1]\n"
                                      "type = NoSuchThing\ntrigger1 = 1\nbogus = = 3\n"));
        QSyntaxTextEditor* doc = w.project()->commands();
        // Checks the text at once, so the message list is filled before the expected positions are
        // taken from it.
        doc->checkErrors();
        QList<int> starts;
        for (int i = 0; i < doc->messages()->size(); ++i) {
            const QMsg& m = doc->messages()->at(i);
            // Warnings and deprecations are left out, since the two actions under test stop at
            // errors. The position is the start of the message's block plus its column.
            if (m.type == QMsgError)
                starts << w.editor()->document()->findBlockByNumber(m.line).position() + m.index;
        }
        // With fewer than two errors the order of the stops could not be shown, so the test
        // refuses to go on.
        QVERIFY2(starts.size() >= 2, qPrintable(QString::number(starts.size())));
        for (int start : std::as_const(starts)) {
            w.action("txt_next_error")->trigger();
            QCOMPARE(w.editor()->textCursor().position(), start);
        }
        // One step beyond the last error must leave the cursor where it is and not start again
        // from the top.
        w.action("txt_next_error")->trigger();
        QCOMPARE(w.editor()->textCursor().position(), starts.last());
        QTextCursor c = w.editor()->textCursor();
        // From the end of the text the previous action has to visit the same positions in reverse.
        c.movePosition(QTextCursor::End);
        w.editor()->setTextCursor(c);
        for (int i = int(starts.size()) - 1; i >= 0; --i) {
            w.action("txt_prev_error")->trigger();
            QCOMPARE(w.editor()->textCursor().position(), starts.at(i));
        }

        // Choosing a message in the text bar's list puts the cursor there.
        w.editor()->setTextCursor(QTextCursor(w.editor()->document()));
        // A row of the text bar's list is taken as the index of the message in the document; the
        // last one is used, with the cursor back at the start, so the jump can be seen.
        const int row = int(doc->messages()->size()) - 1;
        const QMsg& m = doc->messages()->at(row);
        emit w.work()->errors->activated(row);
        QCOMPARE(w.editor()->textCursor().blockNumber(), m.line);
        QCOMPARE(w.editor()->textCursor().positionInBlock(), m.index);
    }

    // A snippet goes in at the cursor without its markers; the cursor stands
    // where the first marker was.
    void snippetInsert_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        // The marker goes but the spaces on both sides stay, which gives two spaces between the
        // words, and a line feed is added. The marker stood at 4, so the cursor does too.
        QTest::newRow("one marker") << "abc CURSOR def" << "abc  def\n" << 4;
        // Both markers are removed, yet the cursor follows the first, at 2.
        QTest::newRow("two markers") << "a CURSOR b CURSOR c" << "a  b  c\n" << 2;
        // Without a marker the cursor ends behind the added line feed: five characters plus one
        // make 6.
        QTest::newRow("no marker") << "x = 1" << "x = 1\n" << 6;
    }
    void snippetInsert()
    {
        QFETCH(QString, code);
        QTemporaryDir folder;
        QVERIFY(projfixture::write(folder.filePath(QStringLiteral("s.xml")),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<snippet><code>%1</code>"
                           "</snippet>\n")
                .arg(code)
                .toUtf8()));
        TextWindow w;
        // The manager is replaced by one that reads the test's folder. The box needs the new model
        // at once, since its old one is gone, and the window as parent deletes the new manager
        // along with itself.
        delete snipMan;
        snipMan = new QSnippetManager(w.window.get(), folder.path());
        w.work()->snippets->setModel(snipMan);
        w.showCommands(QString());
        // The file lies in the folder the listed snippets were read from.
        QCOMPARE(w.work()->currentSnippetFile(), folder.filePath(QStringLiteral("s.xml")));
        // The signal is sent as if the first snippet had been picked in the box, and the insertion
        // happens during the call.
        emit w.work()->snippets->activated(0);
        QTEST(w.editor()->toPlainText(), "text");
        QTEST(w.editor()->textCursor().position(), "cursor");
        // Without a document nothing is expanded or inserted.
        intf->editor(QEditorCommands)->deactivate();
        // A deactivated editor leaves the widget empty, so a text found after this would have come
        // from the snippet.
        w.action("code_snippet_insert")->trigger();
        QVERIFY(w.editor()->toPlainText().isEmpty());
    }

    // With auto_expand_tree the outline follows the cursor's line.
    void outlineFollowsTheCursor_data()
    {
        QTest::addColumn<bool>("autoExpand");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void outlineFollowsTheCursor()
    {
        QFETCH(bool, autoExpand);
        configMan->settings[QStringLiteral("auto_expand_tree")] = autoExpand;
        TextWindow w;
        intf->switchEditor(QEditorCommands);
        auto* tree = qobject_cast<QTreeView*>(intf->control(QStringLiteral("cmd_tree"), 0));
        QSyntaxHierarchy* outline = w.project()->commands()->syntaxProcessor()->hierarchy();
        // Everything starts expanded, so a collapsed statedef later can only come from following
        // the cursor.
        tree->expandAll();
        w.editor()->setCurrentLine(5, QLineBottom); // the second command
        const QModelIndex item = outline->indexInLine(5);
        QVERIFY(item.isValid());
        // The statedef is the last top entry and does not hold the cursor's line.
        const QModelIndex statedef = outline->index(outline->rowCount() - 1, 0);
        if (autoExpand) {
            // With the setting on, exactly the entry of the line is selected and the branch
            // without it closes; with it off, nothing is selected and the tree stays as it was.
            QCOMPARE(tree->selectionModel()->selectedIndexes(), QModelIndexList { item });
            QVERIFY(!tree->isExpanded(statedef));
        } else {
            QVERIFY(tree->selectionModel()->selectedIndexes().isEmpty());
            QVERIFY(tree->isExpanded(statedef));
        }
    }

    // While the commands editor is current the organizer lists its commands
    // and a pick there shows the command's line; afterwards the links go.
    void organizerLinks_data()
    {
        QTest::addColumn<bool>("showOrganizer");
        QTest::newRow("organizer shown") << true;
        QTest::newRow("organizer hidden") << false;
    }
    void organizerLinks()
    {
        QFETCH(bool, showOrganizer);
        configMan->settings[QStringLiteral("show_organizer")] = showOrganizer;
        TextWindow w;
        intf->switchEditor(QEditorCommands);
        QCOMPARE(intf->currentExtraEditor(), showOrganizer ? QExtraOrganizer : QExtraNone);
        // Taken from the interface whether or not the organizer is shown, because the links must
        // work in both cases.
        QInterfaceExtraEditor* org = intf->extraEditor(QExtraOrganizer);
        QOrganizableObject* object = nullptr;
        // The direct connection runs the call at once, which is needed to get a return value.
        QMetaObject::invokeMethod(org, "object", Qt::DirectConnection,
            Q_RETURN_ARG(QOrganizableObject*, object), Q_ARG(bool, false));
        QCOMPARE(object, static_cast<QOrganizableObject*>(w.project()->commands()->organizer()));
        // Items count from 0, so 1 is the second command. The text has two, so item 7 below must
        // leave the cursor alone.
        QMetaObject::invokeMethod(org, "itemClicked", Q_ARG(int, 1));
        QCOMPARE(w.editor()->textCursor().blockNumber(), 4);
        QMetaObject::invokeMethod(org, "itemClicked", Q_ARG(int, 7)); // no such command
        QCOMPARE(w.editor()->textCursor().blockNumber(), 4);

        intf->switchEditor(QEditorDefinitions);
        object = nullptr;
        QMetaObject::invokeMethod(org, "object", Qt::DirectConnection,
            Q_RETURN_ARG(QOrganizableObject*, object), Q_ARG(bool, false));
        QCOMPARE(object, nullptr);
        // With the definitions current a pick must neither bring the commands back nor move the
        // cursor in the document now shown.
        QMetaObject::invokeMethod(org, "itemClicked", Q_ARG(int, 1));
        QCOMPARE(w.editor()->document(), w.project()->definitions()->document());
        QCOMPARE(w.editor()->textCursor().blockNumber(), 0);
    }

    // The issues list's pick: the editor of the file, the line, the column.
    void navigateToAMessage()
    {
        TextWindow w;
        intf->switchEditor(QEditorDefinitions);
        // The last two numbers are the column and then the line, both from 0: block 5, position 3.
        // Starting in the definitions forces the change of editor.
        intf->navigateTo(QProjectFileCmd, 0, 3, 5);
        QCOMPARE(intf->currentEditor(), QEditorCommands);
        QCOMPARE(w.editor()->textCursor().blockNumber(), 5);
        QCOMPARE(w.editor()->textCursor().positionInBlock(), 3);
    }

    void goToLine_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("answer"); // to the question; 0 when none comes
        QTest::addColumn<int>("line");
        QTest::newRow("first") << 1 << 0 << 0;
        // The dialog counts lines from 1 and the blocks count from 0, so 3 leads to block 2.
        QTest::newRow("third") << 3 << 0 << 2;
        // The text has four lines, so 99 raises the question: Yes goes to the last block, 3, and
        // No leaves the cursor in block 1, where it started.
        QTest::newRow("beyond, yes") << 99 << int(QPrompt::Yes) << 3;
        QTest::newRow("beyond, no") << 99 << int(QPrompt::No) << 1;
    }
    void goToLine()
    {
        QFETCH(int, value);
        QFETCH(int, answer);
        QFETCH(int, line);
        TextWindow w;
        // Position 2 is the start of "b", the second line, which the dialog has to offer as 2.
        w.showCommands(QStringLiteral("a\nb\nc\nd"), 2);
        PromptRecorder prompts;
        if (answer)
            prompts.answer(QPrompt::Button(answer));
        // Stays 0 if the dialog never opens, so the check for 2 also proves that it did.
        int shown = 0;
        answerDialog<GtoToDlg>([&shown, value](GtoToDlg* d) {
            shown = d->findChild<QSpinBox*>(QStringLiteral("spinBox"))->value();
            d->findChild<QSpinBox*>(QStringLiteral("spinBox"))->setValue(value);
            d->accept();
        });
        w.action("txt_goto")->trigger();
        QCOMPARE(shown, 2); // the cursor's line, from 1
        QCOMPARE(w.editor()->textCursor().blockNumber(), line);
        // The question may come up just when the line is beyond the end; the zero in the data
        // stands for no question.
        QCOMPARE(prompts.count(), answer ? 1 : 0);
        if (answer) {
            QCOMPARE(prompts.last().title, QStringLiteral("Go to line..."));
            QCOMPARE(prompts.last().text,
                QStringLiteral("Invalid line! Do you want go to the last line?"));
            QCOMPARE(prompts.last().defaultButton, QPrompt::Yes);
        }
    }

    // Without a document, the Code menu does nothing (and asks nothing).
    void codeMenuNeedsADocument()
    {
        TextWindow w;
        intf->switchEditor(QEditorCommands);
        intf->editor(QEditorCommands)->deactivate();
        // Deactivating takes the document away from the shared widget, and canEdit() has to report
        // that.
        QVERIFY(!w.work()->canEdit());
        w.action("txt_comment")->trigger();
        QVERIFY(w.editor()->toPlainText().isEmpty());
        w.action("txt_goto")->trigger(); // no dialog: it would block here
        intf->switchEditor(QEditorCommands);
        // Now there is a document, but a read-only one: the comment action must leave it
        // unmodified.
        w.editor()->setReadOnly(true);
        w.action("txt_comment")->trigger();
        QVERIFY(!w.project()->commands()->isModified());
        w.editor()->setReadOnly(false);
    }

    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("search");
        // The numbers are cast to QQuickFindOption in find(): 0 is the regular expression, 1 case
        // sensitivity, 2 backward and 3 circular, as the row names show.
        QTest::addColumn<QList<int>>("keys"); // options set true
        QTest::addColumn<int>("start"); // -1: "No text found!"
        QTest::addColumn<int>("length");
        const QList<int> none;
        QTest::newRow("case ignored") << "xx ABC" << 0 << "abc" << none << 3 << 3;
        QTest::newRow("case sensitive") << "xx ABC" << 0 << "abc" << QList<int> { 1 } << -1 << 0;
        // The cursor at 1 has passed the literal "a.c" at 0, so nothing is left to find. As a
        // regular expression the dot also matches the "b", which gives "abc" at 4 in the next row.
        QTest::newRow("fixed string") << "a.c abc" << 1 << "a.c" << none << -1 << 0;
        QTest::newRow("regexp") << "a.c abc" << 1 << "a.c" << QList<int> { 0 } << 4 << 3;
        // Nothing lies before position 0, so a backward search fails, while the circular one goes
        // on from the end and finds "ab" at 2.
        QTest::newRow("backward from 0") << "x ab" << 0 << "ab" << QList<int> { 2 } << -1 << 0;
        QTest::newRow("backward from 0, circular")
            << "x ab" << 0 << "ab" << QList<int> { 2, 3 } << 2 << 2;
        // From 3 there is no match ahead, so the search starts over and finds the one at 0.
        QTest::newRow("forward circular") << "ab x" << 3 << "ab" << QList<int> { 3 } << 0 << 2;
        // A search text with a line break has to match over two blocks: it starts at 2, behind "a"
        // and its line feed, and is 3 characters long.
        QTest::newRow("across lines") << "a\nb\nc" << 0 << "b\nc" << none << 2 << 3;
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, search);
        QFETCH(QList<int>, keys);
        QFETCH(int, start);
        QFETCH(int, length);
        TextWindow w;
        w.showCommands(text, cursor);
        FindOptions options;
        // Options that are not listed stay out of the map, so the rows also cover how missing keys
        // are treated.
        for (int k : keys)
            options[QQuickFindOption(k)] = true;
        PromptRecorder prompts;
        w.textEditor(QEditorCommands)->find(search, options);
        const QTextCursor c = w.editor()->textCursor();
        // A failed search has to tell the user exactly once and select nothing; a successful one
        // selects the match and stays silent.
        if (start < 0) {
            QCOMPARE(prompts.count(), 1);
            QCOMPARE(prompts.last().title, QStringLiteral("Find"));
            QCOMPARE(prompts.last().text, QStringLiteral("No text found!"));
            QVERIFY(!c.hasSelection());
        } else {
            QCOMPARE(prompts.count(), 0);
            QCOMPARE(c.selectionStart(), start);
            QCOMPARE(c.selectionEnd(), start + length);
        }
    }

    void replace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<bool>("regexp");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("expected");
        // The groups are swapped by their numbers, so each "ab" becomes "ba".
        QTest::newRow("back references") << "ab ab" << 0 << 0 << "(a)(b)"
                                         << "\\2\\1" << true << true << "ba ba";
        // The selection from 0 to 2 is exactly a match, so that one is replaced and the second
        // "ab" stays.
        QTest::newRow("single, exact selection")
            << "ab ab" << 0 << 2 << "(a)(b)" << "\\2\\1" << true << false << "ba ab";
        // Without a selection there is nothing to replace yet, so a single replace leaves the text
        // as it is.
        QTest::newRow("single, no selection only finds")
            << "ab ab" << 0 << 0 << "ab" << "x" << false << false << "ab ab";
        // The selection holds "abc", more than the match "ab", so it must not be overwritten.
        QTest::newRow("single, selection not exact")
            << "abc ab" << 0 << 3 << "ab" << "x" << false << false << "abc ab";
        // Case counts only when its option is set, so "Ab" and "aB" both match.
        QTest::newRow("all, case ignored") << "Ab aB" << 0 << 0 << "ab" << "x" << false << true
                                           << "x x";
    }
    void replace()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(bool, regexp);
        QFETCH(bool, all);
        TextWindow w;
        w.showCommands(text);
        QTextCursor c = w.editor()->textCursor();
        c.setPosition(selStart);
        // Equal start and end leave a plain cursor without a selection, which is what the rows
        // with 0 and 0 mean.
        c.setPosition(selEnd, QTextCursor::KeepAnchor);
        w.editor()->setTextCursor(c);
        FindOptions options;
        if (regexp)
            options[QFindRegExp] = true;
        PromptRecorder prompts;
        w.textEditor(QEditorCommands)->replace(source, dest, options, all);
        QTEST(w.editor()->toPlainText(), "expected");
    }

    // The multi-line window's requests reach the current editor.
    void multiLineWindowReachesTheEditor()
    {
        // The factories are shared by the whole program, so they are kept here and put back at the
        // end. Each one is set before the window that uses it is built, and the inner scopes end
        // one window before the next factory is set.
        const QShellFactories saved = shellFactories();
        shellFactories().findDialog
            = [](QWidget* parent) -> QWidget* { return new FindDlgMlt(parent); };
        {
            TextWindow w;
            w.showCommands(QStringLiteral("ab\nAB ab"));
            auto* dlg = qobject_cast<FindDlgMlt*>(intf->findDialog());
            QVERIFY(dlg);
            dlg->findChild<QPlainTextEdit*>(QStringLiteral("findTxt"))->setPlainText(QStringLiteral("ab"));
            dlg->findChild<QPlainTextEdit*>(QStringLiteral("replaceTxt"))->setPlainText(QStringLiteral("x\ny"));
            // This box turns on case sensitivity, so of the three pairs of letters just the two in
            // lower case match.
            dlg->findChild<QCheckBox*>(QStringLiteral("checkBox_2"))->setChecked(true);
            dlg->findChild<QPushButton*>(QStringLiteral("pushButton_4"))->click();
            QCOMPARE(w.editor()->textCursor().selectionStart(), 0);
            dlg->findChild<QPushButton*>(QStringLiteral("pushButton_4"))->click();
            // The second search begins behind the first match. "AB" at 3 is skipped and the "ab"
            // at 6 is taken.
            QCOMPARE(w.editor()->textCursor().selectionStart(), 6); // case kept: not "AB"
            // This button replaces all matches, and the line break in the replacement has to
            // arrive as a new line.
            dlg->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
            QCOMPARE(w.editor()->toPlainText(), QStringLiteral("x\ny\nAB x\ny"));
        }
        shellFactories().quickFind = [](QWidget* parent) -> QWidget* { return new QQuickFind(parent); };
        {
            TextWindow w;
            w.showCommands(QStringLiteral("ab AB"));
            QWidget* bar = intf->quickFindBar();
            // The bar's fields are told apart by their order alone: the search text is first and
            // the replacement second.
            const QList<QLineEdit*> fields = bar->findChildren<QLineEdit*>();
            QCOMPARE(fields.size(), 2);
            fields.at(0)->setText(QStringLiteral("ab"));
            fields.at(1)->setText(QStringLiteral("c"));
            QMetaObject::invokeMethod(bar, "replaceAll");
            // The quick find bar has no case option set here, so "AB" is replaced too.
            QCOMPARE(w.editor()->toPlainText(), QStringLiteral("c c"));
        }
        shellFactories() = saved;
    }

    // Replace all without a match leaves the text and its modified state
    // alone (a no-break space stays one); with matches it is one edit.
    void replaceAllWithoutMatch()
    {
        TextWindow w;
        // The no-break space is there to reveal a text that was read out and written back as a
        // whole, which would turn it into a plain space.
        w.showCommands(QStringLiteral("abc\u00a0\ndef"));
        QTextDocument* doc = w.editor()->document();
        QVERIFY(!doc->isModified());
        w.textEditor(QEditorCommands)->replace(
            QStringLiteral("zz"), QStringLiteral("y"), FindOptions(), true);
        QVERIFY(!doc->isModified());
        // Reads the block directly, because toPlainText() turns a no-break space into a normal one
        // and would hide the difference.
        QCOMPARE(doc->firstBlock().text(), QStringLiteral("abc\u00a0"));
        // Six letters in two blocks are replaced in a single edit, so one undo below has to
        // restore all of them and the unmodified state too.
        w.textEditor(QEditorCommands)->replace(
            QStringLiteral("[a-f]"), QStringLiteral("y"), { { QFindRegExp, true } }, true);
        QCOMPARE(doc->firstBlock().text(), QStringLiteral("yyy\u00a0"));
        QCOMPARE(doc->lastBlock().text(), QStringLiteral("yyy"));
        QVERIFY(doc->isModified());
        w.action("edit_undo")->trigger();
        QCOMPARE(doc->firstBlock().text(), QStringLiteral("abc\u00a0"));
        QVERIFY(!doc->isModified());
    }

    // New and Open ask before unsaved text goes; No keeps the edit.
    void newAsksBeforeDiscarding()
    {
        TextWindow w;
        intf->switchEditor(QEditorDefinitions);
        QDefinitions* def = w.project()->definitions();
        // Inserting through a copy of the cursor still changes the document, so the definitions
        // now count as modified.
        QTextCursor c = w.editor()->textCursor();
        c.insertText(QStringLiteral("; edit\n"));
        const QString edited = def->toString();
        PromptRecorder prompts;
        DialogRecorder dialogs;
        prompts.answer(QPrompt::No);
        w.action("def_new")->trigger();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Discard changes"));
        QCOMPARE(def->toString(), edited);
        prompts.answer(QPrompt::No);
        w.action("def_open")->trigger();
        // Open asks about the unsaved text before it shows its file dialog; after No there must be
        // no dialog at all.
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(def->toString(), edited);
        prompts.answer(QPrompt::Yes);
        w.action("def_new")->trigger();
        // After Yes the document is empty and counts as unmodified, so the next New or Open has
        // nothing to ask about.
        QVERIFY(def->isEmpty());
        QVERIFY(!def->isModified());
    }

    // Open reads the chosen file into the document; only the definitions
    // editor moves the project folder. A cancelled dialog changes nothing.
    void openReadsTheFile_data()
    {
        QTest::addColumn<int>("editor");
        QTest::newRow("definitions") << int(QEditorDefinitions);
        QTest::newRow("commands") << int(QEditorCommands);
    }
    void openReadsTheFile()
    {
        QFETCH(int, editor);
        const bool def = editor == QEditorDefinitions;
        TextWindow w;
        // Starts in the other editor, so the tests below can tell whether the command switched.
        intf->switchEditor(def ? QEditorCommands : QEditorDefinitions);
        const QString before = w.project()->folders.value(QStringLiteral("proj_path"));
        const QString path = w.files.path() + (def ? QStringLiteral("/o/x.def") : QStringLiteral("/o/x.cmd"));
        QVERIFY(projfixture::write(path, "; other\r\n[Info]\r\n"));
        DialogRecorder dialogs;
        dialogs.answerCancel();
        w.action(def ? "def_open" : "cmd_open")->trigger();
        QCOMPARE(dialogs.last().caption, QStringLiteral("Open"));
        QCOMPARE(dialogs.last().filter,
            def ? QStringLiteral("Definitions (*.def)") : QStringLiteral("Commands (*.cmd)"));
        QCOMPARE(dialogs.last().dir, before);
        QCOMPARE(w.project()->folders.value(QStringLiteral("proj_path")), before);
        // A cancelled dialog must not even change the current editor; the switch comes after a
        // file is chosen.
        QVERIFY(intf->currentEditor() != QInterfaceEditors(editor));

        dialogs.answerFile(path);
        w.action(def ? "def_open" : "cmd_open")->trigger();
        QCOMPARE(intf->currentEditor(), QInterfaceEditors(editor));
        QSyntaxTextEditor* doc = w.textEditor(QInterfaceEditors(editor))->textEditor();
        QCOMPARE(doc->fileName(), path);
        // The file has CRLF line ends, the editor returns single line feeds.
        QCOMPARE(w.editor()->toPlainText(), QStringLiteral("; other\n[Info]\n"));
        QCOMPARE(w.project()->folders.value(QStringLiteral("proj_path")),
            def ? QFileInfo(path).absolutePath() : before);
    }

    // Save As of the definitions moves the project folder; of the commands
    // not. UTF-8 is asked only when the definitions name a version.
    void saveAs_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<bool>("version");
        QTest::addColumn<bool>("movesFolder");
        QTest::newRow("def with version") << int(QEditorDefinitions) << true << true;
        QTest::newRow("def without version") << int(QEditorDefinitions) << false << true;
        QTest::newRow("cmd with version") << int(QEditorCommands) << true << false;
        QTest::newRow("cmd without version") << int(QEditorCommands) << false << false;
    }
    void saveAs()
    {
        QFETCH(int, editor);
        QFETCH(bool, version);
        QFETCH(bool, movesFolder);
        // Taking out the version line makes version() return 0, and that decides whether the UTF-8
        // question comes, for the commands as well as for the definitions.
        QByteArray def = projfixture::defText();
        if (!version)
            def.replace("mugenversion = 1.0\r\n", "");
        TextWindow w(def);
        QCOMPARE(w.project()->definitions()->version() != 0, version);
        const QString before = w.project()->folders.value(QStringLiteral("proj_path"));
        const QString target = w.files.path() + QStringLiteral("/other/new.txt");
        // The folder must exist beforehand; saveAsFailureIsReported() leaves it out to make the
        // write fail.
        QDir().mkpath(QFileInfo(target).absolutePath());
        PromptRecorder prompts;
        DialogRecorder dialogs;
        dialogs.answerFile(target);
        prompts.answer(QPrompt::Yes);
        QSyntaxTextEditor* doc = w.textEditor(QInterfaceEditors(editor))->textEditor();
        // Makes the document modified, so the unmodified state after saving is a result of the
        // save.
        doc->insText(QStringLiteral("; saved\n"));
        w.action(editor == QEditorDefinitions ? "def_saveas" : "cmd_saveas")->trigger();
        QCOMPARE(intf->currentEditor(), QInterfaceEditors(editor));
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(doc->fileName(), target);
        QVERIFY(!doc->isModified());
        QCOMPARE(prompts.count(), version ? 1 : 0);
        if (version)
            QCOMPARE(prompts.last().title, QStringLiteral("Save as UTF-8"));
        const QString folder = w.project()->folders.value(QStringLiteral("proj_path"));
        // The project folder goes along with the definitions file; a commands file saved elsewhere
        // leaves it where it was.
        QCOMPARE(folder, movesFolder ? QFileInfo(target).absolutePath() : before);
    }

    // A write that fails says so once; the document keeps its name and its
    // changes.
    void saveAsFailureIsReported()
    {
        TextWindow w;
        intf->switchEditor(QEditorCommands);
        QSyntaxTextEditor* doc = w.project()->commands();
        const QString old = doc->fileName();
        doc->insText(QStringLiteral("; x\n"));
        PromptRecorder prompts;
        DialogRecorder dialogs;
        // Neither folder in this path is made, so the file cannot be opened for writing.
        const QString target = w.files.path() + QStringLiteral("/missing/folder/f.cmd");
        dialogs.answerFile(target);
        prompts.answer(QPrompt::No); // UTF-8
        w.action("cmd_saveas")->trigger();
        // The UTF-8 question comes first and the warning second, so the last prompt is the one to
        // look at. The file name in its text tells the user what was not written.
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QVERIFY(prompts.last().text.contains(QStringLiteral("f.cmd")));
        QCOMPARE(doc->fileName(), old);
        QVERIFY(doc->isModified());
        // The editor has to report the unsaved change as well as the document, after a save that
        // did not happen.
        QVERIFY(intf->editor(QEditorCommands)->isModified());
    }

    // Shift-JIS comments shown as Latin-1, then reloaded through the
    // encoding field as Shift-JIS; without the file only the codec changes.
    void encodingReload()
    {
        QTextCodec* sjis = QTextCodec::codecForName("Shift_JIS");
        QVERIFY(sjis);
        const QString japanese = QStringLiteral("; \u5F37\u30D1\u30F3\u30C1\r\n[Command]\r\n"
                                                "name = \"x\"\r\ncommand = a\r\n");
        TextWindow w;
        const QString path = QFileInfo(w.defPath).absolutePath() + QStringLiteral("/f.cmd");
        // The file holds Shift-JIS bytes, written with the codec itself, so the correct text is
        // known exactly.
        QVERIFY(projfixture::write(path, sjis->fromUnicode(japanese)));
        QSyntaxTextEditor* doc = w.project()->commands();
        const int latin1 = codecIndex("ISO-8859-1");
        const int shiftJis = codecIndex("Shift_JIS");
        QVERIFY(latin1 > 0 && shiftJis > 0);
        // Reads the bytes as Latin-1 on purpose. Each byte becomes a character of its own, so the
        // comment comes out wrong, which the check below makes sure of before the reload.
        doc->chooseCodec(latin1);
        QVERIFY(doc->fromFile(path, unsigned(latin1), true));
        intf->switchEditor(QEditorCommands);
        const QString expected = QString(japanese).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QVERIFY(w.editor()->toPlainText() != expected);

        PromptRecorder prompts;
        // The answer is queued first, because the click on the field waits for the encoding
        // dialog.
        answerEncoding(shiftJis);
        intf->statusField(2)->clicked();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Reload"));
        QCOMPARE(prompts.last().defaultButton, QPrompt::Yes);
        QCOMPARE(w.editor()->toPlainText(), expected);
        // The text, the document's codec and the status field have to agree after the reload.
        QCOMPARE(doc->codecId(), shiftJis);
        QCOMPARE(w.status(2), QStringLiteral("Encoding: ") + codecName(shiftJis));

        // The file gone: no question, only the codec.
        QVERIFY(QFile::remove(path));
        answerEncoding(latin1);
        intf->statusField(2)->clicked();
        // The count stays at 1: without a file there is nothing to reload, so no question is
        // asked. The text keeps its characters, and just the codec for later use changes.
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(doc->codecId(), latin1);
        QCOMPARE(w.status(2), QStringLiteral("Encoding: ") + codecName(latin1));
        QCOMPARE(w.editor()->toPlainText(), expected);
    }

    // Third-party content (odd encodings, odd case, mixed line ends) through
    // both editors: commenting and replacing all leave the text as it was
    // once undone, and finding never loses the text.
    void corpusTextsRoundTrip()
    {
        TQ_REQUIRE_CORPUS("public2");
        const QStringList defs = corpusFiles(QStringLiteral("public2"), { QStringLiteral("*.def") });
        if (defs.isEmpty())
            QSKIP("no definitions in the sample content");
        // One window serves all projects; each is closed at the end of its round, so they do not
        // pile up.
        TextWindow w;
        PromptRecorder prompts;
        int documents = 0;
        for (const QString& def : defs) {
            intf->openProject(def);
            for (QInterfaceEditors id : { QEditorDefinitions, QEditorCommands }) {
                // An editor whose action is hidden is not offered for this project, so it is
                // passed over.
                if (!intf->editorAction(id)->isVisible())
                    continue;
                intf->switchEditor(id);
                QTextDocument* doc = w.editor()->document();
                if (doc->isEmpty())
                    continue;
                ++documents;
                const QString original = doc->toPlainText();
                const bool wasModified = doc->isModified();
                QTextCursor c(doc);
                // Selects from the start to the end of the third line. A shorter document stops at
                // its last block, and the number of undos below is cut to the block count in the
                // same way.
                c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
                c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                w.editor()->setTextCursor(c);
                const int lines = int(doc->blockCount() < 3 ? doc->blockCount() : 3);
                w.action("txt_comment")->trigger();
                QVERIFY2(doc->toPlainText() != original, qPrintable(def));
                // One undo for each commented line, as commentAndUndo() shows for a small text.
                for (int i = 0; i < lines; ++i)
                    w.action("edit_undo")->trigger();
                QVERIFY2(doc->toPlainText() == original, qPrintable(def));

                // Replaces each "[" with itself through the back reference, so the text goes
                // through the whole replace path and still has to compare equal.
                w.textEditor(id)->replace(QStringLiteral("(\\[)"), QStringLiteral("\\1"),
                    { { QFindRegExp, true } }, true);
                QVERIFY2(doc->toPlainText() == original, qPrintable(def));
                // Takes that edit back as one step, after which the modified state must be what it
                // was when the document was opened.
                w.action("edit_undo")->trigger();
                QCOMPARE(doc->isModified(), wasModified);

                const int boxes = prompts.count();
                // A circular search looks at the whole text, so the message that nothing was found
                // may come just when there is no "]" anywhere.
                w.textEditor(id)->find(QStringLiteral("]"), { { QFindCircular, true } });
                QCOMPARE(prompts.count(), boxes + (original.contains(QLatin1Char(']')) ? 0 : 1));
                QVERIFY2(doc->toPlainText() == original, qPrintable(def));
            }
            prompts.answer(QPrompt::Yes); // should anything ask before the tab goes
            intf->projTabsClosed(intf->projectTabs()->currentIndex());
        }
        // Guards against a run in which all documents were skipped and nothing was compared.
        QVERIFY(documents > 0);
    }

    // The editor settings and the font reach the code editor and every
    // document.
    void reconfigAppliesTheSettings()
    {
        TextWindow w;
        // Changed on a finished window, so nothing may depend on them until reconfig() reads them.
        configMan->settings[QStringLiteral("code_line_numbers")] = false;
        configMan->settings[QStringLiteral("code_paren_matching")] = true;
        configMan->settings[QStringLiteral("font_name")] = QStringLiteral("Monospace");
        configMan->settings[QStringLiteral("font_size")] = 13;
        // The colour manager may be absent; the colour checks below are made under the same
        // condition.
        if (colorMan) {
            // The two flags are bold and italic in that order, so the brackets must come out bold.
            colorMan->colors[QStringLiteral("paren")] = QSyntaxColor { Qt::red, true, false };
            colorMan->colors[QStringLiteral("line")] = QSyntaxColor { Qt::blue, false, false };
        }
        w.work()->reconfig();
        QTextEditor* e = w.editor();
        QVERIFY(!e->lineNumbersVisible);
        QVERIFY(e->parenthesesMatching);
        if (colorMan) {
            QCOMPARE(e->currentLineColor, QColor(Qt::blue));
            QCOMPARE(e->parenthesesFormat.fontWeight(), int(QFont::Bold));
        }
        // Covers the animation text and the first states file as well, which the editor has not
        // shown. The casts give the braced list a single pointer type.
        for (QSyntaxTextEditor* doc : { static_cast<QSyntaxTextEditor*>(w.project()->definitions()),
                 static_cast<QSyntaxTextEditor*>(w.project()->commands()),
                 w.project()->animationText(), w.project()->states(0) })
            QCOMPARE(doc->document()->defaultFont().pointSize(), 13);
    }

    void formatFromColour_data()
    {
        // The columns follow the fields of QSyntaxColor behind the colour; the weight is the Qt
        // value that the bold flag has to turn into.
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<int>("weight");
        QTest::newRow("plain") << false << false << int(QFont::Normal);
        QTest::newRow("bold italic") << true << true << int(QFont::Bold);
    }
    void formatFromColour()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QTextCharFormat fmt;
        setFmtFromInfo(fmt, QSyntaxColor { Qt::green, bold, italic });
        QCOMPARE(fmt.foreground().color(), QColor(Qt::green));
        QTEST(fmt.fontWeight(), "weight");
        QCOMPARE(fmt.fontItalic(), italic);
    }
};

QTEST_MAIN(TestTextWorkspace)
#include "tst_textworkspace.moc"
