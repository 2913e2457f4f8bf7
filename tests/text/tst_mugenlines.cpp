/*
 * These tests run the MUGEN line checker over short texts and sample files, then compare what it
 * leaves on each line: block state, messages, colours and folding data. The vocabulary is loaded
 * once into a shared member before the first test, and each checker or processor works on a
 * pointer to it. The table tests go through one helper that looks at the last line alone, so the
 * lines above it just set up the section or controller. The other tests inspect several lines,
 * change the version, edit the document or destroy the processor, to see that results below the
 * changed spot follow.
 */
#include "mugenfixture.h"

#include "corpus.h"

#include <QTest>
#include <QTextCursor>

namespace {

// Tail of the message for text that the grammar did not consume. Rows put the type letter and the
// range in front of it. Ranges count columns from 0 and leave the end out: in "[Data] x" the x
// stands at column 7, so the row expects "E 7 8 ".
const QString Left = QStringLiteral("Syntax error - code ends before line");

// Columns of the table functions below: the text, and for its last line the
// expected block state (-1: not checked) and messages.
void addColumns()
{
    // The order of the columns must match the order of the values streamed in row() and in the
    // lambda of sections_data(); the names and types must match the QFETCH lines of
    // checkLastLine().
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("messages");
}

// Leaving out the messages does not switch their check off: the empty list demands a line without
// messages. The state has -1 for "not checked"; the messages have no such value.
void row(const char* name, const QString& text, int state, const QStringList& messages = {})
{
    QTest::newRow(name) << text << state << messages;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for its namesake, which then runs once per row.
class TestMugenLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // The release is a static call and concerns the whole class, so it waits until the last test
    // has finished.
    void cleanupTestCase() { QMugenSyntaxHierarchy::release(); }
    void headers_data();
    void headers();
    void blocks_data();
    void blocks();
    void values_data();
    void values();
    void sections_data();
    void sections();
    void valueColours();
    void versionChangeRechecksTheDocument();
    void foldingLevels();
    void headerRenameRechecksTheLinesBelow();
    void editsDoNotReuseAStaleLookAhead();
    void processorGoesBeforeItsDocument();
    void sampleHeadersAreRecognised_data();
    void sampleHeadersAreRecognised();
    void sampleFixedGrammarsAreClean_data();
    void sampleFixedGrammarsAreClean();

private:
    // Declared outside the slots section so that Qt Test does not run it as a test of its own; it
    // needs the current row of a table.
    void checkLastLine();
    // Filled by initTestCase() and then used by all tests through its address. It outlives the
    // checkers, which are local to the test functions.
    QMugenSyntaxProperties m_props;
};

void TestMugenLines::initTestCase()
{
    installFixtureColors();
    // The announcement has to precede the load that prints the warning. Qt Test also fails the
    // function if an announced message never arrives, so this line checks at the same time that
    // the broken pattern is reported.
    QTest::ignoreMessage(QtWarningMsg, brokenPatternWarning());
    QVERIFY(loadMugenFixture(m_props));
}

// Fetches the row of whichever test is running, so one body serves headers(), blocks(), values()
// and sections(). A failing QCOMPARE leaves just this helper and not its caller, which is why the
// callers do nothing after the call.
void TestMugenLines::checkLastLine()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(QStringList, messages);
    MugenChecker c(&m_props);
    c.setText(text);
    // A line break at the end of a text would open one more, empty block and that block would be
    // checked instead. The texts in the tables therefore end without one: "[Data]\n[Nonesuch]" has
    // two blocks and last is 1.
    const int last = c.doc.blockCount() - 1;
    QCOMPARE(c.messages(last), messages);
    if (state >= 0)
        QCOMPARE(c.state(last), state);
}

