#include "imgeditfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <random>

// Speed of the image editor: the fill a paint bucket click makes, the merge
// the view recomposes an indexed canvas with after every stroke, the
// snapshot every stroke takes, the window every start of the program builds,
// the window's Merge visible, and a rotation of a two-layer canvas of
// 256 x 256, 512 x 512 and 1024 x 1024 with each kind of filter, whose time
// per pixel must stay about flat. Run in a Release build; each case prints
// the best and the median of its rounds in milliseconds.
class BenchImgEdit : public QObject
{
    Q_OBJECT
private slots:
    void floodFill_data();
    void floodFill();
    void merge_data();
    void merge();
    void changing_data();
    void changing();
    void window();
    void windowMergeVisible();
    void rotate_data();
    void rotate();

private:
    // setUp runs before each timed round and is not timed.
    static void time(const char* what, int rounds, const std::function<void()>& setUp,
        const std::function<void()>& run);
};

void BenchImgEdit::time(const char* what, int rounds, const std::function<void()>& setUp,
    const std::function<void()>& run)
{
    QList<double> ms;
    QBENCHMARK_ONCE
    {
        for (int i = 0; i < rounds; ++i) {
            setUp();
            QElapsedTimer timer;
            timer.start();
            run();
            ms << double(timer.nsecsElapsed()) / 1e6;
        }
    }
    std::sort(ms.begin(), ms.end());
    qInfo("%s: best %.2f ms, median %.2f ms (%d rounds)", what, ms.first(), ms.at(ms.size() / 2),
        rounds);
}

void BenchImgEdit::floodFill_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("indexed") << int(QImageCanvasIndexed);
    QTest::newRow("rgba") << int(QImageCanvasRGBA);
}

// The whole of a one-colour 1024 x 1024 layer.
void BenchImgEdit::floodFill()
{
    QFETCH(int, format);
    TestPalette pal;
    QImageCanvas canvas(&pal);
    setUpCanvas(canvas, QImageCanvasFormat(format), QSize(1024, 1024));
    QImageLayer* layer = canvas.newRasterLayer(nullptr);
    canvas.setActiveLayer(layer);
    QImagePainter* painter = canvas.painter();
    int colour = 0;
    time(
        qPrintable(QStringLiteral("flood fill 1024x1024 %1").arg(QTest::currentDataTag())), 20,
        [&] { painter->setColor(uchar(++colour % 2 + 1)); },
        [&] { painter->floodFill(QPoint(512, 512)); });
    QCOMPARE(rawPixel(layer->image(), 0, 0), rawPixel(layer->image(), 1023, 1023));
    QVERIFY(rawPixel(layer->image(), 0, 0) != 0);
}

void BenchImgEdit::merge_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("indexed") << int(QImageCanvasIndexed);
    QTest::newRow("rgba") << int(QImageCanvasRGBA);
}

// Four 640 x 480 layers of sprite-like content: mostly transparent, opaque
// shapes, and some half-transparent entries so the blending path runs too.
void BenchImgEdit::merge()
{
    QFETCH(int, format);
    TestPalette pal;
    for (int i = 200; i < 256; ++i)
        pal.pal[i].a = 128;
    QImageCanvas canvas(&pal);
    setUpCanvas(canvas, QImageCanvasFormat(format), QSize(640, 480));
    std::mt19937 rng(7);
    for (int l = 0; l < 4; ++l) {
        QImage image = indexedImage(640, 480);
        const int cx = 100 + l * 130, cy = 240;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d < 200 * 200)
                    setRawPixel(image, x, y, 1 + uint(rng() % 255));
            }
        if (format == QImageCanvasRGBA) {
            image.setColorTable(pal.toRgbPal());
            image = image.convertToFormat(QImage::Format_ARGB32);
        }
        canvas.newRasterLayer(&image);
    }
    QImage merged;
    time(
        qPrintable(QStringLiteral("merge 4 x 640x480 %1").arg(QTest::currentDataTag())), 20, [] {},
        [&] { merged = canvas.mergeLayers(nullptr); });
    QCOMPARE(merged.size(), QSize(640, 480));
}

void BenchImgEdit::changing_data()
{
    QTest::addColumn<bool>("clear");
    QTest::newRow("stack growing") << false;
    QTest::newRow("stack cleared between rounds") << true;
}

