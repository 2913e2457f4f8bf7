/*
 * Checks how the syntax vocabulary is read: a version text packed into a number, the attributes of
 * one XML element turned into an entry, and whole files loaded into a QMugenSyntaxProperties. The
 * first two run from data tables. The file tests write XML into a temporary directory, pass its
 * path to fromFile and compare the lists and maps it filled. Where message boxes matter, a
 * PromptRecorder is created before the load and its count is compared afterwards; expected
 * warnings are likewise announced before the load that causes them.
 */
#include "text/mugenprops.h"

#include "promptrecorder.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Gives back the path, or a null string if the file could not be opened or written. The file is
// closed when f goes out of scope on return, so its content is on disk before the caller hands the
// path to fromFile.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // write() returns the number of bytes or -1. Zero bytes is a success, which the "empty file"
    // row below depends on, so the test is < 0 and not <= 0.
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        return QString();
    return path;
}

// The attributes of the single element written in `xml`.
QXmlStreamAttributes attributesOf(const QString& xml)
{
    QXmlStreamReader r(xml);
    // The reader reports the start of the document before the element, so the first token is not
    // yet the one wanted. atEnd() also turns true on malformed XML, which ends the loop and gives
    // empty attributes.
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement)
            return r.attributes();
    return {};
}

// A small vocabulary of every kind of entry, cut off by a malformed tail: what
// comes before the fault must stay.
const char* const Fixture = R"(<?xml version="1.0"?>
<syntax>
  <state_controller name="VarSet" minver="1.0">
    <param name="v" type="int"/>
    <param name="value" type="exp"/>
    <trigger name="Nested" type="exp"/>
  </state_controller>
  <state_controller name="AfterImage" deprecated="1.1"/>
  <trigger name="Time" type="opint"/>
  <trigger name="var" type="exp" format="idexp"/>
  <consts name="const">
    <const name="data.life"/>
    <const name="data.power"/>
    <const name="size.xscale"/>
    <trigger name="InConsts" type="exp"/>
  </consts>
  <data name="life" type="int"/>
  <data name="attack" type="int" minver="1.1"/>
  <bgdef name="spr" type="string"/>
  <param name="stray" type="int"/>
  <unknown><trigger name="Deep" type="exp"/></unknown>
  <trigger name="Broken" type="exp"/>
  <trigger name=Lost type="exp"/>
  <trigger name="AfterFault" type="exp"/>
</syntax>
)";

} // namespace

class TestMugenProps : public QObject
{
    Q_OBJECT
private slots:
    void getVersion_data();
    void getVersion();
    void entryAttributes_data();
    void entryAttributes();
    void readsFixtureUpToTheFault();
    void laterEntriesReplaceEarlierOnes();
    void refusesWithoutBox_data();
    void refusesWithoutBox();
    void keepsControllersWithinTheCheckerLimits();
    void warnsAboutPatternsThatDoNotCompile();
};

void TestMugenProps::getVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("packed");
    QTest::newRow("1.0") << "1.0" << quint32(0x1000000);
    QTest::newRow("1.1") << "1.1" << quint32(0x1010000);
    QTest::newRow("1.0.1") << "1.0.1" << quint32(0x1000100);
    QTest::newRow("1.1.0.0") << "1.1.0.0" << quint32(0x1010000);
    // 300 << 16 is 0x12C0000, whose top bit falls on the bit already set by 1 << 24. The parts are
    // joined with OR, so that bit stays as it is; adding them would give 0x22C0000.
    QTest::newRow("parts are not range-checked") << "1.300" << quint32(0x12C0000); // 300 spills into the first part
    // Zero is the answer for a text that is not two to four dotted numbers from its first to its
    // last character.
    QTest::newRow("lone number") << "1" << quint32(0);
    QTest::newRow("empty") << "" << quint32(0);
    QTest::newRow("five parts") << "1.1.1.1.1" << quint32(0);
    QTest::newRow("trailing text") << "1.1b" << quint32(0);
    QTest::newRow("leading blank") << " 1.1" << quint32(0);
}

void TestMugenProps::getVersion()
{
    QFETCH(QString, text);
    QFETCH(quint32, packed);
    // The slot has the same name as the function under test and hides it here; without the :: this
    // would name the slot.
    QCOMPARE(::getVersion(text), packed);
}

