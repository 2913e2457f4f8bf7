#include "lua_qlayout.h"

#include "lua_qheld.h"
#include "lua_qrect.h"
#include "lua_qslot.h"

#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <luabind/detail/object_rep.hpp>
#include <luabind/make_function.hpp>
#include <luabind/return_reference_to_policy.hpp>
#include <stdexcept>
#include <string>

// A box's directions, which the toolkit does not register.
template<>
struct lq_enum_values<QBoxLayout::Direction>
    : lq_enum_span<QBoxLayout::LeftToRight, QBoxLayout::BottomToTop> {
    static std::string name() { return "QBoxLayout::Direction"; }
};

setter_map<QLayout> lqlayout_set_map;
setter_map<QVBoxLayout> lqvboxlayout_set_map;
setter_map<QHBoxLayout> lqhboxlayout_set_map;
setter_map<QStackedLayout> lqstacklayout_set_map;
setter_map<QGridLayout> lqgridlayout_set_map;
setter_map<QFormLayout> lqformlayout_set_map;

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

const char* const castError = "unable to make cast";

// Calls `f` and then raises the failure a layout written in Lua kept while
// the toolkit called it during `f`.
template<class F> auto raisingAfter(lua_State* L, F&& f)
{
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        lq_raise_pending(L);
    } else {
        auto result = f();
        lq_raise_pending(L);
        return result;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Cycles the toolkit does not see

namespace {

// The layouts the toolkit walks into from `layout`: those inside a toolkit
// layout, and the one a layout written in Lua last answered as its layout
// (the toolkit lays out that one's items as the Lua layout's). The Lua
// layout is not asked: no script code runs here. `seen` keeps a walk finite.
template<class F> bool anyInner(QLayout* layout, F& visit, QSet<const QLayout*>& seen)
{
    if (!layout || seen.contains(layout))
        return false;
    seen.insert(layout);
    if (auto* lua = dynamic_cast<QLayoutWarp*>(layout)) {
        QLayout* answer = lua->answeredLayout();
        return answer && (visit(answer, nullptr) || anyInner(answer, visit, seen));
    }
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (auto* inner = dynamic_cast<QLayout*>(item)) {
            if (visit(inner, nullptr) || anyInner(inner, visit, seen))
                return true;
        } else if (QWidget* w = item ? item->widget() : nullptr; w && visit(nullptr, w)) {
            return true;
        }
    }
    return false;
}

// The widgets of `layout` and of the layouts inside it.
template<class F> bool anyWidget(QLayout* layout, F&& test)
{
    QSet<const QLayout*> seen;
    auto visit = [&test](QLayout*, QWidget* w) { return w && test(w); };
    return anyInner(layout, visit, seen);
}

// Whether the toolkit reaches `target` walking into `from`.
bool reaches(QLayout* from, const QLayout* target)
{
    if (!from || !target)
        return false;
    if (from == target)
        return true;
    QSet<const QLayout*> seen;
    auto visit = [target](QLayout* l, QWidget*) { return l == target; };
    return anyInner(from, visit, seen);
}

bool isSelfOrAncestor(QWidget* candidate, QWidget* of)
{
    return candidate == of || candidate->isAncestorOf(of);
}

} // namespace

namespace {

// A widget in a layout that no widget holds yet keeps its own owner: its
// value, or another parent. The toolkit's layout learns only of the deletion
// of its parent widget's children, so without this a widget collected first
// would stay in the layout as a dangling item.
void forgetWhenDeleted(QLayout* layout, QWidget* widget)
{
    // The guard is already clear while the layout itself is being deleted
    // (its form labels go then).
    QObject::connect(
        widget, &QObject::destroyed, layout, [guard = QPointer<QLayout>(layout), widget] {
            if (!guard)
                return;
            // Such a layout can hold the widget twice (the toolkit looks for
            // it only in the layout of its parent). A stack gives up its other
            // pages of it first: taking out the page shown shows the next,
            // which must not be the widget being destroyed, already let go of
            // by its parent.
            if (auto* stack = qobject_cast<QStackedLayout*>(guard.data())) {
                for (int i = stack->count() - 1; i >= 0; --i) {
                    if (i != stack->currentIndex() && stack->widget(i) == widget)
                        delete stack->takeAt(i);
                }
            }
            guard->removeWidget(widget);
        });
}

// Whether a layout of `widget`'s parent lays it out: the toolkit takes it
// out of there as another layout takes it.
bool laidOutInItsParent(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && parent->layout() && widget->testAttribute(Qt::WA_LaidOut);
}

} // namespace

