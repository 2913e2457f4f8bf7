// The sprites editor's operations: adding image files (quick and through the
// numbering dialog), new images for a sprite, and the edits of the Sprites
// menu, each one undo step of the archive.

#include "dialogrecorder.h"
#include "promptrecorder.h"
#include "spreditfixture.h"

#include "foundation/configman.h"
#include "foundation/msgs.h"
#include "foundation/trunit.h"
#include "imgedit/imgedit.h"
#include "render/clklabel.h"
#include "render/panwidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace spredit;

namespace {

using Items = QList<QSubItem>;
using Buttons = QList<int>;

// n PNG files of distinct widths (4, 5, 6, ...) named a0.png, a1.png, ...
QStringList pngs(const QTemporaryDir& dir, int n)
{
    // The width tells the files apart once they are sprites: with n = 3 they are 4, 5 and 6 pixels
    // wide, so a width of 5 means the second file.
    QList<QPair<QString, QImage>> files;
    for (int i = 0; i < n; ++i)
        files << qMakePair(QStringLiteral("a%1.png").arg(i), indexed(4 + i, 3));
    return writeImages(QDir(dir.path()), files);
}

// Calls the slot by its name through the meta-object. An unknown name makes invokeMethod return
// false, which fails the test, but QVERIFY returns only from this helper: the calling test runs
// on.
void invoke(QObject* o, const char* slot)
{
    QVERIFY(QMetaObject::invokeMethod(o, slot));
}

// A w x h picture: indexed (kind 'i') or true colour (kind 'r'), the
// colours drawn from seed.
QImage picture(QChar kind, int w, int h, int seed)
{
    // The seed decides both the colour and the border. A seed of 50 gives colour 51 and border 2.
    if (kind == QLatin1Char('i'))
        return indexed(w, h, 1 + seed % 200, seed % 3);
    QImage img(w, h, QImage::Format_RGB32);
    // A seed of 3 gives red 111, green 33 and the fixed blue 90.
    img.fill(qRgb(seed * 37 % 256, seed * 11 % 256, 90));
    return img;
}

// Each sprite's numbers, axis, palette and picture, one line each.
QStringList archiveState(const QSprites* s)
{
    QStringList out;
    for (int i = 0; i < s->count(); ++i) {
        const QSprite* sp = s->at(uint(i));
        // One common format makes the checksum depend on the colours seen, not on how the picture
        // is stored. With four bytes to a pixel the rows have no padding either, whose bytes could
        // differ between equal pictures. The stored format is recorded apart, from imageInfo().
        const QImage img = sp->image().convertToFormat(QImage::Format_ARGB32);
        out << QStringLiteral("%1,%2 %3,%4 pal %5 %6x%7 %8 %9")
                   .arg(sp->itemGroup())
                   .arg(sp->itemIndex())
                   .arg(sp->offsetX())
                   .arg(sp->offsetY())
                   .arg(sp->palette() ? int(sp->palette()->index()) : -1)
                   .arg(img.width())
                   .arg(img.height())
                   .arg(int(sp->imageInfo().format))
                   .arg(qChecksum(QByteArrayView(img.constBits(), img.sizeInBytes())));
    }
    return out;
}

// What the user sees of the archive and its issues in the editor: every
// sprite, every row of the issues window, the issues indicator's tip and the
// current sprite's line.
QStringList seen(const Editor& e)
{
    // The sprites' lines come first, one for each sprite, so that a test can cut the archive's
    // part off with mid(0, n).
    QStringList out = archiveState(e.sprites());
    QMessageList* issues = e.project->messages();
    for (int row = 0; row < issues->rowCount(); ++row)
        out << QStringLiteral("issue: ") + issues->data(issues->index(row)).toString();
    out << QStringLiteral("tip: ") + e.shell.controller->issuesIndicator()->toolTip();
    // A missing control or one that is no label gives a null pointer here, and the line is then
    // left without text.
    const auto* info
        = qobject_cast<QLabel*>(e.shell.controller->control(QStringLiteral("spr_info_lb"), 0));
    out << QStringLiteral("current: ") + (info ? info->text() : QString());
    return out;
}

int formatErrors(const QStringList& seen)
{
    // Searches all the lines of seen(), not just those of the issues window, so the tests' exact
    // counts also require that the tip and the current sprite's line do not carry this text.
    return int(seen.filter(QStringLiteral("Image format not supported")).size());
}

} // namespace

