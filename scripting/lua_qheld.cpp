#include "lua_qheld.h"

#include "lua_qobject.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QtWidgets/private/qwidget_p.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace {

class HeldWatch;

QHash<const QWidget*, HeldWatch*>& heldWidgets()
{
    static QHash<const QWidget*, HeldWatch*> map;
    return map;
}

// One held widget: a child of its holder, so it goes with the holder, and
// an event filter of the widget, so it learns when the widget moves out or
// is about to be deleted while it is still whole.
class HeldWatch : public QObject
{
public:
    HeldWatch(
        QWidget* holder, QWidget* widget, lq_let_go letGo, lq_disowned owners, const char* stays)
        : QObject(holder)
        , m_holder(holder)
        , m_widget(widget)
        , m_key(widget)
        , m_letGo(std::move(letGo))
        , m_owners(std::move(owners))
        , m_stays(stays)
    {
        heldWidgets().insert(widget, this);
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, [this] { forget(); });
    }

    ~HeldWatch() override { forget(); }

    void forget()
    {
        if (!m_key)
            return;
        auto& map = heldWidgets();
        const auto it = map.find(m_key);
        if (it != map.end() && it.value() == this)
            map.erase(it);
        m_key = nullptr;
        if (m_widget)
            m_widget->removeEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_key || !m_holder || !m_widget)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::ParentChange) {
            if (!m_holder->isAncestorOf(m_widget))
                leave();
            return false;
        }
        if (lq_detail::deletion_would_wait(m_widget, event))
            return false;
        if (type == QEvent::DeferredDelete && m_stays) {
            // The holder deletes it by replacing it, later; it stays held
            // until then.
            m_letGo(m_widget, true);
            return true;
        }
        if (type == QEvent::DeferredDelete) {
            QWidget* widget = m_widget;
            forget();
            const bool holderDeletes = m_letGo(widget, true);
            deleteLater();
            return holderDeletes;
        }
        return false;
    }

    const char* stays() const { return m_stays; }

    // The holder lets go of the widget, which leaves it whole.
    void leave()
    {
        QWidget* widget = m_widget;
        forget();
        if (widget && !m_letGo(widget, false))
            lq_reown(widget, m_owners);
        deleteLater();
    }

    bool stillHolds(const QWidget* in) const
    {
        return m_holder && in && (in == m_holder || m_holder->isAncestorOf(in));
    }

    void giveBack()
    {
        QWidget* widget = m_widget;
        forget();
        if (widget)
            lq_reown(widget, m_owners);
        deleteLater();
    }

private:
    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_widget;
    const QWidget* m_key;
    lq_let_go m_letGo;
    // The script that owned the widget before the holder took it.
    lq_disowned m_owners;
    const char* m_stays;
};

// Widgets given to a scroll area whose replacement waits for the event
// loop: they belong to nobody else meanwhile.
QHash<const QWidget*, int>& pendingWidgets()
{
    static QHash<const QWidget*, int> map;
    return map;
}

// Runs a job once control is back at the event loop that was running when
// it was asked for, as the toolkit's own deferred deletions are: never
// inside a toolkit call that was under way then, nor in an event loop nested
// in one. Nor inside script code (a finaliser may run inside any work of
// the toolkit, and process events there): it waits as a script's object's
// deletion does, until the script is over. A job still waiting when the
// program ends is dropped unrun.
class LoopJob : public QObject
{
public:
    explicit LoopJob(std::function<void()> job)
        : QObject(QCoreApplication::instance())
        , m_job(std::move(job))
    {
        deleteLater();
    }

    bool event(QEvent* event) override
    {
        if (m_job && lq_detail::made_deletion_waits(this, event))
            return true;
        if (event->type() == QEvent::DeferredDelete && m_job) {
            const std::function<void()> job = std::move(m_job);
            m_job = nullptr;
            job();
        }
        return QObject::event(event);
    }

private:
    std::function<void()> m_job;
};

void holdAs(
    QWidget* holder, QWidget* widget, lq_let_go letGo, const char* stays, lq_disowned owners)
{
    if (!holder || !widget)
        return;
    lq_unhold(widget);
    new HeldWatch(holder, widget, std::move(letGo), std::move(owners), stays);
}

