#pragma once

#include "texteditors/txteditor.h"
#include "waits.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QSyntaxHighlighter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

// Fills the line records as a syntax processor would, from the text alone:
// the folding level is the indent in pairs of spaces, every bracket is
// recorded, and a word starting with '!' gets an error message over it.
class FixtureHighlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override
    {
        // Reuse the record: it carries the folded mark of the line.
        auto* d = static_cast<QTextEditorBlockData*>(currentBlockUserData());
        if (!d) {
            d = new QTextEditorBlockData;
            setCurrentBlockUserData(d);
        }
        int spaces = 0;
        while (spaces < text.size() && text.at(spaces) == QLatin1Char(' '))
            ++spaces;
        d->foldingIndent = spaces / 2;
        d->parentheses.clear();
        d->messages.clear();
        for (int i = 0; i < text.size(); ++i) {
            const int open = QStringLiteral("([{").indexOf(text.at(i));
            const int close = QStringLiteral(")]}").indexOf(text.at(i));
            if (open >= 0 || close >= 0)
                d->parentheses.append(
                    { open >= 0 ? QParenthesis::Open : QParenthesis::Close, text.at(i), i });
            if (text.at(i) == QLatin1Char('!')) {
                int end = i + 1;
                while (end < text.size() && text.at(end).isLetterOrNumber())
                    ++end;
                d->messages.append({ QSynMsgError, i, end, QStringLiteral("unknown word %1")
                                                              .arg(text.mid(i, end - i)) });
            }
        }
    }
};

// A document as the text model makes them: the folding layout first, then
// the highlighter and the text.
struct FixtureDocument {
    explicit FixtureDocument(const QString& text)
    {
        doc.setDocumentLayout(new QTextDocLayout(&doc));
        highlighter = new FixtureHighlighter(&doc);
        doc.setPlainText(text);
    }
    QTextDocument doc;
    FixtureHighlighter* highlighter;
};

// Three levels of nesting: lines 0, 2, 4 open blocks that end on lines
// 9, 7 and 6.
inline QString nestedFixture()
{
    return QStringLiteral("[Statedef 200]\n"          // 0  level 0
                          "  type = S\n"              // 1  1
                          "  [State 200, a]\n"        // 2  1
                          "    type = HitDef\n"       // 3  2
                          "    [Nested]\n"            // 4  2
                          "      value = (1 + 2)\n"   // 5  3
                          "      more = 1\n"          // 6  3
                          "    trigger1 = 1\n"        // 7  2
                          "  [State 200, b]\n"        // 8  1
                          "    type = Null\n"         // 9  2
                          "[Statedef 201]\n"          // 10 0
                          "  type = S\n"              // 11 1
                          "end");                     // 12 0
}

// An editor shown on screen with keyboard focus, at a fixed size and font so
// that pixel positions are stable.
inline void showEditor(QTextEditor& editor, QSize size = QSize(420, 300))
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(12);
    editor.setFont(font);
    editor.resize(size);
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&editor, tq::hangMs));
}

inline void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void hover(QWidget* w, QPoint pos)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

inline void click(QWidget* w, QPoint pos)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// The y of the middle of a line, in viewport (and side-area) coordinates.
inline int lineY(const QTextEditor& editor, int line)
{
    const QTextBlock b = editor.document()->findBlockByNumber(line);
    const QRectF r = editor.cursorRect(QTextCursor(b));
    return int(r.center().y());
}

// Pictures of the states worth looking at, kept next to the test binary.
inline void keepShot(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral("shots"));
    image.save(QStringLiteral("shots/%1.png").arg(name));
}
