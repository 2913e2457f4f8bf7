// Object and Widget for scripts: event filters as functions, tables or
// filter objects; timers; properties through variants; the widget's table
// keys and geometry; and toolkit objects that are deleted exactly once and
// never reached after deletion or after their state is closed.
#include "editormain.h"
#include "luafixture.h"
#include "scripting/lua_qdialog.h"
#include "scripting/lua_qevent.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_register.h"
#include "waits.h"
#include "widgetscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

// The toolkit exports it (a friend of QWidget) without declaring it.
Q_WIDGETS_EXPORT QWidgetData* qt_qwidget_data(QWidget* widget);

namespace {

// Counts what reaches the widget's own handlers.
class Probe : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

class Script : public LuaFixture
{
public:
    Script()
    {
        add(lqpoint());
        add(lqrect());
        add(lqsize());
        add(lqmargins());
        add(lqfont());
        add(lqvariant_wrapper());
        add(lqobject());
        add(lqwidget());
        add(lqevent());
        add(lqinputevent());
        add(lqmouseevent());
        add(lqframe());
    }
    // Makes `object` the global `name` as a value that does not own it.
    template<class T> void setGlobal(const char* name, T* object)
    {
        lq_detail::push_object<QObject>(L, object);
        lua_setglobal(L, name);
    }
    int number(const QString& expression)
    {
        const luabind::object v = eval(expression);
        return luabind::type(v) == LUA_TNUMBER ? luabind::object_cast<int>(v) : -99999;
    }
    QString text(const QString& expression) { return shown(expression); }
    QWidget* widget(const QString& expression)
    {
        return luabind::object_cast<QWidget*>(eval(expression));
    }
};

// A state with every class the host registers, for routes that cross
// classes; `find(top, test)` answers the first widget at a point of `top`
// that passes `test` (errors count as failing it).
class Host : public LuaFixture
{
public:
    Host()
    {
        register_classes(L);
        run("function find(top, test)\n"
            "  for y = 0, top.height - 1, 2 do for x = 0, top.width - 1, 2 do\n"
            "    local w = top:childAt(x, y)\n"
            "    if w and select(2, pcall(test, w)) == true then return w end\n"
            "  end end\n"
            "end\n"
            "function along(w, test)\n"
            "  local n = w.nextInFocusChain\n"
            "  for i = 1, 100 do\n"
            "    if select(2, pcall(test, n)) == true then return n end\n"
            "    n = n.nextInFocusChain\n"
            "  end\n"
            "end");
    }
    void setGlobal(const char* name, QObject* object)
    {
        lq_detail::push_object<QObject>(L, object);
        lua_setglobal(L, name);
    }
    QWidget* widget(const QString& expression)
    {
        return luabind::object_cast<QWidget*>(eval(expression));
    }
};

// An event filter that runs a function.
class FunctionFilter : public QObject
{
public:
    explicit FunctionFilter(std::function<bool(QObject*, QEvent*)> f) : m_f(std::move(f)) {}
    bool eventFilter(QObject* o, QEvent* e) override { return m_f(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> m_f;
};


// What is wrong with the answer of a filter set by filterOnce, which
// should be refused as a widget leaving a window the toolkit keeps
// (`refused`) or go through: empty when nothing is.
QString filterAnswerMismatch(Host& s, bool refused)
{
    const QString err = s.shown("err");
    if (refused)
        return err.contains("cannot change where widgets live") ? QString() : "not refused: " + err;
    return s.shown("err == nil") == "true" ? QString() : "refused: " + err;
}

void click(QWidget* w)
{
    QTest::mousePress(w, Qt::LeftButton);
    QTest::mouseRelease(w, Qt::LeftButton);
}

} // namespace

class TestLuaQObject : public QObject
{
    Q_OBJECT
private slots:
    void functionFilterConsumesOnlyOnTrue();
    void failingFilterPassesTheEvent_data();
    void failingFilterPassesTheEvent();
    void laterFilterRunsFirst();
    void eventArrivesAsItsOwnClassForTheCallOnly();
    void tableFilterCallsTheNamedMember();
    void filterObjectIsInstalledItself();
    void timerEventsStopAfterKill();
    void propertiesCrossAsVariants();
    void propertyNumbersKeepTheirValue_data();
    void propertyNumbersKeepTheirValue();
    void propertyNamesWithAZeroRaise_data();
    void propertyNamesWithAZeroRaise();
    void objectHasNoTableInitialiser();

    void tableKeysOfAWidget();
    void keysThatTablesNeverApply();
    void positionAndSizeKeepTheOtherHalf();
    void geometryIsALiveView();
    void relationsAndSavedGeometry();
    void setterMapHas45Keys();

    void ownedChildDeletedOnceWithItsParent();
    void referenceToDeletedWidgetRaises();
    void deadValuePrintedOrComparedRaisesAsItsMembers_data();
    void deadValuePrintedOrComparedRaisesAsItsMembers();
    void operatorWithAPlainValueFirstRaises_data();
    void operatorWithAPlainValueFirstRaises();
    void closedStateFilterCallsNothing();
    void closingStateOwningChildOfFilteredWidget();
    void outOfRangeEnumerationsRaise_data();
    void outOfRangeEnumerationsRaise();
    void geometryPastTheIntegerRangeRaises_data();
    void geometryPastTheIntegerRangeRaises();
    void pointsAndRectanglesPastTheIntegerRangeRaise_data();
    void pointsAndRectanglesPastTheIntegerRangeRaise();
    void mappingThroughAStrangerRaises_data();
    void mappingThroughAStrangerRaises();
    void widgetParentMustBeAWidget();
    void parentCycleIsRefused_data();
    void parentCycleIsRefused();
    void scriptMadeChildLivesWithItsParent();
    void tableMadeObjectLivesWithItsParent();
    void frameTakesWidgetKeysOnly();
    void lentObjectStaysWithItsOwner_data();
    void lentObjectStaysWithItsOwner();
    void scriptsOwnWidgetsStillMove();
    void deletionFromItsOwnHandlerWaits_data();
    void deletionFromItsOwnHandlerWaits();
    void deletionWaitsThroughNestedEventLoops_data();
    void deletionWaitsThroughNestedEventLoops();
    void deletionWaitsForTheScriptRunningTheLoop_data();
    void deletionWaitsForTheScriptRunningTheLoop();
    void waitingDeletionIsMadeWhateverElseAwaitsTheObject();
    void windowsStayWhileTheToolkitSwitchesTheActiveOne_data();
    void windowsStayWhileTheToolkitSwitchesTheActiveOne();
    void dyingObjectIsNotDeletedAgain_data();
    void dyingObjectIsNotDeletedAgain();
    void windowsChangeWhileAModalWindowBlocksOthers_data();
    void windowsChangeWhileAModalWindowBlocksOthers();
    void objectBeingDestroyedIsDeadToScripts_data();
    void objectBeingDestroyedIsDeadToScripts();
    void widgetDeletingItsChildrenIsToldNothingMeanwhile_data();
    void widgetDeletingItsChildrenIsToldNothingMeanwhile();
    void objectIsDeadFromTheStartOfItsDestruction_data();
    void objectIsDeadFromTheStartOfItsDestruction();
    void constructorChecksItsInstance_data();
    void constructorChecksItsInstance();
    void tabOrderKeepsTheFocusChainWhole_data();
    void tabOrderKeepsTheFocusChainWhole();
    void widgetIsDeadFromTheStartOfItsDestruction();
    void comboLineEditIsReplacedOneAtATime_data();
    void comboLineEditIsReplacedOneAtATime();
    void itemsOfADyingViewAreDead_data();
    void itemsOfADyingViewAreDead();
    void windowStaysWhileTheToolkitBuildsIt_data();
    void windowStaysWhileTheToolkitBuildsIt();
    void windowStaysWhileThePlatformMovesIt_data();
    void windowStaysWhileThePlatformMovesIt();
    void dialogThatRanItsLoopMovesIntoAWindow_data();
    void dialogThatRanItsLoopMovesIntoAWindow();
    void widgetStaysWhileTheToolkitGivesItAParent_data();
    void widgetStaysWhileTheToolkitGivesItAParent();
    void viewKeepsItsWindowWhileItIsActivated_data();
    void viewKeepsItsWindowWhileItIsActivated();
};

void TestLuaQObject::functionFilterConsumesOnlyOnTrue()
{
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    QCOMPARE(s.run("seen = 0; same = nil\n"
                   "w.eventFilter = function(o, e)\n"
                   "  if e.type == 2 then seen = seen + 1; same = (o == w) end\n"
                   "  return e.type == 2 end"),
        QString());
    click(&probe);
    QCOMPARE(probe.presses, 0);
    QCOMPARE(probe.releases, 1);
    QCOMPARE(s.number("seen"), 1);
    QCOMPARE(s.text("same"), QString("true"));
    QCOMPARE(s.text("rawequal(w.eventFilter, w)"), QString("false"));
    QCOMPARE(s.text("w.eventFilter == w"), QString("true"));
}

void TestLuaQObject::failingFilterPassesTheEvent_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("nothing") << "function(o, e) end";
    QTest::newRow("nil") << "function(o, e) return nil end";
    QTest::newRow("number") << "function(o, e) return 1 end";
    QTest::newRow("error") << "function(o, e) error('boom') end";
    QTest::newRow("nil value") << "nil";
    QTest::newRow("point") << "Point(1, 2)";
    QTest::newRow("number value") << "7";
    QTest::newRow("table without handler") << "{ w }";
    QTest::newRow("missing member") << "{ Object(), 'nothingHere' }";
}

void TestLuaQObject::failingFilterPassesTheEvent()
{
    QFETCH(QString, filter);
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    QCOMPARE(s.run("w.eventFilter = " + filter), QString());
    click(&probe);
    QCOMPARE(probe.presses, 1);
    QCOMPARE(probe.releases, 1);
    QCOMPARE(lua_gettop(s.L), 0);
}

void TestLuaQObject::laterFilterRunsFirst()
{
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    QCOMPARE(s.run("log = ''\n"
                   "w.eventFilter = function(o, e) if e.type == 2 then log = log .. 'a' end "
                   "return false end\n"
                   "w.eventFilter = function(o, e) if e.type == 2 then log = log .. 'b' end "
                   "return e.type == 2 end"),
        QString());
    QTest::mousePress(&probe, Qt::LeftButton);
    QCOMPARE(s.text("log"), QString("b"));
    QCOMPARE(probe.presses, 0);
}

void TestLuaQObject::eventArrivesAsItsOwnClassForTheCallOnly()
{
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    QCOMPARE(s.run("w.eventFilter = function(o, e)\n"
                   "  if e.type == 2 then button = e.button; kept = e end\n"
                   "  if e.type == 3 then other = pcall(function() return e.button end) end\n"
                   "  return false end"),
        QString());
    click(&probe);
    QCOMPARE(s.number("button"), int(Qt::LeftButton));
    QCOMPARE(s.text("other"), QString("true"));
    // The toolkit freed the event after delivery.
    QVERIFY(s.run("return kept.type").contains("only while its filter runs"));
    // A timer event has no button.
    QCOMPARE(s.run("o = Object(); o.eventFilter = function(obj, e)\n"
                   "  if e.type == 1 then plain = e.button == nil end\n"
                   "  return false end\n"
                   "id = o:startTimer(1)"),
        QString());
    TQ_TRY_COMPARE(s.text("plain"), QString("true"));
    QCOMPARE(s.run("o:killTimer(id)"), QString());
}

void TestLuaQObject::tableFilterCallsTheNamedMember()
{
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    // The receiver is a script-side object with a method; the keys play no
    // part, and the table is read again at every event.
    QCOMPARE(s.run("h = Object()\n"
                   "calls = 0\n"
                   "t = { h, 'm' }\n"
                   "w.eventFilter = t"),
        QString());
    click(&probe);
    QCOMPARE(probe.presses, 1); // h has no member m: every event passes

    QCOMPARE(s.run("t[2] = function(r, o, e) calls = calls + 1; ok = (r == h and o == w) "
                   "return e.type == 2 end"),
        QString());
    click(&probe);
    QCOMPARE(probe.presses, 1);
    QCOMPARE(probe.releases, 2);
    QVERIFY(s.number("calls") >= 2);
    QCOMPARE(s.text("ok"), QString("true"));
}

void TestLuaQObject::filterObjectIsInstalledItself()
{
    Script s;
    Probe probe;
    QObject filter;
    s.setGlobal("w", &probe);
    s.setGlobal("f", &filter);
    QCOMPARE(s.run("w.eventFilter = f"), QString());
    QCOMPARE(probe.findChildren<QObject*>().size(), 0);
    // The object itself is in the chain: it sees the watched object's events.
    struct Spy : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } spy;
    s.setGlobal("spy", &spy);
    QCOMPARE(s.run("w.eventFilter = spy; w:installEventFilter(nil)"), QString());
    QTest::mousePress(&probe, Qt::LeftButton);
    QCOMPARE(spy.n, 1);
    QCOMPARE(s.run("w:removeEventFilter(spy)"), QString());
    QTest::mousePress(&probe, Qt::LeftButton);
    QCOMPARE(spy.n, 1);
}

