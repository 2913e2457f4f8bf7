// Reading and writing SND files.
//
// The file is read into memory once. Its counts and offsets are not trusted:
// every subfile head must lie inside the file, a sound never takes more bytes
// than remain, and the number of sounds must fit in the file before anything
// is allocated for them.

#include "foundation/savefile.h"
#include "mugen/sff.h"
#include "mugen/snd.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace {

const char signatureBytes[12] = { 'E', 'l', 'e', 'c', 'b', 'y', 't', 'e', 'S', 'n', 'd', '\0' };
const uchar versionBytes[4] = { 1, 0, 1, 0 };

quint32 u32At(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

void putU32(char* p, quint32 v)
{
    qToLittleEndian<quint32>(v, p);
}

} // namespace

bool QSounds::fromFile(const QString& path, bool keepName)
{
    stop();
    QFile file(path);
    // Read piece by piece: each sound is copied once, straight into the
    // store, and the whole file is never held in memory besides.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;

    clear();
    BusyGuard guard(this);
    // A compressing cache compresses the sounds once they are all read.
    QStreamCacheHold hold(cache);
    changing = true;
    QList<QSample*> read;
    // Every way out that is not success: the archive stays empty and
    // forgets the file; a damaged file says why.
    auto fail = [&](const QString& why) {
        for (QSample* s : std::as_const(read)) {
            if (s->item)
                cache.deleteItem(s->item);
            delete s;
        }
        clear();
        if (!why.isEmpty())
            m_messages.add(QMsgError, why, -1, 0);
        changing = false;
        return false;
    };

    const qint64 size = file.size();
    char header[SNDHeaderSize];
    const qint64 got = file.read(header, SNDHeaderSize);
    if (got < 12 || std::memcmp(header, signatureBytes, sizeof signatureBytes) != 0)
        return fail(QString());
    // The version bytes vary between makers and are not examined.
    if (got < SNDHeaderSize)
        return fail(tr("The file ends inside its header."));
    const quint32 n = u32At(header + 16);
    // Each sound takes at least its 16-byte head.
    if (n > quint64(size - SNDHeaderSize) / SNDSubHeaderSize)
        return fail(tr("The file cannot hold the %1 sounds its header announces.").arg(n));

    if (!reportProgress(0, n))
        return fail(QString());
    read.reserve(qsizetype(n));
    // Sounds follow each other from the end of the header, whatever the
    // header says of the first one's place.
    qint64 pos = SNDHeaderSize;
    for (quint32 i = 0; i < n; ++i) {
        char raw[SNDSubHeaderSize];
        if (pos + SNDSubHeaderSize > size || file.read(raw, SNDSubHeaderSize) != SNDSubHeaderSize)
            return fail(tr("The file ends inside the head of sound #%1.").arg(i + 1));
        QSNDv1SubHeader head;
        head.next = u32At(raw);
        head.length = u32At(raw + 4);
        head.group = qint32(u32At(raw + 8));
        head.number = qint32(u32At(raw + 12));
        pos += SNDSubHeaderSize;

        auto* s = new QSample;
        s->group = head.group;
        s->number = head.number;
        read.append(s);
        if (head.length != 0) {
            const qint64 remaining = size - pos;
            // The next offset tells the sound's extent when it points into
            // the file past this head; otherwise the length does, cut to what
            // the file holds.
            const qint64 take = (head.next != 0 && qint64(head.next) >= pos && qint64(head.next) <= size)
                ? qint64(head.next) - pos
                : qMin<qint64>(head.length, remaining);
            QByteArray sound(take, Qt::Uninitialized);
            // A file that shrinks while it is read gives what it still has.
            sound.truncate(qMax<qint64>(0, file.read(sound.data(), take)));
            // A sound that turns out to have no bytes reads as an empty one.
            if (!sound.isEmpty()) {
                s->item = cache.addItem(sound, QStreamCacheFilterNone, nullptr);
                getWAVInfoFromData(sound, s->wav);
                pos += sound.size();
            }
        }
        if (!reportProgress(i + 1, n))
            return fail(QString());
    }

    modified = false;
    if (!keepName)
        m_fileName = path;
    if (n > 0) {
        beginInsertRows(QModelIndex(), 0, int(n) - 1);
        samples = read;
        endInsertRows();
    }
    changing = false;
    return true;
}

bool QSounds::toFile(const QString& path, bool keepName)
{
    stop();
    QSaveFile file(path);
    // Folders where only the file itself is writable still get the save,
    // written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    const quint32 n = count();
    char header[SNDHeaderSize] = {};
    std::memcpy(header, signatureBytes, sizeof signatureBytes);
    std::memcpy(header + 12, versionBytes, sizeof versionBytes);
    putU32(header + 16, n);
    putU32(header + 20, SNDHeaderSize);
    // The comment area is always this program's text, whatever the file read
    // held there; it keeps its closing zero.
    const size_t textLength = qMin(std::strlen(sffCommentText), sizeof(QSNDv1Header::comment) - 1);
    std::memcpy(header + 24, sffCommentText, textLength);
    file.write(header, sizeof header);

    reportProgress(0, n);
    quint64 pos = SNDHeaderSize;
    for (quint32 i = 0; i < n; ++i) {
        const QSample* s = samples.at(int(i));
        const QByteArray bytes = s->item ? cache.itemData(s->item) : QByteArray();
        char head[SNDSubHeaderSize];
        pos += SNDSubHeaderSize + quint64(bytes.size());
        putU32(head, quint32(pos));
        putU32(head + 4, quint32(bytes.size()));
        putU32(head + 8, quint32(s->group));
        putU32(head + 12, quint32(s->number));
        file.write(head, sizeof head);
        file.write(bytes);
        // A save cannot be cancelled: what the receiver answers is not read.
        reportProgress(i + 1, n);
    }
    if (!commitWhole(file))
        return false;

    // A copy (a backup, a test run) leaves the edits unsaved: the archive's
    // own file does not have them yet.
    if (keepName)
        return true;
    m_fileName = path;
    modified = false;
    emit changed();
    return true;
}

bool QSounds::save()
{
    if (m_fileName.isEmpty() || !QFile::exists(m_fileName))
        return false;
    return toFile(m_fileName, false);
}
