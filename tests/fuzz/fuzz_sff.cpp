// Sprite archives as a user meets them: open, show every sprite, save (in the
// version read or another, chosen by the input's length), open the saved file
// and show it again. Anything saved must open again.

#include "fuzzsupport.h"

#include "foundation/cache.h"
#include "mugen/sff.h"
#include "mugen/spr.h"

#include <cstddef>
#include <cstdint>

namespace {

void showAll(const QSprites& sprites)
{
    for (int i = 0; i < sprites.count(); ++i) {
        const QImage image = sprites.at(uint(i))->image();
        const QImageInfo info = sprites.at(uint(i))->imageInfo();
        if (!image.isNull())
            fuzz::require(image.width() == info.width && image.height() == info.height,
                "a sprite shows another size than it states");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApplication();
    static const bool filters = (QSprites::init(), true);
    (void)filters;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString in = fuzz::writeTemp("in.sff", bytes);
    const QString out = fuzz::tempDir().filePath("out.sff");
    QFile::remove(out);
    {
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        if (sprites.fromFile(in)) {
            showAll(sprites);
            static const uint versions[] = { 0, SFFVersion101, SFFVersion200, SFFVersion201 };
            if (sprites.toFile(out, versions[size % 4], true)) {
                QSprites again(nullptr, QStreamCacheMemory, false, -1);
                fuzz::require(again.fromFile(out), "a saved archive does not open");
                showAll(again);
            }
        }
    }
    QStreamCache::flush();
    return 0;
}
