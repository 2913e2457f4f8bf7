// The checks of parameter lines and trigger arguments against the vocabulary.
#include "mugensyntax.h"

#include "text/syncolors.h"

#include <climits>

namespace {

// Leans on the order of the token enum: = < <= > >= are numbered 18 to 22 without a gap, while !=
// is 24, after the plain not at 23, and so needs its own test.
bool isComparison(int kind)
{
    return (kind >= QSynTokEqual && kind <= QSynTokGreaterEqual) || kind == QSynTokNotEqual;
}

// The directions that may follow a '$' in a command. matchCmdKey looks them up with a
// case-sensitive contains, so "DF" is found and "df" is not.
const QStringList& dollarKeys()
{
    static const QStringList keys = { QStringLiteral("U"), QStringLiteral("D"), QStringLiteral("B"),
        QStringLiteral("F"), QStringLiteral("UB"), QStringLiteral("UF"), QStringLiteral("DB"),
        QStringLiteral("DF") };
    return keys;
}

} // namespace

// Used once a mark already covers the problem, or when the rest of the line is not to be checked:
// nothing remains that could be reported as left over.
void QMugenSyntaxProcessor::skipToEnd()
{
    while (token.kind != QSynTokEnd)
        token = nextToken();
}

// Expects the current token to be the one after the key. Plain and pattern keys are only compared;
// an indexed key also consumes its parenthesised index, and only then is `end` changed.
bool QMugenSyntaxProcessor::matchKey(
    const QString& text, const QString& key, const QSynInfo& info, int& end)
{
    switch (info.format) {
    case QSynFormatPlain:
        return text.compare(key, Qt::CaseInsensitive) == 0;
    case QSynFormatPattern:
        return wholeMatch(info.pattern, text, true);
    case QSynFormatIndexed: {
        // Both tests come before anything is consumed, so a failed match leaves the scanner where
        // it was and the caller can try the next entry.
        if (token.kind != QSynTokOpenParen || text.compare(key, Qt::CaseInsensitive) != 0)
            return false;
        token = nextToken();
        const bool wasOperator = minusIsOperator;
        // Inside the index a minus separates operands. The old setting is put back afterwards
        // because the value behind the key is scanned under the caller's mode.
        minusIsOperator = true;
        parseLogicExp();
        minusIsOperator = wasOperator;
        // Taken before match steps over the parenthesis, so the key's span includes it: for
        // "var(12)" at column 0 the closing parenthesis is at 6 and `end` becomes 7.
        end = token.end();
        match(QSynTokCloseParen, nullptr);
        return true;
    }
    default:
        return false;
    }
}

// Checks one "key = value" line. The key is looked up first, then its version limits are applied,
// and only a key that passes them has its value parsed by parseParamValue.
void QMugenSyntaxProcessor::parseParam(const QMap<QString, QSynInfo>& entries, const QString& owner)
{
    const QString key = tokenString();
    const int start = token.start;
    int end = token.end();
    // Steps past the key before the lookup, since matchKey recognises an indexed key by the
    // parenthesis that is now the current token.
    match(QSynTokId, nullptr);

    const QSynInfo* found = nullptr;
    // Entries are tried in the map's key order and the first match wins, so where a pattern and a
    // plain key both fit, the one sorted first decides the value's type.
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (matchKey(key, it.key(), it.value(), end)) {
            found = &it.value();
            break;
        }
    }

    QTextCharFormat f;
    // Messages here come from the index of an indexed key: such a key is no
    // key of the owner either.
    if (!found || !messages.isEmpty()) {
        errorFmt(f, tr("Unknown parameter '%1' for the '%2' controller").arg(key, owner), start,
            end - start);
        setFormat(start, end - start, f);
        // The value of an unknown key has no type to be checked by, so the rest is consumed and
        // the line gets no further marks.
        skipToEnd();
        return;
    }
    if (version < found->minVersion) {
        // The value stays unchecked and so is reported as left over.
        errorFmt(f, tr("Parameter invalid for the M.U.G.E.N. version of the current project"),
            start, end - start);
        setFormat(start, end - start, f);
        return;
    }
    f = colorFormat(QSyntaxColorKeyword);
    // The deprecation mark is added to the keyword format, so the key keeps its colour. It appears
    // only from the version that deprecated the key onwards.
    if (!found->deprecated.isEmpty() && found->deprecatedVersion <= version)
        deprecateFmt(f, tr("Parameter deprecated in the M.U.G.E.N %1").arg(found->deprecated),
            start, end - start);
    setFormat(start, end - start, f);
    parseParamValue(*found);
}

