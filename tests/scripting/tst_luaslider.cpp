// The range widgets for scripts: constructor forms and table constructors,
// the keys each class's initialiser applies, enumerations as integers, the
// signal properties, and table-made widgets that go with their parents.
#include "editormain.h"
#include "luafixture.h"
#include "scripting/lua_qdialog.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qslider.h"
#include "scripting/lua_qslot.h"
#include "scripting/script.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <luabind/class_info.hpp>

namespace {

// A Lua state with the range widgets registered, built afresh by each test that uses it, so
// globals, handlers and objects do not carry over from one row to the next. Base classes are added
// before the classes derived from them: object, widget and dialog first, then the abstract slider
// before the slider and scroll bar, and the progress dialog after the dialog.
class Script : public LuaFixture
{
public:
    Script()
    {
        // Makes class_info callable from Lua. The constructor tests need it to read the registered
        // class name of a value, which the widget's own properties would not tell them.
        luabind::bind_class_info(L);
        add(lqobject());
        add(lqwidget());
        add(lqdialog());
        add(lqabstractslider());
        add(lqslider());
        add(lqscrollbar());
        add(lqprogressbar());
        add(lqprogressdialog());
        add(lqslot_globals());
        // The recording handler f shared by the signal tests. It counts its calls and joins its
        // arguments with commas, so a rangeChanged with 3 and 9 leaves got as '3,9', and a signal
        // without arguments leaves it empty.
        run("calls = 0; got = ''\n"
            "function f(...) calls = calls + 1; got = table.concat({ ... }, ',') end");
    }
    // Publishes a C++ object to scripts under a global name. It is pushed as a plain QObject
    // whatever T is, and lua_setglobal pops it again, so the stack stays balanced. Callers keep
    // the lifetime in their own hands: most pass a widget that lives on the C++ stack.
    template<class T> void setGlobal(const char* name, T* object)
    {
        lq_detail::push_object<QObject>(L, object);
        lua_setglobal(L, name);
    }
};

} // namespace

// Apart from registeredByTheHost, which goes through QScript, the tests run Lua in a Script state
// and then compare what Lua reads with what the Qt object itself reports. As the class has
// Q_OBJECT inside a .cpp file, its moc output has to be included at the end.
class TestLuaSlider : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one named like it plus _data and runs it once for each row
    // that one adds. Renaming one of a pair without the other leaves the test without its rows,
    // and QFETCH then finds no data.
    void constructorForms_data();
    void constructorForms();
    void sliderKeysAfterTheBaseKeys();
    void tableKeys_data();
    void tableKeys();
    void valueBeforeItsLimitsInTheTable_data();
    void valueBeforeItsLimitsInTheTable();
    void readOnlyTextIsNoKey();
    void initialiserReturnsTheObject();
    void enumerationsAsIntegers_data();
    void enumerationsAsIntegers();
    void numbersOutsideAnEnumerationRaise_data();
    void numbersOutsideAnEnumerationRaise();
    void oneIntegerRule_data();
    void oneIntegerRule();
    void methodsAndAliases();
    void setterMapsHoldTheirKeysOnly();

    void rangeChangedGetsMinimumAndMaximum();
    void secondHandlerRunsAloneAndOnce_data();
    void secondHandlerRunsAloneAndOnce();
    void sliderSignals();
    void signalPropertiesReadWhatWasConnected();
    void progressDialogCanceledPair();
    void progressDialogConstructorForms_data();
    void progressDialogConstructorForms();
    void progressDialogKeysAfterTheDialogKeys();
    void progressDialogCanceledRunsOnCancel();

    void tableMadeWidgetGoesWithItsParent_data();
    void tableMadeWidgetGoesWithItsParent();
    void registeredByTheHost();
};

