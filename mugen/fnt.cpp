#include "mugen/fnt.h"

#include "foundation/tokenizer.h"
#include "mugen/image.h"
#include "mugen/spr.h"
#include "text/syntaxeditor.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTextDocument>
#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Everything the description text says, as read.
struct Pair {
    int x = 0;
    int y = 0;
};

struct FontText {
    Pair size { -1, -1 };
    Pair spacing;
    Pair offset;
    int colors = 256;
    bool fixed = false;

    // One line of the glyph map; what the line leaves out stays unset, since
    // the font's type (and so what a missing number means) may come later.
    struct Line {
        int code = 0;
        bool hasX = false;
        int x = 0;
        bool hasWidth = false;
        int width = 0;
    };
    QVector<Line> map; // in the order of the text
};

// Where one glyph lies in the picture.
struct Glyph {
    int x = 0;
    int width = 0;
};

bool isInteger(const QString& s, int* value)
{
    int i = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i == s.size())
        return false;
    for (int k = i; k < s.size(); ++k)
        if (s.at(k) < QLatin1Char('0') || s.at(k) > QLatin1Char('9'))
            return false;
    bool ok = false;
    *value = s.toInt(&ok);
    return ok;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The character a map key names. Characters that would end the line or the
// group (';', '[') are written as hexadecimal codes ("0x3B"), so such a key
// is read as one; anything else names its own first character.
int keyCode(const QString& key)
{
    if (key.size() > 2 && key.at(0) == QLatin1Char('0')
        && (key.at(1) == QLatin1Char('x') || key.at(1) == QLatin1Char('X'))) {
        // The digits run up to the first other character.
        int value = 0;
        int digits = 0;
        for (int i = 2; i < key.size(); ++i) {
            const int d = hexDigit(key.at(i));
            if (d < 0)
                break;
            value = std::min(value * 16 + d, 0x10000);
            ++digits;
        }
        if (digits > 0)
            return value > 255 ? 0 : value;
    }
    const ushort c = key.at(0).unicode();
    return c > 255 ? 0 : c;
}

// One entry of a definition group: key, optional "=", then values.
void readDefinition(const QString& line, FontText& font)
{
    QTokenizer t(line);
    if (t.getToken() == tokEnd)
        return;
    const QString key = t.getTokenString().toLower();
    int tok = t.getToken();
    if (tok == tokEqual)
        tok = t.getToken();

    if (key == QLatin1String("type")) {
        font.fixed = t.getTokenString().compare(QLatin1String("fixed"), Qt::CaseInsensitive) == 0;
        return;
    }
    if (tok != tokInteger)
        return;
    const int first = t.getTokenInt();
    if (key == QLatin1String("colors")) {
        // Above 256 or negative (as unsigned, above too): all of them. None
        // at all would leave no palette to draw with.
        font.colors = first <= 0 || first > 256 ? 256 : first;
        return;
    }
    Pair* target = nullptr;
    if (key == QLatin1String("size"))
        target = &font.size;
    else if (key == QLatin1String("spacing"))
        target = &font.spacing;
    else if (key == QLatin1String("offset"))
        target = &font.offset;
    if (!target)
        return;
    target->x = first;
    tok = t.getToken();
    if (tok == tokComma)
        tok = t.getToken();
    if (tok == tokInteger)
        target->y = t.getTokenInt();
}

// One line of the glyph map: the character, then its x and width in the
// picture. Read by blanks rather than by tokens, since the key is any
// character at all ('"' would open a string, '-' join the number after it).
void readMapLine(QString line, FontText& font)
{
    const int comment = line.indexOf(QLatin1Char(';'));
    if (comment >= 0)
        line.truncate(comment);
    // Built once: compiling it again for each line took most of a small
    // font's import.
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r]+"));
    const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
    if (fields.isEmpty())
        return;
    FontText::Line entry;
    entry.code = keyCode(fields.at(0));
    if (fields.size() > 1 && isInteger(fields.at(1), &entry.x)) {
        entry.hasX = true;
        if (fields.size() > 2)
            entry.hasWidth = isInteger(fields.at(2), &entry.width);
    }
    font.map.append(entry);
}

