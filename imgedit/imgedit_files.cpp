// How pictures reach the window and leave it again: the current sprite when
// the window is shown, new and opened images, neighbouring sprites, a group
// or a sprite as layers; the palette commands; saving into the archive or a
// file, and closing.

#include "imgedit.h"

#include "app/intf.h"
#include "dialogs/editdlgs.h"
#include "foundation/colorquant.h"
#include "foundation/configman.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "foundation/trunit.h"
#include "imgeditdlgs.h"
#include "imgeditpal.h"
#include "imgrender.h"
#include "mugen/image.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/spr_finder.h"
#include "render/palwidget.h"
#include "ui_imgedit.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QShowEvent>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The centring offset of the canvas's re-framing operations.
const QPoint centred(-65536, 0);

QString imageOpenFilter()
{
    return QTranslationUnit::trText(429)
        + QLatin1String(" (*.pcx *.png *.bmp);;Personal Computer eXchange (*.pcx);;"
                        "Portable Network Graphic (*.png);;Bitmap (*.bmp)");
}

const char imageSaveFilter[]
    = "Portable Network Graphic (*.png);;Personal Computer eXchange (*.pcx);;Bitmap (*.bmp)";

QString paletteOpenFilter()
{
    return QTranslationUnit::trText(429)
        + QLatin1String(" (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;"
                        "Adobe Color Table (*.act);;Personal Computer eXchange (*.pcx);;"
                        "Portable Network Graphic (*.png);;Bitmap (*.bmp);;"
                        "RIFF / Jasc Palette (*.pal);;Adobe Color Swatch (*.aco);;"
                        "Adobe Swatch Exchange (*.ase);;Corel Painter Swatches (*.txt)");
}

// A missing key is added empty, as the settings map does for every reader.
QVariant setting(const char* key)
{
    return configMan ? configMan->settings[QLatin1String(key)] : QVariant();
}

// Transparent black, fifteen half-transparent hues, fourteen rows of sixteen
// hues from dark to light, and sixteen greys from light to black.
void defaultPalette(QRGBA (&pal)[256])
{
    pal[0] = QRGBA(0, 0, 0, 0);
    QColor c;
    for (int i = 1; i < 16; ++i) {
        c.setHslF(float(i) / 15, 1.0f, 0.5f, 0.4f);
        pal[i] = QRGBA(c.toRgb());
    }
    for (int r = 1; r < 15; ++r)
        for (int j = 1; j <= 16; ++j) {
            c.setHslF(float(j) / 16, 1.0f, float(r) / 15, 1.0f);
            pal[16 * r + j - 1] = QRGBA(c.toRgb());
        }
    for (int m = 0; m < 16; ++m)
        pal[255 - m] = QRGBA(uchar(15 * m), uchar(15 * m), uchar(15 * m), 255);
}

// The colours of an image's own table from entry 0, zeros after it.
void tableColours(const QList<QRgb>& table, QRGBA (&pal)[256])
{
    std::fill(std::begin(pal), std::end(pal), QRGBA(0, 0, 0, 0));
    QVector<QRgb> copy(table);
    getRGBPal(copy, pal);
}

void quantizedColours(const QImage& image, QRGBA (&pal)[256])
{
    QColorQuantizer quantizer(256, 8);
    quantizer.processImage(image);
    quantizer.getColorTable(pal);
}

// Copies the source into the layer image with its top-left pixel at `at`,
// row by row; whatever falls outside the layer is left out.
void placeClipped(QImage& layer, const QImage& source, QPoint at)
{
    const int bytes = source.depth() / 8;
    if (bytes == 0 || layer.format() != source.format())
        return;
    const int left = qMax(0, -at.x());
    const int width = qMin(source.width(), layer.width() - at.x()) - left;
    if (width <= 0)
        return;
    for (int y = qMax(0, -at.y()); y < source.height(); ++y) {
        const int row = at.y() + y;
        if (row >= layer.height())
            break;
        std::memcpy(layer.scanLine(row) + (at.x() + left) * bytes,
            source.constScanLine(y) + left * bytes, size_t(width * bytes));
    }
}

} // namespace

