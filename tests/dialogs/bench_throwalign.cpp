// Times of the throw creator and the animation alignment tool on the sample
// character kfm: the throw creator opening (budget 150 ms), one step of its
// frame slider with the repaint (budget 16 ms), and "Offset CLSNs" applied to
// every animation at once (budget 0.5 s).

#include "../mugen/animfixture.h"
#include "benchstats.h"
#include "corpus.h"
#include "dialogs/animalign.h"
#include "dialogs/thrwdlg.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <vector>

// Runs as a Qt Test program that times three user actions on real character data and prints a
// summary of the samples next to the budget. Loading the character stays outside the clock, and a
// check after the timed work shows that the action had its effect. Exceeding a budget does not
// fail the run. The opening and the box edit report their fastest sample, the slider step its
// median, since its samples cover different frames.
class BenchThrowAlign : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
        QSprites::init();
    }
    void cleanupTestCase() { releaseDocuments(); }

    void throwCreatorOpens();
    void sliderStep();
    void boxesOfEveryAnimation();
};

void BenchThrowAlign::throwCreatorOpens()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QProject project;
    QVERIFY(project.open(corpusPath("mugen11a/chars/kfm/kfm.def"), 0, false, false));
    std::vector<qint64> ns;
    for (int run = 0; run < 10; ++run) {
        QElapsedTimer timer;
        timer.start();
        ThrwDlg d(nullptr, &project);
        d.show();
        // Showing a window leaves events queued; handling them here puts the layout and first
        // paint they cause into the measured time.
        QApplication::processEvents();
        ns.push_back(timer.nsecsElapsed());
        QCOMPARE(d.bindList().size(), 13);
    }
    qInfo("throw creator opening and showing on kfm: %s (budget 150 ms)",
        qPrintable(minMedianMax(ns)));
    QTest::setBenchmarkResult(
        double(*std::min_element(ns.begin(), ns.end())) / 1e6, QTest::WalltimeMilliseconds);
}

void BenchThrowAlign::sliderStep()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QProject project;
    QVERIFY(project.open(corpusPath("mugen11a/chars/kfm/kfm.def"), 0, false, false));
    ThrwDlg d(nullptr, &project);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* slider = d.findChild<QSlider*>("horizontalSlider");
    PaintCounter paints;
    // The counter is installed after the window is exposed, so the wait for the first display does
    // not help to meet the count checked below.
    d.view()->installEventFilter(&paints);
    std::vector<qint64> ns;
    for (int run = 0; run < 20; ++run) {
        // Even runs go up and odd runs go down, so the slider moves one step at a time without a
        // jump back. With a maximum of 12, run 0 sets 0 to 12 and run 1 sets 12 to 0; the first
        // step of run 1 repeats the value and costs little more than the repaint.
        for (int i = 0; i <= slider->maximum(); ++i) {
            QElapsedTimer timer;
            timer.start();
            slider->setValue((run % 2) ? slider->maximum() - i : i);
            d.view()->repaint();
            ns.push_back(timer.nsecsElapsed());
        }
    }
    QVERIFY(paints.paints >= int(ns.size()));
    qInfo("throw creator slider step with repaint on kfm: %s (budget 16 ms)",
        qPrintable(timingSummary(ns)));
    // The median is read by position, so the samples must be in order first.
    std::sort(ns.begin(), ns.end());
    QTest::setBenchmarkResult(double(ns[ns.size() / 2]) / 1e6, QTest::WalltimeMilliseconds);
}

void BenchThrowAlign::boxesOfEveryAnimation()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.air");
    std::vector<qint64> ns;
    for (int run = 0; run < 5; ++run) {
        // Each run loads the text afresh: a second Apply on the same document would start from
        // moved boxes and an undo history already filled.
        animfixture::Air air;
        QVERIFY(air.doc.fromFile(corpusPath("mugen11a/chars/kfm/kfm.air"), 0, false));
        AnimAlign d(nullptr, &air.model);
        d.findChild<QComboBox*>("mode")->setCurrentIndex(QAlignOffsetBoxes);
        d.findChild<QSpinBox*>("xVal")->setValue(3);
        d.findChild<QSpinBox*>("yVal")->setValue(-2);
        d.findChild<QPushButton*>("pushButton_5")->click();
        QElapsedTimer timer;
        timer.start();
        d.findChild<QPushButton*>("pushButton")->click();
        ns.push_back(timer.nsecsElapsed());
        // An available undo step shows that Apply changed the text and did not return early for
        // lack of a selection.
        QVERIFY(air.doc.document()->isUndoAvailable());
    }
    qInfo(
        "Offset CLSNs over every kfm animation: %s (budget 500 ms)", qPrintable(minMedianMax(ns)));
    QTest::setBenchmarkResult(
        double(*std::min_element(ns.begin(), ns.end())) / 1e6, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchThrowAlign)
#include "bench_throwalign.moc"
