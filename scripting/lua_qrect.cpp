/*
 * Binds the toolkit's small value types (points, lines, rectangles, sizes, margins, colours,
 * brushes, pens and fonts) to Lua, one registration function per class. A script's call goes
 * through the bound names to the small helpers above them, which check or widen the numbers before
 * the toolkit object is built or changed. Numbers and colour names that the helpers reject are
 * thrown as std::runtime_error with a text for the script. Rectangle arithmetic is done in 64 bits
 * and funnels into lq_rect_edges, which narrows to int after its checks. A class that can be
 * filled from a Lua table shares one setter map between its registration and its table
 * initialiser.
 */
#include "lua_qrect.h"

#include <QImage>

#include <algorithm>
#include <limits>
#include <luabind/return_reference_to_policy.hpp>
#include <stdexcept>
#include <string>

// One map per class that accepts a Lua table. The same map must go to myclass_ at registration and
// to lq_general_init in the matching init function, or a table would be matched against another
// class's properties. Pen has no map and registers with a null one.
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
    // Both ends are valid colours: transparent is the last entry, so 19 passes and 20 raises.
    if (n < Qt::color0 || n > Qt::transparent)
        throw std::runtime_error("no global colour " + std::to_string(n) + " (they are "
            + std::to_string(int(Qt::color0)) + " to " + std::to_string(int(Qt::transparent))
            + ")");
    return Qt::GlobalColor(n);
}

// The number is checked while the argument is evaluated, so a bad one raises before any colour is
// constructed.
void lqcolor_construct_global(const luabind::argument& self, int color)
{
    construct<QColor>(self, globalColor(color));
}

// The toolkit makes the invalid colour, which reads as black, of a component
// outside 0 to 255 or a name it does not know: a colour computed a little
// past its range (r * 1.2) or a mistyped name raises instead.
int component(int value, const char* what)
{
    // Both bounds are inclusive: 255 passes, 256 and -1 raise. The text in what names the
    // component in the message, as in "Color: red 300 is out of range 0 to 255".
    if (value < 0 || value > 255)
        throw std::runtime_error("Color: " + std::string(what) + " " + std::to_string(value)
            + " is out of range 0 to 255");
    return value;
}

QColor namedColor(const QString& name)
{
    // Takes hexadecimal forms such as "#ff0000" as well as words such as "red".
    const QColor color = QColor::fromString(name);
    if (!color.isValid()) {
        // Characters outside Latin-1 are lost in this conversion, which touches the error text and
        // not the lookup above.
        const QByteArray bytes = name.toLatin1();
        throw std::runtime_error("Color: no colour is named '"
            + std::string(bytes.constData(), size_t(bytes.size())) + "'");
    }
    return color;
}

void lqcolor_construct_rgb(const luabind::argument& self, int r, int g, int b)
{
    // C++ does not fix the order in which the three arguments are evaluated, so with two bad
    // components the message may name either.
    construct<QColor>(self, component(r, "red"), component(g, "green"), component(b, "blue"));
}

void lqcolor_construct_rgba(const luabind::argument& self, int r, int g, int b, int a)
{
    construct<QColor>(self, component(r, "red"), component(g, "green"), component(b, "blue"),
        component(a, "alpha"));
}

void lqcolor_construct_name(const luabind::argument& self, const QString& name)
{
    construct<QColor>(self, namedColor(name));
}

void lqcolor_set_red(QColor* c, int value)
{
    c->setRed(component(value, "red"));
}

void lqcolor_set_green(QColor* c, int value)
{
    c->setGreen(component(value, "green"));
}

void lqcolor_set_blue(QColor* c, int value)
{
    c->setBlue(component(value, "blue"));
}

// The name has the form #rrggbb and leaves alpha out: Color(255, 0, 0, 128) prints as #ff0000, the
// same as the opaque red.
QString lqcolor_tostring(const QColor& c)
{
    return c.name();
}

// Gives the hexadecimal form even when a word was assigned: a colour named "red" reads back as
// "#ff0000".
QString lqcolor_get_name(QColor* c)
{
    return c->name();
}

// Replaces the whole colour, alpha included, so assigning "red" to a half-transparent colour makes
// it opaque. A name that is not known raises before the assignment and leaves the colour as it
// was.
void lqcolor_set_name(QColor* c, const QString& name)
{
    *c = namedColor(name);
}

void lqbrush_construct_global(const luabind::argument& self, int color)
{
    construct<QBrush>(self, globalColor(color));
}

void lqbrush_construct_global_style(const luabind::argument& self, int color, Qt::BrushStyle style)
{
    construct<QBrush>(self, globalColor(color), style);
}

