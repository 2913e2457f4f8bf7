#pragma once

#include <QHash>

// (group, number) pairs of archive items as hash keys, and the archives'
// check for a pair used by more than one item.

// One pair as a hash key: the two full 32-bit values side by side, so that
// no two pairs share a key.
inline quint64 numberKey(int group, int number)
{
    return (quint64(quint32(group)) << 32) | quint32(number);
}

// Warns, for the item at position i, about the nearest earlier item with the
// same numbers, and remembers i as the latest under them. One warning per
// later user, not one per earlier user: k users of a number would otherwise
// give k * (k - 1) / 2 messages at every check.
template<typename Add>
void reportDuplicate(QHash<quint64, int>& latest, quint64 key, int i, Add&& add)
{
    const auto it = latest.find(key);
    if (it == latest.end()) {
        latest.insert(key, i);
        return;
    }
    add(*it);
    *it = i;
}
