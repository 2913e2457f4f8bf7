#pragma once

#include <QImage>
#include <QMainWindow>

// The pixel editor window as the sprites editor sees it: a hidden main
// window that hands an edited image back through setSprite and reports its
// closing. Until the layered editor joins it edits nothing.
class ImgEdit : public QMainWindow
{
    Q_OBJECT
public:
    explicit ImgEdit(QWidget* parent = nullptr)
        : QMainWindow(parent)
    {
        hide();
    }

    void iconsChanged() { }
    void retranslate() { }

signals:
    void setSprite(QImage& image);
    void closed();
};
