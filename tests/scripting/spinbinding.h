#pragma once

// "Spin": a spin box bound for the tests with its value and the signal
// property valueChanged, through the same framework as the widget bindings.

#include "scripting/lua_qobject.h"
#include "scripting/lua_qslot.h"

#include <QSpinBox>

#include <luabind/return_reference_to_policy.hpp>

inline setter_map<QSpinBox> spin_set_map;

LQ_SIGNAL_PROPERTY(testspin, QSpinBox, valueChanged, "valueChanged(int)")

inline QSpinBox* testspin_init(QSpinBox* spin, const luabind::object& table)
{
    lqwidget_init(spin, table);
    return lq_general_init(spin, table, spin_set_map);
}

inline void spinSetValue(QSpinBox* spin, int value)
{
    spin->setValue(value);
}

inline luabind::scope testSpin()
{
    using namespace luabind;
    return myclass_<QSpinBox, bases<QWidget>, lq_ptr<QSpinBox>>("Spin", &spin_set_map)
        .def(constructor<>())
        .def("__call", &testspin_init, return_reference_to(_1))
        .def("__init", &table_init_general<QSpinBox, &testspin_init>)
        .def("setValue", &spinSetValue)
        .property("value", &QSpinBox::value, &spinSetValue)
        .property("valueChanged", &lqtestspin_get_valueChanged, &lqtestspin_set_valueChanged);
}
