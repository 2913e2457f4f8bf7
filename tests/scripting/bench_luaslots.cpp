// What signals into Lua cost: emissions of a spin box's valueChanged(int)
// into a Lua function, and spin boxes made with the signal as a table key.
#include "luafixture.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qslot.h"
#include "spinbinding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

namespace {

class Script : public LuaFixture
{
public:
    Script()
    {
        add(lqobject());
        add(lqwidget());
        add(testSpin());
        add(lqslot_globals());
    }
};

} // namespace

class BenchLuaSlots : public QObject
{
    Q_OBJECT
private slots:
    void tenThousandEmissions();
    void thousandSpinTables();
};

void BenchLuaSlots::tenThousandEmissions()
{
    Script s;
    QCOMPARE(s.run("n = 0; s = Spin(); s.valueChanged = function(v) n = n + v end"), QString());
    auto* spin = luabind::object_cast<QSpinBox*>(s.eval("s"));
    QElapsedTimer timer;
    timer.start();
    // The signal alone: setValue would add the spin box's own work (its
    // text, its other signals), which costs more than the call into Lua.
    for (int i = 1; i <= 10000; ++i)
        emit spin->valueChanged(i);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QCOMPARE(luabind::object_cast<double>(s.eval("n")), 10000.0 * 10001.0 / 2.0);
    qInfo("10,000 emissions of valueChanged(int) into a Lua function: %.1f ms", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaSlots::thousandSpinTables()
{
    Script s;
    // The first spin box sets up the style and fonts once.
    QCOMPARE(s.run("function f(v) end; spins = {}; first = Spin()"), QString());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(s.run("bare = {}; for i = 1, 1000 do bare[i] = Spin{} end"), QString());
    qInfo("1,000 Spin{} without keys, for comparison: %.1f ms", double(timer.nsecsElapsed()) / 1e6);
    timer.start();
    QCOMPARE(s.run("for i = 1, 1000 do spins[i] = Spin{ valueChanged = f } end"), QString());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QCOMPARE(luabind::object_cast<int>(s.eval("#spins")), 1000);
    qInfo("1,000 Spin{ valueChanged = f }: %.1f ms", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaSlots)
#include "bench_luaslots.moc"
