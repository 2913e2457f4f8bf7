#pragma once

#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class QAction;

// The actions an icon set is put on, each with the name the set knows it by,
// in their manager's order. The action managers live above this layer, so
// they hand their actions down in this form (QActionManager::iconTargets()).
using QIconTargets = QList<QPair<QString, QAction*>>;

// The process-wide icon sets: a folder of sets, each a folder of images named
// by its Iconset.xml. It sits at the bottom of the layers, like configMan,
// because the models of the lower layers (outlines) ask it for their icons.
class QIconManager
{
public:
    explicit QIconManager(const QString& folder);

    // Lists the sets: every sub-folder that is not hidden, sorted by name,
    // whether or not it holds an Iconset.xml.
    void update();
    int count() const { return int(names.size()); }
    // The caller keeps 0 <= index < count().
    QString operator[](int index) const { return names.at(index); }

    // With `load`, loads the set `name` unless it is already the current one
    // (then nothing at all happens) and puts its icons on `actions`; without,
    // puts the icons already loaded on `actions`. A name that is not listed
    // clears `current` but keeps the icons loaded before and touches no
    // action. Actions the set does not name lose their icon.
    void apply(const QString& name, const QIconTargets* actions, bool load);

    // The icon that the loaded set maps to `name`. A name the set does not map
    // is recorded with an empty file name, and its icon names the set's folder
    // alone, which draws nothing.
    QIcon icon(const QString& name);

    QString folder; // the folder holding the icon sets
    QList<QString> names; // the sets, in listing order
    QMap<QString, QString> icons; // icon name -> image file relative to the set's folder
    QString current; // the name of the loaded set (a sub-folder of `folder`)

private:
    void load();
};

// Created at start-up before any document exists; null until then.
extern QIconManager* iconMan;
