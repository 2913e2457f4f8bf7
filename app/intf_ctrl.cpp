/*
 * Builds the widgets behind interface controls, wires them to an editor and places them on pages.
 * Except for action controls, the constructor creates the widgets without a parent and makes their
 * connections; setup() then gives a widget its page, name, position and size, and reset() takes it
 * off the page but keeps it. An action control instead makes a button at each setup() and deletes
 * its buttons at reset(). Widgets are held through QPointer, so one destroyed together with its
 * page reads as null later.
 */
#include "intf_ctrl.h"

#include "render/palwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>

#include <cstring>

namespace {

// These limits apply when a control brings no data; Qt's own defaults would stop at 99 and 99.99.
constexpr int SpinLimit = 99999;
constexpr double DecimalLimit = 99999.0;
constexpr int Decimals = 4;

// The kind's items from a text-id list ended by EndOfIds.
void fillCombo(QComboBox* combo, const void* data)
{
    if (!data)
        return;
    const auto* ids = static_cast<const quint32*>(data);
    // Only the end mark stops the loop, so every list must carry it: { 5, 9, EndOfIds } adds two
    // items.
    for (; *ids != QInterfaceControlWidgetBase::EndOfIds; ++ids)
        combo->addItem(QTranslationUnit::trText(QTranslationID(*ids)));
}

// A size limit of -1 (the preset gave none) takes the widget's own.
QSize limitOr(QSize size, QSize hint)
{
    // Width and height are decided separately: a size of (-1, 40) with a hint of (75, 23) gives
    // (75, 40).
    return QSize(size.width() < 0 ? hint.width() : size.width(),
        size.height() < 0 ? hint.height() : size.height());
}

} // namespace

// --- QInterfaceControlAction

QInterfaceControlAction::QInterfaceControlAction(QAction* action)
    : QInterfaceControl(QControlToolButton)
    , action(action)
{
}

QInterfaceControlAction::~QInterfaceControlAction()
{
    reset();
}

void QInterfaceControlAction::reset()
{
    // A button already destroyed with its page has a null pointer here, and deleting null does
    // nothing.
    for (const QPointer<QToolButton>& button : std::as_const(buttons))
        delete button.data();
    buttons.clear();
}

QWidget* QInterfaceControlAction::widget(unsigned int index)
{
    return index < unsigned(buttons.size()) ? buttons.at(int(index)).data() : nullptr;
}

QWidget* QInterfaceControlAction::setup(
    QWidget* parent, const QString& name, QPoint pos, QSize size, QTranslationUnit*)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // The action gives the button its text and icon, so it must be set before sizeHint() is read
    // below.
    button->setDefaultAction(action);
    button->setGeometry(QRect(pos, button->sizeHint()));
    // Here a missing limit becomes 0, which means no minimum. No maximum is set, and a minimum
    // above the hint enlarges the button at once.
    button->setMinimumSize(limitOr(size, QSize(0, 0)));
    buttons.append(button);
    return button;
}

// --- QInterfaceControlWidgetBase

QInterfaceControlWidgetBase::QInterfaceControlWidgetBase(
    QInterfaceControlType type, QTranslationID id, const void* data)
    : QInterfaceControl(type)
    , id(id)
    , data(data)
{
}

// These texts are matched by name at run time. A misspelt name or a signature that does not fit
// still compiles, and the connection then fails with only a warning. Signal and slot must also
// agree in their argument for mirrored pairs, because QInterfaceControlWidget2 joins this signal
// to the setter of the same kind.
const char* QInterfaceControlWidgetBase::changeSignalOf(QInterfaceControlType type)
{
    switch (type) {
    case QControlToolButton:
        return SIGNAL(clicked());
    case QControlScrollBar:
    case QControlSpinBox:
        return SIGNAL(valueChanged(int));
    case QControlLineEdit:
        return SIGNAL(textChanged(QString));
    case QControlDoubleSpinBox:
        return SIGNAL(valueChanged(double));
    case QControlCheckBox:
        return SIGNAL(toggled(bool));
    case QControlComboBox:
        return SIGNAL(currentIndexChanged(int));
    case QControlEditableComboBox:
        return SIGNAL(editTextChanged(QString));
    case QControlListView:
        return SIGNAL(doubleClicked(QModelIndex));
    case QControlTreeView:
        return SIGNAL(clicked(QModelIndex));
    case QControlPalette:
        return SIGNAL(changed());
    default:
        return nullptr;
    }
}

