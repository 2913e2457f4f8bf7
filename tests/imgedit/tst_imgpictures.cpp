// The image editor window without a project: new and opened pictures, the
// window shown and closed, the editor palette with its commands, clicks and
// swatches, and saving into image files.

#include "corpus.h"
#include "dialogrecorder.h"
#include "imgeditfixture.h"

#include "foundation/configman.h"
#include "imgedit/imgtool.h"
#include "mugen/image.h"
#include "render/palremapwid.h"
#include "render/palwidget.h"
#include "waits.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstring>

// Drives the image editor window through its named actions and checks the canvas, palette, undo
// stack and files that result. File dialogs, the picture properties dialog and message prompts are
// answered by recorders, so an answer has to be set before the action that asks for it. Each test
// builds its own editor, but the settings object and the temporary folder are shared by the whole
// run. Tests that depend on a setting therefore set or remove it themselves. The last test sends
// real PCX files through open, save and open again and compares their pixels.
class TestImgPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void openFile_data();
    void openFile();
    void openUnreadableKeepsPicture();
    void openCancelledForgetsFile();
    void newPicture();
    void newRefusedSize();
    void blankImageWithoutTable();
    void showLoadsOnlyFromHidden();
    void defaultPalette_data();
    void defaultPalette();
    void newPaletteRemaps();
    void openPalette_data();
    void openPalette();
    void openPaletteUnreadable();
    void savePalette();
    void clicks_data();
    void clicks();
    void remapPenTakesClicks();
    void swatches_data();
    void swatches();
    void saveFiles();
    void saveFailureWarns();
    void close_data();
    void close();
    void corpusPcxRoundTrip();

private:
    // Owned here and reached by the tests through the global configMan; its values outlive a
    // single test.
    QConfigManager* config = nullptr;
    // Holds the files the tests write and is deleted with this object. The tests share it, so they
    // use different file names.
    QTemporaryDir dir;
};

namespace {

// Reads the editor's live palette, not a copy, so a value read before a command can differ from
// one read after it. The index has to be 0 to 255.
QRGBA entry(ImgEdit* edit, int i)
{
    return (*edit->editorPalette()->palette())[i];
}

QPaletteWidget* grid(ImgEdit* edit)
{
    return edit->editorPalette()->grid();
}

// Counts the palette entries marked in the grid, by adding up the true flags of its selection.
int marks(ImgEdit* edit)
{
    int n = 0;
    for (bool m : *grid(edit)->selection())
        n += m ? 1 : 0;
    return n;
}

// 16 colours i * 16 red, i green, 255 - i blue: an 8-bit PNG with a table of
// 16 entries, every pixel its column.
QImage sixteen()
{
    QImage image(16, 4, QImage::Format_Indexed8);
    QList<QRgb> table;
    // All three channels change with i, so a table shifted by one entry shows up: entry 9 is (144,
    // 9, 246) and entry 10 is (160, 10, 245).
    for (int i = 0; i < 16; ++i)
        table << qRgb(i * 16, i, 255 - i);
    image.setColorTable(table);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, uint(x));
    return image;
}

// The image saved under the name and opened in the window.
void openSaved(EditorFixture& f, DialogRecorder& files, const QString& path, const QImage& image)
{
    // A failed check in a helper returns from the helper only. The test is marked as failed, but
    // the caller goes on.
    QVERIFY(saveImage(path, image));
    // The answer is queued first because the dialog is asked for while the action runs.
    files.answerFile(path);
    f.trigger("imgedit_open_file");
    QCOMPARE(f.edit->currentFileName(), path);
}

// Two-colour picture on an indexed canvas: entries 1 (red) and 2 (blue).
void twoColourPicture(EditorFixture& f, DialogRecorder& files, const QString& path)
{
    QImage image(4, 2, QImage::Format_Indexed8);
    image.setColorTable({ qRgba(0, 0, 0, 0), qRgb(250, 0, 0), qRgb(0, 0, 250) });
    // After the fill, only pixel (0, 0) has index 2. Tests thus find blue at (0, 0) and red at (1,
    // 0).
    image.fill(1);
    image.setPixel(0, 0, 2);
    QVERIFY(image.save(path));
    files.answerFile(path);
    f.trigger("imgedit_open_file");
    // The callers read pixel indices afterwards, which needs an indexed canvas.
    QCOMPARE(f.canvas()->format(), QImageCanvasIndexed);
}

} // namespace

void TestImgPictures::initTestCase()
{
    QVERIFY(dir.isValid());
    // Set up once before the first test, because the tests reach the settings through the global
    // pointer.
    config = new QConfigManager;
    configMan = config;
}

void TestImgPictures::cleanupTestCase()
{
    // The global is cleared before the object is deleted, so it does not point at freed memory.
    configMan = nullptr;
    delete config;
}

