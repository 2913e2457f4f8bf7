// The life of a Lua state the host opens: the guard that tells every value
// the toolkit keeps whether its state is open, the close and the order of
// its finalisers, the replacements of the base library's newproxy and
// collectgarbage, the stand-in scripts see for the files' metatable, and the
// failures of calls from the toolkit, kept until a call of the script (on
// the thread that ran then) raises them.

#include "luabind_tq.h"

#include "foundation/msgs.h"
#include "lua_qobject.h"
#include "managers/scriptman.h"

#include <cstring>
#include <luabind/class.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/detail/operator_id.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/get_main_thread.hpp>
#include <luabind/make_function.hpp>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

// Whether a state is still open, shared by every value held from it.
struct lq_state_life {
    lua_State* main = nullptr;
    bool open = true;
    // The first failure caught in a call from the toolkit and not yet raised,
    // and how deep the script's calls were then: it is raised when the call
    // at that depth (the script's own call into the toolkit) returns.
    std::string pending;
    bool hasPending = false;
    int pendingDepth = 0;
    // The thread whose call raises the pending failure: the main thread,
    // or the coroutine that was running when it failed.
    lua_State* pendingThread = nullptr;
    // A failure with no script call running went to the script messages.
    bool reportedIdle = false;
    // The host began to close the state: its finalisers run, and nothing
    // new may start (lq_check_open).
    bool closing = false;
};

