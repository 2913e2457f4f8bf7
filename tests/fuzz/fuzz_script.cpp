// Feeds arbitrary bytes to the script bindings as a hostile script author
// would write them. Each input runs in a state the script host builds (every
// binding registered), from inside an event loop as a tool script runs. The
// bytes are decoded (by the Lua driver below) as operations over a small pool
// of live values: make an object of any bound class, call any bound method,
// read or set any property (classes, methods and properties are read from the
// bindings' own registrations through class_names and class_info), connect
// handlers to signals, install event filters, derive script classes that
// override what the toolkit calls back (item data and ordering, painting,
// layout members), take the parts an object holds (often ones the toolkit
// made) and give them another owner, close, delete or replace them and go on
// using the object, wake an object up (its false properties set, entries
// added, shown), connect its own signals to handlers that take its parts or
// items away while the toolkit signals, watch its end (its destroyed() and an
// event filter acting on the dying object), drop or forget values and
// collect garbage, process events; call a constructor on a wrong instance
// (nil, a class, an object built already, an instance whose constructor
// built nothing); paint an object (shown, resized, rendered into an image)
// with filters on its paints and resizes; move it into another window or
// out of every one; load an image anew (the one a paint renders into);
// run a modal loop (a modal progress dialog's value, a dialog's exec);
// set tab orders and focus proxies and move the widget; take a view's
// items away, or replace another cell's item, from a handler of the view
// while the toolkit signals a change of an item; connect a signal to a slot
// that deletes or closes its receiver, followed by a modal loop; make the
// collector run almost without pause, so that finalisers run inside the
// bindings' work (one that takes a view's items while a binding lists
// them); run script code in the middle of the toolkit's work (a layout
// placing its items as the window shrinks and grows, with filters of the
// items' resizes, moves, shows and hides and handlers of a scroll bar's
// range; a stacked layout switching pages under a page's hide filter;
// window flags and any property at edge values, directly and through
// setProperty; item orderings that are no strict order, sorted every way;
// a dialog's exec from a filter of its own show; a focused combo box's line
// edit moved); call a bound member (a method, a property set directly or
// through setProperty, a constructor's table, a function of a class's own
// scope, all read from the registrations at start, so that a member bound
// later is called as soon as it is bound) with edge arguments (nil, zero,
// one either way, the int limits and past them, sizes no screen holds,
// objects of the window the code works on and of another); and run such
// calls from each kind of code the rule tells apart, in a small window of
// their own: an event filter of the toolkit's events and of the user's, a
// script class's overridden event, an item's and a Lua layout's members, a
// finaliser, handlers of signals emitted as a layout places its items, as
// pages switch, as the window paints, shows or hides, as a widget is
// destroyed, as a view sorts, as a text edit edits itself, filters of the
// modal walk; and code the rule leaves free, a timer and handlers of
// signals emitted outside that work (a value set, a dialog finished) or by
// the user's input (a click, a key, a window's close button, which the
// window system queues). Every entry from the toolkit into Lua runs further
// operations from its own bytes, on the pool, on the object it was given
// to or on its first argument (a destroyed object, a filter's receiver):
// handlers, event filters (a paint's or a resize's too, also during a
// render, on the painted object or a child of it), a script class's
// members the toolkit calls (painting, resizing and events, an item's
// data, setData and ordering, a layout's sizes and entries), and finalisers (`__finalize` of a script class, a `__gc` of
// newproxy), as the state collects, inside a binding, or as it closes.
// The state is closed with whatever is still alive.
//
// `project()` answers a small character the target writes itself (a DEF, its
// state, animation and command files, a sprite and a sound archive, made by
// code here), opened anew for every input as the controller's only and current
// project; one value of the pool starts as that project, so that the project
// classes are reached as often as the toolkit's.
//
// Besides, the operations connect signals to every slot of every class (the
// toolkit's, read from the meta-objects, as the bindings are read from their
// registrations), set every property a class has through setProperty (bound
// or the toolkit's only, with values that convert), lay out a window's child
// container on its own (a layout request delivered to it alone, or its
// resize), clear a text edit by every route, and run code from handlers of
// signals the toolkit sends inside works the user does not see: a dialog's
// list taking the focus as the dialog activates, a field's editing finished
// as the user switches windows or as the field is moved, a tree's expansion.
// A member that may change where widgets live is called by one of its
// routes (its binding, setProperty, a connection to its slot that a new
// button, slider or object sets off at once), from the code of every place
// and often from any handler; a view's own signals are connected to its own
// slots before the user ticks, clicks or the script changes an item; the
// windows the code runs in hold views with widgets on their items, stacked
// pages, and a wizard never shown; and pages switch by every route (a
// wizard's next, back, restart and current id among them) while a page's
// filter, its focused field's editingFinished and the holder's own handler
// call members of the holder.
//
// A Lua error is a pass. A sanitizer report, a hang (each input has an
// instruction budget; libFuzzer's -timeout catches a hang in the toolkit) or
// a leak is a failure, and so is a window the closed state leaves behind, a
// script that reads an object whose destruction began, a script function
// that runs as the finaliser of one of Lua's files, a widget moved where a
// work in progress goes on with it or past the bindings' move check, a
// change refused where the rule leaves the code free or that no work in
// progress needs, and two routes to a member answering unlike (the
// placement oracle below), crash or not.
//
// With TQ_FUZZ_SCRIPT_TRACE set in the environment, each operation of a
// structured input is printed as it runs: how the bytes read as a script.
//
// An input that starts with "--lua\n" is run as Lua source in the same state
// instead, with the driver's helpers defined: readable starting inputs for
// the routes found by hand. Structured inputs are the main path. With
// TQ_FUZZ_SCRIPT_ERRORS set in the environment, the Lua error that ended such
// an input is printed (to see how far a route gets).

#include "app/intf.h"
#include "foundation/configman.h"
#include "fuzzsupport.h"
#include "managers/scriptman.h"
#include "mugen/proj.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "scripting/lua_lifetime.h"
#include "scripting/luabind_tq.h"
#include "scripting/script.h"

#include <QApplication>
#include <QBuffer>
#include <QChildEvent>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QEventLoop>
#include <QBoxLayout>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QStackedLayout>
#include <QTableWidget>
#include <QTreeWidget>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtWidgets/private/qwidget_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <luabind/detail/class_rep.hpp>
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
local mark, refused = fuzz_mark, fuzz_refused

-- Every protected call watches for a refusal of the rule's (a change of
-- where widgets live refused): the harness fails the run when the rule
-- leaves the code free where it was refused, or when no work in progress
-- goes on with what the refused member works on (`acting`: its object and
-- the objects it was given, while the driver calls a member itself).
-- Matched by the part of the message that names what was refused and what
-- to do instead.
local rawpcall = pcall
local acting
-- Script code of `kind` for `on` (fuzz_entry). What the toolkit runs inside
-- a member the driver calls (a handler of a signal the member sends, a
-- filter of an event it makes) is none of that call: a refusal there is
-- judged against what the code's own calls work on, not the outer member's.
local function entering(saved, ok, ...)
  acting = saved
  if not ok then error((...), 0) end
  return ...
end
local function asCode(kind, on, f, ...)
  local saved = acting
  acting = nil
  return entering(saved, rawpcall(fuzz_entry, kind, on, f, ...))
end
local function placementRefusal(e)
  return type(e) == 'string' and (e:find('cannot change where widgets live', 1, true)
    or e:find("do it from a signal's handler or a timer", 1, true)) and true or false
end
-- A refusal of either check a member may have: where widgets live, and
-- the views' guard of the items the toolkit holds.
local function isRefusal(e)
  return placementRefusal(e)
    or type(e) == 'string' and e:find('the view cannot change its items while', 1, true) and true
    or false
end
local function watch(since, ok, ...)
  if not ok then
    local e = ...
    if placementRefusal(e) then
      if acting then refused(e, since, unpack(acting)) else refused(e, since) end
    end
  end
  return ok, ...
