// Where widgets live while the toolkit works: the marks that code the toolkit
// runs in the middle of its work carries, and the one check every binding
// that moves a widget, or changes a layout's items, makes first.
#include "lua_lifetime.h"

#include "lua_qheld.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QExposeEvent>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// The windows the toolkit works on now while script code runs, and the
// devices it renders into.
using KeptWindows = QScopedKeyMark<lq_toolkit_working, const QWidget*>;
using RenderedDevices = QScopedKeyMark<lq_toolkit_working, const QPaintDevice*>;
// Marks that keep every window: a finaliser, which runs at whatever
// allocation starts a collection, also in the middle of a binding's own
// work on any widget.
using EveryWindow = QScopedMark<lq_toolkit_working>;

bool kept(const QWidget* window)
{
    return EveryWindow::any() || KeptWindows::marked(window);
}

bool anyKept()
{
    return EveryWindow::any() || KeptWindows::any();
}

// The window whose widgets `object` places: a widget's own, or the window
// of the widget a layout is set on (null: none yet).
const QWidget* windowOf(const QObject* object)
{
    if (!object)
        return nullptr;
    if (object->isWidgetType())
        return static_cast<const QWidget*>(object)->window();
    if (const auto* layout = qobject_cast<const QLayout*>(object)) {
        if (const QWidget* owner = layout->parentWidget())
            return owner->window();
    }
    return nullptr;
}

// A window closed for good gives up its platform surface, and a show
// builds a new one with a new repaint manager, while the toolkit goes on
// with the old ones once the script code returns. A close can reach a kept
// window from the script code itself or from an event loop the code runs (a
// modal dialog, a progress dialog's value, the user): it is refused for now
// and made once no mark keeps the window. A repaint of the window made at
// once (the toolkit sends it an update request, or its surface an expose
// from an event loop the code runs) would find it resized by the code, give
// it a new buffer and free the one the toolkit may be painting on: it waits
// too.
class HeldAfterWork : public QObject
{
public:
    static HeldAfterWork& instance()
    {
        static auto* held = new HeldAfterWork;
        return *held;
    }

    void watch(bool on)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || on == m_watching)
            return;
        m_watching = on;
        if (on)
            app->installEventFilter(this);
        else
            app->removeEventFilter(this);
    }

    // The updates and closes held for windows no mark keeps any more, made
    // now.
    void settle()
    {
        m_updates.removeIf([](const QPointer<QWidget>& held) { return held.isNull(); });
        for (int i = 0; i < m_updates.size();) {
            if (kept(m_updates[i])) {
                ++i;
                continue;
            }
            // The repaint manager counts a posted request it made as sent
            // until one arrives: a new update alone would post none.
            QWidget* window = m_updates.takeAt(i);
            window->update();
            QCoreApplication::postEvent(
                window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
        m_exposes.removeIf([](const HeldExpose& held) { return held.surface.isNull(); });
        for (int i = 0; i < m_exposes.size();) {
            if (keptExpose(m_exposes[i])) {
                ++i;
                continue;
            }
            QMetaObject::invokeMethod(
                this,
                [later = m_exposes.takeAt(i).surface] {
                    if (!later)
                        return;
                    // Exposed now, the whole of it is painted.
                    QExposeEvent expose(later->isExposed()
                            ? QRegion(QRect(QPoint(), later->size()))
                            : QRegion());
                    QCoreApplication::sendEvent(later, &expose);
                },
                Qt::QueuedConnection);
        }
        // Windows deleted while their close waited.
        m_closes.removeIf([](const QPointer<QWidget>& held) { return held.isNull(); });
        for (int i = 0; i < m_closes.size();) {
            if (kept(m_closes[i])) {
                ++i;
                continue;
            }
            QPointer<QWidget> held = m_closes.takeAt(i);
            QMetaObject::invokeMethod(
                this,
                [held] {
                    if (!held)
                        return;
                    // A dialog closed while visible takes the close as a
                    // rejection, which would replace the result it was
                    // given when it was asked to close.
                    if (qobject_cast<QDialog*>(held.data()))
                        held->hide();
                    if (held)
                        held->close();
                },
                Qt::QueuedConnection);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // An expose paints the window at once too. Held until the window is
        // no longer kept, not asked again meanwhile: a loop the code runs
        // would otherwise be kept busy with it and never come to its timers.
        if (type == QEvent::Expose && watched->isWindowType()) {
            auto* surface = static_cast<QWindow*>(watched);
            if (!keptSurface(surface))
                return false;
            const bool held = std::any_of(m_exposes.cbegin(), m_exposes.cend(),
                [surface](const HeldExpose& e) { return e.surface == surface; });
            if (!held)
                m_exposes.append({ surface, windowWithSurface(surface) });
            return true;
        }
        if ((type != QEvent::Close && type != QEvent::UpdateRequest) || !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !kept(window))
            return false;
        if (type == QEvent::UpdateRequest) {
            if (!m_updates.contains(window))
                m_updates.append(window);
            return true;
        }
        event->ignore();
        if (!m_closes.contains(window))
            m_closes.append(window);
        return true;
    }

private:
    // An expose held, with the window whose surface it is (null: a surface
    // of no widget's), found once as it is held: every mark that ends
    // settles, and a walk over the kept windows there made a run of
    // finalisers cost more than the script code they ran.
    struct HeldExpose {
        QPointer<QWindow> surface;
        QPointer<QWidget> window;
    };

    static bool keptSurface(const QWindow* surface)
    {
        if (EveryWindow::any())
            return true;
        const QList<const QWidget*> windows = KeptWindows::keys();
        return std::any_of(windows.cbegin(), windows.cend(),
            [surface](const QWidget* w) { return w->windowHandle() == surface; });
    }

    static QWidget* windowWithSurface(const QWindow* surface)
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto found = std::find_if(windows.cbegin(), windows.cend(),
            [surface](const QWidget* w) { return w->windowHandle() == surface; });
        return found == windows.cend() ? nullptr : *found;
    }

    static bool keptExpose(const HeldExpose& held)
    {
        if (EveryWindow::any())
            return true;
        return held.window && kept(held.window) && held.window->windowHandle() == held.surface;
    }

    QList<QPointer<QWidget>> m_closes;
    QList<QPointer<QWidget>> m_updates;
    QList<HeldExpose> m_exposes;
    bool m_watching = false;
};

} // namespace

