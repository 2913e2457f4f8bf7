#pragma once

// The machinery behind every class binding with table initialisers: a class
// is registered for Lua in one chained expression whose properties also fill
// the class's setter map, so that `Class{ key = value }` and `obj{ ... }`
// apply the keys of a table through the same setters.

#include "luabind_tq.h"
#include "lua_kinds.h"
#include "lua_lifetime.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLayout>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cctype>
#include <functional>
#include <initializer_list>
#include <luabind/class.hpp>
#include <luabind/detail/constructor.hpp>
#include <luabind/detail/object_rep.hpp>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

// Property names are one key whatever their letter case.
struct my_les {
    bool operator()(const QString& a, const QString& b) const
    {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }
};

// One recorded setter and the kind of Lua value it accepts (`type_tag`):
// 3 a number (integer setter), 1 a boolean, 4 a string, 21 a number (real
// setter), 777 any value; 0 marks setters of points, sizes, colours and the
// like, which are recorded but never applied from a table.
template<class T> struct ValueSetter {
    int mode = 0; // 2 when made from a setter; only those are applied
    int type_tag = 0;
    std::function<void(T*, int)> set_int;
    std::function<void(T*, const QString&)> set_string;
    std::function<void(T*, bool)> set_bool;
    std::function<void(T*, const QPoint&)> set_point;
    std::function<void(T*, const QSize&)> set_size;
    std::function<void(T*, const QRect&)> set_rect;
    std::function<void(T*, QLayout*)> set_layout;
    std::function<void(T*, const QMargins&)> set_margins;
    std::function<void(T*, const QColor&)> set_color;
    std::function<void(T*, const QBrush&)> set_brush;
    std::function<void(T*, const QFont&)> set_font;
    std::function<void(T*, const QIcon&)> set_icon;
    std::function<void(T*, const luabind::object&)> set_object;
    std::function<void(T*, double)> set_double;

    ValueSetter() = default;

    template<class C, class X>
    ValueSetter(void (C::*setter)(X))
        : mode(2)
    {
        store<X>([setter](T* obj, X value) { (obj->*setter)(std::forward<X>(value)); });
    }

    template<class X>
    ValueSetter(void (*setter)(T*, X))
        : mode(2)
    {
        store<X>([setter](T* obj, X value) { setter(obj, std::forward<X>(value)); });
    }

private:
    template<class X, class F> void store(F f)
    {
        using V = std::remove_cv_t<std::remove_reference_t<X>>;
        if constexpr (std::is_same_v<V, int>) {
            type_tag = 3, set_int = f;
        } else if constexpr (std::is_same_v<V, bool>) {
            type_tag = 1, set_bool = f;
        } else if constexpr (std::is_same_v<V, QString>) {
            type_tag = 4, set_string = f;
        } else if constexpr (std::is_same_v<V, double>) {
            type_tag = 21, set_double = f;
        } else if constexpr (std::is_same_v<V, luabind::object>) {
            type_tag = 777, set_object = f;
        } else if constexpr (std::is_same_v<V, QPoint>) {
            set_point = f;
        } else if constexpr (std::is_same_v<V, QSize>) {
            set_size = f;
        } else if constexpr (std::is_same_v<V, QRect>) {
            set_rect = f;
        } else if constexpr (std::is_same_v<V, QLayout*>) {
            set_layout = f;
        } else if constexpr (std::is_same_v<V, QMargins>) {
            set_margins = f;
        } else if constexpr (std::is_same_v<V, QColor>) {
            set_color = f;
        } else if constexpr (std::is_same_v<V, QBrush>) {
            set_brush = f;
        } else if constexpr (std::is_same_v<V, QFont>) {
            set_font = f;
        } else if constexpr (std::is_same_v<V, QIcon>) {
            set_icon = f;
        }
        // Any other parameter (a number table, say) is recorded as a key that
        // no table applies, like the value-type setters.
    }
};

