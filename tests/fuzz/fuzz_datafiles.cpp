// The XML data files the program reads at start-up or on request: the first
// byte picks one, the rest is the file. The history is saved and read back,
// the shortcuts written and read into a second set of actions (the keys must
// agree), an icon set applied to actions, a language pack listed and
// activated, a snippet's translation source generated.

#include "foundation/iconman.h"
#include "fuzzsupport.h"
#include "managers/actionman.h"
#include "managers/histman.h"
#include "managers/langman.h"
#include "managers/snipman.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QWidget>

#include <cstddef>
#include <cstdint>

namespace {

QString folderFor(const char* name)
{
    QDir(fuzz::tempDir().filePath(QLatin1String(name))).removeRecursively();
    QDir(fuzz::tempDir().path()).mkpath(QLatin1String(name) + QStringLiteral("/fuzz"));
    return fuzz::tempDir().filePath(QLatin1String(name));
}

// A window's actions as the program makes them: some share editors, some
// are checkable.
struct Actions {
    QWidget window;
    QActionManager* man = new QActionManager(&window);
    Actions()
    {
        static const int scopes[][3] = { { 1, -1 }, { 2, 5, -1 }, { 8, -1 }, { 1, 2, -1 } };
        const char* const names[] = { "file_open", "file_save", "spr_next", "snd_next" };
        for (int i = 0; i < 4; ++i)
            man->add(scopes[i], QLatin1String(names[i]), i, i == 3);
    }
    QList<QKeySequence> keys() const
    {
        QList<QKeySequence> out;
        for (int i = 0; i < man->count(); ++i)
            out.append(man->at(uint(i))->shortcut());
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QApplication* app = fuzz::widgetApplication();
    const QByteArray file(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    switch (data[0] % 5) {
    case 0: {
        const QString path = fuzz::writeTemp("history.xml", file);
        QMenu menu;
        QHistoryManager history(&menu, path);
        if (!history.load())
            return 0;
        fuzz::require(history.save(), "the history cannot be saved");
        QMenu other;
        QHistoryManager again(&other, path);
        fuzz::require(again.load(), "a saved history does not read");
        fuzz::require(
            again.fileList() == history.fileList() && again.nameList() == history.nameList(),
            "a saved history reads other entries");
        break;
    }
    case 1: {
        const QString path = fuzz::writeTemp("shortcuts.xml", file);
        Actions actions;
        if (!actions.man->shortcutsFromFile(path))
            return 0;
        const QString out = fuzz::tempDir().filePath(QStringLiteral("shortcuts-out.xml"));
        fuzz::require(actions.man->shortcutsToFile(out), "the shortcuts cannot be written");
        Actions again;
        fuzz::require(again.man->shortcutsFromFile(out), "written shortcuts do not read");
        fuzz::require(again.keys() == actions.keys(), "written shortcuts read other keys");
        break;
    }
    case 2: {
        const QString folder = folderFor("iconsets");
        fuzz::writeTemp("iconsets/fuzz/Iconset.xml", file);
        QIconManager icons(folder);
        icons.update();
        Actions actions;
        const QIconTargets targets = actions.man->iconTargets();
        icons.apply(QStringLiteral("fuzz"), &targets, true);
        (void)icons.icon(QStringLiteral("file_open"));
        break;
    }
    case 3: {
        const QString folder = folderFor("languages");
        fuzz::writeTemp("languages/fuzz/info.xml", file);
        QLanguageManager languages(app, folder);
        languages.update();
        for (int i = 0; i < languages.count(); ++i)
            (void)languages[i]->name;
        if (languages.count() > 0)
            languages.setActive(languages.id(0));
        languages.clear();
        break;
    }
    default: {
        QSnippetManager snippets(nullptr, fuzz::tempDir().path());
        (void)snippets.genTS(QString::fromUtf8(file), QStringLiteral("fuzz"));
        break;
    }
    }
    return 0;
}
