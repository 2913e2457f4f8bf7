// The value types as scripts see them: constructors, table initialisers,
// defaults, properties and the errors of calls that fit nothing.
#include "editormain.h"
#include "luafixture.h"
#include "scripting/lua_qrect.h"

#include <QApplication>
#include <QTest>

namespace {

// Turns a result into text that names its class and its state, so one string comparison checks
// both the type and the value. A class without a branch below comes back as its bare name, which
// makes an unexpected type visible in the failure.
QString describe(const luabind::object& o)
{
    // An object without an interpreter holds no Lua value, so this has to come before obj_name and
    // the casts.
    if (!o.interpreter())
        return QStringLiteral("<none>");
    const std::string name = obj_name(o);
    using luabind::object_cast;
    if (name == "Point") {
        const QPoint p = object_cast<QPoint>(o);
        return QStringLiteral("Point(%1, %2)").arg(p.x()).arg(p.y());
    }
    if (name == "Size") {
        const QSize s = object_cast<QSize>(o);
        return QStringLiteral("Size(%1, %2)").arg(s.width()).arg(s.height());
    }
    if (name == "Rect") {
        const QRect r = object_cast<QRect>(o);
        // Prints the edges and not the size, so a row shows which edge moved. The right edge is
        // left + width - 1: a width of 10 from 0 ends at 9.
        return QStringLiteral("Rect(%1, %2 to %3, %4)")
            .arg(r.left())
            .arg(r.top())
            .arg(r.right())
            .arg(r.bottom());
    }
    if (name == "Line") {
        const QLine l = object_cast<QLine>(o);
        return QStringLiteral("Line(%1, %2 to %3, %4)")
            .arg(l.x1())
            .arg(l.y1())
            .arg(l.x2())
            .arg(l.y2());
    }
    if (name == "Margins") {
        const QMargins m = object_cast<QMargins>(o);
        return QStringLiteral("Margins(%1, %2, %3, %4)")
            .arg(m.left())
            .arg(m.top())
            .arg(m.right())
            .arg(m.bottom());
    }
    if (name == "Color") {
        const QColor c = object_cast<QColor>(o);
        // An invalid colour is told apart here because its name alone would read like opaque
        // black.
        return c.isValid() ? QStringLiteral("Color(%1)").arg(c.name(QColor::HexArgb))
                           : QStringLiteral("Color(invalid)");
    }
    if (name == "Brush") {
        const QBrush b = object_cast<QBrush>(o);
        return QStringLiteral("Brush(style %1, %2)")
            .arg(int(b.style()))
            .arg(b.color().name(QColor::HexArgb));
    }
    if (name == "Pen") {
        const QPen p = object_cast<QPen>(o);
        return QStringLiteral("Pen(style %1, %2, width %3)")
            .arg(int(p.style()))
            .arg(p.color().name(QColor::HexArgb))
            .arg(p.width());
    }
    if (name == "Font") {
        const QFont f = object_cast<QFont>(o);
        // The default font depends on the platform, so it is compared as a whole and given a fixed
        // name instead of its family and size.
        if (f == QFont())
            return QStringLiteral("Font(default)");
        return QStringLiteral("Font(%1, %2, %3, %4)")
            .arg(f.family())
            .arg(f.pointSize())
            .arg(f.bold() ? "bold" : "plain")
            .arg(f.wordSpacing());
    }
    // The default format keeps six significant digits. Rows about large numbers therefore compare
    // inside Lua and expect "true", since 2^32 - 1 and 2^32 would print alike.
    if (name == "number")
        return QString::number(object_cast<double>(o));
    if (name == "boolean")
        return object_cast<bool>(o) ? QStringLiteral("true") : QStringLiteral("false");
    if (name == "string")
        return QString::fromLatin1(object_cast<std::string>(o).c_str());
    return QString::fromStdString(name);
}

// A Lua state with the value classes registered. The tests make a new one per slot call, so a row
// cannot see what another left behind.
class ValueTypes : public LuaFixture
{
public:
    ValueTypes()
    {
        add(lqpoint());
        add(lqline());
        add(lqrect());
        add(lqsize());
        add(lqmargins());
        add(lqcolor());
        add(lqbrush());
        add(lqpen());
        add(lqfont());
    }
};

} // namespace

