/*
 * Times single paints of the sprite, sheet, palette and offset views, and a drag of collision
 * boxes, without showing a window. Each benchmark builds its scene untimed, then hands a lambda to
 * bestOfFive, which returns the fastest of five runs as milliseconds per call; that figure goes to
 * the log and to QTest::setBenchmarkResult. The checks cover the scene and the number of model
 * writes, not the times, so a slow frame is reported but does not fail. The sprite codecs and the
 * pooled AIR line kinds are set up once in initTestCase, before any scene is built.
 */
#include "benchsupport.h"
#include "foundation/txtutils.h"
#include "mugen/spr.h"
#include "render/offrender.h"
#include "render/palwidget.h"
#include "render/sheet_render.h"
#include "sprrenderfixture.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <functional>
#include <limits>

using benchsupport::bestOfFive;

// Frame times of the views that repaint while the user drags: the sheet view
// pans a large sheet, the palette grid follows a dragged colour, the offset
// view moves one of its two slots.
class BenchRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initCodecs();
        sprrenderfixture::registerKinds();
    }
    void cleanupTestCase() { sprrenderfixture::releaseKinds(); }

    void sheetFrame_data();
    void sheetFrame();
    void paletteFrame();
    void spriteFrame_data();
    void spriteFrame();
    void spriteSetFrame();
    void offsetFrame_data();
    void offsetFrame();
    void clsnDrag();
};

namespace {

// A 300 x 300 indexed sprite, rotated by 30 degrees at zoom 3 in a 1280 x 720
// view, once per blend mode.
const char* benchAir = "[Begin Action 0]\n"
                       "7,0, 0,0, 1, , , 1,1, 30\n"
                       "7,0, 0,0, 1, , A, 1,1, 30\n"
                       "7,0, 0,0, 1, , S, 1,1, 30\n"
                       "7,0, 0,0, 1, , AS128D128, 1,1, 30\n";

struct BigView : benchsupport::BigScene {
    // Leaves the frame unset: each benchmark picks it with setFrame, where the number is the line
    // of benchAir counted from 0.
    BigView()
        : BigScene(QString::fromLatin1(benchAir))
    {
        r.setBackground(QColor(40, 60, 90), QColor(10, 10, 20), 3, -640, -600);
        r.setVisibility(true, true, true, true, true);
        r.setGuideLines(true);
        r.setCrossPos(640, 500);
        r.setZoomTable(1);
        // An index into the zoom table, not a factor: index 4 of table 1 gives zoom 3, which
        // spriteFrame checks.
        r.setZoom(4);
        r.setRenderMode(QRenderAnimation);
        r.setIndex(0);
    }
};

} // namespace

void BenchRender::spriteFrame_data()
{
    QTest::addColumn<int>("frame");
    QTest::newRow("none") << 0;
    QTest::newRow("addition") << 1;
    QTest::newRow("subtraction") << 2;
    QTest::newRow("addition 128/128") << 3;
}

