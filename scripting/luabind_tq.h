#pragma once

// What every binding source includes: how text, bytes, text lists, colour
// tables, variants and vectors cross between the toolkit and Lua, and the
// tests that tell what a Lua value is. The converters are specialisations of
// luabind's default_converter, so a bound function is simply written with
// these Qt types in its signature.

#include <QByteArray>
#include <QList>
#include <QMetaEnum>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

class QBrush;
class QColor;
class QFont;
class QKeySequence;
class QLayout;
class QLine;
class QListWidgetItem;
class QMargins;
class QSize;
class QTableWidgetItem;
class QTableWidgetSelectionRange;
class QTreeWidgetItem;
class QWidget;

// ---------------------------------------------------------------------------
// Lua states and the values the toolkit keeps of them

// Calls `hook` once when the state of `L` is closed, while the state can
// still be used. The host closes a script's state at the end of its run;
// whatever keeps Lua values beyond that (toolkit objects, item data) learns
// of it here.
void lq_at_close(lua_State* L, std::function<void()> hook);

// Opens luabind in the new state `L` and prepares the state for its
// finalisers, which are entries from the toolkit's side into Lua as much as
// a handler is: each runs as a script call (lq_script_call) while the
// bindings live, also those lua_close runs, and a failure of one is kept as
// a handler's is (lq_keep_error), never raised at whatever allocation
// started the collection. At lua_close the state's hooks (lq_at_close) and
// its classes go after every other finaliser.
void lq_open_state(lua_State* L);
// The host begins to close `L`: from now on nothing new may start in it
// (lq_check_open raises); its finalisers still run, and their failures go
// to the script messages.
void lq_begin_close(lua_State* L);
// Raises a Lua error once the state of `L` began to close: what would start
// something there (a new object, a timer, a connection) that the closing
// could not end.
void lq_check_open(lua_State* L);

// Whether a state is still open, learnt without touching it: what a toolkit
// object that calls into a script keeps of the script's state.
struct lq_state_life;

class lq_state_token
{
public:
    lq_state_token() = default;
    explicit lq_state_token(lua_State* L);
    // The state is open and no finaliser of its closing is running, so
    // script code may be called.
    bool callable() const;
    // The main thread of the state while it is open, else null.
    lua_State* state() const;

private:
    std::shared_ptr<const lq_state_life> m_life;
};

// Script code called from inside the toolkit (a paint, an item's data, a
// layout's size, a signal's handler) must not let a Lua error unwind through
// the toolkit's frames, which are not written for exceptions. Such a call
// runs through lq_call_from_toolkit: a failure is caught and its message
// kept, the first one per state, and the script's own call into the toolkit
// raises it when it returns (some bindings raise it themselves first, with
// lq_raise_pending). When no script call is running, nothing could raise it:
// it goes to the script messages, where print writes, once per state.

// Keeps `message` as the state's pending error unless one is kept already;
// with no script call running, reports it as above instead.
void lq_keep_error(lua_State* L, const std::string& message);
// Whether the state has a pending error.
bool lq_has_pending(lua_State* L);
// Raises the state's pending error, if any, as a Lua error of the caller and
// forgets it.
void lq_raise_pending(lua_State* L);
// The text of a failure caught around a call into Lua.
std::string lq_failure_text(std::exception_ptr failure);

// The text of the Lua error value at `index`: a string or number whole, the
// result of a value's __tostring; `fallback` for any other value (and for a
// __tostring that fails or gives no string).
std::string lq_error_text(lua_State* L, int index, const std::string& fallback);

