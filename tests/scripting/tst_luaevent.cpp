// Events for scripts and the filters made with a class's `filter`: which
// events each class's filter hands over and as which class, what a handler's
// result does, which handler forms call what, and that nothing a script keeps
// of an event, or of a filter, reaches freed memory or a closed state.
#include "editormain.h"
#include "luafixture.h"
#include "scripting/lua_qevent.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_register.h"
#include "waits.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPointer>
#include <QTest>

namespace {

// Counts what reaches the widget's own handlers.
class Probe : public QWidget
{
public:
    using QWidget::QWidget;
    // A filter that returns true stops the event before these handlers run, so after one press a
    // count of 0 means consumed and 1 means passed on.
    int presses = 0;
    int releases = 0;
    int keys = 0;
    Qt::KeyboardModifiers pressModifiers;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        // Read after the filters have run, so a change that a script's filter made to the event
        // shows up here.
        pressModifiers = e->modifiers();
    }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// A Lua state with just the classes these tests touch. Each test builds its own, so script globals
// such as `calls` or `log` never carry over. As the tests use it, `run` gives the error text,
// empty on success, and `shown` gives an expression's value as text.
class Script : public LuaFixture
{
public:
    Script()
    {
        // Base classes go in ahead of the classes derived from them, because luabind looks a base
        // up while it registers the derived class. Keep that order when adding one.
        add(lqobject());
        add(lqwidget());
        add(lqevent());
        add(lqinputevent());
        add(lqkeyevent());
        add(lqmouseevent());
        add(lqpaintevent());
        add(lqtimerevent());
        add(lqwheelevent());
        add(lqresizeevent());
        add(lqshowevent());
        add(lqhideevent());
        // Event members such as `pos`, `rect` and `size` hand out these value types, so scripts
        // can read them only if the types are registered as well.
        add(lqpoint());
        add(lqrect());
        add(lqsize());
    }
    // Makes `object` the global `name` as a value that does not own it.
    void setGlobal(const char* name, QObject* object)
    {
        // The push leaves one value on the Lua stack and `lua_setglobal` pops it, so the stack
        // stays balanced. The C++ side keeps ownership, which is why tests can pass objects that
        // live on the C++ stack.
        lq_detail::push_object<QObject>(L, object);
        lua_setglobal(L, name);
    }
    // Gives the class under which a value was handed to the script, which is how the tests tell a
    // MouseEvent from a plain Event.
    QString className(const QString& expression) { return QString::fromStdString(obj_name(eval(expression))); }
};

// One click is two events, a press (type 2) and a release (type 3), so a mouse filter that stays
// installed is called twice for it.
void click(QWidget* w)
{
    QTest::mousePress(w, Qt::LeftButton);
    QTest::mouseRelease(w, Qt::LeftButton);
}

// Sends one event of each kind that has a class, and one that has none. Each
// is made just before it is sent: Qt 6 mouse and wheel events of one device
// share their point, so a later one would move an earlier one.
void sendAll(QObject* to)
{
    // `sendEvent` delivers at once and does not take the event over. The events here live on this
    // function's stack and are gone when it returns, which the tests of kept values depend on. The
    // id 7 is read back as `timerId`.
    QTimerEvent timer(7);
    QCoreApplication::sendEvent(to, &timer);
    // Local and global positions differ in both coordinates, so a member that mixed them up would
    // show: x is 3 but globalX is 30.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(30, 40), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
    // Key, modifier and text together make Ctrl+C, which lets `matches` be tested against a
    // standard key.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QCoreApplication::sendEvent(to, &key);
    QPaintEvent paint(QRect(1, 2, 3, 4));
    QCoreApplication::sendEvent(to, &paint);
    QResizeEvent resize(QSize(10, 20), QSize(1, 2));
    QCoreApplication::sendEvent(to, &resize);
    QShowEvent show;
    QCoreApplication::sendEvent(to, &show);
    QHideEvent hide;
    QCoreApplication::sendEvent(to, &hide);
    // The pixel delta stays empty and the angle delta is (0, 120), a purely vertical turn, so the
    // orientation read from it is 2, Qt::Vertical.
    QWheelEvent wheel(QPointF(5, 6), QPointF(50, 60), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(to, &wheel);
    // Polish (75) is a bare QEvent with no subclass in Qt, so it stands for the kinds that reach
    // scripts as plain Event.
    QEvent polish(QEvent::Polish);
    QCoreApplication::sendEvent(to, &polish);
}

} // namespace

// Qt Test runs each slot once, or once per row where a slot of the same name ending in `_data`
// exists; QFETCH then reads the row's columns. The class is declared in a .cpp file with Q_OBJECT,
// so the moc output has to be included at the end of this file.
class TestLuaEvent : public QObject
{
    Q_OBJECT
private slots:
    void scriptMadeEvents();
    void eventsHaveNoTableConstructor();
    void eachFilterTakesItsOwnKind_data();
    void eachFilterTakesItsOwnKind();
    void mouseFilterConsumesThePressOnly();
    void pressThroughEventFilterIsAMouseEvent();
    void resultsAndFailuresThatPass_data();
    void resultsAndFailuresThatPass();
    void tableHandlerForms_data();
    void tableHandlerForms();
    void removedFilterStopsCalling();
    void eventMembers();
    void modifiersAreWritableExceptOnKeys();
    void wheelOrientation_data();
    void wheelOrientation();
    void keptValuesAreReadOnlyCopies();
    void keptEventRaises();
    void inputFilterOnAShownWidget();
    void closedStateFilterCallsNothing();
    void filterWithParentGoesOnce();
    void filterInstalledAsItsObjectIsFilteredStartsWithTheNextEvent_data();
    void filterInstalledAsItsObjectIsFilteredStartsWithTheNextEvent();
    void everyScriptHasTheClasses();
};

// Events built by a script are unaccepted only after `ignore` or a write of false, since a QEvent
// starts accepted. Without an argument the type is 0. An argument of the wrong kind fails in
// overload matching, while a number that is no event type fails with a range error.
void TestLuaEvent::scriptMadeEvents()
{
    Script s;
    QCOMPARE(s.shown("Event().type"), QString("0"));
    QCOMPARE(s.shown("Event().accepted"), QString("true"));
    QCOMPARE(s.shown("Event(12).type"), QString("12"));
    // The three globals record the flag after each way to change it: false after `ignore`, true
    // after `accept`, false again after the property write.
    QCOMPARE(s.run("e = Event(6); e:ignore(); a = e.accepted; e:accept(); b = e.accepted\n"
                   "e.accepted = false; c = e.accepted"),
        QString());
    QCOMPARE(s.shown("a"), QString("false"));
    QCOMPARE(s.shown("b"), QString("true"));
    QCOMPARE(s.shown("c"), QString("false"));
    QCOMPARE(s.className("e"), QString("Event"));
    QVERIFY(s.run("Event('x')").contains("No matching overload"));
    QVERIFY(s.run("Event({})").contains("No matching overload"));
    // The type is fixed at construction; a write to it has to raise an error.
    QVERIFY(!s.run("Event().type = 3").isEmpty());
    // User types reach the toolkit's last one; beyond it a number is no type.
    QCOMPARE(s.shown("Event(65535).type"), QString("65535"));
    QVERIFY(s.run("Event(65536)").contains("out of range"));
    QVERIFY(s.run("Event(-1)").contains("out of range"));
}

// In Lua, `Event{ ... }` is a call with a single table argument and `e{ ... }` is a call on the
// value itself. Both must raise an error, so an event cannot be filled in from a table of
// properties.
void TestLuaEvent::eventsHaveNoTableConstructor()
{
    Script s;
    QVERIFY(!s.run("Event{ type = 3 }").isEmpty());
    QVERIFY(!s.run("e = Event(); e{ accepted = false }").isEmpty());
    // The derived classes take Event's constructors over: what they make is a
    // plain event, whose members of the derived class fail instead of
    // reading what a plain event does not have.
    QCOMPARE(s.run("m = MouseEvent(); k = KeyEvent(6)"), QString());
    // Without an argument the type is 0, and KeyEvent(6) keeps its number even though the object
    // behind it is no key event.
    QCOMPARE(s.shown("m.type .. ',' .. k.type"), QString("0,6"));
    QVERIFY(!s.run("return m.x").isEmpty());
    QVERIFY(!s.run("return k.key").isEmpty());
    QVERIFY(!s.run("m.modifiers = 1").isEmpty());
}

// Each entry is the event's type number and the class it arrived as, closed by a space just as the
// handler writes it. The order is that of `sendAll`, so a change there must be matched in `all`.
// InputEvent shares the full list because its filter hands over other kinds too.
void TestLuaEvent::eachFilterTakesItsOwnKind_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("seen");
    const QString all = "1:TimerEvent 2:MouseEvent 6:KeyEvent 12:PaintEvent 14:ResizeEvent "
                        "17:ShowEvent 18:HideEvent 31:WheelEvent 75:Event ";
    QTest::newRow("Event") << "Event" << all;
    QTest::newRow("InputEvent") << "InputEvent" << all;
    QTest::newRow("TimerEvent") << "TimerEvent" << "1:TimerEvent ";
    QTest::newRow("MouseEvent") << "MouseEvent" << "2:MouseEvent ";
    QTest::newRow("KeyEvent") << "KeyEvent" << "6:KeyEvent ";
    QTest::newRow("PaintEvent") << "PaintEvent" << "12:PaintEvent ";
    QTest::newRow("ResizeEvent") << "ResizeEvent" << "14:ResizeEvent ";
    QTest::newRow("ShowEvent") << "ShowEvent" << "17:ShowEvent ";
    QTest::newRow("HideEvent") << "HideEvent" << "18:HideEvent ";
    QTest::newRow("WheelEvent") << "WheelEvent" << "31:WheelEvent ";
}

