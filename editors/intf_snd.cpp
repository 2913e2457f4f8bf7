/*
 * Connects the sound archive of the current project to its menu, buttons, scroll bar and spin
 * boxes. The archive's `current` index is the selection: setSelPos moves the scroll bar, whose
 * change comes back through selPosChanged(), which stores the index and caches the sound's group
 * and number for later edits. While `guard` is raised, the controls' echoes are ignored, so
 * showing a sound does not edit it. Operations that can alter the number of sounds end in
 * updateRange(), which brings the index back inside the archive. Commands that wait for a file
 * dialog check afterwards that the same archive is still shown.
 */
#include "editors/intf_snd.h"

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "dialogs/editdlgs.h"
#include "editors/intf_org.h"
#include "editors/stillshown.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "mugen/proj.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "render/sprrender.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace {

const int soundsOnly[] = { 5, -1 };

// The spin boxes' range.
const qint32 numberRange[2] = { 0, 65535 };

// No text.
const QTranslationID noText = 438;

// Offered by fileExport() only; the import dialog takes its own filter list.
const char sndListFilters[] = "Tarvaloom Export (*.tqe);;Elecbyte SndMaker (*.def)";

// Without a configuration manager the result is an invalid QVariant, which reads as false or as an
// empty string. The optional dialogs and questions are then skipped, and sndPath() finds no global
// folder.
QVariant setting(const char* key)
{
    return configMan ? configMan->settings.value(QLatin1String(key)) : QVariant();
}

// The form a search text has to take: group 5, number 12 gives "5,12", without a space, so a fixed
// search for "5, 12" finds nothing.
QString matchText(const QSoundInfo& info)
{
    return QStringLiteral("%1,%2").arg(info.group).arg(info.number);
}

// One compiled search text: a fixed text equals the whole matching text; an
// expression may match anywhere in it. An expression that does not compile
// matches nothing.
class SoundMatcher
{
public:
    // The pattern is compiled once here and reused for each sound tested.
    SoundMatcher(const QString& text, const QMap<QQuickFindOption, bool>& options)
        : fixed(text)
        , isRegExp(options.value(QFindRegExp, false))
    {
        if (isRegExp)
            expression.setPattern(text);
    }

    bool matches(const QSoundInfo& info) const
    {
        const QString subject = matchText(info);
        if (!isRegExp)
            return subject == fixed;
        // The expression is not anchored: "1,2" also matches group 11, number 20, whose text is
        // "11,20". Only ^ and $ in the search text pin it to the whole.
        return expression.isValid() && expression.match(subject).hasMatch();
    }

private:
    QString fixed;
    bool isRegExp;
    QRegularExpression expression;
};

} // namespace

// Returns the index of the nearest match before or after `from`, or -1. The sound at `from` itself
// is not tested, so repeating a search moves on. It does not wrap round: a caller scans the whole
// archive by passing -1 forwards or the sound count backwards.
int findSnd(
    QSounds* sounds, int from, const QString& text, const QMap<QQuickFindOption, bool>& options)
{
    if (!sounds)
        return -1;
    const SoundMatcher matcher(text, options);
    const int count = int(sounds->count());
    if (options.value(QFindBackward, false)) {
        // The smaller value keeps a start beyond the end inside the archive: from 9 with 4 sounds,
        // the scan begins at index 3. From 0 there is nothing before, and the loop does not run.
        for (int i = std::min(from, count) - 1; i >= 0; --i) {
            if (matcher.matches(sounds->info(uint(i))))
                return i;
        }
    } else {
        // A negative start of any size begins at the first sound.
        for (int i = std::max(from + 1, 0); i < count; ++i) {
            if (matcher.matches(sounds->info(uint(i))))
                return i;
        }
    }
    return -1;
}

