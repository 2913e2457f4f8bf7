// A preset applied to the main window's controller, as the options dialog
// and every start-up apply one: its toolbars, side-panel pages and named
// controls of every kind. After the fuzzed preset the shipped one must apply
// cleanly over whatever it left.

#include "app/intf.h"
#include "app/intf_ctrl.h"
#include "foundation/configman.h"
#include "fuzzsupport.h"
#include "managers/presetman.h"
#include "managers/toolbarman.h"
#include "render/panwidget.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include <cstddef>
#include <cstdint>

namespace {

// A main window with just enough around it for presets to be applied: menus, a dock with a list,
// the controller, its pages and its controls. One instance serves all inputs, so the state a
// preset leaves carries over to the next.
struct Window {
    QMainWindow window;
    QInterface* controller = nullptr;
    QPresetManager presets { fuzz::tempDir().filePath(QStringLiteral("presetdata")) };

    Window()
    {
        configMan = new QConfigManager;
        QDir().mkpath(presets.folder);
        // QFile::copy() refuses an existing target, so an older copy is removed first.
        QFile::remove(presets.folder + QStringLiteral("/Classic.xml"));
        QFile::copy(fuzz::dataDir() + QStringLiteral("/presets/Classic.xml"),
                    presets.folder + QStringLiteral("/Classic.xml"));
        // The global points at a member, not at a heap object, which is why the destructor clears
        // it without deleting it.
        presetMan = &presets;
        window.setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window.menuBar()->addMenu(QString::fromLatin1(title));
        auto* dock = new QDockWidget(&window);
        auto* list = new QListView(dock);
        dock->setWidget(list);
        // The controller comes after the window, dock and list because it is handed all three.
        controller = new QInterface(&window, dock, list, fuzz::tempDir().path());
        // Pages under the names presets use, and a control of every kind
        // under the names the shipped preset and the editors use.
        for (const char* page : { "definitions", "sprites", "animations", "commands", "states",
                 "sounds" })
            controller->editorPages().insert(QString::fromLatin1(page),
                                             new QWidget(controller->leftPanel()));
        for (const char* page : { "organizer", "palettes", "thumbnails" })
            controller->extraPages().insert(QString::fromLatin1(page),
                                            new QWidget(controller->rightPanel()));
        // Fifteen controls of thirteen kinds: the tree view appears three times, the other kinds
        // once. A preset can refer to them by these names.
        const struct {
            const char* name;
            QInterfaceControlType type;
        } controls[] = { { "def_tree", QControlTreeView }, { "cmd_tree", QControlTreeView },
            { "st_tree", QControlTreeView }, { "spr_button", QControlToolButton },
            { "spr_label", QControlLabel }, { "spr_scroll", QControlScrollBar },
            { "spr_name", QControlLineEdit }, { "spr_group", QControlSpinBox },
            { "air_scale", QControlDoubleSpinBox }, { "snd_loop", QControlCheckBox },
            { "air_blend", QControlComboBox }, { "snd_find", QControlEditableComboBox },
            { "air_list", QControlListView }, { "pal_colours", QControlPalette },
            { "spr_sep", QControlSeparator } };
        for (const auto& c : controls)
            controller->addControl(QString::fromLatin1(c.name),
                new QInterfaceControlWidget(c.type, 500, nullptr, nullptr, nullptr, nullptr));
    }
    // The body runs before the members are destroyed, so the controller goes while the window, the
    // presets and the configuration still exist.
    ~Window()
    {
        delete controller;
        presetMan = nullptr;
        delete configMan;
        configMan = nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::widgetApplication();
    // Created on the first input, after widgetApplication(), since widgets need a QApplication. It
    // is held by a plain pointer, so its destructor does not run at exit.
    static Window* w = new Window;

    QFile file(w->presets.folder + QStringLiteral("/fuzz.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qsizetype(size));
    // Closing flushes the buffered bytes, so the preset manager finds the complete file when it is
    // updated next.
    file.close();
    w->presets.update();
    // The name is the file's base name. An empty input still gets here, as an empty fuzz.xml.
    w->presets.apply(QStringLiteral("fuzz"), QString(), QString(), QString());
    // Nothing is reset between the two calls: the shipped preset has to cope with the toolbars,
    // pages and controls as the input left them.
    w->presets.apply(QStringLiteral("Classic"), QString(), QString(), QString());
    // value() gives a null pointer when there is no "main" toolbar, so the check tests the pointer
    // before looking at its items.
    const QToolBarItems* main = w->controller->toolBarItems().value(QStringLiteral("main"));
    fuzz::require(main && !main->items.isEmpty(),
                  "the shipped preset fills no main toolbar after another one");
    // The parent widget tells where a control was placed: the tree must sit directly on the
    // "definitions" page registered in the constructor, even if the fuzzed preset had moved it
    // elsewhere.
    fuzz::require(w->controller->control(QStringLiteral("def_tree"), 0)->parentWidget()
                      == w->controller->editorPages().value(QStringLiteral("definitions")),
                  "the shipped preset does not place its tree");
    return 0;
}
