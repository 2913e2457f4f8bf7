/*
 * Keeps an editable list of palette substitutions and shows it as four integer columns: source
 * group, source index, destination group, destination index. Views read through data and write
 * through setData, which must agree on that column order. add, insert, remove and clear wrap their
 * change of the list in the begin and end calls that keep attached views in step, while find scans
 * the same list for a lookup.
 */
#include "mugen/remap.h"

namespace {

QRemapItem newRow()
{
    // Maps 1,1 to itself, yet it still counts as a match: placed above another row with source
    // 1,1, it hides that row from find.
    return QRemapItem { QSubItem(1, 1), QSubItem(1, 1) };
}

int cell(const QRemapItem& row, int column)
{
    switch (column) {
    case 0:
        return row.source.group;
    case 1:
        return row.source.index;
    case 2:
        return row.destination.group;
    // Stands for column 3; data has already turned away columns outside 0 to 3.
    default:
        return row.destination.index;
    }
}

} // namespace

int QRemapModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int QRemapModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant QRemapModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows.size() || index.column() < 0
        || index.column() > 3)
        return QVariant();
    // The edit role gets the same number, so an editor opens with the current value.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return cell(rows.at(index.row()), index.column());
}

QVariant QRemapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(orientation)
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Src Grp");
    case 1:
        return tr("Src Num");
    case 2:
        return tr("Dst Grp");
    case 3:
        return tr("Dst Num");
    default:
        return QVariant();
    }
}

Qt::ItemFlags QRemapModel::flags(const QModelIndex& index) const
{
    // The root has no flags: views and the model contract expect none there.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool QRemapModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.row() >= rows.size())
        return false;
    QRemapItem& row = rows[index.row()];
    // Text that is not a number converts to 0, and that 0 is stored.
    const int v = value.toInt();
    switch (index.column()) {
    case 0:
        row.source.group = v;
        break;
    case 1:
        row.source.index = v;
        break;
    case 2:
        row.destination.group = v;
        break;
    case 3:
        row.destination.index = v;
        break;
    default:
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

bool QRemapModel::add()
{
    // The old size is also the new row's position: 0 for an empty list.
    const int n = int(rows.size());
    beginInsertRows(QModelIndex(), n, n);
    rows.append(newRow());
    endInsertRows();
    return true;
}

bool QRemapModel::insert(uint row)
{
    // A row past the end appends rather than corrupting the list.
    const int r = int(qMin<qsizetype>(row, rows.size()));
    // With 3 rows, insert(7) arrives here with r = 3.
    beginInsertRows(QModelIndex(), r, r);
    rows.insert(r, newRow());
    endInsertRows();
    return true;
}

bool QRemapModel::remove(uint row)
{
    if (row < uint(rows.size())) {
        beginRemoveRows(QModelIndex(), int(row), int(row));
        rows.removeAt(int(row));
        endRemoveRows();
    }
    return true;
}

void QRemapModel::edit(uint row, QSubItem source, QSubItem destination)
{
    if (row >= uint(rows.size()))
        return;
    rows[int(row)].source = source;
    rows[int(row)].destination = destination;
}

void QRemapModel::clear()
{
    // An empty list would announce rows 0 to -1, which is not a valid range.
    if (rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(rows.size()) - 1);
    rows.clear();
    endRemoveRows();
}

bool QRemapModel::find(QSubItem source, QSubItem& destination) const
{
    // List order decides: with 1,1 to 1,2 above 1,1 to 1,3, looking up 1,1 gives 1,2.
    for (const QRemapItem& row : rows) {
        if (row.source == source) {
            destination = row.destination;
            return true;
        }
    }
    return false;
}
