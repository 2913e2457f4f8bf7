// The combo box and the item views for scripts: item lists from tables,
// header keys, scriptable items answering data, setData and < in Lua, and
// items that are deleted exactly once and never reached once deleted, with
// Lua errors of item code raised in the script's own call.
#include "editormain.h"
#include "luafixture.h"
#include "managers/scriptman.h"
#include "scripting/lua_qdialog.h"
#include "scripting/lua_qlist.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_qtextedit.h"
#include "waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <type_traits>
#include <vector>

namespace {

int luaCalls = 0;

void countCall()
{
    ++luaCalls;
}

// What a modal dialog a script runs does to the event loop.
void keepEventsGoing()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A modal loop that a timer ends, as a script's dialog answered later runs.
void runModal()
{
    QDialog dialog;
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.exec();
}

class Script : public LuaFixture
{
public:
    Script() { addAll(); }
    explicit Script(Host host)
        : LuaFixture(host)
    {
        addAll();
    }
    void addAll()
    {
        add(lqpoint());
        add(lqrect());
        add(lqsize());
        add(lqcolor());
        add(lqbrush());
        add(lqfont());
        add(lqvariant_wrapper());
        add(lqobject());
        add(lqwidget());
        add(lqframe());
        add(lqlineedit());
        add(lqabstractscrollarea());
        add(lqcombobox());
        add(lqlistwidgetitem());
        add(lqlistwidget());
        add(lqtreewidgetitem());
        add(lqtreewidget());
        add(lqtablewidgetitem());
        add(lqtablewidget());
        add(lqtablewidgetselectionrange());
        add(luabind::def("countCall", &countCall));
        add(luabind::def("keepEventsGoing", &keepEventsGoing));
        add(luabind::def("runModal", &runModal));
    }
    QString text(const QString& expression)
    {
        const luabind::object v = eval(expression);
        if (luabind::type(v) == LUA_TNIL)
            return "nil:" + lastError;
        lua_getglobal(L, "tostring");
        v.push(L);
        lua_call(L, 1, 1);
        const QString t = QString::fromLatin1(lua_tostring(L, -1));
        lua_pop(L, 1);
        return t;
    }
    template<class T> T* object(const QString& expression)
    {
        return qobject_cast<T*>(luabind::object_cast<QWidget*>(eval(expression)));
    }
};

// The ways a view comes to ask its items which comes first: a view, its
// items (each with its number in a role) and the steps taken on it.
// A step is a script's call where a script makes it, else the toolkit's own
// (a header click, the event loop, a sort switched on from outside Lua).
enum class ViewKind { List, Tree, Table };
enum class SortStep { Fill, Sorting, Sort, Click, Change, Events, Flip };

struct SortRoute {
    const char* name;
    ViewKind kind;
    std::vector<SortStep> steps;
};

const std::vector<SortRoute>& sortRoutes()
{
    using S = SortStep;
    static const std::vector<SortRoute> routes = {
        { "list sortItems", ViewKind::List, { S::Fill, S::Sort } },
        { "list sorting, items added", ViewKind::List, { S::Sorting, S::Fill } },
        { "list sorting, items changed", ViewKind::List, { S::Fill, S::Sorting, S::Sort, S::Change } },
        { "tree sortItems", ViewKind::Tree, { S::Fill, S::Sort } },
        { "tree header click", ViewKind::Tree, { S::Fill, S::Sorting, S::Click } },
        { "tree sorting, items added", ViewKind::Tree, { S::Sorting, S::Fill, S::Events } },
        { "tree sorting, items changed", ViewKind::Tree, { S::Fill, S::Sorting, S::Change } },
        { "table sortItems", ViewKind::Table, { S::Fill, S::Sort } },
        { "table header click", ViewKind::Table, { S::Fill, S::Sorting, S::Click } },
        { "table sorting, items set", ViewKind::Table, { S::Sorting, S::Fill } },
        { "table sorting, items changed", ViewKind::Table, { S::Fill, S::Sorting, S::Change } },
    };
    return routes;
}

// How a sort of the script's items ends next to the same sort of the
// toolkit's own items: each item in its view once, whatever the order; with
// the same keys in the same order; each item where the toolkit puts its own.
enum class SortMatch { Anyhow, ByKey, Exactly };

// More items than the toolkit's sort orders by insertion alone, so that its
// partitions and unguarded insertions run; a tree's first item has children.
constexpr int sortedItems = 40;
constexpr int sortedChildren = 20;

int sortedTotal(ViewKind kind)
{
    return kind == ViewKind::Tree ? sortedItems + sortedChildren : sortedItems;
}

// The role that holds an item's number.
constexpr int idRole = 32;

// Few keys for many items: most items tie with others.
QString sortKey(int id)
{
    return "k" + QString::number(id * 7 % 6);
}

// What a change step does: the item in the row takes the key.
const std::pair<int, const char*> sortChanges[] = { { 3, "k9" }, { 17, "k2" }, { 29, "k0" } };

// The script's item class R with `less` as its __lt, its key(item), item(id)
// that makes one, the view `v`, and try(f), which keeps what f raises in
// `failures` and goes on.
QString sortScript(ViewKind kind, const QString& less)
{
    QString script = "keys = {";
    for (int id = 0; id < sortedTotal(kind); ++id)
        script += "'" + sortKey(id) + "', ";
    script += "}\n"
              "failures = {}\n"
              "function try(f) local ok, e = pcall(f) if not ok then failures[#failures + 1] = tostring(e) end end\n"
              "ticks = 0\n"
              "math.randomseed(7)\n";
    switch (kind) {
    case ViewKind::List:
        script += "class 'R' (ListWidgetItem)\n"
                  "function R:__init(t) ListWidgetItem.__init(self, t) end\n"
                  "function key(x) return x.text end\n"
                  "function item(i) local it = R(keys[i + 1]) it:setData(32, i) return it end\n"
                  "v = ListWidget()\n";
        break;
    case ViewKind::Tree:
        script += "class 'R' (TreeWidgetItem)\n"
                  "function R:__init(t) TreeWidgetItem.__init(self, {t}) end\n"
                  "function key(x) return x:text(0) end\n"
                  "function item(i) local it = R(keys[i + 1]) it:setData(0, 32, i) return it end\n"
                  "v = TreeWidget()\n";
        break;
    case ViewKind::Table:
        script += "class 'R' (TableWidgetItem)\n"
                  "function R:__init(t) TableWidgetItem.__init(self, t) end\n"
                  "function key(x) return x.text end\n"
                  "function item(i) local it = R(keys[i + 1]) it:setData(32, i) return it end\n"
                  "v = TableWidget("
            + QString::number(sortedItems) + ", 1)\n";
        break;
    }
    return script + "function R:__lt(o) " + less + " end\n";
}

// The script's code for a step it takes; empty for the toolkit's steps.
QString sortScriptStep(ViewKind kind, SortStep step)
{
    const QString last = QString::number(sortedItems - 1);
    QString code;
    switch (step) {
    case SortStep::Fill:
        if (kind == ViewKind::List)
            return "for i = 0, " + last + " do try(function() v:addItem(item(i)) end) end";
        if (kind == ViewKind::Table)
            return "for i = 0, " + last + " do try(function() v:setItem(i, 0, item(i)) end) end";
        return "p = item(0)\n"
               "for j = "
            + QString::number(sortedItems) + ", " + QString::number(sortedTotal(kind) - 1)
            + " do try(function() p:addChild(item(j)) end) end\n"
              "try(function() v:addTopLevelItem(p) end)\n"
              "for i = 1, "
            + last + " do try(function() v:addTopLevelItem(item(i)) end) end";
    case SortStep::Sorting:
        return kind == ViewKind::List ? "try(function() v.sortingEnabled = true end)" : QString();
    case SortStep::Sort:
        if (kind == ViewKind::List)
            return "try(function() v:sortItems() end)";
        return kind == ViewKind::Tree ? "try(function() v:sortItems(0, 1) end)"
                                      : "try(function() v:sortItems(0, 0) end)";
    case SortStep::Change:
        for (const auto& [row, key] : sortChanges) {
            const QString r = QString::number(row);
            if (kind == ViewKind::List)
                code += "try(function() v:item(" + r + ").text = '" + key + "' end)\n";
            else if (kind == ViewKind::Tree)
                code += "try(function() v:topLevelItem(" + r + "):setText(0, '" + key + "') end)\n";
            else
                code += "try(function() v:item(" + r + ", 0).text = '" + key + "' end)\n";
        }
        return code;
    case SortStep::Flip:
        return "flipped = not flipped";
    case SortStep::Click:
    case SortStep::Events:
        break;
    }
    return code;
}

QAbstractItemView* makeSortedView(ViewKind kind)
{
    switch (kind) {
    case ViewKind::List:
        return new QListWidget;
    case ViewKind::Tree:
        return new QTreeWidget;
    case ViewKind::Table:
        return new QTableWidget(sortedItems, 1);
    }
    return nullptr;
}

// The toolkit's own items, which answer the toolkit's own order.
template<class I> I* plainItem(int id)
{
    I* item = nullptr;
    if constexpr (std::is_same_v<I, QTreeWidgetItem>) {
        item = new QTreeWidgetItem(QStringList { sortKey(id) });
        item->setData(0, idRole, id);
    } else {
        item = new I(sortKey(id));
        item->setData(idRole, id);
    }
    return item;
}

// Clicks the view's first header section, as a user sorts by it.
bool clickHeader(QAbstractItemView* view)
{
    auto* tree = qobject_cast<QTreeWidget*>(view);
    QHeaderView* header
        = tree ? tree->header() : static_cast<QTableWidget*>(view)->horizontalHeader();
    view->resize(300, 300);
    view->show();
    if (!QTest::qWaitForWindowExposed(view, tq::hangMs))
        return false;
    const QPoint at(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// Takes `step` on `view` from outside Lua: every step on a view of the
// toolkit's own items, the toolkit's steps on the script's view.
bool takeSortStep(QAbstractItemView* view, ViewKind kind, SortStep step)
{
    auto* list = qobject_cast<QListWidget*>(view);
    auto* tree = qobject_cast<QTreeWidget*>(view);
    auto* table = qobject_cast<QTableWidget*>(view);
    switch (step) {
    case SortStep::Fill:
        if (list) {
            for (int i = 0; i < sortedItems; ++i)
                list->addItem(plainItem<QListWidgetItem>(i));
        } else if (table) {
            for (int i = 0; i < sortedItems; ++i)
                table->setItem(i, 0, plainItem<QTableWidgetItem>(i));
        } else {
            QTreeWidgetItem* parent = plainItem<QTreeWidgetItem>(0);
            for (int j = sortedItems; j < sortedTotal(kind); ++j)
                parent->addChild(plainItem<QTreeWidgetItem>(j));
            tree->addTopLevelItem(parent);
            for (int i = 1; i < sortedItems; ++i)
                tree->addTopLevelItem(plainItem<QTreeWidgetItem>(i));
        }
        return true;
    case SortStep::Sorting:
        if (list)
            list->setSortingEnabled(true);
        else if (tree)
            tree->setSortingEnabled(true);
        else
            table->setSortingEnabled(true);
        return true;
    case SortStep::Sort:
        if (list)
            list->sortItems(Qt::AscendingOrder);
        else if (tree)
            tree->sortItems(0, Qt::DescendingOrder);
        else
            table->sortItems(0, Qt::AscendingOrder);
        return true;
    case SortStep::Click:
        return clickHeader(view);
    case SortStep::Change:
        for (const auto& [row, key] : sortChanges) {
            if (list)
                list->item(row)->setText(key);
            else if (tree)
                tree->topLevelItem(row)->setText(0, key);
            else
                table->item(row, 0)->setText(key);
        }
        return true;
    case SortStep::Events:
        return tq::passTimers(0);
    case SortStep::Flip:
        return true;
    }
    return false;
}

// Sorts after which the script turns its order round, and a sort after that.
const std::vector<SortRoute>& resortRoutes()
{
    using S = SortStep;
    static const std::vector<SortRoute> routes = {
        { "list sortItems", ViewKind::List, { S::Fill, S::Sort, S::Flip, S::Sort } },
        { "tree header click", ViewKind::Tree, { S::Fill, S::Sorting, S::Flip, S::Click } },
        { "tree delayed sort",
            ViewKind::Tree, { S::Sorting, S::Fill, S::Events, S::Flip, S::Fill, S::Events } },
        { "table sortItems", ViewKind::Table, { S::Fill, S::Sort, S::Flip, S::Sort } },
        { "table header click", ViewKind::Table, { S::Sorting, S::Fill, S::Flip, S::Click } },
    };
    return routes;
}

// The keys of the items that the view compares with each other, group by
// group: a list's, a table's column, a tree's top level and the children of
// each item that has some.
QList<QStringList> sortedKeys(QAbstractItemView* view)
{
    QList<QStringList> groups;
    if (auto* list = qobject_cast<QListWidget*>(view)) {
        QStringList keys;
        for (int i = 0; i < list->count(); ++i)
            keys << list->item(i)->text();
        groups << keys;
    } else if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
        QList<const QTreeWidgetItem*> parents { tree->invisibleRootItem() };
        while (!parents.isEmpty()) {
            const QTreeWidgetItem* parent = parents.takeFirst();
            QStringList keys;
            for (int c = 0; c < parent->childCount(); ++c) {
                keys << parent->child(c)->text(0);
                parents << parent->child(c);
            }
            if (!keys.isEmpty())
                groups << keys;
        }
    } else if (auto* table = qobject_cast<QTableWidget*>(view)) {
        QStringList keys;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0))
                keys << table->item(r, 0)->text();
        groups << keys;
    }
    return groups;
}

// The numbers of the view's items in the order it shows them: a tree's
// children after their parent, an empty cell as -1.
QList<int> sortedIds(QAbstractItemView* view)
{
    QList<int> ids;
    if (auto* list = qobject_cast<QListWidget*>(view)) {
        for (int i = 0; i < list->count(); ++i)
            ids << list->item(i)->data(idRole).toInt();
    } else if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tree->topLevelItem(i);
            ids << item->data(0, idRole).toInt();
            for (int c = 0; c < item->childCount(); ++c)
                ids << item->child(c)->data(0, idRole).toInt();
        }
    } else if (auto* table = qobject_cast<QTableWidget*>(view)) {
        for (int r = 0; r < table->rowCount(); ++r)
            ids << (table->item(r, 0) ? table->item(r, 0)->data(idRole).toInt() : -1);
    }
    return ids;
}

} // namespace

