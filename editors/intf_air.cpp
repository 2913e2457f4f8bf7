/*
 * Turns the user's work on a project's animation list into changes of the list's text, and shows
 * the result in the preview renderer and the interface controls. The constructor lays out the
 * actions and controls in tables and ties them to slots and signals by name. A selection travels
 * from the animation bar to selPosChanged, which sets the index in the list and the renderer,
 * fills the controls and hands over to frameSelPosChanged for the frame. Values sent to the
 * controls go out under the shared guard, so that their echoes stop at editableFrame and
 * editableAnimation instead of being written back as edits. Links to the list, renderer and panels
 * exist between activate and deactivate, and playback is a loop that handles events itself until
 * its flag is cleared.
 */
#include "editors/intf_air.h"

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "dialogs/animedittxt.h"
#include "dialogs/editdlgs.h"
#include "dialogs/exaxisdlg.h"
#include "dialogs/projimport.h"
#include "editors/intf_org.h"
#include "editors/intf_spr.h"
#include "editors/intf_thumb.h"
#include "editors/stillshown.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "foundation/trunit.h"
#include "managers/actionman.h"
#include "mugen/anim.h"
#include "mugen/def.h"
#include "mugen/dupnumbers.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/spr_finder.h"
#include "mugen/spr_gif.h"
#include "render/renderwidget.h"
#include "render/sprrender.h"
#include "text/synproc.h"
#include "text/syntaxeditor.h"
#include "texteditors/gotodlg.h"
#include "texteditors/txteditor.h"
#include "texteditors/txtwork.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTextDocument>
#include <QThread>

#include <cmath>

namespace {

const int animationsEditorOnly[] = { 2, -1 };

// The text id that reads as an empty text.
const QTranslationID noText = 438;

// The tables from here to transItems reach the controls through addWidget's untyped data pointer:
// two integers for a spin box, three doubles for a fractional one, text ids closed by EndOfIds for
// a combo box. The compiler cannot check the match, so the element type has to fit the control
// type it is registered with.
const qint32 fullRange[2]
    = { std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max() };
// Allows -1 as well as the whole unsigned 16-bit range, 0 to 65535, for a frame's sprite group and
// number.
const qint32 itemRange[2] = { -1, 65535 };
// Both ends fit a short, to which frameSrcChanged and frameDstChanged cast the value.
const qint32 blendRange[2] = { 0, 256 };
const double scaleRange[3] = { 0.0, 100.0, 0.1 };
// The position in this list is the stored value: frameFlipChanged casts the chosen index to the
// flip flags, and frameSelPosChanged sends the flags back as an index. The four entries therefore
// stand for flags 0 to 3, and reordering them would change what is written to the text.
const quint32 flipItems[] = { noText, 194, 195, 196, QInterfaceControlWidgetBase::EndOfIds };
// As with the flips, the index is cast straight to QAnimationFrameBlend, so the order here has to
// follow that enumeration.
const quint32 transItems[] = { noText, 197, 198, QInterfaceControlWidgetBase::EndOfIds };

// Compared for equality in isVersion11, so the scale, angle and interpolation controls open for
// exactly this engine version and not for a higher one.
const unsigned int version11 = 0x01010000;

// Without a configuration manager the result is an invalid QVariant, which reads as false, 0 or an
// empty string; the callers below convert it without testing.
QVariant setting(const char* key)
{
    return configMan ? configMan->settings.value(QLatin1String(key)) : QVariant();
}

} // namespace

// Finds the frame playback is heading for: the one after the current, or at the end the loop
// start. With three frames, index 1 gives frame 2; index 2 gives frame 0 when loopStart is 0, and
// null when loopStart is -1. A null result means there is nothing to interpolate towards.
QAnimationFrame* nextFrm(QAnimation* animation, int loopStart)
{
    if (!animation)
        return nullptr;
    const unsigned int c = animation->frameIndex();
    const unsigned int n = animation->frameCount();
    // Adding one to the index, rather than taking one from the count, keeps an animation without
    // frames from wrapping below zero in unsigned arithmetic.
    if (c + 1 < n)
        return animation->frameAt(c + 1);
    return loopStart >= 0 ? animation->frameAt(unsigned(loopStart)) : nullptr;
}

// ---------------------------------------------------------------- life cycle

