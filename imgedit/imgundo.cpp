/*
 * Carries out undo and redo for changes to the image editor's layers and canvas. The records for
 * pixels, name, blend mode, opacity, size and format each hold one state and swap it with the live
 * one, so they must be created with the state from before the change. The records that add, insert
 * or delete a layer work on the canvas's layer list instead, and keep a reference to the layer
 * from construction to destruction.
 */
#include "imgundo.h"

void ImageUndoCommand::redo()
{
    if (m_first) {
        m_first = false;
        return;
    }
    doRedo();
}

// copy() gives the record pixels of its own, so later writes to the layer's image cannot reach
// them.
RasterLayerEdit::RasterLayerEdit(QImageLayer* layer, const QImage& image)
    : m_layer(layer)
    , m_image(image.copy())
{
}

void RasterLayerEdit::undo()
{
    // Saved before setImage() replaces it. With A stored and B live, undo leaves A live and B
    // stored; the next call swaps them back.
    const QImage live = m_layer->image().copy();
    m_layer->setImage(m_image);
    m_image = live;
}

ImageLayerName::ImageLayerName(QImageLayer* layer, const QString& name)
    : m_layer(layer)
    , m_name(name)
{
}

void ImageLayerName::undo()
{
    const QString live = m_layer->name();
    m_layer->setName(m_name, false);
    m_name = live;
}

ImageLayerBlend::ImageLayerBlend(QImageLayer* layer, QPainter::CompositionMode mode)
    : m_layer(layer)
    , m_mode(mode)
{
}

void ImageLayerBlend::undo()
{
    const QPainter::CompositionMode live = m_layer->blendMode();
    m_layer->setBlendMode(m_mode, false);
    m_mode = live;
}

ImageLayerOpacity::ImageLayerOpacity(QImageLayer* layer, double opacity)
    : m_layer(layer)
    , m_opacity(opacity)
{
}

void ImageLayerOpacity::undo()
{
    const double live = m_layer->opacity();
    m_layer->setOpacity(m_opacity, false);
    m_opacity = live;
}

ImageCanvasSize::ImageCanvasSize(QImageCanvas* canvas, QSize size)
    : m_canvas(canvas)
    , m_width(size.width())
    , m_height(size.height())
{
}

void ImageCanvasSize::undo()
{
    const QSize live = m_canvas->size();
    // With false as the last argument setSize() leaves the layers alone and does not use the
    // offset.
    m_canvas->setSize(QSize(m_width, m_height), QPoint(0, 0), false);
    m_width = live.width();
    m_height = live.height();
}

ImageCanvasFormat::ImageCanvasFormat(QImageCanvas* canvas, QImageCanvasFormat format)
    : m_canvas(canvas)
    , m_format(format)
{
}

void ImageCanvasFormat::undo()
{
    const QImageCanvasFormat live = m_canvas->format();
    m_canvas->setFormat(m_format, false);
    m_format = live;
}

RasterLayerAdd::RasterLayerAdd(QImageCanvas* canvas, QImageLayer* layer)
    : m_canvas(canvas)
    , m_layer(layer)
{
    m_layer->addRef();
}

RasterLayerAdd::~RasterLayerAdd()
{
    m_layer->release();
}

void RasterLayerAdd::undo()
{
    m_canvas->layers()->remove(m_layer, false);
}

void RasterLayerAdd::doRedo()
{
    m_canvas->layers()->add(m_layer, false);
}

RasterLayerInsert::RasterLayerInsert(QImageCanvas* canvas, QImageLayer* layer, int index)
    : m_canvas(canvas)
    , m_layer(layer)
    , m_index(index)
{
    m_layer->addRef();
}

RasterLayerInsert::~RasterLayerInsert()
{
    m_layer->release();
}

void RasterLayerInsert::undo()
{
    m_canvas->layers()->remove(m_layer, false);
}

void RasterLayerInsert::doRedo()
{
    m_canvas->layers()->insert(m_layer, m_index, false);
}

RasterLayerDel::RasterLayerDel(QImageCanvas* canvas, QImageLayer* layer, int index)
    : m_canvas(canvas)
    , m_layer(layer)
    , m_index(index)
{
    m_layer->addRef();
}

RasterLayerDel::~RasterLayerDel()
{
    m_layer->release();
}

void RasterLayerDel::undo()
{
    m_canvas->layers()->insert(m_layer, m_index, false);
}

void RasterLayerDel::doRedo()
{
    m_canvas->layers()->remove(m_layer, false);
}
