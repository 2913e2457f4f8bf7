/*
 * Lets the user pick a row of an engine list and hands back that row's executable and parameter
 * line. The constructor restores the remembered row through selectRow(); getExe() and getParams()
 * both find their entry through selectedRow(), and getExe() alone writes the row back to the
 * settings. The model is borrowed: the destructor deletes only the form.
 */
#include "app/mugrundlg.h"

#include "foundation/configman.h"
#include "ui_mugrundlg.h"

#include <QItemSelectionModel>

MugRunDlg::MugRunDlg(QWidget* parent, QMugenModel* model)
    : QDialog(parent)
    , ui(new Ui_MugRunDlg)
    , model(model)
{
    ui->setupUi(this);
    ui->list->setModel(model);
    const int last
        = configMan ? configMan->settings.value(QStringLiteral("last_mugen")).toInt() : 0;
    selectRow(last);
}

MugRunDlg::~MugRunDlg()
{
    delete ui;
}

void MugRunDlg::selectRow(int row)
{
    const QModelIndex index = model->index(row, 0);
    ui->list->selectionModel()->clearSelection();
    // A remembered row the model no longer has gives an invalid index, so the dialog then opens
    // with nothing selected.
    if (index.isValid())
        ui->list->selectionModel()->select(
            index, QItemSelectionModel::Select | QItemSelectionModel::Current);
    ui->list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

int MugRunDlg::selectedRow() const
{
    const QModelIndexList selected = ui->list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QString MugRunDlg::getExe()
{
    const int row = selectedRow();
    if (row < 0 || row >= model->mugens.size())
        return QString();
    if (configMan)
        configMan->settings[QStringLiteral("last_mugen")] = row;
    return model->mugens.at(row).exe;
}

QString MugRunDlg::getParams() const
{
    const int row = selectedRow();
    if (row < 0 || row >= model->mugens.size())
        return QString();
    return model->mugens.at(row).params;
}

void MugRunDlg::on_list_doubleClicked(const QModelIndex& index)
{
    if (index.isValid())
        accept();
}
