#pragma once

#include <luabind/lua_include.hpp>

// Puts the GUI part of the script interface into a new state: sets `__pL`,
// registers luabind's class information, then every class (each base before
// the classes derived from it) and the global functions.
void register_classes(lua_State* L);
