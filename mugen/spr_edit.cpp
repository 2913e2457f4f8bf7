// Editing operations of the sprite editor: paste from the clipboard, split
// into colour channels, and cropping of one sprite or many. Each is one undo
// step (a macro of the archive's undo commands).

#include "mugen/image_ops.h"
#include "mugen/spr.h"
#include "mugen/spr_undo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>

namespace {

// A number of the clipboard's sprite texts; missing or not a number gives 0.
int textNumber(const QImage& img, const char* key)
{
    bool ok = false;
    const int v = img.text(QLatin1String(key)).trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// 256 opaque entries of one channel rising from 0 to 255.
void channelRamp(QRGBA (&ramp)[256], int channel)
{
    for (int i = 0; i < 256; ++i) {
        const uchar v = uchar(i);
        ramp[i] = QRGBA(channel == 0 ? v : 0, channel == 1 ? v : 0, channel == 2 ? v : 0, 255);
    }
}

// One channel of a 24-bit image as an indexed image without colour table.
QImage channelImage(const QImage& rgb, int channel)
{
    QImage out(rgb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* src = rgb.constScanLine(y) + channel;
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x, src += 3)
            dst[x] = *src;
    }
    return out;
}

} // namespace

bool QSprites::paste()
{
    if (!qGuiApp)
        return false;
    const QImage img = QGuiApplication::clipboard()->image(QClipboard::Clipboard);
    if (img.isNull())
        return false;

    ChangeBracket bracket(this, QStringLiteral("paste"));
    const uint pos = sprites.isEmpty() ? 0u : qMin(uint(sprites.size()), uint(current));
    QSprite* s = insert(pos);
    const int flags = textNumber(img, "flags");
    const int y = textNumber(img, "yaxis");
    const int x = textNumber(img, "xaxis");
    const int index = textNumber(img, "index");
    const int group = textNumber(img, "group");
    s->setProperties(QSubItem(group, index), QPoint(x, y), nullptr, ushort(flags));
    s->setImage(img, Share, false, OwnPalette, QSubItem());
    ++current;
    return true;
}

void QSprite::splitRGB()
{
    QSprites* o = m_owner;
    const uint p = index();
    if (p >= uint(o->count()))
        return;
    // The channels of what the sprite shows: an indexed sprite through its
    // palette (its raw indexes would give three grey copies). Nothing to
    // split without an image.
    const QImage rgb = image(Default).convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return;
    const QSpriteProperties P = properties();
    const int palPos = o->palettePosition(P.palette);

    QSprites::ChangeBracket bracket(o, QStringLiteral("splitRGB"));
    o->pushCommand(new SpriteChangeInfo(p, o, P, palPos));
    o->pushCommand(new SpriteChangeImage(p, o, image(QSpriteImagePalette(0)), palPos));

    QRGBA ramp[256];

    // Red stays in place. The ramp palette is set before the image, so the
    // image's palette step finds one and makes no palette of its own.
    channelRamp(ramp, 0);
    m_palette = o->addPalette(ramp, 1, P.group, -1);
    setImage(channelImage(rgb, 0), Share, false, Ignore, QSubItem());

    // Green and blue follow as new sprites numbered one and two higher.
    for (int c = 1; c <= 2; ++c) {
        const uint at = p + uint(c);
        const QImage channel = channelImage(rgb, c);
        QSprite* s;
        {
            QSprites::BusyGuard guard(o);
            s = o->insert(at);
            QSpriteProperties props = P;
            props.index = P.index + c;
            s->setProperties(props);
            s->setImage(channel, Share, false, Ignore, QSubItem());
        }
        channelRamp(ramp, c);
        s->m_palette = o->addPalette(ramp, 1, P.group, -1);
        o->pushCommand(
            new SpriteInsert(o, at, s->properties(), o->palettePosition(s->m_palette), channel));
    }
    o->setModified(true);
}

void QSprite::crop()
{
    if (!m_data)
        return;
    QSprites* o = m_owner;
    const QImage before = image(QSpriteImagePalette(0));
    QImage cropped = before;
    QPoint offset;
    if (!cropImage(cropped, offset))
        return;

    const uint pos = index();
    const int palPos = o->palettePosition(m_palette);
    // The commands go in whatever the busy counter says: a group crop raises
    // it only to keep setImage from recording a second copy.
    QSprites::ChangeBracket bracket(o, QStringLiteral("crop"));
    o->pushCommand(new SpriteChangeImage(pos, o, before, palPos));
    o->pushCommand(new SpriteChangeInfo(pos, o, properties(), palPos));
    {
        // Overwrite the record in place: every sprite sharing it is cropped.
        // The command above already keeps the old pixels, and cropping never
        // changes a palette, so setImage's own recording and palette step
        // are left out.
        QSprites::BusyGuard guard(o);
        setImage(cropped, OverwriteShared, false, Ignore, QSubItem());
    }
    // Near the file's lowest axis the picture moves rather than the axis
    // wrapping round when saved.
    m_x = sffAxis(m_x - offset.x());
    m_y = sffAxis(m_y - offset.y());
    // The picture of every sharer moved as well: keep it in place.
    for (uint i : o->imageSharers(this)) {
        QSprite* s = o->sprites.at(int(i));
        o->pushCommand(
            new SpriteChangeInfo(i, o, s->properties(), o->palettePosition(s->m_palette)));
        s->m_x = sffAxis(s->m_x - offset.x());
        s->m_y = sffAxis(s->m_y - offset.y());
    }
    if (o->busy == 0)
        o->setModified(true);
}

void QSprites::crop(bool all, int group, bool allIndexes, int from, int to)
{
    ChangeBracket bracket(this, QStringLiteral("cropAll"));
    const uint n = uint(sprites.size());
    bool allow = reportProgress(0, n);
    // Records already cropped: their sharers' axes moved with them.
    QSet<QSpriteImageData*> done;
    for (uint k = 0; k < n && k < uint(sprites.size()); ++k) {
        QSprite* s = sprites.at(int(k));
        const bool selected = all
            || (s->m_group == group && (allIndexes || (s->m_index >= from && s->m_index <= to)));
        if (selected && s->m_data && !done.contains(s->m_data)) {
            {
                BusyGuard guard(this);
                s->crop();
            }
            done.insert(s->m_data);
        }
        // A refusal given at the start stops after the first sprite.
        allow = reportProgress(k + 1, n) && allow;
        if (!allow)
            break;
    }
    setModified(true);
}
