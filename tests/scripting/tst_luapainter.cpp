// Images and painters as scripts see them: byte tables in and out, checked
// rows, colours and sizes, drawing on the image a Lua value holds, and
// painters that outlive their images.
#include "editormain.h"
#include "corpus.h"
#include "filesizelimit.h"
#include "luafixture.h"
#include "scripting/lua_qdialog.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qpainter.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_register.h"
#include "waits.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Lua state holding just the classes that most of the tests below need, plus readers that turn a
// Lua expression into a C++ value. A reader that gets the wrong type prints the expression with
// lastError and returns a fallback, so the comparison in the test fails with a readable message
// instead of a bad cast. Tests that need widgets such as buttons, layouts or combo boxes use a
// plain LuaFixture with register_classes instead.
class Script : public LuaFixture
{
public:
    Script()
    {
        // luabind looks up a class's bases while registering it, so object, widget and frame have
        // to go in from base to derived.
        add(lqobject());
        add(lqwidget());
        add(lqframe());
        add(lqpoint());
        add(lqline());
        add(lqpen());
        add(lqrect());
        add(lqsize());
        add(lqcolor());
        add(lqbrush());
        add(lqfont());
        add(lqmargins());
        add(lqpainter());
        add(lqimage());
    }
    // Gives the image by value. QImage shares its pixels until one side writes, so a test can keep
    // the result as a snapshot while the script goes on changing its own image.
    QImage image(const QString& expression)
    {
        const luabind::object v = eval(expression);
        // An object without an interpreter holds no value, so that test stands first and obj_name
        // only sees a real one.
        if (!v.interpreter() || obj_name(v) != "Image") {
            qWarning("%s is no image: %s", qPrintable(expression), qPrintable(lastError));
            return QImage(QSize(1, 1), QImage::Format_Mono); // matches no expectation
        }
        return luabind::object_cast<QImage>(v);
    }
    // Lua numbers arrive as doubles, which hold every 32-bit colour exactly. QCOMPARE allows
    // doubles a relative difference of about one in 10^12, still fine enough to tell 4278190083
    // from 4278190084.
    double number(const QString& expression)
    {
        const luabind::object v = eval(expression);
        if (!v.interpreter() || luabind::type(v) != LUA_TNUMBER) {
            qWarning("%s is no number: %s", qPrintable(expression), qPrintable(lastError));
            return -99999;
        }
        return luabind::object_cast<double>(v);
    }
    // Accepts a real Lua boolean only. Nil, or a number that Lua itself would treat as true, gives
    // the warning and false.
    bool truth(const QString& expression)
    {
        const luabind::object v = eval(expression);
        if (!v.interpreter() || luabind::type(v) != LUA_TBOOLEAN) {
            qWarning("%s is no boolean: %s", qPrintable(expression), qPrintable(lastError));
            return false;
        }
        return luabind::object_cast<bool>(v);
    }
    // The entries 1 to n of a Lua array of numbers.
    QList<int> numbers(const QString& expression)
    {
        QList<int> values;
        const luabind::object v = eval(expression);
        if (!v.interpreter() || luabind::type(v) != LUA_TTABLE) {
            qWarning("%s is no table: %s", qPrintable(expression), qPrintable(lastError));
            // The fallback is not an empty list, because an empty table is a proper answer in
            // several tests, such as the bytes of a null image.
            return { -99999 };
        }
        // Stops at the first entry that is no number, normally the nil after the last one: { 1, 2,
        // 'x', 4 } gives 1 and 2, an empty table gives an empty list. The cast goes through long
        // long since 4278190335 does not fit an int; narrowed, it becomes 4278190335 - 2^32 =
        // -16776961.
        for (int i = 1; luabind::type(v[i]) == LUA_TNUMBER; ++i)
            // Colours are 32-bit patterns: 0xff0000ff is read as its signed form.
            values << static_cast<int>(luabind::object_cast<long long>(v[i]));
        return values;
    }
};

// Shows raw bytes the way scripts get them, as -128 to 127, so that 0xff reads as -1. The cast
// names signed char because the sign of plain char depends on the platform. Exactly n bytes are
// read, so n must stay within the row.
QList<int> signedBytes(const uchar* data, int n)
{
    QList<int> values;
    for (int i = 0; i < n; ++i)
        values << int(static_cast<signed char>(data[i]));
    return values;
}

// Quotes a path for use inside Lua code. Backslashes become slashes because a quoted Lua string
// takes them as escapes: the \t in C:\temp would turn into a tab. The path must not contain a
// single quote, which would end the string early.
QString luaFileName(const QString& path)
{
    return QStringLiteral("'") + QString(path).replace('\\', '/') + QStringLiteral("'");
}

} // namespace

// Qt Test runs the private slots in order. A slot whose name ends in _data fills the table for the
// slot named without that ending, which then runs once for each row. Each test makes its own Lua
// state, so globals such as img and p never carry over from one test or row to the next.
class TestLuaPainter : public QObject
{
    Q_OBJECT
private slots:
    void byteConstructorsCopy_data();
    void byteConstructorsCopy();
    void byteTablesAreSignedAndNoStrings();
    void scanLinesAreCheckedRows();
    void colourIndexesAreChecked();
    void sizesFromScriptsAreLimited_data();
    void sizesFromScriptsAreLimited();
    void colourCountAbove256Raises();
    void copyMirrorScaleDefaults();
    void grayscaleAndAlphaAreProperties();
    void corpusIndexedImageLoadsAndSaves();
    void saveOnAFullDiskKeepsTheOldFile_data();
    void saveOnAFullDiskKeepsTheOldFile();
    void redFillRect();
    void integerFillRectReadsAGlobalColour();
    void polygonTablesKeepOnlyPoints();
    void drawLinesFollowsTheFirstEntry();
    void drawImageDefaults();
    void drawingFormsPaintAsTheToolkit();
    void otherImageMembers();
    void drawTextWithFlagsReturnsARect();
    void renderHintsOnlySwitchOn();
    void shapesPastTheIntegerRangeRaise_data();
    void shapesPastTheIntegerRangeRaise();
    void rectanglesWiderThanAnIntRaise_data();
    void rectanglesWiderThanAnIntRaise();
    void modeNumbersOutsideTheirEnumerationRaise_data();
    void modeNumbersOutsideTheirEnumerationRaise();
    void painterStateIsReadOnlyCopies();
    void painterHasNoTableConstructor();
    void painterOutlivingItsImage_data();
    void painterOutlivingItsImage();
    void widgetRendersIntoImage();
    void imageTheToolkitPaintsKeepsItsData_data();
    void imageTheToolkitPaintsKeepsItsData();
    void widgetStaysInTheWindowBeingPainted_data();
    void widgetStaysInTheWindowBeingPainted();
    void windowBeingPaintedRepaintsAfterThePaint_data();
    void windowBeingPaintedRepaintsAfterThePaint();
    void windowBeingPaintedClosesAfterThePaint_data();
    void windowBeingPaintedClosesAfterThePaint();
    void scriptStatesHavePainterAndImage();
};

// The constructor takes the bytes, width, height, an optional source row length, and the format
// last. Format 5 is 32-bit ARGB with four bytes a pixel, format 3 is indexed with one.
void TestLuaPainter::byteConstructorsCopy_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("expected"); // the row's first bytes

    // Two pixels of four bytes make a row of 8 without padding, so 16 source bytes fill the image
    // exactly and row 1 starts at the ninth.
    QTest::newRow("16 bytes fill both rows, row 0")
        << "Image(seq(16), 2, 2, 5)" << 0 << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 };
    QTest::newRow("16 bytes fill both rows, row 1")
        << "Image(seq(16), 2, 2, 5)" << 1 << QList<int> { 9, 10, 11, 12, 13, 14, 15, 16 };
    QTest::newRow("8 bytes set the first row")
        << "Image(seq(8), 2, 2, 5)" << 0 << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 };
    // Indexed rows are padded to 4 bytes; padding is copied as it comes.
    QTest::newRow("same row length copies in memory order")
        << "Image(seq(8), 3, 2, 5)" << 0 << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 };
    // Three indexed pixels take 3 bytes, but the image pads its rows to 4. With a source row
    // length of 3, row 1 has to be read from source offset 3 and written at image offset 4; one
    // block copy would put 5, 6 there instead of 4, 5, 6.
    QTest::newRow("row length 3 of 4, row 0")
        << "Image(seq(6), 3, 2, 3, 3)" << 0 << QList<int> { 1, 2, 3 };
    QTest::newRow("row length 3 of 4, row 1")
        << "Image(seq(6), 3, 2, 3, 3)" << 1 << QList<int> { 4, 5, 6 };
    // The second source row would need bytes 4 to 6 and only 4 and 5 exist. The row checked is the
    // first, which is complete.
    QTest::newRow("five bytes copy the first row")
        << "Image(seq(5), 3, 2, 3, 3)" << 0 << QList<int> { 1, 2, 3 };
    // Source rows start at offsets 0 and 6. Row 0 takes 1 to 3, the tail 4 to 6 is passed over,
    // and row 1 takes 7 to 9.
    QTest::newRow("longer source rows skip their tail")
        << "Image(seq(12), 3, 2, 6, 3)" << 1 << QList<int> { 7, 8, 9 };
    // Here source and image rows are both 4 long, so the padding byte comes along: row 1 reads 5,
    // 6, 7, 8 although only the first three are pixels.
    QTest::newRow("stride equal to the image's copies padding")
        << "Image(seq(8), 3, 2, 4, 3)" << 1 << QList<int> { 5, 6, 7, 8 };
}

void TestLuaPainter::byteConstructorsCopy()
{
    QFETCH(QString, code);
    QFETCH(int, row);
    QFETCH(QList<int>, expected);
    Script s;
    QCOMPARE(
        s.run("function seq(n) local t = {} for i = 1, n do t[i] = i end return t end"), QString());
    const QImage image = s.image(code);
    QVERIFY(!image.isNull());
    // Reads as many bytes as the row lists, which may run into the padding but not past the row's
    // end.
    QCOMPARE(signedBytes(image.constScanLine(row), int(expected.size())), expected);
}

void TestLuaPainter::byteTablesAreSignedAndNoStrings()
{
    Script s;
    // 4294967295 is 0xffffffff, so all four bytes of the single pixel are 0xff and read as -1. The
    // bytes and their count are checked both as methods and as properties.
    QCOMPARE(s.run("img = Image(1, 1, 5) img:fill(4294967295)"), QString());
    QCOMPARE(s.numbers("img:getBits()"), (QList<int> { -1, -1, -1, -1 }));
    QCOMPARE(s.numbers("img.bits"), (QList<int> { -1, -1, -1, -1 }));
    QCOMPARE(s.number("img:getByteCount()"), 4.0);
    QCOMPARE(s.number("img.byteCount"), 4.0);
    // A null image has no bytes and gives an empty table, not nil or an error.
    QCOMPARE(s.numbers("Image():getBits()"), QList<int>());
    // Low 8 bits of each number; anything else is the byte 0.
    const QImage made = s.image("Image({ 255, 256, -1, 'x' }, 1, 1, 5)");
    // 255 is 0xff and reads back as -1, 256 is 0x100 and keeps only its low byte 0, -1 stays 0xff,
    // and the string gives 0.
    QCOMPARE(signedBytes(made.constBits(), 4), (QList<int> { -1, 0, -1, 0 }));
    // Lua strings are not accepted in place of byte tables in any of the three calls; the script
    // gets an overload error, not a silent conversion.
    QVERIFY(s.run("Image('abcd', 1, 1, 5)").contains("No matching overload"));
    QVERIFY(s.run("img:setScanLine(0, 'abcd')").contains("No matching overload"));
    QVERIFY(s.run("Image.fromData('abcd')").contains("No matching overload"));
}