void TestMugenLines::headers_data()
{
    addColumns();
    row("statedef with comma", "[Statedef 200, Stand]", 4);
    // The state is 4 with or without the comma, so a badly written header still opens its section
    // and the lines below are checked as its body. The range 14 to 19 is the word "Stand".
    row("statedef without comma", "[Statedef 200 Stand]", 4, { "E 14 19 Wrong StateDef" });
    // Without its number the header opens no section: the state stays 0 and the message sits on
    // the closing bracket, column 9.
    row("statedef without number", "[Statedef]", 0, { "E 9 10 Invalid group" });
    row("state", "[State 200,5]", 15);
    row("state with blank", "[State 200, 5]", 15);
    row("state without space", "[State,200]", 15, { "E 0 11 Space required after State" });
    // A range whose start equals its end marks a place where something is missing. The text has
    // ten characters, so "E 10 10" points just behind the last one, where the bracket should
    // stand.
    row("state not closed", "[State 200", 15, { "E 0 10 Wrong State", "E 10 10 Invalid group" });
    row("language prefix", "[en.Info]", 11);
    row("info", "[Info]", 11);
    // The language prefix belongs to Info, which keeps its state 11 with it. On Data the whole
    // word "en.Data", columns 1 to 8, is refused and the bracket behind it is left over.
    row("prefix on a plain section", "[en.Data]", 0, { "E 1 8 Invalid group", "E 8 9 " + Left });
    row("leftover after header", "[Data] x", 5, { "E 7 8 " + Left });
    row("comment after header", "[Data] ; x", 5);
    row("empty header", "[]", 0, { "E 1 2 Invalid group" });
    row("action", "[Begin Action 200]", 10);
    row("action without number", "[Begin Action]", 0, { "E 13 14 Invalid group" });
    row("palette keymap", "[Palette Keymap]", 13);
    row("fnt v2", "[FNT v2]", 28);
    row("scene with a name", "[Scene intro 1]", 31);
    row("bg element", "[BG Layer 1]", 25);
    row("bg controller", "[BGCtrl Move it]", 27);
    row("bg controller definition", "[BGCtrlDef Moves]", 26);
    row("def", "[Def]", 29);
    row("remap", "[Remap]", 1);
    row("quotes", "[Quotes]", 9);
    row("header not closed", "[Data", 5, { "E 5 5 Invalid group" });
    row("unknown header keeps the section", "[Data]\n[Nonesuch]", 5,
        { "E 1 9 Invalid group", "E 9 10 " + Left });
    row("key line before any header", "life = 1", 0, { "E 0 6 " + Left });
}

void TestMugenLines::headers()
{
    checkLastLine();
}

void TestMugenLines::blocks_data()
{
    addColumns();
    const QString state = QStringLiteral("[State 0, a]\n");
    // The type line replaces the state of the header, 15 for State, by the state of the controller
    // it names. The lines below inherit that number and are checked against the parameters of that
    // controller.
    row("known controller", state + "type = ChangeState", 33);
    row("controller names ignore case", state + "type = varset", 34);
    row("controller line", state + "type = ChangeState\nvalue = 10 + Time", 33);
    // State 32 stands for a block whose type was refused. The next rows show what still works
    // there: trigger lines are checked as usual, while other lines have no parameter list to go by
    // and are left over.
    row("unknown controller", state + "type = Nonesuch", 32, { "E 7 15 Unknown 'State' type" });
    row("unknown controller: triggers still checked",
        state + "type = Nonesuch\ntrigger1 = Nonesuch", 32, { "E 11 19 Unknown trigger 'Nonesuch'" });
    row("unknown controller: other lines left over", state + "type = Nonesuch\nvalue = 1", 32,
        { "E 0 7 " + Left });
    // A type line is accepted once per block. The second one is refused although VarSet exists,
    // and the state falls from 33 to 32, so the lines below it lose their controller.
    row("second type line", state + "type = ChangeState\ntype = VarSet", 32,
        { "E 7 13 Unknown 'State' type" });
    // Triggers may stand above the type line: the state is still the 15 of the header and no
    // message appears.
    row("trigger before the type", state + "triggerall = Time", 15);
    row("numbered trigger", state + "type = VarSet\nTrigger12 = 1", 34);
    // A trigger line needs a number or "all" to be taken as one. The bare word falls through to
    // the parameters of the controller and is reported as an unknown name there.
    row("trigger without number", state + "type = VarSet\ntrigger = 1", 34,
        { "E 0 7 Unknown parameter 'trigger' for the 'VarSet' controller" });
    row("persistent", state + "type = VarSet\npersistent = 0", 34);
    row("null takes anything", state + "type = null\nanything at all", 35);
    row("null still checks triggers", state + "type = null\ntrigger1 = Nonesuch", 35,
        { "E 11 19 Unknown trigger 'Nonesuch'" });
    // A deprecated controller is still a known one: it gets its own state 37 and not 32, and the
    // message has the letter D instead of E.
    row("deprecated controller", state + "type = AfterImage", 37,
        { "D 7 17 State controller deprecated in the M.U.G.E.N 1.0" });
    // Background elements, background controllers and fonts have types of their own, with states
    // in other number ranges (200, 210, 250). An unknown type ends in the same 32 in all of them,
    // but the message names the kind of block.
    row("bg element type", "[BG a]\ntype = Normal\nspriteno = 0, 0", 200);
    row("unknown bg element type", "[BG a]\ntype = tiled", 32, { "E 7 12 Unknown 'BG' type" });
    row("bg controller type", "[BGCtrl a]\ntype = VelSet\nx = 1.5", 210);
    row("unknown bg controller type", "[BGCtrl a]\ntype = move", 32,
        { "E 7 11 Unknown 'BG Ctrl' type" });
    row("bg controller before its type", "[BGCtrl a]\nx = 1", 27, { "E 0 3 " + Left });
    row("font type", "[Def]\ntype = bitmap\nfile = \"f.fnt\"", 250);
    row("unknown font type", "[Def]\ntype = truetype", 32, { "E 7 15 Unknown 'Def' type" });
    // A type line in a section without types costs the section its state: Data's 5 becomes 32, and
    // the message speaks of 'State' types.
    row("type line outside a block", "[Data]\ntype = x", 32, { "E 7 8 Unknown 'State' type" });
    row("blank and comment lines keep the state", state + "type = VarSet\n\n; note", 34);
}

