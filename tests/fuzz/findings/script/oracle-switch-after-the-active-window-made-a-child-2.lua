--lua
-- The active window is made a child, so no window is active; a spin box that
-- is a window of its own then activates, and its WindowActivate filter gives
-- the former window another parent. The switch leaves no window: the change
-- is free.
a = Widget()
a.layout = VBoxLayout{ LineEdit() }
a:show() fuzz_events(1)
fuzz_input(a, 5) fuzz_events(1)
holder = Widget()
a.parent = holder
fuzz_events(1)
s = FloatEdit()
s.eventFilter = fuzz_as('filter', nil, function(o, e)
  if e.type == 24 then
    other = Widget()
    a.parent = other
  end
  return false
end)
s:show() fuzz_events(1)
fuzz_input(s, 5) fuzz_events(1)
assert(a.parent == other, 'the change was not made')
