#include "lua_qobject.h"

#include "foundation/deliveries.h"
#include "lua_qheld.h"
#include "lua_qlayout.h"
#include "lua_qpainter.h"
#include "lua_qrect.h"
#include "lua_qtextedit.h"

#include <QtGui/private/qguiapplication_p.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QLayout>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>
#include <QPlatformSurfaceEvent>
#include <QRegion>
#include <QResizeEvent>
#include <QWindow>
#include <QWizard>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/inheritance.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/operator.hpp>
#include <luabind/return_reference_to_policy.hpp>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

setter_map<QWidget> lqwidget_set_map;

namespace {

// Deleting an owned object from a finaliser sends it (and its parent) events;
// the filters of scripts let those pass.
using DeletingOwned = QScopedMark<struct DeletingOwnedKind>;
// Lua calls of slots and filters in progress, and runs of a state's code
// from its top level.
using ScriptCalls = QScopedMark<lq_script_call>;
using ScriptRuns = QScopedMark<lq_script_run>;

// A read-only view of a value inside a widget (its geometry, its font): it
// shows the widget's later changes and fails once the widget is deleted.
template<class V> class lq_view
{
public:
    lq_view(QWidget* widget, const V* value)
        : m_widget(widget)
        , m_value(value)
    {
    }
    const V* get() const
    {
        if (m_widget.isNull())
            lq_deleted_object();
        return m_value;
    }

private:
    QPointer<QWidget> m_widget;
    const V* m_value;
};

template<class V> const V* get_pointer(const lq_view<V>& v)
{
    return v.get();
}

// What one event filter call needs inside the protected call.
struct FilterCall {
    const myFilter* filter;
    int ref;
    QObject* watched;
    QEvent* event;
    std::shared_ptr<bool> valid;
    bool consumed = false;
};

void pushEvent(lua_State* L, const FilterCall* call)
{
    call->filter->pushEvent(L, call->event, call->valid);
}

// Calls the function at the top of the stack with `args` arguments below it
// and takes its result when it is a boolean.
void callAndDecide(lua_State* L, int args, FilterCall* call)
{
    lua_call(L, args, 1);
    if (lua_type(L, -1) == LUA_TBOOLEAN)
        call->consumed = lua_toboolean(L, -1) != 0;
    else
        luaL_error(L, "an event filter returns a boolean");
}

int runFilter(lua_State* L)
{
    auto* call = static_cast<FilterCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_rawgeti(L, LUA_REGISTRYINDEX, call->ref);
    if (lua_type(L, 1) == LUA_TFUNCTION) {
        lq_detail::push_object<QObject>(L, call->watched);
        pushEvent(L, call);
        callAndDecide(L, 2, call);
        return 0;
    }
    if (lua_type(L, 1) != LUA_TTABLE)
        return 0;
    // Read afresh at every event: values only, the last receiver and the
    // last handler met win.
    lua_pushnil(L); // 2: receiver
    lua_pushnil(L); // 3: handler
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        const int kind = lua_type(L, -1);
        if (kind == LUA_TUSERDATA)
            lua_replace(L, 2);
        else if (kind == LUA_TFUNCTION || kind == LUA_TSTRING)
            lua_replace(L, 3);
        else
            lua_pop(L, 1);
    }
    if (lua_isnil(L, 2) || lua_isnil(L, 3))
        return 0;
    if (lua_type(L, 3) == LUA_TSTRING) {
        // receiver:name(watched, event); a missing member fails the call.
        lua_pushvalue(L, 3);
        lua_gettable(L, 2);
    } else {
        lua_pushvalue(L, 3);
    }
    lua_pushvalue(L, 2);
    lq_detail::push_object<QObject>(L, call->watched);
    pushEvent(L, call);
    callAndDecide(L, 3, call);
    return 0;
}

} // namespace

namespace {

using luabind::detail::class_rep;
using luabind::detail::object_rep;

bool derivesFrom(const class_rep* cls, const class_rep* base)
{
    if (cls == base)
        return true;
    for (const class_rep* b : cls->bases()) {
        if (derivesFrom(b, base))
            return true;
    }
    return false;
}

// Whether the instance holds no object yet: its nearest bound class (a
// script class carries its bound base's type) finds nothing in it. A value
// whose object is gone was built.
bool unbuilt(const object_rep* rep)
{
    const class_rep* cls = rep->crep();
    if (cls->type() == luabind::type_id(typeid(luabind::detail::null_type)))
        return false;
    const luabind::detail::class_id id = cls->classes().get(cls->type());
    try {
        const auto found = rep->get_instance(id);
        return !found.first && found.second < 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Whether the bound class `a` builds with the constructors of `b`: luabind
// copies a base's __init into a class that defines none.
bool sameConstructors(lua_State* L, const class_rep* a, const class_rep* b)
{
    a->get_table(L);
    lua_pushliteral(L, "__init");
    lua_rawget(L, -2);
    b->get_table(L);
    lua_pushliteral(L, "__init");
    lua_rawget(L, -2);
    const bool same = !lua_isnil(L, -1) && lua_rawequal(L, -1, -3);
    lua_pop(L, 4);
    return same;
}

} // namespace

object_rep* lq_constructing(const luabind::argument& self, luabind::detail::class_id built)
{
    // Lua's close finalises nothing made during it.
    lq_check_open(self.interpreter());
    lua_State* L = self.interpreter();
    self.push(L);
    object_rep* rep = luabind::detail::get_instance(L, -1);
    lua_pop(L, 1);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &luabind::detail::class_map_tag);
    const auto* classes = static_cast<const luabind::detail::class_map*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    const class_rep* cls = classes ? classes->get(built) : nullptr;
    const std::string name = cls ? cls->name() : "the class";
    if (!rep)
        throw std::runtime_error(name + ".__init takes the instance being made first: a derived "
                                        "class's __init calls it as "
            + name + ".__init(self, ...)");
    if (!cls || !derivesFrom(rep->crep(), cls))
        throw std::runtime_error(name + ".__init: the instance is a " + rep->crep()->name()
            + ", not a " + name + " nor of a class derived from it");
    // Only the nearest bound class builds: a base further up would fill the
    // instance with an object of that base while the instance's own class
    // still finds nothing in it, so it would read as unbuilt and build again.
    // A bound class without constructors of its own has its base's (an event
    // class has Event's), and builds with them.
    const class_rep* own = rep->crep();
    const class_rep* nearest = classes ? classes->get(own->classes().get(own->type())) : nullptr;
    if (nearest && nearest != cls && !sameConstructors(L, nearest, cls))
        throw std::runtime_error(name + ".__init: the " + own->name() + " is built by "
            + nearest->name() + ".__init, its nearest bound class (a derived class's __init "
                                "calls that one)");
    if (!unbuilt(rep))
        throw std::runtime_error(name + ".__init: the " + rep->crep()->name() + " is built already");
    return rep;
}

void lq_check_not_hollow(lua_State* L, int index)
{
    const object_rep* rep = luabind::detail::get_instance(L, index);
    if (!rep || !unbuilt(rep))
        return;
    throw std::runtime_error(std::string("the ") + rep->crep()->name()
        + " was never built: its __init never called its base's __init (as Base.__init(self, ...))");
}

void lq_deleted_object()
{
    throw std::runtime_error("the toolkit object of this value has been deleted or is being deleted");
}

namespace {

// The toolkit's own record of an object: whether its destructor deletes its
// children now.
struct ObjectData : QObject {
    static const QObjectData* of(const QObject* object) { return (object->*(&ObjectData::d_ptr)).data(); }
};

// Drops what awaits an object being taken apart, as the toolkit drops it
// once the object is gone: a loop run meanwhile would deliver it to the
// half-destroyed object (a widget made and deleted before the loop came to
// it still awaits its polish, which walks its children).
void dropPostedEvents(const QObject* object)
{
    if (ObjectData::of(object)->postedEvents.loadRelaxed() > 0)
        QCoreApplication::removePostedEvents(const_cast<QObject*>(object));
}

} // namespace

// The toolkit exports its record of a widget (a friend of QWidget) without
// declaring it.
Q_WIDGETS_EXPORT QWidgetData* qt_qwidget_data(QWidget* widget);

namespace {

// Whether a widget's destructor has begun: it sends events from there (a
// hide, a leave, a cursor change) before the object's own destruction marks
// it.
bool inWidgetDestructor(const QObject* object)
{
    return object->isWidgetType()
        && qt_qwidget_data(const_cast<QWidget*>(static_cast<const QWidget*>(object)))->in_destructor;
}

// The objects a script made whose destruction began, each with its count.
QHash<const QObject*, int>& dyingObjects()
{
    static QHash<const QObject*, int> map;
    return map;
}

using DyingScopes = QScopedKeyMark<lq_dying_scope, const QObject*>;

} // namespace

bool lq_dying(const QObject* object)
{
    if (QScopedMark<lq_detail::push_scope>::any())
        return false;
    const auto& marked = dyingObjects();
    const bool scoped = DyingScopes::any();
    for (const QObject* o = object; o; o = o->parent()) {
        const QObjectData* d = ObjectData::of(o);
        if (d->wasDeleted || d->isDeletingChildren || inWidgetDestructor(o))
            return true;
        if ((!marked.isEmpty() && marked.contains(o)) || (scoped && DyingScopes::marked(o)))
            return true;
    }
    return false;
}

void lq_check_shows(QWidget* widget, const char* what)
{
    if (!widget)
        return;
    lq_check_shown(widget, what);
    // Shown again, a widget shows nothing new, but a wizard that has no
    // current page starts whenever it is shown, visible already or not.
    if (widget->isVisible()) {
        if (auto* wizard = qobject_cast<QWizard*>(widget); wizard && wizard->currentId() == -1)
            lq_check_placement(wizard, what);
        return;
    }
    const std::function<void(QWidget*)> visit = [&](QWidget* w) {
        // A child hidden on purpose stays hidden, with what it holds.
        if (w != widget && w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return;
        if (auto* wizard = qobject_cast<QWizard*>(w); wizard && wizard->currentId() == -1)
            lq_check_placement(wizard, what);
        for (QObject* child : w->children()) {
            if (child && child->isWidgetType())
                visit(static_cast<QWidget*>(child));
        }
    };
    visit(widget);
}

lq_dying_scope::lq_dying_scope(const QObject* object)
    : m_mark(object)
{
    if (!object)
        return;
    dropPostedEvents(object);
    for (const QObject* p = object->parent(); p; p = p->parent()) {
        if (ObjectData::of(p)->isDeletingChildren) {
            dropPostedEvents(p);
            if (!m_work)
                m_work.emplace(lq_work::destroying, p);
        }
    }
}

namespace {

// The objects a script made whose destruction began, by their storage.
QHash<const void*, const QObject*>& madeDying()
{
    static QHash<const void*, const QObject*> map;
    return map;
}

} // namespace

namespace {

// Installed on an object a script made once its destruction began: the
// toolkit's destructors may ask for its deletion once more (a shown window
// that deletes itself on close is closed by its own destructor), and event
// processing before the destruction ends (a handler of the object's
// destroyed() signal runs a modal loop) would deliver that deletion to the
// half-destroyed object, which its own class no longer answers.
class DyingDeletionFilter : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::DeferredDelete; }
};

} // namespace

