/*
 * Gives Lua scripts their view of a project: global functions plus classes for text documents,
 * sprite archives, palettes, animations, commands and definitions. A script call lands in a thin
 * free function that takes numbers as Lua doubles, reads them through the checking helpers and
 * only then calls the model, so a rejected argument changes nothing. Wrong values to be stored
 * generally raise through fail(), while wrong lookups generally answer nil, false or -1. The
 * functions returning luabind::scope only describe a class; registerProjectBindings registers
 * these descriptions, base classes ahead of the classes derived from them.
 */
#include "lua_project.h"

#include "app/intf.h"
#include "foundation/msgs.h"
#include "foundation/pal.h"
#include "managers/scriptman.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "text/groupparam.h"
#include "text/paramgroup.h"
#include "text/syntaxeditor.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTextCursor>

#include <cmath>
#include <limits>
#include <luabind/luabind.hpp>
#include <stdexcept>
#include <string>

// Has external linkage, unlike the helpers below, so code in other units can call it. luabind
// catches exceptions derived from std::exception at the call boundary and turns them into Lua
// errors, so the script sees this text as the error message.
void lq_removed_element()
{
    throw std::runtime_error("the text element of this value has been removed");
}

namespace {

// An enumeration argument as luabind matches its own: a number, or a string
// that reads as one. The number itself is kept, to be checked against the
// values the toolkit or the model knows before it becomes one of them.
struct EnumNumber {
    // Still unchecked: it may be fractional, NaN or far outside the int range. It has to pass
    // checkedRange or fits before it is cast to an enumeration.
    lua_Number n;
};

} // namespace

namespace luabind {

// The specialization has to stand in luabind's namespace and ahead of the functions that register
// an EnumNumber parameter, because registering them instantiates the converter.
template<> struct default_converter<EnumNumber> : native_converter_base<EnumNumber> {
    // A score of 0 is an exact match and -1 rules the overload out. lua_isnumber also accepts a
    // string such as "3", whereas a table or nil is refused before the bound function runs.
    static int compute_score(lua_State* L, int index) { return lua_isnumber(L, index) ? 0 : -1; }
    // lua_tonumber reads the string "3" as 3.0, so both accepted forms arrive as the same number.
    EnumNumber from(lua_State* L, int index) { return { lua_tonumber(L, index) }; }
    void to(lua_State* L, EnumNumber v) { lua_pushnumber(L, v.n); }
};

} // namespace luabind

namespace {

using luabind::class_;
using luabind::def;
using luabind::value;

// The way wrong script arguments are reported here: luabind catches the exception and raises a Lua
// error carrying `text`. Since it never returns, the casts that follow a failed check are not
// reached.
[[noreturn]] void fail(const std::string& text)
{
    throw std::runtime_error(text);
}

// Lua numbers are doubles, and luabind hands an integer parameter the low 32
// bits of the number: 2^32 would reach the model as 0, and so would 1e300.
// The members below take the Lua number itself and read it here, against the
// range of the type the model takes; Lua's own conversion truncates toward
// zero, and so do these.

// Whether `n` truncated lies in the range of T (never for NaN).
template<class T> bool fits(lua_Number n)
{
    // The bounds are strict and one step wider than the type because the later cast drops the
    // fraction. For int, 2147483647.9 passes and becomes 2147483647, while 2147483648 fails; for
    // unsigned int, -0.5 passes and becomes 0, while -1 fails. NaN fails both comparisons. A
    // double holds both bounds exactly for types of up to 32 bits. Casting a number that fails
    // this test is undefined behaviour in C++, so the test must come first.
    return n > lua_Number(std::numeric_limits<T>::min()) - 1
        && n < lua_Number(std::numeric_limits<T>::max()) + 1;
}

// A position or a count: outside the unsigned range it is the largest
// unsigned number, past the end of every list, as -1 always was.
unsigned int position(lua_Number n)
{
    // 2.7 becomes 2 and -0.5 becomes 0, while -1, NaN and 2^32 all become 4294967295. Callers can
    // therefore reject every unusable start position with a single `start >= count`.
    return fits<unsigned int>(n) ? static_cast<unsigned int>(n)
                                 : std::numeric_limits<unsigned int>::max();
}

// A number the model takes as any int.
int checkedInt(lua_Number n, const char* what)
{
    // `what` opens the message: checkedInt(2147483648, "a time") raises "a time must lie in
    // -2147483648 to 2147483647".
    if (!fits<int>(n))
        fail(std::string(what) + " must lie in -2147483648 to 2147483647");
    return static_cast<int>(n);
}

// A number the model takes only from `low` to `high`.
int checkedRange(lua_Number n, int low, int high, const std::string& message)
{
    // The condition is written as a negated "inside" test so that NaN, for which every comparison
    // is false, ends in fail(). Turned round into two "outside" tests it would let NaN through to
    // the cast. With low 0 and high 65535, -0.5 gives 0 and 65535.9 gives 65535, while -1 and
    // 65536 raise.
    if (!(n > lua_Number(low) - 1 && n < lua_Number(high) + 1))
        fail(message);
    return static_cast<int>(n);
}

// The SFF writer keeps group and index numbers in 16 unsigned bits and axes
// in 16 signed bits: a number outside would be cut on the next save.
int checkedItem(lua_Number n, const char* what)
{
    return checkedRange(n, 0, 65535, std::string(what) + " must lie in 0 to 65535");
}

int checkedAxis(lua_Number n, const char* what)
{
    return checkedRange(n, -32768, 32767, std::string(what) + " must lie in -32768 to 32767");
}

// Share mode 3 is the model's internal overwrite of shared data.
QSpriteShareMode checkedShare(lua_Number mode)
{
    // Works as a range check only while the three modes open to scripts are consecutive, with
    // Share first and AskToShare last. A mode added between them would be accepted here without
    // further notice.
    return QSpriteShareMode(checkedRange(
        mode, Share, AskToShare, "the share mode must be Share, NoShare or AskToShare"));
}

// A current position the editors can show: 0 to count - 1, or 0 when empty.
unsigned int checkedCurrent(lua_Number n, unsigned int count)
{
    const unsigned int i = position(n);
    // With a count of 3, positions 0 to 2 pass, while 3 and -1 raise, the latter because
    // position() turned it into 4294967295. With a count of 0 the first test holds for every
    // position, so the second one lets 0 alone through; a script can then write back the index it
    // has read from an empty list.
    if (i >= count && !(i == 0 && count == 0))
        fail("the current position must lie in 0 to count - 1");
    return i;
}

double checkedReal(double v, const char* what)
{
    // Lua arithmetic yields infinities and NaN without an error, as in 1/0 and 0/0, so a script
    // can pass them on unaware.
    if (!std::isfinite(v))
        fail(std::string(what) + " must be a finite number");
    return v;
}

// Names that live on one line of their own: a line break would split the
// text from what the model holds.
QString checkedLine(const QString& text, const char* what, bool noQuote)
{
    // Besides \n and \r this refuses the Unicode separators U+2029 and U+2028, which Qt's text
    // classes use for paragraph and line breaks. The text comes back unchanged, so the call can
    // wrap an argument on its way to a setter. `noQuote` is for names that are written between
    // double quotes.
    for (QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
            || c == QChar::LineSeparator)
            fail(std::string(what) + " must not hold a line break");
        if (noQuote && c == QLatin1Char('"'))
            fail(std::string(what) + " must not hold '\"'");
    }
    return text;
}

