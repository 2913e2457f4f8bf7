/*
 * Binds the toolkit's event classes to Lua through small free functions that luabind registers as
 * methods and properties. A script either makes its own Event from a type number or receives
 * events through a filter object. The class-level `filter` of each class instantiates event_filter
 * with that class's C++ type, and this type decides which events reach the handler. Enums and flag
 * sets cross to Lua as plain integers, while rectangles, sizes and points cross as heap copies
 * that outlive the event. Derived classes name their base in bases<>, so the base has to be
 * registered first.
 */
#include "lua_qevent.h"

#include <QKeySequence>

#include <cstdlib>

// Event types: the toolkit's own and every user type up to QEvent::MaxUser.
template<> struct lq_enum_values<QEvent::Type> : lq_enum_span<QEvent::None, QEvent::MaxUser> {
    // The enum's name as text; the bounds come from the span it derives from, 0 (None) to 65535
    // (MaxUser).
    static std::string name() { return "QEvent::Type"; }
};

namespace {

// ---------------------------------------------------------------------------
// Event

// A script's own event owns its toolkit event; it starts accepted.
void lqevent_init_general(const luabind::argument& self)
{
    // None is 0, the toolkit's value for "not an event"; a script that wants a real type uses the
    // form below.
    construct<QEvent>(self, QEvent::None);
}

void lqevent_init_type(const luabind::argument& self, int type)
{
    construct<QEvent>(self, lq_enum<QEvent::Type>(type));
}

int lqevent_type(const QEvent* e)
{
    return int(e->type());
}

bool lqevent_accepted(const QEvent* e)
{
    return e->isAccepted();
}

void lqevent_setAccepted(QEvent* e, bool accepted)
{
    // Writes the same flag that accept() sets and ignore() clears, so the last of the three calls
    // decides.
    e->setAccepted(accepted);
}

void lqevent_accept(QEvent* e)
{
    e->accept();
}

void lqevent_ignore(QEvent* e)
{
    e->ignore();
}

// ---------------------------------------------------------------------------
// Values read from an event: copies, read-only like the fields they come
// from. A script may keep them past the event, which the toolkit frees.

template<class V> std::unique_ptr<const V> copyOf(const V& value)
{
    // `value` may be a temporary, as the points from localOf are; the heap copy is made before it
    // dies. The const in the pointer's type is what makes the result read-only for the script.
    return std::make_unique<const V>(value);
}

std::unique_ptr<const QRect> lqpaintevent_rect(const QPaintEvent* e)
{
    return copyOf(e->rect());
}

int lqtimerevent_timerId(const QTimerEvent* e)
{
    return e->timerId();
}

std::unique_ptr<const QSize> lqresizeevent_size(const QResizeEvent* e)
{
    return copyOf(e->size());
}

std::unique_ptr<const QSize> lqresizeevent_oldSize(const QResizeEvent* e)
{
    return copyOf(e->oldSize());
}

int lqinputevent_modifiers(const QInputEvent* e)
{
    // A sum of bits, not one key: Shift (0x02000000) with Control (0x04000000) reads as
    // 0x06000000.
    return int(e->modifiers());
}

void lqinputevent_setModifiers(QInputEvent* e, int modifiers)
{
    // Changes the event itself, not a copy, so whoever handles it after the script reads the new
    // modifiers.
    e->setModifiers(Qt::KeyboardModifiers(modifiers));
}

int lqkeyevent_key(const QKeyEvent* e)
{
    return e->key();
}

QString lqkeyevent_text(const QKeyEvent* e)
{
    return e->text();
}

int lqkeyevent_count(const QKeyEvent* e)
{
    return e->count();
}

bool lqkeyevent_autoRepeat(const QKeyEvent* e)
{
    return e->isAutoRepeat();
}

// The key event's own reading, which cannot be assigned.
int lqkeyevent_modifiers(const QKeyEvent* e)
{
    // Calls QKeyEvent::modifiers(), which hides the base class's function. For the event of a
    // modifier key itself it flips that key's bit, so the number can differ from what the base
    // class would give.
    return int(e->modifiers());
}

// The toolkit looks the number up among its key bindings; one it does not
// know matches nothing.
bool lqkeyevent_matches(const QKeyEvent* e, int standardKey)
{
    return e->matches(QKeySequence::StandardKey(standardKey));
}

// Mouse and wheel positions: Qt 6 keeps them as real numbers; scripts get
// the nearest whole pixels.
template<class E> QPoint localOf(const E* e)
{
    // Position relative to the receiver, each coordinate rounded on its own: (10.5, 3.2) becomes
    // (11, 3). The pos, x and y properties all come through here, so they agree with each other.
    return e->position().toPoint();
}

template<class E> QPoint globalOf(const E* e)
{
    return e->globalPosition().toPoint();
}

template<class E> std::unique_ptr<const QPoint> lqpointer_pos(const E* e)
{
    return copyOf(localOf(e));
}

template<class E> std::unique_ptr<const QPoint> lqpointer_globalPos(const E* e)
{
    return copyOf(globalOf(e));
}

template<class E> int lqpointer_x(const E* e)
{
    return localOf(e).x();
}

template<class E> int lqpointer_y(const E* e)
{
    return localOf(e).y();
}

template<class E> int lqpointer_globalX(const E* e)
{
    return globalOf(e).x();
}

template<class E> int lqpointer_globalY(const E* e)
{
    return globalOf(e).y();
}

template<class E> int lqpointer_buttons(const E* e)
{
    // The buttons held down, as bits: left (1) and right (2) together read as 3. On a release the
    // released button is no longer among them; `button` of MouseEvent tells which one it was.
    return int(e->buttons());
}

int lqmouseevent_button(const QMouseEvent* e)
{
    return int(e->button());
}

// Qt 6 wheels have two axes: the one that turned more is the orientation,
// 1 horizontal, 2 vertical (also for no turn at all).
int lqwheelevent_orientation(const QWheelEvent* e)
{
    // The sign gives the direction of the turn, so sizes are compared without it: (-120, 30) is
    // horizontal as 120 > 30, while (0, 120) and a tie such as (50, 50) are vertical.
    const QPoint delta = e->angleDelta();
    return std::abs(delta.x()) > std::abs(delta.y()) ? int(Qt::Horizontal) : int(Qt::Vertical);
}

} // namespace

