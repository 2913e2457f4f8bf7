// The palette editor's files: folders and filters of its dialogs, palette and
// image files, palettes written into images and generated from them, and the
// palettes derived from the active image.

#include "corpus.h"
#include "foundation/configman.h"
#include "mugen/image.h"
#include "paleditorfixture.h"
#include "pcxfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace paleditorfixture;

namespace {

// The dialogs' filters are compared with these strings character by character, so the order of the
// entries counts too. Adjacent literals join with nothing between them: the space that ends a
// piece, as after "Adobe Color Table", is part of the text.
const QString palFilter = QStringLiteral(
    "All supported (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;Adobe Color Table "
    "(*.act);;Personal Computer eXchange (*.pcx);;Portable Network Graphic (*.png);;Bitmap "
    "(*.bmp);;RIFF / Jasc Palette (*.pal);;Adobe Color Swatch (*.aco);;Adobe Swatch Exchange "
    "(*.ase);;Corel Painter Swatches (*.txt)");
const QString imgFilter = QStringLiteral(
    "All supported (*.pcx *.png *.bmp);;Personal Computer eXchange (*.pcx);;Portable Network "
    "Graphic (*.png);;Bitmap (*.bmp)");
// Saving offers no "All supported" entry, since the chosen filter decides the format and the
// suffix. saveImageAsShown() splits this string at ";;" and saves once per entry, so an entry
// added here is tested as well.
const QString imgSaveFilter = QStringLiteral(
    "Portable Network Graphic (*.png);;Personal Computer eXchange (*.pcx);;Bitmap (*.bmp)");

// A file that cannot be opened gives an empty array, the same as an empty file. A comparison
// therefore says something only when the expected bytes are known not to be empty.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. A failed check returns from this helper only: the failure is
// recorded, but the calling test runs on. The file is closed on return, so the editor can open it
// right after.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// An ACT file holds the entries last first, RGB only.
QByteArray actBytes(const Pal& p)
{
    // 256 entries of 3 bytes give 768 bytes. Entry 255 comes first, entry 9 starts at byte (255 -
    // 9) * 3 = 738 and entry 0 takes the last three. Alpha is not stored, so a palette that went
    // through this form has to get its alpha from the reader.
    QByteArray out;
    for (int i = 255; i >= 0; --i)
        out.append(char(p[i].r)).append(char(p[i].g)).append(char(p[i].b));
    return out;
}

// Works on its own copy. Used on both sides of a comparison when the alpha may have been lost on
// the way, as in a PCX file.
Pal opaque(Pal p)
{
    for (QRGBA& c : p)
        c.a = 255;
    return p;
}

// The colour of every pixel, whatever the format.
QList<QRgb> pixelColours(const QImage& img)
{
    // QImage::pixel() looks an index up in the colour table, so an indexed image and a true-colour
    // one can be compared directly. Alpha is forced to 255, which makes a transparent entry equal
    // to an opaque one of the same colour.
    QList<QRgb> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out << (img.pixel(x, y) | 0xff000000u);
    return out;
}

// Clicks Abort on the editor's progress window as soon as it polls for the
// first time; `seen` receives its label, its button and its modality.
void cancelAtFirstPoll(PalEditor* dlg, QString* seen = nullptr)
{
    // Call this before the action is triggered: the action returns only when its batch is over,
    // and the timer fires when the batch first lets events run. With the editor as context, the
    // timer is dropped if the editor goes first. `seen` must live until then.
    QTimer::singleShot(0, dlg, [dlg, seen] {
        // Without a progress window nothing is clicked and `seen` stays empty, so the caller's
        // comparison of the text fails instead of passing unnoticed.
        if (auto* progress = dlg->findChild<QProgressDialog*>()) {
            auto* abort = progress->findChild<QPushButton*>();
            // Read before the click, while the window is certain to be that of the running batch.
            if (seen)
                *seen = progress->labelText() + " / " + abort->text()
                    + (progress->windowModality() == Qt::ApplicationModal ? " modal" : "");
            QTest::mouseClick(abort, Qt::LeftButton);
        }
    });
}

} // namespace

// QtTest calls init() and cleanup() around each test, and around each row when a slot with the
// suffix _data supplies rows. Every test builds its own Editor and recorders; the configuration is
// the only state held by the class.
class TestPalEditorFiles : public QObject
{
    Q_OBJECT

private slots:
    // The editor reaches its settings through this global pointer, so it has to be set before a
    // test creates an Editor. Pointing it at the member lets the tests fill and read the same
    // settings.
    void init() { configMan = &config; }
    void cleanup()
    {
        // The object is reused by the next test, so its settings are emptied: a folder remembered
        // by one test would otherwise be the starting folder of another.
        configMan = nullptr;
        config.settings.clear();
    }

    void folders_data();
    void folders();
    void openPalette_data();
    void openPalette();
    void failedOpenKeepsTheHistory_data();
    void failedOpenKeepsTheHistory();
    void savePaletteAsShown();
    void saveFailureIsReported();
    void openIndexedImage();
    void openTrueColourImage();
    void openPcxWithoutItsPalette();
    void saveImageAsShown();
    void insertPalette();
    void insertPaletteKeepsUnwritableFiles();
    void insertPaletteCancel();
    void batchWindowStaysUntilTheBatchReturns_data();
    void batchWindowStaysUntilTheBatchReturns();
    void generatePalette();
    void optimisedPaletteKeepsPixels();
    void adaptImage();
    void greyScale();
    void corpusPalettesRoundTrip();
    void corpusImagesTakeThePalette();

private:
    QConfigManager config;
};

