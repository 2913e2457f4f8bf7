// Throughput of the three filters on a 1024 x 1024 sprite-like image: large
// flat areas, filled shapes with outlines, a shaded band and some noise.
// Goals on one core in a Release build: hq2x 20, hq3x 12, hq4x 8 million
// source pixels per second.

#include "hqx/hq2x.h"
#include "hqx/hq3x.h"
#include "hqx/hq4x.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <vector>

namespace {

using Filter = void (*)(unsigned char*, unsigned char*, unsigned int, unsigned int, unsigned int);

// Side of the square source in pixels, so hq4x has to fill 4096 x 4096 words, 64 MiB.
constexpr unsigned kSize = 1024;

std::vector<quint32> spriteLikeImage()
{
    std::vector<quint32> img(std::size_t(kSize) * kSize, 0x00000000); // transparent background
    // A fixed seed gives each filter and each run of the benchmark the same image to work on.
    QRandomGenerator rng(42);
    const quint32 palette[] = { 0xFF203040, 0xFF8090A0, 0xFFE0C080, 0xFF602010, 0xFF40A040,
        0xFFF0F0F0, 0xFF101010, 0xFFC04040 };
    // Drops points outside the image, so shapes placed near a border are clipped instead of
    // wrapping into the next row.
    auto put = [&](int x, int y, quint32 c) {
        if (x >= 0 && y >= 0 && x < int(kSize) && y < int(kSize))
            img[std::size_t(y) * kSize + x] = c;
    };
    // Filled discs with a dark outline.
    for (int i = 0; i < 120; ++i) {
        const int cx = rng.bounded(int(kSize)), cy = rng.bounded(int(kSize));
        const int r = 8 + rng.bounded(60);
        const quint32 fill = palette[rng.bounded(8)];
        // The box reaches one pixel past the radius to make room for the outline, which takes the
        // points between r and r + 1 from the centre.
        for (int y = -r - 1; y <= r + 1; ++y)
            for (int x = -r - 1; x <= r + 1; ++x) {
                const int d = x * x + y * y;
                if (d <= r * r)
                    put(cx + x, cy + y, fill);
                else if (d <= (r + 1) * (r + 1))
                    put(cx + x, cy + y, 0xFF000000);
            }
    }
    // Rectangles with a shaded band, as sprites often have.
    for (int i = 0; i < 60; ++i) {
        const int x0 = rng.bounded(int(kSize)), y0 = rng.bounded(int(kSize));
        const int w = 10 + rng.bounded(80), h = 10 + rng.bounded(80);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The shade climbs from 0x40 at the left edge and stays below 0xC0: for w = 10 the
                // last column gets 64 + 9 * 128 / 10 = 179.
                const quint32 shade = quint32(0x40 + (x * 0x80) / w);
                put(x0 + x, y0 + y, 0xFF000000 | (shade << 16) | (shade << 8) | 0x30);
            }
    }
    // A sprinkle of single pixels.
    for (int i = 0; i < 20000; ++i)
        put(rng.bounded(int(kSize)), rng.bounded(int(kSize)), palette[rng.bounded(8)]);
    return img;
}

} // namespace

class BenchHqx : public QObject
{
    Q_OBJECT
private slots:
    void throughput_data();
    void throughput();
};

void BenchHqx::throughput_data()
{
    // The filter travels as void*, a type QTest columns know already; throughput() must cast it
    // back to the exact signature before the call.
    QTest::addColumn<unsigned>("n");
    QTest::addColumn<void*>("filter");
    QTest::newRow("hq2x") << 2u << reinterpret_cast<void*>(&HQ2X_Filter);
    QTest::newRow("hq3x") << 3u << reinterpret_cast<void*>(&HQ3X_Filter);
    QTest::newRow("hq4x") << 4u << reinterpret_cast<void*>(&HQ4X_Filter);
}

void BenchHqx::throughput()
{
    QFETCH(unsigned, n);
    QFETCH(void*, filter);
    const Filter f = reinterpret_cast<Filter>(filter);
    std::vector<quint32> src = spriteLikeImage();
    std::vector<quint32> dst(std::size_t(n) * kSize * n * kSize);

    // Minus one means no run yet. Keeping the shortest of five runs leaves out time lost to other
    // work on the machine.
    qint64 best = -1;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        f(reinterpret_cast<unsigned char*>(src.data()),
            reinterpret_cast<unsigned char*>(dst.data()), kSize, kSize, n * kSize * 4);
        const qint64 ns = t.nsecsElapsed();
        if (best < 0 || ns < best)
            best = ns;
    }
    // Counts source pixels, not written ones, so the three factors compare directly: 50 ms gives
    // 1.048576 / 0.05, about 21 million per second.
    const double mpx = double(kSize) * kSize / (double(best) / 1e9) / 1e6;
    qInfo("hq%ux: %.1f million source pixels/s (best of 5, %.2f ms per 1024x1024 image)", n, mpx,
        double(best) / 1e6);
}

QTEST_GUILESS_MAIN(BenchHqx)
#include "bench_hqx.moc"
