/*
 * Guards list, tree and table widgets against changes a script makes while the toolkit still works
 * with them. An lq_view_working records a view for its lifetime, either as a whole or with
 * particular items, whose addresses go into the shared table heldItems() and leave it in the
 * destructor. When a signal reaches a script handler, lq_hold_for_signal picks which of the two
 * applies from the signal's name. The check functions run before a change and refuse by throwing,
 * so the wrappers checkDropsAll and checkSorts call them first and only then make the change under
 * a ViewChange.
 */
#include "lua_qlist_p.h"

#include <algorithm>
#include <limits>

using namespace lq_views;

// Only the item widgets and classes derived from them count: a plain QListView, QTreeView or
// QTableView on a model of its own answers false, and so does null.
bool lq_is_item_view(const QObject* object)
{
    return qobject_cast<const QListWidget*>(object) || qobject_cast<const QTreeWidget*>(object)
        || qobject_cast<const QTableWidget*>(object);
}

namespace {

// `object` when it is a list, tree or table widget, else null.
const QObject* itemViewOrNull(const QObject* object)
{
    return object && lq_is_item_view(object) ? object : nullptr;
}

// The view's signals whose handlers the toolkit runs holding only the items
// they name (or, for those naming none, its current item).
bool namesItsItems(const QByteArray& signal)
{
    // The comparison is exact, so the name must come bare: "itemClicked" matches,
    // "itemClicked(QListWidgetItem*)" does not and would be held as a whole view.
    static const QByteArray names[]
        = { "currentItemChanged", "currentRowChanged", "currentTextChanged", "currentCellChanged",
              "itemActivated", "itemChanged", "itemClicked", "itemDoubleClicked", "itemEntered",
              "itemPressed", "itemSelectionChanged", "cellPressed",
              "cellEntered", "cellDoubleClicked", "cellClicked", "cellChanged", "cellActivated" };
    for (const QByteArray& name : names)
        if (signal == name)
            return true;
    return false;
}

} // namespace

