#pragma once

#include "imgdraw.h"
#include "mugen/image_ops.h"

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUndoStack>

class QImageCanvas;
class QImagePalette;

// The pixel format of every layer of a canvas.
enum QImageCanvasFormat {
    // Indexed8 layers whose values index the canvas palette; the images carry
    // no colour table of their own.
    QImageCanvasIndexed = 0,
    // ARGB32 layers, not premultiplied.
    QImageCanvasRGBA = 1,
};

// One layer of a canvas, shared by the layer list and the undo records that
// can bring it back: each holder owns one reference, and the last release
// deletes the layer.
class QImageLayer
{
public:
    explicit QImageLayer(QImageCanvas* canvas);
    virtual ~QImageLayer();
    Q_DISABLE_COPY(QImageLayer)

    // Layers alive in the process, for tests that check nothing leaks or
    // dies early.
    static int liveCount();

    int refCount() const { return m_refs; }
    QImageCanvas* canvas() const { return m_canvas; }
    bool visible() const { return m_visible; }
    const QString& name() const { return m_name; }
    QPainter::CompositionMode blendMode() const { return m_blend; }
    double opacity() const { return m_opacity; }
    const QImage& image() const { return m_image; }
    // The image the painters draw on.
    QImage* imagePtr() { return &m_image; }

    void addRef() { ++m_refs; }
    void release();
    // The position in the canvas's list, -1 when out of it.
    int index() const;

    void setVisible(bool visible);
    void setName(const QString& name, bool undo);
    void setBlendMode(QPainter::CompositionMode mode, bool undo);
    void setOpacity(double opacity, bool undo);
    // The colour table goes: layer pixels always index the canvas palette.
    void setImage(const QImage& image);

    virtual QImageLayer* duplicate() const = 0;
    // Sets the painter's composition mode and opacity to the layer's.
    virtual void render(QPainter* painter);
    // Maps every index onto the nearest entry of the new palette; indexed
    // canvases only, and not undoable.
    virtual void changePalette(QRGBA (&oldPal)[256], QRGBA (&newPal)[256]) = 0;
    virtual void flip(bool horizontal, bool vertical) = 0;
    // The per-layer transforms record the layer's pixels and change them,
    // or do nothing when there is nothing to change (or it cannot be built).
    virtual void rotate(float angle, unsigned int fill, QImageResizeFilter filter) = 0;
    // Re-frames: the old pixels at offset, the rest fill. An offset whose x
    // is below -65535 centres the old image.
    virtual void resize(const QSize& size, QPoint offset, unsigned int fill) = 0;
    virtual void resize(const QSize& size, QImageResizeFilter filter) = 0;
    virtual void reformat(QImageCanvasFormat format, QImagePalette* palette) = 0;
    // The bounding rectangle of the content (see cropImageRect).
    virtual QRect cropRect() const = 0;

    // What the transforms would make of the image, without changing or
    // recording anything; null when it cannot be built. The canvas builds
    // every layer's result first, so that one that fails changes nothing.
    virtual QImage rotatedImage(
        float angle, unsigned int fill, QImageResizeFilter filter) const = 0;
    virtual QImage reframedImage(const QSize& size, QPoint offset, unsigned int fill) const = 0;
    virtual QImage scaledImage(const QSize& size, QImageResizeFilter filter) const = 0;

protected:
    int m_refs = 1;
    // The canvas may go first when a caller keeps a layer past it.
    QPointer<QImageCanvas> m_canvas;
    bool m_visible = true;
    QString m_name;
    QPainter::CompositionMode m_blend = QPainter::CompositionMode_SourceOver;
    double m_opacity = 1.0;
    QImage m_image;
};

// A layer whose pixels live in a QImage.
class QRasterLayer : public QImageLayer
{
public:
    using QImageLayer::QImageLayer;

    QImageLayer* duplicate() const override;
    void render(QPainter* painter) override;
    void changePalette(QRGBA (&oldPal)[256], QRGBA (&newPal)[256]) override;
    void flip(bool horizontal, bool vertical) override;
    void rotate(float angle, unsigned int fill, QImageResizeFilter filter) override;
    void resize(const QSize& size, QPoint offset, unsigned int fill) override;
    void resize(const QSize& size, QImageResizeFilter filter) override;
    void reformat(QImageCanvasFormat format, QImagePalette* palette) override;
    QRect cropRect() const override;

    QImage rotatedImage(float angle, unsigned int fill, QImageResizeFilter filter) const override;
    QImage reframedImage(const QSize& size, QPoint offset, unsigned int fill) const override;
    QImage scaledImage(const QSize& size, QImageResizeFilter filter) const override;
};

