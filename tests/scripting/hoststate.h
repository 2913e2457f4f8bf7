#pragma once

// A Lua state opened as the script host opens its own, with every class the
// host registers.

#include "luafixture.h"
#include "scripting/lua_register.h"

#include <QWidget>

class HostState : public LuaFixture
{
public:
    HostState()
        : LuaFixture(&openAsHost, &lq_begin_close)
    {
        register_classes(L);
    }
    QWidget* widget(const QString& expression)
    {
        return qobject_cast<QWidget*>(luabind::object_cast<QObject*>(eval(expression)));
    }
};
