#pragma once

#include "foundation/trunit.h"
#include "managers/intfcontrol.h"

#include <QList>
#include <QPointer>

class QAction;
class QObject;
class QToolButton;

// A named action placed as tool buttons: each placement makes a new button
// that shares the one action.
class QInterfaceControlAction : public QInterfaceControl
{
public:
    explicit QInterfaceControlAction(QAction* action);
    ~QInterfaceControlAction() override;

    // Deletes every button.
    void reset() override;
    // The button of placement `index`; null past the last.
    QWidget* widget(unsigned int index) override;
    // Makes a button whose size may grow beyond `size`.
    QWidget* setup(QWidget* parent, const QString& name, QPoint pos, QSize size,
        QTranslationUnit* unit) override;
    // The action manager renews the action's texts.
    void retranslate(QTranslationUnit*) override { }

    QAction* action; // not owned
    QList<QPointer<QToolButton>> buttons; // owned
};

// The widget controls: a widget of its kind built from a text id and the
// kind's data, wired to an editor by signal and slot names (SIGNAL/SLOT
// texts, each optional):
//   changeSlot   receives the widget's change signal,
//   syncSignal   drives the widget's setter,
//   enableSignal drives setEnabled(bool).
// The data is the caller's (a static table), read at construction and at
// each retranslation:
//   spin box          two qint32: minimum, maximum
//   decimal spin box  three doubles: minimum, maximum, step
//   combo boxes       quint32 text ids ended by 0xFFFFFFFF
//   list view         qint32 view mode, then a byte (uniform item sizes) and
//                     a byte (non-zero: extended selection)
class QInterfaceControlWidgetBase : public QInterfaceControl
{
public:
    static constexpr quint32 EndOfIds = 0xFFFFFFFF;

    QInterfaceControlWidgetBase(QInterfaceControlType type, QTranslationID id, const void* data);

    // Null for a type outside 1 to 13.
    QWidget* create(QObject* receiver, const char* changeSlot, const char* syncSignal,
        const char* enableSignal);

    // The kind's change signal and setter as SIGNAL/SLOT texts; null where
    // the kind has none.
    static const char* changeSignalOf(QInterfaceControlType type);
    static const char* setterOf(QInterfaceControlType type);

    QTranslationID id;
    const void* data;

protected:
    QWidget* setupWidget(
        QWidget* widget, QWidget* parent, const QString& name, QPoint pos, QSize size);
    void retranslateWidget(QWidget* widget);
    // A widget that no page took is the control's own.
    static void deleteUnplaced(QWidget* widget);
};

class QInterfaceControlWidget : public QInterfaceControlWidgetBase
{
public:
    QInterfaceControlWidget(QInterfaceControlType type, QTranslationID id, QObject* receiver,
        const char* changeSlot, const char* syncSignal, const char* enableSignal,
        const void* data = nullptr);
    ~QInterfaceControlWidget() override;

    // Takes the widget off its page; it survives without parent.
    void reset() override;
    // The one widget, whatever the index.
    QWidget* widget(unsigned int) override { return widgetPtr; }
    QWidget* setup(QWidget* parent, const QString& name, QPoint pos, QSize size,
        QTranslationUnit* unit) override;
    void retranslate(QTranslationUnit* unit) override;

    QPointer<QWidget> widgetPtr;
};

// Two widgets of one control, for a control shown in two places. For scroll
// bars, line edits, spin boxes, check boxes and combo boxes the second
// mirrors the first both ways, and only the first talks to the receiver;
// other kinds build two independent widgets on the same receiver.
class QInterfaceControlWidget2 : public QInterfaceControlWidgetBase
{
public:
    QInterfaceControlWidget2(QInterfaceControlType type, QTranslationID id, QObject* receiver,
        const char* changeSlot, const char* syncSignal, const char* enableSignal,
        const void* data = nullptr);
    ~QInterfaceControlWidget2() override;

    void reset() override;
    // 0 the first widget, any other index the second.
    QWidget* widget(unsigned int index) override { return index == 0 ? first : second; }
    // The first placement after construction or reset places the first
    // widget, every later one the second.
    QWidget* setup(QWidget* parent, const QString& name, QPoint pos, QSize size,
        QTranslationUnit* unit) override;
    void retranslate(QTranslationUnit* unit) override;

    QPointer<QWidget> first;
    QPointer<QWidget> second;
    bool firstPending = true;
};
