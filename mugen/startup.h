#pragma once

#include <QString>

// The document side of start-up, in the order the main window needs it: the
// syntax definitions read from `dataDir`, the line kinds of the DEF, AIR and
// CMD documents, the sprites' decode filters and the common line kinds. Once,
// before any document exists; without it every sprite would show empty.
void initDocuments(const QString& dataDir);

// The other end, at exit once every document is gone: the pooled elements,
// the outline nodes, the line kinds, the syntax definitions and the stream
// cache's items and filters.
void releaseDocuments();