// Each row is an expression, the class name it should yield, the orientation as an integer, and
// whether the global p should end up as the parent.
void TestLuaSlider::constructorForms_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("parented");
    // The toolkit's sliders and scroll bars are vertical (2) by default, its
    // abstract sliders and progress bars horizontal (1).
    QTest::newRow("Slider()") << "Slider()"
                              << "Slider" << 2 << false;
    // A single argument may be an orientation or a parent. A number selects the orientation, a
    // widget the parent, and nil counts as no parent, so the vertical default stays.
    QTest::newRow("Slider(nil)") << "Slider(nil)"
                                 << "Slider" << 2 << false;
    QTest::newRow("Slider(1)") << "Slider(1)"
                               << "Slider" << 1 << false;
    QTest::newRow("Slider(2)") << "Slider(2)"
                               << "Slider" << 2 << false;
    QTest::newRow("Slider(p)") << "Slider(p)"
                               << "Slider" << 2 << true;
    QTest::newRow("Slider(1, p)") << "Slider(1, p)"
                                  << "Slider" << 1 << true;
    QTest::newRow("Slider{orientation}") << "Slider{ orientation = 1 }"
                                         << "Slider" << 1 << false;
    QTest::newRow("ScrollBar(1)") << "ScrollBar(1)"
                                  << "ScrollBar" << 1 << false;
    QTest::newRow("ScrollBar(2)") << "ScrollBar(2)"
                                  << "ScrollBar" << 2 << false;
    QTest::newRow("ScrollBar(1, p)") << "ScrollBar(1, p)"
                                     << "ScrollBar" << 1 << true;
    QTest::newRow("ScrollBar{orientation = 2}") << "ScrollBar{ orientation = 2 }"
                                                << "ScrollBar" << 2 << false;
    QTest::newRow("ScrollBar{orientation = 1}") << "ScrollBar{ orientation = 1 }"
                                                << "ScrollBar" << 1 << false;
    // A lone string is accepted and changes nothing: the scroll bar keeps its vertical default and
    // has no parent.
    QTest::newRow("ScrollBar('x')") << "ScrollBar('x')"
                                    << "ScrollBar" << 2 << false;
    QTest::newRow("AbstractSlider()") << "AbstractSlider()"
                                      << "AbstractSlider" << 1 << false;
    QTest::newRow("AbstractSlider(p)") << "AbstractSlider(p)"
                                       << "AbstractSlider" << 1 << true;
    QTest::newRow("AbstractSlider{}") << "AbstractSlider{ orientation = 2 }"
                                      << "AbstractSlider" << 2 << false;
    QTest::newRow("ProgressBar()") << "ProgressBar()"
                                   << "ProgressBar" << 1 << false;
    QTest::newRow("ProgressBar(p)") << "ProgressBar(p)"
                                    << "ProgressBar" << 1 << true;
    QTest::newRow("ProgressBar(5)") << "ProgressBar(5)"
                                    << "ProgressBar" << 1 << false;
    QTest::newRow("ProgressBar{}") << "ProgressBar{ orientation = 2 }"
                                   << "ProgressBar" << 2 << false;
}

// Runs one constructor expression and checks the result from both sides. The parent is declared
// after the state, so it is destroyed first and takes a parented widget with it while the Lua
// value o still refers to that widget. The fixture has to cope with this when it goes afterwards.
void TestLuaSlider::constructorForms()
{
    QFETCH(QString, code);
    QFETCH(QString, className);
    QFETCH(int, orientation);
    QFETCH(bool, parented);
    Script s;
    QWidget parent;
    s.setGlobal("p", &parent);
    QCOMPARE(s.run("o = " + code), QString());
    QCOMPARE(s.text("class_info(o).name"), className);
    QCOMPARE(s.number("o.orientation"), orientation);
    QCOMPARE(s.object<QWidget>("o")->parentWidget(), parented ? &parent : nullptr);
    if (className == QLatin1String("ProgressBar")) {
        // ProgressBar(5) takes no value from its number.
        QProgressBar* bar = s.object<QProgressBar>("o");
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        // A progress bar that was given no value stands at one below its minimum, here 0 - 1 = -1.
        // A 5 taken from the constructor would show up here or in the limits.
        QCOMPARE(bar->value(), -1);
    }
}

// One table mixes keys of three levels: toolTip from the widget, the limits from the abstract
// slider, and the tick keys from the slider itself. MAXIMUM shows that the case of a key does not
// matter.
void TestLuaSlider::sliderKeysAfterTheBaseKeys()
{
    Script s;
    QCOMPARE(s.run("s = Slider{ minimum = 10, MAXIMUM = 20, tickInterval = 5, tickPosition = 3, "
                   "toolTip = 'tip' }"),
        QString());
    QSlider* slider = s.object<QSlider>("s");
    QCOMPARE(slider->minimum(), 10);
    QCOMPARE(slider->maximum(), 20);
    QCOMPARE(slider->tickInterval(), 5);
    QCOMPARE(slider->tickPosition(), QSlider::TicksBothSides);
    QCOMPARE(slider->toolTip(), QStringLiteral("tip"));
    // The slider's own keys are no keys of the scroll bar or its base.
    QCOMPARE(s.run("b = ScrollBar{ tickInterval = 5, maximum = 7 }\n"
                   "a = AbstractSlider{ tickPosition = 3, maximum = 8 }"),
        QString());
    // The unknown tick keys raised no error and did not stop the rest of the table: the maximum
    // beside each of them was still applied.
    QCOMPARE(s.number("b.maximum"), 7);
    QCOMPARE(s.number("a.maximum"), 8);
}

