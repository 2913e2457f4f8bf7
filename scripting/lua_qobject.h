#pragma once

// The toolkit's object and widget classes for Lua: "Object" (event filters,
// timers, properties, name, parent) and "Widget".
//
// Both live by the rule that every binding keeps, stated with its pieces in
// lua_lifetime.h.

#include "lua_binding.h"
#include "lua_lifetime.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <luabind/detail/constructor.hpp>
#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/get_pointer.hpp>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// One object a script made: whether the script still owns it. Its state
// deletes it at closing unless ownership went elsewhere or it is gone.
struct lq_owned_object {
    QPointer<QObject> object;
    bool owned = true;
};

// `object`, or a Lua error naming the argument of `member` when it is nil:
// for the toolkit members that take no null object.
template<class T> T* lq_not_nil(T* object, const char* member, const char* argument)
{
    if (!object)
        throw std::runtime_error(std::string(member) + " takes " + argument + ", not nil");
    return object;
}

// Records `object` as made by the script of `L`.
std::shared_ptr<lq_owned_object> lq_own(lua_State* L, QObject* object);

// Ownership of `object` went elsewhere: no script's value or state deletes
// it any more. What owned it, to give it back (lq_reown).
struct lq_disowned {
    // The main thread of the state whose script owned it, or null.
    lua_State* state = nullptr;
    std::vector<std::shared_ptr<lq_owned_object>> records;
};
lq_disowned lq_disown(QObject* object);
// The script that owned `object` owns it again (its value, or its state
// when the value is gone), as long as its state is open. False when no one
// took it back: the state closed meanwhile, or no script owned it.
bool lq_reown(QObject* object, const lq_disowned& owners);

// Deletes an owned object, with the event filters of scripts passing every
// event meanwhile: a finaliser may run inside lua_close, where no script code
// can be called any more.
// While any script call runs (see lq_script_call), the deletion is deferred
// to the event loop instead: the toolkit may be inside a call on the object
// or on its owner (emitting its signal, delivering its event, sorting or
// painting it).
void lq_delete_owned(QObject* object);

// True while lq_delete_owned deletes an object: its destruction may come
// from a finaliser, so no script code may run then.
bool lq_finalising();

// Before a binding shows `widget`: a wizard shown while on no page (it, or
// one shown along with it) starts, switching to its first page and laying
// out its parts anew, a page switch (lq_check_placement).
void lq_check_shows(QWidget* widget, const char* what);

// The event given to script code (a filter's, a slot's): the toolkit frees
// it after delivery, so a script that keeps the value gets a Lua error
// instead of the freed event.
class lq_event_ref
{
public:
    lq_event_ref(QEvent* event, std::shared_ptr<bool> valid)
        : m_event(event)
        , m_valid(std::move(valid))
    {
    }
    QEvent* get() const
    {
        if (!*m_valid)
            throw std::runtime_error("an event can be used only while its filter runs");
        return m_event;
    }

private:
    QEvent* m_event;
    std::shared_ptr<bool> m_valid;
};

inline QEvent* get_pointer(const lq_event_ref& r)
{
    return r.get();
}

// The holder of every Lua value of a toolkit object.
template<class T> class lq_ptr
{
public:
    lq_ptr() = default;
    // Owning: what the constructors of a class make in the state `L`.
    lq_ptr(lua_State* L, T* object)
        : m_object(object)
        , m_raw(object)
    {
        if (object)
            m_owner = lq_own(L, object);
    }
    static lq_ptr reference(T* object)
    {
        lq_ptr p;
        p.m_object = object;
        p.m_raw = object;
        return p;
    }
    lq_ptr(lq_ptr&& other) noexcept
        : m_object(std::move(other.m_object))
        , m_raw(other.m_raw)
        , m_owner(std::move(other.m_owner))
    {
    }
    lq_ptr& operator=(lq_ptr&& other) noexcept
    {
        reset();
        m_object = std::move(other.m_object);
        m_raw = other.m_raw;
        m_owner = std::move(other.m_owner);
        return *this;
    }
    lq_ptr(const lq_ptr&) = delete;
    lq_ptr& operator=(const lq_ptr&) = delete;
    ~lq_ptr() { reset(); }

    bool alive() const { return !m_object.isNull(); }
    // The object; a Lua error once it is deleted or while it is being
    // deleted.
    T* get() const
    {
        if (m_raw && (m_object.isNull() || lq_dying(m_object.data())))
            lq_deleted_object();
        return m_raw;
    }

    // Ownership went elsewhere: neither the value nor the state deletes it.
    void release()
    {
        if (m_owner)
            m_owner->owned = false;
    }

private:
    void reset()
    {
        // With a parent the object stays; the parent or the state's closing
        // deletes it.
        if (m_owner && m_owner->owned && !m_object.isNull() && !m_object->parent())
            lq_delete_owned(m_object.data());
        m_owner.reset();
        m_object.clear();
        m_raw = nullptr;
    }

    QPointer<QObject> m_object;
    T* m_raw = nullptr;
    std::shared_ptr<lq_owned_object> m_owner;
};

template<class T> T* get_pointer(const lq_ptr<T>& p)
{
    return p.get();
}

template<class T> void release_ownership(lq_ptr<T>& p)
{
    p.release();
}