void lq_check_widget_into(QLayout* layout, QWidget* widget)
{
    if (!layout || !widget)
        return;
    QWidget* owner = layout->parentWidget();
    // Laying it out moves it out of its owner, even when that is the
    // layout's widget already (a dialog's own button laid out again).
    lq_check_movable(widget, "a layout");
    lq_check_joins(layout, "a layout");
    if (widget->parent() != owner)
        lq_check_stays(widget, "a layout");
    if (owner && isSelfOrAncestor(widget, owner))
        fail("a widget cannot be laid out by a layout of its own or of a widget inside it");
    // The toolkit takes the widget out of the layout that lays it out at
    // once, whatever layout it joins: a move out of its window's layout.
    if (laidOutInItsParent(widget))
        lq_check_own_place(widget, "a layout");
    // The toolkit shows it later when its new owner is on screen, unless it
    // was hidden on purpose; a stacked layout shows its page at once, or
    // hides it.
    if (owner && owner->isVisible() && !qobject_cast<QStackedLayout*>(layout)
        && !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        lq_check_shown_later(widget, "a layout");
    // A layout no widget holds yet moves it nowhere else now: its widget
    // moves what it holds.
    if (owner)
        lq_before_move(widget, owner, "a layout");
}

void lq_check_layout_into(QLayout* parent, QLayout* child)
{
    if (!parent || !child)
        return;
    for (QObject* p = parent; p; p = p->parent()) {
        if (p == child)
            fail("a layout cannot be put inside itself or inside a layout it holds");
        if (p->isWidgetType())
            break;
    }
    // Also through a layout written in Lua that answered an enclosing one.
    if (reaches(child, parent))
        fail("a layout cannot be put inside itself or inside a layout it holds");
    lq_check_placement(parent, "a layout");
    if (QWidget* owner = parent->parentWidget()) {
        if (anyWidget(child, [owner](QWidget* w) { return isSelfOrAncestor(w, owner); }))
            fail("a widget cannot be laid out by a layout of its own or of a widget inside it");
        anyWidget(child, [owner](QWidget* w) {
            lq_before_move(w, owner, "a layout");
            return false;
        });
    }
}

void lq_check_layout_on(QWidget* widget, QLayout* layout)
{
    if (!widget || !layout)
        return;
    if (anyWidget(layout, [widget](QWidget* w) { return isSelfOrAncestor(w, widget); }))
        fail("a widget cannot be laid out by a layout that holds it or one of its parents");
    lq_check_placement(widget, "layout");
    anyWidget(layout, [widget](QWidget* w) {
        lq_before_move(w, widget, "layout");
        return false;
    });
}

// ---------------------------------------------------------------------------
// Layouts written in Lua

QLayoutWarp::QLayoutWarp(QWidget* parent)
    : QLayout(parent)
{
}

QLayoutWarp::~QLayoutWarp()
{
    // The toolkit may still ask while it tears the layout down.
    m_token = lq_state_token();
}

void QLayoutWarp::attach(lua_State* L)
{
    m_token = lq_state_token(L);
}

namespace {

// Pushes the argument of a forwarded call.
void pushItem(lua_State* L, QLayoutItem* item)
{
    if (!item) {
        lua_pushnil(L);
    } else if (QLayout* l = item->layout()) {
        lq_detail::push_object<QLayout>(L, l);
    } else if (QSpacerItem* s = item->spacerItem()) {
        luabind::detail::make_instance(L, s);
    } else {
        // The toolkit's item of a single widget has no Lua class.
        fail("Trying to use unregistered class");
    }
}

int takeNumber(lua_State* L)
{
    if (lua_type(L, -1) != LUA_TNUMBER)
        fail(castError);
    return int(lua_tointeger(L, -1));
}

bool takeBool(lua_State* L)
{
    if (lua_type(L, -1) != LUA_TBOOLEAN)
        fail(castError);
    return lua_toboolean(L, -1) != 0;
}

QSize takeSize(lua_State* L)
{
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        if (luabind::detail::object_rep* rep = luabind::detail::get_instance(L, -1)) {
            const auto found = rep->get_instance(luabind::detail::registered_class<QSize>::id);
            if (found.first && found.second >= 0)
                return *static_cast<QSize*>(found.first);
        }
    }
    fail(castError);
}

// No bound class is a layout item, so only nil crosses.
QLayoutItem* takeItem(lua_State* L)
{
    if (!lua_isnil(L, -1))
        fail(castError);
    return nullptr;
}

template<class T> T* takePointer(lua_State* L)
{
    if (lua_isnil(L, -1))
        return nullptr;
    luabind::object value(luabind::from_stack(L, -1));
    if (boost::optional<T*> p = luabind::object_cast_nothrow<T*>(value))
        return *p;
    fail(castError);
}

} // namespace

// One call of the member `name` of the Lua object: its class's member (or
// the bound default for a member the script did not define), called with the
// object and what `push` pushes; `take` converts the result at the top.
template<class R, class Push, class Take>
R QLayoutWarp::forward(const char* name, R neutral, Push push, Take take) const
{
    if (!m_token.callable())
        return neutral;
    lua_State* L = m_token.state();
    const int top = lua_gettop(L);
    R result = neutral;
    lq_call_from_toolkit(L, [&] {
        struct Restore {
            lua_State* L;
            int top;
            ~Restore() { lua_settop(L, top); }
        } restore { L, top };
        luabind::detail::wrap_access::ref(*this).get(L);
        luabind::detail::object_rep* self
            = lua_isnil(L, -1) ? nullptr : luabind::detail::get_instance(L, -1);
        if (!self)
            return; // the Lua object was collected: nothing answers
        const int selfIndex = lua_gettop(L);
        // Values stored on the object itself are not members.
        self->crep()->get_table(L);
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (luabind::detail::is_luabind_function(L, -1)) {
            lua_pop(L, 1);
            self->crep()->get_default_table(L);
            lua_pushstring(L, name);
            lua_rawget(L, -2);
            lua_remove(L, -2);
        }
        if (lua_isnil(L, -1))
            fail("Attempt to call nonexistent function");
        lua_pushvalue(L, selfIndex);
        const int before = lua_gettop(L);
        push(L);
        const int args = lua_gettop(L) - before + 1;
        {
            // The toolkit asks as it lays out the widget the layout is set
            // on: its window is kept while the member runs.
            const lq_toolkit_working work(this);
            if (lua_pcall(L, args, 1, 0) != 0)
                fail(lq_error_text(L, -1, "error object is not a string"));
        }
        result = take(L);
    });
    return result;
}

namespace {
void pushNothing(lua_State*)
{
}
struct Nothing {
};
} // namespace

void QLayoutWarp::invalidate()
{
    // The script's member replaces the toolkit's invalidation.
    forward<Nothing>("invalidate", Nothing(), pushNothing, [](lua_State*) { return Nothing(); });
}

void QLayoutWarp::addItem(QLayoutItem* item)
{
    // The layout owns the item it gets; nothing in Lua can keep an item, so
    // the member's success or failure leaves it to be deleted here.
    forward<Nothing>(
        "addItem", Nothing(), [item](lua_State* L) { pushItem(L, item); },
        [](lua_State*) { return Nothing(); });
    if (!item->layout())
        delete item;
}

QSize QLayoutWarp::minimumSize() const
{
    return forward<QSize>("minimumSize", QSize(0, 0), pushNothing, takeSize);
}

QSize QLayoutWarp::maximumSize() const
{
    return forward<QSize>(
        "maximumSize", QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX), pushNothing, takeSize);
}

QLayoutItem* QLayoutWarp::itemAt(int index) const
{
    return forward<QLayoutItem*>(
        "itemAt", nullptr, [index](lua_State* L) { lua_pushinteger(L, index); }, takeItem);
}

QLayoutItem* QLayoutWarp::takeAt(int index)
{
    return forward<QLayoutItem*>(
        "takeAt", nullptr, [index](lua_State* L) { lua_pushinteger(L, index); }, takeItem);
}

int QLayoutWarp::indexOf(const QWidget* widget) const
{
    return forward<int>(
        "indexOf", -1,
        [widget](
            lua_State* L) { lq_detail::push_object<QWidget>(L, const_cast<QWidget*>(widget)); },
        takeNumber);
}

int QLayoutWarp::luaCount() const
{
    return forward<int>("count", 0, pushNothing, takeNumber);
}

int QLayoutWarp::count() const
{
    // The toolkit takes every index below the count for an item it may use:
    // the count never goes beyond the items itemAt actually gives.
    const int claimed = luaCount();
    int given = 0;
    while (given < claimed && itemAt(given))
        ++given;
    return given;
}

