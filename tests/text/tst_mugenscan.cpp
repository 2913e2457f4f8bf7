#include "mugenfixture.h"

#include <QTest>

namespace {

// Drives the scanner directly on one line.
class ScanProbe : public QMugenSyntaxProcessor
{
public:
    explicit ScanProbe(QTextDocument* doc)
        : QMugenSyntaxProcessor(doc, nullptr, true)
    {
    }

    // "kind:start:length:text" for every token up to and including the end.
    QStringList scan(const QString& line, bool operatorMinus, bool digitsEndFirstId)
    {
        // The copy lives as long as the probe, so the text handed to beginLine does not vanish
        // when scan returns.
        m_line = line;
        beginLine(m_line);
        minusIsOperator = operatorMinus;
        // The flag is the inverse of the parameter and is set once per line. The scanner itself
        // turns it back after the first identifier: "S5 S5" gives S, 5 and then S5 in one piece.
        digitsInIds = !digitsEndFirstId;
        QStringList out;
        // The bound turns a scanner that never reaches the end token into a failed comparison
        // instead of a test that hangs.
        for (int guard = 0; guard < 1000; ++guard) {
            const QSynToken t = nextToken();
            // The token text is filled in last, so a percent sign in it cannot be taken for a
            // place marker by a later arg() call.
            out << QStringLiteral("%1:%2:%3:%4").arg(t.kind).arg(t.start).arg(t.length).arg(tokenView());
            if (t.kind == QSynTokEnd)
                break;
        }
        return out;
    }

    // Gives "o" or "c" for open or close, then the bracket and its column, in the order recorded.
    // The list is filled while scanning, so scan has to run first.
    QStringList brackets() const
    {
        QStringList out;
        for (const QParenthesis& p : parentheses)
            out << QStringLiteral("%1%2@%3").arg(p.kind == QParenthesis::Open ? 'o' : 'c').arg(p.bracket).arg(p.column);
        return out;
    }

private:
    QString m_line;
};

} // namespace

class TestMugenScan : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { QMugenSyntaxHierarchy::release(); }
    void tokens_data();
    void tokens();
    void bracketsAreRecordedButNotBraces();
    void longTokenKeepsItsLength();
    void commentGetsTheCommentColour();
    void expressions_data();
    void expressions();
    void expressionColours();
    void triggerVersions();
    void errorsNeedErrorMarks();
    void vocabularyChangesAreSeen();
    void absurdNestingDoesNotExhaustTheStack_data();
    void absurdNestingDoesNotExhaustTheStack();

private:
    // Shared by the tests below, so a test that alters the vocabulary must load its own copy, as
    // vocabularyChangesAreSeen does.
    QMugenSyntaxProperties m_props;
};

void TestMugenScan::initTestCase()
{
    installFixtureColors();
    // The fixture holds a pattern that does not compile. Its warning must be announced before the
    // load, and the test fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg, brokenPatternWarning());
    QVERIFY(loadMugenFixture(m_props));
}

