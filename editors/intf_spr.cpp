/*
 * Ties a sprite archive to the renderer and to a set of named controls. The constructor registers
 * actions and controls, setProject picks the archive, and activate connects signals and puts the
 * renderer in sprite mode. A selection normally travels through the scroll bar: a method emits
 * setSelPos, the bar reports its new value, and selPosChanged updates archive, renderer and
 * fields. Edits run the other way, from a control's slot into the sprite the renderer shows. The
 * guard counter separates the two directions: while it is above zero, most slots ignore what the
 * controls report.
 */
#include "editors/intf_spr.h"

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "editors/intf_org.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "imgedit/imgedit.h"
#include "managers/actionman.h"
#include "mugen/anim.h"
#include "mugen/image.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "render/sprrender.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

namespace {

const int spritesEditorOnly[] = { 1, -1 };

// Spin box ranges: group and index are unsigned 16-bit, an axis signed.
const qint32 itemRange[2] = { 0, 65535 };
const qint32 axisRange[2] = { -32768, 32767 };

// The text id that reads as an empty text.
const QTranslationID noText = 438;

// Without a configuration manager this gives an invalid QVariant, which callers read as false
// through toBool() or 0 through toInt(), so no caller needs its own null test.
QVariant setting(const char* key)
{
    return configMan ? configMan->settings.value(QLatin1String(key)) : QVariant();
}

// Without a configuration manager the value is dropped silently.
void store(const char* key, const QVariant& value)
{
    if (configMan)
        configMan->settings[QLatin1String(key)] = value;
}

// Written by the record's constructor and searched for by QSpritesEditorData::of; both must use
// the same name, or a new record would be made on each request.
const QLatin1String dataName("QSpritesEditorData");

} // namespace

// ---------------------------------------------------------------- data record

QSpritesEditorData::QSpritesEditorData(QSprites* sprites)
    : QObject(sprites)
{
    // The archive is the QObject parent, so the record is deleted along with it and needs no other
    // owner.
    setObjectName(dataName);
}

// Returns the record attached to an archive, making it on first request if create is set. Because
// it hangs on the archive and not on the editor, the onion skin state of one project survives a
// switch to another and back. A null archive gives null, as does a missing record when create is
// false.
QSpritesEditorData* QSpritesEditorData::of(QSprites* sprites, bool create)
{
    if (!sprites)
        return nullptr;
    auto* found = sprites->findChild<QSpritesEditorData*>(dataName, Qt::FindDirectChildrenOnly);
    if (!found && create)
        found = new QSpritesEditorData(sprites);
    return found;
}

// ---------------------------------------------------------------- life cycle

