#pragma once

// A palette editor under test: its widgets by object name, hand-built palettes
// and images whose every entry and pixel is known, and a small sprite archive.

#include "dialogrecorder.h"
#include "dialogs/paleditor.h"
#include "foundation/paths.h"
#include "managers/actionman.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "render/imgwidget.h"
#include "render/palwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <memory>

namespace paleditorfixture {

using Pal = std::array<QRGBA, 256>;

// Entry i = (i, 255 - i, (i * 7) & 255), opaque, entry 0 transparent: every
// colour distinct, so a moved or changed entry shows.
inline Pal distinctPal()
{
    Pal p;
    for (int i = 0; i < 256; ++i)
        p[i] = QRGBA(uchar(i), uchar(255 - i), uchar((i * 7) & 255), i == 0 ? 0 : 255);
    return p;
}

inline Pal filledPal(QRGBA c)
{
    Pal p;
    p.fill(c);
    return p;
}

// An 8-bit image w x h whose pixel (x, y) is (x + y * w) & 255, with the
// given colours as its table.
inline QImage indexedImage(int w, int h, const Pal& colours)
{
    QImage img(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (const QRGBA& c : colours)
        table << c.toQRgb();
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uchar((x + y * w) & 255);
    return img;
}

inline Pal tableOf(const QImage& img)
{
    Pal p = filledPal(QRGBA());
    const QVector<QRgb> t = img.colorTable();
    for (int i = 0; i < t.size() && i < 256; ++i)
        p[i] = QRGBA(uint(t.at(i)));
    return p;
}

struct Editor {
    QPaths paths;
    PalEditor dlg;
    QPaletteWidget* pal1;
    QPaletteWidget* pal2;
    QImageWidget* img1;
    QImageWidget* img2;

    explicit Editor(QSprites* sprites = nullptr)
        : dlg(nullptr, &paths, sprites)
        , pal1(dlg.findChild<QPaletteWidget*>(QStringLiteral("pal1")))
        , pal2(dlg.findChild<QPaletteWidget*>(QStringLiteral("pal2")))
        , img1(dlg.findChild<QImageWidget*>(QStringLiteral("img1")))
        , img2(dlg.findChild<QImageWidget*>(QStringLiteral("img2")))
    {
    }

    template<class T> T* w(const char* name) const
    {
        T* found = dlg.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    QAction* action(const char* name) const
    {
        return dlg.actionManager()->fromName(QString::fromLatin1(name));
    }
    void trigger(const char* name) const { action(name)->trigger(); }

    static Pal colours(QPaletteWidget* p)
    {
        Pal out;
        p->palette()->toPalette(*reinterpret_cast<QRGBA(*)[256]>(out.data()));
        return out;
    }
    // Loads colours as a side's only history step, as a caller does.
    static void load(QPaletteWidget* p, const Pal& c)
    {
        p->palette()->fromPalette(c.data());
        p->flatten();
    }
    static void select(QPaletteWidget* p, std::initializer_list<int> entries)
    {
        p->clearSel();
        for (int i : entries)
            (*p->selection())[i] = true;
        emit p->selectionChanged();
    }
    static Pal shownTable(QImageWidget* img) { return tableOf(img->shownImage()); }
    void activateRight() { w<QRadioButton>("imgpalOpt")->setChecked(true); }
    void activateLeft() { w<QRadioButton>("charOpt")->setChecked(true); }
};

// An archive of two 4 x 2 indexed sprites (9,0 and 9,1) and two palettes:
// (1,1) distinct colours, (1,2) all grey.
struct Archive {
    QSprites s { nullptr, QStreamCacheMemory, false, -1 };

    Archive()
    {
        Pal a = distinctPal();
        Pal b = filledPal(QRGBA(90, 90, 90));
        QSpritePalette* p1 = s.addPalette(a.data(), 0, 1, 1);
        s.addPalette(b.data(), 0, 1, 2);
        for (int i = 0; i < 2; ++i) {
            QSprite* sp = s.add();
            sp->setItemGroup(9);
            sp->setItemIndex(i);
            sp->setImage(indexedImage(4, 2, a), Share, false, Ignore, QSubItem());
            sp->setPalette(p1);
        }
        s.undoStack()->clear();
    }
};

} // namespace paleditorfixture

Q_DECLARE_METATYPE(paleditorfixture::Pal)
