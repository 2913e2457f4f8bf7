// Toolkit signals calling Lua: the argument conversions and the three forms
// of target, the per-object slot store behind signal properties and
// `connect`, signals that scripts declare and emit, and slots that never call
// into a closed state or a freed object.
#include "editormain.h"
#include "luafixture.h"
#include "managers/scriptman.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_qslot.h"
#include "scripting/script.h"
#include "spinbinding.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

#include <luabind/class_info.hpp>

namespace {

// Signals of every argument kind the conversions treat specially.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    // Only the low 32 bits of a qint64 reach Lua, read as a signed int. The rows below rely on
    // that: (1 << 32) + 5 arrives as 5, and 1 << 31 arrives as -2147483648.
    void big(qint64);
    void bigPair(qint64, qint64);
    void small(char);
    void text(const QString&);
    void widget(QWidget*);
    void size(const QSize&);
    void orientation(Qt::Orientation);
    void item(QListWidgetItem*);
    void date(const QDate&);
    void mouse(const QMouseEvent*);
    void real(double);
    void pair(int, const QString&);
    // Deliberately an argument list the conversions do not cover. Connecting it makes Qt warn and
    // connect return false, which unsupportedSignalKeepsItsSlot depends on.
    void unsupported(float);
    void ping();
};

// One map serves both sides: myclass_ gets its address in testLine, and testline_init passes it to
// lq_general_init when an object is built from a table.
setter_map<QLineEdit> line_set_map;

// Supplies the lqtestline_get_textChanged and lqtestline_set_textChanged accessors that testLine
// binds as a property. The signature may be spelled with const and &, because the slot store
// normalises it: the entry is kept under textChanged(QString).
LQ_SIGNAL_PROPERTY(testline, QLineEdit, textChanged, "textChanged(const QString&)")

QLineEdit* testline_init(QLineEdit* line, const luabind::object& table)
{
    lqwidget_init(line, table);
    return lq_general_init(line, table, line_set_map);
}

// A free function with the object as first parameter, so luabind binds it as a method. As
// QLineEdit::setText does, it emits textChanged only when the text really changes, so tests must
// pass a new text to see a call.
void lineSetText(QLineEdit* line, const QString& text)
{
    line->setText(text);
}

luabind::scope testLine()
{
    using namespace luabind;
    // QWidget is named as a base, so lqwidget() has to be registered before this scope; the
    // constructor of Script keeps that order.
    return myclass_<QLineEdit, bases<QWidget>, lq_ptr<QLineEdit>>("Line", &line_set_map)
        .def(constructor<>())
        .def("__init", &table_init_general<QLineEdit, &testline_init>)
        .def("setText", &lineSetText)
        .property("textChanged", &lqtestline_get_textChanged, &lqtestline_set_textChanged);
}

int eventType(const QEvent* e)
{
    return int(e->type());
}

// MouseEvent declares no members and names Event as its base, so a handler's args[1].type resolves
// through the base class. Without this scope a mouse event would have no registered class to
// arrive as.
luabind::scope testEvents()
{
    return luabind::class_<QEvent>("Event").property("type", &eventType),
           luabind::class_<QMouseEvent, QEvent>("MouseEvent");
}

