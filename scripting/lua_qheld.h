#pragma once

// Widgets a toolkit holder keeps by a plain pointer: the widget of a view's
// item or cell, a scroll area's corner widget, viewport and scroll bars, a
// combo box's line edit, a wizard's pages. The toolkit never learns when such
// a widget leaves its holder or is deleted, and goes on using the pointer.
//
// A widget a holder takes belongs to the holder from then on: collecting its
// Lua value or closing the script's state leaves it alone, it goes with the
// holder, and the script's values of it stay guarded. A widget is held by one
// holder in one place at most; a widget that is the holder itself, or holds
// it, is refused, since the toolkit would loop on the cycle. When a script
// moves a held widget out of its holder, or the widget is about to be
// deleted, the holder lets go of it first; a widget moved out belongs to the
// script again.
//
// A scroll area can let go of its viewport or scroll bar only by replacing
// it, which deletes it: those stay in their area, and moving one out raises.
// The toolkit deletes the part a setter replaces, so a replacement asked from
// inside a toolkit call (a handler, a filter) waits until control is back at
// the event loop, when the toolkit has left every call on the part; until
// then the area keeps the part it has.

#include "lua_lifetime.h"

#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QAbstractScrollArea;
class QComboBox;
class QLineEdit;
class QScrollBar;
struct lua_State;

// How the holder lets go of `widget`: `deleting` is true when the widget is
// about to be deleted, false when it was moved out whole and must stay so.
// True when the holder deletes the widget itself later, so the deletion
// under way waits for it (or the widget moved out is not the script's).
using lq_let_go = std::function<bool(QWidget* widget, bool deleting)>;

// `holder` has just taken `widget`; `letGo` detaches it again. `stays`
// names the holder for a widget it can let go of only by deleting it: moving
// it out raises (lq_check_move), and its deletion waits for `letGo`.
void lq_hold(QWidget* holder, QWidget* widget, lq_let_go letGo, const char* stays = nullptr);

// `holder` dropped `widget` by itself and keeps no pointer to it: it belongs
// to the script that gave it again.
void lq_give_back(QWidget* widget);

// `holder` dropped `widget` by itself (it replaced or deletes it): nothing
// to let go of any more.
void lq_unhold(QWidget* widget);

// The holder of `widget`, if any, lets go of it when a move to `into` (null:
// a window of its own) takes it out of the holder: what lq_before_move does
// before the toolkit moves it.
void lq_let_go_before_move(QWidget* widget, const QWidget* into);

// The holders' setters, each held as above; `what` names the member in the
// errors. A widget already in that place changes nothing.

// The widget `view` shows at `index` (null drops the one there, which the
// toolkit deletes). An index that is none of the view's changes nothing.
void lq_set_index_widget(
    QAbstractItemView* view, const QModelIndex& index, QWidget* widget, const char* what);

// The toolkit hides the corner widget it replaces and keeps it as a child.
void lq_set_corner_widget(QAbstractScrollArea* area, QWidget* widget);

// The toolkit deletes the viewport it replaces; null gives a new one.
void lq_set_viewport(QAbstractScrollArea* area, QWidget* widget);

// The toolkit deletes the scroll bar it replaces; nil changes nothing.
void lq_set_scroll_bar(
    QAbstractScrollArea* area, QScrollBar* bar, Qt::Orientation orientation, const char* what);

// The toolkit deletes the line edit it replaces: the old one is taken out
// first and deleted once control is back at the event loop. Nil is an error.
// Raises while the toolkit is replacing the combo box's line edit already
// (lq_check_part_settled), as the two setters below do.
void lq_set_line_edit(QComboBox* combo, QLineEdit* edit);

// Whether `combo` is editable, that is whether it has a line edit: making it
// editable installs a new one, and the opposite drops the one it has.
void lq_set_editable(QComboBox* combo, bool editable);
// The same through the toolkit's property "editable" (setProperty), which
// takes `value` as the toolkit takes it; true when the toolkit took it.
bool lq_set_editable_property(QComboBox* combo, const QVariant& value);
