/*
 * These tests feed texts to the outline model, which builds two trees from them: the sections with
 * their entries, and the variables with the sections that use them. Tables compare both trees as
 * plain text dumps, reading the nodes directly. The other tests go through the item model
 * interface, which presents one of the two trees according to the mode that is set. Nodes come
 * from static pools shared by all outlines, so they are handed from one text to the next and
 * released after the last test.
 */
#include "text/mugenhier.h"

#include "corpus.h"
#include "foundation/iconman.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QIcon>
#include <QSignalSpy>
#include <QTest>

namespace {

// One line per entry: text, [kind], =value when there is one, @line;
// children indented by two blanks.
void dumpBlocks(const QBlockNode* node, int depth, QStringList& out)
{
    // The node passed in is not printed itself, just what lies below it, so the call with the root
    // puts the sections at depth 0. Each entry is followed by its own children, in the order of
    // the tree.
    for (const QBlockNode* child : node->children) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + child->text;
        line += QStringLiteral(" [%1]").arg(child->kind);
        if (!child->value.isEmpty())
            line += QStringLiteral(" =") + child->value;
        line += QStringLiteral(" @%1").arg(child->line);
        out << line;
        dumpBlocks(child, depth + 1, out);
    }
}

// Lines are joined without a final line break, so a tree without sections gives an empty string.
QString sectionDump(const QMugenSyntaxHierarchy& h)
{
    QStringList out;
    dumpBlocks(h.blockRoot, 0, out);
    return out.join(QLatin1Char('\n'));
}

// The variables that have uses, as "I5: 200" (group letter, number, the text
// of the section named by each use).
QString variableDump(const QMugenSyntaxHierarchy& h)
{
    QStringList out;
    // The tree has three fixed levels: group, number, use. Numbers without uses add no line, so
    // the dump is empty although the groups hold their full set of numbers.
    for (const QVarNode* group : h.varRoot->children)
        for (const QVarNode* number : group->children)
            for (const QVarNode* use : number->children)
                out << QStringLiteral("%1%2: %3")
                           .arg(group->number == 0 ? QLatin1Char('I') : QLatin1Char('F'))
                           .arg(number->number)
                           .arg(use->block->text);
    return out.join(QLatin1Char('\n'));
}

// A file of the sample content as the text document would hand it over.
QString corpusText(const QString& relative)
{
    QFile f(corpusPath(relative));
    // An unreadable file gives an empty text, which leaves the model without rows and so fails the
    // row check in corpus().
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(f.readAll());
    // The bytes are read as they are in the file, so the byte order mark and the carriage returns
    // have to go before the parser sees the lines.
    text.remove(QChar(0xFEFF));
    text.remove(QLatin1Char('\r'));
    return text;
}

const char* const Fixture = "x = 1\n" // 1
                            "[Statedef 200]\n" // 2
                            "type = S\n" // 3
                            "\n" // 4
                            "[State 200, 1]\n" // 5
                            "type = VarSet\n" // 6
                            "v = 5\n" // 7
                            "[Data]\n" // 8
                            "life = 1000 ; hp\n" // 9
                            "[BGdef 2]\n" // 10
                            "[Data]\n" // 11
                            "power = 3000\n"; // 12

} // namespace

class TestMugenOutline : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase();
    void sections_data();
    void sections();
    void variables_data();
    void variables();
    void lookups();
    void variablesModeData();
    void icons();
    void emptyTextEmptiesBothTrees();
    void textWithoutSections();
    void modelStaysConsistent();
    void reusedNodesStartClean();
    void corpus_data();
    void corpus();
};

// The pools are static and outlive the outlines in the tests; by now those outlines are all
// destroyed.
void TestMugenOutline::cleanupTestCase()
{
    QMugenSyntaxHierarchy::release();
}

