/*
 * Tests the GIF export of sprite animations by saving small actions with saveGIF and reading the
 * result back byte by byte. buildSprites fills an archive whose sizes, axes and palettes give
 * known answers, Air holds the model made from action text, and readGif reduces the written file
 * to the facts the tests compare. The expected values sit in the rows of the _data functions. The
 * tests share only the temporary directory and the kinds registered in initTestCase, so they do
 * not depend on each other's order.
 */
#include "animfixture.h"
#include "corpus.h"
#include "sprfixture.h"

#include "mugen/spr_gif.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace animfixture;

namespace {

// What a viewer needs of a GIF: the canvas, whether it has a global table,
// and per frame its place, size, delay, local table and a loop block before it.
struct GifFacts {
    int width = 0;
    int height = 0;
    bool globalMap = false;
    struct Frame {
        int left, top, width, height, delay;
        bool localMap, loop;
    };
    QList<Frame> frames;
    bool ok = false;
};

// Walks the file block by block and sets ok only at the trailer, so a missing file, a cut-off one
// or an unknown block comes back with ok false. Colour tables are taken to have 256 entries,
// whatever size the flag bytes state.
GifFacts readGif(const QString& path)
{
    GifFacts g;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return g;
    const QByteArray b = f.readAll();
    // Past the end this gives -1 in place of a byte, so a cut-off file ends the walks below
    // instead of reading outside the array.
    auto u8 = [&b](qsizetype i) { return i < b.size() ? int(uchar(b.at(i))) : -1; };
    auto u16 = [&](qsizetype i) { return u8(i) | (u8(i + 1) << 8); };
    // Steps over data sub-blocks, a length byte followed by that many bytes, and returns the
    // position after the zero length that closes them.
    auto skipBlocks = [&](qsizetype i) {
        while (i < b.size() && u8(i) > 0)
            i += u8(i) + 1;
        return i + 1;
    };
    if (!b.startsWith("GIF89a"))
        return g;
    g.width = u16(6);
    g.height = u16(8);
    g.globalMap = u8(10) & 0x80;
    // The signature takes 6 bytes and the screen descriptor 7, so blocks start at 13, or at 13 +
    // 768 = 781 behind a global table.
    qsizetype i = 13 + (g.globalMap ? 3 * 256 : 0);
    bool loop = false;
    int delay = 0;
    while (i < b.size()) {
        const int tag = u8(i);
        if (tag == 0x3B) {
            g.ok = true;
            break;
        }
        if (tag == 0x21) {
            // Any application extension counts as a loop block; its identifier is not looked at.
            if (u8(i + 1) == 0xFF)
                loop = true;
            // Introducer, label, block length and flags come before the delay, hence the offset 4.
            // The value stays in force until another control block replaces it, unlike loop, which
            // is cleared after a frame.
            if (u8(i + 1) == 0xF9)
                delay = u16(i + 4);
            i = skipBlocks(i + 2);
        } else if (tag == 0x2C) {
            const bool local = u8(i + 9) & 0x80;
            g.frames.append({ u16(i + 1), u16(i + 3), u16(i + 5), u16(i + 7), delay, local, loop });
            loop = false;
            // The picture data comes after the 10-byte descriptor, the local table if there is
            // one, and one byte of LZW code size.
            i = skipBlocks(i + 10 + (local ? 3 * 256 : 0) + 1);
        } else {
            break;
        }
    }
    return g;
}

// Sprite (1, k) is 40 x 60 with axis (20, 60) and the first palette; sprite
// (2, 0) the same with axis (10, 0); sprite (3, 0) with a second palette.
void buildSprites(QSprites& s)
{
    QRGBA a[256], b[256];
    makeColors(a, 1, 10);
    makeColors(b, 2, 20);
    QSpritePalette* pa = s.addPalette(a, QSpritePaletteShareMode(0), 1, 1);
    QSpritePalette* pb = s.addPalette(b, QSpritePaletteShareMode(0), 1, 2);
    struct Def {
        int group, index, x, y;
        QSpritePalette* pal;
    };
    // The group doubles as the pixel seed, so (1, 0) and (1, 1) hold the same picture. Ignore
    // leaves the image's own colours out, so the palette comes from setProperties.
    for (const Def& d : { Def { 1, 0, 20, 60, pa }, Def { 1, 1, 20, 60, pa }, Def { 2, 0, 10, 0, pa },
             Def { 3, 0, 20, 60, pb } }) {
        QSprite* sp = s.add();
        sp->setImage(indexedImage(40, 60, d.group), Share, false, Ignore, QSubItem());
        sp->setProperties(QSubItem(d.group, d.index), QPoint(d.x, d.y), d.pal, 0);
    }
}

} // namespace

