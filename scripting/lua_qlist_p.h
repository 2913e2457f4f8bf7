#pragma once

// What the files of the item views' bindings share (lua_qlist.h has their
// public side): the item classes the bindings make themselves, the hand-over
// of an item between its Lua values and the toolkit, the views' guard
// against a script's change of what the toolkit holds, and the scopes of a
// script's calls on views and items, which also end the runs of comparisons
// of a view's sort.

#include "lua_qlist.h"

#include <QBrush>
#include <QColor>
#include <QHash>

#include <luabind/detail/object_rep.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace lq_views {

// Numbers a script gives that make the toolkit allocate: one column is one
// slot in every row, one cell one slot in the table.
constexpr int maxColumns = 10000;
constexpr qint64 maxCells = 10000000;

// The scriptable items of each state: its closing drops their references.
std::map<lua_State*, std::set<lq_item_script*>>& scriptItems();

// Ends the runs of comparisons of `view` (null: of every view) that have
// none under way (see "The order a view's sort is given" in
// lua_qsortorder.cpp).
void endOrders(const QObject* view);

// A change of `item`'s data (`change`, given the item's view): a view that
// sorts its items sorts them again inside it, in a run of comparisons of
// its own.
template<class I, class F> void changeSorted(const I* item, F&& change)
{
    const QObject* view = lq_item_view(item);
    endOrders(view);
    change(view);
    endOrders(view);
}

// Items the bindings make themselves: the table forms, the list's texts,
// copies and clones. They never call Lua themselves, but a view that holds
// them may hold scriptable items too, so they compare and change as those
// do: through the order of the view's sort.
class lq_list_item : public lq_sorted_item<QListWidgetItem>, public lq_item_tracked
{
public:
    explicit lq_list_item(const QString& text = QString())
        : lq_sorted_item(text)
    {
    }
    explicit lq_list_item(const QListWidgetItem& other)
        : lq_sorted_item(other)
    {
    }
    QListWidgetItem* clone() const override
    {
        return new lq_list_item(static_cast<const QListWidgetItem&>(*this));
    }
    void setData(int role, const QVariant& value) override
    {
        changeSorted(this, [&](const QObject*) { QListWidgetItem::setData(role, value); });
    }
};

class lq_tree_item : public lq_sorted_item<QTreeWidgetItem>, public lq_item_tracked
{
public:
    lq_tree_item() = default;
    explicit lq_tree_item(const QTreeWidgetItem& other)
        : lq_sorted_item(other)
    {
    }
    QTreeWidgetItem* clone() const override;
    void setData(int column, int role, const QVariant& value) override
    {
        changeSorted(
            this, [&](const QObject*) { QTreeWidgetItem::setData(column, role, value); });
    }
};

// A copy with copies of every child, all of them tracked.
QTreeWidgetItem* cloneTree(const QTreeWidgetItem& source);

class lq_table_item : public lq_sorted_item<QTableWidgetItem>, public lq_item_tracked
{
public:
    lq_table_item() = default;
    explicit lq_table_item(const QTableWidgetItem& other)
        : lq_sorted_item(other)
    {
    }
    QTableWidgetItem* clone() const override
    {
        return new lq_table_item(static_cast<const QTableWidgetItem&>(*this));
    }
    void setData(int role, const QVariant& value) override
    {
        changeSorted(this, [&](const QObject*) { QTableWidgetItem::setData(role, value); });
    }
    // The prototype every table of a script starts with, so that the cells
    // the table makes itself are tracked too; Lua sees none.
    bool defaultPrototype = false;
};

lq_item_tracked* trackedOf(QListWidgetItem* item);
lq_item_tracked* trackedOf(QTreeWidgetItem* item);
lq_item_tracked* trackedOf(QTableWidgetItem* item);

template<class T> lq_item_script* scriptOf(const T* item)
{
    return dynamic_cast<lq_item_script*>(const_cast<T*>(item));
}

// The toolkit holds `item` from now on: its Lua values only refer to it, and
// a scriptable item keeps its own Lua value (with its methods) alive.
template<class T> void handOver(T* item)
{
    lq_item_tracked* tracked = item ? trackedOf(item) : nullptr;
    if (!tracked)
        return;
    const auto& life = tracked->life();
    life->owner = lq_item_life::Toolkit;
    life->ownerKey = 0;
    if (lq_item_script* script = scriptOf(item)) {
        if (lua_State* L = script->state(); L && script->pushSelf(L)) {
            life->keep = QLuaHeldValue(L, -1);
            lua_pop(L, 1);
        }
    }
}

// Pushes the value of an item the toolkit let go of, which owns it from now
// on: a scriptable item's own value, else a new one.
template<class T> void giveBack(lua_State* L, T* item)
{
    lq_item_tracked* tracked = item ? trackedOf(item) : nullptr;
    if (!tracked) {
        lq_push_item(L, item);
        return;
    }
    const auto life = tracked->life();
    if (lq_item_script* script = scriptOf(item);
        script && script->state() == lq_main_thread(L) && script->pushSelf(L)) {
        life->owner = lq_item_life::Lua;
        life->ownerKey = script->homeKey();
        life->keep = QLuaHeldValue();
        return;
    }
    luabind::detail::make_instance(L, lq_item_ptr<T>::owning(item));
}

