/*
 * Builds the palette menu and panel controls and uses them to select, recolour, load, save and
 * apply the palettes of the project's sprite archive. The current position is kept in the archive;
 * selPosChanged() loads the palette there into the controls. Edits in the colour grid travel the
 * other way, through changed() to writeBack(). The busy count keeps the two directions apart:
 * while a Busy exists, the slots that test it ignore what the controls report. Operations that
 * change the number of palettes call updateRange() before a position is shown again.
 */
#include "editors/intf_pal.h"

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "dialogs/editdlgs.h"
#include "dialogs/paldlgs.h"
#include "dialogs/paleditor.h"
#include "editors/intf_org.h"
#include "editors/stillshown.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "foundation/palfile.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "managers/actionman.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "render/palwidget.h"
#include "render/sprrender.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Entry carries these lists as bare pointers without a length; each one closes with -1.
const int spritesEditorOnly[] = { 1, -1 };
const int spritesAndAnimations[] = { 1, 2, -1 };
const int allEditors[] = { 8, -1 };

// Group and index spin boxes: 0..65535.
const qint32 numberRange[2] = { 0, 65535 };

const char openFilter[] = " (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;"
                          "Adobe Color Table (*.act);;Personal Computer eXchange (*.pcx);;"
                          "Portable Network Graphic (*.png);;Bitmap (*.bmp);;"
                          "RIFF / Jasc Palette (*.pal);;Adobe Color Swatch (*.aco);;"
                          "Adobe Swatch Exchange (*.ase);;Corel Painter Swatches (*.txt)";

QString paletteFilter()
{
    return QTranslationUnit::trText(429) + QLatin1String(openFilter);
}

// A missing key or a missing configMan reads as false. In that case del() removes without asking,
// and add() neither sorts the files nor shows its dialog for group and index.
bool setting(const char* key)
{
    return configMan && configMan->settings.value(QLatin1String(key)).toBool();
}

// Prepares a buffer for readPaletteFile(), so that an entry the reader does not write is opaque
// black rather than uninitialised memory.
void fillBlack(QRGBA (&colours)[256])
{
    std::fill(std::begin(colours), std::end(colours), QRGBA(0, 0, 0, 255));
}

// The files in a list, one a line, for a message.
QString fileList(const QStringList& files)
{
    QStringList names;
    for (const QString& f : files)
        names << QFileInfo(f).fileName();
    return names.join(QLatin1Char('\n'));
}

} // namespace

