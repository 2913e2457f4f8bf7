// Where widgets live while the toolkit works: the marks that code the toolkit
// runs in the middle of its work carries, and the one check every binding
// that moves a widget, or changes a layout's items, makes first.
#include "lua_lifetime.h"

#include "foundation/deliveries.h"
#include "lua_qheld.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QExposeEvent>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QWidget>
#include <QWindow>

#include <luabind/wrapper_base.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The windows the toolkit works on now while script code runs, and the
// devices it renders into.
using KeptWindows = QScopedKeyMark<lq_toolkit_working, const QWidget*>;
// Of those, the windows kept with what is in them (the code's own entry);
// a work keeps only what it goes on with.
using WholeWindows = QScopedKeyMark<lq_toolkit_working::whole_window, const QWidget*>;
using RenderedDevices = QScopedKeyMark<lq_toolkit_working, const QPaintDevice*>;
// Marks that keep every window: a finaliser, which runs at whatever
// allocation starts a collection, also in the middle of a binding's own
// work on any widget.
using EveryWindow = QScopedMark<lq_toolkit_working>;

// The marks that keep a window for a work, in the order they were made:
// the innermost work on a window names it in a refusal.
std::vector<const lq_toolkit_working*>& workMarks()
{
    static std::vector<const lq_toolkit_working*> marks;
    return marks;
}

bool kept(const QWidget* window)
{
    return EveryWindow::any() || KeptWindows::marked(window);
}

// Whether a mark keeps what is in `window`, not only the window itself.
bool keptWhole(const QWidget* window)
{
    return EveryWindow::any() || WholeWindows::marked(window);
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

// The top-level widget whose platform window is `surface` (null: none).
QWidget* widgetWithSurface(const QObject* surface)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.cbegin(), windows.cend(), [surface](const QWidget* w) {
        return static_cast<const QObject*>(w->windowHandle()) == surface;
    });
    return found == windows.cend() ? nullptr : *found;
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
        // A window's new size first, so that the paint that follows has it.
        settleSurfaces(m_resizes, [](QWindow* later) {
            QResizeEvent resize(later->size(), later->size());
            QCoreApplication::sendEvent(later, &resize);
        });
        settleSurfaces(m_exposes, [](QWindow* later) {
            // Exposed now, the whole of it is painted.
            QExposeEvent expose(
                later->isExposed() ? QRegion(QRect(QPoint(), later->size())) : QRegion());
            QCoreApplication::sendEvent(later, &expose);
        });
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
        // An expose paints the window at once too, and so does the window
        // system's new size for it (a window maximised, or made full screen,
        // by the code): the toolkit syncs the window with its new size there
        // and then, inside the paint it may be in. Each is held until the
        // window is no longer kept, not asked again meanwhile: a loop the
        // code runs would otherwise be kept busy with it and never come to
        // its timers.
        if ((type == QEvent::Expose || type == QEvent::Resize) && watched->isWindowType()) {
            auto* surface = static_cast<QWindow*>(watched);
            if (!keptSurface(surface))
                return false;
            QList<HeldSurface>& held = type == QEvent::Expose ? m_exposes : m_resizes;
            const bool already = std::any_of(held.cbegin(), held.cend(),
                [surface](const HeldSurface& e) { return e.surface == surface; });
            if (!already)
                held.append({ surface, widgetWithSurface(surface) });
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
    // An expose or a new size held, with the window whose surface it is
    // (null: a surface of no widget's), found once as it is held: every mark
    // that ends settles, and a walk over the kept windows there made a run
    // of finalisers cost more than the script code they ran.
    struct HeldSurface {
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

    static bool keptSurfaceOf(const HeldSurface& held)
    {
        if (EveryWindow::any())
            return true;
        return held.window && kept(held.window) && held.window->windowHandle() == held.surface;
    }

    QList<QPointer<QWidget>> m_closes;
    QList<QPointer<QWidget>> m_updates;
    // Sends, each later, what was held for the surfaces no mark keeps any
    // more.
    template<class Send> void settleSurfaces(QList<HeldSurface>& held, Send send)
    {
        held.removeIf([](const HeldSurface& h) { return h.surface.isNull(); });
        for (int i = 0; i < held.size();) {
            if (keptSurfaceOf(held[i])) {
                ++i;
                continue;
            }
            QMetaObject::invokeMethod(
                this,
                [later = held.takeAt(i).surface, send] {
                    if (later)
                        send(later.data());
                },
                Qt::QueuedConnection);
        }
    }

    QList<HeldSurface> m_exposes;
    QList<HeldSurface> m_resizes;
    bool m_watching = false;
};

} // namespace

