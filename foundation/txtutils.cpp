#include "foundation/txtutils.h"

#include <QCoreApplication>
#include <QRegExp>
#include <QByteArrayView>
#include <QTextCodec>

#include <algorithm>
#include <uchardet.h>
#include <vector>

QList<QByteArray> codecs;

namespace {

QTextCodec* codecAt(int index)
{
    if (index >= 1 && index <= codecs.size()) {
        if (QTextCodec* codec = QTextCodec::codecForName(codecs.at(index - 1)))
            return codec;
    }
    return QTextCodec::codecForLocale();
}

bool isPureAscii(const QByteArray& data)
{
    for (char c : data) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Checks without decoding: the file is decoded once, after detection.
bool isStrictUtf8(const QByteArray& data)
{
    return QByteArrayView(data).isValidUtf8();
}

QByteArray runUchardet(const QByteArray& data)
{
    uchardet_t detector = uchardet_new();
    if (!detector)
        return QByteArray();
    QByteArray name;
    if (uchardet_handle_data(detector, data.constData(), size_t(data.size())) == 0) {
        uchardet_data_end(detector);
        name = uchardet_get_charset(detector);
    }
    uchardet_delete(detector);
    return name;
}

// Encodings that read text as one character per byte: their answer on a few
// non-ASCII bytes is weak, and a short Japanese or Korean comment in an
// otherwise ASCII file is reported as one of these.
bool isSingleByteAnswer(const QByteArray& name)
{
    const QByteArray n = name.toUpper();
    return n.isEmpty() || n.startsWith("WINDOWS-125") || n.startsWith("ISO-8859-")
        || n.startsWith("IBM") || n.startsWith("MAC-") || n.startsWith("KOI8") || n == "TIS-620"
        || n == "VISCII";
}

bool isAsciiLetter(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// What the non-ASCII bytes look like when read as one double-byte encoding.
struct CjkReading {
    bool valid = true; // every byte sequence is a well-formed character
    bool plausible = true; // no character from unassigned or rarely used areas
    bool latinLike = false; // a character wedged between ASCII letters
    int strong = 0; // characters only this encoding's text produces
    int halfwidthRun = 0; // longest run of half-width katakana (Shift-JIS)
};

// Shift-JIS as Windows writes it (code page 932).
CjkReading readShiftJis(const QByteArray& data)
{
    CjkReading r;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    int kanaRun = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            kanaRun = 0;
            continue;
        }
        if (b >= 0xA1 && b <= 0xDF) { // half-width katakana
            r.halfwidthRun = std::max(r.halfwidthRun, ++kanaRun);
            continue;
        }
        kanaRun = 0;
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (!lead || i + 1 >= n) {
            r.valid = false;
            return r;
        }
        const unsigned char t = p[i + 1];
        if (t < 0x40 || t == 0x7F || t > 0xFC) {
            r.valid = false;
            return r;
        }
        const bool assigned = (b >= 0x81 && b <= 0x84) || b == 0x87 || (b >= 0x88 && b <= 0x9F)
            || (b >= 0xE0 && b <= 0xEA) || b == 0xED || b == 0xEE || (b >= 0xFA && b <= 0xFC);
        if (!assigned)
            r.plausible = false;
        // Korean text never yields these lead bytes: its bytes are all 0xA1
        // and above.
        if (b >= 0x81 && b <= 0x9F)
            ++r.strong;
        if (i > 0 && isAsciiLetter(p[i - 1]) && isAsciiLetter(t))
            r.latinLike = true;
        ++i;
    }
    return r;
}

// Korean as Windows writes it (code page 949); only the common KS X 1001
// area counts as plausible, the rarely used extension area does not.
CjkReading readKorean(const QByteArray& data)
{
    CjkReading r;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b < 0x80)
            continue;
        if (b < 0x81 || b > 0xFE || i + 1 >= n) {
            r.valid = false;
            return r;
        }
        const unsigned char t = p[i + 1];
        const bool common = b >= 0xA1 && t >= 0xA1 && t <= 0xFE;
        const bool extension = b <= 0xC6
            && ((t >= 0x41 && t <= 0x5A) || (t >= 0x61 && t <= 0x7A) || (t >= 0x81 && t <= 0xFE));
        if (!common && !extension) {
            r.valid = false;
            return r;
        }
        if (!common || (b >= 0xAD && b <= 0xAF) || b == 0xC9 || b == 0xFE)
            r.plausible = false;
        if (common && b >= 0xB0 && b <= 0xC8) // Hangul syllables
            ++r.strong;
        if (i > 0 && isAsciiLetter(p[i - 1]) && i + 2 < n && isAsciiLetter(p[i + 2]))
            r.latinLike = true;
        ++i;
    }
    return r;
}

