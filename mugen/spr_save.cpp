// Writing SFF archives (versions 1.01, 2.00 and 2.01).
//
// The file is written through QSaveFile: nothing replaces the previous file
// until the whole archive has been written, so a message, a cancel or a full
// disk leaves the old file as it was.

#include "foundation/colorquant.h"
#include "foundation/prompt.h"
#include "mugen/image.h"
#include "mugen/image_p.h"
#include "mugen/proj.h"
#include "mugen/sff.h"
#include "mugen/spr.h"

#include <QBuffer>
#include <QDataStream>
#include <QHash>
#include <QSaveFile>

#include <cstring>
#include <optional>

namespace {

void saveMessage(const QString& text)
{
    QPrompt::critical(nullptr, QSprites::tr("Sprite saving error"), text, QPrompt::Ok);
}

bool isKnownVersion(uint v)
{
    return v == SFFVersion101 || v == SFFVersion200 || v == SFFVersion201;
}

// The nearest of the first `count` colours after entry 0 for every opaque
// pixel, entry 0 for clear ones.
QImage toIndexed(const QImage& argb, const QVector<QRgb>& table, int count)
{
    QImage out(argb.width(), argb.height(), QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    out.setColorTable(table);
    QHash<QRgb, uchar> nearest;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = in[x];
            if (qAlpha(c) == 0) {
                line[x] = 0;
                continue;
            }
            const QRgb key = c | 0xFF000000u;
            auto it = nearest.constFind(key);
            if (it == nearest.cend()) {
                const int best = imagecodec::nearestColor(c, table, 1, count, 1);
                it = nearest.insert(key, uchar(best));
            }
            line[x] = it.value();
        }
        std::memset(line + argb.width(), 0, size_t(out.bytesPerLine() - argb.width()));
    }
    return out;
}

} // namespace

// One save: the stream on the file being written and what is needed to find
// the links.
class QSffSaver
{
public:
    QSffSaver(QSprites* sprites, QIODevice* device, bool asCopy)
        : o(sprites)
        , stream(device)
        , asCopy(asCopy)
    {
        stream.setByteOrder(QDataStream::LittleEndian);
    }

    bool writeV1();
    bool writeV2();

private:
    QByteArray encode(QSprite* s, uint code, QStreamCacheFilterType filter, int i);
    QString spriteError(int i, const QString& reason) const
    {
        return QSprites::tr("An error occurred when saving the sprite %1.\n%2").arg(i).arg(reason);
    }

    QSprites* o;
    QDataStream stream;
    bool asCopy;
};