QPalettesEditor::QPalettesEditor(QInterface* intf)
    : intf(intf)
{
    QMainWindow* window = intf->mainWindow();
    if (auto* work = qobject_cast<QAnimSpriteWorkspace*>(intf->workspace(QWorkspaceAnimSprite)))
        render = work->render;

    palMenu = new QMenu(window ? window->menuBar() : nullptr);
    if (window && window->menuBar()) {
        // The menu becomes the sixth one: it goes in front of the present sixth if there is one,
        // and with exactly five menus appending gives the same place.
        const QList<QAction*> menus = window->menuBar()->actions();
        if (menus.size() > 5)
            window->menuBar()->insertMenu(menus.at(5), palMenu);
        else
            window->menuBar()->addMenu(palMenu);
    }

    // follows decides whether the action is tied to enabled(bool). Entries such as pal_add leave
    // it false, since they must stay usable when the archive has no palette and updateEnabled()
    // emits false.
    struct Entry {
        const char* name;
        QTranslationID text;
        const char* slot;
        bool checkable;
        bool follows;
        const int* scope;
    };
    const Entry menuEntries[] = {
        { "pal_clear", 117, SLOT(clear()), false, false, spritesEditorOnly },
        { "pal_clear_unused", 118, SLOT(clearUnused()), false, false, spritesEditorOnly },
        { "pal_add", 119, SLOT(add()), false, false, spritesEditorOnly },
        { "pal_delete", 120, SLOT(del()), false, true, spritesEditorOnly },
        { "pal_delete_duplicates", 121, SLOT(delDupl()), false, true, spritesEditorOnly },
        { "pal_open", 122, SLOT(open()), false, true, spritesEditorOnly },
        { "pal_save", 123, SLOT(save()), false, true, spritesEditorOnly },
        { "pal_switch_count", 124, SLOT(switchCount()), false, true, spritesEditorOnly },
        { "pal_remap", 125, SLOT(remap()), true, true, spritesAndAnimations },
        { "pal_undo", 126, SLOT(undo()), false, true, spritesEditorOnly },
        { "pal_redo", 127, SLOT(redo()), false, true, spritesEditorOnly },
        { "pal_switch_color", 128, SLOT(switchColor()), false, true, spritesEditorOnly },
        { "pal_pick_color", 129, SLOT(pickColor(bool)), true, true, spritesEditorOnly },
        { "pal_set_color", 130, SLOT(setColor()), false, true, spritesEditorOnly },
        { "pal_apply_sprite", 131, SLOT(setSprPal()), false, true, spritesEditorOnly },
        { "pal_apply_group", 132, SLOT(setGrpPal()), false, true, spritesEditorOnly },
        { "pal_advanced", 133, SLOT(advanced()), false, false, allEditors },
    };
    const Entry otherEntries[] = {
        { "pal_prev_grp", 136, SLOT(prevGrp()), false, true, spritesEditorOnly },
        { "pal_next_grp", 137, SLOT(nextGrp()), false, true, spritesEditorOnly },
        { "pal_prev", 138, SLOT(prevPal()), false, true, spritesEditorOnly },
        { "pal_next", 139, SLOT(nextPal()), false, true, spritesEditorOnly },
    };
    QActionManager* actions = intf->actionManager();
    auto make = [&](const Entry& e) {
        return actions->add(e.scope, QLatin1String(e.name), e.text, e.checkable, this, e.slot,
            e.follows ? SIGNAL(enabled(bool)) : nullptr);
    };
    QList<QAction*> menuActions;
    for (const Entry& e : menuEntries) {
        QAction* a = make(e);
        menuActions << a;
        palMenu->addAction(a);
        const QByteArray name(e.name);
        if (name == "pal_save" || name == "pal_remap" || name == "pal_apply_group")
            palMenu->addSeparator();
    }
    // These two are found by their position in menuEntries, pal_pick_color at 12 and pal_remap at
    // 8. Inserting or reordering entries above them means adjusting both numbers.
    pickAction = menuActions.at(12);
    remapAction = menuActions.at(8);
    QAction* other[4];
    for (int i = 0; i < 4; ++i)
        other[i] = make(otherEntries[i]);

    for (int i = 0; i < menuActions.size(); ++i)
        intf->addControl(QLatin1String(menuEntries[i].name),
            new QInterfaceControlAction(menuActions.at(i)));
    // Navigation runs through this scroll bar: setSelPos() moves it, and its new value comes back
    // to selPosChanged(). That is why prevPal(), nextPal() and the group steps do no more than
    // emit setSelPos().
    intf->addControl(QStringLiteral("pal_sel"),
        new QInterfaceControlWidget(QControlScrollBar, 0, this, SLOT(selPosChanged(int)),
            SIGNAL(setSelPos(int)), nullptr));
    intf->addControl(QStringLiteral("pal_sel_lb"),
        new QInterfaceControlWidget(
            QControlLabel, 0, this, nullptr, SIGNAL(setPosText(QString)), nullptr));
    intf->addControl(QStringLiteral("pal_grp_lb"),
        new QInterfaceControlWidget(QControlLabel, 134, this, nullptr, nullptr, nullptr));
    intf->addControl(QStringLiteral("pal_grp"),
        new QInterfaceControlWidget(QControlSpinBox, 0, this, SLOT(grpChanged(int)),
            SIGNAL(setGroup(int)), SIGNAL(enabled(bool)), numberRange));
    intf->addControl(QStringLiteral("pal_num_lb"),
        new QInterfaceControlWidget(QControlLabel, 135, this, nullptr, nullptr, nullptr));
    intf->addControl(QStringLiteral("pal_num"),
        new QInterfaceControlWidget(QControlSpinBox, 0, this, SLOT(numChanged(int)),
            SIGNAL(setNumber(int)), SIGNAL(enabled(bool)), numberRange));
    intf->addControl(QStringLiteral("pal_prev_grp"), new QInterfaceControlAction(other[0]));
    intf->addControl(QStringLiteral("pal_next_grp"), new QInterfaceControlAction(other[1]));
    intf->addControl(QStringLiteral("pal_view"),
        new QInterfaceControlWidget(QControlPalette, 0, this, SLOT(changed()),
            SIGNAL(setColorCount(ushort)), nullptr));
    intf->addControl(QStringLiteral("pal_prev"), new QInterfaceControlAction(other[2]));
    intf->addControl(QStringLiteral("pal_next"), new QInterfaceControlAction(other[3]));

    palView = qobject_cast<QPaletteWidget*>(intf->control(QStringLiteral("pal_view"), 0));
    if (palView) {
        // changed() already reaches the panel through the control.
        connect(palView, &QPaletteWidget::colorMoved, this, &QPalettesEditor::colorMoved);
        connect(palView, &QPaletteWidget::colorDblClick, this, &QPalettesEditor::colorDblClicked);
    }

    remapDlg = new RemapDlg(window);
    // Rows added, deleted or cleared in the window change the mapping as an
    // edited cell does.
    connect(remapDlg, &RemapDlg::updateView, this,
        [this] { remapChanged(QModelIndex(), QModelIndex()); });
}

