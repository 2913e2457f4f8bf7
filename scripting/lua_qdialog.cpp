#include "lua_qdialog.h"

#include <luabind/return_reference_to_policy.hpp>

QFrame* lqframe_init(QFrame* frame, const luabind::object& table)
{
    lqwidget_init(frame, table);
    return frame;
}

luabind::scope lqframe()
{
    using namespace luabind;
    // The window-flags form stays registered as the toolkit offers it, but no
    // Lua value converts to flags, so it never matches.
    return class_<QFrame, bases<QWidget>, lq_ptr<QFrame>>("Frame")
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<QWidget*, Qt::WindowFlags>())
        .def("__call", &lqframe_init, return_reference_to(_1))
        .def("__init", &table_init_general<QFrame, &lqframe_init>);
}
