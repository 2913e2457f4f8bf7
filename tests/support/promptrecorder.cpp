/*
 * Logs each message box and replies from a queue filled beforehand, falling back on a fixed choice
 * once the queue is empty.
 */
#include "promptrecorder.h"

PromptRecorder::PromptRecorder() : m_previous(QPrompt::install(this)) {}

PromptRecorder::~PromptRecorder()
{
    QPrompt::install(m_previous);
}

QPrompt::Button PromptRecorder::ask(Kind kind, QWidget*, const QString& title, const QString& text,
                                    Buttons buttons, Button defaultButton)
{
    m_boxes.append({kind, title, text, buttons, defaultButton});
    // A scripted answer wins even when the box does not offer that button.
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    if (defaultButton != NoButton)
        return defaultButton;
    return kind == Question ? No : Ok;
}
