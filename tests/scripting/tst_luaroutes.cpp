// One member, one answer: a member that checks something of its own (the
// views' keep on their items, a wizard's start as it shows, the mark of a
// page switch, a widget's move) answers alike by every route that reaches
// it in the same moment: its binding, setProperty of its property, a
// script's connection to its slot, and every other member that does the
// same to the same thing. Each row gives one route; every row of a moment
// gives the same answer. The routes that slipped past their member's check
// crashed the editor (under ASan with freed memory filled) or ran where the
// binding raised.
#include "editormain.h"
#include "hoststate.h"
#include "luafixture.h"
#include "managers/scriptman.h"
#include "scripting/lua_register.h"
#include "waits.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

namespace {

const char* const itemsRefusal = "cannot change its items";
const char* const placeRefusal = "cannot change where widgets live";
const char* const sortingRefusal = "cannot change while it sorts its items";

using Host = HostState;

// A pending failure of a handler, a filter or a finaliser is raised by the
// next binding that returns to the script: this one raises it, if any.
const char* const raisePending = "\nWidget():adjustSize()";

// Empty when `got` (the trigger's error) is the answer `refusal` names
// (empty: none), else what went wrong.
QString answerMismatch(const QString& got, const QString& refusal)
{
    if (refusal.isEmpty())
        return got.isEmpty() ? QString() : "refused: " + got;
    return got.contains(refusal) ? QString() : "not refused as expected: " + got;
}

// Gives the window of `field` the focus on `field`, and types into it.
bool typeInto(QWidget* field)
{
    field->activateWindow();
    if (!QTest::qWaitForWindowActive(field->window(), tq::hangMs))
        return false;
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(field, "5");
    return field->hasFocus();
}

} // namespace

class TestLuaRoutes : public QObject
{
    Q_OBJECT
private slots:
    void viewKeepsItsItemsByEveryRoute_data();
    void viewKeepsItsItemsByEveryRoute();
    void checkBoxTickedByTheUserKeepsItsItem();
    void slotOfADyingWidgetAnswersAsItsBinding_data();
    void slotOfADyingWidgetAnswersAsItsBinding();
    void viewDropsNoWidgetInALayoutPassByAnyRoute_data();
    void viewDropsNoWidgetInALayoutPassByAnyRoute();
    void wizardStartsByNoRouteInAFinaliser_data();
    void wizardStartsByNoRouteInAFinaliser();
    void pageSwitchIsMarkedByEveryRoute_data();
    void pageSwitchIsMarkedByEveryRoute();
    void widgetMovedByAnyRouteIsMarked_data();
    void widgetMovedByAnyRouteIsMarked();
};

// ---------------------------------------------------------------------------
// The views' keep