// The target is a plain QObject, as filters see an event before the object does and no widget
// behaviour is needed. The handler returns nothing, so no event is consumed and each row logs just
// what its class's filter lets through.
void TestLuaEvent::eachFilterTakesItsOwnKind()
{
    QFETCH(QString, cls);
    QFETCH(QString, seen);
    Script s;
    QObject target;
    s.setGlobal("o", &target);
    // Makes the class name readable from inside the handler, while the event still exists.
    s.add(luabind::def("nameOf", &obj_name));
    QCOMPARE(s.run("log = ''\n"
                   "f = " + cls + ".filter(function(w, e)\n"
                   "  log = log .. e.type .. ':' .. nameOf(e) .. ' ' end)\n"
                   "o:installEventFilter(f)"),
        QString());
    // The filter is a plain object to scripts.
    QCOMPARE(s.className("f"), QString("Object"));
    sendAll(&target);
    QCOMPARE(s.shown("log"), seen);
}

// The handler's result is judged separately for each event. The press has type 2 and `e.type == 2`
// returns true, so the widget never gets it; the release has type 3, returns false and arrives.
void TestLuaEvent::mouseFilterConsumesThePressOnly()
{
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    QCOMPARE(s.run("calls = 0\n"
                   "w:installEventFilter(MouseEvent.filter(function(o, e)\n"
                   "  calls = calls + 1; same = o == w; return e.type == 2 end))\n"
                   // Its value owns nothing: the filter stays.
                   "collectgarbage()"),
        QString());
    click(&probe);
    QCOMPARE(probe.presses, 0);
    QCOMPARE(probe.releases, 1);
    QCOMPARE(s.shown("calls"), QString("2"));
    QCOMPARE(s.shown("same"), QString("true"));
    // A key press and release go past a MouseEvent filter without calling the handler, so `calls`
    // stays at the 2 that the click left.
    QTest::keyClick(&probe, Qt::Key_A);
    QCOMPARE(probe.keys, 1);
    QCOMPARE(s.shown("calls"), QString("2"));
}

