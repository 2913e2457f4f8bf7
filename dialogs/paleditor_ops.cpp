// The colour operations of the palette editor: previews with Apply and Reset,
// edits of the active palette, effect presets and transfers between sides.

#include "foundation/stddialogs.h"
#include "paleditor.h"
#include "render/palwidget.h"
#include "ui_paleditor.h"

#include <algorithm>

namespace {

constexpr QColorDialog::ColorDialogOptions withAlpha = QColorDialog::ShowAlphaChannel;

} // namespace

// Lock and unlock bracket the load so that it passes as a preview: unlike an unlocked edit, it
// adds no history step and does not become the new base.
void PalEditor::loadQuietly(QPaletteWidget* widget, const QRGBA* colours)
{
    widget->lock();
    widget->palette()->fromPalette(colours);
    widget->unlock();
}

// ---------------------------------------------------------------------------
// Previews

void PalEditor::hueSatChanged(int)
{
    // setSliders clears effectsOn while it zeroes the controls; without this test each setValue
    // would redraw the preview and set hueSatOn again.
    if (!effectsOn)
        return;
    currPal->lock();
    QRGBPalette* p = currPal->palette();
    // Each preview starts from basePal, so slider moves do not add up: going from hue 10 to hue 20
    // shifts by 20, not by 30.
    p->fromPalette(basePal);
    p->addHueSaturation(
        currPal->selection(), short(ui->hueHue->value()), short(ui->hueSat->value()));
    // A pending RGB change goes on top. rgbChanged uses the same order, hue first, so the result
    // does not depend on which slider moved last.
    if (rgbOn)
        p->addRGB(currPal->selection(), short(ui->rgbR->value()), short(ui->rgbG->value()),
            short(ui->rgbB->value()));
    currPal->unlock();
    hueSatOn = true;
}

void PalEditor::rgbChanged(int)
{
    if (!effectsOn)
        return;
    currPal->lock();
    QRGBPalette* p = currPal->palette();
    p->fromPalette(basePal);
    // Starting from basePal has wiped the hue and saturation preview, so it is put back before the
    // RGB change.
    if (hueSatOn)
        p->addHueSaturation(
            currPal->selection(), short(ui->hueHue->value()), short(ui->hueSat->value()));
    p->addRGB(currPal->selection(), short(ui->rgbR->value()), short(ui->rgbG->value()),
        short(ui->rgbB->value()));
    currPal->unlock();
    rgbOn = true;
}

// Zeroes the chosen slider groups without triggering previews. The caller must clear hueSatOn or
// rgbOn itself, and effectsOn is true afterwards whatever it was before.
void PalEditor::setSliders(bool hue, bool rgb)
{
    effectsOn = false;
    if (hue) {
        ui->hueHue->setValue(0);
        ui->hueSat->setValue(0);
    }
    if (rgb) {
        ui->rgbR->setValue(0);
        ui->rgbG->setValue(0);
        ui->rgbB->setValue(0);
    }
    effectsOn = true;
}

void PalEditor::hueSatYes()
{
    const short hue = short(ui->hueHue->value());
    const short saturation = short(ui->hueSat->value());
    // The preview already holds the shift, so adding it to the shown colours would apply it twice.
    // Going back to the base also keeps a pending RGB preview out of the committed step.
    loadQuietly(currPal, basePal);
    // Unlocked: one history step, and the result becomes the new base.
    currPal->palette()->addHueSaturation(currPal->selection(), hue, saturation);
    setSliders(true, false);
    hueSatOn = false;
}

void PalEditor::rgbYes()
{
    const short r = short(ui->rgbR->value());
    const short g = short(ui->rgbG->value());
    const short b = short(ui->rgbB->value());
    // As in hueSatYes: back to the base first, so that the RGB change is applied once and without
    // the hue preview.
    loadQuietly(currPal, basePal);
    currPal->palette()->addRGB(currPal->selection(), r, g, b);
    setSliders(false, true);
    rgbOn = false;
}

// Drops the requested previews and rebuilds what remains from basePal. With both running,
// resetEffect(true, false) zeroes the hue sliders, clears hueSatOn and redraws RGB alone. After
// resetEffect(true, true) the active palette shows basePal, which the operations below rely on.
void PalEditor::resetEffect(bool hue, bool rgb)
{
    // Only a group with a running preview is reset; sliders of an idle group are not touched.
    const bool resetHue = hue && hueSatOn;
    const bool resetRgb = rgb && rgbOn;
    setSliders(resetHue, resetRgb);
    if (resetHue)
        hueSatOn = false;
    if (resetRgb)
        rgbOn = false;
    if (hueSatOn) {
        hueSatChanged(0);
        if (rgbOn)
            rgbChanged(0);
    } else if (rgbOn) {
        rgbChanged(0);
    } else {
        loadQuietly(currPal, basePal);
    }
}

// ---------------------------------------------------------------------------
// Operations on the active palette

void PalEditor::swPos()
{
    // Without the reset, the preview colours would be committed along with the switch.
    resetEffect(true, true);
    currPal->palette()->switchColors(currPal->selection(), false);
}

