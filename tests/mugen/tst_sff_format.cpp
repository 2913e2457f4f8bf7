/*
 * Checks the stream operators of the SFF records against fixture archives: their sizes on disk,
 * the values read, rewriting byte for byte, the place of the comment and the status after short
 * input. Records are streamed in file order, since each one begins where the last read stopped. In
 * both formats a 16-byte file header and a 496-byte header of the version fill the first 512
 * bytes. The compression table test stands apart and needs no stream.
 */
#include "mugen/sff.h"
#include "sfffixtures.h"

#include <QBuffer>
#include <QTest>

#include <memory>

using namespace sfffixture;

namespace {

// Goes through the record's own operator<<, so the length of the result is the size on disk and
// not sizeof. The byte order must be set here because QDataStream starts out big-endian.
template<class T> QByteArray written(const T& record)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << record;
    return out;
}

// The caller owns the returned stream, while the buffer stays the caller's and must outlive it.
// The stream keeps no read position of its own: buffer.pos() tells how much the records consumed,
// and buffer.seek() moves the next read.
QDataStream* streamAt(QBuffer& buffer, qint64 pos)
{
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(pos);
    auto* s = new QDataStream(&buffer);
    s->setByteOrder(QDataStream::LittleEndian);
    return s;
}

} // namespace

class TestSffFormat : public QObject
{
    Q_OBJECT
private slots:
    void recordSizes();
    void headerSignatureAndVersion_data();
    void headerSignatureAndVersion();
    void v2RecordsOfFixture();
    void v1RecordsOfFixture();
    void recordsWriteBackTheirBytes();
    void commentPlacement();
    void shortInputSetsStatus();
    void compressionTable_data();
    void compressionTable();
};

void TestSffFormat::recordSizes()
{
    QCOMPARE(written(QSFFHeader(SFFVersion201)).size(), 16);
    QCOMPARE(written(QSFFv1Header()).size(), 496);
    QCOMPARE(written(QSFFv1SubHeader()).size(), 32);
    QCOMPARE(written(QSFFv2Header()).size(), 496);
    QCOMPARE(written(QSFFv2Sprite()).size(), 28);
    QCOMPARE(written(QSFFv2Palette()).size(), 16);
}

void TestSffFormat::headerSignatureAndVersion_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("signature");
    QTest::addColumn<quint32>("version");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.01") << fileHeader(0x01000100) << true << quint32(0x01000100) << "1.0.1.0";
    // Length 12 takes in the literal's own closing zero after its eleven letters.
    QTest::newRow("2.00 from 00 00 00 02")
        << (QByteArray("ElecbyteSpr", 12) + QByteArray::fromHex("00000002")) << true
        << quint32(0x02000000) << "2.0.0.0";
    QTest::newRow("2.01") << fileHeader(0x02000100) << true << quint32(0x02000100) << "2.0.1.0";
    // The twelfth byte must be the zero.
    QTest::newRow("no closing zero")
        << (QByteArray("ElecbyteSprX") + QByteArray::fromHex("00010002")) << false
        << quint32(0x02000100) << "2.0.1.0";
    // Only the last letter differs, and the version is still expected to be read.
    QTest::newRow("other text") << (QByteArray("ElecbyteSpx", 12) + QByteArray::fromHex("00000001"))
                                << false << quint32(0x01000000) << "1.0.0.0";
}

void TestSffFormat::headerSignatureAndVersion()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, signature);
    QFETCH(quint32, version);
    QFETCH(QString, text);
    QDataStream s(bytes);
    s.setByteOrder(QDataStream::LittleEndian);
    QSFFHeader h;
    s >> h;
    // A wrong signature is no stream error. Only hasSignature() tells, so a reader has to ask for
    // both.
    QCOMPARE(s.status(), QDataStream::Ok);
    QCOMPARE(h.hasSignature(), signature);
    QCOMPARE(h.version, version);
    QCOMPARE(sffVersionText(h.version), text);
    // A header built from a version writes the proper signature, so only rows that hold one can
    // come back unchanged.
    if (signature)
        QCOMPARE(written(QSFFHeader(version)), bytes);
}

