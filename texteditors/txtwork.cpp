/*
 * Runs the main window's one code editor and the bars, lists and menu around it. The constructor
 * builds the widgets, registers the actions with the action manager and ties both to slots.
 * setEditor() then swaps documents in and out of the editor, so a slot works on whatever document
 * is bound at that moment, and the slots that change its text or move its cursor ask canEdit()
 * first. Edit and Delete of a template work on the index remembered from the last click in the
 * template list. The global managers may be null, and settings and colours then fall back to
 * default values.
 */
#include "texteditors/txtwork.h"

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "foundation/configman.h"
#include "foundation/msgs.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/savefile.h"
#include "managers/actionman.h"
#include "managers/colorman.h"
#include "managers/presetman.h"
#include "managers/sctrlman.h"
#include "managers/snipman.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "text/synproc.h"
#include "text/syntaxeditor.h"
#include "foundation/paths.h"
#include "texteditors/gotodlg.h"
#include "texteditors/sctrledit.h"
#include "texteditors/snipdlg.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtops.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <deque>

namespace {

// Scope lists for the action manager. add() is passed no length, so each list carries its own end
// mark, -1, which has to stay last when an entry is added.
const int allEditors[] = { 8, -1 };
const int statesEditor[] = { 4, -1 };
const int textEditors[] = { 0, 3, 4, -1 };

// Without a configuration manager the result is an invalid QVariant, which reads as false, 0 or an
// empty string, so callers convert it without a check of their own.
QVariant setting(const char* key)
{
    return configMan ? configMan->settings.value(QLatin1String(key)) : QVariant();
}

void store(const char* key, const QVariant& value)
{
    if (configMan)
        configMan->settings[QLatin1String(key)] = value;
}

// A colour-set entry; a missing one is added black, as reading the set does.
QSyntaxColor colourEntry(const char* name)
{
    if (!colorMan)
        return QSyntaxColor();
    return colorMan->colors[QLatin1String(name)];
}

// Position counts the menu bar's entries from 0. A bar with too few entries, or an entry that is a
// plain action without a submenu, gives null, and the caller then adds nothing.
QMenu* menuAt(QMainWindow* window, int position)
{
    if (!window || !window->menuBar())
        return nullptr;
    const QList<QAction*> menus = window->menuBar()->actions();
    return position < menus.size() ? menus.at(position)->menu() : nullptr;
}

} // namespace

// Sets the foreground, weight and italic only. Whatever else the format already holds, such as a
// background, stays as it was.
void setFmtFromInfo(QTextCharFormat& fmt, const QSyntaxColor& info)
{
    fmt.setForeground(QBrush(info.color));
    // Weight 0 is no valid weight any more (it warns and reads as 1): not
    // bold is the normal weight.
    fmt.setFontWeight(info.bold ? QFont::Bold : QFont::Normal);
    fmt.setFontItalic(info.italic);
}

// Serves both the workspace's editor, through reconfig(), and the editors inside the template
// dialogs, so a new display option added here reaches all of them.
void setTextEditorOptions(QTextEditor* editor)
{
    editor->lineNumbersVisible = setting("code_line_numbers").toBool();
    editor->highlightCurrentLine = setting("code_highlight_line").toBool();
    editor->highlightBlocks = setting("code_highlight_blocks").toBool();
    editor->foldMarkersVisible = setting("code_folding_markers").toBool();
    editor->parenthesesMatching = setting("code_paren_matching").toBool();
    editor->currentLineColor = colourEntry("line").color;
    editor->blockRangeColor = colourEntry("block_range").color;
    setFmtFromInfo(editor->parenthesesFormat, colourEntry("paren"));
    editor->parenthesesRangeFormat.setBackground(QBrush(colourEntry("paren_range").color));
    // Comes last so that the highlight is worked out with the settings and colours assigned above.
    editor->updateBlockHighlight();
}