void TestMugenLines::blocks()
{
    checkLastLine();
}

// The parameters of the fixture's Probe controller cover the value grammars one by one. Each row
// is named after its line, so a failure shows the tested text, and the states are left out with
// -1.
void TestMugenLines::values_data()
{
    addColumns();
    const QString probe = QStringLiteral("[State 0, a]\ntype = Probe\n");
    const auto ok = [&probe](const char* line) { row(line, probe + QString::fromUtf8(line), -1); };
    const auto bad = [&probe](const char* line, const QStringList& messages) {
        row(line, probe + QString::fromUtf8(line), -1, messages);
    };
    ok("int = -5");
    ok("int2 = 1, 2");
    // The warning for missing values covers the values that are there, here the single 1 at column
    // 7. In the next row a trailing comma extends the range by one but does not count as a value.
    bad("int2 = 1", { "W 7 8 This parameter requires 2 value(s)" });
    bad("int2 = 1,", { "W 7 9 This parameter requires 2 value(s)" });
    // One value too many leaves the rest of the line over from its comma on. The range 11 to 13
    // holds the comma and the blank; the 3 behind them starts at 13 and is outside.
    bad("int2 = 1, 2, 3", { "E 11 13 " + Left });
    bad("int3 = 1, x", { "W 7 11 This parameter requires 3 value(s)" }); // replaces the error on x
    ok("intn = 1, 2, 3");
    bad("intn = 1, 2, 3, 4", { "E 14 16 " + Left });
    bad("intn0 = 1, 2", { "E 9 11 " + Left });
    ok("intfloat3 = 1, 2.5, 3, .5");
    // This grammar is one integer followed by three floats, four values in all. The line gives
    // three, so the warning runs from the first value at 12 to behind the last at 21.
    bad("intfloat3 = 1, 2.0, 3", { "W 12 21 This parameter requires 4 value(s)" });
    ok("intfloat3opt = 1");
    ok("intfloat3opt = 1, 2.5");
    ok("float = 1");
    ok("float2opt = 1.5, 2");
    bad("float3 = 1, 2", { "W 9 13 This parameter requires 3 value(s)" });
    ok("exp2 = Time, var(2) * 3");
    ok("exp2value = 1, 2, Add");
    // The word comes after the two expressions and is matched separately, so a wrong word is an
    // error on that word, while a missing expression is a warning about the count.
    bad("exp2value = 1, 2, mul", { "E 18 21 Unknown parameter value 'mul'" });
    ok("exp2value = 1, 2"); // the word may stay out
    bad("exp2value = 1", { "W 12 13 This parameter requires 2 value(s)" });
    ok("strexp2nil = -1, 0");
    bad("strexp2nil = -1, 0, 0", { "E 18 20 " + Left });
    ok("exp3 = 1, 2, 3");
    ok("exp4 = 1, 2, 3, 4");
    ok("expn = 1, 2, 3, 4, 5");
    ok("exp2opt = 1");
    ok("exp3nil = -1");
    // One to three values: the engine keeps its defaults for the others.
    ok("exp3nil = 1, 2");
    ok("exp3nil = -1, 250, 250");
    bad("exp3nil = 1, 2, 3, 4", { "E 17 19 " + Left });
    ok("string = \"a b\"");
    bad("string = abc", { "E 9 12 Unexpected token 'abc'" });
    // The value may begin with a prefix letter followed by an expression, or be an expression
    // alone. A later row shows that the prefix may be lower case and set off by a blank, as in "s
    // 1, 2".
    ok("strexp = S10");
    ok("strexp = Time");
    bad("strexp2 = 1", { "W 10 11 This parameter requires 2 value(s)" });
    ok("strexp2 = F1, 2");
    ok("strexp2nil = -1");
    ok("strexp2nil = -1 + 1");
    ok("strexp2nil = s 1, 2");
    ok("expstr = 1, Y");
    bad("expstr = 1, z", { "E 12 13 Unknown parameter value 'z'" });
    bad("expstrexp2 = x", { "E 13 14 " + Left });
    ok("value = SA, SB");
    // Items are separated by commas, not blanks. The text up to the next comma is one item, and
    // the message shows the form it is compared in: without blanks and in lower case, so "SA SB"
    // becomes 'sasb'.
    bad("value = SA SB", { "E 8 13 Unknown parameter value 'sasb'" });
    // An empty value is not let through: it is reported with an empty range at column 7, the end
    // of the line.
    bad("value =", { "E 7 7 Unknown parameter value ''" });
    bad("upper = a", { "E 8 9 Unknown parameter value 'a'" }); // patterns must be lower case
    bad("broken = a", { "E 9 10 Unknown parameter value 'a'" }); // never matches
    ok("none = whatever 1 2");
    ok("slot(1 + 2) = 4");
    bad("slot = 4", { "E 0 4 Unknown parameter 'slot' for the 'Probe' controller" });
    // The expression in the parentheses is checked before the parameter as a whole, hence the
    // order of the messages: first the trigger at 5 to 13, then the complete key at 0 to 14.
    bad("slot(Nonesuch) = 4",
        { "E 5 13 Unknown trigger 'Nonesuch'",
            "E 0 14 Unknown parameter 'slot' for the 'Probe' controller" });
    ok("P12 = 3");
    bad("p1 = 2.5", { "E 5 8 Unexpected token '2.5'" }); // the pattern entry "p" comes first
    // For an unknown name the value is not looked at: "1 2 3" gives no second message. Unknown
    // keys in the Info section below differ, as there the value is reported as left over.
    bad("Nonesuch = 1 2 3", { "E 0 8 Unknown parameter 'Nonesuch' for the 'Probe' controller" });
    bad("stale = 1", { "D 0 5 Parameter deprecated in the M.U.G.E.N 1.0" });
}