// In each pair the first value belongs to the key under test and the second to proj_path. The
// places are tried in the order own key, own project folder, key in the settings, project folder
// in the settings, and an empty string counts as not set. In the second row "/b" wins over "/c",
// so both own folders come before the configuration.
void TestPalEditorFiles::folders_data()
{
    QTest::addColumn<QStringList>("own"); // pal_path, proj_path in the editor's folders
    QTest::addColumn<QStringList>("settings"); // the same keys in the configuration
    QTest::addColumn<QString>("expected");
    QTest::newRow("own key first")
        << QStringList { "/a", "/b" } << QStringList { "/c", "/d" } << "/a";
    QTest::newRow("own project folder")
        << QStringList { "", "/b" } << QStringList { "/c", "/d" } << "/b";
    QTest::newRow("setting") << QStringList { "", "" } << QStringList { "/c", "/d" } << "/c";
    QTest::newRow("project setting") << QStringList { "", "" } << QStringList { "", "/d" } << "/d";
    QTest::newRow("none") << QStringList { "", "" } << QStringList { "", "" } << "";
}

void TestPalEditorFiles::folders()
{
    QFETCH(QStringList, own);
    QFETCH(QStringList, settings);
    QFETCH(QString, expected);
    DialogRecorder dialogs;
    Editor e;
    // The same order of places holds for palettes and for images; only the key and the action
    // differ.
    for (const char* key : { "pal_path", "spr_path" }) {
        // Emptied for each pass, so that the second one finds spr_path and proj_path alone and
        // cannot take a folder left under pal_path.
        e.paths.clear();
        config.settings.clear();
        const QString k = QString::fromLatin1(key);
        e.paths.insert(k, own.at(0));
        e.paths.insert(QStringLiteral("proj_path"), own.at(1));
        config.settings.insert(k, settings.at(0));
        config.settings.insert(QStringLiteral("proj_path"), settings.at(1));
        // No answer is queued, so the dialog counts as cancelled. The request is recorded all the
        // same, and its starting folder is all that matters here.
        e.trigger(k == QLatin1String("pal_path") ? "advpal_open" : "advpal_open_img");
        QCOMPARE(dialogs.last().dir, expected);
    }
}

// Each row gives a file and one entry with the colour it must have after opening. The entries lie
// away from 0, which is treated separately because it becomes transparent.
void TestPalEditorFiles::openPalette_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QRGBA>("colour");
    // Entry 9 of the distinct palette is red 9, green 255 - 9 = 246 and blue 63. A reader that
    // took the file first to last would put the colour of entry 246 here.
    QTest::newRow("act") << "p.act" << actBytes(distinctPal()) << 9 << QRGBA(9, 246, 63);
    QByteArray jasc("JASC-PAL\r\n0100\r\n256\r\n");
    // Red is the index, green half of it rounded down and blue a constant 7, so entry 40 reads "40
    // 20 7". A swap of channels or a shift by one line changes the result.
    for (int i = 0; i < 256; ++i)
        jasc += QByteArray::number(i) + ' ' + QByteArray::number(i / 2) + " 7\r\n";
    QTest::newRow("jasc") << "p.pal" << jasc << 40 << QRGBA(40, 20, 7);
    QImage png = indexedImage(4, 4, distinctPal());
    QByteArray pngBytes;
    {
        // The block ends the buffer's hold on pngBytes before the array is copied into the row.
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    QTest::newRow("png") << "p.png" << pngBytes << 3 << QRGBA(3, 252, 21);
}

void TestPalEditorFiles::openPalette()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(int, entry);
    QFETCH(QRGBA, colour);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    writeBytes(path, bytes);
    DialogRecorder dialogs;
    Editor e;
    // One colour throughout, different from the expected one in every row, so the check below
    // cannot pass on colours that were there before.
    Editor::load(e.pal1, filledPal(QRGBA(1, 1, 1)));
    // The preview is put on the very entry that is checked later. If it survived the opening, the
    // red of the "act" row would be 12 instead of 9.
    Editor::select(e.pal1, { entry });
    e.w<QSlider>("rgbR")->setValue(3);
    dialogs.answerFile(path);
    e.trigger("advpal_open");
    QCOMPARE(dialogs.last().caption, QStringLiteral("Open palette"));
    QCOMPARE(dialogs.last().filter, palFilter);
    QCOMPARE(dialogs.last().kind, QStdDialogs::OpenFile);
    const Pal p = Editor::colours(e.pal1);
    QCOMPARE(p[0].a, uchar(0)); // entry 0 is the transparent one
    QCOMPARE(p[entry], colour);
    QCOMPARE(e.w<QSlider>("rgbR")->value(), 0);
    // One step from the loading above and one from the opened file. The slider preview adds none.
    QCOMPARE(e.pal1->historyCount(), uchar(2));
    // The folder is remembered twice, in the editor's own paths and in the configuration, where
    // another editor can find it.
    QCOMPARE(e.paths.value("pal_path"), dir.path());
    QCOMPARE(config.settings.value("pal_path").toString(), dir.path());
    // Cancelled: nothing.
    e.trigger("advpal_open");
    QCOMPARE(e.pal1->historyCount(), uchar(2));
}

