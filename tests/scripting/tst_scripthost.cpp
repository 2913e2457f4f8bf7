// Script runs: a fresh state per run with only the opened libraries and the
// interface, the script's name in _SCRIPT, and the failures of a run as one
// box each through the tools menu, the new-project templates and the throw
// host, with the state closed on every path and the editor going on; a run
// that edits many sprites tells each archive once, at its end.

#include "editormain.h"
#include "../app/shellfixture.h"
#include "foundation/msgs.h"
#include "managers/scriptman.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "scripting/lua_qobject.h"
#include "scripting/script.h"
#include "waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <luabind/luabind.hpp>
#include <memory>
#include <stdexcept>

namespace {

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// What the chunk returned, read from the top of the stack.
QString result(QScript& s, const QString& code)
{
    s.fromString(code);
    return s.errorMessage();
}

QString globalText(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    const QString text = lua_isstring(L, -1) ? QString::fromLatin1(lua_tostring(L, -1))
                                             : QString::fromLatin1(luaL_typename(L, -1));
    lua_pop(L, 1);
    return text;
}

QString chosenTemplate;

// How Lua names a script file in its messages: the path, or "..." and its
// last characters (52 in run-time errors, 72 in syntax errors).
QString chunkName(const QString& path, int limit)
{
    return path.size() > limit ? QStringLiteral("...") + path.right(limit) : path;
}

// "@" stands for a script's path, "#" for its name in Lua's run-time
// messages, "$" in its syntax errors.
QString expand(QString text, const QString& path)
{
    return text.replace(QLatin1Char('@'), path)
        .replace(QLatin1Char('#'), chunkName(path, 52))
        .replace(QLatin1Char('$'), chunkName(path, 72));
}

} // namespace

class TestScriptHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<QScriptManager> scripts;

    QString scriptPath(const QString& name) const
    {
        return dir.path() + QStringLiteral("/scripts/") + name + QStringLiteral(".lua");
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        scripts = std::make_unique<QScriptManager>(nullptr, dir.path());
        scriptMan = scripts.get();
    }
    void cleanup()
    {
        scriptMan = nullptr;
        scripts.reset();
        QScript::extraBindings = nullptr;
        QInterface::chooseTemplate = nullptr;
        QInterface::runTemplate = nullptr;
    }

    void stateHoldsTheOpenedLibrariesAndTheInterface();
    void scriptNameSetBeforeLoading();
    void nothingSurvivesARun();
    void stateCreationFailsCleanly();
    void finaliserErrorOutsideProtectedCallIsReported();
    void finalisersAtTheCloseRunWhileTheBindingsLive_data();
    void finalisersAtTheCloseRunWhileTheBindingsLive();
    void functionsMadeLaterLiveThroughTheClosingFinalisers();
    void aStateOpenedInsideAFinaliserClosesWhole_data();
    void aStateOpenedInsideAFinaliserClosesWhole();
    void failingFinaliserDuringACollection_data();
    void failingFinaliserDuringACollection();
    void handlerFailureStopsItsCoroutine_data();
    void handlerFailureStopsItsCoroutine();
    void topLevelErrorTextIsTakenOnce();
    void proxiesKeepTheirMetatables();
    void filesWorkBehindTheirStandIn();

    void toolFailures_data();
    void toolFailures();
    void toolSucceeds();
    void failureThroughNestedHandlersKeepsOnePrefix();

    void precompiledChunksAreRefused_data();
    void precompiledChunksAreRefused();
    void precompiledScriptFileIsRefused();
    void luaFileNamesWithAZeroRaise_data();
    void luaFileNamesWithAZeroRaise();

    void templates_data();
    void templates();

    void runTellsEachArchiveOnce_data();
    void runTellsEachArchiveOnce();
    void holdLetsGoOfADeletedArchive();

    void throwTables();
    void throwFailures_data();
    void throwFailures();
    void throwFinaliserDuringTheTablesIsReported();
};

void TestScriptHost::stateHoldsTheOpenedLibrariesAndTheInterface()
{
    QScript s;
    QCOMPARE(result(s,
                 "local t = {} for _, n in ipairs({'require', 'module', 'package', 'os', "
                 "'debug', 'loadlib'}) do t[#t + 1] = type(_G[n]) end return table.concat(t, ' ')"),
        QStringLiteral("nil nil nil nil nil nil"));
    QCOMPARE(result(s,
                 "local t = {} for _, n in ipairs({'coroutine', 'table', 'io', 'string', 'math', "
                 "'class', 'class_info', 'class_names', 'Object', 'Widget', 'Point', 'Util', "
                 "'RegExp', 'Variant_wrapper', 'toString', 'alpha'}) do t[#t + 1] = type(_G[n]) "
                 "end return table.concat(t, ' ')"),
        QStringLiteral("table table table table table function function function userdata "
                       "userdata userdata userdata userdata userdata function function"));
    QCOMPARE(globalText(s.L, "_SCRIPT"), QStringLiteral("nil"));
    QCOMPARE(__pL, s.L);
    // A class written in Lua on a bound base.
    QCOMPARE(result(s,
                 "class 'Panel' (Widget) function Panel:__init() Widget.__init(self) end "
                 "local p = Panel() p.objectName = 'x' return p.objectName"),
        QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.fromString("require('x')"));
    QVERIFY(s.errorMessage().contains(QStringLiteral("require")));
}