void TestImgPictures::openFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("layer");
    // The canvas format as a number: 0 in the rows with a palette, 1 in the 24-bit row. The
    // colours column gives the first entry expected to be transparent.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("colours");
    QImage rgb(5, 3, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 20, 30));
    rgb.setPixel(1, 1, qRgb(200, 100, 0));
    QTest::newRow("16 colours") << "walk.frame1.png" << sixteen() << "walk" << 0 << 16;
    // An 8-bit PCX carries a full table of 256 colours, so no entries are left over to be
    // transparent.
    QTest::newRow("pcx") << "stand.pcx" << sixteen() << "stand" << 0 << 256;
    QTest::newRow("24-bit") << "photo.png" << rgb << "photo" << 1 << 0;
}

void TestImgPictures::openFile()
{
    QFETCH(QString, file);
    QFETCH(QImage, image);
    QFETCH(QString, layer);
    QFETCH(int, format);
    QFETCH(int, colours);
    const QString path = dir.filePath(file);
    QVERIFY(saveImage(path, image));
    EditorFixture f;
    DialogRecorder files;
    // An axis other than zero, so that the check below can tell that opening a picture resets it.
    f.edit->setSpriteAxis(QPoint(7, 7));
    files.answerFile(path);
    f.trigger("imgedit_open_file");

    QCOMPARE(files.count(), 1);
    QCOMPARE(files.last().kind, QStdDialogs::OpenFile);
    QCOMPARE(files.last().filter,
        QStringLiteral("All supported (*.pcx *.png *.bmp);;Personal Computer eXchange (*.pcx);;"
                       "Portable Network Graphic (*.png);;Bitmap (*.bmp)"));
    // The layer is named after the file up to the first dot: "walk.frame1.png" gives "walk", not
    // "walk.frame1".
    QCOMPARE(layerNames(*f.canvas()), QStringList { layer });
    QCOMPARE(int(f.canvas()->format()), format);
    QCOMPARE(f.canvas()->size(), image.size());
    QCOMPARE(f.edit->currentFileName(), path);
    QVERIFY(!f.edit->isSpriteMode());
    QCOMPARE(f.edit->spriteAxis(), QPoint(0, 0));
    QCOMPARE(f.undo()->count(), 0);
    QCOMPARE(f.selectedRow(), 0);
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
    if (format == 0) {
        // The table's colours from entry 0, transparent black after them.
        for (int i = 0; i < 16; ++i)
            QCOMPARE(entry(f.edit.get(), i).toRGB(), QRGBA(uchar(i * 16), uchar(i), uchar(255 - i)).toRGB());
        for (int i = colours; i < 256; ++i)
            QCOMPARE(entry(f.edit.get(), i).a, uchar(0));
        // sixteen() stores the column as the index, so pixel (9, 2) has to come back as 9 with no
        // renumbering.
        QCOMPARE(f.at(0)->image().pixelIndex(9, 2), 9);
    } else {
        // The quantised colours, zeros after them.
        QList<uint> found;
        for (int i = 0; i < 256; ++i)
            found << f.edit->editorPalette()->color(uchar(i));
        // The two colours of the picture, (10, 20, 30) and (200, 100, 0), as opaque ARGB. Their
        // positions are left open; the other 256 - 2 = 254 entries have to be zero.
        QVERIFY(found.contains(0xFF0A141Eu));
        QVERIFY(found.contains(0xFFC86400u));
        QCOMPARE(found.count(0u), 254);
        // The palette is only derived from the picture: the pixels keep their exact colours.
        QCOMPARE(f.at(0)->image().pixel(1, 1), qRgb(200, 100, 0));
    }
}

void TestImgPictures::openUnreadableKeepsPicture()
{
    EditorFixture f;
    DialogRecorder files;
    const QString good = dir.filePath(QStringLiteral("good.png"));
    openSaved(f, files, good, sixteen());
    f.edit->setSpriteAxis(QPoint(3, 4));
    // The extra layer puts a step on the undo stack and a second name in the list, so an open that
    // clears the picture before it fails would be noticed.
    f.trigger("imgedit_layer_add");
    const int undo = f.undo()->count();

    const QString bad = dir.filePath(QStringLiteral("bad.pcx"));
    QFile out(bad);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Plain text under a .pcx name: the file exists and can be read, but it does not decode as a
    // picture.
    out.write("not a picture at all");
    out.close();
    files.answerFile(bad);
    f.trigger("imgedit_open_file");

    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.prompts.last().kind, QPrompt::Warning);
    // Layers are listed from the top, so the added one comes first.
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "Layer 2", "good" }));
    QCOMPARE(f.canvas()->size(), QSize(16, 4));
    QCOMPARE(f.undo()->count(), undo);
    QCOMPARE(f.edit->spriteAxis(), QPoint(3, 4));
    // Save must not write the picture into the file that did not open.
    QVERIFY(f.edit->currentFileName().isEmpty());
}

