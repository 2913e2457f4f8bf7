// The global functions, Util and RegExp as scripts see them in a run's
// state, and the registration that every run repeats.

#include "editormain.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_util.h"
#include "scripting/script.h"

#include <QTest>

#include <stdexcept>

namespace {

// The value of a Lua expression as text; a byte table as its numbers joined
// by ","; a failure as "error: " and Lua's message.
QString eval(QScript& s, const QString& expression)
{
    // eval puts the expression into a small chunk and lets Lua do the formatting. A syntax error
    // and a run-time error both arrive here as an exception, so a bad row ends as comparable text
    // instead of aborting the test.
    try {
        // Assigning to one local keeps just the first of several results. The numbers are joined
        // inside Lua, so {97, -23} arrives as "{97,-23}", with the signs the script sees and
        // without spaces.
        s.fromString(QStringLiteral("local v = ") + expression
            + QStringLiteral("\nif type(v) == 'table' then return '{' .. table.concat(v, ',') .. "
                             "'}' end return tostring(v)"));
    } catch (const std::exception&) {
        // The prefix tells a failure from a string value; registrationRepeatsEveryRun compares
        // just these six characters.
        return QStringLiteral("error: ") + s.errorMessage();
    }
    // On success the same accessor yields the string the chunk returned, so values and failures
    // are read in one way. It has to be read before the stack is emptied on the next line.
    const QString text = s.errorMessage();
    // Drops the returned string, so that a further eval on the same QScript, as in
    // registrationRepeatsEveryRun, does not find an old result on the stack.
    lua_settop(s.L, 0);
    return text;
}

} // namespace

// Qt Test calls a slot once for each row its _data partner adds. The data-driven slots build a new
// QScript per row, so nothing a row changes in Lua reaches the next one.
class TestLuaUtil : public QObject
{
    Q_OBJECT

private slots:
    void globalFunctions_data();
    void globalFunctions();
    void registrationRepeatsEveryRun();

    void util_data();
    void util();
    void utilLeavesItsArgumentAlone();
    void utilWrongTypesMatchNoForm_data();
    void utilWrongTypesMatchNoForm();

    void regexp_data();
    void regexp();
    void regexpReadOnlyProperties_data();
    void regexpReadOnlyProperties();
};

// Most rows pin how bytes map to Lua numbers. Byte tables handed back to scripts hold signed
// values from -128 to 127, while arguments may give the same byte either way. The value "error"
// marks a call that has to be refused.
void TestLuaUtil::globalFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::newRow("toString stops at zero") << "toString({97, 0, 98})" << "a";
    QTest::newRow("toString whole") << "toString({104, 105})" << "hi";
    QTest::newRow("toString of 233 is byte 233") << "string.byte(toString({233}))" << "233";
    // -23 and 233 are the same byte, since 233 - 256 = -23. The row above gives the unsigned
    // spelling and both have to arrive as byte 233.
    QTest::newRow("toString of -23 is byte 233") << "string.byte(toString({-23}))" << "233";
    QTest::newRow("toString empty") << "#toString({})" << "0";
    QTest::newRow("fromString") << "fromString('a\\233')" << "{97,-23}";
    QTest::newRow("round trip") << "toString(fromString('Tarvaloom'))" << "Tarvaloom";
    QTest::newRow("toBase64") << "toString(toBase64(fromString('ab?')))" << "YWI/";
    // The space and the asterisk lie outside the alphabet and are passed over, leaving the same
    // YWI/ as above.
    QTest::newRow("fromBase64 skips") << "toString(fromBase64(fromString('Y W*I/')))" << "ab?";
    QTest::newRow("base64 round trip") << "fromBase64(toBase64({0, -1, 7, -128}))"
                                       << "{0,-1,7,-128}";
    QTest::newRow("bit_and") << "bit_and(12, 10)" << "8";
    QTest::newRow("bit_or") << "bit_or(12, 10)" << "14";
    QTest::newRow("bit_xor") << "bit_xor(12, 10)" << "6";
    // As an integer -1 has all its bits set, so the mask gives back 255.
    QTest::newRow("bit_and negative") << "bit_and(-1, 255)" << "255";
    // The result is an unsigned 32-bit number with alpha 255 on top: 0xFF010203 is 4278256131.
    // Read as signed it would come out negative.
    QTest::newRow("rgb") << "rgb(1, 2, 3)" << "4278256131";
    // Components keep their low eight bits instead of raising: 256 becomes 0 and -1 becomes 255,
    // so the result is 0xFF00FF00. The Color class in tst_luavaluetypes.cpp refuses such numbers.
    QTest::newRow("rgb masks") << "rgb(256, -1, 0)" << "4278255360";
    QTest::newRow("red") << "red(rgb(1, 2, 3))" << "1";
    QTest::newRow("green") << "green(rgb(1, 2, 3))" << "2";
    QTest::newRow("blue") << "blue(rgb(1, 2, 3))" << "3";
    QTest::newRow("alpha") << "alpha(rgb(1, 2, 3))" << "255";
    QTest::newRow("rgba") << "alpha(rgba(1, 2, 3, 4))" << "4";
    QTest::newRow("rgba masks") << "alpha(rgba(1, 2, 3, 260))" << "4";
    QTest::newRow("red of 256") << "red(rgb(256, 0, 0))" << "0";
    QTest::newRow("no matching form") << "bit_and(1)" << "error";
}

