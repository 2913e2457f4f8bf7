/*
 * Brackets event deliveries between two plain function pointers and lets a deferred deletion be
 * posted a second time. Both rest on file-level state that notify() and compressEvent() consult.
 */
#include "deliveries.h"

namespace {

QDeliveringApplication::Enter watchEnter = nullptr;
QDeliveringApplication::Leave watchLeave = nullptr;

} // namespace

QDeliveringApplication::QDeliveringApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

void QDeliveringApplication::watchDeliveries(Enter enter, Leave leave)
{
    watchEnter = enter;
    watchLeave = leave;
}

bool QDeliveringApplication::notify(QObject* receiver, QEvent* event)
{
    if (!watchEnter || !watchEnter(receiver, event))
        return QApplication::notify(receiver, event);
    // Left also when the delivery unwinds.
    struct Leaving {
        // Copied before the delivery, so a watcher replaced while it runs does not change which
        // function ends it.
        Leave leave;
        ~Leaving()
        {
            if (leave)
                leave();
        }
    } leaving { watchLeave };
    return QApplication::notify(receiver, event);
}

namespace {

bool deletingAgain = false;

} // namespace

void QDeliveringApplication::deleteLaterAgain(QObject* object)
{
    // Posting consults compressEvent() before deleteLater() returns, so the flag need only stand
    // for this one call.
    deletingAgain = true;
    object->deleteLater();
    deletingAgain = false;
}

bool QDeliveringApplication::compressEvent(QEvent* event, QObject* receiver, QPostEventList* posted)
{
    if (deletingAgain && event->type() == QEvent::DeferredDelete)
        return false;
    return QApplication::compressEvent(event, receiver, posted);
}