void TestMugenScan::tokens_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("operatorMinus");
    QTest::addColumn<bool>("digitsEndFirstId");
    QTest::addColumn<QStringList>("tokens");

    // A braced list cannot be an operand of <<. Passing it as a parameter turns it into a
    // QStringList first.
    const auto row = [](const char* name, const QString& line, bool minus, bool digits,
                         const QStringList& tokens) {
        QTest::newRow(name) << line << minus << digits << tokens;
    };
    // The same text scans in two ways. Outside expressions the sign belongs to the number (kind
    // 3); inside them the minus is a token of its own (kind 7), so that a subtraction is not read
    // as two numbers side by side.
    row("signed integer outside expressions", "-5", false, false, { "3:0:2:-5", "0:2:0:" });
    row("minus operator inside expressions", "-5", true, false, { "7:0:1:-", "3:1:1:5", "0:2:0:" });
    // The text is brought into a common form, but start and length still describe the line: "-.5"
    // covers three columns and reads "-0.5". Do not derive a length from the text.
    row("signed fraction", "-.5", false, false, { "4:0:3:-0.5", "0:3:0:" });
    row("leading point", ".5", false, false, { "4:0:2:0.5", "0:2:0:" });
    row("trailing point", "12.", false, false, { "4:0:3:12.", "0:3:0:" });
    row("second point ends a float", "1.2.3", false, false, { "4:0:3:1.2", "4:3:2:0.3", "0:5:0:" });
    row("lone minus", "- x", false, false, { "7:0:1:-", "2:2:1:x", "0:3:0:" });
    row("blanks move the start", " \tab_c.d1 ", false, false, { "2:2:7:ab_c.d1", "0:10:0:" });
    row("digit ends the first identifier", "S5 S5", false, true, { "2:0:1:S", "3:1:1:5", "2:3:2:S5", "0:5:0:" });
    // Quotes and the escaping backslash count towards the length but not the text: six columns are
    // left with the three characters a"b.
    row("escaped quote", R"("a\"b" x)", false, false, { "5:0:6:a\"b", "2:7:1:x", "0:8:0:" });
    row("backslash drops itself", R"("a\\b")", false, false, { "5:0:6:a\\b", "0:6:0:" });
    // The end token covers the unclosed string, from column 2 for four columns, and carries its
    // text. A comment is covered in the same way in the next row, but with empty text.
    row("unclosed string ends the line", R"(x "abc)", false, false, { "2:0:1:x", "0:2:4:abc" });
    row("comment ends the line", "a;b", false, false, { "2:0:1:a", "0:1:2:" });
    row("carriage return ends the line", "a\rb", false, false, { "2:0:1:a", "0:1:1:" });
    row("compound operators", "<= >= != ** && || ^^", false, false,
        { "20:0:2:<=", "22:3:2:>=", "24:6:2:!=", "11:9:2:**", "13:12:2:&&", "15:15:2:||",
            "17:18:2:^^", "0:20:0:" });
    // No two neighbours in this line form a compound operator, so each character is its own token;
    // "<>" and "%=" come out as two tokens each.
    row("single operators", "<>!*&|^+/%=,:~$", false, false,
        { "19:0:1:<", "21:1:1:>", "23:2:1:!", "10:3:1:*", "12:4:1:&", "14:5:1:|", "16:6:1:^",
            "6:7:1:+", "8:8:1:/", "9:9:1:%", "18:10:1:=", "25:11:1:,", "32:12:1::", "33:13:1:~",
            "34:14:1:$", "0:15:0:" });
    row("other character", "#", false, false, { "1:0:1:#", "0:1:0:" });
}

void TestMugenScan::tokens()
{
    QFETCH(QString, line);
    QFETCH(bool, operatorMinus);
    QFETCH(bool, digitsEndFirstId);
    QFETCH(QStringList, tokens);
    QTextDocument doc;
    ScanProbe probe(&doc);
    QCOMPARE(probe.scan(line, operatorMinus, digitsEndFirstId), tokens);
}

void TestMugenScan::bracketsAreRecordedButNotBraces()
{
    QTextDocument doc;
    ScanProbe probe(&doc);
    // Brackets are recorded one by one and not matched: the ( at 0 is followed by a ] at 2. The
    // braces at 3 and 5 leave no entry.
    probe.scan(QStringLiteral("(a]{b}[c)"), false, false);
    QCOMPARE(probe.brackets(), QStringList({ "o(@0", "c]@2", "o[@6", "c)@8" }));
}

void TestMugenScan::longTokenKeepsItsLength()
{
    // Plain ints keep columns and lengths that a packed token could not hold.
    QTextDocument doc;
    ScanProbe probe(&doc);
    // Column 70000 is more than 16 bits can hold, and 1500 characters are more than the stored
    // text keeps, so the length cannot come from the text.
    const QString line = QString(70000, QLatin1Char(' ')) + QString(1500, QLatin1Char('a'));
    const QStringList tokens = probe.scan(line, false, false);
    QCOMPARE(tokens.size(), 2);
    const QString head = QStringLiteral("2:70000:1500:");
    QVERIFY(tokens[0].startsWith(head));
    QCOMPARE(tokens[0].size() - head.size(), 512); // the text keeps its first 512 characters

    // On a checked line the leftover mark covers the whole of it.
    QMugenSyntaxProperties props;
    MugenChecker c(&props);
    c.setText(line);
    QCOMPARE(c.messages(0),
        QStringList({ QStringLiteral("E 70000 71500 Syntax error - code ends before line") }));
}

