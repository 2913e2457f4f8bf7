/*
 * Builds the script editor dialog: a Lua text field, a message list, an output view and a list of
 * the scripts in one category. Choosing a category refills the list, choosing a script loads it,
 * and a run passes the text as it stands in the editor, saved or not, to a fresh QScript, whose
 * entry function depends on the category. The chosen path and the Latin-1 flag are shared by
 * loading, saving, running and the translation export. Script output arrives through a static
 * document pointer, because the function bound into Lua has no editor object to work on.
 */
#include "scripted.h"
#include "ui_scripted.h"

#include "luabind_tq.h"
#include "script.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/savefile.h"
#include "foundation/stddialogs.h"
#include "managers/actionman.h"
#include "managers/scriptman.h"
#include "mugen/proj.h"
#include "text/doclayout.h"
#include "text/luasyntax.h"
#include "text/mugensyntax.h"
#include "text/syncolors.h"
#include "text/syntaxeditor.h"
#include "texteditors/txteditor.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <limits>
#include <luabind/luabind.hpp>
#include <string>

QTextDocument* ScriptEd::outDoc = nullptr;

namespace {

// The folder names as the script manager takes them. The combo box index selects the entry, so the
// order has to match the texts added to the combo box and the cases in sRun().
const char* const categoryNames[] = { "common", "project", "snippet", "tool" };
const int categoryCount = 4;

// A script's text: UTF-8 when its bytes are valid UTF-8, else Latin-1, which
// keeps every byte.
QString decodeScript(const QByteArray& bytes, bool* latin1)
{
    // The bytes are decoded when the result becomes a QString, so hasError() has to be asked after
    // that. The bytes E9 20 are not valid UTF-8: the text is then read as Latin-1 and gives an e
    // with acute accent and a space.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    *latin1 = utf8.hasError();
    return *latin1 ? QString::fromLatin1(bytes) : text;
}

// Looks at UTF-16 units: both halves of a surrogate pair lie above 0xff, so such characters are
// refused too. The unit 0xe9 passes, the euro sign (0x20ac) does not, and an empty text fits.
bool fitsLatin1(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

QString xmlEscaped(QString text)
{
    // The ampersand has to go first; replaced later, it would escape the ampersands of the
    // entities just inserted for the angle brackets a second time.
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

void addMessage(QStringList& lines, const QString& source, const QString& comment)
{
    // The translation stays empty and marked unfinished for the translator to fill in. The comment
    // keeps equal source texts from different places apart.
    lines << QStringLiteral("\t<message>")
          << QStringLiteral("\t\t<source>") + xmlEscaped(source) + QStringLiteral("</source>")
          << QStringLiteral("\t\t<translation type=\"unfinished\"></translation>")
          << QStringLiteral("\t\t<comment>") + xmlEscaped(comment) + QStringLiteral("</comment>")
          << QStringLiteral("\t</message>");
}

// Writes `bytes` to `path` whole, or leaves the file as it was.
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write and then refuses to commit, so the result of the last
    // step is enough.
    file.write(bytes);
    return commitWhole(file);
}

// The message list shows a long message shortened: laying out megabytes of
// text in one row would freeze the editor. The Copy command of the list
// takes the selected messages whole.
class ShortMessageDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills in the text from the model first; only this copy for display is
        // cut, and the model keeps the whole message.
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->text.size() > ScriptEd::shownMessageLength) {
            // A message of 1200 characters shows its first 1000 and then reports 200 more. The
            // count is capped because tr() takes it as an int.
            const qsizetype more = option->text.size() - ScriptEd::shownMessageLength;
            option->text = option->text.left(ScriptEd::shownMessageLength)
                + ScriptEd::tr(" ... (%n more characters; Copy takes the whole message)",
                    nullptr, int(qMin<qsizetype>(more, std::numeric_limits<int>::max())));
        }
    }
};

} // namespace

