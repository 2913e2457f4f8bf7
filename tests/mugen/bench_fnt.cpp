#include "benchstats.h"
#include "corpus.h"
#include "fntfixtures.h"
#include "mugen/fnt.h"
#include "mugen/spr.h"
#include "text/mugenhier.h"
#include "text/syntaxeditor.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace fntfixture;

// Speed of importing an old bitmap font. Run in a Release build: each case
// prints its time, into an archive that compresses its payloads (a user's
// default) and into one that does not; the goal is 10 ms for a font whose
// picture takes 300 KB.
// A large font's time goes to the passes over its pixels (decoding the
// picture, cutting the glyphs, the archive's copy and hash of each) and to
// the first touch of the memory they fill.
class BenchFnt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void import_data();
    void import();
    void corpusFonts();
    void compressionCost_data();
    void compressionCost();
    void menuFontInFreshProcesses();

private:
    QTemporaryDir dir;
};

void BenchFnt::initTestCase()
{
    QVERIFY(dir.isValid());
    QSprites::init();
    // A process started to time one first import makes nothing beforehand.
    if (isBenchChild())
        return;
    // 1,520 x 120 pixels of strokes that vary like anti-aliased glyphs (the
    // PCX run-length code barely shortens them): about 300 KB of picture,
    // cut into 95 glyphs of 16 columns in 16 colours.
    quint32 seed = 12345;
    const QImage pic = picture(1520, 120, [&seed](int x, int y) {
        seed = seed * 1103515245u + 12345u;
        return (x % 16 < 13 && (y + x) % 5 != 0) ? int(240 + (seed >> 16) % 16)
                                                 : int((seed >> 20) % 160);
    });
    QByteArray map;
    for (int c = 0; c < 95; ++c)
        map += (c + 33 == ';' || c + 33 == '[' ? QByteArray("0x") + QByteArray::number(c + 33, 16)
                                               : QByteArray(1, char(c + 33)))
            + ' ' + QByteArray::number(c * 16) + " 13\r\n";
    const QByteArray pcx = pcxBytes(pic);
    const QByteArray bytes = fontBytes(pcx,
        "; benchmark\r\n[Def]\r\nSize = 13,120\r\nSpacing = 1,0\r\nColors = 16\r\nOffset = 0,0\r\n"
        "Type = Variable\r\n[Map]\r\n"
            + map);
    QFile f(dir.filePath("big.fnt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    qInfo("picture: %.0f KB", double(pcx.size()) / 1e3);

    // A menu font as large as real ones come: 11,102 x 480 pixels (5.3 MB),
    // 13 glyphs of 854 columns, each a framed picture of short runs on an
    // empty ground, so the PCX code shortens it much as it does theirs. No
    // two glyphs are alike, or the archive would keep one copy for all.
    const QImage wide = picture(11102, 480, [](int x, int y) {
        const int gx = x % 854;
        if (gx < 40 || gx > 813 || y < 30 || y > 449)
            return 0;
        return ((gx / 12 + y / 9) % 7 == 0) ? 0 : 16 + (gx / 12 * 3 + y / 9 + x / 854 * 17) % 200;
    });
    QByteArray wideMap;
    for (int c = 0; c < 13; ++c)
        wideMap += QByteArray(1, char('A' + c)) + ' ' + QByteArray::number(c * 854) + " 854\r\n";
    const QByteArray widePcx = pcxBytes(wide);
    QFile w(dir.filePath("wide.fnt"));
    QVERIFY(w.open(QIODevice::WriteOnly));
    w.write(fontBytes(widePcx,
        "[Def]\r\nSize = 854,480\r\nSpacing = 0,0\r\nColors = 256\r\nOffset = 0,0\r\n"
        "Type = Variable\r\n\r\n[Map]\r\n"
            + wideMap));
    qInfo("wide picture: %.0f KB", double(widePcx.size()) / 1e3);
}

void BenchFnt::cleanupTestCase()
{
    QMugenSyntaxHierarchy::release();
    QStreamCache::release();
}

namespace {

struct FontCase {
    const char* name;
    QString path;
    int glyphs;
};

} // namespace

void BenchFnt::import_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("glyphs");
    QTest::addColumn<bool>("compress");
    const QList<FontCase> fonts {
        { "300 KB picture, 95 glyphs", dir.filePath("big.fnt"), 95 },
        { "11102 x 480 picture, 13 glyphs", dir.filePath("wide.fnt"), 13 },
        // A real font whose picture also takes 300 KB, but holds 13 glyphs
        // of 854 x 480 (5.3 MB of pixels).
        { "menu2.fnt", corpusPath("public2/ashkusa-kof-h/font/menu2.fnt"), 13 },
    };
    for (const FontCase& font : fonts) {
        if (!QFileInfo::exists(font.path))
            continue;
        for (const bool compress : { false, true })
            QTest::addRow("%s, %s", font.name, compress ? "compressed" : "uncompressed")
                << font.path << font.glyphs << compress;
    }
}

void BenchFnt::import()
{
    QFETCH(QString, path);
    QFETCH(int, glyphs);
    QFETCH(bool, compress);
    qint64 best = -1;
    for (int run = 0; run < 5; ++run) {
        QSyntaxTextEditor text(nullptr, QProjectFileDef, true, 0x01010000, false);
        QSprites sprites(nullptr, QStreamCacheMemory, compress, -1);
        QElapsedTimer t;
        t.start();
        QVERIFY(loadFont(path, &text, &sprites));
        const qint64 ns = t.nsecsElapsed();
        QCOMPARE(sprites.count(), glyphs);
        best = best < 0 ? ns : qMin(best, ns);
    }
    qInfo("import (%s): %.2f ms (best of 5)", QTest::currentDataTag(), double(best) / 1e6);
}

namespace {

// One import into a fresh document and archive; with `settle`, until every
// glyph is compressed too. Wall time in ms, or -1; `cpu` receives the CPU
// time of every thread over the same span.
double importOnce(const QString& path, bool compress, bool settle, double* cpu, int* glyphs)
{
    QSyntaxTextEditor text(nullptr, QProjectFileDef, true, 0x01010000, false);
    QSprites sprites(nullptr, QStreamCacheMemory, compress, -1);
    const double cpuStart = processCpuMs();
    QElapsedTimer t;
    t.start();
    if (!loadFont(path, &text, &sprites))
        return -1;
    if (settle)
        sprites.streamCache()->settle();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (cpu)
        *cpu = processCpuMs() - cpuStart;
    if (glyphs)
        *glyphs = sprites.count();
    return ms;
}

} // namespace

// Every old bitmap font of the sample content imported one after the other,
// as a user opens them: the import's wall time into an archive that
// compresses (the default) and into one that does not, the compression
// itself left to the thread pool.
void BenchFnt::corpusFonts()
{
    TQ_REQUIRE_CORPUS("mugen11a/font/jg.fnt");
    const QStringList fonts = corpusFiles(QString(), { QStringLiteral("*.fnt") });
    double best[2] = { -1, -1 };
    int imported = 0;
    for (int run = 0; run < 7; ++run) {
        for (const bool compress : { false, true }) {
            double total = 0;
            imported = 0;
            for (const QString& font : fonts) {
                const double ms = importOnce(font, compress, false, nullptr, nullptr);
                if (ms < 0)
                    continue; // a version 2 font is a text, not imported
                total += ms;
                ++imported;
            }
            double& b = best[compress];
            b = b < 0 ? total : qMin(b, total);
        }
    }
    QVERIFY(imported > 0);
    qInfo("%d sample fonts: import %.1f ms uncompressed, %.1f ms compressed (%.2fx; best of 7)",
        imported, best[0], best[1], best[1] / best[0]);
}

void BenchFnt::compressionCost_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("glyphs");
    QTest::newRow("300 KB picture, 95 glyphs") << dir.filePath("big.fnt") << 95;
    QTest::newRow("11102 x 480 picture, 13 glyphs") << dir.filePath("wide.fnt") << 13;
    const QString menu = corpusPath("public2/ashkusa-kof-h/font/menu2.fnt");
    if (QFileInfo::exists(menu))
        QTest::newRow("menu2.fnt") << menu << 13;
    // A small font of many glyphs: each glyph's compression is short, so
    // what a compression costs besides its work shows.
    const QString small = corpusPath("mugen11a/font/jg.fnt");
    if (QFileInfo::exists(small))
        QTest::newRow("jg.fnt") << small << 93;
}