// Describes the values a handler got: "number:5,string:a", a bound object by
// its class name.
const char* describe = R"(
function describe(...)
    local t = {}
    for i = 1, select('#', ...) do
        local v = select(i, ...)
        if type(v) == 'userdata' then
            t[#t + 1] = class_info(v).name
        else
            t[#t + 1] = type(v) .. ':' .. tostring(v)
        end
    end
    return table.concat(t, ',')
end
-- The names of the stored slots of o.
function slots(o)
    local t = {}
    for _, name in ipairs(o.dynamicPropertyNames) do
        if name:find('(', 1, true) then t[#t + 1] = name end
    end
    return table.concat(t, ',')
end
calls = 0
function f(...) calls = calls + 1; got = describe(...); args = {...} end
)";

// A Lua state with the bindings under test and the helper functions of describe loaded. In these
// tests run() gives back the error text, empty on success, while text() evaluates an expression
// and gives its value as a string, "nil" for nil. The counters calls and got start fresh with each
// instance.
class Script : public LuaFixture
{
public:
    Script()
    {
        // describe() calls class_info, so that must be bound first. Base classes go in before
        // those derived from them: Object, then Widget, then Spin and Line. No class for QDate is
        // added here, and the "unregistered date" row needs it to stay that way.
        luabind::bind_class_info(L);
        add(lqobject());
        add(lqwidget());
        add(lqsize());
        add(testSpin());
        add(testLine());
        add(testEvents());
        add(lqslot_globals());
        run(describe);
    }
    // Makes an object created by the test visible to scripts under a global name. push_object
    // leaves one value on the stack and lua_setglobal pops it, so the stack is balanced. The tests
    // still delete such objects themselves or keep them as locals.
    template<class T> void setGlobal(const char* name, T* object)
    {
        lq_detail::push_object<QObject>(L, object);
        lua_setglobal(L, name);
    }
    // A result that is not a number becomes -99999, so a global that is nil or was never set
    // cannot pass for an expected 0.
    int number(const QString& expression)
    {
        const luabind::object v = eval(expression);
        return luabind::type(v) == LUA_TNUMBER ? luabind::object_cast<int>(v) : -99999;
    }
    // The pointer is borrowed: the widget still belongs to its Lua value and goes when that is
    // collected or the state closes. Tests that look at it afterwards therefore wrap it in a
    // QPointer.
    template<class T> T* object(const QString& expression)
    {
        return luabind::object_cast<T*>(eval(expression));
    }
};

// Carries out pending deleteLater() calls at once; a null receiver means those of all objects. The
// test functions do not return to an event loop in between, so this call marks the exact point
// where a deferred object goes, letting a test check it just before and just after.
void deferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// QTest runs each private slot as a test, and a function with the suffix _data fills the rows for
// its namesake. Tests that need a Lua state build their own, so globals do not leak between them.
// The list QScriptManager::scriptMsgs is shared, though, and the test that counts its entries has
// to clear it.
class TestLuaSlots : public QObject
{
    Q_OBJECT
private slots:
    void argumentsArriveConverted_data();
    void argumentsArriveConverted();
    void tableTargets_data();
    void tableTargets();
    void failingHandlerRaisesWhenTheScriptsCallReturns_data();
    void failingHandlerRaisesWhenTheScriptsCallReturns();
    void failingHandlerOutsideScriptCallsIsPrintedOnce();
    void firstOfTwoFailingHandlersIsRaised();
    void boundObjectTargetGetsTheSignalAsMethod();
    void slotAndSignalTexts_data();
    void slotAndSignalTexts();

    void propertyReplacesTheTarget();
    void propertyAcceptsOnlyCallablesAtFirst();
    void tableInitialisersConnect();
    void connectAddsConnections();
    void normalisedSignaturesShareOneEntry();
    void foreignPropertyIsNoEntry();
    void unsupportedSignalKeepsItsSlot();

    void scriptSignals();
    void signalNamesWithAZeroRaise_data();
    void signalNamesWithAZeroRaise();
    void scriptSignalChecks_data();
    void scriptSignalChecks();
    void slotToSlotAndScriptSlots();
    void nullObjectsRaise_data();
    void nullObjectsRaise();
    void callsInsideACoroutine();

    void closedStateIsNeverCalled();
    void destroyedDuringCloseCallsNothing();
    void oneShotSlotAfterClose();
    void slotOverwritingItsOwnProperty();
    void slotCollectingItsEmitter();
    void litePtrCopiesDeleteOnce();
    void slotOfAnEarlierStateCallsNothing();
    void hostRegistersTheGlobals();
};

// A signal call cannot be stored in a table cell, so kind picks the case of the switch in
// argumentsArriveConverted that emits it. A new row needs both a new number and a matching case.
void TestLuaSlots::argumentsArriveConverted_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("qint64 low bits") << "big(qint64)" << 0 << "number:5";
    QTest::newRow("qint64 pair") << "bigPair(qint64,qint64)" << 1 << "number:-2147483648,number:7";
    // The byte 0xff arrives as -1 and not as 255: a char crosses as a signed number, not as a
    // one-character string.
    QTest::newRow("char is signed") << "small(char)" << 2 << "number:-1";
    QTest::newRow("text keeps its zero") << "text(QString)" << 3 << "string:a";
    // A null pointer arrives as an argument that is nil, and describe counts it with select('#'),
    // giving "nil:nil". A bare "nil", as in the last row, means instead that got was never set
    // because the handler did not run.
    QTest::newRow("null widget") << "widget(QWidget*)" << 4 << "nil:nil";
    QTest::newRow("size") << "size(QSize)" << 5 << "Size";
    QTest::newRow("orientation") << "orientation(Qt::Orientation)" << 6 << "number:2";
    QTest::newRow("null item") << "item(QListWidgetItem*)" << 7 << "nil:nil";
    QTest::newRow("double") << "real(double)" << 8 << "number:2.5";
    QTest::newRow("int and text") << "pair(int,QString)" << 9 << "number:3,string:x";
    QTest::newRow("mouse event") << "mouse(const QMouseEvent*)" << 10 << "MouseEvent";
    QTest::newRow("null mouse event") << "mouse(const QMouseEvent*)" << 11 << "nil:nil";
    QTest::newRow("unregistered date") << "date(QDate)" << 12 << "nil";
}

void TestLuaSlots::argumentsArriveConverted()
{
    QFETCH(QString, signature);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    Script s;
    Emitter e;
    s.setGlobal("e", &e);
    // The connection is made for every row, the date included: a missing class shows only when the
    // signal is emitted and its argument has to be converted.
    QCOMPARE(s.text(QString("connect(e, '%1', f)").arg(signature)), QString("true"));
    switch (kind) {
    case 0:
        emit e.big((qint64(1) << 32) + 5);
        break;
    case 1:
        emit e.bigPair(qint64(1) << 31, (qint64(3) << 32) + 7);
        break;
    case 2:
        emit e.small(char(0xff));
        break;
    case 3:
        emit e.text(QString::fromLatin1("a\0b", 3));
        // Shown up to the zero by the fixture, but whole in Lua.
        QCOMPARE(s.text("#args[1] .. tostring(args[1] == 'a\\0b')"), QString("3true"));
        break;
    case 4:
        emit e.widget(nullptr);
        break;
    case 5:
        emit e.size(QSize(3, 4));
        break;
    case 6:
        emit e.orientation(Qt::Vertical);
        break;
    case 7:
        emit e.item(nullptr);
        break;
    case 8:
        emit e.real(2.5);
        break;
    case 9:
        emit e.pair(3, "x");
        break;
    case 10: {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        emit e.mouse(&event);
        // The value outlives the event only as an error.
        QVERIFY(s.run("return args[1].type").contains("filter"));
        break;
    }
    case 11:
        emit e.mouse(nullptr);
        break;
    case 12:
        emit e.date(QDate(2020, 1, 2));
        break; // no Date class: the call is dropped
    }
    QCOMPARE(s.text("got"), expected);
    // The text "nil" stands for a handler that was not called, so zero calls are expected;
    // "nil:nil" is a real call with a nil argument and counts as one.
    QCOMPARE(s.number("calls"), expected == "nil" ? 0 : 1);
}

void TestLuaSlots::tableTargets_data()
{
    // The column value is what w.value holds afterwards. It differs from 0 only where the signal
    // itself is turned into a call that sets it, as in the row with a method name.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("value");
    // A table needs both an object and something to call on it. With either one missing, connect
    // still returns true, but the signal then calls nothing.
    QTest::newRow("function only") << "{ f }"
                                   << "nil" << 0;
    QTest::newRow("object only") << "{ w }"
                                 << "nil" << 0;
    QTest::newRow("object and function") << "{ w, f }"
                                         << "Spin,number:5" << 0;
    QTest::newRow("keys are ignored") << "{ a = f, b = w }"
                                      << "Spin,number:5" << 0;
    // A string names a method of the object: the signal's 5 becomes w:setValue(5), so w.value
    // changes to 5 while f is not involved and got stays nil.
    QTest::newRow("object and method name") << "{ w, 'setValue' }"
                                            << "nil" << 5;
    QTest::newRow("later function wins") << "{ w, f, g }"
                                         << "nil" << 0;
    QTest::newRow("later object wins") << "{ Spin(), f, w }"
                                       << "Spin,number:5" << 0;
    // Entries that are neither object, function nor string are passed over, wherever they stand,
    // and do not disturb the pair found around them.
    QTest::newRow("numbers are skipped") << "{ 1, w, 2, f, 3 }"
                                         << "Spin,number:5" << 0;
}

void TestLuaSlots::tableTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QFETCH(int, value);
    Script s;
    // g records its result so that one value proves two things: rawequal(o, w) and v yields the 5
    // of the signal only if the very same object w came as first argument, and false otherwise.
    QCOMPARE(s.run("w = Spin(); s = Spin(); gs = 0\n"
                   "function g(o, v) gs = gs + 1; same = rawequal(o, w) and v end\n"
                   "ok = connect(s, 'valueChanged(int)', "
                 + target + ")"),
        QString());
    QCOMPARE(s.text("ok"), QString("true"));
    QCOMPARE(s.run("s:setValue(5)"), QString());
    QCOMPARE(s.text("got"), expected);
    QCOMPARE(s.number("w.value"), value);
    // This looks for the letter g anywhere in the target text, not for a function name. Just one
    // row has it now; a new row that contains a g in any word would take this branch too.
    if (target.contains("g"))
        QCOMPARE(s.text("gs == 1 and same"), QString("5"));
    else
        QCOMPARE(s.number("gs"), 0);
}

