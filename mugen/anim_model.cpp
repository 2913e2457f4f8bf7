/*
 * Keeps a list of animations in step with the text document they are written in. Linking to an
 * editor switches on the element kinds needed and has the whole text read; from then on the editor
 * reports batches of added, changed and removed elements to update(). That method ties frames to
 * actions, declarations and inter-frame lines to the frame below them, and boxes to the
 * declaration above them. It announces departing elements and finally rewrites box counts and
 * indexes that no longer fit. The document owns the elements; the list and the parent links only
 * point to them, so they must be dropped before the document goes.
 */
#include "mugen/anim.h"

#include "foundation/prompt.h"
#include "mugen/proj.h"
#include "text/syntaxeditor.h"

#include <QTextDocument>

#include <algorithm>

namespace {

// A header of another group kind ends the search for the action a line
// belongs to.
constexpr unsigned int otherGroups = 0x80000000u | 0x20 | 0x40 | 0x1000 | 0x2000 | 0x4000 | 0x8000;
// The kind and its line or group flag together make up type(), which is compared as a whole;
// testing for the kind alone with == would not match.
constexpr unsigned int animType = QTextAnimation | QTextGroupHeader;
constexpr unsigned int frameType = QTextAnimFrame | QTextLineElement;
constexpr unsigned int declType = QTextClsnDecl | QTextLineElement;
constexpr unsigned int boxType = QTextClsn | QTextLineElement;
constexpr unsigned int interType = QTextInterFrame | QTextLineElement;

// Casts only when the element is present, valid and of exactly this type, so a caller may pass the
// end of a search straight in.
template<class T> T* as(QTextElement* e, unsigned int type)
{
    return e && e->valid && e->type() == type ? static_cast<T*>(e) : nullptr;
}

// Null when a group header comes before the next frame, so lines at the end of one action are not
// given to a frame of the next.
QAnimationFrame* nextFrameInAction(const QTextElement* e)
{
    return static_cast<QAnimationFrame*>(e->next(frameType, QTextGroupHeader));
}

QAnimation* actionAbove(const QTextElement* e)
{
    return static_cast<QAnimation*>(e->previous(animType, otherGroups));
}

// Looks for the pointer in all slots instead of using m_type, because the type may have changed
// since the declaration was put in its slot.
void takeDecl(QCollisionBoxes* d)
{
    if (QAnimationFrame* f = d->m_parent)
        for (QCollisionBoxes*& slot : f->boxes)
            if (slot == d)
                slot = nullptr;
    d->m_parent = nullptr;
}

void takeInter(QInterFrameElement* i)
{
    if (i->m_parent)
        i->m_parent->interElements.removeOne(i);
    i->m_parent = nullptr;
}

// A frame holds one inter-frame line of each type. If it already has one, the line given here ends
// up without a parent.
void giveInter(QInterFrameElement* i, QAnimationFrame* f)
{
    if (i->m_parent == f)
        return;
    takeInter(i);
    if (f && !f->checkInterElem(i->m_type)) {
        f->interElements.append(i);
        i->m_parent = f;
    }
}

// The first declaration of a type to reach a frame keeps the slot; a second one is detached from
// its former frame and left without a parent. The early return checks the slot as well as the
// parent, as both must agree.
void giveDecl(QCollisionBoxes* d, QAnimationFrame* f)
{
    if (d->m_parent == f && f && f->boxes[d->m_type] == d)
        return;
    takeDecl(d);
    if (f && !f->boxes[d->m_type]) {
        f->boxes[d->m_type] = d;
        d->m_parent = f;
    }
}

// Detaches the frame from its former action before the position is checked, since the removal may
// shorten the very list it goes into. A negative or too large position means the end, and a null
// action just detaches the frame.
void giveFrame(QAnimationFrame* f, QAnimation* a, qsizetype at)
{
    if (f->m_parent && f->m_parent->valid)
        f->m_parent->frames.removeOne(f);
    f->m_parent = a;
    if (a) {
        if (at < 0 || at > a->frames.size())
            at = a->frames.size();
        a->frames.insert(at, f);
    }
}

// Each noted once, in the order noted.
template<class T> void note(QList<T*>& list, T* item)
{
    if (!list.contains(item))
        list.append(item);
}

} // namespace