void TestLuaRoutes::viewKeepsItsItemsByEveryRoute_data()
{
    QTest::addColumn<QString>("setUp"); // the view and its items
    QTest::addColumn<QString>("route"); // what the change of an item runs
    QTest::addColumn<QString>("trigger"); // changes the item
    QTest::addColumn<QString>("refusal"); // empty: the route runs
    QTest::addColumn<QString>("check"); // true afterwards
    const QString tree = "tr = TreeWidget() top = TreeWidgetItem() top:setText(0, 'top')\n"
                         "tr:addTopLevelItem(top) ch = TreeWidgetItem() ch:setText(0, 'c')\n"
                         "ch:setCheckState(0, 0) top:addChild(ch) tr:expandItem(top) tr:show()";
    const QString treeKept = "tr:topLevelItemCount() == 1 and top:child(0) == ch";
    const QString tick = "ch:setCheckState(0, 2)";
    QTest::newRow("tree clear: binding")
        << tree << "tr.itemChanged = function() tr:clear() end" << tick << itemsRefusal << treeKept;
    QTest::newRow("tree clear: connection")
        << tree << "assert(connect(tr, 'itemChanged(QTreeWidgetItem*,int)', tr, 'clear()'))" << tick
        << itemsRefusal << treeKept;
    // Code a connection's slot runs (a field's handler of the text the
    // slot clears) is inside the signal too: the toolkit holds the items it
    // names until the signal's last receiver, a script's handler that is
    // handed them among the rest.
    const QString cleared = "le = LineEdit() le.text = 'x'\n"
                            "le.textChanged = function(s) if s == '' then tr:clear() end end\n"
                            "assert(connect(tr, '%1', le, 'clear()'))\n"
                            "tr.%2 = function(a, b) seen = tostring(a) .. tostring(b) end";
    QTest::newRow("tree clear: a handler of what a connection's slot changes")
        << tree + " tr:setCurrentItem(top)"
        << cleared.arg(
               "currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)", "currentItemChanged")
        << "tr:setCurrentItem(ch)" << itemsRefusal << treeKept + " and tr:currentItem() == ch";

    const QString table = "t = TableWidget(2, 2) it = TableWidgetItem('a') t:setItem(0, 0, it)\n"
                          "t:show()";
    const QString tableKept = "t.rowCount == 2 and t:item(0, 0) == it";
    const QString edit = "it.text = 'b'";
    const QString changed = "t.itemChanged = function() %1 end";
    QTest::newRow("table rowCount: binding")
        << table << changed.arg("t.rowCount = 0") << edit << itemsRefusal << tableKept;
    QTest::newRow("table rowCount: setProperty")
        << table << changed.arg("t:setProperty('rowCount', 0)") << edit << itemsRefusal
        << tableKept;
    QTest::newRow("table rowCount: table key")
        << table << changed.arg("t{ rowCount = 0 }") << edit << itemsRefusal << tableKept;
    QTest::newRow("table clear: binding")
        << table << changed.arg("t:clear()") << edit << itemsRefusal << tableKept;
    QTest::newRow("table clear: connection")
        << table << "assert(connect(t, 'itemChanged(QTableWidgetItem*)', t, 'clear()'))" << edit
        << itemsRefusal << tableKept;
    QTest::newRow("table clearContents: binding")
        << table << changed.arg("t:clearContents()") << edit << itemsRefusal << tableKept;
    QTest::newRow("table clearContents: connection")
        << table << "assert(connect(t, 'itemChanged(QTableWidgetItem*)', t, 'clearContents()'))"
        << edit << itemsRefusal << tableKept;
    QTest::newRow("table removeRow: binding")
        << table << "t.cellChanged = function(r) t:removeRow(r) end" << edit << itemsRefusal
        << tableKept;
    QTest::newRow("table removeRow: connection")
        << table << "assert(connect(t, 'cellChanged(int,int)', t, 'removeRow(int)'))" << edit
        << itemsRefusal << tableKept;
    // A row the toolkit does not hold goes by every route.
    QTest::newRow("table, another row: binding")
        << table << "t.itemChanged = function() t:removeRow(1) end" << edit << ""
        << "t.rowCount == 1 and t:item(0, 0) == it";
    QTest::newRow("table, another row: setProperty")
        << table << changed.arg("t:setProperty('rowCount', 1)") << edit << ""
        << "t.rowCount == 1 and t:item(0, 0) == it";

    // A tree item disabled tells the view of each child it disables, one by
    // one, walking its branch: a child taken out meanwhile, by any route,
    // would be walked freed.
    const QString branch = "tr = TreeWidget() top = TreeWidgetItem({'top'}) tr:addTopLevelItem(top)\n"
                           "for i = 1, 3 do top:addChild(TreeWidgetItem({'c' .. i})) end\n"
                           "tr:expandItem(top) tr:show()";
    const QString branchKept = "top:childCount() == 3";
    const QString disable = "top.disabled = true collectgarbage() collectgarbage()";
    QTest::newRow("tree item disabled, a child taken: binding")
        << branch
        << "tr.itemChanged = function(it) if it ~= top then top:takeChild(2) end end"
        << disable << itemsRefusal << branchKept;
    QTest::newRow("tree item disabled, the children taken: binding")
        << branch
        << "tr.itemChanged = function(it) if it ~= top then top:takeChildren() end end"
        << disable << itemsRefusal << branchKept;
    QTest::newRow("tree item disabled, a child taken: connection")
        << branch << "assert(connect(tr, 'itemChanged(QTreeWidgetItem*,int)', tr, 'clear()'))"
        << disable << itemsRefusal << branchKept;

    // A view that sorts its items sorts again as one changes: a sort asked
    // meanwhile is refused by every route that sorts.
    const QString sortingTable = table + " t:setProperty('sortingEnabled', 1)";
    QTest::newRow("sorting table sortItems: binding")
        << sortingTable << changed.arg("t:sortItems(0, 0)") << edit << sortingRefusal << tableKept;
    QTest::newRow("sorting table sortingEnabled: setProperty")
        << sortingTable << changed.arg("t:setProperty('sortingEnabled', 1)") << edit
        << sortingRefusal << tableKept;
    const QString sortingTree = tree + " tr:setProperty('sortingEnabled', 1)";
    QTest::newRow("sorting tree sortItems: binding")
        << sortingTree << "tr.itemChanged = function() tr:sortItems(0, 0) end" << tick
        << sortingRefusal << treeKept;
    QTest::newRow("sorting tree sortingEnabled: setProperty")
        << sortingTree << "tr.itemChanged = function() tr:setProperty('sortingEnabled', 1) end"
        << tick << sortingRefusal << treeKept;

    const QString list = "l = ListWidget() li = ListWidgetItem('a') l:addItem(li) l:show()";
    QTest::newRow("list clear: binding")
        << list << "l.itemChanged = function() l:clear() end" << "li.text = 'b'" << itemsRefusal
        << "l:item(0) == li";
    QTest::newRow("list clear: connection")
        << list << "assert(connect(l, 'itemChanged(QListWidgetItem*)', l, 'clear()'))"
        << "li.text = 'b'" << itemsRefusal << "l:item(0) == li";
    QTest::newRow("list clear: a handler of what a connection's slot changes")
        << list + " l:addItem('c') l.currentRow = 1"
        << "le = LineEdit() le.text = 'x'\n"
           "le.textChanged = function(s) if s == '' then l:clear() end end\n"
           "assert(connect(l, 'currentItemChanged(QListWidgetItem*,QListWidgetItem*)', le,\n"
           "  'clear()'))\n"
           "l.currentItemChanged = function(a, b) seen = tostring(a) .. tostring(b) end"
        << "l.currentRow = 0" << itemsRefusal << "l:item(0) == li and l.count == 2";
}

