// What every script run pays: registering the value classes into a fresh
// state, and building many objects from tables.
#include "luafixture.h"
#include "scripting/lua_qrect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

namespace {

// Shared by both benchmarks, so the Rect loop runs in a state with the same nine classes whose
// registration is timed.
void registerValueTypes(LuaFixture& lua)
{
    lua.add(lqpoint());
    lua.add(lqline());
    lua.add(lqrect());
    lua.add(lqsize());
    lua.add(lqmargins());
    lua.add(lqcolor());
    lua.add(lqbrush());
    lua.add(lqpen());
    lua.add(lqfont());
}

} // namespace

class BenchLuaBinding : public QObject
{
    Q_OBJECT
private slots:
    void registerNineClasses();
    void hundredThousandRectTables();
};

void BenchLuaBinding::registerNineClasses()
{
    constexpr int Rounds = 50;
    // -1 marks that no round has been measured yet; the first round replaces it.
    qint64 best = -1;
    qint64 total = 0;
    for (int r = 0; r < Rounds; ++r) {
        // Each round needs a new state, built before the timer starts. It is destroyed at the end
        // of the loop body, after the time was read, so neither step is counted.
        LuaFixture lua;
        QElapsedTimer timer;
        timer.start();
        registerValueTypes(lua);
        const qint64 ns = timer.nsecsElapsed();
        best = best < 0 ? ns : std::min(best, ns);
        total += ns;
    }
    const double ms = double(total) / Rounds / 1e6;
    qInfo("registering the nine value classes into a fresh state: %.2f ms on average, %.2f ms at"
          " best (%d rounds)",
        ms, double(best) / 1e6, Rounds);
    // The average is what gets recorded; the best round is only printed.
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaBinding::hundredThousandRectTables()
{
    LuaFixture lua;
    registerValueTypes(lua);
    QElapsedTimer timer;
    timer.start();
    // run() gives back an empty string on success. The time covers the whole call, including
    // compiling the chunk, and the final assert checks that the fields were really set from the
    // table.
    QCOMPARE(lua.run("local r\n"
                     "for i = 1, 100000 do r = Rect{ x = 1, y = 2, w = 3, h = 4 } end\n"
                     "assert(r.x == 1 and r.y == 2)\n"),
        QString());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    qInfo("100,000 Rect{ x = 1, y = 2, w = 3, h = 4 } in one chunk: %.0f ms", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaBinding)
#include "bench_luabinding.moc"
