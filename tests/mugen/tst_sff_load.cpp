#include "allocwatch.h"
#include "codectestutil.h"
#include "corpus.h"
#include "mugen/filters.h"
#include "mugen/image.h"
#include "mugen/sff.h"
#include "promptrecorder.h"
#include "sfffixtures.h"
#include "sfftestutil.h"

#include <QBuffer>
#include <QDirIterator>
#include <QTest>
#include <QThreadPool>

#include <atomic>

using namespace sfffixture;

// Loading archives whose nodes ask for more than their bytes can give, and
// loading on several threads.

namespace {

// One version 2 sprite node with its payload (prefix included, when the
// code has one). A node with `sameAs` >= 0 points at that node's bytes.
struct Node {
    int group = 0;
    int index = 0;
    int width = 1;
    int height = 1;
    int code = 4;
    int depth = 5;
    QByteArray payload;
    int link = 0;
    int palette = 0;
    int sameAs = -1;
};

// A 2.01 archive of the nodes and one 256-colour palette.
QByteArray v2Archive(const QList<Node>& nodes)
{
    const int n = int(nodes.size());
    QList<quint32> offsets;
    QByteArray ldata;
    for (int i = 0; i < 256; ++i)
        ldata += QByteArray(1, char(i)) + char(255 - i) + char(i / 2) + char(255);
    for (const Node& node : nodes) {
        if (node.sameAs >= 0) {
            offsets << offsets.at(node.sameAs);
        } else {
            offsets << quint32(ldata.size());
            ldata += node.payload;
        }
    }
    Bytes b;
    b.raw(fileHeader(SFFVersion201));
    const int ldataOffset = 512 + 16 + 28 * n;
    b.u32(0).u32(0).u32(SFFVersion201).u32(0).u32(0);
    b.u32(512 + 16).u32(quint32(n)).u32(512).u32(1);
    b.u32(ldataOffset).u32(quint32(ldata.size())).u32(quint32(ldataOffset + ldata.size())).u32(0);
    b.padTo(512);
    b.u16(1).u16(1).u16(256).u16(0).u32(0).u32(1024);
    for (int i = 0; i < n; ++i) {
        const Node& node = nodes.at(i);
        const Node& data = node.sameAs >= 0 ? nodes.at(node.sameAs) : node;
        b.u16(node.group).u16(node.index).u16(node.width).u16(node.height).s16(0).s16(0);
        b.u16(node.link).u8(node.code).u8(node.depth).u32(offsets.at(i));
        b.u32(quint32(node.code == 1 ? 0 : data.payload.size())).u16(node.palette).u16(0);
    }
    b.raw(ldata);
    return b.data;
}

Node encoded(int width, int height, int code, int depth, const QByteArray& payload)
{
    Node n;
    n.width = width;
    n.height = height;
    n.code = code;
    n.depth = depth;
    n.payload = code == 0 ? payload : QByteArray(4, '\0') + payload;
    return n;
}

quint32 crc32(const QByteArray& data)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        c ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

// A PNG that states width x height 8-bit palette pixels, with one small
// (valid) IDAT that holds far fewer.
QByteArray pngStating(quint32 width, quint32 height)
{
    QImage tiny(1, 1, QImage::Format_Indexed8);
    tiny.setColorTable({ qRgb(1, 2, 3) });
    tiny.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "PNG");
    // IHDR: length at 8, type at 12, data at 16 (13 bytes), CRC at 29.
    for (int k = 0; k < 4; ++k) {
        png[16 + k] = char(width >> (24 - 8 * k));
        png[20 + k] = char(height >> (24 - 8 * k));
    }
    const quint32 crc = crc32(png.mid(12, 17));
    for (int k = 0; k < 4; ++k)
        png[29 + k] = char(crc >> (24 - 8 * k));
    return png;
}

