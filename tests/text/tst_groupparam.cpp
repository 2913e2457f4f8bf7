/*
 * Checks how a single "key = value" line of a [Files] group is read into a parameter object and
 * written back. registerValueKinds puts nine value kinds under the same key; OneKind switches on
 * the kind under test, loads a short document around the line and hands out the object made from
 * it. The three table-driven tests go through that helper, while the others work on a full Editor,
 * on bare registrations or on two documents in turn. The registrations are shared by the whole
 * run, so they are made once before the first test.
 */
#include "elementfixture.h"

#include <QTest>

using namespace fixture;

// QTest keeps table cells as metatype values, so the enum must be declared here before addColumn
// and QFETCH can carry it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QTextElementSubType)

namespace {

// Every value kind under the one key "v", so that enabling a kind picks the
// registration that reads the line.
void registerValueKinds()
{
    // linesOfEachKind expects this id back from paramID(), so the two numbers must change
    // together.
    const QGroupParamID v = id(100);
    QElementTextEditor::registerElement(new ParamReg<QStringParam>("v", v, &strAlloc));
    QElementTextEditor::registerElement(new ParamReg<QValueParam>("v", v, &valAlloc));
    QElementTextEditor::registerElement(new ParamReg<QIntParam>("v", v, &intAlloc));
    QElementTextEditor::registerElement(new ParamReg<QIntNParam>("v", v, &intnAlloc));
    QElementTextEditor::registerElement(new ParamReg<QFloatParam>("v", v, &floatAlloc));
    QElementTextEditor::registerElement(new ParamReg<QFloatNParam>("v", v, &floatnAlloc));
    QElementTextEditor::registerElement(new ParamReg<QCommandParam>("v", v, &cmdPAlloc));
    QElementTextEditor::registerElement(new ParamReg<QVersionParam>("v", v, &verAlloc));
    QElementTextEditor::registerElement(new ParamReg<QFileParam>("v", v, &fpAlloc));
}

// A document whose only parameter kind is `kind`, holding `line` above a
// group header.
class OneKind : public Editor
{
public:
    OneKind(QTextElementSubType kind, const QString& line)
    {
        // These four are switched off so that they cannot claim the line in place of the kind
        // under test; a file, for one, accepts text as loose as "my dir/a.sff". The tested kind
        // may be one of the four, which is why it is enabled after the loop.
        for (QTextElementSubType s : { QSubFile, QSubVersion, QSubIntN, QSubCommand })
            enableElement(false, QTextGroupParam, s);
        enableElement(true, QTextGroupParam, kind);
        // The header takes block 0 and the tested line block 1, the number that param() and the
        // setter test both use.
        load(QStringLiteral("[Files]\n") + line + QStringLiteral("\n[Info]\n"));
    }
    QGroupParam* param() const { return dynamic_cast<QGroupParam*>(elementAt(1)); }
};

QVariant list(std::initializer_list<QVariant> values)
{
    // Wraps the values as one QVariant holding a QVariantList, the form getValue() is expected to
    // give for longer lists.
    return QVariantList(values);
}

} // namespace

class TestGroupParam : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerKinds();
        registerValueKinds();
    }
    void cleanupTestCase() { releaseKinds(); }

    void firstCharacterOfAKey();
    void linesOfEachKind_data();
    void linesOfEachKind();
    void valuesRead_data();
    void valuesRead();
    void settersWriteTheLine_data();
    void settersWriteTheLine();
    void changeValueReportsNothing();
    void commandFollowsEdits();
    void reusedParameterStartsAfresh();
};

void TestGroupParam::firstCharacterOfAKey()
{
    // A key starting with a letter or underscore gives that character, upper-cased, in the high
    // byte and 6 in the low one: "sprite" gives 'S' = 0x53, hence 0x5306. A leading digit gives
    // plain 2, whatever the digit's own code is.
    QCOMPARE(ParamReg<QFileParam>("sprite", id(1), &fpAlloc).beginsWith(), 0x5306u);
    QCOMPARE(ParamReg<QIntParam>("3d", id(1), &intAlloc).beginsWith(), 2u);
    QCOMPARE(ParamReg<QIntParam>("_x", id(1), &intAlloc).beginsWith(), 0x5F06u);
}

