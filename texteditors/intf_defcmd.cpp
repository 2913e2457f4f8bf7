/*
 * Ties the definitions and commands documents of a project to the text workspace, the menus and
 * the outline trees. Both editors are built alike: the constructor creates menu and tree,
 * setProject() brings the document, and the file actions work on it. Opening and saving under a
 * new name ask for the path before switching to this editor, so a cancelled dialog leaves the
 * current one in place. The commands editor also serves the organizer while it is active.
 */
#include "texteditors/intf_defcmd.h"

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "managers/actionman.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "text/synproc.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtwork.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTreeView>

namespace {

const QString projPath = QStringLiteral("proj_path");

// The four file actions of a document editor, the menu they sit in, and the
// outline tree of the left panel. `keys` are new, open, save and save as;
// `text` the id of the first (the others follow).
QMenu* buildMenu(QInterface* intf, QInterfaceEditor* editor, QInterfaceEditors id,
    const char* const keys[4], QTranslationID text)
{
    QMainWindow* window = intf->mainWindow();
    QMenuBar* bar = window ? window->menuBar() : nullptr;
    auto* menu = new QMenu(bar);
    const int scope[] = { int(id), -1 };
    // Found by name at run time, so both editors must keep slots with exactly these signatures.
    const char* const slotNames[4] = { SLOT(clear()), SLOT(open()), SLOT(save()), SLOT(saveAs()) };
    QAction* actions[4];
    for (int i = 0; i < 4; ++i) {
        // The text ids follow each other: 65 to 68 for definitions, 204 to 207 for commands.
        // open() uses the second one, 66 or 205, as its dialog title too.
        actions[i] = intf->actionManager()->add(
            scope, QLatin1String(keys[i]), QTranslationID(text + i), false, editor, slotNames[i]);
        menu->addAction(actions[i]);
    }
    menu->addSeparator();
    if (bar) {
        // The menu goes in before the last two. With A, B, C, D in the bar, a first call gives A,
        // B, X, C, D and a second A, B, X, Y, C, D, so the menus stand in the order their editors
        // were built.
        const QList<QAction*> menus = bar->actions();
        if (menus.size() >= 2)
            bar->insertAction(menus.at(menus.size() - 2), menu->menuAction());
        else
            bar->addAction(menu->menuAction());
    }
    for (int i = 0; i < 4; ++i)
        intf->addControl(QLatin1String(keys[i]), new QInterfaceControlAction(actions[i]));
    return menu;
}

// Registers the control, then fetches its widget back by name. The result is null if that is not a
// QTreeView, which setTreeModel() allows for.
QTreeView* buildTree(QInterface* intf, QObject* editor, const char* name)
{
    intf->addControl(QLatin1String(name),
        new QInterfaceControlWidget(QInterfaceControlType(11), 438, editor,
            SLOT(viewSelItem(QModelIndex)), nullptr, nullptr));
    return qobject_cast<QTreeView*>(intf->control(QLatin1String(name), 0));
}

// Without a document or its syntax processor the model is null, which empties the tree.
void setTreeModel(QTreeView* tree, QSyntaxTextEditor* doc)
{
    if (tree)
        tree->setModel(
            doc && doc->syntaxProcessor() ? doc->syntaxProcessor()->hierarchy() : nullptr);
}

int defaultCodec()
{
    return configMan ? configMan->settings.value(QStringLiteral("default_codepage")).toInt() : 0;
}

// Writes the document under a new name. A failed write names the file in a
// box; the document keeps its old name and stays modified. (A character the
// codec lacks has been reported by the document already.)
void writeAs(QInterface* intf, QSyntaxTextEditor* doc, const QString& path, bool utf8)
{
    if (doc->toFile(path, utf8, false))
        return;
    // Encodes again just to learn the cause: a failure here means the character was already
    // reported, and a second box would repeat it. UTF-8 skips the test.
    QByteArray bytes;
    if (!utf8 && !doc->encodeText(doc->rawText(), &bytes))
        return;
    QPrompt::warning(intf->mainWindow(), QObject::tr("Save"),
        QObject::tr("The file \"%1\" could not be written.").arg(QDir::toNativeSeparators(path)));
}

// The line of an outline entry at the top of the view.
void showOutlineItem(QTextWorkspace* work, QSyntaxTextEditor* doc, const QModelIndex& index)
{
    if (!doc || !doc->syntaxProcessor())
        return;
    // lineNo() counts from 1 and the view from 0: 12 becomes 11, and 0 or less is held at the
    // first line.
    const int line = doc->syntaxProcessor()->hierarchy()->lineNo(index);
    work->editor->setCurrentLine(unsigned(std::max(line - 1, 0)), QLineTop);
    work->editor->setFocus();
}

// pos carries the line in x and the column in y. The scroll value comes from the workspace, so it
// belongs to doc only while doc is the one shown there.
void storePosition(QTextWorkspace* work, QSyntaxTextEditor* doc, QPoint pos)
{
    if (!doc)
        return;
    doc->linePos.line = pos.x();
    doc->linePos.column = pos.y();
    doc->linePos.scroll = work->editor->verticalScrollBar()->value();
}

const char* const defKeys[4] = { "def_new", "def_open", "def_save", "def_saveas" };
const char* const cmdKeys[4] = { "cmd_new", "cmd_open", "cmd_save", "cmd_saveas" };

} // namespace

