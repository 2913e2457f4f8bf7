/*
 * Builds the palette editor and runs its core: which side is active, how palette changes reach the
 * images and how results reach the project. activeChar() and activeImgPal() point currPal and
 * currImg at a side and copy its colours to basePal, the base of the slider previews. A change in
 * the active palette comes in through pal1Changed() or pal2Changed() and goes on to updateMask(),
 * which recolours the image. commChanges() writes to the archive itself, while commSprChanges()
 * and saveGrpIdx() emit a signal and leave the storing to its receiver.
 */
#include "paleditor.h"

#include "foundation/colorquant.h"
#include "foundation/iconman.h"
#include "foundation/stddialogs.h"
#include "managers/actionman.h"
#include "mugen/spr.h"
#include "render/imgwidget.h"
#include "render/palwidget.h"
#include "ui_paleditor.h"

#include <QAction>

#include <algorithm>

namespace {

// The actions of the dialog, each the default action of one tool button.
struct ActionDef {
    // The key for fromName(); the constructor and colorClicked() look actions up by these strings,
    // so a renamed entry must be renamed there too.
    const char* name;
    QTranslationID text;
    const char* slot; // null: no slot (the checkable colour picker)
    // A pointer to member, so the table can name a button before any form exists; the constructor
    // resolves it against its own ui.
    QToolButton* Ui_PalEditor::*button;
};

// Slots are given as SLOT() strings, which are matched only at run time: a misspelt or renamed
// slot still compiles. Actions with the same wording share a text number, as the three apply
// actions do with 373.
const ActionDef actionDefs[] = {
    { "advpal_open", 350, SLOT(open()), &Ui_PalEditor::openPal },
    { "advpal_save", 351, SLOT(save()), &Ui_PalEditor::savePal },
    { "advpal_zoom_out", 352, SLOT(zoomOut()), &Ui_PalEditor::zoomOut },
    { "advpal_zoom_in", 353, SLOT(zoomIn()), &Ui_PalEditor::zoomIn },
    { "advpal_open_img", 354, SLOT(openImg()), &Ui_PalEditor::openImg },
    { "advpal_save_img", 355, SLOT(saveImg()), &Ui_PalEditor::saveImg },
    { "advpal_switch_pos", 356, SLOT(swPos()), &Ui_PalEditor::swPos },
    { "advpal_gradient", 357, SLOT(grad()), &Ui_PalEditor::corGrad },
    { "advpal_set_color", 130, SLOT(setCor()), &Ui_PalEditor::setCor },
    { "advpal_del_duplicate", 358, SLOT(delDupl()), &Ui_PalEditor::delDupl },
    { "advpal_add_diff", 359, SLOT(addDiff()), &Ui_PalEditor::addDiff },
    { "advpal_optimize", 360, SLOT(optPal()), &Ui_PalEditor::optPal },
    { "advpal_auto_sort", 361, SLOT(autoOrg()), &Ui_PalEditor::autoOrg },
    { "advpal_grayscale", 362, SLOT(grayScale()), &Ui_PalEditor::grayScale },
    { "advpal_gen_pal_imgs", 363, SLOT(genPal()), &Ui_PalEditor::genPal },
    { "advpal_insert_pal_imgs", 364, SLOT(insPal()), &Ui_PalEditor::insPal },
    { "advpal_undo", 365, SLOT(undo()), &Ui_PalEditor::undo },
    { "advpal_redo", 366, SLOT(redo()), &Ui_PalEditor::redo },
    { "advpal_adapt_image", 367, SLOT(adaptImg()), &Ui_PalEditor::adaptImg },
    { "advpal_invert_all", 368, SLOT(invertAll()), &Ui_PalEditor::invPal },
    { "advpal_save_grpidx", 369, SLOT(saveGrpIdx()), &Ui_PalEditor::savGrpIdx },
    { "advpal_commit_changes", 370, SLOT(commChanges()), &Ui_PalEditor::commChanges },
    { "advpal_commit_spr_changes", 371, SLOT(commSprChanges()), &Ui_PalEditor::commSprChanges },
    { "advpal_pick_color", 372, nullptr, &Ui_PalEditor::pickCor },
    { "advpal_effect_apply", 373, SLOT(effectApply()), &Ui_PalEditor::effApply },
    { "advpal_huesat_reset", 374, SLOT(hueSatNo()), &Ui_PalEditor::hueNo },
    { "advpal_huesat_apply", 373, SLOT(hueSatYes()), &Ui_PalEditor::hueYes },
    { "advpal_rgb_reset", 374, SLOT(rgbNo()), &Ui_PalEditor::rgbNo },
    { "advpal_rgb_apply", 373, SLOT(rgbYes()), &Ui_PalEditor::rgbYes },
    { "advpal_selto_left", 375, SLOT(selToLeft()), &Ui_PalEditor::selRL },
    { "advpal_selto_right", 376, SLOT(selToRight()), &Ui_PalEditor::selLR },
    { "advpal_colto_left", 377, SLOT(corToLeft()), &Ui_PalEditor::corRL },
    { "advpal_colto_right", 378, SLOT(corToRight()), &Ui_PalEditor::corLR },
};

// Every action works in every editor.
const int allEditors[] = { QActionInfo::AllEditors, -1 };

} // namespace