const char* const areaName = "scroll area";

QScrollBar* barOf(const QAbstractScrollArea* area, Qt::Orientation orientation)
{
    return orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
}

// Gives `area` the bar `bar` (a new one of the toolkit's for null); the
// toolkit deletes the bar it had.
void replaceBar(
    QAbstractScrollArea* area, QScrollBar* bar, Qt::Orientation orientation, lq_disowned owners);

void layOutFor(QAbstractScrollArea* area);

// The area lets go of a part only by replacing it, after the event under
// way: a new viewport or scroll bar of the toolkit's.
lq_let_go replacedLater(QAbstractScrollArea* area, int part)
{
    return [area = QPointer<QAbstractScrollArea>(area), part](QWidget* w, bool) {
        new LoopJob([area, part, w = QPointer<QWidget>(w)] {
            if (!area || !w)
                return;
            if (part == 0) {
                if (area->viewport() == w) {
                    area->setViewport(nullptr);
                    layOutFor(area);
                }
                return;
            }
            const auto orientation = part == 1 ? Qt::Vertical : Qt::Horizontal;
            if (barOf(area, orientation) == w)
                replaceBar(area, nullptr, orientation, {});
        });
        return true;
    };
}

void replaceBar(
    QAbstractScrollArea* area, QScrollBar* bar, Qt::Orientation orientation, lq_disowned owners)
{
    const bool made = !bar;
    if (made)
        bar = new QScrollBar(orientation);
    lq_unhold(barOf(area, orientation));
    if (orientation == Qt::Vertical)
        area->setVerticalScrollBar(bar);
    else
        area->setHorizontalScrollBar(bar);
    if (!made)
        holdAs(area, bar, replacedLater(area, orientation == Qt::Vertical ? 1 : 2), areaName,
            std::move(owners));
}

// A text view lays its document out for the viewport it was made with, and
// the toolkit leaves the layout reading that viewport once another replaces
// (and deletes) it: the layout follows the viewport in force.
void layOutFor(QAbstractScrollArea* area)
{
    QTextDocument* doc = nullptr;
    if (auto* text = qobject_cast<QTextEdit*>(area))
        doc = text->document();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(area))
        doc = plain->document();
    if (doc && doc->documentLayout())
        doc->documentLayout()->setPaintDevice(area->viewport());
}

void replaceViewport(QAbstractScrollArea* area, QWidget* widget, lq_disowned owners)
{
    lq_unhold(area->viewport());
    area->setViewport(widget);
    layOutFor(area);
    if (widget)
        holdAs(area, widget, replacedLater(area, 0), areaName, std::move(owners));
}

// `replace` gives `area` the widget `widget` now, outside every toolkit
// call, or once control is back at the event loop; `widget` belongs to no
// one else meanwhile, and to its script again when the area is gone by then.
void replaceOutsideCalls(QAbstractScrollArea* area, QWidget* widget, const char* what,
    std::function<void(QAbstractScrollArea*, QWidget*, lq_disowned)> replace)
{
    lq_disowned owners = widget ? lq_disown(widget) : lq_disowned();
    if (!lq_in_script_call()) {
        replace(area, widget, std::move(owners));
        return;
    }
    if (widget)
        ++pendingWidgets()[widget];
    new LoopJob([area = QPointer<QAbstractScrollArea>(area),
                    key = static_cast<const QWidget*>(widget), widget = QPointer<QWidget>(widget),
                    owners = std::move(owners), what, replace = std::move(replace)] {
        if (key) {
            auto& pending = pendingWidgets();
            if (--pending[key] <= 0)
                pending.remove(key);
        }
        if (key && !widget)
            return;
        try {
            if (!area)
                throw std::runtime_error("gone");
            lq_check_held(area, widget, what);
            replace(area, widget, owners);
        } catch (const std::exception&) {
            // With its state closed meanwhile (which took the area along),
            // no one would delete a part left without a parent.
            if (widget && !lq_reown(widget, owners) && !widget->parent())
                delete widget.data();
        }
    });
}

