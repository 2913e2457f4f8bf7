#include "lua_qrect.h"

#include <QImage>

#include <algorithm>
#include <luabind/return_reference_to_policy.hpp>
#include <stdexcept>
#include <string>

setter_map<QPoint> lqpoint_set_map;
setter_map<QLine> lqline_set_map;
setter_map<QRect> lqrect_set_map;
setter_map<QSize> lqsize_set_map;
setter_map<QMargins> lqmargins_set_map;
setter_map<QColor> lqcolor_set_map;
setter_map<QBrush> lqbrush_set_map;
setter_map<QFont> lqfont_set_map;

namespace {

// The toolkit indexes its colour table with a global colour unchecked, so a
// number outside it would read past the table.
Qt::GlobalColor globalColor(int n)
{
    if (n < Qt::color0 || n > Qt::transparent)
        throw std::runtime_error("no global colour " + std::to_string(n) + " (they are "
            + std::to_string(int(Qt::color0)) + " to " + std::to_string(int(Qt::transparent))
            + ")");
    return Qt::GlobalColor(n);
}

void lqcolor_construct_global(const luabind::argument& self, int color)
{
    construct<QColor>(self, globalColor(color));
}

QString lqcolor_tostring(const QColor& c)
{
    return c.name();
}

QString lqcolor_get_name(QColor* c)
{
    return c->name();
}

void lqcolor_set_name(QColor* c, const QString& name)
{
    *c = QColor::fromString(name);
}

void lqbrush_construct_global(const luabind::argument& self, int color)
{
    construct<QBrush>(self, globalColor(color));
}

void lqbrush_construct_global_style(const luabind::argument& self, int color, Qt::BrushStyle style)
{
    construct<QBrush>(self, globalColor(color), style);
}

void lqbrush_set_global_color(QBrush* b, int color)
{
    b->setColor(globalColor(color));
}

// A read-only copy: a reference into the brush would dangle once the brush
// detaches its data or Lua collects it, and its components cannot be set.
std::unique_ptr<const QColor> lqbrush_get_color(const QBrush* b)
{
    return std::make_unique<const QColor>(b->color());
}

// Qt 6 pens are 1 wide by default; scripts get the 0-wide (cosmetic) pen that
// these constructors have always given.
void lqpen_construct(const luabind::argument& self)
{
    construct<QPen>(self)->setWidth(0);
}

void lqpen_construct_style(const luabind::argument& self, Qt::PenStyle style)
{
    construct<QPen>(self, style)->setWidth(0);
}

void lqpen_construct_color(const luabind::argument& self, const QColor& color)
{
    construct<QPen>(self, color)->setWidth(0);
}

void lqline_translate_xy(QLine& l, int dx, int dy)
{
    l.translate(dx, dy);
}

void lqline_translate_point(QLine& l, const QPoint& offset)
{
    l.translate(offset);
}

QLine lqline_translated_xy(const QLine& l, int dx, int dy)
{
    return l.translated(dx, dy);
}

QLine lqline_translated_point(const QLine& l, const QPoint& offset)
{
    return l.translated(offset);
}

QRect lqrect_intersected(const QRect& a, const QRect& b)
{
    return a.intersected(b);
}

bool lqrect_intersects(const QRect& a, const QRect& b)
{
    return a.intersects(b);
}

bool lqrect_contains_xyp(const QRect& r, int x, int y, bool proper)
{
    return r.contains(x, y, proper);
}

bool lqrect_contains_xy(const QRect& r, int x, int y)
{
    return r.contains(x, y);
}

bool lqrect_contains_point(const QRect& r, const QPoint& p, bool proper)
{
    return r.contains(p, proper);
}

bool lqrect_contains_rect(const QRect& r, const QRect& other, bool proper)
{
    return r.contains(other, proper);
}

} // namespace

Qt::GlobalColor lq_global_color(int n)
{
    return globalColor(n);
}

QPoint* lqpoint_init(QPoint* obj, const luabind::object& table)
{
    return lq_general_init(obj, table, lqpoint_set_map);
}

