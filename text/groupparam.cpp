/*
 * Turns the tokens of "name = value" lines into typed values and typed values back into line text.
 * For a tokenized line, token 0 is the name, token 1 the equal sign and the value starts at token
 * 2; the readers count on that order. matchToken tests a line against a parameter kind token by
 * token, `update` fills the value from the tokens, and the setters store a new value before
 * passing the rebuilt line to changeText. Objects that are no longer needed go to the free list of
 * their class through `clean`.
 */
#include "text/groupparam.h"

#include "foundation/tokenizer.h"

#include <QPoint>
#include <QPointF>
#include <QRegularExpression>
#include <QVector3D>

// One pool for each class, so that a free list holds objects of a single type.
QElementPool<QStringParam> strAlloc;
QElementPool<QValueParam> valAlloc;
QElementPool<QIntParam> intAlloc;
QElementPool<QIntNParam> intnAlloc;
QElementPool<QFloatParam> floatAlloc;
QElementPool<QFloatNParam> floatnAlloc;
QElementPool<QCommandParam> cmdPAlloc;
QElementPool<QVersionParam> verAlloc;
QElementPool<QFileParam> fpAlloc;

namespace {

// The number of tokens that make up the line's own text: a comment token
// appended because a group header follows is not part of the value.
int ownTokens(const QList<QTextToken>& tokens)
{
    const int n = int(tokens.size());
    return n > 0 && tokens.last().type == tokEndOfLine ? n - 1 : n;
}

// An index past the value gives an empty string, so a line that stops after the equal sign reads
// as empty text or, through toInt and toFloat, as 0.
QString tokenText(const QList<QTextToken>& tokens, int index)
{
    return index < ownTokens(tokens) ? tokens.at(index).text : QString();
}

// The list values sit at the even indexes from 2 on, the commas between them.
template<class T, class Read>
void readList(const QList<QTextToken>& tokens, unsigned char& count, T* values, int max, Read read)
{
    // All slots are reset first, so values removed from the line do not linger behind `count`. For
    // "size = 3, 4" the loop reads indexes 2 and 4 and ends with a count of 2; values beyond `max`
    // are dropped.
    std::fill(values, values + max, T());
    count = 0;
    const int n = ownTokens(tokens);
    for (int i = 2; i < n && count < max; i += 2)
        values[count++] = read(tokens.at(i).text);
}

template<class T, class Write> QString listText(const T* values, int count, Write write)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1String(", ");
        text += write(values[i]);
    }
    return text;
}

// Six significant digits: 0.3333333333 becomes "0.333333". This also hides the noise of values
// read as float, where 0.1 is held as about 0.1000000015 and still written "0.1".
QString floatText(double v)
{
    return QString::number(v, 'g', 6);
}

struct CommandWord {
    const char* text;
    quint32 keys;
};

// Two directions form one word with up or down first, the same spelling toString builds. Buttons
// held together are separate words whose keys are merged by QCommandParam::update.
const CommandWord commandWords[] = {
    { "U", QCommandElement::Up },
    { "D", QCommandElement::Down },
    { "B", QCommandElement::Back },
    { "F", QCommandElement::Forward },
    { "UB", QCommandElement::Up | QCommandElement::Back },
    { "UF", QCommandElement::Up | QCommandElement::Forward },
    { "DB", QCommandElement::Down | QCommandElement::Back },
    { "DF", QCommandElement::Down | QCommandElement::Forward },
    { "a", QCommandElement::ButtonA },
    { "b", QCommandElement::ButtonB },
    { "c", QCommandElement::ButtonC },
    { "x", QCommandElement::ButtonX },
    { "y", QCommandElement::ButtonY },
    { "z", QCommandElement::ButtonZ },
    { "s", QCommandElement::ButtonS },
};

} // namespace

// The line is rebuilt from the name and the value alone, so the spacing of the old line is not
// carried over.
void QGroupParam::changeValue(const QString& value)
{
    changeText(m_name + QLatin1String(" = ") + value, false);
}

