#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QWidget;

// A document whose file is watched for changes by other programs. The
// document calls fileNameChanging() before its file name changes (loading
// another file, clearing, destruction) and fileNameChanged() after, and sets
// `ownWrite` right after it has opened its own file for writing, so that the
// change notice of its own save asks nothing.
class QFileWatchObject : public QObject
{
public:
    explicit QFileWatchObject(QObject* parent = nullptr);
    // Unregisters the object from watchMan, should the document not have done
    // so: by then fileName() can no longer be asked, the path kept at
    // registration is used.
    ~QFileWatchObject() override;

    // The watched path; empty when the document has no file.
    virtual QString fileName() const = 0;
    // Reloads the document from `path`.
    virtual void reload(const QString& path) = 0;

    void fileNameChanging();
    void fileNameChanged();

    bool ownWrite = false;

    // The path the document is registered under in watchMan; empty when it
    // is not registered.
    QString watchedPath() const { return m_watchedPath; }

private:
    friend class QFileWatcherManager;
    QString m_watchedPath;
};

// Watches the files of the open documents and, when one changes on disk,
// offers to reload every document that shows it. Questions go to
// parentWidget() (the main window, once there is one). The setting
// "enable_file_watcher" turns the offer on. A shown file that another program
// deletes is waited for through its folder; written anew, it is watched again
// and counts as changed.
class QFileWatcherManager : public QObject
{
    Q_OBJECT
public:
    QFileWatcherManager();
    ~QFileWatcherManager() override;

    // Registers the document under its fileName(), which it keeps as its
    // watchedPath(); a document registered twice is listed twice.
    void add(QFileWatchObject* object);
    // Unregisters every occurrence of the document, by the path it was
    // registered under. Its file stays watched while another registered
    // document shows it.
    void remove(QFileWatchObject* object);

    QWidget* parentWidget() const { return m_parent; }
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    QStringList watchedFiles() const { return watcher.files(); }
    const QList<QFileWatchObject*>& watchedDocuments() const { return documents; }

private slots:
    void fileChanged(const QString& path);
    void directoryChanged(const QString& dir);

private:
    bool isShown(const QString& path) const;
    void awaitReturn(const QString& path);
    void stopAwaiting(const QString& path);

    QFileSystemWatcher watcher;
    QList<QFileWatchObject*> documents; // not owned
    // Shown files that another program deleted, by their folder, which is
    // watched instead until the file is there again.
    QHash<QString, QString> missing; // path -> folder
    QWidget* m_parent = nullptr;
};

// Created by the main window at start-up, deleted at shutdown.
extern QFileWatcherManager* watchMan;