ScriptEd::ScriptEd(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::ScriptEd)
    , actions(new QActionManager(this))
{
    ui->setupUi(this);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolbar"));

    // Neither this document nor the output document has a parent; the destructor deletes both at
    // the right moment.
    scriptDoc = new QTextDocument;
    if (synColors)
        scriptDoc->setDefaultFont(synColors->font);
    scriptDoc->setDocumentLayout(new QTextDocLayout(scriptDoc));
    // The property sets are found by position: entry 1 is cast to the Lua set and entry 0, further
    // down, to the one for the output. The casts hold only while the array keeps that order.
    scriptSyntax = new QLuaSyntaxProcessor(
        scriptDoc, static_cast<QLuaSyntaxProperties*>(QSyntaxTextEditor::properties[1]));

    editor = new QTextEditor(this);
    editor->setObjectName(QStringLiteral("editor"));
    editor->setMinimumSize(550, 300);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setDocument(scriptDoc);

    auto* messages = new QListView(this);
    messages->setObjectName(QStringLiteral("messages"));
    messages->setToolTip(tr("Message output"));
    // The model is a static member that does not belong to this dialog, so messages already in it
    // show as soon as the editor opens.
    messages->setModel(&QScriptManager::scriptMsgs);
    messages->setItemDelegate(new ShortMessageDelegate(messages));
    messages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* copy = new QAction(tr("Copy"), messages);
    copy->setObjectName(QStringLiteral("copy_messages"));
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works only while the list itself has the focus, which leaves the usual copy key
    // to the text fields.
    copy->setShortcutContext(Qt::WidgetShortcut);
    messages->addAction(copy);
    messages->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, messages, [messages] {
        QModelIndexList rows = messages->selectionModel()->selectedRows();
        // The selection model promises no row order, so the rows are sorted to copy the messages
        // from top to bottom. The text comes from the model, not from the delegate, and is
        // therefore not shortened.
        std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        QStringList texts;
        for (const QModelIndex& row : rows)
            texts << row.data(Qt::DisplayRole).toString();
        if (!texts.isEmpty())
            QGuiApplication::clipboard()->setText(texts.join(QLatin1Char('\n')));
    });

    // A plain-text edit takes only a plain-text layout, so the document has
    // its own before the view sees it.
    outDoc = new QTextDocument;
    if (synColors)
        outDoc->setDefaultFont(synColors->font);
    outDoc->setDocumentLayout(new QTextDocLayout(outDoc));
    outSyntax = new QMugenSyntaxProcessor(
        outDoc, static_cast<QMugenSyntaxProperties*>(QSyntaxTextEditor::properties[0]), false);
    outView = new QPlainTextEdit(this);
    outView->setObjectName(QStringLiteral("output"));
    outView->setToolTip(tr("Text output (debug)"));
    outView->setReadOnly(true);
    outView->setLineWrapMode(QPlainTextEdit::NoWrap);
    outView->setDocument(outDoc);

    categories = new QComboBox(this);
    categories->setObjectName(QStringLiteral("categories"));
    categories->addItems({ tr("Common"), tr("Project"), tr("Code snippet"), tr("Tool") });
    connect(categories, &QComboBox::currentIndexChanged, this, &ScriptEd::categChanged);

    listModel = new QStringListModel(this);
    list = new QListView(this);
    list->setObjectName(QStringLiteral("scripts"));
    list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    list->setModel(listModel);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &ScriptEd::currChanged);

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(toolBar);
    left->addWidget(editor);
    left->addWidget(messages);
    left->addWidget(outView);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(categories);
    right->addWidget(list);
    auto* columns = new QHBoxLayout(this);
    columns->setSpacing(0);
    columns->addLayout(left);
    columns->addLayout(right);
    adjustSize();

    static const int scope[] = { 8, -1 };
    // One row per command: its name, the id of its text and its slot. SLOT() makes a string that
    // Qt looks up at run time, so each function named here must stay declared as a slot.
    const struct {
        const char* name;
        QTranslationID text;
        const char* slot;
    } commands[] = {
        { "script_new", 432, SLOT(sNew()) },
        { "script_open", 433, SLOT(sOpen()) },
        { "script_save", 434, SLOT(sSave()) },
        { "script_saveas", 435, SLOT(sSaveAs()) },
        { "script_run", 436, SLOT(sRun()) },
        // No text of its own: the action shows its icon only.
        { "script_translate", 437, SLOT(sTrans()) },
    };
    for (const auto& c : commands)
        toolBar->addAction(
            actions->add(scope, QString::fromLatin1(c.name), c.text, false, this, c.slot));
    actions->retranslate();
    actions->applyIconSet(QString(), false);

    // The editor opens on the tools: index 3 is the last folder name above and the case in sRun()
    // that calls main().
    categories->setCurrentIndex(3);
    categChanged(3);
}