// A failure whose text is a Lua error message already (one caught in a call
// from the toolkit, raised again): it reaches Lua as that text, without the
// exception's name luabind puts before other exceptions' texts, so a failure
// that crosses many calls keeps one prefix.
class lq_script_error : public std::runtime_error
{
public:
    explicit lq_script_error(const std::string& text)
        : std::runtime_error(text)
        , m_text(text)
    {
    }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// Marks a call from the toolkit into Lua for its lifetime: while one runs,
// no deletion a script causes happens at once (lq_delete_owned). Every
// entry from the toolkit into Lua runs inside one, those through
// lq_call_from_toolkit included.
class lq_script_call
{
public:
    lq_script_call();
    ~lq_script_call();
    lq_script_call(const lq_script_call&) = delete;
    lq_script_call& operator=(const lq_script_call&) = delete;
};

// Runs `call` (which calls into the Lua state `L`) as a script call; every
// failure is kept as the state's pending error. True when it ran to its end.
template<class F> bool lq_call_from_toolkit(lua_State* L, F&& call)
{
    lq_script_call inCall;
    try {
        call();
        return true;
    } catch (...) {
        lq_keep_error(L, lq_failure_text(std::current_exception()));
        return false;
    }
}

// A Lua value kept in a variant: the registry reference of one value of one
// state, released when the last copy goes. Once its state is closed it reads
// as nil and releases nothing, so a toolkit object that outlives the script
// never touches the closed state.
class QLuaHeldValue
{
public:
    QLuaHeldValue() = default;
    // The value at `index` of the stack of `L`.
    QLuaHeldValue(lua_State* L, int index);

    // The state is still open (false for the empty value).
    bool isAlive() const;
    // The main thread of the value's state while it is open; null once it
    // is closed, and for the empty value.
    lua_State* state() const;
    // Pushes the value onto `L`; nil when its state is closed or `L` belongs
    // to another state.
    void push(lua_State* L) const;

    // Copies refer to one value.
    bool operator==(const QLuaHeldValue& other) const { return d == other.d; }
    bool operator!=(const QLuaHeldValue& other) const { return d != other.d; }

private:
    struct Ref;
    std::shared_ptr<Ref> d;
};

Q_DECLARE_METATYPE(QLuaHeldValue)

// ---------------------------------------------------------------------------
// Variants

// Carries a variant that has no Lua form through a script and back.
class QVariant_wrapper
{
public:
    QVariant_wrapper() = default;
    explicit QVariant_wrapper(const QVariant& v)
        : variant(v)
    {
    }
    void setVariant(const QVariant& v) { variant = v; }

