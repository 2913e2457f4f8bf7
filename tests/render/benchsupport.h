#pragma once

// Shared by the render benchmarks: the timing loop, the large sprite the
// sprite-view scenes draw and the full-HD-wide view they draw it in.

#include "../mugen/animfixture.h"
#include "mugen/spr.h"
#include "render/sprrender.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <functional>
#include <limits>

namespace benchsupport {

// Best of five runs of `repeats` calls, in milliseconds per call.
inline double bestOfFive(int repeats, const std::function<void()>& work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < repeats; ++i)
            work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return double(best) / 1e6 / repeats;
}

// Sprite (7,0): 300 x 300 indexed pixels of every palette colour, axis
// (150, 280), colour 0 transparent.
inline void addBigSprite(QSprites& sprites)
{
    QImage img(300, 300, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgba(i, 255 - i, (i * 7) & 255, i == 0 ? 0 : 255);
    img.setColorTable(table);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            img.scanLine(y)[x] = uchar((x ^ y) & 255);
    QSpritePalette* pal = sprites.addPalette(table, 0, 1, 1);
    QSprite* sp = sprites.add();
    sp->setImage(img, Share, false, Ignore, QSubItem());
    sp->setProperties(QSubItem(7, 0), QPoint(150, 280), pal, 0);
}

// The large sprite and an AIR document in a 1280 x 720 sprite view, painted
// into an image as the host's paint event would; the view's own settings are
// left to each benchmark.
struct BigScene {
    explicit BigScene(const QString& airText)
        : sprites(nullptr, QStreamCacheMemory, false, -1)
        , air(airText)
        , host(&r)
        , target(1280, 720, QImage::Format_ARGB32_Premultiplied)
        , event(QRect(0, 0, 1280, 720))
    {
        addBigSprite(sprites);
        host.resize(1280, 720);
        r.setSprites(&sprites);
        r.setAnimations(&air.model);
    }

    void paint()
    {
        QPainter p(&target);
        r.render(&p, &event);
    }

    QSprites sprites;
    animfixture::Air air;
    QSprRender r;
    QRenderWidget host;
    QImage target;
    QPaintEvent event;
};

} // namespace benchsupport