class TestLuaQList : public QObject
{
    Q_OBJECT
private slots:
    void comboFillsFromTables();
    void comboTextSignalsFollowTheirNewNames();
    void viewsApplyKeysAfterItems();
    void treeItemListsKeepOnlyTreeItems();
    void treeItemFormsAndTakeChildren();
    void tableHeadersAndRanges();
    void checkStateReadsBackWhatWasSet_data();
    void checkStateReadsBackWhatWasSet();
    void scriptableDataAnswersTheView();
    void itemsReachScriptsAsTheirOwnValues();
    void itemPropertiesThroughRoles();
    void scriptableSetDataSeesEveryChange();
    void scriptableLessSorts();
    void failingItemCodeEndsTheScriptCall_data();
    void failingItemCodeEndsTheScriptCall();
    void failureInPaintOutsideScriptCallsIsPrinted();
    void clonesOfScriptablePrototypeAnswerDefaults();
    void ownershipSequencesEndClean_data();
    void ownershipSequencesEndClean();
    void cellMovedBySortingStaysTheTables();
    void loopsAndHugeNumbersRaise_data();
    void loopsAndHugeNumbersRaise();
    void shownViewLeftToTheCloseCallsNoLua();
    void itemStaysWhileItChanges_data();
    void itemStaysWhileItChanges();
    void sortLeavesItsViewAlone_data();
    void sortLeavesItsViewAlone();
    void sortSurvivesAnyOrderItIsGiven_data();
    void sortSurvivesAnyOrderItIsGiven();
    void laterSortAsksTheScriptAgain_data();
    void laterSortAsksTheScriptAgain();
    void changedItemGoesWhereTheOrderOfItsChangePutsIt_data();
    void changedItemGoesWhereTheOrderOfItsChangePutsIt();
    void manyItemsSortAsTheToolkitSortsThem_data();
    void manyItemsSortAsTheToolkitSortsThem();
    void sortedViewAsksLittlePerInsertion_data();
    void sortedViewAsksLittlePerInsertion();
    void valuesOfEveryTypeSortByKind_data();
    void valuesOfEveryTypeSortByKind();
    void treeMethodsTakeOnlyItsOwnItems_data();
    void treeMethodsTakeOnlyItsOwnItems();
    void heldWidgetCycleIsRefused_data();
    void heldWidgetCycleIsRefused();
    void heldWidgetMovedOutIsLetGo_data();
    void heldWidgetMovedOutIsLetGo();
    void heldWidgetBelongsToOneHolder_data();
    void heldWidgetBelongsToOneHolder();
    void comboLineEditIsWritable();
    void comboLineEditReplacedWhileTyping_data();
    void comboLineEditReplacedWhileTyping();
    void sortingViewKeepsItsItemsWhileTheyChange_data();
    void sortingViewKeepsItsItemsWhileTheyChange();
    void collectedInItemCodeWaitsForTheToolkit_data();
    void collectedInItemCodeWaitsForTheToolkit();
    void viewKeepsItsItemsWhileTheToolkitWorksOnThem_data();
    void viewKeepsItsItemsWhileTheToolkitWorksOnThem();
    void otherItemsGoWhileTheToolkitWorksOnOne_data();
    void otherItemsGoWhileTheToolkitWorksOnOne();
    void viewKeepsItsItemsWhileAScriptChangesItsRows_data();
    void viewKeepsItsItemsWhileAScriptChangesItsRows();
    void finaliserInsideABindingLeavesItemsAlone_data();
    void finaliserInsideABindingLeavesItemsAlone();
    void viewCollectedInsideABindingStaysToItsEnd_data();
    void viewCollectedInsideABindingStaysToItsEnd();
    void viewKeepsItsWindowWhileItsItemsAnswer_data();
    void viewKeepsItsWindowWhileItsItemsAnswer();
    void itemsAnsweringTheToolkitLeaveTheCollectorAlone_data();
    void itemsAnsweringTheToolkitLeaveTheCollectorAlone();
};

void TestLuaQList::comboFillsFromTables()
{
    Script s;
    QCOMPARE(s.run("c = ComboBox{ {'a', 'b', 'c'}, currentIndex = 1 }\n"
                   "d = ComboBox{ items = {'x', 5, 'y'} }\n"
                   "e = ComboBox()\n"
                   "e:addItems{ alpha = 7 }\n"
                   "held, search = e:itemData(0), e:findData(7)\n"
                   "e:addItem('z', 7)\n"
                   "found = e:findData(7)\n"
                   "e:insertItems(1, { k = 'v' })\n"
                   "caseless = e:findText('ALPHA')\n"
                   "flagged = e:findText('ALPHA', 8)"),
        QString());
    QCOMPARE(s.text("c.currentText"), QString("b"));
    QCOMPARE(s.text("d.count"), QString("2"));
    QCOMPARE(s.text("held"), QString("7"));
    QCOMPARE(s.text("search"), QString("-1"));
    QCOMPARE(s.text("found"), QString("1"));
    QCOMPARE(s.text("e:itemText(1)"), QString("v"));
    QCOMPARE(s.text("caseless"), QString("-1"));
    // Match flags cross as their integer: 8 compares the text without case.
    QCOMPARE(s.text("flagged"), QString("0"));
    // Role 32 is the user role, as scripts have always numbered it.
    QCOMPARE(s.text("e:itemData(2, 32) == e:itemData(2)"), QString("true"));
    QCOMPARE(s.run("e:setItemData(0, 'd', 33)"), QString());
    QCOMPARE(s.text("e:itemData(0, 33) .. e:findData('d', 33)"), QString("d0"));
    QVERIFY(s.run("e:addItem(5)").contains("No matching overload"));
    // The line edit of an editable combo box.
    QCOMPARE(s.text("e.lineEdit"), QString("nil:"));
    QCOMPARE(s.run("e.editable = true; e.currentText = 'typed'"), QString());
    QCOMPARE(s.text("e.lineEdit ~= nil and e.currentText"), QString("typed"));
}

void TestLuaQList::comboTextSignalsFollowTheirNewNames()
{
    Script s;
    QCOMPARE(s.run("c = ComboBox{ {'a', 'b'} }\n"
                   "got = {}\n"
                   "c.activatedString = function(t) got.activated = t end\n"
                   "c.currentIndexChangedString = function(t) got.changed = t end\n"
                   "c.highlightedString = function(t) got.highlighted = t end\n"
                   "c.activated = function(i) got.index = i end"),
        QString());
    auto* combo = s.object<QComboBox>("c");
    QVERIFY(combo);
    emit combo->textActivated("b");
    emit combo->activated(1);
    emit combo->textHighlighted("a");
    combo->setCurrentIndex(1);
    QCOMPARE(s.text("got.activated"), QString("b"));
    QCOMPARE(s.text("got.index"), QString("1"));
    QCOMPARE(s.text("got.highlighted"), QString("a"));
    QCOMPARE(s.text("got.changed"), QString("b"));
    QCOMPARE(s.text("type(c.activatedString)"), QString("function"));
}

void TestLuaQList::viewsApplyKeysAfterItems()
{
    Script s;
    QCOMPARE(s.run("lw = ListWidget{ {'a', 'b'}, currentRow = 1, other = { k = 'c' } }\n"
                   "tw = TreeWidget{ header = {'A', 'B'}, columnCount = 1 }\n"
                   "t = TableWidget{ hHeader = {'a', 'b'}, columnCount = 2, rowCount = 2,"
                   " verticalheader = {'r1', 5, 'r2'} }\n"
                   "u = TableWidget{ vorizontalHeader = {'x'}, columnCount = 1 }\n"
                   "v = TableWidget{ horizontalHeader = {'x'}, columnCount = 1 }"),
        QString());
    auto* list = s.object<QListWidget>("lw");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(list->item(2)->text(), QString("c"));
    auto* tree = s.object<QTreeWidget>("tw");
    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(tree->headerItem()->text(1), QString("B"));
    QCOMPARE(s.text("t.hHeader[2] .. t.vHeader[2]"), QString("br2"));
    QCOMPARE(s.text("u.horizontalHeader[1]"), QString("x"));
    QCOMPARE(s.text("v.horizontalHeader[1]"), QString(""));
    QVERIFY(s.run("return t:currentRow()").contains("attempt to call"));
    QCOMPARE(s.text("t.currentRow"), QString("-1"));
}

void TestLuaQList::treeItemListsKeepOnlyTreeItems()
{
    Script s;
    QCOMPARE(s.run("class 'Mine' (TreeWidgetItem)\n"
                   "function Mine:__init() TreeWidgetItem.__init(self) end\n"
                   "tw = TreeWidget()\n"
                   "a, b, c = TreeWidgetItem({'a'}), TreeWidgetItem({'b'}), TreeWidgetItem({'c'})\n"
                   "m = Mine()\n"
                   "tw:addTopLevelItems({a, 'x', {b}, m, c})\n"
                   "tw:addTopLevelItems({})\n"
                   "a:insertChildren(0, 'x')"),
        QString());
    QCOMPARE(s.text("tw:topLevelItemCount()"), QString("2"));
    QCOMPARE(s.text("tw:topLevelItem(1):text(0)"), QString("c"));
    QVERIFY(s.run("tw:addTopLevelItems('x')").contains("No matching overload"));
    // Items placed by a list belong to the tree: the values may go.
    QCOMPARE(s.run("a, c = nil, nil; collectgarbage(); collectgarbage()"), QString());
    QCOMPARE(s.text("tw:topLevelItem(0):text(0)"), QString("a"));
}

void TestLuaQList::treeItemFormsAndTakeChildren()
{
    Script s;
    QCOMPARE(s.run("x = TreeWidgetItem{'Name', 'Size', expanded = true}\n"
                   "p = TreeWidgetItem('abc')\n"
                   "it = TreeWidgetItem()\n"
                   "c1, c2, c3 = TreeWidgetItem(it), TreeWidgetItem(it), TreeWidgetItem(it)\n"
                   "c1:setText(0, 'one'); c3:setText(0, 'three')\n"
                   "taken = it:takeChildren()\n"
                   "none = TreeWidgetItem():takeChildren()\n"
                   "it{ EXPANDED = true, flags = 33 }"),
        QString());
    QCOMPARE(s.text("x:text(0) .. x:text(1)"), QString("NameSize"));
    QCOMPARE(s.text("x.expanded"), QString("false"));
    QCOMPARE(s.text("p.type .. p:text(0)"), QString("0"));
    QCOMPARE(s.text("#taken .. taken[1]:text(0) .. taken[3]:text(0)"), QString("3onethree"));
    QCOMPARE(s.text("rawequal(taken[2], c2)"), QString("true"));
    QCOMPARE(s.text("it:childCount() + #none"), QString("0"));
    QCOMPARE(s.text("it.flags"), QString("33"));
    // Taken children are their values' again: dropping them frees them.
    QCOMPARE(s.run("taken, c1, c2, c3 = nil; collectgarbage(); collectgarbage()"), QString());
}

void TestLuaQList::tableHeadersAndRanges()
{
    Script s;
    QCOMPARE(s.run("t = TableWidget(3, 2)\n"
                   "t.hHeader = {'a', 'b'}\n"
                   "r = TableWidgetSelectionRange(1, 2, 3, 5)\n"
                   "t:setRangeSelected(TableWidgetSelectionRange(0, 0, 1, 1), true)\n"
                   "sel = t:selectedRanges()\n"
                   "e = TableWidget(5)\n"
                   "plain = TableWidgetItem(true)\n"
                   "it = TableWidgetItem{ text = 'a' }\n"
                   "it.checkState = 2"),
        QString());
    QCOMPARE(s.text("t.hHeader[1] .. t.hHeader[2]"), QString("ab"));
    QCOMPARE(s.text("#TableWidget().hHeader"), QString("0"));
    QCOMPARE(s.text("r.row .. r.column"), QString("34"));
    QCOMPARE(s.text("#sel .. sel[1].bottom"), QString("11"));
    QCOMPARE(s.text("e.rowCount"), QString("0"));
    QCOMPARE(s.text("plain.type .. it.type .. it.text"), QString("00a"));
    QCOMPARE(s.text("it.checkState"), QString("2"));
    QCOMPARE(s.text("t.itemPrototype"), QString("nil:"));
}

void TestLuaQList::checkStateReadsBackWhatWasSet_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("state");
    for (const char* item : { "ListWidgetItem('a')", "TableWidgetItem('a')" }) {
        for (const char* state : { "1", "2147483647", "-2147483648" })
            QTest::addRow("%s = %s", item, state) << item << state;
    }
}

// An item keeps whatever number a script gave as its check state, also one
// that names no state; reading it back must not take it for a state.
void TestLuaQList::checkStateReadsBackWhatWasSet()
{
    QFETCH(QString, item);
    QFETCH(QString, state);
    Script s;
    QCOMPARE(s.run("it = " + item + " it.checkState = " + state), QString());
    QCOMPARE(s.text("it.checkState"), state);
}

void TestLuaQList::scriptableDataAnswersTheView()
{
    Script s;
    QCOMPARE(s.run("class 'X' (TreeWidgetItem)\n"
                   "function X:__init(t) TreeWidgetItem.__init(self, t) end\n"
                   "function X:data(c, r) if r == 0 then return 'x' end"
                   " return TreeWidgetItem.data(self, c, r) end\n"
                   "class 'N' (ListWidgetItem)\n"
                   "function N:__init() ListWidgetItem.__init(self) end\n"
                   "function N:data(r) end\n"
                   "tw = TreeWidget{ columnCount = 3 }\n"
                   "x = X({'a', 'b', 'c'})\n"
                   "tw:addTopLevelItem(x)\n"
                   "n = N()\n"
                   "plain = TreeWidgetItem()\n"
                   "plain:setData(0, 0, 'abc')"),
        QString());
    auto* tree = s.object<QTreeWidget>("tw");
    for (int c = 0; c < 3; ++c)
        QCOMPARE(tree->topLevelItem(0)->text(c), QString("x"));
    QCOMPARE(s.text("x:text(2)"), QString("x"));
    // The base member is the toolkit's own.
    QCOMPARE(s.text("TreeWidgetItem.data(x, 1, 0)"), QString("b"));
    QCOMPARE(s.text("plain:data(0, 0) .. plain:text(0)"), QString("abcabc"));
    // Nothing answered is a held nil, no empty value.
    luabind::object n = s.eval("n");
    auto* item = luabind::object_cast<QListWidgetItem*>(n);
    QVERIFY(item->data(0).isValid());
    QCOMPARE(item->data(0).metaType(), QMetaType::fromType<QLuaHeldValue>());
}

void TestLuaQList::itemsReachScriptsAsTheirOwnValues()
{
    Script s;
    QCOMPARE(s.run("class 'I' (ListWidgetItem)\n"
                   "function I:__init(t) ListWidgetItem.__init(self, t) end\n"
                   "function I:data(r) if r == 0 then return 'mine' end"
                   " return ListWidgetItem.data(self, r) end\n"
                   "lw = ListWidget{ {'t1'} }\n"
                   "lw:addItem(I('x'))\n"
                   "collectgarbage(); collectgarbage()\n"
                   "lw.itemClicked = function(it) got = it end\n"
                   "tw = TreeWidget{ columnCount = 3 }\n"
                   "TreeWidgetItem(tw, {'a'})\n"
                   "tw.itemClicked = function(it, c) tgot = it:text(0) .. c end\n"
                   "t = TableWidget(2, 2); t:setItem(1, 0, TableWidgetItem('cell'))\n"
                   "t.currentRowChanged = function(r, c, pr, pc) row = r end\n"
                   "t.currentTextChanged = function(cur, prev) txt = cur and cur.text end"),
        QString());
    auto* list = s.object<QListWidget>("lw");
    emit list->itemClicked(list->item(1));
    // A view keeps a scriptable item's value, with its methods, alive.
    QCOMPARE(s.text("got.text"), QString("mine"));
    QCOMPARE(s.text("rawequal(got, lw:item(1))"), QString("true"));
    QCOMPARE(s.text("rawequal(lw:item(0), lw:item(0))"), QString("false"));
    QCOMPARE(s.run("lw:item(1).selected = true"), QString());
    QCOMPARE(s.text("rawequal(lw:selectedItems()[1], got)"), QString("true"));
    QCOMPARE(s.text("#lw:findItems('t', 1) .. #lw:findItems('T1', 0) .. #lw:findItems('t1', 0)"),
        QString("101"));
    QCOMPARE(s.text("#lw:findItems('zz', 0) .. got.row .. lw:row(got)"), QString("011"));
    auto* tree = s.object<QTreeWidget>("tw");
    emit tree->itemClicked(tree->topLevelItem(0), 2);
    QCOMPARE(s.text("tgot"), QString("a2"));
    // The table's two undeclared names follow the current cell and item.
    QCOMPARE(s.run("t:setCurrentCell(1, 0)"), QString());
    QCOMPARE(s.text("row .. txt"), QString("1cell"));
}