// ---------------------------------------------------------------------------
// Definitions

QDefinitionsEditor::QDefinitionsEditor(QInterface* intf)
    : QTextDocumentEditor(intf)
{
    menu = buildMenu(intf, this, QEditorDefinitions, defKeys, 65);
    tree = buildTree(intf, this, "def_tree");
    QTranslationUnit::trMenu(menu, 64);
}

// With null, the document and the tree's model go too, and the file actions then return at their
// first test. doc is non-null only together with project, so testing doc is enough before project
// is used.
void QDefinitionsEditor::setProject(QProject* p)
{
    project = p;
    doc = p ? p->definitions() : nullptr;
    setTreeModel(tree, doc);
}

void QDefinitionsEditor::retranslate(QTranslationUnit*)
{
    QTranslationUnit::trMenu(menu, 64);
}

QSyntaxTextEditor* QDefinitionsEditor::textEditor()
{
    return doc;
}

void QDefinitionsEditor::activate(bool current)
{
    QTextDocumentEditor::activate(current);
    if (current)
        work->setEditor(doc);
}

void QDefinitionsEditor::clear()
{
    // Tested before the switch, so a refusal leaves the current editor and the text as they are.
    if (!doc || !doc->canDiscard())
        return;
    switchToThisEditor();
    doc->clear();
}

void QDefinitionsEditor::open()
{
    if (!doc || !doc->canDiscard())
        return;
    const QString path
        = QStdDialogs::getOpenFileName(intf->mainWindow(), QTranslationUnit::trText(66),
            project->folders.value(projPath), QString::fromLatin1(defSaveExt));
    if (path.isEmpty())
        return;
    // The commands editor starts its dialogs in this same folder but does not set it.
    project->folders.setPath(projPath, QFileInfo(path).absolutePath());
    switchToThisEditor();
    doc->fromFile(path, unsigned(defaultCodec()), false);
}

void QDefinitionsEditor::save()
{
    if (!doc)
        return;
    switchToThisEditor();
    if (!doc->save())
        saveAs();
}

void QDefinitionsEditor::saveAs()
{
    if (!doc)
        return;
    const QString path = intf->saveFileName(QProjectFileDef, project->folders.value(projPath));
    if (path.isEmpty())
        return;
    project->folders.setPath(projPath, QFileInfo(path).absolutePath());
    switchToThisEditor();
    // saveAsUnicode() is consulted only when the version is not 0; a version 0 document never goes
    // out as UTF-8 here.
    const bool utf8 = doc->version() != 0 && intf->saveAsUnicode();
    writeAs(intf, doc, path, utf8);
}

void QDefinitionsEditor::cursorChanged(QPoint pos)
{
    QTextDocumentEditor::cursorChanged(pos);
    storePosition(work, doc, pos);
}

void QDefinitionsEditor::viewSelItem(QModelIndex index)
{
    // While this editor is not active the workspace may hold another document, which the line
    // number would not fit.
    if (active)
        showOutlineItem(work, doc, index);
}

// ---------------------------------------------------------------------------
// Commands

QCommandsEditor::QCommandsEditor(QInterface* intf)
    : QTextDocumentEditor(intf)
{
    menu = buildMenu(intf, this, QEditorCommands, cmdKeys, 204);
    tree = buildTree(intf, this, "cmd_tree");
    QTranslationUnit::trMenu(menu, 203);
}