QSpritesEditor::QSpritesEditor(QInterface* intf)
    : intf(intf)
{
    // The renderer is taken from this workspace just below, so the workspace must exist before
    // this editor is built.
    work = qobject_cast<QAnimSpriteWorkspace*>(intf->workspace(QWorkspaceAnimSprite));
    Q_ASSERT(work);
    renderer = work->render;

    QMainWindow* window = intf->mainWindow();
    imgEdit = new ImgEdit(window);
    connect(imgEdit, &ImgEdit::setSprite, this, &QSpritesEditor::setSprite);
    connect(imgEdit, &ImgEdit::closed, this, &QSpritesEditor::imgEditClosed);

    QActionManager* actions = intf->actionManager();
    menu = new QMenu(window);
    // Puts the menu in front of the last two entries: with five entries it goes before the one at
    // index 3. With fewer than two the null position makes insertMenu append it.
    if (window && window->menuBar()) {
        const QList<QAction*> entries = window->menuBar()->actions();
        window->menuBar()->insertMenu(
            entries.size() >= 2 ? entries.at(entries.size() - 2) : nullptr, menu);
    }

    // One row of the action table. With followsEnabled set, the action is tied to enabled(bool),
    // which updateEnabled emits according to whether a valid sprite position exists.
    struct Entry {
        const char* name; // null: a separator of the menu
        QTranslationID text;
        const char* slot;
        bool followsEnabled;
    };
    // The loop recognises the toggle entry by comparing this pointer, not the text, so the table
    // must use this variable and not a second SLOT(frameSpr(bool)).
    const char* const toggled = SLOT(frameSpr(bool));
    // The order matters: entries up to and including the toggle one go into the menu in this
    // order, and those after it become actions without a menu entry. A new menu command therefore
    // belongs above spr_frame_spr.
    const Entry entries[] = {
        { "spr_new", 70, SLOT(clear()), false },
        { "spr_open", 71, SLOT(open()), false },
        { "spr_save", 72, SLOT(save()), false },
        { "spr_saveas", 73, SLOT(saveAs()), false },
        { nullptr, 0, nullptr, false },
        { "spr_add", 74, SLOT(add()), false },
        { "spr_delete", 75, SLOT(del()), true },
        { "spr_openimg", 76, SLOT(openImg()), true },
        { "spr_saveimg", 77, SLOT(saveImg()), true },
        { "spr_saveimg_aligned", 78, SLOT(saveImgAlign()), true },
        { "spr_crop", 79, SLOT(crop()), true },
        { "spr_duplicate", 80, SLOT(duplicate()), true },
        { "spr_delete_grp", 81, SLOT(delGroup()), true },
        { "spr_rename_grp", 82, SLOT(renameGroup()), true },
        { "spr_align", 83, SLOT(alignTools()), true },
        { "spr_edit_img", 84, SLOT(imgEditor()), false },
        { "spr_split_channels", 85, SLOT(splitRGB()), true },
        { nullptr, 0, nullptr, false },
        { "spr_export", 86, SLOT(fileExport()), true },
        { "spr_import", 87, SLOT(fileImport()), false },
        { "spr_import_proj", 88, SLOT(projImport()), false },
        { nullptr, 0, nullptr, false },
        { "spr_frame_spr", 90, toggled, false },
        { "spr_prev_grp", 95, SLOT(prevGrp()), true },
        { "spr_next_grp", 96, SLOT(nextGrp()), true },
        { "spr_pos_left", 97, SLOT(axisLeft()), true },
        { "spr_pos_up", 98, SLOT(axisUp()), true },
        { "spr_pos_right", 99, SLOT(axisRight()), true },
        { "spr_pos_down", 100, SLOT(axisDown()), true },
        { "spr_align_topleft", 105, SLOT(alignTopLeft()), false },
        { "spr_align_topright", 106, SLOT(alignTopRight()), false },
        { "spr_align_bottomleft", 107, SLOT(alignBotLeft()), false },
        { "spr_align_bottomright", 108, SLOT(alignBotRight()), false },
        { "spr_align_topcenter", 109, SLOT(alignTopCenter()), false },
        { "spr_align_bottomcenter", 110, SLOT(alignBotCenter()), false },
        { "spr_align_centercenter", 111, SLOT(alignCenterCenter()), false },
        { "spr_align_centerleft", 112, SLOT(alignCenterLeft()), false },
        { "spr_align_centerright", 113, SLOT(alignCenterRight()), false },
        { "spr_prev", 114, SLOT(prevSpr()), true },
        { "spr_next", 115, SLOT(nextSpr()), true },
    };
    QList<QPair<const char*, QAction*>> menuActions;
    bool inMenu = true;
    for (const Entry& e : entries) {
        if (!e.name) {
            menu->addSeparator();
            continue;
        }
        QAction* action = actions->add(spritesEditorOnly, QLatin1String(e.name), e.text,
            e.slot == toggled, this, e.slot, e.followsEnabled ? SIGNAL(enabled(bool)) : nullptr);
        if (inMenu) {
            menu->addAction(action);
            menuActions.append({ e.name, action });
        }
        // Tested after the entry has been added to the menu, so the toggle itself is still the
        // last item there.
        if (e.slot == toggled) {
            frameSprAct = action;
            inMenu = false;
        }
    }

    // Looks the action up by name, so it can be used only after the loop above has created the
    // actions.
    auto addAction = [&](const char* name) {
        intf->addControl(QLatin1String(name),
            new QInterfaceControlAction(actions->fromName(QLatin1String(name))));
    };
    // The range travels as an untyped pointer. The spin boxes here pass arrays of two qint32
    // values at namespace scope, which outlive this constructor; a new range should keep that type
    // and lifetime.
    auto addWidget
        = [&](const char* name, QInterfaceControlType type, QTranslationID text, const char* slot,
              const char* signal, bool followsEnabled, const void* range = nullptr) {
              intf->addControl(QLatin1String(name),
                  new QInterfaceControlWidget(type, text, this, slot, signal,
                      followsEnabled ? SIGNAL(enabled(bool)) : nullptr, range));
          };
    auto addWidget2 = [&](const char* name, QInterfaceControlType type, QTranslationID text,
                          const char* slot, const char* signal, bool followsEnabled) {
        intf->addControl(QLatin1String(name),
            new QInterfaceControlWidget2(
                type, text, this, slot, signal, followsEnabled ? SIGNAL(enabled(bool)) : nullptr));
    };
    // The menu's actions first, in menu order.
    for (const auto& named : menuActions)
        intf->addControl(QLatin1String(named.first), new QInterfaceControlAction(named.second));
    addWidget("spr_sel", QControlScrollBar, noText, SLOT(selPosChanged(int)),
        SIGNAL(setSelPos(int)), false);
    addWidget("spr_sel_lb", QControlLabel, noText, nullptr, SIGNAL(setPosText(QString)), false);
    addWidget("spr_grp_lb", QControlLabel, 91, nullptr, nullptr, false);
    addWidget("spr_grp", QControlSpinBox, noText, SLOT(grpChanged(int)), SIGNAL(setGroup(int)),
        true, itemRange);
    addWidget("spr_num_lb", QControlLabel, 92, nullptr, nullptr, false);
    addWidget("spr_num", QControlSpinBox, noText, SLOT(numChanged(int)), SIGNAL(setNumber(int)),
        true, itemRange);
    addWidget("spr_xaxis_lb", QControlLabel, 93, nullptr, nullptr, false);
    addWidget("spr_xaxis", QControlSpinBox, noText, SLOT(xChanged(int)), SIGNAL(setX(int)), true,
        axisRange);
    addWidget("spr_yaxis_lb", QControlLabel, 94, nullptr, nullptr, false);
    addWidget("spr_yaxis", QControlSpinBox, noText, SLOT(yChanged(int)), SIGNAL(setY(int)), true,
        axisRange);
    for (const char* name : { "spr_prev_grp", "spr_next_grp", "spr_pos_left", "spr_pos_up",
             "spr_pos_right", "spr_pos_down" })
        addAction(name);
    addWidget("spr_dec_load", QControlCheckBox, 101, SLOT(decLoadChanged(bool)),
        SIGNAL(setDecLoad(bool)), true);
    addWidget2("spr_trans_color", QControlCheckBox, 102, SLOT(transChanged(bool)),
        SIGNAL(setTrans(bool)), false);
    addWidget("spr_switch_pal", QControlCheckBox, 103, SLOT(switchPalChanged(bool)),
        SIGNAL(setSwitchPal(bool)), false);
    addWidget("spr_info_lb", QControlLabel, noText, nullptr, SIGNAL(setInfoText(QString)), false);
    addWidget2("spr_onion_skin", QControlCheckBox, 104, SLOT(onionSkinChanged(bool)),
        SIGNAL(setOnionSkin(bool)), true);
    // This bar is looked up under index 0 and index 1 in updateOnionRange, which must give both
    // the same range.
    addWidget2("spr_onion_sel", QControlScrollBar, noText, SLOT(onionSelPosChanged(int)),
        SIGNAL(setOnionSelPos(int)), false);
    addWidget2(
        "spr_onion_lb", QControlLabel, noText, nullptr, SIGNAL(setOnionText(QString)), false);
    for (const char* name : { "spr_align_topleft", "spr_align_topright", "spr_align_bottomleft",
             "spr_align_bottomright", "spr_align_topcenter", "spr_align_bottomcenter",
             "spr_align_centercenter", "spr_align_centerleft", "spr_align_centerright", "spr_prev",
             "spr_next" })
        addAction(name);

    // The boxes take their stored state once they are registered; one that has no widget yet is
    // skipped. No archive is set at this point, so switchPalChanged would return without storing
    // anything.
    if (auto* box
        = qobject_cast<QAbstractButton*>(intf->control(QStringLiteral("spr_trans_color"), 0)))
        box->setChecked(setting("show_trans_color").toBool());
    if (auto* box
        = qobject_cast<QAbstractButton*>(intf->control(QStringLiteral("spr_switch_pal"), 0)))
        box->setChecked(setting("switch_to_imgpal").toBool());
}

