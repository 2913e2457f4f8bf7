#pragma once

// Timers for Lua: "Timer" with its `timeout` signal property, and
// `Timer.singleShot`, which calls a Lua value once after a delay.

#include "lua_qobject.h"
#include "lua_qslot.h"

#include <QTimer>

LQ_SIGNAL_PROPERTY(timer, QTimer, timeout, "timeout()")

// Calls `target` once, without arguments, `milliseconds` after the event
// loop next runs; never during this call. A negative delay calls nothing.
void lqtimer_singleShot(int milliseconds, const luabind::object& target);

luabind::scope lqtimer();