// A handler that fails inside a script's call into the toolkit: that call
// raises the failure when it returns, the first one only, and the script
// goes on from there as after any error; the next failure is raised again.
void TestLuaSlots::failingHandlerRaisesWhenTheScriptsCallReturns_data()
{
    // handled is the number of times the failing handler of s runs during the call. It is 0 where
    // setup replaces that handler, and the test later doubles it for a second failing change.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("handled");
    QTest::newRow("property setter") << ""
                                     << "s.value = 1"
                                     << "boom 1" << 1;
    QTest::newRow("method") << ""
                            << "s:setValue(2)"
                            << "boom 2" << 1;
    // Calling an existing object with a table sets its properties, so the value is changed, and
    // the signal emitted, inside that one call.
    QTest::newRow("table initialiser") << ""
                                       << "s{ value = 3 }"
                                       << "boom 3" << 1;
    QTest::newRow("inside a function") << "function step(v) s.value = v; return v end"
                                       << "local x = step(4) + 1"
                                       << "boom 4" << 1;
    // An object as target means a call to its method with the signal's name. A plain Object has no
    // valueChanged, so the call itself fails; the counting handler has been replaced and n stays
    // 0.
    QTest::newRow("method missing on an object target") << "s.valueChanged = Object()"
                                                        << "s.value = 5"
                                                        << "attempt to call" << 0;
    // Two levels: t.value = 6 runs the handler of t, which sets s.value to 60, and the handler of
    // s fails with "boom 60". The inner assignment raises it, so after = true is not reached, and
    // the outer assignment then raises the same failure to the script.
    QTest::newRow("inside another handler")
        << "t = Spin{ valueChanged = function(v) s.value = v * 10; after = true end }"
        << "t.value = 6"
        << "boom 60" << 1;
    // The coroutine's own calls are not watched: the failure is raised when
    // the coroutine gives control back.
    QTest::newRow("inside a coroutine") << "co = coroutine.wrap(function() s.value = 8 end)"
                                        << "co()"
                                        << "boom 8" << 1;
}

void TestLuaSlots::failingHandlerRaisesWhenTheScriptsCallReturns()
{
    QFETCH(QString, setup);
    QFETCH(QString, call);
    QFETCH(QString, error);
    QFETCH(int, handled);
    Script s;
    QCOMPARE(s.run("n = 0; s = Spin{ valueChanged = function(v) n = n + 1; "
                   "error('boom ' .. v) end } "
                 + setup),
        QString());
    // The appended assignment shows where the script stopped: reached stays nil only if the
    // failure was raised by the call itself and not after the whole chunk had run.
    const QString got = s.run(call + "; reached = true");
    QVERIFY2(got.contains(error), qPrintable(got));
    QCOMPARE(s.text("reached"), QString("nil"));
    QCOMPARE(s.text("after"), QString("nil"));
    QCOMPARE(s.number("n"), handled);
    // Raising the failure must also clear it and leave the stack level. A failure still pending
    // here would be raised by some later, innocent call.
    QVERIFY(!lq_has_pending(s.L));
    QCOMPARE(lua_gettop(s.L), 0);
    // Raised once: a call that fails nothing is clean, and the handler is
    // called, and reported, again.
    QCOMPARE(s.run("Spin().value = 1; Widget():adjustSize()"), QString());
    // 99 is the top of a spin box's default range and differs from the values the rows set, so the
    // signal is emitted once more. A value equal to the current one would emit nothing, and no
    // error would appear.
    QVERIFY(s.run("s.value = 99").contains(handled ? "boom 99" : "attempt to call"));
    QCOMPARE(s.number("n"), 2 * handled);
    s.close();
}

