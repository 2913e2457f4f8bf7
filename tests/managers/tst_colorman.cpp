/*
 * Tests a manager that reads and writes sets of named colours as XML files in a folder, and shows
 * the colours as a list model. Apart from the test of inverseColor(), the tests build their own
 * manager on a temporary folder; files that should appear in names are written before it is built.
 * load() fills the colors table and sets current, and save() and data() then work from that table,
 * so a failed load shows up in the list as well.
 */
#include "filebytes.h"
#include "managers/colorman.h"
#include "promptrecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Written as the writer writes it, so that a load and a save give it back.
const QByteArray golden = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<colors>\n"
                          "    <color name=\"back_start\" value=\"10,20,30\" bold=\"false\" italic=\"false\"/>\n"
                          "    <color name=\"block_range\" value=\"240,240,255\"/>\n"
                          "    <color name=\"clsn1\" value=\"255,0,0\" bold=\"false\" italic=\"false\"/>\n"
                          "    <color name=\"comment\" value=\"0,128,0\" bold=\"false\" italic=\"true\"/>\n"
                          "    <color name=\"keyword\" value=\"0,0,255\" bold=\"true\" italic=\"false\"/>\n"
                          "    <color name=\"line\" value=\"255,255,200\"/>\n"
                          "    <color name=\"paren_range\" value=\"200,255,200\"/>\n"
                          "</colors>\n";

} // namespace

class TestColorMan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Deleting the QTemporaryDir removes the folder and the files in it. QtTest calls init() and
    // cleanup() round each data row too, so rows can't see each other's files.
    void cleanup() { delete dir; }

    void roundTripsThroughTheWriter();
    void readsValues_data();
    void readsValues();
    void loadsOnlyWhenAsked();
    void failedLoadsEmptyTheTable_data();
    void failedLoadsEmptyTheTable();
    void malformedFileKeepsEarlierEntries();
    void listsCustomFirstAndOnce();
    void listModel();
    void inverseColor_data();
    void inverseColor();

private:
    QTemporaryDir* dir = nullptr;
};

void TestColorMan::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
}

void TestColorMan::roundTripsThroughTheWriter()
{
    // load() takes the name without folder or suffix: "Set" is looked up as Set.xml.
    QVERIFY(writeFile(dir->filePath("Set.xml"), golden));
    QColorsetManager man(dir->path());
    QVERIFY(man.load("Set", false));
    QCOMPARE(man.colors.size(), 7);
    QCOMPARE(man.colors["keyword"].color, QColor(0, 0, 255));
    QVERIFY(man.colors["keyword"].bold);
    QVERIFY(man.colors["comment"].italic);

    const QString out = dir->filePath("out/Copy.xml");
    {
        PromptRecorder prompts;
        QVERIFY(!man.save(out, false)); // no such folder
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Critical);
    }
    QVERIFY(QDir(dir->path()).mkpath("out"));
    // The same call that failed above succeeds once the folder exists, so save() doesn't create
    // folders itself.
    QVERIFY(man.save(out, false));
    // Compared byte for byte: order, indentation and the missing style attributes of block_range,
    // line and paren_range all have to survive.
    QCOMPARE(readAll(out), golden);
    QCOMPARE(man.current, QStringLiteral("Set"));

    // With true the saved file becomes the current set, named without its suffix, and joins names.
    // With false, as above, current stays "Set".
    QVERIFY(man.save(dir->filePath("Mine.xml"), true));
    QCOMPARE(man.current, QStringLiteral("Mine"));
    QVERIFY(man.names.contains("Mine"));
}

void TestColorMan::readsValues_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    QTest::newRow("plain") << QByteArray("value=\"1,2,3\" bold=\"true\" italic=\"true\"") << true
                           << QColor(1, 2, 3) << true << true;
    // The comparison is case-sensitive, so the colour is read but neither style is switched on.
    QTest::newRow("capital TRUE is not true")
        << QByteArray("value=\"255,0,0\" bold=\"TRUE\" italic=\"True\"") << true
        << QColor(255, 0, 0) << false << false;
    QTest::newRow("no style attributes") << QByteArray("value=\"0,0,0\"") << true
                                         << QColor(0, 0, 0) << false << false;
    // Three digits reach 999; the component stays a colour.
    QTest::newRow("above 255 is clamped") << QByteArray("value=\"300,999,7\"") << true
                                          << QColor(255, 255, 7) << false << false;
    // This row and the three after it must leave no entry at all, not a black one, so their colour
    // and style columns are never compared.
    QTest::newRow("blanks after commas") << QByteArray("value=\"1, 2, 3\"") << false << QColor()
                                         << false << false;
    QTest::newRow("four groups") << QByteArray("value=\"1,2,3,4\"") << false << QColor() << false
                                 << false;
    // Digits are counted, not the value: 999 is accepted and clamped in a row above, while 1000
    // has one digit too many.
    QTest::newRow("four digits") << QByteArray("value=\"1000,2,3\"") << false << QColor() << false
                                 << false;
    QTest::newRow("no value") << QByteArray("bold=\"true\"") << false << QColor() << false << false;
}