void TestLuaQList::itemPropertiesThroughRoles()
{
    Script s;
    QCOMPARE(s.run("it = ListWidgetItem('a')\n"
                   "it.hidden = true; it.selected = true\n"
                   "it.backgroundColor = Color(255, 0, 0)\n"
                   "it.textColor = Color(0, 0, 255)\n"
                   "it{ toolTip = 'tip', textAlignment = 4, flags = 33 }\n"
                   "ti = TreeWidgetItem()\n"
                   "ti:setBackgroundColor(1, Color(0, 255, 0))\n"
                   "bi = TableWidgetItem{ text = 'b' }"),
        QString());
    QCOMPARE(s.text("tostring(it.hidden) .. tostring(it.selected)"), QString("falsefalse"));
    auto* item = luabind::object_cast<QListWidgetItem*>(s.eval("it"));
    QCOMPARE(item->data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    QCOMPARE(item->foreground().color(), QColor(Qt::blue));
    QCOMPARE(item->toolTip(), QString("tip"));
    QCOMPARE(item->data(Qt::TextAlignmentRole).toInt(), 4);
    QCOMPARE(s.text("it.flags .. it.type .. it.row"), QString("330-1"));
    auto* tree = luabind::object_cast<QTreeWidgetItem*>(s.eval("ti"));
    QCOMPARE(tree->background(1).color(), QColor(Qt::green));
    QCOMPARE(s.text("bi.type .. bi:data(0) .. bi.row"), QString("0b-1"));
}

void TestLuaQList::scriptableSetDataSeesEveryChange()
{
    Script s;
    QCOMPARE(s.run("class 'S' (TreeWidgetItem)\n"
                   "function S:__init() TreeWidgetItem.__init(self) end\n"
                   "function S:setData(c, r, v) got = { same = rawequal(self, it), c = c, r = r, v = v } end\n"
                   "it = S()\n"
                   "it:setText(0, 'abc')\n"
                   "first = got\n"
                   "it:setCheckState(0, 2)\n"
                   "class 'L' (ListWidgetItem)\n"
                   "function L:__init() ListWidgetItem.__init(self) end\n"
                   "function L:setData(r, v) lgot = r .. ':' .. tostring(v) end\n"
                   "li = L()\n"
                   "li.checkState = 2"),
        QString());
    QCOMPARE(s.text("it:text(0)"), QString(""));
    QCOMPARE(s.text("tostring(first.same) .. first.c .. first.r .. first.v"), QString("true00abc"));
    QCOMPARE(s.text("got.c .. got.r .. got.v"), QString("0102"));
    QCOMPARE(s.text("lgot"), QString("10:2"));
}

void TestLuaQList::scriptableLessSorts()
{
    Script s;
    QCOMPARE(s.run("class 'R' (ListWidgetItem)\n"
                   "function R:__init(t) ListWidgetItem.__init(self, t) end\n"
                   "function R:__lt(o) seenView = o.listWidget; return self.text > o.text end\n"
                   "lw = ListWidget()\n"
                   "for _, t in ipairs{'b', 'c', 'a'} do lw:addItem(R(t)) end\n"
                   "lw:sortItems()\n"
                   "class 'T' (TreeWidgetItem)\n"
                   "function T:__init(t) TreeWidgetItem.__init(self, t) end\n"
                   "function T:__lt(o) return self:text(0) < o:text(0) end\n"
                   "tw = TreeWidget()\n"
                   "for _, t in ipairs{'b', 'c', 'a'} do tw:addTopLevelItem(T({t})) end\n"
                   "tw:sortItems(0, 1)"),
        QString());
    auto* list = s.object<QListWidget>("lw");
    QCOMPARE(list->item(0)->text() + list->item(1)->text() + list->item(2)->text(), QString("cba"));
    QCOMPARE(s.text("seenView"), QString("nil:"));
    auto* tree = s.object<QTreeWidget>("tw");
    QCOMPARE(tree->topLevelItem(0)->text(0) + tree->topLevelItem(2)->text(0), QString("ca"));
}

void TestLuaQList::failingItemCodeEndsTheScriptCall_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    const QString lessNumber = "class 'R' (ListWidgetItem)\n"
                               "function R:__init(t) ListWidgetItem.__init(self, t) end\n"
                               "function R:__lt(o) return 1 end\n";
    QTest::newRow("__lt answers a number") << lessNumber + "lw = ListWidget()\n"
                                                          "lw:addItem(R('a')); lw:addItem(R('b'))\n"
                                                          "lw:sortItems()"
                                           << "unable to make cast";
    QTest::newRow("__lt raises while a sorting list inserts")
        << "class 'R' (ListWidgetItem)\n"
           "function R:__init(t) ListWidgetItem.__init(self, t) end\n"
           "function R:__lt(o) error('no order') end\n"
           "lw = ListWidget{ sortingEnabled = true }\n"
           "lw:addItem(R('a'))\n"
           "lw:addItem(R('b'))"
        << "no order";
    QTest::newRow("setData raises in setText") << "class 'S' (TreeWidgetItem)\n"
                                                  "function S:__init() TreeWidgetItem.__init(self) end\n"
                                                  "function S:setData(c, r, v) error('refused') end\n"
                                                  "S():setText(0, 'x')"
                                               << "refused";
    QTest::newRow("data raises in a property") << "class 'D' (TableWidgetItem)\n"
                                                  "function D:__init() TableWidgetItem.__init(self) end\n"
                                                  "function D:data(r) error('no data') end\n"
                                                  "local x = D().text"
                                               << "no data";
}

void TestLuaQList::failingItemCodeEndsTheScriptCall()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    Script s;
    const QString error = s.run(script);
    QVERIFY2(error.contains(message), qPrintable(error));
    // Raised once: the next call runs clean.
    QCOMPARE(s.run("local l = ListWidget(); l:sortItems()"), QString());
}

void TestLuaQList::failureInPaintOutsideScriptCallsIsPrinted()
{
    Script s;
    QCOMPARE(s.run("class 'P' (ListWidgetItem)\n"
                   "function P:__init(t) ListWidgetItem.__init(self, t) end\n"
                   "function P:data(r) if r == 0 then error('paint failed') end end\n"
                   "lw = ListWidget(); lw:addItem(P('a')); lw:show()"),
        QString());
    auto* list = s.object<QListWidget>("lw");
    // The list lays its items out from the event loop. No call of the script
    // runs: the script messages show the failure, once, and the script's
    // next call is clean.
    QScriptManager::scriptMsgs.clear();
    QCoreApplication::processEvents();
    list->grab();
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    QVERIFY(QScriptManager::scriptMsgs.at(0).text.contains("paint failed"));
    QCOMPARE(s.run("lw:sortItems()"), QString());
    QScriptManager::scriptMsgs.clear();
}

void TestLuaQList::clonesOfScriptablePrototypeAnswerDefaults()
{
    Script s;
    QCOMPARE(s.run("class 'Q' (TableWidgetItem)\n"
                   "function Q:__init(t) TableWidgetItem.__init(self, t) end\n"
                   "function Q:data(r) if r == 0 then return 'proto' end end\n"
                   "t = TableWidget(2, 2)\n"
                   "p = Q('p')\n"
                   "t.itemPrototype = p\n"
                   "t.itemPrototype = p\n"
                   "t.hHeader = {'h1', 'h2'}"),
        QString());
    QCOMPARE(s.text("rawequal(t.itemPrototype, p)"), QString("true"));
    QCOMPARE(s.text("t.hHeader[1] .. t.hHeader[2]"), QString("h1h2"));
    QCOMPARE(s.text("t:horizontalHeaderItem(0).type"), QString("0"));
}

void TestLuaQList::ownershipSequencesEndClean_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("after");
    auto raises = [](const QString& use) {
        return QString("not pcall(function() return %1 end)").arg(use);
    };
    QTest::newRow("list item made in a list, list cleared")
        << "lw = ListWidget(); it = ListWidgetItem('a', lw); lw:clear()" << "" << "ok = " + raises("it.text");
    QTest::newRow("list item made in a list outlives its value")
        << "lw = ListWidget(); ListWidgetItem('a', lw); collectgarbage(); collectgarbage()" << ""
        << "ok = lw:item(0).text == 'a'";
    QTest::newRow("child whose parent's value goes first")
        << "p = TreeWidgetItem({'p'}); c = TreeWidgetItem(p); p = nil\n"
           "collectgarbage(); collectgarbage()"
        << "" << "ok = " + raises("c:text(0)");
    QTest::newRow("addChildren, tree deleted from C++")
        << "tw = TreeWidget(); a = TreeWidgetItem({'a'}); tw:addTopLevelItem(a)\n"
           "k = TreeWidgetItem({'k'}); a:addChildren({k})"
        << "tw" << "ok = " + raises("k:text(0)") + " and " + raises("a:text(0)");
    QTest::newRow("the same header twice")
        << "tw = TreeWidget(); h = TreeWidgetItem({'H'}); tw.headerItem = h; tw.headerItem = h"
        << "" << "ok = tw.headerItem:text(0) == 'H' and rawequal(tw.headerItem, h)";
    QTest::newRow("tree item held elsewhere cannot become the header")
        << "tw = TreeWidget(); a = TreeWidgetItem(tw, {'a'}); b = TreeWidgetItem(a)" << ""
        << "ok = not pcall(function() tw.headerItem = a end)"
           " and not pcall(function() tw:setHeaderItem(b) end) and tw:topLevelItem(0):text(0) == 'a'";
    QTest::newRow("a new header frees the old one")
        << "tw = TreeWidget(); h = TreeWidgetItem({'H'}); tw:setHeaderItem(h)\n"
           "tw:setHeaderItem(TreeWidgetItem({'G'}))"
        << "" << "ok = " + raises("h:text(0)");
    QTest::newRow("itemPrototype, table deleted from C++")
        << "t = TableWidget(2, 2); p = TableWidgetItem('p'); t.itemPrototype = p" << "t"
        << "ok = " + raises("p.text");
    QTest::newRow("taken list item dropped")
        << "lw = ListWidget{ {'a', 'b'} }; x = lw:takeItem(0); x.text = 'z'" << ""
        << "ok = x.text == 'z' and lw.count == 1; x = nil";
    QTest::newRow("taken header labels dropped")
        << "t = TableWidget(1, 2); t.hHeader = {'a', 'b'}; h = t:takeHorizontalHeaderItem(0)" << ""
        << "ok = h.text == 'a'; h = nil";
    QTest::newRow("scriptable item taken back and dropped")
        << "class 'M' (TreeWidgetItem)\n"
           "function M:__init() TreeWidgetItem.__init(self) end\n"
           "tw = TreeWidget(); tw:addTopLevelItem(M()); collectgarbage()\n"
           "m = tw:takeTopLevelItem(0)"
        << "" << "ok = m.treeWidget == nil; m = nil";
    QTest::newRow("cell removed with its row")
        << "t = TableWidget(2, 2); a = TableWidgetItem('a'); t:setItem(0, 0, a); t:removeRow(0)"
        << "" << "ok = " + raises("a.text");
    QTest::newRow("cell replaced by setItem")
        << "t = TableWidget(2, 2); b = TableWidgetItem('b'); t:setItem(0, 0, b)\n"
           "t:setItem(0, 0, TableWidgetItem('c'))"
        << "" << "ok = " + raises("b.text") + " and t:item(0, 0).text == 'c'";
    QTest::newRow("cells of a cleared table")
        << "t = TableWidget(1, 1); t:setItem(0, 0, TableWidgetItem('c')); c = t:item(0, 0); t:clear()"
        << "" << "ok = " + raises("c.text");
    QTest::newRow("cell outside the table stays the script's")
        << "t = TableWidget(1, 1); a = TableWidgetItem('a'); t:setItem(5, 5, a)" << "t"
        << "ok = a.tableWidget == nil and a.text == 'a'";
    QTest::newRow("cell held elsewhere is refused")
        << "t, u = TableWidget(1, 1), TableWidget(1, 1); a = TableWidgetItem('a'); t:setItem(0, 0, a)"
        << ""
        << "ok = not pcall(function() u:setItem(0, 0, a) end)"
           " and not pcall(function() u.itemPrototype = a end)"
           " and not pcall(function() u:setHorizontalHeaderItem(0, a) end)";
    QTest::newRow("table-made widget with a parent, parent deleted first")
        << "p = Widget(); l = ListWidget{ {'a'} }; l.parent = p; it = l:item(0)" << "p"
        << "ok = " + raises("it.text");
    QTest::newRow("invisible root checked against its tree")
        << "tw = TreeWidget(); r = tw.invisibleRootItem; r:addChild(TreeWidgetItem({'a'}))" << "tw"
        << "ok = " + raises("r:childCount()");
}

void TestLuaQList::ownershipSequencesEndClean()
{
    QFETCH(QString, before);
    QFETCH(QString, deleted);
    QFETCH(QString, after);
    Script s;
    QCOMPARE(s.run(before), QString());
    if (!deleted.isEmpty()) {
        QPointer<QWidget> widget = s.object<QWidget>(deleted);
        QVERIFY(widget);
        delete widget.data();
    }
    QCOMPARE(s.run(after), QString());
    QCOMPARE(s.text("ok"), QString("true"));
    QCOMPARE(s.run("collectgarbage(); collectgarbage()"), QString());
    s.close();
}

void TestLuaQList::cellMovedBySortingStaysTheTables()
{
    Script s;
    QCOMPARE(s.run("t = TableWidget(3, 1); t:setItem(0, 0, TableWidgetItem('m'))"), QString());
    s.object<QTableWidget>("t")->setSortingEnabled(true);
    QCOMPARE(s.run("b = TableWidgetItem('b'); t:setItem(2, 0, b)"), QString());
    QCOMPARE(s.text("b.row ~= 2 and t:item(b.row, 0).text"), QString("b"));
    QCOMPARE(s.run("b = nil; collectgarbage(); collectgarbage()"), QString());
    QCOMPARE(s.text("t:findItems('b', 0)[1].text"), QString("b"));
}

