#include "texteditors/txtops.h"

#include "text/doclayout.h"
#include "texteditors/txteditor.h"

#include <QTextDocument>

#include <algorithm>
#include <vector>

QRegExp findPattern(const QString& text, const QMap<QQuickFindOption, bool>& options)
{
    return QRegExp(text,
        options.value(QFindCaseSensitive, false) ? Qt::CaseSensitive : Qt::CaseInsensitive,
        options.value(QFindRegExp, false) ? QRegExp::RegExp : QRegExp::FixedString);
}

QTextCursor findMatch(
    const QTextDocument* doc, const QTextCursor& from, const QRegExp& pattern, bool backward)
{
    if (!doc)
        return QTextCursor();
    QRegExp rx(pattern);
    const QString text = doc->toPlainText();
    int pos;
    if (backward)
        pos = rx.lastIndexIn(text, std::max(from.selectionStart() - 1, 0));
    else
        pos = rx.indexIn(text, from.selectionEnd());
    if (pos < 0)
        return QTextCursor();
    QTextCursor match(const_cast<QTextDocument*>(doc));
    match.setPosition(pos);
    match.setPosition(pos + rx.matchedLength(), QTextCursor::KeepAnchor);
    return match;
}

bool findStep(QTextEditor* editor, const QRegExp& rx, bool backward)
{
    const QTextCursor match = findMatch(editor->document(), editor->textCursor(), rx, backward);
    if (match.isNull())
        return false;
    int half = editor->displayedLineCount() / 2;
    if (backward)
        half = -half;
    QTextDocument* doc = editor->document();
    const QTextBlock target
        = doc->findBlockByNumber(doc->findBlock(match.selectionStart()).blockNumber() + half);
    QTextCursor c(doc);
    c.setPosition(target.isValid() ? target.position() : 0);
    editor->setTextCursor(c);
    editor->setTextCursor(match);
    return true;
}

// Appends dest with "\N" standing for capture N (one or two digits, the
// longest that names an existing group), as the toolkit's own replacement did.
static void appendExpanded(QString& out, const QString& dest, const QRegExp& rx)
{
    const int groups = rx.captureCount();
    if (groups == 0) {
        out += dest;
        return;
    }
    for (int i = 0; i < dest.size(); ++i) {
        const QChar ch = dest.at(i);
        if (ch == QLatin1Char('\\') && i + 1 < dest.size() && dest.at(i + 1).isDigit()) {
            int n = dest.at(i + 1).digitValue();
            int used = 1;
            if (i + 2 < dest.size() && dest.at(i + 2).isDigit()) {
                const int two = n * 10 + dest.at(i + 2).digitValue();
                if (two <= groups) {
                    n = two;
                    used = 2;
                }
            }
            if (n >= 1 && n <= groups) {
                out += rx.cap(n);
                i += used;
                continue;
            }
        }
        out += ch;
    }
}

// Walks the matches of a replace-all in text order: edit(position, length,
// replacement) for each. An empty match is an insertion and the walk steps
// one character on, so it always ends.
template<class Edit>
static void walkMatches(const QString& text, QRegExp& rx, const QString& dest, Edit edit)
{
    if (rx.isEmpty() && rx.patternSyntax() == QRegExp::FixedString)
        return;
    QString replacement;
    int from = 0;
    while (from <= text.size()) {
        const int pos = rx.indexIn(text, from, QRegExp::CaretAtZero);
        if (pos < 0)
            break;
        const int len = rx.matchedLength();
        replacement.clear();
        appendExpanded(replacement, dest, rx);
        edit(pos, len, replacement);
        from = len == 0 ? pos + 1 : pos + len;
    }
}

QString replaceAllMatches(const QString& text, QRegExp rx, const QString& dest)
{
    QString out;
    out.reserve(text.size());
    int copied = 0;
    walkMatches(text, rx, dest, [&](int pos, int len, const QString& replacement) {
        out += QStringView(text).mid(copied, pos - copied);
        out += replacement;
        copied = pos + len;
    });
    if (copied < text.size())
        out += QStringView(text).mid(copied);
    return out;
}

// Whether raw[from, to) stays within one line: rewriting a line break would
// drop the data the line carries (bookmarks, messages).
static bool withinLine(const QString& raw, int from, int to)
{
    return !QStringView(raw).mid(from, to - from).contains(QChar::ParagraphSeparator);
}

