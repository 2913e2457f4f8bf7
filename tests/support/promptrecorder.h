#pragma once

#include "foundation/prompt.h"

#include <QList>
#include <QQueue>

// Answers the program's message boxes in a test: records every box and
// returns the scripted answers in order; without one it returns the box's
// default button (Ok for a box that names none, No for a question).
// Installed for its lifetime.
class PromptRecorder : public QPrompt
{
public:
    struct Box {
        Kind kind;
        QString title;
        QString text;
        Buttons buttons;
        Button defaultButton;
    };

    PromptRecorder();
    ~PromptRecorder() override;
    Q_DISABLE_COPY(PromptRecorder)

    void answer(Button b) { m_answers.enqueue(b); }
    const QList<Box>& boxes() const { return m_boxes; }
    int count() const { return int(m_boxes.size()); }
    const Box& last() const { return m_boxes.last(); }
    void clear() { m_boxes.clear(); m_answers.clear(); }

    Button ask(Kind kind, QWidget* parent, const QString& title, const QString& text,
               Buttons buttons, Button defaultButton) override;

private:
    QPrompt* m_previous;
    QList<Box> m_boxes;
    QQueue<Button> m_answers;
};