void TestImgPictures::openCancelledForgetsFile()
{
    EditorFixture f;
    DialogRecorder files;
    const QString good = dir.filePath(QStringLiteral("kept.png"));
    openSaved(f, files, good, sixteen());
    files.answerCancel();
    f.trigger("imgedit_open_file");
    // Cancelling drops the file name although the picture stays. The next save then has no file to
    // write to and has to ask for one.
    QVERIFY(f.edit->currentFileName().isEmpty());
    QCOMPARE(layerNames(*f.canvas()), QStringList { "kept" });
}

void TestImgPictures::newPicture()
{
    EditorFixture f;
    DialogRecorder files;
    const QString path = dir.filePath(QStringLiteral("before-new.png"));
    openSaved(f, files, path, sixteen());
    f.edit->setSpriteAxis(QPoint(5, 5));

    // The fields are format, width and height. The answer differs from the preset in each of them,
    // so the checks below can tell which one was used.
    f.dialogs.infoAnswer = ImgInfo { QImage::Format_ARGB32, 64, 32 };
    f.trigger("imgedit_new");
    QCOMPARE(f.dialogs.presetFormat, 0);
    // The dialog is offered the standard 320 x 240, not the 16 x 4 of the picture that is open.
    QCOMPARE(f.dialogs.presetSize, QSize(320, 240));
    QCOMPARE(layerNames(*f.canvas()), QStringList { "Background" });
    QCOMPARE(f.canvas()->format(), QImageCanvasRGBA);
    QCOMPARE(f.canvas()->size(), QSize(64, 32));
    // The RGBA background starts fully transparent, with all four channels zero.
    QCOMPARE(f.at(0)->image().pixel(10, 10), 0u);
    QCOMPARE(f.edit->spriteAxis(), QPoint(0, 0));
    QVERIFY(!f.edit->isSpriteMode());
    QCOMPARE(f.undo()->count(), 0);

    // The blank picture is no file's: Save asks for a name and leaves the
    // file that was opened before alone.
    const QByteArray before = QFile(path).exists() ? QByteArray("x") : QByteArray();
    QVERIFY(f.edit->currentFileName().isEmpty());
    // Forgets the earlier open dialog, so the count of one below belongs to the save alone.
    files.clear();
    files.answerCancel();
    f.trigger("imgedit_save");
    QCOMPARE(files.count(), 1);
    QCOMPARE(files.last().kind, QStdDialogs::SaveFile);
    // The old file still holds its 16 x 4 picture. Had the save gone there, it would read back as
    // 64 x 32.
    QCOMPARE(loadImage(path).size(), QSize(16, 4));
    Q_UNUSED(before);

    // Cancelled: nothing changes.
    f.dialogs.infoAnswer.reset();
    f.trigger("imgedit_new");
    QCOMPARE(f.canvas()->size(), QSize(64, 32));
}

void TestImgPictures::newRefusedSize()
{
    EditorFixture f;
    // The last argument gives two layers; the one added next makes three and is the only undo
    // step.
    f.picture(QImageCanvasIndexed, QSize(8, 8), 2);
    f.trigger("imgedit_layer_add");
    // Either side alone is within the 65535 the properties dialog accepts, but 40000 * 40000 is
    // 1,600,000,000 pixels. The editor has to refuse the size after the dialog has accepted it.
    f.dialogs.infoAnswer = ImgInfo { QImage::Format_Indexed8, 40000, 40000 };
    f.trigger("imgedit_new");
    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.prompts.last().kind, QPrompt::Warning);
    // Three layers, the old size and the undo step show that nothing was dropped before the
    // refusal.
    QCOMPARE(f.layers()->count(), 3);
    QCOMPARE(f.canvas()->size(), QSize(8, 8));
    QCOMPARE(f.undo()->count(), 1);
}

void TestImgPictures::blankImageWithoutTable()
{
    // An 8-bit image without a table takes the default palette.
    EditorFixture f;
    QImage image = indexedImage(3, 3, 4);
    QVERIFY(f.edit->setImage(image, QStringLiteral("plain")));
    // Entries 255 and 240 are enough to recognise the default palette: black and the grey (225,
    // 225, 225), as in the rows of defaultPalette.
    QCOMPARE(entry(f.edit.get(), 255).toRGB(), QRGBA(0, 0, 0).toRGB());
    QCOMPARE(entry(f.edit.get(), 240).toRGB(), QRGBA(225, 225, 225).toRGB());
    QCOMPARE(f.canvas()->format(), QImageCanvasIndexed);
    QImage none;
    // A null image is refused through the return value, and the layer from before has to survive.
    QVERIFY(!f.edit->setImage(none, QStringLiteral("none")));
    QCOMPARE(layerNames(*f.canvas()), QStringList { "plain" });
}