// While a handler of an item's change runs, the toolkit is inside its call
// on the item: every route that would delete it is refused alike.
void TestLuaRoutes::viewKeepsItsItemsByEveryRoute()
{
    QFETCH(QString, setUp);
    QFETCH(QString, route);
    QFETCH(QString, trigger);
    QFETCH(QString, refusal);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run(setUp + "\n" + route), QString());
    const QString mismatch = answerMismatch(s.run(trigger + raisePending), refusal);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(" + check + ")"), QString());
    s.close();
}

// A widget whose parent is deleting its children is dead to scripts: its
// destroyed() handler may not call into it, and a connection of that signal
// to one of its slots answers as the binding does, whatever the slot.
void TestLuaRoutes::slotOfADyingWidgetAnswersAsItsBinding_data()
{
    QTest::addColumn<QString>("slot");
    for (const char* slot : { "raise()", "lower()", "show()", "hide()", "update()", "setFocus()",
             "close()", "deleteLater()" })
        QTest::newRow(slot) << QString::fromLatin1(slot);
}

void TestLuaRoutes::slotOfADyingWidgetAnswersAsItsBinding()
{
    QFETCH(QString, slot);
    QScriptManager::scriptMsgs.clear();
    Host s;
    // Siblings before and after it: the parent's list of children is half
    // gone as the signal is sent.
    QCOMPARE(s.run("w = Widget() PushButton(w) b = PushButton(w) PushButton(w)\n"
                   "connect(b, 'destroyed()', b, '" + slot + "')\n"
                   "w:show()"),
        QString());
    QCoreApplication::processEvents();
    QCOMPARE(s.run("w:setAttribute(55, true) w:close()"), QString());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // A binding called on it raises as on a deleted object; the connection
    // says the same, in the script messages as no script code runs.
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    QVERIFY2(QScriptManager::scriptMsgs.at(0).text.contains("deleted"),
        qPrintable(QScriptManager::scriptMsgs.at(0).text));
    s.close();
}

// The user ticks a child's check box with Space: the tree tells of the
// change from inside its call on the item, and a clear connected to it
// would delete the item under that call.
void TestLuaRoutes::checkBoxTickedByTheUserKeepsItsItem()
{
    QScriptManager::scriptMsgs.clear();
    Host s;
    QCOMPARE(s.run("tr = TreeWidget() top = TreeWidgetItem() top:setText(0, 'top')\n"
                   "tr:addTopLevelItem(top) ch = TreeWidgetItem() ch:setText(0, 'c')\n"
                   "ch:setCheckState(0, 0) top:addChild(ch) tr:expandItem(top)\n"
                   "tr:setCurrentItem(ch) tr:show()\n"
                   "assert(connect(tr, 'itemChanged(QTreeWidgetItem*,int)', tr, 'clear()'))"),
        QString());
    auto* tree = qobject_cast<QTreeWidget*>(s.widget("tr"));
    QVERIFY(tree);
    tree->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(tree, tq::hangMs));
    tree->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(tree, Qt::Key_Space);
    QCoreApplication::processEvents();
    // With no script code running, the refusal goes to the script messages.
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    QVERIFY2(QScriptManager::scriptMsgs.at(0).text.contains(itemsRefusal),
        qPrintable(QScriptManager::scriptMsgs.at(0).text));
    QCOMPARE(s.run("assert(tr:topLevelItemCount() == 1 and top:child(0) == ch)\n"
                   "assert(ch:checkState(0) == 2, ch:checkState(0))"),
        QString());
    s.close();
}

