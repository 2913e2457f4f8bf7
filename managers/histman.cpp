#include "histman.h"

#include "foundation/configman.h"
#include "foundation/prompt.h"
#include "foundation/xmlparser.h"
#include "foundation/xmlwriter.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

// The bound of the list, or 0 for none: only a positive whole number bounds.
int historyLimit()
{
    if (!configMan)
        return 0;
    bool ok = false;
    const int limit = configMan->settings.value(QStringLiteral("max_history")).toInt(&ok);
    return ok && limit > 0 ? limit : 0;
}

} // namespace

QHistoryManager::QHistoryManager(QMenu* menu, const QString& fileName)
    : menu(menu)
    , path(fileName)
{
}

QHistoryManager::~QHistoryManager() = default;

bool QHistoryManager::load()
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser xml(&file);
    if (!xml.start("history")) {
        // Unreadable from the start, the list would be saved empty at exit.
        xml.keepDamagedFile();
        return false;
    }
    const QString entry = QStringLiteral("entry");
    // A broken file keeps the entries read before the fault, silently: the
    // history is a convenience, not a document.
    while (xml.nextElemNamed(entry)) {
        const QXmlStreamAttributes attrs = xml.reader.attributes();
        files.append(attrs.value(QStringLiteral("file")).toString());
        names.append(attrs.value(QStringLiteral("name")).toString());
    }
    update();
    return true;
}

bool QHistoryManager::save()
{
    // Written aside and renamed into place: a failed write keeps the old list.
    QXmlFileWriter out(path);
    if (!out.start(QStringLiteral("history")))
        return false;
    for (int i = 0; i < files.size(); ++i) {
        out.xml.writeEmptyElement(QStringLiteral("entry"));
        out.writeAttribute(QStringLiteral("name"), names.value(i));
        out.writeAttribute(QStringLiteral("file"), files.at(i));
    }
    return out.commit();
}

void QHistoryManager::update()
{
    if (!menu)
        return;
    // The slot that asks for the update may run inside the signal of one of
    // these actions (an entry the user chose to remove, "Clear"): they are
    // taken off the menu now and deleted once that signal has returned.
    const QList<QAction*> old = menu->actions();
    for (QAction* action : old) {
        menu->removeAction(action);
        if (action->parent() == menu)
            action->deleteLater();
    }
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        const QString name = names.value(i);
        QAction* action
            = menu->addAction(name.isEmpty() ? QFileInfo(file).completeBaseName() : name);
        action->setToolTip(file);
        action->setData(file);
        connect(action, &QAction::triggered, this, &QHistoryManager::actionTriggered);
    }
    menu->addSeparator();
    connect(menu->addAction(tr("Open all")), &QAction::triggered, this,
            &QHistoryManager::allTriggered);
    connect(menu->addAction(tr("Clear")), &QAction::triggered, this,
            &QHistoryManager::clearTriggered);
}

void QHistoryManager::addEntry(const QString& file, const QString& name)
{
    if (!enabled)
        return;
    const int i = int(files.indexOf(file));
    if (i < 0) {
        // Trimmed down to make room, not merely tested for equality: a list
        // that is already longer (an older file, a lowered setting) must not
        // grow for ever.
        if (const int limit = historyLimit()) {
            while (files.size() > limit - 1) {
                files.removeLast();
                if (names.size() > files.size())
                    names.removeLast();
            }
        }
        files.prepend(file);
        names.prepend(name);
    } else {
        files.move(i, 0);
        if (i < names.size())
            names.move(i, 0);
        names[0] = name;
    }
    update();
}

void QHistoryManager::updateEntry(const QString& file, const QString& name)
{
    const int i = int(files.indexOf(file));
    if (i < 0 || i >= names.size())
        return;
    names[i] = name;
    update();
}

void QHistoryManager::triggerEntry(const QString& file)
{
    if (QFileInfo::exists(file)) {
        emit entryTriggered(file);
        return;
    }
    const QPrompt::Button answer = QPrompt::warning(
        nullptr, tr("File not found!"),
        tr("The file '%1' doesn't exists. Do you want to remove it from the history?").arg(file),
        QPrompt::Yes | QPrompt::No, QPrompt::Yes);
    if (answer != QPrompt::Yes)
        return;
    const int i = int(files.indexOf(file));
    if (i < 0)
        return;
    files.removeAt(i);
    if (i < names.size())
        names.removeAt(i);
    update();
}

void QHistoryManager::clearTriggered()
{
    files.clear();
    names.clear();
    update();
}

void QHistoryManager::allTriggered()
{
    enabled = false;
    const QStringList snapshot = files;
    for (const QString& file : snapshot)
        triggerEntry(file);
    enabled = true;
}

void QHistoryManager::actionTriggered()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        triggerEntry(action->data().toString());
}
