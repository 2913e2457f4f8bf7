#pragma once

// The toolkit's painter and raster image for Lua: "Painter" and "Image", and
// the conversions of Lua tables to polygons and line lists that the drawing
// methods take.
//
// Every image a script holds belongs to its Lua value, and a painter may be
// painting on it. The image's holder ends such a painter before the image
// goes: a painter outliving its image (collected later, or after it at the
// state's closing) would otherwise end painting on freed memory. Images that
// bound functions return by value get the same holder (the converter below),
// so this header must be seen wherever a bound function returns an image.

#include "lua_binding.h"

#include <QImage>
#include <QLine>
#include <QPolygon>
#include <QVector>

#include <memory>

class QPainter;
class QWidget;

// Ends a painter still painting on the image, then deletes the image.
struct lq_image_delete {
    void operator()(QImage* image) const;
};
using lq_image_ptr = std::unique_ptr<QImage, lq_image_delete>;

// Ends the painter (if any) that paints on `image`: what must happen before
// the image's data is freed or replaced.
void lq_end_painting_on(QImage* image);

// Makes way for replacing the data of `image` (a load): ends a painter the
// script began on it, but raises (thrown, `what` naming the member) while the
// toolkit paints on it, with its own painter or by rendering into it with
// the script's: the toolkit would go on with the freed paint engine.
void lq_replace_image_data(QImage* image, const char* what);

// The other writes (a pixel, a fill, the offset, the text, the colours) keep
// the data of an image being painted on: the painter detached the image as it
// began, and a copy of an image being painted is a deep one, so no write
// finds it shared. Only inverting a premultiplied image makes new data, when
// the toolkit cannot turn its pixels into straight ones where they lie; while
// a painter paints on the image, the inversion is made on a copy and written
// back into the image's own data, so that the toolkit's painter and the
// script's go on drawing on it.
void lq_invert_keeping_data(QImage* image, QImage::InvertMode mode);

// A painter a script begins on a widget paints on whatever the toolkit
// redirected the widget's paint event to (the window's buffer, a grab's
// pixmap), which may go as soon as the event returns, with the widget or
// without it. Such a painter is ended when the paint event that the script
// handles returns, as the toolkit's own painters are; later calls draw
// nothing, as after `done()`.

// Ends the painters that scripts began on `widget` and that still paint on
// it: what a scripted paint event does when it returns.
void lq_end_painting_on(QWidget* widget);

// Deletes a script's painter, forgetting the widget it may have begun on.
struct lq_painter_delete {
    void operator()(QPainter* painter) const;
};
using lq_painter_ptr = std::unique_ptr<QPainter, lq_painter_delete>;

// Pushes a new Lua value owning a copy of `image`.
void lq_push_image(lua_State* L, const QImage& image);

namespace luabind {

template<> struct default_converter<QPolygon> : native_converter_base<QPolygon> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    // The `Point` entries, in traversal order; others are skipped.
    QPolygon from(lua_State* L, int index) { return QPolygon(lq_detail::points_at(L, index)); }
    void to(lua_State* L, const QPolygon&) { lua_pushnil(L); }
};
template<> struct default_converter<QPolygon const&> : default_converter<QPolygon> {
};

template<> struct default_converter<QVector<QLine>> : native_converter_base<QVector<QLine>> {
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    // The `Line` entries, in traversal order; others are skipped.
    QVector<QLine> from(lua_State* L, int index) { return lq_detail::lines_at(L, index); }
    void to(lua_State* L, const QVector<QLine>&) { lua_pushnil(L); }
};
template<> struct default_converter<QVector<QLine> const&> : default_converter<QVector<QLine>> {
};

// An image returned by value reaches Lua in the holder above.
template<> struct default_converter<QImage> : detail::value_converter {
    using detail::value_converter::apply;
    void apply(lua_State* L, const QImage& image) { lq_push_image(L, image); }
};

} // namespace luabind

// Registration, one Lua class each.
luabind::scope lqpainter();
luabind::scope lqimage();

// Own members named by the scripting API.
bool lqpainter_begin(QPainter* painter, QWidget* widget);
bool lqpainter_begin2(QPainter* painter, QImage* image);
void lqimage_init1(
    const luabind::argument& self, const QByteArray& bytes, int width, int height, int format);
void lqimage_init2(const luabind::argument& self, const QByteArray& bytes, int width, int height,
    int bytesPerLine, int format);
QByteArray lqimage_bits(const QImage* image);
QByteArray lqimage_scanline(const QImage* image, int row);
void lqimage_set_scanLine(QImage* image, int row, const QByteArray& bytes);