// With no script call running (the signal comes from the toolkit alone),
// nothing could raise the failure: the script messages show it, where print
// writes, the first time only.
void TestLuaSlots::failingHandlerOutsideScriptCallsIsPrintedOnce()
{
    // The message list is shared by the whole program, so it is emptied first; the sizes checked
    // below count from zero.
    QScriptManager::scriptMsgs.clear();
    Script s;
    QCOMPARE(s.run("n = 0; s = Spin{ valueChanged = function(v) n = n + 1; "
                   "error('boom ' .. v) end }"),
        QString());
    // With the C++ pointer the value can be changed while no script call is running. The same
    // change through s.run would raise the failure instead of printing it.
    auto* spin = s.object<QSpinBox>("s");
    QVERIFY(spin);
    spin->setValue(5);
    QCOMPARE(s.number("n"), 1);
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    QCOMPARE(QScriptManager::scriptMsgs.at(0).type, QMsgError);
    QVERIFY2(QScriptManager::scriptMsgs.at(0).text.contains("boom 5"),
        qPrintable(QScriptManager::scriptMsgs.at(0).text));
    // Once per state: the next failure is not repeated.
    spin->setValue(6);
    QCOMPARE(s.number("n"), 2);
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    // Nothing is left for a later call of the script to raise.
    QVERIFY(!lq_has_pending(s.L));
    // The new spin box has no handler, so an error from this line could only be one left over from
    // the two failures above.
    QCOMPARE(s.run("x = Spin(); x.value = 3"), QString());
    // A script call still raises its own failure.
    QVERIFY(s.run("s.value = 7").contains("boom 7"));
    QCOMPARE(lua_gettop(s.L), 0);
    s.close();
    // A second state reports its own first failure.
    Script other;
    // The limit of one message belongs to the state. The second state's first failure is added to
    // the list, making two entries, although the first state had used up its own.
    QCOMPARE(
        other.run("o = Spin{ valueChanged = function() error('other state') end }"), QString());
    other.object<QSpinBox>("o")->setValue(1);
    QCOMPARE(QScriptManager::scriptMsgs.size(), 2);
    QVERIFY(QScriptManager::scriptMsgs.at(1).text.contains("other state"));
    QScriptManager::scriptMsgs.clear();
}

void TestLuaSlots::firstOfTwoFailingHandlersIsRaised()
{
    Script s;
    // One change of the value emits two signals, each with a failing handler.
    QCOMPARE(s.run("order = {}\n"
                   "s = Spin{ valueChanged = function() order[#order + 1] = 'value'; "
                   "error('value handler') end }\n"
                   "connect(s, 'textChanged(QString)', function() order[#order + 1] = 'text'; "
                   "error('text handler') end)"),
        QString());
    const QString got = s.run("s.value = 7");
    // A failing handler does not stop the emission that follows: both handlers have run by the
    // time the assignment raises.
    QCOMPARE(s.text("#order"), QString("2"));
    // The test does not assume which signal the spin box emits first but reads it from order. If
    // that was 'text', the error must hold "text handler" and must not hold "value handler".
    const QString first = s.text("order[1]") + " handler";
    const QString second = s.text("order[2]") + " handler";
    QVERIFY2(got.contains(first) && !got.contains(second), qPrintable(got));
    QVERIFY(!lq_has_pending(s.L));
    s.close();
}

void TestLuaSlots::boundObjectTargetGetsTheSignalAsMethod()
{
    Script s;
    // The method is found by the signal's name, so Sink defines textChanged. The line starts with
    // f as its target and then gets obj, which must replace f rather than join it; the zero calls
    // checked below show that.
    QCOMPARE(s.run("class 'Sink' (Object)\n"
                   "function Sink:__init() Object.__init(self) end\n"
                   "function Sink:textChanged(t) seen = t; me = self end\n"
                   "obj = Sink(); l = Line{ textChanged = f }; l.textChanged = obj"),
        QString());
    QCOMPARE(s.run("l:setText('x')"), QString());
    QCOMPARE(s.text("seen"), QString("x"));
    QCOMPARE(s.text("rawequal(me, obj)"), QString("true"));
    QCOMPARE(s.number("calls"), 0);

    // A method name in a table: receiver:name(arguments).
    Emitter e;
    s.setGlobal("e", &e);
    // The string stands before the object here, which makes no difference. ping() carries no
    // arguments, so the call is w:close(), and the visible widget becomes hidden. It has to be
    // shown first, or the final check would prove nothing.
    QCOMPARE(s.run("w = Widget(); w:show(); connect(e, 'ping()', { 'close', w })"), QString());
    QVERIFY(s.object<QWidget>("w")->isVisible());
    emit e.ping();
    QVERIFY(!s.object<QWidget>("w")->isVisible());

    // Text crosses as Latin-1 bytes.
    auto* line = s.object<QLineEdit>("l");
    line->setText(QString(QChar(0xe9)));
    // U+00E9 arrives as the single byte 233. In UTF-8 it would be two bytes, and the length in
    // front of the colon would be 2.
    QCOMPARE(s.text("#seen .. ':' .. string.byte(seen)"), QString("1:233"));
}

void TestLuaSlots::slotAndSignalTexts_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("name");
    // The leading 1 and 2 are the codes that Qt's SLOT and SIGNAL macros put before a method. The
    // signal's own name gives way to general_slot or general_signal, and the text from the
    // parenthesis on is kept, so the overload with the same argument list is chosen.
    QTest::newRow("with arguments") << "valueChanged(int)"
                                    << "1general_slot(int)"
                                    << "2general_signal(int)"
                                    << "valueChanged";
    QTest::newRow("text argument") << "linkActivated(const QString&)"
                                   << "1general_slot(const QString&)"
                                   << "2general_signal(const QString&)"
                                   << "linkActivated";
    // With no parenthesis to split at, the whole text counts as the name and is also appended
    // whole to the general names.
    QTest::newRow("without parenthesis") << "x"
                                         << "1general_slotx"
                                         << "2general_signalx"
                                         << "x";
}

void TestLuaSlots::slotAndSignalTexts()
{
    QFETCH(QString, signature);
    QFETCH(QString, slot);
    QFETCH(QString, signal);
    QFETCH(QString, name);
    Script s;
    QLuaSlot withTarget(lq_hold(s.eval("f")), signature, false);
    QCOMPARE(QString(withTarget.slot()), slot);
    QCOMPARE(QString(withTarget.signal()), signal);
    QCOMPARE(withTarget.name(), name);
    QCOMPARE(withTarget.signature(), signature);
    // A slot built without a target has the same slot text but an empty name: the name of the
    // method to call is set only together with a target.
    QLuaSlot source(signature, false);
    QCOMPARE(QString(source.slot()), slot);
    QCOMPARE(source.name(), QString());
}

