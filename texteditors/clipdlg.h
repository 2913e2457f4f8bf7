#pragma once

#include "app/intf_class.h"

#include <QDialog>

namespace Ui {
class ClipDlg;
}
class QClipboardManager;

// The window "Clipboard": named entries cut or copied from the current
// editor, pasted back any number of times. The entries live as long as the
// window; the window asks the controller to cut, copy or paste and touches no
// document itself.
class ClipDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ClipDlg(QWidget* parent = nullptr);
    ~ClipDlg() override;

    QClipboardManager* entries() const { return m_entries; }

public slots:
    void retranslate();

signals:
    void execAction(QClipboardAction action);

private slots:
    void on_bCut_clicked();
    void on_bCopy_clicked();
    void on_bPaste_clicked();
    void on_bRemove_clicked();

private:
    void take(QClipboardAction action);
    int firstSelectedRow() const;

    Ui::ClipDlg* form;
    QClipboardManager* m_entries;
};