void lq_detail::made_dying(const QObject* object, const void* storage)
{
    ++dyingObjects()[object];
    madeDying().insert(storage, object);
    dropPostedEvents(object);
    // Never deleted: objects may die to the end of the program.
    static QObject* const deletionFilter = new DyingDeletionFilter;
    if (object->thread() == deletionFilter->thread())
        const_cast<QObject*>(object)->installEventFilter(deletionFilter);
}

void lq_detail::made_gone(const void* storage)
{
    const QObject* object = madeDying().take(storage);
    if (!object)
        return;
    auto& map = dyingObjects();
    const auto it = map.find(object);
    if (it != map.end() && --it.value() <= 0)
        map.erase(it);
}

void lq_detail::made_class(lua_State* L, const std::type_info& made, const std::type_info& built)
{
    using namespace luabind::detail;
    lua_rawgetp(L, LUA_REGISTRYINDEX, &classid_map_tag);
    auto* ids = static_cast<class_id_map*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!ids)
        return;
    const class_id id = ids->get(built);
    if (id != unknown_class)
        ids->put(id, made);
}

bool lq_finalising()
{
    return DeletingOwned::any();
}

bool lq_in_script_call()
{
    return ScriptCalls::any();
}

namespace {

// Objects whose deferred deletion came due inside a script call, to be
// deferred again once no script call runs, in the order they came due. A
// deletion comes due once per event loop pass, so one waiting already is
// found by its place: a script may leave a great many waiting at once.
struct WaitingDeletions {
    std::vector<QPointer<QObject>> order;
    std::unordered_map<const QObject*, std::size_t> places;

    void add(QObject* object)
    {
        const auto [it, added] = places.try_emplace(object, order.size());
        // The place may be that of an object gone since, whose address the
        // new one reuses.
        if (!added && order[it->second] == object)
            return;
        if (!added)
            it->second = order.size();
        order.emplace_back(object);
    }
};

WaitingDeletions& waitingDeletions()
{
    static WaitingDeletions waiting;
    return waiting;
}

// The deletions that waited, asked again: posted from inside the toolkit's
// call that ran the script, each waits for the event loop again, as when it
// was first asked (and waits once more if a run still goes on when it
// comes).
void askWaitingDeletionsAgain()
{
    const std::vector<QPointer<QObject>> waiting = std::move(waitingDeletions().order);
    waitingDeletions() = WaitingDeletions();
    for (const QPointer<QObject>& object : waiting) {
        if (object)
            QDeliveringApplication::deleteLaterAgain(object);
    }
}

} // namespace

lq_script_run::~lq_script_run()
{
    if (m_mark.release() && !ScriptCalls::any())
        askWaitingDeletionsAgain();
}

bool lq_detail::deletion_would_wait(const QObject* object, const QEvent* event)
{
    return event->type() == QEvent::DeferredDelete && lq_made_by_script(object)
        && (ScriptCalls::any() || ScriptRuns::any());
}

bool lq_detail::made_deletion_waits(QObject* object, const QEvent* event)
{
    if (event->type() != QEvent::DeferredDelete || (!ScriptCalls::any() && !ScriptRuns::any()))
        return false;
    waitingDeletions().add(object);
    return true;
}

void lq_delete_owned(QObject* object)
{
    if ((ScriptCalls::any() || lq_collected_in_binding::any()) && !DeletingOwned::any()) {
        object->deleteLater();
        return;
    }
    const DeletingOwned deleting;
    delete object;
}

namespace {

// The objects the scripts of one state made, by its main thread. The list
// drops the records of objects gone or given away whenever it has doubled.
struct StateObjects {
    std::vector<std::shared_ptr<lq_owned_object>> records;
    std::size_t pruneAt = 64;
};

std::map<lua_State*, std::shared_ptr<StateObjects>>& objectsByState()
{
    static std::map<lua_State*, std::shared_ptr<StateObjects>> map;
    return map;
}

void deleteStateObjects(lua_State* main)
{
    auto& map = objectsByState();
    const auto it = map.find(main);
    if (it == map.end())
        return;
    const std::shared_ptr<StateObjects> objects = std::move(it->second);
    map.erase(it);
    // Deleting a parent takes its children along; their records then hold
    // nothing.
    for (const auto& record : objects->records) {
        if (record->owned && !record->object.isNull())
            lq_delete_owned(record->object.data());
    }
}

} // namespace

namespace {

// Objects by address while they live: the guard tells a dead entry from a
// new object at the same address.
class ObjectSet
{
public:
    void insert(QObject* object)
    {
        if (m_objects.size() >= m_pruneAt) {
            m_objects.removeIf([](const auto& entry) { return entry.value().isNull(); });
            m_pruneAt = std::max<qsizetype>(256, 2 * m_objects.size());
        }
        m_objects.insert(object, object);
    }
    bool contains(const QObject* object) const
    {
        const auto it = m_objects.find(object);
        return it != m_objects.end() && it.value().data() == object;
    }

private:
    QHash<const QObject*, QPointer<QObject>> m_objects;
    qsizetype m_pruneAt = 256;
};

// Every object a script made through a constructor.
ObjectSet& madeObjects()
{
    static ObjectSet made;
    return made;
}

// Every other object a script was given a value of.
ObjectSet& lentObjects()
{
    static ObjectSet lent;
    return lent;
}

void rememberMade(QObject* object)
{
    madeObjects().insert(object);
}

// The Lua names of the toolkit's classes, by the toolkit's name.
QHash<QByteArray, QByteArray>& luaClassNames()
{
    static QHash<QByteArray, QByteArray> names;
    return names;
}

// The Lua class a script sees `object` as: that of its nearest class with
// one.
QByteArray luaClassOf(const QObject* object)
{
    const auto& names = luaClassNames();
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass()) {
        const auto it = names.find(QByteArray(m->className()));
        if (it != names.end())
            return it.value();
    }
    return "Object";
}

// The owner a script knows of `object`: its nearest parent whose own class
// has a Lua class of its own (a combo box for its line edit, a text edit for
// the bar inside the toolkit's container, a wizard for the button inside its
// plain widget); null when none has.
const QObject* knownOwnerOf(const QObject* object)
{
    const auto& names = luaClassNames();
    for (const QObject* p = object->parent(); p; p = p->parent()) {
        const QMetaObject* meta = p->metaObject();
        if (meta != &QWidget::staticMetaObject && meta != &QObject::staticMetaObject
            && names.contains(QByteArray(meta->className())))
            return p;
    }
    return nullptr;
}

} // namespace

void lq_name_class(const QMetaObject* meta, const char* name)
{
    luaClassNames().insert(QByteArray(meta->className()), QByteArray(name));
}

void lq_made_for_script(QObject* object)
{
    if (object)
        rememberMade(object);
}

bool lq_made_by_script(const QObject* object)
{
    return madeObjects().contains(object);
}

void lq_lent_to_script(QObject* object)
{
    // An object whose QObject destructor runs has let its guards go: a
    // guard made now would never learn of its end.
    if (ObjectData::of(object)->wasDeleted)
        return;
    if (!lentObjects().contains(object) && !madeObjects().contains(object))
        lentObjects().insert(object);
}

void lq_check_movable(const QObject* object, const char* what)
{
    if (!object || lq_made_by_script(object))
        return;
    std::string text = std::string(what) + ": the " + luaClassOf(object).toStdString();
    if (const QObject* owner = knownOwnerOf(object))
        text += " belongs to its " + luaClassOf(owner).toStdString();
    else
        text += " belongs to the program";
    throw std::runtime_error(text
        + " (a script may use what it did not make, but not move it out or delete it)");
}

namespace {

// The name of the part each object being marked replaces.
QHash<const QObject*, const char*>& replacedParts()
{
    static QHash<const QObject*, const char*> parts;
    return parts;
}

using ReplacingParts = QScopedKeyMark<lq_replacing_part, const QObject*>;

} // namespace

lq_replacing_part::lq_replacing_part(const QObject* object, const char* part)
    : m_mark(object)
{
    if (object)
        replacedParts().insert(object, part);
}

lq_replacing_part::~lq_replacing_part()
{
    const QObject* object = m_mark.key();
    if (m_mark.release())
        replacedParts().remove(object);
}

void lq_check_part_settled(const QObject* object, const char* what)
{
    if (!ReplacingParts::marked(object))
        return;
    throw std::runtime_error(std::string(what) + ": the " + luaClassOf(object).toStdString()
        + " is replacing its " + replacedParts().value(object) + "; replace it once that is over");
}