// ---------------------------------------------------------------------------
// Widgets a view drops with its items

void TestLuaRoutes::viewDropsNoWidgetInALayoutPassByAnyRoute_data()
{
    QTest::addColumn<QString>("view"); // `v` in the window, showing `cw` on an item
    QTest::addColumn<QString>("during"); // run inside the window's layout pass
    QTest::addColumn<QString>("refusal"); // empty: it runs
    QTest::addColumn<QString>("check"); // true afterwards
    const QString table = "v = TableWidget(2, 2) v:setCellWidget(0, 0, cw)";
    const QString tableKept = "v:cellWidget(0, 0) == cw and v.rowCount == 2";
    // The member that drops the widget itself, then those that do the same.
    QTest::newRow("table: removeCellWidget")
        << table << "v:removeCellWidget(0, 0)" << placeRefusal << tableKept;
    QTest::newRow("table: setCellWidget nil")
        << table << "v:setCellWidget(0, 0, nil)" << placeRefusal << tableKept;
    QTest::newRow("table: clear") << table << "v:clear()" << placeRefusal << tableKept;
    QTest::newRow("table: clear, connection")
        << table + " connect(b, 'toggled(bool)', v, 'clear()')" << "b.checked = not b.checked" << placeRefusal
        << tableKept;
    QTest::newRow("table: clearContents") << table << "v:clearContents()" << placeRefusal
                                          << tableKept;
    QTest::newRow("table: rowCount") << table << "v.rowCount = 0" << placeRefusal << tableKept;
    QTest::newRow("table: rowCount, setProperty")
        << table << "v:setProperty('rowCount', 0)" << placeRefusal << tableKept;
    QTest::newRow("table: rowCount, table key")
        << table << "v{ rowCount = 0 }" << placeRefusal << tableKept;
    QTest::newRow("table: columnCount, setProperty")
        << table << "v:setProperty('columnCount', 0)" << placeRefusal << tableKept;
    QTest::newRow("table: removeRow") << table << "v:removeRow(0)" << placeRefusal << tableKept;
    // Without a widget on them, the items go by every route.
    QTest::newRow("table with no widget: clear")
        << "v = TableWidget(2, 2)" << "v:clear()" << "" << "v.rowCount == 2";
    QTest::newRow("table with no widget: clear, connection")
        << "v = TableWidget(2, 2) connect(b, 'toggled(bool)', v, 'clear()')"
        << "b.checked = not b.checked" << "" << "v.rowCount == 2";
    QTest::newRow("table with no widget: rowCount, setProperty")
        << "v = TableWidget(2, 2)" << "v:setProperty('rowCount', 0)" << "" << "v.rowCount == 0";
    // Rows without a widget go by every route.
    QTest::newRow("table: another row") << table << "v:removeRow(1)" << ""
                                        << "v:cellWidget(0, 0) == cw and v.rowCount == 1";
    QTest::newRow("table: another row, setProperty")
        << table << "v:setProperty('rowCount', 1)" << ""
        << "v:cellWidget(0, 0) == cw and v.rowCount == 1";

    const QString tree = "v = TreeWidget() top = TreeWidgetItem() v:addTopLevelItem(top)\n"
                         "v:setItemWidget(top, 0, cw)";
    const QString treeKept = "v:itemWidget(top, 0) == cw and v:topLevelItemCount() == 1";
    QTest::newRow("tree: removeItemWidget")
        << tree << "v:removeItemWidget(top, 0)" << placeRefusal << treeKept;
    QTest::newRow("tree: clear") << tree << "v:clear()" << placeRefusal << treeKept;
    QTest::newRow("tree: clear, connection")
        << tree + " connect(b, 'toggled(bool)', v, 'clear()')" << "b.checked = not b.checked" << placeRefusal
        << treeKept;
    QTest::newRow("tree: takeTopLevelItem")
        << tree << "v:takeTopLevelItem(0)" << placeRefusal << treeKept;
    // An item taken from its parent goes with the widgets shown on it and on
    // the items under it, as a top-level item taken does.
    const QString branch = "v = TreeWidget() top = TreeWidgetItem({'top'}) v:addTopLevelItem(top)\n"
                           "ch = TreeWidgetItem({'c'}) top:addChild(ch) g = TreeWidgetItem({'g'})\n"
                           "ch:addChild(g) top:addChild(TreeWidgetItem({'s'})) v:expandItem(top)\n"
                           "v:expandItem(ch) v:setItemWidget(%1, 0, cw)";
    const QString branchKept = "v:itemWidget(%1, 0) == cw and top:child(0) == ch and ch:child(0) == g\n"
                               "and top:childCount() == 2";
    for (const char* on : { "ch", "g" }) {
        const QString shown = branch.arg(on);
        const QString kept = branchKept.arg(on);
        const QString row = QString("tree, a widget on %1: ").arg(on);
        QTest::newRow(qPrintable(row + "removeItemWidget"))
            << shown << QString("v:removeItemWidget(%1, 0)").arg(on) << placeRefusal << kept;
        QTest::newRow(qPrintable(row + "takeTopLevelItem"))
            << shown << "v:takeTopLevelItem(0)" << placeRefusal << kept;
        QTest::newRow(qPrintable(row + "takeChild"))
            << shown << "top:takeChild(0)" << placeRefusal << kept;
        QTest::newRow(qPrintable(row + "takeChildren"))
            << shown << "top:takeChildren()" << placeRefusal << kept;
    }
    QTest::newRow("tree, a widget on g: takeChild of its parent")
        << branch.arg("g") << "ch:takeChild(0)" << placeRefusal << branchKept.arg("g");
    QTest::newRow("tree, a widget on g: takeChildren of its parent")
        << branch.arg("g") << "ch:takeChildren()" << placeRefusal << branchKept.arg("g");
    // A child with no widget on it or under it goes by every route.
    QTest::newRow("tree, a widget on ch: another child taken")
        << branch.arg("ch") << "top:takeChild(1)" << ""
        << "v:itemWidget(ch, 0) == cw and top:childCount() == 1";
    QTest::newRow("tree, a widget on ch: the children of another item taken")
        << branch.arg("ch") + " top:child(1):addChild(TreeWidgetItem({'t'}))"
        << "top:child(1):takeChildren()" << ""
        << "v:itemWidget(ch, 0) == cw and top:child(1):childCount() == 0";

    // A header item with fewer columns takes the columns it lacks away, as
    // fewer columns do.
    const QString columns = "v = TreeWidget() v.columnCount = 2 top = TreeWidgetItem({'a', 'b'})\n"
                            "v:addTopLevelItem(top) v:setItemWidget(top, %1, cw)";
    const QString columnsKept = "v:itemWidget(top, 1) == cw and v.columnCount == 2";
    QTest::newRow("tree, a widget in a column: columnCount")
        << columns.arg(1) << "v.columnCount = 1" << placeRefusal << columnsKept;
    QTest::newRow("tree, a widget in a column: columnCount, setProperty")
        << columns.arg(1) << "v:setProperty('columnCount', 1)" << placeRefusal << columnsKept;
    QTest::newRow("tree, a widget in a column: setHeaderItem")
        << columns.arg(1) << "v:setHeaderItem(TreeWidgetItem({'h'}))" << placeRefusal
        << columnsKept;
    QTest::newRow("tree, a widget in a column: headerItem")
        << columns.arg(1) << "v.headerItem = TreeWidgetItem({'h'})" << placeRefusal << columnsKept;
    QTest::newRow("tree, a widget in a column that stays: setHeaderItem")
        << columns.arg(0) << "v:setHeaderItem(TreeWidgetItem({'h'}))" << ""
        << "v:itemWidget(top, 0) == cw and v.columnCount == 1";

    const QString list = "v = ListWidget() li = ListWidgetItem('a') v:addItem(li)\n"
                         "v:setItemWidget(li, cw)";
    const QString listKept = "v:itemWidget(li) == cw and v:item(0) == li";
    QTest::newRow("list: clear") << list << "v:clear()" << placeRefusal << listKept;
    QTest::newRow("list: clear, connection")
        << list + " connect(b, 'toggled(bool)', v, 'clear()')" << "b.checked = not b.checked" << placeRefusal
        << listKept;
    QTest::newRow("list: takeItem") << list << "v:takeItem(0)" << placeRefusal << listKept;

    // A sort, and an item set on a cell, keep every widget: the view finds
    // its widgets by persistent indexes, which follow the rows the model
    // moves, and a cell's item replaced tells only of a change of its data.
    const QString unsorted = "v = TableWidget(2, 2) v:setItem(0, 0, TableWidgetItem('c'))\n"
                             "v:setItem(1, 0, TableWidgetItem('a')) it = v:item(0, 0)\n"
                             "v:setCellWidget(0, 1, cw)";
    QTest::newRow("table: sortItems")
        << unsorted << "v:sortItems(0, 0)" << ""
        << "v:row(it) == 1 and v:cellWidget(1, 1) == cw and v:cellWidget(0, 1) == nil";
    QTest::newRow("table: setItem on the widget's cell")
        << unsorted << "v:setItem(0, 1, TableWidgetItem('z'))" << ""
        << "v:cellWidget(0, 1) == cw and v:item(0, 1).text == 'z'";
    QTest::newRow("table: setItem replacing the item of the widget's row")
        << unsorted << "v:setItem(0, 0, TableWidgetItem('z'))" << ""
        << "v:cellWidget(0, 1) == cw and v:item(0, 0).text == 'z'";
    // Sorting, the table moves the row of the item set to its place.
    QTest::newRow("table, sorting: setItem moves the widget's row")
        << unsorted + " v:setProperty('sortingEnabled', 1) v:sortItems(0, 0)"
        << "x = TableWidgetItem('d') v:setItem(v:row(it), 0, x)" << ""
        << "v:row(x) == 1 and v:cellWidget(1, 1) == cw and v:cellWidget(0, 1) == nil";
    QTest::newRow("table: sortingEnabled, setProperty")
        << unsorted << "v:setProperty('sortingEnabled', 1) v:sortItems(0, 0)" << ""
        << "v:row(it) == 1 and v:cellWidget(1, 1) == cw and v:cellWidget(0, 1) == nil";
    QTest::newRow("tree: sortItems")
        << "v = TreeWidget() top = TreeWidgetItem({'c'}) v:addTopLevelItem(top)\n"
           "v:addTopLevelItem(TreeWidgetItem({'a'})) v:setItemWidget(top, 0, cw)"
        << "v:sortItems(0, 0)" << ""
        << "v:indexOfTopLevelItem(top) == 1 and v:itemWidget(top, 0) == cw";
    QTest::newRow("list: sortItems")
        << "v = ListWidget() li = ListWidgetItem('c') v:addItem(li) v:addItem(ListWidgetItem('a'))\n"
           "v:setItemWidget(li, cw)"
        << "v:sortItems()" << "" << "v:row(li) == 1 and v:itemWidget(li) == cw";
}