QAnimationsEditor::QAnimationsEditor(QInterface* intf)
    : QTextDocumentEditor(intf)
{
    // The renderer is borrowed from the animation workspace, not made here, so it can hold
    // settings from other use; activate() puts it into animation mode each time.
    animWork = qobject_cast<QAnimSpriteWorkspace*>(intf->workspace(QWorkspaceAnimSprite));
    Q_ASSERT(animWork);
    renderer = animWork->render;
    // Playback pauses through this member instead of calling QThread directly, so the wait can be
    // replaced, for example by one that returns at once.
    sleeper = [](unsigned long ms) { QThread::msleep(ms); };

    QMainWindow* window = intf->mainWindow();
    txtWindow = new AnimEditTxt(window);
    connect(txtWindow, &AnimEditTxt::updateFromText, this, &QAnimationsEditor::updateFromText);

    QActionManager* actions = intf->actionManager();
    menu = new QMenu(window);
    // The menu goes in front of the last two entries of the menu bar: with five entries it lands
    // before index 3. With fewer than two, the null position makes Qt append it at the end.
    if (window && window->menuBar()) {
        const QList<QAction*> entries = window->menuBar()->actions();
        window->menuBar()->insertMenu(
            entries.size() >= 2 ? entries.at(entries.size() - 2) : nullptr, menu);
    }

    // The values index enableSignals below, so the two must be kept in the same order.
    enum Enable { None, Anim, Anim2, Frame };
    struct Entry {
        const char* name; // null: a separator of the menu
        QTranslationID text;
        const char* slot;
        bool checkable;
        Enable enable;
    };
    // The order of the rows is the order of the menu. The rows from air_pos_left on are registered
    // as actions but stay out of the menu, so a new menu entry has to stand above that row.
    const Entry entries[] = {
        { "air_new", 141, SLOT(clear()), false, None },
        { "air_open", 142, SLOT(open()), false, None },
        { "air_save", 143, SLOT(save()), false, None },
        { "air_saveas", 144, SLOT(saveAs()), false, None },
        { nullptr, 0, nullptr, false, None },
        { "air_text_mode", 145, SLOT(txtModeChanged(bool)), true, None },
        { nullptr, 0, nullptr, false, None },
        { "air_add", 146, SLOT(add()), false, Anim2 },
        { "air_delete", 147, SLOT(del()), false, Anim },
        { "air_duplicate", 148, SLOT(duplicate()), false, Anim },
        { "air_edit_text", 149, SLOT(editText()), false, Anim },
        { "air_save_gif", 150, SLOT(saveGIF()), false, Anim },
        { "air_play", 151, SLOT(playChanged(bool)), true, Anim },
        { "air_stop", 152, SLOT(stopChanged(bool)), true, Anim },
        { nullptr, 0, nullptr, false, None },
        { "air_frame_add", 153, SLOT(frameAdd()), false, Anim },
        { "air_frame_delete", 154, SLOT(frameDel()), false, Frame },
        { "air_frameall_time", 155, SLOT(frameAllTime()), false, Frame },
        { "air_frameall_flip", 156, SLOT(frameAllFlip()), false, Frame },
        { "air_frameall_trans", 157, SLOT(frameAllTrans()), false, Frame },
        { "air_frame_align", 158, SLOT(frameAlign()), false, Frame },
        { nullptr, 0, nullptr, false, None },
        { "air_clsn_add1", 159, SLOT(clsnAdd1Changed(bool)), true, Frame },
        { "air_clsn_add2", 160, SLOT(clsnAdd2Changed(bool)), true, Frame },
        { "air_clsn_del", 161, SLOT(clsnDel()), false, Frame },
        { "air_clsn_delall", 162, SLOT(clsnDelAll()), false, Frame },
        { "air_clsn_delall_anim", 163, SLOT(clsnDelAllAnim()), false, Frame },
        { "air_clsn_type", 164, SLOT(clsnSwType()), false, Frame },
        { "air_clsn_default", 165, SLOT(clsnSwDef()), false, Frame },
        { "air_clsn_prev", 166, SLOT(clsnPrev()), false, Frame },
        { "air_clsn_allinst", 167, SLOT(clsnAllInst()), false, Frame },
        { nullptr, 0, nullptr, false, None },
        { "air_import_proj", 168, SLOT(projImport()), false, None },
        { "air_pos_left", 176, SLOT(axisLeft()), false, Frame },
        { "air_pos_up", 177, SLOT(axisUp()), false, Frame },
        { "air_pos_right", 178, SLOT(axisRight()), false, Frame },
        { "air_pos_down", 179, SLOT(axisDown()), false, Frame },
        { "air_prev_anim", 199, SLOT(prevAnim()), false, Anim },
        { "air_next_anim", 200, SLOT(nextAnim()), false, Anim },
        { "air_prev_frame", 201, SLOT(prevFrame()), false, Frame },
        { "air_next_frame", 202, SLOT(nextFrame()), false, Frame },
    };
    const char* const enableSignals[]
        = { nullptr, SIGNAL(enabled(bool)), SIGNAL(enabled2(bool)), SIGNAL(frameEnabled(bool)) };
    QList<QPair<const char*, QAction*>> menuActions;
    bool inMenu = true;
    for (const Entry& e : entries) {
        if (!e.name) {
            menu->addSeparator();
            continue;
        }
        // A row marked None passes a null enable signal, so nothing in this editor switches that
        // action on or off.
        QAction* action = actions->add(animationsEditorOnly, QLatin1String(e.name), e.text,
            e.checkable, this, e.slot, enableSignals[e.enable]);
        // Tested before the action is added to the menu, so air_pos_left itself is already left
        // out.
        if (qstrcmp(e.name, "air_pos_left") == 0)
            inMenu = false;
        if (inMenu) {
            menu->addAction(action);
            menuActions.append({ e.name, action });
        }
        // Keeps the actions whose checked state is read or set later: workspace() depends on the
        // text mode action, playback on play and stop, and the box creation modes on the last two.
        const QByteArray name(e.name);
        if (name == "air_text_mode")
            textModeAct = action;
        else if (name == "air_play")
            playAct = action;
        else if (name == "air_stop")
            stopAct = action;
        else if (name == "air_clsn_add1")
            clsn1Act = action;
        else if (name == "air_clsn_add2")
            clsn2Act = action;
    }

    // Looks the action up by name in the action manager, so it works only for names already
    // registered by the loop above.
    auto addAction = [&](const char* name) {
        intf->addControl(QLatin1String(name),
            new QInterfaceControlAction(actions->fromName(QLatin1String(name))));
    };
    // The slot carries the user's change into the editor, the signal carries a value out to the
    // control, and the enable signal switches it on and off. Null leaves that direction out, as
    // for the plain labels.
    auto addWidget
        = [&](const char* name, QInterfaceControlType type, QTranslationID text, const char* slot,
              const char* signal, const char* enable, const void* data = nullptr) {
              intf->addControl(QLatin1String(name),
                  new QInterfaceControlWidget(type, text, this, slot, signal, enable, data));
          };
    const char* const animEnable = SIGNAL(enabled(bool));
    const char* const frameEnable = SIGNAL(frameEnabled(bool));
    const char* const newEnable = SIGNAL(enableNew(bool));
    const char* const transEnable = SIGNAL(transEnabled(bool));

    // Offers the menu's actions as controls too. The actions outside the menu are added by the two
    // addAction loops below, at the place where they belong among the widgets; adding them here as
    // well would register their names twice.
    for (const auto& named : menuActions)
        intf->addControl(QLatin1String(named.first), new QInterfaceControlAction(named.second));
    addWidget("air_sel", QControlScrollBar, noText, SLOT(selPosChanged(int)),
        SIGNAL(setSelPos(int)), nullptr);
    addWidget("air_sel_lb", QControlLabel, noText, nullptr, SIGNAL(setPosText(QString)), nullptr);
    addWidget("air_number_lb", QControlLabel, 169, nullptr, nullptr, nullptr);
    addWidget("air_number", QControlSpinBox, noText, SLOT(numChanged(int)), SIGNAL(setNumber(int)),
        animEnable, fullRange);
    addWidget("air_name_lb", QControlLabel, 170, nullptr, nullptr, nullptr);
    addWidget("air_name", QControlLineEdit, noText, SLOT(nameChanged(QString)),
        SIGNAL(setName(QString)), animEnable);
    addWidget("air_frame_lb", QControlLabel, 171, nullptr, nullptr, nullptr);
    addWidget("air_frame_sel", QControlScrollBar, noText, SLOT(frameSelPosChanged(int)),
        SIGNAL(setFrameSelPos(int)), nullptr);
    addWidget("air_frame_sel_lb", QControlLabel, noText, nullptr, SIGNAL(setFramePosText(QString)),
        nullptr);
    addWidget("air_frame_grp_lb", QControlLabel, 172, nullptr, nullptr, nullptr);
    addWidget("air_frame_grp", QControlSpinBox, noText, SLOT(frameGrpChanged(int)),
        SIGNAL(setFrameGrp(int)), frameEnable, itemRange);
    addWidget("air_frame_num_lb", QControlLabel, 173, nullptr, nullptr, nullptr);
    addWidget("air_frame_num", QControlSpinBox, noText, SLOT(frameNumChanged(int)),
        SIGNAL(setFrameNum(int)), frameEnable, itemRange);
    addWidget("air_frame_xaxis_lb", QControlLabel, 174, nullptr, nullptr, nullptr);
    addWidget("air_frame_xaxis", QControlSpinBox, noText, SLOT(frameXChanged(int)),
        SIGNAL(setFrameX(int)), frameEnable, fullRange);
    addWidget("air_frame_yaxis_lb", QControlLabel, 175, nullptr, nullptr, nullptr);
    addWidget("air_frame_yaxis", QControlSpinBox, noText, SLOT(frameYChanged(int)),
        SIGNAL(setFrameY(int)), frameEnable, fullRange);
    for (const char* name : { "air_pos_left", "air_pos_up", "air_pos_right", "air_pos_down" })
        addAction(name);
    addWidget("air_frame_time_lb", QControlLabel, 180, nullptr, nullptr, nullptr);
    addWidget("air_frame_time", QControlSpinBox, noText, SLOT(frameTimeChanged(int)),
        SIGNAL(setFrameTime(int)), frameEnable, fullRange);
    addWidget("air_frame_flip_lb", QControlLabel, 181, nullptr, nullptr, nullptr);
    addWidget("air_frame_flip", QControlComboBox, noText, SLOT(frameFlipChanged(int)),
        SIGNAL(setFrameFlip(int)), frameEnable, flipItems);
    addWidget("air_frame_trans_lb", QControlLabel, 182, nullptr, nullptr, nullptr);
    addWidget("air_frame_trans", QControlComboBox, noText, SLOT(frameTransChanged(int)),
        SIGNAL(setFrameTrans(int)), frameEnable, transItems);
    addWidget("air_frame_transsrc_lb", QControlLabel, 183, nullptr, nullptr, nullptr);
    addWidget("air_frame_transsrc", QControlSpinBox, noText, SLOT(frameSrcChanged(int)),
        SIGNAL(setFrameSrc(int)), transEnable, blendRange);
    addWidget("air_frame_transdst_lb", QControlLabel, 184, nullptr, nullptr, nullptr);
    addWidget("air_frame_transdst", QControlSpinBox, noText, SLOT(frameDstChanged(int)),
        SIGNAL(setFrameDst(int)), transEnable, blendRange);
    addWidget("air_frame_loop", QControlCheckBox, 185, SLOT(frameLoopChanged(bool)),
        SIGNAL(setFrameLoop(bool)), frameEnable);
    addWidget("air_frame_xscale_lb", QControlLabel, 186, nullptr, nullptr, newEnable);
    addWidget("air_frame_xscale", QControlDoubleSpinBox, noText, SLOT(frameScaleXChanged(double)),
        SIGNAL(setFrameScaleX(double)), newEnable, scaleRange);
    addWidget("air_frame_yscale_lb", QControlLabel, 187, nullptr, nullptr, newEnable);
    addWidget("air_frame_yscale", QControlDoubleSpinBox, noText, SLOT(frameScaleYChanged(double)),
        SIGNAL(setFrameScaleY(double)), newEnable, scaleRange);
    addWidget("air_frame_angle_lb", QControlLabel, 188, nullptr, nullptr, newEnable);
    addWidget("air_frame_angle", QControlDoubleSpinBox, noText, SLOT(frameAngleChanged(double)),
        SIGNAL(setFrameAngle(double)), newEnable);
    addWidget("air_frame_intp", QControlLabel, 189, nullptr, nullptr, newEnable);
    addWidget("air_frame_intp_offset", QControlCheckBox, 190, SLOT(frameIOffsetChanged(bool)),
        SIGNAL(setFrameIOffset(bool)), newEnable);
    addWidget("air_frame_intp_blend", QControlCheckBox, 191, SLOT(frameIBlendChanged(bool)),
        SIGNAL(setFrameIBlend(bool)), newEnable);
    addWidget("air_frame_intp_scale", QControlCheckBox, 192, SLOT(frameIScaleChanged(bool)),
        SIGNAL(setFrameIScale(bool)), newEnable);
    addWidget("air_frame_intp_angle", QControlCheckBox, 193, SLOT(frameIAngleChanged(bool)),
        SIGNAL(setFrameIAngle(bool)), newEnable);
    for (const char* name :
        { "air_prev_anim", "air_next_anim", "air_prev_frame", "air_next_frame" })
        addAction(name);

    QTranslationUnit::trMenu(menu, 140);
}

QAnimationsEditor::~QAnimationsEditor()
{
    delete txtWindow;
}

void QAnimationsEditor::reconfig()
{
    setTextEditorOptions(txtWindow->editor());
}

bool QAnimationsEditor::isModified()
{
    return anims && anims->isModified();
}

// The text mode action is the one place where the mode is kept; the clipboard, find, replace and
// cursor methods all branch on this answer. The null test covers a call made before the
// constructor has created the action.
QInterfaceWorkspaces QAnimationsEditor::workspace()
{
    return textModeAct && textModeAct->isChecked() ? QWorkspaceText : QWorkspaceAnimSprite;
}

QSyntaxTextEditor* QAnimationsEditor::textEditor()
{
    return anims ? anims->textEditor() : nullptr;
}

// Takes over the project and its list, or clears both for null. The signal links and the view are
// not touched here: activate() makes the links and refreshes the view from whatever is held at
// that time.
void QAnimationsEditor::setProject(QProject* p)
{
    project = p;
    anims = p ? p->animations() : nullptr;
    // The window checks and colours the text for the project's engine.
    if (p && p->definitions())
        if (QSyntaxProcessor* proc = txtWindow->document()->syntaxProcessor())
            if (proc->engineVersion() != p->definitions()->version())
                proc->setVersion(p->definitions()->version());
}

void QAnimationsEditor::retranslate(QTranslationUnit*)
{
    QTranslationUnit::trMenu(menu, 140);
    txtWindow->retranslate();
}

// Returned as a plain QObject because linkWhileActive ties the panel by signal names, which needs
// no class, while updateRange casts it to the real panel where it calls a member.
QObject* QAnimationsEditor::organizer() const
{
    return intf->extraEditor(QExtraOrganizer);
}

QObject* QAnimationsEditor::thumbnails() const
{
    return intf->extraEditor(QExtraThumbnails);
}

// The links the editor holds only while it is active: made once on
// activation, all cut on deactivation.
void QAnimationsEditor::linkWhileActive(bool on)
{
    // One helper both makes and cuts a link, so the list of links below is written once and the
    // two directions cannot drift apart. A null sender is passed over, which lets optional objects
    // such as the dialog be listed without a test.
    const auto link = [this, on](QObject* sender, const char* signal, const char* slot) {
        if (!sender)
            return;
        if (on)
            connectUnique(sender, signal, this, slot);
        else
            disconnect(sender, signal, this, slot);
    };
    // On deactivation the links cut are those of the list held at that moment, so anims must still
    // be the list that was linked.
    if (anims) {
        link(anims, SIGNAL(updated(bool)), SLOT(updated(bool)));
        if (QSyntaxTextEditor* doc = anims->textEditor())
            link(doc->document(), SIGNAL(modificationChanged(bool)), SLOT(modified(bool)));
    }
    link(renderer, SIGNAL(clsnModeExit()), SLOT(clsnModeExit()));
    link(renderer, SIGNAL(extraAxisChanged()), SLOT(extraAxisMoved()));
    link(renderer, SIGNAL(axisChanged(QPoint)), SLOT(axisChanged(QPoint)));
    link(renderer, SIGNAL(cursorChanged(QPoint)), SLOT(cursorChanged(QPoint)));
    link(animWork->extraDlg, SIGNAL(axisChanged(QPoint)), SLOT(extraAxisChanged(QPoint)));
    if (QObject* org = organizer()) {
        link(org, SIGNAL(changed(bool)), SLOT(orgChanged(bool)));
        link(org, SIGNAL(object(bool)), SLOT(orgObject(bool)));
        link(org, SIGNAL(itemClicked(int)), SLOT(definePos(int)));
    }
}

