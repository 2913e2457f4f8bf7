#pragma once

// Object lifetimes in the script bindings: the rule every binding keeps, and
// its pieces, declared here side by side.
//
// One rule holds for every binding: a script never makes the toolkit use
// freed memory. It has three parts.
//
// 1. What the toolkit made is lent to scripts, never given. A combo box's
//    line edit, a scroll area's bars and viewport, a dialog's buttons and
//    labels, and every other object a script reaches without having made it
//    through a constructor (a getter's answer, childAt, the focus chain, a
//    parent, the program's own windows): a script reads and sets its
//    properties and calls its methods, but moving it out of its owner (its
//    parent, a layout, a form row, a view's cell, a holder's setter) or
//    deleting it (delete-on-close) raises, naming the owner
//    (lq_check_movable). Its owner keeps plain pointers to it and would go
//    on using them. What a script made stays the script's to move, also
//    after it gave it to a holder, which lets go of it (lua_qheld.h).
// 2. Nothing is deleted while the toolkit is inside a call on it. Every
//    entry from the toolkit into Lua (a signal's handler, an event filter,
//    a destroyed() handler, and the members a script writes for the toolkit
//    to call: an item's data, setData and __lt, a paint, a layout's sizes)
//    runs as a script call (lq_script_call, which lq_call_from_toolkit
//    makes). A deletion a script causes meanwhile (its value collected, a
//    parent taken away, delete-on-close) waits for the event loop, that is
//    until the toolkit has left every call it was in; so does one the
//    collector makes at an allocation of a binding's own work
//    (lq_collected_in_binding). Event processing
//    inside a script call (a modal progress dialog's value, a modal loop)
//    does not cut that short: a deletion it delivers then waits again until
//    no script call runs. The toolkit tells every window that a modal window
//    now blocks it, or no longer does, while it walks its list of windows,
//    which a window made or taken down then would change under the walk: a
//    script's filter sees those events once the walk is over, and cannot
//    consume them. Nor does a script's code replace a part of an object
//    (a combo box's line edit) while the toolkit replaces that part: the
//    toolkit deletes the part it replaces, and goes on with the one it
//    installs, so a replacement made meanwhile would leave it with a part
//    that is freed or gone; such a replacement raises.
// 3. Code the toolkit runs in the middle of its own work changes no
//    widget's place there. Some of the toolkit's works keep plain pointers
//    and indexes into a window across the code they call, and go on with
//    them once that code returns. They are a closed list (lq_work), each
//    with what it goes on with and what marks it:
//
//      work                         goes on with         marked by
//      a layout places its items    the lists of items   the delivery of a
//                                   it walks by index    resize or a layout
//                                   (the widget's        request to a widget
//                                   layout, the layouts  with a layout
//                                   among its items; a
//                                   stacked layout
//                                   showing one page
//                                   walks none) and the
//                                   widgets in them as
//                                   their items (a box,
//                                   a form or a stacked
//                                   layout given a new
//                                   item walks on
//                                   without it; one
//                                   switched walks on)
//      a window resized or moved    the window as a      the delivery of the
//                                   window (its          resize or move
//                                   platform window)
//      a stacked layout or a        a stacked layout's   the binding that
//      wizard shows another page    pages, where they    switches, until the
//                                   are (a wizard looks  switch tells of the
//                                   its pages up anew;   new page
//                                   a switch again
//                                   leaves them there)
//      a paint                      each widget painted  the delivery of a
//                                   where it is (the     paint, update or
//                                   window: its buffer   expose; a render
//                                   and repaint
//                                   manager), and a
//                                   view's items and
//                                   parts while it or
//                                   its viewport is
//                                   painted (a widget
//                                   joining it waits
//                                   for its next
//                                   layout)
//      a show or hide               nothing a script     the delivery of a
//                                   changes: it walks a  show, a hide, a
//                                   copy of the          surface built or
//                                   children, and a      taken down
//                                   deletion waits
//      a destruction                the object and what  part 4 (lq_made,
//                                   is in it             lq_dying_scope)
//      a widget deleting its        its window as a      a handler of the
//      children                     window (it skips a   destroyed() of one
//                                   child moved out),    of them
//                                   and its half-gone
//                                   list, which a show
//                                   of it or of what
//                                   holds it walks, and
//                                   the making of a
//                                   platform window for
//                                   what holds it
//      a sort                       the rows it orders   the views' guard
//                                                        (lq_view_sorting)
//      the walk over the modal      its list of every    the delivery of a
//      windows                      window               window's blocking
//      a text edit clearing its     the list of its      its text's members,
//      document                     document's cursors   which wait (below)
//      the active window's switch   both windows as      the switch's events
//                                   windows (their       (ActivationSwitches)
//                                   parents, their
//                                   being windows, their
//                                   deletion) and their
//                                   focus widgets'
//                                   deletion
//      a widget moved to another    the widget moved,    the binding's move
//      parent                       when a window (its   (lq_moving)
//                                   platform window),
//                                   and while its old
//                                   parent no longer
//                                   lists it (its
//                                   parent link), not
//                                   what is in it
//
//    Nothing else is the toolkit's work on a window: a focus change, a
//    close, a key, a click, a value the user sets, a timer. One rule per
//    kind of entry, for the window of the object the code runs for:
//
//      entry                                     how widgets   where widgets
//                                                look          live
//      a signal's handler, a timer, the          yes           yes
//      script's top level, a filter of what the
//      event loop delivers to run code (a timer,
//      a posted call, a deferred deletion) or
//      of the user's input (mouse, keys, wheel,
//      touch, drag and drop) that the window
//      system delivers
//      any other event filter, a script class's  yes           no, in that
//      overridden event, an item's data,                       window
//      setData and __lt, a layout's members
//      a finaliser, the state's close            yes           no, in any
//                                                              window
//
//    Any entry, a handler or a timer too, made inside one of the works
//    above is in the middle of it: what the work goes on with is kept for
//    it (a handler of a signal the work sends, a filter of an event it
//    sends), and nothing more: a change of what is beside it in the same
//    window is free, as in any program (a handler of a text field's scroll
//    range, told as a panel is laid out, adds a row to the window's own
//    layout). A window kept as a window keeps only its own place: a move
//    of it, or a change of its being a window, raises, its deletion waits
//    as every deletion in a script call does, and what is in it stays free
//    (a list given the focus as its dialog becomes active makes its first
//    row current, and the handler builds the detail beside it). Outside
//    every work a handler is free, as in any program. The refusal names the
//    innermost work that goes on with what the change touches (the widget
//    moved, the place it leaves or joins, the layout or holder changed),
//    and tells a handler to use a timer.
//    Which members change where a widget lives, and which only how it
//    looks, is the members' own kind, declared where each class is bound
//    (the kinds of members, below).
//    Where a widget lives: its parent, its being a window (window flags),
//    the layout items it and its window's layouts hold (a widget, a layout
//    or a stretch added, a form row set, the page a stacked layout shows),
//    the parts its holders hold (a viewport, a bar, a line edit, a cell's
//    widget, a wizard's page) and the ones a widget makes or drops as a
//    member is set (an editable combo box's line edit, a dialog's size
//    grip, a line edit's clear button, a wizard's buttons), its close and
//    its deletion. A move or a layout change there raises, telling the
//    script to make it from a handler or a timer: made later, it would
//    leave the script's next lines reading a place the widget does not
//    have yet. A close waits until no mark keeps the window, as does a
//    repaint of it and the window system's new size for it (a window
//    maximised or made full screen: the toolkit paints it at its new size
//    there and then); a deletion waits for the event loop as in part 2. How
//    widgets look (text, size, colours, visibility, geometry, a repaint
//    asked for) stays free. A mark holds for the whole run of that code,
//    event loops it runs included: a handler called from such a loop finds
//    the window kept.
//    A text edit's text has a work of its own: the toolkit clears a text
//    edit's document (its clear, its text set to nothing) with the list of
//    the document's cursors set aside, and sends signals in the middle of it
//    (the block count, the selection, its scroll bars' range and value). A
//    change of that edit's text, or a move of its cursor, asked by any code
//    meanwhile waits until the clear is over and is made, in the order asked,
//    before the member that cleared returns: made at once, it would leave the
//    edit's cursor out of the list, or a freed one in it. Reads and how the
//    edit looks stay free. A key, an insertion, a paste or an undo sends its
//    signals once its edit is whole, and holds nothing a handler could change.
// 4. An object being destroyed is dead to scripts: a use of it, or of
//    anything in it, raises as a use of a deleted object does, so a handler
//    called then (a filter seeing its Hide, FocusOut or Close, a child's
//    filter, a destroyed() handler) cannot make a child of it, set its
//    properties or call into it. It may still be handed the object.
//    An object a script made (lq_made) is dead from the start of its
//    destruction: its own destructor runs first and marks it, before the
//    toolkit's destructors (its class's, QWidget's hide, close and focus
//    handling) send anything. From then on no deferred deletion reaches it,
//    neither one asked before nor one its destruction asks (a shown window
//    that deletes itself on close is closed by its own destructor), also
//    when events are processed before the destruction ends, and nothing
//    else that awaited it either (a widget made and deleted before the
//    event loop came to it awaits its polish, which walks its children).
//    A lent object is dead from the first of: the start of the destruction
//    of a script-made object it is in; its ancestors' deletion of their
//    children; its destroyed() signal, or the Destroy event to its filters.
//    Before that, while its own class's destructors and QWidget's run (its
//    owner deletes it, not with a script-made ancestor), nothing marks it:
//    a filter on it or on its children, or any handler the toolkit calls
//    then, still uses it as a live object, and that use is not guarded.
//    A value pushed then takes the class the object has at that point (a
//    Widget from ~QWidget); a value the script kept from before keeps its
//    own class, whose members reach parts already destroyed.
//
// Constructors build only into a new instance of their class, as its
// nearest bound class (lq_constructing), and an instance whose base was never built is taken for
// no object (lq_check_not_hollow). A connection whose slot deletes or closes
// its receiver (by the slot's kind, below) follows part 1.
//
// The kinds of members. Which members code the toolkit runs in the middle
// of its work (part 3) may call is said where each class is bound, in one
// declaration of the kind of every member it binds (myclass_::kinds,
// lua_kinds.h): it reads; it changes how widgets look (text, value, range,
// geometry and sizes, visibility, colours, fonts, styles, icons, tool tips,
// enabled, the focus, a repaint asked for); it sets the script code a
// signal or an event calls; it changes a view's items, which the views'
// guard keeps; it closes or deletes, which waits (parts 2 and 3); its
// binding checks by its arguments (a constructor's table key by key,
// setProperty, an attribute, a parent); or it changes where widgets live.
// The last is refused from such code, and so is every member a class binds
// with no kind: a check stands in front of each such member of a widget, a
// layout, a holder or a wizard, whatever calls it. A table's keys follow the
// kinds of their members; setProperty follows the declared property's kind,
// and only one that changes how widgets look is free (a dynamic property
// moves nothing and stays free); a script's connection to a toolkit slot
// that neither reads, changes how widgets look, closes nor deletes runs
// through a check as the signal fires. Items, the painter, files, timers and
// the project keep their own rules: their members are not held to kinds.
// A member that checks something of its own besides its kind (the views'
// keep on their items and the widgets shown on them, a wizard's start as it
// shows, a page switch's mark) declares that check where its class is bound
// (myclass_::checks, lq_member_check), and every route to the member runs
// it: its binding, a table's key, setProperty of its property (which then
// follows the member's kind, as the binding does), and a script's
// connection to its slot, which runs as a handler of the signal calling the
// binding would, in the same moment (lq_run_member). So does every other
// member that does the same to the same thing: a view's members that drop
// the widgets shown on its items check as the member that drops one does.
//
// Toolkit objects reach Lua through a guarded holder: a value made by a
// constructor owns its object, every other value only refers to it, and all
// of them learn when the toolkit deletes the object. A call through a value
// whose object is gone, or going, raises a Lua error instead of touching
// freed memory.
//
// An object a script makes lives until its parent deletes it or its state
// closes, whichever comes first: collecting its value deletes it only while
// it has no parent, so a button made with a dialog as its parent stays in the
// dialog. Members that hand an object to a toolkit owner (a layout, a scroll
// area, a wizard, a view) keep this holder; luabind's adopt policy would
// leave a raw pointer that nothing guards.
//
// The pieces, in the order of the rule:
// 1. Lent objects: lq_made_by_script and lq_made_for_script record what is
//    the scripts'; lq_check_movable, lq_check_move and lq_check_held refuse
//    the rest, naming the owner by its Lua class (lq_name_class). One
//    mechanism holds every widget given to another (lq_hold, lq_give_back
//    and lq_unhold, lua_qheld.h). Every constructor builds only into a new
//    instance of its class (lq_constructing, lua_binding.h, which takes
//    luabind's own types), and an instance whose base was never built is no
//    object anywhere (lq_check_not_hollow).
// 2. Script calls: lq_script_call marks one and lq_in_script_call tells of
//    it; lq_call_from_toolkit (luabind_tq.h, beside the pending errors it
//    keeps) makes one of every entry from the toolkit. Items are no toolkit
//    objects and cannot wait: the views' guard (lq_view_working,
//    lq_view_sorting, lq_check_view_keeps, lq_check_view_settled) refuses
//    the deletion of what the toolkit holds instead, and of every item while
//    a finaliser runs inside a binding (lq_finaliser_running). lq_made
//    defers again a deletion delivered inside a script call or a run of
//    the script's top level (lq_script_run; lq_detail::made_deletion_waits).
//    myFilter (lua_qobject.h) runs a script's filter of a window's blocking
//    by a modal one after the walk. lq_replacing_part marks the
//    replacement of a part and lq_check_part_settled refuses another one
//    meanwhile. Finalisers run as script calls
//    while the bindings live (lq_open_state, lq_begin_close, lq_check_open,
//    lq_only_while_open; what keeps toolkit objects learns of the close
//    through lq_at_close, luabind_tq.h). Pending errors and finalisers belong
//    to the state's main thread (lq_main_thread). All of the state's life
//    is in lua_state.cpp.
// 3. The toolkit's work: the application tells of the works its deliveries
//    are (lq_watch_deliveries, lq_delivery_work), a binding that starts one
//    marks it (lq_toolkit_work), and every script call keeps the windows of
//    the works in progress as it begins (lq_detail::keep_works), the two
//    windows of an activation switch among them
//    (lq_keep_activation_switches). Every entry of the table's second and
//    third rows runs under lq_toolkit_working (lua_placement.cpp), which
//    keeps the window, or every window; lq_runs_code tells the filters of
//    the first row. Every binding that moves a widget calls lq_before_move
//    inside an lq_moving, which marks the move for both windows as long as
//    the binding moves, and every one that changes a layout's items or a
//    holder's parts lq_check_placement, before it hands the change to the toolkit (a
//    stacked layout's switch on its pages too, wherever they live, and a
//    page going with its parent raises as a dying object does; a wizard
//    shown for the first time starts, a switch too: lq_check_shows);
//    lq_replace_image_data refuses to replace the data of an image the
//    toolkit renders into, and the render bindings refuse a widget that is
//    being painted, or holds one (painted again inside its own paint, it
//    would end that paint for the toolkit), and one that holds a widget
//    deleting its children or, not on screen, is in a window holding one
//    (the render polishes and lays out that whole window first). The text edits' members that change their text
//    wait for a clear of it (lua_qtextedit.cpp), also when setProperty sets
//    the text or a script's connection calls such a slot
//    (lq_set_text_property, lq_call_text_slot).
// 4. Dying objects: lq_made marks what scripts made from the start of its
//    destruction, drops what awaits it and from then on lets no deferred
//    deletion reach it (lq_detail::made_dying); lq_dying, lq_dying_scope and
//    lq_detail::push_scope tell of and mark the rest; lq_deleted_object
//    raises.