    QVariant variant;
};

// The Lua class "Variant_wrapper": a default constructor and nothing else.
luabind::scope lqvariant_wrapper();

// The variant for the Lua value at `index`; the stack is left as it was.
QVariant var_from(lua_State* L, int index);
// Pushes exactly one Lua value for `v`. An icon has no Lua class: that raises
// the binding library's "Trying to use unregistered class".
void var_to(lua_State* L, const QVariant& v);

// ---------------------------------------------------------------------------
// Names and class tests

// The registered class name of a bound instance, else Lua's type name.
std::string obj_name(const luabind::object& o);
bool obj_name_is(const luabind::object& o, const char* name);
bool obj_name_contain(const luabind::object& o, const char* text);

// The same for the value at `index` of the stack of `L`.
std::string lq_stack_name(lua_State* L, int index);
bool lq_stack_name_is(lua_State* L, int index, const char* name);

namespace lq_detail {

template<class T> struct class_test; // only the forms below exist

#define LQ_CLASS_NAME_TEST_1(T, NAME)                                                              \
    template<> struct class_test<T> {                                                              \
        static bool at(lua_State* L, int index) { return lq_stack_name_is(L, index, NAME); }       \
    };
#define LQ_CLASS_NAME_TEST(T, NAME)                                                                \
    LQ_CLASS_NAME_TEST_1(T, NAME)                                                                  \
    LQ_CLASS_NAME_TEST_1(T*, NAME)                                                                 \
    LQ_CLASS_NAME_TEST_1(T const&, NAME)                                                           \
    LQ_CLASS_NAME_TEST_1(T const*, NAME)

LQ_CLASS_NAME_TEST(QPoint, "Point")
LQ_CLASS_NAME_TEST(QLine, "Line")
LQ_CLASS_NAME_TEST(QRect, "Rect")
LQ_CLASS_NAME_TEST(QSize, "Size")
LQ_CLASS_NAME_TEST(QMargins, "Margins")
LQ_CLASS_NAME_TEST(QColor, "Color")
LQ_CLASS_NAME_TEST(QBrush, "Brush")
LQ_CLASS_NAME_TEST(QFont, "Font")
LQ_CLASS_NAME_TEST(QKeySequence, "KeySequence")
LQ_CLASS_NAME_TEST(QVariant_wrapper, "Variant_wrapper")
LQ_CLASS_NAME_TEST(QListWidgetItem, "ListWidgetItem")
LQ_CLASS_NAME_TEST(QTreeWidgetItem, "TreeWidgetItem")
LQ_CLASS_NAME_TEST(QTableWidgetItem, "TableWidgetItem")
LQ_CLASS_NAME_TEST(QTableWidgetSelectionRange, "TableWidgetSelectionRange")

#undef LQ_CLASS_NAME_TEST
#undef LQ_CLASS_NAME_TEST_1

// Every bound layout class has "Layout" in its name, and so may a layout
// written in Lua.
bool layout_name_at(lua_State* L, int index);
template<> struct class_test<QLayout> {
    static bool at(lua_State* L, int index) { return layout_name_at(L, index); }
};
template<> struct class_test<QLayout*> : class_test<QLayout> {
};

template<int LuaType> struct lua_type_test {
    static bool at(lua_State* L, int index) { return lua_type(L, index) == LuaType; }
};
// A number is no text, and a numeric string no number.
template<> struct class_test<QString> : lua_type_test<LUA_TSTRING> {
};
template<> struct class_test<QWidget*> : lua_type_test<LUA_TUSERDATA> {
};
template<> struct class_test<double> : lua_type_test<LUA_TNUMBER> {
};
template<> struct class_test<float> : lua_type_test<LUA_TNUMBER> {
};
template<> struct class_test<int> : lua_type_test<LUA_TNUMBER> {
};
template<> struct class_test<unsigned int> : lua_type_test<LUA_TNUMBER> {
};

} // namespace lq_detail

// Whether a converter or initialiser may take the value as a T.
template<class T> bool is_class(const luabind::object& o)
{
    lua_State* L = o.interpreter();
    if (!L)
        return false;
    o.push(L);
    const bool result = lq_detail::class_test<T>::at(L, -1);
    lua_pop(L, 1);
    return result;
}

// The same test for a value on the stack.
template<class T> bool is_class_at(lua_State* L, int index)
{
    return lq_detail::class_test<T>::at(L, index);
}

inline bool is_QVariant_wrapper(const luabind::object& o)
{
    return is_class<QVariant_wrapper>(o);
}

// ---------------------------------------------------------------------------
// Converters

namespace lq_detail {

inline int absolute(lua_State* L, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Text crosses as Latin-1, one byte a character, whole: a zero byte is a
// character like any other, as Lua's strings hold it. A character beyond
// U+00FF reaches Lua as "?".
inline QString text_at(lua_State* L, int index)
{
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    return QString::fromLatin1(bytes, qsizetype(length));
}

inline void push_text(lua_State* L, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
}

QVector<QRect> rects_at(lua_State* L, int index);
QVector<QPoint> points_at(lua_State* L, int index);
QVector<QLine> lines_at(lua_State* L, int index);

} // namespace lq_detail

// A file or folder name a binding takes from a script. A name with a zero
// character in it is refused (a Lua error) as it is made: the system's file
// calls would end the name at the zero and reach another file.
class lq_path : public QString
{
public:
    explicit lq_path(const QString& text);
};

// Enumerations cross as numbers. A number that is no value of the
// enumeration must not reach the toolkit: its code never expects one, and
// the compiler may take it for impossible. Such a number raises a Lua error.
// The enumerations the toolkit registers answer from their meta data; every
// other one a binding takes from a number says its values here.
template<class E, class = void> struct lq_enum_values;

template<class E> struct lq_enum_values<E, std::enable_if_t<QtPrivate::IsQEnumHelper<E>::Value>> {
    static std::string name()
    {
        const QMetaEnum meta = QMetaEnum::fromType<E>();
        return std::string(meta.scope()) + "::" + meta.enumName();
    }
    static bool holds(int value)
    {
        const QMetaEnum meta = QMetaEnum::fromType<E>();
        if (!meta.isFlag())
            return meta.valueToKey(value) != nullptr;
        int all = 0;
        for (int i = 0; i < meta.keyCount(); ++i)
            all |= meta.value(i);
        return (value & ~all) == 0;
    }
};

// The values of an enumeration the toolkit does not register, numbered
// without gaps from `first` to `last`: the specialisation of lq_enum_values
// for it derives from this and adds its name().
template<int first, int last> struct lq_enum_span {
    static bool holds(int value) { return value >= first && value <= last; }
};

[[noreturn]] void lq_enum_out_of_range(double number, const std::string& name);
[[noreturn]] void lq_integer_out_of_range(double number, double low, double high);

// The value of a script's number for an integer parameter of type I: its
// integer part, truncated toward zero as Lua's own conversion does. A number
// whose integer part I cannot hold raises, NaN and the infinities included,
// instead of reaching the toolkit as some other value (the low bits of 2^32
// + 1, or 0 for NaN).
template<class I> I lq_integer(double number)
{
    static_assert(std::is_integral_v<I> && !std::is_same_v<I, bool>);
    const double low = double(std::numeric_limits<I>::min());
    // The largest values of the 64-bit types round up as doubles: the bound
    // is the first number past the type, exact in every case.
    const double past = double(std::numeric_limits<I>::max()) + 1.0;
    const double whole = std::trunc(number);
    if (!(whole >= low && whole < past))
        lq_integer_out_of_range(number, low, past - 1.0);
    return static_cast<I>(whole);
}

// The value of a script's number for the enumeration E, read as every
// integer argument is (lq_integer); raises for a number that is no value of
// E.
template<class E> E lq_enum(double number)
{
    const double whole = std::trunc(number);
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0) || !lq_enum_values<E>::holds(int(whole)))
        lq_enum_out_of_range(number, lq_enum_values<E>::name());
    return static_cast<E>(int(whole));
}