// Each class gives its objects back to its own pool.
void QStringParam::clean()
{
    // Drops the link to the group before the object becomes free for reuse. The parsed value is
    // not reset here or in the other `clean` methods.
    m_group = nullptr;
    strAlloc.freeObjects.append(this);
}

void QValueParam::clean()
{
    m_group = nullptr;
    valAlloc.freeObjects.append(this);
}

void QIntParam::clean()
{
    m_group = nullptr;
    intAlloc.freeObjects.append(this);
}

void QIntNParam::clean()
{
    m_group = nullptr;
    intnAlloc.freeObjects.append(this);
}

void QFloatParam::clean()
{
    m_group = nullptr;
    floatAlloc.freeObjects.append(this);
}

void QFloatNParam::clean()
{
    m_group = nullptr;
    floatnAlloc.freeObjects.append(this);
}

void QCommandParam::clean()
{
    m_group = nullptr;
    cmdPAlloc.freeObjects.append(this);
}

void QVersionParam::clean()
{
    m_group = nullptr;
    verAlloc.freeObjects.append(this);
}

void QFileParam::clean()
{
    m_group = nullptr;
    fpAlloc.freeObjects.append(this);
}

void QStringParam::update(const QList<QTextToken>& tokens)
{
    value = tokenText(tokens, 2);
}

void QValueParam::update(const QList<QTextToken>& tokens)
{
    value = tokenText(tokens, 2);
}

void QValueParam::setValue(const QString& v)
{
    value = v;
    changeValue(v);
}

void QIntParam::update(const QList<QTextToken>& tokens)
{
    // Text that is not a decimal integer, or is out of range for int, gives 0.
    value = tokenText(tokens, 2).toInt(nullptr, 10);
}

void QIntParam::setValue(int v)
{
    value = v;
    changeValue(QString::number(v));
}

void QIntNParam::update(const QList<QTextToken>& tokens)
{
    readList(
        tokens, count, values, MaxValues, [](const QString& t) { return t.toInt(nullptr, 10); });
}

// The type of the result depends on the count: one value gives an int, two a QPoint, anything else
// a list, which is empty for no values. Callers have to check which one they got.
QVariant QIntNParam::getValue() const
{
    if (count == 1)
        return values[0];
    if (count == 2)
        return QPoint(values[0], values[1]);
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list.append(values[i]);
    return list;
}

void QIntNParam::setValue(unsigned char index, int v)
{
    // An index out of range changes neither the values nor the line.
    if (index >= MaxValues)
        return;
    values[index] = v;
    // The count can grow here but not shrink; only `update` lowers it.
    count = std::max<int>(count, index + 1);
    changeValue(listText(values, count, [](int i) { return QString::number(i); }));
}

void QFloatParam::update(const QList<QTextToken>& tokens)
{
    value = tokenText(tokens, 2).toFloat();
}

void QFloatParam::setValue(double v)
{
    value = v;
    changeValue(floatText(v));
}

void QFloatNParam::update(const QList<QTextToken>& tokens)
{
    // Read with float precision and then widened to double, like the single float value.
    readList(
        tokens, count, values, MaxValues, [](const QString& t) { return double(t.toFloat()); });
}

QVariant QFloatNParam::getValue() const
{
    if (count == 1)
        return values[0];
    if (count == 2)
        return QPointF(values[0], values[1]);
    // QVector3D stores floats, hence the casts; values read by `update` lose nothing, as they came
    // from floats.
    if (count == 3)
        return QVector3D(float(values[0]), float(values[1]), float(values[2]));
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list.append(values[i]);
    return list;
}

void QFloatNParam::setValue(unsigned char index, double v)
{
    if (index >= MaxValues)
        return;
    values[index] = v;
    // Setting an index beyond the end brings the slots between into the list. After a line with
    // the single value 1.5, setting index 2 to 0.25 writes "1.5, 0, 0.25", because readList left
    // the unused slots at 0.
    count = std::max<int>(count, index + 1);
    changeValue(listText(values, count, floatText));
}