void TestScriptHost::scriptNameSetBeforeLoading()
{
    {
        QScript s;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.fromFile(QStringLiteral("tool/T")));
        QCOMPARE(globalText(s.L, "_SCRIPT"), QStringLiteral("tool/T"));
        QCOMPARE(s.errorMessage(),
            QStringLiteral("cannot open ") + scriptPath("tool/T")
                + QStringLiteral(": No such file or directory"));
    }
    write(scriptPath("tool/Sprites/b.c"), "seen = _SCRIPT return 'last', 7\n");
    QScript s;
    s.fromFile(QStringLiteral("tool/Sprites/b.c"));
    QCOMPARE(globalText(s.L, "seen"), QStringLiteral("tool/Sprites/b.c"));
    // The chunk's results stay on the stack.
    QCOMPARE(s.errorMessage(), QStringLiteral("7"));
    QCOMPARE(lua_gettop(s.L), 2);
}

void TestScriptHost::nothingSurvivesARun()
{
    lua_State* first = nullptr;
    {
        QScript s;
        first = s.L;
        s.fromString("kept = 'x'");
        QCOMPARE(globalText(s.L, "kept"), QStringLiteral("x"));
    }
    QCOMPARE(__pL, nullptr);
    QScript s;
    QCOMPARE(globalText(s.L, "kept"), QStringLiteral("nil"));
    QCOMPARE(__pL, s.L);
    Q_UNUSED(first);
    // Another state made since does not lose its mark when an older one goes.
    auto older = std::make_unique<QScript>();
    QScript newer;
    older.reset();
    QCOMPARE(__pL, newer.L);
}

void TestScriptHost::stateCreationFailsCleanly()
{
    // A registration that fails closes its state and leaves no mark behind.
    QScript::extraBindings = [](lua_State*) { throw std::runtime_error("no room"); };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, QScript());
    QCOMPARE(__pL, nullptr);
    // The hosts report it like any other failure.
    std::unique_ptr<QToolScriptHost> tool(makeToolScriptHost());
    try {
        tool->run(QStringLiteral("tool/x"));
        QFAIL("no failure");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("no room"));
    }
    QCOMPARE(tool->errorMessage(), QString());
    // An error raised in Lua during registration does too.
    QScript::extraBindings = [](lua_State* L) {
        lua_pushstring(L, "raised");
        lua_error(L);
    };
    std::unique_ptr<QThrowScriptHost> host(makeThrowScriptHost());
    try {
        host->fromFile(QStringLiteral("common/Throw"));
        QFAIL("no failure");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("raised"));
    }
    QScript::extraBindings = nullptr;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, host->makeThrow(ThrowInfo()));
}

void TestScriptHost::finaliserErrorOutsideProtectedCallIsReported()
{
    QScriptManager::scriptMsgs.clear();
    QScript s;
    s.fromString("local p = newproxy(true) getmetatable(p).__gc = function() error('late') end "
                 "p = nil");
    // A full collection from the host runs the finaliser with no script
    // call running: its failure goes to the script messages, as a
    // handler's does, and leaves the host's call alone.
    lua_gc(s.L, LUA_GCCOLLECT, 0);
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    QVERIFY(QScriptManager::scriptMsgs.at(0).text.endsWith(QStringLiteral(": late")));
    // The state still works and closes.
    QCOMPARE(result(s, "return 'alive'"), QStringLiteral("alive"));
    QScriptManager::scriptMsgs.clear();
}

namespace {

// A script class whose finaliser runs `body`; "keep = F()" makes one.
QByteArray finalising(const QByteArray& body)
{
    return "class 'F' (Widget)\n"
           "function F:__init() Widget.__init(self) end\n"
           "function F:__finalize() "
        + body + " end\n";
}

bool scriptMessageHas(const QString& text)
{
    for (int i = 0; i < QScriptManager::scriptMsgs.size(); ++i)
        if (QScriptManager::scriptMsgs.at(i).text.contains(text))
            return true;
    return false;
}

} // namespace