void QMugenSyntaxProcessor::integer()
{
    match(QSynTokInt, &colorFormat(QSyntaxColorNumber));
}

// Accepts either kind of number. Any other token is passed to match as a wanted integer, which
// makes it a mismatch there.
void QMugenSyntaxProcessor::number()
{
    match(token.kind == QSynTokFloat ? QSynTokFloat : QSynTokInt, &colorFormat(QSyntaxColorNumber));
}

// Steps over the comma before a required part and leaves the first token of that part current. A
// comma with nothing behind it counts as a missing value too: "5," fails just like "5". `count` is
// the total number of values, used only in the message.
bool QMugenSyntaxProcessor::separator(int count)
{
    if (token.kind != QSynTokComma) {
        paramNumError(count);
        return false;
    }
    token = nextToken();
    if (token.kind == QSynTokEnd) {
        paramNumError(count);
        return false;
    }
    return true;
}

// The flag affects only tokens scanned from here on; the current one was read before. It is off
// again when the caller steps over a following comma, so a sign that starts the next value is
// scanned in the same mode as one that starts the first.
void QMugenSyntaxProcessor::expression()
{
    minusIsOperator = true;
    parseLogicExp();
    minusIsOperator = false;
}

// `more` excludes the first value, which the caller has parsed, while `count` includes it: three
// integers are asked for with 2 and 3. It stops at the first gap, because separator has by then
// reported it and skipped the line.
bool QMugenSyntaxProcessor::requiredParts(ValuePart part, int more, int count)
{
    for (int i = 0; i < more; ++i) {
        if (!separator(count))
            return false;
        (this->*part)();
    }
    return true;
}

// A missing part is no mistake here. A comma beyond `most` is not consumed and stays as the
// current token for whoever handles leftovers.
void QMugenSyntaxProcessor::optionalParts(ValuePart part, int most)
{
    for (int i = 0; i < most && token.kind == QSynTokComma; ++i) {
        token = nextToken();
        (this->*part)();
    }
}

// Replaces everything reported since the value began with one warning over the whole value. It
// depends on valueStart and valueMsgCount, which parseParamValue sets; messages from before the
// value are kept.
void QMugenSyntaxProcessor::paramNumError(int count)
{
    messages.remove(valueMsgCount, messages.size() - valueMsgCount);
    // An end token may be a comment, so the span stops where it starts. For "value = 5" with two
    // values required, the mark runs from column 8 to 9.
    const int end = token.kind == QSynTokEnd ? token.start : token.end();
    QTextCharFormat f;
    warningFmt(f, tr("This parameter requires %n value(s)", nullptr, count), valueStart,
        end - valueStart);
    setFormat(valueStart, end - valueStart, f);
    skipToEnd();
}

// The word is lowered and then matched with case respected, so the patterns for values have to be
// written in lower case.
void QMugenSyntaxProcessor::valueWord(const QSynInfo& info)
{
    const QString lower = tokenView().toString().toLower();
    QTextCharFormat f;
    if (wholeMatch(info.pattern, lower, false))
        f = colorFormat(QSyntaxColorValue);
    else
        errorFmt(f, tr("Unknown parameter value '%1'").arg(lower));
    match(QSynTokId, &f);
}