bool QLayoutWarp::isEmpty() const
{
    return forward<bool>("isEmpty", true, pushNothing, takeBool);
}

// The toolkit walks into the layout answered here as into one put inside
// this one: an answer holding this layout, or an ancestor of its widget,
// would have the toolkit walk in a circle until the stack runs out, so it is
// refused as such a placement is.
QLayout* QLayoutWarp::layout()
{
    m_answer = forward<QLayout*>("layout", nullptr, pushNothing, [this](lua_State* L) {
        QLayout* answer = takePointer<QLayout>(L);
        if (answer != this)
            lq_check_layout_into(this, answer);
        return answer;
    });
    return m_answer;
}

QSize QLayoutWarp::sizeHint() const
{
    return forward<QSize>("sizeHint", QSize(0, 0), pushNothing, takeSize);
}

bool QLayoutWarp::hasHeightForWidth() const
{
    return forward<bool>("hasHeightForWidth", false, pushNothing, takeBool);
}

int QLayoutWarp::heightForWidth(int width) const
{
    return forward<int>(
        "heightForWidth", 0, [width](lua_State* L) { lua_pushinteger(L, width); }, takeNumber);
}

int QLayoutWarp::minimumHeightForWidth(int width) const
{
    return forward<int>(
        "minimumHeightForWidth", 0, [width](lua_State* L) { lua_pushinteger(L, width); },
        takeNumber);
}

// The toolkit takes a layout answering a widget here for that widget's item,
// and moves the widget into the one the layout is set on: an answer that is
// that widget, or one of its ancestors, would make it its own parent and the
// toolkit would walk up the parents forever, so it is refused as such a
// placement is.
QWidget* QLayoutWarp::widget() const
{
    return forward<QWidget*>("widget", nullptr, pushNothing, [this](lua_State* L) {
        QWidget* answer = takePointer<QWidget>(L);
        lq_check_widget_into(const_cast<QLayoutWarp*>(this), answer);
        return answer;
    });
}

QSpacerItem* QLayoutWarp::spacerItem()
{
    return forward<QSpacerItem*>("spacerItem", nullptr, pushNothing, takePointer<QSpacerItem>);
}

// ---------------------------------------------------------------------------
// Layout

QLayout* lqlayout_init(QLayout* layout, const luabind::object& table)
{
    return lq_general_init(layout, table, lqlayout_set_map);
}

namespace {

void lqlayout_addWidget(lua_State* L, QLayout* layout, QWidget* widget)
{
    lq_moving moving;
    lq_not_nil(widget, "addWidget", "a widget");
    lq_check_widget_into(layout, widget);
    raisingAfter(L, [&] { layout->addWidget(widget); });
    // A layout written in Lua keeps no item of it.
    if (!dynamic_cast<QLayoutWarp*>(layout))
        forgetWhenDeleted(layout, widget);
}

// A spacing wider than the largest window a script may have shows nothing
// more, while the toolkit's share-out of a layout's room takes time as it
// grows (a spacing of 2^31 pixels in a box of four never ends): refused, by
// every route to every spacing of a layout.
void checkSpacing(
    QObject* /*layout*/, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    if (args.value(0).toInt() > lq_window_size_cap)
        throw std::runtime_error(std::string(what) + ": a layout's spacing is at most "
            + std::to_string(lq_window_size_cap) + " pixels");
    call();
}

template<class L, void (L::*Set)(int)> void setSpacing(L* layout, const char* name, int spacing)
{
    lq_run_member(layout, name, name, { spacing }, [=] { (layout->*Set)(spacing); });
}
template<class L> void setLayoutSpacing(L* layout, int spacing)
{
    setSpacing<QLayout, &QLayout::setSpacing>(layout, "spacing", spacing);
}

void lqlayout_setContentsMargins(QLayout* layout, int l, int t, int r, int b)
{
    layout->setContentsMargins(l, t, r, b);
}

QRect lqlayout_geometry(QLayout* layout)
{
    return layout->geometry();
}

// The toolkit's own placing: a layout written in Lua does not place items.
void lqlayout_setGeometry(QLayout* layout, const QRect& rect)
{
    layout->setGeometry(lq_checked_rect(rect, "geometry"));
}

// A layout's properties are read and set as any object's, each following
// its kind and its member's own check (a stacked layout's page switch).
QVariant lqlayout_property(QLayout* layout, const luabind::object& name)
{
    return lqobject_property(layout, name);
}

bool lqlayout_setProperty(QLayout* layout, const luabind::object& name, const QVariant& value)
{
    return lqobject_setProperty(layout, name, value);
}

} // namespace

luabind::scope lqlayout()
{
    using namespace luabind;
    return myclass_<QLayout, QLayoutWarp, lq_ptr<QLayout>>("Layout", &lqlayout_set_map)
        .kinds(lq_kind::looks, { "setContentsMargins", "contentsMargins", "spacing" })
        // Its items, and the places it gives them.
        .kinds(lq_kind::places, { "addWidget", "geometry" })
        .kinds(lq_kind::reads, { "property" })
        // Each property by its own kind and check.
        .kinds(lq_kind::checks, { "setProperty" })
        .checks({ "spacing" }, &checkSpacing)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__call", &lqlayout_init, return_reference_to(_1))
        .def("setContentsMargins", &lqlayout_setContentsMargins)
        .def("addWidget", &lqlayout_addWidget)
        .def("property", &lqlayout_property)
        .def("setProperty", &lqlayout_setProperty)
        ._property("contentsMargins", &QLayout::contentsMargins,
            static_cast<void (QLayout::*)(const QMargins&)>(&QLayout::setContentsMargins))
        ._property("spacing", &QLayout::spacing, &setLayoutSpacing<QLayout>)
        .property("geometry", &lqlayout_geometry, &lqlayout_setGeometry);
}

// ---------------------------------------------------------------------------
// Box layouts

QString layoutStretch(QBoxLayout* box)
{
    QString text;
    const int n = box->count();
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("%1,").arg(box->stretch(i));
    return text;
}

void setLayoutStretch(QBoxLayout* box, const QString& text)
{
    int index = 0;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok)
            continue;
        if (index < box->count())
            box->setStretch(index++, value);
    }
}