// A file that cannot be read leaves the colours and their history alone:
// the next undo still takes back the last real edit.
void TestPalEditorFiles::failedOpenKeepsTheHistory_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes"); // none: the file does not exist
    QTest::newRow("missing file") << "missing.act" << QByteArray();
    // A readable image, but without a colour table, so there is no palette to take from it. This
    // row fails later than the missing file does.
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        rgb.save(&buffer, "PNG");
    }
    QTest::newRow("true-colour image") << "t.png" << pngBytes;
}

void TestPalEditorFiles::failedOpenKeepsTheHistory()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // The row without bytes leaves the path unwritten, so the editor is given a name that does not
    // exist.
    if (!bytes.isEmpty())
        writeBytes(path, bytes);
    DialogRecorder dialogs;
    Editor e;
    Editor::load(e.pal1, distinctPal());
    Editor::select(e.pal1, { 1, 2 });
    // The real edit whose undo is at stake: loading is the first step and this effect the second.
    e.w<QComboBox>("effects")->setCurrentIndex(6); // Lighter
    e.trigger("advpal_effect_apply");
    const Pal lighter = Editor::colours(e.pal1);
    // Makes sure the effect changed something. With two equal palettes the undo and redo checks
    // below would prove nothing.
    QVERIFY(lighter != distinctPal());
    dialogs.answerFile(path);
    e.trigger("advpal_open");
    QCOMPARE(Editor::colours(e.pal1), lighter);
    // Had the failed opening recorded a step, this undo would only take that one back and still
    // show the lighter colours.
    e.trigger("advpal_undo");
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    e.trigger("advpal_redo");
    QCOMPARE(Editor::colours(e.pal1), lighter);
    // Undo and redo move within the history without shortening it, so the two steps are still
    // there and no third was added.
    QCOMPARE(e.pal1->historyCount(), uchar(2));
}

void TestPalEditorFiles::savePaletteAsShown()
{
    QTemporaryDir dir;
    DialogRecorder dialogs;
    PromptRecorder prompts;
    Editor e;
    Editor::load(e.pal1, distinctPal());
    Editor::select(e.pal1, { 4 });
    // Only previewed, never applied: the file must hold what the user sees, not the last recorded
    // colours.
    e.w<QSlider>("rgbG")->setValue(-100);
    // The name has no suffix. The editor adds ".act" from the chosen filter, which is why the file
    // is read back as out.act.
    dialogs.answerFile(dir.filePath("out"), QStringLiteral("Adobe Color Table (*.act)"));
    e.trigger("advpal_save");
    QCOMPARE(dialogs.last().kind, QStdDialogs::SaveFile);
    QCOMPARE(dialogs.last().caption, QStringLiteral("Save palette"));
    QCOMPARE(dialogs.last().filter, QStringLiteral("Adobe Color Table (*.act)"));
    const QByteArray bytes = fileBytes(dir.filePath("out.act"));
    QCOMPARE(bytes.size(), 768);
    Pal shown = distinctPal();
    // Entry 4 has green 255 - 4 = 251, and the slider takes 100 off: 151 is expected in the file.
    // All other entries are written as loaded.
    shown[4].g = uchar(251 - 100);
    QCOMPARE(bytes, actBytes(shown));
    QCOMPARE(e.w<QSlider>("rgbG")->value(), -100); // the preview runs on
    QCOMPARE(e.paths.value("pal_path"), dir.path());
    QCOMPARE(prompts.count(), 0);
}

void TestPalEditorFiles::saveFailureIsReported()
{
    QTemporaryDir dir;
    DialogRecorder dialogs;
    PromptRecorder prompts;
    Editor e;
    // The folder "missing" is never created, so the file cannot be opened for writing.
    dialogs.answerFile(dir.filePath("missing/p.act"));
    e.trigger("advpal_save");
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Warning);
    QVERIFY(prompts.last().text.contains(QLatin1String("p.act")));
    // Without an image there is nothing to save: no dialog.
    e.trigger("advpal_save_img");
    // Still the one dialog of the palette: the second action ended before asking for a name.
    QCOMPARE(dialogs.count(), 1);
    // With an image in place the same action asks for a name and gets as far as the failing write,
    // which brings the second warning.
    e.img1->setImage(indexedImage(2, 2, distinctPal()));
    dialogs.answerFile(dir.filePath("missing/i.png"));
    e.trigger("advpal_save_img");
    QCOMPARE(prompts.count(), 2);
    QVERIFY(prompts.last().text.contains(QLatin1String("i.png")));
}

