#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>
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

// Every file below `relative` whose name matches one of `patterns` (letter
// case aside), in name order; empty without the sample content.
inline QStringList corpusFiles(const QString& relative, const QStringList& patterns)
{
    QDirIterator it(corpusPath(relative), patterns, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}