ScriptEd::~ScriptEd()
{
    // The views let go of the documents, the highlighters go while their
    // documents still live, and no script writes into a document that is gone.
    editor->setDocument(nullptr);
    outView->setDocument(nullptr);
    delete scriptSyntax;
    delete outSyntax;
    delete scriptDoc;
    delete outDoc;
    outDoc = nullptr;
}

void ScriptEd::registerLib(QScript* script)
{
    // This has to happen before the script's text is loaded, since its top-level code may already
    // call the function.
    luabind::module(script->L)[luabind::def("debugOutput", &ScriptEd::debugOutput)];
}

void ScriptEd::debugOutput(const QString& text)
{
    if (!outDoc)
        return;
    // Writes through a cursor on the document itself; the view's read-only setting stops only the
    // user's typing.
    QTextCursor cursor(outDoc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

bool ScriptEd::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // decodeScript() sets the flag together with the text, so the next save or run uses the
    // encoding that was read. A file that does not open leaves both as they were.
    scriptDoc->setPlainText(decodeScript(file.readAll(), &latin1));
    scriptDoc->setModified(false);
    return true;
}

bool ScriptEd::save(const QString& path)
{
    const QString text = scriptDoc->toPlainText();
    // A character that Latin-1 cannot hold makes the script UTF-8.
    const bool asLatin1 = latin1 && fitsLatin1(text);
    // The flag follows only after a successful write. A Latin-1 script that gained a euro sign is
    // written as UTF-8 and stays UTF-8 on later saves, even when the sign is removed again.
    if (!writeWhole(path, asLatin1 ? text.toLatin1() : text.toUtf8()))
        return false;
    latin1 = asLatin1;
    scriptDoc->setModified(false);
    return true;
}

void ScriptEd::sNew()
{
    // With no name, sSave() asks for one and sTrans() refuses to work.
    fileName.clear();
    latin1 = false;
    scriptDoc->setPlainText(QString());
    scriptDoc->setModified(false);
}

void ScriptEd::sOpen()
{
    const QString name = QStdDialogs::getOpenFileName(
        this, tr("Open script"), QString(), tr("Lua Script (*.lua)"));
    // The name changes only once the text is loaded, so a failed load leaves the old name with the
    // old text.
    if (!name.isEmpty() && load(name))
        fileName = name;
}

void ScriptEd::sSave()
{
    // A script whose file has been moved or deleted since is not written back to its old place
    // unasked; the user picks a name again.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName)) {
        sSaveAs();
        return;
    }
    save(fileName);
}

void ScriptEd::sSaveAs()
{
    const QString name = getSaveFileNameWithExtension(
        this, tr("Save script"), folder, tr("Lua Script (*.lua)"));
    // After a cancelled dialog or a failed write the old name stays, and a later save still goes
    // to the old file.
    if (name.isEmpty() || !save(name))
        return;
    fileName = name;
    // The manager is brought up to date before the list is filled from it again, so that a newly
    // saved script can show up.
    if (scriptMan)
        scriptMan->update();
    categChanged(categories->currentIndex());
}

