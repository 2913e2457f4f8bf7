// Image files opened in the image editor window, as Open does without a
// project: byte 0 picks the suffix (PCX, PNG, BMP), the rest is the file.
// Every layer must have the canvas's size and format. A picture of up to
// 2^20 pixels is then drawn on, flipped, turned into the other format,
// merged, saved as PNG and PCX (each reopened at the same size) and finally
// opened as a palette, with the layers adapted.

#include "fuzzsupport.h"

#include "foundation/stddialogs.h"
#include "imgedit/imgedit.h"
#include "imgedit/imgeditdlgs.h"
#include "imgedit/imgeditpal.h"
#include "imgedit/imgrender.h"

#include <QAction>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

// The next file dialog answers with `file`; the filter a save dialog would
// select is the one whose extension the name already has.
class FileAnswers : public QStdDialogs
{
public:
    QString file;
    QString filter;
    Answer ask(const Request&) override
    {
        Answer a;
        if (!file.isEmpty())
            a.files << file;
        a.selectedFilter = filter;
        return a;
    }
};

// Properties answers with the other format at the same size.
class PropertiesAnswer : public QImgEditDialogs
{
public:
    std::optional<ImgInfo> imgInfo(QWidget*, int format, QSize size) override
    {
        return ImgInfo { format == 0 ? QImage::Format_ARGB32 : QImage::Format_Indexed8,
            size.width(), size.height() };
    }
};

void trigger(ImgEdit& edit, const char* key)
{
    (*edit.actionManager())[QLatin1String(key)]->trigger();
}

void checkLayers(ImgEdit& edit, const char* when)
{
    QImageCanvas* canvas = edit.renderer()->canvas();
    const QImage::Format format = canvas->format() == QImageCanvasIndexed
        ? QImage::Format_Indexed8
        : QImage::Format_ARGB32;
    for (int i = 0; i < canvas->layers()->count(); ++i) {
        const QImage& image = canvas->layers()->at(unsigned(i))->image();
        fuzz::require(image.size() == canvas->size(), when);
        fuzz::require(image.format() == format, when);
    }
}

void saveAndReopen(ImgEdit& edit, FileAnswers& files, const char* name, const char* filter)
{
    const QSize size = edit.renderer()->canvas()->size();
    files.file = fuzz::tempDir().filePath(QLatin1String(name));
    // An earlier input's file must not stand in for one not written.
    QFile::remove(files.file);
    files.filter = QLatin1String(filter);
    trigger(edit, "imgedit_save_file");
    fuzz::require(edit.currentFileName() == files.file, "Save as did not take the name");
    files.filter.clear();
    trigger(edit, "imgedit_open_file");
    fuzz::require(edit.renderer()->canvas()->size() == size, "a saved picture reopens at another size");
    checkLayers(edit, "a reopened picture's layers do not fit its canvas");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::widgetApplication();
    static FileAnswers files;
    static PropertiesAnswer properties;
    static bool installed = false;
    if (!installed) {
        QStdDialogs::install(&files);
        QImgEditDialogs::install(&properties);
        installed = true;
    }
    const char* const suffixes[] = { "in.pcx", "in.png", "in.bmp" };
    const QString path = fuzz::writeTemp(suffixes[data[0] % 3],
        QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));

    ImgEdit edit;
    files.file = path;
    files.filter.clear();
    trigger(edit, "imgedit_open_file");
    checkLayers(edit, "an opened picture's layers do not fit its canvas");
    QImageCanvas* canvas = edit.renderer()->canvas();
    if (canvas->layers()->count() == 0)
        return 0;
    const QSize pictureSize = canvas->size();
    if (qint64(pictureSize.width()) * pictureSize.height() > (qint64(1) << 20))
        return 0;

    QImageLayer* layer = canvas->activeLayer();
    fuzz::require(layer != nullptr, "an opened picture has no active layer");
    canvas->changing(layer);
    if (QImagePainter* painter = canvas->painter()) {
        painter->setColor(edit.editorPalette()->foreground());
        painter->line(QPoint(-3, -2), QPoint(pictureSize.width() + 2, pictureSize.height() / 2));
    }
    trigger(edit, "imgedit_image_fliph");
    trigger(edit, "imgedit_image_properties");
    checkLayers(edit, "layers do not fit the canvas after Properties");
    trigger(edit, "imgedit_layer_mergeall");
    checkLayers(edit, "the merged layer does not fit the canvas");
    trigger(edit, "imgedit_undo");
    trigger(edit, "imgedit_redo");
    checkLayers(edit, "layers do not fit the canvas after undo and redo");

    saveAndReopen(edit, files, "out.png", "Portable Network Graphic (*.png)");
    saveAndReopen(edit, files, "out.pcx", "Personal Computer eXchange (*.pcx)");

    // The default answer of the question adapts the layers.
    files.file = path;
    trigger(edit, "imgedit_palette_open");
    checkLayers(edit, "layers do not fit the canvas after a palette");
    return 0;
}
