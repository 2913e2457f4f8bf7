// Arbitrary bytes as a sprite list ("[PaletteDef]" and "[SpriteDef]" blocks
// naming palette and image files) imported into an empty archive, beside an
// indexed PNG, a true-colour BMP, a palette and a file that is no image.
// Undoing the import empties the archive and redoing it brings the same
// sprites back; the archive saved as SFF reopens with the same sprites.

#include "fuzzsupport.h"
#include "mugen/spr.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <cstddef>
#include <cstdint>

namespace {

QList<QPair<int, int>> numbers(const QSprites& archive)
{
    QList<QPair<int, int>> out;
    for (int i = 0; i < archive.count(); ++i)
        out.append({ archive.at(uint(i))->itemGroup(), archive.at(uint(i))->itemIndex() });
    return out;
}

QByteArray imageBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void writeFiles()
{
    QDir(fuzz::tempDir().path()).mkpath(QStringLiteral("in"));
    QImage indexed(5, 3, QImage::Format_Indexed8);
    indexed.setColorCount(4);
    for (int c = 0; c < 4; ++c)
        indexed.setColor(c, qRgb(c * 60, 255 - c * 60, c * 20));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            indexed.setPixel(x, y, uint((x + y) % 4));
    fuzz::writeTemp("in/a.png", imageBytes(indexed, "PNG"));
    fuzz::writeTemp("in/b.bmp", imageBytes(indexed.convertToFormat(QImage::Format_RGB32), "BMP"));
    QByteArray act;
    for (int i = 0; i < 256; ++i)
        act += QByteArray(1, char(i)) + QByteArray(1, char(255 - i)) + QByteArray(1, char(i / 2));
    fuzz::writeTemp("in/p.act", act);
    fuzz::writeTemp("in/c.png", "not an image");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::DocumentsHarness h;
    static const bool files = (writeFiles(), true);
    (void)files;
    const QString list = fuzz::writeTemp(
        "in/list.txt", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    QSprites archive(nullptr, QStreamCacheMemory, false, -1);
    archive.import(list);
    const QList<QPair<int, int>> read = numbers(archive);
    archive.checkErrors();

    if (archive.undoStack()->count() > 0) {
        archive.undoStack()->undo();
        fuzz::require(archive.count() == 0, "undoing an import leaves sprites behind");
        archive.undoStack()->redo();
        fuzz::require(numbers(archive) == read, "redoing an import gives other sprites");
    }

    const QString sff = fuzz::tempDir().filePath(QStringLiteral("out.sff"));
    if (archive.toFile(sff, 0, true)) {
        QSprites again(nullptr, QStreamCacheMemory, false, -1);
        fuzz::require(again.fromFile(sff), "a saved archive does not reopen");
        fuzz::require(numbers(again) == read, "a saved archive reopens with other sprites");
    }
    return 0;
}