#include "foundation/scopedmark.h"

#include <QPointer>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <typeinfo>
#include <vector>

class QEvent;
class QListWidgetItem;
class QMetaObject;
class QObject;
class QPaintDevice;
class QTableWidgetItem;
class QTreeWidgetItem;
class QWidget;
struct lua_State;

// ---------------------------------------------------------------------------
// 1. Lent objects

// Whether a script made `object` through a constructor: only such objects
// are the scripts' to move and delete; the others are lent.
bool lq_made_by_script(const QObject* object);

// Raises a Lua error (thrown, `what` naming the member) when `object` is
// lent: a script may not move it out of its owner or delete it. The error
// names the Lua class of the owner ("the LineEdit belongs to its
// ComboBox"), or the program for a window of its own.
void lq_check_movable(const QObject* object, const char* what);

// Defined with the record of what scripts made: `object`, which a binding
// made for a script on its own (a form's label, an event class's filter),
// counts as made by it.
void lq_made_for_script(QObject* object);

// Records that a script was given a value of `object` (every value of a
// toolkit object that a constructor did not make, lq_detail::push_object):
// the script may change its sizes as it may those of what it made.
void lq_lent_to_script(QObject* object);

// Raises a Lua error (thrown, `what` naming the member) when `object` may not
// move to `parent`: the toolkit made it (lq_check_movable), or it is a widget
// that stays in its holder.
void lq_check_move(QObject* object, QObject* parent, const char* what);
// The second half of lq_check_move alone: raises when `object` is a widget
// that stays in its holder, which can let go of it only by deleting it.
void lq_check_stays(QObject* object, const char* what);