// A version 1.01 archive of PCX images (width x 1 unless a whole PCX is
// given), each with its palette; `links` maps an image to an earlier one.
QByteArray v1Archive(const QList<QByteArray>& pcxs, const QHash<int, int>& links = {},
    const QSet<int>& samePalette = {})
{
    Bytes b;
    b.raw(fileHeader(SFFVersion101));
    b.u32(1).u32(quint32(pcxs.size())).u32(512).u32(32).u8(0).padTo(512);
    for (int i = 0; i < pcxs.size(); ++i) {
        const bool linked = links.contains(i);
        const QByteArray payload = linked ? QByteArray() : pcxs.at(i);
        b.u32(quint32(b.size() + 32 + payload.size())).u32(quint32(payload.size()));
        b.s16(0).s16(0).u16(i % 3 == 0 ? 9000 : 5).u16(i).u16(linked ? links.value(i) : 0);
        b.u8(samePalette.contains(i) ? 1 : 0).zeros(13).raw(payload);
    }
    return b.data;
}

// A PCX header stating width x height 8-bit pixels, followed by `rle`.
QByteArray pcxStating(int width, int height, const QByteArray& rle)
{
    Bytes b;
    b.u8(10).u8(5).u8(1).u8(8).u16(0).u16(0).u16(width - 1).u16(height - 1);
    b.u16(0).u16(0).zeros(48).u8(0).u8(1).u16(width).u16(1).zeros(58);
    b.raw(rle);
    return b.data;
}

// Wraps a registered filter and counts its calls, from any thread.
class CountingFilter : public QStreamCacheFilter
{
public:
    explicit CountingFilter(QStreamCacheFilter* inner)
        : m_inner(inner)
    {
    }
    ~CountingFilter() override { delete m_inner; }
    QByteArray process(const QByteArray& data, void* param) override
    {
        ++calls;
        const QByteArray out = m_inner->process(data, param);
        bytes += out.size();
        return out;
    }
    std::atomic<int> calls { 0 };
    std::atomic<qint64> bytes { 0 }; // decoded

private:
    QStreamCacheFilter* m_inner;
};

// What a load made of a file: for each sprite its numbers, palette position,
// decode filter, key and the first sprite sharing its image; then every
// message box.
QStringList outcome(QSprites* s, const PromptRecorder& prompts)
{
    QStringList out;
    for (int i = 0; i < s->count(); ++i) {
        QSprite* sp = s->at(uint(i));
        const QSpriteImageData* d = sp->imageData();
        int sharer = -1;
        for (int k = 0; k < s->count() && d; ++k) {
            if (s->at(uint(k))->imageData() == d) {
                sharer = k;
                break;
            }
        }
        int palette = -1;
        for (int k = 0; k < s->paletteCount(); ++k) {
            if (s->paletteAt(uint(k)) == sp->palette())
                palette = k;
        }
        out << QStringLiteral("%1,%2 pal %3 filter %4 key %5 shares %6")
                   .arg(sp->itemGroup())
                   .arg(sp->itemIndex())
                   .arg(palette)
                   .arg(d ? int(s->streamCache()->itemFilter(d->item)) : -1)
                   .arg(d ? d->item->key : 0, 0, 16)
                   .arg(sharer);
    }
    for (const PromptRecorder::Box& box : prompts.boxes())
        out << box.title + QLatin1String(": ") + box.text;
    return out;
}

// Restores the thread pool's size on every way out of a test.
class PoolSize
{
public:
    PoolSize()
        : m_size(QThreadPool::globalInstance()->maxThreadCount())
    {
    }
    ~PoolSize() { QThreadPool::globalInstance()->setMaxThreadCount(m_size); }
    Q_DISABLE_COPY(PoolSize)

private:
    int m_size;
};

} // namespace

class TestSffLoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void malformedArchivesStayWithinTheirMeans_data();
    void malformedArchivesStayWithinTheirMeans();
    void sharedPayloadDecodedOnceForItsKey();
    void readingsOfOnePayloadArePaidByTheFile();
    void threadsChangeNothing_data();
    void threadsChangeNothing();
    void archiveKeepsNothingOfItsFile_data();
    void archiveKeepsNothingOfItsFile();

private:
    QString fixture(const QString& name, const QByteArray& bytes)
    {
        const QString p = dir.filePath(name);
        writeFile(p, bytes);
        return p;
    }
    QTemporaryDir dir;
};