// Builds the menu, then the actions, then the named controls. No project is set at this point, so
// the slots connected here have to cope with a null archive.
QSoundsEditor::QSoundsEditor(QInterface* intf)
    : intf(intf)
{
    // Null when the workspace is of another type; activate() tests for it before touching the
    // preview.
    work = qobject_cast<QAnimSpriteWorkspace*>(intf->workspace(QWorkspaceAnimSprite));

    QMainWindow* window = intf->mainWindow();
    QMenuBar* bar = window ? window->menuBar() : nullptr;
    menu = new QMenu(bar);
    if (bar) {
        // Before the Tools menu: each editor built later lands after this one.
        const QList<QAction*> entries = bar->actions();
        if (entries.size() >= 2)
            bar->insertMenu(entries.at(entries.size() - 2), menu);
        else
            bar->addMenu(menu);
    }

    QActionManager* actions = intf->actionManager();
    struct Entry {
        const char* name;
        QTranslationID text;
        bool checkable;
        const char* slot;
        bool followsEnabled;
    };
    // The order matters twice: it is the order in the menu, and the play, loop and stop actions
    // are picked out by their position further down. An entry added before them shifts those
    // indexes.
    const Entry entries[] = {
        { "snd_new", 222, false, SLOT(clear()), false },
        { "snd_open", 223, false, SLOT(open()), false },
        { "snd_save", 224, false, SLOT(save()), false },
        { "snd_saveas", 225, false, SLOT(saveAs()), false },
        { "snd_add", 226, false, SLOT(add()), false },
        { "snd_delete", 227, false, SLOT(del()), true },
        { "snd_openwav", 228, false, SLOT(openWav()), true },
        { "snd_savewav", 229, false, SLOT(saveWav()), true },
        { "snd_duplicate", 230, false, SLOT(duplicate()), true },
        { "snd_delete_grp", 231, false, SLOT(delGroup()), true },
        { "snd_rename_grp", 232, false, SLOT(renameGroup()), true },
        { "snd_play", 233, true, SLOT(play(bool)), true },
        { "snd_play_loop", 234, true, SLOT(playLoop(bool)), true },
        { "snd_stop", 235, true, SLOT(stop(bool)), true },
        { "snd_export", 236, false, SLOT(fileExport()), true },
        { "snd_import", 237, false, SLOT(fileImport()), false },
        { "snd_import_proj", 238, false, SLOT(projImport()), false },
    };
    QList<QAction*> menuActions;
    for (const Entry& e : entries) {
        // Entries that need a current sound are given the enabled(bool) signal. The others, such
        // as open, add and import, get none, because they must work on an empty archive too.
        QAction* action = actions->add(soundsOnly, QLatin1String(e.name), e.text, e.checkable, this,
            e.slot, e.followsEnabled ? SIGNAL(enabled(bool)) : nullptr);
        // Texts now: the controller translates everything only when the
        // language changes, which may never happen in a run.
        actions->trAction(action);
        menu->addAction(action);
        const QLatin1String name(e.name);
        if (name == QLatin1String("snd_saveas") || name == QLatin1String("snd_stop"))
            menu->addSeparator();
        menuActions << action;
    }
    // Positions in the table above, counted from 0: snd_play is the twelfth entry, hence 11.
    playAct = menuActions.at(11);
    loopAct = menuActions.at(12);
    stopAct = menuActions.at(13);
    for (int i = 0; i < menuActions.size(); ++i)
        intf->addControl(
            QLatin1String(entries[i].name), new QInterfaceControlAction(menuActions.at(i)));

    // For the step buttons, which are registered as actions and controls but get no entry in the
    // menu.
    auto addAction = [&](const char* name, QTranslationID text, const char* slot) {
        QAction* action = actions->add(
            soundsOnly, QLatin1String(name), text, false, this, slot, SIGNAL(enabled(bool)));
        actions->trAction(action);
        intf->addControl(QLatin1String(name), new QInterfaceControlAction(action));
    };
    // Both directions of the selection run through this control: setSelPos moves the bar, and the
    // bar's change calls selPosChanged(). Emitting setSelPos is therefore enough to select another
    // sound.
    intf->addControl(QStringLiteral("snd_sel"),
        new QInterfaceControlWidget(QControlScrollBar, noText, this, SLOT(selPosChanged(int)),
            SIGNAL(setSelPos(int)), nullptr));
    intf->addControl(QStringLiteral("snd_sel_lb"),
        new QInterfaceControlWidget(
            QControlLabel, noText, this, nullptr, SIGNAL(setPosText(QString)), nullptr));
    intf->addControl(QStringLiteral("snd_grp_lb"),
        new QInterfaceControlWidget(QControlLabel, 239, this, nullptr, nullptr, nullptr));
    // The spin box reports values set by the program as well as those typed by the user, so
    // grpChanged() needs `guard` to tell them apart. The number box below works the same way.
    intf->addControl(QStringLiteral("snd_grp"),
        new QInterfaceControlWidget(QControlSpinBox, noText, this, SLOT(grpChanged(int)),
            SIGNAL(setGroup(int)), SIGNAL(enabled(bool)), numberRange));
    intf->addControl(QStringLiteral("snd_num_lb"),
        new QInterfaceControlWidget(QControlLabel, 240, this, nullptr, nullptr, nullptr));
    intf->addControl(QStringLiteral("snd_num"),
        new QInterfaceControlWidget(QControlSpinBox, noText, this, SLOT(numChanged(int)),
            SIGNAL(setNumber(int)), SIGNAL(enabled(bool)), numberRange));
    addAction("snd_prev_grp", 241, SLOT(prevGrp()));
    addAction("snd_next_grp", 242, SLOT(nextGrp()));
    intf->addControl(QStringLiteral("snd_info_lb"),
        new QInterfaceControlWidget(
            QControlLabel, noText, this, nullptr, SIGNAL(setInfoText(QString)), nullptr));
    addAction("snd_prev", 243, SLOT(prevSnd()));
    addAction("snd_next", 244, SLOT(nextSnd()));

    // With no sound to choose from, the bar has the single position 0 until updateRange() sets the
    // real range.
    if (QScrollBar* bar = selector()) {
        bar->setOrientation(Qt::Horizontal);
        bar->setRange(0, 0);
    }
    QTranslationUnit::trMenu(menu, 221);
}

QSoundsEditor::~QSoundsEditor() = default;

bool QSoundsEditor::isModified()
{
    return sounds && sounds->isModified();
}

// forceStop() works on `sounds`, so it has to run before the member is replaced. The controls are
// not refreshed here; activate() does that through updateRange().
void QSoundsEditor::setProject(QProject* p)
{
    QSounds* next = p ? p->sounds() : nullptr;
    // A preview belongs to its archive: the project left behind (another
    // tab, or one about to close) falls silent, and the buttons say so. The
    // controller hands over the next project while the old one still lives.
    if (sounds && sounds != next)
        forceStop();
    project = p;
    sounds = next;
}

