// Reading SFF archives (versions 1.01, 2.00 and 2.01) into the model.
//
// The file is read into memory (a large one mapped) once and every offset
// is checked against its size before anything is read or allocated: node
// tables must fit in the file, payloads are cut to the bytes the file has,
// counts never drive allocations beyond what the file can hold, and a
// sprite whose payload cannot hold its stated size is refused before it is
// decoded. Encoded payloads go into the stream cache as they are, with the
// decode filter of their code, so that a sprite is decoded only for its key
// and when it is shown.
//
// Decoding for the keys is most of a load's time. The nodes are planned
// one after another first; their payloads are then decoded on all cores
// (each distinct payload once) while the sprites are committed in file
// order, each as soon as its payload is done, with their messages, links,
// records and progress exactly as a one-thread load would give them.

#include "foundation/crc64.h"
#include "foundation/prompt.h"
#include "mugen/filters.h"
#include "mugen/image.h"
#include "mugen/image_p.h"
#include "mugen/proj.h"
#include "mugen/sff.h"
#include "mugen/spr.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

namespace {

void loadMessage(const QString& text)
{
    QPrompt::critical(nullptr, QSprites::tr("Sprite loading error"), text, QPrompt::Ok);
}

// How many whole records of `recordSize` bytes fit in the file from `offset`,
// at most `count`.
quint32 recordsThatFit(quint32 offset, quint32 count, int recordSize, qint64 fileSize)
{
    if (qint64(offset) >= fileSize)
        return 0;
    const qint64 room = (fileSize - qint64(offset)) / recordSize;
    return quint32(qMin<qint64>(count, room));
}

// Sprites whose pixels may be identical: same key, geometry and format.
struct ShareBucket {
    quint64 key;
    ushort width;
    ushort height;
    int format;
    bool operator==(const ShareBucket& o) const
    {
        return key == o.key && width == o.width && height == o.height && format == o.format;
    }
};

size_t qHash(const ShareBucket& b, size_t seed = 0)
{
    return ::qHash(
        b.key ^ (quint64(b.width) << 48) ^ (quint64(b.height) << 32) ^ quint64(b.format), seed);
}

// Runs work(0) ... work(count - 1) on the global thread pool, in about
// that order, while the caller takes the results in order: waitFor(i)
// returns once call i is done, and the calling thread runs calls itself
// while it waits. Threads the pool cannot give at once are not waited for.
// The destructor hands out no more calls and waits for those running.
class ParallelRun
{
public:
    ParallelRun(qsizetype count, std::function<void(qsizetype)> work)
        : m_work(std::move(work))
        , m_count(count)
        , m_done(new std::atomic<bool>[size_t(qMax<qsizetype>(count, 1))])
    {
        for (qsizetype i = 0; i < count; ++i)
            m_done[i] = false;
        QThreadPool* pool = QThreadPool::globalInstance();
        const qsizetype helpers = qMin<qsizetype>(count - 1, pool->maxThreadCount() - 1);
        for (qsizetype k = 0; k < helpers; ++k) {
            if (!pool->tryStart([this] {
                    while (runNext()) { }
                    m_finished.release();
                }))
                break;
            ++m_started;
        }
    }
    ~ParallelRun()
    {
        m_stop = true;
        m_finished.acquire(m_started);
    }
    Q_DISABLE_COPY(ParallelRun)

    void waitFor(qsizetype i)
    {
        while (!m_done[i].load(std::memory_order_acquire)) {
            if (runNext())
                continue;
            QMutexLocker lock(&m_mutex);
            while (!m_done[i].load(std::memory_order_acquire))
                m_oneDone.wait(&m_mutex);
        }
    }

private:
    // Runs the next call not handed out yet; false when there is none.
    bool runNext()
    {
        if (m_stop)
            return false;
        const qsizetype i = m_next++;
        if (i >= m_count)
            return false;
        m_work(i);
        QMutexLocker lock(&m_mutex);
        m_done[i].store(true, std::memory_order_release);
        m_oneDone.wakeAll();
        return true;
    }

