#include "filewatch.h"

#include "foundation/configman.h"
#include "foundation/prompt.h"

#include <QFileInfo>

#include <utility>

QFileWatcherManager* watchMan = nullptr;

QFileWatchObject::QFileWatchObject(QObject* parent)
    : QObject(parent)
{
}

QFileWatchObject::~QFileWatchObject()
{
    if (watchMan)
        watchMan->remove(this);
}

void QFileWatchObject::fileNameChanging()
{
    if (watchMan)
        watchMan->remove(this);
}

void QFileWatchObject::fileNameChanged()
{
    if (watchMan && !fileName().isEmpty())
        watchMan->add(this);
}

QFileWatcherManager::QFileWatcherManager()
{
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &QFileWatcherManager::fileChanged);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this,
        &QFileWatcherManager::directoryChanged);
}

QFileWatcherManager::~QFileWatcherManager() = default;

void QFileWatcherManager::add(QFileWatchObject* object)
{
    const QString path = object->fileName();
    object->m_watchedPath = path;
    if (!path.isEmpty() && !missing.contains(path) && !watcher.files().contains(path))
        watcher.addPath(path);
    documents.append(object);
}

void QFileWatcherManager::remove(QFileWatchObject* object)
{
    documents.removeAll(object);
    // The watcher holds a path once, however many documents show it.
    const QString path = std::exchange(object->m_watchedPath, QString());
    if (path.isEmpty() || isShown(path))
        return;
    if (watcher.files().contains(path))
        watcher.removePath(path);
    stopAwaiting(path);
}

bool QFileWatcherManager::isShown(const QString& path) const
{
    for (const QFileWatchObject* doc : documents)
        if (doc->m_watchedPath == path)
            return true;
    return false;
}

// A file cannot be watched while it does not exist; its folder tells when it
// is back.
void QFileWatcherManager::awaitReturn(const QString& path)
{
    if (watcher.files().contains(path))
        watcher.removePath(path);
    const QString dir = QFileInfo(path).absolutePath();
    missing.insert(path, dir);
    if (!watcher.directories().contains(dir))
        watcher.addPath(dir);
    // Written anew before the folder was watched: no notice will tell.
    if (QFileInfo::exists(path))
        directoryChanged(dir);
}

void QFileWatcherManager::stopAwaiting(const QString& path)
{
    const QString dir = missing.take(path);
    if (!dir.isEmpty() && !missing.values().contains(dir))
        watcher.removePath(dir);
}

void QFileWatcherManager::directoryChanged(const QString& dir)
{
    QStringList back;
    for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        if (it.value() == dir && QFileInfo::exists(it.key()))
            back << it.key();
    for (const QString& path : std::as_const(back)) {
        stopAwaiting(path);
        watcher.addPath(path);
        // The file written anew is a change by another program like any other.
        fileChanged(path);
    }
}

void QFileWatcherManager::fileChanged(const QString& path)
{
    // Deleted, perhaps to be written anew (some programs save so): while a
    // document shows the path, wait for the file to come back. A missing file
    // asks nothing.
    if (!QFileInfo::exists(path)) {
        if (isShown(path))
            awaitReturn(path);
        return;
    }
    // A file replaced by rename (how most programs save) loses its watch.
    // Watch the new file while a document still shows that path; a path
    // removed on purpose has no document left and stays unwatched.
    if (!watcher.files().contains(path) && isShown(path))
        watcher.addPath(path);

    if (!configMan || !configMan->settings["enable_file_watcher"].toBool())
        return;

    QList<QFileWatchObject*> collected;
    for (QFileWatchObject* doc : std::as_const(documents)) {
        if (!doc->ownWrite && doc->m_watchedPath == path)
            collected.append(doc);
        // A document that has just saved skips the next notice, of any file.
        doc->ownWrite = false;
    }
    if (collected.isEmpty())
        return;

    const QPrompt::Button answer = QPrompt::question(m_parent, tr("File modified"),
        tr("The file '%1' has been modified. Do you want to reload all other instances of this "
           "file now?")
            .arg(path),
        QPrompt::Yes | QPrompt::No, QPrompt::No);
    if (answer != QPrompt::Yes)
        return;
    // A reload may close documents; reload only those still registered.
    for (QFileWatchObject* doc : std::as_const(collected))
        if (documents.contains(doc))
            doc->reload(path);
}