namespace {

// A widget value, or null: values that are no widget (or whose widget is
// gone) are skipped.
QWidget* widgetOf(const luabind::object& value)
{
    // An instance whose base was never built is no value to skip.
    if (lua_State* L = value.interpreter()) {
        value.push(L);
        try {
            lq_check_not_hollow(L, -1);
        } catch (...) {
            lua_pop(L, 1);
            throw;
        }
        lua_pop(L, 1);
    }
    try {
        if (boost::optional<QWidget*> w = luabind::object_cast_nothrow<QWidget*>(value))
            return *w;
    } catch (const std::exception&) {
    }
    return nullptr;
}

// A value whose class name says "Layout" must be one: a failing cast is the
// script's error.
QLayout* layoutOf(const luabind::object& value)
{
    return luabind::object_cast<QLayout*>(value);
}

void boxAddLayout(QBoxLayout* box, QLayout* layout, int stretch)
{
    lq_moving moving;
    lq_check_layout_into(box, layout);
    box->addLayout(layout, stretch);
}

void boxAddWidget(QBoxLayout* box, QWidget* widget, int stretch)
{
    lq_moving moving;
    lq_check_widget_into(box, widget);
    box->addWidget(widget, stretch);
    forgetWhenDeleted(box, widget);
}

template<class Box> void addLayoutAndWidget(Box* box, const luabind::object& table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    for (luabind::iterator it(table), end; it != end; ++it) {
        const luabind::object value = *it;
        if (is_class<QLayout>(value)) {
            boxAddLayout(box, layoutOf(value), 0);
        } else if (is_class<QString>(value)) {
            setLayoutStretch(box, luabind::object_cast<QString>(value));
        } else if (QWidget* w = widgetOf(value)) {
            boxAddWidget(box, w, 0);
        }
    }
}

template<class Box> Box* boxInit(Box* box, const luabind::object& table, setter_map<Box>& map)
{
    lq_general_init(box, table, map);
    lua_State* L = table.interpreter();
    addLayoutAndWidget(box, table);
    if (L)
        lq_raise_pending(L);
    return box;
}

void lqboxlayout_init_general(const luabind::argument& self)
{
    construct<QBoxLayout>(self, QBoxLayout::LeftToRight);
}

void lqboxlayout_add_layout(lua_State* L, QBoxLayout* box, QLayout* layout)
{
    raisingAfter(L, [&] { boxAddLayout(box, layout, 0); });
}

void lqboxlayout_add_layout2(lua_State* L, QBoxLayout* box, QLayout* layout, int stretch)
{
    raisingAfter(L, [&] { boxAddLayout(box, layout, stretch); });
}

void lqboxlayout_add_widget(lua_State* L, QBoxLayout* box, QWidget* widget)
{
    raisingAfter(L, [&] { boxAddWidget(box, widget, 0); });
}

void lqboxlayout_add_widget2(lua_State* L, QBoxLayout* box, QWidget* widget, int stretch)
{
    raisingAfter(L, [&] { boxAddWidget(box, widget, stretch); });
}

} // namespace

QVBoxLayout* lqvboxlayout_init(QVBoxLayout* layout, const luabind::object& table)
{
    return boxInit(layout, table, lqvboxlayout_set_map);
}

QHBoxLayout* lqhboxlayout_init(QHBoxLayout* layout, const luabind::object& table)
{
    return boxInit(layout, table, lqhboxlayout_set_map);
}

luabind::scope lqboxlayout()
{
    using namespace luabind;
    using B = QBoxLayout;
    return myclass_<B, bases<QLayout>, lq_ptr<B>>("BoxLayout", nullptr)
        .kinds(lq_kind::reads, { "stretch" })
        .kinds(lq_kind::looks, { "setStretch", "layoutStrech" })
        // A box's pass walks a copy of its items' sizes: a widget added
        // meanwhile waits for the next.
        .kinds(lq_kind::joins, { "addWidget" })
        .kinds(lq_kind::places, { "addLayout" })
        .def("__init", &lqboxlayout_init_general)
        .def(constructor<B::Direction>())
        .def(constructor<B::Direction, QWidget*>())
        .def("addLayout", &lqboxlayout_add_layout)
        .def("addLayout", &lqboxlayout_add_layout2)
        .def("addWidget", &lqboxlayout_add_widget)
        .def("addWidget", &lqboxlayout_add_widget2)
        // No Lua value converts to alignment flags: this form never matches.
        .def("addWidget", &B::addWidget)
        .def("setStretch", &B::setStretch)
        .def("stretch", &B::stretch)
        .property("layoutStrech", &layoutStretch, &setLayoutStretch);
}

luabind::scope lqvboxlayout()
{
    using namespace luabind;
    using B = QVBoxLayout;
    return myclass_<B, bases<QBoxLayout>, lq_ptr<B>>("VBoxLayout", &lqvboxlayout_set_map)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__init", &table_init_general<B, &lqvboxlayout_init>)
        .def("__call", &lqvboxlayout_init, return_reference_to(_1));
}

luabind::scope lqhboxlayout()
{
    using namespace luabind;
    using B = QHBoxLayout;
    return myclass_<B, bases<QBoxLayout>, lq_ptr<B>>("HBoxLayout", &lqhboxlayout_set_map)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__init", &table_init_general<B, &lqhboxlayout_init>)
        .def("__call", &lqhboxlayout_init, return_reference_to(_1));
}

// ---------------------------------------------------------------------------
// Spacer items

namespace {

void lqspaceritem_changeSize1(QSpacerItem* s, int w, int h)
{
    s->changeSize(w, h);
}

void lqspaceritem_changeSize2(QSpacerItem* s, int w, int h, int hPolicy)
{
    s->changeSize(w, h, lq_enum<QSizePolicy::Policy>(hPolicy));
}

void lqspaceritem_changeSize3(QSpacerItem* s, int w, int h, int hPolicy, int vPolicy)
{
    s->changeSize(
        w, h, lq_enum<QSizePolicy::Policy>(hPolicy), lq_enum<QSizePolicy::Policy>(vPolicy));
}

} // namespace

luabind::scope lqspaceritem()
{
    using namespace luabind;
    using S = QSpacerItem;
    using P = QSizePolicy::Policy;
    return class_<S>("SpacerItem")
        .def(constructor<int, int>())
        .def(constructor<int, int, P>())
        .def(constructor<int, int, P, P>())
        .def("changeSize", &lqspaceritem_changeSize1)
        .def("changeSize", &lqspaceritem_changeSize2)
        .def("changeSize", &lqspaceritem_changeSize3);
}

// ---------------------------------------------------------------------------
// Stacked layouts

