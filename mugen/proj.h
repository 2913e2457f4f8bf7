#pragma once

#include "foundation/cache.h"
#include "foundation/proj_base.h"

// The open project and its documents: the joined messages and the project's
// kind come from the base, which the documents know; the project adds what
// only this layer and those above need.
class QProject : public QProjectBase
{
    Q_OBJECT

public:
    explicit QProject(QStreamCacheType cacheType = QStreamCacheMemory, bool compress = false,
        QObject* parent = nullptr);
    ~QProject() override;

    // The cache settings the project hands to its archives' stream caches.
    QStreamCacheType cacheType() const { return m_cacheType; }
    bool cacheCompression() const { return m_compress; }

private:
    QStreamCacheType m_cacheType;
    bool m_compress;
};