// Opens a change on the editor that the destructor closes, so early returns stay balanced; without
// an editor both do nothing. Joining adds to the previous undo step instead of starting a new one.
// The bracket holds its own editor pointer, so it can still close after the element that opened it
// has left the document.
QAnimations::ChangeBracket::ChangeBracket(QElementTextEditor* e, bool joinPrevious)
    : m_editor(e)
{
    if (!m_editor)
        return;
    if (joinPrevious)
        m_editor->joinChange();
    else
        m_editor->beginChange();
}

QAnimations::ChangeBracket::~ChangeBracket()
{
    if (m_editor)
        m_editor->endChange();
}

QAnimations::QAnimations(QProject* project, QSyntaxTextEditor* text)
    : QProjectFile(project, QProjectFileAir)
{
    setTextEditor(text);
}

QAnimations::~QAnimations()
{
    // The elements go back to their pools with the clear; the document's own
    // end deletes them.
    if (m_text) {
        m_text->clear();
        setTextEditor(nullptr);
    }
}

// The old document is unlinked while m_text still points to it, because unlink() works on m_text.
// Passing the current editor changes nothing, so the rows are not rebuilt.
void QAnimations::setTextEditor(QSyntaxTextEditor* text)
{
    if (text == m_text)
        return;
    if (m_text)
        unlink();
    m_text = text;
    if (m_text)
        link();
}

void QAnimations::link()
{
    for (unsigned int kind : { unsigned(QTextNameComment), unsigned(QTextAnimation),
             unsigned(QTextAnimFrame), unsigned(QTextClsnDecl), unsigned(QTextClsn),
             unsigned(QTextInterFrame) })
        m_text->enableElement(true, QTextElementType(kind), QSubNone);
    // update() must run inside the signal call: it receives the change list by reference, and the
    // editing methods look for the new elements as soon as their text is inserted. The connection
    // also has to stand before the reading below, whose changes fill the list for the first time.
    connect(m_text, &QElementTextEditor::update, this, &QAnimations::update, Qt::DirectConnection);
    connect(m_text, &QElementTextEditor::updated, this, &QAnimations::updated);
    // A document deleted while linked must not leave the model pointing into
    // it or its elements.
    m_text->addFollower(&m_follower);
    m_text->updateAllElements();
}

void QAnimations::unlink()
{
    // The rows go first, with their notices, so that no view and no pointer
    // of the model outlives the old document's elements.
    dropRows();
    m_text->removeFollower(&m_follower);
    disconnect(m_text, &QElementTextEditor::update, this, &QAnimations::update);
    disconnect(m_text, &QElementTextEditor::updated, this, &QAnimations::updated);
    for (unsigned int kind : { unsigned(QTextNameComment), unsigned(QTextAnimation),
             unsigned(QTextAnimFrame), unsigned(QTextClsnDecl), unsigned(QTextClsn),
             unsigned(QTextInterFrame) })
        m_text->enableElement(false, QTextElementType(kind), QSubNone);
    // Comes after the disconnect, so the elements that vanish with their kinds are not reported to
    // a model that has already let go of them.
    m_text->updateAllElements();
}

void QAnimations::Follower::documentEnding(QElementTextEditor* editor)
{
    // The document is already partly destroyed: it is neither edited nor
    // parsed again, only left.
    list->dropRows();
    // The wildcards cut every connection from this editor to the list. With m_text null
    // afterwards, saving, loading and clearing turn into calls that do nothing or return false.
    QObject::disconnect(editor, nullptr, list, nullptr);
    list->m_text = nullptr;
}

