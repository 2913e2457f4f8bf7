/*
 * Manages the layers of an image canvas: a list model holds them, and edits go onto one undo
 * stack. Layers are reference-counted, because a removed layer can live on in an undo record after
 * the list has let go of it. A layer that leaves the list through remove, or is destroyed, is
 * reported to layerGone, which clears the active layer and the painter's target if they point to
 * it. setFormat creates the shared painter, and painter() aims it at the active layer on each
 * call.
 */
#include "imgcanvas.h"

#include "foundation/prompt.h"
#include "imgpalette.h"
#include "imgundo.h"

#include <QCoreApplication>

// ---------------------------------------------------------------------------
// Layer

namespace {

// Counts layers from construction to destruction, so one held only by an undo record is still
// included.
int liveLayers = 0;

} // namespace

QImageLayer::QImageLayer(QImageCanvas* canvas)
    : m_canvas(canvas)
{
    ++liveLayers;
}

QImageLayer::~QImageLayer()
{
    --liveLayers;
    if (m_canvas)
        m_canvas->layerGone(this);
}

int QImageLayer::liveCount()
{
    return liveLayers;
}

void QImageLayer::release()
{
    if (--m_refs == 0)
        delete this;
}

// Gives -1 for a layer without a canvas and for one that is currently out of the list.
int QImageLayer::index() const
{
    return m_canvas ? m_canvas->layers()->indexOf(this) : -1;
}

void QImageLayer::setVisible(bool visible)
{
    m_visible = visible;
    if (m_canvas)
        emit m_canvas->layerChanged();
}

void QImageLayer::setName(const QString& name, bool undo)
{
    // The record takes the old name, so it must be built before the assignment. push also runs the
    // record's redo at once; assigning afterwards gives the new name the last word. Blend mode and
    // opacity follow the same order.
    if (undo && m_canvas)
        m_canvas->undoStack()->push(new ImageLayerName(this, m_name));
    m_name = name;
}

void QImageLayer::setBlendMode(QPainter::CompositionMode mode, bool undo)
{
    if (undo && m_canvas)
        m_canvas->undoStack()->push(new ImageLayerBlend(this, m_blend));
    m_blend = mode;
    if (m_canvas)
        emit m_canvas->layerChanged();
}

void QImageLayer::setOpacity(double opacity, bool undo)
{
    if (undo && m_canvas)
        m_canvas->undoStack()->push(new ImageLayerOpacity(this, m_opacity));
    m_opacity = opacity;
    if (m_canvas)
        emit m_canvas->layerChanged();
}

void QImageLayer::setImage(const QImage& image)
{
    m_image = image;
    // Drops the colour table and keeps the pixel indices. QImage detaches before the change, so
    // the caller's image keeps its table.
    m_image.setColorCount(0);
}

// Only prepares the painter and draws nothing; both settings stay in force on it afterwards.
void QImageLayer::render(QPainter* painter)
{
    painter->setCompositionMode(m_blend);
    painter->setOpacity(m_opacity);
}

// ---------------------------------------------------------------------------
// Layer list

QImageLayers::QImageLayers(QImageCanvas* canvas)
    : m_canvas(canvas)
{
}

QImageLayers::~QImageLayers()
{
    releaseAll();
}

void QImageLayers::releaseAll()
{
    // Each layer leaves the list before its release, since that may destroy it and call back into
    // the canvas. No model signals are sent here; removeAll adds them.
    while (!m_layers.isEmpty())
        m_layers.takeFirst()->release();
}

int QImageLayers::indexOf(const QImageLayer* layer) const
{
    return int(m_layers.indexOf(const_cast<QImageLayer*>(layer)));
}

int QImageLayers::rowCount(const QModelIndex&) const
{
    return count();
}

QVariant QImageLayers::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return QVariant();
    const QImageLayer* layer = m_layers.at(index.row());
    switch (role) {
    case Qt::CheckStateRole:
        return int(layer->visible() ? Qt::Checked : Qt::Unchecked);
    case Qt::DisplayRole:
    case Qt::EditRole:
        return layer->name();
    default:
        return QVariant();
    }
}

Qt::ItemFlags QImageLayers::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
}

