// How text, bytes, colour tables, vectors and variants cross between the
// toolkit and Lua, and how Lua values are named and classified.
#include "editormain.h"
#include "corpus.h"
#include "luafixture.h"
#include "managers/scriptman.h"
#include "scripting/lua_qrect.h"

#include <QApplication>
#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QTest>

#include <limits>
#include <luabind/function.hpp>

namespace {

// What the bound functions below last received.
QByteArray gotBytes;
QVector<unsigned int> gotColors;
QString gotText;
QVector<QRect> gotRects;
QVector<QPoint> gotPoints;
// Namespace scope makes this outlive every Lua state a test opens, so a Lua table stored here
// stays as a held value after the state closes unless the test clears it.
QVariant gotVariant;
// What they return next.
QByteArray nextBytes;
// Set either directly by a test or through Converters::seen(); the script reads it with give().
QVariant nextVariant;

void takeBytes(const QByteArray& b)
{
    gotBytes = b;
}
QByteArray giveBytes()
{
    return nextBytes;
}
void takeColors(const QVector<unsigned int>& c)
{
    gotColors = c;
}
// Checks both directions in one call: the table becomes a vector on the way in and a new table on
// the way out. Nothing is recorded in gotColors.
QVector<unsigned int> echoColors(const QVector<unsigned int>& c)
{
    return c;
}
QString echoText(const QString& t)
{
    gotText = t;
    return t;
}
QStringList gotList;
void takeList(const QStringList& l)
{
    gotList = l;
}
// A toolkit callback: calls the global Lua function `f` the way a virtual
// called by the toolkit does.
bool callFromToolkit(lua_State* L)
{
    // The result is true when `f` ran through and false when it raised. The error does not leave
    // this call as an exception; it is kept until the script's own call returns.
    return lq_call_from_toolkit(L, [L] { luabind::call_function<void>(L, "f"); });
}
// Two toolkit callbacks in one call of the script, the second one's result
// returned.
bool callTwiceFromToolkit(lua_State* L)
{
    // The result is dropped on purpose: the second callback has to run even when the first one
    // failed, so that two failures meet in one call of the script.
    callFromToolkit(L);
    return callFromToolkit(L);
}
// A binding that raises what its callback kept before it returns.
void callAndRaise(lua_State* L)
{
    callFromToolkit(L);
    lq_raise_pending(L);
}
QStringList giveList()
{
    // One plain entry, one empty entry and the euro sign, which is a single character in the list
    // but has no Latin-1 byte.
    return { "a", "", QString::fromUtf8("\xe2\x82\xac") };
}
void takeRects(const QVector<QRect>& r)
{
    gotRects = r;
}
void takePoints(const QVector<QPoint>& p)
{
    gotPoints = p;
}
QVariant echoVariant(const QVariant& v)
{
    gotVariant = v;
    return v;
}
QVariant giveVariant()
{
    return nextVariant;
}
bool isLayout(const luabind::object& o)
{
    return is_class<QLayout>(o);
}
bool isText(const luabind::object& o)
{
    return is_class<QString>(o);
}
bool isNumber(const luabind::object& o)
{
    return is_class<double>(o);
}
bool isWidget(const luabind::object& o)
{
    // True for any userdata, whatever its class, since the pointer form does not look at the name:
    // Point() and even io.stdout pass, a table does not.
    return is_class<QWidget*>(o);
}
bool isPoint(const luabind::object& o)
{
    // The reference form goes by the exact class name, so an instance of a Lua class derived from
    // Point gives false.
    return is_class<QPoint const&>(o);
}
// Gives the class name for instances of bound or Lua-written classes, and the plain Lua type name
// for other values, such as "table" or "userdata".
std::string nameOf(const luabind::object& o)
{
    return obj_name(o);
}

// A Lua state with the value classes and the functions above bound into it. Tests make a fresh one
// each time, so Lua globals never carry over between tests or data rows, while the C++ variables
// above do.
class Converters : public LuaFixture
{
public:
    Converters()
    {
        using luabind::def;
        // Scripts can only construct Point(), Rect() and the like, and variants can only come back
        // as instances, for classes registered here. No icon class is among them, which the "icon"
        // row of variantsToLua relies on.
        add(lqpoint());
        add(lqrect());
        add(lqsize());
        add(lqcolor());
        add(lqbrush());
        add(lqfont());
        add(lqvariant_wrapper());
        // The inner parentheses matter: luabind overloads the comma to join the definitions into
        // one scope, and without them each def would be a separate argument of add(). The names
        // echo and give differ from their C++ functions.
        add((def("takeBytes", &takeBytes), def("giveBytes", &giveBytes),
            def("takeColors", &takeColors), def("echoColors", &echoColors),
            def("echoText", &echoText), def("giveList", &giveList), def("takeList", &takeList),
            def("callFromToolkit", &callFromToolkit),
            def("callTwiceFromToolkit", &callTwiceFromToolkit), def("callAndRaise", &callAndRaise),
            def("takeRects", &takeRects), def("takePoints", &takePoints), def("echo", &echoVariant),
            def("give", &giveVariant), def("isLayout", &isLayout), def("isText", &isText),
            def("isNumber", &isNumber), def("isWidget", &isWidget), def("isPoint", &isPoint),
            def("nameOf", &nameOf)));
    }

