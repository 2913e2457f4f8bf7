#include "lua_qdialog.h"

#include "lua_qheld.h"
#include "lua_qslot.h"

#include <QPointer>
#include <QWindow>
#include <QtWidgets/private/qwidget_p.h>

#include <cstddef>
#include <luabind/return_reference_to_policy.hpp>
#include <stdexcept>

setter_map<QDialog> lqdialog_set_map;
setter_map<QGroupBox> lqgroupbox_set_map;
setter_map<QWizardPage> lqwizardpage_set_map;
setter_map<QWizard> lqwizard_set_map;

LQ_SIGNAL_PROPERTY(dialog, QDialog, accepted, "accepted()")
LQ_SIGNAL_PROPERTY(dialog, QDialog, finished, "finished(int)")
LQ_SIGNAL_PROPERTY(dialog, QDialog, rejected, "rejected()")
LQ_SIGNAL_PROPERTY(groupbox, QGroupBox, clicked, "clicked(bool)")
LQ_SIGNAL_PROPERTY(groupbox, QGroupBox, toggled, "toggled(bool)")
LQ_SIGNAL_PROPERTY(wizardpage, QWizardPage, completeChanged, "completeChanged()")
LQ_SIGNAL_PROPERTY(wizard, QWizard, currentIdChanged, "currentIdChanged(int)")
LQ_SIGNAL_PROPERTY(wizard, QWizard, pageAdded, "pageAdded(int)")
LQ_SIGNAL_PROPERTY(wizard, QWizard, pageRemoved, "pageRemoved(int)")

QFrame* lqframe_init(QFrame* frame, const luabind::object& table)
{
    lqwidget_init(frame, table);
    return frame;
}

QDialog* lqdialog_init(QDialog* dialog, const luabind::object& table)
{
    lqwidget_init(dialog, table);
    return lq_general_init(dialog, table, lqdialog_set_map);
}

// `title` is a key of Widget too: the window title is set first, then the
// box's or the page's own.
QGroupBox* lqgroupbox_init(QGroupBox* box, const luabind::object& table)
{
    lqwidget_init(box, table);
    return lq_general_init(box, table, lqgroupbox_set_map);
}

QWizardPage* lqwizardpage_init(QWizardPage* page, const luabind::object& table)
{
    lqwidget_init(page, table);
    return lq_general_init(page, table, lqwizardpage_set_map);
}

QWizard* lqwizard_init(QWizard* wizard, const luabind::object& table)
{
    lqdialog_init(wizard, table);
    return lq_general_init(wizard, table, lqwizard_set_map);
}

