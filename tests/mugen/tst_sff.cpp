/*
 * Checks how QSprites reads and writes SFF sprite archives in versions 1.01, 2.00 and 2.01. Most
 * tests build a file byte by byte, load it into an Archive, and look at the sprites, palettes,
 * cached payloads and recorded prompts. Saved files are checked in two ways: their nodes are
 * parsed directly, or they are loaded again and compared through the text that describe() makes.
 * Further tests cover damaged input, cancelled and failed saves, which must leave the old file
 * whole, and saving on several threads. The last two run over a corpus of sample archives.
 */
#include "codectestutil.h"
#include "corpus.h"
#include "filesizelimit.h"
#include "foundation/crc64.h"
#include "mugen/image.h"
#include "mugen/sff.h"
#include "promptrecorder.h"
#include "sfffixtures.h"
#include "sfftestutil.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUndoStack>

#include <algorithm>

using namespace sfffixture;

namespace {

// Reads the version 2 nodes of a written file.
struct V2File {
    QSFFHeader header;
    QSFFv2Header h;
    QList<QSFFv2Palette> palettes;
    QList<QSFFv2Sprite> sprites;

    // The tables are found through the offsets in the header, not assumed to follow each other.
    // The counts are taken at their word, so this suits files a save has just written and not
    // damaged ones.
    explicit V2File(const QByteArray& bytes)
    {
        QDataStream s(bytes);
        // QDataStream reads big-endian unless told otherwise; without this line each count and
        // offset would come out with its bytes swapped.
        s.setByteOrder(QDataStream::LittleEndian);
        s >> header >> h;
        s.device()->seek(h.paletteOffset);
        for (quint32 i = 0; i < h.paletteCount; ++i) {
            QSFFv2Palette n;
            s >> n;
            palettes.append(n);
        }
        s.device()->seek(h.spriteOffset);
        for (quint32 i = 0; i < h.spriteCount; ++i) {
            QSFFv2Sprite n;
            s >> n;
            sprites.append(n);
        }
    }
};

// Every byte of the image's rows, padding included.
QByteArray imageBytesOf(const QImage& img)
{
    // Qt pads 8-bit rows to four bytes, so a 3x2 indexed image gives 8 bytes here and not 6. The
    // bytes are copied, so the result does not depend on the image staying alive.
    return QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
}

// The version 1 subfile headers of a written file, following the offsets.
QList<QSFFv1SubHeader> v1Subfiles(const QByteArray& bytes)
{
    QList<QSFFv1SubHeader> out;
    QDataStream s(bytes);
    s.setByteOrder(QDataStream::LittleEndian);
    QSFFHeader h;
    QSFFv1Header v1;
    s >> h >> v1;
    // The first subfile follows the 512-byte header; from there each next field gives the absolute
    // offset of the following one.
    qint64 pos = 512;
    // The walk ends at the announced count, or as soon as a 32-byte subheader no longer fits. A
    // next field equal to the file's size therefore ends it without a read past the end.
    for (quint32 i = 0; i < v1.imageCount && pos + 32 <= bytes.size(); ++i) {
        s.device()->seek(pos);
        QSFFv1SubHeader sub;
        s >> sub;
        out.append(sub);
        pos = sub.next;
    }
    return out;
}

// One version 2 archive of a single sprite (and one 256-colour palette). The
// payload of an encoded sprite gets the 4-byte size prefix; raw pixels
// (code 0) are stored as they are.
QByteArray v2OneSprite(int w, int h, int code, int depth, const QByteArray& payload, int flags = 0)
{
    // The node's length, the data block's length and the start of the block after it must all
    // count the prefix, so it is worked out once here.
    const int prefix = code == 0 ? 0 : 4;
    Bytes b;
    b.raw(fileHeader(0x02000100));
    // The data block starts behind the 512-byte header, one 16-byte palette node and one 28-byte
    // sprite node, at 556. The data offsets inside the nodes count from there, not from the start
    // of the file.
    const int ldata = 512 + 16 + 28;
    b.u32(0).u32(0).u32(0x02000100).u32(0).u32(0);
    b.u32(512 + 16).u32(1).u32(512).u32(1);
    // The data block holds 1024 bytes of palette (256 colours of 4 bytes) and then the payload.
    // The second block starts where this one ends and has length 0.
    b.u32(ldata)
        .u32(1024 + prefix + payload.size())
        .u32(ldata + 1024 + prefix + payload.size())
        .u32(0);
    b.padTo(512);
    // Palette node of item 1,1: 256 colours, linked to index 0, which is itself, with its 1024
    // bytes at the start of the data block.
    b.u16(1).u16(1).u16(256).u16(0).u32(0).u32(1024);
    // Sprite node of item 3,4 with its axis at 0,0. Its data lies at 1024, right behind the
    // palette, and it uses palette 0.
    b.u16(3)
        .u16(4)
        .u16(w)
        .u16(h)
        .s16(0)
        .s16(0)
        .u16(0)
        .u8(code)
        .u8(depth)
        .u32(1024)
        .u32(payload.size() + prefix)
        .u16(0)
        .u16(flags);
    for (int i = 0; i < 256; ++i)
        b.u8(i).u8(i).u8(i).u8(255);
    if (prefix)
        b.u32(0);
    b.raw(payload);
    return b.data;
}

// Numbers, axes, pixel indices (of indexed images) and the colour of every
// pixel of every sprite, for comparing archives across versions. Index 0 is
// transparent whatever its colour. Large images are summed up by checksums.
QStringList describe(QSprites* s, bool indices = true)
{
    QStringList out;
    for (int i = 0; i < s->count(); ++i) {
        QSprite* sp = s->at(uint(i));
        QString line = QStringLiteral("%1,%2 @%3,%4 ")
                           .arg(sp->itemGroup())
                           .arg(sp->itemIndex())
                           .arg(sp->offsetX())
                           .arg(sp->offsetY());
        const QImage img = sp->image(Default);
        const bool indexed = img.format() == QImage::Format_Indexed8;
        QByteArray colours;
        colours.reserve(qsizetype(img.width()) * img.height() * 4);
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                // Pixels of index 0 get the mark 0xFF000000. The other colours are cut to 24 bits
                // and can never equal it, so a transparent pixel and a black one stay apart.
                const QRgb c = indexed && img.pixelIndex(x, y) == 0 ? 0xFF000000u
                                                                    : img.pixel(x, y) & 0xFFFFFFu;
                colours.append(reinterpret_cast<const char*>(&c), 4);
            }
        }
        // Without the indices, a sprite that a save turned from RGB to indexed still compares
        // equal as long as its colours are the same.
        const QByteArray rows = indices && indexed ? rowsHex(img) : QByteArray();
        // A pixel gives four bytes, so images of up to 16 pixels are written out in full and a
        // failed comparison shows the values. Larger ones give only their size and two checksums.
        if (colours.size() > 64) {
            line += QStringLiteral("%1x%2 i:%3 c:%4")
                        .arg(img.width())
                        .arg(img.height())
                        .arg(crc64(rows), 0, 16)
                        .arg(crc64(colours), 0, 16);
        } else {
            line += QString::fromLatin1(rows) + QLatin1String(" c:")
                + QString::fromLatin1(colours.toHex(' '));
        }
        out << line;
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in order, with initTestCase() first and cleanupTestCase() last,
// and calls a test once for each row of the slot that has its name plus _data. The tests share one
// temporary directory, but each writes the files it reads, so none relies on another having run.
class TestSff : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void loadsVersion2Fixture();
    void version2PaletteAlpha_data();
    void version2PaletteAlpha();
    void missingFileChangesNothing();
    void refusedFilesKeepVersion_data();
    void refusedFilesKeepVersion();
    void badLinksAreReported();
    void readerBounds_data();
    void readerBounds();
    void rawPayloads_data();
    void rawPayloads();
    void identicalImagesShareOneRecord();
    void loadProgressAndCancel();
    void loadsVersion1FixtureInCharacter();
    void version1PaletteRules();
    void version1KeepsPixelIndexes();
    void version1SavesBackFieldByField();
    void version1ColourZeroIsTransparent_data();
    void version1ColourZeroIsTransparent();

    void roundTripThroughAllVersions();
    void compressingCacheSavesThePayloads_data();
    void compressingCacheSavesThePayloads();
    void payloadCodesByVersion();
    void fiveBitOnlyWhenEveryPixelFits_data();
    void fiveBitOnlyWhenEveryPixelFits();
    void quantizedSpritesTakeTheirNewPalette_data();
    void quantizedSpritesTakeTheirNewPalette();
    void parallelSaveMatchesOneThread_data();
    void parallelSaveMatchesOneThread();
    void saveGoesOnWhileThePoolIsBusy();
    void savedPayloadsReplaceCache();
    void savedPayloadsMoveTheCacheFileOnce();
    void linksInBothLayouts();
    void refusesWhatCannotBeWritten_data();
    void refusesWhatCannotBeWritten();
    void failedSaveKeepsOldFile();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void cancelAtEveryStepKeepsOldFile();
    void characterOrderWarning();

    void damagedFilesNeverCrash();
    void corpusArchivesLoadAndMatchSources();
    void corpusArchivesSaveInEveryVersion();

private:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Returns the full path of the file it wrote, so that a test can build a file and load it in
    // one expression.
    QString fixture(const QString& name, const QByteArray& bytes)
    {
        const QString p = path(name);
        writeFile(p, bytes);
        return p;
    }
    // QTemporaryDir deletes the directory and what is in it when the test object is destroyed.
    QTemporaryDir dir;
};

void TestSff::initTestCase()
{
    // Every file of the tests goes into this directory. A failure here makes Qt Test skip the
    // tests instead of letting each of them fail on its own.
    QVERIFY(dir.isValid());
    QSprites::init();
}

void TestSff::cleanupTestCase()
{
    // This runs after the last test, when the archives, which are local to the tests, are gone.
    QStreamCache::release();
}