// The check column is a Lua expression over o, the object made from the table, and must come out
// true.
void TestLuaSlider::tableKeys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("check");
    // min and max are second names for the same limits, so a limit set through the alias reads
    // back under the full name too.
    QTest::newRow("slider aliases") << "Slider{ min = 3, max = 7 }"
                                    << "o.minimum == 3 and o.maximum == 7 and o.min == 3";
    QTest::newRow("slider steps and flags")
        << "Slider{ pageStep = 4, singleStep = 2, tracking = false, invertedAppearance = true, "
           "invertedControls = true }"
        << "o.pageStep == 4 and o.singleStep == 2 and not o.tracking and o.invertedAppearance "
           "and o.invertedControls";
    QTest::newRow("slider position and down") << "Slider{ sliderDown = true }"
                                              << "o.sliderDown == true";
    // While the slider is not held down, its position follows its value, so setting the value
    // alone moves both to 40.
    QTest::newRow("scroll bar value") << "ScrollBar{ value = 40 }"
                                      << "o.value == 40 and o.sliderPosition == 40";
    // A value of the wrong kind is passed over without an error, and the toolkit's default stays:
    // maximum 99, tracking on, tick interval 0. Even tracking = 1 is not taken as a boolean.
    QTest::newRow("wrong kinds skipped")
        << "Slider{ maximum = 'x', tracking = 1, tickInterval = true }"
        << "o.maximum == 99 and o.tracking and o.tickInterval == 0";
    QTest::newRow("bar aliases") << "ProgressBar{ min = 10, max = 50 }"
                                 << "o.minimum == 10 and o.maximum == 50 and o.max == 50";
    // The text is worked out from the format whether it is displayed or not. With value 5 and the
    // default maximum 100, '%v of %m' gives '5 of 100' although textVisible is false.
    QTest::newRow("bar format and text visibility")
        << "ProgressBar{ format = '%v of %m', textVisible = false, value = 5, "
           "invertedAppearance = true }"
        << "o.format == '%v of %m' and not o.textVisible and o.value == 5 and o.text == '5 of "
           "100' and o.invertedAppearance";
    QTest::newRow("bar widget key") << "ProgressBar{ toolTip = 'busy' }"
                                    << "o.toolTip == 'busy'";
    // Integers are truncated, as everywhere in the binding layer.
    QTest::newRow("fractions truncated") << "Slider{ value = 2.7 }"
                                         << "o.value == 2";
}

void TestLuaSlider::tableKeys()
{
    QFETCH(QString, table);
    QFETCH(QString, check);
    Script s;
    QCOMPARE(s.run("o = " + table), QString());
    QVERIFY2(s.truth(check), qPrintable(check));
}

// The toolkit clamps a value to the range in force: a table whose traversal
// meets the value first still opens at the value it asks for, as does the
// opposite order.
void TestLuaSlider::valueBeforeItsLimitsInTheTable_data()
{
    // Values and limits are kept in separate columns so that the helper can control which it
    // applies first. A Lua table literal alone could not fix that, because the order in which a
    // table is traversed is unspecified.
    QTest::addColumn<QString>("constructor");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("limits");
    QTest::addColumn<QString>("check");
    // Applied in the wrong order, 300 would be clamped to the default maximum 99, and raising the
    // maximum to 500 afterwards would not bring it back.
    QTest::newRow("slider maximum") << "Slider"
                                    << "{ value = 300 }"
                                    << "{ maximum = 500 }"
                                    << "o.value == 300 and o.maximum == 500";
    // With the default range 0 to 99 in force, -7 would become 0, and the new maximum would then
    // pull it down to -5. The row tells this apart because it asks for a value strictly between
    // the two limits.
    QTest::newRow("slider below zero") << "Slider"
                                       << "{ value = -7 }"
                                       << "{ min = -10, max = -5 }"
                                       << "o.value == -7 and o.minimum == -10 and o.maximum == -5";
    // The position is bound by the range just as the value is. Tracking is on by default, so the
    // value follows the position to 300.
    QTest::newRow("slider position") << "Slider"
                                     << "{ sliderPosition = 300 }"
                                     << "{ MAXIMUM = 500 }"
                                     << "o.sliderPosition == 300 and o.value == 300";
    QTest::newRow("scroll bar") << "ScrollBar"
                                << "{ value = 300 }"
                                << "{ max = 500 }"
                                << "o.value == 300 and o.maximum == 500";
    // Both limits lie above the default range. Set too early, 650 would drop to 99 and then be
    // lifted only to the new minimum 600.
    QTest::newRow("abstract slider") << "AbstractSlider"
                                     << "{ value = 650 }"
                                     << "{ minimum = 600, maximum = 700 }"
                                     << "o.value == 650 and o.minimum == 600";
    // A progress bar does not clamp: it ignores a value outside its range. Set before the maximum,
    // 150 would leave the bar at -1 rather than at 100.
    QTest::newRow("progress bar") << "ProgressBar"
                                  << "{ value = 150 }"
                                  << "{ maximum = 200 }"
                                  << "o.value == 150 and o.maximum == 200";
    QTest::newRow("progress bar minimum") << "ProgressBar"
                                          << "{ value = -20 }"
                                          << "{ min = -50 }"
                                          << "o.value == -20 and o.minimum == -50";
    QTest::newRow("progress dialog") << "ProgressDialog"
                                     << "{ value = 150 }"
                                     << "{ max = 200 }"
                                     << "o.value == 150 and o.maximum == 200";
}

void TestLuaSlider::valueBeforeItsLimitsInTheTable()
{
    QFETCH(QString, constructor);
    QFETCH(QString, values);
    QFETCH(QString, limits);
    QFETCH(QString, check);
    checkValuesBeforeLimits<Script>(constructor, values, limits, check);
}