QSprites* ImgEdit::archive()
{
    QProject* project = intf ? intf->project(-1) : nullptr;
    return project ? project->sprites() : nullptr;
}

// ---------------------------------------------------------------------------
// The picture

void ImgEdit::selectFirstRow()
{
    ui->layersList->selectionModel()->select(
        canvas()->layers()->index(0, 0), QItemSelectionModel::SelectCurrent);
    followSelection();
}

bool ImgEdit::setImage(QImage& image, const QString& name)
{
    QImageCanvas* c = canvas();
    // Checked before the old picture goes: the canvas refuses such a size
    // only after the layers were removed, and a layer of another size than
    // its canvas is written past by the painters.
    if (image.isNull() || !c->sizeAllowed(image.size()))
        return false;
    c->layers()->removeAll();
    if (image.format() != QImage::Format_Indexed8) {
        c->setFormat(QImageCanvasRGBA, true);
        QRGBA colours[256];
        quantizedColours(image, colours);
        setEditorPalette(colours, false);
    } else {
        c->setFormat(QImageCanvasIndexed, true);
        if (image.colorCount() > 0) {
            QRGBA colours[256];
            tableColours(image.colorTable(), colours);
            setEditorPalette(colours, false);
        } else {
            palNew();
        }
        refreshColours();
    }
    c->setSize(image.size(), centred, true);
    c->newRasterLayer(&image)->setName(name, true);
    c->undoStack()->clear();
    selectFirstRow();
    return true;
}

bool ImgEdit::newImage(unsigned int width, unsigned int height, QImage::Format format)
{
    const QSize size(int(qMin(width, 0x7fffffffu)), int(qMin(height, 0x7fffffffu)));
    if (size.isEmpty() || !canvas()->sizeAllowed(size))
        return false;
    axis = QPoint();
    extent = QPoint();
    // A blank picture belongs to no file: Save asks for a name.
    fileName.clear();
    QImage image(size, format);
    if (image.isNull())
        return false;
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    return setImage(image, tr("Background"));
}

bool ImgEdit::openSprite(int position)
{
    QSprites* sprites = archive();
    const QSprite* sprite = sprites ? sprites->at(uint(position)) : nullptr;
    if (!sprite)
        return false;
    QImage image = sprite->image(Default);
    if (image.isNull() || !canvas()->sizeAllowed(image.size()))
        return false;
    axis = sprite->offset();
    return setImage(
        image, tr("Sprite %1, %2").arg(sprite->itemGroup()).arg(sprite->itemIndex()));
}

void ImgEdit::loadCurrentSprite()
{
    QSprites* sprites = archive();
    const bool mode = spriteMode;
    spriteMode = true;
    if (!sprites || !openSprite(sprites->index())) {
        spriteMode = mode;
        newImage(320, 240, QImage::Format_Indexed8);
    }
}

void ImgEdit::showEvent(QShowEvent* event)
{
    // Restoring a minimised window comes as a spontaneous show; only a show
    // of a hidden window starts a new picture, or the edits would be lost.
    if (!event->spontaneous())
        loadCurrentSprite();
    QMainWindow::showEvent(event);
}

void ImgEdit::fileNew()
{
    const std::optional<ImgInfo> info
        = QImgEditDialogs::instance()->imgInfo(this, 0, QSize(320, 240));
    if (!info)
        return;
    if (newImage(info->width, info->height,
            info->format == QImage::Format_Indexed8 ? QImage::Format_Indexed8
                                                    : QImage::Format_ARGB32))
        spriteMode = false;
}

void ImgEdit::fileOpen()
{
    const QString name
        = QStdDialogs::getOpenFileName(this, QString(), QString(), imageOpenFilter());
    fileName = name;
    if (name.isEmpty())
        return;
    QImage image = loadImage(name);
    if (image.isNull()) {
        QPrompt::warning(this, tr("Open image"),
            tr("The image \"%1\" cannot be read.").arg(QDir::toNativeSeparators(name)));
    }
    // A picture that stays is not the file's: Save must not write it there.
    if (image.isNull() || !canvas()->sizeAllowed(image.size())) {
        fileName.clear();
        return;
    }
    axis = QPoint();
    extent = QPoint();
    spriteMode = false;
    setImage(image, QFileInfo(name).baseName());
}

