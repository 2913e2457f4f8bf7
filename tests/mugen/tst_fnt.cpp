/*
 * Checks the import of old FNT fonts, which splits one file into a definition text and a sprite
 * archive with one sprite for each mapped character. Most tests build a font in memory from a
 * picture and a text, write it to a temporary folder, run loadFont through the Import fixture, and
 * compare the resulting text, sprite sizes, pixels and palettes with values worked out from the
 * source picture. Others damage the header or the text to pin down what is refused and what is
 * clipped. The corpus tests at the end import real fonts and save and reopen the archives. The
 * sprite module has to be initialised before a fixture is made.
 */
#include "corpus.h"
#include "fntfixtures.h"
#include "mugen/fnt.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "text/mugenhier.h"
#include "text/syntaxeditor.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace fntfixture;

namespace {

// A fresh project's two documents and a folder for the font file.
struct Import {
    // Declared first, so it is destroyed last and the folder outlives the two documents.
    QTemporaryDir dir;
    QSyntaxTextEditor text { nullptr, QProjectFileDef, true, 0x01010000, false };
    QSprites sprites { nullptr, QStreamCacheMemory, false, -1 };

    // Returns loadFont's own verdict. A failure to write the file aborts the run, so false can
    // only mean that the import refused the font.
    bool run(const QByteArray& bytes, const QString& name = QStringLiteral("font.fnt"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the font file");
        // Closing flushes the buffered bytes; without it loadFont could read a file that is cut
        // short.
        f.close();
        return loadFont(path, &text, &sprites);
    }

    // "index: w x h" of every sprite, in archive order.
    QStringList glyphs() const
    {
        QStringList out;
        for (int i = 0; i < sprites.count(); ++i) {
            // The size comes from the image record and not from the pixels, so a glyph without a
            // picture still gets a line, such as "65: 0x0".
            const QImageInfo info = sprites.at(uint(i))->imageInfo();
            out << QStringLiteral("%1: %2x%3")
                       .arg(sprites.at(uint(i))->itemIndex())
                       .arg(info.width)
                       .arg(info.height);
        }
        return out;
    }

    // The position is the place in the archive, not the character code: with A and B mapped, B is
    // at 1 while its item index is 66.
    QImage pixels(int pos) const { return sprites.at(uint(pos))->image(QSpriteImagePalette(0)); }
};

// The pixels of the picture's columns x .. x+w-1, rows 0 .. h-1; columns
// past the picture's right edge are 0.
QByteArray columns(const QImage& picture, int x, int w, int h)
{
    // x must not be negative, as only the right edge is checked. For x = 12 and w = 8 on a picture
    // 16 wide, each row gives four pixels and then four zeros.
    QByteArray out;
    for (int y = 0; y < h; ++y)
        for (int c = x; c < x + w; ++c)
            out.append(char(c < picture.width() ? picture.pixelIndex(c, y) : 0));
    return out;
}

QByteArray rows(const QImage& image)
{
    // Takes only the width of each line and leaves out the padding, so a row 5 wide gives 5 bytes
    // although it occupies 8. This holds for one byte a pixel only.
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width());
    return out;
}

// The line break after the definition is added here, so a caller's last key needs none. The map's
// lines have to bring their own.
QByteArray fontText(const QByteArray& def, const QByteArray& map)
{
    return "; a font\r\n[Def]\r\n" + def + "\r\n[Map]\r\n" + map;
}

// Ends with a line break, so that a test can append a further key such as Type directly.
const QByteArray def8x8 = "Size = 8,8\r\nSpacing = 1,0\r\nColors = 256\r\nOffset = 0,0\r\n";

} // namespace

