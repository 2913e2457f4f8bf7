#include "lua_qslot.h"

#include "lua_qlist.h"
#include "lua_qtextedit.h"

#include <QLayout>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <luabind/detail/make_instance.hpp>
#include <optional>
#include <stdexcept>

namespace {

// How deep the script's connections (its handlers of toolkit signals, its
// connections to toolkit slots) are nested in one another. Connections that
// call one another without end would recurse until the stack ran out, and
// ones that fan out (two handlers of a button's toggled() each toggling it)
// would make a number of calls growing as a power of the depth: past the
// limit, every delivery nested in the chain's first ends at once, until that
// one returns. An event loop run inside a connection starts chains of its
// own, so what the user does in a dialog run from a handler still works.
class NestedConnection
{
public:
    NestedConnection()
    {
        Chain& c = chain();
        const int level = QThread::currentThread()->loopLevel();
        if (c.depth > 0 && level > c.loopLevel) {
            m_outer = c;
            c = Chain {};
        }
        if (c.depth == 0)
            c.loopLevel = level;
        ++c.depth;
    }
    ~NestedConnection()
    {
        Chain& c = chain();
        if (--c.depth == 0)
            c.ending = false;
        if (m_outer)
            c = *m_outer;
    }
    NestedConnection(const NestedConnection&) = delete;
    NestedConnection& operator=(const NestedConnection&) = delete;

    // Whether this delivery runs: false past the limit, and inside a chain
    // that went past it.
    bool runs() const
    {
        Chain& c = chain();
        if (c.depth > LUAI_MAXCCALLS)
            c.ending = true;
        return !c.ending;
    }

    // A handler stopped by the interpreter's own limit on nested calls, which
    // handlers nested in one another reach first: the chain ends as past
    // this one's.
    static void stopped(const std::string& error)
    {
        if (error.find("stack overflow") != std::string::npos && chain().depth > 0)
            chain().ending = true;
    }

    static bool ending() { return chain().ending; }

    // Keeps, in `L`, the failure of a delivery dropped so; the first one is
    // what the script sees, the rest would only cost as many texts.
    static void keepEndless(lua_State* L, const QByteArray& name)
    {
        if (!lq_has_pending(L))
            lq_keep_error(L, name.toStdString() + ": the script's connections call one another without end");
    }

private:
    struct Chain {
        int depth = 0;
        bool ending = false;
        int loopLevel = 0;
    };
    static Chain& chain()
    {
        static Chain c;
        return c;
    }
    std::optional<Chain> m_outer;
};

// The text before the first "(" (the whole text without one).
QByteArray nameOf(const QByteArray& signature)
{
    const int paren = signature.indexOf('(');
    return paren < 0 ? signature : signature.left(paren);
}

// The signature from its first "(" on (the whole text without one).
QString argumentsOf(const QString& signature)
{
    const qsizetype paren = signature.indexOf(QLatin1Char('('));
    return paren < 0 ? signature : signature.mid(paren);
}

// ---------------------------------------------------------------------------
// Dispatch

int indexValue(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}

// Pushes value[key] for the values at `value` and `key`; false (nothing
// pushed) when indexing failed.
bool pushMember(lua_State* L, int value, int key)
{
    lua_pushcfunction(L, &indexValue);
    lua_pushvalue(L, value);
    lua_pushvalue(L, key);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// Pushes what to call for the target at `t` and, for a method, its receiver;
// returns how many values were pushed (0: nothing to call).
int pushCallee(lua_State* L, int t, const QByteArray& name)
{
    switch (lua_type(L, t)) {
    case LUA_TFUNCTION:
        lua_pushvalue(L, t);
        return 1;
    case LUA_TTABLE: {
        // Values only: the last object and the last function or name win.
        lua_pushnil(L);
        const int receiver = lua_gettop(L);
        lua_pushnil(L);
        const int handler = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, t)) {
            const int kind = lua_type(L, -1);
            if (kind == LUA_TUSERDATA)
                lua_replace(L, receiver);
            else if (kind == LUA_TFUNCTION || kind == LUA_TSTRING)
                lua_replace(L, handler);
            else
                lua_pop(L, 1);
        }
        if (lua_isnil(L, receiver) || lua_isnil(L, handler))
            return 0;
        if (lua_type(L, handler) == LUA_TFUNCTION)
            lua_pushvalue(L, handler);
        else if (!pushMember(L, receiver, handler))
            return 0;
        lua_pushvalue(L, receiver);
        return 2;
    }
    default: {
        // target:name(...)
        lua_pushlstring(L, name.constData(), size_t(name.size()));
        if (!pushMember(L, t, lua_gettop(L)))
            return 0;
        lua_pushvalue(L, t);
        return 2;
    }
    }
}