// The text's groups: a definition group ("[Def]" or any other name) and the
// glyph map ("[Map]"). Lines before the first group header say nothing; many
// real fonts start with the header itself, others with a comment line.
FontText readText(const QString& text)
{
    FontText font;
    enum { None, Definition, Map } group = None;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // A header without a name ("[ 697 6", a '[' glyph written as
            // itself) keeps the group it stands in.
            QTokenizer t(line);
            t.getToken();
            if (t.getToken() == tokIdentifier)
                group = t.getTokenString().compare(QLatin1String("map"), Qt::CaseInsensitive) == 0
                    ? Map
                    : Definition;
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (group == Definition)
            readDefinition(line, font);
        else if (group == Map)
            readMapLine(line, font);
    }
    return font;
}

// The glyphs by character code, unsigned, so that codes 128 to 255 follow
// the others and keep their own numbers. A character given twice keeps its
// last line. A glyph lies at the x and width its line gives, whatever the
// font's type; a width written with a minus sign counts as its size, as the
// engine reads it. A fixed font's line that leaves the numbers out takes the
// font's width, right after the previous line's glyph; a variable font's
// lies at 0 with no width.
QMap<int, Glyph> placeGlyphs(const FontText& font)
{
    QMap<int, Glyph> glyphs;
    qint64 running = 0;
    for (const FontText::Line& line : font.map) {
        Glyph g;
        if (line.hasX)
            g.x = line.x;
        else if (font.fixed)
            g.x = int(std::min<qint64>(running, std::numeric_limits<int>::max()));
        if (line.hasWidth)
            g.width = line.width == std::numeric_limits<int>::min()
                ? std::numeric_limits<int>::max()
                : std::abs(line.width);
        else if (font.fixed)
            g.width = font.size.x;
        running = qint64(g.x) + std::max(g.width, 0);
        glyphs.insert(line.code, g);
    }
    return glyphs;
}

QString definitionText(const QString& name, const FontText& font)
{
    return QStringLiteral("[FNT v2]\n"
                          "fntversion = 2,00\n"
                          "name = \"%1\"\n"
                          "\n"
                          "[Def]\n"
                          "type = Bitmap\n"
                          "size = %2,%3\n"
                          "spacing = %4,%5\n"
                          "offset = %6,%7\n"
                          "file = %1.sff\n")
        .arg(name)
        .arg(font.size.x)
        .arg(font.size.y)
        .arg(font.spacing.x)
        .arg(font.spacing.y)
        .arg(font.offset.x)
        .arg(font.offset.y);
}

// Glyph pixels keep their values. A font of n colours draws with the last c
// entries of the picture's table (n rounded up to a multiple of 16); the
// banks of c entries below them are the font's other colourings. Palette p is
// the whole table with its last c entries taken from bank p, counted down
// from the top, so palette 0 is the picture's own colours. As in the engine,
// the banks are those that fit whole in entries 1 to 255: the lowest one,
// which would hold the transparent entry 0, is none.
void addPalettes(QSprites* sprites, const QVector<QRgb>& table, int colors)
{
    const int c = std::min(255, (colors + 15) / 16 * 16);
    const int count = 255 / c;
    auto entry = [&](int i) { return i >= 0 && i < table.size() ? table.at(i) : QRgb(0); };
    for (int p = 0; p < count; ++p) {
        QRGBA pal[256];
        for (int i = 0; i < 256; ++i) {
            const QRgb rgb = i < 256 - c ? entry(i) : entry(256 - c * (p + 1) + (i - (256 - c)));
            pal[i]
                = QRGBA(uchar(qRed(rgb)), uchar(qGreen(rgb)), uchar(qBlue(rgb)), i == 0 ? 0 : 255);
        }
        sprites->addPalette(pal, 0, 0, p);
    }
}

// Memory for one glyph's pixels at a time, aligned as an image's rows must
// be; what it held is overwritten, so it is never cleared.
class GlyphBuffer
{
public:
    uchar* reserve(size_t size)
    {
        if (size > m_size) {
            m_bytes.reset(new uchar[size]);
            m_size = size;
        }
        return m_bytes.get();
    }

private:
    std::unique_ptr<uchar[]> m_bytes;
    size_t m_size = 0;
};