// The expression rows check what scripts get back, the failure rows what they are refused; the
// remaining slots cover identity, lifetime and conversions that take several statements.
class TestLuaValueTypes : public QObject
{
    Q_OBJECT
private slots:
    void expressions_data();
    void expressions();
    void callingAnInstanceChangesAndYieldsIt();
    void resultOfCallingUnnamedInstanceSurvivesCollection();
    void rectEdgesMoveOneAtATime();
    void failures_data();
    void failures();
    void brushColourIsReadOnlyCopy();
    void penDashPattern();
    void fontWeightUsesToolkitScale();
};

// The rows are Lua expressions with the text that describe gives for their result.
void TestLuaValueTypes::expressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    // The expression is also the name of its row, so a failing row shows the code to run.
    auto row = [](const char* expression, const char* expected) {
        QTest::newRow(expression) << QString::fromLatin1(expression)
                                  << QString::fromLatin1(expected);
    };
    // Keys ignore letter case; strings are no numbers and array items no keys.
    row("Point{ X = 3, y = 4 }", "Point(3, 4)");
    row("Point(3, 4)", "Point(3, 4)");
    // The key is known but the value has the wrong type, so it is skipped without an error and the
    // default stays.
    row("Point{ x = '3' }", "Point(0, 0)");
    row("Point{ 3, 4 }", "Point(0, 0)");
    // The table constructor takes any single argument, weakest of all: the
    // classes without a copy constructor ignore another instance.
    row("Point(5)", "Point(0, 0)");
    row("Point(Point(1, 2))", "Point(0, 0)");
    row("Size(Size(1, 2))", "Size(-1, -1)");
    row("Rect(Rect(1, 2, 3, 4))", "Rect(0, 0 to -1, -1)");
    row("Line(Line(1, 2, 3, 4))", "Line(0, 0 to 0, 0)");
    row("Margins(Margins(1, 2, 3, 4))", "Margins(0, 0, 0, 0)");
    // Color, Brush, Pen and Font do copy, so the inner value comes through here, unlike in the
    // rows above.
    row("Color(Color(255, 128, 0))", "Color(#ffff8000)");
    row("Brush(Brush(Color(1, 2, 3)))", "Brush(style 1, #ff010203)");
    row("Pen(Pen(Color(1, 2, 3)))", "Pen(style 1, #ff010203, width 0)");
    row("Font(Font('Mono', 12)).family", "Mono");
    // Defaults.
    row("Size()", "Size(-1, -1)");
    // The key given changes its own member; the height keeps the -1 of an empty Size.
    row("Size{ w = 10 }", "Size(10, -1)");
    // Width and height are 0, which puts the right and bottom edges at 0 + 0 - 1 = -1.
    row("Rect()", "Rect(0, 0 to -1, -1)");
    row("Line()", "Line(0, 0 to 0, 0)");
    row("Margins{ left = 1, bottom = 4 }", "Margins(1, 0, 0, 4)");
    row("Color()", "Color(invalid)");
    row("Brush()", "Brush(style 0, #ff000000)");
    row("Pen()", "Pen(style 1, #ff000000, width 0)");
    row("Font()", "Font(default)");
    // Keys of values, not applied from tables.
    row("Line{ p1 = Point(1, 2) }", "Line(0, 0 to 0, 0)");
    row("Rect{ size = Size(5, 5) }", "Rect(0, 0 to -1, -1)");
    row("Rect{ topLeft = Point(1, 2) }", "Rect(0, 0 to -1, -1)");
    row("Brush{ color = Color(255, 0, 0) }", "Brush(style 0, #ff000000)");
    row("Brush{ style = 1 }", "Brush(style 1, #ff000000)");
    row("Font{ family = 'Mono', pointSize = 12, bold = true, wordSpacing = 1.5 }",
        "Font(Mono, 12, bold, 1.5)");
    // A flag has to be a boolean; the number 1 is skipped and the font stays equal to the default.
    row("Font{ bold = 1 }", "Font(default)");
    // Global colours: 19 is the transparent one.
    row("Color(19)", "Color(#00000000)");
    row("Color(2)", "Color(#ff000000)");
    // With two numbers the first is a global colour and the second a style.
    row("Brush(7, 1)", "Brush(style 1, #ffff0000)");
    row("Color('#ff8000').g", "128");
    row("tostring(Color(255, 128, 0))", "#ff8000");
    row("Color{ name = '#010203' }", "Color(#ff010203)");
    // The name leaves the alpha out, although 4 was given here.
    row("Color(1, 2, 3, 4).name", "#010203");
    // The rectangle covers 0 to 9, so 10 lies outside. With true as the last argument points on
    // the edge do not count either, which rules out 9 in the next row.
    row("Rect(0, 0, 10, 10):contains(10, 5)", "false");
    row("Rect(0, 0, 10, 10):contains(9, 5, true)", "false");
    row("Rect(0, 0, 10, 10):contains(9, 5)", "true");
    row("Rect(0, 0, 10, 10):contains(Point(1, 1), true)", "true");
    // The inner rectangle spans 1 to 9 and shares the right and bottom edges of the outer one,
    // which is allowed when the last argument is false.
    row("Rect(0, 0, 10, 10):contains(Rect(1, 1, 9, 9), false)", "true");
    row("Rect(0, 0, 4, 4):intersect(Rect(2, 2, 4, 4))", "Rect(2, 2 to 3, 3)");
    row("Rect(0, 0, 4, 4):intersects(Rect(4, 4, 1, 1))", "false");
    row("Rect(Point(1, 2), Size(3, 4))", "Rect(1, 2 to 3, 5)");
    // The edges are 0 to 3 and 0 to 5, and their means are cut to whole numbers: 3/2 gives 1 and
    // 5/2 gives 2.
    row("Rect(0, 0, 4, 6).center", "Point(1, 2)");
    row("Line(Point(1, 2), Point(4, 6)).dx", "3");
    row("Line(1, 2, 3, 4):translated(Point(1, 1))", "Line(2, 3 to 4, 5)");
    row("Line(1, 2, 3, 4):translated(-1, -2)", "Line(0, 0 to 2, 2)");
    row("Line().isNull", "true");
    row("Pen(Brush(Color(9, 9, 9)), 2.5, 2).style", "2");
    // Two numbers for style occur here: the brush has style 2, which is not the solid style 1, and
    // the pen takes its answer from that brush.
    row("Pen(Brush(Color(1, 2, 3), 2), 1).isSolid", "false");
    row("Pen(3).isSolid", "true");
    // Lengths the toolkit would compute past the int range come whole.
    row("Line(-2^31, 0, 2^31 - 1, 0).dx == 2^32 - 1", "true");
    row("Line(0, 2^31 - 1, 0, -2^31).dy == -(2^32 - 1)", "true");
    row("Rect(-2^31, 0, 2^31 - 1, 1).width == 2^31 - 1", "true");
    // The right edge is 5 + (2^31 - 6) - 1 = 2^31 - 2, which still fits an int although the sum
    // before the subtraction is close to the limit.
    row("Rect(5, 0, 1, 1){ width = 2^31 - 6 }.right == 2^31 - 2", "true");
    row("Color(255, 0, 0, 255).name", "#ff0000");
    row("Pen(Brush(), 2147483647).width == 2^31 - 1", "true");
}