// Turns one signal argument into one Lua value.
struct ArgPusher {
    lua_State* L;
    std::shared_ptr<bool> eventValid;

    void operator()(char v) const { lua_pushinteger(L, static_cast<signed char>(v)); }
    void operator()(short v) const { lua_pushinteger(L, v); }
    void operator()(int v) const { lua_pushinteger(L, v); }
    // Only the low 32 bits, read as signed.
    void operator()(qint64 v) const { lua_pushinteger(L, int(quint32(quint64(v)))); }
    void operator()(double v) const { lua_pushnumber(L, v); }
    void operator()(bool v) const { lua_pushboolean(L, v); }
    void operator()(Qt::Orientation v) const { lua_pushinteger(L, int(v)); }
    // Text crosses whole, as every text of the interface does.
    void operator()(const QString& v) const { lq_detail::push_text(L, v); }
    void operator()(QWidget* v) const { lq_detail::push_object<QWidget>(L, v); }
    // Valid only while the call runs.
    void operator()(const QMouseEvent* v)
    {
        if (!v) {
            lua_pushnil(L);
            return;
        }
        if (!eventValid)
            eventValid = std::make_shared<bool>(true);
        luabind::detail::make_instance(L, lq_event_ref(const_cast<QMouseEvent*>(v), eventValid));
    }
    // Items, dates, times and sizes: as their bound classes say. An
    // unregistered class raises, and the call is dropped.
    template<class T> void operator()(const T& v) const { luabind::object(L, v).push(L); }
};

// Gathers the arguments that name a view's items or cells.
struct ItemCollector {
    lq_signal_items& items;

    void operator()(QListWidgetItem* v) const { items.list.push_back(v); }
    void operator()(QTreeWidgetItem* v) const { items.tree.push_back(v); }
    void operator()(QTableWidgetItem* v) const { items.table.push_back(v); }
    void operator()(int v) const { items.numbers.push_back(v); }
    template<class T> void operator()(const T&) const { }
};

// Restores the stack of the target's state whatever happens.
struct StackLevel {
    lua_State* L;
    int top;
    ~StackLevel() { lua_settop(L, top); }
};

// The Latin-1 bytes of a signal or slot text; one with a zero character
// raises.
QByteArray bytesOf(const QString& text)
{
    return lq_detail::name_bytes(text);
}

QByteArray keyOf(const char* signature)
{
    return QMetaObject::normalizedSignature(signature);
}

QMetaType autoSlotType()
{
    // Registered on first use under its interface name.
    static const int id = qRegisterMetaType<auto_slot>("auto_slot");
    return QMetaType(id);
}

QLuaSlot* storedSlot(const QObject* obj, const QByteArray& key)
{
    const QVariant v = obj->property(key.constData());
    if (v.metaType() != autoSlotType())
        return nullptr;
    return static_cast<const auto_slot*>(v.constData())->get();
}

QLuaSlot* store(QObject* obj, const QByteArray& key, QLuaSlot* slot)
{
    autoSlotType();
    obj->setProperty(key.constData(), QVariant::fromValue(auto_slot(slot)));
    return slot;
}

