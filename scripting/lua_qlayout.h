#pragma once

// The toolkit's layouts for Lua: "Layout" (whose objects are layouts written
// in Lua), "BoxLayout", "VBoxLayout", "HBoxLayout", "StackedLayout",
// "GridLayout", "FormLayout" and "SpacerItem".
//
// Every layout a script makes is held like any toolkit object (lq_ptr): its
// value deletes it only while it has no parent widget or parent layout, so a
// layout set on a widget or put into another layout goes exactly once, with
// that parent, or when the state closes.

#include "lua_qobject.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QSpacerItem>
#include <QStackedLayout>

#include <luabind/wrapper_base.hpp>

// A layout whose sizes and items are answered by the members of its Lua
// object (a script class derived from "Layout").
//
// The toolkit calls these operations from deep inside its layout code, often
// from the event loop, and that code is not written to be left by an
// exception. A member that fails (missing, raising, or answering the wrong
// kind of value) therefore gives a neutral answer here: no item, 0, false,
// an empty layout, zero sizes and an unbounded maximum size. Its message is
// kept as the state's pending error, raised when the script's own call into
// the toolkit returns. Nothing is forwarded once the state is closing or
// closed, or once the Lua object is gone.
class QLayoutWarp : public QLayout, public luabind::wrap_base
{
public:
    QLayoutWarp() = default;
    explicit QLayoutWarp(QWidget* parent);
    ~QLayoutWarp() override;

    // The state of the script that made it; set once its Lua object exists.
    void attach(lua_State* L);

    void invalidate() override;
    void addItem(QLayoutItem* item) override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    // The item form is the toolkit's own: it walks itemAt.
    using QLayout::indexOf;
    int indexOf(const QWidget* widget) const override;
    int count() const override;
    bool isEmpty() const override;
    QLayout* layout() override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    // Const since Qt 6: a non-const form would override nothing.
    QWidget* widget() const override;
    QSpacerItem* spacerItem() override;

    // What the Lua object last answered as its layout, without asking it
    // again (null when it answered none, or an answer that was refused).
    QLayout* answeredLayout() const { return m_answer; }

private:
    template<class R, class Push, class Take>
    R forward(const char* name, R neutral, Push push, Take take) const;
    int luaCount() const;

    lq_state_token m_token;
    QPointer<QLayout> m_answer;
};

extern setter_map<QLayout> lqlayout_set_map;
extern setter_map<QVBoxLayout> lqvboxlayout_set_map;
extern setter_map<QHBoxLayout> lqhboxlayout_set_map;
extern setter_map<QStackedLayout> lqstacklayout_set_map;
extern setter_map<QGridLayout> lqgridlayout_set_map;
extern setter_map<QFormLayout> lqformlayout_set_map;

// Registration, one Lua class each, in this order of registering.
luabind::scope lqlayout();
luabind::scope lqstatckedlayout();
luabind::scope lqformlayout();
luabind::scope lqgridlayout();
luabind::scope lqboxlayout();
luabind::scope lqvboxlayout();
luabind::scope lqhboxlayout();
luabind::scope lqspaceritem();

// Table initialisers.
QLayout* lqlayout_init(QLayout* layout, const luabind::object& table);
QVBoxLayout* lqvboxlayout_init(QVBoxLayout* layout, const luabind::object& table);
QHBoxLayout* lqhboxlayout_init(QHBoxLayout* layout, const luabind::object& table);
QStackedLayout* lqstacklayout_init(QStackedLayout* layout, const luabind::object& table);
QGridLayout* lqgridlayout_init(QGridLayout* layout, const luabind::object& table);
QFormLayout* lqformlayout_init(QFormLayout* layout, const luabind::object& table);

// All stretch factors of a box layout as one text, "0,1,0," for three items.
QString layoutStretch(QBoxLayout* box);
// Sets them from such a text; parts that are no integer, and values beyond
// the items, are ignored.
void setLayoutStretch(QBoxLayout* box, const QString& text);

// The toolkit refuses only a layout put into itself and a layout's own parent
// widget added to it; the other cycles hang it. These raise a Lua error
// (std::runtime_error) for every placement that would make one.
void lq_check_layout_on(QWidget* widget, QLayout* layout);
void lq_check_layout_into(QLayout* parent, QLayout* child);
void lq_check_widget_into(QLayout* layout, QWidget* widget);

namespace luabind::detail {
// "Layout()" and "Layout(parent)" make a QLayoutWarp held like every other
// layout, which learns the state of its Lua object.
template<class Signature> struct construct<QLayoutWarp, lq_ptr<QLayout>, Signature> {
    template<class... A> void operator()(const argument& self, A&&... args) const
    {
        lq_construct<QLayoutWarp>(self, std::forward<A>(args)...)->attach(self.interpreter());
    }
};
} // namespace luabind::detail