QTextWorkspace::QTextWorkspace(QInterface* intf, const QString& dataFolder)
    : intf(intf)
    , dataDir(dataFolder.isEmpty() ? QCoreApplication::applicationDirPath() : dataFolder)
{
    QActionManager* actions = intf->actionManager();
    // Registers an action under a fixed name and ties it to a slot of this object. The slot is
    // passed as SLOT() text, which is looked up at run time: a misspelt one still compiles and
    // only warns when the connection is made.
    auto add = [&](const int* scope, const char* name, QTranslationID text, bool checkable,
                   const char* slot) {
        return actions->add(scope, QLatin1String(name), text, checkable, this, slot);
    };
    // Both view actions share one slot. It does not need to know which was toggled, because
    // activate() reads the check state of each.
    viewSctrlList = add(allEditors, "view_sctrl_list", 25, true, SLOT(showSctrlListTextBar(bool)));
    viewTextBar = add(allEditors, "view_text_bar", 26, true, SLOT(showSctrlListTextBar(bool)));

    QMainWindow* window = intf->mainWindow();
    // Without a main window the container has no parent, and only the destructor's delete frees
    // it.
    container = new QWidget(window ? window->centralWidget() : nullptr);

    textBar = new QToolBar(container);
    snippets = new QComboBox(textBar);
    snippets->setToolTip(tr("Code snippets"));
    snippets->setMinimumWidth(200);
    if (snipMan)
        snippets->setModel(snipMan);
    textBar->addWidget(snippets);
    textBar->addAction(add(allEditors, "code_snippet_insert", 426, false, SLOT(snipInsert())));
    textBar->addAction(add(allEditors, "code_snippet_new", 427, false, SLOT(snipNew())));
    textBar->addAction(add(allEditors, "code_snippet_edit", 428, false, SLOT(snipEdit())));
    errors = new QComboBox(textBar);
    errors->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    textBar->addWidget(errors);

    tabBar = new QTabBar(container);
    tabBar->setExpanding(false);
    tabBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tabBar->setMovable(true);
    tabBar->setTabsClosable(true);
    tabBar->hide();

    editor = new QTextEditor(container);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);

    sctrlBar = new QToolBar(container);
    sctrlBar->setFloatable(false);
    sctrlBar->hide();
    sctrlBar->addAction(add(statesEditor, "st_sctrl_new", 218, false, SLOT(sCtrlNew())));
    sctrlBar->addAction(add(statesEditor, "st_sctrl_edit", 219, false, SLOT(sCtrlEdit())));
    sctrlBar->addAction(add(statesEditor, "st_sctrl_delete", 220, false, SLOT(sCtrlDel())));

    sctrlList = new QListView(container);
    sctrlList->setMinimumWidth(125);
    sctrlList->setMaximumWidth(125);
    // A QModelIndex is a plain row and column that does not follow its item. With row 2
    // remembered, a row inserted at 0 would leave the index on the template that used to be in row
    // 1. The three signals come before the model changes, so the index is dropped in time.
    if (sctrlsMan) {
        sctrlList->setModel(sctrlsMan);
        connect(sctrlsMan, &QAbstractItemModel::modelAboutToBeReset, this,
            &QTextWorkspace::forgetSCtrl);
        connect(sctrlsMan, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &QTextWorkspace::forgetSCtrl);
        connect(sctrlsMan, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &QTextWorkspace::forgetSCtrl);
    }

    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(tabBar);
    left->addWidget(textBar);
    left->addWidget(editor);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(sctrlBar);
    right->addWidget(sctrlList);
    row->addLayout(left);
    row->addLayout(right);

    // Created without a parent, since it is shown in two places, the window's menu bar and the
    // editor's context menu. Adding it to a menu does not pass ownership, so the destructor
    // deletes it.
    codeMenu = new QMenu;
    QAction* actGoto = add(textEditors, "txt_goto", 58, false, SLOT(goToLine()));
    QAction* actPrevError = add(textEditors, "txt_prev_error", 59, false, SLOT(prevError()));
    QAction* actNextError = add(textEditors, "txt_next_error", 60, false, SLOT(nextError()));
    QAction* actPrevDepr = add(textEditors, "txt_prev_deprecation", 61, false, SLOT(prevDepr()));
    QAction* actNextDepr = add(textEditors, "txt_next_deprecation", 62, false, SLOT(nextDepr()));
    QAction* actComment = add(textEditors, "txt_comment", 63, false, SLOT(comment()));
    codeMenu->addAction(actGoto);
    codeMenu->addAction(actPrevError);
    codeMenu->addAction(actNextError);
    codeMenu->addAction(actPrevDepr);
    codeMenu->addAction(actNextDepr);
    codeMenu->addSeparator();
    codeMenu->addAction(actComment);
    QTranslationUnit::trMenu(codeMenu, 57);

    editor->completerFromFile(dataDir + QStringLiteral("/completer.xml"));

    // activated() reports a choice by the user, not a change made by code. Giving the message list
    // another model in setEditor() therefore does not move the cursor.
    connect(snippets, SIGNAL(activated(int)), this, SLOT(snipActivated(int)));
    connect(errors, SIGNAL(activated(int)), this, SLOT(errorActivated(int)));
    connect(editor, &QWidget::customContextMenuRequested, this, &QTextWorkspace::showContextMenu);
    // A click remembers the template for Edit and Delete, a double click inserts it. The first
    // click of a double click also emits clicked(), so an inserted template is remembered too.
    connect(sctrlList, &QAbstractItemView::doubleClicked, this, &QTextWorkspace::insertSCtrl);
    connect(sctrlList, &QAbstractItemView::clicked, this, &QTextWorkspace::selectSCtrl);

    // The menus are found by place, the second and third of the bar. Putting a new menu in front
    // of them would send these entries to the wrong one.
    if (QMenu* edit = menuAt(window, 1)) {
        edit->addSeparator();
        edit->addMenu(codeMenu);
    }
    if (QMenu* view = menuAt(window, 2)) {
        view->addSeparator();
        view->addAction(viewSctrlList);
        view->addAction(viewTextBar);
    }

    const QList<QPair<const char*, QAction*>> controls
        = { { "view_sctrl_list", viewSctrlList }, { "view_text_bar", viewTextBar },
              { "txt_goto", actGoto }, { "txt_prev_error", actPrevError },
              { "txt_next_error", actNextError }, { "txt_prev_deprecation", actPrevDepr },
              { "txt_next_deprecation", actNextDepr }, { "txt_comment", actComment } };
    for (const auto& c : controls)
        intf->addControl(QLatin1String(c.first), new QInterfaceControlAction(c.second));

    // Checked quietly: the controller is still being built, nothing to switch.
    viewSctrlList->blockSignals(true);
    viewTextBar->blockSignals(true);
    viewSctrlList->setChecked(setting("show_sctrl_list").toBool());
    viewTextBar->setChecked(setting("show_text_bar").toBool());
    viewSctrlList->blockSignals(false);
    viewTextBar->blockSignals(false);
}