// The snapshot before a stroke on a 640 x 480 RGBA layer. On a growing stack
// every copy lands in memory the process has not touched yet, so the first
// write of each page costs a page fault; on a cleared one the memory of the
// copy before is reused.
void BenchImgEdit::changing()
{
    QFETCH(bool, clear);
    TestPalette pal;
    QImageCanvas canvas(&pal);
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(640, 480));
    QImageLayer* layer = canvas.newRasterLayer(nullptr);
    time(
        qPrintable(QStringLiteral("changing 640x480 rgba, %1").arg(QTest::currentDataTag())), 50,
        [&] {
            if (clear)
                canvas.undoStack()->clear();
        },
        [&] { canvas.changing(layer); });
    QVERIFY(canvas.undoStack()->count() >= 1);
}

void BenchImgEdit::window()
{
    std::unique_ptr<ImgEdit> edit;
    time("window construction", 20, [&] { edit.reset(); },
        [&] { edit = std::make_unique<ImgEdit>(); });
    QCOMPARE(edit->actionManager()->count(), 47);
}

// Four 640 x 480 RGBA layers merged by the window's command: the flattening,
// the records of the removals and the addition, and the view recomposed
// after each change of the list. Each round starts from the undone merge.
void BenchImgEdit::windowMergeVisible()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(640, 480), 4);
    std::mt19937 rng(11);
    for (int l = 0; l < 4; ++l) {
        QImage* image = f.at(l)->imagePtr();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if ((x / 40 + y / 40 + l) % 3 == 0)
                    setRawPixel(*image, x, y, 0x80000000u | (rng() & 0xFFFFFF));
    }
    QAction* merge = f.action("imgedit_layer_mergevis");
    time("window merge visible 4 x 640x480 rgba", 20,
        [&] {
            if (f.layers()->count() == 1)
                f.trigger("imgedit_undo");
        },
        [&] { merge->trigger(); });
    QCOMPARE(f.layers()->count(), 1);
    QCOMPARE(f.undo()->count(), 1);
}

void BenchImgEdit::rotate_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("filter");
    QTest::newRow("indexed, nearest") << int(QImageCanvasIndexed) << int(QImageResizeNearest);
    QTest::newRow("indexed, bilinear") << int(QImageCanvasIndexed) << int(QImageResizeBilinear);
    QTest::newRow("indexed, hqx then bilinear")
        << int(QImageCanvasIndexed) << int(QImageResizeHQxBilinear);
    QTest::newRow("rgba, bilinear") << int(QImageCanvasRGBA) << int(QImageResizeBilinear);
}

void BenchImgEdit::rotate()
{
    QFETCH(int, format);
    QFETCH(int, filter);
    double firstPerPixel = 0;
    for (const int side : { 256, 512, 1024 }) {
        EditorFixture f;
        f.picture(QImageCanvasFormat(format), QSize(side, side), 2);
        // Bands and steps of 64 colours, as a drawing has, not flat layers.
        for (int l = 0; l < 2; ++l) {
            QImage* image = f.at(l)->imagePtr();
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const uint v = uint((x / 3 + y / 5 + 7 * l) % 64);
                    setRawPixel(*image, x, y,
                        format == QImageCanvasIndexed ? v : 0xFF000000u | v * 0x030201u);
                }
        }
        QList<double> ms;
        for (int round = 0; round < 3; ++round) {
            if (f.canvas()->size() != QSize(side, side))
                f.undo()->undo();
            QCOMPARE(f.canvas()->size(), QSize(side, side));
            QElapsedTimer timer;
            timer.start();
            QVERIFY(f.canvas()->rotate(0.5f, QImageResizeFilter(filter)));
            ms << double(timer.nsecsElapsed()) / 1e6;
        }
        std::sort(ms.begin(), ms.end());
        const double perPixel = ms.first() * 1e6 / (double(side) * side);
        if (firstPerPixel == 0)
            firstPerPixel = perPixel;
        qInfo("rotation of 2 layers of %d x %d: best %.1f ms, median %.1f ms, %.0f ns per pixel "
              "(%.1fx the 256 x 256 figure)",
            side, side, ms.first(), ms.at(ms.size() / 2), perPixel, perPixel / firstPerPixel);
    }
}

QTEST_MAIN(BenchImgEdit)
#include "bench_imgedit.moc"
