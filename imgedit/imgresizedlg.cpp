/*
 * Shows a form for size and filter, seeded with the given size, and reads the choice back on
 * request.
 */
#include "imgresizedlg.h"

#include "imgdlgform.h"
#include "ui_imgresizedlg.h"

ImgResizeDlg::ImgResizeDlg(QWidget* parent, QSize size)
    : QDialog(parent)
    , ui(new Ui_ImgResizeDlg)
{
    setUpImgDialog(ui, this);
    ui->iW->setValue(size.width());
    ui->iH->setValue(size.height());
}

ImgResizeDlg::~ImgResizeDlg()
{
    delete ui;
}

// With no filter selected the index is -1, which qBound raises to 0.
ImgResizeInfo ImgResizeDlg::getInfo() const
{
    // The items are the filters in their own order.
    return { ui->iW->value(), ui->iH->value(),
        QImageResizeFilter(qBound(0, ui->filter->currentIndex(), 5)) };
}
