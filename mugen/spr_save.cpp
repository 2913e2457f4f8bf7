// Writing SFF archives (versions 1.01, 2.00 and 2.01).
//
// The file is written through QSaveFile: nothing replaces the previous file
// until the whole archive has been written, so a message, a cancel or a full
// disk leaves the old file as it was.
//
// Encoding the payloads is most of a save's time: they are encoded on all
// cores, from copies of what they need, and written in sprite order, so the
// file is the same whatever the number of threads.

#include "foundation/colorquant.h"
#include "foundation/prompt.h"
#include "foundation/savefile.h"
#include "mugen/image.h"
#include "mugen/image_p.h"
#include "mugen/proj.h"
#include "mugen/sff.h"
#include "mugen/spr.h"

#include <QBuffer>
#include <QDataStream>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// Five bits per pixel hold values below 32 only; anything above would be cut
// to its low bits.
bool fitsFiveBits(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] >= 32)
                return false;
        }
    }
    return true;
}

// The encoding of one sprite's payload. Everything it reads is copied out of
// the archive beforehand, on the thread that owns the archive: workers never
// touch the archive, its cache or its sprites.
struct PayloadJob {
    enum Error { None, Compress, Empty, Buffer, Pcx };

    // The cache item's bytes as stored, and how to decode them.
    QByteArray stored;
    QStreamCacheFilterType storedFilter = QStreamCacheFilterNone;
    QStreamCacheFilter* decoder = nullptr;
    bool compressed = false;
    // Handed to the decode filter, which reads the geometry from it.
    QImageInfo info;

    // Version 2: the code for the sprite's format; a five-bit sprite takes
    // LZ5 when every pixel fits, else eightBitCode.
    uint code = 0;
    bool fiveBit = false;
    uint eightBitCode = 0;
    // Version 1: the colours of the PCX, and whether its palette is left out.
    QVector<QRgb> table;
    bool chopPalette = false;

    // Results: the bytes to write, the code they are in, and whether they are
    // the stored bytes unchanged; or the image quantized to 256 colours.
    QImage indexed;
    QByteArray encoded;
    uint finalCode = 0;
    bool reused = false;
    Error error = None;
    QSemaphore done;

    // The pixels, decoded as the cache would decode them.
    QImage decode()
    {
        QByteArray bytes;
        if (storedFilter != QStreamCacheFilterNone) {
            if (decoder)
                bytes = decoder->process(stored, &info);
        } else if (compressed) {
            if (!stored.isEmpty())
                bytes = qUncompress(stored);
        } else {
            bytes = stored;
        }
        return imagecodec::imageFromBytes(info, bytes);
    }

    // Entry 0 is the transparent colour of an indexed sprite: the colours go
    // to entries 1-255, and only clear pixels take entry 0.
    void runQuantize()
    {
        const QImage argb = decode().convertToFormat(QImage::Format_ARGB32);
        if (argb.isNull())
            return;
        QColorQuantizer quantizer(255, 8);
        quantizer.processImage(argb);
        QRGBA found[256];
        quantizer.getColorTable(found);
        QRGBA colors[256];
        colors[0] = QRGBA(0, 0, 0, 0);
        std::copy(found, found + 255, colors + 1);
        QVector<QRgb> table;
        getRgbPal(&colors, table);
        indexed = toIndexed(argb, table, quantizer.colorCount());
    }

    void runV2()
    {
        const QImage image = decode();
        if (image.isNull()) {
            error = Compress;
            return;
        }
        finalCode = code;
        if (fiveBit && !fitsFiveBits(image))
            finalCode = eightBitCode;
        // Stored in the form the file takes: written as it is.
        if (compressionToFilter(finalCode) == storedFilter) {
            encoded = stored;
            reused = true;
            if (encoded.isEmpty())
                error = Compress;
            return;
        }
        switch (finalCode) {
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
        if (encoded.isEmpty())
            error = Compress;
    }

    void runV1()
    {
        QImage image = decode();
        // An empty payload would read back as a link to sprite 0.
        if (image.isNull()) {
            error = Empty;
            return;
        }
        if (image.format() == QImage::Format_Indexed8)
            image.setColorTable(table);
        QBuffer buffer(&encoded);
        if (!buffer.open(QIODevice::WriteOnly)) {
            error = Buffer;
            return;
        }
        if (!savePCX(image, &buffer)) {
            error = Pcx;
            return;
        }
        buffer.close();
        // The palette is left out, its marker byte 12 kept.
        if (chopPalette && image.format() == QImage::Format_Indexed8)
            encoded.chop(768);
    }
};

// Runs the payload jobs of one save on the global thread pool and hands
// their results back in the order they were added. Jobs are claimed in that
// order by the pool's threads and, while it waits for a result, by the
// thread that takes them, so a save goes on even when the pool is busy with
// other work. Once the runner is gone no job runs any more.
class PayloadRunner
{
public:
    PayloadRunner()
        : state(std::make_shared<State>())
    {
    }
    Q_DISABLE_COPY(PayloadRunner)
    // Waits for the jobs being run; the others are dropped. Workers still
    // queued in the pool find nothing to do.
    ~PayloadRunner() { state->stop(); }

