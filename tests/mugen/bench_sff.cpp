#include "benchstats.h"
#include "codectestutil.h"
#include "corpus.h"
#include "mugen/image.h"
#include "promptrecorder.h"
#include "sfffixtures.h"
#include "sfftestutil.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>
#include <QThreadPool>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

using namespace sfffixture;

// Speed of reading and writing sprite archives. Run in a Release build: each
// case prints its times besides QtTest's own.
class BenchSff : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadGenerated();
    void loadManySprites();
    void saveGeneratedFromRLE8();
    void loadCorpusArchives();
    void saveLargestCharacter_data();
    void saveLargestCharacter();
    void loadLargestCharacterInEachVersion();
    void saveWithAFileCache();

private:
    // A 2.01 archive of `count` different 128x128 LZ5 sprites; with `rle8`,
    // RLE8 sprites, which are quicker to make in large numbers.
    QByteArray generated(int count, bool rle8 = false) const;
    // The biggest sprite archive of a character in the sample content; with
    // a version, the biggest of that version.
    static QString largestCharacterArchive(uint version = 0);
    QTemporaryDir dir;
};

namespace {

// Every archive of the sample content, sorted.
QStringList corpusArchives()
{
    QDirIterator it(corpusPath(), { "*.sff" }, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// The best of `runs` loads of the file, in ms; the sprite count in `sprites`,
// the least CPU time of a load (every thread) in `cpu`.
double bestLoad(const QString& file, int runs, int* sprites = nullptr, double* cpu = nullptr)
{
    qint64 best = -1;
    double leastCpu = -1;
    for (int run = 0; run < runs; ++run) {
        Archive a(QProjectCharacter);
        const double cpuStart = processCpuMs();
        QElapsedTimer t;
        t.start();
        if (!a->fromFile(file))
            return -1;
        const qint64 ns = t.nsecsElapsed();
        const double c = processCpuMs() - cpuStart;
        if (sprites)
            *sprites = a->count();
        best = best < 0 ? ns : qMin(best, ns);
        leastCpu = leastCpu < 0 ? c : qMin(leastCpu, c);
    }
    if (cpu)
        *cpu = leastCpu;
    return double(best) / 1e6;
}

} // namespace

void BenchSff::initTestCase()
{
    QVERIFY(dir.isValid());
    QSprites::init();
}

void BenchSff::cleanupTestCase()
{
    QStreamCache::release();
}

QByteArray BenchSff::generated(int count, bool rle8) const
{
    // A few distinct images, each made different per sprite by one pixel.
    QList<QImage> bases;
    for (int k = 0; k < 8; ++k)
        bases << structuredIndexedImage(128, 128, 32, quint32(k + 1));
    QList<QByteArray> rle8Bases;
    for (const QImage& img : std::as_const(bases))
        rle8Bases << saveRLE8(img);
    QList<QByteArray> payloads;
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        QByteArray p = QByteArray::fromHex("00400000");
        if (rle8) {
            // Three single pixels (bytes below 0x40) that spell the index come
            // first; the picture follows, shifted by three pixels.
            p += char(i & 63);
            p += char((i >> 6) & 63);
            p += char((i >> 12) & 63);
            p += rle8Bases.at(i % bases.size());
        } else {
            QImage img = bases.at(i % bases.size()).copy();
            img.scanLine(i / 128 % 128)[i % 128] = uchar((i / 16384 + 1) & 31);
            p += saveLZ5(img, true);
        }
        payloads << p;
        total += p.size();
    }
    Bytes b;
    b.raw(fileHeader(0x02000100));
    const int ldata = 512 + 16 + 28 * count;
    b.u32(0).u32(0).u32(0x02000100).u32(0).u32(0);
    b.u32(512 + 16).u32(count).u32(512).u32(1);
    b.u32(ldata).u32(quint32(128 + total)).u32(quint32(ldata + 128 + total)).u32(0);
    b.padTo(512);
    b.u16(1).u16(1).u16(32).u16(0).u32(0).u32(128);
    quint32 offset = 128;
    for (int i = 0; i < count; ++i) {
        b.u16(i / 100)
            .u16(i % 100)
            .u16(128)
            .u16(128)
            .s16(64)
            .s16(120)
            .u16(0)
            .u8(rle8 ? 2 : 4)
            .u8(rle8 ? 8 : 5)
            .u32(offset)
            .u32(payloads.at(i).size())
            .u16(0)
            .u16(0);
        offset += quint32(payloads.at(i).size());
    }
    for (int i = 0; i < 32; ++i)
        b.u8(i * 8).u8(i * 4).u8(i * 2).u8(i ? 255 : 0);
    for (const QByteArray& p : payloads)
        b.raw(p);
    return b.data;
}

void BenchSff::loadGenerated()
{
    const QString p = dir.filePath("gen5000.sff");
    QVERIFY(writeFile(p, generated(5000)));
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        Archive a;
        QElapsedTimer t;
        t.start();
        QVERIFY(a->fromFile(p));
        const qint64 ns = t.nsecsElapsed();
        QCOMPARE(a->count(), 5000);
        best = best < 0 ? ns : qMin(best, ns);
    }
    qInfo("load of 5000 LZ5 sprites 128x128 (2.01, memory cache): %.1f ms (best of 3)",
        double(best) / 1e6);
}

