#pragma once

#include "text/synmsg.h"

#include <QChar>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QVector>

class QTextCursor;
class QTextElement;

// One bracket of a line, recorded by the syntax processor while it highlights.
struct QParenthesis {
    enum Kind { Open = 0, Close = 1 };
    int kind = Open;
    QChar bracket;
    int column = 0; // position in its line, from 0
};

// The per-line record of a text document: what the highlighter found on the
// line (messages, brackets, folding level) and the element the line holds.
// The QTextBlock owns it. Everything the code editor shows for a line is read
// from here, so painting and bracket matching never re-scan text.
class QTextEditorBlockData : public QTextBlockUserData
{
public:
    ~QTextEditorBlockData() override;

    // The text of the first message whose span covers `column`, both ends
    // included; empty when none does.
    QString message(int column) const;

    // Bracket matching of the code editor. Forward: the cursor stands just
    // before an opening bracket; backward: just after a closing one. On a
    // match the cursor selects the bracketed range. Only depth is counted, so
    // '(' may pair with ']'.
    static bool matchCursorForward(QTextCursor* cursor);
    static bool matchCursorBackward(QTextCursor* cursor);
    static bool checkOpenParenthesis(QTextCursor* cursor, QChar bracket);
    static bool checkClosedParenthesis(QTextCursor* cursor, QChar bracket);

    // Moves the cursor to the end (start) of the bracket pair enclosing it.
    // The Block forms count only the section brackets '[' and ']' and always
    // move the anchor along.
    static bool findNextClosingParenthesis(QTextCursor* cursor, bool keepAnchor);
    static bool findNextBlockClosingParenthesis(QTextCursor* cursor);
    static bool findPreviousOpenParenthesis(QTextCursor* cursor, bool keepAnchor);
    static bool findPreviousBlockOpenParenthesis(QTextCursor* cursor, bool keepAnchor);

    QTextElement* element = nullptr;
    bool headerLine = false; // the line begins a section
    bool sectionEnd = false; // the line ends a section
    int folded = 0; // 1 when the lines below are folded away
    int foldingIndent = 0;
    QVector<QSynMsg> messages;
    QVector<QParenthesis> parentheses;
};

// The layout of every document of the element model. It changes no layout
// behaviour: it exists so that holders of a QTextDocument can recognise these
// documents by a checked cast, and it gathers the folding operations, which
// work on the line records.
class QTextDocLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    explicit QTextDocLayout(QTextDocument* document)
        : QPlainTextDocumentLayout(document)
    {
    }

    static int foldingIndent(const QTextBlock& block);
    // Levels never go below 0. A change that leaves the level at 0 creates no
    // record, so plain lines stay without one.
    static void changeFoldingIndent(QTextBlock& block, int delta);
    static bool canFold(const QTextBlock& block);
    static bool isFolded(const QTextBlock& block);
    static void setFolded(const QTextBlock& block, bool folded);
    // Hides or shows the lines below `block` whose level is greater than its
    // own. The document's last line is never hidden; unfolding keeps inner
    // folded sections closed.
    static void doFoldOrUnfold(const QTextBlock& block, bool unfold);

    static bool hasParentheses(const QTextBlock& block);
    static QVector<QParenthesis> parentheses(const QTextBlock& block);
    static void setParentheses(const QTextBlock& block, const QVector<QParenthesis>& list);

    // The block's record, or null.
    static QTextEditorBlockData* record(const QTextBlock& block);
    // The block's record, created fresh when missing. The block must be valid.
    static QTextEditorBlockData* ensureRecord(const QTextBlock& block);
};
