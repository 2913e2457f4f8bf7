// What the script editor and the template chooser cost to open, the
// translation source of a 10,000-line script, and loading a script of
// 5,000, 10,000 and 20,000 lines into the editor (its text coloured at
// once), whose time per line must stay about flat.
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

// Times the opening of two dialogs, the export of a translation source and the loading of long
// scripts, all over one temporary scripts folder. initTestCase writes that folder and installs the
// syntax data and colours the editor needs before any benchmark runs; cleanupTestCase takes them
// down again. Three benchmarks collect nanosecond samples and pass them here, where the summary is
// printed and the median becomes the recorded result. The loading benchmark prints a line for each
// size instead and compares its time per line with that of the smallest script.
void report(const char* what, std::vector<qint64> ns)
{
    qInfo("%s: %s (%d rounds)", what, qPrintable(timingSummary(ns)), int(ns.size()));
    std::sort(ns.begin(), ns.end());
    // With 30 samples this is index 15, the 16th smallest; dividing by 1e6 turns nanoseconds into
    // milliseconds.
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
            // The inner block destroys the dialog before the timer is read, so tearing it down is
            // part of the figure.
            Dialog dlg;
            dlg.show();
            // Showing only queues much of the work; the events must be handled here for layout and
            // painting to be timed.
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
    // Shared by all benchmarks: its manager is the one installed as scriptMan.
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
            // Spreads 200 templates over 10 groups: number 17 becomes project/Group7/Template17,
            // with a .png of the same name beside its .lua.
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
        for (const int lines : { 5000, 10000, 20000 }) {
            QByteArray text = "-- a long tool\nlocal t = {}\n";
            // The head gives 2 line ends and each function 5, so the loop stops just past the
            // goal: 1000 functions make 5002 lines for 5000.
            for (int i = 0; text.count('\n') < lines; ++i)
                text += QStringLiteral("function step%1(p, n)\n  local s = \"x%1\" .. tostring(n)\n"
                                       "  if n > %1 then t[#t + 1] = s end --[[ %1 ]]\n"
                                       "  return p:sprites():count() + %1 * 2.5\nend\n")
                            .arg(i)
                            .toUtf8();
            dir->write(QStringLiteral("tool/Long%1").arg(lines), text);
        }
        // The manager made with the folder listed it while it was still empty; a new one is needed
        // to see the scripts written above.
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
    void loadLongScripts();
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
    // Makes the big script the current one, so that the action below works on it.
    view->setCurrentIndex(found.first());
    QAction* translate = dlg.findChild<QActionManager*>()->fromName(QStringLiteral("script_translate"));
    const QString target = dir->path() + QStringLiteral("/Big.ts");
    DialogRecorder dialogs;
    std::vector<qint64> ns;
    for (int r = 0; r < 20; ++r) {
        // Each trigger asks for a file again, so an answer is set up before every round, outside
        // the timing.
        dialogs.answerFile(target);
        QElapsedTimer timer;
        timer.start();
        translate->trigger();
        ns.push_back(timer.nsecsElapsed());
    }
    QVERIFY(QFileInfo(target).size() > 0);
    report("translation source of a 10,000-line script", ns);
}

void BenchScriptEd::loadLongScripts()
{
    ScriptEd dlg;
    dlg.show();
    auto* view = dlg.findChild<QListView*>(QStringLiteral("scripts"));
    // Zero means no size has been measured yet; the 5,000-line script comes first and sets the
    // base.
    double firstPerLine = 0;
    for (const int lines : { 5000, 10000, 20000 }) {
        const QString name = QStringLiteral("Long%1").arg(lines);
        const QModelIndexList found = view->model()->match(
            view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // A short script to come from each time.
        QModelIndexList other;
        // Takes the first row that is neither a Long script nor Big, so that leaving it adds
        // little to the timed switch.
        for (int row = 0; row < view->model()->rowCount() && other.isEmpty(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const QString text = index.data().toString();
            if (!text.startsWith(QLatin1String("Long")) && text != QLatin1String("Big"))
                other << index;
        }
        QVERIFY(!other.isEmpty());
        std::vector<qint64> ns;
        for (int r = 0; r < 5; ++r) {
            // Without this step back, later rounds would select the row that is already current
            // and load nothing. The events are handled before the timer starts, so the short
            // script's own work stays out of the figure.
            view->setCurrentIndex(other.first());
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            view->setCurrentIndex(found.first());
            QCoreApplication::processEvents();
            ns.push_back(timer.nsecsElapsed());
        }
        // The fastest round is the one least disturbed: 40 ms for 10,000 lines would give 4000 ns
        // per line.
        const double perLine = double(*std::min_element(ns.begin(), ns.end())) / lines;
        if (firstPerLine == 0)
            firstPerLine = perLine;
        qInfo("load of a %d-line script into the editor: %s, %.0f ns per line (%.1fx the "
              "5,000-line figure)",
            lines, qPrintable(minMedianMax(ns)), perLine, perLine / firstPerLine);
    }
}

QTEST_MAIN(BenchScriptEd)
#include "bench_scripted.moc"