void TestColorMan::readsValues()
{
    QFETCH(QByteArray, element);
    QFETCH(bool, read);
    QFETCH(QColor, color);
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    // The colour sits inside a group element, so the reader also has to find entries that aren't
    // direct children of the root.
    QVERIFY(writeFile(dir->filePath("Set.xml"),
        "<colors><group><color name=\"string\" " + element + "/></group></colors>"));
    QColorsetManager man(dir->path());
    QVERIFY(man.load("Set", false));
    // Asked with contains(), since looking a missing key up with [] would insert it. load() itself
    // succeeds even when the value is rejected.
    QCOMPARE(man.colors.contains("string"), read);
    if (!read)
        return;
    const QSyntaxColor c = man.colors.value("string");
    QCOMPARE(c.color, color);
    QCOMPARE(c.bold, bold);
    QCOMPARE(c.italic, italic);
}

void TestColorMan::loadsOnlyWhenAsked()
{
    QVERIFY(writeFile(dir->filePath("Set.xml"),
        "<colors><color name=\"number\" value=\"1,1,1\"/>"
        "<color name=\"number\" value=\"2,2,2\"/></colors>"));
    QColorsetManager man(dir->path());
    QVERIFY(man.load("Set", false));
    QCOMPARE(man.colors["number"].color, QColor(2, 2, 2)); // the later one wins
    // A change made only in memory serves as a marker: it survives if load() skips the file and is
    // lost if the file is read again.
    man.colors["number"].color = Qt::red;

    // The set is already current, so load() returns false and leaves the table alone. Passing true
    // forces a fresh read, which brings 2,2,2 back.
    QVERIFY(!man.load("Set", false));
    QCOMPARE(man.colors["number"].color, QColor(Qt::red));
    QVERIFY(man.load("Set", true));
    QCOMPARE(man.colors["number"].color, QColor(2, 2, 2));
}

void TestColorMan::failedLoadsEmptyTheTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("Missing");
    QTest::newRow("foreign root") << QStringLiteral("Foreign");
    QTest::newRow("outside the folder") << QStringLiteral("../Set");
    // Both names with dots must be refused by load(), although "../Set" leads to a valid set in
    // the parent folder.
    QTest::newRow("dot dot") << QStringLiteral("..");
}

void TestColorMan::failedLoadsEmptyTheTable()
{
    QFETCH(QString, name);
    // A set beside the folder, that "../Set" would reach.
    QVERIFY(writeFile(dir->filePath("Set.xml"), golden));
    QVERIFY(QDir(dir->path()).mkpath("sets"));
    QColorsetManager man(dir->filePath("sets"));
    // Written after the manager was built: load() goes to the file, not to a listing taken
    // earlier.
    QVERIFY(writeFile(dir->filePath("sets/Set.xml"), golden));
    QVERIFY(writeFile(dir->filePath("sets/Foreign.xml"), "<colorset/>"));
    // The table has to be filled first, or finding it empty after the failed load would prove
    // nothing.
    QVERIFY(man.load("Set", false));

    QVERIFY(!man.load(name, false));
    QVERIFY(man.colors.isEmpty());
    // The colours are gone, yet current still names the last set that loaded.
    QCOMPARE(man.current, QStringLiteral("Set"));
    QCOMPARE(man.data(man.index(0)).isValid(), false); // the list shows nothing
}

void TestColorMan::malformedFileKeepsEarlierEntries()
{
    QVERIFY(writeFile(dir->filePath("Set.xml"),
        "<colors><color name=\"line\" value=\"1,1,1\"/><color name=</colors>"));
    QColorsetManager man(dir->path());
    PromptRecorder prompts;
    // An XML error part way counts as a load: the user gets one message, "line" from before the
    // error stays and current is set.
    QVERIFY(man.load("Set", false));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("XML Error"));
    QCOMPARE(man.colors.keys(), QStringList{"line"});
    QCOMPARE(man.current, QStringLiteral("Set"));
}

