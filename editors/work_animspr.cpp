/*
 * Keeps the view toggles, the renderer and the configuration in step: the checkable actions hold
 * the state, their slots push it to the renderer, the constructor restores it and the destructor
 * stores it. Colours, background, cross hairs and the zoom table are set only in reconfig(), which
 * also rebuilds the host widget. setProject() hands the renderer the documents to draw. activate()
 * and deactivate() show and hide the extra-cross window without touching its action, so the choice
 * survives a change of workspace.
 */
#include "editors/work_animspr.h"

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "dialogs/exaxisdlg.h"
#include "foundation/configman.h"
#include "managers/actionman.h"
#include "managers/colorman.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "render/renderwidget.h"
#include "render/sprrender.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

// Every editor's scope, so that the shortcuts work whichever editor is open.
const int allEditors[] = { 8, -1 };

// Without a configuration manager the result is an invalid QVariant, which converts to false, 0 or
// an empty string, so callers need no check of their own.
QVariant setting(const char* key)
{
    return configMan ? configMan->settings.value(QLatin1String(key)) : QVariant();
}

void store(const char* key, const QVariant& value)
{
    if (configMan)
        configMan->settings[QLatin1String(key)] = value;
}

QColor colour(const char* name)
{
    if (!colorMan)
        return Qt::black;
    return colorMan->colors.value(QLatin1String(name)).color;
}

} // namespace

QAnimSpriteWorkspace::QAnimSpriteWorkspace(QInterface* intf)
    : intf(intf)
{
    render = new QSprRender;
    QMainWindow* window = intf->mainWindow();
    container = new QWidget(window ? window->centralWidget() : nullptr);
    layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Needs the renderer, the container and the layout made above: the host widget is built from
    // the first two and placed in the third.
    makeView();

    QActionManager* actions = intf->actionManager();
    QMenu* viewMenu = nullptr;
    if (window && window->menuBar()) {
        const QList<QAction*> menus = window->menuBar()->actions();
        // The View menu is found by position, as the third entry of the menu bar. With fewer menus
        // the actions are still registered, but appear in no menu.
        if (menus.size() > 2)
            viewMenu = menus.at(2)->menu();
    }
    if (viewMenu)
        viewMenu->addSeparator();
    auto add = [&](const char* name, QTranslationID text, bool checkable, const char* slot) {
        QAction* action = actions->add(
            allEditors, QLatin1String(name), text, checkable, this, slot);
        if (viewMenu)
            viewMenu->addAction(action);
        return action;
    };
    QAction* actCenter = add("view_center_axis", 27, false, SLOT(centerAxis()));
    // Both cross actions share one slot, and the ruler and box actions share another. Such a slot
    // ignores its argument and reads all its actions, because the renderer takes their states in a
    // single call.
    actSprCross = add("view_spr_cross", 28, true, SLOT(showCross(bool)));
    actAnimCross = add("view_anim_cross", 29, true, SLOT(showCross(bool)));
    actExtraCross = add("view_extra_cross", 30, true, SLOT(showExtraCross(bool)));
    actRulers = add("view_rulers", 31, true, SLOT(showCLSN(bool)));
    actGuideLines = add("view_guide_lines", 32, true, SLOT(showGuideLns(bool)));
    actClsn1 = add("view_attack_clsn", 33, true, SLOT(showCLSN(bool)));
    actClsn2 = add("view_collision_clsn", 34, true, SLOT(showCLSN(bool)));
    actClsnDef1 = add("view_default_clsn1", 35, true, SLOT(showCLSN(bool)));
    actClsnDef2 = add("view_default_clsn2", 36, true, SLOT(showCLSN(bool)));

    intf->addControl(QStringLiteral("view_center_axis"), new QInterfaceControlAction(actCenter));
    intf->addControl(
        QStringLiteral("view_extra_cross"), new QInterfaceControlAction(actExtraCross));
    intf->addControl(QStringLiteral("view_rulers"), new QInterfaceControlAction(actRulers));
    intf->addControl(
        QStringLiteral("view_guide_lines"), new QInterfaceControlAction(actGuideLines));
    intf->addControl(QStringLiteral("view_clsn1"), new QInterfaceControlAction(actClsn1));
    intf->addControl(QStringLiteral("view_clsn2"), new QInterfaceControlAction(actClsn2));
    intf->addControl(
        QStringLiteral("view_default_clsn1"), new QInterfaceControlAction(actClsnDef1));
    intf->addControl(
        QStringLiteral("view_default_clsn2"), new QInterfaceControlAction(actClsnDef2));

    extraDlg = new ExAxisDlg(window);
    connect(extraDlg, &ExAxisDlg::axisClose, this, &QAnimSpriteWorkspace::extraCrossClosed);

    // Restoring starts only after all actions exist: checking one runs its slot, and showCLSN()
    // reads five of them, so an earlier call would meet null pointers. The extra cross is not
    // restored and starts unchecked.
    actRulers->setChecked(setting("show_rulers").toBool());
    actGuideLines->setChecked(setting("show_guides").toBool());
    actSprCross->setChecked(setting("show_spr_cross").toBool());
    actAnimCross->setChecked(setting("show_anim_cross").toBool());
    actClsn1->setChecked(setting("show_clsn1").toBool());
    actClsn2->setChecked(setting("show_clsn2").toBool());
    actClsnDef1->setChecked(setting("show_clsn_def1").toBool());
    actClsnDef2->setChecked(setting("show_clsn_def2").toBool());

    // The renderer mirrors the actions also where a stored value left an
    // action in its initial unchecked state (no toggled() was sent).
    render->setCrossPos(setting("main_axis_x").toInt(), setting("main_axis_y").toInt());
    // Only the low byte of the stored number is used, so 260 would give index 4.
    render->setZoom(uchar(setting("zoom_level").toInt() & 0xFF));
    render->setCrossVisibility(actSprCross->isChecked(), actAnimCross->isChecked());
    render->setVisibility(actClsn1->isChecked(), actClsn2->isChecked(),
        actClsnDef1->isChecked(), actClsnDef2->isChecked(), actRulers->isChecked());
    render->setGuideLines(actGuideLines->isChecked());
}