void TestScriptHost::finalisersAtTheCloseRunWhileTheBindingsLive_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reported"); // in the script messages; empty: nothing

    const QString ending = QStringLiteral("the script is ending");
    QTest::newRow("__finalize starts a timer")
        << finalising("Timer.singleShot(0, function() end)") + "keep = F()" << ending;
    QTest::newRow("__finalize makes a widget")
        << finalising("local l = Label()") + "keep = F()" << ending;
    QTest::newRow("__finalize connects")
        << finalising("connect(self, 'destroyed()', function() end)") + "keep = F()" << ending;
    // Lua's close finalises nothing made during it: what a finaliser would
    // make then raises instead of staying in memory.
    QTest::newRow("__finalize makes an item")
        << finalising("local i = ListWidgetItem('x')") + "keep = F()" << ending;
    QTest::newRow("__finalize makes a value")
        << finalising("local p = Point(1, 2)") + "keep = F()" << ending;
    QTest::newRow("__finalize makes a class")
        << finalising("class 'H' (Widget)") + "keep = F()" << ending;
    QTest::newRow("__finalize reads values")
        << finalising("local r = self.geometry local f = self.font result = r") + "keep = F()"
        << QString();
    QTest::newRow("__finalize keeps values in globals")
        << finalising("kept = self.geometry keptFont = self.font") + "keep = F()" << QString();
    QTest::newRow("__finalize keeps values in its class")
        << finalising("F.kept = self.geometry local t = { self.font } F.list = t") + "keep = F()"
        << QString();
    QTest::newRow("newproxy first asks for a class's description") << QByteArray(
        "p = newproxy(true)\n"
        "getmetatable(p).__gc = function() local i = class_info(Widget) end\n"
        "w = Label()") << ending;
    QTest::newRow("__finalize uses its widget")
        << finalising("self.windowTitle = 'closing' result = self.windowTitle") + "keep = F()"
        << QString();
    QTest::newRow("__finalize fails")
        << finalising("error('gone')") + "keep = F()" << QStringLiteral(": gone");
    QTest::newRow("__finalize fails with an object")
        << finalising("error(setmetatable({}, { __tostring = function() return 'told' end }))")
            + "keep = F()"
        << QStringLiteral("told");
    // Made before any object of the bindings, so finalised after what
    // the objects need.
    QTest::newRow("newproxy first starts a timer") << QByteArray(
        "p = newproxy(true)\n"
        "getmetatable(p).__gc = function() Timer.singleShot(0, function() end) end\n"
        "w = Label()") << ending;
    QTest::newRow("newproxy first makes a widget") << QByteArray(
        "p = newproxy(true)\n"
        "getmetatable(p).__gc = function() local l = Label() end\n"
        "w = Label()") << ending;
    // The class is newer than the value whose finaliser uses it.
    QTest::newRow("newproxy uses a later class")
        << QByteArray("p = newproxy(true)\n"
                      "class 'G' (Widget)\n"
                      "function G:__init() Widget.__init(self) end\n"
                      "getmetatable(p).__gc = function() local g = G() end\n")
        << ending;
    QTest::newRow("object uses a later class") << QByteArray(
        "class 'F' (Widget)\n"
        "function F:__init() Widget.__init(self) end\n"
        "keep = F()\n"
        "class 'G' (Widget)\n"
        "function G:__init() Widget.__init(self) end\n"
        "function F:__finalize() local name = tostring(G) "
        "local g = G() end\n") << ending;
    // A collection inside a finaliser of the closing runs the finalisers
    // still due, the state's own last among them; what the first goes on
    // to use stays until it returns.
    const QByteArray later = "class 'G' (Widget)\n"
                             "function G:__init() Widget.__init(self) end\n"
                             "function G:kept() return 1 end\n";
    QTest::newRow("__finalize collects, then makes a later class")
        << finalising("collectgarbage() local g = G()") + "keep = F()\n" + later << ending;
    QTest::newRow("__finalize collects, then calls a later class")
        << finalising("collectgarbage() local n = G.kept(self)") + "keep = F()\n" + later
        << QString();
    QTest::newRow("__finalize allocates, then makes a later class")
        << finalising("local s = string.rep('x', 2^26) local t = {} "
                      "for i = 1, 300000 do t[i] = {} end local g = G()")
            + "keep = F()\n" + later
        << ending;
    QTest::newRow("newproxy collects, then makes a later class") << QByteArray(
        "p = newproxy(true)\n" + later
        + "getmetatable(p).__gc = function() collectgarbage() local g = G() end\n") << ending;
    // A file's finaliser is the io library's own, whatever a script puts
    // where it reads the files' metatable: the files outlive the bindings.
    QTest::newRow("a file's finaliser") << QByteArray(
        later + "getmetatable(io.stdout).__gc = function() local g = G() end\n"
        "f = io.open('/dev/null')\n") << QString();
    QTest::newRow("__finalize gives the files a finaliser")
        << finalising("getmetatable(io.stdout).__gc = "
                      "function() local d = Date.fromJulianDay(2460000) end")
            + "keep = F()"
        << QString();
    QTest::newRow("a file's finaliser during the run") << QByteArray(
        "getmetatable(io.stdout).__gc = function() error('ran') end\n"
        "local f = io.open('/dev/null') f = nil collectgarbage()\n") << QString();
    // A value made then, kept on a coroutine's stack that a class holds.
    QTest::newRow("__finalize keeps a value on a coroutine's stack")
        << finalising("F.co = coroutine.create(function(r) coroutine.yield() end) "
                      "coroutine.resume(F.co, self.font)")
            + "keep = F()"
        << QString();
}

// lua_close runs the script's finalisers: each runs while the bindings
// live, what it would start raises, and a failure is reported once.
void TestScriptHost::finalisersAtTheCloseRunWhileTheBindingsLive()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, reported);
    QScriptManager::scriptMsgs.clear();
    {
        QScript s;
        try {
            s.fromBytes(script);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
    if (!reported.isEmpty()) {
        QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
        QVERIFY2(scriptMessageHas(reported), qPrintable(QScriptManager::scriptMsgs.at(0).text));
    } else if (!(QScriptManager::scriptMsgs.size() == 0)) {
        QFAIL(qPrintable(QScriptManager::scriptMsgs.at(0).text));
    }
    // Whatever a finaliser left for the event loop finds the state closed.
    QVERIFY(tq::passTimers(50));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QScriptManager::scriptMsgs.clear();
}

namespace {

int laterFunction(const QObject* object)
{
    return object ? 1 : 0;
}

} // namespace

// A host may register a function after the script made objects: lua_close
// finalises the newest first, so the function's own finaliser comes before
// those of the older values whose finalisers call it.
void TestScriptHost::functionsMadeLaterLiveThroughTheClosingFinalisers()
{
    QScriptManager::scriptMsgs.clear();
    {
        QScript s;
        s.fromBytes("p = newproxy(true)\n"
                    "getmetatable(p).__gc = function() local n = later(nil) end\n"
            + finalising("local n = later(self) + later(nil)") + "keep = F()\n");
        luabind::module(s.L)[luabind::def("later", &laterFunction)];
        QCOMPARE(result(s, "return later(keep)"), QStringLiteral("1"));
    }
    if (QScriptManager::scriptMsgs.size() > 0)
        QFAIL(qPrintable(QScriptManager::scriptMsgs.at(0).text));
}

namespace {

int statesOpened = 0;

// A host's function that runs a whole script of its own, as a tool that
// runs another would.
void openAnother()
{
    QScript inner;
    inner.fromString("class 'K' (Widget)\n"
                     "function K:__init() Widget.__init(self) end\n"
                     "keep = K() label = Label()");
    ++statesOpened;
}

} // namespace

void TestScriptHost::aStateOpenedInsideAFinaliserClosesWhole_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("__finalize in a collection")
        << finalising("openAnother()") + "local f = F() f = nil collectgarbage()";
    QTest::newRow("__finalize at the close") << finalising("openAnother()") + "keep = F()";
    QTest::newRow("newproxy at the close") << QByteArray(
        "p = newproxy(true) getmetatable(p).__gc = function() openAnother() end");
}