// A filter made from the base class must still hand the press over as a MouseEvent; otherwise
// reading `e.x` or `e.button` would fail as it does on a plain event. The handler returns nothing,
// so the widget also gets the press.
void TestLuaEvent::pressThroughEventFilterIsAMouseEvent()
{
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    s.add(luabind::def("nameOf", &obj_name));
    QCOMPARE(s.run("w:installEventFilter(Event.filter(function(o, e)\n"
                   "  if e.type == 2 then cls = nameOf(e); x = e.x; y = e.y; b = e.button end\n"
                   "end))"),
        QString());
    QTest::mousePress(&probe, Qt::RightButton, Qt::NoModifier, QPoint(7, 9));
    QCOMPARE(probe.presses, 1);
    QCOMPARE(s.shown("cls"), QString("MouseEvent"));
    QCOMPARE(s.shown("x .. ',' .. y"), QString("7,9"));
    QCOMPARE(s.shown("b"), QString::number(int(Qt::RightButton)));
}

// Only the boolean true consumes an event, so 1 and the string 'true' pass it on although Lua
// treats both as true in a condition. The later rows hand `filter` values that cannot be called or
// tables that lack a usable receiver or handler. Where such a table holds a function returning
// true, a consumed click would reveal that it had been called.
void TestLuaEvent::resultsAndFailuresThatPass_data()
{
    QTest::addColumn<QString>("handler");
    QTest::newRow("nothing") << "function(o, e) end";
    QTest::newRow("nil") << "function(o, e) return nil end";
    QTest::newRow("number") << "function(o, e) return 1 end";
    QTest::newRow("false") << "function(o, e) return false end";
    QTest::newRow("string") << "function(o, e) return 'true' end";
    QTest::newRow("error") << "function(o, e) error('boom') end";
    QTest::newRow("number value") << "42";
    QTest::newRow("nil value") << "nil";
    QTest::newRow("string value") << "'m'";
    QTest::newRow("only a function") << "{ function(r, o, e) return true end }";
    QTest::newRow("only a receiver") << "{ Object() }";
    QTest::newRow("plain table receiver") << "{ {}, function(r, o, e) return true end }";
    QTest::newRow("missing member") << "{ Object(), 'nothingHere' }";
}

