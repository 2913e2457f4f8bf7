#include "benchstats.h"
#include "foundation/msgs.h"
#include "mugen/proj.h"
#include "benchpalettes.h"
#include "mugen/spr.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <vector>

// The checks run after every change of an archive, so a large character's
// archive must be checked in well under a frame: 10,000 sprites in < 20 ms
// (Release build). An archive whose sprites all share one number (a sheet
// imported under one number) costs the same per sprite at 1,000, 2,000 and
// 4,000 sprites: one warning per later user, not one per pair of users.
class BenchSprChecks : public QObject
{
    Q_OBJECT
private slots:
    void checkTenThousandSprites();
    void checkOneNumberForAll();
};

namespace {

// A version 1.01 character archive of n sprites: twelve character palettes
// and a few others, every required sprite, one number in a hundred used
// twice, and some sprites without image.
void fill(QSprites& s, int n)
{
    QSprites::BusyGuard guard(&s);
    s.beginChange();
    s.setVersion(0x01000100);
    const QList<QSpritePalette*> pals = addBenchPalettes(s);
    QImage img(8, 8, QImage::Format_Indexed8);
    img.setColorCount(256);
    const int required[] = { 5000, 5001, 5002, 5010, 5011, 5012, 5020, 5030, 5031, 5032, 5040, 5041,
        5042, 5060, 5061, 5062, 5070, 5071, 5072 };
    int made = 0;
    for (int g : required) {
        for (int i = 0; i <= 50; i += 10, ++made) {
            QSprite* sp = s.add();
            img.fill(uint(made & 0xff));
            sp->setImage(img, NoShare, false, Ignore, QSubItem());
            sp->setProperties(QSubItem(g, i), QPoint(made, -made), pals.at(made % 16), 0);
        }
    }
    for (int i = 0; made < n; ++i, ++made) {
        QSprite* sp = s.add();
        if (i % 250 != 7) {
            img.fill(uint(i & 0xff));
            sp->setImage(img, NoShare, false, Ignore, QSubItem());
        }
        const int number = i % 100 == 99 ? i - 1 : i;
        sp->setProperties(
            QSubItem(number / 50, number % 50), QPoint(i, i), pals.at((i / 40) % 16), 0);
    }
    s.endChange();
}

} // namespace

void BenchSprChecks::checkTenThousandSprites()
{
    QProject project;
    QSprites s(&project, QStreamCacheMemory, false, -1);
    fill(s, 10000);
    QCOMPARE(s.count(), 10000);
    QElapsedTimer timer;
    qint64 best = -1;
    QBENCHMARK
    {
        timer.start();
        s.checkErrors();
        const qint64 ns = timer.nsecsElapsed();
        best = best < 0 ? ns : qMin(best, ns);
    }
    QVERIFY(s.messages()->count(QMsgWarning) > 100);
    QVERIFY(s.messages()->count(QMsgError) > 10);
    qInfo("checkErrors of 10000 sprites: best %.2f ms, %d messages", double(best) / 1e6,
        s.messages()->size());
}

void BenchSprChecks::checkOneNumberForAll()
{
    double firstPerSprite = 0;
    for (const int n : { 1000, 2000, 4000 }) {
        QProject project;
        QSprites s(&project, QStreamCacheMemory, false, -1);
        addBenchSprites(s, n, [](int, QSubItem& item, QPoint&, int&) { item = QSubItem(0, 0); });
        const std::vector<qint64> ns = timeRuns(5, [&s] { s.checkErrors(); });
        const double perSprite = double(*std::min_element(ns.begin(), ns.end())) / 1e3 / n;
        if (firstPerSprite == 0)
            firstPerSprite = perSprite;
        qInfo("checkErrors of %d sprites numbered (0,0): %s, %.2f us per sprite (%.1fx the "
              "1,000-sprite figure), %d messages",
            n, qPrintable(minMedianMax(ns, 2)), perSprite, perSprite / firstPerSprite,
            s.messages()->size());
    }
}

QTEST_MAIN(BenchSprChecks)
#include "bench_sprchecks.moc"