// A new toolkit object owned by the Lua instance `self`, which is being
// constructed: the form of every constructor of a class held by lq_ptr.
template<class T, class... A> T* lq_construct(const luabind::argument& self, A&&... args)
{
    using namespace luabind::detail;
    using holder_type = pointer_holder<lq_ptr<T>, T>;
    object_rep* rep = lq_constructing<T>(self);
    std::unique_ptr<T> instance(lq_make<T>(std::forward<A>(args)...));
    lq_detail::made_class(self.interpreter(), typeid(lq_made<T>), typeid(T));
    inject_backref(self.interpreter(), instance.get(), instance.get());
    T* naked = instance.get();
    lq_ptr<T> held(self.interpreter(), naked);
    instance.release();
    void* storage = rep->allocate(sizeof(holder_type));
    rep->set_instance(
        new (storage) holder_type(std::move(held), registered_class<T>::id, naked));
    return naked;
}

namespace luabind::detail {
// luabind's constructors of classes held by lq_ptr: the holder learns its
// state.
template<class T, class Signature> struct construct<T, lq_ptr<T>, Signature> {
    template<class... A> void operator()(const argument& self, A&&... args) const
    {
        lq_construct<T>(self, std::forward<A>(args)...);
    }
};
} // namespace luabind::detail

namespace lq_detail {

// Pushes a non-owning, guarded value of `object` (nil for none): the Lua
// instance of a script-defined class when the object is one, else a value of
// the Lua class registered for the object's run-time class.
template<class T> void push_object(lua_State* L, T* object)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if constexpr (!std::is_same_v<T, QObject>) {
        // Its destruction has gone past its own class's destructor (a
        // getter answered an object the toolkit is deleting): it is no T
        // any more, and only its QObject base still stands.
        const QObject* base = object;
        if (!base->metaObject()->inherits(&T::staticMetaObject)) {
            push_object<QObject>(L, const_cast<QObject*>(base));
            return;
        }
    }
    if (luabind::get_back_reference(L, object)) {
        // The script's instance may have been collected while a parent kept
        // the object: a plain reference then.
        if (!lua_isnil(L, -1))
            return;
        lua_pop(L, 1);
    }
    push_scope pushing;
    lq_lent_to_script(object);
    luabind::detail::make_instance(L, lq_ptr<T>::reference(object));
}

// Toolkit object pointers taken from Lua work as the library's own; those
// given to Lua are guarded references.
template<class T> struct object_pointer_converter : luabind::detail::pointer_converter {
    using luabind::detail::pointer_converter::apply;
    template<class U> void apply(lua_State* L, U* ptr) { push_object<T>(L, ptr); }
    // An instance whose base was never built is no object, nor nothing.
    template<class U> int match(lua_State* L, luabind::detail::by_pointer<U> type, int index)
    {
        lq_check_not_hollow(L, index);
        return luabind::detail::pointer_converter::match(L, type, index);
    }
};

} // namespace lq_detail

// Whether pointers of a toolkit object class cross as guarded references;
// classes whose objects are reused rather than deleted opt out and bring a
// converter of their own.
template<class T, class = void> struct lq_guarded_object : std::is_base_of<QObject, T> {
};

namespace luabind {
// Every toolkit object class, those bound later included.
template<class T>
struct default_converter<T*, std::enable_if_t<lq_guarded_object<T>::value && !std::is_const_v<T>>>
    : lq_detail::object_pointer_converter<T> {
};
} // namespace luabind

// The filter object made when a script writes a function or table to
// `eventFilter`. It calls the Lua value for every event of the object it
// watches; only a boolean result decides, and every failure lets the event
// pass. It goes with the watched object, or when its state is closed.
// A filter a script installs on an object (this one, an event class's, any
// object) while a script's filter of that object runs starts with the
// object's next event: it never sees the event being filtered.
class myFilter : public QObject
{
public:
    myFilter(lua_State* L, int index);
    ~myFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Releases the Lua value while its state is still usable; from then on
    // every event passes.
    void disarm();
    bool armed() const { return m_ref != LUA_NOREF; }

    // Pushes the event handed to the Lua value, valid while `valid` holds:
    // as its registered run-time class, else as an Event.
    virtual void pushEvent(lua_State* L, QEvent* event, const std::shared_ptr<bool>& valid) const;

private:
    // Runs the Lua value on the event; true when it consumed the event.
    bool callScript(QObject* watched, QEvent* event);

    lua_State* m_main = nullptr;
    int m_ref = LUA_NOREF;
};

extern setter_map<QWidget> lqwidget_set_map;

luabind::scope lqobject();
luabind::scope lqwidget();

void installEventFilter_x(QObject* object, QObject* filter);
void lqobject_set_filter(QObject* object, const luabind::object& value);
QObject* lqobject_get_filter(QObject* object);
QStringList lqobject_dynamicPropertyNames(QObject* object);
// Object's property and setProperty, also those of the layouts, which are
// bound apart from the other objects.
QVariant lqobject_property(QObject* object, const luabind::object& name);
bool lqobject_setProperty(QObject* object, const luabind::object& name, const QVariant& value);

QWidget* lqwidget_init(QWidget* widget, const luabind::object& table);
bool lqwidget_eq(QWidget* a, QWidget* b);
void lqwidget_set_x(QWidget* widget, int x);
void lqwidget_set_y(QWidget* widget, int y);
void lqwidget_set_width(QWidget* widget, int width);
void lqwidget_set_height(QWidget* widget, int height);
int lqwidget_grab_shortcut(QWidget* widget, const QKeySequence& sequence);