void TestLuaSlots::propertyReplacesTheTarget()
{
    Script s;
    QCOMPARE(s.text("Spin().valueChanged"), QString("nil"));
    // The second assignment changes the target of the stored slot and adds no connection. One
    // change of the value therefore calls g once and f not at all.
    QCOMPARE(s.run("gs = 0; function g(v) gs = gs + 1 end\n"
                   "o = Spin(); o.valueChanged = f; o.valueChanged = g; o.value = 5"),
        QString());
    QCOMPARE(s.number("calls"), 0);
    QCOMPARE(s.number("gs"), 1);
    QCOMPARE(s.text("rawequal(o.valueChanged, g)"), QString("true"));
    QCOMPARE(s.text("slots(o)"), QString("valueChanged(int)"));

    // nil keeps the connection and calls nothing.
    QCOMPARE(s.run("o.valueChanged = nil; o.value = 6"), QString());
    QCOMPARE(s.text("o.valueChanged"), QString("nil"));
    QCOMPARE(s.number("gs"), 1);
}

void TestLuaSlots::propertyAcceptsOnlyCallablesAtFirst()
{
    Script s;
    // With no slot stored yet, a value that cannot be called is ignored without an error and
    // creates no entry, so a later function still connects as if it were the first.
    QCOMPARE(s.run("o = Spin(); o.valueChanged = 5"), QString());
    QCOMPARE(s.text("o.valueChanged"), QString("nil"));
    QCOMPARE(s.text("slots(o)"), QString());
    QCOMPARE(s.run("o.valueChanged = f; o.value = 4"), QString());
    QCOMPARE(s.text("got"), QString("number:4"));
}

void TestLuaSlots::tableInitialisersConnect()
{
    Script s;
    QCOMPARE(s.run("a = Spin{ valueChanged = f, value = 3 }"), QString());
    // The keys come in traversal order: the value may have been set first.
    QCOMPARE(s.run("calls = 0; a.value = 7"), QString());
    QCOMPARE(s.text("got"), QString("number:7"));
    // A key finds its property whatever its case, and the call returns the object it was made on,
    // so r and b are the same value.
    QCOMPARE(s.run("calls = 0; b = Spin(); r = b{ VALUECHANGED = f }; b.value = 8"), QString());
    QCOMPARE(s.text("got .. tostring(rawequal(r, b))"), QString("number:8true"));
    QCOMPARE(s.number("calls"), 1);
}

void TestLuaSlots::connectAddsConnections()
{
    Script s;
    // Both calls use the one slot stored under this signature: the second replaces its target f by
    // g but adds another connection. One change then runs the slot twice, which gives g two calls
    // and f none.
    QCOMPARE(
        s.run("gs = 0; function g() gs = gs + 1 end; o = Spin()\n"
              "a = connect(o, 'valueChanged(int)', f); b = connect(o, 'valueChanged(int)', g)"),
        QString());
    QCOMPARE(s.text("a and b"), QString("true"));
    QCOMPARE(s.run("o.value = 1"), QString());
    QCOMPARE(s.number("gs"), 2);
    QCOMPARE(s.number("calls"), 0);
    // Neither a function nor a table: nothing stored or connected.
    QCOMPARE(s.text("connect(Spin(), 'valueChanged(int)', 5)"), QString("false"));
    // A refused target must leave the existing entry alone, so g is still the target after this.
    QCOMPARE(s.text("connect(o, 'valueChanged(int)', 'f')"), QString("false"));
    QCOMPARE(s.text("rawequal(o.valueChanged, g)"), QString("true"));
}

void TestLuaSlots::normalisedSignaturesShareOneEntry()
{
    Script s;
    // connect stores the entry and connects. The property, spelled differently, finds that entry
    // and only sets its target, so one change gives one call. Were the spellings not normalised,
    // there would be two entries and two calls.
    QCOMPARE(s.run("l = Line(); connect(l, 'textChanged(QString)', f)\n"
                   "l.textChanged = f\n"
                   "l:setText('y')"),
        QString());
    QCOMPARE(s.number("calls"), 1);
    QCOMPARE(s.text("slots(l)"), QString("textChanged(QString)"));
    auto* line = s.object<QLineEdit>("l");
    QVERIFY(get_slot(line, "textChanged(const QString&)"));
    QCOMPARE(
        get_slot(line, "textChanged(const QString&)"), get_slot(line, "textChanged( QString )"));
}

void TestLuaSlots::foreignPropertyIsNoEntry()
{
    Script s;
    // The entries live among the object's dynamic properties, where a script may have put
    // something else under the same name. A value that is not a slot reads as nil, and the next
    // assignment puts a real slot in its place.
    QCOMPARE(s.run("o = Spin(); o:setProperty('valueChanged(int)', 7)"), QString());
    QCOMPARE(s.text("o.valueChanged"), QString("nil"));
    QCOMPARE(s.run("o.valueChanged = f; o.value = 2"), QString());
    QCOMPARE(s.text("got"), QString("number:2"));
}

void TestLuaSlots::unsupportedSignalKeepsItsSlot()
{
    Script s;
    Emitter e;
    s.setGlobal("e", &e);
    // The expected warning must be announced before the call that causes it. The slot is stored
    // before the connection is tried, so it remains after connect has returned false.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QObject::connect.*"));
    QCOMPARE(s.text("connect(e, 'unsupported(float)', f)"), QString("false"));
    QVERIFY(get_slot(&e, "unsupported(float)"));
    emit e.unsupported(1.f);
    QCOMPARE(s.number("calls"), 0);
}

