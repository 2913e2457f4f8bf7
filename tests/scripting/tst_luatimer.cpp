// Timers for scripts: repeating and single-shot timers calling their
// `timeout` handler, `Timer.singleShot` calling a Lua value once later, and
// single shots that never reach a closed state nor stay behind for ever.
#include "editormain.h"
#include "luafixture.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qslot.h"
#include "scripting/lua_qtimer.h"
#include "waits.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Counts the calls that reach native code, also after the state is closed.
int hits = 0;

void hit()
{
    ++hits;
}

class Script : public LuaFixture
{
public:
    Script()
    {
        add(lqobject());
        add(lqtimer());
        add(lqslot_globals());
        add(luabind::def("hit", &hit));
        run("calls = 0; argc = -1\n"
            "function f(...) calls = calls + 1; argc = select('#', ...) end\n"
            // Holds a value without keeping it alive.
            "watch = setmetatable({}, { __mode = 'v' })");
    }
};

void deferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestLuaTimer : public QObject
{
    Q_OBJECT
private slots:
    void repeatsUntilStopped();
    void startSetsTheInterval();
    void singleShotTimerFiresOnce();
    void secondHandlerReplacesTheFirst();
    void failingHandlerIsCalledAgain();
    void parentsAndNoTableInitialiser();
    void membersThatDoNotFit_data();
    void membersThatDoNotFit();
    void negativeIntervalNeverRuns_data();
    void negativeIntervalNeverRuns();

    void singleShotRunsLaterAndOnce();
    void singleShotDispatchesTablesAndObjects();
    void negativeDelayKeepsNothing();
    void pendingSingleShotAfterCloseCallsNothing();
};

void TestLuaTimer::repeatsUntilStopped()
{
    Script s;
    QCOMPARE(s.run("t = Timer(); t.interval = 20; t.timeout = f; t:start()"), QString());
    QCOMPARE(s.number("calls"), 0);
    TQ_TRY_VERIFY(s.number("calls") >= 2);
    QCOMPARE(s.number("argc"), 0);
    QCOMPARE(s.number("t.interval"), 20);
    QCOMPARE(s.run("t:stop()"), QString());
    const int calls = s.number("calls");
    QVERIFY(tq::passTimers(100));
    QCOMPARE(s.number("calls"), calls);
    QVERIFY(!s.truth("t.isActive"));
}

void TestLuaTimer::startSetsTheInterval()
{
    Script s;
    QCOMPARE(s.run("t = Timer()"), QString());
    QVERIFY(!s.truth("t.isActive"));
    QCOMPARE(s.number("t.timerId"), -1);
    QCOMPARE(s.run("t:start(100)"), QString());
    QCOMPARE(s.number("t.interval"), 100);
    QVERIFY(s.truth("t.isActive"));
    QVERIFY(s.number("t.timerId") >= 0);
    QCOMPARE(s.run("t:stop()"), QString());
    QVERIFY(!s.truth("t.isActive"));
    QCOMPARE(s.number("t.timerId"), -1);
    QCOMPARE(s.number("t.interval"), 100);
    // start() takes the interval in force.
    QCOMPARE(s.run("t.interval = 30; t:start()"), QString());
    QCOMPARE(s.object<QTimer>("t")->interval(), 30);
    QVERIFY(s.object<QTimer>("t")->isActive());
}

void TestLuaTimer::singleShotTimerFiresOnce()
{
    Script s;
    QCOMPARE(s.run("t = Timer(); t.isSingleShot = true; t.timeout = f; t:start(10)"), QString());
    QVERIFY(s.truth("t.isSingleShot"));
    TQ_TRY_COMPARE(s.number("calls"), 1);
    QVERIFY(tq::passTimers(60));
    QCOMPARE(s.number("calls"), 1);
    QVERIFY(!s.truth("t.isActive"));
    QCOMPARE(s.number("t.timerId"), -1);
}

