#pragma once

#include "text/mugenhier.h"
#include "text/mugenprops.h"
#include "text/synproc.h"

#include <QHash>
#include <QStringView>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QVector>

class QRegularExpression;

// The tokens of the checker's scanner. The numbers are its own (the line
// tokenizer of foundation numbers its tokens differently) and never change.
enum QSynTokenKind : int {
    QSynTokEnd = 0, // end of line, comment, newline or an unclosed string
    QSynTokOther = 1,
    QSynTokId = 2,
    QSynTokInt = 3,
    QSynTokFloat = 4,
    QSynTokString = 5,
    QSynTokPlus = 6,
    QSynTokMinus = 7,
    QSynTokSlash = 8,
    QSynTokPercent = 9,
    QSynTokTimes = 10,
    QSynTokPower = 11,
    QSynTokBitAnd = 12,
    QSynTokAnd = 13,
    QSynTokBitOr = 14,
    QSynTokOr = 15,
    QSynTokBitXor = 16,
    QSynTokXor = 17,
    QSynTokEqual = 18,
    QSynTokLess = 19,
    QSynTokLessEqual = 20,
    QSynTokGreater = 21,
    QSynTokGreaterEqual = 22,
    QSynTokNot = 23,
    QSynTokNotEqual = 24,
    QSynTokComma = 25,
    QSynTokOpenParen = 26,
    QSynTokCloseParen = 27,
    QSynTokOpenBrace = 28,
    QSynTokCloseBrace = 29,
    QSynTokOpenBracket = 30,
    QSynTokCloseBracket = 31,
    QSynTokColon = 32,
    QSynTokTilde = 33,
    QSynTokDollar = 34,
};

// One token of a line. Plain ints, so that marks on very long lines and
// tokens (generated code, long strings) still land on the right text.
struct QSynToken {
    int kind = QSynTokEnd;
    int start = 0; // column of the first character, after skipped blanks
    int length = 0; // everything the token consumed, quotes included
    int end() const { return start + length; }
};

// The highlighter and checker of the engine's text files (states, commands,
// animations, definitions). Each line is cut into tokens, section headers
// set the line state that the following lines are checked by, and every
// mistake becomes a mark and a message in the line's record. The vocabulary
// comes entirely from the syntax definitions.
class QMugenSyntaxProcessor : public QSyntaxProcessor
{
    Q_OBJECT
public:
    // Line states besides the sections: a controller's position in its list
    // is added to the first state of its kind.
    enum State : int {
        StateNone = 0,
        StateRemap = 1,
        StateDefaults = 2,
        StateCommand = 3,
        StateStatedef = 4,
        StateData = 5,
        StateQuotes = 9,
        StateAction = 10,
        StateInfo = 11,
        StatePaletteKeymap = 13,
        StateState = 15, // [State ...] before its type line
        StateBg = 25,
        StateBgCtrlDef = 26,
        StateBgCtrl = 27,
        StateFntV2 = 28,
        StateDef = 29,
        StateSceneDef = 30,
        StateScene = 31,
        StateBadType = 32, // a block whose type was not accepted
        StateController = 33, // 33..199
        StateBgElement = 200, // 200..209
        StateBgControl = 210, // 210..249
        StateFont = 250, // 250 and above
    };

    QMugenSyntaxProcessor(QTextDocument* document, QMugenSyntaxProperties* properties,
        bool errorMarks);
    ~QMugenSyntaxProcessor() override;

    QSyntaxHierarchy* hierarchy() override { return &outline; }

    QMugenSyntaxProperties* const mugenProperties; // not owned
    QMugenSyntaxHierarchy outline;

protected:
    void highlightBlock(const QString& text) override;
    // A new engine version changes what is valid: check everything again.
    void versionChanged() override { rehighlight(); }

    // Scanner.
    void beginLine(const QString& text);
    QSynToken nextToken();
    QChar getNextChar();
    void ungetNextChar();
    bool peekEol() const;
    QString peekId() const;
    QStringView tokenView() const { return QStringView(tokenText, tokenTextSize); }
    QString tokenString() const { return tokenView().toString(); }

