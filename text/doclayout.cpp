/*
 * Finds matching brackets and folds sections of a text document, working from the records attached
 * to its lines and never from their text. A line without a record is normal and reads as no
 * brackets, level 0 and not folded. Bracket scans go line by line away from the cursor with a
 * depth counter; they rely on each line's list being in column order, and return false with the
 * position unchanged when the document ends first. Folding compares line levels, then changes
 * visibility, line count and the folded mark together.
 */
#include "doclayout.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The brackets of a line, or null for a line without record or brackets, so
// that the scans skip such lines without copying anything.
const QVector<QParenthesis>* bracketsOf(const QTextBlock& block)
{
    // The pointer leads into the record itself, so it holds only until that record's list is
    // changed or the record is deleted.
    const QTextEditorBlockData* d = QTextDocLayout::record(block);
    return d && !d->parentheses.isEmpty() ? &d->parentheses : nullptr;
}

// In a section search, brackets that fail this test do not touch the depth, so an unclosed '('
// between '[' and ']' cannot hide the ']'.
bool isSectionBracket(const QParenthesis& p)
{
    return p.bracket == QLatin1Char('[') || p.bracket == QLatin1Char(']');
}

// Walks forward from the cursor's line to the closing bracket of the pair
// enclosing the cursor. On the cursor's line only brackets after it count; an
// opening bracket right at the cursor starts the pair whose end is sought.
bool searchForward(QTextCursor* cursor, QTextCursor::MoveMode mode, bool sectionsOnly)
{
    const QTextBlock start = cursor->block();
    const int c = cursor->position() - start.position();
    // Counts the pairs opened during the scan and still open. A closing bracket met at depth 0 has
    // its partner before the scanned range, so it ends the enclosing pair.
    int depth = 0;
    for (QTextBlock b = start; b.isValid(); b = b.next()) {
        const QVector<QParenthesis>* list = bracketsOf(b);
        if (!list)
            continue;
        for (const QParenthesis& p : *list) {
            if (sectionsOnly && !isSectionBracket(p))
                continue;
            // In "f(a(b)c)" with the cursor at 1, the '(' at 1 is skipped, the one at 3 raises the
            // depth, the ')' at 5 lowers it and the ')' at 7 matches, which puts the cursor at 8.
            if (b == start && (p.kind == QParenthesis::Open ? p.column <= c : p.column < c))
                continue;
            if (p.kind == QParenthesis::Open) {
                ++depth;
            } else if (depth == 0) {
                cursor->setPosition(b.position() + p.column + 1, mode);
                return true;
            } else {
                --depth;
            }
        }
    }
    return false;
}

// Mirror of searchForward: lists are read from their end, closing brackets raise the depth, and
// the cursor lands before the opening bracket found. In "f(a(b)c)" with the cursor at 6, the ')'
// at 5 is skipped and the '(' at 3 matches.
bool searchBackward(QTextCursor* cursor, QTextCursor::MoveMode mode, bool sectionsOnly)
{
    const QTextBlock start = cursor->block();
    const int c = cursor->position() - start.position();
    int depth = 0;
    for (QTextBlock b = start; b.isValid(); b = b.previous()) {
        const QVector<QParenthesis>* list = bracketsOf(b);
        if (!list)
            continue;
        for (auto it = list->crbegin(); it != list->crend(); ++it) {
            const QParenthesis& p = *it;
            if (sectionsOnly && !isSectionBracket(p))
                continue;
            // A closing bracket right before the cursor is the one the cursor
            // stands after: it does not count.
            if (b == start && (p.kind == QParenthesis::Open ? p.column >= c : p.column >= c - 1))
                continue;
            if (p.kind == QParenthesis::Close) {
                ++depth;
            } else if (depth == 0) {
                cursor->setPosition(b.position() + p.column, mode);
                return true;
            } else {
                --depth;
            }
        }
    }
    return false;
}

} // namespace

// `element` is a plain pointer and is not deleted with the record.
QTextEditorBlockData::~QTextEditorBlockData() = default;

QString QTextEditorBlockData::message(int column) const
{
    for (const QSynMsg& m : messages)
        if (m.start <= column && column <= m.end)
            return m.text;
    return QString();
}

