#include "mugen/cmd.h"

#include "foundation/tokenizer.h"
#include "mugen/proj.h"

QElementPool<QCommand> cmdAlloc;

namespace {

// A selection's text with its line breaks, not the paragraph separators a
// selection reports.
QString plainSelection(const QTextCursor& c)
{
    QString text = c.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// A "name" line of a command group, as its kind and key tell.
QCommand* commandOfNameLine(QTextElement* e)
{
    if (e->groupType() != QTextGroupParam || e->subType() != QSubString)
        return nullptr;
    auto* p = static_cast<QGroupParam*>(e);
    QParamGroup* g = p->group();
    if (!g || !g->valid || g->groupType() != QTextCommand || p->name() != QLatin1String("name"))
        return nullptr;
    return static_cast<QCommand*>(g);
}

} // namespace

// CmdReg -------------------------------------------------------------------

bool CmdReg::matchToken(unsigned int index, QTextToken token)
{
    switch (index) {
    case 0:
        return token.type == tokLeftBracket;
    case 1:
        return token.type == tokIdentifier
            && token.text.compare(QLatin1String("command"), Qt::CaseInsensitive) == 0;
    case 2:
        return token.type == tokRightBracket;
    default:
        return true;
    }
}

QTextElement* CmdReg::create()
{
    return cmdAlloc.alloc();
}

// QCommand -----------------------------------------------------------------

void QCommand::clean()
{
    QParamGroup::clean();
    cmdAlloc.freeObjects.append(this);
}

QString QCommand::name(bool fromComment) const
{
    if (fromComment && nameComment())
        return nameText();
    return paramAsString(QCmdNameParam, QString());
}

void QCommand::setName(const QString& text, bool toComment)
{
    if (toComment) {
        setNameText(text);
        return;
    }
    QGroupParam* p = parameter(QCmdNameParam);
    if (!p) {
        // A new command has no name line yet: it gets one, first in its
        // block, where the engine's own files keep it. The parse of the new
        // line lists it in this group and tells the organizer.
        if (editor)
            editor->insertAfter(this, QStringLiteral("name = \"%1\"").arg(text), true);
        return;
    }
    if (p->subType() != QSubString)
        return;
    static_cast<QStringParam*>(p)->value = text;
    p->changeValue(QStringLiteral("\"%1\"").arg(text));
    // The rewrite is not parsed again, so no batch tells the organizer.
    if (auto* doc = qobject_cast<QCommands*>(editor))
        doc->organizer()->cmdChanged(this);
}

QString QCommand::command() const
{
    QGroupParam* p = parameter(QCmdCommandParam);
    return p && p->subType() == QSubCommand ? static_cast<QCommandParam*>(p)->toString()
                                            : QString();
}

int QCommand::commandLength() const
{
    QGroupParam* p = parameter(QCmdCommandParam);
    return p && p->subType() == QSubCommand ? static_cast<QCommandParam*>(p)->length() : 0;
}

// QCommandsOrg -------------------------------------------------------------

QCommandsOrg::QCommandsOrg(QCommands* owner)
    : m_owner(owner)
{
}

int QCommandsOrg::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_owner->count());
}

QVariant QCommandsOrg::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const QCommand* c = m_owner->at(unsigned(index.row()));
    return c ? QVariant(c->name(false)) : QVariant();
}

void QCommandsOrg::beginChange()
{
    m_owner->beginChange();
}

void QCommandsOrg::endChange()
{
    m_owner->endChange();
}

void QCommandsOrg::remove(uint index)
{
    m_owner->remove(index);
}

void QCommandsOrg::move(uint from, uint to)
{
    m_owner->move(from, to);
}

void QCommandsOrg::autoOrganize()
{
    m_owner->autoOrganize();
}

