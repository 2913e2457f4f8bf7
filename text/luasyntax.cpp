/*
 * Loads the lists of Lua names, scans script lines into tokens, colours them and serves an outline
 * that stays empty. For each line, highlightBlock() calls beginLine() and then nextToken() until
 * QLuaTokEnd comes back. Comments are coloured inside nextToken(), the other tokens by
 * highlightBlock(), which looks names up in the property set. Lines are linked by the block state:
 * an open long string or comment leaves its kind and level in m_endState, and the next line starts
 * from there.
 */
#include "text/luasyntax.h"

#include "foundation/iconman.h"
#include "foundation/xmlparser.h"
#include "text/syncolors.h"

#include <QFile>
#include <QTextDocument>

// ---------------------------------------------------------------- properties

bool QLuaSyntaxProperties::fromFile(QString path)
{
    // Nothing is cleared first, so a second call adds to the names already held.
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser xml(&file);
    if (!xml.start("syntax"))
        return false;
    while (!xml.reader.atEnd()) {
        if (xml.nextElem() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.reader.name();
        if (name == QLatin1String("function")) {
            // The list keeps order and duplicates, the set answers isFunction(). Both must be
            // filled together, or a listed name would not be coloured.
            functions << xml.reader.attributes().value(QLatin1String("name")).toString();
            m_functionSet.insert(functions.last());
        } else if (name == QLatin1String("class")) {
            classes << xml.reader.attributes().value(QLatin1String("name")).toString();
            m_classSet.insert(classes.last());
        }
    }
    // Reached after a parse error too, since atEnd() is then true; the names read so far stay and
    // the result is still true.
    xml.notifyError();
    return true;
}

// ---------------------------------------------------------------- outline

QLuaSyntaxHierarchy::QLuaSyntaxHierarchy(QObject* parent)
    : QSyntaxHierarchy(parent)
{
}

QLuaSyntaxHierarchy::~QLuaSyntaxHierarchy()
{
    delete root;
}

// Rows are announced as removed while they still exist, and root is null before endRemoveRows(),
// so rowCount() already answers 0 there. Without children nothing is announced, because a last row
// of -1 is no valid range. The new root has no children, so it needs no insert signal.
void QLuaSyntaxHierarchy::fromText(const QString& text)
{
    if (root && !root->children.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(root->children.size()) - 1);
        delete root;
        root = nullptr;
        endRemoveRows();
    } else {
        delete root;
        root = nullptr;
    }
    if (!text.isEmpty())
        root = new QIdentNode;
}

int QLuaSyntaxHierarchy::lineNo(const QModelIndex& index)
{
    return index.isValid() ? static_cast<QIdentNode*>(index.internalPointer())->line : 0;
}

// Node lines are one higher than the caller's. best starts above any expected distance so that the
// first child compared replaces it. A null root, or a result that is the root itself, ends as an
// invalid index.
QModelIndex QLuaSyntaxHierarchy::indexInLine(unsigned int line)
{
    int best = 999999;
    return blockIndex(blockInLine(int(line) + 1, root, best));
}

bool QLuaSyntaxHierarchy::sectionExists(const QString& name)
{
    if (!root)
        return false;
    for (const QIdentNode* c : root->children)
        if (c->text.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString QLuaSyntaxHierarchy::findValue(const QString&, const QString&)
{
    return QString();
}

QModelIndex QLuaSyntaxHierarchy::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // An invalid parent stands for the root, which has no index of its own.
    QIdentNode* node = parent.isValid() ? static_cast<QIdentNode*>(parent.internalPointer()) : root;
    if (!node || row >= node->children.size() || !node->children.at(row))
        return QModelIndex();
    return createIndex(row, column, node->children.at(row));
}

QModelIndex QLuaSyntaxHierarchy::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    QIdentNode* up = static_cast<QIdentNode*>(index.internalPointer())->parent;
    if (!up || up == root)
        return QModelIndex();
    // An index for the parent needs the parent's own row, so it is looked up among the
    // grandparent's children.
    const int row = up->parent ? int(up->parent->children.indexOf(up)) : 0;
    return createIndex(row, 0, up);
}

int QLuaSyntaxHierarchy::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children. An invalid index has column -1 and passes
    // this test.
    if (!root || parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return int(root->children.size());
    return int(static_cast<QIdentNode*>(parent.internalPointer())->children.size());
}

int QLuaSyntaxHierarchy::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant QLuaSyntaxHierarchy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QIdentNode* node = static_cast<QIdentNode*>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node->text;
    case Qt::DecorationRole:
        return iconMan ? QVariant(iconMan->icon(QStringLiteral("st_") + node->kind)) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags QLuaSyntaxHierarchy::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant QLuaSyntaxHierarchy::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

