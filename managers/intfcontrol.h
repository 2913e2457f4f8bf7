#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QTranslationUnit;
class QWidget;

// The kind of widget a named control builds. Presets style tool buttons,
// labels, scroll bars and separator frames.
enum QInterfaceControlType : int {
    QControlNone = 0,
    QControlToolButton = 1,
    QControlLabel = 2,
    QControlScrollBar = 3,
    QControlLineEdit = 4,
    QControlSpinBox = 5,
    QControlDoubleSpinBox = 6,
    QControlCheckBox = 7,
    QControlComboBox = 8,
    QControlEditableComboBox = 9,
    QControlListView = 10,
    QControlTreeView = 11,
    QControlPalette = 12,
    QControlSeparator = 13,
};

// A control that an editor publishes under a name, for a preset to place on
// a side-panel page. The interface controller registers and owns them.
class QInterfaceControl
{
public:
    explicit QInterfaceControl(QInterfaceControlType type)
        : type(type)
    {
    }
    virtual ~QInterfaceControl() = default;

    // Takes the control's widgets off their pages.
    virtual void reset() = 0;
    virtual QWidget* widget(unsigned int index) = 0;
    // Puts the control on `parent` at `pos` under the object name `name`, with
    // `size` as its size limits, and returns its widget (null when it has
    // none).
    virtual QWidget* setup(QWidget* parent, const QString& name, QPoint pos, QSize size,
                           QTranslationUnit* unit)
        = 0;
    virtual void retranslate(QTranslationUnit* unit) = 0;

    QInterfaceControlType type;
};
