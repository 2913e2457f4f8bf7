#pragma once

// The combo box and the item views for Lua: "ComboBox", "ListWidget",
// "TreeWidget", "TableWidget", their items and "TableWidgetSelectionRange".
//
// Items are no toolkit objects, so nothing tells a Lua value when a view
// deletes its item. Every item the bindings make is therefore of a tracked
// class that reports its end, and its Lua values go through lq_item_ptr,
// which raises a Lua error once the item is gone. An item has one owner at a
// time: the Lua value that made it (or got it back from a take), or the view
// or parent item that holds it. Placing an item hands it to the toolkit only
// when the toolkit keeps it; every take hands it back to a Lua value.
//
// Items made by a constructor are scriptable: a Lua class derived from an
// item class answers the view's `data`, `setData` and `<` in Lua. Those
// calls come from inside the toolkit (paints, sorts), so a Lua error there
// is kept as the state's pending error and raised when the script's own
// call into the toolkit returns.

#include "lua_lifetime.h"
#include "lua_qdialog.h"
#include "lua_qslot.h"

#include <QComboBox>
#include <QListWidget>
#include <QListWidgetItem>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>
#include <initializer_list>
#include <luabind/weak_ref.hpp>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// ---------------------------------------------------------------------------
// Item lifetimes and owners

struct lq_item_life {
    enum Owner { Lua, Toolkit, Nobody };
    bool alive = true;
    Owner owner = Nobody;
    // Which Lua value owns the item while `owner` is Lua.
    quint64 ownerKey = 0;
    // A scriptable item's own Lua value, kept while the toolkit holds it.
    QLuaHeldValue keep;
};

// Mixed into every item class the bindings make: it reports the item's end.
class lq_item_tracked
{
public:
    lq_item_tracked();
    virtual ~lq_item_tracked();
    lq_item_tracked(const lq_item_tracked&) = delete;
    lq_item_tracked& operator=(const lq_item_tracked&) = delete;

    const std::shared_ptr<lq_item_life>& life() const { return m_life; }

private:
    std::shared_ptr<lq_item_life> m_life;
};

// The view an item is in, or null.
QObject* lq_item_view(const QListWidgetItem* item);
QObject* lq_item_view(const QTreeWidgetItem* item);
QObject* lq_item_view(const QTableWidgetItem* item);

template<class T> class lq_item_ptr;

// The script side of a scriptable item: a weak reference to its own Lua
// value and the state it calls. The state's closing drops both.
class lq_item_script : public lq_item_tracked
{
public:
    ~lq_item_script() override;

    // Called while the item's Lua value is being constructed at `index`.
    void bindSelf(lua_State* L, int index);
    // Pushes the item's own Lua value; false (nothing pushed) without one.
    bool pushSelf(lua_State* L) const;
    bool hasSelf() const { return m_self != nullptr; }
    quint64 homeKey() const { return m_homeKey; }
    void setHomeKey(quint64 key) { m_homeKey = key; }
    // The state to call, or null when no script code may run now.
    lua_State* callableState() const;
    lua_State* state() const { return m_token.state(); }
    // Drops the references into the state; called at its closing.
    void dropSelf();
    // The script's `__lt` against the value `pushOther` pushes: 1 or 0 (also
    // when it fails: the failure is kept as the state's pending error), or
    // -1 when the toolkit's order holds. The toolkit asks it in the middle of
    // its work on `view` (null: none), whose window is kept meanwhile.
    int scriptLess(
        const QObject* view, const std::function<void(lua_State*)>& pushOther) const;

protected:
    enum Lookup { Default, Override, Missing };
    // Pushes the method `name` of the item's Lua class when the script
    // overrides it; a bound function means the toolkit's default.
    Lookup pushMethod(lua_State* L, const char* name) const;
    // Runs a method pushed with its arguments (`args` values after it) in
    // protected mode; a failure is thrown.
    static void callPushed(lua_State* L, int args, int results);

