#include "animfixture.h"
#include "benchstats.h"
#include "mugen/spr.h"
#include "mugen/spr_gif.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

// - Emptying a large file-mode archive runs on every close and every load; it
//   must cost about one truncate of the temporary file, not a rewrite of the
//   file's tail for every sprite.
// - The GIF export of one action of 1,000, 4,000 and 16,000 frames, each
//   showing its own 4 x 4 sprite of an archive as large, in reverse order:
//   the time per frame stays about flat (it grew with the archive when each
//   frame's sprite was searched for through it).
class BenchSprites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { animfixture::registerKinds(); }
    void cleanupTestCase() { animfixture::releaseKinds(); }
    void clearLargeFileArchive();
    void gifOfLongAction();
};

namespace {

// n distinct indexed sprites of about `bytes` bytes each.
void fill(QSprites& s, int n, int bytes)
{
    const int side = 1;
    QImage img(bytes / side, side, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(0);
    s.beginChange();
    for (int i = 0; i < n; ++i) {
        // Distinct pixels, so nothing is shared.
        uchar* line = img.scanLine(0);
        line[0] = uchar(i);
        line[1] = uchar(i >> 8);
        QSprite* sp = s.add();
        sp->setImage(img, NoShare, false, Ignore, QSubItem());
    }
    s.endChange();
}

} // namespace

void BenchSprites::clearLargeFileArchive()
{
    QSprites s(nullptr, QStreamCacheFile, false, -1);
    fill(s, 5000, 20 * 1024); // 5,000 sprites, 100 MB
    QElapsedTimer timer;
    timer.start();
    QBENCHMARK_ONCE
    {
        s.clear();
    }
    qInfo("clear of 5000 sprites / 100 MB in file mode: %lld ms", timer.elapsed());
    QCOMPARE(s.count(), 0);
}

void BenchSprites::gifOfLongAction()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("long.gif"));
    double firstPerFrame = 0;
    for (const int n : { 1000, 4000, 16000 }) {
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        QRGBA colors[256] = {};
        QSpritePalette* palette = sprites.addPalette(colors, QSpritePaletteShareMode(0), 1, 1);
        QImage img(4, 4, QImage::Format_Indexed8);
        img.setColorCount(256);
        {
            QSprites::ChangeBracket once(&sprites);
            for (int k = 0; k < n; ++k) {
                img.fill(uint(k & 0xff));
                QSprite* sp = sprites.add();
                sp->setImage(img, NoShare, false, Ignore, QSubItem());
                sp->setProperties(QSubItem(k / 100, k % 100), QPoint(), palette, 0);
            }
        }
        QString text = QStringLiteral("[Begin Action 0]\n");
        for (int f = 0; f < n; ++f) {
            const int k = n - 1 - f;
            text += QStringLiteral("%1,%2, 0,0, 1\n").arg(k / 100).arg(k % 100);
        }
        QSyntaxTextEditor doc(nullptr, QProjectFileAir, true, 0x1010000, false);
        QAnimations anims(nullptr, &doc);
        doc.fromString(text);
        QCOMPARE(anims.at(0)->frameCount(), uint(n));
        bool written = true;
        const std::vector<qint64> ns
            = timeRuns(3, [&] { written = saveGIF(path, &anims, &sprites, 0) && written; });
        QVERIFY(written);
        const double perFrame = double(*std::min_element(ns.begin(), ns.end())) / 1e3 / n;
        if (firstPerFrame == 0)
            firstPerFrame = perFrame;
        qInfo("GIF of %d frames over %d sprites: %s, %.1f us per frame (%.1fx the 1,000-frame "
              "figure)",
            n, n, qPrintable(minMedianMax(ns, 1)), perFrame, perFrame / firstPerFrame);
    }
}

QTEST_MAIN(BenchSprites)
#include "bench_sprites.moc"
