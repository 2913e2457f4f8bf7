#pragma once

#include "mugen/remap.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QList>

class QAbstractButton;
class QRemapModel;
class QSprites;
class Ui_AddPal;
class Ui_AppPalDlg;
class Ui_PalDlg;
class Ui_RemapDlg;

// How a replaced sprite image gets its palette. `mode` is a
// QSpritePaletteMode (1 the image's own, 2 adapt the image, 3 exchange).
struct PalDlgInfo {
    int group;
    int index;
    int mode;
    bool reversed;
};

// Asked when a sprite's new image brings a palette of its own. Ignore
// rejects: the caller then keeps the image's palette, not reversed.
class PalDlg : public QDialog
{
    Q_OBJECT

public:
    PalDlg(QWidget* parent, QSubItem palette);
    ~PalDlg() override;

    // Group and index are reported whatever the mode.
    PalDlgInfo getInfo() const;

private slots:
    void on_pal_currentIndexChanged(int row);
    void clicked(QAbstractButton* button);

private:
    Ui_PalDlg* ui;
};

struct AddPalInfo {
    int group;
    int index;
    // False: the indexes of several palettes go up by 10.
    bool incrementOne;
    bool reversed;
};

// Group and first index of palettes about to be added. Choices that the
// caller disables keep their defaults (step by one, not reversed).
class AddPal : public QDialog
{
    Q_OBJECT

public:
    AddPal(QWidget* parent, bool steps, bool reversed);
    ~AddPal() override;

    AddPalInfo getInfo() const;

private slots:
    void on_buttonBox_clicked(QAbstractButton* button);

private:
    Ui_AddPal* ui;
};

// The distinct group numbers of an archive, in the order of each group's
// first sprite.
class QSprGroupModel : public QAbstractListModel
{
public:
    QSprGroupModel(QObject* parent, const QSprites* sprites);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<int> groups;
};

// Which groups get the current palette.
class AppPalDlg : public QDialog
{
    Q_OBJECT

public:
    AppPalDlg(QWidget* parent, QSprites* sprites);
    ~AppPalDlg() override;

    // The selected groups, in the selection model's order.
    QList<int> list() const;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_5_clicked();

private:
    Ui_AppPalDlg* ui;
};

// A non-modal window over an archive's palette remap table. Until a table
// is given its buttons do nothing.
class RemapDlg : public QDialog
{
    Q_OBJECT

public:
    explicit RemapDlg(QWidget* parent);
    ~RemapDlg() override;

    void setModel(QRemapModel* model);
    void retranslate();

signals:
    // After every change the window makes to the table.
    void updateView();

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();

private:
    Ui_RemapDlg* ui;
    QRemapModel* model = nullptr;
};