// Raises a Lua error (thrown, `what` naming the member) when `holder` may
// not take `widget` (null: drop the widget it has): a mark keeps the
// holder's window (lq_check_placement; where `drops` is false, the holder
// only gains a widget and lets go of none, lq_check_joins), or `widget` is
// the holder or one of its parents, or another holder keeps it (a view, a
// scroll area, a combo box, the scroll bars and viewport a scroll area has
// of its own).
void lq_check_held(QWidget* holder, QWidget* widget, const char* what, bool drops = true);

// Records `name` as the Lua class of the toolkit class `meta`, for the
// errors that name an object's class (lq_check_movable).
void lq_name_class(const QMetaObject* meta, const char* name);

// Raises when the value at `index` is an instance of a script class derived
// from a bound class whose __init never built its base: it holds no object,
// and taking it for none would make a parentless widget or skip it silently.
void lq_check_not_hollow(lua_State* L, int index);

// ---------------------------------------------------------------------------
// 2. Script calls, the items' guard and the finalisers

// A signal's handler: the signal `signal` (a method index; -1: none known)
// of `sender` (null: none).
struct lq_signal_handler_t {
    const QObject* sender;
    int signal;
};

// Marks a call from the toolkit into Lua for its lifetime: while one runs,
// no deletion a script causes happens at once (lq_delete_owned), nor the
// deferred deletion of an object a script made (lq_made), which is asked
// again when the last one ends. Every
// entry from the toolkit into Lua runs inside one, those through
// lq_call_from_toolkit included. It keeps the windows of the toolkit's works
// in progress as it begins (part 3).
class lq_script_call
{
public:
    lq_script_call();
    // A call of a signal's handler: what a refusal inside it tells the
    // script to do instead names no handler, and a work that is over once
    // it sends that signal no longer keeps its window (lq_toolkit_work).
    explicit lq_script_call(lq_signal_handler_t handler);
    ~lq_script_call();
    lq_script_call(const lq_script_call&) = delete;
    lq_script_call& operator=(const lq_script_call&) = delete;

private:
    QScopedMark<lq_script_call> m_mark;
    // The windows of the toolkit's works in progress as the call begins
    // (lq_detail::keep_works).
    std::unique_ptr<struct lq_windows_kept> m_kept;
    bool m_outerHandler;
};

