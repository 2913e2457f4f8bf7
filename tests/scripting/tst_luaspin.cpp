// Number inputs and date values for scripts: the spin boxes' table keys
// (three levels, case-blind keys, values only of the right Lua type), their
// signal properties, and Date, Time and DateTime as plain values with the
// date formats scripts were written for.
#include "editormain.h"
#include "luafixture.h"
#include "scripting/lua_qspin.h"
#include "scripting/script.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

namespace {

// A Lua state with the spin box and date classes registered, plus two helpers that read results
// back. Tests build it as a local, so globals such as e or v set by one row don't reach the next.
class Script : public LuaFixture
{
public:
    Script()
    {
        // Base classes are registered before the classes that derive from them, since luabind
        // looks up a base while it registers the derived class. Keep that order when adding a
        // widget.
        add(lqobject());
        add(lqwidget());
        add(lqabstractspinbox());
        add(lqspinbox());
        add(lqdoublespinbox());
        add(lqdate());
        add(lqtime());
        add(lqdatetime());
    }
    // The value of `expression` as tostring shows it; "nil:" and the error
    // when it failed.
    QString text(const QString& expression)
    {
        const luabind::object v = eval(expression);
        // A plain nil without an error gives exactly "nil:", which a test can tell from an empty
        // string result, "".
        if (!v.is_valid() || luabind::type(v) == LUA_TNIL)
            return "nil:" + lastError;
        // Lua's own tostring honours a class's __tostring, so a date comes out in its text form
        // and a number as scripts would print it. The function goes on the stack first, then its
        // argument; the call replaces both with one result.
        lua_getglobal(L, "tostring");
        v.push(L);
        lua_call(L, 1, 1);
        // The characters belong to the Lua string on the stack, so they are copied into the
        // QString before the pop lets the collector have them.
        const QString t = QString::fromLatin1(lua_tostring(L, -1));
        lua_pop(L, 1);
        return t;
    }
    // Hands out the plain pointer behind a script value and keeps nothing alive. A widget with
    // neither a parent nor a script variable goes at the next collection, so don't collect between
    // this call and the use of the pointer.
    QWidget* widget(const QString& expression)
    {
        return luabind::object_cast<QWidget*>(eval(expression));
    }
};

} // namespace

// Qt Test calls the private slots. One ending in _data fills the table for the slot of the same
// name, which then runs once per row with its columns fetched by name. A new case is therefore
// usually just a new row of script text and expected result.
class TestLuaSpin : public QObject
{
    Q_OBJECT
private slots:
    void tableKeys_data();
    void tableKeys();
    void keysOfOneLevelApplyInTraversalOrder();
    void valueBeforeItsLimitsInTheTable_data();
    void valueBeforeItsLimitsInTheTable();
    void constructorsAndParents();
    void readOnlyPropertiesRaise_data();
    void readOnlyPropertiesRaise();
    void methodsReachTheToolkit();
    void signalPropertiesConnectAndSwap();
    void tableMadeSpinBoxGoesWithItsParent();

    void dateValues_data();
    void yearsPastTheIntegerRangeRaise_data();
    void yearsPastTheIntegerRangeRaise();
    void dateValues();
    void numberFormatsMeanTheOldLocaleFormats_data();
    void numberFormatsMeanTheOldLocaleFormats();
    void timeSpecOutsideZeroToThreeRaises_data();
    void timeSpecOutsideZeroToThreeRaises();
    void timeWorksAsAStopwatch();
    void slotsHandDatesAsValues();
    void everyScriptStateHasTheClasses();
};

// The expressions build an object from a table and read one property back, compared as tostring
// text. Where a value has the wrong Lua type, the expected text is the property's default: the key
// is skipped without an error.
void TestLuaSpin::tableKeys_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    // An untouched QSpinBox has a maximum of 99, so reading 500 shows that the upper-case key was
    // applied.
    QTest::newRow("key ignores case") << "IntEdit{ MAX = 500 }.maximum" << "500";
    QTest::newRow("min alias") << "IntEdit{ min = -5 }.minimum" << "-5";
    QTest::newRow("maximum reads max") << "IntEdit{ maximum = 40 }.max" << "40";
    // Lua turns '5' into a number wherever arithmetic asks for one; the table key must look at the
    // actual type, so the value stays 0.
    QTest::newRow("string is no integer") << "IntEdit{ value = '5' }.value" << "0";
    QTest::newRow("number is no string") << "IntEdit{ prefix = 5 }.prefix" << "";
    QTest::newRow("string is no boolean") << "IntEdit{ wrapping = 'yes' }.wrapping" << "false";
    // A positional entry has a number for its key. It must be passed over without stopping the
    // traversal, so that singleStep still arrives.
    QTest::newRow("numeric key is no name") << "IntEdit{ [1] = 5, singleStep = 3 }.singleStep"
                                            << "3";
    // The text property includes the prefix and suffix around the number; cleanText in the next
    // row leaves them out.
    QTest::newRow("prefix and suffix") << "IntEdit{ prefix = '$', suffix = ' kg', value = 4 }.text"
                                       << "$4 kg";
    QTest::newRow("clean text") << "IntEdit{ prefix = '$', value = 4 }.cleanText" << "4";
    QTest::newRow("float decimals") << "FloatEdit{ decimals = 3, value = 2.5 }.decimals" << "3";
    QTest::newRow("float value") << "FloatEdit{ decimals = 3, value = 2.5 }.value" << "2.5";
    // The fraction tells a double from an int: a limit passed through an int would read back as
    // 1000. It fits the default two decimals, so the toolkit's rounding leaves it alone.
    QTest::newRow("float maximum is a double") << "FloatEdit{ max = 1000.25 }.maximum"
                                               << "1000.25";
    QTest::newRow("float step") << "FloatEdit{ singleStep = 0.5 }.singleStep" << "0.5";
    QTest::newRow("button symbols") << "IntEdit{ buttonSymbols = 2 }.buttonSymbols" << "2";
    // Flags are combined by adding them, 4 + 128 = 132, and the whole sum has to come back, not
    // just one of its parts.
    QTest::newRow("alignment flags") << "IntEdit{ alignment = 4 + 128 }.alignment" << "132";
    QTest::newRow("correction mode") << "FloatEdit{ correctionMode = 1 }.correctionMode" << "1";
    // Four keys of the abstract level in one table, one of which is read back. keyboardTracking is
    // on by default, so "false" can only come from the table.
    QTest::newRow("abstract booleans")
        << "AbstractSpinBox{ readOnly = true, frame = false, accelerated = true,"
           " keyboardTracking = false }.keyboardTracking"
        << "false";
    // A key that belongs to QWidget rather than to a spin box class, given in the same table.
    QTest::newRow("widget level") << "IntEdit{ enabled = false }.enabled" << "false";
    // Calling an existing object with a table applies the keys and returns that object. rawequal
    // compares identity without metamethods; if it failed, the expression would give "false"
    // instead of 7.
    QTest::newRow("call form returns the object")
        << "(function() local e = IntEdit() return rawequal(e{ value = 7 }, e) and e.value end)()"
        << "7";
    // The limit is in force by the time e.value is assigned, so 300 is within range; against the
    // default maximum it would become 99.
    QTest::newRow("value after construction ignores order")
        << "(function() local e = IntEdit{ max = 500 } e.value = 300 return e.value end)()"
        << "300";
}