namespace {

using StateLife = lq_state_life;

// Kept in the registry of each state that needs it: everything the state's
// life keeps track of, one guard per state. A state the host made
// (lq_open_state) gets it before anything else with a finaliser, so that at
// lua_close, which finalises the newest first, it goes last, and the
// collector stays stopped for the whole close (runFinaliser), so that no
// collection step runs it earlier, inside another finaliser. Every other
// finaliser runs while the bindings, and what the hooks take down, live.
struct StateGuard {
    std::shared_ptr<StateLife> life;
    std::vector<std::function<void()>> hooks;
    // How to take apart what lua_close collected while the state closes, in
    // the order it was collected: luabind's classes and functions, then its
    // own tables (its class map, class ids, cast graph and class registry).
    // They stay until the last finaliser: the finalisers before it may still
    // make or call instances of the classes, call the functions, and push
    // values, which reads the tables.
    std::vector<std::function<void()>> kept;
};

char guardKey;

const char* const closingText = "the script is ending: nothing new can start now";

// The life of every state whose guard went: closed. Only a value the
// toolkit keeps, and in a state the host did not make a finaliser older
// than the guard, meet it; nothing is written to it.
std::shared_ptr<const StateLife> closedLife()
{
    static const std::shared_ptr<const StateLife> life = [] {
        auto closed = std::make_shared<StateLife>();
        closed->open = false;
        closed->closing = true;
        return std::shared_ptr<const StateLife>(std::move(closed));
    }();
    return life;
}

void runHooks(std::vector<std::function<void()>>& hooks)
{
    for (const auto& hook : hooks) {
        // A finaliser must not throw; a failing hook leaves the others to run.
        try {
            hook();
        } catch (...) {
        }
    }
    hooks.clear();
}

// Values made during the closing (what a finaliser read and dropped, or
// kept in a global) were not among those lua_close finalises: with the
// globals gone they are garbage, and a collection finalises them, no script
// code running any more. Only from the state's last finaliser.
void finaliseLateValues(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (;;) {
        lua_pushnil(L);
        if (!lua_next(L, -2))
            break;
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    lua_gc(L, LUA_GCRESTART, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
}

// Takes the luabind instance at `index` apart: what it holds goes (an object
// it owns is deleted), and without its metatable nothing finalises or uses
// it again.
void takeApartInstance(lua_State* L, int index, luabind::detail::object_rep* instance)
{
    if (index < 0)
        index = lua_gettop(L) + index + 1;
    instance->release_dependency_refs(L);
    instance->~object_rep();
    lua_pushnil(L);
    lua_setmetatable(L, index);
}

// Takes apart the instances made during the closing that something still
// reaches (a class's table, a handler's upvalue, a table of the registry, a
// coroutine's stack): lua_close frees their memory without finalising them.
// Every instance older than the closing was finalised already (its
// metatable is gone).
void finaliseReachedInstances(lua_State* L)
{
    if (!lua_checkstack(L, 12))
        return;
    const int top = lua_gettop(L);
    lua_newtable(L);
    const int seen = top + 1;
    lua_newtable(L);
    const int work = top + 2;
    lua_newtable(L);
    const int found = top + 3;
    int pending = 0;
    int instances = 0;
    // Queues the value at the top of the stack (and pops it) unless seen.
    const auto queue = [&] {
        const int type = lua_type(L, -1);
        if (type != LUA_TTABLE && type != LUA_TFUNCTION && type != LUA_TUSERDATA
            && type != LUA_TTHREAD) {
            lua_pop(L, 1);
            return;
        }
        lua_pushvalue(L, -1);
        lua_rawget(L, seen);
        const bool known = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (known) {
            lua_pop(L, 1);
            return;
        }
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, seen);
        lua_rawseti(L, work, ++pending);
    };
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    queue();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    queue();
    while (pending > 0) {
        lua_rawgeti(L, work, pending);
        lua_pushnil(L);
        lua_rawseti(L, work, pending--);
        const int value = lua_gettop(L);
        switch (lua_type(L, value)) {
        case LUA_TTABLE:
            lua_pushnil(L);
            while (lua_next(L, value)) {
                lua_pushvalue(L, -2);
                queue();
                queue();
            }
            if (lua_getmetatable(L, value))
                queue();
            break;
        case LUA_TFUNCTION:
            for (int i = 1; lua_getupvalue(L, value, i); ++i)
                queue();
            lua_getfenv(L, value);
            queue();
            break;
        case LUA_TUSERDATA:
            if (luabind::detail::get_instance(L, value)) {
                lua_pushvalue(L, value);
                lua_rawseti(L, found, ++instances);
            }
            if (lua_getmetatable(L, value))
                queue();
            lua_getfenv(L, value);
            queue();
            break;
        case LUA_TTHREAD: {
            // A coroutine's stack: each call's function and slots (locals
            // and temporaries alike), and what lies above the call it
            // stopped in.
            lua_State* thread = lua_tothread(L, value);
            if (thread == L)
                break;
            lua_Debug ar;
            for (int level = 0; lua_getstack(thread, level, &ar); ++level) {
                if (!lua_checkstack(thread, 2))
                    break;
                if (lua_getinfo(thread, "f", &ar)) {
                    lua_xmove(thread, L, 1);
                    queue();
                }
                for (int slot = 1; lua_getlocal(thread, &ar, slot); ++slot) {
                    lua_xmove(thread, L, 1);
                    queue();
                }
            }
            const int size = lua_gettop(thread);
            for (int i = 1; i <= size && lua_checkstack(thread, 1); ++i) {
                lua_pushvalue(thread, i);
                lua_xmove(thread, L, 1);
                queue();
            }
            break;
        }
        }
        lua_settop(L, value - 1);
    }
    for (int i = 1; i <= instances; ++i) {
        lua_rawgeti(L, found, i);
        takeApartInstance(
            L, -1, static_cast<luabind::detail::object_rep*>(lua_touserdata(L, -1)));
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

// The state's last finaliser: the hooks, then (in a state the host closes)
// the values made during the closing, then what lua_close kept. The guard
// stays the state's to its end, so that what runs meanwhile finds this
// state closed.
int closeGuard(lua_State* L)
{
    auto* guard = static_cast<StateGuard*>(lua_touserdata(L, 1));
    guard->life->open = false;
    runHooks(guard->hooks);
    if (guard->life->closing) {
        finaliseReachedInstances(L);
        finaliseLateValues(L);
    }
    for (const auto& takeApart : guard->kept)
        takeApart();
    guard->kept.clear();
    lua_pushlightuserdata(L, &guardKey);
    lua_pushboolean(L, 0);
    lua_rawset(L, LUA_REGISTRYINDEX);
    guard->~StateGuard();
    return 0;
}

// The guard of the state of `L`, made at the first call; null once its
// finaliser ran.
StateGuard* guardOf(lua_State* L)
{
    lua_pushlightuserdata(L, &guardKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool closed = lua_isboolean(L, -1);
    auto* guard = static_cast<StateGuard*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (closed)
        return nullptr;
    if (guard)
        return guard;

    lua_State* main = lq_main_thread(L);
    void* storage = lua_newuserdata(L, sizeof(StateGuard));
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &closeGuard);
    lua_setfield(L, -2, "__gc");
    guard = new (storage) StateGuard;
    guard->life = std::make_shared<StateLife>();
    guard->life->main = main;
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &guardKey);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return guard;
}

std::shared_ptr<const StateLife> lifeOf(lua_State* L)
{
    const StateGuard* guard = guardOf(L);
    return guard ? guard->life : closedLife();
}

// The state began to close, or its guard went.
bool closingNow(lua_State* L)
{
    const StateGuard* guard = guardOf(L);
    return !guard || guard->life->closing || !guard->life->open;
}

} // namespace

void lq_at_close(lua_State* L, std::function<void()> hook)
{
    StateGuard* guard = guardOf(L);
    if (guard && guard->life->open) {
        guard->hooks.push_back(std::move(hook));
        return;
    }
    // The state's hooks ran already: this one runs now.
    try {
        hook();
    } catch (...) {
    }
}

lq_state_token::lq_state_token(lua_State* L)
    : m_life(lifeOf(L))
{
}

bool lq_state_token::callable() const
{
    return m_life && m_life->open && !lq_finalising();
}

lua_State* lq_state_token::state() const
{
    return m_life && m_life->open ? m_life->main : nullptr;
}

namespace {

// How many calls are active on the stack of `L`.
int callDepth(lua_State* L)
{
    lua_Debug ar;
    int depth = 0;
    while (lua_getstack(L, depth, &ar))
        ++depth;
    return depth;
}

// The C functions of the coroutine library that run a coroutine: while one
// runs, its caller's innermost call is coroutine.resume (the coroutine its
// first argument) or the function coroutine.wrap made (the coroutine its
// first upvalue). Learnt from the first state the host opens.
lua_CFunction resumeFunction = nullptr;
lua_CFunction wrappedFunction = nullptr;

void learnCoroutineFunctions(lua_State* L)
{
    if (resumeFunction)
        return;
    const int top = lua_gettop(L);
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "resume");
        resumeFunction = lua_tocfunction(L, -1);
        lua_getfield(L, -2, "wrap");
        // wrap takes only a Lua function.
        if (luaL_loadstring(L, "") == 0 && lua_pcall(L, 1, 1, 0) == 0)
            wrappedFunction = lua_tocfunction(L, -1);
    }
    lua_settop(L, top);
}

// The thread the script runs on now: the main thread, or the coroutine it
// resumed, or the one that coroutine resumed in turn.
lua_State* runningThread(lua_State* main)
{
    lua_State* thread = main;
    for (;;) {
        lua_Debug ar;
        if (!lua_checkstack(thread, 2) || !lua_getstack(thread, 0, &ar)
            || !lua_getinfo(thread, "f", &ar))
            return thread;
        lua_State* resumed = nullptr;
        const lua_CFunction f = lua_tocfunction(thread, -1);
        if (f && f == resumeFunction) {
            if (lua_getlocal(thread, &ar, 1)) {
                resumed = lua_tothread(thread, -1);
                lua_pop(thread, 1);
            }
        } else if (f && f == wrappedFunction) {
            if (lua_getupvalue(thread, -1, 1)) {
                resumed = lua_tothread(thread, -1);
                lua_pop(thread, 1);
            }
        }
        lua_pop(thread, 1);
        if (!resumed || resumed == thread || lua_status(resumed) != 0)
            return thread;
        thread = resumed;
    }
}

void reportText(const std::string& message)
{
    QScriptManager::scriptMsgs.add(
        QMsgError, QString::fromLatin1(message.data(), qsizetype(message.size())), -1, 0);
}

void reportIdle(StateLife& life, const std::string& message)
{
    if (life.reportedIdle)
        return;
    life.reportedIdle = true;
    reportText(message);
}

// The return hook of a thread with a pending failure: when the script's call
// that was running as it failed returns (or one further out, if an error
// unwound that one), the failure is raised there as a Lua error, as if that
// call had raised it. Calls nested deeper (other handlers, layouts) pass. In
// a coroutine the coroutine fails, and its resume answers the failure.
void raiseOnReturn(lua_State* L, lua_Debug* ar)
{
    if (ar->event != LUA_HOOKRET)
        return;
    StateGuard* guard = guardOf(L);
    if (!guard || !guard->life->hasPending || guard->life->pendingThread != L) {
        lua_sethook(L, nullptr, 0, 0);
        return;
    }
    StateLife& life = *guard->life;
    if (lq_finalising() || callDepth(L) > life.pendingDepth)
        return;
    lua_sethook(L, nullptr, 0, 0);
    const std::string message = std::move(life.pending);
    life.pending.clear();
    life.hasPending = false;
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
}

// Keeps a failure as lq_keep_error does, the innermost `ownFrames` calls of
// the running thread being none of the script's.
void keepError(lua_State* L, const std::string& message, int ownFrames);

// Runs the finaliser at `function` with the value at `value` as a script
// call: the bindings deferring deletions meanwhile, its failure kept as a
// handler's is, never raised at the allocation that started the collection.
void runFinaliser(lua_State* L, int function, int value)
{
    // Past the state's own finaliser the bindings are gone: what the
    // script would run then is dropped.
    const StateGuard* guard = guardOf(L);
    if (!guard || !guard->life->open)
        return;
    // Lua lets a collection step run at a finaliser's allocations. While the
    // state closes, one would run the finalisers still due (luabind's tables
    // and the state's own among them) inside this one; Lua sets the
    // collector's threshold anew for every finaliser, so it stops here.
    if (guard->life->closing)
        lua_gc(L, LUA_GCSTOP, 0);
    lq_script_call inCall;
    lq_finaliser_running finaliser;
    const lq_toolkit_working anyWork(lq_every_window);
    lua_pushvalue(L, function);
    lua_pushvalue(L, value);
    if (lua_pcall(L, 1, 0, 0) != 0) {
        const std::string text = lq_error_text(L, -1, "(error object is not a string)");
        lua_pop(L, 1);
        // The calls the collection interrupted raise it; the finaliser's
        // own frame is no call of the script's.
        keepError(L, text, 1);
    }
}

// newproxy(true) gives a script a userdata with a metatable of its own, whose
// __gc the script writes whenever it likes, so no finaliser of ours could be
// put there; Lua's files share a metatable whose __gc (the io library's, which
// closes the file) a script could replace as well, with a function that
// then runs outside every rule, also after the bindings went. Both hand out
// a stand-in instead: the script reads and writes the stand-in (getmetatable
// answers it), every field but __gc reaches the real metatable too, and a
// __gc written there stays in the stand-in. A proxy's real __gc runs the
// script's one as a finaliser; the files' stays the io library's.

// __newindex of a stand-in: upvalue 1 its fields, upvalue 2 the real
// metatable.
int writeStandIn(lua_State* L)
{
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, lua_upvalueindex(1));
    const bool gc = lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "__gc") == 0;
    if (!gc) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_rawset(L, lua_upvalueindex(2));
    }
    return 0;
}

