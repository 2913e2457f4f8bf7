#pragma once

// Number input fields for Lua ("AbstractSpinBox", "IntEdit", "FloatEdit")
// and the date and time values ("Date", "Time", "DateTime").

#include "lua_qobject.h"
#include "lua_qslot.h"

#include <QAbstractSpinBox>
#include <QDate>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTime>

extern setter_map<QAbstractSpinBox> lqabstractspinbox_set_map;
extern setter_map<QSpinBox> lqspinbox_set_map;
extern setter_map<QDoubleSpinBox> lqdoublespinbox_set_map;

// Table initialisers: each applies the Widget keys, then the spin box keys,
// then its own, walking the table once per level.
QAbstractSpinBox* lqabstractspinbox_init(QAbstractSpinBox* box, const luabind::object& table);
QSpinBox* lqspinbox_init(QSpinBox* box, const luabind::object& table);
QDoubleSpinBox* lqdoublespinbox_init(QDoubleSpinBox* box, const luabind::object& table);

// Enumerations and flags as the toolkit's integers, unchecked.
int QAbstractSpinBox_alignment(QAbstractSpinBox* box);
void QAbstractSpinBox_setAlignment(QAbstractSpinBox* box, int alignment);
int QAbstractSpinBox_buttonSymbols(QAbstractSpinBox* box);
void QAbstractSpinBox_setButtonSymbols(QAbstractSpinBox* box, int symbols);
int QAbstractSpinBox_correctionMode(QAbstractSpinBox* box);
void QAbstractSpinBox_setCorrectionMode(QAbstractSpinBox* box, int mode);

LQ_SIGNAL_PROPERTY(abstractspinbox, QAbstractSpinBox, editingFinished, "editingFinished()")
LQ_SIGNAL_PROPERTY(spinbox, QSpinBox, valueChanged, "valueChanged(int)")
LQ_SIGNAL_PROPERTY(doublespinbox, QDoubleSpinBox, valueChanged, "valueChanged(double)")

// A date format from Lua: 0 text, 1 ISO 8601, 2 to 7 the locale formats
// scripts knew (2 and 4 the system locale's short form, 5 its long form;
// 3 and 6 the default locale's short form, 7 its long form); any other
// number goes to the toolkit unchanged.
QString lq_date_text(const QDate& date, int format);
QString lq_time_text(const QTime& time, int format);
QString lq_datetime_text(const QDateTime& value, int format);
QDate lq_date_from(const QString& text, int format);
QTime lq_time_from(const QString& text, int format);
QDateTime lq_datetime_from(const QString& text, int format);

// Seconds since 1970-01-01T00:00:00 UTC as an unsigned 32-bit number;
// 4294967295 for an invalid value or one outside 1970 to 2106.
unsigned int lq_datetime_toTime_t(const QDateTime& value);

luabind::scope lqabstractspinbox();
luabind::scope lqspinbox();
luabind::scope lqdoublespinbox();
luabind::scope lqdate();
luabind::scope lqtime();
luabind::scope lqdatetime();
