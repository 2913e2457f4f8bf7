/*
 * Turns a document's text into two trees, its sections and the uses of its numbered variables, and
 * shows one of them at a time as a Qt item model. fromText() hides the rows, clears both trees and
 * lets OutlineReader fill them in a single pass, then shows the rows again. The mode decides which
 * tree the model functions read and so the type behind an index's internal pointer. Nodes come
 * from two static pools and go back there when a tree is cleared. Variable uses point at section
 * nodes, so both trees must be rebuilt together.
 */
#include "mugenhier.h"

#include "foundation/iconman.h"
#include "foundation/tokenizer.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

QRecycleAllocator<QBlockNode> QMugenSyntaxHierarchy::blockAlloc;
QRecycleAllocator<QVarNode> QMugenSyntaxHierarchy::varAlloc;

// Returns all descendants to the pool but not the node itself; whoever holds it must do that, as
// the destructor does for the roots. Fields are emptied here, so a node in the pool carries no old
// links or text.
void QBlockNode::clear()
{
    for (QBlockNode* child : std::as_const(children)) {
        child->clear();
        QMugenSyntaxHierarchy::blockAlloc.freeObjects.append(child);
    }
    children.clear();
    parent = nullptr;
    kind.clear();
    text.clear();
    value.clear();
    row = 0;
    line = 0;
}

// Children are always reset fully, as they go to the pool. With reset false the node keeps its own
// fields, which suits a root that stays in use.
void QVarNode::clear(bool reset)
{
    for (QVarNode* child : std::as_const(children)) {
        child->clear(true);
        QMugenSyntaxHierarchy::varAlloc.freeObjects.append(child);
    }
    children.clear();
    if (reset) {
        parent = nullptr;
        block = nullptr;
        number = -1;
    }
}

namespace {

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// row is the node's place in the list. It stays right only while children are appended and never
// removed singly or reordered; blockIndex() and parent() depend on it.
void addChild(QBlockNode* holder, QBlockNode* node)
{
    node->parent = holder;
    node->row = int(holder->children.size());
    holder->children.append(node);
}

// Variable nodes store no row, so parent() has to search for it.
QVarNode* addVar(QVarNode* holder, int number)
{
    QVarNode* node = QMugenSyntaxHierarchy::varAlloc.alloc();
    node->parent = holder;
    node->number = number;
    holder->children.append(node);
    return node;
}

// One pass of the tokenizer over a document's text, building the sections
// tree under `root` and the uses of the variables tree under `vars`.
class OutlineReader
{
public:
    OutlineReader(const QString& text, QBlockNode* root, QVarNode* vars)
        : tk(text)
        , root(root)
        , vars(vars)
    {
    }

    int read();

private:
    // Each read is kept in t, so finishLine() can tell whether a line's end was already consumed,
    // even when a chain of tests broke off midway.
    int next() { return t = tk.getToken(); }
    // Reads tokens up to the first that is not an end of line.
    void skipEmptyLines()
    {
        while (next() == tokEndOfLine) { }
    }
    // Skips the rest of the current line unless the last token ended it, then
    // moves to the next non-empty line.
    void finishLine()
    {
        // After an end-of-line token the tokenizer is already on the next line, and another
        // nextLine() would lose that line.
        if (t != tokEndOfLine)
            tk.nextLine();
        skipEmptyLines();
    }
    QBlockNode* newChild(QBlockNode* holder)
    {
        QBlockNode* node = QMugenSyntaxHierarchy::blockAlloc.alloc();
        // Must be called while the key is the current token, before reading on can change the
        // line.
        node->line = tk.getLine();
        addChild(holder, node);
        return node;
    }

    void readSection();
    void readKeyLines(QBlockNode* section, bool constants);
    void readQuoteLines(QBlockNode* section);
    void readStatedef(QBlockNode* section);
    void readCommand(QBlockNode* entry);
    void readController(QBlockNode* entry);