// The cost of each sprite stays the same however many the archive holds: the
// time per 1,000 sprites at 40,000 is at most 1.5 times that at 5,000.
void BenchSff::loadManySprites()
{
    QMap<int, double> perThousand;
    for (const int count : { 5000, 10000, 20000, 40000 }) {
        const QString p = dir.filePath(QStringLiteral("many%1.sff").arg(count));
        QVERIFY(writeFile(p, generated(count, true)));
        qint64 best = -1;
        long faults = -1;
        for (int run = 0; run < 3; ++run) {
            Archive a;
            rusage before;
            getrusage(RUSAGE_SELF, &before);
            QElapsedTimer t;
            t.start();
            QVERIFY(a->fromFile(p));
            const qint64 ns = t.nsecsElapsed();
            rusage after;
            getrusage(RUSAGE_SELF, &after);
            QCOMPARE(a->count(), count);
            best = best < 0 ? ns : qMin(best, ns);
            const long f = after.ru_minflt - before.ru_minflt;
            faults = faults < 0 ? f : qMin(faults, f);
        }
        const qint64 fileSize = QFileInfo(p).size();
        QFile::remove(p);
        perThousand[count] = double(best) / 1e6 / (count / 1000.0);
        // Page faults tell whether memory is handed back and faulted in again.
        qInfo("load of %5d RLE8 sprites 128x128 (2.01, memory cache, %lld MB): %7.1f ms, %.1f ms "
              "per 1,000 (best of 3), %.2f page faults per sprite",
            count, fileSize >> 20, double(best) / 1e6, perThousand[count], double(faults) / count);
    }
    if (perThousand[40000] > 1.5 * perThousand[5000])
        qWarning("a sprite costs more in a large archive than in a small one");
}

void BenchSff::saveGeneratedFromRLE8()
{
    const QString p = dir.filePath("gen5000.sff");
    if (!QFile::exists(p))
        QVERIFY(writeFile(p, generated(5000)));
    Archive a;
    QVERIFY(a->fromFile(p));
    // The payloads become RLE8 first (a 2.00 save that keeps its encodings),
    // then the 2.01 save encodes every image as PNG.
    a->paletteAt(0)->setColorCount(256);
    QVERIFY(a->toFile(dir.filePath("gen200.sff"), 0x02000000, false));
    // A copy leaves the RLE8 payloads in place: every run encodes them all.
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        QVERIFY(a->toFile(dir.filePath("gen201.sff"), 0x02000100, true));
        const qint64 ns = t.nsecsElapsed();
        best = best < 0 ? ns : qMin(best, ns);
    }
    qInfo("save of 5000 sprites as 2.01 from RLE8 payloads: %.1f ms (best of 3, %d threads)",
        double(best) / 1e6, QThreadPool::globalInstance()->maxThreadCount());
}

