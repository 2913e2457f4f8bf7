#include "proj.h"

QProject::QProject(QStreamCacheType cacheType, bool compress, QObject* parent)
    : QProjectBase(parent)
    , m_cacheType(cacheType)
    , m_compress(compress)
{
}

QProject::~QProject() = default;