// The settable properties of one class by name, filled by its registration.
template<class T> class setter_map : public std::map<QString, ValueSetter<T>, my_les>
{
};

namespace lq_detail {

// When a key is applied among the keys of one table: a value is clamped to
// the limits in force when it is set, and a real value is rounded to the
// decimals in force, so the decimals go first, then the limits, then every
// other key. Lua's traversal order does not decide whether a consistent
// table gives the value it asks for.
enum class key_stage { decimals, limits, rest };

inline key_stage stage_of(const QString& key)
{
    const auto is = [&key](const char* name) {
        return QString::compare(key, QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("decimals"))
        return key_stage::decimals;
    if (is("minimum") || is("maximum") || is("min") || is("max") || is("range"))
        return key_stage::limits;
    return key_stage::rest;
}

// Raises when a key of the table at `t` that `map` applies names a member
// of `obj` that code the toolkit runs in the middle of its work may not call
// (lq_check_member).
template<class T> void check_keys(const T* obj, lua_State* L, int t, const setter_map<T>& map)
{
    lua_pushnil(L);
    while (lua_next(L, t)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const auto it = map.find(text_at(L, -2));
            if (it != map.end() && it->second.mode == 2) {
                const QByteArray name = it->first.toLatin1();
                lq_check_member(obj, name.constData(), name.constData());
            }
        }
        lua_pop(L, 1);
    }
}

template<class T> bool has_limit_keys(const setter_map<T>& map)
{
    for (const char* name : { "decimals", "minimum", "maximum", "min", "max", "range" }) {
        if (map.count(QString::fromLatin1(name)))
            return true;
    }
    return false;
}

} // namespace lq_detail