// Another state opens and closes while a finaliser of the first runs: each
// state's close takes apart its own classes and objects, before its memory
// goes, whatever the other one does.
void TestScriptHost::aStateOpenedInsideAFinaliserClosesWhole()
{
    QFETCH(QByteArray, script);
    QScriptManager::scriptMsgs.clear();
    statesOpened = 0;
    {
        QScript s;
        luabind::module(s.L)[luabind::def("openAnother", &openAnother)];
        try {
            s.fromBytes(script);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QCOMPARE(result(s, "return 'alive'"), QStringLiteral("alive"));
        // The state the host runs is again the one still open.
        QCOMPARE(__pL, s.L);
    }
    QCOMPARE(__pL, nullptr);
    QCOMPARE(statesOpened, 1);
    if (!(QScriptManager::scriptMsgs.size() == 0))
        QFAIL(qPrintable(QScriptManager::scriptMsgs.at(0).text));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestScriptHost::failingFinaliserDuringACollection_data()
{
    QTest::addColumn<QByteArray>("collect");
    QTest::newRow("collectgarbage") << QByteArray("collectgarbage()");
    QTest::newRow("collectgarbage in a coroutine")
        << QByteArray("local ok, e = coroutine.resume(coroutine.create(function() "
                      "collectgarbage() end)) if not ok then error(e, 0) end");
}

// A finaliser that fails during a collection the script started: its
// instance is taken apart all the same (the widget it owned is deleted),
// and the failure is raised by the script's call it ran under.
void TestScriptHost::failingFinaliserDuringACollection()
{
    QFETCH(QByteArray, collect);
    QScript s;
    try {
        s.fromBytes(finalising("error('gone')")
            + "local f = F() f.objectName = 'finalised' f = nil\n" + collect);
        QFAIL("no failure");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromLatin1(e.what()).endsWith(QStringLiteral(": gone")), e.what());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::allWidgets())
        QVERIFY(w->objectName() != QStringLiteral("finalised"));
    QCOMPARE(result(s, "return 'alive'"), QStringLiteral("alive"));
}

void TestScriptHost::handlerFailureStopsItsCoroutine_data()
{
    QTest::addColumn<QByteArray>("script");
    const QByteArray slider
        = "local s = Slider{ valueChanged = function(v) error('no clue ' .. v) end }\n"
          "after = false\n";
    QTest::newRow("resume") << slider
            + "local co = coroutine.create(function() s.value = 5 after = true end)\n"
              "ok, err = coroutine.resume(co)\n";
    QTest::newRow("wrap") << slider
            + "local f = coroutine.wrap(function() s.value = 5 after = true end)\n"
              "ok, err = pcall(f)\n";
    QTest::newRow("nested") << slider
            + "local co = coroutine.create(function()\n"
              "  local inner = coroutine.create(function() s.value = 5 after = true end)\n"
              "  local ok, e = coroutine.resume(inner)\n"
              "  coroutine.yield(ok, e)\n"
              "end)\n"
              "local _\n"
              "_, ok, err = coroutine.resume(co)\n";
    QTest::newRow("after a yield") << slider
            + "local co = coroutine.create(function() coroutine.yield() s.value = 5 "
              "after = true end)\n"
              "coroutine.resume(co)\n"
              "ok, err = coroutine.resume(co)\n";
}

// A handler that fails while a coroutine runs stops the coroutine at the
// call that ran the handler, as it stops the main thread: its resume
// answers false and the failure, and the script goes on.
void TestScriptHost::handlerFailureStopsItsCoroutine()
{
    QFETCH(QByteArray, script);
    QScript s;
    try {
        s.fromBytes(script + "done = true");
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QCOMPARE(globalText(s.L, "done"), QStringLiteral("boolean"));
    QCOMPARE(globalText(s.L, "ok"), QStringLiteral("boolean"));
    lua_getglobal(s.L, "ok");
    QVERIFY(!lua_toboolean(s.L, -1));
    lua_pop(s.L, 1);
    QVERIFY2(globalText(s.L, "err").endsWith(QStringLiteral(": no clue 5")),
        qPrintable(globalText(s.L, "err")));
    QCOMPARE(result(s, "return tostring(after)"), QStringLiteral("false"));
}

// A top-level error's __tostring runs once for the run's exception and
// its message.
void TestScriptHost::topLevelErrorTextIsTakenOnce()
{
    QScript s;
    try {
        s.fromString("calls = 0 error(setmetatable({}, { __tostring = function() "
                     "calls = calls + 1 return 'told' end }))");
        QFAIL("no failure");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("told"));
    }
    QCOMPARE(s.errorMessage(), QStringLiteral("told"));
    QCOMPARE(s.errorMessage(), QStringLiteral("told"));
    lua_getglobal(s.L, "calls");
    QCOMPARE(int(lua_tointeger(s.L, -1)), 1);
    lua_pop(s.L, 1);
}

// newproxy works as the base library's: the metatable the script writes is
// the proxy's, shared with the proxies made from it, and its __gc runs once.
void TestScriptHost::proxiesKeepTheirMetatables()
{
    QScript s;
    QCOMPARE(result(s,
                 "local p = newproxy(true)\n"
                 "local mt = getmetatable(p)\n"
                 "local f = function() runs = (runs or 0) + 1 end\n"
                 "mt.__gc = f\n"
                 "mt.__index = function(u, k) return k .. '!' end\n"
                 "mt.__tostring = function() return 'proxy' end\n"
                 "mt.__len = function() return 7 end\n"
                 "local q = newproxy(p)\n"
                 "local plain = newproxy()\n"
                 "local r = { p.x, tostring(q), #p, tostring(getmetatable(q) == mt),\n"
                 "  tostring(mt.__gc == f), tostring(getmetatable(plain)),\n"
                 "  tostring(pcall(newproxy, {})) }\n"
                 "p, q = nil, nil collectgarbage() collectgarbage()\n"
                 "r[#r + 1] = tostring(runs)\n"
                 "return table.concat(r, ' ')"),
        QStringLiteral("x! proxy 7 true true nil false 2"));
}

// Lua's files work as the io library makes them, behind the stand-in a
// script reads for their metatable; what it writes there reaches them, but
// for a finaliser.
void TestScriptHost::filesWorkBehindTheirStandIn()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    QScript s;
    lua_pushstring(s.L, QFile::encodeName(files.filePath(QStringLiteral("a.txt"))).constData());
    lua_setglobal(s.L, "path");
    QCOMPARE(result(s,
                 "local mt = getmetatable(io.stdout)\n"
                 "mt.__gc = function() error('never') end\n"
                 "mt.__index.shout = function(f, t) return f:write(t:upper()) end\n"
                 "local f = io.open(path, 'w')\n"
                 "f:write('one\\n') f:shout('two\\n') f:close()\n"
                 "local r = { io.type(f), io.type(io.stdout), tostring(io.type(42)) }\n"
                 "f = io.open(path) r[#r + 1] = f:read('*l') r[#r + 1] = f:read('*l')\n"
                 "r[#r + 1] = tostring(tostring(f):find('^file %(') ~= nil) f:close()\n"
                 "for l in io.lines(path) do r[#r + 1] = l end\n"
                 "r[#r + 1] = tostring(io.stdout:write(''))\n"
                 "r[#r + 1] = tostring(mt == getmetatable(io.stdin))\n"
                 "for i = 1, 20 do io.open(path):close() end\n"
                 "local g = io.open(path) g = nil collectgarbage() collectgarbage()\n"
                 "return table.concat(r, ' ')"),
        QStringLiteral("closed file file nil one TWO true one TWO true true"));
}