bool QTextEditorBlockData::matchCursorForward(QTextCursor* cursor)
{
    // Done before any test, so a cursor with no bracket beside it, or one without a partner, ends
    // with no selection.
    cursor->clearSelection();
    const QTextBlock block = cursor->block();
    const int c = cursor->position() - block.position();
    const QVector<QParenthesis>* list = bracketsOf(block);
    if (!list)
        return false;
    // The kind is tested here because checkOpenParenthesis looks the bracket up by column alone.
    for (const QParenthesis& p : *list)
        if (p.column == c && p.kind == QParenthesis::Open)
            return checkOpenParenthesis(cursor, p.bracket);
    return false;
}

bool QTextEditorBlockData::matchCursorBackward(QTextCursor* cursor)
{
    cursor->clearSelection();
    const QTextBlock block = cursor->block();
    // The bracket lies left of the cursor. At the start of a line this gives -1, which matches no
    // column.
    const int c = cursor->position() - block.position() - 1;
    const QVector<QParenthesis>* list = bracketsOf(block);
    if (!list)
        return false;
    for (const QParenthesis& p : *list)
        if (p.column == c && p.kind == QParenthesis::Close)
            return checkClosedParenthesis(cursor, p.bracket);
    return false;
}

bool QTextEditorBlockData::checkOpenParenthesis(QTextCursor* cursor, QChar)
{
    const QTextBlock start = cursor->block();
    const int c = cursor->position() - start.position();
    const QVector<QParenthesis>* list = bracketsOf(start);
    if (!list)
        return false;
    // Index of the bracket at the cursor; the scan starts just behind it, so the bracket itself
    // never enters the depth.
    int from = 0;
    while (from < list->size() && list->at(from).column != c)
        ++from;
    if (from == list->size())
        return false;

    int depth = 0;
    // `from` applies to the first line only. Setting it to -1 in the loop step makes each later
    // line start at index 0, also after a `continue`.
    for (QTextBlock b = start; b.isValid(); b = b.next(), from = -1) {
        list = bracketsOf(b);
        if (!list)
            continue;
        for (int i = from + 1; i < list->size(); ++i) {
            const QParenthesis& p = list->at(i);
            if (p.kind == QParenthesis::Open) {
                ++depth;
            } else if (depth == 0) {
                cursor->clearSelection();
                // The anchor stays before the opening bracket: in "f(a, b)" with the cursor at 1,
                // the selection runs from 1 to 7, both brackets included.
                cursor->setPosition(b.position() + p.column + 1, QTextCursor::KeepAnchor);
                return true;
            } else {
                --depth;
            }
        }
    }
    return false;
}

bool QTextEditorBlockData::checkClosedParenthesis(QTextCursor* cursor, QChar)
{
    const QTextBlock start = cursor->block();
    const int c = cursor->position() - start.position() - 1;
    const QVector<QParenthesis>* list = bracketsOf(start);
    if (!list)
        return false;
    int from = list->size() - 1;
    while (from >= 0 && list->at(from).column != c)
        --from;
    if (from < 0)
        return false;

    int depth = 0;
    bool first = true;
    for (QTextBlock b = start; b.isValid(); b = b.previous()) {
        list = bracketsOf(b);
        if (!list)
            continue;
        // On the cursor's line the scan starts left of the closing bracket, on earlier lines at
        // the end of their list. The first line has a list, as checked above, so `first` is
        // cleared before another line is reached.
        const int last = first ? from - 1 : list->size() - 1;
        first = false;
        for (int i = last; i >= 0; --i) {
            const QParenthesis& p = list->at(i);
            if (p.kind == QParenthesis::Close) {
                ++depth;
            } else if (depth == 0) {
                cursor->clearSelection();
                // The anchor stays behind the closing bracket, so "f(a, b)" with the cursor at 7
                // is selected from 7 back to 1.
                cursor->setPosition(b.position() + p.column, QTextCursor::KeepAnchor);
                return true;
            } else {
                --depth;
            }
        }
    }
    return false;
}

bool QTextEditorBlockData::findNextClosingParenthesis(QTextCursor* cursor, bool keepAnchor)
{
    return searchForward(cursor, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor, false);
}

bool QTextEditorBlockData::findNextBlockClosingParenthesis(QTextCursor* cursor)
{
    return searchForward(cursor, QTextCursor::MoveAnchor, true);
}

bool QTextEditorBlockData::findPreviousOpenParenthesis(QTextCursor* cursor, bool keepAnchor)
{
    return searchBackward(cursor, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor, false);
}

