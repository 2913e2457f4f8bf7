/*
 * Binds the toolkit's table widget, its items and its selection ranges to Lua, and tracks who owns
 * an item as it moves between script and table. Members that set counts, insert, remove, clear or
 * sort go through lq_run_member under a name that lqtablewidget() ties to a check; the checks
 * written here test first and then make the call they were given. Placing an item passes it on
 * with handOver, and taking one out wraps it with takenValue. Tests come before the change because
 * the toolkit deletes what it replaces at once, and lq_raise_pending follows when ownership is
 * settled.
 */
#include "lua_qlist_p.h"

#include "lua_qheld.h"

#include <QItemSelectionModel>
#include <QTableWidgetSelectionRange>

#include <algorithm>
#include <limits>
#include <luabind/return_reference_to_policy.hpp>
#include <string>

using namespace lq_views;

// Both maps are passed by address to myclass_ in the registration functions at the end, and read
// by lq_general_init when a script gives a table of keys. They have external linkage, unlike the
// helpers in the unnamed namespaces.
setter_map<QTableWidget> lqtablewidget_set_map;
setter_map<QTableWidgetItem> lqtablewidgetitem_set_map;

// ---------------------------------------------------------------------------
// TableWidget, TableWidgetItem and TableWidgetSelectionRange

namespace {

// Each line yields the lqtablewidget_get_ and lqtablewidget_set_ pair that lqtablewidget()
// registers under the same name. The signature is plain text, so the compiler does not notice when
// it stops matching a signal of the toolkit.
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
    // The counts are 64-bit so that a caller can pass a present count plus one, and negative ones
    // are refused first, which lets the tests below assume values from zero up.
    if (rows < 0 || columns < 0)
        throw std::runtime_error("a negative row or column count");
    // The product cannot overflow: both counts come from an int, at most one larger, so it stays
    // near 2^62. The separate test of rows is needed for a table without columns, where rows *
    // columns is 0 however many rows are asked for.
    if (columns > maxColumns || rows * columns > maxCells || rows > maxCells)
        throw std::runtime_error("a table of " + std::to_string(rows) + " x " + std::to_string(columns)
            + " cells is too large");
}

// Widgets shown on a table's cells: held (lua_qheld.h), since the
// toolkit keeps plain pointers to them.
void lqtablewidget_setCellWidget(QTableWidget* table, int row, int column, QWidget* widget)
{
    // A position outside the table gives an invalid index here, so that case is left to
    // lq_set_index_widget.
    lq_set_index_widget(table, table->model()->index(row, column), widget, "setCellWidget");
}

void lqtablewidget_removeCellWidget(QTableWidget* table, int row, int column)
{
    // Removal is the same operation with no new widget, so the widget in place goes through the
    // same bookkeeping as one replaced by setCellWidget.
    lq_set_index_widget(table, table->model()->index(row, column), nullptr, "removeCellWidget");
}

// A script's table starts with a tracked prototype, so that every cell the
// table makes itself (from labels, from edits) is tracked as well.
QTableWidget* prepareTable(QTableWidget* table)
{
    // The mark tells this prototype from one a script has set; isDefaultPrototype reads it. The
    // table owns the prototype from setItemPrototype on and frees the one it had, so nothing here
    // may keep the pointer.
    auto* prototype = new lq_table_item();
    prototype->defaultPrototype = true;
    table->setItemPrototype(prototype);
    return table;
}

// The cast gives null both for a table without a prototype and for an item of another class, so in
// both cases the answer is false.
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
    // Runs before the widget exists, so a refused size throws with nothing built and no cells
    // allocated.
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
    // The prototype has to be in place before the keys are applied, since header labels among them
    // make the table create items from it.
    lqtablewidget_init(prepareTable(lq_construct<QTableWidget>(self)), table);
}

// Whether `held` is a cell of `table` in the rows from `first` to `last`
// (columns: `horizontal`), or the header item of one of them.
bool inSections(
    const QTableWidget* table, const QTableWidgetItem* held, bool horizontal, int first, int last)
{
    // Cell items are found by position; row() and column() give -1 for an item that sits in no
    // cell, and a header item is one of those, so it falls through to the search below.
    const int at = horizontal ? table->column(held) : table->row(held);
    if (at >= 0)
        return at >= first && at <= last;
    // The lower bound is clamped because checkCount can pass a negative first section. With last
    // at -1 the loop does not run, so the range 0 to -1 matches nothing.
    for (int i = std::max(first, 0); i <= last; ++i)
        if (held == (horizontal ? table->horizontalHeaderItem(i) : table->verticalHeaderItem(i)))
            return true;
    return false;
}

