/*
 * Opens two small dialogs with starting values inside and outside their range and checks what they
 * report. A number is pulled into 1 to 99999999, while an encoding index outside the list comes
 * back as -1. Qt Test runs each test once per row of its matching _data function.
 */
#include "foundation/txtutils.h"
#include "texteditors/gotodlg.h"

#include <QTest>

class TestGoToDlg : public QObject
{
    Q_OBJECT

private slots:
    // Runs before encoding_data(), whose rows are computed from codecCount().
    void initTestCase() { initCodecs(); }
    void number_data();
    void number();
    void encoding_data();
    void encoding();
};

void TestGoToDlg::number_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("inside") << 42 << 42;
    QTest::newRow("zero clamps to 1") << 0 << 1;
    QTest::newRow("negative") << -5 << 1;
    QTest::newRow("above the range") << 123456789 << 99999999;
}

void TestGoToDlg::number()
{
    QFETCH(int, value);
    QFETCH(int, shown);
    GtoToDlg dlg(nullptr, value);
    QCOMPARE(dlg.getValue(), shown);
}

void TestGoToDlg::encoding_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("chosen");
    QTest::newRow("system") << 0 << 0;
    QTest::newRow("last") << codecCount() - 1 << codecCount() - 1;
    QTest::newRow("past the end") << codecCount() << -1;
    QTest::newRow("negative") << -1 << -1;
}

void TestGoToDlg::encoding()
{
    QFETCH(int, index);
    QFETCH(int, chosen);
    QVERIFY(codecCount() > 1);
    EncDlg dlg(nullptr, index);
    QCOMPARE(dlg.index(), chosen);
}

QTEST_MAIN(TestGoToDlg)
#include "tst_gotodlg.moc"