void QCommandsOrg::cmdChanged(QCommand* command)
{
    const int row = m_owner->indexOf(command);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

// QCommands ----------------------------------------------------------------

QCommands::QCommands(QProject* project)
    : QSyntaxTextEditor(project, QProjectFileCmd, true, QSyntaxProcessor::DefaultVersion, true)
    , m_org(this)
{
    enableElement(true, QTextNameComment, QSubNone);
    enableElement(true, QTextElementType(QTextCommand), QSubNone);
    enableElement(true, QTextGroupParam, QSubString);
    enableElement(true, QTextGroupParam, QSubCommand);
}

QCommands::~QCommands()
{
    // Every element goes back to its pool while the list and the organizer
    // can still follow; the document's end deletes them.
    clear();
}

void QCommands::init()
{
    QElementTextEditor::registerElement(new CmdReg);
    QElementTextEditor::registerElement(
        new ParamReg<QCommandParam>(QStringLiteral("command"), QCmdCommandParam, &cmdPAlloc));
}

void QCommands::release()
{
    // The "command" parameters are the text model's and go with its pools.
    cmdAlloc.release();
}

void QCommands::updateInternal(QList<QTextElementChange>& changes)
{
    // The base unlinks removed lines from their groups: note first which
    // commands lose their "name" line.
    QList<QCommand*> renamed;
    for (const QTextElementChange& c : std::as_const(changes))
        if (c.kind == QTextElementChange::Removed)
            if (QCommand* cmd = commandOfNameLine(c.element); cmd && !renamed.contains(cmd))
                renamed.append(cmd);

    QSyntaxTextEditor::updateInternal(changes);

    for (const QTextElementChange& c : std::as_const(changes)) {
        QTextElement* e = c.element;
        const unsigned int group = e->groupType();
        if (group == QTextGroupParam) {
            if (c.kind != QTextElementChange::Removed)
                if (QCommand* cmd = commandOfNameLine(e); cmd && !renamed.contains(cmd))
                    renamed.append(cmd);
            continue;
        }
        if (group != QTextCommand)
            continue;
        auto* cmd = static_cast<QCommand*>(e);
        if (c.kind == QTextElementChange::Removed) {
            const int row = indexOf(cmd);
            if (row >= 0) {
                m_org.beginRemoveRows(QModelIndex(), row, row);
                m_commands.removeAt(row);
                m_org.endRemoveRows();
            }
        } else if (c.kind == QTextElementChange::Added) {
            // A batch can add several neighbouring commands (a paste, an
            // undone removal); the ones below this one that the batch adds
            // later are not listed yet, so it goes before the first listed.
            int row = -1;
            for (QTextElement* next = e->next(QTextCommand, 0u); next && row < 0;
                 next = next->next(QTextCommand, 0u))
                row = indexOf(static_cast<QCommand*>(next));
            if (row < 0)
                row = int(m_commands.size());
            m_org.beginInsertRows(QModelIndex(), row, row);
            m_commands.insert(row, cmd);
            m_org.endInsertRows();
        }
    }

    for (QCommand* cmd : std::as_const(renamed))
        if (cmd->valid)
            m_org.cmdChanged(cmd);
}

void QCommands::putText(QString text, int position)
{
    QElementTextCursor c = cursor();
    // A block taken from the end of a text without a final line break must
    // still end its last line, or it would run into the line after it.
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    if (position < 0 || position >= document()->characterCount() - 1) {
        c.movePosition(QTextCursor::End);
        if (c.position() > 0 && document()->lastBlock().length() > 1)
            text.prepend(QLatin1Char('\n'));
    } else {
        c.setPosition(position);
    }
    c.insertText(text);
}

QCommand* QCommands::add()
{
    QElementTextEditor::insert(QStringLiteral("[Command]\n"));
    return m_commands.isEmpty() ? nullptr : m_commands.last();
}

QCommand* QCommands::insert(unsigned int index)
{
    if (index >= count())
        return add();
    insertBefore(m_commands.at(index), QStringLiteral("[Command]\n"), false);
    return at(index);
}

void QCommands::remove(unsigned int index)
{
    if (QCommand* c = at(index))
        c->remove(true);
}

void QCommands::duplicate(unsigned int index)
{
    QCommand* c = at(index);
    if (!c)
        return;
    const QString text = plainSelection(c->selectAll());
    // Whatever stands between this command and the next (state code, other
    // groups) stays with this one: the copy goes directly before the next.
    QTextElement* next = c->next(QTextCommand, 0u);
    putText(text, next ? next->startPosition() : c->endPosition());
}

void QCommands::move(unsigned int from, unsigned int to)
{
    const unsigned int n = count();
    if (from >= n || to >= n)
        return;
    beginChange();
    QElementTextCursor c = m_commands.at(from)->selectAll();
    const QString text = plainSelection(c);
    const int takenAt = c.selectionStart();
    c.removeSelectedText();
    int position;
    if (to + 1 >= n)
        // With the only command taken out, it goes back where it was.
        position = m_commands.isEmpty() ? takenAt : m_commands.last()->endPosition();
    else
        position = m_commands.at(to)->startPosition();
    putText(text, position);
    endChange();
}

int QCommands::find(unsigned int start, const QString& name) const
{
    for (qsizetype i = start; i < m_commands.size(); ++i)
        if (m_commands.at(i)->name(false) == name)
            return int(i);
    return -1;
}

void QCommands::autoOrganize()
{
    beginChange();
    for (unsigned int i = 1; i < count(); ++i) {
        const int length = m_commands.at(i)->commandLength();
        for (unsigned int j = 0; j < i; ++j) {
            if (m_commands.at(j)->commandLength() < length) {
                move(i, j);
                break;
            }
        }
    }
    endChange();
}