void TestSffFormat::v2RecordsOfFixture()
{
    QByteArray file = v2Archive();
    QBuffer buffer(&file);
    std::unique_ptr<QDataStream> s(streamAt(buffer, 0));
    QSFFHeader h;
    QSFFv2Header v2;
    *s >> h >> v2;
    QCOMPARE(h.version, quint32(SFFVersion201));
    QCOMPARE(v2.compatibleVersion, quint32(SFFVersion201));
    QCOMPARE(v2.spriteOffset, quint32(V2SpriteNodes));
    QCOMPARE(v2.spriteCount, 3u);
    QCOMPARE(v2.paletteOffset, quint32(V2PaletteNodes));
    QCOMPARE(v2.paletteCount, 1u);
    QCOMPARE(v2.ldataOffset, quint32(V2Ldata));
    QCOMPARE(v2.ldataLength, quint32(V2LdataLength));
    QCOMPARE(v2.tdataOffset, quint32(V2Tdata));
    QCOMPARE(v2.tdataLength, quint32(V2TdataLength));
    // 16 + 496 = 512. Nothing seeks from here on, so the palette node has to lie right at 512 and
    // the sprite nodes after its 16 bytes, at 528.
    QCOMPARE(buffer.pos(), qint64(512));

    QSFFv2Palette pal;
    *s >> pal;
    QCOMPARE(pal.group, quint16(1));
    QCOMPARE(pal.index, quint16(1));
    QCOMPARE(pal.colors, quint16(32));
    QCOMPARE(pal.offset, 0u);
    // 32 colours of 4 bytes each. Sprite 0 below has offset 128 because its payload follows this
    // palette in ldata.
    QCOMPARE(pal.length, 128u);

    QSFFv2Sprite sp[3];
    *s >> sp[0] >> sp[1] >> sp[2];
    QCOMPARE(s->status(), QDataStream::Ok);
    // 528 + 3 * 28 = 612: the data begins straight after the last node.
    QCOMPARE(buffer.pos(), qint64(V2Ldata));
    QCOMPARE(sp[0].width, quint16(7));
    QCOMPARE(sp[0].height, quint16(2));
    QCOMPARE(sp[0].x, qint16(3));
    QCOMPARE(sp[0].y, qint16(2));
    QCOMPARE(sp[0].compression, quint8(SFFLZ5));
    QCOMPARE(sp[0].depth, quint8(5));
    QCOMPARE(sp[0].offset, 128u);
    QCOMPARE(sp[0].length, 11u);
    QCOMPARE(sp[1].index, quint16(1));
    // A linked node has no bytes of its own, only the number of the sprite it stands for.
    QCOMPARE(sp[1].compression, quint8(SFFLinked));
    QCOMPARE(sp[1].length, 0u);
    QCOMPARE(sp[1].link, quint16(0));
    // Negative axes show that the fields are read as signed; unsigned, the bytes ff ff would give
    // 65535.
    QCOMPARE(sp[2].x, qint16(-1));
    QCOMPARE(sp[2].y, qint16(-2));
    QCOMPARE(sp[2].compression, quint8(SFFRLE8));
    QCOMPARE(sp[2].flags, quint16(1));
    // Flag bit 0 with offset 0 points at the first byte of tdata.
    QCOMPARE(file.mid(int(v2.tdataOffset + sp[2].offset), int(sp[2].length)), v2Sprite2Payload());
    // Without the flag bit the offset counts from ldata: 612 + 128 = 740 is the payload's first
    // byte.
    QCOMPARE(file.mid(int(v2.ldataOffset + sp[0].offset), int(sp[0].length)), v2Sprite0Payload());
}

void TestSffFormat::v1RecordsOfFixture()
{
    QByteArray file = v1Archive();
    QBuffer buffer(&file);
    std::unique_ptr<QDataStream> s(streamAt(buffer, 0));
    QSFFHeader h;
    QSFFv1Header v1;
    *s >> h >> v1;
    QCOMPARE(h.version, quint32(SFFVersion101));
    QCOMPARE(v1.groupCount, 2u);
    QCOMPARE(v1.imageCount, 3u);
    QCOMPARE(v1.firstSubfile, 512u);
    QCOMPARE(v1.subheaderSize, 32u);
    // The first subheader is read from here without a seek, which is right only because
    // firstSubfile is 512 too.
    QCOMPARE(buffer.pos(), qint64(512));

    QSFFv1SubHeader sub;
    *s >> sub;
    // The next field is a position in the whole file, not a distance from this subheader.
    QCOMPARE(sub.next, quint32(V1Sub1));
    QCOMPARE(sub.length, 900u);
    QCOMPARE(sub.x, qint16(1));
    QCOMPARE(sub.y, qint16(-1));
    QCOMPARE(sub.group, quint16(9000));
    QCOMPARE(sub.samePalette, quint8(0));
    // The 32-byte subheader has been read, so the buffer stands at 544, where the image starts.
    QCOMPARE(file.mid(int(buffer.pos()), 900), v1Sprite0Pcx());

    buffer.seek(V1Sub1);
    *s >> sub;
    QCOMPARE(sub.samePalette, quint8(1));
    QCOMPARE(sub.length, 132u);
    // The image ends with 0x0c, the PCX byte that comes before a 256-colour palette. The 768
    // colour bytes are left out because the sprite uses the palette before it.
    QCOMPARE(file.mid(int(buffer.pos()), 132).right(1), QByteArray("\x0c"));

    buffer.seek(V1Sub2);
    *s >> sub;
    QCOMPARE(s->status(), QDataStream::Ok);
    QCOMPARE(sub.length, 0u);
    QCOMPARE(sub.link, quint16(0));
    QCOMPARE(sub.index, quint16(1));
    // The last subheader points just past its own end, which is the end of the file.
    QCOMPARE(sub.next, quint32(file.size()));
}