// Whether the file exists and can be read; the readers below empty their
// document before they learn that.
bool readable(const QString& path)
{
    // Opening the file is the actual test, as a file may exist without read permission. The QFile
    // closes it again on return, before the real reader opens it. Nothing is learnt about the
    // content: a file of the wrong kind still passes.
    QFile file(path);
    return file.exists() && file.open(QIODevice::ReadOnly);
}

// ---------------------------------------------------------------------------
// Globals

void lq_print(const QString& text)
{
    // Registered as the global `print`, it takes the place of Lua's own. It accepts exactly one
    // argument where Lua's version takes any number of them, so a call with two matches no
    // overload and raises.
    QScriptManager::scriptMsgs.add(QMsgInfo, text, -1, 0);
}

QProject* lq_project_current()
{
    // Without an application interface the answer is a null pointer, which luabind hands to the
    // script as nil. Scripts have to allow for that before using the result.
    return intf ? intf->project(-1) : nullptr;
}

// A number outside the list, as a negative one, names the current project.
QProject* lq_project(lua_Number i)
{
    // 2.9 asks for project 2, and 1e300 or NaN for the current one. An index that fits an int but
    // lies past the end is passed on as it is, for the interface to resolve.
    return intf ? intf->project(fits<int>(i) ? static_cast<int>(i) : -1) : nullptr;
}

int lq_projectCount()
{
    // 0 without an interface, so a script loop over the projects simply does not run.
    return intf ? intf->projectCount() : 0;
}

// luabind fills in the lua_State parameter itself; scripts pass the text alone. The global
// _SCRIPT, where it is set, goes to Qt as the disambiguation, so the same source text can have a
// different translation in each script.
QString lq_translate(lua_State* L, const QString& text)
{
    QByteArray script;
    lua_getglobal(L, "_SCRIPT");
    // The exact type is tested because lua_tostring gives null for other types. The assignment to
    // the QByteArray copies the characters, which must happen before the pop below: Lua guarantees
    // the pointer only while the value is on the stack.
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        script = lua_tostring(L, -1);
    // lua_getglobal pushes one value even when the global is unset, nil in that case, so exactly
    // one has to be popped on either path.
    lua_pop(L, 1);
    // A character outside Latin-1 cannot be kept in this key. That does not harm an untranslated
    // text, because the early returns below give back `text` and not the converted key.
    const QByteArray source = text.toLatin1();
    // The catalogue's keys end at a zero byte: a text with one has no
    // translation, and the lookup would answer only its first part.
    if (source.contains('\0'))
        return text;
    // A null `script` means no disambiguation at all. For an untranslated "é" the key is the
    // single byte 0xE9, which is not valid UTF-8 and comes back as U+FFFD; the comparison below
    // decodes the key in the same way, so it still recognizes the missing translation.
    const QString found = QCoreApplication::translate("QScriptManager", source.constData(),
        script.isNull() ? nullptr : script.constData());
    // Without a translation the toolkit gives the source back decoded as
    // UTF-8, which would turn a Latin-1 byte into a replacement character.
    if (found == QString::fromUtf8(source))
        return text;
    return found;
}

// ---------------------------------------------------------------------------
// BlendTarget

int blend_src(const QBlendTarget& t)
{
    return t.src();
}
void blend_setSrc(QBlendTarget& t, int v)
{
    // The cast keeps the low 16 bits: 65792, which is 65536 + 256, is stored as 256.
    t.setSrc(short(v));
}
int blend_dst(const QBlendTarget& t)
{
    return t.dst();
}
void blend_setDst(QBlendTarget& t, int v)
{
    t.setDst(short(v));
}

// The amounts keep their low 16 bits, as the setters do; a number outside
// the int range raises as any integer argument does.
void blend_init(const luabind::argument& self, int src, int dst)
{
    // Registered under the name __init, so it runs as the two-argument constructor. `self` is the
    // Lua object luabind has already created, and construct builds the C++ value inside it; until
    // that call the object holds no BlendTarget.
    construct<QBlendTarget>(self, short(src), short(dst));
}

// Only this class is registered without lq_ptr or lq_element as its holder: a BlendTarget is a
// plain value that belongs to the script, not a handle on something in the model.
luabind::scope lqblendtarget()
{
    return class_<QBlendTarget>("BlendTarget")
        .def(luabind::constructor<>())
        .def("__init", &blend_init)
        .property("source", &blend_src, &blend_setSrc)
        .property("destination", &blend_dst, &blend_setDst);
}

// ---------------------------------------------------------------------------
// TextDocument

// The toolkit leaves the cursor where it is for a position outside the
// text; so does a number outside the int range.
void doc_setPosition(QSyntaxTextEditor* d, lua_Number pos)
{
    if (fits<int>(pos))
        d->setPosition(static_cast<int>(pos));
}

// The toolkit repeats the move n times even where nothing moves any more;
// no move takes more steps than the text has characters, and a count below
// 1 moves nothing.
void doc_movePosition(QSyntaxTextEditor* d, EnumNumber op, EnumNumber mode, lua_Number n)
{
    // Qt numbers its move operations without gaps from NoMove to PreviousRow, so a range check
    // covers them. Operations that have no constant in the class table, such as Up or Left, pass
    // as well.
    const int operation = checkedRange(op.n, QTextCursor::NoMove, QTextCursor::PreviousRow,
        "the move operation must be one of the TextDocument move constants");
    const int anchor = checkedRange(mode.n, QTextCursor::MoveAnchor, QTextCursor::KeepAnchor,
        "the move mode must be MoveAnchor or KeepAnchor");
    const int most = d->document()->characterCount();
    // The clamp comes before the cast, since casting a huge double to int is undefined. In a text
    // of 11 characters 1e300 gives 11, 2.7 gives 2, and 0.5 or -3 gives 0. NaN fails both
    // comparisons and also gives 0.
    const int count = n > most ? most : n >= 1 ? static_cast<int>(n) : 0;
    d->movePosition(QTextCursor::MoveOperation(operation), QTextCursor::MoveMode(anchor), count);
}

void doc_select(QSyntaxTextEditor* d, EnumNumber type)
{
    // Qt's selection types run from WordUnderCursor to Document without gaps. Its own
    // LineUnderCursor lies inside that range and is accepted too, although the script constant of
    // that name stands for BlockUnderCursor.
    d->select(QTextCursor::SelectionType(
        checkedRange(type.n, QTextCursor::WordUnderCursor, QTextCursor::Document,
            "the selection type must be one of the TextDocument selection constants")));
}

QParamGroup* doc_group(QSyntaxTextEditor* d, EnumNumber sub)
{
    // A lookup, so a number outside the int range gives nil and does not raise. An int that names
    // no known subtype is passed on for the document to answer.
    return fits<int>(sub.n) ? d->group(QTextElementSubType(static_cast<int>(sub.n))) : nullptr;
}

bool doc_isModified(QSyntaxTextEditor* d)
{
    return d->isModified();
}

