/*
 * Gives a Lua state its GUI classes and the global helpers for text, bytes, bits and colours. The
 * helpers are plain functions that keep nothing between calls; register_classes binds them
 * together with the classes in one luabind module. It needs a state in which luabind is already
 * open, and its steps depend on their order.
 */
#include "lua_register.h"

#include "lua_qbutton.h"
#include "lua_qdialog.h"
#include "lua_qevent.h"
#include "lua_qfile.h"
#include "lua_qlayout.h"
#include "lua_qlist.h"
#include "lua_qobject.h"
#include "lua_qpainter.h"
#include "lua_qrect.h"
#include "lua_qslider.h"
#include "lua_qslot.h"
#include "lua_qspin.h"
#include "lua_qtextedit.h"
#include "lua_qtimer.h"
#include "lua_util.h"
#include "script.h"

#include <QRgb>

#include <luabind/class_info.hpp>

namespace {

// Bytes up to the first zero, one Latin-1 character each.
QString toString(const QByteArray& bytes)
{
    // The bytes "ab", zero, "cd" give "ab"; without a zero, indexOf answers -1 and the full size
    // is used.
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromLatin1(bytes.constData(), zero < 0 ? bytes.size() : zero);
}

QByteArray toBase64(const QByteArray& bytes)
{
    return bytes.toBase64();
}

// Qt skips characters outside the Base64 alphabet instead of failing, so malformed text still
// gives some bytes. The result may hold zeros, at which toString would cut it.
QByteArray fromBase64(const QByteArray& bytes)
{
    return QByteArray::fromBase64(bytes);
}

// Characters beyond Latin-1 become "?".
QByteArray fromString(const QString& text)
{
    return text.toLatin1();
}

// 32-bit patterns: a colour such as 0xff000000 as well as a negative
// result of an earlier call.
int my_and(unsigned int a, unsigned int b)
{
    // The bits survive the signed result, only their reading changes: 0xff000000 and 0xffffffff
    // give -16777216.
    return int(a & b);
}

int my_or(unsigned int a, unsigned int b)
{
    return int(a | b);
}

int my_xor(unsigned int a, unsigned int b)
{
    return int(a ^ b);
}

// Colour values are unsigned 32-bit numbers: an opaque colour is 4278190080
// or more.
unsigned int lq_rgb(int r, int g, int b)
{
    // Alpha is set to 255 and each part keeps only its low 8 bits: (255, 0, 0) gives 0xffff0000,
    // while a red of 256 becomes 0.
    return qRgb(r, g, b);
}

unsigned int lq_rgba(int r, int g, int b, int a)
{
    return qRgba(r, g, b, a);
}

int lq_red(unsigned int c)
{
    // Takes bits 16 to 23: 0xff336699 gives 0x33, which is 51.
    return qRed(c);
}

int lq_green(unsigned int c)
{
    return qGreen(c);
}

int lq_blue(unsigned int c)
{
    return qBlue(c);
}

int lq_alpha(unsigned int c)
{
    // A colour written without its top byte, such as 0x336699, has alpha 0 and so is fully
    // transparent.
    return qAlpha(c);
}

} // namespace

void register_classes(lua_State* L)
{
    using luabind::def;
    // Each call overwrites this global, so it names the state registered last.
    __pL = L;
    lq_watch_deliveries();
    lq_keep_activation_switches();
    lq_cap_window_sizes();
    lq_keep_modal_list();
    // Has to come before the loop below: lq_only_while_open leaves a global alone unless it is
    // already a C function, so names not yet bound would stay unwrapped.
    luabind::bind_class_info(L);
    // luabind's classes and descriptions of classes, made only while the
    // state is open: nothing made at its close would be finalised.
    for (const char* name : { "class", "class_info", "class_names" })
        lq_only_while_open(L, name);
    // The commas chain everything into one scope, registered in the order written, and a module
    // without a name puts it among the globals. A new class belongs after its base.
    luabind::module(L)[lqobject(), lqwidget(), lqevent(), lqinputevent(), lqkeyevent(),
        lqmouseevent(), lqpaintevent(), lqtimerevent(), lqwheelevent(), lqresizeevent(),
        lqshowevent(), lqhideevent(), lqdialog(), lqframe(), lqgroupbox(), lqwizardpage(),
        lqwizard(), lqpoint(), lqline(), lqpen(), lqrect(), lqsize(), lqcolor(), lqbrush(),
        lqfont(), lqmargins(), lqlayout(), lqstatckedlayout(), lqformlayout(), lqgridlayout(),
        lqboxlayout(), lqvboxlayout(), lqhboxlayout(), lqspaceritem(), lqlabel(),
        lqabstractscrollarea(), lqtextedit(), lqplaintextedit(), lqlineedit(), lqabstractbutton(),
        lqcheckbox(), lqpushbutton(), lqradionbutton(), lqbuttongroup(), lqkeysequence(),
        lqcombobox(), lqlistwidgetitem(), lqlistwidget(), lqtreewidgetitem(), lqtreewidget(),
        lqtablewidgetitem(), lqtablewidget(), lqtablewidgetselectionrange(), lqabstractspinbox(),
        lqspinbox(), lqdoublespinbox(), lqdate(), lqtime(), lqdatetime(), lqtimer(), lqpainter(),
        lqimage(), lqabstractslider(), lqslider(), lqscrollbar(), lqprogressbar(),
        lqprogressdialog(), lqregexp(), lqfile(), lqtemporaryfile(), lqdir(), lqfileinfo(),
        lqutil(), lqvariant_wrapper(), lqslot_globals(),
        def("toString", &toString), def("toBase64", &toBase64), def("fromBase64", &fromBase64),
        def("fromString", &fromString), def("bit_and", &my_and), def("bit_or", &my_or),
        def("bit_xor", &my_xor), def("rgb", &lq_rgb), def("rgba", &lq_rgba), def("red", &lq_red),
        def("green", &lq_green), def("blue", &lq_blue), def("alpha", &lq_alpha)];
}
