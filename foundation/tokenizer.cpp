/*
 * Turns text into tokens with a state machine that reads one character at a time and steps back
 * one when a character belongs to the next token. getToken() drives it, leaving the token's text
 * and the last comment in fixed buffers that the getters read until a later call refills them.
 * nextLine() and the skipLine() pair move the same read position without the state machine, so
 * they can be mixed with getToken() between tokens. The end of the text is sticky: once it is
 * reached, each further read reports it again.
 */
#include "foundation/tokenizer.h"

#include <cmath>

namespace {

// What getToken() has recognised so far in the current call. Each call begins in Start, so nothing
// but the read position, counters and buffers carries over. Double is a possibly doubled operator
// such as `&&`, not a number.
enum State {
    Start,
    Identifier,
    Minus,
    Integer,
    Float,
    String,
    Point,
    Equals,
    Double,
    Comment,
    LineEnd
};

// A comment line with this many repeats of one character (six or more equal
// characters in a row) is decoration, such as a row of dashes.
const int DecorationRepeats = 5;

} // namespace

// The pointers are taken from the member `text`, not from `source`, so they stay valid after the
// argument is gone. This needs `text` to be declared before them, because members are initialised
// in the order of declaration.
QTokenizer::QTokenizer(const QString& source)
    : text(source)
    , begin(text.constData())
    , end(text.constData() + text.size())
    , current(begin)
{
}

QChar QTokenizer::getNextChar()
{
    // The end does not advance `current`, which is why ungetNextChar() must do nothing once
    // `atEnd` is set: stepping back would read the last character twice.
    if (atEnd || current == end || current->isNull()) {
        atEnd = true;
        return QChar();
    }
    ++column;
    return *current++;
}

void QTokenizer::ungetNextChar()
{
    if (atEnd || current == begin)
        return;
    --current;
    --column;
}

// Drops what goes beyond MaxText while the scan goes on, so an identifier of 600 letters is
// consumed whole but yields its first 512, and the rest does not turn into a second token.
void QTokenizer::keep(QChar c)
{
    if (tokenLength < MaxText)
        token[tokenLength++] = c;
}