void replaceAllInDocument(QTextCursor cursor, const QRegExp& pattern, const QString& dest)
{
    // Matches at most this far apart on one line are written as one edit
    // with the text between them: an edit costs the document far more than
    // a few characters, and an expression matching the empty text matches at
    // every position, which made millions of edits of a large text.
    constexpr int JoinedGap = 64;
    QTextDocument* doc = cursor.document();
    const QString text = doc->toPlainText();
    // Character for character the same as the plain text, but with the
    // document's own no-break spaces and line separators, which the plain
    // text shows as spaces and line breaks: the text between joined matches
    // is taken from here. Fetched only once two matches come close.
    QString raw;
    struct Edit {
        int pos;
        int end;
        QString replacement;
        int oneLine; // -1 until a join asks
    };
    std::vector<Edit> edits;
    QRegExp rx(pattern);
    walkMatches(text, rx, dest, [&](int pos, int len, const QString& replacement) {
        const int end = pos + len;
        if (!edits.empty() && pos - edits.back().end <= JoinedGap) {
            Edit& last = edits.back();
            if (raw.isNull())
                raw = doc->toRawText();
            if (last.oneLine < 0)
                last.oneLine = withinLine(raw, last.pos, last.end);
            if (last.oneLine && withinLine(raw, last.end, end)) {
                last.replacement += QStringView(raw).mid(last.end, pos - last.end);
                last.replacement += replacement;
                last.end = end;
                return;
            }
        }
        edits.push_back({ pos, end, replacement, -1 });
    });
    // Nothing matched, nothing changes: writing the plain text back would
    // turn no-break spaces into spaces and line separators into breaks.
    if (edits.empty())
        return;
    // Edit by edit, from the last so the earlier positions stay valid; one
    // edit block is one undo step, and rewriting only the matches spares the
    // document rebuilding every line of a large text.
    cursor.beginEditBlock();
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        cursor.setPosition(it->pos);
        cursor.setPosition(it->end, QTextCursor::KeepAnchor);
        cursor.insertText(it->replacement);
    }
    cursor.endEditBlock();
}

QTextCursor commentLines(QTextCursor cursor)
{
    QTextDocument* doc = cursor.document();
    int end = cursor.selectionEnd();
    QTextBlock block = doc->findBlock(cursor.selectionStart());
    QTextCursor work(doc);
    const bool uncomment = block.text().startsWith(QLatin1Char(';'));
    while (block.isValid() && block.position() < end) {
        work.setPosition(block.position());
        if (!uncomment) {
            work.insertText(QStringLiteral(";"));
            ++end;
        } else if (block.text().startsWith(QLatin1Char(';'))) {
            work.deleteChar();
            --end;
        }
        block = block.next();
    }
    return work;
}

static const QVector<QSynMsg>* blockMessages(const QTextBlock& block)
{
    auto* data = dynamic_cast<QTextEditorBlockData*>(block.userData());
    return data ? &data->messages : nullptr;
}

bool nextBlockMsg(int type, const QTextBlock& block, int from, QTextCursor* cursor)
{
    const QVector<QSynMsg>* msgs = blockMessages(block);
    if (!msgs)
        return false;
    for (const QSynMsg& m : *msgs) {
        if (m.type == type && m.start >= from) {
            cursor->setPosition(block.position() + m.start);
            return true;
        }
    }
    return false;
}

bool prevBlockMsg(int type, const QTextBlock& block, int limit, QTextCursor* cursor)
{
    const QVector<QSynMsg>* msgs = blockMessages(block);
    if (!msgs)
        return false;
    for (int i = msgs->size() - 1; i >= 0; --i) {
        const QSynMsg& m = msgs->at(i);
        if (m.type == type && m.end < limit) {
            cursor->setPosition(block.position() + m.start);
            return true;
        }
    }
    return false;
}

QTextCursor nextMessage(QTextCursor cursor, int type)
{
    QTextBlock block = cursor.block();
    if (nextBlockMsg(type, block, cursor.positionInBlock() + 1, &cursor))
        return cursor;
    for (block = block.next(); block.isValid(); block = block.next())
        if (nextBlockMsg(type, block, 0, &cursor))
            return cursor;
    return cursor;
}

QTextCursor prevMessage(QTextCursor cursor, int type)
{
    QTextBlock block = cursor.block();
    if (prevBlockMsg(type, block, cursor.positionInBlock(), &cursor))
        return cursor;
    for (block = block.previous(); block.isValid(); block = block.previous())
        if (prevBlockMsg(type, block, block.length(), &cursor))
            return cursor;
    return cursor;
}