void TestLuaQObject::timerEventsStopAfterKill()
{
    Script s;
    QCOMPARE(s.run("o = Object(); ticks = 0\n"
                   "o.eventFilter = function(obj, e) if e.type == 1 then ticks = ticks + 1 end "
                   "return false end\n"
                   "id = o:startTimer(10)"),
        QString());
    TQ_TRY_VERIFY(s.number("ticks") >= 2);
    QCOMPARE(s.run("o:killTimer(id); stopped = ticks"), QString());
    QVERIFY(tq::passTimers(50));
    QCOMPARE(s.number("ticks"), s.number("stopped"));
}

void TestLuaQObject::propertiesCrossAsVariants()
{
    Script s;
    QCOMPARE(s.text("#Object().dynamicPropertyNames"), QString("0"));
    QCOMPARE(s.run("o = Object(); r = o:setProperty('tag', 5)"), QString());
    QCOMPARE(s.text("r"), QString("false"));
    QCOMPARE(s.text("#o.dynamicPropertyNames .. o.dynamicPropertyNames[1]"), QString("1tag"));
    QCOMPARE(s.text("type(o:property('tag')) .. o:property('tag')"), QString("string5"));
    QCOMPARE(s.text("(function() local t = {} o:setProperty('t', t) "
                    "return o:property('t') == t end)()"),
        QString("true"));
    // A declared property takes only what converts to its type.
    QCOMPARE(s.run("w = Widget(); w:setProperty('enabled', {})"), QString());
    QCOMPARE(s.text("w.enabled"), QString("true"));
    QCOMPARE(s.text("w:setProperty('enabled', 0)"), QString("true"));
    QCOMPARE(s.text("w.enabled"), QString("false"));
    QVERIFY(obj_name_is(s.eval("o:property(nil)"), "Variant_wrapper"));
    QCOMPARE(s.text("o:setProperty(nil, 1)"), QString("false"));
    QCOMPARE(s.run("o.objectName = 'named'"), QString());
    QCOMPARE(s.text("o.objectName"), QString("named"));

    // A name with a NUL inside ends there.
    QObject plain;
    plain.setProperty(QByteArray("ab\0cd", 5), 1);
    s.setGlobal("p", &plain);
    QCOMPARE(s.text("p.dynamicPropertyNames[1]"), QString("ab"));
}

void TestLuaQObject::propertyNumbersKeepTheirValue_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("result");
    // A dynamic property keeps the number; it comes back as its text.
    QTest::newRow("colour") << "o:setProperty('c', 0xff123456)"
                            << "o:property('c')"
                            << "4279383126";
    QTest::newRow("2^31") << "o:setProperty('n', 2^31)"
                          << "o:property('n')"
                          << "2147483648";
    QTest::newRow("fraction") << "o:setProperty('n', 0.75)"
                              << "o:property('n')"
                              << "0.75";
    QTest::newRow("nan") << "o:setProperty('n', 0/0)"
                         << ""
                         << "error:out of range";
    // A declared integer property takes a number as an integer argument does.
    QTest::newRow("declared int") << "w:setProperty('minimumWidth', 12.9)"
                                  << "w.minimumWidth"
                                  << "12";
    QTest::newRow("declared int past 2^31") << "w:setProperty('minimumWidth', 2^32 + 5)"
                                            << ""
                                            << "error:out of range";
    QTest::newRow("declared int below") << "w:setProperty('maximumHeight', -2^31 - 1)"
                                        << ""
                                        << "error:out of range";
    QTest::newRow("declared real") << "w:setProperty('windowOpacity', 0.5)"
                                   << "w.windowOpacity > 0.49 and w.windowOpacity < 0.51"
                                   << "true";
}

void TestLuaQObject::propertyNumbersKeepTheirValue()
{
    QFETCH(QString, code);
    QFETCH(QString, read);
    QFETCH(QString, result);
    Script s;
    QCOMPARE(s.run("o = Object() w = Widget() w.minimumWidth = 3 w.maximumHeight = 40"), QString());
    const QString error = s.run(code);
    if (result.startsWith("error:")) {
        QVERIFY2(error.contains(result.mid(6)), qPrintable(error));
        QCOMPARE(s.number("w.minimumWidth"), 3);
        QCOMPARE(s.number("w.maximumHeight"), 40);
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(s.text(read), result);
    }
}

void TestLuaQObject::propertyNamesWithAZeroRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("set") << "o:setProperty('tag\\0junk', 1)";
    QTest::newRow("set a handler") << "o:setProperty('destroyed()\\0junk', function() end)";
    QTest::newRow("read") << "local v = o:property('tag\\0junk')";
}

// The toolkit takes a property's name as a C string: a name with a zero
// would name another property (the one up to the zero).
void TestLuaQObject::propertyNamesWithAZeroRaise()
{
    QFETCH(QString, code);
    Script s;
    QCOMPARE(s.run("o = Object() o:setProperty('tag', 5)"), QString());
    const QString error = s.run(code);
    QVERIFY2(error.contains("zero character"), qPrintable(error));
    QCOMPARE(s.text("o:property('tag')"), QString("5"));
    QCOMPARE(s.text("#o.dynamicPropertyNames"), QString("1"));
}

void TestLuaQObject::objectHasNoTableInitialiser()
{
    Script s;
    QVERIFY(!s.run("Object{ objectName = 'x' }").isEmpty());
    QVERIFY(!s.run("Widget{ title = 'x' }").isEmpty());
    QCOMPARE(s.run("w = Widget(); w{ objectName = 'x', eventFilter = 1, parent = 2 }"), QString());
    QCOMPARE(s.text("w.objectName"), QString(""));
}

void TestLuaQObject::tableKeysOfAWidget()
{
    Script s;
    QCOMPARE(s.run("win = Widget(); r = win{ title = 'Tool', W = 300, h = 200, visible = true,"
                   " windowOpacity = 0.5, maxW = 400, minH = 50, toolTip = 'tip' }"),
        QString());
    QWidget* win = s.widget("win");
    QVERIFY(win);
    QVERIFY(win->isVisible());
    QCOMPARE(win->windowTitle(), QString("Tool"));
    QCOMPARE(win->size(), QSize(300, 200));
    QCOMPARE(win->maximumWidth(), 400);
    QCOMPARE(win->minimumHeight(), 50);
    QCOMPARE(win->toolTip(), QString("tip"));
    QCOMPARE(s.text("rawequal(r, win)"), QString("true"));
    QCOMPARE(s.run("win{ title = 5, visible = 1, w = '20' }"), QString());
    QCOMPARE(win->windowTitle(), QString("Tool"));
    QCOMPARE(win->width(), 300);
    QVERIFY(win->isVisible());
}

void TestLuaQObject::keysThatTablesNeverApply()
{
    Script s;
    QCOMPARE(s.run("w = Widget(); w:setGeometry(1, 2, 30, 40)\n"
                   "w{ geometry = Rect(0, 0, 10, 10), baseSize = Size(5, 5), pos = Point(9, 9) }"),
        QString());
    QWidget* w = s.widget("w");
    QCOMPARE(w->geometry(), QRect(1, 2, 30, 40));
    QCOMPARE(w->baseSize(), QSize(0, 0));
    QCOMPARE(s.run("w.geometry = Rect(0, 0, 10, 10); w.baseSize = Size(5, 5)"), QString());
    QCOMPARE(w->geometry(), QRect(0, 0, 10, 10));
    QCOMPARE(w->baseSize(), QSize(5, 5));
    QVERIFY(!s.run("w.geometry.x = 3").isEmpty()); // a read-only view
}

void TestLuaQObject::positionAndSizeKeepTheOtherHalf()
{
    Script s;
    QCOMPARE(s.run("p = Widget(); w = Widget(p); w:setGeometry(10, 20, 100, 50)\n"
                   "w.x = 40"),
        QString());
    QWidget* w = s.widget("w");
    QCOMPARE(w->geometry(), QRect(40, 20, 100, 50));
    QCOMPARE(s.run("w.height = 70; w.y = 5; w.w = 30"), QString());
    QCOMPARE(w->geometry(), QRect(40, 5, 30, 70));
    // Through setGeometry: the maximum size applies.
    QCOMPARE(s.run("w.maxWidth = 25; w.width = 90"), QString());
    QCOMPARE(w->width(), 25);

    // A window reads its frame position and writes the position inside it.
    QCOMPARE(s.run("win = Widget(); win:setGeometry(100, 100, 50, 50); win:show()"), QString());
    QWidget* win = s.widget("win");
    QVERIFY(QTest::qWaitForWindowExposed(win, tq::hangMs));
    QCOMPARE(s.number("win.x"), win->frameGeometry().x());
    const int frameLeft = win->geometry().x() - win->frameGeometry().x();
    QCOMPARE(s.run("win.x = win.x"), QString());
    QCOMPARE(win->geometry().x(), 100 - frameLeft);
}

void TestLuaQObject::geometryIsALiveView()
{
    Script s;
    QCOMPARE(
        s.run("p = Widget(); w = Widget(p); g = w.geometry; f = w.font; w:move(5, 6)"), QString());
    QCOMPARE(s.number("g.x"), 5);
    QCOMPARE(s.number("g.y"), 6);
    QCOMPARE(s.run("w.font = Font('Sans', 17)"), QString());
    QCOMPARE(s.number("f.pointSize"), 17);
    QCOMPARE(s.run("w = nil; p = nil; collectgarbage(); collectgarbage()"), QString());
    QVERIFY(s.run("return g.x").contains("deleted"));
    QVERIFY(s.run("return f.pointSize").contains("deleted"));
}

void TestLuaQObject::relationsAndSavedGeometry()
{
    Script s;
    QCOMPARE(s.run("p = Widget(); w = Widget(p); c = Widget(w)"), QString());
    QCOMPARE(s.text("w.parentWidget == p"), QString("true"));
    QCOMPARE(s.text("w.parent == p"), QString("true"));
    QCOMPARE(s.text("w.parentWidget == w"), QString("false"));
    QCOMPARE(s.text("w.layout"), QString("nil:"));
    QCOMPARE(s.run("c.focusProxy = w; proxy = c.focusProxy"), QString());
    QCOMPARE(s.text("proxy == w"), QString("true"));
    QCOMPARE(s.text("p:isAncestorOf(c)"), QString("true"));
    QCOMPARE(s.text("c.window == p"), QString("true"));
    // Visible-to answers for the ancestor, not the plain visibility.
    QCOMPARE(s.text("c:isVisible(p)"), QString("true"));
    QCOMPARE(s.run("w:hide()"), QString());
    QCOMPARE(s.text("c:isVisible(p)"), QString("false"));
    QCOMPARE(s.run("p:setGeometry(30, 40, 200, 100); bytes = p:saveGeometry()"), QString());
    QVERIFY(s.number("#bytes") > 0);
    QCOMPARE(s.text("p:restoreGeometry(bytes)"), QString("true"));
    QCOMPARE(s.run("a = Widget(p); b = Widget(p); d = Widget(p)\n"
                   "a.focusPolicy = 11; b.focusPolicy = 11; d.focusPolicy = 11\n"
                   "Widget.setTabOrder(a, d)"),
        QString());
    QCOMPARE(s.text("a.nextInFocusChain == d"), QString("true"));
}

