#pragma once

#include <QChar>
#include <QString>

// Token codes returned by QTokenizer::getToken. The numbers are stored and
// compared by callers, so they never change.
enum QToken {
    tokEnd = 0, // end of text
    tokEndOfLine = 1, // a run of line breaks, blank lines and comment lines
    tokOther = 2, // any other single character
    tokIdentifier = 3,
    tokInteger = 4,
    tokFloat = 5,
    tokString = 6, // quoted string, the text without its quotes
    tokPlus = 7,
    tokMinus = 8,
    tokSlash = 9,
    tokPercent = 10,
    tokStar = 11,
    tokPower = 12, // **
    tokAmp = 13,
    tokAmpAmp = 14,
    tokBar = 15,
    tokBarBar = 16,
    tokCaret = 17,
    tokCaretCaret = 18,
    tokEqual = 19,
    tokLess = 20,
    tokLessEqual = 21,
    tokGreater = 22,
    tokGreaterEqual = 23,
    tokNot = 24,
    tokNotEqual = 25,
    tokComma = 26,
    tokLeftParen = 27,
    tokRightParen = 28,
    tokLeftBrace = 29,
    tokRightBrace = 30,
    tokLeftBracket = 31,
    tokRightBracket = 32,
    tokColon = 33,
    tokTilde = 34,
    tokDollar = 35,
};

// Splits the text of the engine's line-oriented formats into tokens, with ';'
// starting a comment that runs to the end of the line. A tokenizer is made on
// the stack for one text and thrown away; it is never reset.
//
// The tokenizer keeps its own (implicitly shared) copy of the text, so a
// temporary argument is safe. Scanning stops at the end of the text or at the
// first NUL character in it.
class QTokenizer
{
public:
    explicit QTokenizer(const QString& text);
    QTokenizer(const QTokenizer&) = delete;
    QTokenizer& operator=(const QTokenizer&) = delete;

    // The next character; at the end gives NUL, sets atEnd and stays there.
    QChar getNextChar();
    // Steps back one character unless the end has been reached.
    void ungetNextChar();

    int getToken();
    QString getTokenString() const;
    int getTokenInt() const;
    float getTokenFloat() const;

    // Whether the last getToken passed a comment, and that comment's text:
    // what follows the ';' up to and including the line feed.
    bool hasComment() const { return commentLength > 0; }
    QString getComment() const { return QString(comment, commentLength); }

    // Discards the rest of the line including its line feed; returns 1.
    int nextLine();
    // Discards characters up to `stop` (left unread), then reads a token.
    int skipLine(QChar stop);
    // Copies characters up to `stop` or a ';' into `text`; a comment is
    // skipped up to `stop`. Then reads a token.
    int skipLine(QString& text, QChar stop);

    int getLine() const { return line; }
    int getColumn() const { return column; }
    bool isAtEnd() const { return atEnd; }

    // The first comment line that is not decoration (no run of six or more
    // equal characters) of the comment block directly above the line being
    // read; null after a blank line, nextLine or skipLine. The outline reads it
    // at each section header to name the section.
    QString collectedComment;

private:
    enum { MaxText = 512 };

    void keep(QChar c);

    QString text; // own copy; `current` points into it
    const QChar* begin;
    const QChar* end;
    const QChar* current;
    int column = 0;
    int line = 1;
    bool atEnd = false;
    QChar token[MaxText + 1];
    int tokenLength = 0;
    QChar comment[MaxText + 1];
    int commentLength = 0;
};