void TestSffFormat::recordsWriteBackTheirBytes()
{
    // Reading each record of the fixtures and writing it again gives the
    // same bytes, blank areas included.
    const QByteArray v2file = v2Archive();
    QDataStream s2(v2file);
    s2.setByteOrder(QDataStream::LittleEndian);
    QSFFHeader h;
    QSFFv2Header v2;
    QSFFv2Palette pal;
    QSFFv2Sprite sp[3];
    s2 >> h >> v2 >> pal >> sp[0] >> sp[1] >> sp[2];
    // All records up to the data are joined, so a blank area that a read dropped would show up as
    // a difference.
    QCOMPARE(
        written(h) + written(v2) + written(pal) + written(sp[0]) + written(sp[1]) + written(sp[2]),
        v2file.left(V2Ldata));

    const QByteArray v1file = v1Archive();
    QDataStream s1(v1file);
    s1.setByteOrder(QDataStream::LittleEndian);
    QSFFv1Header v1;
    QSFFv1SubHeader sub;
    s1 >> h >> v1 >> sub;
    // Only the first subheader can be compared in one piece, since its image bytes follow at 544.
    QCOMPARE(written(h) + written(v1) + written(sub), v1file.left(512 + 32));
}

void TestSffFormat::commentPlacement()
{
    // The file header is put in front so that the comment offsets, which count from the start of
    // the file, can be used as they are.
    QByteArray v1 = written(QSFFHeader(SFFVersion101));
    QSFFv1Header h1;
    h1.setComment(sffCommentText);
    v1 += written(h1);
    const int len = int(qstrlen(sffCommentText));
    QCOMPARE(v1.mid(SFFv1CommentOffset, len), QByteArray(sffCommentText));
    QCOMPARE(v1.mid(32, 4), QByteArray(4, '\0')); // palette type and blanks
    // The rest of the 512 bytes must be zeros, which also ends the text.
    QCOMPARE(v1.mid(SFFv1CommentOffset + len), QByteArray(512 - SFFv1CommentOffset - len, '\0'));

    QByteArray v2 = written(QSFFHeader(SFFVersion201));
    QSFFv2Header h2;
    h2.setComment(sffCommentText);
    v2 += written(h2);
    QCOMPARE(v2.mid(SFFv2CommentOffset, len), QByteArray(sffCommentText));
    QCOMPARE(v2.mid(SFFv2CommentOffset + len), QByteArray(512 - SFFv2CommentOffset - len, '\0'));

    // Too long a text is cut so that its zero still ends inside the area.
    const QByteArray longText(600, 'x');
    h2.setComment(longText.constData());
    const QByteArray w = written(h2);
    QCOMPARE(w.size(), 496);
    QCOMPARE(w.right(1), QByteArray(1, '\0'));
    // Here w lacks the 16-byte file header, so the offset is lowered by 16.
    QCOMPARE(w.mid(SFFv2CommentOffset - 16, 435), QByteArray(435, 'x'));
}

void TestSffFormat::shortInputSetsStatus()
{
    // One byte short of the 28 of a node, so only the last 16-bit field cannot be read whole. The
    // status must still report it.
    const QByteArray node = v2Archive().mid(V2SpriteNodes, 27);
    QDataStream s(node);
    s.setByteOrder(QDataStream::LittleEndian);
    QSFFv2Sprite sp;
    s >> sp;
    QCOMPARE(s.status(), QDataStream::ReadPastEnd);
}

// Codes 10 to 12 share filter 5 and differ only in depth. Codes without a meaning, between the
// known ones or above them, give 0 for both. Raw data gives the same pair, so the result does not
// tell an unknown code from a raw one.
void TestSffFormat::compressionTable_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("depth");
    QTest::addColumn<uint>("filter");
    QTest::newRow("raw") << 0u << 0 << 0u;
    QTest::newRow("linked") << 1u << 0 << 0u;
    QTest::newRow("rle8") << 2u << 8 << 2u;
    QTest::newRow("rle5") << 3u << 0 << 3u;
    QTest::newRow("lz5") << 4u << 5 << 4u;
    QTest::newRow("unused 5") << 5u << 0 << 0u;
    QTest::newRow("unused 9") << 9u << 0 << 0u;
    QTest::newRow("png8") << 10u << 8 << 5u;
    QTest::newRow("png24") << 11u << 24 << 5u;
    QTest::newRow("png32") << 12u << 32 << 5u;
    QTest::newRow("13") << 13u << 0 << 0u;
    QTest::newRow("255") << 255u << 0 << 0u;
}

void TestSffFormat::compressionTable()
{
    QFETCH(uint, code);
    QFETCH(int, depth);
    QFETCH(uint, filter);
    QCOMPARE(int(compressionToDepth(code)), depth);
    QCOMPARE(uint(compressionToFilter(code)), filter);
}

// No GUI application is needed, as the records are plain data and no image is made.
QTEST_GUILESS_MAIN(TestSffFormat)
#include "tst_sff_format.moc"