bool doc_toFile(QSyntaxTextEditor* d, const lq_path& path, bool utf8, bool copy)
{
    return d->toFile(path, utf8, copy);
}

bool doc_fromFile(QSyntaxTextEditor* d, const lq_path& path, lua_Number codepage, bool keep)
{
    // This must precede d->fromFile, so that a missing or locked file gives false with the text
    // still in place. `codepage` borrows the mapping of position(): -1, like any number outside
    // the unsigned range, reaches the reader as 4294967295.
    if (!readable(path))
        return false;
    return d->fromFile(path, position(codepage), keep);
}

// The script constants that speak of lines map to Qt's blocks, because a block is one line of the
// text, while a Qt line is a row on screen and changes with wrapping. By Qt's rules NextLine and
// PreviousLine thus go to the beginning of the neighbouring line and do not keep the column. A
// property given without a setter raises when a script assigns to it.
luabind::scope lqtextdocument()
{
    return class_<QSyntaxTextEditor, lq_ptr<QSyntaxTextEditor>>("TextDocument")
        .enum_("constants")[value("NoMove", QTextCursor::NoMove),
            value("Start", QTextCursor::Start), value("StartOfLine", QTextCursor::StartOfBlock),
            value("StartOfWord", QTextCursor::StartOfWord),
            value("PreviousLine", QTextCursor::PreviousBlock),
            value("PreviousCharacter", QTextCursor::PreviousCharacter),
            value("PreviousWord", QTextCursor::PreviousWord), value("End", QTextCursor::End),
            value("EndOfWord", QTextCursor::EndOfWord),
            value("EndOfLine", QTextCursor::EndOfBlock),
            value("NextLine", QTextCursor::NextBlock),
            value("NextCharacter", QTextCursor::NextCharacter),
            value("NextWord", QTextCursor::NextWord), value("MoveAnchor", QTextCursor::MoveAnchor),
            value("KeepAnchor", QTextCursor::KeepAnchor),
            value("WordUnderCursor", QTextCursor::WordUnderCursor),
            value("LineUnderCursor", QTextCursor::BlockUnderCursor),
            value("Document", QTextCursor::Document), value("StageBG", 10), value("TitleBG", 11),
            value("SelectBG", 12), value("VersusBG", 13), value("VictoryBG", 14),
            value("OptionBG", 15), value("Info", QSubInfo), value("Files", QSubFiles),
            value("Arcade", QSubArcade), value("BGDef", QSubBGDef),
            value("StageInfo", QSubStageInfo), value("PlayerInfo", QSubPlayerInfo),
            value("Camera", QSubCamera), value("TitleBGDef", QSubTitleBGDef),
            value("SelectBGDef", QSubSelectBGDef), value("VersusBGDef", QSubVersusBGDef),
            value("VictoryBGDef", QSubVictoryBGDef), value("OptionBGDef", QSubOptionBGDef),
            value("SceneDef", QSubSceneDef), value("Def", QSubDef)]
        .property("atLineStart", &QSyntaxTextEditor::atLineStart)
        .property("atLineEnd", &QSyntaxTextEditor::atLineEnd)
        .property("atStart", &QSyntaxTextEditor::atStart)
        .property("atEnd", &QSyntaxTextEditor::atEnd)
        .property("lineNumber", &QSyntaxTextEditor::lineNumber)
        .property("columnNumber", &QSyntaxTextEditor::columnNumber)
        .property("position", &QSyntaxTextEditor::position, &doc_setPosition)
        .property("selectedText", &QSyntaxTextEditor::selectedText)
        .def("movePosition", &doc_movePosition)
        .def("select", &doc_select)
        .def("clearSelection", &QSyntaxTextEditor::clearSelection)
        .def("removeSelectedText", &QSyntaxTextEditor::removeSelText)
        .def("insertText", &QSyntaxTextEditor::insText)
        .def("sectionExists", &QSyntaxTextEditor::sectionExists)
        .def("findValue", &QSyntaxTextEditor::findValue)
        .def("singletonGroup", &doc_group)
        .def("isModified", &doc_isModified)
        .def("fromFile", &doc_fromFile)
        .def("toFile", &doc_toFile);
}

// ---------------------------------------------------------------------------
// Sprites

unsigned int sprites_currentIndex(const QSprites& s)
{
    return unsigned(s.index());
}
void sprites_setCurrentIndex(QSprites& s, lua_Number i)
{
    s.setIndex(checkedCurrent(i, unsigned(s.count())));
}

// The writer has a layout for these versions only; any other one would
// make the next save fail.
void sprites_setVersion(QSprites& s, lua_Number v)
{
    // Compared as doubles and without truncation, unlike the other numbers here: a fractional
    // value or NaN equals none of the constants and raises. Once it has passed, the cast below is
    // exact.
    if (v != lua_Number(SFFVersion101) && v != lua_Number(SFFVersion200)
        && v != lua_Number(SFFVersion201))
        fail("the version must be Version_101, Version_200 or Version_201");
    s.setVersion(static_cast<unsigned int>(v));
}

// A version number outside the unsigned range names no version: nothing is
// written.
bool sprites_toFile(QSprites& s, const lq_path& path, lua_Number version, bool copy)
{
    // Answers false where sprites_setVersion raises: a failed write is an ordinary result, and the
    // version given here goes only to the writer, not to setVersion.
    if (!fits<unsigned int>(version))
        return false;
    return s.toFile(path, static_cast<unsigned int>(version), copy);
}
QSprite* sprites_at(const QSprites& s, lua_Number i)
{
    return s.at(position(i));
}
QSprite* sprites_insert(QSprites& s, lua_Number i)
{
    return s.insert(position(i));
}
bool sprites_isModified(const QSprites& s)
{
    return s.isModified();
}
unsigned int sprites_count(const QSprites& s)
{
    return unsigned(s.count());
}

// The archive is emptied before the reader knows whether the file reads:
// only a file that reads into a scratch archive reaches it.
bool sprites_fromFile(QSprites& s, const lq_path& path, bool /*character*/)
{
    {
        // The scratch archive has no project, and it lives in its own block so that it is
        // destroyed before the real load begins; the two never hold the decoded sprites at the
        // same time. The price is that the file is read twice.
        QSprites scratch(nullptr, QStreamCacheMemory, false, -1);
        if (!scratch.fromFile(path))
            return false;
    }
    // The archive asks its project what kind of project it belongs to.
    return s.fromFile(path);
}

void sprites_remove(QSprites& s, lua_Number i)
{
    s.remove(position(i));
}
void sprites_move(QSprites& s, lua_Number from, lua_Number to)
{
    s.move(position(from), position(to));
}