void TestLuaUtil::globalFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QString, value);
    QScript s;
    const QString got = eval(s, expression);
    // "error" is a marker, not a value to compare: Lua's message also lists details that a row
    // should not depend on, so just the fixed part is looked for.
    if (value == QLatin1String("error"))
        QVERIFY2(got.contains(QStringLiteral("No matching overload")), qPrintable(got));
    else
        QCOMPARE(got, value);
}

// Makes and destroys one QScript before the one under test, so the checks see a process in which
// registration has already run once.
void TestLuaUtil::registrationRepeatsEveryRun()
{
    {
        QScript first;
    }
    QScript s;
    // The map lives outside the scripts, so entries added anew by the second registration would
    // raise its size. The number has to follow when the map gains or loses an entry.
    QCOMPARE(int(lqwidget_set_map.size()), 45);
    // Derived classes reach their bases' members.
    QCOMPARE(eval(s, "Widget(){ title = 'x' }.title .. Widget().objectName"), QStringLiteral("x"));
    QCOMPARE(eval(s, "Variant_wrapper() ~= nil"), QStringLiteral("true"));
    // Util is a holder for functions and has no constructor that scripts can call, while its name
    // is still expected in the list below.
    QCOMPARE(eval(s, "Util()").left(6), QStringLiteral("error:"));
    // The list is searched as text, so its order and any further classes do not matter.
    const QString names = eval(s, "class_names()");
    for (const char* name : { "Object", "Widget", "Point", "Line", "Pen", "Rect", "Size", "Color",
             "Brush", "Font", "Margins", "RegExp", "Util", "Variant_wrapper", "class_info_data" })
        QVERIFY2(names.contains(QLatin1String(name)), name);
}