namespace {

LQ_SIGNAL_PROPERTY(statckedlayout, QStackedLayout, currentChanged, "currentChanged(int)")
LQ_SIGNAL_PROPERTY(statckedlayout, QStackedLayout, widgetRemoved, "widgetRemoved(int)")

// The page shown is where its widgets live: the toolkit hides one page and
// raises and shows another, telling both of it, and goes on with its list of
// pages. The pages are where it acts, wherever they live: a layout no widget
// holds leaves each in its own window. A page being destroyed, or one whose
// parent is deleting its children, is dead to scripts: raised, it would have
// the toolkit walk a list of children already half gone.
void checkPages(QStackedLayout* s, std::initializer_list<QWidget*> pages, const char* what)
{
    lq_check_joins(s, what);
    for (QWidget* page : pages) {
        if (!page)
            continue;
        if (lq_dying(page))
            lq_deleted_object();
        lq_check_page_switched(page, what);
    }
}

int QStackedLayout_stackingMode(QStackedLayout* s)
{
    return int(s->stackingMode());
}

// The checks of the members that change the pages a stacked layout shows,
// run by every route to them (lq_run_member).
void checkStackingMode(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    auto* s = static_cast<QStackedLayout*>(object);
    // Every page is hidden or shown, and the one shown raised.
    if (args.value(0).toInt() != int(s->stackingMode())) {
        for (int i = 0; i < s->count(); ++i)
            checkPages(s, { s->widget(i) }, what);
    }
    call();
}
// The switch is marked until the layout tells of its new page.
void checkStackSwitch(QStackedLayout* s, QWidget* to, const char* what, const std::function<void()>& call)
{
    if (to != s->currentWidget())
        checkPages(s, { s->currentWidget(), to }, what);
    const lq_toolkit_work switching(lq_work::switching_pages, s, "currentChanged(int)");
    call();
}
void checkCurrentIndex(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    auto* s = static_cast<QStackedLayout*>(object);
    const int index = args.value(0).toInt();
    checkStackSwitch(s, index == s->currentIndex() ? s->currentWidget() : s->widget(index), what, call);
}
void checkCurrentWidget(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    auto* s = static_cast<QStackedLayout*>(object);
    QWidget* w = args.value(0).value<QWidget*>();
    checkStackSwitch(s, s->indexOf(w) >= 0 ? w : nullptr, what, call);
}

void QStackedLayout_setStackingMode(QStackedLayout* s, int mode)
{
    const auto stacking = lq_enum<QStackedLayout::StackingMode>(mode);
    lq_run_member(s, "stackingMode", "stackingMode", { int(stacking) },
        [=] { s->setStackingMode(stacking); });
}

int stackAdd(QStackedLayout* s, QWidget* w)
{
    lq_moving moving;
    lq_check_widget_into(s, w);
    forgetWhenDeleted(s, w);
    return s->addWidget(w);
}

int lqstacklayout_addWidget(lua_State* L, QStackedLayout* s, QWidget* w)
{
    lq_not_nil(w, "addWidget", "a widget");
    return raisingAfter(L, [&] { return stackAdd(s, w); });
}

int lqstacklayout_insertWidget(lua_State* L, QStackedLayout* s, int index, QWidget* w)
{
    lq_moving moving;
    lq_not_nil(w, "insertWidget", "a widget");
    lq_check_widget_into(s, w);
    forgetWhenDeleted(s, w);
    return raisingAfter(L, [&] { return s->insertWidget(index, w); });
}

void stackShow(QStackedLayout* s, int index)
{
    lq_run_member(s, "currentIndex", "currentIndex", { index }, [=] { s->setCurrentIndex(index); });
}

void lqstacklayout_setCurrentIndex(lua_State* L, QStackedLayout* s, int index)
{
    raisingAfter(L, [&] { stackShow(s, index); });
}

void lqstacklayout_setCurrentWidget(lua_State* L, QStackedLayout* s, QWidget* w)
{
    raisingAfter(L, [&] {
        lq_run_member(s, "currentWidget", "currentWidget", { QVariant::fromValue(w) },
            [=] { s->setCurrentWidget(w); });
    });
}

} // namespace

// A layout made in another is added to that one as an item while it is still
// being made: only a box, grid or form layout just keeps the item. A stacked
// layout deletes every item that is no widget, the new layout included, and a
// Lua layout would be handed the half-made one.
void lqstacklayout_make_in(const luabind::argument& self, QLayout* parent)
{
    if (parent && !qobject_cast<QBoxLayout*>(parent) && !qobject_cast<QGridLayout*>(parent)
        && !qobject_cast<QFormLayout*>(parent))
        fail("StackedLayout: a layout can be made only in a box, grid or form layout");
    lq_construct<QStackedLayout>(self, parent);
}

QStackedLayout* lqstacklayout_init(QStackedLayout* layout, const luabind::object& table)
{
    lq_general_init(layout, table, lqstacklayout_set_map);
    if (luabind::type(table) != LUA_TTABLE)
        return layout;
    for (luabind::iterator it(table), end; it != end; ++it) {
        if (QWidget* w = widgetOf(*it))
            stackAdd(layout, w);
    }
    lq_raise_pending(table.interpreter());
    return layout;
}

luabind::scope lqstatckedlayout()
{
    using namespace luabind;
    using S = QStackedLayout;
    return myclass_<S, bases<QLayout>, lq_ptr<S>>("StackedLayout", &lqstacklayout_set_map)
        .kinds(lq_kind::reads, { "widget" })
        .kinds(lq_kind::handlers, { "currentChanged", "widgetRemoved" })
        // A pass over every page reads each from its list up to the count it
        // took first: a page added meanwhile waits for the next. The page it
        // shows, and the mode that shows them all (each one shown and
        // raised), are picked from that list, which they leave whole: the
        // pass walks on over every page.
        .kinds(lq_kind::joins,
            { "addWidget", "insertWidget", "setCurrentIndex", "setCurrentWidget", "currentIndex",
                "currentWidget", "stackingMode" })
        .checks({ "currentIndex" }, &checkCurrentIndex)
        .checks({ "currentWidget" }, &checkCurrentWidget)
        .checks({ "stackingMode" }, &checkStackingMode)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__init", &lqstacklayout_make_in)
        .def("__init", &table_init_general<S, &lqstacklayout_init>)
        .def("__call", &lqstacklayout_init, return_reference_to(_1))
        .def("addWidget", &lqstacklayout_addWidget)
        .def("insertWidget", &lqstacklayout_insertWidget)
        .def("setCurrentIndex", &lqstacklayout_setCurrentIndex)
        .def("setCurrentWidget", &lqstacklayout_setCurrentWidget)
        .def("widget", static_cast<QWidget* (S::*)(int) const>(&S::widget))
        ._property("currentIndex", &S::currentIndex, &stackShow)
        ._property("stackingMode", &QStackedLayout_stackingMode, &QStackedLayout_setStackingMode)
        .property("currentChanged", &lqstatckedlayout_get_currentChanged,
            &lqstatckedlayout_set_currentChanged)
        .property("widgetRemoved", &lqstatckedlayout_get_widgetRemoved,
            &lqstatckedlayout_set_widgetRemoved)
        .luabind::class_<S, bases<QLayout>, lq_ptr<S>>::property(
            "currentWidget", &S::currentWidget, &lqstacklayout_setCurrentWidget);
}