// Runs for an editor that becomes current and for one that does not. In the second case only the
// base class and the enabled state are brought up to date; links, panel and renderer are left to
// the current editor, since the renderer belongs to the workspace.
void QAnimationsEditor::activate(bool current)
{
    QTextDocumentEditor::activate(current);
    updateEnabled();
    if (!current)
        return;

    linkWhileActive(true);

    intf->switchExtraEditor(
        setting("show_organizer").toBool() ? QExtraOrganizer : QExtraThumbnails);

    renderer->lock(false);
    // Stays paused while mode, onion skin and selection are set one after another, and is released
    // by pause(false) further down. A return added in between would leave it paused.
    renderer->pause(true);
    renderer->setRenderMode(QRenderAnimation);
    QSpritesEditorData* data = QSpritesEditorData::of(project ? project->sprites() : nullptr);
    // Without sprite data the onion skin is switched off and its index set to 0, so the settings
    // of an earlier project do not remain.
    renderer->setOnionSkin(data && data->onionSkin, QSpriteEffect(setting("onion_effect").toInt()),
        setting("onion_opacity").toInt());
    renderer->setOnionIndex(data ? data->onionIndex : 0);
    updateRange();
    work->setEditor(textEditor());
    // In text mode updateRange may just have moved the caret to the selected animation, so the
    // caret is put back on the line cursorChanged remembered.
    if (workspace() == QWorkspaceText) {
        if (QSyntaxTextEditor* doc = textEditor())
            work->editor->setCurrentLine(doc->linePos);
    } else {
        updateCurrLine();
    }
    if (anims && anims->count() == 0)
        renderer->setIndex(0);
    renderer->pause(false);
    if (workspace() == QWorkspaceAnimSprite)
        renderer->update();
}

// Playback is stopped first: the loop in playChanged may still be on the call stack below this
// call, and it ends when it next tests its flag. The links go last, once nothing here needs them.
void QAnimationsEditor::deactivate()
{
    QTextDocumentEditor::deactivate();
    forceStop();
    txtWindow->hide();
    linkWhileActive(false);
}

// ---------------------------------------------------------------- selection

void QAnimationsEditor::updateEnabled()
{
    // An empty list has index 0 and count 0, so the comparison fails and the animation controls
    // are switched off.
    emit enabled(anims && anims->index() < anims->count());
}

// Fits the animation bar to the number of animations after the list has grown, shrunk or been
// replaced, pulls the index back into range, and selects anew. When the fifth of five animations
// is deleted, index 4 is no longer below count 4 and becomes 3.
void QAnimationsEditor::updateRange()
{
    if (auto* bar = qobject_cast<QScrollBar*>(intf->control(QStringLiteral("air_sel"), 0))) {
        const int count = anims ? int(anims->count()) : 0;
        {
            // Changing the range can move the bar, and its echo would select an animation before
            // the index is corrected. For an empty list the range is 0 to -1, which Qt reduces to
            // the single position 0.
            Guard g(guard);
            bar->setRange(0, count - 1);
            if (anims && int(anims->index()) >= count)
                anims->setIndex(count > 0 ? uint(count - 1) : 0);
            emit setSelPos(anims ? int(anims->index()) : 0);
        }
        // Called after the guard is gone, because selPosChanged returns at once while it is
        // raised.
        selPosChanged(anims ? int(anims->index()) : 0);
    }
    updateEnabled();
    // The panels take the call when they are the real ones (a stand-in has
    // no such member).
    if (auto* org = qobject_cast<QOrganizerEditor*>(organizer()))
        org->updateEnabled();
    if (auto* thumbs = qobject_cast<QThumbnailsEditor*>(thumbnails()))
        thumbs->updateEnabled();
}

// Makes the animation at this position the current one for the whole editor. The list and the
// renderer get the same index because later edits take the animation from the renderer, while
// insertions and deletions work with the list's index; if the two differed, a command could change
// an animation other than the one shown. Returns at once while the guard is raised.
void QAnimationsEditor::selPosChanged(int value)
{
    if (guard)
        return;
    switchToThisEditor();
    // A selection made during playback ends it, so the playback loop does not go on stepping
    // through the newly chosen animation.
    forceStop();
    if (anims)
        anims->setIndex(uint(value));
    renderer->setIndex(uint(value));
    QAnimation* a = renderer->currentAnimation();
    if (anims && value >= 0 && uint(value) < anims->count() && a) {
        // Every edit of the text comes here: a hidden window takes no copy
        // of the action (whose text may run to thousands of lines), and is
        // filled when shown.
        animChanged();
        uint frame;
        {
            Guard g(guard);
            emit setPosText(QStringLiteral("%1 / %2").arg(value + 1).arg(anims->count()));
            emit setNumber(a->number());
            emit setName(a->nameText());
            // The remembered frame index can lie past the end after frames were removed; the view
            // then starts from the first frame.
            frame = a->frameIndex() < a->frameCount() ? a->frameIndex() : 0;
            // Kept under the guard since a new range can move the frame bar, whose echo would show
            // a frame too early.
            updateFrameRange();
        }
        // The signal alone would not be enough: a Qt scroll bar reports only a change of value,
        // and two animations may both stand at frame 0. The direct call shows the frame in that
        // case too.
        emit setFrameSelPos(int(frame));
        frameSelPosChanged(int(frame));
    } else {
        updateFrameRange();
        txtWindow->setText(QString());
        // The frame controls would otherwise keep the last animation's.
        clearFrameControls();
        emit setPosText(QStringLiteral("0 / 0"));
        emit setNumber(0);
        emit setName(QString());
        updateCurrLine();
        renderer->update();
    }
}

// Selects a position clicked in the organizer. The bar reports nothing when it already stands
// there, so that case refreshes the selection directly. The old index is read before the signal
// goes out, because the bar's answer changes it.
void QAnimationsEditor::definePos(int pos)
{
    const int before = anims ? int(anims->index()) : 0;
    emit setSelPos(pos);
    if (pos == before && !guard)
        selPosChanged(pos);
}

// Refreshes all that is shown for the current index; frameAlign hands it to the alignment dialog
// as its callback.
void QAnimationsEditor::updateSel()
{
    switchToThisEditor();
    selPosChanged(anims ? int(anims->index()) : 0);
}

// Only the bar is moved; selPosChanged follows from its report, so bar, list and renderer stay in
// step.
void QAnimationsEditor::prevAnim()
{
    if (anims && anims->index() > 0)
        emit setSelPos(int(anims->index()) - 1);
}

// On the last animation this asks for a position equal to the count, which the bar holds back:
// with five animations its range ends at 4, so asking for 5 leaves it where it is.
void QAnimationsEditor::nextAnim()
{
    if (anims && anims->index() < anims->count())
        emit setSelPos(int(anims->index()) + 1);
}

// Answers a change of the list's text, whether typed, made by a slot here or undone. A changed
// number of animations needs a new bar range; otherwise selecting the same index again is enough.
void QAnimationsEditor::updated(bool countChanged)
{
    if (intf->currentEditor() != QEditorAnimations)
        return;
    // While boxes are being edited in the preview only the text window follows. Selecting anew
    // would set the renderer's animation and frame again in the middle of that edit.
    if (renderer->isEditingCLSN()) {
        animChanged();
        return;
    }
    // Holds updateCurrLine back during the refresh, so that typing in the text workspace does not
    // move the caret to the start of the frame after each change.
    lineFollow = false;
    if (countChanged)
        updateRange();
    else
        selPosChanged(anims ? int(anims->index()) : 0);
    lineFollow = true;
}

void QAnimationsEditor::modified(bool)
{
    intf->updateEditorName();
}

// A hidden text window is emptied rather than left with old text, which is why editText fills it
// before showing it.
void QAnimationsEditor::animChanged()
{
    QAnimation* a = renderer->currentAnimation();
    txtWindow->setText(txtWindow->isVisible() && a ? a->text() : QString());
}

// Brings the text workspace to the line of the current frame. Outside text mode, or while
// updated() is refreshing, it does nothing, so edit methods can call it without a test.
void QAnimationsEditor::updateCurrLine()
{
    if (workspace() != QWorkspaceText || !lineFollow)
        return;
    QAnimation* a = renderer->currentAnimation();
    if (!a)
        return;
    // An animation without a frame at its index is shown by its own first line instead.
    const QTextElement* e = a->frameAt(a->frameIndex());
    if (!e)
        e = a;
    // A negative line is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    work->editor->setCurrentLine(unsigned(std::max(e->firstLine(), 0)), QLineMiddle);
}

QOrganizableObject* QAnimationsEditor::orgObject(bool)
{
    return anims;
}

// After the organizer has changed the list, the renderer still holds the animation that was shown,
// possibly at another position. It is looked up by its number and only the bar is moved; under the
// guard selPosChanged does not run.
void QAnimationsEditor::orgChanged(bool)
{
    QAnimation* a = renderer->currentAnimation();
    if (!a || !anims)
        return;
    Guard g(guard);
    emit setSelPos(anims->find(0, QString::number(a->number())));
}

// Serves both workspaces. In text mode the point carries a line in x and a column in y, as they
// are stored here; in the preview it is a position in the picture.
void QAnimationsEditor::cursorChanged(QPoint pos)
{
    if (workspace() == QWorkspaceText) {
        QTextDocumentEditor::cursorChanged(pos);
        if (QSyntaxTextEditor* doc = textEditor()) {
            // Line, column and scroll position are kept with the document, and activate() hands
            // them back to the text editor when the user returns.
            doc->linePos.line = pos.x();
            doc->linePos.column = pos.y();
            doc->linePos.scroll = work->editor->verticalScrollBar()->value();
        }
        return;
    }
    intf->setStatusText(0, tr("Position: %1, %2").arg(pos.x()).arg(pos.y()));
    // The y value is given for the horizontal guide and x for the vertical one, since a horizontal
    // line is placed by its height.
    intf->setStatusText(1,
        tr("Horizontal guide: %1, Vertical guide: %2")
            .arg(renderer->guidePos().y())
            .arg(renderer->guidePos().x()));
    intf->setStatusText(2, QString());
}

