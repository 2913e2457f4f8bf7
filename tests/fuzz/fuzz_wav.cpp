// Arbitrary bytes as a WAV file loaded into a sound of an archive, as the
// sound editor does: the sound's facts read from its bytes, the archive saved
// and reopened, the sound written out as a file again, and the load undone.
// The bytes must come through every step unchanged; the facts must never read
// past them.

#include "fuzzsupport.h"
#include "mugen/snd.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString in = fuzz::writeTemp("in.wav", bytes);

    QSounds sounds(nullptr, QStreamCacheMemory, false, -1);
    sounds.add();
    fuzz::require(sounds.count() == 1, "adding a sound to an empty archive");
    fuzz::require(sounds.change(0, in), "a readable WAV file is refused");
    fuzz::require(sounds.sampleData(0) == bytes, "the loaded sound differs from its file");
    const QWAVInfo info = sounds.wavInfo(0);
    sounds.checkErrors();

    const QString snd = fuzz::tempDir().filePath(QStringLiteral("out.snd"));
    fuzz::require(sounds.toFile(snd, true), "the archive cannot be saved");
    QSounds again(nullptr, QStreamCacheMemory, false, -1);
    fuzz::require(again.fromFile(snd) && again.count() == 1, "the saved archive does not reopen");
    fuzz::require(again.sampleData(0) == bytes, "the reopened sound differs from its file");
    const QWAVInfo reread = again.wavInfo(0);
    fuzz::require(reread.channels == info.channels && reread.sampleRate == info.sampleRate
            && reread.bitsPerSample == info.bitsPerSample,
        "the reopened sound reads other facts");

    const QString out = fuzz::tempDir().filePath(QStringLiteral("out.wav"));
    fuzz::require(again.saveSample(0, out), "the sound cannot be written as a file");
    fuzz::require(fuzz::readFile(out) == bytes, "the written sound differs from its file");

    sounds.undoStack()->undo();
    fuzz::require(sounds.sampleData(0).isEmpty(), "undoing the load leaves bytes behind");
    return 0;
}
