#pragma once

#include "foundation/pal.h"

#include <QColor>
#include <QList>
#include <QObject>

// The colour source of the image editor. Every colour the user paints with is
// an index into 256 entries, on an RGBA canvas too, so the canvas, its
// painters and the tools ask this object for colours and for the entry that
// stands for a colour.
class QImagePalette : public QObject
{
    Q_OBJECT

public:
    explicit QImagePalette(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    virtual uchar background() const = 0;
    virtual uchar foreground() const = 0;
    // The entry's colour as 0xAARRGGBB.
    virtual uint color(uchar index) const = 0;
    virtual uchar index(QColor c) const = 0;
    virtual void setForeground(uchar index) = 0;
    virtual void setBackground(uchar index) = 0;
    // The 256 colours themselves, not owned by the caller; null when the
    // source keeps no table.
    virtual QRGBPal* palette() const = 0;
    virtual void toRGBPal(QRGBA (&pal)[256]) const = 0;

    // The colour table an indexed image takes when it leaves the canvas:
    // always 256 entries, entry i = color(i).
    QList<QRgb> toRgbPal() const;
};

// Black and white: the free-selection pen paints the 0/1 selection mask with
// it. Background 0, foreground 1, and nothing can change them.
class QMonoPalette : public QImagePalette
{
    Q_OBJECT

public:
    using QImagePalette::QImagePalette;

    uchar background() const override { return 0; }
    uchar foreground() const override { return 1; }
    uint color(uchar index) const override { return index == 0 ? 0xFF000000u : 0xFFFFFFFFu; }
    uchar index(QColor c) const override { return c == QColor(Qt::black) ? 0 : 1; }
    void setForeground(uchar) override { }
    void setBackground(uchar) override { }
    QRGBPal* palette() const override { return nullptr; }
    void toRGBPal(QRGBA (&)[256]) const override { }
};