// Gives the metatable at `real` (an absolute index) a stand-in whose fields
// start as the real metatable's, and pushes the table of the stand-in's
// fields.
void standIn(lua_State* L, int real)
{
    lua_newtable(L); // the stand-in
    const int stand = lua_gettop(L);
    lua_newtable(L); // its fields
    const int fields = stand + 1;
    lua_pushnil(L);
    while (lua_next(L, real)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, fields);
    }
    lua_createtable(L, 0, 2); // the stand-in's metatable
    lua_pushvalue(L, fields);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, fields);
    lua_pushvalue(L, real);
    lua_pushcclosure(L, &writeStandIn, 2);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, stand);
    lua_pushvalue(L, stand);
    lua_setfield(L, real, "__metatable");
    lua_remove(L, stand);
}

// The real __gc of a proxy: upvalue 1 the stand-in's fields.
int finaliseProxy(lua_State* L)
{
    lua_settop(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "__gc");
    if (!lua_isnil(L, 2))
        runFinaliser(L, 2, 1);
    return 0;
}

// newproxy: upvalue 1 the base library's.
int newProxy(lua_State* L)
{
    lua_settop(L, 1);
    const bool fresh = lua_isboolean(L, 1) && lua_toboolean(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1); // 2: the proxy
    if (!fresh || !lua_getmetatable(L, 2))
        return 1;
    standIn(L, 3); // 3: the real metatable, 4: the stand-in's fields
    lua_pushcclosure(L, &finaliseProxy, 1);
    lua_setfield(L, 3, "__gc");
    lua_settop(L, 2);
    return 1;
}

