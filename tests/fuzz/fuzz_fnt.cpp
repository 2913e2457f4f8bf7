// Old bitmap fonts as the import meets them: arbitrary bytes as the font
// file, imported into a definition and a fresh sprite archive. The offsets,
// sizes and the glyph map are the file's to choose: every part must be read
// inside the file and every glyph cut inside the picture.

#include "foundation/cache.h"
#include "fuzzsupport.h"
#include "mugen/fnt.h"
#include "mugen/spr.h"
#include "text/mugenhier.h"
#include "text/syntaxeditor.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

struct Harness {
    std::optional<QSyntaxTextEditor> text;
    Harness() { text.emplace(nullptr, QProjectFileDef, true, 0x01010000, false); }
    // The outline gives its pooled nodes back when the document goes; the
    // pool itself is emptied once, at the end of the run.
    ~Harness()
    {
        text.reset();
        QMugenSyntaxHierarchy::release();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApplication();
    static const bool filters = (QSprites::init(), true);
    (void)filters;
    // One definition document for the whole run: each import replaces its text.
    static Harness h;
    QSyntaxTextEditor& text = *h.text;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString in = fuzz::writeTemp("in.fnt", bytes);
    {
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        if (loadFont(in, &text, &sprites)) {
            fuzz::require(text.toString().startsWith(QStringLiteral("[FNT v2]\n")),
                "the definition lacks its header");
            fuzz::require(sprites.paletteCount() >= 1 && sprites.paletteCount() <= 16,
                "a palette count no colour count gives");
            fuzz::require(sprites.count() <= 256, "more glyphs than characters");
            for (int i = 0; i < sprites.count(); ++i) {
                const QSprite* s = sprites.at(uint(i));
                const QImage image = s->image(QSpriteImagePalette(0));
                const QImageInfo info = s->imageInfo();
                fuzz::require(
                    s->itemIndex() >= 0 && s->itemIndex() <= 255, "a glyph numbered outside 0-255");
                fuzz::require(
                    s->palette() == sprites.paletteAt(0), "a glyph off the first palette");
                if (!image.isNull())
                    fuzz::require(image.width() == info.width && image.height() == info.height,
                        "a glyph shows another size than it states");
            }
        }
    }
    QStreamCache::flush();
    return 0;
}