    std::function<void(qsizetype)> m_work;
    const qsizetype m_count;
    std::unique_ptr<std::atomic<bool>[]> m_done;
    std::atomic<qsizetype> m_next { 0 };
    std::atomic<bool> m_stop { false };
    QMutex m_mutex;
    QWaitCondition m_oneDone;
    QSemaphore m_finished;
    int m_started = 0;
};

// A version 2 payload as the archive stores it, decoded once for its key
// whatever the number of nodes that point at it.
struct PayloadJob {
    // Over the file's bytes until run, then its own copy; raw pixels become
    // image bytes.
    QByteArray payload;
    QStreamCacheFilterType filter = QStreamCacheFilterNone;
    QImageInfo info; // the filter's parameter
    quint64 key = 0;
    bool decoded = true; // false: raw pixels the allocation limit refused

    void run()
    {
        if (filter == QStreamCacheFilterNone) {
            const QImage image = loadRAW(info.width, info.height, info.format, payload);
            decoded = !image.isNull();
            payload = decoded ? imagecodec::imageBytes(image) : QByteArray();
            key = crc64(payload);
            return;
        }
        // The cache keeps the payload beyond the file's bytes.
        payload = QByteArray(payload.constData(), payload.size());
        QStreamCacheFilter* f = QStreamCache::registeredFilter(filter);
        // The key is that of the decoded bytes; the image holds them already.
        if (auto* sprite = dynamic_cast<QSpriteCacheFilter*>(f)) {
            const QImage image = sprite->decode(payload, &info);
            key = crc64(reinterpret_cast<const char*>(image.constBits()),
                uint(image.isNull() ? 0 : image.sizeInBytes()));
        } else {
            key = crc64(f ? f->process(payload, &info) : QByteArray());
        }
    }
};

// Nodes naming the same bytes with the same geometry and code decode alike.
struct PayloadId {
    qint64 start;
    qint64 size;
    int filter;
    ushort width;
    ushort height;
    int format;
    bool operator==(const PayloadId& o) const
    {
        return start == o.start && size == o.size && filter == o.filter && width == o.width
            && height == o.height && format == o.format;
    }
};

size_t qHash(const PayloadId& p, size_t seed = 0)
{
    return qHashMulti(seed, p.start, p.size, p.filter, p.width, p.height, p.format);
}

// A version 1 PCX, decoded for its size, colours and key.
struct PcxJob {
    QByteArray pcx; // over the file's bytes until run, then its own copy
    bool fits = true; // false: the data cannot hold the stated size
    bool decoded = false;
    bool tooLarge = false; // wider or higher than a record holds
    QImageInfo info;
    QList<QRgb> table;
    quint64 key = 0;

    void run()
    {
        if (!fits)
            return;
        pcx = QByteArray(pcx.constData(), pcx.size()); // kept beyond the file's bytes
        const QImage image = loadPCX(pcx);
        if (image.isNull())
            return;
        table = image.colorTable();
        tooLarge = image.width() > 0xFFFF || image.height() > 0xFFFF;
        if (tooLarge)
            return;
        decoded = true;
        info.width = ushort(image.width());
        info.height = ushort(image.height());
        info.format = image.format();
        key = crc64(reinterpret_cast<const char*>(image.constBits()), uint(image.sizeInBytes()));
    }
};

} // namespace

// Keeps the archive from recording undo commands and from notifying while a
// file is read; restores both on every way out.
class QSpritesLoadGuard
{
public:
    explicit QSpritesLoadGuard(QSprites* s)
        : o(s)
        , wasChanging(s->changing)
    {
        ++o->busy;
        o->changing = true;
    }
    ~QSpritesLoadGuard()
    {
        --o->busy;
        o->changing = wasChanging;
    }
    Q_DISABLE_COPY(QSpritesLoadGuard)

private:
    QSprites* o;
    bool wasChanging;
};

