#include "script.h"

#include "lua_project.h"
#include "lua_qobject.h"
#include "lua_register.h"
#include "luabind_tq.h"

#include "app/intf.h"
#include "foundation/prompt.h"
#include "managers/scriptman.h"
#include "mugen/proj.h"
#include "mugen/spr.h"

#include <QCoreApplication>
#include <QPointer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <luabind/luabind.hpp>
#include <memory>
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

extern "C++" {
#include <lauxlib.h>
#include <lualib.h>
}

lua_State* __pL = nullptr;
void (*QScript::extraBindings)(lua_State* L) = nullptr;

namespace {

// The states open now, oldest first: a host may run a script while another
// one's call is still on the stack (a finaliser, a handler), and when the
// inner one ends, the outer one is again the state of the run.
std::vector<lua_State*>& openStates()
{
    static std::vector<lua_State*> states;
    return states;
}

std::string textAtTop(lua_State* L)
{
    return lq_error_text(L, lua_gettop(L) > 0 ? -1 : 0, "(error object is not a string)");
}

// The text of a failed load or run, whose error value stays at the top for
// errorMessage: a value with __tostring is replaced by the text it gave, so
// that its __tostring runs once for the run's report.
std::string takeTextAtTop(lua_State* L)
{
    const int type = lua_gettop(L) > 0 ? lua_type(L, -1) : LUA_TNONE;
    if (type == LUA_TNONE || type == LUA_TSTRING || type == LUA_TNUMBER)
        return textAtTop(L);
    // Not a text a __tostring could give: no zero byte in it.
    static const std::string none(1, '\0');
    const std::string text = lq_error_text(L, -1, none);
    if (text == none)
        return "(error object is not a string)";
    lua_pop(L, 1);
    lua_pushlstring(L, text.data(), text.size());
    return text;
}

// ---------------------------------------------------------------------------
// Scripts are source text. Lua 5.1 also loads precompiled chunks, whose
// code it does not check: a crafted one reads and writes outside the VM's
// stack. Every load of the host and of the script's own load functions goes
// through sourceRead, which refuses a chunk whose first byte starts the
// precompiled signature (Lua decides by that byte alone).

const char* const binaryRefused = "precompiled Lua chunks are refused: scripts are source text";

struct SourceReader {
    lua_Reader read;
    void* data;
    bool started = false;
};

const char* sourceRead(lua_State* L, void* data, size_t* size)
{
    auto* reader = static_cast<SourceReader*>(data);
    const char* piece = reader->read(L, reader->data, size);
    if (!reader->started && piece && *size > 0) {
        reader->started = true;
        if (piece[0] == LUA_SIGNATURE[0])
            luaL_error(L, "%s", binaryRefused);
    }
    return piece;
}

// lua_load through sourceRead.
int loadSource(lua_State* L, lua_Reader read, void* data, const char* chunkName)
{
    SourceReader reader{ read, data };
    return lua_load(L, &sourceRead, &reader, chunkName);
}

struct Buffer {
    const char* bytes;
    size_t size;
};

const char* bufferRead(lua_State*, void* data, size_t* size)
{
    auto* buffer = static_cast<Buffer*>(data);
    *size = buffer->size;
    buffer->size = 0;
    return *size ? buffer->bytes : nullptr;
}

int loadBuffer(lua_State* L, const char* bytes, size_t size, const char* chunkName)
{
    Buffer buffer{ bytes, size };
    return loadSource(L, &bufferRead, &buffer, chunkName);
}

// A file as luaL_loadfile reads it: a first line that starts with '#' is
// skipped (its line break kept, so that line numbers stay right), and a
// chunk name of '@' and the name, or "=stdin" for standard input (no name).
// On failure the message is pushed and the status returned.
int loadFile(lua_State* L, const char* name)
{
    std::FILE* file = name ? std::fopen(name, "rb") : stdin;
    const std::string chunkName = name ? std::string("@") + name : std::string("=stdin");
    const std::string shownName = name ? name : "stdin";
    if (!file) {
        lua_pushfstring(L, "cannot open %s: %s", shownName.c_str(), std::strerror(errno));
        return LUA_ERRFILE;
    }
    std::string bytes;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    if (name)
        std::fclose(file);
    if (failed) {
        lua_pushfstring(L, "cannot read %s", shownName.c_str());
        return LUA_ERRFILE;
    }
    size_t start = 0;
    size_t content = 0;
    if (!bytes.empty() && bytes[0] == '#') {
        start = bytes.find('\n');
        if (start == std::string::npos)
            start = bytes.size();
        content = start + 1;
    }
    // The line break kept before the content would hide its first byte from
    // the reader's check.
    if (content < bytes.size() && bytes[content] == LUA_SIGNATURE[0]) {
        lua_pushfstring(L, "%s: %s", shownName.c_str(), binaryRefused);
        return LUA_ERRSYNTAX;
    }
    return loadBuffer(L, bytes.data() + start, bytes.size() - start, chunkName.c_str());
}

// A name that holds a zero character would open the file named by its
// first part.
const char* checkedFileName(lua_State* L, int index)
{
    size_t length = 0;
    const char* name = luaL_optlstring(L, index, nullptr, &length);
    if (name && std::strlen(name) != length)
        luaL_argerror(L, index, "a file name must not hold a zero character");
    return name;
}

// The base library's functions, each as the library has it, loading source
// only.
int loadResult(lua_State* L, int status)
{
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int luaLoadstring(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const char* chunkName = luaL_optstring(L, 2, text);
    return loadResult(L, loadBuffer(L, text, length, chunkName));
}

int luaLoadfile(lua_State* L)
{
    const char* name = checkedFileName(L, 1);
    return loadResult(L, loadFile(L, name));
}

int luaDofile(lua_State* L)
{
    const char* name = checkedFileName(L, 1);
    const int top = lua_gettop(L);
    if (loadFile(L, name) != 0)
        lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - top;
}

// load's reader: the function at stack slot 1 gives the pieces; a piece
// that is no string fails the load, nil or an empty string ends it.
const char* functionRead(lua_State* L, void*, size_t* size)
{
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    // The piece stays in slot 3 until the next call replaces it.
    lua_replace(L, 3);
    return lua_tolstring(L, 3, size);
}

int luaLoad(lua_State* L)
{
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 3);
    return loadResult(L, loadSource(L, &functionRead, nullptr, chunkName));
}

// The io library's functions that open files by name.
int checkedIo(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TSTRING)
        checkedFileName(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void checkIoNames(lua_State* L)
{
    lua_getglobal(L, LUA_IOLIBNAME);
    for (const char* name : { "open", "lines", "input", "output" }) {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, &checkedIo, 1);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

// An error outside every protected call (a global lookup through a raising
// metatable, a finaliser that fails during an allocation of the host) would
// end the program; it fails the run instead. The message stays on the stack.
int failRun(lua_State* L)
{
    throw std::runtime_error(textAtTop(L));
}

void openLibraries(lua_State* L)
{
    const luaL_Reg libraries[] = {
        { "", &luaopen_base },
        { LUA_TABLIBNAME, &luaopen_table },
        { LUA_IOLIBNAME, &luaopen_io },
        { LUA_STRLIBNAME, &luaopen_string },
        { LUA_MATHLIBNAME, &luaopen_math },
    };
    for (const luaL_Reg& library : libraries) {
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    const luaL_Reg loaders[] = {
        { "loadstring", &luaLoadstring },
        { "loadfile", &luaLoadfile },
        { "dofile", &luaDofile },
        { "load", &luaLoad },
    };
    for (const luaL_Reg& loader : loaders) {
        lua_pushcfunction(L, loader.func);
        lua_setglobal(L, loader.name);
    }
    checkIoNames(L);
}

// Runs `f`; whatever it throws leaves as a std::exception.
template<class F> auto guarded(F f)
{
    try {
        return f();
    } catch (const std::exception&) {
        throw;
    } catch (...) {
        throw std::runtime_error("unknown failure");
    }
}

// Runs `f` with the open projects' sprite archives held (see
// QScriptChangeHold); whatever it throws leaves as a std::exception, after
// the archives were told.
template<class F> auto heldAndGuarded(F f)
{
    QScriptChangeHold hold;
    return guarded(f);
}

// What both hosts keep: the run's script, made when it is loaded.
template<class Host> class QScriptRun : public Host
{
public:
    QString errorMessage() const override
    {
        return m_script ? m_script->errorMessage() : QString();
    }

protected:
    void load(const QString& path)
    {
        m_script = std::make_unique<QScript>();
        m_script->fromFile(path);
    }

    std::unique_ptr<QScript> m_script;
};

class QToolScript : public QScriptRun<QToolScriptHost>
{
public:
    void run(const QString& path) override
    {
        heldAndGuarded([&] {
            load(path);
            luabind::call_function<void>(m_script->L, "main");
        });
    }
};

class QThrowScript : public QScriptRun<QThrowScriptHost>
{
public:
    void fromFile(const QString& path) override
    {
        heldAndGuarded([&] { load(path); });
    }
    QString makeThrow(const ThrowInfo& info) override
    {
        return heldAndGuarded([&] {
            if (!m_script)
                throw std::runtime_error("no throw script loaded");
            lua_State* L = m_script->L;
            luabind::object settings = luabind::newtable(L);
            settings["StateDef"] = info.stateDef;
            settings["P1AnimStart"] = info.p1AnimStart;
            settings["P1Anim"] = info.p1Anim;
            settings["P2Anim"] = info.p2Anim;
            settings["XVelocity"] = info.xVelocity;
            settings["YVelocity"] = info.yVelocity;
            settings["BindCount"] = int(info.binds.size());
            luabind::object binds = luabind::newtable(L);
            for (qsizetype i = 0; i < info.binds.size(); ++i) {
                luabind::object bind = luabind::newtable(L);
                bind["X"] = info.binds.at(i).x;
                bind["Y"] = info.binds.at(i).y;
                bind["SprPriority"] = info.binds.at(i).sprPriority;
                binds[int(i + 1)] = bind;
            }
            return QString(luabind::call_function<QString>(L, "makeThrow", settings, binds));
        });
    }
};

} // namespace

QScript::QScript()
    : L(luaL_newstate())
{
    if (!L)
        throw std::runtime_error("not enough memory for a Lua state");
    lua_atpanic(L, &failRun);
    openStates().push_back(L);
    try {
        lq_open_state(L, &openLibraries);
        register_classes(L);
        registerBindings();
    } catch (...) {
        close();
        throw;
    }
}

QScript::~QScript()
{
    close();
}

void QScript::close()
{
    auto& states = openStates();
    states.erase(std::remove(states.begin(), states.end(), L), states.end());
    if (__pL == L)
        __pL = states.empty() ? nullptr : states.back();
    lq_begin_close(L);
    lua_close(L);
}

void QScript::registerBindings()
{
    registerProjectBindings(L);
    if (extraBindings)
        extraBindings(L);
}

void QScript::fromFile(const QString& name)
{
    lua_pushstring(L, name.toLocal8Bit().constData());
    lua_setglobal(L, "_SCRIPT");
    if (!scriptMan)
        throw std::runtime_error("no scripts folder");
    const QByteArray path
        = (scriptMan->path() + QLatin1Char('/') + name + QStringLiteral(".lua")).toLocal8Bit();
    const lq_script_run run;
    if (loadFile(L, path.constData()) || lua_pcall(L, 0, LUA_MULTRET, 0))
        throw std::runtime_error(takeTextAtTop(L));
}

void QScript::fromString(const QString& code)
{
    fromBytes(code.toLocal8Bit());
}

void QScript::fromBytes(const QByteArray& bytes)
{
    const lq_script_run run;
    if (loadBuffer(L, bytes.constData(), size_t(bytes.size()), bytes.constData())
        || lua_pcall(L, 0, LUA_MULTRET, 0))
        throw std::runtime_error(takeTextAtTop(L));
}

QString QScript::errorMessage() const
{
    if (lua_gettop(L) < 1)
        return QString();
    const std::string text = lq_error_text(L, -1, std::string());
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

struct QScriptChangeHold::Holds {
    struct Held {
        QPointer<QSprites> archive;
        std::unique_ptr<QSprites::ChangeBracket> bracket;
    };
    std::vector<Held> held;
};

QScriptChangeHold::QScriptChangeHold()
    : d(std::make_unique<Holds>())
{
    if (!intf)
        return;
    for (int i = 0; i < intf->projectCount(); ++i)
        add(intf->project(i));
    add(intf->project(-1));
}

QScriptChangeHold::~QScriptChangeHold()
{
    // Last held, first closed. Each archive is asked anew whether it still
    // lives: the notice of one may reach code that deletes another.
    while (!d->held.empty()) {
        Holds::Held h = std::move(d->held.back());
        d->held.pop_back();
        if (!h.archive)
            h.bracket->dismiss();
        h.bracket.reset();
    }
}

void QScriptChangeHold::add(QProject* project)
{
    QSprites* archive = project ? project->sprites() : nullptr;
    if (!archive)
        return;
    for (const Holds::Held& h : d->held)
        if (h.archive == archive)
            return;
    // Groups nothing: the bracket of undo and redo.
    d->held.push_back({ archive, std::make_unique<QSprites::ChangeBracket>(archive) });
}

QToolScriptHost* makeToolScriptHost()
{
    return new QToolScript;
}

QThrowScriptHost* makeThrowScriptHost()
{
    return new QThrowScript;
}

bool runTemplateScript(QWidget* parent, const QString& script, QProject* project)
{
    std::unique_ptr<QScript> run;
    try {
        QScriptChangeHold hold;
        hold.add(project);
        run = std::make_unique<QScript>();
        run->fromFile(QStringLiteral("project/") + script);
        return luabind::call_function<bool>(run->L, "template", project);
    } catch (const std::exception& e) {
        const QString text = QString::fromLocal8Bit(e.what()) + QStringLiteral(" - ")
            + (run ? run->errorMessage() : QString());
        QPrompt::critical(parent,
            QCoreApplication::translate("QInterface", "Template script error"), text);
    } catch (...) {
        QPrompt::critical(parent,
            QCoreApplication::translate("QInterface", "Template script error"),
            QStringLiteral(" - ") + (run ? run->errorMessage() : QString()));
    }
    return false;
}