void TestLuaPainter::scanLinesAreCheckedRows()
{
    Script s;
    // Two pixels of four bytes give rows of 8 bytes, and the three rows are numbered 0 to 2.
    QCOMPARE(s.run("img = Image(2, 3, 5) img:fill(0)"), QString());
    QCOMPARE(s.numbers("img:scanLine(1)"), (QList<int> { 0, 0, 0, 0, 0, 0, 0, 0 }));
    // Longer than the row: the row's bytes only; shorter: only those bytes.
    QCOMPARE(s.run("img:setScanLine(1, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 })"), QString());
    QCOMPARE(s.run("img:setScanLine(2, { -1, -2 })"), QString());
    QImage image = s.image("img");
    // Row 1 was given ten bytes. The last two must be dropped, not run on into row 2, which holds
    // just its own -1 and -2 followed by the zeros of the fill. Row 0 was not written and shows
    // that nothing landed before the target either.
    QCOMPARE(signedBytes(image.constScanLine(1), 8), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    QCOMPARE(signedBytes(image.constScanLine(2), 8), (QList<int> { -1, -2, 0, 0, 0, 0, 0, 0 }));
    QCOMPARE(signedBytes(image.constScanLine(0), 8), (QList<int> { 0, 0, 0, 0, 0, 0, 0, 0 }));

    // Rows outside the image read as empty tables and write nothing.
    for (const char* row : { "-1", "3", "99", "2147483647" }) {
        // 3 is the first row past the end and -1 the last one before the start. The largest int
        // would overflow if it were multiplied by the row length before being checked.
        QCOMPARE(s.numbers(QStringLiteral("img:scanLine(%1)").arg(row)), QList<int>());
        QCOMPARE(s.run(QStringLiteral("img:setScanLine(%1, { 9, 9, 9, 9 })").arg(row)), QString());
    }
    // The snapshot was taken before the writes outside the image, so equality shows that none of
    // them changed a pixel.
    QCOMPARE(s.image("img"), image);
    QCOMPARE(s.numbers("Image():scanLine(0)"), QList<int>());
    // A copy shares the pixels until one side writes.
    QCOMPARE(s.run("twin = Image(img) twin:setScanLine(0, { 7 })"), QString());
    QCOMPARE(s.image("img"), image);
    // value(0) gives 0 for an empty list, so a failed read shows up as a mismatch and not as an
    // index out of range.
    QCOMPARE(s.numbers("twin:scanLine(0)").value(0), 7);

    // A negative source row length copies nothing.
    QCOMPARE(s.run("neg = Image({ 1, 2, 3, 4, 5, 6 }, 3, 2, -3, 3)"), QString());
    // The bad row length affects the copying alone: the image of the asked size is still made.
    QVERIFY(!s.truth("neg.null"));
}

void TestLuaPainter::colourIndexesAreChecked()
{
    Script s;
    // Format 5 has no colour table, so every index is out of range and the colour is 0.
    QCOMPARE(s.number("Image(4, 4, 5):color(0)"), 0.0);
    // The two colours are 0xff0000ff, opaque blue, and 0xffff0000, opaque red. Assigning the table
    // also sets the colour count, so the valid indexes are 0 and 1 and index 2 is the first to
    // give 0.
    QCOMPARE(s.run("idx = Image(2, 2, 3) idx.colorTable = { 4278190335, 4294901760 }"), QString());
    QCOMPARE(s.number("idx:color(1)"), 4294901760.0);
    for (const char* index : { "-1", "2", "256", "2147483647" })
        QCOMPARE(s.number(QStringLiteral("idx:color(%1)").arg(index)), 0.0);
    QCOMPARE(s.number("idx.colorCount"), 2.0);
    // The script reads the colours as unsigned patterns and numbers() folds them into int, so the
    // expected values get the same cast: -16776961 and -65536.
    QCOMPARE(s.numbers("idx.colorTable"), (QList<int> { int(4278190335u), int(4294901760u) }));
}

// Every route by which a script can ask for a new image appears here: constructors, scaling,
// copying and format conversion. True in the second column means that the result must be a null
// image.
void TestLuaPainter::sizesFromScriptsAreLimited_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("null");

    QTest::newRow("width and height") << "Image(100000, 100000, 5)" << true;
    // 40000 pixels are few, so this is refused for the length of the side. The next row shows that
    // a side of 32768 is still accepted.
    QTest::newRow("one long side") << "Image(40000, 1, 5)" << true;
    QTest::newRow("largest side") << "Image(32768, 1, 5)" << false;
    QTest::newRow("size") << "Image(Size(100000, 100000), 5)" << true;
    // Both sides are far below 32768, so the area decides: 8193 x 8193 is 67125249 pixels, just
    // over 8192 x 8192 = 67108864.
    QTest::newRow("8193 squared") << "Image(Size(8193, 8193), 5)" << true;
    QTest::newRow("byte constructor") << "Image({ 1 }, 100000, 100000, 5)" << true;
    QTest::newRow("byte constructor with stride") << "Image({ 1 }, 100000, 100000, 4, 3)" << true;
    QTest::newRow("scaled") << "Image(2, 2, 5):scaled(100000, 100000)" << true;
    QTest::newRow("scaled size") << "Image(2, 2, 5):scaled(Size(100000, 100000))" << true;
    // Mode 2 keeps the shape and grows the image until it covers the target. At 1 to 1000, a width
    // of 30000 needs a height of 30000000, so the size to check is the computed one and not only
    // the one asked for.
    QTest::newRow("scaled by expanding")
        << "Image(1, 1000, 5):scaled(Size(30000, 30000), 2)" << true;
    QTest::newRow("scaled small") << "Image(2, 2, 5):scaled(4, 3)" << false;
    // The script names just one side and the other follows from the shape: a width of 100000 makes
    // the height 100000000. The next row does the same with the sides swapped.
    QTest::newRow("scaledToWidth") << "Image(1, 1000, 5):scaledToWidth(100000)" << true;
    QTest::newRow("scaledToHeight") << "Image(1000, 1, 5):scaledToHeight(100000)" << true;
    QTest::newRow("copy") << "Image(2, 2, 5):copy(0, 0, 100000, 100000)" << true;
    QTest::newRow("copy rect") << "Image(2, 2, 5):copy(Rect(0, 0, 100000, 100000))" << true;
    // A part reaching past the edge is allowed: the result is 4 x 4 even though the source has
    // only one pixel to offer from (1, 1).
    QTest::newRow("copy beyond the edge") << "Image(2, 2, 5):copy(1, 1, 4, 4)" << false;
    // A format number outside the toolkit's list gives a null image here, unlike the mode numbers
    // further down, which raise.
    QTest::newRow("unknown format") << "Image(4, 4, 99)" << true;
    QTest::newRow("negative format") << "Image(4, 4, -5)" << true;
    QTest::newRow("convert to an unknown format") << "Image(4, 4, 5):convertToFormat(99)" << true;
    QTest::newRow("convert with a table to an unknown format")
        << "Image(4, 4, 5):convertToFormat(-2, { 1 })" << true;
}

void TestLuaPainter::sizesFromScriptsAreLimited()
{
    QFETCH(QString, code);
    QFETCH(bool, null);
    Script s;
    // Refusing a size is not an error. The assignment must run cleanly and leave an image that
    // says it is null, through the method as well as through the property.
    QCOMPARE(s.run("img = " + code), QString());
    QCOMPARE(s.truth("img:isNull()"), null);
    QCOMPARE(s.truth("img.null"), null);
}

// Each row puts one edge outside -2^31 to 2^31 - 1. For drawRect the right edge is (2^31 - 1) + 2
// - 1 = 2^31, one too far. A negative height goes the other way: from -2^31 with height -1 the
// bottom is -2^31 - 2.
void TestLuaPainter::shapesPastTheIntegerRangeRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("drawRect") << "p:drawRect(2^31 - 1, 0, 2, 2)";
    QTest::newRow("drawEllipse") << "p:drawEllipse(0, -2^31, 1, -1)";
    // About a centre, the width is twice the radius: 2 * 2^30 = 2^31 does not fit an int although
    // the radius does. In the next row the radius is harmless, but the left edge is -2^31 - 1.
    QTest::newRow("drawEllipse about a centre") << "p:drawEllipse(Point(0, 0), 2^30, 1)";
    QTest::newRow("drawEllipse about a far centre") << "p:drawEllipse(Point(-2^31, 0), 1, 1)";
    QTest::newRow("drawText") << "p:drawText(2^31 - 1, 0, 2, 2, 0, 'x')";
    QTest::newRow("boundingRect") << "local r = p:boundingRect(0, 2^31 - 1, 2, 2, 0, 'x')";
    QTest::newRow("fillRect with a brush")
        << "p:fillRect(2^31 - 1, 0, 2, 2, Brush(Color(1, 2, 3)))";
    QTest::newRow("fillRect with a colour") << "p:fillRect(0, 2^31 - 1, 2, 2, Color(1, 2, 3))";
    QTest::newRow("fillRect with a global colour") << "p:fillRect(0, -2^31, 2, -2, 7)";
    QTest::newRow("copy") << "local c = img:copy(2^31 - 1, 0, 2, 2)";
    // At a point with a source the toolkit draws into (x, y, -1, -1).
    QTest::newRow("drawImage at a point with a source")
        << "p:drawImage(Point(-2^31, 0), Image(2, 2, 5), Rect(0, 0, 1, 1))";
    // The y given is valid, yet the height of -1 puts the bottom edge at (-2^31 + 1) - 1 - 1 =
    // -2^31 - 1, one below the range.
    QTest::newRow("drawImage at a point with a source and flags")
        << "p:drawImage(Point(0, -2^31 + 1), Image(2, 2, 5), Rect(0, 0, 1, 1), 0)";
}

// The forms with x, y, w and h make the toolkit's rectangle, whose far
// edge is x + w - 1: past the int range it raises instead of overflowing.
void TestLuaPainter::shapesPastTheIntegerRangeRaise()
{
    QFETCH(QString, code);
    Script s;
    QCOMPARE(s.run("img = Image(4, 4, 5) img:fill(0) p = Painter(img)"), QString());
    const QString error = s.run(code);
    QVERIFY2(error.contains("out of range"), qPrintable(error));
    // The same shapes within the range draw.
    QCOMPARE(s.run("p:drawRect(1, 0, 2, 2) p:drawEllipse(Point(1, 1), 1, 1)"
                   " p:fillRect(-5, 0, 2, 2, 7) p:fillRect(0, 0, 2, 2, Color(255, 0, 0))"),
        QString());
    // The red fill covers pixels 0 and 1 each way and is drawn last, so (1, 1) proves that the
    // painter still works after the error. The fill at x = -5 lies outside the image but within
    // the int range, so it has to pass.
    QCOMPARE(QColor(s.object<QImage>("img")->pixel(1, 1)), QColor(255, 0, 0));
}