void TestPalEditorFiles::openIndexedImage()
{
    QTemporaryDir dir;
    // A table of four entries: the rest of the palette becomes opaque black.
    QImage img(3, 1, QImage::Format_Indexed8);
    // The three pixels use the entries 1, 2 and 3. Entry 0 is in the table but not in the picture,
    // so a palette built from the pixels instead of the table would differ.
    img.setColorTable({ qRgb(1, 2, 3), qRgb(40, 50, 60), qRgb(70, 80, 90), qRgb(7, 7, 7) });
    img.setPixel(0, 0, 1);
    img.setPixel(1, 0, 2);
    img.setPixel(2, 0, 3);
    const QString path = dir.filePath("i.png");
    QVERIFY(img.save(path));
    DialogRecorder dialogs;
    PromptRecorder prompts;
    Editor e;
    Editor::load(e.pal1, distinctPal());
    // No (the default): the palette stays, the image shows its own colours.
    dialogs.answerFile(path);
    e.trigger("advpal_open_img");
    QCOMPARE(dialogs.last().caption, QStringLiteral("Open image"));
    QCOMPARE(dialogs.last().filter, imgFilter);
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Question);
    QCOMPARE(prompts.last().title, QStringLiteral("Open palette"));
    QCOMPARE(prompts.last().text,
        QStringLiteral("This image is color indexed. Do you want to load the palette?"));
    QCOMPARE(prompts.last().defaultButton, QPrompt::No);
    // The question was asked but no answer was queued, so the default holds and the loaded palette
    // must be intact.
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    QCOMPARE(e.img1->image().pixelIndex(2, 0), 3);
    // Pixel 1 has index 2, which is (70, 80, 90) in the image's own table. Through the editor's
    // palette it would have red 2.
    QCOMPARE(e.img1->shownImage().pixel(1, 0), qRgb(70, 80, 90));
    QCOMPARE(e.paths.value("spr_path"), dir.path());
    // Yes: the table is the palette.
    prompts.answer(QPrompt::Yes);
    dialogs.answerFile(path);
    e.trigger("advpal_open_img");
    // Entries 4 to 255 are not in the file's table and must come out opaque black. Entry 0 stays
    // opaque on this path, whereas the Open palette action makes it transparent.
    Pal want = filledPal(QRGBA());
    want[0] = QRGBA(1, 2, 3);
    want[1] = QRGBA(40, 50, 60);
    want[2] = QRGBA(70, 80, 90);
    want[3] = QRGBA(7, 7, 7);
    QCOMPARE(Editor::colours(e.pal1), want);
}

// Without a colour table there is no palette to offer, so nothing is asked: the image is converted
// to an indexed one and its colours become the palette of the active side. A second file, which is
// no image at all, then has to clear the picture.
void TestPalEditorFiles::openTrueColourImage()
{
    QTemporaryDir dir;
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    img.setPixel(1, 1, qRgb(250, 0, 0));
    const QString path = dir.filePath("t.bmp");
    QVERIFY(img.save(path));
    DialogRecorder dialogs;
    PromptRecorder prompts;
    Editor e;
    // Images go to the active side, so from here on img2 and pal2 are the ones that change.
    e.activateRight();
    dialogs.answerFile(path);
    e.trigger("advpal_open_img");
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(e.img2->image().format(), QImage::Format_Indexed8);
    // Colours are compared, not indices: which of the two colours gets entry 0 is left open.
    QCOMPARE(pixelColours(e.img2->shownImage()), pixelColours(img));
    const Pal p = Editor::colours(e.pal2);
    QCOMPARE(p[2], QRGBA(0, 0, 0, 0)); // two colours, the rest transparent black

    // A file that cannot be read leaves an empty image area.
    writeBytes(dir.filePath("bad.png"), "not an image");
    dialogs.answerFile(dir.filePath("bad.png"));
    e.trigger("advpal_open_img");
    QVERIFY(e.img2->image().isNull());
}

// Two pixels are followed through the test: (0, 1) with index 200 and (3, 0) with index 5. Each
// must appear as the grey whose three channels equal its index, first on the image alone and then
// in the palette as well.
void TestPalEditorFiles::openPcxWithoutItsPalette()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bare.pcx");
    writeBytes(path, pcxWithoutPalette());
    DialogRecorder dialogs;
    PromptRecorder prompts;
    Editor e;
    Editor::load(e.pal1, distinctPal());
    // No: the image shows, in the grey of each index.
    dialogs.answerFile(path);
    e.trigger("advpal_open_img");
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(e.img1->image().pixelIndex(0, 1), 200);
    // Drawn zoomed, an index without a colour crashed the toolkit.
    e.trigger("advpal_zoom_in");
    // The grab reads what the widget really painted at this zoom, while shownImage() below gives
    // the picture at its own size.
    QCOMPARE(e.img1->grab().toImage().pixel(0, 2), qRgb(200, 200, 200));
    QCOMPARE(e.img1->shownImage().pixel(0, 1), qRgb(200, 200, 200));
    QCOMPARE(e.img1->shownImage().pixel(3, 0), qRgb(5, 5, 5));
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    // Yes: the greys become the palette, so the picture stays visible.
    prompts.answer(QPrompt::Yes);
    dialogs.answerFile(path);
    e.trigger("advpal_open_img");
    const Pal p = Editor::colours(e.pal1);
    QCOMPARE(p[200], QRGBA(200, 200, 200));
    QCOMPARE(p[5], QRGBA(5, 5, 5));
    QVERIFY(!e.img1->grab().isNull());
}

