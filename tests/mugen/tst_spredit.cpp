/*
 * Checks the operations that edit a sprite archive: pasting from the clipboard, splitting a
 * picture into colour channels, and cropping one sprite or a selection. Helpers at the top draw
 * pictures with a known border, and buildEditArchive turns them into one fixed archive whose
 * positions and numbers the tests rely on. One table-driven test runs each operation of editCases
 * and compares full snapshots across undo and redo. The others look at exact results: order,
 * numbers, axes, palettes, shared image records and undo entries. History and the modified flag
 * must be reset after the building and before the operation, or the step counts would include the
 * setup.
 */
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "sprfixture.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <map>

namespace {

// An indexed image of w x h: index 0 everywhere but inside `content`, whose
// pixels are seed, seed+1, ... (never 0), with the grey table of indexedImage.
QImage framedIndexed(int w, int h, QRect content, int seed)
{
    // indexedImage supplies the format and the colour table; the fill then wipes its pixels to
    // index 0 and leaves that table alone.
    QImage img = indexedImage(w, h, 0);
    img.fill(0);
    int v = seed;
    // A default QRect has top 0 and bottom -1, so the loops do not run and the picture stays pure
    // background, as the "no content" row needs.
    for (int y = content.top(); y <= content.bottom(); ++y) {
        for (int x = content.left(); x <= content.right(); ++x) {
            // The result lies in 1..255, so content can't be mistaken for background. A seed of 5
            // gives 6, 7, 8 and so on; v = 254 gives 255 and v = 255 starts again at 1.
            img.scanLine(y)[x] = uchar(1 + (v++ % 255));
        }
    }
    return img;
}

// An RGB image whose background is the colour at (0, 0) and whose content is
// a rectangle of other colours.
QImage framedRgb(int w, int h, QRect content, QRgb background)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(background);
    // The colour depends on the position, so a cut that is off by one pixel shows up: (5, 6)
    // becomes (15, 26, 41). Red is at least 10 here, which keeps content distinct from the black
    // and blue backgrounds the callers use.
    for (int y = content.top(); y <= content.bottom(); ++y)
        for (int x = content.left(); x <= content.right(); ++x)
            img.setPixel(x, y, qRgb(10 + x, 20 + y, 30 + x + y));
    return img;
}

// Appends one sprite. `palette` is a position in the archive's palette list, or negative for none,
// so the palettes must be added first. A null image leaves the sprite without an image record.
QSprite* place(
    QSprites& s, const QImage& img, QSubItem item, QPoint axis, int palette, ushort flags)
{
    QSprite* sp = s.add();
    if (!img.isNull())
        sp->setImage(img, Share, false, Ignore, QSubItem());
    // Set after the image, so that the palette named by the caller is the one the sprite ends up
    // with, whatever setImage attached.
    sp->setProperties(item, axis, palette < 0 ? nullptr : s.paletteAt(uint(palette)), flags);
    return sp;
}

// A version 2.01 archive for the editing operations, without history:
//   palettes 0 (1,1) colours A; 1 (2,0) colours B
//   sprites 0 (0,0) 10x8 indexed, content (2,3)-(5,6), pal 0, axis 4,4
//           1 (0,1) 4x3 RGB with a pixel (10,20,30), axis 1,1
//           2 (5,0) the pixels of sprite 0 (sharing), pal 1, axis 7,2, flags 1
//           3 (5,1) 6x6 indexed without a zero pixel, pal 0
//           4 (6,0) 8x8 RGB, content (2,2)-(3,5), axis 3,3
//           5 (6,3) no image
void buildEditArchive(QSprites& s)
{
    QRGBA a[256], b[256];
    makeColors(a, 1, 10);
    makeColors(b, 2, 20);
    s.addPalette(a, 0, 1, 1);
    s.addPalette(b, 0, 2, 0);
    QImage rgb(4, 3, QImage::Format_RGB32);
    // Only the pixel at (0, 0) has the corner colour; each edge row and column also holds others,
    // up to (130, 120, 36) at (3, 2). A crop therefore finds nothing to cut in this sprite.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            rgb.setPixel(x, y, qRgb(10 + 40 * x, 20 + 50 * y, 30 + x * y));
    // Sprites 0 and 2 are given this same picture with Share and end up on one image record, which
    // the sharing tests depend on. The content is 4x4, with 2 columns to its left and 3 rows
    // above.
    const QImage framed = framedIndexed(10, 8, QRect(QPoint(2, 3), QPoint(5, 6)), 5);
    place(s, framed, QSubItem(0, 0), QPoint(4, 4), 0, 0);
    place(s, rgb, QSubItem(0, 1), QPoint(1, 1), -1, 0);
    place(s, framed, QSubItem(5, 0), QPoint(7, 2), 1, 1);
    place(s, indexedImage(6, 6, 1), QSubItem(5, 1), QPoint(0, 0), 0, 0);
    place(s, framedRgb(8, 8, QRect(QPoint(2, 2), QPoint(3, 5)), 0xff000000), QSubItem(6, 0),
        QPoint(3, 3), -1, 0);
    place(s, QImage(), QSubItem(6, 3), QPoint(0, 0), -1, 0);
    // Setting images can add palettes beyond the two made above. Removing from the end keeps those
    // two at positions 0 and 1, where the sprites and the tests look for them.
    while (s.paletteCount() > 2)
        s.removePalette(uint(s.paletteCount() - 1));
    // Drops the steps and the modified mark left by the building, so a test can expect exactly 0
    // or 1 entries and know that the operation itself set the mark.
    s.undoStack()->clear();
    s.setModified(false);
}

