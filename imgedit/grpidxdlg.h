#pragma once

#include "mugen/remap.h"

#include <QDialog>

class Ui_GrpIdxDlg;

// Asks for a sprite's group and index; whether such a sprite exists is the
// caller's business.
class GrpIdxDlg : public QDialog
{
    Q_OBJECT

public:
    explicit GrpIdxDlg(QWidget* parent);
    ~GrpIdxDlg() override;

    QSubItem subItem() const;

private:
    Ui_GrpIdxDlg* ui;
};