// Reads one token and returns its QToken code. The end arrives as a NUL character, which is no
// letter, digit or operator, so a token that touches the end is still returned and the next call
// gives tokEnd. For example `a<=-5` gives an identifier, tokLessEqual and the integer -5.
int QTokenizer::getToken()
{
    commentLength = 0;
    tokenLength = 0;
    State state = Start;
    int code = 0;
    QChar twin; // the character a double operator repeats
    QChar previous; // for the longest run inside a comment line
    int run = 0;
    int longestRun = 0;

    // Resets only what belongs to one comment line. `collectedComment` is left alone, because
    // several comment lines in a row form one block.
    auto startComment = [&]() {
        commentLength = 0;
        previous = QChar();
        run = 0;
        longestRun = 0;
        state = Comment;
    };

    for (;;) {
        const QChar c = getNextChar();
        const char16_t u = c.unicode();
        switch (state) {
        case Start:
            if (atEnd)
                return tokEnd;
            // Digits and letters are judged by Unicode, so a name may start with a letter of any
            // script. An underscore is neither, so it can continue a name but not begin one.
            if (c.isDigit()) {
                keep(c);
                state = Integer;
            } else if (c.isLetter()) {
                keep(c);
                state = Identifier;
            } else {
                switch (u) {
                case '-':
                    keep(c);
                    state = Minus;
                    break;
                case ' ':
                case '\t':
                case '\r':
                    break;
                case ';':
                    // A comment met here comes before any line break in this call, so it starts a
                    // new block and the text of an earlier one is dropped. The LineEnd state
                    // continues a block and therefore does not clear it.
                    collectedComment = QString();
                    startComment();
                    break;
                case '"':
                    state = String;
                    break;
                case '.':
                    state = Point;
                    break;
                case '<':
                case '>':
                case '!':
                    keep(c);
                    // Each of these codes is followed in QToken by its form with `=`, which the
                    // Equals state relies on.
                    code = u == '<' ? tokLess : u == '>' ? tokGreater : tokNot;
                    state = Equals;
                    break;
                case '|':
                case '&':
                case '^':
                case '*':
                    keep(c);
                    // Each of these codes is followed in QToken by its doubled form, which the
                    // Double state relies on. `twin` remembers which character has to come again.
                    code = u == '|' ? tokBar : u == '&' ? tokAmp : u == '^' ? tokCaret : tokStar;
                    twin = c;
                    state = Double;
                    break;
                case '\n':
                    ++line;
                    tokenLength = 0;
                    state = LineEnd;
                    break;
                default: {
                    // Kept before the inner switch, so getTokenString() gives the character for
                    // tokOther as well. These characters never combine: `==` comes out as two
                    // tokEqual tokens.
                    keep(c);
                    switch (u) {
                    case '$':
                        return tokDollar;
                    case '%':
                        return tokPercent;
                    case '(':
                        return tokLeftParen;
                    case ')':
                        return tokRightParen;
                    case '+':
                        return tokPlus;
                    case ',':
                        return tokComma;
                    case '/':
                        return tokSlash;
                    case ':':
                        return tokColon;
                    case '=':
                        return tokEqual;
                    case '[':
                        return tokLeftBracket;
                    case ']':
                        return tokRightBracket;
                    case '{':
                        return tokLeftBrace;
                    case '}':
                        return tokRightBrace;
                    case '~':
                        return tokTilde;
                    default:
                        return tokOther;
                    }
                }
                }
            }
            break;

        case Identifier:
            // Dots are part of a name, so `foo.bar_1` is a single identifier.
            if (c.isLetter() || c.isDigit() || u == '.' || u == '_') {
                keep(c);
            } else {
                ungetNextChar();
                return tokIdentifier;
            }
            break;

        case Minus:
            // The sign joins a number that follows directly, whatever came before: `1-2` gives the
            // integers 1 and -2, while `1 - 2` gives 1, tokMinus and 2. `-.5` is rewritten to
            // `-0.5`.
            if (u == '.') {
                tokenLength = 0;
                keep(QLatin1Char('-'));
                keep(QLatin1Char('0'));
                keep(QLatin1Char('.'));
                state = Float;
            } else if (c.isDigit()) {
                keep(c);
                state = Integer;
            } else {
                ungetNextChar();
                return tokMinus;
            }
            break;

        case Integer:
            // The point alone makes it a float, so `1.` is tokFloat even with no digit after it.
            if (u == '.') {
                keep(c);
                state = Float;
            } else if (c.isDigit()) {
                keep(c);
            } else {
                ungetNextChar();
                return tokInteger;
            }
            break;

        case Float:
            // A second point ends the number: `1.2.3` gives the float 1.2, and then `.3` is read
            // through the Point state as 0.3.
            if (c.isDigit()) {
                keep(c);
            } else {
                ungetNextChar();
                return tokFloat;
            }
            break;

        case String:
            // A string without its closing quote gives tokEnd, not a partial string.
            if (atEnd)
                return tokEnd;
            // There is no escape character: the next quote always ends the string, and `""` gives
            // tokString with an empty text.
            if (u == '"')
                return tokString;
            keep(c);
            break;

        case Point:
            if (c.isDigit()) {
                // The text becomes `0.` and the digit is put back, so that the Float state reads
                // it like any other: `.5` ends up as `0.5`.
                tokenLength = 0;
                keep(QLatin1Char('0'));
                keep(QLatin1Char('.'));
                ungetNextChar();
                state = Float;
            } else {
                ungetNextChar();
                tokenLength = 0;
                keep(QLatin1Char('.'));
                return tokOther;
            }
            break;

        case Equals:
            if (u == '=') {
                keep(c);
                // The neighbouring code, such as tokLess 20 to tokLessEqual 21 or tokNot 24 to
                // tokNotEqual 25.
                return code + 1;
            }
            ungetNextChar();
            return code;

        case Double:
            if (c == twin) {
                keep(c);
                // The neighbouring code again, such as tokStar 11 to tokPower 12 or tokBar 15 to
                // tokBarBar 16.
                return code + 1;
            }
            ungetNextChar();
            return code;

        case Comment:
            // A comment cut off by the end of the text can still be read through getComment(), but
            // it does not enter `collectedComment`.
            if (atEnd)
                return tokEnd;
            if (commentLength < MaxText) {
                comment[commentLength++] = c;
                // Counts repeats, not characters: the first of a row gives 0, so five dashes reach
                // 4 and are still text, while six reach 5 and mark the line as decoration.
                run = c == previous ? run + 1 : 0;
                if (run > longestRun)
                    longestRun = run;
                previous = c;
            }
            if (u == '\n') {
                ++line;
                tokenLength = 0;
                // Only the first fitting line of a block is taken; once `collectedComment` holds
                // text, later lines leave it as it is.
                if (commentLength > 0 && longestRun < DecorationRepeats
                    && collectedComment.isEmpty())
                    collectedComment += QString(comment, commentLength);
                state = LineEnd;
            }
            break;

        case LineEnd:
            // A line feed straight after another line break, blanks aside, is an empty line. It
            // cuts the comment block above off from what follows.
            if (u == '\n' && !atEnd) {
                ++line;
                collectedComment = QString();
            } else if (u == ';') {
                startComment();
            } else if (u == ' ' || u == '\t' || u == '\r') {
                // blanks between line breaks
            } else {
                // The first character of the next real line is put back for the next call. Until
                // then breaks, blanks and comment lines all fold into one token: `a`, three line
                // feeds and `b` give a single tokEndOfLine while `line` rises by 3.
                ungetNextChar();
                return tokEndOfLine;
            }
            break;
        }
    }
}

