/*
 * Logs each dialog request and takes its reply from the front of a queue, so a test must script
 * its answers before it runs the code that asks.
 */
#include "dialogrecorder.h"

DialogRecorder::DialogRecorder() : m_previous(QStdDialogs::install(this)) {}

DialogRecorder::~DialogRecorder()
{
    // Recorders whose lifetimes overlap must end in reverse order, or a stale handler is put back.
    QStdDialogs::install(m_previous);
}

void DialogRecorder::answerFile(const QString& name, const QString& selectedFilter)
{
    answerFiles(name.isEmpty() ? QStringList() : QStringList(name), selectedFilter);
}

void DialogRecorder::answerFiles(const QStringList& names, const QString& selectedFilter)
{
    Answer a;
    a.files = names;
    a.selectedFilter = selectedFilter;
    // An empty list queues a cancel, which still uses up one turn.
    a.accepted = !names.isEmpty();
    m_answers.enqueue(a);
}

void DialogRecorder::answerColor(const QColor& color)
{
    Answer a;
    a.color = color;
    a.accepted = color.isValid();
    m_answers.enqueue(a);
}

void DialogRecorder::answerText(const QString& text)
{
    Answer a;
    a.text = text;
    a.accepted = true;
    m_answers.enqueue(a);
}

QStdDialogs::Answer DialogRecorder::ask(const Request& request)
{
    m_requests.append(request);
    return m_answers.isEmpty() ? Answer() : m_answers.dequeue();
}
