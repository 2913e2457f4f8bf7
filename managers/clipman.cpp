/*
 * Copies the system clipboard into heap-allocated entries and writes a chosen one back. Row
 * numbers equal positions in the list, and each insertion or removal runs between the model's
 * matching begin and end calls so that attached views stay in step.
 */
#include "clipman.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

QClipboardManager::~QClipboardManager()
{
    qDeleteAll(items);
}

int QClipboardManager::rowCount(const QModelIndex&) const
{
    return int(items.size());
}

QVariant QClipboardManager::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= items.size() || role != Qt::DisplayRole)
        return QVariant();
    return items.at(index.row())->title;
}

void QClipboardManager::append(const QString& title)
{
    const int row = int(items.size());
    beginInsertRows(QModelIndex(), row, row);
    auto* item = new QClipBoardData;
    item->title = title;
    if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData()) {
        // Text wins over an image offered beside it.
        if (mime->hasText())
            item->data = mime->text();
        else
            item->data = mime->imageData();
    }
    items.append(item);
    endInsertRows();
}

void QClipboardManager::copy(unsigned int index)
{
    if (index >= unsigned(items.size()))
        return;
    const QVariant& data = items.at(int(index))->data;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The stored type picks the format: append keeps a QString only for text, so anything else
    // goes back as an image, and an invalid value as a null QImage.
    if (data.typeId() == QMetaType::QString)
        clipboard->setText(data.toString());
    else
        clipboard->setImage(data.value<QImage>());
}

void QClipboardManager::remove(unsigned int index)
{
    if (index >= unsigned(items.size()))
        return;
    const int row = int(index);
    beginRemoveRows(QModelIndex(), row, row);
    // The entry leaves the list and is freed here; the destructor frees those that remain.
    delete items.takeAt(row);
    endRemoveRows();
}