// ---------------------------------------------------------------- frames

bool QAnimationsEditor::isVersion11() const
{
    return project && project->definitions() && project->definitions()->version() == version11;
}

bool QAnimationsEditor::workspaceActive() const
{
    return animWork->active;
}

// Fits the frame bar to the current animation, with the single position 0 when it has no frames or
// there is no animation. Changing the range can move the bar, so selPosChanged calls this under
// the guard when an animation is shown.
void QAnimationsEditor::updateFrameRange()
{
    if (auto* bar = qobject_cast<QScrollBar*>(intf->control(QStringLiteral("air_frame_sel"), 0))) {
        QAnimation* a = renderer->currentAnimation();
        bar->setRange(0, a ? int(a->frameCount()) - 1 : 0);
    }
    updateFrameEnabled();
}

// Source and destination are opened here for a frame of whatever blend mode; frameSelPosChanged
// runs later in a selection and closes them again for a frame without blending.
void QAnimationsEditor::updateFrameEnabled()
{
    QAnimation* a = renderer->currentAnimation();
    const bool f = a && a->frameIndex() < a->frameCount();
    emit frameEnabled(f);
    emit transEnabled(f);
    emit enableNew(f && isVersion11());
}

// Shows the sprite with the palette it belongs to. When the frame has no sprite, or the sprite no
// palette, the renderer keeps the one it has.
void QAnimationsEditor::setPaletteOfSprite()
{
    if (QSprite* s = renderer->currentSprite())
        if (QSpritePalette* pal = s->palette())
            renderer->setPalette(int(pal->index()));
}

// Sets the frame controls to zero when there is no frame to show. The guard matters here: without
// it each zero would come back through a change slot as an edit.
void QAnimationsEditor::clearFrameControls()
{
    Guard g(guard);
    emit setFramePosText(QStringLiteral("0 / 0"));
    emit setFrameGrp(0);
    emit setFrameNum(0);
    emit setFrameX(0);
    emit setFrameY(0);
    emit setFrameTime(0);
    emit setFrameFlip(0);
    emit setFrameTrans(0);
    emit setFrameSrc(0);
    emit setFrameDst(0);
    emit setFrameLoop(false);
    emit setFrameScaleX(0.0);
    emit setFrameScaleY(0.0);
    emit setFrameAngle(0.0);
    emit setFrameIBlend(false);
    emit setFrameIOffset(false);
    emit setFrameIScale(false);
    emit setFrameIAngle(false);
}

// The frame's counterpart of selPosChanged: stores the index in the animation and the renderer,
// then fills the controls from the frame. It does not stop playback, so the playback loop can move
// from frame to frame through the bar that ends here.
void QAnimationsEditor::frameSelPosChanged(int value)
{
    QAnimation* a = renderer->currentAnimation();
    if (!a || guard)
        return;
    switchToThisEditor();
    a->setFrameIndex(uint(value));
    renderer->setFrame(uint(value));
    QAnimationFrame* f = renderer->currentFrame();
    if (!f) {
        clearFrameControls();
        return;
    }
    // Summed in 64 bits: every time may be up to 2^31 - 1.
    qint64 ticks = 0;
    // Adds up the times through the shown frame, that frame included. For times 5, 3 and 4 the
    // second frame reads "2 / 3 - 8 ticks". A negative time on the way has no end to count to, so
    // the sum is given as -1.
    for (int i = 0; i <= value && uint(i) < a->frameCount(); ++i) {
        const int t = a->frameAt(uint(i))->time();
        if (t < 0) {
            ticks = -1;
            break;
        }
        ticks += t;
    }
    {
        // Each of these signals makes a control report a new value. Under the guard the change
        // slots ignore it, so showing a frame does not rewrite its text or mark the document
        // modified.
        Guard g(guard);
        emit setFramePosText(
            QStringLiteral("%1 / %2 - %3 ticks").arg(value + 1).arg(a->frameCount()).arg(ticks));
        emit setFrameGrp(f->spriteGroup());
        emit setFrameNum(f->spriteIndex());
        emit setFrameX(f->offsetX());
        emit setFrameY(f->offsetY());
        emit setFrameTime(f->time());
        emit setFrameFlip(int(f->flipFlags()));
        emit setFrameTrans(int(f->blend()));
        emit setFrameSrc(f->blendTarget().src());
        emit setFrameDst(f->blendTarget().dst());
        emit setFrameLoop(f->checkInterElem(QLoopStart));
        emit setFrameScaleX(f->scaleX());
        emit setFrameScaleY(f->scaleY());
        emit setFrameAngle(f->angle());
        emit setFrameIBlend(f->checkInterElem(QInterpolateBlend));
        emit setFrameIOffset(f->checkInterElem(QInterpolateOffset));
        emit setFrameIScale(f->checkInterElem(QInterpolateScale));
        emit setFrameIAngle(f->checkInterElem(QInterpolateAngle));
    }
    // Sent after the block because frameTransChanged sends the same signal from the echo of
    // setFrameTrans, even while the guard is raised; the last one sent decides.
    emit transEnabled(f->blend() != QBlendNone);
    setPaletteOfSprite();
    renderer->update();
    updateCurrLine();
}

// Goes through the bar, whose report leads to frameSelPosChanged.
void QAnimationsEditor::prevFrame()
{
    QAnimation* a = renderer->currentAnimation();
    if (a && a->frameIndex() > 0)
        emit setFrameSelPos(int(a->frameIndex()) - 1);
}

// May ask for a position equal to the frame count; as with nextAnim, the bar's range keeps it at
// the last frame.
void QAnimationsEditor::nextFrame()
{
    QAnimation* a = renderer->currentAnimation();
    if (a && a->frameIndex() < a->frameCount())
        emit setFrameSelPos(int(a->frameIndex()) + 1);
}

// The gate for the slots that write a typed value. It gives null while the guard is raised, when
// the value came from the editor itself, and while the editor is inactive, when the renderer may
// be showing something else. A slot that took the frame from the renderer directly would write
// echoes into the text.
QAnimationFrame* QAnimationsEditor::editableFrame() const
{
    return guard || !active ? nullptr : renderer->currentFrame();
}

// The same gate for properties of the whole animation, the number and the name.
QAnimation* QAnimationsEditor::editableAnimation() const
{
    return guard || !active ? nullptr : renderer->currentAnimation();
}

// Gives the renderer the same frame index again so that it takes up the frame's new sprite, which
// can bring another palette with it. The animation is asked for anew because the edit before this
// call may have changed what the renderer holds.
void QAnimationsEditor::reshowFrame()
{
    QAnimation* a = renderer->currentAnimation();
    if (!a)
        return;
    renderer->setFrame(a->frameIndex());
    setPaletteOfSprite();
    renderer->update();
}

void QAnimationsEditor::numChanged(int value)
{
    if (QAnimation* a = editableAnimation()) {
        a->setNumber(value);
        animChanged();
    }
}

void QAnimationsEditor::nameChanged(QString text)
{
    if (QAnimation* a = editableAnimation()) {
        a->setNameText(text);
        animChanged();
    }
}

void QAnimationsEditor::frameGrpChanged(int value)
{
    if (QAnimationFrame* f = editableFrame()) {
        f->setSpriteGroup(value);
        reshowFrame();
        animChanged();
    }
}

void QAnimationsEditor::frameNumChanged(int value)
{
    if (QAnimationFrame* f = editableFrame()) {
        f->setSpriteIndex(value);
        reshowFrame();
        animChanged();
    }
}

// The sprite stays the same, so only its place in the preview is updated, unlike a change of group
// or number.
void QAnimationsEditor::frameXChanged(int value)
{
    if (QAnimationFrame* f = editableFrame()) {
        f->setOffsetX(value);
        renderer->updatePos();
        animChanged();
    }
}

void QAnimationsEditor::frameYChanged(int value)
{
    if (QAnimationFrame* f = editableFrame()) {
        f->setOffsetY(value);
        renderer->updatePos();
        animChanged();
    }
}

// Moves the frame's offset along one axis per call: with a dx other than 0, dy is ignored, which
// suits the four arrow slots as each passes one of them. The frame is written directly, and the
// control is then told under the guard so that frameXChanged or frameYChanged does not write it
// again.
void QAnimationsEditor::moveBy(int dx, int dy)
{
    if (!active)
        return;
    QAnimationFrame* f = renderer->currentFrame();
    if (!f)
        return;
    // An offset at the end of the int range stays there.
    if (dx) {
        // The sum is made in 64 bits and brought back into the int range: 2147483647 moved right
        // by 1 stays 2147483647 instead of wrapping to a negative offset.
        const int x = saturatedInt(qint64(f->offsetX()) + dx);
        f->setOffsetX(x);
        Guard g(guard);
        emit setFrameX(x);
    } else {
        const int y = saturatedInt(qint64(f->offsetY()) + dy);
        f->setOffsetY(y);
        Guard g(guard);
        emit setFrameY(y);
    }
    renderer->updatePos();
    animChanged();
}

void QAnimationsEditor::axisLeft()
{
    moveBy(-1, 0);
}

void QAnimationsEditor::axisUp()
{
    moveBy(0, -1);
}

void QAnimationsEditor::axisRight()
{
    moveBy(1, 0);
}

void QAnimationsEditor::axisDown()
{
    moveBy(0, 1);
}

// A property of the shown frame typed into its control: written to the
// text, then the view redrawn with it.
void QAnimationsEditor::editShownFrame(const std::function<void(QAnimationFrame*)>& edit)
{
    // The edit runs before the redraw, so an edit that also sets a value in the renderer is
    // visible at once. The text window is refreshed last, when the frame's text already holds the
    // new value.
    if (QAnimationFrame* f = editableFrame()) {
        edit(f);
        renderer->update();
        animChanged();
    }
}

// The time does not alter the still picture, so nothing is redrawn.
void QAnimationsEditor::frameTimeChanged(int value)
{
    if (QAnimationFrame* f = editableFrame()) {
        f->setTime(value);
        animChanged();
    }
}

void QAnimationsEditor::frameFlipChanged(int index)
{
    if (QAnimationFrame* f = editableFrame()) {
        f->setFlipFlags(uint(index));
        // Setting the same frame again makes the renderer take over the new flags before it draws.
        // A frame without a parent falls back to index 0.
        renderer->setFrame(f->parent() ? f->parent()->frameIndex() : 0);
        renderer->update();
        animChanged();
    }
}

