/*
 * Gives Lua scripts Qt's spin boxes and its date and time values through luabind. A table handed
 * to a box passes through a chain of init functions, from the widget level down to the box's own
 * class, each step using its own setter map. Date, Time and DateTime reach the toolkit through
 * small free functions that pick one overload, turn enums into ints and, for sums that could leave
 * the range, raise a std::runtime_error in place of a wrong value. DateTime sums build on the Date
 * helpers, so a change to those shows in both. The scope functions at the end tie script names to
 * all of this.
 */
#include "lua_qspin.h"

#include <QLocale>
#include <QtCore/qnumeric.h>

#include <algorithm>
#include <limits>
#include <luabind/operator.hpp>
#include <luabind/return_reference_to_policy.hpp>
#include <stdexcept>
#include <string>

// One setter map for each class level. The registrations further down hand the address of a map to
// myclass_, and the init functions pass the same map to lq_general_init, so each pair has to name
// the same one.
setter_map<QAbstractSpinBox> lqabstractspinbox_set_map;
setter_map<QSpinBox> lqspinbox_set_map;
setter_map<QDoubleSpinBox> lqdoublespinbox_set_map;

// Applies a script table to a box: the QWidget settings first, then those of this class. Both
// concrete boxes come through here, so the shared settings are handled in one place.
QAbstractSpinBox* lqabstractspinbox_init(QAbstractSpinBox* box, const luabind::object& table)
{
    lqwidget_init(box, table);
    return lq_general_init(box, table, lqabstractspinbox_set_map);
}

// The base init runs first and itself starts with the widget's, so one table is gone through three
// times, from general to special: lqwidget_init, the abstract map, then lqspinbox_set_map.
QSpinBox* lqspinbox_init(QSpinBox* box, const luabind::object& table)
{
    lqabstractspinbox_init(box, table);
    return lq_general_init(box, table, lqspinbox_set_map);
}

// Same chain as lqspinbox_init, with the last pass using the map of the double box.
QDoubleSpinBox* lqdoublespinbox_init(QDoubleSpinBox* box, const luabind::object& table)
{
    lqabstractspinbox_init(box, table);
    return lq_general_init(box, table, lqdoublespinbox_set_map);
}

// Alignment is a set of flags and not a single enum value, so it goes through the enum_filter
// helpers, where the two enums below are simply cast to and from int.
int QAbstractSpinBox_alignment(QAbstractSpinBox* box)
{
    return enum_filter_get_value(box, &QAbstractSpinBox::alignment);
}

void QAbstractSpinBox_setAlignment(QAbstractSpinBox* box, int alignment)
{
    enum_filter_set_value(box, &QAbstractSpinBox::setAlignment, alignment);
}

// Scripts see this enum as its number, since Lua has no enum type. The setter casts the number
// back, so writing back a value just read changes nothing.
int QAbstractSpinBox_buttonSymbols(QAbstractSpinBox* box)
{
    return int(box->buttonSymbols());
}

void QAbstractSpinBox_setButtonSymbols(QAbstractSpinBox* box, int symbols)
{
    box->setButtonSymbols(QAbstractSpinBox::ButtonSymbols(symbols));
}

int QAbstractSpinBox_correctionMode(QAbstractSpinBox* box)
{
    return int(box->correctionMode());
}

void QAbstractSpinBox_setCorrectionMode(QAbstractSpinBox* box, int mode)
{
    box->setCorrectionMode(QAbstractSpinBox::CorrectionMode(mode));
}

namespace {

// The locale and form that the retired locale formats 2 to 7 stand for;
// false for the formats the toolkit still knows.
bool localeFormat(int format, QLocale& locale, QLocale::FormatType& type)
{
    // Two numbers can share one result: 2 and 4 both give the system's short form, 3 and 6 both
    // the application's. The long forms have one number each, 5 and 7.
    switch (format) {
    case 2: // the system's short form, under its older name
    case 4:
        locale = QLocale::system(), type = QLocale::ShortFormat;
        return true;
    case 5:
        locale = QLocale::system(), type = QLocale::LongFormat;
        return true;
    case 3: // the application locale's short form, under its older name
    case 6:
        // QLocale() is the application's default locale, which QLocale::setDefault can change, so
        // 3, 6 and 7 may give other text than 4 and 5 on the same machine.
        locale = QLocale(), type = QLocale::ShortFormat;
        return true;
    case 7:
        locale = QLocale(), type = QLocale::LongFormat;
        return true;
    // Neither output is touched here, so locale and type carry a result only after a return of
    // true. Formats 0 and 1 end up in this branch.
    default:
        return false;
    }
}

} // namespace

