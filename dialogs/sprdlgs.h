#pragma once

#include "mugen/remap.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QList>
#include <QPoint>

class QAbstractButton;
class QSprites;
class Ui_AddSpr;
class Ui_OrderDlg;
class Ui_SaveSpr;
class Ui_ShareDlg;

struct AddSprInfo {
    QPoint axis; // always filled, also under a preset
    QSubItem item; // the first new sprite
    QSubItem palette; // for palette modes 2 and 3
    int paletteMode; // QSpritePaletteMode 1..3
    bool incrementOne; // false: the index goes up by 10
    quint8 axisPreset; // 0 none, else 1..9 row by row from the top left
    quint8 crop; // 0 none, 1 before the axis is set, 2 after
    bool reversed;
};

// Numbering, axis, palette and cropping of image files about to become
// sprites. An axis x of 65535 stands for the bottom-centre preset.
class AddSpr : public QDialog
{
    Q_OBJECT

public:
    AddSpr(QWidget* parent, QSubItem palette, QPoint axis);
    ~AddSpr() override;

    AddSprInfo getInfo() const;

private slots:
    void on_pal_currentIndexChanged(int index);
    void axisToggled(bool checked);
    void on_buttonBox_clicked(QAbstractButton* button);

private:
    Ui_AddSpr* ui;
    // Cleared while axisToggled unchecks the other presets, whose own
    // toggles must then do nothing.
    bool axisFlag = true;
};

// Sprites by position: "#", group and index. A position that no longer
// names a sprite shows empty cells.
class QOrderModel : public QAbstractTableModel
{
public:
    QOrderModel(QObject* parent, QSprites* sprites, const QList<uint>& items);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QSprites* sprites;
    QList<uint> items;
};

// Which of the sprites sharing a replaced image keep sharing it.
// "No sharing" or closing rejects.
class ShareDlg : public QDialog
{
    Q_OBJECT

public:
    ShareDlg(QWidget* parent, QSprites* sprites, QList<uint> items);
    ~ShareDlg() override;

    QList<uint> selected() const;

private:
    Ui_ShareDlg* ui;
    QList<uint> items;
};

// Sprites that must move to receive the character palette. Both buttons
// accept; only "Auto organize" changes the archive.
class OrderDlg : public QDialog
{
    Q_OBJECT

public:
    OrderDlg(QWidget* parent, QSprites* sprites, QList<uint> items);
    ~OrderDlg() override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui_OrderDlg* ui;
    QSprites* sprites;
};

// The SFF version to save in.
class SaveSpr : public QDialog
{
    Q_OBJECT

public:
    SaveSpr(QWidget* parent, uint version);
    ~SaveSpr() override;

    uint getVersion() const;

private:
    Ui_SaveSpr* ui;
};
