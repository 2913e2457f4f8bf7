/*
 * Keeps named clipboard entries and puts them back on request. Cut and copy go through take(),
 * which sends the request out and then looks at the system clipboard to see whether anything came;
 * paste and remove work on the selected row. The signal carries no content, so execAction has to
 * be handled before emit returns.
 */
#include "clipdlg.h"

#include "ui_clipdlg.h"

#include "foundation/stddialogs.h"
#include "managers/clipman.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

ClipDlg::ClipDlg(QWidget* parent)
    : QDialog(parent), form(new Ui::ClipDlg), m_entries(new QClipboardManager)
{
    form->setupUi(this);
    form->list->setModel(m_entries);
}

ClipDlg::~ClipDlg()
{
    delete form;
    // Created without a parent, so nothing else in the dialog frees it.
    delete m_entries;
}

void ClipDlg::retranslate()
{
    setWindowTitle(tr("Clipboard"));
    form->bCut->setText(tr("Cut"));
    form->bCopy->setText(tr("Copy"));
    form->bPaste->setText(tr("Paste"));
    form->bRemove->setText(tr("Remove"));
}

void ClipDlg::take(QClipboardAction action)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Emptied first, so that what is found after the request does not come from an earlier copy.
    clipboard->clear();
    emit execAction(action);
    // Whether the editor put something there. Ownership of the clipboard
    // cannot tell: platforms without it (offscreen among them) never own it.
    const QMimeData* data = clipboard->mimeData();
    if (!data || !(data->hasText() || data->hasImage()))
        return;
    bool ok = false;
    // Both ask under the title "Cut".
    const QString name = QStdDialogs::getText(this, tr("Cut"), tr("Item name:"), QString(), &ok);
    if (ok && !name.isEmpty())
        m_entries->append(name);
}

int ClipDlg::firstSelectedRow() const
{
    const QModelIndexList selected = form->list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ClipDlg::on_bCut_clicked()
{
    take(QClipboardCut);
}

void ClipDlg::on_bCopy_clicked()
{
    take(QClipboardCopy);
}

void ClipDlg::on_bPaste_clicked()
{
    const int row = firstSelectedRow();
    if (row < 0)
        return;
    // The entry goes first, then the request: execAction carries the action but no row.
    m_entries->copy(unsigned(row));
    emit execAction(QClipboardPaste);
}

void ClipDlg::on_bRemove_clicked()
{
    const int row = firstSelectedRow();
    if (row >= 0)
        m_entries->remove(unsigned(row));
}
