/*
 * Checks that an archive can be written as a text list beside its picture and palette files, and
 * read back from such a list. The export tests build an archive, write it and compare the list
 * byte for byte along with the names of the files produced. The import tests write a list by hand
 * and look at the sprites, palettes and undo steps that result. Two list formats are covered: the
 * program's own, which can be read back, and one for a separate sprite-maker. Each test works in a
 * fresh temporary folder made by init(), so directory listings show only its own files.
 */
#include "foundation/pal.h"
#include "mugen/image.h"
#include "promptrecorder.h"
#include "sfftestutil.h"

#include <QDir>
#include <QTest>
#include <QUndoStack>

namespace {

// Pixels run through 1..200 and never use index 0. Different small seeds give different pictures:
// for 2x1, seed 0 gives 1, 2 and seed 1 gives 2, 3.
QImage indexed(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, (i * 7) & 255);
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, uint((seed + x + y * w) % 200 + 1));
    return img;
}

// Fills a palette whose red is moved by `shift`, wrapping past 255, so two shifts give two
// different palettes. Entries from `used` on get one filler colour, which lets a palette count as
// shorter than 256.
void colours(QRGBA (&c)[256], int shift, int used = 256)
{
    for (int i = 0; i < 256; ++i)
        c[i] = i < used ? QRGBA(uchar(i + shift), uchar(i), uchar(255 - i)) : QRGBA(1, 2, 3);
    c[0].a = 0; // as palette files read back
}

// Sorted by name and without subfolders, so the result can be compared with a fixed list.
QStringList files(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestSprExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void ownListRoundTripKeepsSharing();
    void spriteMakerList();
    void clashingNamesGetSuffix();
    void exportStopsWhenCancelled();
    void importReadsKeysAndSections();
    void importRefusesNumbersBeyondTheFile();
    void importPlacesAndReusesPalettes();
    void importedFailedImageIsNotShared();
    void importWithoutSections();

private:
    // Valid only once init() has made the folder.
    QString path(const QString& name) const { return work->filePath(name); }
    std::unique_ptr<QTemporaryDir> work;
};

void TestSprExport::initTestCase()
{
    // Runs once before the first test; cleanupTestCase releases the stream cache after the last
    // one, when the archives, being locals of the tests, are gone.
    QSprites::init();
}

void TestSprExport::cleanupTestCase()
{
    QStreamCache::release();
}

