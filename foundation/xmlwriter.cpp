#include "xmlwriter.h"

QXmlFileWriter::QXmlFileWriter(const QString& path)
    : file(path)
{
}

bool QXmlFileWriter::start(const QString& root)
{
    if (!file.open(QIODevice::WriteOnly))
        return false;
    xml.setDevice(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement(root);
    return true;
}

bool QXmlFileWriter::commit()
{
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError() && file.commit();
}
