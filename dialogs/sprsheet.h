#pragma once

#include "render/sheet_render.h"

#include <QDialog>

class Ui_SprSheetDlg;

// Shows a sprite sheet and outlines the separate sprites on it; closing ends
// it. The caller takes the sprites found from `sprites()`.
class SprSheetDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SprSheetDlg(QWidget* parent);
    ~SprSheetDlg() override;

    QSprSheetRender& renderer() { return render; }
    // The sprites found on the sheet shown, each cut out of it, in the
    // order they were found.
    QList<QImage> sprites() const;
    QWidget* view() const { return host; }

private slots:
    void on_open_clicked();
    void on_autoDet_clicked();
    void on_selTool_toggled(bool checked);
    void on_zplus_clicked();
    void on_zminus_clicked();

private:
    QSprSheetRender render;
    Ui_SprSheetDlg* ui;
    QWidget* host = nullptr;
    // The sheet the rectangles were found on: a sheet opened since keeps
    // showing them, but they are not its sprites.
    qint64 detectedOn = 0;
};