void QSoundsEditor::retranslate(QTranslationUnit*)
{
    QTranslationUnit::trMenu(menu, 221);
}

// Only the middle argument counts here: it is the sound's index in the archive.
void QSoundsEditor::navigateTo(int, int index, int)
{
    definePos(index);
}

QWidget* QSoundsEditor::parentWidget() const
{
    return intf->mainWindow();
}

// Looks the bar up by its control name at each call and gives null when there is no such scroll
// bar, so callers test the result.
QScrollBar* QSoundsEditor::selector() const
{
    return qobject_cast<QScrollBar*>(intf->control(QStringLiteral("snd_sel"), 0));
}

// The precondition of the commands that act on one sound. The count is converted to int so that a
// negative index is compared as a negative number.
bool QSoundsEditor::hasCurrent() const
{
    return sounds && sounds->current >= 0 && sounds->current < int(sounds->count());
}

// New sounds go directly after the current one: with 5 sounds and index 2 the position is 3, and
// with index 4 it is 5, the end of the archive.
int QSoundsEditor::insertPosition() const
{
    if (!sounds || sounds->count() == 0)
        return 0;
    // An index left outside the archive still inserts inside it.
    return std::clamp(sounds->current + 1, 0, int(sounds->count()));
}

// --- state and lifecycle

void QSoundsEditor::connectOrganizer(bool on)
{
    QInterfaceExtraEditor* org = intf->extraEditor(QExtraOrganizer);
    if (!org)
        return;
    // activate() can run again without a deactivate() in between. The unique connections keep a
    // slot from being called twice for one signal.
    if (on) {
        connectUnique(org, SIGNAL(changed(bool)), this, SLOT(orgChanged(bool)));
        connectUnique(org, SIGNAL(object(bool)), this, SLOT(orgObject(bool)));
        connectUnique(org, SIGNAL(itemClicked(int)), this, SLOT(definePos(int)));
    } else {
        disconnect(org, SIGNAL(changed(bool)), this, SLOT(orgChanged(bool)));
        disconnect(org, SIGNAL(object(bool)), this, SLOT(orgObject(bool)));
        disconnect(org, SIGNAL(itemClicked(int)), this, SLOT(definePos(int)));
    }
}

// With `current` false only the enabled state is renewed. Otherwise the archive, the organizer and
// the preview are connected and set up first, and updateRange() comes last to show the current
// sound.
void QSoundsEditor::activate(bool current)
{
    QInterfaceEditor::activate(current);
    updateEnabled();
    if (!current)
        return;
    for (unsigned int i = 0; i < 3; ++i)
        intf->setStatusText(i, QString());
    if (sounds) {
        // These two connections belong to the archive that is current now. deactivate() removes
        // them from whatever `sounds` points to then, so replacing the archive in between would
        // leave the earlier one connected.
        connectUnique(sounds, SIGNAL(changed()), intf, SLOT(updateEditorName()));
        connectUnique(sounds, SIGNAL(stopped()), this, SLOT(forceStop()));
    }
    connectOrganizer(true);
    intf->switchExtraEditor(setting("show_organizer").toBool() ? QExtraOrganizer : QExtraNone);

    // Shows the character's portrait while sounds are edited. The renderer is paused while its
    // mode, index and onion skin change, so the settings take effect together, and is locked once
    // the portrait is in place.
    if (work && work->render) {
        QSprRender* render = work->render;
        render->pause(true);
        render->setRenderMode(QRenderSprite);
        QSprites* sprites = project ? project->sprites() : nullptr;
        const int portrait = sprites ? sprites->find(0, 9000, 1) : -1;
        // When no portrait is found, -1 turns into the largest unsigned value, which lies outside
        // the sprite list.
        render->setIndex(uint(portrait));
        render->setOnionSkin(false, QEffectNone, 100);
        render->pause(false);
        render->updatePos();
        render->lock(true);
    }
    updateRange();
}

// Undoes the connections made by activate(); the render settings are left as they are.
void QSoundsEditor::deactivate()
{
    QInterfaceEditor::deactivate();
    if (sounds) {
        disconnect(sounds, SIGNAL(changed()), intf, SLOT(updateEditorName()));
        disconnect(sounds, SIGNAL(stopped()), this, SLOT(forceStop()));
    }
    connectOrganizer(false);
}

void QSoundsEditor::updateEnabled()
{
    // One signal drives the actions and both spin boxes, so they switch on and off together.
    emit enabled(hasCurrent());
}

// Fits the scroll bar and the current index to the archive's present size and shows the sound
// there. To be called after anything that may have added, removed or reordered sounds.
void QSoundsEditor::updateRange()
{
    if (!sounds) {
        updateEnabled();
        return;
    }
    const int count = int(sounds->count());
    // Shrinking the range can make the bar move by itself. With 5 sounds cut to 3, a bar at 4
    // drops to 2, and without the guard that echo would run selPosChanged() halfway through this
    // method.
    ++guard;
    if (QScrollBar* bar = selector())
        bar->setRange(0, std::max(count - 1, 0));
    // An index outside the archive goes to the last sound: index 4 with 3 sounds left becomes 2.
    // An empty archive gives 0, which selPosChanged() still treats as no sound.
    if (sounds->current < 0 || sounds->current >= count)
        sounds->current = std::max(count - 1, 0);
    emit setSelPos(sounds->current);
    --guard;
    // Called directly, because the echo was suppressed above and because the sound at an unchanged
    // index may be a different one now.
    selPosChanged(sounds->current);
    updateEnabled();
    if (auto* org = qobject_cast<QOrganizerEditor*>(intf->extraEditor(QExtraOrganizer)))
        org->updateEnabled();
}

