/*
 * Turns the five buttons of the window into find and replace signals. Each button slot reads the
 * texts and options afresh, emits, and then calls refocus(), so the window comes to the front
 * after a directly connected receiver has run. setupUi() ties the slots to their buttons by name,
 * so renaming either one loses the connection without a compile error.
 */
#include "texteditors/findmlt.h"

#include "ui_findmlt.h"

#include <QCloseEvent>

FindDlgMlt::FindDlgMlt(QWidget* parent)
    : QDialog(parent)
    , form(new Ui::FindDlgMlt)
{
    form->setupUi(this);
}

FindDlgMlt::~FindDlgMlt()
{
    delete form;
}

void FindDlgMlt::retranslate()
{
    form->retranslateUi(this);
}

void FindDlgMlt::closeEvent(QCloseEvent* event)
{
    // Read before the base class hides the window.
    lastX = x();
    lastY = y();
    QDialog::closeEvent(event);
}

QMap<QQuickFindOption, bool> FindDlgMlt::options(bool backward) const
{
    QMap<QQuickFindOption, bool> map;
    map[QFindCaseSensitive] = form->checkBox_2->isChecked();
    if (backward)
        map[QFindBackward] = true;
    return map;
}

void FindDlgMlt::refocus()
{
    raise();
    activateWindow();
    form->findTxt->selectAll();
    form->findTxt->setFocus();
}

void FindDlgMlt::on_pushButton_4_clicked()
{
    emit find(form->findTxt->toPlainText(), options(false));
    refocus();
}

void FindDlgMlt::on_pushButton_3_clicked()
{
    emit find(form->findTxt->toPlainText(), options(true));
    refocus();
}

void FindDlgMlt::on_pushButton_5_clicked()
{
    emit replace(
        form->findTxt->toPlainText(), form->replaceTxt->toPlainText(), options(false), false);
    refocus();
}

void FindDlgMlt::on_pushButton_6_clicked()
{
    emit replace(
        form->findTxt->toPlainText(), form->replaceTxt->toPlainText(), options(true), false);
    refocus();
}

// The last argument asks for all matches at once.
void FindDlgMlt::on_pushButton_clicked()
{
    emit replace(
        form->findTxt->toPlainText(), form->replaceTxt->toPlainText(), options(false), true);
    refocus();
}
