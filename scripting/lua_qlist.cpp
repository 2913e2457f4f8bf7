#include "lua_qlist.h"

#include "lua_qheld.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QCoreApplication>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTableWidgetSelectionRange>

#include <algorithm>
#include <cmath>
#include <limits>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/make_function.hpp>
#include <luabind/operator.hpp>
#include <luabind/return_reference_to_policy.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

setter_map<QComboBox> lqcombobox_set_map;
setter_map<QListWidget> lqlistwidget_set_map;
setter_map<QListWidgetItem> lqlistwidgetitem_set_map;
setter_map<QTreeWidget> lqtreewidget_set_map;
setter_map<QTreeWidgetItem> lqtreewidgetitem_set_map;
setter_map<QTableWidget> lqtablewidget_set_map;
setter_map<QTableWidgetItem> lqtablewidgetitem_set_map;

namespace {

// Numbers a script gives that make the toolkit allocate: one column is one
// slot in every row, one cell one slot in the table.
constexpr int maxColumns = 10000;
constexpr qint64 maxCells = 10000000;

void checkColumn(int column)
{
    if (column >= maxColumns)
        throw std::runtime_error(
            "column " + std::to_string(column) + " is beyond " + std::to_string(maxColumns - 1));
}

void checkColumnCount(int count)
{
    if (count < 0 || count > maxColumns)
        throw std::runtime_error("a column count of " + std::to_string(count) + " is out of range");
}

void checkCells(qint64 rows, qint64 columns)
{
    if (rows < 0 || columns < 0)
        throw std::runtime_error("a negative row or column count");
    if (columns > maxColumns || rows * columns > maxCells || rows > maxCells)
        throw std::runtime_error("a table of " + std::to_string(rows) + " x " + std::to_string(columns)
            + " cells is too large");
}

// The scriptable items of each state: its closing drops their references.
std::map<lua_State*, std::set<lq_item_script*>>& scriptItems()
{
    static std::map<lua_State*, std::set<lq_item_script*>> items;
    return items;
}

void dropStateItems(lua_State* main)
{
    auto& all = scriptItems();
    const auto it = all.find(main);
    if (it == all.end())
        return;
    const std::set<lq_item_script*> items = std::move(it->second);
    all.erase(it);
    for (lq_item_script* item : items)
        item->dropSelf();
}

quint64 keys = 0;

// Ends the runs of comparisons of `view` (null: of every view) that have
// none under way (see "The order a view's sort is given").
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
QTreeWidgetItem* cloneTree(const QTreeWidgetItem& source)
{
    auto* copy = new lq_tree_item(source);
    for (int i = 0; i < source.childCount(); ++i)
        copy->addChild(source.child(i)->clone());
    return copy;
}

QTreeWidgetItem* lq_tree_item::clone() const
{
    return cloneTree(*this);
}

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

lq_item_tracked* trackedOf(QListWidgetItem* item)
{
    return dynamic_cast<lq_item_tracked*>(item);
}
lq_item_tracked* trackedOf(QTreeWidgetItem* item)
{
    return dynamic_cast<lq_item_tracked*>(item);
}
lq_item_tracked* trackedOf(QTableWidgetItem* item)
{
    return dynamic_cast<lq_item_tracked*>(item);
}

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

[[noreturn]] void placedElsewhere()
{
    throw std::runtime_error("the item is held by a view already");
}

template<class T> void pushScriptItem(lua_State* L, T* item)
{
    if (!item) {
        lua_pushnil(L);
        return;
    }
    if (lq_item_script* script = scriptOf(item);
        script && script->state() == lq_main_thread(L) && script->pushSelf(L))
        return;
    luabind::detail::make_instance(L, lq_item_ptr<T>::reference(item));
}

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

const char* const sortingError = "the view cannot change while it sorts its items";
const char* const workingError = "the view cannot change its items while the toolkit works on them";
const char* const finaliserError = "the view cannot change its items while a finaliser runs";

[[noreturn]] void refuseChange(const char* what, const char* why)
{
    throw std::runtime_error(what ? std::string(what) + ": " + why : std::string(why));
}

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
QHash<const QObject*, std::vector<const void*>>& heldItems()
{
    static QHash<const QObject*, std::vector<const void*>> items;
    return items;
}

bool isItemView(const QObject* object)
{
    return qobject_cast<const QListWidget*>(object) || qobject_cast<const QTreeWidget*>(object)
        || qobject_cast<const QTableWidget*>(object);
}

// `object` when it is a list, tree or table widget, else null.
const QObject* itemViewOrNull(const QObject* object)
{
    return object && isItemView(object) ? object : nullptr;
}

bool sortsItsItems(const QObject* object)
{
    if (auto* list = qobject_cast<const QListWidget*>(object))
        return list->isSortingEnabled();
    if (auto* tree = qobject_cast<const QTreeView*>(object))
        return tree->isSortingEnabled();
    if (auto* table = qobject_cast<const QTableView*>(object))
        return table->isSortingEnabled();
    return false;
}

// Raises when `view` (null: none) is sorting its items.
void checkNotSorting(const QObject* view, const char* what = nullptr)
{
    if (SortingViews::marked(view))
        refuseChange(what, sortingError);
}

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

// Whether `item` is `other` or one of its parents.
bool isAncestorOrSelf(const QTreeWidgetItem* item, const QTreeWidgetItem* other)
{
    for (const QTreeWidgetItem* p = other; p; p = p->parent())
        if (p == item)
            return true;
    return false;
}

// A tree item goes with its children: taking `item` takes `held` when the
// one is in the other's branch.
bool sameBranch(const QTreeWidgetItem* item, const QTreeWidgetItem* held)
{
    return item && (isAncestorOrSelf(item, held) || isAncestorOrSelf(held, item));
}

// The view's signals whose handlers the toolkit runs holding only the items
// they name (or, for those naming none, its current item).
bool namesItsItems(const QByteArray& signal)
{
    static const QByteArray names[]
        = { "currentItemChanged", "currentRowChanged", "currentTextChanged", "currentCellChanged",
              "itemActivated", "itemChanged", "itemClicked", "itemDoubleClicked", "itemEntered",
              "itemPressed", "itemSelectionChanged", "itemExpanded", "itemCollapsed", "cellPressed",
              "cellEntered", "cellDoubleClicked", "cellClicked", "cellChanged", "cellActivated" };
    for (const QByteArray& name : names)
        if (signal == name)
            return true;
    return false;
}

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

// Item members used as properties take no state: they raise the pending
// error of the item's own state.
template<class T> void raiseFor(const T* item)
{
    if (lq_item_script* script = scriptOf(item))
        if (lua_State* L = script->state())
            lq_raise_pending(L);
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

constexpr Qt::MatchFlags exactMatch = Qt::MatchExactly | Qt::MatchCaseSensitive;

} // namespace

// ---------------------------------------------------------------------------
// Tracking

lq_item_tracked::lq_item_tracked()
    : m_life(std::make_shared<lq_item_life>())
{
}

lq_item_tracked::~lq_item_tracked()
{
    m_life->alive = false;
    m_life->owner = lq_item_life::Nobody;
    m_life->keep = QLuaHeldValue();
}

lq_view_working::lq_view_working(const QObject* object)
    : m_view(itemViewOrNull(object))
    , m_whole(itemViewOrNull(object))
{
}

lq_view_working::lq_view_working(
    const QObject* object, const std::vector<const QListWidgetItem*>& items)
    : m_view(itemViewOrNull(object))
    , m_whole(nullptr)
{
    hold({ items.begin(), items.end() });
}

lq_view_working::lq_view_working(
    const QObject* object, const std::vector<const QTreeWidgetItem*>& items)
    : m_view(itemViewOrNull(object))
    , m_whole(nullptr)
{
    hold({ items.begin(), items.end() });
}

lq_view_working::lq_view_working(
    const QObject* object, const std::vector<const QTableWidgetItem*>& items)
    : m_view(itemViewOrNull(object))
    , m_whole(nullptr)
{
    hold({ items.begin(), items.end() });
}

void lq_view_working::hold(std::vector<const void*> items)
{
    const QObject* view = m_view.key();
    if (!view)
        return;
    for (const void* item : items)
        if (item)
            m_items.push_back(item);
    if (!m_items.empty()) {
        std::vector<const void*>& held = heldItems()[view];
        held.insert(held.end(), m_items.begin(), m_items.end());
    }
}

lq_view_working::~lq_view_working()
{
    if (m_items.empty())
        return;
    const auto it = heldItems().find(m_view.key());
    if (it == heldItems().end())
        return;
    std::vector<const void*>& held = *it;
    for (const void* item : m_items) {
        const auto at = std::find(held.begin(), held.end(), item);
        if (at != held.end())
            held.erase(at);
    }
    if (held.empty())
        heldItems().erase(it);
}

void lq_check_view_keeps(const QObject* view, const char* what)
{
    checkKeeps<void>(view, what, [](const void*) { return true; });
}

void lq_check_view_settled(const QObject* view, const char* what)
{
    checkNotSorting(view, what);
    if (view && (RunningFinalisers::any() || WorkingViews::marked(view)) && sortsItsItems(view))
        refuseChange(what, sortingError);
}

void lq_hold_for_signal(std::optional<lq_view_working>& working, const QObject* sender,
    const QByteArray& name, const lq_signal_items& items)
{
    if (!sender || !isItemView(sender))
        return;
    if (!namesItsItems(name)) {
        working.emplace(sender);
        return;
    }
    if (auto* list = qobject_cast<const QListWidget*>(sender)) {
        std::vector<const QListWidgetItem*> held = items.list;
        if (held.empty())
            held.push_back(list->currentItem());
        working.emplace(sender, held);
    } else if (auto* tree = qobject_cast<const QTreeWidget*>(sender)) {
        std::vector<const QTreeWidgetItem*> held = items.tree;
        if (held.empty())
            held.push_back(tree->currentItem());
        working.emplace(sender, held);
    } else if (auto* table = qobject_cast<const QTableWidget*>(sender)) {
        std::vector<const QTableWidgetItem*> held = items.table;
        for (std::size_t i = 0; i + 1 < items.numbers.size(); i += 2)
            held.push_back(table->item(items.numbers[i], items.numbers[i + 1]));
        if (items.table.empty() && items.numbers.empty())
            held.push_back(table->currentItem());
        working.emplace(sender, held);
    }
}

quint64 lq_item_new_key()
{
    return ++keys;
}

lq_item_script::~lq_item_script()
{
    if (m_self) {
        auto& all = scriptItems();
        const auto it = all.find(m_self->state());
        if (it != all.end())
            it->second.erase(this);
    }
    dropSelf();
}

void lq_item_script::bindSelf(lua_State* L, int index)
{
    lua_State* main = lq_main_thread(L);
    m_token = lq_state_token(L);
    dropSelf();
    m_self = new luabind::weak_ref(main, L, index);
    auto& all = scriptItems();
    if (all.find(main) == all.end())
        lq_at_close(L, [main] { dropStateItems(main); });
    all[main].insert(this);
}

void lq_item_script::dropSelf()
{
    // The weak reference lives in the state's registry, which is whole
    // until the closing's finalisers are over; the closing drops it first.
    delete m_self;
    m_self = nullptr;
    life()->keep = QLuaHeldValue();
}

bool lq_item_script::pushSelf(lua_State* L) const
{
    if (!m_self || !m_token.state())
        return false;
    m_self->get(L);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

lua_State* lq_item_script::callableState() const
{
    return m_self && m_token.callable() ? m_token.state() : nullptr;
}

lq_item_script::Lookup lq_item_script::pushMethod(lua_State* L, const char* name) const
{
    if (!pushSelf(L))
        return Default;
    luabind::detail::object_rep* rep = luabind::detail::get_instance(L, -1);
    if (!rep) {
        lua_pop(L, 1);
        return Default;
    }
    // The class's member, never a field of the single object. Read by a
    // key pushed without a collection step: the toolkit asks an item's
    // members once per item and role (a search, a paint), and a script that
    // has the collector run at every allocation would pay a whole
    // collection for each where nothing in Lua was made.
    rep->crep()->get_table(L);
    lua_getfield(L, -1, name);
    lua_replace(L, -3);
    lua_pop(L, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return Missing;
    }
    if (lua_type(L, -1) != LUA_TFUNCTION || luabind::detail::is_luabind_function(L, -1)) {
        lua_pop(L, 1);
        return Default;
    }
    return Override;
}

void lq_item_script::callPushed(lua_State* L, int args, int results)
{
    if (lua_pcall(L, args, results, 0)) {
        std::string message = lq_error_text(L, -1, "(error object is not a string)");
        lua_pop(L, 1);
        throw std::runtime_error(message);
    }
}

QVariant lq_item_script::scriptData(const QObject* view, std::initializer_list<int> args,
    const std::function<QVariant()>& base) const
{
    lua_State* L = callableState();
    if (!L || !lua_checkstack(L, 8))
        return base();
    const int top = lua_gettop(L);
    // The script's code may delete this item (through its view).
    const std::shared_ptr<lq_item_life> alive = life();
    QVariant result;
    bool own = false;
    const bool ran = lq_call_from_toolkit(L, [&] {
        const Lookup how = pushMethod(L, "data");
        if (how == Missing)
            throw std::runtime_error("Attempt to call nonexistent function");
        if (how == Default)
            return;
        own = true;
        const lq_view_working working(view);
        // The view asks as it paints, lays out or sorts its items: its
        // window is kept.
        const lq_toolkit_working work(view);
        pushSelf(L);
        for (int a : args)
            lua_pushinteger(L, a);
        callPushed(L, int(args.size()) + 1, 1);
        result = var_from(L, -1);
    });
    lua_settop(L, top);
    if (!alive->alive)
        return QVariant();
    return ran && own ? result : base();
}

bool lq_item_script::scriptSetData(
    const QObject* view, std::initializer_list<int> args, const QVariant& value) const
{
    lua_State* L = callableState();
    if (!L || !lua_checkstack(L, 8))
        return false;
    const int top = lua_gettop(L);
    const std::shared_ptr<lq_item_life> alive = life();
    bool own = false;
    const bool ran = lq_call_from_toolkit(L, [&] {
        const Lookup how = pushMethod(L, "setData");
        if (how == Missing)
            throw std::runtime_error("Attempt to call nonexistent function");
        if (how == Default)
            return;
        own = true;
        const lq_view_working working(view);
        const lq_toolkit_working work(view);
        pushSelf(L);
        for (int a : args)
            lua_pushinteger(L, a);
        var_to(L, value);
        callPushed(L, int(args.size()) + 2, 0);
    });
    lua_settop(L, top);
    // An item the script's code deleted takes nothing more.
    return (ran && own) || !alive->alive;
}

int lq_item_script::scriptLess(
    const QObject* view, const std::function<void(lua_State*)>& pushOther) const
{
    lua_State* L = callableState();
    if (!L || !lua_checkstack(L, 8))
        return -1;
    const int top = lua_gettop(L);
    int answer = -1;
    lq_call_from_toolkit(L, [&] {
        const Lookup how = pushMethod(L, "__lt");
        if (how == Missing)
            throw std::runtime_error("Attempt to call nonexistent function");
        if (how == Default)
            return;
        // A failure (an error, a yield, an answer that is no boolean) is
        // kept and answers "not less".
        answer = 0;
        // The view compares as it sorts or inserts, and goes on with its
        // rows once the answer is in: its window is kept.
        const lq_toolkit_working work(view);
        pushSelf(L);
        pushOther(L);
        callPushed(L, 2, 1);
        if (lua_type(L, -1) != LUA_TBOOLEAN)
            throw std::runtime_error("unable to make cast: __lt must answer a boolean");
        answer = lua_toboolean(L, -1) ? 1 : 0;
    });
    lua_settop(L, top);
    return answer;
}

// ---------------------------------------------------------------------------
// Items to Lua

void lq_push_item(lua_State* L, QListWidgetItem* item)
{
    pushScriptItem(L, item);
}
void lq_push_item(lua_State* L, QTreeWidgetItem* item)
{
    pushScriptItem(L, item);
}
void lq_push_item(lua_State* L, QTableWidgetItem* item)
{
    pushScriptItem(L, item);
}

QObject* lq_item_view(const QListWidgetItem* item)
{
    return item->listWidget();
}
QObject* lq_item_view(const QTreeWidgetItem* item)
{
    return item->treeWidget();
}
QObject* lq_item_view(const QTableWidgetItem* item)
{
    return item->tableWidget();
}

// An item the toolkit made is found by its address among the view's items,
// never read before it is found.
bool lq_item_view_dying(const QListWidgetItem* item)
{
    return lq_dying(item->listWidget());
}

bool lq_item_view_dying(const QTreeWidgetItem* item)
{
    return lq_dying(item->treeWidget());
}

bool lq_item_view_dying(const QTableWidgetItem* item)
{
    return lq_dying(item->tableWidget());
}

bool lq_untracked_alive(QObject* view, const QListWidgetItem* item)
{
    auto* list = qobject_cast<QListWidget*>(view);
    if (!list)
        return false;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i) == item)
            return true;
    return false;
}