    // The Lua value of `v`, described by the script itself.
    QString seen(const QVariant& v)
    {
        nextVariant = v;
        // The script calls give() once and describes that one value by its type, its name and its
        // text. QVariant(5) gives "string string 5", because an int crosses as text.
        const luabind::object o
            = eval("(function() local v = give()"
                   " return type(v) .. ' ' .. nameOf(v) .. ' ' .. tostring(v) end)()");
        // After a failed evaluation there is no string to cast, so the message is returned
        // instead, with a prefix that variantsToLua() recognises.
        if (!lastError.isEmpty())
            return "error: " + lastError;
        return QString::fromLatin1(luabind::object_cast<std::string>(o).c_str());
    }
};

// The expression must yield a Lua string, hence the tostring() and ".." in the expressions passed
// here. Going through c_str() ends the text at the first zero byte, so strings holding such bytes
// are compared inside Lua instead.
QString textOf(const luabind::object& o)
{
    return QString::fromLatin1(luabind::object_cast<std::string>(o).c_str());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row of
// that table.
class TestLuaConvert : public QObject
{
    Q_OBJECT
private slots:
    void bytesFromTables_data();
    void bytesFromTables();
    void bytesToTables();
    void colorTables_data();
    void colorTables();
    void textIsLatin1AndWhole();
    void textListToTable();
    void textListFromTable();
    void failureInToolkitCallIsRaisedWhenTheScriptsCallReturns();
    void stateTokenKnowsTheClose();
    void corpusTextKeepsItsBytes();
    void wrongTypesMatchNoOverload_data();
    void wrongTypesMatchNoOverload();
    void vectorsSkipUnfitValues();
    void variantsFromLua();
    void numbersInVariantsKeepTheirValue_data();
    void numbersInVariantsKeepTheirValue();
    void nonFiniteNumbersInVariantsRaise_data();
    void nonFiniteNumbersInVariantsRaise();
    void variantsToLua_data();
    void variantsToLua();
    void heldValueBelongsToItsState();
    void heldValueAfterCloseIsNil();
    void closeHookRunsOnce();
    void namesAndClassTests_data();
    void namesAndClassTests();
};

void TestLuaConvert::bytesFromTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("bytes");
    // An unfit entry keeps its place as a zero byte, so 4 stays the fourth byte. The length is
    // given because the literal holds a zero byte itself and would otherwise end there.
    QTest::newRow("not numbers are 0") << "{ 1, 2, 'x', 4 }" << QByteArray("\x01\x02\x00\x04", 4);
    // Values are cut to whole numbers first and then to 8 bits: -1 becomes 0xff just like 255, 256
    // becomes 0x00, and 2.9 becomes 2.
    QTest::newRow("low 8 bits") << "{ 255, -1, 256, 1.0, 2.9 }"
                                << QByteArray("\xff\xff\x00\x01\x02", 5);
    // The gap between keys 1 and 10 is not filled with zeros; two entries give two bytes.
    QTest::newRow("array part first") << "{ [1] = 7, [10] = 5 }" << QByteArray("\x07\x05", 2);
    QTest::newRow("empty") << "{}" << QByteArray();
    QTest::newRow("tables and booleans") << "{ {}, true, 3 }" << QByteArray("\x00\x00\x03", 3);
}

void TestLuaConvert::bytesFromTables()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, bytes);
    Converters lua;
    // Without this marker the "empty" row could pass even if takeBytes() were never reached.
    gotBytes = "unset";
    // run() returns the error message, so an empty string means that the script succeeded.
    QCOMPARE(lua.run("takeBytes(" + table + ")"), QString());
    QCOMPARE(gotBytes, bytes);
}

void TestLuaConvert::bytesToTables()
{
    Converters lua;
    // Bytes come back as signed numbers: 0xff is -1 and 0x80 is -128. A table made from 255
    // therefore reads back as -1, though both numbers give the same byte on the way in.
    nextBytes = QByteArray("\xff\xff\x00\x01\x80\x7f", 6);
    QCOMPARE(
        textOf(lua.eval("table.concat(giveBytes(), ',')")), QStringLiteral("-1,-1,0,1,-128,127"));
    // No bytes still give a table, of length 0, and not nil. In the expression "#" binds tighter
    // than "..", so the result reads "table0".
    nextBytes.clear();
    QCOMPARE(textOf(lua.eval("type(giveBytes()) .. #giveBytes()")), QStringLiteral("table0"));
}

