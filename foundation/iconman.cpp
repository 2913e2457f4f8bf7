/*
 * Holds one icon set as a map from icon name to image file and builds QIcon objects from it on
 * request. The constructor lists the sets; apply() checks a requested name against that list,
 * makes it current and has load() read its Iconset.xml before any action is touched. Image paths
 * are joined from folder, current and the map entry.
 */
#include "iconman.h"

#include "foundation/dirutils.h"
#include "foundation/xmlparser.h"

#include <QAction>
#include <QFile>

QIconManager* iconMan = nullptr;

QIconManager::QIconManager(const QString& folder)
    : folder(folder)
{
    update();
}

void QIconManager::update()
{
    names = subfolderNames(folder);
}

void QIconManager::load()
{
    // Emptied before the file is opened, so a set whose Iconset.xml cannot be read leaves no icons
    // and apply() stops before the actions.
    icons.clear();
    QFile file(folder + QLatin1Char('/') + current + QStringLiteral("/Iconset.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlParser xml(&file);
    if (!xml.start("iconset"))
        return;
    const QString iconElem = QStringLiteral("icon");
    const QString nameAttr = QStringLiteral("name");
    const QString fileAttr = QStringLiteral("file");
    while (xml.nextElemNamed(iconElem)) {
        const QXmlStreamAttributes attrs = xml.reader.attributes();
        icons[attrs.value(nameAttr).toString()] = attrs.value(fileAttr).toString();
    }
    xml.notifyError();
}

void QIconManager::apply(const QString& name, const QIconTargets* actions, bool load)
{
    if (load) {
        if (name == current)
            return;
        // With current empty, a later request for the previous set loads it again instead of
        // returning early above.
        current.clear();
        if (!names.contains(name))
            return;
        current = name;
        this->load();
    }
    if (icons.isEmpty() || !actions)
        return;
    const QString base = folder + QLatin1Char('/') + current + QLatin1Char('/');
    for (const auto& [actionName, action] : *actions) {
        if (!action)
            continue;
        // An action without a name skips the lookup and is treated like a name the set lacks.
        const auto it = actionName.isEmpty() ? icons.constEnd() : icons.constFind(actionName);
        action->setIcon(it == icons.constEnd() ? QIcon() : QIcon(base + it.value()));
    }
}

QIcon QIconManager::icon(const QString& name)
{
    return QIcon(folder + QLatin1Char('/') + current + QLatin1Char('/') + icons[name]);
}
