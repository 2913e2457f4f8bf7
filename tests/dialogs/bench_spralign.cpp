// What Apply of the sprite alignment tool costs as the archive grows: every
// sprite of a character archive of 1,000, 2,000 and 4,000 sprites moved at
// once. The time per sprite must stay about flat (one notice and one check
// pass of the archive per Apply, not one per sprite); a time per sprite that
// doubles with the archive is the quadratic cost back. Run in Release.

#include "benchstats.h"
#include "dialogs/spralign.h"
#include "mugen/proj.h"
#include "benchpalettes.h"
#include "mugen/spr.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// A character archive of n sprites with 8 x 8 images, twelve character
// palettes and four others, numbered 50 to a group.
void fill(QSprites& s, int n)
{
    addBenchSprites(s, n, [](int i, QSubItem& item, QPoint& axis, int& palette) {
        item = QSubItem(i / 50, i % 50);
        axis = QPoint(i % 100, -(i % 60));
        palette = i % 16;
    });
}

} // namespace

class BenchSprAlign : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QSprites::init(); }
    void alignEverySprite();
};

void BenchSprAlign::alignEverySprite()
{
    double firstPerSprite = 0;
    double lastMs = 0;
    for (const int n : { 1000, 2000, 4000 }) {
        QProject project;
        QSprites sprites(&project, QStreamCacheMemory, false, -1);
        fill(sprites, n);
        SprAlign d(nullptr, &sprites);
        d.findChild<QPushButton*>("pushButton_5")->click(); // every sprite
        std::vector<qint64> ns;
        for (int run = 0; run < 5; ++run) {
            // Back and forth, so that no axis runs into the file's limits.
            d.findChild<QSpinBox*>("xVal")->setValue(run % 2 ? -3 : 3);
            d.findChild<QSpinBox*>("yVal")->setValue(run % 2 ? 2 : -2);
            QElapsedTimer timer;
            timer.start();
            d.findChild<QPushButton*>("pushButton")->click();
            ns.push_back(timer.nsecsElapsed());
        }
        QCOMPARE(sprites.at(uint(n - 1))->offsetX(), (n - 1) % 100 + 3);
        const double best = double(*std::min_element(ns.begin(), ns.end()));
        const double perSprite = best / 1e3 / n;
        if (firstPerSprite == 0)
            firstPerSprite = perSprite;
        lastMs = best / 1e6;
        qInfo("align %d sprites: %s, best %.2f us per sprite (%.2fx the 1,000-sprite figure)", n,
            qPrintable(minMedianMax(ns, 2)), perSprite, perSprite / firstPerSprite);
    }
    QTest::setBenchmarkResult(lastMs, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchSprAlign)
#include "bench_spralign.moc"
