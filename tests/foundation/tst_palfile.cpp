/*
 * Builds small palette files byte by byte in several formats and checks what loading makes of
 * them. The builders return the bytes, write() stores them in a temporary directory, and a wrapper
 * bound to a local array loads the path. Two ways of reading are compared: fromFile reports
 * success for a palette file its reader rejects and leaves zeros behind, while readPaletteFile
 * returns false and keeps the target as it was. Saving is covered by round trips through the
 * 768-byte ACT form.
 */
#include "corpus.h"
#include "foundation/palfile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

Q_DECLARE_METATYPE(QRGBA)

namespace {

// The start content is opaque and has no all-zero entry, so a cleared palette and a kept one can
// be told apart. Being a struct, it can also be copied whole by assignment, which a bare array
// cannot.
struct Palette {
    QRGBA colours[256];
    Palette()
    {
        for (int i = 0; i < 256; ++i)
            colours[i] = QRGBA(uchar(i), uchar(255 - i), uchar(i * 7), 255);
    }
};

// Uses the low 16 bits, high byte first: 0xC001 gives the bytes C0 01.
QByteArray bigEndian16(int v)
{
    return QByteArray(1, char((v >> 8) & 0xFF)) + QByteArray(1, char(v & 0xFF));
}

QByteArray bigEndian32(quint32 v)
{
    return bigEndian16(int(v >> 16)) + bigEndian16(int(v & 0xFFFF));
}

// Copies the bits with memcpy, as reading a float through an integer pointer is undefined.
// Building the bytes by shifts then makes the result independent of the host byte order: 0.5 gives
// 3F 00 00 00.
QByteArray floatBE(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return bigEndian32(bits);
}

// One ASE colour block: type 1, length, name "c" (UTF-16 with its zero),
// model, values, colour type.
QByteArray aseColour(const QByteArray& model, const QList<float>& values)
{
    // The explicit length of 4 is needed because the name contains zero bytes, at which a plain
    // string literal would end. The count of 2 is in UTF-16 units and includes the terminating
    // zero.
    QByteArray body = bigEndian16(2) + QByteArray("\0c\0\0", 4) + model;
    for (float v : values)
        body += floatBE(v);
    body += bigEndian16(2);
    // The length covers the body without the type and the length field. A grey block has 2 + 4 + 4
    // + 4 + 2 = 16 bytes of body.
    return bigEndian16(1) + bigEndian32(quint32(body.size())) + body;
}

QByteArray aseGroupStart()
{
    const QByteArray body = bigEndian16(2) + QByteArray("\0g\0\0", 4);
    return bigEndian16(0xC001) + bigEndian32(quint32(body.size())) + body;
}

QByteArray aseGroupEnd()
{
    // A group end has no body, so a reader must accept a length of 0.
    return bigEndian16(0xC002) + bigEndian32(0);
}

// The block count is a separate argument and is not checked against the content, so tests can
// announce more or fewer blocks than follow.
QByteArray aseFile(quint32 blocks, const QByteArray& content)
{
    return QByteArray("ASEF") + bigEndian16(1) + bigEndian16(0) + bigEndian32(blocks) + content;
}

// The chunk size is written as given, whatever the number of colours, so that tests can state a
// wrong one.
QByteArray riffFile(qint64 chunkSize, int colours)
{
    QByteArray b("RIFF");
    // The outer RIFF size stays 0, so these tests load only while the reader does not insist on
    // it.
    b += QByteArray(4, 0);
    b += "PAL data";
    for (int k = 0; k < 4; ++k)
        b += char((quint64(chunkSize) >> (8 * k)) & 0xFF);
    // The colour count is little-endian, so 256 becomes the bytes 00 01. With these four bytes the
    // header is 24 bytes long.
    b += QByteArray("\x00\x03", 2) + char(colours & 0xFF) + char(colours >> 8);
    // The value 0x55 in the flags byte is neither 0 nor 255, so it shows up wherever flags end up
    // as alpha.
    for (int i = 0; i < colours; ++i)
        b += QByteArray(1, char(i)) + char(100) + char(200) + char(0x55); // r, g, b, flags
    return b;
}

QImage trueColourLoader(const QString& path)
{
    return QImage(path);
}

} // namespace

