#pragma once

#include "foundation/cache.h"
#include "foundation/msgs.h"
#include "foundation/proj_types.h"

#include <QObject>

// The open project and its documents. Its message list is created before any
// document and destroyed after them all, so every document's messages can
// attach to it and detach from it.
class QProject : public QObject
{
    Q_OBJECT

public:
    explicit QProject(QStreamCacheType cacheType = QStreamCacheMemory, bool compress = false,
        QObject* parent = nullptr);
    ~QProject() override;

    QProjectType type() const;
    void setType(QProjectType type);

    // The cache settings the project hands to its archives' stream caches.
    QStreamCacheType cacheType() const { return m_cacheType; }
    bool cacheCompression() const { return m_compress; }

    // Inline on purpose: the project-file base below this library uses it.
    QMessageList* messages() { return &m_messages; }
    const QMessageList* messages() const { return &m_messages; }

private:
    // Declared first: constructed before and destroyed after every document.
    QMessageList m_messages;
    QStreamCacheType m_cacheType;
    bool m_compress;
    QProjectType m_type = QProjectCharacter;
};