// The first folder that is not empty wins: the project's own sound folder, its project folder,
// then the same two from the global settings. An empty string means that none is known.
QString QSoundsEditor::sndPath() const
{
    if (project) {
        for (const char* key : { "snd_path", "proj_path" }) {
            const QString folder = project->folders.value(QLatin1String(key));
            if (!folder.isEmpty())
                return folder;
        }
    }
    for (const char* key : { "snd_path", "proj_path" }) {
        const QString folder = setting(key).toString();
        if (!folder.isEmpty())
            return folder;
    }
    return QString();
}

// Stores the folder where sndPath() looks first: in the project when there is one, otherwise in
// the global settings.
void QSoundsEditor::rememberFolder(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (project)
        project->folders.setPath(QStringLiteral("snd_path"), folder);
    else if (configMan)
        configMan->settings[QStringLiteral("snd_path")] = folder;
}

// --- selection

void QSoundsEditor::selPosChanged(int value)
{
    // The bar is being moved by updateRange(), which calls this method itself once the range is
    // right.
    if (guard)
        return;
    switchToThisEditor();
    if (!sounds)
        return;
    // Stored even when it lies outside the archive; hasCurrent() is false then, and the commands
    // that need a sound do nothing.
    sounds->current = value;
    if (value < 0 || value >= int(sounds->count())) {
        // Not guarded: the spin boxes' echo writes to no sound.
        emit setPosText(QStringLiteral("0 / 0"));
        emit setGroup(0);
        emit setNumber(0);
        emit setInfoText(
            tr("Channels: ---\nSample rate: ---\nBits per sample: ---\nDuration: ---"));
        return;
    }
    const QSoundInfo info = sounds->info(uint(value));
    const QWAVInfo wav = sounds->wavInfo(uint(value));
    // These copies do more than fill the display: grpChanged() and numChanged() take the unchanged
    // half of the pair from them, and orgChanged() uses both to find the sound again after a
    // reordering.
    group = info.group;
    number = info.number;
    channels = wav.channels;
    sampleRate = wav.sampleRate;
    bitsPerSample = wav.bitsPerSample;
    duration = wav.duration;
    // Without the guard, setting the group box would call grpChanged(), and merely selecting a
    // sound would write to the archive.
    ++guard;
    emit setPosText(QStringLiteral("%1 / %2").arg(value + 1).arg(sounds->count()));
    emit setGroup(group);
    emit setNumber(number);
    --guard;
    // The duration is shown with six significant digits: 1.2345678 appears as 1.23457.
    emit setInfoText(tr("Channels: %1 (%2)\nSample rate: %3 Hz\nBits per sample: %4 bits\n"
                        "Duration: %5 seconds")
                         .arg(channels)
                         .arg(channels < 2 ? tr("Mono") : tr("Stereo"))
                         .arg(sampleRate)
                         .arg(bitsPerSample)
                         .arg(double(duration), 0, 'g', 6));
}

void QSoundsEditor::definePos(int pos)
{
    // Read before the signal goes out, since the bar's reaction may already have changed
    // `current`.
    const int before = sounds ? sounds->current : -1;
    emit setSelPos(pos);
    // The scroll bar reports no change when it already stands there.
    if (pos == before)
        selPosChanged(pos);
}

// Looks the sound up by its cached group and number, because its index may have changed. A failed
// search gives -1, which becomes 0.
void QSoundsEditor::orgChanged(bool)
{
    if (!sounds)
        return;
    // The same sound at its new place, else the first one. The organizer
    // may have deleted sounds too: the range, the texts and the enabled
    // state are renewed, or the spin boxes would edit another sound than
    // the one they show.
    sounds->current = std::max(sounds->find(0, group, number), 0);
    updateRange();
}

QOrganizableObject* QSoundsEditor::orgObject(bool)
{
    return sounds;
}

// Does nothing at the first sound; there is no step round to the end.
void QSoundsEditor::prevSnd()
{
    if (sounds && sounds->current > 0)
        emit setSelPos(sounds->current - 1);
}

// On the last sound this asks for the position after it; the bar's range ends at the last index
// and holds the selection there.
void QSoundsEditor::nextSnd()
{
    if (sounds && sounds->current >= 0 && sounds->current < int(sounds->count()))
        emit setSelPos(sounds->current + 1);
}

// The archive decides where the previous group lies; the result only moves the scroll bar, which
// then selects the sound.
void QSoundsEditor::prevGrp()
{
    switchToThisEditor();
    if (sounds)
        emit setSelPos(int(sounds->previousGroup(uint(sounds->current))));
}

void QSoundsEditor::nextGrp()
{
    switchToThisEditor();
    if (sounds)
        emit setSelPos(int(sounds->nextGroup(uint(sounds->current))));
}

