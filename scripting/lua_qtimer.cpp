#include "lua_qtimer.h"

void lqtimer_singleShot(int milliseconds, const luabind::object& target)
{
    // The slot deletes itself after its call; it has no owner besides the
    // toolkit's pending timer, which keeps no more than a guarded pointer.
    // Once the script's state is closed the call reaches nothing, and the
    // slot still goes.
    auto* slot = new QLuaSlot(lq_hold(target), QStringLiteral("lqtimer_singleShot"), true);
    if (milliseconds < 0) {
        // The toolkit refuses a negative delay and would never call, so the
        // slot and the Lua value it holds would stay for good.
        delete slot;
        return;
    }
    QTimer::singleShot(milliseconds, slot, "1general_slot()");
}

namespace {

void startWith(QTimer* timer, int milliseconds)
{
    timer->start(milliseconds);
}

void startAgain(QTimer* timer)
{
    timer->start();
}

void setInterval(QTimer* timer, int milliseconds)
{
    timer->setInterval(milliseconds);
}

int interval(const QTimer* timer)
{
    return timer->interval();
}

} // namespace

luabind::scope lqtimer()
{
    using namespace luabind;
    // No setter map: a timer takes no table.
    return myclass_<QTimer, bases<QObject>, lq_ptr<QTimer>>("Timer", nullptr)
        .def(constructor<>())
        .def(constructor<QObject*>())
        .def("start", &startWith)
        .def("start", &startAgain)
        .def("stop", &QTimer::stop)
        .property("interval", &interval, &setInterval)
        .property("isActive", &QTimer::isActive)
        .property("isSingleShot", &QTimer::isSingleShot, &QTimer::setSingleShot)
        .property("timerId", &QTimer::timerId)
        .property("timeout", &lqtimer_get_timeout, &lqtimer_set_timeout)
        .scope[def("singleShot", &lqtimer_singleShot)];
}
