/*
 * Pins down how QTokenizer splits text into numbered tokens, and how it tracks comments, lines and
 * columns on the way. Most tests build a tokenizer over a short text, step it with getToken and
 * read the token's text, number or comment before the next step replaces it. nextLine and skipLine
 * move through the same text without producing tokens, and they also clear collectedComment, so a
 * header's comment has to be read before the rest of its line is skipped.
 */
#include "foundation/tokenizer.h"

#include <QTest>

using Tokens = QList<QPair<int, QString>>;

namespace {

// Every token up to and including the end of text, with its text.
Tokens tokenize(const QString& text)
{
    QTokenizer tok(text);
    Tokens out;
    // The bound turns a tokenizer that never reaches the end of text into a failed comparison
    // instead of a hang.
    for (int guard = 0; guard < 10000; ++guard) {
        const int code = tok.getToken();
        // Stored before the end check, because the end token can carry text: an unterminated
        // string arrives with it.
        out.append({ code, tok.getTokenString() });
        if (code == tokEnd)
            break;
    }
    return out;
}

// Reads tokens up to the first '[' and returns the collected comment there.
QString commentAtHeader(const QString& text)
{
    QTokenizer tok(text);
    int code;
    while ((code = tok.getToken()) != tokEnd) {
        // The comment must be taken as soon as the bracket is returned, since skipping the rest of
        // the header clears it.
        if (code == tokLeftBracket)
            return tok.collectedComment;
    }
    // A visible marker, so that a text without a header is not mistaken for a header without a
    // comment, which gives a null string.
    return QStringLiteral("<no header>");
}

} // namespace

class TestTokenizer : public QObject
{
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void commentText();
    void longTokenIsCutButConsumed();
    void numberConversions();
    void wordsAreNotNumbers_data();
    void wordsAreNotNumbers();
    void lineAndColumn();
    void nextLineAndSkipLine();
    void skipLineIntoText_data();
    void skipLineIntoText();
    void collectedComment_data();
    void collectedComment();
    void linesResetCollectedComment();
    void keepsItsOwnCopyOfTheText();
};