// Collects keys and modifiers in `current` until a comma closes the element. The tokens for
// "~30$D, a+b" give a release of time 30 with the direction modifier and down, then one element
// with both a and b; the plus needs no case, since keys merge anyway.
void QCommandParam::update(const QList<QTextToken>& tokens)
{
    elements.clear();
    QCommandElement current;
    const int n = int(tokens.size());
    // The scan starts at the name, not at the value. The equal sign is ignored, and so is the name
    // as long as it does not equal one of the command words.
    for (int i = 0; i < n; ++i) {
        const QTextToken& t = tokens.at(i);
        switch (t.type) {
        case tokIdentifier:
            // Case matters: "b" is a button, "B" back.
            for (const CommandWord& w : commandWords)
                if (t.text == QLatin1String(w.text)) {
                    current.keys |= w.keys;
                    break;
                }
            break;
        case tokSlash:
            current.modifiers |= QCommandElement::Hold;
            break;
        case tokTilde:
            current.modifiers |= QCommandElement::Release;
            // A number counts as the time only directly after the tilde; elsewhere it is ignored.
            if (i + 1 < n && tokens.at(i + 1).type == tokInteger)
                current.time = quint16(tokens.at(++i).text.toInt(nullptr, 10));
            break;
        case tokDollar:
            current.modifiers |= QCommandElement::Direction;
            break;
        case tokGreater:
            current.modifiers |= QCommandElement::NoneBetween;
            break;
        case tokComma:
            elements.append(current);
            current = QCommandElement();
            break;
        default:
            break;
        }
    }
    // No comma follows the last element, so it is added here. The list is thus never empty after
    // an update: a line without a value yields one element without keys.
    elements.append(current);
}

// Writes the modifiers in a fixed order, whatever order the line had: "$~30D" comes back as
// "~30$D".
QString QCommandParam::toString() const
{
    static const char* const directions[] = { "U", "D", "B", "F" };
    static const char* const buttons[] = { "a", "b", "c", "x", "y", "z", "s" };
    QString text;
    for (const QCommandElement& e : elements) {
        if (!text.isEmpty())
            text += QLatin1String(", ");
        if (e.modifiers & QCommandElement::Hold)
            text += QLatin1Char('/');
        if (e.modifiers & QCommandElement::Release) {
            text += QLatin1Char('~');
            if (e.time != 0)
                text += QString::number(e.time);
        }
        if (e.modifiers & QCommandElement::Direction)
            text += QLatin1Char('$');
        if (e.modifiers & QCommandElement::NoneBetween)
            text += QLatin1Char('>');
        QStringList keys;
        QString direction;
        // Relies on the flag values: up, down, back and forward must be bits 0 to 3 in the order
        // of `directions`. Their letters are joined without a plus, so down with forward gives
        // "DF".
        for (int i = 0; i < 4; ++i)
            if (e.keys & (1u << i))
                direction += QLatin1String(directions[i]);
        if (!direction.isEmpty())
            keys.append(direction);
        // The buttons must follow from bit 4 (16) for a to bit 10 (1024) for s. Down, forward and
        // a together give "DF+a".
        for (int i = 0; i < 7; ++i)
            if (e.keys & (16u << i))
                keys.append(QLatin1String(buttons[i]));
        text += keys.join(QLatin1Char('+'));
    }
    return text;
}

// An element with the NoneBetween modifier counts as 3, others as 1, so "a, >b" has length 4.
int QCommandParam::length() const
{
    int n = 0;
    for (const QCommandElement& e : elements)
        n += (e.modifiers & QCommandElement::NoneBetween) ? 3 : 1;
    return n;
}