void TestLuaQList::loopsAndHugeNumbersRaise_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("child of itself") << "a = TreeWidgetItem(); a:addChild(a)" << "child of itself";
    QTest::newRow("child of its child")
        << "a, b = TreeWidgetItem(), TreeWidgetItem(); a:addChild(b); b:addChild(a)" << "descendant";
    QTest::newRow("insertChild of a grandparent")
        << "a = TreeWidgetItem(); b = TreeWidgetItem(a); c = TreeWidgetItem(b); c:insertChild(0, a)"
        << "descendant";
    QTest::newRow("addChildren of itself") << "a = TreeWidgetItem(); a:addChildren({a})" << "itself";
    QTest::newRow("far column") << "it = TreeWidgetItem(); it:setText(100000000, 'x')" << "beyond";
    QTest::newRow("column count") << "tw = TreeWidget(); tw.columnCount = 100000" << "out of range";
    QTest::newRow("column count key") << "tw = TreeWidget{ columnCount = -1 }" << "out of range";
    QTest::newRow("table size") << "t = TableWidget(100000, 100000)" << "too large";
    QTest::newRow("negative rows") << "t = TableWidget(); t.rowCount = -1" << "negative";
    QTest::newRow("columns of a large table")
        << "t = TableWidget(10000, 10); t.columnCount = 2000" << "too large";
    QTest::newRow("inserted column beyond the cells")
        << "t = TableWidget(1000000, 10); t:insertColumn(0)" << "too large";
    // A deep chain would end the process when it is deleted, recursively.
    QTest::newRow("chain of constructors")
        << "top = TreeWidgetItem(); it = top; for i = 1, 60000 do it = TreeWidgetItem(it) end"
        << "deeper than";
    QTest::newRow("chain of addChild")
        << "top = TreeWidgetItem(); it = top\n"
           "for i = 1, 60000 do local c = TreeWidgetItem(); it:addChild(c); it = c end"
        << "deeper than";
    QTest::newRow("deep branch under a deep item")
        << "function chain(n) local top = TreeWidgetItem(); local it = top\n"
           "  for i = 1, n do it = TreeWidgetItem(it) end; return top, it end\n"
           "a, aEnd = chain(600); b = chain(600); aEnd:insertChildren(0, {b})"
        << "deeper than";
    QTest::newRow("deep branch by addChildren")
        << "function chain(n) local top = TreeWidgetItem(); local it = top\n"
           "  for i = 1, n do it = TreeWidgetItem(it) end; return top, it end\n"
           "a, aEnd = chain(600); b = chain(600); aEnd:addChildren({b})"
        << "deeper than";
    QTest::newRow("selection range of every row")
        << "x = TableWidgetSelectionRange(-2^31, -2^31, 2^31 - 1, 2^31 - 1).row"
        << "too large";
    QTest::newRow("selection range of too many columns")
        << "x = TableWidgetSelectionRange(0, -1, 0, 2^31 - 1)"
        << "too large";
}

void TestLuaQList::loopsAndHugeNumbersRaise()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    Script s;
    const QString error = s.run(script);
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestLuaQList::shownViewLeftToTheCloseCallsNoLua()
{
    Script s;
    QCOMPARE(s.run("class 'C' (ListWidgetItem)\n"
                   "function C:__init(t) ListWidgetItem.__init(self, t) end\n"
                   "function C:data(r) countCall(); return ListWidgetItem.data(self, r) end\n"
                   "function C:__lt(o) countCall(); return false end\n"
                   "lw = ListWidget()\n"
                   "for i = 1, 20 do lw:addItem(C('i' .. i)) end\n"
                   "mine = C('mine')\n"
                   "t = TableWidget(2, 2); t:setItem(0, 0, TableWidgetItem('x'))\n"
                   "lw:show(); t:show()"),
        QString());
    QPointer<QListWidget> list = s.object<QListWidget>("lw");
    QCoreApplication::processEvents();
    list->grab();
    QVERIFY(luaCalls > 0);
    const int before = luaCalls;
    s.close();
    QCOMPARE(luaCalls, before);
    QVERIFY(list.isNull());
}

void TestLuaQList::itemStaysWhileItChanges_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("tried"); // what the handler tried
    QTest::addColumn<QString>("kept"); // what still answers once the call is over
    QTest::addColumn<QString>("view"); // the view kept its items, as a Lua expression
    QTest::newRow("list item text") << "lw = ListWidget(); it = ListWidgetItem('a', lw)\n"
                                       "lw.itemChanged = function() lw:clear() end; it.text = 'b'"
                                    << "clear"
                                    << "it.text"
                                    << "lw.count == 1";
    QTest::newRow("list item check state")
        << "lw = ListWidget(); it = ListWidgetItem('a', lw)\n"
           "lw.itemChanged = function() lw:clear() end; it.checkState = 2"
        << "clear"
        << "it.text"
        << "lw.count == 1";
    QTest::newRow("tree item text")
        << "tw = TreeWidget(); it = TreeWidgetItem(tw, {'a'})\n"
           "tw.itemChanged = function() tw:clear() end; it:setText(0, 'b')"
        << "clear"
        << "it:text(0)"
        << "tw:topLevelItemCount() == 1";
    QTest::newRow("tree item check state")
        << "tw = TreeWidget(); p = TreeWidgetItem(tw, {'p'}); it = TreeWidgetItem(p, {'a'})\n"
           "tw.itemChanged = function() tw:clear() end; it:setCheckState(0, 2)"
        << "clear"
        << "it:text(0)"
        << "tw:topLevelItemCount() == 1";
    QTest::newRow("tree item data")
        << "tw = TreeWidget(); it = TreeWidgetItem(tw, {'a'})\n"
           "tw.itemChanged = function() tw:clear() end; it:setData(0, 0, 'b')"
        << "clear"
        << "it:text(0)"
        << "tw:topLevelItemCount() == 1";
    QTest::newRow("table item text, row removed")
        << "t = TableWidget(2, 2); it = TableWidgetItem('a'); t:setItem(0, 0, it)\n"
           "t.cellChanged = function() t:removeRow(0) end; it.text = 'b'"
        << "removeRow"
        << "it.text"
        << "t.rowCount == 2";
    QTest::newRow("table item check state, row removed")
        << "t = TableWidget(2, 2); it = TableWidgetItem('a'); t:setItem(0, 0, it)\n"
           "t.cellChanged = function() t:removeRow(0) end; it.checkState = 2"
        << "removeRow"
        << "it.text"
        << "t.rowCount == 2";
    QTest::newRow("scripted setData clears its list")
        << "class 'C' (ListWidgetItem)\n"
           "function C:__init(t) ListWidgetItem.__init(self, t) end\n"
           "function C:setData(r, v) lw:clear() end\n"
           "lw = ListWidget(); it = C('a'); lw:addItem(it); it.text = 'b'"
        << "clear"
        << "it.text"
        << "lw.count == 1";
    QTest::newRow("setItem, row removed")
        << "t = TableWidget(2, 2); t.cellChanged = function() t:removeRow(0) end\n"
           "it = TableWidgetItem('a'); t:setItem(0, 0, it)"
        << "removeRow"
        << "it.text"
        << "t.rowCount == 2";
}

// A handler of the view's signals, or the item's own Lua setData, runs
// while the toolkit is inside the change of the item and goes on with it
// afterwards: a deletion of the view's items there raises, naming what was
// tried, and the item and its view stay.
void TestLuaQList::itemStaysWhileItChanges()
{
    QFETCH(QString, script);
    QFETCH(QString, tried);
    QFETCH(QString, kept);
    QFETCH(QString, view);
    Script s;
    const QString error = s.run(script);
    const QString refused = tried
        + ": the view cannot change its items while the toolkit works on them";
    QVERIFY2(error.contains(refused), qPrintable(error));
    QCOMPARE(s.text(QString("pcall(function() return %1 end)").arg(kept)), QString("true"));
    QCOMPARE(s.text(view), QString("true"));
    QCOMPARE(s.run("collectgarbage(); collectgarbage()"), QString());
    s.close();
}

void TestLuaQList::sortLeavesItsViewAlone_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("intact"); // true when the view kept its items
    const QString list = "class 'R' (ListWidgetItem)\n"
                         "function R:__init(t) ListWidgetItem.__init(self, t) end\n";
    const QString tree = "class 'T' (TreeWidgetItem)\n"
                         "function T:__init(t) TreeWidgetItem.__init(self, t) end\n";
    const QString table = "class 'B' (TableWidgetItem)\n"
                          "function B:__init(t) TableWidgetItem.__init(self, t) end\n";
    QTest::newRow("list cleared by sortItems") << list
            + "function R:__lt(o) lw:clear(); return false end\n"
              "lw = ListWidget(); lw:addItem(R('b')); lw:addItem(R('a')); lw:sortItems()"
                                               << "lw.count == 2";
    QTest::newRow("list cleared by a sorted insert") << list
            + "function R:__lt(o) lw:clear(); return false end\n"
              "lw = ListWidget{ sortingEnabled = true }; lw:addItem(R('b')); lw:addItem(R('a'))"
                                                     << "lw.count == 2";
    QTest::newRow("list item taken by sortItems") << list
            + "function R:__lt(o) lw:takeItem(0); return false end\n"
              "lw = ListWidget(); lw:addItem(R('b')); lw:addItem(R('a')); lw:sortItems(1)"
                                                  << "lw.count == 2";
    QTest::newRow("list item renamed by sortItems")
        << list
            + "function R:__lt(o) self.text = 'z'; return false end\n"
              "lw = ListWidget(); lw:addItem(R('b')); lw:addItem(R('a')); lw:sortItems()"
        << "lw.count == 2 and lw:item(0).text ~= 'z' and lw:item(1).text ~= 'z'";
    QTest::newRow("list grown by sortItems") << list
            + "function R:__lt(o) lw:addItem('c'); return false end\n"
              "lw = ListWidget(); lw:addItem(R('b')); lw:addItem(R('a')); lw:sortItems()"
                                             << "lw.count == 2";
    QTest::newRow("tree cleared by sortItems") << tree
            + "function T:__lt(o) tw:clear(); return false end\n"
              "tw = TreeWidget(); tw:addTopLevelItem(T({'b'})); tw:addTopLevelItem(T({'a'}))\n"
              "tw:sortItems(0, 0)"
                                               << "tw:topLevelItemCount() == 2";
    QTest::newRow("tree child taken by sortItems") << tree
            + "function T:__lt(o) p:takeChild(0); return false end\n"
              "tw = TreeWidget(); p = TreeWidgetItem(tw, {'p'})\n"
              "p:addChild(T({'b'})); p:addChild(T({'a'})); tw:sortItems(0, 0)"
                                                   << "p:childCount() == 2";
    QTest::newRow("table row removed by sortItems") << table
            + "function B:__lt(o) t:removeRow(0); return false end\n"
              "t = TableWidget(2, 1); t:setItem(0, 0, B('b')); t:setItem(1, 0, B('a'))\n"
              "t:sortItems(0, 0)"
                                                    << "t.rowCount == 2";
    QTest::newRow("table cleared by sortItems") << table
            + "function B:__lt(o) t:clear(); return false end\n"
              "t = TableWidget(2, 1); t:setItem(0, 0, B('b')); t:setItem(1, 0, B('a'))\n"
              "t:sortItems(0, 1)"
                                                << "t.rowCount == 2 and t:item(0, 0) ~= nil";
}

void TestLuaQList::sortLeavesItsViewAlone()
{
    QFETCH(QString, script);
    QFETCH(QString, intact);
    Script s;
    const QString error = s.run(script);
    QVERIFY2(error.contains("while it sorts"), qPrintable(error));
    QCOMPARE(s.text(intact), QString("true"));
    // Changes wait for no sort once it is over.
    QCOMPARE(s.run("collectgarbage(); collectgarbage()"), QString());
    s.close();
}

void TestLuaQList::sortSurvivesAnyOrderItIsGiven_data()
{
    QTest::addColumn<int>("route"); // in sortRoutes()
    QTest::addColumn<QString>("less"); // the body of the items' __lt
    QTest::addColumn<QString>("fails"); // what the reported errors say; empty: none
    QTest::addColumn<int>("match"); // SortMatch: how the items end next to the toolkit's own
    const struct {
        const char* name;
        const char* less;
        const char* fails;
        SortMatch match;
    } comparators[] = {
        { "<", "return key(self) < key(o)", "", SortMatch::Exactly },
        // The common slip: equal keys come in some order.
        { "<=", "return key(self) <= key(o)", "", SortMatch::ByKey },
        { "< with a modal loop",
            "ticks = ticks + 1 if ticks % 8 == 1 then runModal() end return key(self) < key(o)",
            "", SortMatch::Exactly },
        { "always true", "return true", "", SortMatch::Anyhow },
        { "always false", "return false", "", SortMatch::Anyhow },
        // Mostly "less", so that the toolkit's scans run on.
        { "new at every call", "return math.random(8) > 1", "", SortMatch::Anyhow },
        { "raising", "error('no order')", "no order", SortMatch::Anyhow },
        { "yielding", "return coroutine.yield(true)", "yield", SortMatch::Anyhow },
    };
    const std::vector<SortRoute>& routes = sortRoutes();
    for (int r = 0; r < int(routes.size()); ++r) {
        for (const auto& c : comparators)
            QTest::addRow("%s, %s", routes[std::size_t(r)].name, c.name)
                << r << QString(c.less) << QString(c.fails) << int(c.match);
    }
}

// Takes the sort steps of `how` on the script's `view`, by the script or by
// hand, and on `alongside` (null: none), a view of the toolkit's own items.
void takeSortSteps(Script& s, QAbstractItemView* view, const SortRoute& how,
    QAbstractItemView* alongside = nullptr)
{
    for (const SortStep step : how.steps) {
        const QString code = sortScriptStep(how.kind, step);
        if (code.isEmpty())
            QVERIFY(takeSortStep(view, how.kind, step));
        else
            QCOMPARE(s.run(code), QString());
        if (alongside)
            QVERIFY(takeSortStep(alongside, how.kind, step));
    }
}

// However a script's items answer which comes first (both of two, neither,
// a different answer each time, an error, a yield, a modal loop meanwhile),
// every sort of their view ends with each item in it once; errors are
// reported as every error of item code is. Items whose answers are an order
// end where the toolkit puts its own items with that order.
void TestLuaQList::sortSurvivesAnyOrderItIsGiven()
{
    QFETCH(int, route);
    QFETCH(QString, less);
    QFETCH(QString, fails);
    QFETCH(int, match);
    const SortRoute& how = sortRoutes().at(std::size_t(route));
    Script s;
    QScriptManager::scriptMsgs.clear();
    QCOMPARE(s.run(sortScript(how.kind, less)), QString());
    auto* view = s.object<QAbstractItemView>("v");
    QVERIFY(view);
    const std::unique_ptr<QAbstractItemView> plain(makeSortedView(how.kind));
    QStringList reported;
    takeSortSteps(s, view, how, plain.get());
    if (QTest::currentTestFailed())
        return;
    reported << s.text("table.concat(failures, '\\n')");
    for (int i = 0; i < QScriptManager::scriptMsgs.size(); ++i)
        reported << QScriptManager::scriptMsgs.at(i).text;
    QScriptManager::scriptMsgs.clear();
    const QString errors = reported.join('\n').trimmed();
    if (fails.isEmpty())
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    else
        QVERIFY2(errors.contains(fails), qPrintable(errors));
    const QList<int> ids = sortedIds(view);
    QList<int> each = ids;
    std::sort(each.begin(), each.end());
    QList<int> all(sortedTotal(how.kind));
    std::iota(all.begin(), all.end(), 0);
    QCOMPARE(each, all);
    if (SortMatch(match) == SortMatch::Exactly)
        QCOMPARE(ids, sortedIds(plain.get()));
    if (SortMatch(match) == SortMatch::ByKey)
        QCOMPARE(sortedKeys(view), sortedKeys(plain.get()));
    s.close();
}