namespace {

// Whether the user can reach `dialog` to answer it: a window on screen. The
// toolkit counts a window visible before it tells it of its show, and puts
// it on screen only after that: its own window tells.
bool onScreenAsWindow(const QDialog* dialog)
{
    const QWindow* window = dialog->windowHandle();
    return dialog->isVisible() && dialog->isWindow() && window && window->isVisible();
}

// exec, as every route to it runs it (the binding, a connection to its
// slot). The dialog's own loop ends only when the dialog hides while the loop
// runs. A dialog that is not on screen as a window once shown (a script's
// filter hid or closed it as it showed, or it sits inside another widget,
// shown there or not) could be closed by no one, and its loop would never
// end. So the dialog is shown modal first, as exec shows it, and runs its
// loop only when it is then a window on screen; otherwise exec ends at
// once, as the user's Escape would end it (unless the dialog was answered
// as it showed).
int execDialog(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    const bool wasShowModal = dialog->testAttribute(Qt::WA_ShowModal);
    bool answered = false;
    // Shown already, a wizard with no page yet still starts as exec shows it.
    lq_check_shows(dialog, "exec");
    if (!dialog->isVisible()) {
        const QMetaObject::Connection watch
            = QObject::connect(dialog, &QDialog::finished, [&answered] { answered = true; });
        dialog->setAttribute(Qt::WA_ShowModal, true);
        dialog->setResult(0);
        dialog->show();
        QObject::disconnect(watch);
        if (!guard)
            return 0;
        // Hidden by a filter of its Show event, the dialog still has its
        // window put on screen (the toolkit does that after the event),
        // modal, and no close reaches it: it is hidden once more as a
        // shown dialog is, which takes the window down.
        QWindow* window = dialog->windowHandle();
        if (!onScreenAsWindow(dialog) && dialog->isHidden() && window && window->isVisible()) {
            dialog->setAttribute(Qt::WA_WState_Hidden, false);
            dialog->setAttribute(Qt::WA_WState_Visible, true);
            dialog->hide();
        }
    }
    // Answered as it showed (its filter gave it a result, and its close
    // waits until the show is over), it is not asked again. Asked from code
    // the toolkit runs in the middle of its work on the dialog's window (a
    // filter of its show), the dialog's close would wait for that work,
    // which waits for the loop: no one could end it.
    if (!onScreenAsWindow(dialog) || answered || lq_toolkit_keeps(dialog)) {
        // Asked from a filter of its own show, the dialog counts visible
        // but is on screen only once the show is over: it is rejected then,
        // and its loop ends at once.
        const QWindow* window = dialog->windowHandle();
        if (!answered && dialog->isVisible() && dialog->isWindow()
            && (!window || !window->isVisible() || lq_toolkit_keeps(dialog))) {
            QMetaObject::invokeMethod(
                dialog,
                [guard] {
                    if (guard && guard->isVisible())
                        guard->reject();
                },
                Qt::QueuedConnection);
            dialog->setAttribute(Qt::WA_ShowModal, wasShowModal);
            return QDialog::Rejected;
        }
        if (!answered)
            dialog->reject();
        // Answered while the toolkit showed it, its hiding waited for the
        // show to end.
        else if (guard && dialog->isVisible())
            dialog->hide();
        const int result = guard ? dialog->result() : 0;
        if (guard)
            dialog->setAttribute(Qt::WA_ShowModal, wasShowModal);
        return result;
    }
    const int result = dialog->exec();
    if (guard)
        dialog->setAttribute(Qt::WA_ShowModal, wasShowModal);
    return result;
}

// A connection to the slot runs the binding's exec, not the toolkit's own:
// a loop asked for where no one could end it would never return.
void checkDialogExec(QObject* object, const char*, const QVariantList&, const std::function<void()>&)
{
    execDialog(static_cast<QDialog*>(object));
}

} // namespace

int lqdialog_exec(QDialog* dialog, lua_State* L)
{
    const int result = execDialog(dialog);
    lq_raise_pending(L);
    return result;
}

