// The window's layout kept in the configuration: restored by run(), stored
// when the controller goes.

#include "foundation/txtutils.h"
#include "managers/toolbarman.h"
#include "mugen/startup.h"
#include "shellfixture.h"

#include <QAction>
#include <QTest>
#include <QToolBar>

// Checks that the window's layout survives a restart by running several Shells in turn against one
// configMan. run() restores the layout and deleting the controller stores it, so a test calls
// exit() before it reads the stored values or starts the next Shell. The configuration is renewed
// between tests but not within one, and that is how the layout passes from one Shell to another.
class TestIntfConfig : public QObject
{
    Q_OBJECT

private:
    static QVariant value(const char* key)
    {
        return configMan->settings.value(QString::fromLatin1(key));
    }
    // Stores the layout as at exit, leaving the window to the shell.
    static void exit(Shell& shell)
    {
        delete shell.controller;
        // Cleared so that the Shell, which lives on with its window, is not left with a pointer to
        // the deleted controller.
        shell.controller = nullptr;
    }

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    void init() { configMan = new QConfigManager; }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void firstStartUsesTheDefaults()
    {
        Shell shell;
        shell.controller->run();
        shell.window->show();
        QInterface* c = shell.controller;
        QCOMPARE(shell.window->size(), QSize(580, 750));
        QVERIFY(c->viewLeftPanelAction()->isChecked());
        QVERIFY(c->viewRightPanelAction()->isChecked());
        QVERIFY(!c->viewActionsAction()->isChecked());
        QVERIFY(!c->viewOrganizerAction()->isChecked());
        QVERIFY(!c->calculatorWindow()->isVisible());
        QToolBar* main = c->mainToolBar()->widget();
        QToolBar* extra = c->extraToolBar()->widget();
        QCOMPARE(shell.window->toolBarArea(main), Qt::TopToolBarArea);
        QCOMPARE(shell.window->toolBarArea(extra), Qt::TopToolBarArea);
        exit(shell);
        // 4 is Qt::TopToolBarArea. The values exist only now, since deleting the controller wrote
        // them.
        QCOMPARE(value("main_toolbar").toInt(), 4);
        QCOMPARE(value("toolbar_first").toBool(), false);
        QCOMPARE(value("window_width").toInt(), 580);
    }

    void toolbarAreaSurvivesARestart()
    {
        {
            Shell shell;
            shell.controller->run();
            shell.window->show();
            // Adding a toolbar that is already in the window moves it, much as a user would by
            // dragging. Its area is then stored as 8, Qt::BottomToolBarArea.
            shell.window->addToolBar(
                Qt::BottomToolBarArea, shell.controller->mainToolBar()->widget());
            exit(shell);
        }
        QCOMPARE(value("main_toolbar").toInt(), 8);
        Shell shell;
        shell.controller->run();
        QCOMPARE(shell.window->toolBarArea(shell.controller->mainToolBar()->widget()),
            Qt::BottomToolBarArea);
    }

    void toolWindowsKeepTheirPlace()
    {
        {
            Shell shell;
            shell.controller->run();
            QWidget* calc = shell.controller->calculatorWindow();
            calc->show();
            calc->move(40, 50);
            exit(shell);
        }
        QCOMPARE(value("show_calculator").toBool(), true);
        QCOMPARE(value("show_clipboard").toBool(), false);
        // Read back rather than taken as 40, 50: move() places the window's frame, while
        // geometry() leaves the frame out, so the two can differ.
        const QPoint stored(value("calculator_x").toInt(), value("calculator_y").toInt());
        {
            Shell shell;
            shell.controller->run();
            QWidget* calc = shell.controller->calculatorWindow();
            QVERIFY(calc->isVisible());
            QCOMPARE(calc->geometry().topLeft(), stored);
            QVERIFY(!shell.controller->clipboardDialog()->isVisible());
            // Hidden before the exit, so the visible flag turns false while the position must stay
            // as stored.
            calc->hide();
            exit(shell);
        }
        // Closed at exit: stays closed, its place is kept.
        QCOMPARE(value("show_calculator").toBool(), false);
        QCOMPARE(value("calculator_x").toInt(), stored.x());
        Shell shell;
        shell.controller->run();
        QVERIFY(!shell.controller->calculatorWindow()->isVisible());
    }
};

QTEST_MAIN(TestIntfConfig)
#include "moc_shellfixture.cpp"
#include "tst_intfconfig.moc"