lq_toolkit_working::lq_toolkit_working(const QObject* on, const QPaintDevice* device)
    : m_window(windowOf(on))
    , m_whole(m_window.key())
    , m_device(device)
{
    if (m_window.key())
        HeldAfterWork::instance().watch(true);
}

lq_toolkit_working::lq_toolkit_working(lq_work work, const QObject* on, const QWidget* moved)
    : m_window(windowOf(on))
    , m_whole(nullptr)
    , m_device(nullptr)
    , m_on(on)
    , m_moved(moved)
{
    if (!m_window.key())
        return;
    HeldAfterWork::instance().watch(true);
    m_work = work;
    workMarks().push_back(this);
}

namespace {

// Whether `layout` is one of the toolkit's own, whose items a walk reads
// without running script code.
bool toolkitLayout(const QLayout* layout)
{
    return !dynamic_cast<const luabind::wrap_base*>(layout)
        && (qobject_cast<const QBoxLayout*>(layout) || qobject_cast<const QFormLayout*>(layout)
            || qobject_cast<const QGridLayout*>(layout) || qobject_cast<const QStackedLayout*>(layout));
}

// Whether a layout of the toolkit's places its items by walking their list
// by index, with its length taken before the walk: a stacked layout showing
// one page gives that page its geometry and walks nothing.
bool walksItems(const QLayout* layout)
{
    const auto* stack = qobject_cast<const QStackedLayout*>(layout);
    return !stack || stack->stackingMode() == QStackedLayout::StackAll;
}

// Walks the layouts a layout pass of `laidOut` places items of: its layout
// and the layouts among that one's items, placed inside the same pass (a
// widget's own layout places its items in a pass of its own, marked as that
// widget's new size is delivered). `visit` answers whether to stop.
template<class Visit> bool walkPlaced(const QWidget* laidOut, Visit visit)
{
    const auto walk = [&visit](const QLayout* layout, int depth, const auto& self) -> bool {
        if (!layout || depth > 8 || !walksItems(layout))
            return false;
        if (visit(layout))
            return true;
        // A layout written in Lua answers its items from script code, which
        // a check may not run: it is held itself, its items are not walked.
        if (!toolkitLayout(layout))
            return false;
        for (int i = 0; i < layout->count(); ++i) {
            if (QLayoutItem* item = layout->itemAt(i); item && self(item->layout(), depth + 1, self))
                return true;
        }
        return false;
    };
    return walk(laidOut->layout(), 0, walk);
}

// Whether a layout pass of `laidOut` goes on with `in`: a layout whose list
// of items it walks. What the widgets laid out hold, their own layouts, and
// the widget laid out itself stay free.
bool placingHolds(const QWidget* laidOut, const QObject* in)
{
    return walkPlaced(laidOut, [in](const QLayout* layout) { return layout == in; });
}

// Whether `widget` is an item of a list a layout pass of `laidOut` walks:
// taken out, it takes an item from under the walk.
bool placingHoldsItem(const QWidget* laidOut, const QWidget* widget)
{
    return walkPlaced(laidOut, [widget](const QLayout* layout) {
        if (!toolkitLayout(layout))
            return false;
        for (int i = 0; i < layout->count(); ++i) {
            if (QLayoutItem* item = layout->itemAt(i); item && item->widget() == widget)
                return true;
        }
        return false;
    });
}

// Whether a page switch of `on` goes on with `page` where it is: a stacked
// layout's page, as the layout reads its list again at the index it set
// before hiding the old page (a page taken out meanwhile leaves that index
// past the list). What is on the pages is not, nor the stack's widget, nor
// a wizard's pages: a wizard looks its pages up by id at each step.
bool switchHolds(const QObject* on, const QWidget* page)
{
    const auto* stack = qobject_cast<const QStackedLayout*>(on);
    return stack && stack->indexOf(const_cast<QWidget*>(page)) >= 0;
}

// The list, tree or table a paint of `painted` is in the middle of (null:
// none): as it comes to paint, it lays its items out anew if that waits,
// and walks its item widgets as it gives each its geometry.
const QAbstractItemView* paintedView(const QObject* painted)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(painted))
        return view;
    const auto* view = painted ? qobject_cast<const QAbstractItemView*>(painted->parent()) : nullptr;
    return view && view->viewport() == painted ? view : nullptr;
}

