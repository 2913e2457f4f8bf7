#pragma once

#include "mugen/image_ops.h"

#include <QDialog>

class Ui_RotImgDlg;

struct RotImgInfo {
    float angle; // degrees
    QImageResizeFilter filter;
};

// Asks for a rotation angle and a filter.
class RotImgDlg : public QDialog
{
    Q_OBJECT

public:
    explicit RotImgDlg(QWidget* parent);
    ~RotImgDlg() override;

    RotImgInfo getInfo() const;

private:
    Ui_RotImgDlg* ui;
};