QPalettesEditor::~QPalettesEditor()
{
    delete remapDlg.data();
}

QWidget* QPalettesEditor::mainWindow() const
{
    return intf->mainWindow();
}

QRGBPalette* QPalettesEditor::viewPalette() const
{
    return palView ? palView->palette() : nullptr;
}

int QPalettesEditor::position() const
{
    return sprites ? sprites->paletteIndex() : 0;
}

int QPalettesEditor::paletteCount() const
{
    return sprites ? sprites->paletteCount() : 0;
}

QSpritePalette* QPalettesEditor::current() const
{
    // A negative position names no palette either.
    return sprites ? sprites->paletteAt(uint(position())) : nullptr;
}

QString QPalettesEditor::startFolder() const
{
    return project ? project->folders.value(QStringLiteral("proj_path")) : QString();
}

// Switching runs other editors' code, so a palette pointer taken before the call may be stale
// afterwards. Callers that go on to use one fetch it again, as switchCount() and setColor() do.
void QPalettesEditor::toSpritesEditor()
{
    if (intf->currentEditor() != QEditorSprites)
        intf->switchEditor(QEditorSprites);
}

void QPalettesEditor::redraw()
{
    if (!render)
        return;
    render->setPalette(position());
    render->update();
}

void QPalettesEditor::refreshSpritesEditor()
{
    QInterfaceEditor* editor = intf->editor(QEditorSprites);
    // definePos is called by name because the base editor type is all that is known here. The
    // lookup beforehand avoids Qt's runtime warning when the editor has no such method.
    if (editor && sprites && editor->metaObject()->indexOfMethod("definePos(int)") >= 0)
        QMetaObject::invokeMethod(editor, "definePos", Q_ARG(int, sprites->index()));
}

void QPalettesEditor::retranslate(QTranslationUnit*)
{
    QTranslationUnit::trMenu(palMenu, 116);
}

// --- Life cycle

void QPalettesEditor::activate(bool shown)
{
    QInterfaceExtraEditor::activate(shown);
    updateEnabled();
    if (!shown)
        return;
    if (render)
        connectUnique(render, SIGNAL(colorCaptured(uchar)), this, SLOT(colorCaptured(uchar)));
    {
        // updateRange() ends with a selPosChanged() of its own, which returns at once under this
        // Busy. The palette is therefore loaded once, by the call after the block.
        Busy b(this);
        updateRange();
        emit setSelPos(position());
    }
    selPosChanged(position());
}

void QPalettesEditor::deactivate()
{
    QInterfaceExtraEditor::deactivate();
    if (render)
        disconnect(render, SIGNAL(colorCaptured(uchar)), this, SLOT(colorCaptured(uchar)));
    {
        // Under Busy, pickColor() ignores the action being unchecked. Otherwise it would call
        // toSpritesEditor() and could switch editors in the middle of the deactivation. Capture is
        // then turned off directly below.
        Busy b(this);
        pickAction->setChecked(false);
    }
    if (render)
        render->setColorCapture(false);
}

void QPalettesEditor::setProject(QProject* p)
{
    project = p;
    // Only the panel's own connection is cut: the remap window's view and
    // any other listener of the model keep theirs.
    if (remapModel)
        disconnect(remapModel, &QRemapModel::dataChanged, this, &QPalettesEditor::remapChanged);
    sprites = p ? p->sprites() : nullptr;
    remapModel = sprites ? sprites->remapModel() : nullptr;
    // Has to follow the assignment of sprites, which current() reads. With a null project sprites,
    // remapModel and currPal all become null, and the remap window is given a null model.
    currPal = current();
    if (remapDlg)
        remapDlg->setModel(remapModel);
    if (remapModel) {
        disconnect(remapModel, &QRemapModel::dataChanged, this, &QPalettesEditor::remapChanged);
        connect(remapModel, &QRemapModel::dataChanged, this, &QPalettesEditor::remapChanged);
    }
}

// --- Selection

