// What scripted item views cost: filling a list from Lua, sorting items by a
// Lua comparison or by the toolkit's own, adding items to a list that keeps
// them sorted, repainting rows whose items answer their data in Lua, and
// searching derived items while the collector runs at every allocation.
#include "luafixture.h"
#include "scripting/lua_qdialog.h"
#include "scripting/lua_qlist.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>

namespace {

class Script : public LuaFixture
{
public:
    Script()
    {
        add(lqrect());
        add(lqsize());
        add(lqcolor());
        add(lqbrush());
        add(lqfont());
        add(lqvariant_wrapper());
        add(lqobject());
        add(lqwidget());
        add(lqframe());
        add(lqlistwidgetitem());
        add(lqlistwidget());
    }
};

double runTimed(Script& s, const QString& code)
{
    QElapsedTimer timer;
    timer.start();
    const QString error = s.run(code);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    return ms;
}

} // namespace

class BenchLuaQList : public QObject
{
    Q_OBJECT
private slots:
    void tenThousandAddedTexts();
    void sortTenThousandByLuaLess();
    void sortTexts_data();
    void sortTexts();
    void insertIntoSortedList_data();
    void insertIntoSortedList();
    void repaintHundredScriptableRows();
    void findAmongDerivedItemsWithAnEagerCollector_data();
    void findAmongDerivedItemsWithAnEagerCollector();
};

void BenchLuaQList::tenThousandAddedTexts()
{
    Script s;
    QCOMPARE(s.run("lw = ListWidget()"), QString());
    const double ms = runTimed(s, "for i = 1, 10000 do lw:addItem('item ' .. i) end");
    qInfo("10,000 lw:addItem(text): %.1f ms (goal 50 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaQList::sortTenThousandByLuaLess()
{
    Script s;
    QCOMPARE(s.run("class 'K' (ListWidgetItem)\n"
                   "function K:__init(t) ListWidgetItem.__init(self, t) end\n"
                   "function K:__lt(o) return self.text < o.text end\n"
                   "lw = ListWidget()\n"
                   "math.randomseed(7)\n"
                   "for i = 1, 10000 do lw:addItem(K(string.format('%08d', math.random(1, 1e8)))) end"),
        QString());
    const double ms = runTimed(s, "lw:sortItems()");
    qInfo("sorting 10,000 scriptable items by a Lua __lt: %.1f ms (goal 1000 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaQList::sortTexts_data()
{
    QTest::addColumn<int>("count");
    for (const int count : { 10000, 30000, 100000 })
        QTest::addRow("%d", count) << count;
}

// A script's list of texts sorts by the toolkit's own order: what that costs
// a large list.
void BenchLuaQList::sortTexts()
{
    QFETCH(int, count);
    Script s;
    QCOMPARE(s.run("lw = ListWidget()\n"
                   "math.randomseed(7)\n"
                   "local texts = {}\n"
                   "for i = 1, "
                 + QString::number(count)
                 + " do texts[i] = string.format('%08d', math.random(1, 1e8)) end\n"
                   "lw:addItems(texts)"),
        QString());
    const double ms = runTimed(s, "lw:sortItems()");
    qInfo("sorting %d texts: %.1f ms (goal 1000 ms for 100,000)", count, ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaQList::insertIntoSortedList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("less"); // the items' __lt
    for (const int count : { 1000, 10000, 100000 }) {
        QTest::addRow("%d items, <", count) << count << QString("return self.text < o.text");
        QTest::addRow("%d items, always true", count) << count << QString("return true");
    }
}

// A list that keeps its items sorted by a script's __lt, holding `count`
// items: what adding 1,000 more costs, and how often __lt is asked for each.
void BenchLuaQList::insertIntoSortedList()
{
    QFETCH(int, count);
    QFETCH(QString, less);
    Script s;
    QCOMPARE(s.run("class 'K' (ListWidgetItem)\n"
                   "function K:__init(t) ListWidgetItem.__init(self, t) end\n"
                   "asked = 0\n"
                   "function K:__lt(o) asked = asked + 1 "
                 + less
                 + " end\n"
                   "lw = ListWidget()\n"
                   "for i = 1, "
                 + QString::number(count)
                 + " do lw:addItem(K(string.format('%08d', i * 1000))) end\n"
                   "lw.sortingEnabled = true\n"
                   "math.randomseed(7)\n"
                   "asked = 0"),
        QString());
    constexpr int added = 1000;
    const double ms = runTimed(s,
        "for i = 1, " + QString::number(added)
            + " do lw:addItem(K(string.format('%08d', math.random(1, 1e8)))) end");
    const int asked = luabind::object_cast<int>(s.eval("asked"));
    qInfo("adding %d items to a sorted list of %d: %.3f ms and %.1f questions to __lt each", added,
        count, ms / added, double(asked) / added);
    QTest::setBenchmarkResult(ms / added, QTest::WalltimeMilliseconds);
}

void BenchLuaQList::repaintHundredScriptableRows()
{
    Script s;
    QCOMPARE(s.run("class 'D' (ListWidgetItem)\n"
                   "function D:__init(t) ListWidgetItem.__init(self, t) end\n"
                   "function D:data(r) if r == 0 then return 'row' end"
                   " return ListWidgetItem.data(self, r) end\n"
                   "lw = ListWidget()\n"
                   "for i = 1, 100 do lw:addItem(D('x')) end\n"
                   "lw:resize(300, 3000); lw:show()"),
        QString());
    auto* list = qobject_cast<QListWidget*>(luabind::object_cast<QWidget*>(s.eval("lw")));
    QCoreApplication::processEvents();
    list->grab();
    QElapsedTimer timer;
    timer.start();
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i)
        list->grab();
    const double ms = double(timer.nsecsElapsed()) / 1e6 / rounds;
    qInfo("repainting 100 scriptable rows: %.2f ms (goal 16 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaQList::findAmongDerivedItemsWithAnEagerCollector_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("garbage"); // tables the state holds besides, in thousands
    for (const int count : { 250, 1000 }) {
        for (const int garbage : { 10, 40 })
            QTest::addRow("%d items, %dk tables", count, garbage) << count << garbage;
    }
}

// A search asks each item for its data: derived items that keep the
// toolkit's data cost the same per item whatever the state holds, also
// when a script has the collector run at every allocation (a collection
// there walks everything the state holds).
void BenchLuaQList::findAmongDerivedItemsWithAnEagerCollector()
{
    QFETCH(int, count);
    QFETCH(int, garbage);
    Script s;
    QCOMPARE(s.run("class 'D' (ListWidgetItem)\n"
                   "function D:__init(t) ListWidgetItem.__init(self, t) end\n"
                   "lw = ListWidget()\n"
                   "for i = 1, "
                 + QString::number(count)
                 + " do lw:addItem(D('i' .. i)) end\n"
                   "held = {}\n"
                   "for i = 1, "
                 + QString::number(garbage * 1000)
                 + " do held[i] = { i } end\n"
                   "collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000)\n"
                   "collectgarbage()"),
        QString());
    constexpr int rounds = 10;
    const double ms
        = runTimed(s, "for i = 1, " + QString::number(rounds) + " do lw:findItems('none', 0) end");
    QCOMPARE(s.run("collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)"), QString());
    qInfo("finding among %d derived items, %dk tables held, every allocation collecting: "
          "%.3f us an item (goal: the same for every row)",
        count, garbage, ms * 1000 / rounds / count);
    QTest::setBenchmarkResult(ms / rounds, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaQList)
#include "bench_luaqlist.moc"