// Qt Test runs init() before each test and each data row, and cleanupTestCase() once after the
// last.
class TestPalFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();

    void actRoundTrip();
    void actLastEntryFirst();
    void readerChoice_data();
    void readerChoice();
    void riffReadsChunkMinusEight();
    void riffRefusesBadChunkSize_data();
    void riffRefusesBadChunkSize();
    void jascLinesByNumber();
    void painterLines();
    void acoColourSpaces();
    void aseGroupsAndModels();
    void aseStopsAtEndOfData();
    void indexedImagesThroughLoader();
    void failuresLeavePaletteAlone();
    void strictReading_data();
    void strictReading();
    void corpusActFiles();

private:
    // One directory serves the whole run and is deleted together with the test object. Names are
    // reused between tests, which works because write() truncates.
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& bytes);
};

QString TestPalFile::write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // An empty path makes the following load fail, so a file that could not be created shows up as
    // a test failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(bytes);
    // The QFile destructor flushes and closes the file on return, before the caller opens the path
    // for reading.
    return path;
}

void TestPalFile::init()
{
    // The loader is a global setting that outlives a test, so one that returned early on a failed
    // check would otherwise pass its loader on to the next.
    setPaletteImageLoader(nullptr);
}

void TestPalFile::cleanupTestCase()
{
    setPaletteImageLoader(nullptr);
}

void TestPalFile::actRoundTrip()
{
    Palette source;
    QRGBPalette writer(&source.colours);
    const QString path = dir.filePath("round.act");
    QVERIFY(writer.toFile(path));
    // 256 colours of three bytes each. Alpha is not stored, so loading has to supply it.
    QCOMPARE(QFileInfo(path).size(), 768);

    Palette loaded;
    QRGBPalette reader(&loaded.colours);
    // The spies are connected before the load and expect one pair for the whole file, not one for
    // each entry.
    QSignalSpy changing(&reader, &QRGBPalette::changing);
    QSignalSpy changed(&reader, &QRGBPalette::changed);
    QVERIFY(reader.fromFile(path));
    QCOMPARE(changing.count(), 1);
    QCOMPARE(changed.count(), 1);
    for (int i = 0; i < 256; ++i) {
        QRGBA expected = source.colours[i];
        // The source is opaque throughout, but loading makes entry 0 transparent.
        expected.a = i == 0 ? 0 : 255;
        QVERIFY2(loaded.colours[i] == expected, qPrintable(QString::number(i)));
    }
    QVERIFY(!writer.toFile(dir.filePath("no/such/dir/x.act")));
}

void TestPalFile::actLastEntryFirst()
{
    QByteArray act(768, 0);
    act[0] = 10;
    act[1] = 20;
    act[2] = 30;
    // Byte 765 = 3 * 255 is the red of the last triple. Triples are stored from entry 255 down, so
    // it belongs to entry 0.
    act[765] = 7;
    Palette p;
    QRGBPalette pal(&p.colours);
    QVERIFY(pal.fromFile(write("first.act", act)));
    QVERIFY(p.colours[255] == QRGBA(10, 20, 30, 255));
    QVERIFY(p.colours[0] == QRGBA(7, 0, 0, 0));

    // A short file is refused by the reader: all zero, still "loaded".
    QVERIFY(pal.fromFile(write("short.act", act.left(700))));
    QVERIFY(p.colours[255] == QRGBA(0, 0, 0, 0));
    QVERIFY(p.colours[0] == QRGBA(0, 0, 0, 0));
}