const char* QInterfaceControlWidgetBase::setterOf(QInterfaceControlType type)
{
    switch (type) {
    case QControlToolButton:
        // A tool button has no trigger(); click() is what a sync asks of it.
        return SLOT(click());
    case QControlLabel:
    case QControlLineEdit:
        return SLOT(setText(QString));
    case QControlScrollBar:
    case QControlSpinBox:
        return SLOT(setValue(int));
    case QControlDoubleSpinBox:
        return SLOT(setValue(double));
    case QControlCheckBox:
        return SLOT(setChecked(bool));
    case QControlComboBox:
        return SLOT(setCurrentIndex(int));
    case QControlEditableComboBox:
        return SLOT(setEditText(QString));
    case QControlPalette:
        return SLOT(setColorCount(ushort));
    default:
        return nullptr;
    }
}

// Returns a widget without parent; the caller keeps it until setupWidget() hands it to a page. The
// kind chosen here also decides the casts in retranslateWidget(), so the two switches must agree.
QWidget* QInterfaceControlWidgetBase::create(
    QObject* receiver, const char* changeSlot, const char* syncSignal, const char* enableSignal)
{
    QWidget* w = nullptr;
    switch (type) {
    case QControlToolButton: {
        auto* button = new QToolButton;
        button->setText(QTranslationUnit::trText(id));
        w = button;
        break;
    }
    case QControlLabel:
        w = new QLabel(QTranslationUnit::trText(id));
        break;
    case QControlScrollBar:
        w = new QScrollBar;
        w->setFocusPolicy(Qt::StrongFocus);
        break;
    case QControlLineEdit:
        w = new QLineEdit;
        break;
    case QControlSpinBox: {
        auto* spin = new QSpinBox;
        spin->setRange(-SpinLimit, SpinLimit);
        if (data) {
            qint32 range[2];
            // The data is untyped, so it is copied out rather than read through a cast pointer;
            // the table must hold at least two qint32.
            std::memcpy(range, data, sizeof range);
            spin->setRange(range[0], range[1]);
        }
        w = spin;
        break;
    }
    case QControlDoubleSpinBox: {
        auto* spin = new QDoubleSpinBox;
        // The decimals come before the range because the spin box rounds its limits to the
        // decimals in force.
        spin->setDecimals(Decimals);
        spin->setRange(-DecimalLimit, DecimalLimit);
        if (data) {
            double values[3];
            std::memcpy(values, data, sizeof values);
            spin->setRange(values[0], values[1]);
            spin->setSingleStep(values[2]);
        }
        w = spin;
        break;
    }
    case QControlCheckBox:
        w = new QCheckBox(QTranslationUnit::trText(id));
        break;
    case QControlComboBox:
    case QControlEditableComboBox: {
        auto* combo = new QComboBox;
        combo->setEditable(type == QControlEditableComboBox);
        fillCombo(combo, data);
        w = combo;
        break;
    }
    case QControlListView: {
        auto* view = new QListView;
        if (data) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            qint32 mode;
            std::memcpy(&mode, bytes, sizeof mode);
            // Any other mode value leaves the view in its default mode.
            if (mode == QListView::ListMode || mode == QListView::IconMode)
                view->setViewMode(QListView::ViewMode(mode));
            view->setUniformItemSizes(bytes[4] != 0);
            view->setSelectionMode(bytes[5] != 0 ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
        }
        w = view;
        break;
    }
    case QControlTreeView: {
        auto* view = new QTreeView;
        view->setHeaderHidden(true);
        w = view;
        break;
    }
    case QControlPalette:
        w = new QPaletteWidget(nullptr);
        break;
    case QControlSeparator: {
        auto* frame = new QFrame;
        frame->setFrameShadow(QFrame::Sunken);
        w = frame;
        break;
    }
    default:
        return nullptr;
    }

    // Connecting comes after the widget is filled. Adding the first item to a combo box already
    // changes its current index, and the receiver must not hear of that while the control is still
    // being built.
    if (receiver) {
        if (changeSlot) {
            if (const char* change = changeSignalOf(type))
                QObject::connect(w, change, receiver, changeSlot);
            // Both a click and the keyboard choose an item of a tree.
            if (type == QControlTreeView)
                QObject::connect(w, SIGNAL(activated(QModelIndex)), receiver, changeSlot);
        }
        if (syncSignal)
            if (const char* setter = setterOf(type))
                QObject::connect(receiver, syncSignal, w, setter);
        if (enableSignal)
            QObject::connect(receiver, enableSignal, w, SLOT(setEnabled(bool)));
    }
    return w;
}