// The global `wide` is built in the test below. It takes the place of each rectangle argument in
// turn, for drawImage both the target and the source.
void TestLuaPainter::rectanglesWiderThanAnIntRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("boundingRect") << "local r = p:boundingRect(wide, 0, 'x')";
    QTest::newRow("drawArc") << "p:drawArc(wide, 0, 160)";
    QTest::newRow("drawChord") << "p:drawChord(wide, 0, 160)";
    QTest::newRow("drawPie") << "p:drawPie(wide, 0, 160)";
    QTest::newRow("drawEllipse") << "p:drawEllipse(wide)";
    QTest::newRow("drawRect") << "p:drawRect(wide)";
    // The bad rectangle comes second, so every entry has to be checked and not just the first.
    QTest::newRow("drawRects") << "p:drawRects({ Rect(0, 0, 1, 1), wide })";
    QTest::newRow("drawRoundedRect") << "p:drawRoundedRect(wide, 1, 1)";
    QTest::newRow("drawRoundedRect with a mode") << "p:drawRoundedRect(wide, 1, 1, 0)";
    QTest::newRow("drawText") << "p:drawText(wide, 0, 'x')";
    QTest::newRow("eraseRect") << "p:eraseRect(wide)";
    QTest::newRow("fillRect with a brush") << "p:fillRect(wide, Brush(Color(1, 2, 3)))";
    QTest::newRow("fillRect with a colour") << "p:fillRect(wide, Color(1, 2, 3))";
    QTest::newRow("fillRect with a global colour") << "p:fillRect(wide, 7)";
    QTest::newRow("drawImage") << "p:drawImage(wide, src)";
    QTest::newRow("drawImage into a rectangle") << "p:drawImage(wide, src, Rect(0, 0, 1, 1))";
    QTest::newRow("drawImage from a rectangle") << "p:drawImage(Rect(0, 0, 2, 2), src, wide)";
    QTest::newRow("drawImage from a rectangle with flags")
        << "p:drawImage(Rect(0, 0, 2, 2), src, wide, 0)";
    QTest::newRow("drawImage at a point from a rectangle") << "p:drawImage(Point(0, 0), src, wide)";
    QTest::newRow("copy") << "local c = img:copy(wide)";
}

// A Rect the toolkit made (the union of far-apart rectangles) can be wider
// than an int, which the toolkit's drawing takes in int.
void TestLuaPainter::rectanglesWiderThanAnIntRaise()
{
    QFETCH(QString, code);
    Script s;
    // childrenRect() leaves out hidden children, hence the two show() calls. Widget a starts at y
    // = -2147483647, and b, at 2147483628 with height 10, ends at 2147483637. The union is
    // 2147483637 + 2147483647 + 1 = 4294967285 high, which would wrap to -11 in an int.
    QCOMPARE(s.run("img = Image(4, 4, 5) img:fill(0) p = Painter(img) src = Image(2, 2, 5)"
                   " src:fill(4294901760)"
                   " far = Widget() a = Widget(far) a:setGeometry(0, -2^31 + 1, 10, 10)"
                   " b = Widget(far) b:setGeometry(0, 2^31 - 20, 10, 10) a:show() b:show()"
                   " wide = far:childrenRect()"),
        QString());
    QCOMPARE(s.text("wide.height"), QString("4294967285"));
    const QString error = s.run(code);
    QVERIFY2(error.contains("out of range"), qPrintable(error));
    // Rectangles within the range draw as before.
    QCOMPARE(s.run("p:drawRect(Rect(1, 0, 2, 2)) p:eraseRect(Rect(0, 0, 1, 1))"
                   " p:drawImage(Point(2, 2), src, Rect(0, 0, 1, 1))"
                   " p:fillRect(Rect(0, 3, 1, 1), Color(255, 0, 0))"),
        QString());
    // src is filled with 4294901760, opaque red. The outline from drawRect also passes through (2,
    // 2), but drawImage comes later, so red there shows that the image was drawn.
    QCOMPARE(QColor(s.object<QImage>("img")->pixel(2, 2)), QColor(255, 0, 0));
    QCOMPARE(QColor(s.object<QImage>("img")->pixel(0, 3)), QColor(255, 0, 0));
}

// Each number lies outside the toolkit's enumeration for its argument. Mask, invert,
// transformation, background, fill rule and size modes know 0 and 1 only, aspect modes 0 to 2.
void TestLuaPainter::modeNumbersOutsideTheirEnumerationRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("mask mode") << "img:createMaskFromColor(0, 9)";
    QTest::newRow("invert mode") << "img:invertPixels(5)";
    QTest::newRow("aspect mode") << "img:scaled(Size(2, 2), 9)";
    // The aspect mode 0 before it is valid, so the error has to come from the last argument.
    QTest::newRow("transformation mode") << "img:scaled(2, 2, 0, 9)";
    QTest::newRow("transformation to a width") << "img:scaledToWidth(4, -1)";
    QTest::newRow("transformation to a height") << "img:scaledToHeight(4, 7)";
    QTest::newRow("background mode") << "p.backgroundMode = 9";
    QTest::newRow("pen style") << "p:setPen(99)";
    QTest::newRow("brush style") << "p:setBrush(99)";
    QTest::newRow("fill rule") << "p:drawPolygon({ Point(0, 0), Point(1, 1), Point(0, 1) }, 9)";
    QTest::newRow("size mode") << "p:drawRoundedRect(Rect(0, 0, 2, 2), 1, 1, 9)";
}

void TestLuaPainter::modeNumbersOutsideTheirEnumerationRaise()
{
    QFETCH(QString, code);
    Script s;
    QCOMPARE(s.run("img = Image(4, 4, 5) img:fill(0) p = Painter(img)"), QString());
    const QString error = s.run(code);
    QVERIFY2(error.contains("out of range"), qPrintable(error));
    // The numbers of the enumerations still pass.
    QCOMPARE(s.run("p:setPen(1) p:setBrush(1) p.backgroundMode = 1 x = img:scaled(2, 2, 1, 1)"
                   " y = Image(2, 2, 5) y:invertPixels(1)"),
        QString());
}

// An index of one byte reaches 256 colours at most, so 256 is the largest count accepted and 257
// the first refused.
void TestLuaPainter::colourCountAbove256Raises()
{
    Script s;
    QCOMPARE(s.run("img = Image(2, 2, 3) img.colorCount = 256"), QString());
    QCOMPARE(s.number("img.colorCount"), 256.0);
    // Passed on, this count would ask for a table of over 8 GB at four bytes a colour. The message
    // must name the property, so that the script's author can find the assignment.
    QVERIFY(s.run("img.colorCount = 2147483647").contains("colorCount"));
    QVERIFY(s.run("img.colorCount = 257").contains("colorCount"));
    QVERIFY(s.run("img.colorCount = -1").contains("colorCount"));
    // A refused assignment changes nothing: the count is still the one set first.
    QCOMPARE(s.number("img.colorCount"), 256.0);
}

