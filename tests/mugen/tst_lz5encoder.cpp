#include "codectestutil.h"
#include "mugen/image.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

#include <vector>

// The LZ5 encoder must keep producing exactly the tokens it always has: files
// written before and after a change of its search stay byte for byte the same.
// The search below is the one used before flat areas were made fast, kept as
// the reference for the faster search; the payloads it produced are recorded
// in the table of cases.
namespace reference {

QPack lzFind(const uchar* current, uint pos, uint count)
{
    QPack best;
    best.length = 1;
    if (pos < 2 || pos >= count)
        return best;
    const uint maxDistance = qMin(pos, 1024u);
    const uint maxLength = qMin(258u, count - pos);
    for (uint d = 2; d <= maxDistance; ++d) {
        const uchar* src = current - d;
        if (src[0] != current[0])
            continue;
        const uint bestLength = uint(best.length);
        if (bestLength >= maxLength)
            break;
        if (src[bestLength] != current[bestLength])
            continue;
        uint length = 1;
        uint changes = 0;
        uint equalRun = 1;
        bool longRun = false;
        while (length < maxLength && src[length] == current[length]) {
            if (current[length] == current[length - 1]) {
                if (++equalRun >= 8)
                    longRun = true;
            } else {
                ++changes;
                equalRun = 0;
            }
            ++length;
        }
        if (changes == 0 || length <= bestLength)
            continue;
        const bool nextDiffers = pos + length >= count || current[length] != current[length - 1];
        if (length <= 64 && d <= 256 && (changes >= 2 || (changes == 1 && nextDiffers))) {
            best.copy = 1;
            best.isShort = 1;
        } else if ((length > 64 || d > 256)
            && ((changes == 2 && longRun) || (changes >= 3 && length > 3))) {
            best.copy = 1;
            best.isShort = 0;
        } else {
            continue;
        }
        best.value = quint16(d);
        best.length = qint16(length);
    }
    return best;
}

} // namespace reference

namespace {

// The pixels of an Indexed8 image without row padding.
QByteArray tight(const QImage& image)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width());
    return out;
}

// Reads the tokens back out of an encoded payload. Short copies carry their
// distance in a byte of their own, except every fourth of a complete group
// of four, whose distance is spread over the top bits of the group's length
// bytes; the distance of such a copy is filled in when its group is complete.
std::vector<QPack> readTokens(const QByteArray& data, bool& ok)
{
    ok = true;
    std::vector<QPack> packs;
    const uchar* p = reinterpret_cast<const uchar*>(data.constData());
    const uchar* end = p + data.size();
    std::vector<size_t> pendingShorts;
    uint bits = 0;
    auto need = [&](int n) {
        if (end - p < n)
            ok = false;
        return ok;
    };
    while (p < end && ok) {
        const uchar flags = *p++;
        for (int bit = 0; bit < 8 && p < end && ok; ++bit) {
            QPack t;
            const uchar b = *p++;
            if (!((flags >> bit) & 1)) {
                t.value = b & 0x1F;
                if (b >> 5) {
                    t.isShort = 1;
                    t.length = qint16(b >> 5);
                } else if (need(1)) {
                    t.length = qint16(*p++ + 8);
                }
            } else if ((b & 0x3F) == 0) {
                if (need(2)) {
                    t.copy = 1;
                    t.value = quint16((uint(b >> 6) << 8 | p[0]) + 1);
                    t.length = qint16(p[1] + 3);
                    p += 2;
                }
            } else {
                t.copy = 1;
                t.isShort = 1;
                t.length = qint16((b & 0x3F) + 1);
                if (pendingShorts.size() == 3) {
                    bits |= uint(b >> 6);
                    t.value = quint16(bits + 1);
                    pendingShorts.clear();
                    bits = 0;
                } else if (need(1)) {
                    t.value = quint16(*p++ + 1);
                    bits |= uint(b >> 6) << (6 - 2 * pendingShorts.size());
                    pendingShorts.push_back(packs.size());
                }
            }
            packs.push_back(t);
        }
    }
    return packs;
}

