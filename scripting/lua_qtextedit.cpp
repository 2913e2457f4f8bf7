/*
 * Exposes Qt's labels, scroll areas, text edits, plain text edits and line edits to Lua scripts
 * through luabind. The scope functions at the end tie script names to toolkit members, to small
 * adapters that turn enums into ints or pin down one overload, and to the signal accessors made by
 * the macro below. Calls that change the text of the two document-based edits take a longer way:
 * TextMember, lq_set_text_property and lq_call_text_slot all end in changeText or clearText. Those
 * two share one waiting list and a per-edit mark: a change asked while the mark is set is queued,
 * and clearText makes its edit's queued changes once the mark is gone. Scroll area setters check
 * the script's value first, then hand the widget to the lq_set_ helpers.
 */
#include "lua_qtextedit.h"

#include "lua_qheld.h"
#include "lua_qslot.h"
#include "texteditors/pasteguard.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QMetaProperty>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSize>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <luabind/return_reference_to_policy.hpp>
#include <memory>
#include <stdexcept>
#include <vector>

// One map for each class that scripts can fill from a table. Its address goes to myclass_ at
// registration, and the same map goes to lq_general_init in that class's init function, so the two
// uses must name the same one.
setter_map<QLabel> lqlabel_set_map;
setter_map<QTextEdit> lqtextedit_set_map;
setter_map<QPlainTextEdit> lqplaintextedit_set_map;
setter_map<QLineEdit> lqlineedit_set_map;

// The first argument and the signal name make up the accessor names bound further down: label with
// linkActivated gives lqlabel_get_linkActivated and lqlabel_set_linkActivated. The string spells
// the signal's full signature, so a signal with parameters lists their types there. A new signal
// needs its line here and a matching property in the scope function.
LQ_SIGNAL_PROPERTY(label, QLabel, linkActivated, "linkActivated(const QString&)")
LQ_SIGNAL_PROPERTY(label, QLabel, linkHovered, "linkHovered(const QString&)")

LQ_SIGNAL_PROPERTY(textedit, QTextEdit, textChanged, "textChanged()")
LQ_SIGNAL_PROPERTY(textedit, QTextEdit, copyAvailable, "copyAvailable(bool)")
LQ_SIGNAL_PROPERTY(textedit, QTextEdit, cursorPositionChanged, "cursorPositionChanged()")
LQ_SIGNAL_PROPERTY(textedit, QTextEdit, redoAvailable, "redoAvailable(bool)")
LQ_SIGNAL_PROPERTY(textedit, QTextEdit, undoAvailable, "undoAvailable(bool)")
LQ_SIGNAL_PROPERTY(textedit, QTextEdit, selectionChanged, "selectionChanged()")

LQ_SIGNAL_PROPERTY(plaintextedit, QPlainTextEdit, textChanged, "textChanged()")
LQ_SIGNAL_PROPERTY(plaintextedit, QPlainTextEdit, copyAvailable, "copyAvailable(bool)")
LQ_SIGNAL_PROPERTY(plaintextedit, QPlainTextEdit, cursorPositionChanged, "cursorPositionChanged()")
LQ_SIGNAL_PROPERTY(plaintextedit, QPlainTextEdit, redoAvailable, "redoAvailable(bool)")
LQ_SIGNAL_PROPERTY(plaintextedit, QPlainTextEdit, undoAvailable, "undoAvailable(bool)")
LQ_SIGNAL_PROPERTY(plaintextedit, QPlainTextEdit, selectionChanged, "selectionChanged()")
LQ_SIGNAL_PROPERTY(plaintextedit, QPlainTextEdit, blockCountChanged, "blockCountChanged(int)")

LQ_SIGNAL_PROPERTY(lineedit, QLineEdit, textChanged, "textChanged(const QString&)")
LQ_SIGNAL_PROPERTY(lineedit, QLineEdit, textEdited, "textEdited(const QString&)")
LQ_SIGNAL_PROPERTY(lineedit, QLineEdit, cursorPositionChanged, "cursorPositionChanged(int,int)")
LQ_SIGNAL_PROPERTY(lineedit, QLineEdit, editingFinished, "editingFinished()")
LQ_SIGNAL_PROPERTY(lineedit, QLineEdit, returnPressed, "returnPressed()")
LQ_SIGNAL_PROPERTY(lineedit, QLineEdit, selectionChanged, "selectionChanged()")

namespace {

// ---------------------------------------------------------------------------
// Label

int lqlabel_textFormat(QLabel* label)
{
    // Enums cross to Lua as plain ints throughout this code, since no enum type is registered for
    // scripts here.
    return int(label->textFormat());
}

void lqlabel_setTextFormat(QLabel* label, int format)
{
    // The cast checks no range, so the script must pass a value of Qt::TextFormat, such as 0 for
    // plain text or 1 for rich text. The other enum setters here work the same way.
    label->setTextFormat(Qt::TextFormat(format));
}

// QLabel has an int and a double overload; this picks the double one, so fractions are kept. The
// toolkit's default number format applies: 3.0 shows as 3, and 1234567 shows as 1.23457e+06.
void lqlabel_setNum(QLabel* label, double number)
{
    label->setNum(number);
}

// The toolkit gives the pixmap by value; scripts have no pixmap class, so a
// label with one raises the binding library's unregistered-class error.
luabind::object lqlabel_pixmap(lua_State* L, const QLabel* label)
{
    const QPixmap pixmap = label->pixmap();
    // A label without a picture returns an empty object here, so only a label that does have one
    // reaches the conversion that raises the error.
    if (pixmap.isNull())
        return luabind::object();
    return luabind::object(L, pixmap);
}

// ---------------------------------------------------------------------------
// AbstractScrollArea

int QAbstractScrollArea_verticalScrollBarPolicy(QAbstractScrollArea* area)
{
    return int(area->verticalScrollBarPolicy());
}

void QAbstractScrollArea_setVerticalScrollBarPolicy(QAbstractScrollArea* area, int policy)
{
    // Takes the values of Qt::ScrollBarPolicy: 0 shows the bar as needed, 1 keeps it off, 2 keeps
    // it on.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarPolicy(policy));
}

int QAbstractScrollArea_horizontalScrollBarPolicy(QAbstractScrollArea* area)
{
    return int(area->horizontalScrollBarPolicy());
}

void QAbstractScrollArea_setHorizontalScrollBarPolicy(QAbstractScrollArea* area, int policy)
{
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarPolicy(policy));
}