void TestLuaSpin::tableKeys()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    Script s;
    // A script error shows up in the failure message, because text() puts it behind "nil:".
    QCOMPARE(s.text(expression), expected);
}

// Lua leaves the traversal order of a table open, so when two names of one property stand in the
// same table either may be applied last. Both carry -2 here, which makes the result the same in
// either order.
void TestLuaSpin::keysOfOneLevelApplyInTraversalOrder()
{
    Script s;
    // Both names of one property apply.
    QCOMPARE(s.run("f = FloatEdit{ min = -2, minimum = -2 }"), QString());
    QCOMPARE(s.text("f.min"), QStringLiteral("-2"));
    // Buttons hidden as the script asked.
    auto* box = qobject_cast<QAbstractSpinBox*>(s.widget("IntEdit{ buttonSymbols = 2 }"));
    QVERIFY(box);
    QCOMPARE(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
}

// The toolkit clamps a value to the limits in force and rounds it to the
// decimals in force: a table whose traversal meets the value first still
// opens at the value it asks for, as does the opposite order.
void TestLuaSpin::valueBeforeItsLimitsInTheTable_data()
{
    // Values and limits are separate columns so that the check can have them met in either order.
    // The check column is a Lua condition on the finished object, which it calls o.
    QTest::addColumn<QString>("constructor");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("limits");
    QTest::addColumn<QString>("check");
    QTest::newRow("int maximum") << "IntEdit"
                                 << "{ value = 300 }"
                                 << "{ maximum = 500 }"
                                 << "o.value == 300 and o.maximum == 500";
    // The default minimum is 0, so -20 applied too early would be raised to 0 and lowering the
    // minimum afterwards would not bring it back.
    QTest::newRow("int minimum alias") << "IntEdit"
                                       << "{ value = -20 }"
                                       << "{ min = -50 }"
                                       << "o.value == -20 and o.minimum == -50";
    // Applied in the written order, 650 would be cut to 99, then lifted to 600 by the new minimum,
    // and stay there when the maximum becomes 700. Only a value set after both limits gives 650.
    QTest::newRow("int range above the default")
        << "IntEdit"
        << "{ value = 650 }"
        << "{ minimum = 600, MAX = 700 }"
        << "o.value == 650 and o.minimum == 600 and o.maximum == 700";
    // With the default maximum of 99.99 still in force, 300.5 would be cut to 99.99.
    QTest::newRow("float maximum") << "FloatEdit"
                                   << "{ value = 300.5 }"
                                   << "{ maximum = 500 }"
                                   << "o.value == 300.5 and o.maximum == 500";
    // Decimals count as a limit too: at the default two places 2.125 loses its last digit, and
    // setting decimals to 3 later cannot restore it.
    QTest::newRow("float decimals and maximum")
        << "FloatEdit"
        << "{ value = 2.125 }"
        << "{ decimals = 3, max = 5 }"
        << "o.value == 2.125 and o.decimals == 3 and o.maximum == 5";
    // Too early, -7.25 would be raised to the default minimum 0 and then pulled down to the new
    // maximum, ending at -5. The upper-case key also shows that the value is found whatever its
    // case.
    QTest::newRow("float below zero") << "FloatEdit"
                                      << "{ VALUE = -7.25 }"
                                      << "{ minimum = -10, maximum = -5 }"
                                      << "o.value == -7.25 and o.minimum == -10";
}

void TestLuaSpin::valueBeforeItsLimitsInTheTable()
{
    QFETCH(QString, constructor);
    QFETCH(QString, values);
    QFETCH(QString, limits);
    QFETCH(QString, check);
    checkValuesBeforeLimits<Script>(constructor, values, limits, check);
}

void TestLuaSpin::constructorsAndParents()
{
    Script s;
    // A parent may be given, given as nil, or left out; the last two both make a box without a
    // parent.
    QCOMPARE(s.run("w = Widget() a = IntEdit(w) b = FloatEdit(w) c = AbstractSpinBox(w)"
                   " n = IntEdit(nil) p = FloatEdit()"),
        QString());
    QWidget* w = s.widget("w");
    for (const char* name : { "a", "b", "c" })
        QCOMPARE(s.widget(name)->parentWidget(), w);
    // The casts check that scripts get the toolkit's own classes, not merely some widget that has
    // the right properties.
    QVERIFY(qobject_cast<QSpinBox*>(s.widget("a")));
    QVERIFY(qobject_cast<QDoubleSpinBox*>(s.widget("b")));
    QVERIFY(!s.widget("n")->parentWidget());
    QVERIFY(!s.widget("p")->parentWidget());
    // A surplus argument is not ignored: no constructor takes a parent and a number, so luabind
    // raises.
    QVERIFY(s.run("IntEdit(w, 0)").contains("No matching overload found"));
}

void TestLuaSpin::readOnlyPropertiesRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("property");
    QTest::newRow("text") << "IntEdit().text = 'x'" << "text";
    QTest::newRow("clean text") << "FloatEdit().cleanText = 'x'" << "cleanText";
    QTest::newRow("abstract text") << "AbstractSpinBox().text = 'x'" << "text";
    // The parts of a date can only be read one by one; a script changes them together through
    // setDate, which can refuse an impossible combination.
    QTest::newRow("date year") << "Date(2012, 3, 4).year = 5" << "year";
    QTest::newRow("time elapsed") << "Time().elapsed = 5" << "elapsed";
    QTest::newRow("date time validity") << "DateTime().isValid = true" << "isValid";
}