namespace {

std::shared_ptr<lq_owned_object> ownIn(lua_State* L, QObject* object)
{
    rememberMade(object);
    lua_State* main = lq_main_thread(L);
    std::shared_ptr<StateObjects>& objects = objectsByState()[main];
    if (!objects) {
        objects = std::make_shared<StateObjects>();
        lq_at_close(L, [main] { deleteStateObjects(main); });
    }
    auto& records = objects->records;
    if (records.size() >= objects->pruneAt) {
        records.erase(std::remove_if(records.begin(), records.end(),
                          [](const auto& r) { return !r->owned || r->object.isNull(); }),
            records.end());
        objects->pruneAt = std::max<std::size_t>(64, 2 * records.size());
    }
    auto record = std::make_shared<lq_owned_object>();
    record->object = object;
    records.push_back(record);
    return record;
}

} // namespace

std::shared_ptr<lq_owned_object> lq_own(lua_State* L, QObject* object)
{
    // A closing state's last finalisers could not end a new object: its
    // constructor raises, and the object goes with the failed construction.
    lq_check_open(L);
    return ownIn(L, object);
}

lq_disowned lq_disown(QObject* object)
{
    lq_disowned owners;
    for (const auto& [main, objects] : objectsByState()) {
        if (!objects)
            continue;
        for (const auto& record : objects->records) {
            if (record->owned && record->object == object) {
                record->owned = false;
                owners.state = main;
                owners.records.push_back(record);
            }
        }
    }
    return owners;
}

bool lq_reown(QObject* object, const lq_disowned& owners)
{
    if (!owners.state || !objectsByState().count(owners.state))
        return false;
    for (const auto& record : owners.records)
        record->owned = true;
    // A record the state dropped while it owned nothing.
    ownIn(owners.state, object);
    return true;
}

// ---------------------------------------------------------------------------
// Event filters

namespace {

// The objects whose filters the toolkit is walking, as far as a script's
// filter of them runs: how many such calls are under way on each.
QHash<const QObject*, int>& filteredObjects()
{
    static QHash<const QObject*, int> map;
    return map;
}

// While a script's filter of `object` runs.
class FilterCallOn
{
public:
    explicit FilterCallOn(const QObject* object)
        : m_object(object)
    {
        ++filteredObjects()[object];
    }
    ~FilterCallOn()
    {
        auto& map = filteredObjects();
        const auto it = map.find(m_object);
        if (it != map.end() && --it.value() <= 0)
            map.erase(it);
    }
    FilterCallOn(const FilterCallOn&) = delete;
    FilterCallOn& operator=(const FilterCallOn&) = delete;

private:
    const QObject* m_object;
};

// A filter called again for the same event of the same object from inside
// its own call nests as deep as the toolkit re-sends it: a wizard page's
// Show filter that sets the page's titles has the wizard show the page
// again inside each set, every level of it holding a show's worth of
// memory. Past a few such levels the event passes the filter by.
constexpr int maxNestedFilterCalls = 8;

class NestedFilterCall
{
public:
    NestedFilterCall(const QObject* filter, const QObject* watched, QEvent::Type type)
        : m_key(filter, watched, int(type))
    {
        ++depths()[m_key];
    }
    ~NestedFilterCall()
    {
        if (--depths()[m_key] <= 0)
            depths().erase(m_key);
    }
    NestedFilterCall(const NestedFilterCall&) = delete;
    NestedFilterCall& operator=(const NestedFilterCall&) = delete;
    bool tooDeep() const { return depths().at(m_key) > maxNestedFilterCalls; }

private:
    using Key = std::tuple<const QObject*, const QObject*, int>;
    static std::map<Key, int>& depths()
    {
        static std::map<Key, int> map;
        return map;
    }
    Key m_key;
};

// The filters a script installed on an object while the toolkit walked
// that object's filters, in the order installed.
struct WaitingFilters {
    QPointer<QObject> object;
    std::vector<QPointer<QObject>> filters;
};

QHash<const QObject*, WaitingFilters>& waitingFilters()
{
    static QHash<const QObject*, WaitingFilters> map;
    return map;
}

// Every route by which a script installs a filter. The toolkit walks an
// object's filters by their place in its list and puts a new one in front:
// installed in the middle of the walk, it would push the filter that runs
// one place on, to be called again for the same event, and a filter that
// installs one as it runs (a one-shot filter writing the object's
// `eventFilter`) would never end. Such a filter starts with the object's
// next event instead: it waits until that event's delivery begins.
void installFilter(QObject* object, QObject* filter)
{
    if (!filter)
        return;
    if (!filteredObjects().contains(object)) {
        object->installEventFilter(filter);
        return;
    }
    auto& map = waitingFilters();
    map.removeIf([](const auto& entry) { return entry.value().object.isNull(); });
    WaitingFilters& waiting = map[object];
    waiting.object = object;
    waiting.filters.emplace_back(filter);
}

void removeFilter(QObject* object, QObject* filter)
{
    if (!filter)
        return;
    auto& map = waitingFilters();
    if (const auto it = map.find(object); it != map.end() && it->object == object) {
        auto& filters = it->filters;
        filters.erase(std::remove(filters.begin(), filters.end(), filter), filters.end());
    }
    object->removeEventFilter(filter);
}

} // namespace

myFilter::myFilter(lua_State* L, int index)
    : m_main(lq_main_thread(L))
{
    lua_pushvalue(L, index);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // Disarmed and deleted before the state's objects are collected; the
    // guard knows when the filter went first with its watched object.
    QPointer<myFilter> self(this);
    lq_at_close(L, [self] {
        if (self) {
            self->disarm();
            delete self.data();
        }
    });
}

myFilter::~myFilter()
{
    disarm();
}

void myFilter::disarm()
{
    if (m_ref != LUA_NOREF)
        luaL_unref(m_main, LUA_REGISTRYINDEX, m_ref);
    m_ref = LUA_NOREF;
}

bool myFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!armed() || DeletingOwned::any())
        return false;
    const FilterCallOn walking(watched);
    // The toolkit tells each window that a modal window now blocks it, or
    // no longer does, while it walks its list of windows, and goes on along
    // that list afterwards: a window made or taken down meanwhile would
    // change the list under the walk. The script sees the event once the
    // walk is over; the event passes.
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) {
        QPointer<QObject> target(watched);
        QMetaObject::invokeMethod(
            this,
            [this, target, type] {
                if (!target || lq_dying(target) || !armed() || DeletingOwned::any())
                    return;
                QEvent later(type);
                callScript(target, &later);
            },
            Qt::QueuedConnection);
        return false;
    }
    const NestedFilterCall nested(this, watched, type);
    if (nested.tooDeep())
        return false;
    return callScript(watched, event);
}

namespace {

// Whether the toolkit sends `event` as it switches the active window: the
// widgets of both windows are told, and the toolkit goes on with both.
bool switchesActiveWindow(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
        return static_cast<const QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
    default:
        return false;
    }
}

// The top-level widget whose window is `window` (null: none).
QWidget* widgetOfWindow(const QWindow* window)
{
    if (!window)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            return top;
    return nullptr;
}

// The toolkit switches the active window on one event of the window
// system: it tells the old focus window that the focus is about to leave
// it, makes the new one the focus window, tells the old one it lost the
// focus and the new one it has it, then the widgets of both windows (their
// activation and their focus: a view given the focus makes its first item
// current and measures it, reading the items' data), goes on with both
// windows afterwards, and tells of the new focus window last. Every script
// call inside that switch, whichever entry it came by, keeps both windows
// as windows (lq_script_call): it may not move either, nor make it a child
// or a window anew; what is in them stays free.
class ActivationSwitches : public QObject
{
public:
    static ActivationSwitches& instance()
    {
        static auto* switches = new ActivationSwitches;
        return *switches;
    }

    void watch()
    {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (m_watching || !app)
            return;
        m_watching = true;
        app->installEventFilter(this);
        connect(app, &QGuiApplication::focusWindowChanged, this, &ActivationSwitches::over);
    }

    // The widgets of the windows of the switch under way, if any: the old
    // focus window's, the new one's, and the active window.
    std::array<QWidget*, 3> switching() const
    {
        if (m_switches.empty())
            return {};
        const Switch& last = m_switches.back();
        const QWindow* to = last.told ? last.to.data() : QGuiApplication::focusWindow();
        return { widgetOfWindow(last.from.data()), widgetOfWindow(to),
            QApplication::activeWindow() };
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::FocusAboutToChange
            && window == QGuiApplication::focusWindow()) {
            m_switches.push_back({ window, nullptr, false });
        } else if (event->type() == QEvent::FocusIn && window == QGuiApplication::focusWindow()) {
            if (m_switches.empty() || m_switches.back().told)
                m_switches.push_back({ nullptr, window, true });
            else {
                m_switches.back().to = window;
                m_switches.back().told = true;
            }
        }
        return false;
    }

private:
    // Switches nest when a script call inside one runs an event loop.
    void over(QWindow* window)
    {
        if (!m_switches.empty() && m_switches.back().to.data() == window)
            m_switches.pop_back();
    }

    struct Switch {
        QPointer<QWindow> from, to;
        bool told; // the new focus window was told (`to` is set)
    };
    std::vector<Switch> m_switches;
    bool m_watching = false;
};

} // namespace

// An application event filter, installed once a state has the bindings.
class ApplicationWatch : public QObject
{
public:
    template<class Watch> static void watch()
    {
        static Watch filter;
        if (filter.m_watching || !QCoreApplication::instance())
            return;
        QCoreApplication::instance()->installEventFilter(&filter);
        filter.m_watching = true;
    }

private:
    bool m_watching = false;
};