// The widget of `value` (null for nil); anything else is an error.
template<class W> W* widgetOf(const luabind::object& value, const char* property)
{
    // Two kinds of nothing are told apart here: an empty optional means the value is no W at all
    // and is an error, while an optional holding a null pointer means the script passed nil, which
    // each caller handles in its own way.
    const boost::optional<W*> widget = luabind::object_cast_nothrow<W*>(value);
    if (!widget)
        throw std::runtime_error(std::string(property) + " takes a widget of its class or nil");
    return *widget;
}

// The area deletes the bar it replaces: giving it its own bar again would
// delete the new one, and a bar of another area would leave that area
// pointing at a bar this one deletes.
QScrollBar* barFor(const luabind::object& value, QScrollBar* current, const char* property)
{
    QScrollBar* bar = widgetOf<QScrollBar>(value, property);
    // Null tells the setters there is nothing to do, so assigning nil, or the bar the area already
    // has, leaves the area as it is and raises no error.
    if (!bar || bar == current)
        return nullptr;
    // The toolkit wraps an area's bars in container widgets, so the area is not the bar's direct
    // parent and the search has to climb.
    for (QWidget* w = bar->parentWidget(); w; w = w->parentWidget()) {
        if (auto* other = qobject_cast<QAbstractScrollArea*>(w)) {
            // Only the area's own two bars are refused; a bar merely laid out somewhere inside an
            // area's contents may be taken. The check also catches the area being set: giving its
            // vertical bar as the horizontal one throws, because that bar is still in use on the
            // other side.
            if (other->verticalScrollBar() == bar || other->horizontalScrollBar() == bar)
                throw std::runtime_error("a scroll bar of a scroll area cannot be given to another");
            // The nearest area settles it: an area further out cannot have as its own bar one that
            // sits inside an inner area.
            break;
        }
    }
    return bar;
}

// The area holds the bars it is given as every holder does (lua_qheld.h).
void lqarea_setVerticalScrollBar(QAbstractScrollArea* area, const luabind::object& value)
{
    // The current bar is read before the change, so that barFor can recognise the area's own bar.
    // An error thrown there leaves the area untouched.
    if (QScrollBar* bar = barFor(value, area->verticalScrollBar(), "verticalScrollBar"))
        lq_set_scroll_bar(area, bar, Qt::Vertical, "verticalScrollBar");
}

void lqarea_setHorizontalScrollBar(QAbstractScrollArea* area, const luabind::object& value)
{
    if (QScrollBar* bar = barFor(value, area->horizontalScrollBar(), "horizontalScrollBar"))
        lq_set_scroll_bar(area, bar, Qt::Horizontal, "horizontalScrollBar");
}

void lqarea_setCornerWidget(QAbstractScrollArea* area, const luabind::object& value)
{
    // Unlike the bars, nil is not filtered out here: it reaches lq_set_corner_widget as a null
    // widget. Only a value of another class stops with an error.
    lq_set_corner_widget(area, widgetOf<QWidget>(value, "cornerWidget"));
}

void lqarea_setViewport(QAbstractScrollArea* area, const luabind::object& value)
{
    // Nil is passed on as a null widget here too, as for the corner widget.
    lq_set_viewport(area, widgetOf<QWidget>(value, "viewport"));
}

// ---------------------------------------------------------------------------
// A text edit's text while the toolkit clears it

// The toolkit clears a text edit's document (its clear, or its text set to
// nothing) by building the document anew with the list of the document's
// cursors set aside, and it sends signals in the middle of that: the block
// count, the selection, the scroll bars' range and value, and the events of
// the viewport and bars as they follow. A cursor that code run then makes
// (the edit's own, made anew as its text is set, or copied as it is written
// to while something else shares it) is missing from the list once the
// toolkit puts the list back, and one it frees stays listed: the document's
// end, or its next clear, then uses freed memory. So every member that
// changes the text or moves the edit's cursor, asked of an edit while such a
// clear runs, waits until the clear is over and is made then, in the order
// asked, before the member that cleared returns; its script sees the text
// then as any other code would. Reads and how the edit looks (its font,
// zoom, size, the bars' values) stay free. A find moves the cursor only when
// it finds something, and the cleared document holds nothing until the
// changes that wait are made.
struct TextCleared;
using Clearing = QScopedKeyMark<TextCleared, const QObject*>;

// A change put off until its edit's clear is over. The functions stored here mostly capture the
// edit as a raw pointer, so the QPointer beside them is what shows whether the edit still exists;
// it must be tested before the change is called.
struct WaitingChange {
    QPointer<QObject> edit;
    std::function<void()> change;
};

// One list serves all edits, in the order the changes were asked. It is made on first use and has
// no lock, as widgets are used from the GUI thread only.
std::vector<WaitingChange>& waitingChanges()
{
    static std::vector<WaitingChange> waiting;
    return waiting;
}

// Makes `change` of the text of `edit` now, or once its clear is over.
void changeText(QObject* edit, std::function<void()> change)
{
    // The mark is kept per edit, so a change to another edit goes through at once even while this
    // one is being cleared.
    if (Clearing::marked(edit)) {
        // The caller returns before the change is made, so the function must own whatever it
        // needs; nothing in it may refer to the caller's locals.
        waitingChanges().push_back({ edit, std::move(change) });
        return;
    }
    change();
}

