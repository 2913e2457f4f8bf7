// The kinds of the bound members, and the check every member held code may
// not call runs first.
#include "lua_kinds.h"

#include "lua_lifetime.h"

#include <QHash>
#include <QLayout>
#include <QMetaMethod>
#include <QMetaObject>
#include <QWidget>

#include <luabind/class.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/make_function.hpp>
#include <map>
#include <set>
#include <string>
#include <typeindex>

namespace {

// What one bound class declares, and what its registration found open.
struct ClassKinds {
    std::string name;
    const QMetaObject* meta = nullptr;
    std::map<std::string, lq_kind> kinds;
    std::set<std::string> undeclared;
    std::set<std::string> unmatched;
};

std::map<std::type_index, ClassKinds>& classes()
{
    static std::map<std::type_index, ClassKinds> all;
    return all;
}

// The classes of toolkit objects, by their toolkit class.
QHash<const QMetaObject*, const ClassKinds*>& byMeta()
{
    static QHash<const QMetaObject*, const ClassKinds*> all;
    return all;
}

bool freeAtTheMember(lq_kind kind)
{
    return kind != lq_kind::places && kind != lq_kind::joins;
}

void checkAtTheMember(const QObject* object, const char* name, const char* what);

// Whether `object` lives in a window: only the members of widgets and
// layouts are held to the kinds.
bool placed(const QObject* object)
{
    return object && (object->isWidgetType() || qobject_cast<const QLayout*>(object));
}

// The object of the value at `index`, when it is a widget or a layout whose
// object is alive; anything else is left to the member itself to refuse.
QObject* placedAt(lua_State* L, int index)
{
    using namespace luabind::detail;
    if (lua_type(L, index) != LUA_TUSERDATA)
        return nullptr;
    object_rep* rep = get_instance(L, index);
    if (!rep)
        return nullptr;
    // Layouts are bound apart from the other objects.
    QObject* object = nullptr;
    try {
        if (const auto found = rep->get_instance(registered_class<QObject>::id);
            found.first && found.second >= 0)
            object = static_cast<QObject*>(found.first);
        else if (const auto layout = rep->get_instance(registered_class<QLayout>::id);
                 layout.first && layout.second >= 0)
            object = static_cast<QLayout*>(layout.first);
    } catch (...) {
        return nullptr;
    }
    return placed(object) ? object : nullptr;
}

// A member held code may not call: the bound function, with the check in
// front. Its first two upvalues are the bound function's own, so that it
// passes for one of luabind's functions where the bindings tell those from
// a script's (a class's own member from a script's override of it); the
// third is the bound function, the fourth the member's name.
int heldMember(lua_State* L)
{
    if (const QObject* object = placedAt(L, 1)) {
        bool failed = false;
        try {
            const char* name = lua_tostring(L, lua_upvalueindex(4));
            checkAtTheMember(object, name, name);
        } catch (...) {
            luabind::detail::handle_exception_aux(L);
            failed = true;
        }
        if (failed)
            return lua_error(L);
    }
    const int args = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(3));
    lua_insert(L, 1);
    lua_call(L, args, LUA_MULTRET);
    return lua_gettop(L);
}

// Replaces the bound function at the top of the stack with one that checks
// first (the name at `name`).
void checkFirst(lua_State* L, int name)
{
    const int bound = lua_gettop(L);
    lua_getupvalue(L, bound, 1);
    lua_getupvalue(L, bound, 2);
    lua_pushvalue(L, bound);
    lua_pushvalue(L, name);
    lua_pushcclosure(L, &heldMember, 4);
    lua_replace(L, bound);
}

bool isBound(lua_State* L, int index)
{
    return lua_tocfunction(L, index) != &heldMember
        && luabind::detail::is_luabind_function(L, index);
}

// Whether the entry `key` = `value` of one of the class's tables (its
// members, or its defaults) came from a base class.
bool inherited(
    lua_State* L, const luabind::detail::class_rep* crep, bool defaults, int key, int value)
{
    for (const luabind::detail::class_rep* base : crep->bases()) {
        if (defaults)
            base->get_default_table(L);
        else
            base->get_table(L);
        lua_pushvalue(L, key);
        lua_rawget(L, -2);
        const bool same = lua_rawequal(L, -1, value);
        lua_pop(L, 2);
        if (same)
            return true;
    }
    return false;
}