// Engine text files are often ASCII with a few Japanese or Korean comments,
// too few for the statistical detector. When their bytes read cleanly as one
// of the two, and cannot be the other, name it.
QByteArray guessShortCjk(const QByteArray& data)
{
    const CjkReading jp = readShiftJis(data);
    const CjkReading ko = readKorean(data);
    const bool jpOk = jp.valid && jp.plausible && !jp.latinLike;
    const bool koOk = ko.valid && ko.plausible && !ko.latinLike;
    if (jpOk && jp.strong > 0)
        return "Shift_JIS";
    if (koOk && ko.strong > 0)
        return "windows-949";
    if (jpOk && jp.halfwidthRun >= 3)
        return "Shift_JIS";
    return QByteArray();
}

// The detector's answer, as a name the toolkit knows; empty when nothing
// useful was found (pure ASCII reads the same in every encoding, so it leaves
// the choice to the fallback).
QByteArray detectCharset(const QByteArray& data)
{
    if (data.isEmpty() || isPureAscii(data))
        return QByteArray();
    // Valid UTF-8 with non-ASCII bytes is practically never anything else,
    // while the statistical detector misnames short UTF-8 text.
    if (isStrictUtf8(data))
        return "UTF-8";
    QByteArray name = runUchardet(data);
    if (name.compare("UHC", Qt::CaseInsensitive) == 0)
        name = "windows-949";
    if (isSingleByteAnswer(name)) {
        const QByteArray cjk = guessShortCjk(data);
        if (!cjk.isEmpty())
            name = cjk;
    }
    return name;
}

} // namespace

void initCodecs()
{
    codecs.clear();
    const QList<QByteArray> names = QTextCodec::availableCodecs();
    for (const QByteArray& name : names) {
        if (name != "System")
            codecs.append(name);
    }
}

int codecCount()
{
    return int(codecs.size()) + 1;
}

QString codecName(int index)
{
    if (index == 0)
        return QCoreApplication::translate("QObject", "System");
    if (index < 0 || index > codecs.size())
        return QString();
    return QString::fromLatin1(codecs.at(index - 1));
}

int codecIndex(const char* name)
{
    if (!name)
        return 0;
    const int i = int(codecs.indexOf(QByteArray(name)));
    return i < 0 ? 0 : i + 1;
}

QByteArray stringToData(const QString& text, int index)
{
    return codecAt(index)->fromUnicode(text);
}

QTextCodec* getCodec(const QByteArray& data, unsigned int fallback)
{
    if (fallback > unsigned(codecs.size()))
        fallback = 0;
    QTextCodec* codec = nullptr;
    const QByteArray detected = detectCharset(data);
    if (!detected.isEmpty())
        codec = QTextCodec::codecForName(detected);
    return codec ? codec : codecAt(int(fallback));
}

QString stringFromData(const QByteArray& data, int fallback, int* index)
{
    QTextCodec* codec = getCodec(data, fallback < 0 ? 0u : unsigned(fallback));
    if (index) {
        const QByteArray name = codec->name();
        *index = name == "System" ? 0 : codecIndex(name.constData());
    }
    return codec->toUnicode(data);
}

void sortStrings(QStringList& list)
{
    struct Key {
        QString prefix;
        int number;
        qsizetype position;
    };
    const QRegExp trailingNumber(QStringLiteral("(\\d+)(?:\\.[a-zA-Z]+)?$"), Qt::CaseSensitive);
    std::vector<Key> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& s = list.at(i);
        const int at = trailingNumber.indexIn(s);
        if (at >= 0)
            keys.push_back({ s.left(at), trailingNumber.cap(1).toInt(nullptr, 10), i });
        else
            keys.push_back({ s, 0, i });
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        const int c = QString::compare(a.prefix, b.prefix, Qt::CaseSensitive);
        return c < 0 || (c == 0 && a.number < b.number);
    });
    QStringList sorted;
    sorted.reserve(list.size());
    for (const Key& key : keys)
        sorted.append(list.at(key.position));
    list = sorted;
}
