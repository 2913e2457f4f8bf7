// What a script's dialog pays for its number fields: a thousand FloatEdits
// built from tables with every level of keys and a signal function.
#include "luafixture.h"
#include "scripting/lua_qspin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

class BenchLuaSpin : public QObject
{
    Q_OBJECT
private slots:
    void thousandFloatEditTables();
};

void BenchLuaSpin::thousandFloatEditTables()
{
    LuaFixture lua;
    lua.add(lqobject());
    lua.add(lqwidget());
    lua.add(lqabstractspinbox());
    lua.add(lqspinbox());
    lua.add(lqdoublespinbox());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(lua.run("local function f(v) end\n"
                     "local keep = {}\n"
                     "for i = 1, 1000 do\n"
                     "  keep[i] = FloatEdit{ decimals = 3, min = 0, max = 10, value = 2.5,"
                     " valueChanged = f }\n"
                     "end\n"
                     "assert(keep[1000].value == 2.5 and keep[1000].decimals == 3)\n"),
        QString());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    qInfo("1,000 FloatEdit{ decimals = 3, min = 0, max = 10, value = 2.5, valueChanged = f }:"
          " %.0f ms (goal 300 ms)",
        ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaSpin)
#include "bench_luaspin.moc"