// The toolkit object of a bound value: any object, a layout among them
// (bound apart from the other objects), so that its signals and slots are
// reached as a widget's are.
QObject* objectOf(const luabind::object& value, int position)
{
    QObject* object = nullptr;
    if (luabind::type(value) == LUA_TUSERDATA) {
        if (auto cast = luabind::object_cast_nothrow<QObject*>(value))
            object = *cast;
        else if (auto layout = luabind::object_cast_nothrow<QLayout*>(value))
            object = *layout;
    }
    if (!object)
        throw std::runtime_error(
            QStringLiteral("parameter %1 is not a valid object").arg(position).toStdString());
    return object;
}

bool connected(const QMetaObject::Connection& c)
{
    return bool(c);
}

} // namespace

QLuaHeldValue lq_hold(const luabind::object& value)
{
    lua_State* L = value.interpreter();
    if (!L)
        return QLuaHeldValue();
    // A handler given while the state closes would never run.
    lq_check_open(L);
    value.push(L);
    QLuaHeldValue held(L, -1);
    lua_pop(L, 1);
    return held;
}

// ---------------------------------------------------------------------------
// QLuaSlot

QLuaSlot::QLuaSlot(const QString& signature, bool deleteAfterCall)
    : m_signature(signature)
    , m_deleteAfterCall(deleteAfterCall)
{
}

QLuaSlot::QLuaSlot(const QLuaHeldValue& target, const QString& signature, bool deleteAfterCall)
    : m_target(target)
    , m_name(nameOf(bytesOf(signature)))
    , m_signature(signature)
    , m_deleteAfterCall(deleteAfterCall)
{
}

// The held value releases its reference only while its state is open.
QLuaSlot::~QLuaSlot() = default;

QByteArray QLuaSlot::slot() const
{
    return bytesOf(QStringLiteral("1general_slot%1").arg(argumentsOf(m_signature)));
}

QByteArray QLuaSlot::signal() const
{
    return bytesOf(QStringLiteral("2general_signal%1").arg(argumentsOf(m_signature)));
}

void QLuaSlot::emit_gen_signal()
{
    emit general_signal();
}

void QLuaSlot::emit_gen_signal(const QString& value)
{
    emit general_signal(value);
}

void QLuaSlot::emit_gen_signal(int value)
{
    emit general_signal(value);
}

template<class... A> void QLuaSlot::invoke(const A&... args)
{
    // The Lua code may drop the last reference to this slot or delete the
    // emitter; both are deferred while the call runs, and afterwards the
    // slot reaches itself only through `self`.
    QPointer<QLuaSlot> self(this);
    ++m_calls;
    {
        lq_script_call inCall(lq_signal_handler_t { sender(), senderSignalIndex() });
        // The toolkit is inside a call on the sender, holding what the
        // signal tells of.
        std::optional<lq_view_working> working;
        lq_signal_items items;
        [[maybe_unused]] ItemCollector collect { items };
        (collect(args), ...);
        lq_hold_for_signal(working, sender(), nameOf(m_signature.trimmed().toLatin1()), items);
        // The toolkit emits destroyed() as it starts to take its sender
        // apart: the sender is dead to the handler.
        lq_dying_scope dying(m_signature.startsWith(QLatin1String("destroyed(")) ? sender() : nullptr);
        const NestedConnection nested;
        if (!nested.runs()) {
            if (lua_State* L = m_target.state())
                NestedConnection::keepEndless(L, nameOf(m_signature.toLatin1()));
        } else {
            try {
                dispatch(args...);
            } catch (...) {
                // An argument with no Lua class: nothing was called.
            }
        }
    }
    if (!self)
        return;
    --m_calls;
    if (m_deleteAfterCall)
        deleteLater();
}