void TestPalEditorFiles::saveImageAsShown()
{
    QTemporaryDir dir;
    DialogRecorder dialogs;
    Editor e;
    Pal pal = distinctPal();
    // setData() wants a pointer to an array of 256 entries, and the Pal holds just these in one
    // block. The image comes with a table of (3, 3, 3) only, so any other colour in the saved file
    // has to come from the editor's palette.
    e.dlg.setData(reinterpret_cast<QRGBA(*)[256]>(pal.data()),
        indexedImage(16, 2, filledPal(QRGBA(3, 3, 3))));
    // With the mask on, selected entries are drawn in magenta. Entry 5 is selected and entry 6 is
    // not, so the two pixels read below show both cases.
    Editor::select(e.pal1, { 5 });
    e.w<QCheckBox>("mask")->setChecked(true);
    for (const QString& filter : imgSaveFilter.split(QStringLiteral(";;"))) {
        dialogs.answerFile(dir.filePath("img"), filter);
        e.trigger("advpal_save_img");
        QCOMPARE(dialogs.last().filter, imgSaveFilter);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save image"));
        // "Portable Network Graphic (*.png)" gives "png)" after the "*.", and chopping the last
        // character leaves "png".
        const QString suffix = filter.section(QLatin1String("*."), 1).chopped(1);
        const QImage saved = loadImage(dir.filePath("img." + suffix));
        QVERIFY2(!saved.isNull(), qPrintable(suffix));
        QCOMPARE(saved.format(), QImage::Format_Indexed8);
        // The mask colour is stored with the image, as it is shown.
        QCOMPARE(saved.pixel(5, 0) | 0xff000000u, qRgb(255, 0, 255));
        // The entry outside the mask keeps its palette colour. Alpha is set to 255 on both sides
        // so that the check reads the same for all formats.
        QCOMPARE(saved.pixel(6, 0), opaque(distinctPal())[6].toQRgb());
    }
}

// Inserting gives each file the palette as shown and moves every pixel to the entry nearest to its
// old colour. One true-colour and one indexed file go through the same batch.
void TestPalEditorFiles::insertPalette()
{
    QTemporaryDir dir;
    QImage red(2, 1, QImage::Format_RGB32);
    red.setPixel(0, 0, qRgb(250, 10, 10));
    red.setPixel(1, 0, qRgb(12, 12, 240));
    QVERIFY(red.save(dir.filePath("a.png")));
    // All 256 entries of this table are black, so the three pixels look the same although their
    // indices may differ. The new index therefore has to follow from the colour, not from the old
    // index.
    QVERIFY(saveImage(dir.filePath("b.pcx"), indexedImage(3, 1, filledPal(QRGBA(0, 0, 0)))));
    DialogRecorder dialogs;
    PromptRecorder prompts;
    Editor e;
    Pal pal = filledPal(QRGBA(128, 128, 128));
    // Entries 0 and 9 are both black, but 0 is transparent. Black pixels must go to 9, or they
    // would vanish from the picture.
    pal[0] = QRGBA(0, 0, 0, 0);
    pal[7] = QRGBA(255, 0, 0);
    pal[8] = QRGBA(0, 0, 255);
    pal[9] = QRGBA(0, 0, 0);
    Editor::load(e.pal1, pal);
    Editor::select(e.pal1, { 7 });
    e.w<QSlider>("rgbG")->setValue(1); // inserted as shown
    dialogs.answerFiles({ dir.filePath("a.png"), dir.filePath("b.pcx") });
    e.trigger("advpal_insert_pal_imgs");
    QCOMPARE(dialogs.last().kind, QStdDialogs::OpenFiles);
    QCOMPARE(dialogs.last().filter, imgFilter);
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(e.w<QSlider>("rgbG")->value(), 1);
    // The value of the running preview, green 0 + 1, belongs to the palette expected in the files.
    // The preview itself was neither applied nor reset.
    pal[7] = QRGBA(255, 1, 0);
    const QImage a = loadImage(dir.filePath("a.png"));
    QCOMPARE(a.format(), QImage::Format_Indexed8);
    // (250, 10, 10) lies next to the red of entry 7 and (12, 12, 240) next to the blue of entry 8.
    // The grey that fills the rest is far from both.
    QCOMPARE(a.pixelIndex(0, 0), 7);
    QCOMPARE(a.pixelIndex(1, 0), 8);
    QCOMPARE(tableOf(a), pal);
    const QImage b = loadImage(dir.filePath("b.pcx"));
    // The PCX is compared without alpha, which its palette has no room for. The PNG above keeps
    // it, entry 0 included.
    QCOMPARE(opaque(tableOf(b)), opaque(pal));
    QCOMPARE(b.pixelIndex(2, 0), 9); // black
    QCOMPARE(e.paths.value("spr_path"), dir.path());
}

void TestPalEditorFiles::insertPaletteKeepsUnwritableFiles()
{
    // The case needs a format that loads but cannot be saved. Where the toolkit lacks GIF reading
    // or has GIF writing, it cannot be produced.
    if (!QImageReader::supportedImageFormats().contains("gif")
        || QImageWriter::supportedImageFormats().contains("gif"))
        QSKIP("needs a toolkit that reads GIF and cannot write it");
    QTemporaryDir dir;
    // Read by the toolkit but not writable: the write fails, and the file
    // must still hold what it held.
    const QByteArray gif
        = QByteArray::fromBase64("R0lGODlhAQABAIAAAP8AAAAAACwAAAAAAQABAAACAkQBADs=");
    writeBytes(dir.filePath("c.gif"), gif);
    writeBytes(dir.filePath("d.png"), "broken");
    QVERIFY(saveImage(dir.filePath("e.png"), indexedImage(2, 2, distinctPal())));
    DialogRecorder dialogs;
    PromptRecorder prompts;
    Editor e;
    // The good file comes last on purpose: it is changed only if the batch goes on after both
    // failures.
    dialogs.answerFiles({ dir.filePath("c.gif"), dir.filePath("d.png"), dir.filePath("e.png") });
    e.trigger("advpal_insert_pal_imgs");
    QCOMPARE(fileBytes(dir.filePath("c.gif")), gif);
    QCOMPARE(fileBytes(dir.filePath("d.png")), QByteArray("broken"));
    // No palette was loaded, so the one inserted is what a new editor starts with, opaque black
    // throughout.
    QCOMPARE(tableOf(loadImage(dir.filePath("e.png"))), filledPal(QRGBA()));
    // One warning for the whole batch, naming the files that failed and not the one that went
    // through.
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Warning);
    QVERIFY(prompts.last().text.contains(QLatin1String("c.gif")));
    QVERIFY(prompts.last().text.contains(QLatin1String("d.png")));
    QVERIFY(!prompts.last().text.contains(QLatin1String("e.png")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3); // no temporary left behind
}

