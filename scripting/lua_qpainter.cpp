/*
 * Gives Lua the toolkit's images and painters as the classes Image and Painter, mostly through
 * small free functions that pick an overload, check a size or rectangle, or turn an integer into
 * an enum before the toolkit is called. Constructors put a heap object into a holder inside the
 * Lua instance, whose deleter ends or forgets painting before the object goes. Two lists are
 * shared: the painters scripts made, and the painters begun on widgets. Replacing an image's data
 * asks the first who is painting; ending the painting on a widget walks the second. Painters
 * therefore enter the lists as they start and leave them before deletion.
 */
#include "lua_qpainter.h"

#include "lua_qobject.h"
#include "lua_qrect.h"
#include "foundation/savefile.h"
#include "mugen/image_ops.h"

#include <QCoreApplication>
#include <QDialog>
#include <QExposeEvent>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/object_rep.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Every painter a script made: the others on a script's image are the
// toolkit's own.
QSet<const QPainter*>& scriptPainters()
{
    // Entries go in when constructPainter makes a painter and come out in lq_painter_delete. The
    // pointers are only compared, never followed, so a lookup with a painter of unknown origin is
    // fine.
    static QSet<const QPainter*> painters;
    return painters;
}

} // namespace

// ---------------------------------------------------------------------------
// Image ownership

void lq_replace_image_data(QImage* image, const char* what)
{
    // Works out whose painting is under way before anything is touched. An active image with no
    // engine to ask, or whose engine's painter is not in scriptPainters, counts as the toolkit's,
    // and then the call raises and both image and painter stay as they were.
    bool toolkits = lq_toolkit_renders_into(image);
    if (!toolkits && image->paintingActive()) {
        const QPaintEngine* engine = image->paintEngine();
        toolkits = !engine || !scriptPainters().contains(engine->painter());
    }
    if (toolkits)
        throw std::runtime_error(
            std::string(what) + ": the toolkit is painting on this image; load it after the paint");
    // Reached only when nothing paints on the image or a script's own painter does. That painter
    // must end now: its engine belongs to the data the caller is about to replace.
    lq_end_painting_on(image);
}

// Inverts the pixels so that a painter active on the image can go on painting. The inversion may
// swap the image's data for a converted one, which would pull the paint engine from under the
// painter, so while painting is active it is done on a copy and the resulting bytes are written
// back into the rows the painter already uses.
void lq_invert_keeping_data(QImage* image, QImage::InvertMode mode)
{
    if (!image->paintingActive()) {
        image->invertPixels(mode);
        return;
    }
    // copy() makes an image with pixels of its own and no painter on it, so whatever the inversion
    // does to its data is harmless to the original.
    QImage inverted = image->copy();
    inverted.invertPixels(mode);
    if (inverted.format() != image->format() || inverted.size() != image->size()) {
        // Not seen: the toolkit converts back to the format it started from.
        lq_replace_image_data(image, "invertPixels");
        *image = inverted;
        // Here the data was replaced after all, so lq_replace_image_data had to run first: it
        // ended a script's painter, or raised if the toolkit was painting.
        return;
    }
    // Format and size are equal at this point, so the rows line up one to one. The shorter of the
    // two row lengths is taken so that differing padding can neither be read nor written past its
    // end.
    const qsizetype length = std::min(image->bytesPerLine(), inverted.bytesPerLine());
    for (int row = 0; row < image->height(); ++row)
        std::memcpy(image->scanLine(row), inverted.constScanLine(row), size_t(length));
}

// Ends the painter found through the image's engine, whoever made it; callers that must spare the
// toolkit's painters go through lq_replace_image_data. A null image, or one nobody paints on, is
// left alone. The painter is ended, not deleted: its Lua value still owns it and may begin again
// on something else.
void lq_end_painting_on(QImage* image)
{
    if (!image || !image->paintingActive())
        return;
    if (QPaintEngine* engine = image->paintEngine()) {
        if (QPainter* painter = engine->painter())
            painter->end();
    }
}

// The painter has to end while the image still exists, since an active painter keeps a pointer to
// its device and would flush into freed memory later.
void lq_image_delete::operator()(QImage* image) const
{
    lq_end_painting_on(image);
    delete image;
}

// The Lua value gets a heap QImage of its own. Copying it is cheap, as pixels are shared until one
// side is written, and the value does not depend on how long the argument lives.
void lq_push_image(lua_State* L, const QImage& image)
{
    luabind::detail::make_instance(L, lq_image_ptr(new QImage(image)));
}

// The image's inversion modes, which the toolkit does not register.
template<>
struct lq_enum_values<QImage::InvertMode> : lq_enum_span<QImage::InvertRgb, QImage::InvertRgba> {
    static std::string name() { return "QImage::InvertMode"; }
};

