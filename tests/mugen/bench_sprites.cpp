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
// - Replacing the image of every sprite of an archive of 1,000, 4,000 and
//   16,000 sprites as one step (a batch tool, layers saved back): the time
//   per sprite stays about flat (it grew with the archive when each change
//   looked for the sprites sharing the image through the whole archive).
// - Closing an archive after the images of 500, 1,000 and 2,000 sprites were
//   replaced: the undo steps give their kept images back to the undo cache's
//   file at the cost of one cut, so the time per image stays about flat (it
//   grew with their number when each cut moved the rest of the file).
class BenchSprites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { animfixture::registerKinds(); }
    void cleanupTestCase() { animfixture::releaseKinds(); }
    void clearLargeFileArchive();
    void gifOfLongAction();
    void replaceEveryImage();
    void closeAfterImagesReplaced();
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

// Noise over every pixel of an indexed image, from the seed, which moves on.
void scribble(QImage& img, uint& seed)
{
    for (int y = 0; y < img.height(); ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            line[x] = uchar(seed >> 24);
        }
    }
}

// n sprites of distinct noisy indexed images of side x side, nothing to undo.
void fillNoisy(QSprites& s, int n, int side, uint seed)
{
    QImage img(side, side, QImage::Format_Indexed8);
    img.setColorCount(256);
    {
        QSprites::ChangeBracket once(&s);
        QSprites::BusyGuard busy(&s);
        for (int i = 0; i < n; ++i) {
            scribble(img, seed);
            s.add()->setImage(img, NoShare, false, Ignore, QSubItem());
        }
    }
    s.undoStack()->clear();
}

// Gives every sprite a new image of its size, as one undo step.
void replaceAll(QSprites& s, uint seed)
{
    QSprites::ChangeBracket step(&s, QStringLiteral("replace"));
    for (int i = 0; i < s.count(); ++i) {
        QSprite* sp = s.at(uint(i));
        QImage img = sp->image();
        scribble(img, seed);
        sp->setImage(img, Share, false, Ignore, QSubItem());
    }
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

void BenchSprites::replaceEveryImage()
{
    double firstPerSprite = 0;
    for (const int n : { 1000, 4000, 16000 }) {
        std::vector<qint64> ns;
        for (int round = 0; round < 3; ++round) {
            QSprites s(nullptr, QStreamCacheMemory, false, -1);
            fillNoisy(s, n, 8, uint(n + round));
            ns.push_back(timeRuns(1, [&] { replaceAll(s, uint(round)); }).front());
            QCOMPARE(s.undoStack()->count(), 1);
        }
        const double perSprite = double(*std::min_element(ns.begin(), ns.end())) / 1e3 / n;
        if (firstPerSprite == 0)
            firstPerSprite = perSprite;
        qInfo("image of each of %d sprites replaced: %s, %.1f us per sprite (%.1fx the "
              "1,000-sprite figure)",
            n, qPrintable(minMedianMax(ns, 1)), perSprite, perSprite / firstPerSprite);
    }
}

void BenchSprites::closeAfterImagesReplaced()
{
    double firstPerImage = 0;
    for (const int n : { 500, 1000, 2000 }) {
        std::vector<qint64> ns;
        for (int round = 0; round < 3; ++round) {
            auto* s = new QSprites(nullptr, QStreamCacheMemory, false, -1);
            fillNoisy(*s, n, 64, uint(n + round));
            replaceAll(*s, uint(round));
            ns.push_back(timeRuns(1, [&] { delete s; }).front());
        }
        const double perImage = double(*std::min_element(ns.begin(), ns.end())) / 1e3 / n;
        if (firstPerImage == 0)
            firstPerImage = perImage;
        qInfo("close after the images of %d sprites of 64 x 64 were replaced: %s, %.1f us per "
              "image (%.1fx the 500-image figure)",
            n, qPrintable(minMedianMax(ns, 1)), perImage, perImage / firstPerImage);
    }
}

QTEST_MAIN(BenchSprites)
#include "bench_sprites.moc"
