#pragma once

// The range widgets for Lua: "AbstractSlider", "Slider", "ScrollBar",
// "ProgressBar" and "ProgressDialog", with their table keys, the integer forms of their
// enumerated properties and their signal properties.

#include "lua_qobject.h"
#include "lua_qslot.h"

#include <QAbstractSlider>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSlider>

extern setter_map<QAbstractSlider> lqas_set_map;
extern setter_map<QSlider> lqslider_set_map;
// ScrollBar has no keys of its own; the map stays empty.
extern setter_map<QScrollBar> lqscroll_set_map;
extern setter_map<QProgressBar> lqprogressbar_set_map;
extern setter_map<QProgressDialog> lqprogressdlg_set_map;

// Enumerations as their toolkit integers, passed on unchecked.
int QAbstractSlider_orientation(QAbstractSlider* slider);
void QAbstractSlider_setOrientation(QAbstractSlider* slider, int orientation);
int QSlider_tickPosition(QSlider* slider);
void QSlider_setTickPosition(QSlider* slider, int position);
int QProgressBar_orientation(QProgressBar* bar);
void QProgressBar_setOrientation(QProgressBar* bar, int orientation);
int QProgressBar_textDirection(QProgressBar* bar);
void QProgressBar_setTextDirection(QProgressBar* bar, int direction);
// The alignment flags as their integer bit mask.
int QProgressBar_alignment(QProgressBar* bar);
void QProgressBar_setAlignment(QProgressBar* bar, int alignment);

LQ_SIGNAL_PROPERTY(abstractslider, QAbstractSlider, actionTriggered, "actionTriggered(int)")
LQ_SIGNAL_PROPERTY(abstractslider, QAbstractSlider, rangeChanged, "rangeChanged(int,int)")
LQ_SIGNAL_PROPERTY(abstractslider, QAbstractSlider, sliderMoved, "sliderMoved(int)")
LQ_SIGNAL_PROPERTY(abstractslider, QAbstractSlider, sliderPressed, "sliderPressed()")
LQ_SIGNAL_PROPERTY(abstractslider, QAbstractSlider, sliderReleased, "sliderReleased()")
LQ_SIGNAL_PROPERTY(abstractslider, QAbstractSlider, valueChanged, "valueChanged(int)")
// The progress bar's own pair, with the same signature as the slider's.
LQ_SIGNAL_PROPERTY(progressbar, QProgressBar, valueChanged, "valueChanged(int)")
LQ_SIGNAL_PROPERTY(progressdialog, QProgressDialog, canceled, "canceled()")

// `obj{...}`: the keys of the class's Lua bases first, then its own; each
// returns the object.
QAbstractSlider* lqas_init(QAbstractSlider* slider, const luabind::object& table);
QSlider* lqslider_init(QSlider* slider, const luabind::object& table);
QScrollBar* lqscroll_init(QScrollBar* bar, const luabind::object& table);
QProgressBar* lqprogressbar_init(QProgressBar* bar, const luabind::object& table);
// The Widget and Dialog keys, then its own.
QProgressDialog* lqprogressdialog_init(QProgressDialog* dialog, const luabind::object& table);

luabind::scope lqabstractslider();
luabind::scope lqslider();
luabind::scope lqscrollbar();
luabind::scope lqprogressbar();
luabind::scope lqprogressdialog();