void TestMugenScan::commentGetsTheCommentColour()
{
    MugenChecker c(&m_props);
    c.setText(QStringLiteral("[State 0, a]\ntype = ChangeState\nTrigger1 = Time = 0 ; start"));
    QCOMPARE(c.messages(2), QStringList());
    // The semicolon is at column 20. Column 21 is the blank behind it and 26 the last letter, so
    // the colour runs to the end of the line.
    QCOMPARE(c.colorAt(2, 21), int(QSyntaxColorComment));
    QCOMPARE(c.colorAt(2, 26), int(QSyntaxColorComment));
    QCOMPARE(c.colorAt(2, 0), int(QSyntaxColorKeyword));
    QCOMPARE(c.colorAt(2, 11), int(QSyntaxColorTrigger));
    QCOMPARE(c.colorAt(2, 18), int(QSyntaxColorNumber));
}

void TestMugenScan::expressions_data()
{
    QTest::addColumn<QString>("expression"); // after "trigger1 = ", which is 11 columns
    QTest::addColumn<QStringList>("messages");

    // These expressions must leave no message at all, deprecations included.
    const auto ok = [](const char* name, const char* expression) {
        QTest::newRow(name) << QString::fromUtf8(expression) << QStringList();
    };
    ok("comparison", "Time = 0");
    ok("assignment", "1 := 3");
    ok("precedence mix", "1 + 2 * 3 ** 4 % 5 - 6 / 7 < 8 && 9 | 10 ^^ !11");
    ok("closed-open interval", "1 = [1, 5)");
    ok("open-closed interval", "1 != (0, 3]");
    ok("interval then equality", "1 = [1, 5] = 1");
    ok("unary minus then binary minus", "--1");
    ok("minus of a trigger", "-Time");
    ok("not takes a logical expression", "!Time && 1");
    ok("root redirection", "root, Time");
    ok("redirection in any case", "EnemyNear(1), Time");
    ok("redirection without index", "enemy, Time");
    // The minus follows a closed bracket and must be taken as a subtraction, not as the sign of
    // -1. As the integer of an opint trigger, "-3" further down is still accepted.
    ok("indexed trigger then minus", "var(3)-1 = 2");
    ok("string operand", "\"abc\" = 1");
    // A second part after the comma needs a comparison sign for AnimElem; "AnimElem = 3, 2" is an
    // error below. ProjContact accepts its second integer with or without one.
    ok("opint with comparison", "AnimElem = 3, >= 2");
    ok("opint without second part", "AnimElem = 3");
    ok("opint negative number", "AnimElem = -3");
    ok("opint2", "TimeMod = 3, 0");
    ok("op2int2 with comparison", "ProjContact = 1, < 5");
    ok("op2int2 without comparison", "ProjContact = 1, 5");
    ok("opStr", "Command = \"x\"");
    ok("opStr not equal", "Command != \"x\"");
    ok("valueeq", "StateType = S");
    ok("valueeq not equal", "StateType != a");
    ok("value words joined by a comma", "HitDefAttr = SC, NA");
    ok("value trigger", "P2BodyDist X = 1");
    ok("constant", "Const(Data.Life)");
    ok("three arguments", "IfElse(1, 2, Time)");
    ok("two arguments", "Atan2(1, 2)");
    ok("optional argument left out", "NumHelper");
    ok("optional argument", "NumHelper(10) > 0");
    ok("first entry in key order wins", "Random");

    // A message reads kind, first column, column after the last, text. One mistake may give
    // several messages, and they are compared in full and in order.
    const auto bad = [](const char* name, const char* expression, const QStringList& messages) {
        QTest::newRow(name) << QString::fromUtf8(expression) << messages;
    };
    const QString left = QStringLiteral("Syntax error - code ends before line");
    // The 3 is at offset 4 of the expression, so it is marked from 11 + 4 = 15 to 16. The line
    // ends there, and the further messages have an empty token and an empty span.
    bad("colon without equals", "1 : 3",
        { "E 15 16 Unexpected token '3'", "E 16 16 Unexpected token ''", "E 16 16 Unknown trigger ''" });
    bad("interval without comma", "1 = [1 5]",
        { "E 18 19 Unexpected token '5'", "E 19 20 Unexpected token ']'",
            "E 19 20 Unknown trigger ']'", "E 20 20 Unexpected token ''" });
    bad("missing operand", "",
        { "E 11 11 Unexpected token ''", "E 11 11 Unknown trigger ''" });
    bad("tilde as an operand", "~1",
        { "E 11 12 Unexpected token '~'", "E 11 12 Unknown trigger '~'", "E 12 13 " + left });
    bad("unknown trigger", "Nonesuch = 1", { "E 11 19 Unknown trigger 'Nonesuch'" });
    bad("opint second integer missing", "AnimElem = 3, 2",
        { "E 25 26 Unexpected token '2'", "E 26 26 Unexpected token ''" });
    bad("opStr with another comparison", "Command < \"x\"", { "E 19 20 Unexpected token '<'" });
    bad("valueeq unknown word", "StateType = Q", { "E 23 24 Unknown value" });
    // The number is reported but not consumed, so the same columns are marked again as leftover.
    // The unknown word Q in the row above is consumed and gives one message.
    bad("value word must be an identifier", "StateType = 1",
        { "E 23 24 Unknown value", "E 23 24 " + left });
    bad("value words stop before a trigger name", "HitDefAttr = SC, Time",
        { "E 24 26 Unknown value", "E 26 31 " + left });
    bad("unknown constant", "Const(data.Nope)", { "E 17 26 Unknown constant 'data.Nope'" });
    bad("constant must be an identifier", "Const(1)", { "E 17 18 Unexpected token '1'" });
    bad("missing argument separator", "IfElse(1, 2)",
        { "E 22 23 Unexpected token ')'", "E 23 23 Unexpected token ''", "E 23 23 Unknown trigger ''",
            "E 23 23 Unexpected token ''" });
    // Random is accepted without an argument, so "(3)", columns 17 to 20, is left over.
    bad("pattern entry came first", "Random(3)", { "E 17 20 " + left });
    bad("deprecated trigger", "ProjHit", { "D 11 18 Trigger deprecated in the M.U.G.E.N 1.0" });
}

