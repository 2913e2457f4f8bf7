#include "script.h"

#include "lua_project.h"
#include "lua_qobject.h"
#include "lua_register.h"
#include "luabind_tq.h"

#include "foundation/prompt.h"
#include "managers/scriptman.h"
#include "mugen/proj.h"

#include <QCoreApplication>

#include <exception>
#include <luabind/luabind.hpp>
#include <memory>
#include <stdexcept>
#include <utility>

extern "C++" {
#include <lualib.h>
}

lua_State* __pL = nullptr;
void (*QScript::extraBindings)(lua_State* L) = nullptr;

namespace {

std::string textAtTop(lua_State* L)
{
    const char* text = lua_gettop(L) > 0 ? lua_tostring(L, -1) : nullptr;
    return text ? text : "(error object is not a string)";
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
        guarded([&] {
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
        guarded([&] { load(path); });
    }
    QString makeThrow(const ThrowInfo& info) override
    {
        return guarded([&] {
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
    try {
        openLibraries(L);
        luabind::open(L);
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
    if (__pL == L)
        __pL = nullptr;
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
    if (luaL_loadfile(L, path.constData()) || lua_pcall(L, 0, LUA_MULTRET, 0))
        throw std::runtime_error(textAtTop(L));
}

void QScript::fromString(const QString& code)
{
    fromBytes(code.toLocal8Bit());
}

void QScript::fromBytes(const QByteArray& bytes)
{
    if (luaL_loadstring(L, bytes.constData()) || lua_pcall(L, 0, LUA_MULTRET, 0))
        throw std::runtime_error(textAtTop(L));
}

QString QScript::errorMessage() const
{
    if (lua_gettop(L) < 1 || !lua_isstring(L, -1))
        return QString();
    return QString::fromLatin1(lua_tostring(L, -1));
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
