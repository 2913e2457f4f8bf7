/*
 * Shows the sprites of one group as thumbnails and turns the selected ones, or the whole group,
 * into animation frames or a new animation; selected ones can also be saved as image files.
 * Activating the panel fills the group list, and grpChanged() then rebuilds the model from the
 * archive; the commands read sprite numbers back from that model. The chosen group lives in a
 * QThumbnailsData object owned by the project's animations, so each project keeps its own.
 * setProject() has to come before activate(), which lists the groups of the sprites it was given.
 */
#include "editors/intf_thumb.h"

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "dialogs/editdlgs.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "mugen/image.h"
#include "render/sprrender.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QListView>
#include <QMainWindow>
#include <QSet>

#include <algorithm>

namespace {

// The actions' shortcuts work in the animations editor only.
const int animationsEditorOnly[] = { 2, -1 };

// Icon mode, uniform item sizes, extended selection.
const struct {
    // The struct has no name and reaches the view control as a bare address, so the order and
    // types of these fields have to agree with what the control reads.
    qint32 mode;
    unsigned char uniform;
    unsigned char extended;
} viewData = { qint32(QListView::IconMode), 1, 1 };

int thumbSize()
{
    // 64 serves only when there is no configuration manager; otherwise the stored value is taken
    // as it is.
    return configMan ? configMan->settings.value(QStringLiteral("thumb_size")).toInt() : 64;
}

} // namespace

// QThumbModel -----------------------------------------------------------------

int QThumbModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows, and an item reports no children.
    return parent.isValid() ? 0 : int(items.size());
}

QVariant QThumbModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= items.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return items.at(index.row()).number;
    if (role == Qt::DecorationRole)
        return items.at(index.row()).image;
    // An invalid value leaves the other roles to the view's defaults.
    return QVariant();
}

void QThumbModel::clear()
{
    // With no items the range below would run from 0 to -1, which beginRemoveRows() does not
    // accept.
    if (items.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(items.size()) - 1);
    items.clear();
    endRemoveRows();
}

void QThumbModel::append(const QList<QThumb>& thumbs)
{
    if (thumbs.isEmpty())
        return;
    // Appending two thumbnails to three announces rows 3 to 4. The rows must be announced before
    // the list grows.
    const int first = int(items.size());
    beginInsertRows(QModelIndex(), first, first + int(thumbs.size()) - 1);
    items += thumbs;
    endInsertRows();
}

// QThumbnailsData -------------------------------------------------------------

QThumbnailsData::QThumbnailsData(QAnimations* animations)
    : QObject(animations)
{
}

// The data object is a direct child of the animations, so it is found through them and deleted
// with them; null when none has been made yet.
QThumbnailsData* QThumbnailsData::of(QAnimations* animations)
{
    return animations ? animations->findChild<QThumbnailsData*>(QString(), Qt::FindDirectChildrenOnly)
                      : nullptr;
}

// QThumbnailsEditor -----------------------------------------------------------

