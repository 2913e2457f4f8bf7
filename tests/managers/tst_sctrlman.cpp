/*
 * Checks the template list of a folder as an item model: which files become rows, which signals a
 * new listing sends, and what text a row yields. Each test works in a temporary folder of its own,
 * fills it through write(), and then builds the list or calls update() to have it read. Changes on
 * disk after that do not reach the rows until the next update().
 */
#include "filebytes.h"
#include "foundation/txtutils.h"
#include "managers/sctrlman.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSCtrlMan : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initCodecs(); }
    void init();
    void cleanup() { delete dir; }

    void listsOnlyTemplates();
    void relistingAnnounces();
    void readsTheText();

private:
    void write(const QString& name, const QByteArray& bytes);
    // Made by init() and deleted by cleanup(), so no file is left over from one test to the next.
    QTemporaryDir* dir = nullptr;
};

void TestSCtrlMan::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
}

void TestSCtrlMan::write(const QString& name, const QByteArray& bytes)
{
    QVERIFY(writeFile(dir->filePath(name), bytes));
}

void TestSCtrlMan::listsOnlyTemplates()
{
    // Only a.sctrl and x.y.sctrl qualify: the suffix is case-sensitive here, needs a name before
    // it, and hidden files are skipped.
    for (const char* name : {"b.txt", "c.SCTRL", "a.sctrl", "x.y.sctrl", "sctrl", ".hidden.sctrl"})
        write(name, "[State 0]\n");
    QVERIFY(QDir(dir->path()).mkdir("folder.sctrl"));
    QSCtrlManager list(dir->path());
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.data(list.index(0)).toString(), QString("a"));
    QCOMPARE(list.data(list.index(1)).toString(), QString("x.y"));
    QVERIFY(!list.data(list.index(1), Qt::DecorationRole).isValid());

    QCOMPARE(QSCtrlManager(dir->filePath("absent")).rowCount(), 0);
}

void TestSCtrlMan::relistingAnnounces()
{
    QSCtrlManager list(dir->path());
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.update();
    // Listing an empty folder again changes nothing and must stay silent.
    QCOMPARE(removed.size() + inserted.size(), 0);

    write("a.sctrl", "");
    write("b.sctrl", "");
    write("c.sctrl", "");
    list.update();
    QCOMPARE(inserted.size(), 1);
    // The signal's arguments are parent, first and last row, so last = 2 means that three rows
    // arrived in one announcement.
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);

    QVERIFY(QFile::remove(dir->filePath("b.sctrl")));
    list.update();
    QCOMPARE(removed.size(), 1);
    // Not just the row of b goes: all of 0 to 2 are removed, then the two that remain are inserted
    // as 0 to 1.
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 2);
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(1).at(2).toInt(), 1);
    QCOMPARE(list.data(list.index(1)).toString(), QString("c"));
}

void TestSCtrlMan::readsTheText()
{
    write("utf8.sctrl", "[State 0, \xc3\xa9t\xc3\xa9]\r\ntype = Null\r\n");
    write("gone.sctrl", "x");
    QSCtrlManager list(dir->path());
    // Row 1, because gone sorts before utf8. The line ends stay CR LF.
    QCOMPARE(list.text(list.index(1), 0), QString::fromUtf8("[State 0, été]\r\ntype = Null\r\n"));
    QVERIFY(QFile::remove(dir->filePath("gone.sctrl")));
    // The row still exists, as update() was not called, but its file can no longer be read.
    QCOMPARE(list.text(list.index(0), 0), QString());
    QCOMPARE(list.text(QModelIndex(), 0), QString());
}

QTEST_MAIN(TestSCtrlMan)
#include "tst_sctrlman.moc"