// Marks a run of a state's code from its top level (a script's chunk) for
// its lifetime. The script's own calls may process events (a modal progress
// dialog's value, a modal loop), and the toolkit may deliver there the
// deferred deletion of an object a script made, while a call on that very
// object is under way: such a deletion waits as inside a script call, until
// the run is over (lq_detail::made_deletion_waits). Nothing else changes at
// the top level: a value collected there is deleted at once as before.
class lq_script_run
{
public:
    lq_script_run() = default;
    ~lq_script_run();
    lq_script_run(const lq_script_run&) = delete;
    lq_script_run& operator=(const lq_script_run&) = delete;

private:
    QScopedMark<lq_script_run> m_mark;
};

// True while a Lua call made from a toolkit signal or event runs
// (lq_script_call): the toolkit may be inside a call on any
// object then.
bool lq_in_script_call();

// The main thread of the state of `L` (a coroutine's thread or the main
// thread itself).
lua_State* lq_main_thread(lua_State* L);

// While the toolkit compares the items of a view (a sort, a sorted
// insertion), the comparison may run Lua code; that view must not change
// under the toolkit's sort, so the change raises instead
// (lq_check_view_settled, lq_check_view_keeps).
class lq_view_sorting
{
public:
    explicit lq_view_sorting(const QObject* view)
        : m_mark(view)
    {
    }
    lq_view_sorting(const lq_view_sorting&) = delete;
    lq_view_sorting& operator=(const lq_view_sorting&) = delete;

private:
    QScopedKeyMark<lq_view_sorting, const QObject*> m_mark;
};

// The items' guard. Items are no toolkit objects, so a deletion of one
// cannot wait for the event loop as a toolkit object's does: instead, while
// the toolkit is inside a call on a view, the view keeps what that call
// holds. A mark (lq_view_working) tells what that is:
// - some items only, while a handler of one of the view's item signals runs,
//   or a slot a script connected to one and what that slot sets off (the
//   item changed, clicked or entered; the current and previous item or cell
//   as the current one moves; the current item as the current row, its
//   text or the selection changes), and while a script's change of one item
//   runs. In a tree an item is held with its parents, whose take takes it
//   along; its children are not held, except while a script's change of
//   its flags or check state runs, which the toolkit hands down its branch
//   child by child: the whole branch is held then. An expansion or a
//   collapse holds no
//   item once it tells of it: its handler may take the item, its children
//   or the whole tree (a branch filled as it expands);
// - the whole view while an item's Lua `data` or `setData` runs (the view
//   asks them as it paints or lays out every row it shows), while a handler
//   of any other signal of the view runs, and while a script's call adds,
//   takes or removes the view's rows or columns or reorders them (the
//   toolkit tells of the current item's move between its own steps).
// The toolkit goes on with what it held once the call returns, so a
// deletion, take or removal of held items raises, naming what the script
// tried (lq_check_view_keeps); other items of the view stay free to go. A
// view that sorts its items re-sorts them after a change by the rows it had,
// so while it is marked at all every removal raises and nothing may be
// added either (lq_check_view_settled). Changes of the items' values, and
// everything outside those calls, stay free.
class lq_view_working
{
public:
    // Marks the whole of `object` when it is a list, tree or table widget.
    explicit lq_view_working(const QObject* object);
    // Marks only `items` of `object` (nulls are skipped).
    lq_view_working(const QObject* object, const std::vector<const QListWidgetItem*>& items);
    lq_view_working(const QObject* object, const std::vector<const QTreeWidgetItem*>& items);
    lq_view_working(const QObject* object, const std::vector<const QTableWidgetItem*>& items);
    ~lq_view_working();
    lq_view_working(const lq_view_working&) = delete;
    lq_view_working& operator=(const lq_view_working&) = delete;