void TestMugenOutline::sections_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("uniqueCommands");

    // The comment above a Statedef becomes part of its text. The dashed line is passed over and
    // the first one with words is used. The controller's kind is its type in lower case.
    QTest::newRow("comment names the statedef")
        << ";----------\n; Stand Light Punch\n[Statedef 200]\ntype = S\n"
           "[State 200, 1]\ntype = VarSet\nv = 5\n"
        << "200 - Stand Light Punch [s] @3\n  200, 1 [varset] @5" << 0;
    // The comment is not added when the header text already ends with it. With no type line the
    // kind of a Statedef is "s".
    QTest::newRow("rest already ends with the comment")
        << "; Punch\n[Statedef 200 Punch]\n" << "200 Punch [s] @2" << 0;
    // The comparison respects case, so "punch" is added behind "Punch".
    QTest::newRow("comment compared with case")
        << "; punch\n[Statedef 200 Punch]\n" << "200 Punch - punch [s] @2" << 0;
    QTest::newRow("first plain comment line of the block")
        << "; Name\n; more\n[Statedef 1]\n" << "1 - Name [s] @3" << 0;
    QTest::newRow("blank line drops the comment") << "; Old\n\n[Statedef 1]\n" << "1 [s] @3" << 0;
    QTest::newRow("comment after a body names the next section")
        << "[Statedef 1]\ntype = S ; not this\n; Next\n[Statedef 2]\n"
        << "1 [s] @1\n2 - Next [s] @4" << 0;
    // The kind comes from the type line alone: physics = S does not change the "a".
    QTest::newRow("statedef type and controller kind")
        << "[Statedef 1000]\ntype = A\nphysics = S\n[State 1000, 0]\ntype = VarSet\n"
        << "1000 [a] @1\n  1000, 0 [varset] @4" << 0;
    QTest::newRow("controller without type") << "[Statedef 1]\n[State 1, 0]\ntrigger1 = 1\n"
                                              << "1 [s] @1\n  1, 0 [] @2" << 0;
    // With no Statedef to hang under, the controller becomes an entry of the top level.
    QTest::newRow("controller before any statedef")
        << "[State -1, x]\ntype = Null\n" << "-1, x [null] @1" << 0;
    QTest::newRow("animation frames are not read")
        << "[Begin Action 200]\nClsn2: 1\n0,0, 0,0, 5\n"
        << "Begin Action 200 [anim] @1" << 0;
    QTest::newRow("first header word only")
        << "[Select Info]\nrows = 2\n" << "Select [select] @1\n  rows [] =2 @2" << 0;
    // Two blanks stand before the "@2": the first belongs to the value, which runs up to the
    // semicolon, the second is written by the dump.
    QTest::newRow("value kept up to the comment")
        << "[Data]\nlife = 1000 ; hit points\n" << "Data [const] @1\n  life [] =1000  @2" << 0;
    QTest::newRow("quoted value without quotes")
        << "[Info]\nname = \"Kung Fu Man\" ;x\n" // the blank before the comment stays
        << "Info [info] @1\n  name [] =Kung Fu Man  @2" << 0;
    // In a constant section a name without an equals sign takes the complete next line as its
    // value, so yscale gets no entry. The Files row below shows the opposite: there sprite has no
    // value and snd keeps its entry.
    QTest::newRow("lone constant takes the next line")
        << "[Size]\nxscale\nyscale = 1\n" << "Size [const] @1\n  xscale [] =yscale = 1 @2" << 0;
    QTest::newRow("key without equals has no value")
        << "[Files]\nsprite\nsnd = kfm.snd\n"
        << "Files [files] @1\n  sprite [] @2\n  snd [] =kfm.snd @3" << 0;
    // The line "-5" ends the reading of the body, so attack is missing from the result. The search
    // for headers goes on and finds Size.
    QTest::newRow("body ends at a line without identifier")
        << "[Data]\nlife = 1\n-5\nattack = 2\n[Size]\n"
        << "Data [const] @1\n  life [] =1 @2\nSize [const] @5" << 0;
    QTest::newRow("text before the first section")
        << "x = 1\n; c\n\n[Files]\ncmd = kfm.cmd\n" << "Files [files] @4\n  cmd [] =kfm.cmd @5" << 0;
    // The quoted text itself is the entry, without a value. The second line has no quoted text and
    // is left out.
    QTest::newRow("quotes")
        << "[Quotes]\nvictory1 = \"Yes\"\nvictory2 = 3\nvictory3 = \"No\"\n"
        << "Quotes [quote] @1\n  Yes [] @2\n  No [] @4" << 0;
    QTest::newRow("quote line without value keeps the next")
        << "[Quotes]\nvictory1 =\nvictory2 = \"Two\"\n" << "Quotes [quote] @1\n  Two [] @3" << 0;
    // All Command sections gather under one group at the place of the first, even those behind the
    // Statedef. The four entries carry three different names, "a", "A" and the empty one, so the
    // count is 3.
    QTest::newRow("commands grouped where the first stands")
        << "[Remap]\nx = x\n[Command]\nname = \"a\"\ncommand = x\n[Statedef -1]\n"
           "[Command]\nname = \"a\"\n[Command]\nname = \"A\"\n[Command]\ncommand = y\n"
        << "Remap [remap] @1\n  x [] =x @2\nCommands [commands] @3\n  a [command] @3\n"
           "  a [command] @7\n  A [command] @9\n   [command] @11\n-1 [s] @6"
        << 3;
}