// The same read-only property behaves differently on the two routes. As a table key it is skipped
// and the value beside it still applies, so the text reads 30% from 30 in the range 0 to 100. As
// an assignment it raises an error.
void TestLuaSlider::readOnlyTextIsNoKey()
{
    Script s;
    QCOMPARE(s.run("b = ProgressBar{ text = 'x', value = 30 }"), QString());
    QCOMPARE(s.text("b.text"), QStringLiteral("30%"));
    QVERIFY(s.run("b.text = 'x'").contains("property 'text' is read only"));
    QVERIFY(!lqprogressbar_set_map.count(QStringLiteral("text")));
}

// Calling an existing object with a table applies the keys and hands back that very value. The
// comparison uses rawequal, so a second Lua value wrapping the same widget would not pass, even if
// an equality metamethod called the two equal.
void TestLuaSlider::initialiserReturnsTheObject()
{
    Script s;
    QCOMPARE(s.run("bar = ProgressBar(); same = rawequal(bar{ value = 5 }, bar)\n"
                   "s = Slider(); sameSlider = rawequal(s{ value = 6 }, s)\n"
                   "b = ScrollBar(); sameBar = rawequal(b{ value = 7 }, b)"),
        QString());
    QVERIFY(s.truth("same and sameSlider and sameBar"));
    QCOMPARE(s.object<QProgressBar>("bar")->value(), 5);
    QCOMPARE(s.object<QSlider>("s")->value(), 6);
    QCOMPARE(s.object<QScrollBar>("b")->value(), 7);
}

// Each value differs from the toolkit's default for its property, so an assignment that did
// nothing would be noticed.
void TestLuaSlider::enumerationsAsIntegers_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value");
    QTest::newRow("slider horizontal") << "Slider()"
                                       << "orientation" << 1;
    QTest::newRow("scroll bar horizontal") << "ScrollBar()"
                                           << "orientation" << 1;
    QTest::newRow("bar vertical") << "ProgressBar()"
                                  << "orientation" << 2;
    QTest::newRow("ticks above") << "Slider()"
                                 << "tickPosition" << 1;
    QTest::newRow("ticks below") << "Slider()"
                                 << "tickPosition" << 2;
    QTest::newRow("text bottom to top") << "ProgressBar()"
                                        << "textDirection" << 1;
    // Alignment is a set of flags, not a single enumerator: right and bottom together are 2 + 64 =
    // 66. This row keeps a combined number from being turned away as unknown.
    QTest::newRow("alignment") << "ProgressBar()"
                               << "alignment" << int(Qt::AlignRight | Qt::AlignBottom);
}

void TestLuaSlider::enumerationsAsIntegers()
{
    QFETCH(QString, make);
    QFETCH(QString, property);
    QFETCH(int, value);
    const QString number = QString::number(value);
    Script s;
    // All three placeholders are filled by one arg call, which takes strings only; that is why the
    // integer was converted to text first.
    QCOMPARE(s.run(QStringLiteral("o = %1; o.%2 = %3").arg(make, property, number)), QString());
    QCOMPARE(s.number("o." + property), value);
    // The toolkit's own property agrees, and a table key sets the same.
    QCOMPARE(s.object<QWidget>("o")->property(property.toLatin1()).toInt(), value);
    QCOMPARE(s.run(QStringLiteral("t = %1; t{ %2 = %3 }").arg(make, property, number)), QString());
    QCOMPARE(s.number("t." + property), value);
}

// Every row must end in an 'out of range' error. The valid orientations are 1 and 2, so 0 and 3
// test the numbers right beside them. The constructor, property, key and setter routes each have
// rows, since each takes its number separately.
void TestLuaSlider::numbersOutsideAnEnumerationRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("slider orientation") << "Slider(99)";
    QTest::newRow("slider orientation 0") << "Slider(0)";
    QTest::newRow("slider orientation with a parent") << "Slider(3, Widget())";
    QTest::newRow("scroll bar orientation") << "ScrollBar(99)";
    QTest::newRow("scroll bar orientation with a parent") << "ScrollBar(-1, Widget())";
    QTest::newRow("huge orientation") << "Slider(1e300)";
    QTest::newRow("orientation property") << "s = Slider(); s.orientation = 99";
    QTest::newRow("orientation key") << "s = ScrollBar{ orientation = 7 }";
    QTest::newRow("setOrientation") << "s = Slider(); s:setOrientation(4)";
    QTest::newRow("tick position") << "s = Slider(); s.tickPosition = 99";
    // The slider actions run from 0 to 7, so 99 names none of them. The test body later triggers
    // 7, the last one that exists.
    QTest::newRow("slider action") << "s = Slider(); s:triggerAction(99)";
    QTest::newRow("bar orientation") << "b = ProgressBar(); b.orientation = 99";
    QTest::newRow("bar setOrientation") << "b = ProgressBar(); b:setOrientation(0)";
    QTest::newRow("bar text direction") << "b = ProgressBar{ textDirection = 9 }";
    // Past the int range, not its low bits.
    QTest::newRow("orientation property 2^32 + 1") << "s = Slider(); s.orientation = 2^32 + 1";
    // Cut down to 32 bits, 2^32 + 2 would become 2, a valid vertical orientation, and the mistake
    // would pass unnoticed. The size has to be checked before the conversion to int.
    QTest::newRow("orientation key 2^32 + 2") << "s = Slider{ orientation = 2^32 + 2 }";
    QTest::newRow("orientation nan") << "s = Slider(0/0)";
    QTest::newRow("orientation property nan") << "s = Slider(); s.orientation = 0/0";
    // Plain integer properties follow the rule too, not only enumerations. NaN and infinity have
    // no integer part, and 2^31 is one more than the largest int, 2147483647.
    QTest::newRow("value nan") << "s = Slider(); s.value = 0/0";
    QTest::newRow("value key infinite") << "s = Slider{ value = 1/0 }";
    QTest::newRow("maximum 2^31") << "s = Slider(); s.maximum = 2^31";
}