// Loading runs the top-level code, which defines the entry function called afterwards; the common
// category has none and ends there. A successful run returns from inside the try block, so what
// follows the handlers is reached only after an exception.
void ScriptEd::sRun()
{
    const int category = categories->currentIndex();
    // Declared before the state, so the state closes first and the trial
    // project (with its temporary cache file) goes on every path.
    std::unique_ptr<QProject> trial;
    std::unique_ptr<QScript> script;
    QString failure;
    try {
        // Local to the try block, so it ends before the trial project is destroyed and, after an
        // exception, before the error box opens.
        QScriptChangeHold hold;
        script = std::make_unique<QScript>();
        registerLib(script.get());
        outDoc->setPlainText(QString());
        QScriptManager::scriptMsgs.clear();
        const QString text = scriptDoc->toPlainText();
        // Uses the same choice of encoding as save(), so the string literals reach Lua with the
        // bytes they would have in the file.
        script->fromBytes(latin1 && fitsLatin1(text) ? text.toLatin1() : text.toUtf8());
        lua_State* L = script->L;
        switch (category) {
        case 1:
            trial = std::make_unique<QProject>(QStreamCacheFile, true);
            hold.add(trial.get());
            // Called for no result, so the template's answer is dropped here, while
            // runTemplateScript() depends on it.
            luabind::call_function<void>(L, "template", trial.get());
            break;
        case 2: {
            const std::string snippet = luabind::call_function<std::string>(L, "codeSnippet");
            debugOutput(QString::fromLatin1(snippet.data(), qsizetype(snippet.size())));
            break;
        }
        case 3:
            luabind::call_function<void>(L, "main");
            break;
        default:
            break;
        }
        return;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // The state is still open, so Lua's message can be read from its stack. The pointer is null
    // when creating the state failed, and the first part is empty for an exception not derived
    // from std::exception.
    QPrompt::critical(this, tr("Script error"),
        failure + QStringLiteral(" - ") + (script ? script->errorMessage() : QString()));
}

void ScriptEd::sTrans()
{
    if (fileName.isEmpty()) {
        QPrompt::critical(
            this, tr("Error!"), tr("You must save the script before use this function."));
        return;
    }
    const QString target = getSaveFileNameWithExtension(
        this, tr("Save for translation"), QString(), tr("Qt translation sources (*.ts)"));
    if (target.isEmpty())
        return;

    // The name under which the menus and the template chooser translate the
    // script: from its category on, without ".lua".
    QString relative = fileName;
    // A file /data/scripts/tool/Sprites/flip.lua becomes tool/Sprites/flip. A path without the
    // marker keeps all its folders and loses only the last four characters.
    const QString marker = QStringLiteral("scripts/");
    const qsizetype at = relative.indexOf(marker);
    if (at >= 0)
        relative.remove(0, at + marker.size());
    relative.chop(4);

    QStringList lines { QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
        QStringLiteral("<!DOCTYPE TS>"), QStringLiteral("<TS version=\"2.0\">"),
        QStringLiteral("<context>"), QStringLiteral("\t<name>QScriptManager</name>") };
    addMessage(lines, QFileInfo(relative).baseName(), relative);
    // For tool/Sprites/flip the folders are tool and Sprites, and the submenu name Sprites gets an
    // entry with the comment tool. For tool/flip there is only one folder and no such entry.
    const QStringList folders = relative.section(QLatin1Char('/'), 0, -2).split(QLatin1Char('/'));
    if (folders.size() == 2)
        addMessage(lines, folders.at(1), folders.at(0));

    // Finds double-quoted literals directly after the parenthesis. The escaped quote is tried
    // before any other character, so it does not end the text; an empty literal does not match.
    static const QRegularExpression call(QStringLiteral("translate\\(\"((\\\\\"|[^\"])+)"));
    // The list keeps the order of first use, and the set recognises repeats, so a text used twice
    // gets one entry.
    QStringList texts;
    QSet<QString> found;
    QRegularExpressionMatchIterator it = call.globalMatch(scriptDoc->toPlainText());
    while (it.hasNext()) {
        const QString text = it.next().captured(1);
        if (!found.contains(text)) {
            found.insert(text);
            texts << text;
        }
    }
    for (const QString& text : texts)
        addMessage(lines, text, relative);
    lines << QStringLiteral("</context>") << QStringLiteral("</TS>");
    writeWhole(target, lines.join(QLatin1Char('\n')).toUtf8());
}

void ScriptEd::categChanged(int categ)
{
    // An index outside the table, such as the combo box's -1 for no choice, gives an empty name.
    const QString name = categ >= 0 && categ < categoryCount
        ? QString::fromLatin1(categoryNames[categ])
        : QString();
    // The folder changes together with the list: currChanged() builds paths from it, and sSaveAs()
    // offers it as the starting place.
    folder = (scriptMan ? scriptMan->path() : QString()) + QLatin1Char('/') + name;
    listModel->setStringList(scriptMan ? scriptMan->scriptList(name) : QStringList());
}

void ScriptEd::currChanged(const QModelIndex& current, const QModelIndex&)
{
    // No current row, and the editor keeps its text.
    if (!current.isValid())
        return;
    // The list names a script without its extension, so the full path is put together again here.
    fileName = folder + QLatin1Char('/') + current.data().toString() + QStringLiteral(".lua");
    load(fileName);
}

QWidget* makeScriptEditor(QWidget* parent)
{
    return new ScriptEd(parent);
}
