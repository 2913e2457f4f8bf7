/*
 * Measures LZ5 decoding and LZ5 and PNG encoding on generated 8-bit indexed images, and on real
 * sprites when the sample content is there. The decoding cases first check that an encoded image
 * decodes to the same pixels, then time repeated decodes of that payload; the encoding cases time
 * the save and print the size of the result. Speeds are only printed, so a slow codec does not
 * fail the run.
 */
#include "codectestutil.h"
#include "corpus.h"
#include "mugen/image.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>

// Speed of the sprite codecs. Run in a Release build; each case prints its
// throughput besides QtTest's own timing.
class BenchCodecs : public QObject
{
    Q_OBJECT
private slots:
    void lz5Decode_data();
    void lz5Decode();
    void lz5DecodeGrows();
    void saveLZ5Noisy();
    void saveLZ5Flat_data();
    void saveLZ5Flat();
    void savePNGIndexed();

private:
    static void report(const char* what, double megabytes, qint64 nanoseconds);
};

// Megabytes are millions of bytes, and callers count one byte per pixel of the unpacked image, not
// the packed payload. For 1000 rounds of 640x480 that is 307.2, so half a second gives 614.4 MB/s.
void BenchCodecs::report(const char* what, double megabytes, qint64 nanoseconds)
{
    qInfo("%s: %.1f MB/s", what, megabytes / (double(nanoseconds) / 1e9));
}

void BenchCodecs::lz5Decode_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("structured 640x480") << structuredIndexedImage(640, 480, 32, 1);
    QTest::newRow("noisy 640x480") << noisyIndexedImage(640, 480, 32, 2);
    // Real sprites: the character's source frames side by side, cut to five bits.
    if (QFileInfo::exists(corpusPath("mugen11a/work/kfm"))) {
        QDirIterator it(corpusPath("mugen11a/work/kfm"), { "*.png" }, QDir::Files);
        QList<QImage> frames;
        int width = 0, height = 0;
        // The limit of 64 counts accepted frames only, since images that are not indexed are
        // skipped below. lz5Decode() passes the width on as a ushort, so the summed widths must
        // stay within 65535, or 1023 pixels per frame on average.
        while (it.hasNext() && frames.size() < 64) {
            const QImage f = loadImage(it.next());
            if (f.format() != QImage::Format_Indexed8)
                continue;
            frames.append(f);
            width += f.width();
            height = qMax(height, f.height());
        }
        if (!frames.isEmpty()) {
            QImage sheet(width, height, QImage::Format_Indexed8);
            // A new QImage holds undefined pixels, and frames shorter than the tallest one leave a
            // gap beneath them that would otherwise stay that way.
            sheet.fill(0);
            int x = 0;
            for (const QImage& f : frames) {
                // Five-bit pixels, as the archive stores LZ5 sprites.
                for (int y = 0; y < f.height(); ++y) {
                    // The mask keeps the low five bits: index 37 becomes 5, for example.
                    for (int i = 0; i < f.width(); ++i)
                        sheet.scanLine(y)[x + i] = f.constScanLine(y)[i] & 0x1F;
                }
                x += f.width();
            }
            QTest::newRow("kfm frames") << sheet;
        }
    }
}

void BenchCodecs::lz5Decode()
{
    QFETCH(QImage, image);
    const QByteArray payload = saveLZ5(image, true);
    const ushort w = ushort(image.width()), h = ushort(image.height());
    // Done before the timer starts, so the check costs nothing in the figure.
    QCOMPARE(pixelRows(loadLZ5(w, h, payload)), pixelRows(image));
    const int rounds = 1000;
    QElapsedTimer timer;
    timer.start();
    // The body must run exactly once: the figure below divides by a fixed number of rounds, and
    // plain QBENCHMARK may repeat the body.
    QBENCHMARK_ONCE
    {
        for (int i = 0; i < rounds; ++i)
            loadLZ5(w, h, payload);
    }
    report(qPrintable(QStringLiteral("LZ5 decode %1 (%2 bytes -> %3 px)")
                          .arg(QTest::currentDataTag())
                          .arg(payload.size())
                          .arg(int(w) * h)),
        double(w) * h * rounds / 1e6, timer.nsecsElapsed());
}