namespace {
bool inSubtree(const QTreeWidgetItem* root, const QTreeWidgetItem* item)
{
    if (root == item)
        return true;
    for (int i = 0; i < root->childCount(); ++i)
        if (inSubtree(root->child(i), item))
            return true;
    return false;
}
} // namespace

bool lq_untracked_alive(QObject* view, const QTreeWidgetItem* item)
{
    auto* tree = qobject_cast<QTreeWidget*>(view);
    if (!tree)
        return false;
    return tree->headerItem() == item || inSubtree(tree->invisibleRootItem(), item);
}

bool lq_untracked_alive(QObject* view, const QTableWidgetItem* item)
{
    auto* table = qobject_cast<QTableWidget*>(view);
    if (!table)
        return false;
    if (table->itemPrototype() == item)
        return true;
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->horizontalHeaderItem(c) == item)
            return true;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->verticalHeaderItem(r) == item)
            return true;
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->item(r, c) == item)
                return true;
    }
    return false;
}

template<>
QList<QTreeWidgetItem*> lq_detail::item_list_converter<QTreeWidgetItem>::from(lua_State* L, int index)
{
    QList<QTreeWidgetItem*> items;
    const int table = lq_detail::absolute(L, index);
    if (lua_type(L, table) != LUA_TTABLE)
        return items;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        if (lq_stack_name_is(L, -1, "TreeWidgetItem")) {
            luabind::object value(luabind::from_stack(L, -1));
            if (QTreeWidgetItem* item = luabind::object_cast<QTreeWidgetItem*>(value))
                items.append(item);
        }
        lua_pop(L, 1);
    }
    return items;
}

template<> QList<QString> list_cast<QString>(const luabind::object& value)
{
    QStringList list;
    lua_State* L = value.interpreter();
    if (!L || luabind::type(value) != LUA_TTABLE)
        return list;
    value.push(L);
    const int t = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, t)) {
        if (is_class_at<QString>(L, -1))
            list.append(lq_detail::text_at(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return list;
}

// ---------------------------------------------------------------------------
// The order a view's sort is given
//
// The toolkit orders a view's items with std::sort (a list), std::stable_sort
// (a tree's children, a table's rows) and std::lower_bound (an item placed in
// a view that keeps its items sorted), asking each item's operator<, which a
// script's __lt answers. std::sort stays inside its array only when it is
// given a strict weak order. Its partition scans run without a bound: a scan
// stops at an item the pivot is not less than (or that is not less than the
// pivot), and the median of three puts one on each side only if no two items
// are each less than the other. Its final insertion sort walks left without
// a bound too, trusting the partitions to have left, among the first sixteen
// items, one that no later item is less than. A script's __lt need be no
// order: `<=` says each of two equal items is less than the other, `return
// true` says it of every pair, and an answer may change from call to call.
// Remembering each answer and refusing "both" is not enough: without
// transitivity (a < b, b < c, c < a) the partitions can still leave, past the
// first sixteen, an item less than every one of them, and the insertion sort
// walks off the front of the array. (std::stable_sort's insertion sort
// needs only the same answer for the same pair twice; std::lower_bound counts
// its steps and stays in bounds whatever it is told.) The toolkit's own order
// is no strict weak order either once a view's values differ in type: it
// compares two numbers as numbers and a number with a text as two texts, so
// 10 comes before "2", "2" before 3, and 3 before 10.
//
// So the toolkit never gets the script's answers themselves. In each run of
// comparisons (below), the items compared are placed among ranks: classes of
// items taken as equal, in their order, each made for one item (its first).
// An item in no rank yet is known only to lie between two bounds, each the
// place of a rank or of a gap between two ranks; at first the two ends. The
// toolkit is answered from the bounds once they tell: a comes before b when
// a's upper bound lies before b's lower one; not before, when b's upper bound
// lies before a's lower one or both items are in one rank. Until then, one
// question at a time narrows one item's bounds:
// - an item whose bounds hold one gap and no rank takes a new rank there,
//   unasked: nothing it was compared with lies in that gap;
// - when one of the two is in a rank that lies within the other's bounds,
//   the toolkit's own question is asked (a's __lt against b): its answer
//   puts the other strictly on one side of that rank, or at it or on the
//   other side;
// - when neither is in a rank, one is asked against the first of a rank that
//   lies within both their bounds (or next to the one gap they share).
// A script that says "both" or changes its mind is taken at its first
// answer: an answer the bounds already settle is not asked again. A failure
// of __lt (an error, a yield) answers "not less". Bounds only ever shrink,
// and ranks are only ever added, never moved past each other, so every answer
// given in a run holds however the run places its items from then on: the
// toolkit gets a strict weak order whatever the script says, one order for
// the whole run. The bounds are kept as ranks, never as places, so script
// code that places items meanwhile (a sort of the view in a modal loop the
// script runs) cannot make them point outside the ranks there are.
//
// One question answers each of the toolkit's questions that has a ranked
// item in it, which is every question of a binary search (the item placed
// takes a rank at its first question and is asked against one item after
// the other) and of a partition (each item against the pivot): placing an
// item into a sorted view asks __lt the log n times the toolkit asks, not
// again for every item the search meets. A sort asks about as often as the
// toolkit does (10,000 items in random order: some 156,000 questions where
// std::sort asks 161,000, and 141,000 where std::stable_sort asks 128,000).
//
// When the script's __lt is a strict weak order, every answer the bounds give
// follows from the script's own by transitivity, and the sort comes out as
// it did when the toolkit asked the script directly. A tree sorts each
// parent's children apart and by one column, so its items are placed by
// parent, and a run is one column's.
//
// A view whose items all answer with the toolkit's order (no scriptable item
// in it, as in a list of texts a script added) needs no ranks: no script code
// runs in its sort, and the toolkit's order, made strict across types
// (values of different kinds come in the order of their kinds), is the
// answer itself, at the cost of the toolkit's own comparison. A run is of
// one kind or the other from its first comparison on: the items of the view
// do not change while it lasts.
//
// A run must last at least as long as one of the toolkit's sorting calls,
// and should end before the script's order could change: the items change,
// or script code other than the comparisons runs. Nothing says where the
// toolkit starts or ends a sort (a script's sortItems, a sorting view's
// insertion or change, a header click, a tree's delayed sort from the event
// loop), so a run starts with a comparison of the view's items when none is
// under way, and ends at the first of:
// - a change the view's model tells of (its layout, rows, columns, data, a
//   reset): the toolkit tells of the sort it made, of the row it chose for
//   an insertion, and of a change it is about to sort again after;
// - a change of an item's data: the setData of every item class the bindings
//   make, before and after, since a sorting view sorts again inside it;
// - a script's call on the view or one of its items (ViewChange, ItemCall),
//   before and after: script code ran before it and runs after it;
// - any event the application delivers: a click, a timer that runs script
//   code or a delayed sort;
// - the model's end.
// None of these ends a run while one of its comparisons is under way:
// between two comparisons of one sorting call the toolkit runs nothing, so
// whatever ends a run comes from outside the toolkit's sorting calls or from
// inside a comparison (a modal loop of the script's), and in that case the
// sorting call has more comparisons to make in the same order. The view's
// items do not change meanwhile: a script's change of a view that is sorting
// raises (lq_view_sorting).

namespace {

// The ranks of the items of one parent, first to last. A rank is known by
// its number; its place is its index in that order. Ranks are kept in blocks
// of at most `maxBlock`, so that a new rank moves no more than a block's
// ranks and the blocks' starts: a sort of n items costs the bookkeeping some
// n (maxBlock + n / maxBlock) steps, not the n * n of one array.
class Ranks
{
public:
    int size() const { return m_size; }
    // The item a rank was made for, which new items are compared with, and
    // its script side (null: none).
    const void* first(int rank) const { return m_first[std::size_t(rank)].item; }
    const lq_item_script* script(int rank) const { return m_first[std::size_t(rank)].script; }
    int placeOf(int rank) const
    {
        const Where& w = m_where[std::size_t(rank)];
        return m_start[std::size_t(m_blockPlace[std::size_t(w.block)])] + w.index;
    }
    int rankAt(int place) const
    {
        const std::size_t b = blockAt(place);
        return m_blocks[std::size_t(m_order[b])][std::size_t(place - m_start[b])];
    }
    // A new rank for `item` at `place` (0 to size()); the ranks from there on
    // move one place on.
    int insert(int place, const void* item, const lq_item_script* script)
    {
        const int rank = int(m_first.size());
        m_first.push_back({ item, script });
        m_where.push_back({ 0, 0 });
        if (m_order.empty()) {
            m_blocks.emplace_back();
            m_order.push_back(0);
            m_blockPlace.push_back(0);
            m_start.push_back(0);
        }
        const std::size_t b = blockAt(place);
        const int id = m_order[b];
        std::vector<int>& block = m_blocks[std::size_t(id)];
        const int index = place - m_start[b];
        block.insert(block.begin() + index, rank);
        for (std::size_t i = std::size_t(index); i < block.size(); ++i)
            m_where[std::size_t(block[i])] = { id, int(i) };
        for (std::size_t k = b + 1; k < m_start.size(); ++k)
            ++m_start[k];
        ++m_size;
        if (block.size() > maxBlock)
            split(b);
        return rank;
    }

private:
    static constexpr std::size_t maxBlock = 512;
    struct Where {
        int block;
        int index;
    };
    struct First {
        const void* item;
        const lq_item_script* script;
    };

    // The block (its place among the blocks) that holds `place`; the last
    // one for the place after the last rank.
    std::size_t blockAt(int place) const
    {
        const auto after = std::upper_bound(m_start.begin(), m_start.end(), place);
        return after == m_start.begin() ? 0 : std::size_t(after - m_start.begin()) - 1;
    }

    void split(std::size_t b)
    {
        const int id = m_order[b];
        const int newId = int(m_blocks.size());
        m_blocks.emplace_back();
        std::vector<int>& block = m_blocks[std::size_t(id)];
        const std::size_t half = block.size() / 2;
        std::vector<int>& moved = m_blocks[std::size_t(newId)];
        moved.assign(block.begin() + std::ptrdiff_t(half), block.end());
        block.resize(half);
        for (std::size_t i = 0; i < moved.size(); ++i)
            m_where[std::size_t(moved[i])] = { newId, int(i) };
        m_order.insert(m_order.begin() + std::ptrdiff_t(b) + 1, newId);
        m_start.insert(m_start.begin() + std::ptrdiff_t(b) + 1, m_start[b] + int(half));
        m_blockPlace.push_back(0);
        for (std::size_t k = b + 1; k < m_order.size(); ++k)
            m_blockPlace[std::size_t(m_order[k])] = int(k);
    }

    int m_size = 0;
    // The blocks by number, each its ranks in their order.
    std::vector<std::vector<int>> m_blocks;
    // The blocks' numbers in their order, and the place of the first rank
    // of each.
    std::vector<int> m_order;
    std::vector<int> m_start;
    // A block's place in `m_order`, by number.
    std::vector<int> m_blockPlace;
    // A rank's block and index in it, by rank.
    std::vector<Where> m_where;
    std::vector<First> m_first;
};

// One end of the places an item may have among the ranks of its parent: a
// rank and its side, for a lower end `At` it or `Past` it (after it), for an
// upper end `At` it or `Past` it (before it); no rank: the first or the last
// place there is. Places are counted in points: the rank in place k is at
// point 2k + 1, the gaps around it at 2k and 2k + 2.
struct Bound {
    enum Side { At, Past };
    int rank = -1;
    Side side = At;
};

// Where an item of a run may be: among the ranks of its parent (by number),
// between its two ends. An item whose two ends are one rank is in it.
struct Placed {
    int parent;
    Bound low;
    Bound high;
};

struct ItemOrder {
    explicit ItemOrder(const QObject* view, int column)
        : view(view)
        , column(column)
    {
    }

    const QObject* view;
    int column;
    // No item of the view answers in script code: the toolkit's order holds,
    // made strict, and nothing is placed.
    bool plain = false;
    // Comparisons of the run under way.
    int comparing = 0;
    // Items placed so far.
    QHash<const void*, Placed> placed;
    QHash<const void*, int> parents;
    std::vector<Ranks> ranks;
};

int lowPoint(const Ranks& ranks, Bound b)
{
    return b.rank < 0 ? 0 : 2 * ranks.placeOf(b.rank) + (b.side == Bound::At ? 1 : 2);
}

int highPoint(const Ranks& ranks, Bound b)
{
    return b.rank < 0 ? 2 * ranks.size() : 2 * ranks.placeOf(b.rank) + (b.side == Bound::At ? 1 : 0);
}

// The lower end that starts at `point`, the upper end that ends there.
Bound lowAt(const Ranks& ranks, int point)
{
    if (point % 2)
        return { ranks.rankAt(point / 2), Bound::At };
    return point == 0 ? Bound {} : Bound { ranks.rankAt(point / 2 - 1), Bound::Past };
}

Bound highAt(const Ranks& ranks, int point)
{
    if (point % 2)
        return { ranks.rankAt(point / 2), Bound::At };
    return point == 2 * ranks.size() ? Bound {} : Bound { ranks.rankAt(point / 2), Bound::Past };
}

std::vector<std::shared_ptr<ItemOrder>>& itemOrders()
{
    static std::vector<std::shared_ptr<ItemOrder>> orders;
    return orders;
}

// The runs of `view` end, also one with comparisons under way: the view is
// gone, and nothing can compare its items any more.
void dropOrders(const QObject* view)
{
    auto& orders = itemOrders();
    orders.erase(std::remove_if(orders.begin(), orders.end(),
                     [view](const std::shared_ptr<ItemOrder>& o) { return o->view == view; }),
        orders.end());
}

class EventsEndOrders : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        endOrders(nullptr);
        return false;
    }
};

void watchEvents()
{
    static QPointer<QObject> filter;
    QCoreApplication* app = QCoreApplication::instance();
    if (filter || !app)
        return;
    filter = new EventsEndOrders(app);
    app->installEventFilter(filter);
}

// Makes the changes the model of `view` tells of end its runs, from the
// first run of the view on, for as long as the model lives: a sorting view
// starts a run at every insertion.
void watch(const QObject* view)
{
    watchEvents();
    static QSet<const QObject*> watched;
    if (watched.contains(view))
        return;
    const auto* itemView = qobject_cast<const QAbstractItemView*>(view);
    QAbstractItemModel* model = itemView ? itemView->model() : nullptr;
    if (!model)
        return;
    watched.insert(view);
    const auto end = [view] { endOrders(view); };
    using M = QAbstractItemModel;
    QObject::connect(model, &M::dataChanged, model, end);
    QObject::connect(model, &M::layoutAboutToBeChanged, model, end);
    QObject::connect(model, &M::layoutChanged, model, end);
    QObject::connect(model, &M::rowsAboutToBeInserted, model, end);
    QObject::connect(model, &M::rowsInserted, model, end);
    QObject::connect(model, &M::rowsAboutToBeRemoved, model, end);
    QObject::connect(model, &M::rowsRemoved, model, end);
    QObject::connect(model, &M::rowsAboutToBeMoved, model, end);
    QObject::connect(model, &M::rowsMoved, model, end);
    QObject::connect(model, &M::columnsInserted, model, end);
    QObject::connect(model, &M::columnsRemoved, model, end);
    QObject::connect(model, &M::columnsMoved, model, end);
    QObject::connect(model, &M::modelAboutToBeReset, model, end);
    QObject::connect(model, &M::modelReset, model, end);
    QObject::connect(model, &QObject::destroyed, [view] {
        dropOrders(view);
        watched.remove(view);
    });
}

// Whether a scriptable item of a live script is an item of `view`, whose
// items are I's.
template<class I> bool holdsScriptItems(const QObject* view)
{
    for (const auto& [state, items] : scriptItems()) {
        for (lq_item_script* script : items) {
            const auto* item = dynamic_cast<const I*>(script);
            if (item && lq_item_view(item) == view)
                return true;
        }
    }
    return false;
}

// The run of comparisons of `view` by `column` under way, or a new one that
// starts with the comparison of `a` and `b`. The reference holds only until
// the runs change.
template<class I>
const std::shared_ptr<ItemOrder>& orderOf(const QObject* view, int column, const I& a, const I& b)
{
    auto& orders = itemOrders();
    for (const std::shared_ptr<ItemOrder>& o : orders)
        if (o->view == view && o->column == column)
            return o;
    auto order = std::make_shared<ItemOrder>(view, column);
    order->plain = !scriptOf(&a) && !scriptOf(&b) && !holdsScriptItems<I>(view);
    watch(view);
    orders.push_back(std::move(order));
    return orders.back();
}

// The column a view's items compare by: a tree's sort column.
int sortColumnOf(const QObject*, const QListWidgetItem&)
{
    return -1;
}
int sortColumnOf(const QObject* view, const QTreeWidgetItem&)
{
    return static_cast<const QTreeWidget*>(view)->sortColumn();
}
int sortColumnOf(const QObject*, const QTableWidgetItem&)
{
    return -1;
}

// The items the toolkit compares with each other: a tree's children of one
// parent, all of a list's or a table's (a table compares one column's).
const void* parentOf(const QListWidgetItem&)
{
    return nullptr;
}
const void* parentOf(const QTreeWidgetItem& item)
{
    return item.parent();
}
const void* parentOf(const QTableWidgetItem&)
{
    return nullptr;
}

// What the toolkit's operator< compares: the text of the item, of a tree's
// item in its tree's sort column.
QVariant shownValue(const QListWidgetItem& item)
{
    return item.data(Qt::DisplayRole);
}
QVariant shownValue(const QTreeWidgetItem& item)
{
    const QTreeWidget* tree = item.treeWidget();
    return item.data(tree ? tree->sortColumn() : 0, Qt::DisplayRole);
}
QVariant shownValue(const QTableWidgetItem& item)
{
    return item.data(Qt::DisplayRole);
}

// The kinds of values the toolkit compares as such, in the order values of
// different kinds come in; it compares every other value as text, and puts
// a value of none last.
enum class ValueKind { Number, Character, Date, Time, DateAndTime, Text, None };

ValueKind kindOf(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return ValueKind::None;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return ValueKind::Number;
    case QMetaType::QChar:
        return ValueKind::Character;
    case QMetaType::QDate:
        return ValueKind::Date;
    case QMetaType::QTime:
        return ValueKind::Time;
    case QMetaType::QDateTime:
        return ValueKind::DateAndTime;
    default:
        return ValueKind::Text;
    }
}

