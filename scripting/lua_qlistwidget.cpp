/*
 * Binds the toolkit's list widget and its items to Lua as ListWidget and ListWidgetItem. Two
 * registration functions at the end give luabind the free functions defined before them. Texts and
 * script-made items enter a list through two shared helpers, which check that the view is settled,
 * mark the change with a ViewChange and finally raise whatever failure was kept while the toolkit
 * worked. Calls that sort or empty the list go through lq_run_member instead, under the names
 * their checks are registered with. An item belongs either to its Lua value or to its list, so
 * adding and taking must keep the two in step.
 */
#include "lua_qlist_p.h"

#include "lua_qheld.h"

#include <algorithm>
#include <luabind/return_reference_to_policy.hpp>

using namespace lq_views;

// Both maps are handed to myclass_ in the registration functions below and read by lq_general_init
// when a script passes a table, so the table forms know just the keys registered there.
setter_map<QListWidget> lqlistwidget_set_map;
setter_map<QListWidgetItem> lqlistwidgetitem_set_map;

// ---------------------------------------------------------------------------
// ListWidget and ListWidgetItem

namespace {

// Each use defines a getter and a setter, such as lqlistwidget_get_currentRowChanged and
// lqlistwidget_set_currentRowChanged, which lqlistwidget() binds as one property. The quoted
// signature has to name an existing signal with its exact argument types, because a mismatch in a
// string is not found when compiling.
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, currentItemChanged,
    "currentItemChanged( QListWidgetItem*,QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, currentRowChanged, "currentRowChanged(int)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, currentTextChanged, "currentTextChanged(const QString &)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemActivated, "itemActivated(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemChanged, "itemChanged(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemClicked, "itemClicked(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemDoubleClicked, "itemDoubleClicked(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemEntered, "itemEntered(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemPressed, "itemPressed(QListWidgetItem*)")
LQ_SIGNAL_PROPERTY(listwidget, QListWidget, itemSelectionChanged, "itemSelectionChanged()")

// Widgets shown on a list's items: held (lua_qheld.h), since the
// toolkit keeps plain pointers to them.
void lqlistwidget_setItemWidget(QListWidget* list, QListWidgetItem* item, QWidget* widget)
{
    // Widgets are set by model index, so the item is turned into its row and then into the index
    // at column 0. For an item that is not in this list row() gives -1, and the index is invalid.
    lq_set_index_widget(list, list->model()->index(list->row(item), 0), widget, "setItemWidget");
}

void lqlistwidget_set_cur_row(QListWidget* list, int row)
{
    list->setCurrentRow(row);
}

// Texts become tracked items, so that their values learn of their end.
void insertTexts(lua_State* L, QListWidget* list, int row, const QStringList& texts)
{
    // A negative row means "append" throughout this helper, and it also picks the member name an
    // error message shows. The check comes before the ViewChange and before any item exists, so a
    // refusal leaves the list as it was.
    lq_check_view_settled(list, row < 0 ? "addItem" : "insertItem");
    const ViewChange change(list);
    for (const QString& text : texts) {
        auto* item = new lq_list_item(text);
        // count() is read again for each text and row advances by one, so the texts keep their
        // order in an unsorted list. With three items, inserting {"a", "b"} at row 1 puts them at
        // 1 and 2 and moves the old row 1 to 3; appending them puts them at 3 and 4. The list owns
        // each item from here on.
        list->insertItem(row < 0 ? list->count() : row++, item);
    }
    lq_raise_pending(L);
}

void lqlistwidget_addText(lua_State* L, QListWidget* list, const QString& text)
{
    // -1 selects appending in insertTexts.
    insertTexts(L, list, -1, { text });
}

void lqlistwidget_insertText(lua_State* L, QListWidget* list, int row, const QString& text)
{
    insertTexts(L, list, row, { text });
}

void lqlistwidget_addItems(lua_State* L, QListWidget* list, const QStringList& texts)
{
    insertTexts(L, list, -1, texts);
}

void lqlistwidget_insertItems(lua_State* L, QListWidget* list, int row, const QStringList& texts)
{
    insertTexts(L, list, row, texts);
}

// Places one item made by a script: before `row`, or at the end when `row` is negative. A null
// item is ignored without an error. The constructors that take a list use this too, so they pass
// the same checks as addItem.
void placeInList(lua_State* L, QListWidget* list, int row, QListWidgetItem* item)
{
    if (!item)
        return;
    // These checks precede the insertion, since nothing here undoes an insertion once it is made.
    lq_check_view_settled(list, row < 0 ? "addItem" : "insertItem");
    if (!trackedOf(item))
        placedElsewhere();
    if (item->listWidget())
        return; // the toolkit refuses an item of a list
    {
        // The inner block ends the ViewChange before ownership is settled and before anything is
        // raised.
        const ViewChange change(list);
        if (row < 0)
            list->addItem(item);
        else
            list->insertItem(row, item);
    }
    // Ownership moves only when the item itself reports this list, that is, when the toolkit
    // really took it. It has to move before lq_raise_pending: an error leaving from there would
    // otherwise skip it, with the item in the list and still held by its Lua value.
    if (item->listWidget() == list)
        handOver(item);
    lq_raise_pending(L);
}

void lqlistwidget_addItem(lua_State* L, QListWidget* list, QListWidgetItem* item)
{
    placeInList(L, list, -1, item);
}

void lqlistwidget_insertItem(lua_State* L, QListWidget* list, int row, QListWidgetItem* item)
{
    // A negative row would mean "append" to placeInList, so it is raised to 0 here: -5 inserts at
    // the front.
    placeInList(L, list, std::max(row, 0), item);
}

void lqlistwidget_sortItems2(lua_State* L, QListWidget* list, int order)
{
    // The name "sortItems" leads lq_run_member to checkSorts, registered in lqlistwidget();
    // renaming one without the other would lose the check. The order is passed on as the plain
    // number and becomes an enum only inside the call.
    lq_run_member(list, "sortItems", "sortItems", { order },
        [=] { list->sortItems(lq_enum<Qt::SortOrder>(order)); });
    lq_raise_pending(L);
}

void lqlistwidget_sortItems(lua_State* L, QListWidget* list)
{
    lqlistwidget_sortItems2(L, list, Qt::AscendingOrder);
}

void lqlistwidget_setSorting(QListWidget* list, bool on)
{
    // Turning sorting on reorders the items at once, so this runs under the same check as
    // sortItems.
    lq_run_member(list, "sortingEnabled", "sortingEnabled", { on }, [=] { list->setSortingEnabled(on); });
}

luabind::object lqlistwidget_takeItem(lua_State* L, QListWidget* list, int row)
{
    // Null when the row is outside the list. The item is looked up first because the checks below
    // must know which one would leave while it is still in place.
    const QListWidgetItem* taken = list->item(row);
    checkKeeps<QListWidgetItem>(
        list, "takeItem", [&](const QListWidgetItem* held) { return held == taken; });
    // The widget shown on the item goes with it.
    if (taken)
        checkDropsIndexWidgets(list, "takeItem", QModelIndex(), false, row, row);
    QListWidgetItem* item = nullptr;
    {
        const ViewChange change(list);
        item = list->takeItem(row);
    }
    // The toolkit gives up ownership of a taken item, so its Lua value is made before a kept
    // failure is raised; raised first, the error would leave the item with no owner.
    luabind::object value = takenValue(L, item);
    lq_raise_pending(L);
    return value;
}

QList<QListWidgetItem*> lqlistwidget_findItems(QListWidget* list, const QString& text, int flags)
{
    // The flags are a combination of bits and so are cast as a whole: 17 is MatchContains (1) with
    // MatchCaseSensitive (16).
    return list->findItems(text, Qt::MatchFlags(flags));
}

QListWidgetItem* lqlistwidget_itemAt(QListWidget* list, int x, int y)
{
    // The coordinates are those of the list's viewport; where no item lies there, the result is
    // null.
    return list->itemAt(x, y);
}

QListWidgetItem* lqlistwidget_itemAtPoint(QListWidget* list, const QPoint& p)
{
    return list->itemAt(p);
}

void lqlistwidget_scrollToItem(QListWidget* list, QListWidgetItem* item, int hint)
{
    list->scrollToItem(item, lq_enum<QAbstractItemView::ScrollHint>(hint));
}

void lqlistwidget_scrollToItem2(QListWidget* list, QListWidgetItem* item)
{
    // A bound function pointer carries no default arguments, so the toolkit's default hint is
    // spelled out for the one-argument form.
    list->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void lqlistwidget_clear(lua_State* L, QListWidget* list)
{
    // Clearing deletes every item, so the call runs under the name "clear", for which
    // lqlistwidget() registers checkDropsAll.
    lq_run_member(list, "clear", "clear", {}, [list] { list->clear(); });
    lq_raise_pending(L);
}

// ListWidgetItem constructors: scriptable items, placed after they know
// their Lua value so that a sorting list already asks the script.
void li_new(const luabind::argument& self)
{
    newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(self);
}
void li_copy(const luabind::argument& self, const QListWidgetItem& other)
{
    newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(self, other);
}
void li_text(const luabind::argument& self, const QString& text)
{
    newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(self, text);
}
void li_listType(const luabind::argument& self, QListWidget* list, int type)
{
    // The item is built with an empty text and a null list even when the script names one: given
    // the list, the toolkit's constructor would insert the item itself, past the checks and the
    // handover in placeInList.
    auto* item = newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(
        self, QString(), nullptr, type);
    if (list)
        placeInList(self.interpreter(), list, -1, item);
}
void li_list(const luabind::argument& self, QListWidget* list)
{
    // 0 is QListWidgetItem::Type, the toolkit's standard type; types for custom items start at
    // 1000.
    li_listType(self, list, 0);
}
void li_textListType(const luabind::argument& self, const QString& text, QListWidget* list, int type)
{
    auto* item = newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(self, text, nullptr, type);
    // Without a list the item simply stays with its Lua value until a later addItem or insertItem.
    if (list)
        placeInList(self.interpreter(), list, -1, item);
}
void li_textList(const luabind::argument& self, const QString& text, QListWidget* list)
{
    li_textListType(self, text, list, 0);
}
// The table form: a plain item, which never asks the script.
void li_table(const luabind::argument& self, const luabind::object& table)
{
    auto* item = new lq_list_item();
    // The item gets its holder before the table is applied, so an error raised by one of the
    // table's values does not leave it without an owner.
    holdNew<QListWidgetItem>(self, item, nullptr);
    lqlistwidgetitem_init(item, table);
}

bool li_hidden(const QListWidgetItem* item)
{
    // Being hidden is a state the list keeps for a row, not one of the item's own: outside a list
    // the answer is false.
    return item->listWidget() && item->isHidden();
}
void li_setHidden(QListWidgetItem* item, bool on)
{
    // Outside a list the value is dropped, not remembered, so a script has to place the item
    // before hiding it. The same holds for selecting it below.
    if (item->listWidget())
        itemCall(item, true, [&] { item->setHidden(on); });
}
bool li_selected(const QListWidgetItem* item)
{
    return item->listWidget() && item->isSelected();
}
void li_setSelected(QListWidgetItem* item, bool on)
{
    if (item->listWidget())
        itemCall(item, true, [&] { item->setSelected(on); });
}
int lqlistwidgetitem_row(const QListWidgetItem* item)
{
    // -1 stands for an item in no list, the same value the toolkit gives for an item it does not
    // find.
    return item->listWidget() ? item->listWidget()->row(item) : -1;
}
QListWidget* li_listWidget(const QListWidgetItem* item)
{
    return item->listWidget();
}

} // namespace

QListWidget* lqlistwidget_init(QListWidget* list, const luabind::object& table)
{
    // Anything but a table leaves the list unchanged.
    if (luabind::type(table) != LUA_TTABLE)
        return list;
    lqwidget_init(list, table);
    // The order matters: widget keys first, then the items, then the list's own keys, which may
    // refer to those items. In { {"a", "b"}, currentRow = 1 } both texts are in the list before
    // row 1 becomes current. Each nested table is read as a list of texts and appended, so calling
    // an existing list with a table adds to what it holds.
    for (luabind::iterator i(table), end; i != end; ++i) {
        const luabind::object value = *i;
        if (luabind::type(value) == LUA_TTABLE)
            for (const QString& text : list_cast<QString>(value))
                list->addItem(new lq_list_item(text));
    }
    return lq_general_init(list, table, lqlistwidget_set_map);
}

QListWidgetItem* lqlistwidgetitem_init(QListWidgetItem* item, const luabind::object& table)
{
    // Returns the item given, which lets the "__call" binding hand the same object back to the
    // script.
    return lq_general_init(item, table, lqlistwidgetitem_set_map);
}

luabind::scope lqlistwidget()
{
    using namespace luabind;
    using L = QListWidget;
    // The kinds and checks refer to members by their Lua names, so a member added or renamed below
    // has to be entered there as well. Overloads share one name and therefore one kind: addItem is
    // covered once for texts and items.
    return myclass_<L, bases<QFrame>, lq_ptr<L>>("ListWidget", &lqlistwidget_set_map)
        .kinds(lq_kind::reads,
            { "count", "row", "item", "itemAt", "itemWidget", "findItems", "selectedItems" })
        .kinds(lq_kind::looks, { "currentRow", "scrollToItem" })
        .kinds(lq_kind::handlers,
            { "currentItemChanged", "currentRowChanged", "currentTextChanged", "itemActivated",
                "itemChanged", "itemClicked", "itemDoubleClicked", "itemEntered", "itemPressed",
                "itemSelectionChanged" })
        .kinds(lq_kind::items,
            { "sortingEnabled", "addItem", "addItems", "insertItem", "insertItems", "sortItems",
                "takeItem", "clear" })
        // An item given a widget joins the view (lq_set_index_widget checks
        // the one it replaces as a change of the view's parts).
        .kinds(lq_kind::joins, { "setItemWidget" })
        .checks({ "sortingEnabled", "sortItems" }, &checkSorts)
        .checks({ "clear" }, &checkDropsAll)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__init", &table_init_general<L, &lqlistwidget_init>)
        .def("__call", &lqlistwidget_init, return_reference_to(_1))
        .property("count", &L::count)
        ._property("sortingEnabled", &L::isSortingEnabled, &lqlistwidget_setSorting)
        ._property("currentRow", &L::currentRow, &lqlistwidget_set_cur_row)
        .property("currentItemChanged", &lqlistwidget_get_currentItemChanged,
            &lqlistwidget_set_currentItemChanged)
        .property("currentRowChanged", &lqlistwidget_get_currentRowChanged,
            &lqlistwidget_set_currentRowChanged)
        .property("currentTextChanged", &lqlistwidget_get_currentTextChanged,
            &lqlistwidget_set_currentTextChanged)
        .property("itemActivated", &lqlistwidget_get_itemActivated, &lqlistwidget_set_itemActivated)
        .property("itemChanged", &lqlistwidget_get_itemChanged, &lqlistwidget_set_itemChanged)
        .property("itemClicked", &lqlistwidget_get_itemClicked, &lqlistwidget_set_itemClicked)
        .property("itemDoubleClicked", &lqlistwidget_get_itemDoubleClicked,
            &lqlistwidget_set_itemDoubleClicked)
        .property("itemEntered", &lqlistwidget_get_itemEntered, &lqlistwidget_set_itemEntered)
        .property("itemPressed", &lqlistwidget_get_itemPressed, &lqlistwidget_set_itemPressed)
        .property("itemSelectionChanged", &lqlistwidget_get_itemSelectionChanged,
            &lqlistwidget_set_itemSelectionChanged)
        .def("addItem", &lqlistwidget_addText)
        .def("addItem", &lqlistwidget_addItem)
        .def("addItems", &lqlistwidget_addItems)
        .def("insertItem", &lqlistwidget_insertText)
        .def("insertItem", &lqlistwidget_insertItem)
        .def("insertItems", &lqlistwidget_insertItems)
        .def("sortItems", &lqlistwidget_sortItems)
        .def("sortItems", &lqlistwidget_sortItems2)
        .def("row", &L::row)
        .def("item", &L::item)
        .def("itemAt", &lqlistwidget_itemAt)
        .def("itemAt", &lqlistwidget_itemAtPoint)
        .def("itemWidget", &L::itemWidget)
        .def("setItemWidget", &lqlistwidget_setItemWidget)
        .def("takeItem", &lqlistwidget_takeItem)
        .def("findItems", &lqlistwidget_findItems)
        .def("selectedItems", &L::selectedItems)
        .def("clear", &lqlistwidget_clear)
        .def("scrollToItem", &lqlistwidget_scrollToItem2)
        .def("scrollToItem", &lqlistwidget_scrollToItem);
}

luabind::scope lqlistwidgetitem()
{
    using namespace luabind;
    using I = QListWidgetItem;
    // The "__init" entries are functions taking the Lua instance, not luabind constructors, since
    // the item must be tied to that instance before it enters a list. The members data, setData
    // and __lt correspond to the toolkit's virtual functions of an item, and are bound through
    // QListWidgetItem_wrap as well as the plain item type.
    return myclass_<I, lq_item_ptr<I>>("ListWidgetItem", &lqlistwidgetitem_set_map)
        .def("__init", &li_new, &li_new)
        .def("__init", &li_copy, &li_copy)
        .def("__init", &li_list, &li_list)
        .def("__init", &li_listType, &li_listType)
        .def("__init", &li_text, &li_text)
        .def("__init", &li_textList, &li_textList)
        .def("__init", &li_textListType, &li_textListType)
        .def("__init", &li_table, &li_table)
        .def("__call", &lqlistwidgetitem_init, return_reference_to(_1))
        ._property("background", &rzi<&I::background>::call, &rzi<&I::setBackground>::call)
        ._property("backgroundColor", &itemBackgroundColor<I>, &setItemBackgroundColor<I>)
        ._property("checkState", &itemCheckState<I>, &setItemCheckState<I>)
        ._property("flags", &itemFlags<I>, &setItemFlags<I>)
        ._property("font", &rzi<&I::font>::call, &rzi<&I::setFont>::call)
        ._property("foreground", &rzi<&I::foreground>::call, &rzi<&I::setForeground>::call)
        ._property("hidden", &li_hidden, &li_setHidden)
        ._property("selected", &li_selected, &li_setSelected)
        ._property("text", &rzi<&I::text>::call, &rzi<&I::setText>::call)
        ._property("textAlignment", &itemTextAlignment<I>, &setItemTextAlignment<I>)
        ._property("textColor", &itemTextColor<I>, &setItemTextColor<I>)
        ._property("toolTip", &rzi<&I::toolTip>::call, &rzi<&I::setToolTip>::call)
        .property("listWidget", &li_listWidget)
        .property("type", &itemType<I>)
        .property("row", &lqlistwidgetitem_row)
        .def("data", &itemData<QListWidgetItem_wrap, I>, &itemData<QListWidgetItem_wrap, I>)
        .def("setData", &setItemData<QListWidgetItem_wrap, I>, &setItemData<QListWidgetItem_wrap, I>)
        .def("__lt", &itemLess<QListWidgetItem_wrap, I>, &itemLess<QListWidgetItem_wrap, I>);
}