void TestSprExport::init()
{
    // Assigning the new folder destroys the previous object, which removes the earlier test's
    // folder from disk.
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

// Writes an archive in which two palettes share colours and two sprites share a picture, then
// reads it into an empty one. The sharing must survive through the file names alone: entries
// naming the same file get the same record.
void TestSprExport::ownListRoundTripKeepsSharing()
{
    Archive a;
    QRGBA c[256];
    colours(c, 10);
    QSpritePalette* p1 = a->addPalette(c, 0, 1, 1);
    QSpritePalette* p2 = a->addPalette(c, 0, 1, 2);
    p2->setColors(p1->colors(), Share);
    QCOMPARE(p2->colorData(), p1->colorData());
    QSprite* s0 = a->add();
    s0->setPalette(p1); // before the image, which would bring a palette of its own
    s0->setImage(indexed(3, 2, 0), NoShare);
    s0->setProperties(QSubItem(5, 0), QPoint(1, -2), p1, 0);
    // The copy lands directly after its source and shares its picture; it then gets its own
    // numbers, axis, flags and palette.
    s0->duplicate();
    a->at(1)->setProperties(QSubItem(5, 1), QPoint(3, 4), p2, 1);
    QSprite* rgb = a->add();
    rgb->setImage(rgbImage(2, 2), NoShare);
    // An RGB sprite with a palette attached: the list must leave out the palette line for it, as
    // its last section shows.
    rgb->setProperties(QSubItem(6, 0), QPoint(0, 0), p1, 0);
    // Cleared so that the check after the export proves that writing does not mark the archive as
    // changed.
    a->setModified(false);

    a->exportAll(path("x.txt"));
    QVERIFY(!a->isModified());
    // One file per record, named after its first user: there is no 1-2.act and no 5-1.png, though
    // both numbers appear in the list.
    QCOMPARE(files(work->path()), (QStringList { "1-1.act", "5-0.png", "6-0.png", "x.txt" }));
    QCOMPARE(QString::fromUtf8(readFile(path("x.txt"))),
        QString(";0 always import the palette, 1 import only if all colors doesn't match to any "
                "existing palette\nnoDuplicatePal = 0\n"
                "\n[PaletteDef]\ngroup = 1\nnumber = 1\nfile = 1-1.act\n"
                "\n[PaletteDef]\ngroup = 1\nnumber = 2\nfile = 1-1.act\n"
                "\n[SpriteDef]\ngroup = 5\nimage = 0\nxaxis = 1\nyaxis = -2\nflags = 0\n"
                "palette = 1,1\nfile = 5-0.png\n"
                "\n[SpriteDef]\ngroup = 5\nimage = 1\nxaxis = 3\nyaxis = 4\nflags = 1\n"
                "palette = 1,2\nfile = 5-0.png\n"
                "\n[SpriteDef]\ngroup = 6\nimage = 0\nxaxis = 0\nyaxis = 0\nflags = 0\n"
                "file = 6-0.png\n"));

    Archive b;
    b->import(path("x.txt"), -1);
    QCOMPARE(b->count(), 3);
    QCOMPARE(b->paletteCount(), 2);
    QCOMPARE(b->at(1)->imageData(), b->at(0)->imageData());
    QCOMPARE(b->at(0)->imageData()->refCount, 2);
    QCOMPARE(b->paletteAt(1)->colorData(), b->paletteAt(0)->colorData());
    QCOMPARE(b->at(1)->palette(), b->paletteAt(1));
    QCOMPARE(b->at(1)->offset(), QPoint(3, 4));
    QCOMPARE(b->at(1)->flags(), ushort(1));
    QCOMPARE(b->at(0)->image(Default), a->at(0)->image(Default));
    QCOMPARE(b->at(2)->image(Default).pixel(1, 1), rgb->image(Default).pixel(1, 1));
    QVERIFY(b->isModified());
    // One step takes it all back.
    QCOMPARE(b->undoStack()->count(), 1);
    b->undo();
    QCOMPARE(b->count(), 0);
    QCOMPARE(b->paletteCount(), 0);
}

// Exports one group in the sprite-maker format. Options there stay in force until changed, so the
// writer must add an [Option] block whenever a sprite needs other settings than the one before,
// and go back to [Sprite] after it.
void TestSprExport::spriteMakerList()
{
    Archive a;
    QRGBA c[256];
    colours(c, 0);
    QSpritePalette* full = a->addPalette(c, 0, 1, 1);
    // Only 20 colours are used, which the palette rounds up to 32. In the list this becomes the
    // range 0,31 and the option that removes colours 32 to 255.
    colours(c, 5, 20);
    QSpritePalette* five = a->addPalette(c, 0, 2, 3);
    QCOMPARE(five->colorCount(), ushort(32));
    const QList<std::tuple<QSubItem, QSpritePalette*, ushort>> list { { { 7, 0 }, full, 0 },
        { { 7, 1 }, five, 0 }, { { 7, 2 }, full, 1 }, { { 7, 3 }, full, 0 },
        { { 8, 0 }, full, 0 } };
    int seed = 0;
    for (const auto& [item, pal, flags] : list) {
        QSprite* s = a->add();
        // Set before the image, so that the picture adds no palette of its own to the list.
        s->setPalette(pal);
        s->setImage(indexed(2, 1, seed++), NoShare);
        // seed was already raised by the line above, so the first sprite has picture seed 0 and
        // axis (1, -1).
        s->setProperties(item, QPoint(seed, -seed), pal, flags);
    }
    // The lower-case .def ending picks the sprite-maker format. Sprite (8,0) is outside the group,
    // so neither its line nor its file may appear.
    a->exportGroup(7, path("out.def"));
    const QByteArray text = readFile(path("out.def"));
    // Lines end in CR LF here, unlike the own format. Sprite 7,1 brings the 32-colour palette, 7,2
    // resets that and turns on decompressonload for its flag 1, and 7,3 only turns it off again.
    QCOMPARE(text,
        QByteArray(
            "[Output]\r\n;filename = out.sff\r\n\r\n[Option]\r\nsprite.compress.5 = lz5\r\n"
            "sprite.compress.8 = png8\r\nsprite.compress.24 = png24\r\n"
            "sprite.compress.32 = png32\r\nsprite.decompressonload = 0\r\npal.reversepng = 0\r\n"
            "\r\n"
            "[Pal]\r\n1,1, 1-1.act, 0,255\r\n2,3, 2-3.act, 0,31\r\n"
            "\r\n[Sprite]\r\n"
            "7,0, 7-0.png, 1,-1 ? usepal = 1,1\r\n"
            "\r\n[Option]\r\nsprite.removecolors = 32,255\r\n\r\n[Sprite]\r\n"
            "7,1, 7-1.png, 2,-2 ? usepal = 2,3\r\n"
            // The sprite-maker keeps options until they change: set back.
            "\r\n[Option]\r\nsprite.decompressonload = 1\r\nsprite.removecolors = -1\r\n"
            "\r\n[Sprite]\r\n"
            "7,2, 7-2.png, 3,-3 ? usepal = 1,1\r\n"
            "\r\n[Option]\r\nsprite.decompressonload = 0\r\n\r\n[Sprite]\r\n"
            "7,3, 7-3.png, 4,-4 ? usepal = 1,1\r\n"));
    QCOMPARE(files(work->path()),
        (QStringList {
            "1-1.act", "2-3.act", "7-0.png", "7-1.png", "7-2.png", "7-3.png", "out.def" }));

    // "DEF" in capitals is the own format; an empty group writes the head only.
    a->exportGroup(99, path("EMPTY.DEF"));
    QCOMPARE(readFile(path("EMPTY.DEF")),
        QByteArray(";0 always import the palette, 1 import only if all colors doesn't match to any "
                   "existing palette\nnoDuplicatePal = 0\n"));
    a->exportGroup(99, path("empty.def"));
    QVERIFY(readFile(path("empty.def")).endsWith("pal.reversepng = 0\r\n\r\n"));
}

void TestSprExport::clashingNamesGetSuffix()
{
    // Two different images whose first users share their numbers (allowed,
    // only warned about) must not overwrite one file.
    Archive a;
    // The widths 1, 2 and 3 make three different pictures under the one number (4,2).
    for (int k = 0; k < 3; ++k) {
        QSprite* s = a->add();
        s->setImage(rgbImage(1 + k, 1), NoShare);
        s->setItem(QSubItem(4, 2));
    }
    a->exportAll(path("c.txt"));
    QCOMPARE(files(work->path()), (QStringList { "4-2.png", "4-2_2.png", "4-2_3.png", "c.txt" }));
    QVERIFY(readFile(path("c.txt")).contains("file = 4-2_3.png\n"));
    // A width of 3 proves that the last suffix belongs to the third picture, so the names were not
    // mixed up.
    QCOMPARE(loadImage(path("4-2_3.png")).width(), 3);
}

void TestSprExport::exportStopsWhenCancelled()
{
    Archive a;
    for (int k = 0; k < 4; ++k) {
        QSprite* s = a->add();
        s->setImage(rgbImage(2, 2), NoShare);
        s->setItem(QSubItem(1, k));
        s->setFlags(0);
    }
    // Gives sprite 2 a picture unlike the others, so it would need a file of its own; that file
    // must be missing after the cancel.
    a->at(2)->setImage(rgbImage(3, 1), NoShare);
    QList<QPair<uint, uint>> calls;
    connect(a.get(), &QSprites::progress, a.get(), [&](uint pos, uint max, bool& allow) {
        calls.append({ pos, max });
        // Lets positions 0 and 1 through and refuses 2, so exactly two sprites get written.
        allow = pos < 2;
    });
    a->exportAll(path("stop.txt"));
    // The total comes only with the first report; later ones carry 0 in its place, so a receiver
    // has to remember it.
    QCOMPARE(calls, (QList<QPair<uint, uint>> { { 0, 4 }, { 1, 0 }, { 2, 0 } }));
    const QByteArray text = readFile(path("stop.txt"));
    QCOMPARE(text.count("[SpriteDef]"), 2);
    QVERIFY(!QFile::exists(path("1-2.png")));
}

void TestSprExport::importReadsKeysAndSections()
{
    QVERIFY(saveImage(path("a.png"), indexed(2, 2, 0)));
    QVERIFY(saveImage(path("b.png"), indexed(3, 1, 0)));
    QDir(work->path()).mkdir("sub");
    QVERIFY(saveImage(path("sub/c.png"), indexed(1, 1, 0)));
    // Covers the reading rules in one list: keys match in either case but section names do not,
    // "number" stands for "image" and "pcxfile" for "file", text after a semicolon is dropped, and
    // spaces around a name are cut. Lines without "=" are skipped. File names are relative to the
    // folder of the list.
    writeFile(path("list.txt"),
        "; comment\n\n"
        "[SpriteDef] ; rest ignored\n"
        "GROUP = 5\nImage = 7\nxaxis = -3\nYAXIS = 4\nflags = 65537\n"
        "file = a.png ; the picture\n"
        "junk line\n"
        "[spritedef]\ngroup = 99\nfile = b.png\n"
        "[SpriteDef]\ngroup = 6\nnumber = 8\nxaxis 12\nyaxis = x\n"
        "pcxfile =   sub/c.png   \n"
        "[Other]\ngroup = 1\n"
        "[SpriteDef]\ngroup=2\nfile=a.png\n");
    Archive a;
    a->import(path("list.txt"), -1);
    QCOMPARE(a->count(), 3);
    QSprite* s0 = a->at(0);
    QCOMPARE(s0->subItem(), QSubItem(5, 7));
    QCOMPARE(s0->offset(), QPoint(-3, 4));
    QCOMPARE(s0->flags(), ushort(1));
    QCOMPARE(s0->imageInfo().width, ushort(2));
    // A header of another case is a section of its own, skipped.
    QSprite* s1 = a->at(1);
    QCOMPARE(s1->subItem(), QSubItem(6, 8));
    // One axis line has no "=" and the other no number; both fall back to 0 without harming the
    // rest of the section.
    QCOMPARE(s1->offset(), QPoint(0, 0));
    QCOMPARE(s1->imageInfo().width, ushort(1));
    // The same name again shares the first record.
    QCOMPARE(a->at(2)->itemGroup(), 2);
    QCOMPARE(a->at(2)->imageData(), s0->imageData());
    QCOMPARE(s0->imageData()->refCount, 2);
}

// A number the file cannot hold refuses the whole list, with a word: it
// would wrap round at the next save.
void TestSprExport::importRefusesNumbersBeyondTheFile()
{
    QVERIFY(saveImage(path("a.png"), indexed(2, 2, 0)));
    // The first section is valid by itself; it must be refused together with the one holding
    // 70000.
    writeFile(path("big.txt"),
        "[SpriteDef]\ngroup = 5\nimage = 0\nfile = a.png\n"
        "[Other]\ngroup = 99999\n"
        "[SpriteDef]\ngroup = 6\nimage = 70000\nfile = a.png\n");
    Archive a;
    PromptRecorder prompts;
    a->import(path("big.txt"), -1);
    QCOMPARE(a->count(), 0);
    QVERIFY(!a->isModified());
    QCOMPARE(a->undoStack()->count(), 0);
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
    QVERIFY2(
        prompts.last().text.contains(QStringLiteral("70000")), qPrintable(prompts.last().text));

    // Another section's numbers are not the sprites': read as before; axes
    // past the 16 bits stop at their ends.
    writeFile(path("fits.txt"),
        "[Other]\ngroup = 99999\n"
        "[SpriteDef]\ngroup = 65535\nimage = 65535\nxaxis = 40000\nyaxis = -40000\n"
        "file = a.png\n");
    // The archive still works after the refusal. 65535 is accepted as a sprite number, while the
    // axes 40000 and -40000 stop at 32767 and -32768; the prompt count stays 1, so none of this
    // gives a warning.
    a->import(path("fits.txt"), -1);
    QCOMPARE(a->count(), 1);
    QCOMPARE(a->at(0)->subItem(), QSubItem(65535, 65535));
    QCOMPARE(a->at(0)->offset(), QPoint(32767, -32768));
    QCOMPARE(prompts.count(), 1);
}

void TestSprExport::importPlacesAndReusesPalettes()
{
    Archive a;
    QRGBA c[256];
    colours(c, 3);
    // The same colours as same.act below, under the same number, so the import has something to
    // reuse.
    a->addPalette(c, 0, 4, 4);
    for (int k = 0; k < 3; ++k) {
        QSprite* s = a->add();
        s->setItem(QSubItem(0, k));
    }
    QVERIFY(QRGBPalette(&c).toFile(path("same.act")));
    QRGBA d[256];
    colours(d, 77);
    QVERIFY(QRGBPalette(&d).toFile(path("other.act")));
    // With noDuplicatePal at 1 a palette whose colours already exist is not added. The second
    // [PaletteDef] names no group and takes over 4 from the first.
    writeFile(path("p.txt"),
        "noDuplicatePal = 1\n"
        "[PaletteDef]\ngroup = 4\nnumber = 4\nfile = same.act\n"
        "[PaletteDef]\nnumber = 5\nfile = other.act\n"
        "[SpriteDef]\ngroup = 9\npalette = 4,4\n"
        "[SpriteDef]\ngroup = 10\npalette = 4,5\n"
        "[SpriteDef]\ngroup = 11\npalette = 8,8\n");
    // Leaves only the import in the history, so the single undo below takes back just that.
    a->undoStack()->clear();
    // Position 0 puts the new sprites, in list order, ahead of the three already there.
    a->import(path("p.txt"), 0);
    // Identical colours were not added again; the other palette kept the
    // group of the section before it.
    QCOMPARE(a->paletteCount(), 2);
    QCOMPARE(a->paletteAt(1)->subItem(), QSubItem(4, 5));
    QList<int> groups;
    for (int i = 0; i < a->count(); ++i)
        groups << a->at(uint(i))->itemGroup();
    QCOMPARE(groups, (QList<int> { 9, 10, 11, 0, 0, 0 }));
    QCOMPARE(a->at(0)->palette(), a->paletteAt(0));
    QCOMPARE(a->at(1)->palette(), a->paletteAt(1));
    // No palette (8,8) exists, so the sprite is still made but without one.
    QVERIFY(!a->at(2)->palette());
    a->undo();
    QCOMPARE(a->count(), 3);
    QCOMPARE(a->paletteCount(), 1);
}

void TestSprExport::importedFailedImageIsNotShared()
{
    // The first sprite naming a missing file has no image; the next one
    // naming it must not take a record that does not exist.
    QVERIFY(saveImage(path("ok.png"), indexed(2, 2, 0)));
    // A good file stands between the two bad ones, which also shows that a failed picture does not
    // stop the import.
    writeFile(path("f.txt"),
        "[SpriteDef]\nfile = missing.png\n[SpriteDef]\nfile = ok.png\n[SpriteDef]\nfile = "
        "missing.png\n");
    Archive a;
    PromptRecorder prompts;
    a->import(path("f.txt"), -1);
    QCOMPARE(a->count(), 3);
    QVERIFY(!a->at(0)->imageData());
    QVERIFY(a->at(1)->imageData());
    QVERIFY(!a->at(2)->imageData());
}

// Tells two cases apart. A list that doesn't exist leaves the archive untouched; one that can be
// read but has no sections adds no sprite and still marks the archive as modified.
void TestSprExport::importWithoutSections()
{
    Archive a;
    a->import(path("none.txt"), -1);
    QCOMPARE(a->undoStack()->count(), 0);
    QVERIFY(!a->isModified());
    writeFile(path("empty.txt"), "; nothing here\nnoDuplicatePal = 1\n");
    a->import(path("empty.txt"), -1);
    QCOMPARE(a->count(), 0);
    QVERIFY(a->isModified());
}

QTEST_MAIN(TestSprExport)
#include "tst_sprexport.moc"
