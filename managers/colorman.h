#pragma once

#include "text/syncolors.h"

#include <QAbstractListModel>
#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

// Black or white, whichever reads better on `c`.
QColor inverseColor(const QColor& c);

// The colour sets: XML files of the colorsets folder, each a table of the
// colours (with bold and italic) of syntax highlighting, the editor's
// highlights, the sprite views' background and the collision boxes. Holds the
// table in use, which its users read when they reconfigure, and is the list
// model of the options dialog: one row per colour key, in its colour.
class QColorsetManager : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int RowCount = 19;

    explicit QColorsetManager(const QString& folder);
    ~QColorsetManager() override;

    int count() const { return int(names.size()); }
    // The caller keeps 0 <= i < count().
    QString operator[](int i) const { return names.at(i); }
    // The colour key of a row; empty outside 0 to 18.
    static QString name(int row);

    // Lists the sets: the translated "Custom" first, then the base name of
    // every file of the folder but Custom's.
    void update();
    // Loads a set into `colors`. A set that is already current loads again
    // only with `force` (else false, nothing changes). A missing or foreign
    // file leaves the table empty and returns false.
    bool load(const QString& name, bool force);
    // Writes `colors` to a file. With `select` the file becomes the current
    // set and the list is read again. False, after a critical box, when the
    // file cannot be written.
    bool save(const QString& path, bool select);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QMap<QString, QSyntaxColor> colors;
    QString folder;
    QStringList names;
    QString current;
};

extern QColorsetManager* colorMan;