namespace {

// The toolkit sizes a window nobody sized each time it shows it, and for a
// dialog with a size grip that size comes out about twice the last one:
// shown and hidden a few times, the window (and the memory it paints into)
// grows past any screen. A dialog given a grip keeps the size it has, or
// the one it would first show at.
void lqdialog_setSizeGripEnabled(QDialog* dialog, bool on)
{
    // The grip is a widget the dialog makes or drops.
    if (on != dialog->isSizeGripEnabled())
        lq_check_placement(dialog, "sizeGripEnabled");
    dialog->setSizeGripEnabled(on);
    if (on && dialog->isWindow() && !dialog->testAttribute(Qt::WA_Resized)) {
        if (dialog->isVisible())
            dialog->resize(dialog->size());
        else
            dialog->adjustSize();
    }
}

// The check of the members that show a dialog, run by every route to them
// (lq_run_member): a wizard starts as it shows.
void checkDialogShows(
    QObject* object, const char* what, const QVariantList&, const std::function<void()>& call)
{
    lq_check_shows(static_cast<QDialog*>(object), what);
    call();
}

void lqdialog_open(QDialog* dialog, lua_State* L)
{
    lq_run_member(dialog, "open", "open", {}, [dialog] { dialog->open(); });
    lq_raise_pending(L);
}

// The wizard holding `page` among its pages, if any.
QWizard* holdingWizard(QWizardPage* page)
{
    for (QObject* p = page->parent(); p; p = p->parent()) {
        if (auto* wizard = qobject_cast<QWizard*>(p)) {
            const QList<int> ids = wizard->pageIds();
            for (int id : ids) {
                if (wizard->page(id) == page)
                    return wizard;
            }
            return nullptr;
        }
    }
    return nullptr;
}

// The wizard keeps plain pointers to its pages, and a page it holds becomes
// its child, so the page lives as long as the wizard whatever becomes of the
// page's Lua value. A page is therefore held by one wizard under one id at
// most: a page some wizard holds already, and an id in use, are refused.
bool mayTake(QWizard* wizard, int id, QWizardPage* page)
{
    // The page becomes the wizard's child: a page holding the wizard would
    // close a cycle of parents.
    if (page && page->isAncestorOf(wizard))
        throw std::runtime_error("a wizard cannot take a page it is inside of");
    if (!page || id == -1 || wizard->page(id) || holdingWizard(page))
        return false;
    // Nor one another holder keeps (a view's item widget, say).
    try {
        lq_check_held(wizard, page, "page");
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

// Where the page's private part keeps the wizard it was given to, past
// the widget's own part; -1 if it is not found there. Found once by giving
// a page to two wizards in turn.
std::ptrdiff_t wizardSlot()
{
    static const std::ptrdiff_t slot = [] {
        QWizard first;
        QWizard second;
        auto* page = new QWizardPage; // the wizard holding it deletes it
        first.setPage(0, page);
        auto* base = reinterpret_cast<char*>(QWidgetPrivate::get(page));
        const std::ptrdiff_t from
            = (sizeof(QWidgetPrivate) + alignof(QWizard*) - 1) / alignof(QWizard*) * alignof(QWizard*);
        std::ptrdiff_t found = -1;
        // The wizard, then the page's two titles: the part is longer than that.
        for (std::ptrdiff_t at = from; found < 0 && at < from + std::ptrdiff_t(3 * sizeof(void*));
             at += sizeof(void*)) {
            if (*reinterpret_cast<QWizard**>(base + at) == &first)
                found = at;
        }
        first.removePage(0);
        second.setPage(0, page);
        if (found >= 0 && *reinterpret_cast<QWizard**>(base + found) != &second)
            found = -1;
        if (found < 0)
            qWarning("A wizard's page cannot be told that it left its wizard");
        return found;
    }();
    return slot;
}

// The toolkit's page keeps a plain pointer to the wizard it was last given
// to, and the wizard leaves it set when the page leaves: a
// page that outlives the wizard would read it freed in nearly every member
// (its next page, its titles, whether it is complete or final). Cleared as
// the page leaves, the page is one never given to a wizard, as the toolkit
// answers for a page outside any wizard's pages.
void forgetWizard(QWizardPage* page, const QWizard* left)
{
    const std::ptrdiff_t slot = wizardSlot();
    if (slot < 0)
        return;
    auto** field = reinterpret_cast<QWizard**>(reinterpret_cast<char*>(QWidgetPrivate::get(page)) + slot);
    if (*field == left)
        *field = nullptr;
}

// Every route that removes a page runs the member's check
// (lq_run_member): the binding, and a page leaving the wizard (moved out,
// or deleted). The toolkit keeps the page a child of the wizard and only
// takes it out of its layout, but the page shown removed switches the
// wizard to another (back, or a restart from its first page now).
void removePage(QWizard* wizard, int id)
{
    lq_run_member(wizard, "removePage", "removePage", { id }, [=] {
        const QPointer<QWizardPage> page = wizard->page(id);
        wizard->removePage(id);
        if (page && !wizard->pageIds().contains(id))
            forgetWizard(page, wizard);
    });
}

// The wizard holds its pages as every holder does (lua_qheld.h): a page it
// took is the wizard's until a script moves it out (`page.parent = nil`) or
// the toolkit is about to delete it (a page closed with the delete-on-close
// attribute); the wizard lets go of it first, while the page is whole.
void take(QWizard* wizard, int id, QWizardPage* page)
{
    wizard->setPage(id, page);
    lq_hold(wizard, page, [wizard = QPointer<QWizard>(wizard)](QWidget* w, bool) {
        if (!wizard)
            return false;
        const QList<int> ids = wizard->pageIds();
        for (int id : ids) {
            if (wizard->page(id) == w)
                removePage(wizard, id);
        }
        return false;
    });
}

// The id given to the page; -1 when the page is refused.
int lqwizard_addPage(QWizard* wizard, QWizardPage* page)
{
    lq_moving moving;
    const QList<int> ids = wizard->pageIds();
    const int id = ids.isEmpty() ? 0 : ids.last() + 1;
    if (!mayTake(wizard, id, page))
        return -1;
    take(wizard, id, page);
    return id;
}

void lqwizard_setPage(QWizard* wizard, int id, QWizardPage* page)
{
    lq_moving moving;
    if (mayTake(wizard, id, page))
        take(wizard, id, page);
}

// The page removed is the script's again. The pages are where they live
// in the wizard: switching or removing them is a change of place.
void lqwizard_removePage(QWizard* wizard, int id)
{
    QWizardPage* page = wizard->page(id);
    if (page)
        lq_check_placement(wizard, "removePage");
    removePage(wizard, id);
    if (page && !wizard->pageIds().contains(id))
        lq_give_back(page);
}

// Pages visited, in the order of visiting.
luabind::object lqwizard_visitedPages(QWizard* wizard, lua_State* L)
{
    const QList<int> ids = wizard->visitedIds();
    luabind::object table = luabind::newtable(L);
    for (int i = 0; i < ids.size(); ++i)
        table[i + 1] = ids.at(i);
    return table;
}

QVariant lqwizard_field(QWizard* wizard, const QString& name)
{
    return wizard->field(name);
}

void lqwizard_setField(QWizard* wizard, const QString& name, const QVariant& value)
{
    wizard->setField(name, value);
}

// The checks of the members that switch the wizard's page, run by every
// route to them (lq_run_member): the switch is marked until the wizard
// tells of its new page (or, for a restart and a page removed, to its end).
void checkSwitch(
    QObject* object, const char*, const QVariantList&, const std::function<void()>& call)
{
    const lq_toolkit_work switching(lq_work::switching_pages, object, "currentIdChanged(int)");
    call();
}
void checkRestart(
    QObject* object, const char*, const QVariantList&, const std::function<void()>& call)
{
    const lq_toolkit_work switching(lq_work::switching_pages, object);
    call();
}

void lqwizard_next(QWizard* wizard, lua_State* L)
{
    lq_run_member(wizard, "next", "next", {}, [wizard] { wizard->next(); });
    lq_raise_pending(L);
}

void lqwizard_back(QWizard* wizard, lua_State* L)
{
    lq_run_member(wizard, "back", "back", {}, [wizard] { wizard->back(); });
    lq_raise_pending(L);
}

void lqwizard_restart(QWizard* wizard, lua_State* L)
{
    lq_run_member(wizard, "restart", "restart", {}, [wizard] { wizard->restart(); });
    lq_raise_pending(L);
}

int lqwizard_nextId(const QWizard* wizard)
{
    return wizard->nextId();
}

int lqwizardpage_nextId(const QWizardPage* page)
{
    return page->nextId();
}

} // namespace

luabind::scope lqframe()
{
    using namespace luabind;
    // The window-flags form stays registered as the toolkit offers it, but no
    // Lua value converts to flags, so it never matches.
    return myclass_<QFrame, bases<QWidget>, lq_ptr<QFrame>>("Frame", nullptr)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<QWidget*, Qt::WindowFlags>())
        .def("__call", &lqframe_init, return_reference_to(_1))
        .def("__init", &table_init_general<QFrame, &lqframe_init>);
}

luabind::scope lqdialog()
{
    using namespace luabind;
    using D = QDialog;
    return myclass_<D, bases<QWidget>, lq_ptr<D>>("Dialog", &lqdialog_set_map)
        .kinds(lq_kind::looks, { "open", "result" })
        .kinds(lq_kind::closes, { "accept", "reject", "done" })
        .kinds(lq_kind::handlers, { "accepted", "finished", "rejected" })
        // Its loop answers code the toolkit runs in the middle of its work
        // at once.
        .kinds(lq_kind::checks, { "exec" })
        // The size grip is a widget the dialog makes or drops; a modal
        // dialog joins the toolkit's list of modal windows.
        .kinds(lq_kind::places, { "sizeGripEnabled", "modal" })
        .checks({ "open" }, &checkDialogShows)
        .checks({ "exec" }, &checkDialogExec)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<QWidget*, Qt::WindowFlags>())
        .def("__call", &lqdialog_init, return_reference_to(_1))
        .def("__init", &table_init_general<D, &lqdialog_init>)
        .def("exec", &lqdialog_exec)
        .def("accept", &D::accept)
        .def("reject", &D::reject)
        .def("done", &D::done)
        .def("open", &lqdialog_open)
        ._property("result", &D::result, &D::setResult)
        ._property("modal", &D::isModal, &D::setModal)
        ._property("sizeGripEnabled", &D::isSizeGripEnabled, &lqdialog_setSizeGripEnabled)
        .property("accepted", &lqdialog_get_accepted, &lqdialog_set_accepted)
        .property("finished", &lqdialog_get_finished, &lqdialog_set_finished)
        .property("rejected", &lqdialog_get_rejected, &lqdialog_set_rejected);
}

