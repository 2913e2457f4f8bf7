#include "toolbarman.h"

#include <QToolBar>

void QToolBarManager::setItems(QToolBarItems* items, bool append)
{
    if (!append) {
        toolbar->clear();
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