// The rows cover readers, writers and the dump. After the bytes, a reader takes a position, a
// big-endian flag, or both in that order; without the flag the lowest byte comes first.
void TestLuaUtil::util_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    // Readers: positions from 1, 0 where the value does not fit.
    QTest::newRow("toUint16") << "Util.toUint16({52, 18})" << "4660";
    // The flag turns the byte order round: 52 and 18 are 0x34 and 0x12, so they read as 0x1234 =
    // 4660 by default and as 0x3412 = 13330 here.
    QTest::newRow("toUint16 big") << "Util.toUint16({52, 18}, true)" << "13330";
    QTest::newRow("toUint16 false") << "Util.toUint16({52, 18}, false)" << "4660";
    QTest::newRow("toInt8") << "Util.toInt8({255})" << "-1";
    QTest::newRow("toUint8") << "Util.toUint8({-1})" << "255";
    // The two bytes form 0x8000, the lowest 16-bit value, so sign extension from 16 bits is needed
    // to get -32768.
    QTest::newRow("toInt16") << "Util.toInt16({0, 128}, 1)" << "-32768";
    QTest::newRow("toInt32 short") << "Util.toInt32({1, 2, 3})" << "0";
    // Position 2 takes the bytes 2, 3, 4 and 5, the last four that fit: 2 + 3*256 + 4*65536 +
    // 5*16777216 = 84148994. From position 3 just three are left, and the result is 0.
    QTest::newRow("toInt32 at 2") << "Util.toInt32({1, 2, 3, 4, 5}, 2)" << "84148994";
    QTest::newRow("toInt32 at 2 big") << "Util.toInt32({1, 2, 3, 4, 5}, 2, true)" << "33752069";
    QTest::newRow("toInt32 at 3") << "Util.toInt32({1, 2, 3, 4, 5}, 3)" << "0";
    QTest::newRow("toInt32 at 0") << "Util.toInt32({1, 2, 3, 4, 5}, 0)" << "0";
    QTest::newRow("toInt32 at -5") << "Util.toInt32({1, 2, 3, 4, 5}, -5)" << "0";
    // Adding the value's size to this position would leave the int range, so the bounds check has
    // to manage without that sum.
    QTest::newRow("toInt32 at int max") << "Util.toInt32({1, 2, 3, 4, 5}, 2147483647)" << "0";
    QTest::newRow("toDouble at int max") << "Util.toDouble({1, 2, 3, 4, 5}, 2147483647, true)"
                                         << "0";
    QTest::newRow("toInt32 negative") << "Util.toInt32({-1, -1, -1, -1})" << "-1";
    QTest::newRow("toUint32") << "Util.toUint32({-1, -1, -1, -1})" << "4294967295";
    QTest::newRow("toFloat") << "Util.toFloat({0, 0, 192, 63})" << "1.5";
    QTest::newRow("toFloat big") << "Util.toFloat({63, 192, 0, 0}, true)" << "1.5";
    // -16 is the byte 0xF0, which makes 0x3FF0000000000000, the double 1.0. Lua prints it without
    // a fraction.
    QTest::newRow("toDouble") << "Util.toDouble({0, 0, 0, 0, 0, 0, -16, 63})" << "1";
    QTest::newRow("toDouble big") << "Util.toDouble({63, -16, 0, 0, 0, 0, 0, 0}, true)" << "1";
    QTest::newRow("toUint8 empty") << "Util.toUint8({})" << "0";
    // Writers.
    QTest::newRow("fromUint16") << "Util.fromUint16(4660)" << "{52,18}";
    QTest::newRow("fromUint16 big") << "Util.fromUint16(4660, true)" << "{18,52}";
    QTest::newRow("fromUint8 200") << "Util.fromUint8(200)" << "{-56}";
    // Integer writers keep the low bits instead of raising: 300 - 256 = 44, as 200 - 256 = -56
    // above.
    QTest::newRow("fromInt8 300") << "Util.fromInt8(300)" << "{44}";
    QTest::newRow("fromInt8 flag alone") << "Util.fromInt8(-2, true)" << "{-2}";
    // The fraction is cut towards zero, giving -1. Rounding down would give -2 and the bytes
    // {-2,-1}.
    QTest::newRow("fromInt16 fraction") << "Util.fromInt16(-1.9)" << "{-1,-1}";
    QTest::newRow("fromUint32 max") << "Util.fromUint32(4294967295)" << "{-1,-1,-1,-1}";
    QTest::newRow("fromUint32 wraps") << "Util.fromUint32(4294967297)" << "{1,0,0,0}";
    QTest::newRow("fromUint32 negative") << "Util.fromUint32(-1)" << "{-1,-1,-1,-1}";
    // A double this large is a multiple of 2^32, so its low 32 bits are zero. The next row expects
    // zeros for a value that is not a number as well.
    QTest::newRow("fromUint32 huge") << "Util.fromUint32(1e300)" << "{0,0,0,0}";
    QTest::newRow("fromUint32 not a number") << "Util.fromUint32(0/0)" << "{0,0,0,0}";
    QTest::newRow("uint32 round trip") << "Util.toUint32(Util.fromUint32(4294967295))"
                                       << "4294967295";
    QTest::newRow("fromInt32 big") << "Util.fromInt32(-2, true)" << "{-1,-1,-1,-2}";
    QTest::newRow("fromDouble") << "Util.fromDouble(1.0)" << "{0,0,0,0,0,0,-16,63}";
    QTest::newRow("fromDouble big") << "Util.fromDouble(1.0, true)" << "{63,-16,0,0,0,0,0,0}";
    QTest::newRow("double round trip") << "Util.toDouble(Util.fromDouble(-2.25, true), true)"
                                       << "-2.25";
    // 0.1 has no exact binary form, so passing it through four bytes gives a slightly different
    // double than Lua's own 0.1.
    QTest::newRow("fromFloat rounds") << "Util.toFloat(Util.fromFloat(0.1)) ~= 0.1" << "true";
    // Read big end first, the bytes are an ordinary small float; in reverse they are a
    // not-a-number pattern. All four have to come back unchanged, with 192 shown as -64.
    QTest::newRow("float not-a-number big")
        << "Util.fromFloat(Util.toFloat({1, 0, 192, 127}, true), true)" << "{1,0,-64,127}";
    QTest::newRow("append") << "Util.fromUint16({1, 2}, 4660)" << "{1,2,52,18}";
    QTest::newRow("append big") << "Util.fromUint16({1, 2}, 4660, true)" << "{1,2,18,52}";
    // Given a table first, a writer returns it with the value added. A position overwrites from
    // there: two zero bytes at position 2 replace the 2 and the 3.
    QTest::newRow("overwrite inside") << "Util.fromInt16({1, 2, 3, 4}, 0, 2)" << "{1,0,0,4}";
    // The value may run over the end: the first byte replaces the 4 and the second makes the table
    // longer.
    QTest::newRow("overwrite past end") << "Util.fromInt16({1, 2, 3, 4}, 0, 4)" << "{1,2,3,0,0}";
    QTest::newRow("at the end appends") << "Util.fromInt16({1, 2, 3, 4}, 0, 5)"
                                        << "{1,2,3,4,0,0}";
    // A position past the end leaves no gap to fill; the value goes right behind the last byte.
    QTest::newRow("beyond appends") << "Util.fromInt16({1, 2, 3, 4}, 0, 9)" << "{1,2,3,4,0,0}";
    QTest::newRow("position big") << "Util.fromUint16({1, 2, 3}, 4660, 1, true)" << "{18,52,3}";
    // Positions below 1 write nothing and give the table back as it was, unlike those past the
    // end.
    QTest::newRow("position 0") << "Util.fromInt16({1, 2, 3, 4}, 7, 0)" << "{1,2,3,4}";
    QTest::newRow("position int min") << "Util.fromInt32({1, 2}, 7, -2147483648)" << "{1,2}";
    QTest::newRow("position int max appends") << "Util.fromInt8({1, 2}, 7, 2147483647)"
                                              << "{1,2,7}";
    // Dump.
    QTest::newRow("showBytes") << "Util.showBytes({1, -85})" << "01 ab ";
    QTest::newRow("showBytes empty") << "Util.showBytes({})" << "";
    // The third argument is the number of bytes per line. Numbers are padded to two digits in base
    // 10 too, and the separator stays in front of the line end.
    QTest::newRow("showBytes 2 per line") << "Util.showBytes({1, 2, 3}, 10, 2)"
                                          << "01 02 \r\n03 ";
    // A full last line gets its line end as well, so three bytes at three per line finish with
    // one.
    QTest::newRow("showBytes 3 per line") << "Util.showBytes({1, 2, 3}, 10, 3)"
                                          << "01 02 03 \r\n";
    QTest::newRow("showBytes 0 per line") << "Util.showBytes({1, 2, 3}, 10, 0)" << "01 02 03 ";
    QTest::newRow("showBytes -1 per line") << "Util.showBytes({1, 2, 3}, 10, -1)" << "01 02 03 ";
    QTest::newRow("showBytes base 2") << "Util.showBytes({255}, 2)" << "11111111 ";
    // 255 = 7*36 + 3, hence 73. Base 36 is the highest accepted; 0, 1, 37 and negative bases in
    // the rows below fall back to decimal.
    QTest::newRow("showBytes base 36") << "Util.showBytes({255}, 36)" << "73 ";
    QTest::newRow("showBytes base 0") << "Util.showBytes({255}, 0)" << "255 ";
    QTest::newRow("showBytes base 1") << "Util.showBytes({255}, 1)" << "255 ";
    QTest::newRow("showBytes base 37") << "Util.showBytes({255}, 37)" << "255 ";
    QTest::newRow("showBytes base -16") << "Util.showBytes({255}, -16)" << "255 ";
    QTest::newRow("showBytes separator") << "Util.showBytes({1, 2}, 16, 32, ':')" << "01:02:";
    QTest::newRow("showBytes line end") << "Util.showBytes({1, 2}, 16, 1, '', '|')"
                                        << "01|02|";
}

