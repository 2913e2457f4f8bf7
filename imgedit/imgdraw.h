#pragma once

#include <QImage>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>

class QImagePalette;
class QPainter;

// The canvas's selection: an 8-bit mask of the canvas size, 1 for a selected
// pixel and 0 for an unselected one. Its two-entry colour table (0 dim black,
// 1 clear white) lets the view draw the mask as a dimming overlay as it is.
class QImageSelection
{
public:
    QImageSelection() = default;

    bool queries() const { return m_queries; }
    const QImage& mask() const { return m_mask; }

    // A size change always selects everything.
    void setSize(const QSize& size);
    void fromMask(const QImage& mask) { m_mask = mask; }
    // Selects the part of the rectangle that lies on the mask; a null
    // rectangle selects nothing.
    void fromRect(const QRect& rect);
    void enableQueries(bool on) { m_queries = on; }

    // Whether a pixel may be drawn: never outside the mask; with queries off
    // anywhere inside it, else where the mask is selected.
    bool clipQuery(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_mask.width() || y >= m_mask.height())
            return false;
        return !m_queries || m_mask.constScanLine(y)[x] > 0;
    }

    // A copy of the image with value written over the unselected pixels
    // (inside true, keeping the selected part) or over the selected ones
    // (inside false). An image of another size comes back unchanged.
    QImage filter(const QImage& image, bool inside, unsigned int value) const;
    void render(QPainter* painter) const;

private:
    // Drawing starts restricted to the selection, as normal editing expects.
    bool m_queries = true;
    QImage m_mask;
};

// Draws single pixels into one image in the canvas's format: a square pen of
// the given width, lines and flood fills, clipped by the selection, with an
// optional remap table that limits a stroke to some indices and replaces them.
class QImagePainter
{
public:
    QImagePainter(QImagePalette* palette, QImageSelection* selection);
    virtual ~QImagePainter();
    Q_DISABLE_COPY(QImagePainter)

    QImagePalette* palette() const { return m_palette; }
    QImageSelection* selection() const { return m_selection; }
    QImage* image() const { return m_image; }
    // The value setPixel writes while the remap table is empty.
    unsigned int colorValue() const { return m_color; }
    int width() const { return m_width; }
    const QMap<uchar, uchar>& remap() const { return m_remap; }

    void setWidth(int width) { m_width = width; }
    void setImage(QImage* image) { m_image = image; }
    void setRemap(uchar from, uchar to) { m_remap[from] = to; }
    void clearRemap() { m_remap.clear(); }

    virtual void setColor(uchar index) = 0;
    // The palette index of a pixel.
    virtual uchar color(const QPoint& p) = 0;
    // The pen: a width x width square whose top-left corner is p.
    virtual void point(const QPoint& p);
    virtual void line(const QPoint& a, const QPoint& b);
    // Fills the 4-connected run of one raw value (alpha included on RGBA).
    virtual void floodFill(const QPoint& p);
    // Whether the remap table lets the pixel be written.
    virtual bool canDraw(int x, int y) = 0;
    // The raw value: an index, or 0xAARRGGBB; 0 off the image.
    virtual unsigned int pixel(int x, int y) = 0;
    // Writes without any bounds test; callers test the point first.
    virtual void setPixel(int x, int y) = 0;

protected:
    // The test every write passes: the selection's, and the image's own
    // bounds, so that an image that does not match the mask is never
    // written outside itself.
    bool drawable(int x, int y) const
    {
        return m_selection && m_selection->clipQuery(x, y) && m_image && x < m_image->width()
            && y < m_image->height();
    }
    // Whether the image has the depth this painter writes.
    bool hasImage(int depth) const
    {
        return m_image && !m_image->isNull() && m_image->depth() == depth;
    }
    virtual bool hasImage() const = 0;
    bool onImage(int x, int y) const
    {
        return hasImage() && x >= 0 && y >= 0 && x < m_image->width() && y < m_image->height();
    }
    // Whether a fill from p has anything to do; target receives the value
    // it replaces.
    bool fillStart(const QPoint& p, unsigned int& target);

    QMap<uchar, uchar> m_remap;
    QImagePalette* m_palette;
    QImage* m_image = nullptr;
    unsigned int m_color = 0;
    QImageSelection* m_selection;
    int m_width = 1;
};

// Indexed canvases: 8-bit images whose values index the editor palette.
class QIndexPainter : public QImagePainter
{
public:
    using QImagePainter::QImagePainter;

    void setColor(uchar index) override { m_color = index; }
    uchar color(const QPoint& p) override;
    // The same fill, straight on the scan lines.
    void floodFill(const QPoint& p) override;
    bool canDraw(int x, int y) override;
    unsigned int pixel(int x, int y) override
    {
        return onImage(x, y) ? m_image->constScanLine(y)[x] : 0;
    }
    void setPixel(int x, int y) override;

protected:
    bool hasImage() const override { return QImagePainter::hasImage(8); }
};

// RGBA canvases: 32-bit ARGB images. Colours are chosen as palette indices,
// and a pixel's index is that of its colour made opaque.
class QRGBAPainter : public QImagePainter
{
public:
    using QImagePainter::QImagePainter;

    void setColor(uchar index) override;
    uchar color(const QPoint& p) override;
    void floodFill(const QPoint& p) override;
    bool canDraw(int x, int y) override;
    unsigned int pixel(int x, int y) override
    {
        return onImage(x, y) ? reinterpret_cast<const uint*>(m_image->constScanLine(y))[x] : 0;
    }
    void setPixel(int x, int y) override;

protected:
    bool hasImage() const override { return QImagePainter::hasImage(32); }

private:
    uchar opaqueIndex(uint argb) const;
};
