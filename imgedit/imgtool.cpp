/*
 * Implements the image editor's tools, which turn mouse and key events into edits of the active
 * layer, the selection or the canvas position. A press stores its positions in the base class and
 * a release ends it, so the press and release overrides call the base handlers to keep that state
 * right. Pens send presses and drags through draw, which moves the stored canvas position along;
 * except in the selection pen, it readies the canvas painter and calls doDraw. Tools that write
 * layer pixels call changing on the canvas first and emit layerChanged afterwards.
 */
#include "imgtool.h"

#include "render/palremapwid.h"
#include "render/renderwidget.h"

#include <QBoxLayout>
#include <QPainter>
#include <QSlider>

#include <cmath>
#include <cstdlib>
#include <utility>

QImageTool::QImageTool(QImageCanvas* canvas)
    : m_widget(new QWidget)
    , m_canvas(canvas)
{
}

QImageTool::~QImageTool()
{
    // The QPointer is null if the widget was already destroyed elsewhere, and deleting null does
    // nothing.
    delete m_widget.data();
}

bool QImageTool::keyPressed(Qt::KeyboardModifiers, int)
{
    return false;
}

void QImageTool::mousePressed(const QImageToolMouseEvent& e, QCursor&)
{
    m_pressed = true;
    m_pressPos = e.pos;
    m_pressCanvasPos = e.canvasPos;
}

void QImageTool::mouseReleased(const QImageToolMouseEvent&, QCursor&)
{
    m_pressed = false;
}

void QImageTool::mouseMoved(const QImageToolMouseEvent&, QCursor&)
{
}

void QImageTool::renderCursor(QPainter*, QPoint, double)
{
}

bool QImageTool::colorClicked(bool, uchar)
{
    return false;
}

// Must come before drawPlainLine and drawPlainRect, which take their colour from the painter's
// brush.
void QImageTool::setColor(QPainter* painter, const QColor& color)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(color));
}

void QImageTool::drawPlainLine(QPainter* painter, const QPoint& pos, const QSize& size)
{
    painter->fillRect(QRect(pos, size), painter->brush());
}

void QImageTool::drawPlainRect(QPainter* painter, const QRect& r)
{
    const int w = r.width();
    const int h = r.height();
    if (w <= 0 || h <= 0)
        return;
    // The left and right columns take the corners, and the top and bottom rows fill only the w - 2
    // pixels between them. A 4 x 3 rectangle gets 3 + 2 + 3 + 2 = 10 pixels, its whole border
    // without repeats; the width and height tests keep one-pixel sides from being drawn twice.
    drawPlainLine(painter, r.topLeft(), QSize(1, h));
    if (w > 2)
        drawPlainLine(painter, QPoint(r.left() + 1, r.top()), QSize(w - 2, 1));
    if (w > 1)
        drawPlainLine(painter, QPoint(r.right(), r.top()), QSize(1, h));
    if (w > 2 && h > 1)
        drawPlainLine(painter, QPoint(r.left() + 1, r.bottom()), QSize(w - 2, 1));
}

QImageLayer* QImageTool::visibleLayer() const
{
    QImageLayer* layer = m_canvas->activeLayer();
    return layer && layer->visible() ? layer : nullptr;
}

// ---- pens

QBasePenTool::QBasePenTool(QImageCanvas* canvas, bool recordsUndo)
    : QImageTool(canvas)
    , m_recordsUndo(recordsUndo)
{
    // The base constructor made a plain widget; the slider takes its place as the options widget,
    // so the base destructor frees it.
    delete m_widget.data();
    m_slider = new QSlider(Qt::Vertical);
    m_slider->setRange(1, 24);
    m_slider->setValue(1);
    m_slider->setFixedHeight(120);
    m_widget = m_slider.data();
}

int QBasePenTool::penSize() const
{
    return m_slider ? m_slider->value() : 1;
}

bool QBasePenTool::keyPressed(Qt::KeyboardModifiers, int key)
{
    if (!m_slider)
        return false;
    const int size = m_slider->value();
    // At either end of the 1 to 24 range the key is reported as unused.
    if (key == Qt::Key_Plus && size <= 23) {
        m_slider->setValue(size + 1);
        return true;
    }
    if (key == Qt::Key_Minus && size >= 2) {
        m_slider->setValue(size - 1);
        return true;
    }
    return false;
}