// Makes `clear` of the text of `edit` under the mark, then the changes that
// waited for it.
void clearText(QObject* edit, std::function<void()> clear)
{
    // A clear asked while the same edit is clearing would rebuild the document inside its own
    // rebuild. It joins the same queue as the other changes instead and keeps its place among
    // them.
    if (Clearing::marked(edit)) {
        waitingChanges().push_back({ edit, std::move(clear) });
        return;
    }
    {
        // The inner block ends the mark before the waiting changes are taken. Were it still set, a
        // change asked by a signal handler during the loop below would be queued after the list
        // had been collected, and would stay there.
        const Clearing clearing(edit);
        clear();
    }
    // In one pass: connections may have left thousands waiting.
    std::vector<WaitingChange>& waiting = waitingChanges();
    // Moves this edit's entries to the back and keeps the order within both groups, which a plain
    // partition would not promise. With edits A and B, a list of A1, B1, A2 becomes B1, A1, A2
    // when A was cleared, and others points at A1.
    const auto others = std::stable_partition(waiting.begin(), waiting.end(),
        [edit](const WaitingChange& w) { return w.edit != edit; });
    // The entries move to a local vector before any of them runs. A change can send signals whose
    // handlers clear another edit or queue more changes, and that would alter the shared list in
    // the middle of a loop over it.
    std::vector<WaitingChange> mine(
        std::make_move_iterator(others), std::make_move_iterator(waiting.end()));
    // Drops the moved-from entries; the other edits' changes stay for their own clears.
    waiting.erase(others, waiting.end());
    for (const WaitingChange& w : mine) {
        // Tested for each entry, since an earlier change in this loop may have led a handler to
        // destroy the edit.
        if (w.edit)
            w.change();
    }
}

// Takes exactly one string, so TextCall::set compiles only for members whose sole argument is the
// text. Members of a class template are instantiated on use, so the other bound members are not
// affected.
bool emptyText(const QString& text)
{
    return text.isEmpty();
}

// The bound forms of `F`, a member of the edit or a function of it.
template<auto F, class E, class... A> struct TextCall {
    // Changes the text or moves the cursor.
    static void change(E* edit, A... args)
    {
        // The captures are copies even where A is a reference: a const QString& argument is stored
        // as a QString. A waiting change therefore still has its text after the script's call has
        // returned.
        changeText(edit, [edit, args...] { std::invoke(F, edit, args...); });
    }
    // For members that empty the document whatever their arguments are.
    static void clear(E* edit, A... args)
    {
        clearText(edit, [edit, args...] { std::invoke(F, edit, args...); });
    }
    // Sets the text: the toolkit clears the document when it is empty.
    static void set(E* edit, A... args)
    {
        // Only an empty string takes the clearing path. Text that is not empty but shows nothing,
        // such as a lone tag given to setHtml, counts as a change.
        if (emptyText(args...))
            clear(edit, args...);
        else
            change(edit, args...);
    }
};

// A text set to nothing clears the document.
bool clearsText(const QMetaMethod& slot, void** args)
{
    // This is the counterpart of TextCall::set for calls that arrive as slots, where only the
    // slot's name and an untyped argument array are known.
    const QByteArray name = slot.name();
    if (name == "clear")
        return true;
    const bool sets
        = name == "setPlainText" || name == "setHtml" || name == "setText" || name == "setMarkdown";
    // The order of the tests matters: the cast in the last one holds only once the count and type
    // show that the slot has a single QString. The argument is at index 1 because index 0 is the
    // place for the return value.
    return sets && slot.parameterCount() == 1
        && slot.parameterMetaType(0) == QMetaType::fromType<QString>()
        && static_cast<const QString*>(args[1])->isEmpty();
}

// Whether `slot` of `receiver` changes a text edit's text or moves its
// cursor: every public slot the text edits declare, except the ones that
// read it or change how it looks.
bool changesText(const QObject* receiver, const QMetaMethod& slot)
{
    // The class that declares the slot decides, not the receiver's own class. Slots inherited from
    // QWidget and slots added by a subclass are thus left out, while a subclass of a text edit
    // still matches for the slots it inherits.
    const QMetaObject* declared = slot.enclosingMetaObject();
    if ((declared != &QTextEdit::staticMetaObject && declared != &QPlainTextEdit::staticMetaObject)
        || !receiver->metaObject()->inherits(declared) || slot.methodType() != QMetaMethod::Slot
        || slot.access() != QMetaMethod::Public)
        return false;
    // The list names the exceptions, so a public slot that is not in it is treated as changing the
    // text. A slot that only reads or only alters the look has to be added here to run during a
    // clear.
    const QByteArray name = slot.name();
    return name != "copy" && name != "scrollToAnchor" && name != "zoomIn" && name != "zoomOut"
        && name != "centerCursor";
}

// Works out the edit class and argument types from F itself, so a binding names just the member.
// For &QTextEdit::append, E is QTextEdit and A is const QString&. Both forms below accept void
// functions only, because a change that may wait has no result to give back; that is why find,
// which returns a bool, is bound directly.
template<auto F> struct TextMember;
template<class E, class... A, void (E::*F)(A...)> struct TextMember<F> : TextCall<F, E, A...> {
};
// For free functions that take the edit first, such as pasteChecked<QTextEdit>, so adapters can be
// put off just like members.
template<class E, class... A, void (*F)(E*, A...)> struct TextMember<F> : TextCall<F, E, A...> {
};

// ---------------------------------------------------------------------------
// TextEdit and PlainTextEdit

int QTextEdit_lineWrapMode(QTextEdit* edit)
{
    return int(edit->lineWrapMode());
}