    QTokenizer tk;
    int t = tokEnd;
    QBlockNode* root;
    QVarNode* vars;
    // The latest statedef section; the state sections after it become its children.
    QBlockNode* statedef = nullptr;
    // The common holder of all command sections, made when the first one appears.
    QBlockNode* commands = nullptr;
    QSet<QString> commandNames;
    int uniqueCommands = 0;
};

int OutlineReader::read()
{
    next();
    if (t == tokEndOfLine)
        next();
    while (t != tokEnd && t != tokLeftBracket) {
        tk.nextLine();
        skipEmptyLines();
    }

    // readController() finds a variable by position: group 0 for integers, 1 for floats, and child
    // n for number n. The groups therefore have to be complete and in order before the first
    // section is read.
    QVarNode* integers = addVar(vars, 0);
    for (int i = 0; i < QMugenSyntaxHierarchy::IntegerVariables; ++i)
        addVar(integers, i);
    QVarNode* floats = addVar(vars, 1);
    for (int i = 0; i < QMugenSyntaxHierarchy::FloatVariables; ++i)
        addVar(floats, i);

    while (t == tokLeftBracket) {
        readSection();
        // Skips whatever a section's reader left, such as the whole body of a "begin" section,
        // which no reader handles.
        while (t != tokEnd && t != tokLeftBracket)
            finishLine();
    }
    return uniqueCommands;
}

void OutlineReader::readSection()
{
    // Each branch below must hang this node into the tree. clear() reaches only nodes below a
    // root, so one left out would never return to the pool.
    QBlockNode* node = QMugenSyntaxHierarchy::blockAlloc.alloc();
    node->line = tk.getLine();
    // Reading on empties the collected comment, so it is taken first.
    const QString comment = tk.collectedComment.trimmed();
    next();
    const QString word = tk.getTokenString();
    QString rest;
    t = tk.skipLine(rest, QLatin1Char(']'));
    rest = rest.trimmed();
    // The comment becomes part of the title unless it already ends it: a rest of "200" with the
    // comment "jab" gives "200 - jab".
    if (!comment.isEmpty() && !rest.endsWith(comment))
        rest += QStringLiteral(" - ") + comment;
    // Moves to the first token of the body, where all the readers expect to start. For an empty
    // section that token is no identifier, and their loops end at once.
    finishLine();

    if (same(word, "state")) {
        node->text = rest;
        // Added before reading, because readController() takes the holder of the variable uses
        // from the node's parent. A state ahead of any statedef goes to the top level.
        addChild(statedef ? statedef : root, node);
        readController(node);
    } else if (same(word, "command")) {
        node->kind = QStringLiteral("command");
        if (!commands) {
            commands = QMugenSyntaxHierarchy::blockAlloc.alloc();
            commands->kind = QStringLiteral("commands");
            commands->text = QCoreApplication::translate("QMugenSyntaxHierarchy", "Commands");
            // The group takes the first command's line, which keeps the top-level nodes in line
            // order for blockInLine().
            commands->line = node->line;
            addChild(root, commands);
        }
        addChild(commands, node);
        readCommand(node);
    } else if (same(word, "info")) {
        node->kind = QStringLiteral("info");
        node->text = word;
        addChild(root, node);
        readKeyLines(node, false);
    } else if (same(word, "begin")) {
        node->kind = QStringLiteral("anim");
        node->text = word + QLatin1Char(' ') + rest;
        addChild(root, node);
    } else if (same(word, "statedef")) {
        node->kind = QStringLiteral("s");
        // The title is only the rest, without the word "statedef"; sectionExists() and findValue()
        // compare with this text. The kind "s" holds unless a type line replaces it.
        node->text = rest;
        addChild(root, node);
        statedef = node;
        readStatedef(node);
    } else if (same(word, "data") || same(word, "size") || same(word, "velocity")
        || same(word, "movement")) {
        node->kind = QStringLiteral("const");
        node->text = word;
        addChild(root, node);
        readKeyLines(node, true);
    } else if (word.endsWith(QLatin1String("quotes"), Qt::CaseInsensitive)) {
        node->kind = QStringLiteral("quote");
        node->text = word;
        addChild(root, node);
        readQuoteLines(node);
    } else {
        // The lower-case word also picks the icon, as data() looks up "st_" and the kind.
        node->kind = word.toLower();
        node->text = word;
        addChild(root, node);
        readKeyLines(node, false);
    }
}

// Makes one child per key line and stops at the first line that does not start with an identifier.
// "life = 1000" gives the text "life" and the value "1000". In ordinary sections a key without '='
// still gets a child, with no value.
void OutlineReader::readKeyLines(QBlockNode* section, bool constants)
{
    while (t == tokIdentifier) {
        QBlockNode* child = newChild(section);
        child->text = tk.getTokenString();
        // A constant line takes whatever follows its key as the '=', unchecked.
        const bool valued = next() == tokEqual || constants;
        if (valued)
            next();
        if (valued && t != tokEndOfLine && t != tokEnd) {
            // The value as written up to a comment, blanks included.
            QString rest;
            // The first token of the value is already consumed, so it is put in front of the rest
            // that skipLine() delivers.
            child->value = tk.getTokenString();
            t = tk.skipLine(rest, QLatin1Char('\n'));
            child->value += rest;
        }
        finishLine();
    }
}

void OutlineReader::readQuoteLines(QBlockNode* section)
{
    while (t == tokIdentifier) {
        // Noted before the reads that decide whether the line gets a node at all. Only a key, '='
        // and a string do, and the node shows the string, not the key.
        const int line = tk.getLine();
        if (next() == tokEqual && next() == tokString) {
            QBlockNode* child = newChild(section);
            child->line = line;
            child->text = tk.getTokenString();
        }
        finishLine();
    }
}

void OutlineReader::readStatedef(QBlockNode* section)
{
    bool typeSeen = false;
    while (t == tokIdentifier) {
        // Only the first type line counts, even if its value cannot be used. "type = A" makes the
        // kind "a" and the icon "st_a".
        if (!typeSeen && same(tk.getTokenString(), "type")) {
            typeSeen = true;
            if (next() == tokEqual && next() == tokIdentifier)
                section->kind = tk.getTokenString().toLower();
        }
        finishLine();
    }
}

void OutlineReader::readCommand(QBlockNode* entry)
{
    bool nameSeen = false;
    while (t == tokIdentifier) {
        if (!nameSeen && same(tk.getTokenString(), "name")) {
            nameSeen = true;
            if (next() == tokEqual && next() == tokString)
                entry->text = tk.getTokenString();
        }
        finishLine();
    }
    // Commands that share a name count once, so the names "a", "a" and "b" give 2. Case counts
    // here, unlike in the key comparison above.
    if (!commandNames.contains(entry->text)) {
        commandNames.insert(entry->text);
        ++uniqueCommands;
    }
}

// Collects the variable numbers a controller sets and enters its statedef under each of them. The
// type line chooses the mode, so the number keys are looked at only after it; assignments with
// ":=" are found on any line except type lines.
void OutlineReader::readController(QBlockNode* entry)
{
    // A use written into a trigger or value: var(n) := ...
    static const QRegularExpression assignment(
        QStringLiteral("var\\s*\\(\\s*(\\d{1,3})\\s*\\)\\s*:="));

    QList<int> numbers;
    int mode = 0; // 1 a range or assignments found, 2 one set variable
    bool integer = true;

    while (t == tokIdentifier) {
        const QString key = tk.getTokenString();
        if (same(key, "type")) {
            if (next() == tokEqual && next() == tokIdentifier) {
                entry->kind = tk.getTokenString().toLower();
                const QString& type = entry->kind;
                if (type == QLatin1String("varrangeset"))
                    mode = 1;
                else if (type == QLatin1String("varset") || type == QLatin1String("varadd")
                    || type == QLatin1String("varrandom") || type == QLatin1String("parentvarset")
                    || type == QLatin1String("parentvaradd"))
                    mode = 2;
            }
        } else {
            if (mode == 1 && numbers.isEmpty()) {
                if (same(key, "first")) {
                    if (next() == tokEqual && next() == tokInteger)
                        numbers.append(tk.getTokenInt());
                } else if (same(key, "fvalue")) {
                    integer = false;
                }
            } else if (mode == 1 && numbers.size() == 1 && same(key, "last")) {
                if (next() == tokEqual && next() == tokInteger) {
                    // Numbers beyond the largest group are dropped below
                    // anyway; the bound keeps a huge "last" from filling memory.
                    const int last = qMin(tk.getTokenInt(), QMugenSyntaxHierarchy::IntegerVariables - 1);
                    // Numbers below 0 are dropped too, so the count starts no
                    // lower than that; counting up to "last" from below never
                    // steps past the largest integer.
                    for (int n = qMax(numbers.first(), -1); n < last; ++n)
                        numbers.append(n + 1);
                }
            } else if (mode == 2 && numbers.isEmpty()) {
                // Two spellings name a variable: "var(5) = 1" has the number in parentheses after
                // the key, "v = 5" has it as the value. "fvar" and "fv" do the same for the float
                // group.
                const bool indexed = same(key, "var") || same(key, "fvar");
                const bool assigned = same(key, "v") || same(key, "fv");
                if (indexed || assigned) {
                    if (next() == (indexed ? tokLeftParen : tokEqual) && next() == tokInteger)
                        numbers.append(tk.getTokenInt());
                    integer = !same(key, "fvar") && !same(key, "fv");
                }
            }
            if (t != tokEndOfLine && t != tokEnd) {
                QString rest;
                // The rest starts after the last token read above, so for a trigger line it holds
                // everything behind the key.
                t = tk.skipLine(rest, QLatin1Char('\n'));
                bool found = false;
                for (int from = 0;;) {
                    const QRegularExpressionMatch m = assignment.match(rest, from);
                    if (!m.hasMatch())
                        break;
                    numbers.append(m.captured(1).toInt());
                    found = true;
                    // The shortest match, "var(0):=", has 8 characters, so 6 further on always
                    // makes progress and skips no other match. In "var(1) := var(2) := 3" the
                    // first match is at 0, the search resumes at 6 and finds the second at 10.
                    from = int(m.capturedStart()) + 6;
                }
                // An assignment counts whatever the controller's type, so the mode is set even if
                // the type line left it at 0.
                if (found)
                    mode = 1;
            }
        }
        finishLine();
    }

    if (mode == 0 || numbers.isEmpty())
        return;
    // The use names the statedef, once per statedef, not the controller.
    QVarNode* group = vars->children.at(integer ? 0 : 1);
    QBlockNode* holder = entry->parent;
    for (const int n : std::as_const(numbers)) {
        // Numbers come from the text unchecked; outside the group, at() would go past the list.
        if (n < 0 || n >= group->children.size())
            continue;
        QVarNode* variable = group->children.at(n);
        bool listed = false;
        // Several controllers of one statedef may set the same variable, but the statedef is
        // listed there once.
        for (const QVarNode* use : std::as_const(variable->children))
            listed = listed || use->block == holder;
        // The number -1 marks a use rather than a variable, and data() then shows the section's
        // title.
        if (!listed)
            addVar(variable, -1)->block = holder;
    }
}

} // namespace