// The clipboard belongs to the whole process and keeps its content from one test row to the next,
// so each paste case has to fill it again first.
void putOnClipboard(const QImage& img)
{
    QGuiApplication::clipboard()->setImage(img);
}

// Takes the image by value, so the texts go onto a copy. The keys the tests use, such as "group"
// and "xaxis", are the ones paste reads back.
QImage withTexts(QImage img, const QMap<QString, QString>& texts)
{
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        img.setText(it.key(), it.value());
    return img;
}

// One row of the undo test. `setup` may be null and is then skipped; `op` has to change the
// snapshot and leave exactly one undo entry, or the test fails.
struct EditCase {
    std::function<void(QSprites&)> setup; // run before the history starts
    std::function<void(QSprites&)> op;
};

// The table is built once and handed out by reference, so an EditCase taken from it stays valid
// for the whole run. The key is both the row name shown by the test and the way back to the
// functions.
const std::map<QString, EditCase>& editCases()
{
    static const std::map<QString, EditCase> cases {
        { "paste indexed with texts",
            { [](QSprites& s) {
                 s.setIndex(2);
                 putOnClipboard(withTexts(indexedImage(3, 2, 60, 7),
                     { { "group", "9000" }, { "index", "3" }, { "xaxis", "10" }, { "yaxis", "-5" },
                         { "flags", "1" } }));
             },
                [](QSprites& s) { s.paste(); } } },
        { "paste indexed with existing colours",
            { [](QSprites& s) {
                 // Sprite 0's own picture is pasted back, so the colours on the clipboard are ones
                 // the archive already has in palette 0.
                 s.setIndex(0);
                 putOnClipboard(s.at(0)->image(Default));
             },
                [](QSprites& s) { s.paste(); } } },
        { "paste rgb after the end",
            { [](QSprites& s) {
                 // Far past the six sprites of the archive: the new sprite has to land at the end.
                 s.setIndex(40);
                 putOnClipboard(rgbImage(2, 3, 0xff203040));
             },
                [](QSprites& s) { s.paste(); } } },
        { "splitRGB of an rgb sprite", { nullptr, [](QSprites& s) { s.at(1)->splitRGB(); } } },
        { "splitRGB of an indexed sprite", { nullptr, [](QSprites& s) { s.at(3)->splitRGB(); } } },
        { "splitRGB of the last sprite", { nullptr, [](QSprites& s) { s.at(4)->splitRGB(); } } },
        { "splitRGB reusing ramps",
            { [](QSprites& s) { s.at(4)->splitRGB(); },
                [](QSprites& s) { s.at(1)->splitRGB(); } } },
        { "crop of a shared image", { nullptr, [](QSprites& s) { s.at(2)->crop(); } } },
        { "crop rgb", { nullptr, [](QSprites& s) { s.at(4)->crop(); } } },
        { "crop all", { nullptr, [](QSprites& s) { s.crop(true, 0, false, 0, 0); } } },
        { "crop group 0, index 0..0",
            { nullptr, [](QSprites& s) { s.crop(false, 0, false, 0, 0); } } },
        { "crop group 6, all indexes",
            { nullptr, [](QSprites& s) { s.crop(false, 6, true, 9, 9); } } },
        { "crop all, cancelled at once",
            { [](QSprites& s) {
                 // Position 0 is allowed and position 1 refused, so sprite 0 is still cropped,
                 // together with sprite 2 that shares its image. The cancelled run thus leaves a
                 // real change to undo. The connection must be direct because the emitter reads
                 // `allow` as soon as the slot returns.
                 QObject::connect(
                     &s, &QSprites::progress, &s,
                     [](uint pos, uint, bool& allow) { allow = pos < 1; }, Qt::DirectConnection);
             },
                [](QSprites& s) { s.crop(true, 0, false, 0, 0); } } },
    };
    return cases;
}