void TestLuaUtil::util()
{
    QFETCH(QString, expression);
    QFETCH(QString, value);
    QScript s;
    QCOMPARE(eval(s, expression), value);
}

// Writers work on a copy. The three calls overwrite, write beyond the end and append, which are
// the ways a result can differ from its input, and the caller's table has to stay the same.
void TestLuaUtil::utilLeavesItsArgumentAlone()
{
    QScript s;
    QCOMPARE(eval(s, "(function() local t = {1, 2, 3, 4}; Util.fromInt16(t, 0, 4); "
                     "Util.fromInt16(t, 0, 9); Util.fromInt16(t, 5); return t end)()"),
        QStringLiteral("{1,2,3,4}"));
}

// Arguments are matched by strict type: the string '1' is no position and the number 1 is no flag,
// although Lua itself would convert the one and treat the other as true.
void TestLuaUtil::utilWrongTypesMatchNoForm_data()
{
    QTest::addColumn<QString>("expression");
    QTest::newRow("number for the table") << "Util.toInt32(5)";
    QTest::newRow("number for the flag") << "Util.toInt32({1, 2, 3, 4}, 1, 1)";
    QTest::newRow("string for the position") << "Util.toInt32({1, 2, 3, 4}, '1')";
    QTest::newRow("writer without value") << "Util.fromInt32({1})";
    QTest::newRow("showBytes number") << "Util.showBytes(5)";
    // The colon passes Util itself as the first argument, where the byte table is expected.
    QTest::newRow("method call") << "Util:toInt32({1, 2, 3, 4})";
}