QMugenSyntaxHierarchy::QMugenSyntaxHierarchy(QObject* parent)
    : QSyntaxHierarchy(parent)
    , varRoot(varAlloc.alloc())
    , blockRoot(blockAlloc.alloc())
{
}

QMugenSyntaxHierarchy::~QMugenSyntaxHierarchy()
{
    // clear() returns only the children, so each root is handed back separately.
    varRoot->clear(true);
    varAlloc.freeObjects.append(varRoot);
    blockRoot->clear();
    blockAlloc.freeObjects.append(blockRoot);
}

void QMugenSyntaxHierarchy::flush()
{
    // The pools are static and shared by all outlines, so this is not tied to one document.
    blockAlloc.flush();
    varAlloc.flush();
}

void QMugenSyntaxHierarchy::release()
{
    blockAlloc.release();
    varAlloc.release();
}

// Counts the rows of the current mode's tree whether hidden or not; rowCount() applies m_hidden.
// The two functions below need the true number while the rows are hidden.
int QMugenSyntaxHierarchy::topLevelCount() const
{
    return int(showsVariables() ? varRoot->children.size() : blockRoot->children.size());
}

// Must be called before the trees or the mode change, since it counts the old rows. The flag is
// set between the two signals so that rowCount() already gives 0 when the removal ends. With no
// rows the signals are left out, as 0 to -1 is no valid range.
void QMugenSyntaxHierarchy::hideTopLevel()
{
    const int n = topLevelCount();
    if (n > 0)
        beginRemoveRows(QModelIndex(), 0, n - 1);
    m_hidden = true;
    if (n > 0)
        endRemoveRows();
}

