// Opens arbitrary bytes as a project's definitions (DEF), as the editor does:
// codec detection, kept bytes, the shipped vocabulary's checks. An unedited
// save must give the bytes back (with CR LF line ends), and what the rest of
// the program takes from the definitions must hold: the detected type agrees
// with the project's, the file list holds no backslash and no state file
// twice. Then the first line is deleted, the edit undone and redone, checking
// after each step, and the edit saved and reopened.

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
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString in = fuzz::writeTemp("in.def", bytes);

    QProject project;
    QDefinitions* def = project.definitions();
    fuzz::require(def->fromFile(in, 0, false), "a readable file is refused");
    check(project);
    fuzz::requireUneditedSave(*def, def->codecName(), bytes);

    QTextCursor c(def->document());
    c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    check(project);
    def->document()->undo();
    check(project);
    def->document()->redo();
    check(project);

    QProject other;
    if (fuzz::saveAndReopen(*def, *other.definitions(), QStringLiteral("def")))
        check(other);
    return 0;
}