void QAnimationsEditor::frameTransChanged(int index)
{
    // Source and destination are values of the additive mode, so they open with it. This runs for
    // echoes as well, while the edit below is held back by editableFrame.
    emit transEnabled(index == QBlendAdd);
    editShownFrame([&](QAnimationFrame* f) { f->setBlend(QAnimationFrameBlend(index)); });
}

// The value is set twice: in the frame, for the text, and in the renderer, which draws from its
// own copy. Playback changes only that copy, so interpolated values do not reach the text.
void QAnimationsEditor::frameSrcChanged(int value)
{
    editShownFrame([&](QAnimationFrame* f) {
        f->setBlendSource(short(value));
        renderer->blendSrc = short(value);
    });
}

void QAnimationsEditor::frameDstChanged(int value)
{
    editShownFrame([&](QAnimationFrame* f) {
        f->setBlendDestination(short(value));
        renderer->blendDst = short(value);
    });
}

// The mark does not change the still picture. playChanged reads it when it arrives at the frame
// and takes that frame as the place to return to.
void QAnimationsEditor::frameLoopChanged(bool checked)
{
    if (QAnimationFrame* f = editableFrame())
        f->setInterElem(QLoopStart, checked);
}

void QAnimationsEditor::frameScaleXChanged(double value)
{
    editShownFrame([&](QAnimationFrame* f) {
        f->setScaleX(value);
        renderer->frameScaleX = value;
    });
}

void QAnimationsEditor::frameScaleYChanged(double value)
{
    editShownFrame([&](QAnimationFrame* f) {
        f->setScaleY(value);
        renderer->frameScaleY = value;
    });
}

// The text keeps the angle as typed, while the renderer gets the value after truncatedAngle, as it
// does during playback.
void QAnimationsEditor::frameAngleChanged(double value)
{
    editShownFrame([&](QAnimationFrame* f) {
        f->setAngle(value);
        renderer->frameAngle = truncatedAngle(value);
    });
}

// The four interpolation marks work on the way towards this frame: playChanged tests them on the
// next frame, not on the one being shown. The still picture does not depend on them.
void QAnimationsEditor::frameIBlendChanged(bool checked)
{
    if (QAnimationFrame* f = editableFrame())
        f->setInterElem(QInterpolateBlend, checked);
}

void QAnimationsEditor::frameIOffsetChanged(bool checked)
{
    if (QAnimationFrame* f = editableFrame())
        f->setInterElem(QInterpolateOffset, checked);
}

void QAnimationsEditor::frameIScaleChanged(bool checked)
{
    if (QAnimationFrame* f = editableFrame())
        f->setInterElem(QInterpolateScale, checked);
}

void QAnimationsEditor::frameIAngleChanged(bool checked)
{
    if (QAnimationFrame* f = editableFrame())
        f->setInterElem(QInterpolateAngle, checked);
}

// Shows an axis reported by the renderer, such as one moved in the preview. Only the controls are
// set here; the guard keeps them from writing the value to the frame.
void QAnimationsEditor::axisChanged(QPoint axis)
{
    Guard g(guard);
    emit setFrameX(axis.x());
    emit setFrameY(axis.y());
}

// The dialog and the preview both hold the extra axis. This takes the dialog's value to the
// renderer, and extraAxisMoved carries the renderer's value back to the dialog.
void QAnimationsEditor::extraAxisChanged(QPoint axis)
{
    if (!workspaceActive())
        return;
    renderer->extraAxis = axis;
    renderer->updatePos();
}

void QAnimationsEditor::extraAxisMoved()
{
    if (workspaceActive() && animWork->extraDlg)
        animWork->extraDlg->changeAxis(renderer->extraAxis);
}

// Inserts a frame behind the current one, or as the first of an empty animation.
void QAnimationsEditor::frameAdd()
{
    switchToThisEditor();
    forceStop();
    QAnimation* a = renderer->currentAnimation();
    if (!a)
        return;
    const uint pos = a->frameCount() == 0 ? 0 : a->frameIndex() + 1;
    // The index is moved before the insertion, so that the refresh set off by the change already
    // selects the new frame. With three frames and index 1, the new frame gets position 2 and is
    // shown.
    a->setFrameIndex(pos);
    a->insertFrame(pos);
    updateCurrLine();
}

// The confirmation depends on a setting and comes before anything is changed, so a refusal leaves
// the list and playback as they were.
void QAnimationsEditor::frameDel()
{
    QAnimationFrame* f = renderer->currentFrame();
    QAnimation* a = renderer->currentAnimation();
    if (!f || !a)
        return;
    if (setting("confirm_delete").toBool()
        && QPrompt::question(intf->mainWindow(), QTranslationUnit::trText(154),
               tr("Do you really want to delete the frame?"), QPrompt::Yes | QPrompt::No,
               QPrompt::Yes)
            != QPrompt::Yes)
        return;
    switchToThisEditor();
    // Deleting the last of several frames moves the index to the one before it, from 3 to 2 with
    // four frames. In other positions the index stays and falls on the frame that moves up.
    if (a->frameIndex() + 1 == a->frameCount())
        a->setFrameIndex(a->frameCount() - 2);
    f->remove(false);
    updateCurrLine();
}

// Gives every frame after the current one a value of the current frame, in
// one change of the text; false when there is no frame after it.
bool QAnimationsEditor::copyToFollowingFrames(
    const std::function<void(QAnimationFrame* to, const QAnimationFrame* from)>& copy)
{
    QAnimation* a = renderer->currentAnimation();
    // With fewer than two frames there is nothing to copy to, and no empty change is opened.
    if (!a || a->frameCount() < 2)
        return false;
    QAnimationFrame* c = a->frameAt(a->frameIndex());
    if (!c)
        return false;
    switchToThisEditor();
    // Every beginChange needs its endChange, so no return may be added between the two. The
    // bracket lets the views see one change instead of one for each frame.
    anims->beginChange();
    for (uint i = a->frameIndex() + 1; i < a->frameCount(); ++i)
        copy(a->frameAt(i), c);
    anims->endChange();
    return true;
}

void QAnimationsEditor::frameAllTime()
{
    if (copyToFollowingFrames([](QAnimationFrame* to, const QAnimationFrame* from) {
            to->setTime(from->time());
        }))
        updateCurrLine();
}

void QAnimationsEditor::frameAllFlip()
{
    if (!copyToFollowingFrames([](QAnimationFrame* to, const QAnimationFrame* from) {
            to->setFlipFlags(from->flipFlags());
        }))
        return;
    // The view lets go of an animation that leaves the list meanwhile.
    if (QAnimation* a = renderer->currentAnimation())
        renderer->setFrame(a->frameIndex());
    renderer->update();
    updateCurrLine();
}

void QAnimationsEditor::frameAllTrans()
{
    if (copyToFollowingFrames([](QAnimationFrame* to, const QAnimationFrame* from) {
            to->setBlend(from->blend(), from->blendTarget());
        }))
        updateCurrLine();
}

void QAnimationsEditor::frameAlign()
{
    switchToThisEditor();
    QEditDialogs::instance()->alignAnimations(intf->mainWindow(), anims, [this] { updateSel(); });
    updateCurrLine();
}

// The two creation modes exclude each other. The other action is unchecked under the guard,
// because its slot would otherwise report a mode switched off to the renderer and could end the
// one being started.
void QAnimationsEditor::clsnAdd1Changed(bool checked)
{
    if (guard)
        return;
    switchToThisEditor();
    {
        Guard g(guard);
        clsn2Act->setChecked(false);
    }
    renderer->clsnCreationMode(checked, QClsn1);
}

void QAnimationsEditor::clsnAdd2Changed(bool checked)
{
    if (guard)
        return;
    switchToThisEditor();
    {
        Guard g(guard);
        clsn1Act->setChecked(false);
    }
    renderer->clsnCreationMode(checked, QClsn2);
}

// The renderer has left the creation mode by itself, so only the two actions are brought in line.
// The guard keeps their slots from calling the renderer again.
void QAnimationsEditor::clsnModeExit()
{
    Guard g(guard);
    clsn1Act->setChecked(false);
    clsn2Act->setChecked(false);
}

void QAnimationsEditor::clsnDel()
{
    switchToThisEditor();
    renderer->removeCLSNs();
}

void QAnimationsEditor::clsnSwType()
{
    switchToThisEditor();
    renderer->changeCLSNType(false);
}

void QAnimationsEditor::clsnSwDef()
{
    switchToThisEditor();
    renderer->changeCLSNType(true);
}

// Goes through all four box types, 0 to 3; a type for which the frame has no boxes gives null and
// is skipped. Opening a change is left to the callers, so that one bracket can cover a whole
// animation.
void QAnimationsEditor::removeBoxes(QAnimationFrame* frame)
{
    for (int t = 0; t < 4; ++t)
        if (QCollisionBoxes* b = frame->collisionBoxes(QCollisionBoxType(t)))
            b->remove(false);
}

void QAnimationsEditor::clsnDelAll()
{
    switchToThisEditor();
    QAnimationFrame* f = renderer->currentFrame();
    if (!f)
        return;
    anims->beginChange();
    removeBoxes(f);
    anims->endChange();
    updateCurrLine();
}

// One bracket covers all frames, so the removal is a single change however many frames the
// animation has.
void QAnimationsEditor::clsnDelAllAnim()
{
    switchToThisEditor();
    QAnimation* a = renderer->currentAnimation();
    if (!a || !renderer->currentFrame())
        return;
    anims->beginChange();
    for (uint i = 0; i < a->frameCount(); ++i)
        removeBoxes(a->frameAt(i));
    anims->endChange();
    updateCurrLine();
}

// Copies the boxes as text: the lines selected in the previous frame are written over the box
// selection of the current one. The first frame has none before it, and a previous frame without
// box lines leaves the current boxes as they are.
void QAnimationsEditor::clsnPrev()
{
    QAnimation* a = renderer->currentAnimation();
    if (!a || a->frameIndex() == 0 || a->frameIndex() >= a->frameCount())
        return;
    switchToThisEditor();
    const QString text = a->frameAt(a->frameIndex() - 1)->selectBoxes().selectedText();
    if (!text.isEmpty()) {
        QElementTextCursor c = a->frameAt(a->frameIndex())->selectBoxes();
        c.insertText(text);
    }
    updateCurrLine();
}