void TestTokenizer::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Tokens>("expected");

    // Codes are written as plain numbers in these rows, so renumbering the token constants makes
    // them fail. Here 3 is an identifier, 5 a number with a point, 1 an end of line and 0 the end
    // of text.
    QTest::newRow("assignment, comment, next line")
        << "a=1.5 ;x\nb"
        << Tokens { { 3, "a" }, { 19, "=" }, { 5, "1.5" }, { 1, "" }, { 3, "b" }, { 0, "" } };
    // A minus joins the number when a digit or a point follows directly. "-7" is one token, while
    // "- 7" gives a minus and then 7.
    QTest::newRow("minus before digit") << "-7" << Tokens { { 4, "-7" }, { 0, "" } };
    QTest::newRow("minus space digit") << "- 7" << Tokens { { 8, "-" }, { 4, "7" }, { 0, "" } };
    // The token text is normalized with a leading zero: "-.5" reads back as "-0.5", not as it was
    // typed.
    QTest::newRow("minus point digit") << "-.5" << Tokens { { 5, "-0.5" }, { 0, "" } };
    QTest::newRow("point digit") << ".5" << Tokens { { 5, "0.5" }, { 0, "" } };
    QTest::newRow("point space") << ". " << Tokens { { 2, "." }, { 0, "" } };
    QTest::newRow("minus then identifier") << "-x" << Tokens { { 8, "-" }, { 3, "x" }, { 0, "" } };
    // The second point ends the first number and starts another, so "1.5.3" yields 1.5 and 0.3
    // without an error.
    QTest::newRow("float then point number")
        << "1.5.3" << Tokens { { 5, "1.5" }, { 5, "0.3" }, { 0, "" } };
    QTest::newRow("integer then identifier")
        << "12ab" << Tokens { { 4, "12" }, { 3, "ab" }, { 0, "" } };
    QTest::newRow("pairs") << "<= >= != && ^^ ** ||"
                           << Tokens { { 21, "<=" }, { 23, ">=" }, { 25, "!=" }, { 14, "&&" },
                                  { 18, "^^" }, { 12, "**" }, { 16, "||" }, { 0, "" } };
    QTest::newRow("single operators")
        << "<a>b!c&d^e*f|g"
        << Tokens { { 20, "<" }, { 3, "a" }, { 22, ">" }, { 3, "b" }, { 24, "!" }, { 3, "c" },
               { 13, "&" }, { 3, "d" }, { 17, "^" }, { 3, "e" }, { 11, "*" }, { 3, "f" },
               { 15, "|" }, { 3, "g" }, { 0, "" } };
    // Unlike "<=" or "!=", a doubled equals sign has no code of its own, so a parser has to
    // combine the two tokens itself.
    QTest::newRow("double equals is two tokens")
        << "a==b" << Tokens { { 3, "a" }, { 19, "=" }, { 19, "=" }, { 3, "b" }, { 0, "" } };
    QTest::newRow("one-character codes")
        << "$%()+,/:=[]{}~#_"
        << Tokens { { 35, "$" }, { 10, "%" }, { 27, "(" }, { 28, ")" }, { 7, "+" }, { 26, "," },
               { 9, "/" }, { 33, ":" }, { 19, "=" }, { 31, "[" }, { 32, "]" }, { 29, "{" },
               { 30, "}" }, { 34, "~" }, { 2, "#" }, { 2, "_" }, { 0, "" } };
    // An underscore cannot start an identifier, though it may continue one, as may a point:
    // "x_1.2" stays whole.
    QTest::newRow("underscore alone then identifier")
        << "_x" << Tokens { { 2, "_" }, { 3, "x" }, { 0, "" } };
    QTest::newRow("identifier with underscore and point")
        << "x_1.2 y" << Tokens { { 3, "x_1.2" }, { 3, "y" }, { 0, "" } };
    QTest::newRow("non-latin letters form identifiers")
        << QString::fromUtf8("立ち=1")
        << Tokens { { 3, QString::fromUtf8("立ち") }, { 19, "=" }, { 4, "1" }, { 0, "" } };
    QTest::newRow("quoted string keeps blanks and line feeds")
        << "\"a b\nc\"d" << Tokens { { 6, "a b\nc" }, { 3, "d" }, { 0, "" } };
    // The code is 0 and not the string code 6, so a loop that stops at the end of text also stops
    // here; the characters read so far are still available.
    QTest::newRow("unterminated string ends the text")
        << "x \"abc" << Tokens { { 3, "x" }, { 0, "abc" } };
    QTest::newRow("section header")
        << "[Statedef 200]"
        << Tokens { { 31, "[" }, { 3, "Statedef" }, { 4, "200" }, { 32, "]" }, { 0, "" } };
    // All the breaks, blanks and comments between a and b collapse into one token, so tokens
    // cannot be used to count lines.
    QTest::newRow("one end of line for a run of blank and comment lines")
        << "a\n\n  ;c\r\n;d\n\t\r\nb" << Tokens { { 3, "a" }, { 1, "" }, { 3, "b" }, { 0, "" } };
    QTest::newRow("final line break gives one end of line")
        << "a\n\n"
        << Tokens { { 3, "a" }, { 1, "" }, { 0, "" } };
    QTest::newRow("no line break at the end gives none")
        << "a ;x" << Tokens { { 3, "a" }, { 0, "" } };
    QTest::newRow("comment-only first line")
        << ";c\nb" << Tokens { { 1, "" }, { 3, "b" }, { 0, "" } };
    QTest::newRow("empty text") << "" << Tokens { { 0, "" } };
    // The explicit length 3 keeps the NUL and the b in the string; without it the conversion would
    // stop at the NUL and the row would test plain "a".
    QTest::newRow("NUL ends the text")
        << QString::fromUtf16(u"a\0b", 3) << Tokens { { 3, "a" }, { 0, "" } };
}

void TestTokenizer::tokens()
{
    QFETCH(QString, text);
    QFETCH(Tokens, expected);
    QCOMPARE(tokenize(text), expected);
}

