#include "lua_qlist_p.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace lq_views;

// ---------------------------------------------------------------------------
// The order a view's sort is given
//
// The toolkit orders a view's items with std::sort (a list), std::stable_sort
// (a tree's children, a table's rows) and std::lower_bound (an item placed in
// a view that keeps its items sorted), asking each item's operator<, which a
// script's __lt answers. std::sort stays inside its array only when it is
// given a strict weak order. Its partition scans run without a bound: a scan
// stops at an item the pivot is not less than (or that is not less than the
// pivot), and the median of three puts one on each side only if no two items
// are each less than the other. Its final insertion sort walks left without
// a bound too, trusting the partitions to have left, among the first sixteen
// items, one that no later item is less than. A script's __lt need be no
// order: `<=` says each of two equal items is less than the other, `return
// true` says it of every pair, and an answer may change from call to call.
// Remembering each answer and refusing "both" is not enough: without
// transitivity (a < b, b < c, c < a) the partitions can still leave, past the
// first sixteen, an item less than every one of them, and the insertion sort
// walks off the front of the array. (std::stable_sort's insertion sort
// needs only the same answer for the same pair twice; std::lower_bound counts
// its steps and stays in bounds whatever it is told.) The toolkit's own order
// is no strict weak order either once a view's values differ in type: it
// compares two numbers as numbers and a number with a text as two texts, so
// 10 comes before "2", "2" before 3, and 3 before 10.
//
// So the toolkit never gets the script's answers themselves. In each run of
// comparisons (below), the items compared are placed among ranks: classes of
// items taken as equal, in their order, each made for one item (its first).
// An item in no rank yet is known only to lie between two bounds, each the
// place of a rank or of a gap between two ranks; at first the two ends. The
// toolkit is answered from the bounds once they tell: a comes before b when
// a's upper bound lies before b's lower one; not before, when b's upper bound
// lies before a's lower one or both items are in one rank. Until then, one
// question at a time narrows one item's bounds:
// - an item whose bounds hold one gap and no rank takes a new rank there,
//   unasked: nothing it was compared with lies in that gap;
// - when one of the two is in a rank that lies within the other's bounds,
//   the toolkit's own question is asked (a's __lt against b): its answer
//   puts the other strictly on one side of that rank, or at it or on the
//   other side;
// - when neither is in a rank, one is asked against the first of a rank that
//   lies within both their bounds (or next to the one gap they share).
// A script that says "both" or changes its mind is taken at its first
// answer: an answer the bounds already settle is not asked again. A failure
// of __lt (an error, a yield) answers "not less". Bounds only ever shrink,
// and ranks are only ever added, never moved past each other, so every answer
// given in a run holds however the run places its items from then on: the
// toolkit gets a strict weak order whatever the script says, one order for
// the whole run. The bounds are kept as ranks, never as places, so script
// code that places items meanwhile (a sort of the view in a modal loop the
// script runs) cannot make them point outside the ranks there are.
//
// One question answers each of the toolkit's questions that has a ranked
// item in it, which is every question of a binary search (the item placed
// takes a rank at its first question and is asked against one item after
// the other) and of a partition (each item against the pivot): placing an
// item into a sorted view asks __lt the log n times the toolkit asks, not
// again for every item the search meets. A sort asks about as often as the
// toolkit does (10,000 items in random order: some 156,000 questions where
// std::sort asks 161,000, and 141,000 where std::stable_sort asks 128,000).
//
// When the script's __lt is a strict weak order, every answer the bounds give
// follows from the script's own by transitivity, and the sort comes out as
// it did when the toolkit asked the script directly. A tree sorts each
// parent's children apart and by one column, so its items are placed by
// parent, and a run is one column's.
//
// A view whose items all answer with the toolkit's order (no scriptable item
// in it, as in a list of texts a script added) needs no ranks: no script code
// runs in its sort, and the toolkit's order, made strict across types
// (values of different kinds come in the order of their kinds), is the
// answer itself, at the cost of the toolkit's own comparison. A run is of
// one kind or the other from its first comparison on: the items of the view
// do not change while it lasts.
//
// A run must last at least as long as one of the toolkit's sorting calls,
// and should end before the script's order could change: the items change,
// or script code other than the comparisons runs. Nothing says where the
// toolkit starts or ends a sort (a script's sortItems, a sorting view's
// insertion or change, a header click, a tree's delayed sort from the event
// loop), so a run starts with a comparison of the view's items when none is
// under way, and ends at the first of:
// - a change the view's model tells of (its layout, rows, columns, data, a
//   reset): the toolkit tells of the sort it made, of the row it chose for
//   an insertion, and of a change it is about to sort again after;
// - a change of an item's data: the setData of every item class the bindings
//   make, before and after, since a sorting view sorts again inside it;
// - a script's call on the view or one of its items (ViewChange, ItemCall),
//   before and after: script code ran before it and runs after it;
// - any event the application delivers: a click, a timer that runs script
//   code or a delayed sort;
// - the model's end.
// None of these ends a run while one of its comparisons is under way:
// between two comparisons of one sorting call the toolkit runs nothing, so
// whatever ends a run comes from outside the toolkit's sorting calls or from
// inside a comparison (a modal loop of the script's), and in that case the
// sorting call has more comparisons to make in the same order. The view's
// items do not change meanwhile: a script's change of a view that is sorting
// raises (lq_view_sorting).

