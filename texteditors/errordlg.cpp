/*
 * Lists messages in a view and turns a double click on a row into a navigateTo signal with the
 * place of that message.
 */
#include "errordlg.h"

#include "ui_errordlg.h"

#include "foundation/msgs.h"


ErrorDlg::ErrorDlg(QWidget* parent) : QDialog(parent), form(new Ui::ErrorDlg)
{
    form->setupUi(this);
    connect(form->listView, &QAbstractItemView::doubleClicked, this, &ErrorDlg::dblClick);
}

ErrorDlg::~ErrorDlg()
{
    delete form;
}

void ErrorDlg::setMessages(QMessageList* list)
{
    m_list = list;
    form->listView->setModel(list);
}

void ErrorDlg::retranslate()
{
    setWindowTitle(tr("Issues"));
}

void ErrorDlg::dblClick(const QModelIndex& index)
{
    if (!m_list || !index.isValid())
        return;
    // messageAt() fills this in, and navigateTo passes it on as fileIndex.
    int number = 0;
    const QMsg msg = m_list->messageAt(index.row(), number);
    emit navigateTo(msg.file, number, msg.index, msg.line);
}