void QBasePenTool::mousePressed(const QImageToolMouseEvent& e, QCursor& cursor)
{
    QImageTool::mousePressed(e, cursor);
    QImageLayer* layer = visibleLayer();
    // The canvas hears of the change before the first pixel is drawn, and only on the press, so a
    // whole drag counts as one change.
    if (m_recordsUndo && layer)
        m_canvas->changing(layer);
    // Button and modifier are kept from the press for the whole stroke; they must be set before
    // draw, whose doDraw overrides read them.
    m_left = e.button == Qt::LeftButton;
    m_shift = e.modifiers.testFlag(Qt::ShiftModifier);
    if (layer)
        draw(e.canvasPos);
}

void QBasePenTool::mouseMoved(const QImageToolMouseEvent& e, QCursor& cursor)
{
    if (m_pressed && visibleLayer())
        draw(e.canvasPos);
    cursor = QCursor(Qt::BlankCursor);
}

void QBasePenTool::renderCursor(QPainter* painter, QPoint pos, double zoom)
{
    painter->setCompositionMode(QPainter::CompositionMode_Difference);
    // The frame lies one pixel outside the zoomed footprint, hence the 2 added. Size 3 at zoom 4
    // gives s = 14, so the corners are pos - 1 and pos + 12 around the 12 footprint pixels.
    const int s = roundHalfUp(penSize() * zoom + 2.0);
    setColor(painter, Qt::white);
    drawPlainRect(
        painter, QRect(QPoint(pos.x() - 1, pos.y() - 1), QPoint(pos.x() + s - 2, pos.y() + s - 2)));
}

void QBasePenTool::draw(const QPoint& p)
{
    QImagePainter* painter = m_canvas->painter();
    if (!painter)
        return;
    painter->setWidth(penSize());
    doDraw(p, painter);
    // From here on this holds the last drawn point, not the press, so the next move continues the
    // line from it. It must follow doDraw, which still compares p with the old value.
    m_pressCanvasPos = p;
    emit layerChanged();
}

void QBasePenTool::doDraw(const QPoint&, QImagePainter*)
{
}

// On a press the stored position equals p, so a single footprint is drawn; a drag to another pixel
// draws a line, leaving no gaps when the mouse moves fast.
void QBasePenTool::stroke(const QPoint& p, QImagePainter* painter)
{
    if (p != m_pressCanvasPos)
        painter->line(m_pressCanvasPos, p);
    else
        painter->point(p);
}

QPenTool::QPenTool(QImageCanvas* canvas)
    : QBasePenTool(canvas, true)
{
}

void QPenTool::doDraw(const QPoint& p, QImagePainter* painter)
{
    QImagePalette* pal = m_canvas->palette();
    painter->setColor(m_left ? pal->foreground() : pal->background());
    if (p != m_pressCanvasPos)
        painter->line(m_pressCanvasPos, p);
    else if (m_shift)
        painter->line(m_strokeEnd, p);
    else
        painter->point(p);
    m_strokeEnd = p;
}

QEraserTool::QEraserTool(QImageCanvas* canvas)
    : QBasePenTool(canvas, true)
{
}

void QEraserTool::doDraw(const QPoint& p, QImagePainter* painter)
{
    QImagePalette* pal = m_canvas->palette();
    // The left button erases whatever it covers; other buttons first set a foreground to
    // background remap. It is cleared after the stroke so that it does not carry over to later
    // drawing with this painter.
    if (!m_left)
        painter->setRemap(pal->foreground(), pal->background());
    painter->setColor(pal->background());
    stroke(p, painter);
    painter->clearRemap();
}

// The first of the palette's colours, null for a source without a table.
static QRGBA* colours(QImagePalette* palette)
{
    QRGBPal* table = palette->palette();
    return table ? *table : nullptr;
}