// A number as the toolkit compares two of one type; every 64-bit integer
// whole. Not a number comes after every number.
long double numberOf(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::LongLong:
        return static_cast<long double>(value.toLongLong());
    case QMetaType::ULongLong:
        return static_cast<long double>(value.toULongLong());
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
        return value.toUInt();
    default:
        return value.toDouble();
    }
}

bool textLess(const QVariant& a, const QVariant& b)
{
    if (a.userType() == QMetaType::QString && b.userType() == QMetaType::QString)
        return static_cast<const QString*>(a.constData())
                   ->compare(*static_cast<const QString*>(b.constData()))
            < 0;
    return a.toString().compare(b.toString()) < 0;
}

// The toolkit's order of two values of one kind, and a strict weak order
// across kinds: by kind first (the toolkit compares a number with a text as
// texts), numbers by their value whatever their type.
bool shownLess(const QVariant& a, const QVariant& b)
{
    const ValueKind ka = kindOf(a);
    const ValueKind kb = kindOf(b);
    if (ka != kb)
        return ka < kb;
    switch (ka) {
    case ValueKind::Number: {
        const long double x = numberOf(a);
        const long double y = numberOf(b);
        if (std::isnan(x) || std::isnan(y))
            return !std::isnan(x);
        return x < y;
    }
    case ValueKind::Character:
        return a.toChar() < b.toChar();
    case ValueKind::Date:
        return a.toDate() < b.toDate();
    case ValueKind::Time:
        return a.toTime() < b.toTime();
    case ValueKind::DateAndTime:
        return a.toDateTime() < b.toDateTime();
    case ValueKind::Text:
        return textLess(a, b);
    case ValueKind::None:
        break;
    }
    return false;
}

// The toolkit's order of two items, made strict.
template<class I> bool toolkitLess(const I& a, const I& b)
{
    return shownLess(shownValue(a), shownValue(b));
}

template<class I> struct PlainItem;
template<> struct PlainItem<QListWidgetItem> {
    using type = lq_list_item;
};
template<> struct PlainItem<QTreeWidgetItem> {
    using type = lq_tree_item;
};
template<> struct PlainItem<QTableWidgetItem> {
    using type = lq_table_item;
};

// What `a` answers as its operator<: the script's __lt (`script`, a's
// script side; null: none) against a detached copy of `b` (owned by its new
// Lua value), else the toolkit's order. The view compared in is a's, else
// b's (an item on its way in).
template<class I> bool askedLess(const lq_item_script* script, const I& a, const I& b)
{
    if (script) {
        const QObject* view = lq_item_view(&a);
        if (!view)
            view = lq_item_view(&b);
        const int answer = script->scriptLess(view, [&](lua_State* L) {
            luabind::detail::make_instance(
                L, lq_item_ptr<I>::owning(new typename PlainItem<I>::type(b)));
        });
        if (answer >= 0)
            return answer != 0;
    }
    return toolkitLess(a, b);
}

// Where `item` is in the run: placed before, or new, anywhere among its
// parent's ranks.
template<class I> Placed placedOf(ItemOrder& order, const I& item)
{
    if (const auto found = order.placed.constFind(&item); found != order.placed.constEnd())
        return *found;
    const void* parent = parentOf(item);
    int p = order.parents.value(parent, -1);
    if (p < 0) {
        p = int(order.ranks.size());
        order.ranks.emplace_back();
        order.parents.insert(parent, p);
    }
    const Placed placed { p, {}, {} };
    order.placed.insert(&item, placed);
    return placed;
}

// `item`, whose ends hold the one gap at `point`, takes a new rank there.
template<class I> void rankInGap(ItemOrder& order, const I& item, int point)
{
    Placed& placed = order.placed[&item];
    Ranks& ranks = order.ranks[std::size_t(placed.parent)];
    const int rank = ranks.insert(point / 2, &item, scriptOf(&item));
    placed.low = { rank, Bound::At };
    placed.high = placed.low;
}

// Narrows `item` to what lies after `rank` (`past`) or at it and after, or
// to what lies before it (`past`) or at it and before (`below`), unless the
// item's ends exclude that already: the script's code may have placed the
// item meanwhile, and its first answers hold.
template<class I> void narrow(ItemOrder& order, const I& item, int rank, bool below, bool past)
{
    Placed& placed = order.placed[&item];
    const Ranks& ranks = order.ranks[std::size_t(placed.parent)];
    const int at = 2 * ranks.placeOf(rank) + 1;
    const int low = lowPoint(ranks, placed.low);
    const int high = highPoint(ranks, placed.high);
    if (below) {
        const int to = past ? at - 1 : at;
        if (to < high && to >= low)
            placed.high = highAt(ranks, to);
    } else {
        const int from = past ? at + 1 : at;
        if (from > low && from <= high)
            placed.low = lowAt(ranks, from);
    }
}

// Whether `a` comes before `b` in the run, placing them as far as that
// takes (see above).
template<class I> bool placedLess(ItemOrder& order, const I& a, const I& b)
{
    for (;;) {
        const Placed pa = placedOf(order, a);
        const Placed pb = placedOf(order, b);
        if (pa.parent != pb.parent)
            return pa.parent < pb.parent;
        const Ranks& ranks = order.ranks[std::size_t(pa.parent)];
        const int lowA = lowPoint(ranks, pa.low);
        const int highA = highPoint(ranks, pa.high);
        const int lowB = lowPoint(ranks, pb.low);
        const int highB = highPoint(ranks, pb.high);
        if (highA < lowB)
            return true;
        if (highB < lowA || (highB == lowA && lowA % 2))
            return false;
        // An item whose ends hold one gap takes a rank there: the item on
        // its way in first, which a binary search asks about every time.
        if (lowB == highB && lowB % 2 == 0) {
            rankInGap(order, b, lowB);
            continue;
        }
        if (lowA == highA && lowA % 2 == 0) {
            rankInGap(order, a, lowA);
            continue;
        }
        // Each question is read from the ranks as they are before it: the
        // script's code may place items meanwhile.
        if (lowA == highA) {
            // b's ends hold a's rank: b comes after it, or at it or before.
            const int rank = pa.low.rank;
            const bool less = askedLess(scriptOf(&a), a, b);
            narrow(order, b, rank, !less, less);
            continue;
        }
        if (lowB == highB) {
            // a's ends hold b's rank: a comes before it, or at it or after.
            const int rank = pb.low.rank;
            const bool less = askedLess(scriptOf(&a), a, b);
            narrow(order, a, rank, less, less);
            continue;
        }
        // Neither is in a rank: the one with fewer places left is asked
        // against the first of the middle rank within both their ends, or,
        // where they share only a gap, of the rank next to it.
        const bool askA = highA - lowA <= highB - lowB;
        const I& item = askA ? a : b;
        const int low = askA ? lowA : lowB;
        const int high = askA ? highA : highB;
        const int from = std::max(lowA, lowB);
        const int to = std::min(highA, highB);
        int at = from + (to - from) / 2;
        if (at % 2 == 0) {
            if (at + 1 <= to)
                ++at;
            else if (at - 1 >= from)
                --at;
            else
                at = high > at ? at + 1 : at - 1;
        }
        const int rank = ranks.rankAt(at / 2);
        const I& first = *static_cast<const I*>(ranks.first(rank));
        const lq_item_script* firstScript = ranks.script(rank);
        if (at == low) {
            // The item lies at that rank or after it: whether after it.
            const bool after = askedLess(firstScript, first, item);
            narrow(order, item, rank, !after, after);
        } else {
            const bool before = askedLess(scriptOf(&item), item, first);
            narrow(order, item, rank, before, before);
        }
    }
}

template<class I> bool orderedLess(const I& a, const I& b)
{
    if (&a == &b)
        return false;
    const QObject* view = lq_item_view(&a);
    if (!view)
        view = lq_item_view(&b);
    if (!view)
        return askedLess(scriptOf(&a), a, b);
    const std::shared_ptr<ItemOrder>& run = orderOf(view, sortColumnOf(view, a), a, b);
    if (run->plain)
        return toolkitLess(a, b);
    // Placing asks the script, whose code may end runs (the run stays for
    // this comparison) but not change the view (lq_view_sorting).
    const std::shared_ptr<ItemOrder> order = run;
    const lq_view_sorting sorting(view);
    struct Comparing {
        ItemOrder& order;
        explicit Comparing(ItemOrder& o)
            : order(o)
        {
            ++order.comparing;
        }
        ~Comparing() { --order.comparing; }
        Comparing(const Comparing&) = delete;
        Comparing& operator=(const Comparing&) = delete;
    } comparing(*order);
    return placedLess(*order, a, b);
}

void endOrders(const QObject* view)
{
    auto& orders = itemOrders();
    if (orders.empty())
        return;
    orders.erase(std::remove_if(orders.begin(), orders.end(),
                     [view](const std::shared_ptr<ItemOrder>& o) {
                         return (!view || o->view == view) && o->comparing == 0;
                     }),
        orders.end());
}

} // namespace

bool lq_item_less(const QListWidgetItem& a, const QListWidgetItem& b)
{
    return orderedLess(a, b);
}

bool lq_item_less(const QTreeWidgetItem& a, const QTreeWidgetItem& b)
{
    return orderedLess(a, b);
}

bool lq_item_less(const QTableWidgetItem& a, const QTableWidgetItem& b)
{
    return orderedLess(a, b);
}

// ---------------------------------------------------------------------------
// Scriptable items

QListWidgetItem* QListWidgetItem_wrap::clone() const
{
    return new lq_list_item(*this);
}

QVariant QListWidgetItem_wrap::data(int role) const
{
    return scriptData(listWidget(), { role }, [&] { return QListWidgetItem::data(role); });
}

void QListWidgetItem_wrap::setData(int role, const QVariant& value)
{
    changeSorted(this, [&](const QObject* view) {
        if (!scriptSetData(view, { role }, value))
            QListWidgetItem::setData(role, value);
    });
}

QVariant QListWidgetItem_wrap::def_data(QListWidgetItem* item, int role)
{
    return item->QListWidgetItem::data(role);
}
void QListWidgetItem_wrap::def_setData(QListWidgetItem* item, int role, const QVariant& value)
{
    item->QListWidgetItem::setData(role, value);
}
bool QListWidgetItem_wrap::def_lt(const QListWidgetItem& a, const QListWidgetItem& b)
{
    return a.QListWidgetItem::operator<(b);
}

QTreeWidgetItem* QTreeWidgetItem_wrap::clone() const
{
    return cloneTree(*this);
}

QVariant QTreeWidgetItem_wrap::data(int column, int role) const
{
    return scriptData(
        treeWidget(), { column, role }, [&] { return QTreeWidgetItem::data(column, role); });
}

void QTreeWidgetItem_wrap::setData(int column, int role, const QVariant& value)
{
    changeSorted(this, [&](const QObject* view) {
        if (!scriptSetData(view, { column, role }, value))
            QTreeWidgetItem::setData(column, role, value);
    });
}

QVariant QTreeWidgetItem_wrap::def_data(QTreeWidgetItem* item, int column, int role)
{
    return item->QTreeWidgetItem::data(column, role);
}
void QTreeWidgetItem_wrap::def_setData(
    QTreeWidgetItem* item, int column, int role, const QVariant& value)
{
    item->QTreeWidgetItem::setData(column, role, value);
}
bool QTreeWidgetItem_wrap::def_lt(const QTreeWidgetItem& a, const QTreeWidgetItem& b)
{
    return a.QTreeWidgetItem::operator<(b);
}

QTableWidgetItem* QTableWidgetItem_wrap::clone() const
{
    return new lq_table_item(*this);
}

QVariant QTableWidgetItem_wrap::data(int role) const
{
    return scriptData(tableWidget(), { role }, [&] { return QTableWidgetItem::data(role); });
}

void QTableWidgetItem_wrap::setData(int role, const QVariant& value)
{
    changeSorted(this, [&](const QObject* view) {
        if (!scriptSetData(view, { role }, value))
            QTableWidgetItem::setData(role, value);
    });
}

QVariant QTableWidgetItem_wrap::def_data(QTableWidgetItem* item, int role)
{
    return item->QTableWidgetItem::data(role);
}
void QTableWidgetItem_wrap::def_setData(QTableWidgetItem* item, int role, const QVariant& value)
{
    item->QTableWidgetItem::setData(role, value);
}
bool QTableWidgetItem_wrap::def_lt(const QTableWidgetItem& a, const QTableWidgetItem& b)
{
    return a.QTableWidgetItem::operator<(b);
}

// ---------------------------------------------------------------------------
// ComboBox