void TestSffLoad::initTestCase()
{
    QVERIFY(dir.isValid());
    QSprites::init();
}

void TestSffLoad::cleanupTestCase()
{
    QStreamCache::release();
}

void TestSffLoad::malformedArchivesStayWithinTheirMeans_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("empty"); // sprite 0 is left without image

    const QString tooShort = QStringLiteral("m.sff(0): Sprite data too short for a %1 image");
    QTest::newRow("LZ5: 8000x8000 from 2 bytes")
        << v2Archive({ encoded(8000, 8000, 4, 5, hexBytes("00 00")) }) << tooShort.arg("8000x8000")
        << true;
    QTest::newRow("RLE8: 8000x8000 from 3 bytes")
        << v2Archive({ encoded(8000, 8000, 2, 8, hexBytes("7f 01 02")) })
        << tooShort.arg("8000x8000") << true;
    QTest::newRow("RLE5: 8000x8000 from 4 bytes")
        << v2Archive({ encoded(8000, 8000, 3, 5, hexBytes("ff 80 01 00")) })
        << tooShort.arg("8000x8000") << true;
    QTest::newRow("raw 8-bit: 8000x8000 from 6 bytes")
        << v2Archive({ encoded(8000, 8000, 0, 8, hexBytes("01 02 03 04 05 06")) })
        << tooShort.arg("8000x8000") << true;
    QTest::newRow("raw 8-bit: one byte short")
        << v2Archive({ encoded(3, 2, 0, 8, hexBytes("01 02 03 04 05")) }) << tooShort.arg("3x2")
        << true;
    QTest::newRow("raw 24-bit: one byte short")
        << v2Archive({ encoded(2, 1, 0, 24, hexBytes("01 02 03 04 05")) }) << tooShort.arg("2x1")
        << true;
    QTest::newRow("PNG: stating 8000x8000 in a few bytes")
        << v2Archive({ encoded(8000, 8000, 10, 8, pngStating(8000, 8000)) })
        << QStringLiteral("m.sff(0): Sprite data too short for a 8000x8000 image") << true;
    QTest::newRow("v1 PCX: 8000x8000 from 2 bytes")
        << v1Archive({ pcxStating(8000, 8000, hexBytes("c1 00")) }) << tooShort.arg("8000x8000")
        << true;

    // The payload does not decode; it is found out when shown, and showing
    // or saving it allocates nothing of its stated size.
    // The padding makes a file large enough to pay for decoding its sprite.
    QTest::newRow("PNG that does not decode, 65535x65535 32-bit")
        << v2Archive({ encoded(65535, 65535, 12, 32, QByteArray(60, 'x')) })
            + QByteArray(2100000, '\0')
        << QString() << false;
    QTest::newRow("PNG that does not decode, 65535x65535 8-bit")
        << v2Archive({ encoded(65535, 65535, 10, 8, QByteArray(60, 'x')) })
            + QByteArray(530000, '\0')
        << QString() << false;
    // Within the codec's reach: loaded, the rest of the image clear.
    QTest::newRow("LZ5: 100x100 from 100 bytes")
        << v2Archive({ encoded(100, 100, 4, 5, QByteArray(100, '\0')) }) << QString() << false;
}

void TestSffLoad::malformedArchivesStayWithinTheirMeans()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(bool, empty);
    const QString p = fixture("m.sff", bytes);
    Archive a;
    PromptRecorder prompts;
    AllocationWatch watch;
    QVERIFY(a->fromFile(p));
    QCOMPARE(a->count(), 1);
    QSprite* s = a->at(0);
    QCOMPARE(s->imageData() == nullptr, empty);
    for (QSpriteImagePalette mode : { Default, Remapped, QSpriteImagePalette(0) })
        s->image(mode);
    a->toFile(dir.filePath("out.sff"), SFFVersion201, true);
    a->toFile(dir.filePath("out.sff"), SFFVersion101, true);
    if (AllocationWatch::available()) {
        // Reading the file takes its size; Qt's own buffers stay well below
        // a megabyte.
        QVERIFY2(watch.largest() < quint64(bytes.size()) + 1024 * 1024,
            qPrintable(QString::number(watch.largest())));
    }
    if (message.isEmpty()) {
        QVERIFY(prompts.count() == 0 || prompts.boxes().first().title != "Sprite loading error");
    } else {
        QVERIFY(prompts.count() >= 1);
        QCOMPARE(prompts.boxes().first().title, QString("Sprite loading error"));
        QCOMPARE(prompts.boxes().first().text, message);
        // Saving names the empty sprite instead of writing it.
        QCOMPARE(prompts.last().title, QString("Empty sprite!"));
    }
}