// Most of these tests call an editor slot by name and then compare the sprites' numbers, the
// current position and the undo count. The dialogs are answered in advance through DialogRecorder,
// PromptRecorder and Answers, which have to exist before the slot is called.
class TestSpriteOps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    void init()
    {
        configMan = new QConfigManager;
        configMan->loadDefaults();
        // Quick numbering is the starting point of each test; those that need the numbering dialog
        // switch it on themselves.
        configMan->settings[QStringLiteral("show_addsprite_dialog")] = false;
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    // Quick mode: after the current sprite, numbered 0,0 0,1 ..., one undo
    // step for all.
    void quickAdd()
    {
        Editor e({ { 9, 0 }, { 9, 1 }, { 9, 2 }, { 9, 3 }, { 9, 4 }, { 9, 5 } });
        // The current sprite is neither the first nor the last, so an insertion after it can be
        // told from one at either end.
        e.select(4);
        QTemporaryDir dir;
        const QStringList files = pngs(dir, 3);
        DialogRecorder dialogs;
        dialogs.answerFiles(files);
        e.project->folders[QStringLiteral("spr_path")] = QStringLiteral("/pictures");
        invoke(e.ed, "add");
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().kind, QStdDialogs::OpenFiles);
        QCOMPARE(dialogs.last().dir, QStringLiteral("/pictures"));
        QCOMPARE(dialogs.last().filter,
            QTranslationUnit::trText(429)
                + QStringLiteral(" (*.pcx *.png *.bmp);;Personal Computer eXchange (*.pcx);;"
                                 "Portable Network Graphic (*.png);;Bitmap (*.bmp)"));
        // Three files go in after position 4 and take 5, 6 and 7, which pushes "9,5" to the end.
        // The last one added becomes the current sprite.
        QCOMPARE(items(e.sprites()),
            QStringList({ "9,0", "9,1", "9,2", "9,3", "9,4", "0,0", "0,1", "0,2", "9,5" }));
        QCOMPARE(e.sprites()->index(), 7);
        QCOMPARE(int(e.sprites()->at(6)->imageInfo().width), 5);
        QCOMPARE(e.sprites()->at(6)->offset(), QPoint(0, 0));
        // The folder of the chosen files replaces the one the dialog was opened with.
        QCOMPARE(e.project->folders.value(QStringLiteral("spr_path")), dir.path());
        QCOMPARE(e.undo()->count(), 1);
        // A single undo has to take out all three sprites.
        e.ed->undo();
        QCOMPARE(items(e.sprites()), QStringList({ "9,0", "9,1", "9,2", "9,3", "9,4", "9,5" }));
    }

    // The sprites found on a sheet are added as image files are: after the
    // current sprite, numbered quickly or through the numbering dialog, one
    // undo step.
    void sheetImportAddsTheSpritesFound()
    {
        Editor e({ { 9, 0 }, { 9, 1 } });
        // No sheet sprites are set yet, so the first import asks, gets nothing, and must leave
        // neither a sprite nor an undo step.
        Answers dlg;
        invoke(e.ed, "sheetImport");
        QCOMPARE(dlg.asked, QStringList({ "sprSheet" }));
        QCOMPARE(items(e.sprites()), QStringList({ "9,0", "9,1" }));
        QCOMPARE(e.undo()->count(), 0);

        dlg.sheetSprites = { indexed(4, 3), indexed(7, 2) };
        invoke(e.ed, "sheetImport");
        // Sprite 0 was current, so the two found go between it and "9,1".
        QCOMPARE(items(e.sprites()), QStringList({ "9,0", "0,0", "0,1", "9,1" }));
        QCOMPARE(int(e.sprites()->at(2)->imageInfo().width), 7);
        QCOMPARE(int(e.sprites()->at(2)->imageInfo().height), 2);
        QCOMPARE(e.sprites()->index(), 2);
        QCOMPARE(e.undo()->count(), 1);

        configMan->settings[QStringLiteral("show_addsprite_dialog")] = true;
        dlg.asked.clear();
        // Starts at 20,5 and counts on by one, so the two images become 20,5 and 20,6. They follow
        // the current sprite at 2 and take positions 3 and 4.
        dlg.addSprInfo = addInfo(QSubItem(20, 5), true);
        invoke(e.ed, "sheetImport");
        QCOMPARE(dlg.asked.first(), QStringLiteral("sprSheet"));
        QCOMPARE(dlg.asked.size(), 2);
        QVERIFY(dlg.asked.last().startsWith(QStringLiteral("addSpr")));
        QCOMPARE(items(e.sprites()), QStringList({ "9,0", "0,0", "0,1", "20,5", "20,6", "9,1" }));
        QCOMPARE(int(e.sprites()->at(3)->imageInfo().width), 4);
        QCOMPARE(e.undo()->count(), 2);

        // Numbered past the largest index the archive holds, the rest is
        // refused with a word rather than wrapped round at the next save.
        PromptRecorder prompts;
        // Now there are three images and only two numbers left, 65534 and 65535, so the third is
        // the one refused.
        dlg.sheetSprites << indexed(9, 9);
        dlg.addSprInfo = addInfo(QSubItem(30, 65534), true);
        invoke(e.ed, "sheetImport");
        QCOMPARE(items(e.sprites()).mid(4), QStringList({ "20,6", "30,65534", "30,65535", "9,1" }));
        // There were six sprites before; two of the three images were added.
        QCOMPARE(e.sprites()->count(), 8);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        QCOMPARE(prompts.last().text,
            QStringLiteral("A sprite's index goes up to 65535: 1 image(s) were not added."));
    }

    void quickAddSortsAndStartsEmpty()
    {
        Editor e;
        QTemporaryDir dir;
        // The files are handed over in falling order, so the result shows that they were sorted.
        // It also tells number order, 1, 2, 10, from plain text order, which would put f10 before
        // f2 and a width of 2 last.
        const QStringList files = writeImages(QDir(dir.path()),
            { { "f10.png", indexed(10, 2) }, { "f2.png", indexed(2, 2) },
                { "f1.png", indexed(1, 2) } });
        configMan->settings[QStringLiteral("sort_file_names")] = true;
        DialogRecorder dialogs;
        dialogs.answerFiles(files);
        invoke(e.ed, "add");
        QCOMPARE(items(e.sprites()), QStringList({ "0,0", "0,1", "0,2" }));
        QCOMPARE(int(e.sprites()->at(0)->imageInfo().width), 1);
        QCOMPARE(int(e.sprites()->at(2)->imageInfo().width), 10);
        QCOMPARE(e.sprites()->index(), 2);

        // No file chosen: nothing at all.
        dialogs.answerCancel();
        // A cancelled file dialog leaves the three sprites from before.
        invoke(e.ed, "add");
        QCOMPARE(e.sprites()->count(), 3);
    }

    // The conflict question: its answers, the step, skipped files.
    void dialogConflicts_data()
    {
        QTest::addColumn<Items>("existing");
        QTest::addColumn<int>("files");
        QTest::addColumn<QSubItem>("first");
        QTest::addColumn<bool>("byOne");
        QTest::addColumn<Buttons>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("current");
        // Yes looks for the next free number in the chosen step: 0,0 is taken, 0,10 is taken, so
        // the file gets 0,20. The current sprite is the first one, so the new sprite goes in at
        // position 1.
        QTest::newRow("yes, step 10") << Items { { 0, 0 }, { 0, 10 } } << 1 << QSubItem(0, 0)
                                      << false << Buttons { QPrompt::Yes } << 1
                                      << QStringList { "0,0", "0,20", "0,10" } << 1;
        // The same archive with a step of one: 0,1 is free at once.
        QTest::newRow("yes, step 1") << Items { { 0, 0 }, { 0, 10 } } << 1 << QSubItem(0, 0)
                                     << true << Buttons { QPrompt::Yes } << 1
                                     << QStringList { "0,0", "0,1", "0,10" } << 1;
        // The first file takes 0,9. The second meets 0,10 and is dropped without using the number
        // up, so the third meets 0,10 again, which is the second question, and with Yes moves on
        // to 0,11.
        QTest::newRow("discard the second of three")
            << Items { { 0, 0 }, { 0, 10 } } << 3 << QSubItem(0, 9) << true
            << Buttons { QPrompt::Discard, QPrompt::Yes } << 2
            << QStringList { "0,0", "0,9", "0,11", "0,10" } << 2;
        // One answer holds for the later files as well: 0,0 and 0,1 are taken, so 0,2; then 0,3 is
        // taken, so 0,4; then 0,5 is free.
        QTest::newRow("yes to all") << Items { { 0, 0 }, { 0, 1 }, { 0, 3 } } << 3
                                    << QSubItem(0, 0) << true << Buttons { QPrompt::YesToAll } << 1
                                    << QStringList { "0,0", "0,2", "0,4", "0,5", "0,1", "0,3" }
                                    << 3;
        // The numbers are kept as they come, 0,0 to 0,2, though the first two are in use. The
        // archive accepts such duplicates.
        QTest::newRow("no to all") << Items { { 0, 0 }, { 0, 1 }, { 0, 3 } } << 3
                                   << QSubItem(0, 0) << true << Buttons { QPrompt::NoToAll } << 1
                                   << QStringList { "0,0", "0,0", "0,1", "0,2", "0,1", "0,3" }
                                   << 3;
        QTest::newRow("no, as is") << Items { { 0, 0 } } << 1 << QSubItem(0, 0) << true
                                   << Buttons { QPrompt::No } << 1
                                   << QStringList { "0,0", "0,0" } << 1;
        // With a step of ten the second file gets 4,17; neither number is in use, so nothing is
        // asked.
        QTest::newRow("no conflict") << Items { { 0, 0 } } << 2 << QSubItem(4, 7) << false
                                     << Buttons {} << 0 << QStringList { "0,0", "4,7", "4,17" }
                                     << 2;
    }
    void dialogConflicts()
    {
        QFETCH(Items, existing);
        QFETCH(int, files);
        QFETCH(QSubItem, first);
        QFETCH(bool, byOne);
        QFETCH(Buttons, answers);
        QFETCH(int, questions);
        QFETCH(QStringList, after);
        QFETCH(int, current);
        configMan->settings[QStringLiteral("show_addsprite_dialog")] = true;
        Editor e(existing);
        QTemporaryDir dir;
        DialogRecorder dialogs;
        dialogs.answerFiles(pngs(dir, files));
        Answers dlg;
        dlg.addSprInfo = addInfo(first, byOne);
        PromptRecorder prompts;
        // The answers are queued before the slot runs, in the order in which the questions will
        // come.
        for (int b : answers)
            prompts.answer(QPrompt::Button(b));
        invoke(e.ed, "add");
        QCOMPARE(dlg.asked, QStringList({ "addSpr 1,1 0,0" }));
        QCOMPARE(prompts.count(), questions);
        if (questions > 0) {
            const PromptRecorder::Box& box = prompts.boxes().first();
            QCOMPARE(box.title, QStringLiteral("Confict"));
            // The first question names the first number in use. Mostly that is the starting number
            // itself; in the discard row 0,9 is free, so it is the one after it, 0,10.
            QVERIFY(box.text.startsWith(
                QStringLiteral("The index %1 of the group %2 is already in use.")
                    .arg(existing.contains(first) ? first.index : first.index + 1)
                    .arg(first.group)));
            QCOMPARE(box.buttons,
                QPrompt::Buttons(QPrompt::Yes | QPrompt::YesToAll | QPrompt::No
                    | QPrompt::NoToAll | QPrompt::Discard));
            QCOMPARE(box.defaultButton, QPrompt::Yes);
        }
        QCOMPARE(items(e.sprites()), after);
        QCOMPARE(e.sprites()->index(), current);
        // However many files were added or skipped, the whole addition is one step.
        QCOMPARE(e.undo()->count(), 1);
    }

    void dialogCancelledClosesTheBracket()
    {
        configMan->settings[QStringLiteral("show_addsprite_dialog")] = true;
        Editor e({ { 3, 3 } });
        QTemporaryDir dir;
        DialogRecorder dialogs;
        dialogs.answerFiles(pngs(dir, 2));
        // With no addSprInfo set the numbering dialog counts as cancelled, after two files had
        // already been chosen.
        Answers dlg;
        invoke(e.ed, "add");
        QCOMPARE(dlg.asked.size(), 1);
        QCOMPARE(items(e.sprites()), QStringList({ "3,3" }));
        QCOMPARE(e.sprites()->index(), 0);
        QCOMPARE(e.undo()->count(), 0);
        // A later edit is a step of its own.
        e.sprites()->at(0)->setItemIndex(4);
        QCOMPARE(e.undo()->count(), 1);
    }

    // Axis presets use the halved size without remainder; the field value
    // stays on the coordinate a preset does not name. Crop mode 1 crops
    // before the axis is placed, 2 after (the crop then moves the axis).
    void axisPresetsAndCrop_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("crop");
        QTest::addColumn<QPoint>("axis");
        QTest::addColumn<QSize>("image");
        const QSize big(100, 80);
        // The axis field holds 7,9 in each row. Where a 7 or a 9 is expected, the preset has left
        // that coordinate alone.
        QTest::newRow("0 explicit") << big << 0 << 0 << 0 << QPoint(7, 9) << big;
        QTest::newRow("1 top left") << big << 0 << 1 << 0 << QPoint(7, 9) << big;
        // Half the width, 100 / 2 = 50, sets x, while y keeps the 9 of the field.
        QTest::newRow("2 top centre") << big << 0 << 2 << 0 << QPoint(50, 9) << big;
        QTest::newRow("4 centre left") << big << 0 << 4 << 0 << QPoint(7, 40) << big;
        // Whole-number halves: 7 / 2 = 3 and 5 / 2 = 2.
        QTest::newRow("5 centre, odd") << QSize(7, 5) << 0 << 5 << 0 << QPoint(3, 2) << QSize(7, 5);
        QTest::newRow("8 bottom centre") << big << 0 << 8 << 0 << QPoint(50, 80) << big;
        QTest::newRow("9 bottom right") << big << 0 << 9 << 0 << QPoint(100, 80) << big;
        // A border of 2 on each side leaves 6 x 6 of the 10 x 10 picture. The axis is placed on
        // the cropped picture, so bottom right is 6,6.
        QTest::newRow("crop before the axis") << QSize(10, 10) << 2 << 9 << 1 << QPoint(6, 6)
                                              << QSize(6, 6);
        // Here the axis is first set to 10,10 on the full picture; cropping then takes the left
        // and top border of 2 off it, which gives 8,8.
        QTest::newRow("crop after the axis") << QSize(10, 10) << 2 << 9 << 2 << QPoint(8, 8)
                                             << QSize(6, 6);
    }
    void axisPresetsAndCrop()
    {
        QFETCH(QSize, size);
        QFETCH(int, border);
        QFETCH(int, preset);
        QFETCH(int, crop);
        QFETCH(QPoint, axis);
        QFETCH(QSize, image);
        configMan->settings[QStringLiteral("show_addsprite_dialog")] = true;
        // The archive starts empty, so the added picture is sprite 0.
        Editor e;
        QTemporaryDir dir;
        DialogRecorder dialogs;
        dialogs.answerFiles(writeImages(
            QDir(dir.path()), { { "p.png", indexed(size.width(), size.height(), 3, border) } }));
        Answers dlg;
        dlg.addSprInfo = addInfo(QSubItem(2, 0), true, quint8(preset), QPoint(7, 9), quint8(crop));
        invoke(e.ed, "add");
        QCOMPARE(e.sprites()->count(), 1);
        const QSprite* s = e.sprites()->at(0);
        QCOMPARE(s->subItem(), QSubItem(2, 0));
        QCOMPARE(s->offset(), axis);
        QCOMPARE(QSize(int(s->imageInfo().width), int(s->imageInfo().height)), image);
        QCOMPARE(e.undo()->count(), 1);
    }

    // A new image for the current sprite: the palette question only when the
    // colours differ; its cancel still applies the image's own palette.
    void changeImage_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("palettes");
        // Equal colours find the palette already in the archive, so there is nothing to ask and
        // the palette count stays at 1.
        QTest::newRow("same colours") << indexed(5, 5) << false << false << 1;
        // The changed fifth argument gives the picture a different colour table. After the cancel
        // this table joins the archive as a second palette.
        QTest::newRow("other colours, cancelled") << indexed(5, 5, 3, 0, 7) << true << false << 2;
        // Accepting palette 1,1 makes the sprite use the existing one, so none is added.
        QTest::newRow("other colours, palette 1,1 kept")
            << indexed(5, 5, 3, 0, 7) << true << true << 1;
        QImage rgb(5, 5, QImage::Format_RGB32);
        rgb.fill(qRgb(1, 2, 3));
        // A true-colour picture has no colour table to match, so the question comes, but it also
        // brings no palette to add.
        QTest::newRow("true colour") << rgb << true << false << 1;
        QImage shortTable = indexed(5, 5);
        shortTable.setColorTable(greyTable().mid(0, 16));
        // The 16 colours equal the start of the grey table, yet the shorter table does not count
        // as the same, so the question comes.
        QTest::newRow("16 equal colours") << shortTable << true << true << 1;
    }
    void changeImage()
    {
        QFETCH(QImage, image);
        QFETCH(bool, asked);
        QFETCH(bool, accept);
        QFETCH(int, palettes);
        Editor e({ { 0, 0 }, { 0, 1 } });
        e.select(1);
        Answers dlg;
        // Without palInfo the palette question counts as cancelled.
        if (accept)
            dlg.palInfo = PalDlgInfo { 1, 1, SwapPalette, false };
        // Emits the image editor's own signal, as if a picture had been handed back from there; no
        // dialog or file is needed.
        emit e.ed->imageEditor()->setSprite(image);
        QCOMPARE(dlg.asked, asked ? QStringList({ "pal 1,1" }) : QStringList());
        const QSprite* s = e.sprites()->at(1);
        QCOMPARE(int(s->imageInfo().width), 5);
        QCOMPARE(e.sprites()->paletteCount(), palettes);
        // The picture replaces that of the current sprite; no sprite is added.
        QCOMPARE(e.sprites()->count(), 2);
    }

    void imageIntoEmptyArchiveMakesSpriteZero()
    {
        Editor e;
        Answers dlg;
        QImage img = indexed(3, 4);
        emit e.ed->imageEditor()->setSprite(img);
        QCOMPARE(e.sprites()->count(), 1);
        // The new sprite also becomes the current one.
        QCOMPARE(e.sprites()->index(), 0);
        QCOMPARE(int(e.sprites()->at(0)->imageInfo().height), 4);
        // No palette yet to compare with: asked, cancelled, own palette.
        QCOMPARE(dlg.asked, QStringList({ "pal 0,0" }));
    }

    void sharedImageAsksWhoKeepsIt()
    {
        Editor e({ { 0, 0 } });
        invoke(e.ed, "duplicate");
        // The copy has the same numbers as its source, comes right after it and becomes the
        // current sprite.
        QCOMPARE(items(e.sprites()), QStringList({ "0,0", "0,0" }));
        QCOMPARE(e.sprites()->index(), 1);
        QVERIFY(e.sprites()->at(1)->imageIsShared());
        Answers dlg;
        // An empty list picks no other sprite to take the new image along.
        dlg.shareInfo = QList<uint>();
        QImage img = indexed(9, 9);
        emit e.ed->imageEditor()->setSprite(img);
        QCOMPARE(dlg.asked, QStringList({ "share" }));
        // The question lists only the other users of the image, here position 0, not the current
        // sprite itself.
        QCOMPARE(dlg.sharedAsked, QList<uint>({ 0 }));
        QCOMPARE(int(e.sprites()->at(1)->imageInfo().width), 9);
        // The new picture must not reach the sprite that shared the old one, which still has its
        // width of 8.
        QCOMPARE(int(e.sprites()->at(0)->imageInfo().width), 8);
    }

    void deleteCutPasteClear()
    {
        Editor e({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
        e.select(1);
        PromptRecorder prompts;
        configMan->settings[QStringLiteral("confirm_delete")] = true;
        // The first deletion is refused, so the count must still be 3 before the second try.
        prompts.answer(QPrompt::No);
        invoke(e.ed, "del");
        QCOMPARE(prompts.last().title, QStringLiteral("Delete"));
        QCOMPARE(prompts.last().text, QStringLiteral("Do you really want to delete the sprite?"));
        QCOMPARE(prompts.last().defaultButton, QPrompt::Yes);
        QCOMPARE(e.sprites()->count(), 3);
        prompts.answer(QPrompt::Yes);
        invoke(e.ed, "del");
        QCOMPARE(items(e.sprites()), QStringList({ "0,0", "2,0" }));

        // After the deletion the sprite that moved up to position 1 is current, so it is "2,0"
        // that is cut.
        invoke(e.ed, "cut");
        QCOMPARE(items(e.sprites()), QStringList({ "0,0" }));
        invoke(e.ed, "paste");
        // Paste puts the sprite at the current position and moves the current one down, whereas
        // adding files inserts after it.
        QCOMPARE(items(e.sprites()), QStringList({ "2,0", "0,0" }));

        // Modified: the archive asks; No keeps everything.
        prompts.answer(QPrompt::No);
        invoke(e.ed, "clear");
        QCOMPARE(e.sprites()->count(), 2);
        prompts.answer(QPrompt::Yes);
        invoke(e.ed, "clear");
        QCOMPARE(e.sprites()->count(), 0);
        // Clearing the archive leaves one palette in it, though there are no sprites.
        QCOMPARE(e.sprites()->paletteCount(), 1);
        // On an empty archive these three slots must do nothing and ask nothing, although
        // confirm_delete is still on.
        const int boxes = prompts.count();
        invoke(e.ed, "cut");
        invoke(e.ed, "del");
        invoke(e.ed, "duplicate");
        QCOMPARE(e.sprites()->count(), 0);
        QCOMPARE(prompts.count(), boxes);
    }

    // One step that changed the pictures of many sprites, undone and redone
    // from the editor: the sprites and the issues come back as they were
    // (the issues the step added gone, those it removed back), the step keeps
    // its name, and the views and the archive's checks are told once for the
    // whole step, not once for each picture it changed, which grew as the
    // square of the step's size.
    void undoRedoOfAStepOfManyImages_data()
    {
        // The kind of each sprite's picture before and after the step: 'i'
        // indexed, 'r' true colour, which a 2.00 archive cannot hold.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("issues added") << "iiiiiiiiiiii"
                                      << "rrrrrrrrrrrr";
        QTest::newRow("issues removed") << "rrrrrrrrrrrr"
                                        << "iiiiiiiiiiii";
        // Six true-colour pictures before and seven after. Sprite 0 gains an issue, sprite 2 loses
        // its own and sprite 3 keeps one, so a correct total alone would not prove that the right
        // rows came back.
        QTest::newRow("some of each") << "iirrirririri"
                                      << "rrirrriiiirr";
        // No issue changes here, but the pictures do, so the step still has to be undone and
        // announced.
        QTest::newRow("none either way") << "iiiiiiiiiiii"
                                         << "iiiiiiiiiiii";
    }
    void undoRedoOfAStepOfManyImages()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        const int n = int(before.size());
        Items items;
        // For example i = 7 gives 1,2. All twelve pairs differ.
        for (int i = 0; i < n; ++i)
            items << QSubItem(i / 5, i % 5);
        Editor e(items);
        QSprites* s = e.sprites();
        // A 2.00 archive warns of every true-colour picture it is given.
        PromptRecorder prompts;
        // The version has to be set before the pictures go in, because the issues expected below
        // depend on it.
        s->setVersion(SFFVersion200);
        {
            // The block ends the guard and the bracket before the undo stack is cleared.
            QSprites::BusyGuard busy(s);
            QSprites::ChangeBracket once(s);
            for (int i = 0; i < n; ++i)
                s->at(uint(i))->setImage(
                    picture(before.at(i), 6 + i, 4, i), NoShare, false, Ignore, QSubItem());
        }
        // Drops the steps of the preparation, so that the step under test is the only one and undo
        // index 0 means the state in first.
        s->undoStack()->clear();
        // The last line of seen() describes the current sprite, so the same one is selected before
        // each of the two snapshots.
        e.select(2);
        const QStringList first = seen(e);
        QCOMPARE(formatErrors(first), int(before.count(QLatin1Char('r'))));
        {
            // The name given to the bracket is the text the undo stack must show for the step
            // later on.
            QSprites::ChangeBracket step(s, QStringLiteral("replace"));
            for (int i = 0; i < n; ++i)
                s->at(uint(i))->setImage(
                    picture(after.at(i), 9 + i, 5, 50 + i), NoShare, false, Ignore, QSubItem());
        }
        e.select(2);
        const QStringList second = seen(e);
        QCOMPARE(formatErrors(second), int(after.count(QLatin1Char('r'))));
        // Guards against an empty test: sizes and seeds differ from the first round, so the
        // archive's lines must differ even in the row where the kinds stay the same.
        QVERIFY(archiveState(s) != first.mid(0, n));
        QCOMPARE(e.undo()->count(), 1);
        // As if saved: the undo marks the archive changed again.
        s->setModified(false);

        // Both spies start only now, so the counts below come from undo and redo alone.
        QSignalSpy changed(s, &QSprites::changed);
        QSignalSpy checked(e.project->messages(), &QMessageList::updated);
        // Each step warns at most once of the true-colour pictures it puts
        // back, however many there are.
        const auto warnsOf = [](const QString& kinds) {
            return kinds.contains(QLatin1Char('r')) ? 1 : 0;
        };
        // The second round undoes a state that a redo has built, not the original edit. Over both
        // rounds the signal counts must run 1, 2, 3, 4, one for each undo or redo.
        for (int round = 0; round < 2; ++round) {
            int boxes = prompts.count();
            e.ed->undo();
            // An undo puts the pictures of before back, so those decide whether the warning comes;
            // for the redo it is those of after.
            QCOMPARE(prompts.count() - boxes, warnsOf(before));
            QCOMPARE(seen(e), first);
            QCOMPARE(e.undo()->index(), 0);
            QCOMPARE(e.undo()->redoText(), QStringLiteral("replace"));
            QVERIFY(s->isModified());
            // The asterisk at the end of the panel's title is how the editor shows a changed
            // archive.
            QVERIFY(e.shell.controller->leftPanel()->title().endsWith(QLatin1Char('*')));
            QCOMPARE(changed.count(), 2 * round + 1);
            QCOMPARE(checked.count(), 2 * round + 1);

            boxes = prompts.count();
            e.ed->redo();
            QCOMPARE(prompts.count() - boxes, warnsOf(after));
            QCOMPARE(seen(e), second);
            QCOMPARE(e.undo()->index(), 1);
            QCOMPARE(e.undo()->undoText(), QStringLiteral("replace"));
            QCOMPARE(changed.count(), 2 * round + 2);
            QCOMPARE(checked.count(), 2 * round + 2);
        }

        // Past either end of the history nothing happens: the archive is
        // not marked changed and nobody is told.
        for (const bool atEnd : { true, false }) {
            // The rounds end with the step redone, so the far end is tried first. One undo then
            // leads to the beginning of the history for the second pass.
            if (!atEnd)
                e.ed->undo();
            // That undo marks the archive changed and emits signals, so the flag and the spies are
            // reset only after it.
            s->setModified(false);
            changed.clear();
            checked.clear();
            if (atEnd)
                e.ed->redo();
            else
                e.ed->undo();
            QCOMPARE(seen(e), atEnd ? second : first);
            QVERIFY(!s->isModified());
            QCOMPARE(changed.count(), 0);
            QCOMPARE(checked.count(), 0);
        }
    }

    void cropAndGroups()
    {
        Editor e({ { 5, 0 }, { 5, 1 }, { 6, 0 } });
        QSprites* s = e.sprites();
        {
            QSprites::BusyGuard busy(s);
            // Each picture is 10 x 10 with a border of 2, so a cropped one can be told by its
            // width of 6.
            for (int i = 0; i < 3; ++i)
                s->at(uint(i))->setImage(indexed(10, 10, 3, 2), NoShare, false, Ignore, QSubItem());
        }
        s->undoStack()->clear();
        Answers dlg;
        // With no saveItemInfo set the dialog counts as cancelled, and the width stays 10.
        invoke(e.ed, "crop");
        QCOMPARE(dlg.asked, QStringList({ "saveItem 5" }));
        QCOMPARE(int(s->at(0)->imageInfo().width), 10);
        // With 0 as the first value only the current sprite is cropped, even though sprite 1 is in
        // group 5 as well.
        dlg.saveItemInfo = SaveItemInfo { 0, false, 5, 0, 0 };
        invoke(e.ed, "crop");
        QCOMPARE(int(s->at(0)->imageInfo().width), 6);
        QCOMPARE(int(s->at(1)->imageInfo().width), 10);
        // With 2 as the first value the group given, 6, decides: sprite 2 is cropped although it
        // is not current, and sprite 1 is left alone.
        dlg.saveItemInfo = SaveItemInfo { 2, false, 6, 0, 0 };
        invoke(e.ed, "crop");
        QCOMPARE(int(s->at(1)->imageInfo().width), 10);
        QCOMPARE(int(s->at(2)->imageInfo().width), 6);

        dlg.renGrpInfo = RenGrpInfo { 5, 8, 0, 0, true };
        invoke(e.ed, "renameGroup");
        QCOMPARE(items(s), QStringList({ "8,0", "8,1", "6,0" }));
        // The range runs from index 1 to 1 and includes both ends, so of group 8 only "8,1" goes.
        dlg.delGrpInfo = DelGrpInfo { 8, 1, 1, false };
        invoke(e.ed, "delGroup");
        QCOMPARE(items(s), QStringList({ "8,0", "6,0" }));
        // The first three entries are the crop dialogs. Each dialog is offered the current
        // sprite's group, which is 5 before the renaming and 8 after it.
        QCOMPARE(dlg.asked.mid(3), QStringList({ "renGrp 5", "delGrp 8" }));
        const int steps = s->undoStack()->count();
        e.ed->undo();
        e.ed->undo();
        QCOMPARE(items(s), QStringList({ "5,0", "5,1", "6,0" }));
        // Two undos restored the groups, so the renaming and the deletion were one step each. The
        // count keeps the undone steps, which is why the index is compared with it.
        QCOMPARE(s->undoStack()->index(), steps - 2);
    }
};

QTEST_MAIN(TestSpriteOps)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_sprops.moc"