    // The kind of the marks that hold a whole view.
    struct whole_view;

private:
    void hold(std::vector<const void*> items);

    // Every mark marks its view (when it is one), the marks of the whole
    // view once more as such; the items a mark holds are listed with its
    // view's.
    QScopedKeyMark<lq_view_working, const QObject*> m_view;
    QScopedKeyMark<whole_view, const QObject*> m_whole;
    std::vector<const void*> m_items;
};

// While the toolkit replaces the part `part` of `object` (a combo box's
// "line edit"), made or dropped as the binding asked: the toolkit deletes the
// part it had, at once, and installs the new one step by step, reading it
// all along, and the events and signals of those steps run script code (a
// filter of the box's events, a handler of the line edit's text). A
// replacement of that same part asked meanwhile would delete the part the
// toolkit is installing, or take it away, under it: every binding that
// replaces the part calls lq_check_part_settled first, and marks its own
// replacement with this.
class lq_replacing_part
{
public:
    lq_replacing_part(const QObject* object, const char* part);
    ~lq_replacing_part();
    lq_replacing_part(const lq_replacing_part&) = delete;
    lq_replacing_part& operator=(const lq_replacing_part&) = delete;

private:
    QScopedKeyMark<lq_replacing_part, const QObject*> m_mark;
};

// Raises (thrown, `what` naming the member) when the toolkit is replacing a
// part of `object` (lq_replacing_part): the script can replace it once that
// is over.
void lq_check_part_settled(const QObject* object, const char* what);

// A finaliser runs at whatever allocation starts a collection, so also
// inside a binding that is in the middle of its work (pushing the items of
// a list one by one, handing items over to a view): while one runs, what
// the bindings hold is held as the toolkit's is. Every view is marked
// whole, so no item is deleted, taken or removed; objects wait for the
// event loop as in any script call.
struct lq_finaliser_running_kind;
using lq_finaliser_running = QScopedMark<lq_finaliser_running_kind>;

// The collector finalises a value at an allocation a binding made in the
// middle of its work (pushing a list's items one by one, making the value of
// an object it answers): an object the value owned waits for the event loop
// as in a script call, since the binding may still hold plain pointers into
// it. One collected while the script's own code runs goes at once.
struct lq_collected_in_binding_kind;
using lq_collected_in_binding = QScopedMark<lq_collected_in_binding_kind>;

// Raises when `view` (null: none) may not lose all its items now: it is
// sorting them, or the toolkit works on it or any of its items as above.
// `what` names the script's call ("clear", "takeItem").
void lq_check_view_keeps(const QObject* view, const char* what);

// Raises when `view` (null: none) may not take, add or reorder items now:
// it is sorting them, or the toolkit works on it (or a finaliser runs) and
// it sorts its items.
void lq_check_view_settled(const QObject* view, const char* what);

// Opens the new state `L`: its libraries (`openLibraries`), then luabind,
// and prepares the state for its finalisers, which are entries from the
// toolkit's side into Lua as much as a handler is: each runs as a script call
// (lq_script_call) while the bindings live, also those lua_close runs, and a
// failure of one is kept as a handler's is (lq_keep_error), never raised at
// whatever allocation started the collection. Only newproxy's finalisers and
// the classes' __finalize are the script's: the files' metatable is read and
// written through a stand-in, as a proxy's is, and their finaliser stays the
// io library's. What the close keeps track of is the state's own, so that
// states closing inside each other's finalisers keep apart. luabind's own
// operators of its instances (a value printed or compared) fail as the
// members do: a value whose object is gone raises the members' text.
void lq_open_state(lua_State* L, void (*openLibraries)(lua_State*));
// The host begins to close `L`: from now on nothing new may start in it
// (lq_check_open raises) and the collector stays stopped to the end of
// lua_close, also inside its finalisers. lua_close then finalises every value
// in turn, the newest first, each finaliser still running as above with its
// failures going to the script messages. Whatever they run (a handler or
// filter they set off, an event loop) finds the bindings whole: luabind's
// classes, functions and own tables (its class map, class ids, cast graph
// and class registry), which lua_close would take apart among the rest, wait
// for the state's last finaliser. That one runs last: the state's hooks
// (lq_at_close), then it takes apart the values made during the closing
// that something still reaches (through tables, functions, userdata or a
// coroutine's stack), then luabind's classes, functions and tables. A
// finaliser due after it (of a value made during the closing) runs nothing
// of the script's.
void lq_begin_close(lua_State* L);
// Raises a Lua error once the state of `L` began to close: what would start
// something there (a new object, a timer, a connection) that the closing
// could not end.
void lq_check_open(lua_State* L);
// Puts in place of the global function `name` of `L` one that calls it while
// the state is open and raises as lq_check_open does once it began to close.
void lq_only_while_open(lua_State* L, const char* name);

// ---------------------------------------------------------------------------
// 3. The toolkit's work

// The toolkit's works that hold plain pointers or indexes into a window
// across the code they call (the table of the rule's third part). A handler
// of a signal emitted inside one, and every other script call made there,
// keeps that work's window.
enum class lq_work {
    placing, // a layout places its items
    resizing, // the toolkit resizes or moves a window
    switching_pages, // a stacked layout or a wizard shows another page
    painting, // a widget or a window is painted
    showing, // a widget is shown or hidden, a window's surface built or taken down
    walking_modal, // the toolkit tells its windows of a modal one
    activating, // the toolkit switches the active window
    moving, // the toolkit moves a widget to another parent
    destroying, // a widget deletes its children, its list of them half gone
};