// Copies the current frame's boxes to the other frames of the list that show the same picture.
// Frames are compared by image data rather than by sprite numbers, so two numbers that share one
// image count as the same. The boxes are shifted to stay in the same place on the picture.
void QAnimationsEditor::clsnAllInst()
{
    QAnimationFrame* c = renderer->currentFrame();
    if (!c || !anims)
        return;
    if (QPrompt::question(intf->mainWindow(), tr("Confirmation"),
            tr("Do you really want to replicate the CLSNs of the current frame in all instances "
               "of it? All existing CLSNs in these frames will be replaced."),
            QPrompt::Yes | QPrompt::No, QPrompt::No)
        != QPrompt::Yes)
        return;
    switchToThisEditor();
    // Without a sprite there is no image to compare, and image-less sprites
    // are not instances of one another.
    QSprite* s = renderer->currentSprite();
    QSprites* sprites = project ? project->sprites() : nullptr;
    if (!s || !s->imageData() || !sprites)
        return;
    // In 64 bits: offsets and boxes of a file reach the ends of the int
    // range, where a moved box stops.
    const qint64 dx = qint64(c->offsetX()) - s->offsetX();
    const qint64 dy = qint64(c->offsetY()) - s->offsetY();
    // Moves each edge by itself and stops it at the ends of the int range, so a box at the border
    // becomes smaller instead of wrapping round. The two corners include right and bottom, as
    // QRect defines them, so an ordinary box keeps its size.
    auto moved = [](const QRect& r, qint64 ex, qint64 ey) {
        return QRect(QPoint(saturatedInt(r.left() + ex), saturatedInt(r.top() + ey)),
            QPoint(saturatedInt(r.right() + ex), saturatedInt(r.bottom() + ey)));
    };
    // A frame shows the first sprite under its numbers. Found once for every
    // number rather than by a scan of the archive at every frame, which made
    // the replication cost frames times sprites.
    const QSpriteFinder firstUnder(sprites);
    anims->beginChange();
    for (uint ai = 0; ai < anims->count(); ++ai) {
        QAnimation* a = anims->at(ai);
        for (uint fi = 0; fi < a->frameCount(); ++fi) {
            QAnimationFrame* f = a->frameAt(fi);
            // The current frame is the source; removing its boxes would leave nothing to copy to
            // the frames after it.
            if (f == c)
                continue;
            // A frame whose numbers name no sprite has no image to compare and keeps its boxes.
            const QSprite* fs = firstUnder.find(f->spriteGroup(), f->spriteIndex());
            if (!fs || fs->imageData() != s->imageData())
                continue;
            // How much further this frame's picture is moved than the source's. With source offset
            // 10 and sprite offset 4, dx is 6; with frame offset 25 and sprite offset 9 the value
            // is 16, so ex is 16 - 6 = 10 and a box edge at 3 goes to 13.
            const qint64 ex = qint64(f->offsetX()) - fs->offsetX() - dx;
            const qint64 ey = qint64(f->offsetY()) - fs->offsetY() - dy;
            for (int t = 0; t < 4; ++t) {
                const auto type = QCollisionBoxType(t);
                // Old boxes go even when the source has none of this type, so that the frame ends
                // up with the source's set and not a mixture.
                if (QCollisionBoxes* old = f->collisionBoxes(type))
                    old->remove(false);
                QCollisionBoxes* source = c->collisionBoxes(type);
                if (!source || source->count() == 0)
                    continue;
                // The first box goes in through the frame, since the list of this type was just
                // removed, and the rest are added to the list the first one now belongs to. If the
                // first cannot be inserted, the others are left out.
                QCollisionBox* first = f->insertBox(type, moved(source->at(0)->rect(), ex, ey));
                QCollisionBoxes* target = first ? first->parent() : nullptr;
                for (uint b = 1; target && b < source->count(); ++b)
                    target->insert(moved(source->at(b)->rect(), ex, ey));
            }
        }
    }
    anims->endChange();
}

// ---------------------------------------------------------------- playback

void QAnimationsEditor::playChanged(bool)
{
    // Plays the animation in a loop that lasts until the playing flag is cleared. Each pass
    // handles events, so stop, a new selection or deactivation can clear the flag from inside the
    // loop. The same flag turns away a second call that arrives during those events and would nest
    // another loop.
    if (guard || !renderer->currentFrame() || playing)
        return;
    switchToThisEditor();
    {
        Guard g(guard);
        playAct->setChecked(true);
        stopAct->setChecked(false);
    }
    // The frame controls stay closed during playback, as the shown frame changes under them;
    // stopChanged opens them again.
    emit frameEnabled(false);
    emit transEnabled(false);

    playing = true;
    QElapsedTimer clock;
    clock.start();
    QAnimationFrame* next = nextFrm(renderer->currentAnimation(), -1);
    int tick = 0;
    // Stays -1 until a frame marked as loop start is reached. At the end of an animation without
    // such a mark, -1 is sent to the frame bar, whose lowest value is 0, so playback begins again
    // at the first frame.
    int loopStart = -1;
    float rate = 60.0f;
    float carry = 0.0f;
    int ticksCounted = 0;
    qint64 msCounted = 0;
    while (playing) {
        QAnimationFrame* f = renderer->currentFrame();
        QAnimation* a = renderer->currentAnimation();
        if (f && a && tick == f->time()) {
            // Read before the signal goes out, because the bar's report runs frameSelPosChanged,
            // which makes another frame the current one.
            const uint index = f->index();
            emit setFrameSelPos(index + 1 < a->frameCount() ? int(index) + 1 : loopStart);
            next = nextFrm(renderer->currentAnimation(), loopStart);
            // The rest of this pass already shows the new frame, so it counts as its first tick. A
            // frame of time 4 gets this pass and those with ticks 1, 2 and 3; at tick 4 the next
            // step follows.
            tick = 1;
            QAnimationFrame* now = renderer->currentFrame();
            if (now && now->checkInterElem(QLoopStart) && renderer->currentAnimation())
                loopStart = int(renderer->currentAnimation()->frameIndex());
        } else if (next && f && f->time() > 0) {
            // A frame of time 0 or -1 is never left: there is nothing to move
            // towards, and the steps would divide by it.
            const int t = f->time();
            const int k = tick;
            bool changed = false;
            if (next->checkInterElem(QInterpolateBlend)) {
                // Whole-number steps, cut off by the division: from 0 to 256 in 10 ticks the step
                // is 25, which gives 225 at tick 9. What is missing is made up when the next frame
                // sets its own values.
                const int stepSrc = (next->blendTarget().src() - f->blendTarget().src()) / t;
                const int stepDst = (next->blendTarget().dst() - f->blendTarget().dst()) / t;
                renderer->blendSrc = short(f->blendTarget().src() + k * stepSrc);
                renderer->blendDst = short(f->blendTarget().dst() + k * stepDst);
                changed = true;
            }
            if (next->checkInterElem(QInterpolateAngle)) {
                // The step keeps its fraction while the starting angle is cut to a whole number.
                // From 10.5 to 20.5 in 4 ticks the step is 2.5, so at tick 2 the value passed on
                // is 10 + 5 = 15.
                const double step = (next->angle() - f->angle()) / t;
                renderer->frameAngle = truncatedAngle(std::trunc(f->angle()) + k * step);
                changed = true;
            }
            // The step is rounded once and then multiplied, so the sprite moves by equal whole
            // pixels. From 0 to 11 in 4 ticks the step is 2.75, rounded to 3, and the positions
            // are 3, 6 and 9 before the next frame sets 11.
            if (next->checkInterElem(QInterpolateOffset)) {
                // In 64 bits: the two offsets may lie at both ends of the
                // int range.
                const qint64 sx = roundHalfUp((double(next->offsetX()) - double(f->offsetX())) / t);
                const qint64 sy = roundHalfUp((double(next->offsetY()) - double(f->offsetY())) / t);
                renderer->setAxis(QPoint(
                    saturatedInt(f->offsetX() + k * sx), saturatedInt(f->offsetY() + k * sy)));
                changed = true;
            }
            if (next->checkInterElem(QInterpolateScale)) {
                // No rounding here: from 1.0 to 2.0 in 4 ticks, tick 1 shows 1.25. The fields
                // belong to the renderer, so the frame's own scale is not changed.
                renderer->frameScaleX = f->scaleX() + k * (next->scaleX() - f->scaleX()) / t;
                renderer->frameScaleY = f->scaleY() + k * (next->scaleY() - f->scaleY()) / t;
                changed = true;
            }
            if (changed)
                renderer->update();
            ++tick;
        } else {
            ++tick;
        }
        // An optional call made once in each pass, after the frame has been stepped and before
        // events are handled.
        if (tickHook)
            tickHook();
        intf->setStatusText(0, tr("%1 FPS").arg(double(rate)));
        // Slots run from here while the loop is still on the stack, and they may change the
        // selection or the text. That is why the current frame and animation are asked for again
        // at the top of each pass.
        QCoreApplication::processEvents();

        // A tick lasts 16.67 ms, a sixtieth of a second, plus what the last pass left over. After
        // a pass of 18 ms the carry is -1.33, so the next target is 15.33 ms. After a long delay
        // the target turns negative and passes run without a pause until the lost time is made up.
        const float target = carry + 16.666666f;
        if (target > float(clock.elapsed()))
            sleeper(static_cast<unsigned long>(target - float(clock.elapsed())));
        const qint64 dt = clock.restart();
        carry = target - float(dt);
        ++ticksCounted;
        msCounted += dt;
        if (msCounted > 999) {
            // The rate is an average over at least 1000 ms, which keeps the display steady: 60
            // passes in 1002 ms give about 59.88. Until the first second is over, the initial 60
            // is shown.
            rate = float(ticksCounted) * 1000.0f / float(msCounted);
            ticksCounted = 0;
            msCounted = 0;
        }
    }
}

// Clearing the flag does not leave the loop at once: this usually runs inside its processEvents
// call, and the loop finishes its pass before it tests the flag. The two actions are set under the
// guard so that their slots do not answer.
void QAnimationsEditor::stopChanged(bool)
{
    if (guard)
        return;
    {
        Guard g(guard);
        playAct->setChecked(false);
        stopAct->setChecked(true);
    }
    playing = false;
    emit frameEnabled(true);
    QAnimationFrame* f = renderer->currentFrame();
    emit transEnabled(f && f->blend() == QBlendAdd);
}

