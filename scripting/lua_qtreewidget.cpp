/*
 * Binds the toolkit's tree widget and its items to Lua and tracks whether the script or the
 * toolkit owns an item. The members that add items first refuse bad arguments, then call the
 * toolkit under a ViewChange guard, then hand over what the toolkit really accepted, and last
 * raise an error left pending in the Lua state. Taking runs the other way: the item gets its Lua
 * value back before such an error is raised. Column counts, sorting and clearing go through
 * lq_run_member, which applies the checks that lqtreewidget() registers by member name.
 * Constructors make the item with its Lua value first and place it afterwards.
 */
#include "lua_qlist_p.h"

#include "lua_qheld.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <luabind/return_reference_to_policy.hpp>
#include <string>
#include <utility>
#include <vector>

using namespace lq_views;

// Each map is used twice: its address goes to the class registration at the end, and the init
// function of the same class passes it to lq_general_init to apply the keys of a table.
setter_map<QTreeWidget> lqtreewidget_set_map;
setter_map<QTreeWidgetItem> lqtreewidgetitem_set_map;

// ---------------------------------------------------------------------------
// TreeWidget and TreeWidgetItem

namespace {

// Each of these lines yields the pair lqtreewidget_get_… and lqtreewidget_set_… that the
// registration of "TreeWidget" names. The quoted signature has to match the toolkit's signal
// exactly, argument types included, since it is looked up as text.
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, currentItemChanged,
    "currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemActivated, "itemActivated(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemChanged, "itemChanged(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemClicked, "itemClicked(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemCollapsed, "itemCollapsed(QTreeWidgetItem*)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemDoubleClicked, "itemDoubleClicked(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemEntered, "itemEntered(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemExpanded, "itemExpanded(QTreeWidgetItem*)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemPressed, "itemPressed(QTreeWidgetItem*,int)")
LQ_SIGNAL_PROPERTY(treewidget, QTreeWidget, itemSelectionChanged, "itemSelectionChanged()")

void checkColumn(int column)
{
    // Columns count from 0, so maxColumns itself is already one too far and the message names
    // maxColumns - 1 as the last allowed one. Only the upper end is tested here; a negative column
    // goes on to the item call.
    if (column >= maxColumns)
        throw std::runtime_error(
            "column " + std::to_string(column) + " is beyond " + std::to_string(maxColumns - 1));
}

void checkColumnCount(int count)
{
    // A count may equal maxColumns, where a column may not: that many columns are numbered 0 to
    // maxColumns - 1. A count of 0 is accepted.
    if (count < 0 || count > maxColumns)
        throw std::runtime_error("a column count of " + std::to_string(count) + " is out of range");
}

// Item members used as properties take no state: they raise the pending
// error of the item's own state.
template<class T> void raiseFor(const T* item)
{
    // An item with no script record, or one whose Lua state is gone, has nowhere to raise an
    // error, so nothing happens for it.
    if (lq_item_script* script = scriptOf(item))
        if (lua_State* L = script->state())
            lq_raise_pending(L);
}

// The toolkit finds a tree item's place with a protected member only.
struct TreeIndex : QTreeWidget {
    static QModelIndex of(const QTreeWidget* tree, const QTreeWidgetItem* item, int column)
    {
        // Naming the protected member through the derived class is what the access rules allow.
        // The pointer still has the type of a QTreeWidget member, so it applies to any tree
        // without a cast, and no TreeIndex object is ever made.
        return (tree->*(&TreeIndex::indexFromItem))(item, column);
    }
};

// Widgets shown on a tree's items: held (lua_qheld.h), since the
// toolkit keeps plain pointers to them.
void lq_set_tree_item_widget(QTreeWidget* tree, QTreeWidgetItem* item, int column, QWidget* widget)
{
    lq_set_index_widget(tree, TreeIndex::of(tree, item, column), widget, "setItemWidget");
}

// A script's tree starts with a tracked header item.
QTreeWidget* prepareTree(QTreeWidget* tree)
{
    // The copy is made before the call, while the toolkit's own header still exists; setHeaderItem
    // then deletes that one. The call skips the checks of replaceHeader, which a tree just
    // constructed, with no items or item widgets yet, does not need.
    tree->setHeaderItem(new lq_tree_item(*tree->headerItem()));
    return tree;
}

void tree_new(const luabind::argument& self)
{
    prepareTree(lq_construct<QTreeWidget>(self));
}
void tree_newParent(const luabind::argument& self, QWidget* parent)
{
    prepareTree(lq_construct<QTreeWidget>(self, parent));
}
void tree_table(const luabind::argument& self, const luabind::object& table)
{
    // The header is replaced before the table is applied, because a `header` key writes its labels
    // into whichever header item is in place at that moment.
    lqtreewidget_init(prepareTree(lq_construct<QTreeWidget>(self)), table);
}

// The check of the member that changes the tree's columns, run by every
// route to it (lq_run_member).
void checkTreeColumnCount(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    // Called with the object as a plain QObject; the cast holds because this check is registered
    // for "TreeWidget" alone. Everything that can refuse comes before the ViewChange and the call,
    // so a refused count leaves the tree as it was.
    auto* tree = static_cast<QTreeWidget*>(object);
    // The first argument is the new count, whichever member asks: replaceHeader passes the column
    // count of the new header item here. A missing argument would read as 0.
    const int count = args.value(0).toInt();
    checkColumnCount(count);
    // Fewer columns drop the widgets shown on the columns that go.
    if (count < tree->columnCount())
        checkDropsIndexWidgets(tree, what, QModelIndex(), true, count, tree->columnCount() - 1);
    // Going from 5 columns to 3, the check above has looked at columns 3 to 4, the ones that go.
    // Growing or keeping the count drops no widget and skips it.
    lq_check_view_settled(tree, what);
    const ViewChange change(tree);
    call();
}

void lqtreewidget_setColumnCount(QTreeWidget* tree, int count)
{
    // The first name selects the registered check, checkTreeColumnCount; the second is the name
    // the check reports. They are the same here and differ in replaceHeader.
    lq_run_member(tree, "columnCount", "columnCount", { count }, [=] { tree->setColumnCount(count); });
}

// Making `child` a child of `parent` must not close a loop: the toolkit
// checks only that the child has no parent.
void checkNoLoop(const QTreeWidgetItem* parent, const QTreeWidgetItem* child)
{
    // The walk starts at the parent itself, so adding an item to itself is caught too. With a
    // above b above c, making a a child of c visits c, b, a and throws. A null child never
    // matches, so lists with empty entries pass.
    for (const QTreeWidgetItem* p = parent; p; p = p->parent())
        if (p == child)
            throw std::runtime_error("an item cannot become a child of itself or of its descendant");
}

// The toolkit deletes, copies and walks an item's children recursively: a
// chain of tens of thousands of levels would overflow the stack when it
// goes. Trees are kept within this many levels, as columns and cells are
// kept within theirs.
constexpr int maxTreeDepth = 1000;

// The toolkit reports no parent for a top-level item, so such an item, like one of no tree, is at
// level 0 and its children are at level 1.
int levelOf(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

// How many levels the deepest descendant of `item` lies below it, found
// without recursion.
int heightOf(const QTreeWidgetItem* item)
{
    int height = 0;
    // The stack of items still to visit lives on the heap, each with its depth below the start. An
    // item without children gives 0; one with a child and a grandchild pushes depths 0, 1 and 2
    // and gives 2.
    std::vector<std::pair<const QTreeWidgetItem*, int>> pending { { item, 0 } };
    while (!pending.empty()) {
        const auto [at, depth] = pending.back();
        pending.pop_back();
        height = std::max(height, depth);
        for (int i = 0; i < at->childCount(); ++i)
            pending.emplace_back(at->child(i), depth + 1);
    }
    return height;
}

void checkDepth(const QTreeWidgetItem* parent, const QTreeWidgetItem* child)
{
    // The sum is the level the deepest item of the child's branch would get. Below a parent at
    // level 998 a childless item lands on 998 + 1 + 0 = 999 and is accepted; below one at level
    // 999 it would be 1000 and is refused. Levels 0 to 999 make the 1000 allowed.
    if (qint64(levelOf(parent)) + 1 + heightOf(child) >= maxTreeDepth)
        throw std::runtime_error(
            "a tree deeper than " + std::to_string(maxTreeDepth) + " levels is refused");
}

// The items a tree's methods take: its own (the invisible root too), never
// its header, an item of another tree or one of no tree, whose position
// the toolkit would take for one in this tree.
void checkInTree(const QTreeWidget* tree, const QTreeWidgetItem* item)
{
    // Null passes, so the members that call this hand a null item on to the toolkit.
    if (!item)
        return;
    const QTreeWidgetItem* top = item;
    // Only top-level items are in the invisible root's list of children, so the item's outermost
    // ancestor is what gets tested. Items under it belong to the same tree as it does.
    while (top->parent())
        top = top->parent();
    QTreeWidgetItem* root = tree->invisibleRootItem();
    if (top == root)
        return;
    // The header item also names this tree as its own, so the first test alone would let it
    // through; it is refused because it is not among the root's children. The const_cast is there
    // only for the signature of indexOfChild, which changes nothing.
    if (top->treeWidget() != tree || root->indexOfChild(const_cast<QTreeWidgetItem*>(top)) < 0)
        throw std::runtime_error("the item is not an item of this tree");
}

// After a placement: the item the toolkit now holds is the toolkit's. An
// item of the tree with no parent is one of its top-level items unless it
// is the header or the invisible root. (Asking the tree for the item's
// index would sort a tree that sorts its items at once, where the toolkit
// sorts once the event loop runs: at every insertion.)
void handOverTopLevel(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The toolkit ignores an insertion it cannot make, such as index 9 in a tree with 2 top-level
    // items. The item then has no tree, the test fails, and ownership stays with the script;
    // handing it over anyway would leave the item with nobody to delete it.
    if (item && item->treeWidget() == tree && !item->parent() && item != tree->headerItem()
        && item != tree->invisibleRootItem())
        handOver(item);
}

void handOverChild(QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    // As for top-level items, the parent is compared after the fact: a child the toolkit did not
    // accept has another parent or none and is not handed over.
    if (item && item->parent() == parent)
        handOver(item);
}

void checkPlaceable(QTreeWidgetItem* item)
{
    // Refuses an item that has no tracking record, whose ownership could not be handed over. Null
    // passes here, since the callers treat it as nothing to do.
    if (item && !trackedOf(item))
        placedElsewhere();
}

void lqtreewidget_addTopLevelItem(lua_State* L, QTreeWidget* tree, QTreeWidgetItem* item)
{
    lq_check_view_settled(tree, "addTopLevelItem");
    checkPlaceable(item);
    // Adding nothing, or an item the toolkit already holds, is quietly ignored rather than an
    // error, so an item never moves from one place to another by being added again.
    if (!item || heldByToolkit(item))
        return;
    {
        const ViewChange change(tree);
        tree->addTopLevelItem(item);
    }
    handOverTopLevel(tree, item);
    lq_raise_pending(L);
}

// Also the way the tree constructors place their new item. No depth check is needed: a top-level
// item has no parent, so it and its branch keep the levels they had outside the tree.
void lqtreewidget_insertTopLevelItem(lua_State* L, QTreeWidget* tree, int index, QTreeWidgetItem* item)
{
    lq_check_view_settled(tree, "insertTopLevelItem");
    checkPlaceable(item);
    if (!item || heldByToolkit(item))
        return;
    {
        const ViewChange change(tree);
        tree->insertTopLevelItem(index, item);
    }
    handOverTopLevel(tree, item);
    lq_raise_pending(L);
}

QList<QTreeWidgetItem*> placeable(const QList<QTreeWidgetItem*>& items)
{
    // The toolkit gets this list in one call, so what it must not see goes first: null entries,
    // items already held, and repeats. The order of first appearance stays: a, null, b, a becomes
    // a, b.
    QList<QTreeWidgetItem*> free;
    for (QTreeWidgetItem* item : items)
        if (item && !heldByToolkit(item) && !free.contains(item))
            free.append(item);
    return free;
}

void lqtreewidget_insertTopLevelItems(
    lua_State* L, QTreeWidget* tree, int index, const QList<QTreeWidgetItem*>& items)
{
    lq_check_view_settled(tree, "insertTopLevelItems");
    const QList<QTreeWidgetItem*> free = placeable(items);
    const ViewChange change(tree);
    tree->insertTopLevelItems(index, free);
    // Handed over one by one, because each is tested by itself: with an index out of range the
    // toolkit takes none of them, and all stay with the script.
    for (QTreeWidgetItem* item : free)
        handOverTopLevel(tree, item);
    lq_raise_pending(L);
}

void lqtreewidget_addTopLevelItems(lua_State* L, QTreeWidget* tree, const QList<QTreeWidgetItem*>& items)
{
    // Adding is inserting at the index just past the last top-level item, so both members share
    // one path.
    lqtreewidget_insertTopLevelItems(L, tree, tree->topLevelItemCount(), items);
}

// The check of every member that takes the children `first` to `last` of
// `parent` (the invisible root for the top-level items) out of `tree`
// (null: an item of no tree): each goes with the items under it, and the
// view drops the widgets it shows on all of them, as removeItemWidget does.
// `parent` and its own parents stay.
void checkTakes(const QTreeWidget* tree, const QTreeWidgetItem* parent, int first, int last,
    const char* what)
{
    // An empty range asks for nothing: takeChildren on a childless item passes 0 and -1.
    if (!tree || first > last)
        return;
    checkKeeps<QTreeWidgetItem>(tree, what, [&](const QTreeWidgetItem* held) {
        // Climbs from the held item to the ancestor, or itself, that is a direct child of
        // `parent`, then tests its position. Taking children 2 to 3 while something below child 2
        // is held finds 2 and reports it. The second condition covers top-level items, whose
        // parent() is null although the caller names the invisible root.
        for (const QTreeWidgetItem* p = held; p; p = p->parent()) {
            if (p->parent() == parent || (!p->parent() && parent == tree->invisibleRootItem())) {
                const int at = parent->indexOfChild(const_cast<QTreeWidgetItem*>(p));
                return at >= first && at <= last;
            }
        }
        // The climb ended without meeting a child of `parent`: the held item lies in another
        // branch, or is `parent` or one of its ancestors, and stays.
        return false;
    });
    checkDropsIndexWidgets(tree, what, TreeIndex::of(tree, parent, 0), false, first, last);
}

luabind::object lqtreewidget_takeTopLevelItem(lua_State* L, QTreeWidget* tree, int index)
{
    // An index out of range finds no item; there is nothing to check then, and the take below
    // yields null.
    if (tree->topLevelItem(index))
        checkTakes(tree, tree->invisibleRootItem(), index, index, "takeTopLevelItem");
    QTreeWidgetItem* item = nullptr;
    {
        const ViewChange change(tree);
        item = tree->takeTopLevelItem(index);
    }
    // Comes before the pending error is raised: an item just taken has left the tree and belongs
    // to the caller, so raising first would leave it with no owner.
    luabind::object value = takenValue(L, item);
    lq_raise_pending(L);
    return value;
}

// The same header twice changes nothing (the toolkit would free it); an
// item held elsewhere cannot become the header. A header item gives the
// tree its own number of columns: it does what columnCount does, by that
// member's check (fewer columns drop the widgets shown on the columns that
// go).
void replaceHeader(QTreeWidget* tree, QTreeWidgetItem* item, const char* what)
{
    if (!item || item == tree->headerItem())
        return;
    // The header in place is deleted.
    const QTreeWidgetItem* header = tree->headerItem();
    // Refuses while the present header is held for work in progress, which would go on with a
    // deleted item.
    checkKeeps<QTreeWidgetItem>(
        tree, what, [&](const QTreeWidgetItem* held) { return held == header; });
    if (heldByToolkit(item) || item->treeWidget() || item->parent())
        placedElsewhere();
    // Uses the check registered for "columnCount" with the new item's own count, while `what`
    // keeps the caller's name for messages. With 4 columns in the tree and 2 in the item, columns
    // 2 to 3 are checked for widgets.
    lq_run_member(
        tree, "columnCount", what, { item->columnCount() }, [=] { tree->setHeaderItem(item); });
    // Only a header the tree really took over changes owner.
    if (tree->headerItem() == item)
        handOver(item);
}

void lqtreewidget_setHeaderItem(lua_State* L, QTreeWidget* tree, QTreeWidgetItem* item)
{
    replaceHeader(tree, item, "setHeaderItem");
    lq_raise_pending(L);
}

void lqtreewidget_setHeaderItemP(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The null test below repeats the one in replaceHeader, because raiseFor reads the item to
    // find its Lua state.
    replaceHeader(tree, item, "headerItem");
    if (item)
        raiseFor(item);
}

void lqtreewidget_setHeaderLabels(lua_State* L, QTreeWidget* tree, const QStringList& labels)
{
    lq_check_view_settled(tree, "setHeaderLabels");
    // The size is capped before it is narrowed to int, so that a huge list cannot wrap round to a
    // small or negative count. Anything longer than maxColumns becomes maxColumns + 1 and is
    // refused. Labels only ever add columns, so no check for dropped widgets is needed.
    checkColumnCount(int(std::min<qsizetype>(labels.size(), maxColumns + 1)));
    {
        const ViewChange change(tree);
        tree->setHeaderLabels(labels);
    }
    lq_raise_pending(L);
}

// The form behind the `header` property, and also used by lqtreewidget_init for a `header` key. It
// has no Lua state at hand, so unlike setHeaderLabels it raises nothing pending itself.
void lqtreewidget_setHeaderLabelsP(QTreeWidget* tree, const QStringList& labels)
{
    lq_check_view_settled(tree, "header");
    checkColumnCount(int(std::min<qsizetype>(labels.size(), maxColumns + 1)));
    const ViewChange change(tree);
    tree->setHeaderLabels(labels);
}

// One label needs one column at most, so the column count is not checked here.
void lqtreewidget_setHeaderLabel(lua_State* L, QTreeWidget* tree, const QString& label)
{
    lq_check_view_settled(tree, "setHeaderLabel");
    {
        const ViewChange change(tree);
        tree->setHeaderLabel(label);
    }
    lq_raise_pending(L);
}

// Both forms take positions in the viewport's coordinates, not the widget's, and give null where
// no item lies.
QTreeWidgetItem* lqtreewidget_itemAt(QTreeWidget* tree, int x, int y)
{
    return tree->itemAt(x, y);
}
QTreeWidgetItem* lqtreewidget_itemAtPoint(QTreeWidget* tree, const QPoint& p)
{
    return tree->itemAt(p);
}
void lqtreewidget_setCurrentItem1(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    tree->setCurrentItem(item);
}
void lqtreewidget_setCurrentItem2(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    checkInTree(tree, item);
    tree->setCurrentItem(item, column);
}
void lqtreewidget_setCurrentItem3(QTreeWidget* tree, QTreeWidgetItem* item, int column, int command)
{
    checkInTree(tree, item);
    // The command is a set of bits, so it is cast to flags and not read as one enumerator. 35 is
    // Clear (1), Select (2) and Rows (32): the item's row becomes the whole selection.
    tree->setCurrentItem(item, column, QItemSelectionModel::SelectionFlags(command));
}
void lqtreewidget_scrollToItem(QTreeWidget* tree, QTreeWidgetItem* item, int hint)
{
    checkInTree(tree, item);
    tree->scrollToItem(item, lq_enum<QAbstractItemView::ScrollHint>(hint));
}
void lqtreewidget_scrollToItem2(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    // EnsureVisible is the toolkit's own default hint: it scrolls no further than needed to show
    // the item.
    tree->scrollToItem(item, QAbstractItemView::EnsureVisible);
}
void lqtreewidget_expandItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    tree->expandItem(item);
}
void lqtreewidget_collapseItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    tree->collapseItem(item);
}
QTreeWidgetItem* lqtreewidget_itemAbove(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    return tree->itemAbove(item);
}
QTreeWidgetItem* lqtreewidget_itemBelow(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    return tree->itemBelow(item);
}
QRect lqtreewidget_visualItemRect(QTreeWidget* tree, QTreeWidgetItem* item)
{
    checkInTree(tree, item);
    return tree->visualItemRect(item);
}
QWidget* lqtreewidget_itemWidget(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    checkInTree(tree, item);
    return tree->itemWidget(item, column);
}
void lqtreewidget_removeItemWidget(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    checkInTree(tree, item);
    // Removing is setting a null widget, so it takes the same route through lq_set_index_widget as
    // setting does.
    lq_set_index_widget(tree, TreeIndex::of(tree, item, column), nullptr, "removeItemWidget");
}
void lqtreewidget_sortItems(lua_State* L, QTreeWidget* tree, int column, int order)
{
    // The name selects checkSorts, registered for this member and for the two other ways to sort;
    // column and order go along as arguments for it.
    lq_run_member(tree, "sortItems", "sortItems", { column, order },
        [=] { tree->sortItems(column, lq_enum<Qt::SortOrder>(order)); });
    lq_raise_pending(L);
}
void lqtreewidget_clear(lua_State* L, QTreeWidget* tree)
{
    // Runs checkDropsAll first, by the registered name "clear". A handler's error left pending is
    // raised only once the tree is empty.
    lq_run_member(tree, "clear", "clear", {}, [tree] { tree->clear(); });
    lq_raise_pending(L);
}
QList<QTreeWidgetItem*> lqtreewidget_findItems(QTreeWidget* tree, const QString& text, int flags)
{
    // Searches column 0. The flags are a set of bits: 65 is MatchContains (1) with MatchRecursive
    // (64), and without the latter only top-level items are searched.
    return tree->findItems(text, Qt::MatchFlags(flags), 0);
}
QList<QTreeWidgetItem*> lqtreewidget_findItems2(
    QTreeWidget* tree, const QString& text, int flags, int column)
{
    return tree->findItems(text, Qt::MatchFlags(flags), column);
}
void lqtreewidget_setItemWidget(QTreeWidget* tree, QTreeWidgetItem* item, int column, QWidget* widget)
{
    checkInTree(tree, item);
    lq_set_tree_item_widget(tree, item, column, widget);
}

// TreeWidgetItem constructors: scriptable items, placed once they know
// their Lua value.
using TW = QTreeWidgetItem_wrap;
using TI = QTreeWidgetItem;

void placeTop(const luabind::argument& self, QTreeWidget* tree, TI* preceding, TI* item)
{
    // Without a tree the new item is simply not placed and stays with its Lua value.
    if (!tree)
        return;
    const int index = preceding ? tree->indexOfTopLevelItem(preceding) + 1 : tree->topLevelItemCount();
    lqtreewidget_insertTopLevelItem(self.interpreter(), tree, index, item);
}

void placeChild(const luabind::argument& self, TI* parent, TI* preceding, TI* item, bool after)
{
    if (!parent)
        return;
    // For a parent outside any tree treeWidget() is null, so this check and the ViewChange below
    // are given a null view. No loop check is needed: an item just made is nobody's ancestor.
    lq_check_view_settled(parent->treeWidget(), "TreeWidgetItem");
    checkDepth(parent, item);
    // With `after`, a sibling at index 2 gives 3. A null sibling, or one that is not a child of
    // this parent, is found at -1 and gives 0, so the item becomes the first child. Without
    // `after` the item goes last.
    const int index = after ? parent->indexOfChild(preceding) + 1 : parent->childCount();
    {
        const ViewChange change(parent->treeWidget());
        parent->insertChild(index, item);
    }
    handOverChild(parent, item);
    lq_raise_pending(self.interpreter());
}

void ti_new(const luabind::argument& self)
{
    newScriptItem<TW, TI>(self);
}
void ti_type(const luabind::argument& self, int type)
{
    newScriptItem<TW, TI>(self, type);
}
void ti_strings(const luabind::argument& self, const QStringList& strings)
{
    newScriptItem<TW, TI>(self, strings);
}
void ti_stringsType(const luabind::argument& self, const QStringList& strings, int type)
{
    newScriptItem<TW, TI>(self, strings, type);
}
void ti_tree(const luabind::argument& self, QTreeWidget* tree)
{
    placeTop(self, tree, nullptr, newScriptItem<TW, TI>(self));
}
void ti_treeType(const luabind::argument& self, QTreeWidget* tree, int type)
{
    placeTop(self, tree, nullptr, newScriptItem<TW, TI>(self, type));
}
void ti_treeStrings(const luabind::argument& self, QTreeWidget* tree, const QStringList& strings)
{
    placeTop(self, tree, nullptr, newScriptItem<TW, TI>(self, strings));
}
void ti_treeStringsType(
    const luabind::argument& self, QTreeWidget* tree, const QStringList& strings, int type)
{
    placeTop(self, tree, nullptr, newScriptItem<TW, TI>(self, strings, type));
}
void ti_treeAfter(const luabind::argument& self, QTreeWidget* tree, TI* preceding)
{
    auto* item = newScriptItem<TW, TI>(self);
    // Does not go through placeTop, which appends when there is no preceding item. Here a null or
    // foreign one is found at -1, and -1 + 1 = 0 puts the new item first.
    if (tree)
        lqtreewidget_insertTopLevelItem(self.interpreter(), tree,
            tree->indexOfTopLevelItem(preceding) + 1, item);
}
void ti_treeAfterType(const luabind::argument& self, QTreeWidget* tree, TI* preceding, int type)
{
    auto* item = newScriptItem<TW, TI>(self, type);
    if (tree)
        lqtreewidget_insertTopLevelItem(self.interpreter(), tree,
            tree->indexOfTopLevelItem(preceding) + 1, item);
}
void ti_parent(const luabind::argument& self, TI* parent)
{
    placeChild(self, parent, nullptr, newScriptItem<TW, TI>(self), false);
}
void ti_parentType(const luabind::argument& self, TI* parent, int type)
{
    placeChild(self, parent, nullptr, newScriptItem<TW, TI>(self, type), false);
}
void ti_parentStrings(const luabind::argument& self, TI* parent, const QStringList& strings)
{
    placeChild(self, parent, nullptr, newScriptItem<TW, TI>(self, strings), false);
}
void ti_parentStringsType(
    const luabind::argument& self, TI* parent, const QStringList& strings, int type)
{
    placeChild(self, parent, nullptr, newScriptItem<TW, TI>(self, strings, type), false);
}
void ti_parentAfter(const luabind::argument& self, TI* parent, TI* preceding)
{
    // The last argument makes a null `preceding` mean "first"; the constructors that pass false
    // append instead.
    placeChild(self, parent, preceding, newScriptItem<TW, TI>(self), true);
}
void ti_parentAfterType(const luabind::argument& self, TI* parent, TI* preceding, int type)
{
    placeChild(self, parent, preceding, newScriptItem<TW, TI>(self, type), true);
}
// Reached only by a single value no constructor takes: a plain item.
void ti_table(const luabind::argument& self, const luabind::object& table)
{
    auto* item = new lq_tree_item();
    // The item gets its Lua value before the table is applied, so the setters run on an item that
    // already has an owner.
    holdNew<TI>(self, item, nullptr);
    lqtreewidgetitem_init(item, table);
}

QTreeWidget* ti_treeWidget(const TI* item)
{
    return item->treeWidget();
}

// The per-column members; a column far beyond any header is refused, as
// the toolkit would grow every row to it.
QString ti_text(TI* item, int column)
{
    // itemCall gets false from the members that read and true from those that write. Reading needs
    // no column check: a column the item has no data for gives an empty value and grows nothing.
    return itemCall(item, false, [&] { return item->text(column); });
}
void ti_setText(TI* item, int column, const QString& text)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setText(column, text); });
}
QString ti_toolTip(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->toolTip(column); });
}
void ti_setToolTip(TI* item, int column, const QString& text)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setToolTip(column, text); });
}
int ti_textAlignment(TI* item, int column)
{
    // Read and written as a plain number under its role, so that combined alignments keep their
    // bits: AlignRight (2) with AlignVCenter (128) goes in and comes out as 130. An alignment
    // never set reads as 0.
    return itemCall(item, false, [&] { return item->data(column, Qt::TextAlignmentRole).toInt(); });
}
void ti_setTextAlignment(TI* item, int column, int alignment)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setData(column, Qt::TextAlignmentRole, alignment); });
}
// An item's flags and check state go down its branch: the toolkit walks its
// children, telling the view of each in turn, with the ones still to come
// kept aside. The call holds the whole branch, so that no handler takes one
// out under the walk.
template<class F> void branchCall(TI* item, F&& call)
{
    // Holds the item itself and everything below it, parents before their children. The recursion
    // stays shallow enough because the members that place children refuse trees beyond
    // maxTreeDepth.
    std::vector<const TI*> branch;
    const std::function<void(const TI*)> add = [&](const TI* i) {
        branch.push_back(i);
        for (int c = 0; c < i->childCount(); ++c)
            add(i->child(c));
    };
    add(item);
    // Must be a named object: it has to last until itemCall has returned, and a temporary would
    // release the branch before the walk began.
    const lq_view_working holding(item->treeWidget(), branch);
    itemCall(item, true, std::forward<F>(call));
}
void ti_setDisabled(TI* item, bool disabled)
{
    branchCall(item, [&] { item->setDisabled(disabled); });
}
void ti_setFlags(TI* item, int flags)
{
    branchCall(item, [&] { item->setFlags(Qt::ItemFlags(flags)); });
}