void checkKeepsSections(QTableWidget* table, const char* what, bool horizontal, int first, int last)
{
    // The predicate picks out the held items that the coming change would delete. It asks the
    // table for positions, so it must run while the table is still unchanged.
    checkKeeps<QTableWidgetItem>(table, what, [&](const QTableWidgetItem* held) {
        return inSections(table, held, horizontal, first, last);
    });
}

// The rows (columns: `horizontal`) from `first` to `last` go, with their
// items and the widgets shown on their cells.
void checkDropsSections(QTableWidget* table, const char* what, bool horizontal, int first, int last)
{
    checkKeepsSections(table, what, horizontal, first, last);
    // The invalid index stands for the root: a table is flat, so its rows and columns lie directly
    // below it.
    checkDropsIndexWidgets(table, what, QModelIndex(), horizontal, first, last);
}

// The checks of the members that change the table's rows and columns, each
// run by every route to its member (lq_run_member).

// Fewer rows or columns delete the items of those that go.
void checkCount(QTableWidget* table, const char* what, bool horizontal, int count,
    const std::function<void()>& call)
{
    // The old count is read before the call, since it bounds what goes: a table of 5 rows set to 3
    // loses rows 3 to 4. A count of -1 gives the range -1 to 4, which inSections clamps, and
    // checkCells then refuses it.
    const int had = horizontal ? table->columnCount() : table->rowCount();
    if (count < had)
        checkDropsSections(table, what, horizontal, count, had - 1);
    // This and the size test follow the test for dropped items but still come before the change,
    // so a throw from them leaves the table as it was.
    lq_check_view_settled(table, what);
    if (horizontal)
        checkCells(table->rowCount(), count);
    else
        checkCells(count, table->columnCount());
    // A scope object: it has to live until call() has returned, so it is named and declared right
    // before the call.
    const ViewChange change(table);
    call();
}
void checkRowCount(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    // The check gets its arguments as variants, in the order given to lq_run_member, so the new
    // count is the first. The cast relies on the check being registered for the table's own class.
    // The false selects rows; checkColumnCount passes true.
    checkCount(static_cast<QTableWidget*>(object), what, false, args.value(0).toInt(), call);
}
void checkColumnCount(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    checkCount(static_cast<QTableWidget*>(object), what, true, args.value(0).toInt(), call);
}
void checkInsert(QTableWidget* table, const char* what, bool horizontal,
    const std::function<void()>& call)
{
    // Inserting deletes no item, so there is no test for dropped sections as in checkCount. The
    // position is not looked at: the test is for the size after one more section, even where the
    // toolkit ignores the position. A table of 10 x 4 getting a row is tested as 11 x 4. The sum
    // is made in 64 bits, so the largest int does not wrap to a negative count.
    lq_check_view_settled(table, what);
    if (horizontal)
        checkCells(table->rowCount(), qint64(table->columnCount()) + 1);
    else
        checkCells(qint64(table->rowCount()) + 1, table->columnCount());
    const ViewChange change(table);
    call();
}
void checkInsertRow(
    QObject* object, const char* what, const QVariantList&, const std::function<void()>& call)
{
    checkInsert(static_cast<QTableWidget*>(object), what, false, call);
}
void checkInsertColumn(
    QObject* object, const char* what, const QVariantList&, const std::function<void()>& call)
{
    checkInsert(static_cast<QTableWidget*>(object), what, true, call);
}
// A row or column removed, or every item of the table.
void checkRemove(QTableWidget* table, const char* what, bool horizontal, int at,
    const std::function<void()>& call)
{
    // Removing row 2 tests the range 2 to 2. A position outside the table removes nothing, so the
    // empty range 0 to -1 is passed and no held item matches. The call is made in both cases and
    // the toolkit ignores a position it does not have.
    if (at >= 0 && at < (horizontal ? table->columnCount() : table->rowCount()))
        checkDropsSections(table, what, horizontal, at, at);
    else
        checkKeepsSections(table, what, horizontal, 0, -1);
    const ViewChange change(table);
    call();
}
void checkRemoveRow(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    checkRemove(static_cast<QTableWidget*>(object), what, false, args.value(0).toInt(), call);
}
void checkRemoveColumn(
    QObject* object, const char* what, const QVariantList& args, const std::function<void()>& call)
{
    checkRemove(static_cast<QTableWidget*>(object), what, true, args.value(0).toInt(), call);
}