QThumbnailsEditor::QThumbnailsEditor(QInterface* intf)
    : intf(intf)
{
    // Null when the workspace is of another type; addFrames() tests for that.
    work = qobject_cast<QAnimSpriteWorkspace*>(intf->workspace(QWorkspaceAnimSprite));
    thumbModel = new QThumbModel;

    QActionManager* actions = intf->actionManager();
    struct Entry {
        const char* name;
        QTranslationID text;
        const char* slot;
    };
    const Entry entries[] = {
        { "thumb_add", 306, SLOT(add()) },
        { "thumb_add_all", 307, SLOT(addAll()) },
        { "thumb_new", 308, SLOT(newAnim()) },
        { "thumb_new_all", 309, SLOT(newAnimAll()) },
        { "thumb_save", 310, SLOT(save()) },
    };
    // Filled in the order of the entries, which the loop adding the controls relies on to pair
    // each name with its action.
    QList<QAction*> made;
    for (const Entry& e : entries)
        made << actions->add(animationsEditorOnly, QLatin1String(e.name), e.text, false, this,
            e.slot, SIGNAL(enabled(bool)));

    intf->addControl(QStringLiteral("thumb_grp_list"),
        new QInterfaceControlWidget(QControlComboBox, 0, this, SLOT(grpChanged(int)),
            SIGNAL(setGroup(int)), nullptr));
    intf->addControl(QStringLiteral("thumb_view"),
        new QInterfaceControlWidget(QControlListView, 0, nullptr, nullptr, nullptr, nullptr,
            &viewData));
    for (int i = 0; i < made.size(); ++i)
        intf->addControl(QLatin1String(entries[i].name), new QInterfaceControlAction(made[i]));

    // Looked up only after addControl() has registered them. Either may be missing, so their uses
    // elsewhere test for null.
    thumbView = qobject_cast<QListView*>(intf->control(QStringLiteral("thumb_view"), 0));
    grpList = qobject_cast<QComboBox*>(intf->control(QStringLiteral("thumb_grp_list"), 0));
    if (thumbView) {
        const int size = thumbSize();
        thumbView->setIconSize(QSize(size, size));
        thumbView->setModel(thumbModel);
    }
}

QThumbnailsEditor::~QThumbnailsEditor()
{
    // The view may outlive the panel on its page.
    if (thumbView)
        thumbView->setModel(nullptr);
    // The model was created without a parent, so the panel deletes it, after the view has let go
    // of it.
    delete thumbModel;
}

void QThumbnailsEditor::setProject(QProject* p)
{
    project = p;
    animations = p ? p->animations() : nullptr;
    sprites = p ? p->sprites() : nullptr;
    // Data made on an earlier visit is reused, so returning to a project brings back the group
    // chosen there.
    thumbData = QThumbnailsData::of(animations);
    if (!thumbData && animations)
        thumbData = new QThumbnailsData(animations);
}

// Showing the panel rebuilds the group list from the archive and then the pictures; hiding it only
// refreshes the state of the actions.
void QThumbnailsEditor::activate(bool shown)
{
    QInterfaceExtraEditor::activate(shown);
    if (!shown) {
        updateEnabled();
        return;
    }
    // Clearing and filling the combo box makes it report changes of its own. grpChanged() ignores
    // them while this is false; otherwise they would overwrite the remembered group.
    ready = false;
    if (grpList)
        grpList->clear();
    QStringList groups;
    if (sprites) {
        QSet<int> seen;
        for (int i = 0; i < sprites->count(); ++i) {
            const int g = sprites->at(uint(i))->itemGroup();
            if (!seen.contains(g)) {
                seen.insert(g);
                groups << QString::number(g);
            }
        }
    }
    sortStrings(groups);
    if (grpList)
        grpList->addItems(groups);
    // A negative group means that none has been chosen yet.
    if (thumbData && thumbData->group < 0 && !groups.isEmpty())
        thumbData->group = 0;
    // Gives -1, no selection, when the remembered group is not in the list.
    emit setGroup(thumbData ? int(groups.indexOf(QString::number(thumbData->group))) : -1);
    ready = true;
    // Called by hand, because the changes signalled during the filling were ignored. The argument
    // is unused.
    grpChanged(0);
    updateEnabled();
}

void QThumbnailsEditor::updateEnabled()
{
    // Depends on there being a group to choose, not on a selected thumbnail.
    emit enabled(grpList && grpList->count() > 0);
}