// ---------------------------------------------------------------------------
// Grid layouts

namespace {

// The grid indexes its tables with these numbers unchecked, and grows them
// to any row or column asked for.
constexpr int maxCell = 10000;

int cell(int n)
{
    if (n < 0 || n > maxCell)
        fail("grid row or column " + std::to_string(n) + " is out of range (0 to "
            + std::to_string(maxCell) + ")");
    return n;
}

int span(int n)
{
    if (n != -1 && (n < 1 || n > maxCell))
        fail("grid span " + std::to_string(n) + " is out of range (-1, or 1 to "
            + std::to_string(maxCell) + ")");
    return n;
}

void gridAddWidget(QGridLayout* g, QWidget* w, int r, int c, int rs = 1, int cs = 1)
{
    lq_moving moving;
    cell(r), cell(c), span(rs), span(cs);
    lq_check_widget_into(g, w);
    g->addWidget(w, r, c, rs, cs);
    forgetWhenDeleted(g, w);
}

void gridAddLayout(QGridLayout* g, QLayout* l, int r, int c, int rs = 1, int cs = 1)
{
    lq_moving moving;
    cell(r), cell(c), span(rs), span(cs);
    lq_check_layout_into(g, l);
    g->addLayout(l, r, c, rs, cs);
}

void lqgridlayout_addWidget1(lua_State* L, QGridLayout* g, QWidget* w, int r, int c)
{
    raisingAfter(L, [&] { gridAddWidget(g, w, r, c); });
}

void lqgridlayout_addWidget2(lua_State* L, QGridLayout* g, QWidget* w, int r, int c, int rs, int cs)
{
    raisingAfter(L, [&] { gridAddWidget(g, w, r, c, rs, cs); });
}

void lqgridlayout_addLayout1(lua_State* L, QGridLayout* g, QLayout* l, int r, int c)
{
    raisingAfter(L, [&] { gridAddLayout(g, l, r, c); });
}

void lqgridlayout_addLayout2(lua_State* L, QGridLayout* g, QLayout* l, int r, int c, int rs, int cs)
{
    raisingAfter(L, [&] { gridAddLayout(g, l, r, c, rs, cs); });
}

// Reads beyond the grid give 0.
int columnMinimumWidth(QGridLayout* g, int c)
{
    return cell(c) < g->columnCount() ? g->columnMinimumWidth(c) : 0;
}
int rowMinimumHeight(QGridLayout* g, int r)
{
    return cell(r) < g->rowCount() ? g->rowMinimumHeight(r) : 0;
}
int columnStretch(QGridLayout* g, int c)
{
    return cell(c) < g->columnCount() ? g->columnStretch(c) : 0;
}
int rowStretch(QGridLayout* g, int r)
{
    return cell(r) < g->rowCount() ? g->rowStretch(r) : 0;
}
void setColumnMinimumWidth(QGridLayout* g, int c, int v)
{
    g->setColumnMinimumWidth(cell(c), v);
}
void setRowMinimumHeight(QGridLayout* g, int r, int v)
{
    g->setRowMinimumHeight(cell(r), v);
}
void setColumnStretch(QGridLayout* g, int c, int v)
{
    g->setColumnStretch(cell(c), v);
}
void setRowStretch(QGridLayout* g, int r, int v)
{
    g->setRowStretch(cell(r), v);
}

QRect cellRect(QGridLayout* g, int r, int c)
{
    return g->cellRect(r, c);
}

int gridCount(QGridLayout* g)
{
    return g->count();
}

int number(lua_State* L, int index)
{
    return int(lua_tointeger(L, index));
}

// One row of a grid table at grid row `r`.
void gridRow(QGridLayout* g, const luabind::object& row, int r)
{
    int c = 0;
    for (luabind::iterator it(row), end; it != end; ++it, ++c) {
        const luabind::object value = *it;
        const luabind::object key = it.key();
        if (luabind::type(value) == LUA_TNUMBER && luabind::type(key) == LUA_TNUMBER) {
            value.push(value.interpreter());
            setColumnMinimumWidth(g, c, number(value.interpreter(), -1));
            lua_pop(value.interpreter(), 1);
        } else if (is_class<QLayout>(value)) {
            gridAddLayout(g, layoutOf(value), r, c);
        } else if (QWidget* w = widgetOf(value)) {
            gridAddWidget(g, w, r, c);
        }
    }
}

} // namespace

QGridLayout* lqgridlayout_init(QGridLayout* layout, const luabind::object& table)
{
    lq_general_init(layout, table, lqgridlayout_set_map);
    if (luabind::type(table) != LUA_TTABLE)
        return layout;
    lua_State* L = table.interpreter();
    int r = 0;
    for (luabind::iterator it(table), end; it != end; ++it, ++r) {
        const luabind::object value = *it;
        if (luabind::type(value) == LUA_TTABLE) {
            gridRow(layout, value, r);
        } else if (luabind::type(value) == LUA_TNUMBER && luabind::type(it.key()) == LUA_TNUMBER) {
            value.push(L);
            setRowMinimumHeight(layout, r, number(L, -1));
            lua_pop(L, 1);
        }
    }
    lq_raise_pending(L);
    return layout;
}

namespace {

void QGridLayout_setHorizontalSpacing(QGridLayout* grid, int spacing)
{
    setSpacing<QGridLayout, &QGridLayout::setHorizontalSpacing>(grid, "horizontalSpacing", spacing);
}
void QGridLayout_setVerticalSpacing(QGridLayout* grid, int spacing)
{
    setSpacing<QGridLayout, &QGridLayout::setVerticalSpacing>(grid, "verticalSpacing", spacing);
}

} // namespace

