#pragma once

#include <QDialog>
#include <QItemSelectionModel>

class QAbstractItemView;
class QSprites;
class Ui_SprAlign;

// What both alignment tools share.
// Applies `flags` to the rows 0 .. count - 1 of column 0 as one range;
// nothing for an empty list.
void selectListRows(QAbstractItemView* list, int count, QItemSelectionModel::SelectionFlags flags);
// A sum or product worked out in 64 bits, kept inside the 32-bit range.
int clampToInt(qint64 value);

// Moves the axis of the chosen sprites of an archive by one amount, Apply
// after Apply; each sprite moved is one step of the archive's undo.
class SprAlign : public QDialog
{
    Q_OBJECT

public:
    SprAlign(QWidget* parent, QSprites* sprites);
    ~SprAlign() override;

signals:
    // After an Apply that moved at least one sprite, so that the editor
    // redraws its current one. Hides QWidget::update().
    void update();

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_5_clicked();

private:
    Ui_SprAlign* ui;
    QSprites* sprites;
};