void TestLuaValueTypes::expressions()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    ValueTypes lua;
    const luabind::object result = lua.eval(expression);
    // Checked first, so that a failing expression shows Lua's message and not just a mismatch with
    // the expected text.
    QVERIFY2(lua.lastError.isEmpty(), qPrintable(lua.lastError));
    QCOMPARE(describe(result), expected);
}

void TestLuaValueTypes::callingAnInstanceChangesAndYieldsIt()
{
    ValueTypes lua;
    // rawequal ignores any equality the class defines, so this asks for the very same object. Were
    // q another one, the result would be "false" and not a Point.
    QCOMPARE(describe(lua.eval("(function() local p = Point(1, 2); local q = p{ x = 7 };"
                               " return rawequal(p, q) and p end)()")),
        QStringLiteral("Point(7, 2)"));
    // An argument that is no table changes nothing, yet the call still yields the instance.
    QCOMPARE(describe(lua.eval("(function() local p = Point(1, 2); local q = p(5);"
                               " return rawequal(p, q) and p end)()")),
        QStringLiteral("Point(1, 2)"));
}

void TestLuaValueTypes::resultOfCallingUnnamedInstanceSurvivesCollection()
{
    ValueTypes lua;
    // The result of calling an unnamed instance is that instance, kept alive
    // by the result rather than left to the collector.
    QCOMPARE(describe(lua.eval("(function() local q = Point(){ x = 1 }; local r = Rect(){ w = 4 };"
                               " collectgarbage(); collectgarbage();"
                               " local junk = {} for i = 1, 1000 do junk[i] = Point(i, i) end"
                               " return q.x * 10 + r.width end)()")),
        QStringLiteral("14"));
}

