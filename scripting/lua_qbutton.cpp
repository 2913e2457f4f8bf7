#include "lua_qbutton.h"

#include "lua_qevent.h"
#include "lua_qpainter.h"
#include "lua_qslot.h"

#include <QMenu>
#include <QPaintEvent>
#include <QPointer>

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/iterator_policy.hpp>
#include <luabind/make_function.hpp>
#include <luabind/return_reference_to_policy.hpp>

setter_map<QAbstractButton> lqab_set_map;
setter_map<QPushButton> lqpb_set_map;
setter_map<QRadioButton> lqrb_set_map;
setter_map<QCheckBox> lqcb_set_map;
setter_map<QButtonGroup> lqbg_set_map;

LQ_SIGNAL_PROPERTY(ab, QAbstractButton, clicked, "clicked()")
LQ_SIGNAL_PROPERTY(ab, QAbstractButton, pressed, "pressed()")
LQ_SIGNAL_PROPERTY(ab, QAbstractButton, released, "released()")
LQ_SIGNAL_PROPERTY(ab, QAbstractButton, toggled, "toggled(bool)")

// ---------------------------------------------------------------------------
// The painting button

QAbstractButtonWrap::QAbstractButtonWrap(QWidget* parent)
    : QAbstractButton(parent)
{
}

QAbstractButtonWrap::~QAbstractButtonWrap() = default;

void QAbstractButtonWrap::attach(lua_State* L)
{
    m_state = lq_state_token(L);
    // The weak reference to the Lua value lives in the state's registry and
    // must go while the state is open; a button that outlives its state (a
    // child of a window the script did not make) then refers to nothing.
    QPointer<QAbstractButtonWrap> self(this);
    lq_at_close(L, [self] {
        if (self) {
            luabind::weak_ref gone;
            gone.swap(luabind::detail::wrap_access::ref(*self.data()));
        }
    });
}

void QAbstractButtonWrap::paintEvent(QPaintEvent* event)
{
    if (!m_state.callable())
        return;
    lua_State* L = m_state.state();
    const int top = lua_gettop(L);
    const auto valid = std::make_shared<bool>(true);
    {
        lq_toolkit_working painting(this);
        lq_call_from_toolkit(L, [&] { callPaint(L, event, valid); });
    }
    // What the script's painter painted on may go with the event.
    lq_end_painting_on(this);
    *valid = false;
    lua_settop(L, top);
}

void QAbstractButtonWrap::callPaint(
    lua_State* L, QPaintEvent* event, const std::shared_ptr<bool>& valid)
{
    using namespace luabind::detail;
    wrap_access::ref(*this).get(L);
    const int self = lua_gettop(L);
    // Collected while a parent keeps the button: no class is left to ask.
    object_rep* rep = lua_isnil(L, self) ? nullptr : get_instance(L, self);
    if (!rep)
        return;
    // The class's own table only: a value stored on the object is no method.
    // A bound native function there means the class's default.
    rep->crep()->get_table(L);
    lua_pushliteral(L, "paintEvent");
    lua_rawget(L, -2);
    if (luabind::detail::is_luabind_function(L, -1)) {
        lua_pop(L, 1);
        rep->crep()->get_default_table(L);
        lua_pushliteral(L, "paintEvent");
        lua_rawget(L, -2);
    }
    if (lua_isnil(L, -1))
        throw std::runtime_error("Attempt to call nonexistent function");
    lua_pushvalue(L, self);
    lq_push_event<QPaintEvent>(L, event, valid);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        throw std::runtime_error(lq_error_text(L, -1, "(error object is not a string)"));
    }
}

// ---------------------------------------------------------------------------
// Table initialisers

QAbstractButton* lqab_init(QAbstractButton* button, const luabind::object& table)
{
    lq_general_init(button, table, lqab_set_map);
    lqwidget_init(button, table);
    return button;
}

QPushButton* lqpb_init(QPushButton* button, const luabind::object& table)
{
    lqab_init(button, table);
    return lq_general_init(button, table, lqpb_set_map);
}

QRadioButton* lqrb_init(QRadioButton* button, const luabind::object& table)
{
    lqab_init(button, table);
    return lq_general_init(button, table, lqrb_set_map);
}

QCheckBox* lqcb_init(QCheckBox* box, const luabind::object& table)
{
    lqab_init(box, table);
    return lq_general_init(box, table, lqcb_set_map);
}

QButtonGroup* lqbg_init(QButtonGroup* group, const luabind::object& table)
{
    lq_general_init(group, table, lqbg_set_map);
    if (luabind::type(table) != LUA_TTABLE)
        return group;
    // Keys play no part; a value that is no live button is passed over.
    for (luabind::iterator it(table), end; it != end; ++it) {
        const luabind::object value = *it;
        if (luabind::type(value) != LUA_TUSERDATA)
            continue;
        try {
            if (const auto button = luabind::object_cast_nothrow<QAbstractButton*>(value)) {
                if (*button)
                    group->addButton(*button);
            }
        } catch (...) {
        }
    }
    return group;
}

int lqbuttongroup_button_count(QButtonGroup* group)
{
    return int(group->buttons().size());
}

QAbstractButton* lqbuttongroup_button_at(QButtonGroup* group, int index)
{
    const QList<QAbstractButton*> buttons = group->buttons();
    return index >= 0 && index < buttons.size() ? buttons.at(index) : nullptr;
}

