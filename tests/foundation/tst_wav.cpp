/*
 * Builds WAV headers byte by byte and reads them back through the stream operators of the header
 * structs, so the expected bytes never come from the code under test. One stream is passed through
 * the RIFF, format, PCM and data headers in file order, with the position checked after each.
 * Other tests cover values with the top bit set, big-endian input and a stream that ends inside a
 * field.
 */
#include "foundation/wav.h"

#include <QBuffer>
#include <QDataStream>
#include <QTest>

#include <cstring>

namespace {

// Low byte first, whatever the host's byte order: 0xac44 is appended as 44 ac. put32 keeps the
// same order by sending its low half first.
void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v & 0xffff));
    put16(out, quint16(v >> 16));
}

// The canonical 44-byte header of a PCM file, little endian.
QByteArray canonicalHeader(quint16 channels, quint32 rate, quint16 bits, quint32 dataSize)
{
    const quint16 blockAlign = quint16(channels * bits / 8);
    QByteArray h;
    h += "RIFF";
    // The RIFF size leaves out its own id and size field, 8 bytes: 44 - 8 = 36, plus the samples.
    put32(h, 36 + dataSize);
    h += "WAVE";
    h += "fmt ";
    // Size of the six fields that follow, up to the data id: 2 + 2 + 4 + 4 + 2 + 2.
    put32(h, 16);
    put16(h, 1);
    put16(h, channels);
    put32(h, rate);
    put32(h, rate * blockAlign);
    put16(h, blockAlign);
    put16(h, bits);
    h += "data";
    put32(h, dataSize);
    return h;
}

// The four characters have no terminating zero, so the length is given explicitly. This also keeps
// zero bytes, which the short stream test compares.
QByteArray id(const char (&four)[4])
{
    return QByteArray(four, 4);
}

} // namespace

class TestWav : public QObject
{
    Q_OBJECT
private slots:
    void readsCanonicalHeader_data();
    void readsCanonicalHeader();
    void fieldsAreSigned();
    void followsStreamByteOrder();
    void shortStreamShowsInStatus();
};

void TestWav::readsCanonicalHeader_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("dataSize");

    QTest::newRow("mono 8-bit 11025") << 1 << 11025 << 8 << 5000;
    QTest::newRow("stereo 16-bit 44100") << 2 << 44100 << 16 << 176400;
    QTest::newRow("empty data") << 1 << 22050 << 16 << 0;
}

void TestWav::readsCanonicalHeader()
{
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, dataSize);

    const QByteArray bytes
        = canonicalHeader(quint16(channels), quint32(rate), quint16(bits), quint32(dataSize));
    QCOMPARE(bytes.size(), 44);
    QBuffer buffer;
    buffer.setData(bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QDataStream s(&buffer);
    s.setByteOrder(QDataStream::LittleEndian);

    QWaveRIFFHeader riff;
    s >> riff;
    // Three fields of 4 bytes. The positions show that an operator reads exactly its own fields
    // and leaves the next header at the right place.
    QCOMPARE(buffer.pos(), 12);
    QCOMPARE(id(riff.id), QByteArray("RIFF"));
    QCOMPARE(riff.size, 36 + dataSize);
    QCOMPARE(id(riff.type), QByteArray("WAVE"));

    QWaveFormatHeader fmt;
    s >> fmt;
    // 12 + 4 + 4 + 2: the format tag is read with the chunk header, so the PCM part begins at the
    // channels and takes the remaining 14 bytes.
    QCOMPARE(buffer.pos(), 22);
    QCOMPARE(id(fmt.id), QByteArray("fmt "));
    QCOMPARE(fmt.size, 16);
    QCOMPARE(fmt.formatTag, qint16(1));

    QWaveFormatPCM pcm;
    s >> pcm;
    QCOMPARE(buffer.pos(), 36);
    QCOMPARE(pcm.channels, qint16(channels));
    QCOMPARE(pcm.sampleRate, rate);
    QCOMPARE(pcm.byteRate, rate * channels * bits / 8);
    QCOMPARE(pcm.blockAlign, qint16(channels * bits / 8));
    QCOMPARE(pcm.bitsPerSample, qint16(bits));

    QWaveDataHeader data;
    s >> data;
    QCOMPARE(buffer.pos(), 44);
    QCOMPARE(id(data.id), QByteArray("data"));
    QCOMPARE(data.size, dataSize);
    QCOMPARE(s.status(), QDataStream::Ok);
}

void TestWav::fieldsAreSigned()
{
    QByteArray bytes("LIST");
    // As a signed 32-bit value this is -2; the 0x80000000 below is the smallest qint32.
    put32(bytes, 0xfffffffeu);
    bytes += "fmt ";
    put32(bytes, 0x80000000u);
    put16(bytes, 0xffff);
    QDataStream s(bytes);
    s.setByteOrder(QDataStream::LittleEndian);
    QWaveDataHeader chunk;
    QWaveFormatHeader fmt;
    s >> chunk >> fmt;
    QCOMPARE(id(chunk.id), QByteArray("LIST"));
    QCOMPARE(chunk.size, -2);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    QCOMPARE(fmt.size, qint32(-2147483647 - 1));
    QCOMPARE(fmt.formatTag, qint16(-1));
}

void TestWav::followsStreamByteOrder()
{
    // 0xac44 is 44100. Read in the wrong order, the channels 00 02 would come out as 512.
    const QByteArray bytes = QByteArray::fromHex("0002"
                                                 "0000ac44"
                                                 "00000001"
                                                 "0004"
                                                 "0010");
    QDataStream s(bytes); // big endian, the stream's default
    QWaveFormatPCM pcm;
    s >> pcm;
    QCOMPARE(pcm.channels, qint16(2));
    QCOMPARE(pcm.sampleRate, 44100);
    QCOMPARE(pcm.byteRate, 1);
    QCOMPARE(pcm.blockAlign, qint16(4));
    QCOMPARE(pcm.bitsPerSample, qint16(16));
}

void TestWav::shortStreamShowsInStatus()
{
    // The explicit length keeps the zero byte. The id is complete, but only two of the four size
    // bytes are there.
    const QByteArray bytes("RIFF\x10\x00", 6);
    QDataStream s(bytes);
    s.setByteOrder(QDataStream::LittleEndian);
    QWaveRIFFHeader riff;
    // Filled beforehand so that the zeros expected below must come from the operator, not from
    // memory that happened to be clear.
    std::memcpy(riff.type, "junk", 4);
    s >> riff;
    QCOMPARE(s.status(), QDataStream::ReadPastEnd);
    QCOMPARE(id(riff.id), QByteArray("RIFF"));
    QCOMPARE(riff.size, 0);
    QCOMPARE(id(riff.type), QByteArray(4, '\0'));

    // Reading on after the failure must still give a defined, zeroed id.
    QWaveDataHeader data;
    s >> data;
    QCOMPARE(id(data.id), QByteArray(4, '\0'));
}

QTEST_GUILESS_MAIN(TestWav)
#include "tst_wav.moc"