void TestLuaQObject::setterMapHas45Keys()
{
    {
        Script s;
    }
    Script s;
    QCOMPARE(int(lqwidget_set_map.size()), 45);
    for (const char* key : { "title", "modified", "w", "h", "maxW", "minH", "windowOpacity",
             "geometry", "baseSize", "font", "layout" })
        QVERIFY2(lqwidget_set_map.count(QString::fromLatin1(key)), key);
    for (const char* key :
        { "pos", "sizeIncrement", "focusProxy", "objectName", "eventFilter", "parent" })
        QVERIFY2(!lqwidget_set_map.count(QString::fromLatin1(key)), key);
}

void TestLuaQObject::ownedChildDeletedOnceWithItsParent()
{
    Script s;
    auto* parent = new QWidget;
    s.setGlobal("p", parent);
    QCOMPARE(s.run("w = Widget(p); o = Object(p)"), QString());
    delete parent;
    QCOMPARE(s.run("collectgarbage(); collectgarbage()"), QString());
    QVERIFY(s.run("w:show()").contains("deleted"));
    QCOMPARE(s.run("w = nil; o = nil; collectgarbage(); collectgarbage()"), QString());

    // Given a parent after it was made: the same.
    auto* later = new QWidget;
    s.setGlobal("q", later);
    QCOMPARE(s.run("v = Widget(); v.parent = q; x = Object(); x:setParent(q)"), QString());
    delete later;
    QCOMPARE(s.run("v = nil; x = nil; collectgarbage(); collectgarbage()"), QString());
}

void TestLuaQObject::referenceToDeletedWidgetRaises()
{
    Script s;
    auto* w = new QWidget;
    s.setGlobal("w", w);
    QCOMPARE(s.run("r = w{ title = 'a' }"), QString());
    delete w;
    for (const char* code : { "w:show()", "return w.title", "r.title = 'b'", "return w == Widget()",
             "w.eventFilter = function() end", "return w.parentWidget" })
        QVERIFY2(s.run(code).contains("deleted"), code);
    // Widget(){...} keeps only the reference; the widget goes at collection.
    // obj{...} yields the called value itself, so Widget(){...} keeps the
    // owner and the widget lives on.
    QCOMPARE(
        s.run("t = Widget(){ title = 'kept' }; collectgarbage(); collectgarbage()"), QString());
    QCOMPARE(s.text("t.title"), QString("kept"));
}

void TestLuaQObject::deadValuePrintedOrComparedRaisesAsItsMembers_data()
{
    QTest::addColumn<QString>("setUp"); // leaves `v`, whose object `gone` then deletes
    QTest::addColumn<QString>("gone"); // "script": delete the object of `v`; "none": setUp did
    QTest::addColumn<QString>("member"); // a member of `v`
    QTest::addColumn<QString>("use");
    const QString lent = "c = ComboBox() c.editable = true v = c.lineEdit c.editable = false";
    const QString made = "v = Object()";
    const QString widget = "v = Widget()";
    const QString event = "w = Widget() w.eventFilter = function(o, e) v = e end w:setProperty('p', 1)";
    const QString otherEvent
        = "u = Widget() u.eventFilter = function(o, e) x = e end u:setProperty('p', 1)";
    QTest::newRow("a lent line edit, tostring") << lent << "none" << "v.text" << "tostring(v)";
    QTest::newRow("a lent line edit, ==") << lent << "none" << "v.text" << "v == Widget()";
    QTest::newRow("a lent line edit, second of ==") << lent << "none" << "v.text" << "Widget() == v";
    QTest::newRow("a script's object, tostring") << made << "script" << "v.objectName" << "tostring(v)";
    QTest::newRow("a script's object, ==") << made << "script" << "v.objectName" << "v == Object()";
    QTest::newRow("a script's object, second of ==")
        << made << "script" << "v.objectName" << "Object() == v";
    QTest::newRow("a script's object, print") << made << "script" << "v.objectName" << "print(v)";
    QTest::newRow("a script's widget, tostring") << widget << "script" << "v.width" << "tostring(v)";
    QTest::newRow("a script's widget, == an object")
        << widget << "script" << "v.width" << "v == Object()";
    QTest::newRow("an event past its filter, tostring") << event << "none" << "v.type" << "tostring(v)";
    QTest::newRow("an event past its filter, ==")
        << event + " " + otherEvent << "none" << "v.type" << "v == x";
}

// Printed or compared, a value whose object is gone raises what its members
// raise, a text, from every class.
void TestLuaQObject::deadValuePrintedOrComparedRaisesAsItsMembers()
{
    QFETCH(QString, setUp);
    QFETCH(QString, gone);
    QFETCH(QString, member);
    QFETCH(QString, use);
    LuaFixture s(LuaFixture::Host {});
    register_classes(s.L);
    QCOMPARE(s.run(setUp), QString());
    if (gone == "script")
        delete s.object<QObject>("v");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(s.run("local ok ok, memberError = pcall(function() return " + member + " end)\n"
                   "ok, useError = pcall(function() return " + use + " end)"),
        QString());
    QCOMPARE(s.shown("type(useError)"), QString("string"));
    QVERIFY2(s.shown("memberError").contains("deleted") || s.shown("memberError").contains("filter"),
        qPrintable(s.shown("memberError")));
    QCOMPARE(s.shown("useError"), s.shown("memberError"));
}

void TestLuaQObject::operatorWithAPlainValueFirstRaises_data()
{
    QTest::addColumn<QString>("use"); // `v` is a script's widget
    QTest::newRow("nil plus") << "nil + v";
    QTest::newRow("a number minus") << "1 - v";
    QTest::newRow("a text joined") << "'a' .. v";
    QTest::newRow("a table times") << "{} * v";
    QTest::newRow("a number divided") << "2 / v";
    QTest::newRow("the value second of two") << "v + nil";
}

// Arithmetic or joining with a plain value first and an object second: the
// object's class has no such operator, so the script gets an error, as with
// the object first, and the program goes on.
void TestLuaQObject::operatorWithAPlainValueFirstRaises()
{
    QFETCH(QString, use);
    LuaFixture s(LuaFixture::Host {});
    register_classes(s.L);
    QCOMPARE(s.run("v = Widget() ok, err = pcall(function() return " + use + " end)"), QString());
    QCOMPARE(s.shown("ok"), QString("false"));
    QVERIFY2(s.shown("err").contains("operator"), qPrintable(s.shown("err")));
}

void TestLuaQObject::closedStateFilterCallsNothing()
{
    Probe probe;
    {
        Script s;
        s.setGlobal("w", &probe);
        QCOMPARE(s.run("w.eventFilter = function(o, e) return true end"), QString());
        QTest::mousePress(&probe, Qt::LeftButton);
        QCOMPARE(probe.presses, 0);
        s.close();
        // The filter went with the state.
        QCOMPARE(probe.findChildren<QObject*>().size(), 0);
    }
    click(&probe);
    QCOMPARE(probe.presses, 1);
}

void TestLuaQObject::closingStateOwningChildOfFilteredWidget()
{
    Probe probe;
    Script s;
    s.setGlobal("p", &probe);
    // The filter's state is created before the child, so the child is
    // collected before the state's close hook runs.
    QCOMPARE(s.run("log = 0; c = Widget(p)\n"
                   "p.eventFilter = function(o, e) log = log + 1 return false end\n"
                   "d = Widget(p)"),
        QString());
    QCOMPARE(probe.children().size(), 2);
    s.close();
    QCOMPARE(probe.children().size(), 0);
    click(&probe);
    QCOMPARE(probe.presses, 1);
}

void TestLuaQObject::outOfRangeEnumerationsRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("setAttribute high") << "w:setAttribute(10000000, true)";
    QTest::newRow("setAttribute negative") << "w:setAttribute(-1, true)";
    QTest::newRow("testAttribute") << "return w:testAttribute(10000000)";
    QTest::newRow("backgroundRole") << "w.backgroundRole = 100000";
    QTest::newRow("foregroundRole") << "w.foregroundRole = -1";
    QTest::newRow("role from a table") << "w{ backgroundRole = 100000 }";
    QTest::newRow("window modality") << "w.windowModality = 9";
    QTest::newRow("focus policy") << "w{ focusPolicy = 99 }";
    QTest::newRow("layout direction") << "w.layoutDirection = 7";
    QTest::newRow("size policy") << "w:setSizePolicy(99, 0)";
    QTest::newRow("focus reason") << "w:setFocus(99)";
}

void TestLuaQObject::outOfRangeEnumerationsRaise()
{
    QFETCH(QString, code);
    Script s;
    QCOMPARE(s.run("w = Widget()"), QString());
    QVERIFY(!s.run(code).isEmpty());
    QCOMPARE(s.run("w:setAttribute(4, true); w.backgroundRole = 2"), QString());
    QCOMPARE(s.text("w:testAttribute(4)"), QString("true"));
    QCOMPARE(s.number("w.backgroundRole"), 2);
}

void TestLuaQObject::geometryPastTheIntegerRangeRaises_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("width") << "w.width = -2^31";
    QTest::newRow("height") << "w.height = -2^31";
    QTest::newRow("width from a position") << "w.x = 10 w.width = 2^31 - 1";
    QTest::newRow("x") << "w.x = 2^31 - 1";
    QTest::newRow("y") << "w.y = 2^31 - 5";
    QTest::newRow("setGeometry x") << "w:setGeometry(2^31 - 1, 0, 2, 2)";
    QTest::newRow("setGeometry height") << "w:setGeometry(0, 0, 10, -2^31)";
    QTest::newRow("update") << "w:update(2^31 - 1, 0, 2, 2)";
    QTest::newRow("update height") << "w:update(0, -2^31, 1, -1)";
    QTest::newRow("repaint") << "w:repaint(0, 2^31 - 1, 2, 2)";
    QTest::newRow("move") << "w:move(2^31 - 5, 0)";
    QTest::newRow("move point") << "w:move(Point(0, 2^31 - 5))";
    QTest::newRow("resize") << "w.x = 10 w:resize(2^31 - 1, 10)";
    QTest::newRow("resize size") << "w.y = 10 w:resize(Size(10, 2^31 - 1))";
    // The far edge fits an int, but the toolkit adds the size to the
    // position before it takes one off.
    QTest::newRow("height to the last int") << "w.y = 1 w.height = 2^31 - 1";
    QTest::newRow("width to the last int") << "w.x = 1 w.width = 2^31 - 1";
    QTest::newRow("setGeometry to the last int") << "w:setGeometry(1, 0, 2^31 - 1, 2)";
    QTest::newRow("resize to the last int") << "w.x = 1 w:resize(2^31 - 1, 10)";
    QTest::newRow("move to the last int") << "w:move(2^31 - 30, 0)";
    QTest::newRow("x to the last int") << "w.x = 2^31 - 30";
}

// A position or size whose rectangle's far edge would not fit an int.
void TestLuaQObject::geometryPastTheIntegerRangeRaises()
{
    QFETCH(QString, code);
    Script s;
    QCOMPARE(s.run("w = Widget() w.width = 30 w.height = 20"), QString());
    const QString error = s.run(code);
    QVERIFY2(error.contains("out of range"), qPrintable(error));
    QCOMPARE(s.run("w.x = -5 w.y = 7 w.width = 40 w.height = 25"), QString());
    QCOMPARE(s.object<QWidget>("w")->geometry(), QRect(-5, 7, 40, 25));
}