// The SHA-1 of a payload in hex, short enough to record the payloads of the
// larger cases in the table.
QByteArray digest(const QByteArray& payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha1).toHex();
}

QString describe(const QPack& t)
{
    return QStringLiteral("%1%2 %3x%4")
        .arg(t.copy ? QLatin1String("copy") : QLatin1String("run"))
        .arg(t.isShort ? QLatin1String(" short") : QLatin1String(""))
        .arg(t.value)
        .arg(t.length);
}

QImage indexed(int width, int height, const QByteArray& pixels)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorCount(256);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels.constData() + qsizetype(y) * width, size_t(width));
    return image;
}

// Runs of random lengths (up to `longest`) of a few colours: long flat
// stretches whose ends repeat, the case a shortcut over flat areas could get
// wrong.
QImage runs(int width, int height, int colours, int longest, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray px;
    while (px.size() < qsizetype(width) * height)
        px.append(int(1 + rng.bounded(longest)), char(rng.bounded(colours)));
    return indexed(width, height, px.left(qsizetype(width) * height));
}

QImage flat(int width, int height, uchar colour)
{
    return indexed(width, height, QByteArray(qsizetype(width) * height, char(colour)));
}

// A flat area with single pixels of another colour at the given positions.
QImage dotted(int width, int height, const QList<int>& dots)
{
    QByteArray px(qsizetype(width) * height, char(4));
    for (int at : dots)
        px[at] = char(9);
    return indexed(width, height, px);
}

} // namespace

class TestLz5Encoder : public QObject
{
    Q_OBJECT
private slots:
    void sameTokensAsBefore_data();
    void sameTokensAsBefore();
    void searchAgreesAtEveryPosition_data();
    void searchAgreesAtEveryPosition();
};

void TestLz5Encoder::sameTokensAsBefore_data()
{
    QTest::addColumn<QImage>("image");
    // The SHA-1 of the payload written with copies and without; the bytes
    // themselves where they are short enough to check by hand.
    QTest::addColumn<QByteArray>("withCopies");
    QTest::addColumn<QByteArray>("withoutCopies");
    QTest::newRow("flat 300x200") << flat(300, 200, 7)
                                  << QByteArray("b5ad1b473fdb10e8464321e62fa582b83a28fb0c")
                                  << QByteArray("b5ad1b473fdb10e8464321e62fa582b83a28fb0c");
    QTest::newRow("flat 3x1") << flat(3, 1, 7) << digest(hexBytes("00 67"))
                              << digest(hexBytes("00 67"));
    QTest::newRow("flat 263x1, one full run")
        << flat(263, 1, 2) << digest(hexBytes("00 02 FF")) << digest(hexBytes("00 02 FF"));
    QTest::newRow("flat 264x1") << flat(264, 1, 2) << digest(hexBytes("00 02 FF 22"))
                                << digest(hexBytes("00 02 FF 22"));
    QTest::newRow("flat, one dot")
        << dotted(101, 40, { 2000 }) << QByteArray("b3b6200a2e5f22762f0908207c2021bcbe19f9e7")
        << QByteArray("b3b6200a2e5f22762f0908207c2021bcbe19f9e7");
    QTest::newRow("flat, dots 257 to 260 apart")
        << dotted(97, 33, { 300, 557, 815, 1074, 1334, 1600, 1601, 2900 })
        << QByteArray("6771d00329c7f6b5b8844bbf0556994985a49a72")
        << QByteArray("20d3846befc72b65f6259d3b1f4efd84d1b989e0");
    QTest::newRow("flat, dots at both ends")
        << dotted(50, 50, { 0, 1, 2498, 2499 })
        << QByteArray("adb13ddaf9b1e8fbc253d8a435fba8e5e49e02e1")
        << QByteArray("adb13ddaf9b1e8fbc253d8a435fba8e5e49e02e1");
    QTest::newRow("flat, dots 1030 apart")
        << dotted(64, 64, { 100, 1130, 2160, 3190 })
        << QByteArray("af46e32673c7fb725f5be5da64f19ef58cc1bcd6")
        << QByteArray("af46e32673c7fb725f5be5da64f19ef58cc1bcd6");
    QTest::newRow("runs up to 12, 2 colours")
        << runs(77, 51, 2, 12, 1) << QByteArray("7f177c91d7e7388473448974d8b88ac0a0962c7e")
        << QByteArray("800f4c5005178460091ba1ad290fb483fac438f2");
    QTest::newRow("runs up to 70, 3 colours")
        << runs(129, 60, 3, 70, 2) << QByteArray("c070553c0d83d6d16360e74ffc3eaf469131ecd2")
        << QByteArray("4fd666b6aabf4b1a277285fbd3aacc96a3543405");
    QTest::newRow("runs up to 300, 2 colours")
        << runs(211, 97, 2, 300, 3) << QByteArray("3c32bc8b98e26b3ef6bfe358d8d17996e0d30a27")
        << QByteArray("3c32bc8b98e26b3ef6bfe358d8d17996e0d30a27");
    QTest::newRow("runs up to 600, 4 colours")
        << runs(256, 128, 4, 600, 4) << QByteArray("bdcc6d9da1ddcee0f4308cb2854f5aba8b1d861f")
        << QByteArray("bdcc6d9da1ddcee0f4308cb2854f5aba8b1d861f");
    QTest::newRow("structured 5 bits") << structuredIndexedImage(193, 71, 32, 5)
                                       << QByteArray("c6ad8de7d023789bbf0e6ef3a0f13cfd5ec0fde4")
                                       << QByteArray("c10ad7b692901991cc94df7785f20e65f276817c");
    QTest::newRow("structured 8 bits") << structuredIndexedImage(150, 90, 256, 6)
                                       << QByteArray("67cee01bad4618be04ad43cb3f7c08f4aa9b5613")
                                       << QByteArray("82240aacf927f415ae45cbb785acf3fc7ae0481a");
    QTest::newRow("noisy") << noisyIndexedImage(61, 37, 32, 7)
                           << QByteArray("2f5bfd67818ebdc654314ff6dcaf4fa4eaef0f6b")
                           << QByteArray("772a4b168a208ca3132475ce57968ac8718f05cf");
    QTest::newRow("noisy, two colours") << noisyIndexedImage(120, 80, 2, 8)
                                        << QByteArray("fbeb0378a2585e3892b7fe147d1b5d0ae9e1cd93")
                                        << QByteArray("73795de8e82f3e83bde14c614a47f35ca6f7adae");
}

