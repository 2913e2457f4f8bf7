#pragma once

#include <QString>
#include <QStringList>

// The application's style sheets: one folder each under the styles folder,
// holding Stylesheet.css and the images it names. Lengths written as a
// bracketed number ("[12]px") are for a 96-dpi screen and are scaled to the
// desktop when the sheet is applied, and relative urls are pointed into the
// sheet's folder, so one sheet serves every screen.
class QStylesheetManager
{
public:
    explicit QStylesheetManager(const QString& path);

    // Lists the sub-folders of the styles folder, sorted by name; a folder is
    // listed whether or not it holds a Stylesheet.css.
    void update();
    int count() const { return int(names.size()); }
    // The caller keeps 0 <= index < count().
    QString operator[](int index) const { return names.at(index); }

    // Applies the named sheet to the application. The name last applied is
    // not read again; an unknown name clears it and leaves the application's
    // sheet as it is, and so does a missing or unreadable file.
    void apply(const QString& name);

    // The sheet's text as it is handed to the application: every bracketed
    // number N becomes N * dpi / 96 (truncated), each "url(" points into
    // `folder`.
    static QString prepare(const QString& text, int dpi, const QString& folder);

    QString path;
    QStringList names;
    QString current;
};

extern QStylesheetManager* styleMan;