// No sprite or palette has a group or index number outside the int range.
int sprites_find(const QSprites& s, lua_Number from, lua_Number group, lua_Number index)
{
    // The start is checked first, so the search never begins past the end. From -1, or in an empty
    // archive, the answer is -1, the same as for a search without a hit.
    const unsigned int start = position(from);
    if (start >= unsigned(s.count()) || !fits<int>(group) || !fits<int>(index))
        return -1;
    return s.find(start, static_cast<int>(group), static_cast<int>(index));
}
unsigned int sprites_paletteCount(const QSprites& s)
{
    return unsigned(s.paletteCount());
}
QSpritePalette* sprites_paletteAt(const QSprites& s, lua_Number i)
{
    return s.paletteAt(position(i));
}
int sprites_findPalette(const QSprites& s, lua_Number from, lua_Number group, lua_Number index)
{
    // The same steps as sprites_find, but the start is measured against the number of palettes,
    // which is independent of the number of sprites.
    const unsigned int start = position(from);
    if (start >= unsigned(s.paletteCount()) || !fits<int>(group) || !fits<int>(index))
        return -1;
    return s.findPalette(start, static_cast<int>(group), static_cast<int>(index));
}
void sprites_removePalette(QSprites& s, lua_Number i)
{
    s.removePalette(position(i));
}

// A negative index keeps its meaning: the group's highest index plus 1.
struct PaletteItem {
    int mode;
    int group;
    int index;
};
PaletteItem checkedPaletteItem(lua_Number mode, lua_Number group, lua_Number index)
{
    const int m = checkedInt(mode, "a palette mode");
    const int g = checkedItem(group, "a palette group");
    // Only the upper end is cut at 16 bits: 65535.5 passes and becomes 65535, 65536 raises. -1
    // passes and stays -1 for the meaning given above, whereas -0.5 truncates to 0 and asks for
    // index 0.
    if (!fits<int>(index) || index >= 65536)
        fail("a palette index must lie in 0 to 65535");
    return { m, g, static_cast<int>(index) };
}

QSpritePalette* sprites_addPalette(QSprites& s, const QVector<unsigned int>& colors,
    lua_Number mode, lua_Number group, lua_Number index)
{
    // Mode, group and index are all checked before the archive is called, so a wrong one raises
    // with no palette added.
    const PaletteItem p = checkedPaletteItem(mode, group, index);
    return s.addPalette(QVector<QRgb>(colors), p.mode, p.group, p.index);
}

QSpritePalette* sprites_insertPalette(QSprites& s, lua_Number pos,
    const QVector<unsigned int>& colors, lua_Number mode, lua_Number group, lua_Number index)
{
    const PaletteItem p = checkedPaletteItem(mode, group, index);
    return s.insertPalette(position(pos), QVector<QRgb>(colors), p.mode, p.group, p.index);
}

// Here isModified and count are properties, read without parentheses, whereas isModified of a
// TextDocument is a method that must be called. Changing one form into the other breaks existing
// scripts.
luabind::scope lqsprites()
{
    return class_<QSprites, lq_ptr<QSprites>>("Sprites")
        .enum_("constants")[value("Version_101", int(SFFVersion101)),
            value("Version_200", int(SFFVersion200)), value("Version_201", int(SFFVersion201))]
        .property("version", &QSprites::getVersion, &sprites_setVersion)
        .property("currentIndex", &sprites_currentIndex, &sprites_setCurrentIndex)
        .property("isModified", &sprites_isModified)
        .property("count", &sprites_count)
        .def("fromFile", &sprites_fromFile)
        .def("toFile", &sprites_toFile)
        .def("at", &sprites_at)
        .def("add", &QSprites::add)
        .def("insert", &sprites_insert)
        .def("remove", &sprites_remove)
        .def("clear", &QSprites::clear)
        .def("move", &sprites_move)
        .def("find", &sprites_find)
        .property("paletteCount", &sprites_paletteCount)
        .def("paletteAt", &sprites_paletteAt)
        .def("addPalette", &sprites_addPalette)
        .def("insertPalette", &sprites_insertPalette)
        .def("removePalette", &sprites_removePalette)
        .def("removeDuplicatePalettes", &QSprites::removeDuplicatePalettes)
        .def("clearPalettes", &QSprites::clearPalettes)
        .def("clearUnusedPalettes", &QSprites::clearUnusedPalettes)
        .def("findPalette", &sprites_findPalette);
}

// ---------------------------------------------------------------------------
// SpritePalette

unsigned int pal_index(const QSpritePalette& p)
{
    return p.index();
}
int pal_group(const QSpritePalette& p)
{
    return p.itemGroup();
}
void pal_setGroup(QSpritePalette& p, lua_Number g)
{
    p.setItemGroup(checkedItem(g, "a palette group"));
}
int pal_item(const QSpritePalette& p)
{
    return p.itemIndex();
}
void pal_setItem(QSpritePalette& p, lua_Number i)
{
    p.setItemIndex(checkedItem(i, "a palette index"));
}
unsigned int pal_colorCount(const QSpritePalette& p)
{
    return p.colorCount();
}
// At most 256 colours, as any larger count (or -1) always gave.
void pal_setColorCount(QSpritePalette& p, lua_Number n)
{
    // A count beyond 256 colours is 256; NaN is no count at all.
    if (std::isnan(n))
        fail("the colour count must be a number");
    // 16 gives 16, while 300 and -1 both give 256, the latter by way of 4294967295. NaN would take
    // that same way through position(), which is why it is refused beforehand. The cap also
    // ensures that the cast to ushort loses nothing.
    p.setColorCount(ushort(qMin(position(n), 256u)));
}
QVector<unsigned int> pal_colors(const QSpritePalette& p)
{
    return QVector<unsigned int>(p.colorTable());
}
void pal_setColors(QSpritePalette& p, const QVector<unsigned int>& colors, lua_Number mode)
{
    // A method and not the setter of `colors`, because a script must also say how sprites sharing
    // the palette are treated. The share mode is checked before setColorTable is entered.
    p.setColorTable(QVector<QRgb>(colors), checkedShare(mode));
}

// The palette records a step and marks its archive modified before it reads
// the file: a file that does not read changes nothing.
bool pal_toFile(QSpritePalette& p, const lq_path& path)
{
    return p.toFile(path);
}

bool pal_fromFile(QSpritePalette& p, const lq_path& path)
{
    // The buffer is declared before the trial palette that points to it, so it outlives that
    // palette. As in sprites_fromFile, the file is read twice: once into scratch memory as a test,
    // then into the real palette.
    QRGBA scratch[256];
    QRGBPalette trial(&scratch);
    if (!trial.fromFile(path))
        return false;
    return p.fromFile(path);
}

luabind::scope lqspritepalette()
{
    return class_<QSpritePalette, lq_ptr<QSpritePalette>>("SpritePalette")
        .enum_("constants")[value("Share", Share), value("NoShare", NoShare),
            value("AskToShare", AskToShare)]
        .property("index", &pal_index)
        .property("itemGroup", &pal_group, &pal_setGroup)
        .property("itemIndex", &pal_item, &pal_setItem)
        .property("colorCount", &pal_colorCount, &pal_setColorCount)
        .property("colors", &pal_colors)
        .def("setColors", &pal_setColors)
        .def("fromFile", &pal_fromFile)
        .def("toFile", &pal_toFile);
}

// ---------------------------------------------------------------------------
// Sprite