void BenchSff::loadCorpusArchives()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.sff");
    PromptRecorder prompts;
    double total = 0;
    const QStringList files = corpusArchives();
    for (const QString& file : files) {
        int sprites = 0;
        const double ms = bestLoad(file, 5, &sprites);
        QVERIFY2(ms >= 0, qPrintable(file));
        total += ms;
        qInfo("%-60s %4d sprites %8.2f ms (best of 5)",
            qPrintable(file.mid(corpusPath().size() + 1)), sprites, ms);
    }
    qInfo("all %d sample archives: %.1f ms (sum of the bests)", int(files.size()), total);
}

void BenchSff::loadLargestCharacterInEachVersion()
{
    // The largest archive of a character folder, saved once in each version.
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.sff");
    PromptRecorder prompts;
    QString largest;
    qint64 largestSize = -1;
    for (const QString& file : corpusArchives()) {
        const QFileInfo fi(file);
        if (file.contains(QLatin1String("/chars/")) && fi.size() > largestSize) {
            largest = file;
            largestSize = fi.size();
        }
    }
    QVERIFY(!largest.isEmpty());
    Archive a(QProjectCharacter);
    QVERIFY(a->fromFile(largest));
    qInfo("largest character: %s, %d sprites, %lld bytes",
        qPrintable(largest.mid(corpusPath().size() + 1)), a->count(), largestSize);
    const struct {
        quint32 version;
        const char* name;
    } versions[] = { { 0x01000100, "1.01" }, { 0x02000000, "2.00" }, { 0x02000100, "2.01" } };
    for (const auto& v : versions) {
        const QString out = dir.filePath(QStringLiteral("largest-%1.sff").arg(v.name));
        QVERIFY(a->toFile(out, v.version, true));
        const double ms = bestLoad(out, 5);
        QVERIFY(ms >= 0);
        qInfo("load of the largest character as %s (%lld bytes): %.1f ms (best of 5)", v.name,
            QFileInfo(out).size(), ms);
    }
}

QString BenchSff::largestCharacterArchive(uint version)
{
    QDirIterator it(corpusPath(), { "*.sff" }, QDir::Files, QDirIterator::Subdirectories);
    QString best;
    qint64 bestSize = -1;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!info.filePath().contains(QLatin1String("/chars/"), Qt::CaseInsensitive))
            continue;
        if (version != 0) {
            QFile f(info.filePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QDataStream in(&f);
            in.setByteOrder(QDataStream::LittleEndian);
            QSFFHeader header;
            in >> header;
            if (header.version != version)
                continue;
        }
        if (info.size() > bestSize) {
            bestSize = info.size();
            best = info.filePath();
        }
    }
    return best;
}

void BenchSff::saveLargestCharacter_data()
{
    QTest::addColumn<uint>("source");
    QTest::addColumn<bool>("madeVersion1");
    QTest::addColumn<uint>("version");
    QTest::newRow("1.01") << 0u << false << uint(SFFVersion101);
    QTest::newRow("2.00") << 0u << false << uint(SFFVersion200);
    // The largest character is a 2.01 file already: its payloads are copied.
    QTest::newRow("2.01 copied") << 0u << false << uint(SFFVersion201);
    // A version 1 character has every payload encoded anew in 2.01.
    QTest::newRow("1.01 character as 2.01") << uint(SFFVersion101) << false << uint(SFFVersion201);
    // So has the largest character once saved as 1.01, its payloads PCX.
    QTest::newRow("largest made 1.01, as 2.01") << 0u << true << uint(SFFVersion201);
}