// Whether `object` has a parent that no longer lists it: the toolkit is in
// the middle of moving it to another.
bool unlisted(const QObject* object)
{
    const QObject* parent = object->parent();
    return parent && !parent->children().contains(const_cast<QObject*>(object));
}

} // namespace

bool lq_toolkit_working::holds(const QObject* in) const
{
    if (!in || !m_work)
        return false;
    const QObject* on = m_on.data();
    switch (*m_work) {
    case lq_work::placing: {
        const auto* laidOut = qobject_cast<const QWidget*>(on);
        return laidOut && placingHolds(laidOut, in);
    }
    case lq_work::walking_modal:
        // Its list of every window.
        return true;
    case lq_work::moving:
        // A window made a child hides its platform window first, and goes
        // on with it: a move of it meanwhile takes that window down. A
        // child's move hides no platform window, but the toolkit takes the
        // widget off its old parent's list and tells the parent (whose
        // layout takes it out and may tell of that) before it lists it
        // under the new one: moved again meanwhile, it would end up listed
        // by two parents, and the first to go would leave the other one a
        // freed child.
        return in == m_moved && m_moved && (m_moved->isWindow() || unlisted(m_moved));
    case lq_work::painting: {
        // A view's items and parts, while it or its viewport is painted; the
        // widget painted where it is (holds_place).
        const QAbstractItemView* view = paintedView(on);
        return view && in == view;
    }
    case lq_work::resizing:
    // A show or hide walks a copy of the list of children, and a deletion
    // waits: a child moved or made meanwhile is shown or hidden where it is.
    case lq_work::showing:
    case lq_work::activating:
    case lq_work::switching_pages: // its pages' own places only
    case lq_work::destroying: // its window as a window only: the children
        // it has yet to delete are dead to scripts already
        return false;
    }
    return false;
}

bool lq_toolkit_working::holds_contents(const QObject* in) const
{
    // The toolkit hides a window it makes a child and takes its platform
    // window down: a widget leaving it or joining it meanwhile touches
    // neither.
    if (m_work && *m_work == lq_work::moving)
        return false;
    return holds(in);
}

bool lq_toolkit_working::holds_as_item(const QWidget* widget) const
{
    if (!widget || !m_work || *m_work != lq_work::placing)
        return false;
    const auto* laidOut = qobject_cast<const QWidget*>(m_on.data());
    return laidOut && placingHoldsItem(laidOut, widget);
}

bool lq_toolkit_working::holds_as_window(const QWidget* widget) const
{
    if (!widget || !m_work || !widget->isWindow() || widget != m_window.key())
        return false;
    // A window the work resizes, switches to or from, or takes its children
    // out of, as it goes on with its platform window or its focus chain.
    return *m_work == lq_work::resizing || *m_work == lq_work::activating
        || *m_work == lq_work::destroying;
}

bool lq_toolkit_working::holds_shown(const QWidget* widget) const
{
    // A widget deleting its children: a show of it or of what holds it
    // polishes and makes what is inside, its half-gone list too.
    const auto* dying = qobject_cast<const QWidget*>(m_on.data());
    return widget && dying && m_work && *m_work == lq_work::destroying
        && (widget == dying || widget->isAncestorOf(dying));
}

