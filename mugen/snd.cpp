/*
 * Keeps an ordered list of sounds, each a group, a number and WAV bytes held in a stream cache,
 * and lets an editor change, search, sort, check and preview them. An edit such as setInfo() or
 * remove() tests its position, pushes an undo command with the old state if busy is zero, changes
 * the list or the cache item and then marks the archive modified. While busy is nonzero no command
 * is pushed, so larger operations can reuse the small ones without recording their inner steps.
 * Whatever storeBytes() stores also refreshes the WAV facts, whose duration later times the end of
 * a preview.
 */
#include "mugen/snd.h"

#include "foundation/prompt.h"
#include "foundation/wav.h"
#include "mugen/dupnumbers.h"
#include "mugen/proj.h"
#include "mugen/snd_undo.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <climits>
#include <cmath>
#include <optional>

void getWAVInfoFromData(const QByteArray& bytes, QWAVInfo& info)
{
    // Reset first, so the early return for a format tag other than 1 leaves all zeros instead of
    // the facts of earlier bytes.
    info = QWAVInfo();
    QDataStream s(bytes);
    s.setByteOrder(QDataStream::LittleEndian);
    QWaveRIFFHeader riff;
    QWaveFormatHeader format;
    s >> riff >> format;
    if (format.formatTag != 1)
        return;
    QWaveFormatPCM pcm;
    s >> pcm;
    // Chunks between "fmt " and "data" (lists, facts) are passed over by
    // taking the first "data" anywhere in the bytes.
    const qsizetype at = bytes.indexOf("data");
    // Without a "data" mark the stream stays where the format fields ended, and the header is read
    // from there.
    if (at > 0) {
        s.device()->seek(at);
        s.resetStatus();
    }
    QWaveDataHeader data;
    s >> data;
    info.channels = uchar(pcm.channels);
    info.bitsPerSample = uchar(pcm.bitsPerSample);
    info.sampleRate = quint32(pcm.sampleRate);
    // Sizes and rates are unsigned in the file: a size of 0xFFFFFFFF is
    // large, not negative.
    const quint32 byteRate = quint32(pcm.byteRate);
    // Seconds are data bytes over bytes per second: 352800 bytes at 176400 per second give 2.0. A
    // rate of zero gives a duration of zero instead of a division by zero.
    info.duration = byteRate ? float(double(quint32(data.size)) / double(byteRate)) : 0.0f;
}

QSounds::QSounds(QProject* project, QStreamCacheType type, bool compress, int level)
    : QOrganizableObject(nullptr)
    , QProjectFile(project, QProjectFileSnd)
    , cache(type, QStringLiteral("mugensnd"), compress, level)
    , playFile(QDir::tempPath() + QStringLiteral("/snd_XXXXXX.wav"))
{
    stopTimer.setSingleShot(true);
    connect(&stopTimer, &QTimer::timeout, this, &QSounds::stopped);
    checkErrors();
}

QSounds::~QSounds()
{
    stop();
    changing = true;
    clear();
    QStreamCache::flush();
}

int QSounds::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a sound and has no children.
    return parent.isValid() ? 0 : int(samples.size());
}

QVariant QSounds::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0
        || index.row() >= samples.size())
        return QVariant();
    const QSample* s = samples.at(index.row());
    return QStringLiteral("%1, %2").arg(s->group).arg(s->number);
}

void QSounds::beginChange()
{
    openChange(true, QString());
}

void QSounds::endChange()
{
    endOpenChange();
}

QStreamCache& QSounds::undoCache()
{
    return soundUndoCache();
}

void QSounds::pushCommand(QUndoCommand* cmd)
{
    DropHold hold;
    // QUndoStack::push() calls the command's redo() at once and drops the redo history. The
    // callers still make the edit themselves, some before the push (insert, move) and some after
    // it (setInfo, remove).
    m_undoStack.push(cmd);
}

bool QSounds::reportProgress(uint pos, uint max)
{
    // A receiver cancels by clearing the flag through the signal's reference parameter; with no
    // receiver connected it stays true and the work goes on.
    bool allow = true;
    emit progress(pos, max, allow);
    return allow;
}

// -- sounds --------------------------------------------------------------------

