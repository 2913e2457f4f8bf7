// The states editor's tools through the factory table: the PalFX editor hands
// back its values only when inserted, the offset viewer runs and changes
// nothing, and the stand-ins answer as if closed.

#include "app/shellfactories.h"
#include "dialogs/offsetdlg.h"
#include "dialogs/palfx.h"
#include "dialogs/statetools.h"
#include "mugen/anim.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "modalanswer.h"
#include "promptrecorder.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// Each dialog is reached as the editor would reach it: a test puts the real function into the
// table returned by shellFactories(), then calls it through the table. Such a call returns only
// when the dialog ends, so the user's part is handed to onModal beforehand.
class TestStateTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QSprites::init(); }
    // The table is shared by the whole program; resetting it keeps one test's function from
    // reaching the next.
    void cleanup() { shellFactories() = QShellFactories(); }

    void standInsAnswerClosed();
    void palFXInsertsItsValues();
    void palFXClosedInsertsNothing();
    void offsetViewerChangesNothing();
};

void TestStateTools::standInsAnswerClosed()
{
    const QShellFactories f = standInFactories();
    QVERIFY(f.palFX && f.offset);
    QVERIFY(!f.palFX(nullptr, nullptr, QString()));
    f.offset(nullptr, nullptr);
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

void TestStateTools::palFXInsertsItsValues()
{
    shellFactories().palFX = runPalFXDlg;
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    QWidget parent;
    PalFXDlg* seen = nullptr;
    onModal([&seen](QWidget* w) {
        seen = qobject_cast<PalFXDlg*>(w);
        // A failing QVERIFY returns from the lambda only, which is why seen is checked again after
        // the call.
        QVERIFY(seen);
        w->findChild<QSpinBox*>("addR")->setValue(12);
        w->findChild<QSpinBox*>("period")->setValue(30);
        w->findChild<QPushButton*>("pushButton_2")->click();
    });
    const std::optional<QPalFXValues> v = shellFactories().palFX(&parent, &sprites, QString());
    QVERIFY(seen);
    QVERIFY(v);
    QCOMPARE(v->add[0], 12);
    QCOMPARE(v->add[1], 0);
    // Fields the user did not touch come back with the dialog's starting values: 256 for mul and
    // colorLevel, 0 for add.
    QCOMPARE(v->mul[2], 256);
    QCOMPARE(v->sinPeriod, 30);
    QCOMPARE(v->colorLevel, 256);
    QVERIFY(!v->invertAll);
    // The dialog is gone by now, so seen may be tested for null but not followed.
    QCOMPARE(parent.findChildren<PalFXDlg*>().size(), 0);
}

void TestStateTools::palFXClosedInsertsNothing()
{
    shellFactories().palFX = runPalFXDlg;
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    onModal([](QWidget* w) {
        // A value is changed first, so the empty answer shows that closing discards edits.
        w->findChild<QSpinBox*>("addR")->setValue(12);
        w->close();
    });
    QVERIFY(!shellFactories().palFX(nullptr, &sprites, QString()));
}

void TestStateTools::offsetViewerChangesNothing()
{
    shellFactories().offset = runOffsetDlg;
    PromptRecorder prompts;
    QProject project;
    QWidget parent;
    QString title;
    onModal([&title](QWidget* w) {
        // Taken while the dialog is open; it no longer exists once the call returns.
        title = w->windowTitle();
        w->findChild<QDoubleSpinBox*>("xoff")->setValue(40);
        w->close();
    });
    shellFactories().offset(&parent, &project);
    QCOMPARE(title, QStringLiteral("Offset viewer"));
    QVERIFY(!project.animations()->isModified());
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(parent.findChildren<OffsetDlg*>().size(), 0);
}

QTEST_MAIN(TestStateTools)
#include "tst_statetools.moc"
