#pragma once

// Frames and the dialog classes for Lua.

#include "lua_qobject.h"

#include <QFrame>

// `frame{...}`: the Widget keys only; a frame has none of its own.
QFrame* lqframe_init(QFrame* frame, const luabind::object& table);

luabind::scope lqframe();
