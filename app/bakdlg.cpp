/*
 * Lists the sub-folders of "backup" beside a project's DEF and turns the selected one into the
 * path of the DEF inside it. The model reads the disk once, in its constructor; the dialog owns
 * that model, shows it in a list view and hands the view's current index back to it for the path.
 */
#include "app/bakdlg.h"

#include "ui_bakdlg.h"

#include <QDir>
#include <QFileInfo>

QBakManager::QBakManager(const QString& defPath)
{
    const QFileInfo def(defPath);
    // Empty when the DEF does not exist on disk; the list of backups then stays empty.
    folder = def.canonicalPath();
    fileName = def.fileName();
    if (folder.isEmpty())
        return;
    const QStringList names
        = QDir(folder + QStringLiteral("/backup")).entryList(QDir::Dirs | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        if (!name.startsWith(QLatin1Char('.')))
            entries << name;
}

int QBakManager::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries.size());
}

QVariant QBakManager::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries.size() || role != Qt::DisplayRole)
        return QVariant();
    return entries.at(index.row());
}

QString QBakManager::getFileName(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= entries.size())
        return QString();
    return folder + QStringLiteral("/backup/") + entries.at(index.row()) + QLatin1Char('/')
        + fileName;
}

BakDlg::BakDlg(QWidget* parent, const QString& defPath)
    : QDialog(parent)
    , ui(new Ui_BakDlg)
    , model(defPath)
{
    ui->setupUi(this);
    ui->listView->setModel(&model);
}

BakDlg::~BakDlg()
{
    delete ui;
}

QString BakDlg::getFileName() const
{
    return model.getFileName(ui->listView->currentIndex());
}

QListView* BakDlg::list() const
{
    return ui->listView;
}
