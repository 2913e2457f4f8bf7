#include "iconman.h"

QIconManager* iconMan = nullptr;

QIcon QIconManager::icon(const QString& name)
{
    return QIcon(folder + QLatin1Char('/') + current + QLatin1Char('/') + icons[name]);
}
