#include "lua_qlist_p.h"

#include "lua_qheld.h"

#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableWidgetSelectionRange>

#include <algorithm>
#include <limits>
#include <luabind/return_reference_to_policy.hpp>
#include <string>
#include <vector>

using namespace lq_views;

setter_map<QComboBox> lqcombobox_set_map;
setter_map<QListWidget> lqlistwidget_set_map;
setter_map<QListWidgetItem> lqlistwidgetitem_set_map;
setter_map<QTreeWidget> lqtreewidget_set_map;
setter_map<QTreeWidgetItem> lqtreewidgetitem_set_map;
setter_map<QTableWidget> lqtablewidget_set_map;
setter_map<QTableWidgetItem> lqtablewidgetitem_set_map;

template<> QList<QString> list_cast<QString>(const luabind::object& value)
{
    QStringList list;
    lua_State* L = value.interpreter();
    if (!L || luabind::type(value) != LUA_TTABLE)
        return list;
    value.push(L);
    const int t = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, t)) {
        if (is_class_at<QString>(L, -1))
            list.append(lq_detail::text_at(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return list;
}

// ---------------------------------------------------------------------------
// ComboBox

namespace {

constexpr Qt::MatchFlags exactMatch = Qt::MatchExactly | Qt::MatchCaseSensitive;

LQ_SIGNAL_PROPERTY(combox, QComboBox, activated, "activated(int)")
LQ_SIGNAL_PROPERTY(combox, QComboBox, currentIndexChanged, "currentIndexChanged(int)")
LQ_SIGNAL_PROPERTY(combox, QComboBox, highlighted, "highlighted(int)")
LQ_SIGNAL_PROPERTY(combox, QComboBox, editTextChanged, "editTextChanged(const QString&)")
// The toolkit's text forms of these three signals have their own names now.
LQ_SIGNAL_PROPERTY(combox_str, QComboBox, activated, "textActivated(const QString&)")
LQ_SIGNAL_PROPERTY(combox_str, QComboBox, currentIndexChanged, "currentTextChanged(const QString&)")
LQ_SIGNAL_PROPERTY(combox_str, QComboBox, highlighted, "textHighlighted(const QString&)")

void lqcombobox_addItem1(QComboBox* combo, const QString& text)
{
    combo->insertItem(combo->count(), QIcon(), text);
}

void lqcombobox_addItem1d(QComboBox* combo, const QString& text, const QVariant& data)
{
    combo->insertItem(combo->count(), QIcon(), text, data);
}

void lqcombobox_insertItem1(QComboBox* combo, int index, const QString& text)
{
    combo->insertItem(index, QIcon(), text);
}

void lqcombobox_insertItem1d(QComboBox* combo, int index, const QString& text, const QVariant& data)
{
    combo->insertItem(index, QIcon(), text, data);
}

// An item list: a string value is an item; a string key is an item whose
// data is the value, held as that very Lua value.
void lqcombobox_addItems(QComboBox* combo, const luabind::object& table)
{
    lua_State* L = table.interpreter();
    if (!L || luabind::type(table) != LUA_TTABLE)
        return;
    table.push(L);
    const int t = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, t)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const QVariant data = QVariant::fromValue(QLuaHeldValue(L, -1));
            combo->insertItem(combo->count(), QIcon(), lq_detail::text_at(L, -2), data);
        } else if (lua_type(L, -1) == LUA_TSTRING) {
            combo->insertItem(combo->count(), QIcon(), lq_detail::text_at(L, -1));
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void lqcombobox_insertItems(QComboBox* combo, int index, const luabind::object& table)
{
    combo->insertItems(index, list_cast<QString>(table));
}

QVariant lqcombobox_itemData(QComboBox* combo, int index)
{
    return combo->itemData(index, Qt::UserRole);
}

// Scripts number the user roles from 32, where the toolkit used to begin
// them; they begin at 256 now.
int userRole(int role)
{
    return role >= 32 && role < Qt::UserRole ? role - 32 + Qt::UserRole : role;
}

QVariant lqcombobox_itemData2(QComboBox* combo, int index, int role)
{
    return combo->itemData(index, userRole(role));
}

void lqcombobox_setItemData(QComboBox* combo, int index, const QVariant& data)
{
    combo->setItemData(index, data, Qt::UserRole);
}

void lqcombobox_setItemData2(QComboBox* combo, int index, const QVariant& data, int role)
{
    combo->setItemData(index, data, userRole(role));
}

int lqcombobox_findText(QComboBox* combo, const QString& text)
{
    return combo->findText(text, exactMatch);
}

// Match flags cross as their integer.
int lqcombobox_findText2(QComboBox* combo, const QString& text, int flags)
{
    return combo->findText(text, Qt::MatchFlags(flags));
}

int lqcombobox_findData(QComboBox* combo, const QVariant& data)
{
    return combo->findData(data, Qt::UserRole, exactMatch);
}

int lqcombobox_findData2(QComboBox* combo, const QVariant& data, int role)
{
    return combo->findData(data, userRole(role), exactMatch);
}

int lqcombobox_findData3(QComboBox* combo, const QVariant& data, int role, int flags)
{
    return combo->findData(data, userRole(role), Qt::MatchFlags(flags));
}

} // namespace

QComboBox* lqcombobox_init(QComboBox* combo, const luabind::object& table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return combo;
    lqwidget_init(combo, table);
    for (luabind::iterator i(table), end; i != end; ++i) {
        const luabind::object value = *i;
        if (luabind::type(value) == LUA_TTABLE)
            lqcombobox_addItems(combo, value);
    }
    return lq_general_init(combo, table, lqcombobox_set_map);
}

// The line edit a combo box shows: held (lua_qheld.h), since the toolkit
// keeps a plain pointer to it.

namespace {

void lqcombobox_setLineEdit(QComboBox* combo, QLineEdit* edit)
{
    lq_set_line_edit(combo, edit);
}

} // namespace

luabind::scope lqcombobox()
{
    using namespace luabind;
    using C = QComboBox;
    return myclass_<C, bases<QWidget>, lq_ptr<C>>("ComboBox", &lqcombobox_set_map)
        .kinds(lq_kind::reads, { "count", "itemText", "itemData", "findText", "findData" })
        // Its choices and the one it shows.
        .kinds(lq_kind::looks,
            { "currentIndex", "currentText", "setCurrentIndex", "setEditText", "clearEditText",
                "setItemData", "addItem", "addItems", "insertItem", "insertItems", "clear" })
        .kinds(lq_kind::handlers,
            { "activated", "activatedString", "currentIndexChanged", "currentIndexChangedString",
                "highlighted", "highlightedString", "editTextChanged" })
        // Editable or not, it holds a line edit or lets it go: the binding
        // refuses a replacement while another one runs, then a change of
        // where widgets live.
        .kinds(lq_kind::checks, { "editable", "lineEdit", "setLineEdit" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__init", &table_init_general<C, &lqcombobox_init>)
        .def("__call", &lqcombobox_init, return_reference_to(_1))
        ._property("editable", &C::isEditable, &lq_set_editable)
        ._property("currentIndex", &C::currentIndex, &C::setCurrentIndex)
        ._property("currentText", &C::currentText, &C::setEditText)
        .property("count", &C::count)
        .property("lineEdit", &C::lineEdit, &lqcombobox_setLineEdit)
        .def("setLineEdit", &lqcombobox_setLineEdit)
        .property("activated", &lqcombox_get_activated, &lqcombox_set_activated)
        .property("activatedString", &lqcombox_str_get_activated, &lqcombox_str_set_activated)
        .property("currentIndexChanged", &lqcombox_get_currentIndexChanged,
            &lqcombox_set_currentIndexChanged)
        .property("currentIndexChangedString", &lqcombox_str_get_currentIndexChanged,
            &lqcombox_str_set_currentIndexChanged)
        .property("highlighted", &lqcombox_get_highlighted, &lqcombox_set_highlighted)
        .property("highlightedString", &lqcombox_str_get_highlighted, &lqcombox_str_set_highlighted)
        .property("editTextChanged", &lqcombox_get_editTextChanged, &lqcombox_set_editTextChanged)
        .def("addItem", &lqcombobox_addItem1)
        .def("addItem", &lqcombobox_addItem1d)
        .def("addItems", &lqcombobox_addItems)
        .def("insertItem", &lqcombobox_insertItem1)
        .def("insertItem", &lqcombobox_insertItem1d)
        .def("insertItems", &lqcombobox_insertItems)
        .def("itemText", &C::itemText)
        .def("itemData", &lqcombobox_itemData)
        .def("itemData", &lqcombobox_itemData2)
        .def("setItemData", &lqcombobox_setItemData)
        .def("setItemData", &lqcombobox_setItemData2)
        .def("clear", &C::clear)
        .def("clearEditText", &C::clearEditText)
        .def("setCurrentIndex", &C::setCurrentIndex)
        .def("setEditText", &C::setEditText)
        .def("findText", &lqcombobox_findText)
        .def("findText", &lqcombobox_findText2)
        .def("findData", &lqcombobox_findData)
        .def("findData", &lqcombobox_findData2)
        .def("findData", &lqcombobox_findData3);
}

// ---------------------------------------------------------------------------
// ListWidget and ListWidgetItem

namespace {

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

// Widgets shown on a list's items: held (lua_qheld.h), since the toolkit keeps plain
// pointers to them.
void lqlistwidget_setItemWidget(QListWidget* list, QListWidgetItem* item, QWidget* widget)
{
    lq_set_index_widget(list, list->model()->index(list->row(item), 0), widget, "setItemWidget");
}

void lqlistwidget_set_cur_row(QListWidget* list, int row)
{
    list->setCurrentRow(row);
}

// Texts become tracked items, so that their values learn of their end.
void insertTexts(lua_State* L, QListWidget* list, int row, const QStringList& texts)
{
    lq_check_view_settled(list, row < 0 ? "addItem" : "insertItem");
    const ViewChange change(list);
    for (const QString& text : texts) {
        auto* item = new lq_list_item(text);
        list->insertItem(row < 0 ? list->count() : row++, item);
    }
    lq_raise_pending(L);
}

void lqlistwidget_addText(lua_State* L, QListWidget* list, const QString& text)
{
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

void placeInList(lua_State* L, QListWidget* list, int row, QListWidgetItem* item)
{
    if (!item)
        return;
    lq_check_view_settled(list, row < 0 ? "addItem" : "insertItem");
    if (!trackedOf(item))
        placedElsewhere();
    if (item->listWidget())
        return; // the toolkit refuses an item of a list
    {
        const ViewChange change(list);
        if (row < 0)
            list->addItem(item);
        else
            list->insertItem(row, item);
    }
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
    placeInList(L, list, std::max(row, 0), item);
}

void lqlistwidget_sortItems(lua_State* L, QListWidget* list)
{
    lq_check_view_settled(list, "sortItems");
    {
        const ViewChange change(list);
        list->sortItems(Qt::AscendingOrder);
    }
    lq_raise_pending(L);
}

void lqlistwidget_sortItems2(lua_State* L, QListWidget* list, int order)
{
    lq_check_view_settled(list, "sortItems");
    {
        const ViewChange change(list);
        list->sortItems(lq_enum<Qt::SortOrder>(order));
    }
    lq_raise_pending(L);
}

void lqlistwidget_setSorting(QListWidget* list, bool on)
{
    lq_check_view_settled(list, "sortingEnabled");
    const ViewChange change(list);
    list->setSortingEnabled(on);
}

luabind::object lqlistwidget_takeItem(lua_State* L, QListWidget* list, int row)
{
    const QListWidgetItem* taken = list->item(row);
    checkKeeps<QListWidgetItem>(
        list, "takeItem", [&](const QListWidgetItem* held) { return held == taken; });
    QListWidgetItem* item = nullptr;
    {
        const ViewChange change(list);
        item = list->takeItem(row);
    }
    luabind::object value = takenValue(L, item);
    lq_raise_pending(L);
    return value;
}

QList<QListWidgetItem*> lqlistwidget_findItems(QListWidget* list, const QString& text, int flags)
{
    return list->findItems(text, Qt::MatchFlags(flags));
}

QListWidgetItem* lqlistwidget_itemAt(QListWidget* list, int x, int y)
{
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
    list->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void lqlistwidget_clear(lua_State* L, QListWidget* list)
{
    lq_check_view_keeps(list, "clear");
    {
        const ViewChange change(list);
        list->clear();
    }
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
    auto* item = newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(
        self, QString(), nullptr, type);
    if (list)
        placeInList(self.interpreter(), list, -1, item);
}
void li_list(const luabind::argument& self, QListWidget* list)
{
    li_listType(self, list, 0);
}
void li_textListType(const luabind::argument& self, const QString& text, QListWidget* list, int type)
{
    auto* item = newScriptItem<QListWidgetItem_wrap, QListWidgetItem>(self, text, nullptr, type);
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
    holdNew<QListWidgetItem>(self, item, nullptr);
    lqlistwidgetitem_init(item, table);
}

bool li_hidden(const QListWidgetItem* item)
{
    return item->listWidget() && item->isHidden();
}
void li_setHidden(QListWidgetItem* item, bool on)
{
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
    return item->listWidget() ? item->listWidget()->row(item) : -1;
}
QListWidget* li_listWidget(const QListWidgetItem* item)
{
    return item->listWidget();
}

} // namespace

QListWidget* lqlistwidget_init(QListWidget* list, const luabind::object& table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return list;
    lqwidget_init(list, table);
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
    return lq_general_init(item, table, lqlistwidgetitem_set_map);
}

luabind::scope lqlistwidget()
{
    using namespace luabind;
    using L = QListWidget;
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
        .kinds(lq_kind::places, { "setItemWidget" })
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

// ---------------------------------------------------------------------------
// TreeWidget and TreeWidgetItem

namespace {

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
    if (column >= maxColumns)
        throw std::runtime_error(
            "column " + std::to_string(column) + " is beyond " + std::to_string(maxColumns - 1));
}

void checkColumnCount(int count)
{
    if (count < 0 || count > maxColumns)
        throw std::runtime_error("a column count of " + std::to_string(count) + " is out of range");
}

// Whether `item` is `other` or one of its parents.
bool isAncestorOrSelf(const QTreeWidgetItem* item, const QTreeWidgetItem* other)
{
    for (const QTreeWidgetItem* p = other; p; p = p->parent())
        if (p == item)
            return true;
    return false;
}

// A tree item goes with its children: taking `item` takes `held` when the
// one is in the other's branch.
bool sameBranch(const QTreeWidgetItem* item, const QTreeWidgetItem* held)
{
    return item && (isAncestorOrSelf(item, held) || isAncestorOrSelf(held, item));
}

// Item members used as properties take no state: they raise the pending
// error of the item's own state.
template<class T> void raiseFor(const T* item)
{
    if (lq_item_script* script = scriptOf(item))
        if (lua_State* L = script->state())
            lq_raise_pending(L);
}

// Widgets shown on a tree's items: held (lua_qheld.h), since the toolkit keeps plain
// pointers to them.
// The toolkit finds a tree item's place with a protected member only.
struct TreeIndex : QTreeWidget {
    static QModelIndex of(const QTreeWidget* tree, const QTreeWidgetItem* item, int column)
    {
        return (tree->*(&TreeIndex::indexFromItem))(item, column);
    }
};

void lq_set_tree_item_widget(QTreeWidget* tree, QTreeWidgetItem* item, int column, QWidget* widget)
{
    lq_set_index_widget(tree, TreeIndex::of(tree, item, column), widget, "setItemWidget");
}

// A script's tree starts with a tracked header item.
QTreeWidget* prepareTree(QTreeWidget* tree)
{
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
    lqtreewidget_init(prepareTree(lq_construct<QTreeWidget>(self)), table);
}

void lqtreewidget_setColumnCount(QTreeWidget* tree, int count)
{
    checkColumnCount(count);
    lq_check_view_settled(tree, "columnCount");
    const ViewChange change(tree);
    tree->setColumnCount(count);
}

// Making `child` a child of `parent` must not close a loop: the toolkit
// checks only that the child has no parent.
void checkNoLoop(const QTreeWidgetItem* parent, const QTreeWidgetItem* child)
{
    for (const QTreeWidgetItem* p = parent; p; p = p->parent())
        if (p == child)
            throw std::runtime_error("an item cannot become a child of itself or of its descendant");
}

// The toolkit deletes, copies and walks an item's children recursively: a
// chain of tens of thousands of levels would overflow the stack when it
// goes. Trees are kept within this many levels, as columns and cells are
// kept within theirs.
constexpr int maxTreeDepth = 1000;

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
    if (qint64(levelOf(parent)) + 1 + heightOf(child) >= maxTreeDepth)
        throw std::runtime_error(
            "a tree deeper than " + std::to_string(maxTreeDepth) + " levels is refused");
}

// The items a tree's methods take: its own (the invisible root too), never
// its header, an item of another tree or one of no tree, whose position
// the toolkit would take for one in this tree.
void checkInTree(const QTreeWidget* tree, const QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QTreeWidgetItem* top = item;
    while (top->parent())
        top = top->parent();
    QTreeWidgetItem* root = tree->invisibleRootItem();
    if (top == root)
        return;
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
    if (item && item->treeWidget() == tree && !item->parent() && item != tree->headerItem()
        && item != tree->invisibleRootItem())
        handOver(item);
}

void handOverChild(QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    if (item && item->parent() == parent)
        handOver(item);
}

void checkPlaceable(QTreeWidgetItem* item)
{
    if (item && !trackedOf(item))
        placedElsewhere();
}

void lqtreewidget_addTopLevelItem(lua_State* L, QTreeWidget* tree, QTreeWidgetItem* item)
{
    lq_check_view_settled(tree, "addTopLevelItem");
    checkPlaceable(item);
    if (!item || heldByToolkit(item))
        return;
    {
        const ViewChange change(tree);
        tree->addTopLevelItem(item);
    }
    handOverTopLevel(tree, item);
    lq_raise_pending(L);
}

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
    for (QTreeWidgetItem* item : free)
        handOverTopLevel(tree, item);
    lq_raise_pending(L);
}

void lqtreewidget_addTopLevelItems(lua_State* L, QTreeWidget* tree, const QList<QTreeWidgetItem*>& items)
{
    lqtreewidget_insertTopLevelItems(L, tree, tree->topLevelItemCount(), items);
}

luabind::object lqtreewidget_takeTopLevelItem(lua_State* L, QTreeWidget* tree, int index)
{
    const QTreeWidgetItem* taken = tree->topLevelItem(index);
    checkKeeps<QTreeWidgetItem>(tree, "takeTopLevelItem",
        [&](const QTreeWidgetItem* held) { return sameBranch(taken, held); });
    QTreeWidgetItem* item = nullptr;
    {
        const ViewChange change(tree);
        item = tree->takeTopLevelItem(index);
    }
    luabind::object value = takenValue(L, item);
    lq_raise_pending(L);
    return value;
}

// The same header twice changes nothing (the toolkit would free it); an
// item held elsewhere cannot become the header.
void lqtreewidget_setHeaderItem(lua_State* L, QTreeWidget* tree, QTreeWidgetItem* item)
{
    if (!item || item == tree->headerItem())
        return;
    // The header in place is deleted.
    const QTreeWidgetItem* header = tree->headerItem();
    checkKeeps<QTreeWidgetItem>(
        tree, "setHeaderItem", [&](const QTreeWidgetItem* held) { return held == header; });
    if (heldByToolkit(item) || item->treeWidget() || item->parent())
        placedElsewhere();
    {
        const ViewChange change(tree);
        tree->setHeaderItem(item);
    }
    if (tree->headerItem() == item)
        handOver(item);
    lq_raise_pending(L);
}

void lqtreewidget_setHeaderItemP(QTreeWidget* tree, QTreeWidgetItem* item)
{
    if (!item || item == tree->headerItem())
        return;
    // The header in place is deleted.
    const QTreeWidgetItem* header = tree->headerItem();
    checkKeeps<QTreeWidgetItem>(
        tree, "headerItem", [&](const QTreeWidgetItem* held) { return held == header; });
    if (heldByToolkit(item) || item->treeWidget() || item->parent())
        placedElsewhere();
    {
        const ViewChange change(tree);
        tree->setHeaderItem(item);
    }
    if (tree->headerItem() == item)
        handOver(item);
    raiseFor(item);
}

void lqtreewidget_setHeaderLabels(lua_State* L, QTreeWidget* tree, const QStringList& labels)
{
    lq_check_view_settled(tree, "setHeaderLabels");
    checkColumnCount(int(std::min<qsizetype>(labels.size(), maxColumns + 1)));
    {
        const ViewChange change(tree);
        tree->setHeaderLabels(labels);
    }
    lq_raise_pending(L);
}

void lqtreewidget_setHeaderLabelsP(QTreeWidget* tree, const QStringList& labels)
{
    lq_check_view_settled(tree, "header");
    checkColumnCount(int(std::min<qsizetype>(labels.size(), maxColumns + 1)));
    const ViewChange change(tree);
    tree->setHeaderLabels(labels);
}

void lqtreewidget_setHeaderLabel(lua_State* L, QTreeWidget* tree, const QString& label)
{
    lq_check_view_settled(tree, "setHeaderLabel");
    {
        const ViewChange change(tree);
        tree->setHeaderLabel(label);
    }
    lq_raise_pending(L);
}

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
    lq_set_index_widget(tree, TreeIndex::of(tree, item, column), nullptr, "removeItemWidget");
}
void lqtreewidget_sortItems(lua_State* L, QTreeWidget* tree, int column, int order)
{
    lq_check_view_settled(tree, "sortItems");
    {
        const ViewChange change(tree);
        tree->sortItems(column, lq_enum<Qt::SortOrder>(order));
    }
    lq_raise_pending(L);
}
void lqtreewidget_clear(lua_State* L, QTreeWidget* tree)
{
    lq_check_view_keeps(tree, "clear");
    {
        const ViewChange change(tree);
        tree->clear();
    }
    lq_raise_pending(L);
}
QList<QTreeWidgetItem*> lqtreewidget_findItems(QTreeWidget* tree, const QString& text, int flags)
{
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
    if (!tree)
        return;
    const int index = preceding ? tree->indexOfTopLevelItem(preceding) + 1 : tree->topLevelItemCount();
    lqtreewidget_insertTopLevelItem(self.interpreter(), tree, index, item);
}

void placeChild(const luabind::argument& self, TI* parent, TI* preceding, TI* item, bool after)
{
    if (!parent)
        return;
    lq_check_view_settled(parent->treeWidget(), "TreeWidgetItem");
    checkDepth(parent, item);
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
    return itemCall(item, false, [&] { return item->data(column, Qt::TextAlignmentRole).toInt(); });
}
void ti_setTextAlignment(TI* item, int column, int alignment)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setData(column, Qt::TextAlignmentRole, alignment); });
}
int ti_checkState(TI* item, int column)
{
    return itemCall(item, false, [&] { return int(item->checkState(column)); });
}
void lqtreewidgetitem_set_check_state(TI* item, int column, int state)
{
    checkColumn(column);
    itemCall(item, true, [&] { item->setData(column, Qt::CheckStateRole, state); });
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
    itemCall(item, true, [&] { TW::def_setData(item, column, role, value); });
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
        item->insertChild(index, child);
    }
    handOverChild(item, child);
    raiseFor(item);
}
void insertChildren(TI* item, int index, const QList<TI*>& children)
{
    for (TI* child : children)
        checkNoLoop(item, child);
    const QList<TI*> free = placeable(children);
    lq_check_view_settled(item->treeWidget(), "insertChildren");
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
    if (lua_State* L = value.interpreter()) {
        value.push(L);
        children = luabind::default_converter<QList<TI*>>().from(L, -1);
        lua_pop(L, 1);
    }
    insertChildren(item, index, children);
}
luabind::object ti_takeChild(lua_State* L, TI* item, int index)
{
    const TI* taken = item->child(index);
    checkKeeps<TI>(
        item->treeWidget(), "takeChild", [&](const TI* held) { return sameBranch(taken, held); });
    TI* child = nullptr;
    {
        const ViewChange change(item->treeWidget());
        child = item->takeChild(index);
    }
    luabind::object value = takenValue(L, child);
    lq_raise_pending(L);
    return value;
}
// Built in the calling state; every child goes back to a Lua value.
luabind::object lqtreewidgetitem_takeChildren(lua_State* L, TI* item)
{
    // The children go with their own children; a parent of `item` stays.
    checkKeeps<TI>(item->treeWidget(), "takeChildren", [&](const TI* held) {
        return item->childCount() > 0
            && (isAncestorOrSelf(held, item) || isAncestorOrSelf(item, held));
    });
    QList<TI*> children;
    {
        const ViewChange change(item->treeWidget());
        children = item->takeChildren();
    }
    lua_createtable(L, int(children.size()), 0);
    for (qsizetype i = 0; i < children.size(); ++i) {
        giveBack(L, children.at(i));
        lua_rawseti(L, -2, int(i + 1));
    }
    luabind::object table(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    lq_raise_pending(L);
    return table;
}

} // namespace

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