void TestLuaPainter::copyMirrorScaleDefaults()
{
    Script s;
    // In memory a format 5 pixel lies as blue, green, red, alpha on a little-endian machine, so
    // 1,0,0,-1 is 0xff000001. The four pixels differ only in blue, 1 and 2 above 3 and 4, which
    // makes any flip or swap visible.
    QCOMPARE(s.run("img = Image({ 1,0,0,-1, 2,0,0,-1, 3,0,0,-1, 4,0,0,-1 }, 2, 2, 5)"), QString());
    const QImage original = s.image("img");
    QCOMPARE(s.image("img:copy()"), original);
    QCOMPARE(s.image("Image(img)"), original);
    QCOMPARE(s.image("img:copy(1, 0, 1, 2)"), original.copy(1, 0, 1, 2));
    // Top to bottom by default.
    QCOMPARE(s.image("img:mirrored()"), original.mirrored(false, true));
    // Giving the first argument alone leaves the second at its default of true, so the image is
    // flipped both ways.
    QCOMPARE(s.image("img:mirrored(true)"), original.mirrored(true, true));
    QCOMPARE(s.image("img:mirrored(true, false)"), original.mirrored(true, false));
    QCOMPARE(s.image("img:rgbSwapped()"), original.rgbSwapped());
    QCOMPARE(s.image("img:createHeuristicMask()"), original.createHeuristicMask(true));
    // 4278190081 is 0xff000001, the top left pixel, and leaving out the mode means masking that
    // colour in.
    QCOMPARE(s.image("img:createMaskFromColor(4278190081)"),
        original.createMaskFromColor(0xff000001u, Qt::MaskInColor));
    // Aspect ratio ignored, fast transformation.
    QCOMPARE(s.image("img:scaled(6, 2)"),
        original.scaled(6, 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // Keeping the shape, a 2 x 2 image in a 6 x 2 box stays 2 x 2, so a mode that was ignored
    // would show as a wrong size.
    QCOMPARE(s.image("img:scaled(Size(6, 2), 1)"), original.scaled(6, 2, Qt::KeepAspectRatio));
    QCOMPARE(s.image("img:scaledToWidth(4)"), original.scaledToWidth(4, Qt::FastTransformation));
    // Bottom right holds blue 4: 0xff000000 + 4 = 4278190084. The Point form reads (0, 1), the
    // bottom left, where blue is 3.
    QCOMPARE(s.number("img:pixel(1, 1)"), 4278190084.0);
    QCOMPARE(s.number("img:pixel(Point(0, 1))"), 4278190083.0);
    QCOMPARE(s.run("img:setPixel(0, 0, 4294967295)"), QString());
    QCOMPARE(s.number("img:pixel(0, 0)"), 4294967295.0);
    QVERIFY(s.truth("img:valid(1, 1)"));
    QVERIFY(!s.truth("img:valid(Point(2, 0))"));
    // Returned images are Lua-owned copies: changing one leaves the other.
    QCOMPARE(s.run("c = img:copy() c:fill(0)"), QString());
    QCOMPARE(s.number("img:pixel(0, 0)"), 4294967295.0);
}

void TestLuaPainter::grayscaleAndAlphaAreProperties()
{
    Script s;
    QCOMPARE(s.run("img = Image(2, 2, 5)"), QString());
    QVERIFY(s.truth("img.hasAlphaChannel"));
    QVERIFY(!s.truth("Image(2, 2, 4).hasAlphaChannel"));
    // A property hands over a value, and calling that value as a method raises. Whatever the
    // message, the error is enough here.
    QVERIFY(!s.run("img:hasAlphaChannel()").isEmpty());
    QVERIFY(!s.run("img:isGrayscale()").isEmpty());
    QCOMPARE(s.number("img.format"), 5.0);
    QCOMPARE(s.number("img.depth"), 32.0);
    // Two pixels of 32 bits make 8 bytes a line, with no padding needed.
    QCOMPARE(s.number("img.bytesPerLine"), 8.0);
    QCOMPARE(s.number("img.width"), 2.0);
    QCOMPARE(s.number("img.rect.height"), 2.0);
}

void TestLuaPainter::corpusIndexedImageLoadsAndSaves()
{
    const QString relative = QStringLiteral("mugen11a/work/kfm/a_a01.png");
    TQ_REQUIRE_CORPUS(relative);
    const QString path = corpusPath(relative);
    // The toolkit reads the same file directly, and the script's image is measured against that
    // result.
    const QImage expected(path);
    QVERIFY(!expected.isNull());

    Script s;
    QCOMPARE(s.run("img = Image(" + luaFileName(path) + ")"), QString());
    QCOMPARE(s.number("img.width"), 71.0);
    QCOMPARE(s.number("img.height"), 71.0);
    QCOMPARE(s.number("img.format"), 3.0);
    QCOMPARE(s.image("img"), expected);
    QCOMPARE(s.number("img.colorCount"), double(expected.colorCount()));
    QCOMPARE(s.number("img:color(1)"), double(expected.color(1)));
    QList<int> table;
    for (QRgb c : expected.colorTable())
        table << int(c);
    QCOMPARE(s.numbers("img.colorTable"), table);
    QCOMPARE(s.number("img:pixelIndex(35, 35)"), double(expected.pixelIndex(35, 35)));
    // Compares the whole stored row. At one byte a pixel, 71 pixels are padded to 72 bytes.
    QCOMPARE(s.numbers("img:scanLine(40)"),
        signedBytes(expected.constScanLine(40), int(expected.bytesPerLine())));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString saved = luaFileName(dir.filePath("copy.png"));
    QVERIFY(s.truth("img:save(" + saved + ")"));
    // Loads into an image that already exists, here a null one. The result is kept in the global
    // ok because load changes the image and returns only success or failure.
    QCOMPARE(s.run("again = Image() ok = again:load(" + saved + ")"), QString());
    QVERIFY(s.truth("ok"));
    // Compared as 32-bit colours, so that what counts is how the pixels look. That the file also
    // kept the image indexed is checked separately by its format.
    QCOMPARE(s.image("again").convertToFormat(QImage::Format_ARGB32),
        expected.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(s.number("again.format"), 3.0);
    QVERIFY(s.truth("Image(" + saved + ", 'png').width == 71"));
}

// The format comes from the suffix in the first two rows and from the argument in the others.
// a.img has no image suffix, so it can only be saved by the format named.
void TestLuaPainter::saveOnAFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("by suffix") << QStringLiteral("a.png") << QString();
    QTest::newRow("by suffix in capitals") << QStringLiteral("a.BMP") << QString();
    QTest::newRow("format named") << QStringLiteral("a.img") << QStringLiteral(", 'png'");
    QTest::newRow("format and quality") << QStringLiteral("a.jpg") << QStringLiteral(", 'jpg', 90");
}

// Image:save on a full disk (here a file size limit) returns false and keeps
// the previous file, never an empty or cut one in its place.
void TestLuaPainter::saveOnAFullDiskKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(QString, arguments);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    const QString call = "img:save(" + luaFileName(path) + arguments + ")";
    // A missing or unreadable file reads as empty. The check for an empty result further down
    // therefore also covers a first save that wrote nothing.
    auto read = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    Script s;
    QCOMPARE(s.run("img = Image(2, 2, 4) img:fill(0)"), QString());
    QVERIFY(s.truth(call));
    const QByteArray before = read();
    QVERIFY(!before.isEmpty());
    // Noise, so that no format packs it into the room left.
    QCOMPARE(s.run("img = Image(64, 64, 4) for y = 0, 63 do for x = 0, 63 do"
                   " img:setPixel(x, y, (x * 7919 + y * 104729) % 16777216) end end"),
        QString());
    {
        // Leaves room for the old 2 x 2 file and 16 bytes more, too little for 64 x 64 pixels of
        // noise. The limit lives in its own block, so it is gone before the files are read and
        // before the last save.
        FileSizeLimit limit(before.size() + 16);
        QVERIFY(!s.truth(call));
    }
    QCOMPARE(read(), before);
    // Hidden files are listed as well, so a temporary file left over from the failed save would be
    // found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { name });
    // The very same call succeeds without the limit, which shows that the failure came from the
    // lack of room and not from the arguments.
    QVERIFY(s.truth(call));
    QVERIFY(read() != before);
}

void TestLuaPainter::redFillRect()
{
    Script s;
    QCOMPARE(s.run("img = Image(16, 16, 5) img:fill(0) p = Painter(img)"
                   " p:fillRect(Rect(2, 2, 4, 4), Color(255, 0, 0))"
                   " p:fillRect(8, 8, 2, 2, Brush(Color(0, 0, 255))) p:done()"),
        QString());
    const QImage image = s.image("img");
    // A rectangle at 2 with width 4 covers pixels 2 to 5, so (5, 5) is its last pixel and (6, 6)
    // is already outside.
    QCOMPARE(image.pixel(2, 2), 0xffff0000u);
    QCOMPARE(image.pixel(5, 5), 0xffff0000u);
    QCOMPARE(image.pixel(6, 6), 0u);
    QCOMPARE(image.pixel(9, 9), 0xff0000ffu);
    QVERIFY(!s.truth("p:done()")); // already ended
}

void TestLuaPainter::integerFillRectReadsAGlobalColour()
{
    Script s;
    // A plain number as the colour is one of the toolkit's global colours: 7 is red and 9 is blue.
    QCOMPARE(s.run("img = Image(4, 4, 5) img:fill(0) p = Painter(img)"
                   " p:fillRect(Rect(0, 0, 2, 2), 7) p:fillRect(2, 2, 2, 2, 9)"),
        QString());
    QCOMPARE(s.run("p:done()"), QString());
    const QImage image = s.image("img");
    QCOMPARE(image.pixel(0, 0), QColor(Qt::red).rgba());
    QCOMPARE(image.pixel(3, 3), QColor(Qt::blue).rgba());
    // The painter that was ended is begun again on the same image, so the errors below come from
    // the colour numbers and not from an inactive painter. The list ends with 19, so 20 is the
    // first number past it.
    QCOMPARE(s.run("p:begin(img)"), QString());
    for (const char* code : { "p:fillRect(Rect(0, 0, 2, 2), 20)", "p:fillRect(0, 0, 1, 1, -1)",
             "p:fillRect(0, 0, 1, 1, 2147483647)" })
        QVERIFY2(s.run(code).contains("no global colour"), code);
}

void TestLuaPainter::polygonTablesKeepOnlyPoints()
{
    Script s;
    // Pen 0 draws no outline, so the pixels come from the fill alone. The triangle's long side
    // runs along x + y = 7: (1, 1) lies inside and (6, 6) beyond it.
    QCOMPARE(s.run("function draw(t) local img = Image(8, 8, 5) img:fill(0)"
                   " local p = Painter(img) p:setPen(0) p:setBrush(Brush(Color(255, 0, 0)))"
                   " p:drawPolygon(t) p:done() return img end"),
        QString());
    const QImage triangle = s.image("draw({ Point(0, 0), Point(7, 0), Point(0, 7) })");
    QCOMPARE(triangle.pixel(1, 1), 0xffff0000u);
    QCOMPARE(triangle.pixel(6, 6), 0u);
    // Numbers, strings, tables, a Line and a named field are mixed in. What remains are the same
    // three points in the same order, so the picture must be identical.
    QCOMPARE(s.image("draw({ 1, Point(0, 0), 'x', Point(7, 0), { 3 }, Line(0, 0, 7, 7),"
                     " Point(0, 7), n = 5 })"),
        triangle);
    QImage empty(8, 8, QImage::Format_ARGB32);
    empty.fill(0);
    QCOMPARE(s.image("draw({})"), empty);
    QCOMPARE(s.image("draw({ 1, 2, 3 })"), empty);
    // Skipping bad entries applies to what is inside a table. An argument that is no table at all
    // still raises.
    QVERIFY(s.run("draw(5)").contains("No matching overload"));
    // The other polygon methods take the same tables.
    QCOMPARE(s.run("local img = Image(8, 8, 5) local p = Painter(img)"
                   " p:drawPoints({ Point(1, 1), 3 }) p:drawPolyline({ Point(1, 1), Point(5, 5) })"
                   " p:drawConvexPolygon({ Point(1, 1), Point(5, 1), Point(1, 5) })"
                   " p:drawPolygon({ Point(1, 1), Point(5, 1), Point(1, 5) }, 1) p:done()"),
        QString());
}

void TestLuaPainter::drawLinesFollowsTheFirstEntry()
{
    Script s;
    QCOMPARE(s.run("function draw(t) local img = Image(8, 8, 5) img:fill(0)"
                   " local p = Painter(img) p:setPen(Color(255, 0, 0))"
                   " p:drawLines(t) p:done() return img end"),
        QString());
    QImage expected(8, 8, QImage::Format_ARGB32);
    expected.fill(0);
    {
        // The braces end this painter before the image is compared.
        QPainter p(&expected);
        p.setPen(QColor(255, 0, 0));
        p.drawLine(0, 1, 7, 1);
        p.drawLine(0, 5, 7, 5);
    }
    // Points draw a line for each pair; lines draw themselves.
    QCOMPARE(s.image("draw({ Point(0, 1), Point(7, 1), Point(0, 5), Point(7, 5), Point(3, 3) })"),
        expected);
    // The same picture from Line entries. In the call above it, the fifth point has no partner and
    // draws nothing.
    QCOMPARE(s.image("draw({ Line(0, 1, 7, 1), Line(0, 5, 7, 5) })"), expected);
    // The first Point or Line decides; entries of the other class are skipped.
    QCOMPARE(s.image("draw({ 'x', Line(0, 1, 7, 1), Point(3, 3), Point(4, 4), Line(0, 5, 7, 5) })"),
        expected);
    // The first usable entry is a Point, so the Line is passed over and the pairing goes on across
    // it: (0, 1) with (7, 1), then (0, 5) with (7, 5).
    QCOMPARE(s.image("draw({ 2, Point(0, 1), Line(0, 3, 7, 3), Point(7, 1), Point(0, 5),"
                     " Point(7, 5) })"),
        expected);
    QImage empty(8, 8, QImage::Format_ARGB32);
    empty.fill(0);
    QCOMPARE(s.image("draw({})"), empty);
    QVERIFY(s.run("draw(Line(0, 1, 7, 1))").contains("No matching overload"));
}

void TestLuaPainter::drawImageDefaults()
{
    Script s;
    // Each pixel carries its own position, x in blue and y in green on opaque black. A part taken
    // from the wrong place in the source therefore cannot look right by chance.
    QCOMPARE(s.run("src = Image(16, 16, 5) src:fill(4278190080)"
                   " for y = 0, 15 do for x = 0, 15 do src:setPixel(x, y, 4278190080 + y * 256 + x)"
                   " end end"),
        QString());
    const QImage source = s.image("src");
    // Runs one call on a fresh transparent image and hands back the result. The error text is not
    // looked at here: a call that raised would leave the picture blank or stale and fail the
    // comparison.
    auto draw = [&](const QString& call) {
        s.run("img = Image(20, 20, 5) img:fill(0) p = Painter(img) p:" + call + " p:done()");
        return s.image("img");
    };
    QImage expected(20, 20, QImage::Format_ARGB32);
    // Repaints the shared image from blank for each case and ends the painter before the image is
    // returned.
    auto reference = [&](auto paint) {
        expected.fill(0);
        QPainter p(&expected);
        paint(p);
        p.end();
        return expected;
    };
    QCOMPARE(
        draw("drawImage(2, 3, src)"), reference([&](QPainter& p) { p.drawImage(2, 3, source); }));
    // Without a source size, the part reaches to the source's far corner: from (10, 5) in a 16 x
    // 16 image that is 6 x 11.
    QCOMPARE(draw("drawImage(2, 3, src, 10, 5)"),
        reference([&](QPainter& p) { p.drawImage(2, 3, source.copy(10, 5, 6, 11)); }));
    // The source's y is left out too and counts as 0, so the part is 6 wide and the full 16 high.
    QCOMPARE(draw("drawImage(0, 0, src, 10)"),
        reference([&](QPainter& p) { p.drawImage(0, 0, source.copy(10, 0, 6, 16)); }));
    QCOMPARE(draw("drawImage(0, 0, src, 1, 2, 3, 4, 0)"),
        reference([&](QPainter& p) { p.drawImage(0, 0, source.copy(1, 2, 3, 4)); }));
    QCOMPARE(draw("drawImage(Point(4, 4), src, Rect(0, 0, 2, 2))"),
        reference([&](QPainter& p) { p.drawImage(4, 4, source.copy(0, 0, 2, 2)); }));
    // With a rectangle as the target the image is stretched to fit it, here from 16 x 16 down to 8
    // x 8.
    QCOMPARE(draw("drawImage(Rect(0, 0, 8, 8), src)"),
        reference([&](QPainter& p) { p.drawImage(QRect(0, 0, 8, 8), source); }));
}

void TestLuaPainter::drawingFormsPaintAsTheToolkit()
{
    // Pairs a call as a script writes it with the toolkit call that must give the same picture.
    // The Lua text is put after "p:", so its first call goes without that prefix while later calls
    // in the same text carry it.
    struct Form {
        const char* lua;
        std::function<void(QPainter&)> paint;
    };
    const QRect r(2, 3, 20, 14);
    // Arc angles count sixteenths of a degree: 2880 is 180 degrees and 160 is 10. The entries that
    // capture by reference use r, which lives as long as the table.
    const Form forms[] = {
        { "drawArc(Rect(2, 3, 20, 14), 0, 2880)", [&](QPainter& p) { p.drawArc(r, 0, 2880); } },
        { "drawArc(2, 3, 20, 14, 160, 1000)",
            [](QPainter& p) { p.drawArc(2, 3, 20, 14, 160, 1000); } },
        { "drawChord(Rect(2, 3, 20, 14), 0, 2880)", [&](QPainter& p) { p.drawChord(r, 0, 2880); } },
        { "drawChord(2, 3, 20, 14, 0, 2880)",
            [](QPainter& p) { p.drawChord(2, 3, 20, 14, 0, 2880); } },
        { "drawPie(Rect(2, 3, 20, 14), 0, 2000)", [&](QPainter& p) { p.drawPie(r, 0, 2000); } },
        { "drawPie(2, 3, 20, 14, 0, 2000)", [](QPainter& p) { p.drawPie(2, 3, 20, 14, 0, 2000); } },
        { "drawEllipse(Rect(2, 3, 20, 14))", [&](QPainter& p) { p.drawEllipse(r); } },
        { "drawEllipse(2, 3, 20, 14)", [](QPainter& p) { p.drawEllipse(2, 3, 20, 14); } },
        { "drawEllipse(Point(12, 12), 6, 4)",
            [](QPainter& p) { p.drawEllipse(QPoint(12, 12), 6, 4); } },
        { "drawLine(Line(1, 2, 20, 9))", [](QPainter& p) { p.drawLine(QLine(1, 2, 20, 9)); } },
        { "drawLine(Point(1, 2), Point(20, 9))", [](QPainter& p) { p.drawLine(1, 2, 20, 9); } },
        { "drawLine(1, 2, 20, 9)", [](QPainter& p) { p.drawLine(1, 2, 20, 9); } },
        { "drawPoint(Point(4, 5))", [](QPainter& p) { p.drawPoint(4, 5); } },
        { "drawPoint(4, 5)", [](QPainter& p) { p.drawPoint(4, 5); } },
        { "drawRect(Rect(2, 3, 20, 14))", [&](QPainter& p) { p.drawRect(r); } },
        { "drawRect(2, 3, 20, 14)", [&](QPainter& p) { p.drawRect(r); } },
        { "drawRects({ Rect(1, 1, 4, 4), 5, Rect(10, 10, 3, 3) })",
            [](QPainter& p) {
                // The number 5 between the two rectangles in the Lua table is skipped, as in the
                // point tables.
                p.drawRects(QList<QRect> { { 1, 1, 4, 4 }, { 10, 10, 3, 3 } });
            } },
        { "drawRoundedRect(Rect(2, 3, 20, 14), 4, 3)",
            [&](QPainter& p) { p.drawRoundedRect(r, 4, 3); } },
        { "drawRoundedRect(2, 3, 20, 14, 4.5, 3)",
            [&](QPainter& p) { p.drawRoundedRect(r, 4.5, 3); } },
        { "drawRoundedRect(Rect(2, 3, 20, 14), 40, 30, 1)",
            [&](QPainter& p) { p.drawRoundedRect(r, 40, 30, Qt::RelativeSize); } },
        { "drawRoundedRect(2, 3, 20, 14, 40, 30, 1)",
            [&](QPainter& p) { p.drawRoundedRect(r, 40, 30, Qt::RelativeSize); } },
        { "drawPolyline({ Point(1, 1), Point(20, 5), Point(3, 20) })",
            [](QPainter& p) {
                p.drawPolyline(QPolygon({ { 1, 1 }, { 20, 5 }, { 3, 20 } }));
            } },
        { "drawPolygon({ Point(1, 1), Point(20, 5), Point(3, 20), Point(20, 20) }, 1)",
            [](QPainter& p) {
                p.drawPolygon(
                    QPolygon({ { 1, 1 }, { 20, 5 }, { 3, 20 }, { 20, 20 } }), Qt::WindingFill);
            } },
        { "drawConvexPolygon({ Point(1, 1), Point(20, 5), Point(3, 20) })",
            [](QPainter& p) {
                p.drawConvexPolygon(QPolygon({ { 1, 1 }, { 20, 5 }, { 3, 20 } }));
            } },
        { "drawPoints({ Point(1, 1), Point(20, 5) })",
            [](QPainter& p) {
                p.drawPoints(QPolygon({ { 1, 1 }, { 20, 5 } }));
            } },
        { "eraseRect(Rect(2, 3, 20, 14))", [&](QPainter& p) { p.eraseRect(r); } },
        { "eraseRect(2, 3, 20, 14)", [&](QPainter& p) { p.eraseRect(r); } },
        { "setPen(2) p:drawLine(1, 2, 20, 9)",
            [](QPainter& p) {
                // Style numbers given directly follow the toolkit's enumerations: pen 2 is the
                // dashed line, and brush 3 below is the second dense pattern.
                p.setPen(Qt::DashLine);
                p.drawLine(1, 2, 20, 9);
            } },
        { "setBrush(Brush(Color(9, 8, 7))) p:drawRect(2, 3, 20, 14)",
            [&](QPainter& p) {
                p.setBrush(QColor(9, 8, 7));
                p.drawRect(r);
            } },
        { "setBrush(3) p:drawRect(2, 3, 20, 14)",
            [&](QPainter& p) {
                p.setBrush(Qt::Dense2Pattern);
                p.drawRect(r);
            } },
        { "setBrush(3) p:setBrushOrigin(1, 2) p:drawRect(2, 3, 20, 14)",
            [&](QPainter& p) {
                p.setBrush(Qt::Dense2Pattern);
                // A patterned brush is used because moving the origin shifts the pattern; with a
                // solid brush the call would leave no trace.
                p.setBrushOrigin(1, 2);
                p.drawRect(r);
            } },
        { "setBrush(3) p:setBrushOrigin(Point(1, 2)) p:drawRect(2, 3, 20, 14)",
            [&](QPainter& p) {
                p.setBrush(Qt::Dense2Pattern);
                p.setBrushOrigin(1, 2);
                p.drawRect(r);
            } },
        { "scale(2, 1.5) p:drawRect(2, 3, 5, 4)",
            [](QPainter& p) {
                p.scale(2, 1.5);
                p.drawRect(2, 3, 5, 4);
            } },
        { "save() p:setPen(Color(1, 2, 3)) p:restore() p:drawLine(1, 2, 20, 9)",
            [](QPainter& p) { p.drawLine(1, 2, 20, 9); } },
    };
    Script s;
    // Failing forms are collected and reported together, so one run names them all instead of
    // stopping at the first.
    QStringList failed;
    for (const Form& form : forms) {
        const QString lua = QString::fromLatin1(form.lua);
        QCOMPARE(s.run("img = Image(24, 24, 5) img:fill(4294967295) p = Painter(img)"
                       " p:setPen(Color(200, 0, 0)) p:"
                     + lua + " p:done()"),
            QString());
        // The reference starts from the same white ground and the same red pen as the script's
        // image, so a difference can only come from the form itself.
        QImage expected(24, 24, QImage::Format_ARGB32);
        expected.fill(0xffffffffu);
        QPainter p(&expected);
        p.setPen(QColor(200, 0, 0));
        form.paint(p);
        p.end();
        if (s.image("img") != expected)
            failed << lua;
    }
    QCOMPARE(failed.join(" / "), QString());
    QCOMPARE(s.run("p = Painter(Image(24, 24, 5))"
                   " r = p:boundingRect(0, 0, 40, 20, 0x84, 'Hi')"
                   " r2 = p:boundingRect(Rect(0, 0, 40, 20), 0x84, 'Hi')"),
        QString());
    // 0x84 centres the text both ways. The width depends on the fonts of the machine, so the two
    // forms are compared with each other and not with a fixed number.
    QVERIFY(s.truth("r.width == r2.width and r.width > 0"));
}

void TestLuaPainter::otherImageMembers()
{
    Script s;
    QCOMPARE(s.run("img = Image(2, 2, 5) img:fill(Color(10, 20, 30))"), QString());
    QCOMPARE(s.number("img:pixel(1, 1)"), double(qRgb(10, 20, 30)));
    QCOMPARE(s.run("img:invertPixels()"), QString());
    // By default only the colours are inverted: 255 - 10, 255 - 20 and 255 - 30 give 245, 235 and
    // 225, and the alpha stays 255.
    QCOMPARE(s.number("img:pixel(0, 0)"), double(qRgb(245, 235, 225)));
    QCOMPARE(s.run("img:invertPixels(1)"), QString());
    // Mode 1 inverts the alpha as well. The colours return to 10, 20, 30 while the alpha goes from
    // 255 to 0.
    QCOMPARE(s.number("img:pixel(0, 0)"), double(qRgba(10, 20, 30, 0)));
    QVERIFY(!s.truth("img:isAllGray()") && !s.truth("img.allGray"));
    QCOMPARE(s.number("img:createAlphaMask().format"), double(QImage::Format_MonoLSB));
    QCOMPARE(s.number("img:createAlphaMask(0).width"), 2.0);
    // Takes the colour to mask out from the image itself, since after the second inversion it is
    // 10, 20, 30 with alpha 0.
    QCOMPARE(s.image("img:createMaskFromColor(img:pixel(0, 0), 1)"),
        s.image("img").createMaskFromColor(qRgba(10, 20, 30, 0), Qt::MaskOutColor));
    QCOMPARE(s.run("img:setText('Author', 'me') img:setText('Note', 'x')"), QString());
    QCOMPARE(s.eval("img:text('Author')"), s.eval("'me'"));
    // Without a key, text() joins all entries as "key: value".
    QVERIFY(s.truth("img:text():find('Note: x') ~= nil"));
    QCOMPARE(s.number("#img.textKeys"), 2.0);
    QCOMPARE(s.run("img.offset = Point(3, 4) img.dotsPerMeterX = 1000 img.dotsPerMeterY = 2000"),
        QString());
    QCOMPARE(s.number("img.offset.y"), 4.0);
    QCOMPARE(s.number("img.dotsPerMeterX + img.dotsPerMeterY"), 3000.0);
    QVERIFY(s.number("img.cacheKey") != 0);
    // Conversions, with and without a colour table.
    QCOMPARE(s.number("img:convertToFormat(4).format"), 4.0);
    QCOMPARE(s.number("img:convertToFormat(4, 0).format"), 4.0);
    QCOMPARE(s.run("gray = Image(2, 1, 5) gray:setPixel(0, 0, 4278190080)"
                   " gray:setPixel(1, 0, 4294967295)"
                   " idx = gray:convertToFormat(3, { 4278190080, 4294967295 })"
                   " idx2 = gray:convertToFormat(3, { 4294967295, 4278190080 }, 0)"),
        QString());
    // The pixel at (1, 0) is white. White is the second entry of the first table, index 1, and the
    // first entry of the reversed table, index 0, so the given order must be kept.
    QCOMPARE(s.number("idx:pixelIndex(1, 0)"), 1.0);
    QCOMPARE(s.number("idx2:pixelIndex(Point(1, 0))"), 0.0);
    QVERIFY(s.truth("idx.colorCount == 2 and idx:isAllGray()"));
    // Loading from bytes: a PNG of the toolkit's own writing.
    QCOMPARE(s.run("pngbytes = {}"), QString());
    {
        QImage small(3, 2, QImage::Format_ARGB32);
        small.fill(qRgb(1, 2, 3));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "PNG");
        // The file's bytes go into the Lua table one at a time, counted from 1 and signed, the
        // same form in which scripts read image bytes.
        for (int i = 0; i < png.size(); ++i)
            s.run(QStringLiteral("pngbytes[%1] = %2")
                      .arg(i + 1)
                      .arg(int(static_cast<signed char>(png[i]))));
    }
    QCOMPARE(s.number("Image.fromData(pngbytes).width"), 3.0);
    QCOMPARE(s.number("Image.fromData(pngbytes, 'PNG').height"), 2.0);
    // Bytes that are no image give a null image without an error.
    QVERIFY(s.truth("Image.fromData({ 1, 2, 3 }).null"));
    QVERIFY(s.truth("Image():loadFromData(pngbytes)"));
    QVERIFY(s.truth("Image():loadFromData(pngbytes, 'PNG')"));
    // Naming a format makes it binding: PNG bytes read as BMP fail although they would load
    // without the name.
    QVERIFY(!s.truth("Image():loadFromData(pngbytes, 'BMP')"));
    QVERIFY(!s.truth("Image():load('/nonexistent/x.png')"));
    QVERIFY(s.truth("Image('/nonexistent/x.png').null"));
}

