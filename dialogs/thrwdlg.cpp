/*
 * Edits one Bind for each frame of the animation chosen in p2Anim, beside a preview of both
 * animations. The slider position is the index into binds, and on_horizontalSlider_sliderMoved
 * carries it to the frames, the preview offset and the fields. Edits travel back from the fields,
 * or from the renderer through offsetChanged, into the current bind. While updatesEnabled is false
 * the code itself is setting controls, and their signals must not count as user edits. getThrow
 * gathers the result.
 */
#include "thrwdlg.h"

#include "mugen/anim.h"
#include "mugen/proj.h"
#include "offsetdlg.h"
#include "ui_thrwdlg.h"

#include <QShowEvent>

#include <algorithm>

namespace {

// The resolution the dialog selects each time it is shown: "640x480".
constexpr int shownResolution = 1;

} // namespace

// Leaves 100 pixels of height for the controls and keeps a margin to the desktop. A 640x480 entry
// on an 800x600 desktop gives 640x450: the width fits within 750, but the height of 580 is cut to
// 450.
QSize throwDialogSize(int index, QSize desktop)
{
    const QOffsetResolution& r = offsetResolution(index);
    return QSize(
        std::min(r.width, desktop.width() - 50), std::min(r.height + 100, desktop.height() - 150));
}

ThrwDlg::ThrwDlg(QWidget* parent, QProject* project)
    : QDialog(parent)
    , ui(new Ui_ThrwDlg)
    , project(project)
{
    ui->setupUi(this);
    connect(ui->ins, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->close, &QPushButton::clicked, this, &QDialog::reject);

    host = setUpPreview(render, this, ui->verticalLayout);
    connect(&render, &QSprOffRender::offsetChanged, this, &ThrwDlg::offsetChanged);

    QAnimations* anims = project ? project->animations() : nullptr;
    for (uchar slot = 0; slot < QSprOffRender::slotCount; ++slot) {
        render.setSprites(slot, project ? project->sprites() : nullptr);
        render.setAnimations(slot, anims);
    }
    resize(320, 240);

    if (anims) {
        // Row i of each list is animation i of the project, and later code uses the row as that
        // position, so these boxes must not be sorted.
        for (uint i = 0; i < anims->count(); ++i) {
            const QString text = animationListText(anims->at(i));
            ui->p1Anim->addItem(text);
            ui->p1AnimStart->addItem(text);
            ui->p2Anim->addItem(text);
        }
        const auto choose = [anims](QComboBox* box, int number) {
            // A project without the wanted number falls back to its first animation.
            const int found = anims->find(0, QString::number(number));
            box->setCurrentIndex(found >= 0 ? found : 0);
        };
        choose(ui->p2Anim, 820);
        choose(ui->p1AnimStart, 800);
        choose(ui->p1Anim, 810);
    }
    // Called outright because choosing a row that is already current sends no signal. Running it a
    // second time only resets binds that nobody has edited yet.
    on_p2Anim_currentIndexChanged(ui->p2Anim->currentIndex());
}

ThrwDlg::~ThrwDlg()
{
    // The view forwards its events to the renderer, which goes before the
    // dialog's children would.
    delete host;
    delete ui;
}

ThrowInfo ThrwDlg::getThrow() const
{
    ThrowInfo info;
    info.stateDef = ui->p1SDef->value();
    info.p1AnimStart = chosenNumber(ui->p1AnimStart->currentIndex());
    info.p1Anim = chosenNumber(ui->p1Anim->currentIndex());
    info.p2Anim = chosenNumber(ui->p2Anim->currentIndex());
    info.xVelocity = ui->xVel->value();
    info.yVelocity = ui->yVel->value();
    info.binds = binds;
    return info;
}

// Turns a list row into the animation's own number. Without a project, or with row -1 from an
// empty list, it gives 0.
int ThrwDlg::chosenNumber(int index) const
{
    QAnimations* anims = project ? project->animations() : nullptr;
    const QAnimation* a = anims && index >= 0 ? anims->at(uint(index)) : nullptr;
    return a ? a->number() : 0;
}

// Null when the animation has no frames, since the slider then stands at 0 over an empty list. The
// pointer leads into binds and holds only until that list is changed.
Bind* ThrwDlg::currentBind()
{
    const int position = ui->horizontalSlider->value();
    return position >= 0 && position < binds.size() ? &binds[position] : nullptr;
}

void ThrwDlg::showBind(const Bind& bind)
{
    render.setOffset(float(bind.x), float(bind.y));
    render.updatePos();
}

