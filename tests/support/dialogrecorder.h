#pragma once

#include "foundation/stddialogs.h"

#include <QList>
#include <QQueue>

// Answers the program's file, folder, colour and text dialogs in a test: records
// every request and returns the scripted answers in order; without one the
// dialog counts as cancelled. Installed for its lifetime.
class DialogRecorder : public QStdDialogs
{
public:
    DialogRecorder();
    ~DialogRecorder() override;
    Q_DISABLE_COPY(DialogRecorder)

    void answerFile(const QString& name, const QString& selectedFilter = {});
    void answerFiles(const QStringList& names, const QString& selectedFilter = {});
    void answerColor(const QColor& color);
    void answerText(const QString& text);
    void answerCancel() { m_answers.enqueue(Answer()); }

    const QList<Request>& requests() const { return m_requests; }
    int count() const { return int(m_requests.size()); }
    const Request& last() const { return m_requests.last(); }
    void clear() { m_requests.clear(); m_answers.clear(); }

    Answer ask(const Request& request) override;

private:
    QStdDialogs* m_previous;
    QList<Request> m_requests;
    QQueue<Answer> m_answers;
};
