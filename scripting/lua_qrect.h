#pragma once

// The toolkit's value types as Lua classes held by value: Point, Line, Rect,
// Size, Margins, Color, Brush, Pen and Font.

#include "lua_binding.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLine>
#include <QMargins>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QSize>

extern setter_map<QPoint> lqpoint_set_map;
extern setter_map<QLine> lqline_set_map;
extern setter_map<QRect> lqrect_set_map;
extern setter_map<QSize> lqsize_set_map;
extern setter_map<QMargins> lqmargins_set_map;
extern setter_map<QColor> lqcolor_set_map;
extern setter_map<QBrush> lqbrush_set_map;
extern setter_map<QFont> lqfont_set_map;

// Registration, one Lua class each.
luabind::scope lqpoint();
luabind::scope lqline();
luabind::scope lqrect();
luabind::scope lqsize();
luabind::scope lqmargins();
luabind::scope lqcolor();
luabind::scope lqbrush();
luabind::scope lqpen();
luabind::scope lqfont();

// Table initialisers: `obj{ ... }`, and the second half of `Class{ ... }`.
QPoint* lqpoint_init(QPoint* obj, const luabind::object& table);
QLine* lqline_init(QLine* obj, const luabind::object& table);
QRect* lqrect_init(QRect* obj, const luabind::object& table);
QSize* lqsize_init(QSize* obj, const luabind::object& table);
QMargins* lqmargins_init(QMargins* obj, const luabind::object& table);
QColor* lqcolor_init(QColor* obj, const luabind::object& table);
QBrush* lqbrush_init(QBrush* obj, const luabind::object& table);
QFont* lqfont_init(QFont* obj, const luabind::object& table);

// The toolkit's value types compute in int without checks: a rectangle
// keeps its far edges (left + width - 1), a line's length is x2 - x1, a moved
// line adds to both ends. What a script gives them is checked first, so a
// result an int cannot hold raises "<what>: ... out of range" instead of
// overflowing.

// a + b; raises "<what>: out of range" when an int cannot hold it.
int lq_int_sum(qint64 a, qint64 b, const char* what);
// The far edge start + size - 1 of a span from `start`, `start` itself
// returned; raises "<what>: the <whose> edge is out of range" when the start,
// the far edge or start + size does not fit an int.
int lq_far_edge(qint64 start, qint64 size, const char* what, const char* whose);
// The rectangle at (x, y) of w by h; raises when a far edge does not fit.
QRect lq_rect(qint64 x, qint64 y, qint64 w, qint64 h, const char* what);
// The rectangle between its edges; raises when an edge, the width or the
// height does not fit an int.
QRect lq_rect_edges(qint64 left, qint64 top, qint64 right, qint64 bottom, const char* what);
// A rectangle handed over as it is: the toolkit can make one whose width or
// height does not fit an int (the union of two far-apart rectangles), and
// computes them in int as it draws, clips or moves it; raises as
// lq_rect_edges does, else gives it back unchanged.
QRect lq_checked_rect(const QRect& r, const char* what);

// A global colour by number; a Lua error outside the toolkit's table, which
// the toolkit would read past.
Qt::GlobalColor lq_global_color(int n);

// Enumerations as integers, the toolkit's values, unchecked. The getters take
// const objects, so that read-only copies (a painter's pen, brush and font)
// can be read.
int lqbursh_get_style(const QBrush* brush);
void lqbursh_set_style(QBrush* brush, int style);
int QPen_capStyle(const QPen* pen);
void QPen_setCapStyle(QPen* pen, int style);
int QPen_style(const QPen* pen);
void QPen_setStyle(QPen* pen, int style);
int QPen_joinStyle(const QPen* pen);
void QPen_setJoinStyle(QPen* pen, int style);
int lqfont_get_style(const QFont* font);
void lqfont_set_style(QFont* font, int style);
int lqfont_get_cap(const QFont* font);
void lqfont_set_cap(QFont* font, int cap);
// Font weights are Qt 6's, 1 to 1000 (400 normal, 700 bold).
int lqfont_get_weight(const QFont* font);
void lqfont_set_weight(QFont* font, int weight);