// Does nothing unless the word as a whole is no trigger, its first letter fits the pattern and the
// remainder is a trigger. Then the letter is coloured and the remainder becomes the current token,
// ready for expression().
void QMugenSyntaxProcessor::splitPrefix(const QSynInfo& info)
{
    // "Fifelse(...)": the prefix letter written against a trigger's name.
    // A name that is a trigger as it stands (FVar) keeps its meaning.
    if (token.kind != QSynTokId || token.length < 2 || !mugenProperties)
        return;
    const QStringView word = tokenView();
    if (!wholeMatch(info.pattern, word.left(1).toString().toLower(), false))
        return;
    indexTriggers();
    if (m_triggersByName.contains(word.toString().toCaseFolded())
        || !m_triggersByName.contains(word.mid(1).toString().toCaseFolded()))
        return;
    setFormat(token.start, 1, colorFormat(QSyntaxColorValue));
    // Scan again from the letter after the prefix.
    cursor -= column - (token.start + 1);
    // The cursor and the column must go back by the same distance. For a word at column 8 with the
    // scanner at 15, both move back 6, to column 9.
    column = token.start + 1;
    // The word may have been the last on the line; with the flag still set, the remainder could
    // not be scanned again.
    atEnd = false;
    token = nextToken();
}

// Parses the '=' and the value after it, according to the type in the vocabulary. Tokens beyond
// what the type takes are mostly left current, so that the caller can treat them as leftovers.
void QMugenSyntaxProcessor::parseParamValue(const QSynInfo& info)
{
    // A prefix letter written against its number (S5) is a word of its own.
    digitsInIds = !(info.type >= QSynStrExp && info.type <= QSynStrExp2Nil);
    // Scans the first token of the value, so digitsInIds has to be set before this call.
    match(QSynTokEqual, nullptr);
    // Counted after the '=' was matched, so a complaint about the '=' itself survives when
    // paramNumError drops the messages of the value.
    valueMsgCount = messages.size();
    valueStart = token.start;

    switch (info.type) {
    case QSynInt:
        integer();
        break;
    case QSynInt2:
        integer();
        requiredParts(&QMugenSyntaxProcessor::integer, 1, 2);
        break;
    case QSynInt3:
        integer();
        requiredParts(&QMugenSyntaxProcessor::integer, 2, 3);
        break;
    // The pattern holds a number here: how many integers may follow the first. "5" allows one to
    // six values; text that is no number allows just one.
    case QSynIntN: {
        bool ok = false;
        int more = info.pattern.toInt(&ok);
        if (!ok)
            more = 0;
        integer();
        optionalParts(&QMugenSyntaxProcessor::integer, more);
        break;
    }
    case QSynIntFloat3:
        integer();
        requiredParts(&QMugenSyntaxProcessor::number, 3, 4);
        break;
    case QSynIntFloat3Opt:
        integer();
        optionalParts(&QMugenSyntaxProcessor::number, 3);
        break;
    case QSynFloat:
        number();
        break;
    case QSynFloat2:
        number();
        requiredParts(&QMugenSyntaxProcessor::number, 1, 2);
        break;
    case QSynFloat2Opt:
        number();
        optionalParts(&QMugenSyntaxProcessor::number, 1);
        break;
    case QSynFloat3:
        number();
        requiredParts(&QMugenSyntaxProcessor::number, 2, 3);
        break;
    case QSynExp:
        expression();
        break;
    case QSynExp2:
        expression();
        requiredParts(&QMugenSyntaxProcessor::expression, 1, 2);
        break;
    case QSynExp2Value:
        // The word is optional: without it the engine takes its default.
        expression();
        if (requiredParts(&QMugenSyntaxProcessor::expression, 1, 2) && token.kind == QSynTokComma) {
            token = nextToken();
            valueWord(info);
        }
        break;
    case QSynExp3:
        expression();
        requiredParts(&QMugenSyntaxProcessor::expression, 2, 3);
        break;
    case QSynExp4:
        expression();
        requiredParts(&QMugenSyntaxProcessor::expression, 3, 4);
        break;
    case QSynExpN:
        expression();
        optionalParts(&QMugenSyntaxProcessor::expression, INT_MAX);
        break;
    case QSynExp2Opt:
        expression();
        optionalParts(&QMugenSyntaxProcessor::expression, 1);
        break;
    case QSynExp3Nil:
        // -1 alone, or one to three values: the engine leaves the missing
        // ones at their defaults.
        if (token.kind == QSynTokInt && tokenView().toInt() == -1 && peekEol()) {
            integer();
            break;
        }
        expression();
        optionalParts(&QMugenSyntaxProcessor::expression, 2);
        break;
    case QSynString:
        match(QSynTokString, &colorFormat(QSyntaxColorString));
        break;
    case QSynStrExp:
    case QSynStrExp2:
    case QSynStrExp2Nil: {
        bool nil = false;
        // A -1 that ends the line is complete. Otherwise it may begin an expression, so it is
        // parsed as one below and only the second value becomes optional.
        if (info.type == QSynStrExp2Nil && token.kind == QSynTokInt && tokenView().toInt() == -1) {
            if (peekEol()) {
                integer();
                break;
            }
            nil = true;
        }
        // For "S5,2" the S is coloured as a word, 5 is parsed as the first expression and 2 as the
        // required second one.
        if (token.kind == QSynTokId && wholeMatch(info.pattern, tokenView().toString().toLower(), false))
            match(QSynTokId, &colorFormat(QSyntaxColorValue));
        else
            splitPrefix(info);
        expression();
        // After a -1 (no sound) the second number may stay or go.
        if (nil)
            optionalParts(&QMugenSyntaxProcessor::expression, 1);
        else if (info.type != QSynStrExp)
            requiredParts(&QMugenSyntaxProcessor::expression, 1, 2);
        break;
    }
    case QSynExpStr:
        expression();
        if (token.kind == QSynTokComma) {
            token = nextToken();
            valueWord(info);
        }
        break;
    case QSynExpStrExp2:
        // What such a value holds is not settled: it is reported as left over.
        break;
    // The tokens are joined without the blanks between them, so "A, B" is compared as "a,b" and
    // the pattern must not expect blanks. The whole value gets a single mark or colour.
    case QSynValue: {
        const int start = token.start;
        int end = token.start;
        QString joined;
        while (token.kind != QSynTokEnd) {
            joined += tokenView().toString().toLower();
            end = token.end();
            token = nextToken();
        }
        QTextCharFormat f;
        if (wholeMatch(info.pattern, joined, false))
            f = colorFormat(QSyntaxColorValue);
        else
            errorFmt(f, tr("Unknown parameter value '%1'").arg(joined), start, end - start);
        setFormat(start, end - start, f);
        break;
    }
    case QSynNone:
        skipToEnd();
        break;
    default:
        break;
    }
}

