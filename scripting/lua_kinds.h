#pragma once

// What each member of a class bound for scripts does, declared where the
// class is bound (myclass_::kinds, lua_binding.h): what decides which
// members code the toolkit runs in the middle of its work may call
// (lua_lifetime.h, part 3). The kinds hold for the members of the objects
// that live in windows, widgets and layouts, and the members every object
// has.

#include <QByteArray>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <luabind/scope.hpp>
#include <optional>
#include <typeinfo>

class QMetaObject;
class QObject;

enum class lq_kind {
    // Reads only.
    reads,
    // Changes how widgets look: text, value, range, geometry and sizes,
    // visibility, colours, fonts, styles, icons, tool tips, enabled, the
    // focus and the input grabs, a repaint asked for.
    looks,
    // Sets the script code a signal or an event of the object calls.
    handlers,
    // Adds, takes, removes or reorders a view's items: the views' guard
    // keeps what the toolkit holds of them (lq_check_view_keeps).
    items,
    // Closes, hides or answers a window, which deletes one with
    // delete-on-close: the close waits while a mark keeps the window, and a
    // lent object may not be deleted so (lq_check_movable).
    closes,
    // Deletes the object later, once the toolkit left every call on it.
    deletes,
    // Its binding tells by its arguments, and checks them itself: a
    // constructor's table (each key by its own kind), setProperty (the
    // property's), an attribute, a dialog's loop.
    checks,
    // Adds a widget or a row to a layout, gives a view's item a widget, or
    // picks the page a stacked layout shows: refused where a work in
    // progress goes on with the layout or the view as something joins it
    // or is picked from it (lq_check_joins), as the kind below otherwise.
    // Its binding checks a widget it lets go of meanwhile (the one an item
    // showed) as a change of the holder's parts.
    joins,
    // Changes where widgets live, or anything else not of a kind above:
    // refused from code the toolkit runs in the middle of its work on the
    // window. Every member bound with no kind is of this kind.
    places,
};

// A member's own check, beside its kind (the views' guard of a member that
// drops items, a wizard's start as it shows, a page switch's mark, a
// combo box's line edit): it raises (thrown, `what` naming the member) to
// refuse the member on `object` with the arguments `args`, as the toolkit
// takes them, and otherwise calls `call`, the member itself as the route
// reaching it makes it, under whatever marks the member's work needs. It is
// the one check of that member: its binding, a constructor's table key,
// setProperty of its property and a script's connection to its slot all run
// it (lq_run_member), and so does every other member that does the same to
// the same thing.
using lq_member_check = void (*)(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call);

namespace lq_detail {
// The class `meta` checks its members (or toolkit properties and slots)
// `names` with `check`.
void declare_check(
    const QMetaObject* meta, std::initializer_list<const char*> names, lq_member_check check);
// What a registration records: the class `type` (its toolkit class `meta`,
// null for none) is bound as `name`, and declares `kind` for `names` (its
// members, or toolkit properties and slots a script reaches through
// setProperty and connections).
void declare_class(const std::type_info& type, const QMetaObject* meta, const char* name);
void declare_kinds(
    const std::type_info& type, lq_kind kind, std::initializer_list<const char*> names);
// The registration that follows the class `type`'s own: it puts a check in
// front of every member of the class that held code may not call.
luabind::scope held_members(const std::type_info& type);
} // namespace lq_detail

// The kind the nearest class of `object` that declares `name` gives it;
// none when no class does.
std::optional<lq_kind> lq_kind_of(const QObject* object, const char* name);

// Raises as lq_check_placement does (`what` naming the member) when a mark
// keeps the window of `object`, a widget or a layout, and its member, or
// table key, `name` is not of a kind held code may call.
void lq_check_member(const QObject* object, const char* name, const char* what);
// The check of a member of kind `kind` on `object`, which every route to a
// member runs (its binding, a table key, a connection to its slot): what
// joins a layout or a view asks lq_check_joins, what changes where widgets
// live lq_check_placement, and the rest is free.
void lq_check_kind(const QObject* object, lq_kind kind, const char* what);
// The same for the toolkit property `name` written through setProperty:
// only a property whose kind is to change how the widget looks is free, and
// a dynamic property (one no class declares) moves nothing.
void lq_check_property(const QObject* object, const char* name);

// The kind of the toolkit slot `name` of `receiver` that a script connects
// a signal to: its own declared kind, or that of the property it sets
// ("setText", "text"); `places` for one no class declares.
lq_kind lq_slot_kind(const QObject* receiver, const QByteArray& name);
// Whether a connection may call a slot of kind `kind` while a mark keeps
// the receiver's window: no binding stands between, so only what reads, or
// changes how widgets look, or closes.
bool lq_slot_free_while_held(lq_kind kind);

// Whether the nearest class of `object` that checks the member `name`, or
// for a slot "setName" the property "name", has a check of its own.
bool lq_has_member_check(const QObject* object, const QByteArray& name);
// Runs the member `name` of `object` through its own check: `call` is the
// member as the route makes it. A member with no check of its own is called.
void lq_run_member(QObject* object, const char* name, const char* what,
    const QVariantList& args, const std::function<void()>& call);

// What the bound classes leave open, "Class.member" each: members bound with
// no kind, and declared names that are no member, property or slot of the
// class.
QStringList lq_members_without_kind();
QStringList lq_kinds_naming_nothing();