void TestPalEditorFiles::insertPaletteCancel()
{
    QTemporaryDir dir;
    // All three files start out alike, so any difference afterwards comes from the batch.
    const QImage original = indexedImage(2, 2, distinctPal());
    QStringList files;
    for (const char* name : { "f1.png", "f2.png", "f3.png" }) {
        files << dir.filePath(name);
        QVERIFY(saveImage(files.last(), original));
    }
    // Kept as raw bytes, so that a file written again counts as changed even where its picture is
    // the same.
    const QByteArray untouched = fileBytes(files.at(1));
    DialogRecorder dialogs;
    Editor e;
    dialogs.answerFiles(files);
    QString seen;
    // Armed before the trigger, which does not return until the batch has stopped.
    cancelAtFirstPoll(&e.dlg, &seen);
    e.trigger("advpal_insert_pal_imgs");
    QCOMPARE(seen, QStringLiteral("Inserting palette in the images... please wait! / Abort modal"));
    // The file in hand when the cancel came is written, the others not.
    QCOMPARE(tableOf(loadImage(files.at(0))), filledPal(QRGBA()));
    QCOMPARE(fileBytes(files.at(1)), untouched);
    QCOMPARE(fileBytes(files.at(2)), untouched);
}

void TestPalEditorFiles::batchWindowStaysUntilTheBatchReturns_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("how");
    // Both batches are combined with each way to end them, which makes six rows. The text in `how`
    // is also what the test branches on; anything but "Abort" and "Escape" closes the window.
    for (const char* action : { "advpal_insert_pal_imgs", "advpal_gen_pal_imgs" })
        for (const char* how : { "Abort", "Escape", "closed" })
            QTest::addRow("%s, %s", action, how) << action << how;
}

// A batch runs inside the slot and its window runs the event loop: the window
// stays up and modal until the batch returns, and Abort, Escape or closing it
// only ask the batch to stop, after the file in hand.
void TestPalEditorFiles::batchWindowStaysUntilTheBatchReturns()
{
    QFETCH(QString, action);
    QFETCH(QString, how);
    QTemporaryDir dir;
    QStringList files;
    // Each image has a single colour of its own, so a generated palette tells which images were
    // read.
    const QRgb colours[] = { qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200) };
    for (int i = 0; i < 3; ++i) {
        QImage img(3, 3, QImage::Format_RGB32);
        img.fill(colours[i]);
        files << dir.filePath(QStringLiteral("s%1.png").arg(i));
        QVERIFY(saveImage(files.last(), img));
    }
    const QByteArray untouched = fileBytes(files.at(2));
    DialogRecorder dialogs;
    Editor e;
    e.dlg.show();
    dialogs.answerFiles(files);
    // Becomes null when the window is destroyed. That lets the test look at it safely after the
    // batch and prove that it is gone, not merely hidden.
    QPointer<QProgressDialog> window;
    bool polled = false;
    bool upAfter = false;
    // Runs inside the batch's own event loop, while trigger() below is still on the stack. The
    // locals captured by reference are therefore alive.
    QTimer::singleShot(0, &e.dlg, [&] {
        window = e.dlg.findChild<QProgressDialog*>();
        polled = window;
        if (!window)
            return;
        if (how == QLatin1String("Abort"))
            QTest::mouseClick(window->findChild<QPushButton*>(), Qt::LeftButton);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->close();
        // Lets everything the click, key or close set off take effect before the state is read.
        // Otherwise a window about to disappear would still count as visible.
        QCoreApplication::processEvents();
        // The pointer is tested first because the window may have been destroyed by the events
        // just handled.
        upAfter = window && window->isVisible() && QApplication::activeModalWidget() == window;
    });
    e.trigger(action.toLatin1().constData());
    // If the batch never let events run, or no window was found, this fails with its own message
    // and is not mistaken for a window that closed too early.
    QVERIFY2(polled, "no progress window polled");
    QVERIFY(upAfter);
    // The window went with the batch.
    QVERIFY(window.isNull());
    QVERIFY(e.dlg.findChild<QProgressDialog*>() == nullptr);
    // Stopped after the file in hand.
    if (action == QLatin1String("advpal_insert_pal_imgs")) {
        QCOMPARE(fileBytes(files.at(2)), untouched);
    } else {
        // Only the red of the first image is there and the next entry is unused, so neither the
        // second nor the third image was read.
        const Pal got = Editor::colours(e.pal1);
        QCOMPARE(got[0], QRGBA(200, 0, 0));
        QCOMPARE(got[1], QRGBA(0, 0, 0, 0));
    }
}