namespace {

// The ranks of the items of one parent, first to last. A rank is known by
// its number; its place is its index in that order. Ranks are kept in blocks
// of at most `maxBlock`, so that a new rank moves no more than a block's
// ranks and the blocks' starts: a sort of n items costs the bookkeeping some
// n (maxBlock + n / maxBlock) steps, not the n * n of one array.
class Ranks
{
public:
    int size() const { return m_size; }
    // The item a rank was made for, which new items are compared with, and
    // its script side (null: none).
    const void* first(int rank) const { return m_first[std::size_t(rank)].item; }
    const lq_item_script* script(int rank) const { return m_first[std::size_t(rank)].script; }
    int placeOf(int rank) const
    {
        const Where& w = m_where[std::size_t(rank)];
        return m_start[std::size_t(m_blockPlace[std::size_t(w.block)])] + w.index;
    }
    int rankAt(int place) const
    {
        const std::size_t b = blockAt(place);
        return m_blocks[std::size_t(m_order[b])][std::size_t(place - m_start[b])];
    }
    // A new rank for `item` at `place` (0 to size()); the ranks from there on
    // move one place on.
    int insert(int place, const void* item, const lq_item_script* script)
    {
        const int rank = int(m_first.size());
        m_first.push_back({ item, script });
        m_where.push_back({ 0, 0 });
        if (m_order.empty()) {
            m_blocks.emplace_back();
            m_order.push_back(0);
            m_blockPlace.push_back(0);
            m_start.push_back(0);
        }
        const std::size_t b = blockAt(place);
        const int id = m_order[b];
        std::vector<int>& block = m_blocks[std::size_t(id)];
        const int index = place - m_start[b];
        block.insert(block.begin() + index, rank);
        for (std::size_t i = std::size_t(index); i < block.size(); ++i)
            m_where[std::size_t(block[i])] = { id, int(i) };
        for (std::size_t k = b + 1; k < m_start.size(); ++k)
            ++m_start[k];
        ++m_size;
        if (block.size() > maxBlock)
            split(b);
        return rank;
    }

private:
    static constexpr std::size_t maxBlock = 512;
    struct Where {
        int block;
        int index;
    };
    struct First {
        const void* item;
        const lq_item_script* script;
    };

    // The block (its place among the blocks) that holds `place`; the last
    // one for the place after the last rank.
    std::size_t blockAt(int place) const
    {
        const auto after = std::upper_bound(m_start.begin(), m_start.end(), place);
        return after == m_start.begin() ? 0 : std::size_t(after - m_start.begin()) - 1;
    }

    void split(std::size_t b)
    {
        const int id = m_order[b];
        const int newId = int(m_blocks.size());
        m_blocks.emplace_back();
        std::vector<int>& block = m_blocks[std::size_t(id)];
        const std::size_t half = block.size() / 2;
        std::vector<int>& moved = m_blocks[std::size_t(newId)];
        moved.assign(block.begin() + std::ptrdiff_t(half), block.end());
        block.resize(half);
        for (std::size_t i = 0; i < moved.size(); ++i)
            m_where[std::size_t(moved[i])] = { newId, int(i) };
        m_order.insert(m_order.begin() + std::ptrdiff_t(b) + 1, newId);
        m_start.insert(m_start.begin() + std::ptrdiff_t(b) + 1, m_start[b] + int(half));
        m_blockPlace.push_back(0);
        for (std::size_t k = b + 1; k < m_order.size(); ++k)
            m_blockPlace[std::size_t(m_order[k])] = int(k);
    }

