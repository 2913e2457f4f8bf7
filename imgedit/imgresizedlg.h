#pragma once

#include "mugen/image_ops.h"

#include <QDialog>
#include <QSize>

class Ui_ImgResizeDlg;

struct ImgResizeInfo {
    int width;
    int height;
    QImageResizeFilter filter;
};

// Asks for a new canvas size (1 to 65535 a side) and a scaling filter.
class ImgResizeDlg : public QDialog
{
    Q_OBJECT

public:
    ImgResizeDlg(QWidget* parent, QSize size);
    ~ImgResizeDlg() override;

    ImgResizeInfo getInfo() const;

private:
    Ui_ImgResizeDlg* ui;
};