// The handler text is pasted into the call, so the row "nil value" passes an explicit nil. That is
// accepted and calls nothing, unlike `filter()` with no argument, which raises an error.
void TestLuaEvent::resultsAndFailuresThatPass()
{
    QFETCH(QString, handler);
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    QCOMPARE(s.run("w:installEventFilter(MouseEvent.filter(" + handler + "))"), QString());
    click(&probe);
    QCOMPARE(probe.presses, 1);
    QCOMPARE(probe.releases, 1);
    // No path, the raised error included, may leave a value behind on the Lua stack; with a leak
    // on each event the stack would keep growing.
    QCOMPARE(lua_gettop(s.L), 0);
}

// `handler` is Lua source that refers to `r` and `w`, globals the test sets before the filter is
// made. A log entry reads name, whether self is `r`, whether the object is `w`. In the keyed row
// `rr` and `mm` fill different roles, so their order between themselves cannot change the result.
void TestLuaEvent::tableHandlerForms_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("log");
    // The receiver's method, with the receiver as self.
    QTest::newRow("{obj, 'm'}") << "{ r, 'm' }" << "m:true:true ";
    // A function with the receiver first.
    QTest::newRow("{obj, fn}") << "{ r, function(self, o, e) log = log .. 'fn:' .. tostring(self == r) "
                                  ".. ':' .. tostring(o == w) .. ' ' return e.type == 2 end }"
                               << "fn:true:true ";
    // Keys play no part; the last of each role wins.
    QTest::newRow("keyed, last wins") << "{ Object(), 'nothing', rr = r, mm = 'm' }"
                                      << "m:true:true ";
}

void TestLuaEvent::tableHandlerForms()
{
    QFETCH(QString, handler);
    QFETCH(QString, log);
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    // `function r:m` stores a method on the object value `r`, which the string form looks up by
    // name. Each form returns true for type 2, so zero presses afterwards shows that the result
    // came through as well as the call.
    QCOMPARE(s.run("log = ''\n"
                   "r = Object()\n"
                   "function r:m(o, e) log = log .. 'm:' .. tostring(self == r) .. ':' "
                   ".. tostring(o == w) .. ' ' return e.type == 2 end\n"
                   "w:installEventFilter(MouseEvent.filter(" + handler + "))"),
        QString());
    QTest::mousePress(&probe, Qt::LeftButton);
    QCOMPARE(probe.presses, 0);
    QCOMPARE(s.shown("log"), log);
}

// Installing the same filter twice still gives one call for each event, because Qt drops the
// earlier entry when a filter is installed again. It also means that one removal is enough.
void TestLuaEvent::removedFilterStopsCalling()
{
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    QCOMPARE(s.run("calls = 0\n"
                   "f = MouseEvent.filter(function(o, e) calls = calls + 1 return true end)\n"
                   "w:installEventFilter(f); w:installEventFilter(f)"),
        QString());
    QTest::mousePress(&probe, Qt::LeftButton);
    QCOMPARE(s.shown("calls"), QString("1"));
    QCOMPARE(probe.presses, 0);
    QCOMPARE(s.run("w:removeEventFilter(f)"), QString());
    // With the filter removed the press reaches the widget: `calls` stays at 1 and `presses` goes
    // from 0 to 1.
    QTest::mousePress(&probe, Qt::LeftButton);
    QCOMPARE(s.shown("calls"), QString("1"));
    QCOMPARE(probe.presses, 1);
    // The filter itself stays, and can be installed again.
    QCOMPARE(s.run("w:installEventFilter(f)"), QString());
    QTest::mousePress(&probe, Qt::LeftButton);
    QCOMPARE(s.shown("calls"), QString("2"));
    // A missing handler argument is an error at the call itself, not a filter that does nothing.
    QVERIFY(!s.run("MouseEvent.filter()").isEmpty());
}