bool QTextEditorBlockData::findPreviousBlockOpenParenthesis(QTextCursor* cursor, bool)
{
    return searchBackward(cursor, QTextCursor::MoveAnchor, true);
}

QTextEditorBlockData* QTextDocLayout::record(const QTextBlock& block)
{
    // Every user data of these documents is a line record.
    return static_cast<QTextEditorBlockData*>(block.userData());
}

QTextEditorBlockData* QTextDocLayout::ensureRecord(const QTextBlock& block)
{
    QTextEditorBlockData* d = record(block);
    if (!d) {
        d = new QTextEditorBlockData;
        // A QTextBlock is a handle, so setting the data on a copy reaches the same line and gets
        // round the const parameter. The block takes ownership of the record.
        QTextBlock(block).setUserData(d);
    }
    return d;
}

int QTextDocLayout::foldingIndent(const QTextBlock& block)
{
    const QTextEditorBlockData* d = record(block);
    return d ? d->foldingIndent : 0;
}

void QTextDocLayout::changeFoldingIndent(QTextBlock& block, int delta)
{
    if (delta == 0)
        return;
    const int n = foldingIndent(block) + delta;
    // Level 2 with a delta of -3 gives -1, which is stored as 0.
    if (n != 0)
        ensureRecord(block)->foldingIndent = qMax(n, 0);
    else if (QTextEditorBlockData* d = record(block))
        d->foldingIndent = 0;
}

// Only the next line decides: a header at level 0 can fold when the line below it is at level 1.
// The last line never can.
bool QTextDocLayout::canFold(const QTextBlock& block)
{
    const QTextBlock next = block.next();
    return next.isValid() && foldingIndent(next) > foldingIndent(block);
}

bool QTextDocLayout::isFolded(const QTextBlock& block)
{
    const QTextEditorBlockData* d = record(block);
    return d && d->folded != 0;
}

// Sets the mark alone; hiding and showing lines is the work of doFoldOrUnfold.
void QTextDocLayout::setFolded(const QTextBlock& block, bool folded)
{
    if (folded)
        ensureRecord(block)->folded = 1;
    else if (QTextEditorBlockData* d = record(block))
        d->folded = 0;
}

void QTextDocLayout::doFoldOrUnfold(const QTextBlock& block, bool unfold)
{
    if (!canFold(block))
        return;
    const int level = foldingIndent(block);
    QTextBlock b = block.next();
    if (!unfold) {
        // The section ends at the first line whose level is not above the header's. Folded marks
        // of inner headers are left as they are, which lets a later unfold restore them.
        for (; b.isValid() && foldingIndent(b) > level; b = b.next()) {
            if (!b.next().isValid())
                break; // the last line stays visible
            b.setVisible(false);
            // A hidden line must count as zero lines, or it would still add to the document's line
            // total.
            b.setLineCount(0);
        }
    } else {
        while (b.isValid() && foldingIndent(b) > level) {
            b.setVisible(true);
            // A layout that holds no lines yet reports 0, but a visible line has to count as at
            // least one.
            b.setLineCount(qMax(1, b.layout() ? b.layout()->lineCount() : 0));
            // With levels 0, 1, 2, 2, 1 and the second line folded, unfolding the first shows the
            // second and fifth lines and steps over the two at level 2.
            if (isFolded(b) && b.next().isValid()) {
                // An inner section folded before stays folded.
                const int inner = foldingIndent(b);
                b = b.next();
                while (b.isValid() && foldingIndent(b) > inner)
                    b = b.next();
            } else {
                b = b.next();
            }
        }
    }
    setFolded(block, !unfold);
}

bool QTextDocLayout::hasParentheses(const QTextBlock& block)
{
    return bracketsOf(block) != nullptr;
}

QVector<QParenthesis> QTextDocLayout::parentheses(const QTextBlock& block)
{
    const QTextEditorBlockData* d = record(block);
    return d ? d->parentheses : QVector<QParenthesis>();
}

// An empty list clears an existing record's brackets but keeps the record, since it may also hold
// messages and a folding level.
void QTextDocLayout::setParentheses(const QTextBlock& block, const QVector<QParenthesis>& list)
{
    if (!list.isEmpty())
        ensureRecord(block)->parentheses = list;
    else if (QTextEditorBlockData* d = record(block))
        d->parentheses.clear();
}
