#pragma once

#include <QtGlobal>

#include <functional>

class QImage;
class QIODevice;
class QSaveFile;
class QString;

// Commits a file written through QSaveFile only when every byte reached it;
// otherwise discards it, leaving the previous file as it was. QSaveFile
// alone checks only the writes it was handed: the last buffered bytes are
// written while it commits, and when that fails (a full disk, a file size
// limit) it still replaces the previous file with the truncated new one.
bool commitWhole(QSaveFile& file);

// Writes `path` whole or not at all: `write` fills a temporary file, which
// replaces the previous file only when `write` returned true and every byte
// reached the disk. Otherwise the previous file stays as it was (or no file
// appears) and false is returned.
bool writeWhole(const QString& path, const std::function<bool(QIODevice&)>& write);

// Saves an image to `path` as QImage::save does (the format named, or else
// the one the path's suffix names; the quality as QImageWriter takes it),
// but whole or not at all, a full disk reported as a failure: QImage::save to
// a path reports success when its last buffered bytes could not be written,
// leaving an empty or cut file in place of the previous one.
bool saveImageFile(
    const QString& path, const QImage& image, const char* format = nullptr, int quality = -1);