QTextWorkspace::~QTextWorkspace()
{
    // Read back at the end of the constructor, so both view choices carry over through the
    // configuration's settings.
    store("show_sctrl_list", viewSctrlList->isChecked());
    store("show_text_bar", viewTextBar->isChecked());
    delete sctrlBar;
    delete codeMenu;
    // The controller's stack may have taken the container already.
    delete container;
}

void QTextWorkspace::activate()
{
    QInterfaceWorkspace::activate();
    tabBar->setVisible(tabBar->count() > 0);
    textBar->setVisible(viewTextBar->isChecked());
    QInterfaceEditor* current = intf->editor(intf->currentEditor());
    // The template list needs three things: its action checked, a current editor, and the
    // templates bit among that editor's areas. The bar with New, Edit and Delete follows the list.
    const bool sctrl = viewSctrlList->isChecked() && current && (current->areas() & QAreaTemplates);
    sctrlList->setVisible(sctrl);
    sctrlBar->setVisible(sctrl);
    // The unique connection keeps repeated calls of activate() from stacking up, so one change of
    // the modified state emits modified() once. deactivate() takes the connection away again.
    connect(editor, &QPlainTextEdit::modificationChanged, this,
        &QTextWorkspace::modificationChanged, Qt::UniqueConnection);
}