QLine* lqline_init(QLine* obj, const luabind::object& table)
{
    return lq_general_init(obj, table, lqline_set_map);
}

QRect* lqrect_init(QRect* obj, const luabind::object& table)
{
    return lq_general_init(obj, table, lqrect_set_map);
}

QSize* lqsize_init(QSize* obj, const luabind::object& table)
{
    return lq_general_init(obj, table, lqsize_set_map);
}

QMargins* lqmargins_init(QMargins* obj, const luabind::object& table)
{
    return lq_general_init(obj, table, lqmargins_set_map);
}

QColor* lqcolor_init(QColor* obj, const luabind::object& table)
{
    return lq_general_init(obj, table, lqcolor_set_map);
}

QBrush* lqbrush_init(QBrush* obj, const luabind::object& table)
{
    return lq_general_init(obj, table, lqbrush_set_map);
}

QFont* lqfont_init(QFont* obj, const luabind::object& table)
{
    return lq_general_init(obj, table, lqfont_set_map);
}

int lqbursh_get_style(const QBrush* brush)
{
    return int(brush->style());
}

void lqbursh_set_style(QBrush* brush, int style)
{
    brush->setStyle(lq_enum<Qt::BrushStyle>(style));
}

int QPen_capStyle(const QPen* pen)
{
    return int(pen->capStyle());
}

void QPen_setCapStyle(QPen* pen, int style)
{
    pen->setCapStyle(lq_enum<Qt::PenCapStyle>(style));
}

int QPen_style(const QPen* pen)
{
    return int(pen->style());
}

void QPen_setStyle(QPen* pen, int style)
{
    pen->setStyle(lq_enum<Qt::PenStyle>(style));
}

int QPen_joinStyle(const QPen* pen)
{
    return int(pen->joinStyle());
}

void QPen_setJoinStyle(QPen* pen, int style)
{
    pen->setJoinStyle(lq_enum<Qt::PenJoinStyle>(style));
}

int lqfont_get_style(const QFont* font)
{
    return int(font->style());
}

void lqfont_set_style(QFont* font, int style)
{
    font->setStyle(lq_enum<QFont::Style>(style));
}

int lqfont_get_cap(const QFont* font)
{
    return int(font->capitalization());
}

void lqfont_set_cap(QFont* font, int cap)
{
    font->setCapitalization(lq_enum<QFont::Capitalization>(cap));
}

int lqfont_get_weight(const QFont* font)
{
    return int(font->weight());
}

void lqfont_set_weight(QFont* font, int weight)
{
    // The toolkit clamps to its range too; clamping first keeps the
    // enumeration inside its values.
    font->setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
}

luabind::scope lqpoint()
{
    using namespace luabind;
    return myclass_<QPoint>("Point", &lqpoint_set_map)
        .def(constructor<>())
        .def(constructor<int, int>())
        .def("__call", &lqpoint_init, return_reference_to(_1))
        .def("__init", &table_init_general<QPoint, &lqpoint_init>)
        ._property("x", &QPoint::x, &QPoint::setX)
        ._property("y", &QPoint::y, &QPoint::setY);
}

luabind::scope lqline()
{
    using namespace luabind;
    return myclass_<QLine>("Line", &lqline_set_map)
        .def(constructor<>())
        .def(constructor<const QPoint&, const QPoint&>())
        .def(constructor<int, int, int, int>())
        .def("__call", &lqline_init, return_reference_to(_1))
        .def("__init", &table_init_general<QLine, &lqline_init>)
        .def("setLine", &QLine::setLine)
        .def("setPoints", &QLine::setPoints)
        .def("translate", &lqline_translate_xy)
        .def("translate", &lqline_translate_point)
        .def("translated", &lqline_translated_xy)
        .def("translated", &lqline_translated_point)
        .property("isNull", &QLine::isNull)
        .property("x1", &QLine::x1)
        .property("x2", &QLine::x2)
        .property("y1", &QLine::y1)
        .property("y2", &QLine::y2)
        .property("dx", &QLine::dx)
        .property("dy", &QLine::dy)
        ._property("p1", &QLine::p1, &QLine::setP1)
        ._property("p2", &QLine::p2, &QLine::setP2);
}