void TestImgPictures::showLoadsOnlyFromHidden()
{
    EditorFixture f;
    f.edit->show();
    // The picture is loaded by showing the window, so the canvas is checked only once the window
    // is up.
    QVERIFY(QTest::qWaitForWindowExposed(f.edit.get(), tq::hangMs));
    // No project: a blank indexed picture with the default palette.
    QCOMPARE(layerNames(*f.canvas()), QStringList { "Background" });
    QCOMPARE(f.canvas()->size(), QSize(320, 240));
    QCOMPARE(f.canvas()->format(), QImageCanvasIndexed);
    QCOMPARE(entry(f.edit.get(), 0).a, uchar(0));
    // Alpha 102 is the 0x66 of the translucent entries 1 to 15 of the default palette.
    QCOMPARE(entry(f.edit.get(), 1).a, uchar(102));

    f.trigger("imgedit_layer_add");
    QCOMPARE(f.undo()->count(), 1);
    // Minimised and restored: the edits stay.
    f.edit->setWindowState(Qt::WindowMinimized);
    // The window system reports state changes through the event loop. The short wait lets such
    // events arrive, so a reload caused by them would be seen below.
    QTest::qWait(20);
    f.edit->setWindowState(Qt::WindowNoState);
    f.edit->showNormal();
    QTest::qWait(20);
    QCOMPARE(f.layers()->count(), 2);
    QCOMPARE(f.undo()->count(), 1);

    // Hidden and shown again: a new picture.
    f.edit->hide();
    // hide() and show() deliver their events before they return, so the new picture can be checked
    // without a wait.
    f.edit->show();
    QCOMPARE(layerNames(*f.canvas()), QStringList { "Background" });
    QCOMPARE(f.undo()->count(), 0);
}

void TestImgPictures::defaultPalette_data()
{
    QTest::addColumn<int>("index");
    // Written as 0xAARRGGBB. Entries 1 to 15 lie 24 degrees of hue apart: 5 * 24 = 120 is green
    // and 15 * 24 = 360 is red again.
    QTest::addColumn<uint>("argb");
    QTest::newRow("0 transparent") << 0 << 0x00000000u;
    QTest::newRow("1 hue 24") << 1 << 0x66FF6600u;
    QTest::newRow("5 green") << 5 << 0x6600FF00u;
    QTest::newRow("15 red") << 15 << 0x66FF0000u;
    QTest::newRow("16 dark orange") << 16 << 0xFF220D00u;
    QTest::newRow("31 dark red") << 31 << 0xFF220000u;
    QTest::newRow("239 light red") << 239 << 0xFFFFDDDDu;
    QTest::newRow("240 grey") << 240 << 0xFFE1E1E1u;
    QTest::newRow("255 black") << 255 << 0xFF000000u;
}

void TestImgPictures::defaultPalette()
{
    QFETCH(int, index);
    QFETCH(uint, argb);
    EditorFixture f;
    f.trigger("imgedit_palette_new");
    // The loop below moves each channel down to the low byte and compares it by itself, so a small
    // error in one cannot spill over into the next.
    const uint got = f.edit->editorPalette()->color(uchar(index));
    // Within one step of each channel: the HSL model rounds.
    for (int shift : { 0, 8, 16, 24 })
        QVERIFY2(qAbs(int((got >> shift) & 0xff) - int((argb >> shift) & 0xff)) <= 1,
            qPrintable(QString::number(got, 16)));
    // Entry 0 is left out, as it is fully transparent. The alpha of the others does not pass
    // through the colour model and has to match exactly.
    for (int i = 1; i < 16; ++i)
        QCOMPARE(entry(f.edit.get(), i).a, uchar(102));
}

void TestImgPictures::newPaletteRemaps()
{
    EditorFixture f;
    DialogRecorder files;
    twoColourPicture(f, files, dir.filePath(QStringLiteral("two-new.png")));
    // Puts the picture in row 1 and a step on the undo stack, so the empty stack at the end means
    // the command cleared it.
    f.trigger("imgedit_layer_add");
    f.trigger("imgedit_palette_new");
    // A new palette adapts the pixels without asking, unlike opening one from a file.
    QCOMPARE(f.prompts.count(), 0);
    // Nearest default entries: dark red row and blue of the same row.
    const QImage& pixels = f.at(1)->image();
    // The colour is looked up through the new index and only has to be close to the old one, so
    // the test does not depend on which entry wins.
    const uint red = f.edit->editorPalette()->color(uchar(pixels.pixelIndex(1, 0)));
    const uint blue = f.edit->editorPalette()->color(uchar(pixels.pixelIndex(0, 0)));
    QVERIFY(qRed(red) > 200 && qGreen(red) < 60 && qBlue(red) < 60);
    QVERIFY(qBlue(blue) > 200 && qRed(blue) < 60 && qGreen(blue) < 60);
    QCOMPARE(f.undo()->count(), 0);
}