end
pcall = function(f, ...) return watch(mark(), rawpcall(f, ...)) end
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
-- The functions a class keeps in its own scope (a timer's singleShot), which
-- are none of its members.
local function staticsOf(cls, methods)
  local member, statics = {}, {}
  for _, m in ipairs(methods) do member[m] = true end
  for _, m in ipairs(fuzz_statics(cls)) do
    if not member[m] and m ~= '__init' and m ~= '__finalize' then statics[#statics + 1] = m end
  end
  sort(statics)
  return statics
end
for _, name in ipairs(names) do
  local cls = rawget(_G, name)
  if cls ~= nil then
    local ok, info = pcall(class_info, cls)
    if ok then
      local methods, attributes = membersOf(info)
      local entry = { name = name, cls = cls, methods = methods, attributes = attributes,
        statics = staticsOf(cls, methods) }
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
-- The picture's bytes as the bindings take bytes: a table of signed ones.
local imageBytes = {}
for i = 1, #fuzz_image_bytes do
  local c = fuzz_image_bytes:byte(i)
  imageBytes[i] = c > 127 and c - 256 or c
end
-- While a doomed object may be destroyed: the handler depth of the loop that
-- delivers its destruction, so that a hide some handler's operation made
-- (one level deeper) is told apart.
local doomed = false
-- A doomed object was collected while a script call ran: its deletion waits
-- until the run is over, and comes as the harness's loop goes on.
local doomedAtEnd = false
local ops, opBudget, depth, classCount = 0, 400, 0, 0
local calls, callBudget = 0, 2000
local paints, paintBudget = 0, 64
-- The objects given a filter that sets their properties as they paint.
local settingFilters = setmetatable({}, { __mode = 'k' })
-- The operation after which the collector runs as usual again.
local eagerUntil
local run, placeWhileWorking, connectSlot
local note = fuzz_note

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

-- A userdata named by its class and, while it lives, a number of its own.
local tracedIds, tracedCount = setmetatable({}, { __mode = 'k' }), 0
local function traced(v)
  local entry = infoOf(v)
  if not tracedIds[v] then
    tracedCount = tracedCount + 1
    tracedIds[v] = tracedCount
  end
  return '<' .. (entry and entry.name or 'userdata') .. '#' .. tracedIds[v] .. '>'
end

-- A text of `n` lines, enough to scroll a text edit.
local function lineText(n)
  local lines = {}
  for i = 1, n do lines[i] = 'line ' .. i end
  return table.concat(lines, '\n')
end

-- With a tracer (TQ_FUZZ_SCRIPT_TRACE), each operation and what it works
-- on is printed, indented by its handler depth: how an input of bytes reads
-- as a script.
local function trace(...)
  if not note then return end
  local t = { string.rep('  ', depth) }
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == 'userdata' then
      v = traced(v)
    elseif type(v) == 'table' then
      local parts = {}
      for k, x in pairs(v) do
        parts[#parts + 1] = tostring(k) .. '=' .. (type(x) == 'userdata' and traced(x) or tostring(x))
      end
      v = '{' .. table.concat(parts, ', ') .. '}'
    elseif type(v) == 'string' and i > 1 then
      v = string.format('%q', #v > 160 and v:sub(1, 160) .. '...' or v)
    end
    t[#t + 1] = tostring(v)
  end
  note(table.concat(t, ' '))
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

-- A handler's operations may act on the object it was given to (`owner`,
-- held weakly: the handler must not keep it alive) or on its first argument.
-- `how` (optional) tells what runs it: `kind`, the rule's kind of code
-- (`signal` for a signal's handler, `timer`, `filter` for an event filter,
-- `override` for a script class's overridden event, `item` and `layout` for
-- their members, `finaliser`; `unknown` by default), `member`, the script
-- class's member it is (a call the script makes itself runs as the caller's
-- code), `same` and `other`, objects of the window the code runs for and of
-- another, and `lead`: the operations begin with a call of a bound member.
local weak = { __mode = 'v' }
-- The member the driver is calling itself, and on what: a script class's
-- member called so runs as the caller's code.
local direct, directOn
local memberCall, memberByRoute
local function handler(body, owner, first, how)
  local held = owner ~= nil and setmetatable({ owner }, weak) or nil
  how = how or {}
  local kind, name = how.kind or 'unknown', how.member
  local function code(...)
    -- Once a budget is spent the toolkit may still call in many times (a
    -- storm of paints): each returns at once rather than raise again.
    calls = calls + 1
    if depth >= 3 or fuzz_spent or calls > callBudget then return nil end
    fuzz_entered()
    depth = depth + 1
    local args = { ... }
    args.held, args.same, args.other = held, how.same, how.other
    trace('handler', kind, ...)
    local r = reader(body)
    local answer = r.byte()
    if first then pcall(first, args) end
    -- Code the generator put somewhere on purpose begins with one to three
    -- calls of bound members; any other now and then with one. Half of them
    -- call a member by one of its routes, on one of the objects the code has.
    local lead = how.lead and 1 + answer % 3 or answer % 4 == 3 and 1 or 0
    for i = 1, lead do
      local b = r.byte()
      local own = held and held[1] or args[1]
      if b % 2 == 0 then
        local target = ({ own, args[1], args.same, args.other, args.other })[floor(b / 2) % 5 + 1]
        -- A value with no members (a proxy being collected) gives its turn
        -- to the other window's part.
        if infoOf(target) == nil then target = args.other or own end
        pcall(memberByRoute, r, target or own, args)
      else
        pcall(memberCall, r, own, args)
      end
    end
    pcall(run, r, args)
    depth = depth - 1
    if answer < 64 then return nil end
    if answer < 128 then return answer % 2 == 0 end
    if answer < 192 then return constants[answer % #constants + 1] end
    return pool[answer % poolSize + 1]
  end
  return function(...)
    if name and direct == name and rawequal(directOn, (...)) then
      direct, directOn = nil, nil
      return code(...)
    end
    -- A handler runs for its sender, any other code for what it is given.
    local on
    if kind == 'signal' then on = held and held[1] else on = (...) end
    return asCode(kind, on, code, ...)
  end
end

local function called(ok, ...)
  direct, directOn = nil, nil
  if not ok then error((...), 0) end
  return ...
end

-- Calls the member `m` of `target` with the arguments given, as the
-- script's own call.
local function invoke(target, m, ...)
  direct, directOn = m, target
  return called(pcall(function(...) return target[m](target, ...) end, ...))
end

-- `f` run as code of `kind` for what `held` holds (weakly: the code must
-- not keep it alive; nil: its first argument).
local function entered(kind, held, f)
  return function(...)
    local on
    if held then on = held[1] else on = (...) end
    return asCode(kind, on, f, ...)
  end
end

-- A proxy whose finaliser runs operations when it is collected, or when the
-- state closes. Now and then Lua's own file is given the finaliser instead:
-- no script function may ever run as a file's finaliser (it would run
-- outside every rule, at the close even after the bindings went), and
-- nothing else calls this one, so its running is a rule broken.
local function proxy(body)
  local finaliser = { kind = 'finaliser' }
  if #body % 4 == 1 and fuzz_file then
    local inner = handler(body, nil, nil, finaliser)
    pcall(function()
      getmetatable(fuzz_file).__gc = function(...)
        fuzz_file_finaliser_ran()
        return inner(...)
      end
    end)
    return fuzz_file
  end
  local p = newproxy(true)
  getmetatable(p).__gc = handler(body, nil, nil, finaliser)
  return p
end

-- A value for an argument: a constant, a pooled value, the receiver, its
-- parent or a widget next to it (the focus chain reaches the parts the
-- toolkit made), an argument of the handler running, a new handler, a proxy
-- with a finaliser, a table, or a short string from the input.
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
    local ok, c = pcall(function()
      if b % 4 == 0 then return self.previousInFocusChain end
      if b % 4 == 1 then return self:childAt(1, 1) end
      return self.nextInFocusChain
    end)
    return ok and c or nil
  end
  if b < 200 then return args and args[b % 4 + 1] end
  if b < 212 then return handler(r.take(r.byte() % 32)) end
  if b < 216 then return proxy(r.take(r.byte() % 32)) end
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
  local list, n = {}, mode
  if mode == 3 then n = 3 + r.byte() % 2 end
  if mode < 4 then
    list = arguments(r, self, args, n)
    trace('new', cls, unpack(list, 1, n))
    return cls(unpack(list, 1, n))
  end
  local entry = infoOf(cls) or {}
  local t = {}
  for i = 1, 1 + r.byte() % 3 do
    t[member(entry.attributes or {}, r.byte()) or 'text'] = argument(r, self, args)
  end
  trace('new', cls, t)
  return cls(t)
end

-- The members of a script class the toolkit calls: a widget's painting,
-- resizing and events, an item's data and ordering, a layout's sizes and
-- entries, and the finaliser (any object's).
local entryMembers = { 'paintEvent', 'resizeEvent', 'event', '__finalize', '__lt', 'data',
  'setData', 'sizeHint', 'minimumSize', 'maximumSize', 'count', 'itemAt', 'takeAt',
  'setGeometry', 'widget', 'layout', 'isEmpty', 'invalidate', 'indexOf' }
local anyClass = { paintEvent = true, resizeEvent = true, event = true, __finalize = true,
  __lt = true }
-- Bases whose script classes the toolkit calls back: most bound classes have
-- no such member.
local entryBases = { 'PushButton', 'CheckBox', 'RadioButton', 'Layout', 'ListWidgetItem',
  'TreeWidgetItem', 'TableWidgetItem', 'Widget', 'Frame', 'Dialog', 'Object' }

-- The kind of code a script class's member `m` of a class derived from `base`
-- is when the toolkit calls it.
local function memberKind(base, m)
  if m == '__finalize' then return 'finaliser' end
  if m == 'paintEvent' or m == 'resizeEvent' or m == 'event' then return 'override' end
  local name = base.name
  if name:find('Item$') and (m == '__lt' or m == 'data' or m == 'setData') then return 'item' end
  if name:find('Layout$') then return 'layout' end
  return 'unknown'
end

local function callbacksOf(base)
  local has, list = {}, {}
  for _, m in ipairs(base.methods) do has[m] = true end
  for _, m in ipairs(entryMembers) do
    if has[m] or anyClass[m] then list[#list + 1] = m end
  end
  return list
end

-- Puts instances of a script class where the toolkit calls them: items in a
-- sorting view of their kind, a layout on a window, a widget shown. Answers
-- the holder made, if any.
local function place(cls, base, obj)
  local name = base.name
  local view
  if name == 'ListWidgetItem' then
    view = ListWidget{ sortingEnabled = true }
    for i = 1, 3 do view:addItem(i == 1 and obj or cls()) end
  elseif name == 'TreeWidgetItem' then
    view = TreeWidget{ sortingEnabled = true }
    for i = 1, 3 do view:addTopLevelItem(i == 1 and obj or cls()) end
  elseif name == 'TableWidgetItem' then
    view = TableWidget(3, 2)
    for i = 1, 3 do view:setItem(i - 1, i % 2, i == 1 and obj or cls()) end
    view.sortingEnabled = true
  elseif name:find('Layout$') then
    view = Widget()
    view.layout = obj
  else
    obj:show()
    fuzz_events(1)
    return nil
  end
  view:show()
  fuzz_events(1)
  return view
end

-- A script class derived from a bound one (often one the toolkit calls
-- back) whose chosen members (any of the base's methods, those the toolkit
-- calls, or its finaliser) run operations. Its constructor builds its own
-- base, or builds another class, builds twice, first builds a wrong
-- instance (nil, a class, a pooled value), or builds nothing.
local function derive(r, args)
  local b = r.byte()
  local base = b % 2 == 0 and byName[member(entryBases, floor(b / 2))]
    or member(classes, floor(b / 2))
  classCount = classCount + 1
  local name = 'Fuzzed' .. classCount
  class(name)(base.cls)
  local cls = _G[name]
  local baseInit = base.cls.__init
  local initArgs = r.byte() % 2
  local how, pick = r.byte() % 10, r.byte()
  trace('derive', name, base.cls, 'constructor', how)
  if how == 6 then
    local other = pick % 2 == 0 and byName[member({ 'Widget', 'Object', 'Frame' }, pick)]
      or member(classes, pick)
    local otherInit = other.cls.__init
    cls.__init = function(self, ...) otherInit(self, ...) end
  elseif how == 7 then
    cls.__init = function(self, ...) baseInit(self, ...) baseInit(self, ...) end
  elseif how == 8 then
    cls.__init = function(self, ...)
      local wrong
      if pick % 4 == 1 then wrong = cls
      elseif pick % 4 == 2 then wrong = base.cls
      elseif pick % 4 == 3 then wrong = pool[pick % poolSize + 1] end
      pcall(baseInit, wrong, ...)
      baseInit(self, ...)
    end
  elseif how == 9 then
    cls.__init = function(self) end
  else
    cls.__init = function(self, ...) baseInit(self, ...) end
  end
  local callbacks = callbacksOf(base)
  for i = 1, 1 + r.byte() % 4 do
    local b = r.byte()
    local m = b % 8 == 7 and 'paintEvent' or b % 8 == 6 and '__finalize'
      or b % 8 >= 3 and member(callbacks, r.byte()) or member(base.methods, r.byte())
    trace('member', m)
    if m then
      cls[m] = handler(r.take(r.byte() % 48), nil, nil, { kind = memberKind(base, m), member = m })
    end
  end
  local self = initArgs == 1 and argument(r, nil, args) or nil
  local obj
  if self ~= nil then obj = cls(self) else obj = cls() end
  if r.byte() % 2 == 0 then
    local ok, view = pcall(place, cls, base, obj)
    if ok and view ~= nil then store(r.byte(), view) end
  end
  return obj
end

-- Methods that answer one of an object's entries for an index (an item of
-- a view, a child of an item, a page).
local function entryGetters(entry)
  local list = {}
  for _, m in ipairs(entry.methods) do
    if m:find('^item') or m:find('^topLevelItem') or m:find('^currentItem') or m:find('^child')
      or m:find('^page') or m:find('^widget') or m == 'at' then list[#list + 1] = m end
  end
  return list
end

-- The methods a class adds to a plain widget's or object's (a slider's
-- triggerAction, a view's sortItems), or all of them when it adds none.
local function ownMethods(entry)
  if entry.own then return entry.own end
  local plain = {}
  for _, name in ipairs({ 'Widget', 'Object' }) do
    for _, m in ipairs(byName[name] and byName[name].methods or {}) do plain[m] = true end
  end
  local own = {}
  for _, m in ipairs(entry.methods) do
    if not plain[m] then own[#own + 1] = m end
  end
  entry.own = #own > 0 and own or entry.methods
  return entry.own
end

-- Sets a property of `v` (chosen by the bytes) to an argument.
local function setSome(v, r, self, args)
  local entry = infoOf(v)
  local a = entry and member(entry.attributes, r.byte())
  local value = argument(r, self, args)
  trace('set', v, a, value)
  if a then pcall(function() v[a] = value end) end
end

-- Uses `obj` as a user and the program would: shows it, lets the event
-- loop paint and lay it out, calls its methods, sets its properties, and
-- sets a property of one of its entries (an item of a view) or of what a
-- method answers.
local function use(obj, r, args)
  pcall(function() obj:show() end)
  fuzz_events(2)
  local entry = infoOf(obj)
  if not entry then return end
  for i = 1, 1 + r.byte() % 3 do
    local b = r.byte() % 3
    if b == 0 then
      local mb = r.byte()
      local m = member(mb % 2 == 0 and ownMethods(entry) or entry.methods, floor(mb / 2))
      local list, n = arguments(r, obj, args, r.byte() % 3)
      trace('use', obj, m, unpack(list, 1, n))
      local ok, answer = pcall(invoke, obj, m, unpack(list, 1, n))
      if ok and type(answer) == 'userdata' then setSome(answer, r, obj, args) end
    elseif b == 1 then
      setSome(obj, r, obj, args)
    else
      local m = member(entryGetters(entry), r.byte())
      local index = r.byte() % 3
      trace('use', obj, m, index)
      local ok, answer = pcall(invoke, obj, m, index)
      if not ok then ok, answer = pcall(invoke, obj, m, index, 0) end
      if not ok then ok, answer = pcall(invoke, obj, m) end
      if ok and type(answer) == 'userdata' then setSome(answer, r, obj, args) end
    end
  end
  fuzz_events(1)
end

-- Runs `f` on `signal` of `v`: through the handler property of that name
-- when the object has one (the object then holds its handler), else
-- through a connection.
local function onSignal(v, signal, f)
  local name = signal:match('^([%w_]+)')
  local entry = infoOf(v)
  if name and entry then
    for _, a in ipairs(entry.attributes) do
      if a == name and pcall(function() v[name] = f end) then return end
    end
  end
  connect(v, signal, f)
end

-- The kind of code a function set as the member `a` of `v` is: its event
-- filter, a handler of its signal of that name, or one the driver does not
-- know.
local function attributeKind(v, a)
  if a == 'eventFilter' then return 'filter' end
  local ok, signals = rawpcall(fuzz_signals, v)
  for _, s in ipairs(ok and signals or {}) do
    if s:find(a .. '(', 1, true) == 1 then return 'signal' end
  end
  return 'unknown'
end

-- Whether `v` is an object held by `obj`: one of its descendants, a few
-- levels down (values, the object itself and its window are no parts).
local function heldBy(v, obj)
  local ok, held = pcall(function()
    local p = v.parent
    for i = 1, 4 do
      if p == nil then return false end
      if p == obj then return true end
      p = p.parent
    end
    return false
  end)
  return ok and held
end

-- What the object holds (often ones the toolkit made): its properties that
-- answer one of its descendants, the descendants next to it in the focus
-- chain, and its children under a few points.
local function partsOf(obj)
  local parts = {}
  local entry = infoOf(obj)
  for _, a in ipairs(entry and entry.attributes or {}) do
    local ok, v = pcall(function() return obj[a] end)
    if ok and type(v) == 'userdata' and heldBy(v, obj) then parts[#parts + 1] = { a, v } end
  end
  local ok, v = pcall(function() return obj.nextInFocusChain end)
  for i = 1, 6 do
    if not ok or type(v) ~= 'userdata' then break end
    if heldBy(v, obj) then parts[#parts + 1] = { nil, v } end
    ok, v = pcall(function() return v.nextInFocusChain end)
  end
  for _, at in ipairs({ { 4, 4 }, { 20, 10 }, { 60, 10 } }) do
    local ok, v = pcall(function() return obj:childAt(at[1], at[2]) end)
    if ok and type(v) == 'userdata' and heldBy(v, obj) then parts[#parts + 1] = { nil, v } end
  end
  return parts
end

-- Loses a part: gives it a new owner that is collected at once, closes it
-- (deleted on close), deletes it later through a connection, or replaces it
-- (a property) by a new one of its class.
local function losePart(obj, part, how)
  local name, v = part[1], part[2]
  if how == 0 then
    v.parent = Widget()
  elseif how == 1 then
    v:setAttribute(55, true)
    v:close()
  elseif how == 2 then
    connect(obj, 'destroyed()', v, 'deleteLater()')
    connect(v, 'objectNameChanged(QString)', v, 'deleteLater()')
    v.objectName = 'lost'
  else
    local made = infoOf(v)
    if name and made and made.cls then obj[name] = made.cls() end
  end
  collect('collect')
end

-- Methods that take away the entries an object holds.
local function harmful(entry)
  local list = {}
  for _, m in ipairs(entry.methods) do
    if m == 'clear' or m:find('^take') or m:find('^remove') then list[#list + 1] = m end
  end
  return list
end

local function isImage(v)
  local entry = v ~= nil and infoOf(v)
  return entry and entry.name == 'Image' or false
end

local function has(v, name)
  local entry = infoOf(v)
  if not entry then return false end
  for _, m in ipairs(entry.methods) do if m == name then return true end end
  for _, a in ipairs(entry.attributes) do if a == name then return true end end
  return false
end

-- Paints `w`: shown and updated with the loop run, resized and repainted,
-- or rendered into `image` (the toolkit paints into it meanwhile). From
-- the first handler down only: paints nested deeper in paints multiply
-- into minutes an input. And a few dozen an input: each costs the toolkit a
-- whole window's paint that no instruction budget counts (a handler that
-- renders its table again, two hundred times, ran a minute and more).
local function paint(w, how, image)
  if depth > 1 or paints >= paintBudget then return end
  paints = paints + 1
  how = how % 4
  if not has(w, 'show') then w = Widget() end
  if how == 0 then
    w:show()
    w:update()
    fuzz_events(2)
  elseif how == 1 then
    w:show()
    w:resize(40, 30)
    fuzz_events(1)
    w:repaint()
  else
    w:render(image or Image(32, 32, 6))
  end
end

-- Sets a progress dialog's value twice, modal: the first shows it, the
-- second processes events (inside setValue).
local function progress(p, value)
  p.windowModality = 2
  p.minimumDuration = 0
  p.value = 1 + value % 50
  p.value = 2 + value % 50
end

-- A modal loop inside the running call: a modal progress dialog's value
-- or a dialog's exec.
local function modalLoop(how, value)
  trace('modal loop', how % 2, value)
  if how % 2 == 0 then
    local p = ProgressDialog{ maximum = 100 }
    progress(p, value)
    return p
  end
  local d = Dialog()
  d:exec()
  return d
end

-- A binding that lists a view's items one by one (the object's, or a new
-- view's) while a value with a finaliser was just dropped and every
-- allocation collects: the finaliser, run inside the binding, takes the
-- view's items away with one of its clearing, taking or removing methods,
-- then runs operations.
local function listWhileFinalising(r, self)
  local v = self
  if not has(v, 'findItems') then
    v = member({ ListWidget, TreeWidget, TableWidget }, r.byte())()
    store(r.byte(), v)
  end
  pcall(function() v.rowCount, v.columnCount = 8, 1 end)
  -- Items are added only while the view is small: each one selected has the
  -- view lay out all its items anew, so a view that nested handlers fill
  -- again and again would cost the square of its size.
  local ok, count = rawpcall(function()
    if has(v, 'addTopLevelItem') then return v:topLevelItemCount() end
    return v.count
  end)
  local adding = not (ok and type(count) == 'number' and count >= 64)
  for i = 1, adding and 8 or 0 do
    local text = 'i' .. i
    pcall(function()
      local it
      if has(v, 'addTopLevelItem') then
        it = TreeWidgetItem(v, { text })
      elseif has(v, 'setItem') then
        it = TableWidgetItem(text)
        v:setItem(i - 1, 0, it)
      else
        v:addItem(text)
        it = v:item(v.count - 1)
      end
      it.selected = true
    end)
  end
  local m = member(harmful(infoOf(v)), r.byte())
  local inner = handler(r.take(r.byte() % 32), v, nil, { kind = 'finaliser' })
  local held = setmetatable({ v }, weak)
  local busy = false
  local function drop()
    local p = newproxy(true)
    getmetatable(p).__gc = entered('finaliser', nil, function(...)
      local o = held[1]
      if busy and o ~= nil and m then
        trace('finaliser takes', o, m)
        if not pcall(invoke, o, m) then pcall(invoke, o, m, 0) end
      end
      return inner(...)
    end)
  end
  local b = r.byte()
  local find = b % 2 == 0
  local call = find and v.findItems or v.selectedItems
  -- Or the view sits in a window whose value is dropped just before the
  -- call: the collection takes the window inside the binding.
  local inWindow = b % 4 >= 2
  trace('list while finalising', v, m, find, inWindow)
  collect('setpause', 0)
  collect('setstepmul', 1000000)
  -- A new pause counts from the end of a cycle.
  collect('collect')
  for i = 1, 4 do
    drop()
    local window = inWindow and Widget() or nil
    if window then pcall(function() v.parent = window end) end
    window = nil
    busy = true
    if find then pcall(call, v, 'i', 1) else pcall(call, v) end
    busy = false
  end
end

-- The three kinds of item view: how one is made with a few items (or the
-- object taken when it is one), how its item `i` (0 to 2) is reached, what
-- its handler does to the items (`take` them, else clear them or replace a
-- cell's item), and which of its signals name a change of an item.
local itemViews = {
  {
    make = function(self)
      local t = has(self, 'setItem') and self or TableWidget(3, 2)
      for i = 0, 2 do
        if t:item(i, 0) == nil then t:setItem(i, 0, TableWidgetItem(tostring(i))) end
      end
      return t
    end,
    item = function(t, i) return t:item(i, 0) end,
    harm = function(t, take, row, col)
      if take then t:takeItem(row, col) else t:setItem(row, col, TableWidgetItem('r')) end
    end,
    current = function(t, i) t:setCurrentCell(i, 0) end,
    signals = { 'itemChanged', 'currentItemChanged', 'cellChanged', 'currentCellChanged',
      'itemSelectionChanged' },
  },
  {
    make = function(self)
      local l = has(self, 'addItem') and has(self, 'takeItem') and self or ListWidget()
      while l.count < 3 do l:addItem('e' .. l.count) end
      return l
    end,
    item = function(l, i) return l:item(i) end,
    harm = function(l, take, row)
      if take then l:takeItem(row) else l:clear() end
    end,
    current = function(l, i) l.currentRow = i end,
    signals = { 'itemChanged', 'currentItemChanged', 'currentRowChanged',
      'itemSelectionChanged' },
  },
  {
    -- A parent with two children.
    make = function(self)
      local t = has(self, 'addTopLevelItem') and self or TreeWidget()
      if t:topLevelItemCount() == 0 then TreeWidgetItem(t, { 'p' }) end
      local top = t:topLevelItem(0)
      while top:childCount() < 2 do top:addChild(TreeWidgetItem({ 'c' .. top:childCount() })) end
      return t
    end,
    item = function(t, i)
      local top = t:topLevelItem(0)
      return i == 0 and top or top:child(i - 1)
    end,
    harm = function(t, take, row)
      if not take then
        t:clear()
      elseif row == 0 then
        t:takeTopLevelItem(0)
      else
        t:topLevelItem(0):takeChild(row - 1)
      end
    end,
    current = function(t, i) t:setCurrentItem(t:topLevelItem(0)) end,
    signals = { 'itemChanged', 'currentItemChanged', 'itemSelectionChanged',
      'itemExpanded', 'itemCollapsed' },
  },
}

-- A view's handler takes its items away (clears it, or takes one: often
-- the changed item itself) or replaces another cell's item, or a view's own
-- slot connected to its own signal runs, while the toolkit signals a change
-- of an item (its text, its check state, its selection, a parent's state),
-- then runs operations.
local function changeItemsWhileSignalled(r, self)
  local kind = itemViews[r.byte() % #itemViews + 1]
  local v = kind.make(self)
  store(r.byte(), v)
  local row, col, take = r.byte() % 3, r.byte() % 2, r.byte() % 4 == 0
  -- A sorting view goes on with the changed item once the handlers
  -- returned, to put it in its place.
  pcall(function() v.sortingEnabled = r.byte() % 2 == 0 end)
  local inner = handler(r.take(r.byte() % 32), v, nil, { kind = 'signal', lead = true })
  local held = setmetatable({ v }, weak)
  local signal = member(kind.signals, r.byte())
  trace('items', v, signal, row, col, take)
  -- Besides, one of the view's own signals connected to one of its slots
  -- (half the time one that may take its items).
  pcall(connectSlot, r, v, v, true)
  -- Counted as a handler's depth: a replaced item signals a change
  -- again, from inside the replacement.
  v[signal] = entered('signal', held, function(...)
    local o = held[1]
    if o == nil or depth >= 3 then return end
    depth = depth + 1
    pcall(kind.harm, o, take, row, col)
    depth = depth - 1
    return inner(...)
  end)
  local at, how = r.byte() % 3, r.byte() % 4
  v:show()
  pcall(kind.current, v, at)
  local it = kind.item(v, at)
  if it == nil then return end
  local tree = has(it, 'childCount')
  if how == 0 then
    if tree then it:setText(0, 'c') else it.text = 'c' end
  elseif how == 1 then
    if tree then it:setCheckState(0, 2) else it.checkState = 2 end
  elseif how == 2 then
    it.selected = true
  else
    it.disabled = true
    it.expanded = true
  end
end

-- Edge values for any property.
local edges = { 0, 1, -1, 2, 3, 255, 65535, 2147483647, -2147483648, 1e308, -1e308, 0.5, '',
  'x', true, false }

-- The toolkit's work with script code in the middle of it, on a small window
-- of its own (kept in the pool) or on the object: a layout placing its items
-- as the window is made smaller and larger, with filters of the items'
-- resizes, moves, hides and shows and handlers of the signals the toolkit
-- sends meanwhile (a scroll bar's range); a stacked layout switching pages
-- under a page's hide filter; window flags and any property set to edge
-- values, directly and through setProperty; items whose ordering is no
-- strict order, sorted every way a view sorts; a dialog's exec from a filter
-- of its own show; a focused combo box's line edit moved.
placeWhileWorking = function(r, self, args)
  local kind = r.byte() % 7
  local body = r.take(r.byte() % 48)
  -- The same operations, as each kind of code that runs them.
  local codes = {}
  local function code(as, ...)
    codes[as] = codes[as] or handler(body, self, nil, { kind = as })
    return codes[as](...)
  end
  trace('working', kind)
  if kind == 0 or kind == 1 then
    local w = Widget()
    store(r.byte(), w)
    local shape = r.byte() % 4
    local items = {}
    for i = 1, 3 do
      -- The handlers' shape needs a text field whose scroll bar the pass
      -- changes: the second item is always one there.
      local v = (kind ~= 1 or i ~= 2) and argument(r, self, args)
      if type(v) ~= 'userdata' or not pcall(function() return v.parent end) then
        v = i == 2 and TextEdit() or PushButton('p' .. i)
      end
      items[i] = v
      store(r.byte(), v)
    end
    pcall(function()
      if shape == 0 then w.layout = VBoxLayout()
      elseif shape == 1 then w.layout = HBoxLayout()
      elseif shape == 2 then w.layout = GridLayout()
      else w.layout = FormLayout() end
      for i, v in ipairs(items) do
        if shape == 2 then w.layout:addWidget(v, i % 2, floor(i / 2))
        elseif shape == 3 then w.layout:addRow('r' .. i, v)
        else w.layout:addWidget(v) end
      end
    end)
    local watched = items[r.byte() % 3 + 1]
    local types = { 14, 13, 17, 18, 12, 76 }
    local t = types[r.byte() % #types + 1]
    trace('laid out', shape, w.layout, watched, t)
    pcall(function()
      watched.eventFilter = function(o, e) if e.type == t then return code('filter', o, e) end end
    end)
    if kind == 1 then
      -- A handler of what the toolkit signals as it lays out.
      pcall(function()
        local bar = items[2].verticalScrollBar
        items[2].plainText = lineText(40)
        -- Mostly the handler takes an item out of the layout itself, as a
        -- tool rearranging its panel would.
        local b = r.byte()
        local taken = b % 4 ~= 0 and items[floor(b / 4) % 3 + 1]
        local sender = setmetatable({ bar }, weak)
        connect(bar, b % 2 == 0 and 'rangeChanged(int,int)' or 'valueChanged(int)',
          entered('signal', sender, function(...)
            if taken then pcall(function() taken.parent = nil end) end
            return code('signal', ...)
          end))
        bar.value = bar.maximum
      end)
    end
    pcall(function()
      w:resize(300, 400)
      w:show()
      fuzz_events(1)
      w:resize(60 + r.byte(), 40 + r.byte())
      w:resize(400, 600)
      fuzz_events(1)
    end)
  elseif kind == 2 then
    local w = Widget()
    store(r.byte(), w)
    local st = StackedLayout()
    local pages = {}
    pcall(function()
      w.layout = st
      for i = 1, 3 do
        pages[i] = Widget()
        st:addWidget(pages[i])
        store(r.byte(), pages[i])
      end
      w:show()
      fuzz_events(1)
    end)
    local first = pages[1]
    if first then
      pcall(function()
        first.eventFilter = function(o, e) if e.type == 18 then return code('filter', o, e) end end
      end)
      local how = r.byte() % 3
      trace('page switch', how)
      pcall(function()
        if how == 0 then st:setCurrentIndex(1 + r.byte() % 2)
        elseif how == 1 then st.currentIndex = 1 + r.byte() % 2
        else st.currentWidget = pages[3] end
      end)
      fuzz_events(1)
    end
  elseif kind == 3 then
    -- Window flags, and any property, at edge values: directly, by a
    -- member, through setProperty; from a paint of the object now and then.
    local entry = infoOf(self)
    if not entry then return end
    local set = function()
      local v = edges[r.byte() % #edges + 1]
      local how = r.byte() % 3
      if how == 0 then
        self.windowFlags = type(v) == 'number' and v or 1
      elseif how == 1 then
        local a = member(entry.attributes, r.byte())
        if a then self[a] = v end
      else
        local a = member(entry.attributes, r.byte())
        self:setProperty(r.byte() % 2 == 0 and 'windowFlags' or (a or 'windowFlags'), v)
      end
    end
    -- One such filter an object: each set adds a filter that every later
    -- event of the object runs (and fails, as it answers no boolean), and an
    -- object's own filters, running this again and again, made some
    -- thousands of calls an event.
    if r.byte() % 2 == 0 and not settingFilters[self] then
      settingFilters[self] = true
      pcall(function()
        -- Counted as paints: a property set there may have the object
        -- painted again, and new flags build its window anew, each time.
        self.eventFilter = function(o, e)
          if e.type == 12 and paints < paintBudget then
            paints = paints + 1
            return asCode('filter', o, function() pcall(set) return code('filter', o, e) end)
          end
        end
        self:show()
        self:update()
      end)
      fuzz_events(1)
    else
      pcall(set)
    end
  elseif kind == 4 then
    -- Items whose ordering answers anyhow, sorted every way.
    local viewKind = r.byte() % 3
    local base = viewKind == 0 and ListWidgetItem or viewKind == 1 and TreeWidgetItem
      or TableWidgetItem
    classCount = classCount + 1
    local name = 'Fuzzed' .. classCount
    class(name)(base)
    local cls = _G[name]
    cls.__init = function(self) base.__init(self) end
    local answer = r.byte() % 6
    local ticks = 0
    cls.__lt = entered('item', nil, function(a, b)
      ticks = ticks + 1
      if answer == 0 then return true
      elseif answer == 1 then return ticks % 3 ~= 0
      elseif answer == 2 then return tostring(a.text) <= tostring(b.text)
      elseif answer == 3 then error('fuzz order')
      elseif answer == 4 then if ticks % 5 == 1 then code('item', a, b) end return ticks % 2 == 0
      else return coroutine.yield(true) end
    end)
    -- More items than a sort orders by plain insertion: its unguarded
    -- scans are what an inconsistent answer walks off.
    pcall(function()
      local view
      if viewKind == 0 then
        view = ListWidget()
        for i = 1, 20 do local it = cls() it.text = tostring(i % 3) view:addItem(it) end
      elseif viewKind == 1 then
        view = TreeWidget()
        for i = 1, 20 do local it = cls() it:setText(0, tostring(i % 3)) view:addTopLevelItem(it) end
      else
        view = TableWidget(20, 1)
        for i = 1, 20 do local it = cls() it.text = tostring(i % 3) view:setItem(i - 1, 0, it) end
      end
      store(r.byte(), view)
      view:show()
      local how = r.byte() % 3
      trace('sort', view, answer, how)
      if how == 0 then view:sortItems(r.byte() % 2)
      elseif how == 1 then
        view.sortingEnabled = true
        local it = cls()
        if viewKind == 0 then view:addItem(it)
        elseif viewKind == 1 then view:addTopLevelItem(it)
        else view:setItem(0, 0, it) end
      else
        -- A sorting view re-sorts an item whose text changes.
        view.sortingEnabled = true
        local it = cls()
        if viewKind == 0 then view:addItem(it) it.text = 'z'
        elseif viewKind == 1 then view:addTopLevelItem(it) it:setText(0, 'z')
        else view:setItem(1, 0, it) it.text = 'z' end
      end
      fuzz_events(1)
    end)
  elseif kind == 5 then
    -- A dialog's exec asked from a filter of its own show.
    local d = Dialog()
    store(r.byte(), d)
    pcall(function()
      d.eventFilter = function(o, e)
        if e.type == 17 then
          asCode('filter', o, function()
            code('filter', o, e)
            pcall(function() o:exec() end)
          end)
        end
      end
      if r.byte() % 2 == 0 then d:show() else d:exec() end
    end)
    fuzz_events(1)
  else
    -- A focused combo box's own line edit, given by the script, moved.
    local c = ComboBox()
    store(r.byte(), c)
    pcall(function()
      c.editable = true
      local le = LineEdit()
      store(r.byte(), le)
      c:setLineEdit(le)
      c:show()
      fuzz_events(1)
      le:setFocus()
      c:setFocus()
      fuzz_events(1)
      local to = argument(r, self, args)
      trace('line edit moved', to, le.hasFocus)
      le.parent = to
    end)
    fuzz_events(1)
  end
end

-- Edge values of a member's arguments: zero, one either way, the limits of
-- an int and past them, sizes no screen holds, a fraction, empty and short
-- text, both booleans.
local edgeValues = { 0, 1, -1, 2^31 - 1, -2^31, 2^31, -2^31 - 1, 16777215, 16777216, 1e9, -1e9,
  65536, 0.5, '', 'x', true, false }

-- A new window on screen, kept in the pool at `slot`.
local function newWindow(slot)
  local ok, v = rawpcall(function() local x = Widget() x:show() return x end)
  if ok then store(slot, v) end
  return ok and v or nil
end

-- A new layout, of the kind `b` picks.
local function newLayout(b)
  local ok, v = rawpcall(member({ VBoxLayout, HBoxLayout, FormLayout, GridLayout, StackedLayout }, b))
  return ok and v or nil
end

-- An argument at an edge for a member of `target`: nothing, an edge value,
-- the target itself, an object of the window the running code works on or
-- of another (those it was given), the target's window or parent, a new
-- window, layout or handler, a pooled value, or any argument.
local function edge(r, target, args)
  local b = r.byte()
  local k = b % 32
  if k == 0 then return nil end
  if k <= #edgeValues then return edgeValues[k] end
  k = k - #edgeValues
  args = args or {}
  if k == 1 then return target end
  if k == 2 then return args.same end
  if k == 3 then return args.other end
  if k == 4 then return args[1] end
  if k == 5 then return args.held and args.held[1] end
  if k == 6 or k == 7 then
    local ok, v = rawpcall(function() if k == 6 then return target.window end return target.parent end)
    return ok and v or nil
  end
  if k == 8 then return newWindow(b) end
  if k == 9 then return pool[floor(b / 32) % poolSize + 1] end
  if k == 10 then return newLayout(floor(b / 32)) end
  if k == 11 then return handler(r.take(r.byte() % 16)) end
  return argument(r, target, args)
end

-- An object a member that may change where widgets live is given: a part of
-- the window the code works on, one of another window, the code's own
-- object, what it was given, a new layout or window, the target's window,
-- or nothing.
local function placingArgument(r, target, args)
  local b = r.byte()
  local k = b % 8
  if k == 0 then return args.same end
  if k == 1 then return args.other end
  if k == 2 then return args.held and args.held[1] end
  if k == 3 then return args[1] end
  if k == 4 then return newLayout(floor(b / 8)) end
  if k == 5 then return newWindow(b) end
  if k == 6 then
    local ok, v = rawpcall(function() return target.window end)
    return ok and v or nil
  end
  return nil
end

-- The members of a class whose names say they may change where widgets
-- live (add, insert, take or remove parts, give a parent, a layout, a
-- widget, a page, flags, a count of rows; switch, show, start, close, run a
-- loop): half the time a member is drawn from these, so that the rare ones
-- are tried often.
local placingNames = { '^add', '^insert', '^remove', '^take', '^clear', '^set%u%w*Widget$',
  '^setLineEdit$', '^setParent$', '^setPage$', '^setCurrent', '^setItem$', '^setAttribute$',
  '^next$', '^back$', '^restart$', '^close$', '^exec$', '^open$', '^done$', '^parent$',
  '^layout$', 'Widget$', 'ScrollBar$', '^viewport$', '^lineEdit$', '^editable$',
  '^sizeGripEnabled$', '^windowFlags$', '^current', '^title$', '^subTitle$', '^focusProxy$',
  '^show', '^hide$', '^setVisible$', '^visible$', '^setHidden$', '^hidden$', '^rowCount$',
  '^columnCount$', '^setRowCount$', '^setColumnCount$', '^setTitle$', '^setSubTitle$',
  '^expand', '^collapse' }

local function placing(names)
  local list = {}
  for _, n in ipairs(names) do
    for _, p in ipairs(placingNames) do
      if n:find(p) then
        list[#list + 1] = n
        break
      end
    end
  end
  return #list > 0 and list or names
end

local function placingOf(info)
  if not info.placing then
    info.placing = { methods = placing(info.methods), attributes = placing(info.attributes) }
  end
  return info.placing
end

-- `f` run while the driver calls a member of `target` with `list` (n values):
-- a refusal meanwhile is judged against what they are.
local function actingOn(target, list, n, f)
  local saved = acting
  local now = { target }
  for i = 1, n or 0 do
    if type(list[i]) == 'userdata' then now[#now + 1] = list[i] end
  end
  acting = now
  local results = { pcall(f) }
  acting = saved
  return unpack(results, 1, table.maxn(results))
end

-- A value the toolkit converts to a property of `type` (fuzz_properties): a
-- Lua boolean stays a Lua value, so a bool gets 0 or 1.
local converting = {
  bool = { 0, 1 },
  int = { 0, 1, -1, 2, 3, 255, 2^31 - 1, -2^31, 16777215 },
  enum = { 0, 1, 2, 3, 4, 8, 16, 255, 65535, -1 },
  uint = { 0, 1, 255, 65535, 2^32 - 1 },
  double = { 0, 0.5, -1, 1e9, -1e9, 1e308 },
  string = { '', 'x', '&Name', '<b>x</b>', string.rep('w', 300) },
}
local function convertible(r, target, args, type)
  local list = converting[type]
  if list then return list[r.byte() % #list + 1] end
  return edge(r, target, args)
end

-- Sets the property `name` of `target` to `v` through setProperty. When the
-- class binds the property too, its binding sets it first in the same
-- moment: the two routes must answer alike (both refused, or both run).
local function setPropertyRoutes(target, name, v, bound, type)
  local function route()
    return actingOn(target, { v }, 1, function() target:setProperty(name, v) end)
  end
  if not bound then return route() end
  -- The binding takes a bool as Lua's own.
  local given = v
  if type == 'bool' then given = v ~= 0 and v ~= false end
  local before = fuzz_entries()
  local ok1, e1 = actingOn(target, { given }, 1, function() target[name] = given end)
  -- Code run inside the binding's set (a handler of what it changed) may
  -- have ended the moment: only a quiet set is compared.
  local quiet = fuzz_entries() == before
  local ok2, e2 = route()
  if quiet and (ok1 or isRefusal(e1)) and (ok2 or isRefusal(e2))
    and isRefusal(e1) ~= isRefusal(e2) then
    fuzz_routes_differ(name .. ': its binding ' .. (ok1 and 'ran' or 'was refused (' .. e1 .. ')')
      .. ', setProperty ' .. (ok2 and 'ran' or 'was refused (' .. e2 .. ')'))
  end
end

-- A property of the class (bound, or the toolkit's only, from the
-- meta-object) set through setProperty with a value that converts.
local function setAnyProperty(r, target, args)
  local ok, props = rawpcall(fuzz_properties, target)
  if ok and r.byte() % 2 == 0 then
    local names, byProp = {}, {}
    for _, p in ipairs(props) do names[#names + 1] = p.name byProp[p.name] = p end
    local placed = {}
    for _, n in ipairs(placing(names)) do placed[#placed + 1] = byProp[n] end
    props = placed
  end
  local p = ok and member(props, r.byte())
  if not p then return end
  local v = convertible(r, target, args, p.type)
  trace('member', target, p.name, v, 'through setProperty', p.type)
  setPropertyRoutes(target, p.name, v, has(target, p.name), p.type)
end

-- The arguments of a signature.
local function params(signature) return signature:match('%((.*)%)$') or '' end

-- Whether a signal's arguments give what a slot takes.
local function gives(signal, slot)
  local a, b = params(signal), params(slot)
  return b == '' or a == b or a:sub(1, #b + 1) == b .. ','
end

-- `f` called each time `sender` sends `signal`, in the order of the
-- signal's connections. A script keeps one handler per object and signal (a
-- function connected to a signal that has one takes its place, and is
-- called once per connection), so `f` listens to a field of its own, which
-- the signal clears: clearing a field is a look, free in any code.
local relays = {}
local function relayed(sender, signal, f)
  local field = LineEdit()
  field.text = 'x'
  field.textChanged = function(text)
    if text ~= '' then return end
    pcall(function() field.text = 'x' end)
    return f()
  end
  relays[#relays + 1] = field
  connect(sender, signal, field, 'clear()')
end

-- A signal of `sender` connected to a slot of `receiver` (any of its
-- class's, the toolkit's among them). A slot without arguments that the
-- class binds as a method is twinned: a handler connected before it calls
-- the binding in the same moment, and one connected after it takes what the
-- slot left to raise; the two must answer alike. With `own`, the signal is
-- one the sender's class adds to a plain widget's. Answers the signal.
connectSlot = function(r, sender, receiver, own)
  local okS, slots = rawpcall(fuzz_slots, receiver)
  local sb = r.byte()
  if okS and sb % 2 == 1 then
    -- Among the slots whose names say they may change where widgets live
    -- (a view's clear, a wizard's next or show), by their bare names.
    local names, byName = {}, {}
    for _, x in ipairs(slots) do
      local n = x:match('^([%w_]+)')
      if n and not byName[n] then names[#names + 1] = n byName[n] = {} end
      if n then local l = byName[n] l[#l + 1] = x end
    end
    local placed = {}
    for _, n in ipairs(placing(names)) do
      for _, x in ipairs(byName[n]) do placed[#placed + 1] = x end
    end
    slots = placed
  end
  local slot = okS and member(slots, r.byte())
  if not slot then return nil end
  local signals = {}
  local okG, all = rawpcall((own or sb % 4 >= 2) and fuzz_own_signals or fuzz_signals, sender)
  for _, sg in ipairs(okG and all or {}) do
    if gives(sg, slot) then signals[#signals + 1] = sg end
  end
  local signal = member(signals, r.byte())
  if not signal then return nil end
  local name = slot:match('^([%w_]+)')
  local twin = params(slot) == '' and has(receiver, name) and r.byte() % 2 == 0
  trace('connect', sender, signal, receiver, slot, twin and 'twinned' or '')
  if not twin then
    connect(sender, signal, receiver, slot)
    return signal
  end
  local from = setmetatable({ sender }, weak)
  local to = setmetatable({ receiver }, weak)
  local answer
  relayed(sender, signal, entered('signal', from, function()
    local o = to[1]
    answer = nil
    -- The binding's call may set off the same signal again.
    if o == nil or depth >= 3 then return end
    fuzz_take_failure()
    local before = fuzz_entries()
    depth = depth + 1
    local ok, e = actingOn(o, {}, 0, function() return invoke(o, name) end)
    depth = depth - 1
    if fuzz_entries() == before and (ok or isRefusal(e) and e:find(name .. ': ', 1, true)) then
      answer = ok and 'ran' or 'was refused (' .. e .. ')'
    end
  end))
  connect(sender, signal, receiver, slot)
  relayed(sender, signal, entered('signal', from, function()
    local binding = answer
    answer = nil
    if not binding or to[1] == nil then return end
    -- Only the slot's own refusal, which names it, counts: another handler
    -- of the signal may have left one of its own.
    local e = fuzz_take_failure()
    local own = isRefusal(e) and e:find(name .. ': ', 1, true)
    local slotAnswer = own and 'was refused (' .. e .. ')' or 'ran'
    if (binding == 'ran') ~= (slotAnswer == 'ran') then
      fuzz_routes_differ(slot .. ' by ' .. signal .. ': its binding ' .. binding
        .. ', the connection ' .. slotAnswer)
    end
  end))
  return signal
end

-- The members of an object's class that may change where widgets live, by
-- name, with their routes: its binding (a method, a property), the
-- toolkit's property of that name (its type) and the slots of that name.
local routesOf = {}
local function memberRoutes(target, info)
  local cached = routesOf[info.name]
  if cached then return cached end
  local routes, names = {}, {}
  local function add(name, route, v)
    if not routes[name] then
      routes[name] = {}
      names[#names + 1] = name
    end
    routes[name][route] = v
  end
  for _, m in ipairs(info.methods) do add(m, 'method', true) end
  for _, a in ipairs(info.attributes) do add(a, 'attribute', true) end
  local okP, props = rawpcall(fuzz_properties, target)
  for _, p in ipairs(okP and props or {}) do add(p.name, 'property', p.type) end
  local okS, slots = rawpcall(fuzz_slots, target)
  for _, x in ipairs(okS and slots or {}) do
    local n = x:match('^([%w_]+)')
    if n then
      add(n, 'slots', routes[n] and routes[n].slots or {})
      local l = routes[n].slots
      l[#l + 1] = x
    end
  end
  sort(names)
  -- Three times in four among the names with a route besides their
  -- binding, where two routes can answer unlike.
  local several = {}
  for _, n in ipairs(names) do
    local x = routes[n]
    if (x.method or x.attribute) and (x.property or x.slots) then several[#several + 1] = n end
  end
  cached = { routes = routes, names = placing(names), several = placing(several) }
  routesOf[info.name] = cached
  return cached
end

-- The signal a new object of the driver's sends at once with what a slot
-- taking `params` takes: a checkable button's toggle, a slider's move, a
-- rename.
local triggers = {
  [''] = { 'PushButton', 'toggled(bool)' }, bool = { 'PushButton', 'toggled(bool)' },
  int = { 'Slider', 'valueChanged(int)' }, QString = { 'Object', 'objectNameChanged(QString)' },
}

-- A member of `target` that may change where widgets live, by one of its
-- routes: its binding (a method called, a property set), setProperty of the
-- toolkit's property of that name (both routes, answering alike), or a
-- connection to its slot of that name (twinned with its binding when it
-- takes nothing) that a new button, slider or object sets off at once.
memberByRoute = function(r, target, args)
  local info = infoOf(target)
  if not info then return end
  local all = memberRoutes(target, info)
  local nb = r.byte()
  local name = member(nb % 4 ~= 0 and #all.several > 0 and all.several or all.names, floor(nb / 4))
  if not name then return end
  local routes = all.routes[name]
  -- A third of the time its binding, else another route when it has one.
  local list, others = {}, {}
  for _, k in ipairs({ 'method', 'attribute', 'property', 'slots' }) do
    if routes[k] then list[#list + 1] = k end
    if routes[k] and (k == 'property' or k == 'slots') then others[#others + 1] = k end
  end
  local rb = r.byte()
  local route = rb % 3 ~= 0 and member(others, floor(rb / 3)) or member(list, floor(rb / 3))
  trace('member by route', target, name, route)
  if route == 'method' then
    local n = r.byte() % 3
    local values = {}
    for i = 1, n do values[i] = edge(r, target, args) end
    actingOn(target, values, n, function() return invoke(target, name, unpack(values, 1, n)) end)
  elseif route == 'property' then
    local type = routes.property
    setPropertyRoutes(target, name, convertible(r, target, args, type),
      routes.attribute ~= nil, type)
  elseif route == 'attribute' then
    local v = edge(r, target, args)
    actingOn(target, { v }, 1, function() target[name] = v end)
  elseif route == 'slots' then
    local slot = member(routes.slots, r.byte())
    local trigger = triggers[params(slot)]
    if not trigger then return end
    local sender = _G[trigger[1]]()
    if trigger[1] == 'PushButton' then sender.checkable = true end
    fuzz_connect_slot(sender, trigger[2], target, slot)
    actingOn(target, {}, 0, function()
      if trigger[1] == 'PushButton' then sender.checked = true
      elseif trigger[1] == 'Slider' then sender.value = 1 + r.byte() % 3
      else sender.objectName = 'set off ' .. ops end
      -- What the slot left to raise, raised here as the next call would.
      local e = fuzz_take_failure()
      if e then error(e, 0) end
    end)
  end
end

-- A bound member of an object (the object the code runs for, what it was
-- given, an object of the same window or of another, a pooled value) with
-- edge arguments: a method called, a property set directly or through
-- setProperty (any the class has, with a value that converts), a signal
-- connected to any slot of the object (set off at once when it is the
-- object's rename), a new object of the object's class made with a table
-- naming its parent and another member, or a function of its class's scope.
memberCall = function(r, self, args)
  local b = r.byte()
  local pick = b % 6
  -- In code run where the generator put a window of its own, half the time
  -- the member is one that may change where widgets live, on a part of that
  -- window, of another, or the layout the part is in, given objects of both.
  local placing = args and args.same ~= nil and b >= 128
  local target = self
  if args then
    if pick == 1 then target = args[1]
    elseif pick == 2 then target = args.same
    elseif pick == 3 then target = args.other
    elseif pick == 4 then target = args.held and args.held[1] end
  end
  if pick == 5 then target = pool[r.byte() % poolSize + 1] end
  if placing and pick == 5 then
    local ok, layout = rawpcall(function() return args.same.parentWidget.layout end)
    target = ok and layout or target
  end
  if target == nil then target = self end
  local info = infoOf(target)
  if not info then return end
  local how = r.byte() % 13
  local choice = (r.byte() % 2 == 0 or placing) and placingOf(info) or info
  -- Where the member may change where widgets live, its arguments are
  -- objects there half the time, edge values (an index, a count) else.
  local edge = placing and function(r, target, args)
    if r.byte() % 2 == 0 then return placingArgument(r, target, args) end
    return edge(r, target, args)
  end or edge
  if how >= 11 then
    memberByRoute(r, target, args)
  elseif how < 4 then
    local m = member(choice.methods, r.byte())
    local n = r.byte() % 4
    local list = {}
    for i = 1, n do list[i] = edge(r, target, args) end
    trace('member', target, m, unpack(list, 1, n))
    if m then
      local ok, v = actingOn(target, list, n, function() return invoke(target, m, unpack(list, 1, n)) end)
      if ok then store(r.byte(), v) end
    end
  elseif how < 7 then
    local a = member(choice.attributes, r.byte())
    local v = edge(r, target, args)
    trace('member', target, a, v, how == 6 and 'through setProperty' or '')
    if a and how == 6 then
      -- A bound property the toolkit has too takes a value that converts,
      -- and is set by both routes; any other name is a dynamic property.
      local ok, props = rawpcall(fuzz_properties, target)
      local type
      for _, p in ipairs(ok and props or {}) do if p.name == a then type = p.type end end
      if type then v = convertible(r, target, args, type) end
      setPropertyRoutes(target, a, v, type ~= nil, type)
    elseif a then
      actingOn(target, { v }, 1, function() target[a] = v end)
    end
  elseif how == 9 then
    setAnyProperty(r, target, args)
  elseif how == 10 then
    -- The connection's signal is the sender's own, or the target's rename,
    -- set off now; the sender is the target, what the code was given, or a
    -- new checkable button or slider, toggled or moved now (a signal of a
    -- bool or an int).
    local sb = r.byte() % 4
    local sender
    if sb == 0 then sender = target
    elseif sb == 1 then sender = edge(r, target, args)
    elseif sb == 2 then sender = PushButton{ checkable = true }
    else sender = Slider() end
    if type(sender) ~= 'userdata' then sender = target end
    local signal = connectSlot(r, sender, target)
    if signal and signal:find('^objectNameChanged') then
      pcall(function() sender.objectName = 'renamed ' .. ops end)
    elseif signal and sb >= 2 then
      pcall(function()
        if sb == 2 then sender.checked = not sender.checked else sender.value = 1 + ops % 2 end
      end)
    end
  elseif how == 8 then
    local cls = byName[info.name] or member(classes, r.byte())
    local f = member(cls.statics, r.byte())
    local n = r.byte() % 4
    local list = {}
    for i = 1, n do list[i] = edge(r, target, args) end
    trace('member', cls.cls, f, unpack(list, 1, n))
    if f then
      local ok, v = pcall(cls.cls[f], unpack(list, 1, n))
      if ok then store(r.byte(), v) end
    end
  elseif info.cls then
    local t = { parent = edge(r, target, args) }
    local a = member(info.attributes, r.byte())
    if a then t[a] = edge(r, target, args) end
    trace('member', info.cls, 'made with', t)
    local ok, v = pcall(info.cls, t)
    if ok then store(r.byte(), v) end
  end
end

-- A small window the toolkit works on, laid out: a text field, a text edit
-- with lines enough to scroll, a button and a box holding a second field;
-- another window with a button of its own; one part of the first window
-- (`same`) and one of the other (`other`), which the code run there is
-- given. The first window is a dialog when `dialog` is true.
-- A holder of the kind `k` with parts of its own: a view (table, tree,
-- list) with checkable items and a widget shown on one of them, a frame
-- whose stacked layout holds pages with a field each, or a wizard (a window
-- of its own, never shown) with a field on each page. Answers the holder,
-- its parts (the widget on an item, the pages), the pages' fields and what
-- switches its pages.
local function holderOf(k)
  local h, parts, fields, switch = nil, {}, {}, nil
  if k == 0 then
    h = TableWidget(3, 2)
    for i = 0, 2 do
      local it = TableWidgetItem('t' .. i)
      it.checkState = 0
      h:setItem(i, 0, it)
    end
    parts[1] = LineEdit()
    h:setCellWidget(1, 1, parts[1])
    h:setCurrentCell(0, 0)
  elseif k == 1 then
    h = TreeWidget()
    local top = TreeWidgetItem(h, { 'p' })
    top:setCheckState(0, 0)
    for i = 1, 2 do TreeWidgetItem(top, { 'c' .. i }):setCheckState(0, 0) end
    h:expandItem(top)
    parts[1] = LineEdit()
    h:setItemWidget(top:child(1), 0, parts[1])
    h:setCurrentItem(top:child(0))
  elseif k == 2 then
    h = ListWidget()
    for i = 1, 3 do
      h:addItem('e' .. i)
      h:item(i - 1).checkState = 0
    end
    parts[1] = LineEdit()
    h:setItemWidget(h:item(1), parts[1])
    h.currentRow = 0
  else
    if k == 3 then
      h = Frame()
      switch = StackedLayout()
      h.layout = switch
    else
      h = Wizard()
      switch = h
    end
    for i = 1, 3 do
      local page = k == 4 and WizardPage() or Widget()
      local field = LineEdit()
      page.layout = VBoxLayout{ field }
      if k == 3 then switch:addWidget(page) else h:addPage(page) end
      parts[i], fields[i] = page, field
    end
  end
  return h, parts, fields, switch
end

local function scene(r, dialog)
  local s = {}
  s.w, s.o = dialog and Dialog() or Widget(), Widget()
  store(r.byte(), s.w)
  store(r.byte(), s.o)
  s.field, s.edit, s.button, s.box = LineEdit(), TextEdit(), PushButton('b'), Frame()
  s.field2 = LineEdit(s.box)
  s.box.layout = VBoxLayout{ s.field2 }
  s.edit.plainText = lineText(30)
  s.w.layout = VBoxLayout{ s.field, s.edit, s.button, s.box }
  s.w:resize(240, 200)
  s.ob = PushButton('o')
  s.o.layout = VBoxLayout{ s.ob }
  s.o:show()
  local parts = { s.field, s.edit, s.button, s.box, s.field2 }
  -- Half the time a holder with parts of its own lies in the window's
  -- layout or in the box's, or stands apart as a window never shown.
  local hb = r.byte()
  if hb % 2 == 0 then
    local ok, h, held, fields = rawpcall(holderOf, floor(hb / 2) % 5)
    if ok then
      s.holder, s.held, s.fields = h, held, fields
      store(r.byte(), h)
      if has(h, 'addPage') then
        s.wizard = h
      else
        if hb % 8 < 4 then s.w.layout:addWidget(h) else s.box.layout:addWidget(h) end
        parts[#parts + 1] = h
        for _, x in ipairs(held) do parts[#parts + 1] = x end
      end
    end
  end
  s.parts = parts
  s.same = parts[r.byte() % #parts + 1]
  local ob = r.byte()
  s.other = ob % 2 == 0 and s.ob or s.o
  -- Or, half the time, a window never shown (a wizard with pages), or one
  -- of its pages.
  if ob % 4 >= 2 then
    if not s.wizard then
      local ok, h, held = rawpcall(holderOf, 4)
      if ok then s.wizard, s.held = h, held end
    end
    if s.wizard then
      s.other = ob % 16 >= 12 and s.held[1] or s.wizard
      store(r.byte(), s.other)
    end
  end
  return s
end

-- What the toolkit does to the scene's window, with the code waiting in it:
-- shows it, lays it out smaller and larger, paints it, restyles and
-- retitles a part, hides and shows the part, blocks the window with a modal
-- dialog, and lets the user click and type in it.
local function provoke(s, how)
  local w, part = s.w, s.same
  pcall(function()
    w:show()
    fuzz_events(1)
    w:resize(80 + how % 64, 50)
    w:resize(320, 260)
    w:update()
    fuzz_events(1)
    if how % 3 == 0 then
      part.enabled = false
      part.enabled = true
      part.styleSheet = 'color: red'
      w.windowTitle = 't' .. how
    end
    if how % 4 == 1 then
      part:hide()
      part:show()
    end
    if how % 5 == 2 then
      local d = Dialog()
      d.windowModality = 2
      d:show()
      fuzz_events(1)
      d:close()
    end
    if how % 7 == 3 then
      fuzz_input(part, floor(how / 7))
      fuzz_input(s.field, 1)
    end
    fuzz_events(1)
  end)
end

-- Event types a filter waits for: the toolkit's own (paint, resize, move,
-- show and hide, layout request, a change of font, style, enabled or title,
-- the modal walk's, activation, children, polish, update request, window
-- state, focus) and the user's (a mouse button, a key).
local filteredTypes = { 12, 14, 13, 17, 18, 76, 26, 27, 97, 100, 98, 33, 103, 104, 24, 25, 68,
  71, 75, 77, 99, 105, 8, 9, 2, 6 }

-- A derived class of `base` whose constructor builds its base.
local function subclass(base)
  classCount = classCount + 1
  local name = 'Fuzzed' .. classCount
  class(name)(base)
  local cls = _G[name]
  cls.__init = function(self, ...) base.__init(self, ...) end
  return cls
end

-- A view of the kind `vk` (0 list, 1 tree, 2 table) holding `n` items of
-- `cls`, the texts cycling through three values.
local function viewOf(vk, cls, n)
  local view
  if vk == 0 then
    view = ListWidget()
    for i = 1, n do local it = cls() it.text = tostring(i % 3) view:addItem(it) end
  elseif vk == 1 then
    view = TreeWidget()
    for i = 1, n do local it = cls() it:setText(0, tostring(i % 3)) view:addTopLevelItem(it) end
  else
    view = TableWidget(n, 1)
    for i = 1, n do local it = cls() it.text = tostring(i % 3) view:setItem(i - 1, 0, it) end
  end
  return view
end

-- A slot of `target` reached through a connection from a new object of the
-- driver's, set off at once (a button's toggle for a slot that takes
-- nothing, a slider's value `v` for one that takes an int); what the slot
-- left to raise, raised here as the next call would.
local function bySlot(target, slot, v)
  local sender
  if v then
    sender = Slider()
    fuzz_connect_slot(sender, 'valueChanged(int)', target, slot)
    sender.value = v
  else
    sender = PushButton()
    sender.checkable = true
    fuzz_connect_slot(sender, 'toggled(bool)', target, slot)
    sender.checked = true
  end
  local e = fuzz_take_failure()
  if e then error(e, 0) end
end

-- One change of where widgets live made to `t` by code running inside a
-- work, as the driver's own call on `t` (the oracle judges a refusal
-- against what it touches), half the time by another route where the
-- member has one (setProperty, a connection to its slot): a stack's or a
-- wizard's page switched, removed or added; a view's item widget dropped,
-- an item taken, its scroll bar replaced; a layout given a new widget or an
-- item taken; a widget laid into another layout, its parent dropped or
-- another given (`into`, a widget of another place), made a window, made a
-- child, deleted, hidden and shown again.
local function placeChange(q, t, into)
  if t == nil then return end
  if rawequal(into, t) then into = nil end
  local k, alt = q.byte(), q.byte() % 2 == 1
  local kk = floor(k / 8)
  trace('place change', t, k % 8, alt)
  local wizard = has(t, 'addPage')
  if wizard or (has(t, 'setCurrentIndex') and not has(t, 'show')) then
    local how = k % 4
    if how == 0 then
      local to = 1 + kk % 2
      if wizard then
        local slot = to == 1 and 'next()' or 'back()'
        return actingOn(t, {}, 0, function()
          if alt then bySlot(t, slot) elseif to == 1 then t:next() else t:back() end
        end)
      end
      if alt and kk % 4 < 2 then return setPropertyRoutes(t, 'currentIndex', to, true, 'int') end
      return actingOn(t, {}, 0, function()
        if alt then bySlot(t, 'setCurrentIndex(int)', to) else t:setCurrentIndex(to) end
      end)
    elseif how == 1 and wizard then
      local id = kk % 3
      return actingOn(t, {}, 0, function() t:removePage(id) end)
    elseif how == 2 then
      local page = wizard and WizardPage() or Widget()
      return actingOn(t, { page }, 1, function()
        if wizard then t:addPage(page) else t:addWidget(page) end
      end)
    end
    -- A page given another parent, made a window or deleted.
    local ok, page = rawpcall(function()
      if wizard then return t:page(t:pageIds()[1 + kk % 3]) end
      return t:widget(kk % 3)
    end)
    if ok and page then return placeChange(q, page, into) end
    return
  end
  if has(t, 'setCellWidget') or has(t, 'setItemWidget') then
    local how = k % 4
    local tree, table = has(t, 'topLevelItem'), has(t, 'setCellWidget')
    if how == 0 then
      return actingOn(t, {}, 0, function()
        if table then
          if alt then t:setCellWidget(1, 1, nil) else t:removeCellWidget(1, 1) end
        elseif tree then t:removeItemWidget(t:topLevelItem(0):child(1), 0)
        else t:setItemWidget(t:item(1), nil) end
      end)
    elseif how == 1 then
      return actingOn(t, {}, 0, function()
        if table then t:takeItem(0, 0) elseif tree then t:takeTopLevelItem(0) else t:takeItem(0) end
      end)
    elseif how == 2 then
      return actingOn(t, {}, 0, function() if alt then bySlot(t, 'clear()') else t:clear() end end)
    end
  end
  if has(t, 'verticalScrollBar') and k % 8 == 7 then
    local bar = ScrollBar()
    return actingOn(t, { bar }, 1, function()
      if alt and has(t, 'setVerticalScrollBar') then t:setVerticalScrollBar(bar)
      else t.verticalScrollBar = bar end
    end)
  end
  if not has(t, 'show') then
    -- A layout: a new widget laid in, or an item taken.
    if has(t, 'addWidget') and k % 2 == 0 then
      local w = LineEdit()
      return actingOn(t, { w }, 1, function()
        if alt and has(t, 'insertWidget') then t:insertWidget(0, w) else t:addWidget(w) end
      end)
    end
    return actingOn(t, {}, 0, function() return t:takeAt(kk % 3) end)
  end
  local how = k % 8
  if how == 0 and into then
    local layout = into.layout
    if layout then return actingOn(layout, { t }, 1, function() layout:addWidget(t) end) end
    how = 2
  end
  if how <= 1 then
    return actingOn(t, { nil }, 1, function() if alt then t:setParent(nil) else t.parent = nil end end)
  elseif how == 2 then
    return actingOn(t, { into }, 1, function() if alt then t:setParent(into) else t.parent = into end end)
  elseif how == 3 then
    -- Made a window, or a window made a child.
    local flags = t.isWindow and 0 or 1
    return actingOn(t, {}, 0, function() t.windowFlags = flags end)
  elseif how == 4 then
    -- Scripts reach deleteLater() only as a slot.
    return actingOn(t, {}, 0, function() bySlot(t, 'deleteLater()') end)
  elseif how == 5 then
    return actingOn(t, {}, 0, function()
      t:setAttribute(55, true)
      if alt then bySlot(t, 'close()') else t:close() end
    end)
  end
  -- Hidden and shown again: a show polishes what it holds.
  return actingOn(t, {}, 0, function()
    t:hide()
    if alt and kk % 2 == 0 then t:setProperty('visible', true)
    elseif alt then bySlot(t, 'show()') else t:show() end
  end)
end

-- A `first` for a handler run inside a work: now and then nothing, else one
-- change of where widgets live (placeChange), most often to one of what the
-- work goes on with (`held`), else to an object beside it, which must run
-- free; `into`, another place to move into. The objects are held weakly:
-- the handler must not keep them alive. Its bytes are its own.
local function shaping(r, held, beside, into)
  local bytes = r.take(6)
  trace('shaping', (bytes:gsub('.', function(c) return string.format('%02x', c:byte()) end)))
  local hw, bw = setmetatable({}, weak), setmetatable({}, weak)
  for i, x in ipairs(held) do hw[i] = x end
  for i, x in ipairs(beside) do bw[i] = x end
  local nh, nb = #held, #beside
  local iw = setmetatable({ into }, weak)
  -- Each call after the first tries another target and another change.
  local tries = 0
  return function()
    local base, shift = reader(bytes), tries * 37
    tries = tries + 1
    local q = { byte = function() return (base.byte() + shift) % 256 end }
    local b = q.byte()
    if b % 8 == 0 then return end
    local t
    if b % 4 ~= 1 or nb == 0 then t = hw[floor(b / 8) % math.max(nh, 1) + 1]
    else t = bw[floor(b / 8) % nb + 1] end
    trace('place change answered', placeChange(q, t, iw[1]))
  end
end

-- A `first` that titles one of `pages` (held weakly), as code inside a page
-- switch may: a wizard page's title or subtitle, a plain page's window
-- title, by its binding, through setProperty (both, answering alike), or
-- through a connection to its slot where it has one. How a page looks is
-- free in any code.
local function titling(r, pages)
  local bytes = r.take(2)
  local pw = setmetatable({}, weak)
  for i, x in ipairs(pages) do pw[i] = x end
  local n = #pages
  return function()
    local q = reader(bytes)
    local b, how = q.byte(), q.byte() % 3
    local page = pw[b % math.max(n, 1) + 1]
    if page == nil then return end
    local name = has(page, 'subTitle') and (floor(b / 4) % 2 == 0 and 'title' or 'subTitle')
      or 'windowTitle'
    local v = 'titled ' .. ops
    trace('page titled', page, name, how)
    if how == 0 then
      actingOn(page, { v }, 1, function() page[name] = v end)
    elseif how == 1 or name ~= 'windowTitle' then
      setPropertyRoutes(page, name, v, true, 'string')
    else
      actingOn(page, {}, 0, function()
        local o = Object()
        fuzz_connect_slot(o, 'objectNameChanged(QString)', page, 'setWindowTitle(QString)')
        o.objectName = v
        local e = fuzz_take_failure()
        if e then error(e, 0) end
      end)
    end
  end
end

-- `a` then `b`, each in its own protected call.
local function both(a, b)
  return function(...) pcall(a, ...) pcall(b, ...) end
end

-- Script code in each place the rule names, whose operations begin with a
-- bound member called on the objects there (the code's own, a part of its
-- window, one of another window) with edge arguments: each kind of held
-- code (an event filter, an overridden event, an item's member, a Lua
-- layout's member, a finaliser), handlers of signals the toolkit emits in
-- the middle of its work (a layout placing its items, a page switch, a
-- paint, a show or hide, a destruction, a sort, the modal walk, a text edit
-- editing itself), and code the rule leaves free (a timer, a handler of a
-- signal emitted outside any work, the user's input).
local places = 0
local function heldCode(r, self, args)
  if places >= 16 then return end
  places = places + 1
  local place = r.byte() % 22
  local body = r.take(r.byte() % 64)
  -- The code the user's close of a dialog runs works on the dialog's parts.
  local s = scene(r, place == 13 or place == 14 or place == 18)
  local function code(kind, owner, name, first)
    return handler(body, owner, first,
      { kind = kind, member = name, same = s.same, other = s.other, lead = true })
  end
  -- The scene's dialog on screen, its finished() handler running the code.
  local function finishing()
    local d = s.w
    d.finished = code('signal', d)
    d:show()
    fuzz_events(1)
    return d
  end
  trace('held code', place, s.same, s.other)
  if place == 0 then
    -- An event filter of a part of the window.
    local t = filteredTypes[r.byte() % #filteredTypes + 1]
    local targets = { s.w }
    for _, x in ipairs(s.parts) do targets[#targets + 1] = x end
    local target = targets[r.byte() % #targets + 1]
    local f = code('filter')
    trace('filter of', target, t)
    target.eventFilter = function(o, e) if e.type == t then return f(o, e) end end
    provoke(s, r.byte())
  elseif place == 1 then
    -- A script class's overridden event.
    local cls = subclass(({ Widget, Frame, PushButton })[r.byte() % 3 + 1])
    local m = ({ 'paintEvent', 'resizeEvent', 'event' })[r.byte() % 3 + 1]
    cls[m] = code('override', nil, m)
    s.w.layout:addWidget(cls())
    provoke(s, r.byte())
  elseif place == 2 or place == 10 then
    -- An item's members, the view shown, an item changed and the view
    -- sorted; or the view's handlers as it sorts.
    local vk = r.byte() % 3
    local cls = subclass(({ ListWidgetItem, TreeWidgetItem, TableWidgetItem })[vk + 1])
    local m = ({ 'data', 'setData', '__lt' })[r.byte() % 3 + 1]
    if place == 2 then cls[m] = code('item', nil, m) end
    local view = viewOf(vk, cls, 6 + r.byte() % 16)
    store(r.byte(), view)
    s.w.layout:addWidget(view)
    if place == 10 then
      for _, signal in ipairs({ 'currentItemChanged', 'itemSelectionChanged', 'itemChanged' }) do
        pcall(function() view[signal] = code('signal', view) end)
      end
      pcall(function() view.currentRow = 1 end)
    end
    provoke(s, r.byte())
    pcall(function()
      if vk == 1 then
        view:topLevelItem(0):setText(0, 'z')
        view:sortItems(0, r.byte() % 2)
      else
        local it = vk == 0 and view:item(0) or view:item(0, 0)
        it.text = 'z'
        view:sortItems(r.byte() % 2)
      end
      view.sortingEnabled = true
      fuzz_events(1)
    end)
  elseif place == 3 then
    -- A Lua layout's members, as the toolkit lays out the window it is in.
    local cls = subclass(Layout)
    local members = { 'sizeHint', 'minimumSize', 'maximumSize', 'setGeometry', 'count', 'itemAt',
      'widget', 'isEmpty', 'invalidate' }
    local inner = Frame()
    local first = shaping(r, { inner, s.w.layout, s.field }, { s.ob, s.o }, s.o)
    for i = 1, 1 + r.byte() % 2 do
      local m = member(members, r.byte())
      cls[m] = code('layout', nil, m, first)
    end
    s.w.layout:addWidget(inner)
    inner.layout = cls()
    provoke(s, r.byte())
  elseif place == 4 then
    -- A finaliser: a proxy's or a script class's, collected at once or at
    -- an allocation inside a binding. Its code keeps every window, so three
    -- times in four it is given a window never shown (a wizard) as the
    -- other window: a show or a start there is what it may not make.
    if not s.wizard then
      local ok, h, held = rawpcall(holderOf, 4)
      if ok then s.wizard, s.held = h, held end
    end
    if s.wizard and r.byte() % 4 ~= 0 then s.other = s.wizard end
    if r.byte() % 2 == 0 then
      local p = newproxy(true)
      getmetatable(p).__gc = code('finaliser')
    else
      local cls = subclass(Object)
      cls.__finalize = code('finaliser')
      cls()
    end
    if r.byte() % 2 == 0 then
      collect('collect')
    else
      collect('setpause', 10)
      pcall(function() for i = 1, 40 do local t = s.edit.plainText .. s.w.windowTitle end end)
      collect('setpause', 200)
      collect('collect')
    end
  elseif place == 5 and r.byte() % 3 == 2 then
    -- A window resized: a text edit of its own, whose scroll bar's range
    -- changes with its height; the handler changes where the window or
    -- what is beside it lives.
    local e = TextEdit()
    store(r.byte(), e)
    e.plainText = lineText(30)
    e:show()
    fuzz_events(1)
    local bar = e.verticalScrollBar
    connect(bar, 'rangeChanged(int,int)',
      code('signal', bar, nil, shaping(r, { e }, { bar, s.field, s.box, s.w }, s.w)))
    e:resize(80 + r.byte() % 64, 40 + r.byte() % 40)
    fuzz_events(1)
    e:resize(300, 320)
    fuzz_events(1)
  elseif place == 5 then
    -- Handlers of signals the window's layout sets off as it places its
    -- items: a text edit's scroll bar, a part's own signal; they change
    -- where the layout's items or what is beside them live.
    local bar = s.edit.verticalScrollBar
    local first = shaping(r, { s.w.layout, s.field, s.edit, s.button, s.box },
      { s.field2, s.box.layout, s.ob, s.o }, s.o)
    connect(bar, 'rangeChanged(int,int)', code('signal', bar, nil, first))
    local signal = member(fuzz_signals(s.same), r.byte())
    if signal then connect(s.same, signal, code('signal', s.same, nil, first)) end
    provoke(s, r.byte())
  elseif place == 6 then
    -- A page switch: of a stacked layout (in the window's layout or in the
    -- box's) or a wizard (a window of its own), by its member, its property
    -- directly or through setProperty, a connection to its slot, or the
    -- user's Return in the wizard's field (its Next). A page's filter (its
    -- hide, its show, ...), the handler of the field on the page that loses
    -- the focus and the holder's own handler run the code, given the holder.
    local hk = r.byte() % 3
    local x, pages, fields, holder = holderOf(3 + floor(hk / 2))
    store(r.byte(), x)
    if hk < 2 then (hk == 0 and s.w.layout or s.box.layout):addWidget(x) end
    local function given(kind, owner, first)
      return handler(body, owner, first,
        { kind = kind, same = holder, other = s.other, lead = true })
    end
    -- The field's and the holder's handlers change where the holder or its
    -- pages live, or what is beside them, and title a page; a page's
    -- filter titles one.
    local held = { holder }
    for _, p in ipairs(pages) do held[#held + 1] = p end
    local beside = { s.field, s.ob }
    for _, f in ipairs(fields) do beside[#beside + 1] = f end
    local moves = shaping(r, held, beside, s.o)
    local titles = titling(r, pages)
    local wizard = hk == 2
    local shown = wizard and holder or s.w
    shown:show()
    fuzz_events(1)
    fuzz_input(shown, 5)
    fuzz_events(1)
    local field = fields[1]
    field:setFocus()
    fuzz_input(field, 3)
    -- The letter lands before the switch: a field the user has not edited
    -- tells of no edit as the switch takes the focus off its page.
    fuzz_events(1)
    connect(field, 'editingFinished()', given('signal', field, both(moves, titles)))
    local f = given('filter', nil, titles)
    local t = ({ 18, 17, 14, 12, 8, 9, 13, 24 })[r.byte() % 8 + 1]
    local page = pages[r.byte() % #pages + 1]
    trace('page switch of', holder, 'filter', page, t)
    -- Every page watched: which one the switch hides or shows, or paints
    -- once shown, depends on where it goes.
    local function watched(o, e) if e.type == t then return f(o, e) end end
    page.eventFilter = watched
    for _, p in ipairs(pages) do
      if not rawequal(p, page) then p.eventFilter = watched end
    end
    pcall(function()
      if wizard then holder.currentIdChanged = given('signal', holder, both(moves, titles))
      else holder.currentChanged = given('signal', holder, both(moves, titles)) end
    end)
    local how = r.byte() % 6
    local to = 1 + r.byte() % 2
    trace('switch', how, to)
    if how == 0 then
      if wizard then holder:next() else holder:setCurrentIndex(to) end
    elseif how == 1 then
      if wizard then holder:next() holder:back() else holder.currentIndex = to end
    elseif how == 2 then
      holder:setProperty(wizard and 'currentId' or 'currentIndex', to)
    elseif how == 3 then
      local slider = Slider()
      connect(slider, 'valueChanged(int)', holder, wizard and 'setCurrentId(int)' or 'setCurrentIndex(int)')
      slider.value = to
    elseif how == 4 and wizard then
      local b = PushButton{ checkable = true }
      connect(b, 'toggled(bool)', holder, to == 1 and 'next()' or 'restart()')
      b.checked = true
      if to == 2 then connect(b, 'toggled(bool)', holder, 'back()') b.checked = false end
    elseif wizard then
      fuzz_input(field, 1)
    else
      holder.currentWidget = pages[3]
    end
    fuzz_events(1)
  elseif place == 7 and r.byte() % 3 == 2 then
    -- A view's paint: as it comes to paint it lays its items out anew when
    -- that waits (a new font), and gives the text edit of an item its new
    -- size, whose scroll bar's range changes; the handler changes where the
    -- view (painted, walking its item widgets), its window or what is beside
    -- them lives.
    local k = r.byte() % 3
    local view = k == 0 and ListWidget() or k == 1 and TableWidget() or TreeWidget()
    store(r.byte(), view)
    local e = TextEdit()
    e.plainText = lineText(30)
    if k == 0 then
      local it = ListWidgetItem('a')
      view:addItem(it)
      view:setItemWidget(it, e)
    elseif k == 1 then
      view.rowCount, view.columnCount = 2, 2
      view:setCellWidget(0, 0, e)
    else
      view:setItemWidget(TreeWidgetItem(view, { 'a' }), 0, e)
    end
    s.w.layout:addWidget(view)
    s.w:resize(300, 300)
    s.w:show()
    fuzz_events(1)
    -- The new font gives the text edit its own new range at once; the
    -- handler is connected after it, for the one in the paint.
    view.font = Font('Sans', 20 + r.byte() % 40)
    connect(e.verticalScrollBar, 'rangeChanged(int,int)', code('signal', e.verticalScrollBar, nil,
      shaping(r, { view, s.w }, { e, s.field, s.box }, s.o)))
    -- Painted at once or by the loop (a render keeps the whole window).
    local how = r.byte() % 4
    if how == 0 then view:repaint()
    elseif how == 1 then view:update() fuzz_events(1)
    elseif how == 2 then s.w:repaint()
    else paint(view, r.byte(), nil) end
    fuzz_events(1)
  elseif place == 7 then
    -- A paint: its filter sets a field's text, whose handler runs inside it,
    -- and changes where the painted part (or what is beside it) lives.
    connect(s.field, 'textChanged(QString)', code('signal', s.field))
    local f = code('filter', nil, nil,
      shaping(r, { s.same }, { s.field, s.button, s.ob }, s.o))
    local n = 0
    s.same.eventFilter = function(o, e)
      -- Counted as paints: the text set there has the window painted again.
      if e.type == 12 and paints < paintBudget then
        paints = paints + 1
        return asCode('filter', o, function()
          n = n + 1
          pcall(function() s.field.text = 'painted ' .. n end)
          return f(o, e)
        end)
      end
    end
    s.w:show()
    fuzz_events(1)
    paint(s.w, r.byte(), nil)
  elseif place == 8 then
    -- A show and a hide: a scroll bar's range as the window is first laid
    -- out, a field's focus moved on as its box hides.
    local bar = s.edit.verticalScrollBar
    connect(bar, 'rangeChanged(int,int)', code('signal', bar))
    connect(s.field2, 'editingFinished()', code('signal', s.field2))
    s.w:show()
    fuzz_events(1)
    s.field2:setFocus()
    local how = r.byte() % 3
    if how == 0 then s.box:hide() s.box:show()
    elseif how == 1 then s.w:hide() s.w:show()
    else s.field2:hide() end
    fuzz_events(1)
  elseif place == 9 then
    -- A destruction: the box holding a focused field deleted by the loop,
    -- or closed to be deleted, with handlers of both ends.
    -- The handlers change where the window (held as a window, and shown
    -- with the box's half-gone list of children in it) or what is beside
    -- the box lives.
    local first = shaping(r, { s.w }, { s.field, s.edit, s.button, s.ob }, s.o)
    connect(s.field2, 'destroyed()', code('signal', nil, nil, first))
    connect(s.box, 'destroyed()', code('signal', nil, nil, first))
    connect(s.field2, 'editingFinished()', code('signal', s.field2))
    s.w:show()
    fuzz_events(1)
    s.field2:setFocus()
    if r.byte() % 2 == 0 then
      connect(s.w, 'objectNameChanged(QString)', s.box, 'deleteLater()')
      s.w.objectName = 'gone'
    else
      s.box:setAttribute(55, true)
      s.box:close()
    end
    fuzz_events(2)
  elseif place == 11 then
    -- The modal walk: filters of the window's blocking and unblocking.
    local f = code('filter')
    for _, target in ipairs({ s.w, s.same }) do
      target.eventFilter = function(o, e)
        if e.type == 103 or e.type == 104 then return f(o, e) end
      end
    end
    s.w:show()
    fuzz_events(1)
    local d = Dialog()
    store(r.byte(), d)
    if r.byte() % 2 == 0 then
      d.windowModality = 2
      d:show()
      fuzz_events(2)
      d:hide()
    else
      d:exec()
    end
    fuzz_events(1)
  elseif place == 12 then
    -- A timer: a single shot, or a timer object's timeout.
    s.w:show()
    local how = r.byte() % 3
    local t
    if how == 0 then
      Timer.singleShot(r.byte() % 3, code('timer'))
    else
      t = Timer()
      t.timeout = code('signal', t)
      t.interval = how - 1
      t:start()
    end
    fuzz_events(2)
    if t then t:stop() end
  elseif place == 13 then
    -- Handlers of signals emitted outside any work: a field's text set, a
    -- button checked, a window renamed, a dialog finished, a slider's value.
    s.w:show()
    fuzz_events(1)
    local how = r.byte() % 5
    if how == 0 then
      connect(s.field, 'textChanged(QString)', code('signal', s.field))
      s.field.text = 'changed'
    elseif how == 1 then
      connect(s.button, 'toggled(bool)', code('signal', s.button))
      s.button.checkable = true
      s.button.checked = true
    elseif how == 2 then
      connect(s.w, 'objectNameChanged(QString)', code('signal', s.w))
      s.w.objectName = 'renamed ' .. ops
    elseif how == 3 then
      local d = finishing()
      local k = r.byte() % 3
      if k == 0 then d:close() elseif k == 1 then d:done(1) else d:reject() end
    else
      local slider = Slider(s.w)
      slider.valueChanged = code('signal', slider)
      slider.value = 7
    end
    fuzz_events(1)
  elseif place == 14 then
    -- The user's input: a letter typed into a field, then a click into
    -- another field (the first one's editing finished), Return, a click on
    -- a button, Tab; a dialog's close button; a letter typed.
    connect(s.field, 'editingFinished()', code('signal', s.field))
    connect(s.field, 'returnPressed()', code('signal', s.field))
    connect(s.field, 'textEdited(QString)', code('signal', s.field))
    connect(s.button, 'clicked()', code('signal', s.button))
    s.w:show()
    fuzz_events(2)
    s.field:setFocus()
    local how = r.byte() % 6
    if how < 4 then
      fuzz_input(s.field, 3)
      fuzz_events(1)
    end
    if how == 4 then
      fuzz_input(finishing(), 4)
    else
      fuzz_input(({ s.field2, s.field, s.button, s.field, nil, s.field })[how + 1], ({ 0, 1, 0, 2, 0, 3 })[how + 1])
    end
    fuzz_events(2)
  elseif place == 15 then
    -- A text edit editing itself: its handlers as the user types Return in
    -- it or the script appends to it.
    local e = PlainTextEdit(s.w)
    if r.byte() % 2 == 0 then e.blockCountChanged = code('signal', e)
    else e.textChanged = code('signal', e) end
    s.w:show()
    fuzz_events(1)
    e:setFocus()
    local how = r.byte() % 3
    if how == 0 then fuzz_input(e, 1)
    elseif how == 1 then e:appendPlainText('a\nb')
    else e:appendHtml('<b>x</b>') end
    fuzz_events(1)
  elseif place == 16 then
    -- A child container's own layout pass: the box's layout places a text
    -- edit whose scroll bar's range changes with its height, and the box's
    -- field whose resize, move or layout request a filter sees; the pass is
    -- a layout request delivered to the box alone (sent or posted), or the
    -- box resized inside a window that stays as it is.
    local inner = TextEdit()
    inner.plainText = lineText(30)
    s.box.layout:addWidget(inner)
    s.w:show()
    fuzz_events(1)
    local bar = inner.verticalScrollBar
    -- The bar's handlers change where the box's layout's items or what is
    -- beside them live.
    local first = shaping(r, { s.box.layout, s.field2, inner },
      { s.field, s.edit, s.button, s.box, s.ob }, s.o)
    connect(bar, 'rangeChanged(int,int)', code('signal', bar, nil, first))
    connect(bar, 'valueChanged(int)', code('signal', bar, nil, first))
    local f = code('filter')
    local t = ({ 14, 13, 76 })[r.byte() % 3 + 1]
    s.field2.eventFilter = function(o, e) if e.type == t then return f(o, e) end end
    local how = r.byte() % 4
    trace('child layout pass', how)
    if how < 2 then
      -- A new minimum height: the pass gives the items other heights.
      s.field2.minimumHeight = 20 + r.byte() % 120
      fuzz_layout_request(s.box, how == 1)
    elseif how == 2 then
      s.box:resize(40 + r.byte() % 200, 20 + r.byte() % 160)
    else
      bar.value = bar.maximum
      s.box.layout:invalidate()
      fuzz_layout_request(s.box, false)
    end
    fuzz_events(1)
  elseif place == 17 then
    -- A text edit cleared, by each route (its clear, its text set to
    -- nothing directly or through setProperty, a connection to its slot):
    -- the handlers of what the clear sends (its text, its cursor, the
    -- selection, its scroll bar) call members on it and around it.
    local e = s.edit
    s.w:show()
    fuzz_events(1)
    local signal = ({ 'textChanged()', 'cursorPositionChanged()', 'selectionChanged()',
      'undoAvailable(bool)' })[r.byte() % 4 + 1]
    pcall(connect, e, signal, code('signal', e))
    local bar = e.verticalScrollBar
    pcall(connect, bar, r.byte() % 2 == 0 and 'rangeChanged(int,int)' or 'valueChanged(int)',
      code('signal', bar))
    pcall(function()
      e:selectAll()
      bar.value = bar.maximum
    end)
    local how = r.byte() % 6
    trace('text edit cleared', how, signal)
    if how == 0 then e:clear()
    elseif how == 1 then e.plainText = ''
    elseif how == 2 then e:setProperty('plainText', '')
    elseif how == 3 then e.text = ''
    elseif how == 4 then
      connect(s.button, 'clicked()', e, 'clear()')
      fuzz_input(s.button, 0)
      fuzz_events(1)
    else
      e:setProperty('html', '')
    end
    fuzz_events(1)
  elseif place == 18 then
    -- A dialog holding a list and a detail panel: as the dialog activates
    -- and its list takes the focus, the toolkit makes the first row current,
    -- and the handler builds the detail form (a field added to the panel)
    -- before the code runs. Or a field's editingFinished, sent as the user
    -- switches to another window, adds a history row to its window.
    local d = s.w
    local list = ListWidget()
    for i = 1, 3 do list:addItem('row ' .. i) end
    local panel = Frame()
    panel.layout = VBoxLayout()
    d.layout:addWidget(list)
    d.layout:addWidget(panel)
    local how = r.byte() % 4
    trace('activation', how)
    -- The other window is the active one first: the dialog's show then
    -- switches the active window.
    s.o:show()
    fuzz_events(1)
    fuzz_input(s.o, 5)
    fuzz_events(1)
    -- After what it builds, the handler changes where either window, a
    -- focus widget or what is beside them lives: moved into the other
    -- window, or given a widget of no window as parent (`keep`, which
    -- either window may join).
    local keep = Widget()
    local into = r.byte() % 2 == 0 and keep or s.o
    if how < 3 then
      list.currentItemChanged = handler(body, list, both(function()
        local layout = panel.layout
        local field = LineEdit()
        actingOn(layout, { field }, 1, function() layout:addWidget(field) end)
      end, shaping(r, { d, s.o, list }, { panel, s.button, s.edit, s.ob }, into)),
        { kind = 'signal', same = panel, other = s.other, lead = true })
      if how == 0 then
        -- The dialog's show gives its focus widget the focus it had.
        list:setFocus()
        d:show()
        fuzz_events(2)
      elseif how == 1 then
        list:setFocus()
        d:exec()
      else
        -- Shown, left for the other window, and made the active one
        -- again, the list its focus widget meanwhile: the switch back
        -- gives the list the focus.
        d:show()
        fuzz_events(1)
        fuzz_input(s.ob, 5)
        fuzz_events(1)
        list:setFocus()
        fuzz_input(d, 5)
        fuzz_events(2)
      end
    else
      local box = s.w.layout
      s.field.editingFinished = handler(body, s.field, both(function()
        local row = Label('history')
        actingOn(box, { row }, 1, function() box:addWidget(row) end)
      end, shaping(r, { d, s.o, s.field }, { s.button, s.edit, s.ob }, into)),
        { kind = 'signal', same = s.same, other = s.other, lead = true })
      d:show()
      fuzz_events(1)
      fuzz_input(d, 5)
      fuzz_events(1)
      s.field:setFocus()
      fuzz_input(s.field, 3)
      fuzz_events(1)
      fuzz_input(s.ob, 5)
      fuzz_events(2)
    end
  elseif place == 19 then
    -- A tree filled lazily: the handler of an item's expansion takes the
    -- placeholder child out and adds the real children (a refusal of that
    -- is one the expansion does not need: it goes on with the expanded
    -- item, not its children), then the code runs.
    local t = TreeWidget()
    s.w.layout:addWidget(t)
    local top = TreeWidgetItem(t, { 'folder' })
    TreeWidgetItem(top, { 'placeholder' })
    t.itemExpanded = handler(body, t, function(a)
      local it = a[1]
      if it == nil then return end
      local since = mark()
      local ok, e = rawpcall(invoke, it, 'takeChildren')
      if not ok and isRefusal(e) then refused(e, since) end
      for i = 1, 2 do pcall(function() it:addChild(TreeWidgetItem({ 'child ' .. i })) end) end
    end, { kind = 'signal', same = s.same, other = s.other, lead = true })
    s.w:show()
    fuzz_events(1)
    local how = r.byte() % 4
    trace('expansion', how)
    if how == 0 then top.expanded = true
    elseif how == 1 then t:expandItem(top)
    elseif how == 2 then
      t:setCurrentItem(top)
      t:expandItem(top)
    else
      t:setFocus()
      t:setCurrentItem(top)
      fuzz_events(1)
      fuzz_input(t, 3)
      top.expanded = true
    end
    fuzz_events(1)
  elseif place == 21 then
    -- A view's own signals connected to its own slots (any of its class's,
    -- half the time those that may take its items or widgets) and to the
    -- code; the view, in the window, has checkable items and a widget on
    -- one of them. Then an item changes: by the user (Space on its check
    -- box, a click on it, Return) or by the script (its check state, its
    -- text, the current item).
    local v = s.holder
    if not (v and has(v, 'currentItem')) then
      v = holderOf(r.byte() % 3)
      s.w.layout:addWidget(v)
    end
    store(r.byte(), v)
    for i = 1, 1 + r.byte() % 3 do connectSlot(r, v, v, true) end
    local signal = member(fuzz_own_signals(v), r.byte())
    if signal then connect(v, signal, code('signal', v)) end
    s.w:show()
    fuzz_events(1)
    fuzz_input(s.w, 5)
    v:setFocus()
    fuzz_events(1)
    local how = r.byte() % 6
    trace('view item changed', v, signal, how)
    if how < 3 then
      fuzz_input(v, ({ 6, 7, 1 })[how + 1])
    else
      local tree = has(v, 'topLevelItem')
      local it = tree and v:topLevelItem(0):child(0) or has(v, 'setItem') and v:item(0, 0)
        or v:item(0)
      if how == 3 then
        if tree then it:setCheckState(0, 2) else it.checkState = 2 end
      elseif how == 4 then
        if tree then it:setText(0, 'z') else it.text = 'z' end
      elseif tree then
        v:setCurrentItem(v:topLevelItem(0))
      elseif has(v, 'setItem') then
        v:setCurrentCell(2, 0)
      else
        v.currentRow = 2
      end
    end
    fuzz_events(1)
  else
    -- A focused field typed into, moved into another window's layout, into
    -- a box of its own window, or given another parent: the focus leaves it
    -- in the middle of the move, and its editingFinished runs the code.
    -- Or a field that is a window of its own, focused and typed into, laid
    -- into the window's layout while its handler lays it into a third.
    local how = r.byte() % 4
    trace('field moved', how)
    if how < 3 then
      connect(s.field, 'editingFinished()', code('signal', s.field))
      s.w:show()
      fuzz_events(1)
      s.field:setFocus()
      fuzz_input(s.field, 3)
      fuzz_events(1)
      if how == 0 then s.o.layout:addWidget(s.field)
      elseif how == 1 then s.box.layout:addWidget(s.field)
      else s.field.parent = s.o end
    else
      local f = LineEdit()
      store(r.byte(), f)
      local held = setmetatable({ f }, weak)
      local third = s.o.layout
      f.editingFinished = handler(body, f, function()
        local field = held[1]
        if field then actingOn(third, { field }, 1, function() third:addWidget(field) end) end
      end, { kind = 'signal', same = s.same, other = s.other, lead = true })
      f:show()
      fuzz_events(1)
      fuzz_input(f, 5)
      f:setFocus()
      fuzz_input(f, 3)
      fuzz_events(1)
      s.w:show()
      s.w.layout:addWidget(f)
    end
    fuzz_events(1)
  end
end

local function step(r, args)
  ops = ops + 1
  if ops > opBudget then
    fuzz_spent = true
    error('fuzz: operation budget spent')
  end
  if eagerUntil and ops > eagerUntil then
    eagerUntil = nil
    collect('setpause', 200)
    collect('setstepmul', 200)
  end
  local op = r.byte() % 37
  local slot = r.byte()
  local self = pool[slot % poolSize + 1]
  if args and slot >= 224 then
    -- In a handler: the object whose handler runs, or the first argument.
    local other
    if slot % 2 == 0 then other = args.held and args.held[1] else other = args[1] end
    if other ~= nil then self = other end
  end
  trace('op', op, self)
  if op == 0 or op == 1 then
    local entry = member(classes, r.byte())
    store(r.byte(), construct(r, entry.cls, self, args))
  elseif op == 2 or op == 3 then
    local entry = infoOf(self)
    if entry then
      local m = member(entry.methods, r.byte())
      local list, n = arguments(r, self, args, r.byte() % 5)
      trace('call', self, m, unpack(list, 1, n))
      if m then store(r.byte(), (invoke(self, m, unpack(list, 1, n)))) end
    else
      local f = member(functions, r.byte())
      local list, n = arguments(r, self, args, r.byte() % 5)
      list[1] = list[1] or self
      trace('call', f, unpack(list, 1, n))
      store(r.byte(), (_G[f](unpack(list, 1, n))))
    end
  elseif op == 4 or op == 5 then
    local entry = infoOf(self)
    if entry then
      local a = member(entry.attributes, r.byte())
      local v = argument(r, self, args)
      trace('set', self, a, v)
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
      local f = handler(r.take(r.byte() % 64), self, nil, { kind = attributeKind(self, a) })
      trace('handler of', self, a)
      if a then self[a] = f end
    end
  elseif op == 8 then
    local signals = fuzz_signals(self)
    local signal = member(signals, r.byte())
    local f = handler(r.take(r.byte() % 64), self, nil, { kind = 'signal' })
    trace('connect', self, signal)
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
    trace('call', f, unpack(list, 1, n))
    store(r.byte(), (_G[f](unpack(list, 1, n))))
  elseif op == 15 then
    -- Forgets the value everywhere in the pool, so that collecting it
    -- deletes what it owns (also from inside the object's own handler).
    for i = 1, poolSize do
      if rawequal(pool[i], self) then pool[i] = nil end
    end
    self = nil
    if r.byte() % 4 ~= 0 then collect('collect') end
  elseif op == 16 then
    -- Takes a part of the object (what one of its properties answers, or
    -- the widget next in its focus chain: often one the toolkit made; in a
    -- handler, the object itself) and gives it another owner, closes it,
    -- or keeps it in the pool.
    local entry = infoOf(self)
    local part
    if entry and r.byte() % 4 ~= 0 then
      -- Among the properties that answer an object, not among all of them.
      local parts = {}
      for _, a in ipairs(entry.attributes) do
        local ok, v = pcall(function() return self[a] end)
        -- Widgets only: the operation moves and closes what it takes.
        if ok and type(v) == 'userdata' and a ~= 'parent' and has(v, 'setAttribute') then
          parts[#parts + 1] = v
        end
      end
      part = member(parts, r.byte())
    end
    -- In a handler, also the object itself (the one the toolkit may be
    -- working on).
    if part == nil then
      if self == nil then
        self = Widget()
        pool[slot % poolSize + 1] = self
      end
      if args and r.byte() % 2 == 0 then
        part = self
      else
        local ok, next = rawpcall(function() return self.nextInFocusChain end)
        part = ok and next or self
      end
    end
    -- What is no widget (a layout, the project) cannot be moved or closed.
    if not has(part, 'setAttribute') then part = Widget() end
    local how = r.byte() % 4
    if how == 0 then
      part.parent = argument(r, self, args)
    elseif how == 1 then
      part:setAttribute(55, true)
      part:close()
      -- Events processed right after, inside the running call: the
      -- deletion the close asked for comes due in there.
      if args and r.byte() % 2 == 0 then store(r.byte(), modalLoop(r.byte(), r.byte())) end
    elseif how == 2 then
      part.parent = Widget()
      if r.byte() % 2 == 0 then collect('collect') end
    end
    store(r.byte(), part)
  elseif op == 17 then
    -- Replaces a part of the object by a new one of the same class.
    local entry = infoOf(self)
    if entry then
      local a = member(entry.attributes, r.byte())
      local ok, v = pcall(function() return self[a] end)
      local made = ok and type(v) == 'userdata' and infoOf(v)
      if made and made.cls then
        self[a] = made.cls()
        if r.byte() % 2 == 0 then collect('collect') end
      end
    end
  elseif op == 23 then
    -- A part of the object lost (often replaced through the object's
    -- property, which deletes the old one) from inside the part's own
    -- signal; then the part is used, which signals.
    local part = member(partsOf(self), r.byte())
    if part and part[1] and r.byte() % 2 == 0 then
      -- A part of the script's own given first in place of the one there.
      local made = infoOf(part[2])
      if made and made.cls and pcall(function() self[part[1]] = made.cls() end) then
        local ok, given = pcall(function() return self[part[1]] end)
        if ok and type(given) == 'userdata' then part = { part[1], given } end
      end
    end
    if part then
      local v = part[2]
      local sb = r.byte()
      local signal = member(sb % 2 == 0 and fuzz_own_signals(v) or fuzz_signals(v), floor(sb / 2))
      local how = r.byte() % 4
      local owner = setmetatable({ self }, weak)
      if signal then
        onSignal(v, signal, entered('signal', setmetatable({ v }, weak), function()
          local obj = owner[1]
          if depth >= 3 or obj == nil then return end
          fuzz_entered()
          depth = depth + 1
          pcall(losePart, obj, part, how)
          depth = depth - 1
        end))
        use(v, r, args)
      end
    end
  elseif op == 24 then
    -- Bound members at edges, and script code in every place the rule
    -- names (in a handler mostly the former, on what the handler has).
    if r.byte() % 3 ~= 0 then memberCall(r, self, args) else heldCode(r, self, args) end
  elseif op == 18 then
    -- Ends this sequence: at the top, the state closes with all that lives.
    return false
  elseif op == 19 then
    -- Wakes the object up: its properties that read false set true (an
    -- editable combo box makes its line edit), a few entries added
    -- through its own add and insert methods, shown.
    local entry = infoOf(self)
    if entry then
      for _, a in ipairs(entry.attributes) do
        local ok, v = pcall(function() return self[a] end)
        if ok and v == false and r.byte() % 2 == 0 then pcall(function() self[a] = true end) end
      end
      for _, m in ipairs(entry.methods) do
        if (m:find('^add') or m:find('^insert')) and r.byte() % 3 == 0 then
          for i = 1, 3 do
            if not pcall(invoke, self, m, 'e' .. i) then
              pcall(invoke, self, m, i - 1)
            end
          end
        end
      end
      pcall(function() self:show() end)
      fuzz_events(1)
    end
  elseif op == 20 then
    -- Takes a part of the object, loses it, and goes on using the object.
    local part = member(partsOf(self), r.byte())
    if part then
      pcall(losePart, self, part, r.byte() % 4)
      use(self, r, args)
    end
  elseif op == 21 then
    -- While the toolkit signals, the handler takes the object's parts or
    -- items away (loses a part, or runs one of its clearing, taking or
    -- removing methods); then the object is used, which signals.
    local entry = infoOf(self)
    local sb = r.byte()
    local signals = sb % 2 == 0 and fuzz_own_signals(self) or fuzz_signals(self)
    local signal = member(signals, floor(sb / 2))
    if entry and signal then
      local how, pick, hit = r.byte(), r.byte(), r.byte()
      local held = setmetatable({ self }, weak)
      onSignal(self, signal, entered('signal', held, function()
        local obj = held[1]
        if depth >= 3 or obj == nil then return end
        fuzz_entered()
        depth = depth + 1
        if how % 2 == 0 then
          local part = member(partsOf(obj), pick)
          if part then pcall(losePart, obj, part, floor(how / 2) % 4) end
        else
          local m = member(harmful(infoOf(obj) or entry), pick)
          if m and not pcall(invoke, obj, m) then pcall(invoke, obj, m, hit % 3) end
          collect('collect')
        end
        depth = depth - 1
      end))
      use(self, r, args)
    end
  elseif op == 22 then
    -- The object's end watched: its destroyed() signal and an event filter
    -- run operations on what they are given (the dying object), then the
    -- object is forgotten and collected.
    -- Shown, so that its destruction hides it, which the filter sees. The
    -- object is named, and from the start of its destruction no script may
    -- read it: a filter that reads the name then has met a rule broken. A
    -- window the harness closes meanwhile (a modal one left up) hides too,
    -- alive: that hide tells nothing.
    local watch = r.take(r.byte() % 32)
    pcall(connect, self, 'destroyed()',
      handler(string.char(0, 4, 225) .. watch, nil, nil, { kind = 'signal' }))
    pcall(function()
      local inner = handler(string.char(0, 2, 225) .. watch, nil, nil, { kind = 'filter' })
      self.objectName = 'fuzz: doomed'
      self.eventFilter = function(o, e)
        -- Only a hide the toolkit sends from the object's destructor tells
        -- of the destruction (a script's own close or `hidden`, or the
        -- harness's closer, hides the live object).
        if e.type == 18 and fuzz_hiding_in_destruction() then
          local ok, name = pcall(function() return o.objectName end)
          if ok and name == 'fuzz: doomed' then fuzz_dead_object_answered() end
        end
        return inner(o, e)
      end
    end)
    pcall(function() self:show() end)
    fuzz_events(1)
    for i = 1, poolSize do
      if rawequal(pool[i], self) then pool[i] = nil end
    end
    self = nil
    Timer.singleShot(0, function()
      doomed = depth
      doomedAtEnd = true
      collect('collect')
    end)
    fuzz_events(2)
    doomed = false
  elseif op == 25 then
    -- A constructor called on a wrong instance: nil, a class (its own or
    -- another), the object (built already, often of another class), or an
    -- instance of a script class whose constructor built nothing.
    local entry = member(classes, r.byte())
    local how = r.byte() % 5
    local target
    if how == 1 then
      target = entry.cls
    elseif how == 2 then
      target = member(classes, r.byte()).cls
    elseif how == 3 then
      target = self
    elseif how == 4 then
      classCount = classCount + 1
      local name = 'Fuzzed' .. classCount
      class(name)(member(classes, r.byte()).cls)
      _G[name].__init = function() end
      target = _G[name]()
    end
    local list, n = arguments(r, self, args, r.byte() % 3)
    trace('constructor', entry.cls, 'on', target, unpack(list, 1, n))
    store(r.byte(), target)
    entry.cls.__init(target, unpack(list, 1, n))
  elseif op == 26 then
    -- Paints and resizes of the object run operations from its event
    -- filter (given the object, the event and an image it may be rendered
    -- into); then the object is painted: shown and updated, resized, or
    -- rendered into that image.
    local kinds, body = r.byte(), r.take(r.byte() % 48)
    local image = Image(8 + r.byte() % 64, 8 + r.byte() % 32, 6)
    store(r.byte(), image)
    -- An empty slot gets a new widget to paint.
    if self == nil then
      self = Widget()
      pool[slot % poolSize + 1] = self
    end
    -- Now and then the filter goes on a new child of the object, whose
    -- paint runs inside the toolkit's paint of the whole window.
    local watched = self
    if kinds >= 128 then
      watched = Frame(self)
      watched:resize(20, 20)
      store(r.byte(), watched)
    end
    -- A quarter of the filters each begin their operations by ending what
    -- the toolkit is working on: the watched object closes itself (deleted
    -- on close) and a modal loop runs, or every pooled value is dropped and
    -- collected (the object's window, its model, its other parts).
    local ends = floor(kinds / 3) % 4
    local first
    if ends == 2 then
      first = function(a)
        a[1]:setAttribute(55, true)
        a[1]:close()
        store(0, modalLoop(0, 0))
      end
    elseif ends == 3 then
      first = function()
        for i = 1, poolSize - 1 do pool[i] = nil end
        collect('collect')
      end
    end
    local inner = handler(body, watched, first, { kind = 'filter' })
    trace('paint filter', watched, kinds % 3, ends)
    -- Its paints are counted as the generator's own: what the filter sets
    -- may have the object painted again, each time.
    watched.eventFilter = function(o, e)
      local t = e.type
      if t == 12 and kinds % 3 ~= 1 and paints < paintBudget then
        paints = paints + 1
        return inner(o, e, image)
      end
      if t == 14 and kinds % 3 ~= 0 then return inner(o, e, image) end
    end
    paint(self, r.byte(), image)
  elseif op == 27 then
    -- The object moved into another window (a pooled value, or a new
    -- window kept in the pool) or out of every window.
    local how = r.byte() % 3
    local to
    if how == 1 then
      to = Widget()
      to:show()
      store(r.byte(), to)
    elseif how == 2 then
      to = argument(r, self, args)
    end
    if not has(self, 'show') then
      self = Widget()
      pool[slot % poolSize + 1] = self
    end
    trace('move', self, to)
    self.parent = to
    self:show()
  elseif op == 28 then
    -- An image loaded anew, which replaces its data: the one a paint is
    -- rendered into when a handler was given it, else the object or a
    -- pooled image.
    local candidates = { args and args[3], args and args[1], self }
    for i = 1, poolSize do candidates[3 + i] = pool[(slot + i) % poolSize + 1] end
    local image
    for i = 1, 3 + poolSize do
      if isImage(candidates[i]) then
        image = candidates[i]
        break
      end
    end
    trace('load into', image)
    if image then
      if r.byte() % 2 == 0 then
        image:loadFromData(imageBytes)
      else
        image:load(fuzz_image_path)
      end
    end
  elseif op == 29 then
    -- Events processed inside the running call: a modal progress dialog's
    -- value, a dialog's own loop (the object's when it is a dialog), or
    -- the loop run a few rounds.
    local how = r.byte() % 3
    trace('events', self, how)
    if how == 0 and has(self, 'wasCanceled') then
      progress(self, r.byte())
    elseif how == 1 and has(self, 'exec') then
      self:exec()
    elseif how < 2 then
      store(r.byte(), modalLoop(how, r.byte()))
    else
      fuzz_events(1 + r.byte() % 3)
    end
  elseif op == 30 then
    -- Tab orders and focus proxies between the object and a part of it
    -- (a compound's editor, a child) or another widget; then the object
    -- moves (out of its window, or elsewhere), which walks its focus chain.
    -- Now and then the object is first put in a window beside another
    -- widget, as a form's fields are, and a compound made to hold an editor.
    local how = r.byte()
    local compound = false
    if self == nil then
      self = LineEdit()
      pool[slot % poolSize + 1] = self
    end
    if how % 16 >= 8 then
      pcall(function()
        local window = Widget()
        store(r.byte(), window)
        -- A compound field (an editable combo box) takes the object's place;
        -- it has its editor for a focus proxy already, and it always moves
        -- after the tab order changed.
        if how % 32 >= 16 then
          self = ComboBox()
          pool[slot % poolSize + 1] = self
          compound = true
        end
        self.parent = window
        pcall(function() self.editable = true end)
        PushButton(window)
        window:show()
      end)
    end
    local part = member(partsOf(self), r.byte())
    local other = part and part[2] or argument(r, self, args)
    trace('focus', self, other, how % 8)
    if how % 2 == 0 and not compound then pcall(function() self.focusProxy = other end) end
    if how % 8 < 4 then
      pcall(Widget.setTabOrder, other, self)
    else
      pcall(Widget.setTabOrder, self, other)
    end
    if how >= 128 or compound then
      if how % 64 >= 32 then self.parent = nil else self.parent = argument(r, self, args) end
      fuzz_events(1)
    end
  elseif op == 31 then
    changeItemsWhileSignalled(r, self)
  elseif op == 32 then
    -- A connection whose slot deletes (or closes) its receiver (the object,
    -- a part of it or another value), the signal set off by using the
    -- object, then a modal loop.
    local sb = r.byte()
    -- An empty slot of the pool takes the table's shape below, in full.
    local empty = self == nil
    -- A quarter of the time the signal is one the operation itself sets
    -- off (its name changed), so that the deletion surely comes.
    local renamed = sb % 4 == 3 or empty
    -- Then half the time the object first goes into a window (kept in the
    -- next slot of the pool), where the toolkit lays out and repaints its
    -- parts, and half of those times a table of a few cells (a view with
    -- many parts the toolkit made) takes its place, also in an empty slot;
    -- then one of the table's parts is the receiver, and deleteLater() the
    -- slot (a part is lent: a script cannot make it delete itself on close).
    local tabled = false
    if renamed and (sb >= 128 or empty) then
      pcall(function()
        if floor(sb / 4) % 2 == 1 or empty then
          tabled = true
          self = TableWidget()
          self.rowCount, self.columnCount = 3, 3
          pool[slot % poolSize + 1] = self
        end
        local window = Widget()
        window:resize(250, 200)
        pool[(slot + 1) % poolSize + 1] = window
        self.parent = window
        window:show()
        fuzz_events(1)
      end)
    end
    local signal = member(sb % 2 == 0 and fuzz_own_signals(self) or fuzz_signals(self),
      floor(sb / 2))
    if renamed then
      for _, s in ipairs(fuzz_signals(self)) do
        if s:find('objectNameChanged', 1, true) == 1 then signal = s end
      end
    end
    -- The receiver: the object, a part it holds (often one the toolkit
    -- made) or an argument.
    local rb = r.byte() % 3
    if tabled then rb = 1 end
    local receiver
    if rb == 0 then
      receiver = self
    elseif rb == 1 then
      local part = member(partsOf(self), r.byte())
      receiver = part and part[2] or self
    else
      receiver = argument(r, self, args)
    end
    local slotName = (r.byte() % 2 == 0 or tabled) and 'deleteLater()' or 'close()'
    trace('connect', self, signal, receiver, slotName)
    if slotName == 'close()' then pcall(function() receiver:setAttribute(55, true) end) end
    connect(self, signal, receiver, slotName)
    use(self, r, args)
    if renamed then pcall(function() self.objectName = 'fuzz: renamed ' .. ops end) end
    store(r.byte(), modalLoop(r.byte(), r.byte()))
    -- The object used again after its part may have gone: focused (which
    -- repaints its frame and viewport) and updated.
    pcall(function() self:setFocus() end)
    pcall(function() self:update() end)
    fuzz_events(1)
  elseif op == 33 then
    -- Collections made likely inside the bindings, so that finalisers run
    -- in the middle of a binding's work: the collector set to run with
    -- little pause, values with finalisers dropped, garbage made.
    -- For the next few operations only: an eager collector slows every
    -- allocation, and over a whole input it runs for minutes.
    local b = r.byte()
    eagerUntil = ops + 6
    local pause, stepmul = member({ 10, 25, 50, 100 }, b), member({ 100, 200, 400 }, floor(b / 4))
    if b % 8 == 3 then listWhileFinalising(r, self) end
    trace('collector', pause, stepmul)
    collect('setpause', pause)
    collect('setstepmul', stepmul)
    collect('collect')
    if b >= 128 and b % 8 ~= 3 then
      pool[slot % poolSize + 1] = nil
      proxy(r.take(r.byte() % 32))
    end
    local t = {}
    for i = 1, b % 64 do t[i] = { i } end
  elseif op == 34 then
    -- The object painted (its script class's paintEvent and its paint
    -- filters run), resized or rendered into an image.
    trace('paint', self)
    paint(self, r.byte(), isImage(args and args[3]) and args[3] or nil)
  elseif op == 35 then
    placeWhileWorking(r, self, args)
  elseif op == 36 then
    -- A signal of the object, or of what a handler was given, connected to
    -- any slot of another value (a pooled one, a part of it, the object
    -- itself); then the sender is used, which signals.
    if self == nil then
      self = Widget()
      pool[slot % poolSize + 1] = self
    end
    local rb = r.byte() % 3
    local receiver = self
    if rb == 1 then
      local part = member(partsOf(self), r.byte())
      receiver = part and part[2] or self
    elseif rb == 2 then
      local v = argument(r, self, args)
      if type(v) == 'userdata' then receiver = v end
    end
    local signal = connectSlot(r, self, receiver)
    if signal and signal:find('^objectNameChanged') then
      pcall(function() self.objectName = 'fuzz: renamed ' .. ops end)
    end
    use(self, r, args)
  else
    -- Ends this sequence: at the top, the state closes with all that lives.
    return false
  end
  return true
end

run = function(r, args)
  while not r.done() do
    local ok, more = pcall(step, r, args)
    if not ok then trace('raised', tostring(more)) end
    if ok and not more then return end
    if not ok and tostring(more):find('fuzz: ', 1, true) then error(more, 0) end
  end
end

fuzz_call = function(body) return handler('\0' .. body)() end
-- The operations of `body` at the script's top level, as a generated input runs.
fuzz_run = function(body) return run(reader(body), nil) end
-- Called by the harness once the run is over, before its loop delivers the
-- deletions that waited for that.
fuzz_run_over = function() if doomedAtEnd then doomed = 0 end end
fuzz_proxy = proxy
-- For the routes written by hand: `f` run as code of `kind` for `on` (a
-- handler's sender; nil: its first argument), its errors caught and
-- watched as the operations' are.
fuzz_as = function(kind, on, f)
  local held = on ~= nil and setmetatable({ on }, weak) or nil
  return entered(kind, held, function(...) return select(2, pcall(f, ...)) end)
end
fuzz_pool = pool
fuzz_classes = classes
-- For the routes written by hand: `f` run as the driver's own call of a
-- member of `target` given the objects `...`, a refusal inside it judged
-- against them; and a property set by setProperty and by its binding, and a
-- connection to a slot twinned with its binding, as the operations make them.
fuzz_acting = function(target, f, ...)
  local list = { ... }
  return actingOn(target, list, select('#', ...), f)
end
fuzz_set_property = setPropertyRoutes
fuzz_connect_slot = function(sender, signal, receiver, slot)
  -- Every slot and every signal, twinned.
  local picks = { 0, 0, 0, 0 }
  local okS, slots = rawpcall(fuzz_slots, receiver)
  local okG, signals = rawpcall(fuzz_signals, sender)
  for i, x in ipairs(okS and slots or {}) do if x == slot then picks[2] = i - 1 end end
  local given = {}
  for _, x in ipairs(okG and signals or {}) do if gives(x, slot) then given[#given + 1] = x end end
  for i, x in ipairs(given) do if x == signal then picks[3] = i - 1 end end
  local at = 0
  return connectSlot({ byte = function() at = at + 1 return picks[at] or 0 end }, sender, receiver)
end
fuzz_parts = partsOf
pool[poolSize] = project()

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
    if (++steps > stepBudget) {
        lua_pushboolean(L, 1);
        lua_setglobal(L, "fuzz_spent");
        luaL_error(L, "fuzz: instruction budget spent");
    }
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

// A script read an object after its destruction began: the rule that such
// an object is dead to scripts was broken, which no sanitizer would see
// (the parts read still live).
int deadObjectAnswered(lua_State*)
{
    std::fprintf(stderr, "fuzz: a script read an object whose destruction had begun\n");
    std::abort();
}

// A script function ran as the finaliser of one of Lua's files, which the
// bindings never let a script set: outside every rule, which no sanitizer
// would see while the bindings' own tables happen to live.
int fileFinaliserRan(lua_State*)
{
    std::fprintf(stderr, "fuzz: a script function ran as a file's finaliser\n");
    std::abort();
}

// A line of the driver's trace.
int note(lua_State* L)
{
    std::fprintf(stderr, "%s\n", luaL_checkstring(L, 1));
    return 0;
}

// A small picture, as bytes and as a file, for a script to load into an
// image (which replaces the image's data).
const QByteArray& pictureBytes()
{
    static const QByteArray bytes = [] {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(qRgba(10, 200, 30, 128));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }();
    return bytes;
}

// Written anew for every input: a script may have saved over it (or made
// a folder of that name, when loading it simply fails).
QString picturePath()
{
    const QString path = fuzz::tempDir().filePath(QStringLiteral("picture.png"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(pictureBytes());
    return path;
}

// The toolkit object of a bound value: an object, or a layout, which is
// bound as a class of its own (null: anything else).
QObject* boundObject(const luabind::object& value)
{
    if (auto object = luabind::object_cast_nothrow<QObject*>(value))
        return *object;
    if (auto layout = luabind::object_cast_nothrow<QLayout*>(value))
        return *layout;
    return nullptr;
}

// The object an operation's helper is given: nil for none, as the binding
// library passes it; anything else no object raises, as a call matching no
// overload does.
QObject* objectArgument(const luabind::object& value)
{
    if (luabind::type(value) == LUA_TNIL)
        return nullptr;
    if (QObject* object = boundObject(value))
        return object;
    throw std::runtime_error("no object");
}

// The signal signatures of an object's class; with `own`, only those its
// class adds to a plain widget's or object's (a view's, a slider's), or all
// when it adds none.
luabind::object classSignals(lua_State* L, QObject* object, bool own)
{
    luabind::object list = luabind::newtable(L);
    if (!object)
        return list;
    const QMetaObject* meta = object->metaObject();
    const int from = !own ? 0
        : object->isWidgetType() ? QWidget::staticMetaObject.methodCount()
                                 : QObject::staticMetaObject.methodCount();
    int index = 1;
    for (int i = from; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            list[index++] = method.methodSignature().toStdString();
    }
    if (own && index == 1)
        return classSignals(L, object, false);
    return list;
}

luabind::object signalsOf(lua_State* L, const luabind::object& object)
{
    return classSignals(L, objectArgument(object), false);
}

luabind::object ownSignalsOf(lua_State* L, const luabind::object& object)
{
    return classSignals(L, objectArgument(object), true);
}

bool loopInsideShow(const QObject* window);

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
        // A dialog shown before its exec ran stays a plain window (the
        // toolkit makes a window modal only as it shows it), which a user
        // closes as any other: while a loop runs inside the input's, a
        // visible dialog is closed too.
        bool anyVisible = false;
        if (!up && QThread::currentThread()->loopLevel() > 1) {
            up = visibleDialog();
            anyVisible = up != nullptr;
        }
        if (up != m_seen) {
            m_seen = up;
            m_ticks = 0;
            return;
        }
        if (!up || ++m_ticks < 3)
            return;
        // A loop begun inside the delivery of a window's own Show (the
        // toolkit has marked it visible, and puts it on screen only once
        // that is over) waits on a window no user sees: in the editor
        // nothing would ever end it. A loop begun before that Show, which
        // the Show's code lets run a few rounds, waits on no such window.
        const bool notOnScreen
            = up->isWindow() && (!up->windowHandle() || !up->windowHandle()->isVisible());
        // A dialog merely visible is no loop's own: the loop may be an
        // exec whose dialog has been hidden, which ends as the code nested
        // in it returns. One still in its Show is not closed meanwhile.
        if (anyVisible && notOnScreen) {
            m_ticks = 0;
            return;
        }
        if (notOnScreen && loopInsideShow(up)) {
            std::fprintf(stderr, "fuzz: a modal loop waits on a %s that is not on screen\n",
                up->metaObject()->className());
            std::abort();
        }
        // The close runs from a posted call, not from this timer's tick: the
        // toolkit fires no timer again while its own tick is running, and a
        // handler of the close may start another modal loop that this
        // closer must still be able to end.
        QMetaObject::invokeMethod(this, [closing = QPointer<QWidget>(up)] { close(closing); },
            Qt::QueuedConnection);
        m_ticks = 0;
    }

    static void close(const QPointer<QWidget>& up)
    {
        if (!up)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(up.data()))
            dialog->reject();
        else
            up->close();
        // The close may delete the window (a script's handler of it may).
        if (up && up->isVisible())
            up->hide();
    }

    // A visible dialog, one on screen first.
    static QWidget* visibleDialog()
    {
        QWidget* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!qobject_cast<QDialog*>(w) || !w->isVisible())
                continue;
            if (w->windowHandle() && w->windowHandle()->isVisible())
                return w;
            found = w;
        }
        return found;
    }

    QTimer m_timer;
    QPointer<QWidget> m_seen;
    int m_ticks = 0;
};

// The fixture character's files, by name: made once, written before every
// input (a script may save over them).
struct FixtureFile {
    QString name;
    QByteArray bytes;
};

const char* const fixtureFolder = "fixture";

QList<FixtureFile> makeFixture()
{
    const QString folder = fuzz::tempDir().filePath(QString::fromLatin1(fixtureFolder));
    QDir().mkpath(folder);
    QList<FixtureFile> files;
    files.append({ QStringLiteral("c.def"),
        "; Fuzz\r\n[Info]\r\nname = \"Fuzz\"\r\ndisplayname = \"Fuzz\"\r\nmugenversion = 1.0\r\n"
        "localcoord = 320, 240\r\n\r\n[Files]\r\ncmd = c.cmd\r\ncns = c.cns\r\nst = c.cns\r\n"
        "sprite = c.sff\r\nanim = c.air\r\nsound = c.snd\r\n" });
    files.append({ QStringLiteral("c.cns"),
        "[Data]\r\nlife = 1000\r\nattack = 100\r\n\r\n[Size]\r\nxscale = 1\r\n\r\n"
        "[Statedef 0]\r\ntype = S\r\nanim = 0\r\nctrl = 1\r\n\r\n[State 0, 1]\r\n"
        "type = VelSet\r\ntrigger1 = Time = 0\r\nx = 0\r\n\r\n[Statedef 200]\r\nanim = 200\r\n"
        "\r\n[State 200, 1]\r\ntype = HitDef\r\ntrigger1 = AnimElem = 2\r\n"
        "damage = 23, 0\r\nhitsound = S5,0\r\n" });
    files.append({ QStringLiteral("c.air"),
        "; Stand\r\n[Begin Action 0]\r\nClsn2Default: 2\r\n  Clsn2[0] = -10, 0, 10, -70\r\n"
        "  Clsn2[1] = -5, -80, 5, -70\r\n0,0, 0,0, 5\r\nLoopStart\r\n5,1, 2,-3, 7, H, A\r\n\r\n"
        "; Punch\r\n[Begin Action 200]\r\nClsn1: 1\r\n  Clsn1[0] = 1, -60, 40, -50\r\n"
        "Interpolate Offset\r\n0,0, 0,0, 3, , AS128D128, 1.5, 2, 45\r\n5,1, 4,0, -1, VH\r\n" });
    files.append({ QStringLiteral("c.cmd"),
        "[Command]\r\nname = \"qcf_x\"\r\ncommand = ~D, DF, F, x\r\ntime = 15\r\n\r\n"
        "[Command]\r\nname = \"x\"\r\ncommand = x\r\ntime = 1\r\n\r\n[Statedef -1]\r\n\r\n"
        "[State -1, 1]\r\ntype = ChangeState\r\nvalue = 200\r\ntrigger1 = command = \"x\"\r\n" });

    // Two sprites sharing one palette, and a sound.
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    QRGBA colors[256] = {};
    for (int i = 0; i < 256; ++i)
        colors[i] = QRGBA(uchar(i), uchar(255 - i), uchar(i / 2), 255);
    QSpritePalette* palette = sprites.addPalette(colors, QSpritePaletteShareMode(0), 1, 1);
    QImage image(8, 6, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, i / 2);
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = uchar((x + 3 * y) % 12);
    for (int i = 0; i < 2; ++i) {
        QSprite* sprite = sprites.add();
        fuzz::require(sprite, "the fixture's archive takes no sprite");
        sprite->setImage(i == 0 ? image : image.mirrored(true, false));
        sprite->setItemGroup(i * 5);
        sprite->setItemIndex(i);
        sprite->setOffset(QPoint(4, 6 - i));
        sprite->setPalette(palette);
    }
    const QString sff = folder + QStringLiteral("/c.sff");
    fuzz::require(sprites.toFile(sff, 0, true), "the fixture's sprite archive is not written");
    QSounds sounds(nullptr, QStreamCacheMemory, false, -1);
    sounds.add();
    sounds.setSampleData(0,
        QByteArray("RIFF(\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0"
                   "data\x04\0\0\0\x10\x10\x10\x10",
            48));
    const QString snd = folder + QStringLiteral("/c.snd");
    fuzz::require(sounds.toFile(snd, true), "the fixture's sound archive is not written");
    files.append({ QStringLiteral("c.sff"), fuzz::readFile(sff) });
    files.append({ QStringLiteral("c.snd"), fuzz::readFile(snd) });
    return files;
}

// Where widgets live while the toolkit works, and where scripts are free to
// move them. Every delivery of an event is a frame, and every entry of the
// driver's code (a handler, a filter, an item's or a layout's member, a
// finaliser) tells its kind as it begins. Which deliveries are works of the
// toolkit, and what each goes on with, the oracle tells from the event and
// the toolkit's own state, by a table of its own (workOf, touches), not by
// the bindings' answers: a work the bindings fail to see stays in its view.
//
//   work (the delivery)                  goes on with
//   a layout places its items (a layout  the lists of items it walks (the
//   request or resize of a widget with   layout, the layouts among its items,
//   a layout)                            not a stacked layout showing one
//                                        page) and the widgets in them
//   a window resized or moved            the window as a window
//   a paint (paint, update, expose)      the widget painted where it is
//                                        (the window: its platform window),
//                                        a list, tree or table painted (its
//                                        own delivery or its viewport's)
//   a show or hide, a surface            nothing (a copy of the children)
//   a stacked layout's switch (a page    the layout, its widget, its pages
//   shown or hidden, a focus moved off   and what is inside them
//   a page for no reason of the user's)
//   the modal walk                       every window, whole
//   the active window's switch (its      both windows as windows, their
//   activation events, the focus moved   focus widgets
//   as a window activates)
//
// The run fails at once when
// - a widget leaves or joins a place a work in progress goes on with (a
//   window's own place, for the works that hold windows as windows), or a
//   window is made a child there, and script code ran inside the work; or
//   held code runs for that window (a filter of any event but those the
//   event loop delivers to run code and the user's input, a script class's
//   overridden event, an item's or a layout's member; a finaliser, for
//   every window), or the bindings' own marks kept it as the running code
//   began (the works they mark themselves, a move among them); the parts a
//   wizard makes for itself and lays in or out as its pages' titles change
//   are how it looks, not a place any script's widget leaves or joins (a
//   widget the toolkit is making is judged once made, by what it is);
// - the items of a layout (or the page a stacked layout shows) that a work
//   goes on with differ when the frame or the held code ends;
// - a widget a script made changes its parent while no binding's move check
//   let it through;
// - a script is refused a change of where widgets live at a moment the rule
//   leaves it free: no held code runs, no finaliser, no handler of a
//   destruction, no sort, and every delivery under way is one the event
//   loop makes to run code (a timer, a posted call, a deferred deletion),
//   the user's input, a close, or the focus change a user's click or key
//   makes; or is refused a change of what no work in progress goes on with
//   (the member's object and the objects it was given all outside it); or
//   is refused a change of how widgets look, which the rule leaves free
//   everywhere (a title: looksOnly);
// - two routes to one member answer unlike in the same moment (the driver's
//   setProperty of a bound property and its binding, a connection to a
//   slot and the bound method of that name: one refused, the other run),
// whether or not the move would have crashed this time: a hole shows on the
// first input that opens it.
// Ends the run on a rule broken that no sanitizer sees, told by `text`
// ("fuzz: ..."). TQ_FUZZ_SCRIPT_PASS names, separated by '|', parts of such
// texts that a run passes over instead (each told once, with the seconds the
// run had gone): faults known and open, whose mends have not landed, so that
// a run goes on to find the others and tells when it met each.
// The time since the run began (asked first as the harness is made).
const QElapsedTimer& runClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

void oracleFailed(const QByteArray& text)
{
    static const QList<QByteArray> passed = qgetenv("TQ_FUZZ_SCRIPT_PASS").split('|');
    static QList<QByteArray> told;
    const QElapsedTimer& clock = runClock();
    for (const QByteArray& part : passed) {
        if (part.isEmpty() || !text.contains(part))
            continue;
        if (!told.contains(part)) {
            told.append(part);
            std::fprintf(stderr, "%s(passed over at %.0f s of the run)\n", text.constData(),
                double(clock.elapsed()) / 1000);
        }
        return;
    }
    std::fputs(text.constData(), stderr);
    std::abort();
}

class PlacementOracle
{
public:
    // The kinds of script code the driver runs, as it tells them.
    enum class Kind { Signal, Timer, Filter, Override, Item, Layout, Finaliser, Unknown };

    // The toolkit's works on a window that hold pointers across the code
    // they call, as this oracle tells them from the deliveries and the
    // toolkit's own state (workOf), each with what it goes on with
    // (touches). `unknown` is a delivery the oracle cannot place: it holds
    // the receiver's window whole.
    enum class Work {
        none,
        placing, // a layout places its items: the lists it walks and their widgets
        resizing, // a window resized or moved: the window as a window
        painting, // a paint: the widget painted where it is, a view painted
        showing, // a show or hide: nothing (it walks a copy of the children)
        walkingModal, // the walk over the windows: every window, whole
        activating, // the active window's switch: windows as windows, focus widgets
        switchingPages, // a stacked layout's switch: its pages and the layout
    };

    static void install()
    {
        fuzz::WatchedApplication::enter = &enter;
        fuzz::WatchedApplication::leave = &leave;
        lq_watch_checked_moves(true);
    }

    // Whether the innermost Hide delivered now is one the toolkit sends a
    // widget from its destructor.
    static bool hidingInDestruction()
    {
        for (auto frame = frames().rbegin(); frame != frames().rend(); ++frame) {
            if (frame->type != QEvent::Hide)
                continue;
            QObject* receiver = frame->receiver;
            return receiver && receiver->isWidgetType()
                && QWidgetPrivate::get(static_cast<QWidget*>(receiver))->data.in_destructor;
        }
        return false;
    }

    // Whether a delivery of an event of `type` to `receiver` is open and an
    // event loop runs that began inside it.
    static bool loopInside(const QObject* receiver, int type)
    {
        const int level = QThread::currentThread()->loopLevel();
        for (const Frame& frame : frames()) {
            if (frame.type == type && frame.receiver == receiver && frame.loopLevel < level)
                return true;
        }
        return false;
    }

    // The window `widget` is in now when the bindings' own marks keep what
    // is in it (held code, a finaliser), else null: the works they narrow to
    // what each goes on with, and the windows they keep only as windows,
    // keep nothing whole; the frames judge those. A frame's window is the
    // one its delivery began in, which code may have made a child since:
    // the marks are asked of the window it is in now, as the bindings ask
    // them of a widget that moves.
    static QWidget* bindingsKeepWhole(QWidget* widget)
    {
        using Kept = QScopedKeyMark<lq_toolkit_working, const QWidget*>;
        using KeptWhole = QScopedKeyMark<lq_toolkit_working::whole_window, const QWidget*>;
        QWidget* window = widget ? widget->window() : nullptr;
        if (window && QScopedMark<lq_toolkit_working>::any())
            return window;
        const bool notWhole = Kept::marked(window) && !KeptWhole::marked(window);
        return window && lq_toolkit_keeps(window) && !notWhole ? window : nullptr;
    }

    // Script code of `kind` begins, for `on` (a handler's sender, a filter's
    // or an overridden event's receiver, an item's view, a layout; null:
    // none known). Answers the depth to end it at (endCode).
    static std::size_t beginCode(Kind kind, QObject* on)
    {
        ++opened;
        Code code;
        code.on = on;
        QWidget* window = windowOf(on);
        // A filter or an overridden event runs inside the delivery of its
        // event to its receiver; called otherwise, it is the script's own call.
        const Frame* delivery = !frames().empty() && frames().back().receiver == on
                && frames().back().codeDepth == codes().size()
            ? &frames().back()
            : nullptr;
        const bool loopsEvent = delivery && delivery->runsCode;
        switch (kind) {
        case Kind::Timer:
            code.free = true;
            break;
        case Kind::Signal:
            code.free = on && !lq_dying(on);
            break;
        case Kind::Filter:
            code.free = delivery && loopsEvent;
            code.held = delivery && !loopsEvent;
            break;
        case Kind::Override:
            code.held = delivery && !loopsEvent;
            break;
        case Kind::Item:
        case Kind::Layout:
            code.held = window != nullptr;
            break;
        case Kind::Finaliser:
            code.held = code.every = true;
            break;
        case Kind::Unknown:
            break;
        }
        code.window = code.held ? window : nullptr;
        if (code.held && !code.every && scriptRuns)
            shootAround(on, code.shots);
        // What the bindings' own marks keep as this code begins stays kept
        // while it runs, whatever the frame: a change there went past their
        // checks. (Asked as it begins: a binding marks the windows of a move
        // it makes while it makes it.)
        // A window kept only as a window (the active window's switch) keeps
        // nothing inside it: only its own place, which the frames judge.
        const auto keep = [&code](QWidget* widget) {
            QWidget* window = bindingsKeepWhole(widget);
            if (window && std::find(code.kept.begin(), code.kept.end(), window) == code.kept.end())
                code.kept.push_back(window);
        };
        keep(window);
        // The layouts around a delivery that is no work of the toolkit's
        // (a key, a focus change) are kept only while a binding's mark
        // keeps its window, which may end before the delivery does: they
        // are compared as this code ends, not as the delivery ends, when
        // code that runs free after the mark may change them.
        for (const Frame& frame : frames()) {
            keep(frame.window);
            if (!frame.shot && scriptRuns && bindingsKeepWhole(frame.window))
                shootAround(frame.receiver, code.shots);
        }
        codes().push_back(std::move(code));
        return codes().size() - 1;
    }

    static void endCode(std::size_t depth)
    {
        while (codes().size() > depth) {
            Code code = std::move(codes().back());
            codes().pop_back();
            compare(code.shots, nullptr, "held code ran for it");
        }
        settleJoins();
    }

    // Frames and script code begun so far: a refusal seen after any began
    // may have been raised by code that ran inside them, and kept for the
    // call that returned (a handler's failure is raised by the script's next
    // call into the toolkit).
    static unsigned long mark() { return opened; }

    // A change of where widgets live was refused (`message`) at a call that
    // began at `since`.
    // `objects` are what the refused member works on (its object and the
    // objects it was given; none: not known), which a work in progress may
    // not go on with: a refusal there is one the work does not need.
    // What a member given `objects` may move, and the places they leave: a
    // widget with its parent, a layout with the widgets it lays out and
    // theirs (a move of either is held where a work holds the one or the
    // other, as failInWork judges it).
    static std::vector<QObject*> withPlaces(const std::vector<QObject*>& objects)
    {
        std::vector<QObject*> all;
        // A widget with no parent leaves no place: a null would read as an
        // object of no known window, which every work holds.
        const auto widget = [&all](QWidget* w) {
            all.push_back(w);
            if (w && w->parentWidget())
                all.push_back(w->parentWidget());
        };
        const auto walk = [&](QLayout* layout, int depth, const auto& self) -> void {
            if (!layout || depth > 8 || !toolkitLayout(layout))
                return;
            for (int i = 0; i < layout->count(); ++i) {
                QLayoutItem* item = layout->itemAt(i);
                if (!item)
                    continue;
                if (QWidget* w = item->widget())
                    widget(w);
                self(item->layout(), depth + 1, self);
            }
        };
        for (QObject* object : objects) {
            all.push_back(object);
            if (object && object->isWidgetType())
                widget(static_cast<QWidget*>(object));
            else if (auto* layout = qobject_cast<QLayout*>(object))
                walk(layout, 0, walk);
        }
        return all;
    }

    // Whether the member a refusal names (its message begins with it) only
    // changes how widgets look, which the rule leaves free to all code: a
    // title or a subtitle (a wizard page's, a group box's). A page's lays
    // the wizard's own parts in or out (wizardsOwnPart), which no work goes
    // on with and no script holds.
    static bool looksOnly(const char* message)
    {
        QByteArray member(message);
        if (member.startsWith("std::"))
            member = member.mid(member.indexOf('\'') + 1);
        const qsizetype colon = member.indexOf(':');
        if (colon < 0)
            return false;
        member.truncate(colon);
        return member == "title" || member == "subTitle";
    }

    static void refused(
        const char* message, unsigned long since, const std::vector<QObject*>& objects)
    {
        if (since != opened || !scriptRuns)
            return;
        QByteArray text;
        if (leftFree() || looksOnly(message))
            text = "fuzz: a script was refused a change where the rule leaves it free: ";
        else if (!objects.empty() && !anyWorkTouches(withPlaces(objects)))
            text = "fuzz: a script was refused a change that no work in progress goes on with: ";
        else
            return;
        text += QByteArray(message) + '\n';
        for (const Frame& frame : frames()) {
            text += "  inside the delivery of event " + QByteArray::number(frame.type) + " to a "
                + (frame.receiver ? frame.receiver->metaObject()->className() : "(gone)") + '\n';
        }
        oracleFailed(text);
    }

    // Script code runs (the input's own, or what the toolkit calls into):
    // only then is a move the script's doing.
    static inline bool scriptRuns = false;
    // Entries from the toolkit into the script's code so far: a frame in
    // which none began saw only the toolkit's own moves.
    static inline unsigned long entries = 0;

    // Forgets every entry, once the input is over (an entry the instruction
    // budget cut short is never ended).
    static void reset()
    {
        codes().clear();
        settleJoins(true);
    }

private:
    struct Shot {
        QPointer<QLayout> layout;
        std::vector<const void*> items;
        // A layout pass walks these items by index: each counts, a wizard's
        // own parts too (otherwise laid in and out as how it looks).
        bool walked = false;
        // A box's or a form's pass may be given new items meanwhile (it
        // walks a copy of its sizes, or reads its rows again); its own list
        // alone is taken, and may only grow.
        bool grows = false;
    };
    struct Frame {
        QPointer<QWidget> window;
        QPointer<QObject> receiver;
        int type = 0;
        // The toolkit's work on `window`, as the oracle's own table tells it
        // (workOf): what it goes on with is its scope (touches).
        Work work = Work::none;
        // The stacked layout whose pages switch, for Work::switchingPages.
        QPointer<QStackedLayout> stack;
        // For Work::activating, the windows of the switch this delivery is
        // part of, as it began: the one left and the active one. A switch
        // that code inside it sets off (a window it shows, the events it
        // lets run) is over before that code goes on, and its windows are
        // none of this one's.
        QPointer<QWidget> switchFrom, switchTo;
        // The window the last switch left as the delivery began (after its
        // own part in a switch): a switch code inside it sets off is over
        // once it ends, and the switch around it goes on from its own.
        QPointer<QWidget> switchedFromBefore;
        // The event loops running as the delivery began: a loop begun inside
        // it runs at a deeper level.
        int loopLevel = 0;
        // The layouts around the receiver were shot (or are not watched).
        bool shot = false;
        // What the event loop delivers to run code, or the user's input (the
        // table's first row for a filter).
        bool runsCode = false;
        // The user's input, as the window system delivers it.
        bool input = false;
        // A delivery inside which the rule leaves scripts free.
        bool free = false;
        unsigned long entries = 0;
        std::size_t codeDepth = 0;
        std::vector<Shot> shots;
    };
    // Script code under way.
    struct Code {
        QPointer<QObject> on;
        QPointer<QWidget> window;
        bool held = false;  // held for `window`, or
        bool every = false; // for every window
        bool free = false;
        // The windows the bindings kept as it began.
        std::vector<QPointer<QWidget>> kept;
        std::vector<Shot> shots;
    };

    // A widget that joined a window where that fails the run as the toolkit
    // made it, into `place`: what it is, and so whether the toolkit made it
    // as a part of its own for how a widget looks (madeForLooks), is told
    // only once its making is over, which the frame or the code it began in
    // outlasts. Its failures wait until then.
    struct Joined {
        QPointer<QWidget> widget;
        QPointer<QWidget> place;
        std::size_t frames = 0, codes = 0;
        std::vector<QByteArray> texts;
    };
    static std::vector<Joined>& joins()
    {
        static std::vector<Joined> pending;
        return pending;
    }
    // Where fail() puts its texts while a join waits to be told (null: it
    // ends the run).
    static inline std::vector<QByteArray>* deferred = nullptr;

    static inline unsigned long opened = 0;
    // The window the last switch of the active window left (deactivated, or
    // its focus taken away as another window activated): the switch goes on
    // with it after its own events are over.
    static inline QPointer<QWidget> switchedFrom;

    static std::vector<Frame>& frames()
    {
        static std::vector<Frame> stack;
        return stack;
    }

    static std::vector<Code>& codes()
    {
        static std::vector<Code> stack;
        return stack;
    }

    static QWidget* windowOf(QObject* receiver)
    {
        if (!receiver)
            return nullptr;
        if (receiver->isWidgetType())
            return static_cast<QWidget*>(receiver)->window();
        if (auto* layout = qobject_cast<QLayout*>(receiver))
            return layout->parentWidget() ? layout->parentWidget()->window() : nullptr;
        if (receiver->isWindowType()) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (static_cast<QObject*>(w->windowHandle()) == receiver)
                    return w;
            }
        }
        return nullptr;
    }

    // What the event loop delivers on its own, outside any work of the
    // toolkit: what it runs code for (a timer, a posted call, a deferred
    // deletion, its end, a socket) and the user's input as the window system
    // sends it. The toolkit makes input events of its own inside its works
    // (the mouse entering a widget shown under it): those are not spontaneous.
    static bool loopDelivers(const QEvent* event)
    {
        switch (event->type()) {
        case QEvent::Timer:
        case QEvent::MetaCall:
        case QEvent::DeferredDelete:
        case QEvent::Quit:
        case QEvent::SockAct:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            return event->spontaneous();
        default:
            return false;
        }
    }

    // The stacked layout `widget` is a page of, or one of whose pages holds
    // it (null: none).
    static QStackedLayout* stackOf(QWidget* widget)
    {
        for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
            QWidget* parent = w->parentWidget();
            auto* stack = parent ? qobject_cast<QStackedLayout*>(parent->layout()) : nullptr;
            if (stack && stack->indexOf(w) >= 0)
                return stack;
        }
        return nullptr;
    }

    // The page of `stack` that holds `widget` (a page of it, or inside one).
    static QWidget* pageOf(QWidget* widget, const QStackedLayout* stack)
    {
        QWidget* w = widget;
        while (w && stack->indexOf(w) < 0)
            w = w->parentWidget();
        return w ? w : widget;
    }

    // The stacked layout switching pages around `widget`, if any: the toolkit
    // holds the updates of the layout's widget off for the whole switch.
    static QStackedLayout* switching(QWidget* widget)
    {
        QStackedLayout* stack = stackOf(widget);
        return stack && stack->parentWidget() && !stack->parentWidget()->updatesEnabled() ? stack
                                                                                        : nullptr;
    }

    // The work the toolkit does as it delivers `event` to `receiver`, from
    // the event and the receiver's state (none: no work of the table). A
    // page of a stacked layout shown or hidden, or a focus moved off or onto
    // a widget in one for no reason of the user's (or off a page being
    // hidden, whatever the reason), is told as the layout's switch (`stack`),
    // which goes on with what the show or hide does.
    static Work workOf(QObject* receiver, const QEvent* event, QPointer<QStackedLayout>& stack)
    {
        auto* w = receiver->isWidgetType() ? static_cast<QWidget*>(receiver) : nullptr;
        if (!w && !receiver->isWindowType())
            return Work::none;
        switch (event->type()) {
        case QEvent::LayoutRequest:
            return w && w->layout() ? Work::placing : Work::none;
        case QEvent::Resize:
            if (w && w->layout())
                return Work::placing;
            [[fallthrough]];
        case QEvent::Move:
            return !w || w->isWindow() ? Work::resizing : Work::none;
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Expose:
            return Work::painting;
        case QEvent::Show:
        case QEvent::Hide:
            if (w && (stack = switching(w)) && stack->indexOf(w) >= 0)
                return Work::switchingPages;
            stack = nullptr;
            return Work::showing;
        case QEvent::PlatformSurface:
            return Work::showing;
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            return Work::walkingModal;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
            return Work::activating;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::FocusAboutToChange: {
            const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason)
                return Work::activating;
            if (reason == Qt::OtherFocusReason && w && (stack = switching(w)))
                return Work::switchingPages;
            // The page the switch hides hands the focus in it on to the
            // next widget, as Tab would, from inside the switch.
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && w
                && (stack = switching(w)) && pageOf(w, stack)->isHidden())
                return Work::switchingPages;
            stack = nullptr;
            return Work::none;
        }
        default:
            return Work::none;
        }
    }

    // What `frame`'s work goes on with holds one of `objects` (widgets,
    // layouts, platform windows; nulls skipped): a change of them may be
    // refused there, and a move of them fails the run.
    static bool touches(const Frame& frame, std::vector<QObject*> objects, bool moving = false)
    {
        QWidget* window = frame.window;
        // A platform window's delivery is its widget's.
        QWidget* receiver = frame.receiver && frame.receiver->isWidgetType()
            ? static_cast<QWidget*>(frame.receiver.data())
            : window;
        std::vector<const QObject*> scope;
        switch (frame.work) {
        case Work::none:
            return false;
        case Work::placing:
            if (receiver)
                placingScope(receiver, scope);
            {
                // The place a widget leaves is no item of a pass's lists:
                // the widget is, when it is one.
                const std::vector<QObject*> given = objects;
                objects.clear();
                for (QObject* object : given) {
                    const bool place = object && object->isWidgetType()
                        && std::any_of(given.begin(), given.end(), [object](QObject* o) {
                               return o && o != object && o->isWidgetType() && o->parent() == object;
                           });
                    if (!place)
                        objects.push_back(object);
                }
            }
            break;
        case Work::resizing:
            scope = { window, frame.receiver.data() };
            if (window)
                scope.push_back(window->windowHandle());
            break;
        case Work::activating:
            // Both windows as windows, and their focus widgets (which may
            // move, but not go); the windows being switched are the
            // receiver's, and the one left and the active one as the
            // delivery began.
            for (QWidget* w : { window, frame.switchTo.data(), frame.switchFrom.data() }) {
                if (!w)
                    continue;
                scope.push_back(w);
                scope.push_back(w->windowHandle());
                if (!moving)
                    scope.push_back(w->focusWidget());
            }
            if (!moving)
                scope.push_back(QApplication::focusWidget());
            break;
        case Work::switchingPages:
            // Its pages where they are: it reads its list again at the index
            // it set before hiding the old page.
            if (frame.stack) {
                for (int i = 0; i < frame.stack->count(); ++i)
                    scope.push_back(frame.stack->widget(i));
            }
            break;
        case Work::painting:
            // The widget painted where it is (a window with its platform
            // window): it is painted on into the window's buffer and flushed
            // there. A list, tree or table lays its items out as it comes to
            // paint them, walking its item widgets: the view, as what its
            // items and parts change through.
            if (receiver) {
                scope.push_back(receiver);
                if (receiver->isWindow())
                    scope.push_back(receiver->windowHandle());
                auto* view = qobject_cast<QAbstractItemView*>(receiver);
                if (!view && receiver->parentWidget()) {
                    view = qobject_cast<QAbstractItemView*>(receiver->parentWidget());
                    if (view && view->viewport() != receiver)
                        view = nullptr;
                }
                if (view)
                    scope.push_back(view);
            }
            break;
        case Work::showing:
        case Work::walkingModal:
            break;
        }
        for (QObject* object : objects) {
            if (!object)
                continue;
            // The walk over the windows goes on with every window, whole.
            if (frame.work == Work::walkingModal
                || std::find(scope.begin(), scope.end(), object) != scope.end())
                return true;
        }
        return false;
    }

    // A layout pass on `widget` goes on with the lists of items it walks by
    // index: its layout's and those of the layouts among its items (a
    // stacked layout showing one page walks none), and the widgets in them,
    // whose move takes an item out. A widget laid out has a pass of its own
    // for its layout, delivered with its new size.
    static void placingScope(QWidget* widget, std::vector<const QObject*>& scope)
    {
        const auto walk = [&scope](QLayout* layout, int depth, const auto& self) -> void {
            if (!layout || depth > 8)
                return;
            if (auto* stack = qobject_cast<QStackedLayout*>(layout);
                stack && stack->stackingMode() == QStackedLayout::StackOne)
                return;
            scope.push_back(layout);
            if (!toolkitLayout(layout))
                return;
            for (int i = 0; i < layout->count(); ++i) {
                QLayoutItem* item = layout->itemAt(i);
                if (!item)
                    continue;
                if (QWidget* w = item->widget())
                    scope.push_back(w);
                if (QLayout* inner = item->layout())
                    self(inner, depth + 1, self);
            }
        };
        walk(widget->layout(), 0, walk);
    }

    // The layouts a work goes on with, to compare as it ends: a pass's
    // layout, the layouts it holds and those of its widgets; a page switch's
    // stack; for the rest the receiver's own and its parent's.
    static void shootWork(Frame& frame)
    {
        if (frame.work == Work::placing && frame.receiver && frame.receiver->isWidgetType()) {
            std::vector<const QObject*> scope;
            placingScope(static_cast<QWidget*>(frame.receiver.data()), scope);
            for (const QObject* object : scope) {
                if (auto* layout = qobject_cast<const QLayout*>(object))
                    shoot(const_cast<QLayout*>(layout), frame.shots, true);
            }
        } else if (frame.work == Work::switchingPages) {
            // Its pages' places are judged as they move; a page added is free.
        } else if (frame.work == Work::showing || frame.work == Work::activating
            || frame.work == Work::resizing || frame.work == Work::painting) {
            // A show or hide walks a copy of the children, a switch, a resize
            // and a paint hold no layout.
        } else {
            shootAround(frame.receiver, frame.shots);
        }
    }

    // Deliveries inside which the rule leaves scripts free, whatever the
    // window: what the event loop delivers to run code and the user's input
    // (`runsCode`, as the bindings tell them), a close; a focus change right
    // inside the user's input that made it.
    static bool isFree(const QEvent* event, bool runsCode, const Frame* outer)
    {
        if (runsCode)
            return true;
        switch (event->type()) {
        case QEvent::Close:
            return true;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::FocusAboutToChange:
            switch (static_cast<const QFocusEvent*>(event)->reason()) {
            case Qt::MouseFocusReason:
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                return outer && outer->input && outer->entries == entries;
            default:
                return false;
            }
        default:
            return false;
        }
    }

    // Whether a work in progress, or code that holds a window whole, goes
    // on with one of `objects`. A delivery the oracle places in no work but
    // does not leave free either (a focus change the toolkit makes, a move)
    // holds its receiver's window whole, as do held code and the windows the
    // bindings keep as code begins.
    static bool anyWorkTouches(const std::vector<QObject*>& objects)
    {
        if (lq_finaliser_running::any()
            || QScopedKeyMark<lq_dying_scope, const QObject*>::any()
            || QScopedKeyMark<lq_view_sorting, const QObject*>::any())
            return true;
        const auto inWindow = [&objects](const QWidget* window) {
            for (QObject* object : objects) {
                QWidget* widget = object && object->isWidgetType() ? static_cast<QWidget*>(object)
                                                                  : nullptr;
                if (auto* layout = qobject_cast<QLayout*>(object))
                    widget = layout->parentWidget();
                if (!widget || widget->window() == window)
                    return true;
            }
            return false;
        };
        for (const Code& code : codes()) {
            if (code.every)
                return true;
            if (code.held && inWindow(code.window))
                return true;
            if (!code.free && !code.held)
                return true;
            // What the bindings' own marks keep (code.kept) is no work of the
            // oracle's table: a refusal they make there is judged by the
            // frames, or a mark kept too wide would pass for a work.
        }
        for (const Frame& frame : frames()) {
            if (frame.free)
                continue;
            if (frame.work == Work::none ? inWindow(frame.window) : touches(frame, objects))
                return true;
        }
        return false;
    }

    // Whether the rule leaves script code free now.
    static bool leftFree()
    {
        if (lq_finaliser_running::any()
            || QScopedKeyMark<lq_dying_scope, const QObject*>::any()
            || QScopedKeyMark<lq_view_sorting, const QObject*>::any())
            return false;
        for (const Code& code : codes()) {
            if (!code.free)
                return false;
        }
        for (const Frame& frame : frames()) {
            if (!frame.free)
                return false;
        }
        return true;
    }

    // A layout of the toolkit's own classes (a script's layout answers its
    // items from script code, which the watcher must not run).
    static bool toolkitLayout(const QLayout* layout)
    {
        return layout && !dynamic_cast<const luabind::wrap_base*>(layout)
            && (qobject_cast<const QBoxLayout*>(layout) || qobject_cast<const QFormLayout*>(layout)
                || qobject_cast<const QGridLayout*>(layout)
                || qobject_cast<const QStackedLayout*>(layout));
    }

    // The items a shot takes: with those of the layouts among them, or its
    // own list alone (a depth past the walk's).
    static void itemsOf(const Shot& shot, std::vector<const void*>& items)
    {
        itemsOf(shot.layout, items, shot.walked, shot.grows ? 8 : 0);
    }

    static bool isSubsequence(const std::vector<const void*>& part, const std::vector<const void*>& whole)
    {
        auto at = whole.begin();
        for (const void* item : part) {
            at = std::find(at, whole.end(), item);
            if (at == whole.end())
                return false;
            ++at;
        }
        return true;
    }

    static void itemsOf(
        QLayout* layout, std::vector<const void*>& items, bool walked, int depth = 0)
    {
        if (auto* stack = qobject_cast<QStackedLayout*>(layout))
            items.push_back(reinterpret_cast<const void*>(quintptr(stack->currentIndex() + 1)));
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            // A wizard lays its own parts in and out of its page frame's
            // layout as its titles change: how it looks, unless a pass
            // walks the list.
            if (!walked && item && item->widget() && wizardsOwnPart(item->widget()))
                continue;
            items.push_back(item);
            if (!item)
                continue;
            items.push_back(item->widget());
            QLayout* inner = item->layout();
            if (inner && depth < 8 && toolkitLayout(inner))
                itemsOf(inner, items, walked, depth + 1);
        }
    }

    static void shoot(QLayout* layout, std::vector<Shot>& shots, bool walked = false)
    {
        if (!toolkitLayout(layout))
            return;
        for (const Shot& shot : shots) {
            if (shot.layout == layout)
                return;
        }
        Shot shot { layout, {}, walked,
            walked && (qobject_cast<QBoxLayout*>(layout) || qobject_cast<QFormLayout*>(layout)) };
        itemsOf(shot, shot.items);
        shots.push_back(std::move(shot));
    }

    // The layouts the toolkit works with as it delivers an event to `on`, or
    // calls code for it: its own, its parent's.
    static void shootAround(QObject* on, std::vector<Shot>& shots)
    {
        if (!on)
            return;
        if (on->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(on);
            shoot(widget->layout(), shots);
            if (QWidget* parent = widget->parentWidget())
                shoot(parent->layout(), shots);
        } else if (auto* layout = qobject_cast<QLayout*>(on)) {
            shoot(layout, shots);
        }
    }

    static void compare(const std::vector<Shot>& shots, const Frame* in, const char* why = nullptr)
    {
        for (const Shot& shot : shots) {
            // A layout deleted meanwhile went with its widget (deletions wait
            // for the loop, not for the frame's code).
            if (!shot.layout)
                continue;
            std::vector<const void*> now;
            itemsOf(shot, now);
            // Grown, it still holds what it held, in the same order.
            const bool kept = shot.grows ? isSubsequence(shot.items, now) : now == shot.items;
            if (!kept)
                fail("a layout's items changed while the toolkit worked on its window",
                    shot.layout, in, why);
        }
    }

    static void fail(
        const char* what, const QObject* object, const Frame* in, const char* why = nullptr)
    {
        QByteArray text = QByteArray("fuzz: ") + what + ": a "
            + (object ? object->metaObject()->className() : "(gone)");
        if (in) {
            text += ", while the toolkit delivered event " + QByteArray::number(in->type)
                + " to a " + (in->receiver ? in->receiver->metaObject()->className() : "(gone)")
                + " of that window";
        }
        if (why)
            text += QByteArray(", while ") + why;
        if (deferred)
            deferred->push_back(text + '\n');
        else
            oracleFailed(text + '\n');
    }

    // The class the toolkit gave `widget`, without the length the ABI puts
    // before it (the toolkit's own classes of parts have no meta-object).
    static const char* classOf(const QWidget* widget)
    {
        const char* name = typeid(*widget).name();
        while (*name >= '0' && *name <= '9')
            ++name;
        return name;
    }

    // A widget the toolkit is making joins its parent inside its
    // constructor, before the toolkit marks its move and resize as due and
    // long before it is polished; a widget already made (the toolkit's,
    // lent to a script, or a script's) has one of these.
    static bool beingMade(const QWidget* widget)
    {
        return typeid(*widget) == typeid(QWidget) && !widget->testAttribute(Qt::WA_WState_Polished)
            && !widget->testAttribute(Qt::WA_PendingMoveEvent)
            && !widget->testAttribute(Qt::WA_PendingResizeEvent);
    }

    // Whether `widget` is one of a wizard's own parts, which the toolkit
    // makes for itself, hands to no script, and lays in or out as the pages'
    // titles, subtitles and pixmaps change how the wizard looks: its title
    // labels and the spacers beside them, its header, rule and watermark,
    // made into the container the wizard keeps its parts in, into the frame
    // its pages are laid out in, or into its header. Its buttons are lent
    // to scripts (`button`), a script's widgets have classes of the
    // bindings' own, and what the toolkit makes elsewhere (a dialog's size
    // grip, a combo box's line edit) changes where widgets live as any
    // move does.
    static bool wizardsOwnPart(const QWidget* widget)
    {
        const QWidget* place = widget->parentWidget();
        if (!place)
            return false;
        const auto isContainer = [](const QWidget* w) {
            return w && std::strcmp(classOf(w), "QWizardAntiFlickerWidget") == 0;
        };
        const bool inWizard = isContainer(place)
            || (typeid(*place) == typeid(QFrame) && isContainer(place->parentWidget()))
            || std::strcmp(classOf(place), "QWizardHeader") == 0;
        if (!inWizard)
            return false;
        const char* name = classOf(widget);
        return typeid(*widget) == typeid(QWidget) || typeid(*widget) == typeid(QLabel)
            || std::strcmp(name, "QWizardHeader") == 0 || std::strcmp(name, "QWizardRuler") == 0
            || std::strcmp(name, "QWatermarkLabel") == 0;
    }

    // Whether the widget of `join`, now made, is one of a wizard's own parts
    // where it joined.
    static bool madeForLooks(const Joined& join)
    {
        return join.widget && join.place && join.widget->parentWidget() == join.place
            && wizardsOwnPart(join.widget);
    }

    // Tells the failures of the joins whose making is over (all: every
    // one), but for a wizard's parts made for how it looks.
    static void settleJoins(bool all = false)
    {
        std::vector<Joined> over;
        auto& pending = joins();
        for (auto join = pending.begin(); join != pending.end();) {
            if (all || frames().size() < join->frames || codes().size() < join->codes) {
                over.push_back(std::move(*join));
                join = pending.erase(join);
            } else {
                ++join;
            }
        }
        for (const Joined& join : over) {
            if (madeForLooks(join))
                continue;
            for (const QByteArray& text : join.texts)
                oracleFailed(text);
        }
    }

    // Script code ran inside the frame: an entry of the driver's began in it,
    // or a call from the toolkit into Lua runs now (a handler the input
    // connected itself).
    static bool scriptInside(const Frame& frame)
    {
        return frame.entries != entries || lq_in_script_call();
    }

    // A widget is about to leave its window, or has joined one, or its
    // window is made a child: the toolkit may not be working on that window.
    static void placeChanges(QWidget* widget, const char* what, bool joined = false)
    {
        if (!scriptRuns || lq_dying(widget))
            return;
        if (joined && beingMade(widget)) {
            Joined join { widget, widget->parentWidget(), frames().size(), codes().size(), {} };
            deferred = &join.texts;
            failInWork(widget->window(), widget, widget->parentWidget(), what, joined);
            deferred = nullptr;
            if (!join.texts.empty())
                joins().push_back(std::move(join));
            return;
        }
        failInWork(widget->window(), widget, widget->parentWidget(), what, joined);
    }

    // `object` leaves `place` or has `joined` it (null: none): the run fails
    // where a work in progress goes on with either (a window's own place
    // only where the work holds windows as windows), or held code runs for
    // the window, or the bindings keep it. A layout pass judges a widget as
    // it leaves: one that has joined a place and is an item of a list the
    // pass walks stayed in it (made a window there), and one that joins a
    // layout is not its item yet.
    static void failInWork(const QWidget* window, QObject* object, QObject* place,
        const char* what, bool joined = false)
    {
        for (const Frame& frame : frames()) {
            if (frame.work == Work::none || !scriptInside(frame)
                || (joined && frame.work == Work::placing))
                continue;
            // Works that go on with a widget where it is, not with what is in
            // it: a window as a window, a stack's page, a widget painted.
            const bool asWindows = frame.work == Work::resizing || frame.work == Work::activating
                || frame.work == Work::switchingPages || frame.work == Work::painting;
            if (touches(frame,
                    asWindows ? std::vector<QObject*> { object }
                              : std::vector<QObject*> { object, place },
                    true))
                fail(what, object, &frame);
        }
        for (const Code& code : codes()) {
            if (code.every || (code.held && code.window == window))
                fail(what, object, nullptr, "held code runs for it");
            if (std::find(code.kept.begin(), code.kept.end(), window) != code.kept.end())
                fail(what, object, nullptr, "the bindings keep it");
        }
    }

    static void enter(QObject* receiver, QEvent* event)
    {
        const QEvent::Type type = event->type();
        if (receiver && receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            if (type == QEvent::ParentAboutToChange) {
                placeChanges(widget, "a widget left its window while the toolkit worked on it");
                if (scriptRuns && lq_made_by_script(widget) && !lq_dying(widget)
                    && !lq_take_checked_move(widget))
                    fail("a widget changed its parent past the bindings' move check", widget,
                        nullptr);
            } else if (type == QEvent::ParentChange) {
                // A widget the bindings make with a parent joins its window
                // inside its own construction (its type is still the
                // toolkit's base then): it is made there, nothing moves.
                if (!(lq_making_object() && typeid(*widget) == typeid(QWidget)))
                    placeChanges(
                        widget, "a widget joined a window while the toolkit worked on it", true);
            } else if (type == QEvent::ChildRemoved) {
                // A widget the toolkit has not made its platform parts for
                // yet is told nothing before it leaves (no
                // ParentAboutToChange); the parent it leaves hears of it.
                QObject* child = static_cast<QChildEvent*>(event)->child();
                if (scriptRuns && child && child->isWidgetType() && lq_made_by_script(child)
                    && !lq_dying(child) && !lq_dying(widget))
                    failInWork(widget->window(), child, widget,
                        "a widget left its window while the toolkit worked on it");
            } else if (type == QEvent::WinIdChange && !widget->internalWinId()
                && !widget->isWindow()) {
                // A window made a child (its flags changed) gives its own
                // platform window up; a window closed keeps being one.
                placeChanges(widget, "a window was made a child while the toolkit worked on it");
            }
        }
        // What a binding's constructor sends the object it makes runs no
        // script code.
        if (!lq_making_object())
            ++opened;
        Frame frame;
        frame.receiver = receiver;
        frame.type = type;
        frame.entries = entries;
        frame.codeDepth = codes().size();
        frame.runsCode = loopDelivers(event);
        frame.input = frame.runsCode && event->spontaneous();
        frame.free = isFree(event, frame.runsCode, frames().empty() ? nullptr : &frames().back());
        frame.loopLevel = QThread::currentThread()->loopLevel();
        QWidget* window = windowOf(receiver);
        frame.window = window;
        if (window && !(receiver->isWidgetType() && lq_dying(receiver)))
            frame.work = workOf(receiver, event, frame.stack);
        // A focus change the switch makes is no user's, whatever its reason.
        if (frame.work == Work::switchingPages)
            frame.free = false;
        if (frame.work == Work::activating
            && (type == QEvent::WindowDeactivate || type == QEvent::FocusOut))
            switchedFrom = window;
        // A switch begins as its new platform window takes the focus; the
        // widget the toolkit still has for the active window then is the one
        // it leaves, none when no window is active (an earlier switch's is
        // no longer any of this one's).
        if (frame.work == Work::activating && type == QEvent::FocusIn && receiver->isWindowType())
            switchedFrom = QApplication::activeWindow();
        if (frame.work == Work::activating) {
            frame.switchFrom = switchedFrom;
            frame.switchTo = QApplication::activeWindow();
        }
        frame.switchedFromBefore = switchedFrom;
        // The toolkit changes a layout's items itself as a child comes or
        // goes.
        const bool childEvent = type == QEvent::ChildAdded || type == QEvent::ChildRemoved
            || type == QEvent::ChildPolished;
        // A destruction takes its receiver out of the layouts it is in.
        frame.shot = childEvent || frame.work != Work::none || type == QEvent::DeferredDelete;
        if (frame.work != Work::none && scriptRuns && !childEvent && type != QEvent::DeferredDelete)
            shootWork(frame);
        frames().push_back(std::move(frame));
    }

    static void leave()
    {
        if (frames().empty())
            return;
        Frame frame = std::move(frames().back());
        frames().pop_back();
        switchedFrom = frame.switchedFromBefore;
        if (scriptInside(frame))
            compare(frame.shots, &frame);
        settleJoins();
    }
};

// Whether an event loop runs now that began inside the delivery of
// `window`'s Show.
bool loopInsideShow(const QObject* window)
{
    return PlacementOracle::loopInside(window, QEvent::Show);
}

int hidingInDestruction(lua_State* L)
{
    lua_pushboolean(L, PlacementOracle::hidingInDestruction());
    return 1;
}

int scriptEntered(lua_State*)
{
    ++PlacementOracle::entries;
    return 0;
}

// The toolkit object a value stands for, for the oracle: an object, or an
// item's view (null: none, or a value whose object is gone).
QObject* objectOf(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        return nullptr;
    try {
        const luabind::object value(luabind::from_stack(L, index));
        if (QObject* object = boundObject(value))
            return object;
        if (auto item = luabind::object_cast_nothrow<QListWidgetItem*>(value))
            return *item ? (*item)->listWidget() : nullptr;
        if (auto item = luabind::object_cast_nothrow<QTreeWidgetItem*>(value))
            return *item ? (*item)->treeWidget() : nullptr;
        if (auto item = luabind::object_cast_nothrow<QTableWidgetItem*>(value))
            return *item ? (*item)->tableWidget() : nullptr;
    } catch (...) {
        // A value whose object is gone, or going.
    }
    return nullptr;
}

// fuzz_entry(kind, on, f, ...): runs f(...) as script code of `kind` (a
// handler's "signal", "timer", "filter", "override", "item", "layout",
// "finaliser", or "unknown") for `on`, and answers what it answers; an
// error it raises passes on.
int runEntry(lua_State* L)
{
    static const char* const kinds[]
        = { "signal", "timer", "filter", "override", "item", "layout", "finaliser", "unknown", nullptr };
    const auto kind = PlacementOracle::Kind(luaL_checkoption(L, 1, "unknown", kinds));
    luaL_checktype(L, 3, LUA_TFUNCTION);
    const std::size_t depth = PlacementOracle::beginCode(kind, objectOf(L, 2));
    const int status = lua_pcall(L, lua_gettop(L) - 3, LUA_MULTRET, 0);
    PlacementOracle::endCode(depth);
    if (status != 0)
        return lua_error(L);
    return lua_gettop(L) - 2;
}

// fuzz_statics(class): the names of the functions a bound class keeps in its
// own scope (the binding library's default table of the class), which
// class_info does not list.
int classStatics(lua_State* L)
{
    lua_settop(L, 1);
    lua_newtable(L);
    if (!luabind::detail::is_class_rep(L, 1))
        return 1;
    static_cast<luabind::detail::class_rep*>(lua_touserdata(L, 1))->get_default_table(L);
    int n = 0;
    lua_pushnil(L);
    while (lua_next(L, 3) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TFUNCTION) {
            lua_pushvalue(L, -2);
            lua_rawseti(L, 2, ++n);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, 2);
    return 1;
}

int frameMark(lua_State* L)
{
    lua_pushnumber(L, lua_Number(PlacementOracle::mark()));
    return 1;
}

// fuzz_refused(message, mark): a change of where widgets live was refused
// with `message`, at a call that began at `mark` (fuzz_mark).
int refusedChange(lua_State* L)
{
    std::vector<QObject*> objects;
    for (int i = 3; i <= lua_gettop(L); ++i) {
        if (QObject* object = objectOf(L, i))
            objects.push_back(object);
    }
    PlacementOracle::refused(luaL_checkstring(L, 1),
        static_cast<unsigned long>(luaL_checknumber(L, 2)), objects);
    return 0;
}

// fuzz_slots(object): the signatures of the slots of the object's class, the
// toolkit's own among them, as its meta-object lists them.
luabind::object slotsOf(lua_State* L, const luabind::object& value)
{
    QObject* object = objectArgument(value);
    luabind::object list = luabind::newtable(L);
    if (!object)
        return list;
    const QMetaObject* meta = object->metaObject();
    int index = 1;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public)
            list[index++] = method.methodSignature().toStdString();
    }
    return list;
}

// fuzz_properties(object): every property of the object's class that can be
// written, bound or the toolkit's only, as { name, type }: "bool", "int",
// "uint", "double", "string", "enum" (flags too) or "other".
luabind::object propertiesOf(lua_State* L, const luabind::object& value)
{
    QObject* object = objectArgument(value);
    luabind::object list = luabind::newtable(L);
    if (!object)
        return list;
    const QMetaObject* meta = object->metaObject();
    int index = 1;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isWritable())
            continue;
        const char* type = "other";
        if (property.isEnumType() || property.isFlagType())
            type = "enum";
        else {
            switch (property.metaType().id()) {
            case QMetaType::Bool:
                type = "bool";
                break;
            case QMetaType::Int:
            case QMetaType::Long:
            case QMetaType::LongLong:
                type = "int";
                break;
            case QMetaType::UInt:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                type = "uint";
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                type = "double";
                break;
            case QMetaType::QString:
                type = "string";
                break;
            default:
                break;
            }
        }
        luabind::object entry = luabind::newtable(L);
        entry["name"] = std::string(property.name());
        entry["type"] = std::string(type);
        list[index++] = entry;
    }
    return list;
}

// fuzz_layout_request(widget, post): a layout request delivered to the
// widget alone, sent at once or posted for the loop.
int layoutRequest(lua_State* L)
{
    auto* widget = qobject_cast<QWidget*>(objectOf(L, 1));
    if (!widget || lq_dying(widget))
        return 0;
    if (lua_toboolean(L, 2))
        QCoreApplication::postEvent(widget, new QEvent(QEvent::LayoutRequest));
    else {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(widget, &request);
    }
    return 0;
}

// fuzz_entries(): how many entries into the driver's code began so far.
int entriesSoFar(lua_State* L)
{
    lua_pushnumber(L, lua_Number(PlacementOracle::entries));
    return 1;
}

// fuzz_take_failure(): the failure a slot or a handler left for the script's
// running call to raise, taken (nil: none).
int takeFailure(lua_State* L)
{
    if (!lq_has_pending(L))
        return 0;
    try {
        lq_raise_pending(L);
    } catch (const std::exception& failure) {
        lua_pushstring(L, failure.what());
        return 1;
    }
    return 0;
}

// fuzz_routes_differ(text): two routes to one member answered unlike in the
// same moment (one refused, the other ran): a check one of them skips.
int routesDiffer(lua_State* L)
{
    oracleFailed(QByteArray("fuzz: two routes to a member answered unlike: ") + luaL_checkstring(L, 1)
        + '\n');
    return 0;
}

// fuzz_input(widget, how): the window system queues the user's input on
// `widget`'s window, delivered by the next event processing: a click on the
// widget, Return, Tab or a letter typed, the window's close button, the
// window made the active one, Space (a focused view's check box ticked), or
// a click on a view's current item.
int userInput(lua_State* L)
{
    auto* widget = qobject_cast<QWidget*>(objectOf(L, 1));
    if (!widget || lq_dying(widget) || !widget->isVisible())
        return 0;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    if (!window)
        return 0;
    const int how = int(luaL_optinteger(L, 2, 0) % 8);
    QPoint at = widget->rect().center();
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && how == 7) {
        const QRect item = view->visualRect(view->currentIndex());
        if (item.isValid())
            at = view->viewport()->mapTo(widget, item.center());
    }
    const QPointF local = widget->mapTo(top, at);
    const QPointF global = window->mapToGlobal(local.toPoint());
    const auto key = [window](int code, const char* text) {
        for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease })
            QWindowSystemInterface::handleKeyEvent(
                window, type, code, Qt::NoModifier, QString::fromLatin1(text));
    };
    switch (how) {
    case 0:
    case 7:
        QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::LeftButton,
            Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::NoButton,
            Qt::LeftButton, QEvent::MouseButtonRelease);
        break;
    case 1:
        key(Qt::Key_Return, "\r");
        break;
    case 2:
        key(Qt::Key_Tab, "\t");
        break;
    case 3:
        key(Qt::Key_A, "a");
        break;
    case 4:
        QWindowSystemInterface::handleCloseEvent(window);
        break;
    case 6:
        key(Qt::Key_Space, " ");
        break;
    default:
        QWindowSystemInterface::handleWindowActivated(window, Qt::ActiveWindowFocusReason);
        break;
    }
    return 0;
}

struct Harness {
    // Made once the application is, and kept for the whole run.
    QMainWindow* window = nullptr;
    QInterface* controller = nullptr;
    QList<FixtureFile> fixture;

    Harness()
    {
        runClock();
        fuzz::widgetApplication();
        configMan = new QConfigManager;
        configMan->loadDefaults();
        // The shipped syntax definitions the project's documents read with,
        // released at the end of the run.
        static fuzz::DocumentsHarness documents;
        QSprites::init();
        // The program's controller over a bare window, as the script host
        // finds it: project() asks it for its projects.
        window = new QMainWindow;
        window->setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        auto* dock = new QDockWidget(window);
        auto* list = new QListView(dock);
        dock->setWidget(list);
        controller = new QInterface(window, dock, list, fuzz::tempDir().path());
        fixture = makeFixture();
        // Files a script makes land in the temporary folder.
        QDir::setCurrent(fuzz::tempDir().path());
        static ModalCloser closer;
        PlacementOracle::install();
    }

    // The fixture as it was made, opened into a new project.
    QProject* openFixture() const
    {
        const QString folder = QString::fromLatin1(fixtureFolder) + QLatin1Char('/');
        QDir(fuzz::tempDir().filePath(folder)).removeRecursively();
        QDir().mkpath(fuzz::tempDir().filePath(folder));
        for (const FixtureFile& f : fixture)
            fuzz::writeTemp(folder + f.name, f.bytes);
        auto* project = new QProject;
        fuzz::require(project->open(fuzz::tempDir().filePath(folder + QStringLiteral("c.def")), 0,
                          false, false),
            "the fixture project does not open");
        return project;
    }
};

void runInput(const uint8_t* data, size_t size)
{
    static const char marker[] = "--lua\n";
    const bool source
        = size >= sizeof marker - 1 && std::memcmp(data, marker, sizeof marker - 1) == 0;
    // Set before the state opens, cleared after it closed.
    struct ScriptRuns {
        ScriptRuns() { PlacementOracle::scriptRuns = true; }
        ~ScriptRuns() { PlacementOracle::scriptRuns = false; }
    } runs;
    QScript script;
    lua_State* L = script.L;
    static const luaL_Reg harness[] = { { "fuzz_events", &processEvents },
        { "fuzz_dead_object_answered", &deadObjectAnswered },
        { "fuzz_file_finaliser_ran", &fileFinaliserRan },
        { "fuzz_hiding_in_destruction", &hidingInDestruction },
        { "fuzz_entered", &scriptEntered }, { "fuzz_entry", &runEntry },
        { "fuzz_mark", &frameMark }, { "fuzz_statics", &classStatics },
        { "fuzz_refused", &refusedChange }, { "fuzz_input", &userInput },
        { "fuzz_layout_request", &layoutRequest }, { "fuzz_entries", &entriesSoFar },
        { "fuzz_take_failure", &takeFailure }, { "fuzz_routes_differ", &routesDiffer } };
    for (const luaL_Reg& function : harness) {
        lua_pushcfunction(L, function.func);
        lua_setglobal(L, function.name);
    }
    lua_pushlstring(L, pictureBytes().constData(), size_t(pictureBytes().size()));
    lua_setglobal(L, "fuzz_image_bytes");
    const QByteArray path = picturePath().toUtf8();
    lua_pushlstring(L, path.constData(), size_t(path.size()));
    lua_setglobal(L, "fuzz_image_path");
    if (qEnvironmentVariableIsSet("TQ_FUZZ_SCRIPT_TRACE")) {
        lua_pushcfunction(L, &note);
        lua_setglobal(L, "fuzz_note");
    }
    luabind::module(L)[luabind::def("fuzz_signals", &signalsOf),
        luabind::def("fuzz_own_signals", &ownSignalsOf), luabind::def("fuzz_slots", &slotsOf),
        luabind::def("fuzz_properties", &propertiesOf)];
    // A script that writes files does it in the temporary folder only. It
    // keeps one of Lua's own files, whose finaliser a script may try to set.
    lua_getglobal(L, "io");
    lua_getfield(L, -1, "stdout");
    lua_setglobal(L, "fuzz_file");
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "io");
    steps = 0;
    lua_sethook(L, &countInstructions, LUA_MASKCOUNT, hookStep);
    if (luaL_loadbuffer(L, driver, std::strlen(driver), "=driver") != 0)
        fuzz::require(false, "the driver does not load");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    lua_pushboolean(L, source);
    {
        // As the script host runs a script.
        const lq_script_run scriptRun;
        if (lua_pcall(L, 2, 0, 0) != 0 && source
            && qEnvironmentVariableIsSet("TQ_FUZZ_SCRIPT_ERRORS")) {
            const char* message = lua_tostring(L, -1);
            std::fprintf(stderr, "script stopped: %s\n", message ? message : "(an error value)");
        }
    }
    lua_settop(L, 0);
    // As after the host's run, the state still open: the loop goes on and
    // delivers the deletions that waited for the run to end, which the
    // scripts' filters and handlers see. Their code gets a budget of its own.
    steps = 0;
    lua_getglobal(L, "fuzz_run_over");
    lua_pcall(L, 0, 0, 0);
    lua_settop(L, 0);
    PlacementOracle::reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    const QWidgetList before = QApplication::topLevelWidgets();
    QProject* project = harness.openFixture();
    harness.controller->setProjectsForTest({ project }, project);
    // What the scripts print would pile up over the run.
    QScriptManager::scriptMsgs.clear();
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
    harness.controller->setProjectsForTest({}, nullptr);
    delete project;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!before.contains(w)) {
            std::fprintf(stderr, "fuzz: a %s outlives the script state that made it\n",
                w->metaObject()->className());
            std::abort();
        }
    }
    return 0;
}