void QTextEdit_setLineWrapMode(QTextEdit* edit, int mode)
{
    // The two edit classes have separate enums, hence separate adapters. This one has four modes:
    // 0 for no wrap, 1 for the widget's width, and 2 and 3 for a fixed pixel or column width.
    edit->setLineWrapMode(QTextEdit::LineWrapMode(mode));
}

int QTextEdit_wordWrapMode(QTextEdit* edit)
{
    return int(edit->wordWrapMode());
}

void QTextEdit_setWordWrapMode(QTextEdit* edit, int mode)
{
    // Decides where a line may break, whereas lineWrapMode decides at what width. Both edit
    // classes share this enum of QTextOption.
    edit->setWordWrapMode(QTextOption::WrapMode(mode));
}

int QPlainTextEdit_lineWrapMode(QPlainTextEdit* edit)
{
    return int(edit->lineWrapMode());
}

void QPlainTextEdit_setLineWrapMode(QPlainTextEdit* edit, int mode)
{
    // The plain text edit has just two modes, 0 for no wrap and 1 for the widget's width.
    edit->setLineWrapMode(QPlainTextEdit::LineWrapMode(mode));
}

int QPlainTextEdit_wordWrapMode(QPlainTextEdit* edit)
{
    return int(edit->wordWrapMode());
}

void QPlainTextEdit_setWordWrapMode(QPlainTextEdit* edit, int mode)
{
    edit->setWordWrapMode(QTextOption::WrapMode(mode));
}

// The toolkit measures tab stops in fractional pixels now; scripts keep
// whole ones.
template<class E> int tabStopWidth(E* edit)
{
    // Rounds to the nearest pixel instead of cutting off the fraction: a distance of 79.6 reads as
    // 80, where a plain cast would give 79.
    return int(std::lround(edit->tabStopDistance()));
}

template<class E> void setTabStopWidth(E* edit, int width)
{
    // A whole number set here reads back unchanged, since the conversion to floating point is
    // exact for pixel sizes and the getter's rounding leaves it alone.
    edit->setTabStopDistance(width);
}

// The toolkit's paste reads the first format of the clipboard's data without
// checking there is one, and a clipboard nobody owns has none: that pastes
// nothing, as the paste key does.
template<class E> void pasteChecked(E* edit)
{
    // Bound through TextMember, so a paste that had to wait looks at the clipboard when it is
    // finally made, not when the script asked for it.
    if (QPasteGuard::canPaste(QClipboard::Clipboard))
        edit->paste();
}

// Default arguments are not part of a member pointer, so this supplies the form of find that takes
// the text alone, searching forward and ignoring case. The form with flags is registered under the
// same name.
bool lqtextedit_find(QTextEdit* edit, const QString& text)
{
    return edit->find(text);
}

bool lqplaintextedit_find(QPlainTextEdit* edit, const QString& text)
{
    return edit->find(text);
}

QString lqtextedit_selected_text(QTextEdit* edit)
{
    // Paragraph breaks inside the selection come as the character U+2029, not as a newline, so a
    // script that splits the text into lines has to allow for that.
    return edit->textCursor().selectedText();
}

QString lqplaintextedit_selected_text(QPlainTextEdit* edit)
{
    return edit->textCursor().selectedText();
}

// The form without arguments, one step at a time; the member with a range is registered beside it
// under the same name.
void QTextEdit_zoomIn(QTextEdit* edit)
{
    edit->zoomIn(1);
}

void QTextEdit_zoomOut(QTextEdit* edit)
{
    edit->zoomOut(1);
}

void QTextEdit_setFontWeight(QTextEdit* edit, int weight)
{
    edit->setFontWeight(weight);
}

// A free function, so it is bound through TextMember's second form and waits during a clear like
// the edit's own members.
void QTextEdit_setFontPointSize(QTextEdit* edit, double size)
{
    edit->setFontPointSize(size);
}

// Gives the plain text edit the short name append that scripts also use on a text edit. The text
// is added as a new paragraph.
void QPlainTextEdit_append(QPlainTextEdit* edit, const QString& text)
{
    edit->appendPlainText(text);
}

// The menu is the caller's and scripts have no menu class: it goes at once,
// and the call fails as for any value of an unregistered class.
void lqplaintextedit_createStandardContextMenu(QPlainTextEdit* edit)
{
    delete edit->createStandardContextMenu();
    throw std::runtime_error("Trying to use unregistered class");
}

// A cursor reports the format of the character before it, or of the one after it at the start of a
// block that is not empty; look_text_corlor depends on this. Text without a colour of its own
// gives the default brush's black, whatever the palette shows, so it compares equal to text set to
// black.
QColor colorAt(const QTextCursor& cursor)
{
    return cursor.charFormat().foreground().color();
}

// ---------------------------------------------------------------------------
// LineEdit

int QLineEdit_echoMode(QLineEdit* edit)
{
    return int(edit->echoMode());
}

void QLineEdit_setEchoMode(QLineEdit* edit, int mode)
{
    // The values are those of QLineEdit::EchoMode: 0 shows the text, 1 shows nothing, 2 shows
    // password marks, and 3 shows the text only while it is edited.
    edit->setEchoMode(QLineEdit::EchoMode(mode));
}

} // namespace

// Has three results: nullopt when the property is not one of the text properties handled here,
// which leaves the write to the caller; false when the value cannot be turned into text; true when
// the write was made or is waiting for a clear to end.
std::optional<bool> lq_set_text_property(
    QObject* object, const QByteArray& name, const QVariant& value)
{
    // The plain text edit has just one of these three properties, so html or markdown asked of it
    // gives nullopt.
    const bool rich = qobject_cast<QTextEdit*>(object)
        && (name == "plainText" || name == "html" || name == "markdown");
    const bool plain = qobject_cast<QPlainTextEdit*>(object) && name == "plainText";
    if (!rich && !plain)
        return std::nullopt;
    const QMetaProperty property
        = object->metaObject()->property(object->metaObject()->indexOfProperty(name));
    // Converts a copy now, not when the write is made: a write that waits could no longer report a
    // bad value to the caller. A number such as 5 becomes the text 5.
    QVariant text = value;
    if (!text.convert(property.metaType()))
        return false;
    // Holds the property and the converted text by value, since it may run after this function
    // returns. The raw object pointer is covered by the QPointer kept with a waiting change.
    const auto set = [object, property, text] { property.write(object, text); };
    // Makes the same choice as TextCall::set, because writing an empty text clears the document by
    // this way too.
    if (text.toString().isEmpty())
        clearText(object, set);
    else
        changeText(object, set);
    return true;
}