void QThumbnailsEditor::grpChanged(int)
{
    if (!ready)
        return;
    updateEnabled();
    // With nothing selected in the list the group falls back to 0.
    if (thumbData)
        thumbData->group = grpList && grpList->currentIndex() >= 0 ? grpList->currentText().toInt() : 0;
    // With a size of 64, a 40 x 20 sprite is first enlarged to 256 x 128 and then reduced to 64 x
    // 32.
    const int size = thumbSize();
    // Cleared before the tests below, so that no old pictures remain when there is no project.
    thumbModel->clear();
    if (!sprites || !thumbData)
        return;
    QList<QThumb> thumbs;
    for (int i = 0; i < sprites->count(); ++i) {
        const QSprite* s = sprites->at(uint(i));
        if (s->itemGroup() != thumbData->group)
            continue;
        // Small sprites are first enlarged without blur, so that the smooth
        // reduction that follows does not wash them out.
        const QImage picture = s->image(Remapped)
                                   .scaled(4 * size, 4 * size, Qt::KeepAspectRatio,
                                       Qt::FastTransformation)
                                   .scaled(size, size, Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation);
        // The number is kept beside the picture, so the commands can name the sprite from its row.
        thumbs << QThumb { QPixmap::fromImage(picture), s->itemIndex() };
    }
    // Added in one go, so the view is told of a single insertion.
    thumbModel->append(thumbs);
}

QList<int> QThumbnailsEditor::selectedNumbers() const
{
    QList<int> numbers;
    if (!thumbView || !thumbView->selectionModel())
        return numbers;
    const QList<QThumb>& thumbs = thumbModel->thumbs();
    // Qt returns the selected indexes unsorted, so the numbers need not follow the order on
    // screen.
    for (const QModelIndex& index : thumbView->selectionModel()->selectedIndexes())
        if (index.row() < thumbs.size())
            numbers << thumbs.at(index.row()).number;
    return numbers;
}

QList<int> QThumbnailsEditor::allNumbers() const
{
    QList<int> numbers;
    for (const QThumb& t : thumbModel->thumbs())
        numbers << t.number;
    return numbers;
}

// Gives the sprite numbers a command works on and brings the animations editor to the front, in
// that order.
QList<int> QThumbnailsEditor::toAnimationEditor(bool all)
{
    // Taken first: showing the animations editor may rebuild the pictures
    // and drop the selection.
    const QList<int> numbers = all ? allNumbers() : selectedNumbers();
    if (intf->currentEditor() != QEditorAnimations)
        intf->switchEditor(QEditorAnimations);
    return numbers;
}

void QThumbnailsEditor::add()
{
    addFrames(toAnimationEditor(false));
}

void QThumbnailsEditor::addAll()
{
    addFrames(toAnimationEditor(true));
}

// Inserts one frame per number after the current frame of the animation being shown, then makes
// the last one current.
void QThumbnailsEditor::addFrames(const QList<int>& numbers)
{
    QAnimation* anim = work && work->render ? work->render->currentAnimation() : nullptr;
    if (!anim || numbers.isEmpty() || !animations || !thumbData)
        return;
    const int group = thumbData->group;
    // Paired with endChange() below; the early return stands above it so that a change is never
    // left open.
    animations->beginChange();
    // With three frames and frame 1 current, two numbers go to positions 2 and 3, and frame 3 ends
    // up current. An animation without frames starts at 0.
    unsigned int pos = anim->frameCount() > 0 ? anim->frameIndex() + 1 : 0;
    for (int number : numbers) {
        // The frame's own offsets are handed back unchanged. The 10 stands where makeAnimation()
        // passes the time from its dialog.
        if (QAnimationFrame* f = anim->insertFrame(pos))
            f->setProperties(QSubItem(group, number), QPoint(f->offsetX(), f->offsetY()), 10);
        ++pos;
    }
    anim->setFrameIndex(pos - 1);
    animations->endChange();
}

void QThumbnailsEditor::newAnim()
{
    makeAnimation(toAnimationEditor(false), false);
}

void QThumbnailsEditor::newAnimAll()
{
    makeAnimation(toAnimationEditor(true), true);
}