void QPalettesEditor::definePos(int pos)
{
    {
        // The bar's reply is suppressed and selPosChanged() called directly instead. A scroll bar
        // signals nothing when its value stays the same, so relying on it would skip the refresh
        // when pos is already selected.
        Busy b(this);
        emit setSelPos(pos);
    }
    selPosChanged(pos);
}

void QPalettesEditor::updateRange()
{
    const int count = paletteCount();
    if (auto* bar = qobject_cast<QScrollBar*>(intf->control(QStringLiteral("pal_sel"), 0))) {
        // Changing the range can make the bar clamp its value and signal it. Busy keeps that from
        // being taken as a selection while the archive's own position is still being corrected.
        Busy b(this);
        bar->setRange(0, std::max(count - 1, 0));
        // Brings a stale position back to the last palette: with 3 palettes, position 5 becomes 2.
        // As an unsigned number -1 is huge, so it also becomes 2. An empty archive gets 0.
        if (sprites && uint(position()) >= uint(count))
            sprites->setPaletteIndex(std::max(count - 1, 0));
        emit setSelPos(position());
    }
    updateEnabled();
    selPosChanged(position());
    // The organizer's buttons depend on whether its list has rows, which may just have changed.
    if (auto* org = qobject_cast<QOrganizerEditor*>(intf->extraEditor(QExtraOrganizer)))
        org->updateEnabled();
}

void QPalettesEditor::updateEnabled()
{
    // One unsigned comparison covers all cases: -1 turns into a huge number and fails, and an
    // empty archive fails as 0 < 0.
    emit enabled(uint(position()) < uint(paletteCount()));
}

void QPalettesEditor::selPosChanged(int v)
{
    if (busy > 0 || !sprites)
        return;
    sprites->setPaletteIndex(v);
    QRGBPalette* pal = viewPalette();
    if (v >= 0 && v < sprites->paletteCount()) {
        QSpritePalette* p = sprites->paletteAt(uint(v));
        {
            // Filling the spin boxes and the grid makes them report changes. Without Busy,
            // grpChanged(), numChanged() and changed() would treat the values being loaded as
            // edits and write them to the palette.
            Busy b(this);
            currPal = p;
            // Positions count from 0 but are shown from 1, so the first of 12 palettes reads "1 /
            // 12".
            emit setPosText(QStringLiteral("%1 / %2").arg(v + 1).arg(sprites->paletteCount()));
            emit setGroup(p->itemGroup());
            emit setNumber(p->itemIndex());
            if (p->colors() && pal)
                pal->fromPalette(p->colors());
            if (palView)
                palView->flatten();
        }
        emit setColorCount(p->colorCount());
        redraw();
    } else {
        Busy b(this);
        currPal = nullptr;
        emit setPosText(QStringLiteral("0 / 0"));
        emit setGroup(0);
        emit setNumber(0);
        // Entry 255 keeps its colour.
        if (pal)
            pal->gradient(0, QRGB(0, 0, 0), 255, QRGB(0, 0, 0));
    }
}

void QPalettesEditor::prevPal()
{
    if (position() != 0)
        emit setSelPos(position() - 1);
}

void QPalettesEditor::nextPal()
{
    // The last position passes this test too: with 5 palettes, position 4 emits 5, which a bar
    // ranging from 0 to 4 holds at 4.
    if (uint(position()) < uint(paletteCount()))
        emit setSelPos(position() + 1);
}

void QPalettesEditor::prevGrp()
{
    // previousGroup() yields a position in the palette list, not a group number, since its result
    // goes straight to setSelPos().
    if (QSpritePalette* p = current())
        emit setSelPos(int(p->previousGroup()));
}

void QPalettesEditor::nextGrp()
{
    if (QSpritePalette* p = current())
        emit setSelPos(int(p->nextGroup()));
}

void QPalettesEditor::grpChanged(int v)
{
    // Tells a number typed by the user from one that selPosChanged() has just put into the box;
    // the latter must not be stored again.
    if (busy > 0)
        return;
    if (QSpritePalette* p = current())
        p->setItemGroup(v);
}

void QPalettesEditor::numChanged(int v)
{
    if (busy > 0)
        return;
    if (QSpritePalette* p = current())
        p->setItemIndex(v);
}

// --- Colours

void QPalettesEditor::writeBack()
{
    // The grid works on a copy of the colours that selPosChanged() loaded with fromPalette(). This
    // is the return path, and it does nothing if the palette or the grid is missing.
    QSpritePalette* p = current();
    QRGBPalette* pal = viewPalette();
    if (!p || !pal)
        return;
    QRGBA colours[256];
    pal->toPalette(colours);
    p->setColors(colours, AskToShare);
}

