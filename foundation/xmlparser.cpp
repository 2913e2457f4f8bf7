/*
 * Steps through XML token by token and turns a reader error into one message box. start() stops on
 * the root element, nextElem() and nextElemNamed() advance the same reader from there, and the
 * error it retains drives notifyError() and keepDamagedFile().
 */
#include "xmlparser.h"

#include "foundation/prompt.h"

#include <QDir>
#include <QFile>

QXmlParser::QXmlParser(QIODevice* device)
    : reader(device)
{
    reader.setNamespaceProcessing(false);
}

QXmlParser::QXmlParser(const QString& text)
    : reader(text)
{
    reader.setNamespaceProcessing(false);
}

QXmlParser::~QXmlParser() = default;

bool QXmlParser::start(const char* root)
{
    while (!reader.atEnd()) {
        token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            return reader.name() == QString::fromUtf8(root);
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            return false;
    }
    return false;
}

QXmlStreamReader::TokenType QXmlParser::nextElem()
{
    token = reader.readNext();
    return token;
}

bool QXmlParser::nextElemNamed(const QString& name)
{
    // atEnd() is also true after an error, so malformed input ends the loop too; only the reader's
    // error state tells the cases apart.
    while (!reader.atEnd())
        if (nextElem() == QXmlStreamReader::StartElement && reader.name() == name)
            return true;
    return false;
}

void QXmlParser::notifyError(const QString& note)
{
    if (!reader.hasError())
        return;
    QString text = QStringLiteral("%1 at line, %2, column %3")
                       .arg(reader.errorString())
                       .arg(reader.lineNumber())
                       .arg(reader.columnNumber());
    // A parser built from a string has no device: the cast gives null and no file is named.
    if (auto* file = qobject_cast<QFile*>(reader.device()))
        text = QStringLiteral("%1 on '%2'").arg(text, file->fileName());
    if (!note.isEmpty())
        text += QStringLiteral("\n\n") + note;
    QPrompt::critical(nullptr, tr("XML Error"), text, QPrompt::Ok);
}

bool QXmlParser::keepDamagedFile()
{
    if (!reader.hasError())
        return false;
    QString note;
    if (auto* file = qobject_cast<QFile*>(reader.device())) {
        const QString aside = file->fileName() + QStringLiteral(".bad");
        // QFile::copy() never overwrites, so an older copy must go first. If copying fails, the
        // note stays empty.
        QFile::remove(aside);
        if (QFile::copy(file->fileName(), aside))
            note = tr("The damaged file is kept as '%1'.").arg(QDir::toNativeSeparators(aside));
    }
    notifyError(note);
    return true;
}