void TestLuaSlots::scriptSignals()
{
    Script s;
    // A script signal needs a member function of its name to count as declared. The body is only a
    // mark: emitting goes to the connected targets and does not run it, so its error would reveal
    // a wrong call.
    QCOMPARE(s.run("class 'Job' (Object)\n"
                   "function Job:__init() Object.__init(self) end\n"
                   "function Job:done() error('never called') end\n"
                   "obj = Job()"),
        QString());
    QCOMPARE(s.text("connect(obj, 'done(int)', f)"), QString("true"));
    QCOMPARE(s.run("emit_signal(obj, 'done(int)', 5)"), QString());
    QCOMPARE(s.text("got"), QString("number:5"));
    // The argument list says int, so the fraction is cut off: 2.75 arrives as 2.
    QCOMPARE(s.run("emit_signal(obj, 'done(int)', 2.75)"), QString());
    QCOMPARE(s.text("got"), QString("number:2"));
    QCOMPARE(s.number("calls"), 2);
    // None of these reaches the handler and none raises: no argument, one of the wrong type, one
    // or two too many, a signal without an entry, and nil as signature.
    for (const char* code :
        { "emit_signal(obj, 'done(int)')", "emit_signal(obj, 'done(int)', true)",
            "emit_signal(obj, 'done(int)', 5, 6)", "emit_signal(obj, 'done(int)', 5, 6, 7)",
            "emit_signal(obj, 'other(int)', 5)", "emit_signal(obj, nil)" })
        QCOMPARE(s.run(code), QString());
    QCOMPARE(s.number("calls"), 2);
    // These do raise: a number in place of the signature, and four arguments after it, where three
    // were still accepted above.
    QVERIFY(!s.run("emit_signal(obj, 5)").isEmpty());
    QVERIFY(!s.run("emit_signal(obj, 'done(int)', 1, 2, 3, 4)").isEmpty());

    // Text travels byte for byte.
    QCOMPARE(s.text("connect(obj, 'done(QString)', f)"), QString("true"));
    // The doubled backslash leaves Lua's own decimal escape, one byte of value 233. The expected
    // "2331" is that byte's value followed by the length 1.
    QCOMPARE(s.run("emit_signal(obj, 'done(QString)', '\\233')"), QString());
    QCOMPARE(s.text("string.byte(args[1]) .. #args[1]"), QString("2331"));
    QCOMPARE(s.text("connect(obj, 'done()', f)"), QString("true"));
    QCOMPARE(s.run("calls = 0; emit_signal(obj, 'done()')"), QString());
    QCOMPARE(s.number("calls"), 1);

    // A list no general_signal has: refused, the slot stays.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QObject::connect.*"));
    QCOMPARE(s.text("connect(obj, 'done(double)', f)"), QString("false"));
    QCOMPARE(s.text("slots(obj)"), QString("done(int),done(QString),done(),done(double)"));
    // A toolkit signal's slot has nothing on its general_signal.
    QCOMPARE(
        s.run("calls = 0; sp = Spin{ valueChanged = f }; emit_signal(sp, 'valueChanged(int)', 3)"),
        QString());
    QCOMPARE(s.number("calls"), 0);
}

void TestLuaSlots::signalNamesWithAZeroRaise_data()
{
    // The doubled backslash passes the escape on to Lua, which makes the zero itself, so the text
    // up to it is a signature the object could otherwise accept.
    QTest::addColumn<QString>("code");
    QTest::newRow("connect") << "connect(e, 'text(QString)\\0junk', f)";
    QTest::newRow("connect a script signal") << "connect(e, 'done()\\0junk', f)";
    QTest::newRow("emit") << "emit_signal(e, 'text(QString)\\0junk', 'x')";
}

// The toolkit reads a signature as a C string: one with a zero would name
// the signal up to the zero, and its handler would replace that signal's.
void TestLuaSlots::signalNamesWithAZeroRaise()
{
    QFETCH(QString, code);
    Script s;
    Emitter e;
    s.setGlobal("e", &e);
    const QString error = s.run(code);
    QVERIFY2(error.contains("zero character"), qPrintable(error));
    // The check has to come before anything is stored: an entry left behind would serve the plain
    // signal text(QString), which the emission below tries.
    QCOMPARE(s.text("slots(e)"), QString());
    emit e.text("x");
    QCOMPARE(s.number("calls"), 0);
}

void TestLuaSlots::scriptSignalChecks_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("error");
    // A false member counts as not defined, the same as a missing one, while any other value that
    // is not a function gets its own message.
    QTest::newRow("no member") << ""
                               << "member: done not defined";
    QTest::newRow("false member") << "obj.done = false"
                                  << "member: done not defined";
    QTest::newRow("number member") << "obj.done = 5"
                                   << "member: done is not function";
}

void TestLuaSlots::scriptSignalChecks()
{
    QFETCH(QString, setup);
    QFETCH(QString, error);
    Script s;
    QCOMPARE(s.run("class 'Plain' (Object)\n"
                   "function Plain:__init() Object.__init(self) end\n"
                   "obj = Plain()\n"
                 + setup),
        QString());
    QVERIFY2(s.run("connect(obj, 'done(int)', f)").contains(error),
        qPrintable(s.run("connect(obj, 'done(int)', f)")));
    // The member is checked before the store is touched, so a refused signal leaves no entry.
    QCOMPARE(s.text("slots(obj)"), QString());
}

void TestLuaSlots::slotToSlotAndScriptSlots()
{
    Script s;
    // Both ends are toolkit methods here, so the two are connected directly and neither object
    // gets a stored slot.
    QCOMPARE(s.run("a = Spin(); b = Spin()\n"
                   "ok = connect(a, 'valueChanged(int)', b, 'setValue(int)')\n"
                   "a.value = 9"),
        QString());
    QCOMPARE(s.text("ok"), QString("true"));
    QCOMPARE(s.number("b.value"), 9);
    QCOMPARE(s.text("slots(a) .. slots(b)"), QString());

    // A method written in Lua needs a stored slot to receive the call. It is kept on the receiver
    // under the slot's signature, which is why slots(a) stays empty and obj lists onValue(int) and
    // ping(). As usual in Qt, a slot may take fewer arguments than the signal gives.
    QCOMPARE(s.run("class 'Listener' (Object)\n"
                   "function Listener:__init() Object.__init(self) end\n"
                   "function Listener:onValue(v) got = describe(self, v); me = self end\n"
                   "function Listener:ping() pings = (pings or 0) + 1 end\n"
                   "function Listener:done() end\n"
                   "obj = Listener()\n"
                   "ok = connect(a, 'valueChanged(int)', obj, 'onValue(int)')\n"
                   "ok2 = connect(a, 'valueChanged(int)', obj, 'ping()')\n"
                   "a.value = 4"),
        QString());
    QCOMPARE(s.text("ok and ok2"), QString("true"));
    QCOMPARE(s.text("got"), QString("Object,number:4"));
    QCOMPARE(s.text("rawequal(me, obj)"), QString("true"));
    QCOMPARE(s.number("pings"), 1);
    QCOMPARE(s.text("slots(a) .. ';' .. slots(obj)"), QString(";onValue(int),ping()"));

    // A script signal to a toolkit slot, and to a script slot.
    QCOMPARE(s.text("connect(obj, 'done(int)', b, 'setValue(int)')"), QString("true"));
    QCOMPARE(s.run("emit_signal(obj, 'done(int)', 12)"), QString());
    QCOMPARE(s.number("b.value"), 12);
    QCOMPARE(s.text("connect(obj, 'done(int)', obj, 'onValue(int)')"), QString("true"));
    QCOMPARE(s.run("emit_signal(obj, 'done(int)', 13)"), QString());
    QCOMPARE(s.text("got"), QString("Object,number:13"));

    // The receiver's method is checked first.
    QVERIFY(s.run("connect(a, 'valueChanged(int)', obj, 'missing(int)')")
                .contains("member: missing not defined"));
    QVERIFY(s.run("connect(a, 'nothing(int)', b, 'setValue(int)')")
                .contains("member: nothing not defined"));
}

