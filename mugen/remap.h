#pragma once

#include <QAbstractTableModel>
#include <QList>

// A sprite, palette, sound or animation item as the engine names it: a group
// number and an index number.
struct QSubItem {
    int group = 0;
    int index = 0;

    QSubItem() = default;
    QSubItem(int g, int i)
        : group(g)
        , index(i)
    {
    }
    bool operator==(const QSubItem& o) const { return group == o.group && index == o.index; }
    bool operator!=(const QSubItem& o) const { return !(*this == o); }
};

// One substitution of the remap table: sprites drawn with the source palette
// are previewed with the destination palette.
struct QRemapItem {
    QSubItem source;
    QSubItem destination;
};

// The palette substitutions of one sprite archive, edited in a table view and
// consulted whenever a sprite is drawn with its remapped palette. Rows are not
// sorted and may repeat a source; the first matching row wins. Changes are not
// undoable and do not mark the archive modified.
class QRemapModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    QRemapModel() = default;

    int count() const { return int(rows.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Append or insert a row mapping palette 1,1 to 1,1.
    bool add();
    bool insert(uint row);
    // Removes a row; a row out of range changes nothing. Always true.
    bool remove(uint row);
    // Replaces both names of a row without telling the views (callers reset
    // their view). Rows out of range are ignored.
    void edit(uint row, QSubItem source, QSubItem destination);
    void clear();

    QRemapItem at(int row) const { return rows.at(row); }
    // The destination of the first row whose source is `source`; false (and
    // destination untouched) when no row matches.
    bool find(QSubItem source, QSubItem& destination) const;

private:
    QList<QRemapItem> rows;
};
