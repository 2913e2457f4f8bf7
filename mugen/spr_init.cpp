/*
 * Registers the sprite decode filters, which loading an archive later looks up.
 */
#include "mugen/filters.h"
#include "mugen/spr.h"

void QSprites::init()
{
    registerSpriteFilters();
}