bool QImageLayers::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= count())
        return false;
    QImageLayer* layer = m_layers.at(index.row());
    switch (role) {
    case Qt::EditRole:
        layer->setName(value.toString(), true);
        return true;
    case Qt::CheckStateRole: {
        // Only a full check shows the layer; a partial one hides it.
        const bool visible = value.toInt() == Qt::Checked;
        const bool changes = visible != layer->visible();
        layer->setVisible(visible);
        if (changes)
            emit changed();
        return true;
    }
    default:
        return false;
    }
}

void QImageLayers::add(QImageLayer* layer, bool undo)
{
    if (!layer)
        return;
    place(layer, 0, undo);
    if (undo)
        m_canvas->undoStack()->push(new RasterLayerAdd(m_canvas, layer));
    emit changed();
}

void QImageLayers::insert(QImageLayer* layer, int index, bool undo)
{
    if (!layer)
        return;
    // The record needs the row really used, not the one asked for: place turns 7 into 3 in a list
    // of three layers.
    index = place(layer, index, undo);
    if (undo)
        m_canvas->undoStack()->push(new RasterLayerInsert(m_canvas, layer, index));
    emit changed();
}

int QImageLayers::place(QImageLayer* layer, int index, bool undo)
{
    index = qBound(0, index, count());
    beginInsertRows(QModelIndex(), index, index);
    m_layers.insert(index, layer);
    endInsertRows();
    // A new layer comes with its creator's reference, which the list keeps;
    // a layer a record brings back gets one of the list's own.
    if (!undo)
        layer->addRef();
    return index;
}

void QImageLayers::remove(unsigned int index, bool undo)
{
    // The unsigned comparison also rejects a negative index, which arrives here as a huge number.
    if (index >= unsigned(count()))
        return;
    QImageLayer* layer = m_layers.at(index);
    beginRemoveRows(QModelIndex(), int(index), int(index));
    m_layers.removeAt(index);
    endRemoveRows();
    // Needed even though the destructor reports too: with an undo record holding the layer, the
    // destructor may not run for a long time.
    m_canvas->layerGone(layer);
    // The record takes its reference before the list lets go of its own.
    if (undo)
        m_canvas->undoStack()->push(new RasterLayerDel(m_canvas, layer, int(index)));
    layer->release();
    emit changed();
}

void QImageLayers::remove(QImageLayer* layer, bool undo)
{
    const int i = indexOf(layer);
    if (i >= 0)
        remove(unsigned(i), undo);
}

