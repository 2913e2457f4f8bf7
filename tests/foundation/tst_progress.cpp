#include "foundation/progress.h"

#include <QApplication>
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
    void withoutCancelStaysUntilDestroyed_data();
    void withoutCancelStaysUntilDestroyed();
    void cancelButtonStillClosesIt();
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

void TestProgress::withoutCancelStaysUntilDestroyed_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("close") << QStringLiteral("close");
    QTest::newRow("last step") << QStringLiteral("last");
}

// A job without Cancel cannot be stopped: its window must keep the rest of
// the program out of reach until the job returns, or the user could close
// what the job is working on.
void TestProgress::withoutCancelStaysUntilDestroyed()
{
    QFETCH(QString, how);
    QProgress p(nullptr, false, QStringLiteral("Saving"));
    bool allow = false;
    p.onProgress(0, 4, allow);
    p.onProgress(1, 0, allow);
    QVERIFY(p.isVisible());
    if (how == QLatin1String("escape"))
        QTest::keyClick(&p, Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        QVERIFY(!p.close());
    p.onProgress(how == QLatin1String("last") ? 4 : 2, 0, allow);
    QVERIFY(allow);
    QVERIFY(p.isVisible());
    QCOMPARE(QApplication::activeModalWidget(), &p);
    QVERIFY(!p.wasCanceled());
    QCOMPARE(p.value(), how == QLatin1String("last") ? 4 : 2);
}

// With a Cancel button, Escape cancels and the window goes as the toolkit's
// does.
void TestProgress::cancelButtonStillClosesIt()
{
    QProgress p(nullptr, true, QStringLiteral("Opening"));
    bool allow = false;
    p.onProgress(0, 4, allow);
    p.onProgress(1, 0, allow);
    QTest::keyClick(&p, Qt::Key_Escape);
    p.onProgress(2, 0, allow);
    QVERIFY(!allow);
    QVERIFY(!p.isVisible());
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
