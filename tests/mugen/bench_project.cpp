#include "projfixture.h"

#include "foundation/txtutils.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/startup.h"
#include "text/syntaxeditor.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace projfixture;

namespace {

// An 8-bit PCX of w x h whose pixels vary like a drawing rather than repeat;
// values stay below 192, so each pixel is one literal byte.
QByteArray noisyPcx(int w, int h, quint32 seed, bool palette)
{
    sfffixture::Bytes b;
    b.u8(10).u8(5).u8(1).u8(8);
    b.u16(0).u16(0).u16(quint16(w - 1)).u16(quint16(h - 1));
    b.u16(0).u16(0).zeros(48).u8(0);
    b.u8(1).u16(quint16(w)).u16(1).zeros(58);
    QByteArray pixels(w * h, Qt::Uninitialized);
    quint32 x = seed;
    for (int i = 0; i < pixels.size(); ++i) {
        x = x * 1103515245u + 12345u;
        pixels[i] = char((i % w) / 4 + ((x >> 16) % 8) + (i / w) % 64);
    }
    b.raw(pixels).u8(12);
    if (palette)
        for (int i = 0; i < 256; ++i)
            b.u8(uchar(i)).u8(uchar(255 - i)).u8(uchar(i / 2));
    return b.data;
}

// A version 1.01 archive of `count` 100x100 sprites, the first with the
// palette, the others sharing it.
QByteArray bigArchive(int count)
{
    sfffixture::Bytes b;
    b.raw(sfffixture::fileHeader(0x01000100));
    b.u32(quint32(count / 10)).u32(quint32(count)).u32(512).u32(32).u8(0);
    b.padTo(512);
    for (int i = 0; i < count; ++i) {
        const QByteArray p = noisyPcx(100, 100, quint32(i + 1), i == 0);
        const quint32 next = quint32(b.size() + 32 + p.size());
        b.u32(i + 1 < count ? next : 0).u32(quint32(p.size())).s16(50).s16(90);
        b.u16(quint16(i / 10)).u16(quint16(i % 10)).u16(0).u8(i == 0 ? 0 : 1).zeros(13).raw(p);
    }
    return b.data;
}

QByteArray bigAir(int actions, int frames)
{
    QByteArray out;
    for (int a = 0; a < actions; ++a) {
        out += "; action " + QByteArray::number(a) + "\r\n[Begin Action " + QByteArray::number(a)
            + "]\r\nClsn2Default: 1\r\n Clsn2[0] = -10,0, 10,-60\r\n";
        for (int f = 0; f < frames; ++f)
            out += QByteArray::number(a / 10) + "," + QByteArray::number(f % 10) + ", 0,0, 4\r\n";
        out += "\r\n";
    }
    return out;
}

QByteArray bigCns(int states)
{
    QByteArray out = "[Data]\r\nlife = 1000\r\n\r\n";
    for (int s = 0; s < states; ++s) {
        const QByteArray n = QByteArray::number(s + 1000);
        out += "[Statedef " + n + "]\r\ntype = S\r\nmovetype = A\r\nphysics = S\r\nanim = " + n
            + "\r\nctrl = 0\r\n\r\n[State " + n + ", 1]\r\ntype = HitDef\r\ntrigger1 = AnimElem = 2"
            + "\r\nattr = S, NA\r\ndamage = 23, 0\r\nanimtype = Light\r\nguardflag = MA\r\n"
            + "pausetime = 12, 12\r\nsparkxy = -10, -76\r\n\r\n[State " + n + ", 2]\r\n"
            + "type = ChangeState\r\ntrigger1 = AnimTime = 0\r\nvalue = 0\r\nctrl = 1\r\n\r\n";
    }
    return out;
}

} // namespace

// Opening a large character: an SFF v1 of 3,000 sprites (about 30 MB), a
// 1 MB AIR, a 20 MB SND and 1 MB of CNS. Run in a Release build; it prints
// the time of each run.
class BenchProject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { releaseDocuments(); }
    void open_data();
    void open();

private:
    QTemporaryDir dir;
    QString def;
};

void BenchProject::initTestCase()
{
    QVERIFY(dir.isValid());
    initCodecs();
    initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    const QString d = dir.path();
    QVERIFY(write(d + "/big.sff", bigArchive(3000)));
    QVERIFY(write(d + "/big.air", bigAir(2200, 28)));
    QVERIFY(write(d + "/big.cns", bigCns(1450) + bigCns(1450)));
    QList<sndfixture::Sound> sounds;
    for (int i = 0; i < 800; ++i) {
        QByteArray w = sndfixture::wav(1, 22050, 16, 25000, QByteArray(), 1, i);
        for (int k = 44; k < w.size(); k += 2)
            w[k] = char(int(100 * std::sin(double(k) * 0.01 * (1 + i % 7))) & 0xff);
        sounds.append({ i / 10, i % 10, w });
    }
    QVERIFY(write(d + "/big.snd", sndfixture::snd(sounds)));
    QVERIFY(write(d + "/big.cmd", cmdText()));
    def = d + "/big.def";
    QVERIFY(write(def,
        crlf({ "[Info]", "name = \"Big\"", "mugenversion = 1.0", "[Files]", "cmd = big.cmd",
            "cns = big.cns", "sprite = big.sff", "anim = big.air", "sound = big.snd" })));
    for (const char* f : { "big.sff", "big.air", "big.snd", "big.cns" })
        qInfo("%s: %.1f MB", f, double(QFileInfo(d + "/" + f).size()) / 1e6);
}

void BenchProject::open_data()
{
    QTest::addColumn<int>("cacheType");
    QTest::addColumn<bool>("compress");
    QTest::newRow("memory, compressed") << int(QStreamCacheMemory) << true;
    QTest::newRow("memory") << int(QStreamCacheMemory) << false;
    QTest::newRow("temporary file, compressed") << int(QStreamCacheFile) << true;
}

void BenchProject::open()
{
    QFETCH(int, cacheType);
    QFETCH(bool, compress);
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        auto* proj = new QProject(QStreamCacheType(cacheType), compress);
        QElapsedTimer t;
        t.start();
        QVERIFY(proj->open(def, 0, false, false));
        const qint64 ns = t.nsecsElapsed();
        QCOMPARE(proj->sprites()->count(), 3000);
        QCOMPARE(proj->sounds()->count(), 800u);
        QCOMPARE(proj->animations()->count(), 2200u);
        QCOMPARE(proj->statesCount(), 1);
        t.restart();
        delete proj;
        qInfo("run %d: open %.0f ms, close %.0f ms", run + 1, double(ns) / 1e6,
            double(t.nsecsElapsed()) / 1e6);
        best = best < 0 ? ns : qMin(best, ns);
    }
    qInfo("open (%s): %.0f ms (best of 3)", QTest::currentDataTag(), double(best) / 1e6);
    // The goal: six seconds with compression on.
    if (compress)
        QVERIFY2(best <= 6000000000LL, "opening took longer than 6 s");
}

QTEST_MAIN(BenchProject)
#include "bench_project.moc"
