#pragma once

#include <QSaveFile>
#include <QString>
#include <QXmlStreamWriter>

// Writes a settings-like XML file whole or not at all: the text goes to a
// file aside that replaces the old one only when commit() succeeds, so a
// failed write keeps the last good file. Where no file can be made beside it
// (a read-only folder) a writable file is written in place instead, without
// that safety. Callers write the root's content
// through `xml`, and attribute values through writeAttribute:
//
//     QXmlFileWriter out(path);
//     if (!out.start(QStringLiteral("history"))) return false;
//     out.xml.writeEmptyElement(...);
//     out.writeAttribute(...);
//     return out.commit();
//
// A file that cannot be written is reported in a critical box, so that no
// caller loses the user's settings without a word.
class QXmlFileWriter
{
public:
    explicit QXmlFileWriter(const QString& path);

    // Opens the file aside and writes the document's start and the opening
    // tag of `root`; false, after the report, when the file cannot be opened.
    bool start(const QString& root);
    // An attribute of the element just opened, its value made writable by
    // xmlSafe.
    void writeAttribute(const QString& name, const QString& value);
    // Closes the root and the document and puts the file in place; false,
    // after the report, on any write error, leaving the previous file.
    bool commit();

    // The text with every character that XML cannot carry (a C0 control
    // other than tab and line ends, a lone surrogate such as the text layer's
    // kept bytes, U+FFFE, U+FFFF) replaced by U+FFFD. The XML writer fails on
    // any of them, which would lose the whole file for one stray character.
    static QString xmlSafe(const QString& text);

    QXmlStreamWriter xml;

private:
    void report(const QString& reason);

    QSaveFile file;
};
