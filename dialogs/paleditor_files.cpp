// The palette editor's files: palette and image files, palettes written into
// image files and palettes built from images.

#include "foundation/colorquant.h"
#include "foundation/configman.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "managers/actionman.h"
#include "mugen/image.h"
#include "mugen/image_ops.h"
#include "paleditor.h"
#include "render/imgwidget.h"
#include "render/palwidget.h"
#include "ui_paleditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const char palOpenFilter[]
    = " (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;"
      "Adobe Color Table (*.act);;Personal Computer eXchange (*.pcx);;Portable Network "
      "Graphic (*.png);;Bitmap (*.bmp);;RIFF / Jasc Palette (*.pal);;Adobe Color Swatch "
      "(*.aco);;Adobe Swatch Exchange (*.ase);;Corel Painter Swatches (*.txt)";
const char palSaveFilter[] = "Adobe Color Table (*.act)";
const char imgOpenFilter[]
    = " (*.pcx *.png *.bmp);;"
      "Personal Computer eXchange (*.pcx);;Portable Network Graphic (*.png);;Bitmap (*.bmp)";
const char imgSaveFilter[]
    = "Portable Network Graphic (*.png);;Personal Computer eXchange (*.pcx);;Bitmap (*.bmp)";

// The batches run inside the slot, under a progress window that stays up,
// modal, until the batch returns: Abort, Escape or closing it only ask the
// batch to stop, which it does after the file in hand. A window gone at once
// would let input queued meanwhile reach the editor the batch works on.
void showProgress(QProgress& progress, const QString& label, int files)
{
    progress.setLabelText(label);
    progress.setCancelButtonText(QCoreApplication::translate("PalEditor", "Abort"));
    progress.setRange(0, uint(files));
    progress.show();
}

// Polls the progress window once per file, so that a request to stop takes
// effect after the file in hand.
bool cancelled(QProgress& progress)
{
    QCoreApplication::processEvents();
    return progress.stopRequested();
}

} // namespace

QString PalEditor::folderFor(const char* key) const
{
    const QString own = QString::fromLatin1(key);
    const QString project = QStringLiteral("proj_path");
    for (const QString& k : { own, project })
        if (paths && !paths->value(k).isEmpty())
            return paths->value(k);
    if (configMan)
        for (const QString& k : { own, project })
            if (const QString folder = configMan->settings.value(k).toString(); !folder.isEmpty())
                return folder;
    return QString();
}

QString PalEditor::palPath() const
{
    return folderFor("pal_path");
}

QString PalEditor::imgPath() const
{
    return folderFor("spr_path");
}

void PalEditor::storeFolder(const char* key, const QString& file)
{
    if (paths)
        paths->setPath(QString::fromLatin1(key), QFileInfo(file).absolutePath());
}

void PalEditor::reportUnwritten(const QString& title, const QStringList& files)
{
    if (files.isEmpty())
        return;
    QPrompt::warning(this, title,
        tr("These files could not be read or written and were left as they were:\n%1")
            .arg(files.join(QLatin1Char('\n'))));
}

// ---------------------------------------------------------------------------
// Palette files

void PalEditor::open()
{
    const QString filter
        = actions->translationUnit()->trText(429) + QString::fromLatin1(palOpenFilter);
    const QString name = QStdDialogs::getOpenFileName(this, tr("Open palette"), palPath(), filter);
    if (name.isEmpty())
        return;
    storeFolder("pal_path", name);
    resetEffect(true, true);
    currPal->palette()->fromFile(name);
}

void PalEditor::save()
{
    const QString name = getSaveFileNameWithExtension(
        this, tr("Save palette"), palPath(), QString::fromLatin1(palSaveFilter));
    if (name.isEmpty())
        return;
    storeFolder("pal_path", name);
    // As shown: a running preview is saved with the palette.
    if (!currPal->palette()->toFile(name))
        reportUnwritten(tr("Save palette"), { name });
}

// ---------------------------------------------------------------------------
// Image files

void PalEditor::openImg()
{
    const QString filter
        = actions->translationUnit()->trText(429) + QString::fromLatin1(imgOpenFilter);
    const QString name = QStdDialogs::getOpenFileName(this, tr("Open image"), imgPath(), filter);
    if (name.isEmpty())
        return;
    storeFolder("spr_path", name);
    QImage image = loadImage(name);
    if (image.format() == QImage::Format_Indexed8) {
        if (QPrompt::question(this, tr("Open palette"),
                tr("This image is color indexed. Do you want to load the palette?"),
                QPrompt::Yes | QPrompt::No, QPrompt::No)
            == QPrompt::Yes) {
            resetEffect(true, true);
            QRGBA colours[256];
            std::fill(std::begin(colours), std::end(colours), QRGBA());
            QVector<QRgb> table = image.colorTable();
            getRGBPal(table, colours);
            currPal->palette()->fromPalette(colours);
        }
    } else {
        image = force8Bit(image);
    }
    currImg->setImage(image);
}