void TestTokenizer::commentText()
{
    {
        QTokenizer tok("a=1.5 ;x\nb");
        QCOMPARE(tok.getToken(), 3);
        QVERIFY(!tok.hasComment());
        QCOMPARE(tok.getToken(), 19);
        QCOMPARE(tok.getToken(), 5);
        QCOMPARE(tok.getToken(), 1);
        QVERIFY(tok.hasComment());
        // The text starts after the semicolon and keeps its line feed.
        QCOMPARE(tok.getComment(), QString("x\n"));
        QCOMPARE(tok.getToken(), 3);
        QVERIFY(!tok.hasComment()); // each getToken starts without a comment
    }
    {
        // The last comment line of a run is kept, carriage return included.
        QTokenizer tok(";one\n;two\r\nb");
        QCOMPARE(tok.getToken(), 1);
        QCOMPARE(tok.getComment(), QString("two\r\n"));
    }
    {
        // A comment at the end of the text has no line feed.
        QTokenizer tok("a ;tail");
        QCOMPARE(tok.getToken(), 3);
        QCOMPARE(tok.getToken(), 0);
        QCOMPARE(tok.getComment(), QString("tail"));
    }
    {
        // Comment text is capped at 512 characters; the rest of the line is
        // still consumed.
        QTokenizer tok(";" + QString(600, 'c') + "\nb");
        QCOMPARE(tok.getToken(), 1);
        QCOMPARE(tok.getComment(), QString(512, 'c'));
        QCOMPARE(tok.getToken(), 3);
        QCOMPARE(tok.getTokenString(), QString("b"));
        QCOMPARE(tok.getLine(), 2);
    }
}

void TestTokenizer::longTokenIsCutButConsumed()
{
    QTokenizer tok(QString(600, 'a') + " b");
    QCOMPARE(tok.getToken(), 3);
    // The 88 characters beyond the limit are consumed with the token; otherwise they would come
    // back as a second identifier ahead of b.
    QCOMPARE(tok.getTokenString(), QString(512, 'a'));
    QCOMPARE(tok.getToken(), 3);
    QCOMPARE(tok.getTokenString(), QString("b"));
    QCOMPARE(tok.getToken(), 0);
}

void TestTokenizer::numberConversions()
{
    QTokenizer tok("12 -3 -.5 1.5 abc");
    QCOMPARE(tok.getToken(), 4);
    QCOMPARE(tok.getTokenInt(), 12);
    QCOMPARE(tok.getToken(), 4);
    QCOMPARE(tok.getTokenInt(), -3);
    QCOMPARE(tok.getToken(), 5);
    QCOMPARE(tok.getTokenFloat(), -0.5f);
    QCOMPARE(tok.getToken(), 5);
    // "1.5" gives 0 and is not truncated to 1, so callers that accept both kinds of number must
    // look at the token code first.
    QCOMPARE(tok.getTokenInt(), 0); // not an integer
    QCOMPARE(tok.getTokenFloat(), 1.5f);
    QCOMPARE(tok.getToken(), 3);
    QCOMPARE(tok.getTokenInt(), 0);
    QCOMPARE(tok.getTokenFloat(), 0.0f);
}

void TestTokenizer::wordsAreNotNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("token");

    QTest::newRow("inf") << "inf" << int(tokIdentifier);
    QTest::newRow("nan") << "nan" << int(tokIdentifier);
    QTest::newRow("INF") << "INF" << int(tokIdentifier);
    QTest::newRow("NaN") << "NaN" << int(tokIdentifier);
    QTest::newRow("infinity") << "infinity" << int(tokIdentifier);
    // The quotes are not part of the token text, so the conversion itself has to reject the word;
    // the token kind alone would not protect it.
    QTest::newRow("quoted inf") << "\"inf\"" << int(tokString);
    QTest::newRow("quoted -nan") << "\"-nan\"" << int(tokString);
}

// A name such as inf or nan gives 0 like any other word, never a value that
// poisons the arithmetic it flows into.
void TestTokenizer::wordsAreNotNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, token);
    QTokenizer tok(text);
    QCOMPARE(tok.getToken(), token);
    QCOMPARE(tok.getTokenFloat(), 0.0f);
    QCOMPARE(tok.getTokenInt(), 0);
}

