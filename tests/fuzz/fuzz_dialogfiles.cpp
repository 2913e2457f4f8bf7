// The files the editing dialogs open themselves: the first byte picks a PalFX
// template (loaded into the PalFX editor over a one-sprite archive, the
// preview then ticked) or a sprite sheet of a suffix (PCX, PNG, BMP) opened
// in the sheet importer, its sprites detected and the view zoomed. Whatever
// a template holds, the editor's values must stay inside its controls'
// ranges.

#include "dialogs/palfx.h"
#include "dialogs/sprsheet.h"
#include "foundation/stddialogs.h"
#include "fuzzsupport.h"
#include "mugen/spr.h"

#include <QAbstractItemView>
#include <QDir>
#include <QPushButton>

#include <cstddef>
#include <cstdint>

namespace {

// Answers every file dialog with one file.
class OneFile : public QStdDialogs
{
public:
    QString file;
    Answer ask(const Request&) override
    {
        Answer a;
        a.files << file;
        a.accepted = true;
        return a;
    }
};

bool inside(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

void palFX(const QByteArray& bytes)
{
    static QSprites* sprites = [] {
        QSprites::init();
        auto* s = new QSprites(nullptr, QStreamCacheMemory, false, -1);
        QImage img(2, 1, QImage::Format_Indexed8);
        QVector<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table << qRgba(i, 255 - i, i / 2, i);
        img.setColorTable(table);
        img.setPixel(0, 0, 3);
        img.setPixel(1, 0, 200);
        s->add()->setImage(img, Share, false, Ignore, QSubItem());
        return s;
    }();
    const QString folder = fuzz::tempDir().filePath(QStringLiteral("palFX"));
    QDir().mkpath(folder);
    fuzz::writeTemp(QStringLiteral("palFX/T.xml"), bytes);
    PalFXDlg d(nullptr, sprites, folder);
    d.templClick(d.findChild<QAbstractItemView*>()->model()->index(0, 0));
    for (int k = 0; k < 3; ++k) {
        fuzz::require(inside(d.add[k], -256, 256), "add out of range");
        fuzz::require(inside(d.mul[k], -512, 512), "mul out of range");
        fuzz::require(inside(d.sinAdd[k], -256, 256), "sin out of range");
    }
    fuzz::require(inside(d.sinPeriod, 1, 65535), "period out of range");
    fuzz::require(inside(d.colorLevel, 0, 256), "color out of range");
    for (int t = 0; t < 3; ++t)
        d.timerOut();
}

void sheet(const QByteArray& bytes, uint8_t kind)
{
    const char* const names[] = { "sheet.pcx", "sheet.png", "sheet.bmp" };
    static OneFile files;
    QStdDialogs::install(&files);
    files.file = fuzz::writeTemp(QString::fromLatin1(names[kind % 3]), bytes);
    SprSheetDlg d(nullptr);
    d.findChild<QPushButton*>(QStringLiteral("open"))->click();
    // Detection is linear in the pixels; a few kilobytes of run-length code
    // make sheets of tens of millions of pixels, which take seconds under
    // the sanitizers and teach the fuzzer nothing.
    const QImage& image = d.renderer().image();
    if (qint64(image.width()) * image.height() <= (qint64(1) << 22))
        d.findChild<QPushButton*>(QStringLiteral("autoDet"))->click();
    const QRect bounds = d.renderer().image().rect();
    for (const QRect& r : d.renderer().rects)
        fuzz::require(bounds.contains(r), "a sprite rectangle outside the sheet");
    d.findChild<QPushButton*>(QStringLiteral("zminus"))->click();
    d.findChild<QPushButton*>(QStringLiteral("zplus"))->click();
    d.resize(120, 90);
    d.view()->grab();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::widgetApplication();
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] % 4 == 0)
        palFX(rest);
    else
        sheet(rest, data[0] % 4 - 1);
    return 0;
}