// After the error, the same state runs a second script with valid numbers. This shows that the
// check does not reject too much and that a raised error leaves the state usable.
void TestLuaSlider::numbersOutsideAnEnumerationRaise()
{
    QFETCH(QString, code);
    Script s;
    const QString error = s.run(code);
    QVERIFY2(error.contains("out of range"), qPrintable(error));
    // The numbers the toolkit takes still pass.
    QCOMPARE(
        s.run("a = Slider(2); b = ScrollBar(1, Widget()); a.orientation = 1; a.tickPosition = 3\n"
              "a:triggerAction(7); p = ProgressBar{ textDirection = 1, orientation = 2 }"),
        QString());
}

// The fractions are chosen so that rounding would give another answer: 1.6 would round to 2, the
// other orientation, and 2.9 to 3, which is out of range. Truncation gives 1 and 2.
void TestLuaSlider::oneIntegerRule_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("orientation");
    QTest::newRow("constructor 1.6") << "o = Slider(1.6)" << 1;
    QTest::newRow("property 1.6") << "o = Slider(2); o.orientation = 1.6" << 1;
    QTest::newRow("key 1.6") << "o = Slider{ orientation = 1.6 }" << 1;
    QTest::newRow("setter 1.6") << "o = Slider(2); o:setOrientation(1.6)" << 1;
    QTest::newRow("constructor 2.9") << "o = Slider(2.9)" << 2;
    QTest::newRow("constructor with a parent 2.5") << "o = Slider(2.5, Widget())" << 2;
    QTest::newRow("property 2.5") << "o = Slider(1); o.orientation = 2.5" << 2;
}

// Every integer and enumeration argument reads a fraction the same way: its
// integer part.
void TestLuaSlider::oneIntegerRule()
{
    QFETCH(QString, code);
    QFETCH(int, orientation);
    Script s;
    QCOMPARE(s.run(code), QString());
    QCOMPARE(s.number("o.orientation"), orientation);
}

// Covers the setters called as methods. Limits are set before values, because here each call acts
// at once against the range in force.
void TestLuaSlider::methodsAndAliases()
{
    Script s;
    QCOMPARE(s.run("s = Slider(1); s:setMin(5); s:setMax(9); s:setValue(7)\n"
                   "r = Slider(); r:setMinimum(1); r:setMaximum(3); r:setOrientation(1)\n"
                   "r:setRange(-4, 4); r:triggerAction(6)\n" // to the maximum
                   "b = ProgressBar(); b:setMin(2); b:setMax(8); b:setValue(4)\n"
                   "c = ProgressBar(); c:setRange(0, 10); c:setValue(3); c:setOrientation(2)\n"
                   "c:reset(); d = ProgressBar(); d:setMinimum(3); d:setMaximum(4)"),
        QString());
    QVERIFY(s.truth("s.minimum == 5 and s.maximum == 9 and s.value == 7"));
    QVERIFY(s.truth("r.minimum == -4 and r.maximum == 4 and r.value == 4 and r.orientation == 1"));
    QVERIFY(s.truth("b.minimum == 2 and b.maximum == 8 and b.value == 4"));
    // The reset throws away the value 3 and puts the bar at one below its minimum, 0 - 1 = -1. The
    // orientation set before it is left alone.
    QVERIFY(s.truth("c.value == -1 and c.orientation == 2"));
    QVERIFY(s.truth("d.minimum == 3 and d.maximum == 4"));
    // A method is stricter than a table key: a string given as the maximum raises an error here,
    // while the same string in a table is skipped.
    QVERIFY(s.run("s:setMax('x')").contains("No matching overload"));
}