template<class... A> void QLuaSlot::dispatch(const A&... args)
{
    lua_State* L = m_target.state();
    if (!L || lq_finalising())
        return;
    if (!lua_checkstack(L, 8 + int(sizeof...(A))))
        return;
    const QLuaHeldValue target = m_target; // the slot's target may change meanwhile
    const QByteArray name = m_name;
    StackLevel level { L, lua_gettop(L) };
    target.push(L);
    const int callee = pushCallee(L, lua_gettop(L), name);
    if (!callee)
        return;
    ArgPusher push { L, nullptr };
    (push(args), ...);
    const bool failed = lua_pcall(L, callee - 1 + int(sizeof...(A)), 0, 0) != 0;
    if (push.eventValid)
        *push.eventValid = false;
    if (failed) {
        // A handler that fails is reported as the script's code called by
        // the toolkit is: raised when the script's own call returns, or in
        // the script messages when no script call runs.
        const std::string error = lq_error_text(L, -1, "(error object is not a string)");
        NestedConnection::stopped(error);
        lq_keep_error(L, error);
    }
}

void QLuaSlot::general_slot()
{
    invoke();
}
void QLuaSlot::general_slot(char a)
{
    invoke(a);
}
void QLuaSlot::general_slot(short a)
{
    invoke(a);
}
void QLuaSlot::general_slot(int a)
{
    invoke(a);
}
void QLuaSlot::general_slot(double a)
{
    invoke(a);
}
void QLuaSlot::general_slot(bool a)
{
    invoke(a);
}
void QLuaSlot::general_slot(const QString& a)
{
    invoke(a);
}
void QLuaSlot::general_slot(QListWidgetItem* a)
{
    invoke(a);
}
void QLuaSlot::general_slot(QListWidgetItem* a, QListWidgetItem* b)
{
    invoke(a, b);
}
void QLuaSlot::general_slot(QTreeWidgetItem* a)
{
    invoke(a);
}
void QLuaSlot::general_slot(QTreeWidgetItem* a, QTreeWidgetItem* b)
{
    invoke(a, b);
}
void QLuaSlot::general_slot(QTreeWidgetItem* a, int b)
{
    invoke(a, b);
}
void QLuaSlot::general_slot(int a, int b)
{
    invoke(a, b);
}
void QLuaSlot::general_slot(int a, int b, int c, int d)
{
    invoke(a, b, c, d);
}
void QLuaSlot::general_slot(QTableWidgetItem* a)
{
    invoke(a);
}
void QLuaSlot::general_slot(QTableWidgetItem* a, QTableWidgetItem* b)
{
    invoke(a, b);
}
void QLuaSlot::general_slot(qint64 a)
{
    invoke(a);
}
void QLuaSlot::general_slot(const QDate& a)
{
    invoke(a);
}
void QLuaSlot::general_slot(const QTime& a)
{
    invoke(a);
}
void QLuaSlot::general_slot(const QDateTime& a)
{
    invoke(a);
}
void QLuaSlot::general_slot(QWidget* a, QWidget* b)
{
    invoke(a, b);
}
void QLuaSlot::general_slot(QWidget* a)
{
    invoke(a);
}
void QLuaSlot::general_slot(int a, bool b)
{
    invoke(a, b);
}
void QLuaSlot::general_slot(qint64 a, qint64 b)
{
    invoke(a, b);
}
void QLuaSlot::general_slot(int a, const QString& b)
{
    invoke(a, b);
}
void QLuaSlot::general_slot(const QSize& a)
{
    invoke(a);
}
void QLuaSlot::general_slot(Qt::Orientation a)
{
    invoke(a);
}
void QLuaSlot::general_slot(const QMouseEvent* a)
{
    invoke(a);
}

// ---------------------------------------------------------------------------
// The store

QLuaSlot* get_slot(const QObject* obj, const char* signature)
{
    return storedSlot(obj, keyOf(signature));
}

QLuaSlot* get_slot(QObject* obj, const luabind::object& receiver, const char* signature)
{
    const QByteArray key = keyOf(signature);
    if (QLuaSlot* slot = storedSlot(obj, key))
        return slot;
    return store(obj, key, new QLuaSlot(lq_hold(receiver), QString::fromLatin1(signature), false));
}