void TestLuaSlots::nullObjectsRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    QTest::newRow("connect nil") << "connect(nil, 'clicked()', f)"
                                 << "parameter 1 is not a valid object";
    QTest::newRow("connect number") << "connect(5, 'clicked()', f)"
                                    << "parameter 1 is not a valid object";
    QTest::newRow("emit nil") << "emit_signal(nil, 'done()')"
                              << "parameter 1 is not a valid object";
    QTest::newRow("sender nil") << "connect(nil, 'valueChanged(int)', s, 'setValue(int)')"
                                << "parameter 1 is not a valid object";
    QTest::newRow("receiver nil") << "connect(s, 'valueChanged(int)', nil, 'setValue(int)')"
                                  << "parameter 3 is not a valid object";
    QTest::newRow("deleted object") << "connect(d, 'valueChanged(int)', f)"
                                    << "deleted";
}

void TestLuaSlots::nullObjectsRaise()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    Script s;
    // The object is pushed while alive and then deleted, so the global d is still a bound value
    // whose object is gone. This must give an error that differs from the one for nil or a number.
    auto* gone = new QSpinBox;
    s.setGlobal("d", gone);
    delete gone;
    QCOMPARE(s.run("s = Spin()"), QString());
    const QString message = s.run(code);
    QVERIFY2(message.contains(error), qPrintable(message));
}

void TestLuaSlots::callsInsideACoroutine()
{
    Script s;
    // The calls run on the coroutine's own stack, which also holds x, y and z, and after a yield
    // and a resume. Two calls of f are expected: one from emit_signal with 5 and one from s.value
    // = 6. Plain has no member done, so its connect raises inside pcall.
    QCOMPARE(s.run("class 'Job' (Object)\n"
                   "function Job:__init() Object.__init(self) end\n"
                   "function Job:done() end\n"
                   "class 'Plain' (Object)\n"
                   "function Plain:__init() Object.__init(self) end\n"
                   "results = {}\n"
                   "co = coroutine.wrap(function(x, y, z)\n"
                   "  local obj = Job()\n"
                   "  results[1] = connect(obj, 'done(int)', f)\n"
                   "  coroutine.yield()\n"
                   "  emit_signal(obj, 'done(int)', 5)\n"
                   "  local s = Spin{ valueChanged = f }\n"
                   "  s.value = 6\n"
                   "  results[2] = pcall(connect, Plain(), 'done(int)', f)\n"
                   "  results[3] = select(2, pcall(connect, nil, 'clicked()', f))\n"
                   "end)\n"
                   "co(1, 2, 3); co()"),
        QString());
    QCOMPARE(s.text("results[1]"), QString("true"));
    QCOMPARE(s.number("calls"), 2);
    QCOMPARE(s.text("got"), QString("number:6"));
    QCOMPARE(s.text("results[2]"), QString("false"));
    QVERIFY(s.text("results[3]").contains("parameter 1 is not a valid object"));
}

void TestLuaSlots::closedStateIsNeverCalled()
{
    // Created by the test and not by the script, so it outlives the state together with the slot
    // stored on it. That slot is then left with a target whose state is closed.
    auto* spin = new QSpinBox;
    {
        Script s;
        s.setGlobal("s", spin);
        QCOMPARE(s.text("connect(s, 'valueChanged(int)', f)"), QString("true"));
        spin->setValue(1);
        QCOMPARE(s.number("calls"), 1);
        s.close();
    }
    spin->setValue(2); // the state is gone: nothing is called
    // The slot is still stored on the spin box after the state has closed, and goes only with its
    // owner below.
    QPointer<QLuaSlot> slot = get_slot(spin, "valueChanged(int)");
    QVERIFY(slot);
    delete spin; // releases nothing in the closed state
    QVERIFY(!slot);
}

void TestLuaSlots::destroyedDuringCloseCallsNothing()
{
    // The marker outlives the state and counts the calls that got through.
    QSpinBox marker;
    Script s;
    s.setGlobal("marker", &marker);
    // The direct call to hit() proves that the counter works: it makes the marker 1. Each later
    // check expects 1 again, so a single handler run by a collected or closing object would show.
    QCOMPARE(s.run("function hit() marker.value = marker.value + 1 end\n"
                   "w = Widget(); connect(w, 'destroyed()', hit)\n"
                   "gone = Spin(); connect(gone, 'destroyed()', hit)\n"
                   "hit()"),
        QString());
    QCOMPARE(marker.value(), 1);
    // Collected: deleted by its finaliser, where no script code may run.
    QCOMPARE(s.run("gone = nil; collectgarbage(); collectgarbage()"), QString());
    QCOMPARE(marker.value(), 1);

    QPointer<QWidget> w = s.object<QWidget>("w");
    QPointer<QLuaSlot> slot = get_slot(w.data(), "destroyed()");
    QVERIFY(slot);
    s.close();
    QVERIFY(!w);
    QVERIFY(!slot);
    QCOMPARE(marker.value(), 1);
}

