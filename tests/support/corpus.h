#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTest>

// The shared sample content, read-only. A fresh clone may not have it, so a
// test that needs it skips with a message instead of failing.
inline QString corpusPath(const QString& relative = QString())
{
    return QDir::cleanPath(QStringLiteral(TQ_CORPUS_DIR "/") + relative);
}

#define TQ_REQUIRE_CORPUS(relative)                                                            \
    do {                                                                                       \
        if (!QFileInfo::exists(corpusPath(relative)))                                          \
            QSKIP(qPrintable(QStringLiteral("sample content not found: ") + corpusPath(relative))); \
    } while (false)