QLuaSlot* get_slot(const luabind::object& target)
{
    return new QLuaSlot(lq_hold(target), QStringLiteral("dummy()"), false);
}

QLuaSlot* set_slot(QObject* obj, const luabind::object& target, const char* signature)
{
    const QByteArray key = keyOf(signature);
    if (QLuaSlot* slot = storedSlot(obj, key)) {
        slot->setTarget(lq_hold(target));
        return slot;
    }
    return store(obj, key, new QLuaSlot(lq_hold(target), QString::fromLatin1(signature), false));
}

QLuaSlot* get_signal(QObject* obj, const char* signature)
{
    const QByteArray key = keyOf(signature);
    if (QLuaSlot* slot = storedSlot(obj, key))
        return slot;
    return store(obj, key, new QLuaSlot(QString::fromLatin1(signature), false));
}

bool checkMember(const luabind::object& value, int position, const char* name)
{
    if (luabind::type(value) != LUA_TUSERDATA)
        throw std::runtime_error(
            QStringLiteral("parameter %1 is not a valid object").arg(position).toStdString());
    // With metamethods: methods and properties of the bound class and of a
    // Lua class derived from it.
    const luabind::object member = value[name];
    const int kind = luabind::type(member);
    if (kind == LUA_TNIL || (kind == LUA_TBOOLEAN && !luabind::object_cast<bool>(member)))
        throw std::runtime_error(
            QStringLiteral("member: %1 not defined").arg(QString::fromLatin1(name)).toStdString());
    if (kind != LUA_TFUNCTION)
        throw std::runtime_error(QStringLiteral("member: %1 is not function")
                                     .arg(QString::fromLatin1(name))
                                     .toStdString());
    return true;
}

bool sigfunc_connect(
    QObject* obj, const luabind::object& self, const char* signal, const luabind::object& target)
{
    const QByteArray signalText = "2" + QByteArray(signal);
    const bool known = obj->metaObject()->indexOfSignal(keyOf(signal).constData()) >= 0;
    const int kind = luabind::type(target);
    if (kind != LUA_TFUNCTION && kind != LUA_TTABLE)
        return false;
    if (known) {
        QLuaSlot* s = set_slot(obj, target, signal);
        return connected(QObject::connect(obj, signalText.constData(), s, s->slot().constData()));
    }
    // A signal the script declares: its object must have a method of that
    // name. The slot's own signal drives its own slot.
    checkMember(self, 1, nameOf(QByteArray(signal)).constData());
    QLuaSlot* g = get_signal(obj, signal);
    set_slot(obj, target, signal);
    return connected(QObject::connect(g, g->signal().constData(), g, g->slot().constData()));
}