void TestLuaConvert::colorTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("back");
    // Unlike in byte tables, an unfit entry vanishes and the later ones move up: four entries give
    // three colours.
    QTest::newRow("not numbers are left out") << "{ 1, 2, 'x', 4 }"
                                              << "1,2,4";
    // The value is cut towards zero and then taken modulo 2^32: 4294967296 gives 0, 4294967297
    // gives 1, and -2.9 becomes -2 and then 4294967294.
    QTest::newRow("low 32 bits") << "{ -1, 4294967296, 4294967297, 2.9, -2.9 }"
                                 << "4294967295,0,1,2,4294967294";
    // An opaque colour has its top bit set, so it has to return as the unsigned 4286578688; read
    // as a signed 32-bit number it would be negative.
    QTest::newRow("ARGB") << "{ 0xff800000 }"
                          << "4286578688";
    QTest::newRow("empty") << "{}"
                           << "";
}

void TestLuaConvert::colorTables()
{
    QFETCH(QString, table);
    QFETCH(QString, back);
    Converters lua;
    QCOMPARE(textOf(lua.eval("table.concat(echoColors(" + table + "), ',')")), back);
}

void TestLuaConvert::textIsLatin1AndWhole()
{
    Converters lua;
    // A zero byte is a character like any other, both ways.
    QCOMPARE(lua.shown("(function() local s = echoText('a\\0b\\0') return #s .. ':' .. "
                       "tostring(s == 'a\\0b\\0') end)()"),
        QStringLiteral("4:true"));
    // The explicit length keeps both zero bytes in the expected text; without it the literal would
    // end after "a".
    QCOMPARE(gotText, QString::fromLatin1("a\0b\0", 4));
    // é is one byte each way.
    QCOMPARE(textOf(lua.eval(
                 "(function() local s = echoText('\\233') return #s .. ':' .. s:byte(1) end)()")),
        QStringLiteral("1:233"));
    // Byte 233 is 0xe9 and arrives as the single character U+00E9, so it is read as Latin-1 and
    // not as UTF-8, where a lone 0xe9 would be invalid.
    QCOMPARE(gotText, QString(QChar(0xe9)));
    QCOMPARE(textOf(lua.eval("echoText('')")), QString());
    // A character beyond Latin-1 arrives as "?".
    QCOMPARE(textOf(lua.eval("giveList()[3]")), QStringLiteral("?"));
}

void TestLuaConvert::textListToTable()
{
    Converters lua;
    // The empty second entry must be an empty string: a nil in its place would make the
    // concatenation raise. It shows as the two colons at the end of "3:a::".
    QCOMPARE(textOf(lua.eval("#giveList() .. ':' .. giveList()[1] .. ':' .. giveList()[2] .. ':'")),
        QStringLiteral("3:a::"));
}

void TestLuaConvert::textListFromTable()
{
    Converters lua;
    // The number and the nested table are left out without an error, and 'c' is taken although it
    // sits under a string key.
    QCOMPARE(lua.run("takeList({ 'a', 5, {}, 'b', x = 'c' })"), QString());
    // The array part first, in order; the hash part's strings after it.
    QCOMPARE(gotList, QStringList({ "a", "b", "c" }));
    QCOMPARE(lua.run("takeList({})"), QString());
    QVERIFY(gotList.isEmpty());
    // A single string is not taken as a list of one; the call is refused before takeList() runs.
    QVERIFY(lua.run("takeList('a')").contains("No matching overload found"));
}

