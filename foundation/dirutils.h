#pragma once

#include <QFileInfoList>
#include <QStringList>

class QObject;
class QString;

// Removes a folder with everything in it, hidden and system entries included.
// True at once when the folder does not exist. A symbolic link inside it, to
// a folder or not, is removed as a link: the removal never follows one out of
// the folder (a backup or test-run copy may link to the user's own files).
// When `path` itself is a link, only the link is removed, however the path is
// spelled (a trailing slash, "/.", relative). The first entry
// that cannot be removed stops the removal and gives false, leaving the rest.
bool removeDir(const QString& path);

// Creates the folder that would hold the file `path`, with every missing
// parent; nothing when it exists.
void forcePath(const QString& path);

// `folder` + `name` as a clean path when it lies inside `folder`, else empty:
// names taken from a file ("../x", "a/../../x") must not write elsewhere. An
// empty name, or one that cleans to the folder itself, gives empty too.
QString pathInside(const QString& folder, const QString& name);

// `name` (slashes only) as it is spelled below `folder`: the engine finds a
// file whatever the letter case of its name, so each part of the path is the
// entry of that exact name when there is one, else the first entry (by name)
// that differs only in case. The name as given when nothing matches.
QString diskName(const QString& folder, const QString& name);

// True for a name that stays one entry of a folder when joined to it: no
// slash of either kind, and not "..". Set names read from the configuration
// are checked so before they name a file.
bool isPlainName(const QString& name);

// The names of the sub-folders of `folder` that are not hidden, sorted by
// name: the sets a folder of sets offers (icon sets, style sheets, language
// packs). Empty for a missing folder.
QStringList subfolderNames(const QString& folder);

// The readable files of `folder`, links left out, sorted by name: the
// entries a folder of set or template files offers. Empty for a missing
// folder.
QFileInfoList plainFiles(const QString& folder);

// Connects a signal to a slot (SIGNAL()/SLOT() texts) so that repeated calls
// leave exactly one connection; returns whether the connection was made.
bool connectUnique(
    const QObject* sender, const char* signal, const QObject* receiver, const char* slot);