void TestLuaPainter::drawTextWithFlagsReturnsARect()
{
    Script s;
    QCOMPARE(s.run("img = Image(64, 32, 5) img:fill(0) p = Painter(img)"
                   " r = p:drawText(Rect(0, 0, 64, 32), 0x84, 'Hi')"
                   " r2 = p:drawText(0, 0, 64, 32, 0x84, 'Hi')"
                   " b = p:boundingRect(Rect(0, 0, 64, 32), 0x84, 'Hi') p:drawText(1, 20, 'x')"
                   " p:drawText(Point(1, 20), 'x')"),
        QString());
    QCOMPARE(QString::fromStdString(obj_name(s.eval("r"))), QStringLiteral("Rect"));
    QVERIFY(s.number("r.width") > 0);
    // Both forms of the call and boundingRect measure the same text in the same box, so they have
    // to agree whatever font is installed.
    QVERIFY(s.truth("r.width == r2.width and r.x == r2.x and r.width == b.width"));
    // The area used comes back as the return value, so there is no further argument for it as in
    // the toolkit's own call.
    QVERIFY(s.run("p:drawText(Rect(0, 0, 64, 32), 0x84, 'Hi', 1)").contains("No matching"));
    QCOMPARE(s.run("p:done()"), QString());
    QVERIFY(s.image("img") != QImage(64, 32, QImage::Format_ARGB32));
}