// Asks for a name, number and time, then inserts an animation after the current one with a frame
// for each number. evenEmpty lets newAnimAll() create one without frames for an empty group, while
// newAnim() needs a selection.
void QThumbnailsEditor::makeAnimation(const QList<int>& numbers, bool evenEmpty)
{
    if ((numbers.isEmpty() && !evenEmpty) || !animations || !thumbData)
        return;
    // Asked before beginChange(), so a cancel leaves the animations untouched.
    const std::optional<AddAnimInfo> info = QEditDialogs::instance()->addAnim(intf->mainWindow());
    if (!info)
        return;
    const int group = thumbData->group;
    animations->beginChange();
    const unsigned int pos = animations->count() > 0 ? animations->index() + 1 : 0;
    if (QAnimation* anim = animations->insert(pos, info->number)) {
        anim->setNameText(info->name);
        anim->setNumber(info->number);
        for (int number : numbers)
            if (QAnimationFrame* f = anim->addFrame())
                f->setProperties(
                    QSubItem(group, number), QPoint(f->offsetX(), f->offsetY()), info->time);
        // Past the last row insert() appends, so the new one may stand lower.
        animations->setIndex(std::min(pos, animations->count() - 1));
    }
    animations->endChange();
}

// Writes each selected sprite to its own file, all sharing the folder, base name and extension
// picked in one dialog.
void QThumbnailsEditor::save()
{
    // Read before the dialog opens, so later changes to the selection do not alter what is saved.
    const QList<int> numbers = selectedNumbers();
    if (numbers.isEmpty() || !project || !sprites || !thumbData)
        return;
    QWidget* parent = intf->mainWindow();
    const QPointer<QSprites> asked(sprites);
    const QString name = getSaveFileNameWithExtension(parent, QTranslationUnit::trText(77),
        project->folders.value(QStringLiteral("spr_path")),
        QStringLiteral(
            "Portable Network Graphic (*.png);;Personal Computer eXchange (*.pcx);;Bitmap (*.bmp)"));
    // The dialog runs the event loop: the archive asked about may be gone.
    if (name.isEmpty() || !asked || asked != sprites || !project || !thumbData)
        return;
    const QFileInfo chosen(name);
    const QString folder = chosen.absolutePath();
    project->folders.setPath(QStringLiteral("spr_path"), folder);
    // Everything before the last dot.
    const QString fileName = chosen.fileName();
    // For "walk.v2.png" the base is "walk.v2" and the suffix "png"; sprite 3 of group 0 is then
    // written as "walk.v2_0-3.png".
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString suffix = chosen.suffix();

    // The panel may be pointed at another project while the window is up.
    const int group = thumbData->group;
    // Local copies of the group and the archive keep the loop on the same sprites even if the
    // members change meanwhile.
    QSprites* const archive = sprites;
    const QInterface::ProjectJob job(intf, project);
    QProgress progress(parent, true,
        QCoreApplication::translate("QThumbnailsEditor", "Saving images..."));
    bool allow = true;
    // The total is given once here; the calls in the loop pass 0 in its place.
    progress.onProgress(0, uint(numbers.size()), allow);
    uint done = 0;
    int failed = 0;
    for (int number : numbers) {
        // The thumbnails hold numbers, not positions, so each sprite is looked up afresh. One that
        // is no longer found is passed over and not counted as a failure.
        const int pos = archive->find(0, group, number);
        if (pos < 0)
            continue;
        if (!saveImage(QStringLiteral("%1/%2_%3-%4.%5")
                           .arg(folder, base)
                           .arg(group)
                           .arg(number)
                           .arg(suffix),
                archive->at(uint(pos))->image(Remapped)))
            ++failed;
        progress.onProgress(++done, 0, allow);
        // Stopping keeps the files already written, and failures up to then are still reported.
        if (!allow)
            break;
    }
    // A file that could not be written is told, rather than passed over.
    if (failed > 0)
        QPrompt::warning(parent, QTranslationUnit::trText(77),
            QCoreApplication::translate(
                "QThumbnailsEditor", "%n image(s) could not be written.", nullptr, failed));
}