void TestTokenizer::lineAndColumn()
{
    QTokenizer tok("ab cd\n;c\nef\n");
    QCOMPARE(tok.getLine(), 1);
    QCOMPARE(tok.getToken(), 3);
    // The column is the number of characters consumed: 2 after "ab", then 5 after the blank and
    // "cd".
    QCOMPARE(tok.getColumn(), 2);
    QCOMPARE(tok.getToken(), 3);
    QCOMPARE(tok.getColumn(), 5);
    // One token passes the break, the comment line and its break. That is four more characters,
    // taking the column from 5 to 9 and the line from 1 to 3.
    QCOMPARE(tok.getToken(), 1);
    QCOMPARE(tok.getLine(), 3);
    // getToken never resets the column: it counts on across the line breaks.
    QCOMPARE(tok.getColumn(), 9);
    QCOMPARE(tok.getToken(), 3);
    QCOMPARE(tok.getColumn(), 11);
    // nextLine resets it.
    QCOMPARE(tok.nextLine(), 1);
    QCOMPARE(tok.getLine(), 4);
    QCOMPARE(tok.getColumn(), 0);
    QCOMPARE(tok.getToken(), 0);
    QVERIFY(tok.isAtEnd());
    // At the end, reads give NUL and a push-back does nothing.
    QCOMPARE(tok.getNextChar(), QChar());
    tok.ungetNextChar();
    QCOMPARE(tok.getNextChar(), QChar());
    // The return value does not reveal the end of text, and the line number still grows, so a loop
    // over lines has to test isAtEnd().
    QCOMPARE(tok.nextLine(), 1); // also at the end
    QCOMPARE(tok.getLine(), 5);

    // A push-back at the very start stays inside the text.
    QTokenizer fresh("x");
    fresh.ungetNextChar();
    QCOMPARE(fresh.getColumn(), 0);
    QCOMPARE(fresh.getNextChar(), QChar('x'));
}

void TestTokenizer::nextLineAndSkipLine()
{
    {
        QTokenizer tok("a b c ;x\nd");
        QCOMPARE(tok.getToken(), 3);
        QCOMPARE(tok.nextLine(), 1);
        QCOMPARE(tok.getLine(), 2);
        QCOMPARE(tok.getToken(), 3);
        QCOMPARE(tok.getTokenString(), QString("d"));
    }
    {
        // skipLine(stop) leaves the stop character to be read as the next
        // token and counts the line feeds it passes.
        QTokenizer tok("[a\nb c]\nx");
        QCOMPARE(tok.getToken(), 31);
        QCOMPARE(tok.skipLine(QChar(']')), 32);
        QCOMPARE(tok.getLine(), 2);
        QCOMPARE(tok.getColumn(), 4);
        QCOMPARE(tok.getToken(), 1);
        QCOMPARE(tok.getToken(), 3);
    }
    {
        QTokenizer tok("abc");
        // The stop character never appears, so the end of text code 0 comes back.
        QCOMPARE(tok.skipLine(QChar('\n')), 0);
    }
}

void TestTokenizer::skipLineIntoText_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedCode");
    QTest::addColumn<QString>("nextToken");
    QTest::addColumn<int>("expectedLine");

    // With a line feed as the stop, the comment and the feed itself stay out of the text. "abc "
    // keeps its trailing blank, and the line number is already 2.
    QTest::newRow("comment skipped") << "abc ;c\nd"
                                     << "\n"
                                     << "abc " << 1 << "d" << 2;
    QTest::newRow("to the end") << "abc def"
                                << "\n"
                                << "abc def" << 0 << "" << 1;
    QTest::newRow("up to a bracket") << "State 200, x]\nd"
                                     << "]"
                                     << "State 200, x" << 32 << "" << 1;
    QTest::newRow("comment before the bracket") << "a ; b ] c\nd"
                                                << "]"
                                                << "a " << 32 << "" << 1;
    QTest::newRow("line feeds are copied") << "a\nb]"
                                           << "]"
                                           << "a\nb" << 32 << "" << 2;
}

void TestTokenizer::skipLineIntoText()
{
    QFETCH(QString, source);
    QFETCH(QString, stop);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCode);
    QFETCH(QString, nextToken);
    QFETCH(int, expectedLine);

    QTokenizer tok(source);
    // Filled beforehand to show that skipLine replaces the text instead of appending to it.
    QString text = "stale";
    QCOMPARE(tok.skipLine(text, stop.at(0)), expectedCode);
    QCOMPARE(text, expectedText);
    QCOMPARE(tok.getLine(), expectedLine);
    // An empty nextToken means the row makes no claim about what follows.
    if (!nextToken.isEmpty()) {
        QCOMPARE(tok.getToken(), 3);
        QCOMPARE(tok.getTokenString(), nextToken);
    }
}

