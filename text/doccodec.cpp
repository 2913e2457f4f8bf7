#include "text/doccodec.h"

#include <QTextCodec>

#include <algorithm>

namespace {

// UTF-16 and UTF-32 (either byte order or unmarked): no line end is a
// single byte there.
bool isWide(QTextCodec* codec)
{
    const int mib = codec->mibEnum();
    return mib >= 1013 && mib <= 1019 && mib != 1016;
}

// Bytes per code unit: a damaged unit is kept whole, so the text after it
// stays in step.
qsizetype unitSize(QTextCodec* codec)
{
    const int mib = codec->mibEnum();
    return mib >= 1013 && mib <= 1015 ? 2 : mib >= 1017 && mib <= 1019 ? 4 : 1;
}

bool isUnicode(QTextCodec* codec)
{
    return codec->mibEnum() == 106 || isWide(codec);
}

QString decodeChunk(QTextCodec* codec, const char* data, qsizetype size, bool* clean)
{
    // No header handling: a mark inside the text is a character like others.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(data, int(size), &state);
    if (clean)
        *clean = state.invalidChars == 0 && state.remainingChars == 0;
    return text;
}

QByteArray encodeChunk(QTextCodec* codec, const QChar* text, qsizetype size, int* invalid)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray bytes = codec->fromUnicode(text, int(size), &state);
    if (invalid)
        *invalid = state.invalidChars;
    return bytes;
}

// Whether the text encodes to exactly these bytes and nothing went missing.
bool encodesBackTo(QTextCodec* codec, const QString& text, const char* data, qsizetype size)
{
    int invalid = 0;
    return encodeChunk(codec, text.constData(), text.size(), &invalid) == QByteArrayView(data, size)
        && invalid == 0;
}

// One line the codec does not read back as it stands: each character is
// taken when it decodes on its own and encodes back to its own bytes, else
// its bytes are kept. Encodings with twin codes (Shift_JIS writes its NEC and
// IBM duplicates as the 0xFA/0xFB ones, Big5 has pairs, EUC-JP reads codes it
// cannot write) would otherwise change a Korean comment read as one of them
// on a save without an edit. Lines are cut at '\n', which is no trail byte in
// any supported encoding but UTF-16 and UTF-32; those are read whole.
void decodeSlowly(QTextCodec* codec, const char* data, qsizetype size, QString& out)
{
    const QString replacement { QChar(QChar::ReplacementCharacter) };
    const QByteArray encodedReplacement = codec->fromUnicode(replacement);
    qsizetype i = 0;
    while (i < size) {
        bool taken = false;
        for (qsizetype n = 1; n <= 4 && i + n <= size; ++n) {
            bool clean = false;
            const QString c = decodeChunk(codec, data + i, n, &clean);
            if (!clean || c.isEmpty() || c.size() > 2)
                continue;
            if (c.size() == 2 && !(c.at(0).isHighSurrogate() && c.at(1).isLowSurrogate()))
                continue;
            if (c.size() == 1 && c.at(0).isSurrogate())
                continue;
            if (c.contains(QChar(QChar::ReplacementCharacter))
                && QByteArray(data + i, n) != encodedReplacement)
                continue;
            if (encodesBackTo(codec, c, data + i, n))
                out += c;
            else
                for (qsizetype k = 0; k < n; ++k)
                    out += QChar(ushort(0xDC00 + quint8(data[i + k])));
            i += n;
            taken = true;
            break;
        }
        if (!taken) {
            const qsizetype end = std::min(size, i + unitSize(codec));
            for (; i < end; ++i)
                out += QChar(ushort(0xDC00 + quint8(data[i])));
        }
    }
}

bool isBreakMark(QChar c)
{
    return c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

// The text document takes U+2029 for a block break and U+FDD0/U+FDD1 for
// frame breaks, so such a character in the file would come back as a line
// end: it is kept as its bytes instead.
void keepBreakMarks(QTextCodec* codec, QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), isBreakMark))
        return;
    QString kept;
    kept.reserve(text.size() + 8);
    for (const QChar c : std::as_const(text)) {
        if (!isBreakMark(c)) {
            kept += c;
            continue;
        }
        const QByteArray bytes = encodeChunk(codec, &c, 1, nullptr);
        for (const char b : bytes)
            kept += QChar(ushort(0xDC00 + quint8(b)));
    }
    text = kept;
}

} // namespace

bool DocCodec::isKeptByte(QChar c)
{
    return c.unicode() >= 0xDC00 && c.unicode() <= 0xDCFF;
}