    // The script's `data` with these integer arguments, else `base`. The
    // item's `view` (null: none) keeps its items while the script runs.
    QVariant scriptData(const QObject* view, std::initializer_list<int> args,
        const std::function<QVariant()>& base) const;
    // True when the script's `setData` took the value; `view` as above.
    bool scriptSetData(
        const QObject* view, std::initializer_list<int> args, const QVariant& value) const;

private:
    luabind::weak_ref* m_self = nullptr;
    lq_state_token m_token;
    quint64 m_homeKey = 0;
};

// Whether `a` comes before `b` in the sort of their view under way: what
// every item class the bindings make answers as its operator<. The script's
// `__lt` is asked, but the toolkit is given a strict weak order whatever it
// answers (see lua_qsortorder.cpp).
bool lq_item_less(const QListWidgetItem& a, const QListWidgetItem& b);
bool lq_item_less(const QTreeWidgetItem& a, const QTreeWidgetItem& b);
bool lq_item_less(const QTableWidgetItem& a, const QTableWidgetItem& b);

// The toolkit's item class I as every item class the bindings make extends
// it: its operator< is lq_item_less.
template<class I> class lq_sorted_item : public I
{
public:
    using I::I;
    explicit lq_sorted_item(const I& other)
        : I(other)
    {
    }
    bool operator<(const I& other) const override
    {
        return lq_item_less(static_cast<const I&>(*this), other);
    }
};

// A new key for an owning Lua value.
quint64 lq_item_new_key();

// Raises the pending error of the state of a scriptable item, if any.
void lq_item_raise(const void* trackedOrNull);

// Whether the view that holds `item` is being destroyed: the item goes with
// it, and its members that ask the view would call into what is left of it.
bool lq_item_view_dying(const QListWidgetItem* item);
bool lq_item_view_dying(const QTreeWidgetItem* item);
bool lq_item_view_dying(const QTableWidgetItem* item);

// The holder of every Lua value of an item.
template<class T> class lq_item_ptr
{
public:
    lq_item_ptr() = default;
    // A value that refers to `item`; the item's own check decides whether
    // it is still there.
    static lq_item_ptr reference(T* item);
    // The value that owns `item` from now on.
    static lq_item_ptr owning(T* item);

    lq_item_ptr(lq_item_ptr&& other) noexcept { swap(other); }
    lq_item_ptr& operator=(lq_item_ptr&& other) noexcept
    {
        lq_item_ptr(std::move(other)).swap(*this);
        return *this;
    }
    lq_item_ptr(const lq_item_ptr&) = delete;
    lq_item_ptr& operator=(const lq_item_ptr&) = delete;
    ~lq_item_ptr();

    bool alive() const;
    T* get() const
    {
        if (m_raw && (!alive() || lq_item_view_dying(m_raw)))
            throw std::runtime_error("the item was deleted by its view");
        return m_raw;
    }
    quint64 key() const { return m_key; }

private:
    void swap(lq_item_ptr& o) noexcept
    {
        std::swap(m_raw, o.m_raw);
        std::swap(m_life, o.m_life);
        std::swap(m_key, o.m_key);
        std::swap(m_view, o.m_view);
    }

    T* m_raw = nullptr;
    std::shared_ptr<lq_item_life> m_life;
    quint64 m_key = 0;
    // For an item the toolkit made (the tree's invisible root): the view
    // whose item it must still be.
    QPointer<QObject> m_view;
};

template<class T> T* get_pointer(const lq_item_ptr<T>& p)
{
    return p.get();
}

// Ownership moves only through the views' own members.
template<class T> void release_ownership(lq_item_ptr<T>&)
{
    throw std::runtime_error("luabind: an item changes its owner only through its view");
}

// Whether an item the toolkit made is still an item of `view`.
bool lq_untracked_alive(QObject* view, const QListWidgetItem* item);
bool lq_untracked_alive(QObject* view, const QTreeWidgetItem* item);
bool lq_untracked_alive(QObject* view, const QTableWidgetItem* item);