    int m_size = 0;
    // The blocks by number, each its ranks in their order.
    std::vector<std::vector<int>> m_blocks;
    // The blocks' numbers in their order, and the place of the first rank
    // of each.
    std::vector<int> m_order;
    std::vector<int> m_start;
    // A block's place in `m_order`, by number.
    std::vector<int> m_blockPlace;
    // A rank's block and index in it, by rank.
    std::vector<Where> m_where;
    std::vector<First> m_first;
};

// One end of the places an item may have among the ranks of its parent: a
// rank and its side, for a lower end `At` it or `Past` it (after it), for an
// upper end `At` it or `Past` it (before it); no rank: the first or the last
// place there is. Places are counted in points: the rank in place k is at
// point 2k + 1, the gaps around it at 2k and 2k + 2.
struct Bound {
    enum Side { At, Past };
    int rank = -1;
    Side side = At;
};

// Where an item of a run may be: among the ranks of its parent (by number),
// between its two ends. An item whose two ends are one rank is in it.
struct Placed {
    int parent;
    Bound low;
    Bound high;
};

struct ItemOrder {
    explicit ItemOrder(const QObject* view, int column)
        : view(view)
        , column(column)
    {
    }

    const QObject* view;
    int column;
    // No item of the view answers in script code: the toolkit's order holds,
    // made strict, and nothing is placed.
    bool plain = false;
    // Comparisons of the run under way.
    int comparing = 0;
    // Items placed so far.
    QHash<const void*, Placed> placed;
    QHash<const void*, int> parents;
    std::vector<Ranks> ranks;
};

int lowPoint(const Ranks& ranks, Bound b)
{
    return b.rank < 0 ? 0 : 2 * ranks.placeOf(b.rank) + (b.side == Bound::At ? 1 : 2);
}

int highPoint(const Ranks& ranks, Bound b)
{
    return b.rank < 0 ? 2 * ranks.size() : 2 * ranks.placeOf(b.rank) + (b.side == Bound::At ? 1 : 0);
}

// The lower end that starts at `point`, the upper end that ends there.
Bound lowAt(const Ranks& ranks, int point)
{
    if (point % 2)
        return { ranks.rankAt(point / 2), Bound::At };
    return point == 0 ? Bound {} : Bound { ranks.rankAt(point / 2 - 1), Bound::Past };
}

Bound highAt(const Ranks& ranks, int point)
{
    if (point % 2)
        return { ranks.rankAt(point / 2), Bound::At };
    return point == 2 * ranks.size() ? Bound {} : Bound { ranks.rankAt(point / 2), Bound::Past };
}

std::vector<std::shared_ptr<ItemOrder>>& itemOrders()
{
    static std::vector<std::shared_ptr<ItemOrder>> orders;
    return orders;
}

// The runs of `view` end, also one with comparisons under way: the view is
// gone, and nothing can compare its items any more.
void dropOrders(const QObject* view)
{
    auto& orders = itemOrders();
    orders.erase(std::remove_if(orders.begin(), orders.end(),
                     [view](const std::shared_ptr<ItemOrder>& o) { return o->view == view; }),
        orders.end());
}

class EventsEndOrders : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        endOrders(nullptr);
        return false;
    }
};

void watchEvents()
{
    static QPointer<QObject> filter;
    QCoreApplication* app = QCoreApplication::instance();
    if (filter || !app)
        return;
    filter = new EventsEndOrders(app);
    app->installEventFilter(filter);
}

// Makes the changes the model of `view` tells of end its runs, from the
// first run of the view on, for as long as the model lives: a sorting view
// starts a run at every insertion.
void watch(const QObject* view)
{
    watchEvents();
    static QSet<const QObject*> watched;
    if (watched.contains(view))
        return;
    const auto* itemView = qobject_cast<const QAbstractItemView*>(view);
    QAbstractItemModel* model = itemView ? itemView->model() : nullptr;
    if (!model)
        return;
    watched.insert(view);
    const auto end = [view] { endOrders(view); };
    using M = QAbstractItemModel;
    QObject::connect(model, &M::dataChanged, model, end);
    QObject::connect(model, &M::layoutAboutToBeChanged, model, end);
    QObject::connect(model, &M::layoutChanged, model, end);
    QObject::connect(model, &M::rowsAboutToBeInserted, model, end);
    QObject::connect(model, &M::rowsInserted, model, end);
    QObject::connect(model, &M::rowsAboutToBeRemoved, model, end);
    QObject::connect(model, &M::rowsRemoved, model, end);
    QObject::connect(model, &M::rowsAboutToBeMoved, model, end);
    QObject::connect(model, &M::rowsMoved, model, end);
    QObject::connect(model, &M::columnsInserted, model, end);
    QObject::connect(model, &M::columnsRemoved, model, end);
    QObject::connect(model, &M::columnsMoved, model, end);
    QObject::connect(model, &M::modelAboutToBeReset, model, end);
    QObject::connect(model, &M::modelReset, model, end);
    QObject::connect(model, &QObject::destroyed, [view] {
        dropOrders(view);
        watched.remove(view);
    });
}