    // A job whose results the caller sets; it is not run.
    PayloadJob* addDone() { return append(false); }
    // A job for start() to run.
    PayloadJob* add() { return append(true); }

    // Runs work on every job added with add(), in the order added.
    void start(std::function<void(PayloadJob*)> work)
    {
        state->work = std::move(work);
        QThreadPool* pool = QThreadPool::globalInstance();
        const size_t count = qMin(size_t(qMax(1, pool->maxThreadCount())), state->queue.size());
        for (size_t k = 0; k < count; ++k) {
            pool->start([s = state]() {
                while (s->runNext()) {
                }
            });
        }
    }

    // The next job in order, once it is finished.
    PayloadJob* take()
    {
        Entry* e = jobs[next++].get();
        if (e->queued) {
            while (!e->job.done.tryAcquire()) {
                if (!state->runNext()) {
                    e->job.done.acquire();
                    break;
                }
            }
        }
        // Only the results are needed from here on.
        e->job.stored = QByteArray();
        return &e->job;
    }

private:
    struct Entry {
        PayloadJob job;
        bool queued = false; // run by start()
    };
    // What the workers share; it outlives the runner while a worker queued in
    // the pool still holds it.
    struct State {
        std::vector<PayloadJob*> queue;
        std::function<void(PayloadJob*)> work;
        std::atomic<size_t> claimed { 0 };
        QMutex mutex;
        QWaitCondition idle;
        int active = 0;
        bool stopped = false;

        // Runs the first job nobody has claimed yet; false when none is left.
        bool runNext()
        {
            {
                QMutexLocker lock(&mutex);
                if (stopped)
                    return false;
                ++active;
            }
            const size_t k = claimed.fetch_add(1);
            const bool ran = k < queue.size();
            if (ran) {
                work(queue[k]);
                queue[k]->done.release();
            }
            QMutexLocker lock(&mutex);
            if (--active == 0)
                idle.wakeAll();
            return ran;
        }
        void stop()
        {
            QMutexLocker lock(&mutex);
            stopped = true;
            while (active > 0)
                idle.wait(&mutex);
        }
    };

    PayloadJob* append(bool run)
    {
        jobs.push_back(std::make_unique<Entry>());
        jobs.back()->queued = run;
        if (run)
            state->queue.push_back(&jobs.back()->job);
        return &jobs.back()->job;
    }