void TestSff::loadsVersion2Fixture()
{
    const QString p = fixture("v2.sff", v2Archive());
    Archive a;
    QAbstractItemModelTester tester(
        a.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    PromptRecorder prompts;
    QSignalSpy rows(a.get(), &QAbstractItemModel::rowsInserted);
    QVERIFY(a->fromFile(p));
    QCOMPARE(prompts.count(), 0);
    // Three sprites arrive in a single rowsInserted signal: views are told once for the whole
    // load, not once for each sprite.
    QCOMPARE(rows.count(), 1);
    QCOMPARE(a->getVersion(), 0x02000100u);
    // Loading does not count as an edit: the archive is unmodified and there is nothing to undo.
    QVERIFY(!a->isModified());
    QCOMPARE(a->undoStack()->count(), 0);
    QCOMPARE(a->fileName(), p);

    QCOMPARE(a->paletteCount(), 1);
    QSpritePalette* pal = a->paletteAt(0);
    QCOMPARE(pal->subItem(), QSubItem(1, 1));
    QCOMPARE(pal->colorCount(), ushort(32));

    QCOMPARE(a->count(), 3);
    QSprite* s0 = a->at(0);
    QCOMPARE(s0->subItem(), QSubItem(0, 0));
    QCOMPARE(s0->offset(), QPoint(3, 2));
    QCOMPARE(s0->palette(), pal);
    QCOMPARE(s0->imageInfo().format, QImage::Format_Indexed8);
    QCOMPARE(rowsHex(s0->image(QSpriteImagePalette(0))),
        QByteArray("05 06 06 05 06 06 07 / 07 07 07 07 07 07 07"));
    // The linked sprite shares the record; the payload stayed encoded.
    QCOMPARE(a->at(1)->imageData(), s0->imageData());
    // Sprites 0 and 1 hold the same image record, and refCount counts both users.
    QCOMPARE(s0->imageData()->refCount, 2);
    QCOMPARE(a->streamCache()->itemFilter(s0->imageData()->item), QStreamCacheFilterLZ5);

    QSprite* s2 = a->at(2);
    QVERIFY(s2->flag(DecompressOnLoad));
    QCOMPARE(s2->offset(), QPoint(-1, -2));
    QCOMPARE(rowsHex(s2->image(QSpriteImagePalette(0))), QByteArray("07 07 07 / 07 09 1f"));
    // The decompress-on-load flag does not change what the cache holds: the payload is still RLE8
    // after the load.
    QCOMPARE(a->streamCache()->itemFilter(s2->imageData()->item), QStreamCacheFilterRLE8);
}

void TestSff::version2PaletteAlpha_data()
{
    QTest::addColumn<quint32>("version");
    QTest::addColumn<int>("alpha0");
    QTest::addColumn<int>("alpha5");
    QTest::addColumn<int>("alpha31");
    // 2.00 ignores the stored fourth byte: colour 0 clear, the rest opaque,
    // also past the 32 stored colours.
    QTest::newRow("2.00") << quint32(SFFVersion200) << 0 << 255 << 255;
    // 2.01 does use the stored byte, so the half-clear colour 5 keeps its 128. Colour 0 is clear
    // in both versions.
    QTest::newRow("2.01") << quint32(SFFVersion201) << 0 << 128 << 255;
}

void TestSff::version2PaletteAlpha()
{
    QFETCH(quint32, version);
    QFETCH(int, alpha0);
    QFETCH(int, alpha5);
    QFETCH(int, alpha31);
    Archive a;
    QVERIFY(a->fromFile(fixture("alpha.sff", v2Archive(version))));
    QCOMPARE(a->getVersion(), uint(version));
    const QRGBA* c = a->paletteAt(0)->colors();
    QCOMPARE(int(c[0].a), alpha0);
    QCOMPARE(int(c[5].a), alpha5);
    QCOMPARE(int(c[31].a), alpha31);
    // Red, green and blue must come through unchanged; only the alpha depends on the version.
    QCOMPARE(c[5], QRGBA(40, 215, 5, uchar(alpha5)));
    QCOMPARE(int(c[200].a), version == SFFVersion200 ? 255 : 255);
}

void TestSff::missingFileChangesNothing()
{
    Archive a;
    const QString p = fixture("keep.sff", v2Archive());
    QVERIFY(a->fromFile(p));
    PromptRecorder prompts;
    // A file that does not exist is turned down quietly and before the archive is emptied: its
    // sprites and its name stay. A file that is there but refused does empty it, as
    // refusedFilesKeepVersion() shows.
    QVERIFY(!a->fromFile(path("no-such.sff")));
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(a->count(), 3);
    QCOMPARE(a->fileName(), p);
}

void TestSff::refusedFilesKeepVersion_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QByteArray v1 = v2Archive();
    // Bytes 12 to 15 hold the version, lowest byte first, so 00 00 00 01 reads as 0x01000000,
    // shown as 1.0.0.0. The 1.01 files that do load carry 0x01000100.
    v1.replace(12, 4, QByteArray::fromHex("00000001"));
    QTest::newRow("version 1.0.0.0") << v1 << "bad.sff(0): SFF version '1.0.0.0' not supported yet";
    QByteArray sig = v2Archive();
    // The signature takes 12 bytes, the eleven letters of ElecbyteSpr and a closing zero; byte 11
    // is that zero. A row with an empty message expects the refusal to come without a prompt.
    sig[11] = 'X';
    QTest::newRow("signature without zero") << sig << QString();
    QTest::newRow("shorter than a header") << QByteArray("ElecbyteSpr") << QString();
}

void TestSff::refusedFilesKeepVersion()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Archive a;
    // The archive starts as a filled 2.00 one, so that a version or sprites taken from the refused
    // file would show.
    QVERIFY(a->fromFile(fixture("before.sff", v2Archive(SFFVersion200))));
    PromptRecorder prompts;
    QVERIFY(!a->fromFile(fixture("bad.sff", bytes)));
    // The refused value is not left behind for a later save.
    QCOMPARE(a->getVersion(), uint(SFFVersion200));
    QCOMPARE(a->count(), 0);
    QVERIFY(a->fileName().isEmpty());
    // The failing path must bring the busy count of the undo stack back to 0, just as a finished
    // load does.
    QCOMPARE(a->undoBusy(), 0);
    if (message.isEmpty()) {
        QCOMPARE(prompts.count(), 0);
    } else {
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QString("Sprite loading error"));
        QCOMPARE(prompts.last().text, message);
    }
    // The changing flag was cleared: a change notifies again.
    QSignalSpy changed(a.get(), &QSprites::changed);
    a->setModified(true);
    QCOMPARE(changed.count(), 1);
}

void TestSff::badLinksAreReported()
{
    // Sprite nodes are 28 bytes long, with the link at byte 12 and the palette index at byte 24.
    // Sprite 1's node starts at 28 and sprite 2's at 56 within the table.
    QByteArray bytes = v2Archive();
    // sprite 1 links to itself, sprite 2 names palette 3 of 1
    bytes[V2SpriteNodes + 28 + 12] = 1;
    bytes[V2SpriteNodes + 56 + 24] = 3;
    Archive a;
    PromptRecorder prompts;
    QVERIFY(a->fromFile(fixture("links.sff", bytes)));
    QCOMPARE(prompts.count(), 2);
    QCOMPARE(prompts.boxes().at(0).text,
        QString("links.sff(1): Sprite incorrectly linked to the index 1"));
    QCOMPARE(prompts.boxes().at(1).text,
        QString("links.sff(2): Sprite incorrectly linked to the palette index 3"));
    // A bad link does not fail the load; the sprite only goes without the thing the link named.
    // Sprite 1 has no image, while sprite 2 keeps its image and lacks just the palette.
    QVERIFY(!a->at(1)->imageData());
    QVERIFY(!a->at(2)->palette());
    QVERIFY(a->at(2)->imageData());
}

void TestSff::readerBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("sprites");
    QTest::addColumn<QString>("message");

    // Overwrites four bytes with v, lowest byte first as the file stores it: 0x10000 becomes 00 00
    // 01 00. The array comes in by value, so the good fixture stays as it is for the next row.
    auto patched = [](QByteArray b, int at, quint32 v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = char((v >> (8 * k)) & 0xFF);
        return b;
    };
    const QByteArray v2 = v2Archive();
    // Byte 40 holds the sprite count and byte 44 the offset of the palette table. A table that
    // cannot fit in the file makes the whole load fail, whereas the bad data offsets further down
    // still load all three sprites.
    QTest::newRow("sprite count 2^32-1")
        << patched(v2, 40, 0xFFFFFFFFu) << false << 0
        << "b.sff(0): The file ends before its list of 1 palettes and 4294967295 sprites";
    // A palette node needs 16 bytes and only 8 are left at this offset.
    QTest::newRow("palette table past the end")
        << patched(v2, 44, V2FileSize - 8) << false << 0
        << "b.sff(0): The file ends before its list of 1 palettes and 3 sprites";
    // Only 256 colours fit; a longer block is cut, not read past.
    QTest::newRow("palette length 65536")
        << patched(v2, 512 + 12, 0x10000) << true << 3 << QString();
    QTest::newRow("palette data past the end") << patched(v2, 512 + 8, 0x7FFFFFF0) << true << 3
                                               << "b.sff(0): Palette data lies outside the file";
    QTest::newRow("sprite data past the end") << patched(v2, V2SpriteNodes + 16,
        0xFFFFFF00u) << true << 3 << "b.sff(0): Sprite data lies outside the file";
    // An overlong length is cut to the bytes the file has.
    QTest::newRow("sprite length overlong")
        << patched(v2, V2SpriteNodes + 20, 0x7FFFFFFF) << true << 3 << QString();
    // The prefix sits behind the 32 stored colours of 4 bytes each, 128 bytes into the data block.
    // It now claims 4294967295 decoded bytes, yet the file must load without a message.
    QTest::newRow("size prefix lies")
        << patched(v2, V2Ldata + 128, 0xFFFFFFFFu) << true << 3 << QString();
    QByteArray depth7 = v2;
    // Byte 15 of a sprite node is the depth; 56 picks the node of the third sprite.
    depth7[V2SpriteNodes + 56 + 15] = 7;
    QTest::newRow("unknown depth")
        << depth7 << true << 3
        << "b.sff(2): Sprite data of an unknown kind (compression 2, depth 7)";

    const QByteArray v1 = v1Archive();
    // Version 1 has no table to check beforehand. The reader follows the chain of subfiles, keeps
    // the images it reached and reports how many of the announced count that was.
    QTest::newRow("v1 image count 1000") << patched(v1, 20,
        1000) << true << 3 << "b.sff(3): The file ends before all images were read: 3 of 1000";
    QTest::newRow("v1 next offset past the end") << patched(v1, 512,
        0x7FFFFFFF) << true << 1 << "b.sff(1): The file ends before all images were read: 1 of 3";
    // Offset 16 leads back into the file header. A chain that goes backwards could run in circles,
    // so it ends there just as one that leaves the file does.
    QTest::newRow("v1 next offset backwards") << patched(
        v1, 512, 16) << true << 1 << "b.sff(1): The file ends before all images were read: 1 of 3";
}

