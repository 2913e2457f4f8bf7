#pragma once

#include <QList>

class QAction;
class QToolBar;

// A named toolbar content, filled by the preset in use: actions in display
// order, a null entry standing for a separator. The actions are not owned.
class QToolBarItems
{
public:
    // Searches from the last entry; a null action finds a separator.
    bool contains(QAction* action) const { return items.lastIndexOf(action) >= 0; }
    // A null action appends a separator; an action may appear more than once.
    void addAction(QAction* action) { items.append(action); }
    // The caller keeps index below the number of entries.
    QAction* operator[](unsigned int index) const { return items.at(index); }
    // Empties the entries; the icon size stays.
    void clear() { items.clear(); }

    int iconSize = 16; // edge of the square icons, in pixels
    QList<QAction*> items;
};

// One toolbar of the main window, refilled from item lists.
class QToolBarManager
{
public:
    explicit QToolBarManager(QToolBar* toolbar)
        : toolbar(toolbar)
    {
    }

    QToolBar* widget() const { return toolbar; }

    // Without `append`, the toolbar takes the list's icon size and shows only
    // its entries, and is hidden when there are none (or no list). With
    // `append`, the entries go after what the toolbar holds, and it shows when
    // anything is on it. Separators the bar made are deleted when it is
    // emptied; actions are never deleted.
    void setItems(QToolBarItems* items, bool append);

    QToolBar* toolbar; // not owned
};