bool lq_toolkit_working::holds_joined(const QObject* into) const
{
    // A box's pass walks a copy of its items' sizes, a form's reads its rows
    // again and a stacked layout showing every page reads each page from its
    // list, up to the count it took first: an item added meanwhile is placed
    // in the next pass. A grid's frees the table of rows and columns it reads
    // as one is added.
    const auto* layout = qobject_cast<const QLayout*>(into);
    if (m_work && *m_work == lq_work::placing && layout && toolkitLayout(layout)
        && (qobject_cast<const QBoxLayout*>(layout) || qobject_cast<const QFormLayout*>(layout)
            || qobject_cast<const QStackedLayout*>(layout)))
        return false;
    // A view painted walks on over the item widgets it has, the table of
    // them grown or not: a widget joining it is placed as it lays out next.
    if (m_work && *m_work == lq_work::painting)
        return false;
    return holds_contents(into);
}

bool lq_toolkit_working::holds_place(const QWidget* widget) const
{
    if (!widget || !m_work)
        return false;
    // A widget painted goes on painting into its window's buffer once the
    // code returns, and is flushed there: made a window, or moved into
    // another, it is mapped up to a window it is no longer in. What holds it
    // has been painted to the point of it, and may move.
    if (*m_work == lq_work::painting)
        return widget == m_on.data();
    return *m_work == lq_work::switching_pages && switchHolds(m_on.data(), widget);
}

lq_toolkit_working::lq_toolkit_working(lq_every_window_t)
    : m_window(nullptr)
    , m_whole(nullptr)
    , m_device(nullptr)
{
    m_every.emplace();
    HeldAfterWork::instance().watch(true);
}