// Whether a scriptable item of a live script is an item of `view`, whose
// items are I's.
template<class I> bool holdsScriptItems(const QObject* view)
{
    for (const auto& [state, items] : scriptItems()) {
        for (lq_item_script* script : items) {
            const auto* item = dynamic_cast<const I*>(script);
            if (item && lq_item_view(item) == view)
                return true;
        }
    }
    return false;
}

// The run of comparisons of `view` by `column` under way, or a new one that
// starts with the comparison of `a` and `b`. The reference holds only until
// the runs change.
template<class I>
const std::shared_ptr<ItemOrder>& orderOf(const QObject* view, int column, const I& a, const I& b)
{
    auto& orders = itemOrders();
    for (const std::shared_ptr<ItemOrder>& o : orders)
        if (o->view == view && o->column == column)
            return o;
    auto order = std::make_shared<ItemOrder>(view, column);
    order->plain = !scriptOf(&a) && !scriptOf(&b) && !holdsScriptItems<I>(view);
    watch(view);
    orders.push_back(std::move(order));
    return orders.back();
}

// The column a view's items compare by: a tree's sort column.
int sortColumnOf(const QObject*, const QListWidgetItem&)
{
    return -1;
}
int sortColumnOf(const QObject* view, const QTreeWidgetItem&)
{
    return static_cast<const QTreeWidget*>(view)->sortColumn();
}
int sortColumnOf(const QObject*, const QTableWidgetItem&)
{
    return -1;
}

// The items the toolkit compares with each other: a tree's children of one
// parent, all of a list's or a table's (a table compares one column's).
const void* parentOf(const QListWidgetItem&)
{
    return nullptr;
}
const void* parentOf(const QTreeWidgetItem& item)
{
    return item.parent();
}
const void* parentOf(const QTableWidgetItem&)
{
    return nullptr;
}

// What the toolkit's operator< compares: the text of the item, of a tree's
// item in its tree's sort column.
QVariant shownValue(const QListWidgetItem& item)
{
    return item.data(Qt::DisplayRole);
}
QVariant shownValue(const QTreeWidgetItem& item)
{
    const QTreeWidget* tree = item.treeWidget();
    return item.data(tree ? tree->sortColumn() : 0, Qt::DisplayRole);
}
QVariant shownValue(const QTableWidgetItem& item)
{
    return item.data(Qt::DisplayRole);
}

// The kinds of values the toolkit compares as such, in the order values of
// different kinds come in; it compares every other value as text, and puts
// a value of none last.
enum class ValueKind { Number, Character, Date, Time, DateAndTime, Text, None };

ValueKind kindOf(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return ValueKind::None;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return ValueKind::Number;
    case QMetaType::QChar:
        return ValueKind::Character;
    case QMetaType::QDate:
        return ValueKind::Date;
    case QMetaType::QTime:
        return ValueKind::Time;
    case QMetaType::QDateTime:
        return ValueKind::DateAndTime;
    default:
        return ValueKind::Text;
    }
}

// A number as the toolkit compares two of one type; every 64-bit integer
// whole. Not a number comes after every number.
long double numberOf(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::LongLong:
        return static_cast<long double>(value.toLongLong());
    case QMetaType::ULongLong:
        return static_cast<long double>(value.toULongLong());
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
        return value.toUInt();
    default:
        return value.toDouble();
    }
}

bool textLess(const QVariant& a, const QVariant& b)
{
    if (a.userType() == QMetaType::QString && b.userType() == QMetaType::QString)
        return static_cast<const QString*>(a.constData())
                   ->compare(*static_cast<const QString*>(b.constData()))
            < 0;
    return a.toString().compare(b.toString()) < 0;
}