namespace luabind {

// Enumeration arguments: checked numbers.
template<class E> struct default_converter<E, std::enable_if_t<std::is_enum_v<E>>> {
    using type = default_converter;
    using is_native = boost::mpl::true_;

    int consumed_args() const { return 1; }

    void apply(lua_State* L, E value) { lua_pushnumber(L, lua_Number(value)); }

    template<class T> T apply(lua_State* L, detail::by_value<T>, int index)
    {
        return lq_enum<E>(lua_tonumber(L, index));
    }
    template<class T> T apply(lua_State* L, detail::by_const_reference<T>, int index)
    {
        return lq_enum<E>(lua_tonumber(L, index));
    }
    template<class T> static int match(lua_State* L, T, int index)
    {
        return lua_isnumber(L, index) ? 0 : -1;
    }
    template<class T> void converter_postcall(lua_State*, T, int) { }
};
template<class E>
struct default_converter<E const&, std::enable_if_t<std::is_enum_v<E>>> : default_converter<E> {
};

// How an integer argument of type I reads a script's number: lq_integer.
template<class I> struct lq_integer_argument {
    static I read(double number) { return lq_integer<I>(number); }
};

// An unsigned 32-bit argument of this interface is a colour or a bit
// pattern: a negative number that fits 32 bits stands for its two's
// complement, as in colour tables (-1 is 0xffffffff), so the signed results
// of the bit functions pass on. Numbers outside -2^31 to 2^32 - 1 raise.
template<> struct lq_integer_argument<unsigned int> {
    static unsigned int read(double number)
    {
        const double whole = std::trunc(number);
        if (!(whole >= -2147483648.0 && whole <= 4294967295.0))
            lq_integer_out_of_range(number, -2147483648.0, 4294967295.0);
        return static_cast<unsigned int>(static_cast<long long>(whole));
    }
};

// Integer arguments: numbers read by lq_integer_argument. They replace
// luabind's own conversion, which hands a parameter the low bits of the
// number's integer part, and NaN as 0. Results go to Lua as luabind pushes
// them.
template<class I> struct lq_integer_converter {
    using type = lq_integer_converter;
    using is_native = boost::mpl::true_;

    int consumed_args() const { return 1; }

    void apply(lua_State* L, I value) { lua_pushinteger(L, static_cast<lua_Integer>(value)); }

    template<class T> T apply(lua_State* L, detail::by_value<T>, int index)
    {
        return lq_integer_argument<I>::read(lua_tonumber(L, index));
    }
    template<class T> T apply(lua_State* L, detail::by_const_reference<T>, int index)
    {
        return lq_integer_argument<I>::read(lua_tonumber(L, index));
    }
    template<class T> static int match(lua_State* L, T, int index)
    {
        return lua_type(L, index) == LUA_TNUMBER ? 0 : -1;
    }
    template<class T> void converter_postcall(lua_State*, T, int) { }
};

#define LQ_INTEGER_CONVERTER(I)                                                                    \
    template<> struct default_converter<I> : lq_integer_converter<I> {                             \
    };                                                                                             \
    template<> struct default_converter<I const> : lq_integer_converter<I> {                       \
    };                                                                                             \
    template<> struct default_converter<I const&> : lq_integer_converter<I> {                      \
    };
LQ_INTEGER_CONVERTER(short)
LQ_INTEGER_CONVERTER(unsigned short)
LQ_INTEGER_CONVERTER(int)
LQ_INTEGER_CONVERTER(unsigned int)
LQ_INTEGER_CONVERTER(long)
LQ_INTEGER_CONVERTER(unsigned long)
LQ_INTEGER_CONVERTER(long long)
LQ_INTEGER_CONVERTER(unsigned long long)
#undef LQ_INTEGER_CONVERTER

template<> struct default_converter<QString> : native_converter_base<QString> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TSTRING ? 0 : -1;
    }
    QString from(lua_State* L, int index) { return lq_detail::text_at(L, index); }
    void to(lua_State* L, const QString& value) { lq_detail::push_text(L, value); }
};
template<> struct default_converter<QString const&> : default_converter<QString> {
};
template<> struct default_converter<QString const> : default_converter<QString> {
};