void TestImgPictures::openPalette_data()
{
    QTest::addColumn<bool>("rgba");
    QTest::addColumn<int>("answer");
    // NoButton means that no question is expected, so no answer is queued.
    QTest::newRow("rgba") << true << int(QPrompt::NoButton);
    QTest::newRow("indexed no") << false << int(QPrompt::No);
    QTest::newRow("indexed yes") << false << int(QPrompt::Yes);
}

void TestImgPictures::openPalette()
{
    QFETCH(bool, rgba);
    QFETCH(int, answer);
    // Opening a palette stores its folder, and the settings are shared. Without this, the second
    // row would start with the folder left by the first.
    configMan->settings.remove(QStringLiteral("pal_path"));
    EditorFixture f;
    DialogRecorder files;
    twoColourPicture(f, files, dir.filePath(QStringLiteral("two.png")));
    if (rgba) {
        // Same size, other format: only the canvas changes from indexed to RGBA, which makes the
        // pixels independent of the palette.
        f.dialogs.infoAnswer = ImgInfo { QImage::Format_ARGB32, 4, 2 };
        f.trigger("imgedit_image_properties");
        QCOMPARE(f.canvas()->format(), QImageCanvasRGBA);
    }
    f.trigger("imgedit_layer_add");
    QVERIFY(f.undo()->count() > 0);
    const QImage before = f.at(1)->image();

    // A palette with blue in entry 5 and red in entry 9.
    QDir sub(dir.path());
    sub.mkpath(QStringLiteral("pals"));
    const QString act = sub.filePath(QStringLiteral("pals/swap.act"));
    // ACT files hold the last entry first.
    QByteArray bytes(768, '\0');
    // Entry 5 starts at (255 - 5) * 3 = 750, so its blue is byte 752. Entry 9 starts at 738 with
    // its red. All other entries are black.
    bytes[(255 - 5) * 3 + 2] = char(250);
    bytes[(255 - 9) * 3] = char(250);
    QFile out(act);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    if (answer != int(QPrompt::NoButton))
        f.prompts.answer(QPrompt::Button(answer));
    files.clear();
    files.answerFile(act);
    f.trigger("imgedit_palette_open");

    QCOMPARE(files.last().dir, QString());
    QVERIFY(files.last().filter.startsWith(
        QStringLiteral("All supported (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;"
                       "Adobe Color Table (*.act);;")));
    // The folder is stored, not the file, so the next dialog can start there.
    QCOMPARE(configMan->settings.value(QStringLiteral("pal_path")).toString(),
        QFileInfo(act).absolutePath());
    QCOMPARE(entry(f.edit.get(), 5).toRGB(), QRGBA(0, 0, 250).toRGB());
    // The file holds only red, green and blue; entry 0 is still made transparent.
    QCOMPARE(entry(f.edit.get(), 0).a, uchar(0));
    // The swatches show the new colours: the foreground, entry 255, was
    // transparent and is now opaque black.
    ImgEditPalette* pal = f.edit->editorPalette();
    QCOMPARE(static_cast<ImgEditColor*>(pal->foregroundWidget())->color().rgba(), 0xFF000000u);
    if (rgba) {
        QCOMPARE(f.prompts.count(), 0);
        // RGBA pixels hold colours, not indices, so a new palette leaves them alone and there is
        // nothing to ask.
        QCOMPARE(f.at(1)->image(), before);
        return;
    }
    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Adapt image"));
    QCOMPARE(f.prompts.last().defaultButton, QPrompt::Yes);
    if (answer == int(QPrompt::No)) {
        // After No the indices stay at 2 and 1, which the new palette shows as black. The undo
        // steps stay valid because no index was rewritten.
        QCOMPARE(f.at(1)->image().pixelIndex(0, 0), 2);
        QCOMPARE(f.at(1)->image().pixelIndex(1, 0), 1);
        QVERIFY(f.undo()->count() > 0);
    } else {
        // Each pixel keeps the colour nearest its old one; the old indices
        // cannot come back by undo.
        QCOMPARE(f.at(1)->image().pixelIndex(0, 0), 5);
        QCOMPARE(f.at(1)->image().pixelIndex(1, 0), 9);
        QCOMPARE(f.undo()->count(), 0);
    }
    // The next dialog starts in the folder of the palette.
    files.answerCancel();
    f.trigger("imgedit_palette_open");
    QCOMPARE(files.last().dir, QFileInfo(act).absolutePath());
}

