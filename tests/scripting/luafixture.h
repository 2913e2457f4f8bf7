#pragma once

// One Lua state per test, with the standard libraries, luabind and whatever
// scopes the test registers; helpers to evaluate an expression or run a
// chunk and read its error.

#include "scripting/lua_lifetime.h"

#include <QString>
#include <QTest>

#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

extern "C++" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

// Opens a state as the script host does: finalisers run as its own.
inline void openAsHost(lua_State* L)
{
    lq_open_state(L, &luaL_openlibs);
}

// Lua that gives `target` a filter running `during` once, on the first
// event of type `event`: `ran` tells it ran, `err` keeps its error.
inline QString filterOnce(const QString& target, int event, const QString& during)
{
    return target + ".eventFilter = function(o, e)\n"
                    "  if e.type == " + QString::number(event) + " and not ran then\n"
                    "    ran = true\n"
                    "    local ok, e = pcall(function() " + during + " end)\n"
                    "    if not ok then err = tostring(e) end\n"
                    "  end\n"
                    "  return false\n"
                    "end\n";
}

class LuaFixture
{
public:
    LuaFixture()
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
        luabind::open(L);
    }
    // A state that `open` opens instead (as the script host opens its own),
    // and that `beginClose` prepares for lua_close.
    LuaFixture(void (*open)(lua_State*), void (*beginClose)(lua_State*))
        : L(luaL_newstate())
        , m_beginClose(beginClose)
    {
        open(L);
    }
    // A state opened as the script host opens its own: its finalisers run
    // as the host's do.
    struct Host {
    };
    explicit LuaFixture(Host)
        : LuaFixture(&openAsHost, &lq_begin_close)
    {
    }
    ~LuaFixture() { close(); }
    LuaFixture(const LuaFixture&) = delete;
    LuaFixture& operator=(const LuaFixture&) = delete;

    void add(luabind::scope s) { luabind::module(L)[s]; }

    void close()
    {
        if (L && m_beginClose)
            m_beginClose(L);
        if (L)
            lua_close(L);
        L = nullptr;
    }

    // Runs `code`; the error message, or an empty text when it ran.
    QString run(const QString& code)
    {
        const QByteArray bytes = code.toLatin1();
        const int top = lua_gettop(L);
        QString error;
        // As the script host runs a script.
        const lq_script_run scriptRun;
        if (luaL_loadbuffer(L, bytes.constData(), size_t(bytes.size()), "test")
            || lua_pcall(L, 0, 0, 0)) {
            const char* text = lua_tostring(L, -1);
            error = text ? QString::fromLatin1(text) : QStringLiteral("(error without text)");
        }
        lua_settop(L, top);
        return error;
    }

    // Defines the Lua function ordered(first, later): a table of the entries
    // of both tables whose traversal (`next`) visits every key of `first`
    // before any key of `later`, padded with keys no class knows; nil when
    // no padding tried gives that order.
    void defineOrdered()
    {
        run(R"(
function ordered(first, later)
    for pads = 0, 200 do
        for _, firstIn in ipairs({ true, false }) do
            local t = {}
            for i = 1, pads do t['pad' .. i] = i end
            local function put(entries) for k, v in pairs(entries) do t[k] = v end end
            if firstIn then put(first) put(later) else put(later) put(first) end
            local seenLater, fits = false, true
            for k in pairs(t) do
                if later[k] ~= nil then
                    seenLater = true
                elseif first[k] ~= nil and seenLater then
                    fits = false
                    break
                end
            end
            if fits then return t end
        end
    end
end)");
    }

    // The value of `expression`; nil when it failed (see lastError).
    luabind::object eval(const QString& expression)
    {
        const QByteArray bytes = ("return " + expression).toLatin1();
        const int top = lua_gettop(L);
        lastError.clear();
        luabind::object result;
        if (luaL_loadbuffer(L, bytes.constData(), size_t(bytes.size()), "test")
            || lua_pcall(L, 0, 1, 0)) {
            lastError = QString::fromLatin1(lua_tostring(L, -1));
            lua_settop(L, top);
            return luabind::object();
        }
        result = luabind::object(luabind::from_stack(L, -1));
        lua_settop(L, top);
        return result;
    }

    // The value of `expression` as tostring shows it; "nil:" and the error
    // when it is nil or failed.
    QString shown(const QString& expression)
    {
        const luabind::object v = eval(expression);
        if (luabind::type(v) == LUA_TNIL)
            return "nil:" + lastError;
        return tostringOf(v);
    }

    // The value of `expression` as an integer; -99999 for any other value.
    int number(const QString& expression)
    {
        const luabind::object v = eval(expression);
        return luabind::type(v) == LUA_TNUMBER ? luabind::object_cast<int>(v) : -99999;
    }

    // True only for the boolean true.
    bool truth(const QString& expression)
    {
        const luabind::object v = eval(expression);
        return luabind::type(v) == LUA_TBOOLEAN && luabind::object_cast<bool>(v);
    }

    // Lua's tostring of the value, or "error:" and the message.
    QString text(const QString& expression)
    {
        const luabind::object v = eval(expression);
        if (!lastError.isEmpty())
            return "error:" + lastError;
        return tostringOf(v);
    }

    // The bound object that `expression` gives.
    template<class T> T* object(const QString& expression)
    {
        return luabind::object_cast<T*>(eval(expression));
    }

    QString tostringOf(const luabind::object& v)
    {
        lua_getglobal(L, "tostring");
        v.push(L);
        lua_call(L, 1, 1);
        const QString t = QString::fromLatin1(lua_tostring(L, -1));
        lua_pop(L, 1);
        return t;
    }

    lua_State* L;
    QString lastError;

private:
    void (*m_beginClose)(lua_State*) = nullptr;
};

// Makes an object of `constructor` from the entries of `values` and `limits`
// in one table whose traversal visits the values first, then from one that
// visits the limits first, each through the table constructor and through
// the call form on an object made without a table: `check` holds every
// time. `S` is the test's fixture, with its classes registered.
template<class S>
void checkValuesBeforeLimits(
    const QString& constructor, const QString& values, const QString& limits, const QString& check)
{
    for (const bool valueFirst : { true, false }) {
        S s;
        s.defineOrdered();
        const QString tables = valueFirst ? values + ", " + limits : limits + ", " + values;
        QCOMPARE(s.run("t = ordered(" + tables + ")"), QString());
        QVERIFY2(s.truth("t ~= nil"), "no traversal order of the kind asked");
        QCOMPARE(s.run("o = " + constructor + "(t)"), QString());
        QVERIFY2(s.truth(check), qPrintable(QString("%1 %2").arg(valueFirst).arg(check)));
        QCOMPARE(s.run("o = " + constructor + "(); o(t)"), QString());
        QVERIFY2(s.truth(check), qPrintable(QString("%1 %2").arg(valueFirst).arg(check)));
    }
}