void ThrwDlg::on_p1Anim_currentIndexChanged(int index)
{
    render.setAnim(0, uint(index));
    // Applies the slider position again, because the new animation may have fewer frames than the
    // old one.
    on_horizontalSlider_sliderMoved(ui->horizontalSlider->value());
}

void ThrwDlg::on_p2Anim_currentIndexChanged(int index)
{
    render.setAnim(1, uint(index));
    // The list's own animation, not the slot's: a slot keeps its previous
    // animation when asked for one that does not exist.
    QAnimations* anims = project ? project->animations() : nullptr;
    const QAnimation* a = anims && index >= 0 ? anims->at(uint(index)) : nullptr;
    const int frames = a ? int(a->frameCount()) : 0;
    // Choosing another animation discards all binds laid out so far: six frames give six default
    // ones and a slider from 0 to 5.
    binds.clear();
    for (int i = 0; i < frames; ++i)
        binds.append(Bind());

    // Going from ten frames to four can pull the slider from 9 to 3 and send valueChanged. That is
    // muted, and the call below refreshes once whether or not the slider moved.
    updatesEnabled = false;
    ui->horizontalSlider->setMaximum(std::max(frames - 1, 0));
    updatesEnabled = true;
    on_horizontalSlider_sliderMoved(ui->horizontalSlider->value());
}

void ThrwDlg::on_horizontalSlider_sliderMoved(int position)
{
    if (!updatesEnabled || position < 0 || position >= binds.size())
        return;
    const QAnimation* p1 = render.getAnim(0);
    const int p1Frames = p1 ? int(p1->frameCount()) : 0;
    // The shorter animation holds its last frame: position 5 with three frames shows frame 2. With
    // no animation the inner minimum is -1 and the outer maximum makes it 0.
    render.setFrame(0, uint(std::max(0, std::min(position, p1Frames - 1))));
    render.setFrame(1, uint(position));
    render.setFlip(true, false);
    const Bind& b = binds.at(position);
    showBind(b);

    updatesEnabled = false;
    ui->bindX->setValue(b.x);
    ui->bindY->setValue(b.y);
    ui->bindPriority->setValue(b.sprPriority);
    updatesEnabled = true;
}

// Keys, the wheel and clicks on the groove move the slider without
// sliderMoved; the preview and the fields follow them all the same, so that
// the fields always edit the bind they show.
void ThrwDlg::on_horizontalSlider_valueChanged(int position)
{
    on_horizontalSlider_sliderMoved(position);
}

void ThrwDlg::on_bindX_valueChanged(double arg1)
{
    if (Bind* b = updatesEnabled ? currentBind() : nullptr) {
        b->x = arg1;
        showBind(*b);
    }
}

void ThrwDlg::on_bindY_valueChanged(double arg1)
{
    if (Bind* b = updatesEnabled ? currentBind() : nullptr) {
        b->y = arg1;
        showBind(*b);
    }
}

void ThrwDlg::on_bindPriority_valueChanged(int arg1)
{
    // The priority is only stored, as showBind passes on nothing but x and y.
    if (Bind* b = updatesEnabled ? currentBind() : nullptr)
        b->sprPriority = arg1;
}

void ThrwDlg::offsetChanged(QPointF offset)
{
    Bind* b = currentBind();
    if (!b)
        return;
    b->x = offset.x();
    b->y = offset.y();
    // The offset came from the renderer, so only the fields need updating. Muting them also keeps
    // the exact offset in the bind, where a spin box would write back its rounded value.
    updatesEnabled = false;
    ui->bindX->setValue(b->x);
    ui->bindY->setValue(b->y);
    updatesEnabled = true;
}

void ThrwDlg::on_res_currentIndexChanged(int index)
{
    if (!updatesEnabled)
        return;
    const QOffsetResolution& r = offsetResolution(index);
    resize(throwDialogSize(index, previewDesktopSize()));
    render.setResolution(r.width, r.height);
    // A third across and five sixths down: a 600x480 view puts the cross at 200, 400.
    render.setCrossPos(host->width() / 3, (host->height() / 6) * 5);
    scalePreviewSlot(render, 0, project, project);
    scalePreviewSlot(render, 1, project, project);
    render.updatePos();
}

void ThrwDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The index change is muted and the handler called directly, so the layout runs exactly once
    // even if this resolution was already selected.
    updatesEnabled = false;
    ui->res->setCurrentIndex(shownResolution);
    updatesEnabled = true;
    on_res_currentIndexChanged(shownResolution);
}
