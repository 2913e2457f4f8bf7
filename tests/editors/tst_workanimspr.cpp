// The sprite view workspace: its View menu toggles, the host it builds and
// the view state it carries from one run to the next.

#include "app/intf.h"
#include "dialogs/exaxisdlg.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "managers/actionman.h"
#include "render/renderwidget.h"
#include "render/sprrender.h"

#include <QAction>
#include <QDockWidget>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// A bare main window with its five menus and a controller over it; the
// workspace is built like the main window builds it.
struct Window {
    // The order of the menus matters: the tests find the View menu as the third action of the menu
    // bar. The controller comes after the window, dock and list it is given, and the workspace
    // last, since it is built on the controller.
    Window()
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        auto* dock = new QDockWidget(window.get());
        auto* list = new QListView(dock);
        dock->setWidget(list);
        controller = std::make_unique<QInterface>(window.get(), dock, list, dir.path());
        work = new QAnimSpriteWorkspace(controller.get());
    }
    // The workspace goes while its controller still exists, and the controller while its window
    // does. The restart test reads the configuration right after this has run, so the view state
    // must be stored by the end of it.
    ~Window()
    {
        delete work;
        controller.reset();
        window.reset();
    }
    QAction* action(const char* name) const
    {
        return controller->actionManager()->fromName(QLatin1String(name));
    }

    // Declared first and so destroyed last: the folder outlives the controller that was given its
    // path.
    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<QInterface> controller;
    // A plain pointer, deleted by hand in the destructor ahead of the two smart pointers.
    QAnimSpriteWorkspace* work = nullptr;
};

// Runs parallel to toggleActions: the setting at an index holds the state of the action at the
// same index, for example show_clsn1 at 4 that of view_attack_clsn. A change to one array needs
// the same change in the other.
const char* const toggleKeys[8] = { "show_rulers", "show_guides", "show_spr_cross",
    "show_anim_cross", "show_clsn1", "show_clsn2", "show_clsn_def1", "show_clsn_def2" };
const char* const toggleActions[8] = { "view_rulers", "view_guide_lines", "view_spr_cross",
    "view_anim_cross", "view_attack_clsn", "view_collision_clsn", "view_default_clsn1",
    "view_default_clsn2" };

// A language in which the extra-cross window has another title.
class CrossTranslator : public QTranslator
{
public:
    // No translation file is loaded, so the base class would call this translator empty and
    // installTranslator() would return false, which the test takes as a failure.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == "ExAxisDlg" && QByteArray(source) == "Extra cross")
            return QStringLiteral("Cruz adicional");
        // A null string makes Qt go on to the next translator and in the end to the source text,
        // so the other texts stay as they are.
        return QString();
    }
};

} // namespace

