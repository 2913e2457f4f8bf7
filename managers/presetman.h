#pragma once

#include <QList>
#include <QMap>
#include <QString>

class QActionManager;
class QInterfaceControl;
class QPanelWidget;
class QToolBarItems;
class QWidget;

// A side panel's layout, in screen pixels (already scaled).
struct QMetric
{
    int width = 0; // the panel's minimum width
    int titleTop = 0;
    int titleHeight = 0;
};

// What a preset fills of the interface controller: its toolbar item lists,
// its two side panels with their pages, its named controls and its action
// manager. The controller implements it; apply without one only chooses the
// style sheet, icon set and colour set.
class QPresetHost
{
public:
    virtual ~QPresetHost() = default;

    virtual QMap<QString, QToolBarItems*>& toolBarItems() = 0;
    virtual QMap<QString, QInterfaceControl*>& controls() = 0;
    virtual QPanelWidget* leftPanel() = 0;
    virtual QPanelWidget* rightPanel() = 0;
    // The page of each editor in the left panel, by editor name.
    virtual QMap<QString, QWidget*>& editorPages() = 0;
    // The page of each extra editor in the right panel, by its name.
    virtual QMap<QString, QWidget*>& extraPages() = 0;
    virtual QActionManager* actionManager() = 0;
};

// The presets: named layouts of the main window, one XML file each in the
// presets folder. Applying one fills the toolbar lists, gives the side panels
// their width and title band, places and styles the named controls, and
// chooses the style sheet, icon set and colour set that go with it. Every
// length in a preset is for a 96-dpi screen and is scaled when applied.
class QPresetManager
{
public:
    explicit QPresetManager(const QString& dataFolder);

    // Lists the readable files of the folder, each by its name up to the
    // first dot.
    void update();
    int count() const { return int(names.size()); }
    // The caller keeps 0 <= index < count().
    QString operator[](int index) const { return names.at(index); }

    // value * dpi / 96, truncated.
    int scaleToDPI(int value) const { return int(qint64(value) * dpi / 96); }

    // Applies a preset. An empty icon set, style sheet or colour set name
    // leaves the choice to the preset ("Classic" when it names none). The
    // toolbar lists are emptied and the controls taken off their pages first,
    // also when the preset cannot be read.
    void apply(const QString& preset, const QString& iconset, const QString& stylesheet,
               const QString& colorset);

    // The controller sets itself here once it exists, and clears it when it
    // goes.
    void setHost(QPresetHost* h) { host = h; }

    QString folder;
    QList<QString> names;
    // Measured by every apply that reads its preset; lengths scaled before
    // the first one are taken as written.
    int dpi = 96;
    // By panel page name, and "editor" and "extra" for the two panels'
    // defaults. Entries are added or replaced, never removed.
    QMap<QString, QMetric> metrics;

private:
    QPresetHost* host = nullptr;
};

extern QPresetManager* presetMan;