void TestLuaSpin::readOnlyPropertiesRaise()
{
    QFETCH(QString, code);
    QFETCH(QString, property);
    Script s;
    // QVERIFY2 evaluates its message even when the check passes, so the code runs twice. A row
    // must therefore raise the same error when it is repeated in the same state.
    QVERIFY2(s.run(code).contains(QStringLiteral("property '%1' is read only").arg(property)),
        qPrintable(s.run(code)));
}

// The numbers follow one box through its range 0 to 10: setValue(20) is cut to 10, stepDown gives
// 9, stepBy(-3) gives 6 and stepUp gives 7. Its special text "none" replaces the number while the
// value equals the minimum, hence the setValue(0) before h is read.
void TestLuaSpin::methodsReachTheToolkit()
{
    Script s;
    QCOMPARE(s.run("e = IntEdit() e:setRange(0, 10) e:setValue(20) a = e.value"
                   " e:stepDown() b = e.value e:stepBy(-3) c = e.value e:stepUp() d = e.value"
                   " f = FloatEdit() f:setRange(0, 1) f:setValue(0.25) g = f.value"
                   " e:setSpecialValueText('none') e:setValue(0) h = e.text"),
        QString());
    QCOMPARE(s.text("a"), QStringLiteral("10"));
    QCOMPARE(s.text("b"), QStringLiteral("9"));
    QCOMPARE(s.text("c"), QStringLiteral("6"));
    QCOMPARE(s.text("d"), QStringLiteral("7"));
    QCOMPARE(s.text("g"), QStringLiteral("0.25"));
    QCOMPARE(s.text("h"), QStringLiteral("none"));
    // Moving to 5 first takes the box off its minimum, so it shows a number rather than the
    // special text. clear() then empties the line but would keep a prefix or suffix; this box has
    // neither.
    QCOMPARE(s.run("e:setValue(5) e:selectAll() e:clear()"), QString());
    QCOMPARE(qobject_cast<QSpinBox*>(s.widget("e"))->text(), QString());
}

void TestLuaSpin::signalPropertiesConnectAndSwap()
{
    Script s;
    // The handlers add their own letter to the value, so the list tells which function ran, in
    // what order and with what argument. Assigning 5 to the last box's signal must pass without an
    // error as well.
    QCOMPARE(s.run("calls = {} function f(v) calls[#calls + 1] = 'f' .. v end"
                   " function g(v) calls[#calls + 1] = 'g' .. v end"
                   " e = IntEdit{ valueChanged = f } x = FloatEdit{ valueChanged = f }"
                   " a = AbstractSpinBox{ editingFinished = function() done = (done or 0) + 1 end }"
                   " silent = IntEdit() before = silent.valueChanged silent.valueChanged = 5"),
        QString());
    // Reading a signal property gives back the very function the script stored, not a wrapper
    // around it.
    QCOMPARE(s.text("rawequal(e.valueChanged, f)"), QStringLiteral("true"));
    // Before a function is assigned the property is nil, and reading it is no error.
    QCOMPARE(s.text("before"), QStringLiteral("nil:"));
    auto* e = qobject_cast<QSpinBox*>(s.widget("e"));
    auto* x = qobject_cast<QDoubleSpinBox*>(s.widget("x"));
    // setValue emits valueChanged only when the value really changes, so the numbers differ from
    // the boxes' current ones. The handler has run by the time setValue returns.
    e->setValue(7);
    x->setValue(2.5);
    // One entry per change also shows that each box is connected once; a doubled connection would
    // add a second f7.
    QCOMPARE(s.text("table.concat(calls, ',')"), QStringLiteral("f7,f2.5"));
    // Another function takes over the same connection.
    QCOMPARE(s.run("e.valueChanged = g calls = {}"), QString());
    // The list was emptied together with the swap, so "g8" alone proves both that g is called and
    // that f no longer is.
    e->setValue(8);
    QCOMPARE(s.text("table.concat(calls, ',')"), QStringLiteral("g8"));
    QCOMPARE(s.text("rawequal(e.valueChanged, g)"), QStringLiteral("true"));
    // A number as the first value connects nothing.
    qobject_cast<QSpinBox*>(s.widget("silent"))->setValue(3);
    QCOMPARE(s.text("silent.valueChanged"), QStringLiteral("nil:"));
    QCOMPARE(s.text("table.concat(calls, ',')"), QStringLiteral("g8"));
    // The signal is emitted by hand because the toolkit sends it only on Return or loss of focus,
    // and this box is never shown.
    emit qobject_cast<QAbstractSpinBox*>(s.widget("a"))->editingFinished();
    QCOMPARE(s.text("done"), QStringLiteral("1"));
}

