#include "sprrender.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool isDefault(QCollisionBoxType type)
{
    return (type & 2) != 0;
}

// The boxes that apply to a frame, Clsn1 then Clsn2. A type the frame does
// not declare, or declares empty, shows the default boxes of the nearest frame
// at or before it that has any; those are the earlier frame's own boxes, so
// editing them edits that frame.
void appendFrameBoxes(const QAnimationFrame* frame, QVector<QClsnEntry>& table)
{
    auto append = [&table](const QCollisionBoxes* boxes) {
        for (unsigned int i = 0; i < boxes->count(); ++i) {
            QClsnEntry e;
            e.box = boxes->at(i);
            table.append(e);
        }
    };
    const QAnimation* animation = frame->parent();
    for (QCollisionBoxType type : { QClsn1, QClsn2 }) {
        const QCollisionBoxes* own = frame->collisionBoxes(type);
        if (own && own->count() > 0) {
            append(own);
            continue;
        }
        const QCollisionBoxType fallback = QCollisionBoxType(type + 2);
        for (int i = int(frame->index()); i >= 0; --i) {
            const QAnimationFrame* f = animation ? animation->frameAt(uint(i)) : frame;
            const QCollisionBoxes* defaults = f ? f->collisionBoxes(fallback) : nullptr;
            if (defaults && defaults->count() > 0) {
                append(defaults);
                break;
            }
        }
    }
}

// The renderer's own grouped box writes: one edit block of the animation
// list, with the box-editing flag raised so that the animation editor
// refreshes the animation only and leaves the box table and selection alone.
class ClsnWrite
{
public:
    ClsnWrite(QAnimations* animations, bool& editing)
        : m_animations(animations)
        , m_editing(editing)
    {
        m_editing = true;
        if (m_animations)
            m_animations->beginChange();
    }
    ~ClsnWrite()
    {
        if (m_animations)
            m_animations->endChange();
        m_editing = false;
    }
    Q_DISABLE_COPY(ClsnWrite)

private:
    QAnimations* m_animations;
    bool& m_editing;
};

} // namespace

void QSprRender::clsnCreationMode(bool on, QCollisionBoxType type)
{
    m_clsnCreation = on;
    m_clsnCreationType = type;
    unselectCLSN();
}

void QSprRender::unselectCLSN()
{
    if (!m_clsnSelected)
        return;
    for (QClsnEntry& e : m_clsns)
        e.selected = false;
    m_hoveredClsn = -1;
    m_clsnSelected = false;
    update();
}

void QSprRender::updateCLSNs()
{
    m_clsns.clear();
    m_clsnSelected = false;
    if (m_frame)
        appendFrameBoxes(m_frame, m_clsns);
    // The hover survives a rebuild only while it still names an entry.
    if (m_hoveredClsn >= int(m_clsns.size()))
        m_hoveredClsn = -1;
}

void QSprRender::updateCLSNRects()
{
    // In double, clamped to the view's range: a box of a file may span the
    // whole int range, and its width alone does not fit an int.
    const double z = zoomFactor();
    const double cx = m_crossPos.x();
    const double cy = m_crossPos.y();
    for (QClsnEntry& e : m_clsns) {
        if (!e.box)
            continue;
        const QRect b = e.box->rect();
        const double left = std::trunc(double(b.left()) * z + cx);
        const double top = std::trunc(double(b.top()) * z + cy);
        const double right = left + std::trunc((double(b.right()) + 1 - double(b.left())) * z) - 1;
        const double bottom = top + std::trunc((double(b.bottom()) + 1 - double(b.top())) * z) - 1;
        e.rect = QRect(
            QPoint(viewPixel(left), viewPixel(top)), QPoint(viewPixel(right), viewPixel(bottom)));
    }
    if (m_clsnSelected)
        updateCLSNSizers();
}