    std::shared_ptr<State> state;
    std::vector<std::unique_ptr<Entry>> jobs;
    size_t next = 0;
};

// The job's input: the stored bytes of the image data.
void prepareJob(PayloadJob* job, QStreamCache& cache, const QSpriteImageData* data)
{
    job->info = data->info;
    if (!data->item)
        return;
    job->stored = cache.itemRawData(data->item);
    job->storedFilter = cache.itemFilter(data->item);
    job->decoder = QStreamCache::registeredFilter(job->storedFilter);
    job->compressed = cache.compressed();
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
    void prepare(PayloadJob* job, const QSpriteImageData* data) { prepareJob(job, o->cache, data); }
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

    // These versions hold indexed sprites only. Quantizing is the slow part:
    // every image that needs it is quantized on all cores, then the results
    // are applied in sprite order. The conversions stay undo steps of their
    // own; the bracket, opened at the first one, only joins their
    // notifications.
    QList<QSprite*> converted;
    PayloadRunner runner;
    {
        QSet<const QSpriteImageData*> seen;
        for (QSprite* s : std::as_const(sprites)) {
            const QSpriteImageData* data = s->m_data;
            if (data->info.format == QImage::Format_Indexed8 || seen.contains(data))
                continue;
            seen.insert(data);
            converted.append(s);
            prepareJob(runner.add(), cache, data);
        }
    }
    runner.start([](PayloadJob* job) { job->runQuantize(); });
    std::optional<ChangeBracket> bracket;
    for (QSprite* s : std::as_const(converted)) {
        const QImage indexed = std::move(runner.take()->indexed);
        if (indexed.isNull())
            continue;
        if (!bracket)
            bracket.emplace(this);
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
    // A copy is written in the version asked for, while the archive stays in
    // its own: the next save writes what the user chose. A save that fails
    // leaves the archive in the version it had as well: the next save must
    // not take on the version of one that never reached the disk.
    const uint own = version;
    bool saved = false;
    version = target;
    const auto keepOwnVersion = qScopeGuard([this, own, asCopy, &saved] {
        if (asCopy || !saved)
            version = own;
    });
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
    if (!commitWhole(file))
        return false;
    saved = true;
    // A copy (a backup, a test run) leaves the edits unsaved: the project's
    // own file does not have them yet.
    if (asCopy)
        return true;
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
    // The PCX files of the others are made on all cores, then written in
    // order.
    QHash<QPair<QSpriteImageData*, QSpritePalette*>, int> first;
    QList<QSFFv1SubHeader> subs;
    PayloadRunner runner;
    for (int i = 0; i < sprites.size(); ++i) {
        QSprite* s = sprites.at(i);
        const QPair<QSpriteImageData*, QSpritePalette*> pair(s->m_data, s->m_palette);
        const int link = first.value(pair, -1);
        QSFFv1SubHeader sub;
        sub.samePalette
            = (i == 0 ? s->m_palette == nullptr : s->m_palette == sprites.at(i - 1)->m_palette) ? 1
                                                                                                : 0;
        sub.x = qint16(s->m_x);
        sub.y = qint16(s->m_y);
        sub.group = quint16(s->m_group);
        sub.index = quint16(s->m_index);
        sub.link = quint16(link < 0 ? 0 : link);
        subs.append(sub);
        if (link >= 0) {
            runner.addDone();
            continue;
        }
        first.insert(pair, i);
        PayloadJob* job = runner.add();
        prepare(job, s->m_data);
        // The colours the sprite is shown with, as QSprite::image gives them.
        job->table = s->m_palette ? s->m_palette->colorTable() : QVector<QRgb>();
        if (job->table.isEmpty())
            job->table = QVector<QRgb>(256, 0);
        job->chopPalette = sub.samePalette == 1;
    }
    runner.start([](PayloadJob* job) { job->runV1(); });

    qint64 pos = SFFFirstRecord;
    for (int i = 0; i < sprites.size(); ++i) {
        QSFFv1SubHeader& sub = subs[i];
        PayloadJob* job = runner.take();
        switch (job->error) {
        case PayloadJob::None:
            break;
        case PayloadJob::Buffer:
            saveMessage(spriteError(i, QSprites::tr("Can't create a buffer for the image data.")));
            return false;
        case PayloadJob::Pcx:
            saveMessage(spriteError(i, QSprites::tr("Can't create the PCX file.")));
            return false;
        default:
            saveMessage(spriteError(i, QSprites::tr("The image is empty.")));
            return false;
        }
        // Taken out of the job: the file holds the only other copy.
        const QByteArray pcx = std::move(job->encoded);
        sub.length = quint32(pcx.size());
        sub.next = quint32(pos + SFFv1SubHeaderSize + pcx.size());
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

bool QSffSaver::writeV2()
{
    const QList<QSprite*>& sprites = o->sprites;
    const QList<QSpritePalette*>& palettes = o->paletteList.palettes;
    const uint version = o->version;
    QStreamCache& cache = o->cache;
    // The new encodings are stored back sprite by sprite: a file cache cuts
    // the replaced bytes out once, when the save is done.
    const QStreamCacheCompactionHold compactOnce(cache);
    QByteArray ldata, tdata;
    QDataStream lstream(&ldata, QIODevice::WriteOnly);
    QDataStream tstream(&tdata, QIODevice::WriteOnly);
    lstream.setByteOrder(QDataStream::LittleEndian);
    tstream.setByteOrder(QDataStream::LittleEndian);

    // The sprite nodes first, with the payloads to make: those run on all
    // cores while the palettes are written, and are taken in order below.
    QHash<QSpritePalette*, int> palettePos;
    for (int i = 0; i < palettes.size(); ++i)
        palettePos.insert(palettes.at(i), i);
    const uint eightBitCode = version == SFFVersion200 ? SFFRLE8 : SFFPNG8;
    QList<QSFFv2Sprite> sprNodes;
    QHash<QSpriteImageData*, int> firstImage;
    PayloadRunner runner;
    for (int i = 0; i < sprites.size(); ++i) {
        QSprite* s = sprites.at(i);
        QSpriteImageData* data = s->m_data;
        const QImage::Format format = data->info.format;
        const int link = firstImage.value(data, -1);
        QSFFv2Sprite n;
        n.group = quint16(s->m_group);
        n.index = quint16(s->m_index);
        n.width = data->info.width;
        n.height = data->info.height;
        n.x = qint16(s->m_x);
        n.y = qint16(s->m_y);
        n.link = quint16(link < 0 ? 0 : link);
        n.depth = formatToDepth(format);
        n.palette = quint16(s->m_palette ? palettePos.value(s->m_palette, 0) : 0);
        n.flags = s->m_flags;
        sprNodes.append(n);
        if (link >= 0) {
            runner.addDone();
            continue;
        }
        firstImage.insert(data, i);
        // Five-bit payloads hold palette indices: only indexed data with a
        // palette of 32 colours qualifies, and only when every pixel fits.
        const bool fiveBit
            = s->m_palette && s->m_palette->m_count == 32 && format == QImage::Format_Indexed8;
        uint code;
        if (format == QImage::Format_ARGB32)
            code = SFFPNG32;
        else if (format == QImage::Format_RGB32)
            code = SFFPNG24;
        else if (fiveBit)
            code = SFFLZ5;
        else
            code = eightBitCode;
        // Bytes stored in the target form are written as they are. Stored
        // LZ5 holds five-bit pixels only.
        const QStreamCacheFilterType filter = cache.itemFilter(data->item);
        if (data->item && filter == compressionToFilter(code)) {
            PayloadJob* job = runner.addDone();
            job->encoded = cache.itemRawData(data->item);
            job->finalCode = code;
            job->reused = true;
            // Nothing stored would be written as a link to sprite 0.
            if (job->encoded.isEmpty())
                job->error = PayloadJob::Compress;
            continue;
        }
        PayloadJob* job = runner.add();
        prepare(job, data);
        job->code = code;
        job->fiveBit = fiveBit;
        job->eightBitCode = eightBitCode;
    }
    runner.start([](PayloadJob* job) { job->runV2(); });

    QList<QSFFv2Palette> palNodes;
    QHash<QSpritePaletteData*, int> firstColors;
    for (int i = 0; i < palettes.size(); ++i) {
        QSpritePalette* p = palettes.at(i);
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

    for (int i = 0; i < sprites.size(); ++i) {
        QSprite* s = sprites.at(i);
        QSpriteImageData* data = s->m_data;
        QSFFv2Sprite& n = sprNodes[i];
        const bool decompress = (s->m_flags & DecompressOnLoad) != 0;
        n.offset = quint32(decompress ? tdata.size() : ldata.size());
        PayloadJob* job = runner.take();
        if (firstImage.value(data) != i) {
            n.compression = SFFLinked;
            n.length = 0;
        } else {
            if (job->error != PayloadJob::None) {
                saveMessage(spriteError(i, QSprites::tr("Can't compress the image.")));
                return false;
            }
            // Taken out of the job: the block (and the cache) hold the others.
            const QByteArray encoded = std::move(job->encoded);
            n.compression = quint8(job->finalCode);
            if (job->finalCode == SFFLZ5)
                n.depth = 5;
            // The next save can then copy the bytes as they are.
            if (!job->reused && !asCopy) {
                const QStreamCacheFilterType filter = compressionToFilter(job->finalCode);
                if (data->item)
                    cache.setItemData(data->item, encoded, filter, data);
                else
                    data->item = cache.addItem(encoded, filter, data);
            }
            n.length = quint32(encoded.size() + 4);
            QDataStream& block = decompress ? tstream : lstream;
            block << quint32(quint32(data->info.height) * data->info.width
                * formatToDepth(data->info.format) / 8);
            block.writeRawData(encoded.constData(), int(encoded.size()));
        }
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