// What the refusals say of `work`: "a layout places its items".
const char* lq_work_text(lq_work work);

// The work the toolkit does as it handles the delivery of `event` to
// `receiver` when it is one of the table's (a layout's pass, a paint, a show
// or hide, a window resized, the walk over the modal windows); none for
// every other delivery (a focus change, a close, a key, a click, a value).
std::optional<lq_work> lq_delivery_work(const QObject* receiver, const QEvent* event);

// Whether the event loop delivers `event` on its own, outside any work of
// the toolkit on the receiver: a timer, a posted call, a deferred deletion,
// the end of the loop, a socket's activity, or the user's input as the
// window system sends it (mouse, keys, wheel, touch, tablet, drag and drop,
// context menu). The toolkit makes input events of its own too, inside its
// work (the mouse entering a widget shown under it): those are not the
// window system's. A filter of such an event runs free (the table's first
// row); a filter of any other runs in the middle of the toolkit's work.
bool lq_runs_code(const QEvent* event);

// Marks, for its lifetime, the toolkit's work `kind` on the window of `on`
// (a widget, or a layout: the widget it is set on; null marks nothing),
// where a binding starts that work itself (a stacked layout's page set, a
// wizard's next page): every script call made meanwhile keeps that window,
// as it keeps the window of a work the application delivers
// (lq_delivery_work). Marks hold their window through a guarded pointer:
// code a work runs may delete it. A work that tells of its end with the
// signal `over` of `on` (a normalised signature; null: none), the last
// thing it does, is over from then on: the handlers of that signal, and
// what they run, are free (a page shown fills itself from its handler).
class lq_toolkit_work
{
public:
    // `moved`: the widget a move moves (null: none; the move of a widget
    // marks the window it joins too, for that window's close).
    lq_toolkit_work(lq_work kind, const QObject* on, const char* over = nullptr,
        const QWidget* moved = nullptr);
    ~lq_toolkit_work();
    lq_toolkit_work(const lq_toolkit_work&) = delete;
    lq_toolkit_work& operator=(const lq_toolkit_work&) = delete;

private:
    bool m_marked;
};

// Makes the application tell the works of its deliveries (lq_delivery_work)
// to every script call made inside them, when it is the editor's
// (QDeliveringApplication). Called as a state gets the bindings; it
// watches from then on.
void lq_watch_deliveries();

struct lq_every_window_t {
};
inline constexpr lq_every_window_t lq_every_window {};

// Marks, for its lifetime, script code the toolkit runs in the middle of its
// work on `on` (a widget, or a layout: the widget it is set on; null marks
// nothing): an event filter of anything lq_runs_code does not list, a
// script class's overridden event, an item's members, a layout's members;
// made with `work`, the code a script call runs inside that work.
// Its window keeps where its widgets live (lq_check_placement,
// lq_before_move), and `device` (null: none), which the toolkit renders
// into, keeps its data (lq_replace_image_data, lua_qpainter.h). A close of
// the window, from the code or an event loop it runs, is made once no mark
// keeps it: closed at once, the window would give up its surface, and a show
// would build it anew under the toolkit's work. So is a repaint of it (a
// widget's repaint, a progress bar's new value, an expose from an event loop
// the code runs): painted at once, a window resized meanwhile would get a
// new buffer and free the one the toolkit may be painting on. Made with
// lq_every_window (a finaliser, the state's close), it keeps every window.
class lq_toolkit_working
{
public:
    explicit lq_toolkit_working(const QObject* on, const QPaintDevice* device = nullptr);
    // The code a script call runs inside the work `work` on `on` (a page
    // switch: on the stack or wizard; a move: `moved`): it keeps what that
    // work goes on with (holds, holds_as_window, holds_place) and no more.
    lq_toolkit_working(lq_work work, const QObject* on, const QWidget* moved = nullptr);
    explicit lq_toolkit_working(lq_every_window_t);
    ~lq_toolkit_working();
    lq_toolkit_working(const lq_toolkit_working&) = delete;
    lq_toolkit_working& operator=(const lq_toolkit_working&) = delete;

    // The work this mark keeps its window for (none: the code's own entry).
    std::optional<lq_work> work() const { return m_work; }
    const QWidget* window() const { return m_window.key(); }
    // Whether it keeps everything in its window: the code's own entry; a
    // work keeps what it goes on with.
    bool whole() const { return m_whole.key(); }
    // Whether the work goes on with `in` (a widget or a layout): where it
    // lives, and its items or parts (a layout's items, a widget's layout, a
    // holder's parts, a stack's pages).
    bool holds(const QObject* in) const;
    // Whether the work goes on with what is in `in`, its children and its
    // items, as one leaves it or joins it: as holds, but a window made a
    // child goes on with itself as a window only.
    bool holds_contents(const QObject* in) const;
    // Whether the work goes on with the list of items `widget` is in (a
    // layout pass walking it): taken out, the widget leaves it.
    bool holds_as_item(const QWidget* widget) const;
    // Whether the work goes on with the window `widget` as a window: its
    // parent, its being a window (what is in it stays free).
    bool holds_as_window(const QWidget* widget) const;
    // Whether the work goes on with `widget` where it is, not with what is in
    // it: a stacked layout's page, as the layout switches to another; the
    // widget painted.
    bool holds_place(const QWidget* widget) const;
    // Whether a show of `widget` walks down to what this work goes on with.
    bool holds_shown(const QWidget* widget) const;
    // Whether the work goes on with `into` (a widget or a layout) as a
    // widget joins it: as holds, but a layout pass walking a box, a form or
    // a stacked layout frees nothing it reads as an item is added there (or
    // a stacked layout's page or mode is picked), nor does a paint as a
    // widget joins the view it paints (holds_contents otherwise).
    bool holds_joined(const QObject* into) const;

