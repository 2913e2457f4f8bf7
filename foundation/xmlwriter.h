#pragma once

#include <QSaveFile>
#include <QString>
#include <QXmlStreamWriter>

// Writes a settings-like XML file whole or not at all: the text goes to a
// file aside that replaces the old one only when commit() succeeds, so a
// failed write keeps the last good file. Callers write the root's content
// through `xml`:
//
//     QXmlFileWriter out(path);
//     if (!out.start(QStringLiteral("history"))) return false;
//     out.xml.writeEmptyElement(...);
//     return out.commit();
class QXmlFileWriter
{
public:
    explicit QXmlFileWriter(const QString& path);

    // Opens the file aside and writes the document's start and the opening
    // tag of `root`; false when the file cannot be opened.
    bool start(const QString& root);
    // Closes the root and the document and puts the file in place; false on
    // any write error, leaving the previous file.
    bool commit();

    QXmlStreamWriter xml;

private:
    QSaveFile file;
};