QReplaceTool::QReplaceTool(QImageCanvas* canvas)
    : QBasePenTool(canvas, true)
{
    // The slider moves into a container with the remap view above it.
    QWidget* box = new QWidget;
    box->setFixedHeight(200);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    m_remap = new QPalRemapWidget;
    m_remap->setFixedSize(24, 60);
    layout->addWidget(m_remap);
    layout->addWidget(m_slider.data());
    // The box now owns both the remap view and the slider, so deleting it frees the two and nulls
    // their QPointers.
    m_widget = box;
    if (QImagePalette* pal = canvas->palette()) {
        m_remap->palette = colours(pal);
        // Only the editor's own palette announces changes of its colours.
        if (pal->metaObject()->indexOfSignal("paletteChanged()") >= 0)
            connect(pal, SIGNAL(paletteChanged()), this, SLOT(palChanged()));
    }
}

void QReplaceTool::palChanged()
{
    if (!m_remap)
        return;
    // The table pointer is fetched again, not just repainted, so the view follows a palette that
    // now hands out another table.
    m_remap->palette = colours(m_canvas->palette());
    m_remap->repaint();
}

bool QReplaceTool::keyPressed(Qt::KeyboardModifiers modifiers, int key)
{
    // Plus and minus go to the pen size first; up and down then choose the remap row, stopping at
    // the first and last.
    if (QBasePenTool::keyPressed(modifiers, key))
        return true;
    if (!m_remap)
        return false;
    const uchar row = m_remap->currentRow();
    if (key == Qt::Key_Up && row > 0) {
        m_remap->setCurrentRow(uchar(row - 1));
        return true;
    }
    if (key == Qt::Key_Down && row < QPalRemapWidget::rowCount - 1) {
        m_remap->setCurrentRow(uchar(row + 1));
        return true;
    }
    return false;
}

void QReplaceTool::mousePressed(const QImageToolMouseEvent& e, QCursor& cursor)
{
    // A Shift press picks a colour into the current row and leaves the layer alone, so it must not
    // record a change. The flag is set before the base call because that call reads it.
    m_recordsUndo = !e.modifiers.testFlag(Qt::ShiftModifier);
    QBasePenTool::mousePressed(e, cursor);
}

// A left click replaces the row's source and a right click its target, keeping the other half.
// Both palette clicks and Shift picks on the canvas arrive here.
bool QReplaceTool::colorClicked(bool right, uchar index)
{
    if (!m_remap)
        return false;
    const uchar row = m_remap->currentRow();
    const uchar source = uchar(m_remap->source(row));
    const uchar target = uchar(m_remap->target(row));
    if (right)
        m_remap->setRow(row, source, index);
    else
        m_remap->setRow(row, index, target);
    m_remap->repaint();
    return true;
}

void QReplaceTool::doDraw(const QPoint& p, QImagePainter* painter)
{
    if (m_shift) {
        // Off the canvas there is no colour to pick.
        if (painter->image() && painter->image()->rect().contains(m_pressCanvasPos))
            colorClicked(!m_left, painter->color(m_pressCanvasPos));
        return;
    }
    if (!m_remap)
        return;
    // Every row is set before the one stroke. With a row of 5 to 9, the left button turns 5 into 9
    // and other buttons turn 9 into 5.
    for (int row = 0; row < QPalRemapWidget::rowCount; ++row) {
        const uchar source = uchar(m_remap->source(row));
        const uchar target = uchar(m_remap->target(row));
        if (m_left)
            painter->setRemap(source, target);
        else
            painter->setRemap(target, source);
    }
    stroke(p, painter);
    painter->clearRemap();
}

// Passes false for undo because it paints a mask, not the layer. The painter is given the address
// of m_mono, so m_mono must stay declared before m_maskPainter.
QPenSelTool::QPenSelTool(QImageCanvas* canvas)
    : QBasePenTool(canvas, false)
    , m_maskPainter(canvas->painter(QImageCanvasIndexed, &m_mono))
{
    // Set once: later code assigns new images to m_mask in place, so the address stays valid and
    // strokes land in the current mask.
    m_maskPainter->setImage(&m_mask);
}

QPenSelTool::~QPenSelTool()
{
    delete m_maskPainter;
}