// Goal: at most 8 ms per paint.
void BenchRender::spriteFrame()
{
    QFETCH(int, frame);
    BigView v;
    v.r.setFrame(uint(frame));
    QCOMPARE(v.r.zoomFactor(), 3.0f);
    const double ms = bestOfFive(10, [&] { v.paint(); });
    qInfo("sprite view frame, %s: %.2f ms", QTest::currentDataTag(), ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

// One playback tick: the next frame, then a paint. Goal: at most 10 ms.
void BenchRender::spriteSetFrame()
{
    BigView v;
    uint next = 0;
    const double ms = bestOfFive(10, [&] {
        // The counter runs on through all 50 calls, so the runs of ten start at frame 0, 2, 0, 2
        // and 0, and each run mixes all four blend modes.
        v.r.setFrame(next++ % 4);
        v.paint();
    });
    qInfo("sprite view setFrame and paint: %.2f ms", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

// A drag of 40 selected boxes: twelve moves, then the release writes every
// box in one change, so the AIR text is rewritten and analysed once.
void BenchRender::clsnDrag()
{
    sprrenderfixture::View v;
    sprrenderfixture::addBoxGrid(v.air.frame(0, sprrenderfixture::FrameFlipV), 40);
    v.showFrame(0, sprrenderfixture::FrameFlipV);
    // From the last: each box then lies outside the handles of the selection.
    for (int i = 39; i >= 0; --i)
        QVERIFY(sprrenderfixture::selectCLSN(v.r, i, Qt::ShiftModifier));
    int writes = 0;
    // Connected after the boxes are added and selected, so only updates caused by the drags are
    // counted.
    connect(&v.air.model, &QAnimations::updated, &v.r, [&writes](bool) { ++writes; });
    auto drag = [&] {
        v.r.pressCLSN(Qt::NoModifier);
        for (int step = 0; step < 12; ++step)
            v.r.sizeMoveCLSN(false, QElementBox, QPoint(1, 0));
        v.r.releaseCLSN();
    };
    // One untimed drag shows that twelve moves and a release give a single update; the 5 x 10
    // timed drags then bring the count to 51.
    drag();
    QCOMPARE(writes, 1);
    const double ms = bestOfFive(10, drag);
    QCOMPARE(writes, 51);
    qInfo("drag over 40 boxes, one AIR write per release: %.2f ms", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchRender::sheetFrame_data()
{
    // The values are zoom indexes as setZoom takes them, not factors: 2 stands for 1x and 5 for
    // 4x.
    QTest::addColumn<int>("zoom");
    QTest::newRow("1x") << 2;
    QTest::newRow("4x") << 5;
}

void BenchRender::sheetFrame()
{
    QFETCH(int, zoom);

    // A 1024 x 1024 sheet of 400 sprites in a 1280 x 720 view.
    QImage sheet(1024, 1024, QImage::Format_ARGB32);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.setPixel(x, y, qRgba(x & 255, y & 255, (x ^ y) & 255, 255));
    QSprSheetRender r;
    QRenderWidget host(&r);
    host.resize(1280, 720);
    r.setImage(sheet);
    r.setZoom(uchar(zoom));
    // 20 columns by 20 rows, 51 pixels apart: entry 21 starts at (53, 53), and the last, at (971,
    // 971), ends before 1024 both ways, so every rectangle lies inside the sheet.
    for (int i = 0; i < 400; ++i)
        r.rects << QRect((i % 20) * 51 + 2, (i / 20) * 51 + 2, 40, 44);

    QImage target(1280, 720, QImage::Format_ARGB32_Premultiplied);
    QPaintEvent event(QRect(0, 0, 1280, 720));
    const double ms = bestOfFive(20, [&] {
        QPainter p(&target);
        r.render(&p, &event);
    });
    qInfo("sheet view frame at %s: %.2f ms", QTest::currentDataTag(), ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchRender::paletteFrame()
{
    QPaletteWidget w;
    w.resize(16 * QPaletteWidget::cellSize, 16 * QPaletteWidget::cellSize);
    for (int i = 0; i < 256; ++i)
        w.palette()->setColor(uchar(i), QRGBA(uchar(i), uchar(255 - i), uchar(i / 2), uchar(i)));
    // Selects entries 0, 3, 6 up to 255, 86 in all, so the frame includes both selected and plain
    // cells.
    for (int i = 0; i < 256; i += 3)
        (*w.selection())[i] = true;

    QImage target(w.size(), QImage::Format_ARGB32_Premultiplied);
    // QWidget::render paints the widget into the image without it being shown, so the time
    // includes the widget's own paint event.
    const double ms = bestOfFive(50, [&] { w.render(&target); });
    qInfo("palette grid frame: %.3f ms", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchRender::offsetFrame_data()
{
    QTest::addColumn<QString>("frame");
    QTest::newRow("normal") << "0,0, 0,0, 1";
    QTest::newRow("addition") << "0,0, 0,0, 1, , AS128D128";
    QTest::newRow("subtraction") << "0,0, 0,0, 1, , S";
}

void BenchRender::offsetFrame()
{
    QFETCH(QString, frame);
    // Two 300 x 300 indexed sprites, partly overlapping, over the 480p
    // guide in a 1280 x 720 view; slot 1 is mirrored.
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    QRGBA colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = QRGBA(uchar(i), uchar(255 - i), uchar(i * 3), i == 0 ? 0 : 255);
    // Setting an indexed image can add a palette made from its colour table, which is all zero
    // here; setProperties therefore ties both sprites to this palette.
    QSpritePalette* pal = sprites.addPalette(colours, 0, 1, 1);
    QImage img(300, 300, QImage::Format_Indexed8);
    // QImage::setPixel rejects an index beyond the colour table, so the table needs its 256
    // entries before the loop, whatever their colours.
    img.setColorTable(QVector<QRgb>(256, 0));
    // Index 0 is transparent and forms slanted stripes: row 0 has it at x 0 to 2 and 21 to 23, row
    // 1 at 18 to 20. The blend thus meets many short runs, not one solid block.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, (x / 3 + y) % 7 == 0 ? 0 : (x + 2 * y) & 255);
    for (int i = 0; i < 2; ++i) {
        QSprite* sp = sprites.add();
        sp->setImage(img, Share, false, Ignore, QSubItem());
        sp->setProperties(QSubItem(0, i), QPoint(150, 300), pal, 0);
    }
    // Builds two frames from one text. The replace changes every "0,0,", so "0,0, 0,0, 1" becomes
    // "0,1, 0,1, 1": sprite (0,1), with its offset changed to 0,1 as well.
    animfixture::Air air(QStringLiteral("[Begin Action 0]\n") + frame + QStringLiteral("\n")
        + QString(frame).replace(QStringLiteral("0,0,"), QStringLiteral("0,1,"))
        + QStringLiteral("\n"));

    QSprOffRender r;
    QRenderWidget host(&r);
    host.resize(1280, 720);
    r.setResolution(640, 480);
    r.setCrossPos(426, 600);
    r.setBackground(QColor(20, 40, 90), QColor(180, 200, 240), 0, QString());
    // Qt holds back the resize event of a widget that is not shown, so the new size is announced
    // by hand.
    r.sizeChanged();
    for (uchar slot = 0; slot < 2; ++slot) {
        r.setSprites(slot, &sprites);
        r.setAnimations(slot, &air.model);
        r.setLocalCoordScale(slot, QPoint(640, 480), 1, 1, false);
    }
    r.setOffset(200, 0);
    // Both slots read the same archive and action, but slot 0 takes frame 0 and slot 1 frame 1, so
    // they draw different sprites.
    r.setAnim(0, 0);
    r.setFrame(0, 0);
    r.setAnim(1, 0);
    r.setFrame(1, 1);
    r.setFlip(true, false);
    r.updatePos();
    // Without a sprite in both slots the loop would time a view with less to draw.
    QVERIFY(r.getSprite(0) && r.getSprite(1));

    QImage target(1280, 720, QImage::Format_ARGB32_Premultiplied);
    QPaintEvent event(QRect(0, 0, 1280, 720));
    const double ms = bestOfFive(20, [&] {
        QPainter p(&target);
        r.render(&p, &event);
    });
    qInfo("offset view frame, %s: %.2f ms", QTest::currentDataTag(), ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchRender)
#include "bench_render.moc"
