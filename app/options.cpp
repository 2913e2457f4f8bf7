/*
 * Carries the settings between the configuration map and the dialog's widgets: show() has
 * loadConfig() fill the widgets, and saveConfig() writes them back. The appearance choices come in
 * two layers: the preset handler selects what the preset names, then loadConfig() selects the
 * stored names over it, and storeChoice() empties an entry that has been changed back to the
 * preset's choice. While listsReady is false the list handlers do nothing, so lists can be
 * refilled without loading anything. The engine and colour handlers bypass this path and work
 * directly on their models.
 */
#include "app/options.h"

#include "app/intf.h"
#include "app/mugendlg.h"
#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "foundation/iconman.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "foundation/txtutils.h"
#include "foundation/xmlparser.h"
#include "managers/actionman.h"
#include "managers/colorman.h"
#include "managers/langman.h"
#include "managers/presetman.h"
#include "managers/styleman.h"
#include "ui_options.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QSignalBlocker>

// MugenDlg takes a pointer to a non-const entry, so it is given a copy and the caller's entry
// stays untouched. The copy is declared before the dialog and therefore outlives it.
Options::EngineDialog Options::engineDialog
    = [](QWidget* parent, const QMugenInfo* entry) -> std::optional<QMugenInfo> {
    QMugenInfo copy = entry ? *entry : QMugenInfo();
    MugenDlg dialog(parent, entry ? &copy : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.getInfo();
};

namespace {

// Reading leaves the map as it is: a key the configuration lacks is not
// added (empty) just because the dialog was opened.
QVariant value(const char* key)
{
    return configMan->settings.value(QString::fromLatin1(key));
}

// For writing only: operator[] adds a key that is missing. The reference points into the map
// itself, so use it at once and do not keep it.
QVariant& stored(const char* key)
{
    return configMan->settings[QString::fromLatin1(key)];
}

// Selects the item of that exact text; no selection when there is none.
void selectText(QComboBox* list, const QString& text)
{
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Clears the selection when the stored index does not fit the list: 7 in a list of 3 items becomes
// -1, while 2 is selected as it is.
void setIndex(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// The untranslated word serves both as the stored setting and as the file name, so neither changes
// with the language of the user interface.
const QString customName = QStringLiteral("Custom");
const QString configFilter = QStringLiteral("Tarvaloom 3 Configuration (*.tqc3)");
const QString imageFilter = QStringLiteral("Portable Network Graphic (*.png)");

// Whether the whole file reads as a configuration, checked before anything
// of the configuration in force is given up for it.
bool readableConfiguration(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser xml(&file);
    if (!xml.start("configuration"))
        return false;
    const QString configName = QStringLiteral("config");
    // The body is empty because only reaching the end matters: an error further down, such as a
    // file cut off halfway, shows up in hasError() only after the reader has got that far.
    while (xml.nextElemNamed(configName)) {
    }
    return !xml.reader.hasError();
}

} // namespace

Options::Options(const QString& appDir, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_Options)
    , appDir(appDir)
{
    // The generated setupUi() also connects the on_object_signal slots by name. Renaming a widget
    // in the form breaks its handler's connection without a compile error.
    ui->setupUi(this);
    adjustSize();
    // Items go in by codec number, so the list index is the very number that "default_codepage"
    // holds. This has to be done before loadConfig() selects from the list.
    for (int i = 0; i < codecCount(); ++i)
        ui->codePage->addItem(codecName(i));
}

Options::~Options()
{
    delete ui;
}

// Hides QWidget::show(), which is not virtual: called through a QWidget or QDialog pointer, the
// plain show() runs instead and neither sets the models nor loads the settings.
bool Options::show()
{
    if (configMan)
        ui->mugenList->setModel(&configMan->mugenModel);
    if (colorMan)
        ui->colors->setModel(colorMan);
    if (intf) {
        ui->atalhos->setModel(intf->actionManager());
        // The columns come from the model, so their widths are set after it.
        ui->atalhos->setColumnWidth(0, 250);
        ui->atalhos->setColumnWidth(1, 150);
    }
    loadConfig();
    return exec() == QDialog::Accepted;
}

void Options::loadConfig()
{
    // A key missing from the map reads as an invalid QVariant, which the conversions here and
    // below turn into false, 0 or an empty text.
    ui->confirmExit->setChecked(value("confirm_close").toBool());
    ui->confirmDelete->setChecked(value("confirm_delete").toBool());
    setIndex(ui->cacheMode, value("cache_type").toInt());
    ui->cacheCompression->setChecked(value("cache_compression").toBool());
    ui->backupLoad->setChecked(value("backup_onload").toBool());
    ui->confirmPalSave->setChecked(value("ask_save_palettes").toBool());
    ui->fileW->setChecked(value("enable_file_watcher").toBool());
    ui->sortFiles->setChecked(value("sort_file_names").toBool());
    ui->saveOMod->setChecked(value("save_only_modified").toBool());

    // The language list. Every list is refilled with its handler held off and
    // left without a selection, so that selecting the stored name always runs
    // the handler, whichever item the list showed before.
    listsReady = false;
    ui->langName->clear();
    if (langMan) {
        for (int i = 0; i < langMan->count(); ++i)
            ui->langName->addItem((*langMan)[i]->name);
    }
    ui->langName->setCurrentIndex(-1);
    listsReady = true;
    // The items were added in langMan's order, so the position found there can be selected
    // directly, and the handler can use the same index to look up the language.
    ui->langName->setCurrentIndex(langMan ? langMan->find(value("language").toString()) : -1);

    // The appearance lists; emptying the colour-set list loads no colour set.
    listsReady = false;
    ui->colorset->clear();
    if (colorMan)
        ui->colorset->addItems(colorMan->names);
    ui->preset->clear();
    ui->iconset->clear();
    ui->stylesheet->clear();
    if (presetMan)
        ui->preset->addItems(presetMan->names);
    if (iconMan)
        ui->iconset->addItems(iconMan->names);
    if (styleMan)
        ui->stylesheet->addItems(styleMan->names);
    // A refilled list falls on its first item, and the colour-set list's first
    // item is "Custom": only the stored names and the preset select.
    for (QComboBox* list : {ui->colorset, ui->preset, ui->iconset, ui->stylesheet})
        list->setCurrentIndex(-1);
    listsReady = true;
    // Reads the preset and selects its icon set, style sheet and colour set.
    selectText(ui->preset, value("preset").toString());
    // The stored names come after the preset so that they win over it. With a preset naming
    // "Classic" and a stored icon set "Dark", the list goes to Classic and then to Dark; with an
    // empty entry it stays on Classic.
    const QString iconset = value("iconset").toString();
    if (!iconset.isEmpty())
        selectText(ui->iconset, iconset);
    const QString stylesheet = value("stylesheet").toString();
    if (!stylesheet.isEmpty())
        selectText(ui->stylesheet, stylesheet);
    const QString colorset = value("colorset").toString();
    // Selected by position, because a search for the stored word would miss item 0 when that is
    // shown translated.
    if (colorset == customName)
        ui->colorset->setCurrentIndex(ui->colorset->count() > 0 ? 0 : -1);
    else if (!colorset.isEmpty())
        selectText(ui->colorset, colorset);

    ui->ogl->setChecked(value("use_opengl").toBool());
    setIndex(ui->onionEffect, value("onion_effect").toInt());
    ui->onionOpac->setValue(value("onion_opacity").toInt());
    // The cast keeps only the low eight bits: -1 becomes 255 and falls to the default, but 257
    // becomes 1 and checks the first case.
    switch (quint8(value("crosshair_type").toInt())) {
    case 1:
        ui->crossMod->setChecked(true);
        break;
    case 2:
        ui->crossCustom->setChecked(true);
        break;
    default:
        ui->crossDef->setChecked(true);
        break;
    }
    ui->crossSpr->setText(value("crosshair_sprite").toString());
    ui->crossAir->setText(value("crosshair_animation").toString());
    ui->crossEx->setText(value("crosshair_extra").toString());
    ui->clsnOpc->setValue(value("clsn_opacity").toInt());
    // Checked before the position is read: a default background sets its own
    // position, which the stored one then replaces.
    switch (quint8(value("background_type").toInt())) {
    case 1:
        ui->bkDef2->setChecked(true);
        break;
    case 2:
        ui->bkDef4->setChecked(true);
        break;
    case 3:
        ui->bkDef7->setChecked(true);
        break;
    case 4:
        ui->bkDef1->setChecked(true);
        break;
    case 5:
        ui->bkCustom->setChecked(true);
        break;
    default:
        ui->bkNone->setChecked(true);
        break;
    }
    // With type 1 and a stored x of -100, checking the button makes on_bkDef2_toggled set -213,
    // and this line then sets -100. Reading the position before the switch would lose the stored
    // value.
    ui->bkX->setValue(value("background_x").toInt());
    ui->bkY->setValue(value("background_y").toInt());
    ui->bkFile->setText(value("background_file").toString());
    ui->clnsAxis->setChecked(value("clsn_over_axis").toBool());
    ui->sprGuides->setChecked(value("sprite_over_guides").toBool());
    setIndex(ui->zoomMode, value("zoom_mode").toInt());
    setIndex(ui->zoomCenter, value("zoom_center").toInt());
    ui->revAxis->setChecked(value("reverse_spr_axis").toBool());
    setIndex(ui->codePage, value("default_codepage").toInt());
    ui->fontName->setCurrentFont(QFont(value("font_name").toString()));
    ui->fontSize->setValue(value("font_size").toInt());
    ui->lineNum->setChecked(value("code_line_numbers").toBool());
    ui->highLine->setChecked(value("code_highlight_line").toBool());
    ui->highBlock->setChecked(value("code_highlight_blocks").toBool());
    ui->foldMark->setChecked(value("code_folding_markers").toBool());
    ui->parenMatch->setChecked(value("code_paren_matching").toBool());
    ui->lineNav->setChecked(value("auto_expand_tree").toBool());
}

// Compares the list's choice with the stored one first and with the preset's second. With "Dark"
// stored and a preset naming "Classic", going back to Classic stores an empty text, and the
// setting follows the preset from then on.
void Options::storeChoice(const char* key, const QString& current, const QString& presetChoice)
{
    QVariant& entry = stored(key);
    // An unchanged name is left alone even where it equals the preset's, so a "Classic" stored by
    // name stays stored by name.
    if (current == entry.toString())
        return;
    entry = current == presetChoice ? QString() : current;
}

// Changes the map in memory; the only file this method saves is the custom colour set. Each key
// and number here must match what loadConfig() reads.
void Options::saveConfig()
{
    stored("enable_file_watcher") = ui->fileW->isChecked();
    stored("confirm_close") = ui->confirmExit->isChecked();
    stored("confirm_delete") = ui->confirmDelete->isChecked();
    // With nothing selected the index is -1, and setIndex() turns that back into no selection on
    // the next load. The other lists stored by index work the same way.
    stored("cache_type") = ui->cacheMode->currentIndex();
    stored("cache_compression") = ui->cacheCompression->isChecked();
    stored("backup_onload") = ui->backupLoad->isChecked();
    stored("ask_save_palettes") = ui->confirmPalSave->isChecked();
    stored("sort_file_names") = ui->sortFiles->isChecked();
    stored("save_only_modified") = ui->saveOMod->isChecked();
    // Stored by its id and not by its position, so the setting does not depend on the order of the
    // languages in the list.
    stored("language") = langMan ? langMan->id(ui->langName->currentIndex()) : QString();
    stored("preset") = ui->preset->currentText();
    storeChoice("iconset", ui->iconset->currentText(), presetIconset);
    storeChoice("stylesheet", ui->stylesheet->currentText(), presetStylesheet);
    // The word "Custom" carries no colours by itself. After an edit they exist only in colorMan,
    // so they are saved to the file that choosing item 0 loads again.
    if (ui->colorset->count() > 0 && ui->colorset->currentIndex() == 0) {
        stored("colorset") = customName;
        if (colorMan)
            colorMan->save(colorMan->folder + QLatin1Char('/') + customName + QStringLiteral(".xml"),
                           false);
    } else {
        storeChoice("colorset", ui->colorset->currentText(), presetColorset);
    }
    stored("use_opengl") = ui->ogl->isChecked();
    stored("onion_effect") = ui->onionEffect->currentIndex();
    stored("onion_opacity") = ui->onionOpac->value();
    // The reverse of the switch in loadConfig(): 1, 2, or 0 for anything else. Change both
    // together.
    stored("crosshair_type") = ui->crossMod->isChecked() ? 1 : ui->crossCustom->isChecked() ? 2 : 0;
    stored("crosshair_sprite") = ui->crossSpr->text();
    stored("crosshair_animation") = ui->crossAir->text();
    stored("crosshair_extra") = ui->crossEx->text();
    stored("clsn_over_axis") = ui->clnsAxis->isChecked();
    stored("sprite_over_guides") = ui->sprGuides->isChecked();
    stored("zoom_mode") = ui->zoomMode->currentIndex();
    stored("zoom_center") = ui->zoomCenter->currentIndex();
    stored("clsn_opacity") = ui->clsnOpc->value();
    stored("reverse_spr_axis") = ui->revAxis->isChecked();
    stored("default_codepage") = ui->codePage->currentIndex();
    stored("font_name") = ui->fontName->currentFont().family();
    stored("font_size") = ui->fontSize->value();
    stored("code_line_numbers") = ui->lineNum->isChecked();
    stored("code_highlight_line") = ui->highLine->isChecked();
    stored("code_highlight_blocks") = ui->highBlock->isChecked();
    stored("code_folding_markers") = ui->foldMark->isChecked();
    stored("code_paren_matching") = ui->parenMatch->isChecked();
    stored("auto_expand_tree") = ui->lineNav->isChecked();
    // These numbers do not follow the widget names (bkDef1 is 4, bkDef7 is 3), and 0 stands for no
    // background. They must agree with the cases in loadConfig().
    int background = 0;
    if (ui->bkDef2->isChecked())
        background = 1;
    else if (ui->bkDef4->isChecked())
        background = 2;
    else if (ui->bkDef7->isChecked())
        background = 3;
    else if (ui->bkDef1->isChecked())
        background = 4;
    else if (ui->bkCustom->isChecked())
        background = 5;
    stored("background_type") = background;
    stored("background_x") = ui->bkX->value();
    stored("background_y") = ui->bkY->value();
    stored("background_file") = ui->bkFile->text();
}

// --- Presets, colour sets and languages

void Options::on_preset_currentIndexChanged(int index)
{
    if (!listsReady || index < 0)
        return;
    const QString name = ui->preset->itemText(index);
    // The name is joined to a folder: it must not lead out of it.
    if (!isPlainName(name))
        return;
    QFile file(appDir + QStringLiteral("/presets/") + name + QStringLiteral(".xml"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QXmlParser xml(&file);
    if (!xml.start("preset"))
        return;
    // The attributes belong to the element start() stopped at, so they are fetched before any
    // further reading.
    const QXmlStreamAttributes attrs = xml.reader.attributes();
    // An attribute that is missing or empty counts as "Classic": a preset that names only the icon
    // set "Dark" gives Dark, Classic and Classic.
    const auto choice = [&attrs](const char* attr) {
        const QString v = attrs.value(QString::fromLatin1(attr)).toString();
        return v.isEmpty() ? QStringLiteral("Classic") : v;
    };
    // Kept beyond this call: saveConfig() compares the lists with these names, and
    // loadColorsetForced() falls back on the colour set.
    presetIconset = choice("iconset");
    presetStylesheet = choice("stylesheet");
    presetColorset = choice("colorset");
    selectText(ui->iconset, presetIconset);
    selectText(ui->stylesheet, presetStylesheet);
    // A change of this selection runs the colour-set handler, so the preset's colours are in
    // colorMan at once, before "Apply".
    selectText(ui->colorset, presetColorset);
}

void Options::on_colorset_currentIndexChanged(int index)
{
    if (!listsReady || index < 0 || !colorMan)
        return;
    // Item 0 is "Custom" in the user's language; its file is always Custom.xml.
    colorMan->load(index == 0 ? customName : ui->colorset->itemText(index), false);
}

void Options::on_colorSave_clicked()
{
    if (!colorMan)
        return;
    const QString fileName = getSaveFileNameWithExtension(this, tr("Save colorset"),
        appDir + QStringLiteral("/colorsets"), QStringLiteral("Tarvaloom 3 Colorset (*.xml)"));
    if (fileName.isEmpty())
        return;
    if (!colorMan->save(fileName, true))
        return;
    // Refilling an empty list selects its first item. With the handler active that would load
    // "Custom" over the colours just saved.
    listsReady = false;
    ui->colorset->clear();
    ui->colorset->addItems(colorMan->names);
    listsReady = true;
    // The handler is active again, and item 0 is selected after the refill, so going to the saved
    // set's name counts as a change and loads that set.
    selectText(ui->colorset, colorMan->current);
}

void Options::on_langName_currentIndexChanged(int index)
{
    if (!listsReady || !langMan || index < 0 || index >= langMan->count())
        return;
    const QLanguageInfo* info = (*langMan)[index];
    ui->langAuthor->setText(tr("Author:") + QLatin1Char(' ') + info->author);
    ui->langContact->setText(tr("Contact:") + QLatin1Char(' ') + info->contact);
}

// --- Syntax colours

void Options::markCustom()
{
    // Without the guard the handler would load the custom file over the edit just made. The flag
    // is set to true at the end, not restored, so this must not be called in the middle of a
    // refill.
    listsReady = false;
    ui->colorset->setCurrentIndex(ui->colorset->count() > 0 ? 0 : -1);
    listsReady = true;
}

void Options::on_colors_clicked(const QModelIndex& index)
{
    if (!index.isValid() || !colorMan)
        return;
    const QSyntaxColor c = colorMan->colors[QColorsetManager::name(index.row())];
    // Showing a colour's flags is no edit of them.
    {
        // setChecked() emits toggled(), which on_bold_toggled() and on_italic_toggled() would take
        // for an edit of the current row. The blocks end with this scope.
        const QSignalBlocker quietBold(ui->bold);
        const QSignalBlocker quietItalic(ui->italic);
        ui->bold->setChecked(c.bold);
        ui->italic->setChecked(c.italic);
    }
    // Rows 0 to 9 can be bold or italic. From row 10 on both boxes are disabled, though they still
    // show the stored flags.
    const bool text = index.row() >= 0 && index.row() <= 9;
    ui->bold->setEnabled(text);
    ui->italic->setEnabled(text);
}

void Options::on_bold_toggled(bool checked)
{
    const QModelIndex index = ui->colors->currentIndex();
    if (!index.isValid() || !colorMan)
        return;
    bool& bold = colorMan->colors[QColorsetManager::name(index.row())].bold;
    // Returning on an equal value keeps the chosen colour set from turning into "Custom" when
    // nothing has changed.
    if (bold == checked)
        return;
    bold = checked;
    // The flag was written past the model's own interface, so the signal has to be sent from here
    // for the views to repaint the row.
    emit colorMan->dataChanged(index, index);
    markCustom();
}

void Options::on_italic_toggled(bool checked)
{
    const QModelIndex index = ui->colors->currentIndex();
    if (!index.isValid() || !colorMan)
        return;
    bool& italic = colorMan->colors[QColorsetManager::name(index.row())].italic;
    if (italic == checked)
        return;
    italic = checked;
    emit colorMan->dataChanged(index, index);
    markCustom();
}

void Options::on_setColor_clicked()
{
    const QModelIndex index = ui->colors->currentIndex();
    if (!index.isValid() || !colorMan)
        return;
    // This reference serves only to give the dialog its starting colour and must not be used once
    // the dialog has returned.
    QSyntaxColor& entry = colorMan->colors[QColorsetManager::name(index.row())];
    const QColor chosen = QStdDialogs::getColor(entry.color, this);
    // Cancelling yields an invalid colour, so the entry stays as it was.
    if (!chosen.isValid())
        return;
    // The dialog may have let the model be reset; look the entry up again.
    QColor& color = colorMan->colors[QColorsetManager::name(index.row())].color;
    if (color == chosen)
        return;
    color = chosen;
    emit colorMan->dataChanged(index, index);
    markCustom();
}

// --- Engines

int Options::selectedEngine() const
{
    // A view has no selection model until it is given a model, which show() does only when
    // configMan exists; the answer is then -1.
    const QModelIndexList selected = ui->mugenList->selectionModel()
        ? ui->mugenList->selectionModel()->selectedIndexes()
        : QModelIndexList();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void Options::on_mugenAdd_clicked()
{
    if (!engineDialog || !configMan)
        return;
    const std::optional<QMugenInfo> info = engineDialog(this, nullptr);
    if (info)
        configMan->mugenModel.add(info->name, info->exe, info->params, info->icon);
}

void Options::on_mugenEdit_clicked()
{
    const int row = selectedEngine();
    if (row < 0 || !engineDialog || !configMan || row >= configMan->mugenModel.mugens.size())
        return;
    // Taken as a copy, since a reference into the list could dangle if the list changed while the
    // modal dialog runs its event loop.
    const QMugenInfo copy = configMan->mugenModel.mugens.at(row);
    const std::optional<QMugenInfo> info = engineDialog(this, &copy);
    if (info)
        configMan->mugenModel.set(row, info->name, info->exe, info->params, info->icon);
}

void Options::on_mugenDel_clicked()
{
    const int row = selectedEngine();
    if (row >= 0 && configMan)
        configMan->mugenModel.remove(row);
}

void Options::on_mugenUp_clicked()
{
    const int row = selectedEngine();
    // Row 0 has nothing above it, so the test is for more than 0, which also rules out the -1 of
    // an empty selection.
    if (row > 0 && configMan)
        configMan->mugenModel.moveUp(row);
}

void Options::on_mugenDown_clicked()
{
    const int row = selectedEngine();
    // Moving a row down is done by moving the one below it up: with A, B, C and B selected,
    // moveUp(2) gives A, C, B. The last row has none below it, hence the limit of size - 1.
    if (row >= 0 && configMan && row < configMan->mugenModel.mugens.size() - 1)
        configMan->mugenModel.moveUp(row + 1);
}

void Options::on_mugenClear_clicked()
{
    if (configMan)
        configMan->mugenModel.clear();
}

// --- Image page

void Options::browse(const QString& caption, QWidget* lineEdit)
{
    const QString fileName = QStdDialogs::getOpenFileName(this, caption, QString(), imageFilter);
    // The cast is unchecked, so callers must pass a QLineEdit. Cancelling the file dialog leaves
    // the field's text alone.
    if (!fileName.isEmpty())
        static_cast<QLineEdit*>(lineEdit)->setText(fileName);
}

// The numbers in the button names follow no order: 5, 6 and 8 browse for the crosshairs, and 7 for
// the background.
void Options::on_pushButton_5_clicked()
{
    browse(tr("Sprite crosshair"), ui->crossSpr);
}

void Options::on_pushButton_6_clicked()
{
    browse(tr("Animation crosshair"), ui->crossAir);
}

void Options::on_pushButton_8_clicked()
{
    browse(tr("Extra crosshair"), ui->crossEx);
}

void Options::on_pushButton_7_clicked()
{
    browse(tr("Background image"), ui->bkFile);
}

void Options::on_bkDef2_toggled(bool checked)
{
    // The signal also comes with false when the choice moves to another button. Without this test
    // the button being left would write its position too, and the order of the signals would
    // decide which one stays.
    if (checked) {
        ui->bkX->setValue(-213);
        ui->bkY->setValue(-208);
    }
}

void Options::on_bkDef4_toggled(bool checked)
{
    if (checked) {
        // Both offsets are twice those of on_bkDef2_toggled(): 2 * -213 and 2 * -208.
        ui->bkX->setValue(-426);
        ui->bkY->setValue(-416);
    }
}

void Options::on_bkDef7_toggled(bool checked)
{
    if (checked) {
        ui->bkX->setValue(-640);
        ui->bkY->setValue(-624);
    }
}

void Options::on_bkDef1_toggled(bool checked)
{
    if (checked) {
        ui->bkX->setValue(-960);
        ui->bkY->setValue(-936);
    }
}

// --- The button row

void Options::loadColorsetForced()
{
    if (!colorMan)
        return;
    // Runs after loadConfig(), whose preset handler sets presetColorset. A stored name comes
    // first: "Custom" loads Custom, while an empty entry under a preset naming "Classic" loads
    // Classic.
    const QString colorset = value("colorset").toString();
    const QString name = colorset.isEmpty() ? presetColorset : colorset;
    // No set named and no preset read: loading nothing would only empty the
    // colours in use.
    if (!name.isEmpty())
        colorMan->load(name, true);
}

void Options::on_pushButton_9_clicked()
{
    // This changes configMan at once and not on "Apply", so "Close" does not bring the former
    // settings back. The widgets are reloaded after it because they read from that map.
    configMan->loadDefaults();
    loadConfig();
    loadColorsetForced();
}

void Options::on_pushButton_4_clicked()
{
    const QString fileName = QStdDialogs::getOpenFileName(
        this, tr("Open configuration"), QString(), configFilter);
    if (fileName.isEmpty())
        return;
    const auto refuse = [this, &fileName] {
        QPrompt::warning(this, tr("Open configuration"),
            tr("'%1' is no readable configuration. The configuration in force is kept.")
                .arg(QDir::toNativeSeparators(fileName)));
    };
    // Reading starts from the defaults and an empty engine list: a file that
    // cannot be read would leave the user with neither.
    if (!readableConfiguration(fileName)) {
        refuse();
        return;
    }
    // The check above covers only the XML, so fromFile() may still fail after changing things.
    // These copies are what the failure branch puts back.
    const QMap<QString, QVariant> settings = configMan->settings;
    const QList<QMugenInfo> engines = configMan->mugenModel.mugens;
    configMan->mugenModel.clear();
    if (!configMan->fromFile(fileName)) {
        configMan->settings = settings;
        // Drops any engines read before the failure: with two read and three to restore, the list
        // would otherwise end up with five.
        configMan->mugenModel.clear();
        for (const QMugenInfo& e : engines)
            configMan->mugenModel.add(e.name, e.exe, e.params, e.icon);
        refuse();
        return;
    }
    // Reached only on success, so a refused file leaves the unapplied changes in the widgets.
    loadConfig();
    loadColorsetForced();
}

void Options::on_pushButton_3_clicked()
{
    const QString fileName = getSaveFileNameWithExtension(
        this, tr("Save configuration"), QString(), configFilter);
    // Writes configMan as it stands; changes in the widgets that have not been applied are not in
    // the file.
    if (!fileName.isEmpty())
        configMan->toFile(fileName);
}

void Options::on_pushButton_2_clicked()
{
    // The map is written before the signal goes out, so whoever handles applied() reads the new
    // values.
    saveConfig();
    emit applied();
}

void Options::on_pushButton_clicked()
{
    // Unapplied changes stay in the widgets for now; the next show() overwrites them from the map.
    reject();
}