QWidget* QInterfaceControlWidgetBase::setupWidget(
    QWidget* widget, QWidget* parent, const QString& name, QPoint pos, QSize size)
{
    if (!widget)
        return nullptr;
    // setParent() also hides the widget, so on a page that is already visible it appears only once
    // it is shown again.
    widget->setParent(parent);
    widget->setObjectName(name);
    // Read after the parent is set, since the widget can inherit the page's font and its hint
    // depends on that.
    const QSize hint = widget->sizeHint();
    widget->setGeometry(QRect(pos, hint));
    const QSize fixed = limitOr(size, hint);
    // Equal minimum and maximum pin the size, replacing the hint used for the geometry: a size of
    // (200, -1) with a hint of (75, 23) ends as 200 by 23.
    widget->setMinimumSize(fixed);
    widget->setMaximumSize(fixed);
    return widget;
}

void QInterfaceControlWidgetBase::retranslateWidget(QWidget* widget)
{
    // The id is tested before the kind, so it also decides whether a combo box is refilled,
    // although the items come from data.
    if (!widget || id > 437)
        return;
    const QString text = QTranslationUnit::trText(id);
    switch (type) {
    case QControlToolButton:
        static_cast<QToolButton*>(widget)->setText(text);
        break;
    case QControlLabel:
        static_cast<QLabel*>(widget)->setText(text);
        break;
    case QControlCheckBox:
        static_cast<QCheckBox*>(widget)->setText(text);
        break;
    case QControlComboBox:
        if (data) {
            auto* combo = static_cast<QComboBox*>(widget);
            // Without this the translated items would be added after the old ones.
            combo->clear();
            fillCombo(combo, data);
        }
        break;
    default:
        break;
    }
}

void QInterfaceControlWidgetBase::deleteUnplaced(QWidget* widget)
{
    // A widget with a parent is deleted by that parent; deleting only the others gives each widget
    // one owner.
    if (widget && !widget->parentWidget())
        delete widget;
}

// --- QInterfaceControlWidget

QInterfaceControlWidget::QInterfaceControlWidget(QInterfaceControlType type, QTranslationID id,
    QObject* receiver, const char* changeSlot, const char* syncSignal, const char* enableSignal,
    const void* data)
    : QInterfaceControlWidgetBase(type, id, data)
{
    widgetPtr = create(receiver, changeSlot, syncSignal, enableSignal);
}

QInterfaceControlWidget::~QInterfaceControlWidget()
{
    deleteUnplaced(widgetPtr);
}

void QInterfaceControlWidget::reset()
{
    // Off its page, the widget is no longer destroyed with it and can be placed again with its
    // connections and contents intact.
    if (widgetPtr)
        widgetPtr->setParent(nullptr);
}

QWidget* QInterfaceControlWidget::setup(
    QWidget* parent, const QString& name, QPoint pos, QSize size, QTranslationUnit*)
{
    return setupWidget(widgetPtr, parent, name, pos, size);
}

void QInterfaceControlWidget::retranslate(QTranslationUnit*)
{
    retranslateWidget(widgetPtr);
}

// --- QInterfaceControlWidget2

QInterfaceControlWidget2::QInterfaceControlWidget2(QInterfaceControlType type, QTranslationID id,
    QObject* receiver, const char* changeSlot, const char* syncSignal, const char* enableSignal,
    const void* data)
    : QInterfaceControlWidgetBase(type, id, data)
{
    first = create(receiver, changeSlot, syncSignal, enableSignal);
    // The test relies on the order of the enum: a kind inserted between these two becomes mirrored
    // and then needs both a change signal and a setter.
    if (type >= QControlScrollBar && type <= QControlEditableComboBox) {
        // Each widget sets the other; only the first reports to the receiver,
        // so a change in either reaches it once.
        second = create(first, setterOf(type), changeSignalOf(type), nullptr);
        // The enable signal comes from the real receiver, not from the first widget, so create()
        // could not connect it above.
        if (second && receiver && enableSignal)
            QObject::connect(receiver, enableSignal, second, SLOT(setEnabled(bool)));
    } else {
        second = create(receiver, changeSlot, syncSignal, enableSignal);
    }
}

QInterfaceControlWidget2::~QInterfaceControlWidget2()
{
    deleteUnplaced(first);
    deleteUnplaced(second);
}

void QInterfaceControlWidget2::reset()
{
    if (first)
        first->setParent(nullptr);
    if (second)
        second->setParent(nullptr);
    // The next setup() must start with the first widget again; otherwise both placements would go
    // to the second.
    firstPending = true;
}

QWidget* QInterfaceControlWidget2::setup(
    QWidget* parent, const QString& name, QPoint pos, QSize size, QTranslationUnit*)
{
    if (firstPending) {
        firstPending = false;
        return setupWidget(first, parent, name, pos, size);
    }
    return setupWidget(second, parent, name, pos, size);
}

void QInterfaceControlWidget2::retranslate(QTranslationUnit*)
{
    retranslateWidget(first);
    retranslateWidget(second);
}
