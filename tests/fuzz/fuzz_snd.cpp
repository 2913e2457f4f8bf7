// Feeds arbitrary bytes to the SND reader as a file, then writes back what it
// read and reads that again. The reader must stay inside the bytes it is
// given and never allocate more than they hold; a file it accepts must
// survive a save.

#include "fuzzsupport.h"
#include "mugen/snd.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Context {
    int argc = 1;
    char name[8] = "fuzzsnd";
    char* argv[2] = { name, nullptr };
    QCoreApplication app { argc, argv };
    QTemporaryDir dir;
    QString input = dir.filePath(QStringLiteral("in.snd"));
    QString output = dir.filePath(QStringLiteral("out.snd"));
};

Context& context()
{
    static Context c;
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An application of its own: the timeout is watched all the same.
    fuzz::watchTimeouts();
    Context& c = context();
    {
        QFile f(c.input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    QSounds sounds(nullptr, QStreamCacheMemory, false, -1);
    if (!sounds.fromFile(c.input))
        return 0;
    qint64 total = 0;
    for (uint i = 0; i < sounds.count(); ++i) {
        const QByteArray bytes = sounds.sampleData(i);
        total += bytes.size();
        QWAVInfo info;
        getWAVInfoFromData(bytes, info);
    }
    // Every byte of every sound came from the file.
    if (total > qint64(size))
        std::abort();
    sounds.checkErrors();

    if (!sounds.toFile(c.output, true))
        return 0;
    QSounds again(nullptr, QStreamCacheMemory, false, -1);
    if (!again.fromFile(c.output) || again.count() != sounds.count())
        std::abort();
    for (uint i = 0; i < sounds.count(); ++i) {
        if (again.sampleData(i) != sounds.sampleData(i) || again.info(i).group != sounds.info(i).group
            || again.info(i).number != sounds.info(i).number)
            std::abort();
    }
    return 0;
}
