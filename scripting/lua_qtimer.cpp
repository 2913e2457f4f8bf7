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

// The toolkit never fires a timer it could not start (one given a negative
// interval, by whatever route), yet reads it as running, with 0 for its id,
// which no running timer has; and gives it a timer as soon as its interval
// changes. Such a timer is stopped for scripts: it reads so, a new interval
// leaves it so, as a single shot with a negative delay is never made, and
// the members here never start one with a negative interval.
bool running(const QTimer* timer)
{
    return timer->timerId() > 0;
}

void startWith(QTimer* timer, int milliseconds)
{
    if (milliseconds < 0) {
        timer->stop();
        timer->setInterval(milliseconds);
        return;
    }
    timer->start(milliseconds);
}

void startAgain(QTimer* timer)
{
    startWith(timer, timer->interval());
}

void setInterval(QTimer* timer, int milliseconds)
{
    if (milliseconds < 0 || !running(timer))
        timer->stop();
    timer->setInterval(milliseconds);
}

int interval(const QTimer* timer)
{
    return timer->interval();
}

bool isActive(const QTimer* timer)
{
    return running(timer);
}

int timerId(const QTimer* timer)
{
    return running(timer) ? timer->timerId() : -1;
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
        .property("isActive", &isActive)
        .property("isSingleShot", &QTimer::isSingleShot, &QTimer::setSingleShot)
        .property("timerId", &timerId)
        .property("timeout", &lqtimer_get_timeout, &lqtimer_set_timeout)
        .scope[def("singleShot", &lqtimer_singleShot)];
}