void lqtablewidget_setRowCount(QTableWidget* table, int rows)
{
    // The name is that of the property, not of the toolkit's setter, because checkRowCount is
    // registered under "rowCount". The braces hold the arguments as the check will see them, and
    // the lambda makes the real call with its own copies.
    lq_run_member(table, "rowCount", "rowCount", { rows }, [=] { table->setRowCount(rows); });
}
void lqtablewidget_setColumnCount(QTableWidget* table, int columns)
{
    lq_run_member(
        table, "columnCount", "columnCount", { columns }, [=] { table->setColumnCount(columns); });
}
void lqtablewidget_insertRow(QTableWidget* table, int row)
{
    // The name given here must match the one in .checks() of lqtablewidget(), or the call would no
    // longer be tied to checkInsertRow.
    lq_run_member(table, "insertRow", "insertRow", { row }, [=] { table->insertRow(row); });
}
void lqtablewidget_insertColumn(QTableWidget* table, int column)
{
    lq_run_member(
        table, "insertColumn", "insertColumn", { column }, [=] { table->insertColumn(column); });
}

QTableWidgetItem* lqtablewidget_itemPrototype(const QTableWidget* table)
{
    // The prototype made by prepareTable is not the script's doing, so a script reads nil until it
    // sets one of its own. The const_cast is there because the toolkit returns a const pointer
    // while the property hands out a plain one.
    const QTableWidgetItem* prototype = table->itemPrototype();
    return isDefaultPrototype(prototype) ? nullptr : const_cast<QTableWidgetItem*>(prototype);
}

// The table frees the prototype it replaces; the same one twice changes
// nothing, and an item held elsewhere cannot become it.
void lqtablewidget_setItemPrototype(QTableWidget* table, QTableWidgetItem* item)
{
    // The prototype in place is the item that may be freed below, so the predicate names just that
    // one.
    const QTableWidgetItem* prototype = table->itemPrototype();
    checkKeeps<QTableWidgetItem>(
        table, "itemPrototype", [&](const QTableWidgetItem* held) { return held == prototype; });
    // Nil does not leave the table without a prototype: a script's one is replaced by a fresh
    // tracked default, and a default already in place stays.
    if (!item) {
        if (!isDefaultPrototype(table->itemPrototype()))
            prepareTable(table);
        return;
    }
    // The order matters: the item already serving as prototype must leave here, before the test
    // below looks for items placed elsewhere.
    if (item == table->itemPrototype())
        return;
    // There is no return after placedElsewhere, so the lines below rely on its not coming back.
    if (heldByToolkit(item) || item->tableWidget())
        placedElsewhere();
    // The table gets the item first and handOver follows, so the script's side gives it up when
    // the table already has it.
    table->setItemPrototype(item);
    handOver(item);
}

bool inTable(const QTableWidget* table, int row, int column)
{
    // Counts are exclusive bounds: in a table of 3 x 2 the cell (2, 1) is inside and (3, 1) is
    // not.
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
        // Looked up before the change and compared by address. A nil item counts as a replacement
        // too, since the cell's item differs from null, so emptying a cell passes the same test.
        const QTableWidgetItem* replaced = table->item(row, column);
        checkKeeps<QTableWidgetItem>(
            table, "setItem", [&](const QTableWidgetItem* held) { return held == replaced; });
    }
    lq_check_view_settled(table, "setItem");
    // Setting null makes the toolkit delete the item in the cell. Nil is dealt with before the
    // tests below, which read from the item.
    if (!item) {
        table->setItem(row, column, nullptr);
        lq_raise_pending(L);
        return;
    }
    // Setting an item into the cell it is already in changes nothing. Leaving here also keeps that
    // case from the next test, where its table would make it look placed elsewhere.
    if (!inTable(table, row, column) || table->item(row, column) == item)
        return;
    if (heldByToolkit(item) || item->tableWidget())
        placedElsewhere();
    // A shared record that outlives the item. It has to be fetched before setItem, because
    // afterwards the item may be gone and cannot be asked.
    const std::shared_ptr<lq_item_life> life = trackedOf(item)->life();
    {
        // The inner block ends this object's scope before lq_raise_pending runs.
        const ItemCall call(item, true);
        // Afterwards life->alive is tested first, since the item may not be touched if a handler
        // deleted it. The position is then looked up by item: one set into row 4 of a sorting
        // table may now be in row 0, and asking for the cell at row 4 would miss it. An item that
        // is no longer in the table is not handed over.
        table->setItem(row, column, item);
        // A sorting table may have moved it to another row.
        if (life->alive && item->tableWidget() == table && table->row(item) >= 0)
            handOver(item);
    }
    lq_raise_pending(L);
}