// Leaves playback stopped when it returns. If the stop action was not checked, stopChanged is
// called directly and does not depend on the action's own signal. It has to run outside the guard,
// where stopChanged would return without clearing the flag.
void QAnimationsEditor::forceStop()
{
    const bool wasChecked = stopAct->isChecked();
    stopAct->setChecked(true);
    if (!wasChecked)
        stopChanged(true);
}

// ---------------------------------------------------------------- list

void QAnimationsEditor::add()
{
    switchToThisEditor();
    forceStop();
    if (!anims)
        return;
    // Taken before the dialog; for an empty list the new animation goes to position 0 and the
    // dialog starts from number 0, otherwise from the number of the animation shown.
    const bool empty = anims->count() == 0;
    QAnimation* held = renderer->currentAnimation();
    GtoToDlg dlg(intf->mainWindow(), !empty && held ? held->number() : 0);
    if (dlg.exec() != QDialog::Accepted)
        return;
    anims->beginChange();
    const uint pos = empty ? 0 : anims->index() + 1;
    // The index is set first and may for a moment lie one past the end; the refresh after
    // endChange then finds the new animation selected.
    anims->setIndex(pos);
    // A new animation gets one frame at once, inside the same change, so the frame controls have
    // something to work on.
    if (QAnimation* a = anims->insert(pos, dlg.getValue()))
        a->addFrame();
    anims->endChange();
    updateCurrLine();
}

// The index is left alone, so the animation that followed moves into the place of the deleted one.
// When the last was deleted, updateRange pulls the index back by one.
void QAnimationsEditor::del()
{
    forceStop();
    if (!anims || anims->index() >= anims->count())
        return;
    if (setting("confirm_delete").toBool()
        && QPrompt::question(intf->mainWindow(), QTranslationUnit::trText(147),
               tr("Do you really want to delete the animation?"), QPrompt::Yes | QPrompt::No,
               QPrompt::Yes)
            != QPrompt::Yes)
        return;
    switchToThisEditor();
    anims->remove(anims->index());
    updateCurrLine();
}

void QAnimationsEditor::duplicate()
{
    forceStop();
    if (!anims || anims->index() >= anims->count())
        return;
    const uint p = anims->index();
    switchToThisEditor();
    anims->setIndex(p + 1);
    // Remains -1 when the user wants no new number or leaves the number dialog; the copy is made
    // in both cases, right behind the original.
    int number = -1;
    if (QPrompt::question(intf->mainWindow(), QTranslationUnit::trText(148),
            tr("Do you want to define a new number?"), QPrompt::Yes | QPrompt::No, QPrompt::Yes)
        == QPrompt::Yes) {
        QAnimation* held = renderer->currentAnimation();
        GtoToDlg dlg(intf->mainWindow(), held ? held->number() : 0);
        if (dlg.exec() == QDialog::Accepted)
            number = dlg.getValue();
    }
    anims->duplicate(p, number);
    updateCurrLine();
}

void QAnimationsEditor::editText()
{
    forceStop();
    switchToThisEditor();
    if (QAnimation* a = renderer->currentAnimation()) {
        txtWindow->setText(a->text());
        txtWindow->show();
    }
}

// Replaces the current animation by the text from the window and returns to the frame that was
// shown, unless the text has given the animation another number.
void QAnimationsEditor::updateFromText(QString text)
{
    switchToThisEditor();
    QAnimation* a = renderer->currentAnimation();
    if (!a || text.isEmpty() || !anims)
        return;
    // Both values are taken before setText, after which the old object is no longer used.
    const uint frame = a->frameIndex();
    const int number = a->number();
    a->setText(text);
    // setText builds a new animation object even for an unchanged header;
    // the one now at the current position counts as the same animation when
    // its number is unchanged.
    QAnimation* now = anims->at(anims->index());
    if (!now || now->number() != number)
        return;
    now->setFrameIndex(frame);
    {
        Guard g(guard);
        // The bar is moved under the guard, and the direct call below then shows the frame whether
        // or not the bar had to move.
        emit setFrameSelPos(int(frame));
    }
    frameSelPosChanged(int(frame));
    updateCurrLine();
}

// The action already has its new state, and workspace() reads it; switching to the same editor
// again is what brings up the other workspace.
void QAnimationsEditor::txtModeChanged(bool)
{
    intf->switchEditor(QEditorAnimations);
}

// Text mode has to be on before the switch, because a line and column have a meaning only in the
// text workspace. The base class then moves the cursor.
void QAnimationsEditor::navigateTo(int file, int column, int line)
{
    textModeAct->setChecked(true);
    intf->switchEditor(QEditorAnimations);
    QTextDocumentEditor::navigateTo(file, column, line);
}

// Selected boxes have precedence: when the renderer has boxes to copy, only they are cut, and
// otherwise the whole animation is. In both cases the copy is made before the removal.
void QAnimationsEditor::cut()
{
    if (workspace() == QWorkspaceText) {
        QTextDocumentEditor::cut();
        return;
    }
    if (renderer->copyCLSNs()) {
        renderer->removeCLSNs();
        return;
    }
    if (!anims || anims->index() >= anims->count())
        return;
    anims->copy(anims->index());
    anims->remove(anims->index());
    updateRange();
}

void QAnimationsEditor::copy()
{
    if (workspace() == QWorkspaceText) {
        QTextDocumentEditor::copy();
        return;
    }
    if (renderer->copyCLSNs())
        return;
    if (anims && anims->index() < anims->count())
        anims->copy(anims->index());
}

void QAnimationsEditor::paste()
{
    if (workspace() == QWorkspaceText) {
        QTextDocumentEditor::paste();
        return;
    }
    // Boxes are tried first. When the renderer takes them, showing the same frame again refreshes
    // the controls and the preview, and no animation is pasted.
    if (QAnimation* a = renderer->currentAnimation())
        if (renderer->pasteCLSNs()) {
            frameSelPosChanged(int(a->frameIndex()));
            return;
        }
    if (!anims)
        return;
    // An animation is pasted behind the current one, or at 0 into an empty list, and the index
    // already points at that place when the text changes.
    const uint pos = anims->count() == 0 ? 0 : anims->index() + 1;
    anims->setIndex(pos);
    anims->paste(pos);
    updateRange();
}

// ---------------------------------------------------------------- files

namespace {

// The text has to contain %1, which is replaced by the path written with the platform's own
// separators.
void warnFile(QWidget* parent, const QString& title, const QString& text, const QString& path)
{
    QPrompt::warning(parent, title, text.arg(QDir::toNativeSeparators(path)));
}

} // namespace

// When the user keeps unsaved changes, canDiscard returns false and nothing is touched. Afterwards
// updateRange puts the controls into the state of an empty list.
void QAnimationsEditor::clear()
{
    if (!anims || !anims->canDiscard())
        return;
    switchToThisEditor();
    renderer->reset();
    anims->clear();
    updateRange();
}

void QAnimationsEditor::open()
{
    if (!anims || !anims->canDiscard())
        return;
    // The file dialog runs its own event loop, during which the project can be switched or closed.
    // The guarded pointer turns null if the list is destroyed, and the check below compares it
    // with the list held by then.
    const QPointer<QAnimations> asked(anims);
    const QString path
        = QStdDialogs::getOpenFileName(intf->mainWindow(), QTranslationUnit::trText(142),
            project->folders.value(QStringLiteral("proj_path")), QString::fromLatin1(airSaveExt));
    // The user agreed to discard this list only.
    if (path.isEmpty() || !stillShown(asked, anims))
        return;
    switchToThisEditor();
    if (!anims->fromFile(path, uint(setting("default_codepage").toInt()), false))
        warnFile(intf->mainWindow(), QTranslationUnit::trText(142),
            tr("The file \"%1\" could not be read."), path);
    anims->setIndex(0);
    updateRange();
}

// Without a file name, or when the file no longer exists on disk, the user is asked for a place
// through saveAs instead of the old path being written anew.
void QAnimationsEditor::save()
{
    if (!anims)
        return;
    QSyntaxTextEditor* doc = anims->textEditor();
    if (!doc || doc->fileName().isEmpty() || !QFileInfo::exists(doc->fileName())) {
        saveAs();
        return;
    }
    if (!anims->canSave(0))
        return;
    switchToThisEditor();
    if (!anims->save())
        warnFile(intf->mainWindow(), QTranslationUnit::trText(143),
            tr("The file \"%1\" could not be written."), doc->fileName());
    selPosChanged(int(anims->index()));
}

void QAnimationsEditor::saveAs()
{
    if (!anims || !anims->canSave(0))
        return;
    switchToThisEditor();
    const QPointer<QAnimations> asked(anims);
    const QString path
        = intf->saveFileName(QProjectFileAir, project->folders.value(QStringLiteral("proj_path")));
    if (path.isEmpty() || !stillShown(asked, anims))
        return;
    // Engine version 0 is saved without UTF-8, and the && then skips the question to the interface
    // altogether; the same holds for a project without definitions.
    const bool utf8
        = project->definitions() && project->definitions()->version() != 0 && intf->saveAsUnicode();
    if (!anims->toFile(path, utf8, false))
        warnFile(intf->mainWindow(), QTranslationUnit::trText(143),
            tr("The file \"%1\" could not be written."), path);
    selPosChanged(int(anims->index()));
}

// ---------------------------------------------------------------- GIF, find

QString QAnimationsEditor::gifPath() const
{
    // Tries the project's GIF folder, the project's own folder, then the two folders from the
    // general settings, and takes the first that is not empty. Without a project only the settings
    // are left.
    const QString gif = QStringLiteral("gif_path");
    const QString proj = QStringLiteral("proj_path");
    for (const QString& path : { project ? project->folders.value(gif) : QString(),
             project ? project->folders.value(proj) : QString(), setting("gif_path").toString(),
             setting("proj_path").toString() })
        if (!path.isEmpty())
            return path;
    return QString();
}

void QAnimationsEditor::saveGIF()
{
    forceStop();
    switchToThisEditor();
    QAnimation* a = renderer->currentAnimation();
    const QString title = QTranslationUnit::trText(150);
    if (!a || a->frameCount() == 0) {
        QPrompt::warning(intf->mainWindow(), title, tr("You can't save an empty animation as GIF."),
            QPrompt::Ok);
        return;
    }
    const QString name = getSaveFileNameWithExtension(intf->mainWindow(), title, gifPath(),
        QStringLiteral("Graphics Interchange Format (*.gif)"));
    if (name.isEmpty())
        return;
    // The chosen folder is stored in the project, where gifPath looks first, so the next export
    // starts there.
    project->folders.setPath(QStringLiteral("gif_path"), QFileInfo(name).absolutePath());
    // The leading :: calls the free function; without it the name would mean this member, which
    // takes no arguments.
    if (!::saveGIF(name, anims, project->sprites(), int(anims->index())))
        warnFile(intf->mainWindow(), title, tr("The file \"%1\" could not be written."), name);
}