// Says whether a call of this slot has to go through lq_call_text_slot. The slot is an index into
// all of the receiver's methods, inherited ones included; an index with no method behind it gives
// false.
bool lq_text_slot(const QObject* receiver, int slot)
{
    const QMetaMethod method = receiver->metaObject()->method(slot);
    if (!changesText(receiver, method))
        return false;
    for (int i = 0; i < method.parameterCount(); ++i) {
        // An argument whose type is unknown to the meta-type system cannot be copied into a
        // QVariant, so such a call could not be kept for later.
        if (!method.parameterMetaType(i).isValid())
            return false;
    }
    return true;
}

// Takes the arguments in the layout of the toolkit's meta-calls: args[0] is for the return value
// and the parameters follow. False means that nothing was done and the call is still the caller's
// to make; true means that it was made or is waiting.
bool lq_call_text_slot(QObject* receiver, int slot, void** args)
{
    if (!lq_text_slot(receiver, slot))
        return false;
    const QMetaMethod method = receiver->metaObject()->method(slot);
    // The argument pointers are good only during this call, so the values are copied. They sit
    // behind a shared pointer because std::function may copy the lambda, and because the lambda's
    // own captures are const while handing out data() below needs values that can be written.
    auto values = std::make_shared<std::vector<QVariant>>();
    for (int i = 0; i < method.parameterCount(); ++i)
        values->emplace_back(method.parameterMetaType(i), args[i + 1]);
    // The call may run much later, so it checks again that the receiver exists, and it drops the
    // call if lq_connections_ending() says so by then.
    auto invoke = [edit = QPointer<QObject>(receiver), slot, values] {
        if (!edit || lq_connections_ending())
            return;
        // Rebuilds the argument array for each run. For setPlainText it holds a null pointer and
        // then the address of the stored QString; the null at index 0 means that no return value
        // is wanted.
        std::vector<void*> argv { nullptr };
        for (QVariant& value : *values)
            argv.push_back(value.data());
        QMetaObject::metacall(edit, QMetaObject::InvokeMetaMethod, slot, argv.data());
    };
    // Uses the caller's arguments, which are still valid here, to pick the path; the lambda works
    // on its own copies.
    if (clearsText(method, args))
        clearText(receiver, std::move(invoke));
    else
        changeText(receiver, std::move(invoke));
    return true;
}

// Bound as __call, and also handed to table_init_general for __init, so filling an existing label
// and building one from a table share this code. The table goes through the general widget step
// first, then through the label's own setter map. The label is returned because the __call binding
// passes its first argument back to the script. The three functions after it work the same way
// with their own maps.
QLabel* lqlabel_init(QLabel* label, const luabind::object& table)
{
    lqwidget_init(label, table);
    return lq_general_init(label, table, lqlabel_set_map);
}

QTextEdit* lqtextedit_init(QTextEdit* edit, const luabind::object& table)
{
    lqwidget_init(edit, table);
    return lq_general_init(edit, table, lqtextedit_set_map);
}

QPlainTextEdit* lqplaintextedit_init(QPlainTextEdit* edit, const luabind::object& table)
{
    lqwidget_init(edit, table);
    return lq_general_init(edit, table, lqplaintextedit_set_map);
}

QLineEdit* lqlineedit_init(QLineEdit* edit, const luabind::object& table)
{
    lqwidget_init(edit, table);
    return lq_general_init(edit, table, lqlineedit_set_map);
}

// Calls func once for each run of text in one colour, from start to end, with the edit, the text
// and the colour. For aab with a red aa and a blue b, the cursor grows its selection to position
// 3, sees blue, steps back to 2 and reports aa with red, then starts afresh there and reports b
// with blue after the loop. An empty document gives one call with an empty text.
void look_text_corlor(QTextEdit* edit, const luabind::object& func)
{
    // The function may run an event loop or collect the edit's parent.
    const QPointer<QTextEdit> alive(edit);
    // This is a copy of the edit's cursor, so walking it moves neither the visible cursor nor the
    // user's selection.
    QTextCursor walk = edit->textCursor();
    walk.movePosition(QTextCursor::Start);
    QColor run = colorAt(walk);
    const auto report = [&] { luabind::call_function<void>(func, edit, walk.selectedText(), run); };
    while (walk.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor)) {
        const QColor next = colorAt(walk);
        if (next == run)
            continue;
        // The colour read belongs to the character just selected, so the first character of the
        // new run is already inside the selection and has to be let go before the old run is
        // reported.
        walk.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        report();
        if (!alive)
            return;
        run = next;
        // Brings the anchor up to the cursor, so the next run starts here; otherwise its text
        // would include the runs already reported. The next step selects the same character again,
        // and its colour now equals run.
        walk.clearSelection();
    }
    // The end of the text closes the last run, which no change of colour does. Nothing uses the
    // edit after this call, so it needs no check.
    report();
}

