#include "mugen/spr_gif.h"

#include "foundation/gif.h"
#include "foundation/savefile.h"
#include "mugen/anim.h"
#include "mugen/spr.h"
#include "mugen/spr_finder.h"

#include <QDataStream>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

struct GifFrame {
    QAnimationFrame* frame;
    QSprite* sprite;
    QPoint axis; // inside the mirrored image
};

} // namespace

bool saveGIF(const QString& fileName, QAnimations* animations, QSprites* sprites, int row)
{
    QAnimation* a = animations && row >= 0 ? animations->at(unsigned(row)) : nullptr;
    if (!a || !sprites)
        return false;

    // First pass: which frames have a sprite, where the axes put them, and
    // whether they share one palette.
    QList<GifFrame> used;
    // The frame the engine loops back to, whether its sprite exists or not.
    unsigned int loopStart = 0;
    for (unsigned int i = 0; i < a->frameCount(); ++i)
        if (a->frameAt(i)->checkInterElem(QLoopStart)) {
            loopStart = i;
            break;
        }
    bool onePalette = true;
    // Kept as int: an offset beyond its sprite must not wrap to a huge canvas.
    int left = 0, top = 0, right = 0, bottom = 0;
    // Each frame's sprite from one table, not from a scan of the archive
    // per frame.
    const QSpriteFinder finder(sprites);
    for (unsigned int i = 0; i < a->frameCount(); ++i) {
        QAnimationFrame* f = a->frameAt(i);
        QSprite* s = finder.find(f->spriteGroup(), f->spriteIndex());
        if (!s)
            continue;
        const QImageInfo info = s->imageInfo();
        const QPoint axis = invertAxis(
            s->offsetX(), s->offsetY(), info.width, info.height, uchar(f->flipFlags()));
        const int dx = axis.x() - f->offsetX();
        const int dy = axis.y() - f->offsetY();
        if (!used.isEmpty() && s->palette() != used.last().sprite->palette())
            onePalette = false;
        left = std::max(left, dx);
        top = std::max(top, dy);
        right = std::max(right, int(info.width) - dx);
        bottom = std::max(bottom, int(info.height) - dy);
        used.append({ f, s, axis });
    }
    const int width = left + right;
    const int height = top + bottom;
    if (width > std::numeric_limits<quint16>::max() || height > std::numeric_limits<quint16>::max())
        return false;

    // Exactly one loop block, so that the file loops whichever frames are
    // left out: before the first frame written from the loop's start on, or
    // before the first frame written when none follows it.
    qsizetype loopAt = 0;
    for (qsizetype k = 0; k < used.size(); ++k)
        if (used.at(k).frame->index() >= loopStart) {
            loopAt = k;
            break;
        }

    QGIFImage gif { quint16(width), quint16(height) };
    for (qsizetype k = 0; k < used.size(); ++k) {
        const GifFrame& g = used.at(k);
        const unsigned int flip = g.frame->flipFlags();
        QImage image = g.sprite->image(Remapped);
        if (flip)
            image = image.mirrored(flip & QFlipH, flip & QFlipV);
        QRGBA colors[256];
        std::fill(std::begin(colors), std::end(colors), QRGBA(0, 0, 0, 255));
        QVector<QRgb> table = image.colorTable();
        getRGBPal(table, colors);

        auto sub = std::make_unique<QGIFSubImage>();
        if (!onePalette)
            sub->colorMap.fromPalette(colors);
        else if (gif.colorMap.isEmpty())
            // The first frame written sets the shared table, also when the
            // animation's first frame has no sprite: a GIF without any
            // table leaves its colours to the viewer.
            gif.colorMap.fromPalette(colors);
        sub->image = image;
        sub->delay = quint16(g.frame->time() * 100 / 60);
        sub->loop = k == loopAt;
        sub->left = quint16(left + g.frame->offsetX() - g.axis.x());
        sub->top = quint16(top + g.frame->offsetY() - g.axis.y());
        gif.frames.append(sub.release());
    }

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream ds(&file);
    ds.setByteOrder(QDataStream::LittleEndian);
    gif.save(ds);
    return ds.status() == QDataStream::Ok && commitWhole(file);
}