// The sign is taken as a token of its own, because trigger values are parsed within expressions,
// where a minus is scanned as an operator.
bool QMugenSyntaxProcessor::parseNum(int kind)
{
    if (token.kind == QSynTokMinus)
        match(QSynTokMinus, &colorFormat(QSyntaxColorNumber));
    return match(kind, &colorFormat(QSyntaxColorNumber));
}

bool QMugenSyntaxProcessor::takeComparison()
{
    if (isComparison(token.kind)) {
        token = nextToken();
        return true;
    }
    unexpectedToken();
    return false;
}

void QMugenSyntaxProcessor::valueWords(const QSynInfo& info)
{
    QTextCharFormat f;
    const bool parts = info.pattern.contains(QLatin1Char(','));
    // A value of parts may leave its first one empty (", AA"): the pattern
    // then says whether that is allowed.
    const bool emptyFirst = parts && token.kind == QSynTokComma;
    if (token.kind != QSynTokId && !emptyFirst) {
        errorFmt(f, tr("Unknown value"));
        // The token is marked but not consumed, so the calling expression still sees it, for
        // example a closing parenthesis it is waiting for.
        setFormat(token.start, token.length, f);
        return;
    }
    const int start = token.start;
    int end = token.end();
    QString words;
    if (!emptyFirst) {
        words = tokenString();
        token = nextToken();
    }
    if (parts) {
        while (token.kind == QSynTokComma) {
            // Looks beyond the comma before taking it. When no identifier follows, or a trigger's
            // name does, the comma belongs to the surrounding expression, as between the arguments
            // of a function, and must stay current.
            const QString next = peekId();
            if (next.isEmpty() || (mugenProperties && mugenProperties->triggers.contains(next)))
                break;
            token = nextToken(); // the identifier
            words += QLatin1Char(',');
            words += tokenView();
            end = token.end();
            token = nextToken();
        }
    }
    if (wholeMatch(info.pattern, words.toLower(), false))
        f = colorFormat(QSyntaxColorValue);
    else
        errorFmt(f, tr("Unknown value"), start, end - start);
    setFormat(start, end - start, f);
}