// One load: the file's bytes, the sprites read so far (not yet in the list)
// and the archive being filled.
class QSffLoader
{
public:
    QSffLoader(QSprites* sprites, const QString& path, const QByteArray& bytes)
        : o(sprites)
        , data(bytes)
        , size(bytes.size())
        , name(QFileInfo(path).fileName())
        , stream(bytes)
    {
        stream.setByteOrder(QDataStream::LittleEndian);
    }
    ~QSffLoader() { discard(); }
    Q_DISABLE_COPY(QSffLoader)

    bool load();
    // Deletes the sprites read so far; they never reached the list.
    void discard();

private:
    bool loadV1();
    bool loadV2(quint32 version);
    // Appends the sprites read to the archive, announcing the rows once.
    void publish();
    void shareIdenticalImages();
    bool isCharacterArchive() const;
    QSpriteImageData* newImageData(ushort width, ushort height, QImage::Format format,
        const QByteArray& payload, QStreamCacheFilterType filter, quint64 key = 0);
    // A message text with the file's name and a position filled in.
    QString msg(const QString& text, qint64 pos) const { return text.arg(name).arg(pos); }
    QString tooShort(qint64 pos, uint width, uint height) const
    {
        return msg(QSprites::tr("%1(%2): Sprite data too short for a %3x%4 image"), pos)
            .arg(width)
            .arg(height);
    }

    QSprites* o;
    const QByteArray& data;
    const qint64 size;
    const QString name;
    QDataStream stream;
    QList<QSprite*> loaded;
};

bool QSprites::fromFile(const QString& path, bool withoutName)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    // A large file is mapped rather than read: a buffer of its size, past
    // the largest block the C library keeps on its heap (32 MB), is a fresh
    // mapping on every load whose every page faults in, which made large
    // archives cost more per sprite than small ones. The mapping stays open
    // for the load only; whatever the archive keeps is copied out of it.
    // Smaller files are read, which costs less than setting up a mapping,
    // in one piece of the file's size: readAll() would grow its buffer to
    // twice that while looking for more. A file that cannot be mapped (not
    // on a disk) is read too.
    constexpr qint64 MapFrom = 32 << 20;
    QByteArray bytes;
    if (uchar* mapped = file.size() >= MapFrom ? file.map(0, file.size()) : nullptr) {
        bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
    } else {
        bytes = QByteArray(file.size(), Qt::Uninitialized);
        bytes.resize(qMax<qint64>(0, file.read(bytes.data(), bytes.size())));
        file.close();
    }

    clear();
    bool ok;
    {
        QSpritesLoadGuard guard(this);
        QSffLoader loader(this, path, bytes);
        ok = loader.load();
        if (!ok) {
            loader.discard();
            clear();
        }
    }
    if (!ok)
        return false;
    if (!withoutName)
        m_fileName = path;
    setModified(false);
    return true;
}

bool QSffLoader::load()
{
    QSFFHeader header;
    stream >> header;
    // A file that turns out not to be a readable archive must not leave its
    // version behind: a later save would write a layout nothing can read.
    const uint previous = o->version;
    o->version = header.version;
    if (stream.status() != QDataStream::Ok || !header.hasSignature()) {
        o->version = previous;
        return false;
    }
    bool ok = false;
    if (header.version == SFFVersion101) {
        ok = loadV1();
    } else if (header.version == SFFVersion200 || header.version == SFFVersion201) {
        ok = loadV2(header.version);
    } else {
        loadMessage(QSprites::tr("%1(0): SFF version '%2.%3.%4.%5' not supported yet")
                        .arg(name)
                        .arg(header.version >> 24)
                        .arg((header.version >> 16) & 0xFF)
                        .arg((header.version >> 8) & 0xFF)
                        .arg(header.version & 0xFF));
        o->version = previous;
        return false;
    }
    if (!ok)
        return false;
    publish();
    shareIdenticalImages();
    return true;
}

bool QSffLoader::isCharacterArchive() const
{
    return !o->project() || o->project()->type() == QProjectCharacter;
}

