#include "filewatch.h"

#include "foundation/configman.h"
#include "foundation/prompt.h"

#include <QFileInfo>

QFileWatcherManager* watchMan = nullptr;

QFileWatchObject::QFileWatchObject(QObject* parent)
    : QObject(parent)
{
}

QFileWatchObject::~QFileWatchObject()
{
    if (watchMan)
        watchMan->forget(this);
}

void QFileWatchObject::fileNameChanging()
{
    if (watchMan && !fileName().isEmpty())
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
}

QFileWatcherManager::~QFileWatcherManager() = default;

void QFileWatcherManager::add(QFileWatchObject* object)
{
    const QString path = object->fileName();
    if (!path.isEmpty() && !watcher.files().contains(path))
        watcher.addPath(path);
    documents.append(object);
}

void QFileWatcherManager::remove(QFileWatchObject* object)
{
    documents.removeAll(object);
    // The watcher holds a path once, however many documents show it.
    const QString path = object->fileName();
    if (!path.isEmpty() && !isShown(path) && watcher.files().contains(path))
        watcher.removePath(path);
}

void QFileWatcherManager::forget(QFileWatchObject* object)
{
    documents.removeAll(object);
}

bool QFileWatcherManager::isShown(const QString& path) const
{
    for (const QFileWatchObject* doc : documents)
        if (doc->fileName() == path)
            return true;
    return false;
}

void QFileWatcherManager::fileChanged(const QString& path)
{
    const bool exists = QFileInfo::exists(path);
    // A file replaced by rename (how most programs save) loses its watch.
    // Watch the new file while a document still shows that path; a path
    // removed on purpose has no document left and stays unwatched.
    if (exists && !watcher.files().contains(path) && isShown(path))
        watcher.addPath(path);

    if (!exists || !configMan || !configMan->settings["enable_file_watcher"].toBool())
        return;

    QList<QFileWatchObject*> collected;
    for (QFileWatchObject* doc : std::as_const(documents)) {
        if (!doc->ownWrite && doc->fileName() == path)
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