// With the connection gone, changes in the editor no longer emit modified(). The template list and
// its bar follow the check state alone here, without the areas test that activate() makes.
void QTextWorkspace::deactivate()
{
    QInterfaceWorkspace::deactivate();
    disconnect(
        editor, &QPlainTextEdit::modificationChanged, this, &QTextWorkspace::modificationChanged);
    tabBar->setVisible(tabBar->count() > 0);
    textBar->setVisible(viewTextBar->isChecked());
    sctrlList->setVisible(viewSctrlList->isChecked());
    sctrlBar->setVisible(viewSctrlList->isChecked());
}

void QTextWorkspace::reconfig()
{
    const int s = presetMan ? presetMan->scaleToDPI(16) : 16;
    textBar->setIconSize(QSize(s, s));
    setTextEditorOptions(editor);

    QFont font(setting("font_name").toString(), setting("font_size").toInt());
    font.setFixedPitch(true);
    if (synColors) {
        synColors->setFont(font, false);
        if (colorMan)
            synColors->fromMap(colorMan->colors);
    }
    // Without open projects there is no document to restyle, so no progress window is created. The
    // editor options and syntax colours above are applied in either case.
    const int count = intf->projectCount();
    if (count == 0)
        return;
    // The window runs the event loop once shown: every project stays until
    // its documents have the new font.
    QList<QProject*> all;
    // A deque builds each job in place and never relocates it when it grows, so ProjectJob needs
    // no copy or move. Being declared before the progress window, the jobs are also released after
    // it has gone.
    std::deque<QInterface::ProjectJob> held;
    for (int i = 0; i < count; ++i) {
        // The pointers are collected up front: if the list of projects changes while the progress
        // window runs events, the loop below still visits exactly the projects held here.
        all << intf->project(i);
        held.emplace_back(intf, all.last());
    }
    QProgress progress(intf->mainWindow(), false, tr("Applying new options..."));
    progress.setRange(0, uint(count));
    // A project may lack any of these documents, and a document may lack a syntax processor. The
    // font goes on each document rather than on the editor, because documents are swapped through
    // the one editor.
    auto apply = [&font](QSyntaxTextEditor* doc) {
        if (!doc)
            return;
        doc->document()->setDefaultFont(font);
        if (QSyntaxProcessor* p = doc->syntaxProcessor())
            p->rehighlight();
    };
    for (int i = 0; i < count; ++i) {
        QProject* p = all.at(i);
        apply(p->definitions());
        apply(p->commands());
        apply(p->animationText());
        for (int s = 0; s < p->statesCount(); ++s)
            apply(p->states(s));
        progress.setPosition(uint(i));
    }
}

void QTextWorkspace::retranslate(QTranslationUnit*)
{
    QTranslationUnit::trMenu(codeMenu, 57);
    snippets->setToolTip(tr("Code snippets"));
}

void QTextWorkspace::setEditor(QSyntaxTextEditor* doc)
{
    if (!doc) {
        // A null document makes QPlainTextEdit create an empty one of its own. That one carries no
        // syntax editor data, so canEdit() turns false. The message list keeps its last model,
        // which is why errorActivated() asks canEdit() too.
        editor->setDocument(nullptr);
        return;
    }
    errors->setModel(doc->messages());
    // Copied before the document is bound, so that cursor changes reported during the binding
    // cannot alter the position restored below.
    QTextLinePos pos = doc->linePos;
    editor->setDocument(doc->document());
    editor->setCurrentLine(pos);
}

