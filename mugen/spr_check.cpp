// The archive's checks and the guards of save and close.

#include "mugen/spr.h"

void QSprites::checkErrors()
{
}

bool QSprites::canSave(uint version) const
{
    Q_UNUSED(version)
    return true;
}

bool QSprites::canDiscard() const
{
    return true;
}
