/*
 * Keeps a folder per key and completes save names from the chosen filter. QPaths::getSaveFileName
 * opens the dialog in the stored folder, gets the completed name through
 * getSaveFileNameWithExtension and appendFilterExtension, and passes its folder to setPath, which
 * updates map and settings together.
 */
#include "paths.h"

#include "foundation/configman.h"
#include "foundation/stddialogs.h"

#include <QFileInfo>
#include <QRegularExpression>

QString QPaths::setPath(const QString& key, const QString& path)
{
    if (configMan)
        configMan->settings[key] = path;
    (*this)[key] = path;
    return path;
}

QString QPaths::getSaveFileName(const QString& key, const QString& caption, const QString& filter)
{
    // A key not stored yet gives an empty start folder, and value() does not insert it.
    const QString name = getSaveFileNameWithExtension(m_parent, caption, value(key), filter);
    if (!name.isEmpty())
        setPath(key, QFileInfo(name).absolutePath());
    return name;
}

QString getSaveFileNameWithExtension(
    QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    QString selected;
    const QString name = QStdDialogs::getSaveFileName(parent, caption, dir, filter, &selected);
    return appendFilterExtension(name, selected);
}

QString appendFilterExtension(const QString& fileName, const QString& selectedFilter)
{
    if (fileName.isEmpty())
        return fileName;
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(".*\\(\\*\\.(.*)\\)")));
    const QRegularExpressionMatch match = pattern.match(selectedFilter);
    if (!match.hasMatch())
        return fileName;
    // "(*.cns *.st)" captures "cns *.st": keep the first extension only.
    QString ext = match.captured(1);
    const qsizetype end = ext.indexOf(QRegularExpression(QStringLiteral("[\\s;]")));
    if (end >= 0)
        ext.truncate(end);
    // A wildcard is no real extension: "All files (*.*)" captures "*" and leaves the name alone.
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')))
        return fileName;
    const QString suffix = QLatin1Char('.') + ext;
    // With ".txt", "a.TXT" stays as it is, while "a.cns" becomes "a.cns.txt".
    if (fileName.endsWith(suffix, Qt::CaseInsensitive))
        return fileName;
    return fileName + suffix;
}