void TestLuaSpin::tableMadeSpinBoxGoesWithItsParent()
{
    // Run under the address sanitizer: the parent deletes the box once, and
    // collecting its value afterwards touches nothing.
    Script s;
    // The boxes are made without a parent, so the script owns them at first; assigning parent
    // afterwards must hand them over to w.
    QCOMPARE(s.run("w = Widget() e = IntEdit{ value = 3 } e.parent = w"
                   " f = FloatEdit{ value = 1 } f.parent = w"),
        QString());
    // A QPointer turns null when its widget is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<QWidget> e = s.widget("e");
    QPointer<QWidget> f = s.widget("f");
    // Only f loses its script variable; e keeps its own for the later check. The first collection
    // runs the finalizers, the second frees what they left behind.
    QCOMPARE(s.run("f = nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(f); // the parent keeps it
    // The window is deleted from C++, as the editor might do, and takes both children with it
    // while the script still holds values for w and e.
    delete s.widget("w");
    QVERIFY(e.isNull());
    QVERIFY(f.isNull());
    // The value outlives its widget. Using it must end in a script error that says so, not in a
    // call through a dead pointer.
    QVERIFY(s.run("e:stepUp()").contains("deleted"));
    // Dropping the values now runs their finalizers on widgets that are already gone; deleting
    // them again here would be a double free.
    QCOMPARE(s.run("e = nil w = nil collectgarbage() collectgarbage()"), QString());
    // Without a parent, collection deletes it.
    QPointer<QWidget> lone = s.widget("FloatEdit{ decimals = 1 }");
    // Nothing in the script refers to this box, and it still exists only because no collection has
    // run yet.
    QVERIFY(lone);
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    QVERIFY(lone.isNull());
}

void TestLuaSpin::dateValues_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    // Rows that compare inside the script expect this. It spares them spelling out a text form or
    // a large number that tostring might shorten.
    const QString same = "true";
    // Text forms.
    QTest::newRow("tostring is the text format")
        << "tostring(Date(2012, 3, 4)) == Date(2012, 3, 4):toString()"
           " and Date(2012, 3, 4):toString() == Date(2012, 3, 4):toString(0)"
        << same;
    QTest::newRow("iso") << "Date(2012, 3, 4):toString(1)" << "2012-03-04";
    // The format argument may be a number or a pattern string; both must reach the same date.
    QTest::newRow("two readings compare equal")
        << "Date.fromString('2012-03-04', 1) == Date.fromString('04.03.2012', 'dd.MM.yyyy')"
        << same;
    QTest::newRow("text round trip")
        << "Date.fromString(tostring(Date(2012, 3, 4))) == Date(2012, 3, 4)" << same;
    QTest::newRow("unreadable text") << "Date.fromString('nonsense', 1).isNull" << same;
    // A pattern gives English names on whatever system the test runs, unlike the name functions in
    // the next rows, whose expected text is taken from the system locale.
    QTest::newRow("pattern months in English") << "Date(2012, 3, 4):toString('MMMM ddd')"
                                               << "March Sun";
    QTest::newRow("month name") << "Date.longMonthName(3)"
                                << QLocale::system().monthName(3, QLocale::LongFormat);
    QTest::newRow("short day name") << "Date.shortDayName(7)"
                                    << QLocale::system().dayName(7, QLocale::ShortFormat);
    // A month number out of range gives an empty string, not nil and not an error.
    QTest::newRow("no thirteenth month") << "Date.shortMonthName(13)" << "";
    // Arithmetic and copies.
    QTest::newRow("add months clamps the day")
        << "Date(2012, 1, 31):addMonths(1):toString('yyyy-MM-dd')" << "2012-02-29";
    // The add methods return a new date, so a call whose result is dropped changes nothing. Only
    // the set methods alter their object.
    QTest::newRow("add months leaves its object")
        << "(function() local d = Date(2012, 1, 31) d:addMonths(1) return d.day end)()" << "31";
    // 2012 is a leap year: two days after 28 February come the 29th and then 1 March.
    QTest::newRow("add days") << "Date(2012, 2, 28):addDays(2):toString(1)" << "2012-03-01";
    QTest::newRow("add years") << "Date(2012, 2, 29):addYears(1):toString(1)" << "2013-02-28";
    // Weekdays count from Monday as 1, so this Sunday is 7.
    QTest::newRow("weekday") << "Date(2012, 3, 4):dayOfWeek()" << "7";
    // 31 days of January, 29 of February and 4 of March make 64.
    QTest::newRow("day of year") << "Date(2012, 3, 4):dayOfYear()" << "64";
    QTest::newRow("days in month") << "Date(2012, 2, 1):daysInMonth()" << "29";
    QTest::newRow("days in year") << "Date(2012, 2, 1):daysInYear()" << "366";
    // The count runs from the object to the argument, so an earlier argument gives a negative
    // number: from 4 March back over the 29th to 28 February is -5.
    QTest::newRow("days to") << "Date(2012, 3, 4):daysTo(Date(2012, 2, 28))" << "-5";
    QTest::newRow("julian day") << "Date(2012, 3, 4):toJulianDay()" << "2455991";
    QTest::newRow("from julian day") << "Date.fromJulianDay(2455991) == Date(2012, 3, 4)" << same;
    // Day counts past the int range come whole.
    QTest::newRow("julian day past 2^31") << "Date(6000000, 1, 1):toJulianDay() > 2^31" << same;
    // About 2147483647 x 365.2425, or 7.8e11 days, well above 2^38 (2.7e11). A Lua number holds
    // such a count exactly, being a double.
    QTest::newRow("julian day of the last int year")
        << "Date(2147483647, 12, 31):toJulianDay() > 2^38" << same;
    // 6000000 years are about 2191 million days, just over 2^31 (2147 million). The count goes out
    // to the script and back in, so both directions have to be wider than an int.
    QTest::newRow("from a julian day past 2^31")
        << "Date.fromJulianDay(Date(6000000, 1, 1):toJulianDay()) == Date(6000000, 1, 1)" << same;
    QTest::newRow("days to past 2^31")
        << "Date(1, 1, 1):daysTo(Date(6000000, 1, 1)) > 2^31" << same;
    QTest::newRow("date time days to past 2^31")
        << "DateTime(Date(1, 1, 1)):daysTo(DateTime(Date(6000000, 1, 1))) > 2^31" << same;
    // The 130 years between the two dates are about 4102 million seconds, nearly twice what an int
    // holds.
    QTest::newRow("date time seconds to past 2^31")
        << "DateTime(Date(1970, 1, 1)):secsTo(DateTime(Date(2100, 1, 1))) > 2^31" << same;
    QTest::newRow("add years near the end of the range")
        << "Date(2147483640, 1, 1):addYears(5).year == 2147483645" << same;
    // The last year an int can hold is still a valid result; one more year raises, as the rows of
    // yearsPastTheIntegerRangeRaise check.
    QTest::newRow("add years to the last int year")
        << "Date(2147483646, 1, 1):addYears(1).year == 2147483647" << same;
    // A month count near the int's end, which the toolkit's own sum carries
    // into a wrong year.
    QTest::newRow("add months near the int's end")
        << "(function() local d = Date(2000, 1, 1):addMonths(2147483647)"
           " return d.year .. ' ' .. d.month end)()"
        << "178958970 8";
    // 2147483647 months are 178956970 years and 7 months. From January of -200000000 that leads to
    // August of -21043030.
    QTest::newRow("date time months near the int's end")
        << "(function() local d = DateTime(Date(-200000000, 1, 1), Time(0, 0), 1)"
           ":addMonths(2147483647).date return d.year .. ' ' .. d.month end)()"
        << "-21043030 8";
    // The calendar goes from year -1 straight to year 1, so the month before January of year 1 is
    // December of year -1. The day, 15, is kept.
    QTest::newRow("add months back over the missing year 0")
        << "(function() local d = Date(1, 1, 15):addMonths(-1)"
           " return d.year .. ' ' .. d.month .. ' ' .. d.day end)()"
        << "-1 12 15";
    // Two results joined into one string: 29 February 2012 less 24 months and 31 January 2012 less
    // 11 months. Both land in a February of 28 days, so the day is cut to 28.
    QTest::newRow("add months to a leap day")
        << "Date(2012, 2, 29):addMonths(-24):toString(1) .. Date(2012, 1, 31):addMonths(-11):toString(1)"
        << "2010-02-282011-02-28";
    // 200000000 + 92000000 = 292000000, still inside the roughly 292 million years that 64-bit
    // milliseconds reach, so it must not raise.
    QTest::newRow("date time years near the end of its range")
        << "DateTime(Date(200000000, 1, 1), Time(0, 0), 1):addYears(92000000).date.year"
           " == 292000000"
        << same;
    QTest::newRow("leap year") << "Date.isLeapYear(2012) and not Date.isLeapYear(2011)" << same;
    QTest::newRow("current date is valid") << "Date.currentDate():isValid()" << same;
    // Validity: a static function beside the method of the same name.
    QTest::newRow("static isValid") << "Date.isValid(2012, 2, 29)" << same;
    QTest::newRow("static isValid false") << "Date.isValid(2011, 2, 29)" << "false";
    QTest::newRow("invalid date") << "Date(2011, 2, 29):isValid()" << "false";
    QTest::newRow("null date") << "Date().isNull and not Date():isValid()" << same;
    // An impossible date is reported by the return value, not by an error.
    QTest::newRow("setDate refuses") << "Date(2012, 3, 4):setDate(2011, 2, 29)" << "false";
    // Returning the object itself sends it through tostring, so the toolkit's text form is what it
    // should match.
    QTest::newRow("setDate") << "(function() local d = Date() d:setDate(2000, 1, 2) return d end)()"
                             << QDate(2000, 1, 2).toString(Qt::TextDate);
    QTest::newRow("date order") << "Date(2012, 3, 4) < Date(2012, 3, 5)"
                                   " and Date(2012, 3, 5) >= Date(2012, 3, 4)"
                                << same;
    // Time.
    QTest::newRow("time order") << "Time(10, 30) < Time(11, 0)" << same;
    // Lua has no metamethod for >=; it evaluates a >= b as b <= a, so the one operator has to
    // serve both.
    QTest::newRow("time >= through __le") << "Time(11, 0) >= Time(10, 30)" << same;
    QTest::newRow("time not >=") << "Time(10, 30) >= Time(11, 0)" << "false";
    // Seconds and milliseconds left out of the constructor count as 0.
    QTest::newRow("time <= equal") << "Time(10, 30) <= Time(10, 30, 0, 0)" << same;
    QTest::newRow("time 24 invalid") << "Time.isValid(24, 0, 0)" << "false";
    QTest::newRow("time with ms valid") << "Time.isValid(23, 59, 59, 999)" << same;
    // Time() is a null time, not midnight, and so is not valid.
    QTest::newRow("time method isValid") << "Time(23, 59):isValid() and not Time():isValid()"
                                         << same;
    QTest::newRow("setHMS refuses") << "Time():setHMS(25, 0, 0, 0)" << "false";
    // setHMS answers with a boolean only when milliseconds are given. With three parts it returns
    // no value at all, and select('#') counts 0 where a returned nil would count 1.
    QTest::newRow("setHMS three parts gives nothing") << "select('#', Time():setHMS(25, 0, 0))"
                                                      << "0";
    QTest::newRow("setHMS three parts")
        << "(function() local t = Time() t:setHMS(1, 2, 3) return t:toString('hh:mm:ss.zzz') end)()"
        << "01:02:03.000";
    // Each part gets its own decimal place, 4 + 3 x 10 + 2 x 100 + 1 x 1000 = 1234, so a swapped
    // part would show. The four objects also use the constructors with two, three and four
    // arguments.
    QTest::newRow("time parts") << "Time(1, 2, 3, 4).msec + Time(1, 2, 3).second * 10"
                                   " + Time(1, 2).minute * 100 + Time(1, 2).hour * 1000"
                                << "1234";
    QTest::newRow("time wraps") << "Time(23, 59):addSecs(120):toString('hh:mm')" << "00:01";
    QTest::newRow("time msecs") << "Time(0, 0):addMSecs(1500):toString('ss.zzz')" << "01.500";
    // The time of day wraps round a day, also from a count near the int's end.
    QTest::newRow("time msecs near the int's end")
        << "Time(23, 59, 59):addMSecs(2147483647):toString('hh:mm:ss.zzz')" << "20:31:22.647";
    QTest::newRow("secs to") << "Time(10, 0):secsTo(Time(11, 0))" << "3600";
    QTest::newRow("msecs to") << "Time(10, 0):msecsTo(Time(10, 0, 1))" << "1000";
    QTest::newRow("time from pattern") << "Time.fromString('5.06', 'h.mm') == Time(5, 6)" << same;
    QTest::newRow("time iso") << "Time.fromString('05:06:07', 1):toString(1)" << "05:06:07";
    QTest::newRow("time text") << "tostring(Time(5, 6, 7)) == Time.fromString('05:06:07'):toString()"
                               << same;
    QTest::newRow("null time") << "Time().isNull" << same;
    // DateTime.
    QTest::newRow("epoch in UTC")
        << "DateTime.fromTime_t(0):toUTC():toString('yyyy-MM-dd hh:mm:ss')"
        << "1970-01-01 00:00:00";
    // A time spec of 1 means UTC and 0 means local time; the rows below and the third DateTime
    // argument use the same numbers.
    QTest::newRow("toUTC spec") << "DateTime.fromTime_t(0):toUTC().timeSpec" << "1";
    QTest::newRow("local spec") << "DateTime.fromTime_t(0).timeSpec" << "0";
    QTest::newRow("toTimeSpec") << "DateTime.currentDateTime():toTimeSpec(1).timeSpec" << "1";
    QTest::newRow("toLocalTime")
        << "DateTime(Date(2012, 3, 4), Time(5, 6), 1):toLocalTime().timeSpec" << "0";
    QTest::newRow("setTimeSpec")
        << "(function() local v = DateTime(Date(2012, 3, 4), Time(5, 6)) v:setTimeSpec(1)"
           " return v.timeSpec end)()"
        << "1";
    // Changing the spec keeps the clock reading and gives it a new meaning: 05:06 becomes 05:06
    // UTC. That makes the expected seconds independent of the zone the test runs in.
    QTest::newRow("timeSpec property")
        << "(function() local v = DateTime(Date(2012, 3, 4), Time(5, 6)) v.timeSpec = 1"
           " return v:toTime_t() end)()"
        << "1330837560";
    // 15403 days from 1970 to 4 March 2012 are 1330819200 seconds, and 5 h 6 min add 18360, which
    // makes 1330837560.
    QTest::newRow("seconds since 1970") << "DateTime(Date(2012, 3, 4), Time(5, 6), 1):toTime_t()"
                                        << "1330837560";
    // 4294967295 is 2^32 - 1, the highest count an unsigned 32-bit number can hold; read as a
    // signed int it would become -1.
    QTest::newRow("last unsigned second")
        << "DateTime.fromTime_t(4294967295):toUTC():toString('yyyy-MM-dd hh:mm:ss')"
        << "2106-02-07 06:28:15";
    // Times the unsigned count cannot express all give 4294967295. The same number also stands for
    // the real second in the row above, so a script cannot tell the two apart by the result alone.
    QTest::newRow("before 1970") << "DateTime(Date(1969, 12, 31), Time(23, 59), 1):toTime_t()"
                                 << "4294967295";
    QTest::newRow("after 2106") << "DateTime(Date(2107, 1, 1), Time(0, 0), 1):toTime_t()"
                                << "4294967295";
    QTest::newRow("null has no seconds") << "DateTime():toTime_t()" << "4294967295";
    // setTime_t works on a null value too and makes it valid; 86400 seconds are exactly one day
    // after the start of 1970.
    QTest::newRow("setTime_t")
        << "(function() local v = DateTime() v:setTime_t(86400)"
           " return v:toUTC():toString('yyyy-MM-dd') end)()"
        << "1970-01-02";
    QTest::newRow("date alone is the start of its day")
        << "DateTime(Date(2012, 3, 4)):toString('yyyy-MM-dd hh:mm:ss')" << "2012-03-04 00:00:00";
    QTest::newRow("copy") << "DateTime(DateTime(Date(2012, 3, 4), Time(1, 0))):toString(1)"
                          << "2012-03-04T01:00:00";
    QTest::newRow("validity is a property")
        << "DateTime(Date(2012, 3, 4), Time(1, 0)).isValid and not DateTime().isValid"
           " and DateTime().isNull"
        << same;
    // 5000000000 ms is more than an int can carry. It is 57 days and 75200 seconds, or 20:53:20,
    // and 57 days after 4 March is 30 April.
    QTest::newRow("64-bit milliseconds")
        << "DateTime(Date(2012, 3, 4), Time(0, 0), 1):addMSecs(5000000000)"
           ":toString('yyyy-MM-dd hh:mm:ss')"
        << "2012-04-30 20:53:20";
    // The calls chain because each returns a new value: 31 January 23:00 plus an hour is 1
    // February 00:00, then 2 February, 2 March and 2 March 2013. The Z in the text marks UTC.
    QTest::newRow("add parts")
        << "DateTime(Date(2012, 1, 31), Time(23, 0), 1):addSecs(3600):addDays(1):addMonths(1)"
           ":addYears(1):toString(1)"
        << "2013-03-02T00:00:00Z";
    // Two results in one number: 2 days x 100000 plus 60 seconds.
    QTest::newRow("days and secs to")
        << "DateTime(Date(2012, 3, 4), Time(0, 0), 1):daysTo(DateTime(Date(2012, 3, 6), Time(0, 0), 1))"
           " * 100000 + DateTime(Date(2012, 3, 4), Time(0, 0), 1)"
           ":secsTo(DateTime(Date(2012, 3, 4), Time(0, 1), 1))"
        << "200060";
    QTest::newRow("date time order")
        << "DateTime(Date(2012, 3, 4), Time(1, 0), 1) == DateTime(Date(2012, 3, 4), Time(1, 0), 1)"
           " and DateTime(Date(2012, 3, 4), Time(1, 0), 1)"
           " < DateTime(Date(2012, 3, 4), Time(1, 0), 1):addSecs(1)"
        << same;
    QTest::newRow("date time text round trip")
        << "(function() local v = DateTime(Date(2012, 3, 4), Time(1, 2, 3))"
           " return DateTime.fromString(tostring(v)) == v end)()"
        << same;
    QTest::newRow("date time pattern")
        << "DateTime.fromString('04.03.2012 01:02', 'dd.MM.yyyy hh:mm'):toString(1)"
        << "2012-03-04T01:02:00";
    // The date of a value is a copy; assigning one changes the value.
    QTest::newRow("date is a copy")
        << "(function() local v = DateTime(Date(2012, 3, 4), Time(5, 6)) local d = v.date"
           " d:setDate(2000, 1, 1) return v.date.year end)()"
        << "2012";
    // Since v.date is a copy, changing it in place does nothing to v; assigning a whole date back
    // is the way to change it.
    QTest::newRow("date assigned")
        << "(function() local v = DateTime(Date(2012, 3, 4), Time(5, 6)) v.date = Date(2000, 1, 1)"
           " return v.date.year end)()"
        << "2000";
    QTest::newRow("time assigned")
        << "(function() local v = DateTime(Date(2012, 3, 4), Time(5, 6)) v.time = Time(7, 8)"
           " return v:toString('hh:mm') end)()"
        << "07:08";
    // A boolean is not taken for a format number. The expected "nil:" selects the separate branch
    // in dateValues, which looks for the overload error.
    QTest::newRow("no format of another type") << "Date(2012, 3, 4):toString(true)" << "nil:";
}

void TestLuaSpin::yearsPastTheIntegerRangeRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("add years") << "local d = Date(2147483647, 1, 1):addYears(1)";
    // -2147483647 - 2 = -2147483649, one below the lowest int. The lowest year itself,
    // -2147483648, is still usable, as the row for days back relies on.
    QTest::newRow("add years back") << "local d = Date(-2147483647, 1, 1):addYears(-2)";
    // December plus one month carries into the year 2147483648, so the check has to look at the
    // year after the carry.
    QTest::newRow("add months") << "local d = Date(2147483647, 12, 1):addMonths(1)";
    // 2147483647 months are almost 179 million years, far more than the 647 that remain before the
    // last int year.
    QTest::newRow("add many months") << "local d = Date(2147483000, 1, 1):addMonths(2147483647)";
    QTest::newRow("add days") << "local d = Date(2147483647, 12, 31):addDays(1)";
    QTest::newRow("add days back") << "local d = Date(-2147483648, 1, 1):addDays(-1)";
    // A date and time counts milliseconds in 64 bits: its years end about
    // 292 million years from 1970, long before the int range does.
    const QString late = "local v = DateTime(Date(200000000, 1, 1), Time(0, 0)";
    // Both this text and the one above stop before the closing bracket, so that the loop can add
    // either ")" for local time or ", 1)" for UTC. This date lies within weeks of the end of the
    // 64-bit range, where even 2147483647 seconds, some 68 years, overshoot it.
    const QString last = "local v = DateTime(Date(292278994, 8, 1), Time(0, 0)";
    for (const QString& spec : { QString(")"), QString(", 1)") }) {
        const QString zone = spec.size() > 1 ? " in UTC" : " in local time";
        // 200000000 + 1947483648 = 2147483648, one past the highest int, so the int sum itself
        // overflows.
        QTest::newRow(qPrintable("date time years past the int range" + zone))
            << late + spec + ":addYears(1947483648)";
        // The year 1200000000 fits an int but not the 64-bit milliseconds, so a check of the int
        // sum alone would let it through.
        QTest::newRow(qPrintable("date time years past its range" + zone))
            << late + spec + ":addYears(1e9)";
        QTest::newRow(qPrintable("date time years back past its range" + zone))
            << "local v = DateTime(Date(-200000000, 1, 1), Time(0, 0)" + spec + ":addYears(-1e9)";
        // About 179 million years are added here, giving year 378956970: again fine for an int and
        // too far for the milliseconds.
        QTest::newRow(qPrintable("date time months" + zone))
            << late + spec + ":addMonths(2147483647)";
        QTest::newRow(qPrintable("date time days" + zone)) << last + spec + ":addDays(2147483647)";
        QTest::newRow(qPrintable("date time seconds" + zone))
            << last + spec + ":addSecs(2147483647)";
        // 2^62 ms is roughly 146 million years, a count that fits 64 bits by itself; only its sum
        // with the date's own milliseconds passes the end.
        QTest::newRow(qPrintable("date time milliseconds" + zone))
            << last + spec + ":addMSecs(2^62)";
        QTest::newRow(qPrintable("date time milliseconds back" + zone))
            << "local v = DateTime(Date(-292275000, 1, 1), Time(0, 0)" + spec + ":addMSecs(-2^62)";
    }
}

