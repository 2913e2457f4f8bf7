/*
 * Turns small forms into plain records. Each constructor calls setUp first, because that creates
 * the widgets the next lines prefill, and getInfo later reads them back, also after the dialog has
 * closed, since closing only hides it. The widgets are children of the dialog, while the Ui object
 * that points to them is freed by the destructor.
 */
#include "itemdlgs.h"

#include "ui_addanim.h"
#include "ui_addsom.h"
#include "ui_delgrp.h"
#include "ui_expdlg.h"
#include "ui_rengrp.h"
#include "ui_saveitem.h"

namespace {
// Builds a form, fits the dialog to it and lets OK accept and Cancel or
// Escape reject.
template<class Ui> void setUp(Ui* ui, QDialog* dlg)
{
    // Must come first: the button box and the other widgets do not exist before it.
    ui->setupUi(dlg);
    dlg->adjustSize();
    QObject::connect(ui->buttonBox, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(ui->buttonBox, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
}
} // namespace

SaveItem::SaveItem(QWidget* parent, int group)
    : QDialog(parent)
    , ui(new Ui_SaveItem)
{
    setUp(ui, this);
    ui->grpNum->setValue(group);
}

SaveItem::~SaveItem()
{
    // The header only declares the form class, so the delete must stand here, where its full
    // definition is included.
    delete ui;
}

SaveItemInfo SaveItem::getInfo() const
{
    SaveItemInfo info;
    info.mode = ui->cur->isChecked() ? 0 : (ui->all->isChecked() ? 1 : 2);
    // The interval fields are filled in whatever the mode, so the caller must look at mode before
    // using them.
    info.interval = ui->interval->isChecked();
    info.group = ui->grpNum->value();
    info.start = ui->start->value();
    info.end = ui->end->value();
    return info;
}

RenGrp::RenGrp(QWidget* parent, int group)
    : QDialog(parent)
    , ui(new Ui_RenGrp)
{
    setUp(ui, this);
    ui->Grp->setValue(group);
}

RenGrp::~RenGrp()
{
    delete ui;
}

RenGrpInfo RenGrp::getInfo() const
{
    // The values fill RenGrpInfo by position. Swapping two of the ints would still compile, so
    // keep this order in step with the struct.
    return { ui->Grp->value(), ui->Grp_2->value(), ui->Start->value(), ui->End->value(),
        ui->AllGroup->isChecked() };
}

DelGrp::DelGrp(QWidget* parent, int group)
    : QDialog(parent)
    , ui(new Ui_DelGrp)
{
    setUp(ui, this);
    ui->Grp->setValue(group);
}

DelGrp::~DelGrp()
{
    delete ui;
}

DelGrpInfo DelGrp::getInfo() const
{
    return { ui->Grp->value(), ui->Start->value(), ui->End->value(), ui->AllGroup->isChecked() };
}

ExpDlg::ExpDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_ExpDlg)
{
    setUp(ui, this);
}

ExpDlg::~ExpDlg()
{
    delete ui;
}

ExpDlgInfo ExpDlg::getInfo() const
{
    // The group is read even when all groups are chosen, and means nothing then.
    return { ui->all->isChecked(), ui->grp->value() };
}

AddSom::AddSom(QWidget* parent, bool increment)
    : QDialog(parent)
    , ui(new Ui_AddSom)
{
    setUp(ui, this);
    // Disabling greys the choices out but keeps their checked state, so getInfo still reports one
    // of the two steps.
    ui->OneInc->setEnabled(increment);
    ui->TenInc->setEnabled(increment);
}

AddSom::~AddSom()
{
    delete ui;
}

AddSomInfo AddSom::getInfo() const
{
    return { ui->Grp->value(), ui->Num->value(), ui->OneInc->isChecked() };
}

AddAnim::AddAnim(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_AddAnim)
{
    setUp(ui, this);
}

AddAnim::~AddAnim()
{
    delete ui;
}

AddAnimInfo AddAnim::getInfo() const
{
    return { ui->name->text(), ui->number->value(), ui->time->value() };
}
