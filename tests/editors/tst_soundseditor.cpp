// The sounds editor: its controls and selection, playback states, the
// editing operations with their undo steps, find and replace, and the file,
// export and import operations. Dialog answers are scripted; no sound is
// heard (the archive's stop timer stands for the end of a play).

#include "app/intf.h"
#include "corpus.h"
#include "dialogrecorder.h"
#include "dialogs/editdlgs.h"
#include "editors/intf_org.h"
#include "editors/intf_snd.h"
#include "editors/work_animspr.h"
#include "filesizelimit.h"
#include "foundation/cache.h"
#include "foundation/configman.h"
#include "foundation/msgs.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "mugen/proj.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "render/clklabel.h"
#include "render/sprrender.h"
#include "waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// A PCM WAV file of `frames` sample frames; the bytes vary with `seed`.
QByteArray wav(int channels, int rate, int bits, int frames, int seed = 0, int format = 1)
{
    // Bytes in one sample frame, all channels together: 2 channels of 16 bits give 4, 1 channel of
    // 8 bits gives 1. The data size, the byte rate and the block align field all derive from it.
    const int block = channels * bits / 8;
    const int dataSize = frames * block;
    QByteArray b;
    // Appends the lowest byte first, whatever the byte order of the host, because RIFF numbers are
    // little endian. 8000 (0x1F40) becomes 40 1F 00 00.
    auto u32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&b](quint32 v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    };
    b.append("RIFF");
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk (8 of
    // header, 16 of body) and 8 of the data header make 36, plus the samples.
    u32(quint32(36 + dataSize));
    b.append("WAVEfmt ");
    u32(16);
    // Format 1 means PCM. A row of positionAndFormat passes 3 to get a well-formed file the editor
    // has to treat as not PCM.
    u16(quint32(format));
    u16(quint32(channels));
    u32(quint32(rate));
    u32(quint32(rate * block));
    u16(quint32(block));
    u16(quint32(bits));
    b.append("data");
    u32(quint32(dataSize));
    // The narrowing to char wraps the value at 256, so two files of equal size whose seeds differ
    // by less than 256 differ in every sample byte. That lets a test tell by the bytes which sound
    // ended up where.
    for (int i = 0; i < dataSize; ++i)
        b.append(char(i * 7 + seed));
    return b;
}

// A file that cannot be opened reads as an empty array, so comparing it with the bytes of a sound
// fails instead of needing a check of its own.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held before, and reports success only if the whole array was accepted.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// What fill() needs for one sound: its two numbers and the complete WAV file, header included.
struct Snd {
    int group;
    int number;
    QByteArray bytes;
};

// Sound (group, number) with short distinct bytes.
Snd snd(int group, int number)
{
    // The seed follows from the numbers: (1,0) gives 31, (1,1) gives 32, (2,0) gives 62. Calling
    // snd() again with the same numbers yields the same bytes, which changeWav uses to check an
    // undo. Forty frames at 8000 Hz last 5 ms.
    return Snd { group, number, wav(1, 8000, 8, 40, group * 31 + number) };
}

// Scripted answers of the editors' small dialogs; nothing scripted means
// cancelled. Records what each dialog was shown with.
class Answers : public QEditDialogs
{
public:
    // Takes the place of the installed dialogs for its own lifetime and gives the place back on
    // destruction. Instances therefore have to be nested like scopes, the newest one going first.
    Answers() { previous = install(this); }
    ~Answers() override { install(previous); }

    std::optional<AddSomInfo> addSom(QWidget*, bool increment) override
    {
        // The flag is logged as 1 or 0, so a test can check what the editor asked for as well as
        // whether it asked at all.
        log << QStringLiteral("addSom %1").arg(increment);
        return addSomAnswer;
    }
    std::optional<SaveItemInfo> saveItem(QWidget*, int group) override
    {
        log << QStringLiteral("saveItem %1").arg(group);
        return saveItemAnswer;
    }
    std::optional<DelGrpInfo> delGrp(QWidget*, int group) override
    {
        log << QStringLiteral("delGrp %1").arg(group);
        return delGrpAnswer;
    }
    std::optional<RenGrpInfo> renGrp(QWidget*, int group) override
    {
        log << QStringLiteral("renGrp %1").arg(group);
        return renGrpAnswer;
    }
    std::optional<ExpDlgInfo> exp(QWidget*) override
    {
        log << QStringLiteral("exp");
        return expAnswer;
    }
    std::optional<TabImportInfo> tabImport(
        QWidget*, QProject* current, const QString& caption) override
    {
        log << QStringLiteral("tabImport %1").arg(caption);
        // Kept apart from the log, because the pointer is compared with the destination project.
        importCurrent = current;
        return tabImportAnswer;
    }

    // An answer is copied out and not used up: it serves each later call of its dialog until a
    // test assigns another or calls reset(), which turns the next call into a cancel.
    std::optional<AddSomInfo> addSomAnswer;
    std::optional<SaveItemInfo> saveItemAnswer;
    std::optional<DelGrpInfo> delGrpAnswer;
    std::optional<RenGrpInfo> renGrpAnswer;
    std::optional<ExpDlgInfo> expAnswer;
    std::optional<TabImportInfo> tabImportAnswer;
    QProject* importCurrent = nullptr;
    QStringList log;

private:
    QEditDialogs* previous = nullptr;
};

// A window with its five menus, a controller, the sprite view workspace, the
// sounds editor at its position and the organizer, pointed at one project.
struct Editor {
    // Builds from the outside in: the window with its menus, then the controller on that window,
    // then the workspace and editors on the controller. The project is handed over last, once
    // there is an editor to receive it.
    Editor()
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        // The menus have to exist before the editor is made, since its own menu is placed among
        // them; actionsControlsAndMenu checks that place counting from the end of the bar.
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        auto* dock = new QDockWidget(window.get());
        auto* list = new QListView(dock);
        dock->setWidget(list);
        controller = std::make_unique<QInterface>(window.get(), dock, list, dir.path());
        work = new QAnimSpriteWorkspace(controller.get());
        controller->registerWorkspace(work);
        ed = new QSoundsEditor(controller.get());
        controller->registerEditor(ed);
        org = new QOrganizerEditor(controller.get());
        controller->registerExtraEditor(org);
        project = std::make_unique<QProject>();
        // With the project's folder set to the temporary one, file dialogs have a known starting
        // folder as long as no sounds folder is remembered.
        project->folders[QStringLiteral("proj_path")] = dir.path();
        // The controller gets a bare pointer; the project stays owned by the unique_ptr here. That
        // is why the destructor has to take it back first.
        controller->setProjectsForTest({ project.get() }, project.get());
        work->setProject(project.get());
        ed->setProject(project.get());
    }
    // The order matters. Left to themselves the members would go in reverse order of declaration,
    // the project before the controller that still points at it. So the project is detached, then
    // the controller goes, then the window it was built on.
    ~Editor()
    {
        // Projects the controller opened itself are its own to delete.
        if (testProjects)
            controller->setProjectsForTest({}, nullptr);
        controller.reset();
        window.reset();
    }

    // This is the archive of the fixture's own project. Tests that let the controller open
    // projects have to reach the archive through those projects instead, as it is another one.
    QSounds* sounds() const { return project->sounds(); }
    // Fills the archive as if read from a file: no undo step, unmodified.
    void fill(const QList<Snd>& list, int current = 0)
    {
        for (const Snd& s : list) {
            sounds()->add();
            // The new sound is taken to be the last one, so the list ends up in the archive in the
            // order given.
            const uint at = sounds()->count() - 1;
            sounds()->setSampleData(at, s.bytes);
            sounds()->setInfo(at, QSoundInfo { s.group, s.number });
        }
        // Tests compare the undo count with fixed figures such as 0, 1 or 2, which only works if
        // the filling itself leaves nothing on the stack.
        sounds()->undoStack()->clear();
        sounds()->setModified(false);
        // Set on the archive directly and not through the editor's definePos(), so no view is
        // asked to follow. Most tests call show() afterwards and read the controls only then.
        sounds()->current = current;
    }
    void show() { controller->switchEditor(QEditorSounds); }
    // The whole order of the archive in one value, so that a single comparison catches a wrong
    // number, a wrong place and a wrong count.
    QList<QPair<int, int>> pairs() const
    {
        QList<QPair<int, int>> out;
        for (uint i = 0; i < sounds()->count(); ++i)
            out << qMakePair(sounds()->info(i).group, sounds()->info(i).number);
        return out;
    }
    QAction* action(const char* name) const
    {
        return controller->actionManager()->fromName(QLatin1String(name));
    }
    QString text(const char* control) const
    {
        auto* label = qobject_cast<QLabel*>(controller->control(QLatin1String(control), 0));
        // A control that does not exist or is no label gives a text no label is expected to have,
        // so the comparison fails with a readable message and not with a crash.
        return label ? label->text() : QStringLiteral("<none>");
    }
    QSpinBox* spin(const char* control) const
    {
        // Null if the name is unknown or belongs to another kind of control; the callers use the
        // result without a check.
        return qobject_cast<QSpinBox*>(controller->control(QLatin1String(control), 0));
    }
    QScrollBar* bar() const
    {
        return qobject_cast<QScrollBar*>(controller->control(QStringLiteral("snd_sel"), 0));
    }
    int current() const { return sounds()->current; }
    // Looks the slot up by name, so a renamed or removed slot shows up as a failure at run time,
    // not when compiling. QVERIFY returns from this helper only: the failure is recorded, but the
    // calling test goes on.
    void call(const char* slot) const { QVERIFY(QMetaObject::invokeMethod(ed, slot)); }
    QString wavFile(const QString& name, const QByteArray& bytes) const
    {
        // The bytes are not examined, so the helper also serves for files that are no WAV, such as
        // the blocker in unwritableSavesAreReported.
        const QString path = dir.path() + QLatin1Char('/') + name;
        writeFile(path, bytes);
        return path;
    }

    // Declared first and so destroyed last: the folder is removed only after the controller and
    // the project that refer to it are gone.
    QTemporaryDir dir;
    // Turned off by tests that have emptied the list and let the controller create or open
    // projects. The destructor then leaves the list as it is for the controller to clean up.
    bool testProjects = true;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<QInterface> controller;
    // These three are created on the controller and registered with it; the fixture only borrows
    // them, and they must not be used once the controller has been reset.
    QAnimSpriteWorkspace* work = nullptr;
    QSoundsEditor* ed = nullptr;
    QOrganizerEditor* org = nullptr;
    std::unique_ptr<QProject> project;
};

