/*
 * Asks the user how sprites are to be added, shared, reordered or saved. A constructor seeds its
 * form from the arguments, and the caller reads the answer afterwards through getInfo, selected or
 * getVersion. ShareDlg and OrderDlg list sprites through QOrderModel, which keeps positions and
 * looks the sprites up each time a cell is drawn. Only OrderDlg changes the archive itself.
 */
#include "sprdlgs.h"

#include "mugen/spr.h"
#include "ui_addspr.h"
#include "ui_orderdlg.h"
#include "ui_savespr.h"
#include "ui_sharedlg.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QToolButton>

#include <algorithm>

// Kept outside the unnamed namespace because Q_INIT_RESOURCE declares a function that has to be
// found in the global one.
static void initDialogResources()
{
    Q_INIT_RESOURCE(dialogs);
}

namespace {
constexpr uint versionBeta = 0x01000100;
constexpr uint version10 = 0x02000000;
constexpr uint version11 = 0x02000100;
} // namespace

AddSpr::AddSpr(QWidget* parent, QSubItem palette, QPoint axis)
    : QDialog(parent)
    , ui(new Ui_AddSpr)
{
    // The static's initialiser runs once, for the first dialog built, and ahead of setupUi so that
    // the resources are registered before the form is made.
    static const bool registered = (initDialogResources(), true);
    Q_UNUSED(registered);
    ui->setupUi(this);
    adjustSize();
    // OK and Cancel reach the dialog through on_buttonBox_clicked alone: a
    // second path through accepted() would answer every press twice.
    const QToolButton* presets[] = { ui->AxisNO, ui->AxisN, ui->AxisNL, ui->AxisO, ui->AxisC,
        ui->AxisL, ui->AxisSO, ui->AxisS, ui->AxisSL };
    // Connected before the axis is set below, so that checking a preset there already runs
    // axisToggled and disables the two axis fields.
    for (const QToolButton* b : presets)
        connect(b, &QToolButton::toggled, this, &AddSpr::axisToggled);
    ui->pGrp->setValue(palette.group);
    ui->pIdx->setValue(palette.index);
    // Only x carries the marker; y is then ignored and the axis fields keep the form's own values.
    if (axis.x() == 65535) {
        ui->AxisS->setChecked(true);
    } else {
        ui->AxisX->setValue(axis.x());
        ui->AxisY->setValue(axis.y());
    }
}

AddSpr::~AddSpr()
{
    delete ui;
}

AddSprInfo AddSpr::getInfo() const
{
    AddSprInfo info;
    info.axis = QPoint(ui->AxisX->value(), ui->AxisY->value());
    info.item = QSubItem(ui->Grp->value(), ui->Img->value());
    info.palette = QSubItem(ui->pGrp->value(), ui->pIdx->value());
    info.paletteMode = ui->pal->currentIndex() + 1;
    info.incrementOne = ui->OneInc->isChecked();
    // The order of this array fixes the number reported: AxisNO at index 0 gives 1 and AxisS at
    // index 7 gives 8. With no button checked the result stays 0.
    const QToolButton* presets[] = { ui->AxisNO, ui->AxisN, ui->AxisNL, ui->AxisO, ui->AxisC,
        ui->AxisL, ui->AxisSO, ui->AxisS, ui->AxisSL };
    info.axisPreset = 0;
    for (int i = 0; i < 9; ++i) {
        if (presets[i]->isChecked()) {
            info.axisPreset = quint8(i + 1);
            break;
        }
    }
    // A combo box without a choice answers -1, which would turn into 255 in a quint8.
    info.crop = quint8(qMax(0, ui->cropImg->currentIndex()));
    info.reversed = ui->reversed->isChecked();
    return info;
}

// Row 0 is palette mode 1, which uses no palette number; rows 1 and 2 are the modes that do.
void AddSpr::on_pal_currentIndexChanged(int index)
{
    ui->pGrp->setEnabled(index > 0);
    ui->pIdx->setEnabled(index > 0);
}

// Keeps at most one preset checked, yet lets the user release the last one, which gives the axis
// fields back. If AxisN is checked and AxisC is pressed, AxisN is unchecked here, its nested
// toggle returns at the flag, and the fields end up disabled.
void AddSpr::axisToggled(bool checked)
{
    if (!axisFlag)
        return;
    if (checked) {
        axisFlag = false;
        const QObject* box = sender() ? sender()->parent() : nullptr;
        if (box) {
            // The presets are found as direct children of one box, so they must share a parent.
            // Another checkable tool button placed in that box would be unchecked with them.
            const QList<QToolButton*> buttons
                = box->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
            for (QToolButton* b : buttons)
                if (b != sender())
                    b->setChecked(false);
        }
        axisFlag = true;
    }
    ui->AxisX->setEnabled(!checked);
    ui->AxisY->setEnabled(!checked);
}