namespace {

LQ_SIGNAL_PROPERTY(combox, QComboBox, activated, "activated(int)")
LQ_SIGNAL_PROPERTY(combox, QComboBox, currentIndexChanged, "currentIndexChanged(int)")
LQ_SIGNAL_PROPERTY(combox, QComboBox, highlighted, "highlighted(int)")
LQ_SIGNAL_PROPERTY(combox, QComboBox, editTextChanged, "editTextChanged(const QString&)")
// The toolkit's text forms of these three signals have their own names now.
LQ_SIGNAL_PROPERTY(combox_str, QComboBox, activated, "textActivated(const QString&)")
LQ_SIGNAL_PROPERTY(combox_str, QComboBox, currentIndexChanged, "currentTextChanged(const QString&)")
LQ_SIGNAL_PROPERTY(combox_str, QComboBox, highlighted, "textHighlighted(const QString&)")

void lqcombobox_addItem1(QComboBox* combo, const QString& text)
{
    combo->insertItem(combo->count(), QIcon(), text);
}

void lqcombobox_addItem1d(QComboBox* combo, const QString& text, const QVariant& data)
{
    combo->insertItem(combo->count(), QIcon(), text, data);
}

void lqcombobox_insertItem1(QComboBox* combo, int index, const QString& text)
{
    combo->insertItem(index, QIcon(), text);
}

void lqcombobox_insertItem1d(QComboBox* combo, int index, const QString& text, const QVariant& data)
{
    combo->insertItem(index, QIcon(), text, data);
}

// An item list: a string value is an item; a string key is an item whose
// data is the value, held as that very Lua value.
void lqcombobox_addItems(QComboBox* combo, const luabind::object& table)
{
    lua_State* L = table.interpreter();
    if (!L || luabind::type(table) != LUA_TTABLE)
        return;
    table.push(L);
    const int t = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, t)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const QVariant data = QVariant::fromValue(QLuaHeldValue(L, -1));
            combo->insertItem(combo->count(), QIcon(), lq_detail::text_at(L, -2), data);
        } else if (lua_type(L, -1) == LUA_TSTRING) {
            combo->insertItem(combo->count(), QIcon(), lq_detail::text_at(L, -1));
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void lqcombobox_insertItems(QComboBox* combo, int index, const luabind::object& table)
{
    combo->insertItems(index, list_cast<QString>(table));
}

QVariant lqcombobox_itemData(QComboBox* combo, int index)
{
    return combo->itemData(index, Qt::UserRole);
}

// Scripts number the user roles from 32, where the toolkit used to begin
// them; they begin at 256 now.
int userRole(int role)
{
    return role >= 32 && role < Qt::UserRole ? role - 32 + Qt::UserRole : role;
}

QVariant lqcombobox_itemData2(QComboBox* combo, int index, int role)
{
    return combo->itemData(index, userRole(role));
}

void lqcombobox_setItemData(QComboBox* combo, int index, const QVariant& data)
{
    combo->setItemData(index, data, Qt::UserRole);
}

void lqcombobox_setItemData2(QComboBox* combo, int index, const QVariant& data, int role)
{
    combo->setItemData(index, data, userRole(role));
}

int lqcombobox_findText(QComboBox* combo, const QString& text)
{
    return combo->findText(text, exactMatch);
}

// Match flags cross as their integer.
int lqcombobox_findText2(QComboBox* combo, const QString& text, int flags)
{
    return combo->findText(text, Qt::MatchFlags(flags));
}

int lqcombobox_findData(QComboBox* combo, const QVariant& data)
{
    return combo->findData(data, Qt::UserRole, exactMatch);
}

int lqcombobox_findData2(QComboBox* combo, const QVariant& data, int role)
{
    return combo->findData(data, userRole(role), exactMatch);
}

int lqcombobox_findData3(QComboBox* combo, const QVariant& data, int role, int flags)
{
    return combo->findData(data, userRole(role), Qt::MatchFlags(flags));
}

} // namespace

QComboBox* lqcombobox_init(QComboBox* combo, const luabind::object& table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return combo;
    lqwidget_init(combo, table);
    for (luabind::iterator i(table), end; i != end; ++i) {
        const luabind::object value = *i;
        if (luabind::type(value) == LUA_TTABLE)
            lqcombobox_addItems(combo, value);
    }
    return lq_general_init(combo, table, lqcombobox_set_map);
}

// ---------------------------------------------------------------------------
// Widgets shown by the combo box and the views: held (lua_qheld.h), since the
// toolkit keeps plain pointers to them.

namespace {

void lqcombobox_setLineEdit(QComboBox* combo, QLineEdit* edit)
{
    lq_set_line_edit(combo, edit);
}

void lqlistwidget_setItemWidget(QListWidget* list, QListWidgetItem* item, QWidget* widget)
{
    lq_set_index_widget(list, list->model()->index(list->row(item), 0), widget, "setItemWidget");
}

// The toolkit finds a tree item's place with a protected member only.
struct TreeIndex : QTreeWidget {
    static QModelIndex of(const QTreeWidget* tree, const QTreeWidgetItem* item, int column)
    {
        return (tree->*(&TreeIndex::indexFromItem))(item, column);
    }
};

void lqtablewidget_setCellWidget(QTableWidget* table, int row, int column, QWidget* widget)
{
    lq_set_index_widget(table, table->model()->index(row, column), widget, "setCellWidget");
}

void lqtablewidget_removeCellWidget(QTableWidget* table, int row, int column)
{
    lq_set_index_widget(table, table->model()->index(row, column), nullptr, "removeCellWidget");
}

void lq_set_tree_item_widget(QTreeWidget* tree, QTreeWidgetItem* item, int column, QWidget* widget)
{
    lq_set_index_widget(tree, TreeIndex::of(tree, item, column), widget, "setItemWidget");
}

} // namespace

