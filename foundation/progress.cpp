#include "progress.h"

#include <QCloseEvent>
#include <QCoreApplication>

QProgress::QProgress(QWidget* parent, bool cancel, const QString& title)
    : QProgressDialog(parent, Qt::WindowFlags())
    , m_cancellable(cancel)
{
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    if (!cancel) {
        setCancelButton(nullptr);
        // Hidden at its last step, the window would let the input queued
        // meanwhile reach the program while the job is still on the stack.
        setAutoReset(false);
        setAutoClose(false);
    }
}

void QProgress::setRange(uint min, uint max)
{
    setMinimum(int(min));
    setMaximum(int(max));
}

bool QProgress::setPosition(uint pos)
{
    setValue(int(pos));
    return !wasCanceled();
}

void QProgress::onProgress(uint pos, uint max, bool& allow)
{
    if (pos == 0) {
        setRange(0, max);
        show();
    }
    allow = setPosition(pos);
    QCoreApplication::processEvents();
}

// Escape ends up here: a job that cannot be stopped keeps its window.
void QProgress::reject()
{
    if (m_cancellable)
        QProgressDialog::reject();
}

void QProgress::closeEvent(QCloseEvent* event)
{
    if (m_cancellable)
        QProgressDialog::closeEvent(event);
    else
        event->ignore();
}
