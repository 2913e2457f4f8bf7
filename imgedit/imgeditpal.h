#pragma once

#include "imgpalette.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QImageTool;
class QPaletteWidget;

// A colour swatch of the editor's tool bar.
class ImgEditColor : public QWidget
{
public:
    ImgEditColor();

    const QColor& color() const { return m_color; }
    // 0xAARRGGBB.
    void setColor(const uint& argb);

protected:
    // The colour in a sunken frame, over a checkerboard when it lets some
    // of the background through.
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The image editor's own colour source over the window's palette grid: the
// grid holds the 256 colours, this object the foreground and background
// indices and their two swatches.
class ImgEditPalette : public QImagePalette
{
    Q_OBJECT

public:
    explicit ImgEditPalette(QPaletteWidget* grid);
    ~ImgEditPalette() override;

    // Both start unset: the owner sets them right after construction.
    uchar background() const override { return m_background; }
    uchar foreground() const override { return m_foreground; }
    uint color(uchar index) const override;
    uchar index(QColor c) const override;
    void setForeground(uchar index) override;
    void setBackground(uchar index) override;
    QRGBPal* palette() const override;
    void toRGBPal(QRGBA (&pal)[256]) const override;

    // Parentless until placed; the tool bar that adopts them may delete them
    // first.
    QWidget* foregroundWidget() const { return m_fgWidget; }
    QWidget* backgroundWidget() const { return m_bgWidget; }
    QPaletteWidget* grid() const { return m_grid; }
    QImageTool* tool() const { return m_tool; }
    // The tool that clicks on the grid go to first.
    void setTool(QImageTool* tool) { m_tool = tool; }

signals:
    void paletteChanged();

public slots:
    void colorClicked(ushort color, Qt::MouseButton button);

private:
    QPointer<ImgEditColor> m_fgWidget;
    QPointer<ImgEditColor> m_bgWidget;
    QPaletteWidget* m_grid;
    QImageTool* m_tool = nullptr;
    uchar m_background = 0;
    uchar m_foreground = 0;
};
