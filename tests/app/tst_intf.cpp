// The controller's switching of editors, side-panel editors and workspaces,
// its panels and toolbars, its menus and its routing of commands, with fake
// editors that log every call.

#include "app/intf_ctrl.h"
#include "managers/actionman.h"
#include "managers/toolbarman.h"
#include "promptrecorder.h"
#include "render/clklabel.h"
#include "render/panwidget.h"
#include "shellfixture.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QStackedLayout>
#include <QTest>
#include <QToolBar>

// Runs a real controller, built by Shell, against fake editors, extra editors and workspaces, and
// checks what reaches them. The evidence comes in two forms: a global call log whose lines read
// "tag:call", with tags such as ed0, ws1 and x2, and a map in each fake editor that counts the
// commands it received. init() gives each test a new configMan and an empty log before the Shell
// is built, and settings meant for construction have to be stored in between. Tests clear the log
// just before the step they examine, so the lists they compare hold that step's calls alone.
class TestIntf : public QObject
{
    Q_OBJECT

private:
    // Every command the controller routes, fired once; the editors' counts
    // tell where each went.
    static void fireCommands(Shell& shell)
    {
        QActionManager* actions = shell.controller->actionManager();
        for (const char* name : { "edit_undo", "edit_redo", "edit_cut", "edit_copy", "edit_paste" })
            actions->fromName(QString::fromLatin1(name))->trigger();
        // Find and replace come from two senders, the quick find bar and the find dialog. An
        // editor connected once therefore counts 2 of each, but 1 of undo, redo, cut, copy and
        // paste. Higher counts mean a doubled connection.
        shell.quickFind()->emitFind();
        shell.quickFind()->emitReplace();
        shell.findDialog()->emitFind();
        shell.findDialog()->emitReplace();
    }

    // Picks one object's calls out of the shared log, in their order, with the tag cut off: for
    // "ed1", the line "ed1:activate(true)" becomes "activate(true)". The colon belongs to the
    // prefix, so a tag can't match a longer one that begins the same way.
    static QStringList logOf(const QString& tag)
    {
        QStringList out;
        for (const QString& line : std::as_const(callLog()))
            if (line.startsWith(tag + QLatin1Char(':')))
                out.append(line.mid(tag.size() + 1));
        return out;
    }

private slots:
    // Qt Test calls this before each test function and before each data row, so settings stored by
    // one row of toolbarPlacement() don't reach the next.
    void init()
    {
        configMan = new QConfigManager;
        callLog().clear();
    }
    // The Shell is a local of the test function and is gone by now. That order matters, because
    // the controller stores the layout in configMan while it is being destroyed.
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    // An editor's id is also its index: in the action group, in the left page stack and in
    // editorTraits. The action carries the id as its object name. The loop checks that these stay
    // in step, since a switch by id relies on it.
    void registration()
    {
        Shell shell;
        QInterface* c = shell.controller;
        for (int id = 0; id < 6; ++id) {
            QAction* action = c->editorAction(id);
            QVERIFY(action);
            QCOMPARE(action->objectName(), QString::number(id));
            QVERIFY(action->isCheckable());
            QCOMPARE(c->editorGroup()->actions().indexOf(action), id);
            QCOMPARE(c->leftPageStack()->widget(id),
                c->editorPages().value(QString::fromLatin1(editorTraits[id].name)));
            QVERIFY(c->toolBarItems().contains(QString::fromLatin1(editorTraits[id].name)));
            // The action's text is the editor's title.
            QVERIFY(action->text().startsWith(QTranslationUnit::trText(editorTraits[id].text)));
        }
        for (const char* name : { "main", "extra", "text", "animsprites" })
            QCOMPARE(c->toolBarItems().value(QString::fromLatin1(name))->iconSize, 16);
        // The ids of extra editors and workspaces are stack indexes as well: palettes is page 1 on
        // the right, and workspace 1 is widget 1 of the workspace stack.
        QCOMPARE(c->rightPageStack()->count(), 3);
        QCOMPARE(c->rightPageStack()->widget(1), c->extraPages().value(QStringLiteral("palettes")));
        QCOMPARE(c->workspaceStack()->widget(1), shell.workspace(1)->widget());
        // Building the controller chooses nothing. The first editor is chosen later, by run() or
        // by an explicit switch.
        QCOMPARE(c->currentEditor(), QEditorNone);
        QCOMPARE(c->currentExtraEditor(), QExtraNone);
        QCOMPARE(c->currentWorkspace(), QWorkspaceNone);
    }

