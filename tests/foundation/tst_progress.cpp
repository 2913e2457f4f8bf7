#include "foundation/progress.h"

#include <QApplication>
#include <QPointer>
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
    void staysUntilTheJobReturns_data();
    void staysUntilTheJobReturns();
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

void TestProgress::staysUntilTheJobReturns_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("how");
    // Whether the job is asked to stop.
    QTest::addColumn<bool>("stop");
    QTest::newRow("without Cancel, Escape") << false << QStringLiteral("escape") << false;
    QTest::newRow("without Cancel, closed") << false << QStringLiteral("close") << false;
    QTest::newRow("without Cancel, last step") << false << QStringLiteral("last") << false;
    QTest::newRow("with Cancel, Escape") << true << QStringLiteral("escape") << true;
    QTest::newRow("with Cancel, the button") << true << QStringLiteral("button") << true;
    QTest::newRow("with Cancel, closed") << true << QStringLiteral("close") << true;
    QTest::newRow("with Cancel, last step") << true << QStringLiteral("last") << false;
    QTest::newRow("with Cancel, Escape at the last step")
        << true << QStringLiteral("escape last") << true;
}

// The job is still on the stack while its window is up, and every report runs
// the event loop: the window must keep the rest of the program out of reach
// until the job returns and its owner destroys it, or input queued meanwhile
// could close what the job works on. Escape, closing and Cancel only ask the
// job to stop.
void TestProgress::staysUntilTheJobReturns()
{
    QFETCH(bool, cancel);
    QFETCH(QString, how);
    QFETCH(bool, stop);
    QWidget main;
    main.show();
    auto* p = new QProgress(&main, cancel, QStringLiteral("Working"));
    QPointer<QProgress> window(p);
    bool allow = false;
    p->onProgress(0, 4, allow);
    p->onProgress(1, 0, allow);
    QVERIFY(p->isVisible());
    const bool last = how.endsWith(QLatin1String("last"));
    if (last)
        p->onProgress(4, 0, allow);
    if (how.startsWith(QLatin1String("escape")))
        QTest::keyClick(p, Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        QVERIFY(!p->close());
    else if (how == QLatin1String("button"))
        QTest::mouseClick(p->findChild<QPushButton*>(), Qt::LeftButton);
    QCoreApplication::processEvents();
    p->onProgress(last ? 4 : 2, 0, allow);
    QCOMPARE(allow, !stop);
    QCOMPARE(p->stopRequested(), stop);
    QVERIFY(window);
    QVERIFY(p->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), p);
    QCOMPARE(p->value(), last ? 4 : 2);
    // Asked once, the job is not asked again; the button says so.
    if (stop)
        QVERIFY(!p->findChild<QPushButton*>()->isEnabled());
    // A report after the request keeps the answer and the window.
    p->onProgress(3, 0, allow);
    QCOMPARE(allow, !stop);
    QVERIFY(p->isVisible());
    // The window goes with its owner, when the job returns.
    delete p;
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
