#pragma once

// The text widgets for Lua: "Label" and "AbstractScrollArea" (both on
// "Frame"), "TextEdit" and "PlainTextEdit" (on "AbstractScrollArea") and
// "LineEdit" (on "Widget"), with their table keys and signal properties.

#include "lua_qobject.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

extern setter_map<QLabel> lqlabel_set_map;
extern setter_map<QTextEdit> lqtextedit_set_map;
extern setter_map<QPlainTextEdit> lqplaintextedit_set_map;
extern setter_map<QLineEdit> lqlineedit_set_map;

// `obj{...}`: the Widget keys, then the class's own; each returns the object.
QLabel* lqlabel_init(QLabel* label, const luabind::object& table);
QTextEdit* lqtextedit_init(QTextEdit* edit, const luabind::object& table);
QPlainTextEdit* lqplaintextedit_init(QPlainTextEdit* edit, const luabind::object& table);
QLineEdit* lqlineedit_init(QLineEdit* edit, const luabind::object& table);

// Calls `func(edit, text, Color)` for each run of one text colour, in
// document order, at least once; neither the edit's cursor nor its selection
// moves. An error of `func` ends the walk and reaches the caller.
void look_text_corlor(QTextEdit* edit, const luabind::object& func);

luabind::scope lqlabel();
luabind::scope lqabstractscrollarea();
luabind::scope lqtextedit();
luabind::scope lqplaintextedit();
luabind::scope lqlineedit();