QSoundInfo QSounds::info(uint pos) const
{
    // A position past the end gives 0, 0, which a real sound may carry too, so the result does not
    // tell the two apart.
    if (pos >= count())
        return QSoundInfo();
    const QSample* s = samples.at(int(pos));
    return QSoundInfo { s->group, s->number };
}

void QSounds::setInfo(uint pos, QSoundInfo info)
{
    if (pos >= count())
        return;
    QSample* s = samples.at(int(pos));
    if (busy == 0)
        pushCommand(new SoundChangeInfo(this, pos, QSoundInfo { s->group, s->number }));
    s->group = info.group;
    s->number = info.number;
    setModified(true);
}

QWAVInfo QSounds::wavInfo(uint pos) const
{
    return pos < count() ? samples.at(int(pos))->wav : QWAVInfo();
}

QByteArray QSounds::sampleData(uint pos) const
{
    if (pos >= count())
        return QByteArray();
    QStreamCacheItem* item = samples.at(int(pos))->item;
    // itemData does not change the cache's contents; it only reads.
    return item ? const_cast<QStreamCache&>(cache).itemData(item) : QByteArray();
}

// Keeps the rule that a sound has an item only if it has bytes: empty bytes delete the item, an
// existing item is overwritten, and a sound without one gets a new one. It neither records undo
// nor marks the archive modified; the callers do both.
void QSounds::storeBytes(QSample* s, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        if (s->item)
            cache.deleteItem(s->item);
        s->item = nullptr;
    } else if (s->item) {
        cache.setItemData(s->item, bytes, QStreamCacheFilterNone, nullptr);
    } else {
        s->item = cache.addItem(bytes, QStreamCacheFilterNone, nullptr);
    }
    getWAVInfoFromData(bytes, s->wav);
}

void QSounds::setSampleData(uint pos, const QByteArray& bytes)
{
    if (pos >= count())
        return;
    // The old bytes must be fetched before storeBytes() overwrites them in the cache.
    if (busy == 0)
        pushCommand(new SoundChangeSample(this, pos, sampleData(pos)));
    storeBytes(samples.at(int(pos)), bytes);
    setModified(true);
}

bool QSounds::change(uint pos, const QString& path)
{
    if (pos >= count())
        return false;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    // Read before anything is recorded, so a file that cannot be opened leaves no undo step. An
    // empty file succeeds and makes the sound empty.
    const QByteArray bytes = file.readAll();
    file.close();
    if (busy == 0)
        pushCommand(new SoundChangeSample(this, pos, sampleData(pos)));
    storeBytes(samples.at(int(pos)), bytes);
    setModified(true);
    return true;
}

bool QSounds::saveSample(uint pos, const QString& path)
{
    if (pos >= count())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = sampleData(pos);
    // Flushed here: a write that fails in the buffer's last bytes is told.
    return file.write(bytes) == bytes.size() && file.flush();
}

// The search includes start itself, so passing the last hit plus one finds the next sound with the
// same pair.
int QSounds::find(uint start, int group, int number) const
{
    for (uint i = start; i < count(); ++i) {
        const QSample* s = samples.at(int(i));
        if (s->group == group && s->number == number)
            return int(i);
    }
    return -1;
}

// Gives the first later position whose group differs, or 0 if there is none. With groups 0, 0, 1,
// 1 position 0 leads to 2, and position 2 back to 0.
uint QSounds::nextGroup(uint pos) const
{
    if (pos + 1 >= count())
        return 0;
    const int group = samples.at(int(pos))->group;
    for (uint i = pos + 1; i < count(); ++i) {
        if (samples.at(int(i))->group != group)
            return i;
    }
    return 0;
}

// Walks back twice: out of the current run of equal groups, then to the start of the run before
// it. With groups 0, 0, 1, 1, 2 position 4 first reaches 3 and then returns 2.
uint QSounds::previousGroup(uint pos) const
{
    if (pos == 0 || pos >= count())
        return 0;
    const int group = samples.at(int(pos))->group;
    int p = int(pos) - 1;
    while (p >= 0 && samples.at(p)->group == group)
        --p;
    if (p < 0)
        return 0;
    const int other = samples.at(p)->group;
    while (p > 0 && samples.at(p - 1)->group == other)
        --p;
    return uint(p);
}

void QSounds::add()
{
    insert(count());
}