void TestLuaUtil::utilWrongTypesMatchNoForm()
{
    QFETCH(QString, expression);
    QScript s;
    const QString got = eval(s, expression);
    QVERIFY2(got.contains(QStringLiteral("No matching overload")), qPrintable(got));
}

void TestLuaUtil::regexp_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    // Shared frame for the match rows: %1 is evaluated after 'ab' was found at offset 1 of 'xab',
    // with 'a' and 'b' as groups 1 and 2. Offsets count from 0 here, while Util's positions count
    // from 1.
    const QString ab = QStringLiteral("(function() local r = RegExp('(a)(b)') r:indexIn('xab') "
                                      "return %1 end)()");
    QTest::newRow("indexIn") << "RegExp('(a)(b)'):indexIn('xab')" << "1";
    QTest::newRow("cap") << ab.arg("r:cap()") << "ab";
    QTest::newRow("cap 2") << ab.arg("r:cap(2)") << "b";
    // A group the pattern does not have yields an empty string, not an error.
    QTest::newRow("cap 5") << ab.arg("r:cap(5)") << "";
    QTest::newRow("pos") << ab.arg("r:pos()") << "1";
    QTest::newRow("pos 1") << ab.arg("r:pos(1)") << "1";
    QTest::newRow("pos 2") << ab.arg("r:pos(2)") << "2";
    QTest::newRow("capturedTexts") << ab.arg("r.capturedTexts") << "{ab,a,b}";
    QTest::newRow("matchedLength") << ab.arg("r.matchedLength") << "2";
    QTest::newRow("captureCount") << ab.arg("r.captureCount") << "2";
    QTest::newRow("copy keeps the match") << ab.arg("RegExp(r):cap(1)") << "a";
    QTest::newRow("lastIndexIn") << "RegExp('a'):lastIndexIn('aba')" << "2";
    QTest::newRow("lastIndexIn offset") << "RegExp('a'):lastIndexIn('aba', 1)" << "0";
    QTest::newRow("indexIn offset") << "RegExp('a'):indexIn('aba', 1)" << "2";
    // A negative offset counts from the end: -2 in four characters starts at 2, where the second
    // 'a' stands.
    QTest::newRow("indexIn negative offset") << "RegExp('a'):indexIn('abab', -2)" << "2";
    // The third argument says where ^ matches: 1 at the offset, 0 at the start of the text, 2
    // nowhere. The same search at offset 1 therefore succeeds here and fails in the next row.
    QTest::newRow("indexIn caret at offset") << "RegExp('^b'):indexIn('ab', 1, 1)" << "1";
    QTest::newRow("indexIn caret at zero") << "RegExp('^b'):indexIn('ab', 1, 0)" << "-1";
    QTest::newRow("indexIn caret never") << "RegExp('^b'):indexIn('b', 0, 2)" << "-1";
    QTest::newRow("no match")
        << "(function() local r = RegExp('z') return r:indexIn('ab') .. ' ' .. r.matchedLength "
           "end)()"
        << "-1 -1";
    QTest::newRow("escape") << "RegExp.escape('a.b')" << "a\\.b";
    QTest::newRow("case insensitive") << "RegExp('A', 0):indexIn('a')" << "0";
    QTest::newRow("case sensitive") << "RegExp('A'):indexIn('a')" << "-1";
    QTest::newRow("wildcard") << "RegExp('*.lua', 1, 1):exactMatch('x.lua')" << "true";
    QTest::newRow("fixed string") << "RegExp('a.', 1, 2):indexIn('abca.')" << "3";
    // Numbers outside the enumerations: sensitive, RegExp, no caret match.
    QTest::newRow("odd enumerations") << "RegExp('a', 7, 99):indexIn('ba')" << "1";
    QTest::newRow("odd case sensitivity") << "RegExp('A', -3):indexIn('a')" << "-1";
    // Both odd syntaxes have to read as 0. As a regular expression 'a*' matches the empty text at
    // 0, while a fixed string would be found at 1. The digits are the offset, the syntax and the
    // case sensitivity.
    QTest::newRow("odd syntax")
        << "(function() local r = RegExp('a*', 1, 99) r.patternSyntax = 77 "
           "return r:indexIn('xa*') .. r.patternSyntax .. r.caseSensitivity end)()"
        << "001";
    QTest::newRow("odd caret") << "RegExp('^b'):indexIn('b', 0, 9)" << "-1";
    QTest::newRow("odd caret backwards") << "RegExp('^b'):lastIndexIn('b', -1, -4)" << "-1";
    QTest::newRow("exactMatch") << "RegExp('a+'):exactMatch('aaa')" << "true";
    QTest::newRow("exactMatch fails") << "RegExp('a+'):exactMatch('aab')" << "false";
    QTest::newRow("empty") << "RegExp().isEmpty" << "true";
    QTest::newRow("invalid") << "RegExp('(').isValid" << "false";
    QTest::newRow("error string") << "RegExp('(').errorString ~= ''" << "true";
    QTest::newRow("Latin-1 offsets") << "RegExp('b'):indexIn('\\233b')" << "1";
    // The properties are set before the search and all of them have to take effect: the lower-case
    // text matches 'A+' because case is ignored, and the minimal match is one character long.
    QTest::newRow("properties")
        << "(function() local r = RegExp('a+') r.minimal = true r.caseSensitivity = 0 "
           "r.pattern = 'A+' r:indexIn('aaa') return r.matchedLength .. r.pattern .. "
           "tostring(r.minimal) .. r.caseSensitivity .. r.patternSyntax end)()"
        << "1A+true00";
    // As a fixed string 'a.' is first found at 3; as a regular expression it would match 'ab' at
    // 0.
    QTest::newRow("pattern syntax") << "(function() local r = RegExp('a.') r.patternSyntax = 2 "
                                       "return r:indexIn('ab a.') end)()"
                                    << "3";
    QTest::newRow("wrong type") << "RegExp(5)" << "error";
}