void QPalettesEditor::changed()
{
    if (busy > 0 || !active || !current())
        return;
    writeBack();
}

void QPalettesEditor::colorMoved(ushort, ushort)
{
    QSpritePalette* p = current();
    QRGBPalette* pal = viewPalette();
    if (!active || !p || !pal)
        return;
    // The grid reports a drag as changed() too, and that write-back has
    // already run unless the panel was busy; a second one would only add an
    // undo step that changes nothing and ask the share question again.
    QRGBA colours[256];
    pal->toPalette(colours);
    if (!p->colors() || std::memcmp(colours, p->colors(), sizeof colours) != 0)
        writeBack();
    redraw();
}

void QPalettesEditor::setColor()
{
    if (!current() || !palView)
        return;
    toSpritesEditor();
    QRGBPalette* pal = viewPalette();
    if (!current() || !pal)
        return;
    const QColor colour = QStdDialogs::getColor(pal->colorAt(palView->firstSelection()),
        mainWindow(), tr("Color"), QColorDialog::ShowAlphaChannel);
    // An invalid colour is how the dialog reports that it was cancelled.
    if (!colour.isValid())
        return;
    const bool* mask = *palView->selection();
    if (std::none_of(mask, mask + 256, [](bool on) { return on; }))
        return;
    {
        // The grid's own report is held back here and changed() called once afterwards, so
        // recolouring any number of selected entries makes a single write-back.
        Busy b(this);
        pal->setColor(palView->selection(), QRGBA(colour));
    }
    changed();
    redraw();
}

void QPalettesEditor::colorDblClicked(ushort)
{
    setColor();
}

void QPalettesEditor::switchColor()
{
    if (!current() || !palView)
        return;
    toSpritesEditor();
    const bool* mask = *palView->selection();
    if (!current() || std::none_of(mask, mask + 256, [](bool on) { return on; }))
        return;
    // The grid reports the change, which writes it back.
    viewPalette()->switchColors(palView->selection(), false);
    redraw();
}

void QPalettesEditor::undo()
{
    if (!current() || !palView)
        return;
    toSpritesEditor();
    palView->undo();
    redraw();
}

void QPalettesEditor::redo()
{
    if (!current() || !palView)
        return;
    toSpritesEditor();
    palView->redo();
    redraw();
}

void QPalettesEditor::pickColor(bool checked)
{
    if (busy > 0 || !current())
        return;
    toSpritesEditor();
    if (render)
        render->setColorCapture(checked);
}

// Adds the captured entry to the selection without clearing it, so several picks in a row build up
// one selection. An uchar reaches at most 255, the last entry of the mask.
void QPalettesEditor::colorCaptured(uchar index)
{
    if (!palView)
        return;
    (*palView->selection())[index] = true;
    // The mask was written directly, behind the widget's back, so the repaint has to be requested
    // here.
    palView->update();
}

void QPalettesEditor::switchCount()
{
    QSpritePalette* p = current();
    if (!p)
        return;
    toSpritesEditor();
    if (!(p = current()))
        return;
    // Toggles between two sizes: 32 becomes 256, and any other count, 256 included, becomes 32.
    p->setColorCount(p->colorCount() == 32 ? 256 : 32);
    selPosChanged(position());
}

// --- Remapping

void QPalettesEditor::remap()
{
    if (remapDlg)
        remapDlg->show();
}

void QPalettesEditor::remapChanged(const QModelIndex&, const QModelIndex&)
{
    // In the sprites editor reloading the palette is enough. In the animations editor the call
    // names the editor already shown, which runs its switch again rather than leaving it. Other
    // editors are left alone.
    if (intf->currentEditor() == QEditorSprites)
        selPosChanged(position());
    else if (intf->currentEditor() == QEditorAnimations)
        intf->switchEditor(QEditorAnimations);
}

// --- The palette list