void TestMugenLines::values()
{
    checkLastLine();
}

void TestMugenLines::sections_data()
{
    addColumns();
    // A header may consist of two lines, such as a block header and its type line. The line break
    // is replaced by a blank in the name only, which keeps each name on one line; newRow() copies
    // it, so the temporary string may go.
    const auto in = [](const char* header, const char* line, const QStringList& messages = {}) {
        const QString text = QString::fromUtf8(header) + QLatin1Char('\n') + QString::fromUtf8(line);
        const QString name = QString::fromUtf8(header) + QLatin1Char(' ') + QString::fromUtf8(line);
        QTest::newRow(qPrintable(QString(name).replace(QLatin1Char('\n'), QLatin1Char(' '))))
            << text << -1 << messages;
    };
    in("[Info]", "name = \"Kung Fu Man\"");
    in("[Info]", "localcoord = 320, 240");
    in("[Info]", "versiondate = 09,09,2012");
    in("[Info]", "versiondate = 09/09/2012");
    // The check goes on after the first wrong separator, so both colons are reported, at 16 and at
    // 19.
    in("[Info]", "versiondate = 09:09:2012",
        { "E 16 17 Unexpected token ':'", "E 19 20 Unexpected token ':'" });
    in("[Info]", "mugenversion = 1.1");
    in("[Info]", "mugenversion = 04,14,2001");
    in("[Info]", "pal.defaults = 1,2,3");
    in("[Info]", "nonesuch = 1", { "E 0 8 Unknown 'Info'' parameter", "E 11 12 " + Left });
    in("[Info]", "1 = 2", { "E 0 1 Unexpected token '1'", "E 2 4 " + Left });
    in("[Command]", "name = \"x\"");
    in("[Command]", "command = ~30$DF, a+b, /F, >B");
    // Command keys are judged element by element between commas, and the range covers the entire
    // element, not the character at fault: "a b" is 10 to 13. In "a,,b" the element between the
    // commas is empty, which gives the empty range 12 to 12.
    in("[Command]", "command = a b", { "E 10 13 Unknown command key" });
    in("[Command]", "command = a+", { "E 10 12 Unknown command key" });
    in("[Command]", "command = ~~a", { "E 10 13 Unknown command key" });
    in("[Command]", "command = a~", { "E 10 12 Unknown command key" });
    in("[Command]", "command = $x", { "E 10 12 Unknown command key" });
    in("[Command]", "command = a,,b", { "E 12 12 Unknown command key" });
    in("[Command]", "command =", { "E 9 9 Unknown command key" });
    in("[Command]", "buffer.time = 1");
    in("[Command]", "foo = 1", { "E 0 3 Unknown 'Command' parameter", "E 6 7 " + Left });
    in("[Defaults]", "command.time = 15");
    in("[Defaults]", "foo = x", { "E 0 3 Unknown 'Defaults' parameter", "E 6 7 Unexpected token 'x'" });
    in("[Remap]", "x = y");
    in("[Remap]", "x = q", { "E 4 5 Unknown 'Remap' value" });
    in("[Remap]", "q = x", { "E 0 1 Unknown 'Remap' parameter" });
    in("[Remap]", "x = 1", { "E 4 5 Unexpected token '1'" });
    in("[Palette Keymap]", "a2 = 3");
    in("[Palette Keymap]", "q = 1", { "E 0 1 Unknown 'Palette Keymap' parameter" });
    in("[Quotes]", "Victory1 = \"x\"");
    in("[Quotes]", "victory12 = \"x\"");
    // Names are victory plus one or two digits, in either case. Three digits make the whole name
    // unknown.
    in("[Quotes]", "victory123 = \"x\"", { "E 0 10 Unknown 'Quotes' parameter" });
    in("[Statedef 200]", "type = S");
    in("[Statedef 200]", "type = Q", { "E 7 8 Unknown 'StateDef type' value 'Q'" });
    in("[Statedef 200]", "movetype = H");
    in("[Statedef 200]", "physics = L", { "E 10 11 Unknown 'StateDef physics' value 'L'" });
    in("[Statedef 200]", "foo = 1", { "E 0 3 Unknown 'StateDef' parameter 'foo'", "E 6 7 " + Left });
    in("[Statedef 200]", "velset = 1, -2");
    in("[Statedef 200]", "anim = 200 + var(3)");
    // The flip field may be empty when a transparency follows it.
    in("[Begin Action 200]", "200,0, 0,0, 5, , A");
    in("[Begin Action 200]", "200,0, 0,0, 5, X", { "E 15 16 Unknown flip type" });
    in("[Begin Action 200]", "200,0, 0,0, 5, H, AS128D64, 1.5, 2, 45");
    in("[Begin Action 200]", "200,0, 0,0, 5, H, B", { "E 18 19 Unknown transparency" });
    // A frame line has room for ten fields, as the AS128D64 row above uses them. Here the 9 would
    // be the eleventh, so the line is left over from the comma at 28.
    in("[Begin Action 200]", "200,0, 0,0, 5, H, A, 1, 1, 0, 9", { "E 28 30 " + Left });
    in("[Begin Action 200]", "200,0, 0,0, 5, H, 1", { "E 18 19 " + Left });
    in("[Begin Action 200]", "Clsn2[0] = -10,0, 10,-79");
    in("[Begin Action 200]", "Clsn2: 1");
    in("[Begin Action 200]", "Clsn2Default: 2");
    in("[Begin Action 200]", "Loopstart");
    in("[Begin Action 200]", "Interpolate Blend");
    in("[Begin Action 200]", "Interpolate Fade", { "E 12 16 Unknown interpolation" });
    in("[Begin Action 200]", "Foo = 1", { "E 0 5 " + Left });
    in("[BGCtrl a]\ntype = VelSet", "ctrlid = 1,2,3,4,5,6,7,8,9,10,11");
    // Eleven numbers fit, the twelfth does not. No blank follows the comma here, so the range 32
    // to 35 takes in the comma and the number 12.
    in("[BGCtrl a]\ntype = VelSet", "ctrlid = 1,2,3,4,5,6,7,8,9,10,11,12", { "E 32 35 " + Left });
    in("[BGCtrl a]\ntype = VelSet", "time = 1, 2, 3, 4", { "E 14 16 " + Left });
    in("[Data]", "life = 1000");
    in("[Data]", "nope = 1", { "E 0 4 Unknown parameter 'nope' for the 'Data' controller" });
    // The same range is reported twice because two checks object to it: the number is no valid
    // token for a key, and no parameter has that name.
    in("[Data]", "1 = 1",
        { "E 0 1 Unexpected token '1'", "E 0 1 Unknown parameter '1' for the 'Data' controller" });
    in("[Size]", "xscale = 1.0");
    in("[Files]", "sprite = \"kfm.sff\"");
}