// The toolkit adds to a year in int, and to a date and time's milliseconds
// in 64 bits: a result past either range raises instead of wrapping round, or
// stopping at the end, to a date millions of years away.
void TestLuaSpin::yearsPastTheIntegerRangeRaise()
{
    QFETCH(QString, code);
    Script s;
    const QString error = s.run(code);
    QVERIFY2(error.contains("out of range"), qPrintable(error));
}

void TestLuaSpin::dateValues()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    Script s;
    // On a failure text() appends the whole error to "nil:", so an exact comparison could not
    // match. Only the first four characters are compared, and the error is checked for its cause.
    if (expected == "nil:") {
        QCOMPARE(s.text(expression).left(4), expected);
        QVERIFY2(s.lastError.contains("No matching overload found"), qPrintable(s.lastError));
        return;
    }
    QCOMPARE(s.text(expression), expected);
}

void TestLuaSpin::numberFormatsMeanTheOldLocaleFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("system");
    QTest::addColumn<bool>("longForm");
    // The formats 2 and 4 mean the same form, as do 3 and 6. The columns say whose locale applies,
    // the system's or the program's default, and whether its long form is used.
    QTest::newRow("2 system short") << 2 << true << false;
    QTest::newRow("3 default short") << 3 << false << false;
    QTest::newRow("4 system short") << 4 << true << false;
    QTest::newRow("5 system long") << 5 << true << true;
    QTest::newRow("6 default short") << 6 << false << false;
    QTest::newRow("7 default long") << 7 << false << true;
}

