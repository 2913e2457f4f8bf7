/*
 * Changes animations by writing to the document text and reading the result back from the model.
 * Setters store the new values, rebuild the element's line from its fields and hand it to
 * changeText. Edits that add or remove elements insert or cut text instead; QAnimations::update
 * then links the new elements into frames, boxes and m_anims, so those lists are looked at after
 * the edit. Operations made of several edits hold a ChangeBracket, which makes them a single undo
 * step. Rows that are moved, duplicated or pasted travel as plain text.
 */
#include "mugen/anim.h"

#include "foundation/tokenizer.h"
#include "text/syntaxeditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cmath>

namespace {

// Indexed by QCollisionBoxType, so the order is fixed. The odd entries are the Clsn2 ones, which
// boxLine depends on when it tests the low bit of the type.
const char* const clsnStr[4] = { "Clsn1: %1", "Clsn2: %1", "Clsn1Default: %1", "Clsn2Default: %1" };

QString headerText(int number)
{
    return QStringLiteral("[Begin Action %1]").arg(number);
}

// Default and ordinary boxes share the same line format, so the low bit of the type is enough to
// choose the word. QRect's right() and bottom() return the corner given to its two-point
// constructor, so a box made from (10, 20) and (30, 40) is written as 10, 20, 30, 40 and not as a
// width and a height.
QString boxLine(QCollisionBoxType type, unsigned int index, const QRect& r)
{
    return QStringLiteral("  %1[%2] = %3, %4, %5, %6")
        .arg(QLatin1String((type & 1) ? "Clsn2" : "Clsn1"))
        .arg(index)
        .arg(r.left())
        .arg(r.top())
        .arg(r.right())
        .arg(r.bottom());
}

// Six significant digits without trailing zeros: 0.5 stays "0.5" and one third becomes "0.333333".
// Digits beyond the sixth are lost in the text although the field keeps them.
QString number(double v)
{
    return QString::number(v, 'g', 6);
}

// A selection's text with its line breaks, not the paragraph separators a
// selection reports.
QString plainSelection(const QTextCursor& c)
{
    QString text = c.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// Puts a block taken out of the text at `position`, or at the end for -1. A
// block taken from the end of a text that has no final line break must still
// end its last line, or that line would run into the one after it.
void putBlock(QElementTextEditor* editor, QString text, int position)
{
    QElementTextCursor c = editor->cursor();
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    if (position < 0) {
        c.movePosition(QTextCursor::End);
        // A block's length counts its separator, so a length above 1 means the last line holds
        // text. Without the extra break the first line of the block would be glued to it.
        if (c.position() > 0 && editor->document()->lastBlock().length() > 1)
            text.prepend(QLatin1Char('\n'));
    } else {
        c.setPosition(position);
    }
    c.insertText(text);
}

} // namespace

// QAnimation ---------------------------------------------------------------

void QAnimation::setNumber(int number)
{
    // Stored as well as written, because number() is what find(), data() and autoOrganize() go by.
    m_number = number;
    changeText(headerText(number), false);
}

QString QAnimation::text() const
{
    return select().selectedText().trimmed();
}

// Replaces the selected text. The trimming plus two line breaks leaves exactly one empty line
// after the action, however the new text ended.
void QAnimation::setText(const QString& text)
{
    QElementTextCursor c = select();
    c.insertText(text.trimmed() + QLatin1String("\n\n"));
}

QAnimationFrame* QAnimation::addFrame()
{
    // An action without frames has just its header to anchor on, so the first frame goes below
    // that and later ones below the last frame.
    QTextElement* after = frames.isEmpty() ? static_cast<QTextElement*>(this) : frames.last();
    editor->insertAfter(after, emptyFrame, true);
    // The new frame reaches the list through QAnimations::update while the text is being inserted,
    // so the list has to be read again here; it can still be empty.
    return frames.isEmpty() ? nullptr : frames.last();
}

QAnimationFrame* QAnimation::insertFrame(unsigned int i)
{
    if (i >= frameCount())
        return addFrame();
    editor->insertBefore(frames.at(i), emptyFrame, false);
    // The frame that stood at i has moved down by one, which leaves the new frame at i.
    return frameAt(i);
}

// QAnimationFrame ----------------------------------------------------------

QString QAnimationFrame::lineText() const
{
    // Five fixed fields come first, then flip, blend, x scale, y scale and angle, told apart by
    // position alone. A field left at its default may be dropped only when nothing follows it;
    // otherwise an empty field holds its place. With sprite 0,0, offset 0,0, time 5 and just an
    // angle of 45, the result is "0,0, 0,0, 5, , ,, , 45": five commas after the time, the last of
    // them in front of the angle.
    QString s = QStringLiteral("%1,%2, %3,%4, %5")
                    .arg(m_group)
                    .arg(m_index)
                    .arg(m_x)
                    .arg(m_y)
                    .arg(m_time);
    // A value that is not a number counts as set.
    const bool sx = !(m_scaleX == 1.0);
    const bool sy = !(m_scaleY == 1.0);
    const bool an = !(m_angle == 0.0);
    const bool afterBlend = sx || sy || an;
    // Blending needs the flip field in front of it even when the frame is not flipped: an
    // unflipped frame with plain additive blending ends in ", , A".
    const bool afterFlip = afterBlend || m_blend == QBlendAdd || m_blend == QBlendSub;

    switch (m_flip) {
    case 0:
        if (afterFlip)
            s += QLatin1String(", ");
        break;
    case 1:
        s += QLatin1String(", V");
        break;
    case 2:
        s += QLatin1String(", H");
        break;
    case 3:
        s += QLatin1String(", HV");
        break;
    default:
        break;
    }
    switch (m_blend) {
    case QBlendNone:
        if (afterBlend)
            s += QLatin1String(", ");
        break;
    case QBlendAdd:
        // Two weight pairs have short names; other pairs are spelled out, so source 128 and
        // destination 64 give "AS128D64".
        if (m_target == QBlendTarget(256, 256))
            s += QLatin1String(", A");
        else if (m_target == QBlendTarget(256, 128))
            s += QLatin1String(", A1");
        else
            s += QStringLiteral(", AS%1D%2").arg(m_target.src()).arg(m_target.dst());
        break;
    case QBlendSub:
        s += QLatin1String(", S");
        break;
    default:
        break;
    }
    // An unset x scale still needs its comma when a y scale or an angle follows, or the next value
    // would be read as the x scale. The y scale below does the same for the angle.
    if (sx)
        s += QLatin1String(", ") + number(m_scaleX);
    else if (sy || an)
        s += QLatin1Char(',');
    if (sy)
        s += QLatin1Char(',') + number(m_scaleY);
    else if (an)
        s += QLatin1String(", ");
    if (an)
        s += QLatin1String(", ") + number(m_angle);
    return s;
}

// The other setters all end up here, passing the current fields for whatever they do not change.
// The fields are stored in any case, but the line is rewritten only when a value differs and the
// frame is in a document. Setting a frame to what it already holds therefore leaves its text, and
// the spacing it was typed with, alone.
void QAnimationFrame::setProperties(QSubItem sprite, QPoint offset, int time, unsigned int flip,
    QAnimationFrameBlend blend, QBlendTarget target, QPointF scale, double angle)
{
    // Has to be worked out before the assignments below, which would make the comparison true. The
    // scales may differ by 1e-12, while the angle must match exactly. A scale or angle that is not
    // a number never compares as the same, so such a frame is rewritten each time.
    const bool same = sprite.group == m_group && sprite.index == m_index && offset.x() == m_x
        && offset.y() == m_y && time == m_time && flip == m_flip && blend == m_blend
        && target == m_target && std::fabs(scale.x() - m_scaleX) <= 1e-12
        && std::fabs(scale.y() - m_scaleY) <= 1e-12 && angle == m_angle;
    m_group = sprite.group;
    m_index = sprite.index;
    m_x = offset.x();
    m_y = offset.y();
    m_time = time;
    m_flip = flip;
    m_blend = blend;
    m_target = target;
    m_scaleX = scale.x();
    m_scaleY = scale.y();
    m_angle = angle;
    if (!same && editor)
        changeText(lineText(), false);
}

void QAnimationFrame::setProperties(QSubItem sprite, QPoint offset, int time, unsigned int flip,
    QAnimationFrameBlend blend, QBlendTarget target)
{
    setProperties(sprite, offset, time, flip, blend, target, QPointF(m_scaleX, m_scaleY), m_angle);
}

void QAnimationFrame::setProperties(QSubItem sprite, QPoint offset, int time)
{
    setProperties(sprite, offset, time, m_flip, m_blend, m_target);
}

void QAnimationFrame::setTime(int time)
{
    setProperties(QSubItem(m_group, m_index), QPoint(m_x, m_y), time);
}

void QAnimationFrame::setOffset(QPoint offset)
{
    setProperties(QSubItem(m_group, m_index), offset, m_time);
}

void QAnimationFrame::setOffsetX(int x)
{
    setOffset(QPoint(x, m_y));
}

void QAnimationFrame::setOffsetY(int y)
{
    setOffset(QPoint(m_x, y));
}

void QAnimationFrame::setSprite(QSubItem sprite)
{
    setProperties(sprite, QPoint(m_x, m_y), m_time);
}

void QAnimationFrame::setSpriteGroup(int group)
{
    setSprite(QSubItem(group, m_index));
}

void QAnimationFrame::setSpriteIndex(int index)
{
    setSprite(QSubItem(m_group, index));
}

void QAnimationFrame::setBlend(QAnimationFrameBlend blend, QBlendTarget target)
{
    setProperties(QSubItem(m_group, m_index), QPoint(m_x, m_y), m_time, m_flip, blend, target);
}

void QAnimationFrame::setBlend(QAnimationFrameBlend blend)
{
    setBlend(blend, m_target);
}

void QAnimationFrame::setBlendSource(short src)
{
    setBlend(m_blend, QBlendTarget(src, m_target.dst()));
}

void QAnimationFrame::setBlendDestination(short dst)
{
    setBlend(m_blend, QBlendTarget(m_target.src(), dst));
}

void QAnimationFrame::setFlipFlags(unsigned int flip)
{
    setProperties(QSubItem(m_group, m_index), QPoint(m_x, m_y), m_time, flip, m_blend, m_target);
}

void QAnimationFrame::setAngle(double angle)
{
    setProperties(QSubItem(m_group, m_index), QPoint(m_x, m_y), m_time, m_flip, m_blend, m_target,
        QPointF(m_scaleX, m_scaleY), angle);
}

void QAnimationFrame::setScaleFactor(QPointF scale)
{
    setProperties(QSubItem(m_group, m_index), QPoint(m_x, m_y), m_time, m_flip, m_blend, m_target,
        scale, m_angle);
}

void QAnimationFrame::setScaleX(double x)
{
    setScaleFactor(QPointF(x, m_scaleY));
}

void QAnimationFrame::setScaleY(double y)
{
    setScaleFactor(QPointF(m_scaleX, y));
}

// Does nothing when the line is already there or already absent, or when the type has no name to
// write. The name is inserted above the frame's own line because update() gives an inter-frame
// line to the next frame below it.
void QAnimationFrame::setInterElem(QInterFrameElementType type, bool on)
{
    QInterFrameElement* present = interElement(type);
    if ((present != nullptr) == on || !editor || interFrameElementName(type).isEmpty())
        return;
    if (!on)
        present->remove(false);
    else
        editor->insertBefore(this, interFrameElementName(type), false);
}

// Selects from the frame's topmost box declaration to the end of the box nearest above the frame.
// Both searches go upwards and stop at the previous frame or at a header, so another frame's boxes
// are not taken in. Without declarations the cursor is left empty at the start of the frame's
// line.
QElementTextCursor QAnimationFrame::selectBoxes() const
{
    const unsigned int headers = 0x80000000u | QTextGroupHeader | QTextAnimFrame;
    // Stops at a declaration too, so when the nearest declaration has no boxes this is null and
    // the selection runs down to the frame's line instead.
    QTextElement* lastBox
        = previous(QTextClsn | QTextLineElement, headers | QTextClsnDecl);
    QTextElement* first = nullptr;
    for (QTextElement* d = previous(QTextClsnDecl | QTextLineElement, headers); d;
         d = d->previous(QTextClsnDecl | QTextLineElement, headers))
        first = d;
    const int start = startPosition();
    QElementTextCursor c = editor->cursor();
    c.setPosition(first ? first->startPosition() : start);
    // characterCount() - 1 is the last position a cursor can take in a QTextDocument. The end is
    // capped there for a box on the very last line, since setPosition ignores a position out of
    // range.
    c.setPosition(lastBox ? std::min(lastBox->endPosition(), editor->document()->characterCount() - 1)
                          : start,
        QTextCursor::KeepAnchor);
    return c;
}

// Adds one box and, if the frame has none of this type, the declaration it needs. The bracket
// makes both one undo step. Returns null for a type above 3 or a frame outside a document.
QCollisionBox* QAnimationFrame::insertBox(QCollisionBoxType type, QRect rect)
{
    if (unsigned(type) > 3 || !editor)
        return nullptr;
    QAnimations::ChangeBracket bracket(editor);
    if (!boxes[type]) {
        // Declarations stand Clsn1Default, Clsn2Default, Clsn1, Clsn2 above
        // the frame.
        QTextElement* anchor = nullptr;
        // The anchor is the first existing declaration that belongs below the new one. With only a
        // Clsn2 present, a new Clsn2Default goes above it; with nothing that belongs below, the
        // new declaration goes right above the frame.
        switch (type) {
        case QClsn1:
            anchor = boxes[QClsn2];
            break;
        case QClsn2:
            break;
        case QClsn1Default:
            anchor = boxes[QClsn2Default] ? boxes[QClsn2Default]
                : boxes[QClsn1]           ? boxes[QClsn1]
                                          : boxes[QClsn2];
            break;
        case QClsn2Default:
            anchor = boxes[QClsn1] ? boxes[QClsn1] : boxes[QClsn2];
            break;
        }
        if (!anchor)
            anchor = this;
        // Written with a count of 0; adding the box makes update() correct the number through
        // countChanged().
        editor->insertBefore(anchor, QString::fromLatin1(clsnStr[type]).arg(0), true);
    }
    // Looked up again, because the insertion above fills the slot by way of update() and
    // giveDecl().
    return boxes[type] ? boxes[type]->insert(rect) : nullptr;
}

// Reads declarations and their boxes from pasted text and adds them to what the frame already has.
// The indexes in the text are skipped, since insertBox numbers the boxes itself. For "Clsn2: 1"
// followed by "Clsn2[0] = 1, 2, 3, 4", the loop takes the word, the colon and the count, then five
// tokens up to the equals sign, then four numbers with a comma between each.
void QAnimationFrame::insertBoxes(const QString& text)
{
    if (!editor)
        return;
    QAnimations::ChangeBracket bracket(editor);
    QTokenizer tk(text);
    QString word;
    auto next = [&tk, &word]() {
        int t = tk.getToken();
        while (t == tokEndOfLine)
            t = tk.getToken();
        // Token 0 marks the end of the text and ends the outer loop, which continues only on an
        // identifier.
        word = t ? tk.getTokenString() : QString();
        return t;
    };
    // Fallbacks of 0 for the first corner and -1 for the second make a box with no readable
    // numbers a null QRect.
    auto coordinate = [&](int fallback) {
        const int t = next();
        return t == tokInteger ? word.toInt() : fallback;
    };

    int t = next();
    while (t == tokIdentifier) {
        const QCollisionBoxType type = clsnTypeOf(word);
        next(); // ':'
        if (next() != tokInteger) {
            t = next();
            continue;
        }
        const int count = word.toInt();
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < 5; ++k) // box word, '[', index, ']', '='
                next();
            const int x1 = coordinate(0);
            next();
            const int y1 = coordinate(0);
            next();
            const int x2 = coordinate(-1);
            next();
            const int y2 = coordinate(-1);
            insertBox(type, QRect(QPoint(x1, y1), QPoint(x2, y2)));
        }
        t = next();
    }
}