int ti_checkState(TI* item, int column)
{
    return itemCall(item, false, [&] { return int(item->checkState(column)); });
}
void lqtreewidgetitem_set_check_state(TI* item, int column, int state)
{
    checkColumn(column);
    // The whole branch is held because an item with the ItemIsAutoTristate flag passes its state
    // on to its children: setting 2 (Checked) checks them as well, while 1 (PartiallyChecked)
    // stays on the item.
    branchCall(item, [&] { item->setData(column, Qt::CheckStateRole, state); });
}
QFont ti_font(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->font(column); });
}
void ti_setFont(TI* item, int column, const QFont& font)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setFont(column, font); });
}
QBrush ti_background(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->background(column); });
}
void ti_setBackground(TI* item, int column, const QBrush& brush)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setBackground(column, brush); });
}
QBrush ti_foreground(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->foreground(column); });
}
void ti_setForeground(TI* item, int column, const QBrush& brush)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setForeground(column, brush); });
}
QColor ti_backgroundColor(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->background(column).color(); });
}
void ti_setBackgroundColor(TI* item, int column, const QColor& color)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setBackground(column, QBrush(color)); });
}
QColor ti_textColor(TI* item, int column)
{
    return itemCall(item, false, [&] { return item->foreground(column).color(); });
}
void ti_setTextColor(TI* item, int column, const QColor& color)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setForeground(column, QBrush(color)); });
}
QVariant ti_data(TI* item, int column, int role)
{
    return TW::def_data(item, column, role);
}
void ti_setData(TI* item, int column, int role, const QVariant& value)
{
    checkColumn(column);
    // The role is the script's choice and may be the check state, which can go down to the
    // children, so every role is treated as a change of the branch.
    branchCall(item, [&] { TW::def_setData(item, column, role, value); });
}
bool ti_lt(const TI& a, const TI& b)
{
    return TW::def_lt(a, b);
}