namespace {

// Plain text is escaped, so a dot in it matches a dot and nothing else. The pattern is not
// anchored and thus also matches inside a longer text.
QRegularExpression findPattern(const QString& text, bool regex)
{
    return QRegularExpression(regex ? text : QRegularExpression::escape(text));
}

// A number typed as plain text has to be the whole number, so "20" finds 20 but not 200, while as
// a regular expression it finds both. The name is searched for the text at any place in both
// modes.
bool animMatches(const QAnimation* a, const QRegularExpression& rx, const QString& text, bool regex)
{
    const QString number = QString::number(a->number());
    if (regex ? rx.match(number).hasMatch() : number == text)
        return true;
    return rx.match(a->nameText()).hasMatch();
}

} // namespace

// Gives the position of the next match in the chosen direction, or -1 for no match, no list or an
// invalid expression. The start position itself is not tested: from 3 the forward search begins at
// 4, the backward one at 2. To cover the whole list, start at -1 forwards or at the count
// backwards.
int findAnim(
    QAnimations* list, int from, const QString& text, const QMap<QQuickFindOption, bool>& options)
{
    if (!list)
        return -1;
    const bool regex = options.value(QFindRegExp, false);
    const QRegularExpression rx = findPattern(text, regex);
    if (!rx.isValid())
        return -1;
    const int count = int(list->count());
    if (options.value(QFindBackward, false)) {
        for (int i = std::min(from - 1, count - 1); i >= 0; --i)
            if (animMatches(list->at(uint(i)), rx, text, regex))
                return i;
    } else {
        for (int i = std::max(from + 1, 0); i < count; ++i)
            if (animMatches(list->at(uint(i)), rx, text, regex))
                return i;
    }
    return -1;
}

void QAnimationsEditor::find(const QString& text, const QMap<QQuickFindOption, bool>& options)
{
    if (workspace() == QWorkspaceText) {
        QTextDocumentEditor::find(text, options);
        return;
    }
    if (anims && !text.isEmpty()) {
        int i = findAnim(anims, int(anims->index()), text, options);
        // The second search begins at the far end and covers the whole list, including the current
        // animation. With five animations and index 3 it tests 4 first, then 0 to 4, so a lone
        // match that is already selected is found again without the notice.
        if (i < 0 && options.value(QFindCircular, false))
            i = findAnim(anims, options.value(QFindBackward, false) ? int(anims->count()) : -1,
                text, options);
        if (i >= 0) {
            emit setSelPos(i);
            return;
        }
    }
    QPrompt::information(
        intf->mainWindow(), QTranslationUnit::trText(431), tr("No animation found!"), QPrompt::Ok);
}

// The replacement text decides what changes: one to five digits set the animation's number, other
// text sets its name. "00012" gives number 12, while "123456" and "-5" become names.
void QAnimationsEditor::replace(const QString& source, const QString& dest,
    const QMap<QQuickFindOption, bool>& options, bool all)
{
    if (workspace() == QWorkspaceText) {
        QTextDocumentEditor::replace(source, dest, options, all);
        return;
    }
    if (!anims)
        return;
    const bool regex = options.value(QFindRegExp, false);
    const QRegularExpression rx = findPattern(source, regex);
    const QRegularExpressionMatch number
        = QRegularExpression(QStringLiteral("^(\\d{1,5})$")).match(dest);
    auto apply = [&](QAnimation* a) {
        if (number.hasMatch())
            a->setNumber(number.captured(1).toInt());
        else
            a->setNameText(dest);
    };
    switchToThisEditor();
    forceStop();
    if (all) {
        // Each replacement rewrites text that the model re-reads: collect
        // the matches first.
        QList<int> matches;
        // Positions are collected rather than pointers, because a renaming rewrites text and can
        // replace the animation objects. Renaming does not change the order or count, so the
        // positions stay good.
        for (uint i = 0; i < anims->count(); ++i)
            if (animMatches(anims->at(i), rx, source, regex))
                matches << int(i);
        // One notice to the views for all the renamed actions, none when
        // nothing matched; the renamings undo together, as the editor's
        // other edits of many lines do.
        if (!matches.isEmpty()) {
            QAnimations::ChangeBracket bracket(anims->textEditor());
            for (int i : std::as_const(matches))
                if (QAnimation* a = anims->at(uint(i)))
                    apply(a);
        }
        selPosChanged(int(anims->index()));
        return;
    }
    // Changes the animation shown only if it matches, then goes on to the next match. The first
    // call on an animation that does not match therefore just moves on, and repeated calls walk
    // through the list.
    if (QAnimation* a = renderer->currentAnimation())
        if (rx.isValid() && animMatches(a, rx, source, regex))
            apply(a);
    selPosChanged(int(anims->index()));
    find(source, options);
}

// Copies animations from another open project behind the current one, either whole, as text, or as
// new animations holding a range of frames. Sprites shown by the copied frames can follow in a
// second step. The numbers of inserted animations come from pos, which goes up by one for each.
void QAnimationsEditor::projImport()
{
    forceStop();
    QWidget* window = intf->mainWindow();
    if (intf->projectCount() < 2) {
        QPrompt::warning(window, tr("Warning"),
            tr("You can't import from the destination project!"), QPrompt::Ok);
        return;
    }
    switchToThisEditor();
    const std::optional<AnimImportInfo> info = QEditDialogs::instance()->animImport(window);
    if (!info || !anims)
        return;
    QProject* source = info->source;
    QAnimations* from = source ? source->animations() : nullptr;
    QElementTextEditor* text = anims->textEditor();

    const uint p0 = anims->count() == 0 ? 0 : anims->index() + 1;
    // The element behind which the next text goes. It is null when nothing follows the current
    // animation or the list is empty, which are the cases where the new text belongs at the end.
    QTextElement* after = p0 < anims->count() ? anims->at(anims->index()) : nullptr;
    uint pos = p0;
    // The sprites the imported frames show, in the order first shown; the
    // set spares a scan of the list at every frame.
    QList<QSubItem> used;
    QSet<quint64> usedKeys;
    // Records each pair of group and number once, so a sprite shown by many frames is imported a
    // single time.
    auto use = [&used, &usedKeys](const QAnimationFrame* f) {
        const quint64 key = numberKey(f->spriteGroup(), f->spriteIndex());
        if (usedKeys.contains(key))
            return;
        usedKeys.insert(key);
        used.append(QSubItem(f->spriteGroup(), f->spriteIndex()));
    };
    // Qt separates the lines of a selected text by paragraph separators; they are turned into line
    // feeds to get ordinary text lines.
    auto selectionText = [](const QTextElement* e) {
        return e->select().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    };

    anims->beginChange();
    // The tests in the loop's condition cover a missing source, a missing text and a source equal
    // to the target. The loop then does not run, the bracket closes empty and the user is told
    // that nothing was imported.
    for (uint i = 0; from && text && from != anims && i < from->count(); ++i) {
        const QAnimation* a = from->at(i);
        // Both ends of the range belong to it: from 200 to 299, numbers 200 and 299 are imported.
        if (info->groupRange && (a->number() < info->groupFrom || a->number() > info->groupTo))
            continue;
        // With addValue 1000, animation 200 becomes 1200 when the value is to be added; otherwise
        // each imported animation gets 1000 itself. Without renumbering the source's number is
        // kept.
        const int number
            = info->renumber ? info->addValue + (info->add ? a->number() : 0) : a->number();
        if (!info->onlyIndexes) {
            QString block = selectionText(a);
            if (info->renumber)
                block = QAnimations::renumbered(block, number);
            text->insertAfter(after, block, false);
            // The animation just inserted becomes the place for the next one, so the source's
            // order is kept; a fixed place would reverse it.
            after = anims->at(pos);
            ++pos;
            for (const QAnimationFrame* f : a->frames)
                use(f);
            continue;
        }
        QAnimation* made = anims->insert(pos, number);
        if (!made)
            continue;
        after = made;
        ++pos;
        for (uint j = 0; j < a->frameCount(); ++j) {
            // Frame positions count from 0 and both ends are included: 2 to 4 takes the third to
            // fifth frame. A shorter animation gives the frames it has, and may end up with none.
            if (int(j) < info->indexFrom || int(j) > info->indexTo)
                continue;
            const QAnimationFrame* f = a->frameAt(j);
            text->insertAfter(after, selectionText(f), false);
            // Fetched by position after each insertion instead of through the pointer from above,
            // since new text can make the list build another object. The next frame goes behind
            // the last one present, or behind the animation itself while it has none.
            QAnimation* target = anims->at(pos - 1);
            after = target && target->frameCount() > 0 ? target->frameAt(target->frameCount() - 1)
                                                       : static_cast<QTextElement*>(target);
            use(f);
        }
    }
    // Selects the first imported animation before the change is closed, so the refresh that
    // follows already shows it.
    if (pos > p0)
        anims->setIndex(p0);
    anims->endChange();

    QString message;
    if (pos > p0) {
        updateCurrLine();
        QSprites* target = project ? project->sprites() : nullptr;
        QSprites* origin = source ? source->sprites() : nullptr;
        // Sprites are copied only between two different archives; with the same one on both sides
        // they are there already.
        if (info->importSprites && target && origin && target != origin) {
            target->beginChange();
            // One table for the whole import: a scan of the source archive
            // for every sprite used made it cost sprites used times sprites.
            const QSpriteFinder inOrigin(origin);
            for (const QSubItem& item : std::as_const(used)) {
                const QSprite* s = inOrigin.find(item.group, item.index);
                // A frame may name a sprite that the source does not have; there is nothing to
                // copy for it.
                if (!s)
                    continue;
                QSprite* copy = target->add();
                copy->setProperties(item, s->offset(), nullptr, s->flags());
                copy->setImage(s->image(Default), Share, false, OwnPalette, QSubItem(0, 0));
            }
            target->endChange();
        }
        message = tr("%n animation(s) were imported!", nullptr, int(pos - p0));
    } else {
        message = tr("No animation imported!");
    }
    QPrompt::information(window, QTranslationUnit::trText(168), message, QPrompt::Ok);
}