namespace {

// Whether a script made `object` or was given a value of it.
bool scriptsObject(const QObject* object)
{
    return lq_made_by_script(object) || lentObjects().contains(object);
}

// Whether something inside `object`'s window, short of the windows within
// it, is a script's.
bool holdsScriptsObjects(const QObject* object)
{
    for (const QObject* child : object->children()) {
        if (child->isWidgetType() && static_cast<const QWidget*>(child)->isWindow())
            continue;
        if (scriptsObject(child) || holdsScriptsObjects(child))
            return true;
    }
    return false;
}

// Whether scripts have a hand in the size of `window`: a script made it or
// what it belongs to (a combo box's popup), or made or was given anything in
// it. Every member of such a thing may set a size, one way or another (a
// size, a minimum, a text, a font, a spacing, a layout written in Lua).
bool sizedByScripts(const QWidget* window)
{
    for (const QObject* owner = window->parent(); owner; owner = owner->parent()) {
        if (lq_made_by_script(owner))
            return true;
    }
    return scriptsObject(window) || holdsScriptsObjects(window);
}

} // namespace

// Caps the size of the windows scripts have a hand in, once a state has the
// bindings. A window larger than any screen shows nothing more, while the
// buffer it is drawn into grows with it: a script's minimum height of 2^31
// pixels (or a layout whose spacing asks as much) would have the toolkit
// allocate gigabytes as it paints. Such a window resized past the cap is
// resized to it at once, its minimum and maximum sizes lowered to it, before
// anything paints it. So is a widget a script made inside any window: the
// style draws some widgets (a combo box) whole into a buffer of their size
// at each paint. The program's own windows and widgets keep the sizes the
// program gives them.
class WindowSizes : public ApplicationWatch
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A hidden window is told its size once, as it is rendered or shown,
        // and a size its Resize filter gives it then is never told: its
        // show is checked too, as it is the size the window is shown at.
        const QEvent::Type type = event->type();
        if ((type != QEvent::Resize && type != QEvent::Show) || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const QSize size
            = type == QEvent::Resize ? static_cast<QResizeEvent*>(event)->size() : window->size();
        if ((size.width() <= lq_window_size_cap && size.height() <= lq_window_size_cap)
            || !(window->isWindow() ? sizedByScripts(window) : lq_made_by_script(window)))
            return false;
        const auto capped = [](int n) { return std::min(n, lq_window_size_cap); };
        window->setMinimumSize(capped(window->minimumWidth()), capped(window->minimumHeight()));
        window->setMaximumSize(capped(window->maximumWidth()), capped(window->maximumHeight()));
        window->resize(capped(window->width()), capped(window->height()));
        // Shown, the widget was told its capped size meanwhile: the size
        // this event tells is no longer its own. Its show goes on.
        return type == QEvent::Resize && window->isVisible();
    }
};

// The toolkit lists the modal windows on screen and takes a window off that
// list as it hides only if the window is modal then: a window made
// non-modal while shown (a dialog's `modal` or `windowModality` set, or the
// modality its exec gave it taken back) stayed listed once hidden and,
// deleted, was read there at the next input or modal loop. A window that
// hides, or gives its platform window up, leaves the list.
class ModalWindows : public ApplicationWatch
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWindow* window = nullptr;
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowHandle()
                && !widget->windowHandle()->isVisible())
                window = widget->windowHandle();
        } else if (event->type() == QEvent::PlatformSurface && watched->isWindowType()
            && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            window = static_cast<QWindow*>(watched);
        }
        QGuiApplicationPrivate* app = QGuiApplicationPrivate::instance();
        if (window && app && app->modalWindowList.contains(window))
            QGuiApplicationPrivate::hideModalWindow(window);
        return false;
    }
};

// Installs the filters that waited for the end of the walk over their
// object's filters (installFilter) as the object's next event is delivered,
// before it reaches any of them.
class WaitingFilterInstalls : public ApplicationWatch
{
protected:
    bool eventFilter(QObject* watched, QEvent*) override
    {
        auto& map = waitingFilters();
        if (map.isEmpty() || filteredObjects().contains(watched))
            return false;
        const auto it = map.find(watched);
        if (it == map.end())
            return false;
        const WaitingFilters waiting = it.value();
        map.erase(it);
        if (waiting.object != watched)
            return false;
        for (const QPointer<QObject>& filter : waiting.filters) {
            if (filter)
                watched->installEventFilter(filter);
        }
        return false;
    }
};

namespace {

// Whether the innermost script call running is a signal's handler.
bool inSignalHandler = false;

} // namespace

bool lq_detail::in_signal_handler()
{
    return inSignalHandler;
}

lq_script_call::lq_script_call()
    : m_kept(lq_detail::keep_works(ActivationSwitches::instance().switching(), nullptr))
    , m_outerHandler(std::exchange(inSignalHandler, false))
{
}

lq_script_call::lq_script_call(lq_signal_handler_t handler)
    : m_kept(lq_detail::keep_works(ActivationSwitches::instance().switching(), &handler))
    , m_outerHandler(std::exchange(inSignalHandler, true))
{
}

lq_script_call::~lq_script_call()
{
    inSignalHandler = m_outerHandler;
    if (m_mark.release())
        askWaitingDeletionsAgain();
}

void lq_keep_activation_switches()
{
    ActivationSwitches::instance().watch();
}

void lq_cap_window_sizes()
{
    ApplicationWatch::watch<WindowSizes>();
}

void lq_keep_modal_list()
{
    ApplicationWatch::watch<ModalWindows>();
}

bool myFilter::callScript(QObject* watched, QEvent* event)
{
    lua_State* L = m_main;
    const int top = lua_gettop(L);
    FilterCall call { this, m_ref, watched, event, std::make_shared<bool>(true) };
    const QEvent::Type type = event->type();
    // The toolkit sends every other event from inside its work on the
    // watched object's window (a paint, a layout pass, a show, a move, a
    // switch of pages or of the active window) and goes on with it
    // afterwards: the window is kept meanwhile.
    const bool working = !lq_runs_code(event);
    // As the toolkit switches the active window it goes on with both.
    const bool switching = working && switchesActiveWindow(event);
    std::optional<lq_toolkit_working> activeKept, focusKept;
    if (switching) {
        activeKept.emplace(lq_work::activating, QApplication::activeWindow());
        focusKept.emplace(lq_work::activating, widgetOfWindow(QGuiApplication::focusWindow()));
    }
    // Every failure (an error, a missing member, a result that is no
    // boolean) is dropped and the event passes. The toolkit sends Destroy
    // from the watched widget's destructor.
    lq_script_call inCall;
    lq_toolkit_working work(working ? watched : nullptr);
    lq_dying_scope dying(type == QEvent::Destroy ? watched : nullptr);
    const bool ok = lua_cpcall(L, &runFilter, &call) == 0;
    // A painter the filter began on the widget paints on what may go with
    // the event.
    if (type == QEvent::Paint && watched->isWidgetType())
        lq_end_painting_on(static_cast<QWidget*>(watched));
    *call.valid = false;
    lua_settop(L, top);
    return ok && call.consumed;
}

void myFilter::pushEvent(lua_State* L, QEvent* event, const std::shared_ptr<bool>& valid) const
{
    // The run-time class picks the Lua class (Event for one without its own);
    // the value does not own the event.
    luabind::detail::make_instance(L, lq_event_ref(event, valid));
}

void installEventFilter_x(QObject* object, QObject* filter)
{
    installFilter(object, filter);
}

void lqobject_set_filter(QObject* object, const luabind::object& value)
{
    lua_State* L = value.interpreter();
    value.push(L);
    // A bound toolkit object is installed itself.
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        if (luabind::detail::object_rep* rep = luabind::detail::get_instance(L, -1)) {
            const auto found = rep->get_instance(luabind::detail::registered_class<QObject>::id);
            if (found.first && found.second >= 0) {
                lua_pop(L, 1);
                installFilter(object, static_cast<QObject*>(found.first));
                return;
            }
        }
    }
    auto* filter = new myFilter(L, -1);
    lua_pop(L, 1);
    QObject::connect(object, &QObject::destroyed, filter, [filter] { delete filter; });
    installFilter(object, filter);
}

QObject* lqobject_get_filter(QObject* object)
{
    return object;
}

QStringList lqobject_dynamicPropertyNames(QObject* object)
{
    QStringList names;
    for (const QByteArray& name : object->dynamicPropertyNames())
        names << QString::fromLatin1(name.constData()); // up to the first NUL
    return names;
}

QVariant lqobject_property(QObject* object, const luabind::object& name)
{
    if (luabind::type(name) != LUA_TSTRING)
        return QVariant();
    return object->property(lq_detail::name_bytes(luabind::object_cast<QString>(name)).constData());
}

namespace {

// A number for a declared integer property is read as every integer argument
// is: the toolkit's own conversion would keep the low bits of a wide one.
QVariant declaredValue(const QObject* object, const QByteArray& name, const QVariant& value)
{
    const int type = value.userType();
    if (type != QMetaType::LongLong && type != QMetaType::Double)
        return value;
    const int index = object->metaObject()->indexOfProperty(name.constData());
    if (index < 0)
        return value;
    switch (object->metaObject()->property(index).userType()) {
    case QMetaType::Int:
        return lq_integer<int>(value.toDouble());
    case QMetaType::UInt:
        return lq_integer<unsigned int>(value.toDouble());
    case QMetaType::LongLong:
        return lq_integer<qlonglong>(value.toDouble());
    case QMetaType::ULongLong:
        return lq_integer<qulonglong>(value.toDouble());
    default:
        return value;
    }
}

} // namespace