luabind::scope lqgroupbox()
{
    using namespace luabind;
    using G = QGroupBox;
    // A single string is the title; any other single value but a widget or
    // nil goes to the table constructor.
    return myclass_<G, bases<QWidget>, lq_ptr<G>>("GroupBox", &lqgroupbox_set_map)
        .kinds(lq_kind::looks, { "flat", "checkable", "checked", "title" })
        .kinds(lq_kind::handlers, { "clicked", "toggled" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<const QString&>())
        .def(constructor<const QString&, QWidget*>())
        .def("__call", &lqgroupbox_init, return_reference_to(_1))
        .def("__init", &table_init_general<G, &lqgroupbox_init>)
        ._property("flat", &G::isFlat, &G::setFlat)
        ._property("checkable", &G::isCheckable, &G::setCheckable)
        ._property("checked", &G::isChecked, &G::setChecked)
        ._property("title", &G::title, &G::setTitle)
        .property("clicked", &lqgroupbox_get_clicked, &lqgroupbox_set_clicked)
        .property("toggled", &lqgroupbox_get_toggled, &lqgroupbox_set_toggled);
}

luabind::scope lqwizardpage()
{
    using namespace luabind;
    using P = QWizardPage;
    return myclass_<P, bases<QWidget>, lq_ptr<P>>("WizardPage", &lqwizardpage_set_map)
        .kinds(lq_kind::reads, { "nextId" })
        .kinds(lq_kind::handlers, { "completeChanged" })
        // The current page's titles have the wizard lay out its header anew:
        // it makes, shows or hides its own labels and fills its own layout
        // again, and leaves its pages, their ids and the widget shown or
        // painted as they were, which is what a page switch, a show, a
        // layout pass or a paint under way goes on with.
        .kinds(lq_kind::looks, { "title", "subTitle" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__call", &lqwizardpage_init, return_reference_to(_1))
        .def("__init", &table_init_general<P, &lqwizardpage_init>)
        .def("nextId", &lqwizardpage_nextId)
        ._property("title", &P::title, &P::setTitle)
        ._property("subTitle", &P::subTitle, &P::setSubTitle)
        .property("completeChanged", &lqwizardpage_get_completeChanged,
            &lqwizardpage_set_completeChanged);
}

luabind::scope lqwizard()
{
    using namespace luabind;
    using W = QWizard;
    return myclass_<W, bases<QDialog>, lq_ptr<W>>("Wizard", &lqwizard_set_map)
        .kinds(lq_kind::reads,
            { "page", "pageIds", "visitedPages", "hasVisitedPage", "field", "nextId",
                "currentPage" })
        .kinds(lq_kind::looks, { "setField", "startId" })
        .kinds(lq_kind::handlers, { "currentIdChanged", "pageAdded", "pageRemoved" })
        // Its pages, the page it shows (the toolkit's property "currentId"
        // switches too), and its buttons, laid out anew for its options and
        // style.
        .kinds(lq_kind::places,
            { "addPage", "setPage", "removePage", "back", "next", "restart", "currentId",
                "options", "wizardStyle" })
        .checks({ "next", "back", "currentId" }, &checkSwitch)
        .checks({ "restart", "removePage" }, &checkRestart)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<QWidget*, Qt::WindowFlags>())
        .def("__call", &lqwizard_init, return_reference_to(_1))
        .def("__init", &table_init_general<W, &lqwizard_init>)
        .def("addPage", &lqwizard_addPage)
        .def("setPage", &lqwizard_setPage)
        .def("removePage", &lqwizard_removePage)
        .def("page", &W::page)
        // Not the list of ids its name suggests: the page of one id.
        .def("pageIds", &W::page)
        .def("visitedPages", &lqwizard_visitedPages)
        .def("hasVisitedPage", &W::hasVisitedPage)
        .def("field", &lqwizard_field)
        .def("setField", &lqwizard_setField)
        .def("back", &lqwizard_back)
        .def("next", &lqwizard_next)
        .def("restart", &lqwizard_restart)
        ._property("startId", &W::startId, &W::setStartId)
        .property("currentId", &W::currentId)
        .property("nextId", &lqwizard_nextId)
        .property("currentPage", &W::currentPage)
        .property("currentIdChanged", &lqwizard_get_currentIdChanged,
            &lqwizard_set_currentIdChanged)
        .property("pageAdded", &lqwizard_get_pageAdded, &lqwizard_set_pageAdded)
        .property("pageRemoved", &lqwizard_get_pageRemoved, &lqwizard_set_pageRemoved);
}
