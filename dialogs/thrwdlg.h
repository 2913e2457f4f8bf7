#pragma once

#include "app/shellfactories.h"
#include "render/offrender.h"

#include <QDialog>
#include <QPointF>
#include <QSize>

class QProject;
class QShowEvent;
class Ui_ThrwDlg;

// The size the throw creator asks for at a resolution on a desktop of the
// given size: the game width and the game height plus 100 for the controls,
// each kept a margin inside the desktop.
QSize throwDialogSize(int index, QSize desktop);

// Lays out a throw: the thrower's StateDef and animations, the thrown
// opponent's animation and final velocities, and where the opponent is held
// in each frame of its animation. Slot 0 of the preview shows the thrower,
// slot 1 the opponent mirrored; the opponent is placed by dragging it or by
// typing its offset. Changes nothing in the project.
class ThrwDlg : public QDialog
{
    Q_OBJECT

public:
    ThrwDlg(QWidget* parent, QProject* project);
    ~ThrwDlg() override;

    // The throw as laid out; meaningful after "Insert".
    ThrowInfo getThrow() const;

    QSprOffRender& renderer() { return render; }
    QWidget* view() const { return host; }
    const QList<Bind>& bindList() const { return binds; }

public slots:
    void offsetChanged(QPointF offset);

private slots:
    void on_p1Anim_currentIndexChanged(int index);
    void on_p2Anim_currentIndexChanged(int index);
    void on_horizontalSlider_sliderMoved(int position);
    void on_horizontalSlider_valueChanged(int position);
    void on_bindX_valueChanged(double arg1);
    void on_bindY_valueChanged(double arg1);
    void on_bindPriority_valueChanged(int arg1);
    void on_res_currentIndexChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The bind of the slider's position; null when that frame has none.
    Bind* currentBind();
    // Places the thrown opponent at a bind's offset in the preview.
    void showBind(const Bind& bind);
    // The action number of the animation a list has chosen; 0 for none.
    int chosenNumber(int index) const;

    Ui_ThrwDlg* ui;
    QWidget* host = nullptr;
    QSprOffRender render;
    QProject* project;
    QList<Bind> binds;
    bool updatesEnabled = true;
};