void TestMugenLines::sections()
{
    checkLastLine();
}

// Probes are (line, column), both counted from 0. Several of them hit the far end of a token, to
// show that the colour covers all of it: column 13 of "value = SA, SB" is the B, and column 15 of
// the command line is the F.
void TestMugenLines::valueColours()
{
    MugenChecker c(&m_props);
    c.setText(QStringLiteral("[State 0, a]\ntype = Probe\nexp3nil = -1\nstrexp = S10\n"
                             "value = SA, SB\n[Command]\ncommand = ~30$DF"));
    QCOMPARE(c.colorAt(1, 0), int(QSyntaxColorKeyword));
    QCOMPARE(c.colorAt(1, 7), int(QSyntaxColorController));
    // Column 10 is the minus sign: it takes the colour of the number it belongs to.
    QCOMPARE(c.colorAt(2, 10), int(QSyntaxColorNumber));
    QCOMPARE(c.colorAt(3, 9), int(QSyntaxColorValue)); // the prefix letter
    QCOMPARE(c.colorAt(3, 10), int(QSyntaxColorNumber));
    QCOMPARE(c.colorAt(4, 8), int(QSyntaxColorValue));
    QCOMPARE(c.colorAt(4, 13), int(QSyntaxColorValue));
    QCOMPARE(c.colorAt(5, 0), int(QSyntaxColorBlock));
    QCOMPARE(c.colorAt(6, 10), int(QSyntaxColorValue));
    QCOMPARE(c.colorAt(6, 15), int(QSyntaxColorValue));
}

