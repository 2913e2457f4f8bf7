// The window's commands on the picture already loaded: undo and redo, the
// clipboard, the view, the selection, the image commands and the layer
// dock's blend and opacity controls.

#include "imgedit.h"

#include "imgeditdlgs.h"
#include "imgeditpal.h"
#include "imgrender.h"
#include "render/renderwidget.h"
#include "ui_imgedit.h"

#include <QApplication>
#include <QClipboard>

#include <cstring>

namespace {

// imgRotate multiplies the dialog's angle by this before calling the canvas, whose rotation works
// in radians: 90 becomes about 1.5708.
constexpr double degreesToRadians = 0.017453292519943295;

// The centring offset of the canvas's re-framing operations.
const QPoint centred(-65536, 0);

} // namespace

// An undone step can bring layers back or take them away, so the stack moves first, the view is
// told next, and followSelection settles the active layer last, when the list has its final rows.
// editRedo keeps the same order.
void ImgEdit::editUndo()
{
    canvas()->undoStack()->undo();
    render->layerChanged();
    followSelection();
}

void ImgEdit::editRedo()
{
    canvas()->undoStack()->redo();
    render->layerChanged();
    followSelection();
}

// ---------------------------------------------------------------------------
// Clipboard

QImageLayer* ImgEdit::visibleActiveLayer() const
{
    // Null stands both for no active layer and for a hidden one, so callers need a single test.
    QImageLayer* layer = canvas()->activeLayer();
    return layer && layer->visible() ? layer : nullptr;
}

uint ImgEdit::backgroundValue() const
{
    const uchar bg = palette->background();
    // A pixel of an indexed canvas is itself a palette entry number, so the number serves as the
    // fill; an RGBA pixel needs the entry's colour.
    return canvas()->format() == QImageCanvasRGBA ? palette->color(bg) : uint(bg);
}

QImage ImgEdit::clipboardImage(const QImageLayer* layer) const
{
    // The flag picks the side of the mask: true keeps the selected pixels, while editCut passes
    // false to keep the others. The pixels left out take the background value.
    QImage image = canvas()->selection()->filter(layer->image(), true, backgroundValue());
    // Other programs see the editor palette's colours.
    if (image.depth() == 8)
        image.setColorTable(palette->toRgbPal());
    return image;
}

void ImgEdit::editCopy()
{
    if (const QImageLayer* layer = visibleActiveLayer())
        QApplication::clipboard()->setImage(clipboardImage(layer), QClipboard::Clipboard);
}

void ImgEdit::editCut()
{
    QImageLayer* layer = visibleActiveLayer();
    if (!layer)
        return;
    // Both halves are taken from the layer before it is touched; filtering after setImage would
    // find the selected pixels already replaced by background.
    const QImage cut = clipboardImage(layer);
    const QImage rest
        = canvas()->selection()->filter(layer->image(), false, backgroundValue());
    // Must come before setImage, while the layer still holds its old pixels.
    canvas()->changing(layer);
    layer->setImage(rest);
    render->layerChanged();
    QApplication::clipboard()->setImage(cut, QClipboard::Clipboard);
}

void ImgEdit::editPaste()
{
    // The count before the paste: the first pasted layer of a one-layer
    // picture is "Layer 1".
    const QString name = tr("Layer %1").arg(canvas()->layers()->count());
    newImgLayer(QApplication::clipboard()->image(QClipboard::Clipboard), name);
    // Checking an action from code does not emit its triggered signal, so toolChanged is called
    // directly as well.
    toolSelMove->setChecked(true);
    toolChanged(toolSelMove);
    makeRowCurrent(0);
    followSelection();
}