// Comparing the size and then looking up each listed name proves that a map holds exactly these
// keys. A new key therefore needs an entry here as well, and an alias such as max counts as a key
// of its own.
void TestLuaSlider::setterMapsHoldTheirKeysOnly()
{
    const QStringList slider = { "invertedAppearance", "invertedControls", "maximum", "max",
        "minimum", "min", "orientation", "pageStep", "singleStep", "sliderPosition", "sliderDown",
        "tracking", "value", "actionTriggered", "rangeChanged", "sliderMoved", "sliderPressed",
        "sliderReleased", "valueChanged" };
    const QStringList bar = { "alignment", "format", "invertedAppearance", "maximum", "max",
        "minimum", "min", "orientation", "textDirection", "textVisible", "value", "valueChanged" };
    // A second state enters the same keys again.
    for (int round = 0; round < 2; ++round) {
        Script s;
        // The maps are shared by all states, so the second round would show a larger size if
        // registration added entries twice. Looking the names up in upper case also checks that
        // the maps ignore case.
        QCOMPARE(lqas_set_map.size(), size_t(slider.size()));
        for (const QString& key : slider)
            QVERIFY2(lqas_set_map.count(key.toUpper()), qPrintable(key));
        QCOMPARE(lqslider_set_map.size(), size_t(2));
        QVERIFY(lqslider_set_map.count("tickinterval") && lqslider_set_map.count("TICKPOSITION"));
        // The scroll bar adds no keys of its own; what its table accepts comes from the base
        // classes' maps.
        QCOMPARE(lqscroll_set_map.size(), size_t(0));
        QCOMPARE(lqprogressbar_set_map.size(), size_t(bar.size()));
        for (const QString& key : bar)
            QVERIFY2(lqprogressbar_set_map.count(key), qPrintable(key));
    }
}

// Changing only the minimum still reports both limits, so the second call gets '4,9'. A count of 2
// shows that setRange emitted once, not once for each limit.
void TestLuaSlider::rangeChangedGetsMinimumAndMaximum()
{
    Script s;
    QCOMPARE(s.run("s = Slider(); s.rangeChanged = f; s:setRange(3, 9)"), QString());
    QCOMPARE(s.text("got"), QStringLiteral("3,9"));
    QCOMPARE(s.run("s.minimum = 4"), QString());
    QCOMPARE(s.text("got"), QStringLiteral("4,9"));
    QCOMPARE(s.number("calls"), 2);
}

void TestLuaSlider::secondHandlerRunsAloneAndOnce_data()
{
    QTest::addColumn<QString>("make");
    QTest::newRow("Slider") << "Slider()";
    QTest::newRow("ScrollBar") << "ScrollBar()";
    QTest::newRow("AbstractSlider") << "AbstractSlider()";
    QTest::newRow("ProgressBar") << "ProgressBar()";
}

// Assigning a handler replaces the earlier one instead of adding to it. If the old connection
// stayed, first would rise above 0; if the new one were made twice, calls would be 2. The value 5
// differs from every starting value here, which matters because setting an unchanged value emits
// nothing.
void TestLuaSlider::secondHandlerRunsAloneAndOnce()
{
    QFETCH(QString, make);
    Script s;
    QCOMPARE(s.run("o = " + make
                 + "\n"
                   "first = 0\n"
                   "o.valueChanged = function() first = first + 1 end\n"
                   "o.valueChanged = f\n"
                   "o:setValue(5)"),
        QString());
    QCOMPARE(s.number("first"), 0);
    QCOMPARE(s.number("calls"), 1);
    QCOMPARE(s.text("got"), QStringLiteral("5"));
    QVERIFY(s.truth("rawequal(o.valueChanged, f)"));
    // A table key swaps the handler of the same connection.
    QCOMPARE(s.run("o{ valueChanged = function(v) second = v end }; o:setValue(6)"), QString());
    // The count stays at 1 because f was replaced by the handler in the table, which alone
    // receives the 6.
    QCOMPARE(s.number("calls"), 1);
    QCOMPARE(s.number("second"), 6);
}

// Each handler adds its name and arguments to one log, so the final string checks the order as
// well as the arguments. Tracking is on, so the value has already followed the position to 12 when
// the slider is let go, and the release adds no second move action.
void TestLuaSlider::sliderSignals()
{
    Script s;
    QCOMPARE(s.run("s = Slider(); log = {}\n"
                   "local function note(name) return function(...)\n"
                   "  log[#log + 1] = table.concat({ name, ... }, ':') end end\n"
                   "s.sliderPressed = note('pressed'); s.sliderReleased = note('released')\n"
                   "s.sliderMoved = note('moved'); s.actionTriggered = note('action')\n"
                   "s.sliderDown = true; s.sliderPosition = 12; s.sliderDown = false\n"
                   "s:triggerAction(1)\n"
                   "result = table.concat(log, ' ')"),
        QString());
    // Moving a pressed slider is the action 7 (a slider move), and 1 adds
    // one step.
    QCOMPARE(s.text("result"), QStringLiteral("pressed moved:12 action:7 released action:1"));
}