void TestPalFile::readerChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QRGBA>("colour");

    // Version 1, one record, colour space 0. Channels have 16 bits and are divided by 257, so 257
    // * 9 = 2313 gives 9.
    QByteArray aco = bigEndian16(1) + bigEndian16(1) + bigEndian16(0) + bigEndian16(257 * 9)
        + bigEndian16(257 * 8) + bigEndian16(257 * 7) + bigEndian16(0);
    QTest::newRow("ACO by upper-case suffix") << "x.ACO" << aco << 0 << QRGBA(9, 8, 7, 0);
    // The content decides before the suffix: the JASC header wins over .act. The first colour line
    // goes to entry 0 and the second to entry 1.
    QTest::newRow("JASC whatever the suffix")
        << "x.act" << QByteArray("JASC-PAL\r\n0100\r\n256\r\n1 2 3\r\n4 5 6\r\n") << 1
        << QRGBA(4, 5, 6, 255);
    // A chunk size of 16 means 8 bytes of colours, so both are read. The order is then reversed,
    // which puts the first colour in entry 255 with alpha 255 in place of the flags.
    QTest::newRow("RIFF by content")
        << "x.pal" << riffFile(16, 2) << 255 << QRGBA(0, 100, 200, 255);
    // The second line has no blanks after the colons and commas and carries an alpha value; both
    // spellings must be accepted.
    QTest::newRow("Painter by content")
        << "x.txt" << QByteArray("ROWS 16\nR: 1, G: 2, B: 3\nR:4,G:5,B:6 A:7\n") << 1
        << QRGBA(4, 5, 6, 7);
    // 0.5 * 255 = 127.5 is rounded up to 128. Alpha is 0 because this is entry 0.
    QTest::newRow("ASE by content")
        << "x.bin" << aseFile(1, aseColour("Gray", { 0.5f })) << 0 << QRGBA(128, 128, 128, 0);
    // The suffix is what follows the last dot, so .aco in the middle of the name does not select
    // the ACO reader.
    QTest::newRow("anything else is ACT")
        << "x.aco.txt" << QByteArray(768, 3) << 100 << QRGBA(3, 3, 3, 255);
}

void TestPalFile::readerChoice()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, entry);
    QFETCH(QRGBA, colour);
    Palette p;
    QRGBPalette pal(&p.colours);
    QVERIFY(pal.fromFile(write(name, content)));
    const QRGBA got = p.colours[entry];
    QVERIFY2(got == colour,
        qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.r).arg(got.g).arg(got.b).arg(got.a)));
}

void TestPalFile::riffReadsChunkMinusEight()
{
    // 256 colours, chunk size 4 + 1024 = 1028: 1020 bytes are read, so the
    // last stored colour is dropped and the first lands in entry 255.
    Palette p;
    QRGBPalette pal(&p.colours);
    QVERIFY(pal.fromFile(write("full.pal", riffFile(1028, 256))));
    // Stored colour k lands in entry 255 - k. Colours 0 to 254 fit into the 1020 bytes, so they
    // fill entries 255 to 1 and entry 0 stays zero.
    QVERIFY(p.colours[255] == QRGBA(0, 100, 200, 255));
    QVERIFY(p.colours[1] == QRGBA(254, 100, 200, 255));
    QVERIFY(p.colours[0] == QRGBA(0, 0, 0, 0));

    // A short read keeps the bytes that arrived, unreversed, flags as alpha.
    QVERIFY(pal.fromFile(write("cut.pal", riffFile(1028, 256).left(24 + 8))));
    // The file ends after the 24-byte header and two colours. Colour 1 is found in entry 1, not
    // 254, which shows that the reversal and the alpha change are left out after an incomplete
    // read.
    QVERIFY(p.colours[1] == QRGBA(1, 100, 200, 0x55));
    QVERIFY(p.colours[2] == QRGBA(0, 0, 0, 0));
}

void TestPalFile::riffRefusesBadChunkSize_data()
{
    QTest::addColumn<qint64>("chunk");
    // 8 is subtracted from the chunk size, so 4 would give a negative length.
    QTest::newRow("below 8") << qint64(4);
    // As a signed 32-bit number this is -16; as an unsigned one it is far beyond a palette. It
    // must be refused either way.
    QTest::newRow("negative as signed") << qint64(0xFFFFFFF0u);
    // 1036 - 8 = 1028 bytes would exceed the 1024 bytes of 256 four-byte colours; 1032 is the
    // largest size that fits.
    QTest::newRow("above 1032") << qint64(1036);
}

