#pragma once

#include "text/synproc.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// Token kinds of the Lua scanner. Stored nowhere, but tests and the script
// editor compare them, so the numbers never change.
enum QLuaTokenKind : int {
    QLuaTokEnd = 0, // end of line, a line comment, an unclosed quoted string
    QLuaTokOther = 1,
    QLuaTokName = 2,
    QLuaTokNumber = 3,
    QLuaTokString = 4,
    QLuaTokPlus = 5,
    QLuaTokMinus = 6,
    QLuaTokTimes = 7,
    QLuaTokSlash = 8,
    QLuaTokPercent = 9,
    QLuaTokPower = 10,
    QLuaTokEqual = 11,
    QLuaTokLess = 12,
    QLuaTokGreater = 13,
    QLuaTokLessEqual = 14,
    QLuaTokGreaterEqual = 15,
    QLuaTokNotEqual = 16,
    QLuaTokFirstReserved = 17, // "and"
    QLuaTokLastReserved = 37, // "while"
    QLuaTokAssign = 38,
    QLuaTokConcat = 39,
    QLuaTokLength = 40,
    QLuaTokSemicolon = 41,
    QLuaTokComma = 42,
    QLuaTokOpenParen = 43,
    QLuaTokCloseParen = 44,
    QLuaTokOpenBrace = 45,
    QLuaTokCloseBrace = 46,
    QLuaTokBracket = 48, // "[" or "]"
    QLuaTokDots = 49,
    QLuaTokDot = 50,
    QLuaTokColon = 51,
};

// The names that syntax_lua.xml lists: script functions and script classes.
class QLuaSyntaxProperties : public QSyntaxProperties
{
public:
    // False for a missing file or another root than "syntax". A malformed
    // file shows one box and keeps the names read before the fault.
    bool fromFile(QString path) override;

    bool isFunction(QStringView name) const { return m_functionSet.contains(name.toString()); }
    bool isClass(QStringView name) const { return m_classSet.contains(name.toString()); }

    QStringList functions; // file order, duplicates kept
    QStringList classes;

private:
    // Lookups run for every identifier of every highlighted line.
    QSet<QString> m_functionSet;
    QSet<QString> m_classSet;
};

// One outline entry; owns its children.
struct QIdentNode {
    ~QIdentNode() { qDeleteAll(children); }

    QList<QIdentNode*> children;
    QIdentNode* parent = nullptr;
    QString kind; // the icon is "st_" + kind
    QString text;
    int line = 0;
    int row = 0; // position in the parent's children
};

// The outline of a Lua document. It keeps the common interface of the
// outlines but never has entries.
class QLuaSyntaxHierarchy : public QSyntaxHierarchy
{
    Q_OBJECT
public:
    explicit QLuaSyntaxHierarchy(QObject* parent = nullptr);
    ~QLuaSyntaxHierarchy() override;

    void fromText(const QString& text) override;
    int lineNo(const QModelIndex& index) override;
    QModelIndex indexInLine(unsigned int line) override;
    bool sectionExists(const QString& name) override;
    QString findValue(const QString& section, const QString& key) override;
    void setMode(QSyntaxHierarchyMode) override {}

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QModelIndex blockIndex(QIdentNode* node) const;
    QIdentNode* blockInLine(int line, QIdentNode* node, int& best) const;

    QIdentNode* root = nullptr;
};

// The highlighter of Lua scripts: numbers, strings, comments, reserved words
// and the script names of the property set, plus the brackets for bracket
// matching. It checks nothing.
//
// Block state: bits 0-29 hold a long-bracket level, bits 30-31 say where the
// line ended: 01 inside a long string, 11 inside a long comment.
class QLuaSyntaxProcessor : public QSyntaxProcessor
{
    Q_OBJECT
public:
    static constexpr int InString = 0x40000000;
    static constexpr unsigned int InComment = 0xc0000000u;
    static constexpr int LevelMask = 0x3fffffff;

    struct Token {
        int kind = QLuaTokEnd;
        int start = 0;
        int end = 0;
    };

    QLuaSyntaxProcessor(QTextDocument* document, QLuaSyntaxProperties* properties);

    QSyntaxHierarchy* hierarchy() override { return &outline; }

    QLuaSyntaxProperties* const luaProperties; // not owned; may be null
    QLuaSyntaxHierarchy outline;

protected:
    void highlightBlock(const QString& text) override;

    // Scanner; public to the fuzz entry and the tests through a subclass.
    void beginLine(const QString& text);
    Token nextToken(int state);
    QChar getNextChar();
    void ungetNextChar();
    // The state the scanned line leaves for the next one.
    int endState() const { return m_endState; }

    int tokenKind = QLuaTokEnd;
    int tokenStart = 0;
    int tokenEnd = 0;
    QString tokenText;
    QVector<QParenthesis> parentheses;
    QVector<QSynMsg> messages; // always empty
    const QChar* cursor = nullptr;
    int column = 0;
    int level = 0;
    bool atEnd = false;

private:
    // Reads up to the closing long bracket of `level`; false when the line
    // ended first.
    bool scanLongBracket(int level);
    // Counts '=' after a '[' that was just read; true when another '['
    // follows, which makes a long bracket of level n + 1.
    bool openLongBracket(int& equals);
    void format(int start, int end, int type);
    Token finish(int kind);

    const QChar* m_text = nullptr;
    int m_length = 0;
    int m_endState = 0;
};