unsigned int spr_index(const QSprite& s)
{
    return s.index();
}
int spr_group(const QSprite& s)
{
    return s.itemGroup();
}
void spr_setGroup(QSprite& s, lua_Number g)
{
    s.setItemGroup(checkedItem(g, "a sprite group"));
}
int spr_item(const QSprite& s)
{
    return s.itemIndex();
}
void spr_setItem(QSprite& s, lua_Number i)
{
    s.setItemIndex(checkedItem(i, "a sprite index"));
}
int spr_x(const QSprite& s)
{
    return s.offsetX();
}
void spr_setX(QSprite& s, lua_Number x)
{
    s.setOffsetX(checkedAxis(x, "an axis"));
}
int spr_y(const QSprite& s)
{
    return s.offsetY();
}
void spr_setY(QSprite& s, lua_Number y)
{
    s.setOffsetY(checkedAxis(y, "an axis"));
}
QSpritePalette* spr_palette(const QSprite& s)
{
    return s.palette();
}

// A palette of another archive would dangle once its project closes.
void spr_setPalette(QSprite& s, QSpritePalette* p)
{
    // nil arrives as a null pointer, skips the owner test and is passed on to the sprite. Two
    // palettes with the same colours still count as different when their archives differ.
    if (p && p->owner() != s.owner())
        fail("the palette belongs to another sprite archive");
    s.setPalette(p);
}

// The flags are the 16 bits the archive stores; no bit lies outside them.
bool spr_flag(const QSprite& s, lua_Number f)
{
    if (!fits<ushort>(f))
        return false;
    // If `f` holds several bits, one of them being set is enough for true; an `f` of 0 always
    // gives false.
    return (s.flags() & static_cast<ushort>(f)) != 0;
}
void spr_setFlag(QSprite& s, lua_Number f, bool on)
{
    // Setting raises for a number that spr_flag would merely answer with false, since it cannot be
    // stored.
    const ushort bits = ushort(checkedRange(f, 0, 65535, "a sprite flag must lie in 0 to 65535"));
    // Only the bits in `f` change. With flags 5, switching 4 off gives 1 and switching 2 on gives
    // 7. The operators work on int, so ~bits also has the upper bits set, and the outer cast cuts
    // the result back to 16.
    s.setFlags(on ? ushort(s.flags() | bits) : ushort(s.flags() & ~bits));
}
bool spr_imageIsShared(const QSprite& s)
{
    return s.imageIsShared();
}

// luabind supplies the lua_State, so scripts read this as a plain property. Each read builds a new
// table: writing to its fields does not alter the sprite.
luabind::object spr_imageProperties(const QSprite& s, lua_State* L)
{
    const QImageInfo info = s.imageInfo();
    luabind::object t = luabind::newtable(L);
    t["width"] = int(info.width);
    t["height"] = int(info.height);
    // Without image data the stored format is not reported; the script gets Format_Invalid and can
    // test for that. Width and height still come from the image info in that case.
    t["format"] = int(s.imageData() ? info.format : QImage::Format_Invalid);
    return t;
}

// Any number but Default and Remapped gives the image without a colour
// table.
QImage spr_image(const QSprite& s, lua_Number mode)
{
    // The number is compared before it is cast, so a fraction, NaN or a huge value never reaches
    // the enumeration but ends in the fallback below.
    if (mode == lua_Number(Default) || mode == lua_Number(Remapped))
        return s.image(QSpriteImagePalette(static_cast<int>(mode)));
    return s.image(QSpriteImagePalette(0));
}

void spr_setImage(QSprite& s, const QImage& image, lua_Number share, bool invert, lua_Number mode,
    lua_Number group, lua_Number index)
{
    // All arguments are checked ahead of s.setImage, so an error in the last one still leaves the
    // sprite untouched.
    const QSpriteShareMode checked = checkedShare(share);
    // Relies on the four palette modes being consecutive, from Ignore to SwapPalette.
    const auto paletteMode = QSpritePaletteMode(checkedRange(mode, Ignore, SwapPalette,
        "the palette mode must be Ignore, OwnPalette, AdaptImage or SwapPalette"));
    const QSubItem item(checkedInt(group, "a palette group"), checkedInt(index, "a palette index"));
    // 65535 is the largest number 16 unsigned bits can hold. A null QImage has a width and height
    // of 0 and so passes this test.
    if (image.width() > 65535 || image.height() > 65535)
        fail("an image may be at most 65535 pixels wide and high");
    s.setImage(image, checked, invert, paletteMode, item);
}

// luabind knows no default arguments, so the shorter call is an overload of its own, chosen by the
// number of arguments. It passes 0, 0 as the palette's group and index.
void spr_setImage4(QSprite& s, const QImage& image, lua_Number share, bool invert, lua_Number mode)
{
    spr_setImage(s, image, share, invert, mode, 0, 0);
}

// The constants serve different parameters: Share, NoShare and AskToShare the share mode of
// setImage, Ignore to SwapPalette its palette mode, and Default and Remapped the argument of
// image(). They are plain numbers, so one from the wrong set is caught only when it lies outside
// the accepted range.
luabind::scope lqsprite()
{
    return class_<QSprite, lq_ptr<QSprite>>("Sprite")
        .enum_("constants")[value("DecompressOnLoad", DecompressOnLoad), value("Share", Share),
            value("NoShare", NoShare), value("AskToShare", AskToShare), value("Ignore", Ignore),
            value("OwnPalette", OwnPalette), value("AdaptImage", AdaptImage),
            value("SwapPalette", SwapPalette), value("Default", Default),
            value("Remapped", Remapped)]
        .property("index", &spr_index)
        .property("itemGroup", &spr_group, &spr_setGroup)
        .property("itemIndex", &spr_item, &spr_setItem)
        .property("offsetX", &spr_x, &spr_setX)
        .property("offsetY", &spr_y, &spr_setY)
        .property("palette", &spr_palette, &spr_setPalette)
        .def("flag", &spr_flag)
        .def("setFlag", &spr_setFlag)
        .property("imageIsShared", &spr_imageIsShared)
        .property("imageProperties", &spr_imageProperties)
        .def("image", &spr_image)
        .def("setImage", &spr_setImage4)
        .def("setImage", &spr_setImage);
}

// ---------------------------------------------------------------------------
// Text elements

unsigned int elem_type(const QTextElement& e)
{
    return e.type();
}

// The base of the classes that stand for pieces of a text. These are held by lq_element, while
// whole documents, archives, sprites, palettes and projects are held by lq_ptr; a newly bound
// piece of text should follow the same split.
luabind::scope lqtextelement()
{
    return class_<QTextElement, lq_element<QTextElement>>("TextElement")
        .property("type", &elem_type);
}

int param_id(const QGroupParam& p)
{
    return int(p.paramID());
}
QString param_name(const QGroupParam& p)
{
    return p.name();
}
QVariant param_value(const QGroupParam& p)
{
    return p.getValue();
}

luabind::scope lqparameter()
{
    return class_<QGroupParam, luabind::bases<QTextElement>, lq_element<QGroupParam>>("Parameter")
        .property("id", &param_id)
        .property("name", &param_name)
        .property("value", &param_value);
}

int group_count(const QParamGroup& g)
{
    return g.parameterCount();
}
QGroupParam* group_at(const QParamGroup& g, lua_Number i)
{
    // The count is a signed int, so the index is tested directly and not through position(). With
    // 3 parameters 2.9 gives the last one, while 3, -1 and NaN give nil. -0.5 gives nil as well,
    // although position() would read it as 0.
    return !fits<int>(i) || i < 0 || i >= g.parameterCount() ? nullptr
                                                             : g.parameter(static_cast<int>(i));
}
QGroupParam* group_find(const QParamGroup& g, const QString& name)
{
    return g.parameter(name);
}