QString DocCodec::forPatterns(const QString& text)
{
    QString valid = text;
    const qsizetype size = valid.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (valid[i].isHighSurrogate() && i + 1 < size && valid[i + 1].isLowSurrogate())
            ++i;
        else if (valid[i].isSurrogate())
            valid[i] = QChar::ReplacementCharacter;
    }
    return valid;
}

bool DocCodec::hasLoneSurrogate(const QString& text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else
            return true;
    }
    return false;
}

QByteArray DocCodec::mark(QTextCodec* codec)
{
    if (!codec || !isUnicode(codec))
        return QByteArray();
    const QChar bom(QChar::ByteOrderMark);
    return encodeChunk(codec, &bom, 1, nullptr);
}

QTextCodec* DocCodec::codecOfMark(const QByteArray& data, QTextCodec* codec)
{
    if (!codec || !isUnicode(codec))
        return codec;
    struct Mark {
        QByteArrayView bytes;
        const char* codec;
    };
    // The UTF-32 little-endian mark begins like the UTF-16 one.
    static const Mark marks[] = { { QByteArrayView("\xFF\xFE\0\0", 4), "UTF-32LE" },
        { QByteArrayView("\0\0\xFE\xFF", 4), "UTF-32BE" }, { "\xFF\xFE", "UTF-16LE" },
        { "\xFE\xFF", "UTF-16BE" }, { "\xEF\xBB\xBF", "UTF-8" } };
    for (const Mark& m : marks)
        if (data.startsWith(m.bytes))
            if (QTextCodec* marked = QTextCodec::codecForName(m.codec))
                return marked;
    return codec;
}

QString DocCodec::decode(const QByteArray& data, QTextCodec* codec, bool* bom)
{
    qsizetype from = 0;
    const QByteArray ownMark = mark(codec);
    const bool hasBom = !ownMark.isEmpty() && data.startsWith(ownMark);
    if (bom)
        *bom = hasBom;
    if (hasBom)
        from = ownMark.size();
    const char* bytes = data.constData() + from;
    const qsizetype size = data.size() - from;

    // Whole text first: nearly every file reads back as it stands.
    bool clean = false;
    QString text = decodeChunk(codec, bytes, size, &clean);
    // A lone surrogate read from UTF-16 would pass for kept bytes, or be
    // a character no codec writes.
    if (clean && !text.contains(QChar(QChar::ReplacementCharacter)) && !hasLoneSurrogate(text)
        && encodesBackTo(codec, text, bytes, size)) {
        keepBreakMarks(codec, text);
        return text;
    }

    text.clear();
    text.reserve(size);
    if (isWide(codec)) {
        decodeSlowly(codec, bytes, size, text);
        keepBreakMarks(codec, text);
        return text;
    }
    qsizetype i = 0;
    while (i < size) {
        const char* nl = static_cast<const char*>(memchr(bytes + i, '\n', size_t(size - i)));
        const qsizetype end = nl ? nl - bytes + 1 : size;
        const QString line = decodeChunk(codec, bytes + i, end - i, &clean);
        if (clean && !hasLoneSurrogate(line) && encodesBackTo(codec, line, bytes + i, end - i))
            text += line;
        else
            decodeSlowly(codec, bytes + i, end - i, text);
        i = end;
    }
    keepBreakMarks(codec, text);
    return text;
}

bool DocCodec::encode(const QString& text, QTextCodec* codec, bool keepBytes, QByteArray* out,
    qsizetype* badPosition)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const QChar* s = text.constData();
    const qsizetype size = text.size();
    qsizetype runStart = 0;
    auto flush = [&](qsizetype end) -> bool {
        if (end <= runStart)
            return true;
        int invalid = 0;
        const QByteArray chunk = encodeChunk(codec, s + runStart, end - runStart, &invalid);
        if (invalid == 0) {
            bytes += chunk;
            return true;
        }
        // Find the first character the codec lacks.
        for (qsizetype i = runStart; i < end; ++i) {
            const qsizetype n = s[i].isHighSurrogate() && i + 1 < end ? 2 : 1;
            encodeChunk(codec, s + i, n, &invalid);
            if (invalid) {
                if (badPosition)
                    *badPosition = i;
                return false;
            }
            i += n - 1;
        }
        if (badPosition)
            *badPosition = runStart;
        return false;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = s[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // A lone surrogate: a kept byte, or something no codec writes (the
        // UTF-8 codec would drop it without a word).
        if (!flush(i))
            return false;
        if (!keepBytes || !isKeptByte(c)) {
            if (badPosition)
                *badPosition = i;
            return false;
        }
        bytes += char(c.unicode() - 0xDC00);
        runStart = i + 1;
    }
    if (!flush(size))
        return false;
    if (out)
        *out = bytes;
    return true;
}