// Writes the pair made of the new group and the cached number, so the cache has to describe the
// sound at `current`. Echoes and changes that arrive while this editor is not active are dropped.
void QSoundsEditor::grpChanged(int value)
{
    if (guard || !active || !sounds)
        return;
    group = value;
    sounds->setInfo(uint(sounds->current), QSoundInfo { group, number });
}

void QSoundsEditor::numChanged(int value)
{
    if (guard || !active || !sounds)
        return;
    // The counterpart of grpChanged(): here the group comes from the cache.
    number = value;
    sounds->setInfo(uint(sounds->current), QSoundInfo { group, number });
}

// --- playback

void QSoundsEditor::play(bool)
{
    // Keeps the setChecked() calls in the three playback slots from calling those slots again.
    if (guard)
        return;
    switchToThisEditor();
    // The three buttons work as one group with exactly one of them down. The slot's argument is
    // ignored, so pressing a button that is already down leaves it down and plays the sound again.
    ++guard;
    playAct->setChecked(true);
    loopAct->setChecked(false);
    stopAct->setChecked(false);
    --guard;
    if (sounds)
        sounds->play(uint(sounds->current), false);
}

void QSoundsEditor::playLoop(bool)
{
    if (guard)
        return;
    switchToThisEditor();
    ++guard;
    playAct->setChecked(false);
    loopAct->setChecked(true);
    stopAct->setChecked(false);
    --guard;
    if (sounds)
        sounds->play(uint(sounds->current), true);
}

// Unlike play() and playLoop(), this does not switch to the sounds editor, so a sound can be
// silenced without leaving another one.
void QSoundsEditor::stop(bool)
{
    if (guard)
        return;
    ++guard;
    playAct->setChecked(false);
    loopAct->setChecked(false);
    stopAct->setChecked(true);
    --guard;
    if (sounds)
        sounds->stop();
}

// Runs when the archive reports that playback stopped and when the project changes. Stop is
// checked before sounds->stop() is called, so a stopped() signal sent from within that call finds
// it checked and ends here.
void QSoundsEditor::forceStop()
{
    if (stopAct->isChecked())
        return;
    stopAct->setChecked(true);
    stop(true);
}

// --- editing

void QSoundsEditor::add()
{
    if (!sounds)
        return;
    // The dialog lets other events run, and the project may be closed or changed meanwhile. The
    // guarded pointer turns null when the archive is deleted, and stillShown() compares it with
    // the current one.
    const QPointer<QSounds> asked(sounds);
    QStringList files = QStdDialogs::getOpenFileNames(
        parentWidget(), QTranslationUnit::trText(226), sndPath(), QLatin1String(wavSaveExt));
    if (files.isEmpty() || !stillShown(asked))
        return;
    // Sorted before numbering, because the sounds are numbered in the order of this list.
    if (setting("sort_file_names").toBool())
        sortStrings(files);
    switchToThisEditor();
    rememberFolder(files.first());
    int pos = insertPosition();

    if (setting("show_addsound_dialog").toBool()) {
        const std::optional<AddSomInfo> info
            = QEditDialogs::instance()->addSom(parentWidget(), true);
        if (!stillShown(asked))
            return;
        // The bracket opens only for an addition: an empty one would be an
        // undo step of its own and drop the redo history.
        if (info) {
            sounds->beginChange();
            int next = info->index;
            // A slot is inserted first, then filled and numbered at the same position. Numbers
            // rise by 1 or by 10: three files from index 100 become 100, 101, 102 or 100, 110,
            // 120.
            for (const QString& file : std::as_const(files)) {
                sounds->insert(uint(pos));
                sounds->change(uint(pos), file);
                sounds->setInfo(uint(pos), QSoundInfo { info->group, next });
                next += info->incrementOne ? 1 : 10;
                ++pos;
            }
            sounds->endChange();
        }
    } else {
        sounds->beginChange();
        // Without the dialog the sounds go to group 0 and are numbered from 0 in file order.
        for (int k = 0; k < files.size(); ++k) {
            sounds->insert(uint(pos));
            sounds->change(uint(pos), files.at(k));
            sounds->setInfo(uint(pos), QSoundInfo { 0, k });
            ++pos;
        }
        sounds->endChange();
    }
    // `pos` stands one past the last sound added, which becomes the current one. After a cancelled
    // dialog it is still the insert position, so the selection stays; in an empty archive this
    // gives -1, which updateRange() turns into 0.
    sounds->current = pos - 1;
    updateRange();
}

void QSoundsEditor::del()
{
    if (!hasCurrent())
        return;
    if (setting("confirm_delete").toBool()
        && QPrompt::question(parentWidget(), QTranslationUnit::trText(227),
               tr("Do you really want to delete the sound?"), QPrompt::Yes | QPrompt::No,
               QPrompt::Yes)
            != QPrompt::Yes)
        return;
    switchToThisEditor();
    // The index is left alone: the sound that followed moves into its place, and if the last one
    // was removed updateRange() steps back to the new last.
    sounds->remove(uint(sounds->current));
    updateRange();
}