// The order of the steps matters: the palette and image widgets come before the connections, and
// the left side's button is checked last, when everything activeChar() touches is there. A null
// archive is allowed and hides the project controls.
PalEditor::PalEditor(QWidget* parent, QPaths* paths, QSprites* sprites)
    : QDialog(parent)
    , ui(new Ui_PalEditor)
    , paths(paths)
    , sprites(sprites)
    , maskColor(Qt::magenta)
    , gradStart(Qt::black)
    , gradEnd(Qt::white)
{
    std::fill(std::begin(basePal), std::end(basePal), QRGBA());
    ui->setupUi(this);
    ui->imgSel->setMinimum(0);
    ui->palSel->setMinimum(0);
    if (sprites) {
        // An empty archive gives the range -1..-1, whose position loads nothing.
        ui->imgSel->setMaximum(sprites->count() - 1);
        ui->palSel->setMaximum(sprites->paletteCount() - 1);
        // Connected after the ranges are set. A value pushed into the new range would otherwise
        // call the handlers while img1 and pal1 are not yet created.
        connect(ui->imgSel, &QScrollBar::valueChanged, this, &PalEditor::imgSelChanged);
        connect(ui->palSel, &QScrollBar::valueChanged, this, &PalEditor::palSelChanged);
    } else {
        ui->imgSel->hide();
        ui->palSel->hide();
        ui->imgSelLb->hide();
        ui->palSelLb->hide();
    }

    pal1 = new QPaletteWidget(this);
    pal1->setObjectName(QStringLiteral("pal1"));
    pal1->setMinimumSize(192, 192);
    // The left palette goes to the front of the layout and the right one to its end, which keeps
    // whatever the form placed there between them.
    ui->palLay->insertWidget(0, pal1);
    pal2 = new QPaletteWidget(this);
    pal2->setObjectName(QStringLiteral("pal2"));
    pal2->setMinimumSize(192, 192);
    ui->palLay->addWidget(pal2);
    // Needs no parent, since the scroll area takes ownership of the widget it is given.
    img1 = new QImageWidget;
    img1->setObjectName(QStringLiteral("img1"));
    // The scroll area takes the image widget in place of the form's empty page.
    ui->charArea->setWidget(img1);
    img2 = new QImageWidget;
    img2->setObjectName(QStringLiteral("img2"));
    ui->imgpalArea->setWidget(img2);
    currPal = pal1;
    currImg = img1;

    connect(pal1, &QPaletteWidget::changed, this, &PalEditor::pal1Changed);
    connect(pal1, &QPaletteWidget::selectionChanged, this, &PalEditor::pal1SelChanged);
    connect(pal1, &QPaletteWidget::colorDblClick, this, &PalEditor::setCor1);
    connect(pal2, &QPaletteWidget::changed, this, &PalEditor::pal2Changed);
    connect(pal2, &QPaletteWidget::selectionChanged, this, &PalEditor::pal2SelChanged);
    connect(pal2, &QPaletteWidget::colorDblClick, this, &PalEditor::setCor2);
    // Both images share one handler, which applies the click to the active side's palette.
    connect(img1, &QImageWidget::colorClicked, this, &PalEditor::colorClicked);
    connect(img2, &QImageWidget::colorClicked, this, &PalEditor::colorClicked);
    connect(ui->mask, &QCheckBox::toggled, this, &PalEditor::maskToggled);
    connect(ui->maskCor, &QToolButton::clicked, this, &PalEditor::maskCl);
    connect(ui->charOpt, &QRadioButton::toggled, this, &PalEditor::activeChar);
    connect(ui->imgpalOpt, &QRadioButton::toggled, this, &PalEditor::activeImgPal);
    // Both sliders of the pair share one slot, as the three RGB sliders do, so the value passed
    // does not tell which one moved.
    connect(ui->hueHue, &QSlider::valueChanged, this, &PalEditor::hueSatChanged);
    connect(ui->hueSat, &QSlider::valueChanged, this, &PalEditor::hueSatChanged);
    connect(ui->rgbR, &QSlider::valueChanged, this, &PalEditor::rgbChanged);
    connect(ui->rgbG, &QSlider::valueChanged, this, &PalEditor::rgbChanged);
    connect(ui->rgbB, &QSlider::valueChanged, this, &PalEditor::rgbChanged);

    // The manager is the dialog's child, so its actions (children of its
    // parent) die with the dialog instead of piling up in the main window
    // each time the editor opens, and a parentless stand-alone run owns them
    // too.
    actions = new QActionManager(this);
    for (const ActionDef& def : actionDefs) {
        // An entry without a slot becomes a checkable action with no receiver; its state is read
        // when an image is clicked. As default action it also gives the button its enabled state,
        // so disabling the action below greys the button.
        QAction* action = actions->add(allEditors, QString::fromLatin1(def.name), def.text,
            def.slot == nullptr, def.slot ? this : nullptr, def.slot);
        (ui->*def.button)->setDefaultAction(action);
    }
    // Both of these need the archive or a receiver working on it. "Commit changes" stays enabled,
    // because without sprites it accepts the dialog.
    if (!sprites) {
        actions->fromName(QStringLiteral("advpal_save_grpidx"))->setEnabled(false);
        actions->fromName(QStringLiteral("advpal_commit_spr_changes"))->setEnabled(false);
    }
    if (iconMan)
        actions->applyIconSet(iconMan->current, false);
    actions->retranslate();
    // Runs activeChar() when it changes the button's state, which makes the left side active and
    // fills basePal.
    ui->charOpt->setChecked(true);
}