// Format 5 takes the locale route and gives the system's long form; for format 1 localeFormat
// returns false and the number is cast to Qt::DateFormat, where it is ISODate. The five functions
// after this one choose in the same way.
QString lq_date_text(const QDate& date, int format)
{
    QLocale locale;
    // Has no value until localeFormat sets it, so it may be read only in the branch where that
    // returned true.
    QLocale::FormatType type;
    if (localeFormat(format, locale, type))
        return locale.toString(date, type);
    return date.toString(Qt::DateFormat(format));
}

QString lq_time_text(const QTime& time, int format)
{
    QLocale locale;
    QLocale::FormatType type;
    if (localeFormat(format, locale, type))
        return locale.toString(time, type);
    return time.toString(Qt::DateFormat(format));
}

QString lq_datetime_text(const QDateTime& value, int format)
{
    QLocale locale;
    QLocale::FormatType type;
    if (localeFormat(format, locale, type))
        return locale.toString(value, type);
    return value.toString(Qt::DateFormat(format));
}

// Counterpart of lq_date_text with the same choice of route, so text has to be read with the
// number it was written with. Text that does not match gives an invalid date and no error; the
// script finds out through isValid.
QDate lq_date_from(const QString& text, int format)
{
    QLocale locale;
    QLocale::FormatType type;
    if (localeFormat(format, locale, type))
        return locale.toDate(text, type);
    return QDate::fromString(text, Qt::DateFormat(format));
}

QTime lq_time_from(const QString& text, int format)
{
    QLocale locale;
    QLocale::FormatType type;
    if (localeFormat(format, locale, type))
        return locale.toTime(text, type);
    return QTime::fromString(text, Qt::DateFormat(format));
}

QDateTime lq_datetime_from(const QString& text, int format)
{
    QLocale locale;
    QLocale::FormatType type;
    if (localeFormat(format, locale, type))
        return locale.toDateTime(text, type);
    return QDateTime::fromString(text, Qt::DateFormat(format));
}

// Seconds since 1970 as an unsigned 32-bit number, with 0xFFFFFFFF as the answer for whatever has
// no such number: an invalid value, a time before 1970 or one too late to fit.
unsigned int lq_datetime_toTime_t(const QDateTime& value)
{
    if (!value.isValid())
        return 0xFFFFFFFFu;
    const qint64 secs = value.toSecsSinceEpoch();
    // The top value is left out because it is the failure mark, so the last time that can be told
    // from a failure is 4294967294. One second before 1970 gives secs = -1 and takes this exit
    // too. The comparison is done in 64 bits, before the narrowing cast below.
    if (secs < 0 || secs >= qint64(0xFFFFFFFFu))
        return 0xFFFFFFFFu;
    return static_cast<unsigned int>(secs);
}

namespace {

// ---- Date --------------------------------------------------------------

// Month and day names of the system locale; empty outside 1 to 12 (1 to 7).
QString shortMonthName(int month)
{
    return QLocale::system().monthName(month, QLocale::ShortFormat);
}

QString longMonthName(int month)
{
    return QLocale::system().monthName(month, QLocale::LongFormat);
}

QString shortDayName(int weekday)
{
    return QLocale::system().dayName(weekday, QLocale::ShortFormat);
}

QString longDayName(int weekday)
{
    return QLocale::system().dayName(weekday, QLocale::LongFormat);
}

// Wrappers like this one settle which overload of a toolkit method is meant, so the registration
// can take a plain function address; QDate::fromString by itself would be ambiguous there.
QDate date_fromText(const QString& text)
{
    return QDate::fromString(text, Qt::TextDate);
}

QDate date_fromPattern(const QString& text, const QString& pattern)
{
    return QDate::fromString(text, pattern);
}

QDate date_fromJulianDay(qint64 day)
{
    return QDate::fromJulianDay(day);
}

bool date_isValidYMD(int year, int month, int day)
{
    return QDate::isValid(year, month, day);
}

bool date_isLeapYear(int year)
{
    return QDate::isLeapYear(year);
}

QDate date_current()
{
    return QDate::currentDate();
}

// Lua's ==, < and <= arrive at these three functions. The language derives ~=, > and >= from them
// by negating the result or swapping the operands, so no further comparisons are registered.
bool date_eq(const QDate& a, const QDate& b)
{
    return a == b;
}

bool date_lt(const QDate& a, const QDate& b)
{
    return a < b;
}

bool date_le(const QDate& a, const QDate& b)
{
    return a <= b;
}

// The dates a value holds: a Date's year is an int; a DateTime counts
// milliseconds from 1970 in 64 bits, which ends some 292 million years
// either side, a day short of that so that no zone's offset carries a time
// of the day past it. A sum that comes to a date outside raises, where the
// toolkit would give an invalid value, wrap round, or stop at the end.
void checkDateFits(const QDate& d, bool withTime, const char* what)
{
    // Both limits are worked out once, on the first call, and in UTC so that the machine's zone
    // plays no part. The 64-bit count ends part of the way through a day; the + 1 here and the - 1
    // below drop that broken day.
    static const qint64 firstDateTimeDay =
        QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min(), Qt::UTC)
            .date()
            .toJulianDay()
        + 1;
    static const qint64 lastDateTimeDay =
        QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max(), Qt::UTC)
            .date()
            .toJulianDay()
        - 1;
    // The toolkit's dates end where the int years do.
    bool fits = d.isValid();
    // The narrower DateTime limits count only when withTime is set. A plain Date in the year
    // 300,000,000 passes, while the same date for a DateTime raises.
    if (fits && withTime)
        fits = d.toJulianDay() >= firstDateTimeDay && d.toJulianDay() <= lastDateTimeDay;
    if (!fits)
        throw std::runtime_error(std::string(what) + ": the date is out of range");
}