void TestLuaSpin::numberFormatsMeanTheOldLocaleFormats()
{
    QFETCH(int, format);
    QFETCH(bool, system);
    QFETCH(bool, longForm);
    // A default locale unlike the system's tells the two apart.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // QCOMPARE and QVERIFY return from the function when they fail, so a guard puts the default
    // locale back on those paths too; otherwise German would leak into later tests.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // A default-constructed QLocale is the current default, which by now is the German one.
    const QLocale locale = system ? QLocale::system() : QLocale();
    const auto type = longForm ? QLocale::LongFormat : QLocale::ShortFormat;
    const QString expected = locale.toString(QDate(2012, 3, 4), type);
    // The toolkit would fall back to the text format.
    QVERIFY(expected != QDate(2012, 3, 4).toString(Qt::TextDate));
    Script s;
    QCOMPARE(s.text(QStringLiteral("Date(2012, 3, 4):toString(%1)").arg(format)), expected);
    // Reading with the same format is the locale's reading.
    const QDate read = locale.toDate(expected, type);
    // The expected date is the locale's own reading, not 4 March 2012: a short form may hold just
    // two digits of the year and need not come back as 2012. If the locale cannot read its own
    // text, the script should get an invalid date, whose text is empty.
    QCOMPARE(s.text(QStringLiteral("Date.fromString('%1', %2):toString(1)").arg(expected).arg(format)),
        read.isValid() ? read.toString(Qt::ISODate) : QString());
    // Times and date-times take the same locale forms.
    QCOMPARE(s.text(QStringLiteral("Time(5, 6, 7):toString(%1)").arg(format)),
        locale.toString(QTime(5, 6, 7), type));
    // The seconds are set to 7 for writing, while the readings below use a time without seconds,
    // since a short form can drop them.
    QCOMPARE(
        s.text(QStringLiteral("DateTime(Date(2012, 3, 4), Time(5, 6, 7)):toString(%1)").arg(format)),
        locale.toString(QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7)), type));
    const QString when = locale.toString(QDateTime(QDate(2012, 3, 4), QTime(5, 6)), type);
    const QDateTime readWhen = locale.toDateTime(when, type);
    QCOMPARE(s.text(QStringLiteral("DateTime.fromString('%1', %2):toString(1)").arg(when).arg(format)),
        readWhen.isValid() ? readWhen.toString(Qt::ISODate) : QString());
    const QTime readTime = locale.toTime(locale.toString(QTime(5, 6), type), type);
    // The single arg fills both places of %1, so the script writes and reads with the same format.
    QCOMPARE(s.text(QStringLiteral("Time.fromString(Time(5, 6):toString(%1), %1):toString(1)")
                        .arg(format)),
        readTime.isValid() ? readTime.toString(Qt::ISODate) : QString());
}

