/*
 * Gives Lua two things through luabind: byte-level number conversion with a byte dump under Util,
 * and QRegExp under RegExp. A reader call goes from its numbered wrapper to readAt, which copies
 * the bytes out and lets Kind<V> turn them into a Lua number. A writer call runs the other way,
 * through Kind<V>::bits and encode, and then appends the result or places it with writeAt. Those
 * functions keep no state between calls, whereas a RegExp object remembers its last match, so its
 * captures and positions make sense only after a match call. lqutil() and lqregexp() build the
 * scopes that a caller registers.
 */
#include "lua_util.h"

#include <QRegExp>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <luabind/class.hpp>

namespace {

// ---------------------------------------------------------------------------
// Util: positions count from 1, like the keys of a byte table; readers give 0
// where the value does not fit, writers always give a new table.

// A Lua number as the writers take it: its integer part reduced to 32 bits
// (not a number and the infinities give 0).
quint32 wrap32(double value)
{
    // fmod of an infinity is not a number, and converting that to an integer is undefined, so both
    // cases leave here first.
    if (!std::isfinite(value))
        return 0;
    // fmod keeps the sign and brings the magnitude below 2^32, so the step to qint64 always fits;
    // the unsigned cast then wraps negatives. -1 becomes 4294967295, and 4294967297 becomes 1.
    return quint32(qint64(std::fmod(std::trunc(value), 4294967296.0)));
}

// The integer kinds: their bits, and their value as a Lua number.
template<class V> struct Kind {
    using Bits = std::make_unsigned_t<V>;
    using Value = std::conditional_t<std::is_same_v<V, quint32>, double, int>;
    // Narrow kinds keep the low bits only: for quint8, 300 becomes 44 and -1 becomes 255.
    static Bits bits(double v) { return Bits(wrap32(v)); }
    // Going through V brings the sign back: the bits 0xFF give -1 for qint8 but 255 for quint8.
    // quint32 alone is returned as double, because int cannot hold its values above 2147483647.
    static Value value(Bits b) { return Value(V(b)); }
};
// The floating kinds bypass wrap32, so fractions, infinities and not-a-number reach the bytes.
// memcpy moves the bit pattern, since reading a float through an integer pointer would break the
// aliasing rules.
template<> struct Kind<float> {
    using Bits = quint32;
    static Bits bits(double v)
    {
        const float f = float(v);
        Bits b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    }
    static double value(Bits b)
    {
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    }
};
template<> struct Kind<double> {
    using Bits = quint64;
    static Bits bits(double v)
    {
        Bits b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    static double value(Bits b)
    {
        double d;
        std::memcpy(&d, &b, sizeof d);
        return d;
    }
};

// The call inside decltype is never run; it only picks the type, so a reader's return type follows
// Kind<V>::value.
template<class V> using Result = decltype(Kind<V>::value(0));

template<class V> Result<V> readAt(const QByteArray& bytes, int position, bool bigEndian)
{
    using Bits = typename Kind<V>::Bits;
    // Signed on purpose, so that the sum below is compared with the size as signed 64-bit numbers.
    // With 4 bytes to read from 6, position 3 is the last that fits (2 + 4 = 6); position 4 gives
    // 7 and yields 0, which a caller cannot tell from a stored 0.
    constexpr qint64 width = sizeof(Bits);
    // 64 bits: a position near the largest int must not wrap around.
    if (position < 1 || qint64(position) - 1 + width > bytes.size())
        return Kind<V>::value(0);
    char raw[width];
    std::memcpy(raw, bytes.constData() + position - 1, width);
    // Big-endian input is turned round so that one little-endian decode serves both orders on any
    // host: 01 02 becomes 02 01 and reads as 258.
    if (bigEndian)
        std::reverse(raw, raw + width);
    return Kind<V>::value(qFromLittleEndian<Bits>(raw));
}

// The overloads carry numbered names so that kind() can take each address without a cast.
template<class V> Result<V> read1(const QByteArray& b)
{
    return readAt<V>(b, 1, false);
}
template<class V> Result<V> read2(const QByteArray& b, int p)
{
    return readAt<V>(b, p, false);
}
// Takes as many arguments as read2; the second one, boolean or number, decides which of the two
// Lua reaches. write4 and write5 are told apart by their third argument in the same way.
template<class V> Result<V> read3(const QByteArray& b, bool big)
{
    return readAt<V>(b, 1, big);
}
template<class V> Result<V> read4(const QByteArray& b, int p, bool big)
{
    return readAt<V>(b, p, big);
}

template<class V> QByteArray encode(double value, bool bigEndian)
{
    using Bits = typename Kind<V>::Bits;
    // May start uninitialised because the next line fills every byte.
    QByteArray raw(int(sizeof(Bits)), Qt::Uninitialized);
    qToLittleEndian<Bits>(Kind<V>::bits(value), raw.data());
    if (bigEndian)
        std::reverse(raw.begin(), raw.end());
    return raw;
}

// The copy with `raw` written from `position` on, growing as far as it
// reaches; at or past the end it is appended. Before the start nothing can
// be written: the copy stays as it was.
QByteArray writeAt(QByteArray bytes, const QByteArray& raw, int position)
{
    if (position < 1)
        return bytes;
    const qint64 at = qint64(position) - 1;
    // A gap is not padded: with 3 bytes and position 10, the value starts at byte 4.
    if (at >= bytes.size())
        return bytes + raw;
    // Only a value that overhangs the end grows the copy: 4 bytes at position 3 of a 4-byte array
    // give 6. The added bytes are all covered by the memcpy below, so none stays unset.
    if (at + raw.size() > bytes.size())
        bytes.resize(at + raw.size());
    // data() detaches the by-value copy from any array sharing its storage, so the caller's bytes
    // do not change.
    std::memcpy(bytes.data() + at, raw.constData(), size_t(raw.size()));
    return bytes;
}

template<class V> QByteArray write1(double v)
{
    return encode<V>(v, false);
}
template<class V> QByteArray write2(double v, bool big)
{
    return encode<V>(v, big);
}
template<class V> QByteArray write3(const QByteArray& b, double v)
{
    return b + encode<V>(v, false);
}
template<class V> QByteArray write4(const QByteArray& b, double v, bool big)
{
    return b + encode<V>(v, big);
}
template<class V> QByteArray write5(const QByteArray& b, double v, int p)
{
    return writeAt(b, encode<V>(v, false), p);
}
template<class V> QByteArray write6(const QByteArray& b, double v, int p, bool big)
{
    return writeAt(b, encode<V>(v, big), p);
}

// The four readers and six writers of one kind.
template<class V> luabind::scope kind(const char* reader, const char* writer)
{
    using luabind::def;
    // The comma here is luabind's operator that joins scopes, not a list; repeated names become
    // overloads of one Lua function.
    return def(reader, &read1<V>), def(reader, &read2<V>), def(reader, &read3<V>),
           def(reader, &read4<V>), def(writer, &write1<V>), def(writer, &write2<V>),
           def(writer, &write3<V>), def(writer, &write4<V>), def(writer, &write5<V>),
           def(writer, &write6<V>);
}

const QString space = QStringLiteral(" ");
const QString crlf = QStringLiteral("\r\n");

QString showBytes1(const QByteArray& b)
{
    return lqutil_showBytes(b, 16, 32, space, crlf);
}
QString showBytes2(const QByteArray& b, int base)
{
    return lqutil_showBytes(b, base, 32, space, crlf);
}
QString showBytes3(const QByteArray& b, int base, int perLine)
{
    return lqutil_showBytes(b, base, perLine, space, crlf);
}
QString showBytes4(const QByteArray& b, int base, int perLine, const QString& separator)
{
    return lqutil_showBytes(b, base, perLine, separator, crlf);
}

// ---------------------------------------------------------------------------
// RegExp: enumerations as the toolkit's numbers; positions from 0.

// A number outside an enumeration is no value of it in C++; each is given
// the meaning the toolkit's matcher gives it (any case sensitivity but 0 is
// sensitive, an unknown syntax is read as RegExp, an unknown caret mode
// never matches).
Qt::CaseSensitivity caseOf(int n)
{
    return n == 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

QRegExp::PatternSyntax syntaxOf(int n)
{
    // The enumerators run without gaps, so two bounds are enough: 7 and -1 both end up as RegExp.
    return n >= QRegExp::RegExp && n <= QRegExp::W3CXmlSchema11 ? QRegExp::PatternSyntax(n)
                                                                : QRegExp::RegExp;
}

QRegExp::CaretMode caretOf(int n)
{
    return n >= QRegExp::CaretAtZero && n <= QRegExp::CaretWontMatch ? QRegExp::CaretMode(n)
                                                                     : QRegExp::CaretWontMatch;
}

// Bound as "__init", so it has to build the QRegExp inside self instead of returning one. The
// plain numbers pass through caseOf and syntaxOf before they become enumerations.
void regexp_cs(const luabind::argument& self, const QString& pattern, int cs)
{
    construct<QRegExp>(self, pattern, caseOf(cs));
}

void regexp_cs_syntax(const luabind::argument& self, const QString& pattern, int cs, int syntax)
{
    construct<QRegExp>(self, pattern, caseOf(cs), syntaxOf(syntax));
}

QString regexp_escape(const QString& text)
{
    return QRegExp::escape(text);
}

QString cap0(const QRegExp& r)
{
    return r.cap(0);
}
QString capN(const QRegExp& r, int n)
{
    return r.cap(n);
}
// Matching is const in QRegExp yet stores the outcome in the object; cap, pos, capturedTexts and
// matchedLength report on the latest match call. No match gives -1.
int indexIn1(const QRegExp& r, const QString& text)
{
    return r.indexIn(text);
}
int indexIn2(const QRegExp& r, const QString& text, int offset)
{
    return r.indexIn(text, offset);
}
// The caret mode decides where ^ may match: with offset 2, CaretAtOffset lets it match at index 2,
// while CaretAtZero, the default of the shorter overloads, ties it to index 0.
int indexIn3(const QRegExp& r, const QString& text, int offset, int caret)
{
    return r.indexIn(text, offset, caretOf(caret));
}
// Searches backwards, by default from the end of the text.
int lastIndexIn1(const QRegExp& r, const QString& text)
{
    return r.lastIndexIn(text);
}
int lastIndexIn2(const QRegExp& r, const QString& text, int offset)
{
    return r.lastIndexIn(text, offset);
}
int lastIndexIn3(const QRegExp& r, const QString& text, int offset, int caret)
{
    return r.lastIndexIn(text, offset, caretOf(caret));
}
int pos0(const QRegExp& r)
{
    return r.pos(0);
}
int posN(const QRegExp& r, int n)
{
    return r.pos(n);
}
// The whole text has to match, not just a part of it. After a failure, matchedLength tells how
// much was matched before it.
bool exactMatch(const QRegExp& r, const QString& text)
{
    return r.exactMatch(text);
}

// Counts the groups in the pattern, whether or not anything matched. capturedTexts holds one entry
// more, because its first is the whole match.
int captureCount(const QRegExp& r)
{
    return r.captureCount();
}
QStringList capturedTexts(const QRegExp& r)
{
    return r.capturedTexts();
}
int caseSensitivity(const QRegExp& r)
{
    return int(r.caseSensitivity());
}
// The value is normalised on the way in, so it may read back differently: setting 5 reads back as
// 1.
void setCaseSensitivity(QRegExp& r, int cs)
{
    r.setCaseSensitivity(caseOf(cs));
}
QString errorString(const QRegExp& r)
{
    return r.errorString();
}
bool isEmpty(const QRegExp& r)
{
    return r.isEmpty();
}
bool minimal(const QRegExp& r)
{
    return r.isMinimal();
}
void setMinimal(QRegExp& r, bool on)
{
    r.setMinimal(on);
}
bool isValid(const QRegExp& r)
{
    return r.isValid();
}
int matchedLength(const QRegExp& r)
{
    return r.matchedLength();
}
QString pattern(const QRegExp& r)
{
    return r.pattern();
}
void setPattern(QRegExp& r, const QString& pattern)
{
    r.setPattern(pattern);
}
int patternSyntax(const QRegExp& r)
{
    return int(r.patternSyntax());
}
void setPatternSyntax(QRegExp& r, int syntax)
{
    r.setPatternSyntax(syntaxOf(syntax));
}

} // namespace

QString lqutil_showBytes(const QByteArray& bytes, int base, int perLine, const QString& separator,
    const QString& lineEnd)
{
    // The toolkit's number formatting takes 2 to 36 only.
    if (base < 2 || base > 36)
        base = 10;
    QString out;
    // An estimate of two digits and a separator per byte; small bases and line ends need more, and
    // the string then simply grows.
    out.reserve(bytes.size() * (2 + separator.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Without the uchar cast, a byte such as 0xFF could show as -1 where char is signed.
        const QString digits = QString::number(uchar(bytes.at(i)), base);
        // Pads to two digits and no further, so columns line up in base 16 (0a, ff) but not in
        // base 2, where 1 gives 01 and 5 gives 101.
        if (digits.size() < 2)
            out += QLatin1Char('0');
        out += digits;
        out += separator;
        // Zero or a negative perLine means a single line, and the test also keeps the remainder
        // from dividing by zero. The separator precedes the line end, and a full last line gets
        // one too: 32 bytes at 32 per line end with lineEnd.
        if (perLine > 0 && (i + 1) % perLine == 0)
            out += lineEnd;
    }
    return out;
}

luabind::scope lqutil()
{
    using luabind::def;
    // All functions sit in the class's scope, so Lua calls them as Util.toUint8(...) without an
    // object. The last showBytes is the full form, which also takes the line end.
    return luabind::class_<QUtil>("Util").scope[kind<quint8>("toUint8", "fromUint8"),
        kind<qint8>("toInt8", "fromInt8"), kind<quint16>("toUint16", "fromUint16"),
        kind<qint16>("toInt16", "fromInt16"), kind<quint32>("toUint32", "fromUint32"),
        kind<qint32>("toInt32", "fromInt32"), kind<float>("toFloat", "fromFloat"),
        kind<double>("toDouble", "fromDouble"), def("showBytes", &showBytes1),
        def("showBytes", &showBytes2), def("showBytes", &showBytes3), def("showBytes", &showBytes4),
        def("showBytes", &lqutil_showBytes)];
}

luabind::scope lqregexp()
{
    using namespace luabind;
    // A property given only a getter is read-only in Lua; those with a setter convert numbers
    // through caseOf or syntaxOf where an enumeration is meant. escape is in the scope because it
    // needs no RegExp object.
    return class_<QRegExp>("RegExp")
        .def(constructor<>())
        .def(constructor<const QString&>())
        .def("__init", &regexp_cs)
        .def("__init", &regexp_cs_syntax)
        .def(constructor<const QRegExp&>())
        .def("cap", &cap0)
        .def("cap", &capN)
        .def("indexIn", &indexIn1)
        .def("indexIn", &indexIn2)
        .def("indexIn", &indexIn3)
        .def("lastIndexIn", &lastIndexIn1)
        .def("lastIndexIn", &lastIndexIn2)
        .def("lastIndexIn", &lastIndexIn3)
        .def("pos", &pos0)
        .def("pos", &posN)
        .def("exactMatch", &exactMatch)
        .property("captureCount", &captureCount)
        .property("capturedTexts", &capturedTexts)
        .property("caseSensitivity", &caseSensitivity, &setCaseSensitivity)
        .property("errorString", &errorString)
        .property("isEmpty", &isEmpty)
        .property("minimal", &minimal, &setMinimal)
        .property("isValid", &isValid)
        .property("matchedLength", &matchedLength)
        .property("pattern", &pattern, &setPattern)
        .property("patternSyntax", &patternSyntax, &setPatternSyntax)
        .scope[def("escape", &regexp_escape)];
}
