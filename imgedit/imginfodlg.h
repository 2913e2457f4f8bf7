#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>

class Ui_ImgInfoDlg;

struct ImgInfo {
    QImage::Format format; // Indexed8 or ARGB32
    int width;
    int height;
};

// Asks for a canvas format (0 indexed, 1 RGBA) and size (1 to 65535 a side).
class ImgInfoDlg : public QDialog
{
    Q_OBJECT

public:
    ImgInfoDlg(QWidget* parent, int format, QSize size);
    ~ImgInfoDlg() override;

    ImgInfo info() const;

private:
    Ui_ImgInfoDlg* ui;
};
