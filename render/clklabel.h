#pragma once

#include <QLabel>

// A label that reports left clicks (status-bar fields that open a window).
class QClickableLabel : public QLabel
{
    Q_OBJECT

public:
    QClickableLabel();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