void TestLuaPainter::renderHintsOnlySwitchOn()
{
    Script s;
    // A painter starts with hints of its own, so all are first cleared through the method.
    // Assigning 0 to the property cannot do that, since the property only adds.
    QCOMPARE(s.run("img = Image(4, 4, 5) p = Painter(img) p.renderHints = 0"
                   " p:setRenderHints(255, false) p:setRenderHint(1)"),
        QString());
    QCOMPARE(s.number("p.renderHints"), 1.0);
    QCOMPARE(s.run("p.renderHints = 2"), QString());
    // Assigning 2 adds to the 1 already set: 1 + 2 = 3. Assigning 0 afterwards adds nothing and
    // leaves 3.
    QCOMPARE(s.number("p.renderHints"), 3.0);
    QCOMPARE(s.run("p.renderHints = 0"), QString());
    QCOMPARE(s.number("p.renderHints"), 3.0);
    QCOMPARE(s.run("p:setRenderHint(2, false) p:setRenderHints(4, true)"), QString());
    // The methods can switch off as well: 3 without 2 is 1, and adding 4 makes 5.
    QCOMPARE(s.number("p.renderHints"), 5.0);
}

void TestLuaPainter::painterStateIsReadOnlyCopies()
{
    Script s;
    // The four values are read between save() and restore(), so they must keep the state of that
    // moment although the painter has gone back to its old pen, brush, font and background.
    QCOMPARE(s.run("img = Image(4, 4, 5) p = Painter(img) p:save()"
                   " p.pen = Pen(Color(255, 0, 0)) p.brush = Brush(Color(0, 255, 0))"
                   " p.font = Font('Sans', 20) p.background = Brush(Color(0, 0, 255))"
                   " pen, brush, font, bg = p.pen, p.brush, p.font, p.background"
                   " p:restore() collectgarbage() collectgarbage()"),
        QString());
    // Now the painter itself goes. The first collection runs the finaliser and the second frees
    // the memory, so a value that still pointed into the painter would show in the reads that
    // follow.
    QCOMPARE(s.run("p = nil collectgarbage() collectgarbage()"), QString());
    QCOMPARE(s.number("pen.color.red"), 255.0);
    QCOMPARE(s.number("brush.color.green"), 255.0);
    QCOMPARE(s.number("font.pointSize"), 20.0);
    QCOMPARE(s.number("bg.color.blue"), 255.0);
    QCOMPARE(s.number("pen.style"), 1.0);
    QCOMPARE(s.number("brush.style"), 1.0);
    QCOMPARE(s.number("font.style"), 0.0);
    QVERIFY(s.number("font.weight") > 0);
    // Changing a field of such a copy would not reach the painter. It raises, so that the script
    // does not lose the change silently.
    QVERIFY(!s.run("pen.width = 3").isEmpty());
    QVERIFY(!s.run("brush.style = 2").isEmpty());
    QVERIFY(!s.run("font.bold = true").isEmpty());
    // The painter's own state is set through its properties.
    QCOMPARE(s.run("q = Painter(img) q.pen = Pen(Color(1, 2, 3)) q:setPen(Color(4, 5, 6))"
                   " q.brushOrigin = Point(2, 3) q.opacity = 0.5 q.backgroundMode = 1"),
        QString());
    // The later setPen replaces the pen set through the property: blue is 6 and no longer 3.
    QCOMPARE(s.number("q.pen.color.blue"), 6.0);
    QCOMPARE(s.number("q.brushOrigin.y"), 3.0);
    QCOMPARE(s.number("q.opacity"), 0.5);
    QCOMPARE(s.number("q.backgroundMode"), 1.0);
}

void TestLuaPainter::painterHasNoTableConstructor()
{
    Script s;
    // The braces pass one empty table as the argument. Classes such as Widget take a table of
    // properties, but a painter and an image do not.
    QVERIFY(s.run("Painter{}").contains("No matching overload"));
    QVERIFY(s.run("Image{}").contains("No matching overload"));
    // A null image has nothing to paint on, so begin returns false instead of raising.
    QVERIFY(!s.truth("Painter():begin(Image())"));
    QVERIFY(s.truth("Painter():begin(Image(2, 2, 5))"));
    // Widgets are painted only from their paint events: the toolkit refuses.
    QCOMPARE(s.run("w = Widget() wp = Painter(w)"), QString());
    QVERIFY(!s.truth("Painter():begin(w)"));
    QVERIFY(!s.truth("Painter():begin(Image(2, 2, 3))")); // indexed
}

// The first two rows create painter and image in opposite orders, so that closing the state
// finalises them in different orders too. The second column is code run while the painter still
// exists without its image.
void TestLuaPainter::painterOutlivingItsImage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("after");

    QTest::newRow("closed with the painter first")
        << "p = Painter() img = Image(8, 8, 5) p:begin(img)" << QString();
    QTest::newRow("closed with the image first")
        << "img = Image(8, 8, 5) p = Painter(img)" << QString();
    QTest::newRow("a returned image")
        << "p = Painter() img = Image(8, 8, 5):copy() p:begin(img)" << QString();
    // The global is cleared and collected while the painter is active. Drawing then has to do
    // nothing, and done() reports false because the painting has already been ended.
    QTest::newRow("image collected")
        << "p = Painter() img = Image(8, 8, 5) p:begin(img) img = nil collectgarbage()"
           " collectgarbage()"
        << "p:drawLine(0, 0, 7, 7) assert(not p:done())";
    // The image object stays, but three bytes that are no picture replace its data with nothing.
    // For the painter that is the same as losing the image.
    QTest::newRow("image loaded over")
        << "p = Painter() img = Image(8, 8, 5) p:begin(img)"
           " img:loadFromData({ 1, 2, 3 })"
        << "p:drawLine(0, 0, 7, 7) p:fillRect(0, 0, 8, 8, 7) assert(not p:done())";
}