void QPalettesEditor::add()
{
    if (!sprites)
        return;
    toSpritesEditor();
    if (!sprites)
        return;
    const int count = sprites->paletteCount();
    // New palettes go right behind the current one: with 5 palettes, position 1 gives 2 and
    // position 4 gives 5, the end of the list. The clamp also catches a position outside the list.
    int p = count > 0 ? std::clamp(position() + 1, 0, count) : 0;

    // The dialogs run an event loop in which the project can be changed or closed. The archive the
    // user was asked about is remembered, and the work stops if it is no longer the one shown.
    const QPointer<QSprites> asked(sprites);
    const bool fromFiles = QPrompt::question(mainWindow(), tr("Add palette"),
                               tr("Do you want to load the palettes from files?"),
                               QPrompt::Yes | QPrompt::No, QPrompt::Yes)
        == QPrompt::Yes;
    if (!stillShown(asked, sprites.data()))
        return;
    if (!fromFiles) {
        QRGBA zeros[256];
        std::memset(static_cast<void*>(zeros), 0, sizeof zeros);
        sprites->insertPalette(uint(p), zeros, 0, 0, -1);
        updateRange();
        definePos(p);
        return;
    }

    QStringList files = QStdDialogs::getOpenFileNames(
        mainWindow(), tr("Add palettes"), startFolder(), paletteFilter());
    if (!stillShown(asked, sprites.data()))
        return;
    if (files.isEmpty()) {
        // p - 1 is the palette that was current before the question, so cancelling the file dialog
        // leaves the selection where it was.
        updateRange();
        definePos(std::max(p - 1, 0));
        return;
    }
    // Plain string order, unlike the sprite and sound lists.
    if (setting("sort_file_names"))
        files.sort();

    QStringList unread;
    // Each file gets its own buffer: one that cannot be read is skipped
    // rather than added with the colours of the file before it.
    auto read = [&](const QString& file, QRGBA(&colours)[256]) {
        fillBlack(colours);
        if (readPaletteFile(file, colours))
            return true;
        unread << file;
        return false;
    };
    // One refresh and one check pass of the archive for all the files, none
    // when none reads; each palette added stays an undo step of its own.
    std::optional<QSprites::ChangeBracket> bracket;
    // Grows p only for a palette really inserted: the quick mode may reuse
    // a palette with the same colours.
    auto insert = [&](QRGBA(&colours)[256], int mode, int group, int index) {
        if (!bracket)
            bracket.emplace(sprites.data());
        const int before = sprites->paletteCount();
        sprites->insertPalette(uint(p), colours, mode, group, index);
        if (sprites->paletteCount() > before)
            ++p;
    };
    if (setting("show_addpalette_dialog")) {
        // Cancelling this dialog inserts nothing and leaves p alone, so the common ending below
        // simply shows the earlier palette again.
        if (const std::optional<AddPalInfo> info
            = QEditDialogs::instance()->addPal(mainWindow(), true, true)) {
            if (!stillShown(asked, sprites.data()))
                return;
            // Starting at 5, three files get 5, 6, 7 with incrementOne and 5, 15, 25 without it.
            // An unreadable file uses up no number, because it is skipped before the increment.
            int index = info->index;
            for (const QString& file : std::as_const(files)) {
                QRGBA colours[256];
                if (!read(file, colours))
                    continue;
                // The temporary works on the buffer through its pointer, so insert() receives the
                // reversed colours.
                if (info->reversed)
                    QRGBPalette(&colours).switchColors(nullptr, true);
                insert(colours, 0, info->group, index);
                index += info->incrementOne ? 1 : 10;
            }
        }
    } else {
        for (const QString& file : std::as_const(files)) {
            QRGBA colours[256];
            if (read(file, colours))
                insert(colours, 1, 0, -1);
        }
    }
    // Closes the bracket before the panel reads the new count, so that the archive's single
    // refresh is over by then. If no file could be read there is no bracket to close.
    bracket.reset();
    updateRange();
    definePos(std::max(p - 1, 0));
    if (!unread.isEmpty())
        QPrompt::warning(mainWindow(), tr("Add palettes"),
            tr("These files could not be read as palettes and were not added:\n%1")
                .arg(fileList(unread)));
}

void QPalettesEditor::del()
{
    if (!current())
        return;
    if (setting("confirm_delete")
        && QPrompt::question(mainWindow(), tr("Delete palette"),
               tr("Do you really want to delete the palette?"), QPrompt::Yes | QPrompt::No,
               QPrompt::Yes)
            != QPrompt::Yes)
        return;
    toSpritesEditor();
    if (!current())
        return;
    // Remembered because updateRange() may move the position. Removing palette 1 of several shows
    // its successor, now at 1; removing the last leaves pos out of range, and updateRange() has
    // already chosen the new last one.
    const int pos = position();
    sprites->removePalette(uint(pos));
    updateRange();
    if (pos < sprites->paletteCount())
        definePos(pos);
}

void QPalettesEditor::delDupl()
{
    if (!sprites)
        return;
    sprites->removeDuplicatePalettes();
    updateRange();
    definePos(position());
}

