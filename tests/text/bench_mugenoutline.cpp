/*
 * Times how fast an outline is rebuilt from a generated state file of 50,000 lines. One untimed
 * build fills the node pools first; ten timed rebuilds of the same text follow. The pool sizes are
 * then compared with those after the first build, so the median printed stands for rebuilds that
 * reuse nodes instead of adding new ones.
 */
#include "text/mugenhier.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// A state file of about `lines` lines in the usual shape: a commented
// statedef with its header keys, then controllers of a few lines each, some
// of which set variables.
QString stateFile(int lines)
{
    QString text;
    int written = 0;
    for (int state = 0; written < lines; ++state) {
        text += QStringLiteral(";---------------------------------------\n; State %1\n"
                               "[Statedef %1]\ntype = S\nmovetype = A\nphysics = S\n"
                               "anim = %1\nctrl = 0\n\n")
                    .arg(state);
        // The header above has 9 lines and a controller 6, so a full state has 57. For 50,000
        // lines, 877 states give 49,989; one more header and one controller end the text at
        // 50,004.
        written += 9;
        for (int c = 0; c < 8 && written < lines; ++c) {
            text += QStringLiteral("[State %1, %2]\ntype = %3\ntrigger1 = AnimElem = %2\n"
                                   "trigger2 = var(%4) := Time ; counter\nvalue = %2\n\n")
                        .arg(state)
                        .arg(c)
                        .arg(c % 2 ? QStringLiteral("VarSet") : QStringLiteral("PlaySnd"))
                        .arg(c * 7 % 60);
            written += 6;
        }
    }
    return text;
}

} // namespace

class BenchMugenOutline : public QObject
{
    Q_OBJECT
private slots:
    // The pools are static and outlive each outline, so they are released once, after the last
    // test.
    void cleanupTestCase() { QMugenSyntaxHierarchy::release(); }
    void rebuild50000Lines();
};

void BenchMugenOutline::rebuild50000Lines()
{
    const QString text = stateFile(50000);
    QMugenSyntaxHierarchy outline;
    outline.fromText(text);
    const qsizetype blocks = QMugenSyntaxHierarchy::blockAlloc.objects.size();
    const qsizetype vars = QMugenSyntaxHierarchy::varAlloc.objects.size();

    constexpr int Rounds = 10;
    std::vector<qint64> times;
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        outline.fromText(text);
        times.push_back(timer.nsecsElapsed());
    }
    // Rebuilding the same text takes every node from the pools.
    QCOMPARE(QMugenSyntaxHierarchy::blockAlloc.objects.size(), blocks);
    QCOMPARE(QMugenSyntaxHierarchy::varAlloc.objects.size(), vars);

    std::sort(times.begin(), times.end());
    // Index 5 of the ten sorted times, the upper of the two middle ones.
    const double ms = double(times[Rounds / 2]) / 1e6;
    qInfo("outline rebuild of a %d-line state file (%lld entries): %.1f ms (median of %d)",
        int(text.count(QLatin1Char('\n'))), qlonglong(blocks), ms, Rounds);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchMugenOutline)
#include "bench_mugenoutline.moc"
