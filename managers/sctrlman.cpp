/*
 * A flat list model over the ".sctrl" files of one folder. update() fills the names that
 * rowCount() and data() serve, and text() turns a row back into a file path and reads that file on
 * each call.
 */
#include "sctrlman.h"

#include "foundation/dirutils.h"
#include "foundation/txtutils.h"

#include <QFile>
#include <QFileInfo>

QSCtrlManager* sctrlsMan = nullptr;

QSCtrlManager::QSCtrlManager(const QString& folder)
    : folder(folder)
{
    update();
}

QSCtrlManager::~QSCtrlManager() = default;

int QSCtrlManager::rowCount(const QModelIndex&) const
{
    return int(names.size());
}

QVariant QSCtrlManager::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= names.size() || role != Qt::DisplayRole)
        return QVariant();
    return names.at(index.row());
}

void QSCtrlManager::update()
{
    const QFileInfoList files = plainFiles(folder);
    // An empty model has no valid row range to announce, since the last row would be -1, so the
    // removal is skipped then.
    if (!names.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(names.size()) - 1);
        names.clear();
        endRemoveRows();
    }
    // Collected on the side, because the model's own names may change only between the begin and
    // end calls that tell the views.
    QStringList listed;
    for (const QFileInfo& file : files) {
        // The last suffix exactly: "a.b.sctrl" is "a.b", "A.SCTRL" is no
        // template.
        if (file.suffix() == QLatin1String("sctrl"))
            listed.append(file.completeBaseName());
    }
    if (!listed.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(listed.size()) - 1);
        names = listed;
        endInsertRows();
    }
}

QString QSCtrlManager::text(const QModelIndex& index, unsigned int encoding) const
{
    if (!index.isValid() || index.row() >= names.size())
        return QString();
    // Rebuilds the path from the listed name, which works because update() accepts exactly this
    // suffix.
    QFile file(folder + QLatin1Char('/') + names.at(index.row()) + QStringLiteral(".sctrl"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return stringFromData(file.readAll(), int(encoding));
}
