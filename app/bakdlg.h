#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QStringList>

class QListView;
class Ui_BakDlg;

// The backups of a project: the sub-folders of the folder "backup" beside
// its DEF, in name order (the names are dates, but not sortable ones).
class QBakManager : public QAbstractListModel
{
public:
    explicit QBakManager(const QString& defPath);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The DEF inside the backup of `index`.
    QString getFileName(const QModelIndex& index) const;

private:
    QStringList entries;
    QString folder;
    QString fileName;
};

// Chooses the backup to load.
class BakDlg : public QDialog
{
    Q_OBJECT

public:
    BakDlg(QWidget* parent, const QString& defPath);
    ~BakDlg() override;

    // The DEF inside the current backup; empty when none is current.
    QString getFileName() const;

    QListView* list() const;

private:
    Ui_BakDlg* ui;
    QBakManager model;
};