lq_toolkit_working::~lq_toolkit_working()
{
    if (m_work) {
        auto& marks = workMarks();
        const auto it = std::find(marks.rbegin(), marks.rend(), this);
        if (it != marks.rend())
            marks.erase(std::next(it).base());
    }
    m_device.release();
    if (!m_window.key() && !m_every)
        return;
    m_whole.release();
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

namespace {

// Raises for `what`, naming `work` (null: the code's own entry, or every
// window kept).
[[noreturn]] void refuseFor(std::optional<lq_work> work, const char* what)
{
    const bool handler = lq_detail::in_signal_handler();
    std::string text = std::string(what) + ": ";
    if (work)
        text += std::string(handler ? "a handler of a signal the toolkit sends while "
                                    : "code the toolkit runs while ")
            + lq_work_text(*work);
    else
        text += "code the toolkit runs in the middle of its work (an event filter, a paint,"
                " an item's or a layout's member, a finaliser)";
    // A handler is one already: only a timer runs after the work.
    text += handler ? " cannot change where widgets live; do it from a timer"
                    : " cannot change where widgets live; do it from a signal's handler or a timer";
    throw std::runtime_error(text);
}

[[noreturn]] void refusePlacement(const lq_toolkit_working* work, const char* what)
{
    refuseFor(work ? work->work() : std::nullopt, what);
}

// The innermost mark keeping the whole of `window` for a work (null: none
// does, or none names a work).
const lq_toolkit_working* wholeWork(const QWidget* window)
{
    const auto& marks = workMarks();
    const auto found = std::find_if(marks.rbegin(), marks.rend(),
        [window](const lq_toolkit_working* mark) { return mark->window() == window && mark->whole(); });
    return found == marks.rend() ? nullptr : *found;
}

// Raises when a mark keeps the whole window of `in`, or every window.
void checkWhole(const QObject* in, const char* what)
{
    const QWidget* window = windowOf(in);
    if ((window && keptWhole(window)) || (in && EveryWindow::any()))
        refusePlacement(window ? wholeWork(window) : nullptr, what);
}

// Raises when a work in progress goes on with what `holds` tells of; the
// innermost such work names the refusal.
template<class Holds> void checkWorks(const char* what, Holds holds)
{
    const auto& marks = workMarks();
    const auto found = std::find_if(marks.rbegin(), marks.rend(), holds);
    if (found != marks.rend())
        refusePlacement(*found, what);
}

} // namespace

void lq_check_placement(const QObject* in, const char* what)
{
    checkWhole(in, what);
    if (in)
        checkWorks(what, [in](const lq_toolkit_working* mark) { return mark->holds(in); });
}

void lq_check_view_painted(const QObject* view, const char* what)
{
    if (view)
        checkWorks(what, [view](const lq_toolkit_working* mark) {
            return mark->work() == lq_work::painting && mark->holds(view);
        });
}

namespace {

// Raises when a work in progress goes on with `widget` where it is, or with
// the window or the layout it is in. `leavesItsLayout`: the change takes it
// out of the layout that lays it out; `leavesItsStack`: out of the stacked
// layouts it is a page of, whose switches go on with it there.
void checkOwnPlace(
    const QWidget* widget, const char* what, bool leavesItsLayout, bool leavesItsStack)
{
    if (!widget)
        return;
    checkWhole(widget, what);
    const QWidget* parent = widget->parentWidget();
    checkWorks(what, [=](const lq_toolkit_working* mark) {
        const bool place = mark->holds_place(widget)
            && (leavesItsStack || mark->work() != lq_work::switching_pages);
        return mark->holds_as_window(widget) || place || mark->holds(widget)
            || mark->holds_contents(parent) || (leavesItsLayout && mark->holds_as_item(widget));
    });
}

} // namespace

void lq_check_own_place(const QWidget* widget, const char* what, bool leavesItsLayout)
{
    checkOwnPlace(widget, what, leavesItsLayout, true);
}

void lq_check_page_switched(const QWidget* page, const char* what)
{
    checkOwnPlace(page, what, false, false);
}

void lq_check_shown(const QWidget* widget, const char* what)
{
    if (widget)
        checkWorks(what, [widget](const lq_toolkit_working* mark) { return mark->holds_shown(widget); });
}

void lq_check_gets_window(const QWidget* widget, const char* what, bool window)
{
    // A widget not made yet gets its platform window when it is shown; one
    // with a platform window of its own keeps it.
    if (!widget || !widget->testAttribute(Qt::WA_WState_Created) || widget->internalWinId())
        return;
    lq_check_shown(widget, what);
    if (!window)
        return;
    // Made a window, it has the window it leaves made first, where that has
    // not been made again since it was last a child.
    for (const QWidget* up = widget->parentWidget();
         up && !up->testAttribute(Qt::WA_WState_Created); up = up->parentWidget()) {
        if (up->isWindow()) {
            lq_check_shown(up, what);
            break;
        }
    }
}

namespace {

// Whether an object inside `object` is being destroyed or deleting its
// children. The walk is by hand: a widget deleting its children empties each
// one's place in its list as it deletes it, which the toolkit's own search
// of children would read as an object.
bool holdsDying(const QObject* object)
{
    for (const QObject* child : object->children()) {
        if (child && (lq_dying(child) || holdsDying(child)))
            return true;
    }
    return false;
}

} // namespace

void lq_check_shown_later(const QWidget* widget, const char* what)
{
    if (!widget || lq_dying(widget))
        return;
    if (holdsDying(widget))
        refuseFor(lq_work::destroying, what);
}

void lq_check_joins(const QObject* into, const char* what)
{
    checkWhole(into, what);
    if (into)
        checkWorks(what, [into](const lq_toolkit_working* mark) { return mark->holds_joined(into); });
}

const char* lq_work_text(lq_work work)
{
    switch (work) {
    case lq_work::placing:
        return "a layout places its items";
    case lq_work::resizing:
        return "the toolkit resizes or moves a window";
    case lq_work::switching_pages:
        return "a stacked layout or a wizard shows another page";
    case lq_work::painting:
        return "the toolkit paints a window";
    case lq_work::showing:
        return "the toolkit shows or hides a widget";
    case lq_work::walking_modal:
        return "the toolkit tells its windows of a modal one";
    case lq_work::activating:
        return "the toolkit switches the active window";
    case lq_work::moving:
        return "the toolkit moves a widget to another parent";
    case lq_work::destroying:
        return "a widget deletes its children";
    }
    return "the toolkit works on the window";
}

bool lq_runs_code(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
    case QEvent::Quit:
    case QEvent::SockAct:
        return true;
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

std::optional<lq_work> lq_delivery_work(const QObject* receiver, const QEvent* event)
{
    if (!receiver)
        return std::nullopt;
    const bool widget = receiver->isWidgetType();
    if (!widget && !receiver->isWindowType())
        return std::nullopt;
    const auto* w = widget ? static_cast<const QWidget*>(receiver) : nullptr;
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // The widget's layout places its items one by one, each told of its
        // new geometry from inside the pass.
        if (w && w->layout())
            return lq_work::placing;
        return std::nullopt;
    case QEvent::Resize:
        if (w && w->layout())
            return lq_work::placing;
        [[fallthrough]];
    case QEvent::Move:
        // A window's platform window is resized or moved, and the toolkit
        // goes on with it.
        if (!w || w->isWindow())
            return lq_work::resizing;
        return std::nullopt;
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Expose:
        return lq_work::painting;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::PlatformSurface:
        // A show or hide walks the widget's children; a window's surface is
        // built or taken down.
        return lq_work::showing;
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
        return lq_work::walking_modal;
    default:
        return std::nullopt;
    }
}

namespace {

// A work in progress: the window it is on, or the platform window whose
// widget is looked up once a script call asks. Both guarded: code the work
// runs may delete them.
struct WorkInProgress {
    lq_work kind;
    QPointer<const QWidget> window;
    QPointer<const QObject> surface;
    // What the work is on (the widget a delivery is to; a page switch's
    // stack or wizard), and the widget a move moves (null: none).
    QPointer<const QObject> on;
    QPointer<const QWidget> moved;
    // The signal that tells the work is over (-1: none), of `teller`.
    const QObject* teller = nullptr;
    int over = -1;
};

std::vector<WorkInProgress>& worksInProgress()
{
    static std::vector<WorkInProgress> works;
    return works;
}

bool enterDelivery(QObject* receiver, QEvent* event)
{
    const std::optional<lq_work> work = lq_delivery_work(receiver, event);
    if (!work)
        return false;
    WorkInProgress entry { *work, nullptr, nullptr, nullptr, nullptr };
    if (receiver->isWidgetType()) {
        entry.window = static_cast<QWidget*>(receiver)->window();
        entry.on = receiver;
    } else {
        entry.surface = receiver;
    }
    worksInProgress().push_back(std::move(entry));
    return true;
}

void leaveDelivery()
{
    worksInProgress().pop_back();
}

} // namespace

lq_toolkit_work::lq_toolkit_work(
    lq_work kind, const QObject* on, const char* over, const QWidget* moved)
    : m_marked(false)
{
    const QWidget* window = windowOf(on);
    if (!window)
        return;
    worksInProgress().push_back(
        { kind, window, nullptr, on, moved, on, over ? on->metaObject()->indexOfSignal(over) : -1 });
    m_marked = true;
}

lq_toolkit_work::~lq_toolkit_work()
{
    if (m_marked)
        worksInProgress().pop_back();
}

void lq_watch_deliveries()
{
    QDeliveringApplication::watchDeliveries(&enterDelivery, &leaveDelivery);
}

std::unique_ptr<lq_windows_kept> lq_detail::keep_works(
    const std::array<QWidget*, 3>& switching, const lq_signal_handler_t* handler)
{
    auto& works = worksInProgress();
    if (handler && handler->sender && handler->signal >= 0) {
        for (WorkInProgress& work : works) {
            if (work.teller == handler->sender && work.over == handler->signal)
                work.window = nullptr;
        }
    }
    const bool switches
        = std::any_of(switching.begin(), switching.end(), [](const QWidget* w) { return w; });
    if (works.empty() && !switches)
        return nullptr;
    // Every work, marked from the outermost on, so that the innermost names
    // the work in a refusal.
    struct Kept {
        const QWidget* window;
        lq_work kind;
        const QObject* on;
        const QWidget* moved;
    };
    std::vector<Kept> kept;
    for (WorkInProgress& work : works) {
        // A platform window's widget is looked up once per work, not at
        // every script call made during it (an item's data for each row a
        // view paints on an expose).
        if (!work.window && work.surface) {
            work.window = widgetWithSurface(work.surface);
            work.on = work.window;
            work.surface = nullptr;
        }
        if (work.window)
            kept.push_back({ work.window, work.kind, work.on, work.moved });
    }
    for (const QWidget* window : switching) {
        if (window)
            kept.push_back({ window, lq_work::activating, window, nullptr });
    }
    if (kept.empty())
        return nullptr;
    auto marks = std::make_unique<lq_windows_kept>();
    for (const Kept& k : kept) {
        // What a work is on may be gone while its window stays: it is then
        // kept as the window of the work.
        marks->windows.push_back(
            std::make_unique<lq_toolkit_working>(k.kind, k.on ? k.on : k.window, k.moved));
    }
    return marks;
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
// yet, each with the number of its moves let through: a handler inside a
// move may move the same widget again, and each move is told once.
// Kept only while someone watches.
bool watchingChecks = false;

QHash<const QObject*, int>& checkedMoves()
{
    static QHash<const QObject*, int> moves;
    return moves;
}

// The innermost lq_moving open.
lq_moving* innermostMove = nullptr;

// The moves each open lq_moving marked, the innermost's last: marked as
// the toolkit's work (as lq_toolkit_work marks one), every script call made
// meanwhile keeps their windows, while the binding's own checks of its
// further moves (a form row's label and field, a layout's widgets) do not.
std::vector<std::vector<std::unique_ptr<lq_toolkit_work>>>& movesMarked()
{
    static std::vector<std::vector<std::unique_ptr<lq_toolkit_work>>> moves;
    return moves;
}

} // namespace

lq_moving::lq_moving()
    : m_outer(innermostMove)
{
    innermostMove = this;
    movesMarked().emplace_back();
}

lq_moving::~lq_moving()
{
    innermostMove = m_outer;
    auto& works = movesMarked().back();
    while (!works.empty())
        works.pop_back();
    movesMarked().pop_back();
}

void lq_moving::mark(const QObject* widget, const QObject* into)
{
    auto& works = movesMarked().back();
    // The moved widget is the work's own; the widget it joins keeps only
    // its window for the move.
    works.push_back(std::make_unique<lq_toolkit_work>(
        lq_work::moving, widget, nullptr, qobject_cast<const QWidget*>(widget)));
    if (into)
        works.push_back(std::make_unique<lq_toolkit_work>(lq_work::moving, into));
}

void lq_before_move(QObject* object, const QObject* to, const char* what)
{
    if (!object || !object->isWidgetType())
        return;
    auto* widget = static_cast<QWidget*>(object);
    const QWidget* into = to && to->isWidgetType() ? static_cast<const QWidget*>(to) : nullptr;
    // Out of the window it is in, and into the one it joins.
    if (widget->parentWidget() != into || widget->isWindow() != !into) {
        lq_check_own_place(widget, what);
        lq_check_joins(into, what);
        if (watchingChecks)
            ++checkedMoves()[widget];
        if (innermostMove)
            innermostMove->mark(widget, into);
    }
    if (into)
        dropLeftWindow(widget);
    lq_let_go_before_move(widget, into);
}

bool lq_take_checked_move(const QObject* widget)
{
    const auto found = checkedMoves().find(widget);
    if (found == checkedMoves().end())
        return false;
    if (--found.value() == 0)
        checkedMoves().erase(found);
    return true;
}

void lq_watch_checked_moves(bool on)
{
    watchingChecks = on;
    checkedMoves().clear();
}
