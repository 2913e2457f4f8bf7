// What the project interface costs a script over a real character: reading
// group, index and axes of every sprite, and shifting the x offset of every
// frame (each write rewrites one line of the AIR text).
#include "../app/shellfixture.h"
#include "benchstats.h"
#include "corpus.h"
#include "promptrecorder.h"

#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "mugen/proj.h"
#include "mugen/startup.h"
#include "scripting/script.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

class BenchLuaProject : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    QConfigManager config;
    std::unique_ptr<Shell> shell;

    // Opens a fresh copy of the character and makes it the current project.
    std::unique_ptr<QProject> openCopy(const QString& name)
    {
        const QString folder = tmp.path() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        QDirIterator it(corpusPath(QStringLiteral("mugen11a/chars/kfm")), QDir::Files);
        while (it.hasNext()) {
            const QString src = it.next();
            const QString dst = folder + QLatin1Char('/') + it.fileName();
            copyCorpusFile(src, dst);
        }
        auto p = std::make_unique<QProject>();
        if (!p->open(folder + QStringLiteral("/kfm.def"), 0, false, false))
            return nullptr;
        shell->controller->setProjectsForTest({ p.get() }, p.get());
        return p;
    }

    // Runs `code` `rounds` times in one state and reports the median.
    void measure(const char* what, const QString& code, int rounds)
    {
        QScript s;
        s.fromString(QStringLiteral("function f() ") + code + QStringLiteral(" end"));
        std::vector<qint64> ns;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer timer;
            timer.start();
            s.fromString(QStringLiteral("return f()"));
            ns.push_back(timer.nsecsElapsed());
            lua_settop(s.L, 0);
        }
        qInfo("%s: %s (%d rounds)", what, qPrintable(timingSummary(ns)), rounds);
        std::sort(ns.begin(), ns.end());
        QTest::setBenchmarkResult(double(ns[ns.size() / 2]) / 1e6, QTest::WalltimeMilliseconds);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        configMan = &config;
        config.loadDefaults();
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
        shell = std::make_unique<Shell>();
    }
    void cleanupTestCase()
    {
        shell.reset();
        configMan = nullptr;
        releaseDocuments();
    }

    void readEverySprite();
    void shiftEveryFrame();
};

void BenchLuaProject::readEverySprite()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    PromptRecorder prompts;
    auto p = openCopy(QStringLiteral("read"));
    QVERIFY(p);
    measure("group, index and axes of every kfm sprite",
        QStringLiteral("local s = project().sprites local sum = 0 "
                       "for i = 0, s.count - 1 do local x = s:at(i) "
                       "sum = sum + x.itemGroup + x.itemIndex + x.offsetX + x.offsetY end "
                       "return sum"),
        50);
    shell->controller->setProjectsForTest({}, nullptr);
}

void BenchLuaProject::shiftEveryFrame()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    PromptRecorder prompts;
    auto p = openCopy(QStringLiteral("shift"));
    QVERIFY(p);
    measure("offsetX + 1 of every kfm frame",
        QStringLiteral("local a = project().animations local n = 0 "
                       "for i = 0, a.count - 1 do local x = a:at(i) "
                       "for j = 0, x.frameCount - 1 do local f = x:frameAt(j) "
                       "f.offsetX = f.offsetX + 1 n = n + 1 end end return n"),
        5);
    shell->controller->setProjectsForTest({}, nullptr);
}

QTEST_MAIN(BenchLuaProject)
#include "tests/app/moc_shellfixture.cpp"
#include "bench_luaproject.moc"