void TestLuaQObject::pointsAndRectanglesPastTheIntegerRangeRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("mapToParent") << "local q = c:mapToParent(Point(2^31 - 2, 0))";
    QTest::newRow("mapFromParent") << "local q = c:mapFromParent(Point(0, -2^31 + 1))";
    QTest::newRow("mapTo") << "local q = c:mapTo(w, Point(2^31 - 2, 0))";
    QTest::newRow("mapFrom") << "local q = c:mapFrom(w, Point(0, -2^31 + 1))";
    QTest::newRow("mapToGlobal") << "local q = c:mapToGlobal(Point(2^31 - 5, 0))";
    QTest::newRow("mapFromGlobal") << "local q = c:mapFromGlobal(Point(0, -2^31 + 5))";
    QTest::newRow("scroll") << "w:scroll(2^31 - 5, 0)";
    QTest::newRow("scroll past the widget's bottom") << "w:scroll(2, 2^31 - 60)";
    QTest::newRow("scroll a rectangle") << "w:scroll(0, 2^31 - 5, Rect(0, 0, 5, 5))";
    QTest::newRow("pos") << "c.pos = Point(2^31 - 5, 0)";
    // The toolkit's union of far-apart rectangles is wider than an int.
    QTest::newRow("update a wide rectangle") << "w:update(wide)";
    QTest::newRow("repaint a wide rectangle") << "w:repaint(wide)";
    QTest::newRow("scroll a wide rectangle") << "w:scroll(1, 1, wide)";
    QTest::newRow("geometry of a wide rectangle") << "c.geometry = wide";
}

// The toolkit maps a point by adding the widgets' positions to it, scrolls
// by moving the children and the scrolled part, and takes a rectangle's
// width in int: a result an int cannot hold raises before it is made.
void TestLuaQObject::pointsAndRectanglesPastTheIntegerRangeRaise()
{
    QFETCH(QString, code);
    Script s;
    QCOMPARE(s.run("w = Widget() w:setGeometry(10, 20, 100, 80) c = Widget(w)"
                   " c:setGeometry(3, 4, 10, 10) w:show()"
                   " far = Widget() a = Widget(far) a:setGeometry(-2^31 + 1, 0, 10, 10)"
                   " b = Widget(far) b:setGeometry(2^31 - 20, 0, 10, 10) a:show() b:show()"
                   " wide = far:childrenRect()"),
        QString());
    QCOMPARE(s.text("wide.width"), QString("4294967285"));
    const QString error = s.run(code);
    QVERIFY2(error.contains("out of range"), qPrintable(error));
    // Nothing moved, and the same calls within the range answer as before.
    QCOMPARE(s.object<QWidget>("c")->geometry(), QRect(3, 4, 10, 10));
    const QPoint global = s.object<QWidget>("w")->mapToGlobal(QPoint(3, 4));
    QCOMPARE(s.run("function xy(p) return p.x .. ',' .. p.y end"
                   " r = { xy(c:mapToParent(Point(5, 6))), xy(c:mapFromParent(Point(5, 6))),"
                   " xy(c:mapTo(w, Point(5, 6))), xy(c:mapFrom(w, Point(5, 6))),"
                   " xy(c:mapTo(c, Point(5, 6))), xy(c:mapToGlobal(Point(0, 0))),"
                   " xy(c:mapFromGlobal(c:mapToGlobal(Point(-7, 9)))) }"
                   " text = table.concat(r, ' ')"),
        QString());
    QCOMPARE(s.text("text"),
        QString("8,10 2,2 8,10 2,2 5,6 %1,%2 -7,9").arg(global.x()).arg(global.y()));
    QCOMPARE(s.run("w:scroll(2, -1) moved = c.x .. ',' .. c.y w:scroll(1, 1, Rect(0, 0, 5, 5))"
                   " c.pos = Point(1, 2) w:update(Rect(0, 0, 5, 5)) w:repaint(Rect(0, 0, 5, 5))"),
        QString());
    QCOMPARE(s.text("moved"), QString("5,3"));
    QCOMPARE(s.object<QWidget>("c")->geometry(), QRect(1, 2, 10, 10));
}

void TestLuaQObject::mappingThroughAStrangerRaises_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("mapTo a child") << "local q = w:mapTo(c, Point(1, 2))";
    QTest::newRow("mapTo another window") << "local q = c:mapTo(other, Point(1, 2))";
    QTest::newRow("mapFrom a child") << "local q = w:mapFrom(c, Point(1, 2))";
    QTest::newRow("mapFrom another window") << "local q = c:mapFrom(other, Point(1, 2))";
}

// The toolkit walks up from the widget to the one given and past the top,
// a null read, when that one is not above it.
void TestLuaQObject::mappingThroughAStrangerRaises()
{
    QFETCH(QString, code);
    Script s;
    QCOMPARE(s.run("w = Widget() w:setGeometry(10, 20, 100, 80) c = Widget(w)"
                   " c:setGeometry(3, 4, 10, 10) other = Widget()"),
        QString());
    const QString error = s.run(code);
    QVERIFY2(error.contains("not this one nor one of its parents"), qPrintable(error));
    QCOMPARE(s.text("c:mapTo(w, Point(1, 2)).x .. ',' .. c:mapFrom(w, Point(1, 2)).y"
                    " .. ',' .. c:mapTo(nil, Point(1, 2)).x"),
        QString("4,-2,1"));
}

void TestLuaQObject::widgetParentMustBeAWidget()
{
    Script s;
    QCOMPARE(s.run("p = Widget(); w = Widget()"), QString());
    QVERIFY(s.run("w.parent = Object()").contains("widget"));
    QVERIFY(s.run("w:setParent(Object())").contains("widget"));
    QCOMPARE(s.text("w.parentWidget"), QString("nil:"));
    QCOMPARE(s.run("w.parent = p"), QString());
    QCOMPARE(s.text("w.parentWidget == p"), QString("true"));
    QCOMPARE(s.run("w.parent = nil"), QString());
    QCOMPARE(s.text("w.parentWidget"), QString("nil:"));
    QCOMPARE(s.run("o = Object(); q = Object(); q.objectName = 'q'; o.parent = q"), QString());
    QCOMPARE(s.text("o.parent.objectName"), QString("q"));
}

// Collecting the value of a script-made object deletes it only while it has
// no parent; the state's closing deletes what is left, whoever the parent.
void TestLuaQObject::scriptMadeChildLivesWithItsParent()
{
    QWidget holder;
    QPointer<QWidget> child;
    QPointer<QWidget> parent;
    {
        Script s;
        s.setGlobal("h", &holder);
        QCOMPARE(s.run("p = Widget(); Widget(p); c = Widget(p); c.objectName = 'kept'; c = nil\n"
                       "Widget(h).objectName = 'child'; Object(h)\n"
                       "w = Widget(); w.objectName = 'solo'"),
            QString());
        parent = s.widget("p");
        QPointer<QWidget> solo = s.widget("w");
        QCOMPARE(s.run("w = nil; collectgarbage(); collectgarbage()"), QString());
        QVERIFY(solo.isNull());
        QCOMPARE(parent->findChildren<QWidget*>().size(), 2);
        QVERIFY(parent->findChild<QWidget*>(QStringLiteral("kept")));
        child = holder.findChild<QWidget*>(QStringLiteral("child"));
        QVERIFY(child);
        QCOMPARE(holder.children().size(), 2);

        // A child the script deletes through its parent goes once.
        QCOMPARE(s.run("p = nil; collectgarbage(); collectgarbage()"), QString());
        QVERIFY(parent.isNull());

        // Many objects: those collected without a parent go at once, the
        // others stay.
        QCOMPARE(s.run("for i = 1, 300 do Object() end\n"
                       "for i = 1, 200 do Object(h) end\n"
                       "collectgarbage(); collectgarbage()"),
            QString());
        QCOMPARE(holder.children().size(), 202);
        s.close();
    }
    QVERIFY(child.isNull());
    QCOMPARE(holder.children().size(), 0);
}

// `Class{ ... }` makes toolkit objects under the same rule.
void TestLuaQObject::tableMadeObjectLivesWithItsParent()
{
    Script s;
    QCOMPARE(s.run("p = Widget(); f = Frame{ title = 'framed' }; f.parent = p; f = nil\n"
                   "collectgarbage(); collectgarbage()"),
        QString());
    QWidget* p = s.widget("p");
    QCOMPARE(p->findChildren<QWidget*>().size(), 1);
    QCOMPARE(p->findChildren<QWidget*>().at(0)->windowTitle(), QStringLiteral("framed"));
    QPointer<QWidget> solo = s.widget("Frame{}");
    QVERIFY(solo);
    QCOMPARE(s.run("collectgarbage(); collectgarbage()"), QString());
    QVERIFY(solo.isNull());
}

void TestLuaQObject::frameTakesWidgetKeysOnly()
{
    Script s;
    QCOMPARE(s.run("f = Frame{ enabled = false, TITLE = 't', lineWidth = 3 }"), QString());
    auto* f = qobject_cast<QFrame*>(s.widget("f"));
    QVERIFY(f);
    QVERIFY(!f->isEnabled());
    QCOMPARE(f->windowTitle(), QStringLiteral("t"));
    QCOMPARE(f->lineWidth(), 1);
    // The call form applies the same keys and gives the frame back.
    QCOMPARE(s.run("same = rawequal(f{ enabled = true }, f)"), QString());
    QCOMPARE(s.text("same"), QStringLiteral("true"));
    QVERIFY(f->isEnabled());
    // A parent; the flags form matches nothing.
    QCOMPARE(s.run("w = Widget() c = Frame(w)"), QString());
    QCOMPARE(s.widget("c")->parentWidget(), s.widget("w"));
    QVERIFY(s.run("Frame(w, 0)").contains("No matching overload found"));
    // A table-made frame given a parent goes with it, once.
    QCOMPARE(s.run("t = Frame{} t.parent = w c = nil"), QString());
    QPointer<QWidget> child = s.widget("t");
    delete s.widget("w");
    QVERIFY(child.isNull());
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    QVERIFY(s.run("t:show()").contains("deleted"));
}

void TestLuaQObject::parentCycleIsRefused_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("cycle");
    const QString objects = "a = Object() b = Object() c = Object() b.parent = a c.parent = b";
    const QString widgets = "a = Widget() b = Widget() c = Widget() b.parent = a c.parent = b";
    QTest::newRow("object itself") << objects << "a.parent = a";
    QTest::newRow("two objects") << objects << "a.parent = b";
    QTest::newRow("object's grandchild") << objects << "a:setParent(c)";
    QTest::newRow("widget itself") << widgets << "a.parent = a";
    QTest::newRow("two widgets") << widgets << "a.parent = b";
    QTest::newRow("widget's grandchild") << widgets << "a:setParent(c)";
}

// The toolkit walks a cycle of parents without end (or deletes an object
// that is its own parent twice): the cycle is refused and nothing changes.
void TestLuaQObject::parentCycleIsRefused()
{
    QFETCH(QString, make);
    QFETCH(QString, cycle);
    Script s;
    QCOMPARE(s.run(make), QString());
    QVERIFY(s.run(cycle).contains("cannot be put inside itself"));
    auto* a = s.object<QObject>("a");
    auto* b = s.object<QObject>("b");
    auto* c = s.object<QObject>("c");
    QCOMPARE(a->parent(), nullptr);
    QCOMPARE(b->parent(), a);
    QCOMPARE(c->parent(), b);
    if (a->isWidgetType())
        QCOMPARE(static_cast<QWidget*>(c)->window(), a);
    QCOMPARE(s.run("a = nil b = nil c = nil collectgarbage() collectgarbage()"), QString());
    s.close();
}