luabind::object lqtablewidget_takeItem(lua_State* L, QTableWidget* table, int row, int column)
{
    // Stays null for an empty cell or a position outside the table.
    const QTableWidgetItem* taken
        = inTable(table, row, column) ? table->item(row, column) : nullptr;
    checkKeeps<QTableWidgetItem>(
        table, "takeItem", [&](const QTableWidgetItem* held) { return held == taken; });
    // The toolkit gives up the item when it returns it, so it is wrapped for Lua at once;
    // lq_raise_pending comes after that, when the item has an owner again.
    luabind::object value = takenValue(L, table->takeItem(row, column));
    lq_raise_pending(L);
    return value;
}

void setHeaderItem(lua_State* L, QTableWidget* table, int section, QTableWidgetItem* item, bool horizontal)
{
    // Both header setters share this function, so the name passed to the checks is chosen to be
    // the member the script called.
    const char* what = horizontal ? "setHorizontalHeaderItem" : "setVerticalHeaderItem";
    lq_check_view_settled(table, what);
    const int count = horizontal ? table->columnCount() : table->rowCount();
    // Null stands both for a section outside the table and for one without a header item, so the
    // section itself is tested again further down.
    QTableWidgetItem* current = section >= 0 && section < count
        ? (horizontal ? table->horizontalHeaderItem(section) : table->verticalHeaderItem(section))
        : nullptr;
    // The header item in place is deleted when another takes it.
    if (current && current != item)
        checkKeeps<QTableWidgetItem>(
            table, what, [&](const QTableWidgetItem* held) { return held == current; });
    // As with a cell, setting null deletes the header item in place. The test above has covered
    // it, because current differs from null when there is something to delete.
    if (!item) {
        if (horizontal)
            table->setHorizontalHeaderItem(section, nullptr);
        else
            table->setVerticalHeaderItem(section, nullptr);
        lq_raise_pending(L);
        return;
    }
    // An item for a section the table does not have stays the script's, and one already in its
    // place needs no change. Returning here keeps handOver from giving away an item that the table
    // did not take.
    if (section < 0 || section >= count || current == item)
        return;
    if (heldByToolkit(item) || item->tableWidget())
        placedElsewhere();
    if (horizontal)
        table->setHorizontalHeaderItem(section, item);
    else
        table->setVerticalHeaderItem(section, item);
    // Reached when the section exists and the item was free, so the table now holds it.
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
    // The toolkit gives null for a section outside the table or without an item. The lookup has to
    // come before the take below, after which the table no longer knows the item.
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
    // The loop goes by the table's count, not by the items that exist: three columns with header
    // items on 0 and 2 alone give "A", "", "C". The view shows a number over a section without an
    // item, but that number is not returned.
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
    // The toolkit labels existing sections and ignores surplus texts: with 2 columns, the third of
    // 3 labels is lost. The column count therefore has to be set first.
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
    // The number is taken as selection flags as it stands, so a script may add several together.
    // The form without a command leaves the selection to the toolkit's rules for the current mode.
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
    // Lua sequences start at 1, so ranges.at(0) becomes result[1]. With nothing selected the
    // script gets an empty table, not nil.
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
    // The form without a hint scrolls just as far as needed to make the item visible.
    table->scrollToItem(item, QAbstractItemView::EnsureVisible);
}
void lqtablewidget_clear(lua_State* L, QTableWidget* table)
{
    // "clear" and "clearContents" are tied to the same check, checkDropsAll, though the toolkit's
    // clear() also deletes the header items and clearContents() leaves them.
    lq_run_member(table, "clear", "clear", {}, [table] { table->clear(); });
    lq_raise_pending(L);
}
void lqtablewidget_clearContents(lua_State* L, QTableWidget* table)
{
    lq_run_member(table, "clearContents", "clearContents", {}, [table] { table->clearContents(); });
    lq_raise_pending(L);
}
void lqtablewidget_removeRow(lua_State* L, QTableWidget* table, int row)
{
    lq_run_member(table, "removeRow", "removeRow", { row }, [=] { table->removeRow(row); });
    lq_raise_pending(L);
}
void lqtablewidget_removeColumn(lua_State* L, QTableWidget* table, int column)
{
    lq_run_member(
        table, "removeColumn", "removeColumn", { column }, [=] { table->removeColumn(column); });
    lq_raise_pending(L);
}
void lqtablewidget_sortItems(lua_State* L, QTableWidget* table, int column, int order)
{
    // The check sees the order as the plain number from the script; lq_enum turns it into the
    // toolkit's type inside the lambda, when the call is made.
    lq_run_member(table, "sortItems", "sortItems", { column, order },
        [=] { table->sortItems(column, lq_enum<Qt::SortOrder>(order)); });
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
    // The item is held by self before the keys are applied, so it already has an owner if a value
    // in the table makes lqtablewidgetitem_init throw.
    holdNew<BI>(self, item, nullptr);
    lqtablewidgetitem_init(item, table);
}

