/*
 * Shows a generated form and returns its two number fields, read afresh on each call.
 */
#include "grpidxdlg.h"

#include "imgdlgform.h"
#include "ui_grpidxdlg.h"

GrpIdxDlg::GrpIdxDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_GrpIdxDlg)
{
    setUpImgDialog(ui, this);
}

GrpIdxDlg::~GrpIdxDlg()
{
    delete ui;
}

QSubItem GrpIdxDlg::subItem() const
{
    return QSubItem(ui->wid->value(), ui->hei->value());
}