// QCollisionBoxes ----------------------------------------------------------

void QCollisionBoxes::countChanged()
{
    // The mask keeps the index inside the four strings. The number comes from the model's list, so
    // the list must be up to date before this is called.
    changeText(QString::fromLatin1(clsnStr[m_type & 3]).arg(boxes.size()), false);
}

QCollisionBox* QCollisionBoxes::insert(QRect rect)
{
    if (!editor)
        return nullptr;
    // Indexes start at 0, so the current count is the next free one: with two boxes present the
    // line is written as [2].
    editor->insertAfter(this, boxLine(m_type, count(), rect), false);
    return boxes.isEmpty() ? nullptr : boxes.last();
}

// Cuts from the end of the declaration's line to the end of the last box's line, both without
// their line break. The break after the last box then ends the declaration's line, which stays in
// the text with a count of 0.
void QCollisionBoxes::clear()
{
    if (boxes.isEmpty() || !editor)
        return;
    // The count written after the removal is part of the same step.
    QAnimations::ChangeBracket bracket(editor);
    const QTextBlock last = boxes.last()->block;
    QElementTextCursor c = editor->cursor();
    c.setPosition(block.position() + block.length() - 1);
    c.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

// QCollisionBox ------------------------------------------------------------

void QCollisionBox::remove(bool all)
{
    // Noted first, because update() clears m_parent while the box is being removed. A declaration
    // whose last box goes is removed as well, unless the removal already took it out of the
    // document.
    QCollisionBoxes* d = m_parent;
    QAnimations::ChangeBracket bracket(editor);
    QTextElement::remove(all);
    if (d && d->valid && d->editor && d->boxes.isEmpty())
        d->remove(all);
}

void QCollisionBox::setRect(QRect rect)
{
    // Stored before the line is rebuilt, since indexChanged() writes m_rect.
    m_rect = rect;
    indexChanged();
}

void QCollisionBox::indexChanged()
{
    // The type and the index both come from the declaration, so a box without one keeps its line
    // as it is.
    if (!m_parent)
        return;
    changeText(boxLine(m_parent->m_type, index(), m_rect), false);
}

// QAnimations: list edits --------------------------------------------------

QAnimation* QAnimations::add(int number)
{
    if (!m_text)
        return nullptr;
    m_text->insert(headerText(number) + QLatin1Char('\n'));
    return m_anims.isEmpty() ? nullptr : m_anims.last();
}

// A row at or past the end appends. Otherwise the new header goes above the animation at that row
// and takes over its row number.
QAnimation* QAnimations::insert(unsigned int row, int number)
{
    if (row >= count())
        return add(number);
    m_text->insertBefore(m_anims.at(row), headerText(number) + QLatin1Char('\n'), false);
    return at(row);
}

void QAnimations::remove(unsigned int row)
{
    if (QAnimation* a = at(row))
        a->remove(true);
}

// Cuts the animation's text and puts it back elsewhere, so views see a removal followed by an
// insertion, and the bracket makes it one undo step.
void QAnimations::move(unsigned int from, unsigned int to)
{
    const unsigned int n = count();
    if (from >= n || to >= n || !m_text)
        return;
    ChangeBracket bracket(m_text);
    QElementTextCursor c = m_anims.at(from)->selectAll();
    const QString text = plainSelection(c);
    c.removeSelectedText();
    // `to` counts in the list after the removal. With five rows, moving 1 to 3 leaves the old rows
    // 0, 2, 3, 4; row 3 is then the old 4, and going above it lands on row 3. Moving to the last
    // row has no row to go above, hence -1.
    putBlock(m_text, text, to + 1 >= n ? -1 : m_anims.at(to)->startPosition());
}

void QAnimations::duplicate(unsigned int row, int number)
{
    QAnimation* a = at(row);
    if (!a)
        return;
    QString text = plainSelection(a->selectAll());
    if (number != -1)
        text.replace(QStringLiteral("[begin action %1]").arg(a->number()), headerText(number),
            Qt::CaseInsensitive);
    // The copy goes right below the original, above the next animation's header, or at the end of
    // the text when there is none.
    QTextElement* below = a->next(QTextAnimation | QTextGroupHeader, 0u);
    putBlock(m_text, text, below ? below->startPosition() : -1);
}

QString QAnimations::renumbered(const QString& block, int number)
{
    // The header as the reader takes it: '[', "begin", "action", a decimal
    // integer and ']', separated by any run of spaces, tabs or carriage
    // returns (needed between the words and before the number), letter case
    // aside; whatever follows the bracket stays.
    static const QRegularExpression header(
        QStringLiteral(
            "^[ \\t\\r]*\\[[ \\t\\r]*begin[ \\t\\r]+action[ \\t\\r]+-?[0-9]+[ \\t\\r]*\\]"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // Multiline matching lets the header stand below comment lines, and only the first one is
    // replaced. With 30, "; walk" followed by " [ BEGIN  action 20 ] ; x" keeps its first line and
    // gets "[Begin Action 30] ; x" as its second.
    const QRegularExpressionMatch m = header.match(block);
    if (!m.hasMatch())
        return block;
    QString out = block;
    return out.replace(m.capturedStart(), m.capturedLength(), headerText(number));
}

void QAnimations::copy(unsigned int row)
{
    // text() separates lines as a selection does (U+2029); other programs
    // would read that as one line.
    if (QAnimation* a = at(row))
        QGuiApplication::clipboard()->setText(
            a->text().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

// Inserts a placeholder header numbered 0 and then replaces that animation's text with the
// clipboard's, both in one undo step. A row past the end is brought back to the end. Returns
// false, with nothing changed, for an empty clipboard or without a document.
bool QAnimations::paste(unsigned int row)
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty() || !m_text)
        return false;
    const unsigned int position = m_anims.isEmpty() ? 0 : std::min(row, count());
    ChangeBracket bracket(m_text);
    if (QAnimation* a = insert(position, 0))
        a->setText(text);
    return true;
}

// Insertion sort by number. Rows 200, 0, 10 become 0, 200, 10 and then 0, 10, 200. The strict
// comparison keeps animations with equal numbers in their old order, and the outer bracket turns
// the separate moves into one undo step.
void QAnimations::autoOrganize()
{
    if (!m_text)
        return;
    ChangeBracket bracket(m_text);
    for (unsigned int i = 1; i < count(); ++i) {
        const int k = m_anims.at(i)->number();
        for (unsigned int j = 0; j < i; ++j) {
            if (m_anims.at(j)->number() > k) {
                move(i, j);
                break;
            }
        }
    }
}
