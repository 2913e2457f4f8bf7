/*
 * Runs the editor of a project's state files as tabs in the shared text workspace. The tab bar and
 * the project's list of states must keep the same order, since one index addresses both. A tab
 * switch ends in tabChanged(), which picks currentDocument, gives its outline to the tree and
 * binds it to the code editor; the file commands and tools then work on that document. activate()
 * rebuilds the tabs and connects their signals, and deactivate() undoes both. The variable log,
 * PalFX and throw tools run a dialog first and then insert generated text as a single undo step.
 */
#include "texteditors/intf_st.h"

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "app/shellfactories.h"
#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "managers/actionman.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "text/mugenhier.h"
#include "text/synproc.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtwork.h"
#include "texteditors/vardlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTreeView>

#include <exception>
#include <memory>

namespace {

const QString projPath = QStringLiteral("proj_path");
// saveAs() offers these entries as they are, while open() puts a combined entry for all four
// extensions in front of them.
const QString stateFilters
    = QStringLiteral("Constants (*.cns);;States (*.st);;Text (*.txt);;Lua script (*.lua)");

struct ActionInfo {
    const char* name;
    const char* slot;
    bool checkable;
    bool tool; // enabled only while there is a state file
};

// The position of a row matters: the constructor gives row i the translation ID 209 + i, so
// st_open in row 1 gets 210, and it puts the separator after row 3. A new row in the middle shifts
// the IDs behind it.
const ActionInfo actionInfo[9] = {
    { "st_new", SLOT(clear()), false, false },
    { "st_open", SLOT(open()), false, false },
    { "st_save", SLOT(save()), false, false },
    { "st_saveas", SLOT(saveAs()), false, false },
    { "st_var_list", SLOT(varList(bool)), true, true },
    { "st_var_log", SLOT(varLog()), false, true },
    { "st_palfx", SLOT(palFXEditor()), false, true },
    { "st_offset", SLOT(offsetViewer()), false, true },
    { "st_throw", SLOT(throwCreator()), false, true },
};

int defaultCodec()
{
    // Both a missing configMan and a missing setting give 0.
    return configMan ? configMan->settings.value(QStringLiteral("default_codepage")).toInt() : 0;
}

// One variable kind's log: a header, a line per variable, an empty line.
// `kind` 0 reads the integer variables, 1 the float ones.
void writeVariables(
    QTextCursor& c, const QList<QSyntaxTextEditor*>& docs, int kind, const VarDlgInfo& info)
{
    const int count = kind == 0 ? QMugenSyntaxHierarchy::IntegerVariables
                                : QMugenSyntaxHierarchy::FloatVariables;
    // One list per variable number, filled from all documents before anything is written, so uses
    // of var(3) in several files end up on the same log entry in document order.
    QList<QStringList> labels(count);
    for (QSyntaxTextEditor* doc : docs) {
        QSyntaxProcessor* proc = doc ? doc->syntaxProcessor() : nullptr;
        auto* outline = proc ? qobject_cast<QMugenSyntaxHierarchy*>(proc->hierarchy()) : nullptr;
        // A Lua or plain outline has no index; an empty text has no groups.
        if (!outline || !outline->varRoot || outline->varRoot->children.size() < 2)
            continue;
        for (const QVarNode* variable :
            std::as_const(outline->varRoot->children.at(kind)->children)) {
            // The number serves as the index into labels, so one outside 0 to count - 1 is left
            // out of the log.
            if (variable->number < 0 || variable->number >= count)
                continue;
            for (const QVarNode* use : std::as_const(variable->children))
                labels[variable->number].append(use->block ? use->block->text : QString());
        }
    }
    c.insertText(kind == 0
            ? QStringLiteral(
                ";---------------------- Integer variable list ----------------------\n\n")
            : QStringLiteral(
                ";---------------------- Float variable list ----------------------\n\n"));
    const QString line
        = kind == 0 ? QStringLiteral(";%1var(%2):= %3\n") : QStringLiteral(";%1fvar(%2):= %3\n");
    for (int n = 0; n < count; ++n) {
        if (info.onlyUsed && labels.at(n).isEmpty())
            continue;
        // The labels go in with the last arg, so a "%1" inside a label is not taken for a marker.
        // The padding aligns one-digit numbers: 5 gives "; var(5):= " and 12 gives ";var(12):= ".
        c.insertText(line.arg(n < 10 ? QStringLiteral(" ") : QString())
                         .arg(n)
                         .arg(stringFmt(info.stateDefFormat, info.singleLine, labels.at(n))));
    }
    c.insertText(QStringLiteral("\n"));
}

} // namespace

