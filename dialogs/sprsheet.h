#pragma once

#include "render/sheet_render.h"

#include <QDialog>

class Ui_SprSheetDlg;

// Shows a sprite sheet and outlines the separate sprites on it. Adds nothing
// to any archive and hands nothing back; closing ends it.
class SprSheetDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SprSheetDlg(QWidget* parent);
    ~SprSheetDlg() override;

    QSprSheetRender& renderer() { return render; }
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
};