void ti_addChild(TI* item, TI* child)
{
    if (!child)
        return;
    checkPlaceable(child);
    // Comes before the test for held items: with b a child of a in a tree, adding a to b is an
    // error, where the other order would quietly ignore it because the tree already holds a.
    checkNoLoop(item, child);
    if (heldByToolkit(child))
        return;
    lq_check_view_settled(item->treeWidget(), "addChild");
    checkDepth(item, child);
    {
        const ViewChange change(item->treeWidget());
        item->addChild(child);
    }
    handOverChild(item, child);
    raiseFor(item);
}
void ti_insertChild(TI* item, int index, TI* child)
{
    if (!child)
        return;
    checkPlaceable(child);
    checkNoLoop(item, child);
    if (heldByToolkit(child))
        return;
    lq_check_view_settled(item->treeWidget(), "insertChild");
    checkDepth(item, child);
    {
        const ViewChange change(item->treeWidget());
        // An index below 0 or beyond the number of children, such as 5 with 2 children, makes the
        // toolkit do nothing. handOverChild then sees no new parent and leaves the child with the
        // script.
        item->insertChild(index, child);
    }
    handOverChild(item, child);
    raiseFor(item);
}
void insertChildren(TI* item, int index, const QList<TI*>& children)
{
    // Tests the list as given, before placeable drops the held items, so that an ancestor in it
    // raises an error instead of vanishing from the list.
    for (TI* child : children)
        checkNoLoop(item, child);
    const QList<TI*> free = placeable(children);
    lq_check_view_settled(item->treeWidget(), "insertChildren");
    // Every child is tested before the first is placed, so one that would make the tree too deep
    // stops the whole list and nothing is half inserted.
    for (TI* child : free)
        checkDepth(item, child);
    const ViewChange change(item->treeWidget());
    item->insertChildren(index, free);
    for (TI* child : free)
        handOverChild(item, child);
    raiseFor(item);
}
void ti_addChildren(TI* item, const QList<TI*>& children)
{
    insertChildren(item, item->childCount(), children);
}
void lqtreewidgetitem_insertChildren(TI* item, int index, const luabind::object& value)
{
    QList<TI*> children;
    // A value bound to no Lua state leaves the list empty, and nothing is inserted. Otherwise it
    // is pushed, converted from the top of the stack and popped again, which leaves the stack as
    // it was.
    if (lua_State* L = value.interpreter()) {
        value.push(L);
        children = luabind::default_converter<QList<TI*>>().from(L, -1);
        lua_pop(L, 1);
    }
    insertChildren(item, index, children);
}
luabind::object ti_takeChild(lua_State* L, TI* item, int index)
{
    if (item->child(index))
        checkTakes(item->treeWidget(), item, index, index, "takeChild");
    TI* child = nullptr;
    {
        const ViewChange change(item->treeWidget());
        child = item->takeChild(index);
    }
    // As with top-level items, the child gets its Lua value before any pending error is raised, so
    // that the error cannot leave it without an owner.
    luabind::object value = takenValue(L, child);
    lq_raise_pending(L);
    return value;
}
// Built in the calling state; every child goes back to a Lua value.
luabind::object lqtreewidgetitem_takeChildren(lua_State* L, TI* item)
{
    checkTakes(item->treeWidget(), item, 0, item->childCount() - 1, "takeChildren");
    QList<TI*> children;
    {
        const ViewChange change(item->treeWidget());
        children = item->takeChildren();
    }
    lua_createtable(L, int(children.size()), 0);
    // giveBack leaves the child's value on top of the table and lua_rawseti pops it, so the table
    // is back on top for the next round. Lua lists start at 1: child 0 goes to entry 1.
    for (qsizetype i = 0; i < children.size(); ++i) {
        giveBack(L, children.at(i));
        lua_rawseti(L, -2, int(i + 1));
    }
    // The object keeps its own reference to the table, so the stack entry can go. The error comes
    // last, when all the children have their Lua values.
    luabind::object table(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    lq_raise_pending(L);
    return table;
}

} // namespace