void TestImgPictures::openPaletteUnreadable()
{
    // A 24-bit PNG holds no palette.
    EditorFixture f;
    DialogRecorder files;
    twoColourPicture(f, files, dir.filePath(QStringLiteral("two-bad.png")));
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(qRgb(1, 2, 3));
    const QString png = dir.filePath(QStringLiteral("rgb.png"));
    QVERIFY(rgb.save(png));
    QRGBA before[256];
    // A copy taken before the command, as the live palette could be changed by it.
    f.edit->editorPalette()->toRGBPal(before);
    files.answerFile(png);
    // With a Yes waiting, a question asked in spite of the failed read could adapt the pixels, and
    // the index check at the end would catch it.
    f.prompts.answer(QPrompt::Yes);
    f.trigger("imgedit_palette_open");
    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.prompts.last().kind, QPrompt::Warning);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(entry(f.edit.get(), i).toRGB(), before[i].toRGB());
    QCOMPARE(f.at(0)->image().pixelIndex(0, 0), 2);
}

void TestImgPictures::savePalette()
{
    // Removed so that the checks below see what saving does to the key, not what an earlier test
    // stored.
    configMan->settings.remove(QStringLiteral("pal_path"));
    EditorFixture f;
    DialogRecorder files;
    f.trigger("imgedit_palette_new");
    // The name has no extension on purpose; the filter chosen in the dialog has to supply it.
    const QString act = dir.filePath(QStringLiteral("saved"));
    files.answerFile(act, QStringLiteral("Adobe Color Table (*.act)"));
    f.trigger("imgedit_palette_save");
    QCOMPARE(files.last().kind, QStdDialogs::SaveFile);
    QCOMPARE(files.last().filter, QStringLiteral("Adobe Color Table (*.act)"));
    QCOMPARE(files.last().dir, QString());
    // The key is added, empty, and not set by saving.
    QVERIFY(configMan->settings.contains(QStringLiteral("pal_path")));
    QCOMPARE(configMan->settings.value(QStringLiteral("pal_path")).toString(), QString());
    // The filter's extension completes the name.
    QFile in(act + QStringLiteral(".act"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // 256 entries of 3 bytes each, with nothing after them.
    QCOMPARE(bytes.size(), 768);
    // Entry 240 is stored at byte (255 - 240) * 3 = 45, because the file holds the last entry
    // first. Its red is the 225 of the default grey.
    QCOMPARE(uchar(bytes[(255 - 240) * 3]), uchar(225));
    QCOMPARE(f.prompts.count(), 0);

    // A folder that does not exist: one warning.
    files.answerFile(dir.filePath(QStringLiteral("missing/none")),
        QStringLiteral("Adobe Color Table (*.act)"));
    f.trigger("imgedit_palette_save");
    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.prompts.last().kind, QPrompt::Warning);
}

void TestImgPictures::clicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("background");
    QTest::newRow("left") << int(Qt::LeftButton) << false;
    // The middle button picks the foreground just as the left one does.
    QTest::newRow("middle") << int(Qt::MiddleButton) << false;
    QTest::newRow("right") << int(Qt::RightButton) << true;
}

void TestImgPictures::clicks()
{
    QFETCH(int, button);
    QFETCH(bool, background);
    EditorFixture f;
    f.trigger("imgedit_palette_new");
    ImgEditPalette* pal = f.edit->editorPalette();
    (*grid(f.edit.get())->selection())[7] = true;
    // A new palette already has one entry marked, and entry 7 is the second. Two marks are needed
    // to see whether a click clears the others.
    QCOMPARE(marks(f.edit.get()), 2);
    // The index is wider than a palette entry: 0x131 is 305, and only the low byte counts, 305 -
    // 256 = 49 or 0x31.
    emit grid(f.edit.get())->colorClick(0x131, Qt::MouseButton(button));
    auto* fg = static_cast<ImgEditColor*>(pal->foregroundWidget());
    auto* bg = static_cast<ImgEditColor*>(pal->backgroundWidget());
    if (background) {
        QCOMPARE(pal->background(), uchar(0x31));
        QCOMPARE(pal->foreground(), uchar(255));
        QCOMPARE(bg->color().rgba(), pal->color(0x31));
        // A right click sets the background and leaves the marks alone; the left click below
        // replaces them with its own entry.
        QCOMPARE(marks(f.edit.get()), 2);
    } else {
        QCOMPARE(pal->foreground(), uchar(0x31));
        QCOMPARE(pal->background(), uchar(0));
        QCOMPARE(fg->color().rgba(), pal->color(0x31));
        QCOMPARE(marks(f.edit.get()), 1);
        QVERIFY((*grid(f.edit.get())->selection())[0x31]);
    }
}

