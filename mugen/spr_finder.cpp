/*
 * Builds a hash from number pair to sprite in one pass over the archive, with the constructor and
 * later additions sharing one insertion rule, so that each lookup is a single probe.
 */
#include "mugen/spr_finder.h"

#include "mugen/dupnumbers.h"
#include "mugen/spr.h"

QSpriteFinder::QSpriteFinder(const QSprites* sprites)
{
    const int n = sprites ? sprites->count() : 0;
    m_first.reserve(n);
    for (int i = 0; i < n; ++i)
        added(sprites->at(uint(i)));
}

QSprite* QSpriteFinder::find(int group, int index) const
{
    return m_first.value(numberKey(group, index), nullptr);
}

void QSpriteFinder::added(QSprite* sprite)
{
    if (!sprite)
        return;
    const quint64 key = numberKey(sprite->itemGroup(), sprite->itemIndex());
    if (!m_first.contains(key))
        m_first.insert(key, sprite);
}