void TestGroupParam::linesOfEachKind_data()
{
    QTest::addColumn<QTextElementSubType>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("matched");
    const auto row = [](const char* name, QTextElementSubType k, const char* line, bool m) {
        QTest::newRow(name) << k << QString::fromLatin1(line) << m;
    };
    // The capital V shows that keys match without regard to case; name() still returns the
    // registered "v".
    row("string", QSubString, "V = \"a b\"", true);
    row("string unquoted", QSubString, "v = ab", false);
    // A string has to be the whole value: one more item after the closing quote and the line is
    // refused.
    row("string with more", QSubString, "v = \"a\", 2", false);
    row("value", QSubValue, "v = abc ; note", true);
    row("value number", QSubValue, "v = 12", false);
    row("int", QSubInt, "v = -12", true);
    row("int float", QSubInt, "v = 1.5", false);
    row("float of an int", QSubFloat, "v = 2", true);
    row("float", QSubFloat, "v = .5", true);
    // Just the first item of an integer list decides: "1, 2.5, 3" matches although 2.5 is no
    // integer, while "1.5, 2" does not. A trailing comma is tolerated, but a missing comma or an
    // empty list is not.
    row("int list", QSubIntN, "v = 1, 2.5, 3", true);
    row("int list dangling comma", QSubIntN, "v = 1, 2,", true);
    row("int list starting with a float", QSubIntN, "v = 1.5, 2", false);
    row("int list without commas", QSubIntN, "v = 1 2", false);
    row("int list empty", QSubIntN, "v =", false);
    row("float list", QSubFloatN, "v = 1.5, 2", true);
    row("command anything", QSubCommand, "v = ~D, DF, F, x", true);
    // An empty value is accepted here, unlike for the integer list above.
    row("version empty", QSubVersion, "v =", true);
    row("file with blanks", QSubFile, "v = my dir/a.sff", true);
    row("another key", QSubFile, "vv = a", false);
    row("no equals", QSubFile, "v a", false);
}

void TestGroupParam::linesOfEachKind()
{
    QFETCH(QTextElementSubType, kind);
    QFETCH(QString, line);
    QFETCH(bool, matched);
    OneKind doc(kind, line);
    QGroupParam* p = doc.param();
    // A refused line is an expected result for half of this table's purpose, so null is compared
    // with the row instead of failing outright.
    QCOMPARE(p != nullptr, matched);
    if (p) {
        QCOMPARE(p->subType(), kind);
        QCOMPARE(p->name(), QStringLiteral("v"));
        QCOMPARE(int(p->paramID()), 100);
        QCOMPARE(p->type(), 17u);
    }
}

