#pragma once

// The reader shared by the definition lists the archives import (sprites and
// palettes, sounds): "[Header]" lines followed by "key = value" lines, with
// ';' comments and blank lines anywhere.

#include "foundation/tokenizer.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

// Reads a list file as UTF-8 and gives the folder, with a trailing '/', that
// the file names in it are relative to; false for a missing or unreadable
// file.
inline bool readListFile(const QString& path, QString& text, QString& folder)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    folder = QFileInfo(path).path() + QLatin1Char('/');
    return true;
}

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