// A file or folder name: text as above, but one holding a zero character
// raises, where the system's file calls would take the name up to the zero.
template<> struct default_converter<lq_path> : native_converter_base<lq_path> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TSTRING ? 0 : -1;
    }
    lq_path from(lua_State* L, int index) { return lq_path(lq_detail::text_at(L, index)); }
    void to(lua_State* L, const lq_path& value) { lq_detail::push_text(L, value); }
};
template<> struct default_converter<lq_path const&> : default_converter<lq_path> {
};
template<> struct default_converter<lq_path const> : default_converter<lq_path> {
};

// A byte array is a table of numbers, one byte per entry; an entry that is no
// number is the byte 0, so the array has as many bytes as the table entries.
template<> struct default_converter<QByteArray> : native_converter_base<QByteArray> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    QByteArray from(lua_State* L, int index)
    {
        QByteArray bytes;
        const int table = lq_detail::absolute(L, index);
        lua_pushnil(L);
        while (lua_next(L, table)) {
            bytes.append(lua_type(L, -1) == LUA_TNUMBER ? char(lua_tointeger(L, -1) & 0xff) : '\0');
            lua_pop(L, 1);
        }
        return bytes;
    }
    void to(lua_State* L, const QByteArray& value)
    {
        lua_createtable(L, int(value.size()), 0);
        for (qsizetype i = 0; i < value.size(); ++i) {
            lua_pushinteger(L, static_cast<signed char>(value.at(i)));
            lua_rawseti(L, -2, int(i + 1));
        }
    }
};
template<> struct default_converter<QByteArray const&> : default_converter<QByteArray> {
};
template<> struct default_converter<QByteArray const> : default_converter<QByteArray> {
};