// A layout pass goes on with the widgets its window holds: a member that
// drops a widget a view shows is refused there as the view's own member
// that drops it is.
void TestLuaRoutes::viewDropsNoWidgetInALayoutPassByAnyRoute()
{
    QFETCH(QString, view);
    QFETCH(QString, during);
    QFETCH(QString, refusal);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("w = Widget() w.layout = VBoxLayout() a = PushButton('a') b = PushButton('b')\n"
                   "b.checkable = true cw = Label('x') ran = false err = nil\n"
                   + view + "\nw.layout:addWidget(a) w.layout:addWidget(v) w.layout:addWidget(b)\n"
                            "w:resize(400, 400) w:show()"),
        QString());
    QCoreApplication::processEvents();
    // A filter's failure is dropped: it keeps its own, and what a
    // connection kept meanwhile, in `err`.
    QCOMPARE(s.run("a.eventFilter = function(o, e)\n"
                   "  if e.type == 14 and not ran then\n"
                   "    ran = true\n"
                   "    local ok, x = pcall(function() " + during + raisePending + " end)\n"
                   "    if not ok then err = tostring(x) end\n"
                   "  end\n"
                   "  return false\n"
                   "end\n"
                   "w:resize(200, 150)"),
        QString());
    QCOMPARE(s.shown("ran"), QString("true"));
    const QString got = s.shown("err or ''");
    const QString mismatch = answerMismatch(got, refusal);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(" + check + ")"), QString());
    QCOMPARE(s.run("w:resize(300, 500) w:resize(120, 90)"), QString());
    s.close();
}