luabind::scope lqparametergroup()
{
    return class_<QParamGroup, luabind::bases<QTextElement>, lq_element<QParamGroup>>(
        "ParameterGroup")
        .property("count", &group_count)
        .def("at", &group_at)
        .def("findByName", &group_find);
}

QCollisionBoxes* box_parent(const QCollisionBox& b)
{
    return b.parent();
}
unsigned int box_index(const QCollisionBox& b)
{
    return b.index();
}
// The rectangle is returned by value. A script that changes it has to assign it back to `rect`
// before the box moves.
QRect box_rect(const QCollisionBox& b)
{
    return b.rect();
}
void box_setRect(QCollisionBox& b, const QRect& r)
{
    b.setRect(r);
}
void box_remove(QCollisionBox& b, bool all)
{
    b.remove(all);
}

luabind::scope lqhitbox()
{
    return class_<QCollisionBox, luabind::bases<QTextElement>, lq_element<QCollisionBox>>("HitBox")
        .property("parent", &box_parent)
        .property("index", &box_index)
        .property("rect", &box_rect, &box_setRect)
        .def("remove", &box_remove);
}

QAnimationFrame* boxes_parent(const QCollisionBoxes& b)
{
    return b.parent();
}
int boxes_type(const QCollisionBoxes& b)
{
    return b.clsnType();
}
unsigned int boxes_count(const QCollisionBoxes& b)
{
    return b.count();
}
QCollisionBox* boxes_at(const QCollisionBoxes& b, lua_Number i)
{
    return b.at(position(i));
}
QCollisionBox* boxes_insert(QCollisionBoxes& b, const QRect& r)
{
    return b.insert(r);
}
void boxes_clear(QCollisionBoxes& b)
{
    b.clear();
}

// The four constants are also the types that hitBoxes and insertBox of an AnimationFrame expect.
luabind::scope lqhitboxes()
{
    return class_<QCollisionBoxes, luabind::bases<QTextElement>, lq_element<QCollisionBoxes>>(
        "HitBoxes")
        .enum_("constants")[value("Attack", QClsn1), value("Collision", QClsn2),
            value("AttackDefault", QClsn1Default), value("CollisionDefault", QClsn2Default)]
        .property("parent", &boxes_parent)
        .property("type", &boxes_type)
        .property("count", &boxes_count)
        .def("at", &boxes_at)
        .def("insert", &boxes_insert)
        .def("clear", &boxes_clear);
}

// ---------------------------------------------------------------------------
// AnimationFrame

QAnimation* frm_parent(const QAnimationFrame& f)
{
    return f.parent();
}
unsigned int frm_index(const QAnimationFrame& f)
{
    return f.index();
}
int frm_group(const QAnimationFrame& f)
{
    return f.spriteGroup();
}
void frm_setGroup(QAnimationFrame& f, lua_Number v)
{
    // A frame only names its sprite, so any int is accepted here, -1 included, whereas a sprite's
    // own group number must lie in 0 to 65535.
    f.setSpriteGroup(checkedInt(v, "a sprite group"));
}
int frm_item(const QAnimationFrame& f)
{
    return f.spriteIndex();
}
void frm_setItem(QAnimationFrame& f, lua_Number v)
{
    f.setSpriteIndex(checkedInt(v, "a sprite index"));
}
int frm_x(const QAnimationFrame& f)
{
    return f.offsetX();
}
void frm_setX(QAnimationFrame& f, lua_Number v)
{
    f.setOffsetX(checkedInt(v, "an offset"));
}
int frm_y(const QAnimationFrame& f)
{
    return f.offsetY();
}
void frm_setY(QAnimationFrame& f, lua_Number v)
{
    f.setOffsetY(checkedInt(v, "an offset"));
}
int frm_time(const QAnimationFrame& f)
{
    return f.time();
}
void frm_setTime(QAnimationFrame& f, lua_Number v)
{
    f.setTime(checkedInt(v, "a time"));
}
unsigned int frm_flip(const QAnimationFrame& f)
{
    return f.flipFlags();
}

// The frame line holds flip and blend as fields of their own: a value the
// writer has no word for would move the later fields.
void frm_setFlip(QAnimationFrame& f, lua_Number v)
{
    // A range check is enough only because the two flip flags are the lowest bits: 0 up to their
    // union are then exactly the four values named in the message.
    f.setFlipFlags(unsigned(checkedRange(
        v, 0, QFlipH | QFlipV, "the flip must be 0, Horizontally, Vertically or Both")));
}
QAnimationFrameBlend checkedBlend(lua_Number mode)
{
    // Shared by both ways of setting the blend, so they accept the same modes. It relies on
    // QBlendNone being the lowest and QBlendSub the highest of consecutive values.
    return QAnimationFrameBlend(checkedRange(
        mode, QBlendNone, QBlendSub, "the blend must be None, Addition or Subtraction"));
}
double frm_scaleX(const QAnimationFrame& f)
{
    return f.scaleX();
}
void frm_setScaleX(QAnimationFrame& f, double v)
{
    // The model takes a double here, so there is no integer range to guard; zero and negative
    // scales pass.
    f.setScaleX(checkedReal(v, "a scale"));
}
double frm_scaleY(const QAnimationFrame& f)
{
    return f.scaleY();
}
void frm_setScaleY(QAnimationFrame& f, double v)
{
    f.setScaleY(checkedReal(v, "a scale"));
}
double frm_angle(const QAnimationFrame& f)
{
    return f.angle();
}
void frm_setAngle(QAnimationFrame& f, double v)
{
    f.setAngle(checkedReal(v, "an angle"));
}
int frm_blend(const QAnimationFrame& f)
{
    return f.blend();
}
void frm_setBlendMode(QAnimationFrame& f, lua_Number mode)
{
    f.setBlend(checkedBlend(mode));
}
// A copy: changing `source` on the value of frame.blendTarget leaves the frame as it was. The
// changed target has to be handed back through setBlend.
QBlendTarget frm_blendTarget(const QAnimationFrame& f)
{
    return f.blendTarget();
}
void frm_setBlend(QAnimationFrame& f, lua_Number mode, const QBlendTarget& target)
{
    f.setBlend(checkedBlend(mode), target);
}
// A kind outside the int range is no kind of line: none belongs to the
// frame, and none is added or removed.
bool frm_checkInter(const QAnimationFrame& f, lua_Number kind)
{
    return fits<int>(kind) && f.checkInterElem(QInterFrameElementType(static_cast<int>(kind)));
}
void frm_setInter(QAnimationFrame& f, lua_Number kind, bool on)
{
    if (fits<int>(kind))
        f.setInterElem(QInterFrameElementType(static_cast<int>(kind)), on);
}
QCollisionBoxes* frm_boxes(const QAnimationFrame& f, lua_Number type)
{
    // Asking for an unknown type gives nil at worst, while frm_insertBox below raises for one,
    // since it would add to the frame.
    return fits<int>(type) ? f.collisionBoxes(QCollisionBoxType(static_cast<int>(type))) : nullptr;
}