// The test is on d and not on the sum: a date that was invalid from the start comes back invalid
// without an error, while a valid one whose sum is invalid raises.
QDate date_addDays(const QDate& d, int days)
{
    const QDate sum = d.addDays(days);
    if (d.isValid())
        checkDateFits(sum, false, "addDays");
    return sum;
}

// The year `years` after `year` in the toolkit's calendar, which has no
// year 0. The toolkit adds years and months in int without a check: a year
// past that range raises instead of wrapping round.
int yearAfter(int year, qint64 years, const char* what)
{
    // Widened before adding, so the sum itself cannot wrap and the range test below sees the true
    // year.
    qint64 sum = qint64(year) + years;
    // Steps over the missing year 0 when the sum reaches or crosses it. Year 1 minus 1 comes to 0
    // and becomes -1; year 2 minus 3 comes to -1 and becomes -2; year -1 plus 1 comes to 0 and
    // becomes 1.
    if (year > 0 && sum <= 0)
        --sum;
    else if (year < 0 && sum >= 0)
        ++sum;
    if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max())
        throw std::runtime_error(std::string(what) + ": the year is out of range");
    return int(sum);
}

// Counted here: the toolkit's own sum carries a count near the int's end
// over into a wrong year. The day stays, or becomes the month's last.
QDate date_addMonths(const QDate& d, int months)
{
    if (!d.isValid())
        return d.addMonths(months);
    // Months counted from January of d's year, with January as 0, in 64 bits because adding up to
    // 11 to a count near the int's end would overflow an int.
    const qint64 index = qint64(d.month() - 1) + months;
    // Division rounded down, since C++ rounds towards zero. January minus one month has index -1:
    // years is -(12 / 12) = -1 and month becomes -1 + 12 + 1 = 12, December of the year before.
    // Index -12 gives -(23 / 12) = -1 and month 1.
    const qint64 years = index >= 0 ? index / 12 : -((11 - index) / 12);
    const int month = int(index - years * 12) + 1;
    const int year = yearAfter(d.year(), years, "addMonths");
    // The first of the month always exists, so it can be asked for the month's length. 31 January
    // 2023 plus one month gives min(31, 28), the 28th of February.
    return QDate(year, month, std::min(d.day(), QDate(year, month, 1).daysInMonth()));
}

// yearAfter is called for its range check alone and its result dropped; the toolkit does the sum.
// An invalid date skips the check and stays invalid.
QDate date_addYears(const QDate& d, int years)
{
    if (d.isValid())
        yearAfter(d.year(), years, "addYears");
    return d.addYears(years);
}

bool date_isValid(const QDate& d)
{
    return d.isValid();
}

// Days run from 1 for Monday to 7 for Sunday, the numbering shortDayName and longDayName take; an
// invalid date gives 0.
int date_dayOfWeek(const QDate& d)
{
    return d.dayOfWeek();
}

int date_dayOfYear(const QDate& d)
{
    return d.dayOfYear();
}

int date_daysInMonth(const QDate& d)
{
    return d.daysInMonth();
}

int date_daysInYear(const QDate& d)
{
    return d.daysInYear();
}

// Signed: negative when other is the earlier date. It is 0 for equal dates and also when either
// one is invalid, so 0 alone does not prove them equal.
qint64 date_daysTo(const QDate& d, const QDate& other)
{
    return d.daysTo(other);
}

// Changes the script's own object, unlike the add functions, which return a new date. Numbers that
// form no date return false and leave d invalid, not at its old value.
bool date_setDate(QDate& d, int year, int month, int day)
{
    return d.setDate(year, month, day);
}

