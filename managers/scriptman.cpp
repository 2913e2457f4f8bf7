/*
 * Scans the category folders into a map from category to script names and answers list requests
 * from that map without touching the disk. The constructor runs the first scan through update(),
 * which rebuilds the whole map each time. trText() stands apart from the lists and needs no
 * instance.
 */
#include "scriptman.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QScriptManager* scriptMan = nullptr;
QMessages QScriptManager::scriptMsgs(QProjectFileNone, nullptr);

namespace {

bool isScript(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".lua"), Qt::CaseInsensitive);
}

} // namespace

QScriptManager::QScriptManager(QWidget* parent, const QString& folder)
    : m_parent(parent)
    , m_folder(folder + QStringLiteral("/scripts"))
{
    update();
}

QScriptManager::~QScriptManager() = default;

void QScriptManager::update()
{
    const QDir root(m_folder);
    const QStringList categories = root.entryList(QDir::Dirs, QDir::Name);
    m_lists.clear();
    for (const QString& category : categories) {
        // Drops "." and "..", which this listing includes, along with hidden folders.
        if (category.startsWith(QLatin1Char('.')))
            continue;
        const QDir dir(m_folder + QLatin1Char('/') + category);
        const QString canonical = dir.canonicalPath();
        // Folders and files interleaved in name order; links are never
        // followed, so no folder is listed twice or from outside.
        const QStringList entries = dir.entryList(
            QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
        QStringList names;
        for (const QString& entry : entries) {
            if (entry.startsWith(QLatin1Char('.')))
                continue;
            const QString path = canonical + QLatin1Char('/') + entry;
            if (QFileInfo(path).isDir()) {
                // Goes one level down and no further: "fmt.v2.lua" in the sub-folder "text" is
                // listed as "text/fmt.v2".
                const QFileInfoList files = QDir(path).entryInfoList(
                    QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
                for (const QFileInfo& file : files) {
                    if (isScript(file.fileName()))
                        names << entry + QLatin1Char('/') + file.completeBaseName();
                }
            } else if (isScript(entry)) {
                names << QFileInfo(entry).completeBaseName();
            }
        }
        if (!names.isEmpty())
            m_lists.insert(category, names);
    }
}

QStringList QScriptManager::scriptList(const QString& category)
{
    // operator[] adds an empty list for an unknown category, which is why this method is not
    // const.
    return m_lists[category];
}

QString QScriptManager::trText(const QString& text, const QString& comment)
{
    // Named variables keep the bytes alive while translate() reads them through the raw pointers.
    const QByteArray source = text.toLocal8Bit();
    const QByteArray disambiguation = comment.toLocal8Bit();
    return QCoreApplication::translate(
        "QScriptManager", source.constData(), disambiguation.constData());
}