void TestMugenProps::entryAttributes_data()
{
    // The trigger column picks the function: getTriggerInfo when true, getInfo when false. Types
    // and formats are compared as plain integers, so a change in the order of either enum shows up
    // here as failing rows. 33 is the type both functions give for a text they do not accept.
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("trigger");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("plain int") << R"(<e type="int"/>)" << false << 0 << 0 << "";
    QTest::newRow("no type") << R"(<e/>)" << false << 33 << 0 << "";
    QTest::newRow("type texts are exact") << R"(<e type="Int"/>)" << false << 33 << 0 << "";
    QTest::newRow("value takes its pattern")
        << R"(<e type="value" reg_exp="a|b"/>)" << false << 24 << 0 << "a|b";
    QTest::newRow("exp takes no pattern") << R"(<e type="exp" reg_exp="a"/>)" << false << 10 << 0 << "";
    QTest::newRow("strexp2nil takes its pattern")
        << R"(<e type="strexp2nil" reg_exp="s"/>)" << false << 21 << 0 << "s";
    // The count shares the pattern field and is kept as text: max="4" is stored as "4".
    QTest::newRow("intn takes its count") << R"(<e type="intn" max="4"/>)" << false << 3 << 0 << "4";
    QTest::newRow("key pattern replaces the value pattern")
        << R"(<e type="value" reg_exp="a" fmt_reg_exp="k\d+" format="regexp"/>)" << false << 24
        << 2 << "k\\d+";
    // The presence of fmt_reg_exp decides, not its content. The count "4" is first taken from max
    // and then overwritten by the empty text.
    QTest::newRow("empty key pattern still replaces")
        << R"(<e type="intn" max="4" fmt_reg_exp=""/>)" << false << 3 << 0 << "";
    QTest::newRow("indexed format") << R"(<e type="exp" format="idexp"/>)" << false << 10 << 1 << "";
    QTest::newRow("format texts are exact") << R"(<e format="IDEXP"/>)" << false << 33 << 0 << "";
    // The two functions accept different type texts: opint is unknown here but gives 27 for a
    // trigger, while int gives 0 here and 33 for a trigger.
    QTest::newRow("trigger-only type in a param") << R"(<e type="opint"/>)" << false << 33 << 0 << "";

    QTest::newRow("trigger opint") << R"(<e type="opint"/>)" << true << 27 << 0 << "";
    QTest::newRow("trigger opStr") << R"(<e type="opStr"/>)" << true << 30 << 0 << "";
    QTest::newRow("trigger const") << R"(<e type="const"/>)" << true << 32 << 0 << "";
    QTest::newRow("trigger exp3") << R"(<e type="exp3"/>)" << true << 13 << 0 << "";
    QTest::newRow("param-only type in a trigger") << R"(<e type="int"/>)" << true << 33 << 0 << "";
    QTest::newRow("trigger exp2value unknown")
        << R"(<e type="exp2value" reg_exp="x"/>)" << true << 33 << 0 << "";
    QTest::newRow("trigger valueeq takes its pattern")
        << R"(<e type="valueeq" reg_exp="s|c|a"/>)" << true << 31 << 0 << "s|c|a";
    QTest::newRow("trigger intn count not read") << R"(<e type="intn" max="3"/>)" << true << 33 << 0 << "";
}

void TestMugenProps::entryAttributes()
{
    QFETCH(QString, xml);
    QFETCH(bool, trigger);
    QFETCH(int, type);
    QFETCH(int, format);
    QFETCH(QString, pattern);
    const QXmlStreamAttributes a = attributesOf(xml);
    const QSynInfo info = trigger ? getTriggerInfo(a) : getInfo(a);
    QCOMPARE(int(info.type), type);
    QCOMPARE(info.format, format);
    QCOMPARE(info.pattern, pattern);
}

