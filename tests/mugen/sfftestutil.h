#pragma once

// Helpers of the archive file tests: the model with its filters, files in a
// temporary folder, and what a sprite decodes to.

#include "foundation/cache.h"
#include "mugen/proj.h"
#include "mugen/spr.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// "07 07 09" -> the bytes of an image row (padding included) as hex.
inline QByteArray rowsHex(const QImage& image)
{
    if (image.isNull())
        return QByteArray("null");
    QByteArray out;
    const int used = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        if (y)
            out += " / ";
        out += QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), used).toHex(' ');
    }
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An archive without project (a character's) or with a project of that type;
// its cache compresses plain payloads when `compress` is set.
struct Archive {
    std::unique_ptr<QProject> project;
    std::unique_ptr<QSprites> sprites;

    explicit Archive(
        int projectType = 0, QStreamCacheType cache = QStreamCacheMemory, bool compress = false)
    {
        if (projectType) {
            project = std::make_unique<QProject>(cache, false);
            project->setType(QProjectType(projectType));
        }
        sprites = std::make_unique<QSprites>(project.get(), cache, compress, -1);
    }
    QSprites* operator->() const { return sprites.get(); }
    QSprites* get() const { return sprites.get(); }
};

// An RGB32 image whose pixels differ from each other.
inline QImage rgbImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(10 + x * 40, 20 + y * 40, 30 + (x + y) * 10));
    return img;
}