PalEditor::~PalEditor()
{
    // The manager is a child of the dialog, but deleting it here is sound: a deleted QObject
    // leaves its parent's list and is not deleted again.
    delete actions;
    delete ui;
}

// ---------------------------------------------------------------------------
// Public interface

void PalEditor::setSprite(uint n)
{
    ui->imgSel->setValue(int(n));
    // The slider sends no signal when it already stands at n, as it may for sprite 0 on opening.
    // When it does move, the sprite is loaded twice with the same result.
    imgSelChanged(int(n));
}

void PalEditor::setPalette(uint n)
{
    ui->palSel->setValue(int(n));
    palSelChanged(int(n));
}

void PalEditor::setData(QRGBA (*pal)[256], QImage image)
{
    // The image comes before the palette: reducing it writes the quantised colours into the active
    // palette, and on the left side those must give way to the palette passed in.
    img1->setImage(image.format() == QImage::Format_Indexed8 ? image : force8Bit(image));
    if (pal) {
        pal1->palette()->fromPalette(*pal);
        pal1->flatten();
    }
}

void PalEditor::getPalette(QRGBA (&out)[256])
{
    pal1->palette()->toPalette(out);
}

// ---------------------------------------------------------------------------
// Sides, selection, picker and mask

void PalEditor::activeChar(bool checked)
{
    // toggled() also reports the button going off. Only the side being switched on acts, so
    // unchecking the other button below goes no further than this test in its slot.
    if (!checked)
        return;
    currImg = img1;
    currPal = pal1;
    // Taken before the reset, because the slider previews are computed from basePal and must start
    // from the side now active.
    pal1->palette()->toPalette(basePal);
    resetEffect(true, true);
    ui->imgpalOpt->setChecked(false);
}

void PalEditor::activeImgPal(bool checked)
{
    if (!checked)
        return;
    currImg = img2;
    currPal = pal2;
    pal2->palette()->toPalette(basePal);
    resetEffect(true, true);
    ui->charOpt->setChecked(false);
}