namespace {

// The image of the Lua instance `self`, being constructed, in the holder
// that ends its painter.
QImage* constructImage(const luabind::argument& self, QImage image)
{
    using namespace luabind::detail;
    using holder_type = pointer_holder<lq_image_ptr, QImage>;
    // The smart pointer owns the image until the holder takes it over, so a failure in between
    // frees it. The plain pointer is read before the move, because the holder needs it as well and
    // `instance` is empty afterwards.
    object_rep* rep = lq_constructing<QImage>(self);
    lq_image_ptr instance(new QImage(std::move(image)));
    QImage* naked = instance.get();
    void* storage = rep->allocate(sizeof(holder_type));
    rep->set_instance(
        new (storage) holder_type(std::move(instance), registered_class<QImage>::id, naked));
    // The holder owns the image; callers such as lqimage_init1 use this pointer only to fill in
    // pixels right after construction.
    return naked;
}

// A script names any size it likes; the toolkit would try to allocate it.
// Sizes beyond what the editor's own scaling builds give a null image, as a
// size the toolkit refuses does.
bool sizeAllowed(qint64 width, qint64 height)
{
    // Both sides are limited before they are multiplied, and the product is taken in 64 bits, so
    // it cannot wrap: even two ints of 2^31 in size give 2^62. Zero and negative sides can pass
    // this test; the toolkit itself answers those with a null image.
    return width <= maxScaledImageSide && height <= maxScaledImageSide
        && width * height <= maxScaledImagePixels;
}

bool sizeAllowed(const QSize& size)
{
    return sizeAllowed(size.width(), size.height());
}

// The toolkit indexes its format tables with the format unchecked.
bool formatKnown(int format)
{
    // Both ends are excluded: Format_Invalid marks no format, and NImageFormats is one past the
    // last real one.
    return format > QImage::Format_Invalid && format < QImage::NImageFormats;
}

// The one way here from script-given sizes to a fresh image. A bad format or size gives a null
// image, not a Lua error, so code that goes on to use the result must cope with zero height and
// zero bytes, as lqimage_init1 and lqimage_init2 do.
QImage newImage(int width, int height, int format)
{
    if (!formatKnown(format) || !sizeAllowed(width, height))
        return QImage();
    return QImage(width, height, QImage::Format(format));
}

// A format name for the toolkit's readers and writers: none when empty. The
// toolkit reads it as a C string, so one with a zero character raises.
QByteArray formatName(const QString& format)
{
    return lq_detail::name_bytes(format);
}

// The result points into `name`, so the caller has to keep the byte array in a variable until the
// toolkit call returns; that is why callers do not pass formatName's result straight in. A null
// pointer leaves the choice of format to the toolkit, which an empty string would not.
const char* formatOrNone(const QByteArray& name)
{
    return name.isEmpty() ? nullptr : name.constData();
}

void lqimage_construct(const luabind::argument& self)
{
    constructImage(self, QImage());
}

void lqimage_construct_size(const luabind::argument& self, const QSize& size, int format)
{
    constructImage(self, newImage(size.width(), size.height(), format));
}

void lqimage_construct_wh(const luabind::argument& self, int width, int height, int format)
{
    constructImage(self, newImage(width, height, format));
}

// A file that is missing or cannot be read gives a null image rather than an error; scripts find
// out through isNull.
void lqimage_construct_file(const luabind::argument& self, const QString& fileName)
{
    constructImage(self, QImage(fileName));
}

void lqimage_construct_file_format(
    const luabind::argument& self, const QString& fileName, const QString& format)
{
    const QByteArray name = formatName(format);
    constructImage(self, QImage(fileName, formatOrNone(name)));
}

// Pixels are shared with `other` until one of the two is written, so changes to the new image do
// not show in the old one.
void lqimage_construct_copy(const luabind::argument& self, const QImage& other)
{
    constructImage(self, other);
}

QImage lqimage_fromData1(const QByteArray& bytes)
{
    return QImage::fromData(bytes);
}

QImage lqimage_fromData2(const QByteArray& bytes, const QString& format)
{
    const QByteArray name = formatName(format);
    return QImage::fromData(bytes, formatOrNone(name));
}

bool lqimage_isNull(const QImage& image)
{
    return image.isNull();
}

bool lqimage_allGray(const QImage& image)
{
    return image.allGray();
}

qsizetype lqimage_byteCount(const QImage& image)
{
    return image.sizeInBytes();
}

// Outside the colour table there is no colour: 0.
unsigned int lqimage_color(const QImage& image, int index)
{
    if (index < 0 || index >= image.colorCount())
        return 0;
    return image.color(index);
}

void lqimage_setColorCount(QImage* image, int count)
{
    // An indexed image has at most 256 colours; a larger count would only
    // allocate a table nothing reads.
    if (count < 0 || count > 256)
        throw std::runtime_error("colorCount must be 0 to 256, not " + std::to_string(count));
    image->setColorCount(count);
}

int lqimage_format(const QImage& image)
{
    return int(image.format());
}

// The common end of the four convertToFormat forms. A null `colorTable` means the script gave none
// and picks the overload that lets the toolkit choose the colours; an empty table is still a table
// and takes the other branch.
QImage convertChecked(const QImage& image, int format, const QList<QRgb>* colorTable, int flags)
{
    if (!formatKnown(format))
        return QImage();
    const auto f = Qt::ImageConversionFlags(flags);
    return colorTable ? image.convertToFormat(QImage::Format(format), *colorTable, f)
                      : image.convertToFormat(QImage::Format(format), f);
}

QImage lqimage_convertToFormat(const QImage& image, int format, int flags)
{
    return convertChecked(image, format, nullptr, flags);
}

QImage lqimage_convertToFormat_table(
    const QImage& image, int format, const QVector<unsigned int>& colorTable, int flags)
{
    return convertChecked(image, format, &colorTable, flags);
}

// Flags of 0 are Qt::AutoColor, the toolkit's own default.
QImage lqimage_convertToFormat1(const QImage& image, int format)
{
    return convertChecked(image, format, nullptr, 0);
}

QImage lqimage_convertToFormat2(
    const QImage& image, int format, const QVector<unsigned int>& colorTable)
{
    return convertChecked(image, format, &colorTable, 0);
}

QImage lqimage_copy_rect(const QImage& image, const QRect& rect)
{
    // Called for its check alone, and first: size() works out width and height in int, which is
    // meaningful only once the far edges are known to be in range.
    lq_checked_rect(rect, "copy");
    // The copy is as large as the rectangle, not as the image: a 5000 by 5000 rectangle on a 10 by
    // 10 image would allocate 5000 by 5000 pixels. So it is the rectangle's size that is limited.
    return sizeAllowed(rect.size()) ? image.copy(rect) : QImage();
}

QImage lqimage_copy_xywh(const QImage& image, int x, int y, int w, int h)
{
    return lqimage_copy_rect(image, lq_rect(x, y, w, h, "copy"));
}

QImage lqimage_copy(const QImage& image)
{
    return image.copy();
}

QImage lqimage_createAlphaMask1(const QImage& image, int flags)
{
    return image.createAlphaMask(Qt::ImageConversionFlags(flags));
}

QImage lqimage_createAlphaMask0(const QImage& image)
{
    return image.createAlphaMask();
}

QImage lqimage_createHeuristicMask1(const QImage& image, bool clipTight)
{
    return image.createHeuristicMask(clipTight);
}

// A missing argument means a tight clip, as in the toolkit's own default.
QImage lqimage_createHeuristicMask0(const QImage& image)
{
    return image.createHeuristicMask(true);
}

QImage lqimage_createMaskFromColor2(const QImage& image, unsigned int color, int mode)
{
    return image.createMaskFromColor(color, lq_enum<Qt::MaskMode>(mode));
}

QImage lqimage_createMaskFromColor1(const QImage& image, unsigned int color)
{
    return image.createMaskFromColor(color, Qt::MaskInColor);
}

// The number is a raw pixel in the image's own format, not a colour: on an 8-bit indexed image, 1
// sets every pixel to entry 1 of the colour table. The form taking a Color converts to the format
// first.
void lqimage_fill_pixel(QImage* image, unsigned int pixel)
{
    image->fill(pixel);
}

void lqimage_fill_color(QImage* image, const QColor& color)
{
    image->fill(color);
}

void lqimage_invertPixels1(QImage* image, int mode)
{
    lq_invert_keeping_data(image, lq_enum<QImage::InvertMode>(mode));
}

// InvertRgb leaves the alpha channel as it is; InvertRgba, through the form with a mode, inverts
// that too.
void lqimage_invertPixels0(QImage* image)
{
    lq_invert_keeping_data(image, QImage::InvertRgb);
}

// Loading replaces the image's data, and the data's paint engine with it:
// only a script's own painter may be ended for it.
bool lqimage_load2(QImage* image, const QString& fileName, const QString& format)
{
    // This comes before the file is even opened, so a load that then fails has still ended the
    // script's painter.
    lq_replace_image_data(image, "load");
    const QByteArray name = formatName(format);
    return image->load(fileName, formatOrNone(name));
}

bool lqimage_load1(QImage* image, const QString& fileName)
{
    lq_replace_image_data(image, "load");
    return image->load(fileName);
}

bool lqimage_loadFromData2(QImage* image, const QByteArray& bytes, const QString& format)
{
    // The same order as in load: painting ends, or the call raises, before the bytes are looked
    // at.
    lq_replace_image_data(image, "loadFromData");
    const QByteArray name = formatName(format);
    return image->loadFromData(bytes, formatOrNone(name));
}

bool lqimage_loadFromData1(QImage* image, const QByteArray& bytes)
{
    lq_replace_image_data(image, "loadFromData");
    return image->loadFromData(bytes);
}

QImage lqimage_mirrored2(const QImage& image, bool horizontal, bool vertical)
{
    return image.mirrored(horizontal, vertical);
}

// The missing `vertical` is true, so mirrored(true) flips both ways, which is a half turn. A
// purely horizontal flip takes mirrored(true, false).
QImage lqimage_mirrored1(const QImage& image, bool horizontal)
{
    return image.mirrored(horizontal, true);
}

QImage lqimage_mirrored0(const QImage& image)
{
    return image.mirrored(false, true);
}

unsigned int lqimage_pixel_point(const QImage& image, const QPoint& p)
{
    return image.pixel(p);
}

unsigned int lqimage_pixel_xy(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

int lqimage_pixelIndex_point(const QImage& image, const QPoint& p)
{
    return image.pixelIndex(p);
}

int lqimage_pixelIndex_xy(const QImage& image, int x, int y)
{
    return image.pixelIndex(x, y);
}

QImage lqimage_rgbSwapped(const QImage& image)
{
    return image.rgbSwapped();
}

bool lqimage_save3(const QImage& image, const QString& fileName, const QString& format, int quality)
{
    const QByteArray name = formatName(format);
    return saveImageFile(fileName, image, formatOrNone(name), quality);
}

// -1 asks for the default quality of the format, the value the toolkit's own save uses when none
// is given.
bool lqimage_save2(const QImage& image, const QString& fileName, const QString& format)
{
    return lqimage_save3(image, fileName, format, -1);
}

bool lqimage_save1(const QImage& image, const QString& fileName)
{
    return saveImageFile(fileName, image);
}

// All six `scaled` forms end here, with 0 for a missing mode: Qt::IgnoreAspectRatio and
// Qt::FastTransformation.
QImage scaledChecked(const QImage& image, const QSize& size, int aspectMode, int transformMode)
{
    const auto aspect = lq_enum<Qt::AspectRatioMode>(aspectMode);
    const auto transform = lq_enum<Qt::TransformationMode>(transformMode);
    // The size limited is that of the result, not the one asked for, since the aspect mode may
    // change it. A 100 by 50 image scaled to 200 by 200 becomes 200 by 200 when the ratio is
    // ignored, 200 by 100 when it is kept, and 400 by 200 when it is kept by expanding.
    if (image.isNull() || !sizeAllowed(image.size().scaled(size, aspect)))
        return QImage();
    return image.scaled(size, aspect, transform);
}

QImage lqimage_scaled1(const QImage& image, const QSize& size)
{
    return scaledChecked(image, size, 0, 0);
}

QImage lqimage_scaled2(const QImage& image, const QSize& size, int aspectMode)
{
    return scaledChecked(image, size, aspectMode, 0);
}

QImage lqimage_scaled3(const QImage& image, const QSize& size, int aspectMode, int transformMode)
{
    return scaledChecked(image, size, aspectMode, transformMode);
}

QImage lqimage_scaled4(const QImage& image, int width, int height)
{
    return scaledChecked(image, QSize(width, height), 0, 0);
}

QImage lqimage_scaled5(const QImage& image, int width, int height, int aspectMode)
{
    return scaledChecked(image, QSize(width, height), aspectMode, 0);
}

QImage lqimage_scaled6(
    const QImage& image, int width, int height, int aspectMode, int transformMode)
{
    return scaledChecked(image, QSize(width, height), aspectMode, transformMode);
}

// The other side follows the ratio; the result is checked like any size.
QImage lqimage_scaledToHeight2(const QImage& image, int height, int mode)
{
    const auto transform = lq_enum<Qt::TransformationMode>(mode);
    // Past this test the image's height is above 0, so the division below has no zero divisor.
    if (image.isNull() || height <= 0)
        return QImage();
    // Rounded up so that the check does not fall below what the toolkit will build: 300 by 200
    // scaled to height 101 gives 151.5, so 152 is checked. The product is taken in double because
    // width times height could leave the range of an int.
    const double width = std::ceil(double(image.width()) * height / image.height());
    // The comparison in double comes first, so only a number already known to be small is turned
    // into an integer for the second check.
    if (width > double(maxScaledImageSide) || !sizeAllowed(qint64(width), height))
        return QImage();
    return image.scaledToHeight(height, transform);
}

QImage lqimage_scaledToHeight1(const QImage& image, int height)
{
    return lqimage_scaledToHeight2(image, height, 0);
}

QImage lqimage_scaledToWidth2(const QImage& image, int width, int mode)
{
    const auto transform = lq_enum<Qt::TransformationMode>(mode);
    if (image.isNull() || width <= 0)
        return QImage();
    // The mirror image of scaledToHeight: 300 by 200 scaled to width 101 gives 67.33, so 68 is
    // checked against the limits.
    const double height = std::ceil(double(image.height()) * width / image.width());
    if (height > double(maxScaledImageSide) || !sizeAllowed(width, qint64(height)))
        return QImage();
    return image.scaledToWidth(width, transform);
}

QImage lqimage_scaledToWidth1(const QImage& image, int width)
{
    return lqimage_scaledToWidth2(image, width, 0);
}

void lqimage_setColor(QImage* image, int index, unsigned int value)
{
    image->setColor(index, value);
}

void lqimage_setPixel_point(QImage* image, const QPoint& p, unsigned int value)
{
    image->setPixel(p, value);
}

void lqimage_setPixel_xy(QImage* image, int x, int y, unsigned int value)
{
    image->setPixel(x, y, value);
}

void lqimage_setText(QImage* image, const QString& key, const QString& text)
{
    image->setText(key, text);
}

QString lqimage_text1(const QImage& image, const QString& key)
{
    return image.text(key);
}

QString lqimage_text0(const QImage& image)
{
    return image.text();
}

bool lqimage_valid_point(const QImage& image, const QPoint& p)
{
    return image.valid(p);
}

bool lqimage_valid_xy(const QImage& image, int x, int y)
{
    return image.valid(x, y);
}

qsizetype lqimage_bytesPerLine(const QImage& image)
{
    return image.bytesPerLine();
}

double lqimage_cacheKey(const QImage& image)
{
    return double(image.cacheKey());
}

int lqimage_colorCount(const QImage& image)
{
    return image.colorCount();
}

QVector<unsigned int> lqimage_colorTable(const QImage& image)
{
    return image.colorTable();
}

void lqimage_setColorTable(QImage* image, const QVector<unsigned int>& table)
{
    image->setColorTable(table);
}

// ---------------------------------------------------------------------------
// Painter

// The painters scripts began on widgets, with the widget each began on.
struct WidgetPainter {
    // Not owned. It stays valid because lq_painter_delete takes the entry out before it deletes
    // the painter.
    QPainter* painter;
    // Turns null when the widget is destroyed, so an old entry cannot match a new widget that
    // happens to get the same address.
    QPointer<QWidget> widget;
};

// Holds at most one entry for a painter, since rememberWidgetOf drops the old one before it adds.
// An entry may outlast the painting itself: ending a painter leaves it in place, and it goes when
// the painter begins elsewhere or is deleted.
std::vector<WidgetPainter>& widgetPainters()
{
    static std::vector<WidgetPainter> painters;
    return painters;
}

// Does nothing for a painter that is not in the list, so callers need not know whether it ever
// painted on a widget.
void forgetWidgetOf(QPainter* painter)
{
    auto& painters = widgetPainters();
    painters.erase(std::remove_if(painters.begin(), painters.end(),
                       [painter](const WidgetPainter& p) { return p.painter == painter; }),
        painters.end());
}

void rememberWidgetOf(QPainter* painter, QWidget* widget)
{
    forgetWidgetOf(painter);
    // The constructor path comes here without knowing whether painting started: QPainter(widget)
    // reports no failure. An inactive painter paints on nothing and gets no entry.
    if (painter->isActive())
        widgetPainters().push_back({ painter, widget });
}

// The painter of the Lua instance `self`, being constructed, in the holder
// that forgets its widget.
template<class... A> QPainter* constructPainter(const luabind::argument& self, A... device)
{
    using namespace luabind::detail;
    using holder_type = pointer_holder<lq_painter_ptr, QPainter>;
    object_rep* rep = lq_constructing<QPainter>(self);
    // With no device this is an idle painter; with one, the constructor begins painting on it at
    // once.
    lq_painter_ptr instance(new QPainter(device...));
    QPainter* naked = instance.get();
    // Entered right after creation, so a script's painter is recognised from its first moment on
    // an image. If a later step fails, the smart pointer's deleter takes it out again.
    scriptPainters().insert(naked);
    void* storage = rep->allocate(sizeof(holder_type));
    rep->set_instance(
        new (storage) holder_type(std::move(instance), registered_class<QPainter>::id, naked));
    return naked;
}

} // namespace

// Ends the script painters still active on this widget. The list may also hold painters that have
// finished on it; their entries are simply dropped.
void lq_end_painting_on(QWidget* widget)
{
    // Ending a painter runs no script code, so the list stays as it is
    // while it is walked.
    auto& painters = widgetPainters();
    for (auto it = painters.begin(); it != painters.end();) {
        if (it->widget != widget) {
            ++it;
            continue;
        }
        // Read before the erase, which invalidates `it`; the walk goes on from the iterator that
        // erase returns.
        QPainter* painter = it->painter;
        it = painters.erase(it);
        // Only the bound begin calls start a painter, and beginning on
        // anything else forgets the widget: an active painter here still
        // paints on it.
        if (painter->isActive())
            painter->end();
    }
}

// Both lists must let go before the delete. A left-over address could otherwise be taken for a
// later painter, perhaps one of the toolkit's own, that is allocated at the same place.
void lq_painter_delete::operator()(QPainter* painter) const
{
    forgetWidgetOf(painter);
    scriptPainters().remove(painter);
    delete painter;
}

namespace {

void lqpainter_construct(const luabind::argument& self)
{
    constructPainter(self);
}

void lqpainter_construct_widget(const luabind::argument& self, QWidget* widget)
{
    // The painter is constructed, and tries to begin, before the record is made, because
    // rememberWidgetOf looks at whether it is active.
    rememberWidgetOf(constructPainter(self, widget), widget);
}

// Nothing to forget here: a new painter cannot have an entry, as deleted ones are taken out of the
// list.
void lqpainter_construct_image(const luabind::argument& self, QImage* image)
{
    constructPainter(self, image);
}

// The painter's state is returned by reference and changes with restore()
// or goes with the painter: scripts get read-only copies.
std::unique_ptr<const QBrush> lqpainter_get_brush(QPainter* p)
{
    return std::make_unique<const QBrush>(p->brush());
}

std::unique_ptr<const QBrush> lqpainter_get_background(QPainter* p)
{
    return std::make_unique<const QBrush>(p->background());
}

std::unique_ptr<const QFont> lqpainter_get_font(QPainter* p)
{
    return std::make_unique<const QFont>(p->font());
}

std::unique_ptr<const QPen> lqpainter_get_pen(QPainter* p)
{
    return std::make_unique<const QPen>(p->pen());
}

int lqpainter_get_backgroundMode(QPainter* p)
{
    return int(p->backgroundMode());
}

void lqpainter_set_backgroundMode(QPainter* p, int mode)
{
    p->setBackgroundMode(lq_enum<Qt::BGMode>(mode));
}

int lqpainter_get_renderHints(QPainter* p)
{
    return int(p->renderHints());
}

// Assigning only switches hints on.
void lqpainter_set_renderHints(QPainter* p, int hints)
{
    // With hints 1 set, assigning 2 leaves 3. Switching one off takes setRenderHints or
    // setRenderHint with false.
    p->setRenderHints(QPainter::RenderHints(hints), true);
}

void lqpainter_setRenderHints(QPainter* p, int hints, bool on)
{
    p->setRenderHints(QPainter::RenderHints(hints), on);
}

void lqpainter_setRenderHint2(QPainter* p, int hint, bool on)
{
    p->setRenderHint(QPainter::RenderHint(hint), on);
}

void lqpainter_setRenderHint1(QPainter* p, int hint)
{
    p->setRenderHint(QPainter::RenderHint(hint), true);
}

// Replaces the whole pen, not just its style: the toolkit makes a black pen one wide, so a colour
// or width set earlier is lost.
void lqpainter_setPen_style(QPainter* p, int style)
{
    p->setPen(lq_enum<Qt::PenStyle>(style));
}

void lqpainter_setBrush_style(QPainter* p, int style)
{
    p->setBrush(lq_enum<Qt::BrushStyle>(style));
}

void lqpainter_drawPolygon2(QPainter* p, const QPolygon& points, int fillRule)
{
    p->drawPolygon(points, lq_enum<Qt::FillRule>(fillRule));
}

void lqpainter_drawPolygon1(QPainter* p, const QPolygon& points)
{
    p->drawPolygon(points, Qt::OddEvenFill);
}

void lqpainter_drawRoundedRect_rect_mode(
    QPainter* p, const QRect& r, double xRadius, double yRadius, int mode)
{
    p->drawRoundedRect(
        lq_checked_rect(r, "drawRoundedRect"), xRadius, yRadius, lq_enum<Qt::SizeMode>(mode));
}

void lqpainter_drawRoundedRect_xywh_mode(
    QPainter* p, int x, int y, int w, int h, double xRadius, double yRadius, int mode)
{
    // No range check, unlike the form with a Rect: the toolkit makes a floating-point rectangle of
    // these four numbers, so no far edge has to fit an int.
    p->drawRoundedRect(x, y, w, h, xRadius, yRadius, lq_enum<Qt::SizeMode>(mode));
}

void lqpainter_drawRoundedRect_rect(QPainter* p, const QRect& r, double xRadius, double yRadius)
{
    p->drawRoundedRect(lq_checked_rect(r, "drawRoundedRect"), xRadius, yRadius, Qt::AbsoluteSize);
}

void lqpainter_drawRoundedRect_xywh(
    QPainter* p, int x, int y, int w, int h, double xRadius, double yRadius)
{
    p->drawRoundedRect(x, y, w, h, xRadius, yRadius, Qt::AbsoluteSize);
}

QRect lqpainter_drawText_rect(QPainter* p, const QRect& r, int flags, const QString& text)
{
    // Receives the area the text really took, which the script gets back; it can differ from the
    // rectangle asked for, depending on the flags and the length of the text.
    QRect bounds;
    p->drawText(lq_checked_rect(r, "drawText"), flags, text, &bounds);
    return bounds;
}

QRect lqpainter_drawText_xywh(
    QPainter* p, int x, int y, int w, int h, int flags, const QString& text)
{
    QRect bounds;
    p->drawText(lq_rect(x, y, w, h, "drawText"), flags, text, &bounds);
    return bounds;
}

// The forms with x, y, w and h make the toolkit's rectangle of them, whose
// far edges must fit an int.
QRect lqpainter_boundingRect_xywh(
    QPainter* p, int x, int y, int w, int h, int flags, const QString& text)
{
    return p->boundingRect(lq_rect(x, y, w, h, "boundingRect"), flags, text);
}

void lqpainter_drawEllipse_xywh(QPainter* p, int x, int y, int w, int h)
{
    p->drawEllipse(lq_rect(x, y, w, h, "drawEllipse"));
}

void lqpainter_drawEllipse_center(QPainter* p, const QPoint& center, int rx, int ry)
{
    // Worked out in 64 bits so that nothing wraps before lq_rect sees it: a radius of
    // 1,500,000,000 doubles to 3,000,000,000, beyond an int. In the plain case, centre (10, 20)
    // with radii 5 and 3 gives the rectangle (5, 17, 10, 6).
    p->drawEllipse(lq_rect(qint64(center.x()) - rx, qint64(center.y()) - ry, 2 * qint64(rx),
        2 * qint64(ry), "drawEllipse"));
}

// A Rect a script hands over can be one the toolkit made wider than an int
// (the union of two far-apart rectangles); the toolkit takes its width in
// int as it draws, so it is checked first.
QRect lqpainter_boundingRect_rect(QPainter* p, const QRect& r, int flags, const QString& text)
{
    return p->boundingRect(lq_checked_rect(r, "boundingRect"), flags, text);
}

void lqpainter_drawArc_rect(QPainter* p, const QRect& r, int a, int alen)
{
    p->drawArc(lq_checked_rect(r, "drawArc"), a, alen);
}

void lqpainter_drawChord_rect(QPainter* p, const QRect& r, int a, int alen)
{
    p->drawChord(lq_checked_rect(r, "drawChord"), a, alen);
}

void lqpainter_drawPie_rect(QPainter* p, const QRect& r, int a, int alen)
{
    p->drawPie(lq_checked_rect(r, "drawPie"), a, alen);
}

void lqpainter_drawEllipse_rect(QPainter* p, const QRect& r)
{
    p->drawEllipse(lq_checked_rect(r, "drawEllipse"));
}

void lqpainter_drawRect_rect(QPainter* p, const QRect& r)
{
    p->drawRect(lq_checked_rect(r, "drawRect"));
}

void lqpainter_drawRects(QPainter* p, const QList<QRect>& rects)
{
    // The whole list is checked before the first rectangle is drawn, so one that is refused leaves
    // nothing half painted.
    for (const QRect& r : rects)
        lq_checked_rect(r, "drawRects");
    p->drawRects(rects);
}

void lqpainter_eraseRect_rect(QPainter* p, const QRect& r)
{
    p->eraseRect(lq_checked_rect(r, "eraseRect"));
}

void lqpainter_fillRect_rect_brush(QPainter* p, const QRect& r, const QBrush& brush)
{
    p->fillRect(lq_checked_rect(r, "fillRect"), brush);
}

void lqpainter_fillRect_rect_color(QPainter* p, const QRect& r, const QColor& color)
{
    p->fillRect(lq_checked_rect(r, "fillRect"), color);
}

void lqpainter_drawImage_rect(QPainter* p, const QRect& r, const QImage& image)
{
    p->drawImage(lq_checked_rect(r, "drawImage"), image);
}

void lqpainter_drawRect_xywh(QPainter* p, int x, int y, int w, int h)
{
    p->drawRect(lq_rect(x, y, w, h, "drawRect"));
}

void lqpainter_fillRect_xywh_brush(QPainter* p, int x, int y, int w, int h, const QBrush& brush)
{
    p->fillRect(lq_rect(x, y, w, h, "fillRect"), brush);
}

void lqpainter_fillRect_xywh_color(QPainter* p, int x, int y, int w, int h, const QColor& color)
{
    p->fillRect(lq_rect(x, y, w, h, "fillRect"), color);
}

// An integer colour is a global colour, as `Color(n)` and `Brush(n)` read
// one; the brush-style reading is left out.
void lqpainter_fillRect_global(QPainter* p, const QRect& r, int color)
{
    p->fillRect(lq_checked_rect(r, "fillRect"), lq_global_color(color));
}

void lqpainter_fillRect_xywh_global(QPainter* p, int x, int y, int w, int h, int color)
{
    p->fillRect(lq_rect(x, y, w, h, "fillRect"), QColor(lq_global_color(color)));
}

void lqpainter_drawImage_rect_src_flags(
    QPainter* p, const QRect& r, const QImage& image, const QRect& source, int flags)
{
    p->drawImage(lq_checked_rect(r, "drawImage"), image, lq_checked_rect(source, "drawImage"),
        Qt::ImageConversionFlags(flags));
}

void lqpainter_drawImage_rect_src(
    QPainter* p, const QRect& r, const QImage& image, const QRect& source)
{
    p->drawImage(lq_checked_rect(r, "drawImage"), image, lq_checked_rect(source, "drawImage"));
}

// The toolkit draws at a point through the rectangle (x, y, -1, -1), whose
// far edge x - 2 is made the same way here.
void lqpainter_drawImage_point_src_flags(
    QPainter* p, const QPoint& at, const QImage& image, const QRect& source, int flags)
{
    // Width and height of -1 mean the source's own size, so the part is drawn unscaled. For the
    // point (10, 20) the far corner checked is (8, 18).
    p->drawImage(lq_rect(at.x(), at.y(), -1, -1, "drawImage"), image,
        lq_checked_rect(source, "drawImage"), Qt::ImageConversionFlags(flags));
}

void lqpainter_drawImage_point_src(
    QPainter* p, const QPoint& at, const QImage& image, const QRect& source)
{
    lqpainter_drawImage_point_src_flags(p, at, image, source, Qt::AutoColor);
}

// The shorter forms below all end here, filling in 0 for a missing source corner or flags and -1
// for a missing source width or height. -1 means up to the image's edge: with an image 100 wide
// and `sx` 30, the 70 columns from 30 on are drawn.
void lqpainter_drawImage_xy7(
    QPainter* p, int x, int y, const QImage& image, int sx, int sy, int sw, int sh, int flags)
{
    p->drawImage(x, y, image, sx, sy, sw, sh, Qt::ImageConversionFlags(flags));
}

void lqpainter_drawImage_xy6(
    QPainter* p, int x, int y, const QImage& image, int sx, int sy, int sw, int sh)
{
    lqpainter_drawImage_xy7(p, x, y, image, sx, sy, sw, sh, 0);
}

void lqpainter_drawImage_xy5(QPainter* p, int x, int y, const QImage& image, int sx, int sy, int sw)
{
    lqpainter_drawImage_xy7(p, x, y, image, sx, sy, sw, -1, 0);
}

void lqpainter_drawImage_xy4(QPainter* p, int x, int y, const QImage& image, int sx, int sy)
{
    lqpainter_drawImage_xy7(p, x, y, image, sx, sy, -1, -1, 0);
}

void lqpainter_drawImage_xy3(QPainter* p, int x, int y, const QImage& image, int sx)
{
    lqpainter_drawImage_xy7(p, x, y, image, sx, 0, -1, -1, 0);
}

void lqpainter_drawImage_xy2(QPainter* p, int x, int y, const QImage& image)
{
    lqpainter_drawImage_xy7(p, x, y, image, 0, 0, -1, -1, 0);
}

// The two readings of `drawLines`, told apart by the class of the table's
// first `Point` or `Line` entry.
struct lq_line_table {
    // Stays false for a table with neither class in it, an empty one included, which is then read
    // as lines.
    bool pointPairs = false;
    // Filled only when `pointPairs` is true. Each two points in turn make one segment, so four
    // points draw two separate lines, not a connected path.
    QVector<QPoint> points;
    QVector<QLine> lines;
};

} // namespace

namespace luabind {

// Lets drawLines be bound once for both kinds of table. Overload choice asks only whether the
// argument is a table; its entries are looked at when the value is converted.
template<> struct default_converter<lq_line_table> : native_converter_base<lq_line_table> {
    // 0 is a full match and -1 none. The entries play no part, so a table of anything is accepted
    // here.
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    lq_line_table from(lua_State* L, int index)
    {
        lq_line_table result;
        // Made absolute because the key and value pushed below would shift an index counted from
        // the top: -1 would mean the nil key right after lua_pushnil.
        const int table = lq_detail::absolute(L, index);
        lua_pushnil(L);
        // lua_next takes the key off the stack and pushes the next key and its value, or nothing
        // at the end. Going on therefore pops only the value and keeps the key for the next round,
        // while leaving early pops both. Either way the stack ends as it began.
        while (lua_next(L, table)) {
            const bool point = is_class_at<QPoint>(L, -1);
            if (point || is_class_at<QLine>(L, -1)) {
                result.pointPairs = point;
                lua_pop(L, 2);
                break;
            }
            lua_pop(L, 1);
        }
        // The walk only settled the kind; the helper now reads the whole table again from its
        // start.
        if (result.pointPairs)
            result.points = lq_detail::points_at(L, table);
        else
            result.lines = lq_detail::lines_at(L, table);
        return result;
    }
    // These tables travel only from Lua into the call, so the way back has nothing to give but
    // nil.
    void to(lua_State* L, const lq_line_table&) { lua_pushnil(L); }
};
// luabind picks the converter by the exact parameter type, and lqpainter_drawLines takes a const
// reference.
template<> struct default_converter<lq_line_table const&> : default_converter<lq_line_table> {
};

} // namespace luabind

namespace {

void lqpainter_drawLines(QPainter* p, const lq_line_table& table)
{
    if (table.pointPairs)
        p->drawLines(table.points);
    else
        p->drawLines(table.lines);
}

} // namespace

bool lqpainter_begin(QPainter* painter, QWidget* widget)
{
    const bool begun = painter->begin(widget);
    // Recorded only on success. A painter that is already active refuses to begin again and goes
    // on painting where it was, so its old entry must stay.
    if (begun)
        rememberWidgetOf(painter, widget);
    return begun;
}

bool lqpainter_begin2(QPainter* painter, QImage* image)
{
    const bool begun = painter->begin(image);
    // Now the painter paints on an image, so ending the painting on its former widget must not
    // reach it. After a refused begin the old entry still holds and is kept.
    if (begun)
        forgetWidgetOf(painter);
    return begun;
}

// Takes the bytes in the toolkit's own layout, rows padded to four bytes: three RGB888 pixels are
// 9 bytes but fill a row of 12, so two rows take 24. Bytes beyond the image are ignored. A null
// image has 0 bytes, so nothing is copied into it.
void lqimage_init1(
    const luabind::argument& self, const QByteArray& bytes, int width, int height, int format)
{
    QImage* image = constructImage(self, newImage(width, height, format));
    const qsizetype n = std::min<qsizetype>(bytes.size(), image->sizeInBytes());
    if (n > 0)
        std::memcpy(image->bits(), bytes.constData(), size_t(n));
}

void lqimage_init2(const luabind::argument& self, const QByteArray& bytes, int width, int height,
    int bytesPerLine, int format)
{
    QImage* image = constructImage(self, newImage(width, height, format));
    // A null image, from a size or format newImage refused, has height 0 and would make the
    // division below divide by zero.
    if (image->height() == 0)
        return;
    const qsizetype stride = image->sizeInBytes() / image->height();
    // With equal row lengths one copy does for all rows, and short input is used up to its last
    // byte, even in mid-row. The loop further down copies whole rows only.
    if (stride == bytesPerLine) {
        const qsizetype n = std::min<qsizetype>(bytes.size(), image->sizeInBytes());
        if (n > 0)
            std::memcpy(image->bits(), bytes.constData(), size_t(n));
        return;
    }
    // A negative row length copies nothing, as 0 does.
    if (bytesPerLine <= 0)
        return;
    // Longer source rows lose their tail and shorter ones leave the end of the image's row
    // unwritten. With 9 bytes a row going into a stride of 12, 9 are copied and row 1 starts at
    // byte 9.
    const qsizetype rowLength = std::min<qsizetype>(stride, bytesPerLine);
    for (int r = 0; r < image->height(); ++r) {
        // Taken in 64 bits: row 3000 at 1,000,000 bytes a row starts at 3,000,000,000, beyond an
        // int.
        const qint64 from = qint64(r) * bytesPerLine;
        // Only the bytes to be copied have to be there, not the row's padding: for two rows of 16
        // bytes into a stride of 12, 16 + 12 = 28 bytes are enough, not 32.
        if (bytes.size() < from + rowLength)
            break; // later rows start further on
        std::memcpy(image->scanLine(r), bytes.constData() + from, size_t(rowLength));
    }
}

// The result is a view of the image's own memory, not a copy: it must be read or copied before the
// image is changed, reloaded or deleted. A null image has no memory to show and gives an empty
// array.
QByteArray lqimage_bits(const QImage* image)
{
    if (image->isNull())
        return QByteArray();
    return QByteArray::fromRawData(
        reinterpret_cast<const char*>(image->constBits()), image->sizeInBytes());
}

// A view like that of lqimage_bits, with the same limit on its life. It covers the whole stored
// row, padding included, so it may be longer than the pixels need. A row outside the image gives
// an empty array.
QByteArray lqimage_scanline(const QImage* image, int row)
{
    if (row < 0 || row >= image->height())
        return QByteArray();
    return QByteArray::fromRawData(
        reinterpret_cast<const char*>(image->constScanLine(row)), image->bytesPerLine());
}

// A row outside the image is ignored without an error. Input longer than the row is cut, and
// shorter input leaves the rest of the row as it was. Since scanLine gives the image data of its
// own first, other images that shared its pixels do not change.
void lqimage_set_scanLine(QImage* image, int row, const QByteArray& bytes)
{
    if (row < 0 || row >= image->height())
        return;
    uchar* line = image->scanLine(row);
    const qsizetype n = std::min<qsizetype>(image->bytesPerLine(), bytes.size());
    if (line && n > 0)
        std::memcpy(line, bytes.constData(), size_t(n));
}

namespace {

// Takes the image by reference, the form in which both getBits and the property `bits` are bound.
QByteArray lqimage_getBits(const QImage& image)
{
    return lqimage_bits(&image);
}

} // namespace

// Entries with the same name are overloads that luabind tells apart by the script's arguments. The
// constructors are bound as plain `__init` functions taking the instance itself, since
// constructImage has to place the holder inside it. fromData sits in the class's scope, so scripts
// call it on Image and not on a value.
luabind::scope lqimage()
{
    using namespace luabind;
    return myclass_<QImage>("Image", nullptr)
        .def("__init", &lqimage_construct)
        .def("__init", &lqimage_construct_size)
        .def("__init", &lqimage_construct_wh)
        .def("__init", &lqimage_construct_file)
        .def("__init", &lqimage_construct_file_format)
        .def("__init", &lqimage_construct_copy)
        .def("__init", &lqimage_init1)
        .def("__init", &lqimage_init2)
        .def("isNull", &lqimage_isNull)
        .def("isAllGray", &lqimage_allGray)
        .def("getBits", &lqimage_getBits)
        .def("getByteCount", &lqimage_byteCount)
        .def("color", &lqimage_color)
        .def("convertToFormat", &lqimage_convertToFormat)
        .def("convertToFormat", &lqimage_convertToFormat_table)
        .def("convertToFormat", &lqimage_convertToFormat1)
        .def("convertToFormat", &lqimage_convertToFormat2)
        .def("copy", &lqimage_copy_rect)
        .def("copy", &lqimage_copy_xywh)
        .def("copy", &lqimage_copy)
        .def("createAlphaMask", &lqimage_createAlphaMask1)
        .def("createAlphaMask", &lqimage_createAlphaMask0)
        .def("createHeuristicMask", &lqimage_createHeuristicMask1)
        .def("createHeuristicMask", &lqimage_createHeuristicMask0)
        .def("createMaskFromColor", &lqimage_createMaskFromColor2)
        .def("createMaskFromColor", &lqimage_createMaskFromColor1)
        .def("fill", &lqimage_fill_pixel)
        .def("fill", &lqimage_fill_color)
        .def("invertPixels", &lqimage_invertPixels1)
        .def("invertPixels", &lqimage_invertPixels0)
        .def("load", &lqimage_load2)
        .def("load", &lqimage_load1)
        .def("loadFromData", &lqimage_loadFromData2)
        .def("loadFromData", &lqimage_loadFromData1)
        .def("mirrored", &lqimage_mirrored2)
        .def("mirrored", &lqimage_mirrored1)
        .def("mirrored", &lqimage_mirrored0)
        .def("pixel", &lqimage_pixel_point)
        .def("pixel", &lqimage_pixel_xy)
        .def("pixelIndex", &lqimage_pixelIndex_point)
        .def("pixelIndex", &lqimage_pixelIndex_xy)
        .def("rgbSwapped", &lqimage_rgbSwapped)
        .def("save", &lqimage_save3)
        .def("save", &lqimage_save2)
        .def("save", &lqimage_save1)
        .def("scaled", &lqimage_scaled1)
        .def("scaled", &lqimage_scaled2)
        .def("scaled", &lqimage_scaled3)
        .def("scaled", &lqimage_scaled4)
        .def("scaled", &lqimage_scaled5)
        .def("scaled", &lqimage_scaled6)
        .def("scaledToHeight", &lqimage_scaledToHeight2)
        .def("scaledToHeight", &lqimage_scaledToHeight1)
        .def("scaledToWidth", &lqimage_scaledToWidth2)
        .def("scaledToWidth", &lqimage_scaledToWidth1)
        .def("scanLine", &lqimage_scanline)
        .def("setScanLine", &lqimage_set_scanLine)
        .def("setColor", &lqimage_setColor)
        .def("setPixel", &lqimage_setPixel_point)
        .def("setPixel", &lqimage_setPixel_xy)
        .def("setText", &lqimage_setText)
        .def("text", &lqimage_text1)
        .def("text", &lqimage_text0)
        .def("valid", &lqimage_valid_point)
        .def("valid", &lqimage_valid_xy)
        .property("null", &lqimage_isNull)
        .property("allGray", &lqimage_allGray)
        .property("bits", &lqimage_getBits)
        .property("byteCount", &lqimage_byteCount)
        .property("bytesPerLine", &lqimage_bytesPerLine)
        .property("cacheKey", &lqimage_cacheKey)
        .property("colorCount", &lqimage_colorCount, &lqimage_setColorCount)
        .property("colorTable", &lqimage_colorTable, &lqimage_setColorTable)
        .property("depth", &QImage::depth)
        .property("dotsPerMeterX", &QImage::dotsPerMeterX, &QImage::setDotsPerMeterX)
        .property("dotsPerMeterY", &QImage::dotsPerMeterY, &QImage::setDotsPerMeterY)
        .property("format", &lqimage_format)
        .property("hasAlphaChannel", &QImage::hasAlphaChannel)
        .property("height", &QImage::height)
        .property("width", &QImage::width)
        .property("isGrayscale", &QImage::isGrayscale)
        .property("offset", &QImage::offset, &QImage::setOffset)
        .property("rect", &QImage::rect)
        .property("textKeys", &QImage::textKeys)
        .scope[def("fromData", &lqimage_fromData1), def("fromData", &lqimage_fromData2)];
}

luabind::scope lqpainter()
{
    using namespace luabind;
    using P = QPainter;
    // The toolkit overloads these names, so each typed pointer picks one form. They are bound
    // without a wrapper because they need no check of their own.
    void (P::*setBrush)(const QBrush&) = &P::setBrush;
    void (P::*setPen)(const QPen&) = &P::setPen;
    void (P::*setPenColor)(const QColor&) = &P::setPen;
    void (P::*setBrushOrigin)(const QPoint&) = &P::setBrushOrigin;
    void (P::*setBrushOriginXY)(int, int) = &P::setBrushOrigin;
    // The arc, chord and pie forms with four numbers go straight to the toolkit, which makes a
    // floating-point rectangle of them; the forms taking a Rect go through lq_checked_rect
    // instead.
    void (P::*drawArcXYWH)(int, int, int, int, int, int) = &P::drawArc;
    void (P::*drawChordXYWH)(int, int, int, int, int, int) = &P::drawChord;
    void (P::*drawPieXYWH)(int, int, int, int, int, int) = &P::drawPie;
    void (P::*drawConvexPolygon)(const QPolygon&) = &P::drawConvexPolygon;
    void (P::*drawPoints)(const QPolygon&) = &P::drawPoints;
    void (P::*drawPolyline)(const QPolygon&) = &P::drawPolyline;
    void (P::*drawLineLine)(const QLine&) = &P::drawLine;
    void (P::*drawLinePoints)(const QPoint&, const QPoint&) = &P::drawLine;
    void (P::*drawLineXY)(int, int, int, int) = &P::drawLine;
    void (P::*drawPointPoint)(const QPoint&) = &P::drawPoint;
    void (P::*drawPointXY)(int, int) = &P::drawPoint;
    void (P::*drawTextPoint)(const QPoint&, const QString&) = &P::drawText;
    void (P::*drawTextXY)(int, int, const QString&) = &P::drawText;
    void (P::*eraseRectXYWH)(int, int, int, int) = &P::eraseRect;
    void (P::*drawImagePoint)(const QPoint&, const QImage&) = &P::drawImage;
    // `end` is a reserved word in Lua, so painter:end() could not be written and the toolkit's
    // end() goes by `done`. It is bound directly and leaves the record of the widget in place,
    // which is why lq_end_painting_on tests whether a painter is still active.
    return myclass_<QPainter>("Painter", nullptr)
        .def("__init", &lqpainter_construct)
        .def("__init", &lqpainter_construct_widget)
        .def("__init", &lqpainter_construct_image)
        .property("brush", &lqpainter_get_brush, setBrush)
        .property("brushOrigin", &P::brushOrigin, setBrushOrigin)
        .property("font", &lqpainter_get_font, &P::setFont)
        .property("pen", &lqpainter_get_pen, setPen)
        .property("background", &lqpainter_get_background, &P::setBackground)
        .property("backgroundMode", &lqpainter_get_backgroundMode, &lqpainter_set_backgroundMode)
        .property("opacity", &P::opacity, &P::setOpacity)
        .property("renderHints", &lqpainter_get_renderHints, &lqpainter_set_renderHints)
        .def("begin", &lqpainter_begin)
        .def("begin", &lqpainter_begin2)
        .def("done", &P::end)
        .def("save", &P::save)
        .def("restore", &P::restore)
        .def("boundingRect", &lqpainter_boundingRect_xywh)
        .def("boundingRect", &lqpainter_boundingRect_rect)
        .def("scale", &P::scale)
        .def("setPen", setPen)
        .def("setPen", setPenColor)
        .def("setPen", &lqpainter_setPen_style)
        .def("setBrush", setBrush)
        .def("setBrush", &lqpainter_setBrush_style)
        .def("setBrushOrigin", setBrushOrigin)
        .def("setBrushOrigin", setBrushOriginXY)
        .def("setRenderHints", &lqpainter_setRenderHints)
        .def("setRenderHint", &lqpainter_setRenderHint2)
        .def("setRenderHint", &lqpainter_setRenderHint1)
        .def("drawArc", &lqpainter_drawArc_rect)
        .def("drawArc", drawArcXYWH)
        .def("drawChord", &lqpainter_drawChord_rect)
        .def("drawChord", drawChordXYWH)
        .def("drawPie", &lqpainter_drawPie_rect)
        .def("drawPie", drawPieXYWH)
        .def("drawConvexPolygon", drawConvexPolygon)
        .def("drawPoints", drawPoints)
        .def("drawPolyline", drawPolyline)
        .def("drawPolygon", &lqpainter_drawPolygon2)
        .def("drawPolygon", &lqpainter_drawPolygon1)
        .def("drawEllipse", &lqpainter_drawEllipse_rect)
        .def("drawEllipse", &lqpainter_drawEllipse_xywh)
        .def("drawEllipse", &lqpainter_drawEllipse_center)
        .def("drawLine", drawLineLine)
        .def("drawLine", drawLinePoints)
        .def("drawLine", drawLineXY)
        .def("drawLines", &lqpainter_drawLines)
        .def("drawPoint", drawPointPoint)
        .def("drawPoint", drawPointXY)
        .def("drawRect", &lqpainter_drawRect_rect)
        .def("drawRect", &lqpainter_drawRect_xywh)
        .def("drawRects", &lqpainter_drawRects)
        .def("drawRoundedRect", &lqpainter_drawRoundedRect_rect_mode)
        .def("drawRoundedRect", &lqpainter_drawRoundedRect_xywh_mode)
        .def("drawRoundedRect", &lqpainter_drawRoundedRect_rect)
        .def("drawRoundedRect", &lqpainter_drawRoundedRect_xywh)
        .def("drawText", drawTextPoint)
        .def("drawText", drawTextXY)
        .def("drawText", &lqpainter_drawText_rect)
        .def("drawText", &lqpainter_drawText_xywh)
        .def("eraseRect", &lqpainter_eraseRect_rect)
        .def("eraseRect", eraseRectXYWH)
        .def("fillRect", &lqpainter_fillRect_rect_brush)
        .def("fillRect", &lqpainter_fillRect_rect_color)
        .def("fillRect", &lqpainter_fillRect_xywh_brush)
        .def("fillRect", &lqpainter_fillRect_xywh_color)
        .def("fillRect", &lqpainter_fillRect_global)
        .def("fillRect", &lqpainter_fillRect_xywh_global)
        .def("drawImage", &lqpainter_drawImage_rect)
        .def("drawImage", drawImagePoint)
        .def("drawImage", &lqpainter_drawImage_rect_src_flags)
        .def("drawImage", &lqpainter_drawImage_rect_src)
        .def("drawImage", &lqpainter_drawImage_point_src_flags)
        .def("drawImage", &lqpainter_drawImage_point_src)
        .def("drawImage", &lqpainter_drawImage_xy7)
        .def("drawImage", &lqpainter_drawImage_xy6)
        .def("drawImage", &lqpainter_drawImage_xy5)
        .def("drawImage", &lqpainter_drawImage_xy4)
        .def("drawImage", &lqpainter_drawImage_xy3)
        .def("drawImage", &lqpainter_drawImage_xy2);
}
