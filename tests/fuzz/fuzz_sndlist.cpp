// Arbitrary bytes as a sound list ("[SoundDef]" blocks naming WAV files)
// imported into an empty archive, beside two WAV files the list may name.
// Every imported sound holds bytes; undoing the import empties the archive
// and redoing it brings the same sounds back. The archive exported as a list
// with its WAV files and imported again gives the same sounds.

#include "fuzzsupport.h"
#include "mugen/snd.h"

#include <QDir>
#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

struct Sound {
    int group;
    int number;
    QByteArray bytes;
    bool operator==(const Sound& o) const
    {
        return group == o.group && number == o.number && bytes == o.bytes;
    }
};

QList<Sound> sounds(const QSounds& archive)
{
    QList<Sound> out;
    for (uint i = 0; i < archive.count(); ++i)
        out.append({ archive.info(i).group, archive.info(i).number, archive.sampleData(i) });
    return out;
}

QByteArray le(quint32 v, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApplication();
    static const bool wavs = [] {
        const QByteArray pcm = "RIFF" + le(40, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2)
            + le(1, 2) + le(11025, 4) + le(11025, 4) + le(1, 2) + le(8, 2) + "data" + le(4, 4)
            + "\x80\x90\xA0\xB0";
        QDir(fuzz::tempDir().path()).mkpath(QStringLiteral("in"));
        fuzz::writeTemp("in/a.wav", pcm);
        fuzz::writeTemp("in/b.wav", "not a wave");
        return true;
    }();
    (void)wavs;
    const QString list = fuzz::writeTemp(
        "in/list.txt", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    QSounds archive(nullptr, QStreamCacheMemory, false, -1);
    archive.import(list);
    const QList<Sound> read = sounds(archive);
    QSet<QPair<int, int>> numbers;
    for (const Sound& s : read) {
        fuzz::require(!s.bytes.isEmpty(), "an imported sound holds no bytes");
        numbers.insert({ s.group, s.number });
    }
    archive.checkErrors();

    archive.undoStack()->undo();
    fuzz::require(archive.count() == 0, "undoing an import leaves sounds behind");
    archive.undoStack()->redo();
    fuzz::require(sounds(archive) == read, "redoing an import gives other sounds");

    // Sounds that share their numbers share a file name in the export: the
    // last one's bytes are the ones left, so only distinct numbers compare.
    QDir(fuzz::tempDir().filePath(QStringLiteral("out"))).removeRecursively();
    QDir(fuzz::tempDir().path()).mkpath(QStringLiteral("out"));
    const QString exported = fuzz::tempDir().filePath(QStringLiteral("out/list.txt"));
    archive.exportAll(exported);
    QSounds again(nullptr, QStreamCacheMemory, false, -1);
    again.import(exported);
    if (numbers.size() == read.size())
        fuzz::require(sounds(again) == read, "an exported list imports other sounds");
    else
        fuzz::require(again.count() == archive.count(), "an exported list imports another count");
    return 0;
}
