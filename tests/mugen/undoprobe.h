#pragma once

// Watching the undo caches' files while an undo stack deletes its steps.

#include "foundation/cache.h"

#include <QList>
#include <QUndoCommand>

#include <algorithm>

// Where the bytes of the watched item of an undo cache stood as the probes
// of a batch were stepped through (undone or redone) and deleted.
struct OffsetLog {
    QStreamCacheItem* watched = nullptr;
    QList<quint64> stepped;
    QList<quint64> gone;
};

// A step that notes in its log, as the stack steps through it or deletes it,
// where the watched bytes stand at that moment. Pushed between the steps of a
// batch, probes show whether the cache's file moved at every image or sound
// the batch let go of or exchanged, or once at the end.
class OffsetProbe : public QUndoCommand
{
public:
    explicit OffsetProbe(OffsetLog& log)
        : log(log)
    {
    }
    ~OffsetProbe() override { note(log.gone); }
    void undo() override { note(log.stepped); }
    void redo() override { note(log.stepped); }

private:
    void note(QList<quint64>& list)
    {
        if (log.watched)
            list.append(log.watched->offset);
    }
    OffsetLog& log;
};

// True when the items of a file cache lie end to end from the start of its
// file to its end, with nothing freed left between or after them.
inline bool compactFile(QStreamCache& cache)
{
    QList<QPair<quint64, quint32>> spans;
    for (const QStreamCacheItem* item : std::as_const(cache.items))
        spans.append({ item->offset, item->size });
    std::sort(spans.begin(), spans.end());
    quint64 next = 0;
    for (const auto& [offset, size] : std::as_const(spans)) {
        if (offset != next)
            return false;
        next += size;
    }
    return cache.file.size() == qint64(next);
}
