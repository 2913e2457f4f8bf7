/*
 * Keeps a list of language packs read from disk and swaps the application's translators when one
 * is activated. update() fills the list from the subfolders and ends in setActive(), which accepts
 * only an id found in that list, so the list has to be filled first. Descriptions and translators
 * are held by raw pointers and freed in clear() and clearTranslators(), so a pointer taken from
 * the list is dead after the next update().
 */
#include "langman.h"

#include "foundation/dirutils.h"
#include "foundation/xmlparser.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

QLanguageManager* langMan = nullptr;

QLanguageManager::QLanguageManager(QApplication* application, const QString& folder)
    : application(application)
    , folder(folder)
{
    update();
}

QLanguageManager::~QLanguageManager()
{
    clear();
}

void QLanguageManager::update()
{
    const QStringList dirs = subfolderNames(folder);
    // Frees the old entries and their translators but leaves `active`, which the last step needs
    // to bring the same pack back.
    clear();
    const QString nameElem = QStringLiteral("name");
    const QString authorElem = QStringLiteral("author");
    const QString contactElem = QStringLiteral("contact");
    const QString valueAttr = QStringLiteral("value");
    for (const QString& dir : dirs) {
        if (dir.startsWith(QLatin1Char('.')))
            continue;
        QFile file(folder + QLatin1Char('/') + dir + QStringLiteral("/info.xml"));
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            continue;
        QXmlParser xml(&file);
        // A folder whose info.xml has another root element is passed over before an entry is
        // allocated for it.
        if (!xml.start("language"))
            continue;
        auto* info = new QLanguageInfo;
        info->id = dir;
        // The root itself may carry none of these, so reading starts past it.
        while (!xml.reader.atEnd()) {
            if (xml.nextElem() != QXmlStreamReader::StartElement)
                continue;
            const auto name = xml.reader.name();
            QString* field = name == nameElem      ? &info->name
                             : name == authorElem  ? &info->author
                             : name == contactElem ? &info->contact
                                                   : nullptr;
            // When an element occurs twice the later one wins, and one without the attribute sets
            // an empty text.
            if (field)
                *field = xml.reader.attributes().value(valueAttr).toString();
        }
        xml.notifyError();
        languages.append(info);
    }
    // On the first run `active` is empty, so this returns without emitting langChanged().
    setActive(active);
}

int QLanguageManager::find(const QString& id) const
{
    for (int i = 0; i < languages.size(); ++i)
        if (languages.at(i)->id == id)
            return i;
    return -1;
}

QString QLanguageManager::id(int index) const
{
    if (index < 0 || index >= languages.size())
        return QString();
    return languages.at(index)->id;
}

void QLanguageManager::setActive(const QString& id)
{
    // A copy: update() passes `active` itself, which is cleared next.
    const QString wanted = id;
    active.clear();
    // The id names a folder below ours: never one that leads elsewhere.
    if (wanted.contains(QLatin1Char('/')) || wanted.contains(QLatin1String("..")))
        return;
    if (find(wanted) >= 0)
        active = wanted;
    if (active.isEmpty())
        return;
    clearTranslators();
    const QFileInfoList files = plainFiles(folder + QLatin1Char('/') + active);
    for (const QFileInfo& file : files) {
        if (!file.fileName().endsWith(QLatin1String(".qm"), Qt::CaseInsensitive))
            continue;
        auto* translator = new QTranslator;
        // A file that fails to load is not installed, yet its translator still joins the list, so
        // that clearTranslators() deletes it as well.
        if (translator->load(file.absoluteFilePath()))
            QCoreApplication::installTranslator(translator);
        translators.append(translator);
    }
    emit langChanged();
}

void QLanguageManager::clearTranslators()
{
    for (QTranslator* translator : std::as_const(translators)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    translators.clear();
}

void QLanguageManager::clear()
{
    clearTranslators();
    qDeleteAll(languages);
    languages.clear();
}
