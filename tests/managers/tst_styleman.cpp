/*
 * Checks how a style's sheet becomes the application's style sheet. prepare() is tested alone on
 * strings: bracketed numbers are scaled by dpi / 96 and each lower-case url( gets the style
 * folder's path. The other tests build style folders with makeSheet() in a temporary directory,
 * point a QStylesheetManager at it, and compare its list, its current name and the sheet that
 * apply() leaves on qApp. That sheet and the dpi source outlive a single test, so init() and
 * cleanup() reset both around each one.
 */
#include "filebytes.h"
#include "managers/screendpi.h"
#include "managers/styleman.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestStyleMan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void scalesBracketedNumbers_data();
    void scalesBracketedNumbers();
    void rewritesUrls_data();
    void rewritesUrls();
    void listsEverySubFolder();
    void appliesScaledSheetWithAbsoluteUrls();
    void sameNameIsNotReadAgain();
    void unknownNameKeepsTheSheet();
    void folderWithoutSheet();

private:
    void makeSheet(const QString& name, const QByteArray& css);

    // Made anew by init() for each test and data row, as one TestStyleMan object runs them all.
    // Deleting it removes the folders from disk.
    QTemporaryDir* dir = nullptr;
};

void TestStyleMan::init()
{
    dir = new QTemporaryDir;
    qApp->setStyleSheet(QString());
    // A fixed 120 dpi makes apply() scale by 1.25 whatever screen runs the test, so [96] has to
    // come out as 120.
    setScreenDpiSource([] { return 120; });
}

void TestStyleMan::cleanup()
{
    setScreenDpiSource(nullptr);
    qApp->setStyleSheet(QString());
    delete dir;
}

// Writes one style's sheet, replacing an earlier one. A null css makes the folder alone, which
// gives a style without a sheet; an empty but non-null array would still write a file.
void TestStyleMan::makeSheet(const QString& name, const QByteArray& css)
{
    QVERIFY(QDir(dir->path()).mkpath(name));
    if (css.isNull())
        return;
    QVERIFY(writeFile(dir->filePath(name + "/Stylesheet.css"), css));
}

void TestStyleMan::scalesBracketedNumbers_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scaled");

    QTest::newRow("120 dpi") << 120 << "a: [9]; b: [80];" << "a: 11; b: 100;";
    // The fraction is dropped, not rounded: 1 * 144 / 96 = 1.5 gives 1.
    QTest::newRow("144 dpi") << 144 << "[12] [1] [0]" << "18 1 0";
    QTest::newRow("96 dpi drops the brackets") << 96 << "[7][13]" << "713";
    QTest::newRow("unit after the number") << 144 << "width: [12]px;" << "width: 18px;";
    QTest::newRow("not only digits") << 144 << "[-1] [1.5] [ 2] [a] []"
                                     << "[-1] [1.5] [ 2] [a] []";
    // Only the innermost pair belongs to the number: [3] becomes 6 and the outer brackets stay.
    QTest::newRow("nested brackets") << 192 << "[[3]]" << "[6]";
    // An inserted number is never scanned again.
    QTest::newRow("result looks bracketed") << 192 << "[[[4]]]" << "[[8]]";
    QTest::newRow("too large for an int") << 120 << "[99999999999]" << "0";
    // 2147483647 * 2 does not fit in 32 bits, so the product has to be worked out in a wider type.
    QTest::newRow("largest int") << 192 << "[2147483647]" << "4294967294";
}

void TestStyleMan::scalesBracketedNumbers()
{
    QFETCH(int, dpi);
    QFETCH(QString, text);
    QFETCH(QString, scaled);
    QCOMPARE(QStylesheetManager::prepare(text, dpi, "/s/X"), scaled);
}

void TestStyleMan::rewritesUrls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rewritten");
    QTest::newRow("unquoted") << "image: url(arrow.png);" << "image: url(/s/X/arrow.png);";
    QTest::newRow("twice") << "url(a.png) url(b.png)" << "url(/s/X/a.png) url(/s/X/b.png)";
    QTest::newRow("quoted gets the prefix before the quote")
        << "url(\"a.png\")" << "url(/s/X/\"a.png\")";
    QTest::newRow("upper case is left") << "URL(a.png)" << "URL(a.png)";
}

