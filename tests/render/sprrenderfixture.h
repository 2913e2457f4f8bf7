#pragma once

// Shared by the sprite renderer tests: a tiny sprite archive with known
// palettes and pixels, an AIR document whose frames show those sprites with
// every flip and blend, and a renderer hosted in a plain widget whose frames
// can be painted into an image and read pixel by pixel.
//
// Call sprrenderfixture::registerKinds() in initTestCase and releaseKinds()
// in cleanupTestCase (the AIR line kinds are pooled).

#include "../mugen/animfixture.h"
#include "foundation/txtutils.h"
#include "mugen/spr.h"
#include "render/sprrender.h"

#include <QPaintEvent>
#include <QPainter>

#include <memory>

namespace sprrenderfixture {

using animfixture::registerKinds;
using animfixture::releaseKinds;

// Palette A (group 1, index 1): the colours the pixel tests read.
inline const QRgb transparentBlue = qRgba(0, 0, 255, 0); // entry 0
inline const QRgb colour1 = qRgb(200, 100, 50);
inline const QRgb colour2 = qRgb(10, 20, 30);
inline const QRgb colour3 = qRgb(60, 200, 120);
// Palette B (group 1, index 2): entry 0 transparent magenta, 1 green, 2 white.
inline const QRgb colourB1 = qRgb(0, 255, 0);
// The background both gradient colours are set to.
inline const QRgb background = qRgb(100, 100, 100);

// Sprite positions in the archive.
enum Sprite {
    Small = 0, // (0,0) 4x4, axis (2,3), palette A; row 0 is 0 1 2 3, rows 1-3 all 1
    Tall = 1, // (0,1) 40x60, axis (20,55), palette A, all 1
    Dot = 2, // (0,2) 1x1, axis (0,0), palette A, pixel 1
    Narrow = 3, // (0,3) 3x10, axis (1,9), palette A, all 2
    TrueColour = 4, // (5,0) 2x2 RGB32 filled with colour3, axis (0,0)
    SmallB = 5, // (0,4) 4x4 like Small but with palette B
};

// Frames of action 0 (animation 0). Each line: sprite, offset, flip, blend.
enum Frame {
    FramePlain = 0, // 0,0  0,0
    FrameFlipH = 1, // 0,0  3,-2  H
    FrameFlipV = 2, // 0,0  0,0   V
    FrameFlipHVAdd = 3, // 0,0  0,0   HV, A
    FrameSub = 4, // 0,0  0,0   S
    FrameAddDst0 = 5, // 0,0  0,0   AS256D0
    FrameScaled = 6, // 0,1  0,0   scale 2, 0.5, angle 45.9
    FrameMissing = 7, // 9,9 (no such sprite)
    FrameAdd = 8, // 0,0  0,0   A
};

// Action 0 declares Clsn2Default before frame 0 and two Clsn1 boxes on
// frame 0; frame 1 declares Clsn1 with one box. Action 1: frame 0 declares
// Clsn1Default; frame 1 has an empty Clsn2 declaration.
inline const char* airText()
{
    return "[Begin Action 0]\n"
           "Clsn2Default: 1\n"
           " Clsn2[0] = -15,-90,15,0\n"
           "Clsn1: 2\n"
           " Clsn1[0] = 5,-80,30,-60\n"
           " Clsn1[1] = 10,-50,20,-40\n"
           "0,0, 0,0, 5\n"
           "Clsn1: 1\n"
           " Clsn1[0] = 0,0,3,3\n"
           "0,0, 3,-2, 5, H\n"
           "0,0, 0,0, 5, V\n"
           "0,0, 0,0, 5, HV, A\n"
           "0,0, 0,0, 5, , S\n"
           "0,0, 0,0, 5, , AS256D0\n"
           "0,1, 0,0, 5, , , 2,0.5, 45.9\n"
           "9,9, 0,0, 5\n"
           "0,0, 0,0, 5, , A\n"
           "\n"
           "[Begin Action 1]\n"
           "Clsn1Default: 1\n"
           " Clsn1[0] = -10,-10,10,10\n"
           "0,0, 0,0, 3\n"
           "Clsn2: 0\n"
           "0,0, 0,0, 3\n";
}

inline QImage filledIndexed(int w, int h, uchar value)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(value);
    return img;
}

