// The text editors on a large commands document (about 2 MB): a find that
// runs to the far end, a replace-all of 30,000 matches as one undo step, and
// switching between the definitions and commands editors. A replace-all
// costs the same per line at 15,000, 30,000 and 60,000 lines, for a word
// (a match on every second line), for an expression that matches the
// empty text at every position (written a line at a time, not a match at a
// time: 5 s and growing for 60,000 lines when each match was an edit of the
// document) and for the start and the end of the text.

#include "../mugen/projfixture.h"
#include "app/intf.h"
#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "mugen/cmd.h"
#include "mugen/proj.h"
#include "promptrecorder.h"
#include "shell/mainwin.h"
#include "text/synproc.h"
#include "texteditors/txtdoced.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtwork.h"
#include "benchstats.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

constexpr int Runs = 7;

// `lines` lines of about 35 characters; every second one holds "needle".
QString largeText(int lines = 60000)
{
    QString text;
    text.reserve(lines * 37);
    text += QStringLiteral("[Statedef 200]\ntype = S\n\n[State 200, 1]\ntype = Null\n");
    for (int i = 0; i < lines; ++i)
        text += (i % 2 == 0) ? QStringLiteral("trigger1 = var(1) = %1 ; needle\n").arg(i % 1000)
                             : QStringLiteral("trigger2 = time > %1 ; plain text\n").arg(i % 1000);
    text += QStringLiteral("; last\n");
    return text;
}

} // namespace

class BenchTextWorkspace : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir user;
    QTemporaryDir files;

private slots:
    void initTestCase() { initCodecs(); }
    void init() { configMan = new QConfigManager; }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void replaceAllGrows_data();
    void replaceAllGrows();

    void largeCommands()
    {
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        intf->openProject(projfixture::writeCharacter(files.path() + QStringLiteral("/c")));
        QProject* project = intf->project(-1);
        const QString text = largeText();
        QVERIFY(text.size() > 2000000);
        project->commands()->fromString(text);
        project->commands()->document()->clearUndoRedoStacks();
        intf->switchEditor(QEditorCommands);
        auto* work = qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText));
        auto* editor = qobject_cast<QTextDocumentEditor*>(intf->editor(QEditorCommands));
        QTextDocument* doc = work->editor->document();
        PromptRecorder prompts;
        QElapsedTimer timer;

        std::vector<qint64> finds;
        for (int i = 0; i < Runs; ++i) {
            work->editor->setTextCursor(QTextCursor(doc));
            timer.start();
            editor->find(QStringLiteral("; last"), {});
            finds.push_back(timer.nsecsElapsed());
            QVERIFY(work->editor->textCursor().hasSelection());
        }
        QCOMPARE(prompts.count(), 0);
        qInfo().noquote() << "find to the far end of 2 MB:" << minMedianMax(finds);

        std::vector<qint64> replaces;
        for (int i = 0; i < Runs; ++i) {
            const QString from = i % 2 ? QStringLiteral("pin") : QStringLiteral("needle");
            const QString to = i % 2 ? QStringLiteral("needle") : QStringLiteral("pin");
            const int steps = doc->availableUndoSteps();
            timer.start();
            editor->replace(from, to, {}, true);
            replaces.push_back(timer.nsecsElapsed());
            QVERIFY(doc->availableUndoSteps() > steps);
        }
        QCOMPARE(doc->toPlainText().count(QStringLiteral("pin")), 30000);
        editor->undo();
        QCOMPARE(doc->toPlainText().count(QStringLiteral("needle")), 30000);
        qInfo().noquote() << "replace all of 30,000 matches:" << minMedianMax(replaces);
        // For scale: highlighting the whole text once, which a replace-all
        // touching every part of it cannot avoid.
        timer.start();
        project->commands()->syntaxProcessor()->rehighlight();
        qInfo().noquote() << "reference, highlighting the whole text:"
                          << QStringLiteral("%1 ms").arg(timer.nsecsElapsed() / 1e6, 0, 'f', 1);

        std::vector<qint64> switches;
        for (int i = 0; i < Runs; ++i) {
            timer.start();
            intf->switchEditor(QEditorDefinitions);
            intf->switchEditor(QEditorCommands);
            switches.push_back(timer.nsecsElapsed() / 2);
        }
        qInfo().noquote() << "switch between definitions and commands:" << minMedianMax(switches);
    }
};

void BenchTextWorkspace::replaceAllGrows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("expression");
    QTest::newRow("a word") << "needle"
                            << "pin" << false;
    QTest::newRow("empty matches") << "x*"
                                   << "y" << true;
    QTest::newRow("start of text") << "^"
                                   << "y" << true;
    QTest::newRow("end of text") << "$"
                                 << "y" << true;
}

void BenchTextWorkspace::replaceAllGrows()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, expression);
    MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
    intf->openProject(projfixture::writeCharacter(files.path() + QStringLiteral("/g")));
    QProject* project = intf->project(-1);
    auto* editor = qobject_cast<QTextDocumentEditor*>(intf->editor(QEditorCommands));
    PromptRecorder prompts;
    double firstPerLine = 0;
    for (const int lines : { 15000, 30000, 60000 }) {
        std::vector<qint64> ns;
        for (int run = 0; run < 3; ++run) {
            project->commands()->fromString(largeText(lines));
            project->commands()->document()->clearUndoRedoStacks();
            intf->switchEditor(QEditorDefinitions);
            intf->switchEditor(QEditorCommands);
            QElapsedTimer timer;
            timer.start();
            editor->replace(from, to, { { QFindRegExp, expression } }, true);
            ns.push_back(timer.nsecsElapsed());
        }
        const double perLine = double(*std::min_element(ns.begin(), ns.end())) / lines;
        if (firstPerLine == 0)
            firstPerLine = perLine;
        qInfo("replace all on %d lines: %s, %.0f ns per line (%.1fx the first figure)", lines,
            qPrintable(minMedianMax(ns)), perLine, perLine / firstPerLine);
    }
    QCOMPARE(prompts.count(), 0);
}

QTEST_MAIN(BenchTextWorkspace)
#include "bench_textworkspace.moc"