void TestTokenizer::collectedComment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // a null string for none

    // The line of ten equal characters is passed over as decoration, and the next one is kept with
    // its leading blank and line feed but without the semicolon.
    QTest::newRow("decoration then name") << ";----------\n; Stand Light Punch\n[Statedef 200]"
                                          << " Stand Light Punch\n";
    // A blank line cuts the comment off from the header, so nothing is collected.
    QTest::newRow("blank line before the header")
        << ";----------\n; Stand Light Punch\n\n[Statedef 200]" << QString();
    // This is the opposite of getComment, which keeps the last comment line of a run.
    QTest::newRow("first plain line of the block wins") << "; first\n; second\n[S]"
                                                        << " first\n";
    // Together with the next row this fixes the limit: five equal characters are still text, six
    // are decoration.
    QTest::newRow("five equal characters are not decoration") << ";=====\n; x\n[S]"
                                                              << "=====\n";
    QTest::newRow("six equal characters are decoration") << ";======\n; x\n[S]"
                                                         << " x\n";
    QTest::newRow("carriage return kept") << "; c\r\n[S]"
                                          << " c\r\n";
    QTest::newRow("only decoration") << ";==========\n[S]" << QString();
    QTest::newRow("no comment") << "x = 1\n[S]" << QString();
}

void TestTokenizer::collectedComment()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString got = commentAtHeader(text);
    QCOMPARE(got, expected);
    // QCOMPARE treats a null and an empty QString as equal, so this second check is needed to tell
    // no comment from an empty one.
    QCOMPARE(got.isNull(), expected.isNull());
}

void TestTokenizer::linesResetCollectedComment()
{
    {
        // Read as the outline does: the rest of each header is skipped, so a
        // later header gets its own comment.
        QTokenizer tok("[A]\n\n; Second\n[B]");
        QCOMPARE(tok.getToken(), 31);
        QVERIFY(tok.collectedComment.isNull());
        QCOMPARE(tok.skipLine(QChar(']')), 32);
        QCOMPARE(tok.getToken(), 1);
        QCOMPARE(tok.getToken(), 31);
        QCOMPARE(tok.collectedComment, QString(" Second\n"));
    }
    const QString text = "; Name\n[S]\nrest";
    {
        QTokenizer tok(text);
        QCOMPARE(tok.getToken(), 1);
        QCOMPARE(tok.getToken(), 31);
        QCOMPARE(tok.collectedComment, QString(" Name\n"));
        // One of three ways to leave a header line; the two skipLine forms below must clear the
        // comment as well, or it would stick to a later header.
        tok.nextLine();
        QVERIFY(tok.collectedComment.isNull());
    }
    {
        QTokenizer tok(text);
        tok.getToken();
        tok.getToken();
        tok.skipLine(QChar(']'));
        QVERIFY(tok.collectedComment.isNull());
    }
    {
        QTokenizer tok(text);
        tok.getToken();
        tok.getToken();
        QString rest;
        tok.skipLine(rest, QChar(']'));
        QVERIFY(tok.collectedComment.isNull());
        QCOMPARE(rest, QString("S"));
    }
}

void TestTokenizer::keepsItsOwnCopyOfTheText()
{
    // A temporary argument must not leave the tokenizer pointing at freed
    // memory (the sanitizer build catches a dangling read).
    QTokenizer fromTemporary(QString("abc") + QString::number(123) + " = 4");
    QCOMPARE(fromTemporary.getToken(), 3);
    QCOMPARE(fromTemporary.getTokenString(), QString("abc123"));

    // Changing the caller's string afterwards does not change what is read.
    QString source = "first second";
    QTokenizer tok(source);
    QCOMPARE(tok.getToken(), 3);
    // QString copies share their data until one is changed, and replace() gives source its own
    // buffer. A tokenizer holding a QString therefore still reads "second", while a bare pointer
    // into source would see changed or freed characters.
    source.replace("second", "other");
    source.squeeze();
    source = QString();
    QCOMPARE(tok.getToken(), 3);
    QCOMPARE(tok.getTokenString(), QString("second"));
    QCOMPARE(tok.getToken(), 0);
}

QTEST_GUILESS_MAIN(TestTokenizer)
#include "tst_tokenizer.moc"