// Applies a table in three passes: the widget keys, the keys in the setter map, then the header
// labels. The last pass picks out a `header` key, in upper or lower case, whose value is a table
// of strings; other entries are skipped there.
QTreeWidget* lqtreewidget_init(QTreeWidget* tree, const luabind::object& table)
{
    lqwidget_init(tree, table);
    lq_general_init(tree, table, lqtreewidget_set_map);
    if (luabind::type(table) != LUA_TTABLE)
        return tree;
    for (luabind::iterator i(table), end; i != end; ++i) {
        const luabind::object key = i.key();
        const luabind::object value = *i;
        if (luabind::type(key) != LUA_TSTRING || luabind::type(value) != LUA_TTABLE)
            continue;
        if (luabind::object_cast<QString>(key).compare("header", Qt::CaseInsensitive) == 0)
            lqtreewidget_setHeaderLabelsP(tree, list_cast<QString>(value));
    }
    return tree;
}

// Also run by the constructor that takes a single table; the `__call` binding returns the same
// item, so calls can be chained.
QTreeWidgetItem* lqtreewidgetitem_init(QTreeWidgetItem* item, const luabind::object& table)
{
    return lq_general_init(item, table, lqtreewidgetitem_set_map);
}

luabind::scope lqtreewidget()
{
    using namespace luabind;
    using T = QTreeWidget;
    // The names given to checks() are what lq_run_member looks up, so renaming one here means
    // renaming it in the calls above. `header` is lopsided on purpose of its types: reading gives
    // the header item, writing takes a list of labels.
    return myclass_<T, bases<QFrame>, lq_ptr<T>>("TreeWidget", &lqtreewidget_set_map)
        .kinds(lq_kind::reads,
            { "currentColumn", "invisibleRootItem", "topLevelItem", "topLevelItemCount",
                "indexOfTopLevelItem", "itemAbove", "itemBelow", "itemAt", "selectedItems",
                "itemWidget", "sortColumn", "visualItemRect", "findItems" })
        .kinds(lq_kind::looks,
            { "currentItem", "setCurrentItem", "expandItem", "collapseItem", "scrollToItem" })
        .kinds(lq_kind::handlers,
            { "currentItemChanged", "itemActivated", "itemChanged", "itemClicked", "itemCollapsed",
                "itemDoubleClicked", "itemEntered", "itemExpanded", "itemPressed",
                "itemSelectionChanged" })
        .kinds(lq_kind::items,
            { "columnCount", "headerItem", "header", "addTopLevelItem", "insertTopLevelItem",
                "addTopLevelItems", "insertTopLevelItems", "takeTopLevelItem", "clear",
                "setHeaderItem", "setHeaderLabel", "setHeaderLabels", "sortItems",
                "sortingEnabled", "sortByColumn" })
        // An item given a widget joins the view (lq_set_index_widget checks
        // the one it replaces as a change of the view's parts).
        .kinds(lq_kind::joins, { "setItemWidget" })
        .kinds(lq_kind::places, { "removeItemWidget" })
        .checks({ "columnCount" }, &checkTreeColumnCount)
        .checks({ "sortItems", "sortingEnabled", "sortByColumn" }, &checkSorts)
        .checks({ "clear" }, &checkDropsAll)
        .def("__init", &tree_new)
        .def("__init", &tree_newParent)
        .def("__init", &tree_table)
        .def("__call", &lqtreewidget_init, return_reference_to(_1))
        ._property("columnCount", &T::columnCount, &lqtreewidget_setColumnCount)
        .property("currentColumn", &T::currentColumn)
        .property("currentItem", &T::currentItem)
        .property("invisibleRootItem", &T::invisibleRootItem)
        .property("headerItem", &T::headerItem, &lqtreewidget_setHeaderItemP)
        .property("header", &T::headerItem, &lqtreewidget_setHeaderLabelsP)
        .property("currentItemChanged", &lqtreewidget_get_currentItemChanged,
            &lqtreewidget_set_currentItemChanged)
        .property("itemActivated", &lqtreewidget_get_itemActivated, &lqtreewidget_set_itemActivated)
        .property("itemChanged", &lqtreewidget_get_itemChanged, &lqtreewidget_set_itemChanged)
        .property("itemClicked", &lqtreewidget_get_itemClicked, &lqtreewidget_set_itemClicked)
        .property("itemCollapsed", &lqtreewidget_get_itemCollapsed, &lqtreewidget_set_itemCollapsed)
        .property("itemDoubleClicked", &lqtreewidget_get_itemDoubleClicked,
            &lqtreewidget_set_itemDoubleClicked)
        .property("itemEntered", &lqtreewidget_get_itemEntered, &lqtreewidget_set_itemEntered)
        .property("itemExpanded", &lqtreewidget_get_itemExpanded, &lqtreewidget_set_itemExpanded)
        .property("itemPressed", &lqtreewidget_get_itemPressed, &lqtreewidget_set_itemPressed)
        .property("itemSelectionChanged", &lqtreewidget_get_itemSelectionChanged,
            &lqtreewidget_set_itemSelectionChanged)
        .def("addTopLevelItem", &lqtreewidget_addTopLevelItem)
        .def("insertTopLevelItem", &lqtreewidget_insertTopLevelItem)
        .def("addTopLevelItems", &lqtreewidget_addTopLevelItems)
        .def("insertTopLevelItems", &lqtreewidget_insertTopLevelItems)
        .def("takeTopLevelItem", &lqtreewidget_takeTopLevelItem)
        .def("topLevelItem", &T::topLevelItem)
        .def("topLevelItemCount", &T::topLevelItemCount)
        .def("indexOfTopLevelItem", &T::indexOfTopLevelItem)
        .def("itemAbove", &lqtreewidget_itemAbove)
        .def("itemBelow", &lqtreewidget_itemBelow)
        .def("itemAt", &lqtreewidget_itemAtPoint)
        .def("itemAt", &lqtreewidget_itemAt)
        .def("selectedItems", &T::selectedItems)
        .def("setCurrentItem", &lqtreewidget_setCurrentItem1)
        .def("setCurrentItem", &lqtreewidget_setCurrentItem2)
        .def("setCurrentItem", &lqtreewidget_setCurrentItem3)
        .def("expandItem", &lqtreewidget_expandItem)
        .def("collapseItem", &lqtreewidget_collapseItem)
        .def("clear", &lqtreewidget_clear)
        .def("scrollToItem", &lqtreewidget_scrollToItem2)
        .def("scrollToItem", &lqtreewidget_scrollToItem)
        .def("itemWidget", &lqtreewidget_itemWidget)
        .def("setItemWidget", &lqtreewidget_setItemWidget)
        .def("removeItemWidget", &lqtreewidget_removeItemWidget)
        .def("setHeaderItem", &lqtreewidget_setHeaderItem)
        .def("setHeaderLabel", &lqtreewidget_setHeaderLabel)
        .def("setHeaderLabels", &lqtreewidget_setHeaderLabels)
        .def("sortColumn", &T::sortColumn)
        .def("sortItems", &lqtreewidget_sortItems)
        .def("visualItemRect", &lqtreewidget_visualItemRect)
        .def("findItems", &lqtreewidget_findItems)
        .def("findItems", &lqtreewidget_findItems2);
}