// An unconnected signal property reads as nil. Assigning something that is not a function, here 5,
// raises no error and makes no connection, which the check for a missing slot confirms from the
// C++ side.
void TestLuaSlider::signalPropertiesReadWhatWasConnected()
{
    Script s;
    QCOMPARE(s.run("s = Slider(); before = s.sliderMoved\n"
                   "s.sliderReleased = 5; afterNumber = s.sliderReleased\n"
                   "s.sliderMoved = f\n"
                   "b = ProgressBar{ valueChanged = f }; b.value = 3"),
        QString());
    QVERIFY(s.truth("before == nil and afterNumber == nil"));
    QVERIFY(s.truth("rawequal(s.sliderMoved, f)"));
    QVERIFY(!get_slot(s.object<QSlider>("s"), "sliderReleased()"));
    QCOMPARE(s.number("calls"), 1);
    QCOMPARE(s.text("got"), QStringLiteral("3"));
    QVERIFY(s.truth("rawequal(b.valueChanged, f)"));
    // The global connect shares the property's slot.
    QCOMPARE(s.run("g = function() end; connect(s, 'sliderMoved(int)', g)"), QString());
    // Connecting g replaced f, and the property now reads back g. Both routes therefore have to
    // agree on the signal's signature, sliderMoved(int).
    QVERIFY(s.truth("rawequal(s.sliderMoved, g)"));
}

// The pair the progress dialog's class registers, called directly here.
void TestLuaSlider::progressDialogCanceledPair()
{
    Script s;
    QProgressDialog dialog;
    // A progress dialog shows itself once an operation outlasts this duration. At 1000000
    // milliseconds, more than a quarter of an hour, it stays out of sight for the length of the
    // test.
    dialog.setMinimumDuration(1000000);
    QVERIFY(luabind::type(lqprogressdialog_get_canceled(s.L, &dialog)) == LUA_TNIL);
    // The two handlers add different amounts, so the total tells which of them ran: 1 means only
    // f, 10 only the replaced one, and 11 both.
    lqprogressdialog_set_canceled(&dialog, s.eval("function() calls = calls + 10 end"));
    lqprogressdialog_set_canceled(&dialog, s.eval("f"));
    QVERIFY(lqprogressdialog_get_canceled(s.L, &dialog) == s.eval("f"));
    // Emits the signal by name through the meta-object, so the pair is tested without showing the
    // dialog or clicking its button.
    QMetaObject::invokeMethod(&dialog, "canceled");
    QCOMPARE(s.number("calls"), 1);
    QCOMPARE(s.text("got"), QString());
}

// A label of '!' marks a row whose call must raise an error; its maximum and parent columns are
// then not looked at.
void TestLuaSlider::progressDialogConstructorForms_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("parented");
    QTest::newRow("()") << "ProgressDialog()" << QString() << 100 << false;
    QTest::newRow("(p)") << "ProgressDialog(p)" << QString() << 100 << true;
    QTest::newRow("(nil)") << "ProgressDialog(nil)" << QString() << 100 << false;
    QTest::newRow("texts and range")
        << "ProgressDialog('Copying', 'Stop', 1, 5)" << "Copying" << 5 << false;
    QTest::newRow("texts, range and parent")
        << "ProgressDialog('Copying', 'Stop', 1, 7, p)" << "Copying" << 7 << true;
    // A single string is accepted but does not become the label: the dialog is as empty as one
    // made without arguments.
    QTest::newRow("one string") << "ProgressDialog('x')" << QString() << 100 << false;
    QTest::newRow("flags") << "ProgressDialog(nil, 0)" << "!" << 0 << false;
    QTest::newRow("parent and flags") << "ProgressDialog(p, 0)" << "!" << 0 << false;
}

void TestLuaSlider::progressDialogConstructorForms()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(int, maximum);
    QFETCH(bool, parented);
    Script s;
    QWidget parent;
    s.setGlobal("p", &parent);
    // The duration is set in the same script as the constructor, so no event loop runs before the
    // dialog is told to stay hidden. In the '!' rows the constructor raises first and this
    // assignment is not reached.
    const QString error = s.run("o = " + code + "; o.minDuration = 1000000");
    if (label == QLatin1String("!")) {
        QVERIFY2(error.contains("No matching overload found"), qPrintable(error));
        return;
    }
    QCOMPARE(error, QString());
    QCOMPARE(s.text("class_info(o).name"), QStringLiteral("ProgressDialog"));
    auto* dialog = s.object<QProgressDialog>("o");
    QCOMPARE(dialog->labelText(), label);
    QCOMPARE(dialog->maximum(), maximum);
    QCOMPARE(dialog->parentWidget(), parented ? &parent : nullptr);
    // Closes the state while the parent widget still exists. Left to the destructors, the parent
    // would go first, as it is declared later.
    s.close();
}

