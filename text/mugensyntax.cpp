/*
 * Splits one line of text into tokens and checks expressions by recursive descent, colouring and
 * marking as it goes. beginLine sets the cursor, nextToken yields one token at a time, and match
 * and the parse methods share the token member, the first token not yet consumed. The parse
 * methods call one another from the weakest operator to the strongest, down to parseValueExp,
 * which hands trigger names to triggerOperand for lookup in the vocabulary. No tree is built: the
 * results are formats and entries in messages. beginLine and a first nextToken must come before
 * any parsing.
 */
#include "mugensyntax.h"

#include "text/syncolors.h"

#include <QRegularExpression>
#include <QTextDocument>

namespace {

constexpr int MaxTokenText = 512;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool equalsIgnoringCase(QStringView text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

QMugenSyntaxProcessor::QMugenSyntaxProcessor(
    QTextDocument* document, QMugenSyntaxProperties* properties, bool errorMarks)
    : QSyntaxProcessor(document, QSyntaxMugen, properties)
    , mugenProperties(properties)
    , errorMarks(errorMarks)
{
    std::fill(std::begin(tokenText), std::end(tokenText), QChar());
    if (document) {
        // Our handler must run before the highlighter re-checks the edited
        // lines, so that no look-ahead of the old text is reused: reattach
        // the highlighter after connecting.
        setDocument(nullptr);
        connect(document, &QTextDocument::contentsChange, this, [this] { m_look = LookAhead(); });
        setDocument(document);
    }
}

QMugenSyntaxProcessor::~QMugenSyntaxProcessor()
{
    // The base destructor takes the highlighting out of the document, which
    // reports a change of its contents; by then this part of the object is
    // gone, so the handler above must not run.
    if (QTextDocument* doc = document())
        disconnect(doc, &QTextDocument::contentsChange, this, nullptr);
}

const QTextCharFormat& QMugenSyntaxProcessor::colorFormat(int type)
{
    // Used while no colours are set, so callers get a valid reference in either case. The type
    // serves directly as an index and must be one of the colour constants.
    static const QTextCharFormat none;
    return synColors ? synColors->formats[type] : none;
}

bool QMugenSyntaxProcessor::wholeMatch(const QString& pattern, const QString& text, bool ignoreCase)
{
    // One cache for each case mode, shared by all processors and never emptied here. A pattern
    // that does not compile is stored as well, so it is compiled once and then simply matches
    // nothing.
    static QHash<QString, QRegularExpression> cache[2];
    QHash<QString, QRegularExpression>& c = cache[ignoreCase];
    auto it = c.constFind(pattern);
    if (it == c.constEnd()) {
        QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
            ignoreCase ? QRegularExpression::CaseInsensitiveOption
                       : QRegularExpression::NoPatternOption);
        if (re.isValid())
            re.optimize();
        it = c.insert(pattern, re);
    }
    return it->isValid() && it->match(text).hasMatch();
}

// ---------------------------------------------------------------- scanner

void QMugenSyntaxProcessor::beginLine(const QString& text)
{
    // Only the pointer is kept, and the null that ends the string's data is how getNextChar finds
    // the end, so the text must outlive the work on the line.
    cursor = text.constData();
    column = 0;
    atEnd = false;
    minusIsOperator = false;
    digitsInIds = true;
    m_depth = 0;
    tokenTextSize = 0;
    tokenText[0] = QChar();
}

QChar QMugenSyntaxProcessor::getNextChar()
{
    if (atEnd)
        return QChar();
    const QChar c = *cursor;
    if (c.isNull()) {
        // The cursor does not move past the null. atEnd then makes ungetNextChar do nothing, so
        // giving back an end that was never counted leaves the column right.
        atEnd = true;
        return c;
    }
    ++cursor;
    ++column;
    return c;
}

void QMugenSyntaxProcessor::ungetNextChar()
{
    if (atEnd)
        return;
    --cursor;
    --column;
}

bool QMugenSyntaxProcessor::peekEol() const
{
    if (atEnd)
        return true;
    const QChar* p = cursor;
    while (isBlank(*p))
        ++p;
    return p->isNull();
}

// Reads the next identifier without consuming it, or gives an empty string if something else
// follows the blanks. Unlike nextToken it accepts digits whatever digitsInIds says: before x2 = 1
// it gives x2.
QString QMugenSyntaxProcessor::peekId() const
{
    if (atEnd)
        return QString();
    const QChar* p = cursor;
    while (isBlank(*p))
        ++p;
    if (!p->isLetter())
        return QString();
    const QChar* begin = p;
    while (p->isLetter() || p->isDigit() || *p == QLatin1Char('.') || *p == QLatin1Char('_'))
        ++p;
    return QString(begin, int(p - begin));
}

// A state machine over single characters: Start picks a state from the first character that is not
// blank, and that state decides where the token ends, giving back a character that belongs to the
// next one. The length counts columns in the line, quotes and escapes included, whereas tokenText
// holds the text without them, so the two can differ.
QSynToken QMugenSyntaxProcessor::nextToken()
{
    enum Scan { Start, Ident, Signed, Integer, Float, String, Comment, Compare, Double };
    QSynToken t;
    t.start = column;
    tokenTextSize = 0;
    Scan state = Start;
    QChar first;
    const auto store = [this](QChar c) {
        // Characters beyond 512 are dropped from the text but still count towards the token's
        // length, so colouring covers the whole token.
        if (tokenTextSize < MaxTokenText)
            tokenText[tokenTextSize++] = c;
    };
    const auto finish = [&](int kind, bool giveBack) {
        // Giving back lowers the column, so it has to come before the length is taken.
        if (giveBack)
            ungetNextChar();
        t.kind = kind;
        t.length = column - t.start;
    };

    bool done = false;
    while (!done) {
        const QChar c = getNextChar();
        const char16_t u = c.unicode();
        switch (state) {
        case Start:
            if (u == 0 || u == '\n' || u == '\r') {
                finish(QSynTokEnd, false);
                done = true;
            } else if (u == ' ' || u == '\t') {
                t.start = column;
            } else if (c.isDigit()) {
                store(c);
                state = Integer;
            } else if (c.isLetter()) {
                store(c);
                state = Ident;
            } else {
                switch (u) {
                case ';':
                    state = Comment;
                    break;
                case '"':
                    state = String;
                    break;
                case '.':
                    // The leading zero is added to the text only: .5 reads as 0.5 while its length
                    // stays 2.
                    store(QLatin1Char('0'));
                    store(c);
                    state = Float;
                    break;
                case '-':
                    store(c);
                    // With minusIsOperator set, the minus is a token by itself and 3-1 becomes
                    // three tokens; otherwise it becomes 3 and the signed number -1.
                    if (minusIsOperator) {
                        finish(QSynTokMinus, false);
                        done = true;
                    } else {
                        state = Signed;
                    }
                    break;
                case '<':
                case '>':
                case '!':
                    store(c);
                    first = c;
                    state = Compare;
                    break;
                case '*':
                case '&':
                case '|':
                case '^':
                    store(c);
                    first = c;
                    state = Double;
                    break;
                default: {
                    store(c);
                    int kind = QSynTokOther;
                    switch (u) {
                    case '+': kind = QSynTokPlus; break;
                    case '/': kind = QSynTokSlash; break;
                    case '%': kind = QSynTokPercent; break;
                    case '=': kind = QSynTokEqual; break;
                    case ',': kind = QSynTokComma; break;
                    case '(': kind = QSynTokOpenParen; break;
                    case ')': kind = QSynTokCloseParen; break;
                    case '{': kind = QSynTokOpenBrace; break;
                    case '}': kind = QSynTokCloseBrace; break;
                    case '[': kind = QSynTokOpenBracket; break;
                    case ']': kind = QSynTokCloseBracket; break;
                    case ':': kind = QSynTokColon; break;
                    case '~': kind = QSynTokTilde; break;
                    case '$': kind = QSynTokDollar; break;
                    default: break;
                    }
                    // Round and square brackets are noted as they are scanned, whether or not the
                    // expression is valid; curly ones are not. Brackets inside strings and
                    // comments never get here.
                    if (kind == QSynTokOpenParen || kind == QSynTokOpenBracket)
                        parentheses.append({ QParenthesis::Open, c, t.start });
                    else if (kind == QSynTokCloseParen || kind == QSynTokCloseBracket)
                        parentheses.append({ QParenthesis::Close, c, t.start });
                    finish(kind, false);
                    done = true;
                }
                }
            }
            break;
        case Ident:
            if (c.isLetter() || (c.isDigit() && digitsInIds) || u == '.' || u == '_') {
                store(c);
            } else {
                finish(QSynTokId, true);
                done = true;
            }
            break;
        case Signed:
            if (c.isDigit()) {
                store(c);
                state = Integer;
            } else if (u == '.') {
                store(QLatin1Char('0'));
                store(c);
                state = Float;
            } else {
                finish(QSynTokMinus, true);
                done = true;
            }
            break;
        case Integer:
            if (c.isDigit()) {
                store(c);
            } else if (u == '.') {
                store(c);
                state = Float;
            } else {
                finish(QSynTokInt, true);
                done = true;
            }
            break;
        case Float:
            // A second point ends the number: 1.2.3 gives 1.2 and then .3, read as 0.3.
            if (c.isDigit()) {
                store(c);
            } else {
                finish(QSynTokFloat, true);
                done = true;
            }
            break;
        case String:
            if (u == '"') {
                finish(QSynTokString, false);
                done = true;
            } else if (u == 0 || u == '\n' || u == '\r') {
                // An unclosed string becomes an end token, so a caller that expects a string
                // reports it through match.
                finish(QSynTokEnd, false);
                done = true;
            } else if (u == '\\') {
                // The backslash is dropped and the next character taken as it is, so an escaped
                // quote does not close the string. A line that ends right after the backslash
                // counts as unclosed.
                const QChar escaped = getNextChar();
                if (escaped.isNull()) {
                    finish(QSynTokEnd, false);
                    done = true;
                } else {
                    store(escaped);
                }
            } else {
                store(c);
            }
            break;
        case Comment:
            if (u == 0 || u == '\n') {
                finish(QSynTokEnd, u != 0);
                // Coloured here because the parser never sees a comment, just the end token.
                setFormat(t.start, column - t.start, colorFormat(QSyntaxColorComment));
                done = true;
            }
            break;
        case Compare:
            // One character of look-ahead decides between the short and the long operator. In a<5
            // the 5 is given back and starts the next token.
            if (u == '=') {
                store(c);
                finish(first == QLatin1Char('<') ? QSynTokLessEqual
                        : first == QLatin1Char('>') ? QSynTokGreaterEqual
                                                    : QSynTokNotEqual,
                    false);
            } else {
                finish(first == QLatin1Char('<') ? QSynTokLess
                        : first == QLatin1Char('>') ? QSynTokGreater
                                                    : QSynTokNot,
                    true);
            }
            done = true;
            break;
        case Double: {
            const bool doubled = c == first;
            if (doubled)
                store(c);
            int kind = QSynTokOther;
            switch (first.unicode()) {
            case '*': kind = doubled ? QSynTokPower : QSynTokTimes; break;
            case '&': kind = doubled ? QSynTokAnd : QSynTokBitAnd; break;
            case '|': kind = doubled ? QSynTokOr : QSynTokBitOr; break;
            default: kind = doubled ? QSynTokXor : QSynTokBitXor; break;
            }
            finish(kind, !doubled);
            done = true;
            break;
        }
        }
    }
    tokenText[tokenTextSize] = QChar();
    // Clearing digitsInIds holds for one token only. As match reads the next token itself, the
    // flag must be cleared before the token in front is matched.
    digitsInIds = true;
    return t;
}

// ---------------------------------------------------------------- marks

void QMugenSyntaxProcessor::errorFmt(
    QTextCharFormat& format, const QString& text, int start, int length)
{
    // With marks off, neither the underline nor the message appears, and the caller applies the
    // format as it came. Warnings and deprecations do not look at this flag.
    if (!errorMarks)
        return;
    format.setUnderlineColor(QColor(255, 0, 0));
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    messages.append({ QSynMsgError, start, start + length, text });
}

void QMugenSyntaxProcessor::errorFmt(QTextCharFormat& format, const QString& text)
{
    errorFmt(format, text, token.start, token.length);
}

void QMugenSyntaxProcessor::warningFmt(
    QTextCharFormat& format, const QString& text, int start, int length)
{
    format.setUnderlineColor(QColor(255, 255, 0));
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    messages.append({ QSynMsgWarning, start, start + length, text });
}

void QMugenSyntaxProcessor::deprecateFmt(
    QTextCharFormat& format, const QString& text, int start, int length)
{
    format.setUnderlineColor(QColor(255, 127, 0));
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    messages.append({ QSynMsgDeprecated, start, start + length, text });
}

// ---------------------------------------------------------------- parser

bool QMugenSyntaxProcessor::match(int kind, const QTextCharFormat* format)
{
    // On success the token is coloured before it is replaced; a null format leaves its colour
    // alone. On failure unexpectedToken reports and skips one token, so the parser moves forward
    // either way unless the line has ended.
    if (token.kind == kind) {
        if (format)
            setFormat(token.start, token.length, *format);
        token = nextToken();
        return true;
    }
    unexpectedToken();
    return false;
}

void QMugenSyntaxProcessor::unexpectedToken()
{
    QTextCharFormat f;
    errorFmt(f, tr("Unexpected token '%1'").arg(tokenView()));
    if (token.kind != QSynTokEnd) {
        setFormat(token.start, token.length, f);
        token = nextToken();
    }
}

void QMugenSyntaxProcessor::parseLogicExp()
{
    // Every nesting (brackets, '!', arguments, redirections) comes through
    // here. A line nested deeper than any real expression (generated or
    // binary text) would exhaust the stack: its rest is reported as left over.
    if (m_depth >= MaxNesting) {
        skipLeftovers();
        return;
    }
    // Counts the calls now open, not those made: it is lowered again below, so a long chain at one
    // level does not use up the limit.
    ++m_depth;
    parseBitExp();
    while (token.kind == QSynTokAnd || token.kind == QSynTokOr || token.kind == QSynTokXor) {
        token = nextToken();
        parseBitExp();
    }
    --m_depth;
}

// Like the levels below, it first parses an operand of the next stronger level, then loops while
// its own operators follow. For a + b * c, parsePlusMinusExp reads a, then calls
// parseTimesOverModExp, which takes b * c.
void QMugenSyntaxProcessor::parseBitExp()
{
    parseAssignExp();
    while (token.kind == QSynTokBitAnd || token.kind == QSynTokBitOr
        || token.kind == QSynTokBitXor) {
        token = nextToken();
        parseAssignExp();
    }
}

void QMugenSyntaxProcessor::parseAssignExp()
{
    parseEqualExp();
    // The assignment ':=' has no token of its own: the scanner delivers the colon and the equals
    // sign separately.
    while (token.kind == QSynTokColon) {
        token = nextToken();
        match(QSynTokEqual, nullptr);
        parseEqualExp();
    }
}

void QMugenSyntaxProcessor::parseEqualExp()
{
    parseLessMoreExp();
    while (token.kind == QSynTokEqual || token.kind == QSynTokNotEqual) {
        token = nextToken();
        if (token.kind != QSynTokOpenBracket) {
            parseLessMoreExp();
            continue;
        }
        // An interval: [a, b], [a, b), (a, b] or (a, b) after = or !=.
        token = nextToken();
        parseLessMoreExp();
        match(QSynTokComma, nullptr);
        parseLessMoreExp();
        // Either bracket may close an interval. The match in the other branch is bound to fail and
        // serves to report the token.
        if (token.kind == QSynTokCloseParen || token.kind == QSynTokCloseBracket)
            token = nextToken();
        else
            match(QSynTokCloseBracket, nullptr);
    }
}

void QMugenSyntaxProcessor::parseLessMoreExp()
{
    parsePlusMinusExp();
    // A range test, so the comparison kinds must stay next to one another in the enumeration, with
    // nothing else between these two.
    while (token.kind >= QSynTokLess && token.kind <= QSynTokGreaterEqual) {
        token = nextToken();
        parsePlusMinusExp();
    }
}

void QMugenSyntaxProcessor::parsePlusMinusExp()
{
    parseTimesOverModExp();
    // A minus directly before a digit gets here as an operator only while minusIsOperator is set;
    // otherwise the scanner has made it part of the number.
    while (token.kind == QSynTokPlus || token.kind == QSynTokMinus) {
        token = nextToken();
        parseTimesOverModExp();
    }
}

void QMugenSyntaxProcessor::parseTimesOverModExp()
{
    parseExponentExp();
    while (token.kind == QSynTokTimes || token.kind == QSynTokSlash
        || token.kind == QSynTokPercent) {
        token = nextToken();
        parseExponentExp();
    }
}

void QMugenSyntaxProcessor::parseExponentExp()
{
    parseValueExp();
    while (token.kind == QSynTokPower) {
        token = nextToken();
        parseValueExp();
    }
}

// Reads one operand. Redirections and '!' go back to parseLogicExp, so they take everything up to
// the end of the enclosing expression: in root, a && b the whole of a && b belongs to the
// redirection.
void QMugenSyntaxProcessor::parseValueExp()
{
    switch (token.kind) {
    case QSynTokInt:
    case QSynTokFloat:
        match(token.kind, &colorFormat(QSyntaxColorNumber));
        return;
    case QSynTokString:
        match(token.kind, &colorFormat(QSyntaxColorString));
        return;
    case QSynTokMinus:
        match(token.kind, &colorFormat(QSyntaxColorNumber));
        // "--1": the second minus is the operator of the level above.
        if (token.kind != QSynTokMinus)
            parseValueExp();
        return;
    case QSynTokNot:
        token = nextToken();
        parseLogicExp();
        return;
    case QSynTokOpenParen:
        token = nextToken();
        parseLogicExp();
        // A comma makes the parenthesis an interval such as (1, 5], which parseEqualExp does not
        // recognise by its opening; a bracket of either kind may close it.
        if (token.kind == QSynTokComma) {
            token = nextToken();
            parseLogicExp();
            if (token.kind == QSynTokCloseParen || token.kind == QSynTokCloseBracket)
                token = nextToken();
            else
                match(QSynTokCloseBracket, nullptr);
        } else {
            match(QSynTokCloseParen, nullptr);
        }
        return;
    default:
        break;
    }

    const QStringView text = tokenView();
    if (token.kind == QSynTokId) {
        if (equalsIgnoringCase(text, "root") || equalsIgnoringCase(text, "parent")
            || equalsIgnoringCase(text, "partner")) {
            match(QSynTokId, &colorFormat(QSyntaxColorTrigger));
            match(QSynTokComma, nullptr);
            parseLogicExp();
            return;
        }
        if (equalsIgnoringCase(text, "enemy") || equalsIgnoringCase(text, "enemynear")
            || equalsIgnoringCase(text, "playerid") || equalsIgnoringCase(text, "helper")
            || equalsIgnoringCase(text, "target")) {
            match(QSynTokId, &colorFormat(QSyntaxColorTrigger));
            if (token.kind == QSynTokOpenParen) {
                token = nextToken();
                parseLogicExp();
                match(QSynTokCloseParen, nullptr);
            }
            match(QSynTokComma, nullptr);
            parseLogicExp();
            return;
        }
    }
    triggerOperand();
}

void QMugenSyntaxProcessor::triggerOperand()
{
    // Copied, since match moves on to the next token while the name and its position are needed to
    // the end.
    const QString text = tokenString();
    const int start = token.start;
    int end = token.end();
    match(QSynTokId, nullptr);

    indexTriggers();
    // Candidates by name and by pattern, merged back into key order: the
    // first entry in key order that accepts wins.
    static const QVector<int> noNames;
    auto named = m_triggersByName.constFind(text.toCaseFolded());
    const QVector<int>& byName = named == m_triggersByName.constEnd() ? noNames : *named;
    const TriggerEntry* found = nullptr;
    int i = 0;
    int j = 0;
    // Merges two ascending lists of positions: with 4 by name and 2 and 7 by pattern, the order
    // tried is 2, 4, 7. indexTriggers fills both in key order, which the merge relies on.
    while (!found && (i < byName.size() || j < m_patternTriggers.size())) {
        int next;
        if (j >= m_patternTriggers.size() || (i < byName.size() && byName[i] < m_patternTriggers[j]))
            next = byName[i++];
        else
            next = m_patternTriggers[j++];
        const TriggerEntry& e = m_triggers[next];
        if (matchKey(text, e.key, e.info, end))
            found = &e;
    }

    QTextCharFormat f;
    if (!found) {
        errorFmt(f, tr("Unknown trigger '%1'").arg(text), start, end - start);
        setFormat(start, end - start, f);
        return;
    }
    // A copy, because found points into m_triggers, which indexTriggers may rebuild on another
    // call of this method.
    const QSynInfo info = found->info;
    if (version < info.minVersion) {
        errorFmt(f,
            tr("Trigger invalid for the M.U.G.E.N. version of the current project"), start,
            end - start);
    } else {
        f = colorFormat(QSyntaxColorTrigger);
        // A deprecation text that is not a version has a deprecatedVersion of 0, which makes the
        // trigger deprecated for every project version.
        if (!info.deprecated.isEmpty() && info.deprecatedVersion <= version)
            deprecateFmt(f, tr("Trigger deprecated in the M.U.G.E.N %1").arg(info.deprecated),
                start, end - start);
    }
    setFormat(start, end - start, f);
    parseTriggerValue(info, text.toLower());
}

void QMugenSyntaxProcessor::indexTriggers()
{
    static const QMap<QString, QSynInfo> none;
    const QMap<QString, QSynInfo>& map = mugenProperties ? mugenProperties->triggers : none;
    // QMap shares its data until one copy is changed. m_indexedMap keeps such a copy, so a change
    // to the vocabulary's map detaches it and shows up here as no longer shared. Otherwise the
    // index is reused, which spares a rebuild at every operand.
    if (m_indexed && m_indexedMap.isSharedWith(map))
        return;
    m_indexed = true;
    m_indexedMap = map;
    m_triggers.clear();
    m_triggersByName.clear();
    m_patternTriggers.clear();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // Positions follow key order, so both lists come out sorted as triggerOperand needs.
        // Folded names let keys that differ only in case share one list.
        const int index = m_triggers.size();
        m_triggers.append({ it.key(), it.value() });
        if (it->format == QSynFormatPattern)
            m_patternTriggers.append(index);
        else if (it->format == QSynFormatPlain || it->format == QSynFormatIndexed)
            m_triggersByName[it.key().toCaseFolded()].append(index);
    }
}