void TestMugenScan::expressions()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, messages);
    MugenChecker c(&m_props);
    c.setText(QStringLiteral("[State 0, a]\ntype = ChangeState\ntrigger1 = ") + expression);
    QCOMPARE(c.messages(2), messages);
}

void TestMugenScan::expressionColours()
{
    MugenChecker c(&m_props);
    c.setText(QStringLiteral("[State 0, a]\ntype = VarSet\n"
                             "trigger1 = root, var(3) = Const(size.xscale) && StateType = S\n"
                             "var(3) = -1"));
    QCOMPARE(c.messages(2), QStringList());
    QCOMPARE(c.colorAt(2, 11), int(QSyntaxColorTrigger)); // root
    QCOMPARE(c.colorAt(2, 17), int(QSyntaxColorTrigger)); // var(3): the whole span
    // Column 21 is the digit inside the brackets. It takes the trigger colour and not that of a
    // number.
    QCOMPARE(c.colorAt(2, 21), int(QSyntaxColorTrigger));
    QCOMPARE(c.colorAt(2, 26), int(QSyntaxColorTrigger)); // Const
    QCOMPARE(c.colorAt(2, 36), int(QSyntaxColorConst)); // size.xscale
    QCOMPARE(c.colorAt(2, 60), int(QSyntaxColorValue)); // S
    // An indexed parameter key is a keyword as a whole, index included.
    QCOMPARE(c.messages(3), QStringList());
    QCOMPARE(c.colorAt(3, 4), int(QSyntaxColorKeyword));
    // Column 9 is the minus sign: in "-1" it is coloured as part of the number.
    QCOMPARE(c.colorAt(3, 9), int(QSyntaxColorNumber));
}