class TestSprGif : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerKinds();
        // If this fails in initTestCase, Qt Test runs none of the test functions, which need the
        // directory for their files.
        QVERIFY(dir.isValid());
    }

    void cleanupTestCase() { releaseKinds(); }

    void canvasAndFrames_data()
    {
        QTest::addColumn<QString>("frames");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QString>("placed"); // "left,top delay" per frame
        // Frame lengths are ticks of 1/60 second and GIF delays are 1/100 second, rounded down: 6
        // gives 10, 3 gives 5 and 1 gives 1.
        QTest::newRow("one frame") << "1,0, 0,0, 6\n" << QSize(40, 60) << "0,0 10";
        // With axis x 20 the frames span -20 to 20 and -10 to 30, together 50 wide. The endless
        // length -1 becomes the largest delay a GIF can hold.
        QTest::newRow("two offsets") << "1,0, 0,0, 6\n1,0, 10,0, -1\n" << QSize(50, 60)
                                     << "0,0 10|10,0 65535";
        // Flipped, the axis x of 10 in a 40-wide sprite is 29: the unflipped
        // frame lies 19 to the right.
        QTest::newRow("flipped axis") << "2,0, 0,0, 1\n2,0, 0,0, 1, H\n" << QSize(59, 60)
                                      << "19,0 1|0,0 1";
        // The absent frame's time is not added to the next one: 3 ticks still read as 5.
        QTest::newRow("missing sprite left out") << "9,9, 0,0, 1\n1,0, 0,0, 3\n" << QSize(40, 60)
                                                 << "0,0 5";
        // An offset far beyond the sprite widens the canvas by the offset,
        // not to the top of a 16-bit range.
        QTest::newRow("offset beyond the sprite") << "1,0, -100,0, 1\n" << QSize(120, 60) << "0,0 1";
    }

    void canvasAndFrames()
    {
        QFETCH(QString, frames);
        QFETCH(QSize, canvas);
        QFETCH(QString, placed);
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        buildSprites(sprites);
        Air air("[Begin Action 0]\n" + frames);
        // The row's name is the file name, so no row reads another row's file.
        const QString path = dir.filePath(QStringLiteral("%1.gif").arg(QTest::currentDataTag()));
        // The last argument is the animation's position in the model, not its action number.
        QVERIFY(saveGIF(path, &air.model, &sprites, 0));
        const GifFacts g = readGif(path);
        QVERIFY(g.ok);
        QCOMPARE(QSize(g.width, g.height), canvas);
        QStringList got;
        for (const GifFacts::Frame& f : g.frames) {
            // The sprites used in these rows are 40 x 60, and frames are written whole, not
            // cropped to what changed.
            QCOMPARE(QSize(f.width, f.height), QSize(40, 60));
            got << QStringLiteral("%1,%2 %3").arg(f.left).arg(f.top).arg(f.delay);
        }
        QCOMPARE(got.join(QLatin1Char('|')), placed);
        // Qt's own reader checks the file independently of readGif, where its GIF support is
        // installed.
        if (QImageReader::supportedImageFormats().contains("gif")) {
            QImageReader reader(path);
            QCOMPARE(reader.size(), canvas);
            QCOMPARE(reader.imageCount(), int(g.frames.size()));
            QVERIFY(!reader.read().isNull());
        }
    }

    // A frame shows the first sprite under its numbers: later sprites under
    // (1, 0), of other sizes and on the second palette, before and after the
    // sprite (1, 1), are passed over.
    void firstSpriteUnderNumbersShown()
    {
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        buildSprites(sprites);
        for (const QSize size : { QSize(20, 30), QSize(90, 90) }) {
            QSprite* later = sprites.add();
            later->setImage(indexedImage(size.width(), size.height(), 5), Share, false, Ignore,
                QSubItem());
            later->setProperties(QSubItem(1, 0), QPoint(0, 0), sprites.paletteAt(1), 0);
        }
        Air air("[Begin Action 0]\n1,0, 0,0, 1\n1,1, 0,0, 1\n1,0, 0,0, 1\n");
        const QString path = dir.filePath("first.gif");
        QVERIFY(saveGIF(path, &air.model, &sprites, 0));
        const GifFacts g = readGif(path);
        QVERIFY(g.ok);
        // Had the 90 x 90 sprite been taken, the canvas would be larger; had either later sprite
        // been taken, the second palette would rule out the global table.
        QCOMPARE(QSize(g.width, g.height), QSize(40, 60));
        QVERIFY(g.globalMap);
        QCOMPARE(g.frames.size(), 3);
        for (const GifFacts::Frame& f : g.frames)
            QCOMPARE(QSize(f.width, f.height), QSize(40, 60));
    }

    void loopBlocks_data()
    {
        QTest::addColumn<QString>("frames");
        QTest::addColumn<QString>("loops");
        QTest::newRow("loop start before the third frame")
            << "1,0, 0,0, 1\n1,0, 0,0, 1\nLoopStart\n1,0, 0,0, 1\n1,0, 0,0, 1\n" << "0010";
        QTest::newRow("no loop start") << "1,0, 0,0, 1\n1,0, 0,0, 1\n" << "10";
        // Frames without a sprite are left out; the loop block still comes
        // exactly once, on the first frame written from the loop's start on.
        QTest::newRow("first frame without sprite") << "-1,0, 0,0, 1\n1,0, 0,0, 1\n1,0, 0,0, 1\n"
                                                    << "10";
        QTest::newRow("loop start on a frame without sprite")
            << "1,0, 0,0, 1\nLoopStart\n9,9, 0,0, 1\n1,0, 0,0, 1\n1,0, 0,0, 1\n" << "010";
        // With no frame written from the loop's start on, the block falls back to the first frame
        // written.
        QTest::newRow("nothing written after the loop start")
            << "1,0, 0,0, 1\n1,0, 0,0, 1\nLoopStart\n9,9, 0,0, 1\n" << "10";
    }

    void loopBlocks()
    {
        QFETCH(QString, frames);
        QFETCH(QString, loops);
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        buildSprites(sprites);
        Air air("[Begin Action 0]\n" + frames);
        const QString path = dir.filePath("loop.gif");
        QVERIFY(saveGIF(path, &air.model, &sprites, 0));
        QString got;
        // One digit per frame written, 1 where a loop block came before it.
        for (const GifFacts::Frame& f : readGif(path).frames)
            got += f.loop ? '1' : '0';
        QCOMPARE(got, loops);
    }

    // Every animation of a real character loops, once, whichever of its
    // frames have sprites.
    void realAnimationsLoop()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.air");
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        QVERIFY(sprites.fromFile(corpusPath("mugen11a/chars/kfm/kfm.sff")));
        QFile file(corpusPath("mugen11a/chars/kfm/kfm.air"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        Air air(QString::fromLatin1(file.readAll()));
        QVERIFY(air.model.count() > 50);
        const QString path = dir.filePath("real.gif");
        int written = 0;
        for (unsigned int a = 0; a < air.model.count(); ++a) {
            // Removed first, so that a save reporting success without writing cannot pass on the
            // previous animation's file.
            QFile::remove(path);
            if (!saveGIF(path, &air.model, &sprites, int(a)))
                continue;
            const GifFacts g = readGif(path);
            QVERIFY(g.ok);
            if (g.frames.isEmpty())
                continue;
            int loops = 0;
            for (const GifFacts::Frame& f : g.frames)
                loops += f.loop ? 1 : 0;
            QVERIFY2(loops == 1, qPrintable(QStringLiteral("action %1: %2 loop blocks")
                                                .arg(air.model.at(a)->number())
                                                .arg(loops)));
            ++written;
        }
        // Keeps the two skips above from passing over nearly everything and leaving the loop check
        // with nothing to test.
        QVERIFY(written > 50);
    }

    void colourTables_data()
    {
        QTest::addColumn<QString>("frames");
        QTest::addColumn<bool>("global");
        QTest::addColumn<QString>("local");
        QTest::newRow("shared palette") << "1,0, 0,0, 1\n1,1, 0,0, 1\n" << true << "00";
        // The first frame written sets the shared table when frame 0 has no
        // sprite.
        QTest::newRow("first frame missing") << "9,9, 0,0, 1\n1,0, 0,0, 1\n1,1, 0,0, 1\n" << true
                                             << "00";
        // Once the frames differ in palette there is no global table, and both carry their own.
        QTest::newRow("two palettes") << "1,0, 0,0, 1\n3,0, 0,0, 1\n" << false << "11";
    }

    void colourTables()
    {
        QFETCH(QString, frames);
        QFETCH(bool, global);
        QFETCH(QString, local);
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        buildSprites(sprites);
        Air air("[Begin Action 0]\n" + frames);
        const QString path = dir.filePath("colours.gif");
        QVERIFY(saveGIF(path, &air.model, &sprites, 0));
        const GifFacts g = readGif(path);
        QCOMPARE(g.globalMap, global);
        QString got;
        for (const GifFacts::Frame& f : g.frames)
            got += f.localMap ? '1' : '0';
        QCOMPARE(got, local);
    }

    void nothingWritten()
    {
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        buildSprites(sprites);
        // With axis x 20 the left edge lies at -70020, and the canvas reaches from there to the
        // axis position 0, so it would be 70,020 wide. The same reckoning gives the 120 for the
        // offset of -100 in canvasAndFrames_data.
        Air air("[Begin Action 0]\n1,0, -70000,0, 1\n");
        const QString path = dir.filePath("none.gif");
        QVERIFY(!saveGIF(path, &air.model, &sprites, 1)); // no such animation
        QVERIFY(!saveGIF(path, &air.model, &sprites, -1));
        QVERIFY(!saveGIF(path, &air.model, &sprites, 0)); // canvas beyond 65,535
        // A refused save must not leave an empty or partial file behind.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!saveGIF(dir.filePath("no/such/dir.gif"), &air.model, &sprites, 0));

        Air empty("[Begin Action 0]\n9,9, 0,0, 1\n");
        // An action none of whose frames has a sprite still saves: the result is a complete GIF
        // with no canvas and no frames.
        QVERIFY(saveGIF(path, &empty.model, &sprites, 0));
        const GifFacts g = readGif(path);
        QVERIFY(g.ok);
        QCOMPARE(QSize(g.width, g.height), QSize(0, 0));
        QVERIFY(g.frames.isEmpty());
    }

private:
    QTemporaryDir dir;
};

// The class with Q_OBJECT is declared in a source file, so the file moc makes for it has to be
// included at the end; without it the meta-object is undefined and linking fails.
QTEST_MAIN(TestSprGif)
#include "tst_sprgif.moc"