// ---------------------------------------------------------------------------
// A wizard's start

void TestLuaRoutes::wizardStartsByNoRouteInAFinaliser_data()
{
    QTest::addColumn<QString>("setUp"); // the wizard `z`
    QTest::addColumn<QString>("show"); // run from a finaliser
    const QString fresh = "z = Wizard() z:addPage(WizardPage()) z:addPage(WizardPage())\n"
                          "b = PushButton() b.checkable = true";
    QTest::newRow("show") << fresh << "z:show()";
    QTest::newRow("visible") << fresh << "z.visible = true";
    QTest::newRow("visible, table key") << fresh << "z{ visible = true }";
    QTest::newRow("visible, setProperty of a number") << fresh << "z:setProperty('visible', 1)";
    QTest::newRow("show, connection")
        << fresh + " assert(connect(b, 'toggled(bool)', z, 'show()'))" << "b.checked = not b.checked";
    QTest::newRow("setVisible, connection")
        << fresh + " assert(connect(b, 'toggled(bool)', z, 'setVisible(bool)'))" << "b.checked = not b.checked";
    QTest::newRow("open, connection")
        << fresh + " assert(connect(b, 'toggled(bool)', z, 'open()'))" << "b.checked = not b.checked";
    // Shown with no page, it starts as it is shown again once it has some.
    const QString empty = "z = Wizard() z:show() z:addPage(WizardPage()) z:addPage(WizardPage())\n"
                          "b = PushButton() b.checkable = true";
    QTest::newRow("visible with no page: show") << empty << "z:show()";
    QTest::newRow("visible with no page: setProperty") << empty << "z:setProperty('visible', 1)";
    QTest::newRow("visible with no page: connection")
        << empty + " assert(connect(b, 'toggled(bool)', z, 'show()'))" << "b.checked = not b.checked";
}

