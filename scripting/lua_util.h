#pragma once

// "Util", the byte-table codec of scripts (integers and IEEE 754 numbers read
// from and written into byte tables, and a dump of a table), and "RegExp",
// the toolkit's regular expressions.

#include "lua_binding.h"

// The class that holds the functions of "Util"; it has no instances.
class QUtil
{
};

luabind::scope lqutil();
luabind::scope lqregexp();

// The dump of `showBytes`: each byte in `base` (2 to 36, else 10), at least
// two lowercase digits, followed by `separator`; `lineEnd` after every
// `perLine` bytes when `perLine` is above 0.
QString lqutil_showBytes(const QByteArray& bytes, int base, int perLine, const QString& separator,
    const QString& lineEnd);