void TestSff::readerBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    QFETCH(int, sprites);
    QFETCH(QString, message);
    Archive a;
    PromptRecorder prompts;
    QCOMPARE(a->fromFile(fixture("b.sff", bytes)), loads);
    QCOMPARE(a->count(), sprites);
    if (message.isEmpty())
        QCOMPARE(prompts.count(), 0);
    else
        QCOMPARE(prompts.count() ? prompts.boxes().first().text : QString(), message);
    // Decoding belongs to the test: a wrong length or prefix may do its harm only when the payload
    // is unpacked, after a load that went well.
    for (int i = 0; i < a->count(); ++i)
        a->at(uint(i))->image(Default);
}

void TestSff::rawPayloads_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("rows");
    // Five-bit pixels are one byte each: width bytes per row.
    QTest::newRow("depth 5") << 3 << 2 << 5 << QByteArray::fromHex("010203040506")
                             << QByteArray("01 02 03 / 04 05 06");
    // The first pixels were once taken for a size prefix.
    QTest::newRow("depth 8") << 3 << 2 << 8 << QByteArray::fromHex("010203040506")
                             << QByteArray("01 02 03 / 04 05 06");
    // 24-bit: three bytes per pixel in the decoded image's own byte order
    // (blue, green, red), the fourth byte opaque.
    QTest::newRow("depth 24") << 2 << 1 << 24 << QByteArray::fromHex("010203040506")
                              << QByteArray("01 02 03 ff 04 05 06 ff");
    // With 32 bits nothing is filled in: the four bytes of each pixel, the fourth included, come
    // through as stored.
    QTest::newRow("depth 32") << 1 << 2 << 32 << QByteArray::fromHex("0102030405060708")
                              << QByteArray("01 02 03 04 / 05 06 07 08");
}

void TestSff::rawPayloads()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, depth);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, rows);
    Archive a;
    PromptRecorder prompts;
    QVERIFY(a->fromFile(fixture("raw.sff", v2OneSprite(width, height, 0, depth, payload))));
    QCOMPARE(prompts.count(), 0);
    const QImage img = a->at(0)->image(QSpriteImagePalette(0));
    QCOMPARE(img.format(), depthToFormat(uchar(depth)));
    QCOMPARE(rowsHex(img), rows);
    // The first pixel's bytes 01 02 03 are blue, green and red in this order, so its red is 3 and
    // its blue is 1.
    if (depth == 24) {
        QCOMPARE(img.pixel(0, 0), qRgb(3, 2, 1));
        QCOMPARE(img.pixel(1, 0), qRgb(6, 5, 4));
    }
}

void TestSff::identicalImagesShareOneRecord()
{
    // Three sprites: LZ5 and RLE8 payloads of the same 8x1 pixels and one
    // 4x2 sprite with the same eight bytes; and a last LZ5 copy.
    Bytes b;
    b.raw(fileHeader(0x02000000));
    QImage eight(8, 1, QImage::Format_Indexed8);
    eight.setColorCount(256);
    eight.fill(5);
    // The prefix 08 00 00 00 is the decoded size, 8, lowest byte first. The payloads carry it from
    // here on, so the sizes added up below already count it.
    const QByteArray lz5 = QByteArray::fromHex("08000000") + saveLZ5(eight, true);
    const QByteArray rle8 = QByteArray::fromHex("08000000") + saveRLE8(eight);
    const int n = 4;
    const int ldata = 512 + 16 + 28 * n;
    const QList<QByteArray> payloads { lz5, rle8, lz5, lz5 };
    // Only sprite 2 is 4 wide. Its height is 8 / 4 = 2, so its payload decodes to the same eight
    // bytes in another shape.
    const QList<int> widths { 8, 8, 4, 8 }, codes { 4, 2, 4, 4 }, depths { 5, 8, 5, 5 };
    int len = 1024;
    for (const QByteArray& pl : payloads)
        len += int(pl.size());
    b.u32(0)
        .u32(0)
        .u32(0)
        .u32(0)
        .u32(0)
        .u32(528)
        .u32(n)
        .u32(512)
        .u32(1)
        .u32(ldata)
        .u32(len)
        .u32(ldata + len)
        .u32(0);
    b.padTo(512);
    b.u16(1).u16(1).u16(256).u16(0).u32(0).u32(1024);
    // The payloads follow the palette's 1024 bytes in sprite order, so each node's offset is the
    // sum of the sizes before it. The order must be that of the loop which appends them below.
    int offset = 1024;
    for (int i = 0; i < n; ++i) {
        b.u16(0)
            .u16(i)
            .u16(widths[i])
            .u16(8 / widths[i])
            .s16(0)
            .s16(0)
            .u16(0)
            .u8(codes[i])
            .u8(depths[i])
            .u32(offset)
            .u32(payloads[i].size())
            .u16(0)
            .u16(0);
        offset += int(payloads[i].size());
    }
    b.zeros(1024);
    for (const QByteArray& pl : payloads)
        b.raw(pl);
    Archive a;
    QVERIFY(a->fromFile(fixture("share.sff", b.data)));
    QCOMPARE(a->count(), 4);
    // Sprites 0, 1 and 3 end on one record though sprite 1 came as RLE8 and the others as LZ5: the
    // decoded pixels decide, not the payload bytes.
    QSpriteImageData* d = a->at(0)->imageData();
    QCOMPARE(a->at(1)->imageData(), d);
    QCOMPARE(a->at(3)->imageData(), d);
    QCOMPARE(d->refCount, 3);
    // Same bytes, other geometry: not the same image.
    QVERIFY(a->at(2)->imageData() != d);
    QCOMPARE(
        rowsHex(a->at(2)->image(QSpriteImagePalette(0))), QByteArray("05 05 05 05 / 05 05 05 05"));
}

void TestSff::loadProgressAndCancel()
{
    const QString p = fixture("progress.sff", v2Archive());
    // One palette and three sprites make a total of 4, and the positions 0 to 4 are reported in
    // five calls. The pass with -1 cancels nothing; the others refuse call 0, 1, 2 and 3.
    for (int cancelAt = -1; cancelAt < 4; ++cancelAt) {
        Archive a;
        QList<QPair<uint, uint>> calls;
        connect(a.get(), &QSprites::progress, a.get(), [&](uint pos, uint max, bool& allow) {
            calls.append({ pos, max });
            // Clearing allow is what cancels. The call has just been appended, so the size minus
            // one is its own index.
            if (int(calls.size()) - 1 == cancelAt)
                allow = false;
        });
        const bool ok = a->fromFile(p);
        QCOMPARE(ok, cancelAt < 0);
        if (ok) {
            QCOMPARE(calls,
                (QList<QPair<uint, uint>> { { 0, 4 }, { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 } }));
            continue;
        }
        // The load stops at the refused call: no further progress is reported.
        QCOMPARE(calls.size(), cancelAt + 1);
        QCOMPARE(a->count(), 0);
        QVERIFY(a->fileName().isEmpty());
        QCOMPARE(a->undoBusy(), 0);
        // Palettes read before the cancel stay.
        QCOMPARE(a->paletteCount(), cancelAt >= 1 ? 1 : 0);
    }
}

void TestSff::loadsVersion1FixtureInCharacter()
{
    const QString p = fixture("v1.sff", v1Archive());
    Archive a(QProjectCharacter);
    PromptRecorder prompts;
    QVERIFY(a->fromFile(p));
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(a->getVersion(), 0x01000100u);
    QCOMPARE(a->count(), 3);
    // 9000,0 made the character palette from its own colours; 0,0 uses it.
    QCOMPARE(a->paletteCount(), 1);
    QSpritePalette* pal = a->paletteAt(0);
    QCOMPARE(pal->subItem(), QSubItem(1, 1));
    QCOMPARE(pal->colors()[9], QRGBA(9, 18, 246));
    QCOMPARE(a->at(0)->palette(), pal);
    QCOMPARE(a->at(1)->palette(), pal);
    QCOMPARE(a->at(2)->palette(), pal);
    QCOMPARE(a->at(0)->offset(), QPoint(1, -1));
    QCOMPARE(rowsHex(a->at(0)->image(QSpriteImagePalette(0))), QByteArray("07 07 09"));
    QCOMPARE(rowsHex(a->at(1)->image(QSpriteImagePalette(0))), QByteArray("01 c8"));
    // The third subfile is a link: the sprite has its own number, 9000,1, but uses the image
    // record of sprite 0.
    QCOMPARE(a->at(2)->imageData(), a->at(0)->imageData());
    QCOMPARE(a->at(2)->subItem(), QSubItem(9000, 1));
    // The payload kept is the PCX.
    QCOMPARE(a->streamCache()->itemFilter(a->at(0)->imageData()->item), QStreamCacheFilterPCX);
    QVERIFY(!a->isModified());
    QCOMPARE(a->undoStack()->count(), 0);
}