QSpritesEditor::~QSpritesEditor()
{
    // Saves the toggle under the key that initialized reads back at the next start.
    if (frameSprAct)
        store("switch_frame_spr", frameSprAct->isChecked());
    // The image editor is also a child of the main window. Deleting it here removes it from that
    // parent, so the window does not delete it again.
    delete imgEdit;
}

bool QSpritesEditor::isModified()
{
    return sprites && sprites->isModified();
}

void QSpritesEditor::initialized()
{
    // Checking the action fires frameSpr, which would switch editors; the guard stops it while the
    // stored state is restored.
    Guard g(guard);
    frameSprAct->setChecked(setting("switch_frame_spr").toBool());
}

// Only changes the pointers; the view is brought up to date by activate. A null project leaves
// both the archive and its record null, which the other methods test for.
void QSpritesEditor::setProject(QProject* p)
{
    project = p;
    sprites = p ? p->sprites() : nullptr;
    data = QSpritesEditorData::of(sprites, true);
}

void QSpritesEditor::activate(bool current)
{
    QInterfaceEditor::activate(current);
    updateEnabled();
    // When not current, only the onion controls are refreshed. The outer guard also makes the
    // onionSelPosChanged call inside updateOnionRange return early, so the renderer is left alone.
    if (!current) {
        Guard g(guard);
        updateOnionRange();
        emit setOnionSkin(data && data->onionSkin);
        return;
    }

    QInterfaceExtraEditor* organizer = intf->extraEditor(QExtraOrganizer);
    // Each connection made from here to the renderer's two has its counterpart in deactivate with
    // the same signature. A connection added here must be added there too, or this editor would
    // keep reacting while another is active.
    if (sprites) {
        connectUnique(sprites, SIGNAL(changed()), intf, SLOT(updateEditorName()));
        connectUnique(sprites, SIGNAL(orderMustBeChanged(QList<uint>)), this,
            SLOT(orderMustBeChanged(QList<uint>)));
        connectUnique(
            sprites, SIGNAL(dataSharing(QList<uint>&)), this, SLOT(dataSharing(QList<uint>&)));
    }
    if (organizer) {
        connectUnique(organizer, SIGNAL(changed(bool)), this, SLOT(orgChanged(bool)));
        connectUnique(organizer, SIGNAL(object(bool)), this, SLOT(orgObject(bool)));
        connectUnique(organizer, SIGNAL(itemClicked(int)), this, SLOT(definePos(int)));
    }
    connectUnique(renderer, SIGNAL(axisChanged(QPoint)), this, SLOT(axisChanged(QPoint)));
    connectUnique(renderer, SIGNAL(cursorChanged(QPoint)), this, SLOT(cursorChanged(QPoint)));

    intf->switchExtraEditor(setting("show_organizer").toBool() ? QExtraOrganizer : QExtraPalettes);

    // The fields the previous editor wrote (a text editor's cursor and
    // encoding) mean nothing here; the position waits for the pointer.
    intf->setStatusText(0, QString());
    showGuidesAndVersion();

    // The frame the animation view left behind; the mode change below
    // forgets it.
    if (frameSprAct->isChecked() && sprites && renderer->currentFrame()) {
        const QAnimationFrame* frame = renderer->currentFrame();
        // A frame may name a sprite the archive lacks; the search result is then out of range and
        // the archive keeps its position. The index is set before updateRange, which shows
        // whatever the archive holds as current.
        const int pos = sprites->find(0, frame->spriteGroup(), frame->spriteIndex());
        if (pos >= 0 && pos < sprites->count())
            sprites->setIndex(uint(pos));
    }

    renderer->lock(false);
    // Mode, onion skin and selection change one after another between this and pause(false), and a
    // final update draws the finished state.
    renderer->pause(true);
    renderer->setRenderMode(QRenderSprite);
    renderer->setOnionSkin(data && data->onionSkin, QSpriteEffect(setting("onion_effect").toInt()),
        setting("onion_opacity").toInt());
    updateRange();
    {
        // Guarded, so that onionSkinChanged and switchPalChanged do not take restored values for
        // edits. transChanged has no guard test: when the box changes, it still hands the setting
        // to the renderer.
        Guard g(guard);
        emit setOnionSkin(data && data->onionSkin);
        emit setSwitchPal(setting("switch_to_imgpal").toBool());
        emit setTrans(setting("show_trans_color").toBool());
    }
    renderer->pause(false);
    renderer->update();
}

