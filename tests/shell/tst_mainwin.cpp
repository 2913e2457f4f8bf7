// The main window: its frame, the registration of every editor, closing and
// the configuration written when it goes.

#include "../mugen/projfixture.h"
#include "app/intf.h"
#include "editors/intf_thumb.h"
#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "render/clklabel.h"
#include "shell/mainwin.h"

#include <QActionGroup>
#include <QDockWidget>
#include <QFileInfo>
#include <QListView>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

class TestMainWin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir user;
    QTemporaryDir files;

private slots:
    void initTestCase()
    {
        QVERIFY(user.isValid() && files.isValid());
        initCodecs();
    }
    void init() { configMan = new QConfigManager; }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void frameAndRegistration()
    {
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        QCOMPARE(window.windowTitle(), QStringLiteral("Zembrook Tarvaloom"));
        const QList<QAction*> menus = window.menuBar()->actions();
        QVERIFY(menus.size() >= 5);
        QCOMPARE(menus.first()->text(), QStringLiteral("Project"));
        QDockWidget* dock = window.actionDock();
        QCOMPARE(dock->objectName(), QStringLiteral("actions"));
        QCOMPARE(dock->minimumWidth(), 160);
        QCOMPARE(dock->maximumWidth(), 160);
        QCOMPARE(dock->features(), QDockWidget::DockWidgetMovable);
        QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
        // The configuration's size, not the form's.
        QCOMPARE(window.size(), QSize(580, 750));
        QVERIFY(intf);
        for (int id = 0; id < 6; ++id)
            QCOMPARE(int(intf->editor(QInterfaceEditors(id))->id()), id);
        for (int id = 0; id < 3; ++id)
            QCOMPARE(int(intf->extraEditor(QInterfaceExtraEditors(id))->id()), id);
        QCOMPARE(int(intf->workspace(QWorkspaceAnimSprite)->id()), 1);
        QVERIFY(qobject_cast<QThumbnailsEditor*>(intf->extraEditor(QExtraThumbnails)));
        QCOMPARE(intf->projectCount(), 1);
        QCOMPARE(intf->currentEditor(), QEditorDefinitions);
    }

    // The stand-in editors carry the real editors' type masks: a stage hides
    // the character-only editors, and the project line names it.
    void editorsFollowTheProjectType()
    {
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        intf->switchEditor(QEditorStates);
        QProject* p = intf->project(0);
        p->definitions()->setType(QProjectStage);
        intf->projTypeChanged(p);
        for (int id : { 3, 4, 5 })
            QVERIFY(!intf->editorAction(id)->isVisible());
        for (int id : { 0, 1, 2 })
            QVERIFY(intf->editorAction(id)->isVisible());
        QCOMPARE(intf->currentEditor(), QEditorDefinitions);
        QCOMPARE(intf->statusField(3)->text(),
            QStringLiteral("Project: Stage, Version: M.U.G.E.N. Beta"));
        p->definitions()->setType(QProjectFont);
        intf->projTypeChanged(p);
        QVERIFY(!intf->editorAction(2)->isVisible());
    }

    void closeAsksFirst()
    {
        PromptRecorder prompts;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        // No: nothing changes.
        prompts.answer(QPrompt::No);
        QVERIFY(!window.close());
        QCOMPARE(prompts.last().title, QStringLiteral("Close"));
        QCOMPARE(prompts.last().text, QStringLiteral("Do you really want to close Tarvaloom?"));
        QCOMPARE(prompts.last().defaultButton, QPrompt::No);

        // A project whose changes the user keeps holds the window open.
        intf->openProject(projfixture::writeCharacter(files.path() + QStringLiteral("/a")));
        QCOMPARE(intf->projectCount(), 1);
        intf->project(0)->sprites()->at(0)->setOffset(QPoint(3, 3));
        prompts.answer(QPrompt::Yes);
        prompts.answer(QPrompt::No); // discard
        QVERIFY(!window.close());
        QCOMPARE(intf->projectCount(), 1);
        QVERIFY(!intf->project(0)->isEmpty());

        // Without confirmation and with the discard accepted, it closes.
        configMan->settings[QStringLiteral("confirm_close")] = false;
        const int before = prompts.count();
        prompts.answer(QPrompt::Yes);
        QVERIFY(window.close());
        QCOMPARE(prompts.count(), before + 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Discard changes"));
    }

    void configIsWrittenAtTheEnd()
    {
        QTemporaryDir own;
        {
            MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), own.path());
            QVERIFY(!QFileInfo::exists(own.filePath(QStringLiteral("config.xml"))));
        }
        QVERIFY(QFileInfo::exists(own.filePath(QStringLiteral("config.xml"))));
        QConfigManager stored;
        QVERIFY(stored.fromFile(own.filePath(QStringLiteral("config.xml"))));
        QCOMPARE(stored.settings.value(QStringLiteral("window_width")).toInt(), 580);
    }
};

QTEST_MAIN(TestMainWin)
#include "tst_mainwin.moc"
