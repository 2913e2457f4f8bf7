/*
 * Fills the form with the given format and size and reads the choice back, index 0 meaning
 * Indexed8 and any other index ARGB32.
 */
#include "imginfodlg.h"

#include "imgdlgform.h"
#include "ui_imginfodlg.h"

ImgInfoDlg::ImgInfoDlg(QWidget* parent, int format, QSize size)
    : QDialog(parent)
    , ui(new Ui_ImgInfoDlg)
{
    setUpImgDialog(ui, this);
    ui->fmt->setCurrentIndex(format);
    ui->wid->setValue(size.width());
    ui->hei->setValue(size.height());
}

ImgInfoDlg::~ImgInfoDlg()
{
    delete ui;
}

ImgInfo ImgInfoDlg::info() const
{
    return { ui->fmt->currentIndex() == 0 ? QImage::Format_Indexed8 : QImage::Format_ARGB32,
        ui->wid->value(), ui->hei->value() };
}