// The counterpart, called when the new tree is complete. Until the flag falls, rowCount() keeps
// answering 0, as views expect before an insertion ends.
void QMugenSyntaxHierarchy::showTopLevel()
{
    const int n = topLevelCount();
    if (n > 0)
        beginInsertRows(QModelIndex(), 0, n - 1);
    m_hidden = false;
    if (n > 0)
        endInsertRows();
}

void QMugenSyntaxHierarchy::fromText(const QString& text)
{
    // Hidden first, so that no view follows a pointer into nodes that are going back to the pool.
    hideTopLevel();
    blockRoot->clear();
    varRoot->clear(false);
    if (text.isEmpty()) {
        // An empty text leaves both trees without rows, so there is no insertion to announce.
        m_hidden = false;
        return;
    }
    OutlineReader reader(text, blockRoot, varRoot);
    uniqueCommands = reader.read();
    showTopLevel();
    emit updated();
}

int QMugenSyntaxHierarchy::lineNo(const QModelIndex& index)
{
    if (!index.isValid())
        return 0;
    if (!showsVariables())
        return static_cast<QBlockNode*>(index.internalPointer())->line;
    // A use gives the line of its section. Groups and variables have no section and give 0.
    const QVarNode* node = static_cast<QVarNode*>(index.internalPointer());
    return node->block ? node->block->line : 0;
}