// A wizard that starts switches to its first page and builds that page's
// part of its window, which a finaliser may not ask for, by any route.
void TestLuaRoutes::wizardStartsByNoRouteInAFinaliser()
{
    QFETCH(QString, setUp);
    QFETCH(QString, show);
    Host s;
    QCOMPARE(s.run(setUp), QString());
    const QString got = s.run("local p = newproxy(true)\n"
                              "getmetatable(p).__gc = function() ran = true " + show + " end\n"
                              "p = nil collectgarbage() collectgarbage()" + raisePending);
    QCOMPARE(s.shown("ran"), QString("true"));
    const QString mismatch = answerMismatch(got, placeRefusal);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(s.shown("z.currentId"), QString("-1"));
    QCOMPARE(s.run("z:show() assert(z.currentId == 0) z:close()"), QString());
    s.close();
}

// ---------------------------------------------------------------------------
// A page switch

void TestLuaRoutes::pageSwitchIsMarkedByEveryRoute_data()
{
    QTest::addColumn<QString>("setUp"); // builds `le` on the page switched from, connections
    QTest::addColumn<QString>("switchPage"); // switches to page 1
    QTest::addColumn<QString>("refusal"); // what `le`'s handler meets; empty: it runs
    QTest::addColumn<QString>("check"); // true once the events are processed
    // A wizard looks its pages up by id at each step of its switch: a
    // restart asked in the middle runs, as in any program, and the switch
    // then ends where the restart left it, by every route.
    const QString wizard = "wz = Wizard() p0 = WizardPage() p0.layout = VBoxLayout()\n"
                           "le = LineEdit() p0.layout:addWidget(le) wz:addPage(p0)\n"
                           "wz:addPage(WizardPage()) wz:addPage(WizardPage()) wz:show()\n"
                           "le.editingFinished = function() ran = true wz:restart() end\n";
    const QString restarted = "wz.currentId == 0";
    QTest::newRow("wizard: next") << wizard << "wz:next()" << "" << restarted;
    QTest::newRow("wizard: next, connection")
        << wizard + "assert(connect(b, 'toggled(bool)', wz, 'next()'))"
        << "b.checked = not b.checked" << "" << restarted;
    QTest::newRow("wizard: setCurrentId, connection")
        << wizard + "assert(connect(sp, 'valueChanged(int)', wz, 'setCurrentId(int)'))"
        << "sp.value = 1" << "" << restarted;
    QTest::newRow("wizard: currentId, setProperty")
        << wizard << "wz:setProperty('currentId', 1)" << "" << restarted;
    // The page shown removed by any route: the wizard starts again from the
    // page that is its first now, page 1, and the restart asked in the
    // middle of that switch runs there as well.
    const QString first = "wz.currentId == 1";
    QTest::newRow("wizard: removePage of the page shown") << wizard << "wz:removePage(0)" << ""
                                                          << first;
    QTest::newRow("wizard: the page shown moved out") << wizard << "p0.parent = nil" << "" << first;
    QTest::newRow("wizard: the page shown moved into a layout")
        << wizard + "other = Widget() other.layout = VBoxLayout()" << "other.layout:addWidget(p0)"
        << "" << first;
    // A stacked layout reads its list of pages again at the index it set
    // before it hid the old page: the page it shows taken out meanwhile
    // would leave that index past the list.
    const QString stack = "w = Widget() st = StackedLayout() w.layout = st\n"
                          "p0 = Widget() p0.layout = VBoxLayout() le = LineEdit()\n"
                          "p0.layout:addWidget(le) p1 = Widget() st:addWidget(p0) st:addWidget(p1)\n"
                          "w:show() le.editingFinished = function() ran = true p1.parent = nil end\n";
    const QString kept = "st.currentWidget == p1 and p1.parent == w";
    QTest::newRow("stack: currentIndex") << stack << "st.currentIndex = 1" << placeRefusal << kept;
    QTest::newRow("stack: currentWidget") << stack << "st.currentWidget = p1" << placeRefusal
                                          << kept;
    QTest::newRow("stack: currentIndex, connection")
        << stack + "assert(connect(sp, 'valueChanged(int)', st, 'setCurrentIndex(int)'))"
        << "sp.value = 1" << placeRefusal << kept;
    QTest::newRow("stack: currentIndex, setProperty")
        << stack << "st:setProperty('currentIndex', 1)" << placeRefusal << kept;
    // A handler that changes nothing the switch goes on with runs, and
    // every route switches the page.
    const QString freeStack = QString(stack).replace("p1.parent = nil", "p1.enabled = false");
    const QString switched = "st.currentIndex == 1 and st.currentWidget == p1";
    QTest::newRow("stack, a free handler: currentIndex")
        << freeStack << "st.currentIndex = 1" << "" << switched;
    QTest::newRow("stack, a free handler: currentIndex, connection")
        << freeStack + "assert(connect(sp, 'valueChanged(int)', st, 'setCurrentIndex(int)'))"
        << "sp.value = 1" << "" << switched;
    QTest::newRow("stack, a free handler: currentIndex, setProperty")
        << freeStack << "st:setProperty('currentIndex', 1)" << "" << switched;
}

