// Feeds arbitrary bytes to the script bindings as a hostile script author
// would write them. Each input runs in a state the script host builds (every
// binding registered), from inside an event loop as a tool script runs. The
// bytes are decoded (by the Lua driver below) as operations over a small pool
// of live values: make an object of any bound class, call any bound method,
// read or set any property (classes, methods and properties are read from the
// bindings' own registrations through class_names and class_info), connect
// handlers to signals, install event filters, derive script classes that
// override what the toolkit calls back (item data and ordering, painting,
// layout members), drop values and collect garbage, process events; the
// handlers run further operations from their own bytes. The state is closed
// with whatever is still alive.
//
// A Lua error is a pass. A sanitizer report, a hang (each input has an
// instruction budget; libFuzzer's -timeout catches a hang in the toolkit) or
// a leak is a failure, and so is a window the closed state leaves behind.
//
// An input that starts with "--lua\n" is run as Lua source in the same state
// instead, with the driver's helpers defined: readable starting inputs for
// the routes found by hand. Structured inputs are the main path.

#include "fuzzsupport.h"
#include "scripting/script.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <luabind/luabind.hpp>

extern "C++" {
#include <lauxlib.h>
}

namespace {

// The operations. `fuzz_run(bytes)` decodes one sequence; handlers decode
// theirs the same way, nested at most a few deep, and every operation runs in
// its own protected call: an error ends that operation only.
const char* const driver = R"lua(
local input, source = ...
local unpack, pcall, type, tostring, pairs, ipairs = unpack, pcall, type, tostring, pairs, ipairs
local collect, sort, floor = collectgarbage, table.sort, math.floor
local class_info, class_names, class = class_info, class_names, class

-- Every registered class: its constructor, methods and properties, as the
-- bindings registered them, in an order that does not depend on the run.
local classes, byName = {}, {}
local names = class_names()
sort(names)
local function membersOf(info)
  local methods, attributes = {}, {}
  for k in pairs(info.methods) do
    if type(k) == 'string' and k ~= '__init' and k ~= '__finalize' then methods[#methods + 1] = k end
  end
  for _, k in ipairs(info.attributes) do attributes[#attributes + 1] = k end
  sort(methods)
  sort(attributes)
  return methods, attributes
end
for _, name in ipairs(names) do
  local cls = rawget(_G, name)
  if cls ~= nil then
    local ok, info = pcall(class_info, cls)
    if ok then
      local methods, attributes = membersOf(info)
      local entry = { name = name, cls = cls, methods = methods, attributes = attributes }
      classes[#classes + 1] = entry
      byName[name] = entry
    end
  end
end

-- The free functions the bindings registered (Lua's own libraries are no
-- bindings; `class` is the binding library's, used below).
local standard = {}
for _, n in ipairs({ 'assert', 'collectgarbage', 'dofile', 'error', 'gcinfo', 'getfenv',
  'getmetatable', 'ipairs', 'load', 'loadfile', 'loadstring', 'next', 'pairs', 'pcall',
  'rawequal', 'rawget', 'rawset', 'select', 'setfenv', 'setmetatable', 'tonumber',
  'tostring', 'type', 'unpack', 'xpcall', 'newproxy', 'class', 'super', 'property',
  'class_info', 'class_names' }) do standard[n] = true end
local functions = {}
for name, v in pairs(_G) do
  if type(v) == 'function' and not standard[name] and not name:find('^fuzz_') then
    functions[#functions + 1] = name
  end
end
sort(functions)

local negzero = 1 / -math.huge
local constants = {
  false, true, 0, negzero, 1, -1, 0.5, 1.6, -1.6, 2, 3, 7, 55, 255, 256, 65535, 65536,
  2^31 - 1, 2^31, -2^31, -2^31 - 1, 2^32, 2^32 + 1, 2^53, -2^53, 1e308, 0/0, math.huge,
  -math.huge, '', 'x', 'sta\0nd', '\0', 'x\0y', '; a\0b\r\n', '1', '-1', 'nan', '&Name',
  '<b>x</b>', '\255\254', '%s%n', string.rep('w', 3000), 'clicked()',
  'textChanged(const QString&)', '\27Lua',
}

local pool, poolSize = {}, 12
local ops, opBudget, depth, classCount = 0, 400, 0, 0
local run

local function member(list, b)
  if #list == 0 then return nil end
  return list[b % #list + 1]
end

local function infoOf(v)
  local ok, info = pcall(class_info, v)
  if not ok or type(info) ~= 'userdata' then return nil end
  local entry = byName[info.name]
  if entry then return entry end
  -- A script class (named by the binding library, not by the script) or no
  -- object at all.
  local methods, attributes = membersOf(info)
  if #methods == 0 and #attributes == 0 then return nil end
  return { name = info.name, methods = methods, attributes = attributes }
end

-- A reader over the bytes `s`.
local function reader(s)
  local pos = 1
  local r = {}
  function r.byte()
    local b = s:byte(pos)
    pos = pos + 1
    return b or 0
  end
  function r.done() return pos > #s end
  function r.take(n)
    local t = s:sub(pos, pos + n - 1)
    pos = pos + n
    return t
  end
  return r
end

local function handler(body)
  return function(...)
    if depth >= 3 then return nil end
    depth = depth + 1
    local args = { ... }
    local r = reader(body)
    local answer = r.byte()
    pcall(run, r, args)
    depth = depth - 1
    if answer < 64 then return nil end
    if answer < 128 then return answer % 2 == 0 end
    if answer < 192 then return constants[answer % #constants + 1] end
    return pool[answer % poolSize + 1]
  end
end

-- A value for an argument: a constant, a pooled value, the receiver, its
-- parent or child, an argument of the handler running, a new handler, a
-- table, or a short string from the input.
local function argument(r, self, args)
  local b = r.byte()
  if b < 96 then return constants[b % #constants + 1] end
  if b < 160 then return pool[b % poolSize + 1] end
  if b < 176 then return self end
  if b < 184 then
    local ok, p = pcall(function() return self.parent end)
    if ok and p ~= nil then return p end
    ok, p = pcall(function() return self:parent() end)
    return ok and p or nil
  end
  if b < 192 then
    local ok, c = pcall(function() return self:children() end)
    if ok and type(c) == 'table' then return c[b % 2 == 0 and 1 or #c] end
    return nil
  end
  if b < 200 then return args and args[b % 4 + 1] end
  if b < 216 then return handler(r.take(r.byte() % 32)) end
  if b < 224 then return nil end
  if b < 232 then
    local t = {}
    for i = 1, b % 4 do t[i] = argument(r, self, args) end
    return t
  end
  if b < 240 then
    local ok, t = pcall(function()
      local entry = member(classes, r.byte())
      local attributes = infoOf(self) and infoOf(self).attributes or {}
      local t = {}
      t[member(attributes, r.byte()) or 'x'] = argument(r, self, args)
      t[member(attributes, r.byte()) or 'y'] = argument(r, self, args)
      return t
    end)
    return ok and t or nil
  end
  local n = b % 8
  local t = {}
  for i = 1, n do
    local c = r.byte() % 38
    t[i] = c == 37 and '\0' or string.char((c < 26 and 97 or 22) + c)
  end
  return table.concat(t)
end

local function arguments(r, self, args, n)
  local list = {}
  for i = 1, n do list[i] = argument(r, self, args) end
  return list, n
end

local function store(slot, v)
  if v ~= nil then pool[slot % poolSize + 1] = v end
end

local function construct(r, cls, self, args)
  local mode = r.byte() % 5
  if mode == 0 then return cls() end
  if mode == 1 then return cls(argument(r, self, args)) end
  if mode == 2 then return cls(argument(r, self, args), argument(r, self, args)) end
  if mode == 3 then
    local list, n = arguments(r, self, args, 3 + r.byte() % 2)
    return cls(unpack(list, 1, n))
  end
  local entry = infoOf(cls) or {}
  local t = {}
  for i = 1, 1 + r.byte() % 3 do
    t[member(entry.attributes or {}, r.byte()) or 'text'] = argument(r, self, args)
  end
  return cls(t)
end

-- A script class derived from a bound one whose chosen members (any of the
-- base's methods, or its painting) run operations.
local function derive(r, args)
  local base = member(classes, r.byte())
  classCount = classCount + 1
  local name = 'Fuzzed' .. classCount
  class(name)(base.cls)
  local cls = _G[name]
  local baseInit = base.cls.__init
  local initArgs = r.byte() % 2
  cls.__init = function(self, ...) baseInit(self, ...) end
  for i = 1, 1 + r.byte() % 4 do
    local b = r.byte()
    local m = b % 8 == 7 and 'paintEvent' or member(base.methods, r.byte())
    if m then cls[m] = handler(r.take(r.byte() % 48)) end
  end
  local self = initArgs == 1 and argument(r, nil, args) or nil
  if self ~= nil then return cls(self) end
  return cls()
end

local function step(r, args)
  ops = ops + 1
  if ops > opBudget then error('fuzz: operation budget spent') end
  local op = r.byte() % 16
  local slot = r.byte()
  local self = pool[slot % poolSize + 1]
  if op == 0 or op == 1 then
    local entry = member(classes, r.byte())
    store(r.byte(), construct(r, entry.cls, self, args))
  elseif op == 2 or op == 3 then
    local entry = infoOf(self)
    if entry then
      local m = member(entry.methods, r.byte())
      local list, n = arguments(r, self, args, r.byte() % 5)
      if m then store(r.byte(), (self[m](self, unpack(list, 1, n)))) end
    else
      local f = member(functions, r.byte())
      local list, n = arguments(r, self, args, r.byte() % 5)
      list[1] = list[1] or self
      store(r.byte(), (_G[f](unpack(list, 1, n))))
    end
  elseif op == 4 or op == 5 then
    local entry = infoOf(self)
    if entry then
      local a = member(entry.attributes, r.byte())
      local v = argument(r, self, args)
      if a then self[a] = v end
    end
  elseif op == 6 then
    local entry = infoOf(self)
    if entry then
      local a = member(entry.attributes, r.byte())
      if a then store(r.byte(), self[a]) end
    end
  elseif op == 7 then
    local entry = infoOf(self)
    if entry then
      local a = member(entry.attributes, r.byte())
      local f = handler(r.take(r.byte() % 64))
      if a then self[a] = f end
    end
  elseif op == 8 then
    local signals = fuzz_signals(self)
    local signal = member(signals, r.byte())
    local f = handler(r.take(r.byte() % 64))
    if signal then connect(self, signal, f) end
  elseif op == 9 then
    store(r.byte(), derive(r, args))
  elseif op == 10 then
    collect('collect')
  elseif op == 11 then
    pool[slot % poolSize + 1] = nil
    if r.byte() % 2 == 0 then collect('collect') end
  elseif op == 12 then
    fuzz_events(r.byte() % 4 + 1)
  elseif op == 13 then
    pool[r.byte() % poolSize + 1] = argument(r, self, args)
  elseif op == 14 then
    local f = member(functions, r.byte())
    local list, n = arguments(r, self, args, r.byte() % 5)
    store(r.byte(), (_G[f](unpack(list, 1, n))))
  else
    -- Ends this sequence: at the top, the state closes with all that lives.
    return false
  end
  return true
end

run = function(r, args)
  while not r.done() do
    local ok, more = pcall(step, r, args)
    if ok and not more then return end
    if not ok and tostring(more):find('fuzz: ', 1, true) then error(more, 0) end
  end
end

fuzz_call = function(body) return handler('\0' .. body)() end
fuzz_pool = pool
fuzz_classes = classes

if source then
  local chunk, message = loadstring(input, '=input')
  if not chunk then return end
  chunk()
else
  run(reader(input), nil)
end
)lua";

// Instructions a single input may run, counted in steps of this many.
constexpr int hookStep = 1000;
constexpr int stepBudget = 4000;
int steps = 0;

void countInstructions(lua_State* L, lua_Debug*)
{
    if (++steps > stepBudget)
        luaL_error(L, "fuzz: instruction budget spent");
}

// What a script's modal dialog does to the event loop: pending events are
// processed (timers, posted events, paint), as many rounds as asked, at most
// four.
int processEvents(lua_State* L)
{
    const int rounds = qBound(1, int(luaL_optinteger(L, 1, 1)), 4);
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return 0;
}

// The signal signatures of an object's class.
luabind::object signalsOf(lua_State* L, QObject* object)
{
    luabind::object list = luabind::newtable(L);
    if (!object)
        return list;
    const QMetaObject* meta = object->metaObject();
    int index = 1;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            list[index++] = QString::fromLatin1(method.methodSignature());
    }
    return list;
}

// Closes a modal window or popup that stays up for a few ticks: a script's
// exec returns as the user closing it would make it.
class ModalCloser : public QObject
{
public:
    ModalCloser()
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

private:
    void tick()
    {
        QWidget* up = QApplication::activePopupWidget();
        if (!up)
            up = QApplication::activeModalWidget();
        if (up != m_seen) {
            m_seen = up;
            m_ticks = 0;
            return;
        }
        if (!up || ++m_ticks < 3)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(up))
            dialog->reject();
        else
            up->close();
        if (up->isVisible())
            up->hide();
        m_ticks = 0;
    }

    QTimer m_timer;
    QPointer<QWidget> m_seen;
    int m_ticks = 0;
};

struct Harness {
    Harness()
    {
        fuzz::widgetApplication();
        // Files a script makes land in the temporary folder.
        QDir::setCurrent(fuzz::tempDir().path());
        static ModalCloser closer;
    }
};

void runInput(const uint8_t* data, size_t size)
{
    static const char marker[] = "--lua\n";
    const bool source
        = size >= sizeof marker - 1 && std::memcmp(data, marker, sizeof marker - 1) == 0;
    QScript script;
    lua_State* L = script.L;
    lua_pushcfunction(L, &processEvents);
    lua_setglobal(L, "fuzz_events");
    luabind::module(L)[luabind::def("fuzz_signals", &signalsOf)];
    // A script that writes files does it in the temporary folder only.
    lua_pushnil(L);
    lua_setglobal(L, "io");
    steps = 0;
    lua_sethook(L, &countInstructions, LUA_MASKCOUNT, hookStep);
    if (luaL_loadbuffer(L, driver, std::strlen(driver), "=driver") != 0)
        fuzz::require(false, "the driver does not load");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    lua_pushboolean(L, source);
    lua_pcall(L, 2, 0, 0);
    lua_settop(L, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    const QWidgetList before = QApplication::topLevelWidgets();
    // As a tool script runs: from a slot, inside the event loop.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        try {
            runInput(data, size);
        } catch (const std::exception&) {
            // The state failed outside every protected call: a pass, as the
            // host reports it.
        }
        loop.quit();
    });
    loop.exec();
    QDir::setCurrent(fuzz::tempDir().path());
    // Back in the main loop after the run: what was deleted later goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!before.contains(w)) {
            std::fprintf(stderr, "fuzz: a %s outlives the script state that made it\n",
                w->metaObject()->className());
            std::abort();
        }
    }
    return 0;
}
