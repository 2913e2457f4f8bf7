// The extra-cross window: only the user's changes are reported, each with
// both values; closing it by hand is announced.

#include "dialogs/exaxisdlg.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

class TestExAxisDlg : public QObject
{
    Q_OBJECT

private slots:
    void builtHidden()
    {
        ExAxisDlg dlg;
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Extra cross"));
        QCOMPARE(dlg.xBox()->value(), 0);
        QCOMPARE(dlg.yBox()->minimum(), -30000);
        QCOMPARE(dlg.yBox()->maximum(), 30000);
        QVERIFY(dlg.minimumWidth() >= 200);
    }

    void fedValuesAreSilent_data()
    {
        QTest::addColumn<QPoint>("axis");
        QTest::addColumn<QPoint>("shown");
        QTest::newRow("inside") << QPoint(12, -40) << QPoint(12, -40);
        QTest::newRow("clamped") << QPoint(40000, -40000) << QPoint(30000, -30000);
    }
    void fedValuesAreSilent()
    {
        QFETCH(QPoint, axis);
        QFETCH(QPoint, shown);
        ExAxisDlg dlg;
        QSignalSpy changes(&dlg, &ExAxisDlg::axisChanged);
        dlg.changeAxis(axis);
        QCOMPARE(QPoint(dlg.xBox()->value(), dlg.yBox()->value()), shown);
        QVERIFY(!dlg.isVisible());
        dlg.display(-axis);
        QVERIFY(dlg.isVisible());
        QCOMPARE(QPoint(dlg.xBox()->value(), dlg.yBox()->value()), -shown);
        QCOMPARE(changes.count(), 0);
    }

    void userChangesReportBothValues()
    {
        ExAxisDlg dlg;
        dlg.changeAxis(QPoint(5, 6));
        QSignalSpy changes(&dlg, &ExAxisDlg::axisChanged);
        dlg.yBox()->setValue(-7);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toPoint(), QPoint(5, -7));
        dlg.xBox()->stepUp();
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(1).at(0).toPoint(), QPoint(6, -7));
    }

    void closingByHandIsAnnounced()
    {
        ExAxisDlg dlg;
        QSignalSpy closes(&dlg, &ExAxisDlg::axisClose);
        dlg.display(QPoint());
        QVERIFY(dlg.close());
        QCOMPARE(closes.count(), 1);
        QVERIFY(!dlg.isVisible());
    }

    // Escape hides the window as the close button does: it must be announced
    // too, or the view's toggle would stay on with the window gone.
    void escapeIsAnnouncedOnce()
    {
        ExAxisDlg dlg;
        QSignalSpy closes(&dlg, &ExAxisDlg::axisClose);
        dlg.display(QPoint());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(closes.count(), 1);
        // Hiding it from the program is no user's close.
        dlg.display(QPoint());
        dlg.hide();
        QCOMPARE(closes.count(), 1);
    }
};

QTEST_MAIN(TestExAxisDlg)
#include "tst_exaxisdlg.moc"