void TestLuaConvert::failureInToolkitCallIsRaisedWhenTheScriptsCallReturns()
{
    Converters lua;
    // The level to return to: failed and successful callbacks alike must leave nothing on the Lua
    // stack, which is checked again below.
    const int top = lua_gettop(lua.L);
    // A callback that fails keeps its message; only the first one counts,
    // and the script's call into the toolkit raises it when it returns.
    QCOMPARE(lua.run("n = 0 function f() n = n + 1 error('first ' .. n) end"), QString());
    // The error is raised at the end of callTwiceFromToolkit(), before its result can be assigned,
    // so neither `ok` nor `reached` is ever set.
    QString error = lua.run("ok = callTwiceFromToolkit() reached = true");
    QVERIFY2(error.contains("first 1") && !error.contains("first 2"), qPrintable(error));
    // "nilnil2": both globals are unset, and n is 2 because the second callback still ran although
    // the first had failed.
    QCOMPARE(textOf(lua.eval("tostring(ok) .. tostring(reached) .. n")), QStringLiteral("nilnil2"));
    // Raising the failure also takes it out of the state; if it stayed, a later call that did
    // nothing wrong would raise it again.
    QVERIFY(!lq_has_pending(lua.L));
    // Also from inside a function of the script, which stops there.
    error = lua.run("function g() callFromToolkit() after = true end g()");
    // `f` is still the counting function from above, so this is its third run and the message says
    // 3.
    QVERIFY2(error.contains("first 3"), qPrintable(error));
    QCOMPARE(textOf(lua.eval("tostring(after)")), QStringLiteral("nil"));
    // A binding may raise it itself first; nothing is raised twice.
    error = lua.run("callAndRaise()");
    // callAndRaise() raises the fourth failure from within the binding, which leaves nothing
    // pending for when the call returns.
    QVERIFY2(error.contains("first 4"), qPrintable(error));
    QVERIFY(!lq_has_pending(lua.L));
    // A harmless script right afterwards shows that no earlier failure is still waiting to come
    // out.
    QCOMPARE(lua.run("x = 1"), QString());
    // A successful call keeps nothing; the stack is left as it was.
    QCOMPARE(lua.run("function f() end ok = callFromToolkit()"), QString());
    QCOMPARE(textOf(lua.eval("tostring(ok)")), QStringLiteral("true"));
    QVERIFY(!lq_has_pending(lua.L));
    // A non-string error value still gives a message.
    QVERIFY(!lua.run("function f() error({}) end callFromToolkit()").isEmpty());
    QCOMPARE(lua_gettop(lua.L), top);

    // With no call of the script running, nothing could raise it: the script
    // messages show it, once per state.
    QScriptManager::scriptMsgs.clear();
    QCOMPARE(lua.run("function f() error('idle failure') end"), QString());
    // Called straight from C++, with no script below it on the call stack. The failure gives
    // false, and the second identical call must not add another message.
    QVERIFY(!callFromToolkit(lua.L));
    QVERIFY(!callFromToolkit(lua.L));
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    QVERIFY(QScriptManager::scriptMsgs.at(0).text.contains("idle failure"));
    // A failure that was shown as a message is not kept as well, so the next script runs without
    // an error.
    QVERIFY(!lq_has_pending(lua.L));
    QCOMPARE(lua.run("x = 2"), QString());
    QScriptManager::scriptMsgs.clear();
    QCOMPARE(lua_gettop(lua.L), top);
}

void TestLuaConvert::stateTokenKnowsTheClose()
{
    // Declared outside the block so that it outlives the state it refers to. A default token
    // belongs to no state and is not callable.
    lq_state_token token;
    QVERIFY(!token.callable());
    {
        Converters lua;
        token = lq_state_token(lua.L);
        QVERIFY(token.callable());
        QCOMPARE(token.state(), lua.L);
    }
    // Leaving the block destroyed the fixture and closed its state. The token noticed, so state()
    // gives null instead of a pointer to a closed state.
    QVERIFY(!token.callable());
    QCOMPARE(token.state(), nullptr);
}