QString stringFmt(unsigned char format, bool singleLine, const QStringList& labels)
{
    // The number needs white space behind it, so a label that is a number
    // alone is written whole (the same text). As the toolkit's older
    // expressions read them, "." takes any character and "$" is the very end.
    const auto options = QRegularExpression::DotMatchesEverythingOption;
    // With the label "200 - Stand" this captures "200", and the next expression captures "Stand".
    // A bare "200" matches neither and is written whole.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\-?\\d+)\\s"), options);
    static const QRegularExpression name(
        QStringLiteral("^\\s*\\-?\\d+\\s*\\-\\s*(.*)\\z"), options);
    static const QRegularExpression whole(QStringLiteral("^(.*)\\z"), options);
    const QRegularExpression& rx = format == 0 ? number : format == 1 ? name : whole;
    // The semicolon keeps each further line a comment, and its ten spaces put the label under the
    // first one of a line such as "; var(5):= ".
    const QString separator = singleLine ? QStringLiteral(", ") : QStringLiteral("\n;          ");
    QString text;
    for (const QString& label : labels) {
        // The test is on the text so far, not on the position, so empty labels at the front leave
        // no separator behind.
        if (!text.isEmpty())
            text += separator;
        const QRegularExpressionMatch m = rx.match(label, 0, QRegularExpression::NormalMatch,
            QRegularExpression::AnchorAtOffsetMatchOption);
        text += m.hasMatch() ? m.captured(1) : label;
    }
    return text;
}

QStatesEditor::QStatesEditor(QInterface* intf)
    : QTextDocumentEditor(intf)
{
    QMainWindow* window = intf->mainWindow();
    QMenuBar* bar = window ? window->menuBar() : nullptr;
    menu = new QMenu(bar);
    if (bar) {
        // The menu goes in front of the last but one: with five menus it is inserted before the
        // one at index 3. With fewer than two it is simply appended.
        const QList<QAction*> menus = bar->actions();
        if (menus.size() >= 2)
            bar->insertAction(menus.at(menus.size() - 2), menu->menuAction());
        else
            bar->addAction(menu->menuAction());
    }
    const int scope[] = { int(QEditorStates), -1 };
    for (int i = 0; i < 9; ++i) {
        const ActionInfo& a = actionInfo[i];
        // Only the tool actions are tied to enabled(bool), which updateEnabled() emits; the file
        // commands stay usable without a state file, since they are the way to get one.
        QAction* action
            = intf->actionManager()->add(scope, QLatin1String(a.name), QTranslationID(209 + i),
                a.checkable, this, a.slot, a.tool ? SIGNAL(enabled(bool)) : nullptr);
        menu->addAction(action);
        if (i == 3)
            menu->addSeparator();
        intf->addControl(QLatin1String(a.name), new QInterfaceControlAction(action));
    }
    intf->addControl(QStringLiteral("st_tree"),
        new QInterfaceControlWidget(QInterfaceControlType(11), 438, this,
            SLOT(viewSelItem(QModelIndex)), nullptr, nullptr));
    // The lookup needs the control added just above. The cast may give null, which is why
    // tabChanged() tests tree before using it.
    tree = qobject_cast<QTreeView*>(intf->control(QStringLiteral("st_tree"), 0));
    QTranslationUnit::trMenu(menu, 208);
}

void QStatesEditor::setProject(QProject* p)
{
    project = p;
    data = nullptr;
    if (!p)
        return;
    // The remembered tab lives with the project, so a project that is set again finds its old data
    // here and no second object is created.
    data = p->findChild<QStatesEditorData*>(QString(), Qt::FindDirectChildrenOnly);
    if (!data)
        data = new QStatesEditorData(p);
}