luabind::scope lqgridlayout()
{
    using namespace luabind;
    using G = QGridLayout;
    using A = Qt::Alignment;
    return myclass_<G, bases<QLayout>, lq_ptr<G>>("GridLayout", &lqgridlayout_set_map)
        .kinds(lq_kind::reads,
            { "cellRect", "columnMinimumWidth", "rowMinimumHeight", "columnStretch", "rowStretch",
                "columnCount", "rowCount", "count" })
        .kinds(lq_kind::looks,
            { "setColumnMinimumWidth", "setRowMinimumHeight", "setColumnStretch", "setRowStretch",
                "spacing", "horizontalSpacing", "hSpacing", "verticalSpacing", "vSpacing" })
        .kinds(lq_kind::places, { "addWidget", "addLayout" })
        .checks({ "horizontalSpacing", "verticalSpacing" }, &checkSpacing)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__init", &table_init_general<G, &lqgridlayout_init>)
        .def("__call", &lqgridlayout_init, return_reference_to(_1))
        .def("addWidget", &lqgridlayout_addWidget1)
        .def("addWidget", &lqgridlayout_addWidget2)
        // No Lua value converts to alignment flags: these forms never match.
        .def("addWidget", static_cast<void (G::*)(QWidget*, int, int, A)>(&G::addWidget))
        .def("addWidget", static_cast<void (G::*)(QWidget*, int, int, int, int, A)>(&G::addWidget))
        .def("addLayout", &lqgridlayout_addLayout1)
        .def("addLayout", &lqgridlayout_addLayout2)
        .def("addLayout", static_cast<void (G::*)(QLayout*, int, int, A)>(&G::addLayout))
        .def("addLayout", static_cast<void (G::*)(QLayout*, int, int, int, int, A)>(&G::addLayout))
        .def("cellRect", &cellRect)
        .def("columnMinimumWidth", &columnMinimumWidth)
        .def("rowMinimumHeight", &rowMinimumHeight)
        .def("columnStretch", &columnStretch)
        .def("rowStretch", &rowStretch)
        .def("setColumnMinimumWidth", &setColumnMinimumWidth)
        .def("setRowMinimumHeight", &setRowMinimumHeight)
        .def("setColumnStretch", &setColumnStretch)
        .def("setRowStretch", &setRowStretch)
        .property("columnCount", &G::columnCount)
        .property("rowCount", &G::rowCount)
        .property("count", &gridCount)
        ._property("spacing", &G::spacing, &setLayoutSpacing<G>)
        ._property("horizontalSpacing", &G::horizontalSpacing, &QGridLayout_setHorizontalSpacing)
        ._property("hSpacing", &G::horizontalSpacing, &QGridLayout_setHorizontalSpacing)
        ._property("verticalSpacing", &G::verticalSpacing, &QGridLayout_setVerticalSpacing)
        ._property("vSpacing", &G::verticalSpacing, &QGridLayout_setVerticalSpacing);
}

// ---------------------------------------------------------------------------
// Form layouts

namespace {

constexpr int maxFormRow = 10000;

// A label made for a text row has no parent until the form is set on a
// widget; should the form go first, the label goes with it instead of
// staying behind as a hidden window.
void keepLabel(QFormLayout* form, QWidget* label)
{
    if (!label || label->parent())
        return;
    QObject::connect(form, &QObject::destroyed, label, [label] {
        if (!label->parent())
            delete label;
    });
}

// The label of the row of `field`, made by the toolkit for a text.
template<class F> void keepLabelOf(QFormLayout* form, F* field)
{
    keepLabel(form, form->labelForField(field));
}

} // namespace


namespace {

// A form's label for a text is the script's, as the text was.
QLabel* newLabel(QFormLayout* form, const QString& text)
{
    auto* label = new QLabel(text);
    lq_made_for_script(label);
    keepLabel(form, label);
    return label;
}

// The widgets of a new row; a layout goes with the form as its child.
void track(QFormLayout* f, QWidget* w)
{
    forgetWhenDeleted(f, w);
}
void track(QFormLayout* f, QWidget* label, QWidget* field)
{
    forgetWhenDeleted(f, label);
    forgetWhenDeleted(f, field);
}
void track(QFormLayout* f, QWidget* label, QLayout*)
{
    forgetWhenDeleted(f, label);
}
void track(QFormLayout*, QLayout*)
{
}

void formAdd(QFormLayout* f, QWidget* label, QWidget* field)
{
    lq_moving moving;
    lq_check_widget_into(f, label);
    lq_check_widget_into(f, field);
    f->addRow(label, field);
    track(f, label, field);
}
void formAdd(QFormLayout* f, QWidget* label, QLayout* field)
{
    lq_moving moving;
    lq_check_widget_into(f, label);
    lq_check_layout_into(f, field);
    f->addRow(label, field);
    track(f, label, field);
}
void formAdd(QFormLayout* f, const QString& text, QWidget* field)
{
    lq_moving moving;
    lq_check_widget_into(f, field);
    f->addRow(text, field);
    keepLabelOf(f, field);
    track(f, field);
}
void formAdd(QFormLayout* f, const QString& text, QLayout* field)
{
    lq_moving moving;
    lq_check_layout_into(f, field);
    f->addRow(text, field);
    keepLabelOf(f, field);
    track(f, field);
}
void formAdd(QFormLayout* f, QWidget* w)
{
    lq_moving moving;
    lq_check_widget_into(f, w);
    f->addRow(w);
    track(f, w);
}
void formAdd(QFormLayout* f, QLayout* l)
{
    lq_moving moving;
    lq_check_layout_into(f, l);
    f->addRow(l);
}

void formInsert(QFormLayout* f, int row, QWidget* label, QWidget* field)
{
    lq_moving moving;
    lq_check_widget_into(f, label);
    lq_check_widget_into(f, field);
    f->insertRow(row, label, field);
    track(f, label, field);
}
void formInsert(QFormLayout* f, int row, QWidget* label, QLayout* field)
{
    lq_moving moving;
    lq_check_widget_into(f, label);
    lq_check_layout_into(f, field);
    f->insertRow(row, label, field);
    track(f, label, field);
}
void formInsert(QFormLayout* f, int row, const QString& text, QWidget* field)
{
    lq_moving moving;
    lq_check_widget_into(f, field);
    f->insertRow(row, text, field);
    keepLabelOf(f, field);
    track(f, field);
}
void formInsert(QFormLayout* f, int row, const QString& text, QLayout* field)
{
    lq_moving moving;
    lq_check_layout_into(f, field);
    f->insertRow(row, text, field);
    keepLabelOf(f, field);
    track(f, field);
}
void formInsert(QFormLayout* f, int row, QWidget* w)
{
    lq_moving moving;
    lq_check_widget_into(f, w);
    f->insertRow(row, w);
    track(f, w);
}
void formInsert(QFormLayout* f, int row, QLayout* l)
{
    lq_moving moving;
    lq_check_layout_into(f, l);
    f->insertRow(row, l);
}

// The bound forms: each raises what a layout written in Lua kept meanwhile.
template<class... A> void addRow(lua_State* L, QFormLayout* f, A... args)
{
    raisingAfter(L, [&] { formAdd(f, args...); });
}
template<class... A> void insertRow(lua_State* L, QFormLayout* f, int row, A... args)
{
    raisingAfter(L, [&] { formInsert(f, row, args...); });
}

void setItem(lua_State* L, QFormLayout* f, int row, int role, QWidget* w)
{
    lq_moving moving;
    // The form appends rows up to the one asked for, and takes the role as
    // an index.
    if (row < 0 || row > maxFormRow)
        fail("form row " + std::to_string(row) + " is out of range (0 to "
            + std::to_string(maxFormRow) + ")");
    if (role < QFormLayout::LabelRole || role > QFormLayout::SpanningRole)
        fail("form item role " + std::to_string(role) + " is out of range (0 to 2)");
    lq_check_widget_into(f, w);
    raisingAfter(L, [&] { f->setWidget(row, QFormLayout::ItemRole(role), w); });
    forgetWhenDeleted(f, w);
}

QWidget* labelForWidget(QFormLayout* f, QWidget* field)
{
    return f->labelForField(field);
}
QWidget* labelForLayout(QFormLayout* f, QLayout* field)
{
    return f->labelForField(field);
}

int QFormLayout_rowWrapPolicy(QFormLayout* f)
{
    return int(f->rowWrapPolicy());
}
void QFormLayout_setRowWrapPolicy(QFormLayout* f, int policy)
{
    f->setRowWrapPolicy(lq_enum<QFormLayout::RowWrapPolicy>(policy));
}
int QFormLayout_labelAlignment(QFormLayout* f)
{
    return enum_filter_get_value(f, &QFormLayout::labelAlignment);
}
void QFormLayout_setLabelAlignment(QFormLayout* f, int alignment)
{
    enum_filter_set_value<QFormLayout, Qt::Alignment>(
        f, &QFormLayout::setLabelAlignment, alignment);
}

bool usable(const luabind::object& v)
{
    if (!v.interpreter())
        return false; // never set
    const int t = luabind::type(v);
    return t != LUA_TNIL && !(t == LUA_TBOOLEAN && !luabind::object_cast<bool>(v));
}

// One {label, field} row of a form table; rows that do not fit add nothing.
void formRow(QFormLayout* f, const luabind::object& row)
{
    luabind::object label;
    luabind::object field;
    // An entry goes to the label until it holds a usable value, then to the
    // field: in a longer row the last entry is the field.
    for (luabind::iterator it(row), end; it != end; ++it) {
        if (!usable(label))
            label = *it;
        else
            field = *it;
    }
    if (!usable(label) || !usable(field))
        return;
    if (is_class<QString>(label)) {
        const QString text = luabind::object_cast<QString>(label);
        if (is_class<QLayout>(field))
            formAdd(f, text, layoutOf(field));
        else if (QWidget* w = widgetOf(field))
            formAdd(f, text, w);
        return;
    }
    QWidget* labelWidget = widgetOf(label);
    if (!labelWidget)
        return;
    if (is_class<QLayout>(field))
        formAdd(f, labelWidget, layoutOf(field));
    else if (QWidget* w = widgetOf(field))
        formAdd(f, labelWidget, w);
}

} // namespace

