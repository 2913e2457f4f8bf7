// What scripted widgets cost: events through a Lua filter function,
// widgets configured from tables, and the deletions of many collected
// buttons waiting for a tool script's run to end.
#include "luafixture.h"
#include "waits.h"
#include "scripting/lua_lifetime.h"
#include "scripting/lua_qevent.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_register.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QExposeEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <vector>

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

// A state opened as the script host opens its own, with every class.
class Host : public LuaFixture
{
public:
    Host()
        : LuaFixture(&openAsHost, &lq_begin_close)
    {
        register_classes(L);
    }
};

// Counts the deferred deletions the toolkit delivers, whoever takes them.
class DeletionCounter : public QObject
{
public:
    int delivered = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete)
            ++delivered;
        return false;
    }
};

} // namespace

class BenchLuaQObject : public QObject
{
    Q_OBJECT
private slots:
    void tenThousandFilteredEvents();
    void tenThousandWidgetTables();
    void manyCollectedButtonsWaitForTheRun();
    void finalisersWhileWindowsWait();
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

namespace {

// The times of one round of the route below, in nanoseconds.
struct WaitTimes {
    qint64 waiting = 0; // the deletions coming due inside the run, each waiting
    qint64 askedAgain = 0; // the run's end asking them again
    qint64 deleted = 0; // the event loop making them
};

// A tool script makes `n` buttons, each with its handler, drops them and
// collects inside a button's handler: each deletion is deferred. Event
// processing during the script's run (as a progress dialog's value or a
// modal loop does) delivers them all, and each waits for the run to end;
// then they are asked again and made. Fails (QTest) unless every deletion
// came due inside the run, waited and was made afterwards.
void waitForTheRun(int n, WaitTimes& times)
{
    Host s;
    QCOMPARE(s.run("collectgarbage('stop')\n"
                   "t = PushButton('collect')\n"
                   "t.clicked = function() collectgarbage() collectgarbage() end\n"
                   "function make(n)\n"
                   "  local kept = {}\n"
                   "  for i = 1, n do\n"
                   "    local b = PushButton('b') b.clicked = function() end kept[i] = b\n"
                   "  end\n"
                   "end"),
        QString());
    auto* collect = qobject_cast<QAbstractButton*>(luabind::object_cast<QWidget*>(s.eval("t")));
    QVERIFY(collect);
    const qsizetype before = QApplication::allWidgets().size();
    DeletionCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    int due = 0;
    qsizetype waiting = 0;
    QString error = "not run";
    QEventLoop events;
    QElapsedTimer timer;
    // As the host runs a tool script: from a timer, inside the event loop.
    QTimer::singleShot(0, &events, [&] {
        {
            const lq_script_run run;
            error = s.run(QString("make(%1)").arg(n));
            // What the toolkit posted to the new buttons (their polish) is
            // delivered before a click reaches a handler.
            QCoreApplication::sendPostedEvents();
            collect->click();
            const int deliveredBefore = counter.delivered;
            timer.start();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            times.waiting = timer.nsecsElapsed();
            due = counter.delivered - deliveredBefore;
            waiting = QApplication::allWidgets().size() - before;
            timer.start();
        }
        times.askedAgain = timer.nsecsElapsed();
        timer.start();
        events.quit();
    });
    events.exec();
    // The loop may make the deletions asked again before it returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    times.deleted = timer.nsecsElapsed();
    QCOMPARE(error, QString());
    // Every button's deletion came due inside the run and waited.
    QCOMPARE(due, n);
    QCOMPARE(waiting, qsizetype(n));
    QCOMPARE(QApplication::allWidgets().size(), before);
    s.close();
}

} // namespace

// The deletions waiting for a run are found by their place, not by a search
// of those already waiting: the time per waiting deletion must stay about
// flat as their number grows (best of three rounds of each size). The time
// per deletion asked again at the run's end, a fixed amount of work each,
// shows what the growing number of objects alone costs the memory caches.
void BenchLuaQObject::manyCollectedButtonsWaitForTheRun()
{
    // A first round of the largest size grows the heap, so that the small
    // sizes do not have a fresh one to themselves.
    WaitTimes warm;
    waitForTheRun(100000, warm);
    if (QTest::currentTestFailed())
        return;
    double firstPerDeletion = 0;
    double lastMs = 0;
    for (const int n : { 10000, 20000, 40000, 100000 }) {
        WaitTimes best;
        for (int round = 0; round < 3; ++round) {
            WaitTimes times;
            waitForTheRun(n, times);
            if (QTest::currentTestFailed())
                return;
            if (round == 0 || times.waiting < best.waiting)
                best = times;
        }
        const double perDeletion = double(best.waiting) / n;
        if (firstPerDeletion == 0)
            firstPerDeletion = perDeletion;
        lastMs = double(best.waiting) / 1e6;
        qInfo("%d deletions coming due inside the run: %.1f ms, %.0f ns each (%.2fx the "
              "10,000 figure); asked again %.1f ms (%.0f ns each); deleted %.1f ms",
            n, lastMs, perDeletion, perDeletion / firstPerDeletion,
            double(best.askedAgain) / 1e6, double(best.askedAgain) / n,
            double(best.deleted) / 1e6);
    }
    QTest::setBenchmarkResult(lastMs, QTest::WalltimeMilliseconds);
}

// Finalisers run while the toolkit works on windows, one of whose expose,
// repaint and close wait: each finaliser's end settles what waits, looking
// each waiting window up once, so the time per finaliser must stay about flat
// as the number of windows the toolkit works on grows (best of three rounds
// of each number).
void BenchLuaQObject::finalisersWhileWindowsWait()
{
    constexpr int finalisers = 20000;
    Host s;
    QCOMPARE(s.run("class 'F'\n"
                   "function F:__init() end\n"
                   "function F:__finalize() end\n"
                   "function make(n) for i = 1, n do F() end collectgarbage() collectgarbage() end"),
        QString());
    double firstPerFinaliser = 0;
    double lastMs = 0;
    for (const int windows : { 1, 10, 100, 400 }) {
        std::vector<std::unique_ptr<QWidget>> shown;
        for (int i = 0; i < windows; ++i) {
            shown.push_back(std::make_unique<QWidget>());
            shown.back()->resize(40, 40);
            shown.back()->show();
        }
        QWidget* first = shown.front().get();
        QVERIFY(first->windowHandle());
        // Their first paints made, so that only the first window waits below.
        QCoreApplication::sendPostedEvents();
        double bestNs = 0;
        {
            std::vector<std::unique_ptr<lq_toolkit_working>> working;
            for (const auto& w : shown)
                working.push_back(std::make_unique<lq_toolkit_working>(w.get()));
            QExposeEvent expose(QRegion(0, 0, 40, 40));
            QCoreApplication::sendEvent(first->windowHandle(), &expose);
            first->update();
            QCoreApplication::sendPostedEvents();
            first->close();
            // The close waits for the toolkit's work to end.
            QVERIFY(first->isVisible());
            for (int round = 0; round < 3; ++round) {
                QElapsedTimer timer;
                timer.start();
                QCOMPARE(s.run(QString("make(%1)").arg(finalisers)), QString());
                const double ns = double(timer.nsecsElapsed());
                if (round == 0 || ns < bestNs)
                    bestNs = ns;
            }
        }
        // The work over, what waited is made.
        QTRY_VERIFY_WITH_TIMEOUT(!first->isVisible(), tq::hangMs);
        const double perFinaliser = bestNs / finalisers;
        if (firstPerFinaliser == 0)
            firstPerFinaliser = perFinaliser;
        lastMs = bestNs / 1e6;
        qInfo("%d finalisers with %d windows worked on: %.1f ms, %.0f ns each (%.2fx the "
              "one-window figure)",
            finalisers, windows, lastMs, perFinaliser, perFinaliser / firstPerFinaliser);
    }
    QTest::setBenchmarkResult(lastMs, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaQObject)
#include "bench_luaqobject.moc"