// The old page's focused field tells of its edit's end as the switch hides
// the page, in the middle of the switch: its handler meets the same answer
// by every route that asks the switch.
void TestLuaRoutes::pageSwitchIsMarkedByEveryRoute()
{
    QFETCH(QString, setUp);
    QFETCH(QString, switchPage);
    QFETCH(QString, refusal);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("b = PushButton() b.checkable = true sp = IntEdit() sp.maximum = 5\n" + setUp),
        QString());
    QVERIFY(typeInto(s.widget("le")));
    const QString got = s.run(switchPage + raisePending);
    QCOMPARE(s.shown("ran"), QString("true"));
    const QString mismatch = answerMismatch(got, refusal);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(" + check + ")"), QString());
    s.close();
}

// ---------------------------------------------------------------------------
// A widget's move

void TestLuaRoutes::widgetMovedByAnyRouteIsMarked_data()
{
    QTest::addColumn<QString>("into"); // builds the shown window `other` and its `place`
    QTest::addColumn<QString>("move"); // moves `f` into `other`
    QTest::addColumn<QString>("placed"); // true once `f` is there
    const QString box = "other.layout = VBoxLayout() place = other.layout";
    QTest::newRow("parent") << "" << "f.parent = other" << "f.parent == other";
    QTest::newRow("box layout") << box << "place:addWidget(f)" << "f.parent == other";
    QTest::newRow("grid layout") << "other.layout = GridLayout() place = other.layout"
                                 << "place:addWidget(f, 0, 0)" << "f.parent == other";
    QTest::newRow("form layout") << "other.layout = FormLayout() place = other.layout"
                                 << "place:addRow('x', f)" << "f.parent == other";
    QTest::newRow("stacked layout") << "other.layout = StackedLayout() place = other.layout"
                                    << "place:addWidget(f)" << "f.parent == other";
    QTest::newRow("table's cell")
        << "other.layout = VBoxLayout() place = TableWidget(2, 2) other.layout:addWidget(place)"
        << "place:setCellWidget(0, 0, f)" << "place:cellWidget(0, 0) == f";
    QTest::newRow("list's item")
        << "other.layout = VBoxLayout() place = ListWidget() li = ListWidgetItem('a')\n"
           "place:addItem(li) other.layout:addWidget(place)"
        << "place:setItemWidget(li, f)" << "place:itemWidget(li) == f";
}

// A shown field, a window of its own with the focus and typed into, is laid
// into another window: the toolkit hides it first, and its edit's end, sent
// then, moves it into a third window in the middle of the move, by
// whatever route the move came.
void TestLuaRoutes::widgetMovedByAnyRouteIsMarked()
{
    QFETCH(QString, into);
    QFETCH(QString, move);
    QFETCH(QString, placed);
    Host s;
    QCOMPARE(s.run("f = LineEdit() other = Widget() third = Widget() third.layout = VBoxLayout()\n"
                   + into + "\nother:show() third:show() f:show()\n"
                            "f.editingFinished = function() ran = true third.layout:addWidget(f) end"),
        QString());
    QVERIFY(typeInto(s.widget("f")));
    const QString got = s.run(move + raisePending);
    QCOMPARE(s.shown("ran"), QString("true"));
    const QString mismatch = answerMismatch(got, placeRefusal);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(" + placed + ")"), QString());
    QCOMPARE(s.run("other:close() third:close()"), QString());
    s.close();
}

TQ_EDITOR_TEST_MAIN(TestLuaRoutes)
#include "tst_luaroutes.moc"