void TestSffLoad::sharedPayloadDecodedOnceForItsKey()
{
    // Sixty nodes name the bytes of one 100x100 LZ5 payload; five of them
    // read it as 50x200. Each reading is decoded once, and all the nodes of
    // one reading share its image.
    QImage flat(100, 100, QImage::Format_Indexed8);
    flat.fill(7);
    QList<Node> nodes { encoded(100, 100, 4, 5, saveLZ5(flat, true)) };
    for (int i = 1; i < 60; ++i) {
        Node n = nodes.first();
        n.index = i;
        n.sameAs = 0;
        if (i % 12 == 0) {
            n.width = 50;
            n.height = 200;
        }
        nodes << n;
    }
    const QString p = fixture("shared.sff", v2Archive(nodes));

    auto* counting = new CountingFilter(new QLZ5CacheFilter);
    QStreamCache::registerFilter(QStreamCacheFilterLZ5, counting);
    Archive a;
    const bool loaded = a->fromFile(p);
    const int calls = counting->calls;
    QSprites::init(); // the plain filters again
    QVERIFY(loaded);
    QCOMPARE(calls, 2);
    QCOMPARE(a->count(), 60);
    for (int i = 1; i < 60; ++i) {
        QCOMPARE(a->at(uint(i))->imageData(), a->at(i % 12 == 0 ? 12 : 0)->imageData());
    }
    QCOMPARE(rowsHex(a->at(12)->image(QSpriteImagePalette(0))).left(8), QByteArray("07 07 07"));
}

void TestSffLoad::readingsOfOnePayloadArePaidByTheFile()
{
    // Three hundred nodes read one 4 KB LZ5 payload, each under a size of its
    // own within the codec's reach. Together they would decode 130 MB: the
    // readings past what the file's size can pay for are refused.
    // Runs of 263 pixels of colour 3, eight to a flag byte.
    QByteArray runs;
    for (int t = 0; t < 1978; ++t) {
        if (t % 8 == 0)
            runs += '\0';
        runs += hexBytes("03 ff");
    }
    QList<Node> nodes { encoded(1000, 520, 4, 5, runs) };
    for (int i = 1; i < 300; ++i) {
        Node n = nodes.first();
        n.index = i;
        n.sameAs = 0;
        n.width = 1000 - i;
        nodes << n;
    }
    const QByteArray bytes = v2Archive(nodes);
    const QString p = fixture("readings.sff", bytes);

    auto* counting = new CountingFilter(new QLZ5CacheFilter);
    QStreamCache::registerFilter(QStreamCacheFilterLZ5, counting);
    Archive a;
    PromptRecorder prompts;
    const bool loaded = a->fromFile(p);
    const qint64 decoded = counting->bytes;
    QSprites::init();
    QVERIFY(loaded);
    QCOMPARE(a->count(), 300);
    QVERIFY2(
        decoded <= MostDecodedBytesPerByte * bytes.size(), qPrintable(QString::number(decoded)));
    QVERIFY(prompts.count() > 0);
    const int firstRefused = int(a->count()) - int(prompts.count());
    QCOMPARE(prompts.boxes().first().text,
        QStringLiteral("readings.sff(%1): Sprite data too short for a %2x520 image")
            .arg(firstRefused)
            .arg(1000 - firstRefused));
    for (int i = 0; i < a->count(); ++i)
        QCOMPARE(a->at(uint(i))->imageData() != nullptr, i < firstRefused);
}