void TestPalFile::riffRefusesBadChunkSize()
{
    QFETCH(qint64, chunk);
    Palette p;
    QRGBPalette pal(&p.colours);
    // The load reports success although the data was refused, so the zeros are the only sign of
    // it.
    QVERIFY(pal.fromFile(write("bad.pal", riffFile(chunk, 256))));
    for (const QRGBA& c : p.colours)
        QVERIFY(c == QRGBA(0, 0, 0, 0));
}

void TestPalFile::jascLinesByNumber()
{
    // After three header lines the line number alone fixes the entry. A line that does not match
    // still uses up its entry, which is why 10 11 12 must arrive in entry 3 and not in 2.
    const QByteArray text = "JASC-PAL\r\n0100\r\n256\r\n"
                            "1 2 3\r\n" // entry 0
                            "4 5 6 7\r\n" // entry 1, alpha 7
                            "8 9 x\r\n" // entry 2: no match, untouched
                            "10 11 12\r\n" // entry 3
                            "\r\n" // entry 4: empty line
                            "999 0 1000\r\n" // entry 5: three digits clamp, four do not match
                            "13 14 15\r\n"; // entry 6
    Palette p;
    QRGBPalette pal(&p.colours);
    QVERIFY(pal.fromFile(write("j.pal", text)));
    // A missing fourth number means alpha 255, but entry 0 is made transparent in any case.
    QVERIFY(p.colours[0] == QRGBA(1, 2, 3, 0));
    QVERIFY(p.colours[1] == QRGBA(4, 5, 6, 7));
    QVERIFY(p.colours[2] == QRGBA(0, 0, 0, 0));
    QVERIFY(p.colours[3] == QRGBA(10, 11, 12, 255));
    QVERIFY(p.colours[4] == QRGBA(0, 0, 0, 0));
    QVERIFY(p.colours[5] == QRGBA(0, 0, 0, 0));
    QVERIFY(p.colours[6] == QRGBA(13, 14, 15, 255));

    QVERIFY(pal.fromFile(write("k.pal", "JASC-PAL\r\n0100\r\n1\r\n999 300 2\r\n")));
    // 999 and 300 have three digits, so they match and are clamped to 255.
    QVERIFY(p.colours[0] == QRGBA(255, 255, 2, 0));

    // Bare line feeds: the header does not match, nothing is read.
    QVERIFY(pal.fromFile(write("lf.pal", "JASC-PAL\n0100\n256\n1 2 3\n4 5 6\n")));
    QVERIFY(p.colours[1] == QRGBA(0, 0, 0, 0));
}

void TestPalFile::painterLines()
{
    QByteArray text = "ROWS 3\n";
    // 300 lines are more than a palette holds. Red repeats after 250 lines, so entry 255 gets 255
    // - 250 = 5.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("R: %1, G: 2, B: 3\n").arg(i % 250).toLatin1();
    // Rewrites the lines for 1 and 251, which are identical, in the tight form with alpha and a
    // carriage return. Entry 1 is the one checked.
    text.replace("R: 1, G: 2, B: 3\n", "R:1,G:2,B:3 A:40\r\n");
    Palette p;
    QRGBPalette pal(&p.colours);
    QVERIFY(pal.fromFile(write("p.txt", text)));
    QVERIFY(p.colours[1] == QRGBA(1, 2, 3, 40));
    // A line without an A field gives alpha 255.
    QVERIFY(p.colours[249] == QRGBA(249, 2, 3, 255));
    QVERIFY(p.colours[255] == QRGBA(5, 2, 3, 255)); // stops after 256 entries
}

