// Proves the scripting stack: Lua 5.1 compiled as C++ (a Lua error unwinds
// C++ frames as an exception) and luabind built against it.
#include <luabind/class.hpp>
#include <luabind/function.hpp>
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

extern "C++" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <QTest>

#include <memory>
#include <string>

namespace {

// Checks how errors and virtual calls cross between Lua and C++. Each test opens a state of its
// own, which is closed when the test leaves its scope, also after a failed check. One test raises
// an error inside a C function and counts destructors, one lets a Lua class override a C++
// virtual, and one catches a Lua error as a C++ exception.
struct LuaState {
    lua_State* L = luaL_newstate();
    LuaState() { luaL_openlibs(L); }
    ~LuaState() { lua_close(L); }
};

// Shared by all guards, so the test sets it to 0 before it raises the error.
int guardsDestroyed = 0;

struct Guard {
    ~Guard() { ++guardsDestroyed; }
};

int raiseUnderGuard(lua_State* L)
{
    Guard guard;
    // luaL_error does not return; the return merely satisfies the signature.
    return luaL_error(L, "raised with a guard alive");
}

class Base
{
public:
    virtual ~Base() = default;
    virtual std::string name() const { return "base"; }
    int value = 7;
};

// Lets a Lua class override name(): C++ calls reach the Lua function.
class BaseWrapper : public Base, public luabind::wrap_base
{
public:
    // Looks the method up on the Lua object, so C++ code holding a Base reference reaches the
    // script's function.
    std::string name() const override { return luabind::call_member<std::string>(this, "name"); }
    // The qualified call skips virtual dispatch. A plain self->name() would come back to the Lua
    // lookup above and never end for a class without its own name().
    static std::string defaultName(const Base* self) { return self->Base::name(); }
};

std::string callName(const Base& b)
{
    return b.name();
}

} // namespace

class TestLuabind : public QObject
{
    Q_OBJECT
private slots:
    void luaErrorRunsCppDestructors();
    void luaClassOverridesBoundVirtual();
    void luaErrorReachesCppAsException();
};

void TestLuabind::luaErrorRunsCppDestructors()
{
    LuaState s;
    guardsDestroyed = 0;
    lua_pushcfunction(s.L, raiseUnderGuard);
    QCOMPARE(lua_pcall(s.L, 0, 0, 0), LUA_ERRRUN);
    // A jump past the frame would leave this at 0; 1 proves the stack was unwound, and only once.
    QCOMPARE(guardsDestroyed, 1);
    QVERIFY(std::string(lua_tostring(s.L, -1)).find("raised with a guard alive") != std::string::npos);
}

void TestLuabind::luaClassOverridesBoundVirtual()
{
    LuaState s;
    luabind::open(s.L);
    luabind::module(s.L)[luabind::class_<Base, BaseWrapper>("Base")
                             .def(luabind::constructor<>())
                             .def("name", &Base::name, &BaseWrapper::defaultName)
                             .def_readwrite("value", &Base::value),
                         luabind::def("callName", &callName)];
    const char* script = "class 'Derived' (Base)\n"
                         "function Derived:__init() Base.__init(self) self.value = 42 end\n"
                         "function Derived:name() return 'derived ' .. self.value end\n"
                         "obj = Derived()\n"
                         "viaCpp = callName(obj)\n"
                         "plain = callName(Base())\n";
    QCOMPARE(luaL_dostring(s.L, script), 0);
    luabind::object globals = luabind::globals(s.L);
    QCOMPARE(luabind::object_cast<std::string>(globals["viaCpp"]), std::string("derived 42"));
    QCOMPARE(luabind::object_cast<std::string>(globals["plain"]), std::string("base"));

    Base* obj = luabind::object_cast<Base*>(globals["obj"]);
    QVERIFY(obj);
    QCOMPARE(obj->name(), std::string("derived 42"));
}

void TestLuabind::luaErrorReachesCppAsException()
{
    LuaState s;
    luabind::open(s.L);
    QCOMPARE(luaL_dostring(s.L, "function fails() error('from lua') end"), 0);
    bool caught = false;
    try {
        luabind::call_function<void>(s.L, "fails");
    } catch (const luabind::error& e) {
        caught = true;
        // The exception carries the state, and the message is still on top of its stack, to be
        // popped here.
        lua_State* L = e.state();
        QVERIFY(std::string(lua_tostring(L, -1)).find("from lua") != std::string::npos);
        lua_pop(L, 1);
    }
    QVERIFY(caught);
}

QTEST_GUILESS_MAIN(TestLuabind)
#include "tst_luabind.moc"