void TestSff::version1PaletteRules()
{
    // Stage: 9000,0 gets a palette of its own group, never 1,1; 0,0 with the
    // same-palette byte takes the previous sprite's.
    {
        Archive a(QProjectStage);
        QVERIFY(a->fromFile(fixture("stage.sff", v1Archive())));
        QCOMPARE(a->findPalette(0, 1, 1), -1);
        QCOMPARE(a->paletteCount(), 1);
        QCOMPARE(a->paletteAt(0)->subItem(), QSubItem(9000, 0));
        QCOMPARE(a->at(1)->palette(), a->paletteAt(0));
    }
    // A character palette already in the archive (from the project's palette
    // files) is used, not replaced.
    {
        Archive a;
        QRGBA colors[256];
        // A ramp of reds, so that colour 9 tells the two palettes apart: it is 9, 0, 0 here and 9,
        // 18, 246 in the file.
        for (int i = 0; i < 256; ++i)
            colors[i] = QRGBA(uchar(i), 0, 0);
        a->addPalette(colors, 0, 1, 1);
        QVERIFY(a->fromFile(fixture("keep11.sff", v1Archive())));
        QCOMPARE(a->paletteCount(), 1);
        QCOMPARE(a->at(0)->palette()->colors()[9], QRGBA(9, 0, 0));
    }
    // Without colours in its PCX, 9000,0 asks for the character palette; the
    // answer comes before the signal returns.
    {
        Bytes b;
        b.raw(fileHeader(0x01000100)).u32(1).u32(1).u32(512).u32(32).u8(0).padTo(512);
        // Nothing after the pixels: no colour table.
        QByteArray pcx = sfffixture::pcx(3, QByteArray::fromHex("C20709"), false);
        // Run-length coding stores the pixels 07 07 09 as C2 07 09, where C2 repeats the next byte
        // twice. Chopping the last byte takes away what still follows the pixels when no table is
        // written.
        pcx.chop(1);
        // The only subfile: next points to the end of the file, 512 plus the 32 bytes of the
        // subheader plus the PCX, and the length covers the PCX alone.
        b.u32(512 + 32 + pcx.size())
            .u32(pcx.size())
            .s16(0)
            .s16(0)
            .u16(9000)
            .u16(0)
            .u16(0)
            .u8(0)
            .zeros(13)
            .raw(pcx);
        Archive a;
        int asked = 0;
        // Sender and receiver live in one thread, so Qt calls the handler directly, inside the
        // emit. That is what lets the loader use the colours as soon as the signal returns.
        connect(a.get(), &QSprites::charPalette, a.get(), [&](QRGBPal* pal) {
            ++asked;
            (*pal)[9] = QRGBA(1, 2, 3);
        });
        QVERIFY(a->fromFile(fixture("ask.sff", b.data)));
        QCOMPARE(asked, 1);
        QCOMPARE(a->at(0)->palette()->colors()[9], QRGBA(1, 2, 3));
        // The handler set colour 9 only; the colours it left alone are black.
        QCOMPARE(a->at(0)->palette()->colors()[8], QRGBA(0, 0, 0));
    }
}

void TestSff::version1KeepsPixelIndexes()
{
    // A 32-colour character palette: the pixel 200 of sprite 0,0 lies past
    // it. The file's indexes still stand, since the character's other
    // palettes give them their colours; every sprite decodes to its PCX.
    Archive a;
    QRGBA colors[256];
    // Colours 0 to 19 differ and the tail repeats one colour. The repeated tail is not counted in
    // full, which gives a count of 32 and puts pixel 200 past it.
    for (int i = 0; i < 256; ++i)
        colors[i] = i < 20 ? QRGBA(uchar(i * 10), 0, 0) : QRGBA(250, 250, 250);
    a->addPalette(colors, 0, 1, 1);
    QCOMPARE(a->paletteAt(0)->colorCount(), ushort(32));
    QVERIFY(a->fromFile(fixture("short.sff", v1Archive())));
    QCOMPARE(a->at(1)->palette(), a->paletteAt(0));
    QCOMPARE(rowsHex(a->at(1)->image(QSpriteImagePalette(0))), QByteArray("01 c8"));
    const QList<QByteArray> pcx { v1Sprite0Pcx(), v1Sprite1Pcx() };
    for (int i = 0; i < 2; ++i) {
        const QSpriteImageData* d = a->at(uint(i))->imageData();
        QCOMPARE(a->streamCache()->itemFilter(d->item), QStreamCacheFilterPCX);
        // The reference is the same PCX decoded outside the archive, compared with its row
        // padding.
        QCOMPARE(d->bytes(), imageBytesOf(loadPCX(pcx.at(i))));
    }
    QVERIFY(!a->isModified());
}

void TestSff::version1SavesBackFieldByField()
{
    Archive a;
    QVERIFY(a->fromFile(fixture("v1in.sff", v1Archive())));
    const QStringList before = describe(a.get());
    const QString out = path("v1out.sff");
    QVERIFY(a->toFile(out, SFFVersion101, false));
    const QByteArray bytes = readFile(out);
    const QList<QSFFv1SubHeader> subs = v1Subfiles(bytes);
    QCOMPARE(subs.size(), 3);
    // The last next field points exactly to the end of the file, so the chain leaves no bytes
    // over.
    QCOMPARE(subs.last().next, quint32(bytes.size()));
    // Subfile 1 is marked as using the palette of the sprite before it. Subfile 2 has no data at
    // all and links to image 0.
    QCOMPARE(subs.at(1).samePalette, quint8(1));
    QCOMPARE(subs.at(2).length, 0u);
    QCOMPARE(subs.at(2).link, quint16(0));
    // The same-palette sprite's PCX ends at the marker 12.
    QCOMPARE(bytes.at(int(subs.at(1).next) - 1), char(12));
    QCOMPARE(bytes.mid(36, 16), QByteArray("Made in Zembrook"));

    Archive b;
    QVERIFY(b->fromFile(out));
    QCOMPARE(describe(b.get()), before);
    QCOMPARE(b->at(2)->imageData(), b->at(0)->imageData());
    QCOMPARE(b->paletteAt(0)->subItem(), QSubItem(1, 1));
}

void TestSff::version1ColourZeroIsTransparent_data()
{
    QTest::addColumn<int>("type");
    // A character takes 1,1 from the first sprite's colours; a stage gives
    // that sprite a palette of its own group.
    QTest::newRow("character") << int(QProjectCharacter);
    QTest::newRow("stage") << int(QProjectStage);
}

// The engine leaves colour 0 of a version 1 sprite out: read from the PCX's
// own colours, the palette has it transparent like any palette read from a
// file, and the sprite's image shows it so. A 1.01 file has no room for
// alpha: saved again, the archive's bytes are those it was read from.
void TestSff::version1ColourZeroIsTransparent()
{
    QFETCH(int, type);
    Archive a(type);
    PromptRecorder prompts;
    QVERIFY(a->fromFile(fixture("zero.sff", v1Archive())));
    QVERIFY(a->paletteCount() > 0);
    for (int i = 0; i < a->paletteCount(); ++i) {
        const QRGBA* colors = a->paletteAt(uint(i))->colors();
        // The load clears the alpha of colour 0 but keeps its blue. The save below needs that blue
        // to give back the bytes that were read.
        QCOMPARE(colors[0], QRGBA(0, 0, 255, 0));
        QCOMPARE(colors[9], QRGBA(9, 18, 246));
    }
    for (int i = 0; i < a->count(); ++i) {
        const QImage image = a->at(uint(i))->image(Remapped);
        // Entry 7 is the counterpart: only entry 0 may be clear in the image's colour table.
        QCOMPARE(qAlpha(image.colorTable().value(0)), 0);
        QCOMPARE(qAlpha(image.colorTable().value(7)), 255);
    }

    const QString out = path(QStringLiteral("zero-out.sff"));
    QVERIFY(a->toFile(out, SFFVersion101, false));
    // The bytes read, but for the writer's own header comment and the
    // same-palette mark it gives the linked sprite (whose palette is the
    // previous sprite's).
    const QByteArray saved = readFile(out);
    QByteArray expected = v1Archive();
    QCOMPARE(saved.size(), expected.size());
    // Bytes 36 to 511 are taken over from the saved file, which leaves the fields before them and
    // all subfiles to be compared.
    expected.replace(36, 512 - 36, saved.mid(36, 512 - 36));
    // Byte 18 of a subheader is the same-palette mark, after two 4-byte and five 2-byte fields.
    expected[V1Sub2 + 18] = 1;
    QCOMPARE(saved, expected);

    // Converted to 2.01, whose palettes store alpha, it stays as it looked.
    const QString converted = path(QStringLiteral("zero-201.sff"));
    QVERIFY(a->toFile(converted, SFFVersion201, true));
    Archive b(type);
    QVERIFY(b->fromFile(converted));
    for (int i = 0; i < b->paletteCount(); ++i)
        QCOMPARE(b->paletteAt(uint(i))->colors()[0], QRGBA(0, 0, 255, 0));
    QCOMPARE(prompts.count(), 0);
}

void TestSff::roundTripThroughAllVersions()
{
    Archive a;
    QVERIFY(a->fromFile(fixture("trip.sff", v2Archive())));
    // An RGB32 sprite joins the 8-bit ones.
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(255, 0, 0));
    rgb.setPixel(1, 0, qRgb(0, 255, 0));
    rgb.setPixel(0, 1, qRgb(0, 0, 255));
    rgb.setPixel(1, 1, qRgb(255, 0, 0));
    QSprite* extra = a->add();
    extra->setItem(QSubItem(7, 7));
    extra->setOffset(QPoint(-5, 6));
    extra->setImage(rgb, NoShare);
    // Colours throughout; the indices of the indexed sprites as well. The
    // RGB32 sprite becomes indexed on the way through 2.00.
    const QStringList start = describe(a.get(), false);
    const QStringList startIndexed = describe(a.get()).mid(0, 3);

    PromptRecorder prompts;
    // The saves form a chain: what one version wrote is the source for the next, so a loss in any
    // step shows in all later ones. 2.01 comes first, while the RGB32 sprite can still be stored
    // as it is, and again at the end, after 1.01.
    for (quint32 v : { quint32(SFFVersion201), quint32(SFFVersion200), quint32(SFFVersion101),
             quint32(SFFVersion201) }) {
        const QString out = path(QStringLiteral("trip-%1.sff").arg(v, 0, 16));
        QVERIFY(a->toFile(out, v, false));
        Archive b;
        QVERIFY(b->fromFile(out));
        QCOMPARE(b->getVersion(), uint(v));
        QCOMPARE(describe(b.get(), false), start);
        QCOMPARE(describe(b.get()).mid(0, 3), startIndexed);
        // The archive just loaded becomes the source of the next pass. Sprites and project are
        // swapped together, and the old pair goes away with b at the end of the pass.
        a.sprites.swap(b.sprites);
        a.project.swap(b.project);
    }
    QCOMPARE(prompts.count(), 0);
}