// The frame keeps one declaration per type, four in all.
QCollisionBox* frm_insertBox(QAnimationFrame& f, lua_Number type, const QRect& r)
{
    return f.insertBox(QCollisionBoxType(checkedRange(type, QClsn1, QClsn2Default,
                           "the box type must be Attack, Collision, AttackDefault or "
                           "CollisionDefault")),
        r);
}

// `blend` can be assigned on its own, but blendTarget is read-only and is set together with a mode
// through setBlend. LoopStart and the Interpolate constants are the kinds for checkInterFrame and
// setInterFrame, not values of `blend`.
luabind::scope lqanimationframe()
{
    return class_<QAnimationFrame, luabind::bases<QTextElement>, lq_element<QAnimationFrame>>(
        "AnimationFrame")
        .enum_("constants")[value("None", QBlendNone), value("Addition", QBlendAdd),
            value("Subtraction", QBlendSub), value("Horizontally", QFlipH),
            value("Vertically", QFlipV), value("Both", QFlipH | QFlipV),
            value("LoopStart", QLoopStart), value("InterpolateBlend", QInterpolateBlend),
            value("InterpolateOffset", QInterpolateOffset),
            value("InterpolateScale", QInterpolateScale),
            value("InterpolateAngle", QInterpolateAngle)]
        .property("parent", &frm_parent)
        .property("index", &frm_index)
        .property("spriteGroup", &frm_group, &frm_setGroup)
        .property("spriteIndex", &frm_item, &frm_setItem)
        .property("offsetX", &frm_x, &frm_setX)
        .property("offsetY", &frm_y, &frm_setY)
        .property("time", &frm_time, &frm_setTime)
        .property("flip", &frm_flip, &frm_setFlip)
        .property("scaleX", &frm_scaleX, &frm_setScaleX)
        .property("scaleY", &frm_scaleY, &frm_setScaleY)
        .property("angle", &frm_angle, &frm_setAngle)
        .property("blend", &frm_blend, &frm_setBlendMode)
        .property("blendTarget", &frm_blendTarget)
        .def("setBlend", &frm_setBlend)
        .def("checkInterFrame", &frm_checkInter)
        .def("setInterFrame", &frm_setInter)
        .def("hitBoxes", &frm_boxes)
        .def("insertBox", &frm_insertBox);
}

// ---------------------------------------------------------------------------
// Animation and Animations

int anim_number(const QAnimation& a)
{
    return a.number();
}
void anim_setNumber(QAnimation& a, lua_Number n)
{
    a.setNumber(checkedInt(n, "an action number"));
}
QString anim_name(const QAnimation& a)
{
    return a.nameText();
}
void anim_setName(QAnimation& a, const QString& name)
{
    // Double quotes are allowed here, unlike in a command name; only line breaks are refused.
    a.setNameText(checkedLine(name, "an animation name", false));
}
unsigned int anim_frameIndex(const QAnimation& a)
{
    return a.frameIndex();
}
void anim_setFrameIndex(QAnimation& a, lua_Number i)
{
    // Measured against the frames of this animation. A script that wants to show a new frame must
    // add it first and then move the index.
    a.setFrameIndex(checkedCurrent(i, a.frameCount()));
}
unsigned int anim_frameCount(const QAnimation& a)
{
    return a.frameCount();
}
QAnimationFrame* anim_frameAdd(QAnimation& a)
{
    return a.addFrame();
}
QAnimationFrame* anim_frameInsert(QAnimation& a, lua_Number i)
{
    return a.insertFrame(position(i));
}
QAnimationFrame* anim_frameAt(const QAnimation& a, lua_Number i)
{
    return a.frameAt(position(i));
}

luabind::scope lqanimation()
{
    return class_<QAnimation, luabind::bases<QTextElement>, lq_element<QAnimation>>("Animation")
        .property("number", &anim_number, &anim_setNumber)
        .property("name", &anim_name, &anim_setName)
        .property("currentFrameIndex", &anim_frameIndex, &anim_setFrameIndex)
        .property("frameCount", &anim_frameCount)
        .def("frameAdd", &anim_frameAdd)
        .def("frameInsert", &anim_frameInsert)
        .def("frameAt", &anim_frameAt);
}

unsigned int anims_currentIndex(const QAnimations& a)
{
    return a.index();
}
void anims_setCurrentIndex(QAnimations& a, lua_Number i)
{
    a.setIndex(checkedCurrent(i, a.count()));
}
bool anims_isModified(const QAnimations& a)
{
    return a.isModified();
}

// The list empties its text before it reads the file.
bool anims_toFile(QAnimations& a, const lq_path& path, bool utf8, bool copy)
{
    return a.toFile(path, utf8, copy);
}

bool anims_fromFile(QAnimations& a, const lq_path& path, lua_Number codepage, bool keep)
{
    // Protects only against a file that cannot be opened. One that opens but holds something else
    // goes on to the reader, as there is no trial load like the one for sprites.
    if (!readable(path))
        return false;
    return a.fromFile(path, position(codepage), keep);
}
QAnimation* anims_at(const QAnimations& a, lua_Number i)
{
    return a.at(position(i));
}
QAnimation* anims_add(QAnimations& a, lua_Number number)
{
    return a.add(checkedInt(number, "an action number"));
}
QAnimation* anims_insert(QAnimations& a, lua_Number i, lua_Number number)
{
    // Both numbers are read before a.insert runs. A wrong action number raises, but a wrong
    // position does not: it becomes 4294967295 and is left to the list.
    return a.insert(position(i), checkedInt(number, "an action number"));
}
void anims_remove(QAnimations& a, lua_Number i)
{
    a.remove(position(i));
}
void anims_duplicate(QAnimations& a, lua_Number i, lua_Number number)
{
    a.duplicate(position(i), checkedInt(number, "an action number"));
}
void anims_move(QAnimations& a, lua_Number from, lua_Number to)
{
    a.move(position(from), position(to));
}
int anims_findByNumber(const QAnimations& a, lua_Number from, lua_Number number)
{
    const unsigned int start = position(from);
    // A number no int can hold cannot belong to an action, so it answers "not found" here,
    // although the same number raises in anims_add.
    if (start >= a.count() || !fits<int>(number))
        return -1;
    return a.find(start, static_cast<int>(number));
}
int anims_findByName(const QAnimations& a, lua_Number from, const QString& text)
{
    const unsigned int start = position(from);
    return start >= a.count() ? -1 : a.find(start, text);
}
void anims_autoOrganize(QAnimations& a)
{
    a.autoOrganize();
}

luabind::scope lqanimations()
{
    return class_<QAnimations, lq_ptr<QAnimations>>("Animations")
        .property("currentIndex", &anims_currentIndex, &anims_setCurrentIndex)
        .property("isModified", &anims_isModified)
        .def("fromFile", &anims_fromFile)
        .def("toFile", &anims_toFile)
        .property("count", &QAnimations::count)
        .def("at", &anims_at)
        .def("add", &anims_add)
        .def("insert", &anims_insert)
        .def("clear", &QAnimations::clear)
        .def("remove", &anims_remove)
        .def("duplicate", &anims_duplicate)
        .def("move", &anims_move)
        .def("findByNumber", &anims_findByNumber)
        .def("findByName", &anims_findByName)
        .def("autoOrganize", &anims_autoOrganize);
}