template<class T> luabind::object takenValue(lua_State* L, T* item)
{
    giveBack(L, item);
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

// Whether the toolkit holds the item already (a view, a parent, a header or
// prototype), or it is one the toolkit made itself.
template<class T> bool heldByToolkit(T* item)
{
    lq_item_tracked* tracked = trackedOf(item);
    return !tracked || tracked->life()->owner == lq_item_life::Toolkit;
}

[[noreturn]] void placedElsewhere();

// The object of the Lua value `self` under construction becomes `item`,
// owned by that value.
template<class T> void holdNew(const luabind::argument& self, T* item, lq_item_script* script)
{
    using namespace luabind::detail;
    using holder_type = pointer_holder<lq_item_ptr<T>, T>;
    std::unique_ptr<T> made(item);
    object_rep* rep = lq_constructing<T>(self);
    made.release();
    lua_State* L = self.interpreter();
    if (script) {
        self.push(L);
        script->bindSelf(L, lua_gettop(L));
        lua_pop(L, 1);
    }
    lq_item_ptr<T> held = lq_item_ptr<T>::owning(item);
    if (script)
        script->setHomeKey(held.key());
    void* storage = rep->allocate(sizeof(holder_type));
    rep->set_instance(new (storage) holder_type(std::move(held), registered_class<T>::id, item));
}

template<class W, class T, class... A> W* newScriptItem(const luabind::argument& self, A&&... args)
{
    auto* item = new W(std::forward<A>(args)...);
    holdNew<T>(self, item, item);
    return item;
}

inline const char* const sortingError = "the view cannot change while it sorts its items";
inline const char* const workingError
    = "the view cannot change its items while the toolkit works on them";
inline const char* const finaliserError = "the view cannot change its items while a finaliser runs";

[[noreturn]] void refuseChange(const char* what, const char* why);

// The views sorting now (lq_view_sorting).
using SortingViews = QScopedKeyMark<lq_view_sorting, const QObject*>;
// The views the toolkit works on (lq_view_working): marked at all, and held
// whole.
using WorkingViews = QScopedKeyMark<lq_view_working, const QObject*>;
using WholeViews = QScopedKeyMark<lq_view_working::whole_view, const QObject*>;
// Finalisers running now (lq_finaliser_running).
using RunningFinalisers = lq_finaliser_running;

// The items the toolkit holds of each marked view (one entry per mark that
// holds the item).
QHash<const QObject*, std::vector<const void*>>& heldItems();

bool sortsItsItems(const QObject* object);

// Raises when `view` (null: none) is sorting its items.
void checkNotSorting(const QObject* view, const char* what = nullptr);

// Raises when a call of the script (`what`) on `view` would delete, take or
// remove what the toolkit holds: any item while the whole view is held or
// the view sorts its items, else a held item for which `takes` (given the
// item, of the view's own item class) answers true.
template<class I, class Takes> void checkKeeps(const QObject* view, const char* what, Takes&& takes)
{
    checkNotSorting(view, what);
    if (!view)
        return;
    if (RunningFinalisers::any())
        refuseChange(what, sortsItsItems(view) ? sortingError : finaliserError);
    if (!WorkingViews::marked(view))
        return;
    if (WholeViews::marked(view) || sortsItsItems(view))
        refuseChange(what, sortsItsItems(view) ? sortingError : workingError);
    const auto it = heldItems().constFind(view);
    if (it == heldItems().constEnd())
        return;
    for (const void* held : *it)
        if (takes(static_cast<const I*>(held)))
            refuseChange(what, workingError);
}

// Raises as lq_check_placement does (`what` naming the member) when a mark
// keeps the window of `view` and the view shows a widget on an index it is
// about to drop: one in the rows from `first` to `last` of `parent` (its
// columns, when `columns`), or under one of them. The view drops those
// widgets with their indexes, as its member that drops a cell's or an
// item's widget does.
void checkDropsIndexWidgets(const QAbstractItemView* view, const char* what,
    const QModelIndex& parent, bool columns, int first, int last);
// The same for every index of the view.
void checkDropsIndexWidgets(const QAbstractItemView* view, const char* what);

// The check of a view's members that drop every item (a list's, tree's or
// table's clear), run by every route to them (lq_run_member).
void checkDropsAll(
    QObject* view, const char* what, const QVariantList& args, const std::function<void()>& call);
// The check of a view's members that sort its items (its sortItems, its
// sorting turned on, which sorts at once, the view's sortByColumn), run by
// every route to them.
void checkSorts(
    QObject* view, const char* what, const QVariantList& args, const std::function<void()>& call);

// While a script's call changes the rows, columns or order of a view, the
// toolkit tells of it (the current item moving, the selection shrinking)
// between its own steps: the whole view is held. Script code ran before the
// call and may run after it, so a sort inside it starts its own run of
// comparisons and none goes on after it.
class ViewChange
{
public:
    explicit ViewChange(const QObject* view)
        : m_working(view)
        , m_view(view)
    {
        endOrders(m_view);
    }
    ~ViewChange() { endOrders(m_view); }
    ViewChange(const ViewChange&) = delete;
    ViewChange& operator=(const ViewChange&) = delete;

private:
    lq_view_working m_working;
    const QObject* m_view;
};

// A script's call on an item. The Lua handlers the call reaches (signals
// of the item's view, the item's own Lua setData) may try to delete the
// item: while the call runs, the view keeps its items (lq_view_working),
// and nothing of the item is read once the toolkit's call has run. A change
// of an item of a view that is sorting raises. A sort the change sets off
// starts its own run of comparisons, as in ViewChange.
class ItemCall
{
public:
    template<class T>
    ItemCall(const T* item, bool changes)
        : m_working(changes ? lq_item_view(item) : nullptr, std::vector<const T*> { item })
        , m_view(lq_item_view(item))
    {
        if (changes)
            checkNotSorting(m_view);
        if (lq_item_script* script = scriptOf(item))
            m_state = script->state();
        endOrders(m_view);
    }
    ~ItemCall() { endOrders(m_view); }
    ItemCall(const ItemCall&) = delete;
    ItemCall& operator=(const ItemCall&) = delete;

    // Raises the pending error of the item's state, taken before the call.
    void raise() const
    {
        if (m_state)
            lq_raise_pending(m_state);
    }

private:
    lq_view_working m_working;
    const QObject* m_view;
    lua_State* m_state = nullptr;
};

// Runs `call` on `item` as an ItemCall and raises what it left pending.
template<class T, class F> auto itemCall(const T* item, bool changes, F&& call)
{
    ItemCall guard(item, changes);
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        guard.raise();
    } else {
        auto result = call();
        guard.raise();
        return result;
    }
}