// Users' texts come in any 8-bit encoding; they cross as bytes.
void TestLuaConvert::corpusTextKeepsItsBytes()
{
    TQ_REQUIRE_CORPUS("public2");
    Converters lua;
    int files = 0;
    QDirIterator it(corpusPath("public2"), { "*.def", "*.cns", "*.cmd", "*.air", "*.st", "*.txt" },
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // Each file is compared only up to its first zero byte, if it has one: "ab", a zero and
        // "cd" would be cut to two bytes. indexOf() gives -1 when there is none, and then the
        // whole file is used.
        bytes.truncate(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        // The plain Lua API is used here so that file contents need no quoting as script source.
        // The function goes on the stack first, then its argument; lua_pcall replaces both with
        // the one result.
        lua_getglobal(lua.L, "echoText");
        lua_pushlstring(lua.L, bytes.constData(), size_t(bytes.size()));
        QCOMPARE(lua_pcall(lua.L, 1, 1, 0), 0);
        size_t length = 0;
        // The pointer belongs to the Lua string and holds only while that string is on the stack,
        // so the comparison has to come before the pop.
        const char* back = lua_tolstring(lua.L, -1, &length);
        QVERIFY2(QByteArray(back, qsizetype(length)) == bytes, qPrintable(f.fileName()));
        lua_pop(lua.L, 1);
        ++files;
    }
    // Guards against a loop that passes because it found next to nothing: at least 11 files must
    // have been compared.
    QVERIFY(files > 10);
}

void TestLuaConvert::wrongTypesMatchNoOverload_data()
{
    QTest::addColumn<QString>("code");
    // Lua's own string functions accept a number where they want text, but bound functions do not:
    // 5 has to be turned into text by the script.
    QTest::newRow("number for text") << "echoText(5)";
    QTest::newRow("nil for text") << "echoText(nil)";
    QTest::newRow("string for bytes") << "takeBytes('abc')";
    QTest::newRow("number for colours") << "takeColors(5)";
    // A single Rect is not taken as a list of one; the vector parameters want a table.
    QTest::newRow("rect for rects") << "takeRects(Rect())";
    QTest::newRow("string for points") << "takePoints('x')";
}

void TestLuaConvert::wrongTypesMatchNoOverload()
{
    QFETCH(QString, code);
    Converters lua;
    const QString error = lua.run(code);
    QVERIFY2(error.contains("No matching overload found, candidates:"), qPrintable(error));
}

void TestLuaConvert::vectorsSkipUnfitValues()
{
    Converters lua;
    QCOMPARE(lua.run("takeRects({ Rect(0, 0, 1, 1), 'x', 5, Point(1, 1), Rect(1, 1, 2, 2) })"),
        QString());
    // The text, the number and the Point are left out, not replaced by empty rectangles, so the
    // result holds two entries.
    QCOMPARE(gotRects, QVector<QRect>({ QRect(0, 0, 1, 1), QRect(1, 1, 2, 2) }));
    QCOMPARE(lua.run("takePoints({ Point(1, 2), Rect(), {}, Point(3, 4) })"), QString());
    QCOMPARE(gotPoints, QVector<QPoint>({ QPoint(1, 2), QPoint(3, 4) }));
    QCOMPARE(lua.run("takeRects({})"), QString());
    // The two rectangles from the first call are gone, which shows that the empty table did reach
    // takeRects().
    QVERIFY(gotRects.isEmpty());
}

void TestLuaConvert::variantsFromLua()
{
    Converters lua;
    // Numbers become integers and come back as text.
    QCOMPARE(textOf(lua.eval("type(echo(5)) .. ' ' .. echo(5)")), QStringLiteral("string 5"));
    QCOMPARE(gotVariant.userType(), int(QMetaType::Int));
    QCOMPARE(textOf(lua.eval("echo(0.75)")), QStringLiteral("0.75"));
    QCOMPARE(gotVariant, QVariant(0.75));
    // Latin-1 both ways: é stays one byte.
    QCOMPARE(textOf(lua.eval(
                 "(function() local s = echo('\\233') return #s .. ':' .. s:byte(1) end)()")),
        QStringLiteral("1:233"));
    QCOMPARE(gotVariant, QVariant(QString(QChar(0xe9))));
    // Value classes become toolkit values; the way back makes new instances.
    QCOMPARE(textOf(lua.eval("(function() local r = Rect(1, 2, 3, 4); local e = echo(r)"
                             " return nameOf(e) .. tostring(rawequal(e, r)) .. e.width end)()")),
        QStringLiteral("Rectfalse3"));
    QCOMPARE(gotVariant, QVariant(QRect(1, 2, 3, 4)));
    // A colour goes in as an instance but returns as its name: 128 is 0x80, which gives "#ff8000".
    QCOMPARE(textOf(lua.eval("echo(Color(255, 128, 0))")), QStringLiteral("#ff8000"));
    QCOMPARE(textOf(lua.eval("nameOf(echo(Size(1, 2)))")), QStringLiteral("Size"));
    QCOMPARE(textOf(lua.eval("nameOf(echo(Point(1, 2)))")), QStringLiteral("Point"));
    QCOMPARE(textOf(lua.eval("nameOf(echo(Brush(Color(1, 2, 3))))")), QStringLiteral("Brush"));
    QCOMPARE(textOf(lua.eval("type(echo(Font()))")), QStringLiteral("string"));
    // Only the way back turns the font into text; on the C++ side it arrived as a real QFont.
    QCOMPARE(gotVariant.userType(), int(QMetaType::QFont));
    // Everything else stays the Lua value itself.
    QCOMPARE(
        textOf(lua.eval("(function() local t = {} return tostring(rawequal(echo(t), t)) end)()")),
        QStringLiteral("true"));
    // nil comes back as nil and not as a Variant_wrapper, and the booleans stay booleans.
    QCOMPARE(
        textOf(lua.eval("tostring(echo(true)) .. tostring(echo(nil)) .. tostring(echo(false))")),
        QStringLiteral("truenilfalse"));
    QCOMPARE(textOf(lua.eval(
                 "(function() local f = print return tostring(rawequal(echo(f), f)) end)()")),
        QStringLiteral("true"));
    // A wrapper carries its variant: the invalid one, or a list with no Lua
    // form, and back to the toolkit unchanged.
    QCOMPARE(
        textOf(lua.eval("nameOf(echo(Variant_wrapper()))")), QStringLiteral("Variant_wrapper"));
    QVERIFY(!gotVariant.isValid());
    nextVariant = QStringList({ "a", "b" });
    QCOMPARE(textOf(lua.eval("(function() w = give() return nameOf(w) end)()")),
        QStringLiteral("Variant_wrapper"));
    // `w` was assigned without "local" above, so it is a global and the wrapper lives on into this
    // second script.
    QCOMPARE(lua.run("echo(w)"), QString());
    QCOMPARE(gotVariant, QVariant(QStringList({ "a", "b" })));
}

void TestLuaConvert::numbersInVariantsKeepTheirValue_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<QString>("back");
    QTest::newRow("int") << "-7" << QVariant(-7) << "-7";
    // Written as a subtraction because 2147483648 does not fit an int: negating it would give a
    // wider type, and the row expects exactly Int.
    QTest::newRow("least int") << "-2^31" << QVariant(-2147483647 - 1) << "-2147483648";
    // One above the largest int, 2147483647, so the number moves to the 64-bit type instead of
    // wrapping to a negative value.
    QTest::newRow("2^31") << "2^31" << QVariant(qlonglong(1) << 31) << "2147483648";
    QTest::newRow("below the ints")
        << "-2^31 - 1" << QVariant(-(qlonglong(1) << 31) - 1) << "-2147483649";
    QTest::newRow("2^32 + 5") << "2^32 + 5" << QVariant((qlonglong(1) << 32) + 5) << "4294967301";
    // The literal is an unsigned 32-bit value, so widening it keeps it positive, at 4279383126. As
    // an int it would turn negative.
    QTest::newRow("colour") << "0xff123456" << QVariant(qlonglong(0xff123456)) << "4279383126";
    // 2^53 + 1 is 2^53 as a Lua number already.
    QTest::newRow("2^53 + 1") << "2^53 + 1" << QVariant(qlonglong(1) << 53) << "9007199254740992";
    QTest::newRow("least 64-bit") << "-2^63" << QVariant(std::numeric_limits<qlonglong>::min())
                                  << "-9223372036854775808";
    // One past the largest 64-bit integer, so it stays a double. The text is rounded to the digits
    // a double needs, yet reads back as the same number.
    QTest::newRow("2^63") << "2^63" << QVariant(9223372036854775808.0) << "9223372036854776000";
    QTest::newRow("fraction") << "0.75" << QVariant(0.75) << "0.75";
    QTest::newRow("negative fraction") << "-2.5e-7" << QVariant(-2.5e-7) << "-2.5e-07";
    QTest::newRow("huge") << "1e300" << QVariant(1e300) << "1e+300";
}

