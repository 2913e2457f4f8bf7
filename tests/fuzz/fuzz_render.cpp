// Renders what the AIR reader accepts: the bytes are opened as a project's
// animation file, and every frame of every animation is shown with its
// collision boxes by the sprite and animation view and by the two-slot offset
// view, over a small sprite archive made here, at several zooms and view
// positions (the ends of the int range among them), painted offscreen. The
// boxes are hit, selected, resized, moved with the keys and written back
// as the user would, and the onion skin is drawn. Offsets, boxes, scales
// and angles at the ends of what a file can hold must lay out and draw
// without overflow.

#include "fuzzsupport.h"
#include "mugen/anim.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "render/offrender.h"
#include "render/sprrender.h"

#include <QPaintEvent>
#include <QPainter>

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

QImage indexed(int w, int h, uchar value)
{
    QImage img(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    table[0] = qRgba(0, 0, 255, 0);
    table[1] = qRgb(200, 100, 50);
    table[2] = qRgb(10, 20, 30);
    img.setColorTable(table);
    img.fill(value);
    return img;
}

// Sprites (0,0) 4x4, (0,1) 40x60, (0,2) 1x1, (1,0) 3x10 with axes inside,
// beside and far from the image, and (5,0) a true-colour one.
void buildArchive(QSprites& s)
{
    QRGBA pal[256];
    for (int k = 0; k < 256; ++k)
        pal[k] = QRGBA(quint8(k), quint8(255 - k), 0, 255);
    pal[0] = QRGBA(0, 0, 255, 0);
    QSpritePalette* pa = s.addPalette(pal, 0, 1, 1);
    auto add = [&](const QImage& img, int group, int index, QPoint axis, QSpritePalette* p) {
        QSprite* sp = s.add();
        sp->setImage(img, Share, false, Ignore, QSubItem());
        sp->setProperties(QSubItem(group, index), axis, p, 0);
    };
    add(indexed(4, 4, 1), 0, 0, QPoint(2, 3), pa);
    add(indexed(40, 60, 2), 0, 1, QPoint(20, 55), pa);
    add(indexed(1, 1, 1), 0, 2, QPoint(0, 0), pa);
    add(indexed(3, 10, 2), 1, 0, QPoint(-32768, 32767), pa);
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.fill(qRgb(60, 200, 120));
    add(rgb, 5, 0, QPoint(0, 0), nullptr);
}

QImage paint(QRenderer& r, QWidget& host)
{
    QImage target(host.size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    QPainter p(&target);
    QPaintEvent event(QRect(QPoint(0, 0), host.size()));
    r.render(&p, &event);
    p.end();
    return target;
}

// The editing a user does on the boxes shown: hover and select the first
// one, resize the selection by a handle, move it with a key, write it back.
void editBoxes(QSprRender& r)
{
    if (r.clsnCount() == 0)
        return;
    const QRect box = r.clsnAt(0).rect.normalized();
    const QPoint inside(box.left() + box.width() / 2, box.top() + box.height() / 2);
    QRenderElement e = QElementView;
    if (!r.hitTestCLSN(inside, e) || e != QElementBox)
        return;
    r.pressCLSN(Qt::NoModifier);
    r.releaseCLSN();
    r.pressCLSNSizer();
    r.sizeMoveCLSN(true, QElementSizerBottomRight, QPoint(7, -5));
    r.sizeMoveCLSN(true, QElementSizerTopLeft, QPoint(-3, 9));
    r.releaseCLSN();
    r.updateCLSNs();
    r.updatePos();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QApplication* app = fuzz::widgetApplication();
    static fuzz::DocumentsHarness h;
    Q_UNUSED(app);
    static QSprites* sprites = [] {
        auto* s = new QSprites(nullptr, QStreamCacheMemory, false, -1);
        buildArchive(*s);
        return s;
    }();

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString in = fuzz::writeTemp("in.air", bytes);
    QProject project;
    QAnimations& model = *project.animations();
    if (!model.fromFile(in, 0, false))
        return 0;

    QSprRender r;
    QRenderWidget host(&r);
    host.resize(64, 48);
    r.setSprites(sprites);
    r.setAnimations(&model);
    r.setBackground(QColor(90, 90, 90), QColor(20, 20, 20), 0, -7, 3);
    r.setCrossVisibility(true, true);
    r.setExtraVisibility(true);
    r.setGuideLines(true);
    r.setOnionSkin(true, QEffectGrey, 50);
    r.setOnionIndex(3);
    r.setRenderMode(QRenderAnimation);

    QSprOffRender off;
    QRenderWidget offHost(&off);
    offHost.resize(64, 48);
    off.setResolution(640, 480);
    for (uchar slot = 0; slot < 2; ++slot) {
        off.setSprites(slot, sprites);
        off.setAnimations(slot, &model);
        off.setLocalCoordScale(slot, QPoint(320, 240), 1.0f, 1.0f, false);
    }
    off.setOffset(100, 0);

    // Zoom (table, index) and view positions: near, at the origin, and at
    // the ends of what a stored position may hold.
    static const struct {
        uchar table, index;
        QPoint cross;
    } views[] = {
        { 1, 2, QPoint(30, 40) },
        { 1, 0, QPoint(0, 0) },
        { 1, 11, QPoint(INT_MAX, INT_MIN) },
        { 0, 2, QPoint(INT_MIN, INT_MAX) },
    };

    // Large files are cut short: every frame is drawn several times, and an
    // edit of the boxes has the whole text analysed again.
    int budget = 24;
    int edits = 3;
    for (uint a = 0; a < model.count() && budget > 0; ++a) {
        r.setIndex(a);
        off.setAnim(0, a);
        off.setAnim(1, model.count() - 1 - a);
        const uint frames = model.at(a)->frameCount();
        for (uint f = 0; f < frames && budget > 0; ++f, --budget) {
            for (const auto& v : views) {
                // The rulers' labels are slow to draw: at the ends only.
                r.setVisibility(true, true, true, true, v.cross.x() == INT_MAX);
                r.setZoomTable(v.table);
                r.setZoom(v.index);
                r.setCrossPos(v.cross.x(), v.cross.y());
                r.setFrame(f);
                r.extraAxis = v.cross;
                r.updatePos();
                paint(r, host);
            }
            if (r.clsnCount() > 0 && edits-- > 0) {
                editBoxes(r);
                r.moveCLSNs(QPoint(1, -1));
                paint(r, host);
            }

            off.setFrame(0, f);
            off.setFrame(1, 0);
            off.setFlip(true, false);
            for (const auto& v : views) {
                off.setZoom(v.index);
                off.setCrossPos(v.cross.x(), v.cross.y());
                off.updatePos();
                paint(off, offHost);
            }
        }
    }
    return 0;
}
