/*
 * Lets a script answer for list, tree and table items: the toolkit's call of data or setData goes
 * to the member the item's Lua class defines, or to the toolkit's own code when none answers.
 * bindSelf must come first; it ties the item to its Lua value by a weak reference and registers it
 * under the main state, so closing the state can cut the tie while the item lives on. Calls then
 * pass through callableState, pushMethod and callPushed. Since script code may delete the item, a
 * shared life record outlives it. Other functions here push items to Lua and look for untracked
 * ones in their view.
 */
#include "lua_qlist_p.h"

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace lq_views;

namespace {

// Runs as the state closes. The items themselves stay with their views: with the self reference
// gone, callableState answers null and they behave as plain toolkit items.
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

// An item bound in this same main state comes back as its own Lua value, so fields a script stored
// on it are still there. An unbound item, one of another state, or one whose value was collected
// gets a new Lua instance that refers to it. Null becomes nil.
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

} // namespace

namespace lq_views {

// Keyed by the main state, not by the coroutine that happened to bind an item, so one closing
// finds all the items of that state.
std::map<lua_State*, std::set<lq_item_script*>>& scriptItems()
{
    static std::map<lua_State*, std::set<lq_item_script*>> items;
    return items;
}

// The toolkit's copy constructor leaves the children out, so they are cloned here one by one. The
// virtual clone() of a child comes back to this function for its own children, which copies the
// whole subtree. The copy is no QTreeWidgetItem_wrap, so the script's members do not follow it.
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

// Null for an item without tracking, such as one the toolkit made itself. The cast reads the
// object, so the item must be alive.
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

[[noreturn]] void placedElsewhere()
{
    throw std::runtime_error("the item is held by a view already");
}

} // namespace lq_views

// ---------------------------------------------------------------------------
// Tracking

lq_item_tracked::lq_item_tracked()
    : m_life(std::make_shared<lq_item_life>())
{
}

// Whoever shares the life record can still read it after the item is gone, as scriptData does
// after a script call; this is where they learn of the deletion.
lq_item_tracked::~lq_item_tracked()
{
    m_life->alive = false;
    m_life->owner = lq_item_life::Nobody;
    m_life->keep = QLuaHeldValue();
}

quint64 lq_item_new_key()
{
    // Incremented before it is returned: the first key is 1, so 0 is not handed out as a key.
    return ++keys;
}

lq_item_script::~lq_item_script()
{
    // The registry entry is looked up by the state m_self holds, so this must come before dropSelf
    // clears it. A null m_self means the item was never bound or its state has closed already, and
    // there is nothing to take out.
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
    // Weak, so the reference alone does not keep the Lua value from being collected; pushSelf
    // finds nil afterwards.
    m_self = new luabind::weak_ref(main, L, index);
    auto& all = scriptItems();
    // The closing hook is added once per state, with its first item. The test must come before
    // all[main], which creates the entry. Item destructors empty the set but leave the entry, so
    // binding three items, deleting them and binding a fourth still adds one hook.
    if (all.find(main) == all.end())
        lq_at_close(L, [main] { dropStateItems(main); });
    all[main].insert(this);
}

// May run repeatedly on one item (rebinding, the state's closing, the destructor): deleting a null
// reference does nothing.
void lq_item_script::dropSelf()
{
    // The weak reference lives in the state's registry, which is whole
    // until the closing's finalisers are over; the closing drops it first.
    delete m_self;
    m_self = nullptr;
    life()->keep = QLuaHeldValue();
}

// Leaves one value on the stack when true and nothing when false. False means the item is not
// bound, its state is gone, or its Lua value was collected.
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

// Override leaves just the function on the stack, ready for its arguments; Missing and Default
// leave the stack as it was. Missing means the class has no such name at all, Default that the
// toolkit's own code should answer.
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
    // The stack holds instance, class table, member. The member replaces the instance, and popping
    // the table leaves the member alone.
    lua_replace(L, -3);
    lua_pop(L, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return Missing;
    }
    // A function bound by luabind is the inherited default, not a script's: the caller reaches the
    // toolkit's code directly instead of through Lua.
    if (lua_type(L, -1) != LUA_TFUNCTION || luabind::detail::is_luabind_function(L, -1)) {
        lua_pop(L, 1);
        return Default;
    }
    return Override;
}