void TestLuaValueTypes::rectEdgesMoveOneAtATime()
{
    ValueTypes lua;
    // x, left, y and top keep the opposite edge; width and height keep the
    // left and top edges.
    QCOMPARE(
        describe(lua.eval("Rect(0, 0, 10, 10){ x = 4 }")), QStringLiteral("Rect(4, 0 to 9, 9)"));
    QCOMPARE(
        describe(lua.eval("Rect(0, 0, 10, 10){ top = 3 }")), QStringLiteral("Rect(0, 3 to 9, 9)"));
    // Here the left edge stays: the right one becomes 2 + 3 - 1 = 4, and the bottom keeps 2 + 10 -
    // 1 = 11.
    QCOMPARE(
        describe(lua.eval("Rect(2, 2, 10, 10){ w = 3 }")), QStringLiteral("Rect(2, 2 to 4, 11)"));
    QCOMPARE(describe(lua.eval("Rect(2, 2, 10, 10){ bottom = 2 }")),
        QStringLiteral("Rect(2, 2 to 11, 2)"));
}

// The rows are statements with a part of the message they have to raise. A limit is often paired
// with a row in expressions_data that is just accepted, so both should move together.
void TestLuaValueTypes::failures_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    auto row = [](const char* code, const char* error) {
        QTest::newRow(code) << QString::fromLatin1(code) << QString::fromLatin1(error);
    };
    // Pen has no constructor from a table, and as the row for p{ width = 2 } shows, no call on an
    // instance either.
    row("local p = Pen{ width = 2 }", "No matching overload found");
    // The colour a brush hands out cannot be changed through its members or by calling it; the way
    // to change it is to assign a whole colour.
    row("local b = Brush() b.color.red = 0", "No matching overload found");
    row("local b = Brush() b.color{ red = 0 }", "No matching overload found");
    row("local p = Pen() p{ width = 2 }", "class Pen: no __call operator defined.");
    row("local b = Brush(5)", "Ambiguous, candidates:");
    row("local c = Color(1, 2)", "No matching overload found");
    // A global colour outside the toolkit's table.
    row("local c = Color(20)", "no global colour 20");
    row("local c = Color(-1)", "no global colour -1");
    row("local c = Color(1000000)", "no global colour 1000000");
    row("local b = Brush(20, 1)", "no global colour 20");
    row("local b = Brush() b:setColor(40)", "no global colour 40");
    // Numbers that are no value of the enumeration a constructor or setter takes.
    row("local b = Brush(Color(1, 2, 3), 99)", "out of range");
    row("local p = Pen(Brush(), 1, 99)", "out of range");
    row("local p = Pen(Brush(), 1, 1, 1)", "out of range");
    row("local p = Pen(Brush(), 1, 1, 0, 7)", "out of range");
    row("local b = Brush() b.style = 99", "out of range");
    // The check is for members of the enumeration, not for a span: 1 is small, but the cap styles
    // are 0, 16 and 32.
    row("local p = Pen() p.capStyle = 1", "out of range");
    row("local p = Pen() p.style = -1", "out of range");
    row("local p = Pen() p.joinStyle = 3", "out of range");
    row("local f = Font() f.style = 9", "out of range");
    row("local f = Font() f.capitalization = 5", "out of range");
    // Integer arguments: NaN, the infinities and numbers past the type raise
    // instead of reaching the toolkit as 0 or as their low bits.
    row("local r = Rect(0/0, 0, 1, 1)", "out of range");
    row("local r = Rect(0, 1/0, 1, 1)", "out of range");
    row("local r = Rect(0, 0, -1/0, 1)", "out of range");
    // Its low 32 bits would read as 1, a plausible coordinate, so a silent conversion would go
    // unnoticed.
    row("local p = Point(2^32 + 1, 0)", "out of range");
    row("local p = Point(0, -2^31 - 1)", "out of range");
    row("local p = Point() p.x = 0/0", "out of range");
    row("local p = Point{ y = 2^31 }", "out of range");
    row("local s = Size(1, 1) s.width = 1/0", "out of range");
    // The toolkit's arithmetic on a rectangle's edges, a line's ends and a
    // pen's width, with a result no int holds: it raises instead of
    // overflowing.
    row("local r = Rect{ height = -2^31 }", "out of range");
    // The right edge would be 2^31 - 1 + 2 - 1 = 2^31, one more than an int holds, although both
    // arguments fit.
    row("local r = Rect(2^31 - 1, 0, 2, 1)", "out of range");
    row("local r = Rect(0, -2^31, 1, -1)", "out of range");
    row("local r = Rect(Point(2^31 - 1, 0), Size(2, 1))", "out of range");
    // Making this rectangle is fine since its edges fit; reading the width fails, as it would be
    // 2^32.
    row("local r = Rect(Point(-2^31, 0), Point(2^31 - 1, 0)) local w = r.width", "out of range");
    // The right edge would be 5 + 2^31 - 1 - 1 = 2^31 + 3. The width alone is valid, so the check
    // has to take the left edge into account.
    row("local r = Rect(5, 0, 1, 1) r.width = 2^31 - 1", "out of range");
    row("local r = Rect(0, 5, 1, 1) r.h = 2^31 - 1", "out of range");
    row("local r = Rect(2, 1, 1, 1) r.size = Size(2^31 - 1, 1)", "out of range");
    row("local r = Rect(0, 0, 1, 1) r.left = -2^31 r.right = 2^31 - 1 local w = r.width",
        "out of range");
    row("local r = Rect(0, 0, 1, 1) r.bottom = 2^31 - 1 r.y = -2^31 local s = r.size",
        "out of range");
    row("local r = Rect(0, 0, 1, 1) r.topLeft = Point(-2^31, -2^31) "
        "r.bottomRight = Point(2^31 - 1, 0) local h = r.height",
        "out of range");
    row("local l = Line(2^31 - 1, 0, 0, 0):translated(1, 0)", "out of range");
    row("local l = Line(0, 0, 0, -2^31):translated(Point(0, -1))", "out of range");
    // The first move lands exactly on the lowest int and has to pass; the second goes one below it
    // and raises.
    row("local l = Line(0, 0, 0, 0) l:translate(-2^31, 0) l:translate(-1, 0)", "out of range");
    row("local l = Line(0, 2^31 - 1, 0, 0) l:translate(Point(0, 1))", "out of range");
    // Colours and pens out of their range, which the toolkit turned into
    // black or a wrapped width.
    row("local c = Color(300, -5, 0)", "out of range");
    row("local c = Color(1, 2, 3, 256)", "out of range");
    row("local c = Color(1, 2, 3) c.red = 256", "out of range");
    row("local c = Color(1, 2, 3) c.b = -1", "out of range");
    row("local c = Color{ g = 300 }", "out of range");
    row("local c = Color('#zzzzzz')", "no colour is named '#zzzzzz'");
    row("local c = Color(1, 2, 3) c.name = 'nosuchcolour'", "no colour is named");
    row("local c = Color{ name = '' }", "no colour is named");
    row("local p = Pen(Brush(), -1e308)", "out of range");
    row("local p = Pen(Brush(), 0/0, 1)", "out of range");
    // One more than the widest pen accepted in expressions_data. The rows around it go through the
    // constructor with different numbers of arguments, so the check has to hold in all those
    // forms.
    row("local p = Pen(Brush(), 2^31, 1, 16)", "out of range");
    row("local p = Pen(Brush(), 1/0, 1, 16, 0)", "out of range");
    row("local p = Pen() p.width = -1", "out of range");
}

