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