// What the compressing memory cache (the default) adds in CPU to an import
// into an uncompressed one, counting every glyph's compression on the thread
// pool to its end. The compression runs off the user's way, so the figure is
// reported, with no bound.
void BenchFnt::compressionCost()
{
    QFETCH(QString, path);
    QFETCH(int, glyphs);
    double plainCpu = -1;
    double packedCpu = -1;
    for (int run = 0; run < 7; ++run) {
        double cpu = 0;
        int count = 0;
        QVERIFY(importOnce(path, false, false, &cpu, &count) >= 0);
        QCOMPARE(count, glyphs);
        plainCpu = plainCpu < 0 ? cpu : qMin(plainCpu, cpu);
        QVERIFY(importOnce(path, true, true, &cpu, &count) >= 0);
        packedCpu = packedCpu < 0 ? cpu : qMin(packedCpu, cpu);
    }
    const double extra = packedCpu - plainCpu;
    qInfo("import (%s): %.2f ms CPU uncompressed, %.2f ms CPU compressed to the last glyph; the "
          "compression's extra CPU %.2f ms = %.2fx the uncompressed import (best of 7)",
        QTest::currentDataTag(), plainCpu, packedCpu, extra, extra / plainCpu);
}

// Imports of a real menu font in fresh processes, with the compressing cache
// a user has by default: how far apart the processes' times lie.
void BenchFnt::menuFontInFreshProcesses()
{
    const QString menu = corpusPath("public2/ashkusa-kof-h/font/menu2.fnt");
    TQ_REQUIRE_CORPUS("public2/ashkusa-kof-h/font/menu2.fnt");
    if (isBenchChild()) {
        // The first import, then the medians of five more: the import alone
        // and the import with every glyph compressed.
        const double first = importOnce(menu, true, false, nullptr, nullptr);
        QVERIFY(first >= 0);
        std::vector<double> import;
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> faults;
        for (int run = 0; run < 5; ++run) {
            import.push_back(importOnce(menu, true, false, nullptr, nullptr));
            double c = 0;
            const double f = minorFaults();
            wall.push_back(importOnce(menu, true, true, &c, nullptr));
            QVERIFY(import.back() >= 0 && wall.back() >= 0);
            faults.push_back(minorFaults() - f);
            cpu.push_back(c);
        }
        reportToParent(
            { first, medianOf(import), medianOf(wall), medianOf(cpu), medianOf(faults) });
        return;
    }
    constexpr int Processes = 10;
    const auto all = runChildren(QTest::currentTestFunction(), Processes);
    QCOMPARE(int(all.size()), Processes);
    qInfo("menu2.fnt, compressed memory cache, in %d fresh processes: first import %s ms; import "
          "(median of 5 in each process) %s ms; import with every glyph compressed %s ms wall, "
          "%s ms CPU, %s page faults",
        Processes, qPrintable(spread(all, 0, 2)), qPrintable(spread(all, 1, 2)),
        qPrintable(spread(all, 2, 2)), qPrintable(spread(all, 3, 2)),
        qPrintable(spread(all, 4, 0)));
}

QTEST_MAIN(BenchFnt)
#include "bench_fnt.moc"