void TestPalEditorFiles::generatePalette()
{
    QTemporaryDir dir;
    QStringList files;
    const QRgb colours[] = { qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200) };
    for (int i = 0; i < 3; ++i) {
        QImage img(3, 3, QImage::Format_RGB32);
        img.fill(colours[i]);
        files << dir.filePath(QStringLiteral("g%1.bmp").arg(i));
        QVERIFY(img.save(files.last()));
    }
    DialogRecorder dialogs;
    Editor e;
    Editor::load(e.pal1, distinctPal());
    Editor::select(e.pal1, { 1 });
    // The preview goes even when the dialog is cancelled.
    e.w<QSlider>("rgbR")->setValue(8);
    // No files are queued, so this dialog is cancelled. The preview is reset before the dialog's
    // result counts, but the colours and the history stay as they were.
    e.trigger("advpal_gen_pal_imgs");
    QCOMPARE(e.w<QSlider>("rgbR")->value(), 0);
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    QCOMPARE(e.pal1->historyCount(), uchar(1));

    dialogs.answerFiles(files);
    e.trigger("advpal_gen_pal_imgs");
    Pal got = Editor::colours(e.pal1);
    QList<QRgb> found;
    // Both lists are sorted, since the order in which the three colours enter the palette is not
    // fixed. toQRgb() carries the alpha too, so the entries must also be opaque.
    for (int i = 0; i < 3; ++i)
        found << got[i].toQRgb();
    std::sort(found.begin(), found.end());
    QList<QRgb> want(std::begin(colours), std::end(colours));
    std::sort(want.begin(), want.end());
    QCOMPARE(found, want);
    // Three colours take the entries 0 to 2, and the first unused one is transparent black.
    QCOMPARE(got[3], QRGBA(0, 0, 0, 0));
    QCOMPARE(e.pal1->historyCount(), uchar(2));

    // Cancelled after the first image: the palette of that image alone.
    dialogs.answerFiles(files);
    QString seen;
    cancelAtFirstPoll(&e.dlg, &seen);
    e.trigger("advpal_gen_pal_imgs");
    QCOMPARE(seen, QStringLiteral("Generating palette... please wait! / Abort modal"));
    got = Editor::colours(e.pal1);
    // The palette starts afresh with each run: the green and blue of the full run before are gone.
    QCOMPARE(got[0], QRGBA(200, 0, 0));
    QCOMPARE(got[1], QRGBA(0, 0, 0, 0));
}

void TestPalEditorFiles::optimisedPaletteKeepsPixels()
{
    Editor e;
    QImage img(4, 1, QImage::Format_RGB32);
    // Pixels 0 and 2 share a colour, so the image has three colours for four pixels.
    img.setPixel(0, 0, qRgb(5, 5, 5));
    img.setPixel(1, 0, qRgb(90, 9, 9));
    img.setPixel(2, 0, qRgb(5, 5, 5));
    img.setPixel(3, 0, qRgb(1, 2, 250));
    e.img1->setImage(indexedImage(4, 1, distinctPal()));
    e.dlg.setData(nullptr, img);
    // The conversion done by setData() is the reference: optimising for the same picture has to
    // reproduce it.
    const QImage before = e.img1->image();
    // Load another palette, then optimise it for the image again.
    Editor::load(e.pal1, distinctPal());
    e.trigger("advpal_optimize");
    // The index bytes themselves must match, not only the colours they stand for, so the rebuilt
    // palette has to list its colours in the same order. A row of 4 pixels is exactly 4 bytes, so
    // no padding gets into the comparison. A null image gives an empty array and fails.
    QCOMPARE(e.img1->image().bits()
            ? QByteArray(reinterpret_cast<const char*>(e.img1->image().constBits()),
                e.img1->image().sizeInBytes())
            : QByteArray(),
        QByteArray(reinterpret_cast<const char*>(before.constBits()), before.sizeInBytes()));
    QCOMPARE(pixelColours(e.img1->shownImage()), pixelColours(img));

    // Without an image: nothing.
    Editor none;
    none.trigger("advpal_optimize");
    none.trigger("advpal_adapt_image");
    none.trigger("advpal_grayscale");
    QCOMPARE(none.pal1->historyCount(), uchar(0));
}

void TestPalEditorFiles::adaptImage()
{
    Editor e;
    Pal src = filledPal(QRGBA(0, 0, 0));
    src[1] = QRGBA(250, 5, 5);
    src[2] = QRGBA(5, 5, 240);
    src[3] = QRGBA(120, 130, 120);
    QImage img(3, 1, QImage::Format_Indexed8);
    img.setColorTable(
        QVector<QRgb> { src[0].toQRgb(), src[1].toQRgb(), src[2].toQRgb(), src[3].toQRgb() });
    // The pixels hold the indices 1, 2 and 3, none of which is the expected result.
    for (int x = 0; x < 3; ++x)
        img.setPixel(x, 0, uint(x + 1));
    e.img1->setImage(img);
    // Yellow fills the unused entries, far from the three colours sought. The near ones are spread
    // out at 10, 20 and 30: (250, 5, 5) is off by 5 in each channel from entry 20, and (120, 130,
    // 120) by 8, 2 and 8 from entry 30.
    Pal target = filledPal(QRGBA(255, 255, 0));
    target[0] = QRGBA(0, 0, 0, 0);
    target[10] = QRGBA(0, 0, 255);
    target[20] = QRGBA(255, 0, 0);
    target[30] = QRGBA(128, 128, 128);
    Editor::load(e.pal1, target);
    e.trigger("advpal_adapt_image");
    QCOMPARE(e.img1->image().pixelIndex(0, 0), 20);
    QCOMPARE(e.img1->image().pixelIndex(1, 0), 10);
    QCOMPARE(e.img1->image().pixelIndex(2, 0), 30);
    // Adapting changes the picture only. The palette stays, and the image now shows its colours
    // through it.
    QCOMPARE(Editor::colours(e.pal1), target);
    QCOMPARE(Editor::shownTable(e.img1), target);
}