// The members are turned into strings inside the handler, since the event cannot be read once it
// has returned. Each kind gets its own entry in `t`, to be compared with the numbers `sendAll` put
// in.
void TestLuaEvent::eventMembers()
{
    Script s;
    QObject target;
    s.setGlobal("o", &target);
    // `table.concat` takes only strings and numbers, so booleans, and the nil that `e.delta`
    // gives, go through `tostring`. The call `matches(123456)` checks that a number that is no
    // standard key gives false and does not raise an error.
    QCOMPARE(s.run("t = {}\n"
                   "o:installEventFilter(Event.filter(function(w, e)\n"
                   "  local k = e.type\n"
                   "  if k == 1 then t.timer = e.timerId\n"
                   "  elseif k == 2 then t.mouse = table.concat({ e.button, e.buttons, e.x, e.y,"
                   " e.globalX, e.globalY, e.pos.x, e.pos.y, e.globalPos.x, e.globalPos.y }, ',')\n"
                   "  elseif k == 6 then t.key = table.concat({ e.key, e.text, e.count,"
                   " tostring(e.autoRepeat), e.modifiers, tostring(e:matches(9)),"
                   " tostring(e:matches(10)), tostring(e:matches(123456)) }, ',')\n"
                   "  elseif k == 12 then local r = e.rect t.paint = table.concat({ r.x, r.y,"
                   " r.width, r.height }, ',')\n"
                   "  elseif k == 14 then t.resize = table.concat({ e.size.width, e.size.height,"
                   " e.oldSize.width, e.oldSize.height }, ',')\n"
                   "  elseif k == 31 then t.wheel = table.concat({ e.buttons, e.x, e.y, e.globalX,"
                   " e.globalY, e.pos.x, e.globalPos.y, e.orientation, tostring(e.delta) }, ',')\n"
                   "  end end))"),
        QString());
    sendAll(&target);
    QCOMPARE(s.shown("t.timer"), QString("7"));
    // The first two values are `button` and `buttons`, both 1 for the left button. The positions
    // follow twice, once from the single coordinates and once from the point members, and both
    // readings must agree.
    QCOMPARE(s.shown("t.mouse"), QString("1,1,3,4,30,40,3,4,30,40"));
    // Ctrl+C is the standard key Copy (9), not Paste (10).
    QCOMPARE(s.shown("t.key"),
        QString("%1,c,1,false,%2,true,false,false")
            .arg(int(Qt::Key_C))
            .arg(int(Qt::ControlModifier)));
    QCOMPARE(s.shown("t.paint"), QString("1,2,3,4"));
    QCOMPARE(s.shown("t.resize"), QString("10,20,1,2"));
    // No member for the rotation.
    QCOMPARE(s.shown("t.wheel"), QString("0,5,6,50,60,5,60,2,nil"));
}

// A write to the modifiers changes the event the widget then receives. On a key event, or with a
// value that is no number, the write raises an error and the old modifiers stay. Each failing
// write runs in `pcall`, so the handler can go on and record what is left.
void TestLuaEvent::modifiersAreWritableExceptOnKeys()
{
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    QCOMPARE(s.run("w:installEventFilter(InputEvent.filter(function(o, e)\n"
                   "  if e.type == 2 then e.modifiers = 0x04000000 end\n"
                   "  if e.type == 6 then keyOk = pcall(function() e.modifiers = 0 end);"
                   " keyMods = e.modifiers end\n"
                   "  if e.type == 3 then textOk = pcall(function() e.modifiers = 'x' end);"
                   " releaseMods = e.modifiers end\n"
                   "end))"),
        QString());
    QTest::mousePress(&probe, Qt::LeftButton);
    // The press was sent without modifiers; the handler wrote 0x04000000, the value of
    // Qt::ControlModifier, and the widget saw it.
    QCOMPARE(probe.pressModifiers, Qt::ControlModifier);
    QTest::mouseRelease(&probe, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(s.shown("textOk"), QString("false"));
    QCOMPARE(s.shown("releaseMods"), QString::number(int(Qt::ShiftModifier)));
    // Built by hand so that the event can still be examined after delivery: the refused write must
    // leave Alt on the native event, not just in what the script reads.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier);
    QCoreApplication::sendEvent(&probe, &key);
    QCOMPARE(s.shown("keyOk"), QString("false"));
    QCOMPARE(key.modifiers(), Qt::AltModifier);
    QCOMPARE(s.shown("keyMods"), QString::number(int(Qt::AltModifier)));
}

// The expected numbers are Qt::Horizontal (1) and Qt::Vertical (2). The longer axis decides by
// size, whatever its sign: (90, -30) is horizontal as 90 is more than 30. A tie such as (60, 60),
// or no movement at all, counts as vertical.
void TestLuaEvent::wheelOrientation_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("orientation");
    QTest::newRow("vertical") << QPoint(0, 120) << 2;
    QTest::newRow("vertical down") << QPoint(0, -120) << 2;
    QTest::newRow("horizontal") << QPoint(-120, 0) << 1;
    QTest::newRow("mostly horizontal") << QPoint(90, -30) << 1;
    QTest::newRow("diagonal") << QPoint(60, 60) << 2;
    QTest::newRow("none") << QPoint() << 2;
}

void TestLuaEvent::wheelOrientation()
{
    QFETCH(QPoint, delta);
    QFETCH(int, orientation);
    Script s;
    QObject target;
    s.setGlobal("o", &target);
    QCOMPARE(s.run("o:installEventFilter(WheelEvent.filter(function(w, e) n = e.orientation end))"),
        QString());
    // The pixel delta is left empty, so only the angle delta from the row can decide the result.
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&target, &wheel);
    QCOMPARE(s.shown("n"), QString::number(orientation));
}