QSpriteImageData* QSffLoader::newImageData(ushort width, ushort height, QImage::Format format,
    const QByteArray& payload, QStreamCacheFilterType filter, quint64 key)
{
    auto* rec = new QSpriteImageData(&o->cache);
    rec->info.width = width;
    rec->info.height = height;
    rec->info.format = format;
    // The record is the filter's parameter: it starts with its QImageInfo.
    rec->item = o->cache.addItem(payload, filter, rec, key);
    return rec;
}

void QSffLoader::publish()
{
    if (loaded.isEmpty())
        return;
    const int n = int(loaded.size());
    o->beginInsertRows(QModelIndex(), 0, n - 1);
    o->sprites = loaded;
    loaded.clear();
    o->endInsertRows();
}

void QSffLoader::discard()
{
    // The cache is emptied as a whole by the caller's clear().
    for (QSprite* s : std::as_const(loaded)) {
        s->dropData(true);
        delete s;
    }
    loaded.clear();
}

void QSffLoader::shareIdenticalImages()
{
    // Each sprite takes the image of the nearest earlier sprite with the same
    // pixels. Candidates are bucketed by key, size and format; a bucket lists
    // its distinct records by the position of their latest sprite, newest
    // last, which gives the same winner as scanning all earlier sprites
    // backwards. The buckets hold a reference so no record dies under them.
    QHash<ShareBucket, QList<QSpriteImageData*>> buckets;
    QStreamCache& cache = o->cache;
    for (QSprite* s : std::as_const(o->sprites)) {
        QSpriteImageData* own = s->m_data;
        if (!own || !own->item)
            continue;
        const ShareBucket key { own->item->key, own->info.width, own->info.height,
            int(own->info.format) };
        QList<QSpriteImageData*>& bucket = buckets[key];
        qsizetype at = -1;
        for (qsizetype k = bucket.size() - 1; k >= 0; --k) {
            QSpriteImageData* d = bucket.at(k);
            if (d != own && cache.isEqual(d->item, own->item)) {
                at = k;
                break;
            }
        }
        if (at >= 0) {
            QSpriteImageData* winner = bucket.takeAt(at);
            s->setData(winner);
            bucket.append(winner);
        } else if ((at = bucket.indexOf(own)) >= 0) {
            bucket.move(at, bucket.size() - 1);
        } else {
            ++own->refCount;
            bucket.append(own);
        }
    }
    for (const QList<QSpriteImageData*>& bucket : std::as_const(buckets))
        for (QSpriteImageData* d : bucket)
            d->release();
}

// ---- version 2 ------------------------------------------------------------