// Recurses up to the root and builds the index on the way back. Each node's row must equal its
// place in the parent's list, otherwise index() returns another entry or none.
QModelIndex QLuaSyntaxHierarchy::blockIndex(QIdentNode* node) const
{
    if (!node || node == root)
        return QModelIndex();
    return index(node->row, 0, blockIndex(node->parent));
}

QIdentNode* QLuaSyntaxHierarchy::blockInLine(int line, QIdentNode* node, int& best) const
{
    if (!node)
        return nullptr;
    QIdentNode* result = node;
    for (QIdentNode* c : node->children) {
        best = qMin(best, line - c->line);
        if (best == 0)
            return c;
        if (best > 0)
            result = blockInLine(line, c, best);
    }
    return result;
}

// ---------------------------------------------------------------- processor

namespace {

// The order must match the token numbers: index 0 is QLuaTokFirstReserved (17) and index 20 is
// QLuaTokLastReserved (37), so "if" at index 9 becomes 26.
const char* const reservedWords[] = { "and", "break", "do", "else", "elseif", "end", "false",
    "for", "function", "if", "in", "local", "nil", "not", "or", "repeat", "return", "then",
    "true", "until", "while" };

// The first test spares most identifiers the search: the words have 2 to 8 letters and start
// between 'a' and 'w'. A new word outside these bounds would never be found. Case counts, so
// "While" is a plain name.
int reservedKind(QStringView word)
{
    if (word.size() < 2 || word.size() > 8 || word.at(0) < QLatin1Char('a')
        || word.at(0) > QLatin1Char('w'))
        return QLuaTokName;
    for (int i = 0; i < 21; ++i)
        if (word == QLatin1String(reservedWords[i]))
            return QLuaTokFirstReserved + i;
    return QLuaTokName;
}

// '=' signs of the closing bracket of a level: "[[" is 0 and "--[[" 1, both
// without '=', and n + 1 for n signs.
int closingEquals(int level)
{
    return level > 0 ? level - 1 : 0;
}

} // namespace

QLuaSyntaxProcessor::QLuaSyntaxProcessor(QTextDocument* document, QLuaSyntaxProperties* properties)
    : QSyntaxProcessor(document, QSyntaxLua, properties)
    , luaProperties(properties)
{
    tokenText.reserve(256);
}

// Must run before the first nextToken() of a line. Only a pointer into the text is kept, so the
// string has to outlive the scan.
void QLuaSyntaxProcessor::beginLine(const QString& text)
{
    m_text = text.constData();
    m_length = int(text.size());
    cursor = m_text;
    column = 0;
    atEnd = false;
    m_endState = 0;
    parentheses.clear();
    messages.clear();
}

QChar QLuaSyntaxProcessor::getNextChar()
{
    // The end is reported through atEnd, because a zero character can also stand in the text
    // itself. Nothing is consumed at the end.
    if (column >= m_length) {
        atEnd = true;
        return QChar(0);
    }
    ++column;
    return *cursor++;
}

void QLuaSyntaxProcessor::ungetNextChar()
{
    // At the end no character was consumed, so stepping back would return the last real one a
    // second time.
    if (!atEnd && column > 0) {
        --column;
        --cursor;
    }
}

void QLuaSyntaxProcessor::format(int start, int end, int type)
{
    if (synColors && end > start)
        setFormat(start, end - start, synColors->formats[type]);
}

QLuaSyntaxProcessor::Token QLuaSyntaxProcessor::finish(int kind)
{
    tokenKind = kind;
    tokenEnd = column;
    return Token { kind, tokenStart, tokenEnd };
}

// Looks for ']', the exact number of '=' and ']' again: level 3 wants "]==]", levels 0 and 1 want
// "]]". A closing bracket cut by the end of the line does not count, as each line starts its
// search afresh.
bool QLuaSyntaxProcessor::scanLongBracket(int lvl)
{
    const int want = closingEquals(lvl);
    for (;;) {
        QChar c = getNextChar();
        if (atEnd)
            return false;
        if (c != QLatin1Char(']'))
            continue;
        int equals = 0;
        while ((c = getNextChar()) == QLatin1Char('='))
            ++equals;
        if (atEnd)
            return false;
        // The character that broke the run belongs to the string, even a ']'.
        if (c == QLatin1Char(']') && equals == want)
            return true;
    }
}

bool QLuaSyntaxProcessor::openLongBracket(int& equals)
{
    equals = 0;
    QChar c;
    while ((c = getNextChar()) == QLatin1Char('='))
        ++equals;
    if (c == QLatin1Char('['))
        return true;
    // Only the character after the run is given back; the '=' signs stay consumed.
    ungetNextChar();
    return false;
}

