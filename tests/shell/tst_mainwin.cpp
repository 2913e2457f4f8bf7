// The main window: its frame, the registration of every editor, closing and
// the configuration written when it goes; and the window used as a user uses
// it: closing projects while a save works on them, the sprite view after the
// project it showed has closed, what the status bar says in the sprites
// editor, the editors' file routes while their project goes, pasting an empty
// clipboard into the code editor, the frame the sprite view kept when its
// line goes while a text editor is current.

#include "../mugen/projfixture.h"
#include "app/intf.h"
#include "corpus.h"
#include "dialogrecorder.h"
#include "dialogs/editdlgs.h"
#include "editors/intf_thumb.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "foundation/progress.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "managers/presetman.h"
#include "managers/screendpi.h"
#include "managers/scriptman.h"
#include "managers/toolbarman.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "render/clklabel.h"
#include "render/palwidget.h"
#include "render/panwidget.h"
#include "render/sprrender.h"
#include "scripting/script.h"
#include "shell/factories.h"
#include "shell/mainwin.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtwork.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <utility>

// Answers the dialogs as the recorder does, after running what the user or
// another instance does while the dialog is up.
class AskingDialogs : public DialogRecorder
{
public:
    std::function<void()> whileAsked;
    Answer ask(const Request& request) override
    {
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
        return DialogRecorder::ask(request);
    }
};

// Answers the message boxes as the recorder does, after running what happens
// while the first box is up.
class AskingPrompts : public PromptRecorder
{
public:
    std::function<void()> whileAsked;
    Button ask(Kind kind, QWidget* parent, const QString& title, const QString& text,
        Buttons buttons, Button defaultButton) override
    {
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
        return PromptRecorder::ask(kind, parent, title, text, buttons, defaultButton);
    }
};

// Answers the sprite editors' range and export questions: every item, every
// group.
class AllItems : public QEditDialogs
{
public:
    AllItems() { previous = QEditDialogs::install(this); }
    ~AllItems() override { QEditDialogs::install(previous); }
    Q_DISABLE_COPY(AllItems)
    std::optional<SaveItemInfo> saveItem(QWidget*, int group) override
    {
        return SaveItemInfo { 1, false, group, 0, 0 };
    }
    std::optional<ExpDlgInfo> exp(QWidget*) override { return ExpDlgInfo { true, 0 }; }

private:
    QEditDialogs* previous;
};

// Answers the palettes' apply-to-groups question with no group.
class NoGroups : public QEditDialogs
{
public:
    NoGroups() { previous = QEditDialogs::install(this); }
    ~NoGroups() override { QEditDialogs::install(previous); }
    Q_DISABLE_COPY(NoGroups)
    std::optional<QList<int>> appPal(QWidget*, QSprites*) override { return QList<int>(); }

private:
    QEditDialogs* previous;
};

// Runs `act` once, in the event pass of the first progress window's report at
// position `step` (-1: its maximum), as input queued meanwhile would run.
class AtProgressStep : public QObject
{
public:
    AtProgressStep(int step, std::function<void(QProgress*)> act)
        : step(step)
        , act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    ~AtProgressStep() override { qApp->removeEventFilter(this); }
    bool fired = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* progress
            = event->type() == QEvent::Show ? qobject_cast<QProgress*>(watched) : nullptr;
        QProgressBar* bar = progress ? progress->findChild<QProgressBar*>() : nullptr;
        if (bar && !hooked) {
            hooked = true;
            const QPointer<QProgress> window(progress);
            connect(bar, &QProgressBar::valueChanged, this, [this, window](int value) {
                if (fired || !window || value != (step < 0 ? window->maximum() : step))
                    return;
                fired = true;
                QTimer::singleShot(0, this, [this, window] { act(window.data()); });
            });
        }
        return false;
    }

private:
    int step;
    std::function<void(QProgress*)> act;
    bool hooked = false;
};