QTableWidget* bi_tableWidget(const BI* item)
{
    return item->tableWidget();
}
int bi_row(const BI* item)
{
    // Gives -1 for an item that is in no table, and also for a header item, since the toolkit
    // looks through the cells.
    return item->row();
}
int bi_column(const BI* item)
{
    return item->column();
}

} // namespace

QTableWidget* lqtablewidget_init(QTableWidget* table, const luabind::object& value)
{
    // From the general to the particular: the widget's keys, then those of the table's own map,
    // and the header labels last, because the toolkit labels just the sections that exist by then.
    lqwidget_init(table, value);
    lq_general_init(table, value, lqtablewidget_set_map);
    // The value may be something other than a table, since this also serves "__call"; the
    // iteration below needs a table.
    if (luabind::type(value) != LUA_TTABLE)
        return table;
    static const char* const vertical[] = { "vHeader", "verticalHeader" };
    static const char* const horizontal[] = { "hHeader", "vorizontalHeader" };
    // Lua gives its keys in no fixed order, so if a script uses both names of one header, either
    // may be applied last.
    for (luabind::iterator i(value), end; i != end; ++i) {
        // Keys that are not strings, such as the numbers of a list part, are passed over before
        // the key is cast to a text.
        const luabind::object key = i.key();
        if (luabind::type(key) != LUA_TSTRING)
            continue;
        const luabind::object labels = value[key];
        // A header key with a value other than a table is skipped without an error.
        if (luabind::type(labels) != LUA_TTABLE)
            continue;
        const QString name = luabind::object_cast<QString>(key);
        // Either name of a pair matches, whatever the case: "VHEADER" counts as "vHeader".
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
    // Names tie the parts together: the strings in kinds() and checks() must be those of the
    // members defined below, and those of checks() also the ones passed to lq_run_member. A new
    // member that changes rows, columns or items needs its name in these lists as well as its def.
    // Members with several forms share a name, and luabind picks one by the arguments; "__call"
    // returns the table it was given, so a script can go on with it.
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
                "insertRow", "insertColumn", "removeRow", "removeColumn", "sortItems",
                "sortingEnabled", "sortByColumn" })
        // A cell given a widget joins the view (lq_set_index_widget checks
        // the one it replaces as a change of the view's parts).
        .kinds(lq_kind::joins, { "setCellWidget" })
        .kinds(lq_kind::places, { "removeCellWidget" })
        .checks({ "rowCount" }, &checkRowCount)
        .checks({ "columnCount" }, &checkColumnCount)
        .checks({ "insertRow" }, &checkInsertRow)
        .checks({ "insertColumn" }, &checkInsertColumn)
        .checks({ "removeRow" }, &checkRemoveRow)
        .checks({ "removeColumn" }, &checkRemoveColumn)
        .checks({ "clear", "clearContents" }, &checkDropsAll)
        .checks({ "sortItems", "sortingEnabled", "sortByColumn" }, &checkSorts)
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
    // Functions given twice follow luabind's form for virtual members: the second is the default
    // that applies when a script's class does not override the name. This is how data, setData and
    // __lt can be replaced from Lua. The properties tableWidget, type, row and column have no
    // setter, so a script can read them but not assign them.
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
    // Widened before subtracting, since the difference of two ints may not fit an int. Rows 1 to 3
    // give 3; top 0 with bottom 2147483647 gives 2147483648, one more than an int holds, and is
    // refused.
    const qint64 rows = qint64(bottom) - top + 1;
    const qint64 columns = qint64(right) - left + 1;
    // The lower limit is tested as well, because a reversed range gives a negative count: top 5
    // with bottom 2 gives -2, which fits and is let through.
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
    // The properties "row" and "column" are counts, not positions: a range over rows 2 to 4 has
    // top 2, bottom 4 and row 3. The constructor with four numbers goes through range_new for its
    // size test; the empty and the copying one need none.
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