// The sprite numbers and image sizes of an archive, in order.
QStringList layout(const QSprites& s)
{
    // Gives lines such as "0,0 10x8 @4,4", which the crop tests compare literally; a sprite
    // without an image reads 0x0. Palettes, flags and pixels are left out, so use snapshot where
    // those matter.
    QStringList out;
    for (int i = 0; i < s.count(); ++i) {
        const QSprite* sp = s.at(uint(i));
        out << QStringLiteral("%1,%2 %3x%4 @%5,%6")
                   .arg(sp->itemGroup())
                   .arg(sp->itemIndex())
                   .arg(sp->imageInfo().width)
                   .arg(sp->imageInfo().height)
                   .arg(sp->offsetX())
                   .arg(sp->offsetY());
    }
    return out;
}

} // namespace

// Holds no fields: each test builds its own archives. Qt Test runs a slot ending in _data first
// and then calls its partner once for each row.
class TestSprEdit : public QObject
{
    Q_OBJECT

private slots:
    void undoRestoresExactlyAndRedoRepeats_data();
    void undoRestoresExactlyAndRedoRepeats();
    void pasteGivesTheCopiedSprite_data();
    void pasteGivesTheCopiedSprite();
    void pasteReadsTheTexts_data();
    void pasteReadsTheTexts();
    void pasteWithoutImage();
    void splitRGBMakesThreeChannels();
    void splitRGBOfAnIndexedSpriteUsesItsColours();
    void splitRGBWithoutImageDoesNothing();
    void cropCutsTheBorder_data();
    void cropCutsTheBorder();
    void cropMovesEverySharer();
    void cropKeepsTheAxisWithinSixteenBits();
    void groupCropSelects_data();
    void groupCropSelects();
    void groupCropReportsAndCancels();
};