// Changes the colour and keeps the style, so a brush with no style still paints nothing
// afterwards.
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
    // construct returns the new pen, which lets the width be reset before the script gets hold of
    // it. The style and colour forms below do the same; the brush forms take their width from the
    // script.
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

// The toolkit reads a pen's width back rounded to an int and draws nothing
// sensible with a negative one.
qreal penWidth(qreal width)
{
    // Written as a negated range so that NaN raises too: every comparison with NaN is false, which
    // `width < 0 || width > max` would let through. Zero is accepted, as the cosmetic width.
    if (!(width >= 0.0 && width <= 2147483647.0))
        throw std::runtime_error("Pen: the width " + QString::number(width, 'g', 17).toStdString()
            + " is out of range 0 to 2147483647");
    return width;
}

// Keeps a fraction: a width of 1.5 is stored as 1.5, though the width property reads it back as 2.
// Style, cap and join that a form does not take are the toolkit's defaults: a solid line, square
// caps and bevel joins.
void lqpen_construct_brush(const luabind::argument& self, const QBrush& brush, qreal width)
{
    construct<QPen>(self, brush, penWidth(width));
}

void lqpen_construct_brush_style(
    const luabind::argument& self, const QBrush& brush, qreal width, Qt::PenStyle style)
{
    construct<QPen>(self, brush, penWidth(width), style);
}

void lqpen_construct_brush_cap(const luabind::argument& self, const QBrush& brush, qreal width,
    Qt::PenStyle style, Qt::PenCapStyle cap)
{
    construct<QPen>(self, brush, penWidth(width), style, cap);
}

void lqpen_construct_brush_join(const luabind::argument& self, const QBrush& brush, qreal width,
    Qt::PenStyle style, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    construct<QPen>(self, brush, penWidth(width), style, cap, join);
}

void lqpen_set_width(QPen* pen, int width)
{
    // An int converts to qreal and back without loss, so the check can only reject a negative
    // width here.
    pen->setWidth(int(penWidth(width)));
}

// Lines and rectangles: every result of the toolkit's arithmetic fits an int
// (see lq_int_sum).
qint64 lqline_dx(const QLine* l)
{
    // Widened before subtracting: from x1 = -1 to x2 = 2147483647 the distance is 2147483648, one
    // more than an int holds.
    return qint64(l->x2()) - l->x1();
}

qint64 lqline_dy(const QLine* l)
{
    return qint64(l->y2()) - l->y1();
}

// Shared by the translate and translated forms. All four sums are checked before the result
// exists, so when one raises, a line translated in place keeps its old ends.
QLine moved(const QLine& l, int dx, int dy, const char* what)
{
    return QLine(lq_int_sum(l.x1(), dx, what), lq_int_sum(l.y1(), dy, what),
        lq_int_sum(l.x2(), dx, what), lq_int_sum(l.y2(), dy, what));
}

void lqrect_construct_xywh(const luabind::argument& self, int x, int y, int w, int h)
{
    construct<QRect>(self, lq_rect(x, y, w, h, "Rect"));
}

// Both corners belong to the rectangle: (0, 0) and (9, 9) give a width and height of 10.
void lqrect_construct_points(
    const luabind::argument& self, const QPoint& topLeft, const QPoint& bottomRight)
{
    construct<QRect>(
        self, lq_rect_edges(topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y(), "Rect"));
}

void lqrect_construct_size(const luabind::argument& self, const QPoint& topLeft, const QSize& size)
{
    construct<QRect>(self, lq_rect(topLeft.x(), topLeft.y(), size.width(), size.height(), "Rect"));
}

// The right edge is the last column inside, hence the added one: left 0 and right 9 give 10. An
// empty rectangle has right = left - 1 and gives 0. The result is 64-bit because two int edges can
// lie further apart than an int can count.
qint64 lqrect_width(const QRect* r)
{
    return qint64(r->right()) - r->left() + 1;
}

qint64 lqrect_height(const QRect* r)
{
    return qint64(r->bottom()) - r->top() + 1;
}

QSize lqrect_size(const QRect* r)
{
    // Adding zero serves as a checked narrowing: a QSize holds ints, so a width or height beyond
    // them raises instead of wrapping.
    return QSize(lq_int_sum(lqrect_width(r), 0, "size"), lq_int_sum(lqrect_height(r), 0, "size"));
}

// Each writer keeps the other edges, as the toolkit's does.
void lqrect_set_left(QRect* r, int v)
{
    *r = lq_rect_edges(v, r->top(), r->right(), r->bottom(), "left");
}

