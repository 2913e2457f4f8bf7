#include "foundation/progress.h"

#include <QPushButton>
#include <QTest>

class TestProgress : public QObject
{
    Q_OBJECT
private slots:
    void withoutCancelButtonNeverStops();
    void cancelStopsTheNextStep();
    void firstReportSetsRangeAndShows();
    void laterReportsKeepTheRange();
};

void TestProgress::withoutCancelButtonNeverStops()
{
    QProgress p(nullptr, false, QStringLiteral("Saving"));
    QCOMPARE(p.windowTitle(), QStringLiteral("Saving"));
    QCOMPARE(p.windowModality(), Qt::ApplicationModal);
    QVERIFY(!p.findChild<QPushButton*>());
    p.setRange(0, 10);
    for (uint i = 0; i <= 10; ++i)
        QVERIFY(p.setPosition(i));
}

void TestProgress::cancelStopsTheNextStep()
{
    QProgress p(nullptr, true, QStringLiteral("Opening"));
    bool allow = false;
    p.onProgress(0, 5, allow);
    QVERIFY(allow);
    p.onProgress(1, 0, allow);
    QVERIFY(allow);
    auto* cancel = p.findChild<QPushButton*>();
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    p.onProgress(2, 0, allow);
    QVERIFY(!allow);
    QVERIFY(!p.setPosition(3));
}

void TestProgress::firstReportSetsRangeAndShows()
{
    QProgress p(nullptr, true, QString());
    QVERIFY(!p.isVisible());
    bool allow = false;
    p.onProgress(0, 50, allow);
    QVERIFY(allow);
    QVERIFY(p.isVisible());
    QCOMPARE(p.minimum(), 0);
    QCOMPARE(p.maximum(), 50);
    QCOMPARE(p.value(), 0);
}

void TestProgress::laterReportsKeepTheRange()
{
    // Only the first report carries the total; later ones send 0 as max.
    QProgress p(nullptr, true, QString());
    bool allow = true;
    p.onProgress(0, 8, allow);
    p.onProgress(3, 0, allow);
    QVERIFY(allow);
    QCOMPARE(p.maximum(), 8);
    QCOMPARE(p.value(), 3);
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