void QSpritesEditor::deactivate()
{
    QInterfaceEditor::deactivate();
    if (sprites) {
        disconnect(sprites, SIGNAL(changed()), intf, SLOT(updateEditorName()));
        disconnect(sprites, SIGNAL(orderMustBeChanged(QList<uint>)), this,
            SLOT(orderMustBeChanged(QList<uint>)));
        disconnect(
            sprites, SIGNAL(dataSharing(QList<uint>&)), this, SLOT(dataSharing(QList<uint>&)));
    }
    if (QInterfaceExtraEditor* organizer = intf->extraEditor(QExtraOrganizer)) {
        disconnect(organizer, SIGNAL(changed(bool)), this, SLOT(orgChanged(bool)));
        disconnect(organizer, SIGNAL(object(bool)), this, SLOT(orgObject(bool)));
        disconnect(organizer, SIGNAL(itemClicked(int)), this, SLOT(definePos(int)));
    }
    disconnect(renderer, SIGNAL(axisChanged(QPoint)), this, SLOT(axisChanged(QPoint)));
    disconnect(renderer, SIGNAL(cursorChanged(QPoint)), this, SLOT(cursorChanged(QPoint)));
}

void QSpritesEditor::reconfig()
{
    imgEdit->iconsChanged();
}

void QSpritesEditor::retranslate(QTranslationUnit*)
{
    QTranslationUnit::trMenu(menu, 69);
    imgEdit->retranslate();
}

// Kind 1 means a position among the palettes, any other value one among the sprites. The file
// index is ignored.
void QSpritesEditor::navigateTo(int, int position, int kind)
{
    if (kind == 1)
        palettesDefinePos(position);
    else
        definePos(position);
}

// ---------------------------------------------------------------- helpers

QSprite* QSpritesEditor::currentSprite() const
{
    // The renderer decides which sprite is current, but it is returned only if the archive still
    // holds it. The pointer is compared, not dereferenced, before that is known.
    QSprite* shown = renderer->currentSprite();
    if (!shown || !sprites)
        return nullptr;
    const int pos = sprites->index();
    if (pos >= 0 && pos < sprites->count() && sprites->at(uint(pos)) == shown)
        return shown;
    // After a reordering the shown sprite may sit at another position than the archive's index, so
    // the whole archive is searched before giving up.
    for (int i = 0; i < sprites->count(); ++i)
        if (sprites->at(uint(i)) == shown)
            return shown;
    return nullptr;
}