template<class T> lq_item_ptr<T> lq_item_ptr<T>::reference(T* item)
{
    lq_item_ptr p;
    p.m_raw = item;
    if (auto* tracked = dynamic_cast<lq_item_tracked*>(item))
        p.m_life = tracked->life();
    else
        p.m_view = lq_item_view(item);
    return p;
}

template<class T> lq_item_ptr<T> lq_item_ptr<T>::owning(T* item)
{
    lq_item_ptr p = reference(item);
    if (p.m_life) {
        p.m_key = lq_item_new_key();
        p.m_life->owner = lq_item_life::Lua;
        p.m_life->ownerKey = p.m_key;
    }
    return p;
}

template<class T> bool lq_item_ptr<T>::alive() const
{
    if (m_life)
        return m_life->alive;
    return m_raw && m_view && lq_untracked_alive(m_view.data(), m_raw);
}

template<class T> lq_item_ptr<T>::~lq_item_ptr()
{
    if (m_life && m_key && m_life->alive && m_life->owner == lq_item_life::Lua
        && m_life->ownerKey == m_key) {
        m_life->owner = lq_item_life::Nobody;
        delete m_raw;
    }
}

// Pushes a value of the item: a scriptable item's own value, else a value
// that refers to it. Nil for null.
void lq_push_item(lua_State* L, QListWidgetItem* item);
void lq_push_item(lua_State* L, QTreeWidgetItem* item);
void lq_push_item(lua_State* L, QTableWidgetItem* item);

namespace lq_detail {
template<class T> struct item_pointer_converter : luabind::detail::pointer_converter {
    using luabind::detail::pointer_converter::apply;
    template<class U> void apply(lua_State* L, U* ptr) { lq_push_item(L, static_cast<T*>(ptr)); }
};

template<class T> struct item_list_converter : luabind::native_converter_base<QList<T*>> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    // Only values of exactly the item class are taken.
    QList<T*> from(lua_State* L, int index);
    void to(lua_State* L, const QList<T*>& items)
    {
        lua_createtable(L, int(items.size()), 0);
        for (qsizetype i = 0; i < items.size(); ++i) {
            lq_push_item(L, items.at(i));
            lua_rawseti(L, -2, int(i + 1));
        }
    }
};
template<> QList<QTreeWidgetItem*> item_list_converter<QTreeWidgetItem>::from(lua_State* L, int index);
} // namespace lq_detail

namespace luabind {
template<> struct default_converter<QListWidgetItem*> : lq_detail::item_pointer_converter<QListWidgetItem> {
};
template<> struct default_converter<QTreeWidgetItem*> : lq_detail::item_pointer_converter<QTreeWidgetItem> {
};
template<> struct default_converter<QTableWidgetItem*> : lq_detail::item_pointer_converter<QTableWidgetItem> {
};
// What a signal's item argument crosses as.
template<> struct default_converter<QListWidgetItem* const> : default_converter<QListWidgetItem*> {
};
template<> struct default_converter<QListWidgetItem* const&> : default_converter<QListWidgetItem*> {
};
template<> struct default_converter<QTreeWidgetItem* const> : default_converter<QTreeWidgetItem*> {
};
template<> struct default_converter<QTreeWidgetItem* const&> : default_converter<QTreeWidgetItem*> {
};
template<> struct default_converter<QTableWidgetItem* const> : default_converter<QTableWidgetItem*> {
};
template<> struct default_converter<QTableWidgetItem* const&> : default_converter<QTableWidgetItem*> {
};
template<> struct default_converter<QList<QListWidgetItem*>> : lq_detail::item_list_converter<QListWidgetItem> {
};
template<> struct default_converter<QList<QTreeWidgetItem*>> : lq_detail::item_list_converter<QTreeWidgetItem> {
};
template<> struct default_converter<QList<QTableWidgetItem*>> : lq_detail::item_list_converter<QTableWidgetItem> {
};
template<> struct default_converter<QList<QTreeWidgetItem*> const&> : default_converter<QList<QTreeWidgetItem*>> {
};
} // namespace luabind