void AddSpr::on_buttonBox_clicked(QAbstractButton* button)
{
    if (ui->buttonBox->standardButton(button) == QDialogButtonBox::Cancel)
        reject();
    else
        accept();
}

QOrderModel::QOrderModel(QObject* parent, QSprites* s, const QList<uint>& list)
    : QAbstractTableModel(parent)
    , sprites(s)
    , items(list)
{
}

int QOrderModel::rowCount(const QModelIndex&) const
{
    return int(items.size());
}

int QOrderModel::columnCount(const QModelIndex&) const
{
    return 3;
}

QVariant QOrderModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= items.size())
        return QVariant();
    // The position needs no lookup, so column 0 is filled even where group and index come out
    // empty.
    const uint pos = items.at(index.row());
    if (index.column() == 0)
        return pos;
    // The archive may have changed since the positions were taken: a position
    // past its end shows nothing.
    const QSprite* s = sprites && pos < uint(sprites->count()) ? sprites->at(pos) : nullptr;
    if (!s)
        return QVariant();
    if (index.column() == 1)
        return s->itemGroup();
    if (index.column() == 2)
        return s->itemIndex();
    return QVariant();
}

QVariant QOrderModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return QStringLiteral("#");
    case 1:
        // The class has no Q_OBJECT, so these texts are translated in the context of
        // QAbstractTableModel.
        return QAbstractTableModel::tr("Group");
    case 2:
        return QAbstractTableModel::tr("Index");
    default:
        return QVariant();
    }
}

ShareDlg::ShareDlg(QWidget* parent, QSprites* sprites, QList<uint> list)
    : QDialog(parent)
    , ui(new Ui_ShareDlg)
    , items(list)
{
    ui->setupUi(this);
    // The model is a child of the view and goes with it; the dialog need not delete it.
    ui->tableView->setModel(new QOrderModel(ui->tableView, sprites, items));
    ui->tableView->setColumnWidth(0, 50);
    ui->tableView->horizontalHeader()->show();
    ui->tableView->verticalHeader()->hide();
    connect(ui->share, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->noShare, &QPushButton::clicked, this, &QDialog::reject);
}

ShareDlg::~ShareDlg()
{
    delete ui;
}

QList<uint> ShareDlg::selected() const
{
    QList<uint> out;
    QModelIndexList rows = ui->tableView->selectionModel()->selectedRows();
    // The selection model gives rows in no promised order. Sorting returns them in list order:
    // rows 2 and 0 of the positions 5, 9, 14 give 5, 14.
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex& r : rows)
        if (r.row() < items.size())
            out << items.at(r.row());
    return out;
}

OrderDlg::OrderDlg(QWidget* parent, QSprites* s, QList<uint> items)
    : QDialog(parent)
    , ui(new Ui_OrderDlg)
    , sprites(s)
{
    ui->setupUi(this);
    ui->tableView->setModel(new QOrderModel(ui->tableView, sprites, items));
    ui->tableView->setColumnWidth(0, 50);
    ui->tableView->horizontalHeader()->show();
    ui->tableView->verticalHeader()->hide();
}

OrderDlg::~OrderDlg()
{
    delete ui;
}

void OrderDlg::on_pushButton_clicked()
{
    // The archive is reorganised before the dialog closes, so the caller finds the new order on
    // return. The dialog's result is the same for both buttons and does not tell which was
    // pressed.
    if (sprites)
        sprites->autoOrganize();
    accept();
}

void OrderDlg::on_pushButton_2_clicked()
{
    accept();
}

SaveSpr::SaveSpr(QWidget* parent, uint version)
    : QDialog(parent)
    , ui(new Ui_SaveSpr)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A version that is neither of the first two selects mugen11, so getVersion answers version11
    // for it and not the value passed in.
    if (version == versionBeta)
        ui->mugenBT->setChecked(true);
    else if (version == version10)
        ui->mugen10->setChecked(true);
    else
        ui->mugen11->setChecked(true);
}

SaveSpr::~SaveSpr()
{
    delete ui;
}

uint SaveSpr::getVersion() const
{
    if (ui->mugenBT->isChecked())
        return versionBeta;
    if (ui->mugen10->isChecked())
        return version10;
    return version11;
}
