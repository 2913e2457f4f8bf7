#pragma once

#include <QMap>
#include <QString>

class QWidget;

// File-dialog filters of the engine's file kinds. Each file that includes this
// header holds its own copy.
static const char stSaveExt[]
    = "Constants (*.cns);;States (*.st);;Text (*.txt);;Lua script (*.lua)";
static const char airSaveExt[] = "Animations (*.air)";
static const char cmdSaveExt[] = "Commands (*.cmd)";
static const char defSaveExt[] = "Definitions (*.def)";
static const char sffSaveExt[] = "Sprites (*.sff)";
static const char sndSaveExt[] = "Sounds (*.snd)";
static const char wavSaveExt[] = "WAVEform Audio Format (*.wav)";
static const char expSaveExt[] = "Tarvaloom Export (*.tqe)";

// The last-used folders by kind: "proj_path" (projects and their documents),
// "spr_path" (sprite images), "pal_path" (palettes), "snd_path" (sounds) and
// "gif_path" (animated GIF export). Editors and dialogs start their file
// dialogs in the folder of their key and store the folder chosen with
// setPath, which also writes it into the configuration so that the next run
// of the program remembers it.
class QPaths : public QMap<QString, QString>
{
public:
    // Stores `path` under `key` here and in the configuration's settings
    // (when there is a configuration); returns the stored text.
    QString setPath(const QString& key, const QString& path);

    // The parent of the dialogs started for these folders (the main window,
    // once there is one).
    QWidget* parentWidget() const { return m_parent; }
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    // A save dialog with `getSaveFileNameWithExtension`, parented to
    // parentWidget() and started in the folder of `key`; the folder of an
    // accepted name becomes the new folder of `key`.
    QString getSaveFileName(const QString& key, const QString& caption, const QString& filter);

private:
    QWidget* m_parent = nullptr;
};

// The toolkit's save dialog (no options). When the user accepts it and the
// selected filter has the form "Text (*.ext)", the name is completed with
// that extension (see appendFilterExtension). Empty when cancelled.
QString getSaveFileNameWithExtension(
    QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

// The completion of a chosen save name by the selected filter: ".ext" is
// appended when the whole filter matches ".*\(\*\.(.*)\)" and the name does
// not already end with it (letter case aside). Of a filter with several
// patterns in its brackets the first extension counts; a wildcard extension
// ("All files (*.*)") appends nothing. An empty (cancelled) name stays empty.
QString appendFilterExtension(const QString& fileName, const QString& selectedFilter);