void TestLuaUtil::regexp()
{
    QFETCH(QString, expression);
    QFETCH(QString, value);
    QScript s;
    const QString got = eval(s, expression);
    if (value == QLatin1String("error"))
        QVERIFY2(got.contains(QStringLiteral("No matching overload")), qPrintable(got));
    else
        QCOMPARE(got, value);
}

void TestLuaUtil::regexpReadOnlyProperties_data()
{
    QTest::addColumn<QString>("property");
    for (const char* p :
        { "isValid", "isEmpty", "captureCount", "capturedTexts", "errorString", "matchedLength" })
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TestLuaUtil::regexpReadOnlyProperties()
{
    QFETCH(QString, property);
    QScript s;
    try {
        // true is assigned whatever the property's type, so the refusal has to come from the
        // missing setter and not from a value that does not fit.
        s.fromString(QStringLiteral("local r = RegExp('a') r.%1 = true").arg(property));
        // Reached when the assignment raised nothing; QFAIL records the failure for this row.
        QFAIL("written");
    } catch (const std::exception&) {
        QVERIFY2(s.errorMessage().contains(QStringLiteral("property '%1' is read only").arg(property)),
            qPrintable(s.errorMessage()));
    }
}

TQ_EDITOR_TEST_MAIN(TestLuaUtil)
#include "tst_luautil.moc"
