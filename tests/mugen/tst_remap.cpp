/*
 * Checks QRemapModel, an editable table of four columns whose rows map one group and index pair to
 * another. Rows are changed through the model's own calls and read back with at(), while
 * QSignalSpy counts what the views are told. Each test builds its own model, so no state passes
 * between tests. The last test runs a mixed sequence of changes under Qt's model tester.
 */
#include "mugen/remap.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestRemap : public QObject
{
    Q_OBJECT

private slots:
    void newRowsMapOneOneToOneOne();
    void findTakesTheFirstMatchingRow();
    void setDataAcceptsOnlyTheEditRole_data();
    void setDataAcceptsOnlyTheEditRole();
    void dataAndHeaders();
    void editTellsNoViewAndIgnoresBadRows();
    void modelStaysConsistent();
};

void TestRemap::newRowsMapOneOneToOneOne()
{
    QRemapModel m;
    QVERIFY(m.add());
    QVERIFY(m.add());
    // Distinct values mark the two rows: after insert(0), 5,6 must have moved from row 0 to row 1
    // and 9,9 from row 1 to row 2.
    m.edit(0, QSubItem(5, 6), QSubItem(7, 8));
    m.edit(1, QSubItem(9, 9), QSubItem(9, 9));
    QVERIFY(m.insert(0));
    QCOMPARE(m.count(), 3);
    QCOMPARE(m.at(0).source, QSubItem(1, 1));
    QCOMPARE(m.at(0).destination, QSubItem(1, 1));
    QCOMPARE(m.at(1).source, QSubItem(5, 6));
    QCOMPARE(m.at(2).source, QSubItem(9, 9));
}

void TestRemap::findTakesTheFirstMatchingRow()
{
    QRemapModel m;
    // 42,42 is a marker: a find() that fails must leave its output argument as it was.
    QSubItem dst(42, 42);
    QVERIFY(!m.find(QSubItem(1, 1), dst));
    QCOMPARE(dst, QSubItem(42, 42));

    m.add();
    m.add();
    m.add();
    // Rows 1 and 2 have the same source but different destinations, so getting 1,3 and not 1,5
    // shows which row won.
    m.edit(0, QSubItem(2, 0), QSubItem(2, 9));
    m.edit(1, QSubItem(1, 1), QSubItem(1, 3));
    m.edit(2, QSubItem(1, 1), QSubItem(1, 5));
    QVERIFY(m.find(QSubItem(1, 1), dst));
    QCOMPARE(dst, QSubItem(1, 3));
    dst = QSubItem(42, 42);
    // Group 1 occurs twice but never with index 2: both halves of the source must match.
    QVERIFY(!m.find(QSubItem(1, 2), dst));
    QCOMPARE(dst, QSubItem(42, 42));

    // Removing the first match uncovers the next one.
    QVERIFY(m.remove(1));
    QVERIFY(m.find(QSubItem(1, 1), dst));
    QCOMPARE(dst, QSubItem(1, 5));
    QVERIFY(m.remove(17)); // out of range: nothing, still true
    QCOMPARE(m.count(), 2);
}

void TestRemap::setDataAcceptsOnlyTheEditRole_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("src group, edit") << 0 << int(Qt::EditRole) << true;
    QTest::newRow("src index, edit") << 1 << int(Qt::EditRole) << true;
    QTest::newRow("dst group, edit") << 2 << int(Qt::EditRole) << true;
    QTest::newRow("dst index, edit") << 3 << int(Qt::EditRole) << true;
    QTest::newRow("dst group, display") << 2 << int(Qt::DisplayRole) << false;
    QTest::newRow("dst group, tooltip") << 2 << int(Qt::ToolTipRole) << false;
}

void TestRemap::setDataAcceptsOnlyTheEditRole()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(bool, accepted);
    QRemapModel m;
    m.add();
    QSignalSpy spy(&m, &QAbstractItemModel::dataChanged);
    const QModelIndex idx = m.index(0, column);
    QCOMPARE(m.setData(idx, 7, role), accepted);
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    // A new row holds 1 in each cell, so a refused write must leave 1 where an accepted one leaves
    // 7.
    const int expected = accepted ? 7 : 1;
    QCOMPARE(m.data(idx, Qt::EditRole).toInt(), expected);
    const QRemapItem row = m.at(0);
    const int cells[]
        = { row.source.group, row.source.index, row.destination.group, row.destination.index };
    // The neighbours must keep their 1: an accepted write to column 2 gives 1, 1, 7, 1.
    for (int c = 0; c < 4; ++c)
        QCOMPARE(cells[c], c == column ? expected : 1);
    QVERIFY(!m.setData(QModelIndex(), 7, Qt::EditRole));
}

void TestRemap::dataAndHeaders()
{
    QRemapModel m;
    m.add();
    // The cells hold 1 to 4 in column order, so column c must return c + 1.
    m.edit(0, QSubItem(1, 2), QSubItem(3, 4));
    QCOMPARE(m.columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(m.data(m.index(0, c), Qt::DisplayRole), QVariant(c + 1));
        QCOMPARE(m.data(m.index(0, c), Qt::EditRole), QVariant(c + 1));
        QVERIFY(!m.data(m.index(0, c), Qt::DecorationRole).isValid());
        QVERIFY(m.flags(m.index(0, c)) & Qt::ItemIsEditable);
    }
    const char* heads[] = { "Src Grp", "Src Num", "Dst Grp", "Dst Num" };
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(m.headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(heads[c]));
        // The heading depends on the section number alone: both orientations give the same text.
        QCOMPARE(m.headerData(c, Qt::Vertical).toString(), QString::fromLatin1(heads[c]));
    }
    QVERIFY(!m.headerData(4, Qt::Horizontal).isValid());
    QVERIFY(!m.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
    QCOMPARE(m.flags(QModelIndex()), Qt::ItemFlags(Qt::NoItemFlags));
}

void TestRemap::editTellsNoViewAndIgnoresBadRows()
{
    QRemapModel m;
    m.add();
    QSignalSpy spy(&m, &QAbstractItemModel::dataChanged);
    m.edit(0, QSubItem(2, 3), QSubItem(4, 5));
    // Row 3 does not exist in a model of one row; the call must neither add a row nor touch row 0.
    m.edit(3, QSubItem(9, 9), QSubItem(9, 9));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(m.at(0).destination, QSubItem(4, 5));
    QCOMPARE(m.count(), 1);
}

void TestRemap::modelStaysConsistent()
{
    QRemapModel m;
    // The tester follows the model's signals and reports a broken model rule as a failure of this
    // test.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    m.clear(); // empty: nothing announced
    QCOMPARE(removed.count(), 0);
    for (int i = 0; i < 5; ++i)
        m.add();
    m.insert(2);
    m.insert(99); // past the end appends
    QCOMPARE(m.count(), 7);
    m.setData(m.index(3, 1), 12, Qt::EditRole);
    // Of seven rows remove(0) leaves six, remove(5) takes the last of those, and clear() drops the
    // other five in one announcement: three signals in all.
    m.remove(0);
    m.remove(5);
    m.clear();
    QCOMPARE(removed.count(), 3);
    QCOMPARE(m.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestRemap)
#include "tst_remap.moc"