// Resizes rather than moves: with edges 0 to 9, writing 3 leaves the right edge at 9 and the width
// at 7. The order of writes therefore matters. On an empty rectangle, x = 3 and then width = 10
// gives edges 3 to 12, while width = 10 and then x = 3 gives 3 to 9.
void lqrect_set_x(QRect* r, int v)
{
    *r = lq_rect_edges(v, r->top(), r->right(), r->bottom(), "x");
}

void lqrect_set_top(QRect* r, int v)
{
    *r = lq_rect_edges(r->left(), v, r->right(), r->bottom(), "top");
}

void lqrect_set_y(QRect* r, int v)
{
    *r = lq_rect_edges(r->left(), v, r->right(), r->bottom(), "y");
}

void lqrect_set_right(QRect* r, int v)
{
    *r = lq_rect_edges(r->left(), r->top(), v, r->bottom(), "right");
}

void lqrect_set_bottom(QRect* r, int v)
{
    *r = lq_rect_edges(r->left(), r->top(), r->right(), v, "bottom");
}

// Keeps the top left corner and moves the right edge. The height is worked out from the edges and
// turned back into the same bottom edge by lq_rect. Zero and negative widths are accepted.
void lqrect_set_width(QRect* r, int w)
{
    *r = lq_rect(r->left(), r->top(), w, lqrect_height(r), "width");
}

void lqrect_set_height(QRect* r, int h)
{
    *r = lq_rect(r->left(), r->top(), lqrect_width(r), h, "height");
}

void lqrect_set_size(QRect* r, const QSize& s)
{
    *r = lq_rect(r->left(), r->top(), s.width(), s.height(), "size");
}

// The four corner writers each set the two edges that meet at the corner and keep the opposite
// corner in place, so they change the size and do not move the rectangle.
void lqrect_set_topLeft(QRect* r, const QPoint& p)
{
    *r = lq_rect_edges(p.x(), p.y(), r->right(), r->bottom(), "topLeft");
}

void lqrect_set_topRight(QRect* r, const QPoint& p)
{
    *r = lq_rect_edges(r->left(), p.y(), p.x(), r->bottom(), "topRight");
}

void lqrect_set_bottomLeft(QRect* r, const QPoint& p)
{
    *r = lq_rect_edges(p.x(), r->top(), r->right(), p.y(), "bottomLeft");
}

void lqrect_set_bottomRight(QRect* r, const QPoint& p)
{
    *r = lq_rect_edges(r->left(), r->top(), p.x(), p.y(), "bottomRight");
}

void lqline_translate_xy(QLine& l, int dx, int dy)
{
    l = moved(l, dx, dy, "translate");
}

void lqline_translate_point(QLine& l, const QPoint& offset)
{
    l = moved(l, offset.x(), offset.y(), "translate");
}

QLine lqline_translated_xy(const QLine& l, int dx, int dy)
{
    return moved(l, dx, dy, "translated");
}

QLine lqline_translated_point(const QLine& l, const QPoint& offset)
{
    return moved(l, offset.x(), offset.y(), "translated");
}

// Bound as both intersect and intersected. Under either name it returns a new rectangle and leaves
// its operands alone; rectangles that do not meet give an empty one.
QRect lqrect_intersected(const QRect& a, const QRect& b)
{
    return a.intersected(b);
}

bool lqrect_intersects(const QRect& a, const QRect& b)
{
    return a.intersects(b);
}

// With proper set, points on the edge do not count: for edges 0 to 9, x = 0 is inside without it
// and outside with it. The form below without the flag counts the edge in.
bool lqrect_contains_xyp(const QRect& r, int x, int y, bool proper)
{
    return r.contains(x, y, proper);
}

bool lqrect_contains_xy(const QRect& r, int x, int y)
{
    return r.contains(x, y);
}

// The Point and Rect forms take the flag as a required argument; the form with two bare numbers is
// the one that may leave it out.
bool lqrect_contains_point(const QRect& r, const QPoint& p, bool proper)
{
    return r.contains(p, proper);
}

bool lqrect_contains_rect(const QRect& r, const QRect& other, bool proper)
{
    return r.contains(other, proper);
}

} // namespace

// Gives globalColor, which is local to the unnamed namespace, a name with external linkage, so
// that the range check exists once.
Qt::GlobalColor lq_global_color(int n)
{
    return globalColor(n);
}