bool QSpritesEditor::workspaceActive() const
{
    return work && work->active;
}

bool QSpritesEditor::palettesDefinePos(int pos)
{
    // The palettes panel may be another class (a test's stand-in): ask it by
    // name.
    QObject* panel = intf->extraEditor(QExtraPalettes);
    // Returns true only when the panel has the method and the call went through. selPosChanged
    // relies on this: on false it chooses the palette itself.
    if (!panel || panel->metaObject()->indexOfMethod("definePos(int)") < 0)
        return false;
    return QMetaObject::invokeMethod(panel, "definePos", Q_ARG(int, pos));
}

void QSpritesEditor::palettesUpdateRange()
{
    QObject* panel = intf->extraEditor(QExtraPalettes);
    if (panel && panel->metaObject()->indexOfMethod("updateRange()") >= 0)
        QMetaObject::invokeMethod(panel, "updateRange");
}

// ---------------------------------------------------------------- selection

void QSpritesEditor::updateEnabled()
{
    // An empty archive fails the test even with index 0, because 0 is not below a count of 0.
    emit enabled(sprites && sprites->index() >= 0 && sprites->index() < sprites->count());
}

// To be called whenever the number of sprites may have changed. It repairs the bar's range and the
// archive's index first, then refreshes everything that depends on them.
void QSpritesEditor::updateRange()
{
    // Counts are ints: an empty archive's last position is -1, not a wrap.
    const int count = sprites ? sprites->count() : 0;
    if (auto* bar = qobject_cast<QScrollBar*>(intf->control(QStringLiteral("spr_sel"), 0))) {
        // Both setRange and setSelPos can make the bar report a value. The guard swallows those
        // reports, so the selection is processed once, by the explicit call below.
        Guard g(guard);
        bar->setRange(0, qMax(0, count - 1));
        // An index past the end moves to the last sprite: with index 4 and 4 sprites left it
        // becomes 3. An empty archive gets 0.
        if (sprites && (sprites->index() < 0 || sprites->index() >= count))
            sprites->setIndex(uint(qMax(0, count - 1)));
        emit setSelPos(sprites ? sprites->index() : 0);
    }
    updateOnionRange();
    updateEnabled();
    selPosChanged(sprites ? sprites->index() : 0);
    palettesUpdateRange();
    if (auto* organizer = qobject_cast<QOrganizerEditor*>(intf->extraEditor(QExtraOrganizer)))
        organizer->updateEnabled();
}

// The central step of every selection. Under the guard it does nothing at all, so code that moves
// the bar while guarded has to call it afterwards if the view must follow.
void QSpritesEditor::selPosChanged(int value)
{
    if (guard > 0)
        return;
    switchToThisEditor();
    value = qMax(0, value);
    if (sprites)
        sprites->setIndex(uint(value));
    // Must come before currentSprite, which asks the renderer what it shows; otherwise the fields
    // would be filled from the previous sprite.
    renderer->setIndex(uint(value));

    if (QSprite* sprite = currentSprite()) {
        const QImageInfo info = renderer->imageInfo();
        {
            // Filling the spin boxes makes them report changes; unguarded, these would come back
            // through grpChanged, xChanged and the like as edits of the sprite.
            Guard g(guard);
            // Positions count from 0 but are shown from 1: position 2 of 10 reads "3 / 10".
            emit setPosText(tr("%1 / %2").arg(value + 1).arg(sprites->count()));
            emit setGroup(sprite->itemGroup());
            emit setNumber(sprite->itemIndex());
            setAxis(sprite->offsetX(), sprite->offsetY());
            emit setDecLoad(sprite->flag(DecompressOnLoad));
            emit setInfoText(tr("%1 x %2 px (%3 bit) - %4")
                                 .arg(info.width)
                                 .arg(info.height)
                                 .arg(int(formatToDepth(info.format)))
                                 .arg(sprite->imageIsShared() ? tr("shared") : tr("unique")));
        }
        QSpritePalette* palette = sprite->palette();
        if (palette && sprites->paletteCount() > 0 && setting("switch_to_imgpal").toBool()) {
            const int pos = int(palette->index());
            // Once the panel has taken the position, the palette and the redraw are left to it, so
            // the last two calls of this method are skipped.
            if (palettesDefinePos(pos))
                return;
            // Without a palettes panel to take it, choose the sprite's
            // palette here as the panel would.
            sprites->setPaletteIndex(pos);
        }
    } else {
        // Reached with an empty archive or no project: the fields are reset under the guard, so
        // that the zeros are not taken as edits.
        Guard g(guard);
        emit setPosText(QStringLiteral("0 / 0"));
        emit setGroup(0);
        emit setNumber(0);
        emit setX(0);
        emit setY(0);
        emit setDecLoad(false);
        emit setInfoText(tr("No image"));
    }
    renderer->setPalette(sprites ? sprites->paletteIndex() : -1);
    renderer->update();
}