class TestMainWin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir user;
    QTemporaryDir files;
    int characters = 0;

    static QAction* action(const char* name)
    {
        return intf->actionManager()->fromName(QString::fromLatin1(name));
    }

    // Runs the tool script `source` as the Tools menu does, named `name`, from
    // a scripts folder of its own with the program's tool-script host.
    static bool runToolScript(QWidget* window, const QString& name, const QByteArray& source)
    {
        QTemporaryDir folder;
        QDir().mkpath(folder.filePath(QStringLiteral("scripts/tool")));
        QFile script(folder.filePath(QStringLiteral("scripts/tool/%1.lua").arg(name)));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write(source);
        script.close();
        QScriptManager scripts(window, folder.path());
        QScriptManager* kept = scriptMan;
        const QShellFactories factories = shellFactories();
        scriptMan = &scripts;
        shellFactories().toolScript = makeToolScriptHost;
        const auto restore = qScopeGuard([kept, factories] {
            scriptMan = kept;
            shellFactories() = factories;
        });
        QAction entry(name);
        entry.setData(QStringLiteral("tool/") + name);
        connect(&entry, &QAction::triggered, intf, &QInterface::toolActivated);
        entry.trigger();
        return true;
    }

    // Opens a fresh copy of the fixture character, which becomes the current
    // project (replacing the start-up project while that is untouched).
    QProject* openCharacter()
    {
        const QString path
            = projfixture::writeCharacter(files.path() + QStringLiteral("/c%1").arg(++characters));
        QProject* before = intf->project(-1);
        intf->openProject(path);
        QProject* p = intf->project(-1);
        return p && p != before && !p->isEmpty() ? p : nullptr;
    }

    // Alt+1 to Alt+6: the editor actions of the project menu.
    static void switchTo(QInterfaceEditors id) { intf->editorAction(id)->trigger(); }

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

    // The program runs its own window or tool for every entry of the
    // controller's table: none is left to the inert stand-ins, which only
    // say that a tool is not available.
    void programFillsEveryFactory()
    {
        const QShellFactories f = programFactories();
        QVERIFY(f.quickFind && f.findDialog && f.calculator && f.clipboardDialog && f.errorDialog);
        QVERIFY(f.toolScript && f.scriptEditor && f.palFX && f.offset);
        QVERIFY(f.throwCreator && f.throwScript);
        const QShellFactories standIn = standInFactories();
        QVERIFY(f.throwCreator != standIn.throwCreator);
        QVERIFY(f.scriptEditor != standIn.scriptEditor);
    }

    // The editors carry their type masks: a stage hides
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

    void closeWhileSaving_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<bool>("escape");
        QTest::newRow("Save as, Escape, Close all") << true << true;
        QTest::newRow("Save as, Close all at the last step") << true << false;
        QTest::newRow("Save, Escape, Close all") << false << true;
        QTest::newRow("Save, Close all at the last step") << false << false;
    }

    // The save's progress window runs the event loop inside the save: what
    // the user does meanwhile must not close the project under it.
    void closeWhileSaving()
    {
        QFETCH(bool, saveAs);
        QFETCH(bool, escape);
        PromptRecorder prompts;
        DialogRecorder dialogs;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        QProject* opened = openCharacter();
        QVERIFY(opened);
        QPointer<QProject> project(opened);
        if (saveAs)
            dialogs.answerFile(files.filePath(QStringLiteral("saved/kfm.def")));

        uint total = 0;
        bool attempted = false;
        bool windowStayed = false;
        connect(opened, &QProject::progress, &window, [&](uint pos, uint max, bool&) {
            if (pos == 0)
                total = max;
            const bool now = escape ? pos == 1 : pos != 0 && pos == total;
            if (!now || attempted)
                return;
            attempted = true;
            // Runs in the progress window's own event pass, as a key press
            // and a menu click queued meanwhile would.
            QTimer::singleShot(0, &window, [&] {
                auto* progress = window.findChild<QProgress*>();
                if (progress && escape)
                    QTest::keyClick(progress, Qt::Key_Escape);
                windowStayed = progress && progress->isVisible()
                    && QApplication::activeModalWidget() == progress;
                action("file_close_all")->trigger();
            });
        });
        action(saveAs ? "file_saveas" : "file_save")->trigger();

        QVERIFY(attempted);
        QVERIFY(windowStayed);
        QVERIFY(project);
        QCOMPARE(intf->projectCount(), 1);
        QCOMPARE(intf->project(0), project.data());
        // Once the save has returned, the project closes as usual.
        QVERIFY(!window.findChild<QProgress*>());
        action("file_close_all")->trigger();
        QVERIFY(!project);
        QCOMPARE(intf->projectCount(), 1);
        QVERIFY(intf->project(0)->isEmpty());
    }

    void jobWhileItsProjectGoes_data()
    {
        QTest::addColumn<QByteArray>("job");
        // The report at which the user acts: 0, 1 or -1 for the last.
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QByteArray>("route");
        const std::pair<const char*, int> steps[]
            = { { "at the start", 0 }, { "mid-way", 1 }, { "at the last step", -1 } };
        for (const char* job : { "spr_crop", "spr_export" })
            for (const auto& [when, step] : steps)
                for (const char* route : { "Ctrl+W", "Close all", "Quit" })
                    QTest::addRow("%s, Escape %s, %s", job, when, route)
                        << QByteArray(job) << step << true << QByteArray(route);
        for (const char* job : { "spr_crop", "spr_export" })
            QTest::addRow("%s, its last step, Ctrl+W", job)
                << QByteArray(job) << -1 << false << QByteArray("Ctrl+W");
        for (const char* job : { "pal_save", "thumb_save", "spr_saveimg", "spr_saveimg_aligned" }) {
            QTest::addRow("%s, Escape mid-way, Close all", job)
                << QByteArray(job) << 1 << true << QByteArray("Close all");
            QTest::addRow("%s, its last step, Quit", job)
                << QByteArray(job) << -1 << false << QByteArray("Quit");
        }
    }

    // A job's progress window runs the event loop inside the job. The window
    // stays up, modal, until the job returns, so input queued meanwhile
    // (Escape, then Ctrl+W, File > Close all or Quit) does not reach the main
    // window; and the job holds its project, so nothing closes it under the
    // job. Escape only asks the job to stop.
    void jobWhileItsProjectGoes()
    {
        QFETCH(QByteArray, job);
        QFETCH(int, step);
        QFETCH(bool, escape);
        QFETCH(QByteArray, route);
        PromptRecorder prompts;
        DialogRecorder dialogs;
        AllItems answers;
        configMan->settings[QStringLiteral("confirm_close")] = false;
        // The palettes and thumbnails panels beside the editors.
        configMan->settings[QStringLiteral("show_organizer")] = false;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        QPointer<QProject> project(openCharacter());
        QVERIFY(project);
        if (job == "thumb_save") {
            switchTo(QEditorAnimations);
            auto* groups
                = qobject_cast<QComboBox*>(intf->control(QStringLiteral("thumb_grp_list"), 0));
            auto* view = qobject_cast<QListView*>(intf->control(QStringLiteral("thumb_view"), 0));
            QVERIFY(groups && view);
            // The group of two sprites.
            groups->setCurrentIndex(groups->findText(QStringLiteral("9000")));
            QCOMPARE(view->model()->rowCount(), 2);
            view->selectAll();
        } else {
            switchTo(QEditorSprites);
        }
        const bool png = job != "spr_export";
        dialogs.answerFile(
            files.filePath(png ? QStringLiteral("out/x.png") : QStringLiteral("out/x.tqe")));
        QDir(files.filePath(QStringLiteral("out"))).removeRecursively();
        QVERIFY(QDir().mkpath(files.filePath(QStringLiteral("out"))));

        bool windowStayed = false;
        bool stopAsked = false;
        bool quitRefused = false;
        AtProgressStep meanwhile(step, [&](QProgress* progress) {
            if (progress && escape)
                QTest::keyClick(progress, Qt::Key_Escape);
            windowStayed = progress && progress->isVisible()
                && QApplication::activeModalWidget() == progress;
            stopAsked = progress && progress->stopRequested();
            // Yes to every question: the project would go if it could.
            for (int i = 0; i < 4; ++i)
                prompts.answer(QPrompt::Yes);
            if (route == "Ctrl+W")
                action("file_close")->trigger();
            else if (route == "Close all")
                action("file_close_all")->trigger();
            else
                quitRefused = !window.close();
        });
        action(job.constData())->trigger();

        QVERIFY(meanwhile.fired);
        QVERIFY(windowStayed);
        QCOMPARE(stopAsked, escape);
        QVERIFY(project);
        QCOMPARE(intf->projectCount(), 1);
        QCOMPARE(intf->project(0), project.data());
        if (route == "Quit")
            QVERIFY(quitRefused);
        // Once the job has returned, its window is gone and the project
        // closes as usual.
        QVERIFY(!window.findChild<QProgress*>());
        QVERIFY(!QApplication::activeModalWidget());
        for (int i = 0; i < 4; ++i)
            prompts.answer(QPrompt::Yes);
        if (route == "Quit") {
            QVERIFY(window.close());
        } else {
            action("file_close_all")->trigger();
            QVERIFY(intf->project(0)->isEmpty());
        }
        QVERIFY(!project);
    }

    void deletedWithProjectsOpen_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<bool>("textMode");
        QTest::addColumn<bool>("stage");
        QTest::newRow("definitions, its text focused") << int(QEditorDefinitions) << false << false;
        QTest::newRow("commands, its text focused") << int(QEditorCommands) << false << false;
        QTest::newRow("states, its text focused") << int(QEditorStates) << false << false;
        QTest::newRow("animations") << int(QEditorAnimations) << false << false;
        QTest::newRow("animations as text, focused") << int(QEditorAnimations) << true << false;
        QTest::newRow("a stage's animations as text, focused")
            << int(QEditorAnimations) << true << true;
        QTest::newRow("sprites") << int(QEditorSprites) << false << false;
        QTest::newRow("sounds") << int(QEditorSounds) << false << false;
    }

    // The window's own close closes every project first; a window deleted
    // with characters still open takes down what shows their documents
    // before the documents themselves.
    void deletedWithProjectsOpen()
    {
        QFETCH(int, editor);
        QFETCH(bool, textMode);
        QFETCH(bool, stage);
        PromptRecorder prompts;
        DialogRecorder dialogs;
        // What shows the documents, and how often any of it was still there
        // when a document went.
        QList<QPointer<QObject>> views;
        int shownWhenGone = 0;
        {
            MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
            window.show();
            QVERIFY(openCharacter());
            QVERIFY(openCharacter());
            // Changes not saved: the documents are modified when they go.
            for (int i = 0; i < intf->projectCount(); ++i) {
                QProject* p = intf->project(i);
                p->sprites()->at(0)->setOffset(QPoint(3, 3));
                for (QSyntaxTextEditor* text : { static_cast<QSyntaxTextEditor*>(p->definitions()),
                         static_cast<QSyntaxTextEditor*>(p->commands()), p->animationText() })
                    QTextCursor(text->document()).insertText(QStringLiteral("; changed\n"));
            }
            // The first tab current: its project goes first.
            intf->projectTabs()->setCurrentIndex(0);
            // A stage's animations work on its definitions.
            if (stage) {
                intf->project(0)->definitions()->setType(QProjectStage);
                intf->projTypeChanged(intf->project(0));
            }
            switchTo(QInterfaceEditors(editor));
            if (textMode)
                action("air_text_mode")->trigger();
            QCOMPARE(int(intf->currentEditor()), editor);
            auto* work = qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText));
            QVERIFY(work);
            // The progress windows of the opening had the focus.
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            if (work->editor->isVisible()) {
                work->editor->setFocus();
                QTRY_VERIFY(work->editor->hasFocus());
            }
            window.repaint();
            QCoreApplication::processEvents();

            for (int id = 0; id < 6; ++id)
                views << intf->editor(QInterfaceEditors(id));
            for (int id = 0; id < 3; ++id)
                views << intf->extraEditor(QInterfaceExtraEditors(id));
            views << intf->workspace(QWorkspaceText) << intf->workspace(QWorkspaceAnimSprite)
                  << work->editor;
            for (int i = 0; i < intf->projectCount(); ++i) {
                QProject* p = intf->project(i);
                const QList<QObject*> documents = { p->definitions(), p->commands(),
                    p->animationText(), p->animations(), p->sprites(), p->sounds() };
                for (QObject* document : documents)
                    connect(document, &QObject::destroyed, &window, [&views, &shownWhenGone] {
                        for (const QPointer<QObject>& view : std::as_const(views))
                            shownWhenGone += view ? 1 : 0;
                    });
            }
        }
        QVERIFY(!intf);
        QCOMPARE(shownWhenGone, 0);
    }

    void spriteViewAfterClose_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("frameSprite");
        // Another project opened after the close: its palettes let the
        // palette commands go on.
        QTest::addColumn<bool>("another");
        // The entry makes the sprites editor current.
        QTest::addColumn<bool>("toSprites");
        QTest::newRow("View > Centralize axis")
            << QByteArray("view_center_axis") << false << false << false;
        QTest::newRow("View > CLSN 1") << QByteArray("view_attack_clsn") << false << false << false;
        QTest::newRow("View > Rulers") << QByteArray("view_rulers") << false << false << false;
        QTest::newRow("Palettes > Redo") << QByteArray("pal_redo") << true << true << true;
        QTest::newRow("Palettes > Clear") << QByteArray("pal_clear") << true << false << true;
        QTest::newRow("Palettes > Pick colour")
            << QByteArray("pal_pick_color") << true << true << true;
        QTest::newRow("Alt+2 with Switch to the frame's sprite")
            << QByteArray("editor_sff") << true << false << true;
        QTest::newRow("Sprites > Image editor")
            << QByteArray("spr_edit_img") << true << false << true;
    }

    // The animation view keeps the frame it showed when another editor
    // takes over; closing the project must take it from the view.
    void spriteViewAfterClose()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, frameSprite);
        QFETCH(bool, another);
        QFETCH(bool, toSprites);
        PromptRecorder prompts;
        DialogRecorder dialogs;
        configMan->settings[QStringLiteral("switch_frame_spr")] = frameSprite;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        QVERIFY(openCharacter());
        switchTo(QEditorAnimations);
        QCOMPARE(intf->currentEditor(), QEditorAnimations);
        switchTo(QEditorDefinitions);
        action("file_close_all")->trigger();
        QCOMPARE(intf->projectCount(), 1);
        QVERIFY(intf->project(0)->isEmpty());
        if (another) {
            QVERIFY(openCharacter());
            QCOMPARE(intf->currentEditor(), QEditorDefinitions);
        }

        QAction* a = action(entry.constData());
        QVERIFY2(a, entry.constData());
        a->trigger();
        QCOMPARE(intf->currentEditor(), toSprites ? QEditorSprites : QEditorDefinitions);
        window.repaint();
        QCoreApplication::processEvents();
        // The editors and the view go on with a project opened afterwards.
        QVERIFY(openCharacter());
        switchTo(QEditorSprites);
        QCOMPARE(intf->currentEditor(), QEditorSprites);
        switchTo(QEditorAnimations);
        window.repaint();
    }

    void frameLeavesWhileATextEditorShows_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("Palettes > Apply to groups") << QByteArray("pal_apply_group");
        QTest::newRow("Alt+2") << QByteArray("editor_sff");
    }

    // The animation view keeps the frame it showed while a text editor is
    // current. Typed into a system screen's, the definitions take over the
    // animations, so every line of the animation file leaves the list and its
    // objects go back to the shared pools; an opening cancelled meanwhile
    // ends as a closed project does. The sprites editor then looks up the
    // sprite of the frame the view kept.
    void frameLeavesWhileATextEditorShows()
    {
        QFETCH(QByteArray, entry);
        PromptRecorder prompts;
        DialogRecorder dialogs;
        NoGroups answers;
        configMan->settings[QStringLiteral("switch_frame_spr")] = true;
        configMan->settings[QStringLiteral("cache_type")] = 1;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        QProject* project = openCharacter();
        QVERIFY(project);
        auto* work = qobject_cast<QAnimSpriteWorkspace*>(intf->workspace(QWorkspaceAnimSprite));
        QVERIFY(work);
        switchTo(QEditorAnimations);
        QVERIFY(work->render->currentFrame());
        switchTo(QEditorDefinitions);

        QTextCursor typing(project->definitions()->document());
        typing.movePosition(QTextCursor::End);
        typing.insertText(QStringLiteral("\n[TitleBGDef]\n"));
        QTRY_COMPARE_WITH_TIMEOUT(int(project->definitions()->type()), int(QProjectSystem), 120000);
        QCOMPARE(project->animations()->textEditor(), project->definitions());

        // File > Open, its progress window's Cancel clicked at once.
        dialogs.answerFile(
            projfixture::writeCharacter(files.filePath(QStringLiteral("cancelled"))));
        AtProgressStep cancel(0, [](QProgress* progress) {
            QPushButton* button = progress ? progress->findChild<QPushButton*>() : nullptr;
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
        });
        action("file_open")->trigger();
        QVERIFY(cancel.fired);
        QCOMPARE(intf->projectCount(), 1);
        QCOMPARE(intf->project(0), project);

        action(entry.constData())->trigger();
        QCOMPARE(intf->currentEditor(), QEditorSprites);
        window.repaint();
        QCoreApplication::processEvents();
    }

    void palettesPanelShowsEveryColour_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("window");
        const QStringList presets = QDir(QStringLiteral(TQ_SOURCE_DIR "/data/presets"))
                                        .entryList({ QStringLiteral("*.xml") }, QDir::Files);
        QVERIFY(!presets.isEmpty());
        for (const QString& file : presets) {
            const QString preset = QFileInfo(file).completeBaseName();
            for (const int dpi : { 72, 90, 95, 96, 144 })
                // Windows of the same physical size on each screen.
                for (const QSize window :
                    { QSize(800, 600) * dpi / 96, QSize(1280, 1024) * dpi / 96 })
                    QTest::addRow("%s, %d dpi, %dx%d", qPrintable(preset), dpi, window.width(),
                        window.height())
                        << preset << dpi << window;
        }
    }

    // The sprites editor's Palettes panel, laid out by a shipped preset on a
    // screen of any resolution, shows all 256 colours of the current palette,
    // each in a cell that a click names.
    void palettesPanelShowsEveryColour()
    {
        QFETCH(QString, preset);
        QFETCH(int, dpi);
        QFETCH(QSize, window);
        PromptRecorder prompts;
        configMan->loadDefaults();
        configMan->settings[QStringLiteral("preset")] = preset;
        configMan->settings[QStringLiteral("show_organizer")] = false;
        QPresetManager presets(QStringLiteral(TQ_SOURCE_DIR "/data"));
        presetMan = &presets;
        setScreenDpiSource([dpi] { return dpi; });
        struct Restore {
            ~Restore()
            {
                setScreenDpiSource(nullptr);
                presetMan = nullptr;
            }
        } restore;
        {
            MainWindow w(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
            w.resize(window);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(openCharacter());
            switchTo(QEditorSprites);
            auto* grid
                = qobject_cast<QPaletteWidget*>(intf->control(QStringLiteral("pal_view"), 0));
            QVERIFY(grid && grid->isVisible());
            QCOMPARE(grid->colorCount(), ushort(256));
            // The whole grid lies inside the panel.
            QWidget* panel = intf->rightPanel();
            QVERIFY(panel->rect().contains(QRect(grid->mapTo(panel, QPoint(0, 0)), grid->size())));
            // Smaller cells line up in rows of 16, as the palette editor's.
            if (grid->cellSide() < QPaletteWidget::cellSize && grid->columns() >= 16)
                QCOMPARE(grid->columns() % 16, 0);

            // Entry i becomes (i, 255 - i, i / 2): every colour tells its entry.
            grid->palette()->blockSignals(true);
            for (int i = 0; i < 256; ++i)
                grid->palette()->setColor(uchar(i), QRGBA(uchar(i), uchar(255 - i), uchar(i / 2)));
            grid->palette()->blockSignals(false);
            const QImage shot = grid->grab().toImage();
            QHash<QRgb, QRect> found;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    found[shot.pixel(x, y)] |= QRect(x, y, 1, 1);
            QSignalSpy clicks(grid, &QPaletteWidget::colorClick);
            for (int i = 0; i < 256; ++i) {
                const QRect cell = found.value(qRgb(i, 255 - i, i / 2));
                QVERIFY2(!cell.isEmpty(), qPrintable(QStringLiteral("colour %1 not shown").arg(i)));
                QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell.center());
                QCOMPARE(clicks.size(), i + 1);
                QCOMPARE(clicks.last().at(0).value<ushort>(), ushort(i));
            }
            action("file_close_all")->trigger();
        }
    }

    // Coming from a text editor, the sprites editor's status bar shows its
    // own fields (guides, archive version) and the project line, not the text
    // editor's cursor, syntax and encoding.

    void soundsOpenWhileItsProjectGoes_data()
    {
        QTest::addColumn<bool>("inDialog");
        // The untouched start-up project is current, and another instance
        // hands over a character, which replaces it; otherwise File > Close.
        QTest::addColumn<bool>("handOver");
        QTest::newRow("File > Close while the sounds load") << false << false;
        QTest::newRow("a handed-over character while the sounds load") << false << true;
        QTest::newRow("a handed-over character while Open's dialog runs") << true << true;
        QTest::newRow("File > Close while Open's dialog runs") << true << false;
    }

    // Sounds > Open runs the event loop twice: in its file dialog and in the
    // progress window of the load. A project closed meanwhile must neither be
    // read into nor let its archive be replaced by another project's.
    void soundsOpenWhileItsProjectGoes()
    {
        QFETCH(bool, inDialog);
        QFETCH(bool, handOver);
        PromptRecorder prompts;
        AskingDialogs dialogs;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        if (!handOver)
            QVERIFY(openCharacter());
        QPointer<QProject> asked(intf->project(-1));
        // Two sounds, where the fixture's archive has three.
        const QString file = files.filePath(QStringLiteral("two.snd"));
        QVERIFY(sndfixture::writeFile(file,
            sndfixture::snd({ { 5, 0, sndfixture::wav(1, 8000, 8, 400) },
                { 5, 1, sndfixture::wav(1, 8000, 8, 400, {}, 1, 9) } })));
        const QString handed
            = projfixture::writeCharacter(files.path() + QStringLiteral("/c%1").arg(++characters));

        bool acted = false;
        const auto act = [&] {
            acted = true;
            if (handOver)
                intf->openProject(handed); // what the hand-off of another instance runs
            else
                action("file_close")->trigger();
        };
        switchTo(QEditorSounds);
        if (inDialog) {
            dialogs.whileAsked = act;
        } else {
            // In the progress window's own event pass, as input queued
            // meanwhile would run.
            connect(asked->sounds(), &QSounds::progress, &window, [&](uint pos, uint, bool&) {
                if (pos == 1 && !acted)
                    QTimer::singleShot(0, &window, act);
            });
        }
        dialogs.answerFile(file);
        action("snd_open")->trigger();
        QVERIFY(acted);
        QCOMPARE(prompts.count(), 0);

        if (inDialog) {
            // The archive the user chose to replace is gone: nothing is read,
            // least of all into the project that took its place.
            QVERIFY(!asked);
            QProject* now = intf->project(-1);
            // The handed-over character keeps its own three sounds.
            QCOMPARE(now->sounds()->count(), handOver ? 3u : 0u);
            QVERIFY(!now->sounds()->isModified());
        } else {
            // The project stays while its archive reads, then takes the file.
            QVERIFY(asked);
            QVERIFY(intf->projectCount() >= 1);
            QCOMPARE(asked->sounds()->count(), 2u);
            QCOMPARE(intf->projectCount(), handOver ? 2 : 1);
            action("file_close_all")->trigger();
            QVERIFY(!asked);
        }
        // The editor goes on with the project that is current now.
        switchTo(QEditorSounds);
        action("snd_next")->trigger();
        window.repaint();
    }

    void pasteAnEmptyClipboard_data()
    {
        QTest::addColumn<QString>("character"); // empty: the fixture
        QTest::addColumn<int>("editor");
        QTest::addColumn<bool>("byKey");
        const QString kfm = QStringLiteral("mugen11a/chars/kfm/kfm.def");
        QTest::newRow("fixture, definitions, Edit > Paste") << QString() << 0 << false;
        QTest::newRow("fixture, animations as text, Edit > Paste") << QString() << 2 << false;
        QTest::newRow("fixture, animations as text, Ctrl+V") << QString() << 2 << true;
        QTest::newRow("fixture, commands, Edit > Paste") << QString() << 3 << false;
        QTest::newRow("fixture, states, Ctrl+V") << QString() << 4 << true;
        QTest::newRow("kfm, animations as text, Edit > Paste") << kfm << 2 << false;
        QTest::newRow("kfm, states, Edit > Paste") << kfm << 4 << false;
    }

    // A desktop whose clipboard nobody owns hands over data without a single
    // format; pasting it into the code editor changes nothing. Text on the
    // clipboard still pastes.
    void pasteAnEmptyClipboard()
    {
        QFETCH(QString, character);
        QFETCH(int, editor);
        QFETCH(bool, byKey);
        PromptRecorder prompts;
        DialogRecorder dialogs;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        if (character.isEmpty()) {
            QVERIFY(openCharacter());
        } else {
            TQ_REQUIRE_CORPUS(character);
            // A writable copy of the character's folder.
            const QString to = files.filePath(QStringLiteral("corpus%1").arg(++characters));
            QVERIFY(QDir().mkpath(to));
            const QFileInfo def(corpusPath(character));
            for (const QFileInfo& f : def.dir().entryInfoList(QDir::Files)) {
                QVERIFY(copyCorpusFile(f.filePath(), to + QLatin1Char('/') + f.fileName()));
            }
            QProject* before = intf->project(-1);
            intf->openProject(to + QLatin1Char('/') + def.fileName());
            QVERIFY(intf->project(-1) != before);
        }
        switchTo(QInterfaceEditors(editor));
        if (editor == QEditorAnimations)
            action("air_text_mode")->trigger();
        QCOMPARE(int(intf->currentEditor()), editor);
        auto* work = qobject_cast<QTextWorkspace*>(intf->workspace(QWorkspaceText));
        QVERIFY(work);
        QTextEditor* text = work->editor;
        const QString shown = text->toPlainText();
        QVERIFY(!shown.isEmpty());
        const auto paste = [&] {
            if (byKey)
                QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
            else
                action("edit_paste")->trigger();
        };

        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        paste();
        QCOMPARE(text->toPlainText(), shown);

        QGuiApplication::clipboard()->setText(QStringLiteral("; pasted\n"));
        paste();
        QVERIFY(text->toPlainText().contains(QStringLiteral("; pasted")));
        QCOMPARE(prompts.count(), 0);
    }

    void closeWhileAskingToDiscard_data()
    {
        QTest::addColumn<QByteArray>("meanwhile");
        QTest::addColumn<QByteArray>("entry");
        for (const char* entry : { "pal_pick_color", "view_center_axis", "snd_open" }) {
            const QByteArray e(entry);
            QTest::newRow(("its tab dragged behind the other, then " + e).constData())
                << QByteArray("drag") << e;
            QTest::newRow(("its close button again, then " + e).constData())
                << QByteArray("close") << e;
        }
        QTest::newRow("its tab made current, then pal_pick_color")
            << QByteArray("current") << QByteArray("pal_pick_color");
    }

    // Closing a changed character asks first; what happens while the
    // question is up (a tab dragged, the close asked again, a tab clicked)
    // must not close another project, nor leave the editors on the one
    // closed.
    void closeWhileAskingToDiscard()
    {
        QFETCH(QByteArray, meanwhile);
        QFETCH(QByteArray, entry);
        AskingPrompts prompts;
        DialogRecorder dialogs;
        configMan->settings[QStringLiteral("switch_frame_spr")] = true;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        QPointer<QProject> closing(openCharacter());
        QPointer<QProject> kept(openCharacter());
        QVERIFY(closing && kept);
        QCOMPARE(intf->projectCount(), 2);
        closing->sprites()->at(0)->setOffset(QPoint(3, 3));
        // The other character's first frame in the animation view.
        switchTo(QEditorAnimations);
        QVERIFY(intf->workspace(QWorkspaceAnimSprite));
        QTabBar* tabs = intf->projectTabs();
        QCOMPARE(tabs->currentIndex(), 1);

        prompts.answer(QPrompt::Yes);
        prompts.answer(QPrompt::Yes);
        prompts.whileAsked = [&] {
            if (meanwhile == "drag")
                tabs->moveTab(0, 1);
            else if (meanwhile == "close")
                emit tabs->tabCloseRequested(0);
            else
                tabs->setCurrentIndex(0);
        };
        emit tabs->tabCloseRequested(0); // the tab's close button
        QVERIFY(!prompts.whileAsked);
        QCOMPARE(prompts.last().title, QStringLiteral("Discard changes"));

        QVERIFY(!closing);
        QVERIFY(kept);
        QCOMPARE(intf->projectCount(), 1);
        QVERIFY(intf->project(-1) == kept.data());
        QCOMPARE(tabs->count(), 1);

        // The view and the editors show the project that stayed.
        switchTo(QEditorAnimations);
        switchTo(QEditorDefinitions);
        action(entry.constData())->trigger();
        window.repaint();
        QCoreApplication::processEvents();
        switchTo(QEditorSprites);
        switchTo(QEditorSounds);
        window.repaint();
    }
    // What a route may change of a project: its lists' sizes, the archive's
    // version and whether anything of it is modified.
    static QList<qint64> fingerprint(const QProject* p)
    {
        return { qint64(p->animations()->count()), p->sprites()->count(),
            p->sprites()->paletteCount(), qint64(p->sprites()->getVersion()),
            qint64(p->sounds()->count()),
            qint64(p->animations()->isModified() || p->sprites()->isModified()
                || p->sounds()->isModified()) };
    }

    void fileRouteWhileItsProjectGoes_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QByteArray>("route");
        // The file the dialog answers, written when its contents are given;
        // otherwise a file to be written, which must not be.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("contents");
        // The untouched start-up project is current, and another instance
        // hands over a character, which replaces it; otherwise two
        // characters are open and File > Close closes the one shown.
        QTest::addColumn<bool>("handOver");
        const QByteArray air = "[Begin Action 7]\r\n0,0, 0,0, 5\r\n";
        const QByteArray sff = sfffixture::v2Archive();
        const QByteArray wav = sndfixture::wav(1, 8000, 8, 400, {}, 1, 5);
        QByteArray png;
        {
            QBuffer buffer(&png);
            QImage image(4, 4, QImage::Format_Indexed8);
            image.setColorTable({ qRgb(0, 0, 0), qRgb(255, 0, 0) });
            image.fill(1);
            image.save(&buffer, "PNG");
        }
        QTest::newRow("Animations > Open, a handed-over character")
            << int(QEditorAnimations) << QByteArray("air_open") << "one.air" << air << true;
        QTest::newRow("Animations > Open, File > Close")
            << int(QEditorAnimations) << QByteArray("air_open") << "one.air" << air << false;
        QTest::newRow("Animations > Save as, File > Close")
            << int(QEditorAnimations) << QByteArray("air_saveas") << "out.air" << QByteArray()
            << false;
        QTest::newRow("Sprites > Open, a handed-over character")
            << int(QEditorSprites) << QByteArray("spr_open") << "v2.sff" << sff << true;
        QTest::newRow("Sprites > Open, File > Close")
            << int(QEditorSprites) << QByteArray("spr_open") << "v2.sff" << sff << false;
        QTest::newRow("Sprites > Save as, File > Close")
            << int(QEditorSprites) << QByteArray("spr_saveas") << "out.sff" << QByteArray()
            << false;
        QTest::newRow("Palettes > Open, File > Close")
            << int(QEditorSprites) << QByteArray("pal_open") << "five.act" << projfixture::act(5)
            << false;
        QTest::newRow("Sprites > Add, File > Close")
            << int(QEditorSprites) << QByteArray("spr_add") << "one.png" << png << false;
        QTest::newRow("Sounds > Add, File > Close")
            << int(QEditorSounds) << QByteArray("snd_add") << "one.wav" << wav << false;
        QTest::newRow("Sounds > Replace sound, File > Close")
            << int(QEditorSounds) << QByteArray("snd_openwav") << "one.wav" << wav << false;
    }

    // A file dialog runs the event loop; the project the route began on can
    // close or be replaced meanwhile. The project current afterwards, which
    // the user never chose, is neither read into nor written from.
    void fileRouteWhileItsProjectGoes()
    {
        QFETCH(int, editor);
        QFETCH(QByteArray, route);
        QFETCH(QString, answer);
        QFETCH(QByteArray, contents);
        QFETCH(bool, handOver);
        PromptRecorder prompts;
        AskingDialogs dialogs;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        // The additions go in at once, without their own dialogs.
        configMan->settings[QStringLiteral("show_addsprite_dialog")] = false;
        configMan->settings[QStringLiteral("show_addsound_dialog")] = false;
        if (!handOver) {
            QVERIFY(openCharacter());
            QVERIFY(openCharacter());
        }
        QPointer<QProject> asked(intf->project(-1));
        const QString file = files.filePath(answer);
        QFile::remove(file);
        if (!contents.isEmpty())
            QVERIFY(sndfixture::writeFile(file, contents));
        const QString handed
            = projfixture::writeCharacter(files.path() + QStringLiteral("/c%1").arg(++characters));

        QPointer<QProject> now;
        QList<qint64> before;
        dialogs.whileAsked = [&] {
            if (handOver)
                intf->openProject(handed); // what the hand-off of another instance runs
            else
                action("file_close")->trigger();
            now = intf->project(-1);
            if (now)
                before = fingerprint(now);
        };
        switchTo(QInterfaceEditors(editor));
        dialogs.answerFile(file);
        action(route.constData())->trigger();
        QVERIFY(!asked);
        QVERIFY(now);
        QCOMPARE(intf->project(-1), now.data());
        QCOMPARE(fingerprint(now), before);
        QCOMPARE(prompts.count(), 0);
        if (contents.isEmpty())
            QVERIFY(!QFileInfo::exists(file));
        // The editor goes on with the project that is current now.
        switchTo(QInterfaceEditors(editor));
        window.repaint();
        action("file_close_all")->trigger();
    }

    void spritesEditorStatusBar()
    {
        PromptRecorder prompts;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        QProject* p = openCharacter();
        QVERIFY(p);
        switchTo(QEditorDefinitions);
        intf->setStatusText(0, QStringLiteral("Line: 1, Column: 1, Line count: 18"));
        intf->setStatusText(2, QStringLiteral("Encoding: windows-1252"));
        switchTo(QEditorSprites);
        QCOMPARE(intf->statusField(0)->text(), QString());
        QCOMPARE(
            intf->statusField(1)->text(), QStringLiteral("Horizontal guide: 0, Vertical guide: 0"));
        QCOMPARE(intf->statusField(2)->text(), QStringLiteral("Version: 1.0.1.0"));
        QCOMPARE(intf->statusField(3)->text(),
            QStringLiteral("Project: Character, Version: M.U.G.E.N. 1.0"));
    }

    // A tool script that moves the current sprite's axis and then fails: the
    // box tells of the failure, and the sprites editor shows the axis the
    // project now holds, the one the next save writes.
    void failedToolScriptShowsItsChanges()
    {
        PromptRecorder prompts;
        // The shipped preset, whose extra toolbar holds the editor switches:
        // the editor current before the run is chosen again after it.
        QPresetManager presets(QStringLiteral(TQ_SOURCE_DIR "/data"));
        presets.update();
        presetMan = &presets;
        const auto noPresets = qScopeGuard([] { presetMan = nullptr; });
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        QProject* p = openCharacter();
        QVERIFY(p);
        switchTo(QEditorSprites);
        auto* axisX = qobject_cast<QSpinBox*>(intf->control(QStringLiteral("spr_xaxis"), 0));
        QVERIFY(axisX);
        QSprite* sprite = p->sprites()->at(uint(p->sprites()->index()));
        QVERIFY(sprite);
        const int before = sprite->offsetX();
        QCOMPARE(axisX->value(), before);

        QVERIFY(runToolScript(&window, QStringLiteral("Shift"),
            "function main()\n"
            "  local s = project().sprites\n"
            "  local x = s:at(s.currentIndex)\n"
            "  x.offsetX = x.offsetX + 7\n"
            "  error('after the change')\n"
            "end\n"));

        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Tool script error"));
        QVERIFY2(prompts.last().text.contains(QStringLiteral("after the change")),
            qPrintable(prompts.last().text));
        QCOMPARE(sprite->offsetX(), before + 7);
        QCOMPARE(intf->currentEditor(), QEditorSprites);
        QCOMPARE(axisX->value(), before + 7);
    }

    // A tool script's dialog whose handler replaces the line edit of the
    // combo box the user types into: the toolkit is still inside the key
    // press of the old line edit, which goes only after it.
    void toolScriptReplacesTheLineEditBeingTyped()
    {
        PromptRecorder prompts;
        MainWindow window(nullptr, QStringLiteral(TQ_SOURCE_DIR "/data"), user.path());
        window.show();
        bool typed = false;
        // The user types into the script's modal dialog, then closes it.
        QTimer::singleShot(0, &window, [&typed] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("typed"))) {
                combo->setFocus();
                QTest::keyClick(combo, Qt::Key_A);
                QApplication::processEvents();
                typed = true;
            }
            dialog->reject();
        });
        QVERIFY(runToolScript(&window, QStringLiteral("Swap"),
            "function main()\n"
            "  local d = Dialog()\n"
            "  local c = ComboBox{ editable = true }\n"
            "  c.objectName = 'typed'\n"
            "  d.layout = VBoxLayout{ c }\n"
            "  swaps = 0\n"
            "  c.editTextChanged = function() swaps = swaps + 1 c.lineEdit = LineEdit{} end\n"
            "  d:exec()\n"
            "  assert(swaps == 1, 'swaps: ' .. swaps)\n"
            "end\n"));
        QVERIFY(typed);
        QCOMPARE(prompts.count(), 0);
    }
};

QTEST_MAIN(TestMainWin)
#include "tst_mainwin.moc"