// The canvas's layers, top first: index 0 is drawn last, over the others,
// and new layers go there. Also the item model of the window's layer list
// (a check box for visibility, the name as text).
class QImageLayers : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit QImageLayers(QImageCanvas* canvas);
    ~QImageLayers() override;

    int count() const { return int(m_layers.size()); }
    QImageLayer* at(unsigned int index) const { return m_layers.at(index); }
    bool contains(QImageLayer* layer) const { return m_layers.contains(layer); }
    int indexOf(const QImageLayer* layer) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // With undo the list takes over the caller's reference and the record
    // takes one more; without (the records' own undo and redo) the list takes
    // a new one.
    void add(QImageLayer* layer, bool undo);
    void insert(QImageLayer* layer, int index, bool undo);
    void remove(unsigned int index, bool undo);
    void remove(QImageLayer* layer, bool undo);
    // Empties the list and the undo stack (which may hold the only
    // references to layers out of the list). An empty list keeps the stack.
    void removeAll();

signals:
    void changed();

private:
    friend class QImageCanvas;
    // Lets go of every layer without telling views: the canvas is going.
    void releaseAll();
    // Puts the layer in at the index (clamped to the list) and returns it.
    int place(QImageLayer* layer, int index, bool undo);

    QImageCanvas* m_canvas;
    QList<QImageLayer*> m_layers;
};

// The image editor's document: equal-size layers in one format, one palette,
// one selection, the painter the tools draw through, the view's position and
// zoom, and the undo stack every change goes on.
class QImageCanvas : public QObject
{
    Q_OBJECT

public:
    explicit QImageCanvas(QImagePalette* palette, QObject* parent = nullptr);
    ~QImageCanvas() override;

    QImagePalette* palette() const { return m_palette; }
    QImageSelection* selection() { return &m_selection; }
    QImageLayers* layers() { return &m_layers; }
    QImageLayer* activeLayer() const { return m_active; }
    QPoint position() const { return m_position; }
    QSize size() const { return m_size; }
    double zoom() const { return m_zoom; }
    QImageCanvasFormat format() const { return m_format; }
    QUndoStack* undoStack() { return &m_undo; }

    void setPosition(QPoint position);
    // Clamped: the shorter side never below 50 screen pixels, then at most
    // 10 times. Always emits zoomChanged().
    void setZoomLevel(double zoom);
    // Holds no reference: the canvas forgets a layer that leaves the list or
    // dies.
    void setActiveLayer(QImageLayer* layer) { m_active = layer; }

    // The canvas painter aimed at the active layer's image; null without an
    // active layer or before the first setFormat.
    QImagePainter* painter();
    // A new painter for the caller to own, clipped by this selection.
    QImagePainter* painter(QImageCanvasFormat format, QImagePalette* palette);
    // Records the layer's pixels before they change.
    void changing(QImageLayer* layer);

    void setFormat(QImageCanvasFormat format, bool undo);
    // Without undo only the size and the selection change (the layers are
    // the records' business). With undo every layer is re-framed at offset;
    // false, with nothing changed, when the size is empty or too large or a
    // layer cannot be re-framed.
    bool setSize(QSize size, QPoint offset, bool undo);
    // Scales every layer; false, with nothing changed, as setSize.
    bool resize(QSize size, QImageResizeFilter filter);
    void flip(bool horizontal, bool vertical);
    // Shrinks the canvas to the union of the layers' content and returns the
    // offset applied; (0, 0) and no change when there is no content.
    QPoint crop();
    // Rotates every layer (radians) and fits the canvas to the result; false,
    // with nothing changed, when the result would be empty or too large.
    bool rotate(float angle, QImageResizeFilter filter);
    // The visible layers flattened into one image of the canvas size and
    // format; name, when given, receives the bottom-most visible layer's.
    QImage mergeLayers(QString* name);

    // A new layer on top, with an undo record: the image (made ARGB32 unless
    // it is Indexed8), or a blank one of the canvas size and format.
    QImageLayer* newRasterLayer(QImage* image);

    // False, after telling the user, for a canvas too large to build. The
    // window asks first where a refusal would come after other changes.
    bool sizeAllowed(QSize size) const;

signals:
    void positionChanged();
    void sizeChanged();
    void formatChanged();
    void zoomChanged();
    void layerChanged();

private:
    friend class QImageLayer;
    friend class QImageLayers;

    // The fill of uncovered pixels: the background index, or its colour.
    unsigned int backgroundFill() const;
    // Every layer's image re-framed to the size (null where the size is
    // already right); false when one cannot be built.
    bool reframedImages(QSize size, QPoint offset, QList<QImage>& images) const;
    // A size step ("setSize", or "resize" for scaling): size record, new
    // size and selection, then the layers' new images with their pixel
    // records.
    void applySize(QSize size, const QList<QImage>& images,
                   const QString& macro = QStringLiteral("setSize"));
    void applyImages(const QList<QImage>& images);
    QImagePainter* makePainter(QImageCanvasFormat format, QImagePalette* palette);
    void layerGone(const QImageLayer* layer);

    QImagePalette* m_palette;
    QImageSelection m_selection;
    QImagePainter* m_painter = nullptr;
    QImageLayers m_layers;
    QImageLayer* m_active = nullptr;
    QPoint m_position;
    QSize m_size = QSize(0, 0);
    double m_zoom = 1.0;
    QImageCanvasFormat m_format = QImageCanvasRGBA;
    QUndoStack m_undo;
};