void TestLuaSpin::timeSpecOutsideZeroToThreeRaises_data()
{
    QTest::addColumn<QString>("code");
    // The rows cover the four ways a script can pass a spec: the constructor, setTimeSpec, the
    // property and toTimeSpec. Those after the constructor rows use the global v that the test
    // makes first.
    QTest::newRow("constructor") << "DateTime(Date(2012, 3, 4), Time(1, 0), 99)";
    QTest::newRow("constructor negative") << "DateTime(Date(2012, 3, 4), Time(1, 0), -1)";
    QTest::newRow("setTimeSpec") << "v:setTimeSpec(99)";
    // The toolkit's specs run from 0 to 3, so 4 is the first number past the end.
    QTest::newRow("setTimeSpec four") << "v:setTimeSpec(4)";
    QTest::newRow("timeSpec property") << "v.timeSpec = 99";
    QTest::newRow("toTimeSpec") << "v:toTimeSpec(-1)";
}

void TestLuaSpin::timeSpecOutsideZeroToThreeRaises()
{
    QFETCH(QString, code);
    Script s;
    QCOMPARE(s.run("v = DateTime(Date(2012, 3, 4), Time(1, 0), 1)"), QString());
    // The code runs a second time for the message. That does no harm to the next check, since a
    // refused spec leaves v as it was.
    QVERIFY2(s.run(code).contains("time spec"), qPrintable(s.run(code)));
    // The value is untouched, and the toolkit's own specs still pass.
    QCOMPARE(s.text("v.timeSpec"), QStringLiteral("1"));
    // Together with the constructor calls that use 1, this passes all four specs through; 0 and 2
    // change v in place, while toTimeSpec(3) returns a new value.
    QCOMPARE(s.run("v:setTimeSpec(0) v.timeSpec = 2 w = v:toTimeSpec(3)"
                   " x = DateTime(Date(2012, 3, 4), Time(1, 0), 3)"),
        QString());
    QCOMPARE(s.text("x.isValid"), QStringLiteral("true"));
}