// The toolkit's order of two values of one kind, and a strict weak order
// across kinds: by kind first (the toolkit compares a number with a text as
// texts), numbers by their value whatever their type.
bool shownLess(const QVariant& a, const QVariant& b)
{
    const ValueKind ka = kindOf(a);
    const ValueKind kb = kindOf(b);
    if (ka != kb)
        return ka < kb;
    switch (ka) {
    case ValueKind::Number: {
        const long double x = numberOf(a);
        const long double y = numberOf(b);
        if (std::isnan(x) || std::isnan(y))
            return !std::isnan(x);
        return x < y;
    }
    case ValueKind::Character:
        return a.toChar() < b.toChar();
    case ValueKind::Date:
        return a.toDate() < b.toDate();
    case ValueKind::Time:
        return a.toTime() < b.toTime();
    case ValueKind::DateAndTime:
        return a.toDateTime() < b.toDateTime();
    case ValueKind::Text:
        return textLess(a, b);
    case ValueKind::None:
        break;
    }
    return false;
}

// The toolkit's order of two items, made strict.
template<class I> bool toolkitLess(const I& a, const I& b)
{
    return shownLess(shownValue(a), shownValue(b));
}

template<class I> struct PlainItem;
template<> struct PlainItem<QListWidgetItem> {
    using type = lq_list_item;
};
template<> struct PlainItem<QTreeWidgetItem> {
    using type = lq_tree_item;
};
template<> struct PlainItem<QTableWidgetItem> {
    using type = lq_table_item;
};

// What `a` answers as its operator<: the script's __lt (`script`, a's
// script side; null: none) against a detached copy of `b` (owned by its new
// Lua value), else the toolkit's order. The view compared in is a's, else
// b's (an item on its way in).
template<class I> bool askedLess(const lq_item_script* script, const I& a, const I& b)
{
    if (script) {
        const QObject* view = lq_item_view(&a);
        if (!view)
            view = lq_item_view(&b);
        const int answer = script->scriptLess(view, [&](lua_State* L) {
            luabind::detail::make_instance(
                L, lq_item_ptr<I>::owning(new typename PlainItem<I>::type(b)));
        });
        if (answer >= 0)
            return answer != 0;
    }
    return toolkitLess(a, b);
}

// Where `item` is in the run: placed before, or new, anywhere among its
// parent's ranks.
template<class I> Placed placedOf(ItemOrder& order, const I& item)
{
    if (const auto found = order.placed.constFind(&item); found != order.placed.constEnd())
        return *found;
    const void* parent = parentOf(item);
    int p = order.parents.value(parent, -1);
    if (p < 0) {
        p = int(order.ranks.size());
        order.ranks.emplace_back();
        order.parents.insert(parent, p);
    }
    const Placed placed { p, {}, {} };
    order.placed.insert(&item, placed);
    return placed;
}

// `item`, whose ends hold the one gap at `point`, takes a new rank there.
template<class I> void rankInGap(ItemOrder& order, const I& item, int point)
{
    Placed& placed = order.placed[&item];
    Ranks& ranks = order.ranks[std::size_t(placed.parent)];
    const int rank = ranks.insert(point / 2, &item, scriptOf(&item));
    placed.low = { rank, Bound::At };
    placed.high = placed.low;
}

// Narrows `item` to what lies after `rank` (`past`) or at it and after, or
// to what lies before it (`past`) or at it and before (`below`), unless the
// item's ends exclude that already: the script's code may have placed the
// item meanwhile, and its first answers hold.
template<class I> void narrow(ItemOrder& order, const I& item, int rank, bool below, bool past)
{
    Placed& placed = order.placed[&item];
    const Ranks& ranks = order.ranks[std::size_t(placed.parent)];
    const int at = 2 * ranks.placeOf(rank) + 1;
    const int low = lowPoint(ranks, placed.low);
    const int high = highPoint(ranks, placed.high);
    if (below) {
        const int to = past ? at - 1 : at;
        if (to < high && to >= low)
            placed.high = highAt(ranks, to);
    } else {
        const int from = past ? at + 1 : at;
        if (from > low && from <= high)
            placed.low = lowAt(ranks, from);
    }
}