    void switchCallLogs()
    {
        Shell shell;
        QInterface* c = shell.controller;
        // Sounds and sprites share workspace 1. Starting from sounds makes the next switch one
        // that stays within a workspace.
        c->switchEditor(QEditorSounds);
        callLog().clear();

        // Same workspace: it is only activated again.
        c->switchEditor(QEditorSprites);
        QCOMPARE(logOf("ws1"), QStringList { "activate" });
        QCOMPARE(logOf("ws0"), QStringList());
        QCOMPARE(logOf("ed5"), QStringList { "deactivate" });
        QCOMPARE(logOf("ed1"), QStringList { "activate(true)" });
        QCOMPARE(c->currentWorkspace(), QWorkspaceAnimSprite);
        callLog().clear();

        // Another workspace: the old one goes, the new one comes.
        c->switchEditor(QEditorStates);
        QCOMPARE(logOf("ws1"), QStringList { "deactivate" });
        QCOMPARE(logOf("ws0"), QStringList { "activate" });
        // The stacks follow the ids: states is editor 4 and draws in workspace 0.
        QCOMPARE(c->workspaceStack()->currentIndex(), 0);
        QCOMPARE(c->leftPageStack()->currentIndex(), 4);
        QVERIFY(c->editorAction(4)->isChecked());
        callLog().clear();

        // The current editor again: deactivated and activated, still connected.
        c->switchEditor(QEditorStates);
        // The list comparison also fixes the order: the editor is let go before it is activated
        // anew.
        QCOMPARE(logOf("ed4"), (QStringList { "deactivate", "activate(true)" }));
        QCOMPARE(logOf("ws0"), QStringList { "activate" });
        fireCommands(shell);
        // One undo and two finds show that switching to the current editor neither lost its
        // connections nor made them twice.
        QCOMPARE(shell.editor(4)->commands.value(QStringLiteral("undo")), 1);
        QCOMPARE(shell.editor(4)->commands.value(QStringLiteral("find")), 2);
    }

    void everySignalReachesOneEditor()
    {
        Shell shell;
        QInterface* c = shell.controller;
        // The fixed seed gives the same sequence of switches on each run, so a failure can be
        // repeated.
        QRandomGenerator random(28);
        for (int i = 0; i < 20; ++i)
            c->switchEditor(QInterfaceEditors(random.bounded(6)));
        // No toolbar holds an editor switch here, so this falls back to the first editor. It puts
        // that path in the middle of the sequence, where it too must disconnect the editor it
        // leaves.
        c->updateCurrEd();
        c->switchEditor(QInterfaceEditors(random.bounded(6)));
        // The last id is random, so it is read back from the controller to know which editor
        // should have received the commands.
        const int current = c->currentEditor();
        fireCommands(shell);
        for (int id = 0; id < 6; ++id) {
            const QMap<QString, int>& got = shell.editor(id)->commands;
            if (id != current) {
                // A connection left behind by one of the earlier switches would show up here as a
                // count in an editor that is no longer current.
                QVERIFY2(got.isEmpty(), qPrintable(QStringLiteral("editor %1").arg(id)));
                continue;
            }
            for (const char* name : { "undo", "redo", "cut", "copy", "paste" })
                QCOMPARE(got.value(QString::fromLatin1(name)), 1);
            QCOMPARE(got.value(QStringLiteral("find")), 2);
            QCOMPARE(got.value(QStringLiteral("replace")), 2);
        }
    }

    void workspaceSignalsFollowTheCurrentWorkspace()
    {
        Shell shell;
        QInterface* c = shell.controller;
        // The path goes through workspace 1, then 0, then 1 again. Workspace 0 has been connected
        // and let go, and workspace 1 connected a second time, so both a leftover and a doubled
        // connection would show in the totals.
        c->switchEditor(QEditorSprites);
        c->switchEditor(QEditorDefinitions);
        c->switchEditor(QEditorSounds);
        QMenu* zoom = c->zoomMenu();
        for (QAction* a : zoom->actions())
            a->trigger();
        emit c->statusField(2)->clicked();
        // 111 is the total after the three zoom actions have been triggered once each. The
        // workspace that was let go has to stay at 0.
        QCOMPARE(shell.workspace(1)->zooms, 111);
        QCOMPARE(shell.workspace(1)->statusClicks, 1);
        QCOMPARE(shell.workspace(0)->zooms, 0);
        QCOMPARE(shell.workspace(0)->statusClicks, 0);
    }

    // updateCurrEd() keeps the checked editor if the main or the extra toolbar offers its switch,
    // and otherwise takes the first editor. Either way the editor that was current is deactivated
    // and disconnected first.
    void updateCurrEdLetsThePreviousEditorGo()
    {
        Shell shell;
        QInterface* c = shell.controller;
        c->switchEditor(QEditorSounds);
        // The checked action is on no toolbar: the first editor is chosen.
        c->updateCurrEd();
        QCOMPARE(c->currentEditor(), QEditorDefinitions);
        QVERIFY(!shell.editor(5)->active);
        QVERIFY(shell.editor(0)->active);
        fireCommands(shell);
        QVERIFY(shell.editor(5)->commands.isEmpty());
        QCOMPARE(shell.editor(0)->commands.value(QStringLiteral("undo")), 1);

        // A checked action on the main toolbar stays chosen, and is
        // activated anew.
        c->switchEditor(QEditorCommands);
        c->toolBarItems().value(QStringLiteral("main"))->addAction(c->editorAction(3));
        callLog().clear();
        c->updateCurrEd();
        QCOMPARE(c->currentEditor(), QEditorCommands);
        QCOMPARE(logOf("ed3"), (QStringList { "deactivate", "activate(true)" }));

        // So does one on the extra toolbar, where the shipped preset places
        // the switches.
        c->switchEditor(QEditorSprites);
        // The main toolbar still offers the switch of editor 3. Sprites must win all the same,
        // because its own switch is checked and found on the extra toolbar.
        c->toolBarItems().value(QStringLiteral("extra"))->addAction(c->editorAction(1));
        c->updateCurrEd();
        QCOMPARE(c->currentEditor(), QEditorSprites);
        QVERIFY(shell.editor(1)->active);
    }