// Text lists: to Lua an array; from Lua only a table, whose string values
// are taken in traversal order, keys ignored and other values skipped.
template<> struct default_converter<QStringList> : native_converter_base<QStringList> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    QStringList from(lua_State* L, int index)
    {
        QStringList list;
        const int t = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
        lua_pushnil(L);
        while (lua_next(L, t)) {
            if (lua_type(L, -1) == LUA_TSTRING)
                list.append(lq_detail::text_at(L, -1));
            lua_pop(L, 1);
        }
        return list;
    }
    void to(lua_State* L, const QStringList& value)
    {
        lua_createtable(L, int(value.size()), 0);
        for (qsizetype i = 0; i < value.size(); ++i) {
            lq_detail::push_text(L, value.at(i));
            lua_rawseti(L, -2, int(i + 1));
        }
    }
};
template<> struct default_converter<QStringList const&> : default_converter<QStringList> {
};
template<> struct default_converter<QStringList const> : default_converter<QStringList> {
};

// A colour table: 32-bit ARGB values; entries that are no number are left
// out, and a number keeps the low 32 bits of its integer part.
template<>
struct default_converter<QVector<unsigned int>> : native_converter_base<QVector<unsigned int>> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    QVector<unsigned int> from(lua_State* L, int index)
    {
        QVector<unsigned int> colors;
        const int table = lq_detail::absolute(L, index);
        lua_pushnil(L);
        while (lua_next(L, table)) {
            if (is_class_at<unsigned int>(L, -1))
                colors.append(static_cast<unsigned int>(lua_tointeger(L, -1) & 0xffffffff));
            lua_pop(L, 1);
        }
        return colors;
    }
    void to(lua_State* L, const QVector<unsigned int>& value)
    {
        lua_createtable(L, int(value.size()), 0);
        for (qsizetype i = 0; i < value.size(); ++i) {
            lua_pushnumber(L, lua_Number(value.at(i)));
            lua_rawseti(L, -2, int(i + 1));
        }
    }
};
template<>
struct default_converter<QVector<unsigned int> const&> : default_converter<QVector<unsigned int>> {
};
template<>
struct default_converter<QVector<unsigned int> const> : default_converter<QVector<unsigned int>> {
};

// Every Lua value, nil included, is a variant.
template<> struct default_converter<QVariant> : native_converter_base<QVariant> {
    static int compute_score(lua_State*, int) { return 0; }
    QVariant from(lua_State* L, int index) { return var_from(L, index); }
    void to(lua_State* L, const QVariant& value) { var_to(L, value); }
};
template<> struct default_converter<QVariant const&> : default_converter<QVariant> {
};
template<> struct default_converter<QVariant const> : default_converter<QVariant> {
};

// Vectors of rectangles, points and reals come from tables; values of
// another kind are skipped.
template<> struct default_converter<QVector<QRect>> : native_converter_base<QVector<QRect>> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    QVector<QRect> from(lua_State* L, int index) { return lq_detail::rects_at(L, index); }
    void to(lua_State* L, const QVector<QRect>&) { lua_pushnil(L); }
};
template<> struct default_converter<QVector<QRect> const&> : default_converter<QVector<QRect>> {
};

template<> struct default_converter<QVector<QPoint>> : native_converter_base<QVector<QPoint>> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    QVector<QPoint> from(lua_State* L, int index) { return lq_detail::points_at(L, index); }
    void to(lua_State* L, const QVector<QPoint>&) { lua_pushnil(L); }
};
template<> struct default_converter<QVector<QPoint> const&> : default_converter<QVector<QPoint>> {
};

template<> struct default_converter<QVector<double>> : native_converter_base<QVector<double>> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    QVector<double> from(lua_State* L, int index)
    {
        QVector<double> values;
        const int table = lq_detail::absolute(L, index);
        lua_pushnil(L);
        while (lua_next(L, table)) {
            if (is_class_at<double>(L, -1))
                values.append(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        return values;
    }
    void to(lua_State* L, const QVector<double>& value)
    {
        lua_createtable(L, int(value.size()), 0);
        for (qsizetype i = 0; i < value.size(); ++i) {
            lua_pushnumber(L, value.at(i));
            lua_rawseti(L, -2, int(i + 1));
        }
    }
};
template<> struct default_converter<QVector<double> const&> : default_converter<QVector<double>> {
};
template<> struct default_converter<QVector<double> const> : default_converter<QVector<double>> {
};

} // namespace luabind