// Only the name travels as a column; the test looks the functions up by it, which spares them a
// registered metatype.
void TestSprEdit::undoRestoresExactlyAndRedoRepeats_data()
{
    QTest::addColumn<QString>("name");
    for (const auto& entry : editCases())
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

// Takes a snapshot before and after the operation, then walks undo and redo twice. The second
// round matters because a step may swap its saved state with the live one: the first undo can be
// right while the data kept for the next is already damaged.
void TestSprEdit::undoRestoresExactlyAndRedoRepeats()
{
    QFETCH(QString, name);
    const EditCase& c = editCases().at(name);
    PromptRecorder prompts;
    QSprites s(nullptr, QStreamCacheFile, true, -1);
    buildEditArchive(s);
    if (c.setup) {
        c.setup(s);
        // A setup may itself be an undoable edit, as in "splitRGB reusing ramps"; without
        // clearing, the count of 1 expected below would fail.
        s.undoStack()->clear();
    }
    // Views of both lists follow every step.
    QAbstractItemModelTester spriteTester(
        &s, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The testers are attached only now, so they watch the operation and its undo and redo, not
    // the setup. In QtTest mode a wrong insert or remove signal counts as a test failure. Declared
    // after the archive, they are destroyed before it.
    QAbstractItemModelTester paletteTester(
        s.palettes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList before = snapshot(s);
    c.op(s);
    const QStringList after = snapshot(s);
    // An operation that did nothing would pass the comparisons below without proving anything.
    QVERIFY2(after != before, "the operation changed nothing");
    QVERIFY(s.isModified());
    QCOMPARE(s.undoStack()->count(), 1);

    s.undo();
    QCOMPARE(snapshot(s), before);
    s.redo();
    QCOMPARE(snapshot(s), after);
    s.undo();
    QCOMPARE(snapshot(s), before);
    s.redo();
    QCOMPARE(snapshot(s), after);
    // Undo and redo only move along the stack. A replay that pushed a step of its own would show
    // here.
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(prompts.count(), 0);
}

// `position` is where the new sprite must appear: the smaller of `current` and `count`. With 4
// sprites, current 1 gives 1, while current 9 gives 4.
void TestSprEdit::pasteGivesTheCopiedSprite_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("position");
    QTest::newRow("before the current sprite") << 4 << 1 << 1;
    QTest::newRow("current is the last") << 4 << 3 << 3;
    QTest::newRow("current past the end") << 4 << 9 << 4;
    QTest::newRow("empty archive") << 0 << 5 << 0;
}

// Copies a sprite from one archive and pastes it into another, so nothing but the clipboard links
// the two. Numbers, axis, flags, pixels and colours must all arrive, and the neighbours must keep
// their order.
void TestSprEdit::pasteGivesTheCopiedSprite()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(int, position);
    QSprites from(nullptr, QStreamCacheMemory, false, -1);
    QRGBA colours[256];
    makeColors(colours, 3, 40);
    QSpritePalette* pal = from.addPalette(colours, 0, 1, 1);
    // A filler at position 0, so that a copy which ignored the current index would bring the wrong
    // picture.
    from.add()->setImage(rgbImage(1, 1, 0xff000000), Share, false, Ignore, QSubItem());
    QSprite* src = from.add();
    src->setImage(indexedImage(5, 3, 12), Share, false, Ignore, QSubItem());
    src->setProperties(QSubItem(9000, 3), QPoint(10, -5), pal, 1);
    from.setIndex(1);
    from.copy();

    QSprites to(nullptr, QStreamCacheMemory, false, -1);
    // The neighbours are numbered (1,0), (1,1) and so on, which lets the loop further down
    // recognise their order.
    for (int i = 0; i < count; ++i)
        to.add()->setItem(QSubItem(1, i));
    to.setIndex(uint(current));
    // Counted after the sprites were added, so whatever those pushed drops out; the entry at
    // position `stack` is then the one made by the paste.
    const int stack = to.undoStack()->count();
    QVERIFY(to.paste());
    QCOMPARE(to.count(), count + 1);
    // The index moves on by one even when it was past the end: with current 9 the sprite goes to
    // position 4, but the index becomes 10.
    QCOMPARE(to.index(), current + 1);
    QCOMPARE(to.undoStack()->count(), stack + 1);
    QCOMPARE(to.undoStack()->text(stack), QStringLiteral("paste"));
    const QSprite* got = to.at(uint(position));
    QCOMPARE(got->subItem(), QSubItem(9000, 3));
    QCOMPARE(got->offset(), QPoint(10, -5));
    QCOMPARE(got->flags(), ushort(1));
    QCOMPARE(got->imageInfo(), src->imageInfo());
    QCOMPARE(got->image(Default), src->image(Default)); // pixels and colours
    QVERIFY(got->palette());
    // The two palettes belong to different archives, so their colours are compared rather than
    // their pointers.
    QCOMPARE(got->palette()->colorTable(), pal->colorTable());
    // The sprites that were there keep their order around it.
    for (int i = 0, k = 0; i < to.count(); ++i) {
        // k advances only on the older sprites. With position 1 of 5, the positions 0, 2, 3 and 4
        // must hold the indexes 0 to 3.
        if (i != position)
            QCOMPARE(to.at(uint(i))->subItem(), QSubItem(1, k++));
    }

    // Pasting the same colours again finds the palette made the first time.
    const int palettes = to.paletteCount();
    QVERIFY(to.paste());
    QCOMPARE(to.paletteCount(), palettes);
}

// Each row gives the texts attached to the picture and the numbers paste must make of them. A key
// that is missing counts as 0.
void TestSprEdit::pasteReadsTheTexts_data()
{
    QTest::addColumn<QStringList>("texts"); // key, value, key, value ...
    QTest::addColumn<QSubItem>("item");
    QTest::addColumn<QPoint>("axis");
    QTest::addColumn<int>("flags");
    QTest::newRow("none") << QStringList() << QSubItem(0, 0) << QPoint(0, 0) << 0;
    QTest::newRow("all") << QStringList { "group", "12", "index", "-4", "xaxis", "-7", "yaxis",
        "33", "flags", "2" }
                         << QSubItem(12, -4) << QPoint(-7, 33) << 2;
    QTest::newRow("some") << QStringList { "index", "8", "yaxis", "3" } << QSubItem(0, 8)
                          << QPoint(0, 3) << 0;
    // A text that isn't a whole decimal number gives 0, not a partial value: "0x10" is not read as
    // 16, nor "1.5" as 1.
    QTest::newRow("not numbers") << QStringList { "group", "five", "index", "0x10", "xaxis", "1.5",
        "flags", "" } << QSubItem(0, 0)
                                 << QPoint(0, 0) << 0;
    // Flags keep their low 16 bits: 65537 is 65536 + 1, so 1 remains.
    QTest::newRow("flags past 16 bits")
        << QStringList { "flags", "65537" } << QSubItem(0, 0) << QPoint(0, 0) << 1;
}

void TestSprEdit::pasteReadsTheTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QSubItem, item);
    QFETCH(QPoint, axis);
    QFETCH(int, flags);
    QImage img = rgbImage(3, 3, 0xff112233);
    // Walks the flat list in pairs; an empty list sets no texts at all, which is the "none" row.
    for (int i = 0; i + 1 < texts.size(); i += 2)
        img.setText(texts.at(i), texts.at(i + 1));
    putOnClipboard(img);
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(s.paste());
    QCOMPARE(s.count(), 1);
    QCOMPARE(s.at(0)->subItem(), item);
    QCOMPARE(s.at(0)->offset(), axis);
    QCOMPARE(int(s.at(0)->flags()), flags);
    // The pasted picture is held as RGB32, so the source is converted before the comparison.
    // Having no colour table, it must not bring a palette either.
    QCOMPARE(s.at(0)->image(Default), img.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(s.at(0)->palette(), nullptr);
    QCOMPARE(s.paletteCount(), 0);
}