// The files' metatable is its own __index in the io library: a stand-in
// would hand the script the real one there. Their methods move to a table
// of their own first.
void guardFiles(lua_State* L)
{
    const int top = lua_gettop(L);
    luaL_getmetatable(L, "FILE*");
    if (lua_istable(L, -1)) {
        const int real = lua_gettop(L);
        lua_newtable(L);
        lua_pushnil(L);
        while (lua_next(L, real)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, real + 1);
        }
        lua_pushnil(L);
        lua_setfield(L, real + 1, "__index");
        lua_setfield(L, real, "__index");
        standIn(L, real);
    }
    lua_settop(L, top);
}

// A global function that must start nothing once the state begins to close:
// upvalue 1 the function it stands for, upvalue 2 what it answers then (nil:
// it raises). collectgarbage answers 0: once the state closes, a collection
// would run the finalisers still due, the state's own among them, inside the
// one that asked (and Lua's, run there, does not return), and the closing
// finalises everything anyway. luabind's classes and descriptions of classes
// raise: nothing made at the close would be finalised.
int callWhileOpen(lua_State* L)
{
    if (closingNow(L)) {
        if (lua_isnil(L, lua_upvalueindex(2)))
            return luaL_error(L, "%s", closingText);
        lua_pushvalue(L, lua_upvalueindex(2));
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Puts `replacement` in place of the global function `name`, which it gets
// as its upvalue 1, before the `extra` values on top of the stack (taken).
void replaceGlobal(lua_State* L, const char* name, lua_CFunction replacement, int extra = 0)
{
    lua_getglobal(L, name);
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 1 + extra);
        return;
    }
    lua_insert(L, -1 - extra);
    lua_pushcclosure(L, replacement, 1 + extra);
    lua_setglobal(L, name);
}