// Whether `a` comes before `b` in the run, placing them as far as that
// takes (see above).
template<class I> bool placedLess(ItemOrder& order, const I& a, const I& b)
{
    for (;;) {
        const Placed pa = placedOf(order, a);
        const Placed pb = placedOf(order, b);
        if (pa.parent != pb.parent)
            return pa.parent < pb.parent;
        const Ranks& ranks = order.ranks[std::size_t(pa.parent)];
        const int lowA = lowPoint(ranks, pa.low);
        const int highA = highPoint(ranks, pa.high);
        const int lowB = lowPoint(ranks, pb.low);
        const int highB = highPoint(ranks, pb.high);
        if (highA < lowB)
            return true;
        if (highB < lowA || (highB == lowA && lowA % 2))
            return false;
        // An item whose ends hold one gap takes a rank there: the item on
        // its way in first, which a binary search asks about every time.
        if (lowB == highB && lowB % 2 == 0) {
            rankInGap(order, b, lowB);
            continue;
        }
        if (lowA == highA && lowA % 2 == 0) {
            rankInGap(order, a, lowA);
            continue;
        }
        // Each question is read from the ranks as they are before it: the
        // script's code may place items meanwhile.
        if (lowA == highA) {
            // b's ends hold a's rank: b comes after it, or at it or before.
            const int rank = pa.low.rank;
            const bool less = askedLess(scriptOf(&a), a, b);
            narrow(order, b, rank, !less, less);
            continue;
        }
        if (lowB == highB) {
            // a's ends hold b's rank: a comes before it, or at it or after.
            const int rank = pb.low.rank;
            const bool less = askedLess(scriptOf(&a), a, b);
            narrow(order, a, rank, less, less);
            continue;
        }
        // Neither is in a rank: the one with fewer places left is asked
        // against the first of the middle rank within both their ends, or,
        // where they share only a gap, of the rank next to it.
        const bool askA = highA - lowA <= highB - lowB;
        const I& item = askA ? a : b;
        const int low = askA ? lowA : lowB;
        const int high = askA ? highA : highB;
        const int from = std::max(lowA, lowB);
        const int to = std::min(highA, highB);
        int at = from + (to - from) / 2;
        if (at % 2 == 0) {
            if (at + 1 <= to)
                ++at;
            else if (at - 1 >= from)
                --at;
            else
                at = high > at ? at + 1 : at - 1;
        }
        const int rank = ranks.rankAt(at / 2);
        const I& first = *static_cast<const I*>(ranks.first(rank));
        const lq_item_script* firstScript = ranks.script(rank);
        if (at == low) {
            // The item lies at that rank or after it: whether after it.
            const bool after = askedLess(firstScript, first, item);
            narrow(order, item, rank, !after, after);
        } else {
            const bool before = askedLess(scriptOf(&item), item, first);
            narrow(order, item, rank, before, before);
        }
    }
}

template<class I> bool orderedLess(const I& a, const I& b)
{
    if (&a == &b)
        return false;
    const QObject* view = lq_item_view(&a);
    if (!view)
        view = lq_item_view(&b);
    if (!view)
        return askedLess(scriptOf(&a), a, b);
    const std::shared_ptr<ItemOrder>& run = orderOf(view, sortColumnOf(view, a), a, b);
    if (run->plain)
        return toolkitLess(a, b);
    // Placing asks the script, whose code may end runs (the run stays for
    // this comparison) but not change the view (lq_view_sorting).
    const std::shared_ptr<ItemOrder> order = run;
    const lq_view_sorting sorting(view);
    struct Comparing {
        ItemOrder& order;
        explicit Comparing(ItemOrder& o)
            : order(o)
        {
            ++order.comparing;
        }
        ~Comparing() { --order.comparing; }
        Comparing(const Comparing&) = delete;
        Comparing& operator=(const Comparing&) = delete;
    } comparing(*order);
    return placedLess(*order, a, b);
}

} // namespace

void lq_views::endOrders(const QObject* view)
{
    auto& orders = itemOrders();
    if (orders.empty())
        return;
    orders.erase(std::remove_if(orders.begin(), orders.end(),
                     [view](const std::shared_ptr<ItemOrder>& o) {
                         return (!view || o->view == view) && o->comparing == 0;
                     }),
        orders.end());
}

bool lq_item_less(const QListWidgetItem& a, const QListWidgetItem& b)
{
    return orderedLess(a, b);
}

bool lq_item_less(const QTreeWidgetItem& a, const QTreeWidgetItem& b)
{
    return orderedLess(a, b);
}

bool lq_item_less(const QTableWidgetItem& a, const QTableWidgetItem& b)
{
    return orderedLess(a, b);
}