void TestImgPictures::remapPenTakesClicks()
{
    EditorFixture f;
    f.trigger("imgedit_remap_pen");
    // The cast relies on the action having just made the remap pen the current tool.
    auto* pen = static_cast<QReplaceTool*>(f.render()->currentTool());
    // While the palette knows this tool, clicks in the grid go to the pen and not to the two
    // swatches.
    QCOMPARE(f.edit->editorPalette()->tool(), pen);
    emit grid(f.edit.get())->colorClick(12, Qt::LeftButton);
    emit grid(f.edit.get())->colorClick(34, Qt::RightButton);
    // The left click fills the source and the right click the target of the first pair, 12 to 34.
    QCOMPARE(pen->remapView()->source(0), 12u);
    QCOMPARE(pen->remapView()->target(0), 34u);
    // Still the values a new editor starts with, 255 and 0, so the clicks did not also pick
    // colours.
    QCOMPARE(f.edit->editorPalette()->foreground(), uchar(255));
    QCOMPARE(f.edit->editorPalette()->background(), uchar(0));
}

void TestImgPictures::swatches_data()
{
    QTest::addColumn<uint>("argb");
    QTest::addColumn<bool>("checked");
    QTest::newRow("opaque") << 0xFF3060A0u << false;
    // Below 255 the squares are drawn; at 254 the colour covers them all
    // but to within rounding, so half transparency shows them.
    QTest::newRow("alpha 128") << 0x803060A0u << true;
    QTest::newRow("transparent") << 0x00000000u << true;
}

void TestImgPictures::swatches()
{
    QFETCH(uint, argb);
    QFETCH(bool, checked);
    ImgEditColor swatch;
    // A fixed size makes the pixel positions below valid: the frame's last column is 23 and its
    // last row is 15.
    swatch.resize(24, 16);
    swatch.setColor(argb);
    // The conversion drops the alpha channel, so the checks compare plain screen colours.
    const QImage shot = swatch.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Frame: grey top and left, white bottom and right.
    QCOMPARE(shot.pixel(5, 0), qRgb(128, 128, 128));
    QCOMPARE(shot.pixel(0, 5), qRgb(128, 128, 128));
    QCOMPARE(shot.pixel(5, 15), qRgb(255, 255, 255));
    QCOMPARE(shot.pixel(23, 5), qRgb(255, 255, 255));
    // Inside: in the second row of squares the second one is grey, the
    // first white, under the colour.
    const QRgb grey = shot.pixel(6, 6), white = shot.pixel(2, 6);
    // Both points carry the same colour on top, so a difference between them can only come from
    // the squares beneath.
    QCOMPARE(grey != white, checked);
    if (!checked)
        QCOMPARE(white, QColor::fromRgba(argb).rgb());
    else if (qAlpha(argb) == 0) {
        // With a fully transparent colour the bare squares show and can be checked exactly. For
        // alpha 128 only their difference is checked, not the mixed values.
        QCOMPARE(grey, QColor(Qt::gray).rgb());
        QCOMPARE(white, qRgb(255, 255, 255));
    }
}

void TestImgPictures::saveFiles()
{
    EditorFixture f;
    DialogRecorder files;
    const QString opened = dir.filePath(QStringLiteral("edit-me.png"));
    openSaved(f, files, opened, sixteen());
    // An edit that can be read back from the file: the columns 0 to 15 are mirrored, so index 15
    // moves to column 0.
    f.trigger("imgedit_image_fliph");

    // Save writes the file it came from, without a dialog.
    files.clear();
    // The dialog count is cleared just before, so zero below means that this save did not ask.
    f.trigger("imgedit_save");
    QCOMPARE(files.count(), 0);
    QCOMPARE(loadImage(opened).pixelIndex(0, 0), 15);

    // Save as: a PCX with the chosen name, which Save then writes.
    const QString pcx = dir.filePath(QStringLiteral("copy"));
    files.answerFile(pcx, QStringLiteral("Personal Computer eXchange (*.pcx)"));
    f.trigger("imgedit_save_file");
    QCOMPARE(files.last().filter,
        QStringLiteral("Portable Network Graphic (*.png);;Personal Computer eXchange (*.pcx);;"
                       "Bitmap (*.bmp)"));
    // The name kept is the completed one. Had the editor kept "copy", the next save would go to
    // another file.
    QCOMPARE(f.edit->currentFileName(), pcx + QStringLiteral(".pcx"));
    const QImage back = loadImage(pcx + QStringLiteral(".pcx"));
    QCOMPARE(back.format(), QImage::Format_Indexed8);
    QCOMPARE(back.pixelIndex(0, 1), 15);
    // Entry 15 of sixteen() is (15 * 16, 15, 255 - 15) = (240, 15, 240), so the table survives the
    // change from PNG to PCX as well as the indices.
    QCOMPARE(QColor(back.color(15)), QColor(240, 15, 240));
    QCOMPARE(f.prompts.count(), 0);
}