void TestPalFile::acoColourSpaces()
{
    // One record is five 16-bit numbers: the colour space and four values, of which some spaces
    // use fewer.
    auto record = [](int space, int w, int x, int y, int z) {
        return bigEndian16(space) + bigEndian16(w) + bigEndian16(x) + bigEndian16(y)
            + bigEndian16(z);
    };
    // Six records are announced and seven follow.
    QByteArray aco = bigEndian16(1) + bigEndian16(6);
    aco += record(0, 0, 0, 0, 0); // entry 0 (alpha cleared afterwards)
    // 65535 / 257 = 255. The green value 33152 lies just below 129 * 257, so truncation gives 128
    // where rounding would give 129. 300 / 257 is 1.
    aco += record(0, 65535, 257 * 128 + 256, 300, 0); // RGB, integer division by 257
    // The skipped record counts towards the six but takes up no entry, so the HSB colour after it
    // lands in entry 2.
    aco += record(7, 1, 2, 3, 4); // unknown space: skipped, writes nothing
    aco += record(1, 21906, 65535, 65535, 0); // HSB: hue 120 -> pure green
    // CMYK values are stored inverted: 65535 means no ink and 0 means full ink.
    aco += record(2, 65535, 0, 65535, 65535); // CMYK: c=0 m=255 y=0 k=0 -> magenta
    aco += record(8, 3922, 0, 0, 0); // grey: 255 - round(3922 / 39.2157) = 155
    aco += record(0, 257, 257, 257, 0); // beyond the count: not read
    Palette p;
    QRGBPalette pal(&p.colours);
    QVERIFY(pal.fromFile(write("s.aco", aco)));
    QVERIFY(p.colours[1] == QRGBA(255, 128, 1, 255));
    QVERIFY(p.colours[2] == QRGBA(0, 255, 0, 255));
    QVERIFY(p.colours[3] == QRGBA(255, 0, 255, 255));
    QVERIFY(p.colours[4] == QRGBA(155, 155, 155, 255));
    // Five of the six records produced a colour, in entries 0 to 4, and the seventh is not read,
    // so entry 5 stays zero.
    QVERIFY(p.colours[5] == QRGBA(0, 0, 0, 0));

    // Version 2 alone is refused: nothing read.
    QVERIFY(
        pal.fromFile(write("v2.aco", bigEndian16(2) + bigEndian16(1) + record(0, 65535, 0, 0, 0))));
    QVERIFY(p.colours[1] == QRGBA(0, 0, 0, 0));
}

void TestPalFile::aseGroupsAndModels()
{
    // Seven blocks in all: group start, two colours, group end, then CMYK, LAB and grey. Group
    // blocks count as blocks but yield no colour.
    QByteArray blocks = aseGroupStart() + aseColour("RGB ", { 1.0f, 0.5f, 0.0f })
        + aseColour("RGB ", { 0.2f, 0.4f, 0.6f }) + aseGroupEnd()
        + aseColour("CMYK", { 0.0f, 1.0f, 1.0f, 0.0f }) + aseColour("LAB ", { 1.0f, 2.0f, 3.0f })
        + aseColour("Gray", { 2.0f });
    Palette p;
    QRGBPalette pal(&p.colours);
    QVERIFY(pal.fromFile(write("g.ase", aseFile(7, blocks))));
    QVERIFY(p.colours[0] == QRGBA(255, 128, 0, 0));
    // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153. Entry 1 follows entry 0 directly, so the
    // group start has left no gap.
    QVERIFY(p.colours[1] == QRGBA(51, 102, 153, 255));
    QVERIFY(p.colours[2] == QRGBA(255, 0, 0, 255)); // CMYK red
    QVERIFY(p.colours[3] == QRGBA(255, 255, 255, 255)); // LAB skipped; grey clamped
    QVERIFY(p.colours[4] == QRGBA(0, 0, 0, 0));

    // The stated count limits the blocks read.
    QVERIFY(pal.fromFile(write("h.ase", aseFile(2, blocks))));
    // The two blocks read are the group start and the first colour, so the second colour is never
    // reached.
    QVERIFY(p.colours[1] == QRGBA(0, 0, 0, 0));

    // Version 1.1 is refused.
    QByteArray v11 = aseFile(1, aseColour("Gray", { 1.0f }));
    // Bytes 0 to 3 are the signature, 4 and 5 the major and 6 and 7 the minor version, so this
    // raises the minor version to 1.
    v11[7] = 1;
    QVERIFY(pal.fromFile(write("v.ase", v11)));
    QVERIFY(p.colours[0] == QRGBA(0, 0, 0, 0));
}

