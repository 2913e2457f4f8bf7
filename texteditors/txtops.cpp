#include "texteditors/txtops.h"

#include "text/doclayout.h"
#include "texteditors/txteditor.h"

#include <QTextDocument>

#include <algorithm>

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

QString replaceAllMatches(const QString& text, QRegExp rx, const QString& dest)
{
    if (rx.isEmpty() && rx.patternSyntax() == QRegExp::FixedString)
        return text;
    QString out;
    out.reserve(text.size());
    int from = 0;
    while (from <= text.size()) {
        const int pos = rx.indexIn(text, from, QRegExp::CaretAtZero);
        if (pos < 0)
            break;
        const int len = rx.matchedLength();
        out += QStringView(text).mid(from, pos - from);
        appendExpanded(out, dest, rx);
        if (len == 0) {
            // An empty match would be found again at the same place.
            if (pos < text.size())
                out += text.at(pos);
            from = pos + 1;
        } else {
            from = pos + len;
        }
    }
    if (from < text.size())
        out += QStringView(text).mid(from);
    return out;
}

void replaceAllInDocument(QTextCursor cursor, const QRegExp& rx, const QString& dest)
{
    const QString result = replaceAllMatches(cursor.document()->toPlainText(), rx, dest);
    cursor.select(QTextCursor::Document);
    cursor.insertText(result);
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
