#pragma once

// Widgets a toolkit holder keeps by a plain pointer: the widget of a view's
// item or cell, a scroll area's corner widget and viewport, a combo box's
// line edit. The toolkit never learns when such a widget leaves its holder
// or is deleted, and goes on using the pointer.
//
// A widget a holder takes belongs to the holder from then on, as the scroll
// bars and the wizard pages do: collecting its Lua value or closing the
// script's state leaves it alone, and it goes with the holder. A widget is
// held by one holder in one place at most; a widget that is the holder
// itself, or holds it, is refused, since the toolkit would loop on the
// cycle. When a script moves a held widget out of its holder, or the widget
// is about to be deleted, the holder lets go of it first; a widget moved out
// belongs to the script again.

#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QAbstractScrollArea;
class QComboBox;
class QLineEdit;
struct lua_State;

// How the holder lets go of `widget`: `deleting` is true when the widget is
// about to be deleted, false when it was moved out whole and must stay so.
// True when the holder deletes the widget itself later, so the deletion
// under way waits for it (or the widget moved out is not the script's).
using lq_let_go = std::function<bool(QWidget* widget, bool deleting)>;

// Raises a Lua error (thrown, `what` naming the member) when `holder` may
// not take `widget`: it is the holder or one of its parents, or another
// holder keeps it (a view, a scroll area, a combo box, the scroll bars and
// viewport a scroll area has of its own).
void lq_check_held(QWidget* holder, QWidget* widget, const char* what);

// `holder` has just taken `widget`; `letGo` detaches it again.
void lq_hold(QWidget* holder, QWidget* widget, lq_let_go letGo);

// `holder` dropped `widget` by itself (it replaced or deletes it): nothing
// to let go of any more.
void lq_unhold(QWidget* widget);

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

// The toolkit deletes the line edit it replaces; nil is an error.
void lq_set_line_edit(QComboBox* combo, QLineEdit* edit);