    // The kind of the marks that keep what is in a window.
    struct whole_window;

private:
    QScopedKeyMark<lq_toolkit_working, const QWidget*> m_window;
    QScopedKeyMark<whole_window, const QWidget*> m_whole;
    QScopedKeyMark<lq_toolkit_working, const QPaintDevice*> m_device;
    std::optional<QScopedMark<lq_toolkit_working>> m_every;
    std::optional<lq_work> m_work;
    // What the work is on, and the widget a move moves, guarded: code the
    // work runs may delete them.
    QPointer<const QObject> m_on;
    QPointer<const QWidget> m_moved;
};

// What a script call keeps: the windows of the works in progress as it
// begins (lq_toolkit_work, lq_delivery_work, an activation switch).
struct lq_windows_kept {
    std::vector<std::unique_ptr<lq_toolkit_working>> windows;
};

namespace lq_detail {
// The windows a script call beginning now keeps (null: none): those of the
// works in progress, and `switching`, the windows of an activation switch
// under way (nulls are skipped). `handler` is the signal the call handles,
// if any: a work it tells the end of is over.
std::unique_ptr<lq_windows_kept> keep_works(
    const std::array<QWidget*, 3>& switching, const lq_signal_handler_t* handler);
// Whether the innermost script call running is a signal's handler.
bool in_signal_handler();
} // namespace lq_detail

// Makes every script call (lq_script_call) made while the toolkit switches
// the active window, and tells the widgets of both windows of it, keep both
// windows as windows (lq_toolkit_working with lq_work::activating).
// Called as a state gets the bindings; it watches from then on.
void lq_keep_activation_switches();

// The largest width and height a window takes, and what makes every window
// that scripts have a hand in keep to it from then on (called as a state gets
// the bindings): a window a script made, or one holding anything a script made
// or was given (lq_lent_to_script), or belonging to what a script made; and
// every widget a script made, wherever it is. A size past it asks the toolkit
// for a drawing buffer of gigabytes and shows nothing more on any screen. The
// program's own windows and widgets keep their sizes.
inline constexpr int lq_window_size_cap = 8192;
void lq_cap_window_sizes();

// Makes the toolkit's list of modal windows on screen lose every window that
// hides or gives its platform window up, modal or not by then (called as a
// state gets the bindings): a window made non-modal while shown would stay
// listed after it is gone.
void lq_keep_modal_list();

// Raises (thrown, `what` naming the member) when the items or parts of `in`
// (a widget, or a layout; null: none) may not change now: a mark keeps the
// whole of its window (the code's own entry), or a work in progress
// goes on with them (lq_toolkit_working::holds_items): what every binding
// that changes a layout's items, the page a stacked layout shows or a
// holder's parts calls first.
void lq_check_placement(const QObject* in, const char* what);
// Raises as lq_check_placement does when a paint in progress goes on with
// the list, tree or table `view`: it walks the list of the widgets the view
// shows on its items, which a member that drops every item frees, also
// when no widget is left on an item by then.
void lq_check_view_painted(const QObject* view, const char* what);

// Raises as lq_check_placement does when `widget` (null: none) may not
// change its own place (its parent, its being a window): a mark keeps the
// whole of its window, or a work in progress goes on with where it lives
// (lq_toolkit_working::holds_place: a layout's item, a page switched, a
// window the toolkit switches to or resizes, a widget painted, the widget
// moved).
// `leavesItsLayout` is false for a change that keeps the widget in the
// layout that lays it out (made a window, it stays an item there, which the
// layout passes over).
void lq_check_own_place(const QWidget* widget, const char* what, bool leavesItsLayout = true);
// The same for `page`, a page a stacked layout's switch (or a change of what
// it shows) hides, or shows and raises: the page stays where it is, in its
// layout and in every stack it is a page of, which is all a switch in
// progress goes on with. A switch inside another one, of the same stack
// too, runs as in plain Qt: the stack ends on the page the later one shows.
void lq_check_page_switched(const QWidget* page, const char* what);
// Raises where showing `widget` would walk down to what a work in progress
// goes on with: a widget deleting its children, its list of them half gone,
// which a show's polish and its platform window's making read.
void lq_check_shown(const QWidget* widget, const char* what);
// Raises where the toolkit would make a platform window for `widget` now
// (a widget already made, made a `window` or native) and walk down, as a
// show does, to what a work in progress goes on with.
void lq_check_gets_window(const QWidget* widget, const char* what, bool window);
// Raises when a show the toolkit posts for `widget` (null: none), delivered
// by whatever loop runs next, could walk a widget inside it whose
// destruction began: its destroyed() is handled before it deletes its
// children, and a loop run meanwhile (a dialog opened by a child's handler)
// would show it with its list of them half gone. A layout of a shown widget
// posts such a show for every widget it takes in; a parent set posts none.
void lq_check_shown_later(const QWidget* widget, const char* what);

// Raises as lq_check_placement does when a widget may not join `into` (a
// widget or a layout; null: none) now: a mark keeps the whole of its
// window, or a work in progress goes on with it as something joins it
// (lq_toolkit_working::holds_joined: a grid's pass).
void lq_check_joins(const QObject* into, const char* what);

// Whether a mark keeps the window of `in`, as a window or whole: its close
// and its repaint wait.
bool lq_toolkit_keeps(const QObject* in);