bool QSprites::fixVersion(bool character)
{
    for (int i = 0; i < sprites.size(); ++i) {
        if (!sprites.at(i)->m_data) {
            QPrompt::critical(nullptr, tr("Empty sprite!"),
                tr("The sprite at index %1 is empty. You can't save a SFF file with an empty "
                   "sprite.")
                    .arg(i + 1),
                QPrompt::Ok);
            return false;
        }
    }
    const QList<QSpritePalette*>& palettes = paletteList.palettes;
    for (int i = 0; i < palettes.size(); ++i) {
        if (!palettes.at(i)->m_colors) {
            QPrompt::critical(nullptr, tr("Empty palette!"),
                tr("The palette at index %1 is empty. You can't save a SFF file with an empty "
                   "palette.")
                    .arg(i + 1),
                QPrompt::Ok);
            return false;
        }
    }
    if (version != SFFVersion101 && version != SFFVersion200)
        return true;

    // These versions hold indexed sprites only. The conversions stay undo
    // steps of their own; the bracket, opened at the first one, only joins
    // their notifications.
    std::optional<ChangeBracket> bracket;
    for (QSprite* s : std::as_const(sprites)) {
        QSpriteImageData* data = s->m_data;
        if (data->info.format == QImage::Format_Indexed8)
            continue;
        const QImage argb = s->image(QSpriteImagePalette(0)).convertToFormat(QImage::Format_ARGB32);
        if (argb.isNull())
            continue;
        if (!bracket)
            bracket.emplace(this);
        // Entry 0 is the transparent colour of an indexed sprite: the colours
        // go to entries 1-255, and only clear pixels take entry 0.
        QColorQuantizer quantizer(255, 8);
        quantizer.processImage(argb);
        QRGBA found[256];
        quantizer.getColorTable(found);
        QRGBA colors[256];
        colors[0] = QRGBA(0, 0, 0, 0);
        std::copy(found, found + 255, colors + 1);
        QVector<QRgb> table;
        getRgbPal(&colors, table);
        const QImage indexed = toIndexed(argb, table, quantizer.colorCount());
        // One undo step: the image, changed in place so that every sprite
        // sharing the data sees it, and the quantized colours, which the
        // sprite and all its sharers need whatever palettes they had before.
        ChangeBracket step(this, QString());
        s->setImage(indexed, OverwriteShared, false, OwnPalette, QSubItem());
        QSpritePalette* quantized = s->m_palette;
        for (QSprite* t : std::as_const(sprites)) {
            if (t->m_data == s->m_data && t->m_palette != quantized)
                t->setPalette(quantized);
        }
    }
    // Views and checks see the converted archive before anyone is asked to
    // reorder it.
    if (bracket)
        bracket->close();
    if (version == SFFVersion200 || !character)
        return true;

    // A character's 1.01 file gives the character palette to the sprites
    // that follow one with it; sprites of group 1 palettes elsewhere lose it.
    QList<uint> misplaced;
    for (int i = 0; i < sprites.size(); ++i) {
        const QSprite* s = sprites.at(i);
        if (!s->m_palette || s->m_palette->m_group != 1)
            continue;
        if ((s->m_group == 0 || s->m_group == 9000) && s->m_index == 0)
            continue;
        const QSpritePalette* before = i > 0 ? sprites.at(i - 1)->m_palette : nullptr;
        if (i == 0 || (before && before->m_group != 1))
            misplaced.append(uint(i));
    }
    if (!misplaced.isEmpty())
        emit orderMustBeChanged(misplaced);
    return true;
}

bool QSprites::toFile(const QString& path, uint newVersion, bool asCopy)
{
    // A version the writer has no layout for is refused before anything
    // changes; so is an archive that holds one.
    const uint target = newVersion == 0 ? version : newVersion;
    if (!isKnownVersion(target)) {
        saveMessage(tr("SFF version '%1' not supported").arg(sffVersionText(target)));
        return false;
    }
    version = target;
    const bool character = !project() || project()->type() == QProjectCharacter;
    if (!fixVersion(character))
        return false;

    QSaveFile file(path);
    // Folders where only the file itself is writable still get the save,
    // written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    QSffSaver saver(this, &file, asCopy);
    bool ok = reportProgress(0, uint(sprites.size() + paletteList.palettes.size()));
    if (ok)
        ok = version == SFFVersion101 ? saver.writeV1() : saver.writeV2();
    if (!ok) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit())
        return false;
    if (!asCopy)
        m_fileName = path;
    setModified(false);
    return true;
}

// ---- version 1 ------------------------------------------------------------

