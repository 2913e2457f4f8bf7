#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

// The state-controller templates: plain text files "<name>.sctrl", listed by
// name and read whole in the encoding the caller chooses (or the one detected
// in the bytes). Nothing is cached: every read goes to the file.
class QSCtrlManager : public QAbstractListModel
{
public:
    explicit QSCtrlManager(const QString& folder);
    ~QSCtrlManager() override;

    // The folder listed.
    QString path() const { return folder; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The name, untranslated, for the display role only.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Lists the folder again; views see the old rows removed and the new ones
    // inserted.
    void update();
    // The text of the template at the index's row, decoded as stringFromData
    // does with `encoding` as the fallback; empty for an invalid index or a
    // file that cannot be read.
    QString text(const QModelIndex& index, unsigned int encoding) const;

private:
    QString folder;
    QStringList names;
};

// Created by the main window.
extern QSCtrlManager* sctrlsMan;
