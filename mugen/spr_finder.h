#pragma once

#include <QHash>

class QSprite;
class QSprites;

// The first sprite under each pair of numbers, taken in one pass over the
// archive, for work that looks up one sprite per frame, layer or number:
// QSprites::find scans the archive at every call, and such work then cost
// items times sprites. As with find from position 0, the earliest sprite
// holding a pair wins. The table holds the sprites themselves, so it stays
// right while sprites are added, but not once one is removed or renumbered.
class QSpriteFinder
{
public:
    explicit QSpriteFinder(const QSprites* sprites);

    // The sprite find(0, group, index) gives the position of; null for none.
    QSprite* find(int group, int index) const;
    // A sprite added after the table was built, found from now on under its
    // numbers when no sprite the table knows holds them. Added at the end,
    // it is the first under them; added before a holder, the answer to
    // whether the numbers are held stays right.
    void added(QSprite* sprite);

private:
    QHash<quint64, QSprite*> m_first;
};
