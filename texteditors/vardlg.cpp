#include "texteditors/vardlg.h"

#include "ui_vardlg.h"

VarDlg::VarDlg(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::VarDlg>())
{
    ui->setupUi(this);
    adjustSize();
}

VarDlg::~VarDlg() = default;

VarDlgInfo VarDlg::getInfo() const
{
    VarDlgInfo info;
    info.stateDefFormat = ui->radioButton->isChecked() ? 0 : ui->radioButton_2->isChecked() ? 1 : 2;
    info.onlyUsed = ui->checkBox_3->isChecked();
    // The box asks for one name per line; a single line is its opposite.
    info.singleLine = !ui->checkBox_4->isChecked();
    info.integerList = ui->checkBox->isChecked();
    info.floatList = ui->checkBox_2->isChecked();
    return info;
}