void TestLuaTimer::secondHandlerReplacesTheFirst()
{
    Script s;
    QCOMPARE(s.run("t = Timer(); t.isSingleShot = true\n"
                   "first = 0; second = 0\n"
                   "g = function() second = second + 1 end\n"
                   "t.timeout = function() first = first + 1 end\n"
                   "t.timeout = g\n"
                   "t:start(0)"),
        QString());
    QVERIFY(s.truth("rawequal(t.timeout, g)"));
    TQ_TRY_COMPARE(s.number("second"), 1);
    QVERIFY(tq::passTimers(30));
    QCOMPARE(s.number("second"), 1);
    QCOMPARE(s.number("first"), 0);
    // One slot for the signal, whatever was assigned.
    QCOMPARE(s.run("t.timeout = nil; t:start(0)"), QString());
    QVERIFY(tq::passTimers(30));
    QCOMPARE(s.number("second"), 1);
    QVERIFY(s.truth("t.timeout == nil"));
    QVERIFY(get_slot(s.object<QTimer>("t"), "timeout()"));
}

void TestLuaTimer::failingHandlerIsCalledAgain()
{
    Script s;
    QCOMPARE(s.run("t = Timer()\n"
                   "t.timeout = function() calls = calls + 1; error('boom') end\n"
                   "t:start(10)"),
        QString());
    TQ_TRY_VERIFY(s.number("calls") >= 2);
    QVERIFY(s.truth("t.isActive"));
    QCOMPARE(s.run("t:stop()"), QString());
}

void TestLuaTimer::parentsAndNoTableInitialiser()
{
    Script s;
    QCOMPARE(s.run("o = Object(); a = Timer(o); b = Timer(); c = Timer(nil)"), QString());
    QObject* o = s.object<QObject>("o");
    QCOMPARE(s.object<QTimer>("a")->parent(), o);
    QCOMPARE(s.object<QTimer>("b")->parent(), nullptr);
    QCOMPARE(s.object<QTimer>("c")->parent(), nullptr);
    QVERIFY(s.run("Timer{}").contains("No matching overload"));
    QVERIFY(!s.run("b{ interval = 5 }").isEmpty());
    QCOMPARE(s.number("b.interval"), 0);
    // A timer goes with its parent, and stops firing with it.
    QPointer<QTimer> child = s.object<QTimer>("a");
    QCOMPARE(s.run("a.timeout = f; a:start(0); a = nil; o = nil; collectgarbage(); "
                   "collectgarbage()"),
        QString());
    QVERIFY(!child);
    QVERIFY(tq::passTimers(30));
    QCOMPARE(s.number("calls"), 0);
}

void TestLuaTimer::membersThatDoNotFit_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    QTest::newRow("isActive") << "t.isActive = true"
                              << "property 'isActive' is read only";
    QTest::newRow("timerId") << "t.timerId = 3"
                             << "property 'timerId' is read only";
    QTest::newRow("start with text") << "t:start('x')"
                                     << "No matching overload";
    QTest::newRow("singleShot without delay") << "Timer.singleShot(f)"
                                              << "No matching overload";
}

void TestLuaTimer::membersThatDoNotFit()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    Script s;
    QCOMPARE(s.run("t = Timer()"), QString());
    const QString got = s.run(code);
    QVERIFY2(got.contains(error), qPrintable(got));
}

void TestLuaTimer::negativeIntervalNeverRuns_data()
{
    QTest::addColumn<QString>("code"); // on `t`, whose timeout is f
    QTest::addColumn<int>("interval");
    QTest::newRow("start with it") << "t:start(-5)" << -5;
    QTest::newRow("set, then start") << "t.interval = -5; t:start()" << -5;
    QTest::newRow("set while running") << "t:start(10); t.interval = -5" << -5;
    QTest::newRow("started again with it") << "t:start(10); t:start(-1)" << -1;
    QTest::newRow("single shot") << "t.isSingleShot = true; t:start(-5)" << -5;
    QTest::newRow("set as a property while running")
        << "t:start(10); t:setProperty('interval', -5)" << -5;
}