// Values read from an event outlive it, in contrast to the event itself. They are copies, so a
// write such as `r.width = 99` could not reach the event and has to raise an error instead of
// being lost silently.
void TestLuaEvent::keptValuesAreReadOnlyCopies()
{
    Script s;
    QObject target;
    s.setGlobal("o", &target);
    QCOMPARE(s.run("o:installEventFilter(Event.filter(function(w, e)\n"
                   "  if e.type == 12 then r = e.rect; changed = pcall(function() r.width = 99 end) end\n"
                   "  if e.type == 14 then sz = e.size; old = e.oldSize end\n"
                   "  if e.type == 2 then p = e.pos; g = e.globalPos end\n"
                   "  if e.type == 31 then wp = e.pos end\n"
                   "end))"),
        QString());
    sendAll(&target);
    // The events are gone; what was read from them stays.
    QCOMPARE(s.shown("changed"), QString("false"));
    QCOMPARE(s.shown("r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height"), QString("1,2,3,4"));
    QCOMPARE(s.shown("sz.width .. ',' .. old.height"), QString("10,2"));
    // The wheel event is sent after the mouse press and may share Qt's point with it. `p.x` is
    // still 3 while `wp.x` is 5, so each value kept its own numbers.
    QCOMPARE(s.shown("p.x .. ',' .. g.y .. ',' .. wp.x"), QString("3,40,5"));
    QVERIFY(!s.run("p.x = 1").isEmpty());
}

// `kept` is set by the press and again by the release, and both handlers have returned when it is
// used. Reading and writing must each raise a clear error, since the event lived on the sender's
// stack and its memory is no longer valid.
void TestLuaEvent::keptEventRaises()
{
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    QCOMPARE(s.run("w:installEventFilter(MouseEvent.filter(function(o, e) kept = e end))"), QString());
    click(&probe);
    QVERIFY(s.run("return kept.x").contains("only while its filter runs"));
    QVERIFY(s.run("kept.modifiers = 1").contains("only while its filter runs"));
}

// The handler notes each class it sees and compares two facts: whether the class is an input kind
// and whether `e.modifiers` is a number. A mismatch adds the class name to `wrong`. It also tries
// to write modifiers to the other kinds, inside `pcall` so that a refusal does not end the
// handler.
void TestLuaEvent::inputFilterOnAShownWidget()
{
    Script s;
    Probe probe;
    s.setGlobal("w", &probe);
    s.add(luabind::def("nameOf", &obj_name));
    // Every event reaches an input-event filter: input events as input
    // events, the others as their own class or as Event, never with
    // modifiers that they do not have.
    QCOMPARE(s.run("seen = {}; wrong = ''\n"
                   "w:installEventFilter(InputEvent.filter(function(o, e)\n"
                   "  local c = nameOf(e); seen[c] = true\n"
                   "  local m = e.modifiers\n"
                   "  local input = c == 'InputEvent' or c == 'KeyEvent' or c == 'MouseEvent'"
                   " or c == 'WheelEvent'\n"
                   "  if input ~= (type(m) == 'number') then wrong = wrong .. c .. ' ' end\n"
                   "  if not input then pcall(function() e.modifiers = 1 end) end\n"
                   "end))"),
        QString());
    // The filter is installed before this call, so the events of the first showing pass through it
    // too.
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe, tq::hangMs));
    click(&probe);
    // QContextMenuEvent derives from QInputEvent but has no class in Lua, so it covers the
    // fallback to InputEvent.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1), Qt::ShiftModifier);
    QCoreApplication::sendEvent(&probe, &menu);
    // Hiding sends its event at once, while the state is still open, so the checks below can count
    // on it.
    probe.hide();
    QCOMPARE(s.shown("wrong"), QString(""));
    QCOMPARE(s.shown("seen.ShowEvent"), QString("true"));
    QCOMPARE(s.shown("seen.HideEvent"), QString("true"));
    QCOMPARE(s.shown("seen.MouseEvent"), QString("true"));
    QCOMPARE(s.shown("seen.Event"), QString("true"));
    // An input event without a class of its own arrives as an InputEvent.
    QCOMPARE(s.shown("seen.InputEvent"), QString("true"));
}