void TestLz5Encoder::sameTokensAsBefore()
{
    QFETCH(QImage, image);
    QFETCH(QByteArray, withCopies);
    QFETCH(QByteArray, withoutCopies);
    const QByteArray pixels = tight(image);
    for (bool useCopies : { true, false }) {
        const QByteArray encoded = saveLZ5(image, useCopies);
        bool ok = false;
        readTokens(encoded, ok);
        QVERIFY(ok);
        QCOMPARE(digest(encoded), useCopies ? withCopies : withoutCopies);
        // The payload still decodes to the five-bit pixels.
        QByteArray low = pixels;
        for (char& c : low)
            c = char(c & 0x1F);
        QCOMPARE(tight(loadLZ5(ushort(image.width()), ushort(image.height()), encoded)), low);
    }
}

void TestLz5Encoder::searchAgreesAtEveryPosition_data()
{
    sameTokensAsBefore_data();
}

void TestLz5Encoder::searchAgreesAtEveryPosition()
{
    QFETCH(QImage, image);
    const QByteArray pixels = tight(image);
    const uchar* px = reinterpret_cast<const uchar*>(pixels.constData());
    const uint n = uint(pixels.size());
    // Every position of small images; some 2000 spread over the large ones.
    const uint step = qMax(1u, n / 2000);
    for (uint pos = 0; pos < n; pos += step) {
        const QPack got = lzFind(px + pos, pos, n);
        const QPack want = reference::lzFind(px + pos, pos, n);
        if (describe(got) != describe(want))
            QFAIL(qPrintable(QStringLiteral("at %1: %2, expected %3")
                                 .arg(pos)
                                 .arg(describe(got), describe(want))));
    }
}

QTEST_GUILESS_MAIN(TestLz5Encoder)
#include "tst_lz5encoder.moc"