luabind::scope lqcombobox()
{
    using namespace luabind;
    using C = QComboBox;
    return myclass_<C, bases<QWidget>, lq_ptr<C>>("ComboBox", &lqcombobox_set_map)
        .kinds(lq_kind::reads, { "count", "itemText", "itemData", "findText", "findData" })
        // Its choices and the one it shows.
        .kinds(lq_kind::looks,
            { "currentIndex", "currentText", "setCurrentIndex", "setEditText", "clearEditText",
                "setItemData", "addItem", "addItems", "insertItem", "insertItems", "clear" })
        .kinds(lq_kind::handlers,
            { "activated", "activatedString", "currentIndexChanged", "currentIndexChangedString",
                "highlighted", "highlightedString", "editTextChanged" })
        // Editable or not, it holds a line edit or lets it go: the binding
        // refuses a replacement while another one runs, then a change of
        // where widgets live.
        .kinds(lq_kind::checks, { "editable", "lineEdit", "setLineEdit" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__init", &table_init_general<C, &lqcombobox_init>)
        .def("__call", &lqcombobox_init, return_reference_to(_1))
        ._property("editable", &C::isEditable, &lq_set_editable)
        ._property("currentIndex", &C::currentIndex, &C::setCurrentIndex)
        ._property("currentText", &C::currentText, &C::setEditText)
        .property("count", &C::count)
        .property("lineEdit", &C::lineEdit, &lqcombobox_setLineEdit)
        .def("setLineEdit", &lqcombobox_setLineEdit)
        .property("activated", &lqcombox_get_activated, &lqcombox_set_activated)
        .property("activatedString", &lqcombox_str_get_activated, &lqcombox_str_set_activated)
        .property("currentIndexChanged", &lqcombox_get_currentIndexChanged,
            &lqcombox_set_currentIndexChanged)
        .property("currentIndexChangedString", &lqcombox_str_get_currentIndexChanged,
            &lqcombox_str_set_currentIndexChanged)
        .property("highlighted", &lqcombox_get_highlighted, &lqcombox_set_highlighted)
        .property("highlightedString", &lqcombox_str_get_highlighted, &lqcombox_str_set_highlighted)
        .property("editTextChanged", &lqcombox_get_editTextChanged, &lqcombox_set_editTextChanged)
        .def("addItem", &lqcombobox_addItem1)
        .def("addItem", &lqcombobox_addItem1d)
        .def("addItems", &lqcombobox_addItems)
        .def("insertItem", &lqcombobox_insertItem1)
        .def("insertItem", &lqcombobox_insertItem1d)
        .def("insertItems", &lqcombobox_insertItems)
        .def("itemText", &C::itemText)
        .def("itemData", &lqcombobox_itemData)
        .def("itemData", &lqcombobox_itemData2)
        .def("setItemData", &lqcombobox_setItemData)
        .def("setItemData", &lqcombobox_setItemData2)
        .def("clear", &C::clear)
        .def("clearEditText", &C::clearEditText)
        .def("setCurrentIndex", &C::setCurrentIndex)
        .def("setEditText", &C::setEditText)
        .def("findText", &lqcombobox_findText)
        .def("findText", &lqcombobox_findText2)
        .def("findData", &lqcombobox_findData)
        .def("findData", &lqcombobox_findData2)
        .def("findData", &lqcombobox_findData3);
}

// ---------------------------------------------------------------------------
// ListWidget and ListWidgetItem

namespace {

LQ_SIGNAL_PROPERTY(listwidget, QListWidget, currentItemChanged,
    "currentItemChanged( QListWidgetItem*,QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, currentRowChanged, "currentRowChanged(int)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, currentTextChanged, "currentTextChanged(const QString &)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemActivated, "itemActivated(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemChanged, "itemChanged(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemClicked, "itemClicked(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemDoubleClicked, "itemDoubleClicked(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemEntered, "itemEntered(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemPressed, "itemPressed(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemSelectionChanged, "itemSelectionChanged()")

void lqlistwidget_set_cur_row(QListWidget* list, int row)
{
    list->setCurrentRow(row);
}

// Texts become tracked items, so that their values learn of their end.
void insertTexts(lua_State* L, QListWidget* list, int row, const QStringList& texts)
{
    lq_check_view_settled(list, row < 0 ? "addItem" : "insertItem");
    const ViewChange change(list);
    for (const QString& text : texts) {
        auto* item = new lq_list_item(text);
        list->insertItem(row < 0 ? list->count() : row++, item);
    }
    lq_raise_pending(L);
}

void lqlistwidget_addText(lua_State* L, QListWidget* list, const QString& text)
{
    insertTexts(L, list, -1, { text });
}

void lqlistwidget_insertText(lua_State* L, QListWidget* list, int row, const QString& text)
{
    insertTexts(L, list, row, { text });
}

void lqlistwidget_addItems(lua_State* L, QListWidget* list, const QStringList& texts)
{
    insertTexts(L, list, -1, texts);
}

void lqlistwidget_insertItems(lua_State* L, QListWidget* list, int row, const QStringList& texts)
{
    insertTexts(L, list, row, texts);
}

void placeInList(lua_State* L, QListWidget* list, int row, QListWidgetItem* item)
{
    if (!item)
        return;
    lq_check_view_settled(list, row < 0 ? "addItem" : "insertItem");
    if (!trackedOf(item))
        placedElsewhere();
    if (item->listWidget())
        return; // the toolkit refuses an item of a list
    {
        const ViewChange change(list);
        if (row < 0)
            list->addItem(item);
        else
            list->insertItem(row, item);
    }
    if (item->listWidget() == list)
        handOver(item);
    lq_raise_pending(L);
}

void lqlistwidget_addItem(lua_State* L, QListWidget* list, QListWidgetItem* item)
{
    placeInList(L, list, -1, item);
}

void lqlistwidget_insertItem(lua_State* L, QListWidget* list, int row, QListWidgetItem* item)
{
    placeInList(L, list, std::max(row, 0), item);
}

void lqlistwidget_sortItems(lua_State* L, QListWidget* list)
{
    lq_check_view_settled(list, "sortItems");
    {
        const ViewChange change(list);
        list->sortItems(Qt::AscendingOrder);
    }
    lq_raise_pending(L);
}

void lqlistwidget_sortItems2(lua_State* L, QListWidget* list, int order)
{
    lq_check_view_settled(list, "sortItems");
    {
        const ViewChange change(list);
        list->sortItems(lq_enum<Qt::SortOrder>(order));
    }
    lq_raise_pending(L);
}

void lqlistwidget_setSorting(QListWidget* list, bool on)
{
    lq_check_view_settled(list, "sortingEnabled");
    const ViewChange change(list);
    list->setSortingEnabled(on);
}

luabind::object lqlistwidget_takeItem(lua_State* L, QListWidget* list, int row)
{
    const QListWidgetItem* taken = list->item(row);
    checkKeeps<QListWidgetItem>(
        list, "takeItem", [&](const QListWidgetItem* held) { return held == taken; });
    QListWidgetItem* item = nullptr;
    {
        const ViewChange change(list);
        item = list->takeItem(row);
    }
    luabind::object value = takenValue(L, item);
    lq_raise_pending(L);
    return value;
}

QList<QListWidgetItem*> lqlistwidget_findItems(QListWidget* list, const QString& text, int flags)
{
    return list->findItems(text, Qt::MatchFlags(flags));
}

QListWidgetItem* lqlistwidget_itemAt(QListWidget* list, int x, int y)
{
    return list->itemAt(x, y);
}

QListWidgetItem* lqlistwidget_itemAtPoint(QListWidget* list, const QPoint& p)
{
    return list->itemAt(p);
}

void lqlistwidget_scrollToItem(QListWidget* list, QListWidgetItem* item, int hint)
{
    list->scrollToItem(item, lq_enum<QAbstractItemView::ScrollHint>(hint));
}

void lqlistwidget_scrollToItem2(QListWidget* list, QListWidgetItem* item)
{
    list->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void lqlistwidget_clear(lua_State* L, QListWidget* list)
{
    lq_check_view_keeps(list, "clear");
    {
        const ViewChange change(list);
        list->clear();
    }
    lq_raise_pending(L);
}

// ListWidgetItem constructors: scriptable items, placed after they know
// their Lua value so that a sorting list already asks the script.
void li_new(const luabind::argument& self)
{
    newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(self);
}
void li_copy(const luabind::argument& self, const QListWidgetItem& other)
{
    newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(self, other);
}
void li_text(const luabind::argument& self, const QString& text)
{
    newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(self, text);
}
void li_listType(const luabind::argument& self, QListWidget* list, int type)
{
    auto* item = newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(
        self, QString(), nullptr, type);
    if (list)
        placeInList(self.interpreter(), list, -1, item);
}
void li_list(const luabind::argument& self, QListWidget* list)
{
    li_listType(self, list, 0);
}
void li_textListType(const luabind::argument& self, const QString& text, QListWidget* list, int type)
{
    auto* item = newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(self, text, nullptr, type);
    if (list)
        placeInList(self.interpreter(), list, -1, item);
}
void li_textList(const luabind::argument& self, const QString& text, QListWidget* list)
{
    li_textListType(self, text, list, 0);
}
// The table form: a plain item, which never asks the script.
void li_table(const luabind::argument& self, const luabind::object& table)
{
    auto* item = new lq_list_item();
    holdNew<QListWidgetItem>(self, item, nullptr);
    lqlistwidgetitem_init(item, table);
}

bool li_hidden(const QListWidgetItem* item)
{
    return item->listWidget() && item->isHidden();
}
void li_setHidden(QListWidgetItem* item, bool on)
{
    if (item->listWidget())
        itemCall(item, true, [&] { item->setHidden(on); });
}
bool li_selected(const QListWidgetItem* item)
{
    return item->listWidget() && item->isSelected();
}
void li_setSelected(QListWidgetItem* item, bool on)
{
    if (item->listWidget())
        itemCall(item, true, [&] { item->setSelected(on); });
}
int lqlistwidgetitem_row(const QListWidgetItem* item)
{
    return item->listWidget() ? item->listWidget()->row(item) : -1;
}
QListWidget* li_listWidget(const QListWidgetItem* item)
{
    return item->listWidget();
}

} // namespace

QListWidget* lqlistwidget_init(QListWidget* list, const luabind::object& table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return list;
    lqwidget_init(list, table);
    for (luabind::iterator i(table), end; i != end; ++i) {
        const luabind::object value = *i;
        if (luabind::type(value) == LUA_TTABLE)
            for (const QString& text : list_cast<QString>(value))
                list->addItem(new lq_list_item(text));
    }
    return lq_general_init(list, table, lqlistwidget_set_map);
}

QListWidgetItem* lqlistwidgetitem_init(QListWidgetItem* item, const luabind::object& table)
{
    return lq_general_init(item, table, lqlistwidgetitem_set_map);
}

luabind::scope lqlistwidget()
{
    using namespace luabind;
    using L = QListWidget;
    return myclass_<L, bases<QFrame>, lq_ptr<L>>("ListWidget", &lqlistwidget_set_map)
        .kinds(lq_kind::reads,
            { "count", "row", "item", "itemAt", "itemWidget", "findItems", "selectedItems" })
        .kinds(lq_kind::looks, { "currentRow", "scrollToItem" })
        .kinds(lq_kind::handlers,
            { "currentItemChanged", "currentRowChanged", "currentTextChanged", "itemActivated",
                "itemChanged", "itemClicked", "itemDoubleClicked", "itemEntered", "itemPressed",
                "itemSelectionChanged" })
        .kinds(lq_kind::items,
            { "sortingEnabled", "addItem", "addItems", "insertItem", "insertItems", "sortItems",
                "takeItem", "clear" })
        .kinds(lq_kind::places, { "setItemWidget" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__init", &table_init_general<L, &lqlistwidget_init>)
        .def("__call", &lqlistwidget_init, return_reference_to(_1))
        .property("count", &L::count)
        ._property("sortingEnabled", &L::isSortingEnabled, &lqlistwidget_setSorting)
        ._property("currentRow", &L::currentRow, &lqlistwidget_set_cur_row)
        .property("currentItemChanged", &lqlistwidget_get_currentItemChanged,
            &lqlistwidget_set_currentItemChanged)
        .property("currentRowChanged", &lqlistwidget_get_currentRowChanged,
            &lqlistwidget_set_currentRowChanged)
        .property("currentTextChanged", &lqlistwidget_get_currentTextChanged,
            &lqlistwidget_set_currentTextChanged)
        .property("itemActivated", &lqlistwidget_get_itemActivated, &lqlistwidget_set_itemActivated)
        .property("itemChanged", &lqlistwidget_get_itemChanged, &lqlistwidget_set_itemChanged)
        .property("itemClicked", &lqlistwidget_get_itemClicked, &lqlistwidget_set_itemClicked)
        .property("itemDoubleClicked", &lqlistwidget_get_itemDoubleClicked,
            &lqlistwidget_set_itemDoubleClicked)
        .property("itemEntered", &lqlistwidget_get_itemEntered, &lqlistwidget_set_itemEntered)
        .property("itemPressed", &lqlistwidget_get_itemPressed, &lqlistwidget_set_itemPressed)
        .property("itemSelectionChanged", &lqlistwidget_get_itemSelectionChanged,
            &lqlistwidget_set_itemSelectionChanged)
        .def("addItem", &lqlistwidget_addText)
        .def("addItem", &lqlistwidget_addItem)
        .def("addItems", &lqlistwidget_addItems)
        .def("insertItem", &lqlistwidget_insertText)
        .def("insertItem", &lqlistwidget_insertItem)
        .def("insertItems", &lqlistwidget_insertItems)
        .def("sortItems", &lqlistwidget_sortItems)
        .def("sortItems", &lqlistwidget_sortItems2)
        .def("row", &L::row)
        .def("item", &L::item)
        .def("itemAt", &lqlistwidget_itemAt)
        .def("itemAt", &lqlistwidget_itemAtPoint)
        .def("itemWidget", &L::itemWidget)
        .def("setItemWidget", &lqlistwidget_setItemWidget)
        .def("takeItem", &lqlistwidget_takeItem)
        .def("findItems", &lqlistwidget_findItems)
        .def("selectedItems", &L::selectedItems)
        .def("clear", &lqlistwidget_clear)
        .def("scrollToItem", &lqlistwidget_scrollToItem2)
        .def("scrollToItem", &lqlistwidget_scrollToItem);
}

luabind::scope lqlistwidgetitem()
{
    using namespace luabind;
    using I = QListWidgetItem;
    return myclass_<I, lq_item_ptr<I>>("ListWidgetItem", &lqlistwidgetitem_set_map)
        .def("__init", &li_new, &li_new)
        .def("__init", &li_copy, &li_copy)
        .def("__init", &li_list, &li_list)
        .def("__init", &li_listType, &li_listType)
        .def("__init", &li_text, &li_text)
        .def("__init", &li_textList, &li_textList)
        .def("__init", &li_textListType, &li_textListType)
        .def("__init", &li_table, &li_table)
        .def("__call", &lqlistwidgetitem_init, return_reference_to(_1))
        ._property("background", &rzi<&I::background>::call, &rzi<&I::setBackground>::call)
        ._property("backgroundColor", &itemBackgroundColor<I>, &setItemBackgroundColor<I>)
        ._property("checkState", &itemCheckState<I>, &setItemCheckState<I>)
        ._property("flags", &itemFlags<I>, &setItemFlags<I>)
        ._property("font", &rzi<&I::font>::call, &rzi<&I::setFont>::call)
        ._property("foreground", &rzi<&I::foreground>::call, &rzi<&I::setForeground>::call)
        ._property("hidden", &li_hidden, &li_setHidden)
        ._property("selected", &li_selected, &li_setSelected)
        ._property("text", &rzi<&I::text>::call, &rzi<&I::setText>::call)
        ._property("textAlignment", &itemTextAlignment<I>, &setItemTextAlignment<I>)
        ._property("textColor", &itemTextColor<I>, &setItemTextColor<I>)
        ._property("toolTip", &rzi<&I::toolTip>::call, &rzi<&I::setToolTip>::call)
        .property("listWidget", &li_listWidget)
        .property("type", &itemType<I>)
        .property("row", &lqlistwidgetitem_row)
        .def("data", &itemData<QListWidgetItem_wrap, I>, &itemData<QListWidgetItem_wrap, I>)
        .def("setData", &setItemData<QListWidgetItem_wrap, I>, &setItemData<QListWidgetItem_wrap, I>)
        .def("__lt", &itemLess<QListWidgetItem_wrap, I>, &itemLess<QListWidgetItem_wrap, I>);
}

// ---------------------------------------------------------------------------
// TreeWidget and TreeWidgetItem

namespace {

LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, currentItemChanged,
    "currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemActivated, "itemActivated(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemChanged, "itemChanged(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemClicked, "itemClicked(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemCollapsed, "itemCollapsed(QTreeWidgetItem*)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemDoubleClicked, "itemDoubleClicked(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemEntered, "itemEntered(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemExpanded, "itemExpanded(QTreeWidgetItem*)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemPressed, "itemPressed(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemSelectionChanged, "itemSelectionChanged()")

// A script's tree starts with a tracked header item.
QTreeWidget* prepareTree(QTreeWidget* tree)
{
    tree->setHeaderItem(new lq_tree_item(*tree->headerItem()));
    return tree;
}

void tree_new(const luabind::argument& self)
{
    prepareTree(lq_construct<QTreeWidget>(self));
}
void tree_newParent(const luabind::argument& self, QWidget* parent)
{
    prepareTree(lq_construct<QTreeWidget>(self, parent));
}
void tree_table(const luabind::argument& self, const luabind::object& table)
{
    lqtreewidget_init(prepareTree(lq_construct<QTreeWidget>(self)), table);
}

void lqtreewidget_setColumnCount(QTreeWidget* tree, int count)
{
    checkColumnCount(count);
    lq_check_view_settled(tree, "columnCount");
    const ViewChange change(tree);
    tree->setColumnCount(count);
}

// Making `child` a child of `parent` must not close a loop: the toolkit
// checks only that the child has no parent.
void checkNoLoop(const QTreeWidgetItem* parent, const QTreeWidgetItem* child)
{
    for (const QTreeWidgetItem* p = parent; p; p = p->parent())
        if (p == child)
            throw std::runtime_error("an item cannot become a child of itself or of its descendant");
}

// The toolkit deletes, copies and walks an item's children recursively: a
// chain of tens of thousands of levels would overflow the stack when it
// goes. Trees are kept within this many levels, as columns and cells are
// kept within theirs.
constexpr int maxTreeDepth = 1000;

int levelOf(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

// How many levels the deepest descendant of `item` lies below it, found
// without recursion.
int heightOf(const QTreeWidgetItem* item)
{
    int height = 0;
    std::vector<std::pair<const QTreeWidgetItem*, int>> pending { { item, 0 } };
    while (!pending.empty()) {
        const auto [at, depth] = pending.back();
        pending.pop_back();
        height = std::max(height, depth);
        for (int i = 0; i < at->childCount(); ++i)
            pending.emplace_back(at->child(i), depth + 1);
    }
    return height;
}

void checkDepth(const QTreeWidgetItem* parent, const QTreeWidgetItem* child)
{
    if (qint64(levelOf(parent)) + 1 + heightOf(child) >= maxTreeDepth)
        throw std::runtime_error(
            "a tree deeper than " + std::to_string(maxTreeDepth) + " levels is refused");
}

// The items a tree's methods take: its own (the invisible root too), never
// its header, an item of another tree or one of no tree, whose position
// the toolkit would take for one in this tree.
void checkInTree(const QTreeWidget* tree, const QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QTreeWidgetItem* top = item;
    while (top->parent())
        top = top->parent();
    QTreeWidgetItem* root = tree->invisibleRootItem();
    if (top == root)
        return;
    if (top->treeWidget() != tree || root->indexOfChild(const_cast<QTreeWidgetItem*>(top)) < 0)
        throw std::runtime_error("the item is not an item of this tree");
}

// After a placement: the item the toolkit now holds is the toolkit's. An
// item of the tree with no parent is one of its top-level items unless it
// is the header or the invisible root. (Asking the tree for the item's
// index would sort a tree that sorts its items at once, where the toolkit
// sorts once the event loop runs: at every insertion.)
void handOverTopLevel(QTreeWidget* tree, QTreeWidgetItem* item)
{
    if (item && item->treeWidget() == tree && !item->parent() && item != tree->headerItem()
        && item != tree->invisibleRootItem())
        handOver(item);
}

void handOverChild(QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    if (item && item->parent() == parent)
        handOver(item);
}

void checkPlaceable(QTreeWidgetItem* item)
{
    if (item && !trackedOf(item))
        placedElsewhere();
}

void lqtreewidget_addTopLevelItem(lua_State* L, QTreeWidget* tree, QTreeWidgetItem* item)
{
    lq_check_view_settled(tree, "addTopLevelItem");
    checkPlaceable(item);
    if (!item || heldByToolkit(item))
        return;
    {
        const ViewChange change(tree);
        tree->addTopLevelItem(item);
    }
    handOverTopLevel(tree, item);
    lq_raise_pending(L);
}

void lqtreewidget_insertTopLevelItem(lua_State* L, QTreeWidget* tree, int index, QTreeWidgetItem* item)
{
    lq_check_view_settled(tree, "insertTopLevelItem");
    checkPlaceable(item);
    if (!item || heldByToolkit(item))
        return;
    {
        const ViewChange change(tree);
        tree->insertTopLevelItem(index, item);
    }
    handOverTopLevel(tree, item);
    lq_raise_pending(L);
}

QList<QTreeWidgetItem*> placeable(const QList<QTreeWidgetItem*>& items)
{
    QList<QTreeWidgetItem*> free;
    for (QTreeWidgetItem* item : items)
        if (item && !heldByToolkit(item) && !free.contains(item))
            free.append(item);
    return free;
}

void lqtreewidget_insertTopLevelItems(
    lua_State* L, QTreeWidget* tree, int index, const QList<QTreeWidgetItem*>& items)
{
    lq_check_view_settled(tree, "insertTopLevelItems");
    const QList<QTreeWidgetItem*> free = placeable(items);
    const ViewChange change(tree);
    tree->insertTopLevelItems(index, free);
    for (QTreeWidgetItem* item : free)
        handOverTopLevel(tree, item);
    lq_raise_pending(L);
}

void lqtreewidget_addTopLevelItems(lua_State* L, QTreeWidget* tree, const QList<QTreeWidgetItem*>& items)
{
    lqtreewidget_insertTopLevelItems(L, tree, tree->topLevelItemCount(), items);
}

luabind::object lqtreewidget_takeTopLevelItem(lua_State* L, QTreeWidget* tree, int index)
{
    const QTreeWidgetItem* taken = tree->topLevelItem(index);
    checkKeeps<QTreeWidgetItem>(tree, "takeTopLevelItem",
        [&](const QTreeWidgetItem* held) { return sameBranch(taken, held); });
    QTreeWidgetItem* item = nullptr;
    {
        const ViewChange change(tree);
        item = tree->takeTopLevelItem(index);
    }
    luabind::object value = takenValue(L, item);
    lq_raise_pending(L);
    return value;
}

// The same header twice changes nothing (the toolkit would free it); an
// item held elsewhere cannot become the header.
void lqtreewidget_setHeaderItem(lua_State* L, QTreeWidget* tree, QTreeWidgetItem* item)
{
    if (!item || item == tree->headerItem())
        return;
    // The header in place is deleted.
    const QTreeWidgetItem* header = tree->headerItem();
    checkKeeps<QTreeWidgetItem>(
        tree, "setHeaderItem", [&](const QTreeWidgetItem* held) { return held == header; });
    if (heldByToolkit(item) || item->treeWidget() || item->parent())
        placedElsewhere();
    {
        const ViewChange change(tree);
        tree->setHeaderItem(item);
    }
    if (tree->headerItem() == item)
        handOver(item);
    lq_raise_pending(L);
}

void lqtreewidget_setHeaderItemP(QTreeWidget* tree, QTreeWidgetItem* item)
{
    if (!item || item == tree->headerItem())
        return;
    // The header in place is deleted.
    const QTreeWidgetItem* header = tree->headerItem();
    checkKeeps<QTreeWidgetItem>(
        tree, "headerItem", [&](const QTreeWidgetItem* held) { return held == header; });
    if (heldByToolkit(item) || item->treeWidget() || item->parent())
        placedElsewhere();
    {
        const ViewChange change(tree);
        tree->setHeaderItem(item);
    }
    if (tree->headerItem() == item)
        handOver(item);
    raiseFor(item);
}

void lqtreewidget_setHeaderLabels(lua_State* L, QTreeWidget* tree, const QStringList& labels)
{
    lq_check_view_settled(tree, "setHeaderLabels");
    checkColumnCount(int(std::min<qsizetype>(labels.size(), maxColumns + 1)));
    {
        const ViewChange change(tree);
        tree->setHeaderLabels(labels);
    }
    lq_raise_pending(L);
}

void lqtreewidget_setHeaderLabelsP(QTreeWidget* tree, const QStringList& labels)
{
    lq_check_view_settled(tree, "header");
    checkColumnCount(int(std::min<qsizetype>(labels.size(), maxColumns + 1)));
    const ViewChange change(tree);
    tree->setHeaderLabels(labels);
}

void lqtreewidget_setHeaderLabel(lua_State* L, QTreeWidget* tree, const QString& label)
{
    lq_check_view_settled(tree, "setHeaderLabel");
    {
        const ViewChange change(tree);
        tree->setHeaderLabel(label);
    }
    lq_raise_pending(L);
}

QTreeWidgetItem* lqtreewidget_itemAt(QTreeWidget* tree, int x, int y)
{
    return tree->itemAt(x, y);
}
QTreeWidgetItem* lqtreewidget_itemAtPoint(QTreeWidget* tree, const QPoint& p)
{
    return tree->itemAt(p);
}
void lqtreewidget_setCurrentItem1(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    tree->setCurrentItem(item);
}
void lqtreewidget_setCurrentItem2(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    checkInTree(tree, item);
    tree->setCurrentItem(item, column);
}
void lqtreewidget_setCurrentItem3(QTreeWidget* tree, QTreeWidgetItem* item, int column, int command)
{
    checkInTree(tree, item);
    tree->setCurrentItem(item, column, QItemSelectionModel::SelectionFlags(command));
}
void lqtreewidget_scrollToItem(QTreeWidget* tree, QTreeWidgetItem* item, int hint)
{
    checkInTree(tree, item);
    tree->scrollToItem(item, lq_enum<QAbstractItemView::ScrollHint>(hint));
}
void lqtreewidget_scrollToItem2(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    tree->scrollToItem(item, QAbstractItemView::EnsureVisible);
}
void lqtreewidget_expandItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    tree->expandItem(item);
}
void lqtreewidget_collapseItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    tree->collapseItem(item);
}
QTreeWidgetItem* lqtreewidget_itemAbove(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    return tree->itemAbove(item);
}
QTreeWidgetItem* lqtreewidget_itemBelow(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    return tree->itemBelow(item);
}
QRect lqtreewidget_visualItemRect(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    return tree->visualItemRect(item);
}
QWidget* lqtreewidget_itemWidget(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    checkInTree(tree, item);
    return tree->itemWidget(item, column);
}
void lqtreewidget_removeItemWidget(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    checkInTree(tree, item);
    lq_set_index_widget(tree, TreeIndex::of(tree, item, column), nullptr, "removeItemWidget");
}
void lqtreewidget_sortItems(lua_State* L, QTreeWidget* tree, int column, int order)
{
    lq_check_view_settled(tree, "sortItems");
    {
        const ViewChange change(tree);
        tree->sortItems(column, lq_enum<Qt::SortOrder>(order));
    }
    lq_raise_pending(L);
}
void lqtreewidget_clear(lua_State* L, QTreeWidget* tree)
{
    lq_check_view_keeps(tree, "clear");
    {
        const ViewChange change(tree);
        tree->clear();
    }
    lq_raise_pending(L);
}
QList<QTreeWidgetItem*> lqtreewidget_findItems(QTreeWidget* tree, const QString& text, int flags)
{
    return tree->findItems(text, Qt::MatchFlags(flags), 0);
}
QList<QTreeWidgetItem*> lqtreewidget_findItems2(
    QTreeWidget* tree, const QString& text, int flags, int column)
{
    return tree->findItems(text, Qt::MatchFlags(flags), column);
}
void lqtreewidget_setItemWidget(QTreeWidget* tree, QTreeWidgetItem* item, int column, QWidget* widget)
{
    checkInTree(tree, item);
    lq_set_tree_item_widget(tree, item, column, widget);
}

// TreeWidgetItem constructors: scriptable items, placed once they know
// their Lua value.
using TW = QTreeWidgetItem_wrap;
using TI = QTreeWidgetItem;

void placeTop(const luabind::argument& self, QTreeWidget* tree, TI* preceding, TI* item)
{
    if (!tree)
        return;
    const int index = preceding ? tree->indexOfTopLevelItem(preceding) + 1 : tree->topLevelItemCount();
    lqtreewidget_insertTopLevelItem(self.interpreter(), tree, index, item);
}

void placeChild(const luabind::argument& self, TI* parent, TI* preceding, TI* item, bool after)
{
    if (!parent)
        return;
    lq_check_view_settled(parent->treeWidget(), "TreeWidgetItem");
    checkDepth(parent, item);
    const int index = after ? parent->indexOfChild(preceding) + 1 : parent->childCount();
    {
        const ViewChange change(parent->treeWidget());
        parent->insertChild(index, item);
    }
    handOverChild(parent, item);
    lq_raise_pending(self.interpreter());
}

void ti_new(const luabind::argument& self)
{
    newScriptItem<TW, TI>(self);
}
void ti_type(const luabind::argument& self, int type)
{
    newScriptItem<TW, TI>(self, type);
}
void ti_strings(const luabind::argument& self, const QStringList& strings)
{
    newScriptItem<TW, TI>(self, strings);
}
void ti_stringsType(const luabind::argument& self, const QStringList& strings, int type)
{
    newScriptItem<TW, TI>(self, strings, type);
}
void ti_tree(const luabind::argument& self, QTreeWidget* tree)
{
    placeTop(self, tree, nullptr, newScriptItem<TW, TI>(self));
}
void ti_treeType(const luabind::argument& self, QTreeWidget* tree, int type)
{
    placeTop(self, tree, nullptr, newScriptItem<TW, TI>(self, type));
}
void ti_treeStrings(const luabind::argument& self, QTreeWidget* tree, const QStringList& strings)
{
    placeTop(self, tree, nullptr, newScriptItem<TW, TI>(self, strings));
}
void ti_treeStringsType(
    const luabind::argument& self, QTreeWidget* tree, const QStringList& strings, int type)
{
    placeTop(self, tree, nullptr, newScriptItem<TW, TI>(self, strings, type));
}
void ti_treeAfter(const luabind::argument& self, QTreeWidget* tree, TI* preceding)
{
    auto* item = newScriptItem<TW, TI>(self);
    if (tree)
        lqtreewidget_insertTopLevelItem(self.interpreter(), tree,
            tree->indexOfTopLevelItem(preceding) + 1, item);
}
void ti_treeAfterType(const luabind::argument& self, QTreeWidget* tree, TI* preceding, int type)
{
    auto* item = newScriptItem<TW, TI>(self, type);
    if (tree)
        lqtreewidget_insertTopLevelItem(self.interpreter(), tree,
            tree->indexOfTopLevelItem(preceding) + 1, item);
}
void ti_parent(const luabind::argument& self, TI* parent)
{
    placeChild(self, parent, nullptr, newScriptItem<TW, TI>(self), false);
}
void ti_parentType(const luabind::argument& self, TI* parent, int type)
{
    placeChild(self, parent, nullptr, newScriptItem<TW, TI>(self, type), false);
}
void ti_parentStrings(const luabind::argument& self, TI* parent, const QStringList& strings)
{
    placeChild(self, parent, nullptr, newScriptItem<TW, TI>(self, strings), false);
}
void ti_parentStringsType(
    const luabind::argument& self, TI* parent, const QStringList& strings, int type)
{
    placeChild(self, parent, nullptr, newScriptItem<TW, TI>(self, strings, type), false);
}
void ti_parentAfter(const luabind::argument& self, TI* parent, TI* preceding)
{
    placeChild(self, parent, preceding, newScriptItem<TW, TI>(self), true);
}
void ti_parentAfterType(const luabind::argument& self, TI* parent, TI* preceding, int type)
{
    placeChild(self, parent, preceding, newScriptItem<TW, TI>(self, type), true);
}
// Reached only by a single value no constructor takes: a plain item.
void ti_table(const luabind::argument& self, const luabind::object& table)
{
    auto* item = new lq_tree_item();
    holdNew<TI>(self, item, nullptr);
    lqtreewidgetitem_init(item, table);
}

QTreeWidget* ti_treeWidget(const TI* item)
{
    return item->treeWidget();
}

// The per-column members; a column far beyond any header is refused, as
// the toolkit would grow every row to it.
QString ti_text(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->text(column); });
}
void ti_setText(TI* item, int column, const QString& text)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setText(column, text); });
}
QString ti_toolTip(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->toolTip(column); });
}
void ti_setToolTip(TI* item, int column, const QString& text)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setToolTip(column, text); });
}
int ti_textAlignment(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->data(column, Qt::TextAlignmentRole).toInt(); });
}
void ti_setTextAlignment(TI* item, int column, int alignment)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setData(column, Qt::TextAlignmentRole, alignment); });
}
int ti_checkState(TI* item, int column)
{
    return itemCall(item, false, [&] { return int(item->checkState(column)); });
}
void lqtreewidgetitem_set_check_state(TI* item, int column, int state)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setData(column, Qt::CheckStateRole, state); });
}
QFont ti_font(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->font(column); });
}
void ti_setFont(TI* item, int column, const QFont& font)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setFont(column, font); });
}
QBrush ti_background(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->background(column); });
}
void ti_setBackground(TI* item, int column, const QBrush& brush)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setBackground(column, brush); });
}
QBrush ti_foreground(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->foreground(column); });
}
void ti_setForeground(TI* item, int column, const QBrush& brush)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setForeground(column, brush); });
}
QColor ti_backgroundColor(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->background(column).color(); });
}
void ti_setBackgroundColor(TI* item, int column, const QColor& color)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setBackground(column, QBrush(color)); });
}
QColor ti_textColor(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->foreground(column).color(); });
}
void ti_setTextColor(TI* item, int column, const QColor& color)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setForeground(column, QBrush(color)); });
}
QVariant ti_data(TI* item, int column, int role)
{
    return TW::def_data(item, column, role);
}
void ti_setData(TI* item, int column, int role, const QVariant& value)
{
    checkColumn(column);
    itemCall(item, true, [&] { TW::def_setData(item, column, role, value); });
}
bool ti_lt(const TI& a, const TI& b)
{
    return TW::def_lt(a, b);
}