QAnimSpriteWorkspace::~QAnimSpriteWorkspace()
{
    // The state is read from the renderer and the actions, so it has to be stored before the
    // deletions below.
    store("main_axis_x", render->crossPos().x());
    store("main_axis_y", render->crossPos().y());
    store("zoom_level", int(render->zoomIndex()));
    store("show_rulers", actRulers->isChecked());
    store("show_guides", actGuideLines->isChecked());
    store("show_spr_cross", actSprCross->isChecked());
    store("show_anim_cross", actAnimCross->isChecked());
    store("show_clsn1", actClsn1->isChecked());
    store("show_clsn2", actClsn2->isChecked());
    store("show_clsn_def1", actClsnDef1->isChecked());
    store("show_clsn_def2", actClsnDef2->isChecked());
    delete extraDlg;
    // The host widget goes before the renderer it was built on. The guarded pointer is null if the
    // container has already taken the widget with it, and deleting null does nothing.
    delete view.data();
    delete render;
    render = nullptr;
}

void QAnimSpriteWorkspace::makeView()
{
    // On the first call there is nothing to delete. Later calls replace the widget, so a pointer
    // obtained from viewWidget() must not be kept across reconfig().
    delete view.data();
    if (setting("use_opengl").toBool())
        view = new QOGLRenderWidget(render, container);
    else
        view = new QRenderWidget(render, container);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(view);
}

void QAnimSpriteWorkspace::activate()
{
    QInterfaceWorkspace::activate();
    // The extra cross belongs to animation mode only. In another mode the action may stay checked
    // while cross and window are hidden.
    const bool extra = render->renderMode() == QRenderAnimation && actExtraCross->isChecked();
    render->setExtraVisibility(extra);
    showExtraAxis(extra, render->extraAxis);
}

void QAnimSpriteWorkspace::deactivate()
{
    QInterfaceWorkspace::deactivate();
    // The offset is not used when hiding. The action stays checked, which lets activate() bring
    // the window back.
    showExtraAxis(false, QPoint());
}