void TestSff::compressingCacheSavesThePayloads_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<uint>("version");
    // The sources bring different payloads into the cache: PCX from 1.01, LZ5 and RLE8 from 2.01,
    // and raw pixels. Each is saved in all three versions, which makes nine rows.
    const struct {
        const char* name;
        QByteArray bytes;
    } sources[] = { { "1.01", v1Archive() }, { "2.01", v2Archive() },
        { "raw pixels", v2OneSprite(3, 2, 0, 8, QByteArray::fromHex("010203040506")) } };
    for (const auto& src : sources) {
        for (const uint v : { uint(SFFVersion101), uint(SFFVersion200), uint(SFFVersion201) }) {
            QTest::addRow("%s as %s", src.name, qPrintable(sffVersionText(v))) << src.bytes << v;
        }
    }
}

// A cache that compresses plain payloads (the application's default) keeps
// its own zlib form of them: a save writes the payloads, whether it encodes
// them or copies what an earlier save left in the cache.
void TestSff::compressingCacheSavesThePayloads()
{
    QFETCH(QByteArray, source);
    QFETCH(uint, version);
    PromptRecorder prompts;
    Archive a(QProjectStage, QStreamCacheMemory, true);
    QVERIFY(a->fromFile(fixture("packed.sff", source)));
    // An edited image is a plain payload too.
    QSprite* extra = a->add();
    extra->setItem(QSubItem(7, 7));
    extra->setImage(rgbImage(3, 3), NoShare);
    // A version 1 archive warns that the image will be made indexed.
    prompts.clear();
    const QStringList start = describe(a.get(), false);
    // Both passes are real saves and not copies, so the first replaces the payloads in the cache
    // and the second starts from what it left there.
    for (int save = 1; save <= 2; ++save) {
        const QString out = path(QStringLiteral("packed-%1.sff").arg(save));
        QVERIFY(a->toFile(out, version, false));
        Archive b(QProjectStage);
        QVERIFY(b->fromFile(out));
        QCOMPARE(b->count(), a->count());
        QCOMPARE(describe(b.get(), false), start);
    }
    QCOMPARE(prompts.count(), 0);
}

void TestSff::payloadCodesByVersion()
{
    Archive a;
    QImage indexed(3, 1, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, i / 2);
    indexed.setColorTable(table);
    indexed.fill(4);
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 20, 30));
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 40));
    QRGBA few[256];
    // Ten different colours and a repeated tail: the palette counts 32 colours, which makes its
    // sprites candidates for five-bit data.
    for (int i = 0; i < 256; ++i)
        few[i] = i < 10 ? QRGBA(uchar(i), 1, 1) : QRGBA(9, 9, 9);
    QSpritePalette* five = a->addPalette(few, 0, 2, 2);
    QCOMPARE(five->colorCount(), ushort(32));

    QList<QImage> images { indexed, rgb, argb, indexed, rgb };
    for (int i = 0; i < images.size(); ++i) {
        QSprite* s = a->add();
        s->setItem(QSubItem(0, i));
        s->setImage(images.at(i), NoShare);
    }
    a->at(3)->setPalette(five);
    // An RGB32 sprite with a 32-colour palette is not five-bit data.
    a->at(4)->setPalette(five);

    QVERIFY(a->toFile(path("codes201.sff"), SFFVersion201, true));
    const V2File f201(readFile(path("codes201.sff")));
    QList<int> codes, depths;
    for (const QSFFv2Sprite& n : f201.sprites) {
        codes << n.compression;
        depths << n.depth;
    }
    // In 2.01 the code follows the image: 10 for 8-bit indexed, 11 for RGB and 12 for ARGB. Sprite
    // 3 has the 32-colour palette and only pixels of value 4, so it goes as five-bit LZ5, code 4.
    // Sprite 4 has the same palette but is RGB and stays at 11.
    QCOMPARE(codes, (QList<int> { 10, 11, 12, 4, 11 }));
    QCOMPARE(depths, (QList<int> { 8, 24, 32, 5, 24 }));
    QCOMPARE(f201.header.version, quint32(SFFVersion201));
    QCOMPARE(f201.h.compatibleVersion, quint32(SFFVersion201));

    // 2.00 holds indexed sprites only: the others are quantized first.
    PromptRecorder prompts;
    QVERIFY(a->toFile(path("codes200.sff"), SFFVersion200, true));
    const V2File f200(readFile(path("codes200.sff")));
    codes.clear();
    for (const QSFFv2Sprite& n : f200.sprites)
        codes << n.compression;
    // The quantized sprites have few colours: their new palettes are five-bit.
    QCOMPARE(codes, (QList<int> { 2, 4, 4, 4, 4 }));
    // Although this save is a copy, quantizing changes the open archive as well: its sprite is
    // indexed from now on and has a palette.
    QCOMPARE(a->at(1)->imageInfo().format, QImage::Format_Indexed8);
    QVERIFY(a->at(1)->palette());
    Archive b;
    QVERIFY(b->fromFile(path("codes200.sff")));
    // Quantized colours start at entry 1: entry 0 stays the clear one.
    QCOMPARE(b->at(1)->image(Default).pixel(1, 0), qRgb(10, 20, 30));
    QCOMPARE(b->at(1)->image(QSpriteImagePalette(0)).pixelIndex(1, 0), 1);
}

void TestSff::fiveBitOnlyWhenEveryPixelFits_data()
{
    QTest::addColumn<uint>("version");
    QTest::addColumn<QByteArray>("pixels");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("code");
    // 1f is 31, the largest value that fits in five bits.
    const QByteArray small = hexBytes("00 01 1e 1f 05 05");
    // 32 is the first value five bits cannot hold: it used to come back as 0.
    const QByteArray edge = hexBytes("00 01 1f 20 05 05");
    const QByteArray high = hexBytes("00 c8 ff 07 07 07");
    // Five-bit data is written as LZ5 in both versions. A single pixel above 31 sends the whole
    // sprite to 8 bits, which means PNG8 in 2.01 and RLE8 in 2.00.
    QTest::newRow("2.01 below 32") << uint(SFFVersion201) << small << 5 << int(SFFLZ5);
    QTest::newRow("2.00 below 32") << uint(SFFVersion200) << small << 5 << int(SFFLZ5);
    QTest::newRow("2.01 with 32") << uint(SFFVersion201) << edge << 8 << int(SFFPNG8);
    QTest::newRow("2.00 with 32") << uint(SFFVersion200) << edge << 8 << int(SFFRLE8);
    QTest::newRow("2.01 with 200 and 255") << uint(SFFVersion201) << high << 8 << int(SFFPNG8);
    QTest::newRow("2.00 with 200 and 255") << uint(SFFVersion200) << high << 8 << int(SFFRLE8);
}

void TestSff::fiveBitOnlyWhenEveryPixelFits()
{
    QFETCH(uint, version);
    QFETCH(QByteArray, pixels);
    QFETCH(int, depth);
    QFETCH(int, code);
    Archive a;
    // A palette whose tail repeats counts 32 colours, whatever the pixels.
    QRGBA colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = i < 20 ? QRGBA(uchar(i * 10), 5, 5) : QRGBA(1, 2, 3);
    QSpritePalette* pal = a->addPalette(colors, 0, 1, 1);
    QCOMPARE(pal->colorCount(), ushort(32));
    QImage img(3, 2, QImage::Format_Indexed8);
    img.setColorCount(256);
    // Copied row by row: the source is packed in threes, while each scan line of the image is
    // padded to four bytes.
    for (int y = 0; y < 2; ++y)
        std::memcpy(img.scanLine(y), pixels.constData() + 3 * y, 3);
    QSprite* s = a->add();
    s->setImage(img, NoShare);
    s->setPalette(pal);
    const QByteArray rows = rowsHex(s->image(QSpriteImagePalette(0)));

    // Saved twice: the second save takes the stored payload as it is.
    for (const QString& name : { QStringLiteral("five-a.sff"), QStringLiteral("five-b.sff") }) {
        QVERIFY(a->toFile(path(name), version, false));
        const V2File f(readFile(path(name)));
        QCOMPARE(int(f.sprites.at(0).depth), depth);
        QCOMPARE(int(f.sprites.at(0).compression), code);
        Archive b;
        QVERIFY(b->fromFile(path(name)));
        QCOMPARE(rowsHex(b->at(0)->image(QSpriteImagePalette(0))), rows);
    }
    // The first save encodes the image and the second writes the stored payload; the two files
    // must not differ in a single byte.
    QCOMPARE(readFile(path("five-b.sff")), readFile(path("five-a.sff")));
}

void TestSff::quantizedSpritesTakeTheirNewPalette_data()
{
    QTest::addColumn<uint>("version");
    QTest::newRow("1.01") << uint(SFFVersion101);
    QTest::newRow("2.00") << uint(SFFVersion200);
}

void TestSff::quantizedSpritesTakeTheirNewPalette()
{
    QFETCH(uint, version);
    PromptRecorder prompts;
    Archive a(QProjectStage);
    // Two palettes of colours the RGB image does not have.
    QRGBA grey[256], blue[256];
    // Neither ramp has the red, green and yellow used below, so a quantized sprite left on its old
    // palette would show wrong colours.
    for (int i = 0; i < 256; ++i) {
        grey[i] = QRGBA(uchar(i), uchar(i), uchar(i));
        blue[i] = QRGBA(0, 0, uchar(i));
    }
    QSpritePalette* p = a->addPalette(grey, 0, 5, 0);
    QSpritePalette* q = a->addPalette(blue, 0, 5, 1);
    QImage indexed(2, 2, QImage::Format_Indexed8);
    indexed.setColorCount(256);
    indexed.fill(9);
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(255, 0, 0));
    rgb.setPixel(1, 0, qRgb(0, 255, 0));
    rgb.setPixel(0, 1, qRgb(0, 0, 255));
    rgb.setPixel(1, 1, qRgb(255, 255, 0));
    // Sprite 0 had an 8-bit image and palette P, then was given the RGB one;
    // sprite 1 shares that image with palette Q; sprite 2 stays 8-bit on P.
    QSprite* s0 = a->add();
    s0->setImage(indexed, NoShare);
    s0->setPalette(p);
    s0->setImage(rgb, NoShare);
    // Setting an image leaves the palette alone, so the sprite now pairs an RGB image with a
    // palette that lacks its colours.
    QCOMPARE(s0->palette(), p);
    // The copy lands at index 1 and shares the image record, so the save has one image to convert
    // for two sprites with different palettes.
    s0->duplicate();
    QSprite* s1 = a->at(1);
    s1->setItem(QSubItem(0, 1));
    s1->setPalette(q);
    QCOMPARE(s1->imageData(), s0->imageData());
    QSprite* s2 = a->add();
    s2->setItem(QSubItem(0, 2));
    s2->setImage(indexed, NoShare);
    s2->setPalette(p);
    const QStringList start = describe(a.get(), false);

    QVERIFY(a->toFile(path("quant.sff"), version, false));
    QCOMPARE(s0->imageInfo().format, QImage::Format_Indexed8);
    QVERIFY(s0->palette() != p);
    // One converted image means one new palette: both sprites that share the image move to it,
    // whatever palette each had before. Sprite 2 was indexed already and keeps its own.
    QCOMPARE(s1->palette(), s0->palette());
    QCOMPARE(s2->palette(), p);
    QCOMPARE(describe(a.get(), false), start);
    Archive b(QProjectStage);
    QVERIFY(b->fromFile(path("quant.sff")));
    QCOMPARE(describe(b.get(), false), start);
    // The conversion is one undo step.
    const int palettes = a->paletteCount();
    // A single undo() must bring back the RGB image, the two different palettes and the shared
    // record, and take the new palette out again, hence one palette fewer.
    a->undo();
    QCOMPARE(s0->imageInfo().format, QImage::Format_RGB32);
    QCOMPARE(s0->palette(), p);
    QCOMPARE(s1->palette(), q);
    QCOMPARE(s1->imageData(), s0->imageData());
    QCOMPARE(a->paletteCount(), palettes - 1);
}