    // A panel takes the metric stored under its editor's name if there is one, and otherwise a
    // shared one: "editor" on the left, "extra" on the right.
    void metrics()
    {
        PromptRecorder prompts;
        QPresetManager presets(QStringLiteral("/nonexistent"));
        // The global points at a local object. The inner block ends the Shell first, so the
        // controller is gone before the pointer is cleared and the presets are destroyed.
        presetMan = &presets;
        {
            Shell shell;
            QInterface* c = shell.controller;
            // The values are the width, the title's top and the title's height. Sprites has an
            // entry of its own and gets 260, while sounds has none and falls back to 220.
            presets.metrics[QStringLiteral("editor")] = { 220, 0, 30 };
            presets.metrics[QStringLiteral("sprites")] = { 260, 0, 30 };
            c->switchEditor(QEditorSprites);
            QCOMPARE(c->leftPanel()->minimumWidth(), 260);
            c->switchEditor(QEditorSounds);
            QCOMPARE(c->leftPanel()->minimumWidth(), 220);
            QCOMPARE(c->leftPanel()->titleHeight(), 30);

            // Width 0 changes neither the width nor the title band.
            presets.metrics[QStringLiteral("editor")] = { 0, 7, 9 };
            // 300 is a width that none of the metrics gives, so a write by the next switch would
            // be noticed. States has no metric of its own and meets the "editor" entry with width
            // 0.
            c->leftPanel()->setMinimumSize(300, 0);
            c->switchEditor(QEditorStates);
            QCOMPARE(c->leftPanel()->minimumWidth(), 300);
            QCOMPARE(c->leftPanel()->titleTop(), 0);
            QCOMPARE(c->leftPanel()->titleHeight(), 30);

            // The right panel takes its editor's metric, else "extra".
            presets.metrics[QStringLiteral("extra")] = { 240, 0, 20 };
            presets.metrics[QStringLiteral("palettes")] = { 250, 0, 20 };
            // The organizer has no metric of its own and takes 240 from "extra". Palettes has one
            // and takes 250.
            c->switchExtraEditor(QExtraOrganizer);
            QCOMPARE(c->rightPanel()->minimumWidth(), 240);
            c->switchExtraEditor(QExtraPalettes);
            QCOMPARE(c->rightPanel()->minimumWidth(), 250);
        }
        presetMan = nullptr;
    }

