#pragma once

// What the benchmarks print of their timings, a paint counter to check that
// each timed step really repainted, and timings taken in fresh processes.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QProcess>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// "mean …, median …, p99 …, max …" of nanosecond timings, in milliseconds.
inline QString timingSummary(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    qint64 total = 0;
    for (qint64 v : ns)
        total += v;
    return QStringLiteral("mean %1 ms, median %2 ms, p99 %3 ms, max %4 ms")
        .arg(double(total) / double(ns.size()) / 1e6, 0, 'f', 3)
        .arg(double(ns[ns.size() / 2]) / 1e6, 0, 'f', 3)
        .arg(double(ns[ns.size() * 99 / 100]) / 1e6, 0, 'f', 3)
        .arg(double(ns.back()) / 1e6, 0, 'f', 3);
}

// "min …, median …, max …" of nanosecond timings, in milliseconds with the
// given number of decimals.
inline QString minMedianMax(std::vector<qint64> ns, int decimals = 1)
{
    std::sort(ns.begin(), ns.end());
    return QStringLiteral("min %1 ms, median %2 ms, max %3 ms")
        .arg(double(ns.front()) / 1e6, 0, 'f', decimals)
        .arg(double(ns[ns.size() / 2]) / 1e6, 0, 'f', decimals)
        .arg(double(ns.back()) / 1e6, 0, 'f', decimals);
}

// The times of `runs` calls of step, in nanoseconds.
template<class Step> std::vector<qint64> timeRuns(int runs, Step&& step)
{
    std::vector<qint64> ns;
    ns.reserve(size_t(runs));
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        ns.push_back(timer.nsecsElapsed());
    }
    return ns;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Timings of a benchmark step in fresh processes: the heap and the thread
// pool of a process that has already run other steps hide how a user's first
// load behaves, and the swing from one process to the next is the figure.
//
// The parent runs the test function `function` of this same program `runs`
// times, one process after the other, with TQ_BENCH_CHILD set; the child does
// its step once and hands its figures back with reportToParent().
inline bool isBenchChild()
{
    return qEnvironmentVariableIsSet("TQ_BENCH_CHILD");
}

inline void reportToParent(const std::vector<double>& figures)
{
    std::string line = "child-figures:";
    for (double f : figures)
        line += ' ' + std::to_string(f);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

// The figures of each child, in order; a child that failed or printed none
// gives no entry.
inline std::vector<std::vector<double>> runChildren(const QString& function, int runs)
{
    std::vector<std::vector<double>> all;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TQ_BENCH_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), { function });
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            continue;
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            if (!line.startsWith("child-figures:"))
                continue;
            std::vector<double> figures;
            for (const QByteArray& f : line.mid(14).trimmed().split(' '))
                figures.push_back(f.toDouble());
            all.push_back(figures);
        }
    }
    return all;
}

// The middle value (the upper of the two middle ones of an even count).
inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// "min …, median …, max … (max/min …)" of one figure of every child.
inline QString spread(const std::vector<std::vector<double>>& all, size_t figure, int decimals = 1)
{
    std::vector<double> v;
    for (const auto& figures : all) {
        if (figure < figures.size())
            v.push_back(figures[figure]);
    }
    if (v.empty())
        return QStringLiteral("no figures");
    std::sort(v.begin(), v.end());
    return QStringLiteral("min %1, median %2, max %3 (max/min %4)")
        .arg(v.front(), 0, 'f', decimals)
        .arg(v[v.size() / 2], 0, 'f', decimals)
        .arg(v.back(), 0, 'f', decimals)
        .arg(v.front() > 0 ? v.back() / v.front() : 0.0, 0, 'f', 2);
}

// CPU time of the whole process (every thread) so far, in milliseconds.
inline double processCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Page faults of the whole process so far that the kernel served without
// reading a disk: each is a page of memory handed out anew (and zeroed), so
// a heap that hands freed memory back and takes it again shows here.
inline double minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}