// The kind of the class's own member `name`: a constructor makes a new
// object, and a call with a table applies each key by its own kind.
lq_kind ownKind(ClassKinds& declared, const std::string& name)
{
    if (name == "__init")
        return lq_kind::checks;
    if (name == "__call")
        return lq_kind::checks;
    const auto it = declared.kinds.find(name);
    if (it != declared.kinds.end())
        return it->second;
    declared.undeclared.insert(name);
    return lq_kind::places;
}

class HeldMembers : public luabind::detail::registration
{
public:
    explicit HeldMembers(const std::type_info& type)
        : m_type(type)
    {
    }

protected:
    void register_(lua_State* L) const override
    {
        using namespace luabind::detail;
        class_rep* crep = class_registry::get_registry(L)->find_class(luabind::type_id(m_type));
        const auto found = classes().find(std::type_index(m_type));
        if (!crep || found == classes().end())
            return;
        ClassKinds& declared = found->second;
        std::set<std::string> own;
        for (const bool defaults : { false, true }) {
            if (defaults)
                crep->get_default_table(L);
            else
                crep->get_table(L);
            const int table = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, table)) {
                const int key = lua_gettop(L) - 1;
                if (lua_type(L, key) == LUA_TSTRING
                    && !inherited(L, crep, defaults, key, key + 1)) {
                    const std::string name = lua_tostring(L, key);
                    own.insert(name);
                    if (!freeAtTheMember(ownKind(declared, name)))
                        guard(L, key);
                }
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        for (const auto& [name, kind] : declared.kinds) {
            if (!own.count(name) && !namedByToolkit(declared.meta, name))
                declared.unmatched.insert(name);
        }
    }

private:
    // Puts the check in front of the member at `key` + 1: a function, or a
    // property's setter.
    static void guard(lua_State* L, int key)
    {
        const int value = key + 1;
        if (lua_tocfunction(L, value) == &luabind::detail::property_tag) {
            lua_getupvalue(L, value, 2);
            if (isBound(L, -1)) {
                checkFirst(L, key);
                lua_setupvalue(L, value, 2);
            } else {
                lua_pop(L, 1);
            }
        } else if (isBound(L, value)) {
            lua_pushvalue(L, value);
            checkFirst(L, key);
            // Replacing the value of a key met in the traversal is allowed.
            lua_pushvalue(L, key);
            lua_insert(L, -2);
            lua_rawset(L, key - 1);
        }
    }

    static bool namedByToolkit(const QMetaObject* meta, const std::string& name)
    {
        if (!meta)
            return false;
        if (meta->indexOfProperty(name.c_str()) >= 0)
            return true;
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Slot && method.name() == name.c_str())
                return true;
        }
        return false;
    }

    const std::type_info& m_type;
};

// The kinds of the nearest class of `object` that declares `name`.
std::optional<lq_kind> declaredKind(const QObject* object, const char* name)
{
    const auto& known = byMeta();
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass()) {
        const ClassKinds* declared = known.value(m);
        if (!declared)
            continue;
        const auto it = declared->kinds.find(name);
        if (it != declared->kinds.end())
            return it->second;
    }
    return std::nullopt;
}

// The members' own checks, by the toolkit class that declares them.
QHash<const QMetaObject*, std::map<std::string, lq_member_check>>& checks()
{
    static QHash<const QMetaObject*, std::map<std::string, lq_member_check>> all;
    return all;
}

// The check of the nearest class of `object` that checks `name`.
lq_member_check checkOf(const QObject* object, const char* name)
{
    const auto& all = checks();
    if (all.isEmpty())
        return nullptr;
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass()) {
        const auto found = all.constFind(m);
        if (found == all.cend())
            continue;
        const auto it = found->find(name);
        if (it != found->end())
            return it->second;
    }
    return nullptr;
}