void ti_addChild(TI* item, TI* child)
{
    if (!child)
        return;
    checkPlaceable(child);
    checkNoLoop(item, child);
    if (heldByToolkit(child))
        return;
    lq_check_view_settled(item->treeWidget(), "addChild");
    checkDepth(item, child);
    {
        const ViewChange change(item->treeWidget());
        item->addChild(child);
    }
    handOverChild(item, child);
    raiseFor(item);
}
void ti_insertChild(TI* item, int index, TI* child)
{
    if (!child)
        return;
    checkPlaceable(child);
    checkNoLoop(item, child);
    if (heldByToolkit(child))
        return;
    lq_check_view_settled(item->treeWidget(), "insertChild");
    checkDepth(item, child);
    {
        const ViewChange change(item->treeWidget());
        item->insertChild(index, child);
    }
    handOverChild(item, child);
    raiseFor(item);
}
void insertChildren(TI* item, int index, const QList<TI*>& children)
{
    for (TI* child : children)
        checkNoLoop(item, child);
    const QList<TI*> free = placeable(children);
    lq_check_view_settled(item->treeWidget(), "insertChildren");
    for (TI* child : free)
        checkDepth(item, child);
    const ViewChange change(item->treeWidget());
    item->insertChildren(index, free);
    for (TI* child : free)
        handOverChild(item, child);
    raiseFor(item);
}
void ti_addChildren(TI* item, const QList<TI*>& children)
{
    insertChildren(item, item->childCount(), children);
}
void lqtreewidgetitem_insertChildren(TI* item, int index, const luabind::object& value)
{
    QList<TI*> children;
    if (lua_State* L = value.interpreter()) {
        value.push(L);
        children = luabind::default_converter<QList<TI*>>().from(L, -1);
        lua_pop(L, 1);
    }
    insertChildren(item, index, children);
}
luabind::object ti_takeChild(lua_State* L, TI* item, int index)
{
    const TI* taken = item->child(index);
    checkKeeps<TI>(
        item->treeWidget(), "takeChild", [&](const TI* held) { return sameBranch(taken, held); });
    TI* child = nullptr;
    {
        const ViewChange change(item->treeWidget());
        child = item->takeChild(index);
    }
    luabind::object value = takenValue(L, child);
    lq_raise_pending(L);
    return value;
}
// Built in the calling state; every child goes back to a Lua value.
luabind::object lqtreewidgetitem_takeChildren(lua_State* L, TI* item)
{
    // The children go with their own children; a parent of `item` stays.
    checkKeeps<TI>(item->treeWidget(), "takeChildren", [&](const TI* held) {
        return item->childCount() > 0
            && (isAncestorOrSelf(held, item) || isAncestorOrSelf(item, held));
    });
    QList<TI*> children;
    {
        const ViewChange change(item->treeWidget());
        children = item->takeChildren();
    }
    lua_createtable(L, int(children.size()), 0);
    for (qsizetype i = 0; i < children.size(); ++i) {
        giveBack(L, children.at(i));
        lua_rawseti(L, -2, int(i + 1));
    }
    luabind::object table(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    lq_raise_pending(L);
    return table;
}

} // namespace

QTreeWidget* lqtreewidget_init(QTreeWidget* tree, const luabind::object& table)
{
    lqwidget_init(tree, table);
    lq_general_init(tree, table, lqtreewidget_set_map);
    if (luabind::type(table) != LUA_TTABLE)
        return tree;
    for (luabind::iterator i(table), end; i != end; ++i) {
        const luabind::object key = i.key();
        const luabind::object value = *i;
        if (luabind::type(key) != LUA_TSTRING || luabind::type(value) != LUA_TTABLE)
            continue;
        if (luabind::object_cast<QString>(key).compare("header", Qt::CaseInsensitive) == 0)
            lqtreewidget_setHeaderLabelsP(tree, list_cast<QString>(value));
    }
    return tree;
}

QTreeWidgetItem* lqtreewidgetitem_init(QTreeWidgetItem* item, const luabind::object& table)
{
    return lq_general_init(item, table, lqtreewidgetitem_set_map);
}

luabind::scope lqtreewidget()
{
    using namespace luabind;
    using T = QTreeWidget;
    return myclass_<T, bases<QFrame>, lq_ptr<T>>("TreeWidget", &lqtreewidget_set_map)
        .kinds(lq_kind::reads,
            { "currentColumn", "invisibleRootItem", "topLevelItem", "topLevelItemCount",
                "indexOfTopLevelItem", "itemAbove", "itemBelow", "itemAt", "selectedItems",
                "itemWidget", "sortColumn", "visualItemRect", "findItems" })
        .kinds(lq_kind::looks,
            { "currentItem", "setCurrentItem", "expandItem", "collapseItem", "scrollToItem" })
        .kinds(lq_kind::handlers,
            { "currentItemChanged", "itemActivated", "itemChanged", "itemClicked", "itemCollapsed",
                "itemDoubleClicked", "itemEntered", "itemExpanded", "itemPressed",
                "itemSelectionChanged" })
        .kinds(lq_kind::items,
            { "columnCount", "headerItem", "header", "addTopLevelItem", "insertTopLevelItem",
                "addTopLevelItems", "insertTopLevelItems", "takeTopLevelItem", "clear",
                "setHeaderItem", "setHeaderLabel", "setHeaderLabels", "sortItems" })
        .kinds(lq_kind::places, { "setItemWidget", "removeItemWidget" })
        .def("__init", &tree_new)
        .def("__init", &tree_newParent)
        .def("__init", &tree_table)
        .def("__call", &lqtreewidget_init, return_reference_to(_1))
        ._property("columnCount", &T::columnCount, &lqtreewidget_setColumnCount)
        .property("currentColumn", &T::currentColumn)
        .property("currentItem", &T::currentItem)
        .property("invisibleRootItem", &T::invisibleRootItem)
        .property("headerItem", &T::headerItem, &lqtreewidget_setHeaderItemP)
        .property("header", &T::headerItem, &lqtreewidget_setHeaderLabelsP)
        .property("currentItemChanged", &lqtreewidget_get_currentItemChanged,
            &lqtreewidget_set_currentItemChanged)
        .property("itemActivated", &lqtreewidget_get_itemActivated, &lqtreewidget_set_itemActivated)
        .property("itemChanged", &lqtreewidget_get_itemChanged, &lqtreewidget_set_itemChanged)
        .property("itemClicked", &lqtreewidget_get_itemClicked, &lqtreewidget_set_itemClicked)
        .property("itemCollapsed", &lqtreewidget_get_itemCollapsed, &lqtreewidget_set_itemCollapsed)
        .property("itemDoubleClicked", &lqtreewidget_get_itemDoubleClicked,
            &lqtreewidget_set_itemDoubleClicked)
        .property("itemEntered", &lqtreewidget_get_itemEntered, &lqtreewidget_set_itemEntered)
        .property("itemExpanded", &lqtreewidget_get_itemExpanded, &lqtreewidget_set_itemExpanded)
        .property("itemPressed", &lqtreewidget_get_itemPressed, &lqtreewidget_set_itemPressed)
        .property("itemSelectionChanged", &lqtreewidget_get_itemSelectionChanged,
            &lqtreewidget_set_itemSelectionChanged)
        .def("addTopLevelItem", &lqtreewidget_addTopLevelItem)
        .def("insertTopLevelItem", &lqtreewidget_insertTopLevelItem)
        .def("addTopLevelItems", &lqtreewidget_addTopLevelItems)
        .def("insertTopLevelItems", &lqtreewidget_insertTopLevelItems)
        .def("takeTopLevelItem", &lqtreewidget_takeTopLevelItem)
        .def("topLevelItem", &T::topLevelItem)
        .def("topLevelItemCount", &T::topLevelItemCount)
        .def("indexOfTopLevelItem", &T::indexOfTopLevelItem)
        .def("itemAbove", &lqtreewidget_itemAbove)
        .def("itemBelow", &lqtreewidget_itemBelow)
        .def("itemAt", &lqtreewidget_itemAtPoint)
        .def("itemAt", &lqtreewidget_itemAt)
        .def("selectedItems", &T::selectedItems)
        .def("setCurrentItem", &lqtreewidget_setCurrentItem1)
        .def("setCurrentItem", &lqtreewidget_setCurrentItem2)
        .def("setCurrentItem", &lqtreewidget_setCurrentItem3)
        .def("expandItem", &lqtreewidget_expandItem)
        .def("collapseItem", &lqtreewidget_collapseItem)
        .def("clear", &lqtreewidget_clear)
        .def("scrollToItem", &lqtreewidget_scrollToItem2)
        .def("scrollToItem", &lqtreewidget_scrollToItem)
        .def("itemWidget", &lqtreewidget_itemWidget)
        .def("setItemWidget", &lqtreewidget_setItemWidget)
        .def("removeItemWidget", &lqtreewidget_removeItemWidget)
        .def("setHeaderItem", &lqtreewidget_setHeaderItem)
        .def("setHeaderLabel", &lqtreewidget_setHeaderLabel)
        .def("setHeaderLabels", &lqtreewidget_setHeaderLabels)
        .def("sortColumn", &T::sortColumn)
        .def("sortItems", &lqtreewidget_sortItems)
        .def("visualItemRect", &lqtreewidget_visualItemRect)
        .def("findItems", &lqtreewidget_findItems)
        .def("findItems", &lqtreewidget_findItems2);
}

