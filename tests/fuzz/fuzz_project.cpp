// Opens a project as the editor does: a DEF and the files it names. The input
// is cut into parts at each byte 0x1E (record separator): the DEF, then the
// text of c.cns, c.air and c.cmd; beside them lie a sprite archive (c.sff), a
// sound archive (c.snd) and a palette (c.act) the DEF may name. Once open, the project's text files
// saved unedited must give their bytes back (with CR LF line ends); the copy
// the engine runs must open again as a project of the same kind with the same
// state files and as many animations and commands.

#include "fuzzsupport.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "text/syntaxeditor.h"

#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>

namespace {

const QString folder = QStringLiteral("project/");

void writeArchives()
{
    QDir(fuzz::tempDir().path()).mkpath(QStringLiteral("project"));
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    QRGBA colors[256] = {};
    for (int i = 0; i < 256; ++i)
        colors[i] = QRGBA(uchar(i), uchar(255 - i), uchar(i / 2), 255);
    sprites.addPalette(colors, QSpritePaletteShareMode(0), 1, 1);
    sprites.toFile(fuzz::tempDir().filePath(folder + QStringLiteral("c.sff")), 0, true);
    QSounds sounds(nullptr, QStreamCacheMemory, false, -1);
    sounds.add();
    sounds.setSampleData(0, QByteArray("RIFF\x04\0\0\0WAVE", 12));
    sounds.toFile(fuzz::tempDir().filePath(folder + QStringLiteral("c.snd")), true);
    QByteArray act;
    for (int i = 0; i < 768; ++i)
        act += char(i * 7);
    fuzz::writeTemp(folder + QStringLiteral("c.act"), act);
}

// A text file of the project as the input gave it.
struct Written {
    QString name;
    QByteArray bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::DocumentsHarness h;
    static const bool archives = (writeArchives(), true);
    (void)archives;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QByteArray> parts = input.split('\x1e');
    const char* const names[] = { "c.def", "c.cns", "c.air", "c.cmd" };
    QList<Written> texts;
    for (int i = 0; i < 4; ++i) {
        const QByteArray bytes = i < parts.size() ? parts.at(i) : QByteArray();
        const QString name = folder + QLatin1String(names[i]);
        QFile::remove(fuzz::tempDir().filePath(name));
        if (i < parts.size())
            fuzz::writeTemp(name, bytes);
        texts.append({ name, bytes });
    }

    QProject project;
    if (!project.open(fuzz::tempDir().filePath(texts.at(0).name), 0, false, false))
        return 0;
    // The text files the DEF named: each saves unedited as it was read.
    const auto path = [&texts](int i) { return fuzz::tempDir().filePath(texts.at(i).name); };
    fuzz::requireUneditedSave(
        *project.definitions(), project.definitions()->codecName(), texts.at(0).bytes);
    for (int i = 0; i < project.statesCount(); ++i) {
        QSyntaxTextEditor& states = *project.states(i);
        if (QFileInfo(states.fileName()) == QFileInfo(path(1)))
            fuzz::requireUneditedSave(states, states.codecName(), texts.at(1).bytes);
    }
    QSyntaxTextEditor& air = *project.animationText();
    if (QFileInfo(air.fileName()) == QFileInfo(path(2)))
        fuzz::requireUneditedSave(air, air.codecName(), texts.at(2).bytes);
    QCommands& cmd = *project.commands();
    if (QFileInfo(cmd.fileName()) == QFileInfo(path(3)))
        fuzz::requireUneditedSave(cmd, cmd.codecName(), texts.at(3).bytes);

    QDir(fuzz::tempDir().filePath(QStringLiteral("run"))).removeRecursively();
    const QString run = fuzz::tempDir().filePath(QStringLiteral("run/"));
    QStringList written;
    fuzz::require(project.saveToRun(run, QStringLiteral("r"), written), "no test-run copy");
    QProject again;
    fuzz::require(again.open(run + QStringLiteral("r.def"), 0, false, false),
        "the test-run copy does not open");
    fuzz::require(again.type() == project.type(), "the test-run copy is of another kind");
    fuzz::require(
        again.statesCount() == project.statesCount(), "the test-run copy has other state files");
    fuzz::require(again.animations()->count() == project.animations()->count(),
        "the test-run copy has other animations");
    fuzz::require(again.commands()->count() == project.commands()->count(),
        "the test-run copy has other commands");
    return 0;
}