QModelIndex QMugenSyntaxHierarchy::indexInLine(unsigned int line)
{
    // Node lines are one higher than the caller's. A line above the first section ends at the
    // root, which becomes an invalid index.
    return blockIndex(blockInLine(line + 1, blockRoot));
}

bool QMugenSyntaxHierarchy::sectionExists(const QString& name)
{
    for (const QBlockNode* node : std::as_const(blockRoot->children))
        if (node->text.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString QMugenSyntaxHierarchy::findValue(const QString& section, const QString& key)
{
    for (const QBlockNode* node : std::as_const(blockRoot->children)) {
        if (node->text.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        // If a section of this name lacks the key, the search goes on to later sections of the
        // same name. An empty result can therefore mean no such section, no such key or a key
        // without a value.
        for (const QBlockNode* child : node->children)
            if (child->text.compare(key, Qt::CaseInsensitive) == 0)
                return child->value;
    }
    return QString();
}

void QMugenSyntaxHierarchy::setMode(QSyntaxHierarchyMode mode)
{
    if (mode == this->mode())
        return;
    // The old rows go before the mode changes and the new ones come after, because index pointers
    // have another type in each mode. An index kept across the switch would be cast wrongly.
    hideTopLevel();
    QSyntaxHierarchy::setMode(mode);
    showTopLevel();
}

QBlockNode* QMugenSyntaxHierarchy::blockInLine(unsigned int line, QBlockNode* node) const
{
    if (!node)
        return nullptr;
    const int target = int(line);
    for (;;) {
        QBlockNode* below = nullptr;
        for (auto it = node->children.crbegin(); it != node->children.crend(); ++it) {
            if ((*it)->line == target)
                return *it;
            if ((*it)->line < target) {
                below = *it;
                break;
            }
        }
        if (!below)
            return node;
        node = below;
    }
}

QModelIndex QMugenSyntaxHierarchy::blockIndex(QBlockNode* node) const
{
    if (!node || node == blockRoot)
        return QModelIndex();
    return index(node->row, 0, blockIndex(node->parent));
}

QModelIndex QMugenSyntaxHierarchy::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex() asks rowCount(), so no top-level index can be made while the rows are hidden, and
    // the at() calls below stay in range.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (showsVariables()) {
        const QVarNode* holder
            = parent.isValid() ? static_cast<QVarNode*>(parent.internalPointer()) : varRoot;
        return createIndex(row, column, holder->children.at(row));
    }
    const QBlockNode* holder
        = parent.isValid() ? static_cast<QBlockNode*>(parent.internalPointer()) : blockRoot;
    return createIndex(row, column, holder->children.at(row));
}

QModelIndex QMugenSyntaxHierarchy::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    if (showsVariables()) {
        QVarNode* up = static_cast<QVarNode*>(index.internalPointer())->parent;
        // The root is not shown, so top-level nodes have no parent index.
        if (!up || up == varRoot)
            return QModelIndex();
        return createIndex(up->parent ? int(up->parent->children.indexOf(up)) : 0, 0, up);
    }
    QBlockNode* up = static_cast<QBlockNode*>(index.internalPointer())->parent;
    if (!up || up == blockRoot)
        return QModelIndex();
    return createIndex(up->parent ? up->row : 0, 0, up);
}

int QMugenSyntaxHierarchy::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid()) {
        // Only the top level is hidden; without it no view can reach the levels below.
        return m_hidden ? 0 : topLevelCount();
    }
    if (showsVariables())
        return int(static_cast<QVarNode*>(parent.internalPointer())->children.size());
    return int(static_cast<QBlockNode*>(parent.internalPointer())->children.size());
}

int QMugenSyntaxHierarchy::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant QMugenSyntaxHierarchy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (!showsVariables()) {
        const QBlockNode* node = static_cast<QBlockNode*>(index.internalPointer());
        if (role == Qt::DecorationRole)
            return iconMan ? QVariant(iconMan->icon(QStringLiteral("st_") + node->kind)) : QVariant();
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return node->text;
        return QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const QVarNode* node = static_cast<QVarNode*>(index.internalPointer());
    // Tested before the number, because the two groups also carry the numbers 0 and 1 and would
    // otherwise show as variables.
    if (node->parent == varRoot)
        return index.row() == 0 ? QStringLiteral("Integer") : QStringLiteral("Float");
    if (node->number >= 0)
        return QStringLiteral("%1").arg(node->number);
    return node->block ? node->block->text : QString();
}

QVariant QMugenSyntaxHierarchy::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags QMugenSyntaxHierarchy::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