// Whether the collection running this finaliser started at an allocation of
// a binding's: the function below the finaliser is one of luabind's.
bool collectedInBinding(lua_State* L)
{
    lua_Debug ar;
    if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "f", &ar))
        return false;
    const bool binding = lua_iscfunction(L, -1) && luabind::detail::is_luabind_function(L, -1);
    lua_pop(L, 1);
    return binding;
}

// The finaliser of every luabind instance (luabind's destroy_instance, with
// its class's __finalize run as above): the instance is taken apart also
// when __finalize fails.
int finaliseInstance(lua_State* L)
{
    auto* instance = static_cast<luabind::detail::object_rep*>(lua_touserdata(L, 1));
    if (!instance)
        return 0;
    if (lua_checkstack(L, 4)) {
        lua_pushcfunction(L, [](lua_State* S) {
            lua_pushliteral(S, "__finalize");
            lua_gettable(S, 1);
            if (lua_isnil(S, -1))
                return 0;
            lua_pushvalue(S, 1);
            lua_call(S, 1, 0);
            return 0;
        });
        runFinaliser(L, lua_gettop(L), 1);
        lua_pop(L, 1);
    }
    std::optional<lq_collected_in_binding> inBinding;
    if (lua_checkstack(L, 2) && collectedInBinding(L))
        inBinding.emplace();
    takeApartInstance(L, 1, instance);
    return 0;
}

// What the userdata of luabind's classes, functions and tables hold, and how
// each is taken apart.
luabind::detail::class_rep* classIn(void* storage)
{
    return static_cast<luabind::detail::class_rep*>(storage);
}

void takeApart(luabind::detail::class_rep* held)
{
    held->~class_rep();
}

luabind::detail::function_object* functionIn(void* storage)
{
    return *static_cast<luabind::detail::function_object**>(storage);
}

void takeApart(luabind::detail::function_object* held)
{
    delete held;
}

template<class T> T* tableIn(void* storage)
{
    return static_cast<T*>(storage);
}

template<class T> void takeApart(T* held)
{
    held->~T();
}

// The finaliser of luabind's classes, functions and tables (luabind's own
// take them apart at once). lua_close finalises the newest first, whatever
// still reaches them, so a class or function made after a value (a host's
// later registration) would be gone when that value's finaliser makes or
// calls it, and luabind's tables, made when the state opened, go before
// what the finalisers still due do: a finaliser older than them, or a value
// pushed meanwhile, reads them. While the state closes, all of them stay
// until the state's last finaliser.
template<class T, T* (*heldIn)(void*)> int finaliseKept(lua_State* L)
{
    void* storage = lua_touserdata(L, 1);
    T* held = storage ? heldIn(storage) : nullptr;
    if (!held)
        return 0;
    StateGuard* guard = guardOf(L);
    if (guard && guard->life->open && guard->life->closing) {
        guard->kept.push_back([held] { takeApart(held); });
        return 0;
    }
    takeApart(held);
    return 0;
}