void TestMugenProps::readsFixtureUpToTheFault()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "syntax_mugen.xml", Fixture);
    PromptRecorder prompts;
    QMugenSyntaxProperties p;
    // The load succeeds although the XML breaks at the unquoted name=Lost. The fault is reported
    // by one message box, and the entries read before it stay usable.
    QVERIFY(p.fromFile(path));

    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("XML Error"));

    QCOMPARE(p.stateControllers.size(), 2);
    const QSynStateCtrl* varSet = p.stateControllers[0];
    QCOMPARE(varSet->name, QStringLiteral("VarSet"));
    QCOMPARE(varSet->minVersion, quint32(0x1000000));
    QVERIFY(varSet->deprecated.isEmpty());
    // keys() comes back sorted, not in file order, with capitals before small letters; the trigger
    // check below lists Broken first although it was read last. The trigger Nested inside VarSet
    // does not become a parameter.
    QCOMPARE(varSet->params.keys(), (QStringList { "v", "value" }));
    QCOMPARE(int(varSet->params["v"].type), int(QSynInt));
    QCOMPARE(int(varSet->params["value"].type), int(QSynExp));
    const QSynStateCtrl* afterImage = p.stateControllers[1];
    QVERIFY(afterImage->params.isEmpty());
    QCOMPARE(afterImage->deprecated, QStringLiteral("1.1"));
    QCOMPARE(afterImage->deprecatedVersion, quint32(0x1010000));
    QVERIFY(p.bgControllers.isEmpty() && p.bgControls.isEmpty() && p.fntDefs.isEmpty());

    // Triggers inside a controller or a constant group are passed over; one
    // nested in an unknown element is still read; nothing after the fault.
    QCOMPARE(p.triggers.keys(), (QStringList { "Broken", "Deep", "Time", "var" }));
    QCOMPARE(int(p.triggers["Time"].type), int(QSynOpInt));
    QCOMPARE(p.triggers["var"].format, int(QSynFormatIndexed));

    QCOMPARE(p.consts.keys(), QStringList { "const" });
    QCOMPARE(p.consts["const"], (QStringList { "data.life", "data.power", "size.xscale" }));

    QCOMPARE(p.dataKeys.keys(), (QStringList { "attack", "life" }));
    QCOMPARE(p.dataKeys["attack"].minVersion, quint32(0x1010000));
    QCOMPARE(int(p.bgDefKeys["spr"].type), int(QSynString));
    QVERIFY(p.filesKeys.isEmpty() && p.sizeKeys.isEmpty());
}

void TestMugenProps::laterEntriesReplaceEarlierOnes()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "a.xml", R"(<syntax>
  <trigger name="Time" type="exp"/>
  <trigger name="time" type="exp2"/>
  <trigger name="Time" type="opint"/>
  <state_controller name="Null"><param name="a" type="int"/></state_controller>
  <state_controller name="null"/>
  <consts name="g"><const name="x"/><const name="y"/></consts>
  <consts name="g"><const name="x"/></consts>
  <size name="xscale" type="float"/>
  <size name="xscale" type="int"/>
</syntax>)");
    QMugenSyntaxProperties p;
    QVERIFY(p.fromFile(path));
    // Names are compared with case, so Time and time are two keys. The third entry replaces the
    // first one, which is why Time ends as opint and not exp.
    QCOMPARE(p.triggers.size(), 2);
    QCOMPARE(int(p.triggers["Time"].type), int(QSynOpInt));
    QCOMPARE(int(p.triggers["time"].type), int(QSynExp2));
    QCOMPARE(p.stateControllers.size(), 2); // controllers are never replaced
    // A repeated group is appended to, not replaced, and duplicates are kept: x and y from the
    // first group, then x from the second.
    QCOMPARE(p.consts["g"], (QStringList { "x", "y", "x" }));
    QCOMPARE(int(p.sizeKeys["xscale"].type), int(QSynInt));

    // A second file empties the controller lists but adds to the maps.
    const QString second = writeFile(dir, "b.xml",
        R"(<syntax><bg_control name="Visible"/><trigger name="Anim" type="exp"/></syntax>)");
    QVERIFY(p.fromFile(second));
    QVERIFY(p.stateControllers.isEmpty());
    QCOMPARE(p.bgControls.size(), 1);
    // Time and time from the first file, plus Anim.
    QCOMPARE(p.triggers.size(), 3);
    QCOMPARE(p.consts["g"].size(), 3);
}