// Whether a scroll area or a combo box keeps `widget` as a part of its own:
// a scroll bar, the viewport, the corner widget, the line edit.
bool partOfAHolder(const QWidget* widget)
{
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
            if (area->viewport() == widget || area->cornerWidget() == widget
                || area->verticalScrollBar() == widget || area->horizontalScrollBar() == widget)
                return true;
        }
        if (auto* combo = qobject_cast<QComboBox*>(p)) {
            if (combo->lineEdit() == widget)
                return true;
        }
    }
    return false;
}

} // namespace

void lq_check_held(QWidget* holder, QWidget* widget, const char* what, bool drops)
{
    if (!holder)
        return;
    // Taking a widget or dropping one (which the holder then deletes), the
    // holder changes its parts; taking one where it had none, it only gains
    // one.
    if (drops || !widget)
        lq_check_placement(holder, what);
    else
        lq_check_joins(holder, what);
    if (!widget)
        return;
    if (widget == holder || widget->isAncestorOf(holder))
        throw std::runtime_error(
            std::string(what) + ": a widget cannot be given to itself or to a widget inside it");
    if (heldWidgets().contains(widget) || pendingWidgets().contains(widget)
        || partOfAHolder(widget))
        throw std::runtime_error(
            std::string(what) + ": the widget belongs to a view, scroll area or combo box already");
    lq_check_movable(widget, what);
    lq_before_move(widget, holder, what);
}

void lq_hold(QWidget* holder, QWidget* widget, lq_let_go letGo, const char* stays)
{
    if (!holder || !widget)
        return;
    // From now on neither the widget's Lua value nor its state deletes it.
    holdAs(holder, widget, std::move(letGo), stays, lq_disown(widget));
}

void lq_give_back(QWidget* widget)
{
    if (HeldWatch* watch = heldWidgets().value(widget))
        watch->giveBack();
}

void lq_check_move(QObject* object, QObject* parent, const char* what)
{
    if (!object || object->parent() == parent)
        return;
    lq_check_movable(object, what);
    lq_check_stays(object, what);
    lq_before_move(object, parent, what);
}

void lq_check_stays(QObject* object, const char* what)
{
    if (!object || !object->isWidgetType())
        return;
    const auto* widget = static_cast<const QWidget*>(object);
    const char* stays = nullptr;
    if (HeldWatch* watch = heldWidgets().value(widget))
        stays = watch->stays();
    else if (pendingWidgets().contains(widget))
        stays = areaName;
    if (stays)
        throw std::runtime_error(std::string(what) + ": the widget belongs to its " + stays);
}

void lq_let_go_before_move(QWidget* widget, const QWidget* into)
{
    HeldWatch* watch = heldWidgets().value(widget);
    if (watch && !watch->stillHolds(into))
        watch->leave();
}

void lq_unhold(QWidget* widget)
{
    if (!widget)
        return;
    if (HeldWatch* watch = heldWidgets().value(widget)) {
        watch->forget();
        watch->deleteLater();
    }
}

void lq_set_index_widget(
    QAbstractItemView* view, const QModelIndex& index, QWidget* widget, const char* what)
{
    lq_moving moving;
    if (!index.isValid() || index.model() != view->model() || view->indexWidget(index) == widget)
        return;
    lq_check_held(view, widget, what, view->indexWidget(index) != nullptr);
    view->setIndexWidget(index, widget);
    if (!widget || view->indexWidget(index) != widget)
        return;
    // The view finds its widgets by a persistent index, and so does this.
    lq_hold(view, widget,
        [view = QPointer<QAbstractItemView>(view), place = QPersistentModelIndex(index)](
            QWidget* w, bool deleting) {
            if (view && place.isValid() && view->indexWidget(place) == w) {
                // Dropping it makes the toolkit delete it later; a widget
                // moved out whole stays.
                view->setIndexWidget(place, nullptr);
                if (!deleting)
                    QCoreApplication::removePostedEvents(w, QEvent::DeferredDelete);
            }
            return false;
        });
}

void lq_set_corner_widget(QAbstractScrollArea* area, QWidget* widget)
{
    lq_moving moving;
    QWidget* old = area->cornerWidget();
    if (widget == old)
        return;
    lq_check_held(area, widget, "cornerWidget");
    lq_unhold(old);
    area->setCornerWidget(widget);
    lq_hold(area, widget, [area = QPointer<QAbstractScrollArea>(area)](QWidget* w, bool) {
        if (area && area->cornerWidget() == w)
            area->setCornerWidget(nullptr);
        return false;
    });
}