// The toolkit never fires a timer with a negative interval, yet would read
// it as running, and run it once its interval changes: it stays stopped, as
// a single shot with a negative delay is never made, until it is started
// with an interval it can run.
void TestLuaTimer::negativeIntervalNeverRuns()
{
    QFETCH(QString, code);
    QFETCH(int, interval);
    Script s;
    QCOMPARE(s.run("t = Timer(); t.timeout = f; " + code), QString());
    QVERIFY(!s.truth("t.isActive"));
    QCOMPARE(s.number("t.timerId"), -1);
    QCOMPARE(s.number("t.interval"), interval);
    QVERIFY(tq::passTimers(60));
    QCOMPARE(s.number("calls"), 0);
    QCOMPARE(s.run("t.interval = 10"), QString());
    QVERIFY(!s.truth("t.isActive"));
    QVERIFY(tq::passTimers(60));
    QCOMPARE(s.number("calls"), 0);
    QCOMPARE(s.run("t:start()"), QString());
    QVERIFY(s.truth("t.isActive"));
    TQ_TRY_VERIFY(s.number("calls") >= 1);
}

void TestLuaTimer::singleShotRunsLaterAndOnce()
{
    Script s;
    QCOMPARE(s.run("do local g = function(...) f(...) end; watch[1] = g\n"
                   "Timer.singleShot(0, g) end\n"
                   "collectgarbage(); called_in_call = calls"),
        QString());
    QCOMPARE(s.number("called_in_call"), 0);
    QVERIFY(s.truth("watch[1] ~= nil")); // the pending slot holds it
    TQ_TRY_COMPARE(s.number("calls"), 1);
    QCOMPARE(s.number("argc"), 0);
    QVERIFY(tq::passTimers(30));
    deferredDeletes();
    QCOMPARE(s.number("calls"), 1);
    // The slot went after its call, and let its target go.
    QCOMPARE(s.run("collectgarbage(); collectgarbage()"), QString());
    QVERIFY(s.truth("watch[1] == nil"));

    QCOMPARE(s.run("Timer.singleShot(20, function() error('boom') end)"), QString());
    QVERIFY(tq::passTimers(60));
    QCOMPARE(s.run("calls = 0"), QString());
}

void TestLuaTimer::singleShotDispatchesTablesAndObjects()
{
    Script s;
    QCOMPARE(s.run("o = Object(); o.objectName = 'me'\n"
                   "Timer.singleShot(0, { o, function(self) got = self.objectName end })\n"
                   "t = Timer(); function t:lqtimer_singleShot() method = true end\n"
                   "Timer.singleShot(0, t)\n"
                   "Timer.singleShot(0, 42)"),
        QString());
    TQ_TRY_VERIFY(s.truth("got == 'me'"));
    TQ_TRY_VERIFY(s.truth("method == true"));
}

// The toolkit never fires a timer with a negative delay: a slot kept for it
// would hold its target until the state closes, and go nowhere after.
void TestLuaTimer::negativeDelayKeepsNothing()
{
    Script s;
    QCOMPARE(s.run("do local g = function() f() end; watch[1] = g\n"
                   "Timer.singleShot(-1, g) end\n"
                   "collectgarbage(); collectgarbage()"),
        QString());
    QVERIFY(s.truth("watch[1] == nil"));
    QVERIFY(tq::passTimers(30));
    QCOMPARE(s.number("calls"), 0);
}

// Closing the state with a single shot pending: the slot calls nothing and
// still goes (LeakSanitizer reports it otherwise).
void TestLuaTimer::pendingSingleShotAfterCloseCallsNothing()
{
    hits = 0;
    {
        Script s;
        QCOMPARE(s.run("Timer.singleShot(0, hit)\n"
                       "Timer.singleShot(50, hit)\n"
                       "Timer.singleShot(50, { Object(), function() hit() end })"),
            QString());
        TQ_TRY_COMPARE(hits, 1);
        s.close();
    }
    QVERIFY(tq::passTimers(120));
    deferredDeletes();
    QCOMPARE(hits, 1);
}

TQ_EDITOR_TEST_MAIN(TestLuaTimer)
#include "tst_luatimer.moc"