// Each test builds its own Window. What they share is the global configMan, which init() replaces.
class TestWorkAnimSpr : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each data row, so settings left by one Window
    // never reach the next test.
    void init()
    {
        delete configMan;
        configMan = new QConfigManager;
    }
    void cleanupTestCase()
    {
        delete configMan;
        configMan = nullptr;
    }

    void viewMenuAndControls()
    {
        Window w;
        QCOMPARE(w.work->id(), QWorkspaceAnimSprite);
        QCOMPARE(QByteArray(w.work->name()), QByteArray("animsprites"));
        QMenu* view = w.window->menuBar()->actions().at(2)->menu();
        const QList<QAction*> items = view->actions();
        const QStringList expected = { "view_center_axis", "view_spr_cross", "view_anim_cross",
            "view_extra_cross", "view_rulers", "view_guide_lines", "view_attack_clsn",
            "view_collision_clsn", "view_default_clsn1", "view_default_clsn2" };
        QVERIFY(items.size() >= 11);
        // The workspace's ten entries are the last in the menu, with a separator ahead of them.
        // With 13 entries, first is 3 and the separator is at 2.
        const int first = int(items.size()) - 10;
        QVERIFY(items.at(first - 1)->isSeparator());
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(items.at(first + i), w.action(qPrintable(expected.at(i))));
            // Centering the axis, entry 0, is a one-time command; the other nine are toggles.
            QCOMPARE(items.at(first + i)->isCheckable(), i != 0);
        }
        // The two crosses have no control; the box controls wrap the box actions.
        const QStringList controls = { "view_center_axis", "view_extra_cross", "view_rulers",
            "view_guide_lines", "view_clsn1", "view_clsn2", "view_default_clsn1",
            "view_default_clsn2" };
        for (const QString& name : controls)
            QVERIFY2(w.controller->controls().contains(name), qPrintable(name));
        QVERIFY(!w.controller->controls().contains(QStringLiteral("view_spr_cross")));
        QVERIFY(!w.controller->controls().contains(QStringLiteral("view_anim_cross")));
    }

    void defaultsAtFirstRun()
    {
        Window w;
        // The workspace's own default, not the renderer's.
        QCOMPARE(w.work->render->crossPos(), QPoint(150, 250));
        QCOMPARE(int(w.work->render->zoomIndex()), 2);
        QVERIFY(w.action("view_rulers")->isChecked());
        QVERIFY(!w.action("view_guide_lines")->isChecked());
        QVERIFY(!w.action("view_extra_cross")->isChecked());
        QVERIFY(qobject_cast<QRenderWidget*>(w.work->viewWidget()));
    }

    // A stored value is cut to its low byte before the range is applied: 0x103 gives 3, where 259
    // limited to the range would give 11. The byte 255 is a case of its own and gives 0, not 11 as
    // 200 does.
    void zoomLevelLowByte_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("in range") << 5 << 5;
        QTest::newRow("above 11") << 200 << 11;
        QTest::newRow("255") << 255 << 0;
        QTest::newRow("high bits dropped") << 0x103 << 3;
    }
    void zoomLevelLowByte()
    {
        QFETCH(int, stored);
        QFETCH(int, index);
        // Must be stored before the window is built, so that the workspace finds it when it
        // starts.
        configMan->settings[QStringLiteral("zoom_level")] = stored;
        Window w;
        QCOMPARE(int(w.work->render->zoomIndex()), index);
    }

    // What one run leaves in the configuration, the next one finds.
    void viewStateSurvivesARestart()
    {
        {
            Window w;
            // Rulers off and guide lines on are both the reverse of the first-run state, so
            // defaults cannot pass for restored values.
            const bool pattern[8] = { false, true, false, true, false, true, true, false };
            for (int i = 0; i < 8; ++i)
                w.action(toggleActions[i])->setChecked(pattern[i]);
            w.action("view_extra_cross")->setChecked(true);
            w.work->render->setCrossPos(33, 44);
            w.work->render->setZoom(7);
        }
        QCOMPARE(configMan->settings.value("main_axis_x").toInt(), 33);
        QCOMPARE(configMan->settings.value("main_axis_y").toInt(), 44);
        QCOMPARE(configMan->settings.value("zoom_level").toInt(), 7);
        const bool pattern[8] = { false, true, false, true, false, true, true, false };
        for (int i = 0; i < 8; ++i)
            QCOMPARE(configMan->settings.value(QLatin1String(toggleKeys[i])).toBool(), pattern[i]);

        Window again;
        for (int i = 0; i < 8; ++i)
            QCOMPARE(again.action(toggleActions[i])->isChecked(), pattern[i]);
        // Switched on in the first run, but this toggle is not carried over: it starts unchecked.
        QVERIFY(!again.action("view_extra_cross")->isChecked());
        QCOMPARE(again.work->render->crossPos(), QPoint(33, 44));
        QCOMPARE(int(again.work->render->zoomIndex()), 7);
    }

    // The host is rebuilt at every reconfiguration, so a change of the
    // setting takes effect at once with the same cross and zoom.
    void reconfigRebuildsTheHost()
    {
        Window w;
        w.work->render->setCrossPos(70, 80);
        w.work->render->setZoom(4);
        // A QPointer turns null when its widget is destroyed. No event loop runs before the check,
        // so the old host must be deleted within reconfig() itself; deleteLater() would not be
        // enough.
        QPointer<QWidget> before = w.work->viewWidget();
        w.work->reconfig();
        QVERIFY(before.isNull());
        QVERIFY(qobject_cast<QRenderWidget*>(w.work->viewWidget()));
        QCOMPARE(w.work->viewWidget()->parentWidget(), w.work->widget());
        QCOMPARE(w.work->render->crossPos(), QPoint(70, 80));
        QCOMPARE(int(w.work->render->zoomIndex()), 4);
    }

    void centerAxisUsesTheViewSize()
    {
        Window w;
        w.work->widget()->resize(301, 199);
        w.work->viewWidget()->resize(301, 199);
        w.action("view_center_axis")->trigger();
        // Half the view size, rounded down: 301 gives 150 and 199 gives 99. As 150 is also the
        // default x, it is y, 250 by default, that shows the cross has moved.
        QCOMPARE(w.work->render->crossPos(), QPoint(150, 99));
    }

    void zoomSlotsStepTheRenderer()
    {
        Window w;
        w.work->render->setZoom(2);
        w.work->zoomIn();
        QCOMPARE(int(w.work->render->zoomIndex()), 3);
        w.work->zoomOut();
        w.work->zoomOut();
        QCOMPARE(int(w.work->render->zoomIndex()), 1);
    }

    // Without a project every action and slot is harmless.
    // The extra-cross window follows the toggle in the animation view only,
    // comes back where it was left, and closing it unchecks the toggle.
    void extraCrossWindow()
    {
        Window w;
        ExAxisDlg* dlg = w.work->extraDlg;
        QVERIFY(dlg);
        // Counts the edits reported by the window. Filling its boxes from the renderer must not
        // count as one, so the total is still 0 at the end.
        QSignalSpy edits(dlg, &ExAxisDlg::axisChanged);
        QAction* toggle = w.action("view_extra_cross");
        w.work->activate();
        toggle->setChecked(true);
        QVERIFY(!dlg->isVisible());
        toggle->setChecked(false);

        w.work->render->setRenderMode(QRenderAnimation);
        w.work->render->extraAxis = QPoint(-15, 25);
        toggle->setChecked(true);
        QVERIFY(dlg->isVisible());
        QCOMPARE(QPoint(dlg->xBox()->value(), dlg->yBox()->value()), QPoint(-15, 25));
        dlg->move(40, 60);
        // Read back instead of taken as (40, 60): move() places the window frame, while geometry()
        // leaves the frame out.
        const QPoint place = dlg->geometry().topLeft();
        toggle->setChecked(false);
        QVERIFY(!dlg->isVisible());
        // Moved while hidden, so the old place can only come back if it was remembered when the
        // window was hidden and is applied when it is shown.
        dlg->move(300, 300);
        toggle->setChecked(true);
        QCOMPARE(dlg->geometry().topLeft(), place);

        // Leaving the workspace hides it; coming back shows it again.
        w.work->deactivate();
        QVERIFY(!dlg->isVisible());
        w.work->activate();
        QVERIFY(dlg->isVisible());

        QVERIFY(dlg->close());
        QVERIFY(!toggle->isChecked());
        QCOMPARE(edits.count(), 0);
    }

    // A language change retitles the extra-cross window, shown or not.
    void retranslateRetitlesTheExtraCross()
    {
        Window w;
        QCOMPARE(w.work->extraDlg->windowTitle(), QStringLiteral("Extra cross"));
        CrossTranslator spanish;
        QVERIFY(QCoreApplication::installTranslator(&spanish));
        w.work->retranslate(nullptr);
        // Removed before the title is compared: the new title was set during retranslate() and
        // stays until the next call.
        QCoreApplication::removeTranslator(&spanish);
        QCOMPARE(w.work->extraDlg->windowTitle(), QStringLiteral("Cruz adicional"));
        w.work->retranslate(nullptr);
        QCOMPARE(w.work->extraDlg->windowTitle(), QStringLiteral("Extra cross"));
    }

    // Has no checks of its own and passes by reaching its end. The loop triggers whatever the View
    // menu holds, the entries ahead of the workspace's own included.
    void noProjectNoCrash()
    {
        Window w;
        w.work->setProject(nullptr);
        for (QAction* a : w.window->menuBar()->actions().at(2)->menu()->actions())
            a->trigger();
        w.work->statusClicked();
        w.work->activate();
        w.work->deactivate();
        w.work->zoomActual();
    }
};

// The tests create widgets, which need the QApplication that this macro sets up.
QTEST_MAIN(TestWorkAnimSpr)
#include "tst_workanimspr.moc"