void PalEditor::grad()
{
    resetEffect(true, true);
    // A cancelled dialog is remembered too: the next gradient starts from it.
    gradStart = QStdDialogs::getColor(gradStart, this, tr("Start color"), withAlpha);
    if (!gradStart.isValid())
        return;
    // Cancelling here leaves the palette unedited, but the new start colour is kept and the
    // preview is already gone.
    gradEnd = QStdDialogs::getColor(gradEnd, this, tr("End color"), withAlpha);
    if (!gradEnd.isValid())
        return;
    currPal->palette()->gradient(currPal->selection(), QRGB(gradStart), QRGB(gradEnd));
}

void PalEditor::setCor()
{
    const QRGBPalMask& selected = *currPal->selection();
    // The dialog opens on the lowest selected entry, or on white when nothing is selected.
    QColor initial = Qt::white;
    for (int i = 0; i < 256; ++i) {
        if (selected[i]) {
            initial = currPal->palette()->colorAt(uchar(i));
            break;
        }
    }
    const QColor c = QStdDialogs::getColor(initial, this, tr("Color"), withAlpha);
    if (c.isValid())
        currPal->palette()->setColor(currPal->selection(), QRGBA(c));
}

void PalEditor::setCor1(ushort index)
{
    // The cast to uchar would wrap: index 256 would edit entry 0.
    if (index > 255)
        return;
    const QColor c = QStdDialogs::getColor(
        pal1->palette()->colorAt(uchar(index)), this, tr("Color"), withAlpha);
    if (c.isValid())
        pal1->palette()->setColor(uchar(index), QRGBA(c));
}

void PalEditor::setCor2(ushort index)
{
    if (index > 255)
        return;
    const QColor c = QStdDialogs::getColor(
        pal2->palette()->colorAt(uchar(index)), this, tr("Color"), withAlpha);
    if (c.isValid())
        pal2->palette()->setColor(uchar(index), QRGBA(c));
}

void PalEditor::delDupl()
{
    resetEffect(true, true);
    const QColor c = QStdDialogs::getColor(Qt::magenta, this, QString());
    if (c.isValid())
        currPal->palette()->clearDuplicated(QRGB(c));
}

void PalEditor::addDiff()
{
    resetEffect(true, true);
    QRGBA other[256];
    (currPal == pal1 ? pal2 : pal1)->palette()->toPalette(other);
    currPal->palette()->addColors(other);
}

void PalEditor::autoOrg()
{
    resetEffect(true, true);
    currPal->palette()->sortByTones();
}

void PalEditor::effectApply()
{
    resetEffect(true, true);
    // Item 0 of the combo box is effect value 1, so the items must stay in the order of
    // QRGBPaletteEffect.
    currPal->palette()->applyEffect(
        QRGBPaletteEffect(ui->effects->currentIndex() + 1), currPal->selection());
}

void PalEditor::invertAll()
{
    // Works on the colours as shown, preview included; entries 0 and 255
    // keep their alpha, so the transparent entry stays transparent.
    QRGBA colours[256];
    currPal->palette()->toPalette(colours);
    invertPalette(&colours);
    std::swap(colours[0].a, colours[255].a);
    currPal->palette()->fromPalette(colours);
}

// ---------------------------------------------------------------------------
// Transfers between the sides

void PalEditor::selToLeft()
{
    // The flags are written straight into the other widget's mask, so the repaint and the
    // selection handler have to be called by hand.
    std::copy(std::begin(*pal2->selection()), std::end(*pal2->selection()), *pal1->selection());
    pal1->update();
    pal1SelChanged();
}

void PalEditor::selToRight()
{
    std::copy(std::begin(*pal1->selection()), std::end(*pal1->selection()), *pal2->selection());
    pal2->update();
    pal2SelChanged();
}

void PalEditor::transferColours(QPaletteWidget* from, QPaletteWidget* to)
{
    // Runs before the copies are taken, so that a preview on the active side is neither sent nor
    // overwritten into the target.
    resetEffect(true, true);
    QRGBA source[256];
    QRGBA target[256];
    from->palette()->toPalette(source);
    // Starting from the target's own colours keeps its unselected entries.
    to->palette()->toPalette(target);
    const QRGBPalMask& fromSel = *from->selection();
    const QRGBPalMask& toSel = *to->selection();
    // The k-th selected entry of one side goes to the k-th selected entry of
    // the other; the longer selection's extra entries stay as they are.
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        if (!fromSel[i])
            continue;
        while (j < 256 && !toSel[j])
            ++j;
        // The target's selection is used up. With 3, 7 and 9 selected here and 10 and 20 there, 10
        // gets 3, 20 gets 7, and 9 finds no place.
        if (j == 256)
            break;
        target[j++] = source[i];
    }
    to->palette()->fromPalette(target);
}

void PalEditor::corToRight()
{
    transferColours(pal1, pal2);
}

void PalEditor::corToLeft()
{
    transferColours(pal2, pal1);
}