qint64 date_toJulianDay(const QDate& d)
{
    return d.toJulianDay();
}

QString date_toText(const QDate& d)
{
    return d.toString(Qt::TextDate);
}

QString date_toPattern(const QDate& d, const QString& pattern)
{
    return d.toString(pattern);
}

int date_day(const QDate& d)
{
    return d.day();
}

int date_month(const QDate& d)
{
    return d.month();
}

int date_year(const QDate& d)
{
    return d.year();
}

bool date_isNull(const QDate& d)
{
    return d.isNull();
}

// ---- Time --------------------------------------------------------------

QTime time_fromText(const QString& text)
{
    return QTime::fromString(text, Qt::TextDate);
}

QTime time_fromPattern(const QString& text, const QString& pattern)
{
    return QTime::fromString(text, pattern);
}

bool time_isValidHMS(int h, int m, int s)
{
    return QTime::isValid(h, m, s, 0);
}

bool time_isValidHMSM(int h, int m, int s, int ms)
{
    return QTime::isValid(h, m, s, ms);
}

QTime time_current()
{
    return QTime::currentTime();
}

bool time_eq(const QTime& a, const QTime& b)
{
    return a == b;
}

bool time_lt(const QTime& a, const QTime& b)
{
    return a < b;
}

bool time_le(const QTime& a, const QTime& b)
{
    return a <= b;
}

QTime time_addMSecs(const QTime& t, int ms)
{
    // The time of day comes round every day; the toolkit adds in int, which a
    // count near the int's end would carry over.
    constexpr int msecsPerDay = 24 * 60 * 60 * 1000;
    // Whole days drop out before the toolkit sees the count: 90,000,000 ms becomes 3,600,000, one
    // hour. The remainder keeps its sign in C++, so -90,000,000 becomes one hour back.
    return t.addMSecs(ms % msecsPerDay);
}

QTime time_addSecs(const QTime& t, int s)
{
    return t.addSecs(s);
}

bool time_isValid(const QTime& t)
{
    return t.isValid();
}

// A Time carries no date, so the differences here and in time_msecsTo are signed and stay within
// one day: from 23:00 to 01:00 is -79200 seconds, not 7200.
int time_secsTo(const QTime& t, const QTime& other)
{
    return t.secsTo(other);
}

int time_msecsTo(const QTime& t, const QTime& other)
{
    return t.msecsTo(other);
}

// A time used as a stopwatch: the count runs from the time of day of the
// last start and wraps to zero a day later.
int time_elapsed(const QTime& t)
{
    // Negative once midnight has passed since the start. Started at 23:59:00 and read at 00:01:00,
    // the difference is -86,280,000; adding a day's 86,400,000 ms gives 120,000, the two minutes
    // that went by.
    int n = t.msecsTo(QTime::currentTime());
    if (n < 0)
        n += 86400000;
    return n;
}

void time_start(QTime& t)
{
    t = QTime::currentTime();
}

// Returns the time since the last start and starts again in one step, with the same midnight
// correction as time_elapsed.
int time_restart(QTime& t)
{
    // Read once and used for both the count and the new start, so no time is lost between one lap
    // and the next.
    const QTime now = QTime::currentTime();
    int n = t.msecsTo(now);
    if (n < 0)
        n += 86400000;
    t = now;
    return n;
}

// Tells the script whether the numbers made a valid time; if not, t is left invalid. The
// three-number form below sets t in the same way but returns nothing.
bool time_setHMSM(QTime& t, int h, int m, int s, int ms)
{
    return t.setHMS(h, m, s, ms);
}

void time_setHMS(QTime& t, int h, int m, int s)
{
    t.setHMS(h, m, s, 0);
}

QString time_toText(const QTime& t)
{
    return t.toString(Qt::TextDate);
}

QString time_toPattern(const QTime& t, const QString& pattern)
{
    return t.toString(pattern);
}

int time_hour(const QTime& t)
{
    return t.hour();
}

int time_minute(const QTime& t)
{
    return t.minute();
}

int time_second(const QTime& t)
{
    return t.second();
}

int time_msec(const QTime& t)
{
    return t.msec();
}

bool time_isNull(const QTime& t)
{
    return t.isNull();
}

// ---- DateTime ----------------------------------------------------------

// The toolkit misbehaves on a time spec it does not know (a crash in
// setTimeSpec, a silent time zone in the constructor), so any other number
// is the script's error.
Qt::TimeSpec checkedSpec(int spec)
{
    // Tested before the cast, so an unknown number never becomes a Qt::TimeSpec. The accepted four
    // are 0 local time, 1 UTC, 2 an offset from UTC and 3 a time zone.
    if (spec < 0 || spec > 3)
        throw std::runtime_error(
            "time spec " + std::to_string(spec) + " is not one of 0, 1, 2 and 3");
    return Qt::TimeSpec(spec);
}