void TestLuaQList::laterSortAsksTheScriptAgain_data()
{
    QTest::addColumn<int>("route"); // in resortRoutes()
    const std::vector<SortRoute>& routes = resortRoutes();
    for (int r = 0; r < int(routes.size()); ++r)
        QTest::addRow("%s", routes[std::size_t(r)].name) << r;
}

// A sort's answers are the script's answers of that sort: once the script
// orders its items the other way round, the next sort (the script's own, a
// header click, a delayed sort from the event loop) follows the new order.
void TestLuaQList::laterSortAsksTheScriptAgain()
{
    QFETCH(int, route);
    const SortRoute& how = resortRoutes().at(std::size_t(route));
    Script s;
    QCOMPARE(s.run(sortScript(how.kind, "if flipped then return key(self) > key(o) end"
                                        " return key(self) < key(o)")),
        QString());
    auto* view = s.object<QAbstractItemView>("v");
    QVERIFY(view);
    takeSortSteps(s, view, how);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(s.text("table.concat(failures, '\\n')"), QString());
    // The script's order now puts greater keys first; the view shows it as
    // it is, or reversed when it sorts descending.
    Qt::SortOrder order = Qt::AscendingOrder;
    if (auto* tree = qobject_cast<QTreeWidget*>(view))
        order = tree->header()->sortIndicatorOrder();
    else if (auto* table = qobject_cast<QTableWidget*>(view))
        order = table->horizontalHeader()->sortIndicatorOrder();
    for (const QStringList& keys : sortedKeys(view)) {
        QStringList expected = keys;
        std::sort(expected.begin(), expected.end(), std::greater<QString>());
        if (order == Qt::DescendingOrder)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(keys, expected);
    }
    s.close();
}

void TestLuaQList::changedItemGoesWhereTheOrderOfItsChangePutsIt_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("set"); // sets the text of the item in row `r` to `t`
    QTest::newRow("list") << int(ViewKind::List) << "v:item(r).text = t";
    QTest::newRow("tree") << int(ViewKind::Tree) << "v:topLevelItem(r):setText(0, t)";
    QTest::newRow("table") << int(ViewKind::Table) << "v:item(r, 0).text = t";
}

// A sorting view places a changed item by the script's answers at that
// change. The toolkit tells of the change before it places the item, and of
// nothing when the item stays: the sort of such a change is over with the
// change, and the script's order may be another at the next.
void TestLuaQList::changedItemGoesWhereTheOrderOfItsChangePutsIt()
{
    QFETCH(int, kind);
    QFETCH(QString, set);
    const auto viewKind = ViewKind(kind);
    Script s;
    QCOMPARE(s.run(sortScript(viewKind, "if flipped then return key(self) > key(o) end"
                                        " return key(self) < key(o)")),
        QString());
    auto* view = s.object<QAbstractItemView>("v");
    QVERIFY(view);
    QCOMPARE(s.run(sortScriptStep(viewKind, SortStep::Fill)), QString());
    Qt::SortOrder order = Qt::AscendingOrder;
    if (viewKind == ViewKind::List) {
        QCOMPARE(s.run("v.sortingEnabled = true v:sortItems()"), QString());
    } else {
        QVERIFY(takeSortStep(view, viewKind, SortStep::Sorting));
        auto* tree = qobject_cast<QTreeWidget*>(view);
        order = (tree ? tree->header() : static_cast<QTableWidget*>(view)->horizontalHeader())
                    ->sortIndicatorOrder();
    }
    const auto keyAt = [&](int row) {
        QStringList keys = sortedKeys(view).value(0);
        return keys.value(row);
    };
    // The greatest key so far, where the greatest keys are: the item stays.
    const int last = sortedItems - 1;
    const int greatest = order == Qt::AscendingOrder ? last : 0;
    const QString change = "local r, t = %1, '%2' " + set;
    QCOMPARE(s.run(change.arg(greatest).arg("k8")), QString());
    QCOMPARE(keyAt(greatest), QString("k8"));
    // The script turns its order round: the greatest key comes first now.
    QCOMPARE(s.run("flipped = true"), QString());
    QCOMPARE(s.run(change.arg(greatest).arg("k9")), QString());
    QCOMPARE(keyAt(order == Qt::AscendingOrder ? 0 : last), QString("k9"));
    QCOMPARE(s.text("table.concat(failures, '\\n')"), QString());
    s.close();
}

void TestLuaQList::manyItemsSortAsTheToolkitSortsThem_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("less"); // the items' __lt; empty: the toolkit's order
    const struct {
        const char* name;
        ViewKind kind;
        const char* key;
    } views[] = { { "list", ViewKind::List, "x.text" }, { "tree", ViewKind::Tree, "x:text(0)" },
        { "table", ViewKind::Table, "x.text" } };
    for (const auto& v : views) {
        QTest::addRow("%s, __lt", v.name)
            << int(v.kind) << QString("local function key(x) return %1 end"
                                      " return key(self) < key(o)")
                                  .arg(v.key);
        QTest::addRow("%s, the toolkit's order", v.name) << int(v.kind) << QString();
    }
}

// Many items with many different keys (and ties among them) end where the
// toolkit puts its own items with those keys, whether the script's __lt or
// the toolkit's own order says which comes first.
void TestLuaQList::manyItemsSortAsTheToolkitSortsThem()
{
    QFETCH(int, kind);
    QFETCH(QString, less);
    const auto viewKind = ViewKind(kind);
    constexpr int count = 3000;
    const auto key = [](int id) { return QString("m%1").arg(id * 7919 % 1700, 4, 10, QChar('0')); };
    QString script;
    switch (viewKind) {
    case ViewKind::List:
        script = "class 'R' (ListWidgetItem)\n"
                 "function R:__init(t) ListWidgetItem.__init(self, t) end\n"
                 "v = ListWidget()\n"
                 "function add(i, t) local it = R(t) it:setData(32, i) v:addItem(it) end\n"
                 "function sort() v:sortItems() end\n";
        break;
    case ViewKind::Tree:
        script = "class 'R' (TreeWidgetItem)\n"
                 "function R:__init(t) TreeWidgetItem.__init(self, {t}) end\n"
                 "v = TreeWidget()\n"
                 "function add(i, t) local it = R(t) it:setData(0, 32, i) v:addTopLevelItem(it) end\n"
                 "function sort() v:sortItems(0, 1) end\n";
        break;
    case ViewKind::Table:
        script = "class 'R' (TableWidgetItem)\n"
                 "function R:__init(t) TableWidgetItem.__init(self, t) end\n"
                 "v = TableWidget("
            + QString::number(count)
            + ", 1)\n"
              "function add(i, t) local it = R(t) it:setData(32, i) v:setItem(i, 0, it) end\n"
              "function sort() v:sortItems(0, 0) end\n";
        break;
    }
    if (!less.isEmpty())
        script += "function R:__lt(o) " + less + " end\n";
    for (int id = 0; id < count; ++id)
        script += QString("add(%1, '%2')\n").arg(id).arg(key(id));
    Script s;
    QCOMPARE(s.run(script), QString());
    QCOMPARE(s.run("sort()"), QString());
    auto* view = s.object<QAbstractItemView>("v");
    QVERIFY(view);
    // The toolkit's own items, sorted by the toolkit alone.
    const std::unique_ptr<QAbstractItemView> plain(
        viewKind == ViewKind::Table ? new QTableWidget(count, 1) : makeSortedView(viewKind));
    for (int id = 0; id < count; ++id) {
        if (auto* list = qobject_cast<QListWidget*>(plain.get())) {
            auto* item = new QListWidgetItem(key(id));
            item->setData(idRole, id);
            list->addItem(item);
        } else if (auto* tree = qobject_cast<QTreeWidget*>(plain.get())) {
            auto* item = new QTreeWidgetItem(QStringList { key(id) });
            item->setData(0, idRole, id);
            tree->addTopLevelItem(item);
        } else if (auto* table = qobject_cast<QTableWidget*>(plain.get())) {
            auto* item = new QTableWidgetItem(key(id));
            item->setData(idRole, id);
            table->setItem(id, 0, item);
        }
    }
    QVERIFY(takeSortStep(plain.get(), viewKind, SortStep::Sort));
    QCOMPARE(sortedIds(view), sortedIds(plain.get()));
    s.close();
}

void TestLuaQList::sortedViewAsksLittlePerInsertion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("less"); // the body of the items' __lt
    QTest::addColumn<bool>("order"); // whether `less` is an order
    const struct {
        const char* name;
        ViewKind kind;
    } views[] = { { "list", ViewKind::List }, { "tree", ViewKind::Tree },
        { "table", ViewKind::Table } };
    const struct {
        const char* name;
        const char* less;
        bool order;
    } comparators[] = {
        { "<", "return key(self) < key(o)", true },
        { "always true", "return true", false },
        { "new at every call", "return math.random(8) > 1", false },
    };
    for (const auto& v : views) {
        for (const auto& c : comparators)
            QTest::addRow("%s, %s", v.name, c.name)
                << int(v.kind) << QString(c.less) << c.order;
    }
}

namespace {

// How often the toolkit compares its own items.
int toolkitAsked = 0;

template<class I> class CountedItem : public I
{
public:
    using I::I;
    bool operator<(const I& other) const override
    {
        ++toolkitAsked;
        return I::operator<(other);
    }
};

} // namespace

// Items added one by one to a view that keeps them sorted: the view asks
// where each goes (a list and a table with a binary search, a tree by
// sorting its items once the event loop runs), and the script's __lt,
// whatever it answers, is asked at most twice as often as the toolkit asks
// about its own items, not again about every item the search meets, nor at
// every insertion into a tree.
void TestLuaQList::sortedViewAsksLittlePerInsertion()
{
    QFETCH(int, kind);
    QFETCH(QString, less);
    QFETCH(bool, order);
    const auto viewKind = ViewKind(kind);
    constexpr int count = 300;
    // Ties among the keys, in no order.
    const auto key = [](int id) { return QString("k%1").arg(id * 7919 % 120, 3, 10, QChar('0')); };
    QString script = "asked = 0\n"
                     "math.randomseed(7)\n";
    switch (viewKind) {
    case ViewKind::List:
        script += "class 'R' (ListWidgetItem)\n"
                  "function R:__init(t) ListWidgetItem.__init(self, t) end\n"
                  "function key(x) return x.text end\n"
                  "v = ListWidget{ sortingEnabled = true }\n"
                  "function add(i, k) v:addItem(R(k)) end\n";
        break;
    case ViewKind::Tree:
        script += "class 'R' (TreeWidgetItem)\n"
                  "function R:__init(t) TreeWidgetItem.__init(self, {t}) end\n"
                  "function key(x) return x:text(0) end\n"
                  "v = TreeWidget()\n"
                  "function add(i, k) v:addTopLevelItem(R(k)) end\n";
        break;
    case ViewKind::Table:
        script += "class 'R' (TableWidgetItem)\n"
                  "function R:__init(t) TableWidgetItem.__init(self, t) end\n"
                  "function key(x) return x.text end\n"
                  "v = TableWidget("
            + QString::number(count)
            + ", 1)\n"
              "function add(i, k) v:setItem(i, 0, R(k)) end\n";
        break;
    }
    script += "function R:__lt(o) asked = asked + 1 " + less + " end\n";
    Script s;
    QCOMPARE(s.run(script), QString());
    auto* view = s.object<QAbstractItemView>("v");
    QVERIFY(view);
    // The same items added to the toolkit's own view, counted.
    const std::unique_ptr<QAbstractItemView> plain(
        viewKind == ViewKind::Table ? new QTableWidget(count, 1) : makeSortedView(viewKind));
    if (viewKind != ViewKind::List)
        QVERIFY(takeSortStep(view, viewKind, SortStep::Sorting));
    QVERIFY(takeSortStep(plain.get(), viewKind, SortStep::Sorting));
    toolkitAsked = 0;
    QString adds;
    for (int id = 0; id < count; ++id) {
        adds += QString("add(%1, '%2')\n").arg(id).arg(key(id));
        if (auto* list = qobject_cast<QListWidget*>(plain.get()))
            list->addItem(new CountedItem<QListWidgetItem>(key(id)));
        else if (auto* tree = qobject_cast<QTreeWidget*>(plain.get()))
            tree->addTopLevelItem(new CountedItem<QTreeWidgetItem>(QStringList { key(id) }));
        else if (auto* table = qobject_cast<QTableWidget*>(plain.get()))
            table->setItem(id, 0, new CountedItem<QTableWidgetItem>(key(id)));
    }
    QCOMPARE(s.run(adds), QString());
    QVERIFY(tq::passTimers(0));
    const int asked = luabind::object_cast<int>(s.eval("asked"));
    QVERIFY2(toolkitAsked > 0, "the toolkit compared nothing");
    QVERIFY2(asked <= 2 * toolkitAsked,
        qPrintable(QString("asked %1 times, the toolkit %2").arg(asked).arg(toolkitAsked)));
    if (order)
        QCOMPARE(sortedKeys(view), sortedKeys(plain.get()));
    s.close();
}

void TestLuaQList::valuesOfEveryTypeSortByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("add"); // adds a plain item of value `x` and number `i`
    QTest::addColumn<QString>("sort");
    QTest::newRow("list") << int(ViewKind::List)
                          << "v:addItem('') local it = v:item(i) it:setData(0, x) it:setData(32, i)"
                          << "v:sortItems()";
    QTest::newRow("tree") << int(ViewKind::Tree)
                          << "local it = TreeWidgetItem(true) it:setData(0, 0, x)"
                             " it:setData(0, 32, i) v:addTopLevelItem(it)"
                          << "v:sortItems(0, 0)";
    QTest::newRow("table") << int(ViewKind::Table)
                           << "local it = TableWidgetItem{} it:setData(0, x) it:setData(32, i)"
                              " v:setItem(i, 0, it)"
                           << "v:sortItems(0, 0)";
}