void TestScriptHost::toolFailures_data()
{
    QTest::addColumn<QByteArray>("script"); // empty: no file
    QTest::addColumn<QString>("what"); // see expand()
    QTest::addColumn<QString>("message");

    const QString missing = QStringLiteral("cannot open @: No such file or directory");
    QTest::newRow("missing file") << QByteArray() << missing << missing;
    QTest::newRow("syntax error") << QByteArray("function main(\n")
                                  << "$:2: <name> or '...' expected near '<eof>'"
                                  << "$:2: <name> or '...' expected near '<eof>'";
    QTest::newRow("top-level error") << QByteArray("error('top')") << "#:1: top"
                                     << "#:1: top";
    QTest::newRow("no main") << QByteArray("x = 1") << "lua runtime error"
                             << "attempt to call a nil value";
    QTest::newRow("error in main") << QByteArray("function main() error('inside') end")
                                   << "lua runtime error"
                                   << "#:1: inside";
    QTest::newRow("error object at top level")
        << QByteArray("error({})") << "(error object is not a string)" << "";
    QTest::newRow("error object in main")
        << QByteArray("function main() error({}) end") << "lua runtime error" << "";
    const QByteArray told = "setmetatable({}, { __tostring = function() return 'told' end })";
    QTest::newRow("error object with __tostring at top level")
        << "error(" + told + ")" << "told" << "told";
    QTest::newRow("error object with __tostring in main")
        << "function main() error(" + told + ") end" << "lua runtime error" << "told";
    QTest::newRow("error in a signal handler")
        << QByteArray("function main() local s = Slider{ valueChanged = function(v) "
                      "error('no clue ' .. v) end } s.value = 5 done = true end")
        << "lua runtime error"
        << "#:1: no clue 5";
    const QByteArray raising
        = "setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})";
    QTest::newRow("raising globals") << raising << "#:1: no global main"
                                     << "#:1: no global main";
}

// One box each, titled "Tool script error", with the failure and Lua's
// message; the views are refreshed (a script may have changed the project
// before it failed) and the editor goes on.
void TestScriptHost::toolFailures()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, what);
    QFETCH(QString, message);
    const QString path = scriptPath(QStringLiteral("tool/T"));
    write(path, "function main() end");
    scripts->update();

    PromptRecorder prompts;
    Shell shell;
    shellFactories().toolScript = makeToolScriptHost;
    shell.controller->run();
    if (script.isEmpty())
        QFile::remove(path);
    else
        write(path, script);
    callLog().clear();
    const QList<QAction*> bar = shell.window->menuBar()->actions();
    QAction* action = findScript(bar.at(bar.size() - 2)->menu(), QStringLiteral("tool/T"));
    QVERIFY(action);
    action->trigger();
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Critical);
    QCOMPARE(prompts.last().title, QStringLiteral("Tool script error"));
    QCOMPARE(prompts.last().text, expand(what, path) + QStringLiteral(" - ") + expand(message, path));
    QVERIFY(callLog().contains(QStringLiteral("ed0:setProject")));
    QCOMPARE(__pL, nullptr);
}

// Each handler's failure is raised again in the call that ran it; the text
// says once which exception it was, however deep the calls went.
void TestScriptHost::failureThroughNestedHandlersKeepsOnePrefix()
{
    QScript s;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
        s.fromString(QStringLiteral("local l = ListWidget() local it = ListWidgetItem('a') "
                                    "l:addItem(it) l.itemChanged = function(i) "
                                    "i.text = i.text .. 'x' end it.text = 'b'")));
    const QString message = s.errorMessage();
    QVERIFY2(message.contains(QStringLiteral("stack overflow")), qPrintable(message.left(300)));
    QVERIFY2(message.count(QStringLiteral("std::runtime_error")) <= 1, qPrintable(message.left(300)));
}

