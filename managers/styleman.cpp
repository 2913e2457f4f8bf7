/*
 * Scales a style sheet's bracketed lengths to the screen, points its image urls at an absolute
 * folder and sets the result on the running application. The constructor lists the folder names
 * and apply() accepts just a name on that list, so a folder added later needs update() first.
 * prepare() does the text work without touching any member.
 */
#include "styleman.h"

#include "foundation/dirutils.h"
#include "screendpi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

QStylesheetManager* styleMan = nullptr;

QStylesheetManager::QStylesheetManager(const QString& path)
    : path(path)
{
    update();
}

void QStylesheetManager::update()
{
    names = subfolderNames(path);
}

QString QStylesheetManager::prepare(const QString& text, int dpi, const QString& folder)
{
    static const QRegularExpression bracketed(QStringLiteral("\\[(\\d+)\\]"));
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (auto it = bracketed.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        bool ok = false;
        // Digits that exceed an int, as in [99999999999], fail here and give 0; [12] at 120 dpi
        // gives 12 * 120 / 96 = 15.
        const int n = m.capturedView(1).toInt(&ok);
        // 64 bits: a large number times the dpi must not overflow.
        out += QString::number(qint64(ok ? n : 0) * dpi / 96);
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    // Runs after the scaling, so a bracketed number in the folder's own name is left alone.
    out.replace(QStringLiteral("url("), QStringLiteral("url(") + folder + QLatin1Char('/'));
    return out;
}

void QStylesheetManager::apply(const QString& name)
{
    if (name == current)
        return;
    // Cleared before the lookup, so the earlier sheet can be applied again after an unknown name.
    current.clear();
    if (!names.contains(name))
        return;
    current = name;
    QFile file(path + QLatin1Char('/') + current + QStringLiteral("/Stylesheet.css"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    // Images are found through the absolute folder: a relative one would be
    // resolved against the working directory, wherever the program started.
    const QString folder = QDir(path).absoluteFilePath(current);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(prepare(stream.readAll(), screenDpi(), folder));
}