// Every binding that moves a widget calls it first, with `to` its new
// parent or holder (null: none). When the widget changes its parent or
// its being a window, raises as lq_check_placement does for the window it
// leaves and the one it joins. A window the toolkit left to a widget it no
// longer counts as one (a dialog whose modal loop ended) is taken down
// before the widget goes inside another, so that it cannot come along as a
// child window; and a holder lets go of a widget that leaves it
// (lq_let_go_before_move) before the toolkit's move, whose events would
// otherwise run the holder's own change in the middle of it.
// The same check, the move's mark with it: a move lq_before_move lets
// through inside an lq_moving marks the window the widget leaves and the
// one it joins as the toolkit's work (lq_work::moving) until that lq_moving
// ends: every script call made meanwhile keeps them. The toolkit
// hides the widget first, and the focus leaving it sends signals whose
// handlers would move the same widget in the middle of the move. Every
// binding that moves a widget (a parent set, a layout's add, a holder's
// setter) opens one before its checks and moves the widget inside it.
void lq_before_move(QObject* object, const QObject* to, const char* what);
class lq_moving
{
public:
    lq_moving();
    ~lq_moving();
    lq_moving(const lq_moving&) = delete;
    lq_moving& operator=(const lq_moving&) = delete;

    // Marks the windows of `widget` and `into` (null: none) from now on.
    void mark(const QObject* widget, const QObject* into);

private:
    lq_moving* m_outer;
};

// Whether lq_before_move let a move of `widget` through that this was not
// asked of yet (and forgets that one): what a watcher of the toolkit's moves
// asks, once a move, to tell a move the check saw from one made past it.
// Each move let through counts: a handler inside a widget's move may move it
// again, checked, before the outer move tells of it. Kept only while watched.
bool lq_take_checked_move(const QObject* widget);
void lq_watch_checked_moves(bool on);

// While a constructor of the bindings makes its toolkit object: a widget made
// with a parent joins that parent's window then, which makes it and moves
// nothing that was there (lq_make).
struct lq_object_making;
inline bool lq_making_object()
{
    return QScopedMark<lq_object_making>::any();
}

// Whether a mark renders into `device`.
bool lq_toolkit_renders_into(const QPaintDevice* device);

// ---------------------------------------------------------------------------
// 4. Dying objects

// Thrown (and raised in the calling script) by any use of a value whose
// toolkit object was deleted, or is being deleted, printing or comparing it
// included (lq_open_state).
[[noreturn]] void lq_deleted_object();

// Whether `object`, or one of its parents, is being destroyed: its
// destructor runs, or its destroyed() signal is being handled. False while
// a value of it is being pushed (lq_detail::push_scope): a handler may be
// handed the object, it only cannot use it.
bool lq_dying(const QObject* object);

namespace lq_detail {
// While one lives, objects being destroyed pass as alive: pushing a value
// reads the object's pointer to learn its class.
class push_scope
{
public:
    push_scope() = default;
    push_scope(const push_scope&) = delete;
    push_scope& operator=(const push_scope&) = delete;

private:
    QScopedMark<push_scope> m_mark;
};
} // namespace lq_detail

namespace lq_detail {
// The mark an object a script made carries from the start of its
// destruction: set by its most-derived destructor, before the toolkit's own
// destructors run, and dropped when its storage is freed, after ~QObject.
// From the mark on, a deferred deletion delivered to the object is dropped:
// its own class no longer answers one, and the toolkit's would destroy it a
// second time.
void made_dying(const QObject* object, const void* storage);
void made_gone(const void* storage);
// Values of a `made` object take the Lua class of `built` in the state `L`.
void made_class(lua_State* L, const std::type_info& made, const std::type_info& built);
// True when `event` is the deferred deletion of `object` and it must wait: a
// script call (lq_script_call) or a run (lq_script_run) is under way, inside
// which the event processing of a progress dialog's value or of a modal loop
// delivered it. The object is then deleted later (deleteLater), once no
// script call and no run is left.
bool made_deletion_waits(QObject* object, const QEvent* event);
// Whether `event`, delivered to `object` now, is a deletion that waits so:
// what reacts to the deletion (a holder letting go) waits with it.
bool deletion_would_wait(const QObject* object, const QEvent* event);
} // namespace lq_detail

// The class of every toolkit object a constructor makes for a script: its
// destructor runs before the toolkit's (a list's, an item view's, and
// QWidget's, which hides and closes the widget and moves the focus, sending
// events to its filters and its children's), and marks the object dying
// first, so that from the start of its destruction every use of it raises.
template<class T> class lq_made final : public T
{
public:
    using T::T;
    ~lq_made() override { lq_detail::made_dying(this, this); }
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* storage)
    {
        lq_detail::made_gone(storage);
        ::operator delete(storage);
    }

protected:
    // A deferred deletion (deleteLater, delete-on-close, a deletion that a
    // script call deferred) is delivered by whatever event processing runs
    // next at a depth the toolkit allows, also inside a script call, while
    // the toolkit may still be inside a call on the object further out.
    bool event(QEvent* event) override
    {
        if (lq_detail::made_deletion_waits(this, event))
            return true;
        return T::event(event);
    }
};

// A new lq_made<T>, made under the mark that tells its construction
// (lq_making_object): every constructor of the bindings makes its object so.
template<class T, class... A> lq_made<T>* lq_make(A&&... args)
{
    const QScopedMark<lq_object_making> making;
    return new lq_made<T>(std::forward<A>(args)...);
}

// Marks `object` as being destroyed while a handler of its destroyed()
// signal runs (null marks nothing): the toolkit emits the signal before it
// takes the object apart, when nothing else tells of it. When the object
// goes with a parent that deletes its children, the parent's window is kept
// too (lq_work::destroying): a walk over the parent's half-emptied list of
// children (a show building native windows, a layout) would read the
// children already gone. What awaits the object, and a parent deleting its
// children, is dropped as the handler begins.
class lq_dying_scope
{
public:
    explicit lq_dying_scope(const QObject* object);
    lq_dying_scope(const lq_dying_scope&) = delete;
    lq_dying_scope& operator=(const lq_dying_scope&) = delete;

private:
    QScopedKeyMark<lq_dying_scope, const QObject*> m_mark;
    std::optional<lq_toolkit_working> m_work;
};
