#pragma once

#include "app/bakdlg.h"
#include "app/intf.h"

#include <QListView>

// Answers the controller's backup chooser with its first backup; any other
// dialog is rejected.
inline int chooseFirstBackup(QDialog* dlg)
{
    auto* bak = qobject_cast<BakDlg*>(dlg);
    if (!bak)
        return int(QDialog::Rejected);
    bak->list()->setCurrentIndex(bak->list()->model()->index(0, 0));
    return int(QDialog::Accepted);
}