void ImgEdit::fileOpenNext()
{
    QSprites* sprites = archive();
    const int position = sprites ? sprites->index() : 0;
    if (!sprites || position + 1 >= sprites->count()) {
        QPrompt::information(this, tr("End of sprites"),
            tr("Can't open the next sprite because the end has been reached."));
        return;
    }
    sprites->setIndex(uint(position + 1));
    openSprite(position + 1);
}

void ImgEdit::fileOpenPrev()
{
    QSprites* sprites = archive();
    const int position = sprites ? sprites->index() : 0;
    if (position <= 0) {
        QPrompt::information(this, tr("First of sprites"),
            tr("Can't open the previous sprite because you are in the first one now."));
        return;
    }
    sprites->setIndex(uint(position - 1));
    openSprite(position - 1);
}

void ImgEdit::fileOpenGrp()
{
    QSprites* sprites = archive();
    const QSprite* current = sprites ? sprites->at(uint(sprites->index())) : nullptr;
    // Without image data the sprite names no format to open the group in.
    if (!current || !current->imageData())
        return;
    const QImage::Format format = current->imageInfo().format;
    const int group = current->itemGroup();
    QPoint groupAxis, groupExtent;
    sprites->fullAxis(false, group, 0, 65535, groupAxis, groupExtent);
    const QSize size(groupAxis.x() + groupExtent.x(), groupAxis.y() + groupExtent.y());
    QImageCanvas* c = canvas();
    if (size.isEmpty() || !c->sizeAllowed(size))
        return;
    spriteMode = true;
    axis = groupAxis;
    extent = groupExtent;

    render->beginChange();
    c->layers()->removeAll();
    c->setSize(size, centred, true);
    c->setFormat(format == QImage::Format_Indexed8 ? QImageCanvasIndexed : QImageCanvasRGBA, true);
    const QList<QRgb> table
        = current->palette() ? QList<QRgb>(current->palette()->colorTable()) : QList<QRgb>();
    if (!table.isEmpty()) {
        QRGBA colours[256];
        tableColours(table, colours);
        setEditorPalette(colours, false);
    }
    refreshColours();
    const QImage::Format layerFormat
        = format == QImage::Format_Indexed8 ? QImage::Format_Indexed8 : QImage::Format_ARGB32;
    for (int i = 0; i < sprites->count(); ++i) {
        const QSprite* sprite = sprites->at(uint(i));
        if (sprite->itemGroup() != group)
            continue;
        QImage image = sprite->image(QSpriteImagePalette(0));
        if (table.isEmpty() && !image.isNull()) {
            QRGBA colours[256];
            quantizedColours(image, colours);
            setEditorPalette(colours, false);
        }
        if (!image.isNull() && image.format() != format) {
            if (sprite->palette())
                image.setColorTable(sprite->palette()->colorTable());
            image = image.convertToFormat(format, table, Qt::AutoColor);
        }
        // The group's size counts the indices 0 to 65535 only, while every
        // sprite of the group is copied: each copy is clipped to the layer.
        QImage layerImage(size, image.isNull() ? layerFormat : image.format());
        if (layerImage.isNull())
            layerImage = QImage(size, layerFormat);
        std::memset(layerImage.bits(), 0, size_t(layerImage.sizeInBytes()));
        if (!image.isNull())
            placeClipped(layerImage, image, groupAxis - sprite->offset());
        QImageLayer* layer = c->newRasterLayer(&layerImage);
        layer->setName(tr("Sprite %1, %2").arg(sprite->itemGroup()).arg(sprite->itemIndex()), true);
        layer->setVisible(c->layers()->count() == 1);
    }
    c->undoStack()->clear();
    render->endChange();
    selectFirstRow();
}

