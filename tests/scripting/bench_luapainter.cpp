// What scripts pay for raw pixels and for drawing: an image built from a
// byte table, its bytes read back, and many lines drawn from Lua.
#include "luafixture.h"
#include "scripting/lua_qpainter.h"
#include "scripting/lua_qrect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

#include <algorithm>

namespace {

void registerClasses(LuaFixture& lua)
{
    lua.add(lqpoint());
    lua.add(lqline());
    lua.add(lqpen());
    lua.add(lqrect());
    lua.add(lqsize());
    lua.add(lqcolor());
    lua.add(lqbrush());
    lua.add(lqfont());
    lua.add(lqpainter());
    lua.add(lqimage());
}

// The best of `rounds` runs of `code`, in milliseconds, after `setup`.
double bestOf(int rounds, const QString& setup, const QString& code)
{
    LuaFixture lua;
    registerClasses(lua);
    if (!lua.run(setup).isEmpty())
        return -1;
    qint64 best = -1;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const QString error = lua.run(code);
        const qint64 ns = timer.nsecsElapsed();
        if (!error.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return -1;
        }
        best = best < 0 ? ns : std::min(best, ns);
    }
    return double(best) / 1e6;
}

const char* const byteTable = "t = {} for i = 1, 262144 do t[i] = i % 256 - 128 end";

} // namespace

class BenchLuaPainter : public QObject
{
    Q_OBJECT
private slots:
    void imageFromByteTable();
    void getBitsOfAnImage();
    void tenThousandLines();
};

void BenchLuaPainter::imageFromByteTable()
{
    const double ms = bestOf(10, byteTable, "img = Image(t, 256, 256, 5) assert(img.width == 256)");
    QVERIFY(ms >= 0);
    qInfo("Image(bytes, 256, 256, 5) from a 262,144-entry table: %.1f ms at best", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaPainter::getBitsOfAnImage()
{
    const double ms = bestOf(10, QString::fromLatin1(byteTable) + " img = Image(t, 256, 256, 5)",
        "local b = img:getBits() assert(#b == 262144)");
    QVERIFY(ms >= 0);
    qInfo("getBits() of a 256x256 32-bit image: %.1f ms at best", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

// Short lines, so that the figure is the calls' cost: a long diagonal costs
// the toolkit's rasteriser about 0.2 ms whoever calls it.
void BenchLuaPainter::tenThousandLines()
{
    const double ms = bestOf(10, "img = Image(512, 512, 5) img:fill(0) p = Painter(img)",
        "for i = 1, 10000 do local x, y = i % 500, i % 509 p:drawLine(x, y, x + 7, y + 3) end");
    QVERIFY(ms >= 0);
    qInfo("10,000 drawLine calls from Lua on 512x512 (8-pixel lines): %.1f ms at best", ms);

    QImage image(512, 512, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    qint64 best = -1;
    for (int r = 0; r < 10; ++r) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 1; i <= 10000; ++i)
            painter.drawLine(i % 500, i % 509, i % 500 + 7, i % 509 + 3);
        const qint64 ns = timer.nsecsElapsed();
        best = best < 0 ? ns : std::min(best, ns);
    }
    qInfo("the same lines drawn from C++: %.1f ms at best", double(best) / 1e6);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaPainter)
#include "bench_luapainter.moc"