luabind::scope lqtreewidgetitem()
{
    using namespace luabind;
    return myclass_<TI, lq_item_ptr<TI>>("TreeWidgetItem", &lqtreewidgetitem_set_map)
        .def("__init", &ti_new, &ti_new)
        .def("__init", &ti_type, &ti_type)
        .def("__init", &ti_strings, &ti_strings)
        .def("__init", &ti_stringsType, &ti_stringsType)
        .def("__init", &ti_tree, &ti_tree)
        .def("__init", &ti_treeType, &ti_treeType)
        .def("__init", &ti_treeStrings, &ti_treeStrings)
        .def("__init", &ti_treeStringsType, &ti_treeStringsType)
        .def("__init", &ti_treeAfter, &ti_treeAfter)
        .def("__init", &ti_treeAfterType, &ti_treeAfterType)
        .def("__init", &ti_parent, &ti_parent)
        .def("__init", &ti_parentType, &ti_parentType)
        .def("__init", &ti_parentStrings, &ti_parentStrings)
        .def("__init", &ti_parentStringsType, &ti_parentStringsType)
        .def("__init", &ti_parentAfter, &ti_parentAfter)
        .def("__init", &ti_parentAfterType, &ti_parentAfterType)
        .def("__init", &ti_table, &ti_table)
        .def("__call", &lqtreewidgetitem_init, return_reference_to(_1))
        ._property("expanded", &TI::isExpanded, &rzi<&TI::setExpanded>::call)
        ._property("firstColumnSpanned", &TI::isFirstColumnSpanned,
            &rzi<&TI::setFirstColumnSpanned>::call)
        ._property("selected", &TI::isSelected, &rzi<&TI::setSelected>::call)
        ._property("hidden", &TI::isHidden, &rzi<&TI::setHidden>::call)
        ._property("disabled", &TI::isDisabled, &rzi<&TI::setDisabled>::call)
        ._property("flags", &itemFlags<TI>, &setItemFlags<TI>)
        .property("treeWidget", &ti_treeWidget)
        .property("type", &itemType<TI>)
        .def("text", &ti_text)
        .def("setText", &ti_setText)
        .def("toolTip", &ti_toolTip)
        .def("setToolTip", &ti_setToolTip)
        .def("textAlignment", &ti_textAlignment)
        .def("setTextAlignment", &ti_setTextAlignment)
        .def("checkState", &ti_checkState)
        .def("setCheckState", &lqtreewidgetitem_set_check_state)
        .def("font", &ti_font)
        .def("setFont", &ti_setFont)
        .def("background", &ti_background)
        .def("setBackground", &ti_setBackground)
        .def("foreground", &ti_foreground)
        .def("setForeground", &ti_setForeground)
        .def("backgroundColor", &ti_backgroundColor)
        .def("setBackgroundColor", &ti_setBackgroundColor)
        .def("textColor", &ti_textColor)
        .def("setTextColor", &ti_setTextColor)
        .def("addChild", &ti_addChild)
        .def("insertChild", &ti_insertChild)
        .def("addChildren", &ti_addChildren)
        .def("insertChildren", &lqtreewidgetitem_insertChildren)
        .def("takeChild", &ti_takeChild)
        .def("takeChildren", &lqtreewidgetitem_takeChildren)
        .def("child", &TI::child)
        .def("childCount", &TI::childCount)
        .def("indexOfChild", &TI::indexOfChild)
        .def("columnCount", &TI::columnCount)
        .def("data", &ti_data, &ti_data)
        .def("setData", &ti_setData, &ti_setData)
        .def("__lt", &ti_lt, &ti_lt);
}

// ---------------------------------------------------------------------------
// TableWidget, TableWidgetItem and TableWidgetSelectionRange