void TestColorMan::listsCustomFirstAndOnce()
{
    // Empty files will do, as the listing goes by file name and doesn't need valid content. The
    // directory folder.xml must not appear.
    QVERIFY(writeFile(dir->filePath("Zeta.xml"), ""));
    QVERIFY(writeFile(dir->filePath("Custom.xml"), ""));
    QVERIFY(writeFile(dir->filePath("Alpha.set.xml"), ""));
    QVERIFY(writeFile(dir->filePath("notes.txt"), ""));
    QVERIFY(QDir(dir->path()).mkpath("folder.xml"));
    QColorsetManager man(dir->path());
    // By name with case: capitals first. Any suffix counts, but only the last
    // one is taken off.
    QCOMPARE(man.names, (QStringList{"Custom", "Alpha.set", "Zeta", "notes"}));
    QCOMPARE(man.count(), 4);
    // By name alone "Custom" would come between "Alpha.set" and "Zeta"; it is taken out of that
    // place and put first.
    QCOMPARE(man[0], QStringLiteral("Custom"));
}

void TestColorMan::listModel()
{
    QColorsetManager man(dir->path());
    // The folder is empty and the row count is still 19: the rows are a fixed set of keys, not the
    // entries that a file happens to hold.
    QCOMPARE(man.rowCount(), 19);
    QCOMPARE(QColorsetManager::name(0), QStringLiteral("comment"));
    QCOMPARE(QColorsetManager::name(12), QStringLiteral("line"));
    QCOMPARE(QColorsetManager::name(18), QStringLiteral("clsn2def"));
    // Rows run from 0 to 18, and a row on either side gives an empty name.
    QVERIFY(QColorsetManager::name(19).isEmpty());
    QVERIFY(QColorsetManager::name(-1).isEmpty());

    // As the users fill the table by looking their keys up.
    for (int row = 0; row < 19; ++row)
        man.colors[QColorsetManager::name(row)].color = QColor(0, 0, 200);
    man.colors["comment"].color = QColor(0, 128, 0);
    man.colors["line"].color = QColor(250, 250, 250);

    QCOMPARE(man.data(man.index(0)).toString(), QStringLiteral("Comments"));
    QCOMPARE(man.data(man.index(0), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    QVERIFY(!man.data(man.index(0), Qt::BackgroundRole).isValid());
    QCOMPARE(man.data(man.index(9)).toString(), QStringLiteral("Matched parenthesis"));
    QVERIFY(!man.data(man.index(9), Qt::BackgroundRole).isValid());

    QCOMPARE(man.data(man.index(12)).toString(), QStringLiteral("Line highlight"));
    // This row shows its colour as the background, and the text takes the contrasting colour:
    // black on the light 250 grey here, white on the dark blue of row 15 below. Rows 0 and 9 set
    // no background.
    QCOMPARE(man.data(man.index(12), Qt::BackgroundRole).value<QColor>(), QColor(250, 250, 250));
    QCOMPARE(man.data(man.index(12), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QCOMPARE(man.data(man.index(15), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    QCOMPARE(man.data(man.index(18)).toString(), QStringLiteral("CLSN 2 Default"));
    QVERIFY(!man.data(man.index(0), Qt::ToolTipRole).isValid());
}

void TestColorMan::inverseColor_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("inverse");
    QTest::newRow("green") << QColor(0, 255, 0) << QColor(Qt::black);
    QTest::newRow("blue") << QColor(0, 0, 255) << QColor(Qt::white);
    // The weights 299, 587 and 114 add up to 1000, so a grey weighs a thousand times its level:
    // 131 gives 131000 and black, 130 gives 130000 and white.
    QTest::newRow("just above the threshold") << QColor(131, 131, 131) << QColor(Qt::black);
    QTest::newRow("below the threshold") << QColor(130, 130, 130) << QColor(Qt::white);
    // 299 * 1 + 587 * 222 + 114 * 5 = 131183; 299 * 0 + 587 * 223 + 0 = 130901
    QTest::newRow("mixed above") << QColor(1, 222, 5) << QColor(Qt::black);
    QTest::newRow("mixed below") << QColor(0, 223, 0) << QColor(Qt::white);
}

void TestColorMan::inverseColor()
{
    QFETCH(QColor, color);
    QFETCH(QColor, inverse);
    // The leading :: reaches the free function; the plain name would find this test method
    // instead.
    QCOMPARE(::inverseColor(color), inverse);
}

QTEST_MAIN(TestColorMan)
#include "tst_colorman.moc"
