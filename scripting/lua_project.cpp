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
#include <luabind/luabind.hpp>
#include <stdexcept>
#include <string>

void lq_removed_element()
{
    throw std::runtime_error("the text element of this value has been removed");
}

// The text cursor's enumerations, which the toolkit does not register.
template<>
struct lq_enum_values<QTextCursor::MoveOperation>
    : lq_enum_span<QTextCursor::NoMove, QTextCursor::PreviousRow> {
    static std::string name() { return "QTextCursor::MoveOperation"; }
};
template<>
struct lq_enum_values<QTextCursor::MoveMode>
    : lq_enum_span<QTextCursor::MoveAnchor, QTextCursor::KeepAnchor> {
    static std::string name() { return "QTextCursor::MoveMode"; }
};
template<>
struct lq_enum_values<QTextCursor::SelectionType>
    : lq_enum_span<QTextCursor::WordUnderCursor, QTextCursor::Document> {
    static std::string name() { return "QTextCursor::SelectionType"; }
};
// Every int is a sub-type number (its type is int): one no group has finds
// no group.
template<> struct lq_enum_values<QTextElementSubType> {
    static bool holds(int) { return true; }
    static std::string name() { return "QTextElementSubType"; }
};

namespace {

using luabind::class_;
using luabind::def;
using luabind::value;

[[noreturn]] void fail(const std::string& text)
{
    throw std::runtime_error(text);
}

// The SFF writer keeps group and index numbers in 16 unsigned bits and axes
// in 16 signed bits: a number outside would be cut on the next save.
int checkedItem(int n, const char* what)
{
    if (n < 0 || n > 65535)
        fail(std::string(what) + " must lie in 0 to 65535");
    return n;
}

int checkedAxis(int n, const char* what)
{
    if (n < -32768 || n > 32767)
        fail(std::string(what) + " must lie in -32768 to 32767");
    return n;
}

// Share mode 3 is the model's internal overwrite of shared data.
QSpriteShareMode checkedShare(int mode)
{
    if (mode < Share || mode > AskToShare)
        fail("the share mode must be Share, NoShare or AskToShare");
    return QSpriteShareMode(mode);
}

// A current position the editors can show: 0 to count - 1, or 0 when empty.
unsigned int checkedCurrent(unsigned int i, unsigned int count)
{
    if (i >= count && !(i == 0 && count == 0))
        fail("the current position must lie in 0 to count - 1");
    return i;
}

double checkedReal(double v, const char* what)
{
    if (!std::isfinite(v))
        fail(std::string(what) + " must be a finite number");
    return v;
}

// Names that live on one line of their own: a line break would split the
// text from what the model holds.
QString checkedLine(const QString& text, const char* what, bool noQuote)
{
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
    QFile file(path);
    return file.exists() && file.open(QIODevice::ReadOnly);
}

// ---------------------------------------------------------------------------
// Globals

void lq_print(const QString& text)
{
    QScriptManager::scriptMsgs.add(QMsgInfo, text, -1, 0);
}

QProject* lq_project_current()
{
    return intf ? intf->project(-1) : nullptr;
}

QProject* lq_project(int i)
{
    return intf ? intf->project(i) : nullptr;
}

int lq_projectCount()
{
    return intf ? intf->projectCount() : 0;
}

QString lq_translate(lua_State* L, const QString& text)
{
    QByteArray script;
    lua_getglobal(L, "_SCRIPT");
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        script = lua_tostring(L, -1);
    lua_pop(L, 1);
    const QByteArray source = text.toLatin1();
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

luabind::scope lqblendtarget()
{
    return class_<QBlendTarget>("BlendTarget")
        .def(luabind::constructor<>())
        .def(luabind::constructor<short, short>())
        .property("source", &blend_src, &blend_setSrc)
        .property("destination", &blend_dst, &blend_setDst);
}

// ---------------------------------------------------------------------------
// TextDocument

void doc_setPosition(QSyntaxTextEditor* d, int pos)
{
    d->setPosition(pos);
}

// The toolkit repeats the move n times even where nothing moves any more;
// no move takes more steps than the text has characters.
void doc_movePosition(
    QSyntaxTextEditor* d, QTextCursor::MoveOperation op, QTextCursor::MoveMode mode, int n)
{
    const int most = d->document()->characterCount();
    d->movePosition(op, mode, qMin(n, most));
}

void doc_select(QSyntaxTextEditor* d, QTextCursor::SelectionType type)
{
    d->select(type);
}

QParamGroup* doc_group(QSyntaxTextEditor* d, QTextElementSubType sub)
{
    return d->group(sub);
}

bool doc_isModified(QSyntaxTextEditor* d)
{
    return d->isModified();
}

bool doc_fromFile(QSyntaxTextEditor* d, const QString& path, unsigned int codepage, bool keep)
{
    if (!readable(path))
        return false;
    return d->fromFile(path, codepage, keep);
}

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
        .def("toFile", &QSyntaxTextEditor::toFile);
}

// ---------------------------------------------------------------------------
// Sprites

unsigned int sprites_currentIndex(const QSprites& s)
{
    return unsigned(s.index());
}
void sprites_setCurrentIndex(QSprites& s, unsigned int i)
{
    s.setIndex(checkedCurrent(i, unsigned(s.count())));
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
bool sprites_fromFile(QSprites& s, const QString& path, bool /*character*/)
{
    {
        QSprites scratch(nullptr, QStreamCacheMemory, false, -1);
        if (!scratch.fromFile(path))
            return false;
    }
    // The archive asks its project what kind of project it belongs to.
    return s.fromFile(path);
}

void sprites_remove(QSprites& s, unsigned int i)
{
    s.remove(i);
}
void sprites_move(QSprites& s, unsigned int from, unsigned int to)
{
    s.move(from, to);
}
int sprites_find(const QSprites& s, unsigned int from, int group, int index)
{
    return from >= unsigned(s.count()) ? -1 : s.find(from, group, index);
}
unsigned int sprites_paletteCount(const QSprites& s)
{
    return unsigned(s.paletteCount());
}
int sprites_findPalette(const QSprites& s, unsigned int from, int group, int index)
{
    return from >= unsigned(s.paletteCount()) ? -1 : s.findPalette(from, group, index);
}

// A negative index keeps its meaning: the group's highest index plus 1.
void checkPaletteItem(int group, int index)
{
    checkedItem(group, "a palette group");
    if (index > 65535)
        fail("a palette index must lie in 0 to 65535");
}

QSpritePalette* sprites_addPalette(
    QSprites& s, const QVector<unsigned int>& colors, int mode, int group, int index)
{
    checkPaletteItem(group, index);
    return s.addPalette(QVector<QRgb>(colors), mode, group, index);
}

QSpritePalette* sprites_insertPalette(QSprites& s, unsigned int pos,
    const QVector<unsigned int>& colors, int mode, int group, int index)
{
    checkPaletteItem(group, index);
    return s.insertPalette(pos, QVector<QRgb>(colors), mode, group, index);
}

luabind::scope lqsprites()
{
    return class_<QSprites, lq_ptr<QSprites>>("Sprites")
        .enum_("constants")[value("Version_101", int(SFFVersion101)),
            value("Version_200", int(SFFVersion200)), value("Version_201", int(SFFVersion201))]
        .property("version", &QSprites::getVersion, &QSprites::setVersion)
        .property("currentIndex", &sprites_currentIndex, &sprites_setCurrentIndex)
        .property("isModified", &sprites_isModified)
        .property("count", &sprites_count)
        .def("fromFile", &sprites_fromFile)
        .def("toFile", &QSprites::toFile)
        .def("at", &QSprites::at)
        .def("add", &QSprites::add)
        .def("insert", &QSprites::insert)
        .def("remove", &sprites_remove)
        .def("clear", &QSprites::clear)
        .def("move", &sprites_move)
        .def("find", &sprites_find)
        .property("paletteCount", &sprites_paletteCount)
        .def("paletteAt", &QSprites::paletteAt)
        .def("addPalette", &sprites_addPalette)
        .def("insertPalette", &sprites_insertPalette)
        .def("removePalette", &QSprites::removePalette)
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
void pal_setGroup(QSpritePalette& p, int g)
{
    p.setItemGroup(checkedItem(g, "a palette group"));
}
int pal_item(const QSpritePalette& p)
{
    return p.itemIndex();
}
void pal_setItem(QSpritePalette& p, int i)
{
    p.setItemIndex(checkedItem(i, "a palette index"));
}
unsigned int pal_colorCount(const QSpritePalette& p)
{
    return p.colorCount();
}
void pal_setColorCount(QSpritePalette& p, unsigned int n)
{
    p.setColorCount(ushort(qMin(n, 256u)));
}
QVector<unsigned int> pal_colors(const QSpritePalette& p)
{
    return QVector<unsigned int>(p.colorTable());
}
void pal_setColors(QSpritePalette& p, const QVector<unsigned int>& colors, int mode)
{
    p.setColorTable(QVector<QRgb>(colors), checkedShare(mode));
}

// The palette records a step and marks its archive modified before it reads
// the file: a file that does not read changes nothing.
bool pal_fromFile(QSpritePalette& p, const QString& path)
{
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
        .def("toFile", &QSpritePalette::toFile);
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
void spr_setGroup(QSprite& s, int g)
{
    s.setItemGroup(checkedItem(g, "a sprite group"));
}
int spr_item(const QSprite& s)
{
    return s.itemIndex();
}
void spr_setItem(QSprite& s, int i)
{
    s.setItemIndex(checkedItem(i, "a sprite index"));
}
int spr_x(const QSprite& s)
{
    return s.offsetX();
}
void spr_setX(QSprite& s, int x)
{
    s.setOffsetX(checkedAxis(x, "an axis"));
}
int spr_y(const QSprite& s)
{
    return s.offsetY();
}
void spr_setY(QSprite& s, int y)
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
    if (p && p->owner() != s.owner())
        fail("the palette belongs to another sprite archive");
    s.setPalette(p);
}

bool spr_flag(const QSprite& s, int f)
{
    return s.flag(QSpriteFlag(f));
}
void spr_setFlag(QSprite& s, int f, bool on)
{
    s.setFlag(QSpriteFlag(f), on);
}
bool spr_imageIsShared(const QSprite& s)
{
    return s.imageIsShared();
}

luabind::object spr_imageProperties(const QSprite& s, lua_State* L)
{
    const QImageInfo info = s.imageInfo();
    luabind::object t = luabind::newtable(L);
    t["width"] = int(info.width);
    t["height"] = int(info.height);
    t["format"] = int(s.imageData() ? info.format : QImage::Format_Invalid);
    return t;
}

QImage spr_image(const QSprite& s, int mode)
{
    return s.image(QSpriteImagePalette(mode));
}

void spr_setImage(QSprite& s, const QImage& image, int share, bool invert, int mode, int group,
    int index)
{
    const QSpriteShareMode checked = checkedShare(share);
    if (image.width() > 65535 || image.height() > 65535)
        fail("an image may be at most 65535 pixels wide and high");
    s.setImage(image, checked, invert, QSpritePaletteMode(mode), QSubItem(group, index));
}

void spr_setImage4(QSprite& s, const QImage& image, int share, bool invert, int mode)
{
    spr_setImage(s, image, share, invert, mode, 0, 0);
}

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
QGroupParam* group_at(const QParamGroup& g, int i)
{
    return i < 0 || i >= g.parameterCount() ? nullptr : g.parameter(i);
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
QCollisionBox* boxes_at(const QCollisionBoxes& b, unsigned int i)
{
    return b.at(i);
}
QCollisionBox* boxes_insert(QCollisionBoxes& b, const QRect& r)
{
    return b.insert(r);
}
void boxes_clear(QCollisionBoxes& b)
{
    b.clear();
}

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
void frm_setGroup(QAnimationFrame& f, int v)
{
    f.setSpriteGroup(v);
}
int frm_item(const QAnimationFrame& f)
{
    return f.spriteIndex();
}
void frm_setItem(QAnimationFrame& f, int v)
{
    f.setSpriteIndex(v);
}
int frm_x(const QAnimationFrame& f)
{
    return f.offsetX();
}
void frm_setX(QAnimationFrame& f, int v)
{
    f.setOffsetX(v);
}
int frm_y(const QAnimationFrame& f)
{
    return f.offsetY();
}
void frm_setY(QAnimationFrame& f, int v)
{
    f.setOffsetY(v);
}
int frm_time(const QAnimationFrame& f)
{
    return f.time();
}
void frm_setTime(QAnimationFrame& f, int v)
{
    f.setTime(v);
}
unsigned int frm_flip(const QAnimationFrame& f)
{
    return f.flipFlags();
}

// The frame line holds flip and blend as fields of their own: a value the
// writer has no word for would move the later fields.
void frm_setFlip(QAnimationFrame& f, unsigned int v)
{
    if (v > (QFlipH | QFlipV))
        fail("the flip must be 0, Horizontally, Vertically or Both");
    f.setFlipFlags(v);
}
QAnimationFrameBlend checkedBlend(int mode)
{
    if (mode < QBlendNone || mode > QBlendSub)
        fail("the blend must be None, Addition or Subtraction");
    return QAnimationFrameBlend(mode);
}
double frm_scaleX(const QAnimationFrame& f)
{
    return f.scaleX();
}
void frm_setScaleX(QAnimationFrame& f, double v)
{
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
void frm_setBlendMode(QAnimationFrame& f, int mode)
{
    f.setBlend(checkedBlend(mode));
}
QBlendTarget frm_blendTarget(const QAnimationFrame& f)
{
    return f.blendTarget();
}
void frm_setBlend(QAnimationFrame& f, int mode, const QBlendTarget& target)
{
    f.setBlend(checkedBlend(mode), target);
}
bool frm_checkInter(const QAnimationFrame& f, int kind)
{
    return f.checkInterElem(QInterFrameElementType(kind));
}
void frm_setInter(QAnimationFrame& f, int kind, bool on)
{
    f.setInterElem(QInterFrameElementType(kind), on);
}
QCollisionBoxes* frm_boxes(const QAnimationFrame& f, int type)
{
    return f.collisionBoxes(QCollisionBoxType(type));
}

// The frame keeps one declaration per type, four in all.
QCollisionBox* frm_insertBox(QAnimationFrame& f, int type, const QRect& r)
{
    if (type < QClsn1 || type > QClsn2Default)
        fail("the box type must be Attack, Collision, AttackDefault or CollisionDefault");
    return f.insertBox(QCollisionBoxType(type), r);
}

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
void anim_setNumber(QAnimation& a, int n)
{
    a.setNumber(n);
}
QString anim_name(const QAnimation& a)
{
    return a.nameText();
}
void anim_setName(QAnimation& a, const QString& name)
{
    a.setNameText(checkedLine(name, "an animation name", false));
}
unsigned int anim_frameIndex(const QAnimation& a)
{
    return a.frameIndex();
}
void anim_setFrameIndex(QAnimation& a, unsigned int i)
{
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
QAnimationFrame* anim_frameInsert(QAnimation& a, unsigned int i)
{
    return a.insertFrame(i);
}
QAnimationFrame* anim_frameAt(const QAnimation& a, unsigned int i)
{
    return a.frameAt(i);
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
void anims_setCurrentIndex(QAnimations& a, unsigned int i)
{
    a.setIndex(checkedCurrent(i, a.count()));
}
bool anims_isModified(const QAnimations& a)
{
    return a.isModified();
}

// The list empties its text before it reads the file.
bool anims_fromFile(QAnimations& a, const QString& path, unsigned int codepage, bool keep)
{
    if (!readable(path))
        return false;
    return a.fromFile(path, codepage, keep);
}
void anims_remove(QAnimations& a, unsigned int i)
{
    a.remove(i);
}
void anims_move(QAnimations& a, unsigned int from, unsigned int to)
{
    a.move(from, to);
}
int anims_findByNumber(const QAnimations& a, unsigned int from, int number)
{
    return from >= a.count() ? -1 : a.find(from, number);
}
int anims_findByName(const QAnimations& a, unsigned int from, const QString& text)
{
    return from >= a.count() ? -1 : a.find(from, text);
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
        .def("toFile", &QAnimations::toFile)
        .property("count", &QAnimations::count)
        .def("at", &QAnimations::at)
        .def("add", &QAnimations::add)
        .def("insert", &QAnimations::insert)
        .def("clear", &QAnimations::clear)
        .def("remove", &anims_remove)
        .def("duplicate", &QAnimations::duplicate)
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
int cmds_find(const QCommands& c, unsigned int from, const QString& name)
{
    return from >= c.count() ? -1 : c.find(from, name);
}

luabind::scope lqcommands()
{
    return class_<QCommands, luabind::bases<QSyntaxTextEditor>, lq_ptr<QCommands>>("Commands")
        .property("count", &QCommands::count)
        .def("at", &QCommands::at)
        .def("add", &QCommands::add)
        .def("insert", &QCommands::insert)
        .def("clear", &cmds_clear)
        .def("remove", &QCommands::remove)
        .def("duplicate", &QCommands::duplicate)
        .def("move", &QCommands::move)
        .def("find", &cmds_find)
        .def("autoOrganize", &QCommands::autoOrganize);
}

int defs_type(const QDefinitions& d)
{
    return d.type();
}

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
void proj_setType(QProject& p, int type)
{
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
QSyntaxTextEditor* proj_states(const QProject& p, int i)
{
    return i < 0 || i >= p.statesCount() ? nullptr : p.states(i);
}

// Opening adds to what the project holds: another set of state documents,
// and unsaved edits lost.
bool proj_fromFile(
    QProject& p, const QString& path, unsigned int codepage, bool backup, bool fromBackup)
{
    if (!p.isEmpty())
        fail("a project can only be opened into an empty project");
    return p.open(path, codepage, backup, fromBackup);
}
void proj_toFile(QProject& p, const QString& path, bool utf8)
{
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

void registerProjectBindings(lua_State* L)
{
    luabind::module(L)[def("print", &lq_print), def("project", &lq_project_current),
        def("project", &lq_project), def("projectCount", &lq_projectCount),
        def("translate", &lq_translate), lqblendtarget(), lqtextdocument(), lqsprites(),
        lqspritepalette(), lqsprite(), lqtextelement(), lqparameter(), lqparametergroup(),
        lqhitbox(), lqhitboxes(), lqanimationframe(), lqanimation(), lqanimations(), lqcommand(),
        lqcommands(), lqdefinitions(), lqproject()];
}