void QImageLayers::removeAll()
{
    // An empty list would announce the invalid row range 0 to -1.
    if (m_layers.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    // This removal cannot be undone. Clearing the stack destroys the records while the layers they
    // refer to are still in the list.
    m_canvas->undoStack()->clear();
    m_canvas->m_active = nullptr;
    releaseAll();
    endRemoveRows();
    emit changed();
}

// ---------------------------------------------------------------------------
// Canvas

QImageCanvas::QImageCanvas(QImagePalette* palette, QObject* parent)
    : QObject(parent)
    , m_palette(palette)
    , m_layers(this)
{
}

QImageCanvas::~QImageCanvas()
{
    // Both pointers are reset because layers destroyed below call layerGone, which reads them.
    delete m_painter;
    m_painter = nullptr;
    m_active = nullptr;
    // The records first: they release the layers that only they hold.
    m_undo.clear();
    m_layers.releaseAll();
}

void QImageCanvas::setPosition(QPoint position)
{
    m_position = position;
    emit positionChanged();
}

// Keeps the shorter side at least 50 pixels long on screen. A 200 x 100 canvas at zoom 0.1 would
// show 10 pixels of height, so it gets 50 / 100 = 0.5. A 4 x 4 canvas gets 12.5, above the usual
// limit of 10.
void QImageCanvas::setZoomLevel(double zoom)
{
    const double w = m_size.width(), h = m_size.height();
    const double m = qMin(w * zoom, h * zoom);
    // The lower bound comes first and wins over the upper one. A canvas
    // without area has no shorter side to keep visible.
    if (w > 0 && h > 0 && m < 50)
        m_zoom = m == w * zoom ? 50 / w : 50 / h;
    else
        m_zoom = zoom > 10 ? 10 : zoom;
    emit zoomChanged();
}

// The canvas keeps ownership, and setFormat deletes this painter when the format changes, so fetch
// it anew after that.
QImagePainter* QImageCanvas::painter()
{
    if (!m_active || !m_painter)
        return nullptr;
    m_painter->setImage(m_active->imagePtr());
    return m_painter;
}

// Makes a separate painter that the canvas does not keep, so the caller has to delete it. It is
// given this canvas's own selection.
QImagePainter* QImageCanvas::painter(QImageCanvasFormat format, QImagePalette* palette)
{
    return makePainter(format, palette);
}

QImagePainter* QImageCanvas::makePainter(QImageCanvasFormat format, QImagePalette* palette)
{
    if (format == QImageCanvasRGBA)
        return new QRGBAPainter(palette, &m_selection);
    return new QIndexPainter(palette, &m_selection);
}

// Call this before touching the pixels: the record is handed the image as it stands now.
void QImageCanvas::changing(QImageLayer* layer)
{
    if (layer)
        m_undo.push(new RasterLayerEdit(layer, layer->image()));
}

void QImageCanvas::layerGone(const QImageLayer* layer)
{
    if (m_active == layer)
        m_active = nullptr;
    // A tool that kept the painter must not draw on a layer out of the list.
    if (m_painter && m_painter->image() == &layer->image())
        m_painter->setImage(nullptr);
}

// The result is a pixel value in the canvas format: with background entry 3, an indexed canvas
// gets 3 itself and an RGBA one the colour stored there.
unsigned int QImageCanvas::backgroundFill() const
{
    if (!m_palette)
        return 0;
    const uchar bg = m_palette->background();
    return m_format == QImageCanvasRGBA ? m_palette->color(bg) : bg;
}

bool QImageCanvas::sizeAllowed(QSize size) const
{
    // 64-bit, because a product of two int sides may not fit an int: 50000 x 50000 is 2500000000.
    const qint64 w = size.width(), h = size.height();
    if (w <= maxScaledImageSide && h <= maxScaledImageSide && w * h <= maxScaledImagePixels)
        return true;
    QPrompt::warning(nullptr, QCoreApplication::translate("ImgEdit", "Image size"),
        QCoreApplication::translate(
            "ImgEdit", "The image cannot be made %1 x %2 pixels: it would be too large.")
            .arg(w)
            .arg(h));
    return false;
}

void QImageCanvas::setFormat(QImageCanvasFormat format, bool undo)
{
    if (undo) {
        // The macro gathers the format record and whatever the layers push while reformatting into
        // a single undo step.
        m_undo.beginMacro(QStringLiteral("setFormat"));
        m_undo.push(new ImageCanvasFormat(this, m_format));
    }
    // The painter class depends on the format, so this comparison has to come before m_format is
    // overwritten.
    if (format != m_format || !m_painter) {
        delete m_painter;
        m_painter = makePainter(format, m_palette);
    }
    m_format = format;
    // Without undo only the canvas's format and painter change; the layers' images are left as
    // they are.
    if (undo) {
        for (QImageLayer* layer : std::as_const(m_layers.m_layers))
            layer->reformat(format, m_palette);
        m_undo.endMacro();
    }
    emit formatChanged();
}

// The image is only read and stays the caller's. The returned pointer carries no reference to
// release, as the list has taken over the creator's.
QImageLayer* QImageCanvas::newRasterLayer(QImage* image)
{
    QImageLayer* layer = new QRasterLayer(this);
    if (image) {
        layer->setImage(image->format() == QImage::Format_Indexed8
                ? *image
                : image->convertToFormat(QImage::Format_ARGB32));
    } else {
        QImage blank(
            m_size, m_format == QImageCanvasRGBA ? QImage::Format_ARGB32 : QImage::Format_Indexed8);
        // QImage leaves new pixels uninitialised; zero means transparent in ARGB32 and entry 0 in
        // an indexed image. An empty canvas size yields a null image with nothing to fill.
        if (!blank.isNull())
            blank.fill(0);
        layer->setImage(blank);
    }
    m_layers.add(layer, true);
    return layer;
}
