// Opens arbitrary bytes as a project's command file (CMD), as the editor does:
// codec detection, kept bytes, the shipped vocabulary's checks. An unedited
// save must give the bytes back (with CR LF line ends), and the list of
// "[Command]" groups must agree with the text: every listed group is valid,
// knows its own index and stands below the one before it. Then the list is
// edited through its operations (sorted, the first command duplicated, moved
// last, one added), the whole edit undone and redone, checking after each
// step, and the edit saved and reopened.

#include "fuzzsupport.h"
#include "mugen/cmd.h"
#include "mugen/proj.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(QCommands& cmds)
{
    int line = -1;
    for (unsigned int i = 0; i < cmds.count(); ++i) {
        QCommand* c = cmds.at(i);
        if (!c || !c->valid || cmds.indexOf(c) != int(i))
            std::abort();
        const int at = c->block.blockNumber();
        if (at <= line)
            std::abort();
        line = at;
        (void)c->name(true);
        (void)c->command();
    }
    if (cmds.at(cmds.count()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::DocumentsHarness h;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString in = fuzz::writeTemp("in.cmd", bytes);

    QProject project;
    QCommands& cmds = *project.commands();
    fuzz::require(cmds.fromFile(in, 0, false), "a readable file is refused");
    check(cmds);
    fuzz::requireUneditedSave(cmds, cmds.codecName(), bytes);

    cmds.beginChange();
    cmds.autoOrganize();
    check(cmds);
    for (unsigned int i = 1; i < cmds.count(); ++i)
        if (cmds.at(i - 1)->commandLength() < cmds.at(i)->commandLength())
            std::abort();
    cmds.duplicate(0);
    check(cmds);
    if (cmds.count() > 0)
        cmds.move(0, cmds.count() - 1);
    check(cmds);
    cmds.add();
    check(cmds);
    cmds.endChange();

    cmds.document()->undo();
    check(cmds);
    cmds.document()->redo();
    check(cmds);

    QProject other;
    if (fuzz::saveAndReopen(cmds, *other.commands(), QStringLiteral("cmd")))
        check(*other.commands());
    return 0;
}