int unusedFunction()
{
    return 0;
}

// luabind keeps its functions' metatable under a key of its own: reach it
// through a function it makes.
void setFunctionFinaliser(lua_State* L)
{
    const int top = lua_gettop(L);
    luabind::object probe = luabind::make_function(L, &unusedFunction);
    probe.push(L);
    if (lua_getupvalue(L, -1, 1) && lua_getmetatable(L, -1)) {
        lua_CFunction finaliser = &finaliseKept<luabind::detail::function_object, &functionIn>;
        lua_pushcfunction(L, finaliser);
        lua_setfield(L, -2, "__gc");
    }
    lua_settop(L, top);
}

// luabind keeps its tables in the registry, each a userdata under a key of
// its own with a metatable of its own.
template<class T> void keepTable(lua_State* L, void* key)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    if (lua_getmetatable(L, -1)) {
        lua_pushcfunction(L, (&finaliseKept<T, &tableIn<T>>));
        lua_setfield(L, -2, "__gc");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void setFinaliser(lua_State* L, int metatableRef, lua_CFunction finaliser)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatableRef);
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, finaliser);
        lua_setfield(L, -2, "__gc");
    }
    lua_pop(L, 1);
}

// luabind's operators of its instances (which look a class's own operator
// up, or give the equality and the text of an instance whose class has none)
// are plain C functions that read the instance's object: a value whose object
// is gone throws there, with no binding's guard around, and the exception
// crossing Lua leaves an error value that is no text ("error object is not a
// string"). Each runs wrapped instead, with luabind's upvalues where luabind
// put them and the operation after them, and such a failure raises what a
// member of the value raises.
int guardedOperator(lua_State* L)
{
    int last = 1;
    while (lua_type(L, lua_upvalueindex(last + 1)) != LUA_TNONE)
        ++last;
    const lua_CFunction operation
        = *static_cast<lua_CFunction*>(lua_touserdata(L, lua_upvalueindex(last)));
    try {
        // luabind looks a class's own operator up on either value, and
        // without one reads the first value as an instance: a plain value
        // first (nil + an object, 1 - an object) would fail its assertion.
        if (!luabind::detail::get_instance(L, 1) && luabind::detail::get_instance(L, 2)) {
            lua_pushvalue(L, lua_upvalueindex(1));
            lua_gettable(L, 2);
            const bool defined = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (!defined) {
                lua_pushfstring(L, "no %s operator for a %s and an object",
                    lua_tostring(L, lua_upvalueindex(1)), luaL_typename(L, 1));
                return lua_error(L);
            }
        }
        return operation(L);
    } catch (const std::exception&) {
        luabind::detail::handle_exception_aux(L);
    }
    return lua_error(L);
}

void guardOperators(lua_State* L)
{
    using namespace luabind::detail;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, class_registry::get_registry(L)->cpp_instance());
    const int metatable = lua_gettop(L);
    for (int op = 0; op < number_of_operators && lua_istable(L, metatable); ++op) {
        lua_pushstring(L, get_operator_name(op));
        lua_rawget(L, metatable);
        const lua_CFunction operation = lua_tocfunction(L, -1);
        if (operation) {
            const int closure = lua_gettop(L);
            int upvalues = 0;
            while (lua_getupvalue(L, closure, upvalues + 1))
                ++upvalues;
            *static_cast<lua_CFunction*>(lua_newuserdata(L, sizeof(lua_CFunction))) = operation;
            lua_pushcclosure(L, &guardedOperator, upvalues + 1);
            lua_pushstring(L, get_operator_name(op));
            lua_insert(L, -2);
            lua_rawset(L, metatable);
        }
        lua_settop(L, metatable);
    }
    lua_settop(L, top);
}

} // namespace

