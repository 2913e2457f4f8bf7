#include "xmlwriter.h"

#include "foundation/prompt.h"
#include "foundation/savefile.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Within the basic plane; a surrogate here is a lone one.
bool xmlCarries(char16_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

} // namespace

QXmlFileWriter::QXmlFileWriter(const QString& path)
    : file(path)
{
    // A writable file in a folder where no new file can be made (the
    // program's folder, installed read-only) is written in place rather than
    // not at all.
    file.setDirectWriteFallback(true);
}

bool QXmlFileWriter::start(const QString& root)
{
    if (!file.open(QIODevice::WriteOnly)) {
        report(file.errorString());
        return false;
    }
    xml.setDevice(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement(root);
    return true;
}

void QXmlFileWriter::writeAttribute(const QString& name, const QString& value)
{
    xml.writeAttribute(name, xmlSafe(value));
}

bool QXmlFileWriter::commit()
{
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        file.cancelWriting();
        report(QCoreApplication::translate("QXmlFileWriter", "the XML writer failed"));
        return false;
    }
    if (!commitWhole(file)) {
        report(file.errorString());
        return false;
    }
    return true;
}

QString QXmlFileWriter::xmlSafe(const QString& text)
{
    // Copied only from the first bad character on: almost every text is
    // written as it is.
    QString safe;
    bool copying = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        qsizetype length = 1;
        bool carried;
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            length = 2; // a pair: outside the plane XML restricts
            carried = true;
        } else {
            carried = xmlCarries(c.unicode());
        }
        if (!carried && !copying) {
            copying = true;
            safe.reserve(size);
            safe.append(QStringView(text).left(i));
        }
        if (copying) {
            if (carried)
                safe.append(QStringView(text).mid(i, length));
            else
                safe.append(QChar(QChar::ReplacementCharacter));
        }
        i += length - 1;
    }
    return copying ? safe : text;
}

void QXmlFileWriter::report(const QString& reason)
{
    QPrompt::critical(nullptr, QCoreApplication::translate("QXmlFileWriter", "Save failed"),
                      QCoreApplication::translate("QXmlFileWriter", "'%1' could not be saved: %2.")
                          .arg(QDir::toNativeSeparators(file.fileName()), reason));
}