void TestLuaSlots::oneShotSlotAfterClose()
{
    QPointer<QLuaSlot> fired, pending;
    {
        Script s;
        // The last argument makes a slot for one call: after it has run, it deletes itself. Nobody
        // else owns these two, so the one that is not called has to survive the closing of its
        // state.
        fired = new QLuaSlot(lq_hold(s.eval("f")), "timeout()", true);
        pending = new QLuaSlot(lq_hold(s.eval("f")), "timeout()", true);
        QMetaObject::invokeMethod(fired, "general_slot");
        QCOMPARE(s.number("calls"), 1);
        s.close();
    }
    deferredDeletes();
    QVERIFY(!fired);
    QVERIFY(pending);
    // Its state is closed, so no Lua code runs, but the call still uses the slot up: it asks for
    // its deletion, which happens at the next deferredDeletes().
    QMetaObject::invokeMethod(pending, "general_slot");
    QVERIFY(pending);
    deferredDeletes();
    QVERIFY(!pending);
}

void TestLuaSlots::slotOverwritingItsOwnProperty()
{
    Script s;
    // The handler puts a number over the property that holds its own slot, dropping the store's
    // reference while the slot is running, and collects garbage on top. It must still finish,
    // which after shows.
    QCOMPARE(s.run("o = Spin()\n"
                   "o.valueChanged = function(v) o:setProperty('valueChanged(int)', 1); "
                   "collectgarbage(); after = v end"),
        QString());
    auto* spin = s.object<QSpinBox>("o");
    QPointer<QLuaSlot> slot = get_slot(spin, "valueChanged(int)");
    spin->setValue(3);
    QCOMPARE(s.number("after"), 3);
    QCOMPARE(s.text("o.valueChanged"), QString("nil"));
    QVERIFY(slot); // released inside its own call: it goes afterwards
    deferredDeletes();
    QVERIFY(!slot);
    // The connection went with the slot, so this change calls nothing and after keeps its 3.
    QCOMPARE(s.run("o.value = 4"), QString());
    QCOMPARE(s.number("after"), 3);
}

void TestLuaSlots::slotCollectingItsEmitter()
{
    Script s;
    // The handler drops the only Lua reference to the widget that is emitting and collects it at
    // once. Deleting it there would return into a destroyed object, so the finaliser has to put
    // the deletion off.
    QCOMPARE(s.run("w = Spin()\n"
                   "w.valueChanged = function(v) w = nil; collectgarbage(); collectgarbage(); "
                   "seen = v end"),
        QString());
    QPointer<QSpinBox> spin = s.object<QSpinBox>("w");
    // Emitted from outside, so no Lua call keeps the value on its stack.
    spin->setValue(5);
    QCOMPARE(s.number("seen"), 5);
    QVERIFY(spin); // deferred, not freed inside its own emission
    deferredDeletes();
    QVERIFY(!spin);

    // An event filter collecting its own widget: the same.
    QCOMPARE(
        s.run("v = Widget()\n"
              "v.eventFilter = function(o, e) n = 1; v = nil; collectgarbage(); return false end"),
        QString());
    QPointer<QWidget> watched = s.object<QWidget>("v");
    QTest::mousePress(watched.data(), Qt::LeftButton);
    QCOMPARE(s.number("n"), 1);
    QVERIFY(watched);
    deferredDeletes();
    QVERIFY(!watched);
}

void TestLuaSlots::litePtrCopiesDeleteOnce()
{
    QPointer<QObject> object = new QObject;
    {
        lite_ptr<QObject> a(object.data());
        QCOMPARE(a.use_count(), 1);
        {
            lite_ptr<QObject> b(a);
            lite_ptr<QObject> c;
            c = b;
            // Assigning to itself must not release the object on the way. The count stays at
            // three: a, b and c.
            c = c;
            QCOMPARE(a.use_count(), 3);
        }
        QVERIFY(object);
        QCOMPARE(a.use_count(), 1);
        QVariant v = QVariant::fromValue(auto_slot(new QLuaSlot("x()", false)));
        QVariant w = v;
        QCOMPARE(v.value<auto_slot>().use_count(), 2);
    }
    // The inner copies lowered the count without deleting. Only when a, the last holder, left the
    // outer block was the object deleted.
    QVERIFY(!object);
    QCOMPARE(QMetaType::fromName("auto_slot"), QMetaType::fromType<auto_slot>());
}

void TestLuaSlots::slotOfAnEarlierStateCallsNothing()
{
    // The emitter outlives the first state, and with it the slot stored there and its connection.
    // The first emission in the second state therefore still reaches that old slot.
    Emitter e;
    {
        Script first;
        first.setGlobal("e", &e);
        QCOMPARE(first.text("connect(e, 'big(qint64)', f)"), QString("true"));
    }
    Script second;
    second.setGlobal("e", &e);
    QCOMPARE(second.run("e2 = e"), QString());
    emit e.big(3);
    QCOMPARE(second.number("calls"), 0);
    // The stored slot serves the second state once it is given a target
    // there; connect adds its connection to the one already made.
    QCOMPARE(second.text("connect(e, 'big(qint64)', f)"), QString("true"));
    emit e.big(4);
    // One emission of 4 arrives over both connections, the one made in the first state and the one
    // just added, and both lead to the same slot.
    QCOMPARE(second.number("calls"), 2);
}

void TestLuaSlots::hostRegistersTheGlobals()
{
    QPointer<QWidget> w;
    {
        // Uses the host's own script class and not the fixture, so connect and Widget are there
        // only if QScript registers them itself.
        QScript run;
        run.fromString("n = 0; w = Widget(); "
                       "ok = connect(w, 'destroyed()', function() n = n + 1 end)");
        luabind::object ok = luabind::globals(run.L)["ok"];
        QCOMPARE(luabind::object_cast<bool>(ok), true);
        w = luabind::object_cast<QWidget*>(luabind::globals(run.L)["w"]);
        QVERIFY(w);
    }
    // Leaving the block destroys the script and with it the widget its Lua value owned, while a
    // handler is still connected to destroyed().
    QVERIFY(!w);
}

// Emitter and TestLuaSlots carry Q_OBJECT in a source file, so the moc output has to be included
// here, after both classes are defined.
TQ_EDITOR_TEST_MAIN(TestLuaSlots)
#include "tst_luaslots.moc"