void TestLuaValueTypes::failures()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    ValueTypes lua;
    // run gives back the error message and an empty string on success, so a row whose code is
    // accepted fails here too.
    const QString message = lua.run(code);
    QVERIFY2(message.contains(error), qPrintable(message));
}

void TestLuaValueTypes::brushColourIsReadOnlyCopy()
{
    ValueTypes lua;
    // The colour read stays what it was when the brush changes or goes.
    QCOMPARE(describe(lua.eval("(function() local b = Brush(Color(1, 2, 3)); local c = b.color;"
                               " b:setColor(7); b = nil; collectgarbage(); collectgarbage();"
                               " return c end)()")),
        QStringLiteral("Color(#ff010203)"));
    // Assigning a whole colour works, and the brush keeps its style of 1.
    QCOMPARE(
        describe(lua.eval("(function() local b = Brush(Color(1, 2, 3)); b.color = Color(4, 5, 6);"
                          " return b end)()")),
        QStringLiteral("Brush(style 1, #ff040506)"));
    QCOMPARE(describe(lua.eval(
                 "(function() local b = Brush(); b:setColor(3); return b.color.red end)()")),
        QStringLiteral("255"));
}

void TestLuaValueTypes::penDashPattern()
{
    ValueTypes lua;
    // The item 'x' is no number and is left out, so two of three remain. Setting a pattern also
    // turns the pen's style into 6, the custom dash line.
    QCOMPARE(
        describe(lua.eval("(function() local p = Pen(); p.dashPattern = { 4, 'x', 2 };"
                          " local d = p.dashPattern;"
                          " return p.style .. ':' .. #d .. ':' .. d[1] .. ',' .. d[2] end)()")),
        QStringLiteral("6:2:4,2"));
    QVERIFY(lua.run("local p = Pen() p.dashPattern = 4").contains("No matching overload found"));
}

void TestLuaValueTypes::fontWeightUsesToolkitScale()
{
    ValueTypes lua;
    QCOMPARE(describe(lua.eval("Font{ bold = true }.weight")), QStringLiteral("700"));
    QCOMPARE(describe(lua.eval("Font{ weight = 300 }.weight")), QStringLiteral("300"));
    // Weights past the top of the scale are cut to 1000 instead of raising, unlike the numbers
    // refused in failures_data.
    QCOMPARE(describe(lua.eval("Font{ weight = 5000 }.weight")), QStringLiteral("1000"));
    // The third constructor argument is a weight on the same scale, and 700 is enough to read as
    // bold.
    QCOMPARE(describe(lua.eval("Font('Mono', 10, 700).bold")), QStringLiteral("true"));
}

TQ_EDITOR_TEST_MAIN(TestLuaValueTypes)
#include "tst_luavaluetypes.moc"