void TestPalEditorFiles::greyScale()
{
    Editor e;
    // Transparent colour magenta; greys and colours of every lightness.
    Pal pal = distinctPal();
    // The colour of entry 0 is the one to be kept: row 2 of the image is filled with it, while the
    // other rows must turn grey.
    pal[0] = QRGBA(255, 0, 255, 0);
    Editor::load(e.pal1, pal);
    QImage img(64, 4, QImage::Format_RGB32);
    for (int x = 0; x < 64; ++x) {
        img.setPixel(x, 0, qRgb(x * 4, x * 2, 255 - x));
        img.setPixel(x, 1, qRgb(x * 4, x * 4, x * 4));
        img.setPixel(x, 2, qRgb(255, 0, 255));
        img.setPixel(x, 3, qRgb(0, 255 - x, x));
    }
    e.img1->setImage(img);
    e.trigger("advpal_grayscale");
    const Pal p = Editor::colours(e.pal1);
    // Counts the opaque entries at the start of the palette. Magenta is one of them, so at most 9
    // leaves room for up to 8 others, and at least 2 means that there is some grey beside it.
    int opaqueCount = 0;
    while (opaqueCount < 256 && p[opaqueCount].a == 255)
        ++opaqueCount;
    QVERIFY2(opaqueCount <= 9 && opaqueCount >= 2, qPrintable(QString::number(opaqueCount)));
    for (int i = opaqueCount; i < 256; ++i)
        QCOMPARE(p[i], QRGBA(0, 0, 0, 0));
    const QImage out = e.img1->image();
    QCOMPARE(out.format(), QImage::Format_Indexed8);
    for (int x = 0; x < 64; ++x) {
        QCOMPARE(p[out.pixelIndex(x, 2)], QRGBA(255, 0, 255)); // transparent colour kept
        // Row 0 held a different colour in each column; afterwards each pixel has three equal
        // channels.
        const QRGBA c = p[out.pixelIndex(x, 0)];
        QVERIFY(c.r == c.g && c.g == c.b);
    }
    QCOMPARE(e.pal1->historyCount(), uchar(2));
}

void TestPalEditorFiles::corpusPalettesRoundTrip()
{
    TQ_REQUIRE_CORPUS("public2");
    DialogRecorder dialogs;
    QTemporaryDir dir;
    Editor e;
    int n = 0;
    QDirIterator it(corpusPath("public2"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Compared without regard to case, so that names ending in ".ACT" are taken as well.
        if (!path.endsWith(QLatin1String(".act"), Qt::CaseInsensitive))
            continue;
        dialogs.answerFile(path);
        e.trigger("advpal_open");
        QCOMPARE(Editor::colours(e.pal1)[0].a, uchar(0));
        dialogs.answerFile(dir.filePath("copy.act"));
        e.trigger("advpal_save");
        // Saving writes 768 bytes. A source file may have more after its colours, so only its
        // first 768 are compared.
        QVERIFY2(
            fileBytes(dir.filePath("copy.act")) == fileBytes(path).left(768), qPrintable(path));
        ++n;
    }
    // Reported as skipped, because a run that found no palette has checked nothing.
    if (n == 0)
        QSKIP("no palette files in the sample content");
}

void TestPalEditorFiles::corpusImagesTakeThePalette()
{
    TQ_REQUIRE_CORPUS("mugen11a");
    QTemporaryDir dir;
    DialogRecorder dialogs;
    PromptRecorder prompts;
    Editor e;
    QStringList copies;
    QDirIterator it(
        corpusPath("mugen11a"), { "*.pcx", "*.png" }, QDir::Files, QDirIterator::Subdirectories);
    // Twelve images are enough and keep the run short.
    while (it.hasNext() && copies.size() < 12) {
        const QString path = it.next();
        // The running number keeps files of the same name from different folders apart, as in
        // "0_a.png" and "5_a.png".
        const QString copy = dir.filePath(QString::number(copies.size()) + '_' + it.fileName());
        QVERIFY(copyCorpusFile(path, copy));
        copies << copy;
    }
    if (copies.isEmpty())
        QSKIP("no images in the sample content");
    // The palette of the first image goes into every copy; each copy keeps
    // its picture as near as the palette allows and its own format.
    prompts.answer(QPrompt::Yes);
    dialogs.answerFile(copies.first());
    e.trigger("advpal_open_img");
    // Loaded now because the batch below overwrites this file too, and the last check needs its
    // former colours.
    const QImage first = loadImage(copies.first());
    QVERIFY(!first.isNull());
    dialogs.answerFiles(copies);
    e.trigger("advpal_insert_pal_imgs");
    const Pal pal = Editor::colours(e.pal1);
    for (const QString& copy : copies) {
        const QImage img = loadImage(copy);
        QVERIFY2(img.format() == QImage::Format_Indexed8, qPrintable(copy));
        QCOMPARE(opaque(tableOf(img)), opaque(pal));
    }
    // The first image was already on that palette: its colours stay.
    QCOMPARE(pixelColours(loadImage(copies.first())), pixelColours(first));
}

// Supplies main() with a QApplication, which the dialogs need. The .moc file is included below
// because the test class with its Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPalEditorFiles)
#include "tst_paleditor_files.moc"