void TestImgPictures::saveFailureWarns()
{
    EditorFixture f;
    DialogRecorder files;
    f.picture(QImageCanvasIndexed, QSize(4, 4), 1);
    // The parent folders do not exist, so the write has to fail after the dialog has returned a
    // name.
    files.answerFile(dir.filePath(QStringLiteral("no/such/folder/x.png")));
    f.trigger("imgedit_save_file");
    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.prompts.last().kind, QPrompt::Warning);
}

void TestImgPictures::close_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("no question") << false << int(QPrompt::NoButton) << true;
    QTest::newRow("asked, no") << true << int(QPrompt::No) << false;
    // No answer is queued here, so the prompt falls back to its default button No and the window
    // stays open.
    QTest::newRow("asked, default") << true << int(QPrompt::NoButton) << false;
    QTest::newRow("asked, yes") << true << int(QPrompt::Yes) << true;
}

void TestImgPictures::close()
{
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    // Stored before the editor is built and set in each row, since the settings are shared.
    configMan->settings[QStringLiteral("confirm_close")] = confirm;
    EditorFixture f;
    f.edit->show();
    f.trigger("imgedit_layer_add");
    QSignalSpy closed(f.edit.get(), &ImgEdit::closed);
    if (answer != int(QPrompt::NoButton))
        f.prompts.answer(QPrompt::Button(answer));
    // close() returns false when the window refuses the close event.
    QCOMPARE(f.edit->close(), closes);
    QCOMPARE(f.prompts.count(), confirm ? 1 : 0);
    if (confirm) {
        QCOMPARE(f.prompts.last().title, QStringLiteral("Close"));
        QCOMPARE(f.prompts.last().text, QStringLiteral("Do you really want to close the Image editor?"));
        QCOMPARE(f.prompts.last().defaultButton, QPrompt::No);
    }
    // The signal is sent only when the window does close, not for each attempt.
    QCOMPARE(closed.count(), closes ? 1 : 0);
    // Closing drops the picture with all its layers. A refused close keeps both the background and
    // the added layer.
    QCOMPARE(f.layers()->count(), closes ? 0 : 2);
    QCOMPARE(f.edit->isVisible(), !closes);
    // Removed so that the tests after this one do not start with a question on closing.
    configMan->settings.remove(QStringLiteral("confirm_close"));
}

void TestImgPictures::corpusPcxRoundTrip()
{
    TQ_REQUIRE_CORPUS(QStringLiteral("mugen11a"));
    int seen = 0;
    EditorFixture f;
    DialogRecorder files;
    for (const QString& path : corpusFiles(QStringLiteral("mugen11a"), { "*.pcx" })) {
        // Twelve pictures are enough and limit the running time on a large corpus.
        if (seen == 12)
            break;
        const QImage source = loadImage(path);
        // Only 8-bit pictures of up to 1 << 20 = 1,048,576 pixels count, so 1024 x 1024 is just
        // accepted. The product is taken in 64 bits because two int sides could overflow.
        if (source.isNull() || source.format() != QImage::Format_Indexed8
            || qint64(source.width()) * source.height() > 1 << 20)
            continue;
        ++seen;
        files.answerFile(path);
        f.trigger("imgedit_open_file");
        QCOMPARE(f.canvas()->format(), QImageCanvasIndexed);
        // Checked before saving, so a wrong colour here comes from opening the file and not from
        // writing it.
        for (int i = 0; i < source.colorCount(); ++i)
            QCOMPARE(entry(f.edit.get(), i).toRGB(), QRGBA(QColor(source.color(i))).toRGB());
        // The counter gives each picture its own output file, as corpus files in different folders
        // may share a name.
        const QString out = dir.filePath(QStringLiteral("round%1").arg(seen));
        files.answerFile(out, QStringLiteral("Personal Computer eXchange (*.pcx)"));
        f.trigger("imgedit_save_file");
        files.answerFile(out + QStringLiteral(".pcx"));
        f.trigger("imgedit_open_file");
        QCOMPARE(f.canvas()->size(), source.size());
        const QImage& again = f.at(0)->image();
        // Compares row by row and only the width in bytes, one per pixel. QImage pads its rows to
        // a multiple of 4, so a row 5 pixels wide takes 8 bytes, and the last 3 are not picture
        // data.
        for (int y = 0; y < source.height(); ++y)
            QVERIFY2(std::memcmp(again.constScanLine(y), source.constScanLine(y),
                         size_t(source.width()))
                    == 0,
                qPrintable(path));
    }
    // Without this, a corpus with no suitable file would pass without having tested anything.
    QVERIFY2(seen > 0, "no 8-bit PCX file in the corpus");
    // The same editor is used for all pictures, so a single warning in any round fails the test
    // here.
    QCOMPARE(f.prompts.count(), 0);
}

// The window and its widgets need the QApplication this macro creates; the moc file below belongs
// to the class declared in this .cpp.
QTEST_MAIN(TestImgPictures)
#include "tst_imgpictures.moc"
