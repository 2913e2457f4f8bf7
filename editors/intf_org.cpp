/*
 * Turns the selection in the organizer list into moves and deletions on the object that the
 * current editor hands over. activate() fetches that object by emitting object() and makes it the
 * list's model; until then the move slots do nothing. They work out a target row from the sorted
 * selection and pass it to up() or down(), which bracket the moves with beginChange() and
 * endChange() and then emit changed(). Deletion arrives through an event filter on the list rather
 * than through an action.
 */
#include "editors/intf_org.h"

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "foundation/configman.h"
#include "foundation/prompt.h"
#include "managers/actionman.h"
#include "mugen/spr.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListView>

#include <algorithm>

namespace {

const int spritesEditorOnly[] = { 1, -1 };
const int allEditors[] = { 8, -1 };

// List mode, uniform item sizes, extended selection.
const unsigned char listData[6] = { 0, 0, 0, 0, 1, 1 };

} // namespace

QOrganizerEditor::QOrganizerEditor(QInterface* intf)
    : intf(intf)
{
    QActionManager* actions = intf->actionManager();
    palette = actions->add(spritesEditorOnly, QStringLiteral("org_palette"), 116, true, this,
        SLOT(palToggled(bool)));
    struct Move {
        const char* name;
        QTranslationID text;
        const char* slot;
    };
    const Move moves[] = {
        { "org_up", 298, SLOT(moveUp()) },
        { "org_down", 299, SLOT(moveDown()) },
        { "org_up_10", 300, SLOT(moveUp10()) },
        { "org_down_10", 301, SLOT(moveDown10()) },
        { "org_top", 302, SLOT(moveTop()) },
        { "org_bottom", 303, SLOT(moveBottom()) },
        { "org_auto", 304, SLOT(moveAuto()) },
    };
    // Filled in the order of moves, because the loop further down pairs moveActions[i] with
    // moves[i].name when it names the controls.
    QList<QAction*> moveActions;
    for (const Move& m : moves)
        moveActions << actions->add(allEditors, QLatin1String(m.name), m.text, false, this,
            m.slot, SIGNAL(enabled(bool)));

    auto* listControl = new QInterfaceControlWidget(QControlListView, 0, this,
        SLOT(itemDblClick(QModelIndex)), nullptr, nullptr, listData);
    intf->addControl(QStringLiteral("org_list"), listControl);
    for (int i = 0; i < moveActions.size(); ++i)
        intf->addControl(QLatin1String(moves[i].name), new QInterfaceControlAction(moveActions[i]));
    intf->addControl(QStringLiteral("org_palette"), new QInterfaceControlAction(palette));

    list = qobject_cast<QListView*>(intf->control(QStringLiteral("org_list"), 0));
    if (list)
        list->installEventFilter(this);
}

QOrganizerEditor::~QOrganizerEditor()
{
    if (list)
        list->removeEventFilter(this);
}

bool QOrganizerEditor::secondary() const
{
    return palette && palette->isChecked();
}

void QOrganizerEditor::activate(bool shown)
{
    QInterfaceExtraEditor::activate(shown);
    if (shown) {
        palette->setVisible(intf->currentEditor() == QEditorSprites);
        // The signal's return value is the answer of the connected editor. With nothing connected
        // Qt hands back a null pointer, which leaves the list without a model and the moves idle.
        obj = emit object(secondary());
        if (list)
            list->setModel(obj.data());
    }
    updateEnabled();
}

void QOrganizerEditor::deactivate()
{
    QInterfaceExtraEditor::deactivate();
    obj = nullptr;
}

void QOrganizerEditor::updateEnabled()
{
    const bool on = configMan && configMan->settings.value(QStringLiteral("show_organizer")).toBool();
    emit enabled(on && obj && obj->rowCount() > 0);
}

void QOrganizerEditor::palToggled(bool)
{
    // Runs the activation again because the object, the model and the enabled state all depend on
    // which of the two lists secondary() now names.
    activate(true);
}

void QOrganizerEditor::itemDblClick(const QModelIndex& index)
{
    emit itemClicked(index.row());
}

// Comes back empty without a list, a selection model or an object, so the move slots may use obj
// once they have seen that the result is not empty.
QList<int> QOrganizerEditor::selectedRows() const
{
    QList<int> rows;
    if (!list || !list->selectionModel() || !obj)
        return rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model reports rows in the order they were picked; moving
    // or removing in that order would shift rows still to be handled.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QOrganizerEditor::moveUp()
{
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty() && rows.first() - 1 >= 0)
        up(rows.first() - 1, rows);
}

void QOrganizerEditor::moveUp10()
{
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty() && rows.first() != 0)
        up(rows.first() - std::min(rows.first(), 10), rows);
}

void QOrganizerEditor::moveTop()
{
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty() && rows.first() != 0)
        up(0, rows);
}

void QOrganizerEditor::moveDown()
{
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty() && rows.last() + 1 < obj->rowCount())
        down(rows.last() + 1, rows);
}

void QOrganizerEditor::moveDown10()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const int count = obj->rowCount();
    const int last = rows.last();
    // The step ends at the last row: with 12 rows and 8 as the last one selected, min(3, 10) gives
    // target 11.
    if (last != count - 1)
        down(last + std::min(count - 1 - last, 10), rows);
}

void QOrganizerEditor::moveBottom()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const int count = obj->rowCount();
    if (rows.last() != count - 1)
        down(count - 1, rows);
}

void QOrganizerEditor::moveAuto()
{
    if (!obj)
        return;
    obj->autoOrganize();
    emit changed(secondary());
}

void QOrganizerEditor::up(int target, const QList<int>& rows)
{
    // target is where the first row lands, and the others follow without gaps: rows 3 and 5 with
    // target 2 become move(3, 2) and move(5, 3). Starting from the smallest row leaves the numbers
    // of the rows not yet moved intact.
    obj->beginChange();
    for (int i = 0; i < rows.size(); ++i)
        obj->move(uint(rows[i]), uint(target + i));
    obj->endChange();
    if (list)
        list->scrollTo(obj->index(target), QAbstractItemView::EnsureVisible);
    emit changed(secondary());
}

void QOrganizerEditor::down(int target, const QList<int>& rows)
{
    // Mirror image of up(): target is where the last row lands, so rows 2 and 5 with target 6
    // become move(5, 6) and move(2, 5). Starting from the highest row keeps the lower ones at
    // their numbers.
    const int n = int(rows.size());
    obj->beginChange();
    for (int i = 0; i < n; ++i)
        obj->move(uint(rows[n - 1 - i]), uint(target - i));
    obj->endChange();
    const int shown = target + n - 1;
    if (list && shown < obj->rowCount())
        list->scrollTo(obj->index(shown), QAbstractItemView::EnsureVisible);
    emit changed(secondary());
}

bool QOrganizerEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list && event->type() == QEvent::KeyPress && obj
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Declining returns false, so the key press still goes on to the list view, while a
        // completed deletion returns true and ends its handling here.
        if (QPrompt::question(nullptr, QCoreApplication::translate("QOrganizerEditor", "Delete"),
                QCoreApplication::translate(
                    "QOrganizerEditor", "Do you really want to delete the selected item(s)?"),
                QPrompt::Yes | QPrompt::No, QPrompt::Yes)
            != QPrompt::Yes)
            return false;
        const QList<int> rows = selectedRows();
        obj->beginChange();
        // Highest row first, so the rows still to go keep their numbers.
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            obj->remove(uint(rows[i]));
        obj->endChange();
        emit changed(secondary());
        return true;
    }
    return QInterfaceExtraEditor::eventFilter(watched, event);
}
