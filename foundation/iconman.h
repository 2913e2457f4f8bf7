#pragma once

#include <QIcon>
#include <QMap>
#include <QString>

// The process-wide icon sets: a folder of sets, each a folder of images named
// by its Iconset.xml. Only the lookup by name lives here for now, so that the
// models of the lower layers (outlines) can ask for their icons; the
// application services grow this class with listing, loading and applying
// sets. It sits at the bottom of the layers for the same reason as configMan.
class QIconManager
{
public:
    explicit QIconManager(const QString& folder)
        : folder(folder)
    {
    }

    // The icon that the loaded set maps to `name`. A name the set does not map
    // is recorded with an empty file name, and its icon names the set's folder
    // alone, which draws nothing.
    QIcon icon(const QString& name);

    QString folder; // the folder holding the icon sets
    QString current; // the name of the loaded set (a sub-folder of `folder`)
    QMap<QString, QString> icons; // icon name -> image file relative to the set's folder
};

// Created at start-up before any document exists; null until then.
extern QIconManager* iconMan;
