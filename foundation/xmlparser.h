#pragma once

#include <QObject>
#include <QXmlStreamReader>

class QIODevice;

// The one reader of every XML file of the program: a pull parser with a check
// of the root element and a single, uniform error report. Callers walk the
// elements themselves through `reader`:
//
//     QXmlParser xml(&file);
//     if (!xml.start("config")) return false;
//     while (!xml.reader.atEnd())
//         if (xml.nextElem() == QXmlStreamReader::StartElement) { ... }
//     xml.notifyError();
//
// Namespace processing is off: a prefix needs no declaration.
class QXmlParser : public QObject
{
    Q_OBJECT
public:
    // Parses from an open device.
    explicit QXmlParser(QIODevice* device);
    // Parses the XML text held in the string (not a file name).
    explicit QXmlParser(const QString& text);
    ~QXmlParser() override;

    // Reads up to the first start element; true only when one was reached and
    // its name is `root`. A wrong root is no error: the caller decides.
    bool start(const char* root);
    // Reads one token; stores its type in `token` and returns it.
    QXmlStreamReader::TokenType nextElem();
    // Reads on to the next start element called `name`, at any depth; false
    // at the end of the document or at an error. The loop of a file that is a
    // list of one kind of element:
    //     while (xml.nextElemNamed(QStringLiteral("entry"))) { ... attributes ... }
    bool nextElemNamed(const QString& name);
    // Shows the reader's error, if it has one, in a critical box; `note`, when
    // given, follows it as a paragraph of its own.
    void notifyError(const QString& note = QString());
    // For a file that the program writes back from what it read (settings
    // saved at exit): when the reader met an error, copies the file to its
    // name followed by ".bad" (replacing an older copy) and shows the error,
    // naming the copy, so that the next save cannot silently overwrite what
    // could not be read. True when there was an error.
    bool keepDamagedFile();

    QXmlStreamReader reader;
    QXmlStreamReader::TokenType token = QXmlStreamReader::NoToken;
};
