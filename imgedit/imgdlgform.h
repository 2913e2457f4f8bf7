#pragma once

#include <QDialog>
#include <QDialogButtonBox>

// Builds a value picker's form, fits the dialog to its layout and lets OK
// accept and Cancel or Escape reject.
template<class Ui> void setUpImgDialog(Ui* ui, QDialog* dialog)
{
    ui->setupUi(dialog);
    QObject::connect(ui->buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(ui->buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    dialog->adjustSize();
}