void TestMugenLines::versionChangeRechecksTheDocument()
{
    MugenChecker c(&m_props);
    // Set before the text, so that the first check already runs with the lower version.
    c.proc->setVersion(0x1000000);
    c.setText(QStringLiteral("[State 0, a]\ntype = Modern\ntrigger1 = 1\n[State 0, b]\n"
                             "type = Probe\nfresh = 1"));
    QCOMPARE(c.messages(1),
        QStringList({ "E 7 13 Controller invalid for the M.U.G.E.N. version of the current project" }));
    // A controller that the version does not have yet is treated like an unknown one: state 32,
    // which the trigger line below inherits.
    QCOMPARE(c.state(1), 32);
    QCOMPARE(c.state(2), 32);
    // The value of a parameter too new for the version is left unchecked.
    QCOMPARE(c.messages(5),
        QStringList({ "E 0 5 Parameter invalid for the M.U.G.E.N. version of the current project",
            "E 6 8 " + Left }));

    c.proc->setVersion(0x1010000);
    QCOMPARE(c.messages(1), QStringList());
    QCOMPARE(c.state(2), 36);
    QCOMPARE(c.messages(5), QStringList());
}

void TestMugenLines::foldingLevels()
{
    MugenChecker c(&m_props);
    c.setText(QStringLiteral("[Statedef 200]\n"   // 0
                             "type = S\n"         // 1
                             "\n"                 // 2
                             "[State 200, 1]\n"   // 1
                             "type = VarSet\n"    // 2
                             "v = 1\n"            // 2
                             "; comment\n"        // 1
                             "[State 200, 2]\n"   // 1
                             "type = null\n"      // 2
                             "\n"                 // 0
                             "[Statedef 300]\n"   // 0
                             "anim = 1\n"         // 1
                             "[State 300, 1]\n"   // 0: no blank line before it
                             "type = null"));     // 1
    const QList<int> expected = { 0, 1, 1, 1, 2, 2, 1, 1, 2, 0, 0, 1, 0, 1 };
    QList<int> levels;
    for (int i = 0; i < c.doc.blockCount(); ++i)
        levels << c.data(i)->foldingIndent;
    QCOMPARE(levels, expected);
    QVERIFY(c.data(0)->headerLine && c.data(0)->sectionEnd);
    QVERIFY(c.data(2)->sectionEnd && !c.data(2)->headerLine);
    QVERIFY(!c.data(1)->sectionEnd);
}