bool QTextWorkspace::canEdit() const
{
    return !editor->isReadOnly() && QSyntaxTextEditorData::of(editor->document());
}

// Lets the user pick another encoding for the bound document. The choice is kept in both branches,
// but the text is read again only if the file exists and the user agrees. Otherwise the text stays
// as it is.
void QTextWorkspace::statusClicked()
{
    QSyntaxTextEditorData* data = QSyntaxTextEditorData::of(editor->document());
    if (!data)
        return;
    QSyntaxTextEditor* doc = data->owner;
    EncDlg dlg(intf->mainWindow(), data->codec);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int index = dlg.index();
    if (index < 0)
        return;
    const QString file = doc->fileName();
    if (!file.isEmpty() && QFileInfo::exists(file)
        && QPrompt::question(intf->mainWindow(), tr("Reload"),
               tr("Do you want to reload the file using the specified encoding?"),
               QPrompt::Yes | QPrompt::No, QPrompt::Yes)
            == QPrompt::Yes) {
        doc->chooseCodec(index);
        doc->fromFile(file, unsigned(index), true);
    } else {
        doc->chooseCodec(index);
    }
    // The status bar names the codec: the editor's report refreshes it.
    const QTextCursor c = editor->textCursor();
    // The point carries the line in x and the column in y, both from 0: the third line, fifth
    // column is QPoint(2, 4).
    emit editor->cursorChanged(QPoint(c.blockNumber(), c.positionInBlock()));
}

// The flag is ignored because both directions matter: the displayed name has to change when the
// document becomes modified and again when it returns to unmodified.
void QTextWorkspace::modificationChanged(bool)
{
    emit modified();
    intf->updateEditorName();
}

void QTextWorkspace::showContextMenu(QPoint pt)
{
    QMenu* menu = editor->createStandardContextMenu();
    menu->addSeparator();
    // The standard menu belongs to the caller and is deleted below. The shared Code menu is only
    // referenced by it and survives that delete.
    menu->addMenu(codeMenu);
    menu->exec(editor->mapToGlobal(pt));
    delete menu;
}

// Switches to the editor that is already current, so that the bars are laid out again by the check
// states activate() reads.
void QTextWorkspace::showSctrlListTextBar(bool)
{
    intf->switchEditor(intf->currentEditor());
}

void QTextWorkspace::goToLine()
{
    if (!canEdit())
        return;
    QTextDocument* doc = editor->document();
    GtoToDlg dlg(container->parentWidget(), editor->textCursor().blockNumber() + 1);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int v = dlg.getValue();
    int line = v - 1;
    // The dialog counts lines from 1, the editor from 0. In a document of 10 lines, 10 goes to
    // index 9 without a question, while 11 asks first, and anything but Yes leaves the cursor
    // alone.
    if (v > doc->blockCount()) {
        if (QPrompt::question(container->parentWidget(), QTranslationUnit::trText(58),
                tr("Invalid line! Do you want go to the last line?"), QPrompt::Yes | QPrompt::No,
                QPrompt::Yes)
            != QPrompt::Yes)
            return;
        line = doc->lineCount() - 1;
    }
    // An entry of 0 gives line -1, which would become a huge number as unsigned, so it is raised
    // to the first line.
    editor->setCurrentLine(unsigned(std::max(line, 0)), QLineTop);
}

// The type is compared with that of the syntax messages: the error slots pass 0, the deprecation
// slots 1. When no message lies that way the search returns the cursor it was given, so the caret
// stays.
void QTextWorkspace::navigate(int type, bool forward)
{
    if (!canEdit())
        return;
    const QTextCursor c = editor->textCursor();
    editor->setTextCursor(forward ? nextMessage(c, type) : prevMessage(c, type));
}

void QTextWorkspace::nextError()
{
    navigate(0, true);
}

void QTextWorkspace::prevError()
{
    navigate(0, false);
}