// Brings the position into range first: in an archive of 5, position 9 becomes 4 and -1 becomes 0.
// With no sprites the upper limit gives -1, which the lower limit then lifts to 0, so the order of
// the two matters.
void QSpritesEditor::definePos(int pos)
{
    const int count = sprites ? sprites->count() : 0;
    if (pos >= count)
        pos = count - 1;
    pos = qMax(0, pos);
    // Read before the emission, because selPosChanged overwrites the index. A scroll bar does not
    // report a value it already has, so an unchanged position needs the direct call to refresh the
    // view.
    const int before = sprites ? sprites->index() : 0;
    emit setSelPos(pos);
    if (pos == before)
        selPosChanged(pos);
}

void QSpritesEditor::updateSel()
{
    selPosChanged(sprites ? sprites->index() : 0);
}

void QSpritesEditor::imgEditClosed()
{
    {
        // Under this guard updateRange only sets ranges and indexes; its own calls to
        // selPosChanged and onionSelPosChanged return at once. They are made after the block, when
        // all the controls are consistent.
        Guard g(guard);
        updateRange();
        emit setSelPos(sprites ? sprites->index() : 0);
        emit setOnionSelPos(data ? int(data->onionIndex) : 0);
    }
    onionSelPosChanged(data ? int(data->onionIndex) : 0);
    selPosChanged(sprites ? sprites->index() : 0);
}

void QSpritesEditor::prevSpr()
{
    if (sprites && sprites->index() > 0)
        emit setSelPos(sprites->index() - 1);
}

void QSpritesEditor::nextSpr()
{
    if (sprites && sprites->index() < sprites->count())
        emit setSelPos(sprites->index() + 1);
}

void QSpritesEditor::prevGrp()
{
    switchToThisEditor();
    // previousGroup gives a position in the archive, not a group number, so it can go straight to
    // the scroll bar.
    if (QSprite* sprite = currentSprite())
        emit setSelPos(int(sprite->previousGroup()));
}

void QSpritesEditor::nextGrp()
{
    switchToThisEditor();
    if (QSprite* sprite = currentSprite())
        emit setSelPos(int(sprite->nextGroup()));
}

// The new state is not used here: any toggle while this editor is active switches to it, and
// activate reads the action to decide whether to follow the animation frame.
void QSpritesEditor::frameSpr(bool)
{
    if (guard == 0 && active)
        intf->switchEditor(QEditorSprites);
}

// Answers the organizer's question which list it should work on: the palettes for secondary, the
// sprites otherwise, null without an archive.
QOrganizableObject* QSpritesEditor::orgObject(bool secondary)
{
    if (!sprites)
        return nullptr;
    if (secondary)
        return sprites->palettes();
    return sprites.data();
}

void QSpritesEditor::orgChanged(bool secondary)
{
    if (!sprites)
        return;
    if (secondary) {
        // The palettes panel follows its own palette; the inert one has none.
        return;
    }
    // The sprite may have moved, so it is looked up again by group and number from the start. If
    // the lookup gives -1, definePos turns it into position 0.
    if (QSprite* sprite = currentSprite())
        definePos(sprites->find(0, sprite->itemGroup(), sprite->itemIndex()));
    else {
        // The shown sprite was removed and deleted (the renderer's guard has
        // let go of it already): the position now shows its follower.
        renderer->reset();
        updateRange();
    }
}

void QSpritesEditor::cursorChanged(QPoint pos)
{
    intf->setStatusText(0, tr("Position: %1, %2").arg(pos.x()).arg(pos.y()));
    showGuidesAndVersion();
}

void QSpritesEditor::showGuidesAndVersion()
{
    // A horizontal guide is fixed by its y coordinate and a vertical one by its x, hence the
    // crossed order.
    intf->setStatusText(1,
        tr("Horizontal guide: %1, Vertical guide: %2")
            .arg(renderer->guidePos().y())
            .arg(renderer->guidePos().x()));
    // The version packs four bytes with the major one on top: 0x01020304 is shown as 1.2.3.4.
    // Without an archive it reads 0.0.0.0.
    const uint v = sprites ? sprites->getVersion() : 0;
    intf->setStatusText(2,
        tr("Version: %1.%2.%3.%4")
            .arg((v >> 24) & 0xFF)
            .arg((v >> 16) & 0xFF)
            .arg((v >> 8) & 0xFF)
            .arg(v & 0xFF));
}

// ---------------------------------------------------------------- properties