void TestLuaPainter::painterOutlivingItsImage()
{
    QFETCH(QString, code);
    QFETCH(QString, after);
    Script s;
    QCOMPARE(s.run(code), QString());
    // Rows without a second step run an empty chunk here, which succeeds.
    QCOMPARE(s.run(after), QString());
    s.close(); // ASan reports any painter ending on a freed image
}

void TestLuaPainter::widgetRendersIntoImage()
{
    Script s;
    QCOMPARE(s.run("w = Widget() w{ width = 10, height = 10 } img = Image(10, 10, 5) img:fill(0)"
                   " w:render(img)"),
        QString());
    const QImage image = s.image("img");
    QWidget probe;
    // The widget has no content of its own, so its middle shows the window colour. A widget made
    // by the toolkit supplies that colour, whatever the style.
    QCOMPARE(QColor::fromRgba(image.pixel(5, 5)), probe.palette().color(QPalette::Window));
}

// A painted script button, whose paint runs `paint(self)` once.
const char* paintOnceClass = "class 'PaintOnce' (AbstractButton)\n"
                             "function PaintOnce:__init(p) AbstractButton.__init(self, p) end\n"
                             "function PaintOnce:paintEvent(e) if not ran then ran = true\n"
                             "  local ok, m = pcall(paint, self) failed = ok and '' or m end end\n";
// A frame whose Paint filter runs `paint(o)` once.
const char* paintOnceFilter
    = "k.eventFilter = function(o, e) if e.type == 12 and not ran then\n"
      "  ran = true local ok, m = pcall(paint, o) failed = ok and '' or m end\n"
      "  return false end\n";

// Two ways into paint code are covered: an event filter that sees the frame's Paint event, and a
// paintEvent written in Lua. Both set ran before calling paint(), so it happens once, and both
// catch its error in failed, which stays '' when the code runs through.
void TestLuaPainter::imageTheToolkitPaintsKeepsItsData_data()
{
    QTest::addColumn<QString>("entry"); // makes `k` in `w`, painted
    QTest::addColumn<QString>("render"); // renders `w` into `img`
    QTest::addColumn<QString>("paint"); // run from `k`'s paint
    QTest::addColumn<QString>("check"); // asserts afterwards
    // The frame is 20 x 20 in a window of 30 x 30, so (25, 25) shows the window's background only
    // and tells whether the render itself arrived.
    const QString filter = QString("k = Frame(w) k:resize(20, 20)\n") + paintOnceFilter;
    const QString button = QString(paintOnceClass) + "k = PaintOnce(w) k:resize(20, 20)";
    const QString into = "w:render(img)";
    const QString through = "p = Painter(img) w:render(p) p:done()";
    // A load raises; the same load runs once the render is over.
    const QString loaded = "assert(failed:find('paint'), failed)\n"
                           "assert(img.width == 30 and img:pixel(25, 25) ~= 0, 'not rendered')\n"
                           "ran = nil paint(k) assert(img.width == 3 and img:pixel(0, 0) == 0xffff0000)";
    // During the render the load must fail and img must stay 30 wide. The check then clears ran
    // and calls paint(k) directly; with no render under way the same load works, and img becomes
    // the 3 pixel wide red picture.
    QTest::newRow("loaded from a file in a Paint filter")
        << filter << into << "img:load(path)" << loaded;
    QTest::newRow("loaded from bytes in a Paint filter")
        << filter << into << "img:loadFromData(png)" << loaded;
    QTest::newRow("loaded from a file in a paintEvent")
        << button << into << "img:load(path, 'PNG')" << loaded;
    QTest::newRow("loaded from bytes in a paintEvent")
        << button << into << "img:loadFromData(png, 'PNG')" << loaded;
    QTest::newRow("loaded under the script's painter the toolkit renders with")
        << filter << through << "img:load(path)" << loaded;

    // Inverting a premultiplied image whose pixels the toolkit cannot turn
    // into straight ones where they lie (ARGB8565) converts it through a new
    // copy; inverted where the toolkit paints, it keeps its data, and what
    // was drawn before the inversion (the window's background) is inverted.
    const QString premultiplied = "img = Image(30, 30, 8) img:fill(0) ";
    // ref is rendered from the same window with ran already set, so nothing inverts it and it
    // gives the plain background c. The remainder drops the alpha: a background of 0xffefefef must
    // appear in img as 0xff101010.
    const QString inverted
        = "assert(failed == '', failed) assert(img.format == 8 and img.width == 30)\n"
          "ref = Image(30, 30, 8) ref:fill(0) w:render(ref) local c = ref:pixel(25, 25)\n"
          "assert(c ~= 0 and img:pixel(25, 25) == 0xff000000 + 0xffffff - c % 0x1000000,\n"
          "  string.format('%x from %x', img:pixel(25, 25), c))";
    QTest::newRow("inverted in a Paint filter")
        << filter << premultiplied + into << "img:invertPixels()" << inverted;
    QTest::newRow("inverted in a paintEvent")
        << button << premultiplied + into << "img:invertPixels(0)" << inverted;
    QTest::newRow("inverted under the script's painter the toolkit renders with")
        << filter << premultiplied + through << "img:invertPixels()" << inverted;

    // The other writes find the image unshared, as the painter left it when
    // it began: they land in what the toolkit renders into.
    QTest::newRow("written in a Paint filter")
        << filter << into
        << "img:setPixel(9, 9, 0xff00ff00) img.offset = Point(1, 2) img.dotsPerMeterY = 3000 "
           "img:setText('k', 'v') img.colorCount = 0"
        << "assert(failed == '', failed) ref = Image(30, 30, 5) ref:fill(0) w:render(ref)\n"
           "assert(img:pixel(9, 9) == 0xff00ff00 and img:pixel(25, 25) == ref:pixel(25, 25))\n"
           "assert(img.offset.y == 2 and img.dotsPerMeterY == 3000 and img:text('k') == 'v')";

    // Outside a toolkit paint, the script's own painter goes on drawing on
    // what it wrote and inverted.
    const QString own = "img:fill(Color(0, 0, 255)) p = Painter(img) paint()\n"
                        "p:fillRect(0, 0, 2, 2, Color(255, 0, 0)) p:done()";
    // The red square is painted after the script has changed the image. Finding it in img shows
    // that the painter and the Lua value still share the same pixels.
    const QString drawn = "assert(img:pixel(0, 0) == 0xffff0000, string.format('%x', img:pixel(0, 0)))";
    // The entry is empty, so no widget is painted and paint() is called by the script itself. Blue
    // 0xff0000ff inverted is 0xffffff00.
    QTest::newRow("inverted under the script's own painter")
        << "" << "img = Image(30, 30, 8) " + own << "img:invertPixels()"
        << drawn + " assert(img:pixel(9, 9) == 0xffffff00)";
    // Format 6 is premultiplied too, but its pixels can be converted where they lie, so this row
    // goes the other way through the inversion.
    QTest::newRow("inverted in place under the script's own painter")
        << "" << "img = Image(30, 30, 6) " + own << "img:invertPixels()" << drawn + " assert(img:pixel(9, 9) == 0xffffff00)";
    // The four bytes written to row 8 are blue, green, red and alpha of its first pixel, which
    // makes 0xff000000. All the changes have to be there along with the square painted after them.
    QTest::newRow("written under the script's own painter")
        << "" << own
        << "img:setPixel(9, 9, 0xff00ff00) img.offset = Point(1, 2) img.dotsPerMeterX = 3000 "
           "img:setText('k', 'v') img:setScanLine(8, { 0, 0, 0, 255 })"
        << drawn + " assert(img:pixel(9, 9) == 0xff00ff00 and img:pixel(0, 8) == 0xff000000)\n"
                   "assert(img.offset.x == 1 and img.offset.y == 2 and img.dotsPerMeterX == 3000 and "
                   "img:text('k') == 'v')";
}

// While the toolkit renders a widget into an image, the paint code it runs
// may not replace that image's data: the toolkit's painter, or the script's
// painter the toolkit draws with, would go on with a freed paint engine. A
// load raises; a write keeps the data. Outside a toolkit paint, the
// script's own painter draws on through what the script writes.
void TestLuaPainter::imageTheToolkitPaintsKeepsItsData()
{
    QFETCH(QString, entry);
    QFETCH(QString, render);
    QFETCH(QString, paint);
    QFETCH(QString, check);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage tiny(3, 2, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    const QString path = dir.filePath("tiny.png");
    QVERIFY(tiny.save(path));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && tiny.save(&buffer, "PNG"));
    QStringList numbers;
    // The PNG becomes a list of numbers for a Lua table. Only the low 8 bits of each count, so
    // negative ones are fine.
    for (const char c : bytes)
        numbers << QString::number(int(c));
    LuaFixture lua;
    register_classes(lua.L);
    // The path stands in long brackets, where Lua knows no escapes, so backslashes need no change.
    // The four texts are filled in by a single arg() call, which does not look for placeholders
    // inside what it has just inserted.
    const QString setUp = QString("path = [[%1]] png = { %2 } function paint(o) %3 end\n"
                                  "w = Widget() w:resize(30, 30) img = Image(30, 30, 5) "
                                  "img:fill(0)\n%4")
                              .arg(path, numbers.join(','), paint, entry);
    QCOMPARE(lua.run(setUp), QString());
    QCOMPARE(lua.run(render), QString());
    // Without this, a row whose paint code never ran could pass. Rows with an empty entry call
    // paint() themselves and have no ran to look at.
    if (!entry.isEmpty())
        QCOMPARE(lua.run("assert(ran, 'not painted')"), QString());
    QCOMPARE(lua.run(check), QString());
}