// The arguments of a view's signal that tell which items its handler is
// about: items, and numbers (a table's cells as row and column).
struct lq_signal_items {
    std::vector<const QListWidgetItem*> list;
    std::vector<const QTreeWidgetItem*> tree;
    std::vector<const QTableWidgetItem*> table;
    std::vector<int> numbers;
};

// Whether `object` is a list, tree or table widget.
bool lq_is_item_view(const QObject* object);

// Marks in `working` what the toolkit holds of `sender` while a handler of
// its signal `name` runs, when `sender` is a list, tree or table widget: the
// items the signal names (the cells it names on a table), its current item
// for a signal that names none of its own (a change of the current row or
// of the selection), the whole view for any other signal.
void lq_hold_for_signal(std::optional<lq_view_working>& working, const QObject* sender,
    const QByteArray& name, const lq_signal_items& items);

// ---------------------------------------------------------------------------
// Scriptable items

class QListWidgetItem_wrap : public lq_sorted_item<QListWidgetItem>, public lq_item_script
{
public:
    using lq_sorted_item::lq_sorted_item;
    QListWidgetItem* clone() const override;
    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;

    static QVariant def_data(QListWidgetItem* item, int role);
    static void def_setData(QListWidgetItem* item, int role, const QVariant& value);
    static bool def_lt(const QListWidgetItem& a, const QListWidgetItem& b);
};

class QTreeWidgetItem_wrap : public lq_sorted_item<QTreeWidgetItem>, public lq_item_script
{
public:
    using lq_sorted_item::lq_sorted_item;
    QTreeWidgetItem* clone() const override;
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

    static QVariant def_data(QTreeWidgetItem* item, int column, int role);
    static void def_setData(QTreeWidgetItem* item, int column, int role, const QVariant& value);
    static bool def_lt(const QTreeWidgetItem& a, const QTreeWidgetItem& b);
};

class QTableWidgetItem_wrap : public lq_sorted_item<QTableWidgetItem>, public lq_item_script
{
public:
    using lq_sorted_item::lq_sorted_item;
    QTableWidgetItem* clone() const override;
    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;

    static QVariant def_data(QTableWidgetItem* item, int role);
    static void def_setData(QTableWidgetItem* item, int role, const QVariant& value);
    static bool def_lt(const QTableWidgetItem& a, const QTableWidgetItem& b);
};

// ---------------------------------------------------------------------------
// Registration and the table initialisers

extern setter_map<QComboBox> lqcombobox_set_map;
extern setter_map<QListWidget> lqlistwidget_set_map;
extern setter_map<QListWidgetItem> lqlistwidgetitem_set_map;
extern setter_map<QTreeWidget> lqtreewidget_set_map;
extern setter_map<QTreeWidgetItem> lqtreewidgetitem_set_map;
extern setter_map<QTableWidget> lqtablewidget_set_map;
extern setter_map<QTableWidgetItem> lqtablewidgetitem_set_map;

// The values of a table that are a T, in traversal order; nothing for a
// non-table. Only text lists exist.
template<class T> QList<T> list_cast(const luabind::object& value);
template<> QList<QString> list_cast<QString>(const luabind::object& value);

QComboBox* lqcombobox_init(QComboBox* combo, const luabind::object& table);
QListWidget* lqlistwidget_init(QListWidget* list, const luabind::object& table);
QListWidgetItem* lqlistwidgetitem_init(QListWidgetItem* item, const luabind::object& table);
QTreeWidget* lqtreewidget_init(QTreeWidget* tree, const luabind::object& table);
QTreeWidgetItem* lqtreewidgetitem_init(QTreeWidgetItem* item, const luabind::object& table);
QTableWidget* lqtablewidget_init(QTableWidget* table, const luabind::object& value);
QTableWidgetItem* lqtablewidgetitem_init(QTableWidgetItem* item, const luabind::object& table);

luabind::scope lqcombobox();
luabind::scope lqlistwidgetitem();
luabind::scope lqlistwidget();
luabind::scope lqtreewidgetitem();
luabind::scope lqtreewidget();
luabind::scope lqtablewidgetitem();
luabind::scope lqtablewidget();
luabind::scope lqtablewidgetselectionrange();
