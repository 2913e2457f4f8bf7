#include "progress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>

int QProgress::s_running = 0;

QProgress::QProgress(QWidget* parent, bool cancel, const QString& title)
    : QProgressDialog(parent, Qt::WindowFlags())
    , m_cancellable(cancel)
{
    ++s_running;
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    // The toolkit's dialog hides itself at its maximum and on a cancel (its
    // own cancel() slot, reached from the button, Escape and closing): the
    // window goes with its owner instead, and a cancel only records the
    // request.
    setAutoReset(false);
    setAutoClose(false);
    disconnect(this, &QProgressDialog::canceled, nullptr, nullptr);
    if (cancel)
        connect(this, &QProgressDialog::canceled, this, &QProgress::requestStop);
    else
        setCancelButton(nullptr);
}

QProgress::~QProgress()
{
    --s_running;
}

bool QProgress::jobRunning()
{
    return s_running > 0;
}

void QProgress::setRange(uint min, uint max)
{
    setMinimum(int(min));
    setMaximum(int(max));
}

bool QProgress::setPosition(uint pos)
{
    setValue(int(pos));
    return !m_stopRequested;
}

bool QProgress::stopRequested() const
{
    return m_stopRequested;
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

void QProgress::requestStop()
{
    if (!m_cancellable || m_stopRequested)
        return;
    m_stopRequested = true;
    // The request is taken; the window waits for the job to wind down.
    if (auto* button = findChild<QPushButton*>())
        button->setEnabled(false);
}

// Escape without a Cancel button ends up here.
void QProgress::reject()
{
    requestStop();
}

void QProgress::closeEvent(QCloseEvent* event)
{
    event->ignore();
    requestStop();
}
