// The sprites editor's operations on the archive: adding sprites from image
// files, deleting, duplicating, cropping, splitting channels, new images,
// groups, the clipboard and the archive's own questions.

#include "editors/intf_spr.h"

#include "app/intf.h"
#include "dialogs/editdlgs.h"
#include "editors/stillshown.h"
#include "foundation/configman.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "foundation/txtutils.h"
#include "imgedit/imgedit.h"
#include "mugen/image.h"
#include "mugen/image_ops.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/spr_finder.h"
#include "render/sprrender.h"

#include <QFileInfo>
#include <QMainWindow>

#include <algorithm>

namespace {

// Without a configuration manager this yields an invalid QVariant, which toBool() reads as false.
QVariant setting(const char* key)
{
    return configMan ? configMan->settings.value(QLatin1String(key)) : QVariant();
}

QString imageFilter()
{
    return QTranslationUnit::trText(429)
        + QStringLiteral(" (*.pcx *.png *.bmp);;Personal Computer eXchange (*.pcx);;"
                         "Portable Network Graphic (*.png);;Bitmap (*.bmp)");
}

// The axis a preset of the add dialog puts on a W x H image; a coordinate
// the preset does not name keeps the dialog's field.
QPoint presetAxis(quint8 preset, QPoint field, int w, int h)
{
    // Presets 1 to 9 number a 3 x 3 grid row by row; a value outside that range leaves the
    // dialog's field untouched.
    if (preset < 1 || preset > 9)
        return field;
    // On a 40 x 60 image, preset 5 gives column 1 and row 1, hence (20, 30); preset 9 gives column
    // 2 and row 2, hence (40, 60). Preset 2 sets x to 20 but takes y from the field, since row 0
    // names no height.
    const int column = (preset - 1) % 3;
    const int row = (preset - 1) / 3;
    const int x = column == 0 ? field.x() : (column == 1 ? w / 2 : w);
    const int y = row == 0 ? field.y() : (row == 1 ? h / 2 : h);
    return QPoint(x, y);
}

// True when the image's first 256 colours equal the palette's; a table of
// fewer entries (a true-colour image has none) counts as different.
bool samePalette(const QSpritePalette* palette, const QImage& image)
{
    const QRGBA* colors = palette->colors();
    const QList<QRgb> table = image.colorTable();
    // The size test also protects the loop below, which reads entries 0 to 255 of the table.
    if (!colors || table.size() < 256)
        return false;
    for (int k = 0; k < 256; ++k)
        if (colors[k] != table.at(k))
            return false;
    return true;
}

} // namespace

// Asks for the files and remembers their folder, then leaves the numbering and inserting to
// addImages().
void QSpritesEditor::add()
{
    if (!sprites || !project)
        return;
    QWidget* parent = intf->mainWindow();
    // Guarded pointer taken before the file dialog opens, so that stillShown() can tell afterwards
    // whether the archive asked about is still the one in the editor.
    const QPointer<QSprites> asked(sprites);
    QStringList files = QStdDialogs::getOpenFileNames(
        parent, QTranslationUnit::trText(74), imgPath(), imageFilter());
    if (files.isEmpty() || !stillShown(asked, sprites.data()))
        return;
    // The order of the files decides both the position and the number each sprite gets in
    // addImages().
    if (setting("sort_file_names").toBool())
        sortStrings(files);
    switchToThisEditor();
    project->folders.setPath(
        QStringLiteral("spr_path"), QFileInfo(files.first()).absolutePath());
    // Images are loaded one at a time, when addImages() asks for them, so a file skipped by the
    // user is never read. The list is captured by reference and has to outlive the call.
    addImages(int(files.size()), [&files](int i) { return loadImage(files.at(i)); });
}