inline void buildArchive(QSprites& s)
{
    QRGBA a[256], b[256];
    for (int k = 0; k < 256; ++k) {
        a[k] = QRGBA(0, 0, 0, 255);
        b[k] = QRGBA(0, 0, 0, 255);
    }
    a[0] = QRGBA(0, 0, 255, 0);
    a[1] = QRGBA(200, 100, 50);
    a[2] = QRGBA(10, 20, 30);
    a[3] = QRGBA(60, 200, 120);
    b[0] = QRGBA(255, 0, 255, 0);
    b[1] = QRGBA(0, 255, 0);
    b[2] = QRGBA(255, 255, 255);
    QSpritePalette* pa = s.addPalette(a, 0, 1, 1);
    QSpritePalette* pb = s.addPalette(b, 0, 1, 2);

    QImage small = filledIndexed(4, 4, 1);
    for (int x = 0; x < 4; ++x)
        small.setPixel(x, 0, uint(x));

    auto add = [&](const QImage& img, int group, int index, QPoint axis, QSpritePalette* pal) {
        QSprite* sp = s.add();
        sp->setImage(img, Share, false, Ignore, QSubItem());
        sp->setProperties(QSubItem(group, index), axis, pal, 0);
    };
    add(small, 0, 0, QPoint(2, 3), pa);
    add(filledIndexed(40, 60, 1), 0, 1, QPoint(20, 55), pa);
    add(filledIndexed(1, 1, 1), 0, 2, QPoint(0, 0), pa);
    add(filledIndexed(3, 10, 2), 0, 3, QPoint(1, 9), pa);
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.fill(colour3);
    add(rgb, 5, 0, QPoint(0, 0), nullptr);
    add(small, 0, 4, QPoint(2, 3), pb);
    // Indexed images got palettes made from their tables; keep exactly two.
    while (s.paletteCount() > 2)
        s.removePalette(uint(s.paletteCount() - 1));
    s.undoStack()->clear();
    s.setModified(false);
}

// The archive, the AIR document and a renderer in a plain (or OpenGL) host of
// 100 x 100 with the cross at (50, 50), zoom 1 (table 1, index 2), a uniform
// grey background, no rulers, no cross-hairs and every box type visible.
struct View {
    explicit View(bool openGL = false)
        : sprites(nullptr, QStreamCacheMemory, false, -1)
        , air(QString::fromLatin1(airText()))
    {
        buildArchive(sprites);
        if (openGL)
            host = std::make_unique<QOGLRenderWidget>(&r);
        else
            host = std::make_unique<QRenderWidget>(&r);
        host->resize(100, 100);
        r.setSprites(&sprites);
        r.setAnimations(&air.model);
        r.setBackground(QColor(background), QColor(background), 0, 0, 0);
        r.setVisibility(true, true, true, true, false);
        r.setCrossVisibility(false, false);
        r.setPriority(true, false);
        r.setCrossPos(50, 50);
    }

    // Animation view on a frame of action `anim`.
    void showFrame(uint anim, uint frame)
    {
        r.setRenderMode(QRenderAnimation);
        r.setIndex(anim);
        r.setFrame(frame);
    }

    // Sprite view on a sprite.
    void showSprite(uint index)
    {
        r.setRenderMode(QRenderSprite);
        r.setIndex(index);
    }

    // One paint of the whole host, as its paint event would do it.
    QImage paint()
    {
        QImage target(host->size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::black);
        QPainter p(&target);
        QPaintEvent event(QRect(QPoint(0, 0), host->size()));
        r.render(&p, &event);
        p.end();
        return target;
    }

    QSprites sprites;
    animfixture::Air air;
    QSprRender r;
    std::unique_ptr<QWidget> host;
};

inline QString rgbText(QRgb c)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Colours within one step per channel (composition rounding).
inline bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1
        && qAbs(qBlue(a) - qBlue(b)) <= 1;
}

// n boxes of 5 x 5 sprite pixels on a grid of 10 columns, 9 pixels apart,
// the first at (-45, -45): with the cross at (50, 50) and zoom 1 they lie
// inside the 100 x 100 view and do not overlap.
inline void addBoxGrid(QAnimationFrame* frame, int n, QCollisionBoxType type = QClsn1)
{
    for (int k = 0; k < n; ++k) {
        const QPoint topLeft(-45 + (k % 10) * 9, -45 + (k / 10) * 9);
        frame->insertBox(type, QRect(topLeft, topLeft + QPoint(4, 4)));
    }
}

// Selects box entry i as the mouse would: hover over it until the hover
// cycling over overlapping boxes reaches it (away from the resize handles,
// which are hit first), then a press, with `modifiers`, and a release without
// movement. False when no point of its rectangle leads there.
inline bool selectCLSN(QSprRender& r, int i, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QRect box = r.clsnAt(i).rect.normalized();
    auto onHandle = [&r](QPoint p) {
        if (!r.hasCLSNSelection())
            return false;
        for (int h = 0; h < 8; ++h)
            if (QRect(r.sizerPoint(h) - QPoint(4, 4), QSize(8, 8)).contains(p))
                return true;
        return false;
    };
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QPoint p(x, y);
            if (onHandle(p))
                continue;
            for (int k = 0; k <= r.clsnCount(); ++k) {
                QRenderElement e = QElementView;
                if (!r.hitTestCLSN(p, e) || e != QElementBox)
                    break;
                if (r.hoveredCLSN() == i) {
                    r.pressCLSN(modifiers);
                    r.releaseCLSN();
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace sprrenderfixture