namespace lq_views {

// A null `what` leaves the reason alone as the message; "clear" with the reason "busy" gives
// "clear: busy".
[[noreturn]] void refuseChange(const char* what, const char* why)
{
    throw std::runtime_error(what ? std::string(what) + ": " + why : std::string(why));
}

// Keyed by view, with one entry for each hold: an item held by two nested guards is listed twice,
// so the inner one's end leaves it held.
QHash<const QObject*, std::vector<const void*>>& heldItems()
{
    static QHash<const QObject*, std::vector<const void*>> items;
    return items;
}

// Trees and tables are matched by their view base classes, but a list only as QListWidget, because
// QListView has no sorting switch. Null answers false.
bool sortsItsItems(const QObject* object)
{
    if (auto* list = qobject_cast<const QListWidget*>(object))
        return list->isSortingEnabled();
    if (auto* tree = qobject_cast<const QTreeView*>(object))
        return tree->isSortingEnabled();
    if (auto* table = qobject_cast<const QTableView*>(object))
        return table->isSortingEnabled();
    return false;
}

void checkNotSorting(const QObject* view, const char* what)
{
    if (SortingViews::marked(view))
        refuseChange(what, sortingError);
}

namespace {

// Whether `view` shows a widget on an index of the rows `first` to `last`
// of `parent` (its columns, when `columns`), or under one of them.
bool showsWidgetIn(const QAbstractItemView* view, const QModelIndex& parent, bool columns,
    int first, int last)
{
    const QAbstractItemModel* model = view->model();
    const int rows = model->rowCount(parent);
    const int cols = model->columnCount(parent);
    // With `columns`, every row is visited but only the columns `first` to `last`; otherwise every
    // column of the rows `first` to `last`. A negative `first` starts at 0, and a `last` past the
    // end stops at the model's count. The descent below happens at the first column visited, so a
    // row's children are searched once, not once per column.
    for (int r = columns ? 0 : std::max(first, 0); r < rows && (columns || r <= last); ++r) {
        for (int c = columns ? std::max(first, 0) : 0; c < cols && (!columns || c <= last); ++c) {
            const QModelIndex index = model->index(r, c, parent);
            if (view->indexWidget(index))
                return true;
            // Rows go with every row under them, columns with the same
            // columns of the rows under them.
            if (c == (columns ? std::max(first, 0) : 0) && model->hasChildren(index)
                && (columns ? showsWidgetIn(view, model->index(r, 0, parent), true, first, last)
                            : showsWidgetIn(
                                view, index, false, 0, std::numeric_limits<int>::max())))
                return true;
        }
    }
    return false;
}

} // namespace

// Walking the model can touch every index, so the cheap tests come first: no view, no model, a
// view lq_toolkit_keeps answers false for, or a viewport without child widgets ends the check at
// once.
void checkDropsIndexWidgets(const QAbstractItemView* view, const char* what,
    const QModelIndex& parent, bool columns, int first, int last)
{
    if (!view || !view->model() || !lq_toolkit_keeps(view))
        return;
    // The widgets a view shows on its indexes are children of its viewport.
    if (view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        return;
    if (showsWidgetIn(view, parent, columns, first, last))
        lq_check_placement(view, what);
}

void checkDropsIndexWidgets(const QAbstractItemView* view, const char* what)
{
    checkDropsIndexWidgets(view, what, QModelIndex(), false, 0, std::numeric_limits<int>::max());
}

// Every check comes before the call, so a refusal leaves the view as it was. A `view` that is no
// item view becomes null in the cast, which the index widget check accepts.
void checkDropsAll(
    QObject* view, const char* what, const QVariantList&, const std::function<void()>& call)
{
    lq_check_view_keeps(view, what);
    lq_check_view_painted(view, what);
    checkDropsIndexWidgets(qobject_cast<const QAbstractItemView*>(view), what);
    const ViewChange change(view);
    call();
}

void checkSorts(
    QObject* view, const char* what, const QVariantList&, const std::function<void()>& call)
{
    lq_check_view_settled(view, what);
    const ViewChange change(view);
    call();
}

} // namespace lq_views

// ---------------------------------------------------------------------------
// The views' guard

lq_view_working::lq_view_working(const QObject* object)
    : m_view(itemViewOrNull(object))
    , m_whole(itemViewOrNull(object))
{
}

// m_whole stays null, which sets this guard apart from the one for a whole view. The items are
// passed on as plain addresses, so lists, trees and tables share one table.
lq_view_working::lq_view_working(
    const QObject* object, const std::vector<const QListWidgetItem*>& items)
    : m_view(itemViewOrNull(object))
    , m_whole(nullptr)
{
    hold({ items.begin(), items.end() });
}

lq_view_working::lq_view_working(
    const QObject* object, const std::vector<const QTreeWidgetItem*>& items)
    : m_view(itemViewOrNull(object))
    , m_whole(nullptr)
{
    hold({ items.begin(), items.end() });
}

lq_view_working::lq_view_working(
    const QObject* object, const std::vector<const QTableWidgetItem*>& items)
    : m_view(itemViewOrNull(object))
    , m_whole(nullptr)
{
    hold({ items.begin(), items.end() });
}

// Null items, such as an empty cell or a missing current item, are dropped. If none is left, the
// view gets no entry in heldItems(), and the destructor has nothing to undo.
void lq_view_working::hold(std::vector<const void*> items)
{
    const QObject* view = m_view.key();
    if (!view)
        return;
    for (const void* item : items)
        if (item)
            m_items.push_back(item);
    if (!m_items.empty()) {
        std::vector<const void*>& held = heldItems()[view];
        held.insert(held.end(), m_items.begin(), m_items.end());
    }
}

lq_view_working::~lq_view_working()
{
    if (m_items.empty())
        return;
    const auto it = heldItems().find(m_view.key());
    if (it == heldItems().end())
        return;
    std::vector<const void*>& held = *it;
    for (const void* item : m_items) {
        // Removes one occurrence per hold: with A, B, A listed and A held here, B, A remain for
        // the other guards.
        const auto at = std::find(held.begin(), held.end(), item);
        if (at != held.end())
            held.erase(at);
    }
    if (held.empty())
        heldItems().erase(it);
}

// The predicate accepts every address, so the check exempts no item.
void lq_check_view_keeps(const QObject* view, const char* what)
{
    checkKeeps<void>(view, what, [](const void*) { return true; });
}

// A view marked as sorting is refused outright. Otherwise it takes both a view that keeps its
// items sorted and either a running finaliser or a mark in WorkingViews; with sorting off, the
// change passes.
void lq_check_view_settled(const QObject* view, const char* what)
{
    checkNotSorting(view, what);
    if (view && (RunningFinalisers::any() || WorkingViews::marked(view)) && sortsItsItems(view))
        refuseChange(what, sortingError);
}

// The caller must keep `working` alive while the handler runs, since its destructor ends the hold.
// For a sender that is no item view it stays untouched.
void lq_hold_for_signal(std::optional<lq_view_working>& working, const QObject* sender,
    const QByteArray& name, const lq_signal_items& items)
{
    if (!sender || !lq_is_item_view(sender))
        return;
    // An expansion or a collapse goes on with no item once the signal is
    // sent: the handler may take the item or clear the tree, as a tree
    // filled lazily does.
    if (name == "itemExpanded" || name == "itemCollapsed") {
        // The empty vector selects the constructor for items: the view is recorded, but neither as
        // a whole nor with any item.
        working.emplace(sender, std::vector<const QTreeWidgetItem*>());
        return;
    }
    if (!namesItsItems(name)) {
        working.emplace(sender);
        return;
    }
    if (auto* list = qobject_cast<const QListWidget*>(sender)) {
        std::vector<const QListWidgetItem*> held = items.list;
        if (held.empty())
            held.push_back(list->currentItem());
        working.emplace(sender, held);
    } else if (auto* tree = qobject_cast<const QTreeWidget*>(sender)) {
        std::vector<const QTreeWidgetItem*> held = items.tree;
        if (held.empty())
            held.push_back(tree->currentItem());
        working.emplace(sender, held);
    } else if (auto* table = qobject_cast<const QTableWidget*>(sender)) {
        std::vector<const QTableWidgetItem*> held = items.table;
        // Numbers are read as row and column pairs: 2, 3, 0, 1 holds the items at (2, 3) and (0,
        // 1). Writing the bound as i + 1 keeps an empty list from wrapping below zero and skips an
        // odd last number.
        for (std::size_t i = 0; i + 1 < items.numbers.size(); i += 2)
            held.push_back(table->item(items.numbers[i], items.numbers[i + 1]));
        // Cells named by number count as named even when they are empty, so the current item does
        // not stand in for them.
        if (items.table.empty() && items.numbers.empty())
            held.push_back(table->currentItem());
        working.emplace(sender, held);
    }
}
