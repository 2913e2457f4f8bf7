/*
 * Recognizes the lines of an animation list by their tokens and turns them into header, frame,
 * collision box and interpolation objects. For each line kind a registration class checks the
 * tokens by position and takes an object from that kind's pool; the object's update() then reads
 * its values from the same positions, so a pattern and its update() must change together. clean()
 * cuts the links between an object and its neighbours and puts it back on the pool's free list for
 * reuse. init() has to register the kinds before lines can become elements.
 */
#include "mugen/anim.h"

#include "foundation/tokenizer.h"

#include <QRegularExpression>

#include <limits>

// One pool per line kind: create() takes objects from it and clean() returns them through
// freeObjects, so the elements are not deleted one by one.
QElementPool<QAnimation> animAlloc;
QElementPool<QAnimationFrame> frmAlloc;
QElementPool<QInterFrameElement> ifrmAlloc;
QElementPool<QCollisionBoxes> clsnsAlloc;
QElementPool<QCollisionBox> clsnAlloc;

// Read back by QAnimationFrame::update() as sprite -1,0, offset 0,0 and time 10, with no flip, no
// blend, scale 1 and angle 0.
const QString emptyFrame = QStringLiteral("-1,0, 0,0, 10");

namespace {

bool is(const QTextToken& t, const char* word)
{
    return t.type == tokIdentifier && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isEnd(const QTextToken& t)
{
    return t.type == tokEndOfLine;
}

// Gives 0 for text that is no number or does not fit an int, so callers cannot tell a bad field
// from a written 0.
int toInt32(const QTextToken& t)
{
    bool ok = false;
    const int v = t.text.toInt(&ok);
    return ok ? v : 0;
}

// Sprite numbers are 16-bit in the engine's files; a larger one means nothing.
int toInt16(const QTextToken& t)
{
    bool ok = false;
    const int v = t.text.toInt(&ok);
    return ok && v >= std::numeric_limits<short>::min() && v <= std::numeric_limits<short>::max()
        ? v
        : 0;
}

// The tokens of the line itself: a trailing comment taken along for a group
// name is none of the frame's fields.
qsizetype lineTokenCount(const QList<QTextToken>& tokens)
{
    // Later field positions are checked against this count, so an end token is not mistaken for a
    // field.
    qsizetype n = tokens.size();
    while (n > 0 && tokens.at(n - 1).type == tokEndOfLine)
        --n;
    return n;
}

// Matches "[Begin Action 200]" in any case, with the number as token 3. Tokens after the closing
// bracket are accepted, so trailing text does not stop a line from being a header.
class AnimReg : public QTextElementReg
{
public:
    unsigned int type() const override { return QTextAnimation; }
    unsigned int beginsWith() const override { return 0x5B03; }
    bool matchToken(unsigned int index, QTextToken t) override
    {
        switch (index) {
        case 0:
            return t.type == tokLeftBracket;
        case 1:
            return is(t, "begin");
        case 2:
            return is(t, "action");
        case 3:
            return t.type == tokInteger;
        case 4:
            return t.type == tokRightBracket;
        default:
            return true;
        }
    }
    QTextElement* create() override { return animAlloc.alloc(); }
};

// Checks the five required numbers: in "5,1, 0,0, 10" the even tokens 0 to 8 are integers and the
// odd ones commas. Whatever follows token 8 is accepted here and sorted out by
// QAnimationFrame::update().
class FrameReg : public QTextElementReg
{
public:
    unsigned int type() const override { return QTextAnimFrame; }
    unsigned int beginsWith() const override { return 0x02; }
    bool matchToken(unsigned int index, QTextToken t) override
    {
        if (index > 8)
            return true;
        return index % 2 == 0 ? t.type == tokInteger : t.type == tokComma;
    }
    QTextElement* create() override { return frmAlloc.alloc(); }
};

// Unlike the other registrations this one keeps state between calls: token 1 is judged by what
// token 0 was, so the tokens of a line must be offered in order, starting at 0.
class InterFrameReg : public QTextElementReg
{
public:
    unsigned int type() const override { return QTextInterFrame; }
    unsigned int beginsWith() const override { return 0x494C07; }
    bool matchToken(unsigned int index, QTextToken t) override
    {
        if (index == 0) {
            interpolate = is(t, "interpolate");
            return interpolate || is(t, "loopstart");
        }
        // "LoopStart" skips this test and must end at token 1, while "Interpolate" needs one of
        // the four words here and ends at token 2.
        if (index == 1 && interpolate) {
            for (const char* w : { "blend", "angle", "scale", "offset" })
                if (t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        }
        return isEnd(t);
    }
    QTextElement* create() override { return ifrmAlloc.alloc(); }

private:
    // Set anew at each token 0, so nothing carries over from the line before.
    bool interpolate = false;
};

// Matches "Clsn2: 3" with nothing after the count. Its beginsWith() value equals that of CLSNReg;
// token 1 tells the two apart, a colon here and a bracket there.
class CLSNDeclReg : public QTextElementReg
{
public:
    unsigned int type() const override { return QTextClsnDecl; }
    unsigned int beginsWith() const override { return 0x4306; }
    bool matchToken(unsigned int index, QTextToken t) override
    {
        switch (index) {
        case 0:
            return is(t, "clsn1") || is(t, "clsn2") || is(t, "clsn1default")
                || is(t, "clsn2default");
        case 1:
            return t.type == tokColon;
        case 2:
            return t.type == tokInteger;
        default:
            return isEnd(t);
        }
    }
    QTextElement* create() override { return clsnsAlloc.alloc(); }
};

// Matches "Clsn2[0] = 1, 2, 30, 40": the box number is token 2 and the coordinates are tokens 5,
// 7, 9 and 11, where QCollisionBox::update() reads them.
class CLSNReg : public QTextElementReg
{
public:
    unsigned int type() const override { return QTextClsn; }
    unsigned int beginsWith() const override { return 0x4306; }
    bool matchToken(unsigned int index, QTextToken t) override
    {
        switch (index) {
        case 0:
            // The prefix is enough because a box stores no type of its own; the type is kept by
            // its declaration.
            return t.type == tokIdentifier && t.text.startsWith(QLatin1String("clsn"), Qt::CaseInsensitive);
        case 1:
            return t.type == tokLeftBracket;
        case 3:
            return t.type == tokRightBracket;
        case 4:
            return t.type == tokEqual;
        case 6:
        case 8:
        case 10:
            return t.type == tokComma;
        case 2:
        case 5:
        case 7:
        case 9:
        case 11:
            return t.type == tokInteger;
        default:
            return isEnd(t);
        }
    }
    QTextElement* create() override { return clsnAlloc.alloc(); }
};

} // namespace

// Builds the value from its two bits: "Clsn2Default" gives 1 + 2 = 3, which is QClsn2Default. A
// word with neither mark gives QClsn1, so the caller checks the word first.
QCollisionBoxType clsnTypeOf(const QString& word)
{
    int type = word.startsWith(QLatin1String("clsn2"), Qt::CaseInsensitive) ? 1 : 0;
    if (word.endsWith(QLatin1String("default"), Qt::CaseInsensitive))
        type += 2;
    return QCollisionBoxType(type);
}

QString interFrameElementName(QInterFrameElementType type)
{
    switch (type) {
    case QLoopStart:
        return QStringLiteral("LoopStart");
    case QInterpolateBlend:
        return QStringLiteral("Interpolate Blend");
    case QInterpolateOffset:
        return QStringLiteral("Interpolate Offset");
    case QInterpolateScale:
        return QStringLiteral("Interpolate Scale");
    case QInterpolateAngle:
        return QStringLiteral("Interpolate Angle");
    }
    return QString();
}

// Pixels count from 0, hence the - 1: in an image 10 wide, x = 0 becomes 9. Applying the same
// flags twice gives the point back, and a point outside the image is mirrored too, so -1 becomes
// 10.
QPoint invertAxis(int x, int y, int width, int height, unsigned char flags)
{
    if (flags & QFlipH)
        x = width - 1 - x;
    if (flags & QFlipV)
        y = height - 1 - y;
    return QPoint(x, y);
}

// A further line kind needs its registration here and its pool in release().
void QAnimations::init()
{
    QElementTextEditor::registerElement(new AnimReg);
    QElementTextEditor::registerElement(new FrameReg);
    QElementTextEditor::registerElement(new InterFrameReg);
    QElementTextEditor::registerElement(new CLSNDeclReg);
    QElementTextEditor::registerElement(new CLSNReg);
}

// Objects still in use go as well, so no element pointer may be used after this.
void QAnimations::release()
{
    animAlloc.release();
    frmAlloc.release();
    ifrmAlloc.release();
    clsnsAlloc.release();
    clsnAlloc.release();
}

// QAnimation ---------------------------------------------------------------

void QAnimation::clean()
{
    QGroupHeader::clean();
    // Frames that live on must not point at a released header.
    for (QAnimationFrame* f : std::as_const(frames))
        if (f->m_parent == this)
            f->m_parent = nullptr;
    frames.clear();
    m_frameIndex = 0;
    // Comes last: from here on the pool may hand the object out for another line, so the list and
    // the viewer's position must already be reset.
    animAlloc.freeObjects.append(this);
}

void QAnimation::update(const QList<QTextToken>& tokens)
{
    m_number = toInt32(tokens.at(3));
}

// QAnimationFrame ----------------------------------------------------------

int QAnimationFrame::firstLine() const
{
    int line = block.blockNumber();
    for (QTextElement* e = prevElement; e; e = e->prevElement) {
        if (!e->valid)
            continue;
        const unsigned int t = e->type();
        if (t != (QTextClsnDecl | QTextLineElement) && t != (QTextClsn | QTextLineElement)
            && t != (QTextInterFrame | QTextLineElement))
            break;
        line = e->block.blockNumber();
    }
    return line;
}

void QAnimationFrame::clean()
{
    // The elements that stay must not point at a released frame.
    for (QCollisionBoxes*& b : boxes) {
        // Only a link back to this frame is cut; a declaration that names another frame as its
        // parent keeps it. The slot is emptied either way, so a reused frame starts without boxes.
        if (b && b->m_parent == this)
            b->m_parent = nullptr;
        b = nullptr;
    }
    for (QInterFrameElement* i : std::as_const(interElements))
        if (i->m_parent == this)
            i->m_parent = nullptr;
    interElements.clear();
    m_parent = nullptr;
    frmAlloc.freeObjects.append(this);
}

// Reads the five required fields from fixed positions and the optional ones by walking on from
// token 10. In "0,0, 0,0, 5, H, AS128d64, 0.5, 2, 45" the flip is token 10, the blend 12, the
// scales 14 and 16 and the angle 18.
void QAnimationFrame::update(const QList<QTextToken>& tokens)
{
    const qsizetype n = lineTokenCount(tokens);
    m_group = toInt16(tokens.at(0));
    m_index = toInt16(tokens.at(2));
    m_x = toInt32(tokens.at(4));
    m_y = toInt32(tokens.at(6));
    m_time = toInt32(tokens.at(8));

    // Commas are tokens, so an empty field leaves its comma where a word
    // would be and the positions below follow from which words are present.
    m_flip = 0;
    // Where the blend word stands if the flip is empty. In "0,0, 0,0, 5, , , 0.5" token 10 is the
    // comma after the empty flip, token 11 the one after the empty blend, and 0.5 is token 12,
    // which is p + 1.
    qsizetype p = 11;
    if (n >= 11 && tokens.at(10).type == tokIdentifier) {
        const QString w = tokens.at(10).text;
        if (w.contains(QLatin1Char('v'), Qt::CaseInsensitive))
            m_flip |= QFlipV;
        if (w.contains(QLatin1Char('h'), Qt::CaseInsensitive))
            m_flip |= QFlipH;
        p = 12;
    }

    m_blend = QBlendNone;
    if (p < n && tokens.at(p).type == tokIdentifier) {
        const QString w = tokens.at(p).text;
        if (w.startsWith(QLatin1Char('a'), Qt::CaseInsensitive)) {
            m_blend = QBlendAdd;
            if (w.size() == 1) {
                m_target = QBlendTarget(256, 256);
            } else if (w.size() == 2) {
                m_target = QBlendTarget(256, 128);
            } else {
                // The whole word must match, so "AS128d64" gives source 128 and destination 64.
                // Three digits at most keep each amount within a short.
                static const QRegularExpression amounts(
                    QStringLiteral("\\Aas(\\d{1,3})d(\\d{1,3})\\z"),
                    QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch m = amounts.match(w);
                if (m.hasMatch())
                    m_target = QBlendTarget(short(m.captured(1).toInt()), short(m.captured(2).toInt()));
            }
        } else if (w.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0) {
            m_blend = QBlendSub;
        }
        // Any word moves the position on, even an unknown one, so the scales after it are still
        // found.
        ++p;
    }

    bool ok = false;
    m_scaleX = 1.0;
    m_scaleY = 1.0;
    // From here p, q and r each stand on the comma before the next field. An empty scale leaves
    // its following comma at p + 1, so q moves by one token instead of two and the scale stays 1.
    qsizetype q = p + 1;
    if (p + 1 < n) {
        const double v = tokens.at(p + 1).text.toDouble(&ok);
        if (ok) {
            m_scaleX = v;
            q = p + 2;
        }
    }
    qsizetype r = q + 1;
    if (q + 1 < n) {
        const double v = tokens.at(q + 1).text.toDouble(&ok);
        if (ok) {
            m_scaleY = v;
            r = q + 2;
        }
    }
    m_angle = 0.0;
    if (r + 1 < n) {
        const double v = tokens.at(r + 1).text.toDouble(&ok);
        m_angle = ok ? v : 0.0;
    }
}

// Searches the parent's list at each call. A result of 0 can mean the first frame or a frame that
// is not listed.
unsigned int QAnimationFrame::index() const
{
    if (!m_parent)
        return 0;
    const qsizetype i = m_parent->frames.indexOf(const_cast<QAnimationFrame*>(this));
    return i < 0 ? 0 : unsigned(i);
}

bool QAnimationFrame::checkInterElem(QInterFrameElementType type) const
{
    return interElement(type) != nullptr;
}

QInterFrameElement* QAnimationFrame::interElement(QInterFrameElementType type) const
{
    // When a frame has several elements of one type, the first in the list counts.
    for (QInterFrameElement* i : interElements)
        if (i->m_type == type)
            return i;
    return nullptr;
}

// QCollisionBoxes ----------------------------------------------------------

int QCollisionBoxes::lastLine() const
{
    // Relies on the boxes being kept in text order; without boxes the declaration's own line is
    // the last.
    return boxes.isEmpty() ? block.blockNumber() : boxes.last()->block.blockNumber();
}

void QCollisionBoxes::clean()
{
    for (QCollisionBox* b : std::as_const(boxes))
        if (b->m_parent == this)
            b->m_parent = nullptr;
    boxes.clear();
    m_parent = nullptr;
    clsnsAlloc.freeObjects.append(this);
}

// The number after the colon is not read: count() goes by the linked boxes, whatever the line
// says.
void QCollisionBoxes::update(const QList<QTextToken>& tokens)
{
    m_type = clsnTypeOf(tokens.at(0).text);
}

// QCollisionBox ------------------------------------------------------------

void QCollisionBox::clean()
{
    m_parent = nullptr;
    clsnAlloc.freeObjects.append(this);
}

void QCollisionBox::update(const QList<QTextToken>& tokens)
{
    int x1 = toInt32(tokens.at(5));
    int y1 = toInt32(tokens.at(7));
    int x2 = toInt32(tokens.at(9));
    int y2 = toInt32(tokens.at(11));
    // The corners may be written in either order: 10, 0, -10, -80 is stored as -10, -80 to 10, 0.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    // Built from two corners, QRect counts both as inside, so x from -10 to 10 is 21 wide.
    m_rect = QRect(QPoint(x1, y1), QPoint(x2, y2));
}

unsigned int QCollisionBox::index() const
{
    if (!m_parent)
        return 0;
    const qsizetype i = m_parent->boxes.indexOf(const_cast<QCollisionBox*>(this));
    return i < 0 ? 0 : unsigned(i);
}

// QInterFrameElement -------------------------------------------------------

void QInterFrameElement::clean()
{
    m_parent = nullptr;
    ifrmAlloc.freeObjects.append(this);
}

void QInterFrameElement::update(const QList<QTextToken>& tokens)
{
    // Returns before token 1 is read, since a loop start has no second word.
    if (is(tokens.at(0), "loopstart")) {
        m_type = QLoopStart;
        return;
    }
    const QString w = tokens.at(1).text.toLower();
    // Angle needs no test of its own: InterFrameReg lets through only the four words, so it is the
    // one left.
    m_type = w == QLatin1String("blend") ? QInterpolateBlend
        : w == QLatin1String("offset")   ? QInterpolateOffset
        : w == QLatin1String("scale")    ? QInterpolateScale
                                         : QInterpolateAngle;
}
