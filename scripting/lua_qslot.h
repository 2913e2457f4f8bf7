#pragma once

// Toolkit signals reaching Lua code. A QLuaSlot holds one Lua value (its
// target) and the signature of the signal it serves; its `general_slot`s turn
// the signal's arguments into Lua values and call the target. An object keeps
// at most one slot per signature, in a dynamic property named by the
// normalised signature; on that store sit the signal properties of the class
// bindings, the global `connect`, and the signals scripts declare themselves
// and emit with `emit_signal`.
//
// A slot calls its target only in the target's own state, only while that
// state is open and no script-made object is being deleted by it; once the
// state is closed the slot calls and releases nothing. A target that fails
// (raises, or names a method its object lacks) is reported as every failure
// of script code the toolkit calls is (lq_keep_error).

#include "lua_qobject.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QListWidgetItem>
#include <QMetaType>
#include <QMouseEvent>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTableWidgetItem>
#include <QTime>
#include <QTreeWidgetItem>
#include <QWidget>

// How the last owner of a lite_ptr lets its object go.
template<class T> struct lite_ptr_deleter {
    static void destroy(T* object) { delete object; }
};

// A counted owning pointer with a plain (unlocked) count: GUI thread only.
template<class T> class lite_ptr
{
public:
    lite_ptr() = default;
    // Takes a newly made object: the count starts at 1.
    explicit lite_ptr(T* object)
        : m_count(object ? new int(1) : nullptr)
        , m_ptr(object)
    {
    }
    lite_ptr(const lite_ptr& other)
        : m_count(other.m_count)
        , m_ptr(other.m_ptr)
    {
        if (m_count)
            ++*m_count;
    }
    lite_ptr& operator=(const lite_ptr& other)
    {
        // The new pair first: assigning a pointer to itself keeps its object.
        int* count = other.m_count;
        T* object = other.m_ptr;
        if (count)
            ++*count;
        release();
        m_count = count;
        m_ptr = object;
        return *this;
    }
    ~lite_ptr() { release(); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    int use_count() const { return m_count ? *m_count : 0; }

    void release()
    {
        int* count = m_count;
        T* object = m_ptr;
        m_count = nullptr;
        m_ptr = nullptr;
        if (count && --*count <= 0) {
            delete count;
            if (object)
                lite_ptr_deleter<T>::destroy(object);
        }
    }

private:
    int* m_count = nullptr;
    T* m_ptr = nullptr;
};

// The Lua value `value` kept beyond the call that passed it.
QLuaHeldValue lq_hold(const luabind::object& value);

class QLuaSlot : public QObject
{
    Q_OBJECT
public:
    // A slot without a target: the source of a signal a script declared.
    QLuaSlot(const QString& signature, bool deleteAfterCall);
    // `target` is called for each signal; `name` is the signature's text
    // before its first "(".
    QLuaSlot(const QLuaHeldValue& target, const QString& signature, bool deleteAfterCall);
    ~QLuaSlot() override;

    // "1general_slot" / "2general_signal" followed by the signature from its
    // first "(" on (the whole signature when it has none).
    QByteArray slot() const;
    QByteArray signal() const;

    const QLuaHeldValue& target() const { return m_target; }
    void setTarget(const QLuaHeldValue& target) { m_target = target; }
    QString name() const { return QString::fromLatin1(m_name); }
    QString signature() const { return m_signature; }
    // One of its slots is calling Lua right now (nested calls count too).
    bool inCall() const { return m_calls > 0; }

    void emit_gen_signal();
    void emit_gen_signal(const QString& value);
    void emit_gen_signal(int value);

signals:
    void general_signal();
    void general_signal(char);
    void general_signal(short);
    void general_signal(int);
    void general_signal(bool);
    void general_signal(QString);

public slots:
    void general_slot();
    void general_slot(char);
    void general_slot(short);
    void general_slot(int);
    void general_slot(double);
    void general_slot(bool);
    void general_slot(const QString&);
    void general_slot(QListWidgetItem*);
    void general_slot(QListWidgetItem*, QListWidgetItem*);
    void general_slot(QTreeWidgetItem*);
    void general_slot(QTreeWidgetItem*, QTreeWidgetItem*);
    void general_slot(QTreeWidgetItem*, int);
    void general_slot(int, int);
    void general_slot(int, int, int, int);
    void general_slot(QTableWidgetItem*);
    void general_slot(QTableWidgetItem*, QTableWidgetItem*);
    void general_slot(qint64);
    void general_slot(const QDate&);
    void general_slot(const QTime&);
    void general_slot(const QDateTime&);
    void general_slot(QWidget*, QWidget*);
    void general_slot(QWidget*);
    void general_slot(int, bool);
    void general_slot(qint64, qint64);
    void general_slot(int, const QString&);
    void general_slot(const QSize&);
    void general_slot(Qt::Orientation);
    void general_slot(const QMouseEvent*);

private:
    template<class... A> void invoke(const A&... args);
    template<class... A> void dispatch(const A&... args);

    QLuaHeldValue m_target;
    QByteArray m_name;
    QString m_signature;
    bool m_deleteAfterCall = false;
    int m_calls = 0;
};

// A slot released while its own Lua call runs goes once the call is over.
template<> struct lite_ptr_deleter<QLuaSlot> {
    static void destroy(QLuaSlot* slot)
    {
        if (slot->inCall())
            slot->deleteLater();
        else
            delete slot;
    }
};

using auto_slot = lite_ptr<QLuaSlot>;
Q_DECLARE_METATYPE(auto_slot)

// The store: at most one slot per object and normalised signature.

// The stored slot, or null; creates nothing.
QLuaSlot* get_slot(const QObject* obj, const char* signature);
// The stored slot; when there is none, a new one stored with `receiver` (the
// Lua value of a script method's object) as its target.
QLuaSlot* get_slot(QObject* obj, const luabind::object& receiver, const char* signature);
// A new slot for `target` that is stored nowhere; the caller owns it.
QLuaSlot* get_slot(const luabind::object& target);
// The stored slot with `target` as its new target, or a new one stored.
QLuaSlot* set_slot(QObject* obj, const luabind::object& target, const char* signature);
// The stored slot, or a new one without a target, stored.
QLuaSlot* get_signal(QObject* obj, const char* signature);

// Connects the signal of `obj` to a Lua function or table; a signal the
// object lacks is declared by the script, and `self` (the object's Lua
// value) must have a function member of that name. False for any other
// target, with nothing stored.
bool sigfunc_connect(
    QObject* obj, const luabind::object& self, const char* signal, const luabind::object& target);

// True, or raises (as std::runtime_error) when `value`, argument `position`
// of the call, is no object or has no function member `name`.
bool checkMember(const luabind::object& value, int position, const char* name);

// The global functions `connect` and `emit_signal`.
luabind::scope lqslot_globals();

// Whether the script's connections nested in one another went past their
// limit, and every delivery nested in the chain's first ends at once: what
// such a delivery asked to run later (a text edit's change waiting for a
// clear) is dropped too.
bool lq_connections_ending();

// The accessor pair of a signal property: reading gives the stored slot's
// target (nil without a slot); writing replaces the target of the stored
// slot, whatever the value, or else connects a new one.
luabind::object lq_signal_get(lua_State* L, const QObject* obj, const char* signature);
void lq_signal_set(QObject* obj, const luabind::object& value, const char* signature);

// Defines lq<prefix>_get_<name> and lq<prefix>_set_<name> for the signal
// `signature` of class T; registered with myclass_::property they make
// `name` a table key that takes any Lua value.
#define LQ_SIGNAL_PROPERTY(prefix, T, name, signature)                                             \
    inline luabind::object lq##prefix##_get_##name(lua_State* L, const T* obj)                     \
    {                                                                                              \
        return lq_signal_get(L, obj, signature);                                                   \
    }                                                                                              \
    inline void lq##prefix##_set_##name(T* obj, const luabind::object& value)                      \
    {                                                                                              \
        lq_signal_set(obj, value, signature);                                                      \
    }