// A number keeps its value in a variant (a dynamic property, item or combo
// data) and comes back as its whole text.
void TestLuaConvert::numbersInVariantsKeepTheirValue()
{
    QFETCH(QString, number);
    QFETCH(QVariant, variant);
    QFETCH(QString, back);
    Converters lua;
    QCOMPARE(textOf(lua.eval("echo(" + number + ")")), back);
    // The type is checked on its own because comparing variants converts between number types: an
    // int 5 and a 64-bit 5 would count as equal.
    QCOMPARE(gotVariant.userType(), variant.userType());
    QCOMPARE(gotVariant, variant);
    // The text must carry enough digits to give back the same number. Arithmetic binds tighter
    // than "==", so a row such as "2^32 + 5" needs no parentheses.
    QCOMPARE(textOf(lua.eval("tostring(tonumber(echo(" + number + ")) == " + number + ")")),
        QStringLiteral("true"));
}

void TestLuaConvert::nonFiniteNumbersInVariantsRaise_data()
{
    QTest::addColumn<QString>("number");
    // Division by zero does not raise in Lua: 0/0 is NaN and 1/0 is infinity, so the error can
    // only come from the conversion.
    QTest::newRow("nan") << "0/0";
    QTest::newRow("inf") << "1/0";
    QTest::newRow("-inf") << "-1/0";
}

// NaN and the infinities have no integer and no place in the toolkit's
// integer conversions: they raise as they do for an integer argument.
void TestLuaConvert::nonFiniteNumbersInVariantsRaise()
{
    QFETCH(QString, number);
    Converters lua;
    // If echoVariant() ran at all, it would overwrite this marker; finding it intact shows that
    // the conversion raised before the function was entered.
    gotVariant = QVariant(QStringLiteral("untouched"));
    const QString error = lua.run("echo(" + number + ")");
    QVERIFY2(error.contains("out of range"), qPrintable(error));
    QCOMPARE(gotVariant, QVariant(QStringLiteral("untouched")));
}