lq_toolkit_working::lq_toolkit_working(const QObject* on, const QPaintDevice* device)
    : m_window(windowOf(on))
    , m_device(device)
{
    if (m_window.key())
        HeldAfterWork::instance().watch(true);
}

lq_toolkit_working::lq_toolkit_working(lq_every_window_t)
    : m_window(nullptr)
    , m_device(nullptr)
{
    m_every.emplace();
    HeldAfterWork::instance().watch(true);
}

lq_toolkit_working::~lq_toolkit_working()
{
    m_device.release();
    if (!m_window.key() && !m_every)
        return;
    m_window.release();
    m_every.reset();
    HeldAfterWork::instance().settle();
    if (!anyKept())
        HeldAfterWork::instance().watch(false);
}

bool lq_toolkit_renders_into(const QPaintDevice* device)
{
    return RenderedDevices::marked(device);
}

bool lq_toolkit_keeps(const QObject* in)
{
    const QWidget* window = windowOf(in);
    return (window && kept(window)) || (in && EveryWindow::any());
}

void lq_check_placement(const QObject* in, const char* what)
{
    if (lq_toolkit_keeps(in))
        throw std::runtime_error(std::string(what)
            + ": code the toolkit runs in the middle of its work (an event filter, a paint,"
              " an item's or a layout's member, a finaliser) cannot change where widgets live;"
              " do it from a signal's handler or a timer");
}

namespace {

// QWidget::destroy is protected; a member pointer taken through a derived
// class reaches it on any widget.
struct WindowTaker : QWidget {
    static constexpr auto take = &WindowTaker::destroy;
};

// A dialog whose modal loop ended is no longer built as a window, yet keeps
// the window it had. Moved into another widget so, it would bring that
// window along as a child of the new one, which the toolkit frees later and
// goes on using. Taken down first, it is built anew if ever needed.
void dropLeftWindow(QWidget* widget)
{
    if (widget->isWindow() && !widget->testAttribute(Qt::WA_WState_Created)
        && widget->windowHandle())
        (widget->*WindowTaker::take)(true, true);
}

// The widgets lq_before_move let through and no watcher has asked about
// yet; kept only while someone watches.
bool watchingChecks = false;

QSet<const QObject*>& checkedMoves()
{
    static QSet<const QObject*> moves;
    return moves;
}

} // namespace

void lq_before_move(QObject* object, const QObject* to, const char* what)
{
    if (!object || !object->isWidgetType())
        return;
    auto* widget = static_cast<QWidget*>(object);
    const QWidget* into = to && to->isWidgetType() ? static_cast<const QWidget*>(to) : nullptr;
    // Out of the window it is in, and into the one it joins.
    if (widget->parentWidget() != into || widget->isWindow() != !into) {
        lq_check_placement(widget, what);
        lq_check_placement(into, what);
        if (watchingChecks)
            checkedMoves().insert(widget);
    }
    if (into)
        dropLeftWindow(widget);
    lq_let_go_before_move(widget, into);
}

bool lq_take_checked_move(const QObject* widget)
{
    return checkedMoves().remove(widget);
}

void lq_watch_checked_moves(bool on)
{
    watchingChecks = on;
    checkedMoves().clear();
}