void ImgEdit::newImgLayer(QImage image, QString name)
{
    if (image.isNull())
        return;
    // The steps below depend on their order: the canvas grows first, since its size decides the
    // frame; then the format is converted, since framing copies raw bytes between images of one
    // format.
    QImageCanvas* c = canvas();
    QSize size = c->size();
    // A canvas too large to build is refused before anything is recorded.
    const bool grow = image.width() > size.width() || image.height() > size.height();
    if (grow && !c->sizeAllowed(image.size()))
        return;
    // Opened only after the early returns, so that every beginMacro meets its endMacro. Growing
    // the canvas and adding the layer then undo together.
    c->undoStack()->beginMacro(QStringLiteral("paste"));
    // `size` changes only if the canvas accepted the new one; otherwise the framing below clips
    // the image to the old size.
    if (grow && c->setSize(image.size(), centred, true))
        size = image.size();
    if (c->format() == QImageCanvasRGBA) {
        if (image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
    } else if (image.format() != QImage::Format_Indexed8) {
        // Passing the editor palette as the table makes the resulting indices refer to its
        // entries. An image that is already Indexed8 keeps its indices as they are.
        image = image.convertToFormat(QImage::Format_Indexed8, palette->toRgbPal(), Qt::AutoColor);
    }
    if (image.size() != size) {
        QImage framed(size, image.format());
        if (!framed.isNull()) {
            // A new QImage has uninitialised pixels. Zero means transparent black in ARGB32 and
            // entry 0 in an indexed image.
            std::memset(framed.bits(), 0, size_t(framed.sizeInBytes()));
            // Clipped to the layer: the canvas may not have grown.
            const int bytes = image.depth() / 8;
            const int rows = qMin(image.height(), size.height());
            // Bytes per row, without the padding of the scan lines. A 100x50 ARGB32 image on a
            // 320x240 canvas has 50 rows of 400 bytes copied into the top-left corner.
            const size_t span = size_t(qMin(image.width(), size.width()) * bytes);
            for (int y = 0; y < rows; ++y)
                std::memcpy(framed.scanLine(y), image.constScanLine(y), span);
        }
        image = framed;
    }
    c->newRasterLayer(&image)->setName(name, false);
    c->undoStack()->endMacro();
}

// ---------------------------------------------------------------------------
// View

void ImgEdit::viewOrig(bool checked)
{
    render->setVisibility(checked, true);
}

void ImgEdit::viewCenter()
{
    render->centralizeCanvas();
}

void ImgEdit::viewZoomActual()
{
    canvas()->setZoomLevel(1.0);
}

void ImgEdit::viewZoomOut()
{
    canvas()->setZoomLevel(canvas()->zoom() * 0.5);
}

void ImgEdit::viewZoomIn()
{
    canvas()->setZoomLevel(canvas()->zoom() * 2);
}

// ---------------------------------------------------------------------------
// Selection (not recorded for undo)

void ImgEdit::selAll()
{
    const QSize size = canvas()->size();
    canvas()->selection()->fromRect(QRect(0, 0, size.width(), size.height()));
    render->layerChanged();
}

void ImgEdit::selNone()
{
    canvas()->selection()->fromRect(QRect());
    render->layerChanged();
}

void ImgEdit::selInv()
{
    // A copy keeps the mask's two-entry colour table, which the view draws
    // the overlay with.
    QImage mask = canvas()->selection()->mask().copy();
    // The mask holds one byte per pixel. Any nonzero value counts as selected and becomes 0, and 0
    // becomes 1, so the result stays within the two-entry table.
    for (int y = 0; y < mask.height(); ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            row[x] = row[x] == 0 ? 1 : 0;
    }
    canvas()->selection()->fromMask(mask);
    render->layerChanged();
}

// ---------------------------------------------------------------------------
// Image

void ImgEdit::imgProps()
{
    QImageCanvas* c = canvas();
    const std::optional<ImgInfo> info
        = QImgEditDialogs::instance()->imgInfo(this, int(c->format()), c->size());
    if (!info)
        return;
    const QSize size(info->width, info->height);
    // Refused before the format changes or the axis moves.
    if (size.isEmpty() || !c->sizeAllowed(size))
        return;
    // Half the growth on each side: 320x240 to 400x300 gives (40, 30). The right shift rounds
    // down, so losing one column gives -1, where a division would give 0.
    const QPoint shift(
        (size.width() - c->size().width()) >> 1, (size.height() - c->size().height()) >> 1);
    // The axis and the pixels get the same shift, which keeps the axis on the same spot of the
    // picture.
    axis += shift;
    c->undoStack()->beginMacro(QStringLiteral("properties"));
    c->setFormat(
        info->format == QImage::Format_Indexed8 ? QImageCanvasIndexed : QImageCanvasRGBA, true);
    c->setSize(size, shift, true);
    c->undoStack()->endMacro();
    followSelection();
}

void ImgEdit::imgSize()
{
    QImageCanvas* c = canvas();
    // Read before the resize, because the ratios below need the former sides.
    const QSize old = c->size();
    const std::optional<ImgResizeInfo> info = QImgEditDialogs::instance()->imgResize(this, old);
    if (!info)
        return;
    const QSize size(info->width, info->height);
    // A refused resize leaves the axis alone.
    if (!c->resize(size, info->filter))
        return;
    // A side that had no pixels has no ratio to scale by.
    if (old.width() > 0)
        axis.setX(int(axis.x() * (double(size.width()) / old.width())));
    // Each side scales by its own ratio and the fraction is dropped: y 101 with the height going
    // from 240 to 120 gives 50.
    if (old.height() > 0)
        axis.setY(int(axis.y() * (double(size.height()) / old.height())));
}

void ImgEdit::imgRotate()
{
    const std::optional<RotImgInfo> info = QImgEditDialogs::instance()->rotImg(this);
    if (!info)
        return;
    canvas()->rotate(float(info->angle * degreesToRadians), info->filter);
    render->setActiveLayer(canvas()->activeLayer());
}

void ImgEdit::flip(bool horizontal)
{
    // Mirrors the axis as a pixel position, hence the -1: on a width of 320, x 0 becomes 319 and
    // 319 becomes 0, so a second flip restores it.
    const QSize size = canvas()->size();
    if (horizontal)
        axis.setX(size.width() - 1 - axis.x());
    else
        axis.setY(size.height() - 1 - axis.y());
    canvas()->flip(horizontal, !horizontal);
    render->setActiveLayer(canvas()->activeLayer());
}

void ImgEdit::imgFlipH()
{
    flip(true);
}

void ImgEdit::imgFlipV()
{
    flip(false);
}

void ImgEdit::imgCrop()
{
    // The crop returns the offset that carries the axis along with the remaining pixels.
    axis += canvas()->crop();
    render->setActiveLayer(canvas()->activeLayer());
}

// ---------------------------------------------------------------------------
// Layer dock controls

void ImgEdit::fmtChanged()
{
    // Blend modes and opacities play no part on an indexed canvas.
    const bool rgba = canvas()->format() == QImageCanvasRGBA;
    ui->blending->setVisible(rgba);
    ui->opacity->setVisible(rgba);
}

void ImgEdit::layerBlending(int index)
{
    // -1 comes while the items are refilled.
    QImageLayer* layer = canvas()->activeLayer();
    // The upper bound is the last item blendMode knows. While uiReady is false, changes of the
    // control leave the layer untouched.
    if (!uiReady || !layer || index < 0 || index > 12)
        return;
    layer->setBlendMode(blendMode(index), true);
    renderWidget->repaint();
}

void ImgEdit::layerOpacity(int value)
{
    QImageLayer* layer = canvas()->activeLayer();
    if (!uiReady || !layer)
        return;
    // The control counts in percent and the layer in fractions: 75 becomes 0.75.
    layer->setOpacity(value / 100.0, true);
    renderWidget->repaint();
}