namespace {

LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemSelectionChanged, "itemSelectionChanged()")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemPressed, "itemPressed(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemEntered, "itemEntered(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemDoubleClicked, "itemDoubleClicked(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemClicked, "itemClicked(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemChanged, "itemChanged(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemActivated, "itemActivated(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, currentItemChanged,
    "currentItemChanged(QTableWidgetItem*,QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, currentCellChanged, "currentCellChanged(int,int,int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellPressed, "cellPressed(int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellEntered, "cellEntered(int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellDoubleClicked, "cellDoubleClicked(int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellClicked, "cellClicked(int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellChanged, "cellChanged(int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellActivated, "cellActivated(int,int)")
// The table declares neither a text nor a row change: these two names follow
// the signals that carry the new current item and the new current row.
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, currentTextChanged,
    "currentItemChanged(QTableWidgetItem*,QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, currentRowChanged, "currentCellChanged(int,int,int,int)")

// A script's table starts with a tracked prototype, so that every cell the
// table makes itself (from labels, from edits) is tracked as well.
QTableWidget* prepareTable(QTableWidget* table)
{
    auto* prototype = new lq_table_item();
    prototype->defaultPrototype = true;
    table->setItemPrototype(prototype);
    return table;
}

bool isDefaultPrototype(const QTableWidgetItem* item)
{
    auto* plain = dynamic_cast<const lq_table_item*>(item);
    return plain && plain->defaultPrototype;
}

void table_new(const luabind::argument& self)
{
    prepareTable(lq_construct<QTableWidget>(self));
}
void table_newParent(const luabind::argument& self, QWidget* parent)
{
    prepareTable(lq_construct<QTableWidget>(self, parent));
}
void table_newSize(const luabind::argument& self, int rows, int columns)
{
    checkCells(rows, columns);
    prepareTable(lq_construct<QTableWidget>(self, rows, columns));
}
void table_newSizeParent(const luabind::argument& self, int rows, int columns, QWidget* parent)
{
    checkCells(rows, columns);
    prepareTable(lq_construct<QTableWidget>(self, rows, columns, parent));
}
void table_table(const luabind::argument& self, const luabind::object& table)
{
    lqtablewidget_init(prepareTable(lq_construct<QTableWidget>(self)), table);
}

// Whether `held` is a cell of `table` in the rows from `first` to `last`
// (columns: `horizontal`), or the header item of one of them.
bool inSections(
    const QTableWidget* table, const QTableWidgetItem* held, bool horizontal, int first, int last)
{
    const int at = horizontal ? table->column(held) : table->row(held);
    if (at >= 0)
        return at >= first && at <= last;
    for (int i = std::max(first, 0); i <= last; ++i)
        if (held == (horizontal ? table->horizontalHeaderItem(i) : table->verticalHeaderItem(i)))
            return true;
    return false;
}

void checkKeepsSections(QTableWidget* table, const char* what, bool horizontal, int first, int last)
{
    checkKeeps<QTableWidgetItem>(table, what, [&](const QTableWidgetItem* held) {
        return inSections(table, held, horizontal, first, last);
    });
}

// Fewer rows or columns delete the items of those that go.
void lqtablewidget_setRowCount(QTableWidget* table, int rows)
{
    if (rows < table->rowCount())
        checkKeepsSections(table, "rowCount", false, rows, table->rowCount() - 1);
    lq_check_view_settled(table, "rowCount");
    checkCells(rows, table->columnCount());
    const ViewChange change(table);
    table->setRowCount(rows);
}
void lqtablewidget_setColumnCount(QTableWidget* table, int columns)
{
    if (columns < table->columnCount())
        checkKeepsSections(table, "columnCount", true, columns, table->columnCount() - 1);
    lq_check_view_settled(table, "columnCount");
    checkCells(table->rowCount(), columns);
    const ViewChange change(table);
    table->setColumnCount(columns);
}
void lqtablewidget_insertRow(QTableWidget* table, int row)
{
    lq_check_view_settled(table, "insertRow");
    checkCells(qint64(table->rowCount()) + 1, table->columnCount());
    const ViewChange change(table);
    table->insertRow(row);
}
void lqtablewidget_insertColumn(QTableWidget* table, int column)
{
    lq_check_view_settled(table, "insertColumn");
    checkCells(table->rowCount(), qint64(table->columnCount()) + 1);
    const ViewChange change(table);
    table->insertColumn(column);
}

QTableWidgetItem* lqtablewidget_itemPrototype(const QTableWidget* table)
{
    const QTableWidgetItem* prototype = table->itemPrototype();
    return isDefaultPrototype(prototype) ? nullptr : const_cast<QTableWidgetItem*>(prototype);
}

// The table frees the prototype it replaces; the same one twice changes
// nothing, and an item held elsewhere cannot become it.
void lqtablewidget_setItemPrototype(QTableWidget* table, QTableWidgetItem* item)
{
    const QTableWidgetItem* prototype = table->itemPrototype();
    checkKeeps<QTableWidgetItem>(
        table, "itemPrototype", [&](const QTableWidgetItem* held) { return held == prototype; });
    if (!item) {
        if (!isDefaultPrototype(table->itemPrototype()))
            prepareTable(table);
        return;
    }
    if (item == table->itemPrototype())
        return;
    if (heldByToolkit(item) || item->tableWidget())
        placedElsewhere();
    table->setItemPrototype(item);
    handOver(item);
}

bool inTable(const QTableWidget* table, int row, int column)
{
    return row >= 0 && column >= 0 && row < table->rowCount() && column < table->columnCount();
}

// A cell outside the table keeps nothing, so the item stays the script's
// (the toolkit would mark it as the table's all the same). The signals of
// the change may run handlers that delete the item again.
void lqtablewidget_setItem(lua_State* L, QTableWidget* table, int row, int column, QTableWidgetItem* item)
{
    // An item in the cell is deleted when another takes its place.
    if (inTable(table, row, column) && table->item(row, column)
        && table->item(row, column) != item) {
        const QTableWidgetItem* replaced = table->item(row, column);
        checkKeeps<QTableWidgetItem>(
            table, "setItem", [&](const QTableWidgetItem* held) { return held == replaced; });
    }
    lq_check_view_settled(table, "setItem");
    if (!item) {
        table->setItem(row, column, nullptr);
        lq_raise_pending(L);
        return;
    }
    if (!inTable(table, row, column) || table->item(row, column) == item)
        return;
    if (heldByToolkit(item) || item->tableWidget())
        placedElsewhere();
    const std::shared_ptr<lq_item_life> life = trackedOf(item)->life();
    {
        const ItemCall call(item, true);
        table->setItem(row, column, item);
        // A sorting table may have moved it to another row.
        if (life->alive && item->tableWidget() == table && table->row(item) >= 0)
            handOver(item);
    }
    lq_raise_pending(L);
}

luabind::object lqtablewidget_takeItem(lua_State* L, QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* taken
        = inTable(table, row, column) ? table->item(row, column) : nullptr;
    checkKeeps<QTableWidgetItem>(
        table, "takeItem", [&](const QTableWidgetItem* held) { return held == taken; });
    luabind::object value = takenValue(L, table->takeItem(row, column));
    lq_raise_pending(L);
    return value;
}

void setHeaderItem(lua_State* L, QTableWidget* table, int section, QTableWidgetItem* item, bool horizontal)
{
    const char* what = horizontal ? "setHorizontalHeaderItem" : "setVerticalHeaderItem";
    lq_check_view_settled(table, what);
    const int count = horizontal ? table->columnCount() : table->rowCount();
    QTableWidgetItem* current = section >= 0 && section < count
        ? (horizontal ? table->horizontalHeaderItem(section) : table->verticalHeaderItem(section))
        : nullptr;
    // The header item in place is deleted when another takes it.
    if (current && current != item)
        checkKeeps<QTableWidgetItem>(
            table, what, [&](const QTableWidgetItem* held) { return held == current; });
    if (!item) {
        if (horizontal)
            table->setHorizontalHeaderItem(section, nullptr);
        else
            table->setVerticalHeaderItem(section, nullptr);
        lq_raise_pending(L);
        return;
    }
    if (section < 0 || section >= count || current == item)
        return;
    if (heldByToolkit(item) || item->tableWidget())
        placedElsewhere();
    if (horizontal)
        table->setHorizontalHeaderItem(section, item);
    else
        table->setVerticalHeaderItem(section, item);
    handOver(item);
    lq_raise_pending(L);
}

void lqtablewidget_setHorizontalHeaderItem(lua_State* L, QTableWidget* table, int column, QTableWidgetItem* item)
{
    setHeaderItem(L, table, column, item, true);
}
void lqtablewidget_setVerticalHeaderItem(lua_State* L, QTableWidget* table, int row, QTableWidgetItem* item)
{
    setHeaderItem(L, table, row, item, false);
}
luabind::object lqtablewidget_takeHorizontalHeaderItem(lua_State* L, QTableWidget* table, int column)
{
    const QTableWidgetItem* taken = table->horizontalHeaderItem(column);
    checkKeeps<QTableWidgetItem>(table, "takeHorizontalHeaderItem",
        [&](const QTableWidgetItem* held) { return held == taken; });
    luabind::object value = takenValue(L, table->takeHorizontalHeaderItem(column));
    lq_raise_pending(L);
    return value;
}
luabind::object lqtablewidget_takeVerticalHeaderItem(lua_State* L, QTableWidget* table, int row)
{
    const QTableWidgetItem* taken = table->verticalHeaderItem(row);
    checkKeeps<QTableWidgetItem>(table, "takeVerticalHeaderItem",
        [&](const QTableWidgetItem* held) { return held == taken; });
    luabind::object value = takenValue(L, table->takeVerticalHeaderItem(row));
    lq_raise_pending(L);
    return value;
}

// Header texts of every section; a section without a header item gives an
// empty text, so positions stay aligned.
QStringList headerTexts(QTableWidget* table, bool horizontal)
{
    QStringList texts;
    const int count = horizontal ? table->columnCount() : table->rowCount();
    for (int i = 0; i < count; ++i) {
        QTableWidgetItem* item = horizontal ? table->horizontalHeaderItem(i) : table->verticalHeaderItem(i);
        texts.append(item ? item->data(Qt::DisplayRole).toString() : QString());
    }
    return texts;
}

QStringList lqtablewidget_get_h_header(QTableWidget* table)
{
    return headerTexts(table, true);
}
QStringList lqtablewidget_get_v_header(QTableWidget* table)
{
    return headerTexts(table, false);
}
void lqtablewidget_setHorizontalHeaderLabels(QTableWidget* table, const QStringList& labels)
{
    lq_check_view_settled(table, "horizontalHeader");
    table->setHorizontalHeaderLabels(labels);
}
void lqtablewidget_setVerticalHeaderLabels(QTableWidget* table, const QStringList& labels)
{
    lq_check_view_settled(table, "verticalHeader");
    table->setVerticalHeaderLabels(labels);
}

QTableWidgetItem* lqtablewidget_itemAt(QTableWidget* table, int x, int y)
{
    return table->itemAt(x, y);
}
QTableWidgetItem* lqtablewidget_itemAtPoint(QTableWidget* table, const QPoint& p)
{
    return table->itemAt(p);
}
void lqtablewidget_setCurrentItem1(QTableWidget* table, QTableWidgetItem* item)
{
    table->setCurrentItem(item);
}
void lqtablewidget_setCurrentItem2(QTableWidget* table, QTableWidgetItem* item, int command)
{
    table->setCurrentItem(item, QItemSelectionModel::SelectionFlags(command));
}
void lqtablewidget_setCurrentCell1(QTableWidget* table, int row, int column)
{
    table->setCurrentCell(row, column);
}
void lqtablewidget_setCurrentCell2(QTableWidget* table, int row, int column, int command)
{
    table->setCurrentCell(row, column, QItemSelectionModel::SelectionFlags(command));
}
QList<QTableWidgetItem*> lqtablewidget_findItems(QTableWidget* table, const QString& text, int flags)
{
    return table->findItems(text, Qt::MatchFlags(flags));
}
luabind::object lqtablewidget_selectedRanges(lua_State* L, QTableWidget* table)
{
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    luabind::object result = luabind::newtable(L);
    for (qsizetype i = 0; i < ranges.size(); ++i)
        result[i + 1] = ranges.at(i);
    return result;
}
void lqtablewidget_scrollToItem(QTableWidget* table, QTableWidgetItem* item, int hint)
{
    table->scrollToItem(item, lq_enum<QAbstractItemView::ScrollHint>(hint));
}
void lqtablewidget_scrollToItem2(QTableWidget* table, QTableWidgetItem* item)
{
    table->scrollToItem(item, QAbstractItemView::EnsureVisible);
}
void lqtablewidget_clear(lua_State* L, QTableWidget* table)
{
    lq_check_view_keeps(table, "clear");
    {
        const ViewChange change(table);
        table->clear();
    }
    lq_raise_pending(L);
}
void lqtablewidget_clearContents(lua_State* L, QTableWidget* table)
{
    lq_check_view_keeps(table, "clearContents");
    {
        const ViewChange change(table);
        table->clearContents();
    }
    lq_raise_pending(L);
}
void lqtablewidget_removeRow(lua_State* L, QTableWidget* table, int row)
{
    if (row >= 0 && row < table->rowCount())
        checkKeepsSections(table, "removeRow", false, row, row);
    else
        checkKeepsSections(table, "removeRow", false, 0, -1);
    {
        const ViewChange change(table);
        table->removeRow(row);
    }
    lq_raise_pending(L);
}
void lqtablewidget_removeColumn(lua_State* L, QTableWidget* table, int column)
{
    if (column >= 0 && column < table->columnCount())
        checkKeepsSections(table, "removeColumn", true, column, column);
    else
        checkKeepsSections(table, "removeColumn", true, 0, -1);
    {
        const ViewChange change(table);
        table->removeColumn(column);
    }
    lq_raise_pending(L);
}
void lqtablewidget_sortItems(lua_State* L, QTableWidget* table, int column, int order)
{
    lq_check_view_settled(table, "sortItems");
    {
        const ViewChange change(table);
        table->sortItems(column, lq_enum<Qt::SortOrder>(order));
    }
    lq_raise_pending(L);
}

// TableWidgetItem constructors.
using BW = QTableWidgetItem_wrap;
using BI = QTableWidgetItem;

void bi_new(const luabind::argument& self)
{
    newScriptItem<BW, BI>(self);
}
void bi_type(const luabind::argument& self, int type)
{
    newScriptItem<BW, BI>(self, type);
}
void bi_text(const luabind::argument& self, const QString& text)
{
    newScriptItem<BW, BI>(self, text);
}
void bi_textType(const luabind::argument& self, const QString& text, int type)
{
    newScriptItem<BW, BI>(self, text, type);
}
void bi_copy(const luabind::argument& self, const BI& other)
{
    newScriptItem<BW, BI>(self, other);
}
void bi_table(const luabind::argument& self, const luabind::object& table)
{
    auto* item = new lq_table_item();
    holdNew<BI>(self, item, nullptr);
    lqtablewidgetitem_init(item, table);
}

QTableWidget* bi_tableWidget(const BI* item)
{
    return item->tableWidget();
}
int bi_row(const BI* item)
{
    return item->row();
}
int bi_column(const BI* item)
{
    return item->column();
}

} // namespace

QTableWidget* lqtablewidget_init(QTableWidget* table, const luabind::object& value)
{
    lqwidget_init(table, value);
    lq_general_init(table, value, lqtablewidget_set_map);
    if (luabind::type(value) != LUA_TTABLE)
        return table;
    static const char* const vertical[] = { "vHeader", "verticalHeader" };
    static const char* const horizontal[] = { "hHeader", "vorizontalHeader" };
    for (luabind::iterator i(value), end; i != end; ++i) {
        const luabind::object key = i.key();
        if (luabind::type(key) != LUA_TSTRING)
            continue;
        const luabind::object labels = value[key];
        if (luabind::type(labels) != LUA_TTABLE)
            continue;
        const QString name = luabind::object_cast<QString>(key);
        auto is = [&](const char* const (&names)[2]) {
            return name.compare(QLatin1String(names[0]), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String(names[1]), Qt::CaseInsensitive) == 0;
        };
        if (is(vertical))
            table->setVerticalHeaderLabels(list_cast<QString>(labels));
        else if (is(horizontal))
            table->setHorizontalHeaderLabels(list_cast<QString>(labels));
    }
    return table;
}

QTableWidgetItem* lqtablewidgetitem_init(QTableWidgetItem* item, const luabind::object& table)
{
    return lq_general_init(item, table, lqtablewidgetitem_set_map);
}

luabind::scope lqtablewidget()
{
    using namespace luabind;
    using T = QTableWidget;
    return myclass_<T, bases<QFrame>, lq_ptr<T>>("TableWidget", &lqtablewidget_set_map)
        .kinds(lq_kind::reads,
            { "currentColumn", "item", "itemAt", "currentItem", "row", "column", "cellWidget",
                "horizontalHeaderItem", "verticalHeaderItem", "selectedItems", "findItems",
                "selectedRanges", "visualRow", "visualColumn" })
        // The toolkit's property "currentRow" moves the current cell.
        .kinds(lq_kind::looks,
            { "currentRow", "setCurrentItem", "setCurrentCell", "setRangeSelected",
                "scrollToItem" })
        .kinds(lq_kind::handlers,
            { "itemSelectionChanged", "itemPressed", "itemEntered", "itemDoubleClicked",
                "itemClicked", "itemChanged", "itemActivated", "currentItemChanged",
                "currentCellChanged", "cellPressed", "cellEntered", "cellDoubleClicked",
                "cellClicked", "cellChanged", "cellActivated", "currentTextChanged",
                "currentRowChanged" })
        .kinds(lq_kind::items,
            { "columnCount", "rowCount", "itemPrototype", "horizontalHeader", "hHeader",
                "verticalHeader", "vHeader", "setItem", "takeItem", "setHorizontalHeaderItem",
                "setVerticalHeaderItem", "takeHorizontalHeaderItem", "takeVerticalHeaderItem",
                "setHorizontalHeaderLabels", "setVerticalHeaderLabels", "clear", "clearContents",
                "insertRow", "insertColumn", "removeRow", "removeColumn", "sortItems" })
        .kinds(lq_kind::places, { "setCellWidget", "removeCellWidget" })
        .def("__init", &table_new)
        .def("__init", &table_newParent)
        .def("__init", &table_newSize)
        .def("__init", &table_newSizeParent)
        .def("__init", &table_table)
        .def("__call", &lqtablewidget_init, return_reference_to(_1))
        ._property("columnCount", &T::columnCount, &lqtablewidget_setColumnCount)
        ._property("rowCount", &T::rowCount, &lqtablewidget_setRowCount)
        .property("currentColumn", &T::currentColumn)
        .property("currentRow", &T::currentRow)
        .property("itemPrototype", &lqtablewidget_itemPrototype, &lqtablewidget_setItemPrototype)
        .property("horizontalHeader", &lqtablewidget_get_h_header, &lqtablewidget_setHorizontalHeaderLabels)
        .property("hHeader", &lqtablewidget_get_h_header, &lqtablewidget_setHorizontalHeaderLabels)
        .property("verticalHeader", &lqtablewidget_get_v_header, &lqtablewidget_setVerticalHeaderLabels)
        .property("vHeader", &lqtablewidget_get_v_header, &lqtablewidget_setVerticalHeaderLabels)
        .property("itemSelectionChanged", &lqtablewidget_get_itemSelectionChanged,
            &lqtablewidget_set_itemSelectionChanged)
        .property("itemPressed", &lqtablewidget_get_itemPressed, &lqtablewidget_set_itemPressed)
        .property("itemEntered", &lqtablewidget_get_itemEntered, &lqtablewidget_set_itemEntered)
        .property("itemDoubleClicked", &lqtablewidget_get_itemDoubleClicked,
            &lqtablewidget_set_itemDoubleClicked)
        .property("itemClicked", &lqtablewidget_get_itemClicked, &lqtablewidget_set_itemClicked)
        .property("itemChanged", &lqtablewidget_get_itemChanged, &lqtablewidget_set_itemChanged)
        .property("itemActivated", &lqtablewidget_get_itemActivated, &lqtablewidget_set_itemActivated)
        .property("currentItemChanged", &lqtablewidget_get_currentItemChanged,
            &lqtablewidget_set_currentItemChanged)
        .property("currentCellChanged", &lqtablewidget_get_currentCellChanged,
            &lqtablewidget_set_currentCellChanged)
        .property("cellPressed", &lqtablewidget_get_cellPressed, &lqtablewidget_set_cellPressed)
        .property("cellEntered", &lqtablewidget_get_cellEntered, &lqtablewidget_set_cellEntered)
        .property("cellDoubleClicked", &lqtablewidget_get_cellDoubleClicked,
            &lqtablewidget_set_cellDoubleClicked)
        .property("cellClicked", &lqtablewidget_get_cellClicked, &lqtablewidget_set_cellClicked)
        .property("cellChanged", &lqtablewidget_get_cellChanged, &lqtablewidget_set_cellChanged)
        .property("cellActivated", &lqtablewidget_get_cellActivated, &lqtablewidget_set_cellActivated)
        .property("currentTextChanged", &lqtablewidget_get_currentTextChanged,
            &lqtablewidget_set_currentTextChanged)
        .property("currentRowChanged", &lqtablewidget_get_currentRowChanged,
            &lqtablewidget_set_currentRowChanged)
        .def("item", &T::item)
        .def("itemAt", &lqtablewidget_itemAt)
        .def("itemAt", &lqtablewidget_itemAtPoint)
        .def("currentItem", &T::currentItem)
        .def("setItem", &lqtablewidget_setItem)
        .def("takeItem", &lqtablewidget_takeItem)
        .def("row", &T::row)
        .def("column", &T::column)
        .def("setCurrentItem", &lqtablewidget_setCurrentItem1)
        .def("setCurrentItem", &lqtablewidget_setCurrentItem2)
        .def("setCurrentCell", &lqtablewidget_setCurrentCell1)
        .def("setCurrentCell", &lqtablewidget_setCurrentCell2)
        .def("cellWidget", &T::cellWidget)
        .def("setCellWidget", &lqtablewidget_setCellWidget)
        .def("removeCellWidget", &lqtablewidget_removeCellWidget)
        .def("horizontalHeaderItem", &T::horizontalHeaderItem)
        .def("verticalHeaderItem", &T::verticalHeaderItem)
        .def("setHorizontalHeaderItem", &lqtablewidget_setHorizontalHeaderItem)
        .def("setVerticalHeaderItem", &lqtablewidget_setVerticalHeaderItem)
        .def("takeHorizontalHeaderItem", &lqtablewidget_takeHorizontalHeaderItem)
        .def("takeVerticalHeaderItem", &lqtablewidget_takeVerticalHeaderItem)
        .def("setHorizontalHeaderLabels", &lqtablewidget_setHorizontalHeaderLabels)
        .def("setVerticalHeaderLabels", &lqtablewidget_setVerticalHeaderLabels)
        .def("selectedItems", &T::selectedItems)
        .def("findItems", &lqtablewidget_findItems)
        .def("selectedRanges", &lqtablewidget_selectedRanges)
        .def("setRangeSelected", &T::setRangeSelected)
        .def("visualRow", &T::visualRow)
        .def("visualColumn", &T::visualColumn)
        .def("clear", &lqtablewidget_clear)
        .def("clearContents", &lqtablewidget_clearContents)
        .def("insertRow", &lqtablewidget_insertRow)
        .def("insertColumn", &lqtablewidget_insertColumn)
        .def("removeRow", &lqtablewidget_removeRow)
        .def("removeColumn", &lqtablewidget_removeColumn)
        .def("sortItems", &lqtablewidget_sortItems)
        .def("scrollToItem", &lqtablewidget_scrollToItem2)
        .def("scrollToItem", &lqtablewidget_scrollToItem);
}

luabind::scope lqtablewidgetitem()
{
    using namespace luabind;
    return myclass_<BI, lq_item_ptr<BI>>("TableWidgetItem", &lqtablewidgetitem_set_map)
        .def("__init", &bi_new, &bi_new)
        .def("__init", &bi_type, &bi_type)
        .def("__init", &bi_text, &bi_text)
        .def("__init", &bi_textType, &bi_textType)
        .def("__init", &bi_copy, &bi_copy)
        .def("__init", &bi_table, &bi_table)
        .def("__call", &lqtablewidgetitem_init, return_reference_to(_1))
        ._property("text", &rzi<&BI::text>::call, &rzi<&BI::setText>::call)
        ._property("toolTip", &rzi<&BI::toolTip>::call, &rzi<&BI::setToolTip>::call)
        ._property("textAlignment", &itemTextAlignment<BI>, &setItemTextAlignment<BI>)
        ._property("checkState", &itemCheckState<BI>, &setItemCheckState<BI>)
        ._property("flags", &itemFlags<BI>, &setItemFlags<BI>)
        ._property("selected", &BI::isSelected, &rzi<&BI::setSelected>::call)
        ._property("background", &rzi<&BI::background>::call, &rzi<&BI::setBackground>::call)
        ._property("foreground", &rzi<&BI::foreground>::call, &rzi<&BI::setForeground>::call)
        ._property("backgroundColor", &itemBackgroundColor<BI>, &setItemBackgroundColor<BI>)
        ._property("textColor", &itemTextColor<BI>, &setItemTextColor<BI>)
        ._property("font", &rzi<&BI::font>::call, &rzi<&BI::setFont>::call)
        .property("tableWidget", &bi_tableWidget)
        .property("type", &itemType<BI>)
        .property("row", &bi_row)
        .property("column", &bi_column)
        .def("data", &itemData<BW, BI>, &itemData<BW, BI>)
        .def("setData", &setItemData<BW, BI>, &setItemData<BW, BI>)
        .def("__lt", &itemLess<BW, BI>, &itemLess<BW, BI>);
}

namespace {

// The toolkit counts a range's rows and columns in an int: a range whose
// count does not fit is refused before the toolkit counts it.
void range_new(const luabind::argument& self, int top, int left, int bottom, int right)
{
    const qint64 rows = qint64(bottom) - top + 1;
    const qint64 columns = qint64(right) - left + 1;
    auto fits = [](qint64 n) {
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    };
    if (!fits(rows) || !fits(columns))
        throw std::runtime_error("a selection range of " + std::to_string(rows) + " x "
            + std::to_string(columns) + " cells is too large");
    construct<QTableWidgetSelectionRange>(self, top, left, bottom, right);
}

} // namespace

luabind::scope lqtablewidgetselectionrange()
{
    using namespace luabind;
    using R = QTableWidgetSelectionRange;
    return class_<R>("TableWidgetSelectionRange")
        .def(constructor<>())
        .def("__init", &range_new)
        .def(constructor<const R&>())
        .def("topRow", &R::topRow)
        .def("bottomRow", &R::bottomRow)
        .def("leftColumn", &R::leftColumn)
        .def("rightColumn", &R::rightColumn)
        .def("rowCount", &R::rowCount)
        .def("columnCount", &R::columnCount)
        .property("top", &R::topRow)
        .property("bottom", &R::bottomRow)
        .property("left", &R::leftColumn)
        .property("right", &R::rightColumn)
        .property("row", &R::rowCount)
        .property("column", &R::columnCount);
}
