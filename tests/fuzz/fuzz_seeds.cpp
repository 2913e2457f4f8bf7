// Writes the starting inputs of every fuzz target: small, valid files made
// here or by the program's own writers, one folder per target under the
// folder given. tools/fuzz.sh runs it before fuzzing.

#include "fuzzsupport.h"

#include "foundation/cache.h"
#include "mugen/image.h"
#include "mugen/sff.h"
#include "mugen/spr.h"
#include "fntfixtures.h"
#include "sfffixtures.h"

#include <QBuffer>
#include <QDir>
#include <QTextCodec>

#include <cstdio>

namespace {

QString root;

void seed(const char* target, const QString& name, const QByteArray& bytes)
{
    const QString dir = root + "/" + target;
    QDir().mkpath(dir);
    QFile f(dir + "/" + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

QByteArray le32(quint32 v)
{
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}

QByteArray be16(int v)
{
    return QByteArray(1, char((v >> 8) & 0xFF)) + char(v & 0xFF);
}

QByteArray be32(quint32 v)
{
    return be16(int(v >> 16)) + be16(int(v & 0xFFFF));
}

QImage indexedImage(int w, int h)
{
    QImage image(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, i / 2);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = uchar(x < w / 2 ? 7 : (x * 3 + y) % 40);
    return image;
}

void sffSeeds()
{
    using namespace sfffixture;
    seed("sff", "v1.sff", v1Archive());
    seed("sff", "v200.sff", v2Archive(SFFVersion200));
    seed("sff", "v201.sff", v2Archive(SFFVersion201));

    // The saver's own output, an RGB sprite included.
    const QString in = fuzz::writeTemp("seed.sff", v2Archive(SFFVersion201));
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    if (!sprites.fromFile(in))
        return;
    QImage rgb(5, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            rgb.setPixel(x, y, qRgb(40 * x, 50 * y, 90));
    if (QSprite* s = sprites.add())
        s->setImage(rgb);
    const struct {
        uint version;
        const char* name;
    } saves[] = { { SFFVersion201, "saved201.sff" }, { SFFVersion200, "saved200.sff" },
        { SFFVersion101, "saved101.sff" } };
    for (const auto& save : saves) {
        const QString out = fuzz::tempDir().filePath(save.name);
        if (sprites.toFile(out, save.version, true)) {
            QFile f(out);
            if (f.open(QIODevice::ReadOnly))
                seed("sff", save.name, f.readAll());
        }
    }
}

// kind, width, height, depth index (5, 8, 24, 32), payload
QByteArray decoderInput(int kind, int w, int h, int depthIndex, const QByteArray& payload)
{
    return QByteArray(1, char(kind)) + le16(w) + le16(h) + char(depthIndex) + payload;
}

void decoderSeeds()
{
    const QImage image = indexedImage(12, 6);
    QByteArray raw;
    for (int y = 0; y < image.height(); ++y)
        raw += QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), image.width());
    QBuffer pcx;
    pcx.open(QIODevice::WriteOnly);
    savePCX(image, &pcx);
    QImage rgb(6, 4, QImage::Format_ARGB32);
    rgb.fill(qRgba(10, 200, 30, 128));

    for (int filter = 0; filter < 2; ++filter) {
        // Kinds 0 to 5 are the decoders, 6 to 10 the cache's filters.
        const int f = filter ? 5 : 0;
        const QString tag = filter ? "filter-" : "";
        if (!filter)
            seed("decoders", "raw8", decoderInput(0, 12, 6, 1, raw));
        seed("decoders", tag + "rle8", decoderInput(1 + f, 12, 6, 1, saveRLE8(image)));
        seed("decoders", tag + "lz5", decoderInput(3 + f, 12, 6, 0, saveLZ5(image, true)));
        seed("decoders", tag + "lz5-runs", decoderInput(3 + f, 12, 6, 0, saveLZ5(image, false)));
        seed("decoders", tag + "png8", decoderInput(4 + f, 12, 6, 1, savePNG(image)));
        seed("decoders", tag + "png32", decoderInput(4 + f, 6, 4, 3, savePNG(rgb)));
        seed("decoders", tag + "pcx", decoderInput(5 + f, 12, 6, 1, pcx.data()));
    }
    // RLE5: one run packet per row (run length, then a colour byte).
    QByteArray rle5;
    for (int y = 0; y < 6; ++y)
        rle5 += QByteArray("\x0b\x80\x07", 3);
    seed("decoders", "rle5", decoderInput(2, 12, 6, 0, rle5));
}

void paletteSeeds()
{
    QByteArray act;
    for (int i = 0; i < 256; ++i)
        act += QByteArray(1, char(255 - i)) + char(i) + char(i / 3);
    seed("palette", "act", QByteArray(1, 0) + act);

    QByteArray aco = be16(1) + be16(3);
    for (int i = 0; i < 3; ++i)
        aco += be16(0) + be16(257 * (i * 80)) + be16(257 * 40) + be16(257 * 200) + be16(0);
    seed("palette", "aco", QByteArray(1, 1) + aco);

    QByteArray riff = "RIFF" + le32(4 + 8 + 4 + 4 * 4) + "PAL data" + le32(4 + 4 * 4);
    riff += le16(0x300) + le16(4);
    for (int i = 0; i < 4; ++i)
        riff += QByteArray(1, char(i * 60)) + char(100) + char(200) + char(0);
    seed("palette", "riff", QByteArray(1, 2) + riff);

    // ASE: one group holding an RGB and a grey colour.
    const auto colour = [](const QByteArray& model, const QList<float>& values) {
        QByteArray body = be16(2) + QByteArray("\0c\0\0", 4) + model;
        for (float v : values) {
            quint32 bits;
            std::memcpy(&bits, &v, 4);
            body += be32(bits);
        }
        body += be16(2);
        return be16(1) + be32(quint32(body.size())) + body;
    };
    const QByteArray group = be16(0xC001) + be32(6) + be16(2) + QByteArray("\0g\0\0", 4);
    QByteArray ase = QByteArray("ASEF") + be16(1) + be16(0) + be32(4) + group
        + colour("RGB ", { 1.0f, 0.5f, 0.25f }) + colour("Gray", { 0.5f }) + be16(0xC002)
        + be32(0);
    seed("palette", "ase", QByteArray(1, 3) + ase);

    seed("palette", "painter",
        QByteArray(1, 4) + "ROWS 16\nR: 1, G: 2, B: 3\nR:4,G:5,B:6 A:7\nR: 255, G: 0, B: 9\n");
    seed("palette", "jasc", QByteArray(1, 5) + "JASC-PAL\r\n0100\r\n4\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n255 0 0\r\n");
    seed("palette", "by-content", QByteArray(1, 6) + "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n");
    seed("palette", "aco-by-suffix", QByteArray(1, 7) + aco);
}

const char* const cns = "; Kung Fu Man\n"
                        "[Data]\nlife = 1000\nattack = 100\n\n"
                        "[Size]\nxscale = 1.0\nyscale = -.5\nground.back = 15\n\n"
                        "[Statedef 200]\ntype = S ; standing\nanim = 200\nvelset = 0,0\n"
                        "ctrl = 0\n\n"
                        "[State 200, 1]\ntype = HitDef\ntrigger1 = AnimElem = 3 && Time >= 2\n"
                        "attr = S, NA\ndamage = 23, 0\nsparkxy = -10,-76\n"
                        "hitsound = S5,0\nvalue = \"quoted ; not a comment\"\n"
                        "trigger2 = (var(3) != 1) || !(random % 2 ** 3) ^^ ~ 4 <= 5\n";

void textSeeds()
{
    // Tokenizer: the first byte picks the mix of calls and the decoding.
    for (uchar script : { 0x00, 0x01, 0x55, 0xFF })
        seed("tokenizer", QString("cns-%1").arg(script), QByteArray(1, char(script)) + cns);
    seed("tokenizer", "air",
        QByteArray(1, 3)
            + "[Begin Action 0]\nClsn2Default: 1\n Clsn2[0] = -10, 0, 10, -79\n0,0, 0,0, 10\n"
              "Loopstart\n0,1, 0,0, 7, H, AS128D128\n");

    // Detection: the first byte picks the fallback encoding.
    const auto encoded = [](const char* codec, const QString& text) {
        QTextCodec* c = QTextCodec::codecForName(codec);
        return c ? c->fromUnicode(text) : text.toUtf8();
    };
    const QString japanese = QString::fromUtf8("; 技の説明 ヒット\n[Data]\nlife = 1000\n");
    const QString korean = QString::fromUtf8("; 팔지오 설명\n[Data]\nlife = 1000\n");
    const QString western = QString::fromUtf8("; café résumé œuvre — note\n[Data]\n");
    seed("detect", "utf8", QByteArray(1, 0) + japanese.toUtf8());
    seed("detect", "shift-jis", QByteArray(1, 0) + encoded("Shift_JIS", japanese));
    seed("detect", "cp949", QByteArray(1, 0) + encoded("windows-949", korean));
    seed("detect", "gbk", QByteArray(1, 0) + encoded("GBK", QString::fromUtf8("; 透明渐变\n")));
    seed("detect", "cp1252", QByteArray(1, 5) + encoded("windows-1252", western));
    seed("detect", "ascii", QByteArray(1, 0) + cns);

    // Lua highlighting: a script with every kind of token, long strings and
    // comments over several lines, and bytes that are not UTF-8.
    const QByteArray lua = "-- tool\nlocal t = { 1, 2.5, 'a\\'b', \"c\" } -- note\n"
                           "function f(x, ...) return #t .. x ~= nil and x <= 3 end\n"
                           "s = [==[long\n]=] still\n]==] .. [[x]]\n--[[ block\ncomment ]] y = a[1]\n"
                           "--[=x line\nprint(string.format(\"%d\", 1e5 + .5))\n";
    seed("luasyntax", "script", lua);
    seed("luasyntax", "bom-and-bytes", QByteArray("\xEF\xBB\xBF") + lua + "\xFF\xC3\n\x82");

    // Animation lists: every line kind, name comments, empty frame fields and
    // a box count that is wrong.
    const QByteArray air = ";Stand\r\n[Begin Action 0]\r\nClsn2Default: 2\r\n"
                           "  Clsn2[0] = 10, 0, -10, -70\r\n  Clsn2[1] = -5,-80, 5,-70\r\n"
                           "0,0, 0,0, 5\r\nLoopStart\r\n0,1, 0,0, 7, H, AS100D50, 1.5,2, 90\r\n"
                           "\r\n[Begin Action 5]\r\nClsn1: 3\r\n  Clsn1[0] = 1, 2, 3, 4\r\n"
                           "Interpolate Offset\r\n5,0, -3,4, -1, , S\r\n5,1, 0,0, 4,,, , 2\r\n";
    seed("air", "actions.air", air);

    // Rendering animations: the same list, and one at the ends of what the
    // reader accepts (boxes, offsets, scales and angles), on the sprites the
    // target makes.
    seed("render", "actions.air", air);
    seed("render", "limits.air",
        "[Begin Action 0]\r\nClsn2Default: 1\r\n"
        "  Clsn2[0] = -2147483648, -2147483648, 2147483647, 2147483647\r\n"
        "Clsn1: 2\r\n  Clsn1[0] = 2147483647, 0, 2147483646, 5\r\n"
        "  Clsn1[1] = -3, -40, 4, -2\r\n"
        "0,0, 2147483647,-2147483648, 5\r\nInterpolate Offset\r\n"
        "0,1, -2147483648,2147483647, 4, HV, AS255D0, 1e300,-1e-300, 1e300\r\n"
        "1,0, 0,0, 3, V, S, 0.0001,10000, -45.5\r\n"
        "5,0, -2147483648,-2147483648, -1\r\n");

    // Definitions: every section the type follows, numbered keys, a state
    // file named twice, backslashes, a bad local coordinate.
    seed("def", "char.def",
        "; Character\r\n[Info]\r\nname = \"Kung Fu\"\r\nmugenversion = 1.0\r\n"
        "localcoord = 320, 0\r\n\r\n[Files]\r\ncmd = kfm.cmd\r\ncns = kfm.cns\r\n"
        "st = kfm.cns\r\nst0 = sub\\a.st\r\nstcommon = common1.cns\r\nsprite = kfm.sff\r\n"
        "anim = kfm.air\r\nsound = kfm.snd\r\npal1 = kfm.act\r\npal12 = k12.act\r\n");
    seed("def", "stage.def",
        "[Info]\nname = \"Stage\"\n[BGdef]\nspr = stages\\kfm.sff\n[BG 0]\ntype = normal\n"
        "[Begin Action 0]\n0,0, 0,0, -1\n[SceneDef]\n[Files]\nfile = font.fnt\n");

    // Commands: names as comments and keys, a plural header, trailing words,
    // commands of different lengths and the engine's state code between.
    seed("cmd", "moves.cmd",
        "; Moves\r\n[Command]\r\nname = \"qcf_x\"\r\ncommand = ~D, DF, F, x\r\ntime = 15\r\n\r\n"
        "[command] ; trailing\r\nname = \"x\"\r\ncommand = x\r\n\r\n[Commands]\r\n"
        "[Statedef -1]\r\n\r\n[State -1, 1]\r\ntype = ChangeState\r\ntrigger1 = 1\r\n"
        "\r\n;- name\r\n[Command]\r\nname = \"hold\"\r\ncommand = /$B, ~30$D, a+b\r\n[Command");

    // State files: the sample code as it is, with LF line ends, and after
    // comments in the double-byte encodings of the users' files, a
    // byte-order mark and a damaged pair.
    QByteArray crlf(cns);
    crlf.replace("\n", "\r\n");
    seed("states", "lf.cns", cns);
    seed("states", "crlf.cns", crlf);
    seed("states", "shift-jis.cst", encoded("Shift_JIS", japanese) + crlf);
    seed("states", "cp949.st", encoded("windows-949", korean) + crlf);
    seed("states", "bom-damaged.cns",
        QByteArray("\xEF\xBB\xBF") + japanese.toUtf8() + "\x82\r\n" + crlf);
    seed("mugensyntax", "code.cns", cns);
    seed("mugensyntax", "shift-jis.cns", encoded("Shift_JIS", japanese) + cns);
    seed("cmd", "shift-jis.cmd",
        encoded("Shift_JIS", japanese) + "[Command]\r\nname = \"x\"\r\ncommand = x\r\n");
    seed("def", "cp949.def",
        encoded("windows-949", korean) + "[Files]\r\ncns = a.cns\r\nst = b.st\r\n");

    // Lists naming the files the list targets lay beside them, one missing.
    seed("sndlist", "sounds.txt",
        "; sounds\r\n[SoundDef]\r\ngroup = 1\r\nsample = 0\r\nfile = a.wav\r\n\r\n"
        "[SoundDef]\ngroup = 2\nnumber = 5\nfile = b.wav\n[SoundDef]\nfile = missing.wav\n"
        "[SoundDef]\ngroup = 1\nsample = 0\nfile = a.wav\n");
    seed("sprlist", "sprites.txt",
        "noDuplicatePal = 1\r\n[PaletteDef]\r\ngroup = 1\r\nnumber = 1\r\nfile = p.act\r\n"
        "[SpriteDef]\r\ngroup = 0\r\nimage = 0\r\nxaxis = 2\r\nyaxis = 3\r\nfile = a.png\r\n"
        "palette = 0\r\n[SpriteDef]\ngroup = 5\nimage = 1\nfile = b.bmp\nflags = 1\n"
        "[SpriteDef]\ngroup = 5\nimage = 2\npcxfile = c.png\n[SpriteDef]\nfile = a.png\n");

    // Projects: a DEF, then the state, animation and command files it names,
    // apart at each byte 0x1E; the archives and the palette lie beside them.
    const QByteArray rs(1, '\x1e');
    seed("project", "character",
        "[Info]\r\nname = \"Fuzz\"\r\nmugenversion = 1.0\r\n[Files]\r\ncmd = c.cmd\r\n"
        "cns = c.cns\r\nst = c.cns\r\nsprite = c.sff\r\nanim = c.air\r\nsound = c.snd\r\n"
        "pal1 = c.act\r\n"
            + rs + crlf + rs + air + rs
            + "[Command]\r\nname = \"x\"\r\ncommand = x\r\ntime = 1\r\n[Statedef -1]\r\n");
    seed("project", "stage",
        "[Info]\nname = \"Stage\"\n[BGdef]\nspr = c.sff\n[BG 0]\ntype = normal\n"
        "spriteno = 0, 0\n[Begin Action 0]\n0,0, 0,0, -1\n");
    seed("project", "shift-jis",
        encoded("Shift_JIS", japanese) + "[Files]\r\nst = c.cns\r\nanim = c.air\r\n" + rs
            + encoded("Shift_JIS", japanese) + crlf + rs + air);

    // The data files: the shipped ones, with the byte that picks their reader.
    const auto shipped = [](const char* path) {
        QFile f(QStringLiteral(TQ_SOURCE_DIR "/data/") + QLatin1String(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    seed("datafiles", "history",
        QByteArray(1, 0)
            + "<?xml version=\"1.0\"?>\n<history>\n <entry file=\"/p/kfm.def\" name=\"Kung Fu\"/>\n"
              " <entry file=\"/p/a &amp; b.def\" name=\"\"/>\n <entry file=\"c.def\"/>\n</history>\n");
    seed("datafiles", "shortcuts", QByteArray(1, 1) + shipped("shortcuts.xml"));
    seed("datafiles", "iconset", QByteArray(1, 2) + shipped("iconsets/Classic/Iconset.xml"));
    seed("datafiles", "language", QByteArray(1, 3) + shipped("languages/en-us/info.xml"));
    seed("datafiles", "snippet", QByteArray(1, 4) + shipped("snippets/ChangeState.xml"));
    seed("snippets", "shipped", shipped("snippets/ChangeState.xml"));
    seed("snippets", "fields",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<snippet>\r\n\r\n"
        "\t<field name=\"v\" title=\"V &quot;x&quot;\" type=\"int\" />\r\n"
        "\t<field name=\"n\" title=\"N\" type=\"items\" value=\"1,2,\" value_title=\"a,b,\"/>\r\n"
        "\r\n\t<code>\r\n\t\tvalue = @v &lt; @n\r\n\t</code>\r\n\r\n</snippet>");
    seed("presets", "classic", shipped("presets/Classic.xml"));
    // The options dialog: a configuration opened (0), a preset chosen (1).
    seed("options", "config",
        QByteArray(1, 0)
            + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n"
              " <config name=\"background_type\" value=\"7\"/>\n"
              " <config name=\"crosshair_type\" value=\"258\"/>\n"
              " <config name=\"colorset\" value=\"Custom\"/>\n"
              " <config name=\"font_size\" value=\"120\"/>\n"
              " <config name=\"preset\" value=\"Classic\"/>\n"
              " <config name=\"mugen_0_name\" value=\"kfm run\"/>\n"
              " <config name=\"mugen_0_exe\" value=\"/m/mugen.exe\"/>\n"
              " <config name=\"mugen_0_params\" value=\"%0 %0\"/>\n"
              "</configuration>\n");
    seed("options", "preset", QByteArray(1, 1) + shipped("presets/Classic.xml"));

    // Completion word lists: the shipped one, and one cut off inside a model.
    seed("completer", "shipped", shipped("completer.xml"));
    seed("completer", "cut",
        "<completion><model prefix=\"type=\"><word value=\"HitDef\"/></model>"
        "<model prefix=\"\"><word value=\"a\"/><word value=");

    // Images read as palettes: an indexed PNG and BMP, a GIF, a grey PNG.
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorCount(16);
    for (int c = 0; c < 16; ++c)
        indexed.setColor(c, qRgb(c * 16, 255 - c * 16, c * 3));
    indexed.fill(3);
    const auto imageFile = [](const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    seed("imagepal", "indexed.png", QByteArray(1, 1) + imageFile(indexed, "PNG"));
    seed("imagepal", "indexed.bmp", QByteArray(1, 2) + imageFile(indexed, "BMP"));
    seed("imagepal", "grey.png",
        QByteArray(1, 1) + imageFile(indexed.convertToFormat(QImage::Format_Grayscale8), "PNG"));

    // Pictures opened in the image editor: byte 0 PCX, 1 PNG, 2 BMP.
    QBuffer indexedPcx;
    indexedPcx.open(QIODevice::WriteOnly);
    savePCX(indexed, &indexedPcx);
    seed("pictures", "indexed.pcx", QByteArray(1, 0) + indexedPcx.data());
    seed("pictures", "indexed.png", QByteArray(1, 1) + imageFile(indexed, "PNG"));
    seed("pictures", "indexed.bmp", QByteArray(1, 2) + imageFile(indexed, "BMP"));
    QImage translucent(5, 3, QImage::Format_ARGB32);
    translucent.fill(qRgba(200, 40, 90, 100));
    translucent.setPixel(2, 1, qRgba(0, 0, 0, 0));
    seed("pictures", "argb.png", QByteArray(1, 1) + imageFile(translucent, "PNG"));
    seed("pictures", "rgb.bmp",
        QByteArray(1, 2) + imageFile(translucent.convertToFormat(QImage::Format_RGB32), "BMP"));
    seed("pictures", "grey.png",
        QByteArray(1, 1) + imageFile(indexed.convertToFormat(QImage::Format_Grayscale8), "PNG"));

    // Editing dialogs: byte 0 a PalFX template, 1 to 3 a sheet (PCX, PNG, BMP).
    seed("dialogfiles", "template.xml",
        QByteArray(1, 0)
            + "<?xml version=\"1.0\"?>\n<palfx>\n  <add red=\"40\" green=\"-30\" blue=\"x\"/>\n"
              "  <mul red=\"1000\"/>\n  <sin green=\"20\" period=\"0\"/>\n"
              "  <color value=\"\"/>\n  <g><invert/></g>\n</palfx>\n");
    seed("dialogfiles", "cut.xml", QByteArray(1, 0) + "<palfx><add red=\"5\"/><mul red=");
    QImage sheet(12, 6, QImage::Format_Indexed8);
    sheet.setColorCount(4);
    sheet.fill(0);
    for (int x : { 1, 2, 7, 8, 9 })
        sheet.setPixel(x, 2, 2);
    seed("dialogfiles", "sheet.png", QByteArray(1, 2) + imageFile(sheet, "PNG"));
    seed("dialogfiles", "sheet.bmp", QByteArray(1, 3) + imageFile(sheet, "BMP"));
    // A sheet one pixel high, whose sprites touch its lower edge.
    seed("dialogfiles", "row.png", QByteArray(1, 2) + imageFile(sheet.copy(0, 2, 12, 1), "PNG"));

    seed("xml", "config.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config version=\"3\">\n"
        "  <setting name=\"undo_limit\" value=\"64\"/>\n  <group id=\"2\">text &amp; more"
        "<![CDATA[raw <data>]]></group>\n  <!-- comment -->\n</config>\n");
    seed("xml", "other-root.xml", "<presets><preset n='1'/></presets>");

    QByteArray wav = "RIFF" + le32(36 + 8 + 4) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1)
        + le32(22050) + le32(44100) + le16(2) + le16(16) + "data" + le32(4)
        + QByteArray(4, '\x10');
    seed("wav", "pcm.wav", wav);
    QByteArray listed = "RIFF" + le32(0) + "WAVE" + "LIST" + le32(3) + "abc" + QByteArray(1, 0)
        + "fmt " + le32(18) + le16(1) + le16(2) + le32(8000) + le32(32000) + le16(4)
        + le16(16) + le16(0) + "data" + le32(0);
    seed("wav", "list-then-fmt.wav", listed);
}

// Old bitmap fonts: variable and fixed maps, hexadecimal keys, colour banks.
void fontSeeds()
{
    const QImage pic = fntfixture::gridPicture(48, 8);
    seed("fnt", "variable.fnt",
        fntfixture::fontBytes(pic,
            "; variable\r\n[Def]\r\nSize = 8,8\r\nSpacing = 1,0\r\nColors = 256\r\n"
            "Offset = 0,-1\r\nType = Variable\r\n[Map]\r\nA 0 6\r\nB 6 5\r\n0x5B 11 4 ;[\r\n"));
    seed("fnt", "fixed.fnt",
        fntfixture::fontBytes(pic,
            "[Def]\nSize = 6,8\nColors = 1\nType = Fixed\n[Map]\na\nb 12\n0x3B\n\"\n\xe9 40\n"));
    seed("fnt", "banks.fnt",
        fntfixture::fontBytes(fntfixture::picture(32, 4, [](int x, int) { return 240 + x % 16; }),
            ";\n[Map]\n0 0 9\n1 10 9\n[Def]\nSize = 9,4\nColors = 16\n"));
}

} // namespace

// The script target: hostile routes written by hand, as readable Lua (the
// marker line makes the target run them as source), and a few structured
// inputs that make, call and collect at random.
void scriptSeeds()
{
    const char* const routes[][2] = {
        // Parts the toolkit made, moved out or closed, then their owner used.
        { "form_lineedit", "d = Dialog()\nc = ComboBox{ editable = true }\n"
                           "d.layout = FormLayout{ {'Command', c}, {'Name', c.lineEdit} }\n"
                           "d = nil collectgarbage() collectgarbage()\nc:setEditText('x')\n" },
        { "combo_lineedit_moved", "c = ComboBox{ editable = true }\nw = Widget()\n"
                                  "c.lineEdit.parent = w\nw = nil collectgarbage()\n"
                                  "c:setEditText('x') c:show() fuzz_events(2)\n" },
        { "combo_lineedit_closed", "c = ComboBox{ editable = true }\nl = c.lineEdit\n"
                                   "l:setAttribute(55, true) l:close() fuzz_events(2)\n"
                                   "c:setEditText('y') c:show() fuzz_events(1)\n" },
        { "spin_childat", "s = IntEdit() s:resize(80, 24) s:show() fuzz_events(1)\n"
                          "e = s:childAt(5, 5) w = Widget() e.parent = w\n"
                          "w = nil collectgarbage() s.value = 3 fuzz_events(1)\n" },
        { "textedit_scrollbar", "e = TextEdit() b = e.verticalScrollBar w = Widget()\n"
                                "b.parent = w w = nil collectgarbage() e:show() fuzz_events(2)\n" },
        { "wizard_next", "z = Wizard() z:addPage(WizardPage()) z:addPage(WizardPage()) z:show()\n"
                         "fuzz_events(1) n = z.nextInFocusChain\n"
                         "for i = 1, 8 do if n then n:setAttribute(55, true) n:close() "
                         "n = z.nextInFocusChain end end\nfuzz_events(2) z:next()\n" },
        { "progress_label", "p = ProgressDialog() p:show() fuzz_events(1)\n"
                            "c = p.nextInFocusChain\n"
                            "for i = 1, 8 do if c and c ~= p then c:setAttribute(55, true) c:close() end "
                            "c = p.nextInFocusChain end\n"
                            "fuzz_events(2) p.labelText = 'x'\n" },
        // Deletions while the toolkit is inside a call.
        { "combo_replace_lineedit", "c = ComboBox{ editable = true }\n"
                                    "c.editTextChanged = function() c.lineEdit = LineEdit{} collectgarbage() end\n"
                                    "c:show() fuzz_events(1) c:setEditText('a') c.lineEdit:setText('b')\n"
                                    "fuzz_events(2)\n" },
        { "bar_replace", "e = TextEdit() b = ScrollBar() e.verticalScrollBar = b\n"
                         "b.actionTriggered = function() e.verticalScrollBar = ScrollBar() collectgarbage() end\n"
                         "e:show() fuzz_events(1) b:triggerAction(1) fuzz_events(1)\n" },
        { "viewport_filter", "e = TextEdit() e:show() fuzz_events(1)\n"
                             "e.viewport.eventFilter = function(o, ev) e.viewport = Widget() collectgarbage() end\n"
                             "e.cursorPositionChanged = function() e.viewport = Widget() collectgarbage() end\n"
                             "e:setPlainText('abc\\ndef') e:update() fuzz_events(3)\n" },
        { "tree_lt_gc", "class 'T' (TreeWidgetItem)\nfunction T:__init(s) TreeWidgetItem.__init(self, {s}) end\n"
                        "function T:__lt(o) collectgarbage() return self:text(0) < o:text(0) end\n"
                        "t = TreeWidget() for i = 1, 20 do t:addTopLevelItem(T(tostring(i % 7))) end\n"
                        "t:sortItems(0, 0) t:sortItems(0, 1)\n" },
        { "list_lt_gc", "class 'L' (ListWidgetItem)\nfunction L:__init() ListWidgetItem.__init(self) end\n"
                        "function L:__lt(o) collectgarbage() return false end\n"
                        "lw = ListWidget{ sortingEnabled = true } for i = 1, 9 do lw:addItem(L()) end\n"
                        "it = lw:item(0) it.text = 'z' lw:show() fuzz_events(2)\n" },
        { "item_data_gc", "class 'D' (ListWidgetItem)\nfunction D:__init() ListWidgetItem.__init(self) end\n"
                          "function D:data(role) collectgarbage() return 'x' end\n"
                          "lw = ListWidget() for i = 1, 5 do lw:addItem(D()) end\n"
                          "d = Dialog() d.layout = VBoxLayout{ lw } d:exec()\n" },
        { "destroyed_child", "top = Widget() w = Widget(top)\n"
                             "connect(w, 'destroyed()', function() Widget(top) top:show() end)\n"
                             "top = nil w = nil collectgarbage() collectgarbage()\n" },
        // Given widgets and pages held outside the one mechanism.
        { "bar_given_collected", "a = TextEdit() b = ScrollBar() a.verticalScrollBar = b\n"
                                 "a = nil collectgarbage() print(b.value)\n" },
        { "bar_moved_collected", "a = TextEdit() b = ScrollBar() a.verticalScrollBar = b\n"
                                 "w = Widget() b.parent = w w = nil collectgarbage() a:show() fuzz_events(1)\n" },
        { "wizard_page_collected", "z = Wizard() p = WizardPage() z:addPage(p) p = nil collectgarbage()\n"
                                   "z:show() fuzz_events(1) z:next() z = nil collectgarbage()\n" },
        // Sorting views changed from a handler the toolkit calls.
        { "sorted_clear", "lw = ListWidget{ sortingEnabled = true } lw:addItem('b') lw:addItem('a')\n"
                          "it = lw:item(0) lw.itemChanged = function() lw:clear() end it.text = 'c'\n"
                          "it = lw:item(0) if it then it.checkState = 2 end\n" },
        { "sorted_take", "lw = ListWidget{ sortingEnabled = true } for i = 1, 5 do lw:addItem('i' .. i) end\n"
                         "lw.itemChanged = function() lw:takeItem(0) lw:takeItem(0) end\n"
                         "lw:item(2).text = 'a'\n" },
        { "tree_sorted_clear", "tw = TreeWidget{ sortingEnabled = true } a = TreeWidgetItem({'b'}) tw:addTopLevelItem(a)\n"
                               "tw:addTopLevelItem(TreeWidgetItem({'a'})) tw.itemChanged = function() tw:clear() end\n"
                               "a:setText(0, 'c')\n" },
        // A Lua layout answering the widget it is set on.
        { "layout_widget_self", "class 'M' (Layout)\nfunction M:__init() Layout.__init(self) end\n"
                                "function M:widget() return w end function M:count() return 0 end\n"
                                "w = Widget() w.layout = M() w:show() fuzz_events(1)\n" },
        { "paste_empty", "e = PlainTextEdit() e:paste() t = TextEdit() t:paste() e:show() fuzz_events(1)\n" },
        // Values that cross changed.
        { "nul_strings", "w = LineEdit{ text = 'sta\\0nd' } print(w.text) pcall(File, 'x\\0y')\n"
                         "t = TextEdit() t:insertPlainText('; a\\0b\\r\\n') print(t.plainText)\n" },
        { "nan_inf", "pcall(Rect, 0/0, math.huge, -math.huge, 0/0)\n"
                     "pcall(BlendTarget, 0/0, math.huge) s = Slider() pcall(Slider, 1.6)\n"
                     "for _, v in ipairs({ 1.6, 2^32 + 1, 0/0, -math.huge }) do\n"
                     "  pcall(function() s.orientation = v end) pcall(function() s.value = v end)\n"
                     "  pcall(function() s.minimum = v end) end\n" },
        { "bytecode", "f = loadstring('\\27Lua\\81\\0\\1\\4\\8\\4\\8\\0') print(f)\n"
                      "print(pcall(load, function() return '\\27Lua' end))\n" },
        { "error_values", "t = setmetatable({}, { __tostring = function() return 'shown' end })\n"
                          "b = PushButton() b.checkable = true b.toggled = function() error(t) end\n"
                          "b.checked = true\n"
                          "lw = ListWidget() lw:addItem('a') it = lw:item(0)\n"
                          "lw.itemChanged = function() it.text = it.text .. 'x' end it.text = 'b'\n" },
        { "big_print", "print(string.rep('x', 100000))\n" },
        // Finalisers that start something, while a collection runs and while
        // the state closes.
        { "finalize_timer", "class 'F' (Widget)\nfunction F:__init() Widget.__init(self) end\n"
                            "function F:__finalize() Timer.singleShot(0, function() Widget():show() end) end\n"
                            "f = F() g = F() g = nil collectgarbage() fuzz_events(1)\n" },
        { "finalize_widget", "class 'G' (Object)\nfunction G:__init() Object.__init(self) end\n"
                             "function G:__finalize() w = Widget() w:show() connect(w, 'destroyed()', "
                             "function() print('x') end) end\ng = G() h = G() h = nil collectgarbage()\n" },
        { "proxy_gc", "p = newproxy(true) getmetatable(p).__gc = function() "
                      "Timer.singleShot(0, function() end) Widget():show() class_info(Widget) end\n"
                      "q = newproxy(p) w = Widget() p = nil collectgarbage()\n" },
        // Event processing inside a call the toolkit is still in: a
        // button's filter, run by show(), closes the button (deleted on
        // close) and sets a modal progress dialog's value.
        { "nested_loop_close", "p = ProgressDialog{ maximum = 100 } p.windowModality = 2 p.minimumDuration = 0\n"
                               "b = PushButton()\n"
                               "b.eventFilter = function(o, e) if e.type == 17 then o:setAttribute(55, true) "
                               "o:close() p.value = 1 p.value = 2 end end\nb:show()\n" },
        // A dialog's exec that no modal window shows: shown before its exec
        // (a plain window then), hidden by its filter as it shows, inside
        // another widget.
        { "exec_shown_dialog", "d = ProgressDialog() d:show() fuzz_events(2) r = d:exec()\n"
                               "e = Dialog() e:show() r = e:exec()\n" },
        { "exec_hidden_dialog", "d = Dialog() d.eventFilter = function(o, e) if e.type == 17 then o:hide() end end\n"
                                "r = d:exec()\n"
                                "w = Widget() w:show() c = Dialog() c.parent = w r = c:exec()\n" },
        // The fixture project's objects, used after the model removed them.
        { "project_removed", "s = project().sprites sp = s:at(0) s:remove(0) s:removePalette(0)\n"
                             "print(tostring(pcall(function() return sp.itemGroup end)))\n"
                             "a = project().animations f = a:at(0):frameAt(0) b = f:hitBoxes(3)\n"
                             "a:remove(0) pcall(function() f.time = 3 end)\n"
                             "pcall(function() return b:at(0).rect end)\n"
                             "c = project().commands k = c:at(0) c:clear()\n"
                             "pcall(function() return k.name end)\n" },
        // A handler of a signal the toolkit emits as it lays a window out
        // (a text edit's scroll bar, its range changed by a smaller window)
        // moving a part of that window out.
        { "range_in_layout_pass",
            "w = Widget() e = TextEdit() e.plainText = ('x\\n'):rep(60) f = LineEdit() o = Widget()\n"
            "w.layout = VBoxLayout{ e, f } w:resize(200, 400) w:show() fuzz_events(2)\n"
            "e.verticalScrollBar.rangeChanged = function() pcall(function() f.parent = o end) end\n"
            "w:resize(200, 80) fuzz_events(2)\n" },
        // Code the rule leaves free changing where widgets live: a timer, a
        // handler of a button the user clicks, of Return typed in a field
        // (each run as the generator's code of its kind, which the harness
        // watches for a refusal).
        { "free_timer_click_return",
            "w = Widget() a = LineEdit() w.layout = VBoxLayout{ a } w:show() fuzz_events(1)\n"
            "Timer.singleShot(0, fuzz_as('timer', nil, function() w.layout:addWidget(LineEdit()) "
            "a.parent = nil end)) fuzz_events(2)\n"
            "c = PushButton() w.layout:addWidget(c)\n"
            "c.clicked = fuzz_as('signal', c, function() w.layout:addWidget(LineEdit()) end)\n"
            "fuzz_input(c, 0) fuzz_events(2)\n"
            "e = LineEdit() w.layout:addWidget(e) e:setFocus() fuzz_events(1)\n"
            "e.returnPressed = fuzz_as('signal', e, function() w.layout:addWidget(LineEdit()) end)\n"
            "fuzz_input(e, 1) fuzz_events(2)\n" },
        // And a closed dialog's finished() handler, a field left for another
        // with a click: neither the close nor the focus change is a work.
        { "free_close_focus",
            "d = Dialog() d.layout = VBoxLayout() d:show() fuzz_events(1)\n"
            "d.finished = fuzz_as('signal', d, function() d.layout:addWidget(LineEdit()) end)\n"
            "d:close() fuzz_events(1)\n"
            "w = Widget() a = LineEdit() b = LineEdit() w.layout = VBoxLayout{ a, b }\n"
            "a.editingFinished = fuzz_as('signal', a, function() w.layout:addWidget(LineEdit()) end)\n"
            "w:show() fuzz_events(2) a:setFocus() fuzz_events(1) fuzz_input(a, 3) fuzz_events(1)\n"
            "fuzz_input(b, 0) fuzz_events(2)\n" },
        { "project_edits", "p = project() f = p.animations:at(1):frameAt(0)\n"
                           "f:setInterFrame(2, false) f:insertBox(0, Rect(1, 2, 3, 4))\n"
                           "p.animations:duplicate(1, 7) p.animations:autoOrganize()\n"
                           "d = p:states(0) d:select(3) d:insertText('[Statedef 5]') \n"
                           "p.commands:move(0, 1) p.sprites:move(0, 1) p.sprites:at(0).palette = nil\n"
                           "p:toFile('saved.def', false)\n" },
    };
    for (const auto& route : routes)
        seed("script", QString::fromLatin1(route[0]) + ".lua",
            QByteArray("--lua\n") + route[1]);

    // Structured inputs: each a sequence of operations (the first byte of
    // each picks it), over classes and members chosen by later bytes.
    for (quint32 n = 0; n < 24; ++n) {
        QByteArray bytes;
        quint32 x = 0x9E3779B9u * (n + 1);
        for (int i = 0; i < 48 + int(n) * 8; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // Makes objects more often at the start, so that later
            // operations find something to act on.
            bytes += char(i < 8 && i % 4 == 0 ? 0 : int(x & 0xFF));
        }
        seed("script", QStringLiteral("ops%1").arg(n), bytes);
    }

    // Script code in each place the rule names: the generator's operation 24
    // at the top level (the next bytes pick the place and its operations).
    for (quint32 place = 0; place < 22; ++place) {
        QByteArray bytes("\x18\x00\x00", 3);
        bytes += char(place);
        quint32 x = 0x85EBCA6Bu * (place + 1);
        for (int i = 0; i < 96; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            bytes += char(x & 0xFF);
        }
        seed("script", QStringLiteral("places%1").arg(place), bytes);
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    fuzz::startApplication();
    QSprites::init();
    root = QString::fromLocal8Bit(argv[1]);
    sffSeeds();
    decoderSeeds();
    paletteSeeds();
    textSeeds();
    fontSeeds();
    scriptSeeds();
    QStreamCache::release();
    return 0;
}