void QPalettesEditor::clearUnused()
{
    if (!sprites)
        return;
    toSpritesEditor();
    if (!sprites)
        return;
    sprites->clearUnusedPalettes();
    updateRange();
    if (render)
        render->update();
}

void QPalettesEditor::clear()
{
    if (!sprites)
        return;
    toSpritesEditor();
    if (!sprites)
        return;
    sprites->clearPalettes();
    updateRange();
    // With no palette left, selPosChanged() takes its empty branch, which does not redraw, so the
    // view is reset to palette 0 and repainted explicitly.
    if (render) {
        render->setPalette(0);
        render->update();
    }
}

// --- Palette files

void QPalettesEditor::open()
{
    if (!current())
        return;
    const QPointer<QSprites> asked(sprites);
    const QString name = QStdDialogs::getOpenFileName(
        mainWindow(), QTranslationUnit::trText(350), startFolder(), paletteFilter());
    // Into the palette of the archive the user chose from, never another's.
    if (name.isEmpty() || !stillShown(asked, sprites.data()))
        return;
    toSpritesEditor();
    QSpritePalette* p = current();
    if (!p)
        return;
    QRGBA colours[256];
    fillBlack(colours);
    // A file that is no palette would otherwise turn the palette black.
    if (!readPaletteFile(name, colours)) {
        QPrompt::warning(mainWindow(), tr("Open palette"),
            tr("%1 could not be read as a palette; the palette is unchanged.")
                .arg(QFileInfo(name).fileName()));
        return;
    }
    // The buffer always holds 256 colours, so a palette limited to 32 is raised to 256 as well.
    // The reload that follows brings the new colours into the grid.
    p->setColors(colours, AskToShare);
    p->setColorCount(256);
    selPosChanged(position());
}

void QPalettesEditor::save()
{
    QSpritePalette* cur = current();
    if (!cur)
        return;
    const QPointer<QSprites> asked(sprites);
    const std::optional<SaveItemInfo> info
        = QEditDialogs::instance()->saveItem(mainWindow(), cur->itemGroup());
    if (!info || !stillShown(asked, sprites.data()))
        return;
    const QString name = getSaveFileNameWithExtension(mainWindow(), QTranslationUnit::trText(351),
        startFolder(), QStringLiteral("Adobe Color Table (*.act)"));
    // The assignment at the end fetches the palette again, since cur dates from before the two
    // windows and the selection may have moved meanwhile.
    if (name.isEmpty() || !stillShown(asked, sprites.data()) || !(cur = current()))
        return;
    QStringList unwritten;
    if (info->mode == 0) {
        if (!cur->toFile(name))
            unwritten << name;
    } else {
        // The panel may be pointed at another project while the window is up.
        QSprites* const archive = sprites;
        const int count = archive->paletteCount();
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(mainWindow(), true, tr("Saving palettes..."));
        bool allow = true;
        progress.onProgress(0, uint(count), allow);
        // The chosen name serves as a pattern: "set.act" yields "set_1-3.act" in the same folder
        // for the palette with group 1 and index 3.
        const QFileInfo chosen(name);
        const QString stem = chosen.absolutePath() + QLatin1Char('/') + chosen.completeBaseName()
            + QLatin1Char('_');
        // The bounds may be entered in either order: 9 to 3 selects the same palettes as 3 to 9.
        const int start = std::min(info->start, info->end);
        const int end = std::max(info->start, info->end);
        for (int i = 0; i < count; ++i) {
            QSpritePalette* p = archive->paletteAt(uint(i));
            if (!p)
                break;
            // Mode 2 keeps one group and, if interval is set, just the indexes within the bounds,
            // ends included. Any other nonzero mode writes all palettes.
            const bool skip = info->mode == 2
                && (p->itemGroup() != info->group
                    || (info->interval && (p->itemIndex() < start || p->itemIndex() > end)));
            if (!skip) {
                const QString file = stem
                    + QStringLiteral("%1-%2.%3")
                          .arg(p->itemGroup())
                          .arg(p->itemIndex())
                          .arg(chosen.suffix());
                if (!p->toFile(file))
                    unwritten << file;
            }
            // allow is passed by reference and read back after each palette. Stopping early keeps
            // the files already written, and failures up to that point are still reported below.
            progress.onProgress(uint(i + 1), 0, allow);
            if (!allow)
                break;
        }
    }
    if (!unwritten.isEmpty())
        QPrompt::warning(mainWindow(), tr("Save palettes"),
            tr("These palette files could not be written:\n%1").arg(fileList(unwritten)));
}

// --- Applying palettes to sprites

