#include "foundation/palfile.h"

#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QPaletteImageLoader imageLoader = nullptr;

// floor(v + 0.5), as a byte; NaN and out-of-range values clamp.
uchar roundToByte(double v)
{
    const double r = std::floor(v + 0.5);
    if (!(r > 0))
        return 0;
    if (r > 255)
        return 255;
    return uchar(r);
}

// A text palette line's captures 1-3 (red, green, blue) and optional 4
// (alpha, opaque when absent).
QRGBA colourFromMatch(const QRegularExpressionMatch& m)
{
    return QRGBA(intToByte(m.captured(1).toInt()), intToByte(m.captured(2).toInt()),
        intToByte(m.captured(3).toInt()),
        m.capturedLength(4) > 0 ? intToByte(m.captured(4).toInt()) : 255);
}

} // namespace

void setPaletteImageLoader(QPaletteImageLoader loader)
{
    imageLoader = loader;
}

QPaletteImageLoader paletteImageLoader()
{
    return imageLoader;
}

bool QACTPalette::fromFile(QIODevice* device, QRGBA (*pal)[256])
{
    const QByteArray data = device->read(768);
    if (data.size() < 768)
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(data.constData());
    for (int i = 0; i < 256; ++i)
        (*pal)[i] = QRGBA(p[3 * i], p[3 * i + 1], p[3 * i + 2], 255);
    invertPalette(pal);
    return true;
}

bool QRIFFPalette::fromFile(QIODevice* device, QRGBA (*pal)[256])
{
    const QByteArray header = device->read(24);
    if (header.size() < 24 || header.mid(8, 8) != "PAL data")
        return false;
    const uchar* h = reinterpret_cast<const uchar*>(header.constData());
    const qint32 chunkSize = qFromLittleEndian<qint32>(h + 16);
    // Chunk size minus 8 bytes are read: of a full 256-colour file the last
    // stored colour, which becomes the transparent entry 0, is left out. A
    // size below 8 is damage, not an empty palette.
    const qint64 n = qint64(chunkSize) - 8;
    if (n < 0 || n > 1024)
        return false;
    const QByteArray colours = device->read(n);
    std::memcpy(*pal, colours.constData(), size_t(colours.size()));
    if (colours.size() < n)
        return false;
    for (QRGBA& c : *pal)
        c.a = 255;
    invertPalette(pal);
    return true;
}

bool QJascPalette::fromFile(QIODevice* device, QRGBA (*pal)[256])
{
    // Split at CR LF only, keeping empty parts, so entries follow the file's
    // line numbers.
    const QStringList lines = QString::fromLatin1(device->readAll()).split(QStringLiteral("\r\n"));
    if (lines.size() < 2 || lines.at(0) != QLatin1String("JASC-PAL")
        || lines.at(1) != QLatin1String("0100"))
        return false;
    static const QRegularExpression line(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\d{1,3})\\s(\\d{1,3})\\s(\\d{1,3})(?:\\s(\\d{1,3}))?")));
    for (int i = 3; i < qMin(int(lines.size()), 259); ++i) {
        const QRegularExpressionMatch m = line.match(lines.at(i));
        if (!m.hasMatch())
            continue;
        (*pal)[i - 3] = colourFromMatch(m);
    }
    return true;
}

