// The engine test run: the chooser, the copies the run writes into the
// engine's folders, the command line, the wait and the clean-up. The engine
// is a fake `wine` (a shell script first in PATH) that records its working
// folder and arguments; no test starts a real engine.

#include "../mugen/projfixture.h"
#include "app/mugrundlg.h"
#include "corpus.h"
#include "foundation/txtutils.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "shellfixture.h"
#include "waits.h"

#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const char fakeWine[] = R"(#!/bin/sh
# Records the working folder, the arguments and whether each copy named by
# TQ_FAKE_CHECK (separated by spaces) exists, then sleeps as long as
# TQ_FAKE_SLEEP asks.
{
  pwd -P
  for a in "$@"; do printf '[%s]\n' "$a"; done
  for f in $TQ_FAKE_CHECK; do
    if [ -e "$f" ]; then echo present; else echo missing; fi
  done
} > "$TQ_FAKE_LOG.part"
mv "$TQ_FAKE_LOG.part" "$TQ_FAKE_LOG"
sleep "${TQ_FAKE_SLEEP:-0}"
)";

const QString warningTitle = QStringLiteral("Warning!");
const QString oneInstance
    = QStringLiteral("Oops, you can run only one instance of M.U.G.E.N. at the same time.");

} // namespace

class TestIntfRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    QByteArray oldPath;
    QString bin;
    QString engine;
    QString exe;
    QString log;
    int fixtureNo = 0;

    QString fixture()
    {
        const QString dir = tmp.path() + QStringLiteral("/c%1").arg(++fixtureNo);
        PromptRecorder quiet;
        return projfixture::writeCharacter(dir);
    }

    // A stage beside a fresh character, sharing its sprites.
    QString stageFixture()
    {
        const QString def = fixture();
        const QString stage = QFileInfo(def).path() + QStringLiteral("/stage.def");
        projfixture::write(stage,
            projfixture::crlf({ "[Info]", "name = \"Stage\"", "", "[BGdef]", "spr = f.sff" }));
        return stage;
    }

    static void start(Shell& shell)
    {
        shell.controller->run();
        callLog().clear();
    }

    // The fake engine's record: working folder, then each argument in
    // brackets, then "present"/"missing" for each checked copy.
    QStringList record() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QStringList bracketed(const QStringList& args)
    {
        QStringList out;
        for (const QString& a : args)
            out << QLatin1Char('[') + a + QLatin1Char(']');
        return out;
    }

    void setEngine(const QString& params)
    {
        configMan->mugenModel.clear();
        configMan->mugenModel.add(QStringLiteral("M"), exe, params, QString());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
        oldPath = qgetenv("PATH");
        bin = tmp.path() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        QFile script(bin + QStringLiteral("/wine"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(fakeWine);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        engine = QDir(tmp.path()).canonicalPath() + QStringLiteral("/engine");
        exe = engine + QStringLiteral("/mugen.exe");
        projfixture::write(exe, "MZ");
        log = tmp.path() + QStringLiteral("/wine.log");
    }
    void cleanupTestCase() { releaseDocuments(); }
    void init()
    {
        qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
        qunsetenv("TQ_FAKE_CHECK");
        qunsetenv("TQ_FAKE_SLEEP");
        qputenv("TQ_FAKE_LOG", log.toLocal8Bit());
        QFile::remove(log);
        configMan = new QConfigManager;
        configMan->loadDefaults();
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        qputenv("PATH", oldPath);
        delete configMan;
        configMan = nullptr;
    }

    // A character under "%0 %0": one copy in chars/tq3_0/ while the engine
    // runs in its own folder, gone afterwards; the editor shows the project
    // again, and a second run is accepted.
    void characterRun()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        c->openProject(fixture());
        setEngine(QStringLiteral("%0 %0"));
        qputenv("TQ_FAKE_CHECK", QByteArray("chars/tq3_0/tq3_0.def"));
        callLog().clear();
        QVERIFY(c->runIdle());
        c->fileRunMugen();
        QVERIFY(c->runIdle());
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(record(),
            QStringList({ engine }) + bracketed({ exe, "tq3_0", "tq3_0" })
                + QStringList("present"));
        QVERIFY(!QFileInfo::exists(engine + QStringLiteral("/chars/tq3_0")));
        QVERIFY(QFileInfo::exists(engine + QStringLiteral("/chars")));
        const int ed = int(c->currentEditor());
        QCOMPARE(callLog().filter(QStringLiteral("ed%1:").arg(ed)),
            QStringList({ QStringLiteral("ed%1:deactivate").arg(ed),
                QStringLiteral("ed%1:activate(true)").arg(ed) }));

        QFile::remove(log);
        c->fileRunMugen();
        QCOMPARE(record().size(), 5);
        QCOMPARE(prompts.count(), 0);
    }

    // The placeholders: distinct numbers in order of first appearance name
    // the run names; a number past the projects stays; "%1" does not touch
    // "%12"; two spaces give an empty argument; user text reaches the
    // engine literally, never through a shell.
    void commandLine_data()
    {
        QTest::addColumn<int>("projects");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("copies");
        QTest::newRow("%1 %12 of 12") << 12 << "%1 %12" << QStringList({ "tq3_0", "tq3_1" })
                                      << QStringList({ "tq3_0", "tq3_1" });
        QTest::newRow("%1 %2 of 1")
            << 1 << "%1 %2" << QStringList({ "tq3_0", "%2" }) << QStringList({ "tq3_0" });
        QTest::newRow("%0 %1 same project") << 1 << "%0 %1" << QStringList({ "tq3_0", "tq3_1" })
                                            << QStringList({ "tq3_0", "tq3_1" });
        QTest::newRow("repeats and order")
            << 2 << "%2 -p %0 %2" << QStringList({ "tq3_0", "-p", "tq3_1", "tq3_0" })
            << QStringList({ "tq3_0", "tq3_1" });
        QTest::newRow("two spaces")
            << 1 << "%0  kfm" << QStringList({ "tq3_0", "", "kfm" }) << QStringList({ "tq3_0" });
        // At most two digits: "%012" is "%01" and a "2".
        QTest::newRow("three digits") << 1 << "%012 x%0" << QStringList({ "tq3_02", "xtq3_1" })
                                      << QStringList({ "tq3_0", "tq3_1" });
        QTest::newRow("shell text") << 1 << "%0 ;rm -rf x $(touch pwned) `id` \"q\" 'q' |cat"
                                    << QStringList({ "tq3_0", ";rm", "-rf", "x", "$(touch",
                                           "pwned)", "`id`", "\"q\"", "'q'", "|cat" })
                                    << QStringList({ "tq3_0" });
    }
    void commandLine()
    {
        QFETCH(int, projects);
        QFETCH(QString, params);
        QFETCH(QStringList, args);
        QFETCH(QStringList, copies);
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const QString def = fixture();
        for (int i = 0; i < projects; ++i)
            c->openProject(def);
        QCOMPARE(c->projectCount(), projects);
        setEngine(params);
        // The copies exist while the engine runs: the engine looks for them.
        QStringList defs;
        for (const QString& copy : copies)
            defs << "chars/" + copy + "/" + copy + ".def";
        qputenv("TQ_FAKE_CHECK", defs.join(' ').toLocal8Bit());
        c->fileRunMugen();
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(record(),
            QStringList({ engine }) + bracketed(QStringList({ exe }) + args)
                + QStringList(copies.size(), QStringLiteral("present")));
        QVERIFY(
            QDir(engine + "/chars").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(!QFileInfo::exists(engine + "/pwned"));
    }

    // A stage is copied as stages/tq3_0.def with its sprites; afterwards the
    // two files go and the folder (with what else it holds) stays.
    void stageRun()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        c->openProject(stageFixture());
        QCOMPARE(c->project(-1)->type(), QProjectStage);
        projfixture::write(engine + "/stages/kfm.def", "[Info]\r\n");
        setEngine(QStringLiteral("kfm kfm -s %0"));
        qputenv("TQ_FAKE_CHECK", QByteArray("stages/tq3_0.sff"));
        c->fileRunMugen();
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(record(),
            QStringList({ engine }) + bracketed({ exe, "kfm", "kfm", "-s", "tq3_0" })
                + QStringList("present"));
        QCOMPARE(QDir(engine + "/stages").entryList(QDir::Files), QStringList({ "kfm.def" }));
        QFile::remove(engine + "/stages/kfm.def");
    }

    // A system screen goes into data/tq3_0/ under its own DEF name, which
    // the placeholder names; the folder goes afterwards.
    void systemRun()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        c->openProject(fixture());
        c->project(-1)->setType(QProjectSystem);
        setEngine(QStringLiteral("-r %0"));
        qputenv("TQ_FAKE_CHECK", QByteArray("data/tq3_0/f.def"));
        c->fileRunMugen();
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(record(),
            QStringList({ engine }) + bracketed({ exe, "-r", "tq3_0/f.def" })
                + QStringList("present"));
        QVERIFY(!QFileInfo::exists(engine + "/data/tq3_0"));
        QVERIFY(QFileInfo::exists(engine + "/data"));
    }

    // Projects that cannot run get a warning each and keep their
    // placeholder; the run goes on. The three refusals stop it with their
    // warning, before anything is written.
    void warnings()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        c->openProject(fixture());
        c->project(-1)->setType(QProjectStoryboard);
        c->fileRunMugen();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QCOMPARE(prompts.last().title, warningTitle);
        QCOMPARE(prompts.last().text,
            QStringLiteral("Oops, you need to configure a M.U.G.E.N. first. Do it in the Tools / "
                           "Options."));

        setEngine(QStringLiteral("kfm kfm"));
        c->fileRunMugen();
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(prompts.last().text,
            QStringLiteral("Oops, wrong parameters on the M.U.G.E.N. configuration. Check it in "
                           "the Tools / Options."));
        QVERIFY(!QFileInfo::exists(log));

        setEngine(QStringLiteral("%0 kfm"));
        c->fileRunMugen();
        QCOMPARE(prompts.count(), 3);
        QCOMPARE(prompts.last().text,
            QStringLiteral("Oops, you can't run Storyboard, Font or Fight FX."));
        QCOMPARE(record(), QStringList({ engine }) + bracketed({ exe, "%0", "kfm" }));

        // A missing executable stops silently.
        QFile::remove(log);
        configMan->mugenModel.clear();
        configMan->mugenModel.add("M", engine + "/none.exe", "%0 %0", QString());
        c->project(-1)->setType(QProjectCharacter);
        c->fileRunMugen();
        QCOMPARE(prompts.count(), 3);
        QVERIFY(!QFileInfo::exists(log));
        QVERIFY(!QFileInfo::exists(engine + "/chars/tq3_0"));
    }

    // A second run while the engine runs is refused with the one-instance
    // warning and changes nothing; the first ends normally.
    void secondRunIsRefused()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        c->openProject(fixture());
        setEngine(QStringLiteral("%0"));
        qputenv("TQ_FAKE_SLEEP", "0.5");
        bool idleDuringRun = true;
        bool copyDuringRun = false;
        // Once the engine has started (its log is written), whatever the
        // machine's load made of the saving before it.
        QTimer probe;
        connect(&probe, &QTimer::timeout, c, [&] {
            if (!QFileInfo::exists(log))
                return;
            probe.stop();
            idleDuringRun = c->runIdle();
            copyDuringRun = QFileInfo::exists(engine + "/chars/tq3_0/tq3_0.def");
            c->fileRunMugen();
        });
        probe.start(10);
        c->fileRunMugen();
        probe.stop();
        QVERIFY(!idleDuringRun);
        QVERIFY(copyDuringRun);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, warningTitle);
        QCOMPARE(prompts.last().text, oneInstance);
        QVERIFY(c->runIdle());
        QVERIFY(!QFileInfo::exists(engine + "/chars/tq3_0"));
    }

    // Without wine the engine never starts: the run ends at once, removes
    // its copies, says so and can run again.
    void withoutWine()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        c->openProject(fixture());
        setEngine(QStringLiteral("%0 %0"));
        const QString empty = tmp.path() + QStringLiteral("/nobin");
        QDir().mkpath(empty);
        qputenv("PATH", empty.toLocal8Bit());
        // Should the wait miss the start error, this ends it, after a time
        // only a hang would take, and says so.
        bool endedByHand = false;
        QTimer::singleShot(tq::hangMs, c, [c, &endedByHand] {
            endedByHand = true;
            c->mugenFinished(0);
        });
        c->fileRunMugen();
        QVERIFY2(!endedByHand, "the run waited for an engine that never started");
        QVERIFY(c->runIdle());
        QVERIFY(!QFileInfo::exists(engine + "/chars/tq3_0"));
        QVERIFY(!QFileInfo::exists(log));
        c->fileRunMugen();
        QVERIFY(c->runIdle());
        // Each run says why the engine did not start, once its copies are
        // gone.
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QCOMPARE(prompts.last().title, warningTitle);
        QVERIFY2(prompts.last().text.startsWith(
                     QStringLiteral("Oops, M.U.G.E.N. could not be started through wine: ")),
            qPrintable(prompts.last().text));
    }

    // The sample characters and stages each run once: the copy is in place
    // while the engine runs and gone afterwards, whatever the names and
    // encodings of their files.
    void corpusRuns()
    {
        TQ_REQUIRE_CORPUS("public2");
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        int runs = 0;
        for (const QString& def : corpusFiles(QStringLiteral("public2"), { "*.def" })) {
            while (c->projectCount() > 1)
                c->projTabsClosed(c->projectCount() - 1);
            c->openProject(def);
            QProject* p = c->project(-1);
            const bool character = p->type() == QProjectCharacter;
            if (!character && p->type() != QProjectStage)
                continue;
            ++runs;
            setEngine(QStringLiteral("%0"));
            qputenv("TQ_FAKE_CHECK",
                character ? QByteArray("chars/tq3_0/tq3_0.def") : QByteArray("stages/tq3_0.def"));
            QFile::remove(log);
            c->fileRunMugen();
            QCOMPARE(record(),
                QStringList({ engine }) + bracketed({ exe, "tq3_0" }) + QStringList("present"));
            QVERIFY2(!QFileInfo::exists(engine + "/chars/tq3_0"), qPrintable(def));
            QVERIFY2(!QFileInfo::exists(engine + "/stages/tq3_0.def"), qPrintable(def));
            QVERIFY2(!QFileInfo::exists(engine + "/stages/tq3_0.sff"), qPrintable(def));
        }
        QVERIFY2(runs > 0, "nothing to run in the sample content");
    }

    // With several engines the chooser picks one and remembers it; with one
    // it is never shown and "last_mugen" is left alone.
    void chooser()
    {
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        c->openProject(fixture());
        configMan->mugenModel.clear();
        configMan->mugenModel.add("A", engine + "/none.exe", "%0", QString());
        configMan->mugenModel.add("B", exe, "%0 -x", QString());
        configMan->settings["last_mugen"] = 0;
        QInterface::runDialog = [](QDialog* dlg) {
            auto* chooser = qobject_cast<MugRunDlg*>(dlg);
            if (!chooser)
                return int(QDialog::Rejected);
            chooser->selectRow(1);
            return int(QDialog::Accepted);
        };
        c->fileRunMugen();
        QCOMPARE(record(), QStringList({ engine }) + bracketed({ exe, "tq3_0", "-x" }));
        QCOMPARE(configMan->settings.value("last_mugen").toInt(), 1);

        // A rejected chooser runs nothing.
        QFile::remove(log);
        QInterface::runDialog = [](QDialog*) { return int(QDialog::Rejected); };
        c->fileRunMugen();
        QVERIFY(!QFileInfo::exists(log));

        // One engine: no chooser, the setting untouched.
        QInterface::runDialog = [](QDialog*) {
            qFatal("no chooser expected");
            return 0;
        };
        configMan->settings["last_mugen"] = 5;
        setEngine("%0");
        c->fileRunMugen();
        QCOMPARE(configMan->settings.value("last_mugen").toInt(), 5);
        QVERIFY(QFileInfo::exists(log));
        QInterface::runDialog = nullptr;
    }

    void chooserDialog()
    {
        QMugenModel model;
        model.add("A", "/a.exe", "%0", QString());
        model.add("B", "/b.exe", "%0 -b", QString());
        configMan->settings["last_mugen"] = 1;
        MugRunDlg dlg(nullptr, &model);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Run in M.U.G.E.N."));
        QCOMPARE(dlg.minimumSize(), QSize(299, 123));
        auto* list = dlg.findChild<QListView*>(QStringLiteral("list"));
        QVERIFY(list);
        QCOMPARE(list->viewMode(), QListView::IconMode);
        QCOMPARE(list->iconSize(), QSize(48, 48));
        QCOMPARE(dlg.selectedRow(), 1);
        QCOMPARE(dlg.getParams(), QStringLiteral("%0 -b"));
        configMan->settings["last_mugen"] = 0;
        QCOMPARE(dlg.getExe(), QStringLiteral("/b.exe"));
        QCOMPARE(configMan->settings.value("last_mugen").toInt(), 1);

        // A row outside the list selects nothing: empty answers, nothing
        // remembered.
        configMan->settings["last_mugen"] = 7;
        MugRunDlg none(nullptr, &model);
        QCOMPARE(none.selectedRow(), -1);
        QVERIFY(none.getExe().isEmpty());
        QVERIFY(none.getParams().isEmpty());
        QCOMPARE(configMan->settings.value("last_mugen").toInt(), 7);

        // A double click on an item accepts; one beside the items does not.
        QListView* noneList = none.findChild<QListView*>(QStringLiteral("list"));
        emit noneList->doubleClicked(QModelIndex());
        QCOMPARE(none.result(), int(QDialog::Rejected));
        emit noneList->doubleClicked(model.index(0, 0));
        QCOMPARE(none.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestIntfRun)
#include "moc_shellfixture.cpp"
#include "tst_intfrun.moc"