void PalEditor::saveImg()
{
    // Nothing to save: a side without an image.
    if (currImg->shownImage().isNull())
        return;
    const QString name = getSaveFileNameWithExtension(
        this, tr("Save image"), imgPath(), QString::fromLatin1(imgSaveFilter));
    if (name.isEmpty())
        return;
    storeFolder("spr_path", name);
    // As shown: with the mask on, the masked entries carry the mask colour.
    if (!saveImage(name, currImg->shownImage()))
        reportUnwritten(tr("Save image"), { name });
}

void PalEditor::insPal()
{
    const QString filter
        = actions->translationUnit()->trText(429) + QString::fromLatin1(imgOpenFilter);
    const QStringList files
        = QStdDialogs::getOpenFileNames(this, tr("Open image"), imgPath(), filter);
    if (files.isEmpty())
        return;
    storeFolder("spr_path", files.first());
    QProgress progress(this, true, tr("Insert palette"));
    showProgress(
        progress, tr("Inserting palette in the images... please wait!"), int(files.size()));
    QStringList failed;
    for (int i = 0; i < files.size(); ++i) {
        progress.setPosition(uint(i));
        // As shown: a running preview goes into the files.
        QRGBA colours[256];
        currPal->palette()->toPalette(colours);
        const QString& file = files.at(i);
        const QImage image = loadImage(file);
        if (image.isNull() || !saveImage(file, adaptToPalette(image, colours)))
            failed << QDir::toNativeSeparators(file);
        if (cancelled(progress))
            break;
    }
    progress.setPosition(uint(files.size()));
    reportUnwritten(tr("Insert palette"), failed);
}

void PalEditor::genPal()
{
    resetEffect(true, true);
    const QString filter
        = actions->translationUnit()->trText(429) + QString::fromLatin1(imgOpenFilter);
    const QStringList files
        = QStdDialogs::getOpenFileNames(this, tr("Open image"), imgPath(), filter);
    if (files.isEmpty())
        return;
    storeFolder("spr_path", files.first());
    // One octree over every image: its size stays bounded however many there are.
    QColorQuantizer quantizer(256, 8);
    QProgress progress(this, true, tr("Generate palette"));
    showProgress(progress, tr("Generating palette... please wait!"), int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        progress.setPosition(uint(i));
        const QImage image = loadImage(files.at(i));
        if (!image.isNull())
            quantizer.processImage(image);
        if (cancelled(progress))
            break;
    }
    progress.setPosition(uint(files.size()));
    takeColors(quantizer);
}

// ---------------------------------------------------------------------------
// Palettes from the active image and the image on the palette

void PalEditor::optPal()
{
    resetEffect(true, true);
    const QImage source = currImg->image();
    if (source.isNull())
        return;
    QColorQuantizer quantizer(256, 8);
    quantizer.processImage(source);
    takeColors(quantizer);
}

void PalEditor::takeColors(QColorQuantizer& quantizer)
{
    QRGBA table[256];
    quantizer.getColorTable(table);
    currPal->palette()->fromPalette(table);
}

void PalEditor::adaptImg()
{
    resetEffect(true, true);
    const QImage source = currImg->image();
    if (source.isNull())
        return;
    QRGBA colours[256];
    currPal->palette()->toPalette(colours);
    currImg->setImage(adaptToPalette(source, colours));
    updateMask(colours, true);
    currImg->update();
}

void PalEditor::grayScale()
{
    resetEffect(true, true);
    const QImage source = currImg->image();
    if (source.isNull())
        return;
    const QRGBA t = basePal[0];
    QImage grey = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            if (r == t.r && g == t.g && b == t.b)
                continue; // the transparent colour stays
            const int m = (r + g + b) / 3;
            line[x] = qRgb(m, m, m);
        }
    }
    // Three bits of depth: greys that share their top three bits share one
    // entry, so at most eight greys besides the transparent colour.
    QColorQuantizer quantizer(256, 3);
    quantizer.processImage(grey);
    QRGBA table[256];
    quantizer.getColorTable(table);
    QVector<QRgb> colours;
    getRgbPal(&table, colours);
    currImg->setImage(grey.convertToFormat(QImage::Format_Indexed8, colours, Qt::AutoColor));
    currPal->palette()->fromPalette(table);
}
