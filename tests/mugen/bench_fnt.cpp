#include "corpus.h"
#include "fntfixtures.h"
#include "mugen/fnt.h"
#include "mugen/spr.h"
#include "text/mugenhier.h"
#include "text/syntaxeditor.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace fntfixture;

// Speed of importing an old bitmap font. Run in a Release build: each case
// prints its time; the goal is 10 ms for a font whose picture takes 300 KB.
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

private:
    QTemporaryDir dir;
};

void BenchFnt::initTestCase()
{
    QVERIFY(dir.isValid());
    QSprites::init();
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

void BenchFnt::import_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("glyphs");
    QTest::newRow("300 KB picture, 95 glyphs") << dir.filePath("big.fnt") << 95;
    QTest::newRow("11102 x 480 picture, 13 glyphs") << dir.filePath("wide.fnt") << 13;
    // A real font whose picture also takes 300 KB, but holds 13 glyphs of
    // 854 x 480 (5.3 MB of pixels).
    const QString menu = corpusPath("public2/ashkusa-kof-h/font/menu2.fnt");
    if (QFileInfo::exists(menu))
        QTest::newRow("menu2.fnt") << menu << 13;
}

void BenchFnt::import()
{
    QFETCH(QString, path);
    QFETCH(int, glyphs);
    qint64 best = -1;
    for (int run = 0; run < 5; ++run) {
        QSyntaxTextEditor text(nullptr, QProjectFileDef, true, 0x01010000, false);
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        QElapsedTimer t;
        t.start();
        QVERIFY(loadFont(path, &text, &sprites));
        const qint64 ns = t.nsecsElapsed();
        QCOMPARE(sprites.count(), glyphs);
        best = best < 0 ? ns : qMin(best, ns);
    }
    qInfo("import (%s): %.2f ms (best of 5)", QTest::currentDataTag(), double(best) / 1e6);
}

QTEST_MAIN(BenchFnt)
#include "bench_fnt.moc"
