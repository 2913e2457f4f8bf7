#include "proj.h"

QProject::QProject(QStreamCacheType cacheType, bool compress, QObject* parent)
    : QObject(parent)
    , m_cacheType(cacheType)
    , m_compress(compress)
{
}

QProject::~QProject() = default;

QProjectType QProject::type() const
{
    return m_type;
}

void QProject::setType(QProjectType type)
{
    m_type = type;
}