QFormLayout* lqformlayout_init(QFormLayout* layout, const luabind::object& table)
{
    lq_general_init(layout, table, lqformlayout_set_map);
    if (luabind::type(table) != LUA_TTABLE)
        return layout;
    for (luabind::iterator it(table), end; it != end; ++it) {
        const luabind::object value = *it;
        if (luabind::type(value) == LUA_TTABLE)
            formRow(layout, value);
        else if (is_class<QLayout>(value))
            formAdd(layout, layoutOf(value));
        else if (is_class<QString>(value))
            formAdd(layout,
                static_cast<QWidget*>(newLabel(layout, luabind::object_cast<QString>(value))));
        else if (QWidget* w = widgetOf(value))
            formAdd(layout, w);
    }
    lq_raise_pending(table.interpreter());
    return layout;
}

namespace {

void QFormLayout_setVerticalSpacing(QFormLayout* form, int spacing)
{
    setSpacing<QFormLayout, &QFormLayout::setVerticalSpacing>(form, "verticalSpacing", spacing);
}

} // namespace

luabind::scope lqformlayout()
{
    using namespace luabind;
    using F = QFormLayout;
    return myclass_<F, bases<QLayout>, lq_ptr<F>>("FormLayout", &lqformlayout_set_map)
        .kinds(lq_kind::reads, { "labelForField", "rowCount" })
        .kinds(lq_kind::looks, { "rowWrapPolicy", "labelAlignment", "spacing", "verticalSpacing" })
        // A form's pass reads its rows again: a row added meanwhile waits
        // for the next.
        .kinds(lq_kind::joins, { "addRow", "insertRow" })
        .kinds(lq_kind::places, { "setItem" })
        .checks({ "horizontalSpacing", "verticalSpacing" }, &checkSpacing)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__init", &table_init_general<F, &lqformlayout_init>)
        .def("__call", &lqformlayout_init, return_reference_to(_1))
        .def("addRow", &addRow<QWidget*, QWidget*>)
        .def("addRow", &addRow<QWidget*, QLayout*>)
        .def("addRow", &addRow<QString, QWidget*>)
        .def("addRow", &addRow<QString, QLayout*>)
        .def("addRow", &addRow<QWidget*>)
        .def("addRow", &addRow<QLayout*>)
        .def("insertRow", &insertRow<QWidget*, QWidget*>)
        .def("insertRow", &insertRow<QWidget*, QLayout*>)
        .def("insertRow", &insertRow<QString, QWidget*>)
        .def("insertRow", &insertRow<QString, QLayout*>)
        .def("insertRow", &insertRow<QWidget*>)
        .def("insertRow", &insertRow<QLayout*>)
        .def("setItem", &setItem)
        .def("labelForField", &labelForWidget)
        .def("labelForField", &labelForLayout)
        .property("rowCount", &F::rowCount)
        ._property("rowWrapPolicy", &QFormLayout_rowWrapPolicy, &QFormLayout_setRowWrapPolicy)
        ._property("labelAlignment", &QFormLayout_labelAlignment, &QFormLayout_setLabelAlignment)
        ._property("spacing", &F::spacing, &setLayoutSpacing<F>)
        ._property("verticalSpacing", &F::verticalSpacing, &QFormLayout_setVerticalSpacing);
}