void QSounds::insert(uint pos)
{
    // A position past the end appends. The new sound starts as 0, 0 without bytes.
    const uint at = qMin(pos, count());
    beginInsertRows(QModelIndex(), int(at), int(at));
    samples.insert(int(at), new QSample);
    endInsertRows();
    if (busy == 0)
        pushCommand(new SoundInsert(this, at, QByteArray(), QSoundInfo()));
    setModified(true);
}

void QSounds::duplicate(uint pos)
{
    if (pos >= count())
        return;
    // The list holds pointers, so this one stays valid when insert() shifts the rows.
    const QSample* source = samples.at(int(pos));
    const QByteArray bytes = sampleData(pos);
    {
        // Keeps insert() from recording an empty sound. The guard must end before the busy test
        // below, which then records the finished copy as a single step.
        BusyGuard guard(this);
        ChangeBracket bracket(this);
        insert(pos + 1);
        QSample* copy = samples.at(int(pos) + 1);
        copy->group = source->group;
        copy->number = source->number;
        // The copy gets an item of its own, because remove() deletes the item along with its
        // sound.
        if (!bytes.isEmpty())
            copy->item = cache.addItem(bytes, QStreamCacheFilterNone, nullptr);
        copy->wav = source->wav;
    }
    if (busy == 0)
        pushCommand(new SoundInsert(this, pos + 1, bytes, QSoundInfo { source->group, source->number }));
    setModified(true);
}

void QSounds::remove(uint pos)
{
    if (pos >= count())
        return;
    QSample* s = samples.at(int(pos));
    // Numbers and bytes are taken for undo while the sound and its cache item still exist.
    if (busy == 0)
        pushCommand(new SoundRemove(this, pos, sampleData(pos), QSoundInfo { s->group, s->number }));
    beginRemoveRows(QModelIndex(), int(pos), int(pos));
    samples.removeAt(int(pos));
    endRemoveRows();
    if (s->item)
        cache.deleteItem(s->item);
    delete s;
    setModified(true);
}

void QSounds::move(uint from, uint to)
{
    const uint n = count();
    // Both ends must name sounds: the organizer passes rows it shows.
    if (n == 0 || from == to || from >= n || to >= n)
        return;
    // Qt wants the row to insert before, counted prior to the move, so a downward move needs one
    // more: 1 to 3 passes 4, while 3 to 1 passes 1.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to > from ? to + 1 : to));
    samples.move(int(from), int(to));
    endMoveRows();
    if (busy == 0)
        pushCommand(new SoundMove(this, from, to));
    setModified(true);
}

void QSounds::clear()
{
    if (!samples.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(samples.size()) - 1);
        // The list is emptied and the views are told before the sounds are deleted, so no row
        // leads to a freed one.
        const QList<QSample*> gone = samples;
        samples.clear();
        endRemoveRows();
        qDeleteAll(gone);
    }
    m_fileName = QString();
    cache.clear();
    {
        DropHold hold;
        m_undoStack.clear();
    }
    setModified(false);
}

void QSounds::removeGroup(int group, bool all, int from, int to)
{
    // The undo step opens with the first change: an empty one would still be
    // a step to undo, and opening it drops the redo history.
    ChangeBracket hold(this);
    std::optional<ChangeBracket> step;
    // Runs backwards because remove() shifts only the rows behind i, which have been visited
    // already. The bounds from and to are inclusive and ignored when all is set.
    for (int i = int(samples.size()) - 1; i >= 0; --i) {
        const QSample* s = samples.at(i);
        if (s->group == group && (all || (s->number >= from && s->number <= to))) {
            if (!step)
                step.emplace(this, QStringLiteral("removeGroup"));
            remove(uint(i));
        }
    }
    setModified(true);
}

void QSounds::renameGroup(int group, int newGroup, bool all, int from, int to)
{
    ChangeBracket hold(this);
    std::optional<ChangeBracket> step;
    // Renaming a group to itself skips the loop, so no undo step is opened.
    for (int i = int(samples.size()) - 1; i >= 0 && newGroup != group; --i) {
        QSample* s = samples.at(i);
        if (s->group == group && (all || (s->number >= from && s->number <= to))) {
            if (!step)
                step.emplace(this, QStringLiteral("renameGroup"));
            if (busy == 0)
                pushCommand(new SoundChangeInfo(this, uint(i), QSoundInfo { s->group, s->number }));
            s->group = newGroup;
        }
    }
    setModified(true);
}