void QCommandsEditor::setProject(QProject* p)
{
    project = p;
    doc = p ? p->commands() : nullptr;
    setTreeModel(tree, doc);
}

void QCommandsEditor::retranslate(QTranslationUnit*)
{
    QTranslationUnit::trMenu(menu, 203);
}

QSyntaxTextEditor* QCommandsEditor::textEditor()
{
    return doc;
}

// Null when there is no extra editor or it lacks the object(bool) signal, so callers must test the
// result before they connect to it or call it.
QObject* QCommandsEditor::organizer() const
{
    QObject* org = intf->extraEditor(QExtraOrganizer);
    // Only the real organizer asks for an object.
    if (!org || org->metaObject()->indexOfSignal("object(bool)") < 0)
        return nullptr;
    return org;
}

void QCommandsEditor::activate(bool current)
{
    QTextDocumentEditor::activate(current);
    if (!current)
        return;
    work->setEditor(doc);
    // These connections last until deactivate(), which has to drop the same pairs of signal and
    // slot; a pair added here needs its counterpart there.
    if (doc)
        connectUnique(doc, SIGNAL(updated(bool)), this, SLOT(updated(bool)));
    if (QObject* org = organizer()) {
        connectUnique(org, SIGNAL(object(bool)), this, SLOT(orgObject(bool)));
        connectUnique(org, SIGNAL(itemClicked(int)), this, SLOT(definePos(int)));
    }
    const bool show
        = configMan && configMan->settings.value(QStringLiteral("show_organizer")).toBool();
    intf->switchExtraEditor(show ? QExtraOrganizer : QExtraNone);
}

void QCommandsEditor::deactivate()
{
    QTextDocumentEditor::deactivate();
    if (doc)
        disconnect(doc, SIGNAL(updated(bool)), this, SLOT(updated(bool)));
    if (QObject* org = organizer()) {
        disconnect(org, SIGNAL(object(bool)), this, SLOT(orgObject(bool)));
        disconnect(org, SIGNAL(itemClicked(int)), this, SLOT(definePos(int)));
    }
}

void QCommandsEditor::clear()
{
    if (!doc || !doc->canDiscard())
        return;
    switchToThisEditor();
    doc->clear();
}

void QCommandsEditor::open()
{
    if (!doc || !doc->canDiscard())
        return;
    const QString path
        = QStdDialogs::getOpenFileName(intf->mainWindow(), QTranslationUnit::trText(205),
            project->folders.value(projPath), QString::fromLatin1(cmdSaveExt));
    if (path.isEmpty())
        return;
    switchToThisEditor();
    doc->fromFile(path, unsigned(defaultCodec()), false);
}

void QCommandsEditor::save()
{
    if (!doc)
        return;
    switchToThisEditor();
    if (!doc->save())
        saveAs();
}

void QCommandsEditor::saveAs()
{
    if (!doc)
        return;
    const QString path = intf->saveFileName(QProjectFileCmd, project->folders.value(projPath));
    if (path.isEmpty())
        return;
    switchToThisEditor();
    // The version is taken from the definitions and not from the commands document, so
    // project->definitions() must not be null here.
    const bool utf8 = project->definitions()->version() != 0 && intf->saveAsUnicode();
    writeAs(intf, doc, path, utf8);
}

void QCommandsEditor::cursorChanged(QPoint pos)
{
    QTextDocumentEditor::cursorChanged(pos);
    storePosition(work, doc, pos);
}

void QCommandsEditor::viewSelItem(QModelIndex index)
{
    if (active)
        showOutlineItem(work, doc, index);
}

// The return value goes back to the emitter of object(bool), which works only over a direct
// connection; with several slots connected, the last one called would decide.
QOrganizableObject* QCommandsEditor::orgObject(bool)
{
    return doc ? doc->organizer() : nullptr;
}

void QCommandsEditor::updated(bool)
{
    // Called by name through the meta-object, so a renamed method gives only a warning at run
    // time.
    if (QObject* org = organizer())
        QMetaObject::invokeMethod(org, "updateEnabled");
}

void QCommandsEditor::definePos(int index)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (!doc || index < 0)
        return;
    const QCommand* command = doc->at(unsigned(index));
    if (!command)
        return;
    // blockNumber() already counts from 0, so nothing is subtracted as in showOutlineItem().
    work->editor->setCurrentLine(unsigned(command->block.blockNumber()), QLineTop);
    work->editor->setFocus();
}
