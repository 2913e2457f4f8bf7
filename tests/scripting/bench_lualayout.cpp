// What scripted layouts cost: a box layout filled from a table of 100
// widgets, a dialog laid out by a layout written in Lua being shown, and the
// registration of the eight layout classes.
#include "luafixture.h"
#include "scripting/lua_qlayout.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

namespace {

class Script : public LuaFixture
{
public:
    // Passing false leaves the layout classes out, so that a benchmark can time addLayouts() on
    // its own.
    explicit Script(bool layouts = true)
    {
        add(lqrect());
        add(lqsize());
        add(lqmargins());
        add(lqobject());
        add(lqwidget());
        if (layouts)
            addLayouts();
    }
    void addLayouts()
    {
        // Layout goes in first and BoxLayout before VBoxLayout and HBoxLayout, so base classes
        // precede derived ones.
        add(lqlayout());
        add(lqstatckedlayout());
        add(lqformlayout());
        add(lqgridlayout());
        add(lqboxlayout());
        add(lqvboxlayout());
        add(lqhboxlayout());
        add(lqspaceritem());
    }
};

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

class BenchLuaLayout : public QObject
{
    Q_OBJECT
private slots:
    void boxTableOfHundredWidgets();
    void showDialogLaidOutInLua();
    void registerEightClasses();
};

void BenchLuaLayout::boxTableOfHundredWidgets()
{
    Script s;
    // The widgets are made before the timer starts, so only filling the layout is measured. The
    // string after the 100 widgets holds stretch factors for the first three.
    QCOMPARE(s.run("ws = {} for i = 1, 100 do ws[i] = Widget() end ws[101] = '1,2,3'"), QString());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(s.run("l = VBoxLayout(ws)"), QString());
    const double ms = msSince(timer);
    // The comma after the 3 matters: it shows that entries for further widgets follow, and so that
    // the string was applied to the start of a longer list.
    QCOMPARE(s.run("assert(l.layoutStrech:sub(1, 6) == '1,2,3,')"), QString());
    // The goal is only printed; a slower run still passes.
    qInfo("VBoxLayout{...} of 100 widgets: %.2f ms (goal 5 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaLayout::showDialogLaidOutInLua()
{
    Script s;
    // A column of ten widgets placed by the Lua layout's own sizes, inside a
    // box layout with a few more.
    QCOMPARE(s.run(R"(
class 'ColumnLayout' (Layout)
function ColumnLayout:__init() Layout.__init(self) end
function ColumnLayout:invalidate() end
function ColumnLayout:addItem(item) end
function ColumnLayout:minimumSize() return Size(100, 200) end
function ColumnLayout:maximumSize() return Size(2000, 2000) end
function ColumnLayout:itemAt(i) return nil end
function ColumnLayout:takeAt(i) return nil end
function ColumnLayout:indexOf(w) return -1 end
function ColumnLayout:count() return 0 end
function ColumnLayout:isEmpty() return false end
function ColumnLayout:layout() return self end
function ColumnLayout:sizeHint() return Size(300, 400) end
function ColumnLayout:hasHeightForWidth() return false end
function ColumnLayout:heightForWidth(w) return -1 end
function ColumnLayout:minimumHeightForWidth(w) return -1 end
function ColumnLayout:widget() return nil end
function ColumnLayout:spacerItem() return nil end
col = ColumnLayout()
d = Widget()
ws = {} for i = 1, 10 do ws[i] = Widget() end
ws[11] = col
d.layout = VBoxLayout(ws)
)"),
        QString());
    QElapsedTimer timer;
    timer.start();
    // Building the widgets and assigning d.layout is already done, so this times the show alone,
    // including the layout work that a first show brings.
    QCOMPARE(s.run("d:show()"), QString());
    const double ms = msSince(timer);
    qInfo("showing a dialog laid out by a Lua layout: %.2f ms (goal 20 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchLuaLayout::registerEightClasses()
{
    // Registers just the value and widget classes, which keeps them out of the measured time.
    Script s(false);
    QElapsedTimer timer;
    timer.start();
    s.addLayouts();
    const double ms = msSince(timer);
    // Checked after the time is read. A class that was not registered would be nil, the assert
    // would fail and run() would return a message instead of an empty string.
    QCOMPARE(s.run("assert(SpacerItem and FormLayout)"), QString());
    qInfo("registering the eight layout classes: %.2f ms (goal 2 ms)", ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaLayout)
#include "bench_lualayout.moc"