void TestGroupParam::valuesRead_data()
{
    QTest::addColumn<QTextElementSubType>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVariant>("value");
    const auto row = [](const char* name, QTextElementSubType k, const char* line, QVariant v) {
        QTest::newRow(name) << k << QString::fromLatin1(line) << v;
    };
    // Every line sits above a header, so its comment is in its tokens.
    row("string", QSubString, "v = \"kfm\" ; c", QStringLiteral("kfm"));
    row("value", QSubValue, "v = abc ; c", QStringLiteral("abc"));
    row("int", QSubInt, "v = -12 ; c", -12);
    // The value is held in single precision, so the expected number is 0.1f widened to double,
    // which differs from the double 0.1.
    row("float single precision", QSubFloat, "v = 0.1 ; c", double(0.1f));
    // The shape of the result follows the count: one integer gives a plain int, two a QPoint,
    // three or more a list. Float lists go the same way, but with QPointF for two and QVector3D
    // for three.
    row("int list one", QSubIntN, "v = 7", 7);
    row("int list point", QSubIntN, "v = 320, 240 ; c", QPoint(320, 240));
    // A float text read as an integer is 0.
    row("int list float part", QSubIntN, "v = 320, 240.5", QPoint(320, 0));
    row("int list dangling comma", QSubIntN, "v = 1, 2,", QPoint(1, 2));
    row("int list three", QSubIntN, "v = 1, 2, 3", list({ 1, 2, 3 }));
    // A list holds at most ten values; the eleventh is dropped and the line still matches.
    row("int list eleven", QSubIntN, "v = 1,2,3,4,5,6,7,8,9,10,11",
        list({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    row("float list point", QSubFloatN, "v = 320, 240.5", QPointF(320, 240.5));
    row("float list vector", QSubFloatN, "v = 1, 2, 3.5", QVector3D(1, 2, 3.5f));
    row("float list four", QSubFloatN, "v = 1, 2, 3, 4", list({ 1.0, 2.0, 3.0, 4.0 }));
    // The major number sits in the top byte and the minor one in the byte below, so "1.1" is
    // 0x01010000. Anything that is not exactly two parts joined by a point, such as the date, "1"
    // or "1.0.1", reads as 0.
    row("version", QSubVersion, "v = 1.0 ; c", 1u << 24);
    row("version 1.1", QSubVersion, "v = 1.1", (1u << 24) | (1u << 16));
    row("version date", QSubVersion, "v = 04,14,2002", 0u);
    row("version integer", QSubVersion, "v = 1", 0u);
    row("version three parts", QSubVersion, "v = 1.0.1", 0u);
    row("file", QSubFile, "v = kfm.sff ; c", QStringLiteral("kfm.sff"));
    // Blanks inside the name are kept as typed, both of them after "my", while the blank before
    // the comment is cut off.
    row("file of several tokens", QSubFile, "v = my  chars/kfm 2.sff ; c",
        QStringLiteral("my  chars/kfm 2.sff"));
    // The quotes are not part of the name.
    row("file quoted", QSubFile, "v = \"kfm.sff\" ; c", QStringLiteral("kfm.sff"));
    row("file empty", QSubFile, "v = ; c", QString());
    row("command", QSubCommand, "v = ~30a+s, x ; c", QStringLiteral("~30a+s, x"));
    row("command round trip", QSubCommand, "v = ~D, DF, F, x", QStringLiteral("~D, DF, F, x"));
    // Text is rebuilt from the parsed element, so the order is fixed: the signs come out as
    // "/~5$>", F and D merge into the direction DF, and the buttons follow as a then s.
    row("command order", QSubCommand, "v = >~5$/ s+a+F+D", QStringLiteral("/~5$>DF+a+s"));
    // Case separates directions from buttons: B is a direction and b a button. X and f fit neither
    // set and vanish from the result.
    row("command case", QSubCommand, "v = b+B+X+f", QStringLiteral("B+b"));
    row("command diagonals", QSubCommand, "v = UB, UF, DB", QStringLiteral("UB, UF, DB"));
    row("command empty", QSubCommand, "v =", QString());
}

void TestGroupParam::valuesRead()
{
    QFETCH(QTextElementSubType, kind);
    QFETCH(QString, line);
    QFETCH(QVariant, value);
    OneKind doc(kind, line);
    QGroupParam* p = doc.param();
    QVERIFY(p);
    QCOMPARE(p->getValue(), value);
}

void TestGroupParam::settersWriteTheLine_data()
{
    QTest::addColumn<QTextElementSubType>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("written");
    const auto row = [](const char* name, QTextElementSubType k, const char* line, int index,
                         QVariant v, const char* written) {
        QTest::newRow(name) << k << QString::fromLatin1(line) << index << v
                            << QString::fromLatin1(written);
    };
    row("int list append", QSubIntN, "v = 1, 2", 2, 7, "v = 1, 2, 7");
    // Writing past the end fills the gap with zeros: index 3 on a one-item list adds items 1 and 2
    // as 0 before the 9.
    row("int list gap", QSubIntN, "v = 1", 3, 9, "v = 1, 0, 0, 9");
    row("int list replace", QSubIntN, "v = 1, 2", 0, -4, "v = -4, 2");
    // Index 10 lies beyond the ten places, so the call leaves the line as it was.
    row("int list full", QSubIntN, "v = 1", 10, 5, "v = 1");
    row("float list", QSubFloatN, "v = 1.5", 1, 1.0 / 3, "v = 1.5, 0.333333");
    row("float", QSubFloat, "v = 1", 0, 2.0 / 3, "v = 0.666667");
    row("int", QSubInt, "v = 1", 0, -3, "v = -3");
    row("value", QSubValue, "v = a", 0, QStringLiteral("bc"), "v = bc");
    // 0x1020000 is 1 in the top byte and 2 in the next, written as "1.2". Zero has no such form
    // and is written as the date, which valuesRead shows reading back as 0.
    row("version", QSubVersion, "v = 1.0", 0, 0x1020000u, "v = 1.2");
    row("version zero", QSubVersion, "v = 1.0", 0, 0u, "v = 04,14,2002");
    // The line is rewritten with the registered spelling of the key, so V turns into v.
    row("path", QSubFile, "V = a.sff", 0, QStringLiteral("b c.sff"), "v = b c.sff");
}

void TestGroupParam::settersWriteTheLine()
{
    QFETCH(QTextElementSubType, kind);
    QFETCH(QString, line);
    QFETCH(int, index);
    QFETCH(QVariant, value);
    QFETCH(QString, written);
    OneKind doc(kind, line);
    QGroupParam* p = doc.param();
    QVERIFY(p);
    // The casts are unchecked and rely on `kind` having made the object, which linesOfEachKind
    // confirms through subType(). A new kind in the table needs its own case here.
    switch (kind) {
    case QSubIntN:
        static_cast<QIntNParam*>(p)->setValue(index, value.toInt());
        break;
    case QSubFloatN:
        static_cast<QFloatNParam*>(p)->setValue(index, value.toDouble());
        break;
    case QSubFloat:
        static_cast<QFloatParam*>(p)->setValue(value.toDouble());
        break;
    case QSubInt:
        static_cast<QIntParam*>(p)->setValue(value.toInt());
        break;
    case QSubValue:
        static_cast<QValueParam*>(p)->setValue(value.toString());
        break;
    case QSubVersion:
        static_cast<QVersionParam*>(p)->setVersion(value.toUInt());
        break;
    case QSubFile:
        static_cast<QFileParam*>(p)->setPath(value.toString());
        break;
    default:
        QFAIL("no setter");
    }
    QCOMPARE(doc.document()->findBlockByNumber(1).text(), written);
    // The element holds what it wrote: a fresh parse of the line agrees
    // (floats keep their full value, the text six digits).
    if (kind == QSubFloat || kind == QSubFloatN)
        return;
    const QVariant held = p->getValue();
    doc.updateAllElements();
    // The parse has to reuse the same object, since p is read again right after it.
    QCOMPARE(doc.param(), p);
    QCOMPARE(p->getValue(), held);
}

void TestGroupParam::changeValueReportsNothing()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nSprite = kfm.sff\n"));
    auto* sprite = e.at<QFileParam>(1);
    QVERIFY(sprite);
    sprite->changeValue(QStringLiteral("x.sff"));
    QCOMPARE(e.document()->findBlockByNumber(1).text(), QStringLiteral("sprite = x.sff"));
    // changeValue() edits the text alone: right after the call the object still holds the old
    // path, and no batch, signal or notification has been raised.
    QCOMPARE(sprite->value, QStringLiteral("kfm.sff"));
    QVERIFY(e.batches.isEmpty());
    QVERIFY(e.updatedSignals.isEmpty());
    QVERIFY(notifications().isEmpty());
}

void TestGroupParam::commandFollowsEdits()
{
    Editor e;
    e.load(QStringLiteral("[Files]\ncommand = ~D, DF, F, x\n"));
    auto* cmd = e.at<QCommandParam>(1);
    QVERIFY(cmd);
    QCOMPARE(cmd->elements.size(), 4);
    QCOMPARE(cmd->length(), 4);
    // Column 10 is the first character after "command = ", and 12 is the length of "~D, DF, F, x",
    // so the whole command is replaced.
    e.type(e.pos(1, 10), 12, QStringLiteral(">~F"));
    QCOMPARE(e.at<QCommandParam>(1), cmd);
    QCOMPARE(cmd->elements.size(), 1);
    // length() is not the number of elements: this single element counts 3.
    QCOMPARE(cmd->length(), 3);
    QCOMPARE(cmd->elements[0].keys, quint32(QCommandElement::Forward));
    QCOMPARE(cmd->elements[0].modifiers,
        quint16(QCommandElement::Release | QCommandElement::NoneBetween));
    // "~" takes the number after it as its time, kept in 16 bits.
    e.type(e.pos(1, 10), 3, QStringLiteral("~65537a, /b"));
    QCOMPARE(cmd->elements.size(), 2);
    QCOMPARE(cmd->elements[0].time, quint16(1));
    QCOMPARE(cmd->elements[1].modifiers, quint16(QCommandElement::Hold));
    // 65537 is 65536 + 1, so 16 bits leave 1, and the text built from the element shows that 1
    // instead of the number typed.
    QCOMPARE(cmd->toString(), QStringLiteral("~1a, /b"));
}

void TestGroupParam::reusedParameterStartsAfresh()
{
    // A parameter given back keeps its old value in the pool; the next line
    // made from it must show only its own.
    {
        // The inner block matters: the first document must be gone before the second is built, or
        // there would be no returned parameter to reuse.
        OneKind first(QSubIntN, QStringLiteral("v = 1, 2, 3, 4, 5"));
        QVERIFY(first.param());
    }
    OneKind second(QSubIntN, QStringLiteral("v = 9"));
    auto* p = static_cast<QIntNParam*>(second.param());
    QCOMPARE(p->count, 1);
    // Looks past the count on purpose, at a place where the earlier line had stored 2.
    QCOMPARE(p->values[1], 0);
    QCOMPARE(p->group(), second.at<QParamGroup>(0));
    QCOMPARE(p->getValue(), QVariant(9));
}

QTEST_MAIN(TestGroupParam)
#include "tst_groupparam.moc"
