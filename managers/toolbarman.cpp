#include "toolbarman.h"

#include <QAction>
#include <QToolBar>

void QToolBarManager::setItems(QToolBarItems* items, bool append)
{
    if (!append) {
        // clear() only takes the actions off the bar: the separators it made
        // itself would pile up at every refill.
        QList<QAction*> separators;
        for (QAction* action : toolbar->actions())
            if (action->isSeparator() && action->parent() == toolbar)
                separators.append(action);
        toolbar->clear();
        qDeleteAll(separators);
        if (!items) {
            toolbar->hide();
            return;
        }
        toolbar->setIconSize(QSize(items->iconSize, items->iconSize));
        toolbar->setVisible(!items->items.isEmpty());
    } else {
        toolbar->setVisible(!toolbar->actions().isEmpty() || (items && !items->items.isEmpty()));
    }
    if (!items)
        return;
    for (QAction* action : std::as_const(items->items)) {
        if (action)
            toolbar->addAction(action);
        else
            toolbar->addSeparator();
    }
}