void ImgEdit::layerAddSpr()
{
    const std::optional<QSubItem> item = QImgEditDialogs::instance()->grpIdx(this);
    if (!item)
        return;
    QSprites* sprites = archive();
    const int position = sprites ? sprites->find(0, item->group, item->index) : -1;
    if (position < 0) {
        QPrompt::information(
            this, tr("Sprite not found!"), tr("The specified sprite doesn't exists!"));
        return;
    }
    newImgLayer(sprites->at(uint(position))->image(QSpriteImagePalette(0)),
        tr("Sprite %1,%2").arg(item->group).arg(item->index));
    makeRowCurrent(0);
    followSelection();
}

// ---------------------------------------------------------------------------
// The editor palette

void ImgEdit::setEditorPalette(const QRGBA* colours, bool refresh)
{
    paletteWidget->palette()->fromPalette(colours);
    if (refresh)
        refreshColours();
}

void ImgEdit::refreshColours()
{
    palette->setForeground(palette->foreground());
    palette->setBackground(palette->background());
}

bool ImgEdit::adaptPal()
{
    if (canvas()->format() == QImageCanvasRGBA)
        return false;
    return QPrompt::question(this, tr("Adapt image"),
               tr("Do you want to adapt the image to the new palette?"),
               QPrompt::Buttons(QPrompt::Yes | QPrompt::No), QPrompt::Yes)
        == QPrompt::Yes;
}

void ImgEdit::palChanging(QRGBA (&colours)[256])
{
    QRGBA old[256];
    paletteWidget->palette()->toPalette(old);
    render->setPalette(old, colours);
    if (canvas()->format() == QImageCanvasIndexed && canvas()->layers()->count() > 0)
        canvas()->undoStack()->clear();
    refreshColours();
}

void ImgEdit::installPalette(QRGBA (&colours)[256], bool adapt)
{
    if (adapt)
        palChanging(colours);
    // The swatches show the new colours, not the ones they had a moment ago.
    setEditorPalette(colours, true);
    render->layerChanged();
}

void ImgEdit::palNew()
{
    QRGBA colours[256];
    defaultPalette(colours);
    installPalette(colours, true);
}

void ImgEdit::palOpen()
{
    const QString name = QStdDialogs::getOpenFileName(
        this, QString(), setting("pal_path").toString(), paletteOpenFilter());
    if (name.isEmpty())
        return;
    if (configMan)
        configMan->settings[QStringLiteral("pal_path")] = QFileInfo(name).absolutePath();
    QRGBA colours[256];
    QRGBPalette reader(&colours);
    // A file that gives no palette would turn every colour black.
    if (!reader.fromFile(name)) {
        QPrompt::warning(this, tr("Open palette"),
            tr("No palette can be read from \"%1\".").arg(QDir::toNativeSeparators(name)));
        return;
    }
    installPalette(colours, adaptPal());
}

void ImgEdit::palSave()
{
    const QString name = getSaveFileNameWithExtension(this, QString(),
        setting("pal_path").toString(), QStringLiteral("Adobe Color Table (*.act)"));
    if (name.isEmpty())
        return;
    if (!paletteWidget->palette()->toFile(name))
        QPrompt::warning(this, tr("Save palette"),
            tr("The palette cannot be written to \"%1\".").arg(QDir::toNativeSeparators(name)));
}

void ImgEdit::palEdit()
{
    QProject* project = intf ? intf->project(-1) : nullptr;
    std::array<QRGBA, 256> colours;
    paletteWidget->palette()->toPalette(*reinterpret_cast<QRGBA(*)[256]>(colours.data()));
    const std::optional<std::array<QRGBA, 256>> edited = QImgEditDialogs::instance()->palEditor(
        this, project ? &project->folders : nullptr, colours, canvas()->mergeLayers(nullptr));
    if (!edited)
        return;
    QRGBA chosen[256];
    std::copy(edited->begin(), edited->end(), chosen);
    installPalette(chosen, adaptPal());
}

// ---------------------------------------------------------------------------
// Saving and closing