void TestSff::parallelSaveMatchesOneThread_data()
{
    QTest::addColumn<uint>("version");
    QTest::newRow("1.01") << uint(SFFVersion101);
    QTest::newRow("2.00") << uint(SFFVersion200);
    QTest::newRow("2.01") << uint(SFFVersion201);
}

void TestSff::parallelSaveMatchesOneThread()
{
    QFETCH(uint, version);
    PromptRecorder prompts;
    // Many payloads of every kind: LZ5, RLE8 and raw pixels of varied sizes,
    // five-bit sprites with and without wider pixels, RGB and ARGB images,
    // links, decompress-on-load flags and palettes sharing colours.
    auto build = [](QSprites* s) {
        QRGBA few[256], full[256];
        for (int i = 0; i < 256; ++i) {
            few[i] = i < 24 ? QRGBA(uchar(i * 10), uchar(255 - i), 7) : QRGBA(3, 3, 3);
            full[i] = QRGBA(uchar(i), uchar(i * 3), uchar(255 - i));
        }
        QSpritePalette* five = s->addPalette(few, 0, 1, 1);
        QSpritePalette* wide = s->addPalette(full, 0, 1, 2);
        s->addPalette(few, 0, 2, 0);
        for (int i = 0; i < 48; ++i) {
            QSprite* sp = s->add();
            sp->setItem(QSubItem(i / 10, i % 10));
            sp->setOffset(QPoint(i, -i));
            QImage img;
            switch (i % 6) {
            case 0:
            case 1:
                img = structuredIndexedImage(17 + i, 9 + i / 2, 32, quint32(i + 1));
                break;
            case 2:
                img = structuredIndexedImage(40, 30 + i, 256, quint32(i + 1));
                break;
            case 3:
                img = rgbImage(5 + i % 7, 4 + i % 5);
                break;
            case 4:
                img = rgbImage(6, 6).convertToFormat(QImage::Format_ARGB32);
                img.setPixel(2, 2, qRgba(0, 0, 0, 0));
                break;
            default:
                img = noisyIndexedImage(23, 11, 64, quint32(i));
                break;
            }
            sp->setImage(img, NoShare);
            // Only the images of case 2 get the 256-colour palette. The noisy images go with the
            // 32-colour one, which gives sprites whose palette allows five bits although their
            // pixels may not.
            sp->setPalette(i % 6 == 2 ? wide : five);
            if (i % 4 == 1)
                sp->setFlag(DecompressOnLoad, true);
            // This holds for i = 8, 17, 26, 35 and 44 and adds five sprites that share an image,
            // so the archive ends up with 53.
            if (i % 9 == 8)
                sp->duplicate();
        }
    };
    // The reference: every payload encoded on one worker, one after another.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With a single thread both saves would run the same way and the comparison would show
    // nothing.
    QVERIFY(threads > 1);
    Archive one;
    build(one.get());
    pool->setMaxThreadCount(1);
    const bool savedOne = one->toFile(path("one.sff"), version, false);
    // The pool belongs to the whole program. The count is put back before the result is checked,
    // since a failing QVERIFY returns at once and would leave the later tests with one thread.
    pool->setMaxThreadCount(threads);
    QVERIFY(savedOne);
    // A second archive is needed: the save above stored its encoded payloads in the cache of the
    // first one, and saving that again would copy them instead of encoding.
    Archive many;
    build(many.get());
    QVERIFY(many->toFile(path("many.sff"), version, false));
    const QByteArray bytes = readFile(path("many.sff"));
    QCOMPARE(bytes.size(), readFile(path("one.sff")).size());
    QVERIFY(bytes == readFile(path("one.sff")));
    // The payloads kept for the next save are the same as well.
    QCOMPARE(describe(many.get()), describe(one.get()));
    for (int i = 0; i < one->count(); ++i) {
        QStreamCacheItem* a = one->at(uint(i))->imageData()->item;
        QStreamCacheItem* b = many->at(uint(i))->imageData()->item;
        QCOMPARE(many->streamCache()->itemFilter(b), one->streamCache()->itemFilter(a));
        QCOMPARE(many->streamCache()->itemRawData(b), one->streamCache()->itemRawData(a));
    }
    Archive back;
    QVERIFY(back->fromFile(path("many.sff")));
    QCOMPARE(back->count(), one->count());
}

void TestSff::saveGoesOnWhileThePoolIsBusy()
{
    // Every thread of the pool is held by other work until the save is done:
    // the saving thread encodes the payloads itself.
    Archive a;
    QVERIFY(a->fromFile(fixture("busy.sff", v2Archive())));
    QThreadPool* pool = QThreadPool::globalInstance();
    // Each blocking job releases started once it runs and then waits on release. Acquiring started
    // for all threads proves that none is idle before the saves begin.
    QSemaphore release;
    QSemaphore started;
    const int threads = pool->maxThreadCount();
    for (int k = 0; k < threads; ++k) {
        pool->start([&]() {
            started.release();
            release.acquire();
        });
    }
    started.acquire(threads);
    PromptRecorder prompts;
    // The results are only noted here. A QVERIFY that failed at this point would return while the
    // jobs still wait on semaphores of this function, which they hold by reference; they are let
    // go and waited for first.
    const bool v1 = a->toFile(path("busy1.sff"), SFFVersion101, true);
    const bool v2 = a->toFile(path("busy2.sff"), SFFVersion200, true);
    release.release(threads);
    pool->waitForDone();
    QVERIFY(v1);
    QVERIFY(v2);
    Archive b;
    QVERIFY(b->fromFile(path("busy2.sff")));
    QCOMPARE(describe(b.get()), describe(a.get()));
}

void TestSff::savedPayloadsReplaceCache()
{
    Archive a;
    const QString in = fixture("cache.sff", v2Archive());
    QVERIFY(a->fromFile(in));
    QStreamCache* cache = a->streamCache();
    QSpriteImageData* d2 = a->at(2)->imageData();
    // A copy changes neither the name nor the cached payloads.
    QVERIFY(a->toFile(path("copy.sff"), SFFVersion201, true));
    // With true as the last argument the save writes a copy: the archive keeps its name, its cache
    // and its unmodified state. With false, as below, it takes over the new name.
    QCOMPARE(a->fileName(), in);
    QCOMPARE(cache->itemFilter(d2->item), QStreamCacheFilterRLE8);
    QVERIFY(!a->isModified());
    // A save keeps the encoded bytes for the next one.
    QVERIFY(a->toFile(path("saved.sff"), SFFVersion201, false));
    QCOMPARE(a->fileName(), path("saved.sff"));
    // Its palette has 32 colours: five-bit, LZ5.
    QCOMPARE(cache->itemFilter(d2->item), QStreamCacheFilterLZ5);
    QCOMPARE(rowsHex(a->at(2)->image(QSpriteImagePalette(0))), QByteArray("07 07 07 / 07 09 1f"));
    // Stored bytes in the target form are written as they are.
    QVERIFY(a->toFile(path("again.sff"), SFFVersion201, false));
    QCOMPARE(readFile(path("again.sff")), readFile(path("saved.sff")));
}

// A save stores each sprite's new encoding back into the cache. In a file
// cache each replacement used to cut the old bytes out of the file at once,
// moving every later payload down: the save of n sprites moved the file n
// times. The payloads not yet replaced now stay where they are until the
// save is done, and the file is compacted once at its end.
void TestSff::savedPayloadsMoveTheCacheFileOnce()
{
    Archive a(0, QStreamCacheFile);
    QRGBA colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = QRGBA(uchar(i), uchar(255 - i), 0);
    QSpritePalette* pal = a->addPalette(colours, 0, 1, 1);
    constexpr int Sprites = 12;
    for (int i = 0; i < Sprites; ++i) {
        // Widths from 8 to 19 and fill values from 40 to 51 make each image different, so every
        // sprite has a payload of its own in the cache file.
        QImage img(8 + i, 5, QImage::Format_Indexed8);
        img.setColorCount(256);
        img.fill(uint(40 + i));
        QSprite* s = a->add();
        s->setImage(img, NoShare);
        s->setPalette(pal);
        s->setItemIndex(i);
    }
    QStreamCache* cache = a->streamCache();
    // Where each payload lies in the cache file before the save, looked up by its cache item.
    QHash<QStreamCacheItem*, quint64> before;
    for (int i = 0; i < Sprites; ++i)
        before.insert(a->at(uint(i))->imageData()->item, a->at(uint(i))->imageData()->item->offset);
    QList<QImage> images;
    for (int i = 0; i < Sprites; ++i)
        images << a->at(uint(i))->image(Default);

    // The payloads are stored back in sprite order, after the palettes.
    int moved = 0;
    connect(a.get(), &QSprites::progress, this, [&](uint pos, uint, bool&) {
        // The position counts the palettes first. With one palette, position 3 means that two
        // sprites are stored, so the payloads from sprite 2 on must still be at their old offsets.
        // The lower bound of 0 covers the call made before the palette.
        const int stored = std::max(0, int(pos) - a->paletteCount());
        for (int i = stored; i < Sprites; ++i) {
            QStreamCacheItem* item = a->at(uint(i))->imageData()->item;
            if (item->offset != before.value(item))
                ++moved;
        }
    });
    QVERIFY(a->toFile(path("stored.sff"), SFFVersion200, false));
    QCOMPARE(moved, 0);
    for (int i = 0; i < Sprites; ++i) {
        // The palette has 256 different colours, so 2.00 writes RLE8. Finding that filter in the
        // cache shows that each payload really was replaced, and the images must still decode to
        // the same pixels.
        QCOMPARE(cache->itemFilter(a->at(uint(i))->imageData()->item), QStreamCacheFilterRLE8);
        QCOMPARE(a->at(uint(i))->image(Default), images.at(i));
    }
    // Compact: nothing is left of the payloads replaced.
    qint64 stored = 0;
    for (QStreamCacheItem* item : std::as_const(cache->items))
        stored += item->size;
    QCOMPARE(QFileInfo(cache->fileName()).size(), stored);
}

