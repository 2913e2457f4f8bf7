// Reads arbitrary bytes as a project's definitions (DEF) and checks what the
// rest of the program takes from them: the detected type agrees with the
// project's, the file list holds no backslash and no state file twice. Then
// the first line is deleted and the edit undone and redone, checking again
// after each step.

#include "fuzzsupport.h"
#include "mugen/def.h"
#include "mugen/proj.h"

#include <QSet>
#include <QTextCursor>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkName(const QString& name)
{
    if (name.contains(QLatin1Char('\\')))
        std::abort();
}

void check(const QProject& project)
{
    const QDefinitions* def = project.definitions();
    if (def->type() != project.type())
        std::abort();
    (void)def->localCoord();
    (void)def->name();
    const QProjectFiles files = def->files();
    QSet<QString> seen;
    for (const QString& s : files.states) {
        checkName(s);
        if (seen.contains(s))
            std::abort();
        seen.insert(s);
    }
    for (const QString& p : files.palettes)
        checkName(p);
    for (const QString* n : { &files.sprites, &files.animations, &files.sounds, &files.commands })
        checkName(*n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::DocumentsHarness h;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    QProject project;
    QDefinitions* def = project.definitions();
    def->fromString(text);
    check(project);

    QTextCursor c(def->document());
    c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    check(project);
    def->document()->undo();
    check(project);
    def->document()->redo();
    check(project);
    return 0;
}
