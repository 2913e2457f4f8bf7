#pragma once

// One Lua state per test, with the standard libraries, luabind and whatever
// scopes the test registers; helpers to evaluate an expression or run a
// chunk and read its error.

#include <QString>

#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

extern "C++" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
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
    ~LuaFixture() { close(); }
    LuaFixture(const LuaFixture&) = delete;
    LuaFixture& operator=(const LuaFixture&) = delete;

    void add(luabind::scope s) { luabind::module(L)[s]; }

    void close()
    {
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
        if (luaL_loadbuffer(L, bytes.constData(), size_t(bytes.size()), "test")
            || lua_pcall(L, 0, 0, 0)) {
            const char* text = lua_tostring(L, -1);
            error = text ? QString::fromLatin1(text) : QStringLiteral("(error without text)");
        }
        lua_settop(L, top);
        return error;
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

    // `tostring` of the value of `expression`, or "error:" and the error.
    QString text(const QString& expression)
    {
        const luabind::object v = eval(expression);
        if (!lastError.isEmpty())
            return "error:" + lastError;
        lua_getglobal(L, "tostring");
        v.push(L);
        lua_call(L, 1, 1);
        const QString t = QString::fromLatin1(lua_tostring(L, -1));
        lua_pop(L, 1);
        return t;
    }

    lua_State* L;
    QString lastError;
};
