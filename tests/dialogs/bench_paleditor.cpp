// Times of the palette editor's heavy paths: a palette generated from a batch
// of images (budget 3 s for 50 images of 640 x 480) and one slider step of a
// preview with the colour-table swap of a 640 x 480 image (budget 5 ms).

#include "paleditorfixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

using namespace paleditorfixture;

namespace {

// Smooth gradients over the whole colour cube with a little noise, so that
// the octree fills and reduces as on real artwork.
QImage artwork(int seed)
{
    QImage img(640, 480, QImage::Format_RGB32);
    quint32 noise = 2463534242u + quint32(seed);
    for (int y = 0; y < 480; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < 640; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int n = int(noise & 15);
            line[x] = qRgb((x * 255 / 639 + seed * 37 + n) & 255, (y * 255 / 479 + n) & 255,
                ((x + y) / 4 + seed * 11) & 255);
        }
    }
    return img;
}

} // namespace

class BenchPalEditor : public QObject
{
    Q_OBJECT
private slots:
    void generatePalette();
    void previewStep();
};

void BenchPalEditor::generatePalette()
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 50; ++i) {
        files << dir.filePath(QStringLiteral("art%1.png").arg(i));
        QVERIFY(artwork(i).save(files.last()));
    }
    DialogRecorder dialogs;
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        Editor e;
        dialogs.answerFiles(files);
        QElapsedTimer timer;
        timer.start();
        e.trigger("advpal_gen_pal_imgs");
        best = std::min(best, timer.nsecsElapsed());
        QVERIFY(Editor::colours(e.pal1)[200].a == 255);
    }
    const double ms = double(best) / 1e6;
    qInfo("palette from 50 images of 640 x 480: %.0f ms (budget 3000 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchPalEditor::previewStep()
{
    Editor e;
    Pal pal = distinctPal();
    QImage img(640, 480, QImage::Format_Indexed8);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            img.scanLine(y)[x] = uchar((x ^ y) & 255);
    e.dlg.setData(reinterpret_cast<QRGBA(*)[256]>(pal.data()), img);
    for (int i = 0; i < 256; ++i)
        (*e.pal1->selection())[i] = true;
    QSlider* hue = e.w<QSlider>("hueHue");
    QSlider* red = e.w<QSlider>("rgbR");
    red->setValue(10); // both previews run: the heaviest step
    qint64 best = std::numeric_limits<qint64>::max();
    int value = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 50; ++i)
            hue->setValue(++value % 360);
        best = std::min(best, timer.nsecsElapsed());
    }
    QVERIFY(e.img1->shownImage().colorTable().size() == 256);
    const double ms = double(best) / 1e6 / 50;
    qInfo("hue slider step with RGB preview on a 640 x 480 image: %.3f ms (budget 5 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchPalEditor)
#include "bench_paleditor.moc"