void lq_set_viewport(QAbstractScrollArea* area, QWidget* widget)
{
    lq_moving moving;
    if (widget == area->viewport())
        return;
    lq_check_held(area, widget, "viewport");
    replaceOutsideCalls(area, widget, "viewport", &replaceViewport);
}

void lq_set_scroll_bar(
    QAbstractScrollArea* area, QScrollBar* bar, Qt::Orientation orientation, const char* what)
{
    lq_moving moving;
    if (!bar || bar == barOf(area, orientation))
        return;
    lq_check_held(area, bar, what);
    replaceOutsideCalls(
        area, bar, what, [orientation](QAbstractScrollArea* a, QWidget* w, lq_disowned owners) {
            replaceBar(a, static_cast<QScrollBar*>(w), orientation, std::move(owners));
        });
}

namespace {
const char* const lineEditPart = "line edit";

// A combo box makes the line edit it takes answer its input hints from its
// parent, and never undoes it: once out of the box, a line edit without a
// parent would ask no one (the toolkit reads a null parent), so its hints are
// its own again.
void ownInputHints(QWidget* edit)
{
    QWidgetPrivate::get(edit)->inheritsInputMethodHints = 0;
}
} // namespace

void lq_set_line_edit(QComboBox* combo, QLineEdit* edit)
{
    lq_moving moving;
    lq_not_nil(edit, "lineEdit", "a line edit");
    QLineEdit* old = combo->lineEdit();
    if (edit == old)
        return;
    lq_check_part_settled(combo, "lineEdit");
    lq_check_held(combo, edit, "lineEdit");
    const lq_replacing_part replacing(combo, lineEditPart);
    if (old) {
        // The combo box would delete it at once, while the toolkit may still
        // be inside a call on it: it ceases to be editable first, which
        // takes the old line edit out and deletes it later, and the old one
        // tells the combo box nothing more.
        lq_unhold(old);
        QObject::disconnect(old, nullptr, combo, nullptr);
        combo->setEditable(false);
        ownInputHints(old);
    }
    combo->setLineEdit(edit);
    if (combo->lineEdit() != edit)
        return;
    // A combo box drops its line edit only by ceasing to be editable, which
    // deletes it later; it takes a new one when it is made editable again.
    lq_hold(combo, edit, [combo = QPointer<QComboBox>(combo)](QWidget* w, bool deleting) {
        if (combo && combo->lineEdit() == w) {
            const lq_replacing_part replacing(combo, lineEditPart);
            combo->setEditable(false);
            ownInputHints(w);
            if (!deleting)
                QCoreApplication::removePostedEvents(w, QEvent::DeferredDelete);
            combo->setEditable(true);
        }
        return false;
    });
}

void lq_set_editable(QComboBox* combo, bool editable)
{
    if (combo->isEditable() == editable)
        return;
    lq_check_part_settled(combo, "editable");
    // Editable or not, the box holds a line edit or lets it go: a part.
    lq_check_placement(combo, "editable");
    const lq_replacing_part replacing(combo, lineEditPart);
    combo->setEditable(editable);
}

namespace {

// Whether `value` written to the boolean property `name` of `object` changes
// it, read as the toolkit writes it: no value is false, and a value it
// cannot convert changes nothing.
bool boolPropertyChanges(const QObject* object, const char* name, const QVariant& value)
{
    QVariant wanted = value.isValid() ? value : QVariant(false);
    return wanted.convert(QMetaType::fromType<bool>())
        && wanted.toBool() != object->property(name).toBool();
}

} // namespace

bool lq_set_editable_property(QComboBox* combo, const QVariant& value)
{
    if (!boolPropertyChanges(combo, "editable", value))
        return combo->setProperty("editable", value);
    lq_check_part_settled(combo, "setProperty");
    lq_check_placement(combo, "setProperty");
    const lq_replacing_part replacing(combo, lineEditPart);
    return combo->setProperty("editable", value);
}
