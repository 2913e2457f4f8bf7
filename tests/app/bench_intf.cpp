// An editor switch runs on every click of an editor button: its cost with a
// realistic load of actions, toolbar items and placed controls.

#include "app/intf_ctrl.h"
#include "managers/actionman.h"
#include "managers/toolbarman.h"
#include "shellfixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

constexpr int ActionCount = 300;
constexpr int ControlCount = 80;
constexpr int Switches = 400;

} // namespace

class BenchIntf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { configMan = new QConfigManager; }
    void cleanupTestCase()
    {
        delete configMan;
        configMan = nullptr;
    }
    void switch300Actions80Controls();
};

void BenchIntf::switch300Actions80Controls()
{
    Shell shell;
    QInterface* c = shell.controller;
    QActionManager* actions = c->actionManager();
    // Half the actions belong to the sprites editor, half to the states
    // editor; every tenth is on its editor's toolbar, and a few on the extra
    // and workspace lists.
    for (int a = 0; a < ActionCount; ++a) {
        const int editor = a % 2 ? QEditorStates : QEditorSprites;
        const int scope[] = { editor, -1 };
        QAction* action = actions->add(scope, QStringLiteral("action_%1").arg(a), a % 400, false);
        action->setText(QStringLiteral("Action %1").arg(a));
        if (a % 10 < 2)
            c->toolBarItems()
                .value(QString::fromLatin1(editor == QEditorStates ? "states" : "sprites"))
                ->addAction(action);
        else if (a % 10 == 2)
            c->toolBarItems().value(QStringLiteral("extra"))->addAction(action);
        else if (a % 10 == 3)
            c->toolBarItems()
                .value(QString::fromLatin1(editor == QEditorStates ? "text" : "animsprites"))
                ->addAction(action);
    }
    // The controls, placed on the two editors' pages as a preset would.
    const QInterfaceControlType kinds[]
        = { QControlSpinBox, QControlCheckBox, QControlComboBox, QControlLabel };
    for (int i = 0; i < ControlCount; ++i) {
        const QString name = QStringLiteral("control_%1").arg(i);
        c->addControl(name,
            new QInterfaceControlWidget(kinds[i % 4], 64, nullptr, nullptr, nullptr, nullptr));
        QWidget* page = c->editorPages().value(QString::fromLatin1(i % 2 ? "states" : "sprites"));
        c->controls()
            .value(name)
            ->setup(page, name, QPoint(i % 10 * 24, i / 10 * 24), QSize(24, 24), nullptr)
            ->show();
    }
    c->viewLeftPanelAction()->setChecked(true);
    c->viewRightPanelAction()->setChecked(true);
    c->viewActionsAction()->setChecked(true);
    shell.editor(QEditorSprites)->extra = QExtraPalettes;
    shell.window->resize(1280, 900);
    shell.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));

    std::vector<qint64> times;
    times.reserve(Switches);
    QElapsedTimer timer;
    for (int i = 0; i < Switches; ++i) {
        timer.start();
        c->switchEditor(i % 2 ? QEditorStates : QEditorSprites);
        // What the user waits for: the new layout laid out and painted.
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    qInfo("editor switch, %d actions, %d placed controls: median %.3f ms, 90%% %.3f ms, "
          "max %.3f ms (goal 20 ms)",
        ActionCount, ControlCount, ms(times[times.size() / 2]), ms(times[times.size() * 9 / 10]),
        ms(times.back()));
    callLog().clear();
}

QTEST_MAIN(BenchIntf)
#include "bench_intf.moc"
#include "moc_shellfixture.cpp"