// The third column is a part of the message the paint code must raise. The last column is a Lua
// condition showing that the refused change had no effect, not even in part.
void TestLuaPainter::widgetStaysInTheWindowBeingPainted_data()
{
    QTest::addColumn<QString>("entry"); // makes `k` in `w`, painted
    QTest::addColumn<QString>("paint"); // run from `k`'s paint, with `o` = `k`
    QTest::addColumn<QString>("error"); // raised by it; empty: it runs
    QTest::addColumn<QString>("check"); // true afterwards
    const QString filter = QString("k = Frame(w) k:resize(20, 20)\n") + paintOnceFilter;
    const QString button = QString(paintOnceClass) + "k = PaintOnce(w) k:resize(20, 20)";
    const QString painted = "cannot change where widgets live";
    const QString runs;
    QTest::newRow("filter: parent taken")
        << filter << "o.parent = nil" << painted << "k.parent == w";
    QTest::newRow("filter: into another window")
        << filter << "o:setParent(other)" << painted << "k.parent == w";
    QTest::newRow("filter: laid out in another window")
        << filter << "other.layout:addWidget(o)" << painted << "k.parent == w";
    QTest::newRow("filter: given to another window's holder")
        << filter << "area.cornerWidget = o" << painted << "k.parent == w";
    // Even a move that stays in the same window is refused, as the frame would still leave the
    // parent it is being painted under.
    QTest::newRow("filter: within its window")
        << filter << "o.parent = inner" << painted << "k.parent == w";
    QTest::newRow("paintEvent: parent taken")
        << button << "o.parent = nil" << painted << "k.parent == w";
    QTest::newRow("paintEvent: into another window")
        << button << "o.parent = other" << painted << "k.parent == w";
    // Here the window itself would become a child of another one and stop being a window in the
    // middle of its own paint.
    QTest::newRow("paintEvent: its window into another window")
        << button << "w.parent = other" << painted << "w.parent == nil and k.parent == w";
    QTest::newRow("paintEvent: within its window")
        << button << "inner.layout:addWidget(o)" << painted << "k.parent == w";
    // The size may change, so no error is expected: the column is empty and the new width must be
    // there.
    QTest::newRow("paintEvent: resized") << button << "o:resize(25, 25)" << runs << "k.width == 25";
    // An editable combo box holds a line edit as a child widget, so switching the property creates
    // or deletes a widget in the window being painted.
    QTest::newRow("filter: a combo box made editable")
        << filter + "\nc = ComboBox(w)" << "c.editable = true" << painted << "not c.editable";
    QTest::newRow("filter: a combo box's line edit dropped")
        << filter + "\nc = ComboBox(w) c.editable = true" << "c.editable = false" << painted
        << "c.editable and c.lineEdit ~= nil";
    // setProperty reaches the same property by its name, without the script's own property for it,
    // and has to be refused in the same way.
    QTest::newRow("filter: a combo box made editable through setProperty")
        << filter + "\nc = ComboBox(w)" << "c:setProperty('editable', 1)" << painted
        << "not c.editable";
    // A stack no widget holds leaves its pages in their own window.
    const QString pages = filter + "\npa = Widget(w) pb = Widget(w) st = StackedLayout() "
                                   "st:addWidget(pa) st:addWidget(pb)";
    // Showing the second page hides the first. Both are children of w, so the change touches the
    // painted window although the stack has no widget of its own.
    QTest::newRow("filter: a page of the window shown by a stack no widget holds")
        << pages << "st.currentIndex = 1" << painted << "st.currentIndex == 0";
    QTest::newRow("filter: the pages of the window all shown by such a stack")
        << pages << "st.stackingMode = 1" << painted << "st.stackingMode == 0";
    QTest::newRow("filter: a line edit given its clear button through setProperty")
        << filter + "\nle = LineEdit('', w)" << "le:setProperty('clearButtonEnabled', 1)"
        << painted << "true";
}

// Paint code may not move a widget in the window the toolkit is painting:
// the toolkit goes on flushing what it painted through the widget's old
// place. How the widget looks stays free.
void TestLuaPainter::widgetStaysInTheWindowBeingPainted()
{
    QFETCH(QString, entry);
    QFETCH(QString, paint);
    QFETCH(QString, error);
    QFETCH(QString, check);
    LuaFixture lua;
    register_classes(lua.L);
    const QString setUp
        = QString("function paint(o) %1 end\n"
                  "w = Widget() w:resize(60, 60) inner = Widget(w) inner:move(30, 30)\n"
                  "inner:resize(30, 30) inner.layout = VBoxLayout()\n"
                  "other = Widget() other.layout = VBoxLayout() area = TextEdit()\n"
                  "%2\nw:show()")
              .arg(paint, entry);
    QCOMPARE(lua.run(setUp), QString());
    QWidget* window = luabind::object_cast<QWidget*>(lua.eval("w"));
    QVERIFY(QTest::qWaitForWindowExposed(window, tq::hangMs));
    // Forces a paint now, in case showing the window has not led to one yet. The flag ran keeps
    // the paint code from running twice.
    window->repaint();
    // ran is nil until the paint code has started, so its type is the sign that the paint took
    // place.
    TQ_TRY_VERIFY(lua.eval("ran").is_valid() && luabind::type(lua.eval("ran")) == LUA_TBOOLEAN);
    // The next pass flushes through the old place.
    window->repaint();
    QCoreApplication::processEvents();
    // paint() was called under pcall, so an error does not surface in the event loop. It is picked
    // up here from the global.
    const QString failed = luabind::object_cast<QString>(lua.eval("failed"));
    if (error.isEmpty())
        QCOMPARE(failed, QString());
    else
        QVERIFY2(failed.contains(error), qPrintable(failed));
    QCOMPARE(lua.run("assert(" + check + ")"), QString());
    QCOMPARE(lua.run("w:close() other:close()"), QString());
}

// Each row first resizes the window inside its own paint and then causes a repaint: of the window,
// of the painted child, of a part, or through events.
void TestLuaPainter::windowBeingPaintedRepaintsAfterThePaint_data()
{
    QTest::addColumn<QString>("entry"); // makes `k` in `w`, painted
    QTest::addColumn<QString>("paint"); // run from `k`'s paint, with `o` = `k`
    const QString filter = QString("k = Frame(w) k:resize(20, 20)\n") + paintOnceFilter;
    const QString button = QString(paintOnceClass) + "k = PaintOnce(w) k:resize(20, 20)";
    QTest::newRow("filter: window resized, repainted")
        << filter << "w:resize(90, 80) w:repaint()";
    QTest::newRow("filter: window resized, the painted one repainted")
        << filter << "w:resize(90, 80) o:repaint()";
    QTest::newRow("filter: window resized, repainted in part")
        << filter << "w:setGeometry(w.x, w.y, 90, 80) w:repaint(0, 0, 5, 5)";
    QTest::newRow("paintEvent: window resized, a part repainted")
        << button << "w:resize(90, 80) w:repaint(Rect(0, 0, 5, 5))";
    // Events processed in the paint code expose the resized window.
    QTest::newRow("filter: window resized, events processed")
        << filter << "w:resize(90, 80) events() events() events()";
    QTest::newRow("filter: window resized, events processed, repainted")
        << filter << "w:resize(90, 80) events() w:repaint()";
    // A progress bar repaints itself at once as its value changes.
    QTest::newRow("filter: window resized, a progress bar's value set")
        << filter + "bar = ProgressBar(w) bar:resize(50, 20) bar.maximum = 100 bar.value = 1"
        << "w:resize(90, 80) bar.value = 50";
}

// A repaint that paint code asks for inside the toolkit's paint of the
// window is made after that paint: made at once, it would give the window,
// resized meanwhile, a new buffer and free the one the toolkit goes on
// painting on.
void TestLuaPainter::windowBeingPaintedRepaintsAfterThePaint()
{
    QFETCH(QString, entry);
    QFETCH(QString, paint);
    LuaFixture lua;
    register_classes(lua.L);
    // The paint code runs the event loop as a modal loop would.
    lua_register(lua.L, "events", [](lua_State*) {
        QCoreApplication::processEvents();
        return 0;
    });
    // The window's filter counts its Paint events in paints, and paint() stores the count as its
    // last step. A repaint made at once, inside the paint, would be counted before that, so only a
    // later one makes paints larger than before.
    const QString setUp
        = QString("function paint(o) %1 before = paints end\n"
                  "w = Widget() w:resize(60, 60) paints = 0\n"
                  "w.eventFilter = function(o, e) if e.type == 12 then paints = paints + 1 end end\n"
                  "%2\nw:show()")
              .arg(paint, entry);
    QCOMPARE(lua.run(setUp), QString());
    QWidget* window = luabind::object_cast<QWidget*>(lua.eval("w"));
    QVERIFY(QTest::qWaitForWindowExposed(window, tq::hangMs));
    window->repaint();
    TQ_TRY_VERIFY(lua.eval("ran").is_valid() && luabind::type(lua.eval("ran")) == LUA_TBOOLEAN);
    QCOMPARE(luabind::object_cast<QString>(lua.eval("failed")), QString());
    // Only the repaint is put off. The new size applies at once.
    QCOMPARE(window->size(), QSize(90, 80));
    // The repaint comes as an update, with the events.
    TQ_TRY_VERIFY(luabind::object_cast<int>(lua.eval("paints - before")) > 0);
    QCOMPARE(lua.run("w:close()"), QString());
}

// The conditions in the last column are tried until they hold, because the close comes only after
// the paint.
void TestLuaPainter::windowBeingPaintedClosesAfterThePaint_data()
{
    QTest::addColumn<QString>("entry"); // makes `k` in `w`, painted
    QTest::addColumn<QString>("paint"); // run from `k`'s paint
    QTest::addColumn<QString>("check"); // true once the paint is over
    const QString filter = QString("k = Frame(w) k:resize(20, 20)\n") + paintOnceFilter;
    const QString button = QString(paintOnceClass) + "k = PaintOnce(w) k:resize(20, 20)";
    const QString closed = "not w.visible";
    QTest::newRow("filter: closed") << filter << "w:close()" << closed;
    // The close wins over a show that follows it in the same paint code: the window must end up
    // hidden.
    QTest::newRow("filter: closed and shown again") << filter << "w:close() w:show()" << closed;
    QTest::newRow("paintEvent: closed and shown again")
        << button << "w:close() w.visible = true" << closed;
    // Only the window being painted is held back. Another window follows its calls in order, so it
    // ends up visible.
    QTest::newRow("filter: another window closed and shown again")
        << filter << "other:show() other:close() other:show()" << "w.visible and other.visible";
    QTest::newRow("filter: updated") << filter << "w:update() k:update()" << "w.visible";
    QTest::newRow("filter: another window rendered")
        << filter << "other:resize(10, 10) img = Image(10, 10, 6) other:render(img)"
        << "w.visible and not img.null";
}

// Paint code may close the window being painted (and a close can reach it
// from an event loop the paint code runs): the window closes once the
// paint is over. Closed at once, it would lose the surface the toolkit goes
// on painting and flushing through, and a show would build it anew under
// the paint.
void TestLuaPainter::windowBeingPaintedClosesAfterThePaint()
{
    QFETCH(QString, entry);
    QFETCH(QString, paint);
    QFETCH(QString, check);
    LuaFixture lua;
    register_classes(lua.L);
    const QString setUp = QString("function paint(o) %1 end\n"
                                  "w = Widget() w:resize(60, 60) other = Widget()\n"
                                  "%2\nw:show()")
                              .arg(paint, entry);
    QCOMPARE(lua.run(setUp), QString());
    // The first paint, as the window is shown, runs the paint code.
    TQ_TRY_VERIFY(lua.eval("ran").is_valid() && luabind::type(lua.eval("ran")) == LUA_TBOOLEAN);
    QCOMPARE(luabind::object_cast<QString>(lua.eval("failed")), QString());
    // The paint code has only just run, and the window may still be open at this point. run()
    // returns an empty text once the assertion holds.
    TQ_TRY_VERIFY(lua.run("assert(" + check + ")").isEmpty());
    QCOMPARE(lua.run("w:close() other:close()"), QString());
}

// Checks the full registration that real script states get, not the selection made by Script. The
// brush made from an image also needs both classes to be known to each other.
void TestLuaPainter::scriptStatesHavePainterAndImage()
{
    LuaFixture lua;
    register_classes(lua.L);
    QCOMPARE(lua.run("local img = Image(4, 4, 5) img:fill(0) local p = Painter(img)"
                     " p:fillRect(Rect(0, 0, 4, 4), Brush(Image(2, 2, 5))) p:done()"
                     " assert(img.width == 4 and Image.fromData({}).null)"),
        QString());
}

TQ_EDITOR_TEST_MAIN(TestLuaPainter)
#include "tst_luapainter.moc"