namespace {

// The argument must already be computed in 64 bits; a sum made in int would have overflowed before
// it got here.
bool fitsInt(qint64 v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

} // namespace

// Coordinates and lengths passed here are far below the 64-bit limits, so the sum itself cannot
// overflow. The result is narrowed after the check.
int lq_int_sum(qint64 a, qint64 b, const char* what)
{
    const qint64 sum = a + b;
    if (!fitsInt(sum))
        throw std::runtime_error(std::string(what) + ": out of range");
    return int(sum);
}

// Returns the start as an int, not the far edge, so a call can stand in place of the coordinate it
// checks. With start 2147483640, size 7 passes; size 8 raises, because start + size is 2147483648
// even though the last column, 2147483647, would fit.
int lq_far_edge(qint64 start, qint64 size, const char* what, const char* whose)
{
    // The toolkit takes start + size in an int before it takes one off.
    if (!fitsInt(start) || !fitsInt(start + size - 1) || !fitsInt(start + size))
        throw std::runtime_error(std::string(what) + ": the " + whose + "'s edge is out of range");
    return int(start);
}

QRect lq_rect(qint64 x, qint64 y, qint64 w, qint64 h, const char* what)
{
    // Turns a size into inclusive edges: x 10, y 20, w 30, h 40 become right 39 and bottom 59. The
    // sums stay in 64 bits, so an edge past the int range reaches the check below intact.
    return lq_rect_edges(x, y, x + w - 1, y + h - 1, what);
}

QRect lq_rect_edges(qint64 left, qint64 top, qint64 right, qint64 bottom, const char* what)
{
    // The edges are checked first, which also keeps the subtractions of the size check small
    // enough for 64 bits.
    if (!fitsInt(left) || !fitsInt(top) || !fitsInt(right) || !fitsInt(bottom))
        throw std::runtime_error(std::string(what) + ": the rectangle's edge is out of range");
    // Edges that fit can still span too much: left 0 and right 2147483647 make a width of
    // 2147483648, which raises. Inverted edges pass and are not swapped, so a rectangle may have a
    // zero or negative size.
    if (!fitsInt(right - left + 1) || !fitsInt(bottom - top + 1))
        throw std::runtime_error(std::string(what) + ": the rectangle's size is out of range");
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

// Returns an equal rectangle or raises, for a rectangle that was not built through lq_rect.
QRect lq_checked_rect(const QRect& r, const char* what)
{
    return lq_rect_edges(r.left(), r.top(), r.right(), r.bottom(), what);
}

// Used twice by the registration: as "__call" on an existing value, and as the template argument
// of table_init_general for building one from a table. The init functions that follow differ in
// their type and setter map.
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

// Enumerations reach scripts as plain ints. This getter and those of pens and fonts below cast,
// and the setters, font weight apart, go back through lq_enum.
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

// Unlike a colour component or an edge, a weight out of range does not raise: 0 becomes 1 and 1200
// becomes 1000. Values between the named weights, such as 450, are kept.
void lqfont_set_weight(QFont* font, int weight)
{
    // The toolkit clamps to its range too; clamping first keeps the
    // enumeration inside its values.
    font->setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
}

luabind::scope lqpoint()
{
    using namespace luabind;
    // The policy on "__call" makes the call return its first argument, the value itself and not a
    // copy. In these registrations ._property takes a reader and a writer, and .property a reader
    // alone.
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
    // The single coordinates are read-only; a script moves an end by assigning p1 or p2, or calls
    // setLine or setPoints. p1 and p2 are returned by value, so changing a field of what was read
    // does not change the line. translate works in place, translated returns a new line.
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
        .property("dx", &lqline_dx)
        .property("dy", &lqline_dy)
        ._property("p1", &QLine::p1, &QLine::setP1)
        ._property("p2", &QLine::p2, &QLine::setP2);
}

luabind::scope lqrect()
{
    using namespace luabind;
    // width, height and size go through the helpers here instead of QRect's own members, which
    // compute in int. x and left are the same edge, as are y and top; w and h are short names for
    // width and height. The corners are read by value and must be assigned whole to take effect.
    return myclass_<QRect>("Rect", &lqrect_set_map)
        .def(constructor<>())
        .def("__init", &lqrect_construct_points)
        .def("__init", &lqrect_construct_size)
        .def("__init", &lqrect_construct_xywh)
        .def("__call", &lqrect_init, return_reference_to(_1))
        .def("__init", &table_init_general<QRect, &lqrect_init>)
        .def("intersect", &lqrect_intersected)
        .def("intersected", &lqrect_intersected)
        .def("intersects", &lqrect_intersects)
        .def("contains", &lqrect_contains_xyp)
        .def("contains", &lqrect_contains_xy)
        .def("contains", &lqrect_contains_point)
        .def("contains", &lqrect_contains_rect)
        ._property("x", &QRect::x, &lqrect_set_x)
        ._property("y", &QRect::y, &lqrect_set_y)
        ._property("left", &QRect::left, &lqrect_set_left)
        ._property("right", &QRect::right, &lqrect_set_right)
        ._property("width", &lqrect_width, &lqrect_set_width)
        ._property("height", &lqrect_height, &lqrect_set_height)
        ._property("w", &lqrect_width, &lqrect_set_width)
        ._property("h", &lqrect_height, &lqrect_set_height)
        ._property("top", &QRect::top, &lqrect_set_top)
        ._property("bottom", &QRect::bottom, &lqrect_set_bottom)
        ._property("topLeft", &QRect::topLeft, &lqrect_set_topLeft)
        ._property("topRight", &QRect::topRight, &lqrect_set_topRight)
        ._property("bottomLeft", &QRect::bottomLeft, &lqrect_set_bottomLeft)
        ._property("bottomRight", &QRect::bottomRight, &lqrect_set_bottomRight)
        ._property("size", &lqrect_size, &lqrect_set_size)
        .property("center", &QRect::center);
}

luabind::scope lqsize()
{
    using namespace luabind;
    // Size() is the toolkit's invalid size, -1 by -1, and not 0 by 0.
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
    // The four numbers are taken in the order left, top, right, bottom, which is not the order of
    // the properties below.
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
    // The number and type of the arguments choose the form: a single number is a global colour
    // index and not a grey level, three or four are components, and a string is a name. Alpha has
    // no property of its own, so it comes from the four-number form or along with a whole colour.
    return myclass_<QColor>("Color", &lqcolor_set_map)
        .def(constructor<>())
        .def("__init", &lqcolor_construct_global)
        .def("__init", &lqcolor_construct_rgb)
        .def("__init", &lqcolor_construct_rgba)
        .def("__init", &lqcolor_construct_name)
        .def(constructor<const QColor&>())
        .def("__call", &lqcolor_init, return_reference_to(_1))
        .def("__init", &table_init_general<QColor, &lqcolor_init>)
        .def("__tostring", &lqcolor_tostring)
        ._property("red", &QColor::red, &lqcolor_set_red)
        ._property("green", &QColor::green, &lqcolor_set_green)
        ._property("blue", &QColor::blue, &lqcolor_set_blue)
        ._property("r", &QColor::red, &lqcolor_set_red)
        ._property("g", &QColor::green, &lqcolor_set_green)
        ._property("b", &QColor::blue, &lqcolor_set_blue)
        ._property("name", &lqcolor_get_name, &lqcolor_set_name);
}

luabind::scope lqbrush()
{
    using namespace luabind;
    // QBrush::setColor is overloaded, so the typed pointer picks the QColor version for the color
    // property. A global colour number goes through the setColor method instead.
    void (QBrush::*setColor)(const QColor&) = &QBrush::setColor;
    // Brush() has no style and paints nothing, a brush from a colour alone is solid, and one from
    // an image uses it as its texture.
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
    // With no setter map there is no "__call" and no form that takes a table, so a pen is set up
    // by its constructors and then property by property. Copying a pen uses the toolkit's
    // constructor directly and keeps the width, fraction included.
    return myclass_<QPen>("Pen", nullptr)
        .def("__init", &lqpen_construct)
        .def("__init", &lqpen_construct_style)
        .def("__init", &lqpen_construct_color)
        .def(constructor<const QPen&>())
        .def("__init", &lqpen_construct_brush)
        .def("__init", &lqpen_construct_brush_style)
        .def("__init", &lqpen_construct_brush_cap)
        .def("__init", &lqpen_construct_brush_join)
        .property("isSolid", &QPen::isSolid)
        ._property("color", &QPen::color, &QPen::setColor)
        ._property("width", &QPen::width, &lqpen_set_width)
        ._property("capStyle", &QPen_capStyle, &QPen_setCapStyle)
        ._property("style", &QPen_style, &QPen_setStyle)
        ._property("joinStyle", &QPen_joinStyle, &QPen_setJoinStyle)
        ._property("dashOffset", &QPen::dashOffset, &QPen::setDashOffset)
        ._property("dashPattern", &QPen::dashPattern, &QPen::setDashPattern);
}

luabind::scope lqfont()
{
    using namespace luabind;
    // The constructor arguments are family, point size, weight and italic. Some properties share
    // state, so the later write wins: bold = true after weight = 300 leaves 700, and setting
    // pixelSize makes pointSize read -1, as the reverse does.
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