// The toolkit compares two numbers as numbers and a number with a text as
// two texts, which is no order: 10 comes before "2", "2" before 3 and 3
// before 10. A script's items of the toolkit's order whose values differ in
// type (whole and other numbers, texts) sort all the same: numbers first and
// in their order, then texts in theirs.
void TestLuaQList::valuesOfEveryTypeSortByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, add);
    QFETCH(QString, sort);
    constexpr int count = 90;
    Script s;
    QString script = "function value(i)\n"
                     "  local k = i % 3\n"
                     "  if k == 0 then return (i * 37) % 101 end\n"
                     "  if k == 1 then return tostring((i * 53) % 97) end\n"
                     "  return (i * 29) % 89 + 0.5\n"
                     "end\n";
    switch (ViewKind(kind)) {
    case ViewKind::List:
        script += "v = ListWidget()\n";
        break;
    case ViewKind::Tree:
        script += "v = TreeWidget()\n";
        break;
    case ViewKind::Table:
        script += "v = TableWidget(" + QString::number(count) + ", 1)\n";
        break;
    }
    script += "for i = 0, " + QString::number(count - 1) + " do local x = value(i) " + add
        + " end\n" + sort;
    QCOMPARE(s.run(script), QString());
    auto* view = s.object<QAbstractItemView>("v");
    QVERIFY(view);
    QList<int> ids = sortedIds(view);
    std::sort(ids.begin(), ids.end());
    QList<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    QCOMPARE(ids, all);
    QList<QVariant> values;
    if (auto* list = qobject_cast<QListWidget*>(view)) {
        for (int i = 0; i < list->count(); ++i)
            values << list->item(i)->data(Qt::DisplayRole);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            values << tree->topLevelItem(i)->data(0, Qt::DisplayRole);
    } else if (auto* table = qobject_cast<QTableWidget*>(view)) {
        for (int r = 0; r < table->rowCount(); ++r)
            values << table->item(r, 0)->data(Qt::DisplayRole);
    }
    // Ascending: numbers, then texts.
    const auto isText = [](const QVariant& v) { return v.userType() == QMetaType::QString; };
    const auto firstText = std::find_if(values.begin(), values.end(), isText);
    QVERIFY(std::all_of(firstText, values.end(), isText));
    for (auto at = values.begin(); at != firstText && at + 1 != firstText; ++at) {
        const double x = at->toDouble();
        const double y = (at + 1)->toDouble();
        QVERIFY2(x <= y, qPrintable(QString("%1 before %2").arg(x).arg(y)));
    }
    for (auto at = firstText; at != values.end() && at + 1 != values.end(); ++at)
        QVERIFY(at->toString() <= (at + 1)->toString());
    s.close();
}

void TestLuaQList::treeMethodsTakeOnlyItsOwnItems_data()
{
    QTest::addColumn<QString>("call"); // with `x` the item handed over
    const char* const calls[] = { "tw:setCurrentItem(x)", "tw:setCurrentItem(x, 0)",
        "tw:setCurrentItem(x, 0, 3)", "tw:expandItem(x)", "tw:collapseItem(x)",
        "tw:scrollToItem(x)", "tw:scrollToItem(x, 3)", "tw:itemWidget(x, 0)",
        "tw:setItemWidget(x, 0, Widget())", "tw:removeItemWidget(x, 0)", "tw:itemAbove(x)",
        "tw:itemBelow(x)", "tw:visualItemRect(x)" };
    for (const char* call : calls)
        QTest::newRow(call) << QString(call);
}

void TestLuaQList::treeMethodsTakeOnlyItsOwnItems()
{
    QFETCH(QString, call);
    Script s;
    QCOMPARE(
        s.run("tw = TreeWidget(); mine = TreeWidgetItem(tw, {'m'}); deep = TreeWidgetItem(mine, "
              "{'d'})\n"
              "p = TreeWidgetItem({'p'}); detachedChild = TreeWidgetItem(p, {'c'})\n"
              "other = TreeWidget(); theirs = TreeWidgetItem(TreeWidgetItem(other, {'o'}), {'t'})\n"
              "tw:show()"),
        QString());
    for (const char* foreign :
        { "p", "detachedChild", "theirs", "other.headerItem", "tw.headerItem" }) {
        const QString error = s.run(QString("x = %1; %2").arg(foreign, call));
        QVERIFY2(error.contains("not an item of this tree"), qPrintable(foreign + (": " + error)));
    }
    for (const char* own : { "mine", "deep", "nil" })
        QVERIFY2(s.run(QString("x = %1; %2").arg(own, call)).isEmpty(), own);
    // What the tree refused leaves nothing behind once the items go.
    QCOMPARE(s.run("p, detachedChild, theirs, other = nil; collectgarbage(); collectgarbage()\n"
                   "local c = tw.currentItem; if c then c:text(0) end"),
        QString());
    s.close();
}

namespace {

// How each holder takes the widget `w` (a line edit, so that every holder
// takes it), and the expression of what it holds.
struct Holder {
    const char* name;
    const char* make; // makes the holder `v`
    const char* take; // gives it `w`
    const char* held; // what `v` holds in that place
};

const Holder holders[] = {
    { "list item", "v = ListWidget() v:addItem('a')", "v:setItemWidget(v:item(0), w)",
        "v:itemWidget(v:item(0))" },
    { "tree item", "v = TreeWidget() it = TreeWidgetItem(v)", "v:setItemWidget(it, 0, w)",
        "v:itemWidget(it, 0)" },
    { "table cell", "v = TableWidget(1, 1)", "v:setCellWidget(0, 0, w)", "v:cellWidget(0, 0)" },
    { "combo box line edit", "v = ComboBox{ editable = true }", "v:setLineEdit(w)", "v.lineEdit" },
    { "combo box lineEdit", "v = ComboBox{ editable = true }", "v.lineEdit = w", "v.lineEdit" },
    { "corner widget", "v = AbstractScrollArea()", "v.cornerWidget = w", "v.cornerWidget" },
    { "viewport", "v = AbstractScrollArea()", "v.viewport = w", "v.viewport" },
};

// Shows the holder and lets it lay out and paint what it holds.
void layOut(QWidget* holder)
{
    holder->resize(200, 120);
    holder->show();
    QVERIFY(QTest::qWaitForWindowExposed(holder, tq::hangMs));
    QApplication::processEvents();
    holder->resize(220, 140);
    QApplication::processEvents();
}

} // namespace

void TestLuaQList::heldWidgetCycleIsRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    const QString cycle = "cannot be given to itself or to a widget inside it";
    for (const Holder& h : holders) {
        const QString take = QString::fromLatin1(h.take);
        // A combo box takes line edits only, and is none itself.
        if (!QByteArray(h.name).startsWith("combo"))
            QTest::addRow("%s itself", h.name)
                << QString::fromLatin1(h.make) + " w = v " + take << cycle;
        QTest::addRow("%s's parent", h.name)
            << "w = LineEdit() " + QString::fromLatin1(h.make) + " v.parent = w " + take << cycle;
    }
}

// The toolkit makes the widget a child of the holder: the holder itself, or
// one of its parents, would close a cycle it walks without end.
void TestLuaQList::heldWidgetCycleIsRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    Script s;
    const QString raised = s.run(code + " reached = true");
    QVERIFY2(raised.contains(error), qPrintable(raised));
    QCOMPARE(s.text("reached"), QString("nil:"));
    auto* v = s.object<QWidget>("v");
    QVERIFY(v);
    QVERIFY(v->window());
    s.close();
}

void TestLuaQList::heldWidgetMovedOutIsLetGo_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("stays");
    for (const Holder& h : holders) {
        QTest::addRow("%s", h.name)
            << QString::fromLatin1(h.make) + " w = LineEdit() " + QString::fromLatin1(h.take)
            << QString::fromLatin1(h.held) << (QByteArray(h.name) == "viewport");
    }
}

// A held widget the script moves out and lets go is no longer the holder's:
// the holder lets go of it first, and the next layout pass or edit never
// reaches it; it belongs to the script again and goes with its value. A
// scroll area could let go of its viewport only by deleting it, so the
// viewport stays and the move raises.
void TestLuaQList::heldWidgetMovedOutIsLetGo()
{
    QFETCH(QString, make);
    QFETCH(QString, held);
    QFETCH(bool, stays);
    Script s;
    QCOMPARE(s.run(make), QString());
    QPointer<QWidget> moved = s.object<QWidget>("w");
    QVERIFY(moved);
    QVERIFY(s.truth(held + " == w"));
    const QString error = s.run("w.parent = nil");
    if (stays)
        QVERIFY2(error.contains("belongs to its scroll area"), qPrintable(error));
    else
        QCOMPARE(error, QString());
    QApplication::processEvents();
    QVERIFY(moved);
    QCOMPARE(s.truth(held + " == w"), stays);
    QCOMPARE(s.run("w = nil collectgarbage() collectgarbage()"), QString());
    QCOMPARE(moved.isNull(), !stays);
    layOut(s.object<QWidget>("v"));
    QCOMPARE(s.run("v.toolTip = 'still whole'"), QString());
    if (make.contains("ComboBox")) {
        QCOMPARE(s.run("v.currentText = 'x'"), QString());
        QCOMPARE(s.text("v.currentText"), QString("x"));
    }
    s.close();
}

void TestLuaQList::heldWidgetBelongsToOneHolder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstHeld");
    QTest::addColumn<QString>("second");
    // Each holder gives its widget to the next one, and the last to the
    // first; a scroll area's own viewport and a combo box's own line edit
    // are refused too.
    const int n = int(std::size(holders));
    for (int i = 0; i < n; ++i) {
        const Holder& a = holders[i];
        const Holder& b = holders[(i + 1) % n];
        QTest::addRow("%s to %s", a.name, b.name)
            << QString::fromLatin1(a.make) + " w = LineEdit() " + a.take + " a = v"
            << QString::fromLatin1(a.held).replace("v", "a").replace("aiew", "view")
            << QString::fromLatin1(b.make) + " b = v v = a w = nil w = " + a.held + " v = b "
                + b.take;
    }
    QTest::newRow("corner widget of another area")
        << "a = AbstractScrollArea() a.cornerWidget = LineEdit()"
        << "a.cornerWidget"
        << "b = AbstractScrollArea() b.cornerWidget = a.cornerWidget";
    QTest::newRow("own viewport as the corner widget") << "a = AbstractScrollArea()"
                                                       << "a.viewport"
                                                       << "a.cornerWidget = a.viewport";
    QTest::newRow("viewport of an area as a cell")
        << "a = AbstractScrollArea()"
        << "a.viewport"
        << "b = TableWidget(1, 1) b:setCellWidget(0, 0, a.viewport)";
    QTest::newRow("line edit of a combo box as a corner")
        << "a = ComboBox{ editable = true }"
        << "a.lineEdit"
        << "b = AbstractScrollArea() b.cornerWidget = a.lineEdit";
}