bool QSffSaver::writeV1()
{
    const QList<QSprite*>& sprites = o->sprites;
    const uint palettes = uint(o->paletteList.palettes.size());
    stream << QSFFHeader(SFFVersion101);
    QSFFv1Header h;
    h.groupCount = quint32(o->groupCount());
    h.imageCount = quint32(sprites.size());
    h.setComment(sffCommentText);
    stream << h;

    // The first sprite of each (image, palette) pair; later ones link to it.
    QHash<QPair<QSpriteImageData*, QSpritePalette*>, int> first;
    qint64 pos = SFFFirstRecord;
    for (int i = 0; i < sprites.size(); ++i) {
        QSprite* s = sprites.at(i);
        const QPair<QSpriteImageData*, QSpritePalette*> pair(s->m_data, s->m_palette);
        const int link = first.value(pair, -1);
        if (link < 0)
            first.insert(pair, i);

        QSFFv1SubHeader sub;
        sub.samePalette
            = (i == 0 ? s->m_palette == nullptr : s->m_palette == sprites.at(i - 1)->m_palette) ? 1
                                                                                                : 0;
        QByteArray pcx;
        if (link < 0) {
            const QImage image = s->image(Default);
            // An empty payload would read back as a link to sprite 0.
            if (image.isNull()) {
                saveMessage(spriteError(i, QSprites::tr("The image is empty.")));
                return false;
            }
            QBuffer buffer(&pcx);
            if (!buffer.open(QIODevice::WriteOnly)) {
                saveMessage(
                    spriteError(i, QSprites::tr("Can't create a buffer for the image data.")));
                return false;
            }
            if (!savePCX(image, &buffer)) {
                saveMessage(spriteError(i, QSprites::tr("Can't create the PCX file.")));
                return false;
            }
            // The palette is left out, its marker byte 12 kept.
            if (sub.samePalette == 1 && image.format() == QImage::Format_Indexed8)
                pcx.chop(768);
        }
        sub.length = quint32(pcx.size());
        sub.next = quint32(pos + SFFv1SubHeaderSize + pcx.size());
        sub.x = qint16(s->m_x);
        sub.y = qint16(s->m_y);
        sub.group = quint16(s->m_group);
        sub.index = quint16(s->m_index);
        sub.link = quint16(link < 0 ? 0 : link);
        stream << sub;
        stream.writeRawData(pcx.constData(), int(pcx.size()));
        pos = sub.next;
        if (stream.status() != QDataStream::Ok)
            return false;
        if (!o->reportProgress(palettes + uint(i) + 1, 0))
            return false;
    }
    return true;
}

// ---- version 2 ------------------------------------------------------------

QByteArray QSffSaver::encode(QSprite* s, uint code, QStreamCacheFilterType filter, int i)
{
    QSpriteImageData* data = s->m_data;
    QStreamCache& cache = o->cache;
    if (data->item && cache.itemFilter(data->item) == filter) {
        const QByteArray stored = cache.itemRawData(data->item);
        // Nothing stored would be written as a link to sprite 0.
        if (stored.isEmpty())
            saveMessage(spriteError(i, QSprites::tr("Can't compress the image.")));
        return stored;
    }
    const QImage image = imagecodec::imageFromBytes(data->info, data->bytes());
    QByteArray encoded;
    if (!image.isNull()) {
        switch (code) {
        case SFFLZ5:
            encoded = saveLZ5(image, true);
            break;
        case SFFRLE8:
            encoded = saveRLE8(image);
            break;
        default:
            encoded = savePNG(image);
            break;
        }
    }
    if (encoded.isEmpty()) {
        saveMessage(spriteError(i, QSprites::tr("Can't compress the image.")));
        return encoded;
    }
    // The next save can then copy the bytes as they are.
    if (!asCopy) {
        if (data->item)
            cache.setItemData(data->item, encoded, filter, data);
        else
            data->item = cache.addItem(encoded, filter, data);
    }
    return encoded;
}