void TestMugenLines::headerRenameRechecksTheLinesBelow()
{
    MugenChecker c(&m_props);
    c.setText(QStringLiteral("[Statedef 200]\nanim = 0\n\nvelset = 1, 2"));
    QCOMPARE(c.messages(1), QStringList());
    QTextCursor cursor(c.block(0));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("[Data]"));
    QCOMPARE(c.state(3), 5);
    QCOMPARE(c.messages(1),
        QStringList({ "E 0 4 Unknown parameter 'anim' for the 'Data' controller" }));
    QCOMPARE(c.messages(3),
        QStringList({ "E 0 6 Unknown parameter 'velset' for the 'Data' controller" }));
}

void TestMugenLines::editsDoNotReuseAStaleLookAhead()
{
    // Comment lines take their section end from the lines after them; an
    // edit that turns the line after a comment into a header must be seen.
    MugenChecker c(&m_props);
    c.setText(QStringLiteral(";zero\n;one\nlife = 1\n;three"));
    QVERIFY(!c.data(0)->sectionEnd);
    QVERIFY(!c.data(1)->sectionEnd);
    QTextCursor cursor(c.block(0));
    // Position 1 is behind the semicolon, so the line remains a comment after the insertion.
    cursor.setPosition(1);
    cursor.insertText(QStringLiteral("x")); // checks line 0 alone
    // One edit of lines 1 and 2: a single pass from line 1.
    QTextCursor lines(c.block(1));
    lines.beginEditBlock();
    lines.setPosition(c.block(1).position() + 1);
    lines.insertText(QStringLiteral("y"));
    lines.setPosition(c.block(2).position());
    lines.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    lines.insertText(QStringLiteral("[Data]"));
    lines.endEditBlock();
    QVERIFY(c.data(1)->sectionEnd);
    QVERIFY(c.data(2)->headerLine);
}

void TestMugenLines::processorGoesBeforeItsDocument()
{
    // Taking the highlighting away reports a change of the whole document.
    // By then the processor's own part is destroyed, so its edit handler must
    // no longer be connected: it would write into an object that is gone.
    class WatchedDocument : public QTextDocument
    {
    public:
        // QObject::receivers() is protected, which is why the test needs a derived document to
        // count the connections.
        int changeReceivers() const { return receivers(SIGNAL(contentsChange(int, int, int))); }
    };
    WatchedDocument doc;
    doc.setDocumentLayout(new QTextDocLayout(&doc));
    QList<int> during;
    connect(&doc, &QTextDocument::contentsChange, this, [&] { during << doc.changeReceivers(); });
    // The number of connections before the processor exists. Comparing with it later, instead of
    // with a fixed 1, allows for connections that the document or its layout may hold themselves.
    const int watcherAlone = doc.changeReceivers();
    auto* proc = new QMugenSyntaxProcessor(&doc, &m_props, true);
    doc.setPlainText(QStringLiteral("[Statedef 0]\ntype = S\n\n[State 0, 1]\ntype = VarSet\nv = 1\n"));
    proc->rehighlight();
    // Without formats at this point, the check after the deletion that they are gone would prove
    // nothing.
    QVERIFY(!doc.firstBlock().layout()->formats().isEmpty());

    // Drops the counts noted while the text was set and coloured, when the processor was rightly
    // connected.
    during.clear();
    delete proc;
    // The loop below would pass on an empty list, so the deletion must have reported at least one
    // change.
    QVERIFY(!during.isEmpty());
    for (int receivers : std::as_const(during))
        QCOMPARE(receivers, watcherAlone);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        QVERIFY(b.layout()->formats().isEmpty());
    // The document goes on as plain text.
    QTextCursor cursor(doc.findBlockByNumber(1));
    cursor.insertText(QStringLiteral("; "));
    QCOMPARE(doc.findBlockByNumber(1).text(), QStringLiteral("; type = S"));
}