namespace {

bool writeImage(QWidget* parent, const QString& name, const QImage& image)
{
    if (saveImage(name, image))
        return true;
    QPrompt::warning(parent, QCoreApplication::translate("ImgEdit", "Save image"),
        QCoreApplication::translate("ImgEdit", "The image cannot be written to \"%1\".")
            .arg(QDir::toNativeSeparators(name)));
    return false;
}

} // namespace

void ImgEdit::fileSave()
{
    if (spriteMode) {
        QImage merged = canvas()->mergeLayers(nullptr);
        emit setSprite(merged);
        // A receiver that made no sprite leaves nothing to take the axis.
        if (QSprites* sprites = archive())
            if (QSprite* sprite = sprites->at(uint(sprites->index())))
                sprite->setOffset(axis);
        return;
    }
    if (!fileName.isEmpty() && QFile::exists(fileName))
        writeImage(this, fileName, canvas()->mergeLayers(nullptr));
    else
        fileSaveAs();
}

void ImgEdit::fileSaveAs()
{
    const QString name = getSaveFileNameWithExtension(
        this, QString(), QString(), QLatin1String(imageSaveFilter));
    if (name.isEmpty())
        return;
    spriteMode = false;
    fileName = name;
    writeImage(this, name, canvas()->mergeLayers(nullptr));
}

void ImgEdit::fileSaveSprNew()
{
    const std::optional<AddSomInfo> info = QEditDialogs::instance()->addSom(this, true);
    QSprites* sprites = archive();
    if (!info || !sprites)
        return;
    QSprites::ChangeBracket bracket(sprites, QString());
    sprites->setIndex(uint(sprites->count()));
    QSprite* sprite = sprites->add();
    sprite->setItem(QSubItem(info->group, info->index));
    sprite->setImage(canvas()->mergeLayers(nullptr), Share, false, OwnPalette, QSubItem(0, 0));
}

void ImgEdit::fileSaveSprGrp()
{
    QSprites* sprites = archive();
    if (!sprites)
        return;
    // Any text, then the group and index numbers ending the name. The lazy
    // start keeps the whole run of group digits in the first capture.
    static const QRegularExpression numbered(
        QRegularExpression::anchoredPattern(QStringLiteral("(.*?)(\\d+)\\s*,\\s*(\\d+)")),
        QRegularExpression::DotMatchesEverythingOption);
    const QList<QRgb> table = palette->toRgbPal();
    QImageLayers* layers = canvas()->layers();
    QSprites::ChangeBracket bracket(sprites, QString());
    // One table for all the layers rather than a scan of the archive for
    // each; a sprite a layer adds is found by the later layers of its numbers.
    QSpriteFinder finder(sprites);
    for (int row = 0; row < layers->count(); ++row) {
        const QImageLayer* layer = layers->at(unsigned(row));
        const QRegularExpressionMatch match = numbered.match(layer->name());
        if (!match.hasMatch())
            continue;
        bool groupOk = false, indexOk = false;
        const int group = match.captured(2).toInt(&groupOk);
        const int index = match.captured(3).toInt(&indexOk);
        // The archive keeps both numbers in 16 bits.
        if (!groupOk || !indexOk || group > 65535 || index > 65535)
            continue;
        QImage image = layer->image().copy();
        if (image.depth() == 8)
            image.setColorTable(table);
        QSprite* sprite = finder.find(group, index);
        if (!sprite) {
            sprite = sprites->add();
            sprite->setProperties(QSubItem(group, index), axis, nullptr, 0);
            finder.added(sprite);
        } else {
            sprite->setOffset(axis);
        }
        sprite->setImage(image, Share, false, OwnPalette, QSubItem(0, 0));
    }
}

void ImgEdit::closeEvent(QCloseEvent* event)
{
    if (setting("confirm_close").toBool()
        && QPrompt::question(this, tr("Close"), tr("Do you really want to close the Image editor?"),
               QPrompt::Buttons(QPrompt::Yes | QPrompt::No), QPrompt::No)
            != QPrompt::Yes) {
        event->ignore();
        return;
    }
    canvas()->layers()->removeAll();
    emit closed();
    QMainWindow::closeEvent(event);
}
