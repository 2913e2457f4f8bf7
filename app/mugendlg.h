#pragma once

#include "foundation/configman.h"

#include <QDialog>

class Ui_MugenDlg;

// Edits one engine entry: its name, executable and parameter line. The
// combo box offers ready parameter lines; picking one replaces the line,
// which stays freely editable afterwards.
class MugenDlg : public QDialog
{
    Q_OBJECT

public:
    // `info` is the entry to edit, or null for a new one.
    MugenDlg(QWidget* parent, QMugenInfo* info);
    ~MugenDlg() override;

    // The texts as typed. The icon row is offered but not carried: the
    // entry keeps the default engine icon.
    QMugenInfo getInfo() const;

    // The ready parameter lines, in combo order.
    static QStringList presetParams();

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_comboBox_currentIndexChanged(int index);

private:
    Ui_MugenDlg* ui;
};