void TestSprEdit::pasteWithoutImage()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildEditArchive(s);
    // Setting a text replaces the whole clipboard content, including a picture left by an earlier
    // test. Paste must then return false and leave sprites, index, history and modified mark
    // untouched.
    QGuiApplication::clipboard()->setText(QStringLiteral("not an image"));
    s.setIndex(2);
    const QStringList before = snapshot(s);
    QVERIFY(!s.paste());
    QCOMPARE(snapshot(s), before);
    QCOMPARE(s.index(), 2);
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(!s.isModified());
}

// Splits a sprite in the middle of an archive of six. The sprite itself becomes the red channel
// and two new ones follow it, so the count rises to 8 and the last sprite moves from position 5 to
// 7.
void TestSprEdit::splitRGBMakesThreeChannels()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    for (int i = 0; i < 4; ++i)
        s.add()->setItem(QSubItem(3, i));
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(10, 20, 30));
    img.setPixel(1, 0, qRgb(255, 0, 128));
    QSprite* sp = s.add();
    sp->setImage(img, Share, false, Ignore, QSubItem());
    sp->setProperties(QSubItem(0, 0), QPoint(3, -2), nullptr, 1);
    s.add()->setItem(QSubItem(7, 7));
    // The current sprite lies before the split one, so its index must not move.
    s.setIndex(2);
    const int stack = s.undoStack()->count();

    sp->splitRGB();
    QCOMPARE(s.undoStack()->count(), stack + 1);
    QCOMPARE(s.undoStack()->text(stack), QStringLiteral("splitRGB"));
    QCOMPARE(s.index(), 2);
    QCOMPARE(s.count(), 8);
    // The object is reused for red, so a pointer held by the caller stays valid and still names
    // position 4.
    QCOMPARE(s.at(4), sp);
    QCOMPARE(s.at(7)->subItem(), QSubItem(7, 7));
    const QRgb expected[3][2] = {
        { qRgb(10, 0, 0), qRgb(255, 0, 0) },
        { qRgb(0, 20, 0), qRgb(0, 0, 0) },
        { qRgb(0, 0, 30), qRgb(0, 0, 128) },
    };
    // The stored index is the channel value itself: the first pixel (10, 20, 30) becomes index 10
    // in red, 20 in green and 30 in blue. The ramp palettes turn these back into the shades in
    // `expected`.
    const uchar raw[3][2] = { { 10, 255 }, { 20, 0 }, { 30, 128 } };
    QList<QSpritePalette*> ramps;
    for (int c = 0; c < 3; ++c) {
        const QSprite* ch = s.at(uint(4 + c));
        QCOMPARE(ch->subItem(), QSubItem(0, c));
        QCOMPARE(ch->offset(), QPoint(3, -2));
        QCOMPARE(ch->flags(), ushort(1));
        QCOMPARE(ch->imageInfo().format, QImage::Format_Indexed8);
        // Read this way the picture gives its stored indexes; with Default, below, it is seen
        // through the sprite's palette.
        const QImage bare = ch->image(QSpriteImagePalette(0));
        QCOMPARE(bare.size(), QSize(2, 1));
        QCOMPARE(bare.constScanLine(0)[0], raw[c][0]);
        QCOMPARE(bare.constScanLine(0)[1], raw[c][1]);
        const QImage shown = ch->image(Default);
        QCOMPARE(shown.pixel(0, 0), expected[c][0]);
        QCOMPARE(shown.pixel(1, 0), expected[c][1]);
        QVERIFY(ch->palette());
        QCOMPARE(ch->palette()->itemGroup(), 0);
        QCOMPARE(ch->palette()->colorCount(), ushort(256));
        ramps << ch->palette();
    }
    // Three ramps, and nothing else: no palette from the channel images.
    QCOMPARE(s.paletteCount(), 3);
    // Only the sequence is checked here, not the first number; the indexed split test pins exact
    // numbers.
    QCOMPARE(ramps.at(0)->itemIndex() + 1, ramps.at(1)->itemIndex());
    QCOMPARE(ramps.at(1)->itemIndex() + 1, ramps.at(2)->itemIndex());

    // A second split finds the ramps of the first.
    QSprite* other = s.at(7);
    // The former (7,7) sprite, now at position 7, gets the same picture without sharing. Its
    // channels become (7,7) to (7,9), but they must point at the very same ramp objects.
    other->setImage(img, NoShare, false, Ignore, QSubItem());
    other->splitRGB();
    QCOMPARE(s.paletteCount(), 3);
    QCOMPARE(s.at(7)->palette(), ramps.at(0));
    QCOMPARE(s.at(8)->palette(), ramps.at(1));
    QCOMPARE(s.at(9)->palette(), ramps.at(2));
    QCOMPARE(s.at(9)->subItem(), QSubItem(7, 9));
}