namespace {

bool lq_connect(const luabind::object& object, const QString& signal, const luabind::object& target)
{
    QObject* obj = objectOf(object, 1);
    return sigfunc_connect(obj, object, bytesOf(signal).constData(), target);
}

// A slot that deletes its receiver when the signal fires, outside any script
// call: one that deletes, or one that closes a widget that deletes itself on
// closing. Only what the script made may be deleted so, as close() and
// delete-on-close say. A lent object cannot be given delete-on-close by a
// script, so what it has now is what it has when the signal fires.
void checkDeletingSlot(QObject* receiver, lq_kind kind)
{
    const bool closesDeleting = kind == lq_kind::closes && receiver->isWidgetType()
        && static_cast<QWidget*>(receiver)->testAttribute(Qt::WA_DeleteOnClose);
    if (kind == lq_kind::deletes || closesDeleting)
        lq_check_movable(receiver, "connect");
}

// Whether the toolkit slot of `receiver` named `name`, of kind `kind`, is
// reached through a HeldSlot: one of a widget or a layout that code the
// toolkit runs in the middle of its work may not call, or one with a check
// of its own.
bool relayed(const QObject* receiver, const QByteArray& name, lq_kind kind)
{
    if (!receiver->isWidgetType() && !qobject_cast<const QLayout*>(receiver))
        return false;
    return !lq_slot_free_while_held(kind) || lq_has_member_check(receiver, name);
}

// The items and numbers among the arguments `args` of the signal `signal`.
lq_signal_items itemsOf(const QMetaMethod& signal, void** args)
{
    lq_signal_items items;
    for (int i = 0; i < signal.parameterCount() && args[i + 1]; ++i) {
        const QMetaType type = signal.parameterMetaType(i);
        if (type == QMetaType::fromType<QListWidgetItem*>())
            items.list.push_back(*static_cast<QListWidgetItem**>(args[i + 1]));
        else if (type == QMetaType::fromType<QTreeWidgetItem*>())
            items.tree.push_back(*static_cast<QTreeWidgetItem**>(args[i + 1]));
        else if (type == QMetaType::fromType<QTableWidgetItem*>())
            items.table.push_back(*static_cast<QTableWidgetItem**>(args[i + 1]));
        else if (type == QMetaType::fromType<int>())
            items.numbers.push_back(*static_cast<int*>(args[i + 1]));
    }
    return items;
}

// Stands between a signal and a toolkit slot that code the toolkit runs in
// the middle of its work may not call (lq_slot_free_while_held), or that
// has a check of its own (lq_run_member): as the signal fires, the slot
// runs as a script's handler of that signal calling the slot's binding
// would, in the same moment, with the same marks (the windows of the works
// in progress, the view's items the signal names) and the same checks. A
// refusal drops the call, and is raised in the script code that made the
// signal fire, as a handler's failure is. A child of the receiver, it goes
// with it.
//
// Every connection of a script's from a toolkit signal to a toolkit slot
// runs through one, checked or not (`checked`), so that connections calling
// one another without end (a button's toggled() to its own toggle()) stop
// (NestedConnection): the toolkit would recurse until the stack ran out. A
// delivery dropped so is raised in the script as a handler's failure is.
class HeldSlot : public QObject
{
public:
    HeldSlot(QObject* receiver, int slot, lq_kind kind, bool checked, lua_State* L)
        : QObject(receiver)
        , m_slot(slot)
        , m_kind(kind)
        , m_checked(checked)
        , m_state(L)
    {
    }

    // The index a connection gives to reach deliver().
    static int entry() { return QObject::staticMetaObject.methodCount(); }

    int qt_metacall(QMetaObject::Call call, int id, void** args) override
    {
        id = QObject::qt_metacall(call, id, args);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id == 0)
            deliver(args);
        return id - 1;
    }

private:
    void deliver(void** args)
    {
        QObject* receiver = parent();
        if (!receiver)
            return;
        const QMetaMethod slot = receiver->metaObject()->method(m_slot);
        const NestedConnection nested;
        if (!nested.runs()) {
            if (m_state.callable())
                NestedConnection::keepEndless(m_state.state(), slot.name());
            return;
        }
        // A receiver being destroyed (its own destroyed(), its parent
        // deleting its children) is dead to scripts: its slot answers as its
        // binding would, and the toolkit's own would read what is gone.
        if (lq_dying(receiver)) {
            if (m_state.callable()) {
                try {
                    lq_deleted_object();
                } catch (...) {
                    lq_keep_error(m_state.state(), lq_failure_text(std::current_exception()));
                }
            }
            return;
        }
        // The items a view's signal names stay held while any receiver of
        // it runs, checked or not: code the slot sets off (a handler of the
        // text a field's clear() changes) could delete them before a later
        // receiver, a script's handler among them, is handed them.
        QObject* from = sender();
        const int signal = senderSignalIndex();
        std::optional<lq_view_working> working;
        if (from && signal >= 0 && lq_is_item_view(from)) {
            const QMetaMethod fired = from->metaObject()->method(signal);
            lq_hold_for_signal(working, from, fired.name(), itemsOf(fired, args));
        }
        // An unchecked slot costs one call more than a direct connection.
        if (!m_checked) {
            call(receiver, args);
            return;
        }
        const QByteArray name = slot.name();
        const lq_script_call inCall(lq_signal_handler_t { from, signal });
        QVariantList values;
        for (int i = 0; i < slot.parameterCount(); ++i)
            values.append(QVariant(slot.parameterMetaType(i), args[i + 1]));
        // A slot with a check of its own answers as its binding does, by its
        // kind; any other, with no binding between, as one that changes
        // where widgets live, unless it is plainly free.
        const lq_kind kind
            = lq_has_member_check(receiver, name) || lq_slot_free_while_held(m_kind)
            ? m_kind
            : lq_kind::places;
        try {
            lq_check_kind(receiver, kind, name.constData());
            lq_run_member(receiver, name.constData(), name.constData(), values,
                [&] { call(receiver, args); });
        } catch (...) {
            if (m_state.callable())
                lq_keep_error(m_state.state(), lq_failure_text(std::current_exception()));
        }
    }