void TestPalFile::aseStopsAtEndOfData()
{
    // Four billion blocks announced, one present; then a block whose length
    // runs past the end. Both end the loop at once. Truncations of a good
    // file must return too (ASan watches the reads).
    Palette p;
    QRGBPalette pal(&p.colours);
    QVERIFY(pal.fromFile(write("many.ase", aseFile(4000000000u, aseColour("Gray", { 0.0f })))));
    QVERIFY(p.colours[0] == QRGBA(0, 0, 0, 0));
    QByteArray longBlock = aseColour("Gray", { 1.0f });
    // A block starts with two type bytes and four length bytes, so index 5 is the lowest length
    // byte. It grows from 16 to 127, more than all the data that follows.
    longBlock[5] = char(0x7F); // length low byte 0x7F: past the end
    QVERIFY(pal.fromFile(write("long.ase", aseFile(3, longBlock + aseColour("Gray", { 1.0f })))));

    const QByteArray good = aseFile(5,
        aseGroupStart() + aseColour("RGB ", { 1, 1, 1 }) + aseGroupEnd()
            + aseColour("CMYK", { 0, 0, 0, 0 }));
    // Cuts the file at each possible length, from empty up to complete. Each load must return
    // true, however little of the header is left.
    for (int n = 0; n <= good.size(); ++n)
        QVERIFY(pal.fromFile(write("cut.ase", good.left(n))));
    // The last pass of the loop used the uncut file, so this checks that load: CMYK without ink is
    // white, in entry 1 after the RGB colour.
    QVERIFY(p.colours[1] == QRGBA(255, 255, 255, 255));
}

void TestPalFile::indexedImagesThroughLoader()
{
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.fill(0);
    // The table has three colours, fewer than a palette, and one of them has an alpha of its own,
    // which must survive saving and loading.
    indexed.setColorTable({ qRgb(1, 2, 3), qRgba(4, 5, 6, 7), qRgb(8, 9, 10) });
    const QString png = dir.filePath("i.png");
    QVERIFY(indexed.save(png));
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    const QString truePng = dir.filePath("t.png");
    QVERIFY(rgb.save(truePng));

    Palette p;
    QRGBPalette pal(&p.colours);
    QVERIFY(pal.fromFile(png)); // no loader: the toolkit reads PNG itself
    // The stored colour is opaque; the transparent entry 0 is applied to images as well.
    QVERIFY(p.colours[0] == QRGBA(1, 2, 3, 0));
    QVERIFY(p.colours[1] == QRGBA(4, 5, 6, 7));
    QVERIFY(p.colours[2] == QRGBA(8, 9, 10, 255));
    QVERIFY(p.colours[3] == QRGBA(uchar(3), uchar(252), uchar(21), 255)); // beyond the table: kept
    QRGBA strict[256] = {};
    QVERIFY(readPaletteFile(png, strict));
    QVERIFY(strict[2] == QRGBA(8, 9, 10, 255));

    // The loader is used when set: here one that returns true colour.
    setPaletteImageLoader(&trueColourLoader);
    QVERIFY(paletteImageLoader() == &trueColourLoader);
    QSignalSpy changed(&pal, &QRGBPalette::changed);
    // Copies all 256 colours, the earlier results from the PNG included, as the state that a
    // failed load must preserve.
    const Palette before = p;
    // A true-colour image has no colour table to take over. Unlike a palette file with rejected
    // content, it makes fromFile itself return false, with no signal and no change.
    QVERIFY(!pal.fromFile(truePng));
    QVERIFY(!readPaletteFile(truePng, strict));
    QCOMPARE(changed.count(), 0);
    QVERIFY(std::memcmp(before.colours, p.colours, sizeof(QRGBPal)) == 0);
}