void TestScriptHost::precompiledChunksAreRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("loadstring") << "return refused(loadstring(bc))"
                                << "refused";
    QTest::newRow("loadstring with a name") << "return refused(loadstring(bc, 'x'))"
                                            << "refused";
    QTest::newRow("load in one piece")
        << "local done = false return refused(load(function() "
           "if done then return nil end done = true return bc end))"
        << "refused";
    QTest::newRow("load byte by byte")
        << "local i = 0 return refused(load(function() i = i + 1 "
           "if i <= #bc then return bc:sub(i, i) end end))"
        << "refused";
    QTest::newRow("loadfile") << "put(bc) return refused(loadfile(file))"
                              << "refused";
    QTest::newRow("loadfile after a # line") << "put('#!/bin/lua\\n' .. bc) "
                                                "return refused(loadfile(file))"
                                             << "refused";
    QTest::newRow("dofile") << "put(bc) local ok, e = pcall(dofile, file) "
                               "return ok and 'loaded' or refused(nil, e)"
                            << "refused";
    // Source text still loads every way.
    QTest::newRow("source") << "local i = 0 local src = 'return 1' "
                               "put('#!/bin/lua\\nreturn 3') "
                               "return loadstring('return 0')() .. load(function() i = i + 1 "
                               "return src:sub(i, i) end)() .. loadstring('return 2', 'n')() "
                               ".. loadfile(file)() .. dofile(file)"
                            << "01233";
    QTest::newRow("source line numbers after a # line")
        << "put('#!/bin/lua\\n\\nerror(\\'x\\')') return select(2, pcall(dofile, file))"
        << "@:3: x";
}

// Lua 5.1 runs precompiled code without checking it, so a crafted chunk
// reads and writes outside the VM's stack: scripts load as source only.
void TestScriptHost::precompiledChunksAreRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    const QString file = dir.path() + QStringLiteral("/chunk.luac");
    QScript s;
    lua_pushstring(s.L, file.toLocal8Bit().constData());
    lua_setglobal(s.L, "file");
    const QString prelude = QStringLiteral(
        "bc = string.dump(function() return 'ran' end) "
        "function put(bytes) local f = io.open(file, 'wb') f:write(bytes) f:close() end "
        "function refused(f, e) if f then return 'loaded' end "
        "return e:find('precompiled Lua chunks are refused', 1, true) and 'refused' or e end ");
    QCOMPARE(result(s, prelude + code), expected.replace(QLatin1Char('@'), file));
}

void TestScriptHost::precompiledScriptFileIsRefused()
{
    QByteArray bytes;
    {
        QScript maker;
        maker.fromString(QStringLiteral("return string.dump(function() ran = true end)"));
        size_t length = 0;
        const char* dumped = lua_tolstring(maker.L, -1, &length);
        bytes = QByteArray(dumped, qsizetype(length));
    }
    QVERIFY(bytes.startsWith("\x1bLua"));
    write(scriptPath("tool/B"), bytes);
    QScript s;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.fromFile(QStringLiteral("tool/B")));
    QVERIFY2(s.errorMessage().contains(QStringLiteral("precompiled Lua chunks are refused")),
        qPrintable(s.errorMessage()));
    QCOMPARE(globalText(s.L, "ran"), QStringLiteral("nil"));
}

void TestScriptHost::luaFileNamesWithAZeroRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("io.open") << "io.open(dir .. '/cut\\0x', 'w'):close()";
    QTest::newRow("io.output") << "io.output(dir .. '/cut\\0x')";
    QTest::newRow("io.lines") << "for l in io.lines(dir .. '/cut\\0x') do end";
    QTest::newRow("io.input") << "io.input(dir .. '/cut\\0x')";
    QTest::newRow("loadfile") << "assert(loadfile(dir .. '/cut\\0x'))";
    QTest::newRow("dofile") << "dofile(dir .. '/cut\\0x')";
}

// The C library would open the file named by the part before the zero.
void TestScriptHost::luaFileNamesWithAZeroRaise()
{
    QFETCH(QString, code);
    write(dir.path() + QStringLiteral("/cut"), "return 1");
    QScript s;
    lua_pushstring(s.L, dir.path().toLocal8Bit().constData());
    lua_setglobal(s.L, "dir");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.fromString(code));
    QVERIFY2(s.errorMessage().contains(QStringLiteral("zero character")),
        qPrintable(s.errorMessage()));
    QCOMPARE(QFileInfo(dir.path() + QStringLiteral("/cut")).size(), qint64(8));
}

void TestScriptHost::toolSucceeds()
{
    write(scriptPath(QStringLiteral("tool/Sub/T")),
        "function main() if _SCRIPT ~= 'tool/Sub/T' then error('name') end end");
    scripts->update();
    PromptRecorder prompts;
    Shell shell;
    shellFactories().toolScript = makeToolScriptHost;
    shell.controller->run();
    callLog().clear();
    const QList<QAction*> bar = shell.window->menuBar()->actions();
    QAction* action = findScript(bar.at(bar.size() - 2)->menu(), QStringLiteral("tool/Sub/T"));
    QVERIFY(action);
    action->trigger();
    QCOMPARE(prompts.count(), 0);
    QVERIFY(callLog().contains(QStringLiteral("ed0:setProject")));
}