// Inserts the images after the current sprite, numbered without questions or by the add dialog,
// depending on the show_addsprite_dialog setting. The archive must exist: it is used here without
// a test, which add() makes beforehand.
void QSpritesEditor::addImages(int count, const std::function<QImage(int)>& image)
{
    QWidget* parent = intf->mainWindow();
    // The palette and the axis gathered here are only proposals for the dialog; the path without
    // it does not use them.
    QSubItem palette(1, 1);
    const int palPos = sprites->paletteIndex();
    if (palPos >= 0 && palPos < sprites->paletteCount())
        palette = sprites->paletteAt(uint(palPos))->subItem();
    const int before = sprites->count();
    const int current = sprites->index();
    QPoint axis(0, 0);
    if (current >= 0 && current < before)
        axis = sprites->at(uint(current))->offset();

    // With sprite 4 current, the first image goes to position 5 and the next to 6. An empty
    // archive starts at 0.
    uint pos = before > 0 ? uint(current + 1) : 0;
    if (!setting("show_addsprite_dialog").toBool()) {
        QSprites::ChangeBracket bracket(sprites, tr("Add sprites"));
        for (int i = 0; i < count; ++i) {
            QSprite* s = sprites->insert(pos++);
            s->setImage(image(i), Share, false, OwnPalette, QSubItem(1, 1));
            // Numbered by place in the batch: three images get the indexes 0, 1 and 2.
            s->setItemIndex(i);
        }
    } else if (const std::optional<AddSprInfo> info
               = QEditDialogs::instance()->addSpr(parent, palette, axis)) {
        // Opened once the dialog is accepted: a cancel leaves no empty step.
        QSprites::ChangeBracket bracket(sprites, tr("Add sprites"));
        const int group = info->item.group;
        int number = info->item.index;
        // Starting from index 0, three images become 0, 1, 2 or 0, 10, 20.
        const int step = info->incrementOne ? 1 : 10;
        // Yes or No once answered "to All"; NoButton while none is.
        QPrompt::Button remembered = QPrompt::NoButton;
        // The numbers in use from one table: a scan of the archive for every
        // number tried made a large sheet cost images times sprites.
        QSpriteFinder inUse(sprites);
        for (int i = 0; i < count; ++i) {
            if (inUse.find(group, number)) {
                // A remembered answer stands in for the question; otherwise every number already
                // in use asks again.
                QPrompt::Button answer = remembered;
                if (answer == QPrompt::NoButton) {
                    answer = QPrompt::question(parent, tr("Confict"),
                        tr("The index %1 of the group %2 is already in use. Do you want to use "
                           "the next available index?\nOtherwise, choose Discard to skip this "
                           "sprite or No to insert as is.")
                            .arg(number)
                            .arg(group),
                        QPrompt::Yes | QPrompt::YesToAll | QPrompt::No | QPrompt::NoToAll
                            | QPrompt::Discard,
                        QPrompt::Yes);
                    // The "to All" answers are folded into plain Yes and No, so the tests below
                    // have only Yes, No and Discard to tell apart. Discard is never remembered.
                    if (answer == QPrompt::YesToAll)
                        remembered = answer = QPrompt::Yes;
                    else if (answer == QPrompt::NoToAll)
                        remembered = answer = QPrompt::No;
                }
                // Neither the number nor the position moves, so the next image is tried with the
                // same number.
                if (answer == QPrompt::Discard)
                    continue;
                // With a step of 10 and the indexes 20 and 30 taken, 20 moves on to 40. After a No
                // the number is kept, and the sprite becomes a second one with that group and
                // index.
                if (answer == QPrompt::Yes)
                    while (inUse.find(group, number))
                        number += step;
            }
            // Past the largest index the archive holds, the rest is refused
            // rather than numbered with what a save would wrap round.
            if (number > sffNumberMax) {
                // The count takes in the current image: stopping at i = 7 of 10 reports 3.
                QPrompt::warning(parent, QTranslationUnit::trText(74),
                    tr("A sprite's index goes up to %1: %n image(s) were not added.", nullptr,
                        count - i)
                        .arg(sffNumberMax));
                // Sprites inserted before this point stay in the archive.
                break;
            }
            QSprite* s = sprites->insert(pos);
            s->setImage(image(i), Share, info->reversed, QSpritePaletteMode(info->paletteMode),
                info->palette);
            // Crop mode 1 comes before the axis is worked out, so a preset is measured on the
            // cropped picture. Mode 2 crops further down, after the preset was measured on the
            // full picture.
            if (info->crop == 1)
                s->crop();
            // Has to be read after the first crop, as the presets use this width and height.
            const QImageInfo size = s->imageInfo();
            s->setProperties(QSubItem(group, number),
                presetAxis(info->axisPreset, info->axis, int(size.width), int(size.height)),
                s->palette(), 0);
            // Keeps the finder's table in step with the archive. It comes after setProperties(),
            // because only then does the sprite have its final group and index.
            inUse.added(s);
            if (info->crop == 2)
                s->crop();
            number += step;
            ++pos;
        }
    }
    // The last sprite added, or the previous current one when none was.
    sprites->setIndex(pos - 1);
    updateRange();
}