void QSprRender::moveCLSNs(QPoint delta)
{
    if (!m_clsnSelected)
        return;
    const float z = zoomFactor();
    const QPoint ds(viewPixel(roundHalfUp(double(delta.x()) * z)),
        viewPixel(roundHalfUp(double(delta.y()) * z)));
    // Written at once: the arrow keys step one pixel at a time, so there is
    // no drag to wait for. All boxes of one step in one change, as a drag's
    // release writes them: one undo step and one report to the editors.
    {
        ClsnWrite write(m_animations, m_clsnEditing);
        for (QClsnEntry& e : m_clsns) {
            if (!e.selected || !e.box)
                continue;
            // A box at the end of the int range stops there.
            const QRect r = e.box->rect();
            e.box->setRect(
                QRect(saturatedAdd(r.topLeft(), delta), saturatedAdd(r.bottomRight(), delta)));
            e.rect
                = QRect(clampedView(e.rect.topLeft() + ds), clampedView(e.rect.bottomRight() + ds));
        }
    }
    for (QPoint& p : m_sizers)
        p = clampedView(p + ds);
    update();
}

void QSprRender::removeCLSNs()
{
    if (!m_clsnSelected)
        return;
    // Collected first: removing a line gives its element back to the pool.
    QVector<QCollisionBox*> doomed;
    for (int i = int(m_clsns.size()) - 1; i >= 0; --i)
        if (m_clsns.at(i).selected && m_clsns.at(i).box)
            doomed.append(m_clsns.at(i).box);
    {
        ClsnWrite write(m_animations, m_clsnEditing);
        for (QCollisionBox* box : doomed)
            box->remove(false);
    }
    m_clsnSelected = false;
    updateCLSNs();
    updatePos();
}

void QSprRender::changeCLSNType(bool toDefault)
{
    if (!m_clsnSelected)
        return;
    {
        ClsnWrite write(m_animations, m_clsnEditing);
        for (QClsnEntry& e : m_clsns) {
            if (!e.selected || !e.box)
                continue;
            QCollisionBoxes* declaration = e.box->parent();
            QAnimationFrame* frame = declaration ? declaration->parent() : nullptr;
            if (!frame)
                continue;
            const QRect rect = e.box->rect();
            const QCollisionBoxType type = declaration->clsnType();
            e.box->remove(false);
            // In the declaring frame, which for a default box may be an
            // earlier one than the frame shown.
            e.box = frame->insertBox(QCollisionBoxType(type ^ (toDefault ? 2 : 1)), rect);
        }
    }
    update();
}

bool QSprRender::copyCLSNs()
{
    if (!m_clsnSelected)
        return false;
    // Blocks in the order Clsn1Default, Clsn2Default, Clsn1, Clsn2; box
    // lines say Clsn1 or Clsn2 even under a default header.
    static const QCollisionBoxType order[4] = { QClsn1Default, QClsn2Default, QClsn1, QClsn2 };
    QString lines[4];
    int counts[4] = {};
    for (const QClsnEntry& e : m_clsns) {
        if (!e.selected || !e.box)
            continue;
        const QCollisionBoxType type = clsnType(e);
        const QRect r = e.box->rect();
        lines[type] += QStringLiteral("  Clsn%1[%2] = %3, %4, %5, %6\n")
                           .arg((type & 1) ? 2 : 1)
                           .arg(counts[type]++)
                           .arg(r.left())
                           .arg(r.top())
                           .arg(r.right())
                           .arg(r.bottom());
    }
    QString text;
    for (QCollisionBoxType type : order) {
        if (counts[type] == 0)
            continue;
        text += QStringLiteral("Clsn%1%2: %3\n")
                    .arg((type & 1) ? 2 : 1)
                    .arg(isDefault(type) ? QStringLiteral("Default") : QString())
                    .arg(counts[type]);
        text += lines[type];
    }
    // Only a box still being created is selected: there is nothing to copy,
    // and the clipboard keeps what the user put there.
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return true;
}