void TestMugenOutline::sections()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, uniqueCommands);
    QMugenSyntaxHierarchy h;
    h.fromText(text);
    QCOMPARE(sectionDump(h), expected);
    QCOMPARE(h.uniqueCommands, uniqueCommands);
}

void TestMugenOutline::variables_data()
{
    QTest::addColumn<QString>("body"); // controller lines under [Statedef 200] [State 200, 1]
    QTest::addColumn<QString>("expected");

    // A use is named after the Statedef around the controller, not after the controller, hence
    // "200" and not "200, 1".
    QTest::newRow("v sets an integer") << "type = VarSet\nv = 5" << "I5: 200";
    QTest::newRow("fv sets a float") << "type = VarSet\nfv = 5" << "F5: 200";
    QTest::newRow("var(n) key") << "type = VarAdd\nvar(3) = 1" << "I3: 200";
    QTest::newRow("fvar(n) key") << "type = ParentVarSet\nfvar(2) = 1.5" << "F2: 200";
    QTest::newRow("only the first set line counts")
        << "type = VarRandom\nv = 1\nv = 2" << "I1: 200";
    // The lines are read in order, so the type has to be known before a v line can count.
    QTest::newRow("type after the value") << "v = 5\ntype = VarSet" << "";
    QTest::newRow("other types set nothing") << "type = ChangeState\nv = 5" << "";
    // Both ends belong to the range: 2 to 4 gives three uses.
    QTest::newRow("range") << "type = VarRangeSet\nfirst = 2\nlast = 4"
                           << "I2: 200\nI3: 200\nI4: 200";
    // The presence of fvalue turns the range into one of float variables.
    QTest::newRow("float range") << "type = VarRangeSet\nfvalue = 0\nfirst = 2\nlast = 3"
                                 << "F2: 200\nF3: 200";
    // Integer variables run from 0 to 59, so of this huge range only 58 and 59 remain.
    QTest::newRow("range numbers past the group are dropped")
        << "type = VarRangeSet\nfirst = 58\nlast = 2000000000" << "I58: 200\nI59: 200";
    // 2147483647 is the largest 32-bit int: a counter that stepped past the end of this range
    // would overflow. The range lies outside the group and must yield nothing.
    QTest::newRow("range from the largest integer")
        << "type = VarRangeSet\nfirst = 2147483647\nlast = 2147483647" << "";
    QTest::newRow("range from far below the group")
        << "type = VarRangeSet\nfirst = -2000000000\nlast = 1" << "I0: 200\nI1: 200";
    QTest::newRow("float numbers past 39 are dropped") << "type = VarSet\nfv = 45" << "";
    // An assignment inside an expression counts whatever the controller's type is.
    QTest::newRow("assignment in a trigger")
        << "type = ChangeState\ntrigger1 = (var(12) := 3) || 1" << "I12: 200";
    // The first number is past 59, and the second name starts with a capital; neither is recorded.
    QTest::newRow("assignments are case-sensitive and bounded")
        << "type = Null\ntrigger1 = var(75) := 1 || Var(12) := 1" << "";
    QTest::newRow("two assignments on a line")
        << "type = Null\ntrigger1 = var(1) := 1 && var( 2 ) :=2" << "I1: 200\nI2: 200";
    QTest::newRow("assignment in a comment is not seen")
        << "type = Null\ntrigger1 = 1 ; var(4) := 1" << "";
}

