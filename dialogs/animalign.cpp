/*
 * Moves frame offsets or reshapes collision boxes across many animations at once. An Apply walks
 * the selected rows, then every frame of each, then the four box lists of a frame, and edits them
 * in place between beginChange and endChange. The box arithmetic sits apart in alignedBox, which
 * touches no widget. The other buttons only change the selection or close the dialog.
 */
#include "animalign.h"

#include "mugen/anim.h"
#include "spralign.h"
#include "ui_animalign.h"

QRect alignedBox(QRect box, int mode, int x, int y)
{
    // Widened to 64 bits so that no sum or product of two ints overflows before clampToInt narrows
    // the result.
    const qint64 x1 = box.left();
    const qint64 y1 = box.top();
    const qint64 x2 = box.right();
    const qint64 y2 = box.bottom();
    qint64 n[4] = { x1, y1, x2, y2 };
    switch (mode) {
    case QAlignOffsetBoxes:
        n[0] = x1 + x;
        n[1] = y1 + y;
        n[2] = x2 + x;
        n[3] = y2 + y;
        break;
    case QAlignResizeTopLeft:
        // Positive amounts grow the box, as the corner moves outward: a left edge of 10 with x = 3
        // becomes 7 while the right edge stays.
        n[0] = x1 - x;
        n[1] = y1 - y;
        break;
    case QAlignResizeBottomRight:
        n[2] = x2 + x;
        n[3] = y2 + y;
        break;
    case QAlignScaleBoxes:
        // The corner and the size (corners inclusive) scale apart; each
        // division truncates toward zero.
        n[0] = x1 * x / 100;
        n[1] = y1 * y / 100;
        // With x = 50, a box from 10 to 19 is 10 wide: its left becomes 5, its width 5, and its
        // right 5 + 5 - 1 = 9.
        n[2] = n[0] + (x2 - x1 + 1) * x / 100 - 1;
        n[3] = n[1] + (y2 - y1 + 1) * y / 100 - 1;
        break;
    default:
        break;
    }
    // Built from the corners: a reversed box must stay as it is.
    return QRect(
        QPoint(clampToInt(n[0]), clampToInt(n[1])), QPoint(clampToInt(n[2]), clampToInt(n[3])));
}

AnimAlign::AnimAlign(QWidget* parent, QAnimations* animations)
    : QDialog(parent)
    , ui(new Ui_AnimAlign)
    , animations(animations)
{
    ui->setupUi(this);
    resize(sizeHint());
    ui->list->setModel(animations);
}

AnimAlign::~AnimAlign()
{
    delete ui;
}

void AnimAlign::on_pushButton_clicked()
{
    static const QCollisionBoxType types[] = { QClsn1, QClsn2, QClsn1Default, QClsn2Default };
    const int x = ui->xVal->value();
    const int y = ui->yVal->value();
    animations->beginChange();
    const QModelIndexList rows = ui->list->selectionModel()->selectedRows(0);
    for (const QModelIndex& row : rows) {
        // The list shows the animations object itself as its model, so a row number is the
        // animation's index.
        QAnimation* a = animations->at(uint(row.row()));
        if (!a)
            continue;
        // Counts are read anew: each edit rewrites a line of the text.
        for (uint i = 0; i < a->frameCount(); ++i) {
            QAnimationFrame* f = a->frameAt(i);
            if (!f)
                continue;
            // The index of the mode list is used as a QAnimAlignMode, so both must keep the same
            // order. With nothing chosen it is -1, and alignedBox then returns each box unchanged.
            const int mode = ui->mode->currentIndex();
            if (mode == QAlignOffsetAxis) {
                f->setOffset(QPoint(
                    clampToInt(qint64(f->offsetX()) + x), clampToInt(qint64(f->offsetY()) + y)));
                continue;
            }
            for (QCollisionBoxType type : types) {
                QCollisionBoxes* boxes = f->collisionBoxes(type);
                if (!boxes)
                    continue;
                for (uint b = 0; b < boxes->count(); ++b)
                    if (QCollisionBox* box = boxes->at(b))
                        box->setRect(alignedBox(box->rect(), mode, x, y));
            }
        }
    }
    animations->endChange();
    if (!rows.isEmpty())
        emit update();
}

void AnimAlign::on_pushButton_2_clicked()
{
    reject();
}

void AnimAlign::on_pushButton_3_clicked()
{
    // Toggle inverts the selection: chosen rows are dropped and the others are taken.
    selectListRows(ui->list, int(animations->count()), QItemSelectionModel::Toggle);
}

void AnimAlign::on_pushButton_4_clicked()
{
    ui->list->selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
}

void AnimAlign::on_pushButton_5_clicked()
{
    selectListRows(ui->list, int(animations->count()), QItemSelectionModel::Select);
}