// Each save next to a load of the file saved: encoding a version 1
// character as 2.01 should cost at most eight loads of that file. CPU times
// (every thread's) are given besides the wall times: they hold still on a busy
// machine, where the wall time of a short load swings.
void BenchSff::saveLargestCharacter()
{
    QFETCH(uint, source);
    QFETCH(bool, madeVersion1);
    QFETCH(uint, version);
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.sff");
    QString file = largestCharacterArchive(source);
    QVERIFY(!file.isEmpty());
    const QString name = file.mid(corpusPath().size() + 1);
    PromptRecorder prompts;
    if (madeVersion1) {
        Archive a(QProjectCharacter);
        QVERIFY(a->fromFile(file));
        file = dir.filePath("largest-made-101.sff");
        QVERIFY(a->toFile(file, SFFVersion101, true));
    }
    int sprites = 0;
    double loadCpu = 0;
    const double load = bestLoad(file, 5, &sprites, &loadCpu);
    QVERIFY(load >= 0);
    qint64 best = -1;
    double saveCpu = -1;
    qint64 bytes = 0;
    for (int run = 0; run < 5; ++run) {
        // A fresh archive each time: saving in an older version converts it.
        Archive a(QProjectCharacter);
        QVERIFY(a->fromFile(file));
        const QString out = dir.filePath("largest.sff");
        const double cpuStart = processCpuMs();
        QElapsedTimer t;
        t.start();
        QVERIFY(a->toFile(out, version, true));
        const qint64 ns = t.nsecsElapsed();
        const double c = processCpuMs() - cpuStart;
        bytes = QFileInfo(out).size();
        best = best < 0 ? ns : qMin(best, ns);
        saveCpu = saveCpu < 0 ? c : qMin(saveCpu, c);
    }
    const double ms = double(best) / 1e6;
    qInfo("save of %s (%d sprites), %s: %.1f ms, %lld bytes; load %.2f ms; save/load %.1f; CPU "
          "save %.1f ms, load %.2f ms, save/load %.1f (best of 5, %d threads)",
        qPrintable(name), sprites, QTest::currentDataTag(), ms, bytes, load, ms / load, saveCpu,
        loadCpu, saveCpu / loadCpu, QThreadPool::globalInstance()->maxThreadCount());
    if (version == SFFVersion201 && (source == SFFVersion101 || madeVersion1) && ms > 8 * load)
        qWarning("encoding a version 1 character as 2.01 costs more than eight loads");
}

// A save stores every new encoding back into the archive's cache. With the
// cache in a temporary file ("Hard disk" in the options), each replacement
// used to cut its old bytes out of the file at once, moving the rest of the
// file: the save cost grew with the square of the sprites. The time per
// sprite must stay about flat from 1,000 to 4,000 sprites.
void BenchSff::saveWithAFileCache()
{
    QList<QImage> bases;
    for (int k = 0; k < 8; ++k)
        bases << structuredIndexedImage(128, 128, 32, quint32(k + 1));
    double firstPerSprite = 0;
    for (const int n : { 1000, 2000, 4000 }) {
        std::vector<qint64> ns;
        qint64 cacheBytes = 0;
        for (int run = 0; run < 3; ++run) {
            Archive a(0, QStreamCacheFile);
            {
                QSprites::BusyGuard guard(a.get());
                QSprites::ChangeBracket once(a.get());
                QRGBA colours[256];
                for (int i = 0; i < 256; ++i)
                    colours[i] = QRGBA(uchar(i), uchar(i / 2), uchar(255 - i));
                QSpritePalette* pal = a->addPalette(colours, 0, 1, 1);
                for (int i = 0; i < n; ++i) {
                    QImage img = bases.at(i % bases.size()).copy();
                    img.scanLine(i / 128 % 128)[i % 128] = uchar((i / 16384 + 1) & 31);
                    QSprite* s = a->add();
                    s->setImage(img, NoShare, false, Ignore, QSubItem());
                    s->setProperties(QSubItem(i / 100, i % 100), QPoint(), pal, 0);
                }
            }
            // Every payload is plain at first: the save encodes and stores each.
            QElapsedTimer t;
            t.start();
            QVERIFY(a->toFile(dir.filePath("filecache.sff"), 0x02000000, false));
            ns.push_back(t.nsecsElapsed());
            cacheBytes = QFileInfo(a->streamCache()->fileName()).size();
        }
        const double perSprite = double(*std::min_element(ns.begin(), ns.end())) / 1e3 / n;
        if (firstPerSprite == 0)
            firstPerSprite = perSprite;
        qInfo("save of %d sprites 128x128 as 2.00 with a file cache: %s, %.1f us per sprite "
              "(%.1fx the 1,000-sprite figure); cache file %lld KB",
            n, qPrintable(minMedianMax(ns)), perSprite, perSprite / firstPerSprite,
            cacheBytes >> 10);
    }
}

QTEST_MAIN(BenchSff)
#include "bench_sff.moc"