void QStatesEditor::retranslate(QTranslationUnit*)
{
    QTranslationUnit::trMenu(menu, 208);
}

int QStatesEditor::stateCount() const
{
    return project ? project->statesCount() : 0;
}

QString QStatesEditor::tabText(QSyntaxTextEditor* doc)
{
    QString text = doc->title();
    if (doc->document()->isModified())
        text += QLatin1Char('*');
    return text;
}

void QStatesEditor::updateEnabled()
{
    // The code editor is shared with other editors, so its read-only state is touched only while
    // this one is current. Without a state file there is no document to type into.
    const bool has = stateCount() > 0;
    emit enabled(has);
    work->tabBar->setVisible(has);
    if (intf->currentEditor() == QEditorStates)
        work->editor->setReadOnly(!has);
}

// connectUnique keeps a repeated activate() from connecting a slot twice. Each connection here
// needs its counterpart in disconnectTabs(), or this editor would keep reacting to a workspace
// used by another.
void QStatesEditor::connectTabs()
{
    QTabBar* bar = work->tabBar;
    connectUnique(bar, SIGNAL(currentChanged(int)), this, SLOT(tabChanged(int)));
    connectUnique(bar, SIGNAL(tabMoved(int, int)), this, SLOT(tabMoved(int, int)));
    connectUnique(bar, SIGNAL(tabCloseRequested(int)), this, SLOT(tabClosed(int)));
    connectUnique(work, SIGNAL(modified()), this, SLOT(textChanged()));
    connectUnique(work->editor, SIGNAL(textChanged()), this, SLOT(textChanged()));
}

void QStatesEditor::disconnectTabs()
{
    QTabBar* bar = work->tabBar;
    disconnect(bar, SIGNAL(currentChanged(int)), this, SLOT(tabChanged(int)));
    disconnect(bar, SIGNAL(tabMoved(int, int)), this, SLOT(tabMoved(int, int)));
    disconnect(bar, SIGNAL(tabCloseRequested(int)), this, SLOT(tabClosed(int)));
    disconnect(work, SIGNAL(modified()), this, SLOT(textChanged()));
    disconnect(work->editor, SIGNAL(textChanged()), this, SLOT(textChanged()));
}

void QStatesEditor::removeTabs()
{
    // Counting down keeps the remaining indexes valid while tabs disappear.
    for (int i = work->tabBar->count() - 1; i >= 0; --i)
        work->tabBar->removeTab(i);
}

void QStatesEditor::activate(bool current)
{
    QTextDocumentEditor::activate(current);
    updateEnabled();
    if (!current)
        return;
    // Tabs are rebuilt from the project each time, because deactivate() empties the bar.
    removeTabs();
    for (int i = 0; i < stateCount(); ++i)
        work->tabBar->addTab(tabText(project->states(i)));
    connectTabs();
    work->tabBar->show();
    // The remembered tab may lie behind a list that has shrunk since; the
    // last tab stands in for it then.
    int index = data ? data->currentTab : 0;
    // With a remembered tab 4 and three tabs left, index becomes 2. With no tabs it becomes -1,
    // and the tabChanged(-1) below then clears the outline tree.
    if (index >= work->tabBar->count())
        index = work->tabBar->count() - 1;
    const int before = work->tabBar->currentIndex();
    work->tabBar->setCurrentIndex(index);
    // Selecting the tab that is current already reports nothing (the first
    // addTab made tab 0 current before the connection).
    if (work->tabBar->currentIndex() == before)
        tabChanged(work->tabBar->currentIndex());
}

void QStatesEditor::deactivate()
{
    if (currentDocument)
        disconnect(currentDocument, SIGNAL(hierarchyUpdated()), this, SLOT(updated()));
    currentDocument = nullptr;
    // The signals must be cut before the tabs are removed; otherwise each removal could run
    // tabChanged(), which would bind documents again and overwrite the remembered tab.
    disconnectTabs();
    work->tabBar->hide();
    removeTabs();
    QTextDocumentEditor::deactivate();
    // updateEnabled() may have locked the shared code editor, so the lock is lifted for whichever
    // editor uses it next.
    work->editor->setReadOnly(false);
}

