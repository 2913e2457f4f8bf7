/*
 * Builds two small dialogs in code, one for a number and one for an encoding. They share the same
 * OK and Cancel row, and each keeps the choice in its input widget, where the getter reads it.
 */
#include "texteditors/gotodlg.h"

#include "foundation/txtutils.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <QVBoxLayout>

// The box is a child of the dialog, which deletes it; its two signals end the dialog as accepted
// or rejected.
static QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->setObjectName(QStringLiteral("buttonBox"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

GtoToDlg::GtoToDlg(QWidget* parent, int value)
    : QDialog(parent)
{
    setWindowTitle(tr("Number"));
    resize(172, 82);
    setMinimumSize(172, 82);
    spinBox = new QSpinBox(this);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    spinBox->setRange(1, 99999999);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(spinBox);
    layout->addWidget(okCancel(this));
    // Set after the range, so an out-of-range value shows clamped.
    spinBox->setValue(value);
}

int GtoToDlg::getValue() const
{
    return spinBox->value();
}

EncDlg::EncDlg(QWidget* parent, int index)
    : QDialog(parent)
{
    setWindowTitle(tr("Encoding"));
    resize(174, 67);
    codePage = new QComboBox(this);
    codePage->setObjectName(QStringLiteral("codePage"));
    // Added in codec order, so a row is the codec's index; sorting the box would break index().
    for (int i = 0; i < codecCount(); ++i)
        codePage->addItem(codecName(i));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(codePage);
    layout->addWidget(okCancel(this));
    // -1 has to be set explicitly, as a combo box selects its first row when it is filled.
    codePage->setCurrentIndex(index >= 0 && index < codePage->count() ? index : -1);
}

int EncDlg::index() const
{
    return codePage->currentIndex();
}
