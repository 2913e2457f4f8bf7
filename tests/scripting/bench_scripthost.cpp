// What one script run costs (a fresh state with the interface registered so
// far, a small chunk, its main, the state closed), and the dump of a 64 KB
// byte table.
#include "benchstats.h"
#include "scripting/script.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <luabind/luabind.hpp>
#include <algorithm>
#include <vector>

class BenchScriptHost : public QObject
{
    Q_OBJECT
private slots:
    void oneRun();
    void showBytes64K();
};

void BenchScriptHost::oneRun()
{
    constexpr int Rounds = 200;
    std::vector<qint64> ns;
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        {
            QScript s;
            s.fromString(QStringLiteral("function main() local r = Rect(1, 2, 3, 4) "
                                        "return Util.toInt32({1, 2, 3, 4}) + r.x end"));
            luabind::call_function<void>(s.L, "main");
        }
        ns.push_back(timer.nsecsElapsed());
    }
    qInfo("one run (state, registration, chunk, main, close): %s (%d rounds)",
        qPrintable(timingSummary(ns)), Rounds);
    std::sort(ns.begin(), ns.end());
    QTest::setBenchmarkResult(double(ns[ns.size() / 2]) / 1e6, QTest::WalltimeMilliseconds);
}

// Through Lua: the table read into bytes, the dump, the string handed back.
void BenchScriptHost::showBytes64K()
{
    QScript s;
    s.fromString(QStringLiteral("t = {} for i = 1, 65536 do t[i] = (i * 7) % 256 - 128 end"));
    constexpr int Rounds = 20;
    std::vector<qint64> ns;
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        s.fromString(QStringLiteral("return #Util.showBytes(t)"));
        ns.push_back(timer.nsecsElapsed());
        QCOMPARE(s.errorMessage(), QString::number(65536 * 3 + 2 * 2048));
        lua_settop(s.L, 0);
    }
    qInfo("showBytes of 64 KB from Lua: %s (%d rounds)", qPrintable(timingSummary(ns)), Rounds);
    std::sort(ns.begin(), ns.end());
    QTest::setBenchmarkResult(double(ns[ns.size() / 2]) / 1e6, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchScriptHost)
#include "bench_scripthost.moc"