void QStatesEditor::navigateTo(int fileIndex, int column, int line)
{
    // The tab is switched before the base class moves the cursor, so that the position applies to
    // the requested file. An index out of range leaves the current tab in place.
    if (fileIndex >= 0 && fileIndex < work->tabBar->count())
        work->tabBar->setCurrentIndex(fileIndex);
    QTextDocumentEditor::navigateTo(fileIndex, column, line);
}

void QStatesEditor::clear()
{
    if (!project)
        return;
    // Switching comes before addStates(): activate() builds a tab for each document the project
    // holds, so one added earlier could get a tab there and a second one below.
    switchToThisEditor();
    // The counter is shared by all projects and is not reset, so titles go on counting through the
    // whole run of the program.
    static int counter = 0;
    ++counter;
    const QString title = tr("States %1").arg(counter);
    // The project gets the document before the bar gets the tab. The first tab added to an empty
    // bar becomes current at once, and tabChanged(0) would find no document if the order were
    // reversed.
    project->addStates(title);
    work->tabBar->addTab(title);
    work->tabBar->setCurrentIndex(work->tabBar->count() - 1);
    updateEnabled();
}

void QStatesEditor::open()
{
    if (!project)
        return;
    const QString filter = QTranslationUnit::trText(429)
        + QStringLiteral(" (*.cns *.st *.txt *.lua);;") + stateFilters;
    const QString path = QStdDialogs::getOpenFileName(intf->mainWindow(),
        QTranslationUnit::trText(210), project->folders.value(projPath), filter);
    // Cancelling returns before the switch, so it changes neither the editor nor the project.
    if (path.isEmpty())
        return;
    switchToThisEditor();
    QSyntaxTextEditor* doc = project->addStates(QString());
    // The file is read before the tab is made, so that tabText() sees the title the document has
    // after loading.
    doc->fromFile(path, unsigned(defaultCodec()), false);
    work->tabBar->addTab(tabText(doc));
    work->tabBar->setCurrentIndex(work->tabBar->count() - 1);
    updateEnabled();
}

void QStatesEditor::save()
{
    if (!currentDocument)
        return;
    switchToThisEditor();
    // Whenever the document's own save() reports false, the user is asked for a path instead.
    if (!currentDocument->save())
        saveAs();
}

void QStatesEditor::saveAs()
{
    if (!currentDocument || !project)
        return;
    const QString path = getSaveFileNameWithExtension(intf->mainWindow(),
        QTranslationUnit::trText(211), project->folders.value(projPath), stateFilters);
    if (path.isEmpty())
        return;
    switchToThisEditor();
    QSyntaxTextEditor* doc = currentDocument;
    // UTF-8 needs both a definitions version other than 0 and the user's setting; otherwise the
    // text is written in the document's codec.
    const bool utf8 = project->definitions()->version() != 0 && intf->saveAsUnicode();
    if (!doc->toFile(path, utf8, false)) {
        // A character the codec lacks has been named by the document; any
        // other failure is named here. The document keeps its name and
        // stays modified.
        QByteArray bytes;
        // The text is encoded once more only to tell the causes apart: if that succeeds, the
        // characters were not the problem and the file itself could not be written.
        if (utf8 || doc->encodeText(doc->rawText(), &bytes))
            QPrompt::warning(intf->mainWindow(), QTranslationUnit::trText(211),
                tr("The file \"%1\" could not be written.").arg(QDir::toNativeSeparators(path)));
    }
    // Refreshes the tab on success and failure alike, so the title and the "*" follow the
    // document's actual state.
    textChanged();
}

void QStatesEditor::replace(const QString& source, const QString& dest,
    const QMap<QQuickFindOption, bool>& options, bool all)
{
    QTextDocumentEditor::replace(source, dest, options, all);
    if (all && currentDocument)
        textChanged();
}

