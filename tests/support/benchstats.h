#pragma once

// What the benchmarks print of their timings, and a paint counter to check
// that each timed step really repainted.

#include <QEvent>
#include <QObject>
#include <QString>

#include <algorithm>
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
