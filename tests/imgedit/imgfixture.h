#pragma once

#include "imgedit/imgcanvas.h"
#include "imgedit/imgpalette.h"

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QUndoStack>

#include <cstring>

// A palette source over a plain array, looking colours up as the editor's own
// palette does: the nearest entry by QRGBPalette::index.
class TestPalette : public QImagePalette
{
public:
    QRGBA pal[256];
    uchar fg = 1;
    uchar bg = 0;

    // 256 distinct colours (red = index), entry 0 transparent.
    TestPalette()
    {
        for (int i = 0; i < 256; ++i)
            pal[i] = QRGBA(uchar(i), uchar(i * 7), uchar(i * 13), 255);
        pal[0].a = 0;
    }

    uchar background() const override { return bg; }
    uchar foreground() const override { return fg; }
    uint color(uchar index) const override { return pal[index].toQRgb(); }
    uchar index(QColor c) const override { return m_wrap.index(QRGBA(c)); }
    void setForeground(uchar i) override { fg = i; }
    void setBackground(uchar i) override { bg = i; }
    QRGBPal* palette() const override { return const_cast<QRGBPal*>(&pal); }
    void toRGBPal(QRGBA (&out)[256]) const override { std::memcpy(out, pal, sizeof(pal)); }

private:
    QRGBPalette m_wrap { &pal };
};

inline QImage indexedImage(int w, int h, uchar fill = 0)
{
    QImage image(w, h, QImage::Format_Indexed8);
    image.fill(fill);
    return image;
}

inline QImage argbImage(int w, int h, uint fill = 0)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// The canvas with its format, size and painter set up as the window does.
inline void setUpCanvas(QImageCanvas& canvas, QImageCanvasFormat format, QSize size)
{
    canvas.setFormat(format, false);
    canvas.setSize(size, QPoint(0, 0), false);
}

// Names of the layers, top first: the list order in one comparable value.
inline QStringList layerNames(QImageCanvas& canvas)
{
    QStringList names;
    for (int i = 0; i < canvas.layers()->count(); ++i)
        names << canvas.layers()->at(unsigned(i))->name();
    return names;
}

inline QImageLayer* namedLayer(QImageCanvas& canvas, const QString& name, QImage* image = nullptr)
{
    QImageLayer* layer = canvas.newRasterLayer(image);
    layer->setName(name, false);
    return layer;
}

// Texts of the undo stack's top-level steps and their children, one level
// down ("rotate[setSize]").
inline QString describe(const QUndoCommand* cmd)
{
    QString s = cmd->text().isEmpty() ? QStringLiteral("-") : cmd->text();
    if (cmd->childCount() == 0)
        return s;
    QStringList parts;
    for (int i = 0; i < cmd->childCount(); ++i)
        parts << describe(cmd->child(i));
    return s + QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Raw pixel access: an index on 8-bit images (which carry no colour table
// on a canvas, so QImage::pixel would warn), 0xAARRGGBB on 32-bit ones.
inline uint rawPixel(const QImage& image, int x, int y)
{
    if (image.depth() == 8)
        return image.constScanLine(y)[x];
    return reinterpret_cast<const uint*>(image.constScanLine(y))[x];
}

inline void setRawPixel(QImage& image, int x, int y, uint value)
{
    if (image.depth() == 8)
        image.scanLine(y)[x] = uchar(value);
    else
        reinterpret_cast<uint*>(image.scanLine(y))[x] = value;
}

// An image as comparable text: format, size and raw values row by row.
// (QImage's own == looks indexed pixels up in the colour tables, which canvas
// layers do not have.)
inline QString imageText(const QImage& image)
{
    QString s = QStringLiteral("format %1, %2 x %3:")
                    .arg(int(image.format()))
                    .arg(image.width())
                    .arg(image.height());
    for (int y = 0; y < image.height(); ++y) {
        s += QStringLiteral("\n ");
        for (int x = 0; x < image.width(); ++x)
            s += QLatin1Char(' ') + QString::number(rawPixel(image, x, y), 16);
    }
    return s;
}

#define COMPARE_IMAGES(actual, expected) QCOMPARE(imageText(actual), imageText(expected))

// The model needs nothing of QtWidgets: its tests run on a QGuiApplication
// (QTEST_MAIN would make a QApplication, as other libraries of the test
// link QtWidgets).
#define IMGEDIT_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QGuiApplication app(argc, argv);                                                           \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
