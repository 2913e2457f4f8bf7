/*
 * Gives Lua the toolkit's sliders, scroll bars, progress bars and progress dialogs. Each
 * registration function returns a luabind scope that binds one class to its setter map, its
 * constructors and its table initialiser. An initialiser passes the script's table to the base
 * class's initialiser first and then applies it again with the map of its own class. Enumerations
 * cross into Lua as plain integers through small wrapper functions. luabind needs a base
 * registered before what derives from it, so QWidget comes before AbstractSlider, AbstractSlider
 * before Slider and ScrollBar, and QDialog before ProgressDialog.
 */
#include "lua_qslider.h"

#include "lua_qdialog.h"

#include <luabind/return_reference_to_policy.hpp>

// The slider's actions, which the toolkit does not register.
template<>
struct lq_enum_values<QAbstractSlider::SliderAction>
    : lq_enum_span<QAbstractSlider::SliderNoAction, QAbstractSlider::SliderMove> {
    // The inherited span runs from SliderNoAction (0) to SliderMove (7). The specialisation has to
    // stand ahead of triggerAction below, because C++ wants it declared before the first use that
    // would instantiate the general template.
    static std::string name() { return "QAbstractSlider::SliderAction"; }
};

// One map per class, shared by two places: the registration hands its address to myclass_, and the
// matching initialiser gives the map to lq_general_init. Both must name the same map, or a table
// would be applied with another class's setters.
setter_map<QAbstractSlider> lqas_set_map;
setter_map<QSlider> lqslider_set_map;
setter_map<QScrollBar> lqscroll_set_map;
setter_map<QProgressBar> lqprogressbar_set_map;
setter_map<QProgressDialog> lqprogressdlg_set_map;

int QAbstractSlider_orientation(QAbstractSlider* slider)
{
    return int(slider->orientation());
}

// The Lua number becomes a Qt::Orientation through lq_enum rather than a bare cast; Qt's values
// are 1 for horizontal and 2 for vertical. Serves both the setOrientation method and the
// orientation property, and reaches Slider and ScrollBar through their base.
void QAbstractSlider_setOrientation(QAbstractSlider* slider, int orientation)
{
    slider->setOrientation(lq_enum<Qt::Orientation>(orientation));
}

int QSlider_tickPosition(QSlider* slider)
{
    return int(slider->tickPosition());
}

// Qt gives above and left the same number (1), and below and right the same (2), so a position
// read back as 1 does not tell which name the script used.
void QSlider_setTickPosition(QSlider* slider, int position)
{
    slider->setTickPosition(lq_enum<QSlider::TickPosition>(position));
}

// The progress bar needs its own orientation pair because QProgressBar derives straight from
// QWidget, not from QAbstractSlider.
int QProgressBar_orientation(QProgressBar* bar)
{
    return int(bar->orientation());
}

void QProgressBar_setOrientation(QProgressBar* bar, int orientation)
{
    bar->setOrientation(lq_enum<Qt::Orientation>(orientation));
}

int QProgressBar_textDirection(QProgressBar* bar)
{
    return int(bar->textDirection());
}

void QProgressBar_setTextDirection(QProgressBar* bar, int direction)
{
    bar->setTextDirection(lq_enum<QProgressBar::Direction>(direction));
}

// Alignment is a set of flags, not a single enumerator, so this pair goes through the enum_filter
// helpers instead of int() and lq_enum. Centred both ways, for example, is 4 (horizontal) + 128
// (vertical) = 132.
int QProgressBar_alignment(QProgressBar* bar)
{
    return enum_filter_get_value(bar, &QProgressBar::alignment);
}

void QProgressBar_setAlignment(QProgressBar* bar, int alignment)
{
    enum_filter_set_value(bar, &QProgressBar::setAlignment, alignment);
}

// Also the first step of lqslider_init and lqscroll_init, so a change here affects their tables
// too. Qt clamps a slider's value to the range in force when it is set: on a fresh slider (0 to
// 99), value = 150 applied before maximum = 200 leaves 99, and raising the maximum later does not
// bring 150 back.
QAbstractSlider* lqas_init(QAbstractSlider* slider, const luabind::object& table)
{
    lqwidget_init(slider, table);
    return lq_general_init(slider, table, lqas_set_map);
}

QSlider* lqslider_init(QSlider* slider, const luabind::object& table)
{
    lqas_init(slider, table);
    // The result of lqas_init is dropped since it is typed as the base; this call returns the
    // pointer as a QSlider, which is what "__call" is registered with.
    return lq_general_init(slider, table, lqslider_set_map);
}

QScrollBar* lqscroll_init(QScrollBar* bar, const luabind::object& table)
{
    lqas_init(bar, table);
    return lq_general_init(bar, table, lqscroll_set_map);
}

