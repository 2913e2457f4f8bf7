#pragma once

// Buttons, button groups and key sequences for Lua. A script may derive its
// own class from AbstractButton and paint it in Lua: the button made by
// AbstractButton's constructors calls the class's `paintEvent`.

#include "lua_qobject.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>

#include <luabind/wrapper_base.hpp>

class QPaintEvent;

// The button of AbstractButton's constructors: everything is the toolkit
// button's own but painting, which calls `paintEvent(self, event)` of the
// Lua class of the value it was made for. That call comes from inside the
// toolkit: a missing or failing method paints nothing and is kept as the
// state's pending error, which the script's call into the toolkit (a
// dialog's exec, say) raises when it returns. Nothing is called once the
// state is closed, and the button's Lua value is only looked at while it is
// alive.
class QAbstractButtonWrap : public QAbstractButton, public luabind::wrap_base
{
public:
    explicit QAbstractButtonWrap(QWidget* parent = nullptr);
    ~QAbstractButtonWrap() override;

    // Ties the button to the state of the Lua value it is being made for.
    void attach(lua_State* L);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void callPaint(lua_State* L, QPaintEvent* event, const std::shared_ptr<bool>& valid);

    lq_state_token m_state;
};

extern setter_map<QAbstractButton> lqab_set_map;
extern setter_map<QPushButton> lqpb_set_map;
extern setter_map<QRadioButton> lqrb_set_map;
extern setter_map<QCheckBox> lqcb_set_map;
extern setter_map<QButtonGroup> lqbg_set_map;

// The button keys, then the Widget keys: what every button class's table
// initialiser runs before its own keys.
QAbstractButton* lqab_init(QAbstractButton* button, const luabind::object& table);
QPushButton* lqpb_init(QPushButton* button, const luabind::object& table);
QRadioButton* lqrb_init(QRadioButton* button, const luabind::object& table);
QCheckBox* lqcb_init(QCheckBox* box, const luabind::object& table);
// `exclusive`, then every button among the table's values.
QButtonGroup* lqbg_init(QButtonGroup* group, const luabind::object& table);

int lqbuttongroup_button_count(QButtonGroup* group);
QAbstractButton* lqbuttongroup_button_at(QButtonGroup* group, int index);

luabind::scope lqabstractbutton();
luabind::scope lqcheckbox();
luabind::scope lqpushbutton();
luabind::scope lqradionbutton();
luabind::scope lqbuttongroup();
luabind::scope lqkeysequence();

namespace luabind::detail {
// AbstractButton's constructors make the painting button, held like every
// toolkit object a script makes.
template<class Signature> struct construct<QAbstractButtonWrap, lq_ptr<QAbstractButton>, Signature> {
    template<class... A> void operator()(const argument& self, A&&... args) const
    {
        using holder_type = pointer_holder<lq_ptr<QAbstractButton>, QAbstractButton>;
        lua_State* L = self.interpreter();
        object_rep* rep = lq_constructing<QAbstractButton>(self);
        std::unique_ptr<QAbstractButtonWrap> instance(
            lq_make<QAbstractButtonWrap>(std::forward<A>(args)...));
        lq_detail::made_class(L, typeid(lq_made<QAbstractButtonWrap>), typeid(QAbstractButtonWrap));
        inject_backref(L, instance.get(), instance.get());
        instance->attach(L);
        QAbstractButtonWrap* naked = instance.get();
        lq_ptr<QAbstractButton> held(L, naked);
        instance.release();
        void* storage = rep->allocate(sizeof(holder_type));
        rep->set_instance(new (storage)
                holder_type(std::move(held), registered_class<QAbstractButtonWrap>::id, naked));
    }
};
} // namespace luabind::detail