// The check of the member `name`, or of the property a slot "setName" sets.
lq_member_check checkOfMember(const QObject* object, const QByteArray& name)
{
    if (!object)
        return nullptr;
    if (const lq_member_check check = checkOf(object, name.constData()))
        return check;
    if (name.size() > 3 && name.startsWith("set")) {
        QByteArray property = name.mid(3);
        property[0] = char(QChar::toLower(ushort(property[0])));
        return checkOf(object, property.constData());
    }
    return nullptr;
}

} // namespace

namespace lq_detail {

void declare_check(
    const QMetaObject* meta, std::initializer_list<const char*> names, lq_member_check check)
{
    auto& declared = checks()[meta];
    for (const char* name : names)
        declared[name] = check;
}

void declare_class(const std::type_info& type, const QMetaObject* meta, const char* name)
{
    ClassKinds& declared = classes()[std::type_index(type)];
    declared.name = name;
    declared.meta = meta;
    if (meta)
        byMeta().insert(meta, &declared);
}

void declare_kinds(
    const std::type_info& type, lq_kind kind, std::initializer_list<const char*> names)
{
    ClassKinds& declared = classes()[std::type_index(type)];
    for (const char* name : names)
        declared.kinds[name] = kind;
}

luabind::scope held_members(const std::type_info& type)
{
    return luabind::scope(std::make_unique<HeldMembers>(type));
}

} // namespace lq_detail

std::optional<lq_kind> lq_kind_of(const QObject* object, const char* name)
{
    return object ? declaredKind(object, name) : std::nullopt;
}

namespace {

// The check of a member held code may not call freely, by its kind: the
// same for its binding and every member that does the same.
void checkAtTheMember(const QObject* object, const char* name, const char* what)
{
    lq_check_kind(object, declaredKind(object, name).value_or(lq_kind::places), what);
}

} // namespace

void lq_check_kind(const QObject* object, lq_kind kind, const char* what)
{
    if (kind == lq_kind::joins)
        lq_check_joins(object, what);
    else if (!freeAtTheMember(kind))
        lq_check_placement(object, what);
}

void lq_check_member(const QObject* object, const char* name, const char* what)
{
    if (placed(object) && lq_toolkit_keeps(object))
        checkAtTheMember(object, name, what);
}

void lq_check_property(const QObject* object, const char* name)
{
    if (!placed(object) || object->metaObject()->indexOfProperty(name) < 0)
        return;
    if (declaredKind(object, name) != lq_kind::looks)
        lq_check_placement(object, "setProperty");
}

bool lq_has_member_check(const QObject* object, const QByteArray& name)
{
    return checkOfMember(object, name) != nullptr;
}

void lq_run_member(QObject* object, const char* name, const char* what,
    const QVariantList& args, const std::function<void()>& call)
{
    if (const lq_member_check check = checkOfMember(object, name))
        check(object, what, args, call);
    else
        call();
}

lq_kind lq_slot_kind(const QObject* receiver, const QByteArray& name)
{
    if (const auto kind = lq_kind_of(receiver, name.constData()))
        return *kind;
    if (name.size() > 3 && name.startsWith("set")) {
        QByteArray property = name.mid(3);
        property[0] = char(QChar::toLower(ushort(property[0])));
        if (const auto kind = lq_kind_of(receiver, property.constData()))
            return *kind;
    }
    return lq_kind::places;
}

bool lq_slot_free_while_held(lq_kind kind)
{
    return kind == lq_kind::reads || kind == lq_kind::looks || kind == lq_kind::closes
        || kind == lq_kind::deletes;
}

namespace {

// "Class.member" for each name of `names` of every class.
QStringList namesOfEveryClass(std::set<std::string> ClassKinds::*names)
{
    QStringList all;
    for (const auto& [type, declared] : classes()) {
        for (const std::string& member : declared.*names)
            all << QString::fromStdString(declared.name + "." + member);
    }
    return all;
}

} // namespace

QStringList lq_members_without_kind()
{
    return namesOfEveryClass(&ClassKinds::undeclared);
}

QStringList lq_kinds_naming_nothing()
{
    return namesOfEveryClass(&ClassKinds::unmatched);
}