void TestMugenOutline::variables()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    QMugenSyntaxHierarchy h;
    h.fromText(QStringLiteral("[Statedef 200]\n[State 200, 1]\n") + body + QLatin1Char('\n'));
    QCOMPARE(variableDump(h), expected);
}

void TestMugenOutline::lookups()
{
    QMugenSyntaxHierarchy h;
    h.fromText(QString::fromLatin1(Fixture));

    QVERIFY(!h.indexInLine(0).isValid()); // before the first section
    // A line without an entry of its own leads to the entry around it: the header and the blank
    // line to the Statedef, the v line to its controller.
    QCOMPARE(h.data(h.indexInLine(1)).toString(), QStringLiteral("200")); // the header line
    QCOMPARE(h.data(h.indexInLine(3)).toString(), QStringLiteral("200")); // blank line in it
    const QModelIndex controller = h.indexInLine(6);
    QCOMPARE(h.data(controller).toString(), QStringLiteral("200, 1"));
    QCOMPARE(h.lineNo(controller), 5);
    QCOMPARE(h.data(h.parent(controller)).toString(), QStringLiteral("200"));
    const QModelIndex key = h.indexInLine(8);
    QCOMPARE(h.data(key).toString(), QStringLiteral("life"));
    QCOMPARE(h.lineNo(key), 9);
    // Lines count from 1, so 0 is free to mean "no line".
    QCOMPARE(h.lineNo(QModelIndex()), 0);

    // Sections are known by the first word of their header, compared without regard to case. The
    // whole header "BGdef 2" is therefore not found, and a leading blank is not trimmed away.
    QVERIFY(h.sectionExists(QStringLiteral("bgdef")));
    QVERIFY(!h.sectionExists(QStringLiteral("BGdef 2")));
    QVERIFY(!h.sectionExists(QStringLiteral(" data")));
    // The blank in front of the comment is part of the value here too.
    QCOMPARE(h.findValue(QStringLiteral("data"), QStringLiteral("LIFE")), QStringLiteral("1000 "));
    // A later section of the same name is searched when the first lacks the key.
    QCOMPARE(h.findValue(QStringLiteral("DATA"), QStringLiteral("power")), QStringLiteral("3000"));
    // A null string tells a missing key from one with an empty value.
    QVERIFY(h.findValue(QStringLiteral("data"), QStringLiteral("attack")).isNull());

    QCOMPARE(h.flags(key), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(h.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!h.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    QCOMPARE(h.data(key, Qt::ToolTipRole).toString(), QStringLiteral("life"));
    QVERIFY(!h.data(key, Qt::EditRole).isValid());
}

void TestMugenOutline::variablesModeData()
{
    QMugenSyntaxHierarchy h;
    h.fromText(QString::fromLatin1(Fixture));
    h.setMode(QSyntaxHierarchyVariables);
    QCOMPARE(h.rowCount(), 2);
    const QModelIndex integers = h.index(0, 0);
    const QModelIndex floats = h.index(1, 0);
    QCOMPARE(h.data(integers).toString(), QStringLiteral("Integer"));
    QCOMPARE(h.data(floats).toString(), QStringLiteral("Float"));
    // Every number has its row, used or not: 60 for the integers and 40 for the floats.
    QCOMPARE(h.rowCount(integers), 60);
    QCOMPARE(h.rowCount(floats), 40);
    const QModelIndex five = h.index(5, 0, integers);
    QCOMPARE(h.data(five, Qt::ToolTipRole).toString(), QStringLiteral("5"));
    QCOMPARE(h.rowCount(five), 1);
    const QModelIndex use = h.index(0, 0, five);
    QCOMPARE(h.data(use).toString(), QStringLiteral("200"));
    // The line is that of the Statedef header, 2, and not that of "v = 5". Numbers and groups
    // stand for no line and give 0.
    QCOMPARE(h.lineNo(use), 2);
    QCOMPARE(h.lineNo(five), 0);
    QCOMPARE(h.lineNo(integers), 0);
    QCOMPARE(h.parent(use), five);
    QVERIFY(!h.data(use, Qt::DecorationRole).isValid());

    // The mode survives a rebuild.
    h.fromText(QString::fromLatin1(Fixture));
    QCOMPARE(h.mode(), QSyntaxHierarchyVariables);
    QCOMPARE(h.rowCount(), 2);
    h.setMode(QSyntaxHierarchySections);
    // Back to the four sections of the fixture: 200, Data, BGdef and the second Data.
    QCOMPARE(h.rowCount(), 4);
}

void TestMugenOutline::icons()
{
    QMugenSyntaxHierarchy h;
    h.fromText(QStringLiteral("[Statedef 1]\n[State 1, 0]\ntype = VarSet\n"));
    const QModelIndex controller = h.index(0, 0, h.index(0, 0));
    QVERIFY(!h.data(controller, Qt::DecorationRole).isValid()); // no icon manager yet

    // The directory does not exist, so there are no icon files to load and the test depends on no
    // installed set.
    QIconManager icons(QStringLiteral("/nonexistent/iconsets"));
    icons.current = QStringLiteral("Classic");
    iconMan = &icons;
    const QVariant icon = h.data(controller, Qt::DecorationRole);
    // The global pointer is reset before the first check, because a failing QVERIFY returns at
    // once and would leave it pointing to the destroyed local manager.
    iconMan = nullptr;
    QVERIFY(icon.canConvert<QIcon>());
    // The lookup records names the set does not map.
    QVERIFY(icons.icons.contains(QStringLiteral("st_varset")));
    QVERIFY(icons.icons.value(QStringLiteral("st_varset")).isEmpty());
}

void TestMugenOutline::emptyTextEmptiesBothTrees()
{
    QMugenSyntaxHierarchy h;
    h.fromText(QStringLiteral("[Command]\nname = \"a\"\n"));
    QCOMPARE(h.uniqueCommands, 1);
    // The spies are created after the first text, so they count the signals of the second call
    // alone.
    QSignalSpy updated(&h, &QSyntaxHierarchy::updated);
    QSignalSpy inserted(&h, &QAbstractItemModel::rowsInserted);
    h.fromText(QString());
    QCOMPARE(updated.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(h.rowCount(), 0);
    QVERIFY(h.varRoot->children.isEmpty());
    // The empty text clears the nodes but leaves the count of commands at its last value.
    QCOMPARE(h.uniqueCommands, 1);
    h.setMode(QSyntaxHierarchyVariables);
    QCOMPARE(h.rowCount(), 0);
}

void TestMugenOutline::textWithoutSections()
{
    QMugenSyntaxHierarchy h;
    QSignalSpy updated(&h, &QSyntaxHierarchy::updated);
    h.fromText(QStringLiteral("; only a comment\nx = 1\n"));
    // Text without a header still goes through a complete build: it is announced with one signal,
    // and both variable groups are filled with their numbers, though none has a use.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(h.rowCount(), 0);
    QCOMPARE(h.varRoot->children.size(), 2);
    QCOMPARE(h.varRoot->children[0]->children.size(), 60);
    QCOMPARE(h.varRoot->children[1]->children.size(), 40);
    QCOMPARE(variableDump(h), QString());
}

void TestMugenOutline::modelStaysConsistent()
{
    QMugenSyntaxHierarchy h;
    // The tester follows the model's signals and checks its structure after each change, reporting
    // failures to Qt Test itself, so the test has no comparisons of its own. The steps rebuild in
    // both modes, set the same mode twice, and empty the model before changing the mode.
    QAbstractItemModelTester tester(&h, QAbstractItemModelTester::FailureReportingMode::QtTest);
    h.fromText(QString::fromLatin1(Fixture));
    h.setMode(QSyntaxHierarchyVariables);
    h.fromText(QStringLiteral("[Statedef 1]\n[State 1, 0]\ntype = VarSet\nfv = 1\n"));
    h.setMode(QSyntaxHierarchySections);
    h.setMode(QSyntaxHierarchySections);
    h.fromText(QString::fromLatin1(Fixture));
    h.fromText(QString());
    h.setMode(QSyntaxHierarchyVariables);
    h.fromText(QStringLiteral("x"));
}

void TestMugenOutline::reusedNodesStartClean()
{
    QMugenSyntaxHierarchy h;
    h.fromText(QStringLiteral("[Command]\nname = \"old\"\n[Data]\nlife = 1\n[Statedef 7]\n"
                              "[State 7, 1]\ntype = VarSet\nv = 3\n"));
    // The pool sizes after the first text. The second text needs no more nodes than the first, so
    // the sizes must not grow.
    const qsizetype blocks = QMugenSyntaxHierarchy::blockAlloc.objects.size();
    const qsizetype vars = QMugenSyntaxHierarchy::varAlloc.objects.size();

    // Every node of the second text comes from the pool, as it was given back.
    h.fromText(QStringLiteral("[Command]\ncommand = a\n[Data]\n[Statedef 8]\n[State 8, 1]\n"
                              "type = VarSet\nv = 4\n"));
    QCOMPARE(QMugenSyntaxHierarchy::blockAlloc.objects.size(), blocks);
    QCOMPARE(QMugenSyntaxHierarchy::varAlloc.objects.size(), vars);
    // The command has no name line now. Its empty text, which leaves the indent and the blank
    // before the bracket, shows that "old" was cleared from the node. Data must likewise have lost
    // its "life" child.
    QCOMPARE(sectionDump(h), QStringLiteral("Commands [commands] @1\n   [command] @1\nData [const] @3\n"
                                         "8 [s] @4\n  8, 1 [varset] @5"));
    QCOMPARE(variableDump(h), QStringLiteral("I4: 8"));
    for (const QVarNode* group : h.varRoot->children)
        for (const QVarNode* number : group->children) {
            // A node from the pool may have served on another level before. A number has no
            // section and a use has no number of its own, so those fields must be back at null and
            // -1.
            QVERIFY(!number->block);
            for (const QVarNode* use : number->children)
                QCOMPARE(use->number, -1);
        }
}

void TestMugenOutline::corpus_data()
{
    QTest::addColumn<QString>("file");
    // Besides being the expected number of commands, 0 selects the other branch in corpus(), which
    // looks for constants.
    QTest::addColumn<int>("commands");
    QTest::newRow("kfm.cns") << "mugen11a/chars/kfm/kfm.cns" << 0;
    QTest::newRow("kfm.cmd") << "mugen11a/chars/kfm/kfm.cmd" << 37;
}

void TestMugenOutline::corpus()
{
    QFETCH(QString, file);
    QFETCH(int, commands);
    TQ_REQUIRE_CORPUS(file);
    QMugenSyntaxHierarchy h;
    QAbstractItemModelTester tester(&h, QAbstractItemModelTester::FailureReportingMode::QtTest);
    h.fromText(corpusText(file));
    QVERIFY(h.rowCount() > 0);
    if (commands > 0) {
        QVERIFY(h.sectionExists(QStringLiteral("Commands")));
        // The group is searched by its kind since its row depends on which sections stand above
        // it.
        const QBlockNode* group = nullptr;
        for (const QBlockNode* node : h.blockRoot->children)
            if (node->kind == QLatin1String("commands"))
                group = node;
        QVERIFY(group);
        QCOMPARE(int(group->children.size()), commands);
        // Several Command sections may share one name, so the number of different names can be
        // lower than that of the entries, but not higher.
        QVERIFY(h.uniqueCommands > 0 && h.uniqueCommands <= commands);
    } else {
        QCOMPARE(h.findValue(QStringLiteral("Data"), QStringLiteral("life")), QStringLiteral("1000"));
        QVERIFY(h.sectionExists(QStringLiteral("Size")));
    }
    h.setMode(QSyntaxHierarchyVariables);
    QCOMPARE(h.rowCount(), 2);
}

QTEST_MAIN(TestMugenOutline)
#include "tst_mugenoutline.moc"
