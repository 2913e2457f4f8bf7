/*
 * Helpers for paths and folders. isPlainName() and pathInside() judge the text alone, so what they
 * name need not exist; the others query or change the file system, apart from connectUnique(),
 * which deals with signal connections. Nothing is kept between calls.
 */
#include "dirutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <algorithm>

bool isPlainName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String("..");
}

QStringList subfolderNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QFileInfoList plainFiles(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name);
}

bool removeDir(const QString& spelled)
{
    // "backup/" or "backup/." name the folder a link points to, not the link:
    // tested as spelled, a link would be emptied instead of removed.
    const QString path = QDir::cleanPath(spelled);
    const QFileInfo self(path);
    // Tested before exists(), which follows the link: one whose target is gone would otherwise
    // count as removed and stay.
    if (self.isSymLink())
        return QFile::remove(path);
    QDir dir(path);
    if (!dir.exists())
        return true;
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        const QString entryPath = entry.absoluteFilePath();
        // isDir() follows links; a link is never descended into.
        const bool removed
            = entry.isDir() && !entry.isSymLink() ? removeDir(entryPath) : QFile::remove(entryPath);
        if (!removed)
            return false;
    }
    // rmdir() takes only an empty folder, which is why the listing above includes hidden and
    // system entries.
    return dir.rmdir(dir.absolutePath());
}

void forcePath(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
}

QString pathInside(const QString& folder, const QString& name)
{
    const QString root = QDir::cleanPath(folder);
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
    // The closing slash keeps siblings apart: with folder "/sets", the name "../sets2/a" cleans to
    // "/sets2/a", which begins with "/sets" but not with "/sets/". A root of "/" already ends in
    // one.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return target.startsWith(prefix) && target.size() > prefix.size() ? target : QString();
}

bool connectUnique(
    const QObject* sender, const char* signal, const QObject* receiver, const char* slot)
{
    // Drops every earlier connection of this pair, so the one made next stays the only one.
    QObject::disconnect(sender, signal, receiver, slot);
    return bool(QObject::connect(sender, signal, receiver, slot));
}

QString diskName(const QString& folder, const QString& name)
{
    if (name.isEmpty() || folder.isEmpty() || QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QStringList parts = name.split(QLatin1Char('/'));
    QStringList found;
    QString dir = folder;
    // On a case-sensitive disk holding "chars/kfm.def", the name "Chars/KFM.def" first becomes
    // "chars", and the second part is then looked up in that folder.
    for (const QString& part : parts) {
        QString entry = part;
        const bool plain = !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..");
        if (plain && !QFileInfo::exists(dir + QLatin1Char('/') + part)) {
            const QStringList entries = QDir(dir).entryList(
                QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
            const auto match = std::find_if(entries.cbegin(), entries.cend(), [&part](const QString& e) {
                return e.compare(part, Qt::CaseInsensitive) == 0;
            });
            // One unmatched part gives up the whole name, including the parts already corrected.
            if (match == entries.cend())
                return name;
            entry = *match;
        }
        found << entry;
        dir += QLatin1Char('/') + entry;
    }
    return found.join(QLatin1Char('/'));
}