    // leftChecked and rightChecked are the view toggles set beforehand. The last three columns say
    // whether the left panel, the right panel and the extra toolbar are expected to show after the
    // switch.
    void panelsAndToolbars_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<bool>("leftChecked");
        QTest::addColumn<bool>("rightChecked");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("extraBar");
        // Areas 3: no right panel even when an extra editor is current.
        QTest::newRow("definitions") << 0 << true << true << true << false << true;
        QTest::newRow("commands") << 3 << true << true << true << true << true;
        QTest::newRow("commands, right unchecked") << 3 << true << false << true << false << true;
        // The right toggle is on and an extra editor is current, yet no right panel is expected:
        // as with definitions, the editor itself rules it out. With commands and sprites the
        // toggle decides.
        QTest::newRow("states, left unchecked") << 4 << false << true << false << false << true;
        QTest::newRow("sprites") << 1 << true << true << true << true << true;
    }

    void panelsAndToolbars()
    {
        QFETCH(int, editor);
        QFETCH(bool, leftChecked);
        QFETCH(bool, rightChecked);
        QFETCH(bool, left);
        QFETCH(bool, right);
        QFETCH(bool, extraBar);
        Shell shell;
        QInterface* c = shell.controller;
        // A null action in a toolbar's item list stands for a separator, as the count of two
        // further down confirms.
        QAction* sep = nullptr;
        c->toolBarItems().value(QStringLiteral("extra"))->addAction(sep);
        QAction* textItem = new QAction(QStringLiteral("t"), shell.window.get());
        QAction* spriteItem = new QAction(QStringLiteral("s"), shell.window.get());
        // Both workspaces get an item, so that the check below can tell which of the two lists was
        // used to fill the extra toolbar.
        c->toolBarItems().value(QStringLiteral("text"))->addAction(textItem);
        c->toolBarItems().value(QStringLiteral("animsprites"))->addAction(spriteItem);
        QAction* editorItem = new QAction(QStringLiteral("e"), shell.window.get());
        c->toolBarItems()
            .value(QString::fromLatin1(editorTraits[editor].name))
            ->addAction(editorItem);
        c->viewLeftPanelAction()->setChecked(leftChecked);
        c->viewRightPanelAction()->setChecked(rightChecked);
        c->switchExtraEditor(QExtraOrganizer);
        QVERIFY(!c->rightPanel()->isHidden()); // chosen: shown whatever the toggles
        // This switch applies the toggles and the editor's areas, and so may hide the right panel
        // that choosing the organizer has just shown.
        c->switchEditor(QInterfaceEditors(editor));
        // isHidden() tells the widget's own state, where isVisible() would also depend on the
        // window being on screen.
        QCOMPARE(!c->leftPanel()->isHidden(), left);
        QCOMPARE(!c->rightPanel()->isHidden(), right);
        QCOMPARE(!c->extraToolBar()->widget()->isHidden(), extraBar);
        const QList<QAction*> extraActions = c->extraToolBar()->widget()->actions();
        QCOMPARE(extraActions.size(), 2); // the separator, then the workspace's item
        // The extra toolbar is put together from the "extra" items and then those of the current
        // workspace: "text" for workspace 0, "animsprites" for the other.
        QCOMPARE(extraActions.last(), editorTraits[editor].workspace == 0 ? textItem : spriteItem);
        QCOMPARE(c->editorToolBar()->widget()->actions(), QList<QAction*> { editorItem });
    }

    void switchToNone()
    {
        Shell shell;
        QInterface* c = shell.controller;
        // Gives the editor toolbar something to show, so that finding it empty and hidden after
        // the switch to none means something.
        c->toolBarItems()
            .value(QStringLiteral("commands"))
            ->addAction(new QAction(QStringLiteral("e"), shell.window.get()));
        c->viewLeftPanelAction()->setChecked(true);
        c->viewRightPanelAction()->setChecked(true);
        c->viewActionsAction()->setChecked(true);
        // An editor can name the extra editor it wants. With this set, switching to commands also
        // brings up palettes.
        shell.editor(3)->extra = QExtraPalettes;
        // The scope is a list of editor ids ended by -1. This action is listed while commands is
        // current and has to leave the list with it.
        const int scope[] = { QEditorCommands, -1 };
        c->actionManager()->add(scope, QStringLiteral("cmd_thing"), 0, false);
        c->switchEditor(QEditorCommands);
        QCOMPARE(c->currentExtraEditor(), QExtraPalettes);
        QVERIFY(!c->rightPanel()->isHidden());
        QVERIFY(c->actionManager()->actionList()->rowCount() > 0);
        callLog().clear();

        c->switchEditor(QEditorNone);
        QVERIFY(c->leftPanel()->isHidden());
        QVERIFY(c->rightPanel()->isHidden());
        QVERIFY(c->extraToolBar()->widget()->actions().isEmpty());
        QVERIFY(c->extraToolBar()->widget()->isHidden());
        QVERIFY(c->editorToolBar()->widget()->actions().isEmpty());
        QVERIFY(c->editorToolBar()->widget()->isHidden());
        QCOMPARE(c->actionManager()->actionList()->rowCount(), 0);
        QCOMPARE(c->currentExtraEditor(), QExtraNone);
        QCOMPARE(c->currentWorkspace(), QWorkspaceNone);
        // One deactivate and no other call for each: switching to none lets the editor, its
        // workspace and its extra editor go without activating a substitute.
        QCOMPARE(logOf("ed3"), QStringList { "deactivate" });
        QCOMPARE(logOf("ws0"), QStringList { "deactivate" });
        QCOMPARE(logOf("x1"), QStringList { "deactivate" });
        // The action manager keeps its own current editor, which has to follow the controller's.
        QCOMPARE(c->actionManager()->currentEditor(), int(QEditorNone));
        // Editor 3 was the last one connected. Its empty map shows that the switch to none
        // disconnected it as well.
        fireCommands(shell);
        QVERIFY(shell.editor(3)->commands.isEmpty());
    }

    void extraEditorSwitching()
    {
        Shell shell;
        QInterface* c = shell.controller;
        c->switchExtraEditor(QExtraThumbnails);
        QCOMPARE(c->rightPageStack()->currentIndex(), 2);
        QCOMPARE(c->rightPanel()->title(), QTranslationUnit::trText(305));
        callLog().clear();
        // Hidden by hand, so that the switch to the same id would give itself away if it showed
        // the panel again.
        c->rightPanel()->hide();
        c->switchExtraEditor(QExtraThumbnails);
        // The current extra editor is activated without a deactivate before it, unlike
        // switchEditor(), which does both for the current editor.
        QCOMPARE(callLog(), QStringList { "x2:activate(true)" });
        QVERIFY(c->rightPanel()->isHidden()); // the same id changes nothing else
        callLog().clear();
        c->switchExtraEditor(QExtraOrganizer);
        // The whole log is compared here, which fixes the order between the two objects: the old
        // one goes before the new one comes.
        QCOMPARE(callLog(), (QStringList { "x2:deactivate", "x0:activate(true)" }));
        c->switchExtraEditor(QExtraNone);
        QVERIFY(c->rightPanel()->isHidden());
        QCOMPARE(c->currentExtraEditor(), QExtraNone);
    }

    void panelTitles()
    {
        Shell shell;
        QInterface* c = shell.controller;
        c->switchEditor(QEditorSprites);
        QCOMPARE(c->leftPanel()->title(), QStringLiteral("Sprites"));
        // Changing the flag is not enough here: the title is built again by updateEditorName(),
        // which adds a star for a modified editor.
        shell.editor(1)->modified = true;
        c->updateEditorName();
        QCOMPARE(c->leftPanel()->title(), QStringLiteral("Sprites*"));
    }

    void switchThroughActionsAndEditors()
    {
        Shell shell;
        QInterface* c = shell.controller;
        // Triggering the action is what a click on the editor's switch does. The controller has to
        // react to it as it does to switchEditor().
        c->editorAction(2)->trigger();
        QCOMPARE(c->currentEditor(), QEditorAnimations);
        callLog().clear();
        // Unlike switchEditor() with the current id, this request does not even activate the
        // editor again, so the log stays empty.
        shell.editor(2)->switchToThisEditor(); // already active: nothing
        QVERIFY(callLog().isEmpty());
        shell.editor(4)->switchToThisEditor();
        QCOMPARE(c->currentEditor(), QEditorStates);
        QVERIFY(c->editorAction(4)->isChecked());
    }

    void navigateTo()
    {
        Shell shell;
        QInterface* c = shell.controller;
        // The kind of file decides the editor, here commands. The three numbers have to arrive in
        // their order, and last() checks that navigation comes after the calls made by the switch.
        shell.errorDialog()->emitNavigate(QProjectFileCmd, 1, 2, 3);
        QCOMPARE(c->currentEditor(), QEditorCommands);
        QCOMPARE(logOf("ed3").last(), QStringLiteral("navigateTo(1,2,3)"));
        // An editor not offered for the project is not navigated to.
        c->editorAction(5)->setVisible(false);
        callLog().clear();
        c->navigateTo(QProjectFileSnd, 0, 0, 0);
        QCOMPARE(c->currentEditor(), QEditorCommands);
        QVERIFY(logOf("ed5").isEmpty());
    }

    void routing()
    {
        Shell shell;
        QInterface* c = shell.controller;
        QActionManager* actions = c->actionManager();
        // No editor current: the commands go nowhere.
        for (const char* name : { "editor_new", "editor_open", "editor_save", "editor_saveas" })
            actions->fromName(QString::fromLatin1(name))->trigger();
        shell.clipDialog()->emitAction(2);
        for (int id = 0; id < 6; ++id)
            QVERIFY(shell.editor(id)->commands.isEmpty());

        c->switchEditor(QEditorSounds);
        for (const char* name : { "editor_new", "editor_open", "editor_save", "editor_saveas" })
            actions->fromName(QString::fromLatin1(name))->trigger();
        // The four codes together make one cut, one copy and two pastes, so two of them lead to
        // the same command.
        for (int a : { 0, 1, 2, 7 })
            shell.clipDialog()->emitAction(a);
        // The whole map is compared, so a command that should not have arrived fails the test too.
        // Note that "editor_new" reaches the editor as clear.
        const QMap<QString, int> expected { { "clear", 1 }, { "open", 1 }, { "save", 1 },
            { "saveAs", 1 }, { "cut", 1 }, { "copy", 1 }, { "paste", 2 } };
        QCOMPARE(shell.editor(5)->commands, expected);

        c->editFind();
        QVERIFY(!c->quickFindBar()->isHidden());
        QCOMPARE(shell.quickFind()->activations, 1);
    }

    void actionList()
    {
        Shell shell;
        QInterface* c = shell.controller;
        // Actions of the sprites editor only, the second one opening.
        const int scope[] = { QEditorSprites, -1 };
        c->actionManager()->add(scope, QStringLiteral("spr_a"), 0, false);
        c->actionManager()->add(
            scope, QStringLiteral("spr_b"), 0, false, shell.editor(1), SLOT(open()));
        // The switch fills the list with the actions whose scope holds this editor, in the order
        // they were added. That makes "spr_b" row 1.
        c->switchEditor(QEditorSprites);
        QActionList* list = c->actionManager()->actionList();
        QCOMPARE(list->rowCount(), 2);
        const int row = 1;
        // actionChanged() triggers the action of the given row, but not while it is disabled. Once
        // enabled, the same call opens exactly once.
        list->at(row)->setEnabled(false);
        c->actionChanged(list->index(row));
        QVERIFY(shell.editor(1)->commands.isEmpty());
        list->at(row)->setEnabled(true);
        c->actionChanged(list->index(row));
        QCOMPARE(shell.editor(1)->commands.value(QStringLiteral("open")), 1);
        // An invalid index belongs to no row. It has to be accepted quietly, and the test passes
        // here if the call returns.
        c->actionChanged(QModelIndex());
    }

    void viewToggles()
    {
        Shell shell;
        QInterface* c = shell.controller;
        c->switchEditor(QEditorDefinitions);
        QVERIFY(c->rightPanel()->isHidden());
        c->viewRightPanelAction()->setChecked(true);
        // Shown until the next switch applies the editor's areas.
        QVERIFY(!c->rightPanel()->isHidden());
        c->viewLeftPanelAction()->setChecked(true);
        QVERIFY(!c->leftPanel()->isHidden());
        c->viewLeftPanelAction()->setChecked(false);
        QVERIFY(c->leftPanel()->isHidden());

        callLog().clear();
        // Changing this toggle stores the setting and switches to the current editor again, hence
        // the deactivate and activate. That switch applies the editor's areas, which hides the
        // right panel shown a few lines above.
        c->viewOrganizerAction()->setChecked(true);
        QCOMPARE(configMan->settings.value(QStringLiteral("show_organizer")).toBool(), true);
        QCOMPARE(logOf("ed0"), (QStringList { "deactivate", "activate(true)" }));
        QVERIFY(c->rightPanel()->isHidden());

        // The action list's toggle is stored in the same way, but it shows or hides the dock
        // directly.
        c->viewActionsAction()->setChecked(true);
        QCOMPARE(configMan->settings.value(QStringLiteral("show_action_list")).toBool(), true);
        QVERIFY(!shell.dock->isHidden());
        c->viewActionsAction()->setChecked(false);
        QVERIFY(shell.dock->isHidden());
    }

    // With no editor current there is nothing to put in the left panel, so checking its toggle
    // must leave it hidden.
    void viewTogglesWithoutEditors()
    {
        Shell shell(false);
        shell.controller->viewLeftPanelAction()->setChecked(true);
        QVERIFY(shell.controller->leftPanel()->isHidden());
    }

    void menus()
    {
        Shell shell;
        QInterface* c = shell.controller;
        // Turns a menu into strings: "-" for a separator, "menu:" and the title for a submenu, and
        // otherwise the action's object name, "=" and its text. One comparison then covers names,
        // texts, order and separators.
        auto describe = [](QMenu* menu) {
            QStringList out;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator())
                    out.append(QStringLiteral("-"));
                else if (a->menu())
                    out.append(QStringLiteral("menu:") + a->text());
                else
                    out.append(a->objectName() + QLatin1Char('=') + a->text());
            }
            return out;
        };
        const QList<QAction*> bar = shell.window->menuBar()->actions();
        QCOMPARE(describe(bar.at(0)->menu()),
            (QStringList { "file_new=New", "file_open=Open", "menu:Open recent", "file_close=Close",
                "file_close_all=Close all", "file_close_others=Close others", "file_save=Save",
                "file_saveas=Save as...", "-", "file_backup=Create backup",
                "file_load_backup=Load backup", "-", "file_check_errors=Check errors",
                "file_run_mugen=Run in M.U.G.E.N", "-", "file_exit=Exit" }));
        QCOMPARE(describe(bar.at(1)->menu()),
            (QStringList { "edit_undo=Undo", "edit_redo=Redo", "-", "edit_cut=Cut",
                "edit_copy=Copy", "edit_paste=Paste", "-", "edit_find_replace=Find/Replace",
                "edit_find_replace_multi=Find/Replace (multi-line)" }));
        QCOMPARE(describe(bar.at(2)->menu()),
            (QStringList { "view_left_panel=Left panel", "view_right_panel=Right panel",
                "view_organizer=Organizer", "view_actions=Action list",
                "view_calculator=Calculator", "view_clipboard=Clipboard container", "menu:Zoom" }));
        QCOMPARE(describe(c->zoomMenu()),
            (QStringList { "view_zoomreset=Actual size", "view_zoomout=Decrease zoom",
                "view_zoomin=Increase zoom" }));
        QCOMPARE(describe(bar.at(3)->menu()),
            (QStringList { "tools_options=Options...", "tools_export_html=Export to HTML",
                "tools_script_editor=Script editor" }));
        QCOMPARE(describe(bar.at(4)->menu()),
            (QStringList { "ref_docs=Reference Documentation", "help_about=About..." }));
        QCOMPARE(c->recentMenu()->toolTip(), QStringLiteral("Open a recent  project"));

        // The action manager lists the menu actions in table order, then the
        // editor-file actions, then the editor switches.
        QActionManager* actions = c->actionManager();
        // The 33 menu actions are 12 in File, 7 in Edit, 6 in View, 3 in Zoom, 3 in Tools and 2 in
        // Help, without separators and submenus. Four editor-file actions and six editor switches
        // follow, 43 in total.
        QCOMPARE(actions->count(), 33 + 4 + 6);
        QCOMPARE(actions->at(0)->objectName(), QStringLiteral("file_new"));
        QCOMPARE(actions->at(32)->objectName(), QStringLiteral("help_about"));
        QCOMPARE(actions->at(33)->objectName(), QStringLiteral("editor_new"));
        QCOMPARE(actions->at(36)->objectName(), QStringLiteral("editor_saveas"));
        QCOMPARE(actions->at(37)->objectName(), QStringLiteral("0"));
        // Index 19 is the first View action, after the 12 of File and the 7 of Edit. A new menu
        // action shifts the indexes after it, and these checks with them.
        QVERIFY(actions->at(19)->isCheckable()); // view_left_panel
        QVERIFY(!actions->at(23)->isCheckable()); // view_calculator
        // Covers the menu and editor-file actions, 0 to 36, which start without a shortcut. The
        // editor switches from 37 on are left out.
        for (int i = 0; i < 37; ++i)
            QVERIFY(actions->at(i)->shortcut().isEmpty());

        // The controller's own controls wrap these actions.
        for (const char* name : { "editor_new", "edit_undo", "view_clipboard" })
            QVERIFY(c->controls().contains(QString::fromLatin1(name)));
        QCOMPARE(c->controls().size(), 17);
    }

    void controlRegistry()
    {
        Shell shell(false);
        QInterface* c = shell.controller;
        const int before = int(c->controls().size());
        // Looking up an unknown name gives null and must not add an empty entry under it, which is
        // why the size is compared before and after.
        QVERIFY(!c->control(QStringLiteral("no such control"), 0));
        QCOMPARE(int(c->controls().size()), before);

        c->addControl(QStringLiteral("grp"),
            new QInterfaceControlWidget(QControlSpinBox, 500, nullptr, nullptr, nullptr, nullptr));
        QWidget* first = c->control(QStringLiteral("grp"), 0);
        QVERIFY(first);
        // Adding a second control under a name in use replaces the first: the lookup then finds
        // the line edit, not the spin box.
        c->addControl(QStringLiteral("grp"),
            new QInterfaceControlWidget(QControlLineEdit, 500, nullptr, nullptr, nullptr, nullptr));
        QVERIFY(c->control(QStringLiteral("grp"), 0) != first);
        QVERIFY(qobject_cast<QLineEdit*>(c->control(QStringLiteral("grp"), 0)));
    }

    // The areas are Qt::ToolBarArea values: 1 left, 2 right, 4 top, 8 bottom. "first" is true when
    // the main toolbar comes before the extra one.
    void toolbarPlacement_data()
    {
        QTest::addColumn<int>("mainArea");
        QTest::addColumn<int>("extraArea");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("brk");
        QTest::addColumn<int>("wantMain");
        QTest::addColumn<int>("wantExtra");
        QTest::addColumn<bool>("breakBeforeSecond");
        QTest::newRow("defaults") << 0 << 0 << false << false << 4 << 4 << false;
        QTest::newRow("left, break") << 1 << 1 << true << true << 1 << 1 << true;
        QTest::newRow("left, break, extra first") << 1 << 1 << false << true << 1 << 1 << true;
        // A break separates toolbars that share an area, so none is expected once they are in
        // different ones.
        QTest::newRow("different areas, break") << 8 << 2 << true << true << 8 << 2 << false;
        // 3 is left and right combined, not a single area. Like 0, it falls back to the top.
        QTest::newRow("nonsense area") << 3 << 0 << true << false << 4 << 4 << false;
    }

    void toolbarPlacement()
    {
        QFETCH(int, mainArea);
        QFETCH(int, extraArea);
        QFETCH(bool, first);
        QFETCH(bool, brk);
        QFETCH(int, wantMain);
        QFETCH(int, wantExtra);
        QFETCH(bool, breakBeforeSecond);
        // The settings have to be in place before the Shell is built. run() is not called here, so
        // the toolbars are placed during construction.
        configMan->settings[QStringLiteral("main_toolbar")] = mainArea;
        configMan->settings[QStringLiteral("extra_toolbar")] = extraArea;
        configMan->settings[QStringLiteral("toolbar_first")] = first;
        configMan->settings[QStringLiteral("toolbar_break")] = brk;
        Shell shell(false);
        QMainWindow* w = shell.window.get();
        QToolBar* main = shell.controller->mainToolBar()->widget();
        QToolBar* extra = shell.controller->extraToolBar()->widget();
        QCOMPARE(int(w->toolBarArea(main)), wantMain);
        QCOMPARE(int(w->toolBarArea(extra)), wantExtra);
        // QMainWindow keeps a break as a property of the toolbar after it, so the later of the two
        // has to be asked.
        QToolBar* second = first ? extra : main;
        QCOMPARE(w->toolBarBreak(second), breakBeforeSecond);
    }

    // No project is open, so index 0 is out of range just like -1 and 5. Each of them gives null.
    void projectIndex()
    {
        Shell shell(false);
        QVERIFY(!shell.controller->project(-1));
        QVERIFY(!shell.controller->project(0));
        QVERIFY(!shell.controller->project(5));
    }

    void statusFields()
    {
        Shell shell(false);
        shell.controller->setStatusText(3, QStringLiteral("ready"));
        // Writing to field 4 must be harmless and leave the text of field 3 as it was.
        shell.controller->setStatusText(4, QStringLiteral("ignored"));
        QCOMPARE(shell.controller->statusField(3)->text(), QStringLiteral("ready"));
        QCOMPARE(shell.controller->issuesIndicator()->size(), QSize(16, 16));
    }

    void runSelectsTheFirstEditor()
    {
        // Stored beforehand, so that run() has a setting to restore. The checks below expect the
        // toggle on and the left panel showing.
        configMan->settings[QStringLiteral("show_left_panel")] = true;
        Shell shell;
        QInterface* c = shell.controller;
        c->run();
        QCOMPARE(c->currentEditor(), QEditorDefinitions);
        QVERIFY(shell.editor(0)->active);
        QVERIFY(c->editorAction(0)->isChecked());
        QVERIFY(c->viewLeftPanelAction()->isChecked());
        QVERIFY(!c->leftPanel()->isHidden());
        // Starting must configure an editor once, not once for the configuration and again for the
        // first switch.
        QCOMPARE(logOf("ed0").count(QStringLiteral("reconfig")), 1);
        fireCommands(shell);
        QCOMPARE(shell.editor(0)->commands.value(QStringLiteral("undo")), 1);
    }

    void workspaceFollowsTheEditorsChoice()
    {
        Shell shell;
        QInterface* c = shell.controller;
        c->switchEditor(QEditorAnimations);
        QCOMPARE(c->currentWorkspace(), QWorkspaceAnimSprite);
        // The animations editor in text mode draws in the text workspace.
        shell.editor(2)->traits.workspace = QWorkspaceText;
        c->switchEditor(QEditorSprites);
        c->switchEditor(QEditorAnimations);
        QCOMPARE(c->currentWorkspace(), QWorkspaceText);
        QCOMPARE(c->workspaceStack()->currentIndex(), 0);
        QVERIFY(shell.workspace(0)->active);
        QVERIFY(!shell.workspace(1)->active);
    }

    void everyoneIsToldInOrder()
    {
        Shell shell;
        QInterface* c = shell.controller;
        // Extra editors come first, then editors, then workspaces, each group by id. The loop
        // filters the log by the end of the line and keeps the part before the colon, the tag.
        c->retranslate();
        QStringList order;
        for (const QString& line : std::as_const(callLog()))
            if (line.endsWith(QLatin1String(":retranslate")))
                order.append(line.section(QLatin1Char(':'), 0, 0));
        QCOMPARE(order,
            (QStringList {
                "x0", "x1", "x2", "ed0", "ed1", "ed2", "ed3", "ed4", "ed5", "ws0", "ws1" }));
        QCOMPARE(c->recentMenu()->title(), QStringLiteral("Open recent"));
        QCOMPARE(c->zoomMenu()->title(), QStringLiteral("Zoom"));

        callLog().clear();
        // applyConfig() goes through the same order to reconfigure, and chooses the editor after
        // that, so the editor is activated with its new settings in place.
        c->applyConfig();
        QStringList reconfigs;
        for (const QString& line : std::as_const(callLog()))
            if (line.endsWith(QLatin1String(":reconfig")))
                reconfigs.append(line.section(QLatin1Char(':'), 0, 0));
        QCOMPARE(reconfigs,
            (QStringList {
                "x0", "x1", "x2", "ed0", "ed1", "ed2", "ed3", "ed4", "ed5", "ws0", "ws1" }));
        // Then the first editor is chosen.
        QCOMPARE(callLog().last(), QStringLiteral("ed0:activate(true)"));
    }

    void shippedPreset()
    {
        PromptRecorder prompts;
        QPresetManager presets(QStringLiteral(TQ_SOURCE_DIR "/data"));
        presets.update();
        QVERIFY(presets.names.contains(QStringLiteral("Classic")));
        presetMan = &presets;
        {
            // The preset is picked by name from the configuration, so the name has to be stored
            // before run() applies it.
            configMan->settings[QStringLiteral("preset")] = QStringLiteral("Classic");
            configMan->settings[QStringLiteral("show_left_panel")] = true;
            Shell shell;
            QInterface* c = shell.controller;
            // The preset refers to controls by name. These have to be registered before run(),
            // which then moves def_tree to the definitions page, as its parent shows below.
            for (const char* name : { "def_tree", "cmd_tree", "st_tree" })
                c->addControl(QString::fromLatin1(name),
                    new QInterfaceControlWidget(
                        QControlTreeView, 500, nullptr, nullptr, nullptr, nullptr));
            c->run();
            QVERIFY(!c->mainToolBar()->widget()->actions().isEmpty());
            QCOMPARE(c->currentEditor(), QEditorDefinitions);
            QWidget* tree = c->control(QStringLiteral("def_tree"), 0);
            QCOMPARE(tree->parentWidget(), c->editorPages().value(QStringLiteral("definitions")));
            // The preset gives no size: the tree keeps a usable one.
            QVERIFY(tree->minimumWidth() > 0 && tree->maximumHeight() > 0);
            QCOMPARE(c->leftPanel()->minimumWidth(),
                presets.metrics.value(QStringLiteral("editor")).width);
            QVERIFY(!c->leftPanel()->isHidden());

            // A new apply keeps the chosen editor while a toolbar offers
            // its switch: this preset has the switches on the extra
            // toolbar.
            c->switchEditor(QEditorStates);
            c->applyConfig();
            QCOMPARE(c->currentEditor(), QEditorStates);
            QVERIFY(shell.editor(4)->active);
            // Applying the preset twice must not have raised a message box, which the recorder
            // would have kept.
            QVERIFY(prompts.boxes().isEmpty());
        }
        presetMan = nullptr;
    }

    void destructionOrder()
    {
        // Allocated by hand so that it can be deleted in the middle of the test, with the log and
        // the pointer still there to be looked at.
        auto* shell = new Shell;
        shell->controller->switchEditor(QEditorSprites);
        callLog().clear();
        // A QPointer turns null when its object is destroyed, so it can be tested after the
        // delete, where a plain pointer would dangle.
        QPointer<QWidget> view = shell->workspace(1)->widget();
        delete shell;
        // Extra editors are not logged on deletion; editors and workspaces
        // are gone without a further call.
        QVERIFY(!callLog().contains(QStringLiteral("ed1:deactivate")));
        QVERIFY(!view);
    }
};

QTEST_MAIN(TestIntf)
#include "moc_shellfixture.cpp"
#include "tst_intf.moc"