// The widget is declared outside the inner block and so outlives the Lua state. A filter left on
// it would call into a closed state at the next event.
void TestLuaEvent::closedStateFilterCallsNothing()
{
    Probe probe;
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<QObject> filter;
    {
        Script s;
        s.setGlobal("w", &probe);
        QCOMPARE(s.run("f = Event.filter(function(o, e) return true end)\n"
                       "w:installEventFilter(f)"),
            QString());
        // The Lua value lives only until the end of this statement. A luabind object kept beyond
        // the block would refer to a state that has been closed.
        filter = luabind::object_cast<QObject*>(s.eval("f"));
        QVERIFY(filter);
        QTest::mousePress(&probe, Qt::LeftButton);
        // Shows that the filter did consume presses while the state was open; otherwise the counts
        // after closing would prove nothing.
        QCOMPARE(probe.presses, 0);
    }
    // Closing the state disarmed and deleted it.
    QVERIFY(filter.isNull());
    click(&probe);
    QCOMPARE(probe.presses, 1);
    QCOMPARE(probe.releases, 1);
}

// A filter with a parent can be deleted from two sides, by its parent and by the closing state.
// Whichever comes first, the other must notice and not delete it again.
void TestLuaEvent::filterWithParentGoesOnce()
{
    // The parent first: the script's value then refers to nothing.
    {
        Script s;
        // On the heap, because the test itself deletes it while the state is still open.
        auto* parent = new QObject;
        s.setGlobal("p", parent);
        QCOMPARE(s.run("f = KeyEvent.filter(function() end); f:setParent(p)"), QString());
        QPointer<QObject> filter = luabind::object_cast<QObject*>(s.eval("f"));
        // Deleting a QObject deletes its children, so the filter goes too, although `f` still
        // names it in the script.
        delete parent;
        QVERIFY(filter.isNull());
        // The value survives its object, and using it must raise an error that says so. The
        // collection after it, and the closing of the state, then have to cope with a value whose
        // object is gone.
        QVERIFY(s.run("return f.objectName").contains("deleted"));
        s.run("collectgarbage()");
    }
    // The state first: it deletes the filter, which leaves its parent.
    QObject parent;
    {
        Script s;
        s.setGlobal("p", &parent);
        QCOMPARE(s.run("f = KeyEvent.filter(function() end); f:setParent(p)"), QString());
        // The filter is now a child of an object that outlives the state, so the count below can
        // drop only if closing the state deletes it.
        QCOMPARE(parent.children().size(), 1);
    }
    // A QObject takes itself off its parent's list when destroyed, so zero children also means
    // that the parent's destructor will not delete the filter again.
    QCOMPARE(parent.children().size(), 0);
}

// The rule under test is that a filter added while its object is handling an event first runs for
// the next event. In the self-installing row, one copy runs for 17 and adds a second; both run for
// 18, hence "f 17 18 18". In the last row, `setProperty` sends type 170 to `y` at once, so
// `second` is added to `w` in the middle of its Show and logs only 18.
void TestLuaEvent::filterInstalledAsItsObjectIsFilteredStartsWithTheNextEvent_data()
{
    // Each script gives `w` filters; `w` is then sent a Show (17), then a
    // Hide (18). count(name, e) logs the event under the filter's name;
    // `second` is a filter function that logs as "second".
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("seen");
    // Writing nil does not take the running filter away: "first" logs 18 as well as 17.
    QTest::newRow("one-shot, nil") << "w.eventFilter = function(o, e)\n"
                                      "  count('first', e)\n"
                                      "  if e.type == 17 then w.eventFilter = nil end\n"
                                      "  return false\n"
                                      "end"
                                   << "first 17 18";
    QTest::newRow("one-shot, a new function")
        << "w.eventFilter = function(o, e)\n"
           "  count('first', e)\n"
           "  if e.type == 17 then w.eventFilter = second end\n"
           "  return false\n"
           "end"
        << "first 17 18, second 18";
    // Every write adds a filter: one more each event for each copy.
    QTest::newRow("reinstalls itself each event") << "function f(o, e)\n"
                                                     "  count('f', e)\n"
                                                     "  w.eventFilter = f\n"
                                                     "  return false\n"
                                                     "end\n"
                                                     "w.eventFilter = f"
                                                  << "f 17 18 18";
    // The table written during the Show names a member that does not exist, so the new filter logs
    // nothing and only the first handler shows up.
    QTest::newRow("a table's handler")
        << "w.eventFilter = { w, function(r, o, e)\n"
           "  count('first', e)\n"
           "  if e.type == 17 then w.eventFilter = { w, 'noMember' } end\n"
           "  return false\n"
           "end }"
        << "first 17 18";
    QTest::newRow("an event class's filter as the property")
        << "w.eventFilter = Event.filter(function(o, e)\n"
           "  count('first', e)\n"
           "  if e.type == 17 then w.eventFilter = Event.filter(second) end\n"
           "  return false\n"
           "end)"
        << "first 17 18, second 18";
    // The ShowEvent filter sees only 17. The Event filter it installs would take a Show too, so
    // its missing 17 comes from the rule and not from its class.
    QTest::newRow("installEventFilter") << "w:installEventFilter(ShowEvent.filter(function(o, e)\n"
                                           "  count('first', e)\n"
                                           "  w:installEventFilter(Event.filter(second))\n"
                                           "  return false\n"
                                           "end))"
                                        << "first 17, second 18";
    // Taking the filter back within the same delivery must cancel it fully; "second" appears for
    // neither event.
    QTest::newRow("installed and removed in one delivery")
        << "f = Event.filter(second)\n"
           "w.eventFilter = function(o, e)\n"
           "  count('first', e)\n"
           "  if e.type == 17 then w:installEventFilter(f) w:removeEventFilter(f) end\n"
           "  return false\n"
           "end"
        << "first 17 18";
    // The filter of another object, run from inside the walk over w's.
    QTest::newRow("from a filter of another object")
        << "w.eventFilter = function(o, e)\n"
           "  count('first', e)\n"
           "  if e.type == 17 then y:setProperty('tag', calls) end\n"
           "  return false\n"
           "end\n"
           "y.eventFilter = function(o, e)\n"
           "  if e.type == 170 then\n"
           "    count('other', e)\n"
           "    w.eventFilter = second\n"
           "  end\n"
           "  return false\n"
           "end"
        << "first 17 18, other 170, second 18";
}