void TestMugenScan::triggerVersions()
{
    MugenChecker c(&m_props);
    c.proc->setVersion(0x1000000);
    c.setText(QStringLiteral("[State 0, a]\ntype = ChangeState\ntrigger1 = Recent = 1"));
    QCOMPARE(c.messages(2),
        QStringList({ "E 11 17 Trigger invalid for the M.U.G.E.N. version of the current project" }));
    QCOMPARE(c.colorAt(2, 11), -1); // no trigger colour under the error

    // Deprecation applies from its version on, and only adds a mark.
    c.setText(QStringLiteral("[State 0, a]\ntype = ChangeState\ntrigger1 = ProjHit"));
    QCOMPARE(c.messages(2), QStringList({ "D 11 18 Trigger deprecated in the M.U.G.E.N 1.0" }));
    QCOMPARE(c.colorAt(2, 11), int(QSyntaxColorTrigger));
    // 0x0090000 packs 0.9, below the version of the deprecation. The text is not set again, so
    // changing the version alone must refresh the marks.
    c.proc->setVersion(0x0090000);
    QCOMPARE(c.messages(2), QStringList());
}

void TestMugenScan::errorsNeedErrorMarks()
{
    MugenChecker c(&m_props, false);
    c.setText(QStringLiteral("[State 0, a]\ntype = AfterImage\ntrigger1 = Nonesuch = [1 5]\n"
                             "time = 1, 2"));
    QCOMPARE(c.messages(2), QStringList());
    // Nonesuch starts at column 11. Its span is left with the default format, although no message
    // is recorded for it.
    QCOMPARE(c.formatAt(2, 11), QTextCharFormat()); // marked spans lose their colour
    // Column 23 is the 1 inside the faulty interval, which still gets its number colour.
    QCOMPARE(c.colorAt(2, 23), int(QSyntaxColorNumber));
    // Deprecations and warnings are still recorded.
    QCOMPARE(c.messages(1), QStringList({ "D 7 17 State controller deprecated in the M.U.G.E.N 1.0" }));
    QCOMPARE(c.proc->errorCount(), 0);
}

void TestMugenScan::vocabularyChangesAreSeen()
{
    QMugenSyntaxProperties props;
    QTest::ignoreMessage(QtWarningMsg, brokenPatternWarning());
    QVERIFY(loadMugenFixture(props));
    MugenChecker c(&props);
    c.setText(QStringLiteral("[State 0, a]\ntype = null\ntrigger1 = Time"));
    QCOMPARE(c.messages(2), QStringList());
    // Same number of entries, different type: Time now takes an argument.
    props.triggers[QStringLiteral("Time")] = QSynInfo(QSynExp, QString());
    c.proc->rehighlight();
    QCOMPARE(c.messages(2), QStringList({ "E 15 15 Unexpected token ''", "E 15 15 Unexpected token ''",
                                "E 15 15 Unknown trigger ''", "E 15 15 Unexpected token ''" }));
}

void TestMugenScan::absurdNestingDoesNotExhaustTheStack_data()
{
    // Each unit makes the expression nest in a different way: a bracket, a negation, an argument
    // list or a redirection.
    QTest::addColumn<QString>("unit");
    QTest::newRow("brackets") << "(";
    QTest::newRow("negations") << "!";
    QTest::newRow("arguments") << "IfElse(";
    QTest::newRow("redirections") << "root,";
}

void TestMugenScan::absurdNestingDoesNotExhaustTheStack()
{
    QFETCH(QString, unit);
    MugenChecker c(&m_props);
    // 100000 levels would overflow the stack if each one were followed by a nested call, and that
    // would end the whole test program instead of failing one row.
    c.setText(QStringLiteral("[State 0, a]\ntype = null\ntrigger1 = ") + unit.repeated(100000)
        + QStringLiteral("\ntrigger1 = (((1)))"));
    const QStringList messages = c.messages(2);
    // first() may not be called on an empty list, so this check has to come before it.
    QVERIFY(!messages.isEmpty());
    // The first message is the leftover mark: past some depth the checker stops descending and
    // reports the rest of the line as not read.
    QVERIFY(messages.first().endsWith(QStringLiteral("Syntax error - code ends before line")));
    QCOMPARE(c.messages(3), QStringList()); // the next line is checked afresh
}

QTEST_MAIN(TestMugenScan)
#include "tst_mugenscan.moc"