// For an indexed sprite the channels come from the palette colour behind each pixel, not from the
// index. Pixel 20 stands for (60, 20, 40), so the three sprites must store 60, 20 and 40 there.
void TestSprEdit::splitRGBOfAnIndexedSpriteUsesItsColours()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QRGBA colours[256];
    makeColors(colours, 3, 40); // entry k = (3k, k, 40)
    QSpritePalette* pal = s.addPalette(colours, 0, 4, 0);
    QSprite* sp = s.add();
    sp->setImage(indexedImage(3, 1, 20), Share, false, Ignore, QSubItem());
    sp->setProperties(QSubItem(4, 10), QPoint(), pal, 0);
    sp->splitRGB();
    QCOMPARE(s.count(), 3);
    for (int x = 0; x < 3; ++x) {
        const int k = 20 + x;
        QCOMPARE(int(s.at(0)->image(QSpriteImagePalette(0)).constScanLine(0)[x]), (3 * k) & 0xff);
        QCOMPARE(int(s.at(1)->image(QSpriteImagePalette(0)).constScanLine(0)[x]), k);
        QCOMPARE(int(s.at(2)->image(QSpriteImagePalette(0)).constScanLine(0)[x]), 40);
    }
    // The ramps join the split sprite's group.
    QCOMPARE(s.at(0)->palette()->subItem(), QSubItem(4, 1));
    QCOMPARE(s.at(1)->palette()->subItem(), QSubItem(4, 2));
    QCOMPARE(s.at(2)->palette()->subItem(), QSubItem(4, 3));
    QCOMPARE(s.at(2)->subItem(), QSubItem(4, 12));
}

void TestSprEdit::splitRGBWithoutImageDoesNothing()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildEditArchive(s);
    const QStringList before = snapshot(s);
    // Sprite 5 is the one built without an image. There is nothing to split, so not even an empty
    // undo step may appear.
    s.at(5)->splitRGB();
    QCOMPARE(snapshot(s), before);
    QCOMPARE(s.undoStack()->count(), 0);
}

