// What scripted widgets cost: events through a Lua filter function, and
// widgets configured from tables.
#include "luafixture.h"
#include "scripting/lua_qevent.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

namespace {

class Script : public LuaFixture
{
public:
    Script()
    {
        add(lqrect());
        add(lqsize());
        add(lqfont());
        add(lqvariant_wrapper());
        add(lqobject());
        add(lqwidget());
        add(lqevent());
    }
};

} // namespace

class BenchLuaQObject : public QObject
{
    Q_OBJECT
private slots:
    void tenThousandFilteredEvents();
    void tenThousandWidgetTables();
};

void BenchLuaQObject::tenThousandFilteredEvents()
{
    Script s;
    QCOMPARE(s.run("o = Object(); n = 0\n"
                   "o.eventFilter = function(obj, e) n = n + 1 return e.type == 2 end"),
        QString());
    QObject* o = luabind::object_cast<QObject*>(s.eval("o"));
    QEvent event(QEvent::User);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 10000; ++i)
        QCoreApplication::sendEvent(o, &event);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QCOMPARE(luabind::object_cast<int>(s.eval("n")), 10000);
    qInfo("10,000 events through a Lua filter function: %.1f ms", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaQObject::tenThousandWidgetTables()
{
    Script s;
    QCOMPARE(s.run("w = Widget()"), QString());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(s.run("for i = 1, 10000 do\n"
                   "  w{ title = 'Tool', toolTip = 'tip', w = 300, h = 200, minW = 10, minH = 10,"
                   " maxW = 1000, maxH = 1000, enabled = true, modified = false }\n"
                   "end"),
        QString());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    qInfo("10,000 w{...} with ten keys: %.0f ms", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaQObject)
#include "bench_luaqobject.moc"
