#pragma once

#include <QDialog>
#include <QPoint>

class QSpinBox;

// The "Extra cross" window: the offset of the view's second, free cross in
// two spin boxes. Only the user's changes are reported; the callers' own
// writes (changeAxis, display) stay silent, so a value fed in is never sent
// back as an edit.
class ExAxisDlg : public QDialog
{
    Q_OBJECT
public:
    // Built hidden.
    explicit ExAxisDlg(QWidget* parent = nullptr);

    // Shows the offset without reporting it; values beyond the boxes'
    // range are clamped.
    void changeAxis(QPoint axis);
    // changeAxis, then shows the window.
    void display(QPoint axis);
    void retranslate();

    QSpinBox* xBox() const { return xVal; }
    QSpinBox* yBox() const { return yVal; }

signals:
    void axisChanged(QPoint axis);
    void axisClose();

public slots:
    void reject() override;

private slots:
    void valueChanged(int value);

private:
    QSpinBox* xVal;
    QSpinBox* yVal;
    bool reportChanges = true;
};