// Applies the string keys of `table` to `obj` through `map`, each value only
// when its Lua type is the one its setter takes; everything else is skipped
// without a message. The keys apply in Lua's traversal order, except that a
// class's decimals and then its limits come before all its other keys.
// Returns `obj`.
template<class T> T* lq_general_init(T* obj, const luabind::object& table, setter_map<T>& map)
{
    using lq_detail::key_stage;
    lua_State* L = table.interpreter();
    if (!L || luabind::type(table) != LUA_TTABLE)
        return obj;

    const int top = lua_gettop(L);
    table.push(L);
    const int t = lua_gettop(L);
    if constexpr (std::is_base_of_v<QObject, T>) {
        // Held code may set only the keys of members it may call, and the
        // table is refused before any key applies.
        if (lq_toolkit_keeps(obj)) {
            try {
                lq_detail::check_keys(obj, L, t, map);
            } catch (...) {
                lua_settop(L, top);
                throw;
            }
        }
    }
    const bool staged = lq_detail::has_limit_keys(map);
    for (const key_stage stage : { key_stage::decimals, key_stage::limits, key_stage::rest }) {
        if (!staged && stage != key_stage::rest)
            continue;
        lua_pushnil(L);
        while (lua_next(L, t)) {
            // A number is never taken for a name.
            if (lua_type(L, -2) == LUA_TSTRING) {
                const QString key = lq_detail::text_at(L, -2);
                const auto it = map.find(key);
                if (it != map.end() && it->second.mode == 2
                    && (!staged || lq_detail::stage_of(key) == stage)) {
                    const ValueSetter<T>& s = it->second;
                    const int kind = lua_type(L, -1);
                    if (s.type_tag == 777)
                        s.set_object(obj, luabind::object(luabind::from_stack(L, -1)));
                    else if (s.type_tag == 3 && kind == LUA_TNUMBER)
                        s.set_int(obj, lq_integer<int>(lua_tonumber(L, -1)));
                    else if (s.type_tag == 1 && kind == LUA_TBOOLEAN)
                        s.set_bool(obj, lua_toboolean(L, -1) != 0);
                    else if (s.type_tag == 4 && kind == LUA_TSTRING)
                        s.set_string(obj, lq_detail::text_at(L, -1));
                    else if (s.type_tag == 21 && kind == LUA_TNUMBER)
                        s.set_double(obj, lua_tonumber(L, -1));
                }
            }
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return obj;
}

// The constructor of toolkit objects (lua_qobject.h).
template<class T, class... A> T* lq_construct(const luabind::argument& self, A&&... args);

// The Lua instance `self` that a constructor of the class registered as
// `built` is about to build into: a value of that class or of a class derived
// from it, not built yet, whose nearest bound class is that class. Anything
// else raises, before anything is made: a derived class's __init that calls
// its base with a dot where a colon was meant (nil) or with a colon on the
// class (the class itself), a number or any other value, an instance built
// already, one of an unrelated class, or one that a bound class nearer to it
// builds (Widget.__init on an instance of a class derived from PushButton).
// Every constructor goes through it.
luabind::detail::object_rep* lq_constructing(
    const luabind::argument& self, luabind::detail::class_id built);
template<class T> luabind::detail::object_rep* lq_constructing(const luabind::argument& self)
{
    return lq_constructing(self, luabind::detail::registered_class<T>::id);
}

// Makes the object of the Lua instance `self`, which is being constructed,
// owned by that instance: it goes when Lua collects the instance or closes
// the state. A toolkit object goes the way lq_construct says.
template<class T, class... A> T* construct(const luabind::argument& self, A&&... args)
{
    if constexpr (std::is_base_of_v<QObject, T>) {
        return lq_construct<T>(self, std::forward<A>(args)...);
    } else {
        using namespace luabind::detail;
        using holder_type = pointer_holder<std::unique_ptr<T>, T>;
        object_rep* rep = lq_constructing<T>(self);
        std::unique_ptr<T> instance(new T(std::forward<A>(args)...));
        inject_backref(self.interpreter(), instance.get(), instance.get());
        T* naked = instance.get();
        void* storage = rep->allocate(sizeof(holder_type));
        rep->set_instance(
            new (storage) holder_type(std::move(instance), registered_class<T>::id, naked));
        return naked;
    }
}

namespace luabind::detail {
// luabind's constructors of value classes: checked like every other.
template<class T, class Signature> struct construct<T, std::unique_ptr<T>, Signature> {
    template<class... A> void operator()(const argument& self, A&&... args) const
    {
        ::construct<T>(self, std::forward<A>(args)...);
    }
};
} // namespace luabind::detail

// `Class{ ... }`: a default object, then the class's table initialiser. As a
// constructor it takes any one argument with the weakest match, so the real
// constructors win whenever they fit.
template<class T, T* (*Init)(T*, const luabind::object&)>
void table_init_general(const luabind::argument& self, const luabind::object& table)
{
    Init(construct<T>(self), table);
}

// Flags travel to and from Lua as their integer bit mask.
template<class T, class E> int enum_filter_get_value(T* obj, E (T::*getter)() const)
{
    return int((obj->*getter)());
}

template<class T, class E> void enum_filter_set_value(T* obj, void (T::*setter)(E), int value)
{
    (obj->*setter)(E(value));
}

namespace lq_detail {

// luabind cannot take a member function declared noexcept (most of the
// toolkit's value-type accessors are); the same pointer without noexcept is
// the same function.
template<class C, class R, class... A>
auto plain(R (C::*f)(A...) const noexcept) -> R (C::*)(A...) const
{
    return f;
}
template<class C, class R, class... A> auto plain(R (C::*f)(A...) noexcept) -> R (C::*)(A...)
{
    return f;
}
template<class R, class... A> auto plain(R (*f)(A...) noexcept) -> R (*)(A...)
{
    return f;
}
template<class F> F plain(F f)
{
    return f;
}

} // namespace lq_detail

namespace lq_detail {
// The classes whose objects live in windows, and every object's own: their
// members are held to their kinds (lua_kinds.h).
template<class T>
inline constexpr bool held_to_kinds
    = std::is_same_v<T, QObject> || std::is_base_of_v<QWidget, T> || std::is_base_of_v<QLayout, T>;
} // namespace lq_detail

// A luabind class registration whose properties also record their setters
// in `map` (when given). Every member returns the registration itself, so
// a class is one chained expression. A class whose objects live in windows
// declares the kind of each of its own members (kinds, first in the chain):
// a member it binds with no kind is refused from code the toolkit runs in
// the middle of its work (lua_kinds.h).
template<class T, class X1 = luabind::detail::unspecified, class X2 = luabind::detail::unspecified,
    class X3 = luabind::detail::unspecified>
class myclass_ : public luabind::class_<T, X1, X2, X3>
{
    using base = luabind::class_<T, X1, X2, X3>;

public:
    myclass_(const char* name, setter_map<T>* map)
        : base(name)
        , m_map(map)
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            lq_name_class(&T::staticMetaObject, name);
        if constexpr (lq_detail::held_to_kinds<T>) {
            lq_detail::declare_class(typeid(T), &T::staticMetaObject, name);
            // Registered once the class is, with every member in its table.
            static_cast<luabind::scope&>(*this).operator,(lq_detail::held_members(typeid(T)));
        }
    }

    // The kind of the members (or toolkit properties and slots) `names`.
    myclass_& kinds(lq_kind kind, std::initializer_list<const char*> names)
    {
        lq_detail::declare_kinds(typeid(T), kind, names);
        return *this;
    }

    // The members (or toolkit properties and slots) `names` run `check`
    // first, by every route (lq_run_member).
    myclass_& checks(std::initializer_list<const char*> names, lq_member_check check)
    {
        lq_detail::declare_check(&T::staticMetaObject, names, check);
        return *this;
    }

    template<class... A> myclass_& def(A&&... args)
    {
        base::def(lq_detail::plain(std::forward<A>(args))...);
        return *this;
    }

    // Read-only: no table key.
    template<class G> myclass_& property(const char* name, G getter)
    {
        base::property(name, lq_detail::plain(getter));
        return *this;
    }

    template<class G, class S> myclass_& property(const char* name, G getter, S setter)
    {
        if constexpr (!luabind::detail::is_policy_cons<S>::value)
            record(name, setter);
        base::property(name, lq_detail::plain(getter), lq_detail::plain(setter));
        return *this;
    }

    template<class C, class R, class S>
    myclass_& _property(const char* name, R (C::*getter)() const, S setter)
    {
        record(name, setter);
        base::property(name, lq_detail::plain(getter), lq_detail::plain(setter));
        return *this;
    }

    template<class R, class S> myclass_& _property(const char* name, R (*getter)(T*), S setter)
    {
        record(name, setter);
        base::property(name, lq_detail::plain(getter), lq_detail::plain(setter));
        return *this;
    }

    template<class R, class S>
    myclass_& _property(const char* name, R (*getter)(const T*), S setter)
    {
        record(name, setter);
        base::property(name, lq_detail::plain(getter), lq_detail::plain(setter));
        return *this;
    }

    // An indexed property is the method `name(index)` and the method
    // "set" + Name(index, value); it is no table key.
    template<class C, class R, class S>
    myclass_& _property(const char* name, R (C::*getter)(int) const, S setter)
    {
        base::def(name, lq_detail::plain(getter));
        base::def(keptSetterName(name), lq_detail::plain(setter));
        return *this;
    }

private:
    template<class S> void record(const char* name, S setter)
    {
        // Assigning replaces every field of an entry registered before under
        // any letter case.
        if (m_map)
            (*m_map)[QString::fromLocal8Bit(name)] = ValueSetter<T>(lq_detail::plain(setter));
    }

    // luabind keeps the name's pointer, so each built name lives as long as
    // the process.
    static const char* keptSetterName(const char* name)
    {
        static std::map<std::string, int> names;
        std::string setter = std::string("set") + name;
        if (setter.size() > 3)
            setter[3] = char(std::toupper(static_cast<unsigned char>(setter[3])));
        return names.emplace(setter, 0).first->first.c_str();
    }

    setter_map<T>* m_map;
};
