#pragma once

#include "app/intf_class.h"

#include <QMap>
#include <QRegExp>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>

class QTextDocument;
class QTextEditor;

// The text operations the text workspace and the text document editors share:
// the find pattern, one search step, replace-all, commenting and the walk
// over the syntax messages. They work on a document and a cursor so that they
// can run without a bound editor.

// The pattern of every find and replace request: regular-expression syntax
// only when asked, otherwise a fixed string; case-insensitive unless asked.
QRegExp findPattern(const QString& text, const QMap<QQuickFindOption, bool>& options);

// One search from the cursor. Forward: the first match starting at or after
// the selection end. Backward: the last one starting at or before
// max(selection start - 1, 0). Returns a cursor selecting the match, or a null
// cursor when there is none.
QTextCursor findMatch(
    const QTextDocument* doc, const QTextCursor& from, const QRegExp& rx, bool backward);

// One search step on the code editor: on a match the view is first moved half
// a screen past it in the search direction, then the match is selected.
bool findStep(QTextEditor* editor, const QRegExp& rx, bool backward);

// Every match of rx in text replaced by dest. With capturing groups, "\N"
// in dest stands for group N; otherwise dest is taken literally. An empty
// match inserts dest and steps one character on, so the walk always ends.
QString replaceAllMatches(const QString& text, QRegExp rx, const QString& dest);

// Replaces every match in the cursor's document in one edit (one undo step);
// without a match the document is left as it was.
void replaceAllInDocument(QTextCursor cursor, const QRegExp& rx, const QString& dest);

// Comments or uncomments the selected lines with ";" in the first column.
// The mode comes from the first line; each line is its own edit. Returns the
// working cursor, which ends at the start of the last line handled.
QTextCursor commentLines(QTextCursor cursor);

// The first message of the given type in the block starting at or after
// column `from`; the cursor moves to its start. False when there is none.
bool nextBlockMsg(int type, const QTextBlock& block, int from, QTextCursor* cursor);
// The last message of the given type in the block ending before column
// `limit`; the cursor moves to its start.
bool prevBlockMsg(int type, const QTextBlock& block, int limit, QTextCursor* cursor);

// The next (previous) message of the type after (before) the cursor, in the
// whole document, without wrapping. Returns the moved cursor, or the cursor
// unchanged when nothing follows (precedes).
QTextCursor nextMessage(QTextCursor cursor, int type);
QTextCursor prevMessage(QTextCursor cursor, int type);