void QSoundsEditor::duplicate()
{
    if (!hasCurrent())
        return;
    switchToThisEditor();
    sounds->duplicate(uint(sounds->current));
    // Moves the selection on to the position after the original.
    sounds->current += 1;
    updateRange();
}

void QSoundsEditor::openWav()
{
    if (!hasCurrent())
        return;
    const QPointer<QSounds> asked(sounds);
    // The archive alone is not enough to identify the target, since the selection can move while
    // the dialog is open.
    const int current = sounds->current;
    const QString file = QStdDialogs::getOpenFileName(
        parentWidget(), QTranslationUnit::trText(228), sndPath(), QLatin1String(wavSaveExt));
    // The sound the user chose to replace, not whichever is current now.
    if (file.isEmpty() || !stillShown(asked) || sounds->current != current || !hasCurrent())
        return;
    switchToThisEditor();
    rememberFolder(file);
    sounds->change(uint(sounds->current), file);
    // The number of sounds is the same, so only the displayed data needs renewing: the new file
    // may differ in channels, rate or duration.
    selPosChanged(sounds->current);
}

// Asks first what to save, then under which name, and checks the archive and the selection again
// after each dialog. Mode 0 writes the current sound; the other modes write a series of files.
void QSoundsEditor::saveWav()
{
    if (!hasCurrent())
        return;
    const QPointer<QSounds> asked(sounds);
    const std::optional<SaveItemInfo> info
        = QEditDialogs::instance()->saveItem(parentWidget(), group);
    if (!info || !stillShown(asked) || !hasCurrent())
        return;
    const QString name = getSaveFileNameWithExtension(
        parentWidget(), QTranslationUnit::trText(229), sndPath(), QLatin1String(wavSaveExt));
    if (name.isEmpty() || !stillShown(asked) || !hasCurrent())
        return;
    rememberFolder(name);
    const QString title = QTranslationUnit::trText(229);
    // A single sound is written under exactly the chosen name, with no group or number added.
    if (info->mode == 0) {
        if (!sounds->saveSample(uint(sounds->current), name))
            QPrompt::unwritten(parentWidget(), title, { name });
        return;
    }
    // Failures are collected, so one file that can't be written does not keep the rest from being
    // saved, and they are reported together at the end.
    QStringList unwritten;
    const QFileInfo chosen(name);
    // The chosen name serves as a stem: "voice.wav" turns group 5, number 2 into "voice_5-2.wav"
    // in the same folder. Only the last extension is cut off, so "a.b.wav" gives the stem "a.b".
    const QString prefix
        = chosen.absolutePath() + QLatin1Char('/') + chosen.completeBaseName() + QLatin1Char('_');
    for (uint i = 0; i < sounds->count(); ++i) {
        const QSoundInfo s = sounds->info(i);
        // Mode 2 keeps one group and, with an interval, only the numbers from start to end, both
        // included: 10 to 20 keeps 10 and 20 and skips 21. Any other mode that gets here saves all
        // sounds.
        if (info->mode == 2
            && (s.group != info->group
                || (info->interval && (s.number < info->start || s.number > info->end))))
            continue;
        const QString file = prefix + QStringLiteral("%1-%2.wav").arg(s.group).arg(s.number);
        if (!sounds->saveSample(i, file))
            unwritten << file;
    }
    QPrompt::unwritten(parentWidget(), title, unwritten);
}

// The dialog starts with the group of the current sound; cancelling it leaves the archive
// untouched. updateRange() then corrects an index that the removal left past the end.
void QSoundsEditor::delGroup()
{
    if (!hasCurrent())
        return;
    const std::optional<DelGrpInfo> info = QEditDialogs::instance()->delGrp(parentWidget(), group);
    if (!info)
        return;
    switchToThisEditor();
    sounds->removeGroup(info->group, info->entireGroup, info->start, info->end);
    updateRange();
}

// Takes the same path as delGroup(). updateRange() is needed although no sound is removed here,
// because it rereads the cached group and number, which the renaming may have changed.
void QSoundsEditor::renameGroup()
{
    if (!hasCurrent())
        return;
    const std::optional<RenGrpInfo> info = QEditDialogs::instance()->renGrp(parentWidget(), group);
    if (!info)
        return;
    switchToThisEditor();
    sounds->renameGroup(info->group, info->newGroup, info->entireGroup, info->start, info->end);
    updateRange();
}

void QSoundsEditor::undo()
{
    // With nothing to take back the archive would still count as modified.
    if (!sounds || !sounds->undoStack()->canUndo())
        return;
    sounds->undo();
    // Undoing can bring sounds back or take them away, so the whole range is renewed and not just
    // the texts.
    updateRange();
}

void QSoundsEditor::redo()
{
    if (!sounds || !sounds->undoStack()->canRedo())
        return;
    sounds->redo();
    updateRange();
}

// --- find and replace

void QSoundsEditor::find(const QString& text, const QMap<QQuickFindOption, bool>& options)
{
    if (sounds && !text.isEmpty()) {
        // Starts beside the current sound in the chosen direction, so repeating the search goes
        // from match to match.
        int found = findSnd(sounds, sounds->current, text, options);
        // The second pass starts outside the archive, at the count or at -1, and so covers all of
        // it, the current sound included. A sole match that is already selected is found again
        // instead of being reported as missing.
        if (found < 0 && options.value(QFindCircular, false)) {
            const bool backward = options.value(QFindBackward, false);
            found = findSnd(sounds, backward ? int(sounds->count()) : -1, text, options);
        }
        if (found >= 0) {
            emit setSelPos(found);
            return;
        }
    }
    QPrompt::information(parentWidget(), QTranslationUnit::trText(431), tr("No sound found!"));
}