namespace {

int QCheckBox_checkState(QCheckBox* box)
{
    return int(box->checkState());
}

void QCheckBox_setCheckState(QCheckBox* box, int state)
{
    box->setCheckState(lq_enum<Qt::CheckState>(state));
}

void addButton(QButtonGroup* group, QAbstractButton* button)
{
    group->addButton(lq_not_nil(button, "addButton", "a button"));
}

void addButtonWithId(QButtonGroup* group, QAbstractButton* button, int id)
{
    group->addButton(lq_not_nil(button, "addButton", "a button"), id);
}

void removeButton(QButtonGroup* group, QAbstractButton* button)
{
    group->removeButton(lq_not_nil(button, "removeButton", "a button"));
}

} // namespace

// ---------------------------------------------------------------------------
// Registration

luabind::scope lqabstractbutton()
{
    using namespace luabind;
    using B = QAbstractButton;
    // No table constructor and no `__call` of its own: `obj{...}` takes
    // Widget's and applies the Widget keys only.
    return myclass_<B, bases<QWidget>, QAbstractButtonWrap, lq_ptr<B>>(
        "AbstractButton", &lqab_set_map)
        .kinds(lq_kind::looks, { "autoExclusive", "checkable", "checked", "down", "text" })
        .kinds(lq_kind::handlers, { "clicked", "pressed", "released", "toggled" })
        // The toolkit's map of shortcuts.
        .kinds(lq_kind::places, { "shortcut" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        ._property("autoExclusive", &B::autoExclusive, &B::setAutoExclusive)
        ._property("checkable", &B::isCheckable, &B::setCheckable)
        ._property("checked", &B::isChecked, &B::setChecked)
        ._property("down", &B::isDown, &B::setDown)
        ._property("text", &B::text, &B::setText)
        .property("clicked", &lqab_get_clicked, &lqab_set_clicked)
        .property("pressed", &lqab_get_pressed, &lqab_set_pressed)
        .property("released", &lqab_get_released, &lqab_set_released)
        .property("toggled", &lqab_get_toggled, &lqab_set_toggled)
        // A copy either way; no table key (and so last: the chain goes on
        // as luabind's own class).
        .luabind::class_<B, bases<QWidget>, QAbstractButtonWrap, lq_ptr<B>>::property(
            "shortcut", &B::shortcut, &B::setShortcut);
}

luabind::scope lqcheckbox()
{
    using namespace luabind;
    using C = QCheckBox;
    return myclass_<C, bases<QAbstractButton>, lq_ptr<C>>("CheckBox", &lqcb_set_map)
        .kinds(lq_kind::looks, { "tristate", "checkState" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<const QString&>())
        .def(constructor<const QString&, QWidget*>())
        .def("__call", &lqcb_init, return_reference_to(_1))
        .def("__init", &table_init_general<C, &lqcb_init>)
        ._property("tristate", &C::isTristate, &C::setTristate)
        .luabind::class_<C, bases<QAbstractButton>, lq_ptr<C>>::property(
            "checkState", &QCheckBox_checkState, &QCheckBox_setCheckState);
}

luabind::scope lqpushbutton()
{
    using namespace luabind;
    using P = QPushButton;
    return myclass_<P, bases<QAbstractButton>, lq_ptr<P>>("PushButton", &lqpb_set_map)
        .kinds(lq_kind::looks, { "default", "flat", "autoDefault" })
        .kinds(lq_kind::places, { "menu" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<const QString&>())
        .def(constructor<const QString&, QWidget*>())
        .def("__call", &lqpb_init, return_reference_to(_1))
        .def("__init", &table_init_general<P, &lqpb_init>)
        ._property("default", &P::isDefault, &P::setDefault)
        ._property("flat", &P::isFlat, &P::setFlat)
        ._property("autoDefault", &P::autoDefault, &P::setAutoDefault)
        // Scripts have no menus: nil reads and clears; a button with a menu
        // cannot be read.
        .luabind::class_<P, bases<QAbstractButton>, lq_ptr<P>>::property(
            "menu", &P::menu, &P::setMenu);
}

luabind::scope lqradionbutton()
{
    using namespace luabind;
    using R = QRadioButton;
    return myclass_<R, bases<QAbstractButton>, lq_ptr<R>>("RadioButton", &lqrb_set_map)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<const QString&>())
        .def(constructor<const QString&, QWidget*>())
        .def("__call", &lqrb_init, return_reference_to(_1))
        .def("__init", &table_init_general<R, &lqrb_init>);
}

luabind::scope lqbuttongroup()
{
    using namespace luabind;
    using G = QButtonGroup;
    return myclass_<G, bases<QObject>, lq_ptr<G>>("ButtonGroup", &lqbg_set_map)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__call", &lqbg_init, return_reference_to(_1))
        .def("__init", &table_init_general<G, &lqbg_init>)
        ._property("exclusive", &G::exclusive, &G::setExclusive)
        .def("addButton", &addButton)
        .def("addButton", &addButtonWithId)
        .def("removeButton", &removeButton)
        .def("button", &G::button)
        .def("buttonCount", &lqbuttongroup_button_count)
        .def("buttonAt", &lqbuttongroup_button_at)
        .def("checkedButton", &G::checkedButton)
        .def("checkedId", &G::checkedId)
        .def("setId", &G::setId)
        .def("id", &G::id);
}

luabind::scope lqkeysequence()
{
    using namespace luabind;
    using K = QKeySequence;
    // One number is a key code. The toolkit's standard-key form would take
    // the same Lua values and make every such call ambiguous, so it is not
    // offered.
    return class_<K>("KeySequence")
        .def(constructor<>())
        .def(constructor<const K&>())
        .def(constructor<const QString&>())
        .def(constructor<int>())
        .def(constructor<int, int>())
        .def(constructor<int, int, int>())
        .def(constructor<int, int, int, int>());
}
