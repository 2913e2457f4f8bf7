#include "lua_qlist.h"

#include "lua_qheld.h"

#include <QIcon>
#include <QLineEdit>

#include <luabind/return_reference_to_policy.hpp>

setter_map<QComboBox> lqcombobox_set_map;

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

namespace {

// The line edit a combo box shows: held (lua_qheld.h), since the toolkit
// keeps a plain pointer to it.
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