void lq_open_state(lua_State* L, void (*openLibraries)(lua_State*))
{
    // The guard first, so that it is finalised last.
    guardOf(L);
    openLibraries(L);
    guardFiles(L);
    luabind::open(L);
    guardOperators(L);
    using namespace luabind::detail;
    keepTable<class_registry>(L, &classes_tag);
    keepTable<class_id_map>(L, &classid_map_tag);
    keepTable<cast_graph>(L, &cast_graph_tag);
    keepTable<class_map>(L, &class_map_tag);
    luabind::detail::class_registry* registry = luabind::detail::class_registry::get_registry(L);
    setFinaliser(L, registry->cpp_instance(), &finaliseInstance);
    setFinaliser(L, registry->lua_instance(), &finaliseInstance);
    const lua_CFunction finaliseClass = &finaliseKept<luabind::detail::class_rep, &classIn>;
    setFinaliser(L, registry->cpp_class(), finaliseClass);
    setFinaliser(L, registry->lua_class(), finaliseClass);
    setFunctionFinaliser(L);
    replaceGlobal(L, "newproxy", &newProxy);
    lua_pushinteger(L, 0);
    replaceGlobal(L, "collectgarbage", &callWhileOpen, 1);
    learnCoroutineFunctions(L);
}

void lq_begin_close(lua_State* L)
{
    if (StateGuard* guard = guardOf(L))
        guard->life->closing = true;
    // No collection step may run the finalisers still due inside one that
    // runs (lua_close runs them all, in order).
    lua_gc(L, LUA_GCSTOP, 0);
}

void lq_check_open(lua_State* L)
{
    if (closingNow(L))
        throw std::runtime_error(closingText);
}

void lq_only_while_open(lua_State* L, const char* name)
{
    lua_pushnil(L);
    replaceGlobal(L, name, &callWhileOpen, 1);
}

void lq_keep_error(lua_State* L, const std::string& message)
{
    keepError(L, message, 0);
}

namespace {

void keepError(lua_State* L, const std::string& message, int ownFrames)
{
    StateGuard* guard = guardOf(L);
    if (!guard) {
        // Past the state's last finaliser: nothing of the script runs, and
        // no call is left to raise it.
        reportText(message);
        return;
    }
    StateLife& life = *guard->life;
    if (!life.open || life.closing || !life.main) {
        // A finaliser of the closing: no script call is left to raise it.
        reportIdle(life, message);
        return;
    }
    lua_State* running = runningThread(life.main);
    const int depth = callDepth(running) - (running == L ? ownFrames : 0);
    if (depth == 0) {
        // No script call is running that could raise it: the script
        // messages show it, the first time only, as print would.
        reportIdle(life, message);
        return;
    }
    if (life.hasPending)
        return;
    life.pending = message;
    life.hasPending = true;
    life.pendingDepth = depth;
    life.pendingThread = running;
    // A binding that raises the failure itself (lq_raise_pending) leaves
    // nothing for the hook, which then goes.
    lua_sethook(running, &raiseOnReturn, LUA_MASKRET, 0);
}

} // namespace

bool lq_has_pending(lua_State* L)
{
    const StateGuard* guard = guardOf(L);
    return guard && guard->life->hasPending;
}

void lq_raise_pending(lua_State* L)
{
    StateGuard* guard = guardOf(L);
    if (!guard || !guard->life->hasPending)
        return;
    StateLife& life = *guard->life;
    std::string message = std::move(life.pending);
    life.pending.clear();
    life.hasPending = false;
    throw lq_script_error(message);
}


struct QLuaHeldValue::Ref {
    std::shared_ptr<const StateLife> life;
    int ref = LUA_NOREF;

    ~Ref()
    {
        if (life->open)
            luaL_unref(life->main, LUA_REGISTRYINDEX, ref);
    }
};

QLuaHeldValue::QLuaHeldValue(lua_State* L, int index)
    : d(std::make_shared<Ref>())
{
    d->life = lifeOf(L);
    lua_pushvalue(L, index);
    d->ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

bool QLuaHeldValue::isAlive() const
{
    return d && d->life->open;
}

lua_State* QLuaHeldValue::state() const
{
    return isAlive() ? d->life->main : nullptr;
}

void QLuaHeldValue::push(lua_State* L) const
{
    if (isAlive() && lq_main_thread(L) == d->life->main)
        lua_rawgeti(L, LUA_REGISTRYINDEX, d->ref);
    else
        lua_pushnil(L);
}

lua_State* lq_main_thread(lua_State* L)
{
    try {
        return luabind::get_main_thread(L);
    } catch (const std::runtime_error&) {
        // A state without luabind: the caller's thread stands for it.
        return L;
    }
}
