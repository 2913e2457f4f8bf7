/*
 * Previews two animations together at a chosen screen size. Slot 0 of the renderer shows the
 * dialog's own project, slot 1 the one picked in the project list and kept in second. Choices
 * cascade: a project refills the animation list, an animation refills the frame list, and a frame
 * ends in updatePos. The offset travels both ways between the renderer and two spin boxes, with
 * sync off while the code writes the boxes itself. The free functions take what they need as
 * parameters, so they work without the dialog.
 */
#include "offsetdlg.h"

#include "app/intf.h"
#include "foundation/configman.h"
#include "managers/colorman.h"
#include "mugen/anim.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "text/syntaxeditor.h"
#include "ui_offsetdlg.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// The index of the resolution list picks the row, so both must keep the same order. The first row
// also serves for an index out of range.
const QOffsetResolution resolutions[] = {
    { 320, 240, 128, 200, 320 },
    { 640, 480, 256, 400, 560 },
    { 800, 600, 320, 500, 680 },
    { 1024, 768, 408, 640, 848 },
    { 1280, 720, 512, 600, 800 },
    { 1920, 1080, 768, 900, 1160 },
};

QVariant setting(const char* key)
{
    // Without a settings object the result is an invalid QVariant, which reads as false, 0 or an
    // empty string, so callers need no check of their own.
    return configMan ? configMan->settings.value(QLatin1String(key)) : QVariant();
}

QColor colour(const char* name)
{
    return colorMan ? colorMan->colors.value(QLatin1String(name)).color : QColor(Qt::black);
}

// A scale value as a decimal number with a point; anything else reads as 0.
float scaleValue(const QString& text)
{
    return float(text.trimmed().toDouble());
}

} // namespace

const QOffsetResolution& offsetResolution(int index)
{
    const int count = int(sizeof resolutions / sizeof resolutions[0]);
    return resolutions[index >= 0 && index < count ? index : 0];
}

QSize offsetDialogSize(int index, QSize desktop)
{
    const QOffsetResolution& r = offsetResolution(index);
    // Leaves a margin around the dialog on small desktops: on 1366 by 768 it gets at most 1316 by
    // 618, whatever the resolution chosen.
    return QSize(
        std::min(r.width, desktop.width() - 50), std::min(r.dialogHeight, desktop.height() - 150));
}

QString animationListText(const QAnimation* animation)
{
    // A missing animation gives an empty text rather than being left out, so its row is still
    // added and row i stays animation i.
    if (!animation)
        return QString();
    // Number 200 with the name comment Punch reads "200 - Punch"; without one it is just "200".
    QString text = QString::number(animation->number());
    if (animation->nameComment())
        text += QStringLiteral(" - ") + animation->nameText();
    return text;
}

QSize previewDesktopSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // virtualSize spans all screens of the virtual desktop, not just the primary one.
    return screen ? screen->virtualSize() : QSize(1024, 768);
}

QWidget* setUpPreview(QSprOffRender& render, QWidget* parent, QBoxLayout* layout)
{
    QWidget* host = nullptr;
    if (setting("use_opengl").toBool())
        host = new QOGLRenderWidget(&render, parent);
    else
        host = new QRenderWidget(&render, parent);
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Index 0 places the preview above whatever the layout already holds.
    layout->insertWidget(0, host);
    render.setBackground(colour("back_start"), colour("back_end"),
        uchar(setting("background_type").toInt()), setting("background_file").toString());
    render.setCrossHair(uchar(setting("crosshair_type").toInt()),
        setting("crosshair_animation").toString(), setting("crosshair_extra").toString());
    return host;
}

void scalePreviewSlot(QSprOffRender& render, uchar slot, QProject* source, QProject* own)
{
    if (!source)
        return;
    float xscale = 1.0f;
    float yscale = 1.0f;
    // The last file that sets a value wins, separately for each axis: if one file gives xscale 0.5
    // and a later one only yscale 2, the scale is 0.5 by 2. An axis set nowhere stays at 1.
    for (int i = 0; i < source->statesCount(); ++i) {
        QSyntaxTextEditor* states = source->states(i);
        if (!states)
            continue;
        const QString x = states->findValue(QStringLiteral("size"), QStringLiteral("xscale"));
        if (!x.isEmpty())
            xscale = scaleValue(x);
        const QString y = states->findValue(QStringLiteral("size"), QStringLiteral("yscale"));
        if (!y.isEmpty())
            yscale = scaleValue(y);
    }
    QPoint localCoord = source->definitions() ? source->definitions()->localCoord() : QPoint();
    // isNull holds only when both coordinates are 0, so 320 by 240 stands in for an unset pair,
    // not for a single zero.
    if (localCoord.isNull())
        localCoord = QPoint(320, 240);
    // Taken from the dialog's own project, not from source: a second project is scaled by the
    // rules of the project it is previewed in.
    const bool version = own && own->definitions() && own->definitions()->version() != 0;
    render.setLocalCoordScale(slot, localCoord, xscale, yscale, version);
}