void QAnimSpriteWorkspace::reconfig()
{
    makeView();
    render->setBackground(colour("back_start"), colour("back_end"),
        uchar(setting("background_type").toInt()), setting("background_x").toInt(),
        setting("background_y").toInt(), setting("background_file").toString());
    render->setCLSNColor(colour("clsn1"), colour("clsn1def"), colour("clsn2"),
        colour("clsn2def"), setting("clsn_opacity").toInt());
    render->setCrossHair(uchar(setting("crosshair_type").toInt()),
        setting("crosshair_sprite").toString(), setting("crosshair_animation").toString(),
        setting("crosshair_extra").toString());
    render->setPriority(
        setting("clsn_over_axis").toBool(), setting("sprite_over_guides").toBool());
    render->setZoomTable(uchar(setting("zoom_mode").toInt()));
    // Only the value 1 keeps the centre; anything else, a missing setting included, keeps the
    // axis.
    render->setZoomMode(setting("zoom_center").toInt() == 1 ? QZoomKeepCentre : QZoomKeepAxis);
    render->updatePos();
}

void QAnimSpriteWorkspace::setProject(QProject* project)
{
    render->setAnimations(project ? project->animations() : nullptr);
    // Kept for statusClicked() as a plain pointer, so this must be called again, with null if need
    // be, when the project goes.
    sprites = project ? project->sprites() : nullptr;
    render->setSprites(sprites);
}

void QAnimSpriteWorkspace::zoomActual()
{
    render->zoomActual();
}

void QAnimSpriteWorkspace::zoomOut()
{
    render->subZoom();
}

void QAnimSpriteWorkspace::zoomIn()
{
    render->addZoom();
}

void QAnimSpriteWorkspace::statusClicked()
{
    if (render->renderMode() != QRenderSprite || !sprites || !QInterface::chooseSpritesVersion)
        return;
    // The format is a property of the file, not an edit: no undo step.
    const quint32 version = QInterface::chooseSpritesVersion(intf->mainWindow(), sprites->getVersion());
    // Zero means that no version was chosen and leaves the file's version alone.
    if (version != 0)
        sprites->setVersion(version);
}

void QAnimSpriteWorkspace::centerAxis()
{
    // Half the widget's current size in whole pixels: a view 641 wide puts the cross at x = 320.
    render->setCrossPos(view->width() / 2, view->height() / 2);
    render->updatePos();
}

void QAnimSpriteWorkspace::showCLSN(bool)
{
    render->setVisibility(actClsn1->isChecked(), actClsn2->isChecked(),
        actClsnDef1->isChecked(), actClsnDef2->isChecked(), actRulers->isChecked());
    render->updatePos();
}

void QAnimSpriteWorkspace::showCross(bool)
{
    render->setCrossVisibility(actSprCross->isChecked(), actAnimCross->isChecked());
    render->updatePos();
}

// The actions follow the language through the action manager; the
// extra-cross window retitles itself.
void QAnimSpriteWorkspace::retranslate(QTranslationUnit*)
{
    if (extraDlg)
        extraDlg->retranslate();
}

void QAnimSpriteWorkspace::showExtraCross(bool checked)
{
    // Outside animation mode the click changes only the action; activate() reads it later.
    if (render->renderMode() != QRenderAnimation)
        return;
    render->setExtraVisibility(checked);
    render->updatePos();
    showExtraAxis(checked, render->extraAxis);
}

void QAnimSpriteWorkspace::extraCrossClosed()
{
    // Unchecking the action runs showExtraCross(false), which also takes the cross off the
    // picture. If it is unchecked already, nothing happens.
    actExtraCross->setChecked(false);
}

void QAnimSpriteWorkspace::showExtraAxis(bool show, QPoint offset)
{
    if (!extraDlg)
        return;
    if (show) {
        // A window already open keeps its place and is not given the offset again.
        if (extraDlg->isVisible())
            return;
        // Only the position is restored; the size is the window's present one.
        if (!extraPos.isNull())
            extraDlg->setGeometry(QRect(extraPos, extraDlg->geometry().size()));
        extraDlg->display(offset);
    } else if (extraDlg->isVisible()) {
        // Read before hiding. geometry() leaves out the window frame, as setGeometry() does, so
        // the window does not creep by the frame's width each time it is hidden and shown.
        extraPos = extraDlg->geometry().topLeft();
        extraDlg->hide();
    }
}

void QAnimSpriteWorkspace::showGuideLns(bool checked)
{
    render->setGuideLines(checked);
    render->update();
}