// With `all`, renumbers each matching sound; otherwise renumbers the current one if it matches and
// goes on to the next match. A target text that does not fit the pattern changes nothing.
void QSoundsEditor::replace(const QString& source, const QString& dest,
    const QMap<QQuickFindOption, bool>& options, bool all)
{
    if (!sounds)
        return;
    // Either half may be left out: "5,10" sets both values, "5" only the group and ",10" only the
    // number. At most five digits are accepted, so the conversion to int can't overflow.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})?(?:,\\s*(\\d{1,5}))?$"));
    const QRegularExpressionMatch numbers = pattern.match(dest);
    const SoundMatcher matcher(source, options);
    // Starts from the sound's present values, so the half that was not given stays as it is.
    auto renumber = [&](uint pos) {
        QSoundInfo info = sounds->info(pos);
        if (numbers.hasCaptured(1))
            info.group = numbers.captured(1).toInt();
        if (numbers.hasCaptured(2))
            info.number = numbers.captured(2).toInt();
        sounds->setInfo(pos, info);
    };

    if (all) {
        if (numbers.hasMatch()) {
            // One refresh and one check pass however many sounds are
            // renumbered, none when none is; each renumbering stays an undo
            // step of its own.
            std::optional<QSounds::ChangeBracket> bracket;
            // Each position is visited once, so a sound whose new number matches the search again
            // is not renumbered a second time.
            for (uint i = 0; i < sounds->count(); ++i) {
                if (matcher.matches(sounds->info(i))) {
                    if (!bracket)
                        bracket.emplace(sounds);
                    renumber(i);
                }
            }
        }
        // Rereads the current sound, which may be among those renumbered; otherwise the boxes and
        // the cached pair would keep the old values.
        selPosChanged(sounds->current);
        return;
    }
    // The current sound is changed only if it matches. When it does not, this call merely moves to
    // the next match, and a further one replaces it.
    if (hasCurrent() && numbers.hasMatch() && matcher.matches(sounds->info(uint(sounds->current))))
        renumber(uint(sounds->current));
    selPosChanged(sounds->current);
    find(source, options);
}

// --- files

void QSoundsEditor::clear()
{
    // canDiscard() can refuse, and then the archive keeps its contents.
    if (!sounds || !sounds->canDiscard())
        return;
    switchToThisEditor();
    sounds->clear();
    updateRange();
}

void QSoundsEditor::open()
{
    if (!sounds || !sounds->canDiscard())
        return;
    const QPointer<QSounds> asked(sounds);
    const QString file = QStdDialogs::getOpenFileName(parentWidget(), QTranslationUnit::trText(223),
        project ? project->folders.value(QStringLiteral("proj_path")) : QString(),
        QLatin1String(sndSaveExt));
    // The user agreed to replace this archive only: when its project closed
    // while the dialog was up, or another became current, nothing is read.
    if (file.isEmpty() || !stillShown(asked))
        return;
    switchToThisEditor();
    // Loading goes on with this pointer, even if `sounds` comes to point to another archive
    // meanwhile.
    QSounds* target = sounds;
    {
        // The inner block ends the job and closes the progress window before the selection is
        // refreshed. The progress connection disappears with the window object.
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(parentWidget(), true, tr("Loading sounds..."));
        connect(target, &QSounds::progress, &progress, &QProgress::onProgress);
        target->fromFile(file, false);
    }
    // The new contents start at their first sound. The controls are refreshed only if this archive
    // is still the one shown.
    target->current = 0;
    if (target == sounds)
        updateRange();
}

bool QSoundsEditor::stillShown(const QPointer<QSounds>& archive) const
{
    // The leading :: reaches the free function, which this member's name hides.
    return ::stillShown(archive, sounds);
}

void QSoundsEditor::save()
{
    if (!sounds)
        return;
    // An archive that has no file name yet, or whose file no longer exists, needs a new name. This
    // comes before canSave() because saveAs() makes that check itself.
    if (sounds->fileName().isEmpty() || !QFileInfo::exists(sounds->fileName())) {
        saveAs();
        return;
    }
    if (!sounds->canSave(0))
        return;
    switchToThisEditor();
    bool written;
    {
        // As in open(), the block ends the job and the progress display first, so a failure is
        // reported after the progress window has gone.
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(parentWidget(), false, tr("Saving sounds..."));
        connect(sounds, &QSounds::progress, &progress, &QProgress::onProgress);
        written = sounds->save();
    }
    if (!written)
        QPrompt::unwritten(parentWidget(), QTranslationUnit::trText(224), { sounds->fileName() });
    selPosChanged(sounds->current);
}

