#pragma once

// Shared by the definitions, command and project tests: the line kinds in their
// start-up order, and small text edits that go through the document's own
// parse as typing does.

#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "text/mugenhier.h"
#include "text/syntaxeditor.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace deffixture {

inline void registerKinds()
{
    QDefinitions::init();
    QAnimations::init();
    QCommands::init();
    initCommonElements();
}

inline void releaseKinds()
{
    QCommands::release();
    QAnimations::release();
    releaseCommonElements();
    QMugenSyntaxHierarchy::release();
    QElementTextEditor::release();
}

// Deletes line `line` (counted from 0) with its line break.
inline void removeLine(QSyntaxTextEditor& doc, int line)
{
    const QTextBlock b = doc.document()->findBlockByNumber(line);
    QTextCursor c(doc.document());
    if (b.next().isValid()) {
        c.setPosition(b.position());
        c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
    } else {
        c.setPosition(qMax(0, b.position() - 1));
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
}

// Replaces the text of line `line`.
inline void replaceLine(QSyntaxTextEditor& doc, int line, const QString& text)
{
    QTextCursor c(doc.document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(text);
}

// Puts `text` as a new line before line `line`.
inline void insertLine(QSyntaxTextEditor& doc, int line, const QString& text)
{
    QTextCursor c(doc.document()->findBlockByNumber(line));
    c.insertText(text + QLatin1Char('\n'));
}

} // namespace deffixture
