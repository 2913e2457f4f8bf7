/*
 * Four small palette dialogs and the list model one of them shows. PalDlg, AddPal and AppPalDlg
 * keep the user's choices in their widgets, and getInfo() or list() reads them out without
 * changing anything. RemapDlg holds no answer: its buttons edit the remap model at once and emit
 * updateView() afterwards. Slots named on_object_signal are connected by name inside setupUi(), so
 * renaming a widget in a form silently cuts its slot off.
 */
#include "paldlgs.h"

#include "mugen/spr.h"
#include "ui_addpal.h"
#include "ui_apppaldlg.h"
#include "ui_paldlg.h"
#include "ui_remapdlg.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <functional>

PalDlg::PalDlg(QWidget* parent, QSubItem palette)
    : QDialog(parent)
    , ui(new Ui_PalDlg)
{
    ui->setupUi(this);
    adjustSize();
    ui->pGrp->setValue(palette.group);
    ui->pIdx->setValue(palette.index);
    // Connected by hand, because the slot's name does not follow the pattern setupUi() connects
    // by.
    connect(ui->buttonBox, &QDialogButtonBox::clicked, this, &PalDlg::clicked);
}

PalDlg::~PalDlg()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

PalDlgInfo PalDlg::getInfo() const
{
    // The mode is the list row plus one, so row 0 gives 1 (the image's own) and row 2 gives 3
    // (exchange). The entries in the form must therefore stay in the order of the modes.
    return { ui->pGrp->value(), ui->pIdx->value(), ui->pal->currentIndex() + 1,
        ui->reversed->isChecked() };
}

void PalDlg::on_pal_currentIndexChanged(int row)
{
    // The image's own palette needs no group and index.
    ui->pGrp->setEnabled(row > 0);
    ui->pIdx->setEnabled(row > 0);
}

void PalDlg::clicked(QAbstractButton* button)
{
    if (ui->buttonBox->standardButton(button) == QDialogButtonBox::Ignore)
        reject();
    else
        accept();
}

// The two flags say which choices can be changed, not how they start out.
AddPal::AddPal(QWidget* parent, bool steps, bool reversed)
    : QDialog(parent)
    , ui(new Ui_AddPal)
{
    ui->setupUi(this);
    adjustSize();
    ui->OneInc->setEnabled(steps);
    ui->TenInc->setEnabled(steps);
    ui->rev->setEnabled(reversed);
}

AddPal::~AddPal()
{
    delete ui;
}

AddPalInfo AddPal::getInfo() const
{
    return { ui->Grp->value(), ui->Num->value(), ui->OneInc->isChecked(), ui->rev->isChecked() };
}

void AddPal::on_buttonBox_clicked(QAbstractButton* button)
{
    if (ui->buttonBox->standardButton(button) == QDialogButtonBox::Cancel)
        reject();
    else
        accept();
}

// Takes a copy of the group numbers once, so later changes to the archive do not show. Sprites in
// groups 0, 0, 5, 0, 9 give the rows 0, 5, 9; a null archive gives an empty list.
QSprGroupModel::QSprGroupModel(QObject* parent, const QSprites* sprites)
    : QAbstractListModel(parent)
{
    if (!sprites)
        return;
    const uint n = uint(sprites->count());
    for (uint i = 0; i < n; ++i) {
        const QSprite* s = sprites->at(i);
        if (s && !groups.contains(s->itemGroup()))
            groups << s->itemGroup();
    }
}

int QSprGroupModel::rowCount(const QModelIndex&) const
{
    return int(groups.size());
}

QVariant QSprGroupModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= groups.size())
        return QVariant();
    // AppPalDlg::list() parses this text back into the group number, so it must stay a bare
    // decimal.
    return QStringLiteral("%1").arg(groups.at(index.row()));
}

AppPalDlg::AppPalDlg(QWidget* parent, QSprites* sprites)
    : QDialog(parent)
    , ui(new Ui_AppPalDlg)
{
    ui->setupUi(this);
    adjustSize();
    // A view does not own its model; making the list its parent ties the model's life to it.
    ui->list->setModel(new QSprGroupModel(ui->list, sprites));
}

AppPalDlg::~AppPalDlg()
{
    delete ui;
}

QList<int> AppPalDlg::list() const
{
    QList<int> out;
    const QModelIndexList rows = ui->list->selectionModel()->selectedIndexes();
    for (const QModelIndex& i : rows)
        out << i.data(Qt::DisplayRole).toString().toInt();
    return out;
}

void AppPalDlg::on_pushButton_clicked()
{
    accept();
}

void AppPalDlg::on_pushButton_2_clicked()
{
    reject();
}

// One range from the first row to the last, so 5 rows give 0 to 4. An empty model has no valid
// index to build a range from and gets an empty selection.
static QItemSelection allRows(QAbstractItemModel* model)
{
    const int n = model->rowCount();
    if (n == 0)
        return QItemSelection();
    return QItemSelection(model->index(0, 0), model->index(n - 1, 0));
}

void AppPalDlg::on_pushButton_3_clicked()
{
    // Inverts the selection: of four rows with 0 and 2 selected, 1 and 3 are selected afterwards.
    ui->list->selectionModel()->select(allRows(ui->list->model()), QItemSelectionModel::Toggle);
}

void AppPalDlg::on_pushButton_4_clicked()
{
    ui->list->selectionModel()->clearSelection();
}

void AppPalDlg::on_pushButton_5_clicked()
{
    ui->list->selectionModel()->select(allRows(ui->list->model()), QItemSelectionModel::Select);
}

RemapDlg::RemapDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_RemapDlg)
{
    ui->setupUi(this);
    adjustSize();
    ui->tableView->horizontalHeader()->show();
    ui->tableView->verticalHeader()->hide();
}

RemapDlg::~RemapDlg()
{
    delete ui;
}

// Neither the view nor this window takes ownership of the model.
void RemapDlg::setModel(QRemapModel* m)
{
    model = m;
    ui->tableView->setModel(m);
}

void RemapDlg::retranslate()
{
    ui->retranslateUi(this);
}

void RemapDlg::on_pushButton_clicked()
{
    if (!model)
        return;
    model->add();
    emit updateView();
}

void RemapDlg::on_pushButton_2_clicked()
{
    if (!model || !ui->tableView->selectionModel())
        return;
    // A row with several selected cells comes up once per cell but must be removed only once.
    // Plain row numbers are gathered first because removals can invalidate the indexes.
    QList<int> rows;
    const QModelIndexList cells = ui->tableView->selectionModel()->selectedIndexes();
    for (const QModelIndex& c : cells)
        if (!rows.contains(c.row()))
            rows << c.row();
    // From the last row up, so the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows)
        model->remove(uint(r));
    emit updateView();
}

void RemapDlg::on_pushButton_3_clicked()
{
    if (!model)
        return;
    model->clear();
    emit updateView();
}
