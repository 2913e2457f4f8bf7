/*
 * Emits clicked() on a left press, then lets QLabel handle every press.
 */
#include "clklabel.h"

#include <QMouseEvent>

QClickableLabel::QClickableLabel()
    : QLabel(nullptr, Qt::WindowFlags())
{
}

void QClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}