    // Parser.
    bool match(int kind, const QTextCharFormat* format);
    void parseLogicExp();
    void parseBitExp();
    void parseAssignExp();
    void parseEqualExp();
    void parseLessMoreExp();
    void parsePlusMinusExp();
    void parseTimesOverModExp();
    void parseExponentExp();
    void parseValueExp();

    // Marks: they underline `format` and record a message, which the caller
    // then applies to the span.
    void errorFmt(QTextCharFormat& format, const QString& text, int start, int length);
    void errorFmt(QTextCharFormat& format, const QString& text);
    void warningFmt(QTextCharFormat& format, const QString& text, int start, int length);
    void deprecateFmt(QTextCharFormat& format, const QString& text, int start, int length);

    // Value checks against the vocabulary.
    bool matchKey(const QString& text, const QString& key, const QSynInfo& info, int& end);
    void parseParam(const QMap<QString, QSynInfo>& entries, const QString& owner);
    void parseParamValue(const QSynInfo& info);
    void parseTriggerValue(const QSynInfo& info, const QString& name);
    bool matchCmdKey(const QTextCharFormat* format);
    bool parseNum(int kind);
    void paramNumError(int count);

    // Line analysis.
    bool isBlockEnded(const QString& text, bool& isState);

    QSynToken token;
    QChar tokenText[513];
    int tokenTextSize = 0;
    QVector<QParenthesis> parentheses;
    QVector<QSynMsg> messages;
    const QChar* cursor = nullptr;
    int column = 0;
    int valueStart = 0;
    int valueMsgCount = 0;
    const bool errorMarks;
    bool atEnd = false;
    bool minusIsOperator = false;
    bool digitsInIds = true;

private:
    // Deeper nesting of one expression than this is taken as garbage.
    static constexpr int MaxNesting = 200;

    static const QTextCharFormat& colorFormat(int type);
    // Compiled once per pattern; the whole text must match. Patterns that do
    // not compile were reported when the vocabulary was read; they never match.
    static bool wholeMatch(const QString& pattern, const QString& text, bool ignoreCase);

    void skipToEnd();
    void skipLeftovers();
    // Marks the token as unexpected and steps over it, unless it ends the line.
    void unexpectedToken();
    bool takeComparison();
    void integer();
    void number();
    bool separator(int count);
    void expression();
    // The further parts of a value, each after its comma: `more` of them
    // required (a missing one is reported against a value of `count`), or
    // up to `most` while commas follow.
    using ValuePart = void (QMugenSyntaxProcessor::*)();
    bool requiredParts(ValuePart part, int more, int count);
    void optionalParts(ValuePart part, int most);
    void valueWord(const QSynInfo& info);
    // Takes the prefix letter off a word that is the letter and a trigger's name.
    void splitPrefix(const QSynInfo& info);
    void valueWords(const QSynInfo& info);
    void triggerOperand();
    void lookupConst(const QString& name);

    int parseHeader(const QString& text);
    int parseContent(int previous);
    int parseTypeLine(int previous);
    void parseControllerLine(int state);
    bool parseTriggerLine();
    void parseInfoLine();
    void parseCommandLine();
    void parseDefaultsLine();
    void parseRemapLine();
    void parsePaletteKeymapLine();
    void parseQuotesLine();
    void parseStatedefLine();
    void parseActionLine();
    void parseFrame();
    bool parseBgCtrlLine();
    bool beginKnownKey(const char* const* keys);
    void unknownKey(const QString& message);

    // Trigger names in key order, indexed by folded name so that a trigger
    // token compares with its few candidates instead of every entry. The
    // copy of the map shares its data until the vocabulary changes, which
    // tells when to index again.
    struct TriggerEntry {
        QString key;
        QSynInfo info;
    };
    void indexTriggers();
    bool m_indexed = false;
    QMap<QString, QSynInfo> m_indexedMap;
    QVector<TriggerEntry> m_triggers;
    QHash<QString, QVector<int>> m_triggersByName;
    QVector<int> m_patternTriggers;

    // The look-ahead of a blank or comment line is shared by the lines of its
    // run while one pass highlights them in order; any edit forgets it.
    struct LookAhead {
        QTextBlock from;
        QTextBlock target; // the line that ended the run; invalid at the end
        bool result = false;
        bool isState = false;
    };
    LookAhead m_look;
    int m_depth = 0; // nesting of the expression being parsed
};