// Each row starts from axis (50, 60). The expected axis is that minus the columns cut on the left
// and the rows cut on top: for the indexed square 50 - 10 and 60 - 20 give (40, 40).
void TestSprEdit::cropCutsTheBorder_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("size"); // empty: nothing cut
    QTest::addColumn<QPoint>("axis");
    const QPoint axis0(50, 60);
    QTest::newRow("indexed square")
        << framedIndexed(100, 100, QRect(QPoint(10, 20), QPoint(29, 39)), 3) << QSize(20, 20)
        << QPoint(40, 40);
    // The content touches the top left corner, so only the right and bottom are cut and the axis
    // stays.
    QTest::newRow("indexed corner")
        << framedIndexed(100, 100, QRect(QPoint(0, 0), QPoint(4, 9)), 3) << QSize(5, 10) << axis0;
    QTest::newRow("rgb") << framedRgb(70, 90, QRect(QPoint(5, 6), QPoint(7, 8)), 0xff0000ff)
                         << QSize(3, 3) << QPoint(45, 54);
    QTest::newRow("content on every border")
        << framedIndexed(9, 7, QRect(QPoint(0, 0), QPoint(8, 6)), 3) << QSize() << axis0;
    // A picture of background alone has no content to crop to and must be left whole.
    QTest::newRow("no content") << framedIndexed(9, 7, QRect(), 3) << QSize() << axis0;
    QTest::newRow("no image") << QImage() << QSize() << axis0;
}

void TestSprEdit::cropCutsTheBorder()
{
    QFETCH(QImage, image);
    QFETCH(QSize, size);
    QFETCH(QPoint, axis);
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QRGBA colours[256];
    makeColors(colours, 1, 1);
    QSpritePalette* pal = s.addPalette(colours, 0, 1, 1);
    QSprite* sp = s.add();
    // The palette is set before the image, so the image brings none of its own; the count of 1
    // checked below depends on that order.
    sp->setProperties(QSubItem(1, 2), QPoint(50, 60), pal, 1);
    if (!image.isNull())
        sp->setImage(image, Share, false, Ignore, QSubItem());
    s.undoStack()->clear();
    s.setModified(false);
    const QStringList before = snapshot(s);

    sp->crop();
    // The rows that expect no cut pass a default QSize, whose sides are -1 and which therefore
    // counts as empty.
    if (size.isEmpty()) {
        QCOMPARE(snapshot(s), before);
        QCOMPARE(s.undoStack()->count(), 0);
        QVERIFY(!s.isModified());
        return;
    }
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("crop"));
    QVERIFY(s.isModified());
    QCOMPARE(QSize(sp->imageInfo().width, sp->imageInfo().height), size);
    QCOMPARE(sp->offset(), axis);
    QCOMPARE(sp->palette(), pal);
    QCOMPARE(s.paletteCount(), 1);
    // The picture stays where it was: the pixel under the axis is the same.
    const QImage after = sp->image(QSpriteImagePalette(0));
    // The shift of the axis is also the corner of the cut in the source: (50, 60) - (40, 40) gives
    // (10, 20). The same area copied from the source must equal the cropped picture.
    const QImage cut = image.copy(QRect(QPoint(50, 60) - axis, size));
    // Only the bytes that hold pixels are compared. QImage pads its rows to 4 bytes, so an indexed
    // row 5 wide takes 8 bytes, and the last 3 have no defined content.
    const int rowBytes = after.width() * after.depth() / 8;
    for (int y = 0; y < after.height(); ++y)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(after.constScanLine(y)), rowBytes),
            QByteArray(reinterpret_cast<const char*>(cut.constScanLine(y)), rowBytes));
}

// Crops through sprite 2 and looks at sprite 0 as well. As the picture loses 2 columns and 3 rows
// for both, each axis moves by (-2, -3): (4, 4) becomes (2, 1) and (7, 2) becomes (5, -1).
void TestSprEdit::cropMovesEverySharer()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildEditArchive(s);
    QSpriteImageData* rec = s.at(0)->imageData();
    QCOMPARE(s.at(2)->imageData(), rec);
    s.at(2)->crop();
    // The shared record was overwritten in place: both show the cut.
    QCOMPARE(s.at(0)->imageData(), rec);
    QCOMPARE(s.at(2)->imageData(), rec);
    // Still just the two sprites: the crop must neither leave an extra reference behind nor drop
    // one.
    QCOMPARE(rec->refCount, 2);
    QCOMPARE(rec->info.width, ushort(4));
    QCOMPARE(rec->info.height, ushort(4));
    QCOMPARE(s.at(0)->offset(), QPoint(2, 1));
    QCOMPARE(s.at(2)->offset(), QPoint(5, -1));
    // Only image and axis are shared matters; palette and flags stay the sprite's own.
    QCOMPARE(s.at(2)->palette(), s.paletteAt(1));
    QCOMPARE(s.at(2)->flags(), ushort(1));
}

