// What the script editor and the template chooser cost to open, and the
// translation source of a 10,000-line script.
#include "benchstats.h"
#include "dialogrecorder.h"
#include "managers/actionman.h"
#include "managers/scriptman.h"
#include "scriptfolder.h"
#include "scripting/projdlg.h"
#include "scripting/scripted.h"
#include "text/mugenhier.h"
#include "text/syncolors.h"
#include "text/syntaxeditor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

void report(const char* what, std::vector<qint64> ns)
{
    qInfo("%s: %s (%d rounds)", what, qPrintable(timingSummary(ns)), int(ns.size()));
    std::sort(ns.begin(), ns.end());
    QTest::setBenchmarkResult(double(ns[ns.size() / 2]) / 1e6, QTest::WalltimeMilliseconds);
}

// Builds, shows and closes the dialog, 30 times.
template<class Dialog> void timeOpening(const char* what)
{
    std::vector<qint64> ns;
    for (int r = 0; r < 30; ++r) {
        QElapsedTimer timer;
        timer.start();
        {
            Dialog dlg;
            dlg.show();
            QCoreApplication::processEvents();
        }
        ns.push_back(timer.nsecsElapsed());
    }
    report(what, ns);
}

} // namespace

class BenchScriptEd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptFolder> dir;

private slots:
    void initTestCase()
    {
        QSyntaxTextEditor::initProperties(QStringLiteral(TQ_SOURCE_DIR "/data"));
        synColors = new QSyntaxColors;
        dir = std::make_unique<ScriptFolder>();
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(Qt::darkGreen);
        for (int i = 0; i < 200; ++i) {
            const QString name = QStringLiteral("project/Group%1/Template%2").arg(i % 10).arg(i);
            dir->write(name, "function template(p) return true end");
            icon.save(dir->path() + QStringLiteral("/scripts/") + name + QStringLiteral(".png"));
        }
        for (int i = 0; i < 40; ++i)
            dir->write(QStringLiteral("tool/Folder%1/Tool%2").arg(i % 5).arg(i),
                "function main() end");
        QByteArray big;
        for (int i = 0; i < 10000; ++i)
            big += QStringLiteral("local v%1 = translate(\"Text number %2\") .. \"x\"\n")
                       .arg(i)
                       .arg(i % 2000)
                       .toUtf8();
        dir->write(QStringLiteral("tool/Big"), big);
        dir->rescan();
    }
    void cleanupTestCase()
    {
        dir.reset();
        QSyntaxTextEditor::releaseProperties();
        QMugenSyntaxHierarchy::release();
        delete synColors;
        synColors = nullptr;
    }

    void openEditor();
    void openChooser200();
    void translationSource10K();
};

void BenchScriptEd::openEditor()
{
    timeOpening<ScriptEd>("script editor opened, shown and closed");
}

void BenchScriptEd::openChooser200()
{
    timeOpening<ProjDlg>("template chooser with 200 templates opened, shown and closed");
}

void BenchScriptEd::translationSource10K()
{
    ScriptEd dlg;
    auto* view = dlg.findChild<QListView*>(QStringLiteral("scripts"));
    const QModelIndexList found = view->model()->match(
        view->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Big"), 1, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    view->setCurrentIndex(found.first());
    QAction* translate = dlg.findChild<QActionManager*>()->fromName(QStringLiteral("script_translate"));
    const QString target = dir->path() + QStringLiteral("/Big.ts");
    DialogRecorder dialogs;
    std::vector<qint64> ns;
    for (int r = 0; r < 20; ++r) {
        dialogs.answerFile(target);
        QElapsedTimer timer;
        timer.start();
        translate->trigger();
        ns.push_back(timer.nsecsElapsed());
    }
    QVERIFY(QFileInfo(target).size() > 0);
    report("translation source of a 10,000-line script", ns);
}

QTEST_MAIN(BenchScriptEd)
#include "bench_scripted.moc"
