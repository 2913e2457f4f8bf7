#include "lua_qheld.h"

#include "lua_qobject.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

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
    HeldWatch(QWidget* holder, QWidget* widget, lq_let_go letGo, lq_disowned owners)
        : QObject(holder)
        , m_holder(holder)
        , m_widget(widget)
        , m_key(widget)
        , m_letGo(std::move(letGo))
        , m_owners(std::move(owners))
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
            if (m_holder->isAncestorOf(m_widget))
                return false;
            QWidget* widget = m_widget;
            forget();
            const bool holderDeletes = m_letGo(widget, false);
            if (!holderDeletes)
                lq_reown(widget, m_owners);
            deleteLater();
            return false;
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

private:
    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_widget;
    const QWidget* m_key;
    lq_let_go m_letGo;
    // The script that owned the widget before the holder took it.
    lq_disowned m_owners;
};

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

void lq_check_held(QWidget* holder, QWidget* widget, const char* what)
{
    if (!holder || !widget)
        return;
    if (widget == holder || widget->isAncestorOf(holder))
        throw std::runtime_error(
            std::string(what) + ": a widget cannot be given to itself or to a widget inside it");
    if (heldWidgets().contains(widget) || partOfAHolder(widget))
        throw std::runtime_error(
            std::string(what) + ": the widget belongs to a view, scroll area or combo box already");
    lq_check_movable(widget, what);
}

void lq_hold(QWidget* holder, QWidget* widget, lq_let_go letGo)
{
    if (!holder || !widget)
        return;
    lq_unhold(widget);
    // From now on neither the widget's Lua value nor its state deletes it.
    new HeldWatch(holder, widget, std::move(letGo), lq_disown(widget));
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
    if (!index.isValid() || index.model() != view->model() || view->indexWidget(index) == widget)
        return;
    lq_check_held(view, widget, what);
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
    QWidget* old = area->viewport();
    if (widget == old)
        return;
    lq_check_held(area, widget, "viewport");
    lq_unhold(old);
    area->setViewport(widget);
    // An area is never without a viewport, and the toolkit deletes the one
    // it replaces: the area lets go of its viewport by deleting it, after
    // the event under way.
    lq_hold(area, widget, [area = QPointer<QAbstractScrollArea>(area)](QWidget* w, bool) {
        QTimer::singleShot(0, QCoreApplication::instance(), [area, w = QPointer<QWidget>(w)] {
            if (!w)
                return;
            if (area && area->viewport() == w)
                area->setViewport(nullptr);
            else
                w->deleteLater();
        });
        return true;
    });
}

void lq_set_line_edit(QComboBox* combo, QLineEdit* edit)
{
    lq_not_nil(edit, "lineEdit", "a line edit");
    QLineEdit* old = combo->lineEdit();
    if (edit == old)
        return;
    lq_check_held(combo, edit, "lineEdit");
    lq_unhold(old);
    combo->setLineEdit(edit);
    if (combo->lineEdit() != edit)
        return;
    // A combo box drops its line edit only by ceasing to be editable, which
    // deletes it later; it takes a new one when it is made editable again.
    lq_hold(combo, edit, [combo = QPointer<QComboBox>(combo)](QWidget* w, bool deleting) {
        if (combo && combo->lineEdit() == w) {
            combo->setEditable(false);
            if (!deleting)
                QCoreApplication::removePostedEvents(w, QEvent::DeferredDelete);
            combo->setEditable(true);
        }
        return false;
    });
}
