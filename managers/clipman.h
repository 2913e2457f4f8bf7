#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>

// One named snapshot of the system clipboard.
struct QClipBoardData
{
    QString title;
    // The text when the clipboard held text, else its image (invalid when it
    // held neither).
    QVariant data;
};

// Named snapshots of the system clipboard, taken only when asked and kept in
// memory for the life of the list; any of them can be put back. The list
// model of the clipboard tool window.
class QClipboardManager : public QAbstractListModel
{
public:
    QClipboardManager() = default;
    ~QClipboardManager() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The title, for the display role only.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Appends a snapshot of the clipboard under `title`.
    void append(const QString& title);
    // Puts entry `index` back on the clipboard; past the end does nothing.
    void copy(unsigned int index);
    void remove(unsigned int index);

    QList<QClipBoardData*> items;
};