// Builds an empty value inside the script object and then assigns the first moment of the day in
// local time. That need not be 00:00, as a zone may skip midnight when its clocks change.
void datetime_fromDate(const luabind::argument& self, const QDate& date)
{
    *construct<QDateTime>(self) = date.startOfDay();
}

void datetime_fromDateTime(const luabind::argument& self, const QDate& date, const QTime& time)
{
    construct<QDateTime>(self, date, time, Qt::LocalTime);
}

void datetime_fromDateTimeSpec(
    const luabind::argument& self, const QDate& date, const QTime& time, int spec)
{
    // Checked before construct runs, so a wrong number raises while nothing has yet been built in
    // self.
    const Qt::TimeSpec checked = checkedSpec(spec);
    construct<QDateTime>(self, date, time, checked);
}

QDateTime datetime_fromText(const QString& text)
{
    return QDateTime::fromString(text, Qt::TextDate);
}

QDateTime datetime_fromPattern(const QString& text, const QString& pattern)
{
    return QDateTime::fromString(text, pattern);
}

// Takes the seconds as unsigned and widens them, so counts above 2147483647, in 2038 and later,
// stay positive. The result is in local time.
QDateTime datetime_fromTime_t(unsigned int secs)
{
    return QDateTime::fromSecsSinceEpoch(qint64(secs));
}

QDateTime datetime_current()
{
    return QDateTime::currentDateTime();
}

bool datetime_eq(const QDateTime& a, const QDateTime& b)
{
    return a == b;
}

bool datetime_lt(const QDateTime& a, const QDateTime& b)
{
    return a < b;
}

bool datetime_le(const QDateTime& a, const QDateTime& b)
{
    return a <= b;
}

QDateTime datetime_addMSecs(const QDateTime& v, qint64 ms)
{
    // An invalid value has no count to add to, so it skips the checks and comes back invalid. The
    // same holds for the other DateTime sums below.
    if (v.isValid()) {
        qint64 sum = 0;
        // Two checks are needed: this one catches a sum that leaves 64 bits altogether, the next
        // one a sum that still fits but falls on the last day or so at either end.
        if (qAddOverflow(v.toMSecsSinceEpoch(), ms, &sum))
            throw std::runtime_error("addMSecs: the date is out of range");
        checkDateFits(QDateTime::fromMSecsSinceEpoch(sum, Qt::UTC).date(), true, "addMSecs");
    }
    return v.addMSecs(ms);
}

// Widened before the multiplication: 2,147,483,647 seconds come to about 2.1 million million ms,
// far past an int. The checks are those of datetime_addMSecs, so an error raised here carries that
// name.
QDateTime datetime_addSecs(const QDateTime& v, int s)
{
    return datetime_addMSecs(v, qint64(s) * 1000);
}

// The new date is tried out and checked first; a sum the toolkit cannot hold is an invalid date,
// which checkDateFits turns into an error as well.
QDateTime datetime_addDays(const QDateTime& v, int days)
{
    if (v.isValid())
        checkDateFits(v.date().addDays(days), true, "addDays");
    return v.addDays(days);
}

QDateTime datetime_addMonths(const QDateTime& v, int months)
{
    if (!v.isValid())
        return v.addMonths(months);
    // Worked out before the toolkit's sum for two reasons: it raises when the year leaves the int
    // range, and it is the date the toolkit's result is measured against below.
    const QDate date = date_addMonths(v.date(), months);
    checkDateFits(date, true, "addMonths");
    QDateTime sum = v.addMonths(months);
    // The toolkit's sum goes through its date's, which a count near the
    // int's end carries into a wrong year.
    if (sum.date() != date) {
        // Starts again from v, not from the wrong sum, and swaps in the checked date; the time of
        // day and the time spec are carried over from v.
        sum = v;
        sum.setDate(date);
    }
    return sum;
}

// Two limits apply in turn: date_addYears raises when the year leaves the int range, then
// checkDateFits when the date lies outside the much narrower span of a DateTime.
QDateTime datetime_addYears(const QDateTime& v, int years)
{
    if (v.isValid())
        checkDateFits(date_addYears(v.date(), years), true, "addYears");
    return v.addYears(years);
}

// Counts calendar days, not spans of 24 hours: from 23:59 to 00:01 the next day is 1 here, while
// datetime_secsTo gives 120.
qint64 datetime_daysTo(const QDateTime& v, const QDateTime& other)
{
    return v.daysTo(other);
}