luabind::scope lqrect()
{
    using namespace luabind;
    return myclass_<QRect>("Rect", &lqrect_set_map)
        .def(constructor<>())
        .def(constructor<const QPoint&, const QPoint&>())
        .def(constructor<const QPoint&, const QSize&>())
        .def(constructor<int, int, int, int>())
        .def("__call", &lqrect_init, return_reference_to(_1))
        .def("__init", &table_init_general<QRect, &lqrect_init>)
        .def("intersect", &lqrect_intersected)
        .def("intersected", &lqrect_intersected)
        .def("intersects", &lqrect_intersects)
        .def("contains", &lqrect_contains_xyp)
        .def("contains", &lqrect_contains_xy)
        .def("contains", &lqrect_contains_point)
        .def("contains", &lqrect_contains_rect)
        ._property("x", &QRect::x, &QRect::setX)
        ._property("y", &QRect::y, &QRect::setY)
        ._property("left", &QRect::left, &QRect::setLeft)
        ._property("right", &QRect::right, &QRect::setRight)
        ._property("width", &QRect::width, &QRect::setWidth)
        ._property("height", &QRect::height, &QRect::setHeight)
        ._property("w", &QRect::width, &QRect::setWidth)
        ._property("h", &QRect::height, &QRect::setHeight)
        ._property("top", &QRect::top, &QRect::setTop)
        ._property("bottom", &QRect::bottom, &QRect::setBottom)
        ._property("topLeft", &QRect::topLeft, &QRect::setTopLeft)
        ._property("topRight", &QRect::topRight, &QRect::setTopRight)
        ._property("bottomLeft", &QRect::bottomLeft, &QRect::setBottomLeft)
        ._property("bottomRight", &QRect::bottomRight, &QRect::setBottomRight)
        ._property("size", &QRect::size, &QRect::setSize)
        .property("center", &QRect::center);
}

luabind::scope lqsize()
{
    using namespace luabind;
    return myclass_<QSize>("Size", &lqsize_set_map)
        .def(constructor<>())
        .def(constructor<int, int>())
        .def("__call", &lqsize_init, return_reference_to(_1))
        .def("__init", &table_init_general<QSize, &lqsize_init>)
        ._property("width", &QSize::width, &QSize::setWidth)
        ._property("w", &QSize::width, &QSize::setWidth)
        ._property("height", &QSize::height, &QSize::setHeight)
        ._property("h", &QSize::height, &QSize::setHeight);
}

luabind::scope lqmargins()
{
    using namespace luabind;
    return myclass_<QMargins>("Margins", &lqmargins_set_map)
        .def(constructor<>())
        .def(constructor<int, int, int, int>())
        .def("__call", &lqmargins_init, return_reference_to(_1))
        .def("__init", &table_init_general<QMargins, &lqmargins_init>)
        ._property("left", &QMargins::left, &QMargins::setLeft)
        ._property("right", &QMargins::right, &QMargins::setRight)
        ._property("top", &QMargins::top, &QMargins::setTop)
        ._property("bottom", &QMargins::bottom, &QMargins::setBottom);
}

luabind::scope lqcolor()
{
    using namespace luabind;
    return myclass_<QColor>("Color", &lqcolor_set_map)
        .def(constructor<>())
        .def("__init", &lqcolor_construct_global)
        .def(constructor<int, int, int>())
        .def(constructor<int, int, int, int>())
        .def(constructor<const QString&>())
        .def(constructor<const QColor&>())
        .def("__call", &lqcolor_init, return_reference_to(_1))
        .def("__init", &table_init_general<QColor, &lqcolor_init>)
        .def("__tostring", &lqcolor_tostring)
        ._property("red", &QColor::red, &QColor::setRed)
        ._property("green", &QColor::green, &QColor::setGreen)
        ._property("blue", &QColor::blue, &QColor::setBlue)
        ._property("r", &QColor::red, &QColor::setRed)
        ._property("g", &QColor::green, &QColor::setGreen)
        ._property("b", &QColor::blue, &QColor::setBlue)
        ._property("name", &lqcolor_get_name, &lqcolor_set_name);
}

