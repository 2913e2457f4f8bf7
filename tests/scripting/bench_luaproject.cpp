// What the project interface costs a script over a real character: reading
// group, index and axes of every sprite, and shifting the x offset of every
// frame (each write rewrites one line of the AIR text); and a tool script run
// through the host that moves the axis of every sprite of archives of 1,000,
// 2,000 and 4,000 sprites, whose time per sprite must stay about flat (the
// archive is told and checked once per run, not once per sprite).
#include "../app/shellfixture.h"
#include "benchstats.h"
#include "corpus.h"
#include "promptrecorder.h"

#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "managers/scriptman.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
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
    void toolMovesEverySprite();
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

void BenchLuaProject::toolMovesEverySprite()
{
    QScriptManager scripts(nullptr, tmp.path());
    scriptMan = &scripts;
    struct Unset {
        ~Unset() { scriptMan = nullptr; }
    } unset;
    QDir().mkpath(tmp.path() + QStringLiteral("/scripts/tool"));
    QFile file(tmp.path() + QStringLiteral("/scripts/tool/Move.lua"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("function main() local s = project().sprites "
               "for i = 0, s.count - 1 do local x = s:at(i) x.offsetY = x.offsetY + 1 end end");
    file.close();
    // The run of an empty archive first: what a run costs whatever it
    // does (the state, the interface, the script), taken off the others.
    double baseMs = 0;
    double firstPerSprite = 0;
    double lastMs = 0;
    for (const int n : { 0, 1000, 2000, 4000 }) {
        QProject p;
        QSprites* s = p.sprites();
        {
            QSprites::BusyGuard busy(s);
            QSprites::ChangeBracket once(s);
            QImage img(8, 8, QImage::Format_Indexed8);
            img.setColorCount(256);
            for (int i = 0; i < n; ++i) {
                QSprite* sp = s->add();
                img.fill(uint(i & 0xff));
                sp->setImage(img, NoShare, false, Ignore, QSubItem());
                sp->setProperties(QSubItem(i / 50, i % 50), QPoint(0, 0), nullptr, 0);
            }
        }
        shell->controller->setProjectsForTest({ &p }, &p);
        std::vector<qint64> ns;
        for (int run = 0; run < 5; ++run) {
            std::unique_ptr<QToolScriptHost> host(makeToolScriptHost());
            QElapsedTimer timer;
            timer.start();
            host->run(QStringLiteral("tool/Move"));
            ns.push_back(timer.nsecsElapsed());
        }
        shell->controller->setProjectsForTest({}, nullptr);
        const double best = double(*std::min_element(ns.begin(), ns.end())) / 1e6;
        if (n == 0) {
            baseMs = best;
            qInfo("tool script run over no sprite: %s", qPrintable(minMedianMax(ns, 2)));
            continue;
        }
        QCOMPARE(s->at(uint(n - 1))->offsetY(), 5);
        const double perSprite = (best - baseMs) * 1e3 / n;
        if (firstPerSprite == 0)
            firstPerSprite = perSprite;
        lastMs = best;
        qInfo("tool script moving %d sprites: %s, best %.2f us per sprite beyond an empty "
              "run (%.2fx the 1,000-sprite figure)",
            n, qPrintable(minMedianMax(ns, 2)), perSprite, perSprite / firstPerSprite);
    }
    QTest::setBenchmarkResult(lastMs, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchLuaProject)
#include "tests/app/moc_shellfixture.cpp"
#include "bench_luaproject.moc"
