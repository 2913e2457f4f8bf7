#include "rotimgdlg.h"

#include "imgdlgform.h"
#include "ui_rotimgdlg.h"

RotImgDlg::RotImgDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_RotImgDlg)
{
    setUpImgDialog(ui, this);
}

RotImgDlg::~RotImgDlg()
{
    delete ui;
}

RotImgInfo RotImgDlg::getInfo() const
{
    // The items skip the bilinear variants of EPX and hqx: 0, 1, 2, 3 give
    // nearest, bilinear, EPX and hqx, each with nearest neighbour after it.
    const int item = qBound(0, ui->filter->currentIndex(), 3);
    return { float(ui->angle->value()), QImageResizeFilter((1 << item) >> 1) };
}
