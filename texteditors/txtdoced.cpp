/*
 * Connects the program's generic editor commands to the single text widget of the text workspace,
 * which this object borrows rather than owns. Activation hooks up cursor and outline signals, and
 * deactivation unhooks them and takes the document out of the widget. While hooked up, cursor
 * moves refresh the status bar, and line changes or a rebuilt outline lead the tree to the current
 * section.
 */
#include "texteditors/txtdoced.h"

#include "app/intf.h"
#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "foundation/prompt.h"
#include "foundation/trunit.h"
#include "text/mugenhier.h"
#include "text/synproc.h"
#include "text/syntaxeditor.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtops.h"
#include "texteditors/txtwork.h"

#include <QItemSelectionModel>
#include <QMainWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeView>

// The text workspace must already exist in the interface: the cast gives null otherwise, and the
// methods use it without a test.
QTextDocumentEditor::QTextDocumentEditor(QInterface* intf)
    : intf(intf)
    , work(qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText)))
{
    Q_ASSERT(work);
}

bool QTextDocumentEditor::isModified()
{
    const QTextDocument* doc = work->editor->document();
    // A document without syntax editor data counts as unmodified, whatever its own flag says.
    return QSyntaxTextEditorData::of(doc) && doc->isModified();
}

void QTextDocumentEditor::activate(bool current)
{
    QInterfaceEditor::activate(current);
    // A call that does not make this editor current connects nothing and leaves the focus alone.
    if (!current)
        return;
    QTextEditor* editor = work->editor;
    connectUnique(editor, SIGNAL(cursorChanged(QPoint)), this, SLOT(cursorChanged(QPoint)));
    connectUnique(editor, SIGNAL(currentLineChanged(int)), this, SLOT(currLineChanged(int)));
    if (QSyntaxTextEditor* doc = textEditor())
        connectUnique(doc, SIGNAL(hierarchyUpdated()), this, SLOT(updated()));
    editor->setFocus();
}

void QTextDocumentEditor::deactivate()
{
    QInterfaceEditor::deactivate();
    QTextEditor* editor = work->editor;
    disconnect(editor, SIGNAL(cursorChanged(QPoint)), this, SLOT(cursorChanged(QPoint)));
    disconnect(editor, SIGNAL(currentLineChanged(int)), this, SLOT(currLineChanged(int)));
    if (QSyntaxTextEditor* doc = textEditor())
        disconnect(doc, SIGNAL(hierarchyUpdated()), this, SLOT(updated()));
    // The document is removed only after the signals are disconnected, so the cursor changes this
    // causes are not handled here.
    editor->setDocument(nullptr);
}

void QTextDocumentEditor::navigateTo(int, int column, int line)
{
    QTextEditor* editor = work->editor;
    // A negative line is treated as the first one.
    editor->setCurrentLine(unsigned(std::max(line, 0)), QLineMiddle);
    QTextCursor c = editor->textCursor();
    c.movePosition(QTextCursor::StartOfBlock);
    // The column is counted in cursor steps from the start of the line. It should lie within the
    // line, since moving right carries on past the line break.
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    editor->setTextCursor(c);
}

void QTextDocumentEditor::undo()
{
    work->editor->undo();
}

void QTextDocumentEditor::redo()
{
    work->editor->redo();
}

void QTextDocumentEditor::cut()
{
    work->editor->cut();
}

void QTextDocumentEditor::copy()
{
    work->editor->copy();
}

void QTextDocumentEditor::paste()
{
    work->editor->paste();
}

void QTextDocumentEditor::find(const QString& text, const QMap<QQuickFindOption, bool>& options)
{
    QTextEditor* editor = work->editor;
    const QRegExp rx = findPattern(text, options);
    const bool backward = options.value(QFindBackward, false);
    if (findStep(editor, rx, backward))
        return;
    // A circular search retries once from the far end: the start when searching forward, the end
    // when searching backward. The message appears only if that also fails or the option is off.
    if (options.value(QFindCircular, false)) {
        QTextCursor c = editor->textCursor();
        c.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        editor->setTextCursor(c);
        if (findStep(editor, rx, backward))
            return;
    }
    QPrompt::information(intf->mainWindow(), QTranslationUnit::trText(431), tr("No text found!"),
        QPrompt::Ok, QPrompt::Ok);
}

void QTextDocumentEditor::replace(const QString& source, const QString& dest,
    const QMap<QQuickFindOption, bool>& options, bool all)
{
    QTextEditor* editor = work->editor;
    QRegExp rx = findPattern(source, options);
    if (all) {
        replaceAllInDocument(editor->textCursor(), rx, dest);
        return;
    }
    QTextCursor c = editor->textCursor();
    if (c.hasSelection()) {
        // The selection as the search text sees it: line breaks as "\n".
        const QString selected
            = c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        // Only a selection that matches as a whole is replaced. The first click therefore usually
        // just finds and selects a match, and the next one replaces it and moves on. For the
        // search text "ab", a selected "xab" is left alone.
        if (rx.exactMatch(selected)) {
            c.insertText(replaceAllMatches(selected, rx, dest));
            // Moves the editor's cursor behind the inserted text before the next search.
            editor->setTextCursor(c);
        }
    }
    find(source, options);
}

void QTextDocumentEditor::cursorChanged(QPoint pos)
{
    QTextDocument* doc = work->editor->document();
    QSyntaxTextEditor* shown = nullptr;
    if (QSyntaxTextEditorData* data = QSyntaxTextEditorData::of(doc))
        shown = data->owner;
    intf->setStatusText(0,
        tr("Line: %1, Column: %2, Line count: %3")
            .arg(pos.x() + 1)
            .arg(pos.y() + 1)
            .arg(doc->lineCount()));
    // Without a processor the error count is shown as 0, and without an owner the encoding is
    // empty.
    QSyntaxProcessor* proc = shown ? shown->syntaxProcessor() : nullptr;
    QString errors = tr("Syntax error count: %1").arg(proc ? proc->errorCount() : 0);
    if (proc)
        if (auto* outline = qobject_cast<QMugenSyntaxHierarchy*>(proc->hierarchy()))
            if (outline->uniqueCommands != 0)
                errors = tr("%1, Unique commands: %2").arg(errors).arg(outline->uniqueCommands);
    intf->setStatusText(1, errors);
    intf->setStatusText(2, tr("Encoding: %1").arg(shown ? shown->codecName() : QString()));
}

void QTextDocumentEditor::currLineChanged(int line)
{
    if (!configMan || !configMan->settings.value(QStringLiteral("auto_expand_tree")).toBool())
        return;
    QSyntaxTextEditor* doc = textEditor();
    if (!doc || !tree || !doc->syntaxProcessor())
        return;
    QSyntaxHierarchy* outline = doc->syntaxProcessor()->hierarchy();
    // Only an outline in sections mode follows the cursor; in other modes the user's expanded
    // branches are left as they are.
    if (!outline || outline->mode() != QSyntaxHierarchySections)
        return;
    // Collapsing everything first leaves only the current section open.
    tree->collapseAll();
    const QModelIndex index = outline->indexInLine(unsigned(std::max(line, 0)));
    if (tree->selectionModel())
        tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    tree->expand(index);
    tree->scrollTo(index);
}

void QTextDocumentEditor::updated()
{
    // A rebuilt outline can place sections differently, so the one at the cursor's line is looked
    // up again even though the line has not changed.
    currLineChanged(work->editor->textCursor().blockNumber());
}
