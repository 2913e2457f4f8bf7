#pragma once

#include "render/offrender.h"

#include <QDialog>
#include <QPointF>
#include <QSize>

class QAnimation;
class QBoxLayout;
class QProject;
class Ui_OffsetDlg;

// A game resolution of the two-slot previews: the picture, where slot 0's
// axis stands on it, and the dialog height asked for.
struct QOffsetResolution {
    int width;
    int height;
    int crossX;
    int crossY;
    int dialogHeight;
};

// The row of the resolution list; any index outside it gives row 0.
const QOffsetResolution& offsetResolution(int index);
// The size the offset viewer asks for at a resolution on a desktop of the
// given size: the game width and the asked height, each kept a margin inside
// the desktop.
QSize offsetDialogSize(int index, QSize desktop);
// How an animation is listed: its number, then " - " and its name whenever
// it has a name comment (also an empty one).
QString animationListText(const QAnimation* animation);

// What the two-slot previews share.
// The desktop a preview dialog keeps inside: the primary screen's virtual
// desktop.
QSize previewDesktopSize();
// Creates the host view over `render` (an OpenGL one when the settings ask
// for it) as a child of `parent`, puts it at the top of `layout` and gives the
// renderer the background and cross-hairs of the settings.
QWidget* setUpPreview(QSprOffRender& render, QWidget* parent, QBoxLayout* layout);
// Sets a slot's drawing scale from `source`: the last state file's [Size]
// scales and its localcoord (320 x 240 when none), with the version flag of
// `own`, the dialog's own project. Does not repaint.
void scalePreviewSlot(QSprOffRender& render, uchar slot, QProject* source, QProject* own);

// Shows a frame of the project beside a frame of any open project as they
// stand on the game screen, and their offset. Hands nothing back and changes
// no project.
class OffsetDlg : public QDialog
{
    Q_OBJECT

public:
    OffsetDlg(QWidget* parent, QProject* project);
    ~OffsetDlg() override;

    // Sets a slot's drawing scale from a project's state files and
    // localcoord.
    void setLocalCoordScale(uchar slot, QProject* project);

    QSprOffRender& renderer() { return render; }
    QWidget* view() const { return host; }
    QProject* secondProject() const { return second; }

public slots:
    void offsetChanged(QPointF offset);

private slots:
    void on_res_currentIndexChanged(int index);
    void on_anim1_currentIndexChanged(int index);
    void on_frame1_currentIndexChanged(int index);
    void on_projs_currentIndexChanged(int index);
    void on_anim2_currentIndexChanged(int index);
    void on_frame2_currentIndexChanged(int index);
    void on_fliph_toggled(bool checked);
    void on_flipv_toggled(bool checked);
    void on_xoff_valueChanged(double value);
    void on_yoff_valueChanged(double value);

private:
    // The projects the list offers, in the controller's order; the viewer's
    // own project alone when there is no controller.
    QList<QProject*> openProjects() const;

    Ui_OffsetDlg* ui;
    QSprOffRender render;
    QWidget* host = nullptr;
    QProject* project;
    QProject* second = nullptr;
    bool sync = true;
};