luabind::scope lqevent()
{
    using namespace luabind;
    // `type` has no setter: a script chooses it when it makes the event. The two __init forms
    // differ by whether a type number is given.
    return class_<QEvent>("Event")
        .def("__init", &lqevent_init_general)
        .def("__init", &lqevent_init_type)
        .def("accept", &lqevent_accept)
        .def("ignore", &lqevent_ignore)
        .property("type", &lqevent_type)
        .property("accepted", &lqevent_accepted, &lqevent_setAccepted)
        .scope[def("filter", &event_filter<QEvent>)];
}

luabind::scope lqinputevent()
{
    using namespace luabind;
    return class_<QInputEvent, bases<QEvent>>("InputEvent")
        .property("modifiers", &lqinputevent_modifiers, &lqinputevent_setModifiers)
        .scope[def("filter", &event_filter<QInputEvent>)];
}

luabind::scope lqkeyevent()
{
    using namespace luabind;
    // `modifiers` is registered again without a setter, which hides the writable property that
    // InputEvent would pass on.
    return class_<QKeyEvent, bases<QInputEvent>>("KeyEvent")
        .property("key", &lqkeyevent_key)
        .property("text", &lqkeyevent_text)
        .property("count", &lqkeyevent_count)
        .property("autoRepeat", &lqkeyevent_autoRepeat)
        .property("modifiers", &lqkeyevent_modifiers)
        .def("matches", &lqkeyevent_matches)
        .scope[def("filter", &event_filter<QKeyEvent>)];
}

namespace {

// The position members that mouse and wheel events share.
template<class E>
luabind::class_<E, luabind::bases<QInputEvent>>& withPosition(
    luabind::class_<E, luabind::bases<QInputEvent>>&& c)
{
    // Inside the function `c` is an lvalue, and the reference returned refers to the caller's
    // temporary class_. That object lives until the end of the caller's full expression, so a
    // caller has to finish its chain in the same statement.
    return c.property("buttons", &lqpointer_buttons<E>)
        .property("pos", &lqpointer_pos<E>)
        .property("globalPos", &lqpointer_globalPos<E>)
        .property("x", &lqpointer_x<E>)
        .property("y", &lqpointer_y<E>)
        .property("globalX", &lqpointer_globalX<E>)
        .property("globalY", &lqpointer_globalY<E>);
}

} // namespace

luabind::scope lqmouseevent()
{
    using namespace luabind;
    using E = QMouseEvent;
    return withPosition(class_<E, bases<QInputEvent>>("MouseEvent"))
        .property("button", &lqmouseevent_button)
        .scope[def("filter", &event_filter<E>)];
}

luabind::scope lqpaintevent()
{
    using namespace luabind;
    return class_<QPaintEvent, bases<QEvent>>("PaintEvent")
        .property("rect", &lqpaintevent_rect)
        .scope[def("filter", &event_filter<QPaintEvent>)];
}

luabind::scope lqtimerevent()
{
    using namespace luabind;
    return class_<QTimerEvent, bases<QEvent>>("TimerEvent")
        .property("timerId", &lqtimerevent_timerId)
        .scope[def("filter", &event_filter<QTimerEvent>)];
}

luabind::scope lqwheelevent()
{
    using namespace luabind;
    using E = QWheelEvent;
    return withPosition(class_<E, bases<QInputEvent>>("WheelEvent"))
        .property("orientation", &lqwheelevent_orientation)
        .scope[def("filter", &event_filter<E>)];
}

luabind::scope lqresizeevent()
{
    using namespace luabind;
    return class_<QResizeEvent, bases<QEvent>>("ResizeEvent")
        .property("size", &lqresizeevent_size)
        .property("oldSize", &lqresizeevent_oldSize)
        .scope[def("filter", &event_filter<QResizeEvent>)];
}

luabind::scope lqshowevent()
{
    using namespace luabind;
    // Adds no members of its own; what the class gives a script is a filter that lets through
    // QEvent::Show alone.
    return class_<QShowEvent, bases<QEvent>>("ShowEvent")
        .scope[def("filter", &event_filter<QShowEvent>)];
}

luabind::scope lqhideevent()
{
    using namespace luabind;
    return class_<QHideEvent, bases<QEvent>>("HideEvent")
        .scope[def("filter", &event_filter<QHideEvent>)];
}
