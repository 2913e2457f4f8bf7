#include "deliveries.h"

#include <QLayout>
#include <QWidget>
#include <QWindow>

#include <utility>

bool QDeliveringApplication::isUserInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return event->spontaneous();
    default:
        return false;
    }
}

bool QDeliveringApplication::runsCode(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
    case QEvent::Quit:
    case QEvent::SockAct:
        return true;
    default:
        return isUserInput(event);
    }
}

QDeliveringApplication::QDeliveringApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

std::vector<QDeliveringApplication::Delivery>& QDeliveringApplication::deliveries()
{
    static std::vector<Delivery> open;
    return open;
}

bool QDeliveringApplication::notify(QObject* receiver, QEvent* event)
{
    Delivery delivery { nullptr, nullptr };
    if (receiver && !runsCode(event)) {
        if (receiver->isWidgetType())
            delivery.window = static_cast<QWidget*>(receiver)->window();
        else if (receiver->isWindowType())
            delivery.surface = receiver;
        else if (auto* layout = qobject_cast<QLayout*>(receiver))
            delivery.window = layout->parentWidget() ? layout->parentWidget()->window() : nullptr;
    }
    if (!delivery.window && !delivery.surface)
        return QApplication::notify(receiver, event);
    // Popped also when the delivery unwinds.
    struct Open {
        explicit Open(Delivery&& d) { deliveries().push_back(std::move(d)); }
        ~Open() { deliveries().pop_back(); }
    } open(std::move(delivery));
    return QApplication::notify(receiver, event);
}

namespace {

bool deletingAgain = false;

} // namespace

void QDeliveringApplication::deleteLaterAgain(QObject* object)
{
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

QList<const QWidget*> QDeliveringApplication::windowsWorkedOn()
{
    QList<const QWidget*> windows;
    for (Delivery& d : deliveries()) {
        // A platform window's widget is looked up once per delivery, not at
        // every script call made during it (an item's data for each row a
        // view paints on an expose).
        if (!d.window && d.surface) {
            for (const QWidget* top : QApplication::topLevelWidgets()) {
                if (static_cast<const QObject*>(top->windowHandle()) == d.surface)
                    d.window = top;
            }
            d.surface = nullptr;
        }
        const QWidget* window = d.window;
        if (window && !windows.contains(window))
            windows.append(window);
    }
    return windows;
}