// The Widget keys, then the Dialog keys, then its own; read-only
// properties are no keys.
void TestLuaSlider::progressDialogKeysAfterTheDialogKeys()
{
    Script s;
    // The table mixes spellings, aliases and levels on purpose: TITLE sets the window title, max
    // and MIN set the limits. wasCanceled is read-only and is skipped, so the dialog still reports
    // false below.
    QCOMPARE(s.run("d = ProgressDialog{ labelText = 'Copying', max = 10, minDuration = 0,"
                   " TITLE = 't', modal = true, wasCanceled = true, autoReset = false,"
                   " MIN = 2, value = 4 }"),
        QString());
    auto* dialog = s.object<QProgressDialog>("d");
    QCOMPARE(dialog->labelText(), QStringLiteral("Copying"));
    QCOMPARE(dialog->maximum(), 10);
    QCOMPARE(dialog->minimum(), 2);
    QCOMPARE(dialog->minimumDuration(), 0);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("t"));
    QVERIFY(dialog->isModal());
    QVERIFY(!dialog->wasCanceled());
    QVERIFY(!dialog->autoReset());
    QCOMPARE(s.number("d.minimumDuration"), 0);
    QCOMPARE(s.text("d.max .. ',' .. d.min .. ',' .. tostring(d.wasCanceled)"),
        QStringLiteral("10,2,false"));
    QCOMPARE(s.text("rawequal(d{ value = 3 }, d)"), QStringLiteral("true"));
    // Assigned directly, the read-only property raises an error, unlike the same name in the table
    // above.
    QVERIFY(!s.run("d.wasCanceled = true").isEmpty());
    s.close();
}

// The handler from the table is replaced by f before the click, so a count of 1 means that f ran
// once. The click also marks the dialog as cancelled, which the script reads back through
// wasCanceled.
void TestLuaSlider::progressDialogCanceledRunsOnCancel()
{
    Script s;
    QCOMPARE(s.run("d = ProgressDialog{ minDuration = 1000000, canceled = function() end }\n"
                   "d.canceled = f"),
        QString());
    QCOMPARE(s.run("d:show()"), QString());
    auto* dialog = s.object<QProgressDialog>("d");
    // The user's cancel: the toolkit's cancel() itself emits nothing.
    auto* button = dialog->findChild<QPushButton*>();
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(s.number("calls"), 1);
    QCOMPARE(s.text("got"), QString());
    QCOMPARE(s.text("tostring(d.wasCanceled)"), QStringLiteral("true"));
    s.close();
}

// Where a row connects a handler, the widget dies with a live connection to a Lua function, so the
// clean-up of that slot is exercised too.
void TestLuaSlider::tableMadeWidgetGoesWithItsParent_data()
{
    QTest::addColumn<QString>("make");
    QTest::newRow("Slider") << "Slider{ maximum = 9, valueChanged = f }";
    QTest::newRow("ScrollBar") << "ScrollBar{ orientation = 1, valueChanged = f }";
    QTest::newRow("AbstractSlider") << "AbstractSlider{ value = 3 }";
    QTest::newRow("ProgressBar") << "ProgressBar{ value = 5, valueChanged = f }";
    QTest::newRow("ProgressDialog")
        << "ProgressDialog{ value = 5, canceled = f, minDuration = 1000000 }";
}

// The parent deleted first, then the value collected and the state closed:
// the widget is deleted once, and the value raises instead of reaching it.
void TestLuaSlider::tableMadeWidgetGoesWithItsParent()
{
    QFETCH(QString, make);
    Script s;
    auto* parent = new QWidget;
    s.setGlobal("p", parent);
    QCOMPARE(s.run("o = " + make + "; o.parent = p"), QString());
    // QPointer turns null when its object is destroyed, so the test can ask whether the widget
    // still exists without touching freed memory.
    QPointer<QWidget> child = s.object<QWidget>("o");
    QCOMPARE(child->parentWidget(), parent);
    // Collecting other values leaves it with its parent.
    QCOMPARE(s.run("kept = o; o = nil; collectgarbage(); collectgarbage(); o = kept"), QString());
    QVERIFY(child);
    delete parent;
    QVERIFY(!child);
    QVERIFY(!s.run("return o.value").isEmpty());
    // Dropping all three globals lets their values be collected after the widgets are gone; a
    // second delete would happen here. The collector runs twice because Lua frees a value with a
    // finaliser only in the cycle after the one that calls it.
    QCOMPARE(s.run("o = nil; kept = nil; p = nil; collectgarbage(); collectgarbage()"), QString());
    s.close();
}

// Uses QScript in place of the fixture and registers nothing itself, so the script works only if
// the host adds these classes on its own. Timer is included to show that other bindings are there
// beside the range widgets.
void TestLuaSlider::registeredByTheHost()
{
    QScript run;
    run.fromString("s = Slider{ maximum = 5 }; b = ScrollBar(1); p = ProgressBar{ value = 3 }\n"
                   "a = AbstractSlider(); t = Timer(); t.interval = 7\n"
                   "d = ProgressDialog{ max = 4, minDuration = 1000000 }\n"
                   "ok = class_info(s).name == 'Slider' and s.maximum == 5 and b.orientation == 1 "
                   "and p.value == 3 and a.maximum == 99 and t.interval == 7 and d.maximum == 4\n"
                   "  and type(Timer.singleShot) == 'function'");
    // The error message is compared first because it explains a failure. If the script stopped
    // early, ok would still be nil, and the cast to bool below could not succeed.
    QCOMPARE(run.errorMessage(), QString());
    QCOMPARE(luabind::object_cast<bool>(luabind::globals(run.L)["ok"]), true);
}

TQ_EDITOR_TEST_MAIN(TestLuaSlider)
#include "tst_luaslider.moc"