    // A slot that changes a text edit's text runs as the bound members that
    // change it do: once a clear of that text under way is over.
    void call(QObject* receiver, void** args)
    {
        if (!lq_call_text_slot(receiver, m_slot, args))
            QMetaObject::metacall(receiver, QMetaObject::InvokeMetaMethod, m_slot, args);
    }

    int m_slot;
    lq_kind m_kind;
    bool m_checked;
    lq_state_token m_state;
};

// Connects the signal `signal` of `sender` to the toolkit slot `slot` of
// `receiver` (method indexes) through a HeldSlot, which checks the slot as
// the signal fires when `checked`. False, as the toolkit's own connection
// answers, when the slot takes what the signal does not give.
bool connectHeld(QObject* sender, int signal, QObject* receiver, int slot, lq_kind kind,
    bool checked, lua_State* L)
{
    const QMetaMethod from = sender->metaObject()->method(signal);
    const QMetaMethod to = receiver->metaObject()->method(slot);
    if (!QMetaObject::checkConnectArgs(from, to))
        return false;
    auto* held = new HeldSlot(receiver, slot, kind, checked, L);
    if (connected(QMetaObject::connect(sender, signal, held, HeldSlot::entry())))
        return true;
    delete held;
    return false;
}

bool sigslot_connect(const luabind::object& senderValue, const QString& signalText,
    const luabind::object& receiverValue, const QString& slotText)
{
    QObject* sender = objectOf(senderValue, 1);
    QObject* receiver = objectOf(receiverValue, 3);
    const QByteArray signal = bytesOf(signalText);
    const QByteArray slot = bytesOf(slotText);
    const int signalIndex = sender->metaObject()->indexOfSignal(keyOf(signal).constData());
    const bool signalFound = signalIndex >= 0;
    const int slotIndex = receiver->metaObject()->indexOfSlot(keyOf(slot).constData());
    const bool slotFound = slotIndex >= 0;
    const lq_kind slotKind = slotFound
        ? lq_slot_kind(receiver, receiver->metaObject()->method(slotIndex).name())
        : lq_kind::places;
    if (slotFound)
        checkDeletingSlot(receiver, slotKind);
    // A slot that code in the middle of the toolkit's work may not call, or
    // that has a check of its own, is checked as the signal fires.
    if (signalFound && slotFound
        && relayed(receiver, receiver->metaObject()->method(slotIndex).name(), slotKind))
        return connectHeld(
            sender, signalIndex, receiver, slotIndex, slotKind, true, receiverValue.interpreter());

    QObject* from = sender;
    QByteArray fromText = "2" + signal;
    QObject* to = receiver;
    QByteArray toText = "1" + slot;
    if (!signalFound)
        checkMember(senderValue, 1, nameOf(signal).constData());
    if (!slotFound)
        checkMember(receiverValue, 3, nameOf(slot).constData());
    if (!signalFound) {
        QLuaSlot* g = get_signal(sender, signal.constData());
        from = g;
        fromText = g->signal();
    }
    if (!slotFound) {
        // A script method: its slot calls receiver:name(...).
        QLuaSlot* r = get_slot(receiver, receiverValue, slot.constData());
        to = r;
        toText = r->slot();
    } else if (!signalFound && lq_text_slot(receiver, slotIndex)) {
        // A signal the script declared, to a slot that changes a text edit's
        // text: through a relay as every other connection to a toolkit slot.
        const int fromIndex = from->metaObject()->indexOfSignal(
            QMetaObject::normalizedSignature(fromText.constData() + 1).constData());
        if (fromIndex < 0)
            return false;
        return connectHeld(
            from, fromIndex, receiver, slotIndex, slotKind, false, receiverValue.interpreter());
    }
    if (signalFound && slotFound)
        return connectHeld(
            sender, signalIndex, receiver, slotIndex, slotKind, false, receiverValue.interpreter());
    return connected(QObject::connect(from, fromText.constData(), to, toText.constData()));
}

