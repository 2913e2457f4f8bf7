#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;

// "Number": asks for one whole number (a line to go to, the number of a new
// animation). Read getValue() only after the dialog was accepted.
class GtoToDlg : public QDialog
{
    Q_OBJECT
public:
    GtoToDlg(QWidget* parent, int value);
    int getValue() const;

private:
    QSpinBox* spinBox;
};

// "Encoding": chooses a codec of the codec list for the current document.
class EncDlg : public QDialog
{
    Q_OBJECT
public:
    EncDlg(QWidget* parent, int index);
    // The chosen entry, -1 when none is (an index outside the list).
    int index() const;

private:
    QComboBox* codePage;
};
