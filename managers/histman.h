#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;

// The recently opened project files, most recent first, shown in a menu
// (one entry per file, then "Open all" and "Clear") and kept in history.xml.
// Choosing an entry whose file exists emits entryTriggered; a vanished file is
// offered for removal instead. The setting "max_history" bounds the list when
// a new file comes in.
class QHistoryManager : public QObject
{
    Q_OBJECT
public:
    // Neither loads the file nor builds the menu.
    QHistoryManager(QMenu* menu, const QString& fileName);
    ~QHistoryManager() override;

    // Appends the entries of the history file and rebuilds the menu. False,
    // with the menu untouched, when the file is missing, unreadable or no
    // history; a file damaged before its root is also reported and kept
    // aside as "<fileName>.bad".
    bool load();
    // Writes every entry, whatever the bound. False, after a critical box,
    // when it cannot write.
    bool save();
    // Rebuilds the menu from the lists.
    void update();

    // `file` was opened under the display name `name` (empty: the file's own
    // name): it moves, or comes, to the front. Ignored while "Open all" runs,
    // so that opening every entry leaves the order as it was.
    void addEntry(const QString& file, const QString& name);
    void updateEntry(const QString& file, const QString& name);
    // Emits entryTriggered when the file exists; otherwise asks whether to
    // remove it from the list.
    void triggerEntry(const QString& file);

    const QStringList& fileList() const { return files; }
    const QStringList& nameList() const { return names; }

signals:
    void entryTriggered(const QString& fileName);

private slots:
    void clearTriggered();
    void allTriggered();
    void actionTriggered();

private:
    bool enabled = true;
    QMenu* menu;
    QString path;
    QStringList files;
    QStringList names; // parallel to files
};