void TestSff::linksInBothLayouts()
{
    Archive a;
    QImage img(2, 1, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(3);
    QRGBA c1[256], c2[256];
    for (int i = 0; i < 256; ++i) {
        c1[i] = QRGBA(uchar(i), 0, 0);
        c2[i] = QRGBA(0, uchar(i), 0);
    }
    QSpritePalette* p1 = a->addPalette(c1, 0, 1, 1);
    QSpritePalette* p2 = a->addPalette(c2, 0, 1, 2);
    QSpritePalette* p3 = a->addPalette(c1, 0, 1, 3);
    p3->setColors(p1->colors(), Share); // shares p1's colour record
    QSprite* s0 = a->add();
    s0->setImage(img, NoShare);
    s0->setPalette(p1);
    s0->duplicate();
    QSprite* s1 = a->at(1);
    s1->setItemIndex(1);
    s1->setPalette(p2);
    QCOMPARE(s1->imageData(), s0->imageData());

    QVERIFY(a->toFile(path("l2.sff"), SFFVersion201, true));
    const V2File f(readFile(path("l2.sff")));
    // A version 2 link concerns the image alone: sprite 1 is written without data and still names
    // a palette of its own, index 1.
    QCOMPARE(f.sprites.at(1).compression, quint8(SFFLinked));
    QCOMPARE(f.sprites.at(1).length, 0u);
    QCOMPARE(f.sprites.at(1).palette, quint16(1));
    // Palettes are linked in the same way: the third shares the first one's colour record and is
    // written with no data and a link to palette 0.
    QCOMPARE(f.palettes.at(2).length, 0u);
    QCOMPARE(f.palettes.at(2).link, quint16(0));

    // Version 1 links need the same palette too: both are written in full.
    QVERIFY(a->toFile(path("l1.sff"), SFFVersion101, true));
    const QList<QSFFv1SubHeader> subs = v1Subfiles(readFile(path("l1.sff")));
    QVERIFY(subs.at(0).length > 0);
    QVERIFY(subs.at(1).length > 0);
}

void TestSff::refusesWhatCannotBeWritten_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The two messages about empty items count from 1: the emptied sprite is at(1) and is reported
    // as index 2, the only palette as index 1. The messages about saving a sprite count from 0.
    QTest::newRow("empty sprite")
        << "sprite"
        << "Empty sprite!"
        << "The sprite at index 2 is empty. You can't save a SFF file with "
           "an empty sprite.";
    QTest::newRow("empty palette") << "palette"
                                   << "Empty palette!"
                                   << "The palette at index 1 is empty. You can't save a SFF file "
                                      "with an empty palette.";
    QTest::newRow("unknown version") << "version"
                                     << "Sprite saving error"
                                     << "SFF version '3.0.0.0' not supported";
    QTest::newRow("unknown version held") << "held"
                                          << "Sprite saving error"
                                          << "SFF version '1.0.0.0' not supported";
    // Nothing stored for a payload already in the target form: aborted
    // instead of written as a link to sprite 0.
    QTest::newRow("empty stored payload") << "stored"
                                          << "Sprite saving error"
                                          << "An error occurred when saving the sprite 0.\nCan't "
                                             "compress the image.";
    QTest::newRow("null image in version 1") << "null"
                                             << "Sprite saving error"
                                             << "An error occurred when saving the sprite 0.\nThe "
                                                "image is empty.";
}

void TestSff::refusesWhatCannotBeWritten()
{
    QFETCH(QString, what);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Archive a;
    QVERIFY(a->fromFile(fixture("src.sff", v2Archive())));
    const QString out = path("refused.sff");
    // The rows share this name, and the check at the end relies on the file not being there
    // beforehand.
    QFile::remove(out);
    uint version = SFFVersion201;
    QStreamCache* cache = a->streamCache();
    QSpriteImageData* d0 = a->at(0)->imageData();
    if (what == "sprite") {
        a->at(1)->setImage(QImage());
    } else if (what == "palette") {
        QByteArray bytes = v2Archive();
        bytes[512 + 12] = 0; // palette data length 0, linked to itself: no colours
        bytes[512 + 13] = 0;
        QVERIFY(a->fromFile(fixture("nopal.sff", bytes)));
    } else if (what == "version") {
        version = 0x03000000;
    } else if (what == "held") {
        a->setVersion(0x01000000);
        // Version 0 asks for the version the archive holds, which the line above set to one that
        // cannot be written.
        version = 0;
    } else if (what == "stored") {
        // LZ5 is the form that 2.01 picks for this sprite, with its 32-colour palette and small
        // pixels. The save would therefore take the stored bytes as they are, and there are none.
        cache->setItemData(d0->item, QByteArray(), QStreamCacheFilterLZ5, d0);
    } else if (what == "null") {
        // Here the payload is stored as plain, so it has to be encoded as a PCX for 1.01, and
        // there is no image to encode.
        cache->setItemData(d0->item, QByteArray(), QStreamCacheFilterNone, d0);
        version = SFFVersion101;
    }
    // Read after the cases above, since the held case changes the version on purpose and the
    // palette case loads another file.
    const uint before = a->getVersion();
    PromptRecorder prompts;
    QVERIFY(!a->toFile(out, version, false));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, title);
    QCOMPARE(prompts.last().text, text);
    QVERIFY(!QFile::exists(out));
    // After a refused version the archive must still hold the one it had, and not the value passed
    // to the save.
    if (what == "version" || what == "held")
        QCOMPARE(a->getVersion(), before);
}

void TestSff::failedSaveKeepsOldFile()
{
    Archive a;
    QVERIFY(a->fromFile(fixture("old.sff", v2Archive())));
    const QByteArray old = readFile(path("old.sff"));
    QStreamCache* cache = a->streamCache();
    // Sprite 2 loses its payload, which makes the save fail. Its target is the file the archive
    // was loaded from, so writing in place would destroy the source.
    cache->setItemData(a->at(2)->imageData()->item, QByteArray(), QStreamCacheFilterNone, nullptr);
    PromptRecorder prompts;
    QVERIFY(!a->toFile(path("old.sff"), SFFVersion201, false));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(readFile(path("old.sff")), old);
    // The wildcard and the hidden flag would also find a partly written file left next to the
    // target.
    QCOMPARE(QDir(dir.path()).entryList({ "old.sff*" }, QDir::Files | QDir::Hidden),
        QStringList { "old.sff" });
}

void TestSff::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<quint32>("version");
    QTest::newRow("1.01") << quint32(SFFVersion101);
    QTest::newRow("2.00") << quint32(SFFVersion200);
    QTest::newRow("2.01") << quint32(SFFVersion201);
}

// The disk fills up while the archive is written: the save fails and the
// previous file stays whole.
void TestSff::fullDiskKeepsOldFile()
{
    QFETCH(quint32, version);
    const QString p = fixture("full.sff", v2Archive());
    const QByteArray old = readFile(p);
    Archive a;
    QVERIFY(a->fromFile(p));
    // A sprite of noise, which no payload compresses, makes the new file
    // far larger than the old one.
    QImage noise(256, 256, QImage::Format_Indexed8);
    noise.setColorTable(a->paletteAt(0)->colorTable());
    // A fixed seed makes the same noise in every run. It is 256 x 256 = 65536 bytes of pixels, far
    // more than the 4096 bytes the limit below allows beyond the old size.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.scanLine(y)[x] = uchar(random.bounded(256));
    QSprite* extra = a->add();
    extra->setItem(QSubItem(9, 9));
    extra->setImage(noise, NoShare);
    extra->setPalette(a->paletteAt(0));
    PromptRecorder prompts;
    {
        // The block confines the limit to the save, so that the checks after it run without one.
        FileSizeLimit limit(old.size() + 4096);
        QVERIFY(!a->toFile(p, version, false));
    }
    QCOMPARE(readFile(p), old);
    QCOMPARE(QDir(dir.path()).entryList({ "full.sff*" }, QDir::Files | QDir::Hidden),
        QStringList { "full.sff" });
}

void TestSff::cancelAtEveryStepKeepsOldFile()
{
    const QByteArray old = v1Archive();
    for (quint32 v : { quint32(SFFVersion101), quint32(SFFVersion200), quint32(SFFVersion201) }) {
        // k is the progress call to refuse, one later in each pass, with the old file and a new
        // archive every time. The loop has no bound of its own: it ends once k lies past the last
        // call and the save goes through.
        for (int k = 0;; ++k) {
            const QString p = fixture("cancel.sff", old);
            Archive a;
            QVERIFY(a->fromFile(p));
            QList<QPair<uint, uint>> calls;
            connect(a.get(), &QSprites::progress, a.get(), [&](uint pos, uint max, bool& allow) {
                calls.append({ pos, max });
                allow = int(calls.size()) - 1 != k;
            });
            const bool saved = a->toFile(p, v, false);
            // The total comes once, then 0.
            QCOMPARE(calls.first(), qMakePair(0u, uint(a->count() + a->paletteCount())));
            for (int i = 1; i < calls.size(); ++i)
                QCOMPARE(calls.at(i).second, 0u);
            if (saved) {
                // A save may only succeed when no call was refused. If it went on after a refusal,
                // k would be smaller than the number of calls.
                QCOMPARE(k, int(calls.size()));
                break;
            }
            QCOMPARE(readFile(p), old);
            QCOMPARE(a->fileName(), p);
        }
    }
}

