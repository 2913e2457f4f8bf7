#pragma once

// The toolkit's events for Lua ("Event", "InputEvent", "KeyEvent",
// "MouseEvent", "PaintEvent", "TimerEvent", "WheelEvent", "ResizeEvent",
// "ShowEvent", "HideEvent") and the event filters that scripts make with a
// class's `filter`: `MouseEvent.filter(fn)` gives a filter object that hands
// the mouse events of every object it is installed on to `fn`.
//
// An event handed to a script is valid while the script's call runs; what a
// script reads from it (a rectangle, a position) is a read-only copy.

#include "lua_qobject.h"
#include "lua_lifetime.h"

#include <QEvent>
#include <QHideEvent>
#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimerEvent>
#include <QWheelEvent>

#include <memory>

// Registration, base classes first.
luabind::scope lqevent();
luabind::scope lqinputevent();
luabind::scope lqkeyevent();
luabind::scope lqmouseevent();
luabind::scope lqpaintevent();
luabind::scope lqtimerevent();
luabind::scope lqwheelevent();
luabind::scope lqresizeevent();
luabind::scope lqshowevent();
luabind::scope lqhideevent();

// The event types a class stands for; Event and InputEvent take every event.
template<class T> bool isEvent(const QEvent*)
{
    return true;
}
template<> inline bool isEvent<QTimerEvent>(const QEvent* e)
{
    return e->type() == QEvent::Timer;
}
template<> inline bool isEvent<QMouseEvent>(const QEvent* e)
{
    const QEvent::Type t = e->type();
    return t >= QEvent::MouseButtonPress && t <= QEvent::MouseMove;
}
template<> inline bool isEvent<QKeyEvent>(const QEvent* e)
{
    return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
}
template<> inline bool isEvent<QPaintEvent>(const QEvent* e)
{
    return e->type() == QEvent::Paint;
}
template<> inline bool isEvent<QResizeEvent>(const QEvent* e)
{
    return e->type() == QEvent::Resize;
}
template<> inline bool isEvent<QShowEvent>(const QEvent* e)
{
    return e->type() == QEvent::Show;
}
template<> inline bool isEvent<QHideEvent>(const QEvent* e)
{
    return e->type() == QEvent::Hide;
}
template<> inline bool isEvent<QWheelEvent>(const QEvent* e)
{
    return e->type() == QEvent::Wheel;
}

// An event given to script code as a T: valid while `valid` holds.
template<class T> class lq_typed_event_ref
{
public:
    lq_typed_event_ref(T* event, std::shared_ptr<bool> valid)
        : m_ref(event, std::move(valid))
    {
    }
    T* get() const { return static_cast<T*>(m_ref.get()); }

private:
    lq_event_ref m_ref;
};

template<class T> T* get_pointer(const lq_typed_event_ref<T>& r)
{
    return r.get();
}

// Pushes `event` for script code, as the Lua class of its run-time type when
// it has one, else as a T when it is one, else as an Event; nil for none.
// A show event never passes for an input event: reading its modifiers would
// read beyond it.
template<class T>
void lq_push_event(lua_State* L, QEvent* event, const std::shared_ptr<bool>& valid)
{
    if (!event) {
        lua_pushnil(L);
        return;
    }
    if (T* typed = dynamic_cast<T*>(event))
        luabind::detail::make_instance(L, lq_typed_event_ref<T>(typed, valid));
    else
        luabind::detail::make_instance(L, lq_event_ref(event, valid));
}

// The filter object of `T.filter(handler)`: it calls the Lua handler (a
// function, or a table holding a receiver and a function or method name) for
// the events of T's kind only, which it tests before touching Lua. Only a
// true result consumes the event; every failure lets it pass. Nothing deletes
// it but a parent the script gives it, or the closing of its state, which
// disarms it first.
template<class T> class myEventFilter : public myFilter
{
public:
    myEventFilter(lua_State* L, int index)
        : myFilter(L, index)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isEvent<T>(event))
            return false;
        return myFilter::eventFilter(watched, event);
    }

protected:
    void pushEvent(lua_State* L, QEvent* event, const std::shared_ptr<bool>& valid) const override
    {
        lq_push_event<T>(L, event, valid);
    }
};

// `T.filter(handler)`: a new parentless filter holding any Lua value, handed
// back as an Object that does not own it. It is the script's to give a
// parent, as one it made.
template<class T> QObject* event_filter(const luabind::object& handler)
{
    lua_State* L = handler.interpreter();
    handler.push(L);
    auto* filter = new myEventFilter<T>(L, -1);
    lua_pop(L, 1);
    lq_made_for_script(filter);
    return filter;
}
