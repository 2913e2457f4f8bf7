#pragma once

#include "foundation/configman.h"

#include <QDialog>
#include <QModelIndex>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class Ui_Options;

// The options dialog: the user's settings of configMan on five pages, the
// preset, icon set, style sheet, colour set and language, the syntax colours
// of colorMan, the engine list of configMan and the keyboard shortcuts of the
// controller's action manager.
//
// The settings are pending until "Apply", which writes them all to configMan
// and emits applied(); the engine list, the colours and the shortcuts are
// edited in their models at once and survive "Close".
class Options : public QDialog
{
    Q_OBJECT
public:
    // `appDir` is the folder that holds "presets" and "colorsets".
    explicit Options(const QString& appDir, QWidget* parent = nullptr);
    ~Options() override;

    // Gives the lists their models, loads the widgets and runs the dialog
    // modally. Nothing in the dialog accepts it, so this returns false.
    bool show();

    void loadConfig();
    void saveConfig();

    // The engine entry dialog: shown with the entry to change, or null for a
    // new one; the edited entry, or nothing when cancelled. MugenDlg run
    // modally unless replaced; while it is empty "Add" and "Edit" do nothing.
    using EngineDialog = std::function<std::optional<QMugenInfo>(QWidget*, const QMugenInfo*)>;
    static EngineDialog engineDialog;

signals:
    void applied();

private slots:
    void on_langName_currentIndexChanged(int index);
    void on_colorSave_clicked();
    void on_colorset_currentIndexChanged(int index);
    void on_setColor_clicked();
    void on_italic_toggled(bool checked);
    void on_bold_toggled(bool checked);
    void on_colors_clicked(const QModelIndex& index);
    void on_mugenEdit_clicked();
    void on_pushButton_7_clicked();
    void on_pushButton_9_clicked();
    void on_bkDef1_toggled(bool checked);
    void on_bkDef7_toggled(bool checked);
    void on_bkDef4_toggled(bool checked);
    void on_bkDef2_toggled(bool checked);
    void on_pushButton_8_clicked();
    void on_pushButton_6_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_mugenClear_clicked();
    void on_mugenDel_clicked();
    void on_mugenAdd_clicked();
    void on_preset_currentIndexChanged(int index);
    void on_mugenUp_clicked();
    void on_mugenDown_clicked();

private:
    // The colour-set list shows "Custom" without loading anything.
    void markCustom();
    void loadColorsetForced();
    int selectedEngine() const;
    void browse(const QString& caption, QWidget* lineEdit);
    static void storeChoice(const char* key, const QString& current, const QString& presetChoice);

    Ui_Options* ui;
    QString appDir;
    QString presetIconset;
    QString presetStylesheet;
    QString presetColorset;
    bool listsReady = true;
};