// Parses "(name)" after a trigger whose constants are known. Without a group for the trigger it
// returns before consuming anything.
void QMugenSyntaxProcessor::lookupConst(const QString& name)
{
    if (!mugenProperties)
        return;
    const auto group = mugenProperties->consts.constFind(name);
    if (group == mugenProperties->consts.constEnd())
        return;
    match(QSynTokOpenParen, nullptr);
    if (token.kind == QSynTokId) {
        QTextCharFormat f;
        if (group->contains(tokenView().toString().toLower()))
            f = colorFormat(QSyntaxColorConst);
        else
            errorFmt(f, tr("Unknown constant '%1'").arg(tokenView()));
        setFormat(token.start, token.length, f);
        token = nextToken();
    } else {
        match(QSynTokId, nullptr);
    }
    match(QSynTokCloseParen, nullptr);
}

// Starts at the token after the trigger's name. It calls parseLogicExp directly rather than
// expression(), which would switch minusIsOperator off while the enclosing expression is still
// being parsed.
void QMugenSyntaxProcessor::parseTriggerValue(const QSynInfo& info, const QString& name)
{
    switch (info.type) {
    case QSynExp:
        match(QSynTokOpenParen, nullptr);
        parseLogicExp();
        match(QSynTokCloseParen, nullptr);
        break;
    case QSynExp2:
        match(QSynTokOpenParen, nullptr);
        parseLogicExp();
        match(QSynTokComma, nullptr);
        parseLogicExp();
        match(QSynTokCloseParen, nullptr);
        break;
    case QSynExp3:
        match(QSynTokOpenParen, nullptr);
        parseLogicExp();
        match(QSynTokComma, nullptr);
        parseLogicExp();
        match(QSynTokComma, nullptr);
        parseLogicExp();
        match(QSynTokCloseParen, nullptr);
        break;
    // The argument is optional: without an opening parenthesis nothing is consumed and the trigger
    // stands alone.
    case QSynNilExp:
    case QSynExpOpt:
        if (token.kind == QSynTokOpenParen) {
            token = nextToken();
            parseLogicExp();
            match(QSynTokCloseParen, nullptr);
        }
        break;
    case QSynOpInt:
        match(QSynTokEqual, nullptr);
        parseNum(QSynTokInt);
        if (token.kind != QSynTokComma)
            break;
        token = nextToken();
        takeComparison();
        parseNum(QSynTokInt);
        break;
    case QSynOpInt2:
        takeComparison();
        parseNum(QSynTokInt);
        match(QSynTokComma, nullptr);
        parseNum(QSynTokInt);
        break;
    // Takes a comparison and an integer, then optionally a second part with or without its own
    // operator. "= 2, >= 0", "= 2, 5" and "= 2, = [1, 5)" all pass.
    case QSynOp2Int2:
        takeComparison();
        parseNum(QSynTokInt);
        if (token.kind != QSynTokComma)
            break;
        token = nextToken();
        if (isComparison(token.kind)) {
            const bool equality = token.kind == QSynTokEqual || token.kind == QSynTokNotEqual;
            token = nextToken();
            // The second part may be an interval, as after any = or !=.
            if (equality && (token.kind == QSynTokOpenBracket || token.kind == QSynTokOpenParen)) {
                token = nextToken();
                parseNum(QSynTokInt);
                match(QSynTokComma, nullptr);
                parseNum(QSynTokInt);
                // Either closing sign is accepted whatever the opening one was, since each end of
                // an interval may be inclusive or exclusive on its own.
                if (token.kind == QSynTokCloseParen || token.kind == QSynTokCloseBracket)
                    token = nextToken();
                else
                    match(QSynTokCloseBracket, nullptr);
                break;
            }
        }
        parseNum(QSynTokInt);
        break;
    case QSynOpStr:
        if (token.kind == QSynTokEqual || token.kind == QSynTokNotEqual)
            token = nextToken();
        else
            match(QSynTokEqual, nullptr);
        match(QSynTokString, &colorFormat(QSyntaxColorString));
        break;
    case QSynValueEq:
        if (token.kind == QSynTokEqual || token.kind == QSynTokNotEqual)
            token = nextToken();
        else
            match(QSynTokEqual, nullptr);
        valueWords(info);
        break;
    case QSynValue:
        valueWords(info);
        break;
    case QSynConst:
        lookupConst(name);
        break;
    default:
        break;
    }
}

