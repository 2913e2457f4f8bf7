#include "mugen/spr.h"

#include <QElapsedTimer>
#include <QTest>

// Emptying a large file-mode archive runs on every close and every load; it
// must cost about one truncate of the temporary file, not a rewrite of the
// file's tail for every sprite.
class BenchSprites : public QObject
{
    Q_OBJECT
private slots:
    void clearLargeFileArchive();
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

QTEST_MAIN(BenchSprites)
#include "bench_sprites.moc"