// Emits a signal a script declared: () without a value, (int) for a number,
// (QString) for a string; anything else, or more values, emits nothing.
void emitWith(const luabind::object& object, const luabind::object& signal, int count,
    const luabind::object* value)
{
    QObject* obj = objectOf(object, 1);
    QByteArray name;
    switch (luabind::type(signal)) {
    case LUA_TSTRING:
        name = bytesOf(luabind::object_cast<QString>(signal));
        break;
    case LUA_TNIL:
        break;
    default:
        throw std::runtime_error("emit_signal: the signal must be a string");
    }
    QLuaSlot* slot = get_slot(obj, name.constData());
    if (!slot)
        return;
    if (count == 2) {
        slot->emit_gen_signal();
    } else if (count == 3) {
        lua_State* L = value->interpreter();
        const int kind = luabind::type(*value);
        if (kind == LUA_TSTRING) {
            slot->emit_gen_signal(luabind::object_cast<QString>(*value));
        } else if (kind == LUA_TNUMBER) {
            value->push(L);
            const double number = lua_tonumber(L, -1);
            lua_pop(L, 1);
            const int n = lq_integer<int>(number);
            slot->emit_gen_signal(n);
        }
    }
}

void emit_signal2(const luabind::object& object, const luabind::object& signal)
{
    emitWith(object, signal, 2, nullptr);
}

void emit_signal3(
    const luabind::object& object, const luabind::object& signal, const luabind::object& value)
{
    emitWith(object, signal, 3, &value);
}

void emit_signal4(const luabind::object& object, const luabind::object& signal,
    const luabind::object& value, const luabind::object&)
{
    emitWith(object, signal, 4, &value);
}

void emit_signal5(const luabind::object& object, const luabind::object& signal,
    const luabind::object& value, const luabind::object&, const luabind::object&)
{
    emitWith(object, signal, 5, &value);
}

} // namespace

luabind::scope lqslot_globals()
{
    using luabind::def;
    return def("connect", &sigslot_connect), def("connect", &lq_connect),
           def("emit_signal", &emit_signal2), def("emit_signal", &emit_signal3),
           def("emit_signal", &emit_signal4), def("emit_signal", &emit_signal5);
}

// ---------------------------------------------------------------------------
// Signal properties

luabind::object lq_signal_get(lua_State* L, const QObject* obj, const char* signature)
{
    const QLuaSlot* slot = get_slot(obj, signature);
    if (slot)
        slot->target().push(L);
    else
        lua_pushnil(L);
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

void lq_signal_set(QObject* obj, const luabind::object& value, const char* signature)
{
    if (QLuaSlot* slot = get_slot(obj, signature)) {
        slot->setTarget(lq_hold(value));
        return;
    }
    lua_State* L = value.interpreter();
    if (!L)
        return;
    // The object's own value, in case the signature names no signal of its
    // class and the connection asks for a script method.
    lq_detail::push_object<QObject>(L, obj);
    const luabind::object self(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    sigfunc_connect(obj, self, signature, value);
}

bool lq_connections_ending()
{
    return NestedConnection::ending();
}