// The toolkit keeps plain pointers to what it holds: a widget another holder
// took would be deleted under the first one. It is refused instead, and the
// first holder keeps it after the second goes.
void TestLuaQList::heldWidgetBelongsToOneHolder()
{
    QFETCH(QString, first);
    QFETCH(QString, firstHeld);
    QFETCH(QString, second);
    Script s;
    QCOMPARE(s.run(first), QString());
    QPointer<QWidget> widget = luabind::object_cast<QWidget*>(s.eval(firstHeld));
    QVERIFY(widget);
    const QString error = s.run(second);
    QVERIFY2(
        error.contains("belongs to a view, scroll area or combo box already"), qPrintable(error));
    QCOMPARE(s.run("b = nil v = nil w = nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(widget);
    QCOMPARE(luabind::object_cast<QWidget*>(s.eval(firstHeld)), widget.data());
    layOut(s.object<QWidget>("a"));
    s.close();
}

// The line edit a script gives a combo box belongs to the combo box: it
// stays when its value goes, and is what the combo box edits.
void TestLuaQList::comboLineEditIsWritable()
{
    Script s;
    QCOMPARE(s.run("c = ComboBox{ editable = true } e = LineEdit() c.lineEdit = e"), QString());
    QVERIFY(s.truth("c.lineEdit == e"));
    QPointer<QLineEdit> edit = s.object<QLineEdit>("e");
    QCOMPARE(s.run("e = nil collectgarbage() collectgarbage() c.currentText = 'typed'"), QString());
    QVERIFY(edit);
    QCOMPARE(edit->text(), QString("typed"));
    QCOMPARE(s.object<QComboBox>("c")->lineEdit(), edit.data());
    QVERIFY(s.run("c.lineEdit = nil").contains("takes a line edit, not nil"));
    // A new line edit replaces the old one, which the combo box deletes once
    // control is back at the event loop.
    QCOMPARE(s.run("c.lineEdit = LineEdit() collectgarbage()"), QString());
    QVERIFY(edit);
    QVERIFY(s.object<QComboBox>("c")->lineEdit() != edit.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(edit.isNull());
    QCOMPARE(s.run("c.currentText = 'again'"), QString());
    QCOMPARE(s.object<QComboBox>("c")->lineEdit()->text(), QString("again"));
    s.close();
}

void TestLuaQList::comboLineEditReplacedWhileTyping_data()
{
    QTest::addColumn<QString>("handler");
    QTest::newRow("lineEdit property") << "c.lineEdit = LineEdit{}";
    QTest::newRow("setLineEdit") << "c:setLineEdit(LineEdit())";
    QTest::newRow("twice in one handler") << "c.lineEdit = LineEdit() c.lineEdit = LineEdit()";
}

// The combo box deletes the line edit a new one replaces, while the toolkit
// may still be inside the key press that reached the handler: the old one is
// taken out and deleted once that call is over.
void TestLuaQList::comboLineEditReplacedWhileTyping()
{
    QFETCH(QString, handler);
    Script s;
    QCOMPARE(s.run("c = ComboBox{ editable = true } c.editTextChanged = function() "
                 + handler + " end"),
        QString());
    QPointer<QComboBox> combo = s.object<QComboBox>("c");
    combo->show();
    QVERIFY(QTest::qWaitForWindowExposed(combo, tq::hangMs));
    QPointer<QLineEdit> typed = combo->lineEdit();
    typed->setFocus();
    QTest::keyClick(typed, Qt::Key_A);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QVERIFY(typed.isNull());
    QVERIFY(combo->lineEdit());
    QCOMPARE(s.run("c.editTextChanged = nil c.currentText = 'b'"), QString());
    QCOMPARE(combo->lineEdit()->text(), QString("b"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_C);
    QApplication::processEvents();
    s.close();
}

void TestLuaQList::sortingViewKeepsItsItemsWhileTheyChange_data()
{
    QTest::addColumn<QString>("make"); // a view `v` and an item `it` in it, sorted here
    QTest::addColumn<QString>("handler"); // the view's change handler
    QTest::addColumn<QString>("change"); // the script's change of `it`
    QTest::addColumn<QString>("count"); // the view's items, as a Lua expression
    const QString list = "v = ListWidget{ sortingEnabled = true } v:addItem('b') v:addItem('a')"
                         " v:addItem('c') it = v:item(0)";
    const QString tree = "v = TreeWidget()"
                         " TreeWidgetItem(v, {'b'}) TreeWidgetItem(v, {'a'}) TreeWidgetItem(v, {'c'})"
                         " it = v:topLevelItem(0)";
    const QString table = "v = TableWidget(3, 1)"
                          " v:setItem(0, 0, TableWidgetItem('b')) v:setItem(1, 0, TableWidgetItem('a'))"
                          " v:setItem(2, 0, TableWidgetItem('c')) it = v:item(0, 0)";
    QTest::newRow("list cleared on a text change")
        << list << "v.itemChanged = function() v:clear() end" << "it.text = 'z'" << "v.count";
    QTest::newRow("list item taken on a text change")
        << list << "v.itemChanged = function() v:takeItem(0) end" << "it.text = 'z'" << "v.count";
    QTest::newRow("list cleared on a check")
        << list << "v.itemChanged = function() v:clear() end" << "it.checkState = 2" << "v.count";
    QTest::newRow("list item taken on a check")
        << list << "v.itemChanged = function() v:takeItem(1) end" << "it.checkState = 2"
        << "v.count";
    QTest::newRow("list grown on a text change")
        << list << "v.itemChanged = function() v:insertItem(0, 'd') end" << "it.text = 'z'"
        << "v.count";
    QTest::newRow("tree cleared on a text change")
        << tree << "v.itemChanged = function() v:clear() end" << "it:setText(0, 'z')"
        << "v:topLevelItemCount()";
    QTest::newRow("tree item taken on a check")
        << tree << "v.itemChanged = function() v:takeTopLevelItem(0) end"
        << "it:setCheckState(0, 2)" << "v:topLevelItemCount()";
    QTest::newRow("table row removed on a text change")
        << table << "v.itemChanged = function() v:removeRow(0) end" << "it.text = 'z'"
        << "v.rowCount";
    QTest::newRow("table cleared on a check")
        << table << "v.itemChanged = function() v:clear() end" << "it.checkState = 2"
        << "v.rowCount";
}

// A view that sorts its items re-sorts them after telling of a change: while
// the toolkit works so, the view's items stay, and a handler that would take
// or add some raises. The change comes from the script or from the toolkit's
// own side (a user's edit, here the same call made from outside Lua).
void TestLuaQList::sortingViewKeepsItsItemsWhileTheyChange()
{
    QFETCH(QString, make);
    QFETCH(QString, handler);
    QFETCH(QString, change);
    QFETCH(QString, count);
    Script s;
    QCOMPARE(s.run(make), QString());
    auto* view = s.object<QAbstractItemView>("v");
    QVERIFY(view);
    if (auto* list = qobject_cast<QListWidget*>(view))
        list->setSortingEnabled(true);
    else if (auto* tree = qobject_cast<QTreeWidget*>(view))
        tree->setSortingEnabled(true);
    else if (auto* t = qobject_cast<QTableWidget*>(view))
        t->setSortingEnabled(true);
    QCOMPARE(s.run(handler), QString());
    const QString error = s.run(change);
    QVERIFY2(error.contains("while it sorts"), qPrintable(error));
    QCOMPARE(s.number(count), 3);
    // The same change made by the toolkit itself: the handler's error is
    // reported, and the view stays whole.
    if (auto* list = qobject_cast<QListWidget*>(view))
        list->item(1)->setCheckState(Qt::Checked);
    else if (auto* tree = qobject_cast<QTreeWidget*>(view))
        tree->topLevelItem(1)->setText(0, "y");
    else if (auto* t = qobject_cast<QTableWidget*>(view))
        t->item(1, 0)->setText("y");
    QCOMPARE(s.number(count), 3);
    view->resize(200, 120);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view, tq::hangMs));
    QCOMPARE(s.run("v.itemChanged = nil " + change), QString());
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    s.close();
}

void TestLuaQList::collectedInItemCodeWaitsForTheToolkit_data()
{
    QTest::addColumn<QString>("script"); // `w` holds the view; `armed` starts the collection
    QTest::addColumn<QString>("trigger"); // run after `armed = true`
    const QString collect = "if armed then armed = false w = nil collectgarbage() end\n";
    const QString list = "class 'R' (ListWidgetItem)\n"
                         "function R:__init(t) ListWidgetItem.__init(self, t) end\n";
    QTest::newRow("tree's __lt in sortItems")
        << "class 'T' (TreeWidgetItem)\n"
           "function T:__init(t) TreeWidgetItem.__init(self, t) end\n"
           "function T:__lt(o) "
            + collect
            + "return self:text(0) < o:text(0) end\n"
              "w = Widget() v = TreeWidget(w)\n"
              "v:addTopLevelItem(T({'b'})) v:addTopLevelItem(T({'a'})) v:addTopLevelItem(T({'c'}))"
        << "v:sortItems(0, 0)";
    QTest::newRow("sorting list's __lt as a text changes")
        << list + "function R:__lt(o) " + collect
            + "return self.text < o.text end\n"
              "w = Widget() v = ListWidget(w) v.sortingEnabled = true\n"
              "v:addItem(R('b')) v:addItem(R('a')) v:addItem(R('c'))"
        << "v:item(0).text = 'z'";
    QTest::newRow("item's data as the list sorts")
        << list + "function R:data(role) " + collect
            + "end\n"
              "w = Widget() v = ListWidget(w) a, b, c = R('b'), R('a'), R('c')\n"
              "v:addItem(a) v:addItem(b) v:addItem(c)"
        << "v:sortItems()";
}

// Item code runs inside the toolkit's own call on the view (a sort, a
// change): an object the code lets go of is deleted only once the toolkit
// has left that call, never under it.
void TestLuaQList::collectedInItemCodeWaitsForTheToolkit()
{
    QFETCH(QString, script);
    QFETCH(QString, trigger);
    Script s;
    QCOMPARE(s.run(script), QString());
    QPointer<QAbstractItemView> view = s.object<QAbstractItemView>("v");
    QVERIFY(view);
    // The script's own error (the view went) does not matter here.
    s.run("armed = true " + trigger);
    QCOMPARE(s.text("armed"), QString("false"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(view.isNull());
    QCOMPARE(s.text("not pcall(function() return v.visible end)"), QString("true"));
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    s.close();
}

void TestLuaQList::viewKeepsItsItemsWhileTheToolkitWorksOnThem_data()
{
    QTest::addColumn<QString>("make"); // a view `v` with items `a` and `b`
    QTest::addColumn<bool>("sorted"); // whether the view sorts its items
    QTest::addColumn<QString>("trigger"); // starts the toolkit's call that reaches Lua
    QTest::addColumn<QString>("tried"); // what the script tries inside it
    QTest::addColumn<QString>("intact"); // true while the view has its items

    // `act` is what a handler or an item's Lua data does; `D` is an item
    // class whose data runs it once `armed`.
    struct View {
        const char* name;
        const char* itemClass;
        QString make; // %1: the item class
        QString data; // D's data, calling `act`
        QString intact;
        QString check; // the script checks `b`
        QString current; // the script makes `b` current
        QString take; // a take of an item, and its name
        const char* takeName;
    };
    const QString armed = "if armed then armed = false act() end ";
    const View views[] = {
        { "list", "ListWidgetItem",
            "v = ListWidget() a = %1('a') v:addItem(a) b = %1('b') v:addItem(b)",
            "function D:data(r) " + armed + "return ListWidgetItem.data(self, r) end",
            "v.count == 2 and v:row(a) >= 0 and v:row(b) >= 0", "b.checkState = 2",
            "v.currentRow = v:row(b)", "v:takeItem(v:row(b))", "takeItem" },
        { "tree", "TreeWidgetItem",
            "v = TreeWidget() a = %1({'a'}) v:addTopLevelItem(a)"
            " b = %1({'b'}) a:addChild(b) c = %1({'c'}) a:addChild(c)",
            "function D:data(c, r) " + armed + "return TreeWidgetItem.data(self, c, r) end",
            "v:topLevelItemCount() == 1 and a:childCount() == 2 and b:text(0) == 'b'",
            "b:setCheckState(0, 2)", "v:setCurrentItem(b)", "a:takeChild(0)", "takeChild" },
        { "table", "TableWidgetItem",
            "v = TableWidget(2, 1) a = %1('a') v:setItem(0, 0, a) b = %1('b') v:setItem(1, 0, b)",
            "function D:data(r) " + armed + "return TableWidgetItem.data(self, r) end",
            "v.rowCount == 2 and v:row(a) >= 0 and v:row(b) >= 0", "b.checkState = 2",
            "v:setCurrentItem(b)", "v:takeItem(1, 0)", "takeItem" },
    };
    for (const View& view : views) {
        const QString plain = view.make.arg(view.itemClass);
        const QString scripted = QString("class 'D' (%1)\n"
                                         "function D:__init(t) %1.__init(self, t) end\n")
                                     .arg(view.itemClass)
            + view.data + "\n" + view.make.arg("D");
        for (const bool sorted : { false, true }) {
            auto row = [&](const char* route, const QString& make, const QString& trigger,
                           const QString& tried) {
                QTest::addRow("%s, %s: %s", view.name, sorted ? "sorting" : "not sorting", route)
                    << make << sorted << trigger << tried << view.intact;
            };
            row("cleared on a check", plain,
                "act = function() v:clear() end v.itemChanged = function() act() end " + view.check,
                "clear");
            row("item taken on a check", plain,
                QString("act = function() %1 end v.itemChanged = function() act() end ")
                        .arg(view.take)
                    + view.check,
                view.takeName);
            row("cleared as the current item moves", plain,
                "act = function() v:clear() end v.currentItemChanged = function() act() end "
                    + view.current,
                "clear");
            row("cleared as an item is selected", plain,
                "act = function() v:clear() end v.itemSelectionChanged = function() act() end "
                "b.selected = true",
                "clear");
            row("cleared in an item's data as it shows", scripted,
                "act = function() v:clear() end armed = true v:show()", "clear");
            row("item taken in an item's data as it shows", scripted,
                QString("act = function() %1 end armed = true v:show()").arg(view.take),
                view.takeName);
            if (QLatin1String(view.name) == QLatin1String("tree")) {
                row("cleared as a parent is disabled", plain,
                    "act = function() v:clear() end v.itemChanged = function() act() end "
                    "a.disabled = true",
                    "clear");
                row("parent taken on a check", plain,
                    "act = function() v:takeTopLevelItem(0) end v.itemChanged = function() act() end "
                        + view.check,
                    "takeTopLevelItem");
                row("cleared as a parent expands", plain,
                    "act = function() v:clear() end v.itemExpanded = function() act() end "
                    "a.expanded = true",
                    "clear");
            }
            if (QLatin1String(view.name) == QLatin1String("table")) {
                row("row removed on a check", plain,
                    "act = function() v:removeRow(v:row(b)) end v.itemChanged = function() act() "
                    "end "
                        + view.check,
                    "removeRow");
                row("fewer rows on a check", plain,
                    "act = function() v.rowCount = 1 end v.itemChanged = function() act() end "
                        + view.check,
                    "rowCount");
                row("cell replaced on a check", plain,
                    "act = function() v:setItem(v:row(b), 0, TableWidgetItem('n')) end"
                    " v.itemChanged = function() act() end b.checkState = 2",
                    "setItem");
            }
        }
    }
}

// The toolkit goes on with the items it had once a handler of its view's
// signals, an item's Lua data, or a script's change of an item returns: in
// there, a script that would delete, take or remove the items the toolkit
// works on (every item while it paints or sorts) gets an error naming what it
// tried, and the view keeps them. Once the call is over, the same change goes
// through.
void TestLuaQList::viewKeepsItsItemsWhileTheToolkitWorksOnThem()
{
    QFETCH(QString, make);
    QFETCH(bool, sorted);
    QFETCH(QString, trigger);
    QFETCH(QString, tried);
    QFETCH(QString, intact);
    Script s;
    QCOMPARE(s.run(make), QString());
    auto* view = s.object<QAbstractItemView>("v");
    QVERIFY(view);
    if (auto* list = qobject_cast<QListWidget*>(view))
        list->setSortingEnabled(sorted);
    else if (auto* tree = qobject_cast<QTreeWidget*>(view))
        tree->setSortingEnabled(sorted);
    else if (auto* t = qobject_cast<QTableWidget*>(view))
        t->setSortingEnabled(sorted);
    view->resize(200, 150);
    QString error = s.run(trigger);
    if (error.isEmpty()) {
        // The view called the item from its event loop, outside any call
        // of the script: the failure is in the script messages.
        QScriptManager::scriptMsgs.clear();
        QCoreApplication::processEvents();
        view->grab();
        for (int i = 0; i < QScriptManager::scriptMsgs.size(); ++i)
            error += QScriptManager::scriptMsgs.at(i).text;
        QScriptManager::scriptMsgs.clear();
    }
    QVERIFY(s.text("armed") != QLatin1String("true"));
    QVERIFY2(error.contains(tried + ": the view cannot change"), qPrintable(error));
    QCOMPARE(s.text(intact), QString("true"));
    QCOMPARE(s.run("act = function() end v:clear()"), QString());
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    s.close();
}

void TestLuaQList::otherItemsGoWhileTheToolkitWorksOnOne_data()
{
    QTest::addColumn<QString>("script"); // makes a view `v` and sets its handler
    QTest::addColumn<QString>("change"); // the script's change that reaches the handler
    QTest::addColumn<int>("edit"); // else the user's edit of this row's first cell (-1: none)
    QTest::addColumn<QString>("result"); // true once the handler did its work
    const QString computed
        = "v = TableWidget(2, 2)\n"
          "v.itemChanged = function(it)\n"
          "  if it.column == 0 then\n"
          "    v:setItem(v:row(it), 1, TableWidgetItem(tostring(tonumber(it.text) * 2)))\n"
          "  end\n"
          "end\n"
          "v:setItem(0, 0, TableWidgetItem('1')) v:setItem(1, 0, TableWidgetItem('2'))";
    QTest::newRow("table: computed column on a script's change")
        << computed << "v:item(0, 0).text = '5'" << -1
        << "v:item(0, 1).text == '10' and v:item(1, 1).text == '4'";
    QTest::newRow("table: computed column on the user's edit")
        << computed << "" << 1 << "v:item(0, 1).text == '2' and v:item(1, 1).text == '14'";
    QTest::newRow("table: another row removed on a check")
        << "v = TableWidget(2, 1) a = TableWidgetItem('a') v:setItem(0, 0, a)"
           " b = TableWidgetItem('b') v:setItem(1, 0, b)\n"
           "v.itemChanged = function(it) if it == b then v:removeRow(v:row(a)) end end"
        << "b.checkState = 2" << -1 << "v.rowCount == 1 and v:item(0, 0) == b";
    QTest::newRow("table: a cell replaced as the current cell moves")
        << "v = TableWidget(2, 2)\n"
           "for r = 0, 1 do for c = 0, 1 do v:setItem(r, c, TableWidgetItem(r .. c)) end end\n"
           "v.currentCellChanged = function(r, c) if r == 1 then"
           " v:setItem(0, 1, TableWidgetItem('x')) end end"
        << "v:setCurrentCell(1, 0)" << -1 << "v:item(0, 1).text == 'x'";
    QTest::newRow("list: another row taken as the current row changes")
        << "v = ListWidget() v:addItems({'a', 'b', 'c'})\n"
           "v.currentRowChanged = function(r) if r == 0 then kept = v:takeItem(2) end end"
        << "v.currentRow = 0" << -1 << "v.count == 2 and v.currentRow == 0 and kept.text == 'c'";
    QTest::newRow("list: another item taken on a check")
        << "v = ListWidget() a = ListWidgetItem('a') v:addItem(a) b = ListWidgetItem('b') "
           "v:addItem(b)\n"
           "v.itemChanged = function(it) if it == b then v:takeItem(v:row(a)) end end"
        << "b.checkState = 2" << -1 << "v.count == 1 and v:item(0) == b";
    QTest::newRow("tree: another branch taken on a check")
        << "v = TreeWidget() a = TreeWidgetItem(v, {'a'}) b = TreeWidgetItem(a, {'b'})"
           " d = TreeWidgetItem(v, {'d'}) TreeWidgetItem(d, {'e'})\n"
           "v.itemChanged = function(it) if it == b then"
           " v:takeTopLevelItem(v:indexOfTopLevelItem(d)) end end"
        << "b:setCheckState(0, 2)" << -1
        << "v:topLevelItemCount() == 1 and v:topLevelItem(0) == a and a:child(0) == b";
}

// What the toolkit does not hold in the call that reached a handler stays
// the script's to delete, take or remove there: a computed column replaces
// the cell beside the one that changed, a handler of the current row takes
// another row. The view and the items the toolkit goes on with stay sound.
void TestLuaQList::otherItemsGoWhileTheToolkitWorksOnOne()
{
    QFETCH(QString, script);
    QFETCH(QString, change);
    QFETCH(int, edit);
    QFETCH(QString, result);
    Script s;
    QCOMPARE(s.run(script), QString());
    auto* view = s.object<QAbstractItemView>("v");
    QVERIFY(view);
    QScriptManager::scriptMsgs.clear();
    if (edit >= 0) {
        // What an editor commits: the model's data of the cell.
        QVERIFY(view->model()->setData(view->model()->index(edit, 0), "7"));
    } else {
        QCOMPARE(s.run(change), QString());
    }
    QString messages;
    for (int i = 0; i < QScriptManager::scriptMsgs.size(); ++i)
        messages += QScriptManager::scriptMsgs.at(i).text;
    QVERIFY2(messages.isEmpty(), qPrintable(messages));
    QCOMPARE(s.text(result), QString("true"));
    view->resize(200, 150);
    view->grab();
    QCOMPARE(s.run("kept = nil collectgarbage() collectgarbage()"), QString());
    s.close();
}

void TestLuaQList::viewKeepsItsItemsWhileAScriptChangesItsRows_data()
{
    QTest::addColumn<QString>("script"); // a view `v` of three rows whose first is current
    QTest::addColumn<QString>("change"); // the script's change of the view's rows
    QTest::addColumn<QString>("tried");
    QTest::addColumn<QString>("count"); // the view's rows, as a Lua expression
    QTest::newRow("list item taken")
        << "v = ListWidget() v:addItems({'a', 'b', 'c'}) v.currentRow = 0\n"
           "v.currentItemChanged = function() v:takeItem(2) end"
        << "v:takeItem(0)"
        << "takeItem"
        << "v.count";
    QTest::newRow("list cleared")
        << "v = ListWidget() v:addItems({'a', 'b', 'c'}) v.currentRow = 0\n"
           "v.currentRowChanged = function() v:takeItem(2) end"
        << "v:clear()"
        << "takeItem"
        << "v.count";
    QTest::newRow("table row removed")
        << "v = TableWidget(3, 1) for r = 0, 2 do v:setItem(r, 0, TableWidgetItem('x' .. r)) end\n"
           "v:setCurrentCell(0, 0) v.currentCellChanged = function() v:removeRow(2) end"
        << "v:removeRow(0)"
        << "removeRow"
        << "v.rowCount";
    QTest::newRow("table made smaller")
        << "v = TableWidget(3, 1) for r = 0, 2 do v:setItem(r, 0, TableWidgetItem('x' .. r)) end\n"
           "v:setCurrentCell(2, 0) v.currentCellChanged = function() v:takeItem(0, 0) end"
        << "v.rowCount = 2"
        << "takeItem"
        << "v.rowCount";
    QTest::newRow("tree item taken")
        << "v = TreeWidget() for i = 1, 3 do TreeWidgetItem(v, {'t' .. i}) end\n"
           "v:setCurrentItem(v:topLevelItem(0))\n"
           "v.currentItemChanged = function() v:takeTopLevelItem(2) end"
        << "v:takeTopLevelItem(0)"
        << "takeTopLevelItem"
        << "v:topLevelItemCount()";
}

// While a script's call takes, removes or clears rows, the toolkit tells of
// the current item's move between its own steps: a handler there may not
// take any item of the view, held by the arguments or not. The script's own
// change goes through.
void TestLuaQList::viewKeepsItsItemsWhileAScriptChangesItsRows()
{
    QFETCH(QString, script);
    QFETCH(QString, change);
    QFETCH(QString, tried);
    QFETCH(QString, count);
    Script s;
    QCOMPARE(s.run(script), QString());
    const int before = s.number(count);
    const QString error = s.run(change);
    QVERIFY2(error.contains(tried + ": the view cannot change"), qPrintable(error));
    QVERIFY(s.number(count) < before);
    QVERIFY(s.number(count) >= before - 1 || change.contains("clear"));
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    s.close();
}

void TestLuaQList::finaliserInsideABindingLeavesItemsAlone_data()
{
    QTest::addColumn<QString>("make"); // a view `v` of 20 items
    QTest::addColumn<QString>("method"); // the binding
    QTest::addColumn<QString>("call"); // its call as `call`, its result in `r`
    QTest::addColumn<QString>("result"); // true when the result and the view are whole
    const QString list
        = "v = ListWidget() for i = 1, 20 do v:addItem('i' .. i) v:item(i - 1).selected = true end";
    const QString tree
        = "v = TreeWidget() for i = 1, 20 do TreeWidgetItem(v, {'i' .. i}).selected = true end";
    const QString table
        = "v = TableWidget(20, 1) for i = 1, 20 do"
          " local it = TableWidgetItem('i' .. i) v:setItem(i - 1, 0, it) it.selected = true end";
    QTest::newRow("list findItems") << list << "findItems"
                                    << "r = call(v, 'i', 1)"
                                    << "#r == 20 and r[20].text == 'i20'";
    QTest::newRow("list selectedItems") << list << "selectedItems"
                                        << "r = call(v)"
                                        << "#r >= 1 and v.count == 20";
    QTest::newRow("tree findItems") << tree << "findItems"
                                    << "r = call(v, 'i', 1)"
                                    << "#r == 20 and r[20]:text(0) == 'i20'";
    QTest::newRow("tree selectedItems") << tree << "selectedItems"
                                        << "r = call(v)"
                                        << "#r == 20 and v:topLevelItemCount() == 20";
    QTest::newRow("table findItems") << table << "findItems"
                                     << "r = call(v, 'i', 1)"
                                     << "#r == 20 and r[20].text ~= nil";
    QTest::newRow("table selectedItems") << table << "selectedItems"
                                         << "r = call(v)"
                                         << "#r == 20 and v.rowCount == 20";
}

// A finaliser runs at whatever allocation starts a collection, here inside a
// binding that pushes items one by one, or inside the toolkit's search that
// asks every item for its text: the items the binding
// holds stay, the finaliser's clear raises in the finaliser, and the binding
// finishes with whole items. Every allocation runs a whole collection, so the
// value dropped just before the call is finalised at the first allocation
// inside it (the method is looked up beforehand).
void TestLuaQList::finaliserInsideABindingLeavesItemsAlone()
{
    QFETCH(QString, make);
    QFETCH(QString, method);
    QFETCH(QString, call);
    QFETCH(QString, result);
    Script s { Script::Host() };
    QCOMPARE(s.run("class 'F'\n"
                   "function F:__init() end\n"
                   "function F:__finalize()\n"
                   "  if busy then inside = true ok, err = pcall(function() v:clear() end) end\n"
                   "end\n"
                   "function drop() F() end\n"
                   // Globals the loop sets exist already: setting them allocates nothing.
                   "busy, inside, ok, err, r = false, false, 0, '', 0\n"
                 + make + "\ncall = v." + method),
        QString());
    QCOMPARE(s.run("collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000)\n"
                   "for i = 1, 20 do\n"
                   "  drop() busy = true "
                 + call
                 + " busy = false\n"
                   "  if inside then break end\n"
                   "end\n"
                   "collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)"),
        QString());
    QCOMPARE(s.text("inside"), QString("true"));
    QCOMPARE(s.text("ok"), QString("false"));
    QVERIFY2(
        s.text("err").contains("clear: the view cannot change its items while a finaliser runs"),
        qPrintable(s.text("err")));
    QCOMPARE(s.text(result), QString("true"));
    QCOMPARE(s.run("r = nil collectgarbage() collectgarbage()"), QString());
    s.close();
}

void TestLuaQList::viewCollectedInsideABindingStaysToItsEnd_data()
{
    finaliserInsideABindingLeavesItemsAlone_data();
}

// The same bindings, while the collector takes the window the view is in:
// deleted at once, the view would free the items the binding is pushing.
// The window waits for the event loop, as a deletion asked in a handler does.
void TestLuaQList::viewCollectedInsideABindingStaysToItsEnd()
{
    QFETCH(QString, make);
    QFETCH(QString, method);
    QFETCH(QString, call);
    QFETCH(QString, result);
    Script s { Script::Host() };
    QCOMPARE(s.run("class 'H' (Widget)\n"
                   "function H:__init() Widget.__init(self) end\n"
                   "function H:__finalize() if busy then inside = true end end\n"
                   "function drop() v.parent = H() end\n"
                   "busy, inside, whole, r = false, false, false, 0\n"
                 + make + "\ncall = v." + method),
        QString());
    QCOMPARE(s.run("collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000)\n"
                   "for i = 1, 20 do\n"
                   "  drop() busy = true "
                 + call + " busy = false\n"
                 + "  if inside then whole = " + result + " break end\n"
                   // Not collected inside: out of the window, which the
                   // script's own code may collect at once.
                   "  v.parent = nil\n"
                   "end\n"
                   "collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)"),
        QString());
    QCOMPARE(s.text("inside"), QString("true"));
    QCOMPARE(s.text("whole"), QString("true"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(s.run("assert(not pcall(function() return v.objectName end)) r = nil"), QString());
    s.close();
}

void TestLuaQList::viewKeepsItsWindowWhileItsItemsAnswer_data()
{
    QTest::addColumn<QString>("make"); // a view `v` whose items are of the class `D`
    QTest::addColumn<QString>("trigger"); // Lua that makes the view ask; empty: its paint
    QTest::addColumn<QString>("act"); // the items' member runs it once, as the view asks
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("after"); // true once the events are processed
    const QString tree = "class 'D' (TreeWidgetItem)\n"
                         "function D:__init(t) TreeWidgetItem.__init(self, t) end\n"
                         "function D:data(c, r) if armed and r == 0 then armed = false tryAct() end"
                         " return TreeWidgetItem.data(self, c, r) end\n"
                         "v = TreeWidget() for i = 1, 3 do v:addTopLevelItem(D({'x'})) end";
    const QString list = "class 'D' (ListWidgetItem)\n"
                         "function D:__init(t) ListWidgetItem.__init(self, t) end\n"
                         "function D:data(r) if armed and r == 0 then armed = false tryAct() end"
                         " return ListWidgetItem.data(self, r) end\n"
                         "v = ListWidget() for i = 1, 3 do v:addItem(D('x')) end";
    const QString ordered = "class 'D' (ListWidgetItem)\n"
                            "function D:__init(t) ListWidgetItem.__init(self, t) end\n"
                            "function D:__lt(o) if armed then armed = false tryAct() end"
                            " return self.text < o.text end\n"
                            "v = ListWidget() for i = 3, 1, -1 do v:addItem(D('x' .. i)) end";
    const QString paint;
    QTest::newRow("tree: moved into another window")
        << tree << paint << "v.parent = other" << true << "v.parent == nil and v.visible";
    QTest::newRow("tree: resized, events kept going")
        << tree << paint << "v:resize(500, 400) keepEventsGoing()" << false << "v.width == 500";
    QTest::newRow("tree: closed, events kept going")
        << tree << paint << "v:close() keepEventsGoing()" << false << "not v.visible";
    QTest::newRow("list: resized, events kept going")
        << list << paint << "v:resize(500, 400) keepEventsGoing()" << false << "v.width == 500";
    QTest::newRow("list sorted: __lt moves the view into another window")
        << ordered << "v:sortItems()" << "v.parent = other" << true
        << "v.parent == nil and v.visible and v:item(0).text == 'x1'";
}

// A view's paint reads its items' data, and its sort their order, and goes
// on with the window (painting on its buffer, placing the sorted rows) once
// the member returns: the member's code keeps the view's window (a move out
// of it raises; a repaint and a close wait for the toolkit's work to be
// over), as a paint handler's does.
void TestLuaQList::viewKeepsItsWindowWhileItsItemsAnswer()
{
    QFETCH(QString, make);
    QFETCH(QString, trigger);
    QFETCH(QString, act);
    QFETCH(bool, refused);
    QFETCH(QString, after);
    Script s;
    QCOMPARE(s.run(make + "\nother = Widget() other:show() v:resize(200, 150) v:show()\n"
                   "armed = false ran = false err = nil\n"
                   "function tryAct()\n"
                   "  ran = true\n"
                   "  local ok, e = pcall(function() " + act + " end)\n"
                   "  if not ok then err = tostring(e) end\n"
                   "end"),
        QString());
    QCoreApplication::processEvents();
    QCOMPARE(s.run("armed = true"), QString());
    QPointer<QAbstractScrollArea> view = s.object<QAbstractScrollArea>("v");
    QVERIFY(view);
    if (trigger.isEmpty())
        view->viewport()->repaint();
    else
        QCOMPARE(s.run(trigger), QString());
    QCOMPARE(s.text("ran"), QString("true"));
    if (refused)
        QVERIFY2(s.text("err").contains("cannot change where widgets live"), qPrintable(s.text("err")));
    else
        QCOMPARE(s.text("err == nil"), QString("true"));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(s.text(after), QString("true"));
}

void TestLuaQList::itemsAnsweringTheToolkitLeaveTheCollectorAlone_data()
{
    QTest::addColumn<QString>("make"); // `v`, a view of 200 derived items keeping the toolkit's data
    const QString derived = "class 'D' (%1)\n"
                            "function D:__init(t) %1.__init(self, t) end\n";
    QTest::addRow("list") << derived.arg("ListWidgetItem")
            + "v = ListWidget() for i = 1, 200 do v:addItem(D('i' .. i)) end";
    QTest::addRow("tree") << derived.arg("TreeWidgetItem")
            + "v = TreeWidget() for i = 1, 200 do v:addTopLevelItem(D({ 'i' .. i })) end";
    QTest::addRow("table") << derived.arg("TableWidgetItem")
            + "v = TableWidget(200, 1) for i = 1, 200 do v:setItem(i - 1, 0, D('i' .. i)) end";
}

// The toolkit asks a derived item for its data again and again (a search
// asks every item, a paint each role of each row). Where the item keeps the
// toolkit's data nothing is made in Lua, so nothing steps the collector
// either: a script that has it run at every allocation (to have finalisers
// run early) would otherwise pay a whole collection per item asked.
void TestLuaQList::itemsAnsweringTheToolkitLeaveTheCollectorAlone()
{
    QFETCH(QString, make);
    Script s;
    QCOMPARE(s.run(make + "\n"
                   "cycles = 0\n"
                   // A value that counts each collection, made again by its finaliser.
                   "local function arm()\n"
                   "  local p = newproxy(true)\n"
                   "  getmetatable(p).__gc = function() cycles = cycles + 1 arm() end\n"
                   "end\n"
                   // A pause counts from the end of a collection.
                   "collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000)\n"
                   "collectgarbage()\n"
                   "arm()\n"
                   "found = #v:findItems('none', 0)\n"
                   "collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)"),
        QString());
    QCOMPARE(s.text("found"), QString("0"));
    // The call itself may collect once or twice, never once per item.
    QVERIFY2(luabind::object_cast<int>(s.eval("cycles")) <= 5, qPrintable(s.text("cycles")));
}

TQ_EDITOR_TEST_MAIN(TestLuaQList)
#include "tst_luaqlist.moc"