luabind::scope lqlabel()
{
    using namespace luabind;
    using L = QLabel;
    using keyless = class_<L, bases<QFrame>, lq_ptr<L>>;
    // The name keyless stands for the plain luabind base of myclass_, and a qualified call through
    // it goes past the property of myclass_ that registers table keys. Those calls return the base
    // type, so they stay at the end of the chain: a property added after them would get no key
    // either. The names in the kinds lists are bare strings that nothing ties to the bindings, so
    // renaming a member means changing both.
    return myclass_<L, bases<QFrame>, lq_ptr<L>>("Label", &lqlabel_set_map)
        .kinds(lq_kind::looks,
            { "setText", "clear", "setPixmap", "setNum", "text", "indent", "margin", "textFormat",
                "scaledContents", "wordWrap", "openExternalLinks", "pixmap" })
        .kinds(lq_kind::handlers, { "linkActivated", "linkHovered" })
        // The toolkit's map of shortcuts.
        .kinds(lq_kind::places, { "buddy" })
        .def(constructor<>())
        .def(constructor<const QString&>())
        .def(constructor<const QString&, QWidget*>())
        .def("__call", &lqlabel_init, return_reference_to(_1))
        .def("__init", &table_init_general<L, &lqlabel_init>)
        .def("setText", &L::setText)
        .def("clear", &L::clear)
        .def("setPixmap", &L::setPixmap)
        .def("setNum", &lqlabel_setNum)
        .property("text", &L::text, &L::setText)
        .property("indent", &L::indent, &L::setIndent)
        .property("margin", &L::margin, &L::setMargin)
        .property("textFormat", &lqlabel_textFormat, &lqlabel_setTextFormat)
        .property("scaledContents", &L::hasScaledContents, &L::setScaledContents)
        .property("wordWrap", &L::wordWrap, &L::setWordWrap)
        .property("openExternalLinks", &L::openExternalLinks, &L::setOpenExternalLinks)
        .property("linkActivated", &lqlabel_get_linkActivated, &lqlabel_set_linkActivated)
        .property("linkHovered", &lqlabel_get_linkHovered, &lqlabel_set_linkHovered)
        // Read and write, but no table keys.
        .keyless::property("buddy", &L::buddy, &L::setBuddy)
        .keyless::property("pixmap", &lqlabel_pixmap, &L::setPixmap);
}

luabind::scope lqabstractscrollarea()
{
    using namespace luabind;
    using A = QAbstractScrollArea;
    // Has no setter map and no __call or __init, so scripts do not build a bare scroll area from a
    // table. The getters for the bars, corner widget and viewport are the toolkit's own, while the
    // setters are the checked ones above.
    return myclass_<A, bases<QFrame>, lq_ptr<A>>("AbstractScrollArea", nullptr)
        .kinds(lq_kind::reads, { "maximumViewportSize" })
        .kinds(lq_kind::looks, { "verticalScrollBarPolicy", "horizontalScrollBarPolicy" })
        // Its bars, corner widget and viewport, and the widgets beside its bars.
        .kinds(lq_kind::places,
            { "addScrollBarWidget", "verticalScrollBar", "horizontalScrollBar", "cornerWidget",
                "viewport" })
        .def(constructor<>())
        .def(constructor<QWidget*>())
        .def("addScrollBarWidget", &A::addScrollBarWidget)
        .property("verticalScrollBar", &A::verticalScrollBar, &lqarea_setVerticalScrollBar)
        .property("verticalScrollBarPolicy", &QAbstractScrollArea_verticalScrollBarPolicy,
            &QAbstractScrollArea_setVerticalScrollBarPolicy)
        .property("horizontalScrollBar", &A::horizontalScrollBar, &lqarea_setHorizontalScrollBar)
        .property("horizontalScrollBarPolicy", &QAbstractScrollArea_horizontalScrollBarPolicy,
            &QAbstractScrollArea_setHorizontalScrollBarPolicy)
        .property("cornerWidget", &A::cornerWidget, &lqarea_setCornerWidget)
        .property("viewport", &A::viewport, &lqarea_setViewport)
        .property("maximumViewportSize", &A::maximumViewportSize);
}

