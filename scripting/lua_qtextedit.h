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

#include <optional>

extern setter_map<QLabel> lqlabel_set_map;
extern setter_map<QTextEdit> lqtextedit_set_map;
extern setter_map<QPlainTextEdit> lqplaintextedit_set_map;
extern setter_map<QLineEdit> lqlineedit_set_map;

// `obj{...}`: the Widget keys, then the class's own; each returns the object.
QLabel* lqlabel_init(QLabel* label, const luabind::object& table);
QTextEdit* lqtextedit_init(QTextEdit* edit, const luabind::object& table);
QPlainTextEdit* lqplaintextedit_init(QPlainTextEdit* edit, const luabind::object& table);
QLineEdit* lqlineedit_init(QLineEdit* edit, const luabind::object& table);

// Sets the property `name` of `object` as the bound members that change a
// text edit's text do, when it is one (a text edit's "plainText", "html" or
// "markdown"): at once, or once a clear of that text under way is over. The
// answer is setProperty's; empty for every other property, which the caller
// sets itself.
std::optional<bool> lq_set_text_property(
    QObject* object, const QByteArray& name, const QVariant& value);

// Connects the signal `signal` ("2" and its signature) of `sender` to the
// slot `slot` (a method index) of `receiver` as the bound members that change
// a text edit's text are made, when it is one of those slots of a text edit:
// the slot runs at once, or once a clear of that text under way is over. The
// answer is connect's; empty for every other slot, which the caller connects
// itself.
std::optional<bool> lq_connect_text_slot(
    QObject* sender, const QByteArray& signal, QObject* receiver, int slot);

// Calls `func(edit, text, Color)` for each run of one text colour, in
// document order, at least once; neither the edit's cursor nor its selection
// moves. An error of `func` ends the walk and reaches the caller.
void look_text_corlor(QTextEdit* edit, const luabind::object& func);

luabind::scope lqlabel();
luabind::scope lqabstractscrollarea();
luabind::scope lqtextedit();
luabind::scope lqplaintextedit();
luabind::scope lqlineedit();
