#include "startup.h"

#include "dialogs/paleditor.h"
#include "foundation/configman.h"
#include "foundation/paths.h"
#include "managers/langman.h"
#include "managers/presetman.h"

namespace {

QString setting(const char* key)
{
    return configMan->settings.value(QString::fromLatin1(key)).toString();
}

// The look the settings name: the language, then the preset with its icon
// set, style sheet and colour set.
void applyLook()
{
    langMan->setActive(setting("language"));
    presetMan->apply(
        setting("preset"), setting("iconset"), setting("stylesheet"), setting("colorset"));
}

} // namespace

int runPaletteEditorAlone()
{
    applyLook();
    // Folders chosen here are remembered for this run only.
    QPaths paths;
    PalEditor editor(nullptr, &paths, nullptr);
    editor.exec();
    return 0;
}