luabind::scope lqtextedit()
{
    using namespace luabind;
    using E = QTextEdit;
    // The suffix after TextMember picks the path: clear for a member that empties the document,
    // set for one that takes the whole new text, change for the rest. A new member that alters the
    // text or moves the cursor needs one of them, or it would run in the middle of a clear. The
    // properties text and plainText are the same pair, so after setHtml with a bold a, both read
    // back just the letter a.
    return myclass_<E, bases<QAbstractScrollArea>, lq_ptr<E>>("TextEdit", &lqtextedit_set_map)
        // Copying writes the clipboard only.
        .kinds(lq_kind::reads, { "copy", "lookColor", "selectedText" })
        .kinds(lq_kind::looks,
            { "clear", "append", "cut", "find", "insertHtml", "insertPlainText", "paste", "redo",
                "scrollToAnchor", "selectAll", "setAlignment", "setCurrentFont", "setFontFamily",
                "setFontItalic", "setFontPointSize", "setFontUnderline", "setFontWeight",
                "setHtml", "setPlainText", "setText", "setTextBackgroundColor", "setTextColor",
                "undo", "zoomIn", "zoomOut", "ensureCursorVisible", "text", "plainText", "html",
                "readOnly", "undoRedoEnabled", "lineWrapMode", "documentTitle", "overwriteMode",
                "cursorWidth", "tabChangesFocus", "tabStopWidth", "wordWrapMode" })
        .kinds(lq_kind::handlers,
            { "textChanged", "copyAvailable", "cursorPositionChanged", "redoAvailable",
                "undoAvailable", "selectionChanged" })
        .def(constructor<>())
        .def(constructor<const QString&>())
        .def(constructor<const QString&, QWidget*>())
        .def("__call", &lqtextedit_init, return_reference_to(_1))
        .def("__init", &table_init_general<E, &lqtextedit_init>)
        .def("clear", &TextMember<&E::clear>::clear)
        .def("append", &TextMember<&E::append>::change)
        .def("copy", &E::copy)
        .def("cut", &TextMember<&E::cut>::change)
        .def("find", static_cast<bool (E::*)(const QString&, QTextDocument::FindFlags)>(&E::find))
        .def("find", &lqtextedit_find)
        .def("insertHtml", &TextMember<&E::insertHtml>::change)
        .def("insertPlainText", &TextMember<&E::insertPlainText>::change)
        .def("paste", &TextMember<&pasteChecked<E>>::change)
        .def("redo", &TextMember<&E::redo>::change)
        .def("scrollToAnchor", &E::scrollToAnchor)
        .def("selectAll", &TextMember<&E::selectAll>::change)
        .def("setAlignment", &TextMember<&E::setAlignment>::change)
        .def("setCurrentFont", &TextMember<&E::setCurrentFont>::change)
        .def("setFontFamily", &TextMember<&E::setFontFamily>::change)
        .def("setFontItalic", &TextMember<&E::setFontItalic>::change)
        .def("setFontPointSize", &TextMember<&QTextEdit_setFontPointSize>::change)
        .def("setFontUnderline", &TextMember<&E::setFontUnderline>::change)
        .def("setFontWeight", &TextMember<&QTextEdit_setFontWeight>::change)
        .def("setHtml", &TextMember<&E::setHtml>::set)
        .def("setPlainText", &TextMember<&E::setPlainText>::set)
        .def("setText", &TextMember<&E::setText>::set)
        .def("setTextBackgroundColor", &TextMember<&E::setTextBackgroundColor>::change)
        .def("setTextColor", &TextMember<&E::setTextColor>::change)
        .def("undo", &TextMember<&E::undo>::change)
        .def("zoomIn", &E::zoomIn)
        .def("zoomOut", &E::zoomOut)
        .def("zoomIn", &QTextEdit_zoomIn)
        .def("zoomOut", &QTextEdit_zoomOut)
        .def("lookColor", &look_text_corlor)
        .def("ensureCursorVisible", &E::ensureCursorVisible)
        .property("selectedText", &lqtextedit_selected_text)
        .property("text", &E::toPlainText, &TextMember<&E::setPlainText>::set)
        .property("plainText", &E::toPlainText, &TextMember<&E::setPlainText>::set)
        .property("html", &E::toHtml, &TextMember<&E::setHtml>::set)
        .property("readOnly", &E::isReadOnly, &E::setReadOnly)
        .property("undoRedoEnabled", &E::isUndoRedoEnabled, &E::setUndoRedoEnabled)
        .property("lineWrapMode", &QTextEdit_lineWrapMode, &QTextEdit_setLineWrapMode)
        .property("documentTitle", &E::documentTitle, &E::setDocumentTitle)
        .property("overwriteMode", &E::overwriteMode, &E::setOverwriteMode)
        .property("cursorWidth", &E::cursorWidth, &E::setCursorWidth)
        .property("tabChangesFocus", &E::tabChangesFocus, &E::setTabChangesFocus)
        .property("tabStopWidth", &tabStopWidth<E>, &setTabStopWidth<E>)
        .property("wordWrapMode", &QTextEdit_wordWrapMode, &QTextEdit_setWordWrapMode)
        .property("textChanged", &lqtextedit_get_textChanged, &lqtextedit_set_textChanged)
        .property("copyAvailable", &lqtextedit_get_copyAvailable, &lqtextedit_set_copyAvailable)
        .property("cursorPositionChanged", &lqtextedit_get_cursorPositionChanged,
            &lqtextedit_set_cursorPositionChanged)
        .property("redoAvailable", &lqtextedit_get_redoAvailable, &lqtextedit_set_redoAvailable)
        .property("undoAvailable", &lqtextedit_get_undoAvailable, &lqtextedit_set_undoAvailable)
        .property("selectionChanged", &lqtextedit_get_selectionChanged,
            &lqtextedit_set_selectionChanged);
}