// A declared property follows its kind (lq_check_property): one that makes
// or drops widgets the object holds (a dialog's size grip, a line edit's
// clear button, a wizard's buttons), or switches a wizard's page, changes
// where widgets live.
bool lqobject_setProperty(QObject* object, const luabind::object& name, const QVariant& value)
{
    if (luabind::type(name) != LUA_TSTRING)
        return false;
    const QByteArray key = lq_detail::name_bytes(luabind::object_cast<QString>(name));
    // Whether a combo box is editable decides whether it has a line edit.
    if (auto* combo = qobject_cast<QComboBox*>(object); combo && key == "editable")
        return lq_set_editable_property(combo, value);
    const QVariant declared = declaredValue(object, key, value);
    const auto set = [&] {
        if (const std::optional<bool> set = lq_set_text_property(object, key, value))
            return *set;
        return object->setProperty(key.constData(), declared);
    };
    const int index = object->metaObject()->indexOfProperty(key.constData());
    if (index < 0 || !lq_has_member_check(object, key)) {
        lq_check_property(object, key.constData());
        return set();
    }
    // A property a member with a check of its own sets follows that
    // member's kind and check, as its binding does. A value the toolkit
    // cannot convert sets nothing.
    QVariant converted = declared;
    if (!converted.convert(object->metaObject()->property(index).metaType()))
        return object->setProperty(key.constData(), declared);
    lq_check_member(object, key.constData(), "setProperty");
    bool done = false;
    lq_run_member(object, key.constData(), "setProperty", { converted }, [&] { done = set(); });
    return done;
}

namespace {

// The toolkit forbids the object-level reparenting of a widget: a widget
// takes a widget or nothing as its parent. Nor does it see a cycle of
// parents, which it then walks without end.
void lqobject_setParent(QObject* object, QObject* parent)
{
    for (QObject* p = parent; p; p = p->parent()) {
        if (p == object)
            throw std::runtime_error(
                "parent: an object cannot be put inside itself or inside an object it holds");
    }
    // The toolkit tells the widget of its move from inside it and goes on
    // with the old window and the new one afterwards: both are kept while
    // whatever script code the move runs (a filter, a handler of a signal
    // the move sets off) runs.
    lq_moving moving;
    lq_check_move(object, parent, "parent");
    if (object->isWidgetType()) {
        if (parent && !parent->isWidgetType())
            throw std::runtime_error("a widget's parent must be a widget or nil");
        static_cast<QWidget*>(object)->setParent(static_cast<QWidget*>(parent));
        return;
    }
    object->setParent(parent);
}

QObject* lqobject_parent(QObject* object)
{
    return object->parent();
}

QString lqobject_name(QObject* object)
{
    return object->objectName();
}

void lqobject_setName(QObject* object, const QString& name)
{
    object->setObjectName(name);
}

int lqobject_startTimer(QObject* object, int interval)
{
    return object->startTimer(interval);
}

void lqobject_killTimer(QObject* object, int id)
{
    object->killTimer(id);
}

void lqobject_removeEventFilter(QObject* object, QObject* filter)
{
    removeFilter(object, filter);
}

} // namespace

luabind::scope lqobject()
{
    using namespace luabind;
    ApplicationWatch::watch<WaitingFilterInstalls>();
    return myclass_<QObject, lq_ptr<QObject>>("Object", nullptr)
        .kinds(lq_kind::reads, { "property", "dynamicPropertyNames" })
        // A style sheet selects a widget by its name.
        .kinds(lq_kind::looks, { "objectName" })
        .kinds(lq_kind::handlers, { "installEventFilter", "removeEventFilter", "eventFilter",
                                      "startTimer", "killTimer" })
        // A new parent moves the object out of one window into another,
        // both checked (lq_check_move).
        .kinds(lq_kind::checks, { "setProperty", "setParent", "parent" })
        .kinds(lq_kind::deletes, { "deleteLater" })
        .def(constructor<>())
        .def(constructor<QObject*>())
        .def("installEventFilter", &installEventFilter_x)
        .def("removeEventFilter", &lqobject_removeEventFilter)
        .def("killTimer", &lqobject_killTimer)
        .def("startTimer", &lqobject_startTimer)
        .def("property", &lqobject_property)
        .def("setProperty", &lqobject_setProperty)
        .def("setParent", &lqobject_setParent)
        .property("objectName", &lqobject_name, &lqobject_setName)
        .property("eventFilter", &lqobject_get_filter, &lqobject_set_filter)
        .property("parent", &lqobject_parent, &lqobject_setParent)
        .property("dynamicPropertyNames", &lqobject_dynamicPropertyNames);
}

// ---------------------------------------------------------------------------
// Widgets

QWidget* lqwidget_init(QWidget* widget, const luabind::object& table)
{
    return lq_general_init(widget, table, lqwidget_set_map);
}

bool lqwidget_eq(QWidget* a, QWidget* b)
{
    return a == b;
}

namespace {

// The toolkit keeps a rectangle as its two edges: a position or size whose
// far edge would not fit an int is refused.
int checkedEdge(qint64 start, qint64 size, const char* what)
{
    return lq_far_edge(start, size, what, "widget");
}

void lqwidget_setGeometry(QWidget* widget, int x, int y, int width, int height)
{
    checkedEdge(x, width, "setGeometry");
    checkedEdge(y, height, "setGeometry");
    widget->setGeometry(x, y, width, height);
}

void lqwidget_move(QWidget* widget, int x, int y)
{
    checkedEdge(x, widget->width(), "move");
    checkedEdge(y, widget->height(), "move");
    widget->move(x, y);
}

void lqwidget_move_point(QWidget* widget, const QPoint& p)
{
    lqwidget_move(widget, p.x(), p.y());
}

void lqwidget_update_xywh(QWidget* widget, int x, int y, int width, int height)
{
    widget->update(lq_rect(x, y, width, height, "update"));
}

void lqwidget_repaint_xywh(QWidget* widget, int x, int y, int width, int height)
{
    widget->repaint(lq_rect(x, y, width, height, "repaint"));
}

void lqwidget_update_rect(QWidget* widget, const QRect& r)
{
    widget->update(lq_checked_rect(r, "update"));
}

void lqwidget_repaint_rect(QWidget* widget, const QRect& r)
{
    widget->repaint(lq_checked_rect(r, "repaint"));
}

// Scrolling moves every child by (dx, dy) and the scrolled part of the
// widget with them, in int: where a moved edge would not fit, it raises
// before anything moves.
void checkScroll(QWidget* widget, int dx, int dy, const QRect& area, const char* what)
{
    const QRect scrolled = area & widget->rect();
    if (!scrolled.isEmpty())
        lq_rect(qint64(scrolled.x()) + dx, qint64(scrolled.y()) + dy, scrolled.width(),
            scrolled.height(), what);
    for (QObject* child : widget->children()) {
        const QWidget* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        const QRect g = w->geometry();
        checkedEdge(qint64(g.x()) + dx, g.width(), what);
        checkedEdge(qint64(g.y()) + dy, g.height(), what);
    }
}

void lqwidget_scroll(QWidget* widget, int dx, int dy)
{
    checkScroll(widget, dx, dy, widget->rect(), "scroll");
    widget->scroll(dx, dy);
}

void lqwidget_scroll_rect(QWidget* widget, int dx, int dy, const QRect& r)
{
    checkScroll(widget, dx, dy, lq_checked_rect(r, "scroll"), "scroll");
    widget->scroll(dx, dy, r);
}

// Mapping adds the positions of the widgets between the two to the point,
// as the toolkit walks up from `from` to `to` (to the top when `to` is
// null). The sum is made wide here and must fit an int.
struct Offset {
    qint64 x = 0;
    qint64 y = 0;
    bool reached = false;
};

Offset offsetUpTo(const QWidget* from, const QWidget* to)
{
    Offset o;
    const QWidget* w = from;
    for (; w && w != to; w = w->parentWidget()) {
        o.x += w->geometry().x();
        o.y += w->geometry().y();
    }
    o.reached = w == to;
    return o;
}

// The toolkit walks past the top, a null read, when `other` is not the
// widget or one of its ancestors.
Offset offsetUpToAncestor(const QWidget* widget, const QWidget* other, const char* what)
{
    const Offset o = offsetUpTo(widget, other);
    if (!o.reached)
        throw std::runtime_error(
            std::string(what) + ": the widget given is not this one nor one of its parents");
    return o;
}

Offset globalOrigin(const QWidget* widget)
{
    const QWidget* top = widget->window();
    Offset o = offsetUpTo(widget, top);
    const QPoint origin = top->mapToGlobal(QPoint());
    o.x += origin.x();
    o.y += origin.y();
    return o;
}

void checkMapped(const QPoint& p, const Offset& o, int sign, const char* what)
{
    lq_int_sum(p.x(), sign * o.x, what);
    lq_int_sum(p.y(), sign * o.y, what);
}

QPoint lqwidget_mapTo(const QWidget* widget, const QWidget* to, const QPoint& p)
{
    if (to)
        checkMapped(p, offsetUpToAncestor(widget, to, "mapTo"), 1, "mapTo");
    return widget->mapTo(to, p);
}

QPoint lqwidget_mapFrom(const QWidget* widget, const QWidget* from, const QPoint& p)
{
    if (from)
        checkMapped(p, offsetUpToAncestor(widget, from, "mapFrom"), -1, "mapFrom");
    return widget->mapFrom(from, p);
}

QPoint lqwidget_mapToParent(const QWidget* widget, const QPoint& p)
{
    checkMapped(p, offsetUpTo(widget, widget->parentWidget()), 1, "mapToParent");
    return widget->mapToParent(p);
}

QPoint lqwidget_mapFromParent(const QWidget* widget, const QPoint& p)
{
    checkMapped(p, offsetUpTo(widget, widget->parentWidget()), -1, "mapFromParent");
    return widget->mapFromParent(p);
}

QPoint lqwidget_mapToGlobal(const QWidget* widget, const QPoint& p)
{
    checkMapped(p, globalOrigin(widget), 1, "mapToGlobal");
    return widget->mapToGlobal(p);
}

QPoint lqwidget_mapFromGlobal(const QWidget* widget, const QPoint& p)
{
    checkMapped(p, globalOrigin(widget), -1, "mapFromGlobal");
    return widget->mapFromGlobal(p);
}

} // namespace

// Positions and sizes go through setGeometry, so the minimum and maximum
// sizes apply; reading x and y includes the window frame, writing does not.
void lqwidget_set_x(QWidget* widget, int x)
{
    const QRect g = widget->geometry();
    widget->setGeometry(checkedEdge(x, g.width(), "x"), g.y(), g.width(), g.height());
}