void QSpritesEditor::del()
{
    if (!sprites || sprites->index() < 0 || sprites->index() >= sprites->count())
        return;
    // The question is asked only when confirm_delete is on, and any answer but Yes keeps the
    // sprite.
    if (setting("confirm_delete").toBool()
        && QPrompt::question(intf->mainWindow(), QTranslationUnit::trText(75),
               tr("Do you really want to delete the sprite?"), QPrompt::Yes | QPrompt::No,
               QPrompt::Yes)
            != QPrompt::Yes)
        return;
    switchToThisEditor();
    sprites->remove(uint(sprites->index()));
    updateRange();
}

void QSpritesEditor::duplicate()
{
    // An index of -1 turns into the largest uint, so the test that follows counts on at() giving
    // null for a position outside the archive. Other methods here look up the current sprite the
    // same way.
    QSprite* s = sprites ? sprites->at(uint(sprites->index())) : nullptr;
    if (!s)
        return;
    switchToThisEditor();
    s->duplicate();
    sprites->setIndex(uint(sprites->index() + 1));
    updateRange();
}

// Crops the current sprite, or several chosen by group and range, as the dialog says.
void QSpritesEditor::crop()
{
    switchToThisEditor();
    QSprite* s = sprites ? sprites->at(uint(sprites->index())) : nullptr;
    if (s) {
        QWidget* parent = intf->mainWindow();
        const QPointer<QSprites> asked(sprites);
        const std::optional<SaveItemInfo> info
            = QEditDialogs::instance()->saveItem(parent, s->itemGroup());
        // The dialog runs the event loop: the archive asked about may be gone.
        if (info && stillShown(asked, sprites.data())
            && (s = sprites->at(uint(sprites->index())))) {
            // Mode 0 concerns the current sprite alone. The other modes go through the archive's
            // own crop with a progress window, and mode 1 is passed on as its first flag.
            if (info->mode == 0) {
                s->crop();
            } else {
                const QInterface::ProjectJob job(intf, project);
                QProgress progress(parent, true, tr("Cropping sprites..."));
                // Connected before the crop starts, so that the window follows it from the first
                // sprite.
                connect(sprites, &QSprites::progress, &progress, &QProgress::onProgress);
                sprites->crop(info->mode == 1, info->group, !info->interval, info->start, info->end);
            }
        }
    }
    // Reached after a cancel too, and with no archive, where 0 stands in for the position.
    selPosChanged(sprites ? sprites->index() : 0);
}

void QSpritesEditor::splitRGB()
{
    switchToThisEditor();
    QSprite* s = sprites ? sprites->at(uint(sprites->index())) : nullptr;
    if (!s)
        return;
    s->splitRGB();
    updateRange();
}

// Replaces the picture of the current sprite with one from a file; without a current sprite
// nothing is asked.
void QSpritesEditor::openImg()
{
    if (!sprites || !project || !sprites->at(uint(sprites->index())))
        return;
    QWidget* parent = intf->mainWindow();
    const QPointer<QSprites> asked(sprites);
    const QString file = QStdDialogs::getOpenFileName(
        parent, QTranslationUnit::trText(76), imgPath(), imageFilter());
    if (file.isEmpty() || !stillShown(asked, sprites.data()))
        return;
    switchToThisEditor();
    project->folders.setPath(QStringLiteral("spr_path"), QFileInfo(file).absolutePath());
    QImage image = loadImage(file);
    if (QPrompt::question(parent, QTranslationUnit::trText(79),
            tr("Do you want to crop the image?"), QPrompt::Yes | QPrompt::No, QPrompt::No)
        == QPrompt::Yes) {
        // Only the picture shrinks; the axis stays where it was.
        QPoint removed;
        cropImage(image, removed);
    }
    changeSprite(image);
    definePos(sprites->index());
}