// The file holds an axis in 16 bits: a crop near the lowest one stops
// there rather than wrap round at the next save.
void TestSprEdit::cropKeepsTheAxisWithinSixteenBits()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QRGBA colours[256];
    makeColors(colours, 1, 1);
    QSpritePalette* pal = s.addPalette(colours, 0, 1, 1);
    QSprite* sp = s.add();
    sp->setImage(framedIndexed(100, 100, QRect(QPoint(10, 20), QPoint(29, 39)), 3), Share, false,
        Ignore, QSubItem());
    sp->setProperties(QSubItem(1, 2), QPoint(-32760, 50), pal, 0);
    sp->crop();
    // Without the limit x would be -32760 - 10 = -32770. It stops at -32768, while y moves
    // normally from 50 to 30.
    QCOMPARE(sp->offset(), QPoint(-32768, 30));
}

// The strings are in the form made by layout; a name ending in c is the sprite after its cut.
// Sprites 1, 3 and 5 have no such form, as there is nothing to cut in them.
void TestSprEdit::groupCropSelects_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("allIndexes");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("expected");
    const QString s0 = "0,0 10x8 @4,4", s0c = "0,0 4x4 @2,1";
    const QString s1 = "0,1 4x3 @1,1";
    const QString s2 = "5,0 10x8 @7,2", s2c = "5,0 4x4 @5,-1";
    const QString s3 = "5,1 6x6 @0,0";
    const QString s4 = "6,0 8x8 @3,3", s4c = "6,0 2x4 @1,1";
    const QString s5 = "6,3 0x0 @0,0";
    // With `all` set the other arguments must be ignored, so they are chosen to match nothing:
    // group 99 and a range running from 5 down to 4.
    QTest::newRow("all") << true << 99 << false << 5 << 4
                         << QStringList { s0c, s1, s2c, s3, s4c, s5 };
    QTest::newRow("group 5: the sharer of 0,0 too")
        << false << 5 << true << 0 << 0 << QStringList { s0c, s1, s2c, s3, s4, s5 };
    QTest::newRow("group 6, index 0..2")
        << false << 6 << false << 0 << 2 << QStringList { s0, s1, s2, s3, s4c, s5 };
    // Group 6 has the indexes 0 and 3. The range 1..2 falls between them and selects nothing,
    // whereas 0..2 above catches the first.
    QTest::newRow("group 6, index 1..2")
        << false << 6 << false << 1 << 2 << QStringList { s0, s1, s2, s3, s4, s5 };
    QTest::newRow("group 4") << false << 4 << true << 0 << 0
                             << QStringList { s0, s1, s2, s3, s4, s5 };
}

void TestSprEdit::groupCropSelects()
{
    QFETCH(bool, all);
    QFETCH(int, group);
    QFETCH(bool, allIndexes);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, expected);
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildEditArchive(s);
    s.crop(all, group, allIndexes, from, to);
    QCOMPARE(layout(s), expected);
    // One step, even when it selected nothing.
    QCOMPARE(s.undoStack()->count(), 1);
    // The entry has this name for a single group too, and the archive counts as modified even if
    // no picture changed.
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("cropAll"));
    QVERIFY(s.isModified());
}

// Progress is reported before each sprite with its position and the total of 6. Refusing position
// 3 ends the run there, so no report for 4 follows, but the work already done stays.
void TestSprEdit::groupCropReportsAndCancels()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildEditArchive(s);
    const QStringList before = snapshot(s);
    QList<QPair<uint, uint>> reports;
    connect(
        &s, &QSprites::progress, this,
        [&](uint pos, uint max, bool& allow) {
            reports.append({ pos, max });
            if (pos == 3)
                allow = false;
        },
        Qt::DirectConnection);
    s.crop(true, 0, false, 0, 0);
    const QList<QPair<uint, uint>> expected { { 0, 6 }, { 1, 6 }, { 2, 6 }, { 3, 6 } };
    QCOMPARE(reports, expected);
    // Sprites 0 and 2 (shared) were cropped before the cancel, 4 was not.
    QCOMPARE(layout(s),
        (QStringList { "0,0 4x4 @2,1", "0,1 4x3 @1,1", "5,0 4x4 @5,-1", "5,1 6x6 @0,0",
            "6,0 8x8 @3,3", "6,3 0x0 @0,0" }));
    // A cancelled run is still one complete undo step, which has to restore both sprites of the
    // shared image.
    s.undo();
    QCOMPARE(snapshot(s), before);
}

// The clipboard exists only with a GUI application object, which the main function made here
// creates before the tests run.
QTEST_MAIN(TestSprEdit)
#include "tst_spredit.moc"