QTreeWidgetItem* lqtreewidgetitem_init(QTreeWidgetItem* item, const luabind::object& table)
{
    return lq_general_init(item, table, lqtreewidgetitem_set_map);
}

luabind::scope lqtreewidget()
{
    using namespace luabind;
    using T = QTreeWidget;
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
                "setHeaderItem", "setHeaderLabel", "setHeaderLabels", "sortItems" })
        .kinds(lq_kind::places, { "setItemWidget", "removeItemWidget" })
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
        ._property("disabled", &TI::isDisabled, &rzi<&TI::setDisabled>::call)
        ._property("flags", &itemFlags<TI>, &setItemFlags<TI>)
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

// ---------------------------------------------------------------------------
// TableWidget, TableWidgetItem and TableWidgetSelectionRange

namespace {

LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemSelectionChanged, "itemSelectionChanged()")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemPressed, "itemPressed(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemEntered, "itemEntered(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemDoubleClicked, "itemDoubleClicked(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemClicked, "itemClicked(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemChanged, "itemChanged(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, itemActivated, "itemActivated(QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, currentItemChanged,
    "currentItemChanged(QTableWidgetItem*,QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, currentCellChanged, "currentCellChanged(int,int,int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellPressed, "cellPressed(int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellEntered, "cellEntered(int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellDoubleClicked, "cellDoubleClicked(int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellClicked, "cellClicked(int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellChanged, "cellChanged(int,int)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, cellActivated, "cellActivated(int,int)")
// The table declares neither a text nor a row change: these two names follow
// the signals that carry the new current item and the new current row.
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, currentTextChanged,
    "currentItemChanged(QTableWidgetItem*,QTableWidgetItem*)")
LQ_SIGNAL_PROPERTY(tablewidget, QTableWidget, currentRowChanged, "currentCellChanged(int,int,int,int)")

void checkCells(qint64 rows, qint64 columns)
{
    if (rows < 0 || columns < 0)
        throw std::runtime_error("a negative row or column count");
    if (columns > maxColumns || rows * columns > maxCells || rows > maxCells)
        throw std::runtime_error("a table of " + std::to_string(rows) + " x " + std::to_string(columns)
            + " cells is too large");
}

// Widgets shown on a table's cells: held (lua_qheld.h), since the toolkit keeps plain
// pointers to them.
void lqtablewidget_setCellWidget(QTableWidget* table, int row, int column, QWidget* widget)
{
    lq_set_index_widget(table, table->model()->index(row, column), widget, "setCellWidget");
}

void lqtablewidget_removeCellWidget(QTableWidget* table, int row, int column)
{
    lq_set_index_widget(table, table->model()->index(row, column), nullptr, "removeCellWidget");
}

// A script's table starts with a tracked prototype, so that every cell the
// table makes itself (from labels, from edits) is tracked as well.
QTableWidget* prepareTable(QTableWidget* table)
{
    auto* prototype = new lq_table_item();
    prototype->defaultPrototype = true;
    table->setItemPrototype(prototype);
    return table;
}

bool isDefaultPrototype(const QTableWidgetItem* item)
{
    auto* plain = dynamic_cast<const lq_table_item*>(item);
    return plain && plain->defaultPrototype;
}

void table_new(const luabind::argument& self)
{
    prepareTable(lq_construct<QTableWidget>(self));
}
void table_newParent(const luabind::argument& self, QWidget* parent)
{
    prepareTable(lq_construct<QTableWidget>(self, parent));
}
void table_newSize(const luabind::argument& self, int rows, int columns)
{
    checkCells(rows, columns);
    prepareTable(lq_construct<QTableWidget>(self, rows, columns));
}
void table_newSizeParent(const luabind::argument& self, int rows, int columns, QWidget* parent)
{
    checkCells(rows, columns);
    prepareTable(lq_construct<QTableWidget>(self, rows, columns, parent));
}
void table_table(const luabind::argument& self, const luabind::object& table)
{
    lqtablewidget_init(prepareTable(lq_construct<QTableWidget>(self)), table);
}

// Whether `held` is a cell of `table` in the rows from `first` to `last`
// (columns: `horizontal`), or the header item of one of them.
bool inSections(
    const QTableWidget* table, const QTableWidgetItem* held, bool horizontal, int first, int last)
{
    const int at = horizontal ? table->column(held) : table->row(held);
    if (at >= 0)
        return at >= first && at <= last;
    for (int i = std::max(first, 0); i <= last; ++i)
        if (held == (horizontal ? table->horizontalHeaderItem(i) : table->verticalHeaderItem(i)))
            return true;
    return false;
}

void checkKeepsSections(QTableWidget* table, const char* what, bool horizontal, int first, int last)
{
    checkKeeps<QTableWidgetItem>(table, what, [&](const QTableWidgetItem* held) {
        return inSections(table, held, horizontal, first, last);
    });
}

// Fewer rows or columns delete the items of those that go.
void lqtablewidget_setRowCount(QTableWidget* table, int rows)
{
    if (rows < table->rowCount())
        checkKeepsSections(table, "rowCount", false, rows, table->rowCount() - 1);
    lq_check_view_settled(table, "rowCount");
    checkCells(rows, table->columnCount());
    const ViewChange change(table);
    table->setRowCount(rows);
}
void lqtablewidget_setColumnCount(QTableWidget* table, int columns)
{
    if (columns < table->columnCount())
        checkKeepsSections(table, "columnCount", true, columns, table->columnCount() - 1);
    lq_check_view_settled(table, "columnCount");
    checkCells(table->rowCount(), columns);
    const ViewChange change(table);
    table->setColumnCount(columns);
}
void lqtablewidget_insertRow(QTableWidget* table, int row)
{
    lq_check_view_settled(table, "insertRow");
    checkCells(qint64(table->rowCount()) + 1, table->columnCount());
    const ViewChange change(table);
    table->insertRow(row);
}
void lqtablewidget_insertColumn(QTableWidget* table, int column)
{
    lq_check_view_settled(table, "insertColumn");
    checkCells(table->rowCount(), qint64(table->columnCount()) + 1);
    const ViewChange change(table);
    table->insertColumn(column);
}

QTableWidgetItem* lqtablewidget_itemPrototype(const QTableWidget* table)
{
    const QTableWidgetItem* prototype = table->itemPrototype();
    return isDefaultPrototype(prototype) ? nullptr : const_cast<QTableWidgetItem*>(prototype);
}

// The table frees the prototype it replaces; the same one twice changes
// nothing, and an item held elsewhere cannot become it.
void lqtablewidget_setItemPrototype(QTableWidget* table, QTableWidgetItem* item)
{
    const QTableWidgetItem* prototype = table->itemPrototype();
    checkKeeps<QTableWidgetItem>(
        table, "itemPrototype", [&](const QTableWidgetItem* held) { return held == prototype; });
    if (!item) {
        if (!isDefaultPrototype(table->itemPrototype()))
            prepareTable(table);
        return;
    }
    if (item == table->itemPrototype())
        return;
    if (heldByToolkit(item) || item->tableWidget())
        placedElsewhere();
    table->setItemPrototype(item);
    handOver(item);
}

bool inTable(const QTableWidget* table, int row, int column)
{
    return row >= 0 && column >= 0 && row < table->rowCount() && column < table->columnCount();
}

// A cell outside the table keeps nothing, so the item stays the script's
// (the toolkit would mark it as the table's all the same). The signals of
// the change may run handlers that delete the item again.
void lqtablewidget_setItem(lua_State* L, QTableWidget* table, int row, int column, QTableWidgetItem* item)
{
    // An item in the cell is deleted when another takes its place.
    if (inTable(table, row, column) && table->item(row, column)
        && table->item(row, column) != item) {
        const QTableWidgetItem* replaced = table->item(row, column);
        checkKeeps<QTableWidgetItem>(
            table, "setItem", [&](const QTableWidgetItem* held) { return held == replaced; });
    }
    lq_check_view_settled(table, "setItem");
    if (!item) {
        table->setItem(row, column, nullptr);
        lq_raise_pending(L);
        return;
    }
    if (!inTable(table, row, column) || table->item(row, column) == item)
        return;
    if (heldByToolkit(item) || item->tableWidget())
        placedElsewhere();
    const std::shared_ptr<lq_item_life> life = trackedOf(item)->life();
    {
        const ItemCall call(item, true);
        table->setItem(row, column, item);
        // A sorting table may have moved it to another row.
        if (life->alive && item->tableWidget() == table && table->row(item) >= 0)
            handOver(item);
    }
    lq_raise_pending(L);
}

luabind::object lqtablewidget_takeItem(lua_State* L, QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* taken
        = inTable(table, row, column) ? table->item(row, column) : nullptr;
    checkKeeps<QTableWidgetItem>(
        table, "takeItem", [&](const QTableWidgetItem* held) { return held == taken; });
    luabind::object value = takenValue(L, table->takeItem(row, column));
    lq_raise_pending(L);
    return value;
}

void setHeaderItem(lua_State* L, QTableWidget* table, int section, QTableWidgetItem* item, bool horizontal)
{
    const char* what = horizontal ? "setHorizontalHeaderItem" : "setVerticalHeaderItem";
    lq_check_view_settled(table, what);
    const int count = horizontal ? table->columnCount() : table->rowCount();
    QTableWidgetItem* current = section >= 0 && section < count
        ? (horizontal ? table->horizontalHeaderItem(section) : table->verticalHeaderItem(section))
        : nullptr;
    // The header item in place is deleted when another takes it.
    if (current && current != item)
        checkKeeps<QTableWidgetItem>(
            table, what, [&](const QTableWidgetItem* held) { return held == current; });
    if (!item) {
        if (horizontal)
            table->setHorizontalHeaderItem(section, nullptr);
        else
            table->setVerticalHeaderItem(section, nullptr);
        lq_raise_pending(L);
        return;
    }
    if (section < 0 || section >= count || current == item)
        return;
    if (heldByToolkit(item) || item->tableWidget())
        placedElsewhere();
    if (horizontal)
        table->setHorizontalHeaderItem(section, item);
    else
        table->setVerticalHeaderItem(section, item);
    handOver(item);
    lq_raise_pending(L);
}

void lqtablewidget_setHorizontalHeaderItem(lua_State* L, QTableWidget* table, int column, QTableWidgetItem* item)
{
    setHeaderItem(L, table, column, item, true);
}
void lqtablewidget_setVerticalHeaderItem(lua_State* L, QTableWidget* table, int row, QTableWidgetItem* item)
{
    setHeaderItem(L, table, row, item, false);
}
luabind::object lqtablewidget_takeHorizontalHeaderItem(lua_State* L, QTableWidget* table, int column)
{
    const QTableWidgetItem* taken = table->horizontalHeaderItem(column);
    checkKeeps<QTableWidgetItem>(table, "takeHorizontalHeaderItem",
        [&](const QTableWidgetItem* held) { return held == taken; });
    luabind::object value = takenValue(L, table->takeHorizontalHeaderItem(column));
    lq_raise_pending(L);
    return value;
}
luabind::object lqtablewidget_takeVerticalHeaderItem(lua_State* L, QTableWidget* table, int row)
{
    const QTableWidgetItem* taken = table->verticalHeaderItem(row);
    checkKeeps<QTableWidgetItem>(table, "takeVerticalHeaderItem",
        [&](const QTableWidgetItem* held) { return held == taken; });
    luabind::object value = takenValue(L, table->takeVerticalHeaderItem(row));
    lq_raise_pending(L);
    return value;
}

// Header texts of every section; a section without a header item gives an
// empty text, so positions stay aligned.
QStringList headerTexts(QTableWidget* table, bool horizontal)
{
    QStringList texts;
    const int count = horizontal ? table->columnCount() : table->rowCount();
    for (int i = 0; i < count; ++i) {
        QTableWidgetItem* item = horizontal ? table->horizontalHeaderItem(i) : table->verticalHeaderItem(i);
        texts.append(item ? item->data(Qt::DisplayRole).toString() : QString());
    }
    return texts;
}

QStringList lqtablewidget_get_h_header(QTableWidget* table)
{
    return headerTexts(table, true);
}
QStringList lqtablewidget_get_v_header(QTableWidget* table)
{
    return headerTexts(table, false);
}
void lqtablewidget_setHorizontalHeaderLabels(QTableWidget* table, const QStringList& labels)
{
    lq_check_view_settled(table, "horizontalHeader");
    table->setHorizontalHeaderLabels(labels);
}
void lqtablewidget_setVerticalHeaderLabels(QTableWidget* table, const QStringList& labels)
{
    lq_check_view_settled(table, "verticalHeader");
    table->setVerticalHeaderLabels(labels);
}

QTableWidgetItem* lqtablewidget_itemAt(QTableWidget* table, int x, int y)
{
    return table->itemAt(x, y);
}
QTableWidgetItem* lqtablewidget_itemAtPoint(QTableWidget* table, const QPoint& p)
{
    return table->itemAt(p);
}
void lqtablewidget_setCurrentItem1(QTableWidget* table, QTableWidgetItem* item)
{
    table->setCurrentItem(item);
}
void lqtablewidget_setCurrentItem2(QTableWidget* table, QTableWidgetItem* item, int command)
{
    table->setCurrentItem(item, QItemSelectionModel::SelectionFlags(command));
}
void lqtablewidget_setCurrentCell1(QTableWidget* table, int row, int column)
{
    table->setCurrentCell(row, column);
}
void lqtablewidget_setCurrentCell2(QTableWidget* table, int row, int column, int command)
{
    table->setCurrentCell(row, column, QItemSelectionModel::SelectionFlags(command));
}
QList<QTableWidgetItem*> lqtablewidget_findItems(QTableWidget* table, const QString& text, int flags)
{
    return table->findItems(text, Qt::MatchFlags(flags));
}
luabind::object lqtablewidget_selectedRanges(lua_State* L, QTableWidget* table)
{
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    luabind::object result = luabind::newtable(L);
    for (qsizetype i = 0; i < ranges.size(); ++i)
        result[i + 1] = ranges.at(i);
    return result;
}
void lqtablewidget_scrollToItem(QTableWidget* table, QTableWidgetItem* item, int hint)
{
    table->scrollToItem(item, lq_enum<QAbstractItemView::ScrollHint>(hint));
}
void lqtablewidget_scrollToItem2(QTableWidget* table, QTableWidgetItem* item)
{
    table->scrollToItem(item, QAbstractItemView::EnsureVisible);
}
void lqtablewidget_clear(lua_State* L, QTableWidget* table)
{
    lq_check_view_keeps(table, "clear");
    {
        const ViewChange change(table);
        table->clear();
    }
    lq_raise_pending(L);
}
void lqtablewidget_clearContents(lua_State* L, QTableWidget* table)
{
    lq_check_view_keeps(table, "clearContents");
    {
        const ViewChange change(table);
        table->clearContents();
    }
    lq_raise_pending(L);
}
void lqtablewidget_removeRow(lua_State* L, QTableWidget* table, int row)
{
    if (row >= 0 && row < table->rowCount())
        checkKeepsSections(table, "removeRow", false, row, row);
    else
        checkKeepsSections(table, "removeRow", false, 0, -1);
    {
        const ViewChange change(table);
        table->removeRow(row);
    }
    lq_raise_pending(L);
}
void lqtablewidget_removeColumn(lua_State* L, QTableWidget* table, int column)
{
    if (column >= 0 && column < table->columnCount())
        checkKeepsSections(table, "removeColumn", true, column, column);
    else
        checkKeepsSections(table, "removeColumn", true, 0, -1);
    {
        const ViewChange change(table);
        table->removeColumn(column);
    }
    lq_raise_pending(L);
}
void lqtablewidget_sortItems(lua_State* L, QTableWidget* table, int column, int order)
{
    lq_check_view_settled(table, "sortItems");
    {
        const ViewChange change(table);
        table->sortItems(column, lq_enum<Qt::SortOrder>(order));
    }
    lq_raise_pending(L);
}

// TableWidgetItem constructors.
using BW = QTableWidgetItem_wrap;
using BI = QTableWidgetItem;

void bi_new(const luabind::argument& self)
{
    newScriptItem<BW, BI>(self);
}
void bi_type(const luabind::argument& self, int type)
{
    newScriptItem<BW, BI>(self, type);
}
void bi_text(const luabind::argument& self, const QString& text)
{
    newScriptItem<BW, BI>(self, text);
}
void bi_textType(const luabind::argument& self, const QString& text, int type)
{
    newScriptItem<BW, BI>(self, text, type);
}
void bi_copy(const luabind::argument& self, const BI& other)
{
    newScriptItem<BW, BI>(self, other);
}
void bi_table(const luabind::argument& self, const luabind::object& table)
{
    auto* item = new lq_table_item();
    holdNew<BI>(self, item, nullptr);
    lqtablewidgetitem_init(item, table);
}

QTableWidget* bi_tableWidget(const BI* item)
{
    return item->tableWidget();
}
int bi_row(const BI* item)
{
    return item->row();
}
int bi_column(const BI* item)
{
    return item->column();
}

} // namespace

QTableWidget* lqtablewidget_init(QTableWidget* table, const luabind::object& value)
{
    lqwidget_init(table, value);
    lq_general_init(table, value, lqtablewidget_set_map);
    if (luabind::type(value) != LUA_TTABLE)
        return table;
    static const char* const vertical[] = { "vHeader", "verticalHeader" };
    static const char* const horizontal[] = { "hHeader", "vorizontalHeader" };
    for (luabind::iterator i(value), end; i != end; ++i) {
        const luabind::object key = i.key();
        if (luabind::type(key) != LUA_TSTRING)
            continue;
        const luabind::object labels = value[key];
        if (luabind::type(labels) != LUA_TTABLE)
            continue;
        const QString name = luabind::object_cast<QString>(key);
        auto is = [&](const char* const (&names)[2]) {
            return name.compare(QLatin1String(names[0]), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String(names[1]), Qt::CaseInsensitive) == 0;
        };
        if (is(vertical))
            table->setVerticalHeaderLabels(list_cast<QString>(labels));
        else if (is(horizontal))
            table->setHorizontalHeaderLabels(list_cast<QString>(labels));
    }
    return table;
}

QTableWidgetItem* lqtablewidgetitem_init(QTableWidgetItem* item, const luabind::object& table)
{
    return lq_general_init(item, table, lqtablewidgetitem_set_map);
}

luabind::scope lqtablewidget()
{
    using namespace luabind;
    using T = QTableWidget;
    return myclass_<T, bases<QFrame>, lq_ptr<T>>("TableWidget", &lqtablewidget_set_map)
        .kinds(lq_kind::reads,
            { "currentColumn", "item", "itemAt", "currentItem", "row", "column", "cellWidget",
                "horizontalHeaderItem", "verticalHeaderItem", "selectedItems", "findItems",
                "selectedRanges", "visualRow", "visualColumn" })
        // The toolkit's property "currentRow" moves the current cell.
        .kinds(lq_kind::looks,
            { "currentRow", "setCurrentItem", "setCurrentCell", "setRangeSelected",
                "scrollToItem" })
        .kinds(lq_kind::handlers,
            { "itemSelectionChanged", "itemPressed", "itemEntered", "itemDoubleClicked",
                "itemClicked", "itemChanged", "itemActivated", "currentItemChanged",
                "currentCellChanged", "cellPressed", "cellEntered", "cellDoubleClicked",
                "cellClicked", "cellChanged", "cellActivated", "currentTextChanged",
                "currentRowChanged" })
        .kinds(lq_kind::items,
            { "columnCount", "rowCount", "itemPrototype", "horizontalHeader", "hHeader",
                "verticalHeader", "vHeader", "setItem", "takeItem", "setHorizontalHeaderItem",
                "setVerticalHeaderItem", "takeHorizontalHeaderItem", "takeVerticalHeaderItem",
                "setHorizontalHeaderLabels", "setVerticalHeaderLabels", "clear", "clearContents",
                "insertRow", "insertColumn", "removeRow", "removeColumn", "sortItems" })
        .kinds(lq_kind::places, { "setCellWidget", "removeCellWidget" })
        .def("__init", &table_new)
        .def("__init", &table_newParent)
        .def("__init", &table_newSize)
        .def("__init", &table_newSizeParent)
        .def("__init", &table_table)
        .def("__call", &lqtablewidget_init, return_reference_to(_1))
        ._property("columnCount", &T::columnCount, &lqtablewidget_setColumnCount)
        ._property("rowCount", &T::rowCount, &lqtablewidget_setRowCount)
        .property("currentColumn", &T::currentColumn)
        .property("currentRow", &T::currentRow)
        .property("itemPrototype", &lqtablewidget_itemPrototype, &lqtablewidget_setItemPrototype)
        .property("horizontalHeader", &lqtablewidget_get_h_header, &lqtablewidget_setHorizontalHeaderLabels)
        .property("hHeader", &lqtablewidget_get_h_header, &lqtablewidget_setHorizontalHeaderLabels)
        .property("verticalHeader", &lqtablewidget_get_v_header, &lqtablewidget_setVerticalHeaderLabels)
        .property("vHeader", &lqtablewidget_get_v_header, &lqtablewidget_setVerticalHeaderLabels)
        .property("itemSelectionChanged", &lqtablewidget_get_itemSelectionChanged,
            &lqtablewidget_set_itemSelectionChanged)
        .property("itemPressed", &lqtablewidget_get_itemPressed, &lqtablewidget_set_itemPressed)
        .property("itemEntered", &lqtablewidget_get_itemEntered, &lqtablewidget_set_itemEntered)
        .property("itemDoubleClicked", &lqtablewidget_get_itemDoubleClicked,
            &lqtablewidget_set_itemDoubleClicked)
        .property("itemClicked", &lqtablewidget_get_itemClicked, &lqtablewidget_set_itemClicked)
        .property("itemChanged", &lqtablewidget_get_itemChanged, &lqtablewidget_set_itemChanged)
        .property("itemActivated", &lqtablewidget_get_itemActivated, &lqtablewidget_set_itemActivated)
        .property("currentItemChanged", &lqtablewidget_get_currentItemChanged,
            &lqtablewidget_set_currentItemChanged)
        .property("currentCellChanged", &lqtablewidget_get_currentCellChanged,
            &lqtablewidget_set_currentCellChanged)
        .property("cellPressed", &lqtablewidget_get_cellPressed, &lqtablewidget_set_cellPressed)
        .property("cellEntered", &lqtablewidget_get_cellEntered, &lqtablewidget_set_cellEntered)
        .property("cellDoubleClicked", &lqtablewidget_get_cellDoubleClicked,
            &lqtablewidget_set_cellDoubleClicked)
        .property("cellClicked", &lqtablewidget_get_cellClicked, &lqtablewidget_set_cellClicked)
        .property("cellChanged", &lqtablewidget_get_cellChanged, &lqtablewidget_set_cellChanged)
        .property("cellActivated", &lqtablewidget_get_cellActivated, &lqtablewidget_set_cellActivated)
        .property("currentTextChanged", &lqtablewidget_get_currentTextChanged,
            &lqtablewidget_set_currentTextChanged)
        .property("currentRowChanged", &lqtablewidget_get_currentRowChanged,
            &lqtablewidget_set_currentRowChanged)
        .def("item", &T::item)
        .def("itemAt", &lqtablewidget_itemAt)
        .def("itemAt", &lqtablewidget_itemAtPoint)
        .def("currentItem", &T::currentItem)
        .def("setItem", &lqtablewidget_setItem)
        .def("takeItem", &lqtablewidget_takeItem)
        .def("row", &T::row)
        .def("column", &T::column)
        .def("setCurrentItem", &lqtablewidget_setCurrentItem1)
        .def("setCurrentItem", &lqtablewidget_setCurrentItem2)
        .def("setCurrentCell", &lqtablewidget_setCurrentCell1)
        .def("setCurrentCell", &lqtablewidget_setCurrentCell2)
        .def("cellWidget", &T::cellWidget)
        .def("setCellWidget", &lqtablewidget_setCellWidget)
        .def("removeCellWidget", &lqtablewidget_removeCellWidget)
        .def("horizontalHeaderItem", &T::horizontalHeaderItem)
        .def("verticalHeaderItem", &T::verticalHeaderItem)
        .def("setHorizontalHeaderItem", &lqtablewidget_setHorizontalHeaderItem)
        .def("setVerticalHeaderItem", &lqtablewidget_setVerticalHeaderItem)
        .def("takeHorizontalHeaderItem", &lqtablewidget_takeHorizontalHeaderItem)
        .def("takeVerticalHeaderItem", &lqtablewidget_takeVerticalHeaderItem)
        .def("setHorizontalHeaderLabels", &lqtablewidget_setHorizontalHeaderLabels)
        .def("setVerticalHeaderLabels", &lqtablewidget_setVerticalHeaderLabels)
        .def("selectedItems", &T::selectedItems)
        .def("findItems", &lqtablewidget_findItems)
        .def("selectedRanges", &lqtablewidget_selectedRanges)
        .def("setRangeSelected", &T::setRangeSelected)
        .def("visualRow", &T::visualRow)
        .def("visualColumn", &T::visualColumn)
        .def("clear", &lqtablewidget_clear)
        .def("clearContents", &lqtablewidget_clearContents)
        .def("insertRow", &lqtablewidget_insertRow)
        .def("insertColumn", &lqtablewidget_insertColumn)
        .def("removeRow", &lqtablewidget_removeRow)
        .def("removeColumn", &lqtablewidget_removeColumn)
        .def("sortItems", &lqtablewidget_sortItems)
        .def("scrollToItem", &lqtablewidget_scrollToItem2)
        .def("scrollToItem", &lqtablewidget_scrollToItem);
}

luabind::scope lqtablewidgetitem()
{
    using namespace luabind;
    return myclass_<BI, lq_item_ptr<BI>>("TableWidgetItem", &lqtablewidgetitem_set_map)
        .def("__init", &bi_new, &bi_new)
        .def("__init", &bi_type, &bi_type)
        .def("__init", &bi_text, &bi_text)
        .def("__init", &bi_textType, &bi_textType)
        .def("__init", &bi_copy, &bi_copy)
        .def("__init", &bi_table, &bi_table)
        .def("__call", &lqtablewidgetitem_init, return_reference_to(_1))
        ._property("text", &rzi<&BI::text>::call, &rzi<&BI::setText>::call)
        ._property("toolTip", &rzi<&BI::toolTip>::call, &rzi<&BI::setToolTip>::call)
        ._property("textAlignment", &itemTextAlignment<BI>, &setItemTextAlignment<BI>)
        ._property("checkState", &itemCheckState<BI>, &setItemCheckState<BI>)
        ._property("flags", &itemFlags<BI>, &setItemFlags<BI>)
        ._property("selected", &BI::isSelected, &rzi<&BI::setSelected>::call)
        ._property("background", &rzi<&BI::background>::call, &rzi<&BI::setBackground>::call)
        ._property("foreground", &rzi<&BI::foreground>::call, &rzi<&BI::setForeground>::call)
        ._property("backgroundColor", &itemBackgroundColor<BI>, &setItemBackgroundColor<BI>)
        ._property("textColor", &itemTextColor<BI>, &setItemTextColor<BI>)
        ._property("font", &rzi<&BI::font>::call, &rzi<&BI::setFont>::call)
        .property("tableWidget", &bi_tableWidget)
        .property("type", &itemType<BI>)
        .property("row", &bi_row)
        .property("column", &bi_column)
        .def("data", &itemData<BW, BI>, &itemData<BW, BI>)
        .def("setData", &setItemData<BW, BI>, &setItemData<BW, BI>)
        .def("__lt", &itemLess<BW, BI>, &itemLess<BW, BI>);
}

namespace {

// The toolkit counts a range's rows and columns in an int: a range whose
// count does not fit is refused before the toolkit counts it.
void range_new(const luabind::argument& self, int top, int left, int bottom, int right)
{
    const qint64 rows = qint64(bottom) - top + 1;
    const qint64 columns = qint64(right) - left + 1;
    auto fits = [](qint64 n) {
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    };
    if (!fits(rows) || !fits(columns))
        throw std::runtime_error("a selection range of " + std::to_string(rows) + " x "
            + std::to_string(columns) + " cells is too large");
    construct<QTableWidgetSelectionRange>(self, top, left, bottom, right);
}

} // namespace

luabind::scope lqtablewidgetselectionrange()
{
    using namespace luabind;
    using R = QTableWidgetSelectionRange;
    return class_<R>("TableWidgetSelectionRange")
        .def(constructor<>())
        .def("__init", &range_new)
        .def(constructor<const R&>())
        .def("topRow", &R::topRow)
        .def("bottomRow", &R::bottomRow)
        .def("leftColumn", &R::leftColumn)
        .def("rightColumn", &R::rightColumn)
        .def("rowCount", &R::rowCount)
        .def("columnCount", &R::columnCount)
        .property("top", &R::topRow)
        .property("bottom", &R::bottomRow)
        .property("left", &R::leftColumn)
        .property("right", &R::rightColumn)
        .property("row", &R::rowCount)
        .property("column", &R::columnCount);
}