void QTextWorkspace::nextDepr()
{
    navigate(1, true);
}

void QTextWorkspace::prevDepr()
{
    navigate(1, false);
}

void QTextWorkspace::comment()
{
    if (!canEdit())
        return;
    // The editor's cursor is replaced by the working one, which leaves the caret at the start of
    // the last line handled.
    editor->setTextCursor(commentLines(editor->textCursor()));
}

// Takes the same path as picking an entry in the list. With nothing chosen the index is -1, which
// snipActivated() turns away.
void QTextWorkspace::snipInsert()
{
    snipActivated(snippets->currentIndex());
}

// Only reads the selection, so it works without an editable document. Qt separates the lines of
// selected text with a paragraph separator character, which is turned into a newline for the
// snippet.
void QTextWorkspace::snipNew()
{
    // The selection is the new snippet's code, even when it happens to name
    // a file.
    SnipDlg dlg(container->parentWidget(),
        editor->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
        SnipDlg::FromText);
    dlg.exec();
}

void QTextWorkspace::snipEdit()
{
    // The file is named by the entry's own name: the combo shows the
    // translated one, which names no file.
    const QString file = currentSnippetFile();
    if (file.isEmpty())
        return;
    SnipDlg dlg(container->parentWidget(), file, SnipDlg::OpenFile);
    dlg.exec();
}

// The combo shows snipMan itself as its model, so a row of the combo is also the entry's index
// there. An entry "loop" gives "loop.xml" in the manager's folder.
QString QTextWorkspace::currentSnippetFile() const
{
    const int i = snippets->currentIndex();
    if (!snipMan || i < 0 || i >= snipMan->count())
        return QString();
    return snipMan->path() + QLatin1Char('/') + (*snipMan)[i] + QStringLiteral(".xml");
}

void QTextWorkspace::snipActivated(int index)
{
    if (!canEdit() || !snipMan || index < 0)
        return;
    QString text = snipMan->snippet(unsigned(index));
    if (text.isEmpty())
        return;
    const QString marker = QStringLiteral("CURSOR");
    // Only the first marker sets the caret, though every one is removed. Later markers lie behind
    // p, so removing them does not shift it.
    const int p = int(text.indexOf(marker));
    if (p >= 0)
        text.remove(marker);
    QTextCursor c = editor->textCursor();
    c.insertText(text);
    // The caret stands behind the inserted text and goes back by what follows the marker. "if
    // CURSOR end" has p = 3 and becomes "if  end" with 7 characters, so it moves back 4 and lands
    // between the two spaces.
    if (p >= 0)
        c.movePosition(
            QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, int(text.size()) - p);
    editor->setTextCursor(c);
    editor->setFocus();
}

void QTextWorkspace::errorActivated(int index)
{
    // Before the first setEditor() the list still has the combo's default model. The cast then
    // gives null and the choice is ignored.
    auto* msgs = qobject_cast<QMessages*>(errors->model());
    if (!msgs || index < 0 || index >= msgs->size() || !canEdit())
        return;
    const QMsg& m = msgs->at(index);
    // The text may have become shorter than the message remembers. A line past the end gives an
    // invalid block and nothing happens.
    const QTextBlock block = editor->document()->findBlockByNumber(m.line);
    if (!block.isValid())
        return;
    QTextCursor c(block);
    // A block's length counts its line end, so length - 1 is the column behind the last character.
    // For "abc" the length is 4, and a message index of 10 is held to column 3.
    c.setPosition(block.position() + qBound(0, m.index, block.length() - 1));
    editor->setTextCursor(c);
    editor->setFocus();
}

