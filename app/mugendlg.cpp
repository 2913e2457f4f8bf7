/*
 * Edits one engine entry: its name, executable and parameter line. The constructor copies a given
 * entry into the form, the slots fill fields from file dialogs or a preset, and getInfo() builds a
 * new entry from the form, leaving the one passed in unchanged.
 */
#include "app/mugendlg.h"

#include "foundation/stddialogs.h"
#include "ui_mugendlg.h"

MugenDlg::MugenDlg(QWidget* parent, QMugenInfo* info)
    : QDialog(parent)
    , ui(new Ui_MugenDlg)
{
    // Creates the fields used below and connects the on_... slots by object name, so renaming a
    // slot or its widget breaks the link silently.
    ui->setupUi(this);
    adjustSize();
    if (info) {
        ui->mugenExe->setText(info->exe);
        ui->mugenName->setText(info->name);
        ui->mugenParams->setText(info->params);
    }
}

MugenDlg::~MugenDlg()
{
    delete ui;
}

QMugenInfo MugenDlg::getInfo() const
{
    return QMugenInfo(
        ui->mugenName->text(), ui->mugenExe->text(), ui->mugenParams->text(), QString());
}

QStringList MugenDlg::presetParams()
{
    // The combo box picks by position, so order matters. Each preset holds %0, the current
    // project: "%0 kfm" becomes "tq3_0 kfm" for a character.
    return { QStringLiteral("%0 %0"), QStringLiteral("%0 %0 -p2.ai 1"), QStringLiteral("%0 kfm"),
        QStringLiteral("%0 kfm -p2.ai 1"), QStringLiteral("kfm kfm -s %0"), QStringLiteral("-r %0"),
        QStringLiteral("kfm kfm -r %0") };
}

void MugenDlg::on_pushButton_clicked()
{
    const QString path = QStdDialogs::getOpenFileName(this, tr("M.U.G.E.N. executable"), QString(),
        QStringLiteral("M.U.G.E.N. executable (*.exe)"));
    if (!path.isEmpty())
        ui->mugenExe->setText(path);
}

void MugenDlg::on_pushButton_2_clicked()
{
    const QString path = QStdDialogs::getOpenFileName(
        this, tr("M.U.G.E.N. icon"), QString(), QStringLiteral("Portable Network Graphic (*.png)"));
    if (!path.isEmpty())
        ui->mugenIcon->setText(path);
}

void MugenDlg::on_comboBox_currentIndexChanged(int index)
{
    const QStringList presets = presetParams();
    if (index >= 0 && index < presets.size())
        ui->mugenParams->setText(presets.at(index));
}
