#pragma once

// Watching the undo caches' files while an undo stack deletes its steps.

#include "foundation/cache.h"

#include <QList>
#include <QUndoCommand>

#include <algorithm>

// A step that notes, as the stack deletes it, where the bytes of the watched
// item of an undo cache stand at that moment. Pushed between the steps of a
// batch, probes show whether the cache's file moved at every image or sound
// the batch let go of, or once at the end.
class OffsetProbe : public QUndoCommand
{
public:
    OffsetProbe(QStreamCacheItem* const& watched, QList<quint64>& seen)
        : watched(watched)
        , seen(seen)
    {
    }
    ~OffsetProbe() override
    {
        if (watched)
            seen.append(watched->offset);
    }

private:
    QStreamCacheItem* const& watched;
    QList<quint64>& seen;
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
