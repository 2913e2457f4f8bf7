/*
 * Turns Lua stack values into toolkit variants and back, names Lua values by class, and turns
 * failures into message text. A value bound for the toolkit goes through var_from, which picks a
 * variant form by registered class name and otherwise holds on to the Lua value itself; var_to
 * goes the other way by asking what the variant converts to. Range and name checks report by
 * throwing, and lq_failure_text turns a caught failure into text, with lq_error_text reading Lua
 * error values. Helpers that push a temporary value on the caller's stack pop it again.
 */
#include "luabind_tq.h"

#include "lua_qobject.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLine>
#include <QSize>

#include <cstring>
#include <luabind/class.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/exception_handler.hpp>
#include <stdexcept>

namespace {

void pushScriptError(lua_State* L, const lq_script_error& e)
{
    // The explicit length carries the message over whole, zero bytes included.
    lua_pushlstring(L, e.text().data(), e.text().size());
}

// luabind names an exception's type before its text; a Lua message raised
// again keeps its own text.
[[maybe_unused]] const bool scriptErrorsRegistered
    = (luabind::register_exception_handler<lq_script_error>(&pushScriptError), true);

int callToString(lua_State* L)
{
    // luaL_callmeta pushes nothing when the value has no such metamethod, so the nil keeps the
    // promised count of one result. lq_error_text runs this function under lua_pcall, which
    // catches an error the metamethod raises.
    if (!luaL_callmeta(L, 1, "__tostring"))
        lua_pushnil(L);
    return 1;
}

} // namespace

std::string lq_error_text(lua_State* L, int index, const std::string& fallback)
{
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        // A copy, so that a number on the stack stays a number.
        lua_pushvalue(L, index);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        std::string result(text, length);
        lua_pop(L, 1);
        return result;
    }
    // The metafield is pushed only when it is found, so only the path past this test has to pop
    // it.
    if (type == LUA_TNONE || !lua_checkstack(L, 3) || !luaL_getmetafield(L, index, "__tostring"))
        return fallback;
    lua_pop(L, 1);
    // Pushing the function below shifts what a negative index means: with five values on the
    // stack, -1 becomes 5 here and still names the same value afterwards. Pseudo-indices do not
    // move and stay as they are.
    const int value = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    std::string result = fallback;
    lua_pushcfunction(L, &callToString);
    lua_pushvalue(L, value);
    // lua_pcall leaves one value either way, the result or the error, so the single pop below
    // balances both cases. Anything but a string result leaves the fallback in place.
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        result.assign(text, length);
    }
    lua_pop(L, 1);
    return result;
}