void TestStyleMan::rewritesUrls()
{
    QFETCH(QString, text);
    QFETCH(QString, rewritten);
    QCOMPARE(QStylesheetManager::prepare(text, 96, "/s/X"), rewritten);
}

void TestStyleMan::listsEverySubFolder()
{
    makeSheet("b", "x");
    // Made after b and without a sheet: it must be listed all the same, and in name order.
    makeSheet("a", QByteArray());
    makeSheet(".hidden", "x");
    QStylesheetManager man(dir->path());
    QCOMPARE(man.names, (QStringList{"a", "b"}));
    QCOMPARE(man.count(), 2);
    QCOMPARE(man[0], QStringLiteral("a"));
    QVERIFY(man.current.isEmpty());

    makeSheet("c", "x");
    // The list is a snapshot: a new folder counts only after update().
    QCOMPARE(man.count(), 2);
    man.update();
    QCOMPARE(man.count(), 3);
    QCOMPARE(QStylesheetManager(dir->filePath("none")).count(), 0);
}

void TestStyleMan::appliesScaledSheetWithAbsoluteUrls()
{
    makeSheet("Classic", "QToolButton { width: [9]px; image: url(img/arrow.png); }");
    QStylesheetManager man(dir->path());
    man.apply("Classic");
    QCOMPARE(man.current, QStringLiteral("Classic"));
    const QString folder = QDir(dir->path()).absoluteFilePath("Classic");
    QCOMPARE(qApp->styleSheet(),
             "QToolButton { width: 11px; image: url(" + folder + "/img/arrow.png); }");
    QVERIFY(QDir::isAbsolutePath(folder));
}

void TestStyleMan::sameNameIsNotReadAgain()
{
    makeSheet("A", "a { x: [96]; }");
    makeSheet("B", "b {}");
    QStylesheetManager man(dir->path());
    man.apply("A");
    makeSheet("A", "changed {}");
    man.apply("A");
    QCOMPARE(qApp->styleSheet(), QStringLiteral("a { x: 120; }"));

    // With B current in between, A is no longer the current name, so its changed file is read.
    man.apply("B");
    man.apply("A");
    QCOMPARE(qApp->styleSheet(), QStringLiteral("changed {}"));
}

void TestStyleMan::unknownNameKeepsTheSheet()
{
    makeSheet("A", "a {}");
    QStylesheetManager man(dir->path());
    man.apply(QString()); // nothing applied yet: nothing to do
    QVERIFY(qApp->styleSheet().isEmpty());

    for (const QString& name : {QStringLiteral("Missing"), QString(), QStringLiteral("../A")}) {
        man.apply("A");
        // Set without the manager, so that the check below can tell a sheet left alone from A's
        // sheet put back.
        qApp->setStyleSheet("kept {}");
        man.apply(name);
        QVERIFY(man.current.isEmpty());
        QCOMPARE(qApp->styleSheet(), QStringLiteral("kept {}"));
    }
    // Cleared, so the sheet is read and applied again.
    man.apply("A");
    QCOMPARE(qApp->styleSheet(), QStringLiteral("a {}"));
}

void TestStyleMan::folderWithoutSheet()
{
    makeSheet("A", "a {}");
    makeSheet("Empty", QByteArray());
    QStylesheetManager man(dir->path());
    man.apply("A");
    man.apply("Empty");
    // The name becomes current even though there was no sheet to read, while A's sheet stays in
    // force.
    QCOMPARE(man.current, QStringLiteral("Empty"));
    QCOMPARE(qApp->styleSheet(), QStringLiteral("a {}"));
    makeSheet("Empty", "late {}");
    man.apply("Empty"); // current: not looked at again
    QCOMPARE(qApp->styleSheet(), QStringLiteral("a {}"));
}

QTEST_MAIN(TestStyleMan)
#include "tst_styleman.moc"