void TestMugenLines::sampleHeadersAreRecognised_data()
{
    QTest::addColumn<QString>("file");
    for (const char* f : { "chars/kfm/kfm.cns", "chars/kfm/kfm.cmd", "chars/kfm/kfm.air",
             "chars/kfm/kfm.def", "chars/kfm/intro.def", "data/common1.cns", "stages/kfm.def",
             "stages/stage0.def" })
        QTest::newRow(f) << QStringLiteral("mugen11a/") + QLatin1String(f);
}

// The engine maker's sample files use every header kind of the characters
// and stages; none of their headers may be taken as a mistake.
void TestMugenLines::sampleHeadersAreRecognised()
{
    QFETCH(QString, file);
    TQ_REQUIRE_CORPUS(file);
    QFile f(corpusPath(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    MugenChecker c(&m_props);
    // Latin-1 turns each byte into one character, so no byte of a sample file can fail to decode.
    c.setText(QString::fromLatin1(f.readAll()));
    int headers = 0;
    for (int i = 0; i < c.doc.blockCount(); ++i) {
        if (!c.data(i)->headerLine)
            continue;
        ++headers;
        QVERIFY2(c.messages(i).isEmpty(),
            qPrintable(QStringLiteral("line %1: %2 %3")
                           .arg(i + 1)
                           .arg(c.block(i).text(), c.messages(i).join(QLatin1String("; ")))));
        // State 0 is what a refused header gets with no section above it, so it must not appear
        // even where no message was given.
        QVERIFY2(c.state(i) != 0, qPrintable(c.block(i).text()));
    }
    // Guards against a pass by default: a file in which no line is seen as a header would skip
    // every check in the loop.
    QVERIFY(headers > 0);
}

void TestMugenLines::sampleFixedGrammarsAreClean_data()
{
    QTest::addColumn<QString>("file");
    // According to the header table 10 is an action, 1 is Remap, 9 is Quotes and 11 is Info.
    QTest::addColumn<QList<int>>("states"); // the sections whose lines must be clean
    QTest::newRow("animations") << QStringLiteral("mugen11a/chars/kfm/kfm.air") << QList<int> { 10 };
    QTest::newRow("commands") << QStringLiteral("mugen11a/chars/kfm/kfm.cmd") << QList<int> { 1, 2, 3 };
    QTest::newRow("definitions") << QStringLiteral("mugen11a/chars/kfm/kfm.def") << QList<int> { 9, 11 };
}

// Animations, commands and the definition's info use grammars of their own,
// independent of the vocabulary: real files must pass them without a message.
void TestMugenLines::sampleFixedGrammarsAreClean()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, states);
    TQ_REQUIRE_CORPUS(file);
    QFile f(corpusPath(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    MugenChecker c(&m_props);
    c.setText(QString::fromLatin1(f.readAll()));
    int checked = 0;
    // A line belongs to the section that the line before it ends in, so the state of i - 1 decides
    // and the loop starts at 1. Header lines are skipped here, since they have a test of their
    // own.
    for (int i = 1; i < c.doc.blockCount(); ++i) {
        if (!states.contains(c.state(i - 1)) || c.data(i)->headerLine)
            continue;
        ++checked;
        QVERIFY2(c.messages(i).isEmpty(),
            qPrintable(QStringLiteral("line %1: %2 %3")
                           .arg(i + 1)
                           .arg(c.block(i).text(), c.messages(i).join(QLatin1String("; ")))));
    }
    QVERIFY(checked > 0);
}

QTEST_MAIN(TestMugenLines)
#include "tst_mugenlines.moc"