void QPenSelTool::activated()
{
    m_mask = m_canvas->selection()->mask().copy();
}

// A left press turns the selection's queries off and the release does not restore them; this turns
// them back on when the tool is left.
void QPenSelTool::deactivated()
{
    m_canvas->selection()->enableQueries(true);
}

void QPenSelTool::mousePressed(const QImageToolMouseEvent& e, QCursor& cursor)
{
    const bool right = e.button == Qt::RightButton;
    m_canvas->selection()->enableQueries(right);
    m_maskPainter->setColor(right ? m_mono.background() : m_mono.foreground());
    // The selection may have been replaced (a new canvas size, a select
    // command) since the tool was activated: paint on its current mask, so
    // the mask never leaves the canvas size.
    m_mask = m_canvas->selection()->mask().copy();
    // Comes last because the base press draws at once, using the mask and colour set above.
    QBasePenTool::mousePressed(e, cursor);
}

// Replaces the base version, so doDraw is not used here. The stroke goes to the private mask, and
// the selection is then rebuilt from it at each step, so it follows the drag.
void QPenSelTool::draw(const QPoint& p)
{
    m_maskPainter->setWidth(penSize());
    stroke(p, m_maskPainter);
    m_pressCanvasPos = p;
    m_canvas->selection()->fromMask(m_mask);
    emit layerChanged();
}

// ---- canvas pan

void QCanvasMoveTool::mousePressed(const QImageToolMouseEvent& e, QCursor& cursor)
{
    QImageTool::mousePressed(e, cursor);
    cursor = QCursor(Qt::ClosedHandCursor);
    m_start = m_canvas->position();
}

void QCanvasMoveTool::mouseReleased(const QImageToolMouseEvent& e, QCursor& cursor)
{
    QImageTool::mouseReleased(e, cursor);
    cursor = QCursor(Qt::OpenHandCursor);
}

void QCanvasMoveTool::mouseMoved(const QImageToolMouseEvent& e, QCursor& cursor)
{
    if (m_pressed) {
        // Uses the view position, since the canvas pixel under the mouse shifts as the canvas
        // moves. The offset is measured from the press: a canvas at (10, 10), pressed at (100, 50)
        // and dragged to (130, 40), goes to (40, 0).
        m_canvas->setPosition(m_start + (e.pos - m_pressPos));
        cursor = QCursor(Qt::ClosedHandCursor);
    } else {
        cursor = QCursor(Qt::OpenHandCursor);
    }
}

// ---- selection move

void QSelMoveTool::lift()
{
    QImageLayer* layer = m_canvas->activeLayer();
    const QImage image = layer ? layer->image() : QImage();
    QImagePalette* pal = m_canvas->palette();
    const uint fill = m_canvas->format() == QImageCanvasRGBA ? pal->color(pal->background())
                                                             : uint(pal->background());
    m_base = m_canvas->selection()->filter(image, false, fill);
    m_piece = m_canvas->selection()->filter(image, true, fill);
    m_offset = QPoint(0, 0);
}

void QSelMoveTool::refreshLift()
{
    QImageLayer* layer = m_canvas->activeLayer();
    if (!layer)
        return;
    const QImage& image = layer->image();
    if (image.size() != m_base.size() || image.format() != m_base.format()
        || image.size() != m_piece.size() || image.format() != m_piece.format())
        lift();
}

void QSelMoveTool::activated()
{
    lift();
}

void QSelMoveTool::activeLayerChanged()
{
    lift();
}

bool QSelMoveTool::keyPressed(Qt::KeyboardModifiers, int key)
{
    QPoint step;
    switch (key) {
    case Qt::Key_Left:
        step = QPoint(-1, 0);
        break;
    case Qt::Key_Right:
        step = QPoint(1, 0);
        break;
    case Qt::Key_Up:
        step = QPoint(0, -1);
        break;
    case Qt::Key_Down:
        step = QPoint(0, 1);
        break;
    default:
        return false;
    }
    QImageLayer* layer = visibleLayer();
    if (!layer)
        return false;
    // Must precede the step, because a fresh lift resets the offset to zero.
    refreshLift();
    m_offset += step;
    m_canvas->changing(layer);
    moved(m_offset);
    return true;
}

