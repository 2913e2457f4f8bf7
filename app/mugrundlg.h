#pragma once

#include <QDialog>
#include <QModelIndex>

class QMugenModel;
class Ui_MugRunDlg;

// The chooser of the engine a test run starts, over the engine list of the
// settings. It opens on the entry chosen last ("last_mugen").
class MugRunDlg : public QDialog
{
    Q_OBJECT

public:
    MugRunDlg(QWidget* parent, QMugenModel* model);
    ~MugRunDlg() override;

    // The chosen entry's executable, remembering its row in "last_mugen";
    // empty (and nothing remembered) without a selection.
    QString getExe();
    // The chosen entry's parameter line; empty without a selection.
    QString getParams() const;

    // The row selected, or -1.
    int selectedRow() const;
    void selectRow(int row);

private slots:
    void on_list_doubleClicked(const QModelIndex& index);

private:
    Ui_MugRunDlg* ui;
    QMugenModel* model;
};
