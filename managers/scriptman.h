#pragma once

#include "foundation/msgs.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

// The user scripts: .lua files in the category folders ("common", "project",
// "snippet", "tool", ...) of the folder "scripts", directly or one sub-folder
// deeper. A script's name is its complete base name, prefixed with its
// sub-folder and "/" when it lies in one; the lists change only on update().
class QScriptManager
{
public:
    // Lists `folder` + "/scripts" at once; `parent` is kept for the dialogs
    // that show the lists.
    QScriptManager(QWidget* parent, const QString& folder);
    ~QScriptManager();
    QScriptManager(const QScriptManager&) = delete;
    QScriptManager& operator=(const QScriptManager&) = delete;

    QWidget* parent() const { return m_parent; }
    // The scripts folder; a script's file is this, "/", its category, "/",
    // its name and ".lua".
    QString path() const { return m_folder; }

    // Scans the scripts folder again.
    void update();
    // The names of one category in listing order; empty for a category
    // without scripts.
    QStringList scriptList(const QString& category);

    // A script or folder title translated in this class's context, with the
    // script's full name as the disambiguation.
    static QString trText(const QString& text, const QString& comment);

    // What scripts print; the script editor shows it.
    static QMessages scriptMsgs;

private:
    QWidget* m_parent;
    QString m_folder;
    QMap<QString, QStringList> m_lists;
};

// Created by the main window.
extern QScriptManager* scriptMan;