// Checks one element of a command, up to the comma or the end of the line, and leaves that token
// current for the caller. Modifiers come first, each at most once, then one key or several joined
// by '+'. "~30$B" passes: tilde, hold time, dollar, direction. A null `format` checks without
// colouring.
bool QMugenSyntaxProcessor::matchCmdKey(const QTextCharFormat* format)
{
    const int start = token.start;
    bool slash = false;
    bool greater = false;
    bool tilde = false;
    bool dollar = false;
    bool key = false;
    bool plus = false; // a '+' waits for its key
    bool failed = false;

    while (!failed && token.kind != QSynTokComma && token.kind != QSynTokEnd) {
        bool* modifier = nullptr;
        switch (token.kind) {
        case QSynTokSlash: modifier = &slash; break;
        case QSynTokGreater: modifier = &greater; break;
        case QSynTokTilde: modifier = &tilde; break;
        case QSynTokDollar: modifier = &dollar; break;
        default: break;
        }
        if (modifier) {
            if (*modifier || key) {
                failed = true;
                break;
            }
            *modifier = true;
            // Only a tilde may be followed by a number. It is remembered before the next token
            // replaces the current one.
            const bool hold = token.kind == QSynTokTilde;
            token = nextToken();
            if (hold && token.kind == QSynTokInt)
                token = nextToken();
        } else if (token.kind == QSynTokId) {
            // A second key needs a '+' before it: "a+b" passes, "a b" fails. After a dollar only
            // the directions in dollarKeys are accepted.
            if ((key && !plus) || (dollar && !dollarKeys().contains(tokenView().toString()))) {
                failed = true;
                break;
            }
            key = true;
            plus = false;
            token = nextToken();
            if (token.kind == QSynTokPlus) {
                plus = true;
                token = nextToken();
            }
        } else {
            failed = true;
        }
    }

    QTextCharFormat f;
    if (!failed) {
        if (key && !plus) {
            if (format)
                setFormat(start, token.start - start, *format);
            return true;
        }
        // Nothing or a '+' before the comma or end: the span ends there.
        errorFmt(f, tr("Unknown command key"), start, token.start - start);
        setFormat(start, token.start - start, f);
        return false;
    }
    // The loop stopped on the offending token, so the mark takes it in and runs on to the next
    // comma, where checking can resume with the following element. `end` follows the last token
    // consumed, which keeps blanks before the comma out of the mark.
    int end = token.end();
    while (token.kind != QSynTokComma && token.kind != QSynTokEnd) {
        end = token.end();
        token = nextToken();
    }
    errorFmt(f, tr("Unknown command key"), start, end - start);
    setFormat(start, end - start, f);
    return false;
}
