#pragma once

// The reader shared by the definition lists the archives import (sprites and
// palettes, sounds): "[Header]" lines followed by "key = value" lines, with
// ';' comments and blank lines anywhere.

#include "foundation/tokenizer.h"

#include <QString>

// Walks the list line by line; `tok` is always the token at hand.
class ListReader
{
public:
    explicit ListReader(const QString& text)
        : t(text)
    {
        tok = t.getToken();
    }

    QTokenizer t;
    int tok;

    // Leaves the rest of the current line and reads the first token of the
    // next line that has any.
    void nextLine()
    {
        if (tok != tokEndOfLine && tok != tokEnd)
            t.nextLine();
        tok = t.getToken();
        while (tok == tokEndOfLine)
            tok = t.getToken();
    }

    bool atLineStart() const { return tok == tokIdentifier || tok == tokLeftBracket; }

    // After a key: '=' and an integer.
    bool readInt(int& value)
    {
        if ((tok = t.getToken()) != tokEqual)
            return false;
        if ((tok = t.getToken()) != tokInteger)
            return false;
        value = t.getTokenInt();
        return true;
    }

    // After a key: '=', an integer, ',' and an integer.
    bool readPair(int& a, int& b)
    {
        int first;
        if (!readInt(first))
            return false;
        if ((tok = t.getToken()) != tokComma)
            return false;
        if ((tok = t.getToken()) != tokInteger)
            return false;
        a = first;
        b = t.getTokenInt();
        return true;
    }

    // After a key: '=' and the rest of the line up to a comment, trimmed.
    bool readName(QString& name)
    {
        if ((tok = t.getToken()) != tokEqual)
            return false;
        QString text;
        tok = t.skipLine(text, QLatin1Char('\n'));
        name = text.trimmed();
        return true;
    }
};