// The glyph's columns of the picture's top rows, as an image over `buffer`
// (grown as needed), valid until the next cut: the archive keeps a copy of
// its own, so one buffer serves every glyph, and a large font's memory is
// not taken fresh for each. x and width keep to the picture (a damaged map
// could ask for any size); columns of a glyph that runs past the right edge
// are 0, as the engine draws them.
QImage cutGlyph(const QImage& picture, Glyph g, int height, GlyphBuffer& buffer)
{
    const int pictureWidth = picture.width();
    const int x = std::clamp(g.x, 0, pictureWidth);
    const int width = std::clamp(g.width, 0, std::min(pictureWidth, 0xFFFF));
    if (width == 0 || height <= 0)
        return QImage();
    // Rows as the toolkit lays out an 8-bit image it allocates itself, since
    // the archive stores and compares them with their padding.
    const size_t stride = (size_t(width) + 3) / 4 * 4;
    uchar* bits = buffer.reserve(stride * size_t(height));
    // Each byte written once; the row padding is hashed with the pixels, so
    // it must be zero too.
    const size_t copy = size_t(std::max(0, std::min(width, pictureWidth - x)));
    for (int y = 0; y < height; ++y) {
        uchar* row = bits + stride * size_t(y);
        std::memcpy(row, picture.constScanLine(y) + x, copy);
        std::memset(row + copy, 0, stride - copy);
    }
    return QImage(bits, width, height, qsizetype(stride), QImage::Format_Indexed8);
}

// At most `size` bytes from `offset`, whatever the header claims.
QByteArray readPart(QFile& file, quint32 offset, quint32 size)
{
    const qint64 total = file.size();
    if (qint64(offset) >= total || !file.seek(qint64(offset)))
        return QByteArray();
    return file.read(std::min<qint64>(size, total - qint64(offset)));
}

// The glyph picture: an 8-bit PCX. One whose header claims more pixels than
// its bytes could hold, even as the longest runs (63 pixels in two bytes), is
// damaged: decoding it would fill a picture of that size with zeros, and every
// glyph cut from it would be as large.
QImage readPicture(const QByteArray& pcx)
{
    QPCXHeader h;
    if (!h.read(pcx) || h.xMax < h.xMin || h.yMax < h.yMin)
        return QImage();
    const qint64 encoded = qint64(h.bytesPerLine) * h.planes * (h.yMax - h.yMin + 1);
    if (encoded > (pcx.size() - QPCXHeader::Size) / 2 * 63 + 63)
        return QImage();
    const QImage picture = loadPCX(pcx);
    return picture.format() == QImage::Format_Indexed8 ? picture : QImage();
}

} // namespace

bool QFNTHeader::hasSignature() const
{
    return std::memcmp(signature, "ElecbyteFnt", 12) == 0;
}

QDataStream& operator>>(QDataStream& s, QFNTHeader& h)
{
    s.readRawData(h.signature, sizeof(h.signature));
    s >> h.version >> h.pcxOffset >> h.pcxSize >> h.textOffset >> h.textSize;
    s.readRawData(h.comment, sizeof(h.comment));
    return s;
}

bool loadFont(const QString& fileName, QSyntaxTextEditor* text, QSprites* sprites)
{
    if (!text || !sprites)
        return false;
    QFile file(fileName);
    // A signature cut short would otherwise end in the header's own zeros.
    if (!file.open(QIODevice::ReadOnly) || file.size() < qint64(sizeof(QFNTHeader::signature)))
        return false;
    QFNTHeader header;
    {
        QDataStream in(&file);
        in.setByteOrder(QDataStream::LittleEndian);
        in >> header;
    }
    if (!header.hasSignature())
        return false;

    const FontText font
        = readText(QString::fromLatin1(readPart(file, header.textOffset, header.textSize)));
    QImage picture = readPicture(readPart(file, header.pcxOffset, header.pcxSize));
    file.close();

    text->document()->setPlainText(definitionText(QFileInfo(fileName).completeBaseName(), font));

    // A compressing archive compresses the glyphs once they are all cut:
    // starting the compression at each glyph costs the import more than
    // the glyphs' own copies.
    QStreamCacheHold hold(*sprites->streamCache());
    QSprites::BusyGuard noUndo(sprites);
    QSprites::ChangeBracket oneRefresh(sprites);
    sprites->setVersion(SFFVersion200);
    addPalettes(sprites, picture.colorTable(), font.colors);

    const int height = std::min({ picture.height(), font.size.y, 0xFFFF });
    const QMap<int, Glyph> glyphs = placeGlyphs(font);
    GlyphBuffer buffer;
    for (auto it = glyphs.cbegin(); it != glyphs.cend(); ++it) {
        QSprite* sprite = sprites->add();
        sprite->setItemIndex(it.key());
        sprite->setPalette(sprites->paletteAt(0));
        sprite->setImage(cutGlyph(picture, it.value(), height, buffer), Share, false, Ignore);
    }
    return true;
}