luabind::scope lqtreewidgetitem()
{
    using namespace luabind;
    // `disabled` and `flags` have setters of their own because they change the whole branch; the
    // other writable states go through rzi. `child`, `childCount` and `indexOfChild` are bound
    // directly, since they only read.
    return myclass_<TI, lq_item_ptr<TI>>("TreeWidgetItem", &lqtreewidgetitem_set_map)
        .def("__init", &ti_new, &ti_new)
        .def("__init", &ti_type, &ti_type)
        .def("__init", &ti_strings, &ti_strings)
        .def("__init", &ti_stringsType, &ti_stringsType)
        .def("__init", &ti_tree, &ti_tree)
        .def("__init", &ti_treeType, &ti_treeType)
        .def("__init", &ti_treeStrings, &ti_treeStrings)
        .def("__init", &ti_treeStringsType, &ti_treeStringsType)
        .def("__init", &ti_treeAfter, &ti_treeAfter)
        .def("__init", &ti_treeAfterType, &ti_treeAfterType)
        .def("__init", &ti_parent, &ti_parent)
        .def("__init", &ti_parentType, &ti_parentType)
        .def("__init", &ti_parentStrings, &ti_parentStrings)
        .def("__init", &ti_parentStringsType, &ti_parentStringsType)
        .def("__init", &ti_parentAfter, &ti_parentAfter)
        .def("__init", &ti_parentAfterType, &ti_parentAfterType)
        .def("__init", &ti_table, &ti_table)
        .def("__call", &lqtreewidgetitem_init, return_reference_to(_1))
        ._property("expanded", &TI::isExpanded, &rzi<&TI::setExpanded>::call)
        ._property("firstColumnSpanned", &TI::isFirstColumnSpanned,
            &rzi<&TI::setFirstColumnSpanned>::call)
        ._property("selected", &TI::isSelected, &rzi<&TI::setSelected>::call)
        ._property("hidden", &TI::isHidden, &rzi<&TI::setHidden>::call)
        ._property("disabled", &TI::isDisabled, &ti_setDisabled)
        ._property("flags", &itemFlags<TI>, &ti_setFlags)
        .property("treeWidget", &ti_treeWidget)
        .property("type", &itemType<TI>)
        .def("text", &ti_text)
        .def("setText", &ti_setText)
        .def("toolTip", &ti_toolTip)
        .def("setToolTip", &ti_setToolTip)
        .def("textAlignment", &ti_textAlignment)
        .def("setTextAlignment", &ti_setTextAlignment)
        .def("checkState", &ti_checkState)
        .def("setCheckState", &lqtreewidgetitem_set_check_state)
        .def("font", &ti_font)
        .def("setFont", &ti_setFont)
        .def("background", &ti_background)
        .def("setBackground", &ti_setBackground)
        .def("foreground", &ti_foreground)
        .def("setForeground", &ti_setForeground)
        .def("backgroundColor", &ti_backgroundColor)
        .def("setBackgroundColor", &ti_setBackgroundColor)
        .def("textColor", &ti_textColor)
        .def("setTextColor", &ti_setTextColor)
        .def("addChild", &ti_addChild)
        .def("insertChild", &ti_insertChild)
        .def("addChildren", &ti_addChildren)
        .def("insertChildren", &lqtreewidgetitem_insertChildren)
        .def("takeChild", &ti_takeChild)
        .def("takeChildren", &lqtreewidgetitem_takeChildren)
        .def("child", &TI::child)
        .def("childCount", &TI::childCount)
        .def("indexOfChild", &TI::indexOfChild)
        .def("columnCount", &TI::columnCount)
        .def("data", &ti_data, &ti_data)
        .def("setData", &ti_setData, &ti_setData)
        .def("__lt", &ti_lt, &ti_lt);
}