void TestLuaConvert::variantsToLua_data()
{
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<QString>("seen");
    // The expected text is the type, the name and tostring(), as put together by
    // Converters::seen().
    QTest::newRow("int") << QVariant(5) << "string string 5";
    QTest::newRow("real") << QVariant(0.5) << "string string 0.5";
    QTest::newRow("bool") << QVariant(true) << "string string true";
    QTest::newRow("bytes") << QVariant(QByteArray("ab")) << "string string ab";
    QTest::newRow("date") << QVariant(QDate(2020, 1, 2)) << "string string 2020-01-02";
    // A list of exactly one string counts as that string. With two entries or none it has no text
    // form and crosses in a wrapper, as the rows below show.
    QTest::newRow("one-entry list") << QVariant(QStringList({ "only" })) << "string string only";
    QTest::newRow("colour") << QVariant(QColor(255, 128, 0)) << "string string #ff8000";
    QTest::newRow("key sequence") << QVariant(QKeySequence("Ctrl+A")) << "string string Ctrl+A";
    // A long crosses as a Lua number although an int crosses as text, so the exact type stored in
    // the variant matters, hence fromValue<long>.
    QTest::newRow("long") << QVariant::fromValue<long>(7) << "number number 7";
    // 2^40 + 3 shows that the upper half of a long is kept; the shift needs a 64-bit long.
    QTest::newRow("wide long") << QVariant::fromValue<long>((long(1) << 40) + 3)
                               << "number number 1099511627779";
    // 2^63 is above the largest signed long but stays positive. Lua's tostring() shows 14 digits,
    // hence the exponent form.
    QTest::newRow("wide unsigned long") << QVariant::fromValue<unsigned long>((1ul << 63) + 0)
                                        << "number number 9.2233720368548e+18";
    QTest::newRow("short") << QVariant::fromValue<short>(-7) << "number number -7";
    // Crosses as its character code, 97, not as the text "a".
    QTest::newRow("char") << QVariant::fromValue<char>('a') << "number number 97";
    QTest::newRow("size") << QVariant(QSize(1, 2)) << "userdata Size Size object";
    // The versions with fractions arrive as the same Lua class as QSize, and likewise for
    // rectangles and points below.
    QTest::newRow("real size") << QVariant(QSizeF(1.4, 2.6)) << "userdata Size Size object";
    QTest::newRow("rect") << QVariant(QRectF(0.5, 0, 1, 1)) << "userdata Rect Rect object";
    QTest::newRow("point") << QVariant(QPointF(1.5, 2.5)) << "userdata Point Point object";
    QTest::newRow("brush") << QVariant(QBrush(Qt::red)) << "userdata Brush Brush object";
    QTest::newRow("invalid") << QVariant() << "userdata Variant_wrapper Variant_wrapper object";
    QTest::newRow("two-entry list")
        << QVariant(QStringList({ "a", "b" })) << "userdata Variant_wrapper Variant_wrapper object";
    QTest::newRow("empty list") << QVariant(QStringList())
                                << "userdata Variant_wrapper Variant_wrapper object";
    QTest::newRow("variant list") << QVariant(QVariantList({ 1, 2 }))
                                  << "userdata Variant_wrapper Variant_wrapper object";
    QTest::newRow("image") << QVariant(QImage(2, 2, QImage::Format_RGB32))
                           << "userdata Variant_wrapper Variant_wrapper object";
    QTest::newRow("icon") << QVariant(QIcon()) << "error: Trying to use unregistered class";
}

void TestLuaConvert::variantsToLua()
{
    QFETCH(QVariant, variant);
    QFETCH(QString, seen);
    Converters lua;
    const QString got = lua.seen(variant);
    // For error rows only the part after the 7 characters of "error: " is looked for. The other
    // rows compare just the beginning, so whatever tostring() adds after "object" does not matter.
    if (seen.startsWith("error: "))
        QVERIFY2(got.contains(seen.mid(7)), qPrintable(got));
    else
        QCOMPARE(got.left(seen.size()), seen);
}