// Expects the function and its `args` arguments on top of the stack. A Lua error is caught here
// and thrown on as a C++ exception, so the callers' guard objects are destroyed properly. The text
// is copied before the pop, since Lua may free its own string after it.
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
    // Tells a script's answer from a call that ended early because the class has no override: both
    // count as having run.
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
        // One more than `args`, for the item itself: a tree item's { column, role } makes three
        // arguments.
        callPushed(L, int(args.size()) + 1, 1);
        result = var_from(L, -1);
    });
    lua_settop(L, top);
    // Must come before base(), which would read the deleted item.
    if (!alive->alive)
        return QVariant();
    return ran && own ? result : base();
}

// True means the value is dealt with and the caller must not store it. False, also after a failing
// script member, leaves the storing to the toolkit's setData.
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
        // The item and the value add two to `args`: a list item's { role } makes three arguments.
        // Whatever the member returns is dropped.
        callPushed(L, int(args.size()) + 2, 0);
    });
    lua_settop(L, top);
    // An item the script's code deleted takes nothing more.
    return (ran && own) || !alive->alive;
}

// Answers 1 for less, 0 for not less, and -1 when no member of the script was called, a missing
// one included. `pushOther` must push exactly one value, since the call is made with two
// arguments.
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
    // Reads the item, so it must be known to be alive.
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

// `item` may point to freed memory: its address is compared and nothing is read through it. A view
// that is null or of another kind answers false.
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
    // The header item is not below the invisible root, so it needs its own test.
    return tree->headerItem() == item || inSubtree(tree->invisibleRootItem(), item);
}

// Walks the whole table when the item is not there: with 100 rows and 5 columns that is 1
// prototype, 5 column headers, 100 row headers and 500 cells, 606 comparisons.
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

// Entries that are no tree items are skipped, and a value that is no table gives an empty list.
// The items come in lua_next's order, which Lua does not promise to be that of the indices.
template<>
QList<QTreeWidgetItem*> lq_detail::item_list_converter<QTreeWidgetItem>::from(lua_State* L, int index)
{
    QList<QTreeWidgetItem*> items;
    // Made absolute because the pushes below shift relative indices: -1 would name the key once
    // nil is pushed.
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
        // Drops the value but keeps the key, which lua_next needs to go on.
        lua_pop(L, 1);
    }
    return items;
}

// ---------------------------------------------------------------------------
// Scriptable items

QListWidgetItem* QListWidgetItem_wrap::clone() const
{
    return new lq_list_item(*this);
}

QVariant QListWidgetItem_wrap::data(int role) const
{
    // The base call is qualified: a plain data(role) would dispatch back to this override and
    // never end.
    return scriptData(listWidget(), { role }, [&] { return QListWidgetItem::data(role); });
}

void QListWidgetItem_wrap::setData(int role, const QVariant& value)
{
    changeSorted(this, [&](const QObject* view) {
        if (!scriptSetData(view, { role }, value))
            QListWidgetItem::setData(role, value);
    });
}

// Skips virtual dispatch, so a script's data that asks for the default gets the toolkit's value
// and is not called again itself.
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
    // The script's setData comes first; the toolkit stores the value only when scriptSetData
    // returns false.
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
    // Copies the toolkit's data into an item that is no QTableWidgetItem_wrap, so the script's
    // members do not go with it.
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
// Only the comparison is the toolkit's here: it still reads both values through the virtual
// data(), so a script's data can decide the order.
bool QTableWidgetItem_wrap::def_lt(const QTableWidgetItem& a, const QTableWidgetItem& b)
{
    return a.QTableWidgetItem::operator<(b);
}