// Gives the current sprite a new picture. When the image carries the same 256 colours as the
// sprite's palette there is no palette to choose, so the dialog is skipped; otherwise the dialog
// opens on the group and index of the present palette.
void QSpritesEditor::changeSprite(QImage& image)
{
    QSprite* s = sprites ? sprites->at(uint(sprites->index())) : nullptr;
    if (!s)
        return;
    QSpritePalette* palette = s->palette();
    if (palette && samePalette(palette, image)) {
        s->setImage(image, AskToShare, false, Ignore, QSubItem(0, 0));
        return;
    }
    const QSubItem preset = palette ? palette->subItem() : QSubItem(0, 0);
    // These values stand when the palette dialog is cancelled: the picture is still replaced, with
    // a palette of its own that is not reversed.
    int mode = OwnPalette;
    bool reversed = false;
    QSubItem item = preset;
    if (const std::optional<PalDlgInfo> info
        = QEditDialogs::instance()->pal(intf->mainWindow(), preset)) {
        mode = info->mode;
        reversed = info->reversed;
        item = QSubItem(info->group, info->index);
    }
    s->setImage(image, AskToShare, reversed, QSpritePaletteMode(mode), item);
    palettesUpdateRange();
}

void QSpritesEditor::setSprite(QImage& image)
{
    if (!sprites)
        return;
    // changeSprite() does nothing without a current sprite, so one is added and selected first to
    // receive the image.
    if (!sprites->at(uint(sprites->index()))) {
        sprites->add();
        sprites->setIndex(0);
    }
    changeSprite(image);
    updateRange();
}

void QSpritesEditor::imgEditor()
{
    // Showing a hidden window loads the current sprite into it.
    switchToThisEditor();
    imgEdit->setVisible(true);
}

void QSpritesEditor::delGroup()
{
    if (!sprites)
        return;
    // May be null, in which case the dialog proposes group 0.
    const QSprite* s = sprites->at(uint(sprites->index()));
    if (const std::optional<DelGrpInfo> info
        = QEditDialogs::instance()->delGrp(intf->mainWindow(), s ? s->itemGroup() : 0)) {
        // Only once the dialog is accepted: a cancel leaves the user in the editor they were in.
        switchToThisEditor();
        sprites->removeGroup(info->group, info->entireGroup, info->start, info->end);
        updateRange();
    }
}

void QSpritesEditor::renameGroup()
{
    if (!sprites)
        return;
    const QSprite* s = sprites->at(uint(sprites->index()));
    if (const std::optional<RenGrpInfo> info
        = QEditDialogs::instance()->renGrp(intf->mainWindow(), s ? s->itemGroup() : 0)) {
        switchToThisEditor();
        sprites->renameGroup(
            info->group, info->newGroup, info->entireGroup, info->start, info->end);
    }
}

void QSpritesEditor::alignTools()
{
    switchToThisEditor();
    // The dialog is handed updateSel() as a callback, so it can have this editor refreshed without
    // knowing about it.
    QEditDialogs::instance()->alignSprites(intf->mainWindow(), sprites, [this] { updateSel(); });
}

// The list works both ways: it brings the candidates in and takes the kept ones out. A cancelled
// dialog empties it.
void QSpritesEditor::dataSharing(QList<uint>& items)
{
    const std::optional<QList<uint>> kept
        = QEditDialogs::instance()->share(intf->mainWindow(), sprites, items);
    items = kept ? *kept : QList<uint>();
}

void QSpritesEditor::orderMustBeChanged(QList<uint> list)
{
    QEditDialogs::instance()->order(intf->mainWindow(), sprites, list);
}

void QSpritesEditor::copy()
{
    if (sprites)
        sprites->copy();
}

void QSpritesEditor::cut()
{
    if (!sprites || sprites->index() < 0 || sprites->index() >= sprites->count())
        return;
    // Copied before the removal, while the sprite is still the current one. Unlike del(), cutting
    // asks for no confirmation.
    sprites->copy();
    sprites->remove(uint(sprites->index()));
    updateRange();
}

void QSpritesEditor::paste()
{
    if (!sprites)
        return;
    sprites->paste();
    updateRange();
}

void QSpritesEditor::clear()
{
    // canDiscard() can refuse, and then neither the renderer nor the archive is touched.
    if (!sprites || !sprites->canDiscard())
        return;
    switchToThisEditor();
    // The renderer is reset while the sprites still exist, before the archive is emptied.
    renderer->reset();
    sprites->clear();
    updateRange();
}
