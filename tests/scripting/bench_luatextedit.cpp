// The colour walk of a text edit: one script call over a long coloured text.
#include "luafixture.h"
#include "scripting/lua_qdialog.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_qtextedit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

// Times one script call that walks a text edit of 20,000 characters whose colour changes every 10,
// and keeps the best of five rounds. The script makes the widget and C++ fills it before the timer
// starts, so building the text costs the figure nothing.
class BenchLuaTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void lookColorOverTwentyThousandCharacters();
};

void BenchLuaTextEdit::lookColorOverTwentyThousandCharacters()
{
    constexpr int Runs = 2000;
    constexpr int RunLength = 10;
    LuaFixture lua;
    lua.add(lqcolor());
    lua.add(lqobject());
    lua.add(lqwidget());
    lua.add(lqframe());
    lua.add(lqabstractscrollarea());
    lua.add(lqtextedit());
    QCOMPARE(lua.run("t = TextEdit()"), QString());
    auto* edit = qobject_cast<QTextEdit*>(luabind::object_cast<QWidget*>(lua.eval("t")));
    QVERIFY(edit);
    QString html;
    // Red and blue alternate, so no two neighbouring spans can join: 2000 spans stay 2000 runs.
    for (int i = 0; i < Runs; ++i)
        html += QStringLiteral("<span style='color:%1'>%2</span>")
                    .arg(i % 2 ? "#0000ff" : "#ff0000", QString(RunLength, QChar('a' + i % 26)));
    edit->setHtml(html);
    QCOMPARE(edit->toPlainText().size(), Runs * RunLength);

    constexpr int Rounds = 5;
    // -1 stands for no round yet; the first time replaces it whatever its size.
    qint64 best = -1;
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        // The chunk sets n back to 0, so the check after the timing expects exactly 2000 calls
        // each round.
        QCOMPARE(lua.run("n = 0 t:lookColor(function(e, text, c) n = n + 1 end)"), QString());
        const qint64 ns = timer.nsecsElapsed();
        best = best < 0 ? ns : std::min(best, ns);
        QCOMPARE(luabind::object_cast<int>(lua.eval("n")), Runs);
    }
    const double ms = double(best) / 1e6;
    qInfo("lookColor over %d characters in %d runs: %.1f ms at best (%d rounds)", Runs * RunLength,
        Runs, ms, Rounds);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaTextEdit)
#include "bench_luatextedit.moc"