OffsetDlg::OffsetDlg(QWidget* parent, QProject* project)
    : QDialog(parent)
    , ui(new Ui_OffsetDlg)
    , project(project)
{
    ui->setupUi(this);
    host = setUpPreview(render, this, ui->verticalLayout);
    connect(&render, &QSprOffRender::offsetChanged, this, &OffsetDlg::offsetChanged);

    render.setOffset(100, 0);
    render.setSprites(0, project ? project->sprites() : nullptr);
    render.setAnimations(0, project ? project->animations() : nullptr);

    sync = false;
    ui->res->setCurrentIndex(1);
    sync = true;
    // Called directly because setCurrentIndex signals only a real change; the renderer needs its
    // resolution even if entry 1 was current already.
    on_res_currentIndexChanged(1);

    offsetChanged(render.offset());

    // The first item added to an empty combo box becomes current, which runs
    // on_anim1_currentIndexChanged and so loads the first animation and its frames.
    if (QAnimations* anims = project ? project->animations() : nullptr)
        for (uint i = 0; i < anims->count(); ++i)
            ui->anim1->addItem(animationListText(anims->at(i)));
    on_frame1_currentIndexChanged(0);

    const QList<QProject*> projects = openProjects();
    // A project without definitions still gets a row, with an empty name, as
    // on_projs_currentIndexChanged uses the row number as the project's index.
    for (QProject* p : projects)
        ui->projs->addItem(p && p->definitions() ? p->definitions()->name() : QString());
    const int own = int(projects.indexOf(project));
    if (own >= 0)
        ui->projs->setCurrentIndex(own);

    // Comes last because the toggle sends the current frame of slot 1 again, now mirrored, so that
    // slot's lists must be filled by then.
    ui->fliph->setChecked(true);
}

OffsetDlg::~OffsetDlg()
{
    // The view forwards its events to the renderer, which goes before the
    // dialog's children would.
    delete host;
    delete ui;
}

QList<QProject*> OffsetDlg::openProjects() const
{
    QList<QProject*> list;
    if (intf) {
        for (int i = 0; i < intf->projectCount(); ++i)
            list << intf->project(i);
    } else if (project) {
        // Without the main interface the dialog's own project is the whole list.
        list << project;
    }
    return list;
}

void OffsetDlg::setLocalCoordScale(uchar slot, QProject* source)
{
    if (!source)
        return;
    scalePreviewSlot(render, slot, source, project);
    render.updatePos();
}

void OffsetDlg::offsetChanged(QPointF offset)
{
    // setValue calls the valueChanged slots at once. Unguarded, a move from (100, 0) to (120, 30)
    // would write x first and send (120, 0) back to the renderer.
    sync = false;
    ui->xoff->setValue(offset.x());
    ui->yoff->setValue(offset.y());
    sync = true;
}

void OffsetDlg::on_res_currentIndexChanged(int index)
{
    const QOffsetResolution& r = offsetResolution(index);
    render.setResolution(r.width, r.height);
    render.setCrossPos(r.crossX, r.crossY);
    // The scale of both slots is set again after the new resolution, and one updatePos at the end
    // covers whatever was changed.
    setLocalCoordScale(0, project);
    if (second)
        setLocalCoordScale(1, second);
    resize(offsetDialogSize(index, previewDesktopSize()));
    render.updatePos();
}

void OffsetDlg::on_anim1_currentIndexChanged(int index)
{
    // Clearing the list reports index -1, which becomes 4294967295 here. The frame list is
    // refilled only if the renderer then has an animation in the slot.
    render.setAnim(0, uint(index));
    ui->frame1->clear();
    if (QAnimation* a = render.getAnim(0)) {
        for (uint i = 0; i < a->frameCount(); ++i)
            ui->frame1->addItem(QString::number(i));
        on_frame1_currentIndexChanged(0);
    }
}

void OffsetDlg::on_frame1_currentIndexChanged(int index)
{
    render.setFrame(0, uint(index));
    render.updatePos();
}

void OffsetDlg::on_projs_currentIndexChanged(int index)
{
    if (intf) {
        // The list was built from the same interface in the same order, so the row can be passed
        // on as it is.
        second = intf->project(index);
    } else {
        const QList<QProject*> projects = openProjects();
        second = index >= 0 && index < projects.size() ? projects.at(index) : project;
    }
    // The renderer gets the new project before the list is refilled, since adding the first row
    // already runs on_anim2_currentIndexChanged, which asks the renderer for the animation.
    render.setAnimations(1, second ? second->animations() : nullptr);
    render.setSprites(1, second ? second->sprites() : nullptr);
    setLocalCoordScale(1, second);
    ui->anim2->clear();
    if (QAnimations* anims = second ? second->animations() : nullptr)
        for (uint i = 0; i < anims->count(); ++i)
            ui->anim2->addItem(animationListText(anims->at(i)));
    on_anim2_currentIndexChanged(0);
}

void OffsetDlg::on_anim2_currentIndexChanged(int index)
{
    render.setAnim(1, uint(index));
    ui->frame2->clear();
    if (QAnimation* a = render.getAnim(1)) {
        for (uint i = 0; i < a->frameCount(); ++i)
            ui->frame2->addItem(QString::number(i));
        on_frame2_currentIndexChanged(0);
    }
}

void OffsetDlg::on_frame2_currentIndexChanged(int index)
{
    render.setFrame(1, uint(index));
    // The flip is sent with every frame. Both flip boxes come through here with the current index,
    // so there is one place that applies it.
    render.setFlip(ui->fliph->isChecked(), ui->flipv->isChecked());
    render.updatePos();
}

void OffsetDlg::on_fliph_toggled(bool)
{
    on_frame2_currentIndexChanged(ui->frame2->currentIndex());
}

void OffsetDlg::on_flipv_toggled(bool)
{
    on_frame2_currentIndexChanged(ui->frame2->currentIndex());
}

void OffsetDlg::on_xoff_valueChanged(double value)
{
    // Drops the writes made by offsetChanged, so only the user's edits reach the renderer.
    if (!sync)
        return;
    render.setOffset(float(value), float(ui->yoff->value()));
    render.updatePos();
}

void OffsetDlg::on_yoff_valueChanged(double value)
{
    if (!sync)
        return;
    // The renderer takes both coordinates together, so the one not edited is read from its box.
    render.setOffset(float(ui->xoff->value()), float(value));
    render.updatePos();
}
