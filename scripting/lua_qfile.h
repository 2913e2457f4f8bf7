#pragma once

// Files and folders for Lua: "File", "TemporaryFile", "Directory" and
// "FileInfo". Scripts may read, write and change any file the user may; the
// only guards are against a script's numbers (a read never allocates for
// more bytes than the file has left) and against lasting changes to the
// program (the working folder and the search paths a script sets are put
// back when its state closes).

#include "lua_qobject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryFile>

#include <memory>

luabind::scope lqfile();
luabind::scope lqtemporaryfile();
luabind::scope lqdir();
luabind::scope lqfileinfo();

namespace luabind {

// File information lists reach Lua as arrays of FileInfo copies; no bound
// function takes one from Lua.
template<> struct default_converter<QList<QFileInfo>> : native_converter_base<QList<QFileInfo>> {
    static int compute_score(lua_State*, int) { return -1; }
    QList<QFileInfo> from(lua_State*, int) { return {}; }
    void to(lua_State* L, const QList<QFileInfo>& list)
    {
        lua_createtable(L, int(list.size()), 0);
        for (qsizetype i = 0; i < list.size(); ++i) {
            luabind::detail::make_instance(L, std::make_unique<QFileInfo>(list.at(i)));
            lua_rawseti(L, -2, int(i + 1));
        }
    }
};
template<> struct default_converter<QList<QFileInfo> const&> : default_converter<QList<QFileInfo>> {
};
template<> struct default_converter<QList<QFileInfo> const> : default_converter<QList<QFileInfo>> {
};

} // namespace luabind