void QStatesEditor::textChanged()
{
    if (!currentDocument)
        return;
    // Relies on the current tab belonging to currentDocument. While tabs are being exchanged
    // currentDocument is null, and the slot returns early.
    const int index = work->tabBar->currentIndex();
    if (index >= 0)
        work->tabBar->setTabText(index, tabText(currentDocument));
}

void QStatesEditor::cursorChanged(QPoint pos)
{
    QTextDocumentEditor::cursorChanged(pos);
    if (!currentDocument)
        return;
    // The point carries the line in x and the column in y. The scroll position is stored with
    // them, so the document holds its complete view position.
    currentDocument->linePos.line = pos.x();
    currentDocument->linePos.column = pos.y();
    currentDocument->linePos.scroll = work->editor->verticalScrollBar()->value();
}

void QStatesEditor::viewSelItem(QModelIndex index)
{
    if (!active || !currentDocument || !currentDocument->syntaxProcessor())
        return;
    const int line = currentDocument->syntaxProcessor()->hierarchy()->lineNo(index);
    work->editor->setCurrentLine(unsigned(std::max(line - 1, 0)), QLineTop);
    work->editor->setFocus();
}

void QStatesEditor::tabChanged(int index)
{
    // Only the document on display may report outline changes, so the old one is disconnected
    // before its pointer is dropped.
    if (currentDocument)
        disconnect(currentDocument, SIGNAL(hierarchyUpdated()), this, SLOT(updated()));
    currentDocument = nullptr;
    if (index < 0 || index >= stateCount()) {
        if (tree)
            tree->setModel(nullptr);
        return;
    }
    if (data)
        data->currentTab = index;
    currentDocument = project->states(index);
    QSyntaxHierarchy* outline = currentDocument->syntaxProcessor()
        ? currentDocument->syntaxProcessor()->hierarchy()
        : nullptr;
    // The mode is set before the tree receives the model, so a document opened while the variable
    // list is switched on shows variables from the start.
    if (outline)
        outline->setMode(varListMode ? QSyntaxHierarchyVariables : QSyntaxHierarchySections);
    if (tree)
        tree->setModel(outline);
    work->setEditor(currentDocument);
    connectUnique(currentDocument, SIGNAL(hierarchyUpdated()), this, SLOT(updated()));
}

void QStatesEditor::tabMoved(int from, int to)
{
    // Repeats the move in the project's list; without it, an index from the bar would pick the
    // wrong document.
    if (project)
        project->moveStates(from, to);
}

void QStatesEditor::tabClosed(int index)
{
    if (!project || index < 0 || index >= stateCount())
        return;
    // A false result keeps the tab and the document, and nothing has been changed up to here.
    if (!project->states(index)->canDiscard())
        return;
    if (currentDocument)
        disconnect(currentDocument, SIGNAL(hierarchyUpdated()), this, SLOT(updated()));
    // The pointer and the code editor let go of the current document before the project removes
    // one, so neither is left holding a document that is gone.
    currentDocument = nullptr;
    work->editor->setDocument(nullptr);
    // Must precede removeTab(). If tab 0 of three is closed while tab 2 is current, the bar
    // reports 1, and states(1) is the right document only in the shortened list.
    project->removeStates(index);
    // The bar reports a new current tab only when the closed one was current
    // or stood before it.
    bool reported = false;
    // The lambda writes to a local variable, so the connection has to be cut before the function
    // returns.
    const QMetaObject::Connection watch = connect(
        work->tabBar, &QTabBar::currentChanged, this, [&reported](int) { reported = true; });
    work->tabBar->removeTab(index);
    disconnect(watch);
    // Closing tab 2 while tab 0 is current reports nothing, yet currentDocument was cleared above,
    // so tab 0 has to be bound again by hand.
    if (!reported)
        tabChanged(work->tabBar->currentIndex());
    updateEnabled();
}

void QStatesEditor::varList(bool checked)
{
    // Stored even without a document, because tabChanged() applies it to the next one shown.
    varListMode = checked;
    if (!currentDocument || !currentDocument->syntaxProcessor())
        return;
    currentDocument->syntaxProcessor()->hierarchy()->setMode(
        checked ? QSyntaxHierarchyVariables : QSyntaxHierarchySections);
}