template<auto F, class Sig = decltype(F)> struct rzi;
template<auto F, class C, class R, class... A> struct rzi<F, R (C::*)(A...)> {
    static R call(C* obj, A... a)
    {
        return itemCall(obj, true, [&] { return (obj->*F)(a...); });
    }
};
template<auto F, class C, class R, class... A> struct rzi<F, R (C::*)(A...) const> {
    static R call(const C* obj, A... a)
    {
        return itemCall(obj, false, [&] { return (obj->*F)(a...); });
    }
};

// The members list, tree and table items share.
template<class I> int itemFlags(const I* item)
{
    return int(item->flags());
}
template<class I> void setItemFlags(I* item, int flags)
{
    itemCall(item, true, [&] { item->setFlags(Qt::ItemFlags(flags)); });
}
template<class I> int itemType(const I* item)
{
    return item->type();
}

// The role members of list and table items, which keep one value per role.
// Setting the check state goes through the item's own setData. It keeps any
// number a script gives, so it is read back as a number, not as a state.
template<class I> int itemCheckState(const I* item)
{
    return itemCall(item, false, [&] { return item->data(Qt::CheckStateRole).toInt(); });
}
template<class I> void setItemCheckState(I* item, int state)
{
    itemCall(item, true, [&] { item->setData(Qt::CheckStateRole, state); });
}
template<class I> int itemTextAlignment(const I* item)
{
    return itemCall(item, false, [&] { return item->data(Qt::TextAlignmentRole).toInt(); });
}
template<class I> void setItemTextAlignment(I* item, int alignment)
{
    itemCall(item, true, [&] { item->setData(Qt::TextAlignmentRole, alignment); });
}
// The toolkit dropped the colour accessors: the colour of the brush of the
// background (8) and foreground (9) roles.
template<class I> QColor itemBackgroundColor(const I* item)
{
    return itemCall(item, false, [&] { return item->background().color(); });
}
template<class I> void setItemBackgroundColor(I* item, const QColor& color)
{
    itemCall(item, true, [&] { item->setBackground(QBrush(color)); });
}
template<class I> QColor itemTextColor(const I* item)
{
    return itemCall(item, false, [&] { return item->foreground().color(); });
}
template<class I> void setItemTextColor(I* item, const QColor& color)
{
    itemCall(item, true, [&] { item->setForeground(QBrush(color)); });
}
// The bound members are the toolkit's own: a script class that overrides
// one reaches the toolkit's through its base class (`ListWidgetItem.data`).
template<class W, class I> QVariant itemData(I* item, int role)
{
    return W::def_data(item, role);
}
template<class W, class I> void setItemData(I* item, int role, const QVariant& value)
{
    itemCall(item, true, [&] { W::def_setData(item, role, value); });
}
template<class W, class I> bool itemLess(const I& a, const I& b)
{
    return W::def_lt(a, b);
}

} // namespace lq_views