// Returns the next token and leaves its text in tokenText for names, numbers and quoted strings.
// state matters only for the first token of a line; later calls must pass 0. m_endState is set
// here but reset only by beginLine(), so it survives the closing QLuaTokEnd call.
QLuaSyntaxProcessor::Token QLuaSyntaxProcessor::nextToken(int state)
{
    // Unlike clear(), resize(0) keeps the buffer reserved in the constructor.
    tokenText.resize(0);
    tokenStart = tokenEnd = column;
    level = state & LevelMask;
    const unsigned int mode = unsigned(state) & InComment;

    if (mode == unsigned(InString)) {
        if (!scanLongBracket(level))
            m_endState = InString | level;
        return finish(QLuaTokString);
    }
    if (mode == InComment) {
        const bool closed = scanLongBracket(level);
        // Comments are never returned as tokens, so they have to be coloured here.
        format(tokenStart, column, QSyntaxColorComment);
        if (!closed) {
            m_endState = int(InComment | unsigned(level));
            return finish(QLuaTokEnd);
        }
        tokenStart = column;
    }

    for (;;) {
        const QChar c = getNextChar();
        const ushort u = c.unicode();
        if (u == 0 || u == '\n' || u == '\r')
            return finish(QLuaTokEnd);
        // tokenStart is not moved, so the range of a token includes the blanks before it.
        // tokenText does not.
        if (u == ' ' || u == '\t')
            continue;
        if (c.isDigit()) {
            tokenText += c;
            bool fraction = false;
            for (;;) {
                const QChar d = getNextChar();
                if (d.isDigit()) {
                    // Only one point belongs to a number: "1.2.3" gives the number "1.2", a dot
                    // and the number "3".
                    tokenText += d;
                } else if (d == QLatin1Char('.') && !fraction) {
                    fraction = true;
                    tokenText += d;
                } else {
                    ungetNextChar();
                    break;
                }
            }
            return finish(QLuaTokNumber);
        }
        if (c.isLetter() || u == '_') {
            // The first letter is already consumed, hence the 1; the whole word is copied at once
            // below.
            const int from = column - 1;
            for (;;) {
                const QChar d = getNextChar();
                if (!(d.isLetter() || d.isDigit() || d == QLatin1Char('_'))) {
                    ungetNextChar();
                    break;
                }
            }
            tokenText.append(m_text + from, column - from);
            return finish(reservedKind(tokenText));
        }
        switch (u) {
        case '"':
        case '\'':
            for (;;) {
                QChar d = getNextChar();
                if (atEnd)
                    return finish(QLuaTokEnd); // unclosed: left uncoloured
                // The character after a backslash is taken unseen, so an escaped quote does not
                // close the string.
                if (d == QLatin1Char('\\')) {
                    d = getNextChar();
                    if (atEnd)
                        return finish(QLuaTokEnd);
                } else if (d == c) {
                    return finish(QLuaTokString);
                }
                tokenText += d;
            }
        case '-':
            if (getNextChar() != QLatin1Char('-')) {
                ungetNextChar();
                return finish(QLuaTokMinus);
            }
            {
                // "--[[" and "--[==[" open long comments, which may span lines.
                int equals = 0;
                // If either test fails, the characters already read need no return, because a line
                // comment takes the rest of the line anyway. "--[==[" counts two signs and gets
                // level 3.
                if (getNextChar() == QLatin1Char('[') && openLongBracket(equals)) {
                    const int lvl = equals + 1;
                    const bool closed = scanLongBracket(lvl);
                    format(tokenStart, column, QSyntaxColorComment);
                    if (!closed) {
                        m_endState = int(InComment | unsigned(lvl));
                        return finish(QLuaTokEnd);
                    }
                    // Scanning goes on behind the comment, and the next token must not cover it.
                    tokenStart = column;
                    continue;
                }
                // column and cursor must move together. m_endState stays 0, so the next line is
                // not a comment.
                column = m_length;
                cursor = m_text + m_length;
                format(tokenStart, column, QSyntaxColorComment);
                return finish(QLuaTokEnd);
            }
        case '.':
            if (getNextChar() != QLatin1Char('.')) {
                ungetNextChar();
                return finish(QLuaTokDot);
            }
            if (getNextChar() != QLatin1Char('.')) {
                ungetNextChar();
                return finish(QLuaTokConcat);
            }
            return finish(QLuaTokDots);
        case '<':
        case '>':
        case '~':
        case '=': {
            if (getNextChar() == QLatin1Char('=')) {
                return finish(u == '<' ? QLuaTokLessEqual
                        : u == '>'     ? QLuaTokGreaterEqual
                        : u == '~'     ? QLuaTokNotEqual
                                       : QLuaTokEqual);
            }
            ungetNextChar();
            return finish(u == '<' ? QLuaTokLess
                    : u == '>'     ? QLuaTokGreater
                    : u == '~'     ? QLuaTokOther
                                   : QLuaTokAssign);
        }
        case '[': {
            // Noted now, since reading on moves column past the bracket.
            const int at = column - 1;
            const QChar d = getNextChar();
            int lvl = -1;
            if (d == QLatin1Char('[')) {
                lvl = 0;
            } else if (d == QLatin1Char('=')) {
                // Given back so that openLongBracket() counts this sign too.
                ungetNextChar();
                int equals = 0;
                if (!openLongBracket(equals))
                    return finish(QLuaTokOther); // "[=" without a second '['
                lvl = equals + 1;
            }
            if (lvl >= 0) {
                // An unclosed string is still returned as a string, so this line's part gets its
                // colour while the state carries it on.
                if (!scanLongBracket(lvl))
                    m_endState = InString | lvl;
                return finish(QLuaTokString);
            }
            ungetNextChar();
            parentheses.append(QParenthesis { QParenthesis::Open, c, at });
            return finish(QLuaTokBracket);
        }
        // Positions are those of the bracket itself. Brackets inside strings and comments never
        // get here, so they do not disturb bracket matching.
        case '(':
            parentheses.append(QParenthesis { QParenthesis::Open, c, column - 1 });
            return finish(QLuaTokOpenParen);
        case '{':
            parentheses.append(QParenthesis { QParenthesis::Open, c, column - 1 });
            return finish(QLuaTokOpenBrace);
        case ')':
            parentheses.append(QParenthesis { QParenthesis::Close, c, column - 1 });
            return finish(QLuaTokCloseParen);
        case '}':
            parentheses.append(QParenthesis { QParenthesis::Close, c, column - 1 });
            return finish(QLuaTokCloseBrace);
        case ']':
            parentheses.append(QParenthesis { QParenthesis::Close, c, column - 1 });
            return finish(QLuaTokBracket);
        case ',': return finish(QLuaTokComma);
        case '#': return finish(QLuaTokLength);
        case '%': return finish(QLuaTokPercent);
        case '*': return finish(QLuaTokTimes);
        case '+': return finish(QLuaTokPlus);
        case '/': return finish(QLuaTokSlash);
        case ':': return finish(QLuaTokColon);
        case ';': return finish(QLuaTokSemicolon);
        case '^': return finish(QLuaTokPower);
        default: return finish(QLuaTokOther);
        }
    }
}