void TestPalFile::failuresLeavePaletteAlone()
{
    Palette p;
    const Palette before = p;
    QRGBPalette pal(&p.colours);
    QSignalSpy changing(&pal, &QRGBPalette::changing);
    QSignalSpy changed(&pal, &QRGBPalette::changed);
    QVERIFY(!pal.fromFile(dir.filePath("missing.act")));
    // The same failure with the suffix of an image format, so both ways of loading are covered.
    QVERIFY(!pal.fromFile(dir.filePath("missing.pcx")));
    // Nothing was read: a listener that snapshots on changing() sees nothing.
    QCOMPARE(changing.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(std::memcmp(before.colours, p.colours, sizeof(QRGBPal)) == 0);
    // The file is a valid ACT file, but the wrapper has no array to load it into, so the result is
    // false.
    QRGBPalette none;
    QVERIFY(!none.fromFile(write("n.act", QByteArray(768, 1))));
}

// readPaletteFile takes only what a reader accepts; fromFile keeps taking a
// rejected file as loaded.
void TestPalFile::strictReading_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ACT") << "ok.act" << QByteArray(768, 5) << true;
    // 13 bytes instead of 768. The suffix selects the reader, which then refuses the content.
    QTest::newRow("ACT too short") << "short.act" << QByteArray("not a palette") << false;
    QTest::newRow("RIFF with a bad chunk") << "bad.pal" << riffFile(4, 256) << false;
    QTest::newRow("JASC") << "j.pal" << QByteArray("JASC-PAL\r\n0100\r\n256\r\n1 2 3\r\n")
                          << true;
    // The empty name stands for a path that is never written.
    QTest::newRow("missing") << QString() << QByteArray() << false;
}

void TestPalFile::strictReading()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    const QString path = name.isEmpty() ? dir.filePath("none.act") : write(name, content);
    QRGBA colours[256];
    // The start colour is neither zero nor a value any of the files contains, so cleared, loaded
    // and untouched entries can be told apart.
    std::fill(std::begin(colours), std::end(colours), QRGBA(1, 2, 3, 4));
    QCOMPARE(readPaletteFile(path, colours), accepted);
    if (accepted) {
        // The JASC row has a line for entry 0 alone, so entry 1 shows that an accepted file
        // replaces the whole array and leaves no old colours where it has no data.
        QVERIFY(colours[1] != QRGBA(1, 2, 3, 4));
        QCOMPARE(colours[0].a, uchar(0));
    } else {
        // A refused file must leave all 256 entries alone, not just return false.
        for (const QRGBA& c : colours)
            QVERIFY(c == QRGBA(1, 2, 3, 4));
    }
    Palette p;
    QRGBPalette pal(&p.colours);
    // For the same inputs fromFile fails for the missing file and reports the refused ones as
    // loaded.
    QCOMPARE(pal.fromFile(path), !name.isEmpty());
}

void TestPalFile::corpusActFiles()
{
    TQ_REQUIRE_CORPUS("mugen11a/work/kfm/kfm.act");
    const QStringList files = QDir(corpusPath("mugen11a/work/kfm")).entryList({ "*.act" });
    QVERIFY(files.size() >= 6);
    for (const QString& name : files) {
        const QString path = corpusPath("mugen11a/work/kfm/" + name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw bytes serve twice: as the source of the expected first colour and as the
        // reference for the file written back.
        const QByteArray bytes = file.readAll();
        Palette p;
        QRGBPalette pal(&p.colours);
        QVERIFY(pal.fromFile(path));
        // The file's first colour is the last entry; entry 0 is transparent.
        QVERIFY(p.colours[255] == QRGBA(uchar(bytes[0]), uchar(bytes[1]), uchar(bytes[2]), 255));
        QCOMPARE(int(p.colours[0].a), 0);
        // Written back, the file is the same byte for byte.
        const QString copy = dir.filePath(name);
        // Saving drops alpha and reverses the order again, so the transparent entry 0 leaves no
        // trace in the copy. As 768 bytes are written, the comparison also requires that the
        // source has exactly that size.
        QVERIFY(pal.toFile(copy));
        QFile written(copy);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
    }
}

// QImage works without a GUI application, so the image tests need no display.
QTEST_GUILESS_MAIN(TestPalFile)
#include "tst_palfile.moc"