void QVersionParam::update(const QList<QTextToken>& tokens)
{
    static const QRegularExpression version(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d+)\\.(\\d+)")));
    value = 0;
    if (ownTokens(tokens) != 3 || tokens.at(2).type != tokFloat)
        return;
    // Matched as text because the part after the dot is a whole number: 1.1 and 1.10 are equal as
    // floats but differ as versions. "1.1" gives 0x01010000, major in the top byte and minor in
    // the next.
    const QRegularExpressionMatch m = version.match(tokens.at(2).text);
    if (m.hasMatch())
        value = (m.captured(1).toUInt() << 24) | (m.captured(2).toUInt() << 16);
}

void QVersionParam::setVersion(unsigned int v)
{
    value = v;
    // 0 is written in the engine's older date notation, which reads back as 0.
    changeValue(v ? QStringLiteral("%1.%2").arg(v >> 24).arg((v >> 16) & 255)
                  : QStringLiteral("04,14,2002"));
}

void QFileParam::update(const QList<QTextToken>& tokens)
{
    const int n = ownTokens(tokens);
    // A line without a value must clear the path, or the previous one would remain.
    if (n < 3) {
        value.clear();
        return;
    }
    const QTextToken& first = tokens.at(2);
    // A quoted name's column counts its quotes, which the token's text lacks;
    // its text is the name.
    if (n == 3 && first.type == tokString) {
        value = first.text;
        return;
    }
    // The line's own text, so that a name of several tokens keeps its blanks.
    const QTextToken& lastToken = tokens.at(n - 1);
    // Columns index the text of `block`, so this must run while the block still holds the line the
    // tokens came from. For "anim = my file.air" the range is 7 to 18, which gives "my file.air"
    // with its blank.
    const int from = std::max(0, first.column);
    const int to = lastToken.column + int(lastToken.text.size());
    value = block.text().mid(from, std::max(0, to - from));
}

void QFileParam::setPath(const QString& path)
{
    value = path;
    changeValue(path);
}

ParamRegBase::ParamRegBase(const QString& name, QGroupParamID id, QTextElementSubType kind)
    : m_name(name)
    , m_id(id)
    , m_kind(kind)
{
    // Upper case makes the code independent of case, as the name comparison in matchToken is:
    // "time" and "Time" both give 0x5406. An empty name, or a first character beyond 255, gives 6.
    const QChar c = name.isEmpty() ? QChar() : name.at(0).toUpper();
    if (c.isDigit())
        m_code = 2;
    else
        m_code = (c.unicode() < 256 ? unsigned(c.unicode()) << 8 : 0u) | 6u;
}

// Judges one token by its position alone and keeps no state, so a line fits only if the caller
// gets true for each of its tokens.
bool ParamRegBase::matchToken(unsigned int index, QTextToken token)
{
    const int t = token.type;
    if (index == 0)
        return t == tokIdentifier && token.text.compare(m_name, Qt::CaseInsensitive) == 0;
    if (index == 1)
        return t == tokEqual;
    const bool number = t == tokInteger || t == tokFloat;
    switch (m_kind) {
    case QSubString:
        // After a single value nothing but the end-of-line token may follow, the one ownTokens
        // leaves out.
        return index == 2 ? t == tokString : t == tokEndOfLine;
    case QSubValue:
        return index == 2 ? t == tokIdentifier : t == tokEndOfLine;
    case QSubInt:
        return index == 2 ? t == tokInteger : t == tokEndOfLine;
    case QSubFloat:
        return index == 2 ? number : t == tokEndOfLine;
    case QSubIntN:
    case QSubFloatN:
        // A list needs at least one value, so the end of the line is not accepted at index 2.
        if (index == 2)
            return m_kind == QSubIntN ? t == tokInteger : number;
        // The end of the line may come after a comma as well.
        if (t == tokEndOfLine)
            return true;
        // In "size = 1, 2" the comma is at index 3 and the second value at index 4, the same
        // layout readList steps through.
        return index % 2 ? t == tokComma : number;
    default:
        // The other kinds accept whatever follows the equal sign and leave its meaning to their
        // `update`.
        return true;
    }
}