void QStatesEditor::varLog()
{
    if (!project)
        return;
    switchToThisEditor();
    VarDlg dialog(intf->mainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextCursor c = work->editor->textCursor();
    // Both lists are written inside one edit block, so a single undo removes the whole log.
    c.beginEditBlock();
    QList<QSyntaxTextEditor*> docs;
    for (int i = 0; i < stateCount(); ++i)
        docs.append(project->states(i));
    // The commands can set variables too; their labels follow those of the state files.
    docs.append(project->commands());
    const VarDlgInfo info = dialog.getInfo();
    if (info.integerList)
        writeVariables(c, docs, 0, info);
    if (info.floatList)
        writeVariables(c, docs, 1, info);
    c.endEditBlock();
    work->editor->setTextCursor(c);
}

void QStatesEditor::insertAtCursor(const QString& text)
{
    // textCursor() returns a copy, so the cursor is handed back to make the editor continue behind
    // the new text. A selection is replaced by the insertion.
    QTextCursor c = work->editor->textCursor();
    c.beginEditBlock();
    c.insertText(text);
    c.endEditBlock();
    work->editor->setTextCursor(c);
}

void QStatesEditor::palFXEditor()
{
    if (!project)
        return;
    // A registered factory takes precedence, and standInFactories() serves when none is set. An
    // empty result ends the command before the editor is switched.
    QShellFactories::PalFX run = shellFactories().palFX;
    if (!run)
        run = standInFactories().palFX;
    const std::optional<QPalFXValues> v = run(intf->mainWindow(), project->sprites(),
        QCoreApplication::applicationDirPath() + QStringLiteral("/palFX"));
    if (!v)
        return;
    switchToThisEditor();
    // Each arg fills the lowest marker still open, so "%10" is read as one
    // number and never as "%1" followed by "0".
    const QString text = QStringLiteral("[State 0, PalFXWiz]\ntype = PalFX\ntrigger1 = \ntime = \n"
                                        "add = %1,%2,%3\nmul = %4,%5,%6\nsinadd = %7,%8,%9,%10\n"
                                        "invertall = %11\ncolor = %12\n")
                             .arg(v->add[0])
                             .arg(v->add[1])
                             .arg(v->add[2])
                             .arg(v->mul[0])
                             .arg(v->mul[1])
                             .arg(v->mul[2])
                             .arg(v->sinAdd[0])
                             .arg(v->sinAdd[1])
                             .arg(v->sinAdd[2])
                             .arg(v->sinPeriod)
                             .arg(v->invertAll ? 1 : 0)
                             .arg(v->colorLevel);
    insertAtCursor(text);
}

void QStatesEditor::offsetViewer()
{
    if (!project)
        return;
    QShellFactories::Offset run = shellFactories().offset;
    if (!run)
        run = standInFactories().offset;
    // Works on the project directly and inserts no text, so no switch to this editor is needed.
    run(intf->mainWindow(), project);
}

void QStatesEditor::throwCreator()
{
    if (!project)
        return;
    QShellFactories::Throw run = shellFactories().throwCreator;
    if (!run)
        run = standInFactories().throwCreator;
    const std::optional<ThrowInfo> info = run(intf->mainWindow(), project);
    if (!info)
        return;
    switchToThisEditor();
    auto make = shellFactories().throwScript;
    if (!make)
        make = standInFactories().throwScript;
    // The pointer owns the host, so it is deleted on the error path as well.
    std::unique_ptr<QThrowScriptHost> host(make());
    QString text;
    // Text is inserted only after both script calls succeed; an exception from either shows the
    // message and leaves the document as it was.
    try {
        host->fromFile(QStringLiteral("common/Throw"));
        text = host->makeThrow(*info);
    } catch (const std::exception& e) {
        QPrompt::critical(intf->mainWindow(), tr("Throw script error"),
            QString::fromLocal8Bit(e.what()) + QStringLiteral(" - ") + host->errorMessage(),
            QPrompt::Ok);
        return;
    }
    insertAtCursor(text);
}
