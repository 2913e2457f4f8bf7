#include "projdlg.h"
#include "ui_projdlg.h"

#include "app/intf.h"
#include "managers/scriptman.h"

#include <QIcon>
#include <QListWidget>
#include <QMap>
#include <QVBoxLayout>

ProjDlg::ProjDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::ProjDlg)
{
    ui->setupUi(this);

    // One group per sub-folder, in name order. A template lying directly in
    // the category folder belongs to no sub-folder and is not offered.
    QMap<QString, QStringList> groups;
    const QStringList names
        = scriptMan ? scriptMan->scriptList(QStringLiteral("project")) : QStringList();
    for (const QString& name : names) {
        const qsizetype slash = name.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            groups[name.left(slash)] << name.mid(slash + 1);
    }

    const QString folder = scriptMan ? scriptMan->path() : QString();
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        const QString& sub = group.key();
        auto* page = new QWidget;
        // The tab's title is translated; the sub-folder stays here.
        page->setWhatsThis(sub);
        ui->tabs->addTab(page, QScriptManager::trText(sub, QStringLiteral("project")));
        auto* list = new QListWidget(page);
        list->setViewMode(QListView::IconMode);
        list->setResizeMode(QListView::Adjust);
        list->setIconSize(QSize(64, 64));
        list->setUniformItemSizes(true);
        list->setWordWrap(true);
        list->setSpacing(8);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(list);
        for (const QString& n : group.value()) {
            const QString full = QStringLiteral("project/") + sub + QLatin1Char('/') + n;
            auto* item = new QListWidgetItem(
                QIcon(folder + QLatin1Char('/') + full + QStringLiteral(".png")),
                QScriptManager::trText(n, full), list);
            item->setData(Qt::WhatsThisRole, n);
        }
    }
    if (ui->tabs->count() > 0)
        ui->tabs->setCurrentIndex(0);
}

ProjDlg::~ProjDlg() = default;

QString ProjDlg::getScript() const
{
    QWidget* page = ui->tabs->currentWidget();
    if (!page)
        return QString();
    auto* list = page->findChild<QListWidget*>();
    const QList<QListWidgetItem*> selected = list ? list->selectedItems() : QList<QListWidgetItem*>();
    if (selected.isEmpty())
        return QString();
    return page->whatsThis() + QLatin1Char('/')
        + selected.first()->data(Qt::WhatsThisRole).toString();
}

bool chooseProjectTemplate(QWidget* parent, QString& script)
{
    ProjDlg dialog(parent);
    const int result = QInterface::runDialog ? QInterface::runDialog(&dialog) : dialog.exec();
    script = dialog.getScript();
    return result == QDialog::Accepted;
}