qint64 datetime_secsTo(const QDateTime& v, const QDateTime& other)
{
    return v.secsTo(other);
}

// Keeps the clock reading and changes the moment it stands for: 12:00 local time set to spec 1
// becomes 12:00 UTC. datetime_toTimeSpec does the opposite, keeping the moment and changing the
// reading.
void datetime_setTimeSpec(QDateTime& v, int spec)
{
    v.setTimeSpec(checkedSpec(spec));
}

int datetime_timeSpec(const QDateTime& v)
{
    return int(v.timeSpec());
}

// Moves v to another moment but leaves its time spec alone, so a UTC value stays UTC.
void datetime_setTime_t(QDateTime& v, unsigned int secs)
{
    v.setSecsSinceEpoch(qint64(secs));
}

QDateTime datetime_toLocalTime(const QDateTime& v)
{
    return v.toLocalTime();
}

QDateTime datetime_toUTC(const QDateTime& v)
{
    return v.toUTC();
}

QDateTime datetime_toTimeSpec(const QDateTime& v, int spec)
{
    return v.toTimeSpec(checkedSpec(spec));
}

QString datetime_toText(const QDateTime& v)
{
    return v.toString(Qt::TextDate);
}

QString datetime_toPattern(const QDateTime& v, const QString& pattern)
{
    return v.toString(pattern);
}

bool datetime_isNull(const QDateTime& v)
{
    return v.isNull();
}

bool datetime_isValid(const QDateTime& v)
{
    return v.isValid();
}

QDate datetime_date(const QDateTime& v)
{
    return v.date();
}

void datetime_setDate(QDateTime& v, const QDate& date)
{
    v.setDate(date);
}

QTime datetime_time(const QDateTime& v)
{
    return v.time();
}

void datetime_setTime(QDateTime& v, const QTime& time)
{
    v.setTime(time);
}

} // namespace

