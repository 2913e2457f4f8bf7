#include "spralign.h"

#include "mugen/spr.h"
#include "ui_spralign.h"

#include <algorithm>
#include <limits>

namespace {

// The SFF files store an axis in 16 bits; the sprite editor's axis fields
// keep the same range.
constexpr int axisMin = std::numeric_limits<qint16>::min();
constexpr int axisMax = std::numeric_limits<qint16>::max();

int axisSum(int axis, int shift)
{
    return int(std::clamp<qint64>(qint64(axis) + shift, axisMin, axisMax));
}

} // namespace

void selectListRows(QAbstractItemView* list, int count, QItemSelectionModel::SelectionFlags flags)
{
    QAbstractItemModel* model = list->model();
    QItemSelectionModel* selection = list->selectionModel();
    if (!model || !selection || count <= 0)
        return;
    selection->select(QItemSelection(model->index(0, 0), model->index(count - 1, 0)), flags);
}

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(
        value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

SprAlign::SprAlign(QWidget* parent, QSprites* sprites)
    : QDialog(parent)
    , ui(new Ui_SprAlign)
    , sprites(sprites)
{
    ui->setupUi(this);
    resize(sizeHint());
    ui->list->setModel(sprites);
}

SprAlign::~SprAlign()
{
    delete ui;
}

void SprAlign::on_pushButton_clicked()
{
    const int x = ui->xVal->value();
    const int y = ui->yVal->value();
    const QModelIndexList rows = ui->list->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return;
    {
        // One refresh and one check pass for the whole alignment, not one per
        // sprite: each pass goes over every sprite of the archive. Each
        // sprite's move stays an undo step of its own.
        QSprites::ChangeBracket bracket(sprites);
        for (const QModelIndex& row : rows)
            if (QSprite* s = sprites->at(uint(row.row())))
                s->setOffset(QPoint(axisSum(s->offsetX(), x), axisSum(s->offsetY(), y)));
    }
    emit update();
}

void SprAlign::on_pushButton_2_clicked()
{
    reject();
}

void SprAlign::on_pushButton_3_clicked()
{
    selectListRows(ui->list, sprites->count(), QItemSelectionModel::Toggle);
}

void SprAlign::on_pushButton_4_clicked()
{
    ui->list->selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
}

void SprAlign::on_pushButton_5_clicked()
{
    selectListRows(ui->list, sprites->count(), QItemSelectionModel::Select);
}