// ---------------------------------------------------------------------------
// Command, Commands, Definitions, Project

QString cmd_name(const QCommand& c)
{
    return c.name(false);
}

// The name is written as one quoted value on the line of its key.
void cmd_setName(QCommand& c, const QString& name)
{
    // A quote inside the name would end the quoted value early and leave the rest of it as stray
    // text on the line, so it is refused along with line breaks.
    c.setName(checkedLine(name, "a command name", true), false);
}
int cmd_length(const QCommand& c)
{
    return c.commandLength();
}
QString cmd_command(const QCommand& c)
{
    return c.command();
}

// Through its bases a Command also has count, at and findByName of ParameterGroup and `type` of
// TextElement, so its parameters can be read without further members here.
luabind::scope lqcommand()
{
    return class_<QCommand, luabind::bases<QParamGroup>, lq_element<QCommand>>("Command")
        .property("name", &cmd_name, &cmd_setName)
        .property("length", &cmd_length)
        .property("command", &cmd_command);
}

void cmds_clear(QCommands& c)
{
    c.clear();
}
QCommand* cmds_at(const QCommands& c, lua_Number i)
{
    return c.at(position(i));
}
QCommand* cmds_insert(QCommands& c, lua_Number i)
{
    return c.insert(position(i));
}
void cmds_remove(QCommands& c, lua_Number i)
{
    c.remove(position(i));
}
void cmds_duplicate(QCommands& c, lua_Number i)
{
    c.duplicate(position(i));
}
void cmds_move(QCommands& c, lua_Number from, lua_Number to)
{
    c.move(position(from), position(to));
}
int cmds_find(const QCommands& c, lua_Number from, const QString& name)
{
    const unsigned int start = position(from);
    // An empty list gives -1 for every start, since even 0 is not below a count of 0.
    return start >= c.count() ? -1 : c.find(start, name);
}

// Derived from TextDocument, so the cursor methods, insertText, fromFile and toFile work on the
// same object as the list methods. Bindings that take a QSyntaxTextEditor pointer, such as
// doc_fromFile, receive it through this base.
luabind::scope lqcommands()
{
    return class_<QCommands, luabind::bases<QSyntaxTextEditor>, lq_ptr<QCommands>>("Commands")
        .property("count", &QCommands::count)
        .def("at", &cmds_at)
        .def("add", &QCommands::add)
        .def("insert", &cmds_insert)
        .def("clear", &cmds_clear)
        .def("remove", &cmds_remove)
        .def("duplicate", &cmds_duplicate)
        .def("move", &cmds_move)
        .def("find", &cmds_find)
        .def("autoOrganize", &QCommands::autoOrganize);
}

int defs_type(const QDefinitions& d)
{
    return d.type();
}

// Only `name` can be assigned; the other properties are read-only. Further changes go through the
// text methods inherited from TextDocument.
luabind::scope lqdefinitions()
{
    return class_<QDefinitions, luabind::bases<QSyntaxTextEditor>, lq_ptr<QDefinitions>>(
        "Definitions")
        .property("type", &defs_type)
        .property("name", &QDefinitions::name, &QDefinitions::setName)
        .property("version", &QDefinitions::version)
        .property("localCoord", &QDefinitions::localCoord)
        .property("baseDirectory", &QDefinitions::baseDirectory);
}

int proj_type(const QProject& p)
{
    return p.type();
}

// Only the listed kinds: the editors choose their views by these bits.
void proj_setType(QProject& p, lua_Number number)
{
    // The kinds are bits, so the 0 used for a number outside the int range matches no case and
    // ends in the error below. A fraction is dropped first, as elsewhere.
    const int type = fits<int>(number) ? static_cast<int>(number) : 0;
    // The cases are listed one by one because a range would also admit sums of two bits, which are
    // not a kind of project.
    switch (type) {
    case QProjectCharacter:
    case QProjectStoryboard:
    case QProjectStage:
    case QProjectFont:
    case QProjectSystem:
    case QProjectFight:
        p.setType(QProjectType(type));
        return;
    default:
        fail("the project type must be one of the Project constants");
    }
}
QSyntaxTextEditor* proj_states(const QProject& p, lua_Number i)
{
    // Read like group_at: with 2 state documents 0 and 1 give a document, while 2, -1 and NaN give
    // nil.
    return !fits<int>(i) || i < 0 || i >= p.statesCount() ? nullptr : p.states(static_cast<int>(i));
}

// Opening adds to what the project holds: another set of state documents,
// and unsaved edits lost.
bool proj_fromFile(
    QProject& p, const lq_path& path, lua_Number codepage, bool backup, bool fromBackup)
{
    // Raises and does not return false, so a script can tell this misuse from the result of open
    // itself. It comes first, before the path is touched.
    if (!p.isEmpty())
        fail("a project can only be opened into an empty project");
    return p.open(path, position(codepage), backup, fromBackup);
}
void proj_toFile(QProject& p, const lq_path& path, bool utf8)
{
    // Gives the script no result, unlike the toFile methods of documents, sprites, palettes and
    // animations, which return a boolean.
    p.saveAs(path, utf8);
}

luabind::scope lqproject()
{
    return class_<QProject, lq_ptr<QProject>>("Project")
        .enum_("constants")[value("Character", QProjectCharacter), value("Stage", QProjectStage),
            value("Font", QProjectFont), value("Storyboard", QProjectStoryboard),
            value("SystemScreen", QProjectSystem), value("FightFX", QProjectFight)]
        .property("type", &proj_type, &proj_setType)
        .property("definitions", &QProject::definitions)
        .property("commands", &QProject::commands)
        .property("statesCount", &QProject::statesCount)
        .property("sprites", &QProject::sprites)
        .property("animations", &QProject::animations)
        .def("states", &proj_states)
        .def("fromFile", &proj_fromFile)
        .def("toFile", &proj_toFile);
}

} // namespace

// The entry point for setting up a Lua state. luabind::open must have been called on `L`
// beforehand, as luabind requires it before a module is registered.
void registerProjectBindings(lua_State* L)
{
    // module(L) without a name puts everything into the global table. The order matters: luabind
    // looks up base classes while it registers a class, so TextElement has to precede Parameter
    // and the other elements, ParameterGroup has to precede Command, and TextDocument has to
    // precede Commands and Definitions. The two `project` entries are overloads told apart by
    // their number of arguments. A new class needs an entry here, or returning one to a script
    // fails.
    luabind::module(L)[def("print", &lq_print), def("project", &lq_project_current),
        def("project", &lq_project), def("projectCount", &lq_projectCount),
        def("translate", &lq_translate), lqblendtarget(), lqtextdocument(), lqsprites(),
        lqspritepalette(), lqsprite(), lqtextelement(), lqparameter(), lqparametergroup(),
        lqhitbox(), lqhitboxes(), lqanimationframe(), lqanimation(), lqanimations(), lqcommand(),
        lqcommands(), lqdefinitions(), lqproject()];
}
