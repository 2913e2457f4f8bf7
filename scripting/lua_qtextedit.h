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

// Whether the slot `slot` (a method index) of `receiver` is one of a text
// edit's slots that change its text, which a script's connection runs as the
// bound members that change it run (lq_call_text_slot).
bool lq_text_slot(const QObject* receiver, int slot);

// Calls the slot `slot` of `receiver` with the arguments `args` of a signal
// as the bound members that change a text edit's text are called, when it is
// one of those slots (lq_text_slot): at once, or once a clear of that text
// under way is over, its arguments copied for it meanwhile. False, having
// called nothing, for every other slot.
bool lq_call_text_slot(QObject* receiver, int slot, void** args);

// Calls `func(edit, text, Color)` for each run of one text colour, in
// document order, at least once; neither the edit's cursor nor its selection
// moves. An error of `func` ends the walk and reaches the caller.
void look_text_corlor(QTextEdit* edit, const luabind::object& func);

luabind::scope lqlabel();
luabind::scope lqabstractscrollarea();
luabind::scope lqtextedit();
luabind::scope lqplaintextedit();
luabind::scope lqlineedit();