// Skips lqas_init, as a progress bar is no slider. Qt ignores an out-of-range value here instead
// of clamping it: with the default range 0 to 100, value = 150 changes nothing.
QProgressBar* lqprogressbar_init(QProgressBar* bar, const luabind::object& table)
{
    lqwidget_init(bar, table);
    return lq_general_init(bar, table, lqprogressbar_set_map);
}

namespace {

// Takes an int so that scripts can pass the action as a number, converted with the span declared
// at the top.
void triggerAction(QAbstractSlider* slider, int action)
{
    slider->triggerAction(lq_enum<QAbstractSlider::SliderAction>(action));
}

} // namespace

luabind::scope lqabstractslider()
{
    using namespace luabind;
    using S = QAbstractSlider;
    // The names in kinds repeat those registered below, so a member added, renamed or removed must
    // be changed in both places. The max and min forms are aliases that call the same setters as
    // the long names. return_reference_to(_1) makes obj{ ... } give back the very object it was
    // called on.
    return myclass_<S, bases<QWidget>, lq_ptr<S>>("AbstractSlider", &lqas_set_map)
        .kinds(lq_kind::looks,
            { "triggerAction", "setValue", "setOrientation", "setMaximum", "setMax", "setMinimum",
                "setMin", "setRange", "invertedAppearance", "invertedControls", "maximum", "max",
                "minimum", "min", "orientation", "pageStep", "singleStep", "sliderPosition",
                "sliderDown", "tracking", "value" })
        .kinds(lq_kind::handlers,
            { "actionTriggered", "rangeChanged", "sliderMoved", "sliderPressed", "sliderReleased",
                "valueChanged" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__call", &lqas_init, return_reference_to(_1))
        .def("__init", &table_init_general<S, &lqas_init>)
        .def("triggerAction", &triggerAction)
        .def("setValue", &S::setValue)
        .def("setOrientation", &QAbstractSlider_setOrientation)
        .def("setMaximum", &S::setMaximum)
        .def("setMax", &S::setMaximum)
        .def("setMinimum", &S::setMinimum)
        .def("setMin", &S::setMinimum)
        .def("setRange", &S::setRange)
        ._property("invertedAppearance", &S::invertedAppearance, &S::setInvertedAppearance)
        ._property("invertedControls", &S::invertedControls, &S::setInvertedControls)
        ._property("maximum", &S::maximum, &S::setMaximum)
        ._property("max", &S::maximum, &S::setMaximum)
        ._property("minimum", &S::minimum, &S::setMinimum)
        ._property("min", &S::minimum, &S::setMinimum)
        ._property("orientation", &QAbstractSlider_orientation, &QAbstractSlider_setOrientation)
        ._property("pageStep", &S::pageStep, &S::setPageStep)
        ._property("singleStep", &S::singleStep, &S::setSingleStep)
        ._property("sliderPosition", &S::sliderPosition, &S::setSliderPosition)
        ._property("sliderDown", &S::isSliderDown, &S::setSliderDown)
        ._property("tracking", &S::hasTracking, &S::setTracking)
        ._property("value", &S::value, &S::setValue)
        .property("actionTriggered", &lqabstractslider_get_actionTriggered,
            &lqabstractslider_set_actionTriggered)
        .property(
            "rangeChanged", &lqabstractslider_get_rangeChanged, &lqabstractslider_set_rangeChanged)
        .property(
            "sliderMoved", &lqabstractslider_get_sliderMoved, &lqabstractslider_set_sliderMoved)
        .property("sliderPressed", &lqabstractslider_get_sliderPressed,
            &lqabstractslider_set_sliderPressed)
        .property("sliderReleased", &lqabstractslider_get_sliderReleased,
            &lqabstractslider_set_sliderReleased)
        .property(
            "valueChanged", &lqabstractslider_get_valueChanged, &lqabstractslider_set_valueChanged);
}

luabind::scope lqslider()
{
    using namespace luabind;
    using S = QSlider;
    // Without an orientation argument Qt makes the slider vertical; a horizontal one needs the
    // orientation first, then optionally the parent.
    return myclass_<S, bases<QAbstractSlider>, lq_ptr<S>>("Slider", &lqslider_set_map)
        .kinds(lq_kind::looks, { "tickInterval", "tickPosition" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<Qt::Orientation, QWidget*>())
        .def(constructor<Qt::Orientation>())
        .def("__call", &lqslider_init, return_reference_to(_1))
        .def("__init", &table_init_general<S, &lqslider_init>)
        ._property("tickInterval", &S::tickInterval, &S::setTickInterval)
        ._property("tickPosition", &QSlider_tickPosition, &QSlider_setTickPosition);
}

luabind::scope lqscrollbar()
{
    using namespace luabind;
    using S = QScrollBar;
    // Adds no members beyond the constructors and the table forms, hence no kinds; range, value
    // and handlers come from AbstractSlider. As with Slider, the default orientation is vertical.
    return myclass_<S, bases<QAbstractSlider>, lq_ptr<S>>("ScrollBar", &lqscroll_set_map)
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<Qt::Orientation, QWidget*>())
        .def(constructor<Qt::Orientation>())
        .def("__call", &lqscroll_init, return_reference_to(_1))
        .def("__init", &table_init_general<S, &lqscroll_init>);
}

luabind::scope lqprogressbar()
{
    using namespace luabind;
    using B = QProgressBar;
    // reset puts the value one below the minimum, so with the default range it reads -1, not 0.
    // text has no setter because Qt builds it from format, value and range.
    return myclass_<B, bases<QWidget>, lq_ptr<B>>("ProgressBar", &lqprogressbar_set_map)
        .kinds(lq_kind::reads, { "text" })
        .kinds(lq_kind::looks,
            { "reset", "setMaximum", "setMax", "setMinimum", "setMin", "setOrientation",
                "setRange", "setValue", "alignment", "format", "invertedAppearance", "maximum",
                "max", "minimum", "min", "orientation", "textDirection", "textVisible", "value" })
        .kinds(lq_kind::handlers, { "valueChanged" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__call", &lqprogressbar_init, return_reference_to(_1))
        .def("__init", &table_init_general<B, &lqprogressbar_init>)
        .def("reset", &B::reset)
        .def("setMaximum", &B::setMaximum)
        .def("setMax", &B::setMaximum)
        .def("setMinimum", &B::setMinimum)
        .def("setMin", &B::setMinimum)
        .def("setOrientation", &QProgressBar_setOrientation)
        .def("setRange", &B::setRange)
        .def("setValue", &B::setValue)
        ._property("alignment", &QProgressBar_alignment, &QProgressBar_setAlignment)
        ._property("format", &B::format, &B::setFormat)
        ._property("invertedAppearance", &B::invertedAppearance, &B::setInvertedAppearance)
        ._property("maximum", &B::maximum, &B::setMaximum)
        ._property("max", &B::maximum, &B::setMaximum)
        ._property("minimum", &B::minimum, &B::setMinimum)
        ._property("min", &B::minimum, &B::setMinimum)
        ._property("orientation", &QProgressBar_orientation, &QProgressBar_setOrientation)
        .property("text", &B::text)
        ._property("textDirection", &QProgressBar_textDirection, &QProgressBar_setTextDirection)
        ._property("textVisible", &B::isTextVisible, &B::setTextVisible)
        ._property("value", &B::value, &B::setValue)
        .property("valueChanged", &lqprogressbar_get_valueChanged, &lqprogressbar_set_valueChanged);
}

// Goes through lqdialog_init, so dialog settings are applied before the progress ones.
QProgressDialog* lqprogressdialog_init(QProgressDialog* dialog, const luabind::object& table)
{
    lqdialog_init(dialog, table);
    return lq_general_init(dialog, table, lqprogressdlg_set_map);
}

// On a modal dialog Qt processes events inside setValue, so assigning value from Lua can run other
// handlers, canceled among them, before the assignment returns. wasCanceled is registered without
// a setter, so a script can only read it.
luabind::scope lqprogressdialog()
{
    using namespace luabind;
    using D = QProgressDialog;
    // The window-flags forms stay as the toolkit offers them; no Lua value
    // converts to flags, so they never match.
    return myclass_<D, bases<QDialog>, lq_ptr<D>>("ProgressDialog", &lqprogressdlg_set_map)
        .kinds(lq_kind::reads, { "wasCanceled" })
        .kinds(lq_kind::looks,
            { "autoClose", "autoReset", "labelText", "maximum", "max", "minimum", "min",
                "minimumDuration", "minDuration", "value" })
        .kinds(lq_kind::handlers, { "canceled" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def(constructor<QWidget*, Qt::WindowFlags>())
        .def(constructor<const QString&, const QString&, int, int>())
        .def(constructor<const QString&, const QString&, int, int, QWidget*>())
        .def(constructor<const QString&, const QString&, int, int, QWidget*, Qt::WindowFlags>())
        .def("__call", &lqprogressdialog_init, return_reference_to(_1))
        .def("__init", &table_init_general<D, &lqprogressdialog_init>)
        ._property("autoClose", &D::autoClose, &D::setAutoClose)
        ._property("autoReset", &D::autoReset, &D::setAutoReset)
        ._property("labelText", &D::labelText, &D::setLabelText)
        ._property("maximum", &D::maximum, &D::setMaximum)
        ._property("max", &D::maximum, &D::setMaximum)
        ._property("minimum", &D::minimum, &D::setMinimum)
        ._property("min", &D::minimum, &D::setMinimum)
        ._property("minimumDuration", &D::minimumDuration, &D::setMinimumDuration)
        ._property("minDuration", &D::minimumDuration, &D::setMinimumDuration)
        ._property("value", &D::value, &D::setValue)
        .property("wasCanceled", &D::wasCanceled)
        .property("canceled", &lqprogressdialog_get_canceled, &lqprogressdialog_set_canceled);
}