void TestLuaConvert::heldValueBelongsToItsState()
{
    Converters lua;
    QCOMPARE(lua.run("t = { 1, 2 } echo(t)"), QString());
    // A copy of the held value, declared after `lua` and so destroyed before it, while the state
    // is still open.
    const QVariant kept = gotVariant;
    gotVariant.clear();
    QCOMPARE(kept.userType(), qMetaTypeId<QLuaHeldValue>());
    QVERIFY(kept.value<QLuaHeldValue>().isAlive());
    // Read back in the same run: the same table.
    nextVariant = kept;
    QCOMPARE(textOf(lua.eval("tostring(rawequal(give(), t))")), QStringLiteral("true"));
    // Another state cannot read it.
    Converters other;
    // The variant refers to a table of `lua`; in any other state it reads as nil, even though the
    // first state is still open and the value alive.
    QCOMPARE(textOf(other.eval("type(give())")), QStringLiteral("nil"));
    nextVariant.clear();
}

void TestLuaConvert::heldValueAfterCloseIsNil()
{
    // Declared outside the block so that the held value outlives the state whose table it refers
    // to.
    QVariant kept;
    {
        Converters lua;
        QCOMPARE(lua.run("echo({ 1, 2 })"), QString());
        kept = gotVariant;
        gotVariant.clear();
    }
    // The copy left in a toolkit object after the run reads as nil, and
    // dropping it touches nothing of the closed state.
    QVERIFY(!kept.value<QLuaHeldValue>().isAlive());
    Converters later;
    nextVariant = kept;
    QCOMPARE(textOf(later.eval("type(give())")), QStringLiteral("nil"));
    // A copy made after the close must also be droppable. The three holders are cleared one by
    // one, so the last reference goes with `copy`.
    QVariant copy = kept;
    kept.clear();
    nextVariant.clear();
    copy.clear();
}

void TestLuaConvert::closeHookRunsOnce()
{
    // Declared outside the block because the hooks hold it by reference and run when the fixture
    // closes the state.
    int calls = 0;
    {
        LuaFixture lua;
        lq_at_close(lua.L, [&] { ++calls; });
        lq_at_close(lua.L, [&] { calls += 10; });
        QCOMPARE(lua.run("collectgarbage() collectgarbage()"), QString());
        // Garbage collection in a running state must not set off the hooks; only the close does.
        QCOMPARE(calls, 0);
    }
    // 1 + 10: each hook ran exactly once. A hook run twice would give 12 or 21, a lost one 1 or
    // 10.
    QCOMPARE(calls, 11);
}

void TestLuaConvert::namesAndClassTests_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    QTest::newRow("point") << "nameOf(Point())"
                           << "Point";
    QTest::newRow("table") << "nameOf({})"
                           << "table";
    QTest::newRow("nil") << "nameOf(nil)"
                         << "nil";
    QTest::newRow("number") << "nameOf(5)"
                            << "number";
    QTest::newRow("function") << "nameOf(print)"
                              << "function";
    // A userdata that luabind did not make has no class name, so the plain type name is given.
    QTest::newRow("file") << "nameOf(io.stdout)"
                          << "userdata";
    QTest::newRow("class written in Lua") << "nameOf(MyLayout())"
                                          << "MyLayout";
    // MyLayout has no base class at all, yet it passes as a layout: the test goes by the name, not
    // by inheritance.
    QTest::newRow("layout by name") << "tostring(isLayout(MyLayout()))"
                                    << "true";
    QTest::newRow("no layout") << "tostring(isLayout(Point()))"
                               << "false";
    QTest::newRow("text") << "tostring(isText('5'))"
                          << "true";
    QTest::newRow("number is no text") << "tostring(isText(5))"
                                       << "false";
    QTest::newRow("text is no number") << "tostring(isNumber('5'))"
                                       << "false";
    // Any userdata passes for a widget pointer, so a true result does not prove that the object is
    // a widget.
    QTest::newRow("any instance for a widget") << "tostring(isWidget(Point()))"
                                               << "true";
    QTest::newRow("file for a widget") << "tostring(isWidget(io.stdout))"
                                       << "true";
    QTest::newRow("table is no widget") << "tostring(isWidget({}))"
                                        << "false";
    QTest::newRow("point") << "tostring(isPoint(Point()))"
                           << "true";
    // MyPoint does derive from Point, but its name is "MyPoint", and the name is what is compared.
    QTest::newRow("derived point keeps its name") << "tostring(isPoint(MyPoint()))"
                                                  << "false";
}

void TestLuaConvert::namesAndClassTests()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    Converters lua;
    // Defined anew for each row, as each has its own state. MyLayout has no base; MyPoint has to
    // call Point.__init itself, or its Point part would never be constructed.
    QCOMPARE(lua.run("class 'MyLayout'\n"
                     "function MyLayout:__init() end\n"
                     "class 'MyPoint' (Point)\n"
                     "function MyPoint:__init() Point.__init(self) end\n"),
        QString());
    QCOMPARE(textOf(lua.eval(expression)), expected);
}

TQ_EDITOR_TEST_MAIN(TestLuaConvert)
#include "tst_luaconvert.moc"