// The decode costs the same per pixel whatever the sprite's size: 640 x 480,
// 640 x 960 and 1280 x 960, structured and noisy.
void BenchCodecs::lz5DecodeGrows()
{
    for (const bool noisy : { false, true }) {
        // Zero means not measured yet. It starts over for each kind of image, so noisy sizes are
        // compared with the noisy 640x480 and not with the structured one.
        double firstNsPerPixel = 0;
        for (const QSize size : { QSize(640, 480), QSize(640, 960), QSize(1280, 960) }) {
            const QImage image = noisy
                ? noisyIndexedImage(size.width(), size.height(), 32, 5)
                : structuredIndexedImage(size.width(), size.height(), 32, 5);
            const QByteArray payload = saveLZ5(image, true);
            const ushort w = ushort(image.width()), h = ushort(image.height());
            QCOMPARE(pixelRows(loadLZ5(w, h, payload)), pixelRows(image));
            // The fastest of 200 decodes is kept, as interruptions by other work can only lengthen
            // a run; -1 marks that no time has been taken.
            qint64 best = -1;
            for (int round = 0; round < 200; ++round) {
                QElapsedTimer timer;
                timer.start();
                loadLZ5(w, h, payload);
                const qint64 ns = timer.nsecsElapsed();
                best = best < 0 ? ns : qMin(best, ns);
            }
            const double perPixel = double(best) / (double(w) * h);
            if (firstNsPerPixel == 0)
                firstNsPerPixel = perPixel;
            // The last number shows the growth. The sizes have 1, 2 and 4 times the pixels, so a
            // linear decode stays near 1.0x, while a quadratic one would end near 4x.
            qInfo("LZ5 decode %s %dx%d (%lld bytes): best %.2f ms, %.2f ns per pixel (%.1fx the "
                  "640x480 figure)",
                noisy ? "noisy" : "structured", int(w), int(h), qint64(payload.size()),
                double(best) / 1e6, perPixel, perPixel / firstNsPerPixel);
        }
    }
}

void BenchCodecs::saveLZ5Noisy()
{
    const QImage image = noisyIndexedImage(640, 480, 32, 3);
    // Kept outside the benchmark block so that the size of the last result can be printed
    // afterwards.
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    QBENCHMARK_ONCE
    {
        for (int i = 0; i < 5; ++i)
            out = saveLZ5(image, true);
    }
    // The five rounds take in 5 * 307200 pixels, or 1.536 MB.
    report("saveLZ5 noisy 640x480 (input)", 5 * 640.0 * 480 / 1e6, timer.nsecsElapsed());
    qInfo("saveLZ5 noisy 640x480: %lld bytes", qint64(out.size()));
}

void BenchCodecs::saveLZ5Flat_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("640x480") << 640 << 480;
    // About 13.7 times the pixels of 640x480; a time that grows much more than that means the
    // encoder is not linear on long runs.
    QTest::newRow("2048x2048") << 2048 << 2048;
}

void BenchCodecs::saveLZ5Flat()
{
    // One colour throughout: the whole payload is long runs.
    QFETCH(int, width);
    QFETCH(int, height);
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorCount(256);
    image.fill(7);
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    QBENCHMARK_ONCE
    {
        out = saveLZ5(image, true);
    }
    // Prints the time of one save instead of a rate, so the two sizes have to be compared by hand.
    qInfo("saveLZ5 flat %dx%d: %.1f ms, %lld bytes", width, height,
        double(timer.nsecsElapsed()) / 1e6, qint64(out.size()));
}

void BenchCodecs::savePNGIndexed()
{
    const QImage image = structuredIndexedImage(640, 480, 32, 4);
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    QBENCHMARK_ONCE
    {
        for (int i = 0; i < 5; ++i)
            out = savePNG(image);
    }
    // The rate refers to the pixels read, so it does not depend on how well the image compresses.
    report("savePNG structured 640x480 (input)", 5 * 640.0 * 480 / 1e6, timer.nsecsElapsed());
    qInfo("savePNG: %lld bytes", qint64(out.size()));
}

// QImage works without a GUI application, so this can run on a machine with no display.
QTEST_GUILESS_MAIN(BenchCodecs)
#include "bench_codecs.moc"