template<class Pred> void QPalettesEditor::applyToSprites(Pred take)
{
    // Callers must have checked current() first, because sprites is used here without a test. The
    // bracket spans the whole loop, so however many sprites take() accepts, they are changed
    // within one named change.
    QSpritePalette* p = current();
    QSprites::ChangeBracket bracket(sprites, QStringLiteral("applyPalette"));
    for (int i = 0; i < sprites->count(); ++i) {
        QSprite* s = sprites->at(uint(i));
        if (take(s))
            s->setPalette(p);
    }
}

void QPalettesEditor::setSprPal()
{
    if (!current())
        return;
    toSpritesEditor();
    if (!current())
        return;
    QSprite* shown = render ? render->currentSprite() : nullptr;
    const std::optional<SaveItemInfo> info
        = QEditDialogs::instance()->saveItem(mainWindow(), shown ? shown->itemGroup() : 0);
    if (!info || !current())
        return;
    // The save dialog's answer is reused to pick sprites: mode 0 means the one on screen, mode 1
    // all of them, and anything else a group, optionally narrowed to an index range.
    switch (info->mode) {
    case 0:
        if (shown)
            shown->setPalette(current());
        break;
    case 1:
        applyToSprites([](QSprite*) { return true; });
        break;
    default: {
        const int start = std::min(info->start, info->end);
        const int end = std::max(info->start, info->end);
        applyToSprites([&](QSprite* s) {
            return s->itemGroup() == info->group
                && (!info->interval || (s->itemIndex() >= start && s->itemIndex() <= end));
        });
        break;
    }
    }
    refreshSpritesEditor();
}

void QPalettesEditor::setGrpPal()
{
    if (!current())
        return;
    toSpritesEditor();
    if (!current())
        return;
    const std::optional<QList<int>> groups = QEditDialogs::instance()->appPal(mainWindow(), sprites);
    if (!groups || !current())
        return;
    // A group list without entries matches no sprite, so nothing is reassigned and the editor is
    // merely refreshed.
    applyToSprites([&](QSprite* s) { return groups->contains(s->itemGroup()); });
    refreshSpritesEditor();
}

// --- The advanced palette editor

void QPalettesEditor::advanced()
{
    if (!project || !sprites)
        return;
    toSpritesEditor();
    if (!sprites)
        return;
    PalEditor dialog(mainWindow(), &project->folders, sprites);
    QInterfaceEditor* editor = intf->editor(QEditorSprites);
    // The slot is connected by name if the editor has it. The connection is direct because the
    // image travels as a non-const reference, which a queued call could not carry.
    if (editor && editor->metaObject()->indexOfSlot("setSprite(QImage&)") >= 0)
        connect(&dialog, SIGNAL(setSprite(QImage&)), editor, SLOT(setSprite(QImage&)),
            Qt::DirectConnection);
    // Runs this panel's setPalette() while exec() is still active, so its question for group and
    // index appears during the dialog. qOverload is needed because PalEditor also has a
    // setPalette() taking a position.
    connect(&dialog, qOverload<QRGBPal*>(&PalEditor::setPalette), this, &QPalettesEditor::setPalette,
        Qt::DirectConnection);
    // The count is tested first because std::clamp requires its upper bound not to be below the
    // lower one, and an empty archive would give -1. An index of -1 becomes sprite 0.
    if (sprites->count() > 0)
        dialog.setSprite(uint(std::clamp(sprites->index(), 0, sprites->count() - 1)));
    if (current())
        dialog.setPalette(uint(position()));
    dialog.exec();
    definePos(position());
}

void QPalettesEditor::setPalette(QRGBPal* colours)
{
    if (!colours || !sprites)
        return;
    const std::optional<AddPalInfo> info
        = QEditDialogs::instance()->addPal(mainWindow(), false, false);
    if (info) {
        // Group and index decide between replacing and adding: a palette already carrying both
        // gets the new colours, otherwise a new one is added under them.
        const int pos = sprites->findPalette(0, info->group, info->index);
        QSpritePalette* p = pos >= 0 ? sprites->paletteAt(uint(pos)) : nullptr;
        if (p)
            p->setColors(*colours, AskToShare);
        else
            p = sprites->addPalette(*colours, 0, info->group, info->index);
        // The advanced editor works on all 256 entries, also for a palette
        // it adds.
        if (p)
            p->setColorCount(256);
    }
    // Runs after a cancelled question too, where it merely reloads the current palette. After an
    // addition the bar's range has to grow before a position is shown.
    updateRange();
    definePos(position());
}