void QSpritesEditor::setAxis(int x, int y)
{
    // The setting flips the sign on display only. An offset of 30 is shown as -30, and xChanged
    // turns a typed -30 back into 30, so the sprite stores the same value either way. Display and
    // edit must flip together.
    const bool reverse = setting("reverse_spr_axis").toBool();
    emit setX(reverse ? -x : x);
    emit setY(reverse ? -y : y);
}

void QSpritesEditor::setAxisX(int x)
{
    emit setX(setting("reverse_spr_axis").toBool() ? -x : x);
}

void QSpritesEditor::setAxisY(int y)
{
    emit setY(setting("reverse_spr_axis").toBool() ? -y : y);
}

// Runs only for the user's input: changes made under the guard, or while the workspace is
// inactive, are dropped. The other three number fields follow the same rule.
void QSpritesEditor::grpChanged(int value)
{
    if (guard > 0 || !workspaceActive())
        return;
    if (QSprite* sprite = currentSprite())
        sprite->setItemGroup(value);
}

void QSpritesEditor::numChanged(int value)
{
    if (guard > 0 || !workspaceActive())
        return;
    if (QSprite* sprite = currentSprite())
        sprite->setItemIndex(value);
}

void QSpritesEditor::xChanged(int value)
{
    if (guard > 0 || !workspaceActive())
        return;
    if (QSprite* sprite = currentSprite()) {
        sprite->setOffsetX(setting("reverse_spr_axis").toBool() ? -value : value);
        // The offset alone does not move the picture; the renderer has to be told to place the
        // sprite again.
        renderer->updatePos();
    }
}

void QSpritesEditor::yChanged(int value)
{
    if (guard > 0 || !workspaceActive())
        return;
    if (QSprite* sprite = currentSprite()) {
        sprite->setOffsetY(setting("reverse_spr_axis").toBool() ? -value : value);
        renderer->updatePos();
    }
}

void QSpritesEditor::axisChanged(QPoint axis)
{
    // The axis comes from the renderer and is only shown here; the guard keeps xChanged and
    // yChanged from writing it to the sprite.
    Guard g(guard);
    setAxis(axis.x(), axis.y());
}

void QSpritesEditor::axisLeft()
{
    QSprite* sprite = currentSprite();
    if (!workspaceActive() || !sprite)
        return;
    // The offset is the axis point measured from the image's left edge. Raising it by one moves
    // the picture one pixel left against the fixed axis, which is why left adds and right
    // subtracts.
    sprite->setOffsetX(sprite->offsetX() + 1);
    {
        // The sprite has been changed already, so the field is updated under the guard to avoid a
        // second write through xChanged.
        Guard g(guard);
        setAxisX(sprite->offsetX());
    }
    renderer->updatePos();
}

void QSpritesEditor::axisRight()
{
    QSprite* sprite = currentSprite();
    if (!workspaceActive() || !sprite)
        return;
    sprite->setOffsetX(sprite->offsetX() - 1);
    {
        Guard g(guard);
        setAxisX(sprite->offsetX());
    }
    renderer->updatePos();
}

void QSpritesEditor::axisUp()
{
    QSprite* sprite = currentSprite();
    if (!workspaceActive() || !sprite)
        return;
    // The same as for left: the offset counts down from the top edge, so a larger one lifts the
    // picture.
    sprite->setOffsetY(sprite->offsetY() + 1);
    {
        Guard g(guard);
        setAxisY(sprite->offsetY());
    }
    renderer->updatePos();
}

void QSpritesEditor::axisDown()
{
    QSprite* sprite = currentSprite();
    if (!workspaceActive() || !sprite)
        return;
    sprite->setOffsetY(sprite->offsetY() - 1);
    {
        Guard g(guard);
        setAxisY(sprite->offsetY());
    }
    renderer->updatePos();
}

// Places a point of the image on the guides. Each part counts half sizes: 0 is left or top, 1 the
// middle, 2 right or bottom. For a 101 x 50 image with the guides at (10, 0), parts 1 and 2 give x
// = 101 / 2 - 10 = 40, with the half rounded down, and y = 50 - 0 = 50.
void QSpritesEditor::alignWith(int xPart, int yPart)
{
    if (!workspaceActive() || !currentSprite())
        return;
    const QImageInfo info = renderer->imageInfo();
    const int w = int(info.width);
    const int h = int(info.height);
    const QPoint g = renderer->guidePos();
    // Not guarded: the axis controls pass the values on as edits.
    setAxis(w * xPart / 2 - g.x(), h * yPart / 2 - g.y());
}

void QSpritesEditor::alignTopLeft()
{
    alignWith(0, 0);
}

void QSpritesEditor::alignTopCenter()
{
    alignWith(1, 0);
}

void QSpritesEditor::alignTopRight()
{
    alignWith(2, 0);
}

void QSpritesEditor::alignCenterLeft()
{
    alignWith(0, 1);
}