void QSelMoveTool::mousePressed(const QImageToolMouseEvent& e, QCursor& cursor)
{
    QImageTool::mousePressed(e, cursor);
    if (QImageLayer* layer = visibleLayer()) {
        refreshLift();
        m_canvas->changing(layer);
    }
}

// Converts the distance from the press to canvas pixels: at zoom 4, 9 view pixels give 2 and 11
// give 3. Measuring from the press keeps rounding errors from adding up over a drag.
QPoint QSelMoveTool::dragDelta(const QImageToolMouseEvent& e) const
{
    const QPoint d = e.pos - m_pressPos;
    const double z = m_canvas->zoom();
    return QPoint(roundHalfUp(d.x() / z), roundHalfUp(d.y() / z));
}

void QSelMoveTool::mouseMoved(const QImageToolMouseEvent& e, QCursor& cursor)
{
    cursor = QCursor(Qt::SizeAllCursor);
    // m_offset stays unchanged during the drag; the release adds the final delta. From offset 3, a
    // drag of 5 shows the piece at 8, and 8 is then stored.
    if (m_pressed && visibleLayer())
        moved(m_offset + dragDelta(e));
}

void QSelMoveTool::mouseReleased(const QImageToolMouseEvent& e, QCursor& cursor)
{
    QImageTool::mouseReleased(e, cursor);
    if (visibleLayer())
        m_offset += dragDelta(e);
}

void QSelMoveTool::moved(QPoint off)
{
    QImageLayer* layer = m_canvas->activeLayer();
    if (!layer)
        return;
    QImage result = m_base.copy();
    if (result.format() != QImage::Format_Indexed8) {
        // The painter's scope ends before setImage, so painting on result is finished when the
        // layer receives it.
        QPainter p(&result);
        p.drawImage(off, m_piece);
    } else {
        QImagePalette* pal = m_canvas->palette();
        // QPainter cannot paint on indexed images, so the overlap is merged by hand. For a piece
        // 10 wide, offset 3 copies columns 0..6 to 3..9 and offset -3 copies 3..9 to 0..6. An
        // offset beyond the size makes a count negative and its loop does not run.
        const int rows = m_piece.height() - std::abs(off.y());
        const int cols = m_piece.width() - std::abs(off.x());
        const int sx = qMax(-off.x(), 0), sy = qMax(-off.y(), 0);
        const int dx = qMax(off.x(), 0), dy = qMax(off.y(), 0);
        for (int r = 0; r < rows; ++r) {
            const uchar* src = m_piece.constScanLine(sy + r) + sx;
            uchar* dst = result.scanLine(dy + r) + dx;
            for (int c = 0; c < cols; ++c) {
                const uint s = pal->color(src[c]);
                const int sa = int(s >> 24);
                if (sa == 0)
                    continue;
                if (sa == 255) {
                    // Opaque pixels keep their exact index, without a palette lookup that could
                    // settle on another entry of the same colour.
                    dst[c] = src[c];
                    continue;
                }
                const uint d = pal->color(dst[c]);
                // Any alpha from 1 to 254 gives the same half-and-half mix, rounded down: 100 with
                // 201 gives 100 + 50 = 150. The palette then supplies an index for the mixed
                // colour.
                auto mix = [](int dv, int sv) { return dv + ((sv - dv) >> 1); };
                const QColor m(mix(qRed(d), qRed(s)), mix(qGreen(d), qGreen(s)),
                    mix(qBlue(d), qBlue(s)), mix(qAlpha(d), qAlpha(s)));
                dst[c] = pal->index(m);
            }
        }
    }
    layer->setImage(result);
    emit layerChanged();
}

// ---- rectangle selection