void PalEditor::pal1Changed()
{
    // updateMask() draws on currImg and basePal belongs to the active side, so a change in the
    // idle palette must not get through: it would recolour the wrong image.
    if (!ui->charOpt->isChecked())
        return;
    QRGBA copy[256];
    pal1->palette()->toPalette(copy);
    updateMask(copy, true);
    // A change made while the widget is locked does not become the new base, so the sliders keep
    // working from the colours before it.
    if (!pal1->isLocked())
        std::copy(std::begin(copy), std::end(copy), basePal);
}

void PalEditor::pal2Changed()
{
    if (!ui->imgpalOpt->isChecked())
        return;
    QRGBA copy[256];
    pal2->palette()->toPalette(copy);
    updateMask(copy, true);
    if (!pal2->isLocked())
        std::copy(std::begin(copy), std::end(copy), basePal);
}

void PalEditor::selectionChanged(QPaletteWidget* side)
{
    if (side != currPal)
        return;
    // A running preview is recomputed, since the selection it applies to has changed;
    // hue/saturation goes first if both flags are set. Otherwise only the mask can look different,
    // and the unforced call skips the redraw while the mask is off.
    if (hueSatOn) {
        hueSatChanged(0);
    } else if (rgbOn) {
        rgbChanged(0);
    } else {
        QRGBA copy[256];
        side->palette()->toPalette(copy);
        updateMask(copy, false);
    }
}

void PalEditor::pal1SelChanged()
{
    if (ui->charOpt->isChecked())
        selectionChanged(pal1);
}

void PalEditor::pal2SelChanged()
{
    if (ui->imgpalOpt->isChecked())
        selectionChanged(pal2);
}

void PalEditor::colorClicked(uchar index, bool left)
{
    // Clicks count only while the picker is checked. The left button selects the clicked pixel's
    // palette entry, another button deselects it.
    if (!actions->fromName(QStringLiteral("advpal_pick_color"))->isChecked())
        return;
    (*currPal->selection())[index] = left;
    // The entry was set straight through the selection pointer, so the side's handler and the
    // repaint are called here by hand.
    if (currPal == pal1)
        pal1SelChanged();
    else
        pal2SelChanged();
    currPal->update();
}

void PalEditor::updateMask(QRGBA (&pal)[256], bool force)
{
    if (!ui->mask->isChecked()) {
        if (force)
            currImg->setPalette(&pal);
        return;
    }
    // Works on a copy, so the mask reaches the image but not the caller's colours. With entries 3
    // and 7 selected, those two are drawn in maskColor and the other 254 as they are.
    QRGBA masked[256];
    std::copy(std::begin(pal), std::end(pal), masked);
    const QRGBA mask { QRGB(maskColor) };
    for (int i = 0; i < 256; ++i)
        if ((*currPal->selection())[i])
            masked[i] = mask;
    currImg->setPalette(&masked);
}

// The argument is ignored because updateMask() reads the check box itself. The redraw is forced so
// that switching the mask off brings the real colours back.
void PalEditor::maskToggled(bool)
{
    QRGBA copy[256];
    currPal->palette()->toPalette(copy);
    updateMask(copy, true);
}

void PalEditor::maskCl()
{
    const QColor c = QStdDialogs::getColor(maskColor, this, QString());
    // A cancelled colour dialog gives an invalid colour; the old mask colour then stays.
    if (!c.isValid())
        return;
    maskColor = c;
    maskToggled(ui->mask->isChecked());
}

// ---------------------------------------------------------------------------
// History and zoom

void PalEditor::undo()
{
    // The preview is dropped before the history moves, so the sliders do not stay set against
    // colours they were not computed from.
    resetEffect(true, true);
    currPal->undo();
}

void PalEditor::redo()
{
    resetEffect(true, true);
    currPal->redo();
}

void PalEditor::zoomOut()
{
    // Halves down to a quarter: from 1 the steps are 0.5 and 0.25, then nothing. zoomIn() doubles
    // in the same way up to 8.
    if (currImg->zoom() > 0.25f)
        currImg->setZoom(currImg->zoom() / 2.0f);
}

void PalEditor::zoomIn()
{
    if (currImg->zoom() < 8.0f)
        currImg->setZoom(currImg->zoom() * 2.0f);
}

// ---------------------------------------------------------------------------
// Project sliders, reduction to 8 bits and commits