luabind::scope lqplaintextedit()
{
    using namespace luabind;
    using E = QPlainTextEdit;
    // Follows the same rules as the text edit for clear, set and change. The names differ in
    // places: the whole text is the property plainText alone, with no text or setText beside it,
    // and append is a second name for appendPlainText.
    return myclass_<E, bases<QAbstractScrollArea>, lq_ptr<E>>(
        "PlainTextEdit", &lqplaintextedit_set_map)
        // The context menu is made and dropped at once; copying writes the
        // clipboard only.
        .kinds(lq_kind::reads,
            { "createStandardContextMenu", "copy", "selectedText", "blockCount", "canPaste" })
        .kinds(lq_kind::looks,
            { "ensureCursorVisible", "appendHtml", "appendPlainText", "append", "centerCursor",
                "clear", "cut", "insertPlainText", "paste", "redo", "selectAll", "setPlainText",
                "undo", "find", "backgroundVisible", "centerOnScroll", "documentTitle", "readOnly",
                "undoRedoEnabled", "lineWrapMode", "maximumBlockCount", "overwriteMode",
                "cursorWidth", "tabChangesFocus", "tabStopWidth", "wordWrapMode", "plainText" })
        .kinds(lq_kind::handlers,
            { "textChanged", "copyAvailable", "cursorPositionChanged", "redoAvailable",
                "undoAvailable", "selectionChanged", "blockCountChanged" })
        .def(constructor<>())
        .def(constructor<const QString&>())
        .def(constructor<const QString&, QWidget*>())
        .def("__call", &lqplaintextedit_init, return_reference_to(_1))
        .def("__init", &table_init_general<E, &lqplaintextedit_init>)
        .def("createStandardContextMenu", &lqplaintextedit_createStandardContextMenu)
        .def("ensureCursorVisible", &E::ensureCursorVisible)
        .def("appendHtml", &TextMember<&E::appendHtml>::change)
        .def("appendPlainText", &TextMember<&E::appendPlainText>::change)
        .def("append", &TextMember<&QPlainTextEdit_append>::change)
        .def("centerCursor", &E::centerCursor)
        .def("clear", &TextMember<&E::clear>::clear)
        .def("copy", &E::copy)
        .def("cut", &TextMember<&E::cut>::change)
        .def("insertPlainText", &TextMember<&E::insertPlainText>::change)
        .def("paste", &TextMember<&pasteChecked<E>>::change)
        .def("redo", &TextMember<&E::redo>::change)
        .def("selectAll", &TextMember<&E::selectAll>::change)
        .def("setPlainText", &TextMember<&E::setPlainText>::set)
        .def("undo", &TextMember<&E::undo>::change)
        .def("find", static_cast<bool (E::*)(const QString&, QTextDocument::FindFlags)>(&E::find))
        .def("find", &lqplaintextedit_find)
        .property("selectedText", &lqplaintextedit_selected_text)
        .property("backgroundVisible", &E::backgroundVisible, &E::setBackgroundVisible)
        .property("blockCount", &E::blockCount)
        .property("canPaste", &E::canPaste)
        .property("centerOnScroll", &E::centerOnScroll, &E::setCenterOnScroll)
        .property("documentTitle", &E::documentTitle, &E::setDocumentTitle)
        .property("readOnly", &E::isReadOnly, &E::setReadOnly)
        .property("undoRedoEnabled", &E::isUndoRedoEnabled, &E::setUndoRedoEnabled)
        .property("lineWrapMode", &QPlainTextEdit_lineWrapMode, &QPlainTextEdit_setLineWrapMode)
        .property("maximumBlockCount", &E::maximumBlockCount, &E::setMaximumBlockCount)
        .property("overwriteMode", &E::overwriteMode, &E::setOverwriteMode)
        .property("cursorWidth", &E::cursorWidth, &E::setCursorWidth)
        .property("tabChangesFocus", &E::tabChangesFocus, &E::setTabChangesFocus)
        .property("tabStopWidth", &tabStopWidth<E>, &setTabStopWidth<E>)
        .property("wordWrapMode", &QPlainTextEdit_wordWrapMode, &QPlainTextEdit_setWordWrapMode)
        .property("plainText", &E::toPlainText, &TextMember<&E::setPlainText>::set)
        .property("textChanged", &lqplaintextedit_get_textChanged, &lqplaintextedit_set_textChanged)
        .property("copyAvailable", &lqplaintextedit_get_copyAvailable,
            &lqplaintextedit_set_copyAvailable)
        .property("cursorPositionChanged", &lqplaintextedit_get_cursorPositionChanged,
            &lqplaintextedit_set_cursorPositionChanged)
        .property("redoAvailable", &lqplaintextedit_get_redoAvailable,
            &lqplaintextedit_set_redoAvailable)
        .property("undoAvailable", &lqplaintextedit_get_undoAvailable,
            &lqplaintextedit_set_undoAvailable)
        .property("selectionChanged", &lqplaintextedit_get_selectionChanged,
            &lqplaintextedit_set_selectionChanged)
        .property("blockCountChanged", &lqplaintextedit_get_blockCountChanged,
            &lqplaintextedit_set_blockCountChanged);
}

luabind::scope lqlineedit()
{
    using namespace luabind;
    using E = QLineEdit;
    // Derives from QWidget, not from the scroll area, and does not keep its text in a
    // QTextDocument, so its members are bound directly and take no part in the waiting list. A
    // script that sets the text causes textChanged but not textEdited, which the toolkit sends
    // only for the user's own edits.
    return myclass_<E, bases<QWidget>, lq_ptr<E>>("LineEdit", &lqlineedit_set_map)
        .kinds(lq_kind::reads, { "copy", "hasSelectedText", "selectedText" })
        .kinds(lq_kind::looks,
            { "clear", "cut", "paste", "undo", "redo", "selectAll", "setText", "text", "inputMask",
                "modified", "readOnly", "echoMode", "placeholderText" })
        .kinds(lq_kind::handlers,
            { "textChanged", "textEdited", "cursorPositionChanged", "editingFinished",
                "returnPressed", "selectionChanged" })
        // The clear button is a widget the line edit makes or drops.
        .kinds(lq_kind::places, { "clearButtonEnabled" })
        .def(constructor<>())
        .def(constructor<const QString&>())
        .def(constructor<const QString&, QWidget*>())
        .def("__call", &lqlineedit_init, return_reference_to(_1))
        .def("__init", &table_init_general<E, &lqlineedit_init>)
        .def("clear", &E::clear)
        .def("cut", &E::cut)
        .def("copy", &E::copy)
        .def("paste", &E::paste)
        .def("undo", &E::undo)
        .def("redo", &E::redo)
        .def("selectAll", &E::selectAll)
        .def("setText", &E::setText)
        .property("text", &E::text, &E::setText)
        .property("inputMask", &E::inputMask, &E::setInputMask)
        .property("hasSelectedText", &E::hasSelectedText)
        .property("selectedText", &E::selectedText)
        .property("modified", &E::isModified, &E::setModified)
        .property("readOnly", &E::isReadOnly, &E::setReadOnly)
        .property("echoMode", &QLineEdit_echoMode, &QLineEdit_setEchoMode)
        .property("placeholderText", &E::placeholderText, &E::setPlaceholderText)
        .property("textChanged", &lqlineedit_get_textChanged, &lqlineedit_set_textChanged)
        .property("textEdited", &lqlineedit_get_textEdited, &lqlineedit_set_textEdited)
        .property("cursorPositionChanged", &lqlineedit_get_cursorPositionChanged,
            &lqlineedit_set_cursorPositionChanged)
        .property("editingFinished", &lqlineedit_get_editingFinished,
            &lqlineedit_set_editingFinished)
        .property("returnPressed", &lqlineedit_get_returnPressed, &lqlineedit_set_returnPressed)
        .property("selectionChanged", &lqlineedit_get_selectionChanged,
            &lqlineedit_set_selectionChanged);
}