QRect QRectSelTool::dragRect(QPoint a, QPoint b)
{
    int left = a.x(), right = b.x() - 1;
    int top = a.y(), bottom = b.y() - 1;
    if (right < left - 1)
        std::swap(left, right);
    if (bottom < top - 1)
        std::swap(top, bottom);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void QRectSelTool::mouseMoved(const QImageToolMouseEvent& e, QCursor& cursor)
{
    m_size = e.canvasPos - m_pressCanvasPos;
    cursor = QCursor(Qt::BlankCursor);
}

void QRectSelTool::mouseReleased(const QImageToolMouseEvent& e, QCursor& cursor)
{
    m_size = e.canvasPos - m_pressCanvasPos;
    QImageTool::mouseReleased(e, cursor);
    const QSize size = m_canvas->size();
    // Press and release on the same pixel select the whole canvas. Moving along one axis only is
    // not null and goes to dragRect.
    if (m_size.isNull())
        m_canvas->selection()->fromRect(QRect(0, 0, size.width(), size.height()));
    else
        m_canvas->selection()->fromRect(dragRect(m_pressCanvasPos, e.canvasPos));
    emit layerChanged();
}

// The centre pixel is left out, so the spot being pointed at stays visible between the four arms.
static void drawCross(QPainter* painter, QPoint pos)
{
    QImageTool::drawPlainLine(painter, QPoint(pos.x() - 5, pos.y()), QSize(5, 1));
    QImageTool::drawPlainLine(painter, QPoint(pos.x() + 1, pos.y()), QSize(5, 1));
    QImageTool::drawPlainLine(painter, QPoint(pos.x(), pos.y() - 5), QSize(1, 5));
    QImageTool::drawPlainLine(painter, QPoint(pos.x(), pos.y() + 1), QSize(1, 5));
}

void QRectSelTool::renderCursor(QPainter* painter, QPoint pos, double zoom)
{
    painter->setCompositionMode(QPainter::CompositionMode_Difference);
    setColor(painter, Qt::white);
    if (m_pressed) {
        // The press corner is worked back from the cursor: size (6, -2) at zoom 4 with the cursor
        // at (100, 100) gives (76, 108). qMin and qMax then order the corners for a drag in any
        // direction.
        const QPoint from(
            pos.x() - roundHalfUp(m_size.x() * zoom), pos.y() - roundHalfUp(m_size.y() * zoom));
        drawPlainRect(painter,
            QRect(QPoint(qMin(from.x(), pos.x()), qMin(from.y(), pos.y())),
                QPoint(qMax(from.x(), pos.x()), qMax(from.y(), pos.y()))));
    } else {
        drawCross(painter, pos);
    }
}

// ---- picker and bucket

void QPickerTool::mouseMoved(const QImageToolMouseEvent&, QCursor& cursor)
{
    cursor = QCursor(Qt::BlankCursor);
}

void QPickerTool::mouseReleased(const QImageToolMouseEvent& e, QCursor& cursor)
{
    QImageTool::mouseReleased(e, cursor);
    // Kept in a member because pick receives only the painter. The action runs on release but uses
    // the pixel that was pressed.
    m_button = e.button;
    // Off the canvas there is no colour to pick and nothing to fill.
    if (!QRect(QPoint(0, 0), m_canvas->size()).contains(m_pressCanvasPos))
        return;
    QImagePainter* painter = m_canvas->painter();
    if (painter && visibleLayer())
        pick(painter);
}

void QPickerTool::pick(QImagePainter* painter)
{
    const uchar index = painter->color(m_pressCanvasPos);
    if (m_button == Qt::LeftButton)
        m_canvas->palette()->setForeground(index);
    else if (m_button == Qt::RightButton)
        m_canvas->palette()->setBackground(index);
}

void QPickerTool::renderCursor(QPainter* painter, QPoint pos, double zoom)
{
    // Moves the cross by half a zoomed pixel, rounded down: 4 at zoom 8, 0 at zoom 1.
    const int half = int(std::floor(0.5 * zoom));
    painter->setCompositionMode(QPainter::CompositionMode_Difference);
    setColor(painter, Qt::white);
    drawCross(painter, pos + QPoint(half, half));
}

// Fills with the foreground whichever button was used. The active layer is not null here, since
// mouseReleased calls pick only with a visible layer.
void QFloodFillTool::pick(QImagePainter* painter)
{
    m_canvas->changing(m_canvas->activeLayer());
    painter->setColor(m_canvas->palette()->foreground());
    painter->floodFill(m_pressCanvasPos);
    emit layerChanged();
}