void TestSff::characterOrderWarning()
{
    Archive a;
    QImage img(1, 1, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(1);
    QRGBA c[256];
    QSpritePalette* p11 = a->addPalette(c, 0, 1, 1);
    // One differing colour is enough to make the second palette's contents different from the
    // first.
    c[1] = QRGBA(1, 1, 1);
    QSpritePalette* other = a->addPalette(c, 0, 2, 0);
    // Sprites 0, 1, 3 and 4 use palette 1,1 and sprite 2 uses the other one. Item 0,0 comes last,
    // behind three sprites that use its palette.
    const QList<QPair<QSubItem, QSpritePalette*>> list { { { 5, 0 }, p11 }, { { 6, 0 }, p11 },
        { { 7, 0 }, other }, { { 8, 0 }, p11 }, { { 0, 0 }, p11 } };
    for (const auto& e : list) {
        QSprite* s = a->add();
        s->setImage(img, NoShare);
        s->setItem(e.first);
        s->setPalette(e.second);
    }
    QList<QList<uint>> seen;
    connect(a.get(), &QSprites::orderMustBeChanged, a.get(), [&](QList<uint> l) { seen << l; });
    QVERIFY(a->toFile(path("order.sff"), SFFVersion101, true));
    // Sprites 0 and 3 use palette 1,1, stand before 0,0 and do not follow a sprite with the same
    // palette. Sprite 1 does follow one and is not listed.
    QCOMPARE(seen, (QList<QList<uint>> { { 0, 3 } }));
    seen.clear();
    // The same order saved as version 2, where each sprite names its palette by index, brings no
    // warning.
    QVERIFY(a->toFile(path("order2.sff"), SFFVersion201, true));
    QVERIFY(seen.isEmpty());
}

void TestSff::damagedFilesNeverCrash()
{
    // Every truncation and single-byte changes of both fixtures load or fail
    // cleanly; whatever loads decodes and saves without reading out of bounds.
    const int oldLimit = QImageReader::allocationLimit();
    // A damaged size field can ask for a huge image. The limit, in megabytes, makes QImageReader
    // refuse such images; it holds for the whole process and is therefore put back after the loop.
    QImageReader::setAllocationLimit(16);
    PromptRecorder prompts;
    // The fixed seed makes the same damaged files in every run, so a failure can be repeated.
    QRandomGenerator rng(20261213);
    const QString p = path("damaged.sff");
    int loaded = 0;
    for (const QByteArray& good : { v2Archive(), v1Archive() }) {
        QList<QByteArray> cases;
        // One case for each length from the empty file to one byte short of the whole.
        for (int n = 0; n < good.size(); ++n)
            cases << good.left(n);
        for (int m = 0; m < 1000; ++m) {
            QByteArray bad = good;
            const int at = int(rng.bounded(quint32(bad.size())));
            // The random value runs from 1 to 255. Since 0 is left out, the XOR always changes the
            // byte and no case equals the good file.
            bad[at] = char(bad[at] ^ char(1 + rng.bounded(255u)));
            cases << bad;
        }
        for (int c = 0; c < cases.size(); ++c) {
            writeFile(p, cases.at(c));
            Archive a;
            if (!a->fromFile(p))
                continue;
            ++loaded;
            for (int i = 0; i < a->count(); ++i)
                a->at(uint(i))->image(Remapped);
            // Only case 0, 25, 50 and so on is saved, as a copy and in the version the archive
            // holds. The result is not checked, because a save of damaged content may be refused.
            if (c % 25 == 0)
                a->toFile(path("damaged-out.sff"), 0, true);
        }
    }
    QImageReader::setAllocationLimit(oldLimit);
    // A loader that refused nearly everything would pass the loop without decoding much, so a
    // minimum of loaded files is required.
    QVERIFY(loaded > 100);
}

// Corpus: every archive of the sample content.
namespace {

QStringList corpusArchives()
{
    QStringList out;
    QDirIterator it(corpusPath("mugen11a"), { "*.sff" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    // QDirIterator promises no order; sorting makes the tests go through the archives in the same
    // one each time.
    out.sort();
    return out;
}

// One entry of such a list: the source image, the item number it was given and the position of its
// axis within that image.
struct ListedSprite {
    QString file;
    int group;
    int index;
    int x;
    int y;
};

// The sprite-maker lists of version 1 archives: file, group, index, x, y on
// five lines each, after the archive's name.
QList<ListedSprite> readV1List(const QString& listPath)
{
    QList<ListedSprite> out;
    QFile f(listPath);
    // A list that cannot be opened gives no entries, and the caller passes over it.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QStringList lines;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        QString l = QString::fromLatin1(raw).trimmed();
        if (l.isEmpty() || l.startsWith(QLatin1Char(';')) || l.startsWith(QLatin1Char('#')))
            continue;
        // A comment may also follow a value: "12 ; note" is kept as "12".
        lines << l.section(QLatin1Char(';'), 0, 0).trimmed();
    }
    for (int i = 1; i + 4 < lines.size(); i += 5) {
        bool ok[4];
        ListedSprite s { lines.at(i), lines.at(i + 1).toInt(&ok[0]), lines.at(i + 2).toInt(&ok[1]),
            lines.at(i + 3).toInt(&ok[2]), lines.at(i + 4).toInt(&ok[3]) };
        // A value that is no number means that the five lines no longer line up. What follows
        // cannot be assigned, so reading stops and the entries found so far are returned.
        if (!(ok[0] && ok[1] && ok[2] && ok[3]))
            break;
        out << s;
    }
    return out;
}

} // namespace

void TestSff::corpusArchivesLoadAndMatchSources()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.sff");
    PromptRecorder prompts;
    for (const QString& file : corpusArchives()) {
        Archive a(QProjectCharacter);
        QVERIFY2(a->fromFile(file), qPrintable(file));
        QVERIFY2(a->count() > 0, qPrintable(file));
        for (int i = 0; i < a->count(); ++i) {
            QVERIFY2(a->at(uint(i))->imageData(), qPrintable(file + QString::number(i)));
            QVERIFY2(
                !a->at(uint(i))->image(Default).isNull(), qPrintable(file + QString::number(i)));
        }
    }
    QCOMPARE(prompts.count(), 0);

    // Version 1 archives against the PCX files their lists name.
    int compared = 0;
    const QDir work(corpusPath("mugen11a"));
    for (const char* list :
        { "work/fightfx/fightfx.txt", "work/fight/fight.txt", "work/system/system.txt" }) {
        const QList<ListedSprite> listed = readV1List(work.filePath(QLatin1String(list)));
        QFile lf(work.filePath(QLatin1String(list)));
        lf.open(QIODevice::ReadOnly);
        // The first line names the archive to compare with, relative to the same directory as the
        // images in the list.
        const QString target = QString::fromLatin1(lf.readLine()).trimmed();
        Archive a(QProjectStage);
        if (listed.isEmpty() || !a->fromFile(work.filePath(target)))
            continue;
        for (const ListedSprite& l : listed) {
            const int pos = a->find(0, l.group, l.index);
            if (pos < 0)
                continue;
            const QImage src = loadImage(work.filePath(l.file));
            if (src.isNull())
                continue;
            // The archive may hold the source cropped, its axis moved with it:
            // every source pixel lies at the same place relative to the axis,
            // and whatever was cropped away is clear.
            QSprite* s = a->at(uint(pos));
            const QImage img = s->image(QSpriteImagePalette(0));
            // The shift between source and archive image: with the axis at x 20 in the list and 12
            // in the archive, 8 columns were cropped on the left and source column 8 is archive
            // column 0.
            const int dx = l.x - s->offsetX();
            const int dy = l.y - s->offsetY();
            // The archive image must lie wholly within the source: a crop can only take away, so
            // neither a negative shift nor an overhang on the right or at the bottom is allowed.
            QVERIFY(dx >= 0 && dy >= 0);
            QVERIFY(dx + img.width() <= src.width() && dy + img.height() <= src.height());
            for (int y = 0; y < src.height(); ++y) {
                for (int x = 0; x < src.width(); ++x) {
                    const int sx = x - dx, sy = y - dy;
                    const bool inside = sx >= 0 && sy >= 0 && sx < img.width() && sy < img.height();
                    const int want = src.pixelIndex(x, y);
                    // What lies outside the archive image counts as index 0, the clear one, so a
                    // source pixel that was cropped away without being clear is reported.
                    const int got = inside ? img.pixelIndex(sx, sy) : 0;
                    // QFAIL leaves the test at the first difference, and the message names the
                    // sprite and the pixel in coordinates of the source image.
                    if (want != got)
                        QFAIL(qPrintable(QStringLiteral("%1 %2,%3 pixel %4,%5")
                                             .arg(l.file)
                                             .arg(l.group)
                                             .arg(l.index)
                                             .arg(x)
                                             .arg(y)));
                }
            }
            ++compared;
        }
    }
    // Lists, archives, items and images that cannot be found are passed over in silence above. The
    // minimum keeps the test from passing when hardly anything was compared.
    QVERIFY(compared > 50);
}

void TestSff::corpusArchivesSaveInEveryVersion()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.sff");
    PromptRecorder prompts;
    for (const QString& file : corpusArchives()) {
        Archive a(QProjectCharacter);
        QVERIFY(a->fromFile(file));
        const QStringList start = describe(a.get());
        // The three saves are copies and all start from the archive as loaded, unlike the chain in
        // roundTripThroughAllVersions(). 1.01, the version that is read back in another way, comes
        // last.
        for (quint32 v :
            { quint32(SFFVersion201), quint32(SFFVersion200), quint32(SFFVersion101) }) {
            const QString out = path("corpus.sff");
            QVERIFY2(a->toFile(out, v, true), qPrintable(file));
            // A character's 1.01 file gives sprites 0,0 and 9000,0 one
            // palette; read as a stage's, every sprite keeps its colours.
            Archive b(v == SFFVersion101 ? QProjectStage : QProjectCharacter);
            QVERIFY2(b->fromFile(out), qPrintable(file));
            QCOMPARE(b->count(), a->count());
            const QStringList now = describe(b.get());
            QCOMPARE(now, start);
        }
    }
    QCOMPARE(prompts.count(), 0);
}

QTEST_MAIN(TestSff)
#include "tst_sff.moc"