int QSounds::orgCompare(const QSample* a, const QSample* b)
{
    // Compared, not subtracted: numbers come from files and may lie far
    // apart, and a difference could overflow.
    if (a->group != b->group)
        return a->group < b->group ? -1 : 1;
    if (a->number != b->number)
        return a->number < b->number ? -1 : 1;
    return 0;
}

void QSounds::autoOrganize()
{
    ChangeBracket hold(this);
    std::optional<ChangeBracket> step;
    // Insertion by moves: each sound goes before the first earlier one that
    // orders after it, so equal pairs keep their order.
    for (int i = 1; i < samples.size(); ++i) {
        // Rows 0 to i - 1 are already in order here. For (2,0), (1,0), (1,5) the second goes to
        // row 0, then the third to row 1, before (2,0).
        for (int j = 0; j < i; ++j) {
            const QSample* a = samples.at(i);
            const QSample* b = samples.at(j);
            if (a->group < b->group || (a->group == b->group && a->number < b->number)) {
                if (!step)
                    step.emplace(this, QStringLiteral("autoOrganize"));
                move(uint(i), uint(j));
                // After the move row i holds a different sound, so comparing further would use the
                // wrong one.
                break;
            }
        }
    }
}

// -- project file ----------------------------------------------------------------

void QSounds::checkErrors()
{
    const QString emptySound = tr("Empty sound!");
    // The markers start at %2, yet three arg() calls fill them, since each call replaces the
    // lowest-numbered marker left.
    const QString soundInUse = tr("The group %2, index %3 is already in use by sound #%4!");
    QHash<quint64, int> latest;
    latest.reserve(samples.size());
    m_messages.beginChange();
    for (int i = 0; i < samples.size(); ++i) {
        const QSample* s = samples.at(i);
        if (!s->item)
            m_messages.add(QMsgError, emptySound, i, 0);
        reportDuplicate(latest, numberKey(s->group, s->number), i, [&](int j) {
            m_messages.add(
                QMsgWarning, soundInUse.arg(s->group).arg(s->number).arg(j + 1), i, 0);
        });
    }
    m_messages.endChange();
}

bool QSounds::canDiscard() const
{
    if (!modified)
        return true;
    return QPrompt::question(nullptr, tr("Discard changes"),
               tr("Do you really want to discard the changes made in the sounds?"),
               QPrompt::Yes | QPrompt::No, QPrompt::No)
        == QPrompt::Yes;
}

bool QSounds::canSave(uint) const
{
    if (!samples.isEmpty())
        return true;
    QPrompt::warning(nullptr, tr("Save SND"),
        tr("You can't save an empty SND because M.U.G.E.N. will not open it."), QPrompt::Ok);
    return false;
}

// -- preview -----------------------------------------------------------------------

void QSounds::play(uint pos, bool loop)
{
    // Ends an earlier preview first, so its player is gone before the shared temporary file is
    // rewritten.
    stop();
    if (pos >= count())
        return;
    playBytes = sampleData(pos);
    if (playFile.open()) {
        // The same temporary file serves each preview; without the cut, a shorter sound would keep
        // the tail of a longer one.
        playFile.resize(0);
        playFile.write(playBytes);
        playFile.close();
    }
    // Without an audio output there is nothing to sound on; the player
    // would only load the file.
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        player = std::make_unique<QSoundEffect>();
        player->setSource(QUrl::fromLocalFile(playFile.fileName()));
        player->setLoopCount(loop ? int(QSoundEffect::Infinite) : 1);
        player->play();
    }
    // A looping preview has no end to announce and runs until stop() is called.
    if (loop)
        return;
    // The timer runs whether or not the platform can sound at all, so the
    // editor's play buttons always come back.
    const double ms = std::floor(1000.0 * double(samples.at(int(pos))->wav.duration) + 0.5) + 1000.0;
    // The timer takes an int, and a WAV header may claim a huge duration, hence the cap. A sound
    // of 0.5 seconds gives 1500 ms, an empty one 1000 ms.
    stopTimer.start(int(qMin(ms, double(INT_MAX))));
}

void QSounds::stop()
{
    // Halting the timer means that a preview ended here does not emit stopped(). Calling this with
    // nothing playing does no harm.
    stopTimer.stop();
    if (player) {
        player->stop();
        player.reset();
    }
}