QString QTokenizer::getTokenString() const
{
    return QString(token, tokenLength);
}

int QTokenizer::getTokenInt() const
{
    // Text that is no whole decimal number in the range of int gives 0, so a float token such as
    // `3.7` gives 0 here, not 3.
    return getTokenString().toInt(nullptr, 10);
}

float QTokenizer::getTokenFloat() const
{
    // toFloat() reads the words inf and nan too; here they are names, worth 0
    // like any other word, and an out-of-range number is 0 as in getTokenInt.
    const float value = getTokenString().toFloat();
    // Infinity and NaN never leave this method, so callers can calculate with the result without
    // testing it.
    return std::isfinite(value) ? value : 0.0f;
}

// Reads raw characters, so quotes and semicolons have no meaning here. The token buffer is not
// touched, and the result is tokEndOfLine even at the end of the text; a loop over lines needs
// isAtEnd() or the tokEnd of a later getToken() to finish.
int QTokenizer::nextLine()
{
    collectedComment = QString();
    for (;;) {
        const QChar c = getNextChar();
        if (atEnd || c == QLatin1Char('\n'))
            break;
    }
    ++line;
    column = 0;
    return tokEndOfLine;
}

int QTokenizer::skipLine(QChar stop)
{
    collectedComment = QString();
    for (;;) {
        const QChar c = getNextChar();
        if (atEnd)
            break;
        // Tested before the line feed is counted, so with a line feed as `stop` it stays unread
        // and getToken() counts it once. The comparison is on raw characters, so a `stop` inside
        // quotes or a comment ends the search too.
        if (c == stop) {
            ungetNextChar();
            break;
        }
        if (c == QLatin1Char('\n')) {
            ++line;
            column = 0;
        }
    }
    // The unread `stop` is the first thing getToken() sees, so skipLine('[') normally returns
    // tokLeftBracket, or tokEnd when no bracket is left.
    return getToken();
}

int QTokenizer::skipLine(QString& out, QChar stop)
{
    collectedComment = QString();
    out.clear();
    for (;;) {
        const QChar c = getNextChar();
        if (atEnd)
            return getToken();
        if (c == stop || c == QLatin1Char(';')) {
            ungetNextChar();
            // The semicolon was put back, and the other overload passes over it and the characters
            // after it up to `stop` without copying them. With `stop` as `[`, the text `x = 1 ;
            // note`, a line feed and `[b]` leaves `x = 1 ` in `out` and returns tokLeftBracket.
            if (c == QLatin1Char(';'))
                return skipLine(stop);
            return getToken();
        }
        // Line feeds are copied as well, so `out` can span several lines when `stop` lies further
        // down.
        out += c;
        if (c == QLatin1Char('\n')) {
            ++line;
            column = 0;
        }
    }
}
