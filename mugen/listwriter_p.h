#pragma once

// The writer shared by the definition lists the archives export (sprites and
// palettes, sounds). A list whose suffix is "def" is the engine's maker list,
// written in Latin-1; any other suffix gives the program's own list, in
// UTF-8. Letter case counts: "DEF" gives the own list. The files a list names
// are written in its folder.

#include <QFile>
#include <QFileInfo>
#include <QString>

class ListWriter
{
public:
    explicit ListWriter(const QString& path)
        : file(path)
        , info(path)
        , maker(info.suffix() == QLatin1String("def"))
    {
    }

    // Creates or empties the list file; false when it cannot be written.
    bool open() { return file.open(QIODevice::WriteOnly | QIODevice::Truncate); }

    bool makerList() const { return maker; }
    // The folder of the list, with a trailing '/'.
    QString folder() const { return info.path() + QLatin1Char('/'); }
    QString baseName() const { return info.completeBaseName(); }

    // Written piece by piece in the list's encoding, so that a cancel leaves
    // what was written so far.
    void write(const QString& text) { file.write(maker ? text.toLatin1() : text.toUtf8()); }

    // Writes out what is buffered and closes the list; false when any of it
    // could not be written.
    bool close()
    {
        const bool ok = file.flush() && file.error() == QFileDevice::NoError;
        file.close();
        return ok;
    }

private:
    QFile file;
    QFileInfo info;
    bool maker;
};
