#pragma once

#include "imgcanvas.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QUndoCommand>

// The base of the image editor's undo records. The operation that pushes a
// record has made (or is making) the change itself, so the first redo, run by
// the push, does nothing. Records carry no text and never merge.
class ImageUndoCommand : public QUndoCommand
{
public:
    ImageUndoCommand() = default;

    void redo() final;
    int id() const override { return -1; }
    bool mergeWith(const QUndoCommand*) override { return false; }

protected:
    virtual void doRedo() = 0;

private:
    bool m_first = true;
};

// The swap records: undo writes the stored state back through the owner's
// setter (never recording) and keeps the state it replaced, so redo is the
// same call.

// A layer's pixels. Holds no reference: every record that later takes the
// layer out of the list lies above this one and is undone first.
class RasterLayerEdit : public ImageUndoCommand
{
public:
    RasterLayerEdit(QImageLayer* layer, const QImage& image);
    void undo() override;

protected:
    void doRedo() override { undo(); }

private:
    QImageLayer* m_layer;
    QImage m_image;
};

class ImageLayerName : public ImageUndoCommand
{
public:
    ImageLayerName(QImageLayer* layer, const QString& name);
    void undo() override;

protected:
    void doRedo() override { undo(); }

private:
    QImageLayer* m_layer;
    QString m_name;
};

class ImageLayerBlend : public ImageUndoCommand
{
public:
    ImageLayerBlend(QImageLayer* layer, QPainter::CompositionMode mode);
    void undo() override;

protected:
    void doRedo() override { undo(); }

private:
    QImageLayer* m_layer;
    QPainter::CompositionMode m_mode;
};

class ImageLayerOpacity : public ImageUndoCommand
{
public:
    ImageLayerOpacity(QImageLayer* layer, double opacity);
    void undo() override;

protected:
    void doRedo() override { undo(); }

private:
    QImageLayer* m_layer;
    double m_opacity;
};

// The canvas size only; the layers' pixels come back through the pixel
// records of the same macro.
class ImageCanvasSize : public ImageUndoCommand
{
public:
    ImageCanvasSize(QImageCanvas* canvas, QSize size);
    void undo() override;

protected:
    void doRedo() override { undo(); }

private:
    QImageCanvas* m_canvas;
    int m_width;
    int m_height;
};

class ImageCanvasFormat : public ImageUndoCommand
{
public:
    ImageCanvasFormat(QImageCanvas* canvas, QImageCanvasFormat format);
    void undo() override;

protected:
    void doRedo() override { undo(); }

private:
    QImageCanvas* m_canvas;
    QImageCanvasFormat m_format;
};

// The layer records hold a reference for their whole life, so that a layer
// out of the list lives as long as a record can bring it back.
class RasterLayerAdd : public ImageUndoCommand
{
public:
    RasterLayerAdd(QImageCanvas* canvas, QImageLayer* layer);
    ~RasterLayerAdd() override;
    void undo() override;

protected:
    void doRedo() override;

private:
    QImageCanvas* m_canvas;
    QImageLayer* m_layer;
};

// Undo takes out this record's own layer, whatever row it has come to.
class RasterLayerInsert : public ImageUndoCommand
{
public:
    RasterLayerInsert(QImageCanvas* canvas, QImageLayer* layer, int index);
    ~RasterLayerInsert() override;
    void undo() override;

protected:
    void doRedo() override;

private:
    QImageCanvas* m_canvas;
    QImageLayer* m_layer;
    int m_index;
};

// Undo puts the layer back at the row it was removed from, so that undoing
// several removals restores the order.
class RasterLayerDel : public ImageUndoCommand
{
public:
    RasterLayerDel(QImageCanvas* canvas, QImageLayer* layer, int index);
    ~RasterLayerDel() override;
    void undo() override;

protected:
    void doRedo() override;

private:
    QImageCanvas* m_canvas;
    QImageLayer* m_layer;
    int m_index;
};