void TestLuaSpin::timeWorksAsAStopwatch()
{
    Script s;
    QCOMPARE(s.run("t = Time() t:start()"), QString());
    QThread::msleep(30);
    // restart returns the time since start and begins a new count at once, so r belongs to the
    // first run and after to the second.
    QCOMPARE(s.run("e = t.elapsed r = t:restart() after = t.elapsed"), QString());
    const int e = s.text("e").toInt();
    const int r = s.text("r").toInt();
    // The upper bound catches an elapsed time that has wrapped round to nearly a day, which the
    // lower bound alone would accept.
    QVERIFY2(e >= 30 && e < 60000, qPrintable(QString::number(e)));
    // r is taken after e from the same start, so it cannot be smaller.
    QVERIFY(r >= e && r < 60000);
    QVERIFY(s.text("after").toInt() < r);
    // A start a little ahead counts as almost a whole day ago.
    QVERIFY(s.text("Time.currentTime():addSecs(1).elapsed").toInt() > 86000000);
}

void TestLuaSpin::slotsHandDatesAsValues()
{
    Script s;
    QCOMPARE(s.run("function f(v) got = v end"), QString());
    // The slot object is called directly, without a signal, to check just the step that turns a
    // C++ argument into a script value. The script's f stores it in got, and calling a method on
    // got shows that it arrived as a date object.
    QLuaSlot date(lq_hold(s.eval("f")), "selectionChanged(QDate)", false);
    date.general_slot(QDate(2012, 3, 4));
    QCOMPARE(s.text("got:toString(1)"), QStringLiteral("2012-03-04"));
    QLuaSlot time(lq_hold(s.eval("f")), "timeChanged(QTime)", false);
    time.general_slot(QTime(5, 6, 7));
    QCOMPARE(s.text("got.minute"), QStringLiteral("6"));
    QLuaSlot when(lq_hold(s.eval("f")), "dateTimeChanged(QDateTime)", false);
    // UTC is given so that the expected seconds hold in any time zone.
    when.general_slot(QDateTime(QDate(2012, 3, 4), QTime(5, 6), Qt::UTC));
    QCOMPARE(s.text("got:toTime_t()"), QStringLiteral("1330837560"));
}

void TestLuaSpin::everyScriptStateHasTheClasses()
{
    // The editor's own script state is used here instead of the fixture, which registers the
    // classes by itself and so could not show that one is absent from real scripts.
    QScript script;
    // luaL_dostring returns 0 only when the chunk both compiles and runs, so an unknown class name
    // already fails here; a wrong value is caught by reading ok below.
    QCOMPARE(luaL_dostring(script.L,
                 "ok = IntEdit{ MAX = 5 }.maximum == 5 and FloatEdit{ max = 2.5 }.max == 2.5"
                 " and AbstractSpinBox{ wrapping = true }.wrapping and Date.isLeapYear(2012)"
                 " and Time(1, 2).minute == 2 and DateTime(Date(2012, 3, 4)).isValid"),
        0);
    lua_getglobal(script.L, "ok");
    QVERIFY(lua_toboolean(script.L, -1));
    lua_pop(script.L, 1);
}

// The test class is declared in this source file rather than in a header, so the code moc
// generates for its slots has to be included after it.
TQ_EDITOR_TEST_MAIN(TestLuaSpin)
#include "tst_luaspin.moc"
