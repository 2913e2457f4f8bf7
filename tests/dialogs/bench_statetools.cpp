// Times of the PalFX editor, the offset viewer and the sheet importer: one
// preview tick with the repaint of a 640 x 480 sprite (budget 8 ms), the
// offset viewer opening on the sample character kfm (budget 100 ms), and a
// 1024 x 1024 sheet of 200 sprites opened and detected (budget 100 ms).

#include "corpus.h"
#include "dialogrecorder.h"
#include "dialogs/offsetdlg.h"
#include "dialogs/palfx.h"
#include "dialogs/sprsheet.h"
#include "foundation/txtutils.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "render/imgwidget.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>

// Runs as a Qt Test program whose three measurements are independent of each other, each building
// its own input and dialog. The codecs, documents and sprite kinds are set up once before the
// first and the documents released after the last. Each measurement takes the fastest of five
// runs, which drops runs disturbed by other work on the machine, and hands that figure to QTest as
// its result. Budgets are only printed beside the figure, so a slow run does not fail; the checks
// cover whether the work was really done.
class BenchStateTools : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
        QSprites::init();
    }
    void cleanupTestCase() { releaseDocuments(); }

    void palFXTick();
    void offsetViewerOpens();
    void sheetOpensAndDetects();
};

void BenchStateTools::palFXTick()
{
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    QImage img(640, 480, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, (i * 7) & 255);
    img.setColorTable(table);
    // Index x ^ y, cut to 8 bits, spreads all 256 entries over the picture: pixel (300, 5) gives
    // 297, stored as 41.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            img.scanLine(y)[x] = uchar((x ^ y) & 255);
    sprites.add()->setImage(img, Share, false, Ignore, QSubItem());
    PalFXDlg d(nullptr, &sprites, QString());
    d.findChild<QSpinBox*>("sinR")->setValue(100);
    d.findChild<QSpinBox*>("period")->setValue(30);
    d.findChild<QSpinBox*>("color")->setValue(200);
    d.resize(900, 700);
    d.show();
    // QWidget::repaint() paints nothing while the window is hidden, so the timing waits until the
    // window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        // One tick is short, so 50 are timed together and the best total is divided by 50 below.
        // The slot is called directly and repaint() paints at once, so no timer interval or event
        // loop wait is counted.
        for (int i = 0; i < 50; ++i) {
            d.timerOut();
            d.preview()->repaint();
        }
        best = std::min(best, timer.nsecsElapsed());
    }
    QVERIFY(d.preview()->shownImage().colorTable().size() == 256);
    const double ms = double(best) / 1e6 / 50;
    qInfo("PalFX tick and repaint of a 640 x 480 sprite: %.3f ms (budget 8 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchStateTools::offsetViewerOpens()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QProject project;
    QVERIFY(project.open(corpusPath("mugen11a/chars/kfm/kfm.def"), 0, false, false));
    qint64 best = std::numeric_limits<qint64>::max();
    // Only the constructor is timed: the dialog is never shown, and its destructor runs after the
    // clock is read.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        OffsetDlg d(nullptr, &project);
        best = std::min(best, timer.nsecsElapsed());
    }
    const double ms = double(best) / 1e6;
    qInfo("offset viewer opening on kfm: %.1f ms (budget 100 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchStateTools::sheetOpensAndDetects()
{
    QTemporaryDir dir;
    QImage sheet(1024, 1024, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, 255 - i);
    sheet.setColorTable(table);
    sheet.fill(0);
    // 200 sprites of 40 x 60 on a grid of 14 x 15 cells, each a ragged blob.
    for (int n = 0; n < 200; ++n) {
        // The last sprite, n = 199, starts at 3 * 72 + 8 = 224 and 14 * 68 + 4 = 956 and ends at
        // row 1015, still inside the sheet.
        const int cx = (n % 14) * 72 + 8;
        const int cy = (n / 14) * 68 + 4;
        // Every seventh diagonal stays background except in column 20. Drawn pixels use 1 to 250,
        // never the background's 0.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 40; ++x)
                if ((x + y + n) % 7 != 0 || x == 20)
                    sheet.scanLine(cy + y)[cx + x] = uchar(1 + (x * y + n) % 250);
    }
    const QString file = dir.filePath("sheet.png");
    QVERIFY(sheet.save(file));
    DialogRecorder files;
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 5; ++run) {
        SprSheetDlg d(nullptr);
        // The answer must be in place before the click on "open", which asks for a file.
        files.answerFile(file);
        QElapsedTimer timer;
        timer.start();
        d.findChild<QPushButton*>("open")->click();
        d.findChild<QPushButton*>("autoDet")->click();
        best = std::min(best, timer.nsecsElapsed());
        QCOMPARE(d.renderer().rects.size(), 200);
    }
    const double ms = double(best) / 1e6;
    qInfo("1024 x 1024 sheet of 200 sprites opened and detected: %.1f ms (budget 100 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchStateTools)
#include "bench_statetools.moc"