// The shared helpers are loaded ahead of the row's script. In the rows `count` runs before any new
// filter is installed, so the error past 1000 calls also stops a runaway handler from adding
// another.
void TestLuaEvent::filterInstalledAsItsObjectIsFilteredStartsWithTheNextEvent()
{
    QFETCH(QString, script);
    QFETCH(QString, seen);
    Script s;
    Probe w, y;
    s.setGlobal("w", &w);
    s.setGlobal("y", &y);
    // A filter called again for the event it saw, without end, stops at
    // the thousandth call.
    QCOMPARE(s.run("calls = 0; seen = {}\n"
                   "function count(name, e)\n"
                   "  calls = calls + 1\n"
                   "  if calls > 1000 then error('called without end') end\n"
                   "  seen[name] = (seen[name] or name) .. ' ' .. e.type\n"
                   "end\n"
                   "function second(o, e) count('second', e) return false end\n"
                   "function summary()\n"
                   "  local names = {}\n"
                   "  for name in pairs(seen) do names[#names + 1] = name end\n"
                   "  table.sort(names)\n"
                   "  local lines = {}\n"
                   "  for _, name in ipairs(names) do lines[#lines + 1] = seen[name] end\n"
                   "  return table.concat(lines, ', ')\n"
                   "end\n"
                 + script),
        QString());
    // Sent directly instead of through `show()` and `hide()`, so that `w` gets exactly these two
    // events from the test and no others that a real window would bring.
    QShowEvent show;
    QCoreApplication::sendEvent(&w, &show);
    QHideEvent hide;
    QCoreApplication::sendEvent(&w, &hide);
    // The busiest rows need four calls at most, so ten leaves some room. Checking this first makes
    // a runaway fail with the number of calls as its message.
    QVERIFY2(s.shown("calls").toInt() <= 10, qPrintable(s.shown("calls")));
    // `summary` sorts the names because `pairs` has no fixed order; the expected text therefore
    // lists them alphabetically, not in the order of the calls.
    QCOMPARE(s.shown("summary()"), seen);
}

// Uses the bare fixture with `register_classes` instead of the list in `Script`, so a class left
// out of the common registration is found here even if the other tests pass.
void TestLuaEvent::everyScriptHasTheClasses()
{
    LuaFixture s;
    register_classes(s.L);
    const luabind::object kinds = s.eval(
        "type(Event.filter) .. type(InputEvent.filter) .. type(KeyEvent.filter)"
        " .. type(MouseEvent.filter) .. type(PaintEvent.filter) .. type(TimerEvent.filter)"
        " .. type(WheelEvent.filter) .. type(ResizeEvent.filter) .. type(ShowEvent.filter)"
        " .. type(HideEvent.filter) .. type(File.copy) .. type(TemporaryFile.createLocalFile)"
        " .. type(Directory.separator) .. type(FileInfo)");
    // The ten event filters and three file functions give "function" thirteen times; FileInfo is
    // the class itself, which Lua reports as userdata.
    QCOMPARE(QString::fromStdString(luabind::object_cast<std::string>(kinds)),
        QString("function").repeated(13) + "userdata");
    // A failed `assert` comes back as error text, so the empty string stands for both lines having
    // worked.
    QCOMPARE(s.run("w = Widget(); w:installEventFilter(KeyEvent.filter(function() end))\n"
                   "assert(Event(5).type == 5)"),
        QString());
}

TQ_EDITOR_TEST_MAIN(TestLuaEvent)
#include "tst_luaevent.moc"