// The information text when there is no sound to describe. A sound that cannot be interpreted
// reads differently, with zeros in place of the dashes.
const char dashed[] = "Channels: ---\nSample rate: ---\nBits per sample: ---\nDuration: ---";

using Options = QMap<QQuickFindOption, bool>;
using Pairs = QList<QPair<int, int>>;

} // namespace

// Needed for the Options column of the find table. The alias is needed too: the macro takes one
// argument, and the comma in the bare QMap type would split it in two.
Q_DECLARE_METATYPE(Options)

class TestSoundsEditor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, init() before each test and each data row,
    // and cleanupTestCase() once at the end.
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void init()
    {
        // A fresh configuration for each run: tests write the remembered folder, the delete
        // confirmation and other settings, and none of that may reach the next row. Deleting a
        // null pointer is allowed, so a first run without a configuration is fine.
        delete configMan;
        configMan = new QConfigManager;
        // With this setting the editor brings up the organizer when it is shown;
        // activationShowsTheLockedPortrait removes it to check the other case.
        configMan->settings[QStringLiteral("show_organizer")] = true;
    }
    void cleanupTestCase()
    {
        delete configMan;
        configMan = nullptr;
        releaseDocuments();
    }

    void actionsControlsAndMenu()
    {
        Editor e;
        // In the order of the menu: the loop below compares entry by entry, so a moved entry fails
        // just as a missing one does.
        const QStringList menuNames = { "snd_new", "snd_open", "snd_save", "snd_saveas", "snd_add",
            "snd_delete", "snd_openwav", "snd_savewav", "snd_duplicate", "snd_delete_grp",
            "snd_rename_grp", "snd_play", "snd_play_loop", "snd_stop", "snd_export", "snd_import",
            "snd_import_proj" };
        const QStringList otherActions = { "snd_prev_grp", "snd_next_grp", "snd_prev", "snd_next" };
        QMenu* menu = e.ed->menuItem();
        QList<QAction*> items = menu->actions();
        // 17 actions and 2 separators.
        QCOMPARE(items.size(), 19);
        QVERIFY(items.at(4)->isSeparator());
        QVERIFY(items.at(15)->isSeparator());
        // The later separator goes first. Removing index 4 first would move the other one from 15
        // to 14, and an action would be removed in its place.
        items.removeAt(15);
        items.removeAt(4);
        for (int i = 0; i < menuNames.size(); ++i) {
            QCOMPARE(items.at(i), e.action(qPrintable(menuNames.at(i))));
            // With the separators gone, 11 to 13 are Play, Play with loop and Stop, which show the
            // playback state by their check mark.
            QCOMPARE(items.at(i)->isCheckable(), i >= 11 && i <= 13);
        }
        for (const QString& name : otherActions)
            QVERIFY2(e.action(qPrintable(name)), qPrintable(name));
        // Texts from the start, without waiting for a change of language.
        QCOMPARE(menu->title(), QStringLiteral("Sounds"));
        QCOMPARE(e.action("snd_play_loop")->text(), QStringLiteral("Play with loop"));
        QCOMPARE(e.action("snd_savewav")->text(), QStringLiteral("Save WAV..."));
        QCOMPARE(e.action("snd_prev")->text(), QStringLiteral("Previous sound"));
        // The menu sits before the Tools menu.
        const QList<QAction*> bar = e.window->menuBar()->actions();
        // The bar ends with Tools and Help, so third from the end is directly before Tools.
        QCOMPARE(bar.at(bar.size() - 3)->menu(), menu);

        const QStringList controls = menuNames
            + QStringList { "snd_sel", "snd_sel_lb", "snd_grp_lb", "snd_grp", "snd_num_lb",
                  "snd_num", "snd_prev_grp", "snd_next_grp", "snd_info_lb", "snd_prev",
                  "snd_next" };
        // The 17 menu names plus 11 more. The count guards the list itself against an entry lost
        // while editing this test.
        QCOMPARE(controls.size(), 28);
        for (const QString& name : controls)
            QVERIFY2(e.controller->controls().contains(name), qPrintable(name));
        // The boxes stop at 65535, although an archive can hold larger group numbers;
        // corpusArchives clamps its expected value for that reason.
        QCOMPARE(e.spin("snd_grp")->maximum(), 65535);
        QCOMPARE(e.spin("snd_num")->minimum(), 0);
        QCOMPARE(e.text("snd_grp_lb"), QStringLiteral("Group:"));
        QCOMPARE(e.text("snd_num_lb"), QStringLiteral("Index:"));
    }

    void positionAndFormat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("info");
        // 66150 frames at 44100 Hz are exactly 1.5 seconds.
        QTest::newRow("stereo 44100 16-bit 1.5 s")
            << wav(2, 44100, 16, 66150)
            << "Channels: 2 (Stereo)\nSample rate: 44100 Hz\nBits per sample: 16 bits\n"
               "Duration: 1.5 seconds";
        // 11025 / 3 is 3675 without remainder, so the duration is a true third of a second, shown
        // with six digits.
        QTest::newRow("mono 11025 8-bit")
            << wav(1, 11025, 8, 11025 / 3)
            << "Channels: 1 (Mono)\nSample rate: 11025 Hz\nBits per sample: 8 bits\n"
               "Duration: 0.333333 seconds";
        // Format 3 is not PCM. All values read 0, and a channel count of 0 gets the word Mono,
        // since the text has no third form.
        QTest::newRow("not PCM") << wav(2, 22050, 16, 100, 0, 3)
                                 << "Channels: 0 (Mono)\nSample rate: 0 Hz\nBits per sample: "
                                    "0 bits\nDuration: 0 seconds";
    }
    void positionAndFormat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, info);
        Editor e;
        // The sound under test sits at position 2 among five, so an off-by-one in the position
        // would show other numbers and another format.
        e.fill({ snd(1, 0), snd(1, 1), Snd { 7, 12, bytes }, snd(2, 0), snd(3, 0) });
        e.show();
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("1 / 5"));
        // Moves by the scroll bar, the way a user does; other tests call definePos() directly. The
        // bar counts from 0 and the label from 1, hence value 2 and the text 3 / 5.
        e.bar()->setValue(2);
        QCOMPARE(e.current(), 2);
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("3 / 5"));
        QCOMPARE(e.text("snd_info_lb"), info);
        QCOMPARE(e.spin("snd_grp")->value(), 7);
        QCOMPARE(e.spin("snd_num")->value(), 12);
        // The highest value is the last position, one less than the count.
        QCOMPARE(e.bar()->maximum(), 4);
        // Showing a sound is no edit.
        QCOMPARE(e.sounds()->undoStack()->count(), 0);
        // A QSpinBox also signals when its value is set by code. Filling the boxes with 7 and 12
        // must not be taken for an edit of the sound.
        QVERIFY(!e.sounds()->isModified());
    }

    void emptyArchiveIsHarmless()
    {
        Editor e;
        e.show();
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("0 / 0"));
        QCOMPARE(e.text("snd_info_lb"), QString::fromLatin1(dashed));
        QVERIFY(!e.spin("snd_grp")->isEnabled());
        QVERIFY(!e.spin("snd_num")->isEnabled());
        // Only a selection of the actions that need a sound; snd_add has to stay enabled, as it is
        // a way out of the empty state.
        for (const char* name :
            { "snd_delete", "snd_play", "snd_stop", "snd_export", "snd_prev", "snd_next_grp" })
            QVERIFY2(!e.action(name)->isEnabled(), name);
        QVERIFY(e.action("snd_add")->isEnabled());
        QCOMPARE(e.current(), 0);

        // Every operation, called directly, leaves the empty archive alone.
        PromptRecorder prompts;
        // The recorders have to be in place before the slots run: some of them ask for a file or
        // for numbers, and a real dialog would wait for a user.
        DialogRecorder files;
        Answers answers;
        // Called by name and not through the actions, because disabled actions do not trigger and
        // the slots' own handling of an empty archive would go untested.
        for (const char* slot :
            { "prevSnd", "nextSnd", "prevGrp", "nextGrp", "add", "del", "openWav", "saveWav",
                "duplicate", "delGroup", "renameGroup", "fileExport", "fileImport", "projImport",
                "undo", "redo", "cut", "copy", "paste", "save", "saveAs", "clear", "open" })
            e.call(slot);
        // These three take the checked state of their action as an argument, so they cannot go
        // through call(), which passes none.
        for (const char* slot : { "play", "playLoop", "stop" })
            QVERIFY(QMetaObject::invokeMethod(e.ed, slot, Q_ARG(bool, true)));
        // A disabled box still accepts a value from code and signals the change, so the handler
        // runs with no sound to apply it to.
        e.spin("snd_grp")->setValue(9);
        // Position 3 does not exist here; the request has to be ignored or limited.
        e.ed->definePos(3);
        e.ed->find(QStringLiteral("0,0"), {});
        e.ed->replace(QStringLiteral("0,0"), QStringLiteral("1,1"), {}, true);
        QCOMPARE(e.sounds()->count(), 0u);
        QVERIFY(!e.sounds()->isModified());
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("0 / 0"));
        // Any index that is not negative will do: which one an empty archive keeps is left open,
        // but it must not fall to -1.
        QVERIFY(e.current() >= 0);
    }

    void spinBoxesEditTheCurrentSound()
    {
        Editor e;
        e.fill({ snd(1, 0), snd(1, 1), snd(2, 0) });
        e.show();
        e.ed->definePos(1);
        // Each box is an edit of its own and records one step: group 1 becomes 40 first, then
        // number 1 becomes 3, which makes the two steps counted below.
        e.spin("snd_grp")->setValue(40);
        QCOMPARE(e.pairs(), (Pairs { { 1, 0 }, { 40, 1 }, { 2, 0 } }));
        e.spin("snd_num")->setValue(3);
        QCOMPARE(e.pairs(), (Pairs { { 1, 0 }, { 40, 3 }, { 2, 0 } }));
        QCOMPARE(e.sounds()->undoStack()->count(), 2);
        // The editor reports the state of the archive it shows, so a change made through a box has
        // to be visible here too.
        QVERIFY(e.ed->isModified());
        // Stepping shows the other sounds without recording anything.
        e.ed->definePos(2);
        e.ed->definePos(0);
        QCOMPARE(e.sounds()->undoStack()->count(), 2);
        e.ed->definePos(1);
        // Takes back the last step only: the number returns from 3 to 1 while the group stays 40,
        // and the box has to follow the archive.
        e.ed->undo();
        QCOMPARE(e.pairs(), (Pairs { { 1, 0 }, { 40, 1 }, { 2, 0 } }));
        QCOMPARE(e.spin("snd_num")->value(), 1);
        // Not the current editor: the boxes change nothing.
        e.controller->switchEditor(QEditorNone);
        e.spin("snd_grp")->setValue(5);
        // The box belongs to an editor that is no longer current, so the 5 must not reach sound 1,
        // which keeps its 40.
        QCOMPARE(e.sounds()->info(1).group, 40);
    }

    void navigation_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("to");
        // Groups by position: 1 1 2 2 2 3
        QTest::newRow("next on last stays") << 5 << "snd_next" << 5;
        // Single steps stop at both ends; of the group steps, the one forward from the last group
        // goes round.
        QTest::newRow("previous on first stays") << 0 << "snd_prev" << 0;
        QTest::newRow("next") << 2 << "snd_next" << 3;
        QTest::newRow("previous") << 2 << "snd_prev" << 1;
        // Group steps land on the first sound of a group: from position 0 in group 1 to position
        // 2, where group 2 begins.
        QTest::newRow("next group") << 0 << "snd_next_grp" << 2;
        // Unlike snd_next, the group step goes round at the end and arrives at the very first
        // sound.
        QTest::newRow("next group from the last wraps") << 5 << "snd_next_grp" << 0;
        // From the last sound of group 2 the step goes to the start of group 1 at position 0, not
        // to the start of its own group at position 2.
        QTest::newRow("previous group") << 4 << "snd_prev_grp" << 0;
        QTest::newRow("previous group from the last") << 5 << "snd_prev_grp" << 2;
        // There is no group before the first, so the step ends at the start of the current one and
        // does not wrap to the end.
        QTest::newRow("previous group in the first") << 1 << "snd_prev_grp" << 0;
    }
    void navigation()
    {
        QFETCH(int, from);
        QFETCH(QString, action);
        QFETCH(int, to);
        Editor e;
        e.fill({ snd(1, 0), snd(1, 1), snd(2, 0), snd(2, 1), snd(2, 2), snd(3, 0) });
        e.show();
        e.ed->definePos(from);
        QCOMPARE(e.current(), from);
        // Goes through the action, so the connection to the slot is tested along with the result,
        // and so is that the action is enabled at both ends or harmless when it is not.
        e.action(qPrintable(action))->trigger();
        QCOMPARE(e.current(), to);
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("%1 / 6").arg(to + 1));
    }

    void organizerSortKeepsTheSound()
    {
        Editor e;
        e.fill({ snd(5, 0), snd(3, 1), snd(1, 0), snd(3, 0) });
        e.show();
        // Showing the editor also points the organizer at the archive, so that its list and its
        // sorting work on the same sounds.
        QCOMPARE(e.org->currentObject(), e.sounds());
        e.ed->definePos(1);
        // Sorts by group, then by number. The current sound (3,1) moves from position 1 to 2, and
        // the selection has to go with the sound instead of staying at the index.
        e.org->moveAuto();
        QCOMPARE(e.pairs(), (Pairs { { 1, 0 }, { 3, 0 }, { 3, 1 }, { 5, 0 } }));
        QCOMPARE(e.current(), 2);
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("3 / 4"));
        // So does the issues list.
        e.ed->navigateTo(0, 0, 5);
        QCOMPARE(e.current(), 0);
        // A double click in the list selects through the same path.
        emit e.org->itemClicked(3);
        // The last of the four sounds, reached without a call of the editor itself: the signal
        // alone moves the position.
        QCOMPARE(e.current(), 3);
        // Once another editor is current the organizer no longer talks to it.
        e.controller->switchEditor(QEditorNone);
        // With the connection still alive, this would move the position from 3 to 0.
        emit e.org->itemClicked(0);
        QCOMPARE(e.current(), 3);
    }

    // The organizer can also delete sounds: the editor then shows the sound
    // now at the place, with the new count, and its spin boxes edit that one.
    void organizerDeleteRefreshesTheView()
    {
        Editor e;
        e.fill({ snd(5, 0), snd(3, 1), snd(1, 0), snd(3, 0) });
        e.show();
        e.ed->definePos(0);
        PromptRecorder prompts;
        // The deletion asks first, so the answer has to be scripted before the key is sent.
        prompts.answer(QPrompt::Yes);
        QListView* list = e.org->listView();
        // Deletion works on the selected rows, so row 0 is selected explicitly and not left to
        // what the list happens to mark as current.
        list->selectionModel()->select(
            list->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(list, Qt::Key_Delete);
        // (5,0) is gone and the position is still 0, but another sound, (3,1), now stands there.
        // The unchanged index alone would not tell the editor to refresh.
        QCOMPARE(e.pairs(), (Pairs { { 3, 1 }, { 1, 0 }, { 3, 0 } }));
        QCOMPARE(e.current(), 0);
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("1 / 3"));
        QCOMPARE(e.spin("snd_grp")->value(), 3);
        QCOMPARE(e.spin("snd_num")->value(), 1);
        QCOMPARE(e.bar()->maximum(), 2);
        // Checks what the boxes are bound to and not just what they show: the edit has to land in
        // (3,1), making it (3,8).
        e.spin("snd_num")->setValue(8);
        QCOMPARE(e.pairs(), (Pairs { { 3, 8 }, { 1, 0 }, { 3, 0 } }));

        // The last sound deleted while it is current: the new last one.
        e.ed->definePos(2);
        // Cleared first, so that exactly one row is selected and the second deletion takes exactly
        // one sound.
        list->selectionModel()->clear();
        list->selectionModel()->select(
            list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        prompts.answer(QPrompt::Yes);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(e.sounds()->count(), 2u);
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("1 / 2"));
        QCOMPARE(e.bar()->maximum(), 1);
    }

    void activationShowsTheLockedPortrait()
    {
        Editor e;
        QSprites* sprites = e.project->sprites();
        // Three sprites: one of another group, the portrait (9000,1), and one that shares group
        // 9000 but gets no index of 1. Only the middle one may be chosen, so both numbers have to
        // be compared.
        for (int i = 0; i < 3; ++i)
            sprites->insert(uint(i));
        sprites->at(0)->setItemGroup(0);
        sprites->at(1)->setItemGroup(9000);
        sprites->at(1)->setItemIndex(1);
        sprites->at(2)->setItemGroup(9000);
        QSprRender* render = e.work->render;
        // Puts the view into a state left by some other editor, with animation mode, onion skin
        // and a status text, so that the activation has something to reset.
        render->setRenderMode(QRenderAnimation);
        render->setOnionSkin(true, QEffectGrey, 50);
        e.controller->setStatusText(1, QStringLiteral("old"));
        e.show();
        QCOMPARE(render->renderMode(), QRenderSprite);
        QCOMPARE(render->currentSprite(), sprites->at(1));
        // Locked, because the picture is mere decoration while sounds are edited; it is still
        // drawn, as the next check of the pause state shows.
        QVERIFY(render->isLocked());
        QVERIFY(!render->isPaused());
        QCOMPARE(e.controller->statusField(1)->text(), QString());
        QCOMPARE(e.controller->currentExtraEditor(), QExtraOrganizer);

        // Without the portrait the view is empty, and without the setting no
        // organizer is shown.
        sprites->at(1)->setItemIndex(2);
        configMan->settings.remove(QStringLiteral("show_organizer"));
        // The view is set up on activation, so the editor has to be left and shown again for the
        // changed sprite and setting to count.
        e.controller->switchEditor(QEditorNone);
        e.show();
        // Two sprites of group 9000 remain, both without index 1. Neither stands in for the
        // portrait, and the one shown before must not stay either.
        QCOMPARE(render->currentSprite(), nullptr);
        QVERIFY(render->isLocked());
        QCOMPARE(e.controller->currentExtraEditor(), QExtraNone);
    }

    void playbackStates()
    {
        Editor e;
        // 400 frames at 8000 Hz last 50 ms, short enough to wait for the end of the play further
        // down.
        e.fill({ Snd { 1, 0, wav(1, 8000, 8, 400) }, snd(1, 1) });
        e.show();
        QAction* play = e.action("snd_play");
        QAction* loop = e.action("snd_play_loop");
        QAction* stop = e.action("snd_stop");
        // Before anything was played no button is checked, Stop included: Stop gets its mark from
        // a stop or from the end of a play.
        QVERIFY(!play->isChecked() && !loop->isChecked() && !stop->isChecked());

        play->trigger();
        QVERIFY(play->isChecked() && !loop->isChecked() && !stop->isChecked());
        QVERIFY(e.sounds()->isTimerActive());
        // A click on Play while it plays starts it again and keeps it checked.
        play->trigger();
        // Triggering a checkable action flips its mark, so a second click on Play would clear it
        // unless the editor sets it again.
        QVERIFY(play->isChecked());
        loop->trigger();
        QVERIFY(!play->isChecked() && loop->isChecked() && !stop->isChecked());
        // A loop has no end of its own.
        QVERIFY(!e.sounds()->isTimerActive());
        stop->trigger();
        QVERIFY(!play->isChecked() && !loop->isChecked() && stop->isChecked());
        // The same for Stop: the second trigger would uncheck it although nothing plays.
        stop->trigger();
        QVERIFY(stop->isChecked());

        // The end of a single play checks Stop: 50 ms of sound, then 1 s.
        play->trigger();
        // Set up after the trigger, so the spy sees only what comes later: the signal at the end
        // of the play, not one from starting it. The wait below returns on the signal, and the
        // limit matters only if it never comes.
        QSignalSpy stopped(e.sounds(), &QSounds::stopped);
        QVERIFY(stopped.wait(tq::hangMs));
        QVERIFY(!play->isChecked() && stop->isChecked());
    }

    void switchingEditorLeavesTheSoundPlaying()
    {
        Editor e;
        // 80000 frames at 8000 Hz are 10 seconds, long enough that the play does not end by itself
        // while the test runs.
        e.fill({ Snd { 1, 0, wav(1, 8000, 8, 80000) }, snd(1, 1) });
        e.show();
        QAction* play = e.action("snd_play");
        QAction* loop = e.action("snd_play_loop");
        QAction* stop = e.action("snd_stop");
        // The loop comes first, as it uses no timer: there the marks of the buttons are the only
        // thing to check after the switch.
        loop->trigger();
        e.controller->switchEditor(QEditorNone);
        QVERIFY(loop->isChecked() && !stop->isChecked());

        e.show();
        play->trigger();
        QVERIFY(e.sounds()->isTimerActive());
        e.controller->switchEditor(QEditorNone);
        // Not stopped: the archive's timer still runs.
        QVERIFY(e.sounds()->isTimerActive());
        // Its end no longer reaches the editor.
        emit e.sounds()->stopped();
        // The signal was emitted by hand while the editor was not current, so the marks have to
        // stay as they were.
        QVERIFY(play->isChecked() && !stop->isChecked());
        // Showing the editor again restores the connection, and the same signal now moves the mark
        // from Play to Stop.
        e.show();
        emit e.sounds()->stopped();
        QVERIFY(!play->isChecked() && stop->isChecked());
        // The signals above were emitted by hand, so the real play of 10 seconds is still running
        // and has to be ended before the fixture goes.
        e.sounds()->stop();
    }

    void leavingTheProjectStopsItsSound_data()
    {
        // Three independent questions: loop or single play, project closed or only left for
        // another tab, and whether the sounds editor is current at that moment.
        QTest::addColumn<bool>("looped");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("fromOtherEditor");
        QTest::newRow("loop, other tab") << true << false << false;
        QTest::newRow("single, other tab") << false << false << false;
        QTest::newRow("loop, other tab, other editor") << true << false << true;
        QTest::newRow("single, other tab, other editor") << false << false << true;
        QTest::newRow("loop, tab closed") << true << true << false;
        QTest::newRow("single, tab closed") << false << true << false;
        QTest::newRow("loop, tab closed, other editor") << true << true << true;
    }

    void leavingTheProjectStopsItsSound()
    {
        QFETCH(bool, looped);
        QFETCH(bool, closed);
        QFETCH(bool, fromOtherEditor);
        Editor e;
        PromptRecorder prompts;
        // Takes the fixture's project out of the controller, which then makes projects of its own:
        // one in run() and another in newProject(), hence the count of 2.
        e.controller->setProjectsForTest({}, nullptr);
        // From here on the list holds the controller's own projects, so the destructor must not
        // replace it.
        e.testProjects = false;
        e.controller->run();
        e.controller->newProject(false);
        QCOMPARE(e.controller->projectCount(), 2);
        QProject* other = e.controller->project(0);
        QProject* playing = e.controller->project(1);
        // -1 stands for the current project, which is the one created last.
        QCOMPARE(e.controller->project(-1), playing);
        // fill() would write to the fixture's own project, which the controller no longer knows,
        // so the sounds are added here by hand.
        for (const Snd& s : { Snd { 1, 0, wav(1, 8000, 8, 80000) }, snd(1, 1) }) {
            playing->sounds()->add();
            const uint at = playing->sounds()->count() - 1;
            playing->sounds()->setSampleData(at, s.bytes);
            playing->sounds()->setInfo(at, QSoundInfo { s.group, s.number });
        }
        // Without this, closing the project would ask about unsaved changes, and the test ends by
        // checking that nothing was asked.
        playing->sounds()->setModified(false);
        e.show();
        QCOMPARE(e.ed->archive(), playing->sounds());
        QAction* play = e.action("snd_play");
        QAction* loop = e.action("snd_play_loop");
        QAction* stop = e.action("snd_stop");
        (looped ? loop : play)->trigger();
        QVERIFY(!stop->isChecked());
        // Only a single play has an end to wait for, so the timer runs for it and not for a loop.
        QCOMPARE(playing->sounds()->isTimerActive(), !looped);
        // Leaving the editor keeps the sound playing, as the test before shows; leaving the
        // project afterwards still has to silence it.
        if (fromOtherEditor)
            e.controller->switchEditor(QEditorNone);

        if (closed) {
            // Closes the current project, the one that plays. Its pointer must not be used after
            // this, which is why the timer is checked only in the other branch.
            e.controller->fileClose();
            QCOMPARE(e.controller->projectCount(), 1);
        } else {
            // Tab 0 holds the other project. The playing one stays open, so its timer can be
            // looked at afterwards.
            e.controller->projectTabs()->setCurrentIndex(0);
            // The sound of a project in the background is silent.
            QVERIFY(!playing->sounds()->isTimerActive());
        }
        QCOMPARE(e.controller->project(-1), other);
        // Holds in the rows with another editor too: the sounds editor follows the current project
        // even while it is not shown.
        QCOMPARE(e.ed->archive(), other->sounds());
        // The buttons show that nothing plays any more.
        QVERIFY(!play->isChecked() && !loop->isChecked() && stop->isChecked());
        QCOMPARE(prompts.count(), 0);
    }

    void addWithTheDialog()
    {
        Editor e;
        e.fill({ snd(1, 0), snd(1, 1) });
        e.show();
        e.ed->definePos(0);
        // Three seeds, so that the bytes show which file became which sound.
        const QStringList files = { e.wavFile("a.wav", wav(1, 8000, 8, 10, 1)),
            e.wavFile("b.wav", wav(1, 8000, 8, 10, 2)),
            e.wavFile("c.wav", wav(1, 8000, 8, 10, 3)) };
        DialogRecorder dialogs;
        dialogs.answerFiles(files);
        Answers answers;
        // Group 100, first number 5. Three files then get 5, 15 and 25, as the list of pairs below
        // expects.
        answers.addSomAnswer = AddSomInfo { 100, 5, false };
        e.action("snd_add")->trigger();
        // The flag is 1 here, with more than one file chosen; the dialog is asked once for all of
        // them and not once per file.
        QCOMPARE(answers.log, QStringList { "addSom 1" });
        QCOMPARE(dialogs.last().kind, QStdDialogs::OpenFiles);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Add"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("WAVEform Audio Format (*.wav)"));
        // No sounds folder is remembered yet, so the dialog starts in the project's own folder.
        QCOMPARE(dialogs.last().dir, e.dir.path());
        // The new sounds go in directly after the current one, at position 0, and push (1,1) to
        // the end.
        QCOMPARE(e.pairs(), (Pairs { { 1, 0 }, { 100, 5 }, { 100, 15 }, { 100, 25 }, { 1, 1 } }));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(e.sounds()->sampleData(uint(i + 1)), readAll(files.at(i)));
        // The last of the added sounds becomes current, at position 3; imports choose the first
        // one instead.
        QCOMPARE(e.current(), 3);
        // The folder of the chosen files is remembered twice: in the project and, for other
        // projects, in the configuration.
        QCOMPARE(e.project->folders.value(QStringLiteral("snd_path")), e.dir.path());
        QCOMPARE(configMan->settings.value(QStringLiteral("snd_path")).toString(), e.dir.path());
        // One step takes back all three sounds.
        e.ed->undo();
        QCOMPARE(e.pairs(), (Pairs { { 1, 0 }, { 1, 1 } }));

        // A cancelled dialog adds nothing and leaves the selection.
        e.ed->definePos(1);
        // Counted after the undo, so the comparison at the end shows that the cancelled attempt
        // left no step behind.
        const int steps = e.sounds()->undoStack()->count();
        // The files are scripted again, so it is the dialog for the numbers that cancels and not
        // the choice of files.
        dialogs.answerFiles(files);
        answers.addSomAnswer.reset();
        e.action("snd_add")->trigger();
        QCOMPARE(e.sounds()->count(), 2u);
        QCOMPARE(e.current(), 1);
        QCOMPARE(e.sounds()->undoStack()->count(), steps);
    }

    void addQuickly_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("first");
        // Current is position 1 of four, so the first new sound arrives at 2. In an empty archive
        // there is nothing to go after, and it arrives at 0.
        QTest::newRow("second of four") << 4 << 1 << 2;
        QTest::newRow("empty archive") << 0 << 0 << 0;
    }
    void addQuickly()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, first);
        Editor e;
        QList<Snd> list;
        for (int i = 0; i < count; ++i)
            list << snd(7, i);
        e.fill(list);
        // With the dialog turned off the numbers are chosen without a question: group 0, numbered
        // 0, 1, 2 in the order of the files.
        configMan->settings[QStringLiteral("show_addsound_dialog")] = false;
        e.show();
        e.ed->definePos(current);
        // Natural order: s2 before s10.
        const QString s10 = e.wavFile("s10.wav", wav(1, 8000, 8, 10, 10));
        const QString s2 = e.wavFile("s2.wav", wav(1, 8000, 8, 10, 2));
        const QString s3 = e.wavFile("s3.wav", wav(1, 8000, 8, 10, 3));
        DialogRecorder dialogs;
        // Handed over out of order on purpose. A plain comparison of text would put s10 before s2,
        // as the character 1 comes before 2.
        dialogs.answerFiles({ s10, s2, s3 });
        Answers answers;
        e.action("snd_add")->trigger();
        QVERIFY(answers.log.isEmpty());
        QCOMPARE(int(e.sounds()->count()), count + 3);
        const QStringList order = { s2, s3, s10 };
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(e.sounds()->info(uint(first + k)).group, 0);
            QCOMPARE(e.sounds()->info(uint(first + k)).number, k);
            QCOMPARE(e.sounds()->sampleData(uint(first + k)), readAll(order.at(k)));
        }
        QCOMPARE(e.current(), first + 2);
        // One step, even though three sounds were added and numbered.
        QCOMPARE(e.sounds()->undoStack()->count(), 1);
    }

    void deleteAndDuplicate()
    {
        Editor e;
        e.fill({ snd(1, 0), snd(2, 0), snd(3, 0) });
        e.show();
        PromptRecorder prompts;
        // The last sound is chosen because deleting it leaves no sound at the same index: the
        // position has to fall back from 2 to 1.
        e.ed->definePos(2);
        prompts.answer(QPrompt::No);
        e.action("snd_delete")->trigger();
        QCOMPARE(prompts.last().title, QStringLiteral("Delete"));
        QCOMPARE(prompts.last().text, QStringLiteral("Do you really want to delete the sound?"));
        QCOMPARE(prompts.last().defaultButton, QPrompt::Yes);
        // The answer No has to leave the archive as it was, so the deletion below starts from
        // three sounds again.
        QCOMPARE(e.sounds()->count(), 3u);
        prompts.answer(QPrompt::Yes);
        e.action("snd_delete")->trigger();
        QCOMPARE(e.pairs(), (Pairs { { 1, 0 }, { 2, 0 } }));
        QCOMPARE(e.current(), 1);
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("2 / 2"));

        e.ed->definePos(0);
        e.action("snd_duplicate")->trigger();
        // The copy goes in right after its original and keeps both numbers: a pair may occur more
        // than once in an archive. The copy becomes current.
        QCOMPARE(e.pairs(), (Pairs { { 1, 0 }, { 1, 0 }, { 2, 0 } }));
        QCOMPARE(e.current(), 1);
        QCOMPARE(e.sounds()->sampleData(1), e.sounds()->sampleData(0));

        configMan->settings[QStringLiteral("confirm_delete")] = false;
        // The number of boxes so far; with the confirmation off, the three deletions below must
        // not add to it.
        const int boxes = prompts.count();
        // Deletes down to nothing, so the last round checks the step from one sound to the empty
        // view with its disabled actions.
        for (int i = 0; i < 3; ++i)
            e.action("snd_delete")->trigger();
        QCOMPARE(prompts.count(), boxes);
        QCOMPARE(e.sounds()->count(), 0u);
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("0 / 0"));
        QVERIFY(!e.action("snd_delete")->isEnabled());
    }

    void changeWav()
    {
        Editor e;
        e.fill({ snd(1, 0), snd(2, 0) });
        e.show();
        e.ed->definePos(1);
        // Differs from the old sound in channels, rate and size, so the information text has to
        // change along with the bytes.
        const QByteArray stereo = wav(2, 44100, 16, 66150);
        DialogRecorder dialogs;
        dialogs.answerFile(e.wavFile("new.wav", stereo));
        e.action("snd_openwav")->trigger();
        QCOMPARE(dialogs.last().caption, QStringLiteral("Change WAV..."));
        QCOMPARE(e.sounds()->sampleData(1), stereo);
        QVERIFY(e.text("snd_info_lb").startsWith(QStringLiteral("Channels: 2 (Stereo)")));
        e.ed->undo();
        // The expected bytes are built anew; the same numbers give the same seed and so the same
        // file.
        QCOMPARE(e.sounds()->sampleData(1), snd(2, 0).bytes);
    }

    void saveWav_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("interval");
        QTest::addColumn<QStringList>("written");
        // Mode 2 writes a group. The interval includes both ends, so number 9 is written and
        // number 10 is not.
        QTest::newRow("group 2, 0..9")
            << 2 << true << QStringList { "voice_2-0.wav", "voice_2-9.wav" };
        // 2-10 stands before 2-9 because the folder is listed in plain name order, which compares
        // character by character.
        QTest::newRow("group 2") << 2 << false
                                 << QStringList { "voice_2-0.wav", "voice_2-10.wav",
                                        "voice_2-9.wav" };
        // Mode 1 writes all sounds. The interval from 0 to 9 is switched on, yet 2-10 is written
        // as well.
        QTest::newRow("all, interval ignored")
            << 1 << true
            << QStringList { "voice_1-5.wav", "voice_2-0.wav", "voice_2-10.wav", "voice_2-9.wav",
                   "voice_3-2.wav" };
        // Mode 0 writes one file under the chosen name, without numbers added.
        QTest::newRow("current") << 0 << false << QStringList { "voice.wav" };
    }
    void saveWav()
    {
        QFETCH(int, mode);
        QFETCH(bool, interval);
        QFETCH(QStringList, written);
        Editor e;
        e.fill({ snd(1, 5), snd(2, 0), snd(2, 10), snd(3, 2), snd(2, 9) });
        e.show();
        e.ed->definePos(1);
        // A folder of its own, so that the listing shows what the save wrote and nothing else.
        QTemporaryDir out;
        DialogRecorder dialogs;
        // No suffix typed: the filter supplies it.
        dialogs.answerFile(
            out.path() + QStringLiteral("/voice"), QStringLiteral("WAVEform Audio Format (*.wav)"));
        Answers answers;
        // The fields after the mode and the switch are the group and the first and last number,
        // here 2 and 0 to 9. The first row leaves out number 10 because of them.
        answers.saveItemAnswer = SaveItemInfo { quint8(mode), interval, 2, 0, 9 };
        e.action("snd_savewav")->trigger();
        // The dialog is opened with the group of the current sound, here (2,0) at position 1.
        QCOMPARE(answers.log, QStringList { "saveItem 2" });
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save WAV..."));
        QCOMPARE(dialogs.last().kind, QStdDialogs::SaveFile);
        QStringList names = QDir(out.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names, written);
        for (const QString& name : std::as_const(names)) {
            // The file without numbers holds the current sound; for the others the expected bytes
            // are looked up by the numbers in the name.
            QByteArray expected = e.sounds()->sampleData(1);
            if (name != QLatin1String("voice.wav")) {
                // Cuts away the 6 characters of "voice_" in front and the 4 of ".wav" behind:
                // "voice_2-10.wav" has 14 characters, so 4 are kept, "2-10", which split into
                // group 2 and number 10.
                const QStringList parts = name.mid(6, name.size() - 10).split(QLatin1Char('-'));
                expected = e.sounds()->sampleData(
                    uint(e.sounds()->find(0, parts.at(0).toInt(), parts.at(1).toInt())));
            }
            QCOMPARE(readAll(out.path() + QLatin1Char('/') + name), expected);
        }
        QCOMPARE(e.project->folders.value(QStringLiteral("snd_path")), out.path());
    }

    void groupOperations()
    {
        Editor e;
        e.fill({ snd(1, 0), snd(4, 1), snd(4, 2), snd(4, 8), snd(5, 0) });
        e.show();
        e.ed->definePos(1);
        Answers answers;
        // From group 4 to group 6, limited to the numbers 1 to 2, so (4,8) stays in its old group.
        answers.renGrpAnswer = RenGrpInfo { 4, 6, 1, 2, false };
        e.action("snd_rename_grp")->trigger();
        QCOMPARE(answers.log.last(), QStringLiteral("renGrp 4"));
        QCOMPARE(e.pairs(), (Pairs { { 1, 0 }, { 6, 1 }, { 6, 2 }, { 4, 8 }, { 5, 0 } }));
        // The current sound was one of those renamed, so its box has to show the new group without
        // a move of the position.
        QCOMPARE(e.spin("snd_grp")->value(), 6);
        // The last field asks for the whole group: (6,1) and (6,2) both go although the range
        // reads 0 to 0.
        answers.delGrpAnswer = DelGrpInfo { 6, 0, 0, true };
        e.action("snd_delete_grp")->trigger();
        QCOMPARE(answers.log.last(), QStringLiteral("delGrp 6"));
        QCOMPARE(e.pairs(), (Pairs { { 1, 0 }, { 4, 8 }, { 5, 0 } }));
        // The current sound was among those deleted. The position stays at 1, where (4,8) now
        // stands.
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("2 / 3"));
        // One step brings back the whole group, two sounds at once.
        e.ed->undo();
        QCOMPARE(e.sounds()->count(), 5u);
        answers.delGrpAnswer.reset();
        e.action("snd_delete_grp")->trigger();
        QCOMPARE(e.sounds()->count(), 5u);
    }

    void find_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Options>("options");
        QTest::addColumn<int>("found"); // -1: the "No sound found!" box
        // Sounds: (0,1) (5,1) (0,1) (5,12) (15,1)
        QTest::newRow("fixed, after the current") << 0 << "0,1" << Options() << 2;
        // Starts at position 2, itself a match, but the search begins behind it, and neither
        // (5,12) nor (15,1) fits.
        QTest::newRow("fixed, never the current") << 2 << "0,1" << Options() << -1;
        // The same search allowed to go round: it reaches the equal pair at position 0 before it
        // would return to its start.
        QTest::newRow("fixed, circular finds earlier")
            << 2 << "0,1" << Options { { QFindCircular, true } } << 0;
        QTest::newRow("fixed is exact") << 0 << "5,1" << Options() << 1;
        // Both (5,12) and (15,1) contain the text 5,1, but a fixed search compares the whole pair.
        QTest::newRow("fixed 5,1 is not 15,1") << 2 << "5,1" << Options() << -1;
        QTest::newRow("expression anywhere")
            << 0 << "5,1" << Options { { QFindRegExp, true } } << 1;
        // An expression may match in the middle, so from position 1 the text 5,1 is found within
        // 5,12 at position 3.
        QTest::newRow("expression anywhere, later")
            << 1 << "5,1" << Options { { QFindRegExp, true } } << 3;
        // From 3 the search passes (15,1), which does not begin with 5, goes round past (0,1) and
        // stops at (5,1).
        QTest::newRow("anchored expression")
            << 3 << "^5," << Options { { QFindRegExp, true }, { QFindCircular, true } } << 1;
        // Backward from 4: (5,12) at 3 does not fit, (0,1) at 2 does, so the nearest match counts
        // and not the first in the archive.
        QTest::newRow("backward") << 4 << "0,1" << Options { { QFindBackward, true } } << 2;
        // Nothing lies before position 0, so the search goes round to the end and finds (15,1)
        // there at once.
        QTest::newRow("backward circular from the first")
            << 0 << "15,1" << Options { { QFindBackward, true }, { QFindCircular, true } } << 4;
        // An empty text matches nothing, even going round, instead of matching everything.
        QTest::newRow("empty text") << 0 << "" << Options { { QFindCircular, true } } << -1;
        // The bracket is never closed, so the expression is invalid. It is reported like a search
        // without a result.
        QTest::newRow("broken expression")
            << 0 << "(5" << Options { { QFindRegExp, true }, { QFindCircular, true } } << -1;
        QTest::newRow("case option has no effect")
            << 0 << "5,12" << Options { { QFindCaseSensitive, true } } << 3;
    }
    void find()
    {
        QFETCH(int, from);
        QFETCH(QString, text);
        QFETCH(Options, options);
        QFETCH(int, found);
        Editor e;
        e.fill({ snd(0, 1), snd(5, 1), snd(0, 1), snd(5, 12), snd(15, 1) });
        e.show();
        e.ed->definePos(from);
        PromptRecorder prompts;
        e.ed->find(text, options);
        if (found < 0) {
            QCOMPARE(prompts.count(), 1);
            QCOMPARE(prompts.last().title, QStringLiteral("Find"));
            QCOMPARE(prompts.last().text, QStringLiteral("No sound found!"));
            // A search without a result must not move the position.
            QCOMPARE(e.current(), from);
        } else {
            QCOMPARE(prompts.count(), 0);
            QCOMPARE(e.current(), found);
        }
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<Pairs>("after");
        QTest::addColumn<int>("steps");
        // Without a comma the replacement is a group alone, and the numbers 0 and 3 stay. The
        // anchor and the comma of the pattern keep out (1,7) and (70,1). Two sounds match, and
        // each records one step.
        QTest::newRow("group 7 to 8")
            << "^7,"
            << "8" << Pairs { { 7 + 1, 0 }, { 1, 7 }, { 8, 3 }, { 70, 1 } } << 2;
        // An empty part before the comma leaves the group as it is, and both sounds end up with
        // the same number.
        QTest::newRow("numbers to 3")
            << "^7,"
            << ",3" << Pairs { { 7, 3 }, { 1, 7 }, { 7, 3 }, { 70, 1 } } << 2;
        QTest::newRow("blank after the comma")
            << "^7,"
            << "9, 4" << Pairs { { 9, 4 }, { 1, 7 }, { 9, 4 }, { 70, 1 } } << 2;
        // Five digits are accepted, even above the 65535 where the spin boxes stop.
        QTest::newRow("up to 99999")
            << "^70,"
            << "99999" << Pairs { { 7, 0 }, { 1, 7 }, { 7, 3 }, { 99999, 1 } } << 1;
        // The pattern matches two sounds, but the replacement is refused as a whole, so there is
        // no step and no notice either.
        QTest::newRow("six digits change nothing")
            << "^7,"
            << "100000" << Pairs { { 7, 0 }, { 1, 7 }, { 7, 3 }, { 70, 1 } } << 0;
        QTest::newRow("not numbers change nothing")
            << "^7,"
            << "a,b" << Pairs { { 7, 0 }, { 1, 7 }, { 7, 3 }, { 70, 1 } } << 0;
        // The empty replacement keeps the numbers but still records steps.
        QTest::newRow("empty replacement")
            << "^7,"
            << "" << Pairs { { 7, 0 }, { 1, 7 }, { 7, 3 }, { 70, 1 } } << 2;
    }
    void replaceAll()
    {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(Pairs, after);
        QFETCH(int, steps);
        Editor e;
        e.fill({ snd(7, 0), snd(1, 7), snd(7, 3), snd(70, 1) });
        e.show();
        e.ed->definePos(1);
        PromptRecorder prompts;
        // The spies are attached after the archive was filled and shown, so they count only what
        // the replacement causes.
        QSignalSpy changed(e.sounds(), &QSounds::changed);
        QSignalSpy checks(e.project->messages(), &QMessageList::updated);
        // The final true asks for all matches; replaceOne passes false.
        e.ed->replace(source, dest, Options { { QFindRegExp, true } }, true);
        QCOMPARE(e.pairs(), after);
        QCOMPARE(e.sounds()->undoStack()->count(), steps);
        // One notice and one check pass for all the renumbered sounds.
        QCOMPARE(changed.count(), steps > 0 ? 1 : 0);
        QCOMPARE(checks.count(), steps > 0 ? 1 : 0);
        // Replacing all does not move the position, although sounds before and after it change;
        // and a replacement that does nothing raises no box.
        QCOMPARE(e.current(), 1);
        QCOMPARE(prompts.count(), 0);
    }

    void replaceOne()
    {
        Editor e;
        e.fill({ snd(4, 4), snd(4, 4), snd(2, 2), snd(4, 4) });
        e.show();
        e.ed->definePos(1);
        PromptRecorder prompts;
        // Only the current sound is replaced. (4,4) at position 0 matches as well but is not
        // touched, and the search for the next match starts behind position 1, passing (2,2).
        e.ed->replace(QStringLiteral("4,4"), QStringLiteral("9,9"), {}, false);
        QCOMPARE(e.pairs(), (Pairs { { 4, 4 }, { 9, 9 }, { 2, 2 }, { 4, 4 } }));
        // It moved on to the next sound matching the old text.
        QCOMPARE(e.current(), 3);
        // Not matching the current sound: nothing changes, the search moves on.
        e.ed->definePos(2);
        // The current sound is (2,2), so this call acts as a plain search and stops at position 3.
        e.ed->replace(QStringLiteral("4,4"), QStringLiteral("1,1"), {}, false);
        QCOMPARE(e.pairs(), (Pairs { { 4, 4 }, { 9, 9 }, { 2, 2 }, { 4, 4 } }));
        QCOMPARE(e.current(), 3);
        // Both calls found a next match, so the box for a search without a result does not appear.
        QCOMPARE(prompts.count(), 0);
    }

    void saveAndSaveAs()
    {
        Editor e;
        e.show();
        PromptRecorder prompts;
        DialogRecorder dialogs;
        // An empty archive is refused with the archive's warning.
        e.action("snd_save")->trigger();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().text,
            QStringLiteral("You can't save an empty SND because M.U.G.E.N. will not open it."));
        // The refusal comes before the question for a name.
        QCOMPARE(dialogs.count(), 0);

        e.fill({ snd(1, 0), snd(2, 3) });
        // fill() leaves the archive unmodified, so this change gives the save something to clear.
        // The new number is looked for again when the file is read back.
        e.sounds()->setInfo(0, QSoundInfo { 1, 1 });
        // Never saved: save asks for a name.
        dialogs.answerFile(e.dir.path() + QStringLiteral("/out"), QStringLiteral("Sounds (*.snd)"));
        e.action("snd_save")->trigger();
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Sounds (*.snd)"));
        QCOMPARE(dialogs.last().dir, e.dir.path());
        // The name was given without a suffix, and the chosen filter supplies it.
        const QString file = e.dir.path() + QStringLiteral("/out.snd");
        QVERIFY(QFileInfo::exists(file));
        // After the first save the archive knows its file, which is what lets the second save go
        // without a dialog.
        QCOMPARE(e.sounds()->fileName(), file);
        QVERIFY(!e.ed->isModified());
        // The folder of a saved archive is not remembered.
        QVERIFY(!e.project->folders.contains(QStringLiteral("snd_path")));

        // Saved before: written again without a question.
        e.sounds()->setInfo(1, QSoundInfo { 2, 4 });
        const int asked = dialogs.count();
        e.action("snd_save")->trigger();
        QCOMPARE(dialogs.count(), asked);
        QVERIFY(!e.ed->isModified());

        // Opening it again into a fresh editor gives the same sounds.
        Editor other;
        other.show();
        // A recorder inside the scope of another: it answers while it exists, and its own count
        // starts from nothing.
        DialogRecorder openDialogs;
        openDialogs.answerFile(file);
        other.action("snd_open")->trigger();
        QCOMPARE(openDialogs.last().caption, QStringLiteral("Open"));
        QCOMPARE(openDialogs.last().dir, other.dir.path());
        // Both changes are there: (1,1) from the first save and (2,4) from the second.
        QCOMPARE(other.pairs(), (Pairs { { 1, 1 }, { 2, 4 } }));
        QCOMPARE(other.text("snd_sel_lb"), QStringLiteral("1 / 2"));
        // Reading a file is no edit, so there is nothing to undo.
        QCOMPARE(other.sounds()->undoStack()->count(), 0);
    }

    // A save, export or WAV save that cannot write its file says so once,
    // naming the file, and the archive stays modified.
    void unwritableSavesAreReported_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("mode"); // of the WAV save
        QTest::addColumn<QString>("suffix"); // of the file chosen
        // An empty suffix marks the row without a dialog: a plain save goes back to the archive's
        // own file.
        QTest::newRow("save") << "snd_save" << 0 << "";
        QTest::newRow("save as") << "snd_saveas" << 0 << "snd";
        QTest::newRow("export") << "snd_export" << 0 << "tqe";
        QTest::newRow("save WAV") << "snd_savewav" << 0 << "wav";
        QTest::newRow("save WAVs of all") << "snd_savewav" << 1 << "wav";
    }
    void unwritableSavesAreReported()
    {
        QFETCH(QString, action);
        QFETCH(int, mode);
        QFETCH(QString, suffix);
        Editor e;
        e.fill({ snd(1, 0), snd(2, 3) });
        e.show();
        const QString own = e.dir.path() + QStringLiteral("/own.snd");
        // Gives the archive a file that exists and can be read, to compare with after the failed
        // attempt.
        QVERIFY(e.sounds()->toFile(own, false));
        const QByteArray before = readAll(own);
        // Makes the archive differ from its file. The failed save must not clear this state.
        e.sounds()->setInfo(1, QSoundInfo { 2, 4 });
        QVERIFY(e.ed->isModified());
        // A path no file can take, whoever runs the test: its folder is a file.
        const QString blocker = e.wavFile(QStringLiteral("blocker"), "x");
        QString target = own;
        DialogRecorder dialogs;
        if (!suffix.isEmpty()) {
            // A path below a plain file, which cannot be created. The plain save has no such path
            // and relies on the size limit alone.
            target = blocker + QStringLiteral("/x.") + suffix;
            dialogs.answerFile(target);
        }
        Answers answers;
        // True asks for all sounds, so the group of 0 does not matter.
        answers.expAnswer = ExpDlgInfo { true, 0 };
        answers.saveItemAnswer = SaveItemInfo { quint8(mode), false, 0, 0, 0 };
        PromptRecorder prompts;
        {
            // Smaller than any archive: the file cannot be written whole,
            // even where file rights do not hold.
            FileSizeLimit limit(16);
            e.action(qPrintable(action))->trigger();
        }
        // One box, even in the row that writes several WAV files: the save must not report each of
        // them.
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        // When all sounds are written the numbers are added to the name, so the box names the
        // first such file, x_1-0.wav, instead of the path chosen.
        const QString named
            = mode == 1 ? QStringLiteral("x_1-0.wav") : QDir::toNativeSeparators(target);
        QVERIFY2(prompts.last().text.contains(named), qPrintable(prompts.last().text));
        QVERIFY(e.ed->isModified());
        // A failed save under a new name must not make the archive adopt that name.
        QCOMPARE(e.sounds()->fileName(), own);
        // In the row of the plain save this is the target itself: the old contents have to survive
        // a write that breaks off.
        QCOMPARE(readAll(own), before);
    }

    void openAndNewAskFirst()
    {
        Editor e;
        e.fill({ snd(1, 0) });
        e.show();
        // An edit through the box makes the archive modified, which is what brings up the
        // question.
        e.spin("snd_num")->setValue(4);
        PromptRecorder prompts;
        DialogRecorder dialogs;
        prompts.answer(QPrompt::No);
        e.action("snd_open")->trigger();
        QCOMPARE(prompts.count(), 1);
        // After a No the question for a file must not follow.
        QCOMPARE(dialogs.count(), 0);
        prompts.answer(QPrompt::No);
        e.action("snd_new")->trigger();
        // Neither refusal changed the sounds, and the edit can still be undone.
        QCOMPARE(e.pairs(), (Pairs { { 1, 4 } }));
        QCOMPARE(e.sounds()->undoStack()->count(), 1);
        // Only now is the archive emptied, and the new one counts as unmodified although the old
        // had unsaved changes.
        prompts.answer(QPrompt::Yes);
        e.action("snd_new")->trigger();
        QCOMPARE(e.sounds()->count(), 0u);
        QVERIFY(!e.ed->isModified());
        QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("0 / 0"));
    }

    void progressWindows_data()
    {
        // The last column says whether the window offers a button to cancel: opening and exporting
        // do, saving does not.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("open") << "snd_open"
                              << "Loading sounds..." << true;
        QTest::newRow("save as") << "snd_saveas"
                                 << "Saving sounds..." << false;
        QTest::newRow("export") << "snd_export"
                                << "Exporting sounds..." << true;
    }
    void progressWindows()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(bool, cancel);
        Editor e;
        e.fill({ snd(1, 0), snd(2, 0) });
        e.show();
        const QString file = e.dir.path() + QStringLiteral("/p.snd");
        // Written beforehand, so the row that opens has a file to read; the other rows use the
        // same path as their target.
        QVERIFY(e.sounds()->toFile(file, true));
        DialogRecorder dialogs;
        dialogs.answerFile(file);
        Answers answers;
        answers.expAnswer = ExpDlgInfo { true, 0 };
        QStringList seen;
        // The window exists only while the operation runs, and the test has no other chance to
        // look at it than from within the progress signal. The bool is left alone, so nothing is
        // cancelled.
        connect(e.sounds(), &QSounds::progress, this, [&seen](uint, uint, bool&) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* p = qobject_cast<QProgressDialog*>(w))
                    seen << p->windowTitle()
                            + QStringLiteral(" cancel:%1")
                                  .arg(p->findChild<QPushButton*>() != nullptr);
            }
        });
        e.action(qPrintable(action))->trigger();
        QVERIFY(!seen.isEmpty());
        // The first report is enough: by then the window has to be up with its title and, where
        // offered, its button.
        QCOMPARE(seen.first(), title + QStringLiteral(" cancel:%1").arg(cancel));
        // Gone once the operation has returned.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog*>(w));
    }

    void exportAndImport()
    {
        Editor e;
        e.fill({ snd(5, 0), snd(1, 0), snd(5, 3), snd(5, 7) });
        e.show();
        QTemporaryDir out;
        DialogRecorder dialogs;
        Answers answers;
        // False with a group: only the three sounds of group 5 are exported, and (1,0) stays out.
        answers.expAnswer = ExpDlgInfo { false, 5 };
        // The engine's list: the .def filter, no suffix typed.
        dialogs.answerFile(
            out.path() + QStringLiteral("/five"), QStringLiteral("Elecbyte SndMaker (*.def)"));
        e.action("snd_export")->trigger();
        QCOMPARE(dialogs.last().caption, QStringLiteral("Export..."));
        QCOMPARE(dialogs.last().filter,
            QStringLiteral("Tarvaloom Export (*.tqe);;Elecbyte SndMaker (*.def)"));
        QCOMPARE(dialogs.last().dir, e.dir.path());
        // The WAV files are named by group and number and lie next to the list.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
            (QStringList { "5-0.wav", "5-3.wav", "5-7.wav", "five.def" }));
        QCOMPARE(readAll(out.path() + QStringLiteral("/5-3.wav")), e.sounds()->sampleData(2));
        // An export remembers its folder, unlike saving the archive itself.
        QCOMPARE(e.project->folders.value(QStringLiteral("snd_path")), out.path());
        QVERIFY(!e.ed->isModified());

        // The own list, read back into an empty archive.
        QTemporaryDir own;
        // The same sounds in the own format, for the import below; the filter again decides the
        // suffix, and with it the format.
        dialogs.answerFile(
            own.path() + QStringLiteral("/five"), QStringLiteral("Tarvaloom Export (*.tqe)"));
        e.action("snd_export")->trigger();
        const QString list = own.path() + QStringLiteral("/five.tqe");
        QVERIFY(QFileInfo::exists(list));

        Editor target;
        target.show();
        dialogs.answerFile(list);
        target.action("snd_import")->trigger();
        QCOMPARE(dialogs.last().caption, QStringLiteral("Import..."));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Tarvaloom Export (*.tqe)"));
        QCOMPARE(target.pairs(), (Pairs { { 5, 0 }, { 5, 3 }, { 5, 7 } }));
        // The imported sounds 0, 1, 2 were at 0, 2, 3 in the source, where (1,0) stands between
        // them; hence the shift by one after the first.
        for (uint i = 0; i < 3; ++i)
            QCOMPARE(target.sounds()->sampleData(i), e.sounds()->sampleData(i == 0 ? 0 : i + 1));
        // Three sounds in one step, so a single undo empties the archive again.
        QCOMPARE(target.sounds()->undoStack()->count(), 1);
        target.ed->undo();
        QCOMPARE(target.sounds()->count(), 0u);

        // Into the second of four: after it, the selection on the first import.
        Editor four;
        four.fill({ snd(1, 0), snd(1, 1), snd(1, 2), snd(1, 3) });
        four.show();
        four.ed->definePos(1);
        dialogs.answerFile(list);
        four.action("snd_import")->trigger();
        // The block goes in after the current sound at position 1, in the order of the list, and
        // the rest moves back by three.
        QCOMPARE(four.pairs(),
            (Pairs { { 1, 0 }, { 1, 1 }, { 5, 0 }, { 5, 3 }, { 5, 7 }, { 1, 2 }, { 1, 3 } }));
        // The first of the imported sounds becomes current, whereas adding files selects the last.
        QCOMPARE(four.current(), 2);
        QCOMPARE(four.text("snd_sel_lb"), QStringLiteral("3 / 7"));
    }

    void importFromAnotherProject()
    {
        Editor e;
        e.fill({ snd(9, 0), snd(9, 1), snd(9, 2) });
        e.show();
        e.ed->definePos(0);
        PromptRecorder prompts;
        Answers answers;
        // Only the destination is open and current at this point, so the import is refused before
        // its dialog appears.
        e.action("snd_import_proj")->trigger();
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QCOMPARE(prompts.last().title, QStringLiteral("Warning"));
        QCOMPARE(
            prompts.last().text, QStringLiteral("You can't import from the destination project!"));
        QVERIFY(answers.log.isEmpty());

        // Lives on the stack and is only lent to the controller. It is destroyed before the
        // fixture, so it has to be taken out of the list again at the end.
        QProject source;
        const QList<Snd> sourceSounds = { snd(1, 0), snd(3, 0), snd(2, 4), snd(1, 1), snd(0, 9) };
        for (const Snd& s : sourceSounds) {
            source.sounds()->add();
            source.sounds()->setSampleData(source.sounds()->count() - 1, s.bytes);
            source.sounds()->setInfo(source.sounds()->count() - 1, { s.group, s.number });
        }
        e.controller->setProjectsForTest({ e.project.get(), &source }, e.project.get());
        // Selects by group, 1 to 2, and adds 100 to the group: (1,0), (2,4) and (1,1) become
        // (101,0), (102,4) and (101,1). (3,0) and (0,9) lie outside the range.
        answers.tabImportAnswer
            = TabImportInfo { &source, true, false, true, true, 1, 2, 0, 0, 100 };
        e.action("snd_import_proj")->trigger();
        QCOMPARE(answers.log, QStringList { "tabImport Group" });
        QCOMPARE(answers.importCurrent, e.project.get());
        // The order is that of the source and not sorted: (102,4) stays between the two sounds of
        // group 101.
        QCOMPARE(e.pairs(),
            (Pairs { { 9, 0 }, { 101, 0 }, { 102, 4 }, { 101, 1 }, { 9, 1 }, { 9, 2 } }));
        QCOMPARE(e.sounds()->sampleData(2), sourceSounds.at(2).bytes);
        QCOMPARE(e.current(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Import..."));
        QCOMPARE(prompts.last().text, QStringLiteral("3 sound(s) were imported!"));
        // The source is copied from, not emptied.
        QCOMPARE(source.sounds()->count(), 5u);
        e.ed->undo();
        QCOMPARE(e.pairs(), (Pairs { { 9, 0 }, { 9, 1 }, { 9, 2 } }));

        // Index range and a fixed group; nothing selected says so.
        answers.tabImportAnswer
            = TabImportInfo { &source, false, true, true, false, 0, 0, 4, 9, 50 };
        e.action("snd_import_proj")->trigger();
        QCOMPARE(e.pairs(), (Pairs { { 9, 0 }, { 9, 1 }, { 50, 4 }, { 50, 9 }, { 9, 2 } }));
        QCOMPARE(e.current(), 2);
        // No sound has a group from 20 to 30. The message says so, and no empty step is recorded.
        answers.tabImportAnswer
            = TabImportInfo { &source, true, false, false, false, 20, 30, 0, 0, 0 };
        const int steps = e.sounds()->undoStack()->count();
        e.action("snd_import_proj")->trigger();
        QCOMPARE(prompts.last().text, QStringLiteral("No sound imported!"));
        QCOMPARE(e.sounds()->undoStack()->count(), steps);
        // The source goes out of scope before the fixture does, so the controller must stop
        // pointing at it here.
        e.controller->setProjectsForTest({ e.project.get() }, e.project.get());
    }

    void sndPathOrder_data()
    {
        QTest::addColumn<QString>("projectSnd");
        QTest::addColumn<QString>("projectProj");
        QTest::addColumn<QString>("settingSnd");
        QTest::addColumn<QString>("settingProj");
        QTest::addColumn<QString>("start");
        // Each row clears one more of the leading folders, so the start moves on to the next in
        // the order: sounds folder of the project, project folder, then the same two from the
        // configuration.
        QTest::newRow("project's sounds") << "/a"
                                          << "/b"
                                          << "/c"
                                          << "/d"
                                          << "/a";
        QTest::newRow("project's own") << ""
                                       << "/b"
                                       << "/c"
                                       << "/d"
                                       << "/b";
        QTest::newRow("setting sounds") << ""
                                        << ""
                                        << "/c"
                                        << "/d"
                                        << "/c";
        QTest::newRow("setting project") << ""
                                         << ""
                                         << ""
                                         << "/d"
                                         << "/d";
        // With nothing set the dialog gets an empty folder, not one made up by the editor.
        QTest::newRow("none") << ""
                              << ""
                              << ""
                              << ""
                              << "";
    }
    void sndPathOrder()
    {
        QFETCH(QString, projectSnd);
        QFETCH(QString, projectProj);
        QFETCH(QString, settingSnd);
        QFETCH(QString, settingProj);
        QFETCH(QString, start);
        Editor e;
        // The entries exist in each row even when empty, so an empty text has to count as not set.
        e.project->folders[QStringLiteral("snd_path")] = projectSnd;
        e.project->folders[QStringLiteral("proj_path")] = projectProj;
        configMan->settings[QStringLiteral("snd_path")] = settingSnd;
        configMan->settings[QStringLiteral("proj_path")] = settingProj;
        e.show();
        DialogRecorder dialogs;
        // No files are scripted: only the folder the dialog was opened with matters here.
        e.action("snd_add")->trigger();
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().dir, start);
    }

    void corpusArchives_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = corpusFiles(QString(), { QStringLiteral("*.snd") });
        // A row with an empty name makes the test report itself as skipped, with a reason, when
        // there are no samples.
        if (files.isEmpty())
            QTest::newRow("no sample content") << QString();
        for (const QString& f : files)
            QTest::newRow(qPrintable(QDir(corpusPath()).relativeFilePath(f))) << f;
    }
    // Third-party archives: opened, stepped through, saved under a new name
    // and opened again, without a message and with the same sounds.
    void corpusArchives()
    {
        QFETCH(QString, file);
        if (file.isEmpty())
            QSKIP("sample content not found");
        Editor e;
        e.show();
        PromptRecorder prompts;
        DialogRecorder dialogs;
        dialogs.answerFile(file);
        e.action("snd_open")->trigger();
        const int n = int(e.sounds()->count());
        // An archive that yields no sound is accepted, but then the reason has to stand in its
        // message list. There is nothing to step through or save, so the test ends here.
        if (n == 0) {
            QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("0 / 0"));
            QVERIFY(e.sounds()->messages()->size() > 0);
            return;
        }
        for (int i = 0; i < n; ++i) {
            QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("%1 / %2").arg(i + 1).arg(n));
            // Dashes would mean that the view found no sound at a position that exists.
            QVERIFY(!e.text("snd_info_lb").contains(QStringLiteral("---")));
            // Files may hold groups outside the range of the box. A group of 70000, for example,
            // has to show as 65535.
            QCOMPARE(e.spin("snd_grp")->value(), qBound(0, e.sounds()->info(uint(i)).group, 65535));
            e.action("snd_next")->trigger();
        }
        // The loop triggers one more step than there are gaps between the sounds; the last one
        // stays at the end.
        QCOMPARE(e.current(), n - 1);
        const Pairs before = e.pairs();
        // The position is at the last sound and the sounds are as read, so a difference after
        // saving and reopening comes from writing or reading.
        dialogs.answerFile(e.dir.path() + QStringLiteral("/copy.snd"));
        e.action("snd_saveas")->trigger();
        dialogs.answerFile(e.dir.path() + QStringLiteral("/copy.snd"));
        e.action("snd_open")->trigger();
        QCOMPARE(e.pairs(), before);
        QCOMPARE(prompts.count(), 0);
        // Stepping past groups beyond the range of the box must not write the limited value back.
        QVERIFY(!e.sounds()->isModified());
    }

    void corpusCharacterThroughTheController()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        QStreamCache::release();
        QSprites::init();
        {
            Editor e;
            PromptRecorder prompts;
            // As in leavingTheProjectStopsItsSound, the controller works with projects of its own
            // here, and the flag keeps the destructor away from them.
            e.controller->setProjectsForTest({}, nullptr);
            e.testProjects = false;
            e.controller->run();
            e.controller->openProject(corpusPath("mugen11a/chars/kfm/kfm.def"));
            QProject* kfm = e.controller->project(-1);
            QVERIFY(kfm && kfm->sounds()->count() > 0);
            e.show();
            QCOMPARE(e.controller->currentEditor(), QEditorSounds);
            QCOMPARE(e.ed->archive(), kfm->sounds());
            // The portrait is shown, locked.
            QVERIFY(e.work->render->currentSprite());
            QCOMPARE(e.work->render->currentSprite()->itemGroup(), 9000);
            QVERIFY(e.work->render->isLocked());
            const int n = int(kfm->sounds()->count());
            // Forgets what opening the character may have reported, so the count at the end covers
            // the sounds editor alone.
            prompts.clear();
            e.ed->definePos(0);
            for (int i = 0; i < n; ++i) {
                QCOMPARE(e.text("snd_sel_lb"), QStringLiteral("%1 / %2").arg(i + 1).arg(n));
                const QString info = e.text("snd_info_lb");
                QVERIFY2(info.startsWith(QStringLiteral("Channels: ")) && !info.contains("---"),
                    qPrintable(info));
                QVERIFY(info.contains(QStringLiteral(" Hz\n")));
                e.action("snd_next")->trigger();
            }
            // Read from the project the controller opened: current() of the fixture looks at
            // another archive.
            QCOMPARE(kfm->sounds()->current, n - 1);
            QCOMPARE(prompts.count(), 0);
            QVERIFY(!kfm->sounds()->isModified());
        }
    }
};

// Supplies main() with the application object the widgets need. The include after it brings in the
// generated meta-object code, which a Q_OBJECT class defined in a source file requires.
QTEST_MAIN(TestSoundsEditor)
#include "tst_soundseditor.moc"