void QLuaSyntaxProcessor::highlightBlock(const QString& text)
{
    QSyntaxProcessor::highlightBlock(text);
    const int previous = previousBlockState();
    beginLine(text);
    // -1 is what Qt gives when no earlier state exists. It must be caught first: with all bits set
    // it would pass for an open long comment.
    int state = previous == -1 ? 0 : previous;
    if (text.isEmpty()) {
        // beginLine() has set the end state to 0; an empty line hands the earlier state on, so a
        // long comment continues across it.
        m_endState = state;
    } else {
        // A line continues only an open long string or long comment.
        const unsigned int mode = unsigned(state) & InComment;
        if (mode != unsigned(InString) && mode != InComment)
            state = 0;
        for (;;) {
            const Token t = nextToken(state);
            // The inherited state is used up by the first token; kept, it would make the rest of
            // the line a string or comment again.
            state = 0;
            if (t.kind == QLuaTokEnd)
                break;
            if (t.kind == QLuaTokNumber) {
                format(t.start, t.end, QSyntaxColorNumber);
            } else if (t.kind == QLuaTokString) {
                format(t.start, t.end, QSyntaxColorString);
            } else if (t.kind >= QLuaTokFirstReserved && t.kind <= QLuaTokLastReserved) {
                format(t.start, t.end, QSyntaxColorKeyword);
            } else if (t.kind == QLuaTokName && luaProperties) {
                // A name listed as both function and class gets the function's colour.
                if (luaProperties->isFunction(tokenText))
                    format(t.start, t.end, QSyntaxColorTrigger);
                else if (luaProperties->isClass(tokenText))
                    format(t.start, t.end, QSyntaxColorController);
            }
        }
    }
    // Also done for empty lines, which replaces brackets left from the line's earlier text.
    if (QTextEditorBlockData* d = blockData(currentBlockUserData())) {
        d->parentheses = parentheses;
        d->messages = messages;
    }
    // Qt highlights the following line again when this value changes, which is how opening or
    // closing a long comment spreads downwards.
    setCurrentBlockState(m_endState);
}