void TestScriptHost::templates_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("box"); // empty: none; see expand()

    QTest::newRow("true") << QByteArray("function template(p) return p ~= nil end") << true
                          << QString();
    QTest::newRow("false") << QByteArray("function template(p) return false end") << false
                           << QString();
    QTest::newRow("nothing") << QByteArray("function template(p) end") << false
                             << "unable to make cast - ";
    QTest::newRow("number") << QByteArray("function template(p) return 5 end") << false
                            << "unable to make cast - ";
    QTest::newRow("no template") << QByteArray("x = 1") << false
                                 << "lua runtime error - attempt to call a nil value";
    QTest::newRow("error") << QByteArray("function template(p) error('bad') end") << false
                           << "lua runtime error - #:1: bad";
    // The refused project goes after the state, with what the script added
    // to it and the references it kept.
    QTest::newRow("refused with a child")
        << QByteArray("function template(p) kept = p; child = p.sprites:add(); "
                      "palette = p.sprites:addPalette({}, 0, 1, 1) collectgarbage() return false end")
        << false << QString();
    QTest::newRow("kept with a child")
        << QByteArray("function template(p) p.sprites:add() return p.sprites.count == 1 end")
        << true << QString();
}

void TestScriptHost::templates()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, added);
    QFETCH(QString, box);
    const QString path = scriptPath(QStringLiteral("project/Char"));
    write(path, script);
    chosenTemplate = QStringLiteral("Char");
    QInterface::chooseTemplate = [](QWidget*, QString& script) {
        script = chosenTemplate;
        return true;
    };
    QInterface::runTemplate = runTemplateScript;

    PromptRecorder prompts;
    Shell shell;
    shell.controller->run();
    const int before = shell.controller->projectCount();
    const int counter = QInterface::projectCounter();
    shell.controller->fileNew();
    QCOMPARE(shell.controller->projectCount(), before + (added ? 1 : 0));
    QCOMPARE(__pL, nullptr);
    if (added) {
        QProject* p = shell.controller->project(-1);
        QCOMPARE(p->definitions()->name(), QStringLiteral("Project %1").arg(counter + 1));
        // What the script made under the project went with the state.
        QCOMPARE(p->findChildren<QObject*>(QStringLiteral("tmp")).size(), 0);
    }
    if (box.isEmpty()) {
        QCOMPARE(prompts.count(), 0);
    } else {
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Critical);
        QCOMPARE(prompts.last().title, QStringLiteral("Template script error"));
        QCOMPARE(prompts.last().text, expand(box, path));
    }
}

namespace {

enum RunHost { ToolMenu, Template };

// Records the boxes, and calls `shown` as each one comes.
class WatchedPrompts : public PromptRecorder
{
public:
    Button ask(Kind kind, QWidget* parent, const QString& title, const QString& text,
        Buttons buttons, Button defaultButton) override
    {
        if (shown)
            shown();
        return PromptRecorder::ask(kind, parent, title, text, buttons, defaultButton);
    }
    std::function<void()> shown;
};

// Moves the axis of every sprite of every open project down by one.
const QByteArray shiftEverySprite
    = "function shift() for p = 0, projectCount() - 1 do local s = project(p).sprites "
      "for i = 0, s.count - 1 do local x = s:at(i) x.offsetY = x.offsetY + 1 end end end\n";

} // namespace

void TestScriptHost::runTellsEachArchiveOnce_data()
{
    QTest::addColumn<int>("host");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("fails");
    QTest::newRow("tool main") << int(ToolMenu) << shiftEverySprite + "function main() shift() end"
                               << false;
    QTest::newRow("tool top-level code")
        << int(ToolMenu) << shiftEverySprite + "shift() function main() end" << false;
    // The edits made before the failure are told too, before its box.
    QTest::newRow("tool failing after its edits")
        << int(ToolMenu) << shiftEverySprite + "function main() shift() error('late') end" << true;
    QTest::newRow("template") << int(Template)
                              << shiftEverySprite + "function template(p) shift() return true end"
                              << false;
}

// A check pass goes over every sprite of the archive: one per sprite a script
// moved made a script over a large character quadratic.
void TestScriptHost::runTellsEachArchiveOnce()
{
    QFETCH(int, host);
    QFETCH(QByteArray, script);
    QFETCH(bool, fails);
    constexpr int count = 40;
    QProject first;
    QProject second;
    for (QProject* p : { &first, &second }) {
        QSprites* s = p->sprites();
        QSprites::BusyGuard busy(s);
        QSprites::ChangeBracket once(s);
        for (int i = 0; i < count; ++i)
            s->add()->setProperties(QSubItem(1, i), QPoint(0, i), nullptr, 0);
    }
    const char* name = host == ToolMenu ? "tool/Shift" : "project/Shift";
    write(scriptPath(QString::fromLatin1(name)), script);
    scripts->update();
    WatchedPrompts prompts;
    Shell shell;
    shellFactories().toolScript = makeToolScriptHost;
    shell.controller->run();
    shell.controller->setProjectsForTest({ &first, &second }, &first);
    // The test's projects are not the controller's to delete, on any path.
    struct Handback {
        QInterface* controller;
        ~Handback() { controller->setProjectsForTest({}, nullptr); }
    } handback { shell.controller };
    QSignalSpy changed1(first.sprites(), &QSprites::changed);
    QSignalSpy changed2(second.sprites(), &QSprites::changed);
    QSignalSpy checks1(first.messages(), &QMessageList::updated);
    QSignalSpy checks2(second.messages(), &QMessageList::updated);
    // The box comes after the archives were told.
    qsizetype changedAtBox = -1;
    prompts.shown = [&] { changedAtBox = changed1.count(); };

    if (host == ToolMenu) {
        const QList<QAction*> bar = shell.window->menuBar()->actions();
        QAction* action = findScript(bar.at(bar.size() - 2)->menu(), QStringLiteral("tool/Shift"));
        QVERIFY(action);
        action->trigger();
    } else {
        QVERIFY(runTemplateScript(nullptr, QStringLiteral("Shift"), &first));
    }

    QCOMPARE(__pL, nullptr);
    QCOMPARE(prompts.count(), fails ? 1 : 0);
    if (fails)
        QCOMPARE(changedAtBox, 1);
    for (QProject* p : { &first, &second }) {
        QSprites* s = p->sprites();
        for (int i = 0; i < count; ++i)
            QCOMPARE(s->at(uint(i))->offsetY(), i + 1);
        // Each move is still an undo step of its own.
        QCOMPARE(s->undoStack()->count(), count);
    }
    QCOMPARE(changed1.count(), 1);
    QCOMPARE(changed2.count(), 1);
    QCOMPARE(checks1.count(), 1);
    QCOMPARE(checks2.count(), 1);
}

