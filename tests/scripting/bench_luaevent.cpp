// What script filters and file reads cost: events through an Event filter,
// the cost a MouseEvent filter adds to events of other kinds (none should
// reach Lua), and a file read line by line.
#include "luafixture.h"
#include "scripting/lua_qevent.h"
#include "scripting/lua_qfile.h"
#include "scripting/lua_qobject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Script : public LuaFixture
{
public:
    Script()
    {
        // Base classes come before the classes derived from them: Object before Widget, and Event
        // before InputEvent before MouseEvent.
        add(lqobject());
        add(lqwidget());
        add(lqevent());
        add(lqinputevent());
        add(lqmouseevent());
        add(lqfile());
    }
};

double sendUserEvents(QObject* to, int count)
{
    // One event on the stack serves for every send, since sendEvent is synchronous and does not
    // take ownership. This keeps allocation out of the measured time.
    QEvent event(QEvent::User);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        QCoreApplication::sendEvent(to, &event);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

class BenchLuaEvent : public QObject
{
    Q_OBJECT
private slots:
    void tenThousandEventsThroughAnEventFilter();
    void mouseFilterOnOtherEvents();
    void readLineOfTenThousandLines();
};

void BenchLuaEvent::tenThousandEventsThroughAnEventFilter()
{
    Script s;
    // The filter counts each call and reads e.type, so a property access is part of the cost. Type
    // 2 is a mouse press and the events sent are of type User, so it returns false each time.
    QCOMPARE(s.run("o = Object(); n = 0\n"
                   "o:installEventFilter(Event.filter(function(obj, e) n = n + 1 "
                   "return e.type == 2 end))"),
        QString());
    // The global o keeps the object referenced in Lua while C++ uses the bare pointer.
    QObject* o = luabind::object_cast<QObject*>(s.eval("o"));
    const double ms = sendUserEvents(o, 10000);
    QCOMPARE(luabind::object_cast<int>(s.eval("n")), 10000);
    qInfo("10,000 events through an Event filter: %.1f ms", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaEvent::mouseFilterOnOtherEvents()
{
    Script s;
    QCOMPARE(s.run("o = Object(); n = 0"), QString());
    QObject* o = luabind::object_cast<QObject*>(s.eval("o"));
    // The baseline has to be taken before the filter is installed, on the same object.
    const double without = sendUserEvents(o, 10000);
    QCOMPARE(s.run("o:installEventFilter(MouseEvent.filter(function(obj, e) n = n + 1 end))"),
        QString());
    const double with = sendUserEvents(o, 10000);
    // A count of 0 shows that the Lua function was not entered, so the difference is the cost of
    // turning events away. Being a difference of two timings, it can come out slightly negative.
    QCOMPARE(luabind::object_cast<int>(s.eval("n")), 0);
    qInfo("10,000 other events: %.2f ms without, %.2f ms with a MouseEvent filter", without, with);
    QTest::setBenchmarkResult(with - without, QTest::WalltimeMilliseconds);
}

void BenchLuaEvent::readLineOfTenThousandLines()
{
    // Declared before the script state so that it is destroyed after it; the script leaves the
    // file open.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("lines.txt");
    {
        // The inner scope closes the file, and so flushes it, before Lua opens it.
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 10000; ++i)
            f.write("[Statedef " + QByteArray::number(i) + "]\n");
    }
    Script s;
    // Handing the path over as a global keeps it out of the script text, where it would need
    // quoting.
    lua_pushstring(s.L, name.toLatin1().constData());
    lua_setglobal(s.L, "name");
    QElapsedTimer timer;
    timer.start();
    // Mode 1 is read-only. The loop ends at the first result of length 0, and since each line has
    // text, none ends it early; the count checked below confirms this.
    QCOMPARE(s.run("f = File(name); f:open(1); n = 0\n"
                   "while #f:readLine() > 0 do n = n + 1 end"),
        QString());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QCOMPARE(luabind::object_cast<int>(s.eval("n")), 10000);
    qInfo("readLine of 10,000 lines: %.1f ms", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaEvent)
#include "bench_luaevent.moc"