void lqwidget_set_y(QWidget* widget, int y)
{
    const QRect g = widget->geometry();
    widget->setGeometry(g.x(), checkedEdge(y, g.height(), "y"), g.width(), g.height());
}

void lqwidget_set_width(QWidget* widget, int width)
{
    const QRect g = widget->geometry();
    checkedEdge(g.x(), width, "width");
    widget->setGeometry(g.x(), g.y(), width, g.height());
}

void lqwidget_set_height(QWidget* widget, int height)
{
    const QRect g = widget->geometry();
    checkedEdge(g.y(), height, "height");
    widget->setGeometry(g.x(), g.y(), g.width(), height);
}

int lqwidget_grab_shortcut(QWidget* widget, const QKeySequence& sequence)
{
    return widget->grabShortcut(sequence, Qt::WindowShortcut);
}

namespace {

// The toolkit indexes its tables with these numbers unchecked.
Qt::WidgetAttribute attributeOf(int n)
{
    if (n < 0 || n >= Qt::WA_AttributeCount)
        throw std::runtime_error("no widget attribute " + std::to_string(n));
    return Qt::WidgetAttribute(n);
}

QPalette::ColorRole roleOf(int n)
{
    if (n < 0 || n >= QPalette::NColorRoles)
        throw std::runtime_error("no palette colour role " + std::to_string(n));
    return QPalette::ColorRole(n);
}

// The attributes a widget's author sets for how it paints or takes input.
// Every other one is the toolkit's own state of the widget (shown, hidden,
// created, laid out, its size pending), a native window of its own, or a
// hint to the window system about the window.
bool onlyLooks(Qt::WidgetAttribute a)
{
    switch (a) {
    case Qt::WA_OpaquePaintEvent:
    case Qt::WA_StaticContents:
    case Qt::WA_NoSystemBackground:
    case Qt::WA_StyledBackground:
    case Qt::WA_TransparentForMouseEvents:
    case Qt::WA_NoMousePropagation:
    case Qt::WA_Hover:
    case Qt::WA_MouseTracking:
    case Qt::WA_TabletTracking:
    case Qt::WA_AlwaysShowToolTips:
    case Qt::WA_KeyCompression:
    case Qt::WA_AcceptTouchEvents:
    case Qt::WA_InputMethodTransparent:
    case Qt::WA_NoChildEventsForParent:
    case Qt::WA_NoChildEventsFromChildren:
    case Qt::WA_NoMouseReplay:
    case Qt::WA_CustomWhatsThis:
    case Qt::WA_MacShowFocusRect:
    case Qt::WA_LayoutUsesWidgetRect:
    case Qt::WA_ContentsMarginsRespectsSafeArea:
    case Qt::WA_ShowWithoutActivating:
    case Qt::WA_QuitOnClose:
    case Qt::WA_DeleteOnClose:
        return true;
    default:
        return false;
    }
}

// Delete-on-close deletes: only what the script made may take it. An
// attribute that is not the author's to set changes where the widget lives
// as far as code the toolkit runs in the middle of its work can tell.
void QWidget_setAttribute(QWidget* w, int attribute, bool on)
{
    const Qt::WidgetAttribute a = attributeOf(attribute);
    if (a == Qt::WA_DeleteOnClose && on)
        lq_check_movable(w, "setAttribute");
    if (!onlyLooks(a))
        lq_check_placement(w, "setAttribute");
    if (a == Qt::WA_NativeWindow && on)
        lq_check_gets_window(w, "setAttribute", false);
    w->setAttribute(a, on);
}

bool lqwidget_close(QWidget* w)
{
    if (w->testAttribute(Qt::WA_DeleteOnClose))
        lq_check_movable(w, "close");
    return w->close();
}
bool QWidget_testAttribute(QWidget* w, int attribute)
{
    return w->testAttribute(attributeOf(attribute));
}

int QWidget_windowModality(QWidget* w)
{
    return int(w->windowModality());
}
void QWidget_setWindowModality(QWidget* w, int v)
{
    w->setWindowModality(lq_enum<Qt::WindowModality>(v));
}
int QWidget_backgroundRole(QWidget* w)
{
    return int(w->backgroundRole());
}
void QWidget_setBackgroundRole(QWidget* w, int v)
{
    w->setBackgroundRole(roleOf(v));
}
int QWidget_foregroundRole(QWidget* w)
{
    return int(w->foregroundRole());
}
void QWidget_setForegroundRole(QWidget* w, int v)
{
    w->setForegroundRole(roleOf(v));
}
int QWidget_focusPolicy(QWidget* w)
{
    return int(w->focusPolicy());
}
void QWidget_setFocusPolicy(QWidget* w, int v)
{
    w->setFocusPolicy(lq_enum<Qt::FocusPolicy>(v));
}
int QWidget_layoutDirection(QWidget* w)
{
    return int(w->layoutDirection());
}
void QWidget_setLayoutDirection(QWidget* w, int v)
{
    w->setLayoutDirection(lq_enum<Qt::LayoutDirection>(v));
}
int QWidget_windowFlags(QWidget* w)
{
    return enum_filter_get_value(w, &QWidget::windowFlags);
}
// The toolkit gives a widget whose flags make it, or keep it, a window its
// parent anew with them: it leaves its window for one of its own, joins its
// parent's, or has its window built anew. Leaving or joining is a move,
// and checked as one; a lent widget may not stop being, or become, a window.
// A window built anew stays where it was: the switch of the active window,
// which keeps it as a window, lets it be. A shown child made a window gets
// its platform window at once, as a show makes one.
void QWidget_setWindowFlags(QWidget* w, int v)
{
    const Qt::WindowFlags flags(v);
    const Qt::WindowFlags old = w->windowFlags();
    if (flags != old && ((flags | old) & Qt::Window)) {
        if ((flags ^ old) & Qt::Window) {
            lq_check_movable(w, "windowFlags");
            lq_check_own_place(w, "windowFlags", false);
        } else {
            // Rebuilt a window as it was, it keeps its place.
            lq_check_placement(w, "windowFlags");
        }
        lq_check_placement(w->parentWidget(), "windowFlags");
        if (flags & Qt::Window)
            lq_check_gets_window(w, "windowFlags", true);
    }
    enum_filter_set_value<QWidget, Qt::WindowFlags>(w, &QWidget::setWindowFlags, v);
}
int QWidget_windowState(QWidget* w)
{
    return enum_filter_get_value(w, &QWidget::windowState);
}
void QWidget_setWindowState(QWidget* w, int v)
{
    enum_filter_set_value<QWidget, Qt::WindowStates>(w, &QWidget::setWindowState, v);
}
int QWidget_windowType(QWidget* w)
{
    return int(w->windowType());
}

// Views: they show the widget's later changes.
luabind::object lqwidget_get_geometry(lua_State* L, QWidget* w)
{
    luabind::detail::make_instance(L, lq_view<QRect>(w, &w->geometry()));
    luabind::object view(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return view;
}
void lqwidget_set_geometry(QWidget* w, const QRect& r)
{
    w->setGeometry(lq_checked_rect(r, "geometry"));
}
luabind::object lqwidget_get_font(lua_State* L, QWidget* w)
{
    luabind::detail::make_instance(L, lq_view<QFont>(w, &w->font()));
    luabind::object view(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return view;
}
void lqwidget_set_font(QWidget* w, const QFont& f)
{
    w->setFont(f);
}
QLayout* lqwidget_get_layout(QWidget* w)
{
    return w->layout();
}
// A layout written in Lua answers the toolkit while it is installed; a
// failure it kept meanwhile is raised here.
void lqwidget_set_layout(lua_State* L, QWidget* w, QLayout* layout)
{
    lq_moving moving;
    lq_check_layout_on(w, layout);
    w->setLayout(layout);
    lq_raise_pending(L);
}

// Whether `test` holds for `w` or a widget in it. A widget deleting its
// children has emptied entries in its list of them, which the walk passes.
template<class F> bool anyWidgetIn(const QWidget* w, const F& test)
{
    if (test(w))
        return true;
    for (const QObject* child : w->children()) {
        if (child && child->isWidgetType() && anyWidgetIn(static_cast<const QWidget*>(child), test))
            return true;
    }
    return false;
}

// The checks of the members that show a widget, run by every route to them
// (lq_run_member): a wizard in it starts as it shows.
void checkShows(
    QObject* object, const char* what, const QVariantList&, const std::function<void()>& call)
{
    lq_check_shows(static_cast<QWidget*>(object), what);
    call();
}
void checkVisible(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    if (args.value(0).toBool())
        lq_check_shows(static_cast<QWidget*>(object), what);
    call();
}
void checkHidden(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    if (!args.value(0).toBool())
        lq_check_shows(static_cast<QWidget*>(object), what);
    call();
}

// Showing and sizing run the layouts, Lua ones included.
void lqwidget_show(lua_State* L, QWidget* w)
{
    lq_run_member(w, "show", "show", {}, [w] { w->show(); });
    lq_raise_pending(L);
}
void lqwidget_showNormal(QWidget* w)
{
    lq_run_member(w, "showNormal", "showNormal", {}, [w] { w->showNormal(); });
}
void lqwidget_showMaximized(QWidget* w)
{
    lq_run_member(w, "showMaximized", "showMaximized", {}, [w] { w->showMaximized(); });
}
void lqwidget_showMinimized(QWidget* w)
{
    lq_run_member(w, "showMinimized", "showMinimized", {}, [w] { w->showMinimized(); });
}
void lqwidget_showFullScreen(QWidget* w)
{
    lq_run_member(w, "showFullScreen", "showFullScreen", {}, [w] { w->showFullScreen(); });
}
void lqwidget_setVisible(QWidget* w, bool visible)
{
    lq_run_member(w, "visible", "visible", { visible }, [=] { w->setVisible(visible); });
}
void lqwidget_setHidden(QWidget* w, bool hidden)
{
    lq_run_member(w, "hidden", "hidden", { hidden }, [=] { w->setHidden(hidden); });
}
void lqwidget_adjustSize(lua_State* L, QWidget* w)
{
    w->adjustSize();
    lq_raise_pending(L);
}
void lqwidget_resize(lua_State* L, QWidget* w, int width, int height)
{
    const QRect g = w->geometry();
    checkedEdge(g.x(), width, "resize");
    checkedEdge(g.y(), height, "resize");
    w->resize(width, height);
    lq_raise_pending(L);
}
void lqwidget_resize_size(lua_State* L, QWidget* w, const QSize& size)
{
    lqwidget_resize(L, w, size.width(), size.height());
}

// The source region is left empty (the whole widget); the window background
// and the children are drawn.
constexpr QWidget::RenderFlags renderFlags(3);

// Raises when `w`, or a widget in it, is being painted: rendered from that
// paint's code, it would be painted again inside its own paint, and the
// inner paint ends the outer one for the toolkit, which then paints the rest
// of the widget with no painter. Nor does the toolkit render a widget
// deleting its children (from a handler of a child's destroyed()): it would
// walk their half-emptied list. A widget not on screen is rendered as it
// would be shown: the toolkit first polishes and lays out its whole window,
// walking every list of children there.
void checkRenderable(const QWidget* w)
{
    if (anyWidgetIn(w, [](const QWidget* widget) {
            return widget->testAttribute(Qt::WA_WState_InPaintEvent);
        }))
        throw std::runtime_error("render: the widget, or one in it, is being painted; render it"
                                 " from a signal's handler or a timer");
    const QWidget* walked = w->isVisible() ? w : w->window();
    if (anyWidgetIn(walked,
            [](const QWidget* widget) { return ObjectData::of(widget)->isDeletingChildren; }))
        throw std::runtime_error(
            walked == w ? "render: the widget, or one in it, is deleting its children; render"
                          " it from a timer"
                        : "render: a widget in the window the render lays out is deleting its"
                          " children; render it from a timer");
}

// The widget's paint code runs meanwhile, while the toolkit paints on the
// target (lq_toolkit_working).
void render_painter(QWidget* w, QPainter* p)
{
    checkRenderable(w);
    lq_toolkit_working painting(w, p->device());
    w->render(p, QPoint(), QRegion(), renderFlags);
}
void render_painter_at(QWidget* w, QPainter* p, const QPoint& offset)
{
    checkRenderable(w);
    lq_toolkit_working painting(w, p->device());
    w->render(p, offset, QRegion(), renderFlags);
}
void render_image(QWidget* w, QImage& image)
{
    checkRenderable(w);
    lq_toolkit_working painting(w, &image);
    w->render(&image, QPoint(), QRegion(), renderFlags);
}
void render_image_at(QWidget* w, QImage& image, const QPoint& offset)
{
    checkRenderable(w);
    lq_toolkit_working painting(w, &image);
    w->render(&image, offset, QRegion(), renderFlags);
}
void render_widget_at(QWidget* w, QWidget* target, const QPoint& offset)
{
    if (!target)
        return;
    checkRenderable(w);
    lq_toolkit_working painting(w, target);
    lq_toolkit_working targetPainting(target);
    w->render(target, offset, QRegion(), renderFlags);
}
void render_widget(QWidget* w, QWidget* target)
{
    render_widget_at(w, target, QPoint());
}

int grab_shortcut_context(QWidget* w, const QKeySequence& s, int context)
{
    return w->grabShortcut(s, lq_enum<Qt::ShortcutContext>(context));
}

bool isVisibleTo(QWidget* w, QWidget* ancestor)
{
    return w->isVisibleTo(ancestor);
}

// Whether `w` moves through the focus chain as one with `other`, which is
// `w` or inside it: the toolkit takes a widget whose focus proxy is inside it
// (a frame that passes its focus to its line edit), or that a child of its
// passes the focus to (a combo box's line edit), together with what it holds.
bool takesAlong(const QWidget* w, const QWidget* other)
{
    if (w != other && !w->isAncestorOf(other))
        return false;
    const QWidget* proxy = w->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    if (proxy && w->isAncestorOf(proxy))
        return true;
    for (const QObject* child : w->children()) {
        const QWidget* c = qobject_cast<const QWidget*>(child);
        if (c && c->focusProxy() == w)
            return true;
    }
    return false;
}

// The last widget in the focus chain that the toolkit moves along with `w`
// when it orders `w`: itself, or the last of what it holds that takes focus.
QWidget* lastTakenAlong(QWidget* w)
{
    QWidget* proxy = w->focusProxy();
    if (!proxy) {
        for (QObject* child : w->children()) {
            QWidget* c = qobject_cast<QWidget*>(child);
            if (c && c->focusProxy() == w)
                return c;
        }
        return w;
    }
    if (!w->isAncestorOf(proxy))
        return w;
    QWidget* last = proxy;
    for (QWidget* n = proxy->nextInFocusChain();
         n && n != proxy && w->isAncestorOf(n) && n->window() == proxy->window();
         n = n->nextInFocusChain()) {
        if (n->focusPolicy() != Qt::NoFocus)
            last = n;
    }
    return last;
}

// Whether the toolkit, putting `second` (with what it takes along) after
// `first` (after the last of what it takes along), would cut the chain where
// it takes `second` out: the place it puts it lies in the part it moves. The
// chain it leaves then has no end, and the toolkit walks it without one when
// a widget of it changes window.
bool tabOrderCutsChain(QWidget* first, QWidget* second)
{
    if (takesAlong(first, second) || takesAlong(second, first))
        return true;
    QWidget* after = lastTakenAlong(first);
    QWidget* last = lastTakenAlong(second);
    // The chain of a window is a ring; a walk longer than its widgets is one
    // already broken.
    qsizetype bound = first->window()->findChildren<QWidget*>().size() + 2;
    for (QWidget* w = second; w; w = w->nextInFocusChain()) {
        if (w == after)
            return true;
        if (w == last || --bound == 0)
            return w != last;
    }
    return true;
}

std::string describeWidget(const QWidget* w)
{
    std::string text = "the " + luaClassOf(w).toStdString();
    if (!w->objectName().isEmpty())
        text += " '" + w->objectName().toStdString() + "'";
    return text;
}

void setTabOrder(QWidget* a, QWidget* b)
{
    // The toolkit leaves these alone: no check, and no change.
    if (!a || !b || a == b || a->focusPolicy() == Qt::NoFocus || b->focusPolicy() == Qt::NoFocus
        || a->window() != b->window()) {
        QWidget::setTabOrder(a, b);
        return;
    }
    if (tabOrderCutsChain(a, b))
        throw std::runtime_error("setTabOrder: " + describeWidget(b) + " cannot come after "
            + describeWidget(a)
            + ": one holds the other as its focus proxy or a part of it, and the toolkit "
              "moves them as one in the focus order");
    QWidget::setTabOrder(a, b);
}

void setSizePolicy(QWidget* w, int h, int v)
{
    w->setSizePolicy(lq_enum<QSizePolicy::Policy>(h), lq_enum<QSizePolicy::Policy>(v));
}

void setFocusReason(QWidget* w, int reason)
{
    w->setFocus(lq_enum<Qt::FocusReason>(reason));
}

QByteArray saveGeometry(QWidget* w)
{
    return w->saveGeometry();
}

bool restoreGeometry(QWidget* w, const QByteArray& bytes)
{
    return w->restoreGeometry(bytes);
}

} // namespace

luabind::scope lqwidget()
{
    using namespace luabind;
    using W = QWidget;
    // A key of a value type, never applied by a table; the property itself
    // (below) raises what a layout written in Lua kept while installed.
    lqwidget_set_map[QStringLiteral("layout")] = ValueSetter<W>(&W::setLayout);
    return myclass_<W, bases<QObject>, lq_ptr<W>>("Widget", &lqwidget_set_map)
        .kinds(lq_kind::reads,
            { "__eq", "childAt", "childrenRect", "mapFrom", "mapTo", "mapFromGlobal", "mapToGlobal",
                "mapFromParent", "mapToParent", "testAttribute", "isAncestorOf", "isEnabledTo",
                "isVisible", "saveGeometry", "frameSize", "sizeHint", "rect", "frameGeometry",
                "contentsRect", "contentsMargins", "parentWidget", "window", "nativeParentWidget",
                "focusWidget", "nextInFocusChain", "previousInFocusChain", "focus",
                "isActiveWindow", "isFullScreen", "isMaximized", "isMinimized", "isModal",
                "isWindow", "underMouse", "windowType" })
        // The toolkit's property "size" is written as resize is.
        .kinds(lq_kind::looks,
            { "show", "hide", "showMaximized", "showMinimized", "showFullScreen", "showNormal",
                "update", "repaint", "scroll", "adjustSize", "updateGeometry", "render",
                "setGeometry", "move", "resize", "setBaseSize", "setSizeIncrement",
                "setSizePolicy", "setFocus", "clearFocus", "unsetLayoutDirection", "unsetLocale",
                "unsetCursor", "clearMask", "restoreGeometry", "size", "windowTitle", "title",
                "windowIconText", "windowFilePath", "windowRole", "styleSheet", "toolTip",
                "enabled", "visible", "hidden", "windowModified", "modified", "mouseTracking",
                "updatesEnabled", "acceptDrops", "windowState", "backgroundRole",
                "foregroundRole", "focusPolicy", "layoutDirection", "x", "y", "width", "w",
                "height", "h", "maximumWidth", "maxWidth", "maxW", "maximumHeight", "maxHeight",
                "maxH", "minimumWidth", "minWidth", "minW", "minimumHeight", "minHeight", "minH",
                "windowOpacity", "geometry", "baseSize", "font", "pos", "sizeIncrement" })
        // The input grabs, as the focus: the toolkit asks who grabs anew
        // at each event it delivers, and lets go of a grab as the widget
        // holding it goes, so no work goes on with them.
        .kinds(lq_kind::looks, { "grabKeyboard", "releaseKeyboard", "grabMouse", "releaseMouse" })
        .kinds(lq_kind::closes, { "close" })
        .kinds(lq_kind::checks, { "setAttribute" })
        .checks({ "show", "showNormal", "showMaximized", "showMinimized", "showFullScreen" },
            &checkShows)
        .checks({ "visible" }, &checkVisible)
        .checks({ "hidden" }, &checkHidden)
        // The order of its parent's children, which the toolkit walks as it
        // paints; the active window; shortcuts; the focus chain; the list
        // of modal windows.
        .kinds(lq_kind::places,
            { "raise", "lower", "activateWindow", "grabShortcut", "releaseShortcut", "windowFlags",
                "windowModality", "layout", "focusProxy", "setTabOrder" })
        .def(constructor<>())
        .def(constructor<W*>())
        .def("__call", &lqwidget_init, return_reference_to(_1))
        .def("__eq", &lqwidget_eq)
        .def("show", &lqwidget_show)
        .def("hide", &W::hide)
        .def("showMaximized", &lqwidget_showMaximized)
        .def("showMinimized", &lqwidget_showMinimized)
        .def("showFullScreen", &lqwidget_showFullScreen)
        .def("showNormal", &lqwidget_showNormal)
        .def("close", &lqwidget_close)
        .def("raise", &W::raise)
        .def("lower", &W::lower)
        .def("activateWindow", &W::activateWindow)
        .def("update", static_cast<void (W::*)()>(&W::update))
        .def("update", &lqwidget_update_xywh)
        .def("update", &lqwidget_update_rect)
        .def("repaint", static_cast<void (W::*)()>(&W::repaint))
        .def("repaint", &lqwidget_repaint_xywh)
        .def("repaint", &lqwidget_repaint_rect)
        .def("scroll", &lqwidget_scroll)
        .def("scroll", &lqwidget_scroll_rect)
        .def("adjustSize", &lqwidget_adjustSize)
        .def("updateGeometry", &W::updateGeometry)
        .def("render", &render_painter)
        .def("render", &render_painter_at)
        .def("render", &render_image)
        .def("render", &render_image_at)
        .def("render", &render_widget)
        .def("render", &render_widget_at)
        .def("setGeometry", &lqwidget_setGeometry)
        .def("move", &lqwidget_move)
        .def("move", &lqwidget_move_point)
        .def("resize", &lqwidget_resize)
        .def("resize", &lqwidget_resize_size)
        .def("setBaseSize", static_cast<void (W::*)(int, int)>(&W::setBaseSize))
        .def("setSizeIncrement", static_cast<void (W::*)(int, int)>(&W::setSizeIncrement))
        .def("setSizePolicy", &setSizePolicy)
        .def("childAt", static_cast<W* (W::*)(int, int) const>(&W::childAt))
        .def("childAt", static_cast<W* (W::*)(const QPoint&) const>(&W::childAt))
        .def("childrenRect", &W::childrenRect)
        .def("mapFrom", &lqwidget_mapFrom)
        .def("mapTo", &lqwidget_mapTo)
        .def("mapFromGlobal", &lqwidget_mapFromGlobal)
        .def("mapToGlobal", &lqwidget_mapToGlobal)
        .def("mapFromParent", &lqwidget_mapFromParent)
        .def("mapToParent", &lqwidget_mapToParent)
        .def("setFocus", static_cast<void (W::*)()>(&W::setFocus))
        .def("setFocus", &setFocusReason)
        .def("clearFocus", &W::clearFocus)
        .def("grabKeyboard", &W::grabKeyboard)
        .def("releaseKeyboard", &W::releaseKeyboard)
        .def("grabMouse", static_cast<void (W::*)()>(&W::grabMouse))
        .def("releaseMouse", &W::releaseMouse)
        .def("grabShortcut", &lqwidget_grab_shortcut)
        .def("grabShortcut", &grab_shortcut_context)
        .def("releaseShortcut", &W::releaseShortcut)
        .def("setAttribute", &QWidget_setAttribute)
        .def("testAttribute", &QWidget_testAttribute)
        .def("isAncestorOf", &W::isAncestorOf)
        .def("isEnabledTo", &W::isEnabledTo)
        .def("isVisible", &isVisibleTo)
        .def("unsetLayoutDirection", &W::unsetLayoutDirection)
        .def("unsetLocale", &W::unsetLocale)
        .def("unsetCursor", &W::unsetCursor)
        .def("clearMask", &W::clearMask)
        .def("saveGeometry", &saveGeometry)
        .def("restoreGeometry", &restoreGeometry)
        .property("size", &W::size)
        .property("frameSize", &W::frameSize)
        .property("sizeHint", &W::sizeHint)
        .property("rect", &W::rect)
        .property("frameGeometry", &W::frameGeometry)
        .property("contentsRect", &W::contentsRect)
        .property("contentsMargins", &W::contentsMargins)
        .property("parentWidget", &W::parentWidget)
        .property("window", &W::window)
        .property("nativeParentWidget", &W::nativeParentWidget)
        .property("focusWidget", &W::focusWidget)
        .property("nextInFocusChain", &W::nextInFocusChain)
        .property("previousInFocusChain", &W::previousInFocusChain)
        .property("focus", &W::hasFocus)
        .property("isActiveWindow", &W::isActiveWindow)
        .property("isFullScreen", &W::isFullScreen)
        .property("isMaximized", &W::isMaximized)
        .property("isMinimized", &W::isMinimized)
        .property("isModal", &W::isModal)
        .property("isWindow", &W::isWindow)
        .property("underMouse", &W::underMouse)
        .property("windowType", &QWidget_windowType)
        ._property("windowTitle", &W::windowTitle, &W::setWindowTitle)
        ._property("title", &W::windowTitle, &W::setWindowTitle)
        ._property("windowIconText", &W::windowIconText, &W::setWindowIconText)
        ._property("windowFilePath", &W::windowFilePath, &W::setWindowFilePath)
        ._property("windowRole", &W::windowRole, &W::setWindowRole)
        ._property("styleSheet", &W::styleSheet, &W::setStyleSheet)
        ._property("toolTip", &W::toolTip, &W::setToolTip)
        ._property("enabled", &W::isEnabled, &W::setEnabled)
        ._property("visible", &W::isVisible, &lqwidget_setVisible)
        ._property("hidden", &W::isHidden, &lqwidget_setHidden)
        ._property("windowModified", &W::isWindowModified, &W::setWindowModified)
        ._property("modified", &W::isWindowModified, &W::setWindowModified)
        ._property("mouseTracking", &W::hasMouseTracking, &W::setMouseTracking)
        ._property("updatesEnabled", &W::updatesEnabled, &W::setUpdatesEnabled)
        ._property("acceptDrops", &W::acceptDrops, &W::setAcceptDrops)
        ._property("windowFlags", &QWidget_windowFlags, &QWidget_setWindowFlags)
        ._property("windowState", &QWidget_windowState, &QWidget_setWindowState)
        ._property("windowModality", &QWidget_windowModality, &QWidget_setWindowModality)
        ._property("backgroundRole", &QWidget_backgroundRole, &QWidget_setBackgroundRole)
        ._property("foregroundRole", &QWidget_foregroundRole, &QWidget_setForegroundRole)
        ._property("focusPolicy", &QWidget_focusPolicy, &QWidget_setFocusPolicy)
        ._property("layoutDirection", &QWidget_layoutDirection, &QWidget_setLayoutDirection)
        ._property("x", &W::x, &lqwidget_set_x)
        ._property("y", &W::y, &lqwidget_set_y)
        ._property("width", &W::width, &lqwidget_set_width)
        ._property("w", &W::width, &lqwidget_set_width)
        ._property("height", &W::height, &lqwidget_set_height)
        ._property("h", &W::height, &lqwidget_set_height)
        ._property("maximumWidth", &W::maximumWidth, &W::setMaximumWidth)
        ._property("maxWidth", &W::maximumWidth, &W::setMaximumWidth)
        ._property("maxW", &W::maximumWidth, &W::setMaximumWidth)
        ._property("maximumHeight", &W::maximumHeight, &W::setMaximumHeight)
        ._property("maxHeight", &W::maximumHeight, &W::setMaximumHeight)
        ._property("maxH", &W::maximumHeight, &W::setMaximumHeight)
        ._property("minimumWidth", &W::minimumWidth, &W::setMinimumWidth)
        ._property("minWidth", &W::minimumWidth, &W::setMinimumWidth)
        ._property("minW", &W::minimumWidth, &W::setMinimumWidth)
        ._property("minimumHeight", &W::minimumHeight, &W::setMinimumHeight)
        ._property("minHeight", &W::minimumHeight, &W::setMinimumHeight)
        ._property("minH", &W::minimumHeight, &W::setMinimumHeight)
        ._property("windowOpacity", &W::windowOpacity, &W::setWindowOpacity)
        .property("geometry", &lqwidget_get_geometry, &lqwidget_set_geometry)
        ._property(
            "baseSize", &W::baseSize, static_cast<void (W::*)(const QSize&)>(&W::setBaseSize))
        .property("font", &lqwidget_get_font, &lqwidget_set_font)
        // Read and write, but no table keys.
        .luabind::class_<W, bases<QObject>, lq_ptr<W>>::property(
            "pos", &W::pos, &lqwidget_move_point)
        .luabind::class_<W, bases<QObject>, lq_ptr<W>>::property(
            "layout", &lqwidget_get_layout, &lqwidget_set_layout)
        .luabind::class_<W, bases<QObject>, lq_ptr<W>>::property("sizeIncrement", &W::sizeIncrement,
            static_cast<void (W::*)(const QSize&)>(&W::setSizeIncrement))
        .luabind::class_<W, bases<QObject>, lq_ptr<W>>::property(
            "focusProxy", &W::focusProxy, &W::setFocusProxy)
        .scope[def("setTabOrder", &setTabOrder)];
}