// Announces animations and frames as leaving while the list is still whole, then removes the rows.
// Clearing the list drops pointers only. The empty case returns early, as Qt's row notice cannot
// describe a range from 0 to -1.
void QAnimations::dropRows()
{
    if (m_anims.isEmpty())
        return;
    QList<QTextElement*> leaving;
    for (QAnimation* a : std::as_const(m_anims)) {
        leaving.append(a);
        for (QAnimationFrame* f : std::as_const(a->frames))
            leaving.append(f);
    }
    emit elementsLeaving(leaving);
    beginRemoveRows(QModelIndex(), 0, int(m_anims.size()) - 1);
    m_anims.clear();
    endRemoveRows();
}

// Returns the first matching row at or after `from`, or -1. To go on to the next match, call again
// with the found row plus 1.
int QAnimations::find(unsigned int from, int number) const
{
    for (qsizetype i = from; i < m_anims.size(); ++i)
        if (m_anims.at(i)->number() == number)
            return int(i);
    return -1;
}

// Matches either the number as decimal text or the name; the first row that fits in either way
// wins. An animation without a name comment is not matched by its empty name.
int QAnimations::find(unsigned int from, const QString& text) const
{
    for (qsizetype i = from; i < m_anims.size(); ++i) {
        const QAnimation* a = m_anims.at(i);
        if (QString::number(a->number()) == text || (a->nameComment() && a->nameText() == text))
            return int(i);
    }
    return -1;
}

// A flat list: only the invisible root has rows, which is what Qt's views expect of a list model.
int QAnimations::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_anims.size());
}

// Rows are shown as the number, followed by the name if there is one, for example "200 - Punch".
QVariant QAnimations::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_anims.size())
        return QVariant();
    const QAnimation* a = m_anims.at(index.row());
    const QString name = a->nameText();
    if (!name.isEmpty())
        return QStringLiteral("%1 - %2").arg(a->number()).arg(name);
    return QString::number(a->number());
}

bool QAnimations::fromFile(const QString& path, unsigned int codec, bool keepMeta)
{
    if (!m_text)
        return false;
    // Emptied first; a read that keeps the document's name and title (a
    // backup copy read into the project) keeps them across the emptying too.
    const QString name = m_text->fileName();
    const QString title = m_text->title();
    const int chosenCodec = m_text->codecId();
    const bool chosen = m_text->isCodecChosen();
    m_text->clear();
    if (keepMeta) {
        // ...and the encoding the user picked for it, which the emptying forgets.
        if (chosen)
            m_text->chooseCodec(chosenCodec);
        m_text->setTitle(title);
        m_text->document()->setMetaInformation(QTextDocument::DocumentUrl, name);
        m_text->fileNameChanged();
    }
    // A file keeps the counts and indexes it was written with.
    m_renumberBoxes = false;
    // While the file is read, added boxes cause no rewriting, so a declaration that says 3 above
    // two boxes keeps its 3. The next box added or removed by an edit corrects it.
    const bool ok = m_text->fromFile(path, codec, keepMeta);
    m_renumberBoxes = true;
    return ok;
}

bool QAnimations::toFile(const QString& path, bool utf8, bool keepState)
{
    return m_text && m_text->toFile(path, utf8, keepState);
}

bool QAnimations::save()
{
    return m_text && m_text->save();
}

void QAnimations::clear()
{
    if (m_text)
        m_text->clear();
}

void QAnimations::checkErrors()
{
    if (m_text)
        m_text->checkErrors();
}

bool QAnimations::isModified() const
{
    return m_text && m_text->isModified();
}

bool QAnimations::isEmpty() const
{
    return m_anims.isEmpty();
}

// Asks only when there is something to lose, and any answer other than Yes keeps the changes.
bool QAnimations::canDiscard() const
{
    if (!isModified())
        return true;
    return QPrompt::question(nullptr, tr("Discard changes"),
               tr("Do you really want to discard the changes made in the animations?"),
               QPrompt::Yes | QPrompt::No, QPrompt::No)
        == QPrompt::Yes;
}