bool QSprRender::pasteCLSNs()
{
    if (!m_frame)
        return false;
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    // A whole animation starts with its "[Begin Action n]" header and also
    // holds Clsn lines: that is the editor's paste, not ours.
    if (!text.contains(QLatin1String("Clsn"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("begin"), Qt::CaseInsensitive))
        return false;
    m_clsnEditing = true;
    m_frame->insertBoxes(text);
    m_clsnEditing = false;
    m_clsnSelected = false;
    updateCLSNs();
    updatePos();
    return true;
}

bool QSprRender::hitTestCLSN(QPoint position, QRenderElement& element)
{
    if (m_renderMode != QRenderAnimation || m_clsns.isEmpty())
        return false;
    if (m_clsnSelected) {
        for (int i = 0; i < 8; ++i) {
            const QPoint& h = m_sizers[i];
            const QRect handle(int(h.x() - 4.0), int(h.y() - 4.0), 8, 8);
            if (handle.contains(position)) {
                element = QRenderElement(QElementSizerTopLeft + i);
                return true;
            }
        }
    }
    // Over overlapping boxes each call hands the hover on to the next box
    // under the point, so moving the mouse cycles through them.
    bool hoveredHit = false;
    for (int i = 0; i < int(m_clsns.size()); ++i) {
        const QClsnEntry& e = m_clsns.at(i);
        if (!e.box || !m_clsnVisible[clsnType(e)] || !e.rect.contains(position))
            continue;
        if (i != m_hoveredClsn) {
            m_hoveredClsn = i;
            element = QElementBox;
            return true;
        }
        hoveredHit = true;
    }
    if (hoveredHit) {
        element = QElementBox;
        return true;
    }
    return false;
}

void QSprRender::updateCLSNSizers()
{
    // Starting past the view's range, so that a selection anywhere within it,
    // however far off, gets its own bounds.
    int left = viewLimit + 1, top = viewLimit + 1, right = -viewLimit - 1, bottom = -viewLimit - 1;
    for (const QClsnEntry& e : m_clsns) {
        if (!e.selected)
            continue;
        left = std::min(left, e.rect.left());
        top = std::min(top, e.rect.top());
        right = std::max(right, e.rect.right());
        bottom = std::max(bottom, e.rect.bottom());
    }
    const int mx = left + (right - left) / 2;
    const int my = top + (bottom - top) / 2;
    m_sizers[0] = QPoint(left, top);
    m_sizers[1] = QPoint(mx, top);
    m_sizers[2] = QPoint(right, top);
    m_sizers[3] = QPoint(right, my);
    m_sizers[4] = QPoint(left, my);
    m_sizers[5] = QPoint(left, bottom);
    m_sizers[6] = QPoint(mx, bottom);
    m_sizers[7] = QPoint(right, bottom);
}

void QSprRender::sizeMoveCLSN(bool resize, QRenderElement handle, QPoint delta)
{
    // Only a drag calls this, so the drag has now changed something (the
    // pointer handler has said so already; the hook keeps it true by itself).
    m_moved = true;
    if (m_clsns.isEmpty())
        return;

    if (!resize) {
        for (QClsnEntry& e : m_clsns)
            if (e.selected)
                e.rect = QRect(clampedView(e.rect.topLeft() + delta),
                    clampedView(e.rect.bottomRight() + delta));
        for (QPoint& p : m_sizers)
            p = clampedView(p + delta);
        return;
    }

    const bool leftHandle = handle == QElementSizerTopLeft || handle == QElementSizerLeft
        || handle == QElementSizerBottomLeft;
    const bool topHandle = handle == QElementSizerTopLeft || handle == QElementSizerTop
        || handle == QElementSizerTopRight;
    const bool noX = handle == QElementSizerTop || handle == QElementSizerBottom;
    const bool noY = handle == QElementSizerRight || handle == QElementSizerLeft;
    const int dx = noX ? 0 : leftHandle ? -delta.x() : delta.x();
    const int dy = noY ? 0 : topHandle ? -delta.y() : delta.y();

    // The selection scales as a group about the edge opposite the handle. A
    // selection without width (or height) has no scale on that axis: the
    // boxes keep their place and size there.
    const int w = m_dragRight - m_dragLeft;
    const int h = m_dragBottom - m_dragTop;
    const bool scaleX = w != 0;
    const bool scaleY = h != 0;
    const double sx = scaleX ? double(dx + w) / double(w) : 1.0;
    const double sy = scaleY ? double(dy + h) / double(h) : 1.0;

    for (QClsnEntry& e : m_clsns) {
        if (!e.selected)
            continue;
        const QRect& s = e.start;
        int left = s.left(), right = s.right(), top = s.top(), bottom = s.bottom();
        // In double, clamped to the view's range: a tiny selection scaled
        // by a long drag grows past any int.
        if (scaleX) {
            double l = std::trunc((double(s.left()) - m_dragLeft) * sx + m_dragLeft);
            if (leftHandle)
                l -= dx;
            left = viewPixel(l);
            right
                = viewPixel(double(left) + std::trunc((double(s.right()) + 1 - s.left()) * sx) - 1);
        }
        if (scaleY) {
            double t = std::trunc((double(s.top()) - m_dragTop) * sy + m_dragTop);
            if (topHandle)
                t -= dy;
            top = viewPixel(t);
            bottom
                = viewPixel(double(top) + std::trunc((double(s.bottom()) + 1 - s.top()) * sy) - 1);
        }
        e.rect = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    if (!m_clsnCreation)
        updateCLSNSizers();
}

QRect QSprRender::adjustCLSN(QRect rect, float z) const
{
    const int left = std::min(rect.left(), rect.right());
    const int right = std::max(rect.left(), rect.right());
    const int top = std::min(rect.top(), rect.bottom());
    const int bottom = std::max(rect.top(), rect.bottom());
    const int w = roundHalfUp(float(right + 1 - left) / z);
    const int h = roundHalfUp(float(bottom + 1 - top) / z);
    const int x = roundHalfUp(float(left - m_crossPos.x()) / z);
    const int y = roundHalfUp(float(top - m_crossPos.y()) / z);
    return QRect(QPoint(x, y), QPoint(x + w - 1, y + h - 1));
}

void QSprRender::renderCLSNs(QPainter* painter, uchar thickness)
{
    if (m_renderMode != QRenderAnimation)
        return;
    const int t = thickness;
    painter->save();
    painter->setPen(Qt::NoPen);
    for (const QClsnEntry& e : m_clsns) {
        const QCollisionBoxType type = clsnType(e);
        if (!m_clsnVisible[type])
            continue;
        const QColor colour = clsnColor(type);
        // Corners in order, so that a box dragged past its opposite edge
        // shows what the release will write.
        const int l = std::min(e.rect.left(), e.rect.right());
        const int r = std::max(e.rect.left(), e.rect.right());
        const int t0 = std::min(e.rect.top(), e.rect.bottom());
        const int b = std::max(e.rect.top(), e.rect.bottom());
        if (e.selected)
            painter->fillRect(QRect(QPoint(l, t0), QPoint(r, b)),
                QBrush(colour, isDefault(type) ? Qt::FDiagPattern : Qt::BDiagPattern));
        // An outline t pixels thick, inside the rectangle.
        painter->setOpacity(m_clsnOpacity);
        const QBrush solid(colour);
        painter->fillRect(QRect(QPoint(l, t0), QPoint(l + t - 1, b)), solid);
        painter->fillRect(QRect(QPoint(l, t0), QPoint(r, t0 + t - 1)), solid);
        painter->fillRect(QRect(QPoint(r + 1 - t, t0), QPoint(r, b)), solid);
        painter->fillRect(QRect(QPoint(l, b + 1 - t), QPoint(r, b)), solid);
        painter->setOpacity(1);
    }
    if (m_clsnSelected && !(m_clsnCreation && m_pressed)) {
        painter->setPen(QPen(QBrush(Qt::gray), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
        for (const QPoint& p : m_sizers)
            painter->drawRect(QRect(p.x() - 4, p.y() - 4, 8, 8));
    }
    painter->restore();
}

void QSprRender::pressCLSN(Qt::KeyboardModifiers modifiers)
{
    m_pressed = true;
    m_moved = false;
    if (m_hoveredClsn < 0 || m_hoveredClsn >= int(m_clsns.size()))
        return;
    // Shift adds to the selection; pressing a selected box keeps the whole
    // selection so that it can be dragged.
    if (m_clsnSelected && !(modifiers & Qt::ShiftModifier) && !m_clsns.at(m_hoveredClsn).selected)
        for (QClsnEntry& e : m_clsns)
            e.selected = false;
    m_clsns[m_hoveredClsn].selected = true;
    m_clsnSelected = true;
    updateCLSNSizers();
    update();
}

void QSprRender::pressCLSNSizer()
{
    m_pressed = true;
    m_moved = false;
    for (QClsnEntry& e : m_clsns)
        if (e.selected)
            e.start = e.rect;
    m_dragLeft = m_sizers[0].x();
    m_dragTop = m_sizers[0].y();
    m_dragRight = m_sizers[7].x();
    m_dragBottom = m_sizers[7].y();
}

void QSprRender::createCLSN(QPoint position)
{
    m_pressed = true;
    m_moved = false;
    if (m_renderMode != QRenderAnimation || !m_frame) {
        // Nothing to draw a box on: the press is one on the view, as the hit
        // test in creation mode says.
        m_activeElement = QElementView;
        return;
    }
    // The following drag sizes the new box by its bottom-right corner.
    m_activeElement = QElementSizerBottomRight;
    if (m_clsnSelected)
        for (QClsnEntry& e : m_clsns)
            e.selected = false;

    // Boxes start on the zoomed pixel grid.
    int x = position.x();
    int y = position.y();
    const float z = zoomFactor();
    if (z > 1) {
        const int q = int(z);
        x -= x % q;
        y -= y % q;
    }
    m_dragLeft = x;
    m_dragTop = y;
    m_dragRight = x + 1;
    m_dragBottom = y + 1;

    QClsnEntry e;
    e.rect = QRect(QPoint(x, y), QPoint(x, y));
    e.start = e.rect;
    e.selected = true;
    m_clsns.append(e);
    m_hoveredClsn = int(m_clsns.size()) - 1;
    m_clsnSelected = true;
}

void QSprRender::releaseCLSN()
{
    m_pressed = false;
    const bool moved = std::exchange(m_moved, false);
    const float z = zoomFactor();

    if (m_clsnCreation) {
        // Only a box still being created is the creation's to finish.
        if (m_clsns.isEmpty() || m_clsns.last().box)
            return;
        const QRect r = m_clsns.last().rect;
        if (moved && m_frame && r.left() != r.right() && r.top() != r.bottom()) {
            // The entry stays without a box until the table is rebuilt; the
            // editor shows the frame again on the model's change, which may
            // already have happened when insertBox returns.
            m_frame->insertBox(m_clsnCreationType, adjustCLSN(r, z));
            return;
        }
        // Nothing to create: the new entry, the only one selected, goes.
        m_clsns.removeLast();
        m_hoveredClsn = -1;
        m_clsnSelected = false;
        return;
    }

    if (!moved)
        return;
    // Collected first, so that whatever answers the model's change finds the
    // table as it was.
    QVector<std::pair<QCollisionBox*, QRect>> writes;
    for (const QClsnEntry& e : m_clsns)
        if (e.selected && e.box)
            writes.append({ e.box, adjustCLSN(e.rect, z) });
    if (writes.isEmpty())
        return;
    // All boxes of one drag in one change: the AIR text is rewritten and
    // analysed once.
    ClsnWrite write(m_animations, m_clsnEditing);
    for (const auto& w : writes)
        w.first->setRect(w.second);
}

QCollisionBoxType QSprRender::clsnType(const QClsnEntry& entry) const
{
    return entry.box && entry.box->parent() ? entry.box->parent()->clsnType() : m_clsnCreationType;
}

QColor QSprRender::clsnColor(QCollisionBoxType type) const
{
    // Colours are kept in the order Clsn1, Clsn1Default, Clsn2, Clsn2Default.
    static const int slot[4] = { 0, 2, 1, 3 };
    return m_clsnColors[slot[type & 3]];
}