// Each name registered here, apart from the constructors, __call and __init, also stands in one of
// the kinds lists, and the two boxes below keep to this as well. __call returns its first
// argument, so applying a table to a box hands back that same box.
luabind::scope lqabstractspinbox()
{
    using namespace luabind;
    return myclass_<QAbstractSpinBox, bases<QWidget>, lq_ptr<QAbstractSpinBox>>(
        "AbstractSpinBox", &lqabstractspinbox_set_map)
        .kinds(lq_kind::reads, { "text" })
        .kinds(lq_kind::looks,
            { "setSpecialValueText", "clear", "selectAll", "stepUp", "stepDown", "stepBy",
                "alignment", "buttonSymbols", "correctionMode", "frame", "readOnly", "accelerated",
                "keyboardTracking", "wrapping" })
        .kinds(lq_kind::handlers, { "editingFinished" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__call", &lqabstractspinbox_init, return_reference_to(_1))
        .def("__init", &table_init_general<QAbstractSpinBox, &lqabstractspinbox_init>)
        .def("setSpecialValueText", &QAbstractSpinBox::setSpecialValueText)
        .def("clear", &QAbstractSpinBox::clear)
        .def("selectAll", &QAbstractSpinBox::selectAll)
        .def("stepUp", &QAbstractSpinBox::stepUp)
        .def("stepDown", &QAbstractSpinBox::stepDown)
        .def("stepBy", &QAbstractSpinBox::stepBy)
        .property("alignment", &QAbstractSpinBox_alignment, &QAbstractSpinBox_setAlignment)
        .property(
            "buttonSymbols", &QAbstractSpinBox_buttonSymbols, &QAbstractSpinBox_setButtonSymbols)
        .property("correctionMode", &QAbstractSpinBox_correctionMode,
            &QAbstractSpinBox_setCorrectionMode)
        .property("frame", &QAbstractSpinBox::hasFrame, &QAbstractSpinBox::setFrame)
        .property("readOnly", &QAbstractSpinBox::isReadOnly, &QAbstractSpinBox::setReadOnly)
        .property(
            "accelerated", &QAbstractSpinBox::isAccelerated, &QAbstractSpinBox::setAccelerated)
        .property("keyboardTracking", &QAbstractSpinBox::keyboardTracking,
            &QAbstractSpinBox::setKeyboardTracking)
        .property("wrapping", &QAbstractSpinBox::wrapping, &QAbstractSpinBox::setWrapping)
        .property("text", &QAbstractSpinBox::text)
        .property("editingFinished", &lqabstractspinbox_get_editingFinished,
            &lqabstractspinbox_set_editingFinished);
}

// max and min are second names for maximum and minimum, on the same getters and setters. Qt pulls
// a value into the limits when it is set, so order matters: with the default 0 to 99, a value of
// 500 becomes 99 and stays 99 if maximum is raised afterwards.
luabind::scope lqspinbox()
{
    using namespace luabind;
    return myclass_<QSpinBox, bases<QAbstractSpinBox>, lq_ptr<QSpinBox>>(
        "IntEdit", &lqspinbox_set_map)
        .kinds(lq_kind::reads, { "cleanText" })
        .kinds(lq_kind::looks,
            { "setRange", "setValue", "maximum", "minimum", "max", "min", "prefix", "singleStep",
                "suffix", "value" })
        .kinds(lq_kind::handlers, { "valueChanged" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__call", &lqspinbox_init, return_reference_to(_1))
        .def("__init", &table_init_general<QSpinBox, &lqspinbox_init>)
        .def("setRange", &QSpinBox::setRange)
        .def("setValue", &QSpinBox::setValue)
        .property("cleanText", &QSpinBox::cleanText)
        .property("maximum", &QSpinBox::maximum, &QSpinBox::setMaximum)
        .property("minimum", &QSpinBox::minimum, &QSpinBox::setMinimum)
        .property("max", &QSpinBox::maximum, &QSpinBox::setMaximum)
        .property("min", &QSpinBox::minimum, &QSpinBox::setMinimum)
        .property("prefix", &QSpinBox::prefix, &QSpinBox::setPrefix)
        .property("singleStep", &QSpinBox::singleStep, &QSpinBox::setSingleStep)
        .property("suffix", &QSpinBox::suffix, &QSpinBox::setSuffix)
        .property("value", &QSpinBox::value, &QSpinBox::setValue)
        .property("valueChanged", &lqspinbox_get_valueChanged, &lqspinbox_set_valueChanged);
}

// Has what IntEdit has, plus decimals. Qt rounds a value to that many places when it is set, so
// with decimals at 2 a value of 1.239 is held as 1.24; set decimals before the value.
luabind::scope lqdoublespinbox()
{
    using namespace luabind;
    return myclass_<QDoubleSpinBox, bases<QAbstractSpinBox>, lq_ptr<QDoubleSpinBox>>(
        "FloatEdit", &lqdoublespinbox_set_map)
        .kinds(lq_kind::reads, { "cleanText" })
        .kinds(lq_kind::looks,
            { "setRange", "setValue", "decimals", "maximum", "minimum", "max", "min", "prefix",
                "singleStep", "suffix", "value" })
        .kinds(lq_kind::handlers, { "valueChanged" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("__call", &lqdoublespinbox_init, return_reference_to(_1))
        .def("__init", &table_init_general<QDoubleSpinBox, &lqdoublespinbox_init>)
        .def("setRange", &QDoubleSpinBox::setRange)
        .def("setValue", &QDoubleSpinBox::setValue)
        .property("cleanText", &QDoubleSpinBox::cleanText)
        .property("decimals", &QDoubleSpinBox::decimals, &QDoubleSpinBox::setDecimals)
        .property("maximum", &QDoubleSpinBox::maximum, &QDoubleSpinBox::setMaximum)
        .property("minimum", &QDoubleSpinBox::minimum, &QDoubleSpinBox::setMinimum)
        .property("max", &QDoubleSpinBox::maximum, &QDoubleSpinBox::setMaximum)
        .property("min", &QDoubleSpinBox::minimum, &QDoubleSpinBox::setMinimum)
        .property("prefix", &QDoubleSpinBox::prefix, &QDoubleSpinBox::setPrefix)
        .property("singleStep", &QDoubleSpinBox::singleStep, &QDoubleSpinBox::setSingleStep)
        .property("suffix", &QDoubleSpinBox::suffix, &QDoubleSpinBox::setSuffix)
        .property("value", &QDoubleSpinBox::value, &QDoubleSpinBox::setValue)
        .property(
            "valueChanged", &lqdoublespinbox_get_valueChanged, &lqdoublespinbox_set_valueChanged);
}

// toString and fromString are each registered three times, and luabind picks by the arguments: a
// format number, a pattern string or nothing extra. isValid is a method on a date and, in the
// class's scope, a function of year, month and day.
luabind::scope lqdate()
{
    using namespace luabind;
    return class_<QDate>("Date")
        .def(constructor<>())
        .def(constructor<int, int, int>())
        .def("__eq", &date_eq)
        .def("__lt", &date_lt)
        .def("__le", &date_le)
        .def("__tostring", &date_toText)
        .def("addDays", &date_addDays)
        .def("addMonths", &date_addMonths)
        .def("addYears", &date_addYears)
        .def("isValid", &date_isValid)
        .def("dayOfWeek", &date_dayOfWeek)
        .def("dayOfYear", &date_dayOfYear)
        .def("daysInMonth", &date_daysInMonth)
        .def("daysInYear", &date_daysInYear)
        .def("daysTo", &date_daysTo)
        .def("setDate", &date_setDate)
        .def("toJulianDay", &date_toJulianDay)
        .def("toString", &lq_date_text)
        .def("toString", &date_toPattern)
        .def("toString", &date_toText)
        .property("day", &date_day)
        .property("month", &date_month)
        .property("year", &date_year)
        .property("isNull", &date_isNull)
        .scope[def("shortMonthName", &shortMonthName), def("longMonthName", &longMonthName),
            def("shortDayName", &shortDayName), def("longDayName", &longDayName),
            def("fromString", &date_fromText), def("fromString", &lq_date_from),
            def("fromString", &date_fromPattern), def("fromJulianDay", &date_fromJulianDay),
            def("isValid", &date_isValidYMD), def("isLeapYear", &date_isLeapYear),
            def("currentDate", &date_current)];
}

// elapsed is a property, so each read measures afresh against the clock, while start and restart
// are methods because they change the object. The scope's isValid takes three or four numbers.
luabind::scope lqtime()
{
    using namespace luabind;
    return class_<QTime>("Time")
        .def(constructor<>())
        .def(constructor<int, int>())
        .def(constructor<int, int, int>())
        .def(constructor<int, int, int, int>())
        .def("__eq", &time_eq)
        .def("__lt", &time_lt)
        .def("__le", &time_le)
        .def("__tostring", &time_toText)
        .def("addMSecs", &time_addMSecs)
        .def("addSecs", &time_addSecs)
        .def("isValid", &time_isValid)
        .def("secsTo", &time_secsTo)
        .def("msecsTo", &time_msecsTo)
        .def("start", &time_start)
        .def("restart", &time_restart)
        .def("setHMS", &time_setHMSM)
        .def("setHMS", &time_setHMS)
        .def("toString", &lq_time_text)
        .def("toString", &time_toPattern)
        .def("toString", &time_toText)
        .property("elapsed", &time_elapsed)
        .property("hour", &time_hour)
        .property("minute", &time_minute)
        .property("second", &time_second)
        .property("msec", &time_msec)
        .property("isNull", &time_isNull)
        .scope[def("fromString", &time_fromText), def("fromString", &lq_time_from),
            def("fromString", &time_fromPattern), def("isValid", &time_isValidHMS),
            def("isValid", &time_isValidHMSM), def("currentTime", &time_current)];
}

// isValid is a property here, where Date and Time have it as a method, so scripts read it without
// a call. The timeSpec property and setTimeSpec share one setter and with it the check on the
// number.
luabind::scope lqdatetime()
{
    using namespace luabind;
    return class_<QDateTime>("DateTime")
        .def(constructor<>())
        .def("__init", &datetime_fromDate)
        .def("__init", &datetime_fromDateTime)
        .def("__init", &datetime_fromDateTimeSpec)
        .def(constructor<const QDateTime&>())
        .def("__eq", &datetime_eq)
        .def("__lt", &datetime_lt)
        .def("__le", &datetime_le)
        .def("__tostring", &datetime_toText)
        .def("addMSecs", &datetime_addMSecs)
        .def("addSecs", &datetime_addSecs)
        .def("addDays", &datetime_addDays)
        .def("addMonths", &datetime_addMonths)
        .def("addYears", &datetime_addYears)
        .def("daysTo", &datetime_daysTo)
        .def("secsTo", &datetime_secsTo)
        .def("setTimeSpec", &datetime_setTimeSpec)
        .def("setTime_t", &datetime_setTime_t)
        .def("toTime_t", &lq_datetime_toTime_t)
        .def("toLocalTime", &datetime_toLocalTime)
        .def("toUTC", &datetime_toUTC)
        .def("toTimeSpec", &datetime_toTimeSpec)
        .def("toString", &lq_datetime_text)
        .def("toString", &datetime_toPattern)
        .def("toString", &datetime_toText)
        .property("isNull", &datetime_isNull)
        .property("isValid", &datetime_isValid)
        .property("date", &datetime_date, &datetime_setDate)
        .property("time", &datetime_time, &datetime_setTime)
        .property("timeSpec", &datetime_timeSpec, &datetime_setTimeSpec)
        .scope[def("fromString", &datetime_fromText), def("fromString", &lq_datetime_from),
            def("fromString", &datetime_fromPattern), def("fromTime_t", &datetime_fromTime_t),
            def("currentDateTime", &datetime_current)];
}