// A project may go while a run holds its archive: the hold lets go of it
// and still tells the others, once.
void TestScriptHost::holdLetsGoOfADeletedArchive()
{
    auto gone = std::make_unique<QProject>();
    QProject kept;
    QSignalSpy changed(kept.sprites(), &QSprites::changed);
    {
        QScriptChangeHold hold;
        hold.add(gone.get());
        hold.add(&kept);
        hold.add(&kept);
        gone->sprites()->add();
        kept.sprites()->add()->setOffsetY(3);
        kept.sprites()->at(0)->setOffsetX(4);
        gone.reset();
        QCOMPARE(changed.count(), 0);
    }
    QCOMPARE(changed.count(), 1);
    QCOMPARE(kept.sprites()->undoStack()->count(), 3);
}

void TestScriptHost::throwTables()
{
    write(scriptPath(QStringLiteral("common/Throw")),
        "function makeThrow(t, binds)\n"
        "  local out = {}\n"
        "  for _, k in ipairs({'StateDef', 'P1AnimStart', 'P1Anim', 'P2Anim', 'XVelocity',\n"
        "                      'YVelocity', 'BindCount'}) do\n"
        "    out[#out + 1] = k .. '=' .. tostring(t[k])\n"
        "  end\n"
        "  local n = 0 for _ in pairs(t) do n = n + 1 end\n"
        "  out[#out + 1] = 'keys=' .. n\n"
        "  for i = 1, t.BindCount do\n"
        "    local b = binds[i]\n"
        "    out[#out + 1] = i .. ':' .. b.X .. ',' .. b.Y .. ',' .. b.SprPriority\n"
        "  end\n"
        "  out[#out + 1] = 'more=' .. tostring(binds[t.BindCount + 1])\n"
        "  return table.concat(out, ';') .. '\\233'\n"
        "end\n");
    ThrowInfo info;
    info.stateDef = 800;
    info.p1AnimStart = 810;
    info.p1Anim = 811;
    info.p2Anim = 820;
    info.xVelocity = -3;
    info.yVelocity = 2;
    info.binds = { Bind { 75.5, -10.25, 1 }, Bind { 60, 0, -2 } };
    std::unique_ptr<QThrowScriptHost> host(makeThrowScriptHost());
    host->fromFile(QStringLiteral("common/Throw"));
    QCOMPARE(host->makeThrow(info),
        QStringLiteral("StateDef=800;P1AnimStart=810;P1Anim=811;P2Anim=820;XVelocity=-3;"
                       "YVelocity=2;BindCount=2;keys=7;1:75.5,-10.25,1;2:60,0,-2;more=nil\u00e9"));
}

void TestScriptHost::throwFailures_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("text"); // what() and errorMessage() joined by " - "

    QTest::newRow("number") << QByteArray("function makeThrow(t, b) return 5 end")
                            << "unable to make cast - ";
    QTest::newRow("no makeThrow") << QByteArray("x = 1")
                                  << "lua runtime error - attempt to call a nil value";
    QTest::newRow("raising globals")
        << QByteArray("setmetatable(_G, {__index = function(t, k) error('no ' .. k) end})")
        << "#:1: no makeThrow - #:1: no makeThrow";
}

void TestScriptHost::throwFailures()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, text);
    const QString path = scriptPath(QStringLiteral("common/Throw"));
    write(path, script);
    std::unique_ptr<QThrowScriptHost> host(makeThrowScriptHost());
    host->fromFile(QStringLiteral("common/Throw"));
    try {
        host->makeThrow(ThrowInfo());
        QFAIL("no failure");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()) + QStringLiteral(" - ") + host->errorMessage(),
            expand(text, path));
    }
}

// A finaliser that fails while the host builds the tables fails the run. The
// collector, stopped while the chunk runs, restarts at its end and steps a
// little at every allocation, so the finaliser comes during the tables.
void TestScriptHost::throwFinaliserDuringTheTablesIsReported()
{
    write(scriptPath(QStringLiteral("common/Throw")),
        "function makeThrow(t, b) return 'made' end\n"
        "collectgarbage()\n"
        "collectgarbage('stop')\n"
        "local p = newproxy(true)\n"
        "getmetatable(p).__gc = function() error('late finaliser') end\n"
        "p = nil\n"
        "collectgarbage('setpause', 0)\n"
        "collectgarbage('restart')\n");
    ThrowInfo info;
    for (int i = 0; i < 2000; ++i)
        info.binds << Bind();
    QScriptManager::scriptMsgs.clear();
    std::unique_ptr<QThrowScriptHost> host(makeThrowScriptHost());
    try {
        host->fromFile(QStringLiteral("common/Throw"));
        // The finaliser fails while the host builds the tables, when no
        // script call runs: reported, and the run goes on.
        QCOMPARE(host->makeThrow(info), QStringLiteral("made"));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    QVERIFY(QScriptManager::scriptMsgs.at(0).text.endsWith(QStringLiteral(": late finaliser")));
    QScriptManager::scriptMsgs.clear();
}

TQ_EDITOR_TEST_MAIN(TestScriptHost)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_scripthost.moc"
