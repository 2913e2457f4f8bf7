// What the states editor costs on the sample character: switching between
// two state tabs (the outline handed to the tree, the document to the code
// editor), and a variable log over its state and command files.

#include "app/intf.h"
#include "corpus.h"
#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "mugen/cmd.h"
#include "mugen/proj.h"
#include "promptrecorder.h"
#include "shell/mainwin.h"
#include "text/syncolors.h"
#include "texteditors/intf_st.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtwork.h"
#include "texteditors/vardlg.h"
#include "benchstats.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 15;

// Accepts the next options dialog with its defaults; the time from its
// acceptance to the end of the log is what `started` measures.
void acceptVarDlg(QElapsedTimer* started, int tries = 400)
{
    QTimer::singleShot(0, [started, tries]() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<VarDlg*>(w); d && d->isVisible()) {
                started->start();
                d->accept();
                return;
            }
        if (tries > 0)
            acceptVarDlg(started, tries - 1);
    });
}

} // namespace

class BenchStatesEditor : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir user;

private slots:
    void initTestCase()
    {
        initCodecs();
        synColors = new QSyntaxColors;
        QMap<QString, QSyntaxColor> colours;
        synColors->fromMap(colours);
    }
    void cleanupTestCase()
    {
        delete synColors;
        synColors = nullptr;
    }
    void init() { configMan = new QConfigManager; }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void tabSwitchAndLog()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        intf->openProject(corpusPath(QStringLiteral("mugen11a/chars/kfm/kfm.def")));
        QProject* p = intf->project(-1);
        intf->switchEditor(QEditorStates);
        // A second tab: the engine's common states beside the character's.
        QSyntaxTextEditor* common = p->addStates(QString());
        QVERIFY(
            common->fromFile(corpusPath(QStringLiteral("mugen11a/data/common1.cns")), 0, false));
        intf->switchEditor(QEditorDefinitions);
        intf->switchEditor(QEditorStates);
        for (int i = 0; i < p->statesCount(); ++i)
            p->states(i)->updateHierarchy();
        p->commands()->updateHierarchy();
        QTabBar* tabs = qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText))->tabBar;
        QCOMPARE(tabs->count(), 2);

        std::vector<qint64> switches;
        QElapsedTimer t;
        for (int i = 0; i < Runs; ++i) {
            t.start();
            tabs->setCurrentIndex(1 - tabs->currentIndex());
            switches.push_back(t.nsecsElapsed());
        }
        qInfo().noquote() << "tab switch:" << minMedianMax(switches, 2);

        std::vector<qint64> logs;
        QAction* log = intf->actionManager()->fromName(QStringLiteral("st_var_log"));
        QTextEditor* editor
            = qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText))->editor;
        for (int i = 0; i < Runs; ++i) {
            QElapsedTimer started;
            acceptVarDlg(&started);
            log->trigger();
            logs.push_back(started.nsecsElapsed());
            editor->undo();
        }
        qInfo().noquote() << "variable log:" << minMedianMax(logs, 2);
    }
};

QTEST_MAIN(BenchStatesEditor)
#include "bench_stateseditor.moc"
