#include "progress.h"

#include <QCoreApplication>

QProgress::QProgress(QWidget* parent, bool cancel, const QString& title)
    : QProgressDialog(parent, Qt::WindowFlags())
{
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    if (!cancel)
        setCancelButton(nullptr);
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