class TestFnt : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, ahead of the first QSprites object.
    void initTestCase() { QSprites::init(); }
    void cleanupTestCase() { QMugenSyntaxHierarchy::release(); }

    void variableFontCutsEachGlyphAtItsOwnPlace()
    {
        Import im;
        const QImage pic = gridPicture(16, 8);
        // A takes columns 0 to 5 and B columns 6 to 10, so the widths differ and neither is the 8
        // given as Size.
        QVERIFY(im.run(fontBytes(pic, fontText(def8x8 + "Type = Variable", "A 0 6\r\nB 6 5\r\n"))));

        // The font's Colors and Type are not carried over: the new text has type Bitmap, and the
        // pictures are named by the sprite file next to it.
        QCOMPARE(im.text.toString(),
            QStringLiteral("[FNT v2]\nfntversion = 2,00\nname = \"font\"\n\n[Def]\ntype = Bitmap\n"
                           "size = 8,8\nspacing = 1,0\noffset = 0,0\nfile = font.sff\n"));
        QCOMPARE(im.sprites.getVersion(), uint(SFFVersion200));
        QCOMPARE(im.glyphs(), QStringList({ "65: 6x8", "66: 5x8" }));
        QCOMPARE(rows(im.pixels(0)), columns(pic, 0, 6, 8));
        QCOMPARE(rows(im.pixels(1)), columns(pic, 6, 5, 8));
        for (int i = 0; i < 2; ++i) {
            const QSprite* s = im.sprites.at(uint(i));
            QCOMPARE(s->itemGroup(), 0);
            QCOMPARE(s->offset(), QPoint(0, 0));
            // The glyphs point at the archive's first palette itself, not at copies of it.
            QCOMPARE(s->palette(), im.sprites.paletteAt(0));
        }
        // Nothing to undo: the import is where the archive starts.
        QCOMPARE(im.sprites.undoStack()->count(), 0);
    }

    // A fixed font's glyph lies where its map line says, as a variable one's;
    // a line without numbers takes the font's width, right after the glyph of
    // the line above.
    void fixedFontCutsAtTheGivenOrRunningX_data()
    {
        // The map is the input; codes, xs and widths are what is expected, listed in archive
        // order, which is by character code.
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<QList<int>>("widths");
        // The 9 given for B wins over the font's width of 8.
        QTest::newRow("x and width given")
            << QByteArray("A 0 3\r\nB 10 9\r\n") << QList<int> { 'A', 'B' } << QList<int> { 0, 10 }
            << QList<int> { 3, 9 };
        QTest::newRow("x given, no width") << QByteArray("A 5\r\n") << QList<int> { 'A' }
                                           << QList<int> { 5 } << QList<int> { 8 };
        // B starts at 0 + 8. C moves the running place to 3, so D starts at 3 + 8 = 11 and not at
        // the 16 it would have without C's own x.
        QTest::newRow("running offset in line order")
            << QByteArray("A\r\nB\r\nC 3\r\nD\r\n") << QList<int> { 'A', 'B', 'C', 'D' }
            << QList<int> { 0, 8, 3, 11 } << QList<int> { 8, 8, 8, 8 };
        // The running place advances by the width really used: B starts at 2 + 5 = 7 and then
        // falls back to the font's own width of 8.
        QTest::newRow("running offset after a given width")
            << QByteArray("A 2 5\r\nB\r\n") << QList<int> { 'A', 'B' } << QList<int> { 2, 7 }
            << QList<int> { 5, 8 };
        // b comes first in the map and is cut at 0, a second at 8, yet a is stored first.
        QTest::newRow("map order is by character, cutting by line")
            << QByteArray("b\r\na\r\n") << QList<int> { 'a', 'b' } << QList<int> { 8, 0 }
            << QList<int> { 8, 8 };
        // One sprite is expected, not two: the later line replaces the earlier one.
        QTest::newRow("a character given twice keeps its last line")
            << QByteArray("A 0\r\nA 16\r\n") << QList<int> { 'A' } << QList<int> { 16 }
            << QList<int> { 8 };
    }
    void fixedFontCutsAtTheGivenOrRunningX()
    {
        QFETCH(QByteArray, map);
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, xs);
        QFETCH(QList<int>, widths);
        Import im;
        // At 40 columns the picture holds the glyphs of the table whole; the furthest ends at 16 +
        // 8 = 24. Clipping plays no part here.
        const QImage pic = gridPicture(40, 8);
        QVERIFY(im.run(fontBytes(pic, fontText(def8x8 + "Type = Fixed", map))));
        QCOMPARE(im.sprites.count(), codes.size());
        for (int i = 0; i < codes.size(); ++i) {
            QCOMPARE(im.sprites.at(uint(i))->itemIndex(), codes.at(i));
            QCOMPARE(im.pixels(i).width(), widths.at(i));
            QCOMPARE(rows(im.pixels(i)), columns(pic, xs.at(i), widths.at(i), 8));
        }
    }

    // A width written with a minus sign is read as its size, in either type
    // of font; the glyph still starts at its x.
    void negativeWidthIsItsSize_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("variable") << QByteArray("Variable");
        QTest::newRow("fixed") << QByteArray("Fixed");
    }
    void negativeWidthIsItsSize()
    {
        QFETCH(QByteArray, type);
        Import im;
        const QImage pic = gridPicture(40, 8);
        // A covers columns 4 to 14. B's line has no numbers, and its glyph is not compared.
        QVERIFY(im.run(fontBytes(pic, fontText(def8x8 + "Type = " + type, "A 4 -11\r\nB\r\n"))));
        QCOMPARE(im.glyphs().first(), QStringLiteral("65: 11x8"));
        QCOMPARE(rows(im.pixels(0)), columns(pic, 4, 11, 8));
    }

    // Glyph pixels keep their values; palette p is the picture's table with
    // its last c entries (the colour count rounded up to 16) from bank p,
    // counted down from the top. There are as many palettes as whole banks
    // fit in entries 1 to 255: the lowest bank, which holds the transparent
    // entry 0, is never one.
    void paletteBanks_data()
    {
        QTest::addColumn<QByteArray>("colors");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bank");
        // 255 / 16 leaves 15 whole banks; the sixteenth would reach down to entry 0.
        QTest::newRow("16") << QByteArray("16") << 15 << 16;
        QTest::newRow("1 draws with the top 16") << QByteArray("1") << 15 << 16;
        QTest::newRow("12") << QByteArray("12") << 15 << 16;
        // 57 is rounded up to 64, and 255 / 64 gives 3 palettes.
        QTest::newRow("57") << QByteArray("57") << 3 << 64;
        QTest::newRow("128") << QByteArray("128") << 1 << 128;
        // Rounded up, this would be 256 entries, and no such bank fits beside entry 0. One palette
        // of the 255 other entries is left, as for the rows below.
        QTest::newRow("255") << QByteArray("255") << 1 << 255;
        QTest::newRow("256") << QByteArray("256") << 1 << 255;
        QTest::newRow("0 means all") << QByteArray("0") << 1 << 255;
        QTest::newRow("above 256") << QByteArray("300") << 1 << 255;
        QTest::newRow("negative") << QByteArray("-5") << 1 << 255;
    }
    void paletteBanks()
    {
        QFETCH(QByteArray, colors);
        QFETCH(int, count);
        QFETCH(int, bank);
        Import im;
        // The first row uses indexes 240 to 243, inside the top bank of each colour count in the
        // table, and the second uses index 1, near the bottom.
        const QImage pic = picture(4, 2, [](int x, int y) { return y == 0 ? 240 + x : 1; });
        QVERIFY(im.run(fontBytes(pic,
            fontText("Size = 4,2\r\nColors = " + colors + "\r\nType = Variable", "A 0 4\r\n"))));

        QCOMPARE(im.sprites.paletteCount(), count);
        for (int p = 0; p < count; ++p) {
            const QSpritePalette* pal = im.sprites.paletteAt(uint(p));
            QCOMPARE(pal->subItem(), QSubItem(0, p));
            const QRGBA* c = pal->colors();
            QVERIFY(c);
            for (int i = 0; i < 256; ++i) {
                // Entries below the drawing bank keep their place. For bank 16 and p = 1, entry
                // 240 comes from 256 - 32 = 224; for p = 0 each entry comes from itself. For bank
                // 64 the last palette, p = 2, starts at 64, so entries 0 to 63 are never used as a
                // bank.
                const int from = i < 256 - bank ? i : 256 - bank * (p + 1) + (i - (256 - bank));
                const QRgb want = tableEntry(from);
                const QRGBA got = c[i];
                // Entry 0 keeps its colour but has alpha 0, while the others are opaque.
                QVERIFY2(got.r == qRed(want) && got.g == qGreen(want) && got.b == qBlue(want)
                        && got.a == (i == 0 ? 0 : 255),
                    qPrintable(QStringLiteral("palette %1 entry %2").arg(p).arg(i)));
            }
        }
        // The colour count moves palette entries only; the stored indexes are those of the
        // picture.
        QCOMPARE(rows(im.pixels(0)), QByteArray("\xf0\xf1\xf2\xf3\x01\x01\x01\x01"));
    }

    void mapKeys_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("code");
        // A hexadecimal key is how a map can name this character, since a line that begins with
        // the bracket is taken as a header.
        QTest::newRow("hex open bracket") << QByteArray("0x5B") << int('[');
        // Written plainly, a semicolon would start a comment.
        QTest::newRow("hex semicolon") << QByteArray("0x3B") << int(';');
        QTest::newRow("upper-case prefix and digits") << QByteArray("0X4a") << int('J');
        // 0x41 is read and the z is dropped, so the key is A.
        QTest::newRow("digits end at the first other") << QByteArray("0x41z") << int('A');
        QTest::newRow("no digits: the zero") << QByteArray("0x") << int('0');
        // A code that does not fit in one byte becomes 0; it is neither cut to its low byte nor
        // left out.
        QTest::newRow("above 255") << QByteArray("0x100") << 0;
        // A lone 0 is the character with code 48, not the number 0.
        QTest::newRow("zero") << QByteArray("0") << int('0');
        QTest::newRow("quote") << QByteArray("\"") << int('"');
        QTest::newRow("minus") << QByteArray("-") << int('-');
        QTest::newRow("backslash") << QByteArray("\\") << int('\\');
        // Read as a signed char this byte would be -23; the code has to be 233.
        QTest::newRow("latin-1, unsigned") << QByteArray("\xe9") << 0xE9;
    }
    void mapKeys()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, code);
        Import im;
        // The trailing comment must not disturb the x of 2 and the width of 3 before it.
        QVERIFY(im.run(fontBytes(
            gridPicture(8, 8), fontText(def8x8 + "Type = Variable", key + " 2 3 ;comment\r\n"))));
        QCOMPARE(im.glyphs(), QStringList { QStringLiteral("%1: 3x8").arg(code) });
        QCOMPARE(rows(im.pixels(0)), columns(gridPicture(8, 8), 2, 3, 8));
    }

    // Glyphs with the same pixels share one image in the archive, whatever
    // glyph was cut before them: nothing of an earlier, wider glyph stays in
    // a narrower one's row ends.
    void identicalGlyphsShareTheirImage()
    {
        Import im;
        const QImage pic = gridPicture(16, 8);
        // B and D cut the same columns 0 to 4, each right after a glyph 8 wide. Rows of 5 are
        // padded to 8 bytes, so leftovers would be columns 5 to 7 of the picture in B but 13 to 15
        // in D, and the two would no longer match.
        QVERIFY(im.run(fontBytes(
            pic, fontText(def8x8 + "Type = Variable", "A 0 8\r\nB 0 5\r\nC 8 8\r\nD 0 5\r\n"))));
        QCOMPARE(im.glyphs(), QStringList({ "65: 8x8", "66: 5x8", "67: 8x8", "68: 5x8" }));
        QCOMPARE(rows(im.pixels(3)), columns(pic, 0, 5, 8));
        // Without this check, two null pointers would pass as a shared image in the next
        // comparison.
        QVERIFY(im.sprites.at(1)->imageData());
        QCOMPARE(im.sprites.at(3)->imageData(), im.sprites.at(1)->imageData());
        QVERIFY(im.sprites.at(0)->imageData() != im.sprites.at(2)->imageData());
    }

    void highCodesFollowTheOthers()
    {
        Import im;
        // The map lists the codes in falling order. With signed characters 0xE9 would be negative
        // and sort before A.
        QVERIFY(im.run(fontBytes(gridPicture(8, 8),
            fontText(def8x8 + "Type = Variable", "\xe9 0 2\r\n~ 2 2\r\nA 4 2\r\n"))));
        QCOMPARE(im.glyphs(), QStringList({ "65: 2x8", "126: 2x8", "233: 2x8" }));
    }

    void definitionText_data()
    {
        // The def column holds only the three lines that depend on the input; the test adds the
        // fixed lines around them.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("def");
        QTest::addColumn<int>("glyphs");
        // Offset gives one number, so its second value stays 0. What follows a semicolon is
        // dropped, including the second pair after spacing.
        QTest::newRow("keys in any case, blanks and comments")
            << QByteArray("; c\n\n[DEF]\nSIZE    = 5 , 7 ;w,h\nspacing=-1,2;2,1\nOFFSET = 3\n"
                          "[map]\nA 0 5\n")
            << QStringLiteral("size = 5,7\nspacing = -1,2\noffset = 3,0\n") << 1;
        QTest::newRow("header on the first line")
            << QByteArray("[Def]\r\nSize = 4,6\r\n[Map]\r\nA 0 4\r\n")
            << QStringLiteral("size = 4,6\nspacing = 0,0\noffset = 0,0\n") << 1;
        // Size 9,9 stands outside a section and is ignored.
        QTest::newRow("lines before the first header")
            << QByteArray("font\r\nSize = 9,9\r\n[Def]\r\nSize = 4,6\r\n[Map]\r\nA 0 4\r\n")
            << QStringLiteral("size = 4,6\nspacing = 0,0\noffset = 0,0\n") << 1;
        // A missing size is written as -1,-1, and the mapped character still gets its sprite.
        QTest::newRow("no size: empty glyphs")
            << QByteArray(";\n[Def]\nSpacing = 1,1\n[Map]\nA 0 4\n")
            << QStringLiteral("size = -1,-1\nspacing = 1,1\noffset = 0,0\n") << 1;
        // A bad first number leaves the whole pair at its default, so Size stays -1,-1. A bad
        // second number spoils only itself, so Spacing is 2,0. Offset is read without an equals
        // sign or comma. With no map there are no glyphs.
        QTest::newRow("values that are no integers")
            << QByteArray(";\n[Def]\nSize = x,6\nSpacing = 2,y\nOffset 4 5\nUnknown = 1,1\n")
            << QStringLiteral("size = -1,-1\nspacing = 2,0\noffset = 4,5\n") << 0;
        // The line with the lone bracket gives no glyph and ends no section, so B after it still
        // counts as mapped. The definition may follow the map.
        QTest::newRow("map before def, unnamed header stays in the map")
            << QByteArray(";\n[Map]\nA 0 4\n[ 4 4\nB 4 4\n[Def]\nSize = 4,6\n")
            << QStringLiteral("size = 4,6\nspacing = 0,0\noffset = 0,0\n") << 2;
        QTest::newRow("no text at all")
            << QByteArray() << QStringLiteral("size = -1,-1\nspacing = 0,0\noffset = 0,0\n") << 0;
    }
    void definitionText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, def);
        QFETCH(int, glyphs);
        Import im;
        QVERIFY(im.run(fontBytes(gridPicture(16, 8), text)));
        QCOMPARE(im.text.toString(),
            QStringLiteral("[FNT v2]\nfntversion = 2,00\nname = \"font\"\n\n[Def]\ntype = Bitmap\n")
                + def + QStringLiteral("file = font.sff\n"));
        QCOMPARE(im.sprites.count(), glyphs);
    }

    void namesTheFontAfterItsFile()
    {
        Import im;
        // Only the last extension is removed: the dot inside Small.Font stays in both the name and
        // the sprite file.
        QVERIFY(im.run(fontBytes(gridPicture(8, 8), fontText(def8x8, "A 0 8\r\n")),
            QStringLiteral("Small.Font.fnt")));
        const QStringList lines = im.text.toString().split('\n');
        // Lines count from 0 and the blank one after the name counts too, which puts the file key
        // at 9.
        QCOMPARE(lines.at(2), QStringLiteral("name = \"Small.Font\""));
        QCOMPARE(lines.at(9), QStringLiteral("file = Small.Font.sff"));
    }

    void refusesOtherFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = fontBytes(gridPicture(8, 8), fontText(def8x8, "A 0 8\r\n"));
        // These are places in the 12-byte signature. Flipping bit 0x20 changes the case of the
        // letters at 0, 5 and 10, so the match is case-sensitive. Byte 11 is the closing zero and
        // becomes an x, so the zero is part of the match.
        for (int i : { 0, 5, 10, 11 }) {
            QByteArray bad = good;
            bad[i] = i == 11 ? 'x' : char(bad[i] ^ 0x20);
            QTest::addRow("byte %d", i) << bad;
        }
        // The letters are complete here and only the closing zero is gone, which is still refused.
        QTest::newRow("signature cut short") << good.left(11);
        QTest::newRow("empty file") << QByteArray();
    }
    void refusesOtherFiles()
    {
        QFETCH(QByteArray, bytes);
        Import im;
        // Text put in beforehand shows that a refused font leaves the document as it was, and does
        // not merely leave it empty.
        im.text.document()->setPlainText(QStringLiteral("kept"));
        QVERIFY(!im.run(bytes));
        QCOMPARE(im.text.toString(), QStringLiteral("kept"));
        QCOMPARE(im.sprites.count(), 0);
        QCOMPARE(im.sprites.paletteCount(), 0);
        QVERIFY(!loadFont(im.dir.filePath(QStringLiteral("missing.fnt")), &im.text, &im.sprites));
    }

    // Damage after the signature imports what is left: parts are read only
    // inside the file and glyphs only inside the picture.
    void damagedFontsImportWithinBounds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("glyphs");
        const QImage pic = gridPicture(16, 8);
        const QByteArray pcx = pcxBytes(pic);
        const QByteArray text = fontText(def8x8 + "Type = Variable", "A 0 6\r\nB 6 5\r\n");
        const QStringList both { "65: 6x8", "66: 5x8" };
        // The header is first made to fit both parts and then changed, so the changed field is the
        // only thing wrong with the file.
        auto with = [&](auto change) {
            Header h = headerFor(pcx, text);
            change(h);
            return h.bytes() + pcx + text;
        };
        // No picture can be read, but the map still can, so the characters are kept with empty
        // images.
        QTest::newRow("picture offset past the end")
            << with([](Header& h) { h.pcxOffset = 0xFFFFFFF0u; })
            << QStringList { "65: 0x0", "66: 0x0" };
        // The size is cut back to the end of the file. The picture's bytes are then followed by
        // the text, which does not harm the glyphs.
        QTest::newRow("picture size past the end")
            << with([](Header& h) { h.pcxSize = 0xFFFFFFFFu; }) << both;
        // Without its text the font has no map and so no glyphs, but the import still succeeds.
        QTest::newRow("text offset past the end")
            << with([](Header& h) { h.textOffset = 0x7FFFFFFFu; }) << QStringList();
        QTest::newRow("text size past the end")
            << with([](Header& h) { h.textSize = 0xFFFFFFFFu; }) << both;
        // The 12 signature bytes and one more: enough to be accepted as a font, too little for any
        // offset.
        QTest::newRow("header cut after the signature")
            << QByteArray("ElecbyteFnt", 12) + "\x01" << QStringList();
        QTest::newRow("text only, no picture") << [&] {
            Header h = headerFor(QByteArray(), text);
            h.pcxSize = 0;
            return h.bytes() + text;
        }() << QStringList { "65: 0x0", "66: 0x0" };
        QTest::newRow("picture larger than its bytes could hold") << [&] {
            // 5,000 x 5,000 pixels (an image may be that large) from a few
            // hundred bytes.
            QByteArray big = pcx;
            // The fields are little-endian: 0x87 here and 0x13 below make 0x1387 = 4,999, the last
            // column and row counted from 0.
            big[8] = big[10] = char(0x87); // xMax = yMax = 4,999
            big[9] = big[11] = char(0x13);
            big[66] = char(0x88); // 5,000 bytes a line
            big[67] = char(0x13);
            return headerFor(big, text).bytes() + big + text;
        }() << QStringList { "65: 0x0", "66: 0x0" };
        // x plus width is 4,000,000,000, more than a 32-bit int can hold, so the limits have to be
        // applied without forming that sum in an int. The width is cut to the picture's 16.
        QTest::newRow("glyph far right and huge")
            << fontBytes(pic, fontText(def8x8 + "Type = Variable", "A 2000000000 2000000000\r\n"))
            << QStringList { "65: 16x8" };
        // A start left of the picture does not shorten the glyph, which keeps its 6 columns. The
        // width of -3 is read as 3.
        QTest::newRow("glyph left of the picture, negative width")
            << fontBytes(pic, fontText(def8x8 + "Type = Variable", "A -5 6\r\nB 0 -3\r\n"))
            << QStringList { "65: 6x8", "66: 3x8" };
        // Columns 12 to 19 are asked for and the picture ends at 15, yet the width stays 8.
        QTest::newRow("fixed glyph running past the edge") << fontBytes(pic,
            fontText(def8x8 + "Type = Fixed", "A 12\r\n")) << QStringList { "65: 8x8" };
        // Height is treated differently from width: 4,000 rows are cut to the picture's 8.
        QTest::newRow("taller than the picture")
            << fontBytes(pic, fontText("Size = 4,4000\r\nType = Fixed", "A\r\n"))
            << QStringList { "65: 4x8" };
    }
    void damagedFontsImportWithinBounds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, glyphs);
        Import im;
        QVERIFY(im.run(bytes));
        QCOMPARE(im.glyphs(), glyphs);
        // At least one palette exists even when no picture could be read.
        QVERIFY(im.sprites.paletteCount() >= 1);
        QVERIFY(im.text.toString().startsWith(QStringLiteral("[FNT v2]\n")));
    }

    void glyphPastTheRightEdgeKeepsItsWidth()
    {
        Import im;
        const QImage pic = gridPicture(16, 8);
        QVERIFY(im.run(fontBytes(pic, fontText(def8x8 + "Type = Fixed", "A 12\r\n"))));
        // Columns 12 to 15 come from the picture and the four past its edge are 0.
        QCOMPARE(rows(im.pixels(0)), columns(pic, 12, 8, 8));
    }

    // Every old font of both sample sets imports with pixels for each
    // character its map names (one is mapped with a negative width), and the
    // archive saves and opens again.
    void corpusFontsImport()
    {
        TQ_REQUIRE_CORPUS("mugen11a/font");
        int fonts = 0;
        // Collects the glyphs without pixels over the whole walk, so the comparison at the end
        // names them together instead of stopping at the first.
        QStringList empty;
        for (const QString& root : { QStringLiteral("mugen11a/font"), QStringLiteral("public2") }) {
            QDirIterator it(corpusPath(root), { QStringLiteral("*.fnt") }, QDir::Files,
                QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                Import im;
                QVERIFY2(loadFont(path, &im.text, &im.sprites), qPrintable(path));
                QVERIFY2(im.sprites.count() > 0, qPrintable(path));
                bool complete = true;
                for (int i = 0; i < im.sprites.count(); ++i) {
                    if (im.pixels(i).isNull()) {
                        complete = false;
                        empty << QFileInfo(path).fileName() + ": "
                                + QChar(im.sprites.at(uint(i))->itemIndex());
                    }
                }
                ++fonts;
                // The round trip is left out for such a font; the test still fails at the end
                // through the list.
                if (!complete)
                    continue;
                // Made before saving, so that it covers both the saving and the reopening: neither
                // may ask the user anything.
                PromptRecorder prompts;
                const QString out = im.dir.filePath(QStringLiteral("out.sff"));
                QVERIFY2(im.sprites.toFile(out), qPrintable(path));
                // A second, empty archive, so what is counted below can only have come from the
                // saved file.
                QSprites again(nullptr, QStreamCacheMemory, false, -1);
                QVERIFY2(again.fromFile(out), qPrintable(path));
                QCOMPARE(again.count(), im.sprites.count());
                QCOMPARE(again.paletteCount(), im.sprites.paletteCount());
                QCOMPARE(prompts.count(), 0);
            }
        }
        // Guards against passing without having walked over any fonts, as an empty folder would
        // leave the other checks nothing to do.
        QVERIFY(fonts >= 7);
        QCOMPARE(empty, QStringList());
    }

    // The engine maker's own fonts: the small fixed font shows its map's
    // hexadecimal keys and x values, the numbers font its 16 banks.
    void corpusReferenceFonts()
    {
        TQ_REQUIRE_CORPUS("mugen11a/font/f-6x8f.fnt");
        {
            Import im;
            QVERIFY(loadFont(corpusPath("mugen11a/font/f-6x8f.fnt"), &im.text, &im.sprites));
            // The bracket and the semicolon cannot stand as plain keys in a map, so finding them
            // shows that the hexadecimal ones were read.
            QVERIFY(im.sprites.find(0, 0, '[') >= 0);
            QVERIFY(im.sprites.find(0, 0, ';') >= 0);
            QCOMPARE(im.sprites.count(), 94);
            QCOMPARE(im.sprites.paletteCount(), 15);
            // Single-colour glyphs are drawn in the top entries: something of
            // every glyph must be visible in palette 0.
            for (int i = 0; i < im.sprites.count(); ++i) {
                const QImage img = im.pixels(i);
                // One pixel is enough, so both loops stop at the first that has an index other
                // than 0 and an opaque colour.
                bool visible = false;
                for (int y = 0; y < img.height() && !visible; ++y)
                    for (int x = 0; x < img.width() && !visible; ++x)
                        visible = img.pixelIndex(x, y) != 0
                            && im.sprites.paletteAt(0)->colors()[img.pixelIndex(x, y)].a == 255;
                // The space is the one character allowed to be blank.
                QVERIFY2(visible || im.sprites.at(uint(i))->itemIndex() == ' ',
                    qPrintable(QString::number(im.sprites.at(uint(i))->itemIndex())));
            }
        }
        {
            Import im;
            QVERIFY(loadFont(corpusPath("mugen11a/font/num1.fnt"), &im.text, &im.sprites));
            // Sections count from 0, so 6 to 8 are the size, spacing and offset lines.
            QCOMPARE(im.text.toString().section('\n', 6, 8),
                QStringLiteral("size = 9,13\nspacing = 1,1\noffset = 0,0"));
            QCOMPARE(im.glyphs().first(), QStringLiteral("48: 9x13"));
            // The last glyph is 14 wide against a Size of 9, so its width comes from its own map
            // line.
            QCOMPARE(im.glyphs().last(), QStringLiteral("111: 14x13"));
        }
    }

    // A fixed font of the second set whose map gives each glyph its own x
    // and width: cut at the font's width, its glyphs would show 3 columns.
    void corpusFixedFontTakesTheMapsWidths()
    {
        TQ_REQUIRE_CORPUS("public2/pixeltale-jormungandr/font/NAME.fnt");
        Import im;
        QVERIFY(loadFont(
            corpusPath("public2/pixeltale-jormungandr/font/NAME.fnt"), &im.text, &im.sprites));
        const QStringList glyphs = im.glyphs();
        // Four different characters with three different widths, none of them the 3 columns that
        // the font's own width would give.
        for (const char* want : { "65: 7x11", "77: 9x11", "105: 4x11", "46: 4x11" })
            QVERIFY2(glyphs.contains(QLatin1String(want)), want);
        QCOMPARE(im.sprites.paletteCount(), 15);
    }
};

// Unlike the guiless variant, this main also sets up GUI support when the GUI modules are linked,
// which the editor's text document belongs to.
QTEST_MAIN(TestFnt)
#include "tst_fnt.moc"