bool QSffLoader::loadV2(quint32 version)
{
    o->clearPalettes();
    QSFFv2Header h;
    stream >> h;
    if (stream.status() != QDataStream::Ok) {
        loadMessage(msg(QSprites::tr("%1(%2): The file ends inside its header"), 0));
        return false;
    }
    // A count the file cannot hold would otherwise make objects until memory
    // runs out.
    const quint32 palCount
        = recordsThatFit(h.paletteOffset, h.paletteCount, SFFv2PaletteSize, size);
    const quint32 sprCount = recordsThatFit(h.spriteOffset, h.spriteCount, SFFv2SpriteSize, size);
    if (palCount < h.paletteCount || sprCount < h.spriteCount) {
        loadMessage(QSprites::tr("%1(0): The file ends before its list of %2 palettes and %3 "
                                 "sprites")
                        .arg(name)
                        .arg(h.paletteCount)
                        .arg(h.spriteCount));
        return false;
    }
    const uint total = palCount + sprCount;
    if (!o->reportProgress(0, total))
        return false;

    QList<QSFFv2Palette> palNodes(palCount);
    stream.device()->seek(h.paletteOffset);
    for (QSFFv2Palette& n : palNodes)
        stream >> n;
    QList<QSFFv2Sprite> sprNodes(sprCount);
    stream.device()->seek(h.spriteOffset);
    for (QSFFv2Sprite& n : sprNodes)
        stream >> n;

    uint done = 0;
    QList<QSpritePalette*>& palettes = o->paletteList.palettes;
    for (quint32 i = 0; i < palCount; ++i) {
        const QSFFv2Palette& n = palNodes.at(i);
        auto* p = new QSpritePalette(o);
        p->m_group = n.group;
        p->m_index = n.index;
        p->m_count = qMin<ushort>(n.colors, 256);
        if (n.length != 0) {
            const qint64 start = qint64(h.ldataOffset) + n.offset;
            if (start >= size) {
                loadMessage(msg(QSprites::tr("%1(%2): Palette data lies outside the file"), i));
            } else {
                auto* colors = new QSpritePaletteData();
                // Only 256 colours fit; the rest of a longer block is ignored.
                const qint64 bytes = qMin<qint64>(qMin<qint64>(n.length, 1024), size - start);
                std::memcpy(
                    static_cast<void*>(colors->colors), data.constData() + start, size_t(bytes));
                if (version == SFFVersion200) {
                    colors->colors[0].a = 0;
                    for (int c = 1; c < 256; ++c)
                        colors->colors[c].a = 255;
                }
                p->m_colors = colors;
            }
        } else if (n.link < i && palettes.at(n.link)->m_colors) {
            p->m_colors = palettes.at(n.link)->m_colors;
            ++p->m_colors->refCount;
        }
        o->paletteList.beginInsertRows(QModelIndex(), int(i), int(i));
        palettes.append(p);
        o->paletteList.endInsertRows();
        if (!o->reportProgress(++done, total))
            return false;
    }

    // One planned sprite: the messages it gives (in file order) and where
    // its image comes from.
    struct Planned {
        QSprite* sprite;
        QStringList messages;
        qsizetype job = -1;
        int link = -1;
        qint64 pos;
    };
    QList<PayloadJob> jobs;
    QHash<PayloadId, qsizetype> jobOf;
    // Nodes may name the same bytes, or overlapping ones, under several
    // sizes. Each reading is charged its decoded size, and the file's bytes
    // pay for all of them at the densest rate a payload can reach: a file
    // whose payloads lie side by side never runs out.
    qint64 budget = MostDecodedBytesPerByte * size;
    loaded.reserve(sprCount);
    QList<Planned> plan;
    plan.reserve(sprCount);
    for (quint32 i = 0; i < sprCount; ++i) {
        const QSFFv2Sprite& n = sprNodes.at(i);
        auto* s = new QSprite(o);
        loaded.append(s);
        s->m_group = n.group;
        s->m_index = n.index;
        s->m_x = n.x;
        s->m_y = n.y;
        s->m_flags = n.flags;
        Planned p { s, {}, -1, -1, i };
        if (n.depth <= 8) {
            if (n.palette < uint(palettes.size())) {
                s->m_palette = palettes.at(n.palette);
            } else {
                const QString text
                    = QSprites::tr("%1(%2): Sprite incorrectly linked to the palette index %3");
                p.messages << msg(text, i).arg(n.palette);
            }
        }
        if (n.length != 0) {
            const qint64 block = (n.flags & DecompressOnLoad) ? h.tdataOffset : h.ldataOffset;
            // Encoded payloads start with their decoded size, which is not
            // trusted; raw pixels have no such prefix.
            const qint64 prefix = n.compression == SFFRaw ? 0 : 4;
            const qint64 start = block + n.offset + prefix;
            const qint64 payloadSize = qMin<qint64>(qint64(n.length) - prefix, size - start);
            const QImage::Format format = depthToFormat(n.depth);
            const QStreamCacheFilterType filter = compressionToFilter(n.compression);
            const uchar codeDepth = compressionToDepth(n.compression);
            // The decoders hand back Indexed8 for RLE8, RLE5 and LZ5 and the
            // code's own format for PNG; a node whose depth says otherwise
            // would describe bytes of another layout.
            const bool known = format != QImage::Format_Invalid
                && (n.compression == SFFRaw || filter != QStreamCacheFilterNone)
                && (codeDepth == 0 || depthToFormat(codeDepth) == format)
                && (n.compression != SFFRLE5 || format == QImage::Format_Indexed8);
            const QImageInfo info { n.width, n.height, format };
            const QByteArray payload = payloadSize > 0
                ? QByteArray::fromRawData(data.constData() + start, payloadSize)
                : QByteArray();
            if (payloadSize <= 0) {
                p.messages << msg(QSprites::tr("%1(%2): Sprite data lies outside the file"), i);
            } else if (!known) {
                const QString text = QSprites::tr(
                    "%1(%2): Sprite data of an unknown kind (compression %3, depth %4)");
                p.messages << msg(text, i).arg(n.compression).arg(n.depth);
            } else if (!payloadCanFill(filter, payload, info)) {
                p.messages << tooShort(i, n.width, n.height);
            } else {
                const PayloadId id { start, payloadSize, int(filter), n.width, n.height,
                    int(format) };
                const auto found = jobOf.constFind(id);
                const qint64 rowBytes
                    = formatToDepth(format) == 8 ? (n.width + 3) & ~3 : 4 * qint64(n.width);
                const qint64 cost = rowBytes * n.height;
                if (found != jobOf.cend()) {
                    p.job = found.value();
                } else if (cost > budget) {
                    p.messages << tooShort(i, n.width, n.height);
                } else {
                    budget -= cost;
                    p.job = jobs.size();
                    jobOf.insert(id, p.job);
                    PayloadJob job;
                    job.payload = payload;
                    job.filter = filter;
                    job.info = info;
                    jobs.append(job);
                }
            }
        } else if (n.link < i) {
            p.link = n.link;
        } else {
            const QString text = QSprites::tr("%1(%2): Sprite incorrectly linked to the index %3");
            p.messages << msg(text, i).arg(n.link);
        }
        plan.append(p);
    }

    PayloadJob* all = jobs.data();
    ParallelRun run(jobs.size(), [all](qsizetype k) { all[k].run(); });
    for (const Planned& p : std::as_const(plan)) {
        for (const QString& text : p.messages)
            loadMessage(text);
        if (p.job >= 0) {
            run.waitFor(p.job);
            const PayloadJob& job = jobs.at(p.job);
            if (!job.decoded)
                loadMessage(msg(QSprites::tr("%1(%2): Sprite image too large or empty"), p.pos));
            else
                p.sprite->takeData(newImageData(job.info.width, job.info.height, job.info.format,
                    job.payload, job.filter, job.key));
        } else if (p.link >= 0) {
            p.sprite->setData(loaded.at(p.link)->m_data);
        }
        if (!o->reportProgress(++done, total))
            return false;
    }
    return true;
}