void TestSffLoad::threadsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Over two batches of sprites: every code, payloads shared between
    // nodes, identical pixels under different codes, links back across the
    // batch border, and bad nodes that give messages.
    QList<Node> nodes;
    for (int i = 0; i < 1200; ++i) {
        QImage img = structuredIndexedImage(9, 6, 32, quint32(i % 50 + 1));
        Node n;
        switch (i % 4) {
        case 0:
            n = encoded(9, 6, 4, 5, saveLZ5(img, true));
            break;
        case 1:
            n = encoded(9, 6, 2, 8, saveRLE8(img));
            break;
        case 2:
            n = encoded(9, 6, 10, 8, savePNG(img));
            break;
        default:
            n = encoded(9, 6, 0, 8, pixelRows(img));
            break;
        }
        n.group = i / 100;
        n.index = i % 100;
        if (i % 13 == 0 && i > 0) {
            const int from = i - 1;
            n = nodes.at(from);
            n.sameAs = nodes.at(from).sameAs >= 0 ? nodes.at(from).sameAs : from;
        }
        if (i % 7 == 3) {
            n.code = 1;
            n.link = i >= 600 ? i - 600 : i; // to itself: a bad link
        }
        if (i % 11 == 5)
            n.palette = 9;
        if (i % 97 == 1)
            n = encoded(4000, 4000, 4, 5, hexBytes("00 00"));
        n.group = i / 100;
        n.index = i % 100;
        nodes << n;
    }
    QTest::newRow("version 2") << v2Archive(nodes);

    QList<QByteArray> pcxs;
    QHash<int, int> links;
    QSet<int> same;
    for (int i = 0; i < 1100; ++i) {
        if (i == 700) {
            pcxs << pcxStating(8000, 8000, hexBytes("c1 00"));
            continue;
        }
        QByteArray rle;
        for (int k = 0; k < 5; ++k)
            rle += char(0xC0 | 3) + char((i % 40 + k) % 190);
        pcxs << pcx(15, rle, i % 3 != 1);
        if (i % 3 == 1)
            same << i;
        if (i % 5 == 0 && i > 513)
            links.insert(i, i - 513);
    }
    QTest::newRow("version 1") << v1Archive(pcxs, links, same);
}

void TestSffLoad::threadsChangeNothing()
{
    QFETCH(QByteArray, bytes);
    const QString p = fixture("threads.sff", bytes);
    PoolSize restore;
    QStringList results;
    for (int threads : { 1, 8 }) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        Archive a;
        PromptRecorder prompts;
        QVERIFY(a->fromFile(p));
        results << outcome(a.get(), prompts).join('\n');
    }
    QVERIFY(results.at(0).contains("Sprite loading error"));
    QCOMPARE(results.at(1), results.at(0));
}

void TestSffLoad::archiveKeepsNothingOfItsFile_data()
{
    threadsChangeNothing_data();
}

// The file may change once it is loaded: what the archive shows is its own,
// whether the file's bytes were read or, padded past the archive's data to
// a size the loader maps, mapped.
void TestSffLoad::archiveKeepsNothingOfItsFile()
{
    QFETCH(QByteArray, bytes);
    for (const qsizetype padding : { 0, 40 << 20 }) {
        const QByteArray file = bytes + QByteArray(padding, '\0');
        const QString p = fixture("changing.sff", file);
        const QString pristine = fixture("pristine.sff", file);
        PromptRecorder prompts;
        Archive a;
        QVERIFY(a->fromFile(p));
        // Same size, other bytes: nothing read through the file shows through.
        QVERIFY(writeFile(p, QByteArray(file.size(), '\x55')));
        Archive b;
        QVERIFY(b->fromFile(pristine));
        const auto sameImages = [&b](QSprites* s) {
            QCOMPARE(s->count(), b->count());
            for (int i = 0; i < s->count(); ++i) {
                const QImage mine = s->at(uint(i))->image();
                const QImage theirs = b->at(uint(i))->image();
                QCOMPARE(rowsHex(mine), rowsHex(theirs));
                QCOMPARE(mine.colorTable(), theirs.colorTable());
            }
        };
        sameImages(a.get());
    }
}

QTEST_MAIN(TestSffLoad)
#include "tst_sff_load.moc"