void TestMugenProps::refusesWithoutBox_data()
{
    QTest::addColumn<QString>("text"); // null: no file at all
    QTest::newRow("missing file") << QString();
    QTest::newRow("other root") << R"(<syntaxes><trigger name="Time" type="exp"/></syntaxes>)";
    // "" is empty but not null, so isNull() below tells it from the missing file and writeFile
    // creates a file of zero bytes.
    QTest::newRow("empty file") << "";
}

void TestMugenProps::refusesWithoutBox()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path
        = text.isNull() ? dir.filePath("none.xml") : writeFile(dir, "syntax_mugen.xml", text);
    PromptRecorder prompts;
    QMugenSyntaxProperties p;
    // Unlike a fault further into the document, these cases return false and raise no box, so the
    // caller has to look at the result.
    QVERIFY(!p.fromFile(path));
    QCOMPARE(prompts.count(), 0);
    // The "other root" row holds a well-formed trigger, so this also shows that nothing is read
    // under a root of another name.
    QVERIFY(p.triggers.isEmpty());
}

void TestMugenProps::keepsControllersWithinTheCheckerLimits()
{
    // The checker keeps a controller's position in the line state; one beyond
    // the room would read as a controller of another kind.
    QString xml = QStringLiteral("<syntax>");
    for (int i = 0; i < QMugenSyntaxProperties::MaxStateControllers + 2; ++i)
        xml += QStringLiteral("<state_controller name=\"S%1\"/>").arg(i);
    for (int i = 0; i < QMugenSyntaxProperties::MaxBgControllers + 1; ++i)
        xml += QStringLiteral("<bg_controller name=\"B%1\"/>").arg(i);
    for (int i = 0; i < QMugenSyntaxProperties::MaxBgControls + 1; ++i)
        xml += QStringLiteral("<bg_control name=\"C%1\"/>").arg(i);
    for (int i = 0; i < 200; ++i)
        xml += QStringLiteral("<fnt_def name=\"F%1\"/>").arg(i);
    xml += QStringLiteral("</syntax>");
    QTemporaryDir dir;
    const QString path = writeFile(dir, "syntax_mugen.xml", xml);

    const QRegularExpression beyond(QStringLiteral("is beyond the"));
    // One call absorbs one message, and a message that never comes fails the test. Four are due:
    // two surplus state controllers, one background controller and one background control.
    for (int i = 0; i < 4; ++i)
        QTest::ignoreMessage(QtWarningMsg, beyond);
    QMugenSyntaxProperties p;
    QVERIFY(p.fromFile(path));
    QCOMPARE(p.stateControllers.size(), QMugenSyntaxProperties::MaxStateControllers);
    // Names count from S0, so S166 as the last means that 167 were kept and that the surplus was
    // dropped from the end, leaving the earlier positions unchanged.
    QCOMPARE(p.stateControllers.last()->name, QStringLiteral("S166"));
    QCOMPARE(p.bgControllers.size(), QMugenSyntaxProperties::MaxBgControllers);
    QCOMPARE(p.bgControls.size(), QMugenSyntaxProperties::MaxBgControls);
    QCOMPARE(p.fntDefs.size(), 200);
}

void TestMugenProps::warnsAboutPatternsThatDoNotCompile()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "a.xml", R"(<syntax>
  <trigger name="Good" type="value" reg_exp="a|b"/>
  <trigger name="Bad" type="valueeq" reg_exp="(a"/>
  <trigger name="Count" type="exp" reg_exp="(ignored"/>
  <state_controller name="S"><param name="p" type="exp" fmt_reg_exp="[x" format="regexp"/></state_controller>
</syntax>)");
    // The message names the entry by its trigger name, or by controller and parameter as in S.p.
    // None is announced for Count, because the type exp does not use reg_exp.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"\\(a\" of Bad")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"\\[x\" of S\\.p")));
    QMugenSyntaxProperties p;
    QVERIFY(p.fromFile(path));
    QCOMPARE(p.triggers["Bad"].pattern, QStringLiteral("(a")); // kept as written
}

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc has to be included below
// for its meta-object code to be compiled in.
QTEST_MAIN(TestMugenProps)
#include "tst_mugenprops.moc"