// ---- version 1 ------------------------------------------------------------

bool QSffLoader::loadV1()
{
    QSFFv1Header h;
    stream >> h;
    if (stream.status() != QDataStream::Ok) {
        loadMessage(msg(QSprites::tr("%1(%2): The file ends inside its header"), 0));
        return false;
    }
    const quint32 images = h.imageCount;
    if (!o->reportProgress(0, images))
        return false;

    const bool character = isCharacterArchive();
    const int found = o->findPalette(0, 1, 1);
    QSpritePalette* charPalette = found >= 0 ? o->paletteAt(uint(found)) : nullptr;
    QSpritePalette* previous = nullptr;

    // One planned image: its subheader and, unless linked, its PCX.
    struct Planned {
        QSprite* sprite;
        QSFFv1SubHeader sub;
        PcxJob job;
    };
    qint64 pos = SFFFirstRecord;
    QString endMessage;
    QList<Planned> plan;
    // The walk stops at the end of the file, whatever the count says.
    for (quint32 i = 0; i < images; ++i) {
        if (pos + SFFv1SubHeaderSize > size) {
            endMessage = QSprites::tr("%1(%2): The file ends before all images were read: %2 of %3")
                             .arg(name)
                             .arg(i)
                             .arg(images);
            break;
        }
        Planned p;
        stream.device()->seek(pos);
        stream >> p.sub;
        pos += SFFv1SubHeaderSize;
        p.sprite = new QSprite(o);
        loaded.append(p.sprite);
        p.sprite->m_group = p.sub.group;
        p.sprite->m_index = p.sub.index;
        p.sprite->m_x = p.sub.x;
        p.sprite->m_y = p.sub.y;
        if (p.sub.length != 0) {
            // The next header's offset bounds the payload; a negative or
            // overlong size is cut to the bytes the file has left.
            qint64 length = p.sub.next != 0 ? qint64(p.sub.next) - pos : qint64(p.sub.length);
            if (length < 0 || length > size - pos)
                length = size - pos;
            p.job.pcx = QByteArray::fromRawData(data.constData() + pos, length);
            p.job.fits = payloadCanFill(QStreamCacheFilterPCX, p.job.pcx, QImageInfo());
            pos += length;
        }
        plan.append(p);
    }

    Planned* all = plan.data();
    ParallelRun run(plan.size(), [all](qsizetype k) {
        if (all[k].sub.length != 0)
            all[k].job.run();
    });
    for (qsizetype k = 0; k < plan.size(); ++k) {
        const quint32 i = quint32(k);
        run.waitFor(k);
        QSprite* s = plan.at(k).sprite;
        const QSFFv1SubHeader& sub = plan.at(k).sub;
        const PcxJob& job = plan.at(k).job;
        if (sub.length == 0) {
            if (sub.link < i) {
                QSprite* src = loaded.at(sub.link);
                s->setData(src->m_data);
                s->m_palette = sub.samePalette == 1 ? previous : src->m_palette;
            } else {
                loadMessage(
                    msg(QSprites::tr("%1(%2): Sprite incorrectly linked to the index %3"), i)
                        .arg(sub.link));
            }
        } else {
            // The PCX's colours are all opaque; colour 0 is the one the
            // engine leaves out, and a palette read from a file keeps it
            // transparent. A 1.01 file stores no alpha, so what is saved
            // stays as it was.
            QSpritePalette* palette;
            QList<QRgb> table = job.table;
            if (character && (s->m_group == 0 || s->m_group == 9000) && s->m_index == 0) {
                if (!charPalette) {
                    QRGBA colors[256];
                    if (!table.isEmpty()) {
                        getRGBPal(table, colors);
                        colors[0].a = 0;
                    } else {
                        emit o->charPalette(&colors);
                    }
                    charPalette = o->addPalette(colors, 0, 1, 1);
                }
                palette = charPalette;
            } else if (i > 0 && sub.samePalette == 1) {
                palette = previous;
            } else {
                QRGBA colors[256];
                getRGBPal(table, colors);
                colors[0].a = 0;
                palette = o->addPalette(colors, 2, s->m_group, -1);
            }
            s->m_palette = palette;

            // A refused PCX leaves the sprite without image, so that
            // saving names it instead of writing an empty payload.
            if (!job.fits) {
                QPCXHeader stated;
                stated.read(job.pcx);
                loadMessage(tooShort(
                    i, uint(stated.xMax + 1 - stated.xMin), uint(stated.yMax + 1 - stated.yMin)));
            } else if (job.tooLarge) {
                loadMessage(msg(QSprites::tr("%1(%2): Sprite image too large or empty"), i));
            } else if (job.decoded) {
                // The pixels stay as the file has them, also those past
                // a short palette: the character's other palettes colour
                // them.
                s->takeData(newImageData(job.info.width, job.info.height, job.info.format, job.pcx,
                    QStreamCacheFilterPCX, job.key));
            }
        }
        previous = s->m_palette;
        if (!o->reportProgress(i + 1, images))
            return false;
    }
    if (!endMessage.isEmpty())
        loadMessage(endMessage);
    return true;
}
