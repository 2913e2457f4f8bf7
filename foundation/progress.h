#pragma once

#include <QProgressDialog>

// The modal progress window of long operations (opening, saving, converting).
// Operations report through a progress(pos, max, allow) signal connected to
// onProgress: the report with position 0 starts the work and carries the
// total; `allow` comes back false once the user has pressed Cancel.
class QProgress : public QProgressDialog
{
    Q_OBJECT

public:
    // Without `cancel` the window has no Cancel button and never stops a job:
    // it stays up and keeps the rest of the program out of reach until its
    // owner destroys it when the job returns (no Escape, no closing, no
    // hiding at the last step).
    QProgress(QWidget* parent, bool cancel, const QString& title);

    void setRange(uint min, uint max);
    // False once the user has cancelled: the caller stops its work.
    bool setPosition(uint pos);

public slots:
    // Runs one pass of the event loop, so the window repaints and a click on
    // Cancel reaches it while the caller's loop keeps the thread busy.
    void onProgress(uint pos, uint max, bool& allow);
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_cancellable;
};
