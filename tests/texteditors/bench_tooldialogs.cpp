/*
 * Measures how long it takes to add messages through ten files, update their shared list and paint
 * the view. Each run starts from a fresh list, files and shown dialog, and the fastest run becomes
 * the benchmark result.
 */
#include "texteditors/errordlg.h"

#include "foundation/msgs.h"

#include <QElapsedTimer>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// The Issues window filled with a large project's messages: the list, the
// window taking it and the first paint of what shows.
class BenchToolDialogs : public QObject
{
    Q_OBJECT
private slots:
    void issuesWindowFills()
    {
        const int count = 10000;
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            QMessageList list;
            // Declared after the list they are given, so they are destroyed before it.
            std::vector<std::unique_ptr<QMessages>> files;
            for (int f = 0; f < 10; ++f) {
                files.push_back(std::make_unique<QMessages>(QProjectFileSt, &list));
                files.back()->setNumber(f);
            }
            ErrorDlg dlg;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            dlg.setMessages(&list);
            // Started once the window is exposed, so creating and showing it is not timed.
            QElapsedTimer timer;
            timer.start();
            for (auto& f : files) {
                f->beginChange();
                for (int i = 0; i < count / 10; ++i)
                    f->add(QMsgType(i % 3), QStringLiteral("unknown trigger \"foo%1\"").arg(i), i % 40, i);
                f->endChange();
            }
            list.update();
            // Grabbing renders the view at once, which puts the painting inside the measured time.
            dlg.findChild<QListView*>()->grab();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCOMPARE(dlg.findChild<QListView*>()->model()->rowCount(), count);
        }
        const double best = *std::min_element(times.begin(), times.end());
        qInfo("%d messages listed and painted in %.1f ms (best of 5)", count, best);
        QTest::setBenchmarkResult(best, QTest::WalltimeMilliseconds);
        // A slow run only warns; the test fails on a wrong row count or a window that never shows.
        if (best > 100)
            qWarning("above the goal of 100 ms");
    }
};

QTEST_MAIN(BenchToolDialogs)
#include "bench_tooldialogs.moc"