bool QSffSaver::writeV2()
{
    const QList<QSprite*>& sprites = o->sprites;
    const QList<QSpritePalette*>& palettes = o->paletteList.palettes;
    const uint version = o->version;
    QByteArray ldata, tdata;
    QDataStream lstream(&ldata, QIODevice::WriteOnly);
    QDataStream tstream(&tdata, QIODevice::WriteOnly);
    lstream.setByteOrder(QDataStream::LittleEndian);
    tstream.setByteOrder(QDataStream::LittleEndian);

    QList<QSFFv2Palette> palNodes;
    QHash<QSpritePaletteData*, int> firstColors;
    QHash<QSpritePalette*, int> palettePos;
    for (int i = 0; i < palettes.size(); ++i) {
        QSpritePalette* p = palettes.at(i);
        palettePos.insert(p, i);
        const int link = firstColors.value(p->m_colors, -1);
        QSFFv2Palette n;
        n.group = quint16(p->m_group);
        n.index = quint16(p->m_index);
        n.colors = p->m_count;
        n.link = quint16(link < 0 ? 0 : link);
        n.offset = quint32(ldata.size());
        if (link < 0) {
            firstColors.insert(p->m_colors, i);
            const int count = qMin<int>(p->m_count, 256);
            n.length = quint32(count * 4);
            lstream.writeRawData(reinterpret_cast<const char*>(p->m_colors->colors), count * 4);
        }
        palNodes.append(n);
        if (!o->reportProgress(uint(i) + 1, 0))
            return false;
    }

    QList<QSFFv2Sprite> sprNodes;
    QHash<QSpriteImageData*, int> firstImage;
    for (int i = 0; i < sprites.size(); ++i) {
        QSprite* s = sprites.at(i);
        QSpriteImageData* data = s->m_data;
        const QImage::Format format = data->info.format;
        const int link = firstImage.value(data, -1);
        // Five-bit payloads hold palette indices: only indexed data qualifies.
        const bool fiveBit
            = s->m_palette && s->m_palette->m_count == 32 && format == QImage::Format_Indexed8;
        const bool decompress = (s->m_flags & DecompressOnLoad) != 0;
        QSFFv2Sprite n;
        n.group = quint16(s->m_group);
        n.index = quint16(s->m_index);
        n.width = data->info.width;
        n.height = data->info.height;
        n.x = qint16(s->m_x);
        n.y = qint16(s->m_y);
        n.link = quint16(link < 0 ? 0 : link);
        n.depth = fiveBit ? 5 : formatToDepth(format);
        n.offset = quint32(decompress ? tdata.size() : ldata.size());
        n.palette = quint16(s->m_palette ? palettePos.value(s->m_palette, 0) : 0);
        n.flags = s->m_flags;
        if (link >= 0) {
            n.compression = SFFLinked;
            n.length = 0;
        } else {
            firstImage.insert(data, i);
            uint code;
            if (format == QImage::Format_ARGB32)
                code = SFFPNG32;
            else if (format == QImage::Format_RGB32)
                code = SFFPNG24;
            else if (fiveBit)
                code = SFFLZ5;
            else
                code = version == SFFVersion200 ? SFFRLE8 : SFFPNG8;
            const QByteArray encoded = encode(s, code, compressionToFilter(code), i);
            if (encoded.isEmpty())
                return false;
            n.compression = quint8(code);
            n.length = quint32(encoded.size() + 4);
            QDataStream& block = decompress ? tstream : lstream;
            block << quint32(
                quint32(data->info.height) * data->info.width * formatToDepth(format) / 8);
            block.writeRawData(encoded.constData(), int(encoded.size()));
        }
        sprNodes.append(n);
        if (!o->reportProgress(uint(palettes.size() + i) + 1, 0))
            return false;
    }

    QSFFv2Header h;
    h.compatibleVersion = version;
    h.paletteOffset = SFFFirstRecord;
    h.paletteCount = quint32(palettes.size());
    h.spriteOffset = quint32(SFFFirstRecord + SFFv2PaletteSize * palettes.size());
    h.spriteCount = quint32(sprites.size());
    h.ldataOffset = quint32(h.spriteOffset + qint64(SFFv2SpriteSize) * sprites.size());
    h.ldataLength = quint32(ldata.size());
    h.tdataOffset = h.ldataOffset + h.ldataLength;
    h.tdataLength = quint32(tdata.size());
    h.setComment(sffCommentText);
    stream << QSFFHeader(version) << h;
    for (const QSFFv2Palette& n : std::as_const(palNodes))
        stream << n;
    for (const QSFFv2Sprite& n : std::as_const(sprNodes))
        stream << n;
    stream.writeRawData(ldata.constData(), int(ldata.size()));
    stream.writeRawData(tdata.constData(), int(tdata.size()));
    return stream.status() == QDataStream::Ok;
}