bool QPainterPalette::fromFile(QIODevice* device, QRGBA (*pal)[256])
{
    const QStringList lines = QString::fromLatin1(device->readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression line(
        QStringLiteral("^R:\\s?(\\d{1,3}),\\s?G:\\s?(\\d{1,3}),\\s?B:\\s?(\\d{1,3})"
                       "(?:\\s?A:\\s?(\\d{1,3}))?"));
    int entry = 0;
    for (const QString& text : lines) {
        if (entry >= 256)
            break;
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        (*pal)[entry++] = colourFromMatch(m);
    }
    return true;
}

bool QACOPalette::fromFile(QIODevice* device, QRGBA (*pal)[256])
{
    QDataStream in(device);
    in.setByteOrder(QDataStream::BigEndian);
    quint16 version = 0;
    quint16 count = 0;
    in >> version >> count;
    if (in.status() != QDataStream::Ok || version != 1)
        return false;
    int entry = 0;
    for (int record = 0; record < count && entry < 256; ++record) {
        quint16 space, w, x, y, z;
        in >> space >> w >> x >> y >> z;
        if (in.status() != QDataStream::Ok)
            break;
        QRGBA c;
        switch (space) {
        case 0:
            c = QRGBA(uchar(w / 257), uchar(x / 257), uchar(y / 257));
            break;
        case 1: {
            const int hue = qMin(int(std::floor(w / 182.5487 + 0.5)), 359);
            c = QRGBA(QColor::fromHsv(hue, x / 257, y / 257).rgb());
            c.a = 255;
            break;
        }
        case 2:
            c = QRGBA(
                QColor::fromCmyk(255 - w / 257, 255 - x / 257, 255 - y / 257, 255 - z / 257).rgb());
            c.a = 255;
            break;
        case 8: {
            const uchar g = uchar(int(std::floor(w / 39.2157 + 0.5)));
            const uchar v = uchar(255 - g);
            c = QRGBA(v, v, v);
            break;
        }
        default:
            continue;
        }
        (*pal)[entry++] = c;
    }
    return true;
}

bool QASEPalette::fromFile(QIODevice* device, QRGBA (*pal)[256])
{
    QDataStream in(device);
    in.setByteOrder(QDataStream::BigEndian);
    // Four-byte floats: the stream reads eight by default.
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    in.skipRawData(4);
    quint16 major = 0;
    quint16 minor = 0;
    quint32 blocks = 0;
    in >> major >> minor;
    if (in.status() != QDataStream::Ok || major != 1 || minor != 0)
        return false;
    in >> blocks;
    int entry = 0;
    // The end of the data ends the loop whatever the block count says.
    for (quint32 block = 0; block < blocks && entry < 256; ++block) {
        quint16 type = 0;
        quint32 length = 0;
        in >> type >> length;
        if (in.status() != QDataStream::Ok)
            break;
        const qint64 start = device->pos();
        if (type == 1) {
            quint16 nameLength = 0;
            in >> nameLength;
            in.skipRawData(2 * nameLength);
            char model[4] = {};
            in.readRawData(model, 4);
            const QByteArray modelName(model, 4);
            bool written = true;
            QRGBA c;
            if (modelName == "RGB ") {
                float r, g, b;
                in >> r >> g >> b;
                c = QRGBA(roundToByte(255.0 * r), roundToByte(255.0 * g), roundToByte(255.0 * b));
            } else if (modelName == "CMYK") {
                float cy, m, y, k;
                in >> cy >> m >> y >> k;
                c = QRGBA(QColor::fromCmyk(roundToByte(255.0 * cy), roundToByte(255.0 * m),
                    roundToByte(255.0 * y), roundToByte(255.0 * k))
                              .rgb());
                c.a = 255;
            } else if (modelName == "Gray") {
                float v;
                in >> v;
                const uchar g = roundToByte(255.0 * v);
                c = QRGBA(g, g, g);
            } else {
                written = false;
            }
            if (in.status() != QDataStream::Ok)
                break;
            if (written)
                (*pal)[entry++] = c;
        }
        // Every block, group starts and ends included, is stepped over by its
        // stated length (a group end states 0).
        const qint64 next = start + qint64(length);
        if (next > device->size() || !device->seek(next))
            break;
    }
    return true;
}

namespace {

enum class PaletteRead { Failed, Loaded, Recognised };

// Picks the reader by suffix and magic and fills `pal` (zeroed first); an
// indexed image counts as recognised, a file its reader rejects as loaded.
PaletteRead readPalette(const QString& fileName, QRGBA (*pal)[256])
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    bool recognised = true;
    if (suffix == QLatin1String("png") || suffix == QLatin1String("pcx")
        || suffix == QLatin1String("bmp")) {
        const QImage image = imageLoader ? imageLoader(fileName) : QImage(fileName);
        if (image.format() != QImage::Format_Indexed8)
            return PaletteRead::Failed;
        QVector<QRgb> table = image.colorTable();
        getRGBPal(table, *pal);
    } else {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return PaletteRead::Failed;
        const QByteArray magic = file.peek(4);
        QACTPalette act;
        QACOPalette aco;
        QRIFFPalette riff;
        QJascPalette jasc;
        QASEPalette ase;
        QPainterPalette painter;
        QAbstractPalette* reader = &act;
        if (suffix == QLatin1String("aco"))
            reader = &aco;
        else if (magic == "RIFF")
            reader = &riff;
        else if (magic == "JASC")
            reader = &jasc;
        else if (magic == "ASEF")
            reader = &ase;
        else if (magic == "ROWS")
            reader = &painter;
        std::memset(static_cast<void*>(*pal), 0, sizeof(QRGBPal));
        recognised = reader->fromFile(&file, pal);
    }
    (*pal)[0].a = 0;
    return recognised ? PaletteRead::Recognised : PaletteRead::Loaded;
}

} // namespace

bool QRGBPalette::fromFile(const QString& fileName)
{
    if (!pal)
        return false;
    // Read aside first: a file that cannot be read is no change at all, and
    // listeners that take a snapshot on changing() must not see one. Entries
    // an indexed image's table does not reach keep their colours.
    QRGBA colours[256];
    std::copy(*pal, *pal + 256, colours);
    // A file the reader rejects still counts as loaded, with whatever the
    // reader managed to write.
    if (readPalette(fileName, &colours) == PaletteRead::Failed)
        return false;
    emit changing();
    // Written after changing(): a listener may point the wrapper elsewhere.
    std::copy(std::begin(colours), std::end(colours), *pal);
    emit changed();
    return true;
}

bool readPaletteFile(const QString& fileName, QRGBA (&pal)[256])
{
    QRGBA colours[256];
    if (readPalette(fileName, &colours) != PaletteRead::Recognised)
        return false;
    std::copy(std::begin(colours), std::end(colours), std::begin(pal));
    return true;
}

bool QRGBPalette::toFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Last entry first.
    QByteArray bytes;
    bytes.reserve(768);
    for (int i = 255; i >= 0; --i) {
        const QRGBA c = at(uchar(i));
        bytes.append(char(c.r));
        bytes.append(char(c.g));
        bytes.append(char(c.b));
    }
    // Flushed here: a write that fails in the buffer is told.
    return file.write(bytes) == 768 && file.flush();
}
