#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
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

// Copies a sample file for a test that may change it. A copy keeps the mode
// of its source, and the sample content is read-only for anyone but root:
// the copy is made writable by its owner, as a user's own file is.
inline bool copyCorpusFile(const QString& from, const QString& to)
{
    return QFile::copy(from, to) && QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// Copies every file below the folder `from` (hidden ones too) into `to`,
// keeping the sub-folders, each copy writable by its owner.
inline bool copyCorpusTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        if (!QDir().mkpath(QFileInfo(dst).absolutePath()) || !copyCorpusFile(src, dst))
            return false;
    }
    return true;
}