void QSpritesEditor::alignCenterCenter()
{
    alignWith(1, 1);
}

void QSpritesEditor::alignCenterRight()
{
    alignWith(2, 1);
}

void QSpritesEditor::alignBotLeft()
{
    alignWith(0, 2);
}

void QSpritesEditor::alignBotCenter()
{
    alignWith(1, 2);
}

// For a 40 x 30 image with the guides at (0, 0) this sets the axis to (40, 30), just past the last
// pixel at (39, 29).
void QSpritesEditor::alignBotRight()
{
    alignWith(2, 2);
}

void QSpritesEditor::decLoadChanged(bool checked)
{
    if (guard > 0)
        return;
    if (QSprite* sprite = currentSprite())
        sprite->setFlag(DecompressOnLoad, checked);
}

// Works without a guard test, so the value restored by activate reaches the renderer as well;
// storing the same setting again changes nothing.
void QSpritesEditor::transChanged(bool checked)
{
    store("show_trans_color", checked);
    renderer->setViewTransColor(checked);
}

void QSpritesEditor::switchPalChanged(bool checked)
{
    if (guard > 0 || !sprites)
        return;
    // Stored before the refresh, because selPosChanged reads the setting to decide whether to
    // select the sprite's own palette.
    store("switch_to_imgpal", checked);
    if (active)
        selPosChanged(sprites->index());
}

// ---------------------------------------------------------------- onion skin

void QSpritesEditor::onionSkinChanged(bool checked)
{
    if (guard > 0 || !workspaceActive() || !data)
        return;
    data->onionSkin = checked;
    renderer->setOnionSkin(
        checked, QSpriteEffect(setting("onion_effect").toInt()), setting("onion_opacity").toInt());
    // Switching the effect on or off also moves the onion image to the current sprite. The old
    // position is read before the emission, since onionSelPosChanged overwrites it.
    const int pos = sprites ? sprites->index() : 0;
    const int before = int(data->onionIndex);
    emit setOnionSelPos(pos);
    // An unchanged position is not reported back; the new effect still needs
    // the onion image made again.
    if (pos == before)
        onionSelPosChanged(pos);
    renderer->update();
}

// Keeps the position in the archive's record, passes it to the renderer and describes the sprite
// there: position 2 of 10, holding group 0 and number 5, reads "3 / 10 (0, 5)". An empty archive
// shows "0 / 0".
void QSpritesEditor::onionSelPosChanged(int value)
{
    if (guard > 0 || !workspaceActive() || !data)
        return;
    value = qMax(0, value);
    data->onionIndex = uint(value);
    renderer->setOnionIndex(uint(value));
    renderer->update();
    const int count = sprites ? sprites->count() : 0;
    if (value < count) {
        const QSprite* onion = sprites->at(uint(value));
        emit setOnionText(tr("%1 / %2 (%3, %4)")
                              .arg(value + 1)
                              .arg(count)
                              .arg(onion->itemGroup())
                              .arg(onion->itemIndex()));
    } else {
        emit setOnionText(QStringLiteral("0 / 0"));
    }
}

void QSpritesEditor::updateOnionRange()
{
    const int count = sprites ? sprites->count() : 0;
    {
        // Shrinking a range can make a bar report a clamped value; the guard holds that back until
        // the record itself has been corrected.
        Guard g(guard);
        for (unsigned int i = 0; i < 2; ++i)
            if (auto* bar
                = qobject_cast<QScrollBar*>(intf->control(QStringLiteral("spr_onion_sel"), i)))
                bar->setRange(0, qMax(0, count - 1));
        // With 5 sprites left, an onion position of 7 becomes 4; with none left it becomes 0.
        if (data && int(data->onionIndex) >= count)
            data->onionIndex = uint(qMax(0, count - 1));
        emit setOnionSelPos(data ? int(data->onionIndex) : 0);
    }
    // This block's guard is released by now, but the counter may still be raised by a caller, as
    // in activate or imgEditClosed; the call then does nothing.
    onionSelPosChanged(data ? int(data->onionIndex) : 0);
}

// ---------------------------------------------------------------- commands

// Through the archive, not its stack: a step holding thousands of changes
// (a batch tool, layers saved back) then runs the archive's checks and tells
// the views once, not once for each change it takes back. With nothing to
// take back the archive is left as it is, not counted as modified.
void QSpritesEditor::undo()
{
    if (!sprites)
        return;
    if (sprites->undoStack()->canUndo())
        sprites->undo();
    // A step can add or remove sprites, so the ranges, the position and the shown sprite are
    // brought back in line with the archive.
    updateRange();
}

void QSpritesEditor::redo()
{
    if (!sprites)
        return;
    // As in undo, the stack is asked first and the archive does the work, and the view is
    // refreshed in either case.
    if (sprites->undoStack()->canRedo())
        sprites->redo();
    updateRange();
}