void TestLuaQObject::lentObjectStaysWithItsOwner_data()
{
    QTest::addColumn<QString>("make"); // the owner, and `x` reached from it
    QTest::addColumn<QString>("move"); // what must raise
    QTest::addColumn<QString>("error"); // a part of the error, naming the owner
    QTest::addColumn<QString>("after"); // the owner, used again
    const QString combo = "c = ComboBox{ editable = true } x = c.lineEdit ";
    const QString closed = "x:setAttribute(55, true) x:close()";
    QTest::newRow("line edit in a form row of a dialog")
        << "c = ComboBox{ editable = true } d = Dialog()"
        << "d.layout = FormLayout{ { 'Command', c }, { 'Name', c.lineEdit } }"
        << "belongs to its ComboBox"
        << "d = nil collectgarbage() collectgarbage() c:setEditText('x')";
    QTest::newRow("line edit as a parent's child") << combo + "w = Widget()"
                                                   << "x.parent = w"
                                                   << "belongs to its ComboBox"
                                                   << "w = nil collectgarbage() c:setEditText('x')";
    QTest::newRow("line edit by setParent") << combo + "w = Widget()"
                                            << "x:setParent(w)"
                                            << "belongs to its ComboBox"
                                            << "w = nil collectgarbage() c:setEditText('x')";
    QTest::newRow("line edit set free") << combo << "x.parent = nil"
                                        << "belongs to its ComboBox"
                                        << "x = nil collectgarbage() c:setEditText('x')";
    QTest::newRow("line edit in a box layout") << combo + "w = Widget() w.layout = HBoxLayout()"
                                               << "w.layout:addWidget(x)"
                                               << "belongs to its ComboBox"
                                               << "w = nil collectgarbage() c:setEditText('x')";
    QTest::newRow("spin box's line edit as a cell")
        << "c = IntEdit() c:resize(80, 30) c:show()\n"
           "x = find(c, function(w) return w.text == '0' end) t = TableWidget(1, 1)"
        << "t:setCellWidget(0, 0, x)"
        << "belongs to its IntEdit"
        << "t = nil collectgarbage() c.value = 3";
    QTest::newRow("line edit closed to be deleted") << combo << closed << "belongs to its ComboBox"
                                                    << "c:setEditText('x') c:show()";
    QTest::newRow("spin box's line edit at a point")
        << "c = IntEdit() c:resize(80, 30) c:show()\n"
           "x = find(c, function(w) return w.text == '0' end) w = Widget()"
        << "x.parent = w"
        << "belongs to its IntEdit"
        << "w = nil collectgarbage() c.value = 3";
    QTest::newRow("text edit's scroll bar into a widget")
        << "c = TextEdit() x = c.verticalScrollBar w = Widget()"
        << "x.parent = w"
        << "belongs to its TextEdit"
        << "w = nil collectgarbage() c:show()";
    QTest::newRow("wizard's button along the focus chain")
        << "c = Wizard() c:addPage(WizardPage()) c:addPage(WizardPage()) c:show()\n"
           "x = along(c, function(w) return w.text:find('Next') ~= nil end)"
        << closed << "belongs to its Wizard"
        << "c:next()";
    QTest::newRow("progress dialog's label")
        << "c = ProgressDialog() c.labelText = 'working' c:resize(300, 120) c:show()\n"
           "x = find(c, function(w) return w.text == 'working' end)"
        << closed << "belongs to its ProgressDialog"
        << "c.labelText = 'still'";
    QTest::newRow("program's window reached by parent") << "c = parent.parent w = Widget()"
                                                        << "c.parent = w"
                                                        << "belongs to the program"
                                                        << "w = nil";
    QTest::newRow("program's window closed to be deleted")
        << "x = parent.parent" << closed << "belongs to the program"
        << "";
    // A connection whose slot deletes its receiver, fired by the script's
    // own line edit.
    const QString fired = " e.text = 'z'";
    const auto deleting = [](const char* slot) {
        return QString("connect(e, 'textChanged(QString)', x, '%1')").arg(slot);
    };
    QTest::newRow("line edit deleted through a connection")
        << combo + "e = LineEdit()" << deleting("deleteLater()") + fired
        << "belongs to its ComboBox"
        << "c:setEditText('x') c:show()";
    QTest::newRow("scroll bar deleted through a connection")
        << "c = TextEdit() x = c.verticalScrollBar e = LineEdit()"
        << deleting("deleteLater()") + fired << "belongs to its TextEdit"
        << "c:show() c.plainText = ('a\\n'):rep(200)";
    QTest::newRow("wizard's button deleted through a connection")
        << "c = Wizard() c:addPage(WizardPage()) c:addPage(WizardPage()) c:show() e = LineEdit()\n"
           "x = along(c, function(w) return w.text:find('Next') ~= nil end)"
        << deleting("deleteLater()") + fired << "belongs to its Wizard"
        << "c:next() c:restart()";
    QTest::newRow("program's widget closed through a connection")
        << "x = parent e = LineEdit()" << deleting("close()") + fired
        << "belongs to the program"
        << "";
    QTest::newRow("program's widget deleted through a script signal")
        << "x = parent e = Object() function e:done() end"
        << "connect(e, 'done()', x, 'deleteLater()') emit_signal(e, 'done()')"
        << "belongs to the program"
        << "";
}

// What the toolkit made is lent to scripts: they read it, set it and call
// it, but moving it out of its owner or deleting it would leave the owner
// with a freed object. Each route raises, naming the owner, and the owner
// goes on whole.
void TestLuaQObject::lentObjectStaysWithItsOwner()
{
    QFETCH(QString, make);
    QFETCH(QString, move);
    QFETCH(QString, error);
    QFETCH(QString, after);
    Host s;
    QWidget program;
    auto* kid = new QWidget(&program);
    // Closing deletes it, as the program's own windows may do.
    kid->setAttribute(Qt::WA_DeleteOnClose);
    s.setGlobal("parent", kid);
    QCOMPARE(s.run(make), QString());
    QVERIFY2(s.run("return x ~= nil or c ~= nil") == QString(), "the route reached nothing");
    const QString raised = s.run(move + " reached = true");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString afterwards = s.run("collectgarbage() collectgarbage() " + after);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QVERIFY2(raised.contains(error), qPrintable(raised));
    QCOMPARE(s.shown("reached"), QString("nil:"));
    QCOMPARE(afterwards, QString());
    s.close();
    QCOMPARE(kid->parentWidget(), &program);
}