namespace {

const QString newTemplateText = QStringLiteral("[State ]\ntype = ");

// Uses sctrlsMan unchecked, so callers test it first. The name is the one the list shows, without
// the suffix.
QString templateFile(const QString& name)
{
    return sctrlsMan->path() + QLatin1Char('/') + name + QStringLiteral(".sctrl");
}

// A template is written in the locale's encoding, through a save file so a
// failed write leaves the old template whole; a failure is shown once.
void writeTemplate(QWidget* parent, const QString& file, const QString& text)
{
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        QStringEncoder encoder(QStringConverter::System);
        const QByteArray bytes = encoder.encode(text);
        // A short write, or -1 for a failed one, does not match the size, so the commit is skipped
        // and the old file stays. A failed open goes straight to the warning.
        if (out.write(bytes) == bytes.size() && commitWhole(out))
            return;
        out.cancelWriting();
    }
    QPrompt::warning(parent, QCoreApplication::translate("QTextWorkspace", "State controller"),
        QCoreApplication::translate("QTextWorkspace", "Cannot write the file %1:\n%2")
            .arg(QDir::toNativeSeparators(file), out.errorString()));
}

} // namespace

void QTextWorkspace::insertSCtrl(QModelIndex index)
{
    if (!sctrlsMan || !index.isValid() || !index.model() || !canEdit())
        return;
    editor->setFocus();
    // textCursor() returns a copy, but inserting through it edits the document itself. The
    // template replaces a selection, or goes in at the caret.
    editor->textCursor().insertText(
        sctrlsMan->text(index, setting("default_codepage").toUInt()));
}

void QTextWorkspace::selectSCtrl(QModelIndex index)
{
    selectedSctrl = index;
}

void QTextWorkspace::forgetSCtrl()
{
    // A re-read list may hold another template in the remembered row: Edit
    // and Delete wait for the next click.
    selectedSctrl = QModelIndex();
}

// Asks for the text first and for the file name second. Cancelling either dialog writes nothing.
void QTextWorkspace::sCtrlNew()
{
    if (!sctrlsMan)
        return;
    QWidget* parent = intf->mainWindow();
    SCtrlEdit dlg(parent, newTemplateText);
    setTextEditorOptions(dlg.editor);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QString name = getSaveFileNameWithExtension(
        parent, QTranslationUnit::trText(211), sctrlsMan->path(), tr("State controller (*.sctrl)"));
    if (name.isEmpty())
        return;
    // One suffix, whether the dialog added it or the user typed it: the list
    // names a template by its file name without the last suffix.
    const QString suffix = QStringLiteral(".sctrl");
    if (!name.endsWith(suffix))
        name += suffix;
    writeTemplate(parent, name, dlg.text());
    sctrlsMan->update();
}

void QTextWorkspace::sCtrlEdit()
{
    if (!sctrlsMan || !selectedSctrl.isValid())
        return;
    // Taken before the dialog opens, because its event loop may let the list be read again, and
    // forgetSCtrl() then clears the remembered index. The file is later written under this copied
    // name.
    const QString name = selectedSctrl.data().toString();
    QWidget* parent = intf->mainWindow();
    SCtrlEdit dlg(parent, sctrlsMan->text(selectedSctrl, setting("default_codepage").toUInt()));
    setTextEditorOptions(dlg.editor);
    if (dlg.exec() != QDialog::Accepted)
        return;
    writeTemplate(parent, templateFile(name), dlg.text());
}

void QTextWorkspace::sCtrlDel()
{
    if (!sctrlsMan || !selectedSctrl.isValid())
        return;
    // Copied for the same reason as in sCtrlEdit(): the question below runs an event loop, during
    // which the remembered index may be cleared.
    const QString name = selectedSctrl.data().toString();
    // With confirmation switched off the question is skipped and the file goes at once. With it
    // on, any answer but Yes keeps the file.
    if (setting("confirm_delete").toBool()
        && QPrompt::question(intf->mainWindow(), tr("Delete"),
               tr("Do you really want to delete the state controller?"), QPrompt::Yes | QPrompt::No,
               QPrompt::Yes)
            != QPrompt::Yes)
        return;
    QFile::remove(templateFile(name));
    sctrlsMan->update();
}