// Goes by the list and not by the text, so a document that holds just comments is refused too.
bool QAnimations::canSave(unsigned int) const
{
    if (!m_anims.isEmpty())
        return true;
    QPrompt::warning(nullptr, tr("Save AIR"),
        tr("You can't save an empty AIR because M.U.G.E.N. will not open it."), QPrompt::Ok);
    return false;
}

void QAnimations::beginChange()
{
    if (m_text)
        m_text->beginChange();
}

void QAnimations::endChange()
{
    if (m_text)
        m_text->endChange();
}

// Works through the batch in order and makes a link only where it is missing, since both ends can
// arrive together: a new frame claims the declarations above it, and a new declaration looks for
// its frame only if it has none yet. Removed elements are still readable during this call but
// marked invalid, which is why parents and children are tested for valid before they are used.
void QAnimations::update(QElementTextEditor* editor, QList<QTextElementChange>& changes)
{
    QList<QCollisionBoxes*> counts;
    QList<QCollisionBox*> renumber;
    QList<QTextElement*> leaving;

    for (const QTextElementChange& change : std::as_const(changes)) {
        QTextElement* e = change.element;
        const bool added = change.kind == QTextElementChange::Added;
        const bool removed = change.kind == QTextElementChange::Removed;
        const unsigned int type = e->type();

        // A new or changed name alters the text of its animation's row, so views are told to
        // redraw it. The header may not be in the list, in which case there is no row to refresh.
        if (type == (QTextNameComment | QTextLineElement) && !removed) {
            auto* c = static_cast<QNameComment*>(e);
            if (QGroupHeader* h = c->header(); h && h->groupType() == QTextAnimation) {
                const qsizetype row = m_anims.indexOf(static_cast<QAnimation*>(h));
                if (row >= 0)
                    emit dataChanged(index(int(row)), index(int(row)));
            }
            continue;
        }

        // Gathered here and announced once after the loop; only animations and frames are
        // reported.
        if ((type == animType || type == frameType) && removed)
            leaving.append(e);

        if (type == animType) {
            auto* a = static_cast<QAnimation*>(e);
            if (added) {
                // The row follows from the nearest header above, found without regard to other
                // groups in between. If there is none, or it is not listed, lastIndexOf's -1 plus
                // 1 gives row 0.
                QTextElement* above = e->previous(animType, 0u);
                const qsizetype row = above ? m_anims.lastIndexOf(static_cast<QAnimation*>(above)) + 1 : 0;
                beginInsertRows(QModelIndex(), int(row), int(row));
                m_anims.insert(row, a);
                // A header typed inside an action splits it.
                for (QTextElement* x = e->nextElement; x; x = x->nextElement) {
                    if (!x->valid)
                        continue;
                    if (x->type() & QTextGroupHeader)
                        break;
                    if (x->type() == frameType)
                        giveFrame(static_cast<QAnimationFrame*>(x), a, -1);
                }
                endInsertRows();
            } else if (removed) {
                // The searches walk over the invalid elements of the batch:
                // only made when something is left to hand over, so that
                // clearing a large text stays linear.
                const bool handOver = std::any_of(a->frames.cbegin(), a->frames.cend(),
                    [a](const QAnimationFrame* f) { return f->valid && f->m_parent == a; });
                QAnimation* heir = handOver ? actionAbove(e) : nullptr;
                // A copy, because the list is emptied before the loop and giveFrame edits such
                // lists while handing frames on.
                const QList<QAnimationFrame*> frames = a->frames;
                a->frames.clear();
                for (QAnimationFrame* f : frames) {
                    // Skips a frame that has found another action in the meantime.
                    if (f->m_parent != a)
                        continue;
                    f->m_parent = nullptr;
                    if (f->valid && heir)
                        giveFrame(f, heir, -1);
                }
                const qsizetype row = m_anims.indexOf(a);
                if (row >= 0) {
                    beginRemoveRows(QModelIndex(), int(row), int(row));
                    m_anims.removeAt(row);
                    endRemoveRows();
                }
            }
            continue;
        }

        if (type == frameType) {
            auto* f = static_cast<QAnimationFrame*>(e);
            if (added) {
                if (!f->m_parent) {
                    if (QAnimation* a = actionAbove(e)) {
                        auto* before = static_cast<QAnimationFrame*>(e->previous(frameType, QTextGroupHeader));
                        // Goes right behind the frame above if that belongs to the same action:
                        // inserted between A and B, the new frame gets position 1. Directly below
                        // the header it gets 0.
                        const qsizetype at = before && before->m_parent == a ? a->frames.indexOf(before) + 1 : 0;
                        giveFrame(f, a, at);
                    }
                }
                // The declarations and inter-frame lines directly above are
                // this frame's, also when they were another's until now.
                for (QTextElement* x = e->previousValid(); x; x = x->previousValid()) {
                    const unsigned int t = x->type();
                    if (t == interType)
                        giveInter(static_cast<QInterFrameElement*>(x), f);
                    else if (t == declType)
                        giveDecl(static_cast<QCollisionBoxes*>(x), f);
                    else if (t != boxType)
                        break;
                }
            } else if (removed) {
                // Finding the next frame is worth it only if a line survives; when a frame goes
                // together with its boxes, no search is made.
                bool handOver = false;
                for (const QInterFrameElement* i : std::as_const(f->interElements))
                    handOver = handOver || i->valid;
                for (const QCollisionBoxes* d : f->boxes)
                    handOver = handOver || (d && d->valid);
                // The surviving lines now stand above the next frame of the action, so that one
                // inherits them where it has room. Without a next frame they are left without a
                // parent.
                QAnimationFrame* heir = handOver ? nextFrameInAction(e) : nullptr;
                const QList<QInterFrameElement*> inters = f->interElements;
                f->interElements.clear();
                for (QInterFrameElement* i : inters) {
                    i->m_parent = nullptr;
                    if (i->valid)
                        giveInter(i, heir);
                }
                for (QCollisionBoxes*& slot : f->boxes) {
                    // The slot and the parent link are both cleared before the declaration is
                    // passed on, so giveDecl treats it as free and does not touch the departing
                    // frame.
                    QCollisionBoxes* d = slot;
                    slot = nullptr;
                    if (!d)
                        continue;
                    d->m_parent = nullptr;
                    if (d->valid)
                        giveDecl(d, heir);
                }
                // An action that is going too sees to its own list, so only a valid one is edited
                // here.
                if (f->m_parent && f->m_parent->valid)
                    f->m_parent->frames.removeOne(f);
                f->m_parent = nullptr;
            }
            continue;
        }

        if (type == declType) {
            auto* d = static_cast<QCollisionBoxes*>(e);
            if (added) {
                if (!d->m_parent)
                    giveDecl(d, nextFrameInAction(e));
                // Takes the boxes directly below, also from a former owner: a declaration typed in
                // the middle of a run of boxes gets the lower part of that run.
                for (QTextElement* x = e->nextValid(); x && x->type() == boxType; x = x->nextValid()) {
                    auto* b = static_cast<QCollisionBox*>(x);
                    if (b->m_parent == d)
                        continue;
                    if (b->m_parent)
                        b->m_parent->boxes.removeOne(b);
                    d->boxes.append(b);
                    b->m_parent = d;
                }
            } else if (change.kind == QTextElementChange::Updated) {
                // An edited word can change the type, for example from Clsn1 to Clsn2, and the
                // declaration then sits in the wrong slot. The frame is noted first because
                // takeDecl clears the parent; if the new slot is filled, the declaration ends up
                // without a frame.
                QAnimationFrame* f = d->m_parent;
                if (f && f->boxes[d->m_type] != d) {
                    takeDecl(d);
                    giveDecl(d, f);
                }
            } else {
                for (QCollisionBox* b : std::as_const(d->boxes))
                    if (b->m_parent == d)
                        b->m_parent = nullptr;
                d->boxes.clear();
                if (d->m_parent && d->m_parent->valid)
                    takeDecl(d);
                d->m_parent = nullptr;
            }
            continue;
        }

        if (type == boxType) {
            auto* b = static_cast<QCollisionBox*>(e);
            if (added) {
                if (b->m_parent)
                    continue;
                // Looks upwards past other boxes and name comments for the declaration. A box
                // below anything else gets no parent and is counted nowhere.
                QTextElement* x = e->previousValid();
                while (x && (x->type() == boxType || x->type() == (QTextNameComment | QTextLineElement)))
                    x = x->previousValid();
                auto* d = as<QCollisionBoxes>(x, declType);
                if (!d)
                    continue;
                auto* above = as<QCollisionBox>(e->previousValid(), boxType);
                // Follows the box directly above if that is in the same list, otherwise it becomes
                // the first.
                const qsizetype at = above && above->m_parent == d ? d->boxes.indexOf(above) + 1 : 0;
                d->boxes.insert(at, b);
                b->m_parent = d;
                // The boxes below shift down by one: one added between [0] and [1] makes the old
                // [1] into [2]. Switched off while a file is read.
                if (m_renumberBoxes) {
                    for (QTextElement* y = e->nextValid(); y && y->type() == boxType; y = y->nextValid())
                        note(renumber, static_cast<QCollisionBox*>(y));
                    note(counts, d);
                }
            } else if (removed) {
                // The link is cleared even when the declaration is leaving as well; in that case
                // there is no count or index left to correct. Otherwise removing [0] of three
                // boxes brings the count to 2 and the others to [0] and [1].
                QCollisionBoxes* d = b->m_parent;
                b->m_parent = nullptr;
                if (!d || !d->valid)
                    continue;
                d->boxes.removeOne(b);
                note(counts, d);
                for (QTextElement* y = e->nextValid(); y && y->type() == boxType; y = y->nextValid())
                    note(renumber, static_cast<QCollisionBox*>(y));
            }
            continue;
        }

        if (type == interType) {
            auto* i = static_cast<QInterFrameElement*>(e);
            if (added) {
                // Belongs to the next frame of the same action, unless a frame added earlier in
                // this batch has already claimed it.
                if (!i->m_parent)
                    giveInter(i, nextFrameInAction(e));
            } else if (removed) {
                if (i->m_parent && i->m_parent->valid)
                    takeInter(i);
                i->m_parent = nullptr;
            }
        }
    }

    // Told before the rewrites below edit the text again, and before the
    // text model gives the objects back.
    if (!leaving.isEmpty())
        emit elementsLeaving(leaving);

    // An undo or redo brings back text the rewrites had made consistent
    // already; writing now would record a step of its own.
    if ((counts.isEmpty() && renumber.isEmpty()) || editor->isReplaying())
        return;
    // The rewrites are not read again, so they never come back here. They
    // belong to the edit that caused them: one undo takes both back.
    ChangeBracket bracket(editor, true);
    // Done after the loop, when the lists are final. A declaration noted early may have been
    // removed by a later change in the batch, so it is checked again before its line is written.
    while (!counts.isEmpty()) {
        QCollisionBoxes* d = counts.takeLast();
        if (d->valid && d->editor)
            d->countChanged();
    }
    while (!renumber.isEmpty()) {
        QCollisionBox* b = renumber.takeLast();
        if (!b->valid)
            continue;
        // Starts at the noted box and goes on to the end of the run, as a shifted index affects
        // the ones below too. indexChanged() takes the index from the box's place in its list.
        for (QTextElement* y = b; y && y->type() == boxType; y = y->nextValid())
            if (y->valid && y->editor)
                static_cast<QCollisionBox*>(y)->indexChanged();
    }
}
