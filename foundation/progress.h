#pragma once

#include <QProgressDialog>

// The modal progress window of long operations (opening, saving, converting).
// Operations report through a progress(pos, max, allow) signal connected to
// onProgress: the report with position 0 starts the work and carries the
// total; `allow` comes back false once the user has asked to stop.
//
// The window stays up, application-modal, from its first report until its
// owner destroys it when the job returns: the job is still on the stack and
// each report runs the event loop, so a window gone early (on Escape, Cancel,
// closing or its last step) would let the input queued meanwhile reach the
// rest of the program, which could close what the job works on. Escape, the
// Cancel button and closing only ask the job to stop; a job without Cancel
// cannot be stopped at all.
class QProgress : public QProgressDialog
{
    Q_OBJECT

public:
    QProgress(QWidget* parent, bool cancel, const QString& title);
    ~QProgress() override;

    // Whether a job runs: its window lives from the job's start until the job
    // returns, and the event loop runs inside the job meanwhile. Work that
    // must not reach what a job works on waits until none runs.
    static bool jobRunning();

    void setRange(uint min, uint max);
    // False once the user has asked to stop: the caller stops its work.
    bool setPosition(uint pos);
    // Whether the user has asked the job to stop.
    bool stopRequested() const;

public slots:
    // Runs one pass of the event loop, so the window repaints and a click on
    // Cancel reaches it while the caller's loop keeps the thread busy.
    void onProgress(uint pos, uint max, bool& allow);
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void requestStop();

    bool m_cancellable;
    bool m_stopRequested = false;
    static int s_running;
};