// The dialog starts in the project's folder, not in the sound folder used for single samples, and
// the chosen folder is not remembered.
void QSoundsEditor::saveAs()
{
    if (!sounds || !sounds->canSave(0))
        return;
    switchToThisEditor();
    const QPointer<QSounds> asked(sounds);
    const QString name = getSaveFileNameWithExtension(parentWidget(), QTranslationUnit::trText(224),
        project ? project->folders.value(QStringLiteral("proj_path")) : QString(),
        QLatin1String(sndSaveExt));
    if (name.isEmpty() || !stillShown(asked))
        return;
    bool written;
    {
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(parentWidget(), false, tr("Saving sounds..."));
        connect(sounds, &QSounds::progress, &progress, &QProgress::onProgress);
        written = sounds->toFile(name, false);
    }
    if (!written)
        QPrompt::unwritten(parentWidget(), QTranslationUnit::trText(224), { name });
    selPosChanged(sounds->current);
}

// Asks what to export, then where to, and checks after each dialog that the archive is still
// shown. Either all groups or the one chosen are written, and the files that failed are listed at
// the end.
void QSoundsEditor::fileExport()
{
    if (!sounds)
        return;
    const QPointer<QSounds> asked(sounds);
    const std::optional<ExpDlgInfo> info = QEditDialogs::instance()->exp(parentWidget());
    if (!info || !stillShown(asked))
        return;
    const QString name = getSaveFileNameWithExtension(
        parentWidget(), QTranslationUnit::trText(236), sndPath(), QLatin1String(sndListFilters));
    if (name.isEmpty() || !stillShown(asked))
        return;
    rememberFolder(name);
    QStringList unwritten;
    {
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(parentWidget(), true, tr("Exporting sounds..."));
        connect(sounds, &QSounds::progress, &progress, &QProgress::onProgress);
        unwritten
            = info->allGroups ? sounds->exportAll(name) : sounds->exportGroup(info->group, name);
    }
    QPrompt::unwritten(parentWidget(), QTranslationUnit::trText(236), unwritten);
}

void QSoundsEditor::fileImport()
{
    if (!sounds)
        return;
    const QPointer<QSounds> asked(sounds);
    const QString file = QStdDialogs::getOpenFileName(
        parentWidget(), QTranslationUnit::trText(237), sndPath(), QLatin1String(expSaveExt));
    if (file.isEmpty() || !stillShown(asked))
        return;
    switchToThisEditor();
    rememberFolder(file);
    {
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(parentWidget(), false, tr("Importing sounds..."));
        connect(sounds, &QSounds::progress, &progress, &QProgress::onProgress);
        sounds->import(file, insertPosition());
    }
    // The position is read before updateRange(), which may move it.
    const int i = sounds->current;
    const int n = int(sounds->count());
    updateRange();
    // The import was given the position after the current sound, so one step on leads to the first
    // sound it brought in.
    emit setSelPos(i < n ? i + 1 : i);
}

// Copies sounds from another open project into this one, after the current sound. The dialog
// supplies the source, the filters and an optional new group.
void QSoundsEditor::projImport()
{
    if (!sounds)
        return;
    // With a single project open there is no other one to take sounds from.
    if (intf->projectCount() < 2) {
        QPrompt::warning(parentWidget(), tr("Warning"),
            tr("You can't import from the destination project!"), QPrompt::Ok);
        return;
    }
    switchToThisEditor();
    const std::optional<TabImportInfo> info
        = QEditDialogs::instance()->tabImport(parentWidget(), project, tr("Group"));
    if (!info)
        return;
    QSounds* source = info->source ? info->source->sounds() : nullptr;

    // Read before writing: the source must not see the copies arrive.
    struct Copy {
        QSoundInfo info;
        QByteArray bytes;
    };
    QList<Copy> copies;
    // Without a source archive the loop does not run, and the user is told that nothing was
    // imported.
    for (uint i = 0; source && i < source->count(); ++i) {
        QSoundInfo s = source->info(i);
        // Both filters include their limits, and a sound has to pass each one that is switched on:
        // groups 100 to 200 with indexes 0 to 5 keeps 200,5 but not 200,6.
        if (info->groupRange && (s.group < info->groupFrom || s.group > info->groupTo))
            continue;
        if (info->onlyIndexes && (s.number < info->indexFrom || s.number > info->indexTo))
            continue;
        // Only the group changes; the number is kept. With `add`, a value of 1000 moves group 200
        // to 1200, and without it all the copies go to group 1000.
        if (info->renumber)
            s.group = info->add ? s.group + info->addValue : info->addValue;
        copies.append(Copy { s, source->sampleData(i) });
    }

    const int start = insertPosition();
    if (!copies.isEmpty()) {
        // The bracket makes the whole import one undo step. It is opened only when there is
        // something to copy, as in add().
        sounds->beginChange();
        int pos = start;
        for (const Copy& c : std::as_const(copies)) {
            // The slot has to exist before its numbers and data can be set, and the position rises
            // each time so that the copies keep the order of the source.
            sounds->insert(uint(pos));
            sounds->setInfo(uint(pos), c.info);
            sounds->setSampleData(uint(pos), c.bytes);
            ++pos;
        }
        sounds->endChange();
        // Selects the first imported sound, unlike add(), which selects the last one added.
        sounds->current = start;
        updateRange();
        QPrompt::information(parentWidget(), QTranslationUnit::trText(237),
            tr("%n sound(s) were imported!", nullptr, int(copies.size())));
    } else {
        QPrompt::information(
            parentWidget(), QTranslationUnit::trText(237), tr("No sound imported!"));
    }
}
