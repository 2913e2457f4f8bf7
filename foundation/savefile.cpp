#include "foundation/savefile.h"

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

bool commitWhole(QSaveFile& file)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

bool writeWhole(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!write(file)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return commitWhole(file);
}

bool saveImageFile(const QString& path, const QImage& image, const char* format, int quality)
{
    if (image.isNull())
        return false;
    // Written to a device, the toolkit no longer sees the path: the format
    // a path names is taken here, as QImageWriter takes it from a file name.
    const QByteArray name
        = format && *format ? QByteArray(format) : QFileInfo(path).suffix().toLower().toLatin1();
    if (name.isEmpty())
        return false;
    return writeWhole(
        path, [&](QIODevice& device) { return image.save(&device, name.constData(), quality); });
}