void PalEditor::imgSelChanged(int n)
{
    // The cast turns a negative number into a huge one, so a single comparison rejects both -1,
    // the position of an empty archive, and anything past the end.
    if (!sprites || uint(n) >= uint(sprites->count()))
        return;
    const QSprite* sprite = sprites->at(uint(n));
    QImage image = sprite->image(Default);
    if (image.format() != QImage::Format_Indexed8)
        image = force8Bit(image);
    img1->setImage(image);
    // The palette slider is not moved to suit the sprite: the new sprite is shown in the palette
    // already chosen. Loading it after the image also replaces colours that force8Bit() may have
    // left in pal1.
    palSelChanged(ui->palSel->value());
    ui->imgSelLb->setText(
        QStringLiteral("%1,%2").arg(sprite->itemGroup()).arg(sprite->itemIndex()));
}

void PalEditor::palSelChanged(int n)
{
    if (!sprites || uint(n) >= uint(sprites->paletteCount()))
        return;
    const QSpritePalette* palette = sprites->paletteAt(uint(n));
    if (!palette)
        return;
    if (const QRGBA* colours = palette->colors()) {
        pal1->palette()->fromPalette(colours);
        // Makes the loaded palette the only history step, so undo cannot bring back the colours of
        // the palette shown before.
        pal1->flatten();
    }
    ui->palSelLb->setText(
        QStringLiteral("%1,%2").arg(palette->itemGroup()).arg(palette->itemIndex()));
}

QImage PalEditor::force8Bit(const QImage& image)
{
    resetEffect(true, true);
    // Checked before the quantiser runs, so a null image leaves the active palette as it was; only
    // the effects have been reset.
    if (image.isNull())
        return QImage();
    QColorQuantizer quantizer(256, 8);
    quantizer.processImage(image);
    QRGBA table[256];
    quantizer.getColorTable(table);
    currPal->palette()->fromPalette(table);
    QVector<QRgb> colours;
    // The image is mapped onto the same table the palette just received, so pixel value i and
    // palette entry i mean the same colour.
    getRgbPal(&table, colours);
    return image.convertToFormat(QImage::Format_Indexed8, colours, Qt::AutoColor);
}

// Commits the left palette, whichever side is active, to the palette the slider stands at. Does
// nothing when the slider points at no palette or at one without colours.
void PalEditor::commChanges()
{
    if (!sprites) {
        accept();
        return;
    }
    QSpritePalette* palette = uint(ui->palSel->value()) < uint(sprites->paletteCount())
        ? sprites->paletteAt(uint(ui->palSel->value()))
        : nullptr;
    if (!palette || !palette->colors())
        return;
    QRGBA colours[256];
    pal1->palette()->toPalette(colours);
    // Only two sizes are stored: a count of 20 or 32 gives 32, and 33 already gives 256.
    const ushort count = getPaletteColorCount(colours) < 33 ? 32 : 256;
    // Through the archive's setters, in one bracket: one undo restores the
    // colours and the count together, and the views hear of the change.
    // Share overwrites the record every sharer of this palette uses, without
    // asking.
    QSprites::ChangeBracket bracket(sprites, tr("Commit changes"));
    palette->setColors(colours, Share);
    palette->setColorCount(count);
}

void PalEditor::commSprChanges()
{
    if (!sprites)
        return;
    // The target is the sprite at the slider, but the picture comes from the active side, so an
    // image loaded on the right can replace a project sprite.
    const int n = ui->imgSel->value();
    if (uint(n) >= uint(sprites->count()))
        return;
    // As shown: with the mask on, the masked entries carry the mask colour.
    QImage image = currImg->shownImage();
    // A side without an image has nothing to commit; the receiver would
    // empty the sprite.
    if (image.isNull())
        return;
    // The receiver finds its target through the archive's index, which is moved for the emission
    // and put back after it. This relies on a direct connection: a queued receiver would run with
    // the old index.
    const int saved = sprites->index();
    sprites->setIndex(uint(n));
    emit setSprite(image);
    sprites->setIndex(uint(saved));
    // The new image may have brought a palette of its own.
    ui->palSel->setRange(0, sprites->paletteCount() - 1);
}

void PalEditor::saveGrpIdx()
{
    QRGBA colours[256];
    currPal->palette()->toPalette(colours);
    // An array pointer selects the signal here, not the slot setPalette(uint) of the same name.
    emit setPalette(&colours);
    // The receiver may have added a palette, so the slider's range is refreshed. The slot can also
    // be called without an archive, hence the test.
    if (sprites)
        ui->palSel->setRange(0, sprites->paletteCount() - 1);
}