luabind::scope lqbrush()
{
    using namespace luabind;
    void (QBrush::*setColor)(const QColor&) = &QBrush::setColor;
    return myclass_<QBrush>("Brush", &lqbrush_set_map)
        .def(constructor<>())
        .def(constructor<Qt::BrushStyle>())
        .def(constructor<const QColor&>())
        .def(constructor<const QColor&, Qt::BrushStyle>())
        .def("__init", &lqbrush_construct_global)
        .def("__init", &lqbrush_construct_global_style)
        .def(constructor<const QImage&>())
        .def(constructor<const QBrush&>())
        .def("__call", &lqbrush_init, return_reference_to(_1))
        .def("__init", &table_init_general<QBrush, &lqbrush_init>)
        .def("setColor", &lqbrush_set_global_color)
        ._property("color", &lqbrush_get_color, setColor)
        ._property("style", &lqbursh_get_style, &lqbursh_set_style);
}

luabind::scope lqpen()
{
    using namespace luabind;
    return myclass_<QPen>("Pen", nullptr)
        .def("__init", &lqpen_construct)
        .def("__init", &lqpen_construct_style)
        .def("__init", &lqpen_construct_color)
        .def(constructor<const QPen&>())
        .def(constructor<const QBrush&, qreal>())
        .def(constructor<const QBrush&, qreal, Qt::PenStyle>())
        .def(constructor<const QBrush&, qreal, Qt::PenStyle, Qt::PenCapStyle>())
        .def(constructor<const QBrush&, qreal, Qt::PenStyle, Qt::PenCapStyle, Qt::PenJoinStyle>())
        .property("isSolid", &QPen::isSolid)
        ._property("color", &QPen::color, &QPen::setColor)
        ._property("width", &QPen::width, &QPen::setWidth)
        ._property("capStyle", &QPen_capStyle, &QPen_setCapStyle)
        ._property("style", &QPen_style, &QPen_setStyle)
        ._property("joinStyle", &QPen_joinStyle, &QPen_setJoinStyle)
        ._property("dashOffset", &QPen::dashOffset, &QPen::setDashOffset)
        ._property("dashPattern", &QPen::dashPattern, &QPen::setDashPattern);
}

luabind::scope lqfont()
{
    using namespace luabind;
    return myclass_<QFont>("Font", &lqfont_set_map)
        .def(constructor<>())
        .def(constructor<const QFont&>())
        .def(constructor<const QString&>())
        .def(constructor<const QString&, int>())
        .def(constructor<const QString&, int, int>())
        .def(constructor<const QString&, int, int, bool>())
        .def("__call", &lqfont_init, return_reference_to(_1))
        .def("__init", &table_init_general<QFont, &lqfont_init>)
        ._property("family", &QFont::family, &QFont::setFamily)
        ._property("bold", &QFont::bold, &QFont::setBold)
        ._property("capitalization", &lqfont_get_cap, &lqfont_set_cap)
        ._property("fixedPitch", &QFont::fixedPitch, &QFont::setFixedPitch)
        ._property("italic", &QFont::italic, &QFont::setItalic)
        ._property("kerning", &QFont::kerning, &QFont::setKerning)
        ._property("overline", &QFont::overline, &QFont::setOverline)
        ._property("pixelSize", &QFont::pixelSize, &QFont::setPixelSize)
        ._property("pointSize", &QFont::pointSize, &QFont::setPointSize)
        ._property("stretch", &QFont::stretch, &QFont::setStretch)
        ._property("strikeOut", &QFont::strikeOut, &QFont::setStrikeOut)
        ._property("style", &lqfont_get_style, &lqfont_set_style)
        ._property("underline", &QFont::underline, &QFont::setUnderline)
        ._property("weight", &lqfont_get_weight, &lqfont_set_weight)
        ._property("wordSpacing", &QFont::wordSpacing, &QFont::setWordSpacing);
}