namespace {

template<class T> T* instanceAt(lua_State* L, int index)
{
    // The pointer leads into the object the Lua value holds, so callers copy from it at once. It
    // is null for a value that is no bound instance, and callers also test for an instance that
    // yields no T.
    luabind::detail::object_rep* rep = luabind::detail::get_instance(L, index);
    if (!rep)
        return nullptr;
    return static_cast<T*>(rep->get_instance(luabind::detail::registered_class<T>::id).first);
}

template<class T> void pushCopy(lua_State* L, const T& value)
{
    // The unique_ptr hands the copy to the new Lua instance, which owns it from then on; changes a
    // script makes to it do not reach the variant it came from.
    luabind::detail::make_instance(L, std::unique_ptr<T>(new T(value)));
}

// Integer types that Qt 6 would also render as text; scripts get them as
// numbers.
bool isSmallInteger(int type)
{
    // int and long long are not listed, so var_to sends them on to its text test: an int 5 reaches
    // a script as "5".
    switch (type) {
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

void lq_enum_out_of_range(double number, const std::string& name)
{
    throw std::runtime_error(
        QString::number(number, 'g', 17).toStdString() + " is out of range for " + name);
}

void lq_integer_out_of_range(double number, double low, double high)
{
    // The bounds are printed without exponent or decimals. For an int, 3e9 gives "3000000000 is
    // out of range for an integer of -2147483648 to 2147483647".
    throw std::runtime_error(QString::number(number, 'g', 17).toStdString()
        + " is out of range for an integer of " + QString::number(low, 'f', 0).toStdString()
        + " to " + QString::number(high, 'f', 0).toStdString());
}

lq_path::lq_path(const QString& text)
    : QString(text)
{
    if (contains(QChar(0)))
        throw std::runtime_error("a file name must not hold a zero character");
}

std::string lq_failure_text(std::exception_ptr failure)
{
    try {
        // Rethrowing lets the handlers pick by type. luabind::error is itself a std::exception, so
        // its handler must come first, or the Lua message would be left on the stack and its text
        // lost.
        std::rethrow_exception(failure);
    } catch (const luabind::error& e) {
        // luabind leaves the Lua error value on the stack of its state.
        lua_State* s = e.state();
        std::string text;
        if (s && lua_gettop(s) > 0) {
            text = lq_error_text(s, -1, "(error object is not a string)");
            lua_pop(s, 1);
        } else {
            text = e.what();
        }
        return text;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}


luabind::scope lqvariant_wrapper()
{
    // var_from compares against this exact class name to unwrap the variant, so the two strings
    // must change together.
    return luabind::class_<QVariant_wrapper>("Variant_wrapper").def(luabind::constructor<>());
}

QVariant lq_number_variant(double number)
{
    // NaN and the infinities have no integer and reach the toolkit's integer
    // conversions unchecked (a declared int property, a sort by number), so
    // they raise here as they do where an integer is taken.
    if (!std::isfinite(number))
        throw std::runtime_error(QString::number(number).toStdString()
            + " is out of range for a number kept in the toolkit");
    // Whole numbers take the narrowest form that holds them: 3.0 becomes an int, 3e9 a qlonglong,
    // while 0.5 and 1e19 stay doubles.
    if (number == std::trunc(number)) {
        if (number >= -2147483648.0 && number <= 2147483647.0)
            return int(number);
        // The upper bound is exclusive because 2^63 is exact as a double but one past the largest
        // qlonglong.
        if (number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return qlonglong(number);
    }
    return number;
}

QVariant var_from(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TSTRING:
        return lq_detail::text_at(L, index);
    case LUA_TNUMBER:
        return lq_number_variant(lua_tonumber(L, index));
    case LUA_TUSERDATA: {
        luabind::detail::object_rep* rep = luabind::detail::get_instance(L, index);
        if (!rep)
            break;
        // The name must match exactly, so an instance of a class registered under another name,
        // even a derived one, falls through and is held as a Lua value. A match is copied into the
        // variant, and a wrapper gives back its inner variant instead of being nested.
        const char* name = rep->crep()->name();
        if (std::strcmp(name, "Variant_wrapper") == 0) {
            if (auto* w = instanceAt<QVariant_wrapper>(L, index))
                return w->variant;
        } else if (std::strcmp(name, "Size") == 0) {
            if (auto* v = instanceAt<QSize>(L, index))
                return *v;
        } else if (std::strcmp(name, "Font") == 0) {
            if (auto* v = instanceAt<QFont>(L, index))
                return *v;
        } else if (std::strcmp(name, "Brush") == 0) {
            if (auto* v = instanceAt<QBrush>(L, index))
                return *v;
        } else if (std::strcmp(name, "Color") == 0) {
            if (auto* v = instanceAt<QColor>(L, index))
                return *v;
        } else if (std::strcmp(name, "Rect") == 0) {
            if (auto* v = instanceAt<QRect>(L, index))
                return *v;
        } else if (std::strcmp(name, "Point") == 0) {
            if (auto* v = instanceAt<QPoint>(L, index))
                return *v;
        }
        break;
    }
    default:
        break;
    }
    // Booleans, tables, functions and other objects stay Lua values.
    return QVariant::fromValue(QLuaHeldValue(L, index));
}

void var_to(lua_State* L, const QVariant& v)
{
    const int type = v.userType();
    // Qt 6 tells convertibility by type alone: every text list and the small
    // integer types would pass as text. A list is text only with exactly one
    // entry, and the small integers are numbers.
    if (isSmallInteger(type)) {
        // A long holds 64 bits here: as a number, whole up to 2^53.
        lua_pushnumber(
            L, type == QMetaType::ULong ? lua_Number(v.toULongLong()) : lua_Number(v.toLongLong()));
        return;
    }
    // A list of one entry goes out as that text; one with none or several matches no later
    // conversion and ends in a Variant_wrapper.
    const bool oddList = type == QMetaType::QStringList && v.toStringList().size() != 1;
    // These tests ask what the variant converts to, not what it holds, so the first match wins and
    // their order matters. A colour, for one, converts to text as well as to a brush, and
    // therefore goes out as text.
    if (!oddList && v.canConvert<QString>()) {
        // Latin-1 both ways, so text that came from Lua goes back unchanged.
        lq_detail::push_text(L, v.toString());
        return;
    }
    if (v.canConvert<int>()) {
        lua_pushinteger(L, v.toInt());
        return;
    }
    if (v.canConvert<double>()) {
        lua_pushnumber(L, v.toDouble());
        return;
    }
    if (v.canConvert<QSize>())
        return pushCopy(L, v.value<QSize>());
    if (v.canConvert<QFont>())
        return pushCopy(L, v.value<QFont>());
    if (v.canConvert<QBrush>())
        return pushCopy(L, v.value<QBrush>());
    if (v.canConvert<QColor>())
        return pushCopy(L, v.value<QColor>());
    if (v.canConvert<QIcon>())
        return pushCopy(L, v.value<QIcon>()); // no Lua class: the library's error
    if (v.canConvert<QRect>())
        return pushCopy(L, v.value<QRect>());
    if (v.canConvert<QPoint>())
        return pushCopy(L, v.value<QPoint>());
    if (type == qMetaTypeId<QLuaHeldValue>())
        return v.value<QLuaHeldValue>().push(L);
    // The last resort keeps the variant intact, and var_from unwraps it when the script passes it
    // back.
    pushCopy(L, QVariant_wrapper(v));
}

std::string lq_stack_name(lua_State* L, int index)
{
    if (luabind::detail::object_rep* rep = luabind::detail::get_instance(L, index))
        return rep->crep()->name();
    // Userdata that is no bound instance gives "userdata", and an index past the top gives "no
    // value".
    return lua_typename(L, lua_type(L, index));
}

bool lq_stack_name_is(lua_State* L, int index, const char* name)
{
    // Must give the same answer as comparing with lq_stack_name; the class tests behind the
    // converters rest on it.
    if (luabind::detail::object_rep* rep = luabind::detail::get_instance(L, index))
        return std::strcmp(rep->crep()->name(), name) == 0;
    return std::strcmp(lua_typename(L, lua_type(L, index)), name) == 0;
}

std::string obj_name(const luabind::object& o)
{
    lua_State* L = o.interpreter();
    // An object tied to no state has no stack to push to, so it is named without one.
    if (!L)
        return "nil";
    o.push(L);
    std::string name = lq_stack_name(L, -1);
    lua_pop(L, 1);
    return name;
}

bool obj_name_is(const luabind::object& o, const char* name)
{
    return obj_name(o) == name;
}

bool obj_name_contain(const luabind::object& o, const char* text)
{
    // A case-sensitive match anywhere in the name: "Widget" is found in "ListWidgetItem".
    return obj_name(o).find(text) != std::string::npos;
}

namespace lq_detail {

bool layout_name_at(lua_State* L, int index)
{
    return lq_stack_name(L, index).find("Layout") != std::string::npos;
}

namespace {

template<class T> QVector<T> instancesAt(lua_State* L, int index)
{
    QVector<T> values;
    // The table's index must be absolute, since the key and value pushed while traversing would
    // shift a negative one.
    const int table = absolute(L, index);
    lua_pushnil(L);
    while (lua_next(L, table)) {
        if (is_class_at<T>(L, -1)) {
            if (T* value = instanceAt<T>(L, -1))
                values.append(*value);
        }
        // Only the value goes; the key stays on the stack because lua_next needs it to find the
        // next entry. The order of the result is that of the traversal, which Lua does not
        // specify.
        lua_pop(L, 1);
    }
    return values;
}

} // namespace

QVector<QRect> rects_at(lua_State* L, int index)
{
    return instancesAt<QRect>(L, index);
}

QVector<QPoint> points_at(lua_State* L, int index)
{
    return instancesAt<QPoint>(L, index);
}

QVector<QLine> lines_at(lua_State* L, int index)
{
    // The header only declares QLine; copying its values needs the full type included here.
    return instancesAt<QLine>(L, index);
}

} // namespace lq_detail

