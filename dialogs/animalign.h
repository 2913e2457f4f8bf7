#pragma once

#include <QDialog>
#include <QRect>

class QAnimations;
class Ui_AnimAlign;

// The operations of the animation alignment tool, in the order of its list.
enum QAnimAlignMode : int {
    QAlignOffsetAxis = 0,
    QAlignOffsetBoxes = 1,
    QAlignResizeTopLeft = 2,
    QAlignResizeBottomRight = 3,
    QAlignScaleBoxes = 4,
};

// A collision box after one of the box operations (modes 1 to 4) with the
// amounts x and y (percentages when scaling). Corners stay in the order they
// come, so a box may come out reversed; results keep inside 32 bits.
QRect alignedBox(QRect box, int mode, int x, int y);

// Shifts the frame offsets of the chosen animations, or shifts, grows or
// scales their collision boxes, Apply after Apply; each Apply is one step of
// the animation text's undo.
class AnimAlign : public QDialog
{
    Q_OBJECT

public:
    AnimAlign(QWidget* parent, QAnimations* animations);
    ~AnimAlign() override;

signals:
    // After an Apply that had at least one animation chosen, so that the
    // editor redraws its current one. Hides QWidget::update().
    void update();

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_5_clicked();

private:
    Ui_AnimAlign* ui;
    QAnimations* animations;
};
