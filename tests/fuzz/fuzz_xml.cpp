// The XML reader of the program's data files, walked as its callers walk it:
// check the root, read every element's attributes and text, report the error.

#include "fuzzsupport.h"

#include "foundation/xmlparser.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlParser xml(&buffer);
    xml.start("config");
    while (!xml.reader.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.nextElem();
        if (token == QXmlStreamReader::StartElement) {
            for (const QXmlStreamAttribute& a : xml.reader.attributes())
                (void)a.value().toInt();
        } else if (token == QXmlStreamReader::Characters) {
            (void)xml.reader.text().toString();
        } else if (token == QXmlStreamReader::Invalid) {
            break;
        }
    }
    xml.notifyError();
    return 0;
}