// A script's own widgets move freely: out of a layout into another
// widget, out of a holder, and into nothing.
void TestLuaQObject::scriptsOwnWidgetsStillMove()
{
    Host s;
    QCOMPARE(
        s.run("l = Label{ text = 'a' } w = Widget() w.layout = VBoxLayout() w.layout:addWidget(l)\n"
              "v = Widget() l.parent = v l.text = 'b' l:setParent(nil) l.parent = w\n"
              "c = ComboBox{ editable = true } e = LineEdit() c.lineEdit = e e.parent = v\n"
              "k = Label() k:setAttribute(55, true) k:close()"),
        QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(s.run("assert(l.text == 'b' and l.parent == w and e.parent == v)\n"
                   "assert(not pcall(function() return k.text end))\n"
                   "w = nil v = nil l = nil collectgarbage() collectgarbage()"),
        QString());
    s.close();
}

void TestLuaQObject::deletionFromItsOwnHandlerWaits_data()
{
    QTest::addColumn<QString>("handler"); // `b` is the clicked button, in `w`
    QTest::newRow("parent taken in its click") << "b.clicked = function() b.parent = nil b = nil "
                                                  "collectgarbage() end";
    QTest::newRow("window collected in its click")
        << "b.clicked = function() w = nil b = nil collectgarbage() end";
    QTest::newRow("closed to be deleted in its click")
        << "b.clicked = function() b:setAttribute(55, true) b:close() end";
    QTest::newRow("window collected in its filter")
        << "b.eventFilter = function(o, e) if e.type == 3 then w = nil b = nil collectgarbage() "
           "end return false end";
}

// A handler of an object that lets go of the object, or of its window,
// runs inside the toolkit's call on it: the deletion waits until the
// toolkit has left the call.
void TestLuaQObject::deletionFromItsOwnHandlerWaits()
{
    QFETCH(QString, handler);
    Host s;
    QCOMPARE(
        s.run("w = Widget() b = PushButton(w) b:resize(40, 20) w:show() " + handler), QString());
    QPointer<QWidget> button = s.widget("b");
    QVERIFY(button);
    QVERIFY(QTest::qWaitForWindowExposed(button->window(), tq::hangMs));
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(button.isNull());
    s.close();
}

void TestLuaQObject::deletionWaitsThroughNestedEventLoops_data()
{
    QTest::addColumn<QString>("deletion"); // of `b`, from its filter
    QTest::addColumn<QString>("loop"); // then processes events
    const QString closed = "b:setAttribute(55, true) b:close()";
    // The toolkit delivers the window's close, and so the slot, one event
    // deeper than the filter.
    const QString slot = "connect(d2, 'finished(int)', b, 'deleteLater()') d2:close()";
    const QString progress = "p.value = p.value + 1";
    const QString modal = "d:exec()";
    QTest::newRow("closed, then a progress dialog's value") << closed << progress;
    QTest::newRow("closed through a slot, then a modal dialog")
        << "b:setAttribute(55, true) connect(d2, 'finished(int)', b, 'close()') d2:close()"
        << modal;
    QTest::newRow("deleted through a slot, then a progress dialog's value") << slot << progress;
    QTest::newRow("deleted through a slot, then a modal dialog") << slot << modal;
}

// Event processing inside a script call (a modal progress dialog's value, a
// modal loop) delivers deferred deletions the toolkit lets through at that
// depth; one that came due inside the script call still waits until the
// toolkit has left the call that ran it (here `show()` on the button). A
// close asked there is made once the show is over.
void TestLuaQObject::deletionWaitsThroughNestedEventLoops()
{
    QFETCH(QString, deletion);
    QFETCH(QString, loop);
    Host s;
    const QString setUp
        = QString("p = ProgressDialog() p.modal = true p.minDuration = 0 p.value = 1 p:show()\n"
                  "d = Dialog() d2 = Dialog() d2:show() b = PushButton('b') ran = false\n"
                  "b.eventFilter = function(o, ev)\n"
                  "  if ev.type == 17 and not ran then ran = true %1 %2 end\n"
                  "  return false\n"
                  "end")
              .arg(deletion, loop);
    QCOMPARE(s.run(setUp), QString());
    QPointer<QWidget> button = s.widget("b");
    QVERIFY(button);
    QPointer<QDialog> answered;
    answerModal(&answered, [](QDialog* d) { d->reject(); });
    QCOMPARE(s.run("b:show()"), QString());
    QCOMPARE(s.shown("ran"), QString("true"));
    QVERIFY(button);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(button.isNull());
    QVERIFY(s.run("return b.text").contains("deleted"));
    s.close();
}

void TestLuaQObject::deletionWaitsForTheScriptRunningTheLoop_data()
{
    QTest::addColumn<QString>("closed"); // the window closed (deleted on close)
    QTest::addColumn<QString>("loop"); // then processes events
    QTest::newRow("progress dialog, then its own value") << "p" << "p.value = 1 p.value = 2";
    QTest::newRow("window, then a progress dialog's value") << "w" << "p.value = 1 p.value = 2";
}

// A script's own top level (as a tool script runs: from a slot, inside the
// event loop) closes a window that deletes itself on close, then processes
// events inside a call (a modal progress dialog's value):
// the toolkit delivers the deletion in there, and it waits until the
// script's run is over, as it waits for a script call, so that a call on
// the window goes on with it.
void TestLuaQObject::deletionWaitsForTheScriptRunningTheLoop()
{
    QFETCH(QString, closed);
    QFETCH(QString, loop);
    Host s;
    QCOMPARE(s.run("p = ProgressDialog() p.modal = true p.minDuration = 0 p.value = 1 p.value = 2\n"
                   "w = Widget() w:show()"),
        QString());
    QPointer<QWidget> window = s.widget(closed);
    QVERIFY(window);
    QString error = "not run";
    QEventLoop events;
    QTimer::singleShot(0, &events, [&] {
        error = s.run(closed + ":setAttribute(55, true) " + closed + ":close() " + loop);
        events.quit();
    });
    events.exec();
    QCOMPARE(error, QString());
    QVERIFY(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    s.close();
}

// A deletion that came due while a script ran waited, and is asked again
// when the run is over; the object may await other events by then (a polish,
// anything posted to it): the deletion is still made.
void TestLuaQObject::waitingDeletionIsMadeWhateverElseAwaitsTheObject()
{
    Host s;
    QCOMPARE(s.run("collectgarbage('stop') t = PushButton('collect')\n"
                   "t.clicked = function() collectgarbage() collectgarbage() end\n"
                   "b = PushButton('b') b.clicked = function() end"),
        QString());
    QPointer<QWidget> button = s.widget("b");
    auto* collect = qobject_cast<QAbstractButton*>(s.widget("t"));
    QVERIFY(button && collect);
    {
        const lq_script_run run;
        QCOMPARE(s.run("b = nil"), QString());
        // Collected inside a handler: deleted later, and that comes due
        // while the run goes on.
        collect->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(button);
        QCoreApplication::postEvent(button, new QEvent(QEvent::User));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(button.isNull());
    s.close();
}

void TestLuaQObject::windowsStayWhileTheToolkitSwitchesTheActiveOne_data()
{
    QTest::addColumn<QString>("moved"); // the window moved into `keep`
    QTest::newRow("the window being activated") << "b";
    QTest::newRow("the window being deactivated") << "a";
}

// As a new window (`b`) is shown, the toolkit takes the activation from the
// window that had it (`a`) and tells the widgets of both, then goes on with
// both windows: a filter that gives either window a parent there raises, and
// the move can be made once the switch is over.
void TestLuaQObject::windowsStayWhileTheToolkitSwitchesTheActiveOne()
{
    QFETCH(QString, moved);
    Host s;
    QCOMPARE(s.run("a = Widget() f = Frame(a) a:show() keep = Widget() err = nil\n"
                   "f.eventFilter = function(o, e)\n"
                   "  if e.type == 25 and b and not err then\n"
                   "    err = select(2, pcall(function() "
            + moved
            + ".parent = keep end)) or 'moved'\n"
              "  end\n"
              "  return false\n"
              "end"),
        QString());
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == s.widget("a"), tq::hangMs);
    QCOMPARE(s.run("b = Widget() b:show()"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == s.widget("b"), tq::hangMs);
    QVERIFY2(s.shown("err").contains("cannot change where widgets live"),
        qPrintable(s.shown("err")));
    QCOMPARE(s.run(moved + ".parent = keep"), QString());
    QCOMPARE(s.shown(moved + ".parent == keep"), QString("true"));
    s.close();
}

void TestLuaQObject::dyingObjectIsNotDeletedAgain_data()
{
    QTest::addColumn<QString>("deletion"); // of the shown window `top`, none: the state closes
    QTest::newRow("collected") << "top = nil collectgarbage() collectgarbage()";
    QTest::newRow("left to the state's close") << QString();
}

// A shown window that deletes itself on close is closed by its own
// destructor, which asks for its deletion once more; events processed while
// the destruction goes on (a handler of its destroyed() signal runs a loop)
// must not deliver that deletion to the half-destroyed window.
void TestLuaQObject::dyingObjectIsNotDeletedAgain()
{
    QFETCH(QString, deletion);
    Host s;
    QCOMPARE(s.run("top = Widget() kid = Label('k', top) top:setAttribute(55, true) top:show()"),
        QString());
    QPointer<QWidget> top = s.widget("top");
    QVERIFY(top);
    QVERIFY(QTest::qWaitForWindowExposed(top, tq::hangMs));
    int loops = 0;
    connect(top, &QObject::destroyed, [&loops] {
        ++loops;
        QCoreApplication::processEvents();
    });
    if (deletion.isEmpty()) {
        s.close();
    } else {
        QCOMPARE(s.run(deletion), QString());
        QVERIFY(s.run("return kid.text").contains("deleted"));
    }
    QVERIFY(top.isNull());
    QCOMPARE(loops, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.close();
}

void TestLuaQObject::windowsChangeWhileAModalWindowBlocksOthers_data()
{
    QTest::addColumn<QString>("change"); // from the filter of the blocked `w`
    QTest::addColumn<QString>("check"); // true once the filter ran
    QTest::newRow("windows made") << "for i = 1, 40 do made[i] = Widget() made[i]:show() end"
                                  << "#made == 40 and made[40].visible";
    QTest::newRow("a window taken down") << "first.parent = last" << "first.parent == last";
}

// Showing a modal window, the toolkit tells every other window that it is
// blocked while it walks its list of windows; a window made or taken down by
// a filter of that event would change the list under the walk. The filter
// still sees the event, once the walk is over.
void TestLuaQObject::windowsChangeWhileAModalWindowBlocksOthers()
{
    QFETCH(QString, change);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run(QString("first = Widget() first:show() w = Widget() w:show()\n"
                           "last = Widget() last:show() made = {} seen = 0\n"
                           "w.eventFilter = function(o, e)\n"
                           "  if e.type == 103 then seen = seen + 1 if seen == 1 then %1 end end\n"
                           "  return false\n"
                           "end")
                       .arg(change)),
        QString());
    QVERIFY(QTest::qWaitForWindowExposed(s.widget("w"), tq::hangMs));
    QCOMPARE(s.run("d = Dialog() d.windowModality = 2 d:show()"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(s.number("seen"), 1, tq::hangMs);
    QCOMPARE(s.text(check), QString("true"));
    QCOMPARE(s.run("d:close()"), QString());
    s.close();
}

void TestLuaQObject::objectBeingDestroyedIsDeadToScripts_data()
{
    QTest::addColumn<QString>("handler"); // run while `top` is being deleted
    QTest::newRow("child made in it") << "Widget(top)";
    QTest::newRow("call into it") << "top:show()";
    QTest::newRow("property of it") << "top.windowTitle = 'x'";
    QTest::newRow("child moved into it") << "Label().parent = top";
}

// The toolkit tells of a deletion while the object's destructor runs: from
// then on the object is dead to scripts, and every use raises in the
// handler instead of reaching a half-destroyed object.
void TestLuaQObject::objectBeingDestroyedIsDeadToScripts()
{
    QFETCH(QString, handler);
    Host s;
    QCOMPARE(s.run(QString("top = Widget() kid = Label(top) top:show() failed = nil\n"
                           "connect(top, 'destroyed()', function()\n"
                           "  local ok, e = pcall(function() %1 end) failed = e end)\n"
                           "top:setAttribute(55, true) top:close()")
                       .arg(handler)),
        QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString failed = s.shown("failed");
    QVERIFY2(failed.contains("being deleted"), qPrintable(failed));
    s.close();
}

void TestLuaQObject::widgetDeletingItsChildrenIsToldNothingMeanwhile_data()
{
    QTest::addColumn<QString>("loop"); // run by the handler of a child's destroyed()
    QTest::addColumn<bool>("lent"); // the widget is the host's, its children the script's
    for (const bool lent : { false, true }) {
        const char* whose = lent ? "lent" : "the script's";
        QTest::addRow("%s, a modal dialog", whose) << "d:exec()" << lent;
        QTest::addRow("%s, a progress dialog's value", whose) << "p.value = p.value + 1" << lent;
    }
}

// A widget made and deleted before the event loop came to it still awaits
// the toolkit's request to polish it. A loop a handler runs while the widget
// deletes its children would deliver the request, and the polish would walk
// its half-emptied list of children: what awaits a widget being taken apart
// is dropped, as the toolkit drops it once the widget is gone.
void TestLuaQObject::widgetDeletingItsChildrenIsToldNothingMeanwhile()
{
    QFETCH(QString, loop);
    QFETCH(bool, lent);
    Host s;
    QCOMPARE(s.run("p = ProgressDialog() p.modal = true p.minDuration = 0 p.value = 1 p:show()\n"
                   "d = Dialog() ran = false"),
        QString());
    QCoreApplication::processEvents();
    QPointer<QWidget> top = lent ? new QWidget : nullptr;
    if (lent)
        s.setGlobal("top", top);
    QCOMPARE(s.run(QString(lent ? "" : "top = Widget() top:setAttribute(55, true)\n")
                   + "kid = Label('k', top) Label('l', top)\n"
                     "connect(kid, 'destroyed()', function() ran = true "
                   + loop + " end)"),
        QString());
    if (lent)
        top->deleteLater();
    else
        QCOMPARE(s.run("top:close()"), QString());
    top = s.widget("top");
    QVERIFY(top);
    QPointer<QDialog> answered;
    answerModal(&answered, [](QDialog* d) { d->reject(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(top.isNull());
    QCOMPARE(s.shown("ran"), QString("true"));
    s.close();
}

void TestLuaQObject::objectIsDeadFromTheStartOfItsDestruction_data()
{
    QTest::addColumn<QString>("watched"); // whose filter sees the Hide
    QTest::addColumn<QString>("handler"); // run then, must raise
    QTest::newRow("property of the list") << "top" << "o.windowTitle = 'x'";
    QTest::newRow("child made on the list") << "top" << "Label('x', o)";
    QTest::newRow("call into the list") << "top" << "o:setFocus()";
    QTest::newRow("property through a child's parent") << "kid" << "o.parent.windowTitle = 'x'";
    QTest::newRow("child made on a child's parent") << "kid" << "Label('x', o.parent)";
    QTest::newRow("property of the child") << "kid" << "o.text = 'x'";
}

// A list whose value a handler lets go of is deleted from the event loop;
// the toolkit's own destructors then hide it and its children, and the
// filters see that. From the start of its destruction the list, and
// everything in it, is dead to scripts: the filter gets the object, every
// use of it raises.
void TestLuaQObject::objectIsDeadFromTheStartOfItsDestruction()
{
    QFETCH(QString, watched);
    QFETCH(QString, handler);
    Host s;
    QCOMPARE(s.run(QString("top = ListWidget() kid = Label() kid.parent = top top:show()\n"
                           "seen = 0 failed = nil\n"
                           "%1.eventFilter = function(o, e)\n"
                           "  if e.type == 18 then seen = seen + 1\n"
                           "    local ok, err = pcall(function() %2 end)\n"
                           "    failed = failed or (ok and 'no error' or err) end\n"
                           "  return false end\n"
                           "Timer.singleShot(0, function() top = nil kid = nil collectgarbage() end)")
                       .arg(watched, handler)),
        QString());
    QTRY_COMPARE_WITH_TIMEOUT(s.number("seen"), 1, 5 * 60 * 1000);
    const QString failed = s.shown("failed");
    QVERIFY2(failed.contains("being deleted"), qPrintable(failed));
    s.close();
}

void TestLuaQObject::constructorChecksItsInstance_data()
{
    QTest::addColumn<QString>("code"); // must raise
    QTest::addColumn<QString>("error"); // a part of the error
    const QString derived = "class 'MyPanel' (Widget)\n";
    const QString hollow = "class 'Hollow' (Widget) function Hollow:__init() end h = Hollow()\n";
    QTest::newRow("base called with a dot for a colon")
        << derived + "function MyPanel.__init(t) Widget.__init(self) end MyPanel()"
        << "Widget.__init";
    QTest::newRow("base called on the class") << "Widget:__init()" << "Widget.__init";
    QTest::newRow("widget built on a number") << "Widget.__init(5)" << "Widget.__init";
    QTest::newRow("table form on nil") << "Label().__init(nil, { text = 'a' })" << "Label.__init";
    QTest::newRow("image built on a string") << "Image().__init('x')" << "Image.__init";
    QTest::newRow("painter built on nil") << "Painter().__init(nil)" << "Painter.__init";
    QTest::newRow("item built on nil") << "ListWidgetItem.__init(nil)" << "ListWidgetItem.__init";
    QTest::newRow("tree item built on a table") << "TreeWidgetItem.__init({})"
                                                << "TreeWidgetItem.__init";
    QTest::newRow("value built on nil") << "Point.__init(nil, 1, 2)" << "Point.__init";
    // A rectangle's own constructors are reached through an instance only;
    // a point's are the class's, as the table form's are.
    QTest::newRow("value built on the class") << "Point:__init(1, 2)" << "Point.__init";
    QTest::newRow("colour from a constant on nil") << "Color().__init(nil, 7)" << "Color.__init";
    QTest::newRow("value built again") << "p = Point(1, 2) Point.__init(p, 0, 0)"
                                       << "already";
    QTest::newRow("value built on a widget") << "w = Widget() Point.__init(w, 1, 2)"
                                             << "not a Point";
    QTest::newRow("base built twice")
        << derived + "function MyPanel:__init() Widget.__init(self) Widget.__init(self) end "
                     "MyPanel()"
        << "already";
    QTest::newRow("derived class built as another")
        << derived + "function MyPanel:__init() Label.__init(self) end MyPanel()"
        << "not a Label";
    // A constructor builds only the instance's nearest bound class: a base
    // further up would leave an instance that holds a plain widget yet reads
    // as unbuilt.
    const QString button = "class 'B' (PushButton)\n";
    QTest::newRow("bound base skipped, then built")
        << button + "function B:__init() Widget.__init(self) end b = B() PushButton.__init(b)"
        << "PushButton.__init";
    QTest::newRow("bound base skipped, then laid out")
        << button + "function B:__init() Widget.__init(self) end b = B() l = VBoxLayout{ b }"
        << "PushButton.__init";
    QTest::newRow("script class two levels down, base skipped")
        << button + "class 'C' (B) function C:__init() AbstractButton.__init(self) end C()"
        << "PushButton.__init";
    QTest::newRow("view built as its frame")
        << "class 'L' (ListWidget) function L:__init() Frame.__init(self) end L()"
        << "ListWidget.__init";
    QTest::newRow("hollow instance as a parent") << hollow + "b = PushButton(h)" << "never";
    QTest::newRow("hollow instance in a layout") << hollow + "l = VBoxLayout{ h }" << "never";
    QTest::newRow("hollow instance as an object parent") << hollow + "o = Object(h)" << "never";
}

// A base class's __init builds into the instance it is given: a dot where a
// colon was meant (nil), the class itself, another value, an instance built
// already or of another class raise instead of writing into it. An instance
// whose base was never built raises where it is given as an object.
void TestLuaQObject::constructorChecksItsInstance()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    Host s;
    const QString raised = s.run(code + " reached = true");
    QVERIFY2(raised.contains(error), qPrintable(raised));
    QCOMPARE(s.shown("reached"), QString("nil:"));
    // The classes are whole: they build as before.
    QCOMPARE(s.run("w = Widget() assert(tostring(Widget):find('Widget'))\n"
                   "class 'Good' (Widget) function Good:__init(p) Widget.__init(self, p) end\n"
                   "g = Good(w) assert(g.parent == w) assert(Rect(1, 2, 3, 4).width == 3)\n"
                   "class 'Better' (Good) function Better:__init() Good.__init(self, w) end\n"
                   "class 'Knob' (PushButton) function Knob:__init() PushButton.__init(self) end\n"
                   "assert(Better().parent == w and VBoxLayout{ Knob() })\n"
                   "assert(MouseEvent().type == 0 and KeyEvent(6).type == 6)\n"
                   "assert(Point(1, 2).x == 1 and Label{ text = 'a' }.text == 'a')\n"
                   "w = nil g = nil collectgarbage() collectgarbage()"),
        QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.close();
}

void TestLuaQObject::tabOrderKeepsTheFocusChainWhole_data()
{
    QTest::addColumn<QString>("code"); // names `moved`, then orders
    QTest::addColumn<QStringList>("named"); // the refusal names these; empty: accepted
    const QString form = "w = Widget() w.focusPolicy = 11\n"
                         "edit = LineEdit('', w) edit.objectName = 'edit'\n"
                         "other = LineEdit('', w) other.objectName = 'other'\n"
                         "frame = Frame(w) frame.objectName = 'frame' frame.focusPolicy = 11\n"
                         "inner = LineEdit('', frame) inner.objectName = 'inner'\n"
                         "spin = IntEdit(w) spin.objectName = 'spin'\n"
                         "combo = ComboBox(w) combo.objectName = 'combo' combo.editable = true\n";
    const QString proxied = form + "frame.focusProxy = inner\n";
    const QStringList none;
    QTest::newRow("form fields")
        << form + "moved = edit Widget.setTabOrder(other, edit) Widget.setTabOrder(edit, spin)\n"
                  "Widget.setTabOrder(spin, combo) Widget.setTabOrder(combo, frame)\n"
                  "Widget.setTabOrder(frame, inner)"
        << none;
    QTest::newRow("around a frame that passes its focus on")
        << proxied + "moved = frame Widget.setTabOrder(edit, frame)\n"
                     "Widget.setTabOrder(frame, other)"
        << none;
    QTest::newRow("a focus proxy beside the widget")
        << form + "moved = edit edit.focusProxy = other Widget.setTabOrder(other, edit)" << none;
    QTest::newRow("a widget after itself") << form + "moved = edit Widget.setTabOrder(edit, edit)"
                                           << none;
    QTest::newRow("a proxy before the frame it is in")
        << proxied + "moved = frame Widget.setTabOrder(inner, frame)"
        << QStringList{ "'frame'", "the LineEdit 'inner'" };
    QTest::newRow("a frame before the proxy in it")
        << proxied + "moved = frame Widget.setTabOrder(frame, inner)"
        << QStringList{ "'frame'", "the LineEdit 'inner'" };
    QTest::newRow("a combo box's line edit before its combo box")
        << form + "moved = combo Widget.setTabOrder(combo.lineEdit, combo)"
        << QStringList{ "the ComboBox 'combo'", "the LineEdit" };
    // The toolkit leaves the chain as it is when a proxy comes later.
    QTest::newRow("a proxy given after the order that puts it first")
        << form + "moved = frame Widget.setTabOrder(inner, frame) frame.focusProxy = inner"
        << none;
    QTest::newRow("a window before the combo box it passes its focus to")
        << form + "moved = combo w.focusProxy = combo Widget.setTabOrder(w, combo)"
        << QStringList{ "the ComboBox 'combo'", "the Widget" };
}

// The toolkit moves a widget that passes its focus to a part of it together
// with its parts; ordering one of them after the other cuts the chain into a
// ring without an end, which the toolkit walks for ever when a widget changes
// window (or at once, on its next order). Such an order raises, naming both;
// every other order keeps a chain that leads round from each widget.
void TestLuaQObject::tabOrderKeepsTheFocusChainWhole()
{
    QFETCH(QString, code);
    QFETCH(QStringList, named);
    // A walk without end would hang the test: end it with a failure instead.
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> held(lock);
        if (!done.wait_for(held, std::chrono::milliseconds(tq::hangMs), [&] { return finished; })) {
            std::fprintf(stderr, "the focus chain was walked without end\n");
            std::abort();
        }
    });
    const auto stop = qScopeGuard([&] {
        {
            std::lock_guard<std::mutex> held(lock);
            finished = true;
        }
        done.notify_one();
        watchdog.join();
    });
    Host s;
    const QString error = s.run(code);
    QCOMPARE(s.run("for _, x in ipairs({ w, edit, other, frame, inner, spin, combo }) do\n"
                   "  local y, n = x.nextInFocusChain, 1\n"
                   "  while y ~= x and n < 100 do y = y.nextInFocusChain n = n + 1 end\n"
                   "  assert(y == x, x.objectName .. ' is cut off its focus chain')\n"
                   "end\n"
                   "moved.parent = Widget() moved.parent = w"),
        QString());
    if (named.isEmpty()) {
        QCOMPARE(error, QString());
    } else {
        QVERIFY2(error.contains("setTabOrder"), qPrintable(error));
        for (const QString& name : named)
            QVERIFY2(error.contains(name), qPrintable(error));
    }
    s.close();
}

// A widget the toolkit made and deletes is dead to scripts from the start
// of its destructor. A combo box made editable from a filter while it makes
// itself editable deletes the line edit the filter's call made, and the
// toolkit sends events to the box from that line edit's destructor: a
// script that asks the box for its line edit then would get what is left of
// it.
void TestLuaQObject::widgetIsDeadFromTheStartOfItsDestruction()
{
    Host s;
    QCOMPARE(s.run("c = ComboBox() c:resize(120, 30) c:show() c.editable = true seen = {} dying = false\n"
                   "c.eventFilter = function(o, e)\n"
                   "  if dying then\n"
                   "    local ok, v = pcall(function() return c.lineEdit.objectName end)\n"
                   "    seen[#seen + 1] = e.type .. ':' .. tostring(ok) .. ':' .. tostring(v)\n"
                   "  end\n"
                   "  return false\n"
                   "end"),
        QString());
    auto* combo = qobject_cast<QComboBox*>(s.widget("c"));
    QVERIFY(combo);
    QVERIFY(QTest::qWaitForWindowExposed(combo, tq::hangMs));
    QTest::mouseMove(combo, combo->rect().center());
    QCoreApplication::processEvents();
    // Runs before the script's filter: tells it whether a line edit of the
    // box is being destroyed.
    int during = 0;
    FunctionFilter watch([&](QObject*, QEvent*) {
        bool dying = false;
        for (QObject* child : combo->children()) {
            if (child->isWidgetType())
                dying = dying || qt_qwidget_data(static_cast<QWidget*>(child))->in_destructor;
        }
        during += dying;
        lua_pushboolean(s.L, dying);
        lua_setglobal(s.L, "dying");
        return false;
    });
    combo->installEventFilter(&watch);
    // The toolkit deletes the line edit it replaces at once.
    combo->setLineEdit(new QLineEdit);
    combo->removeEventFilter(&watch);
    QVERIFY(during > 0);
    // The dying line edit was never read.
    const QString seen = s.shown("table.concat(seen, ' ')");
    QVERIFY2(!seen.contains(":true:"), qPrintable(seen));
    QCOMPARE(s.shown("c.lineEdit.text"), QString(""));
    s.close();
}

void TestLuaQObject::comboLineEditIsReplacedOneAtATime_data()
{
    QTest::addColumn<QString>("hook"); // calls reenter() while `outer` runs
    QTest::addColumn<QString>("inner"); // the call reenter() makes
    QTest::addColumn<QString>("outer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("check"); // true afterwards
    const QString childAdded = "c.eventFilter = function(o, ev) if ev.type == 68 then reenter() end "
                               "read() return false end";
    const QString parentChange = "c.eventFilter = function(o, ev) read() return false end\n"
                                 "e.eventFilter = function(o, ev) if ev.type == 21 then reenter() "
                                 "end return false end";
    const QString textChanged = "c.eventFilter = function(o, ev) read() return false end\n"
                                "e.textChanged = function() reenter() end";
    const QString editable = "c.editable = true";
    const QString given = "c.lineEdit = e";
    QTest::newRow("made editable: editable again") << childAdded << editable << editable << true
                                                   << "c.editable and c.lineEdit ~= e";
    QTest::newRow("made editable: a line edit given")
        << childAdded << "c.lineEdit = LineEdit()" << editable << true << "c.editable";
    QTest::newRow("made editable: editable as a property")
        << childAdded << "c:setProperty('editable', 1)" << editable << true << "c.editable";
    QTest::newRow("made editable: not editable, as it still is")
        << childAdded << "c.editable = false" << editable << false << "c.editable";
    QTest::newRow("given a line edit: editable from its text")
        << textChanged << editable << given << true << "c.lineEdit == e";
    QTest::newRow("given a line edit: its text set again")
        << textChanged << "e.text = 'again'" << given << false << "c.lineEdit == e";
    QTest::newRow("given a line edit: no longer editable")
        << parentChange << "c.editable = false" << given << true << "c.lineEdit == e";
    QTest::newRow("given a line edit: another given")
        << parentChange << "c:setLineEdit(LineEdit())" << given << true << "c.lineEdit == e";
    QTest::newRow("its line edit taken out: editable again")
        << "c.lineEdit = e\n" + childAdded << editable << "e.parent = w" << true
        << "c.editable and e.parent == w and c.lineEdit ~= e";
}

// The toolkit deletes the line edit a combo box has when it installs another,
// and reads the one it installs all along: a script's code that runs while a
// line edit is installed (a filter of the events that sends, a handler of
// its text) may not install or drop one itself, which would leave the box
// reading a freed or missing line edit.
void TestLuaQObject::comboLineEditIsReplacedOneAtATime()
{
    QFETCH(QString, hook);
    QFETCH(QString, inner);
    QFETCH(QString, outer);
    QFETCH(bool, refused);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("c = ComboBox() c:addItems({ 'one', 'two' }) c:resize(120, 30) c:show()\n"
                   "e = LineEdit() e.text = 'x' w = Widget() ran = false err = nil reads = 0\n"
                   "function read()\n"
                   "  if pcall(function() return c.currentText end) then reads = reads + 1 end\n"
                   "end\n"
                   "function reenter()\n"
                   "  if ran then return end\n"
                   "  ran = true\n"
                   "  local ok, m = pcall(function() " + inner + " end)\n"
                   "  if not ok then err = tostring(m) end\n"
                   "end\n"
                   + hook),
        QString());
    QVERIFY(QTest::qWaitForWindowExposed(s.widget("c"), tq::hangMs));
    QCOMPARE(s.run("ran = false " + outer), QString());
    QCOMPARE(s.shown("ran"), QString("true"));
    if (refused)
        QVERIFY2(s.shown("err").contains("replacing its line edit"), qPrintable(s.shown("err")));
    else
        QCOMPARE(s.shown("err"), QString("nil:"));
    QCOMPARE(s.run("assert(" + check + ")"), QString());
    QCoreApplication::processEvents();
    QCOMPARE(s.shown("c.lineEdit.text == c.currentText"), QString("true"));
    s.close();
}

void TestLuaQObject::itemsOfADyingViewAreDead_data()
{
    QTest::addColumn<QString>("setUp"); // makes the view `v` holding `it`
    QTest::addColumn<QString>("read"); // of `it`
    const QString table = "v = TableWidget(1, 1) it = TableWidgetItem('a') v:setItem(0, 0, it)";
    QTest::newRow("a table item's column") << table << "it.column";
    QTest::newRow("a table item's row") << table << "it.row";
    QTest::newRow("a list item's text")
        << "v = ListWidget() it = ListWidgetItem('a') v:addItem(it)" << "it.text";
}

// A handler of a view's destroyed() signal runs while the view is taken
// apart: its items go with it, and a member that asks the view about an item
// would call into what is left of the view.
void TestLuaQObject::itemsOfADyingViewAreDead()
{
    QFETCH(QString, setUp);
    QFETCH(QString, read);
    Host s;
    QCOMPARE(s.run(setUp + "\nseen = 'not run'\n"
                   "connect(v, 'destroyed()', function()\n"
                   "  local ok, e = pcall(function() return " + read + " end)\n"
                   "  seen = tostring(ok) .. ' ' .. tostring(e)\n"
                   "end)"),
        QString());
    delete s.widget("v");
    const QString seen = s.shown("seen");
    QVERIFY2(seen.startsWith("false") && seen.contains("deleted"), qPrintable(seen));
    s.close();
}

void TestLuaQObject::windowStaysWhileTheToolkitBuildsIt_data()
{
    QTest::addColumn<int>("event"); // the filter's, sent to `b` from inside that work
    QTest::addColumn<QString>("before"); // run before the filter is set on `b`
    QTest::addColumn<QString>("during"); // the filter's code, as `b`'s window is built, shown or taken down
    QTest::addColumn<QString>("then"); // builds or takes down the window
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("check"); // true once the events are processed
    const QString show = "b:show()";
    const QString close = "b:close()";
    const int built = 217; // PlatformSurface
    QTest::newRow("built: parent given") << built << "" << "o.parent = keep" << show << true
                                         << "b.parent == nil and b.visible";
    QTest::newRow("built: laid out") << built << "" << "keep.layout:addWidget(o)" << show << true
                                     << "b.parent == nil and b.visible";
    QTest::newRow("taken down: parent given")
        << built << show << "o.parent = keep" << close << true << "b.parent == nil and not b.visible";
    QTest::newRow("built: a child moved within it") << built << "" << "inner.parent = other" << show
                                                    << true << "inner.parent == b and b.visible";
    QTest::newRow("built: closed") << built << "" << "o:close()" << show << false << "not b.visible";
    // As the toolkit shows the window it tells it of its size and place
    // first, then counts it visible.
    const int resized = 14;
    QTest::newRow("shown: closed") << resized << "" << "o:close()" << show << false
                                   << "not b.visible and b.hidden";
    QTest::newRow("shown: parent given") << resized << "" << "o.parent = keep" << show << true
                                         << "b.parent == nil and b.visible";
    QTest::newRow("shown: a child moved within it") << resized << "" << "inner.parent = other"
                                                    << show << true << "inner.parent == b and b.visible";
}

// The toolkit tells a widget that its window is being built, shown (or
// taken down) from inside that work, which goes on with the widget's window
// afterwards: the widget may not stop being a window meanwhile. A close then
// waits until the work is over.
void TestLuaQObject::windowStaysWhileTheToolkitBuildsIt()
{
    QFETCH(int, event);
    QFETCH(QString, before);
    QFETCH(QString, during);
    QFETCH(QString, then);
    QFETCH(bool, refused);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("b = PushButton('b') inner = Widget(b) other = Widget(b)\n"
                   "keep = Widget() keep.layout = VBoxLayout() ran = false err = nil\n"
                   + before + "\n" + filterOnce("b", event, during) + then),
        QString());
    QCOMPARE(s.shown("ran"), QString("true"));
    const QString mismatch = filterAnswerMismatch(s, refused);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(" + check + ")"), QString());
    s.close();
}

void TestLuaQObject::windowStaysWhileThePlatformMovesIt_data()
{
    QTest::addColumn<int>("event"); // the filter's, forwarded to `b` from its window
    QTest::addColumn<QString>("during"); // the filter's code
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("check"); // true once the events are processed
    const int moved = 13;
    const int resized = 14;
    QTest::newRow("resized: parent given")
        << resized << "o.parent = keep" << true << "b.parent == nil and b.visible";
    QTest::newRow("moved: parent given")
        << moved << "o.parent = keep" << true << "b.parent == nil and b.visible";
    QTest::newRow("resized: laid out")
        << resized << "keep.layout:addWidget(o)" << true << "b.parent == nil and b.visible";
    QTest::newRow("resized: a child moved within it")
        << resized << "inner.parent = other" << true << "inner.parent == b and b.visible";
    QTest::newRow("resized: closed") << resized << "o:close()" << false << "not b.visible";
}

// The window system tells a window of its new place and size, and the
// toolkit passes that on to the window's widget and goes on with the window
// afterwards: the widget may not stop being a window from a filter of it.
// A close then waits until the toolkit is done.
void TestLuaQObject::windowStaysWhileThePlatformMovesIt()
{
    QFETCH(int, event);
    QFETCH(QString, during);
    QFETCH(bool, refused);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("b = PushButton('b') inner = Widget(b) other = Widget(b)\n"
                   "b:resize(200, 100) b:move(30, 40) b:show()\n"
                   "keep = Widget() keep.layout = VBoxLayout() keep:show()\n"
                   "ran = false err = nil"),
        QString());
    QCoreApplication::processEvents();
    QCOMPARE(s.run(filterOnce("b", event, during)),
        QString());
    // As the window system would: the window itself moved and resized,
    // which reaches the widget from the event loop.
    QWindow* window = s.widget("b")->windowHandle();
    QVERIFY(window);
    window->setGeometry(QRect(60, 70, 260, 140));
    QTRY_COMPARE_WITH_TIMEOUT(s.shown("ran"), QString("true"), tq::hangMs);
    const QString mismatch = filterAnswerMismatch(s, refused);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(" + check + ")"), QString());
    s.close();
}

void TestLuaQObject::dialogThatRanItsLoopMovesIntoAWindow_data()
{
    QTest::addColumn<QString>("move"); // of `d` into `w`, then `w` moves
    QTest::newRow("parent, shown") << "d.parent = w d:show()";
    QTest::newRow("parent, hidden") << "d.parent = w";
    QTest::newRow("a layout") << "w.layout = VBoxLayout() w.layout:addWidget(d)";
    QTest::newRow("a table's cell") << "t = TableWidget(1, 1) t.parent = w t:setCellWidget(0, 0, d)";
}

// A dialog whose modal loop has ended keeps a window the toolkit no longer
// counts as built; moved into another window as it is, that window stays
// behind as a child of the new one, and the toolkit later works on it after
// freeing it (when the dialog shows, or its new window moves).
void TestLuaQObject::dialogThatRanItsLoopMovesIntoAWindow()
{
    QFETCH(QString, move);
    Host s;
    QPointer<QDialog> answered;
    answerModal(&answered, [](QDialog* d) { d->reject(); });
    QCOMPARE(s.run("d = Dialog() d:exec() w = Widget() w:show()"), QString());
    QVERIFY(answered);
    QCOMPARE(s.run(move), QString());
    QCOMPARE(s.run("w2 = Widget() w2:show() w.parent = w2 w:show() d:show()"), QString());
    QCOMPARE(s.shown("d.isWindow"), QString("false"));
    QCOMPARE(s.shown("d.window == w2"), QString("true"));
    s.close();
}

void TestLuaQObject::widgetStaysWhileTheToolkitGivesItAParent_data()
{
    QTest::addColumn<int>("event"); // sent to `a` from inside its move
    QTest::addColumn<QString>("during"); // the filter's code
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("move"); // gives `a` the parent `keep`
    const QString parent = "a.parent = keep";
    const QString layout = "keep.layout:addWidget(a)";
    QTest::newRow("parent about to change: parent given")
        << 131 << "o.parent = other" << true << parent;
    QTest::newRow("window taken down: parent given")
        << 203 << "o.parent = other" << true << parent;
    QTest::newRow("hidden: parent given") << 27 << "o.parent = other" << true << parent;
    QTest::newRow("parent about to change: a child moved within")
        << 131 << "inner.parent = a" << false << parent;
    QTest::newRow("laid out, parent about to change: parent given")
        << 131 << "o.parent = other" << true << layout;
    QTest::newRow("laid out, window taken down: parent given")
        << 203 << "o.parent = other" << true << layout;
}

// The toolkit tells a widget it is being given a parent from inside that
// work (its old window taken apart, its new one joined), and goes on with
// both windows afterwards: a filter may not move the widget again meanwhile.
void TestLuaQObject::widgetStaysWhileTheToolkitGivesItAParent()
{
    QFETCH(int, event);
    QFETCH(QString, during);
    QFETCH(bool, refused);
    QFETCH(QString, move);
    Host s;
    QCOMPARE(s.run("a = Widget() inner = Widget(a) Widget(inner) a:show()\n"
                   "keep = Widget() keep.layout = VBoxLayout() keep:show()\n"
                   "other = Widget() other:show()\n"
                   "ran = false err = nil\n"
                   + filterOnce("a", event, during) + move + " a:show()"),
        QString());
    QCOMPARE(s.shown("ran"), QString("true"));
    const QString mismatch = filterAnswerMismatch(s, refused);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.shown("a.parent == keep"), QString("true"));
    s.close();
}

// As the toolkit makes a window the active one, it focuses the window's
// focus widget, and a view given the focus makes its first item current
// and measures it, reading its data; the toolkit goes on with the window
// afterwards. The data member's code keeps the window, as a filter of the
// activation does.
void TestLuaQObject::viewKeepsItsWindowWhileItIsActivated_data()
{
    QTest::addColumn<QString>("move"); // from the view's items' data, inside the switch
    QTest::newRow("the new active window given a parent") << "v.parent = other";
    QTest::newRow("the old active window given a parent") << "other.parent = third";
}

void TestLuaQObject::viewKeepsItsWindowWhileItIsActivated()
{
    QFETCH(QString, move);
    Host s;
    QCOMPARE(s.run("class 'D' (TreeWidgetItem)\n"
                   "function D:__init(t) TreeWidgetItem.__init(self, t) end\n"
                   "function D:data(c, r)\n"
                   "  if armed and r == 13 then\n"
                   "    armed = false ran = true\n"
                   "    local ok, e = pcall(function() " + move + " end)\n"
                   "    if not ok then err = tostring(e) end\n"
                   "  end\n"
                   "  return TreeWidgetItem.data(self, c, r)\n"
                   "end\n"
                   "v = TreeWidget() for i = 1, 3 do v:addTopLevelItem(D({'x'})) end\n"
                   "other = Widget() other:show() other:activateWindow() third = Widget()\n"
                   "armed = false ran = false err = nil\n"
                   // Laid out anew, the view measures its items again.
                   "v.eventFilter = function(o, e)\n"
                   "  if e.type == 24 then v:addTopLevelItem(D({'y'})) armed = true end\n"
                   "end\n"
                   "v:show()"),
        QString());
    QPointer<QWidget> view = s.widget("v");
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == view, tq::hangMs);
    QCoreApplication::processEvents();
    QCOMPARE(s.shown("ran"), QString("true"));
    QVERIFY2(s.shown("err").contains("cannot change where widgets live"),
        qPrintable(s.shown("err")));
    QCOMPARE(s.shown("v.parent == nil and other.parent == nil"), QString("true"));
    s.close();
}

TQ_EDITOR_TEST_MAIN(TestLuaQObject)
#include "tst_luaqobject.moc"
